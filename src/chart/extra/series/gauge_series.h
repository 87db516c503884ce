// The gauge: one value between a minimum and a maximum shown by a hand that
// turns through a total angle over an arc with ticks and value labels. The
// series' vertical axis lends the dial its increment, tick lengths, pens,
// label switch and font. Without FullRepaint a new value redraws only the
// hand, in an inverting pen mode.
#pragma once

#include <memory>
#include <string>

#include "chart/series/line_series.h"
#include "chart/series/pie_series.h"

// The gauge's hand: a line or a triangle.
enum THandStyle : int { hsLine, hsTriangle };
const TEnumInfo& HandStyleEnumInfo();

// The gauge (see the top of this file); its one point holds the value.
class TGaugeSeries : public TCircledSeries {
  ZV_CLASS(TGaugeSeries)
public:
  explicit TGaugeSeries(TComponent* AOwner = nullptr);
  ~TGaugeSeries() override;

  std::string EditorFormClassName() const override { return "TGaugeSeriesEditor"; }
  // Sets the chart up for a dial: no walls, no 3D, no frame, long ticks.
  void SetParentChart(TCustomAxisPanel* Value) override;
  // The whole dial: arc, ticks, labels, hand and markers.
  void DrawVisiblePoints() override;
  // A point added becomes the value.
  void PointAdded(TChartSeries* Sender, int Index) override;
  // The dial's range.
  double LargestY() override { return FMaximum; }
  double SmallestY() override { return FMinimum; }
  // 0 when the pixel lies on the hand; -1 else.
  int IndexAtPoint(int X, int Y) override;
  // A flat, round dial in the gallery.
  void ApplyGallery3D(bool Value) override;
  // A random value in the range.
  void GenerateRandomPoints(int Count, bool MainValuesOnly) override;
  // One point.
  int DefaultSampleCount() override { return 1; }
  // A small dial for a gallery miniature.
  void SetupGalleryPreview(bool Enabled) override;

  // ---- Properties ----
  // The marker at the dial's centre (a black circle).
  TSeriesPointer* Center() const { return FCenter.get(); }
  void SetCenter(TSeriesPointer* Value) { FCenter->Assign(Value); }
  // The marker at the hand's tip (hidden by default).
  TSeriesPointer* EndPoint() const { return FEndPoint.get(); }
  void SetEndPoint(TSeriesPointer* Value) { FEndPoint->Assign(Value); }
  // A new value repaints the chart (else only the hand moves, drawn inverted).
  bool FullRepaint() const { return FFullRepaint; }
  void SetFullRepaint(bool Value) { ChangeBool(FFullRepaint, Value); }
  // The dial's range; the value is kept inside it.
  double Maximum() const { return FMaximum; }
  void SetMaximum(double Value);
  double Minimum() const { return FMinimum; }
  void SetMinimum(double Value);
  // Pixels the minor ticks stand inside the dial's edge.
  int MinorTickDistance() const { return FMinorTickDistance; }
  void SetMinorTickDistance(int Value) { ChangeInteger(FMinorTickDistance, Value); }
  // Pixels between the dial's edge and the hand's tip.
  int HandDistance() const { return FHandDistance; }
  void SetHandDistance(int Value) { ChangeInteger(FHandDistance, Value); }
  // The hand's shape.
  THandStyle HandStyle() const { return FHandStyle; }
  void SetHandStyle(THandStyle Value);
  // Value labels inside the ring of ticks.
  bool LabelsInside() const { return FLabelsInside; }
  void SetLabelsInside(bool Value) { ChangeBool(FLabelsInside, Value); }
  // Degrees the hand sweeps from minimum to maximum.
  double TotalAngle() const { return FTotalAngle; }
  void SetTotalAngle(double Value) { ChangeDouble(FTotalAngle, Value); }
  // The main value of point 0 (added again when the series was emptied).
  double Value();
  void SetValue(double Value);
  // The value changed.
  TNotifyEvent OnChange;

  // ---- Geometry ----
  // The angle in degrees of a value on the dial.
  double ValueAngle(double Value) const;
  // (C.x - round(cos t * rx), C.y - round(sin t * ry)) for t in radians.
  TPoint DialPoint(double Angle, double RX, double RY) const;
  // The hand from its start to its tip, for the current value.
  void HandPoints(TPoint& Start, TPoint& Tip);
  // Draws the hand (inverting unless FullRepaint).
  void DrawHand();

private:
  int MarkerSize(TSeriesPointer* Marker) const;
  void DrawTicksAndLabels(double Increment);
  void DrawMinorTicks(double Increment);
  void DrawAxisArc();

  std::unique_ptr<TSeriesPointer> FCenter;
  std::unique_ptr<TSeriesPointer> FEndPoint;
  bool FFullRepaint = false;
  double FMaximum = 100;
  double FMinimum = 0;
  int FMinorTickDistance = 0;
  int FHandDistance = 30;
  THandStyle FHandStyle = hsLine;
  bool FLabelsInside = true;
  double FTotalAngle = 90;
};
