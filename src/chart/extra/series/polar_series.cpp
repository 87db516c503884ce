// Polar, radar and polar bar series: points by angle and radius, the circle
// with its radius circles, spokes and angle labels, the radius scales drawn
// as axes along the radii, filled sectors and the hit test.
#include "chart/extra/series/polar_series.h"

#include <algorithm>
#include <cmath>

#include "chart/core/chart.h"
#include "chart/core/texts.h"
#include "chart/core/utilities.h"
#include "platform/rtl/format.h"
#include "platform/rtl/strutils.h"

// Turns pairs of angle and radius into pixels around a shared centre and paints everything from
// them. A draw runs in a fixed order: PrepareChartDraw (where a radar sets its spokes),
// BeginDrawValues, the points, then EndDrawValues. PolarPosition is the one mapping used for
// segments, sectors, pointers and the hit test, so a change there moves them together. The first
// series of a class in the chart paints the circle for the others, and AxesBehindSeries decides
// whether the grid is painted before or after the points. SpokeCount switches the circle, its
// background and the scales between round and polygon form, and the axes, not the series, hold
// both increments.
std::string PolarDegreeSymbol = "\xC2\xB0";

namespace {

int PolarNearest(double v) { return ClampAxisPixel(v); }

constexpr double kDegree = M_PI / 180.0;

// More spokes or circles than this are not drawn (a tiny increment).
constexpr double kMaxGridLines = 10000;

// Runs a drawing with the canvas pen hidden, then puts the pen back.
template <class F>
void WithoutPen(TCanvas3D* Canvas, F draw) {
  // The pen's settings are copied by value, because the canvas pen object itself is changed in the
  // next step.
  TPen saved;
  saved.Assign(Canvas->CanvasPen());
  Canvas->CanvasPen()->SetStyle(psClear);
  draw();
  Canvas->CanvasPen()->Assign(&saved);
}

bool InsideTriangle(TPoint P, TPoint A, TPoint B, TPoint C) {
  const TPoint tri[3] = {A, B, C};
  // 2 is the last index of the three corners.
  return PointInsidePolygon(P, tri, 2);
}

}  // namespace

// ============================================================================
// TCustomPolarSeries

ZV_CLASS_IMPL(TCustomPolarSeries, TCircledSeries)

void TCustomPolarSeries::DeclareProperties(TClassInfo& c) {
  using S = TCustomPolarSeries;
  c.Object<S, TChartBrush>("Brush", &S::Brush, &S::SetBrush);
  // The defaults given in these declarations repeat the initial values of the fields in the class,
  // so a change to one needs the same change to the other.
  c.Integer<S>(
       "CircleBackColor", [](S* s) { return static_cast<int>(s->CircleBackColor()); },
       [](S* s, int v) { s->SetCircleBackColor(static_cast<TColor>(v)); }, static_cast<int>(clDefault))
      .WithIdents(&ColorIdents());
  c.Object<S, TGrafGradient>("CircleGradient", &S::CircleGradient, &S::SetCircleGradient);
  c.Boolean<S>("CircleLabels", &S::CircleLabels, &S::SetCircleLabels, false);
  c.Object<S, TGrafFont>("CircleLabelsFont", &S::CircleLabelsFont, &S::SetCircleLabelsFont);
  c.Boolean<S>("CircleLabelsRotated", &S::CircleLabelsRotated, &S::SetCircleLabelsRotated, false);
  c.Object<S, TChartPen>("CirclePen", &S::CirclePen, &S::SetCirclePen);
  c.Boolean<S>("CloseCircle", &S::CloseCircle, &S::SetCloseCircle, true);
  c.Integer<S>("LabelsMargin", &S::LabelsMargin, &S::SetLabelsMargin, 3);
  c.Object<S, TChartPen>("Pen", &S::Pen, [](S* s, TChartPen* p) { s->SetPen(p); });
  c.Object<S, TSeriesPointer>("Pointer", &S::Pointer, &S::SetPointer);
  c.Float<S>("RadiusIncrement", ftDouble, &S::RadiusIncrement, &S::SetRadiusIncrement, 0.0L);
  // The list counts as stored only when it differs from its initial state: another name than the
  // constructor gave it, date values, a sort order or a value source.
  c.Object<S, TChartValueList>("RadiusValues", &S::RadiusValues, &S::SetRadiusValues).WithStored([](TObject* o) {
    TChartValueList* l = static_cast<S*>(o)->RadiusValues();
    return l->Name() != GrafMsgRadius || l->DateTime() || l->Order() != loNone || !l->ValueSource().empty();
  });
  c.Integer<S>("Transparency", &S::Transparency, &S::SetTransparency, 0);
  c.Method<S, TOnGetPointerStyle>(
      "OnGetPointerStyle", [](S* s) { return s->OnGetPointerStyle; },
      [](S* s, const TOnGetPointerStyle& e) { s->OnGetPointerStyle = e; });
}

TCustomPolarSeries::TCustomPolarSeries(TComponent* AOwner) : TCircledSeries(AOwner) {
  auto repaint = [this](TObject*) { RequestRedraw(); };
  FCircleLabelsFont = std::make_unique<TGrafFont>(repaint);
  FCirclePen = NewPen();
  FPointer = std::make_unique<TSeriesPointer>(this);
  // The same text is compared in the stored test of RadiusValues, so an untouched list is
  // recognised by its name.
  YValues()->SetName(GrafMsgRadius);
  // Lines follow the point colours until a colour of their own is chosen.
  Pen()->SetColor(clDefault);
  // The default is moved along with the value, so that the series' own starting colour is also
  // what the pen regards as its default.
  Pen()->ColorDefault = clDefault;
  Brush()->SetStyle(bsClear);
  Brush()->StyleDefault = bsClear;
}

