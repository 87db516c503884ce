// The edit with an embedded button: the button and F4 fire OnClickBtn even
// when editing is off, typing, cut and paste are refused then, the text
// rectangle leaves the button (and the unit) free, a short edit grows, a
// release outside the pressed button still clicks, and the unit edit's menu
// chooses the unit.
#include <gtest/gtest.h>

#include "grid/support/button_edit.h"
#include "platform/gfx/colors.h"
#include "platform/ui/application/forms.h"
#include "platform/ui/exchange/clipboard.h"
#include "platform/ui/exchange/streaming.h"
#include "platform/ui/menus/popupmenus.h"
#include "support/gui/guitest.h"

using namespace guitest;

namespace {

// Each test builds one or more edits on a fresh form with Make, drives them with simulated keys,
// clicks and window messages, and then checks text, geometry, events or painted pixels. Input goes
// to the embedded button as well as to the edit, because the two report clicks differently. The
// form owns the edits, so deleting it in TearDown frees them; the events still queued are
// processed afterwards. Pointers returned by Make are therefore valid only until the test body
// ends.
struct EditBtn : ::testing::Test {
  TForm* Form = nullptr;
  void SetUp() override {
    EnsureGui();
    Form = new TForm(nullptr);
    Form->SetBounds(0, 0, 300, 200);
  }
  void TearDown() override {
    delete Form;
    ProcessEvents();
  }
  // The order matters: a window can take the keyboard focus only once it has a parent and is
  // shown, so SetFocus comes last. A second call in the same test puts its edit at the same place
  // and moves the focus to it.
  template <class T>
  T* Make() {
    auto* e = new T(Form);
    e->SetParent(Form);
    e->SetBounds(10, 10, 150, 24);
    Form->Show();
    e->SetFocus();
    return e;
  }
};

TEST_F(EditBtn, EditingOffRefusesTypingCutAndPasteButTheButtonWorks) {
  auto* e = Make<TPsgEditBtn>();
  EXPECT_EQ(e->Text(), "0");
  std::vector<TObject*> senders;
  e->OnClickBtn = [&](TObject* s) { senders.push_back(s); };

  e->SetText("abc");
  // With everything selected, any key that got through would replace "abc" and a cut would empty
  // it, so unchanged text proves the refusal.
  e->SelectAll();
  Clipboard()->SetAsText("pasted");
  e->SetEditorEnabled(false);
  TypeText(e, "xy");
  Key(e, VK_BACK, "\b");
  Key(e, 'X', "\x18", {ssCtrl});
  Key(e, 'V', "\x16", {ssCtrl});
  // The two messages reach the edit without any key press, so filtering keys alone would not pass
  // here.
  e->Perform(WM_PASTE, 0, 0);
  e->Perform(WM_CUT, 0, 0);
  EXPECT_EQ(e->Text(), "abc");

  Key(e, VK_F4);
  Click(e->EditButton()->Button(), 4, 4);
  // Both routes fire the same event but with different senders: F4 passes the edit and the mouse
  // passes the embedded button. A handler cannot cast the sender to one fixed type.
  ASSERT_EQ(senders.size(), 2u);
  EXPECT_EQ(senders[0], e);
  EXPECT_EQ(senders[1], e->EditButton());

  // With editing on the same keys edit.
  e->SetEditorEnabled(true);
  e->SelectAll();
  Key(e, 'V', "\x16", {ssCtrl});
  EXPECT_EQ(e->Text(), "pasted");
  TypeText(e, "!");
  EXPECT_EQ(e->Text(), "pasted!");
  // A read-only edit pastes nothing.
  e->SetReadOnly(true);
  e->SelectAll();
  e->Perform(WM_PASTE, 0, 0);
  EXPECT_EQ(e->Text(), "pasted!");
}

TEST_F(EditBtn, ReleaseOutsideThePressedButtonStillClicks) {
  auto* e = Make<TPsgEditBtn>();
  int clicks = 0;
  e->OnClickBtn = [&](TObject*) { ++clicks; };
  TControl* b = e->EditButton()->Button();
  MouseDown(b, mbLeft, 3, 3);
  // The point is in the button's own coordinates, so -40 lies well to the left of it.
  MouseUp(b, mbLeft, -40, 30);
  EXPECT_EQ(clicks, 1);
  // The right button does nothing.
  Click(b, 3, 3, mbRight);
  EXPECT_EQ(clicks, 1);
}

TEST_F(EditBtn, TextRectangleLeavesTheButtonFreeAndShortEditsGrow) {
  auto* e = Make<TPsgEditBtn>();
  EXPECT_EQ(e->EditButton()->Width(), 18);
  e->SetButtonWidth(30);
  EXPECT_EQ(e->EditButton()->Width(), 30);
  e->SetWidth(160);
  // The 33 pixels are the button width of 30 and a gap of 3.
  EXPECT_EQ(e->GetRect().Right, e->ClientWidth() - 33);
  EXPECT_EQ(e->GetRect().Left, 1);
  EXPECT_EQ(e->GetRect().Bottom, e->ClientHeight() + 1);
  // The button sits inside the right edge, over the edit's height less 5.
  EXPECT_EQ(e->EditButton()->Left(), 160 - 30 - 5);
  EXPECT_EQ(e->EditButton()->Height(), e->Height() - 5);

  const int minHeight = e->GetMinHeight();
  EXPECT_GT(minHeight, 10);
  // The check above guarantees that 5 is below the minimum, so the height must be raised rather
  // than taken as given.
  e->SetHeight(5);
  EXPECT_EQ(e->Height(), minHeight);

  auto* u = Make<TPsgUnitEditBtn>();
  EXPECT_EQ(u->UnitSpace(), 20);
  EXPECT_TRUE(u->RightAlign());
  u->SetWidth(150);
  // The unit edit keeps 18 for the button, 20 for the unit and 3 between, then the usual gap of 3,
  // which makes 44 pixels in all.
  EXPECT_EQ(u->GetRect().Right, u->ClientWidth() - (18 + 20 + 3) - 3);
}

// Dark pixels (text) in a rectangle of the edit as shown.
int DarkPixels(TControl* c, const TRect& r) {
  int n = 0;
  for (int y = r.Top; y < r.Bottom; ++y)
    for (int x = r.Left; x < r.Right; ++x) {
      const TColor p = ShownPixel(c, x, y);
      if ((p & 0xFF) < 0x60 && ((p >> 8) & 0xFF) < 0x60 && ((p >> 16) & 0xFF) < 0x60) ++n;
    }
  return n;
}

TEST_F(EditBtn, UnitMenuChoosesTheUnitAndDrawsItLeftOfTheButton) {
  auto* u = Make<TPsgUnitEditBtn>();
  u->SetText("");
  TStringList units;
  units.SetText("kg\ng\nmg\n");
  u->SetUnits(&units);
  u->SetUnits(nullptr);  // ignored
  int fired = 0;
  u->OnClickBtn = [&](TObject*) { ++fired; };

  std::vector<TMenuItemInfo> shown;
  TPoint at;
  // The handler stands in for the popup menu and returns the chosen identifier. Identifiers start
  // at 1, so 2 picks "g", the second unit.
  auto previous = SetTrackPopupHandler([&](const std::vector<TMenuItemInfo>& items, int x, int y) {
    shown = items;
    at = {x, y};
    return 2u;
  });
  // The unit area is the 20 pixels left of the button and its gap of 3. Empty text and no chosen
  // unit leave it without dark pixels before the click.
  const int right = u->ClientWidth() - (18 + 3);
  const TRect unitArea = Rect(right - 20, 2, right, u->ClientHeight() - 2);
  const int before = DarkPixels(u, unitArea);
  Click(u->EditButton()->Button(), 4, 4);
  // Restored before the first ASSERT, which may leave the test early; the handler refers to locals
  // that would be gone by then.
  SetTrackPopupHandler(previous);

  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0].Text, "kg");
  EXPECT_EQ(shown[2].ID, 3u);
  EXPECT_EQ(at, u->ClientToScreen(Point(u->ClientWidth() - 15, u->ClientHeight())));
  EXPECT_EQ(u->UnitID(), "g");
  // In the unit edit a click on the button opens the menu instead of firing OnClickBtn.
  EXPECT_EQ(fired, 0);
  EXPECT_EQ(before, 0);
  EXPECT_GT(DarkPixels(u, unitArea), 0);

  // Identifiers outside the list and the edit's change notification leave the unit.
  u->Perform(WM_COMMAND, 4, 0);
  // The low word 1 would be a valid unit, so it is the notification code in the high word that
  // must keep "g" in place.
  u->Perform(WM_COMMAND, MAKEWPARAM(1, 0x300), 0);
  EXPECT_EQ(u->UnitID(), "g");
  u->Perform(WM_COMMAND, 3, 0);
  EXPECT_EQ(u->UnitID(), "mg");
}

