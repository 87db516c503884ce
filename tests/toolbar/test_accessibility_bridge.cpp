// Toolbars and menus as the desktop's accessibility service sees them:
// roles, names and shortcuts through the service's interface, navigation,
// hit tests, default actions run after the call, the focus and menu events,
// and objects of closed menus failing cleanly.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/application/accbridge.h"
#include "platform/ui/application/forms.h"
#include "platform/ui/application/queuedcall.h"
#include "platform/ui/application/syssettings.h"
#include "support/gui/guitest.h"
#include "support/gui/queuedinput.h"
#include "toolbar/accessibility.h"
#include "toolbar/edit_item.h"
#include "toolbar/toolbar.h"

namespace {

// Puts up a form with a dock that holds a menu bar and a toolbar, then questions them as an
// accessibility client would. Requests go two ways: through plain functions that take a toolbar
// and a child number, and through the shared accessibility objects of views and viewers. Child
// numbers start at 1 and 0 means the bar itself, while Viewers() counts from 0. Tests that need an
// open menu queue their checks first, open the menu, let the event loop run them, and compare the
// stored results afterwards. Log collects the clicks, so a test can prove that an item ran or did
// not.
struct TAccForm : ::testing::Test {
  std::unique_ptr<TForm> Form;
  TTBDock* Dock = nullptr;
  TTBToolbar* Menu = nullptr;
  TTBToolbar* Tools = nullptr;
  TTBSubmenuItem* File = nullptr;
  TTBItem* Run = nullptr;
  TCustomControl* Box = nullptr;
  std::vector<std::string> Log;

  // The form owns the item, so the raw pointer is good until TearDown. The handler captures the
  // caption by value and logs it as given, ampersand included.
  TTBItem* NewItem(const std::string& Caption) {
    auto* I = new TTBItem(Form.get());
    I->SetCaption(Caption);
    I->SetOnClick([this, Caption](TObject*) { Log.push_back(Caption); });
    return I;
  }