TCustomPolarSeries::~TCustomPolarSeries() {
  // Detaching is done while the pointer, font and pen members still exist. The qualified call goes
  // straight to the base version, so the pointer is not attached again on the way out.
  if (FParentChart) {
    SwitchChart3D(true);
    TChartSeries::SetParentChart(nullptr);
  }
}

void TCustomPolarSeries::Assign(TPersistent* Source) {
  // A source of another class skips this block and is handled by the base class alone. Font, pen
  // and pointer are copied by content, so each series keeps the objects it owns.
  if (auto* s = dynamic_cast<TCustomPolarSeries*>(Source)) {
    FCircleLabels = s->FCircleLabels;
    FCircleLabelsFont->Assign(s->FCircleLabelsFont.get());
    FCircleLabelsInside = s->FCircleLabelsInside;
    FCircleLabelsRotated = s->FCircleLabelsRotated;
    FCirclePen->Assign(s->FCirclePen.get());
    FLabelsMargin = s->FLabelsMargin;
    FClockWiseLabels = s->FClockWiseLabels;
    FCloseCircle = s->FCloseCircle;
    FPointer->Assign(s->FPointer.get());
    FTransparency = s->FTransparency;
  }
  TCircledSeries::Assign(Source);
}

void TCustomPolarSeries::SetParentChart(TCustomAxisPanel* Value) {
  TCircledSeries::SetParentChart(Value);
  FPointer->AttachToPanel(Value);
  if (FParentChart && ComponentState().Contains(csDesigning)) FParentChart->SetView3D(false);
}

// Values outside 0 to 100 are brought to the nearer end, so 130 is stored as 100. FillSector
// relies on 0 meaning no blending.
void TCustomPolarSeries::SetTransparency(int Value) { ChangeInteger(FTransparency, std::clamp(Value, 0, 100)); }

double TCustomPolarSeries::AngleIncrement() const {
  if (FParentChart && FHorizAxisInUse && FHorizAxisInUse->Increment() != 0) return FHorizAxisInUse->Increment();
  return 10;
}

void TCustomPolarSeries::SetAngleIncrement(double Value) {
  // The increment lives on the axis: without a chart or a horizontal axis the value is dropped,
  // and other series using that axis see the change too.
  if (FParentChart && FHorizAxisInUse) FHorizAxisInUse->SetIncrement(Value);
}

double TCustomPolarSeries::RadiusIncrement() const {
  return FParentChart && FVertAxisInUse ? FVertAxisInUse->Increment() : 0;
}

void TCustomPolarSeries::SetRadiusIncrement(double Value) {
  if (FParentChart && FVertAxisInUse) FVertAxisInUse->SetIncrement(Value);
}

void TCustomPolarSeries::SetSeriesColor(TColor Value) {
  TCircledSeries::SetSeriesColor(Value);
  // With an unfilled brush the line is what shows the series' colour. Giving the pen a colour of
  // its own also stops PrepareLinePen from following the single points' colours.
  if (Brush()->Style() == bsClear) Pen()->SetColor(Value);
}

// ---- Gallery -----------------------------------------------------------------------------------

void TCustomPolarSeries::EnumGalleryStyles(const std::function<void(const std::string&)>& Proc) {
  TCircledSeries::EnumGalleryStyles(Proc);
  // The order matters: cases 1 to 6 of ApplyGalleryStyle follow these six names one by one.
  for (const std::string& t :
       {GrafMsgExNoPoint, GrafMsgExNoLine, GrafMsgFilled, GrafMsgExLabels, GrafMsgNoBorder, GrafMsgExNoCircle})
    Proc(t);
}

void TCustomPolarSeries::ApplyGalleryStyle(TChartSeries* Series, int Index) {
  auto* s = dynamic_cast<TCustomPolarSeries*>(Series);
  // A series of another kind is left untouched, and the base class is not asked either.
  if (!s) return;
  switch (Index) {
    case 1: s->Pointer()->SetVisible(false); break;
    case 2: s->Pen()->SetVisible(false); break;
    case 3: s->Brush()->SetStyle(bsSolid); break;
    case 4: s->SetCircleLabels(true); break;
    case 5: s->Pointer()->Pen()->SetVisible(false); break;
    case 6: s->CirclePen()->SetVisible(false); break;
    default: TCircledSeries::ApplyGalleryStyle(Series, Index); break;
  }
}

void TCustomPolarSeries::GenerateRandomPoints(int Count, bool) {
  // Angles start one step after 0 and end at 360: four points lie at 90, 180, 270 and 360 degrees.
  // A count of 0 never enters the loop, so nothing is divided by it.
  for (int i = 1; i <= Count; ++i) AddXYPoint(360.0 / Count * i, RandomInteger(1000) + 1);
}

void TCustomPolarSeries::SetupGalleryPreview(bool Enabled) {
  TCircledSeries::SetupGalleryPreview(Enabled);
  SetCircled(true);
  if (!FParentChart) return;
  // An increment of 90 leaves four spokes in the small picture, at 0, 90, 180 and 270 degrees
  // before rotation.
  if (FHorizAxisInUse) FHorizAxisInUse->SetIncrement(90);
  FParentChart->SetChart3DPercent(5);
  FParentChart->RightAxis()->SetLabels(false);
  FParentChart->TopAxis()->SetLabels(false);
  TView3DOptions* v = FParentChart->View3DOptions();
  v->SetOrthogonal(false);
  v->SetElevation(360);
  v->SetZoom(90);
}

