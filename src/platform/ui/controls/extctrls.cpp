// Panels with bevels and borders, and timers.
#include "platform/ui/controls/extctrls.h"

#include <QTimer>

#include <algorithm>

#include "platform/ui/qt/qt_ui.h"

// ---------------------------------------------------------------------------
// Panels

ZV_CLASS_IMPL_NOPROPS(TCustomPanel, TCustomControl)

void TCustomPanel::PublishProperties(TClassInfo& c, std::initializer_list<std::string> Names) {
  using P = TCustomPanel;
  // A name outside the six throws, so a misspelt entry in a descendant's list shows up as soon as
  // its properties are declared. The defaults given here equal the initial values of the fields in
  // the class; change both together.
  for (const std::string& name : Names) {
    if (SameIdent(name, "Alignment"))
      c.Enum<P>("Alignment", AlignmentEnumInfo(), &P::Alignment, &P::SetAlignment, taCenter);
    else if (SameIdent(name, "BevelInner"))
      c.Enum<P>("BevelInner", BevelCutEnumInfo(), &P::BevelInner, &P::SetBevelInner, bvNone);
    else if (SameIdent(name, "BevelOuter"))
      c.Enum<P>("BevelOuter", BevelCutEnumInfo(), &P::BevelOuter, &P::SetBevelOuter, bvRaised);
    else if (SameIdent(name, "BevelWidth")) c.Integer<P>("BevelWidth", &P::BevelWidth, &P::SetBevelWidth, 1);
    else if (SameIdent(name, "BorderWidth")) c.Integer<P>("BorderWidth", &P::BorderWidth, &P::SetBorderWidth, 0);
    else if (SameIdent(name, "BorderStyle"))
      c.Enum<P>("BorderStyle", BorderStyleEnumInfo(), &P::BorderStyle, &P::SetBorderStyle, bsNone);
    else throw EInvalidOperation("A panel has no property " + name + " to publish");
  }
}

TCustomPanel::TCustomPanel(TComponent* AOwner) : TCustomControl(AOwner) {
  FControlStyle = {csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption,
                   csOpaque,          csDoubleClicks, csReplicatable};
  FWidth = 185;
  FHeight = 41;
  FColor = clBtnFace;
  FParentColor = false;
}

TRect TCustomPanel::ClientRect() const {
  TRect r = TCustomControl::ClientRect();
  // Just the single border narrows the client area, by one pixel on each side. Bevels and border
  // width are painted inside it and do not reduce it.
  if (FBorderStyle == bsSingle) InflateRect(r, -1, -1);
  return r;
}

void TCustomPanel::Paint() {
  TCanvas* canvas = Canvas();
  // Starts from the whole control, since the border lies outside ClientRect. Each Frame3D call
  // draws a frame and shrinks r by its width, so the order runs from outside in. A 185 by 41 panel
  // with a single border, outer bevel 1, border width 2 and no inner bevel loses 4 per side,
  // leaving 177 by 33 to fill.
  TRect r = Rect(0, 0, FWidth, FHeight);
  auto colors = [](TBevelCut cut, TColor& top, TColor& bottom) {
    // Every cut except bvLowered gets the raised colours; bvNone is filtered out by the callers.
    top = cut == bvLowered ? clBtnShadow : clBtnHighlight;
    bottom = cut == bvLowered ? clBtnHighlight : clBtnShadow;
  };
  TColor top, bottom;
  if (FBorderStyle == bsSingle) Frame3D(canvas, r, clWindowFrame, clWindowFrame, 1);
  if (FBevelOuter != bvNone) {
    colors(FBevelOuter, top, bottom);
    Frame3D(canvas, r, top, bottom, FBevelWidth);
  }
  // The gap between the two bevels is a frame in the panel's own colour, so it looks like plain
  // surface.
  Frame3D(canvas, r, FColor, FColor, FBorderWidth);
  if (FBevelInner != bvNone) {
    colors(FBevelInner, top, bottom);
    Frame3D(canvas, r, top, bottom, FBevelWidth);
  }
  canvas->Brush()->SetColor(FColor);
  canvas->Brush()->SetStyle(bsSolid);
  canvas->FillRect(r);
  // A descendant that takes csSetCaption out of its style paints no caption. The clear brush keeps
  // the text from painting a background of its own.
  if (FControlStyle.Contains(csSetCaption) && !FText.empty()) {
    canvas->Brush()->SetStyle(bsClear);
    canvas->SetFont(FFont.get());
    unsigned flags = DT_EXPANDTABS | DT_VCENTER | DT_SINGLELINE;
    flags |= FAlignment == taLeftJustify ? DT_LEFT : FAlignment == taRightJustify ? DT_RIGHT : DT_CENTER;
    canvas->DrawText(FText, r, flags);
  }
}

void TCustomPanel::SetAlignment(TAlignment v) {
  if (FAlignment == v) return;
  FAlignment = v;
  Invalidate();
}

