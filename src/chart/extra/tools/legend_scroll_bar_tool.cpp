// The chart-drawn scroll bar, and the tool that pages the legend or the chart's pages with it.
#include "chart/extra/tools/legend_scroll_bar_tool.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "chart/core/texts.h"
#include "chart/core/utilities.h"
#include "chart/series/tools.h"
#include "platform/rtl/mathutils.h"
#include "platform/ui/application/enumnames.h"
#include "platform/ui/controls/uitypes.h"

// Paints a scroll bar over the finished chart and turns presses, thumb drags and timer ticks into
// position changes. Each paint asks CalcBounds for the box, then stores the thumb's pixels, and
// mouse handling tests against that last layout. Presses, repeats and drags all end in ScrollBy,
// which limits the step and calls the virtual SetPosition. The legend bar overrides the position,
// page and total queries to read them from the legend or the chart's pages, and hooks the legend's
// size to gain room.
const TEnumInfo& GrafScrollBarDrawStyleEnumInfo() { return EnumNamesOf<TGrafScrollBarDrawStyle>(); }

namespace {
// The shortest repeat interval of a held button, milliseconds.
// Holding an arrow scrolls every 50 ms, after the InitialDelay.
constexpr unsigned RepeatInterval = 50;
}  // namespace

// ---- Base bar ---------------------------------------------------------------------------------

ZV_CLASS_IMPL(TGrafScrollBar, TGrafCustomTool)

void TGrafScrollBar::DeclareProperties(TClassInfo& c) {
  using T = TGrafScrollBar;
  // The defaults given in this list equal the field initialisers in the class, such as 250 for
  // InitialDelay and 18 for Size, so a change to one needs the same change in the other.
  c.Object<T, TChartBrush>("ArrowBrush", &T::ArrowBrush, &T::SetArrowBrush);
  c.Boolean<T>("AutoRepeat", &T::AutoRepeat, &T::SetAutoRepeat, true);
  c.Integer<T>("BackColor", &T::BackColor, &T::SetBackColor, clScrollBar);
  c.Enum<T>("Bevel", BevelCutEnumInfo(), &T::Bevel, &T::SetBevel, bvRaised);
  c.Object<T, TChartBrush>("Brush", &T::Brush, &T::SetBrush);
  c.Enum<T>("DrawStyle", GrafScrollBarDrawStyleEnumInfo(), &T::DrawStyle, &T::SetDrawStyle, dsAlways);
  c.Object<T, TGrafGradient>("Gradient", &T::Gradient, &T::SetGradient);
  c.Integer<T>("InitialDelay", &T::InitialDelay, &T::SetInitialDelay, 250);
  c.Integer<T>("MinThumbSize", &T::MinThumbSize, &T::SetMinThumbSize, 4);
  c.Object<T, TChartPen>("Pen", &T::Pen, &T::SetPen);
  c.Integer<T>("Size", &T::Size, &T::SetSize, 18);
  c.Object<T, TChartBrush>("ThumbBrush", &T::ThumbBrush, &T::SetThumbBrush);
  PublishToolEvent(c, "OnChangeSize", &T::OnChangeSize);
  PublishToolEvent(c, "OnScrolled", &T::OnScrolled);
  PublishToolEvent(c, "OnSetPosition", &T::OnSetPosition);
}

TGrafScrollBar::TGrafScrollBar(TComponent* AOwner) : TGrafCustomTool(AOwner) {
  TNotifyEvent change = [this](TObject* Sender) { PartChanged(Sender); };
  FArrowBrush = std::make_unique<TChartBrush>(change);
  FThumbBrush = std::make_unique<TChartBrush>(change);
  FThumbBrush->SetColor(clSilver);
  FThumbBrush->ColorDefault = clSilver;
  FGradient = std::make_unique<TGrafGradient>(change);
  Brush()->SetColor(clWhite);
  Brush()->ColorDefault = clWhite;
  Pen()->SetColor(clWindowFrame);
  Pen()->ColorDefault = clWindowFrame;
}

TGrafScrollBar::~TGrafScrollBar() {
  // Virtual calls made here no longer reach a derived class, so a subclass with its own detaching
  // work must do it in its own destructor.
  if (FParentChart) SetParentChart(nullptr);
}