// ---- Geometry ----------------------------------------------------------------------------------

TPoint TCustomPolarSeries::PolarPosition(int Index) {
  // The centre is the answer for every value that cannot be placed, so callers get a usable point
  // and need no error check.
  const TPoint centre = Point(RingCenterX, RingCenterY);
  TChartAxis* v = FVertAxisInUse;
  if (!v) return centre;
  const double lo = v->Minimum(), hi = v->Maximum();
  const bool inverted = v->Inverted();
  const double value = YValueAt(Index);
  // The offset is the distance from the end of the axis that lies at the centre: the minimum
  // normally, the maximum when inverted.
  const double offset = inverted ? hi - value : value - lo;
  const double range = hi - lo;
  // A value on the far side of the centre's end would give a negative radius and land opposite its
  // angle, so it goes to the centre. The negated comparison catches an offset that is not a number
  // as well. Values beyond the outer end are not cut off and lie outside the circle.
  if (!(range != 0) || !(offset >= 0) || (v->Logarithmic() && offset == 0)) return centre;
  double rx, ry;
  if (!v->Logarithmic()) {
    // On an axis from 0 to 200 with a radius of 100 pixels, the value 50 lies 25 pixels out, or 75
    // pixels when the axis is inverted.
    rx = RadiusX * offset / range;
    ry = RadiusY * offset / range;
  } else {
    if (!(hi > 0) || !(value > 0)) return centre;
    // A minimum of 0 or less has no logarithm and is taken as if it were 1. On an axis from 1 to
    // 1000 with a radius of 300 pixels, the value 10 lies 100 pixels out, a third of the way.
    const double l1 = std::log(hi), l0 = lo > 0 ? std::log(lo) : 0;
    // Both ends can have equal logarithms even when the range is not 0, for example from 0 to 1,
    // and the scale would then be divided by zero.
    if (l1 == l0) return centre;
    const double lv = std::log(value);
    const double sx = RadiusX / (l1 - l0), sy = RadiusY / (l1 - l0);
    rx = PolarNearest(inverted ? sx * (l1 - lv) : sx * (lv - l0));
    ry = PolarNearest(inverted ? sy * (l1 - lv) : sy * (lv - l0));
  }
  // XValueAt is virtual: a radar answers with an angle worked out from the index, so this method
  // serves both kinds of series.
  const double a = XValueAt(Index) * kDegree;
  if (!std::isfinite(a)) return centre;
  return PointOnCircle(a, rx, ry);
}

int TCustomPolarSeries::PointXPixelAt(int Index) { return PolarPosition(Index).X; }
int TCustomPolarSeries::PointYPixelAt(int Index) { return PolarPosition(Index).Y; }

bool TCustomPolarSeries::FirstOfItsClass() const {
  if (!FParentChart) return true;
  for (TChartSeries* s : *FParentChart->SeriesList()) {
    if (s == this) return true;
    // Inactive series are passed over, so the first active one takes on the circle. The test looks
    // at this series' own class, so a radar and a polar series in one chart do not count as each
    // other's family.
    if (s->Active() && s->InheritsFrom(ClassType())) return false;
  }
  return true;
}

bool TCustomPolarSeries::LastOfItsClass() const {
  if (!FParentChart) return true;
  bool after = false;
  for (TChartSeries* s : *FParentChart->SeriesList()) {
    if (s == this) {
      after = true;
      continue;
    }
    if (after && s->InheritsFrom(ClassType())) return false;
  }
  return true;
}

bool TCustomPolarSeries::AxesBehindSeries() const {
  if (!FParentChart) return true;
  bool behind = FParentChart->AxisBehind();
  // In a freely turned 3D view whose back plane is hidden, the depth order is reversed, so the
  // chart's setting is turned round. BeginDrawValues and EndDrawValues test opposite results,
  // which keeps the grid to one of the two phases.
  if (FParentChart->View3D() && !FParentChart->View3DOptions()->Orthogonal() &&
      FParentChart->BackPlaneHidden(FParentChart->DepthWidth()))
    behind = !behind;
  return behind;
}

// ---- Drawing -----------------------------------------------------------------------------------

void TCustomPolarSeries::DrawPolarCircle(int HalfWidth, int HalfHeight, int Z) {
  TCanvas3D* canvas = FParentChart->PanelCanvas();
  const int cx = RingCenterX, cy = RingCenterY;
  // Without spokes an ellipse is drawn with the current pen and brush, which the caller must have
  // set.
  if (SpokeCount <= 0) {
    canvas->EllipseWithZ(cx - HalfWidth, cy - HalfHeight, cx + HalfWidth, cy + HalfHeight, Z);
    return;
  }
  const double step = AngleIncrement() * kDegree;
  TPoint prev = PointOnCircle(0, HalfWidth, HalfHeight);
  canvas->MoveTo3D(prev.X, prev.Y, Z);
  // The loop runs up to and including SpokeCount to close the polygon: five spokes 72 degrees
  // apart give corners at 0, 72 and so on up to 360. The first pass has no length, as prev already
  // stands at angle 0.
  for (int k = 0; k <= SpokeCount; ++k) {
    const TPoint p = PointOnCircle(k * step, HalfWidth, HalfHeight);
    if (canvas->CanvasBrush()->Style() != bsClear) {
      // A filled polygon is made of triangles from the centre, drawn without a pen so that their
      // inner sides do not show. The position is then set again, because LineTo3D continues from
      // wherever the canvas stands.
      WithoutPen(canvas, [&] { canvas->TriangleAtDepth(Point(cx, cy), prev, p, Z); });
      canvas->MoveTo3D(prev.X, prev.Y, Z);
    }
    canvas->LineTo3D(p.X, p.Y, Z);
    prev = p;
  }
}

