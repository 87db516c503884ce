// The circled series base and the pie series: circle geometry, slice angles,
// grouping of small slices, several pies on a chart, 2D and 3D slices,
// marks outside the slices and the slice hit test.
#include "chart/series/pie_series.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "chart/core/canvas_routines.h"
#include "chart/core/texts.h"
#include "chart/core/utilities.h"
#include "platform/ui/application/enumnames.h"

namespace {

// Within the pixel limit: a stored value far out (or infinite) lands at the
// limit, so that sums with the centre stay in range.
int SeriesPieNearest(double v) { return ClampAxisPixel(v); }

// A null chart gives false, so SwitchChart3D tests the pointer separately before it asks.
bool ChartGoingAway(TCustomAxisPanel* Chart) { return Chart && Chart->ComponentState().Contains(csDestroying); }

}  // namespace

const TEnumInfo& MultiPieEnumInfo() { return EnumNamesOf<TMultiPie>(); }

const TEnumInfo& PieOtherStyleEnumInfo() { return EnumNamesOf<TPieOtherStyle>(); }

// ============================================================================
// TCircledSeries

ZV_CLASS_IMPL(TCircledSeries, TChartSeries)

void TCircledSeries::DeclareProperties(TClassInfo& c) {
  using S = TCircledSeries;
  // The setters of these three properties also write to the other circled series on the same
  // chart, so setting one on one series can change its neighbours.
  c.Boolean<S>("Circled", &S::Circled, &S::SetCircled, false);
  c.Integer<S>("CustomXRadius", &S::CustomXRadius, &S::SetCustomXRadius, 0);
  c.Integer<S>("CustomYRadius", &S::CustomYRadius, &S::SetCustomYRadius, 0);
}

TCircledSeries::TCircledSeries(TComponent* AOwner) : TChartSeries(AOwner) {
  CalcVisibleRange = false;
  XValues()->SetName(GrafMsgAngle);
  FCircleGradient = std::make_unique<TGrafGradient>([this](TObject*) { RequestRedraw(); });
}

// The view is restored while the chart pointer is still set, because RestoreChart3D writes through
// it. The base setter is called by its qualified name, which bypasses the overrides that would
// switch the view once more. For a pie, ~TPieSeries has already done both steps and this block is
// skipped.
TCircledSeries::~TCircledSeries() {
  if (FParentChart) {
    SwitchChart3D(true);
    TChartSeries::SetParentChart(nullptr);
  }
}

void TCircledSeries::Assign(TPersistent* Source) {
  if (auto* s = dynamic_cast<TCircledSeries*>(Source)) {
    FCircled = s->FCircled;
    // Goes through the setter so that RotationRadians, which the geometry uses, follows the copied
    // degrees.
    SetRotationAngle(s->FRotationAngle);
    FCustomXRadius = s->FCustomXRadius;
    FCustomYRadius = s->FCustomYRadius;
    FCircleBackColor = s->FCircleBackColor;
    FCircleGradient->Assign(s->FCircleGradient.get());
  }
  // Runs for other kinds of source too, so whatever the base class can copy from them is still
  // taken over.
  TChartSeries::Assign(Source);
}

// Circled is shared: the value goes to each circled series on the chart whose class is this one's
// own or one of its ancestors, this series included. Their custom radii drop to 0, so that the
// size comes from the chart area again.
void TCircledSeries::SetCircled(bool Value) {
  ChangeBool(FCircled, Value);
  if (!FParentChart) return;
  for (TChartSeries* s : *FParentChart->SeriesList()) {
    auto* c = dynamic_cast<TCircledSeries*>(s);
    if (!c || !InheritsFrom(c->ClassType())) continue;
    c->FCircled = Value;
    // While a series is loading its radii are kept, otherwise a radius already read would be lost
    // when Circled is read after it.
    if (!c->ComponentState().Contains(csLoading)) c->FCustomXRadius = c->FCustomYRadius = 0;
  }
}

void TCircledSeries::SetCustomXRadius(int Value) {
  ChangeInteger(FCustomXRadius, Value);
  PropagateRadius();
}

void TCircledSeries::SetCustomYRadius(int Value) {
  ChangeInteger(FCustomYRadius, Value);
  PropagateRadius();
}

// Copies both radii to each circled series on the chart whose class is this one's own or an
// ancestor of it. The fields are written directly; going through the setters would call this
// method again from each of them.
void TCircledSeries::PropagateRadius() {
  if (!FParentChart) return;
  for (TChartSeries* s : *FParentChart->SeriesList()) {
    auto* c = dynamic_cast<TCircledSeries*>(s);
    if (!c || !InheritsFrom(c->ClassType())) continue;
    c->FCustomXRadius = FCustomXRadius;
    c->FCustomYRadius = FCustomYRadius;
  }
}

void TCircledSeries::SetRotationAngle(int Value) {
  // Brings any angle into 0..359. The second remainder is needed because % keeps the sign: -30
  // gives -30 + 360 = 330, while 360 gives 0 and 725 gives 5. AngleOfPoint relies on this range,
  // since it adds at most one full turn after subtracting the rotation.
  ChangeInteger(FRotationAngle, ((Value % 360) + 360) % 360);
  RotationRadians = FRotationAngle * M_PI / 180.0;
}

// Turns an angle in radians, counted before rotation, into a pixel. Y is subtracted because pixels
// count downwards, so growing angles run counter-clockwise from the right. The angle is not scaled
// for the ellipse: the two radii alone flatten the circle.
TPoint TCircledSeries::PointOnCircle(double Angle, double XRadius, double YRadius) const {
  // A radius past the pixel limit (a value far out) is limited before it is
  // turned, so that the point keeps its angle.
  const double limit = AxisPixelLimit;
  XRadius = std::clamp(XRadius, -limit, limit);
  YRadius = std::clamp(YRadius, -limit, limit);
  const double a = Angle + RotationRadians;
  return Point(RingCenterX + SeriesPieNearest(std::cos(a) * XRadius),
               RingCenterY - SeriesPieNearest(std::sin(a) * YRadius));
}

// The inverse of PointOnCircle: gives the angle without the rotation, from 0 up to a full turn,
// ready to compare with slice angles. With radii 100 and 50, a point 70 right of and 35 above the
// centre becomes atan2(0.7, 0.7), which is 45 degrees, although it lies lower on screen.
double TCircledSeries::AngleOfPoint(int X, int Y) const {
  double a;
  // The angle on the unit circle the ellipse is squeezed from, so that a
  // point on the rim of a flat pie gets the angle of the slice it is on.
  if (X == RingCenterX) a = Y <= RingCenterY ? M_PI / 2 : -M_PI / 2;
  else if (RadiusX == 0 || RadiusY == 0) a = 0;
  else a = std::atan2(static_cast<double>(RingCenterY - Y) / RadiusY, static_cast<double>(X - RingCenterX) / RadiusX);
  // atan2 answers from minus to plus half a turn. The first correction makes that positive; the
  // second is needed again once the rotation has been taken off.
  if (a < 0) a += 2 * M_PI;
  a -= RotationRadians;
  if (a < 0) a += 2 * M_PI;
  return a;
}