std::string TGrafScrollBar::ToolTypeName() const { return "Scrollbar"; }

void TGrafScrollBar::SetBevel(TBevelCut Value) {
  if (FBevel == Value) return;
  FBevel = Value;
  RequestRedraw();
}

void TGrafScrollBar::SetDrawStyle(TGrafScrollBarDrawStyle Value) {
  if (FDrawStyle == Value) return;
  FDrawStyle = Value;
  RequestRedraw();
}

void TGrafScrollBar::SetSize(int Value) {
  if (FSize == Value) return;
  FSize = Value;
  RequestRedraw();
  if (OnChangeSize) OnChangeSize(this);
}

double TGrafScrollBar::CalcPositionDelta(int New, int Old) {
  if (New == Old) return 0;
  // The track is as long as the extent DrawBar scales the thumb by, so the thumb keeps up with the
  // mouse. With 40 items on a 200 pixel track, a drag of 10 pixels gives 2 items.
  const TRect track = TrackRect();
  const int length = FHorizontal ? track.Width() : track.Height();
  if (length <= 0) return 0;
  const double d = static_cast<double>(GetTotal()) * std::abs(New - Old) / length;
  return New < Old ? -d : d;
}

void TGrafScrollBar::SetPosition(int Value) {
  ChangeInteger(FPosition, Value);
  // Fires on each call, even when Value is already the position.
  if (OnSetPosition) OnSetPosition(this, Value);
}

// Leaves the box as it was; a subclass that places the bar has to fill it in.
bool TGrafScrollBar::CalcBounds(TRect&) { return GetTotal() > 0; }

TRect TGrafScrollBar::BarRect() const {
  const TRect& R = FBounds;
  // A lying bar hangs below the box, overlapping its last pixel row, while an upright one takes
  // the strip just inside the box's right edge. Both are FSize + 1 pixels thick.
  if (FHorizontal) return {R.Left, R.Bottom - 1, R.Right, R.Bottom + FSize};
  return {R.Right - FSize - 1, R.Top, R.Right, R.Bottom};
}

TRect TGrafScrollBar::TrackRect() const {
  TRect r = BarRect();
  if (FHorizontal) {
    r.Left += FSize;
    r.Right -= FSize;
  } else {
    r.Top += FSize;
    r.Bottom -= FSize;
  }
  return r;
}

TRect TGrafScrollBar::FirstButtonRect() const {
  const TRect& R = FBounds;
  if (FHorizontal) return {R.Left, R.Bottom, R.Left + FSize, R.Bottom + FSize};
  return {R.Right - FSize - 1, R.Top, R.Right, R.Top + FSize};
}

TRect TGrafScrollBar::SecondButtonRect() const {
  const TRect& R = FBounds;
  if (FHorizontal) return {R.Right - FSize, R.Bottom, R.Right, R.Bottom + FSize};
  return {R.Right - FSize - 1, R.Bottom - FSize, R.Right, R.Bottom};
}

TRect TGrafScrollBar::ThumbRect() const {
  const TRect& R = FBounds;
  if (FHorizontal) {
    // A thumb of under two pixels still shows.
    // A thumb squeezed to a line is widened by a pixel so it still shows.
    const int right = FThumbEnd - FThumbStart < 2 ? FThumbEnd + 1 : FThumbEnd;
    return {FThumbStart, R.Bottom, right, R.Bottom + FSize};
  }
  return {R.Right - FSize, FThumbStart, R.Right, FThumbEnd};
}

void TGrafScrollBar::HandleChartEvent(int Code) {
  TGrafCustomTool::HandleChartEvent(Code);
  if (Code == cteAfterDraw) DrawBar();
}