void TCustomPolarSeries::PaintCircleBackground() {
  if (SpokeCount <= 0) {
    TCircledSeries::PaintCircleBackground();
    return;
  }
  if (!FParentChart || !FCircleGradient->Visible()) return;
  TCanvas3D* canvas = FParentChart->PanelCanvas();
  const double step = AngleIncrement() * kDegree;
  std::vector<TPoint> points;
  // The closing corner is left out here, unlike in DrawPolarCircle, because a clip polygon closes
  // itself.
  for (int k = 0; k < SpokeCount; ++k) {
    TPoint p = PointOnCircle(k * step, RadiusX, RadiusY);
    // The clip region works on screen pixels, so in 3D the corners are projected to the depth of
    // the back plane first.
    if (FParentChart->View3D()) p = canvas->ProjectPointAtDepth(p, FParentChart->DepthWidth());
    points.push_back(p);
  }
  // One or two corners enclose no area to fill.
  if (points.size() < 3) return;
  canvas->ClipToPolygon(points);
  FCircleGradient->DrawInRect(canvas, ExclusiveBoundsOfPoints(points.data(), static_cast<int>(points.size())));
  // The clip must be lifted again, or everything drawn later would be cut to the polygon.
  canvas->RemoveClipRegion();
}

void TCustomPolarSeries::BeginDrawValues() {
  const bool first = FirstOfItsClass();
  // Only the first series makes room, otherwise each further one would shrink the area again.
  if (FParentChart && first && FCircleLabels && !FCircleLabelsInside) {
    TCanvas3D* canvas = FParentChart->PanelCanvas();
    canvas->ApplyFont(FCircleLabelsFont.get());
    const int h = canvas->TextHeight("W") + 2;
    // Outside labels need room round the circle: a line's height above and
    // below, the widest label ("360") left and right.
    const int w = canvas->TextWidth("360");
    // The reference changes the chart's own area. With a label 24 wide and a line height of 16, an
    // area from (0, 0) to (400, 300) becomes (24, 16) to (376, 284).
    TRect& r = FParentChart->ChartArea;
    r = Rect(r.Left + w, r.Top + h, r.Right - w, r.Bottom - h);
    FParentChart->NormalizeChartRect();
  }
  TCircledSeries::BeginDrawValues();
  // From here on only the first series of the class paints, so that the background of a later one
  // does not cover points already drawn.
  if (!FParentChart || !first) return;
  TCanvas3D* canvas = FParentChart->PanelCanvas();
  const bool is3D = FParentChart->View3D();
  if (HasBackColor()) {
    canvas->CanvasBrush()->SetStyle(bsSolid);
    canvas->CanvasBrush()->SetColor(EffectiveBackColor());
  } else {
    canvas->CanvasBrush()->SetStyle(bsClear);
  }
  // The image is cut to an upright ellipse, which fits the circle only in a flat or orthogonal
  // view.
  if (FParentChart->BackImageAssigned() && FParentChart->BackImageInside() &&
      (!is3D || FParentChart->View3DOptions()->Orthogonal())) {
    TRect r = Bounds(RingCenterX + 1 - RingWidth / 2, RingCenterY + 1 - RingHeight / 2, RingWidth, RingHeight);
    if (is3D) r = canvas->ProjectRectAtDepth(r, FParentChart->DepthWidth());
    canvas->ClipToEllipse(r, false);
    FParentChart->DrawBackImage(r, 0);
    canvas->RemoveClipRegion();
  }
  // A hidden circle pen is cleared instead of skipping the circle, because the same call also
  // fills the background with the brush.
  if (FCirclePen->Visible()) canvas->ApplyPen(FCirclePen.get());
  else canvas->CanvasPen()->SetStyle(psClear);
  DrawPolarCircle(RingWidth / 2, RingHeight / 2, EndZ);
  // The gradient comes after the plain fill, so it covers it, and before the grid, which has to
  // stay visible on top.
  if (FCircleGradient->Visible()) PaintCircleBackground();
  if (AxesBehindSeries()) DrawPolarGrid();
}

void TCustomPolarSeries::EndDrawValues() {
  // The grid waits for the last series of the class; drawn earlier, it would be covered by the
  // series that follow.
  if (FParentChart && !AxesBehindSeries() && LastOfItsClass()) DrawPolarGrid();
  TCircledSeries::EndDrawValues();
}

void TCustomPolarSeries::DrawVisiblePoints() {
  TCircledSeries::DrawVisiblePoints();
  if (!FParentChart || !FPointer->Visible() || FirstVisible < 0) return;
  TCanvas3D* canvas = FParentChart->PanelCanvas();
  // Pointers get a pass of their own after the base class's drawing, so that the segment or sector
  // of a later point does not cover the pointer of an earlier one.
  for (int i = FirstVisible; i <= LastVisible; ++i) {
    const TColor c = PointColorAt(i);
    if (c == clNone) continue;
    const TPoint p = PolarPosition(i);
    FPointer->SetupCanvas(canvas, c);
    FPointer->DrawStyled(p.X, p.Y, PointerStyleAt(i), c);
  }
}

