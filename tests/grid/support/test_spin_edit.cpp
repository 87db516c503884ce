// The spin edit: stepping numbers, reals, dates and times within limits,
// the part of a date or time under the caret, the character filters (with a
// beep for each refused character), the held button's repeat, the keys,
// and the arrows and layout of the spin button.
#include <gtest/gtest.h>

#include "grid/support/spin_edit.h"
#include "platform/rtl/formatsettings.h"
#include "platform/rtl/typednumber.h"
#include "platform/ui/application/forms.h"
#include "platform/ui/application/sound.h"
#include "platform/ui/exchange/clipboard.h"
#include "platform/ui/exchange/streaming.h"
#include "support/gui/guitest.h"

using namespace guitest;

namespace {

// Each test gets a fresh object with one form and one focused spin edit. The format settings and
// the beep hook are global to the program, so SetUp keeps the old ones and TearDown puts them
// back. A test that changes another global has to restore it itself.
struct Spin : ::testing::Test {
  TForm* Form = nullptr;
  // Owned by Form, as are the further edits that some tests create, so deleting the form is
  // enough.
  TPsgSpinEdit* E = nullptr;
  TFormatSettings Saved;
  TMessageBeepHook PreviousBeep;
  // Counts calls of the beep hook since SetUp. Tests that look at a later stretch set it back to 0
  // first.
  int Beeps = 0;
  void SetUp() override {
    EnsureGui();
    // Copied before the first change below. The fixed separators and formats make the expected
    // texts independent of the machine's locale.
    Saved = FormatSettings;
    FormatSettings.DecimalSeparator = '.';
    FormatSettings.ThousandSeparator = ',';
    FormatSettings.DateSeparator = '/';
    FormatSettings.TimeSeparator = ':';
    FormatSettings.ShortDateFormat = "dd/MM/yyyy";
    FormatSettings.LongTimeFormat = "hh:nn:ss";
    // The lambda holds this object's address, so the hook must not outlive the fixture. The call
    // returns the hook it replaces, which TearDown needs.
    PreviousBeep = SetMessageBeepHook([this](unsigned) { ++Beeps; });
    Form = new TForm(nullptr);
    Form->SetBounds(0, 0, 300, 200);
    E = new TPsgSpinEdit(Form);
    E->SetParent(Form);
    E->SetBounds(10, 10, 120, 24);
    // The form is shown before the edit takes the focus, because the tests of keys and of leaving
    // start from a focused edit.
    Form->Show();
    E->SetFocus();
  }
  void TearDown() override {
    // The form goes first and pending events are handled while the hook and the formats are still
    // the fixture's. The globals are given back after that.
    delete Form;
    ProcessEvents();
    SetMessageBeepHook(PreviousBeep);
    FormatSettings = Saved;
  }
  // Positions count from 0 and lie before a character: in "31/01/2007", 4 is between the two
  // digits of the month.
  void Caret(int pos) { E->SetSelStart(pos); }
};

TEST_F(Spin, WholeNumbersStepWithinTheirLimits) {
  // A step past a limit lands on the limit: 99 + 5 = 104 becomes 100 within 0..100, and 3 - 5 = -2
  // becomes 0. Equal limits mean no limits, so 0..0 lets 104 and -2 stand, and 10..10 lets 99 step
  // to 100.
  const struct {
    int min, max, value, increment, sign;
    std::string shown;
  } cases[] = {
      {0, 100, 99, 5, +1, "100"}, {0, 0, 99, 5, +1, "104"},   {0, 100, 3, 5, -1, "0"},
      {0, 0, 3, 5, -1, "-2"},     {10, 10, 99, 1, +1, "100"}, {-5, 5, 0, 2, +1, "2"},
  };
  for (const auto& c : cases) {
    // One edit serves all rows, so each row sets limits, text and increment anew. The text comes
    // after the limits, which keeps the previous row's number out of it.
    E->SetMinValue(c.min);
    E->SetMaxValue(c.max);
    E->SetText(std::to_string(c.value));
    E->SetIncrement(c.increment);
    if (c.sign > 0) E->SpinUp(E);
    else E->SpinDown(E);
    // The qualified call reads the text as the control shows it, not a number converted from it.
    EXPECT_EQ(E->TControl::Text(), c.shown) << c.value << " " << c.min << ".." << c.max;
  }
  // Text that does not convert reads as the minimum.
  E->SetMinValue(7);
  E->SetMaxValue(9);
  E->SetMinFloatValue(1.5);
  E->SetText("abc");
  // Each reading falls back on the minimum of its own type: 7 for whole numbers, 1.5 for reals. No
  // minimum for times is published, and a time reads as 0.
  EXPECT_EQ(E->Value(), 7);
  EXPECT_EQ(E->FloatValue(), 1.5);
  EXPECT_EQ(E->TimeValue(), 0);
}

TEST_F(Spin, RealNumbersShowTheirPrecision) {
  E->SetSpinType(sptFloat);
  E->SetPrecision(2);
  E->SetFloatValue(2.5);
  EXPECT_EQ(E->TControl::Text(), "2.50");
  // Precision 0 means no fixed number of decimals, not rounding to a whole number: 2.5 stays
  // "2.5", where precision 2 pads it to "2.50". The shown text is rewritten as soon as the
  // precision changes.
  E->SetPrecision(0);
  EXPECT_EQ(E->TControl::Text(), "2.5");
  E->SpinUp(E);
  EXPECT_EQ(E->TControl::Text(), "2.6");
  // No limit was set in this test, so 250 is cut to the upper limit of 100 the edit starts with.
  E->SetFloatValue(250);
  EXPECT_EQ(E->TControl::Text(), "100");
  // The locale's decimal separator, on a desktop that has it.
  FormatSettings.DecimalSeparator = ',';
  FormatSettings.ThousandSeparator = '.';
  SetDesktopDecimalSeparator(',');
  E->SetPrecision(2);
  E->SetFloatValue(2.5);
  EXPECT_EQ(E->TControl::Text(), "2,50");
  EXPECT_EQ(E->FloatValue(), 2.5);
  // TearDown does not cover the desktop's separator, so the test resets it here. The expectations
  // above do not end the test when they fail, so this line is still reached.
  SetDesktopDecimalSeparator(0);
}

TEST_F(Spin, DatesStepThePartUnderTheCaret) {
  E->SetSpinType(sptDate);
  // The format decides which part a caret position means: caret 0 is the day in dd/MM/yyyy and the
  // month in MM/dd/yyyy. A day step carries over, 31/01 to 01/02. A month or year step keeps the
  // day where the new month has it and otherwise takes the last one, so 31/01 becomes 28/02.
  // December plus a month carries into the next year.
  const struct {
    std::string format, text;
    int caret, sign;
    std::string shown;
  } cases[] = {
      {"dd/MM/yyyy", "31/01/2007", 4, +1, "28/02/2007"},                                                     // month
      {"dd/MM/yyyy", "31/01/2007", 1, +1, "01/02/2007"},                                                     // day
      {"dd/MM/yyyy", "01/03/2007", 0, -1, "28/02/2007"}, {"dd/MM/yyyy", "31/01/2007", 8, +1, "31/01/2008"},  // year
      {"dd/MM/yyyy", "29/02/2008", 7, +1, "28/02/2009"},  // no 29 February: the 28th
      {"dd/MM/yyyy", "29/02/2008", 7, -1, "28/02/2007"}, {"dd/MM/yyyy", "15/12/2007", 3, +1, "15/01/2008"},
      {"MM/dd/yyyy", "01/31/2007", 0, +1, "02/28/2007"},  // month first
      {"MM/dd/yyyy", "01/31/2007", 4, +1, "02/01/2007"},
  };
  for (const auto& c : cases) {
    // Set before the text, which is read and written by this format.
    FormatSettings.ShortDateFormat = c.format;
    E->SetText(c.text);
    Caret(c.caret);
    if (c.sign > 0) E->SpinUp(E);
    else E->SpinDown(E);
    EXPECT_EQ(E->TControl::Text(), c.shown) << c.text << " caret " << c.caret;
    // The caret has to stay where it was, or a second step would change another part of the date.
    EXPECT_EQ(E->SelStart(), c.caret);
  }
  // Limits hold.
  FormatSettings.ShortDateFormat = "dd/MM/yyyy";
  // The rows above ran without date limits, one of them into 2009. From here a day after
  // 31/12/2007 would be 01/01/2008, past the maximum, so the step leaves the text as it was.
  E->SetMinDateValue(EncodeDate(2007, 1, 1));
  E->SetMaxDateValue(EncodeDate(2007, 12, 31));
  E->SetText("31/12/2007");
  Caret(1);
  E->SpinUp(E);
  EXPECT_EQ(E->TControl::Text(), "31/12/2007");
}

TEST_F(Spin, TimesStepThePartUnderTheCaretAndWrapAtMidnight) {
  E->SetSpinType(sptTime);
  // Smaller parts borrow from and carry into larger ones, and the hour wraps because there is no
  // date to take the rest. A minute down from 00:00:30 gives 23:59:30, a second up from 10:59:59
  // gives 11:00:00. Caret 3, just behind the first colon, already counts as the minutes.
  const struct {
    std::string text;
    int caret, sign;
    std::string shown;
  } cases[] = {
      {"00:00:30", 0, -1, "23:00:30"}, {"00:00:30", 3, -1, "23:59:30"}, {"00:00:30", 7, -1, "00:00:29"},
      {"10:59:59", 7, +1, "11:00:00"}, {"23:30:00", 1, +1, "00:30:00"}, {"12:00:00", 4, +1, "12:01:00"},
  };
  for (const auto& c : cases) {
    E->SetText(c.text);
    Caret(c.caret);
    if (c.sign > 0) E->SpinUp(E);
    else E->SpinDown(E);
    EXPECT_EQ(E->TControl::Text(), c.shown) << c.text << " caret " << c.caret;
  }
}

TEST_F(Spin, RefusedCharactersBeepOnce) {
  E->SetSpinType(sptFloat);
  E->SetPrecision(2);
  E->SetText("1.25");
  // With precision 2, "1.25" has no room for a third decimal, so the 3 is refused with one beep.
  // "1.2" has room for one more, and the count stays at 1.
  Caret(4);
  TypeText(E, "3");
  EXPECT_EQ(E->TControl::Text(), "1.25");
  EXPECT_EQ(Beeps, 1);
  E->SetText("1.2");
  Caret(3);
  TypeText(E, "3");
  EXPECT_EQ(E->TControl::Text(), "1.23");
  EXPECT_EQ(Beeps, 1);

  // A second decimal separator, the thousands separator, letters.
  Beeps = 0;
  E->SetText("1.2");
  // The caret stands before the existing point, so a refusal has to come from looking at the whole
  // text and not just at what lies left of the caret.
  Caret(1);
  TypeText(E, ".x");
  Key(E, VK_OEM_COMMA, ",");
  EXPECT_EQ(E->TControl::Text(), "1.2");
  EXPECT_EQ(Beeps, 3);
}

TEST_F(Spin, MinusOnlyOnceAndAtTheStart) {
  // Equal limits switch the limits off, so the negative numbers below are not held to a range.
  E->SetMinValue(0);
  E->SetMaxValue(0);
  E->SetText("12");
  Caret(1);
  TypeText(E, "-");
  EXPECT_EQ(E->TControl::Text(), "12");
  Caret(0);
  TypeText(E, "-");
  EXPECT_EQ(E->TControl::Text(), "-12");
  Caret(0);
  TypeText(E, "-");
  EXPECT_EQ(E->TControl::Text(), "-12");
  // Replacing the selected minus is allowed.
  E->SelectAll();
  TypeText(E, "-");
  EXPECT_EQ(E->TControl::Text(), "-");
  // The two refusals are the minus between the digits and the second minus before "-12". The one
  // that replaced the selection made no sound.
  EXPECT_EQ(Beeps, 2);
}

TEST_F(Spin, FiltersByTypeAndLeaveTheClipboardKeysAlone) {
  const struct {
    TPsgSpinType type;
    char key;
    bool valid;
  } cases[] = {
      {sptNormal, '5', true},  {sptNormal, '.', false}, {sptNormal, 27, false}, {sptNormal, 13, false},
      {sptNormal, 'a', false}, {sptFloat, '.', true},   {sptFloat, 27, true},   {sptFloat, 13, false},
      {sptFloat, ',', false},  {sptFloat, ':', false},  {sptDate, '/', true},   {sptDate, ':', false},
      {sptTime, ':', true},    {sptTime, '/', false},   {sptTime, 13, false},   {sptDate, 'x', false},
  };
  for (const auto& c : cases) {
    E->SetSpinType(c.type);
    // Emptied for each row, because the answer depends on the text too: a decimal separator is
    // valid in a real number only while there is none yet.
    E->SetText("");
    EXPECT_EQ(E->IsValidChar(c.key), c.valid) << c.type << " " << int(c.key);
  }
  E->SetSpinType(sptTime);
  // A time has room for two colons. "10:20:" has both and refuses a third, "10:20" still takes
  // one.
  E->SetText("10:20:");
  EXPECT_FALSE(E->IsValidChar(':'));
  E->SetText("10:20");
  EXPECT_TRUE(E->IsValidChar(':'));
  E->SetEditorEnabled(false);
  EXPECT_FALSE(E->IsValidChar('1'));
  // Character 8 is the backspace: with editing off even deleting is refused.
  EXPECT_FALSE(E->IsValidChar(8));
  E->SetEditorEnabled(true);
  EXPECT_TRUE(E->IsValidChar(8));

  // Copy, paste and select-all work in a whole-number edit.
  E->SetSpinType(sptNormal);
  E->SetText("42");
  Beeps = 0;
  Key(E, 'A', "\x01", {ssCtrl});
  EXPECT_EQ(E->SelLength(), 2);
  Key(E, 'C', "\x03", {ssCtrl});
  EXPECT_EQ(Clipboard()->AsText(), "42");
  // Ends the selection left by select-all, so the paste adds "42" behind "42" and does not replace
  // it. The result 4242 is above the starting maximum of 100 and stays, since limits are not
  // applied while the edit keeps the focus.
  Caret(2);
  Key(E, 'V', "\x16", {ssCtrl});
  EXPECT_EQ(E->TControl::Text(), "4242");
  EXPECT_EQ(Beeps, 0);
  // Without editing, pasting changes nothing.
  E->SetEditorEnabled(false);
  // Pasting is tried by key and by message, because WM_PASTE can arrive without a key press.
  Key(E, 'V', "\x16", {ssCtrl});
  E->Perform(WM_PASTE, 0, 0);
  EXPECT_EQ(E->TControl::Text(), "4242");
}

TEST_F(Spin, HeldButtonRepeatsAfter400ThenEvery100Ms) {
  E->SetText("10");
  TPlusTimerSpeedButton* up = E->Button()->UpButton();
  MouseDown(up, mbLeft, 3, 3);
  // Fetched after the press and checked for null before use. The press itself does not step: the
  // value is still 10 until the first tick.
  TTimer* t = up->RepeatTimer();
  ASSERT_NE(t, nullptr);
  EXPECT_TRUE(t->Enabled());
  EXPECT_EQ(t->Interval(), 400u);
  EXPECT_EQ(E->Value(), 10);
  // The first tick both steps and shortens the interval. Two ticks and the click on release make
  // three steps, 10 to 13.
  FireTimer(t);
  EXPECT_EQ(t->Interval(), 100u);
  EXPECT_EQ(E->Value(), 11);
  FireTimer(t);
  EXPECT_EQ(E->Value(), 12);
  MouseUp(up, mbLeft, 3, 3);  // the release over the button clicks once more
  EXPECT_EQ(E->Value(), 13);
  EXPECT_FALSE(t->Enabled());

  // Dragged off the button, the timer does nothing and the release no click.
  TPlusTimerSpeedButton* down = E->Button()->DownButton();
  MouseDown(down, mbLeft, 3, 3);
  MouseMove(down, 3, 60);
  FireTimer(down->RepeatTimer());
  MouseUp(down, mbLeft, 3, 60);
  EXPECT_EQ(E->Value(), 13);
}

TEST_F(Spin, KeysStepAndReadOnlyBeeps) {
  E->SetText("50");
  Key(E, VK_UP);
  Key(E, VK_PRIOR);
  // The page keys step by one increment like the arrows: 50 goes up twice to 52, then down three
  // times to 49.
  EXPECT_EQ(E->Value(), 52);
  Key(E, VK_DOWN);
  Key(E, VK_NEXT);
  Key(E, VK_NEXT);
  EXPECT_EQ(E->Value(), 49);
  E->SetReadOnly(true);
  E->SpinUp(E);
  EXPECT_EQ(E->Value(), 49);
  EXPECT_EQ(Beeps, 1);
}

TEST_F(Spin, LeavingAppliesTheLimits) {
  auto* other = new TPsgSpinEdit(Form);
  other->SetParent(Form);
  other->SetBounds(10, 50, 120, 24);
  // The text may stay at 500 while the edit has the focus; losing it cuts the number to the
  // starting maximum of 100.
  E->SetText("500");
  other->SetFocus();
  ProcessEvents();
  EXPECT_EQ(E->TControl::Text(), "100");
}

TEST_F(Spin, ReturnIsTabMovesOn) {
  auto* other = new TPsgSpinEdit(Form);
  other->SetParent(Form);
  other->SetBounds(10, 50, 120, 24);
  std::vector<uint16_t> keys;
  E->OnKeyDown = [&](TObject*, uint16_t& k, TShiftState) { keys.push_back(k); };
  E->SetFocus();
  E->SetReturnIsTab(true);
  Key(E, VK_RETURN, "\r");
  ProcessEvents();
  // The handler is called twice and sees VK_TAB both times, so a handler looking for VK_RETURN
  // would not find it here.
  EXPECT_EQ(keys, (std::vector<uint16_t>{VK_TAB, VK_TAB}));
  EXPECT_TRUE(other->Focused());
}

TEST_F(Spin, KeypadDecimalKeyTypesTheDecimalSeparator) {
  FormatSettings.DecimalSeparator = ',';
  FormatSettings.ThousandSeparator = '.';
  E->SetSpinType(sptFloat);
  E->SetExcelStyleDecimalSeparator(true);
  E->SetText("1");
  Caret(1);
  // In WM_CHAR the scan code sits in bits 16 to 23 and the repeat count in the low word. 0x53 is
  // the keypad's decimal key, which makes the value 0x00530001. Both calls send the same
  // character, so this number alone tells the keys apart.
  const LPARAM keypad = LPARAM(0x53) << 16 | 1;
  E->Perform(WM_CHAR, '.', 1);  // the main keyboard's full stop: a thousands separator here, refused
  EXPECT_EQ(E->TControl::Text(), "1");
  EXPECT_EQ(Beeps, 1);
  E->Perform(WM_CHAR, '.', keypad);
  EXPECT_EQ(E->TControl::Text(), "1,");
}

TEST_F(Spin, SpinButtonArrowsAndLayout) {
  TPsgSpinButton* b = E->Button();
  // The default arrows are the 9 x 6 resources.
  EXPECT_EQ(b->UpGlyph()->Width(), 9);
  EXPECT_EQ(b->DownGlyph()->Height(), 6);
  b->SetBounds(0, 0, 15, 21);
  // The buttons share a row: the upper one covers rows 0 to 9 and the lower one starts at row 9.
  EXPECT_EQ(b->UpButton()->BoundsRect(), Rect(0, 0, 15, 10));
  EXPECT_EQ(b->DownButton()->BoundsRect(), Rect(0, 9, 15, 21));
  b->SetDirection(spHorizontal);
  // Turning the button sideways also changes the width from 15 to 20. Down is then on the left and
  // up on the right, a pixel apart.
  EXPECT_EQ(b->Width(), 20);
  EXPECT_EQ(b->DownButton()->BoundsRect(), Rect(0, 0, 10, 21));
  EXPECT_EQ(b->UpButton()->BoundsRect(), Rect(11, 0, 21, 21));
  EXPECT_EQ(b->UpButton()->Direction(), taRightArrow);
  TBitmap mine;
  mine.SetSize(4, 4);
  b->SetUpGlyph(&mine);
  b->SetUpNumGlyphs(2);
  // Null brings the default arrow back and sets the glyph count from 2 to 1 again, as the count
  // belonged to the picture that was removed.
  b->SetUpGlyph(nullptr);
  EXPECT_EQ(b->UpGlyph()->Width(), 9);
  EXPECT_EQ(b->UpNumGlyphs(), 1);
}

TEST_F(Spin, SpinButtonKeysClickTheFocusedButton) {
  TPsgSpinButton* b = E->Button();
  std::vector<std::string> clicks;
  // The sender must be the spin button itself and not one of its two inner buttons; "?" would show
  // up in the list otherwise.
  b->OnUpClick = [&](TObject* s) { clicks.push_back(s == b ? "up" : "?"); };
  b->OnDownClick = [&](TObject* s) { clicks.push_back(s == b ? "down" : "?"); };
  EXPECT_EQ(b->Perform(WM_GETDLGCODE, 0, 0), DLGC_WANTARROWS);
  EXPECT_EQ(b->FocusedButton(), b->UpButton());
  b->Perform(WM_KEYDOWN, VK_SPACE, 0);
  b->Perform(WM_KEYDOWN, VK_DOWN, 0);
  EXPECT_EQ(b->FocusedButton(), b->DownButton());
  b->Perform(WM_KEYDOWN, VK_SPACE, 0);
  b->Perform(WM_KEYDOWN, VK_UP, 0);
  // Space clicks the button that has the focus. An arrow key moves the focus to its button and
  // clicks it in one go, which is why VK_DOWN and the space after it give two "down" entries.
  EXPECT_EQ(clicks, (std::vector<std::string>{"up", "down", "down", "up"}));
}

TEST_F(Spin, ButtonSitsInTheEditAndShortEditsGrow) {
  E->SetWidth(130);
  // With a width of 130 the button starts at 110. The text area ends 17 short of the client width,
  // so that typed text does not run under the button.
  EXPECT_EQ(E->Button()->Left(), 130 - 15 - 5);
  EXPECT_EQ(E->GetRect().Right, E->ClientWidth() - 15 - 2);
  EXPECT_EQ(E->GetRect().Left, 0);
  E->SetHeight(4);
  EXPECT_EQ(E->Height(), E->GetMinHeight());
}

}  // namespace

