// The navigator bar: nine buttons bound to a chart panel, with hints, keys and auto-repeat.
#include "chart/editor/common/navigator.h"

#include <algorithm>

#include "chart/core/utilities.h"
#include "chart/editor/common/published_controls.h"
#include "platform/rtl/format.h"
#include "platform/ui/application/forms.h"
#include "platform/ui/application/messages.h"

namespace {
// In bar order, as the buttons' names and their default hints.
constexpr auto kButtonNames =
    std::to_array<const char*>({"First", "Prior", "Next", "Last", "Insert", "Delete", "Edit", "Post", "Cancel"});
// The position in this array is also the button's Index, its place in the hint list and the number
// passed to OnButtonClicked, so the names must not be reordered on their own.
static_assert(FollowsEnum<TGrafNavigateBtn>(kButtonNames), "a name for each button, in bar order");
// Milliseconds. The first wait is longer so that an ordinary click does not repeat; a button held
// for 600 ms repeats at about 400, 500 and 600.
constexpr unsigned kInitialRepeatPause = 400;
constexpr unsigned kRepeatPause = 100;
}  // namespace

const std::array<const char*, GrafNavButtonCount>& DefaultNavigatorHints() {
  static const std::array<const char*, GrafNavButtonCount> hints = kButtonNames;
  return hints;
}

// ---- Buttons ---------------------------------------------------------------------

ZV_CLASS_IMPL_NOPROPS(TGrafNavButton, TSpeedButton)

TGrafNavButton::TGrafNavButton(TComponent* AOwner) : TSpeedButton(AOwner) {}

TGrafNavButton::~TGrafNavButton() = default;

// The timer is made on the first press and kept. The interval is set on each press because
// TimerExpired leaves the shorter one behind.
void TGrafNavButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TSpeedButton::MouseDown(Button, Shift, X, Y);
  if (!FRepeatTimer) {
    FRepeatTimer = std::make_unique<TTimer>(nullptr);
    FRepeatTimer->SetEnabled(false);
    FRepeatTimer->SetOnTimer([this](TObject* Sender) { TimerExpired(Sender); });
  }
  FRepeatTimer->SetInterval(kInitialRepeatPause);
  FRepeatTimer->SetEnabled(true);
}

void TGrafNavButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TSpeedButton::MouseUp(Button, Shift, X, Y);
  if (FRepeatTimer) FRepeatTimer->SetEnabled(false);
}

// The repeat timer and the space key come through here too, so a button disabled in the meantime
// does nothing.
void TGrafNavButton::Click() {
  if (Enabled()) TSpeedButton::Click();
}

// Repeats the click while the button is held. With the pointer moved off the button the timer
// keeps running without clicking, and repeating resumes when the button is down again.
void TGrafNavButton::TimerExpired(TObject*) {
  FRepeatTimer->SetInterval(kRepeatPause);
  if (State() == bsDown && MouseCapture() && Enabled()) {
    try {
      Click();
    } catch (...) {
      // Without this the handler would fail again at every tick for as long as the button is held.
      FRepeatTimer->SetEnabled(false);
      throw;
    }
  }
}

// The navigator holds the keyboard focus, not its buttons, so the current button draws the focus
// rectangle on its behalf. It moves by one pixel with the pressed face.
void TGrafNavButton::Paint() {
  TSpeedButton::Paint();
  auto* navigator = dynamic_cast<TCustomGrafNavigator*>(Parent());
  if (!navigator || !navigator->Focused() || navigator->CurrentButton() != Index) return;
  TRect r = Rect(3, 3, Width() - 3, Height() - 3);
  if (State() == bsDown) OffsetRect(r, 1, 1);
  Canvas()->DrawFocusRect(r);
}

// ---- The navigator ------------------------------------------------------------------

ZV_CLASS_IMPL(TCustomGrafNavigator, TCustomPanelNoCaption)

void TCustomGrafNavigator::DeclareProperties(TClassInfo& c) {
  using N = TCustomGrafNavigator;
  TCustomPanel::PublishProperties(c, {"BorderStyle"});
  PublishMenuAndDrag<N>(c);
  c.Boolean<N>("Locked", &N::Locked, &N::SetLocked, false);
}

TCustomGrafNavigator::TCustomGrafNavigator(TComponent* AOwner) : TCustomPanelNoCaption(AOwner) {
  SetControlStyle(ControlStyle() + TControlStyle{csOpaque});
  FHints = std::make_unique<TStringList>();
  FHints->OnChange = [this](TObject*) { ApplyHints(); };
  // The buttons must exist before the hints are applied and before SetBounds, which lays them out
  // only once they are there.
  CreateButtons();
  ApplyHints();
  SetBevelOuter(bvNone);
  SetBevelInner(bvNone);
  SetBounds(Left(), Top(), 241, 25);
  FCurrentButton = 0;
}