TSeriesPointerStyle TCustomPolarSeries::PointerStyleAt(int Index) {
  return OnGetPointerStyle ? OnGetPointerStyle(this, Index) : FPointer->Style();
}

void TCustomPolarSeries::PrepareLinePen(int Index) {
  TCanvas3D* canvas = FParentChart->PanelCanvas();
  if (Pen()->Visible()) {
    TColor c;
    // An index of -1 takes the series' colour even when the pen has one of its own. For a real
    // point the pen's colour wins, unless it is still clDefault.
    if (Index == -1) c = GetSeriesColor();
    else c = Pen()->Color() == clDefault ? PointColorAt(Index) : Pen()->Color();
    canvas->ApplyPenWithColor(Pen(), c);
  } else {
    // A hidden pen becomes a clear one, so the drawing code can go on issuing its lines without
    // testing for visibility. The callers must have made sure that there is a chart.
    canvas->CanvasPen()->SetStyle(psClear);
  }
  canvas->SetBackgroundMode(TRANSPARENT);
}

void TCustomPolarSeries::DrawPoint(int Index) {
  if (!FParentChart) return;
  const TPoint p = PolarPosition(Index);
  PrepareLinePen(Index);
  DrawPolarSegment(Index, p.X, p.Y);
  // This must follow the segment, which reads LastPosition as the place of the point before.
  LastPosition = p;
}

void TCustomPolarSeries::FillSector(int Index, TPoint From, TPoint To) {
  if (Brush()->Style() == bsClear) return;
  TCanvas3D* canvas = FParentChart->PanelCanvas();
  canvas->ApplyBrush(Brush(), PointColorAt(Index));
  const TPoint centre = Point(RingCenterX, RingCenterY);
  std::unique_ptr<TGrafBlend> blend;
  // At transparency 0 no blend is made and the triangle is drawn directly. Otherwise the blend
  // covers just the rectangle round the projected triangle and has to be ended after the fill.
  if (FTransparency > 0) {
    const TPoint pts[3] = {canvas->ProjectPointAtDepth(From, StartZ), canvas->ProjectPointAtDepth(To, StartZ),
                           canvas->ProjectPointAtDepth(centre, StartZ)};
    blend = canvas->BeginBlending(ExclusiveBoundsOfPoints(pts, 3), FTransparency);
  }
  WithoutPen(canvas, [&] { canvas->TriangleAtDepth(From, To, centre, StartZ); });
  if (blend) canvas->EndBlending(std::move(blend));
  // The line pen is set up again, so that the caller can draw the outline straight after the fill.
  PrepareLinePen(Index);
}

void TCustomPolarSeries::DrawPolarSegment(int ValueIndex, int X, int Y) {
  TCanvas3D* canvas = FParentChart->PanelCanvas();
  const TPoint p = Point(X, Y);
  // The first visible point has no predecessor on the screen, so it only sets the starting
  // position. LastPosition may still hold a place from an earlier drawing at that moment.
  if (ValueIndex == FirstVisible) {
    canvas->MoveTo3D(X, Y, StartZ);
  } else if (p != LastPosition) {
    // The sector goes first, so the line lies on top of it. Points that fall on the same pixel as
    // the one before add neither.
    FillSector(ValueIndex, LastPosition, p);
    canvas->MoveTo3D(LastPosition.X, LastPosition.Y, StartZ);
    canvas->LineTo3D(X, Y, StartZ);
  }
  // The closing side belongs to the drawing of the last visible point and leads to point 0.
  if (ValueIndex == LastVisible && FCloseCircle && PointCount() > 0) {
    if (FColorEachPoint && Brush()->Style() != bsClear && Pen()->Visible())
      canvas->CanvasPen()->SetColor(PointColorAt(0));
    const TPoint q = PolarPosition(0);
    FillSector(ValueIndex, p, q);
    // FillSector ends by setting the pen for the last point, so the colour of point 0 has to be
    // chosen once more before the closing line.
    if (FColorEachPoint && Brush()->Style() != bsClear && Pen()->Visible())
      canvas->CanvasPen()->SetColor(PointColorAt(0));
    canvas->MoveTo3D(X, Y, StartZ);
    canvas->LineTo3D(q.X, q.Y, StartZ);
  }
}

// ---- Grid --------------------------------------------------------------------------------------

