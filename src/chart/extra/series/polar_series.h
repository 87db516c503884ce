// Series placed by angle and radius around the centre of a circle: the
// shared polar engine (coordinate mapping, the circular grid with circles,
// spokes and angle labels, radius scales, filled sectors, pointers, hit
// test) and the polar, radar and polar bar series.
#pragma once

#include <memory>
#include <string>

#include "chart/series/line_series.h"
#include "chart/series/pie_series.h"

// The degree sign after angle labels; emptied by UnregisterExtraSeriesTypes.
extern std::string PolarDegreeSymbol;

// Points at (angle, radius) in a circle, with the circle's grid, angle
// labels and the axes laid across it.
class TCustomPolarSeries : public TCircledSeries {
  ZV_CLASS(TCustomPolarSeries)
public:
  explicit TCustomPolarSeries(TComponent* AOwner);
  ~TCustomPolarSeries() override;

  // ---- Overrides, in slot order ----
  // Copies labels, pens, pointer and transparency, then the circle's settings.
  void Assign(TPersistent* Source) override;
  std::string EditorFormClassName() const override { return "TPolarSeriesEditor"; }
  // The pointer follows the series onto its chart (flat while designing).
  void SetParentChart(TCustomAxisPanel* Value) override;
  // The gallery's variants: no point, no line, filled, labels, no border, no circle.
  void EnumGalleryStyles(const std::function<void(const std::string&)>& Proc) override;
  // Around the points: room for the angle labels, the circle, its background
  // and (behind the series) its grid before; the grid over the series after.
  void EndDrawValues() override;
  void BeginDrawValues() override;
  // The points' segments or sectors, then their pointers.
  void DrawVisiblePoints() override;
  // A line and (or) the pointer.
  void PaintLegendSymbol(int Row, const TRect& R) override;
  // Marks lifted by the callout.
  void DrawPointMark(int Index, const std::string& Text, TSeriesMarkPosition& Position) override;
  // The segment (or sector, when filled) from the previous point.
  void DrawPoint(int Index) override;
  // Also the pen's colour when the brush does not fill.
  void SetSeriesColor(TColor Value) override;
  void ApplyGalleryStyle(TChartSeries* Series, int Index) override;

protected:
  // A point's place on the screen.
  int PointXPixelAt(int Index) override;
  int PointYPixelAt(int Index) override;

public:
  // The point whose pointer, segment or sector lies under the pixel.
  int IndexAtPoint(int X, int Y) override;
  // Points always in order around the circle.
  bool DrawsAscending() override { return true; }
  // The circle's back colour or gradient inside the grid.
  void PaintCircleBackground() override;
  // Sample points around the circle.
  void GenerateRandomPoints(int Count, bool MainValuesOnly) override;
  // A small sample for a gallery miniature.
  void SetupGalleryPreview(bool Enabled) override;

  // ---- New virtual operations ----
  // The text of angle label number LabelIndex at Angle degrees.
  virtual std::string CircleLabelText(int LabelIndex, double Angle);
  // Joins the previous point to this one (at screen position X, Y).
  virtual void DrawPolarSegment(int ValueIndex, int X, int Y);

  // ---- Properties ----
  // Angle labels around the circle, their font, inside it, turned along their
  // spokes.
  bool CircleLabels() const { return FCircleLabels; }
  void SetCircleLabels(bool Value) { ChangeBool(FCircleLabels, Value); }
  TGrafFont* CircleLabelsFont() const { return FCircleLabelsFont.get(); }
  void SetCircleLabelsFont(TGrafFont* Value) { FCircleLabelsFont->Assign(Value); }
  bool CircleLabelsInside() const { return FCircleLabelsInside; }
  void SetCircleLabelsInside(bool Value) { ChangeBool(FCircleLabelsInside, Value); }
  bool CircleLabelsRotated() const { return FCircleLabelsRotated; }
  void SetCircleLabelsRotated(bool Value) { ChangeBool(FCircleLabelsRotated, Value); }
  // The outer circle's line.
  TChartPen* CirclePen() const { return FCirclePen.get(); }
  void SetCirclePen(TChartPen* Value) { FCirclePen->Assign(Value); }
  // Angles (and a radar's spokes) run clockwise.
  bool ClockWiseLabels() const { return FClockWiseLabels; }
  void SetClockWiseLabels(bool Value) { ChangeBool(FClockWiseLabels, Value); }
  // The last point joins the first.
  bool CloseCircle() const { return FCloseCircle; }
  void SetCloseCircle(bool Value) { ChangeBool(FCloseCircle, Value); }
  // The angle labels' distance from the circle, percent of the radius.
  int LabelsMargin() const { return FLabelsMargin; }
  void SetLabelsMargin(int Value) { ChangeInteger(FLabelsMargin, Value); }
  // The marker at each point.
  TSeriesPointer* Pointer() const { return FPointer.get(); }
  void SetPointer(TSeriesPointer* Value) { FPointer->Assign(Value); }
  // Percent the chart shows through filled sectors.
  int Transparency() const { return FTransparency; }
  void SetTransparency(int Value);
  // The horizontal axis' increment (10 without chart or while it is 0).
  double AngleIncrement() const;
  void SetAngleIncrement(double Value);
  // The vertical axis' increment (0 without chart).
  double RadiusIncrement() const;
  void SetRadiusIncrement(double Value);
  // The angles (degrees, the X list) and radii (the Y list).
  TChartValueList* AngleValues() const { return XValues(); }
  void SetAngleValues(TChartValueList* Value) { SetXValues(Value); }
  TChartValueList* RadiusValues() const { return YValues(); }
  void SetRadiusValues(TChartValueList* Value) { SetYValues(Value); }
  // Per-point pointer shape.
  TOnGetPointerStyle OnGetPointerStyle;

