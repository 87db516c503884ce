// The Smith chart series: the reflection mapping, the grid of constant
// resistance and reactance, the points and their hit test.
#include "chart/extra/series/smith_series.h"

#include <cmath>

#include "chart/core/chart.h"
#include "chart/core/texts.h"
#include "chart/core/utilities.h"
#include "platform/rtl/format.h"

namespace {

// Turns impedances into reflection coefficients and draws them as a line with pointers over a grid
// of circles and arcs. ImpedancePoint is the shared mapping: the line, the pointers, their hit
// test and the ends of the arcs go through it, using the ring centre and radii of the circled
// base. BeginDrawValues makes room for the labels and paints circle and grid, then
// DrawVisiblePoints puts the data on top, with DrawPoint carrying the line along through
// LastPosition. Grid pens, label switches and fonts are kept in the two axes, not in the series.
int SmithNearest(double v) { return ClampAxisPixel(v); }

const double kReactances[] = {0, 0.1, 0.3, 0.5, 0.8, 1, 1.5, 2, 3, 5, 7, 10};
const double kResistances[] = {0, 0.2, 0.5, 1, 2, 5, 10};

}  // namespace

ZV_CLASS_IMPL(TSmithSeries, TCircledSeries)

void TSmithSeries::DeclareProperties(TClassInfo& c) {
  using S = TSmithSeries;
  c.Object<S, TChartPen>("CCirclePen", &S::CCirclePen, &S::SetCCirclePen);
  c.Integer<S>(
       "CircleBackColor", [](S* s) { return static_cast<int>(s->CircleBackColor()); },
       [](S* s, int v) { s->SetCircleBackColor(static_cast<TColor>(v)); }, static_cast<int>(clDefault))
      .WithIdents(&ColorIdents());
  c.Object<S, TGrafGradient>("CircleGradient", &S::CircleGradient, &S::SetCircleGradient);
  c.Object<S, TChartPen>("CirclePen", &S::CirclePen, &S::SetCirclePen);
  // No default is given because the value read is the vertical axis' own label switch; RLabels
  // does the same with the horizontal axis.
  c.Boolean<S>("CLabels", &S::CLabels, &S::SetCLabels, std::nullopt);
  c.Object<S, TGrafFont>("CLabelsFont", &S::CLabelsFont, &S::SetCLabelsFont);
  c.String<S>("ImagSymbol", &S::ImagSymbol, &S::SetImagSymbol, std::string("i"));
  c.Object<S, TChartPen>("Pen", &S::Pen, [](S* s, TChartPen* p) { s->SetPen(p); });
  c.Object<S, TSeriesPointer>("Pointer", &S::Pointer, &S::SetPointer);
  c.Object<S, TChartPen>("RCirclePen", &S::RCirclePen, &S::SetRCirclePen);
  c.Object<S, TChartValueList>("ReactanceValues", &S::ReactanceValues, &S::SetReactanceValues);
  c.Object<S, TChartValueList>("ResistanceValues", &S::ResistanceValues, &S::SetResistanceValues);
  c.Boolean<S>("RLabels", &S::RLabels, &S::SetRLabels, std::nullopt);
  c.Object<S, TGrafFont>("RLabelsFont", &S::RLabelsFont, &S::SetRLabelsFont);
  c.Method<S, TOnGetPointerStyle>(
      "OnGetPointerStyle", [](S* s) { return s->OnGetPointerStyle; },
      [](S* s, const TOnGetPointerStyle& e) { s->OnGetPointerStyle = e; });
}

TSmithSeries::TSmithSeries(TComponent* AOwner) : TCircledSeries(AOwner) {
  FCirclePen = NewPen();
  FPointer = std::make_unique<TSeriesPointer>(this);
  XValues()->SetName(GrafMsgExResistance);
  // Keeps the points in the order they were added. Sorting by resistance would change the path of
  // the line that joins them.
  XValues()->SetOrder(loNone);
  YValues()->SetName(GrafMsgExReactance);
}

// Detaches while the members still exist. The qualified call goes past this class's
// SetParentChart, which would also work on the pointer.
TSmithSeries::~TSmithSeries() {
  if (FParentChart) {
    SwitchChart3D(true);
    TChartSeries::SetParentChart(nullptr);
  }
}

