// The 3D data series: the base with a Z value list, the palette base that
// colours points by their main value (Y, Z for maps), the grid base that arranges points on X
// columns and Z rows, and the surface and water fall series drawn from it.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "chart/core/engine_axis.h"
#include "chart/core/engine_series.h"

// Points with X, Y and Z values.
class TCustom3DSeries : public TChartSeries {
  ZV_CLASS(TCustom3DSeries)
public:
  // Points stay in the order they are added (X unordered).
  explicit TCustom3DSeries(TComponent* AOwner);

  // Copies the Z list's settings and TimesZOrder, then the series'.
  void Assign(TPersistent* Source) override;
  // The series spreads over TimesZOrder depth slots.
  void AssignZOrder() override;
  // Marks at the point's depth.
  void DrawPointMark(int Index, const std::string& Text, TSeriesMarkPosition& Position) override;
  // No outline for continuous legend symbols.
  void AdjustLegendCanvas(int Row, TColor& BackColor, TBrushStyle& BrushStyle) override;
  // The depth axes show the Z values.
  TChartValueList* ValuesForAxis(TChartAxis* Axis) override;
  bool IsOnAxis(TChartAxis* Axis) override;
  // The Z extremes, for the depth axis.
  double LargestZ() override { return FZValues->MaxValue(); }
  double SmallestZ() override { return FZValues->MinValue(); }
  // Adds a point with its label and colour; returns its index.
  virtual int AddLabeledPoint3D(double X, double Y, double Z, const std::string& Label, TColor Color);
  // Only from another 3D series.
  virtual bool CanCopyPointsFrom(TChartSeries* Source);

  // Adds a point; returns its index.
  int AddPoint3D(double X, double Y, double Z) { return AddLabeledPoint3D(X, Y, Z, "", clDefault); }
  // A point's Z value.
  double ZValue(TPointIndex Point) const { return FZValues->GetValue(Point); }
  // The depth pixel of the point's Z value.
  int ZPixel(int Index);
  // Whether points are drawn front to back along the depth in the current view.
  bool DepthDrawsForward();

  // How many depth slots the series takes.
  int TimesZOrder() const { return FTimesZOrder; }
  void SetTimesZOrder(int Value) { ChangeInteger(FTimesZOrder, Value); }
  // The Z values (named "Z"); setting copies a list's settings.
  TChartValueList* ZValues() const { return FZValues; }
  void SetZValues(TChartValueList* Value) { ReplaceValueList(FZValues, Value); }

protected:
  // ZValue by the bare position the series' own walks use.
  double ZValueAt(int Index) const { return ValueAt(FZValues, Index); }
  // The Z values list (owned by the value lists) and the depth order factor.
  TChartValueList* FZValues = nullptr;
  int FTimesZOrder = 3;
};

// How a palette is built: pale or strong hues, greys up or down, a rainbow,
// or entries the program keeps (custom).
enum TGrafPaletteStyle : int { psPale, psStrong, psGrayScale, psInvGray, psRainbow, psCustom };
const TEnumInfo& GrafPaletteStyleEnumInfo();

// One palette band: values below UpToValue (and above the band before)
// take Color.
struct TGrafPaletteEntry {
  // UpToValue in the series' Y units.
  double UpToValue = 0;
  TColor Color = 0;
  bool operator==(const TGrafPaletteEntry&) const = default;
};

// Lets the program change one point's colour.
using TChartSurfaceGetColor = std::function<void(TChartSeries* Sender, int ValueIndex, TColor& Color)>;

// Colours each point by its main value (Y unless a series makes another list
// main), through a colour range or a palette.
class TCustom3DPaletteSeries : public TCustom3DSeries {
  ZV_CLASS(TCustom3DPaletteSeries)
public:
  explicit TCustom3DPaletteSeries(TComponent* AOwner);
  ~TCustom3DPaletteSeries() override;

