// The status bar, progress bar and spin edit the program's windows place.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/typednumber.h"
#include "platform/ui/application/forms.h"
#include "platform/ui/application/sound.h"
#include "platform/ui/controls/progress.h"
#include "platform/ui/controls/spinedit.h"
#include "platform/ui/controls/statusbar.h"
#include "platform/ui/controls/stdctrls.h"
#include "platform/ui/exchange/clipboard.h"
#include "support/gui/guitest.h"

namespace {

TEST(StatusBar, PanelsKeepTheirTextsAndRefuseAnIndexBeyondThem) {
  TForm form(nullptr);
  auto* bar = new TStatusBar(&form);
  bar->SetParent(&form);
  EXPECT_EQ(bar->Align(), alBottom);
  EXPECT_EQ(bar->AddPanel(100, "x:"), 0);
  EXPECT_EQ(bar->AddPanel(80), 1);
  bar->SetPanelText(1, "y: 2.5");
  EXPECT_EQ(bar->Panel(0).Text, "x:");
  // A panel shows its numbers as the desktop's user writes them.
  const std::string shown = DesktopNumbersIn("y: 2.5");
  EXPECT_EQ(bar->Panel(1).Text, shown);
  EXPECT_EQ(bar->Panel(1).Width, 80);
  EXPECT_THROW(bar->Panel(2), EListError);
  EXPECT_THROW(bar->SetPanelText(-1, "z"), EListError);
  EXPECT_EQ(bar->Panel(1).Text, shown);
}

TEST(ProgressBar, PositionStaysInsideTheRangeAndFillsInProportion) {
  TForm form(nullptr);
  form.SetClientWidth(200);
  form.SetClientHeight(40);
  auto* bar = new TProgressBar(&form);
  bar->SetParent(&form);
  bar->SetBounds(0, 0, 102, 20);
  for (auto [set, got] : {std::pair{50, 50}, {150, 100}, {-3, 0}}) {
    bar->SetPosition(set);
    EXPECT_EQ(bar->Position(), got);
  }
  bar->SetPosition(50);
  form.Show();
  // Half of the 100 pixels inside the frame are filled.
  EXPECT_EQ(guitest::SurfacePixel(bar, 25, 10), ColorToRGB(clHighlight));
  EXPECT_NE(guitest::SurfacePixel(bar, 75, 10), ColorToRGB(clHighlight));
  bar->SetRange(10, 5);
  EXPECT_EQ(bar->Max(), 10);
  EXPECT_EQ(bar->Position(), 10);
}

TEST(SpinEdit, StepsAndTypingStayInsideTheRangeAndALockedEditorIgnoresTyping) {
  TForm form(nullptr);
  auto* spin = new TSpinEdit(&form);
  spin->SetParent(&form);
  spin->SetMaxValue(99);
  int changes = 0;
  spin->OnChange = [&](TObject*) { ++changes; };
  spin->SetValue(1);
  EXPECT_EQ(spin->Text(), "1");
  form.Show();
  spin->SetFocus();
  guitest::Key(spin, VK_UP);
  EXPECT_EQ(spin->Value(), 2);
  guitest::Key(spin, VK_DOWN);
  guitest::Key(spin, VK_DOWN);
  guitest::Key(spin, VK_DOWN);
  EXPECT_EQ(spin->Value(), 0);
  spin->SetValue(500);
  EXPECT_EQ(spin->Value(), 99);
  // 1, 2, 1, 0, (no change at the bottom), 99.
  EXPECT_EQ(changes, 5);
  guitest::TypeText(spin, "7");
  EXPECT_EQ(spin->Value(), 7);
  int beeps = 0;
  const auto previous = SetMessageBeepHook([&](unsigned) { ++beeps; });
  spin->SetEditorEnabled(false);
  guitest::TypeText(spin, "3");
  EXPECT_EQ(spin->Value(), 7);
  EXPECT_EQ(beeps, 1) << "a typed key the box does not take is said";
  SetMessageBeepHook(previous);
  // The lower button steps down.
  guitest::Click(spin, spin->Width() - 3, spin->Height() - 3);
  EXPECT_EQ(spin->Value(), 6);
}

// What is typed or pasted stays as typed, the first key after the box is
// entered, stepped or set replacing the whole text; the value follows the text
// while it reads whole as a number of the range, and is the number before
// the typing while it does not. Once the comma was
// dropped with a beep ("1,5" became 15) and a paste was dropped.
TEST(SpinEdit, TypedAndPastedTextsAreKeptAsTypedAndTheValueFollowsOnlyAWholeNumber) {
  SetDesktopDecimalSeparator('.');
  TForm form(nullptr);
  auto* spin = new TSpinEdit(&form);
  spin->SetParent(&form);
  spin->SetMinValue(1);
  spin->SetMaxValue(100);
  form.Show();
  struct TCase {
    const char* Keys;  // typed; "^" pastes what follows
    const char* Text;  // the text afterwards
    int Value;
  };
  const TCase cases[] = {
      {"1,5", "1,5", 3}, {"^42", "42", 42}, {"^12abc", "12abc", 3}, {"150", "150", 3},     {"0", "0", 3},
      {"99", "99", 99},  {"-5", "-5", 3},   {"^7\r\n8", "7", 7},    {"1,000", "1,000", 3},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Keys);
    spin->SetValue(3);
    int told = 3;
    spin->OnChange = [&](TObject*) { told = spin->Value(); };
    spin->SetFocus();
    if (c.Keys[0] == '^') {
      Clipboard()->SetAsText(c.Keys + 1);
      guitest::Key(spin, 'V', "", {ssCtrl});
    } else {
      guitest::TypeText(spin, c.Keys);
    }
    EXPECT_EQ(spin->Text(), c.Text);
    EXPECT_EQ(spin->Value(), c.Value);
    EXPECT_EQ(told, c.Value) << "the last change told";
    spin->OnChange = nullptr;
  }
  // A step goes from the last number the text read as, and shows it.
  spin->SetText("abc");
  guitest::Key(spin, VK_UP);
  EXPECT_EQ(spin->Text(), "4");
  SetDesktopDecimalSeparator(0);
}

