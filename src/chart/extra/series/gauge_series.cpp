// The gauge series: the dial (ticks, labels, minor ticks, arc) and the hand.
#include "chart/extra/series/gauge_series.h"

#include <algorithm>
#include <cmath>

#include "chart/core/canvas_routines.h"
#include "chart/core/chart.h"
#include "chart/core/utilities.h"
#include "platform/rtl/format.h"
#include "platform/rtl/mathutils.h"
#include "platform/ui/application/enumnames.h"

namespace {

// Shows a single number, the Y value of point 0, as a hand on a dial. ValueAngle turns a value
// into degrees and DialPoint turns an angle into a pixel around the ring's centre; ticks, labels
// and hand share both. DrawVisiblePoints paints the dial first and the hand last. Unless
// FullRepaint is set, SetValue then moves the hand alone by drawing it twice in an inverting pen
// mode, once to remove it and once at the new value. This works only while nothing the hand's
// position depends on changes between the two drawings of the same hand.
int GaugesNearest(double v) { return ClampAxisPixel(v); }

// Angles are kept in degrees and multiplied by this just before DialPoint or a trigonometric
// function, which take radians.
constexpr double kGaugesDegree = M_PI / 180.0;

// A dial draws at most this many ticks (a tiny increment).
constexpr int kMaxTicks = 10000;

}  // namespace

const TEnumInfo& HandStyleEnumInfo() { return EnumNamesOf<THandStyle>(); }

ZV_CLASS_IMPL(TGaugeSeries, TCircledSeries)

void TGaugeSeries::DeclareProperties(TClassInfo& c) {
  using S = TGaugeSeries;
  c.Object<S, TSeriesPointer>("Center", &S::Center, &S::SetCenter);
  // The defaults for Circled, RotationAngle and ShowInLegend repeat what the constructor sets, so
  // they have to change together.
  c.Boolean<S>("Circled", &S::Circled, &S::SetCircled, true);
  c.Object<S, TGrafGradient>("CircleGradient", &S::CircleGradient, &S::SetCircleGradient);
  c.Object<S, TSeriesPointer>("EndPoint", &S::EndPoint, &S::SetEndPoint);
  c.Boolean<S>("FullRepaint", &S::FullRepaint, &S::SetFullRepaint, false);
  c.Integer<S>("HandDistance", &S::HandDistance, &S::SetHandDistance, 30);
  c.Enum<S>("HandStyle", HandStyleEnumInfo(), &S::HandStyle, &S::SetHandStyle, hsLine);
  c.Boolean<S>("LabelsInside", &S::LabelsInside, &S::SetLabelsInside, true);
  c.Float<S>("Maximum", ftDouble, &S::Maximum, &S::SetMaximum, 100.0L);
  c.Float<S>("Minimum", ftDouble, &S::Minimum, &S::SetMinimum, 0.0L);
  c.Integer<S>("MinorTickDistance", &S::MinorTickDistance, &S::SetMinorTickDistance, 0);
  c.Object<S, TChartPen>("Pen", &S::Pen, [](S* s, TChartPen* p) { s->SetPen(p); });
  c.Integer<S>("RotationAngle", &S::RotationAngle, &S::SetRotationAngle, 135);
  c.Boolean<S>("ShowInLegend", &S::ShowInLegend, &S::SetShowInLegend, false);
  c.Float<S>("TotalAngle", ftDouble, &S::TotalAngle, &S::SetTotalAngle, 90.0L);
  c.Float<S>("Value", ftDouble, &S::Value, &S::SetValue, 0.0L);
  c.Method<S, TNotifyEvent>(
      "OnChange", [](S* s) { return s->OnChange; }, [](S* s, const TNotifyEvent& e) { s->OnChange = e; });
}

TGaugeSeries::TGaugeSeries(TComponent* AOwner) : TCircledSeries(AOwner) {
  FCenter = std::make_unique<TSeriesPointer>(this);
  FCenter->Brush()->SetStyle(bsSolid);
  FCenter->Brush()->SetColor(clBlack);
  // The Default fields repeat the values set beside them, here and for the end marker, and must
  // follow any change to those values.
  FCenter->Brush()->ColorDefault = clBlack;
  FCenter->SetStyle(psCircle);
  FCenter->StyleDefault = psCircle;
  FCenter->StoreHorizSize(8);
  FCenter->StoreVertSize(8);
  FCenter->HorizSizeDefault = FCenter->VertSizeDefault = 8;
  FCenter->Gradient()->SetVisible(true);
  FCenter->Gradient()->VisibleDefault = true;
  FEndPoint = std::make_unique<TSeriesPointer>(this);
  FEndPoint->Brush()->SetStyle(bsSolid);
  FEndPoint->Brush()->SetColor(clWhite);
  FEndPoint->Brush()->ColorDefault = clWhite;
  FEndPoint->SetStyle(psCircle);
  FEndPoint->StyleDefault = psCircle;
  FEndPoint->StoreHorizSize(3);
  FEndPoint->StoreVertSize(3);
  FEndPoint->HorizSizeDefault = FEndPoint->VertSizeDefault = 3;
  FEndPoint->SetVisible(false);
  FEndPoint->VisibleDefault = false;
  FCircled = true;
  SetRotationAngle(135);
  FShowInLegend = false;
  // The point that holds the gauge's value; the hand and the property read and write index 0.
  AddXYPoint(0, 0, "", clDefault);
}