// Resolves the default colour in steps: white when printing, then the back wall if it is not
// transparent, then the chart's own colour. An explicitly set colour wins over all of these, also
// in print.
TColor TCircledSeries::EffectiveBackColor() const {
  TColor c = FCircleBackColor;
  if (c != clDefault || !FParentChart) return c;
  if (FParentChart->IsPrinting) return clWhite;
  if (auto* chart = dynamic_cast<TCustomChart*>(FParentChart))
    if (!chart->BackWall()->Transparent()) c = chart->BackWall()->Color();
  return c == clDefault ? FParentChart->Color() : c;
}

void TCircledSeries::AdjustLegendCanvas(int, TColor& BackColor, TBrushStyle&) { BackColor = EffectiveBackColor(); }

// Makes RingBounds drawable and derives width, height and centre from it. Must run after each
// change of RingBounds that may move the centre, and before ApplyRadii, which builds on these
// values. A rectangle turned inside out by large margins also ends up 4 pixels wide or high.
void TCircledSeries::FitRingBounds() {
  TRect& r = RingBounds;
  // Even sizes put the centre on a whole pixel; 4 pixels is the least a ring
  // can be drawn in.
  if ((r.Right - r.Left) % 2 != 0) --r.Right;
  if ((r.Bottom - r.Top) % 2 != 0) --r.Bottom;
  if (r.Right - r.Left < 4) r.Right = r.Left + 4;
  if (r.Bottom - r.Top < 4) r.Bottom = r.Top + 4;
  RingWidth = r.Right - r.Left;
  RingHeight = r.Bottom - r.Top;
  RectMidPoint(r, RingCenterX, RingCenterY);
}

// Settles the final radii: a custom radius wins, otherwise half the ring size is used. RingBounds
// is rebuilt around the centre, so bounds, ring size and radii agree afterwards. A custom X radius
// of 60 gives a RingWidth of 120, however small the chart area is.
void TCircledSeries::ApplyRadii() {
  if (FCustomXRadius != 0) {
    RadiusX = FCustomXRadius;
    RingWidth = 2 * FCustomXRadius;
  } else {
    RadiusX = RingWidth / 2;
  }
  if (FCustomYRadius != 0) {
    RadiusY = FCustomYRadius;
    RingHeight = 2 * FCustomYRadius;
  } else {
    RadiusY = RingHeight / 2;
  }
  RingBounds = Rect(RingCenterX - RadiusX, RingCenterY - RadiusY, RingCenterX + RadiusX, RingCenterY + RadiusY);
}

// Shrinks the circle so that marks fit around it: above and below by the callout length plus a
// line of text, at the sides by the callout length, the widest mark and one letter more.
void TCircledSeries::ReserveMarksRoom() {
  TCanvas3D* canvas = FParentChart->PanelCanvas();
  int l = FMarks->Callout()->Length();
  if (FMarks->Pen()->Visible()) l += 2 * FMarks->Pen()->Width();
  canvas->ApplyFont(FMarks->Font());
  const int h = canvas->FontHeight();
  int widest = 0;
  // The widest mark is taken over all series of the chart, not just this one, so circles with the
  // same callout and font settings get the same side margins.
  for (TChartSeries* s : *FParentChart->SeriesList()) widest = std::max(widest, s->WidestVisibleMark());
  const int side = canvas->TextWidth("W") + widest + l;
  RingBounds = Rect(RingBounds.Left + side, RingBounds.Top + l + h, RingBounds.Right - side, RingBounds.Bottom - l - h);
  FitRingBounds();
}

// A series without marks would fill more of the chart than one that reserves room for them. To
// make the circles coincide, it takes the bounds of the first active, compatible series that shows
// marks. When there is none, its own bounds stay.
void TCircledSeries::AdoptOtherCircle() {
  if (!FParentChart) return;
  const auto& list = *FParentChart->SeriesList();
  bool after = false;
  for (TChartSeries* s : list) {
    if (s == this) {
      after = true;
      continue;
    }
    auto* c = dynamic_cast<TCircledSeries*>(s);
    if (!c || !c->Active() || !ClassCompatible(c) || !c->Marks()->Visible()) continue;
    // A series later in the list has not laid out its circle in this pass yet, so that is done
    // first. This can't recurse back here: the other series shows marks and therefore takes the
    // ReserveMarksRoom branch.
    if (after) c->BeginDrawValues();
    RingBounds = c->RingBounds;
    FitRingBounds();
    ApplyRadii();
    return;
  }
}

// Shrinks the longer axis to the shorter one, equally on both sides so that the centre stays. With
// radii 100 and 60, left and right each move in by 40 and the width goes from 200 to 120. Only the
// bounds are final afterwards; BeginDrawValues calls ApplyRadii for the matching radii.
void TCircledSeries::MakeCircular() {
  // Device pixels are square here: a circle is as wide as it is high.
  const double ratio = 1.0;
  ApplyRadii();
  const int c = SeriesPieNearest(RadiusY * ratio);
  if (RadiusX > c) {
    const int d = RadiusX - c;
    RingBounds.Left += d;
    RingBounds.Right -= d;
  } else {
    const int d = RadiusY - SeriesPieNearest(RadiusX / ratio);
    RingBounds.Top += d;
    RingBounds.Bottom -= d;
  }
  FitRingBounds();
}

// Lays out the circle before drawing. The order matters: bounds from the chart area, room for
// marks or a neighbour's circle, the round shape, and the radii last. ChartArea must already hold
// the part meant for this series, as TPieSeries arranges before it calls this.
void TCircledSeries::BeginDrawValues() {
  TChartSeries::BeginDrawValues();
  if (!FParentChart) return;
  RingBounds = FParentChart->ChartArea;
  FitRingBounds();
  if (FMarks->Visible()) ReserveMarksRoom();
  else AdoptOtherCircle();
  if (FCircled) MakeCircular();
  ApplyRadii();
}

void TCircledSeries::PaintCircleBackground() {
  if (!FParentChart || !FCircleGradient->Visible()) return;
  const bool is3D = FParentChart->View3D();
  // The gradient is clipped to an upright ellipse, which in 3D is drawn just for the orthogonal
  // view, where the projected rectangle can stand for the circle.
  if (is3D && !FParentChart->View3DOptions()->Orthogonal()) return;
  TCanvas3D* canvas = FParentChart->PanelCanvas();
  TRect r = Bounds(RingCenterX + 1 - RingWidth / 2, RingCenterY + 1 - RingHeight / 2, RingWidth, RingHeight);
  if (is3D) r = canvas->ProjectRectAtDepth(r, EndZ);
  canvas->ClipToEllipse(r, false);
  FCircleGradient->DrawInRect(canvas, r);
  canvas->RemoveClipRegion();
}

// Swaps the chart's 3D view between the user's settings and those the series wants. Nothing
// happens without a chart, on a chart being destroyed, on a canvas that renders without GDI, or
// when there are no 3D options.
void TCircledSeries::SwitchChart3D(bool Restore) {
  if (!FParentChart || ChartGoingAway(FParentChart) || FParentChart->PanelCanvas()->RendersWithoutGdi() ||
      !FParentChart->View3DOptions())
    return;
  if (!Restore) {
    // A saved copy means the view is already adjusted. Saving a second time would overwrite the
    // user's settings with the adjusted ones, and they could no longer be restored.
    if (!FSavedView3D) {
      FSavedView3D = std::make_unique<TView3DOptions>(nullptr);
      FSavedView3D->Assign(FParentChart->View3DOptions());
      AdjustChart3D();
    }
  } else {
    RestoreChart3D();
  }
}