// The whole text shows selected when typing replaces it, and the keys that
// select a box's whole text select it: typed over, " 3 " reads 3 whichever
// way the text was selected, as a user sees it selected.
TEST(SpinEdit, TheKeysThatSelectTheWholeTextSelectItAndWhatIsTypedReplacesIt) {
  SetDesktopDecimalSeparator('.');
  TForm form(nullptr);
  auto* spin = new TSpinEdit(&form);
  spin->SetParent(&form);
  spin->SetMinValue(1);
  spin->SetMaxValue(100);
  auto* other = new TEdit(&form);
  other->SetParent(&form);
  other->SetTop(40);
  form.Show();
  form.Perform(CM_ACTIVATE, 0, 0);
  struct TCase {
    const char* How;
    std::function<void()> Select;  // with "12" typed into the box
  };
  const TCase cases[] = {
      {"entered again",
       [&] {
         other->SetFocus();
         guitest::ProcessEvents();
         spin->SetFocus();
         guitest::ProcessEvents();
       }},
      {"Ctrl+A", [&] { guitest::Key(spin, 'A', "\x01", {ssCtrl}); }},
      {"Shift+Home", [&] { guitest::Key(spin, VK_HOME, "", {ssShift}); }},
      {"Shift+End", [&] { guitest::Key(spin, VK_END, "", {ssShift}); }},
      {"a double click", [&] { guitest::DblClick(spin, 10, spin->Height() / 2); }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.How);
    spin->SetValue(30);
    spin->SetFocus();
    guitest::TypeText(spin, "12");
    ASSERT_EQ(spin->Text(), "12");
    EXPECT_FALSE(spin->ShowsSelection()) << "typed on, nothing selected";
    c.Select();
    ASSERT_TRUE(spin->Focused());
    EXPECT_TRUE(spin->ShowsSelection());
    guitest::TypeText(spin, " 3 ");
    EXPECT_EQ(spin->Text(), " 3 ");
    EXPECT_EQ(spin->Value(), 3);
  }
  // Delete takes a selected text away; a box left shows no selection.
  guitest::Key(spin, 'A', "\x01", {ssCtrl});
  guitest::Key(spin, VK_DELETE);
  EXPECT_EQ(spin->Text(), "");
  EXPECT_EQ(spin->Value(), 3) << "the number before the typing, while the text reads none";
  spin->SetValue(5);
  other->SetFocus();
  EXPECT_FALSE(spin->ShowsSelection());
  SetDesktopDecimalSeparator(0);
}

}  // namespace
