// The up-down, track bar and scroll bar, each holding a whole number inside a range.
#include "platform/ui/controls/ranges.h"

#include <QScrollBar>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>

#include <algorithm>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/typednumber.h"
#include "platform/ui/application/enumnames.h"
#include "platform/ui/controls/extctrls.h"
#include "platform/ui/qt/qt_ui.h"

namespace {
// Holds whole numbers inside ranges in three controls. The up-down paints its own two buttons and
// can be tied to another control, whose text then tells its position and whose arrow keys step it
// through a wrapped window procedure. The track bar and the scroll bar keep their values in fields
// and push them to a Qt widget in SyncWidget, with FSyncing set so that the widget's signals are
// not taken for the user's. The user's actions come back through those signals to TTrackBarAccess
// and TScrollBarAccess, which update the position and raise the events.
template <class W>
W* RangesWidgetOf(const TWinControl* c) {
  return c->Impl() ? qobject_cast<W*>(c->Impl()->Widget.data()) : nullptr;
}

// A held up-down button steps again after this long, then at the faster pace.
constexpr unsigned kRepeatDelay = 400;
constexpr unsigned kRepeatPace = 100;
}  // namespace

// ---------------------------------------------------------------------------
// TUpDown

// The associate's window procedure while it is associated: its arrow keys
// press the buttons. Owner is cleared when the up-down lets go.
struct TUpDown::THook {
  TUpDown* Owner = nullptr;
  // The window procedure found on the associate; messages the up-down does not take go on to it,
  // and Unhook puts it back.
  std::function<void(TMessage&)> Old;
};

ZV_CLASS_IMPL(TUpDown, TCustomControl)

void TUpDown::DeclareProperties(TClassInfo& c) {
  const TEnumInfo& align = EnumNamesOf<TUDAlignButton>();
  const TEnumInfo& orientation = EnumNamesOf<TUDOrientation>();
  c.Integer<TUpDown>("Min", &TUpDown::Min, &TUpDown::SetMin, 0);
  c.Integer<TUpDown>("Max", &TUpDown::Max, &TUpDown::SetMax, 100);
  c.Integer<TUpDown>("Increment", &TUpDown::Increment, &TUpDown::SetIncrement, 1);
  c.Integer<TUpDown>("Position", &TUpDown::Position, &TUpDown::SetPosition, 0);
  c.Enum<TUpDown>("AlignButton", align, &TUpDown::AlignButton, &TUpDown::SetAlignButton, udRight);
  c.Enum<TUpDown>("Orientation", orientation, &TUpDown::Orientation, &TUpDown::SetOrientation, udVertical);
  c.Boolean<TUpDown>("Wrap", &TUpDown::Wrap, &TUpDown::SetWrap, false);
  c.Boolean<TUpDown>("Thousands", &TUpDown::Thousands, &TUpDown::SetThousands, true);
  c.Boolean<TUpDown>("ArrowKeys", &TUpDown::ArrowKeys, &TUpDown::SetArrowKeys, true);
}

TUpDown::TUpDown(TComponent* AOwner) : TCustomControl(AOwner) {
  // No click of its own: OnClick tells the button.
  FControlStyle = {csCaptureMouse, csOpaque, csFixedWidth, csFixedHeight};
  FWidth = 16;
  FHeight = 24;
  FColor = clBtnFace;
  FParentColor = false;
}

TUpDown::~TUpDown() {
  Destroying();
  // The associate may outlive the up-down, so it gets its own window procedure back here.
  Unhook();
}

void TUpDown::CreateWnd() {
  TCustomControl::CreateWnd();
  // The buttons never take the focus from the edit they step.
  Impl()->Widget->setFocusPolicy(Qt::NoFocus);
}

// Min may lie above Max, while std::clamp needs ordered bounds. With Min 10 and Max 0, a value of
// 12 becomes 10.
int TUpDown::Clamped(int v) const { return std::clamp(v, std::min(FMin, FMax), std::max(FMin, FMax)); }

