// The Unicode combo box: wide items read back unchanged and found without
// regard to case, clearing the items keeps the typed text, a chosen item
// becomes the text before OnClick and OnChange, typed characters beyond 8
// bits pass OnKeyPress as 255, Enter closes the dropped list, and the flat
// look's button width and border.
#include <gtest/gtest.h>

#include "grid/support/unicode_combo.h"
#include "platform/gfx/colors.h"
#include "platform/ui/application/forms.h"
#include "platform/ui/exchange/streaming.h"
#include "support/gui/guitest.h"

using namespace guitest;

namespace {

const std::u16string kGreece = u"\x0395\x03BB\x03BB\x03AC\x03B4\x03B1";       // Ελλάδα
// Differs from kGreece in the first letter alone, U+03B5 for U+0395. Neither is ASCII, so a search
// that folds just A to Z would miss it.
const std::u16string kGreeceLower = u"\x03B5\x03BB\x03BB\x03AC\x03B4\x03B1";  // ελλάδα

// The form owns the combo and any further ones a test creates. The combo has the focus when a test
// starts, which the border test has to undo.
struct UniCombo : ::testing::Test {
  TForm* Form = nullptr;
  TASGUniComboBox* Combo = nullptr;
  void SetUp() override {
    EnsureGui();
    Form = new TForm(nullptr);
    Form->SetBounds(0, 0, 300, 200);
    Combo = new TASGUniComboBox(Form);
    Combo->SetParent(Form);
    Combo->SetBounds(10, 10, 160, 22);
    Form->Show();
    Combo->SetFocus();
  }
  void TearDown() override {
    delete Form;
    ProcessEvents();
  }
};

TEST_F(UniCombo, WideItemsReadBackAndAreFoundWithoutRegardToCase) {
  TWideStrings* items = Combo->Items();
  items->Add(u"Deutschland");
  EXPECT_EQ(items->Add(kGreece), 1);
  // Moves the other items up by one: Deutschland to 1 and the Greek name to 2, where the lookups
  // below expect them.
  items->Insert(0, u"\x4E2D\x56FD");
  EXPECT_EQ(items->Count(), 3);
  EXPECT_EQ(items->Strings(2), kGreece);
  EXPECT_EQ(items->IndexOf(kGreeceLower), 2);
  EXPECT_EQ(items->IndexOf(u"DEUTSCHLAND"), 1);
  // The start of an item is not a match; the whole string has to agree.
  EXPECT_EQ(items->IndexOf(u"Deutsch"), -1);
  TObject o;
  items->SetObjects(2, &o);
  EXPECT_EQ(items->Objects(2), &o);
  items->Delete(0);
  EXPECT_EQ(items->Strings(0), u"Deutschland");
  // The platform combo's own list has to keep step with the wide one: three items added and one
  // deleted leave two in both.
  EXPECT_EQ(Combo->TComboBox::Items()->Count(), 2);
}

TEST_F(UniCombo, ClearingTheItemsKeepsTheText) {
  Combo->Items()->Add(kGreece);
  // This text equals no item, so it cannot be restored from the list after the clearing.
  Combo->SetText(kGreeceLower + u"!");
  Combo->Items()->Clear();
  EXPECT_EQ(Combo->Items()->Count(), 0);
  EXPECT_EQ(Combo->Text(), kGreeceLower + u"!");
}

TEST_F(UniCombo, ChosenItemBecomesTheTextBeforeClickAndChange) {
  Combo->Items()->Add(u"one");
  Combo->Items()->Add(kGreece);
  // The text is noted at the moment of each event, which shows that the choice was already in
  // place when OnClick ran.
  std::vector<std::pair<std::string, std::u16string>> events;
  Combo->OnClick = [&](TObject*) { events.emplace_back("click", Combo->Text()); };
  Combo->OnChange = [&](TObject*) { events.emplace_back("change", Combo->Text()); };
  Combo->UserSelected(1);
  // Ends the test if an event is missing, before the list is indexed.
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0], std::make_pair(std::string("click"), kGreece));
  EXPECT_EQ(events[1].first, "change");
  EXPECT_EQ(Combo->ItemIndex(), 1);
}

TEST_F(UniCombo, TypedCharactersPassTheKeyEvents) {
  Combo->SetText(u"");
  std::vector<int> seen;
  Combo->OnKeyPress = [&](TObject*, char& k) {
    // Plain char may be signed, and 255 would then be noted as -1.
    seen.push_back(static_cast<unsigned char>(k));
    // Writing 0 to the parameter swallows the character, so the x is seen but never reaches the
    // text.
    if (k == 'x') k = 0;
  };
  Key(Combo, 0, "\xCE\xB5");          // ε
  // One event for the whole character, although it takes two UTF-16 units in the text.
  Key(Combo, 0, "\xF0\x9F\x98\x80");  // beyond 16 bits
  Key(Combo, 'A', "a");
  Key(Combo, 'X', "x");
  Key(Combo, VK_BACK, "\b");
  EXPECT_EQ(seen, (std::vector<int>{255, 255, 'a', 'x', 8}));
  // The backspace took the a away again and left the two characters from before it.
  EXPECT_EQ(Combo->Text(), u"\x03B5\U0001F600");
}

