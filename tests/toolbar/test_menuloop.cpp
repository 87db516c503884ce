// The modal menu loop of a popup menu, driven by queued key and mouse input
// under the offscreen window system.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/application/forms.h"
#include "platform/ui/application/queuedcall.h"
#include "platform/ui/application/syssettings.h"
#include "platform/ui/controls/stdctrls.h"
#include "platform/ui/exchange/streaming.h"
#include "support/gui/guitest.h"
#include "support/gui/queuedinput.h"
#include "toolbar/menu_loop.h"
#include "toolbar/popup_menu.h"

namespace {

// Runs a popup menu's modal loop on scripted input and checks the item it returns and the handlers
// that ran. TrackPopup blocks until the menu closes, so a test first queues its script with
// WhenOpen; the loop then runs the script, which posts keys or mouse events to the root popup's
// window. Queued calls and posted events are handled in the order they were queued, and several
// tests check a state between two inputs that way. Item clicks run after TrackPopup has returned,
// so a test calls guitest::ProcessEvents before it reads Log. TMenuLoopOnForm adds a form for
// input outside the menu.
struct TMenuLoop : ::testing::Test {
  std::unique_ptr<TTBPopupMenu> Menu = std::make_unique<TTBPopupMenu>(nullptr);
  std::vector<std::string> Log;

  void SetUp() override { SetTestMonitors({{TRect(0, 0, 800, 600), TRect(0, 0, 800, 600), true}}); }
  void TearDown() override { SetTestMonitors({}); }

