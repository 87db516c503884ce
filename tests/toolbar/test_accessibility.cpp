// Accessibility answers of a menu bar, a toolbar and their items.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/ui/application/forms.h"
#include "platform/ui/application/syssettings.h"
#include "platform/ui/menus/shortcuts.h"
#include "toolbar/accessibility.h"
#include "toolbar/dock.h"
#include "toolbar/items.h"
#include "toolbar/toolbar.h"
#include "toolbar/views.h"

namespace {

// A view over three root items, in this order: the submenu File, the item Open and the disabled
// item Run. The tests address them as viewers 0, 1 and 2, so a new item belongs at the end. View
// is declared after Root and Form, and so is destroyed before them.
struct TAccess : ::testing::Test {
  std::unique_ptr<TForm> Form;
  TCustomControl* Bar = nullptr;
  std::unique_ptr<TTBRootItem> Root = std::make_unique<TTBRootItem>(nullptr);
  std::unique_ptr<TTBView> View;
  TTBItem* Disabled = nullptr;

  void SetUp() override {
    SetTestMonitors({{TRect(0, 0, 800, 600), TRect(0, 0, 800, 600), true}});
    Form = std::make_unique<TForm>(nullptr);
    Form->SetBounds(100, 100, 400, 200);
    Bar = new TCustomControl(Form.get());
    Bar->SetParent(Form.get());
    Bar->SetBounds(0, 0, 400, 22);
    auto* File = new TTBSubmenuItem(nullptr);
    File->SetCaption("&File");
    Root->Add(File);
    auto* Open = new TTBItem(nullptr);
    Open->SetCaption("&Open...");
    Root->Add(Open);
    Disabled = new TTBItem(nullptr);
    Disabled->SetCaption("&Run");
    Disabled->SetEnabled(false);
    Root->Add(Disabled);
    Form->Show();
    View = std::make_unique<TTBView>(nullptr, nullptr, Root.get(), Bar, true, false, false);
    // The tests index the viewers right away, so the view is laid out here.
    View->UpdatePositions();
  }
  void TearDown() override {
    // The view goes while the root item and the control it was built on still exist.
    View.reset();
    SetTestMonitors({});
  }
};

// One accessibility object is asked before and after SetStyle, so its answers must come from the
// view's present style and not from the time it was made.
TEST_F(TAccess, ViewRoleAndShortcutFollowTheStyle) {
  auto Acc = AccObjectOfView(View.get());
  EXPECT_EQ(Acc, AccObjectOfView(View.get()));  // made once
  int Role = 0;
  std::string Shortcut;
  EXPECT_EQ(Acc->GetRole(0, Role), kAccOk);
  EXPECT_EQ(Role, kRoleToolbar);
  EXPECT_EQ(Acc->GetKeyboardShortcut(0, Shortcut), kAccFalse);
  View->SetStyle(vsMenuBar);
  EXPECT_EQ(Acc->GetRole(0, Role), kAccOk);
  EXPECT_EQ(Role, kRoleMenuBar);
  EXPECT_EQ(Acc->GetKeyboardShortcut(0, Shortcut), kAccOk);
  EXPECT_EQ(Shortcut, "Alt");
  EXPECT_EQ(Acc->GetRole(1, Role), kAccInvalidArg);  // no simple children
  int Count = 0;
  EXPECT_EQ(Acc->GetChildCount(Count), kAccOk);
  // The disabled item counts as a child too.
  EXPECT_EQ(Count, 3);
}

TEST_F(TAccess, ItemAnswersAsATable) {
  View->SetStyle(vsMenuBar);
  struct TCase {
    int Index;
    const char* Shortcut;
    TAccResult ShortcutResult;
    const char* Action;
    TAccResult ActionResult;
    bool Unavailable;
  };
  // The shortcut is the letter after '&' in lower case: "&File" gives "Alt+f". A disabled item
  // keeps its shortcut but has no default action, and only the submenu reports a popup.
  const TCase Cases[] = {
      {0, "Alt+f", kAccOk, "Open", kAccOk, false},
      {1, "Alt+o", kAccOk, "Execute", kAccOk, false},
      {2, "Alt+r", kAccOk, "", kAccFalse, true},
  };
  View->SetState(View->State() | vsModal);  // in its menu loop: the window counts as available
  for (const auto& C : Cases) {
    auto Acc = AccObjectOfViewer(View->Viewers(C.Index));
    std::string S;
    EXPECT_EQ(Acc->GetKeyboardShortcut(0, S), C.ShortcutResult) << C.Index;
    EXPECT_EQ(S, C.Shortcut);
    // S still holds the shortcut here, so the empty action expected of Run shows that the call
    // clears the string even when it answers kAccFalse.
    EXPECT_EQ(Acc->GetDefaultAction(0, S), C.ActionResult) << C.Index;
    EXPECT_EQ(S, C.Action);
    uint32_t State = 0;
    EXPECT_EQ(Acc->GetState(0, State), kAccOk);
    EXPECT_EQ((State & kStateUnavailable) != 0, C.Unavailable) << C.Index;
    EXPECT_EQ((State & kStateHasPopup) != 0, C.Index == 0);
  }
  auto Run = AccObjectOfViewer(View->Viewers(2));
  // Clears the modal bit alone; the view's other state bits stay.
  View->SetState(View->State() & ~vsModal);
  EXPECT_EQ(Run->DoDefaultAction(0), kAccFail);
  std::string Name;
  EXPECT_EQ(AccObjectOfViewer(View->Viewers(1))->GetName(0, Name), kAccOk);
  // The name drops the '&' of the caption but keeps its dots.
  EXPECT_EQ(Name, "Open...");
}

TEST_F(TAccess, PopupShortcutIsTheLetterAlone) {
  auto* Sub = new TTBSubmenuItem(nullptr);
  auto* It = new TTBItem(nullptr);
  It->SetCaption("&File");
  Sub->Add(It);
  Root->Add(Sub);
  // The popup has the fixture's view as its parent view. Being local, it is gone before TearDown
  // resets that parent.
  TTBView Popup(nullptr, View.get(), Sub, Bar, false, false, false);
  Popup.UpdatePositions();
  // Stops the test here if the popup is empty, before viewer 0 is read.
  ASSERT_GT(Popup.ViewerCount(), 0);
  std::string S;
  EXPECT_EQ(AccObjectOfViewer(Popup.Viewers(0))->GetKeyboardShortcut(0, S), kAccOk);
  EXPECT_EQ(S, "f");
  int Role = 0;
  AccObjectOfView(&Popup)->GetRole(0, Role);
  EXPECT_EQ(Role, kRoleMenuPopup);
}

// Both objects are taken while the view lives and are held past its end, as a client may hold
// them; each call must then answer kAccFail.
TEST_F(TAccess, CallsAfterTheViewIsGoneFailCleanly) {
  auto ViewAcc = AccObjectOfView(View.get());
  auto ItemAcc = AccObjectOfViewer(View->Viewers(0));
  View.reset();
  int N = -1;
  // Not empty at the start, so that the check for "" below proves a failed GetName clears it.
  std::string S = "x";
  uint32_t State = 1;
  EXPECT_EQ(ViewAcc->GetChildCount(N), kAccFail);
  EXPECT_EQ(ViewAcc->GetName(0, S), kAccFail);
  EXPECT_EQ(ItemAcc->GetName(0, S), kAccFail);
  EXPECT_EQ(S, "");
  EXPECT_EQ(ItemAcc->GetState(0, State), kAccFail);
  EXPECT_EQ(ItemAcc->DoDefaultAction(0), kAccFail);
  EXPECT_EQ(ItemAcc->GetKeyboardShortcut(0, S), kAccFail);
}

// A docked toolbar's window has a frame and a drag handle outside its client
// area; the view's location and hit test cover the whole window.
TEST_F(TAccess, ViewLocationAndHitTestCoverTheWholeWindow) {
  // The fixture's bar is a plain control, so this test docks a real toolbar of its own with one
  // item.
  auto* Dock = new TTBDock(Form.get());
  Dock->SetParent(Form.get());
  auto* Bar2 = new TTBToolbar(Form.get());
  Bar2->Items()->Add(new TTBItem(Form.get()));
  Bar2->Items()->Items(0)->SetCaption("Refine");
  Bar2->SetCurrentDock(Dock);
  TTBView* V = Bar2->View();
  V->UpdatePositions();
  // The client rectangle is given in the window's own coordinates, so its left edge is the width
  // of what lies before it. At 0 the test would not tell the window from its client area.
  const TRect Client = Bar2->ClientRect();
  ASSERT_GT(Client.Left, 0) << "a docked toolbar keeps a drag handle outside its client area";
  auto Acc = AccObjectOfView(V);
  // Point (0, 0) is the window's corner here, not the client area's: the location expected below
  // starts at it and spans the full width and height.
  const TPoint Origin = Bar2->ClientToScreen(TPoint(0, 0));
  const int W = Bar2->Width(), H = Bar2->Height();
  TRect Where;
  ASSERT_EQ(Acc->GetLocation(0, Where), kAccOk);
  EXPECT_EQ(Where, TRect(Origin.X, Origin.Y, Origin.X + W, Origin.Y + H));

  const TRect Item = V->Viewers(0)->BoundsRect;
  // Points count from the window's corner, and the right edge is exclusive: x runs from 0 to W -
  // 1, so W and -1 both miss. The item's point lies 2 pixels inside its bounds, clear of the edge.
  const struct {
    TPoint At;  // in the window
    TAccResult Result;
    bool Self;                              // answered by the view itself, not by a viewer
  } Cases[] = {{{1, H / 2}, kAccOk, true},  // on the drag handle
               {{0, 0}, kAccOk, true},      // the frame's corner
               {{Item.Left + 2, Item.Top + 2}, kAccOk, false},
               {{W, H / 2}, kAccFalse, false},  // just outside
               {{-1, H / 2}, kAccFalse, false}};
  for (const auto& C : Cases) {
    TAccChild Found;
    EXPECT_EQ(Acc->HitTest(TPoint(Origin.X + C.At.X, Origin.Y + C.At.Y), Found), C.Result) << C.At.X << "," << C.At.Y;
    // What was found is compared only after a hit; for a miss just the result matters.
    if (C.Result == kAccOk) {
      EXPECT_EQ(Found.Object == Acc, C.Self) << C.At.X << "," << C.At.Y;
    }
  }
}

}  // namespace
