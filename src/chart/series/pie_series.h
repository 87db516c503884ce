// Series drawn inside a circle instead of against axes: the circled base
// (circle geometry, angles, background, the chart's 3D view while attached)
// and the pie series (slices, grouping of small slices, several pies on one
// chart, 2D and 3D drawing, marks, hit test).
#pragma once

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "chart/core/chart.h"
#include "chart/core/engine_axis_panel.h"

// A series drawn in a circle or ellipse (pies, polar and radar): ring
// size and centre, rotation, the circle's background.
class TCircledSeries : public TChartSeries {
  ZV_CLASS(TCircledSeries)
public:
  explicit TCircledSeries(TComponent* AOwner);
  ~TCircledSeries() override;

  // Copies the circle's settings, then the series'.
  void Assign(TPersistent* Source) override;
  // While on a chart and active, the series keeps the chart's 3D view saved
  // (and may change it); off or away, the view goes back.
  void SetActive(bool Value) override;
  void SetParentChart(TCustomAxisPanel* Value) override;
  // Fits the circle into the chart area, leaving room for the marks.
  void BeginDrawValues() override;
  // The legend symbol's background is the circle's.
  void AdjustLegendCanvas(int Row, TColor& BackColor, TBrushStyle& BrushStyle) override;
  // Drawn without axes.
  bool IsOnAxis(TChartAxis*) override { return true; }
  bool HasAxes() override { return false; }

  // Fills the circle with its gradient (2D and oblique views).
  virtual void PaintCircleBackground();
  // Without marks of its own, takes the circle of the first series with marks.
  virtual void AdoptOtherCircle();
  // Changes the chart's 3D view to suit the type (after saving it).
  virtual void AdjustChart3D() {}
  // Saves the chart's 3D view and adjusts it, or puts it back.
  virtual void SwitchChart3D(bool Restore);

  // The circle is made round on the device (for every series of the class on
  // the chart; their custom radii go back to 0).
  bool Circled() const { return FCircled; }
  void SetCircled(bool Value);
  // Fixed radii in pixels (0: from the chart), the same for every series of
  // the class on the chart.
  int CustomXRadius() const { return FCustomXRadius; }
  void SetCustomXRadius(int Value);
  int CustomYRadius() const { return FCustomYRadius; }
  void SetCustomYRadius(int Value);
  // Turns angle 0, degrees (kept in 0..359).
  int RotationAngle() const { return FRotationAngle; }
  void SetRotationAngle(int Value);
  // The background inside the circle; clDefault: the back wall's or the chart's.
  TColor CircleBackColor() const { return FCircleBackColor; }
  void SetCircleBackColor(TColor Value) { ChangeColor(FCircleBackColor, Value); }
  // The gradient inside the circle (the pie's slice gradient).
  TGrafGradient* CircleGradient() const { return FCircleGradient.get(); }
  void SetCircleGradient(TGrafGradient* Value) { FCircleGradient->Assign(Value); }

  // Angles in radians, counter-clockwise, 0 pointing right, plus the rotation.
  TPoint PointOnCircle(double Angle, double XRadius, double YRadius) const;
  // The angle (0..2 pi, less the rotation) a pixel lies at from the centre.
  double AngleOfPoint(int X, int Y) const;
  // CircleBackColor, with clDefault resolved (white when printing).
  TColor EffectiveBackColor() const;
  // Whether a background colour of its own is set.
  bool HasBackColor() const { return FCircleBackColor != clDefault && FCircleBackColor != clNone; }
  // Evens out RingBounds, at least 4 pixels, and takes its size and centre.
  void FitRingBounds();
  // The radii from the ring or the custom radii.
  void ApplyRadii();
  // Shrinks the ring to leave room for the marks around it.
  void ReserveMarksRoom();
  // Shrinks the ring to a true circle on the device.
  void MakeCircular();
  // Gives the chart back its saved 3D view.
  void RestoreChart3D();
  // The chart's 3D view from before the series came (nil: none saved).
  TView3DOptions* SavedView3D() const { return FSavedView3D.get(); }

  // The circle this paint: its rectangle, size, centre, radii and the rotation
  // in radians.
  TRect RingBounds;
  int RingWidth = 0;
  int RingHeight = 0;
  int RingCenterX = 0;
  int RingCenterY = 0;
  int RadiusX = 0;
  int RadiusY = 0;
  double RotationRadians = 0;

protected:
  // Copies the custom radii to every series of this class in the chart.
  void PropagateRadius();