  TTBCustomItem* Add(const std::string& caption) {
    auto* i = new TTBItem(nullptr);
    i->SetCaption(caption);
    // The caption is read when the click arrives, not when the item is added. An item added as
    // "&Open" logs "click Open".
    i->SetOnClick([this, i](TObject*) { Log.push_back("click " + RemoveAmp(i->Caption())); });
    Menu->Items()->Add(i);
    return i;
  }
  static std::string RemoveAmp(std::string s) {
    // std::remove only moves the kept characters forward and returns the new end; erase then cuts
    // off the rest.
    s.erase(std::remove(s.begin(), s.end(), '&'), s.end());
    return s;
  }
  // Runs once the menu is open: Script gets the popup's client window.
  void WhenOpen(std::function<void(TWinControl*)> Script) {
    // Script is copied into the queued call because WhenOpen returns long before the loop runs it.
    // Locals that a script captures by reference must live until TrackPopup has returned.
    QueueCall([Script] {
      TTBModalHandler* h = TTBModalHandler::Active();
      // A failed assertion leaves this lambda only, not the test, and keeps the null handler from
      // being used below.
      ASSERT_NE(h, nullptr);
      Script(h->RootView()->Window());
    });
  }
  static void Keys(TWinControl* w, std::initializer_list<uint16_t> keys) {
    // The keys go to the root popup's window even when a submenu is open; the loop hands them on
    // to the deepest one.
    for (uint16_t k : keys) guitest::PostKey(w, k);
  }
};

// A popup menu whose root item is of a class of its own.
class TCountingRootItem : public TTBRootItem {
  // Gives the class its own StaticClass, which TOwnRootMenu passes on and the last check of the
  // Items test compares with.
  ZV_CLASS(TCountingRootItem)
public:
  using TTBRootItem::TTBRootItem;
};
ZV_CLASS_IMPL_NOPROPS(TCountingRootItem, TTBRootItem)

class TOwnRootMenu : public TTBPopupMenu {
public:
  // Hands over the class, not an object: the menu creates its root item from it during
  // construction.
  explicit TOwnRootMenu(TComponent* AOwner) : TTBPopupMenu(AOwner, &TCountingRootItem::StaticClass()) {}
};

// The menu font follows the desktop's settings; settings that name no menu
// font leave it as it was, and the views keep drawing with that one object.
TEST(TBMenuFont, FollowsTheSettingsAndStaysWhenTheyNameNone) {
  // A copy, because the loop below writes to the application's own settings.
  const TSystemSettings saved = SystemSettings();
  TFont* font = ToolbarMenuFont();
  // The rows build on each other, with no reset between them. The second names no font, so its
  // height of -15 is ignored too and the first row's name and -13 remain; the third shows that
  // later settings are taken up again.
  const struct {
    const char* Name;
    int Height;
    const char* WantName;
    int WantHeight;
  } cases[] = {
      {"DejaVu Sans", -13, "DejaVu Sans", -13},
      {"", -15, "DejaVu Sans", -13},
      {"Liberation Sans", -12, "Liberation Sans", -12},
  };
  for (const auto& c : cases) {
    SystemSettings().MenuFontName = c.Name;
    SystemSettings().MenuFontHeight = c.Height;
    UpdateToolbarMenuFont();
    // The font object must stay the same one, since the views hold on to it; only its name and
    // height may change.
    EXPECT_EQ(ToolbarMenuFont(), font);
    EXPECT_EQ(font->Name(), c.WantName) << c.Name;
    EXPECT_EQ(font->Height(), c.WantHeight) << c.Name;
  }
  SystemSettings() = saved;
  // Restoring the settings does not change the font by itself; it has to be read from them again
  // for the tests that follow.
  UpdateToolbarMenuFont();
}

TEST(TBPopupMenu, ItemsArePublishedReadOnlyAndStoredAsTheMenusChildren) {
  // The text reader below creates objects from the class names it finds, so these classes must be
  // registered first.
  RegisterClasses({&TForm::StaticClass(), &TTBPopupMenu::StaticClass(), &TTBItem::StaticClass()});
  const TPropInfo* Items = TTBPopupMenu::StaticClass().FindProperty("Items");
  ASSERT_NE(Items, nullptr);
  EXPECT_EQ(Items->Kind, tkClass);
  // With no setter the property can be read but not assigned.
  EXPECT_FALSE(Items->SetObj) << "the root item cannot be replaced";
  EXPECT_EQ(TTBPopupMenu::GetRootItemClass(), &TTBRootItem::StaticClass());

  TForm Form(nullptr);
  Form.SetName("FormMain");
  auto* Menu = new TTBPopupMenu(&Form);
  Menu->SetName("PopupToolbars");
  EXPECT_EQ(Menu->Items()->ClassType(), &TTBRootItem::StaticClass());
  EXPECT_EQ(GetObjectProp(Menu, "Items"), Menu->Items());
  for (const char* Name : {"ItemMain", "ItemRefine"}) {
    // The form owns the items, which makes them named components of it, while Add makes them
    // children of the menu's root item.
    auto* I = new TTBItem(&Form);
    I->SetName(Name);
    I->SetCaption(Name);
    Menu->Items()->Add(I);
  }
  const std::string Text = ComponentToText(&Form);
  // A plain substring search is enough because no name or caption used here contains "Items";
  // "ItemMain" and "ItemRefine" do not match it.
  EXPECT_EQ(Text.find("Items"), std::string::npos) << Text;
  EXPECT_NE(Text.find("object ItemRefine: TTBItem"), std::string::npos) << Text;

  TForm Copy(nullptr);
  TextToComponent(Text, &Copy);
  auto* Read = dynamic_cast<TTBPopupMenu*>(Copy.FindComponent("PopupToolbars"));
  ASSERT_NE(Read, nullptr);
  // An assertion, so that the access to index 1 below is valid. The caption of the second item
  // then shows that the order survived the round trip.
  ASSERT_EQ(Read->Items()->Count(), 2);
  EXPECT_EQ(Read->Items()->Items(1)->Caption(), "ItemRefine");

  TOwnRootMenu Own(nullptr);
  EXPECT_EQ(Own.Items()->ClassType(), &TCountingRootItem::StaticClass());
}

TEST_F(TMenuLoop, DownDownEnterChoosesTheSecondItemAndClicksItAfterwards) {
  Add("First");
  // Down passes over the separator: the first Down selects First and the second selects Second, so
  // Enter chooses the third entry of the menu.
  Menu->Items()->Add(new TTBSeparatorItem(nullptr));
  auto* second = Add("Second");
  Add("Third");
  WhenOpen([](TWinControl* w) { Keys(w, {VK_DOWN, VK_DOWN, VK_RETURN}); });
  // With false as the last argument the chosen item is also clicked, but through the queue:
  // "returned" is logged before "click Second". With true the item is returned and not clicked.
  TTBCustomItem* chosen = Menu->TrackPopup(100, 100, false);
  Log.push_back("returned");
  EXPECT_EQ(chosen, second);
  guitest::ProcessEvents();
  EXPECT_EQ(Log, (std::vector<std::string>{"returned", "click Second"}));
}

TEST_F(TMenuLoop, EscReturnsNone) {
  Add("First");
  WhenOpen([](TWinControl* w) { Keys(w, {VK_DOWN, VK_ESCAPE}); });
  EXPECT_EQ(Menu->TrackPopup(100, 100, false), nullptr);
  guitest::ProcessEvents();
  EXPECT_TRUE(Log.empty());
}

TEST_F(TMenuLoop, UniqueAcceleratorExecutesASharedOneOnlySelects) {
  Add("&Open");
  auto* options = Add("&Options");
  Add("&Save");
  WhenOpen([](TWinControl* w) {
    // Open and Options share the letter O, so each press moves the selection to the next match:
    // first Open, then Options. Enter is needed to choose.
    guitest::PostKey(w, 'O', "o");
    guitest::PostKey(w, 'O', "o");
    guitest::PostKey(w, VK_RETURN);
  });
  EXPECT_EQ(Menu->TrackPopup(100, 100, true), options);
  guitest::ProcessEvents();
  EXPECT_TRUE(Log.empty());  // returned only

  // S belongs to Save alone, so one press chooses it and ends the loop without Enter.
  WhenOpen([](TWinControl* w) { guitest::PostKey(w, 'S', "s"); });
  EXPECT_EQ(Menu->TrackPopup(100, 100, false), Menu->Items()->Items(2));
  guitest::ProcessEvents();
  EXPECT_EQ(Log, std::vector<std::string>{"click Save"});
}

TEST_F(TMenuLoop, OnPopupFiresEachTimeBeforeTheWindowIsBuilt) {
  auto* item = Add("Check me");
  int popups = 0;
  // The sender is the menu itself. The count of two at the end covers both ways of opening,
  // TrackPopup and Popup.
  Menu->OnPopup = [&](TObject* s) {
    EXPECT_EQ(s, Menu.get());
    ++popups;
    item->SetChecked(true);
  };
  WhenOpen([](TWinControl* w) { Keys(w, {VK_ESCAPE}); });
  Menu->TrackPopup(100, 100, false);
  // A script is used up by one opening, so the second needs its own; without it no Escape would
  // arrive and Popup would not return.
  WhenOpen([](TWinControl* w) { Keys(w, {VK_ESCAPE}); });
  Menu->Popup(100, 100);
  EXPECT_EQ(popups, 2);
}

TEST_F(TMenuLoop, KeysGoToTheDeepestOpenSubmenu) {
  Add("First");
  auto* sub = new TTBSubmenuItem(nullptr);
  sub->SetCaption("&More");
  sub->OnPopup = [this](TTBCustomItem*, bool) { Log.push_back("popup More"); };
  Menu->Items()->Add(sub);
  auto* a = new TTBItem(nullptr);
  a->SetCaption("Alpha");
  auto* b = new TTBItem(nullptr);
  b->SetCaption("Beta");
  sub->Add(a);
  sub->Add(b);
  // Down twice to More, Right opens it with Alpha selected, Down, Enter.
  WhenOpen([](TWinControl* w) { Keys(w, {VK_DOWN, VK_DOWN, VK_RIGHT, VK_DOWN, VK_RETURN}); });
  EXPECT_EQ(Menu->TrackPopup(100, 100, true), b);
  // One entry means that the submenu fired its popup event once for the whole run, on Right, and
  // not while it was merely selected.
  EXPECT_EQ(Log, std::vector<std::string>{"popup More"});

  // Left closes the submenu again; Esc then closes the menu.
  Log.clear();
  WhenOpen([](TWinControl* w) {
    Keys(w, {VK_DOWN, VK_DOWN, VK_RIGHT, VK_LEFT});
    // Queued behind the four keys, so it runs after Left was handled. Escape is posted from here
    // so that it arrives with the submenu already shown to be closed.
    QueueCall([] {
      TTBView* root = TTBModalHandler::Active()->RootView();
      EXPECT_EQ(root->OpenViewer(), nullptr);
      guitest::PostKey(root->Window(), VK_ESCAPE);
    });
  });
  EXPECT_EQ(Menu->TrackPopup(100, 100, true), nullptr);
}

TEST_F(TMenuLoop, AnExceptionInAHandlerGoesToTheApplicationAndTheLoopGoesOn) {
  Add("First");
  auto* sub = new TTBSubmenuItem(nullptr);
  sub->SetCaption("&More");
  // Thrown inside the loop while Right opens the submenu. It must not leave TrackPopup.
  sub->OnPopup = [](TTBCustomItem*, bool) { throw Exception("broken handler"); };
  sub->Add(new TTBItem(nullptr));
  Menu->Items()->Add(sub);
  std::vector<std::string> reported;
  // The handler belongs to the shared Application object and captures a local by reference, so the
  // previous one is put back before the test ends.
  TExceptionEvent old = Application->OnException;
  Application->OnException = [&](TObject*, const std::exception& e) { reported.push_back(e.what()); };
  // Escape comes after the throw and still ends the menu, which shows that the loop was handling
  // input again.
  WhenOpen([](TWinControl* w) { Keys(w, {VK_DOWN, VK_DOWN, VK_RIGHT, VK_ESCAPE}); });
  EXPECT_EQ(Menu->TrackPopup(100, 100, false), nullptr);
  Application->OnException = old;
  EXPECT_EQ(reported, std::vector<std::string>{"broken handler"});
}

TEST_F(TMenuLoop, F1AsksTheHelpHookForTheSelectedItemsContext) {
  Add("First")->SetHelpContext(42);
  std::vector<int> asked;
  THelpHook old = SetHelpHook([&](int ctx, bool) { asked.push_back(ctx); });
  // No Escape follows: F1 itself closes the menu, and the result is null although First was
  // selected.
  WhenOpen([](TWinControl* w) { Keys(w, {VK_DOWN, VK_F1}); });
  EXPECT_EQ(Menu->TrackPopup(100, 100, false), nullptr);
  // The hook writes to a local vector, so it must not outlive the test.
  SetHelpHook(old);
  EXPECT_EQ(asked, std::vector<int>{42});
}

// Adds a form with an edit control to the fixture, placed at (400, 300). The tests open their
// menus at (50, 50) or (100, 100), so a press on the edit lands outside the menu and, once passed
// on, leaves "edit pressed" in the log.
struct TMenuLoopOnForm : TMenuLoop {
  std::unique_ptr<TForm> Form;
  TEdit* Edit = nullptr;
  void SetUp() override {
    // The base sets the test monitor, which has to be in place before the form is shown.
    TMenuLoop::SetUp();
    Form = std::make_unique<TForm>(nullptr);
    Form->SetBounds(400, 300, 300, 200);
    Edit = new TEdit(Form.get());
    Edit->SetParent(Form.get());
    Edit->SetBounds(10, 10, 200, 24);
    Edit->OnMouseDown = [this](TObject*, TMouseButton, TShiftState, int, int) { Log.push_back("edit pressed"); };
    Form->Show();
    // Finishes the events from showing the form, so that the menu loop does not meet them later.
    guitest::ProcessEvents();
  }
};

// A button press handled inside the menus takes the application's hint away,
// as a key does: the left button, and the right one when the menu tracks it.
TEST_F(TMenuLoopOnForm, APressInsideTheMenusCancelsTheHintAsAKeyDoes) {
  Edit->SetHint("tip");
  // The hint is enabled both on the control and on the application before it is requested below.
  Edit->SetShowHint(true);
  Application->SetShowHint(true);
  struct Case {
    const char* Name;
    bool TrackRight;
    // The input that is handled with the hint up, then the input that ends the loop.
    std::function<void(TWinControl*, int, int)> Handled, Ending;
    // Whether the ending input picks an item: a button release over First does, Escape does not.
    bool Chooses;
  };
  const Case cases[] = {
      {"left press", false, [](TWinControl* w, int x, int y) { guitest::PostMouseButton(w, true, mbLeft, x, y); },
       [](TWinControl* w, int x, int y) { guitest::PostMouseButton(w, false, mbLeft, x, y); }, true},
      {"right press, right button tracked", true,
       [](TWinControl* w, int x, int y) { guitest::PostMouseButton(w, true, mbRight, x, y); },
       [](TWinControl* w, int x, int y) { guitest::PostMouseButton(w, false, mbRight, x, y); }, true},
      {"key", false, [](TWinControl* w, int, int) { guitest::PostKey(w, VK_DOWN); },
       [](TWinControl* w, int, int) { guitest::PostKey(w, VK_ESCAPE); }, false},
  };
  TTBCustomItem* first = Add("First");
  const TTrackButton track = Menu->TrackButton();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Menu->SetTrackButton(c.TrackRight ? tbRightButton : tbLeftButton);
    // A value the hint cannot have here, so the check for an empty text fails if the queued
    // reading never runs.
    std::string hintAfter = "not seen";
    WhenOpen([&](TWinControl* w) {
      TTBView* v = TTBModalHandler::Active()->RootView();
      // Item rectangles are worked out on demand; they must be brought up to date before
      // BoundsRect is read.
      v->ValidatePositions();
      const TRect b = v->Viewers(0)->BoundsRect;
      const int x = (b.Left + b.Right) / 2, y = (b.Top + b.Bottom) / 2;
      // Four steps are queued in order: show the hint, the input under test, read the hint text,
      // end the loop. The hint is therefore up when the input is handled, and it is read before
      // closing the menu could take it away.
      QueueCall([this] {
        Application->ActivateHint(Edit->ClientToScreen(TPoint(5, 5)));
        EXPECT_EQ(Application->CurrentHintText(), "tip");
      });
      c.Handled(w, x, y);
      QueueCall([&] { hintAfter = Application->CurrentHintText(); });
      c.Ending(w, x, y);
    });
    EXPECT_EQ(Menu->TrackPopup(100, 100, false), c.Chooses ? first : nullptr);
    guitest::ProcessEvents();
    EXPECT_EQ(hintAfter, "");
    // Starts the next case with no hint left over.
    Application->CancelHint();
  }
  Menu->SetTrackButton(track);
}