  // Streams a custom palette as "CustomPalette".
  void DefineProperties(TFiler* Filer) override;
  // Copies the colour range and palette settings and entries.
  void Assign(TPersistent* Source) override;
  // The 3D series' editor form.
  std::string EditorFormClassName() const override { return "TGrid3DSeriesEditor"; }
  // Before each paint: the palette built when empty, the range's scale.
  void PrepareChartDraw() override;
  // The gallery's "Color Range" variant.
  void EnumGalleryStyles(const std::function<void(const std::string&)>& Proc) override;
  // The series' own row shows the colour range as a gradient.
  void PaintLegendSymbol(int Row, const TRect& R) override;
  void ApplyGalleryStyle(TChartSeries* Series, int Index) override;
  // With UsePalette, the palette goes with the points.
  void RemoveAllPoints() override;
  // With a range or palette, the legend lists the palette's bands, highest
  // first (every LegendEvery-th), with their values and colours.
  int LegendEntryCount() override;
  TColor LegendSymbolColor(int Row) override;
  std::string ComposeLegendText(int Index, TLegendTextStyle Style) override;
  // A gallery miniature seen from above (2D) or turned (3D).
  void ApplyGallery3D(bool Value) override;
  // A rainbow palette for the miniature.
  void SetupGalleryPreview(bool Enabled) override;

  // Adds a band in value order; returns its position.
  int AddPaletteEntry(TColor Color, double Value);
  // Empties the palette (the program then adds its own bands).
  void ClearPaletteEntries() { FPalette.clear(); }
  // Steps 0: PaletteSteps.
  void BuildPalette(int Steps = 0);
  // Builds the palette when the series has points and the palette is empty.
  void EnsurePalette();
  // The colour of a value: from the range, else the palette, else the series colour.
  TColor ColorOfValue(double Value);
  // The range's colour at 0..1 (EndColor at 0, StartColor at 1, MidColor halfway).
  TColor RangeColorAt(double Fraction);
  // The colour of the first band above the value (the last band's beyond).
  TColor PaletteColorOf(double Value);
  // The range's scale from the Y extremes.
  void UpdateRangeScale();
  // The palette band shown in a legend row.
  int LegendPaletteIndex(int Row) const;
  // The bands, ascending by value.
  const std::vector<TGrafPaletteEntry>& Palette() const { return FPalette; }
  // 1 / (largest Y - smallest Y); 0 for equal values.
  double RangeScale() const { return FRangeScale; }

  // The "CustomPalette" stream: a 32-bit count, then per entry the value
  // (64-bit real) and the colour (32 bits), little-endian.
  void WriteCustomPalette(TStream* Stream);
  // Refuses a negative, huge or truncated count, leaving the palette as it was.
  void ReadCustomPalette(TStream* Stream);

  // The colour range: StartColor at the highest values, EndColor at the
  // lowest, MidColor between (clNone: two colours).
  TColor StartColor() const { return FStartColor; }
  void SetStartColor(TColor Value);
  TColor MidColor() const { return FMidColor; }
  void SetMidColor(TColor Value);
  TColor EndColor() const { return FEndColor; }
  void SetEndColor(TColor Value);
  // Points are coloured by the range (on: each point's own colour off).
  bool UseColorRange() const { return FUseColorRange; }
  void SetUseColorRange(bool Value);
  // Points are coloured by the palette.
  bool UsePalette() const { return FUsePalette; }
  void SetUsePalette(bool Value);
  // Bands of a built palette; setting rebuilds it.
  int PaletteSteps() const { return FPaletteSteps; }
  void SetPaletteSteps(int Value);
  // How the palette is built.
  TGrafPaletteStyle PaletteStyle() const { return FPaletteStyle; }
  void SetPaletteStyle(TGrafPaletteStyle Value);
  // The first band's value (with UsePaletteMin; else the smallest Y) and the
  // step between bands (0: the Y range divided by the steps); setting rebuilds.
  double PaletteMin() const { return FPaletteMin; }
  void SetPaletteMin(double Value);
  double PaletteStep() const { return FPaletteStep; }
  void SetPaletteStep(double Value);
  bool UsePaletteMin() const { return FUsePaletteMin; }
  void SetUsePaletteMin(bool Value);
  // The legend lists every n-th band.
  int LegendEvery() const { return FLegendEvery; }
  void SetLegendEvery(int Value) { ChangeInteger(FLegendEvery, Value); }
  // Period factors of a rainbow palette's red, green and blue channels,
  // which palettes built by their users read (sin(a / RedFactor) ...).
  double RedFactor() const { return FRedFactor; }
  void SetRedFactor(double Value) { FRedFactor = Value; }
  double GreenFactor() const { return FGreenFactor; }
  void SetGreenFactor(double Value) { FGreenFactor = Value; }
  double BlueFactor() const { return FBlueFactor; }
  void SetBlueFactor(double Value) { FBlueFactor = Value; }