void TCircledSeries::RestoreChart3D() {
  if (!FSavedView3D) return;
  if (FParentChart && FParentChart->View3DOptions()) FParentChart->View3DOptions()->Assign(FSavedView3D.get());
  // Dropping the copy marks the view as unadjusted, so the next switch saves afresh.
  FSavedView3D.reset();
}

// The old chart gets its view back before the base class changes the pointer, and the new chart is
// adjusted after that. Setting the same chart again leaves the view alone.
void TCircledSeries::SetParentChart(TCustomAxisPanel* Value) {
  if (Value == FParentChart) {
    TChartSeries::SetParentChart(Value);
    return;
  }
  if (FParentChart) SwitchChart3D(true);
  TChartSeries::SetParentChart(Value);
  if (FParentChart) SwitchChart3D(false);
}

void TCircledSeries::SetActive(bool Value) {
  TChartSeries::SetActive(Value);
  // An inactive series gives the chart its earlier view back; activating it saves and adjusts the
  // view again.
  SwitchChart3D(!Value);
}

// ============================================================================
// Slice lists, other slice, shadow

int TSliceValueList::ItemValue(int Index) const {
  // Indices outside the list read as 0, so the list can be shorter than the point count and needs
  // no entries for slices that were not set.
  return Index >= 0 && Index < Count() ? FItems[static_cast<size_t>(Index)] : 0;
}

void TSliceValueList::SetItemValue(int Index, int Value) {
  if (Index < 0) return;
  // The list grows just far enough, with 0 for the gap: setting index 4 in an empty list makes
  // five entries. This happens for a value of 0 too, and the count itself matters to
  // DrawVisiblePoints and SliceTopDepth.
  if (Index >= Count()) FItems.resize(static_cast<size_t>(Index) + 1, 0);
  int& item = FItems[static_cast<size_t>(Index)];
  if (item == Value) return;
  item = Value;
  if (FPie) FPie->RequestRedraw();
}

// Later entries move down by one, as the points do, so percentages stay with their slices. An
// index past the end has no entry and needs no change.
void TSliceValueList::Delete(int Index) {
  if (Index >= 0 && Index < Count()) FItems.erase(FItems.begin() + Index);
}

void TSliceValueList::Exchange(int A, int B, int PointCount) {
  if (FItems.empty()) return;
  // Filled up to the point count first, so that a slice with an entry can trade places with one
  // that has none yet. An empty list holds zeros for both, and there is nothing to swap.
  if (Count() < PointCount) FItems.resize(static_cast<size_t>(PointCount), 0);
  if (A < Count() && B < Count()) std::swap(FItems[static_cast<size_t>(A)], FItems[static_cast<size_t>(B)]);
}

ZV_CLASS_IMPL(TPieOtherSlice, TPersistent)

void TPieOtherSlice::DeclareProperties(TClassInfo& c) {
  using S = TPieOtherSlice;
  c.Integer<S>(
       "Color", [](S* s) { return static_cast<int>(s->Color()); },
       [](S* s, int v) { s->SetColor(static_cast<TColor>(v)); }, static_cast<int>(clDefault))
      .WithIdents(&ColorIdents());
  // Written just when a legend exists. Asking Legend() here instead would create one.
  c.Object<S, TChartLegend>(
       "Legend", [](S* s) { return s->Legend(); }, &S::SetLegend)
      .WithStored([](TObject* o) { return static_cast<S*>(o)->HasLegend(); });
  c.Enum<S>("Style", PieOtherStyleEnumInfo(), &S::Style, &S::SetStyle, poNone);
  c.String<S>("Text", &S::Text, &S::SetText, "");
  c.Float<S>("Value", ftDouble, &S::Value, &S::SetValue, 0.0L);
}

TPieOtherSlice::TPieOtherSlice(TPieSeries* Pie) : FPie(Pie) {}
TPieOtherSlice::~TPieOtherSlice() = default;

void TPieOtherSlice::Changed() {
  if (FPie) FPie->RequestRedraw();
}

void TPieOtherSlice::Assign(TPersistent* Source) {
  auto* s = dynamic_cast<TPieOtherSlice*>(Source);
  if (!s) {
    TPersistent::Assign(Source);
    return;
  }
  FColor = s->FColor;
  // SetLegend copies the contents into a legend of this slice's own, so the two slices don't share
  // one object. A source without a legend removes the one here.
  if (s->FLegend) SetLegend(s->FLegend.get());
  else FLegend.reset();
  FStyle = s->FStyle;
  FText = s->FText;
  FValue = s->FValue;
  Changed();
}

void TPieOtherSlice::SetColor(TColor Value) {
  if (FColor == Value) return;
  FColor = Value;
  Changed();
}

void TPieOtherSlice::SetStyle(TPieOtherStyle Value) {
  if (FStyle == Value) return;
  FStyle = Value;
  Changed();
}

void TPieOtherSlice::SetText(const std::string& Value) {
  if (FText == Value) return;
  FText = Value;
  Changed();
}

void TPieOtherSlice::SetValue(double Value) {
  if (FValue == Value) return;
  FValue = Value;
  Changed();
}

std::string TPieOtherSlice::GetText() const { return FText.empty() ? GrafMsgOther : FText; }

// Creates the legend on the first call, hidden and tied to the pie. Code that merely wants to know
// whether there is one must ask HasLegend first, as LegendEntryCount does.
TChartLegend* TPieOtherSlice::Legend() {
  if (!FLegend) {
    auto* chart = FPie ? dynamic_cast<TCustomChart*>(FPie->ParentChart()) : nullptr;
    FLegend = std::make_unique<TChartLegend>(chart);
    FLegend->SetVisible(false);
    FLegend->VisibleDefault = false;
    if (FPie) FLegend->UseSeries(FPie);
  }
  return FLegend.get();
}

void TPieOtherSlice::SetLegend(TChartLegend* Value) {
  if (!Value) {
    FLegend.reset();
    return;
  }
  Legend()->Assign(Value);
  // Assign may bring along the source's series, so the legend is tied to this pie again.
  if (FPie) FLegend->UseSeries(FPie);
}

// The chart is handed to a legend when it is constructed, so a change of chart means building a
// new one, copying the settings and tying it to the pie again. Without a legend nothing is
// created.
void TPieOtherSlice::MoveLegendTo(TCustomAxisPanel* Chart) {
  if (!FLegend) return;
  auto moved = std::make_unique<TChartLegend>(dynamic_cast<TCustomChart*>(Chart));
  moved->Assign(FLegend.get());
  FLegend = std::move(moved);
  if (FPie) FLegend->UseSeries(FPie);
}

ZV_CLASS_IMPL_NOPROPS(TPieShadow, TGrafShadow)

TPieShadow::TPieShadow(TNotifyEvent OnChange) : TGrafShadow(std::move(OnChange)) {
  // 0xA0A0A0, a mid grey.
  SetColor(static_cast<TColor>(10526880));
  ColorDefault = static_cast<TColor>(10526880);
}

// ============================================================================
// TPieSeries

ZV_CLASS_IMPL(TPieSeries, TCircledSeries)