// With the right button tracked, a press of it, a drag over the items and its
// release on one choose that item; with the left button tracked the right
// button's release chooses nothing (and Escape closes the menu).
TEST_F(TMenuLoopOnForm, ARightButtonDragChoosesTheItemItIsReleasedOn) {
  Add("First");
  TTBCustomItem* second = Add("Second");
  const TTrackButton track = Menu->TrackButton();
  for (bool trackRight : {true, false}) {
    SCOPED_TRACE(trackRight ? "right button tracked" : "left button tracked");
    Log.clear();
    Menu->SetTrackButton(trackRight ? tbRightButton : tbLeftButton);
    WhenOpen([](TWinControl* w) {
      TTBView* v = TTBModalHandler::Active()->RootView();
      v->ValidatePositions();
      // The centre of an item in the popup's client coordinates. An item from 20 to 40 in height
      // gives a Y of 30.
      auto middle = [v](int i) {
        const TRect b = v->Viewers(i)->BoundsRect;
        return TPoint((b.Left + b.Right) / 2, (b.Top + b.Bottom) / 2);
      };
      const TPoint first = middle(0), second = middle(1);
      guitest::PostMouseButton(w, true, mbRight, first.X, first.Y);
      // The pointer first goes halfway between the two centres and then onto Second, with the
      // right button reported as held, so the loop sees a drag and not a jump.
      guitest::PostMouseMove(w, first.X, (first.Y + second.Y) / 2, TShiftState{ssRight});
      guitest::PostMouseMove(w, second.X, second.Y, TShiftState{ssRight});
      guitest::PostMouseButton(w, false, mbRight, second.X, second.Y);
      // With the left button tracked the menu is still open here and needs Escape to end. With the
      // right one tracked the release has already closed it; the test for an active handler then
      // keeps w, whose window belonged to the menu, from being used.
      QueueCall([w] {
        if (TTBModalHandler::Active()) guitest::PostKey(w, VK_ESCAPE);
      });
    });
    EXPECT_EQ(Menu->TrackPopup(100, 100, false), trackRight ? second : nullptr);
    guitest::ProcessEvents();
    EXPECT_EQ(Log, trackRight ? std::vector<std::string>{"click Second"} : std::vector<std::string>{});
  }
  Menu->SetTrackButton(track);
}