void TCustomPolarSeries::DrawPolarGrid() {
  TCustomAxisPanel* chart = FParentChart;
  if (!chart) return;
  TCanvas3D* canvas = chart->PanelCanvas();
  chart->FireBeforeDrawAxes();
  auto gridPen = [&](TChartAxis* axis) {
    TColor c = axis->Grid()->Color();
    if (c == clDefault) c = clGray;
    canvas->ApplyPenWithColor(axis->Grid(), c);
    canvas->CanvasBrush()->SetStyle(bsClear);
    canvas->SetBackgroundMode(TRANSPARENT);
  };
  // The loop is also needed with hidden grid lines, because it places the angle labels.
  if (TChartAxis* h = FHorizAxisInUse; h && (h->Grid()->Visible() || FCircleLabels)) {
    double inc = h->Increment();
    // An axis without an increment gets a spoke every 10 degrees; more spokes
    // than kMaxGridLines (a tiny increment) are not drawn at all.
    if (!(inc > 0)) inc = 10;
    if (360 / inc <= kMaxGridLines) {
      int k = 0;
      // The small tolerance keeps rounding errors in the running sum from adding a spoke just
      // short of 360, on top of the one at 0. An increment of 30 gives 12 spokes, from 0 to 330.
      for (double a = 0; a < 360 - 1e-12; a += inc, ++k) {
        if (FCircleLabels) DrawAngleLabel(k, a);
        if (h->Grid()->Visible()) {
          gridPen(h);
          const TPoint p = PointOnCircle(a * kDegree, RadiusX, RadiusY);
          canvas->LineAtDepth(RingCenterX, RingCenterY, p.X, p.Y, EndZ);
        }
      }
    }
  }
  if (TChartAxis* v = FVertAxisInUse; v && v->Grid()->Visible()) {
    const double inc = v->ComputeLabelStep();
    const double lo = v->Minimum(), hi = v->Maximum();
    // A flat radius axis has no circles (each would be a dot at the centre).
    if (inc > 0 && hi != lo && std::isfinite(lo) && std::isfinite(hi) && std::fabs(hi / inc) < 2147483647.0 &&
        std::fabs((hi - lo) / inc) < kMaxGridLines) {
      gridPen(v);
      auto circle = [&](double value) {
        int w = 0, hh = 0;
        if (hi != lo) {
          // With an axis from 0 to 100 and a radius of 200 pixels, the circle for 75 is 150 pixels
          // out.
          w = PolarNearest(RadiusX * (value - lo) / (hi - lo));
          hh = PolarNearest(RadiusY * (value - lo) / (hi - lo));
        }
        canvas->CanvasBrush()->SetStyle(bsClear);
        DrawPolarCircle(w, hh, EndZ);
      };
      // Circles are counted from the outside inwards. With a maximum of 95 and a step of 20,
      // rounding starts them at 80, otherwise at 95. For a negative maximum, cutting off towards
      // zero can start above it, which the first loop of each branch corrects.
      double value = v->RoundFirstLabel() ? std::trunc(hi / inc) * inc : hi;
      // This decides whether the ends count: from 0 to 100 in steps of 25, the circles are 100,
      // 75, 50, 25 and 0 with it, but only 75, 50 and 25 without it.
      if (v->LabelsOnAxis()) {
        while (value > hi) value -= inc;
        while (value >= lo) {
          circle(value);
          value -= inc;
        }
      } else {
        while (value >= hi) value -= inc;
        while (value > lo) {
          circle(value);
          value -= inc;
        }
      }
    }
  }
  if (chart->AxisVisible()) DrawRadiusScales();
}

void TCustomPolarSeries::DrawRadiusScales() {
  TCustomAxisPanel* chart = FParentChart;
  TChartAxis* v = FVertAxisInUse;
  if (!v) return;
  const double lo = v->Minimum(), hi = v->Maximum(), inc = v->Increment();
  const int cx = RingCenterX, cy = RingCenterY;
  auto copyLog = [&](TChartAxis* axis) {
    if (axis->Logarithmic() == v->Logarithmic()) return;
    try {
      axis->SetLogarithmic(v->Logarithmic());
    } catch (const AxisException&) {
      // The scale keeps its own flag when it cannot take the radius axis' one.
    }
  };
  auto draw = [&](TChartAxis* axis, int start, int end, int line, int outward) {
    // The labels stand one tick area away from the axis line: for a line at 200 and an area of 30,
    // at 230 with outward 1 and at 170 with -1.
    const int labels = line + outward * axis->TicksAreaWidth();
    axis->DrawCustomRange(lo, hi, inc, start, end, line, labels, labels, false);
  };
  // A right axis that is itself the radius axis is left out here.
  if (TChartAxis* r = chart->RightAxis(); r->Visible() && r != v) {
    copyLog(r);
    if (SpokeCount > 0) r->StoreInverted(v->Inverted());
    draw(r, cy - RadiusY, cy, cx, 1);
  }
  // A polygon grid carries the right scale only, along the upward radius.
  if (SpokeCount > 0) return;
  // The left and top scales run towards the centre: they are drawn turned
  // round and get their own inversion back (the left axis may be the radius
  // axis itself).
  auto drawTurned = [&](TChartAxis* axis, int start, int end, int line) {
    copyLog(axis);
    const bool old = axis->Inverted();
    // The lower and the left radius need the minimum at the centre, where an axis normally has its
    // maximum. The radius axis' flag is read before the new one is stored, so this also works when
    // both are the same axis.
    axis->StoreInverted(!v->Inverted());
    try {
      draw(axis, start, end, line, -1);
    } catch (...) {
      // The flag is restored on an exception too, otherwise the axis would stay turned round after
      // a failed drawing.
      axis->StoreInverted(old);
      throw;
    }
    axis->StoreInverted(old);
  };
  if (TChartAxis* l = chart->LeftAxis(); l->Visible()) drawTurned(l, cy, cy + RadiusY, cx);
  if (TChartAxis* t = chart->TopAxis(); t->Visible()) drawTurned(t, cx - RadiusX, cx, cy);
  if (TChartAxis* b = chart->BottomAxis(); b->Visible()) {
    copyLog(b);
    draw(b, cx, cx + RadiusX, cy, 1);
  }
}