void TPieSeries::DeclareProperties(TClassInfo& c) {
  using S = TPieSeries;
  c.Integer<S>("AngleSize", &S::AngleSize, &S::SetAngleSize, 360);
  c.Boolean<S>("AutoMarkPosition", &S::AutoMarkPosition, &S::SetAutoMarkPosition, true);
  c.Integer<S>(
       "CircleBackColor", [](S* s) { return static_cast<int>(s->CircleBackColor()); },
       [](S* s, int v) { s->SetCircleBackColor(static_cast<TColor>(v)); }, static_cast<int>(clDefault))
      .WithIdents(&ColorIdents());
  // Every slice in its own colour from the start: one colour is what gets written.
  c.Boolean<S>("ColorEachPoint", &S::ColorEachPoint, &S::SetColorEachPoint, true);
  c.Boolean<S>("Dark3D", &S::Dark3D, &S::SetDark3D, true);
  c.Integer<S>("DarkPen", &S::DarkPen, &S::SetDarkPen, 0);
  c.Integer<S>("ExplodeBiggest", &S::ExplodeBiggest, &S::SetExplodeBiggest, 0);
  c.Object<S, TGrafGradient>("Gradient", &S::Gradient, &S::SetGradient);
  c.Enum<S>("MultiPie", MultiPieEnumInfo(), &S::MultiPie, &S::SetMultiPie, mpAutomatic);
  c.Object<S, TPieOtherSlice>("OtherSlice", &S::OtherSlice, &S::SetOtherSlice);
  c.Object<S, TChartPen>("PiePen", &S::PiePen, &S::SetPiePen);
  // PieValues is the Y value list under another name; both the getter and the setter work on the
  // same list.
  c.Object<S, TChartValueList>("PieValues", &S::PieValues, [](S* s, TChartValueList* v) { s->SetYValues(v); });
  c.Integer<S>("RotationAngle", &S::RotationAngle, &S::SetRotationAngle, 0);
  c.Object<S, TGrafShadow>(
      "Shadow", [](S* s) -> TGrafShadow* { return s->Shadow(); }, &S::SetShadow);
  c.Boolean<S>("UsePatterns", &S::UsePatterns, &S::SetUsePatterns, false);
}

TPieSeries::TPieSeries(TComponent* AOwner) : TCircledSeries(AOwner) {
  auto repaint = [this](TObject*) { RequestRedraw(); };
  FOtherSlice = std::make_unique<TPieOtherSlice>(this);
  FShadow = std::make_unique<TPieShadow>(repaint);
  XValues()->SetName("");
  YValues()->SetName(GrafMsgPie);
  FMarks->SetVisible(true);
  FMarks->VisibleDefault = true;
  FMarks->Callout()->SetLength(8);
  FMarks->Callout()->LengthDefault = 8;
  FColorEachPoint = true;
  SingleColor = false;
  // X holds slice indices and the markers for grouping, which PrepareChartDraw rewrites at each
  // draw, not data supplied by the user.
  XValuesMeaningful = false;
  // Just the start colour is fixed here. The end colour is set to the slice's own colour by
  // DrawPoint and PaintLegendSymbol.
  FCircleGradient->SetStartColor(clWhite);
  FCircleGradient->SetDirection(gdRadial);
  FCircleGradient->DirectionDefault = gdRadial;
}

// The view is restored here, while the object is still a pie and FOtherSlice exists. The chart
// pointer is then cleared, which makes the same block in the base destructor do nothing.
TPieSeries::~TPieSeries() {
  if (FParentChart) {
    SwitchChart3D(true);
    TChartSeries::SetParentChart(nullptr);
  }
}

void TPieSeries::Assign(TPersistent* Source) {
  if (auto* s = dynamic_cast<TPieSeries*>(Source)) {
    FAngleSize = s->FAngleSize;
    FAutoMarkPosition = s->FAutoMarkPosition;
    FDark3D = s->FDark3D;
    FDarkPen = s->FDarkPen;
    FExplodeBiggest = s->FExplodeBiggest;
    FExplodePercents.Items() = s->FExplodePercents.Items();
    FRaisePercents.Items() = s->FRaisePercents.Items();
    FUsePatterns = s->FUsePatterns;
    FOtherSlice->Assign(s->FOtherSlice.get());
    FShadow->Assign(s->FShadow.get());
  }
  TCircledSeries::Assign(Source);
  // Set after the base class has copied its part, so a pie keeps one colour per slice whatever the
  // source used.
  FColorEachPoint = true;
}

void TPieSeries::SetParentChart(TCustomAxisPanel* Value) {
  TCircledSeries::SetParentChart(Value);
  // The other slice's legend belongs to a chart and has to follow the pie. During destruction no
  // new legend is built.
  if (!ComponentState().Contains(csDestroying)) FOtherSlice->MoveLegendTo(Value);
}

// Applies the new value to the biggest slice at once, so the explode percentages are right before
// the next draw.
void TPieSeries::SetExplodeBiggest(int Value) {
  ChangeInteger(FExplodeBiggest, Value);
  ExplodeBiggestSlice();
}

void TPieSeries::SetMultiPie(TMultiPie Value) {
  if (FMultiPie == Value) return;
  FMultiPie = Value;
  RequestRedraw();
}

// Called by SwitchChart3D after it has saved the user's view and checked that the chart and its 3D
// options exist; neither is checked here.
void TPieSeries::AdjustChart3D() {
  TView3DOptions* v = FParentChart->View3DOptions();
  v->SetOrthogonal(false);
  v->SetRotation(360);
  // A pie looks best seen from above at 45 degrees, unrotated and without
  // perspective.
  v->SetElevation(315);
  v->SetPerspective(0);
  v->SetTilt(0);
}

// ---- Points and slice lists ------------------------------------------------------------

void TPieSeries::RemoveOtherPoint() {
  for (int i = 0; i < PointCount(); ++i)
    if (ValueAt(XValues(), i) == OtherSliceX) {
      RemovePointAt(i);
      return;
    }
}

void TPieSeries::RemovePointAt(int Index) {
  TCircledSeries::RemovePointAt(Index);
  FExplodePercents.Delete(Index);
  FRaisePercents.Delete(Index);
  // An empty list makes EnsureSliceArcs compute the angles again; the old ones belong to points
  // that have moved.
  FSliceArcs.clear();
}

void TPieSeries::ExchangePointsAt(int A, int B) {
  TCircledSeries::ExchangePointsAt(A, B);
  FExplodePercents.Exchange(A, B, PointCount());
  FRaisePercents.Exchange(A, B, PointCount());
  FSliceArcs.clear();
}

void TPieSeries::EmptyAllLists() {
  TCircledSeries::EmptyAllLists();
  FExplodePercents.Clear();
  FRaisePercents.Clear();
}

void TPieSeries::RemoveAllPoints() {
  TCircledSeries::RemoveAllPoints();
  FSliceArcs.clear();
}

// The other slice is derived from the real ones and must not be stored as data. The next
// PrepareChartDraw adds it again when grouping is on.
void TPieSeries::SavePointData(TStream* Stream) {
  RemoveOtherPoint();
  TCircledSeries::SavePointData(Stream);
}

void TPieSeries::ResortIfOrdered() {
  XValues()->SetOrder(loAscending);
  RequestRedraw();
}