// The base call comes first because the last line tests the FParentChart it sets, which is null
// when the series is being detached. Only a chart open in a designer is switched to 2D.
void TSmithSeries::SetParentChart(TCustomAxisPanel* Value) {
  TCircledSeries::SetParentChart(Value);
  FPointer->AttachToPanel(Value);
  if (FParentChart && ComponentState().Contains(csDesigning)) FParentChart->SetView3D(false);
}

// ---- Properties lent by the axes -----------------------------------------------------------------

TChartPen* TSmithSeries::CCirclePen() const { return FVertAxisInUse ? FVertAxisInUse->Grid() : Pen(); }
// Writes into the axis' grid pen, so whatever else uses that axis sees the change. Without an axis
// the value is dropped, while the getter falls back to the series' pen.
void TSmithSeries::SetCCirclePen(TChartPen* Value) {
  if (FVertAxisInUse) FVertAxisInUse->Grid()->Assign(Value);
}
TChartPen* TSmithSeries::RCirclePen() const { return FHorizAxisInUse ? FHorizAxisInUse->Grid() : Pen(); }
void TSmithSeries::SetRCirclePen(TChartPen* Value) {
  if (FHorizAxisInUse) FHorizAxisInUse->Grid()->Assign(Value);
}
bool TSmithSeries::CLabels() const { return FVertAxisInUse ? FVertAxisInUse->Labels() : true; }
void TSmithSeries::SetCLabels(bool Value) {
  if (FVertAxisInUse) FVertAxisInUse->SetLabels(Value);
}
bool TSmithSeries::RLabels() const { return FHorizAxisInUse ? FHorizAxisInUse->Labels() : true; }
void TSmithSeries::SetRLabels(bool Value) {
  if (FHorizAxisInUse) FHorizAxisInUse->SetLabels(Value);
}
// Falls back to the marks' font so that callers get a font even before an axis is assigned.
TGrafFont* TSmithSeries::CLabelsFont() const { return FVertAxisInUse ? FVertAxisInUse->LabelsFont() : FMarks->Font(); }
void TSmithSeries::SetCLabelsFont(TGrafFont* Value) {
  if (FVertAxisInUse) FVertAxisInUse->SetLabelsFont(Value);
}
TGrafFont* TSmithSeries::RLabelsFont() const {
  return FHorizAxisInUse ? FHorizAxisInUse->LabelsFont() : FMarks->Font();
}
void TSmithSeries::SetRLabelsFont(TGrafFont* Value) {
  if (FHorizAxisInUse) FHorizAxisInUse->SetLabelsFont(Value);
}

// ---- Geometry ----------------------------------------------------------------------------------

TPoint TSmithSeries::ImpedancePoint(double Resistance, double Reactance) const {
  // For z = r + jx the coefficient (z - 1) / (z + 1) has the real part (r² + x² - 1) / d and the
  // imaginary part 2x / d, where d = r² + x² + 2r + 1. Resistance 1 and reactance 1 give e = 2 and
  // k = 0.2, so with radii of 100 the point lies 20 right of the centre and 40 above it.
  // Resistance 1 with reactance 0 is the centre itself.
  const double e = Resistance * Resistance + Reactance * Reactance;
  const double k = 1 / (e + 2 * Resistance + 1);
  // The vertical part is subtracted because pixels grow downwards: positive reactances land in the
  // upper half.
  return Point(ClampAxisPixel(RadiusX * (e - 1) * k) + RingCenterX,
               RingCenterY - ClampAxisPixel(RadiusY * 2 * Reactance * k));
}

// Both coordinates depend on both values, so the whole point is worked out for either one.
int TSmithSeries::PointXPixelAt(int Index) { return ImpedancePoint(XValueAt(Index), YValueAt(Index)).X; }
int TSmithSeries::PointYPixelAt(int Index) { return ImpedancePoint(XValueAt(Index), YValueAt(Index)).Y; }

// Walks the chart's series in list order. Inactive ones are passed over, so hiding the first Smith
// series hands the circle and grid to the next. Without a chart the answer is true.
bool TSmithSeries::FirstOfItsClass() const {
  if (!FParentChart) return true;
  for (TChartSeries* s : *FParentChart->SeriesList()) {
    if (s == this) return true;
    if (s->Active() && s->InheritsFrom(ClassType())) return false;
  }
  return true;
}