  // ---- Geometry ----
  // The screen position of a point (centre when its radius cannot be placed).
  TPoint PolarPosition(int Index);
  // A grid circle, or the radar polygon of SpokeCount sides.
  void DrawPolarCircle(int HalfWidth, int HalfHeight, int Z);
  // The grid circles and spokes.
  void DrawPolarGrid();
  // Whether no active series of this class family comes before this one.
  bool FirstOfItsClass() const;
  // Whether no series (active or not) of this class family follows this one.
  bool LastOfItsClass() const;
  // The axes drawn behind the series, as the chart's view decides.
  bool AxesBehindSeries() const;

  // The radar's spokes (0: the grid is circles).
  int SpokeCount = 0;
  // The previous point's screen place.
  TPoint LastPosition;

protected:
  // Drawing steps: the line pen of a point (-1: the series' own colour); the
  // sector from the centre to two points; the angle labels and radius scales;
  // the pointer of a point (OnGetPointerStyle first); whether the mouse hits a
  // point's line segment or filled sector.
  void PrepareLinePen(int Index);
  void FillSector(int Index, TPoint From, TPoint To);
  void DrawAngleLabel(int LabelIndex, double Angle);
  void DrawRadiusScales();
  TSeriesPointerStyle PointerStyleAt(int Index);
  bool SegmentOrSectorHit(TPoint Mouse, TPoint Prev, TPoint Cur) const;

  // Backing of the polar properties above; font, pen and pointer are owned.
  bool FCircleLabels = false;
  std::unique_ptr<TGrafFont> FCircleLabelsFont;
  bool FCircleLabelsInside = false;
  bool FCircleLabelsRotated = false;
  std::unique_ptr<TChartPen> FCirclePen;
  bool FClockWiseLabels = false;
  bool FCloseCircle = true;
  int FLabelsMargin = 3;
  std::unique_ptr<TSeriesPointer> FPointer;
  int FTransparency = 0;
};

// The polar series: X values are angles in degrees, Y values radii.
class TPolarSeries : public TCustomPolarSeries {
  ZV_CLASS(TPolarSeries)
public:
  explicit TPolarSeries(TComponent* AOwner = nullptr) : TCustomPolarSeries(AOwner) {}
};

// A polar series drawn as bars from the centre.
class TPolarBarSeries : public TPolarSeries {
  ZV_CLASS(TPolarBarSeries)
public:
  explicit TPolarBarSeries(TComponent* AOwner = nullptr) : TPolarSeries(AOwner) {}
  // A line from the centre to the point.
  void DrawPolarSegment(int ValueIndex, int X, int Y) override;
};

// One spoke per point, evenly spread: the point's index, not an X value,
// gives its angle.
class TRadarSeries : public TCustomPolarSeries {
  ZV_CLASS(TRadarSeries)
public:
  explicit TRadarSeries(TComponent* AOwner = nullptr) : TCustomPolarSeries(AOwner) {}
  // One spoke per point.
  void PrepareChartDraw() override;
  // A spoke's label: its point's label.
  std::string CircleLabelText(int LabelIndex, double Angle) override;
  // Sample radii.
  void GenerateRandomPoints(int Count, bool MainValuesOnly) override;
  // A small sample for a gallery miniature.
  void SetupGalleryPreview(bool Enabled) override;
  // Five sample spokes.
  int DefaultSampleCount() override { return 5; }

protected:
  // A point's angle from its index.
  double XValueAt(int Index) override;
};