void TCustomPanel::SetBevelInner(TBevelCut v) {
  if (FBevelInner == v) return;
  FBevelInner = v;
  Realign();
  Invalidate();
}

void TCustomPanel::SetBevelOuter(TBevelCut v) {
  if (FBevelOuter == v) return;
  FBevelOuter = v;
  Realign();
  Invalidate();
}

void TCustomPanel::SetBevelWidth(int v) {
  if (FBevelWidth == v) return;
  FBevelWidth = v;
  Realign();
  Invalidate();
}

void TCustomPanel::SetBorderWidth(int v) {
  if (FBorderWidth == v) return;
  FBorderWidth = v;
  Realign();
  Invalidate();
}

void TCustomPanel::SetBorderStyle(TBorderStyle v) {
  if (FBorderStyle == v) return;
  FBorderStyle = v;
  Invalidate();
}

ZV_CLASS_IMPL(TPanel, TCustomPanel)

void TPanel::DeclareProperties(TClassInfo& c) {
  PublishProperties(c, {"Alignment", "BevelInner", "BevelOuter", "BevelWidth", "BorderStyle", "BorderWidth"});
}

// ---------------------------------------------------------------------------
// ExtctrlsTimers

struct TTimerImpl {
  // Stays empty until the timer first becomes active, so one that never runs needs no QTimer.
  std::unique_ptr<QTimer> Timer;
};

namespace {
std::vector<TTimer*>& ExtctrlsTimers() {
  // A function-local static exists from its first use, whatever the order of static
  // initialisation. The pointers are not owned: the constructor adds them and the destructor
  // removes them.
  static std::vector<TTimer*> v;
  return v;
}
}  // namespace

ZV_CLASS_IMPL(TTimer, TComponent)

void TTimer::DeclareProperties(TClassInfo& c) {
  c.Boolean<TTimer>("Enabled", &TTimer::Enabled, &TTimer::SetEnabled, true);
  c.Integer<TTimer>(
      "Interval", [](TTimer* t) { return static_cast<int64_t>(t->Interval()); },
      [](TTimer* t, int v) { t->SetInterval(static_cast<unsigned>(v)); }, 1000);
  c.Method<TTimer, TNotifyEvent>(
      "OnTimer", [](TTimer* t) { return static_cast<bool>(t->OnTimer()); },
      [](TTimer* t, TNotifyEvent e) { t->SetOnTimer(std::move(e)); });
}

TTimer::TTimer(TComponent* AOwner) : TComponent(AOwner), FImpl(std::make_unique<TTimerImpl>()) {
  // Nothing is started here: without a handler the timer is not active, and the setters start it
  // later.
  ExtctrlsTimers().push_back(this);
}

TTimer::~TTimer() {
  ExtctrlsTimers().erase(std::remove(ExtctrlsTimers().begin(), ExtctrlsTimers().end(), this), ExtctrlsTimers().end());
  // The timeout callback captures this, so the QTimer goes before the other members are destroyed.
  FImpl->Timer.reset();
}

const std::vector<TTimer*>& TTimer::AllTimers() { return ExtctrlsTimers(); }

// An interval of 0 means not running, whereas a QTimer with 0 would fire on every pass of the
// event loop.
bool TTimer::Active() const { return FEnabled && FInterval > 0 && static_cast<bool>(FOnTimer); }

// Brings the QTimer into line with the fields; each setter calls it after a change. Stopping keeps
// the QTimer for the next start.
void TTimer::UpdateTimer() {
  if (!Active()) {
    if (FImpl->Timer) FImpl->Timer->stop();
    return;
  }
  EnsureQtApplication();
  if (!FImpl->Timer) {
    FImpl->Timer = std::make_unique<QTimer>();
    // Connected once, on creation. Connecting at each start would make a single timeout fire the
    // handler several times.
    QObject::connect(FImpl->Timer.get(), &QTimer::timeout, [this] { GuardEvent(this, [this] { Timer(); }); });
  }
  // Starting a running QTimer begins its wait again: going from 1000 to 200 after 900 ms waits
  // another 200 ms.
  FImpl->Timer->start(static_cast<int>(FInterval));
}

void TTimer::SetEnabled(bool v) {
  if (FEnabled == v) return;
  FEnabled = v;
  UpdateTimer();
}

void TTimer::SetInterval(unsigned v) {
  if (FInterval == v) return;
  FInterval = v;
  UpdateTimer();
}

void TTimer::SetOnTimer(TNotifyEvent v) {
  // There is no test for an unchanged value, so assigning a handler to a running timer restarts
  // its wait. An empty handler stops it.
  FOnTimer = std::move(v);
  UpdateTimer();
}

void TTimer::Timer() {
  // The interval is not checked, so a direct call fires even when it is 0.
  if (FEnabled && FOnTimer) FOnTimer(this);
}