// ---- Grid --------------------------------------------------------------------------------------

void TSmithSeries::DrawResistanceCircle(double Resistance, bool Labels) {
  // Resistance -1 would divide by zero below.
  if (Resistance == -1) return;
  TCanvas3D* canvas = FParentChart->PanelCanvas();
  // The resistance circles share their rightmost point, the right edge of the outer circle.
  const int right = RingCenterX + RadiusX, cy = RingCenterY;
  const double b = 1 / (Resistance + 1);
  // The circle's radius is 1 / (r + 1) of the outer one; w is its full width but h only half its
  // height. Resistance 1 with RadiusX 100 gives w = 100, so the circle runs from the centre to the
  // right edge; resistance 0 gives the outer circle itself.
  const int w = SmithNearest(RadiusX * b) * 2;
  const int h = SmithNearest(b * RadiusY);
  canvas->EllipseWithZ(right - w, cy - h, right, cy + h, MiddleZ);
  if (Labels && FHorizAxisInUse && FHorizAxisInUse->Visible()) {
    canvas->ApplyFont(RLabelsFont());
    canvas->SetBackgroundMode(TRANSPARENT);
    canvas->SetTextAlignment(TA_CENTER);
    // The label goes where the circle crosses the horizontal diameter on its left side.
    canvas->TextOut3D(right - w, cy, EndZ, FloatToStr(Resistance));
  }
}

void TSmithSeries::DrawReactanceLabel(int X, int Y, double Value) {
  if (!FVertAxisInUse || !FVertAxisInUse->Visible() || !CLabels()) return;
  TCanvas3D* canvas = FParentChart->PanelCanvas();
  canvas->ApplyFont(CLabelsFont());
  const std::string text = FloatToStr(Value) + FImagSymbol;
  double a = AngleOfPoint(X, Y) * 180 / M_PI;
  // Exact compass directions come out of the arithmetic a hair off.
  if (std::fabs(a - std::nearbyint(a)) < 1e-9) a = std::nearbyint(a);
  // Runs after the rounding so that 359.9999999999, rounded to 360, becomes 0 and meets the tests
  // for exactly 0 below.
  if (a >= 360) a -= 360;
  const int h = canvas->TextHeight("W");
  // Pushes the text outwards from the circle: centred on the line at the left and right ends,
  // raised by its full height in the upper half, hanging below the point in the lower half.
  if (a == 0 || a == 180) Y -= h / 2;
  else if (a > 0 && a < 180) Y -= h;
  unsigned align;
  // Text on the right half starts at the point and text on the left half ends there, so neither
  // runs into the circle.
  if (a == 90 || a == 270) align = TA_CENTER;
  else if (a <= 90 || a >= 270) align = TA_LEFT;
  else align = TA_RIGHT;
  // At the two ends of the diameter half a digit's width keeps the text off the circle.
  if (a == 0) X += canvas->TextWidth("0") / 2;
  else if (a == 180) X -= canvas->TextWidth("0") / 2;
  canvas->SetTextAlignment(align);
  canvas->SetBackgroundMode(TRANSPARENT);
  canvas->TextOut3D(X, Y, EndZ, text);
}