void TPieSeries::GenerateRandomPoints(int Count, bool) {
  static const std::string* const labels[] = {&GrafMsgCars,  &GrafMsgPhones,    &GrafMsgTables, &GrafMsgMonitors,
                                              &GrafMsgLamps, &GrafMsgKeyboards, &GrafMsgBikes,  &GrafMsgChairs};
  // The eight names repeat, so the ninth point has the same label as the first.
  for (int i = 0; i < Count; ++i) AddSingleValue(RandomInteger(1000) + 1, *labels[i % 8], clDefault);
}

// ---- Grouping, angles, layout ----------------------------------------------------------

void TPieSeries::PrepareChartDraw() {
  TCircledSeries::PrepareChartDraw();
  // The other point is about to be removed and added again, which would lose a mark position
  // placed by the user. It is copied here and stored under the new index at the end.
  std::unique_ptr<TSeriesMarkPosition> kept;
  for (int i = 0; i < PointCount(); ++i)
    if (ValueAt(XValues(), i) == OtherSliceX) {
      TSeriesMarkPosition* p = FMarks->Positions()->PositionAt(i);
      if (p && p->Custom) {
        kept = std::make_unique<TSeriesMarkPosition>();
        kept->CopyPositionFrom(*p);
        kept->Custom = true;
      }
      break;
    }
  if (YValues()->Order() != loNone) YValues()->SortByOrder();
  // Must come before the X values are renumbered, because the other point is found by its X value.
  // Renumbering in turn clears the group markers of the previous draw.
  RemoveOtherPoint();
  XValues()->FillWithIndices();
  FSliceArcs.clear();
  // Taken after the other point is gone, so the sum counts each real slice once. Magnitudes are
  // used, so a negative value gets a slice of its absolute size.
  const double total = YValues()->TotalAbs();
  if (FOtherSlice->Style() == poNone || !(total > 0)) return;
  double sum = 0;
  bool grouped = false;
  for (int i = 0; i < PointCount(); ++i) {
    double v = std::fabs(ValueAt(YValues(), i));
    if (FOtherSlice->Style() == poBelowPercent) v = v * 100 / total;
    if (v < FOtherSlice->Value()) {
      // An X of -1 marks the point as grouped: it stays in the list but is no longer drawn by
      // itself.
      XValues()->StoreValue(TPointIndex::OfSeries(i), -1);
      sum += std::fabs(ValueAt(YValues(), i));
      grouped = true;
    }
  }
  if (!grouped) return;
  const int index = AddXYPoint(OtherSliceX, sum, FOtherSlice->GetText(), FOtherSlice->Color());
  // Percentages stay those of the real slices: the other slice is not counted twice.
  YValues()->OverrideTotalAbs(total);
  if (kept && index >= 0) FMarks->Positions()->StoreCustom(index, *kept);
}

// Without grouping, the slices of the current page form the pie. With grouping, the page range is
// not used, since the other slice sums up points from the whole series.
void TPieSeries::FindVisibleRange() {
  if (FOtherSlice->Style() == poNone) {
    int first = -1, last = -1;
    PageIndexRange(first, last);
    if (first >= 0 && last >= first) {
      FirstVisible = first;
      LastVisible = std::min(last, PointCount() - 1);
      if (FirstVisible <= LastVisible) return;
    }
  }
  TCircledSeries::FindVisibleRange();
}

// Gives each visible slice its start, end and middle angle by running sums, before rotation.
// Values 50, 35, 9, 6 with the last two grouped into 15 end at 180, 306, 306, 306 and 360 degrees:
// grouped slices have no width, and the other slice closes the circle.
void TPieSeries::ComputeSliceArcs() {
  const double a = AngleSizeRadians();
  const int n = PointCount();
  FSliceArcs.assign(static_cast<size_t>(n), TPieAngle{});
  if (n == 0) return;
  const bool grouping = FOtherSlice->Style() != poNone;
  double total = 0;
  // With grouping, the total is the one PrepareChartDraw fixed, without the other slice's sum.
  // Otherwise just the visible slices count, so that each page fills the whole angle.
  if (grouping || FirstVisible < 0) {
    total = YValues()->TotalAbs();
  } else {
    for (int i = FirstVisible; i <= LastVisible && i < n; ++i) total += std::fabs(ValueAt(YValues(), i));
  }
  // The list already has one entry per point, so EnsureSliceArcs does not compute again although
  // nothing is visible.
  if (FirstVisible < 0) return;
  double running = 0, prevEnd = 0;
  for (int j = FirstVisible; j <= LastVisible && j < n; ++j) {
    TPieAngle& s = FSliceArcs[static_cast<size_t>(j)];
    s.StartAngle = j == FirstVisible ? 0 : prevEnd;
    // With all values 0 the first slice takes the whole angle and the following ones are left with
    // no width. This also avoids dividing by zero.
    if (total == 0) {
      s.EndAngle = a;
    } else {
      if (!IsGroupedSlice(j)) running += std::fabs(ValueAt(YValues(), j));
      // The last slice gets the exact end angle, not a product with a rounding error that could
      // leave a gap.
      s.EndAngle = running == total ? a : running * a / total;
    }
    s.EndAngle = std::min(s.EndAngle, s.StartAngle + a);
    s.MidAngle = (s.StartAngle + s.EndAngle) / 2;
    prevEnd = s.EndAngle;
  }
}

void TPieSeries::EnsureSliceArcs() {
  // The size is the sole test, so a changed value is not noticed here. PrepareChartDraw clears the
  // list at each draw for that reason.
  if (static_cast<int>(FSliceArcs.size()) != PointCount()) ComputeSliceArcs();
}

int TPieSeries::CompatibleCount() {
  int n = 0;
  if (FParentChart)
    for (TChartSeries* s : *FParentChart->SeriesList())
      if (s->Active() && ClassCompatible(s)) ++n;
  return n;
}

// Narrows ChartArea to this pie's cell before the base class lays out the circle from it.
// EndDrawValues must follow, because it puts the full area back for the rest of the chart.
void TPieSeries::BeginDrawValues() {
  if (!FParentChart) {
    TCircledSeries::BeginDrawValues();
    return;
  }
  SavedChartRect = FParentChart->ChartArea;
  FChartRectSaved = true;
  const int n = CompatibleCount();
  if (FMultiPie == mpAutomatic && n >= 2) {
    // The pie's place is the number of active, compatible series before it, by the same test as
    // CompatibleCount. With five pies there are 2 columns and 3 rows, and the fourth (k = 3) goes
    // to column 1, row 1.
    int k = 0;
    for (TChartSeries* s : *FParentChart->SeriesList()) {
      if (s == this) break;
      if (s->Active() && ClassCompatible(s)) ++k;
    }
    const TRect& r = SavedChartRect;
    // Several pies share the chart in a grid near square: as many columns as
    // the square root, the rows rounded up.
    const int columns = std::max(1, SeriesPieNearest(std::sqrt(n)));
    const int rows = std::max(1, SeriesPieNearest(std::sqrt(n) + 0.5));
    const int rowHeight = (r.Bottom - r.Top) / rows, cellWidth = (r.Right - r.Left) / columns;
    const int col = k % columns, row = k / columns;
    const TRect cell = Bounds(r.Left + col * cellWidth, r.Top + row * rowHeight, cellWidth, rowHeight);
    FParentChart->ChartArea = FParentChart->PanelCanvas()->ProjectRectAtDepth(cell, 0);
  }
  TCircledSeries::BeginDrawValues();
}