TEST_F(TMenuLoopOnForm, AClickOutsideClosesTheMenusThenReachesTheWindowBeneath) {
  Add("First");
  WhenOpen([this](TWinControl*) { guitest::PostClick(Edit, 5, 5); });
  EXPECT_EQ(Menu->TrackPopup(50, 50, false), nullptr);
  Log.push_back("returned");
  // The press is passed on through the queue, so the edit receives it after TrackPopup has
  // returned. That gives the order of the two log entries.
  guitest::ProcessEvents();
  ASSERT_GE(Log.size(), 2u);
  EXPECT_EQ(Log[0], "returned");
  EXPECT_EQ(Log[1], "edit pressed");
}

// A press of either button outside the menus closes them, whichever button
// the menu tracks, and then reaches the window beneath.
TEST_F(TMenuLoopOnForm, APressOfEitherButtonOutsideClosesTheMenusThenReachesTheWindow) {
  Add("First");
  struct Case {
    const char* Name;
    TMouseButton Button;
    TTrackButton Track;
  };
  const Case cases[] = {
      {"left press", mbLeft, tbLeftButton},
      {"right press, left button tracked", mbRight, tbLeftButton},
      {"right press, right button tracked", mbRight, tbRightButton},
  };
  const TTrackButton track = Menu->TrackButton();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Log.clear();
    Menu->SetTrackButton(c.Track);
    WhenOpen([&](TWinControl* w) {
      // Press and release both go to the edit, outside the popup, with the button of this case.
      guitest::PostMouseButton(Edit, true, c.Button, 5, 5);
      guitest::PostMouseButton(Edit, false, c.Button, 5, 5);
      // Closes a menu the press left open (the edit ignores it otherwise).
      guitest::PostKey(w, VK_ESCAPE);
    });
    EXPECT_EQ(Menu->TrackPopup(50, 50, false), nullptr);
    Log.push_back("returned");
    guitest::ProcessEvents();
    // The whole log is compared, so a press delivered twice would fail as well.
    EXPECT_EQ(Log, (std::vector<std::string>{"returned", "edit pressed"}));
  }
  Menu->SetTrackButton(track);
}