TEST_F(EditBtn, KeyPressReplacesAndCancelsCharacters) {
  auto* e = Make<TPsgEditBtn>();
  e->SetText("");
  // The character is passed by reference: a changed value is what gets typed, and zero drops the
  // key.
  e->OnKeyPress = [](TObject*, char& k) {
    if (k == '.') k = ',';
    if (k == 'q') k = 0;
  };
  TypeText(e, "1.5q");
  EXPECT_EQ(e->Text(), "1,5");
}

TEST_F(EditBtn, SpeedButtonPaintsFlatWithItsStateAndTracksTheMouse) {
  auto* e = Make<TPsgEditBtn>();
  TPlusSpeedButton* b = e->EditButton()->Button();
  e->EditButton()->SetFlat(true);
  EXPECT_TRUE(b->Flat());
  EXPECT_EQ(ShownPixel(b, 0, 0), ColorToRGB(clBtnHighlight));  // raised
  MouseDown(b, mbLeft, 3, 3);
  EXPECT_EQ(ShownPixel(b, 0, 0), ColorToRGB(clBtnShadow));  // sunken while down
  MouseUp(b, mbLeft, 3, 3);
  EXPECT_EQ(ShownPixel(b, 0, 0), ColorToRGB(clBtnHighlight));
  MouseEnter(b);
  EXPECT_TRUE(b->Hot());
  MouseLeave(b);
  EXPECT_FALSE(b->Hot());
  e->SetIsWinXP(true);
  EXPECT_TRUE(b->IsWinXP());
}