void TPieSeries::EndDrawValues() {
  // The flag keeps a call without a matching BeginDrawValues from writing an outdated rectangle
  // into the chart.
  if (FParentChart && FChartRectSaved) FParentChart->ChartArea = SavedChartRect;
  FChartRectSaved = false;
  TCircledSeries::EndDrawValues();
}

void TPieSeries::ExplodeBiggestSlice() {
  // Also with 0: setting ExplodeBiggest back puts the biggest slice back.
  if (PointCount() == 0) return;
  int index = -1;
  // With paging, the biggest slice is looked for on the visible page, otherwise in the whole
  // series. In both cases the first of several equal slices is taken.
  if (FParentChart && FParentChart->MaxPointsPerPage() > 0 && FirstVisible >= 0) {
    for (int i = FirstVisible; i <= LastVisible && i < PointCount(); ++i)
      if (index < 0 || ValueAt(YValues(), i) > ValueAt(YValues(), index)) index = i;
  } else {
    const double m = YValues()->MaxValue();
    for (int i = 0; i < PointCount() && index < 0; ++i)
      if (ValueAt(YValues(), i) == m) index = i;
  }
  if (index >= 0) FExplodePercents.SetItemValue(index, FExplodeBiggest);
}

// ---- Legend ----------------------------------------------------------------------------

int TPieSeries::LegendEntryCount() {
  int grouped = 0;
  for (int i = 0; i < PointCount(); ++i)
    if (IsGroupedSlice(i)) ++grouped;
  const bool other = DrawingLegend && FOtherSlice->HasLegend() && DrawingLegend == FOtherSlice->Legend();
  return other ? grouped : PointCount() - grouped;
}

// Finds the point for a legend row by counting the points that belong to this legend. With points
// 2 and 3 of five grouped, the main legend maps rows 0, 1, 2 to points 0, 1, 4, and the other
// slice's legend maps rows 0, 1 to 2, 3. A row without a point, such as -1, comes back unchanged.
int TPieSeries::MapValueIndex(int Row) {
  const bool other = DrawingLegend && FOtherSlice->HasLegend() && DrawingLegend == FOtherSlice->Legend();
  int k = 0;
  for (int i = 0; i < PointCount(); ++i)
    if (IsGroupedSlice(i) == other && k++ == Row) return i;
  return Row;
}

TBrushStyle TPieSeries::SliceBrushStyle(int Index) {
  const bool mono = FParentChart && FParentChart->Monochrome();
  // The six hatch styles (bsHorizontal .. bsDiagCross follow bsSolid and
  // bsClear) in turn, so slices tell apart on a monochrome printer. Row -1
  // (the whole series in a legend) comes out clear: the remainder keeps
  // the sign of the index.
  if (FUsePatterns || (mono && Index != -1)) return static_cast<TBrushStyle>((std::max(Index, -1) % 6) + 2);
  return bsSolid;
}

TColor TPieSeries::SliceColor(int Index) {
  // Row -1 of a legend stands for the whole series.
  return Index >= 0 && Index < PointCount() ? PointColorAt(Index) : GetSeriesColor();
}

// A DarkPen of 0 or less leaves the border in the pen's own colour. Above that the border takes a
// shade of the slice's colour: 32 passes 223 to ColorDarker.
void TPieSeries::PrepareSlicePen(int Index) {
  TCanvas3D* canvas = FParentChart->PanelCanvas();
  if (FDarkPen <= 0) canvas->ApplyPen(Pen());
  else canvas->ApplyPenWithColor(Pen(), ColorDarker(SliceColor(Index), 255 - FDarkPen));
}

void TPieSeries::AdjustLegendCanvas(int Row, TColor& BackColor, TBrushStyle& BrushStyle) {
  TCircledSeries::AdjustLegendCanvas(Row, BackColor, BrushStyle);
  if (FParentChart) PrepareSlicePen(Row);
  BrushStyle = SliceBrushStyle(Row);
}

void TPieSeries::PaintLegendSymbol(int Row, const TRect& R) {
  if (!FParentChart) return;
  const TColor c = FParentChart->Monochrome() ? clBlack : SliceColor(Row);
  // The symbol repeats the slice's gradient. The brush is cleared before the rectangle is drawn,
  // so that the border does not paint over the gradient.
  if (FCircleGradient->Visible() && c != clNone) {
    TCanvas3D* canvas = FParentChart->PanelCanvas();
    FCircleGradient->SetEndColor(c);
    FCircleGradient->DrawInRect(canvas, R);
    PrepareSlicePen(Row);
    canvas->CanvasBrush()->SetStyle(bsClear);
    canvas->RectangleOfRect(R);
    return;
  }
  TCircledSeries::PaintLegendSymbol(Row, R);
}

// ---- Axes ------------------------------------------------------------------------------

double TPieSeries::LargestX() { return GetHorizAxis() ? GetHorizAxis()->Maximum() : 0; }
double TPieSeries::LargestY() { return GetVertAxis() ? GetVertAxis()->Maximum() : 0; }
double TPieSeries::SmallestX() { return GetHorizAxis() ? GetHorizAxis()->Minimum() : 0; }
double TPieSeries::SmallestY() { return GetVertAxis() ? GetVertAxis()->Minimum() : 0; }

int TPieSeries::PointXPixelAt(int Index) {
  // The other slice's X is a marker and not a position, so it is not converted to a pixel.
  return ValueAt(XValues(), Index) == OtherSliceX ? 0 : TCircledSeries::PointXPixelAt(Index);
}

// ---- Drawing ---------------------------------------------------------------------------

void TPieSeries::ExplodeOffset(int Index, int& DX, int& DY) {
  DX = DY = 0;
  const int e = FExplodePercents.ItemValue(Index);
  // DrawAllSides is set by DrawVisiblePoints before it asks for an offset; while it is false, all
  // offsets are 0.
  if (!DrawAllSides || FExplodePercents.Count() == 0 || e <= 0) return;
  EnsureSliceArcs();
  if (Index >= static_cast<int>(FSliceArcs.size())) return;
  double a = FSliceArcs[static_cast<size_t>(Index)].MidAngle;
  // The GL canvas starts its slices from another angle; the offset turns with
  // them so that a slice moves out along its own middle.
  if (FParentChart && FParentChart->PanelCanvas()->RendersWithoutGdi()) a += FAngleSize * M_PI / 45 + M_PI;
  a += RotationRadians;
  DX = SeriesPieNearest(std::cos(a) * RadiusX * e / 100.0);
  DY = SeriesPieNearest(std::sin(a) * RadiusY * e / 100.0);
}

// The radii out to the rim of the moved slice, for placing its mark: 30 percent on a radius of 100
// gives 130.
void TPieSeries::ExplodedRadii(int Index, int& RX, int& RY) {
  const double f = 1 + FExplodePercents.ItemValue(Index) / 100.0;
  RX = SeriesPieNearest(RadiusX * f);
  RY = SeriesPieNearest(RadiusY * f);
}

// Slices past the end of the list keep the full depth. A listed percentage is measured from
// StartZ: with depths 0 to 40, 50 gives 20, and a listed 0 gives StartZ itself.
int TPieSeries::SliceTopDepth(int Index) {
  if (Index >= FRaisePercents.Count()) return EndZ;
  return StartZ + SeriesPieNearest(FRaisePercents.ItemValue(Index) * (EndZ - StartZ) * 0.01);
}