TEST_F(TMenuLoop, HoverAndClickChooseAnItem) {
  Add("First");
  auto* second = Add("Second");
  WhenOpen([](TWinControl* w) {
    TTBView* v = TTBModalHandler::Active()->RootView();
    v->ValidatePositions();
    TRect b = v->Viewers(1)->BoundsRect;
    int x = (b.Left + b.Right) / 2, y = (b.Top + b.Bottom) / 2;
    guitest::PostMouseMove(w, x, y);
    // Runs between the move and the press, so the selection it sees comes from the pointer resting
    // on the item, not from the click.
    QueueCall([v] { EXPECT_EQ(v->Selected(), v->Viewers(1)); });
    guitest::PostMouseButton(w, true, mbLeft, x, y);
    guitest::PostMouseButton(w, false, mbLeft, x, y);
  });
  EXPECT_EQ(Menu->TrackPopup(100, 100, false), second);
  guitest::ProcessEvents();
  EXPECT_EQ(Log, std::vector<std::string>{"click Second"});
}

TEST_F(TMenuLoopOnForm, TheFirstRightReleaseOutsideKeepsAMenuOpenAPressOutsideClosesIt) {
  Add("First");
  Menu->SetTrackButton(tbRightButton);
  WhenOpen([this](TWinControl*) {
    // A release with no press before it inside the loop, as when the button that opened the menu
    // is let go. It must not close the menu.
    guitest::PostMouseButton(Edit, false, mbRight, 5, 5);
    QueueCall([this] {
      EXPECT_NE(TTBModalHandler::Active(), nullptr);  // still open
      guitest::MouseDown(Edit, mbRight, 5, 5);
    });
  });
  // No Escape is queued, so returning at all shows that the press closed the menu.
  EXPECT_EQ(Menu->TrackPopup(50, 50, false), nullptr);
}