void TGrafScrollBar::DrawBar() {
  // CalcBounds must come first: the part boxes below are all worked out from FBounds, and an
  // override may also set FHorizontal.
  if (!FParentChart || !CalcBounds(FBounds)) return;
  TCanvas3D* canvas = FParentChart->PanelCanvas();
  const int S = FSize;
  canvas->ApplyBrush(Brush(), Brush()->Color());
  canvas->ApplyPen(Pen());
  const TRect bar = BarRect();
  if (FGradient->Visible()) {
    FGradient->DrawInRect(canvas, bar);
    // With a clear brush the rectangle below adds only the outline and does not paint over the
    // gradient.
    canvas->CanvasBrush()->SetStyle(bsClear);
  }
  canvas->RectangleOfRect(bar);
  canvas->ApplyBrush(Brush(), Brush()->Color());
  const TRect first = FirstButtonRect(), second = SecondButtonRect();
  canvas->RectangleOfRect(first);
  canvas->RectangleOfRect(second);

  // Arrow triangles: grey while pressed or at their end of the range.
  // The arrow glyphs keep a sixth of the bar's size clear at each side.
  const int m = S / 6;
  canvas->CanvasPen()->SetStyle(psClear);
  const TColor grey = static_cast<TColor>(RGB(128, 128, 128));
  auto fill = [&](bool greyed) {
    if (greyed) {
      canvas->CanvasBrush()->SetBitmap(nullptr);
      canvas->CanvasBrush()->SetStyle(bsSolid);
      canvas->CanvasBrush()->SetColor(grey);
    } else {
      canvas->ApplyBrush(FArrowBrush.get(), FArrowBrush->Color());
    }
  };
  TPoint a[3], b[3];
  if (FHorizontal) {
    const int L = first.Left, T = first.Top, B = first.Bottom;
    a[0] = {L + m, T + S / 2};
    a[1] = {L + S - m, T + m};
    a[2] = {L + S - m, B - m};
    const int R2 = second.Right, T2 = second.Top, B2 = second.Bottom;
    b[0] = {R2 - m, T2 + S / 2};
    b[1] = {R2 + m - S, T2 + m};
    b[2] = {R2 + m - S, B2 - m};
  } else {
    const int L = first.Left, T = first.Top;
    // With a bar of 18, m is 3: the tip lies 3 pixels below the button's top and the base 12 below
    // it.
    a[0] = {L + m, T + S - 2 * m};
    a[1] = {L + S / 2, T + m};
    a[2] = {L + S - m, T + S - 2 * m};
    const int bottom = FBounds.Bottom;
    b[0] = {L + m, bottom + 2 * m - S};
    b[1] = {L + S / 2, bottom - m};
    b[2] = {L + S - m, bottom + 2 * m - S};
  }
  fill(FFirstPressed || GetPosition() == 0);
  canvas->Polygon(a);
  // The last position is the one that still fills a page: with 25 items and 10 shown, the arrow
  // turns grey at 15.
  fill(FSecondPressed || GetTotal() - GetPageSize() == GetPosition());
  canvas->Polygon(b);

  canvas->ApplyBrush(FThumbBrush.get(), FThumbBrush->Color());
  canvas->ApplyPen(Pen());
  const int total = GetTotal();
  // Without items there is no scale, and the division below would be by zero.
  if (total == 0) return;
  const int extent = FHorizontal ? FBounds.Width() : FBounds.Height();
  // Pixels per item between the two buttons. A box 236 long with buttons of 18 leaves 200, so 40
  // items get 5 pixels each; a page of 10 makes a thumb of 50, and position 8 starts it 40 pixels
  // past the first button.
  const double ratio = static_cast<double>(extent - 2 * S) / total;
  FThumbLength = std::max(static_cast<int>(Round(GetPageSize() * ratio)), FMinThumbSize);
  FThumbStart = (FHorizontal ? FBounds.Left : FBounds.Top) + static_cast<int>(Round(GetPosition() * ratio)) + S;
  FThumbEnd = FThumbStart + FThumbLength + 1;
  TRect thumb = ThumbRect();
  canvas->RectangleOfRect(thumb);
  if (FBevel != bvNone) {
    thumb.Right -= 1;
    PaintBevel(canvas, FBevel, thumb, 0, 1);
  }
}

void TGrafScrollBar::MouseDownAt(TPoint P) {
  // Kept for the repeat timer, which replays the press here, and as the point a thumb drag is
  // measured from.
  FLastPoint = P;
  FDragging = FFirstPressed = FSecondPressed = false;
  double delta = 0;
  if (PtInRect(FirstButtonRect(), P)) {
    FFirstPressed = true;
    delta = -1;
  } else if (PtInRect(SecondButtonRect(), P)) {
    FSecondPressed = true;
    delta = 1;
  } else if (PtInRect(ThumbRect(), P)) {
    // A press on the thumb only starts a drag; the scrolling is left to the mouse moves.
    FDragging = true;
    return;
  } else if (PtInRect(BarRect(), P)) {
    const int c = FHorizontal ? P.X : P.Y;
    if (c < FThumbStart) delta = -GetLargeChange();
    else if (c > FThumbEnd) delta = GetLargeChange();
    else return;
  } else {
    return;
  }
  ScrollBy(delta, true);
}