double TPieSeries::SliceDepthDistance(int Index) {
  const double a = AngleSizeRadians();
  // The angles must have been computed before. For a full pie, a middle at 90 degrees gives 0 and
  // is drawn first, one at 270 gives 180 degrees and is drawn last. A middle at 350 is 260 away,
  // which becomes 100 the other way round.
  double m = FSliceArcs[static_cast<size_t>(Index)].MidAngle + RotationRadians;
  if (m > a) m -= a;
  const double q = a / 4;
  // How far a slice's middle is from the quarter of the pie that faces away
  // from the viewer: slices are drawn farthest first, so nearer ones cover them.
  double d = m <= q ? q - m : m - q;
  if (d > M_PI) d = a - d;
  return d;
}

void TPieSeries::DrawVisiblePoints() {
  if (!FParentChart || FirstVisible < 0) return;
  // Repeated at each draw because the values may have changed since the property was set. An
  // unchanged percentage returns early in SetItemValue, so this does not keep asking for new
  // draws.
  if (FExplodeBiggest > 0) ExplodeBiggestSlice();
  EnsureSliceArcs();
  int most = -1, mostValue = 0;
  for (int i = FirstVisible; i <= LastVisible; ++i) {
    const int e = FExplodePercents.ItemValue(i);
    if (e > mostValue) {
      mostValue = e;
      most = i;
    }
  }
  // Once a slice is moved out or raised, the cut faces between slices become visible and have to
  // be drawn.
  DrawAllSides = most >= 0 || FRaisePercents.Count() > 0;
  if (most >= 0) {
    int dx, dy;
    ExplodeOffset(most, dx, dy);
    // Makes room for the slice that moves out furthest by taking half its offset off each side: an
    // offset of 30 turns a width of 200 into 170. The radii are then derived anew, and later
    // offsets are computed from the smaller ones.
    RingBounds = Rect(RingBounds.Left + std::abs(dx) / 2, RingBounds.Top + std::abs(dy) / 2,
                      RingBounds.Right - std::abs(dx) / 2, RingBounds.Bottom - std::abs(dy) / 2);
    FitRingBounds();
    ApplyRadii();
  }
  // Slices in 2D are drawn from where the one before ended; the first starts at angle 0.
  const TPoint start = PointOnCircle(0, RadiusX, RadiusY);
  ArcStartX = start.X;
  ArcStartY = start.Y;
  TCanvas3D* canvas = FParentChart->PanelCanvas();
  FShadow->DrawEllipseShadow(canvas, RingBounds, EndZ - 10);

  const bool is3D = FParentChart->View3D();
  // Index order will do when no slice can cover another wrongly. In 3D, with a slice moved out or
  // raised or with a donut hole, the slices are sorted from back to front instead.
  const bool plain =
      !is3D || (most < 0 && FRaisePercents.Count() == 0 && FDonutPercent <= 0) || canvas->RendersWithoutGdi();
  if (plain) {
    TCircledSeries::DrawVisiblePoints();
  } else {
    std::vector<int> order(static_cast<size_t>(LastVisible - FirstVisible + 1));
    std::iota(order.begin(), order.end(), FirstVisible);
    std::stable_sort(order.begin(), order.end(),
                     [this](int a, int b) { return SliceDepthDistance(a) < SliceDepthDistance(b); });
    // A partial donut shows the open ends of its first and last slices.
    const bool ends = !DrawAllSides && FDonutPercent > 0 && FAngleSize != 360;
    for (int i : order) {
      const bool endSlice = ends && (i == FirstVisible || i == LastVisible);
      if (endSlice) DrawAllSides = true;
      DrawPoint(i);
      if (endSlice) DrawAllSides = false;
    }
  }
  if (FOtherSlice->HasLegend() && FOtherSlice->Legend()->Visible()) {
    // While this is set, LegendEntryCount and MapValueIndex answer for the grouped slices. It has
    // to be reset on an exception too, or the main legend would go on listing those.
    DrawingLegend = FOtherSlice->Legend();
    try {
      FOtherSlice->Legend()->PaintLegend();
    } catch (...) {
      DrawingLegend = nullptr;
      throw;
    }
    DrawingLegend = nullptr;
  }
}

void TPieSeries::DrawPoint(int Index) {
  // A pie of under 5 pixels would be a blot; grouped slices are drawn as the
  // "other" slice.
  if (RingWidth < 5 || RingHeight < 5 || IsGroupedSlice(Index)) return;
  TCanvas3D* canvas = FParentChart->PanelCanvas();
  const TBrushStyle kept = Brush()->Style();
  const bool oldRepaint = FParentChart->RepaintOnChange;
  // Changing the brush style and the gradient's end colour sends change notices. Repainting is
  // switched off meanwhile, so that drawing a slice does not ask for another draw. The style and
  // the flag are both put back before the slice is painted.
  FParentChart->RepaintOnChange = false;
  Brush()->SetStyle(SliceBrushStyle(Index));
  const TColor c = FParentChart->Monochrome() ? clBlack : PointColorAt(Index);
  if (c == clNone) {
    canvas->CanvasBrush()->SetStyle(bsClear);
  } else {
    FParentChart->ApplyBrushColors(c, Brush(), EffectiveBackColor());
    if (FCircleGradient->Visible()) FCircleGradient->SetEndColor(c);
  }
  Brush()->SetStyle(kept);
  FParentChart->RepaintOnChange = oldRepaint;
  PrepareSlicePen(Index);
  PaintSlice(Index);
}

// Sets the arc start to the end of the previous slice. PaintSlice takes the 2D start from
// ArcStartX and ArcStartY, so this is needed when a slice is painted without the ones before it.
// For the first slice the last one's end is used, which on a full circle is the same point.
void TPieSeries::StartArcBeforeSlice(int Index) {
  EnsureSliceArcs();
  if (FSliceArcs.empty()) return;
  const int previous = Index > 0 ? Index - 1 : static_cast<int>(FSliceArcs.size()) - 1;
  const TPoint p = PointOnCircle(FSliceArcs[static_cast<size_t>(previous)].EndAngle, RadiusX, RadiusY);
  ArcStartX = p.X;
  ArcStartY = p.Y;
}

// Paints one slice with the pen and brush DrawPoint has set. The slice angles must already exist,
// since ExplodeOffset computes them just for slices that are moved out.
void TPieSeries::PaintSlice(int Index) {
  TCanvas3D* canvas = FParentChart->PanelCanvas();
  int dx, dy;
  ExplodeOffset(Index, dx, dy);
  const TPieAngle& arc = FSliceArcs[static_cast<size_t>(Index)];
  const double s = arc.StartAngle, e = arc.EndAngle;
  if (FParentChart->View3D()) {
    canvas->Pie3D(RingCenterX + dx, RingCenterY - dy, RadiusX, RadiusY, StartZ, SliceTopDepth(Index),
                  s + RotationRadians, e + RotationRadians, FDark3D, DrawAllSides, FDonutPercent,
                  FCircleGradient->Visible() ? FCircleGradient.get() : nullptr);
  } else if (FDonutPercent <= 0) {
    const TPoint end = PointOnCircle(e, RadiusX, RadiusY);
    // Equal start and end pixels mean either a slice too thin to see or a whole circle, and Pie2D
    // gets the same points for both. A single point or a span over 1 radian tells the whole
    // circle; a thin slice is skipped, as it would otherwise fill the pie.
    if (end.X != ArcStartX || end.Y != ArcStartY || PointCount() == 1 || e - s > 1) {
      canvas->Pie2D(RingBounds.Left + dx, RingBounds.Top - dy, RingBounds.Right + dx, RingBounds.Bottom - dy,
                    ArcStartX + dx, ArcStartY - dy, end.X + dx, end.Y - dy);
      // The unmoved end is kept, because the next slice adds its own offset.
      ArcStartX = end.X;
      ArcStartY = end.Y;
    }
  } else {
    canvas->Donut(RingCenterX + dx, RingCenterY - dy, RadiusX, RadiusY, s + RotationRadians, e + RotationRadians,
                  FDonutPercent);
  }
}