// Another window becoming active closes the menus without choosing: the
// Enter that follows chooses nothing.
TEST_F(TMenuLoopOnForm, AnotherWindowBecomingActiveClosesTheMenus) {
  Add("First");
  TForm other(nullptr);
  other.SetBounds(300, 300, 100, 80);
  WhenOpen([&](TWinControl* w) {
    guitest::PostKey(w, VK_DOWN);
    // Queued between the two keys. Down has selected First by then, so Enter would choose it if
    // the menu were still open; the null result shows that the activation came first.
    QueueCall([&] { other.Show(); });
    guitest::PostKey(w, VK_RETURN);
  });
  EXPECT_EQ(Menu->TrackPopup(50, 50, false), nullptr);
  guitest::ProcessEvents();
  EXPECT_TRUE(Log.empty());
}

TEST_F(TMenuLoopOnForm, KeysTypedDuringTheLoopAreNotDeliveredAfterwards) {
  Add("First");
  WhenOpen([this](TWinControl* w) {
    guitest::PostKey(w, VK_ESCAPE);
    // X and Y are queued behind the Escape that ends the loop, addressed to the edit. They count
    // as typed into the menu and are dropped with it.
    guitest::PostKey(Edit, 'X', "x");
    guitest::PostKey(Edit, 'Y', "y");
  });
  // The edit has the focus before the menu opens, so its empty text afterwards is not due to the
  // keys having nowhere to go.
  Edit->SetFocus();
  EXPECT_EQ(Menu->TrackPopup(50, 50, false), nullptr);
  guitest::ProcessEvents();
  EXPECT_EQ(Edit->Text(), "");
  // Typing after the menu has closed reaches the edit as usual.
  guitest::PostKey(Edit, 'Z', "z");
  guitest::ProcessEvents();
  EXPECT_EQ(Edit->Text(), "z");
}

}  // namespace