void TSmithSeries::DrawReactanceArc(double Reactance, bool Labels) {
  TCanvas3D* canvas = FParentChart->PanelCanvas();
  const int left = RingCenterX - RadiusX, right = RingCenterX + RadiusX, cy = RingCenterY;
  // Drawing a label can change the canvas pen. The copy taken here is put back after each label,
  // so the arc that follows has the grid pen again.
  TPen pen;
  pen.Assign(canvas->CanvasPen());
  auto label = [&](TPoint p, double value) {
    if (!Labels) return;
    DrawReactanceLabel(p.X, p.Y, value);
    canvas->CanvasPen()->Assign(&pen);
  };
  // Zero reactance is the horizontal diameter, an arc of infinite radius, and has to leave before
  // the division below.
  if (Reactance == 0) {
    canvas->HorizontalLine3D(left, right, cy, MiddleZ);
    label(Point(left, cy), 0);
    return;
  }
  // The arc belongs to a circle of radius 1 / x that touches the diameter at the right edge. With
  // radii of 100 and reactance 2 that radius is 50 and the centre lies 50 above the right edge; p0
  // is then 60 right and 80 up, which is 50 from that centre.
  const double c = 1 / Reactance;
  const int h = SmithNearest(RadiusY * c);
  const int w = SmithNearest(c * RadiusX);
  // In a 3D view that is not orthogonal the two curves are left out, though their labels are still
  // drawn.
  const bool flat = !FParentChart->View3D() || FParentChart->View3DOptions()->Orthogonal();
  // Arc2D works in flat pixels, so in 3D the box and both ends must first be projected at the
  // depth of the grid.
  auto arc = [&](TRect box, TPoint from, TPoint to) {
    if (FParentChart->View3D()) {
      box = canvas->ProjectRectAtDepth(box, MiddleZ);
      from = canvas->ProjectPointAtDepth(from, MiddleZ);
      to = canvas->ProjectPointAtDepth(to, MiddleZ);
    }
    canvas->Arc2D(box.Left, box.Top, box.Right, box.Bottom, from.X, from.Y, to.X, to.Y);
  };
  const TPoint p0 = ImpedancePoint(0, Reactance);
  // Resistance 100 stands in for infinity and ends the arc just short of the right edge, where the
  // arcs converge.
  const TPoint p100 = ImpedancePoint(100, Reactance);
  label(p0, Reactance);
  if (flat) arc(Rect(right - w, cy - 2 * h, right + w, cy), p0, p100);
  const TPoint n0 = ImpedancePoint(0, -Reactance);
  // The lower arc mirrors the upper one, so its ends are swapped to keep the same drawing
  // direction; otherwise the rest of the circle would be drawn.
  if (flat) arc(Rect(right - w, cy, right + w, cy + 2 * h), p100, n0);
  label(n0, -Reactance);
}

// ---- Drawing -----------------------------------------------------------------------------------

void TSmithSeries::BeginDrawValues() {
  const bool first = FirstOfItsClass();
  // Shrinks the chart's area before the base call, so the circle leaves a margin for the labels
  // outside it. The area is shared by the chart's series, and a second Smith series shrinking it
  // again would add to the margin.
  if (FParentChart && first && CLabels()) {
    TCanvas3D* canvas = FParentChart->PanelCanvas();
    const int h = canvas->TextHeight("W") + 2;
    const int w = canvas->TextWidth("360");
    TRect& r = FParentChart->ChartArea;
    r = Rect(r.Left + w, r.Top + h, r.Right - w, r.Bottom - h);
    FParentChart->NormalizeChartRect();
  }
  TCircledSeries::BeginDrawValues();
  if (!FParentChart || !first) return;
  TCanvas3D* canvas = FParentChart->PanelCanvas();
  if (HasBackColor()) {
    canvas->CanvasBrush()->SetStyle(bsSolid);
    canvas->CanvasBrush()->SetColor(EffectiveBackColor());
  } else {
    canvas->CanvasBrush()->SetStyle(bsClear);
  }
  if (FCirclePen->Visible()) canvas->ApplyPen(FCirclePen.get());
  else canvas->CanvasPen()->SetStyle(psClear);
  canvas->EllipseWithZ(RingCenterX - RingWidth / 2, RingCenterY - RingHeight / 2, RingCenterX + RingWidth / 2,
                       RingCenterY + RingHeight / 2, EndZ);
  if (FCircleGradient->Visible()) PaintCircleBackground();
  if (!FParentChart->AxisVisible() || !FParentChart->AxisBehind()) return;
  canvas->CanvasBrush()->SetStyle(bsClear);
  canvas->SetBackgroundMode(TRANSPARENT);
  if (FVertAxisInUse && FVertAxisInUse->Visible()) {
    for (double x : kReactances) {
      TChartPen* pen = CCirclePen();
      // The pen is set again on each pass because drawing the previous arc and its labels used the
      // same canvas.
      if (pen->Visible()) canvas->ApplyPen(pen);
      else canvas->CanvasPen()->SetStyle(psClear);
      DrawReactanceArc(x, CLabels());
    }
  }
  if (FHorizAxisInUse && FHorizAxisInUse->Visible()) {
    for (double r : kResistances) {
      TChartPen* pen = RCirclePen();
      if (pen->Visible()) canvas->ApplyPen(pen);
      else canvas->CanvasPen()->SetStyle(psClear);
      // A filled circle would cover the arcs and the larger circles already drawn.
      canvas->CanvasBrush()->SetStyle(bsClear);
      DrawResistanceCircle(r, RLabels());
    }
  }
}