std::string TUpDown::PositionText(int v) const {
  // Widened before the sign is turned, since the lowest int has no positive counterpart in an int.
  const std::string digits = std::to_string(v < 0 ? -static_cast<long long>(v) : static_cast<long long>(v));
  std::string t = v < 0 ? "-" : "";
  for (size_t i = 0; i < digits.size(); ++i) {
    // A comma goes in where the digits still to come are a multiple of three: in 1234567 before i
    // = 1 (6 left) and i = 4 (3 left), giving 1,234,567.
    if (FThousands && i > 0 && (digits.size() - i) % 3 == 0) t += ',';
    t += digits[i];
  }
  return t;
}

int TUpDown::Position() const {
  if (!FAssociate) return FPosition;
  // As the window system's up-down does, the position is what the edit
  // shows now: its own text (grouped by thousands), or what the user typed,
  // read whole as every typed number is; a text that does not read leaves
  // the last position.
  const std::string t = FAssociate->Text();
  // The text this control wrote itself needs no reading, thousands separators included.
  if (t == PositionText(FPosition)) return FPosition;
  const TTypedNumber read = ReadTypedNumber(t, TNumberRule::Integer());
  // Updates the remembered position but leaves the text as typed: with Max 100 a typed 150 reads
  // as 100 while the edit goes on showing 150 until the position is next shown.
  if (read.Ok) FPosition = Clamped(static_cast<int>(read.Value));
  return FPosition;
}

void TUpDown::ShowPosition() {
  if (FAssociate) FAssociate->SetText(PositionText(FPosition));
}

void TUpDown::SetPosition(int v) {
  // Setting the position from code asks and tells nobody; OnChanging and OnClick belong to Press.
  FPosition = Clamped(v);
  ShowPosition();
}

void TUpDown::SetMin(int v) {
  FMin = v;
  // Going through Position() picks up a number the user has typed, which is then clamped to the
  // new bound and written back.
  SetPosition(Position());
}

void TUpDown::SetMax(int v) {
  FMax = v;
  SetPosition(Position());
}

void TUpDown::SetThousands(bool v) {
  if (FThousands == v) return;
  // Read before the flag changes, because Position() compares the text with one formatted by the
  // current setting.
  const int p = Position();
  FThousands = v;
  SetPosition(p);
}

void TUpDown::SetOrientation(TUDOrientation v) {
  if (FOrientation == v) return;
  FOrientation = v;
  Invalidate();
}

void TUpDown::Unhook() {
  if (!FHook) return;
  // A copy of the hooking lambda may still be held elsewhere; with no owner it just passes
  // messages on to Old.
  FHook->Owner = nullptr;
  if (FAssociate) {
    FAssociate->WindowProc = FHook->Old;
    FAssociate->RemoveFreeNotification(this);
  }
  FHook.reset();
}

void TUpDown::SetAssociate(TWinControl* v) {
  if (v == FAssociate) return;
  if (v == this) throw EInvalidOperation("An up-down cannot be associated with itself");
  Unhook();
  FAssociate = v;
  if (!v) return;
  // Asks to be told when the associate is destroyed, so that Notification can drop the pointer.
  v->FreeNotification(this);
  FHook = std::make_shared<THook>();
  FHook->Owner = this;
  FHook->Old = v->WindowProc;
  // The lambda shares ownership of the hook, so Owner and Old stay readable after the up-down has
  // let go of it.
  std::shared_ptr<THook> hook = FHook;
  v->WindowProc = [hook](TMessage& M) {
    TUpDown* ud = hook->Owner;
    if (ud && M.Msg == WM_KEYDOWN && ud->FArrowKeys && (M.WParam == VK_UP || M.WParam == VK_DOWN)) {
      // The arrow is swallowed even when the up-down is disabled or OnChanging refuses, so it does
      // not reach the associate's own handling.
      if (ud->Enabled()) ud->Press(M.WParam == VK_UP ? btNext : btPrev);
      return;
    }
    // Copied to the stack: a handler run by this message may replace WindowProc, which destroys
    // the lambda and may take the hook with it during the call.
    const std::function<void(TMessage&)> old = hook->Old;
    if (old) old(M);
    // Added after the old procedure has set its answer. Without this flag, dialog navigation could
    // use up the arrows before they arrive as WM_KEYDOWN.
    if (ud && M.Msg == WM_GETDLGCODE && ud->FArrowKeys) M.Result |= DLGC_WANTARROWS;
  };
  // The up-down takes its room out of the edit, beside it on the same parent.
  if (!FParent && v->Parent()) SetParent(v->Parent());
  if (FParent == v->Parent()) {
    const TRect r = v->BoundsRect();
    // Leaves the associate at least one pixel where it has any width. An edit 100 wide at left 10
    // with an up-down of 16 on the right shrinks to 84, and the up-down goes to 94.
    const int w = std::min(FWidth, std::max(r.Width() - 1, 0));
    if (FAlignButton == udRight) {
      v->SetBounds(r.Left, r.Top, r.Width() - w, r.Height());
      SetBounds(r.Right - w, r.Top, w, r.Height());
    } else {
      v->SetBounds(r.Left + w, r.Top, r.Width() - w, r.Height());
      SetBounds(r.Left, r.Top, w, r.Height());
    }
  }
  // The associate's earlier text is overwritten with the position, not read as one.
  ShowPosition();
}