TGaugeSeries::~TGaugeSeries() {
  if (FParentChart) {
    // Runs while the chart is still attached. The qualified call after it goes around this class's
    // SetParentChart, so the markers are not attached anew during destruction.
    SwitchChart3D(true);
    TChartSeries::SetParentChart(nullptr);
  }
}

void TGaugeSeries::SetParentChart(TCustomAxisPanel* Value) {
  TCircledSeries::SetParentChart(Value);
  // The markers follow the series to its new panel, or to none when Value is null, but are left
  // alone once destruction has begun.
  if (!ComponentState().Contains(csDestroying)) {
    FCenter->AttachToPanel(Value);
    FEndPoint->AttachToPanel(Value);
  }
  if (!FParentChart) return;
  // Walls and frame exist only on a full chart, so another kind of panel skips this step.
  if (auto* chart = dynamic_cast<TCustomChart*>(FParentChart)) {
    chart->Walls()->SetVisible(false);
    if (chart->Frame()) chart->Frame()->SetVisible(false);
  }
  FParentChart->SetView3D(false);
  if (FVertAxisInUse) {
    // Attaching the series overwrites the tick lengths the axis had; different lengths must be set
    // afterwards.
    FVertAxisInUse->SetTickLength(14);
    FVertAxisInUse->SetMinorTickLength(6);
  }
}

// ---- Value and range ---------------------------------------------------------------------------

double TGaugeSeries::Value() {
  // Reading the value of an emptied series puts the zero point back, so index 0 exists for the
  // callers.
  if (PointCount() == 0) AddXYPoint(0, 0, "", clDefault);
  return ValueAt(YValues(), 0);
}

void TGaugeSeries::SetValue(double Value) {
  // An unchanged value ends here, without redrawing and without OnChange.
  if (this->Value() == Value) return;
  const bool drawn = !FFullRepaint && FParentChart && RadiusX > 0 && Pen()->Visible();
  // DrawHand reads the stored value, so this call goes over the old hand and removes it. It must
  // come before StoreValue, and the second call after it.
  if (drawn) DrawHand();
  YValues()->StoreValue(0, Value);
  if (drawn) DrawHand();
  else if (FFullRepaint) RequestRedraw();
  if (OnChange) OnChange(this);
}

void TGaugeSeries::SetMaximum(double Value) {
  FMaximum = Value;
  // The new limit is stored first and the value is then pulled down to it: a value of 80 becomes
  // 50 when the maximum drops to 50, and OnChange fires through SetValue. SetValue itself does not
  // limit what it is given.
  SetValue(std::min(this->Value(), FMaximum));
  RequestRedraw();
}

void TGaugeSeries::SetMinimum(double Value) {
  FMinimum = Value;
  SetValue(std::max(this->Value(), FMinimum));
  RequestRedraw();
}

void TGaugeSeries::SetHandStyle(THandStyle Value) {
  if (FHandStyle == Value) return;
  FHandStyle = Value;
  RequestRedraw();
}

void TGaugeSeries::PointAdded(TChartSeries* Sender, int Index) {
  // A point added after the first passes its value to point 0, so adding 40 to the series sets the
  // gauge to 40. The value is stored directly, without SetValue and its OnChange.
  if (Index > 0 && Index < PointCount()) YValues()->StoreValue(0, MainValueAt(Index));
  TCircledSeries::PointAdded(Sender, Index);
}

// ---- Geometry ----------------------------------------------------------------------------------

double TGaugeSeries::ValueAngle(double Value) const {
  // The range is the divisor below, so callers must handle Maximum equal to Minimum before they
  // get here.
  const double d = FMaximum - FMinimum;
  // With the defaults (0 to 100, 90 degrees in total, rotation 135) a value of 0 gives 405, the
  // same direction as 45; 50 gives 450, or 90; and 100 gives 495, or 135.
  return 360 - (FTotalAngle - FTotalAngle * (Value - FMinimum) / d) + FRotationAngle;
}