// Leaves the panel's listener and notification lists, so that the panel does not call a navigator
// that is gone.
TCustomGrafNavigator::~TCustomGrafNavigator() {
  if (FPanel) {
    FPanel->RemoveListener(this);
    FPanel->RemoveFreeNotification(this);
    FPanel = nullptr;
  }
}

// Makes the buttons, owned by the navigator and disabled until EnableButtons decides otherwise. A
// button whose picture resource is not found simply has no glyph.
void TCustomGrafNavigator::CreateButtons() {
  for (int i = 0; i < GrafNavButtonCount; ++i) {
    auto* b = new TGrafNavButton(this);
    b->Index = i;
    b->SetFlat(true);
    b->SetBounds(i * MinButtonWidth, 0, MinButtonWidth, MinButtonHeight);
    b->SetEnabled(false);
    TBitmap glyph;
    if (LoadBitmapResource(&glyph, Format("GrafNav_%s", {std::string(kButtonNames[static_cast<size_t>(i)])}), "")) {
      b->SetGlyph(&glyph);
      b->SetNumGlyphs(2);
    }
    b->OnClick = [this, i](TObject*) { BtnClick(i); };
    b->OnMouseDown = [this, b](TObject*, TMouseButton, TShiftState, int, int) { ButtonMouseDown(b); };
    b->SetParent(this);
    FButtons[static_cast<size_t>(i)] = b;
  }
  // Hides Insert to Cancel, which leaves First, Prior, Next and Last showing.
  for (int i = nbInsert; i <= nbCancel; ++i) FButtons[static_cast<size_t>(i)]->SetVisible(false);
}

// Falls back button by button: with the hints "Start" and "", the first button shows "Start" and
// the second keeps "Prior". Runs again whenever the hint list changes.
void TCustomGrafNavigator::ApplyHints() {
  for (int i = 0; i < GrafNavButtonCount; ++i) {
    if (!FButtons[static_cast<size_t>(i)]) continue;
    std::string hint = DefaultNavigatorHints()[static_cast<size_t>(i)];
    if (i < FHints->Count() && !FHints->Strings(i).empty()) hint = FHints->Strings(i);
    FButtons[static_cast<size_t>(i)]->SetHint(hint);
  }
}

// Keeps the bar at least as large as its visible buttons need. Unless it is aligned, the width is
// also cut to a multiple of the button width: 241 pixels for 4 buttons give 60 each and a bar of
// 240.
void TCustomGrafNavigator::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  // Inside our own resizing (the parent aligning us) the outer call lays out.
  if (FSizing || !FButtons[0] || ComponentState().Contains(csLoading)) {
    TCustomPanelNoCaption::SetBounds(ALeft, ATop, AWidth, AHeight);
    return;
  }
  int n = 0;
  for (TGrafNavButton* b : FButtons)
    if (b->Visible()) ++n;
  n = std::max(n, 1);
  int width = std::max(AWidth, n * MinButtonWidth);
  const int height = std::max(AHeight, MinButtonHeight);
  FButtonWidth = width / n;
  if (Align() == alNone) width = n * FButtonWidth;
  // Keeps Resize from laying out during the inherited call; the buttons are placed once, below.
  // The flag is cleared on failure too, or later calls would skip the sizing rules.
  FSizing = true;
  try {
    TCustomPanelNoCaption::SetBounds(ALeft, ATop, width, height);
  } catch (...) {
    FSizing = false;
    throw;
  }
  FSizing = false;
  LayoutButtons();
}

// Shares the width among the visible buttons and spreads the spare pixels evenly along the bar.
// With 243 pixels and 4 buttons, w is 60 and spare 3; the counter starts at 2 and the widths come
// out as 61, 60, 61 and 61, which add up to 243.
void TCustomGrafNavigator::LayoutButtons() {
  int n = 0;
  for (TGrafNavButton* b : FButtons)
    if (b->Visible()) ++n;
  n = std::max(n, 1);
  const int w = Width() / n;
  FButtonWidth = w;
  const int spare = Width() - n * w;
  const int h = Height() - (BorderStyle() == bsSingle ? 4 : 0);
  int counter = n / 2;
  int x = 0;
  for (TGrafNavButton* b : FButtons) {
    if (!b->Visible()) {
      // Hidden buttons are parked just beyond the right edge.
      b->SetBounds(Width() + 1, 0, w, h);
      continue;
    }
    int bw = w;
    counter -= spare;
    if (counter < 0) {
      ++bw;
      counter += n;
    }
    b->SetBounds(x, 0, bw, h);
    x += bw;
  }
}