void TCustomPolarSeries::DrawAngleLabel(int LabelIndex, double Angle) {
  TCanvas3D* canvas = FParentChart->PanelCanvas();
  if (Angle >= 360) Angle -= 360;
  const std::string text = CircleLabelText(LabelIndex, Angle);
  canvas->ApplyFont(FCircleLabelsFont.get());
  canvas->SetBackgroundMode(TRANSPARENT);
  const int h = canvas->TextHeight("W");
  double rx = RadiusX, ry = RadiusY;
  int margin;
  if (FCircleLabelsInside) {
    margin = -FLabelsMargin;
    // Inside labels are pulled in by three spaces and a line, so they do not
    // touch the circle.
    rx -= canvas->TextWidth("   ");
    ry -= h;
  } else {
    margin = FLabelsMargin;
  }
  // The margin is a percentage of the radius left after the shortening above. At 3 percent, a
  // radius of 200 becomes 206 outside; inside, with spaces 12 wide, it goes to 188 and then to
  // about 182.
  rx += PolarNearest(rx * margin / 100.0);
  ry += PolarNearest(ry * margin / 100.0);
  TPoint p = PointOnCircle(Angle * kDegree, rx, ry);
  // The side of the circle is judged by the angle including the rotation: label 0 of a radar,
  // turned by 90, counts as the top.
  double g = Angle + FRotationAngle;
  if (FCircleLabelsRotated) {
    const int s = (g <= 90 || g >= 270) ? -1 : 1;
    // Text hangs from its upper edge, so it is moved by half a line across its spoke to sit
    // centred on it. With a height of 16, the shift is 8 pixels up at 0 degrees and 8 to the left
    // at 90.
    p.X += s * PolarNearest(std::sin(g * kDegree) * h / 2);
    p.Y += s * PolarNearest(std::cos(g * kDegree) * h / 2);
    if (g >= 360) g -= 360;
    double textAngle = g;
    // Text on the left half of the circle is turned half a turn more so that it
    // never reads upside down.
    if (g <= 90 || g >= 270) {
      canvas->SetTextAlignment(TA_LEFT);
    } else {
      canvas->SetTextAlignment(TA_RIGHT);
      textAngle = g + 180;
    }
    canvas->RotateLabel3D(p.X, p.Y, EndZ, text, textAngle);
  } else {
    while (g >= 360) g -= 360;
    // Unrotated labels are placed by the side of the circle they are on: level
    // with the point at 0 and 180 degrees, above it on the upper half.
    if (g == 0 || g == 180) p.Y -= h / 2;
    else if (g > 0 && g < 180) p.Y -= h;
    unsigned align;
    // Outside labels grow away from the circle and inside ones towards the centre, so the two
    // alignments swap. Straight above and below, the text is centred on the spoke.
    if (g == 90 || g == 270) align = TA_CENTER;
    else if (g <= 90 || g >= 270) align = FCircleLabelsInside ? TA_RIGHT : TA_LEFT;
    else align = FCircleLabelsInside ? TA_LEFT : TA_RIGHT;
    canvas->SetTextAlignment(align);
    if (g == 0) p.X += canvas->TextWidth("0") / 2;
    else if (g == 180) p.X -= canvas->TextWidth("0") / 2;
    canvas->TextOut3D(p.X, p.Y, EndZ, text);
  }
}

std::string TCustomPolarSeries::CircleLabelText(int, double Angle) {
  // Clockwise, the spoke at 90 degrees reads 270. The spoke at 0 would read 360 and is set back to
  // 0.
  double a = FClockWiseLabels ? 360 - Angle : Angle;
  if (a == 360) a = 0;
  return FloatToStr(a) + PolarDegreeSymbol;
}

// ---- Legend, marks, hit test -------------------------------------------------------------------

void TCustomPolarSeries::PaintLegendSymbol(int Row, const TRect& R) {
  if (!FParentChart) return;
  const bool line = Pen()->Visible();
  if (line) {
    PrepareLinePen(Row);
    FParentChart->PanelCanvas()->HorizontalLine(R.Left, R.Right, (R.Top + R.Bottom) / 2);
  }
  if (FPointer->Visible()) {
    const TColor c = Row == -1 ? GetSeriesColor() : PointColorAt(Row);
    DrawLegendPointer(FPointer.get(), c, R, line);
  } else if (!line) {
    // The base symbol is used only when neither line nor pointer is shown, so that the legend row
    // does not stay empty.
    TCircledSeries::PaintLegendSymbol(Row, R);
  }
}

void TCustomPolarSeries::DrawPointMark(int Index, const std::string& Text, TSeriesMarkPosition& Position) {
  // Position is changed first, because the base class draws the mark from it.
  FMarks->ApplyCalloutLength(Position);
  TCircledSeries::DrawPointMark(Index, Text, Position);
}

bool TCustomPolarSeries::SegmentOrSectorHit(TPoint Mouse, TPoint Prev, TPoint Cur) const {
  const TPoint centre = Point(RingCenterX, RingCenterY);
  // The triangle is the one FillSector paints, and it counts only while the brush fills it; an
  // unfilled sector can be hit on its line alone.
  if (Brush()->Style() != bsClear && InsideTriangle(Mouse, centre, Cur, Prev)) return true;
  return Pen()->Visible() && PointOnSegment(Mouse, Prev, Cur);
}