  // Backing of the circle properties above; gradient and saved view are owned.
  bool FCircled = false;
  int FCustomXRadius = 0;
  int FCustomYRadius = 0;
  int FRotationAngle = 0;
  TColor FCircleBackColor = clDefault;
  std::unique_ptr<TGrafGradient> FCircleGradient;
  std::unique_ptr<TView3DOptions> FSavedView3D;
};

// Several pies on one chart share it in a grid, or each takes the whole chart.
enum TMultiPie : int { mpAutomatic, mpDisabled };
const TEnumInfo& MultiPieEnumInfo();
// Which slices are grouped into the other slice: none, those below a
// percentage of the total, or those below a value.
enum TPieOtherStyle : int { poNone, poBelowPercent, poBelowValue };
const TEnumInfo& PieOtherStyleEnumInfo();

class TPieSeries;

// One integer per point index (explode or height percents).
class TSliceValueList {
public:
  // Pie is the owner whose points the values belong to.
  explicit TSliceValueList(TPieSeries* Pie) : FPie(Pie) {}
  // Entries held (up to the last point given one).
  int Count() const { return static_cast<int>(FItems.size()); }
  // A point's entry; 0 past the list. Setting pads the list and repaints.
  int ItemValue(int Index) const;
  void SetItemValue(int Index, int Value);
  // Entries move with their points.
  void Delete(int Index);
  void Exchange(int A, int B, int Count);
  void Clear() { FItems.clear(); }
  // The entries.
  std::vector<int>& Items() { return FItems; }

private:
  TPieSeries* FPie;
  std::vector<int> FItems;
};

// The grouping of small slices into one "Other" slice.
class TPieOtherSlice : public TPersistent {
  ZV_CLASS(TPieOtherSlice)
public:
  explicit TPieOtherSlice(TPieSeries* Pie = nullptr);
  ~TPieOtherSlice() override;
  // Copies colour, legend, style, text and threshold.
  void Assign(TPersistent* Source) override;

  // The other slice's colour.
  TColor Color() const { return FColor; }
  void SetColor(TColor Value);
  // Created on first read: hidden, listing the grouped slices.
  TChartLegend* Legend();
  bool HasLegend() const { return FLegend != nullptr; }
  // Nil frees the legend; anything else is copied into it.
  void SetLegend(TChartLegend* Value);
  // Which slices are grouped.
  TPieOtherStyle Style() const { return FStyle; }
  void SetStyle(TPieOtherStyle Value);
  // "Other" while empty.
  std::string GetText() const;
  // The other slice's label as set.
  const std::string& Text() const { return FText; }
  void SetText(const std::string& Value);
  // The threshold slices are grouped below (percent or value, by Style).
  double Value() const { return FValue; }
  void SetValue(double Value);
  // The legend follows the pie to another chart.
  void MoveLegendTo(TCustomAxisPanel* Chart);

private:
  void Changed();
  TPieSeries* FPie;
  TColor FColor = clDefault;
  std::unique_ptr<TChartLegend> FLegend;
  TPieOtherStyle FStyle = poNone;
  std::string FText;
  double FValue = 0;
};

// A pie's shadow, grey by default.
class TPieShadow : public TGrafShadow {
  ZV_CLASS(TPieShadow)
public:
  explicit TPieShadow(TNotifyEvent OnChange = {});
};

// A slice's angles in radians, from the start of the pie.
struct TPieAngle {
  // Radians.
  double StartAngle = 0;
  double MidAngle = 0;
  double EndAngle = 0;
};

// Pie and donut slices: exploded, raised, grouped into an "other" slice,
// and several pies sharing one chart.
class TPieSeries : public TCircledSeries {
  ZV_CLASS(TPieSeries)
public:
  // The X value that marks the other slice (grouped slices have -1).
  static constexpr double OtherSliceX = 2147483647.0;

  explicit TPieSeries(TComponent* AOwner = nullptr);
  ~TPieSeries() override;