void TUpDown::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomControl::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FAssociate) {
    // The associate is going away, so unlike in Unhook its window procedure is not restored; the
    // hook is just cut off from this up-down.
    if (FHook) FHook->Owner = nullptr;
    FHook.reset();
    FAssociate = nullptr;
  }
}

bool TUpDown::CanChange() {
  bool allow = true;
  if (OnChanging) OnChanging(this, allow);
  return allow;
}

void TUpDown::Click(TUDBtnType Button) {
  if (OnClick) OnClick(this, Button);
}

void TUpDown::Press(TUDBtnType Button) {
  // OnChanging is asked before the position is worked out, and OnClick comes after it is set. A
  // press at the end of the range still fires OnClick.
  if (!CanChange()) return;
  const int lo = std::min(FMin, FMax), hi = std::max(FMin, FMax);
  const long long step = Button == btNext ? FIncrement : -static_cast<long long>(FIncrement);
  // Summed in 64 bits, so a step near the limits of int does not overflow before it is compared.
  // In 0 .. 100 with Increment 5, a step up from 98 wants 103: with Wrap it lands on 0, without on
  // 100. The excess is not carried over.
  const long long wanted = Position() + step;
  int next;
  if (wanted > hi) next = FWrap ? lo : hi;
  else if (wanted < lo) next = FWrap ? hi : lo;
  else next = static_cast<int>(wanted);
  SetPosition(next);
  Click(Button);
}

TUDBtnType TUpDown::ButtonAt(int X, int Y) const {
  // The upper half steps up: with a height of 24, Y 0 to 11 is btNext and 12 to 23 btPrev. Lying
  // on its side, the right half steps up.
  if (FOrientation == udVertical) return Y < FHeight / 2 ? btNext : btPrev;
  return X >= FWidth / 2 ? btNext : btPrev;
}

void TUpDown::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TCustomControl::MouseDown(Button, Shift, X, Y);
  if (Button != mbLeft || !Enabled()) return;
  const TUDBtnType b = ButtonAt(X, Y);
  FPressed = b;
  Invalidate();
  // The timer is made on the first press and reused. It has no owner component; FRepeat frees it.
  if (!FRepeat) {
    FRepeat = std::make_unique<TTimer>(nullptr);
    FRepeat->SetEnabled(false);
    FRepeat->SetOnTimer([this](TObject*) {
      if (FPressed < 0) {
        StopRepeat();
        return;
      }
      // The first tick comes after the long delay and switches to the short one for the ticks that
      // follow.
      FRepeat->SetInterval(kRepeatPace);
      Press(static_cast<TUDBtnType>(FPressed));
    });
  }
  FRepeat->SetInterval(kRepeatDelay);
  // Started before the first step: if a handler in Press disables the control, StopRepeat then
  // finds a running timer to stop. The other way round the timer would start after the stop.
  FRepeat->SetEnabled(true);
  Press(b);
}