namespace {

TEST_F(Spin, StoredEditsComeBackWithTheirValues) {
  // Raised before the value is set, since 250 is over the starting maximum of 100.
  E->SetMaxValue(500);
  E->SetValue(250);
  E->SetName("Whole");
  const std::string whole = ComponentToText(E);
  EXPECT_EQ(whole.find("TPsgSpinButton"), std::string::npos) << whole;  // no children stored
  // The leading space matters: without it the search would also hit MinFloatValue and
  // MaxFloatValue.
  EXPECT_EQ(whole.find(" FloatValue ="), std::string::npos) << whole;   // only the value of its type

  auto* copy = new TPsgSpinEdit(Form);
  copy->SetParent(Form);
  TextToComponent(whole, copy);
  EXPECT_EQ(copy->TControl::Text(), "250");
  EXPECT_EQ(copy->MaxValue(), 500);

  auto* date = new TPsgSpinEdit(Form);
  date->SetParent(Form);
  date->SetName("Day");
  date->SetSpinType(sptDate);
  date->SetDateValue(EncodeDate(2007, 2, 28));
  const std::string stored = ComponentToText(date);
  auto* back = new TPsgSpinEdit(Form);
  back->SetParent(Form);
  // The new edit is not told its type beforehand. Type and date both have to come out of the
  // stored text for the date to be shown in the fixture's format.
  TextToComponent(stored, back);
  EXPECT_EQ(back->SpinType(), sptDate);
  EXPECT_EQ(back->TControl::Text(), "28/02/2007");
}

// Uses no fixture, because it reads class information and creates no control.
TEST(SpinButton, PublishesItsGlyphsFocusControlAndClickEvents) {
  for (const char* p : {"Direction", "UpGlyph", "UpNumGlyphs", "DownGlyph", "DownNumGlyphs", "FocusControl",
                        "OnUpClick", "OnDownClick"})
    EXPECT_NE(TPsgSpinButton::StaticClass().FindProperty(p), nullptr) << p;
}

}  // namespace