TEST_F(UniCombo, EnterClosesTheDroppedListWithoutTyping) {
  Combo->Items()->Add(u"one");
  Combo->SetText(u"o");
  Combo->SetDroppedDown(true);
  ProcessEvents();
  // The rest depends on a list that is really open, so without one the test is skipped and not
  // failed.
  if (!Combo->DroppedDown()) GTEST_SKIP() << "the platform shows no pop-up list";
  Key(Combo, VK_RETURN, "\r");
  EXPECT_FALSE(Combo->DroppedDown());
  // Enter neither picks "one" for the typed "o" nor adds a character.
  EXPECT_EQ(Combo->Text(), u"o");
}

TEST_F(UniCombo, ButtonWidthOutsideItsRangeIsIgnored) {
  EXPECT_EQ(Combo->ButtonWidth(), GetSystemMetrics(SM_CXVSCROLL) + 4);
  // Both 40 and 10 are refused outright and not moved to the nearest limit. With a scroll bar 17
  // wide, the width stays 21 after both calls.
  Combo->SetButtonWidth(40);
  Combo->SetButtonWidth(10);
  EXPECT_EQ(Combo->ButtonWidth(), GetSystemMetrics(SM_CXVSCROLL) + 4);
  Combo->SetButtonWidth(20);
  EXPECT_EQ(Combo->ButtonWidth(), 20);
  EXPECT_TRUE(Combo->Flat());
}

TEST_F(UniCombo, FocusBorderTurnsSunkenOnlyWhenAskedFor) {
  // A colour that neither the combo nor the system's button colours are likely to share, so the
  // pixels show which of them was painted.
  Form->SetColor(0x00336699);
  Combo->SetColor(clWhite);
  MouseEnter(Combo);
  EXPECT_TRUE(Combo->MouseInControl());
  // Without FocusBorder: the parent's colour all round.
  EXPECT_EQ(ShownPixel(Combo, 0, 0), 0x00336699);
  EXPECT_EQ(ShownPixel(Combo, 1, 5), 0x00336699);
  // The mouse is over the combo, so the outer ring turns to the shadow colour and the one inside
  // it to the button face.
  Combo->SetFocusBorder(true);
  EXPECT_EQ(ShownPixel(Combo, 0, 0), ColorToRGB(clBtnShadow));
  EXPECT_EQ(ShownPixel(Combo, 1, 5), ColorToRGB(clBtnFace));
  MouseLeave(Combo);
  // The focus is taken away as well as the mouse before the border is expected to be flat again.
  Form->SetActiveControl(nullptr);
  EXPECT_EQ(ShownPixel(Combo, 0, 0), 0x00336699);
}

TEST_F(UniCombo, StoredItemsComeBackAsWideStrings) {
  Combo->SetName("Countries");
  Combo->Items()->Add(kGreece);
  Combo->Items()->Add(u"\x4E2D\x56FD");
  const std::string text = ComponentToText(Combo);
  EXPECT_NE(text.find("Items.WideStrings"), std::string::npos) << text;
  EXPECT_EQ(text.find("Items.Strings"), std::string::npos) << text;
  auto* copy = new TASGUniComboBox(Form);
  copy->SetParent(Form);
  TextToComponent(text, copy);
  EXPECT_TRUE(copy->Items()->Equals(*Combo->Items()));
}

// Sees every typed character before the key events.
class THookedCombo : public TASGUniComboBox {
public:
  using TASGUniComboBox::TASGUniComboBox;
  // Keeps the low 16 bits and does not call the inherited hook. The character still goes on to
  // OnKeyPress and into the text.
  void ComboCharHook(TMessage& M) override { Hooked.push_back(M.WParam & 0xFFFF); }
  std::vector<WPARAM> Hooked;
};

TEST_F(UniCombo, CharHookSeesCharactersFirst) {
  auto* c = new THookedCombo(Form);
  c->SetParent(Form);
  c->SetBounds(10, 50, 160, 22);
  c->SetFocus();
  std::vector<WPARAM> order;
  // Notes how many characters the hook has seen so far: 1 and then 2 mean that it ran ahead of
  // each key event.
  c->OnKeyPress = [&](TObject*, char&) { order.push_back(c->Hooked.size()); };
  Key(c, 'Q', "q");
  Key(c, 0, "\xD0\xB6");  // ж
  // The hook too gets 255 for a character beyond 8 bits, while the text receives the real one.
  EXPECT_EQ(c->Hooked, (std::vector<WPARAM>{'q', 255}));
  EXPECT_EQ(order, (std::vector<WPARAM>{1, 2}));
  EXPECT_EQ(c->Text(), u"q\x0436");
}

}  // namespace
