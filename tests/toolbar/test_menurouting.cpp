// The menu loop's routing as a state machine fed with abstract input events.
#include <gtest/gtest.h>

#include <memory>

#include "platform/ui/application/forms.h"
#include "platform/ui/application/sound.h"
#include "platform/ui/application/syssettings.h"
#include "support/gui/guitest.h"
#include "toolbar/menu_loop.h"

namespace {

// Feeds hand-built input events straight into a modal handler and checks three things: the routing
// result, whether the loop has finished, and what the popup's view selected or recorded. SetUp
// gives each test a two-item popup at (20, 20), a form to act as the outside target, and a handler
// already begun on that popup's view. The handler works on the view it was given in Begin, so a
// test that rebuilds the popup must call Begin again before sending events. Timers are fired by
// hand, so no test waits for real time.
struct TRouting : ::testing::Test {
  std::unique_ptr<TTBRootItem> Root = std::make_unique<TTBRootItem>(nullptr);
  std::unique_ptr<TTBPopupWindow> Popup;
  std::unique_ptr<TForm> Form;
  TTBModalHandler Handler{nullptr};

  void SetUp() override {
    // A fixed 800 by 600 monitor keeps popup placement, and so the screen points the tests
    // compute, independent of the machine's real display.
    SetTestMonitors({{TRect(0, 0, 800, 600), TRect(0, 0, 800, 600), true}});
    // The captions start with different letters; the character test relies on "T" matching one
    // item and "Q" matching none.
    for (const char* c : {"One", "Two"}) {
      auto* i = new TTBItem(nullptr);
      i->SetCaption(c);
      Root->Add(i);
    }
    Form = std::make_unique<TForm>(nullptr);
    // Covers x from 400 to 600 and y from 300 to 400, so the point (450, 350) used for outside
    // clicks lies on the form.
    Form->SetBounds(400, 300, 200, 100);
    Form->Show();
    Popup.reset(Root->CreatePopup(nullptr, nullptr, false, false, false, TPoint(20, 20), 0));
    // Added to the existing state bits rather than replacing them, and set before the handler
    // begins. The first release outside is forgiven because of this flag; popups rebuilt inside a
    // test do not have it set here.
    Popup->View()->SetState(Popup->View()->State() | vsIgnoreFirstMouseUp);
    Handler.Begin(Popup->View(), true);
  }
  // The popup goes first, while its root item and the fake monitor still exist; the empty list
  // then leaves no fake monitor behind for later tests.
  void TearDown() override {
    Popup.reset();
    SetTestMonitors({});
  }
  // The target is given by the caller and not worked out from the point, so a test must pass a
  // control and a screen position that agree. Fields not set here keep the event's defaults.
  TInputEvent Mouse(TInputKind kind, TMouseButton b, TWinControl* target, TPoint screen) {
    TInputEvent e;
    e.Kind = kind;
    e.Button = b;
    e.Target = target;
    e.ScreenPos = screen;
    return e;
  }
  // Positions are validated before the bounds are read, so the rectangle reflects the current
  // layout. The bounds are in client coordinates while events carry screen ones, hence the
  // conversion. The index counts viewers and must be in range for the current popup.
  TPoint CentreOf(int i) {
    TTBView* v = Popup->View();
    v->ValidatePositions();
    TRect b = v->Viewers(i)->BoundsRect;
    return Popup->Client()->ClientToScreen(TPoint((b.Left + b.Right) / 2, (b.Top + b.Bottom) / 2));
  }
};

TEST_F(TRouting, TheFirstReleaseOutsideIsIgnoredTheSecondEndsTheLoop) {
  TInputEvent up = Mouse(ikMouseUp, mbRight, Form.get(), TPoint(450, 350));
  // Both releases return the same result, so only Finished tells the forgiven one from the one
  // that ends the loop.
  EXPECT_EQ(Handler.HandleInput(up), irSwallow);
  EXPECT_FALSE(Handler.Finished());
  EXPECT_EQ(Handler.HandleInput(up), irSwallow);
  EXPECT_TRUE(Handler.Finished());
  EXPECT_EQ(Popup->View()->DoneActionData().DoneAction, tbdaNone);  // nothing chosen
}

TEST_F(TRouting, APressOutsideEndsTheLoopAndIsDeliveredLater) {
  // Unlike a release outside, a press is not used up: the result asks for it to be posted again
  // after the loop, so the form still gets its click.
  EXPECT_EQ(Handler.HandleInput(Mouse(ikMouseDown, mbLeft, Form.get(), TPoint(450, 350))), irRepostAfter);
  EXPECT_TRUE(Handler.Finished());
  // Keys after the end are swallowed, further presses wait too.
  TInputEvent key;
  key.Kind = ikKeyDown;
  key.Key = 'A';
  key.Text = "a";
  EXPECT_EQ(Handler.HandleInput(key), irSwallow);
  EXPECT_EQ(Handler.HandleInput(Mouse(ikMouseDown, mbLeft, Form.get(), TPoint(450, 350))), irRepostAfter);
}

TEST_F(TRouting, MovingSelectsAndAReleaseOnAnItemChoosesIt) {
  TPoint p = CentreOf(1);
  EXPECT_EQ(Handler.HandleInput(Mouse(ikMouseMove, mbLeft, Popup->Client(), p)), irSwallow);
  // The move alone selects; the press that follows must not finish the loop, since the choice is
  // made on release.
  EXPECT_EQ(Popup->View()->Selected(), Popup->View()->Viewers(1));
  EXPECT_EQ(Handler.HandleInput(Mouse(ikMouseDown, mbLeft, Popup->Client(), p)), irSwallow);
  EXPECT_FALSE(Handler.Finished());
  EXPECT_EQ(Handler.HandleInput(Mouse(ikMouseUp, mbLeft, Popup->Client(), p)), irSwallow);
  EXPECT_TRUE(Handler.Finished());
  EXPECT_EQ(Popup->View()->DoneActionData().ClickItem, Root->Items(1));
}

// A toolbar-style item pressed and released over another one is not
// chosen; with the button up, the selection follows the mouse at once.
TEST_F(TRouting, AfterAReleaseOffThePressedItemTheSelectionFollowsTheMouse) {
  // The old popup is dropped before the options change, so the new one is built from items that
  // already have the toolbar style.
  Popup.reset();
  for (int i = 0; i < 2; ++i) Root->Items(i)->SetOptions(TTBItemOptions{tboToolbarStyle});
  Popup.reset(Root->CreatePopup(nullptr, nullptr, false, false, false, TPoint(20, 20), 0));
  Handler.Begin(Popup->View(), false);
  TTBView* v = Popup->View();
  // Hovering item 0 selects it and pressing captures the mouse. While captured, moving over item 1
  // leaves item 0 selected. The release over item 1 drops the capture and moves the selection to 1
  // without choosing anything.
  const struct {
    TInputKind Kind;
    int At;        // the item under the mouse
    int Selected;  // afterwards
    bool Capture;
  } steps[] = {
      {ikMouseMove, 0, 0, false}, {ikMouseDown, 0, 0, true}, {ikMouseMove, 1, 0, true}, {ikMouseUp, 1, 1, false}};
  for (const auto& s : steps) {
    SCOPED_TRACE(std::to_string(s.Kind) + " over " + std::to_string(s.At));
    EXPECT_EQ(Handler.HandleInput(Mouse(s.Kind, mbLeft, Popup->Client(), CentreOf(s.At))), irSwallow);
    EXPECT_EQ(v->Selected(), v->Viewers(s.Selected));
    EXPECT_EQ(v->Capture(), s.Capture);
    EXPECT_FALSE(Handler.Finished());
  }
  // No move follows the last release, so the release itself must have brought the selection and
  // the mouse back together.
  EXPECT_TRUE(v->MouseOverSelected());
  EXPECT_EQ(v->DoneActionData().DoneAction, tbdaNone);
}

TEST_F(TRouting, KeysHeldWithAButtonDownDoNothingButF1) {
  Root->Items(0)->SetHelpContext(12);
  TPoint p = CentreOf(0);
  // The press is left without a release, so the keys below arrive while the button is still down.
  Handler.HandleInput(Mouse(ikMouseMove, mbLeft, Popup->Client(), p));
  Handler.HandleInput(Mouse(ikMouseDown, mbLeft, Popup->Client(), p));
  TInputEvent key;
  key.Kind = ikKeyDown;
  key.Key = VK_ESCAPE;
  EXPECT_EQ(Handler.HandleInput(key), irSwallow);
  EXPECT_FALSE(Handler.Finished());
  key.Key = VK_F1;
  Handler.HandleInput(key);
  // F1 gets through and records the selected item's help context, the 12 set above, in place of a
  // click.
  EXPECT_EQ(Popup->View()->DoneActionData().DoneAction, tbdaHelpContext);
  EXPECT_EQ(Popup->View()->DoneActionData().ContextID, 12);
}

TEST_F(TRouting, SubmenusOpenAndCloseOnTheMenuShowDelayTimers) {
  Popup.reset();
  auto* sub = new TTBSubmenuItem(nullptr);
  sub->SetCaption("More");
  sub->Add(new TTBItem(nullptr));
  // Added after "One" and "Two", so the submenu is viewer 2 in the rebuilt popup.
  Root->Add(sub);
  Popup.reset(Root->CreatePopup(nullptr, nullptr, false, false, false, TPoint(20, 20), 0));
  Handler.Begin(Popup->View(), false);
  TTBView* v = Popup->View();
  // Hovering the submenu item starts the open timer; it opens when the timer fires.
  Handler.HandleInput(Mouse(ikMouseMove, mbLeft, Popup->Client(), CentreOf(2)));
  EXPECT_TRUE(v->TimerActive(tiOpen));
  EXPECT_EQ(v->OpenViewer(), nullptr);
  // Runs the pending timer at once, in place of waiting for the menu show delay.
  FireWindowTimers();
  ASSERT_NE(v->OpenViewer(), nullptr);
  EXPECT_EQ(v->OpenViewer(), v->Viewers(2));
  // Moving to a sibling closes it only when the close timer fires.
  Handler.HandleInput(Mouse(ikMouseMove, mbLeft, Popup->Client(), CentreOf(0)));
  EXPECT_TRUE(v->TimerActive(tiClose));
  EXPECT_NE(v->OpenViewer(), nullptr);
  FireWindowTimers();
  EXPECT_EQ(v->OpenViewer(), nullptr);
  // Open again, move to the sibling, then a key in the submenu: it stays
  // open, its item is selected again and the close timer stops.
  Handler.HandleInput(Mouse(ikMouseMove, mbLeft, Popup->Client(), CentreOf(2)));
  FireWindowTimers();
  ASSERT_NE(v->OpenViewer(), nullptr);
  Handler.HandleInput(Mouse(ikMouseMove, mbLeft, Popup->Client(), CentreOf(0)));
  // Must hold before the key is sent; otherwise the later check that the close timer is off would
  // prove nothing.
  ASSERT_TRUE(v->TimerActive(tiClose));
  TInputEvent key;
  key.Kind = ikKeyDown;
  key.Key = VK_DOWN;
  // The selection is on the sibling at this point, yet the key goes to the submenu that is still
  // open, which cancels its pending close.
  Handler.HandleInput(key);
  EXPECT_NE(v->OpenViewer(), nullptr);
  EXPECT_EQ(v->Selected(), v->Viewers(2));
  EXPECT_FALSE(v->TimerActive(tiClose));
  // Esc in the submenu closes just the submenu.
  key.Key = VK_ESCAPE;
  Handler.HandleInput(key);
  EXPECT_EQ(v->OpenViewer(), nullptr);
  EXPECT_FALSE(Handler.Finished());
}

TEST_F(TRouting, TheSelectedItemsLongHintBecomesTheApplicationsHint) {
  // The text after the bar is the long hint. "Save" has no bar, so the whole text serves as the
  // long hint too.
  Root->Items(0)->SetHint("Open|Opens an input file");
  Root->Items(1)->SetHint("Save");
  Handler.HandleInput(Mouse(ikMouseMove, mbLeft, Popup->Client(), CentreOf(0)));
  EXPECT_EQ(Application->Hint(), "Opens an input file");
  Handler.HandleInput(Mouse(ikMouseMove, mbLeft, Popup->Client(), CentreOf(1)));
  EXPECT_EQ(Application->Hint(), "Save");
  // The application object is shared by all tests, so the hint is cleared to keep it from leaking
  // into the next one.
  Application->SetHint("");
}

TEST_F(TRouting, ACharacterNoItemAnswersBeepsInAPopup) {
  int beeps = 0;
  // The hook refers to the local counter, so the previous hook has to be put back before this test
  // returns.
  TMessageBeepHook old = SetMessageBeepHook([&](unsigned) { ++beeps; });
  TInputEvent key;
  key.Kind = ikKeyDown;
  key.Key = 'Q';
  key.Text = "q";
  Handler.HandleInput(key);
  key.Key = VK_SPACE;
  key.Text = " ";
  Handler.HandleInput(key);  // no system menu from a popup
  SetMessageBeepHook(old);
  // One beep for "q" and one for the space. Neither ends the loop, which is why the same handler
  // can take "t" next.
  EXPECT_EQ(beeps, 2);
  EXPECT_FALSE(Handler.Finished());
  key.Key = 'T';
  key.Text = "t";
  Handler.HandleInput(key);  // "Two": found by its first letter, the only one
  EXPECT_EQ(Popup->View()->DoneActionData().ClickItem, Root->Items(1));
}

}  // namespace