void TUpDown::StopRepeat() {
  if (FRepeat) FRepeat->SetEnabled(false);
  // Also called when no button is held, so the repaint is kept for a real release.
  if (FPressed >= 0) {
    FPressed = -1;
    Invalidate();
  }
}

void TUpDown::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (Button == mbLeft) StopRepeat();
  TCustomControl::MouseUp(Button, Shift, X, Y);
}

void TUpDown::WMCancelMode(TMessage& M) {
  StopRepeat();
  TCustomControl::WMCancelMode(M);
}

void TUpDown::CMEnabledChanged(TMessage& M) {
  if (!FEnabled) StopRepeat();
  TCustomControl::CMEnabledChanged(M);
  Invalidate();
}

void TUpDown::Paint() {
  TCanvas* canvas = Canvas();
  canvas->Pen()->SetStyle(psSolid);
  canvas->Pen()->SetWidth(1);
  canvas->Brush()->SetStyle(bsSolid);
  const bool vertical = FOrientation == udVertical;
  for (int half = 0; half < 2; ++half) {
    // half 0: the button that steps up (top or right), half 1: down (bottom or left).
    TRect b = vertical ? (half == 0 ? Rect(0, 0, FWidth, FHeight / 2) : Rect(0, FHeight / 2, FWidth, FHeight))
                       : (half == 0 ? Rect(FWidth / 2, 0, FWidth, FHeight) : Rect(0, 0, FWidth / 2, FHeight));
    const bool down = FPressed == (half == 0 ? btNext : btPrev);
    // A held button has its light and shadow edges swapped and its arrow moved by one pixel, so it
    // looks pushed in.
    Frame3D(canvas, b, down ? clBtnShadow : clBtnHighlight, down ? clBtnHighlight : clBtnShadow, 1);
    canvas->Brush()->SetColor(FColor);
    canvas->FillRect(b);
    int cx = (b.Left + b.Right) / 2, cy = (b.Top + b.Bottom) / 2;
    if (down) {
      ++cx;
      ++cy;
    }
    canvas->Pen()->SetColor(FEnabled ? clBtnText : clGrayText);
    // A small triangle of 3 lines pointing the button's way.
    for (int i = 0; i < 3; ++i) {
      if (vertical) {
        // Line i is 2 * i + 1 pixels long, as LineTo leaves out its end point. With cy = 6 the up
        // arrow has 1, 3 and 5 pixels at y = 5, 6 and 7; the down arrow has them at 7, 6 and 5.
        const int y = half == 0 ? cy - 1 + i : cy + 1 - i;
        canvas->MoveTo(cx - i, y);
        canvas->LineTo(cx + i + 1, y);
      } else {
        const int x = half == 0 ? cx + 1 - i : cx - 1 + i;
        canvas->MoveTo(x, cy - i);
        canvas->LineTo(x, cy + i + 1);
      }
    }
  }
}

// ---------------------------------------------------------------------------
// TTrackBar

ZV_CLASS_IMPL(TTrackBar, TWinControl)

void TTrackBar::DeclareProperties(TClassInfo& c) {
  const TEnumInfo& orientation = EnumNamesOf<TTrackBarOrientation>();
  const TEnumInfo& tickStyle = EnumNamesOf<TTickStyle>();
  const TEnumInfo& tickMark = EnumNamesOf<TTickMark>();
  c.Integer<TTrackBar>("Min", &TTrackBar::Min, &TTrackBar::SetMin, 0);
  c.Integer<TTrackBar>("Max", &TTrackBar::Max, &TTrackBar::SetMax, 10);
  c.Integer<TTrackBar>("Position", &TTrackBar::Position, &TTrackBar::SetPosition, 0);
  c.Integer<TTrackBar>("Frequency", &TTrackBar::Frequency, &TTrackBar::SetFrequency, 1);
  c.Integer<TTrackBar>("PageSize", &TTrackBar::PageSize, &TTrackBar::SetPageSize, 2);
  c.Integer<TTrackBar>("LineSize", &TTrackBar::LineSize, &TTrackBar::SetLineSize, 1);
  c.Enum<TTrackBar>("Orientation", orientation, &TTrackBar::Orientation, &TTrackBar::SetOrientation, trHorizontal);
  c.Enum<TTrackBar>("TickStyle", tickStyle, &TTrackBar::TickStyle, &TTrackBar::SetTickStyle, tsAuto);
  c.Enum<TTrackBar>("TickMarks", tickMark, &TTrackBar::TickMarks, &TTrackBar::SetTickMarks, tmBottomRight);
  c.Method<TTrackBar, TNotifyEvent>(
      "OnChange", [](TTrackBar* o) { return static_cast<bool>(o->OnChange); },
      [](TTrackBar* o, TNotifyEvent e) { o->OnChange = std::move(e); });
}

