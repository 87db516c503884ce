// The edit box item: editing inside a menu with queued keys, case rules and
// the viewer chosen by the toolbar's orientation.
#include <gtest/gtest.h>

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
#include "toolbar/edit_item.h"
#include "toolbar/menu_loop.h"
#include "toolbar/popup_menu.h"
#include "toolbar/toolbar.h"

namespace {

// Drives an edit box item through menu and toolbar loops with queued keystrokes, then checks the
// text it holds, the item the menu returns and the control left with the focus. Each test starts
// from a popup menu with two items: the box, holding "old", and Next. TrackPopup returns only when
// the menu has closed, so EditWith queues its input beforehand and hands the live edit control to
// the test's script. The handlers write to one shared log, and tests that read it process pending
// events first.
struct TEditItemTest : ::testing::Test {
  std::unique_ptr<TTBPopupMenu> Menu = std::make_unique<TTBPopupMenu>(nullptr);
  TTBEditItem* Edit = nullptr;
  std::vector<std::string> Log;

  void SetUp() override {
    // One 800 by 600 monitor is set up so the popup at (100, 100) does not depend on the real
    // screen.
    SetTestMonitors({{TRect(0, 0, 800, 600), TRect(0, 0, 800, 600), true}});
    Edit = new TTBEditItem(nullptr);
    Edit->SetEditCaption("Input:");
    Edit->SetEditWidth(120);
    Edit->SetText("old");
    Edit->SetOnClick([this](TObject*) { Log.push_back("click edit"); });
    Menu->Items()->Add(Edit);
    auto* next = new TTBItem(nullptr);
    next->SetCaption("Next");
    // The handler also runs when the item loses the selection; logging only the gain keeps the log
    // at one entry per visit.
    next->OnSelect = [this](TTBCustomItem*, TTBItemViewer*, bool selecting) {
      if (selecting) Log.push_back("next selected");
    };
    Menu->Items()->Add(next);
  }
  void TearDown() override { SetTestMonitors({}); }