  // Copies the pie's settings and slice lists, then the circle's.
  void Assign(TPersistent* Source) override;
  // The pie's editor form.
  std::string EditorFormClassName() const override { return "TPieSeriesEditor"; }
  // The other slice's legend follows the pie.
  void SetParentChart(TCustomAxisPanel* Value) override;
  // Before each paint: the slices grouped again into the other slice.
  void PrepareChartDraw() override;
  // The current page's slices (all when grouping).
  void FindVisibleRange() override;
  // A pie takes no depth slot.
  void AssignZOrder() override { AutoZOrder = -1; }
  // The slice lists empty with the points.
  void EmptyAllLists() override;
  // The gallery's variants: patterns, exploded, shadow, marks, semi pie, borders.
  void EnumGalleryStyles(const std::function<void(const std::string&)>& Proc) override;
  // Around the drawing: several pies get a cell of the chart each.
  void EndDrawValues() override;
  void BeginDrawValues() override;
  // The shadow, then the slices back to front (exploded or raised 3D pies),
  // then the other slice's legend.
  void DrawVisiblePoints() override;
  // A box in the slice's colour (or gradient).
  void PaintLegendSymbol(int Row, const TRect& R) override;
  // Marks outside the slice, on a line from its middle, kept apart with AutoMarkPosition.
  void DrawPointMark(int Index, const std::string& Text, TSeriesMarkPosition& Position) override;
  // One slice in its colour, brush and pen (grouped slices are not drawn).
  void DrawPoint(int Index) override;
  // A pie shares no depth slot.
  bool SharesZOrder() override { return false; }
  // The circle's background, the slice's pen and brush style.
  void AdjustLegendCanvas(int Row, TColor& BackColor, TBrushStyle& BrushStyle) override;
  void ApplyGalleryStyle(TChartSeries* Series, int Index) override;
  // The slices' angles are forgotten with the points.
  void RemoveAllPoints() override;
  // The legend lists the slices not grouped (the other slice's legend: the grouped ones).
  int LegendEntryCount() override;
  // The slice shown in a legend row.
  int MapValueIndex(int Row) override;
  // The axes' current ends: a pie never widens an axis.
  double LargestX() override;
  double LargestY() override;
  double SmallestX() override;
  double SmallestY() override;

protected:
  // 0 for the other slice.
  int PointXPixelAt(int Index) override;

public:
  // The slice whose wedge (exploded) lies under the pixel.
  int IndexAtPoint(int X, int Y) override;
  // The pie view for a gallery miniature, round in 2D.
  void ApplyGallery3D(bool Value) override;
  // Sample slices labelled "Cars", "Phones", "Tables" ...
  void GenerateRandomPoints(int Count, bool MainValuesOnly) override;
  // Eight sample slices with a gradient, seen from above.
  void SetupGalleryPreview(bool Enabled) override;
  // The other slice is not stored (it is made again on each paint).
  void SavePointData(TStream* Stream) override;
  // Keeps the X order ascending.
  void ResortIfOrdered() override;
  // Eight sample slices.
  int DefaultSampleCount() override { return 8; }
  // A pie keeps its own circle.
  void AdoptOtherCircle() override {}
  // A turned view seen from above, without perspective or tilt.
  void AdjustChart3D() override;
  // Draws one slice (a sector, a donut sector or a 3D slice), exploded and raised.
  virtual void PaintSlice(int Index);

  // ---- Properties ----
  // Degrees the whole pie covers (180: a semi pie).
  int AngleSize() const { return FAngleSize; }
  void SetAngleSize(int Value) { ChangeInteger(FAngleSize, Value); }
  // Marks move off marks they would overlap.
  bool AutoMarkPosition() const { return FAutoMarkPosition; }
  void SetAutoMarkPosition(bool Value) { ChangeBool(FAutoMarkPosition, Value); }
  // Darker sides of 3D slices.
  bool Dark3D() const { return FDark3D; }
  void SetDark3D(bool Value) { ChangeBool(FDark3D, Value); }
  // Above 0: slice borders in the slice's colour darkened by 255 - DarkPen.
  int DarkPen() const { return FDarkPen; }
  void SetDarkPen(int Value) { ChangeInteger(FDarkPen, Value); }
  // The hole in the middle, percent of the radius (0: a pie).
  int DonutPercent() const { return FDonutPercent; }
  void SetDonutPercent(int Value) { ChangeInteger(FDonutPercent, Value); }
  // Percent the largest slice is moved out.
  int ExplodeBiggest() const { return FExplodeBiggest; }
  void SetExplodeBiggest(int Value);
  // How several pies share the chart.
  TMultiPie MultiPie() const { return FMultiPie; }
  void SetMultiPie(TMultiPie Value);
  // The grouping of small slices; setting copies it.
  TPieOtherSlice* OtherSlice() const { return FOtherSlice.get(); }
  void SetOtherSlice(TPieOtherSlice* Value) { FOtherSlice->Assign(Value); }
  // The slices' borders (the element's pen).
  TChartPen* PiePen() const { return Pen(); }
  void SetPiePen(TChartPen* Value) { SetPen(Value); }
  // The slices' values (the Y list, named "Pie").
  TChartValueList* PieValues() const { return YValues(); }
  // A shadow below the pie; setting copies one.
  TPieShadow* Shadow() const { return FShadow.get(); }
  void SetShadow(TGrafShadow* Value) { FShadow->Assign(Value); }
  // Hatched slices instead of solid ones.
  bool UsePatterns() const { return FUsePatterns; }
  void SetUsePatterns(bool Value) { ChangeBool(FUsePatterns, Value); }
  // A gradient filling each slice, ending in its colour.
  TGrafGradient* Gradient() const { return FCircleGradient.get(); }
  void SetGradient(TGrafGradient* Value) { FCircleGradient->Assign(Value); }
  // Per slice: percent of the radius it is moved out, and percent of the
  // depth it is raised (3D).
  TSliceValueList* ExplodePercents() { return &FExplodePercents; }
  TSliceValueList* RaisePercents() { return &FRaisePercents; }