void TPieSeries::DrawPointMark(int Index, const std::string& Text, TSeriesMarkPosition& Position) {
  if (IsGroupedSlice(Index)) return;
  int rx, ry;
  ExplodedRadii(Index, rx, ry);
  EnsureSliceArcs();
  double a = FSliceArcs[static_cast<size_t>(Index)].MidAngle;
  if (FParentChart->PanelCanvas()->RendersWithoutGdi()) {
    FMarks->ZPosition = StartZ;
    // The GL canvas's slices start a quarter turn further round.
    a += 3 * M_PI / 2;
  } else {
    FMarks->ZPosition = SliceTopDepth(Index);
  }
  TMarksCallout* c = FMarks->Callout();
  const int l = c->Length(), d = c->Distance();
  Position.ArrowFix = true;
  // The callout line runs outwards along the slice's middle. With a radius of 100, a length of 8
  // and a distance of 0 it goes from 100 to 108; a slice moved out by 30 percent has it from 130
  // to 138.
  Position.ArrowTo = PointOnCircle(a, rx + l + d, ry + l + d);
  Position.ArrowFrom = PointOnCircle(a, rx + d, ry + d);
  // The text box lies on the side of the arrow end that faces away from the centre, so it does not
  // cover the pie. Width and Height must be set before this.
  Position.LeftTop.X = Position.ArrowTo.X > RingCenterX ? Position.ArrowTo.X : Position.ArrowTo.X - Position.Width;
  Position.LeftTop.Y = Position.ArrowTo.Y > RingCenterY ? Position.ArrowTo.Y : Position.ArrowTo.Y - Position.Height;
  // Comes after the position is known and before the mark is drawn, so that it can still be
  // shifted away from marks placed earlier.
  if (FAutoMarkPosition) FMarks->AvoidOverlap(FirstVisible, Index, Position);
  TCircledSeries::DrawPointMark(Index, Text, Position);
}

// Finds the slice under a pixel by building each slice's outline as a polygon, projected at EndZ
// the way the chart is viewed. Returns -1 before the first draw, when there are no angles yet, or
// when no slice is hit.
int TPieSeries::SliceAtPoint(int X, int Y, bool WithExplode) {
  if (FSliceArcs.empty() || !FParentChart) return -1;
  TCanvas3D* canvas = FParentChart->PanelCanvas();
  const int n = std::min(PointCount(), static_cast<int>(FSliceArcs.size()));
  for (int i = 0; i < n; ++i) {
    if (IsGroupedSlice(i)) continue;
    const TPieAngle& arc = FSliceArcs[static_cast<size_t>(i)];
    int dx = 0, dy = 0;
    if (WithExplode) ExplodeOffset(i, dx, dy);
    std::vector<TPoint> poly;
    poly.reserve(32);
    auto add = [&](TPoint p) { poly.push_back(canvas->ProjectXYZ(p.X + dx, p.Y - dy, EndZ)); };
    add(PointOnCircle(arc.StartAngle, RadiusX, RadiusY));
    add(Point(RingCenterX, RingCenterY));
    // The slice's outline for hit testing: the centre and 30 points along the arc.
    const double step = (arc.EndAngle - arc.StartAngle) / 30;
    // Runs back from the end angle and stops one step short of the start, whose point was added
    // first. The polygon thus closes without a doubled corner.
    for (int k = 0; k < 30; ++k) add(PointOnCircle(arc.EndAngle - k * step, RadiusX, RadiusY));
    // A slice without width is passed over, since its outline is a mere line.
    if (arc.EndAngle > arc.StartAngle && PointInsidePolygon(Point(X, Y), poly)) return i;
  }
  return -1;
}

int TPieSeries::IndexAtPoint(int X, int Y) {
  const int base = TCircledSeries::IndexAtPoint(X, Y);
  return base >= 0 ? base : SliceAtPoint(X, Y, true);
}

// ---- Gallery ---------------------------------------------------------------------------

void TPieSeries::EnumGalleryStyles(const std::function<void(const std::string&)>& Proc) {
  TCircledSeries::EnumGalleryStyles(Proc);
  for (const std::string& t : {GrafMsgPatterns, GrafMsgExploded, GrafMsgShadow, GrafMsgMarks, GrafMsgSemiPie,
                               GrafMsgNoBorder, GrafMsgDarkBorder})
    Proc(t);
}

void TPieSeries::ApplyGalleryStyle(TChartSeries* Series, int Index) {
  auto* s = dynamic_cast<TPieSeries*>(Series);
  if (!s) return;
  switch (Index) {
    case 1: s->SetUsePatterns(true); break;
    case 2: s->SetExplodeBiggest(30); break;
    case 3:
      s->Shadow()->SetHorizSize(10);
      s->Shadow()->SetVertSize(10);
      break;
    case 4:
      s->Marks()->SetVisible(true);
      // The points are replaced by two with short labels, so that the marks stay readable in a
      // small preview.
      s->RemoveAllPoints();
      s->AddSingleValue(30, "A");
      s->AddSingleValue(72, "B");
      break;
    case 5: s->SetAngleSize(180); break;
    case 6: s->PiePen()->SetVisible(false); break;
    case 7: s->SetDarkPen(32); break;
    default: break;
  }
}

// The view for gallery previews, shared by SetupGalleryPreview and ApplyGallery3D. It is set
// directly on the chart, without the saved copy that SwitchChart3D keeps.
static void ApplyPieView(TCustomAxisPanel* Chart) {
  if (!Chart) return;
  TView3DOptions* v = Chart->View3DOptions();
  v->SetOrthogonal(false);
  v->SetRotation(0);
  v->SetElevation(305);
}

void TPieSeries::SetupGalleryPreview(bool Enabled) {
  TCircledSeries::SetupGalleryPreview(Enabled);
  LoadDemoData(8);
  if (FParentChart) FParentChart->SetChart3DPercent(75);
  // Without a callout line the marks sit close to the rim, which leaves more of the small preview
  // to the pie.
  FMarks->Callout()->SetLength(0);
  FMarks->SetDrawEvery(1);
  FCircleGradient->SetVisible(true);
  ApplyPieView(FParentChart);
  SetColorEachPoint(Enabled);
}

void TPieSeries::ApplyGallery3D(bool Value) {
  TCircledSeries::ApplyGallery3D(Value);
  ApplyPieView(FParentChart);
  // A flat preview shows a true circle, a 3D one may fill the area as an ellipse. SetCircled also
  // resets custom radii and passes the setting on to the matching series of the chart.
  SetCircled(!Value);
}