TPoint TGaugeSeries::DialPoint(double Angle, double RX, double RY) const {
  // Both offsets are subtracted, so 0 degrees points left, 90 points up, and growing angles turn
  // clockwise on the screen.
  return Point(RingCenterX - GaugesNearest(std::cos(Angle) * RX), RingCenterY - GaugesNearest(std::sin(Angle) * RY));
}

int TGaugeSeries::MarkerSize(TSeriesPointer* Marker) const {
  if (!Marker->Visible()) return 0;
  // The full extent in pixels: a VertSize of 3 with a visible pen 1 wide gives 7. A hidden marker
  // takes no room.
  return 2 * Marker->VertSize() + (Marker->Pen()->Visible() ? Marker->Pen()->Width() : 0);
}

void TGaugeSeries::HandPoints(TPoint& Start, TPoint& Tip) {
  const TPoint centre = Point(RingCenterX, RingCenterY);
  // An empty range has no angle to compute, so the hand points straight up.
  const double a = FMaximum == FMinimum ? 90 : ValueAngle(Value());
  Tip = DialPoint(a * kGaugesDegree, RadiusX, RadiusY);
  const int shorten = MarkerSize(FEndPoint.get()) + FHandDistance;
  // Leaves room at the rim for the end marker and HandDistance; with the marker hidden and a
  // distance of 30, the hand ends 30 pixels short. A tip on the centre has no direction to shorten
  // along and is left as it is.
  if (shorten > 0 && Tip != centre) Tip = PointShortOfEnd(centre, Tip, shorten);
  Start = centre;
  // The hand starts at the edge of a round centre marker and not under it: a size of 8 with a pen
  // 1 wide moves the start out by 8.5 pixels.
  if (FCenter->Visible() && FCenter->Style() == psCircle && Tip != centre)
    Start = PointShortOfEnd(Tip, centre, MarkerSize(FCenter.get()) / 2.0);
}

// ---- Drawing -----------------------------------------------------------------------------------

void TGaugeSeries::DrawHand() {
  if (!FParentChart) return;
  TCanvas3D* canvas = FParentChart->PanelCanvas();
  // Drawing the same shape twice in pmNotXor restores the pixels beneath, which is how SetValue
  // removes the old hand. A full repaint has nothing to remove and copies plainly.
  const TPenMode mode = FFullRepaint ? pmCopy : pmNotXor;
  TPoint start, tip;
  HandPoints(start, tip);
  canvas->ApplyPen(Pen());
  canvas->CanvasPen()->SetMode(mode);
  if (FHandStyle == hsLine) {
    canvas->LineFromTo(start.X, start.Y, tip.X, tip.Y);
  } else {
    // The direction across the hand. The base corners lie 4 pixels to either side of the start;
    // for a hand pointing up, t is 0 and they fall at X - 4 and X + 4.
    const double t = std::atan2(static_cast<double>(tip.Y - start.Y), static_cast<double>(tip.X - start.X)) + M_PI / 2;
    const TPoint a = Point(start.X - GaugesNearest(std::cos(t) * 4), start.Y - GaugesNearest(std::sin(t) * 4));
    const TPoint b =
        Point(start.X - GaugesNearest(std::cos(t + M_PI) * 4), start.Y - GaugesNearest(std::sin(t + M_PI) * 4));
    canvas->CanvasBrush()->SetStyle(bsSolid);
    canvas->CanvasBrush()->SetColor(Pen()->Color());
    const TPoint tri[3] = {tip, a, b};
    canvas->Polygon(tri);
  }
  if (FEndPoint->Visible()) {
    FEndPoint->SetupCanvas(canvas, FEndPoint->BrushColor());
    // Set again after SetupCanvas, so that the marker is drawn in the same mode as the hand and
    // disappears with it.
    canvas->CanvasPen()->SetMode(mode);
    if (!FFullRepaint) canvas->CanvasBrush()->SetStyle(bsClear);
    const TPoint centre = Point(RingCenterX, RingCenterY);
    // The negative distance goes beyond the tip by half the marker, which fills the gap HandPoints
    // left. With a marker of 7 and a HandDistance of 30, the tip is 37 pixels from the rim and the
    // marker's centre 33.5.
    const TPoint at = tip == centre ? tip : PointShortOfEnd(centre, tip, -MarkerSize(FEndPoint.get()) / 2.0);
    FEndPoint->DrawShapeAt(canvas, false, at.X, at.Y, FEndPoint->HorizSize(), FEndPoint->VertSize(),
                           FEndPoint->BrushColor(), FEndPoint->Style());
  }
  // The canvas is shared, so later drawing must not inherit the inverting mode.
  canvas->CanvasPen()->SetMode(pmCopy);
}