  // ---- Slices ----
  // A slice grouped into the other slice (drawn with no width).
  bool IsGroupedSlice(int Index) const { return ValueAt(XValues(), Index) == -1; }
  // Takes out the other slice.
  void RemoveOtherPoint();
  // Each slice's angles from the values (EnsureSliceArcs: when not yet made).
  void ComputeSliceArcs();
  void EnsureSliceArcs();
  // The slices' angles.
  const std::vector<TPieAngle>& SliceArcs() const { return FSliceArcs; }
  // Gives the largest slice ExplodeBiggest.
  void ExplodeBiggestSlice();
  // The active pies on the chart.
  int CompatibleCount();
  // A slice's brush style (a pattern with UsePatterns or on a monochrome chart).
  TBrushStyle SliceBrushStyle(int Index);
  // A slice's colour (black on a monochrome chart).
  TColor SliceColor(int Index);
  // The border pen of a slice (darkened with DarkPen).
  void PrepareSlicePen(int Index);
  // How far a slice is moved out, and its radii so moved.
  void ExplodeOffset(int Index, int& DX, int& DY);
  void ExplodedRadii(int Index, int& RX, int& RY);
  // The depth a raised slice reaches.
  int SliceTopDepth(int Index);
  // How far a slice is from the back of the pie (for drawing back to front).
  double SliceDepthDistance(int Index);
  // The slice whose wedge holds a pixel; -1 none.
  int SliceAtPoint(int X, int Y, bool WithExplode);
  // Places the arc start at the end of the slice before Index (the last
  // slice's for 0), so that PaintSlice can draw that slice alone again.
  void StartArcBeforeSlice(int Index);

  // 3D slices are drawn with all their sides (some are exploded or raised).
  bool DrawAllSides = false;
  // Where the next 2D sector starts.
  int ArcStartX = 0;
  int ArcStartY = 0;
  // The chart area before a pie took its cell.
  TRect SavedChartRect;
  // The legend being painted, when it is the other slice's.
  TCustomChartLegend* DrawingLegend = nullptr;

protected:
  // The slice lists lose the point's entry too.
  void RemovePointAt(int Index) override;
  // The slice lists swap with the points.
  void ExchangePointsAt(int A, int B) override;
  // AngleSize in radians.
  double AngleSizeRadians() const { return FAngleSize * M_PI / 180.0; }

  // Backing of the pie properties above, and the slices' angles of the last paint.
  int FAngleSize = 360;
  bool FAutoMarkPosition = true;
  bool FDark3D = true;
  int FDarkPen = 0;
  int FDonutPercent = 0;
  int FExplodeBiggest = 0;
  TMultiPie FMultiPie = mpAutomatic;
  std::unique_ptr<TPieOtherSlice> FOtherSlice;
  std::unique_ptr<TPieShadow> FShadow;
  bool FUsePatterns = false;
  TSliceValueList FExplodePercents{this};
  TSliceValueList FRaisePercents{this};
  std::vector<TPieAngle> FSliceArcs;
  bool FChartRectSaved = false;
};