TTrackBar::TTrackBar(TComponent* AOwner) : TWinControl(AOwner) {
  FControlStyle = {csCaptureMouse, csClickEvents, csDoubleClicks, csFixedHeight};
  FWidth = 150;
  FHeight = 45;
  FColor = clBtnFace;
  FTabStop = true;
}

namespace {
// The track bar's widget, telling where its thumb is.
class TSliderWidget : public QSlider {
public:
  // The thumb's place depends on the style, so the style is asked; initStyleOption is protected,
  // hence the subclass.
  QRect HandleRect() const {
    QStyleOptionSlider opt;
    initStyleOption(&opt);
    return style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, this);
  }
};
}  // namespace

struct TTrackBarAccess {
  static void FromWidget(TTrackBar* t, int v) {
    // Signals raised by SyncWidget, and a value the field already holds, are no news. Otherwise
    // the widget already shows v, so the field is set without syncing back.
    if (t->FSyncing || v == t->FPosition) return;
    t->FPosition = v;
    t->Changed();
  }
};

void TTrackBar::CreateWnd() {
  auto* w = new TSliderWidget;
  w->setFocusPolicy(Qt::StrongFocus);
  AttachWidget(this, w);
  // Needs the widget attached, since SyncWidget finds it through Impl(). It runs before the signal
  // is connected, so the starting values raise no OnChange.
  SyncWidget();
  std::shared_ptr<bool> alive = Impl()->Alive;
  QObject::connect(w, &QSlider::valueChanged, [this, alive](int v) {
    if (*alive) GuardEvent(this, [this, v] { TTrackBarAccess::FromWidget(this, v); });
  });
}

void TTrackBar::SyncWidget() {
  auto* w = RangesWidgetOf<QSlider>(this);
  if (!w) return;
  FSyncing = true;
  const bool vertical = FOrientation == trVertical;
  w->setOrientation(vertical ? Qt::Vertical : Qt::Horizontal);
  // The window system's vertical track bar has its minimum at the top.
  w->setInvertedAppearance(vertical);
  // The range goes in before the value, which the widget would otherwise clamp to its old range.
  // Setting the range may itself move the widget's value, and FSyncing hides that signal.
  w->setRange(FMin, FMax);
  w->setSingleStep(FLineSize);
  w->setPageStep(FPageSize);
  w->setValue(FPosition);
  QSlider::TickPosition ticks = QSlider::NoTicks;
  if (FTickStyle == tsAuto) {
    // Bottom-right marks sit below a horizontal bar and right of a vertical one.
    if (FTickMarks == tmBoth) ticks = QSlider::TicksBothSides;
    else if (FTickMarks == tmTopLeft) ticks = QSlider::TicksAbove;
    else ticks = QSlider::TicksBelow;
  }
  w->setTickPosition(ticks);
  // Kept at 1 or more, because Qt takes an interval of 0 as leave to choose one itself.
  w->setTickInterval(std::max(FFrequency, 1));
  FSyncing = false;
}

void TTrackBar::Changed() {
  if (OnChange) OnChange(this);
}