void TSmithSeries::DrawPoint(int Index) {
  if (!FParentChart) return;
  TCanvas3D* canvas = FParentChart->PanelCanvas();
  const TPoint p = ImpedancePoint(XValueAt(Index), YValueAt(Index));
  // The segment takes the colour of the point it ends at; index -1 stands for the series' colour.
  if (Pen()->Visible()) canvas->ApplyPenWithColor(Pen(), Index == -1 ? GetSeriesColor() : PointColorAt(Index));
  else canvas->CanvasPen()->SetStyle(psClear);
  canvas->SetBackgroundMode(TRANSPARENT);
  // The first visible point only places the pen. A point on the same pixel as the one before adds
  // no segment, which relies on the points being drawn in order.
  if (Index == FirstVisible) canvas->MoveTo3D(p.X, p.Y, StartZ);
  else if (p != LastPosition) canvas->LineTo3D(p.X, p.Y, StartZ);
  LastPosition = p;
}

void TSmithSeries::DrawVisiblePoints() {
  // The base call draws the line first, so the pointers lie on top of it.
  TCircledSeries::DrawVisiblePoints();
  if (!FParentChart || !FPointer->Visible() || FirstVisible < 0) return;
  TCanvas3D* canvas = FParentChart->PanelCanvas();
  for (int i = FirstVisible; i <= LastVisible; ++i) {
    const TColor c = PointColorAt(i);
    // A point coloured clNone gets no pointer.
    if (c == clNone) continue;
    const TPoint p = ImpedancePoint(XValueAt(i), YValueAt(i));
    FPointer->SetupCanvas(canvas, c);
    FPointer->DrawStyled(p.X, p.Y, OnGetPointerStyle ? OnGetPointerStyle(this, i) : FPointer->Style(), c);
  }
}

int TSmithSeries::IndexAtPoint(int X, int Y) {
  // Takes the mouse position back to the depth of the line, so it can be compared with unprojected
  // points.
  if (FParentChart) FParentChart->PanelCanvas()->UnprojectPoint(X, Y, StartZ);
  const int base = TCircledSeries::IndexAtPoint(X, Y);
  if (base >= 0 || !FPointer->Visible() || FirstVisible < 0) return base;
  for (int i = FirstVisible; i <= LastVisible; ++i) {
    const TPoint p = ImpedancePoint(XValueAt(i), YValueAt(i));
    // The limits are exclusive: a HorizSize of 4 accepts up to 3 pixels either side. Where
    // pointers overlap, the lowest index wins.
    if (std::abs(p.X - X) < FPointer->HorizSize() && std::abs(p.Y - Y) < FPointer->VertSize()) return i;
  }
  return -1;
}

// Resistances rise evenly from 0 and stay below 6.5: with Count 10 the last is 5.85. The first
// point skips the random part, so its reactance is 3.8 / Count.
void TSmithSeries::GenerateRandomPoints(int Count, bool) {
  for (int i = 0; i < Count; ++i)
    AddXYPoint(i * 6.5 / Count, ((i > 0 ? RandomInteger(i) : 0) + 3.8) / Count, "", clDefault);
}

// The view settings are applied whatever Enabled says, once there is a chart.
void TSmithSeries::SetupGalleryPreview(bool Enabled) {
  TCircledSeries::SetupGalleryPreview(Enabled);
  if (!FParentChart) return;
  FParentChart->SetChart3DPercent(5);
  FParentChart->RightAxis()->SetLabels(false);
  FParentChart->TopAxis()->SetLabels(false);
  TView3DOptions* v = FParentChart->View3DOptions();
  v->SetOrthogonal(false);
  v->SetElevation(360);
  v->SetZoom(90);
}
