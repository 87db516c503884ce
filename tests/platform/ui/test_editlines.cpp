// Edits of several lines, mask edits, and a combo box's list dropping down
// as the user opens it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/rtl/codepages.h"
#include "platform/ui/application/forms.h"
#include "platform/ui/application/sound.h"
#include "platform/ui/controls/combos.h"
#include "platform/ui/controls/editctrls.h"
#include "support/gui/guitest.h"

using namespace guitest;

namespace {

struct EditLines : ::testing::Test {
  TForm* Form = nullptr;
  void SetUp() override {
    EnsureGui();
    Form = new TForm(nullptr);
    Form->SetBounds(50, 50, 300, 200);
    Form->Show();
  }
  void TearDown() override {
    delete Form;
    ProcessEvents();
  }
  template <class T>
  T* Make() {
    auto* e = new T(Form);
    e->SetParent(Form);
    e->SetBounds(10, 10, 150, 60);
    e->SetFocus();
    ProcessEvents();
    return e;
  }
};

// Lines end in CR LF, two positions each, whichever way the text came.
TEST_F(EditLines, AMultiLineEditBreaksLinesOnEnterAndCountsThem) {
  struct Case {
    bool MultiLine;
    const char* Keys;
    const char* Text;
    int Lines, CaretLine;
  };
  const Case cases[] = {
      {true, "ab\rcd", "ab\r\ncd", 2, 1},
      {true, "a\r\rb", "a\r\n\r\nb", 3, 2},
      {false, "ab\rcd", "abcd", 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Keys);
    auto* e = Make<TCustomEdit>();
    e->SetMultiLine(c.MultiLine);
    TypeText(e, c.Keys);
    EXPECT_EQ(e->Text(), c.Text);
    EXPECT_EQ(e->SelStart(), static_cast<int>(std::string(c.Text).size()));
    EXPECT_EQ(e->LineCount(), c.Lines);
    EXPECT_EQ(e->LineFromChar(-1), c.CaretLine);
    EXPECT_EQ(e->LineFromChar(0), 0);
    delete e;
  }
  auto* e = Make<TCustomEdit>();
  e->SetMultiLine(true);
  e->SetText("one\r\ntwo");
  e->SetSelStart(5);
  EXPECT_EQ(e->LineFromChar(-1), 1) << "position 5 starts the second line";
  e->SetSelLength(3);
  EXPECT_EQ(e->SelText(), "two");
  e->SetMaxLength(9);
  e->SetSelStart(8);
  TypeText(e, "xyz");
  EXPECT_EQ(e->Text(), "one\r\ntwox") << "the length limit holds";
  e->SetPasswordChar('*');
  EXPECT_EQ(e->LineCount(), 1) << "a password edit has one line";
  EXPECT_EQ(e->Text(), "one\r\ntwox");
}

// The length limit counts characters as the edit's places do (a character
// beyond 16 bits counts two), never bytes. It cuts a text set or inserted
// before the character that does not fit, never inside it, and keeps a
// character that fits.
TEST_F(EditLines, TheLengthLimitCutsNoCharacterInTwo) {
  struct Case {
    bool MultiLine;
    int Limit;
    const char* Start;
    const char* Inserted;  // at the end; none: only the start is set
    const char* Text;
  };
  const Case cases[] = {
      {true, 3, "ab\U0001F600", nullptr, "ab"},
      {false, 3, "ab\U0001F600", nullptr, "ab"},
      {true, 3, "a\U0001F600b", nullptr, "a\U0001F600"},
      {true, 4, "ab", "\U0001F600b", "ab\U0001F600"},
      {true, 3, "ab", "\u20ACb", "ab\u20AC"},
      {true, 3, "\u00E4\u00F6\u00FC", nullptr, "\u00E4\u00F6\u00FC"},
      {false, 3, "\u00E4\u00F6\u00FCx", nullptr, "\u00E4\u00F6\u00FC"},
      {true, 3, "\u00E4", "\u00F6\u00FCx", "\u00E4\u00F6\u00FC"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Start) + " + " + (c.Inserted ? c.Inserted : "") + " in " + std::to_string(c.Limit));
    auto* e = Make<TCustomEdit>();
    e->SetMultiLine(c.MultiLine);
    e->SetMaxLength(c.Limit);
    e->SetText(c.Start);
    if (c.Inserted) {
      e->SetSelStart(static_cast<int>(Utf8ToUtf16(e->Text()).size()));
      e->SetSelText(c.Inserted);
    }
    EXPECT_EQ(e->Text(), c.Text);
    delete e;
  }
}

TEST_F(EditLines, AMaskEditFillsItsPositionsAndShowsTheBlanks) {
  struct Case {
    const char* Mask;
    const char* Start;  // set as Text before typing
    const char* Keys;   // typed from the first position
    const char* Text;
    const char* Shown;
    int Beeps;
  };
  const Case cases[] = {
      {"000;1;_", "", "12", "12 ", "12_", 0},
      {"000;1;_", "", "1a23", "123", "123", 1},  // a letter does not fit a digit
      {"(999) 000;1;_", "", "12345", "(123) 45 ", "(123) 45_", 0},
      {">LL<ll;1;*", "", "abCD", "ABcd", "ABcd", 0},
      {"000;1;_", "42", "", "42 ", "42_", 0},  // a shorter text fills from the start
      {"00\\-00;1;_", "12-34", "", "12-34", "12-34", 0},
      {"", "", "1a", "1a", "1a", 0},  // no mask: a plain edit
  };
  int beeps = 0;
  const TMessageBeepHook previous = SetMessageBeepHook([&](unsigned) { ++beeps; });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Mask);
    beeps = 0;
    auto* e = Make<TMaskEdit>();
    e->SetEditMask(c.Mask);
    e->SetText(c.Start);
    e->SetSelStart(0);
    TypeText(e, c.Keys);
    EXPECT_EQ(e->Text(), c.Text);
    EXPECT_EQ(e->EditText(), c.Shown);
    EXPECT_EQ(beeps, c.Beeps);
    delete e;
  }
  SetMessageBeepHook(previous);
}

TEST_F(EditLines, BackspaceAndDeleteEmptyMaskPositions) {
  auto* e = Make<TMaskEdit>();
  e->SetEditMask("00-00;1;_");
  e->SetText("12-34");
  e->SetSelStart(3);
  Key(e, VK_BACK, "\b");
  EXPECT_EQ(e->EditText(), "1_-34") << "the literal is passed over";
  EXPECT_EQ(e->SelStart(), 1);
  e->SetSelStart(3);
  Key(e, VK_DELETE);
  EXPECT_EQ(e->EditText(), "1_-_4");
  TypeText(e, "9");
  EXPECT_EQ(e->Text(), "1 -94");
}

// The list opened by the user (F4) reports dropping down and closing up.
TEST_F(EditLines, AComboReportsItsListOpenedByTheUser) {
  auto* c = Make<TCustomComboBox>();
  c->Items()->Add("one");
  c->Items()->Add("two");
  std::vector<std::string> log;
  c->OnDropDown = [&](TObject*) { log.push_back("drop down"); };
  c->OnCloseUp = [&](TObject*) { log.push_back("close up"); };
  Key(c, VK_F4);
  EXPECT_TRUE(c->DroppedDown());
  c->SetDroppedDown(false);
  EXPECT_EQ(log, (std::vector<std::string>{"drop down", "close up"}));
}

}  // namespace