  // Opens the menu, starts editing the box with Down and Enter, then runs
  // Script on the edit control once it exists.
  TTBCustomItem* EditWith(std::function<void(TEdit*)> Script) {
    // Queued before TrackPopup, so it runs inside the menu's own loop, where Active() is the
    // handler of the open menu.
    QueueCall([Script] {
      TWinControl* w = TTBModalHandler::Active()->RootView()->Window();
      guitest::PostKey(w, VK_DOWN);
      guitest::PostKey(w, VK_RETURN);
      // A second queued call lets Down and Enter be handled first; until then there is no edit
      // control. Script is captured by value because the outer call has returned by the time this
      // one runs.
      QueueCall([Script] {
        TTBEditItemViewer* v = TTBEditItemViewer::Editing();
        ASSERT_NE(v, nullptr);
        Script(v->EditControl());
      });
    });
    return Menu->TrackPopup(100, 100, false);
  }
  // Posts one key per character: the capital as key code and the character itself as text, so 'a'
  // goes out as key 'A' with text "a". The cast to unsigned char matters because toupper is
  // undefined for negative values. Tests typing "abc" expect exactly that and not "oldabc", so
  // they rely on the first letter replacing the old text.
  static void Type(TEdit* e, const std::string& s) {
    for (char c : s)
      guitest::PostKey(e, static_cast<uint16_t>(std::toupper(static_cast<unsigned char>(c))), std::string(1, c));
  }
};

TEST_F(TEditItemTest, EnterAcceptsTheTextAndClicksTheItem) {
  TTBCustomItem* chosen = EditWith([](TEdit* e) {
    Type(e, "abc");
    guitest::PostKey(e, VK_RETURN);
  });
  EXPECT_EQ(chosen, Edit);
  EXPECT_EQ(Edit->Text(), "abc");
  // The click handler may run only after the menu has closed, so pending events are processed
  // before the log is read.
  guitest::ProcessEvents();
  EXPECT_EQ(Log, std::vector<std::string>{"click edit"});
}

TEST_F(TEditItemTest, TabAcceptsAndMovesOn) {
  TTBCustomItem* chosen = EditWith([](TEdit* e) {
    Type(e, "x");
    guitest::PostKey(e, VK_TAB);
    guitest::PostKey(e, VK_ESCAPE);  // then closes the menu
  });
  EXPECT_EQ(chosen, nullptr);
  EXPECT_EQ(Edit->Text(), "x");
  guitest::ProcessEvents();
  // Tab stores the text but does not choose the item: the log has no click, and the menu stays
  // open on Next until Escape closes it with a null result.
  EXPECT_EQ(Log, std::vector<std::string>{"next selected"});
}

TEST_F(TEditItemTest, EscKeepsTheOldText) {
  TTBCustomItem* chosen = EditWith([](TEdit* e) {
    Type(e, "zz");
    guitest::PostKey(e, VK_ESCAPE);
    guitest::PostKey(e, VK_ESCAPE);  // the second closes the menu
  });
  EXPECT_EQ(chosen, nullptr);
  EXPECT_EQ(Edit->Text(), "old");
}

TEST_F(TEditItemTest, AcceptTextHandlerCanRefuse) {
  // The handler decides through its reference parameter: for "bad" the comparison gives false, and
  // the item keeps "old".
  Edit->OnAcceptText = [](TObject*, std::string& t, bool& accept) { accept = t != "bad"; };
  EditWith([](TEdit* e) {
    Type(e, "bad");
    guitest::PostKey(e, VK_RETURN);
  });
  EXPECT_EQ(Edit->Text(), "old");
}

TEST_F(TEditItemTest, UpperCaseStoresUpperCase) {
  Edit->SetCharCase(ecUpperCase);
  EXPECT_EQ(Edit->Text(), "OLD");  // converted at once
  // Assigned text goes through the case rule as well, not just text present when the rule was set
  // or typed later.
  Edit->SetText("data/run1.inp");
  EXPECT_EQ(Edit->Text(), "DATA/RUN1.INP");
  EditWith([](TEdit* e) {
    Type(e, "abc");
    guitest::PostKey(e, VK_RETURN);
  });
  EXPECT_EQ(Edit->Text(), "ABC");
}

TEST_F(TEditItemTest, VerticalToolbarShowsTheItemAsAButton) {
  // The view shares the menu's items but builds its own viewers, so the viewer class can be
  // checked without opening a menu.
  TTBView v(nullptr, nullptr, Menu->Items(), nullptr, true, false, false);
  v.UpdatePositions();
  EXPECT_NE(dynamic_cast<TTBEditItemViewer*>(v.Viewers(0)), nullptr);
  EXPECT_EQ(v.Viewers(0)->BoundsRect.Width(), 120);  // no caption on a toolbar
  v.SetOrientation(tbvoVertical);
  v.UpdatePositions();
  EXPECT_EQ(dynamic_cast<TTBEditItemViewer*>(v.Viewers(0)), nullptr);
  Edit->SetEditOptions({tboUseEditWhenVertical});
  // The option change is made on the item, so the view's positions are invalidated by hand before
  // the update; after SetOrientation above, UpdatePositions alone is enough.
  v.InvalidatePositions();
  v.UpdatePositions();
  EXPECT_NE(dynamic_cast<TTBEditItemViewer*>(v.Viewers(0)), nullptr);
}

TEST_F(TEditItemTest, KeysThatEndTheEditAndKeysThatDoNot) {
  struct TCase {
    const char* What;
    std::function<void(TEdit*)> Script;
    std::string Text;  // afterwards
  };
  const TCase Cases[] = {
      {"Alt pressed and released alone closes without accepting",
       [](TEdit* e) {
         Type(e, "abc");
         guitest::PostKeyEvent(e, true, VK_MENU, "", {ssAlt});
         guitest::PostKeyEvent(e, false, VK_MENU);
       },
       "old"},
      {"a key with Alt closes without accepting",
       [](TEdit* e) {
         Type(e, "abc");
         guitest::PostKeyEvent(e, true, VK_MENU, "", {ssAlt});
         // This key between Alt's press and release is what sets the case apart from the one
         // above; both must leave "old".
         guitest::PostKeyEvent(e, true, 'F', "", {ssAlt});
         guitest::PostKeyEvent(e, false, 'F', "", {ssAlt});
         guitest::PostKeyEvent(e, false, VK_MENU);
       },
       "old"},
      {"Alt with keypad digits goes on editing",
       [](TEdit* e) {
         Type(e, "ab");
         guitest::PostKeyEvent(e, true, VK_MENU, "", {ssAlt});
         // Shift goes down and up while Alt is held, to show that a modifier alone does not end
         // the edit.
         guitest::PostKeyEvent(e, true, VK_SHIFT, "", {ssAlt, ssShift});
         guitest::PostKeyEvent(e, false, VK_SHIFT, "", {ssAlt});
         for (uint16_t k : {'6', '5'}) {
           // The digits carry no text of their own, so "ab" followed by "c" ends as "abc".
           guitest::PostKeyEvent(e, true, k, "", {ssAlt}, true);
           guitest::PostKeyEvent(e, false, k, "", {ssAlt}, true);
         }
         guitest::PostKeyEvent(e, false, VK_MENU);
         Type(e, "c");
         guitest::PostKey(e, VK_RETURN);
       },
       "abc"},
      {"losing the focus closes without accepting",
       [](TEdit* e) {
         Type(e, "abc");
         // Queued because Type only posts its keys: a direct Perform would take the focus away
         // before any letter arrived.
         QueueCall([e] { e->Perform(WM_KILLFOCUS, 0, 0); });
       },
       "old"},
  };
  for (const TCase& C : Cases) {
    Edit->SetText("old");
    Log.clear();
    TTBCustomItem* chosen = EditWith(C.Script);
    guitest::ProcessEvents();
    // The expected result follows from the text: only the case ending in "abc" accepts with Enter
    // and returns the box, while the others return null.
    EXPECT_EQ(chosen, C.Text == "abc" ? Edit : nullptr) << C.What;
    EXPECT_EQ(Edit->Text(), C.Text) << C.What;
    // No handler may stay active, since the next case opens the same menu again.
    EXPECT_EQ(TTBModalHandler::Active(), nullptr) << C.What;
  }
}

TEST_F(TEditItemTest, CaseRulesFollowTheLanguageBeyondAToZ) {
  // Letters such as å and é take more than one byte in UTF-8, so converting byte by byte would
  // leave them unchanged.
  Edit->SetText("ångström é.inp");
  Edit->SetCharCase(ecUpperCase);
  EXPECT_EQ(Edit->Text(), "ÅNGSTRÖM É.INP");
  Edit->SetCharCase(ecLowerCase);
  EXPECT_EQ(Edit->Text(), "ångström é.inp");
  // The lower-case rule is still in force, so this assignment is converted as it is stored.
  Edit->SetText("ÉTÉ");
  EXPECT_EQ(Edit->Text(), "été");
}

TEST_F(TEditItemTest, PublishesTheItemPropertiesAndItsOwn) {
  const TClassInfo& info = TTBEditItem::StaticClass();
  for (const char* p : {"Action",     "AutoCheck",   "Caption",  "Checked",      "DisplayMode", "Enabled",
                        "GroupIndex", "HelpContext", "Hint",     "ImageIndex",   "RadioItem",   "ShortCut",
                        "Visible",    "OnClick",     "OnSelect", "CharCase",     "EditCaption", "EditOptions",
                        "EditWidth",  "MaxLength",   "Text",     "OnAcceptText", "OnBeginEdit"})
    EXPECT_NE(info.FindProperty(p), nullptr) << p;
  // These names must not be found on the edit item's class, so the lookup has to return null for
  // each.
  for (const char* p : {"Images", "InheritOptions", "MaskOptions", "Options"})
    EXPECT_EQ(info.FindProperty(p), nullptr) << p;

  // The text form refers to classes by name, so they are registered before the reader has to
  // create objects from it.
  RegisterClasses({&TForm::StaticClass(), &TTBEditItem::StaticClass(), &TTBPopupMenu::StaticClass()});
  TForm form(nullptr);
  form.SetName("FormEdit");
  auto* menu = new TTBPopupMenu(&form);
  menu->SetName("Menu1");
  // The form owns the item as well as the menu holding it, which lets FindComponent on the copy
  // look it up by name.
  auto* e = new TTBEditItem(&form);
  e->SetName("EditInput");
  menu->Items()->Add(e);
  e->SetAutoCheck(true);
  e->SetDisplayMode(nbdmTextOnlyInMenus);
  e->SetEditWidth(270);
  e->SetText("run1.inp");
  e->SetEditCaption("Input:");
  const std::string text = ComponentToText(&form);
  TForm copy(nullptr);
  TextToComponent(text, &copy);
  auto* e2 = dynamic_cast<TTBEditItem*>(copy.FindComponent("EditInput"));
  ASSERT_NE(e2, nullptr) << text;
  EXPECT_TRUE(e2->AutoCheck());
  EXPECT_EQ(e2->DisplayMode(), nbdmTextOnlyInMenus);
  EXPECT_EQ(e2->EditWidth(), 270);
  EXPECT_EQ(e2->Text(), "run1.inp");
  EXPECT_EQ(e2->EditCaption(), "Input:");
}

// OnAcceptText gets the viewer of the box as its sender, an object whose
// class a handler may ask.
TEST_F(TEditItemTest, TheAcceptHandlerGetsTheViewerAsItsSender) {
  std::string senderClass;
  TTBCustomItem* senderItem = nullptr;
  // The handler leaves the accept flag alone and "abc" is still stored, so the flag arrives as
  // true. Capturing locals by reference works because EditWith returns only after the menu has
  // closed.
  Edit->OnAcceptText = [&](TObject* Sender, std::string&, bool&) {
    senderClass = Sender->ClassName();
    if (auto* v = dynamic_cast<TTBEditItemViewer*>(Sender)) senderItem = v->Item;
  };
  EditWith([](TEdit* e) {
    Type(e, "abc");
    guitest::PostKey(e, VK_RETURN);
  });
  EXPECT_EQ(senderClass, "TTBEditItemViewer");
  EXPECT_EQ(senderItem, Edit);
  EXPECT_EQ(Edit->Text(), "abc");
}

// A button pressed elsewhere and released over the box (a menu opened by a
// press and dragged down to the box) starts the edit there.
TEST_F(TEditItemTest, AReleaseOverTheBoxStartsTheEdit) {
  bool editing = false;
  QueueCall([&] {
    TTBView* view = TTBModalHandler::Active()->RootView();
    const TRect box = view->Find(Edit)->BoundsRect;
    // The point lies 10 pixels in from the right edge at mid height, away from the caption, so the
    // release lands on the box itself.
    const int x = box.Right - 10, y = (box.Top + box.Bottom) / 2;
    // The move reports the left button as held although no press was posted to this window, as in
    // a drag that began elsewhere.
    guitest::PostMouseMove(view->Window(), x, y, {ssLeft});
    guitest::PostMouseButton(view->Window(), false, mbLeft, x, y);
    QueueCall([&] {
      TTBEditItemViewer* v = TTBEditItemViewer::Editing();
      editing = v != nullptr;
      // Without an edit, Escape closes the menu so that TrackPopup returns and the test fails on
      // its check instead of hanging.
      if (!v) return guitest::PostKey(TTBModalHandler::Active()->RootView()->Window(), VK_ESCAPE);
      Type(v->EditControl(), "up");
      guitest::PostKey(v->EditControl(), VK_RETURN);
    });
  });
  TTBCustomItem* chosen = Menu->TrackPopup(100, 100, false);
  EXPECT_TRUE(editing);
  EXPECT_EQ(chosen, Edit);
  EXPECT_EQ(Edit->Text(), "up");
}

// An edit of a box on a window's toolbar gives the focus back to the control
// that had it when it ends: after Enter or Escape a control of the window is
// active again.
TEST_F(TEditItemTest, TheFocusGoesBackWhenTheEditEnds) {
  TForm form(nullptr);
  form.SetBounds(50, 50, 400, 200);
  auto* bar = new TTBToolbar(&form);
  bar->SetParent(&form);
  auto* box = new TTBEditItem(&form);
  box->SetEditWidth(120);
  bar->Items()->Add(box);
  auto* button = new TButton(&form);
  button->SetParent(&form);
  button->SetBounds(10, 100, 75, 25);
  form.Show();
  EXPECT_TRUE(guitest::ActivateWindow(&form));
  button->SetFocus();
  guitest::ProcessEvents();
  // The button must hold the focus beforehand, or finding it active at the end would prove
  // nothing.
  ASSERT_EQ(Screen->ActiveControl(), button);
  for (uint16_t end : {VK_RETURN, VK_ESCAPE}) {
    SCOPED_TRACE(end == VK_RETURN ? "Enter" : "Escape");
    bool focusMoved = false;
    QueueCall([&] {
      TTBEditItemViewer* v = TTBEditItemViewer::Editing();
      // Records that the focus really moved into the box; otherwise the last check would also pass
      // if no edit had ever started.
      focusMoved = v && Screen->ActiveControl() == v->EditControl();
      if (v) guitest::PostKey(v->EditControl(), end);
      if (v && end == VK_ESCAPE) guitest::PostKey(bar, VK_ESCAPE);  // the second leaves the toolbar
      // If no edit started, the toolbar's loop is ended here so that EnterToolbarLoop can return.
      if (!v) bar->View()->EndModal();
    });
    // A click on the box, as the toolbar runs it: the box's viewer executed.
    bar->View()->SetSelected(bar->View()->Find(box));
    bar->View()->EnterToolbarLoop(2);
    guitest::ProcessEvents();
    EXPECT_TRUE(focusMoved) << "the edit did not take the focus";
    EXPECT_EQ(TTBEditItemViewer::Editing(), nullptr);
    // The button being active again is also the starting state the Escape pass needs after the
    // Enter pass.
    EXPECT_EQ(Screen->ActiveControl(), button);
  }
}

}  // namespace