  void SetUp() override {
    SetTestMonitors({{TRect(0, 0, 1000, 800), TRect(0, 0, 1000, 800), true}});
    Form = std::make_unique<TForm>(nullptr);
    Form->SetBounds(100, 100, 500, 300);
    Dock = new TTBDock(Form.get());
    Dock->SetParent(Form.get());
    Menu = new TTBToolbar(Form.get());
    Menu->SetMenuBar(true);
    File = new TTBSubmenuItem(Form.get());
    File->SetCaption("&File");
    File->Add(NewItem("&Open"));
    File->Add(NewItem("&Save"));
    Menu->Items()->Add(File);
    Run = NewItem("&Run");
    // Gives the tests an item that still has a name and a shortcut but offers no action.
    Run->SetEnabled(false);
    Menu->Items()->Add(Run);
    Menu->SetCurrentDock(Dock);
    Tools = new TTBToolbar(Form.get());
    Tools->SetDockRow(1);
    Tools->Items()->Add(NewItem("New"));
    Tools->Items()->Add(NewItem("Print"));
    Tools->SetCurrentDock(Dock);
    Form->Show();
    // The plain control joins the toolbar after its two items and so becomes child 3. An item
    // added later, as in the edit box test, becomes child 4.
    Box = new TCustomControl(Form.get());
    Box->SetBounds(0, 0, 40, 18);
    Box->SetParent(Tools);
  }
  void TearDown() override {
    // Frees the components the form owns too; Dock, Menu, Tools and the other raw pointers dangle
    // from here on.
    Form.reset();
    SetTestMonitors({});
  }
  // Viewer counts from 0. BoundsRect is relative to the toolbar, but hit tests take screen points,
  // hence the conversion.
  TPoint CentreOf(TTBToolbar* T, int Viewer) {
    const TRect B = T->View()->Viewers(Viewer)->BoundsRect;
    return T->ClientToScreen(TPoint((B.Left + B.Right) / 2, (B.Top + B.Bottom) / 2));
  }
};

TEST_F(TAccForm, TheServiceReadsRolesNamesAndShortcuts) {
  TAccessibleInfo I;
  ASSERT_TRUE(QueryAccessibleInfo(Menu, 0, I));
  EXPECT_TRUE(I.Valid);
  EXPECT_EQ(I.Role, kRoleMenuBar);
  EXPECT_EQ(I.Shortcut, "Alt");
  EXPECT_EQ(I.ChildCount, 2);  // the hidden chevron is not offered
  ASSERT_TRUE(QueryAccessibleInfo(Tools, 0, I));
  EXPECT_EQ(I.Role, kRoleToolbar);
  EXPECT_EQ(I.Shortcut, "");
  EXPECT_EQ(I.ChildCount, 3);  // two items and the hosted control

  struct TCase {
    TTBToolbar* Bar;
    int Child;
    const char* Name;
    const char* Shortcut;
    const char* Action;
    bool Unavailable, HasPopup;
  };
  // The name loses its ampersand and the marked letter comes back in lower case: "&File" gives
  // "File" and "Alt+f". "New" marks no letter, so its shortcut is empty.
  const TCase Cases[] = {
      {Menu, 1, "File", "Alt+f", "Open", false, true},
      {Menu, 2, "Run", "Alt+r", "", true, false},  // disabled: no action
      {Tools, 1, "New", "", "Press", false, false},
  };
  for (const TCase& C : Cases) {
    ASSERT_TRUE(QueryAccessibleInfo(C.Bar, C.Child, I)) << C.Name;
    EXPECT_EQ(I.Name, C.Name);
    EXPECT_EQ(I.Shortcut, C.Shortcut) << C.Name;
    EXPECT_EQ(I.Action, C.Action) << C.Name;
    EXPECT_EQ(I.Unavailable, C.Unavailable) << C.Name;
    EXPECT_EQ(I.HasPopup, C.HasPopup) << C.Name;
    // Child 1 is Viewers(0), so the number drops by one. This holds here because no hidden viewer
    // comes before these children.
    const TRect B = C.Bar->View()->Viewers(C.Child - 1)->BoundsRect;
    // The service reports screen positions, so the viewer's corner is converted before comparing.
    EXPECT_EQ(I.Location.Left, C.Bar->ClientToScreen(TPoint(B.Left, B.Top)).X) << C.Name;
    EXPECT_EQ(I.Location.Width(), B.Width()) << C.Name;
  }
  // The disabled item refuses its action, here and in the facade.
  EXPECT_FALSE(DoAccessibleAction(Menu, 2));
  EXPECT_EQ(AccObjectOfViewer(Menu->View()->Viewers(1))->DoDefaultAction(kChildIdSelf), kAccFail);
}

TEST_F(TAccForm, AnEditBoxReportsItsTextAsItsValue) {
  auto* Find = new TTBEditItem(Form.get());
  Find->SetText("Si O2");
  Tools->Items()->Add(Find);
  TAccessibleInfo I;
  ASSERT_TRUE(QueryAccessibleInfo(Tools, 4, I));  // after two items and the hosted control
  EXPECT_EQ(I.Value, "Si O2");
  // Starts as "x" so that the check below proves the call clears the text when an item has no
  // value, rather than leaving it alone.
  std::string V = "x";
  EXPECT_EQ(AccObjectOfViewer(Tools->View()->Viewers(0))->GetValue(kChildIdSelf, V), kAccFalse);
  EXPECT_EQ(V, "");
}

TEST_F(TAccForm, HitTestsAndNavigation) {
  // The function answers with a child number: viewer 1 is child 2. 0 stands for the bar and -1 for
  // a point outside it.
  EXPECT_EQ(AccessibleChildAt(Menu, CentreOf(Menu, 1)), 2);
  EXPECT_EQ(AccessibleChildAt(Menu, Menu->ClientToScreen(TPoint(Menu->Width() - 3, 3))), 0);  // the bar itself
  // The form starts at (100, 100), so this screen point lies off it altogether.
  EXPECT_EQ(AccessibleChildAt(Menu, TPoint(5, 5)), -1);                                       // outside
  // The hosted control answers as its own window.
  TAccChild Hit;
  ASSERT_EQ(AccObjectOfView(Tools->View())->HitTest(Box->ClientToScreen(TPoint(3, 3)), Hit), kAccOk);
  EXPECT_EQ(Hit.Window, Box);
  TAccChild Third;
  ASSERT_EQ(AccObjectOfView(Tools->View())->GetChild(3, Third), kAccOk);
  EXPECT_EQ(Third.Window, Box);

  // Found objects are compared with these by pointer. Navigation must therefore hand out the same
  // object for a viewer as AccObjectOfViewer does, not a new one for each request.
  auto FileAcc = AccObjectOfViewer(Menu->View()->Viewers(0));
  auto RunAcc = AccObjectOfViewer(Menu->View()->Viewers(1));
  struct TCase {
    std::shared_ptr<TTBItemViewerAccObject> From;
    int Direction;
    TAccResult Result;
    std::shared_ptr<TTBItemViewerAccObject> To;
  };
  // Right goes the way of next and up the way of previous. The ends do not wrap: left from File
  // and down from Run answer kAccFalse and find nothing.
  const TCase Cases[] = {
      {FileAcc, kNavNext, kAccOk, RunAcc},           {FileAcc, kNavRight, kAccOk, RunAcc},
      {RunAcc, kNavPrevious, kAccOk, FileAcc},       {RunAcc, kNavUp, kAccOk, FileAcc},
      {FileAcc, kNavLeft, kAccFalse, nullptr},       {RunAcc, kNavDown, kAccFalse, nullptr},
      {FileAcc, kNavFirstChild, kAccFalse, nullptr},  // no submenu open
  };
  for (const TCase& C : Cases) {
    // Made anew for each case, so an object found by an earlier step cannot pass for the result of
    // this one.
    TAccChild Found;
    EXPECT_EQ(C.From->Navigate(C.Direction, kChildIdSelf, Found), C.Result) << C.Direction;
    EXPECT_EQ(Found.Object, C.To) << C.Direction;
  }
  TAccChild First, Last;
  auto ViewAcc = AccObjectOfView(Menu->View());
  EXPECT_EQ(ViewAcc->Navigate(kNavFirstChild, kChildIdSelf, First), kAccOk);
  EXPECT_EQ(ViewAcc->Navigate(kNavLastChild, kChildIdSelf, Last), kAccOk);
  EXPECT_EQ(First.Object, FileAcc);
  EXPECT_EQ(Last.Object, RunAcc);
  // The bar's view offers its first and last child but has no sibling to go to. First still holds
  // the earlier object, so only the result code counts here.
  EXPECT_EQ(ViewAcc->Navigate(kNavNext, kChildIdSelf, First), kAccFalse);
  // A view navigates from itself; a child number as the starting point is refused.
  EXPECT_EQ(ViewAcc->Navigate(kNavFirstChild, 1, First), kAccInvalidArg);
}

TEST_F(TAccForm, AnOpenSubmenuIsTheItemsChildAndClosedMenusFailCleanly) {
  auto FileAcc = AccObjectOfViewer(Menu->View()->Viewers(0));
  TAccChild Child;
  // With the submenu closed the item has no child 1, and asking for it is an invalid argument
  // rather than an empty answer.
  EXPECT_EQ(FileAcc->GetChild(1, Child), kAccInvalidArg);
  int Count = -1;
  std::shared_ptr<TTBItemViewerAccObject> SaveAcc;
  TAccessibleInfo SubInfo, SaveInfo;
  std::string Action;
  // Queued before the menu opens, so it runs from the event loop once the submenu is up;
  // OpenViewerView() is used without a null check and relies on that. Only values are stored here,
  // and the checks follow after the menu has closed.
  QueueCall([&] {
    FileAcc->GetChildCount(Count);
    FileAcc->GetChild(1, Child);
    FileAcc->GetDefaultAction(kChildIdSelf, Action);
    TTBView* Sub = Menu->View()->OpenViewerView();
    QueryAccessibleInfo(Sub->Window(), 0, SubInfo);
    QueryAccessibleInfo(Sub->Window(), 2, SaveInfo);
    // The shared pointer keeps the accessibility object alive after its viewer is gone, which is
    // the state the second half of the test examines.
    SaveAcc = AccObjectOfViewer(Sub->Viewers(1));
    // Two keys for two levels: the first closes the submenu, the second leaves the menu bar.
    guitest::PostKey(Sub->Window(), VK_ESCAPE);
    guitest::PostKey(Menu, VK_ESCAPE);
  });
  // The letter matches the accelerator of "&File" and opens its submenu at once.
  Menu->OpenByKeyboard('f', false);
  guitest::ProcessEvents();
  EXPECT_EQ(Count, 1);
  ASSERT_TRUE(Child.Object);
  EXPECT_NE(std::dynamic_pointer_cast<TTBViewAccObject>(Child.Object), nullptr);
  EXPECT_EQ(Action, "Close");
  EXPECT_EQ(SubInfo.Role, kRoleMenuPopup);
  // A popup has no caption of its own here; it is named after the item it opened from.
  EXPECT_EQ(SubInfo.Name, "File");
  EXPECT_EQ(SaveInfo.Name, "Save");
  EXPECT_EQ(SaveInfo.Shortcut, "s");  // in a popup the letter alone
  ASSERT_TRUE(SaveAcc);
  // The menu is closed and its views are gone.
  std::string S = "x";
  TAccChild C;
  TRect R;
  int Focus = 0;
  EXPECT_EQ(SaveAcc->GetName(kChildIdSelf, S), kAccFail);
  EXPECT_EQ(S, "");
  EXPECT_EQ(SaveAcc->DoDefaultAction(kChildIdSelf), kAccFail);
  EXPECT_EQ(SaveAcc->Navigate(kNavNext, kChildIdSelf, C), kAccFail);
  EXPECT_EQ(SaveAcc->HitTest(TPoint(0, 0), C), kAccFail);
  EXPECT_EQ(SaveAcc->GetLocation(kChildIdSelf, R), kAccFail);
  EXPECT_EQ(SaveAcc->GetParent(C), kAccFail);
  EXPECT_EQ(SaveAcc->GetFocus(Focus), kAccFail);
  EXPECT_EQ(SaveAcc->Select(kSelTakeFocus, kChildIdSelf), kAccFail);
  // Neither leaving by Escape nor the refused default action on the dead object may click an item.
  EXPECT_TRUE(Log.empty());
}

// Select does its work in two steps: the item is selected before the call returns, and the modal
// menu loop starts later from the event loop.
TEST_F(TAccForm, SelectTakesTheFocusFlagOnlyAndStartsTheLoopAfterTheCall) {
  auto PrintAcc = AccObjectOfViewer(Tools->View()->Viewers(1));
  EXPECT_EQ(PrintAcc->Select(2, kChildIdSelf), kAccInvalidArg);
  // An item's object answers for itself alone, so a child number is invalid even with the right
  // flag.
  EXPECT_EQ(PrintAcc->Select(kSelTakeFocus, 1), kAccInvalidArg);
  EXPECT_EQ(AccObjectOfView(Tools->View())->Select(kSelTakeFocus, kChildIdSelf), kAccMemberNotFound);
  int Focus = -1;
  EXPECT_EQ(PrintAcc->GetFocus(Focus), kAccFalse);
  bool Modal = false;
  TAccResult FocusResult = kAccFail;
  EXPECT_EQ(PrintAcc->Select(kSelTakeFocus, kChildIdSelf), kAccOk);
  EXPECT_EQ(Tools->View()->Selected(), Tools->View()->Viewers(1));
  EXPECT_FALSE(Tools->View()->State() & vsModal);  // not during the call
  // Queued after Select, so it runs when the loop is already modal. The Escape it posts ends that
  // loop again.
  QueueCall([&] {
    Modal = (Tools->View()->State() & vsModal) != 0;
    FocusResult = PrintAcc->GetFocus(Focus);
    guitest::PostKey(Tools, VK_ESCAPE);
  });
  guitest::ProcessEvents();
  EXPECT_TRUE(Modal);
  EXPECT_EQ(FocusResult, kAccOk);
  EXPECT_EQ(Focus, kChildIdSelf);
  EXPECT_TRUE(Log.empty());  // selected, not executed
}

TEST_F(TAccForm, MenuLoopsTellStartFocusAndEnd) {
  std::vector<std::string> Events;
  TAccessibleEventHook Old = SetAccessibleEventHook([&](TAccessibleEvent E, TWinControl* W, int Child) {
    // Indexed by the event's numeric value, so the order must match that of TAccessibleEvent.
    const char* Names[] = {"focus", "menu start", "menu end", "popup start", "popup end"};
    Events.push_back(std::string(Names[E]) + (W == Menu ? " bar " : " other ") + std::to_string(Child));
  });
  QueueCall([&] { guitest::PostKey(Menu, VK_ESCAPE); });
  Menu->OpenByKeyboard(0, false);  // Alt alone
  guitest::ProcessEvents();
  // The hook refers to the local Events, so the old one has to be back before the test returns.
  SetAccessibleEventHook(Old);
  EXPECT_EQ(Events, (std::vector<std::string>{"menu start bar 0", "focus bar 1", "menu end bar 0"}));
}

// A submenu tells its start, the focus in it, its end and the focus back on
// the menu bar.
TEST_F(TAccForm, SubmenusTellTheirStartFocusAndEnd) {
  std::vector<std::string> Events;
  TAccessibleEventHook Old = SetAccessibleEventHook([&](TAccessibleEvent E, TWinControl* W, int Child) {
    const char* Names[] = {"focus", "menu start", "menu end", "popup start", "popup end"};
    Events.push_back(std::string(Names[E]) + (W == Menu ? " bar " : " other ") + std::to_string(Child));
  });
  // Down opens the File submenu with its first item selected, the first Escape closes it and the
  // second ends the menu bar. The keys all go to the bar, also while the submenu is open.
  QueueCall([&] {
    guitest::PostKey(Menu, VK_DOWN);
    guitest::PostKey(Menu, VK_ESCAPE);
    guitest::PostKey(Menu, VK_ESCAPE);
  });
  Menu->OpenByKeyboard(0, false);  // Alt alone
  guitest::ProcessEvents();
  SetAccessibleEventHook(Old);
  EXPECT_EQ(Events, (std::vector<std::string>{"menu start bar 0", "focus bar 1", "popup start other 0", "focus other 1",
                                              "popup end other 0", "focus bar 1", "menu end bar 0"}));
}

// A selection cleared while the menus are open tells the focus too: on the
// menu bar the bar itself has it, in a submenu the bar's item it opened from.
TEST_F(TAccForm, AClearedSelectionTellsWhereTheFocusWent) {
  struct Case {
    const char* Name;
    bool InSubmenu;
    std::vector<std::string> Told;
  };
  // In the submenu case "focus bar 1" comes three times: when the bar opens, when the selection is
  // cleared while the popup is still up, and after the popup has ended. On the bar itself clearing
  // gives child 0.
  const Case cases[] = {
      {"menu bar", false, {"menu start bar 0", "focus bar 1", "focus bar 0", "menu end bar 0"}},
      {"submenu",
       true,
       {"menu start bar 0", "focus bar 1", "popup start other 0", "focus other 1", "focus bar 1", "popup end other 0",
        "focus bar 1", "menu end bar 0"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> Events;
    TAccessibleEventHook Old = SetAccessibleEventHook([&](TAccessibleEvent E, TWinControl* W, int Child) {
      const char* Names[] = {"focus", "menu start", "menu end", "popup start", "popup end"};
      Events.push_back(std::string(Names[E]) + (W == Menu ? " bar " : " other ") + std::to_string(Child));
    });
    // The inner call is queued behind the Down key, so the submenu is open by the time the
    // selection is cleared. Clearing it directly in the outer call would find no submenu.
    QueueCall([&] {
      if (c.InSubmenu) guitest::PostKey(Menu, VK_DOWN);
      QueueCall([&] {
        TTBView* V = c.InSubmenu ? Menu->View()->OpenViewerView() : Menu->View();
        ASSERT_NE(V, nullptr);
        V->SetSelected(nullptr);
        if (c.InSubmenu) guitest::PostKey(Menu, VK_ESCAPE);
        guitest::PostKey(Menu, VK_ESCAPE);
      });
    });
    Menu->OpenByKeyboard(0, false);  // Alt alone
    guitest::ProcessEvents();
    // Restored in each round, because the hook refers to the Events of that round.
    SetAccessibleEventHook(Old);
    EXPECT_EQ(Events, c.Told) << c.Name;
  }
}

TEST_F(TAccForm, ADefaultActionRunsAfterTheCallReturns) {
  // The service's action on a toolbar button: nothing happens during the
  // call; the click follows from the event loop.
  auto NewAcc = AccObjectOfViewer(Tools->View()->Viewers(0));
  // An unavailable item would refuse the action, so this is settled first.
  ASSERT_TRUE(NewAcc->IsAvailable());
  EXPECT_TRUE(DoAccessibleAction(Tools, 1));
  EXPECT_TRUE(Log.empty());
  guitest::ProcessEvents();
  guitest::ProcessEvents();
  // One entry after two passes of the event loop: the action ran once.
  EXPECT_EQ(Log, std::vector<std::string>{"New"});
}

}  // namespace