int TCustomPolarSeries::IndexAtPoint(int X, int Y) {
  const int base = TCircledSeries::IndexAtPoint(X, Y);
  if (base >= 0 || FirstVisible < 0 || LastVisible < 0) return base;
  // The mouse position is brought back from the screen to the plane the series is drawn in, where
  // it can be compared with PolarPosition.
  if (FParentChart) FParentChart->PanelCanvas()->UnprojectPoint(X, Y, StartZ);
  const TPoint mouse = Point(X, Y);
  TPoint prev = Point(0, 0);
  const bool pointer = FPointer->Visible();
  for (int i = FirstVisible; i <= LastVisible; ++i) {
    const TPoint p = PolarPosition(i);
    if (p == mouse) return i;
    // The comparison is strict: a pointer size of 4 accepts distances up to 3 pixels either way.
    if (pointer && PointerStyleAt(i) != psNothing && std::abs(p.X - X) < FPointer->HorizSize() &&
        std::abs(p.Y - Y) < FPointer->VertSize())
      return i;
    // A segment belongs to the point it starts from. The first visible point is left out, because
    // prev holds no point yet.
    if (i != FirstVisible && SegmentOrSectorHit(mouse, prev, p)) return i - 1;
    prev = p;
  }
  // After the loop prev is the last visible point, the start of the closing side. A single point
  // has no such side.
  if (FCloseCircle && FirstVisible < LastVisible && SegmentOrSectorHit(mouse, prev, PolarPosition(FirstVisible)))
    return LastVisible;
  return -1;
}

// ============================================================================
// Polar, polar bar

ZV_CLASS_IMPL(TPolarSeries, TCustomPolarSeries)

void TPolarSeries::DeclareProperties(TClassInfo& c) {
  using S = TPolarSeries;
  // What the series reads without an increment of the axis: stored only
  // when the axis has another, so that reading a chart sets none.
  c.Float<S>("AngleIncrement", ftDouble, &S::AngleIncrement, &S::SetAngleIncrement, 10.0L);
  // These settings are kept in the shared base class but declared here only. A radar overwrites
  // its rotation and angle increment before each drawing.
  c.Object<S, TChartValueList>("AngleValues", &S::AngleValues, &S::SetAngleValues);
  c.Boolean<S>("CircleLabelsInside", &S::CircleLabelsInside, &S::SetCircleLabelsInside, false);
  c.Boolean<S>("ClockWiseLabels", &S::ClockWiseLabels, &S::SetClockWiseLabels, false);
  c.Integer<S>("RotationAngle", &S::RotationAngle, &S::SetRotationAngle, 0);
}

ZV_CLASS_IMPL_NOPROPS(TPolarBarSeries, TPolarSeries)

void TPolarBarSeries::DrawPolarSegment(int ValueIndex, int X, int Y) {
  // A null point gets no bar. The shared version is not called at all, so bars have neither
  // sectors nor a closing side.
  if (PointIsNullAt(ValueIndex)) return;
  TCanvas3D* canvas = FParentChart->PanelCanvas();
  if (Pen()->Visible()) {
    // The point's colour is used even when the pen has a colour of its own.
    canvas->ApplyPenWithColor(Pen(), PointColorAt(ValueIndex));
    canvas->LineAtDepth(RingCenterX, RingCenterY, X, Y, StartZ);
  }
}

// ============================================================================
// Radar

ZV_CLASS_IMPL_NOPROPS(TRadarSeries, TCustomPolarSeries)

void TRadarSeries::PrepareChartDraw() {
  TCustomPolarSeries::PrepareChartDraw();
  // A radar's first spoke points up (12 o'clock); spokes are spread evenly
  // over the largest series' points.
  SetRotationAngle(90);
  SpokeCount = FParentChart ? FParentChart->LargestPointCount() : 0;
  // The increment goes to the axis, so the grid's spokes fall on the points: five points give 72
  // degrees. It has to be set before drawing, as DrawPolarCircle and DrawPolarGrid read it. A
  // series with fewer points leaves the last spokes unused.
  if (SpokeCount > 0) SetAngleIncrement(360.0 / SpokeCount);
}

double TRadarSeries::XValueAt(int Index) {
  // Without spokes there is no step to divide by, and every point lies at angle 0.
  if (SpokeCount <= 0) return 0;
  // Clockwise order is made by counting from the end: of five points, index 1 becomes 3 and moves
  // from 72 to 216 degrees.
  if (FClockWiseLabels) Index = PointCount() - Index - 1;
  return 360.0 / SpokeCount * Index;
}

std::string TRadarSeries::CircleLabelText(int LabelIndex, double) {
  // The index is mirrored in the same way as in XValueAt, so each text stays with its point: of
  // five clockwise points, the label at 72 degrees belongs to point 3. A point without a label
  // shows the spoke's number, counted from 0.
  const int index = FClockWiseLabels ? PointCount() - LabelIndex - 1 : LabelIndex;
  const std::string label = PointLabelAt(index);
  return label.empty() ? IntToStr(LabelIndex) : label;
}

void TRadarSeries::GenerateRandomPoints(int Count, bool) {
  static const std::string* const labels[] = {&GrafMsgCars, &GrafMsgPhones, &GrafMsgTables, &GrafMsgMonitors,
                                              &GrafMsgLamps};
  // The five names repeat from the sixth point on. The table holds pointers, so a text changed
  // later is picked up by the next call.
  for (int i = 0; i < Count; ++i) AddSingleValue(RandomInteger(1000), *labels[i % 5]);
}

void TRadarSeries::SetupGalleryPreview(bool Enabled) {
  TCustomPolarSeries::SetupGalleryPreview(Enabled);
  LoadDemoData(DefaultSampleCount());
}
