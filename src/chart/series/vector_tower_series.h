// Two more 3D series: vectors as 3D lines with optional arrow heads, and
// towers, one 3D block per grid point from an origin height to its value.
#pragma once

#include <functional>
#include <memory>

#include "chart/series/surface_series.h"

// Each point a 3D line from (X, Y, Z) to (EndX, EndY, EndZ), coloured by the
// palette, with optional arrow heads.
class TVector3DSeries : public TCustom3DPaletteSeries {
  ZV_CLASS(TVector3DSeries)
public:
  explicit TVector3DSeries(TComponent* AOwner = nullptr);
  ~TVector3DSeries() override;

  // Copies the arrows' sizes and pens, then the palette's settings.
  void Assign(TPersistent* Source) override;
  std::string EditorFormClassName() const override { return "TVectorSeriesEditor"; }
  // One vector with its arrow heads.
  void DrawPoint(int Index) override;
  // The extremes of the starts and the ends.
  double LargestX() override;
  double LargestY() override;
  double LargestZ() override;
  double SmallestX() override;
  double SmallestY() override;
  double SmallestZ() override;
  // Sample vectors on a spiral.
  void GenerateRandomPoints(int Count, bool MainValuesOnly) override;
  // 200 sample vectors.
  int DefaultSampleCount() override { return 200; }
  // Only vector series copy to and feed a vector series.
  bool CanCopyPointsFrom(TChartSeries* Source) override { return dynamic_cast<TVector3DSeries*>(Source); }
  bool AcceptsSeriesAsSource(TChartSeries* Series) override { return dynamic_cast<TVector3DSeries*>(Series); }

  // Adds a vector from (X0, Y0, Z0) to (X1, Y1, Z1); returns its index.
  int AddVector(double X0, double Y0, double Z0, double X1, double Y1, double Z1, const std::string& Label = "",
                TColor Color = clDefault);

  // The vectors' ends; setting copies a list's settings.
  TChartValueList* EndXValues() const { return FEndXValues; }
  void SetEndXValues(TChartValueList* Value) { ReplaceValueList(FEndXValues, Value); }
  TChartValueList* EndYValues() const { return FEndYValues; }
  void SetEndYValues(TChartValueList* Value) { ReplaceValueList(FEndYValues, Value); }
  TChartValueList* EndZValues() const { return FEndZValues; }
  void SetEndZValues(TChartValueList* Value) { ReplaceValueList(FEndZValues, Value); }
  // The arrow heads' size in pixels.
  int ArrowWidth() const { return FArrowWidth; }
  void SetArrowWidth(int Value) { ChangeInteger(FArrowWidth, Value); }
  int ArrowHeight() const { return FArrowHeight; }
  void SetArrowHeight(int Value) { ChangeInteger(FArrowHeight, Value); }
  // The heads at the start (hidden by default) and at the end; clDefault
  // colours take the vector's.
  TChartHiddenPen* StartArrow() const { return FStartArrow.get(); }
  void SetStartArrow(TChartPen* Value) { FStartArrow->Assign(Value); }
  TChartPen* EndArrow() const { return FEndArrow.get(); }
  void SetEndArrow(TChartPen* Value) { FEndArrow->Assign(Value); }

private:
  void DrawArrowHead(TChartPen* ArrowPen, TColor PointColor, TPoint P, int Z, double S, double K);

  TChartValueList* FEndXValues = nullptr;
  TChartValueList* FEndYValues = nullptr;
  TChartValueList* FEndZValues = nullptr;
  int FArrowWidth = 4;
  int FArrowHeight = 4;
  std::unique_ptr<TChartHiddenPen> FStartArrow;
  std::unique_ptr<TChartPen> FEndArrow;
};

// The shape of a tower.
enum TTowerStyle : int { tsCube, tsRectangle, tsCover, tsCylinder, tsArrow, tsCone, tsPyramid, tsSlantCube };
const TEnumInfo& TowerStyleEnumInfo();

// One 3D block per grid point, from an origin height to its value, drawn in
// view order.
class TTowerSeries : public TCustom3DGridSeries {
  ZV_CLASS(TTowerSeries)
public:
  explicit TTowerSeries(TComponent* AOwner = nullptr);
  ~TTowerSeries() override;

  // Copies the towers' settings, then the grid's.
  void Assign(TPersistent* Source) override;
  std::string EditorFormClassName() const override { return "TTowerSeriesEditor"; }
  // The gallery's variants: no border, single colour, marks, hollow and the shapes.
  void EnumGalleryStyles(const std::function<void(const std::string&)>& Proc) override;
  // Every tower, back to front.
  void DrawVisiblePoints() override;
  // Marks lifted by the callout.
  void DrawPointMark(int Index, const std::string& Text, TSeriesMarkPosition& Position) override;
  void ApplyGalleryStyle(TChartSeries* Series, int Index) override;
  // Half a unit of room around the outer towers.
  double LargestX() override { return FXValues->MaxValue() + 0.5; }
  double LargestZ() override { return FZValues->MaxValue() + 0.5; }
  double SmallestX() override { return FXValues->MinValue() - 0.5; }
  double SmallestZ() override { return FZValues->MinValue() - 0.5; }
  // The tower under the pixel (tsCover towers only; -1 for the other shapes).
  int IndexAtPoint(int X, int Y) override;
  // A small sample grid.
  void SetupGalleryPreview(bool Enabled) override;

  // The towers' shape.
  TTowerStyle TowerStyle() const { return FTowerStyle; }
  void SetTowerStyle(TTowerStyle Value);
  // Tower width and depth, percent of one X and one Z unit.
  int PercentWidth() const { return FPercentWidth; }
  void SetPercentWidth(int Value) { ChangeInteger(FPercentWidth, Value); }
  int PercentDepth() const { return FPercentDepth; }
  void SetPercentDepth(int Value) { ChangeInteger(FPercentDepth, Value); }
  // The height towers start at with UseOrigin (else the smallest Y).
  double Origin() const { return FOrigin; }
  void SetOrigin(double Value) { ChangeDouble(FOrigin, Value); }
  bool UseOrigin() const { return FUseOrigin; }
  void SetUseOrigin(bool Value) { ChangeBool(FUseOrigin, Value); }
  // Darker sides.
  bool Dark3D() const { return FDark3D; }
  void SetDark3D(bool Value) { ChangeBool(FDark3D, Value); }
  // Percent the chart shows through the towers.
  int Transparency() const { return FTransparency; }
  void SetTransparency(int Value) { ChangeInteger(FTransparency, std::clamp(Value, 0, 100)); }

protected:
  // A tower's box in pixels; Value and OriginY its top and base.
  struct TTowerBox {
    // Pixels; Front and Back are depths.
    int Left = 0, Right = 0, Top = 0, Bottom = 0, Value = 0, OriginY = 0, Front = 0, Back = 0;
  };
  // The box of point P; draws the tower of grid cell (X, Z).
  TTowerBox TowerGeometry(int P);
  void DrawTower(int X, int Z);

  // Backing of the tower properties above; half sizes in axis units.
  TTowerStyle FTowerStyle = tsCube;
  int FPercentWidth = 100;
  int FPercentDepth = 100;
  double FOrigin = 0;
  bool FUseOrigin = false;
  bool FDark3D = true;
  int FTransparency = 0;
  double FHalfWidth = 0.5;
  double FHalfDepth = 0.5;
  std::unique_ptr<TGrafBlend> FBlend;
};