void TGrafScrollBar::ScrollBy(double Delta, bool AllowRepeat) {
  const int position = GetPosition();
  double next;
  if (Delta >= 0) {
    const int last = GetTotal() - GetPageSize();
    // Stops a forward step at the last full page: with 20 items, 10 shown and position 9, a step
    // of 5 gives 10.
    next = position + Delta - 1 < last ? position + Delta : last;
  } else {
    Delta = std::max(Delta, -static_cast<double>(position));
    // At position 0 the limited step is 0, so a backward press leaves here without events and
    // without arming the timer.
    if (Delta + 1 >= position) return;
    next = position + Delta;
  }
  SetPosition(static_cast<int>(Round(next)));
  if (OnScrolled) OnScrolled(this);
  if (AllowRepeat && FAutoRepeat) {
    if (!FTimer) {
      FTimer = new TTimer(this);
      // Kept off until its handler and interval are set.
      FTimer->SetEnabled(false);
      FTimer->SetOnTimer([this](TObject*) { TimerTick(); });
    }
    // Every repeating press sets the long first delay again; TimerTick shortens it afterwards.
    FTimer->SetInterval(static_cast<unsigned>(std::max(FInitialDelay, 0)));
    FTimer->SetEnabled(true);
  }
}

void TGrafScrollBar::TimerTick() {
  // Replaying the press tests the parts afresh, so paging along the track stops once the redrawn
  // thumb lies under the held point, and the press becomes a thumb drag. The replay must precede
  // the interval change because it sets InitialDelay again. A delay already under 50 ms is kept.
  MouseDownAt(FLastPoint);
  if (FTimer && FTimer->Interval() > RepeatInterval) FTimer->SetInterval(RepeatInterval);
}

void TGrafScrollBar::HandleMouseEvent(int Kind, TMouseButton Button, TShiftState Shift, int X, int Y) {
  TGrafCustomTool::HandleMouseEvent(Kind, Button, Shift, X, Y);
  const TPoint p{X, Y};
  if (Kind == cmeDown) {
    MouseDownAt(p);
  } else if (Kind == cmeMove) {
    if (!FDragging) return;
    const double delta = CalcPositionDelta(FHorizontal ? X : Y, FHorizontal ? FLastPoint.X : FLastPoint.Y);
    if (std::abs(delta) >= 1) {
      ScrollBy(delta, false);
      // Moves only forward with a scroll of at least one item, so that smaller mouse moves add up
      // until they amount to one.
      FLastPoint = p;
    }
  } else if (Kind == cmeUp) {
    FDragging = FFirstPressed = FSecondPressed = false;
    if (FTimer) FTimer->SetEnabled(false);
    // Repaints the arrow that was grey while pressed.
    RequestRedraw();
  }
}

// ---- Legend scroll bar ----------------------------------------------------------------------------

ZV_CLASS_IMPL_NOPROPS(TLegendScrollBar, TGrafScrollBar)

TLegendScrollBar::TLegendScrollBar(TComponent* AOwner) : TGrafScrollBar(AOwner) {}

TLegendScrollBar::~TLegendScrollBar() {
  // Unhooks while the chart is still known, since the hook holds a bare pointer to this bar.
  // SetParentChart below tries again, which finds nothing and does no harm.
  RemoveHook(FParentChart);
  if (FParentChart) SetParentChart(nullptr);
}

std::string TLegendScrollBar::ToolTypeName() const { return GrafMsgExLegendScrollbar; }

void TLegendScrollBar::TSizeHook::operator()(TCustomChartLegend* Legend, int& Size) const {
  if (Bar->FPreviousHook) Bar->FPreviousHook(Legend, Size);
  // Works on a copy so that measuring the legend does not disturb the box of the last paint,
  // though CalcBounds still updates FLegend and FHorizontal.
  TRect r = Bar->FBounds;
  // The extra pixel matches the full thickness BarRect gives the bar.
  if (Bar->Active() && Bar->CalcBounds(r)) Size += Bar->Size() + 1;
}