TEST_F(EditBtn, TheButtonGlyphAndFocusControlArePublishedAndKeptWithTheForm) {
  EXPECT_NE(TPsgEditButton::StaticClass().FindProperty("FocusControl"), nullptr);
  EXPECT_NE(TPsgEditButton::StaticClass().FindProperty("Glyph"), nullptr);
  EXPECT_NE(TPsgEditButton::StaticClass().FindProperty("OnClick"), nullptr);
  // Reading the form back creates components by class name, so the classes must be registered
  // first.
  RegisterClasses({&TForm::StaticClass(), &TPsgEditBtn::StaticClass()});
  auto* e = Make<TPsgEditBtn>();
  e->SetName("EditBtn1");
  TBitmap glyph(12, 10);
  glyph.Canvas()->Brush()->SetColor(clRed);
  glyph.Canvas()->FillRect(Rect(0, 0, 12, 10));
  e->SetGlyph(&glyph);
  Form->SetName("FormGlyph");
  const std::string text = ComponentToText(Form);
  TForm copy(nullptr);
  TextToComponent(text, &copy);
  // The name set above is the only link between the original and the copy; the copy owns the edit
  // found here.
  auto* e2 = dynamic_cast<TPsgEditBtn*>(copy.FindComponent("EditBtn1"));
  ASSERT_NE(e2, nullptr) << text;
  ASSERT_NE(e2->Glyph(), nullptr);
  EXPECT_EQ(e2->Glyph()->Width(), 12) << text;
  EXPECT_EQ(e2->Glyph()->Height(), 10);
}

}  // namespace