  // Per-point colour.
  TChartSurfaceGetColor OnGetColor;

protected:
  // A point's own colour, else its value's colour from the range or palette,
  // then OnGetColor.
  TColor PointColorAt(int Index) override;
  // Backing of the palette and colour range properties above.
  std::vector<TGrafPaletteEntry> FPalette;
  TColor FStartColor = 0x800000;
  TColor FMidColor = clNone;
  TColor FEndColor = 0xFFFFFF;
  bool FUseColorRange = true;
  bool FUsePalette = false;
  int FPaletteSteps = 32;
  TGrafPaletteStyle FPaletteStyle = psPale;
  double FPaletteMin = 0;
  double FPaletteStep = 0;
  bool FUsePaletteMin = false;
  int FLegendEvery = 1;
  double FRangeScale = 0;
  // Over the angles 0 .. pi/2: from blue through green to red.
  double FRedFactor = 0.5;
  double FGreenFactor = 0.4;
  double FBlueFactor = 0.5;
};

// The Y value of grid cell (X, Z), for grids the series fills itself.
using TChartSurfaceGetY = std::function<double(TChartSeries* Sender, int X, int Z)>;

// Points on a grid of X columns and Z rows.
class TCustom3DGridSeries : public TCustom3DPaletteSeries {
  ZV_CLASS(TCustom3DGridSeries)
public:
  // A 10 by 10 grid.
  explicit TCustom3DGridSeries(TComponent* AOwner);

  // Copies the grid's size and IrregularGrid, then the palette's settings.
  void Assign(TPersistent* Source) override;
  // Before each paint: the grid index rebuilt from the points.
  void PrepareChartDraw() override;
  // Takes a source grid's size with its points.
  void CopyValuesFrom(TChartSeries* Source) override;
  // The grid index empties with the points.
  void RemoveAllPoints() override;
  // Fills an NX by NZ grid from OnGetYValue (or sample values).
  virtual void CreateGridValues(int NX, int NZ);
  // The Y value of a cell: OnGetYValue's, else a sample value.
  virtual double GridYValue(int X, int Z);
  // A Count by Count grid of sample values.
  void GenerateRandomPoints(int Count, bool MainValuesOnly) override;
  // Only grid series feed a grid series.
  bool AcceptsSeriesAsSource(TChartSeries* Series) override;
  // As many sample columns as the grid has.
  int DefaultSampleCount() override { return FNumXValues; }

  // A grid index of more cells than this is refused (the series draws
  // nothing): one stray point far away must not allocate without bound.
  static constexpr int64_t MaxGridCells = 16 * 1024 * 1024;