void TCustomGrafNavigator::Resize() {
  TCustomPanelNoCaption::Resize();
  if (!FSizing && FButtons[0]) LayoutButtons();
}

void TCustomGrafNavigator::Loaded() {
  TCustomPanelNoCaption::Loaded();
  // SetBounds skips its rules during loading, so they are applied to the loaded size now.
  SetBounds(Left(), Top(), Width(), Height());
}

// Moves the navigator's registration from the old panel to the new one; null detaches it. Setting
// the same panel again returns early and so does not register twice.
void TCustomGrafNavigator::SetPanel(TCustomGrafPanel* Panel) {
  if (Panel == FPanel) return;
  if (FPanel) {
    FPanel->RemoveListener(this);
    FPanel->RemoveFreeNotification(this);
  }
  FPanel = Panel;
  if (FPanel) {
    FPanel->FreeNotification(this);
    FPanel->Listeners()->AddListener(this);
  }
  EnableButtons();
}

void TCustomGrafNavigator::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomPanelNoCaption::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FPanel) {
    // Cleared before the buttons are updated, so that they are not judged by a panel being
    // destroyed.
    FPanel = nullptr;
    EnableButtons();
  }
}

// Brings the enabled states up to date before the handler is told which button was clicked.
void TCustomGrafNavigator::BtnClick(int Index) {
  EnableButtons();
  if (OnButtonClicked) OnButtonClicked(this, Index);
}

void TCustomGrafNavigator::SetEnabled(bool Value) {
  TCustomPanelNoCaption::SetEnabled(Value);
  if (!ComponentState().Contains(csLoading)) EnableButtons();
}

// Makes the pressed button current and repaints the old and new one, so the focus rectangle moves
// along. The bar takes the focus only if it is a tab stop.
void TCustomGrafNavigator::ButtonMouseDown(TGrafNavButton* Button) {
  const int old = FCurrentButton;
  FCurrentButton = Button->Index;
  if (old != FCurrentButton) {
    FButtons[static_cast<size_t>(old)]->Invalidate();
    Button->Invalidate();
  }
  if (TabStop() && CanFocus()) SetFocus();
}

// Space clicks the current button; Left and Right move to the next visible one, enabled or not.
// With only the first four buttons showing, Right on Last finds none and stays there.
void TCustomGrafNavigator::KeyDown(uint16_t& Key, TShiftState Shift) {
  TCustomPanelNoCaption::KeyDown(Key, Shift);
  const int old = FCurrentButton;
  switch (Key) {
    case VK_SPACE:
      if (FButtons[static_cast<size_t>(FCurrentButton)]->Enabled())
        FButtons[static_cast<size_t>(FCurrentButton)]->Click();
      return;
    case VK_LEFT:
      for (int i = FCurrentButton - 1; i >= 0; --i)
        if (FButtons[static_cast<size_t>(i)]->Visible()) {
          FCurrentButton = i;
          break;
        }
      break;
    case VK_RIGHT:
      for (int i = FCurrentButton + 1; i < GrafNavButtonCount; ++i)
        if (FButtons[static_cast<size_t>(i)]->Visible()) {
          FCurrentButton = i;
          break;
        }
      break;
    default: return;
  }
  if (old != FCurrentButton) {
    FButtons[static_cast<size_t>(old)]->Invalidate();
    FButtons[static_cast<size_t>(FCurrentButton)]->Invalidate();
  }
}

void TCustomGrafNavigator::WMGetDlgCode(TMessage& M) { M.Result = DLGC_WANTARROWS; }

// The focus rectangle depends on the navigator's focus, so the current button is repainted when
// the focus arrives and when it leaves.
void TCustomGrafNavigator::WMSetFocus(TMessage& M) {
  TCustomPanelNoCaption::WMSetFocus(M);
  FButtons[static_cast<size_t>(FCurrentButton)]->Invalidate();
}

void TCustomGrafNavigator::WMKillFocus(TMessage& M) {
  TCustomPanelNoCaption::WMKillFocus(M);
  FButtons[static_cast<size_t>(FCurrentButton)]->Invalidate();
}

void RegisterNavigatorClasses() {
  RegisterClasses({&TGrafNavButton::StaticClass(), &TCustomGrafNavigator::StaticClass()});
}