void TLegendScrollBar::InstallHook(TCustomAxisPanel* Chart) {
  auto* chart = dynamic_cast<TCustomChart*>(Chart);
  if (!chart) return;
  // The newest bar sits at the head and keeps the hook it found. After bars A and B, the legend
  // holds B's hook and B holds A's.
  FPreviousHook = std::move(chart->Legend()->SizeHook);
  chart->Legend()->SizeHook = TSizeHook{this};
}

// Takes this bar out of the chain wherever it sits in it.
void TLegendScrollBar::RemoveHook(TCustomAxisPanel* Chart) {
  auto* chart = dynamic_cast<TCustomChart*>(Chart);
  if (chart && chart->Legend()) {
    TLegendSizeHook* link = &chart->Legend()->SizeHook;
    // The walk ends at an empty hook or one that is not a scroll bar's, as target then gives null.
    while (const TSizeHook* hook = link->target<TSizeHook>()) {
      if (hook->Bar == this) {
        *link = std::move(FPreviousHook);
        // The assignment has replaced the object hook points into, so the loop must not use it
        // again.
        break;
      }
      link = &hook->Bar->FPreviousHook;
    }
  }
  FPreviousHook = nullptr;
  // The legend belongs to the chart being left; CalcBounds looks up the new one.
  FLegend = nullptr;
}

void TLegendScrollBar::SetParentChart(TCustomAxisPanel* Value) {
  if (Value == FParentChart) return;
  // Must run before the base call, while FParentChart still names the old chart.
  RemoveHook(FParentChart);
  TGrafScrollBar::SetParentChart(Value);
  if (ComponentState().Contains(csDestroying)) return;
  if (Value) {
    Value->Invalidate();
    InstallHook(Value);
  }
}

bool TLegendScrollBar::Paging() const { return FParentChart && FParentChart->MaxPointsPerPage() > 0; }

int TLegendScrollBar::GetPageSize() {
  if (Paging()) return 1;
  // Both ends count: items 5 to 14 make 10. Until CalcBounds has found the legend the answer is 0.
  return FLegend ? FLegend->LastRow - FLegend->FirstValue() + 1 : 0;
}

// While paging, the inherited quarter of a page size of 1 would come to 0 and a track click would
// not move.
int TLegendScrollBar::GetLargeChange() { return Paging() ? 1 : TGrafScrollBar::GetLargeChange(); }

int TLegendScrollBar::GetPosition() {
  if (Paging()) return FParentChart->Page() - 1;
  return FLegend ? FLegend->FirstValue() : 0;
}

void TLegendScrollBar::SetPosition(int Value) {
  // Positions count from 0 and pages from 1, so position 2 shows page 3.
  if (Paging()) FParentChart->SetPage(Value + 1);
  else if (FLegend) FLegend->SetFirstValue(Value);
  if (OnSetPosition) OnSetPosition(this, Value);
}

bool TLegendScrollBar::CalcBounds(TRect& R) {
  auto* chart = dynamic_cast<TCustomChart*>(FParentChart);
  if (!chart) return false;
  FLegend = chart->Legend();
  // A negative LastRow means no item was laid out, so there is nothing to scroll.
  if (!FLegend->Visible() || FLegend->LastRow < 0) return false;
  // Not needed while every item (or page) is shown.
  if (DrawStyle() == dsWhenNeeded) {
    const bool needed =
        Paging() ? FParentChart->PageCount() > 1
                 : FLegend->FirstValue() > 0 || FLegend->LastRow < FLegend->FirstValue() + FLegend->TotalRows - 1;
    if (!needed) return false;
  }
  FHorizontal = !FLegend->StacksVertically();
  R = FLegend->ShapeBox;
  return true;
}

int TLegendScrollBar::GetTotal() {
  if (Paging()) return FParentChart->PageCount();
  // TotalRows is taken as counting from the first shown item, so the items scrolled past are
  // added: 20 rows from item 5 on make 25.
  return FLegend ? FLegend->TotalRows + FLegend->FirstValue() : 0;
}