  // An empty grid index of NX by NZ cells.
  void InitGridIndex(int NX, int NZ);
  // The grid index from the points' X and Z (rounded, or the distinct values
  // of an irregular grid); NumXValues and NumZValues follow.
  void FillGridIndex(int First);
  void RebuildGridIndex() { FillGridIndex(0); }
  // The four corners of a cell in the current step directions.
  bool FetchCell(int X, int Z);
  // Fills the grid anew at its size.
  void RecreateValues() { CreateGridValues(FNumXValues, FNumZValues); }
  // Whether the series can fill its grid itself (OnGetYValue, design, sample mode).
  bool CanCreateValues() const;
  // Point index at (column, row), -1 for an empty or outside cell.
  int GridIndex(int X, int Z) const {
    if (X < 0 || Z < 0 || X > FIndexNX || Z > FIndexNZ) return -1;
    return FGridIndex[static_cast<size_t>(Z) * static_cast<size_t>(FIndexNX + 1) + static_cast<size_t>(X)];
  }
  // The last index build was refused as too large.
  bool GridRefused() const { return FGridRefused; }
  // Told once when a grid is refused (until a grid fits again).
  std::function<void(TCustom3DGridSeries* Sender, int64_t Cells)> OnGridRefused;

  // The grid's columns and rows; setting either clears the points and fills
  // the grid anew.
  int NumXValues() const { return FNumXValues; }
  void SetNumXValues(int Value);
  int NumZValues() const { return FNumZValues; }
  void SetNumZValues(int Value);
  // X and Z are any values (the grid from their distinct values) rather than
  // whole grid coordinates.
  bool IrregularGrid() const { return FIrregularGrid; }
  void SetIrregularGrid(bool Value) { ChangeBool(FIrregularGrid, Value); }
  // Gives each cell's Y when the series fills its grid.
  TChartSurfaceGetY OnGetYValue;

  // Step directions and the corners of the current cell.
  int DX = 1;
  int DZ = 1;
  int C0 = -1, C1 = -1, C2 = -1, C3 = -1;
  // Sample values are being made (or the series is a gallery miniature).
  bool SampleMode = false;

protected:
  // Drops the grid index and tells OnGridRefused once that Cells cells are too many.
  void RefuseGrid(int64_t Cells);

  // Backing of the grid properties above, and the X/Z cell index of the points.
  int FNumXValues = 10;
  int FNumZValues = 10;
  bool FIrregularGrid = false;
  std::vector<int32_t> FGridIndex;
  int FIndexNX = -1;
  int FIndexNZ = -1;
  bool FGridRefused = false;
};

// The grid drawn as a surface in the chart's 3D space, back to front.
class TSurfaceSeries : public TCustom3DGridSeries {
  ZV_CLASS(TSurfaceSeries)
public:
  explicit TSurfaceSeries(TComponent* AOwner = nullptr);
  ~TSurfaceSeries() override;

  // Copies the frame, side, transparency and water line settings (not
  // WaterFall, which a plain surface keeps off), then the grid's.
  void Assign(TPersistent* Source) override;
  // The surface's editor form.
  std::string EditorFormClassName() const override { return "TSurfaceSeriesEditor"; }
  // The gallery's variants: colour range, wire frame, dots ...
  void EnumGalleryStyles(const std::function<void(const std::string&)>& Proc) override;
  // The cells back to front (with their sides), or the whole surface through
  // a canvas that draws surfaces.
  void DrawVisiblePoints() override;
  void ApplyGalleryStyle(TChartSeries* Series, int Index) override;
  // The point of the cell under the pixel.
  int IndexAtPoint(int X, int Y) override;
  // A small sample grid.
  void SetupGalleryPreview(bool Enabled) override;
  // Draws one cell.
  virtual void DrawCell(int X, int Z);
  // Draws one piece of a side wall.
  virtual void DrawSideQuad(const TFourPoints& P, int Z0, int Z1);
  // Whether the canvas draws whole surfaces itself.
  virtual bool CanvasDrawsSurface();
  // Whether side walls are drawn (a side brush or visible side lines).
  virtual bool HasSides();
  // The cell callback handed to a canvas that draws the whole surface.
  bool SurfaceCellCallback(int X, int Z, std::array<TPoint3D, 4>& Corners, std::array<TColor, 4>& Colors);