void TTrackBar::SetRange(int AMin, int AMax) {
  FMin = AMin;
  FMax = std::max(AMin, AMax);
  const int p = std::clamp(FPosition, FMin, FMax);
  const bool moved = p != FPosition;
  FPosition = p;
  SyncWidget();
  // Fired when the new range has forced the position to move, and after the widget is up to date,
  // so a handler sees both agree.
  if (moved) Changed();
}

void TTrackBar::SetMin(int v) {
  // A Min above Max pushes Max along: 0 .. 10 with Min set to 20 becomes 20 .. 20. SetMax does the
  // same downwards.
  if (v != FMin) SetRange(v, std::max(v, FMax));
}

void TTrackBar::SetMax(int v) {
  if (v != FMax) SetRange(std::min(v, FMin), v);
}

void TTrackBar::SetPosition(int v) {
  v = std::clamp(v, FMin, FMax);
  if (v == FPosition) return;
  FPosition = v;
  SyncWidget();
  Changed();
}

void TTrackBar::SetFrequency(int v) {
  FFrequency = v;
  SyncWidget();
}

void TTrackBar::SetTickStyle(TTickStyle v) {
  FTickStyle = v;
  SyncWidget();
}

void TTrackBar::SetTickMarks(TTickMark v) {
  FTickMarks = v;
  SyncWidget();
}

void TTrackBar::SetOrientation(TTrackBarOrientation v) {
  // Returning early matters here: setting the same orientation again would otherwise swap width
  // and height once more.
  if (v == FOrientation) return;
  FOrientation = v;
  // The bar turns round: width and height swap, as the class library does.
  if (!FComponentState.Contains(csLoading)) SetBounds(FLeft, FTop, FHeight, FWidth);
  SyncWidget();
}

void TTrackBar::SetPageSize(int v) {
  FPageSize = v;
  SyncWidget();
}

void TTrackBar::SetLineSize(int v) {
  FLineSize = v;
  SyncWidget();
}

void TTrackBar::WMGetDlgCode(TMessage& M) { M.Result = DLGC_WANTARROWS; }

void TTrackBar::WMLButtonDown(TMessage& M) {
  // A press beside the thumb (anywhere on the bar, not only on its thin
  // channel) moves it a page towards the press, as the window system's bar
  // does; the thumb itself is dragged by the widget.
  auto* w = dynamic_cast<TSliderWidget*>(RangesWidgetOf<QSlider>(this));
  if (w && FEnabled) {
    const QRect handle = w->HandleRect();
    const QPoint p(M.XPos(), M.YPos());
    if (!handle.contains(p)) {
      // The vertical bar has its minimum at the top, so a press below the thumb's centre asks for
      // a larger position, as one to the right does on a horizontal bar.
      const bool beyond = FOrientation == trVertical ? p.y() > handle.center().y() : p.x() > handle.center().x();
      TControl::WMLButtonDown(M);  // the capture and OnMouseDown, without the widget's own handling
      if (FImpl) FImpl->DefaultCalled = false;
      // SetPosition clamps the page step: from 9 in 0 .. 10, a page of 2 ends at 10.
      SetPosition(FPosition + (beyond ? FPageSize : -FPageSize));
      return;
    }
  }
  TWinControl::WMLButtonDown(M);
}

void TTrackBar::KeyDown(uint16_t& Key, TShiftState Shift) {
  // OnKeyDown goes first; a handler that sets Key to 0 leads to the default case, and the bar
  // stays put.
  TWinControl::KeyDown(Key, Shift);
  switch (Key) {
    case VK_LEFT:
    case VK_UP: SetPosition(FPosition - FLineSize); break;
    case VK_RIGHT:
    case VK_DOWN: SetPosition(FPosition + FLineSize); break;
    case VK_PRIOR: SetPosition(FPosition - FPageSize); break;
    case VK_NEXT: SetPosition(FPosition + FPageSize); break;
    case VK_HOME: SetPosition(FMin); break;
    case VK_END: SetPosition(FMax); break;
    default: return;
  }
  // Marks the key as used, so the widget does not move the thumb a second time.
  Key = 0;
}

// ---------------------------------------------------------------------------
// TScrollBar

ZV_CLASS_IMPL(TScrollBar, TWinControl)