void TGaugeSeries::DrawTicksAndLabels(double Increment) {
  TChartAxis* axis = FVertAxisInUse;
  const bool ticks = axis->Ticks()->Visible();
  const bool labels = axis->Labels();
  if (!ticks && !labels) return;
  if (FMaximum == FMinimum) return;
  TCanvas3D* canvas = FParentChart->PanelCanvas();
  canvas->ApplyFont(axis->LabelsFont());
  canvas->ApplyPen(axis->Ticks());
  canvas->SetBackgroundMode(TRANSPARENT);
  canvas->SetTextAlignment(TA_LEFT);
  const int h = canvas->TextHeight("W");
  const int len = axis->TickLength();
  const bool fullCircle = FTotalAngle >= 360;
  double v = FMinimum;
  // On a full circle the maximum falls on the same spot as the minimum, so it is left out to keep
  // two labels from overlapping. The tick limit ends the loop even when the increment is tiny.
  for (int n = 0; n < kMaxTicks && (fullCircle ? v < FMaximum : v <= FMaximum); ++n, v += Increment) {
    const double a = ValueAngle(v) * kGaugesDegree;
    TPoint p1 = DialPoint(a, RadiusX - len, RadiusY - len);
    if (ticks) {
      const TPoint p2 = DialPoint(a, RadiusX, RadiusY);
      canvas->LineFromTo(p1.X, p1.Y, p2.X, p2.Y);
    }
    if (!labels) continue;
    const std::string text = FormatFloat(FValueFormat, v);
    const int w = canvas->TextWidth(text);
    // Outside labels are set one text height beyond the rim; inside labels keep the tick's inner
    // end as their anchor.
    if (!FLabelsInside) p1 = DialPoint(a, RadiusX + h, RadiusY + h);
    p1.X -= GaugesNearest(w * 0.5);
    if (FLabelsInside) {
      // ValueAngle can exceed 360, so the angle is brought into 0 to 360 before the lower half is
      // tested: 405 becomes 45.
      double deg = std::fmod(a / kGaugesDegree, 360.0);
      if (deg < 0) deg += 360;
      // Pushes the centred text inwards: at the far left it moves right by half its width and
      // begins at the tick, at the far right it moves left and ends there.
      p1.X += GaugesNearest(w * 0.5 * std::cos(deg * kGaugesDegree));
      // Text hangs down from its position, which suits the upper half. In the lower half it is
      // raised, by a full text height at the very bottom, to stay inside the ticks.
      if (deg > 180 && deg < 360) p1.Y += GaugesNearest(h * std::sin(deg * kGaugesDegree));
    }
    canvas->TextOut(p1.X, p1.Y, text);
  }
}

void TGaugeSeries::DrawMinorTicks(double Increment) {
  TChartAxis* axis = FVertAxisInUse;
  const int n = axis->MinorTickCount();
  if (!axis->MinorTicks()->Visible() || n <= 0 || FMaximum == FMinimum) return;
  TCanvas3D* canvas = FParentChart->PanelCanvas();
  canvas->ApplyPen(axis->MinorTicks());
  const int inner = axis->MinorTickLength() + FMinorTickDistance;
  // The minor ticks split a major step into n + 1 parts: an increment of 25 with 4 minor ticks
  // gives steps of 5.
  const double step = Increment / (n + 1);
  int drawn = 0;
  auto after = [&](double v) {
    // The drawn count runs on across calls, so the limit holds for the whole dial and not for one
    // interval.
    for (int k = 1; k <= n && drawn < kMaxTicks; ++k, ++drawn) {
      const double m = v + step * k;
      if (m > FMaximum) break;
      const double a = ValueAngle(m) * kGaugesDegree;
      const TPoint p1 = DialPoint(a, RadiusX - inner, RadiusY - inner);
      const TPoint p2 = DialPoint(a, RadiusX - FMinorTickDistance, RadiusY - FMinorTickDistance);
      canvas->LineFromTo(p1.X, p1.Y, p2.X, p2.Y);
    }
  };
  double v = FMinimum;
  for (int count = 0; FMaximum - Increment >= v && count < kMaxTicks; ++count) {
    after(v);
    v += Increment;
  }
  // Fills the last, incomplete interval. With a maximum of 110 and an increment of 25, the loop
  // ends at 100, and this call adds 105 and 110 and stops at 115.
  if (v < FMaximum) after(v);
}