  // Cells as outlines only, or as dots at their corners (each turns the other off).
  bool WireFrame() const { return FWireFrame; }
  void SetWireFrame(bool Value);
  bool DotFrame() const { return FDotFrame; }
  void SetDotFrame(bool Value);
  // A cell takes the colour of its corners' mean value (else of one corner's).
  bool SmoothPalette() const { return FSmoothPalette; }
  void SetSmoothPalette(bool Value) { ChangeBool(FSmoothPalette, Value); }
  // Percent the chart shows through the surface.
  int Transparency() const { return FTransparency; }
  void SetTransparency(int Value) { ChangeInteger(FTransparency, Value); }
  // Offered on every platform here; drawn with the plain brush colour.
  bool FastBrush() const { return FFastBrush; }
  void SetFastBrush(bool Value) { FFastBrush = Value; }
  // The side walls hanging from the surface's edges: their fill and lines.
  TChartBrush* SideBrush() const { return FSideBrush.get(); }
  void SetSideBrush(TChartBrush* Value) { FSideBrush->Assign(Value); }
  TChartHiddenPen* SideLines() const { return FSideLines.get(); }
  void SetSideLines(TChartPen* Value) { FSideLines->Assign(Value); }
  // Rows drawn as hanging curtains, with their lines.
  bool WaterFall() const { return FWaterFall; }
  void SetWaterFall(bool Value) { ChangeBool(FWaterFall, Value); }
  TChartPen* WaterLines() const { return FWaterLines.get(); }
  void SetWaterLines(TChartPen* Value) { FWaterLines->Assign(Value); }

protected:
  // Steps of a paint: pen and brush, the axes, the cell ranges in drawing
  // order, the cells, their sides, and a cell's corner pixels (false: no cell).
  void PreparePenAndBrush();
  void PrepareBrush();
  void CacheAxisConversions();
  void CellLoopRanges(int& XFirst, int& XLast, int& ZFirst, int& ZLast);
  void DrawCells();
  TPoint PointPixels(int Index);
  void SetCellColor(TColor Color);
  void PaintCell();
  void DrawCellDots();
  void DrawSides(bool Back);
  void DrawSideAlongZ(int X, int YBase);
  void DrawSideAlongX(int Z, int YBase);
  bool PlaneFacesViewer(int Depth);
  bool FetchCellPixels(int X, int Z);

  // Backing of the surface properties above; side brush and pens are owned.
  bool FWireFrame = false;
  bool FDotFrame = false;
  bool FSmoothPalette = false;
  int FTransparency = 0;
  bool FFastBrush = false;
  std::unique_ptr<TChartBrush> FSideBrush;
  std::unique_ptr<TChartHiddenPen> FSideLines;
  bool FWaterFall = false;
  std::unique_ptr<TChartPen> FWaterLines;

  // Paint-time state.
  TChartAxis* FHorizAxis = nullptr;
  TChartAxis* FVertAxis = nullptr;
  std::array<TPoint, 4> FPix{};
  bool FFixedColor = false;
  std::unique_ptr<TGrafBlend> FBlend;
};

// The grid as hanging curtains, row by row.
class TWaterFallSeries : public TSurfaceSeries {
  ZV_CLASS(TWaterFallSeries)
public:
  explicit TWaterFallSeries(TComponent* AOwner = nullptr);
  // Copies the surface's settings, WaterFall kept on.
  void Assign(TPersistent* Source) override;
  std::string EditorFormClassName() const override { return "TWaterFallEditor"; }
  // The gallery's variants.
  void EnumGalleryStyles(const std::function<void(const std::string&)>& Proc) override;
  void ApplyGalleryStyle(TChartSeries* Series, int Index) override;
  // A gallery miniature's view.
  void ApplyGallery3D(bool Value) override;
};

// The 3D series types in the chart's registry (once).
void RegisterGridSeriesTypes();
void UnregisterGridSeriesTypes();