void TScrollBar::DeclareProperties(TClassInfo& c) {
  const TEnumInfo& kind = EnumNamesOf<TScrollBarKind>();
  c.Enum<TScrollBar>("Kind", kind, &TScrollBar::Kind, &TScrollBar::SetKind, sbHorizontal);
  c.Integer<TScrollBar>("Max", &TScrollBar::Max, &TScrollBar::SetMax, 100);
  c.Integer<TScrollBar>("Min", &TScrollBar::Min, &TScrollBar::SetMin, 0);
  c.Integer<TScrollBar>("PageSize", &TScrollBar::PageSize, &TScrollBar::SetPageSize, 0);
  c.Integer<TScrollBar>("Position", &TScrollBar::Position, &TScrollBar::SetPosition, 0);
  c.Integer<TScrollBar>("LargeChange", &TScrollBar::LargeChange, &TScrollBar::SetLargeChange, 1);
  c.Integer<TScrollBar>("SmallChange", &TScrollBar::SmallChange, &TScrollBar::SetSmallChange, 1);
  c.Method<TScrollBar, TNotifyEvent>(
      "OnChange", [](TScrollBar* o) { return static_cast<bool>(o->OnChange); },
      [](TScrollBar* o, TNotifyEvent e) { o->OnChange = std::move(e); });
}

TScrollBar::TScrollBar(TComponent* AOwner) : TWinControl(AOwner) {
  FControlStyle = {csFramed, csDoubleClicks, csOpaque};
  FWidth = 121;
  FHeight = GetSystemMetrics(SM_CYHSCROLL);
  FTabStop = true;
}

// The highest position at which a whole page still fits: with Max 100 and PageSize 10 it is 91,
// the page covering 91 to 100. A PageSize of 0 or 1 leaves Max itself, and the result does not
// drop below Min.
int TScrollBar::ThumbMax() const { return std::max(FMin, FMax - std::max(FPageSize - 1, 0)); }

struct TScrollBarAccess {
  // The user's action on the widget, before the widget takes its new place.
  static void Action(TScrollBar* s, QScrollBar* w, int action) {
    TScrollCode code;
    int pos = s->FPosition;
    switch (action) {
      case QAbstractSlider::SliderSingleStepAdd:
        code = scLineDown;
        pos += s->FSmallChange;
        break;
      case QAbstractSlider::SliderSingleStepSub:
        code = scLineUp;
        pos -= s->FSmallChange;
        break;
      case QAbstractSlider::SliderPageStepAdd:
        code = scPageDown;
        pos += s->FLargeChange;
        break;
      case QAbstractSlider::SliderPageStepSub:
        code = scPageUp;
        pos -= s->FLargeChange;
        break;
      case QAbstractSlider::SliderToMinimum:
        code = scTop;
        pos = s->FMin;
        break;
      case QAbstractSlider::SliderToMaximum:
        code = scBottom;
        pos = s->ThumbMax();
        break;
      case QAbstractSlider::SliderMove:
        code = scTrack;
        // While the thumb is dragged the widget's slider position is already the new one; the
        // steps above are reckoned from FPosition instead.
        pos = w->sliderPosition();
        break;
      default: return;
    }
    // A page of 20 from 80 in 0 .. 100 with PageSize 10 is cut from 100 to 91 before OnScroll sees
    // it.
    s->UserScroll(code, std::clamp(pos, s->FMin, s->ThumbMax()));
    // The widget goes where the scroll ended, OnScroll's answer included.
    if (s->HandleAllocated() && w->sliderPosition() != s->FPosition) {
      s->FSyncing = true;
      // Qt takes the slider position left here as its value once the signal returns, so this is
      // where a changed answer reaches the thumb.
      w->setSliderPosition(std::clamp(s->FPosition, s->FMin, s->ThumbMax()));
      s->FSyncing = false;
    }
  }
  static void Released(TScrollBar* s, QScrollBar* w) {
    // Letting go of the thumb reports twice: the place it was dropped at, then the end of the
    // scroll with the position that came out of the first report.
    s->UserScroll(scPosition, w->sliderPosition());
    s->UserScroll(scEndScroll, s->FPosition);
  }
  static void ValueChanged(TScrollBar* s, int v) {
    // After Action the widget's value normally matches FPosition and nothing is left to do; a
    // value that differs is taken over as the new position.
    if (s->FSyncing || v == s->FPosition) return;
    s->SetPosition(v);
  }
};