void TGaugeSeries::DrawAxisArc() {
  TChartAxis* axis = FVertAxisInUse;
  if (!axis->Axis()->Visible()) return;
  TCanvas3D* canvas = FParentChart->PanelCanvas();
  canvas->ApplyPen(axis->Axis());
  TRect r = FParentChart->ChartArea;
  // A circled dial uses the largest centred square of the chart area: 300 by 200 pixels gives a
  // square of 200.
  if (FCircled) {
    const int cx = (r.Left + r.Right) / 2, cy = (r.Top + r.Bottom) / 2;
    const int half = std::min(r.Right - r.Left, r.Bottom - r.Top) / 2;
    r = Rect(cx - half, cy - half, cx + half, cy + half);
  }
  const int cx = (r.Left + r.Right) / 2, cy = (r.Top + r.Bottom) / 2;
  auto direction = [&](double degrees) {
    const double t = degrees * kGaugesDegree;
    // These points only give a direction for the arc's ends, so they are set far out, 1000 pixels
    // from the centre.
    return Point(cx - GaugesNearest(std::cos(t) * 1000), cy - GaugesNearest(std::sin(t) * 1000));
  };
  // The first is the direction of the maximum and the second that of the minimum, matching
  // ValueAngle at both ends of the range.
  const TPoint from = direction(FRotationAngle), to = direction(360 - FTotalAngle + FRotationAngle);
  canvas->CanvasBrush()->SetStyle(bsClear);
  canvas->Arc2D(r.Left + 1, r.Top + 1, r.Right, r.Bottom, from.X, from.Y, to.X, to.Y);
}

void TGaugeSeries::DrawVisiblePoints() {
  if (!FParentChart || !FVertAxisInUse) return;
  TCanvas3D* canvas = FParentChart->PanelCanvas();
  double increment = FVertAxisInUse->Increment();
  // An increment at or below zero counts as 10 (an endless dial otherwise).
  if (!(increment > 0)) increment = 10;
  if (FCircleGradient->Visible()) PaintCircleBackground();
  if (FCenter->Visible()) {
    FCenter->SetupCanvas(canvas, FCenter->BrushColor());
    FCenter->DrawShapeAt(canvas, false, RingCenterX, RingCenterY, FCenter->HorizSize(), FCenter->VertSize(),
                         FCenter->BrushColor(), FCenter->Style());
  }
  DrawTicksAndLabels(increment);
  DrawMinorTicks(increment);
  DrawAxisArc();
  // The hand comes last because it is inverted onto the finished dial; anything painted over it
  // later would spoil its removal in SetValue.
  if (Pen()->Visible()) DrawHand();
}

int TGaugeSeries::IndexAtPoint(int X, int Y) {
  if (!FParentChart) return -1;
  FParentChart->PanelCanvas()->UnprojectPoint(X, Y, MiddleZ);
  TPoint start, tip;
  HandPoints(start, tip);
  // Only the hand can be hit, within 2 pixels of its centre line whichever hand style is set; the
  // dial itself returns -1.
  return PointNearSegmentPoints(Point(X, Y), start, tip, 2) ? 0 : -1;
}

// ---- Gallery -----------------------------------------------------------------------------------

void TGaugeSeries::ApplyGallery3D(bool Value) {
  TCircledSeries::ApplyGallery3D(Value);
  // The inherited call may follow the gallery's 3D choice, so the flat view is enforced after it.
  if (FParentChart) FParentChart->SetView3D(false);
  SetCircled(true);
}

// The gauge holds one value, so Count is ignored and a single value between Minimum and Maximum is
// chosen.
void TGaugeSeries::GenerateRandomPoints(int, bool) { SetValue(FMinimum + Random() * (FMaximum - FMinimum)); }

void TGaugeSeries::SetupGalleryPreview(bool Enabled) {
  TCircledSeries::SetupGalleryPreview(Enabled);
  if (FVertAxisInUse) {
    FVertAxisInUse->SetMinorTickCount(1);
    FVertAxisInUse->SetTickLength(4);
    FVertAxisInUse->SetMinorTickLength(2);
    // On the default range this leaves five labels, 0 to 100, with one minor tick between
    // neighbours, the first at 12.5.
    FVertAxisInUse->SetIncrement(25);
  }
  SetHandDistance(3);
  FCenter->SetHorizSize(2);
  FCenter->SetVertSize(2);
  // Set whatever Enabled says; in this method only the hand's colour and the inherited call depend
  // on it.
  SetFullRepaint(true);
  Pen()->SetColor(Enabled ? clBlue : clGray);
}