void TScrollBar::CreateWnd() {
  auto* w = new QScrollBar;
  w->setFocusPolicy(FTabStop ? Qt::StrongFocus : Qt::NoFocus);
  AttachWidget(this, w);
  SyncWidget();
  std::shared_ptr<bool> alive = Impl()->Alive;
  QObject::connect(w, &QScrollBar::actionTriggered, [this, w, alive](int action) {
    if (*alive && !FSyncing) GuardEvent(this, [this, w, action] { TScrollBarAccess::Action(this, w, action); });
  });
  QObject::connect(w, &QScrollBar::sliderReleased, [this, w, alive] {
    if (*alive) GuardEvent(this, [this, w] { TScrollBarAccess::Released(this, w); });
  });
  QObject::connect(w, &QScrollBar::valueChanged, [this, alive](int v) {
    if (*alive) GuardEvent(this, [this, v] { TScrollBarAccess::ValueChanged(this, v); });
  });
}

void TScrollBar::SyncWidget() {
  auto* w = RangesWidgetOf<QScrollBar>(this);
  if (!w) return;
  FSyncing = true;
  w->setOrientation(FKind == sbVertical ? Qt::Vertical : Qt::Horizontal);
  // The widget's range ends at the last thumb position, not at Max, because Qt counts the page as
  // lying beyond its maximum.
  w->setRange(FMin, ThumbMax());
  w->setSingleStep(std::max(FSmallChange, 1));
  // The thumb's length shows the page (the window system draws a small
  // thumb without one).
  w->setPageStep(std::max(FPageSize, 1));
  // The position may lie between ThumbMax and Max; the thumb then rests at its end while FPosition
  // keeps the value.
  w->setValue(std::clamp(FPosition, FMin, ThumbMax()));
  FSyncing = false;
}

void TScrollBar::SetKind(TScrollBarKind v) {
  if (v == FKind) return;
  FKind = v;
  // The bar turns round, so width and height swap; while loading, the bounds are left as they are.
  if (!FComponentState.Contains(csLoading)) SetBounds(FLeft, FTop, FHeight, FWidth);
  SyncWidget();
}

void TScrollBar::SetParams(int APosition, int AMin, int AMax) {
  // Checked before any field is written, so a refused call leaves the bar as it was.
  if (AMax < AMin || AMax < FPageSize) throw EInvalidOperation("Scroll bar property out of range");
  APosition = std::clamp(APosition, AMin, AMax);
  const bool moved = APosition != FPosition;
  FMin = AMin;
  FMax = AMax;
  FPosition = APosition;
  SyncWidget();
  // Comes after the fields and the widget are set, so an OnChange handler reads the new state; a
  // change of range that keeps the position fires nothing.
  if (moved) Change();
}

void TScrollBar::SetPageSize(int v) {
  if (v == FPageSize) return;
  // A page may cover all the values, both ends counted: 0 .. 100 holds 101, and a PageSize of 101
  // leaves 0 as the one thumb position.
  if (v < 0 || v > FMax - FMin + 1) throw EInvalidOperation("Scroll bar property out of range");
  FPageSize = v;
  SyncWidget();
}

void TScrollBar::Change() {
  if (OnChange) OnChange(this);
}

void TScrollBar::Scroll(TScrollCode ScrollCode, int& ScrollPos) {
  if (OnScroll) OnScroll(this, ScrollCode, ScrollPos);
}

void TScrollBar::UserScroll(TScrollCode Code, int Pos) {
  // Pos is this call's own copy, handed on by reference: OnScroll may change it, and the changed
  // value is the one set next.
  Scroll(Code, Pos);
  SetPosition(Pos);
}
