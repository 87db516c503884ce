// The date and time picker: its value and text under the layer's formats,
// stepping and typing the fields, the drop-down calendar, the check box and
// the painting over its border.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/rtl/exceptions.h"
#include "platform/ui/application/forms.h"
#include "platform/ui/controls/datetimepicker.h"
#include "support/gui/guitest.h"

using namespace guitest;

namespace {

// Logs the key and non-client messages its window procedure sees, as a
// descendant overriding WndProc would, and draws two frames over the border
// after the non-client painting.
class TProbePicker : public TDateTimePicker {
public:
  using TDateTimePicker::TDateTimePicker;
  // Borrowed, not owned; null turns the logging off. The vector has to outlive every key sent
  // while this points at it.
  std::vector<std::string>* Log = nullptr;
  // clNone means count the paintings but draw nothing over them.
  TColor FrameColor = clNone;
  int NCPaints = 0;

  void WndProc(TMessage& M) override {
    // Logged before the inherited handling, so a key shows up here whatever the handlers do with
    // it later. A system key-down shares the "down " prefix, and the number is the message's
    // WParam: the 0 key gives "down 48".
    if (Log && (M.Msg == WM_KEYDOWN || M.Msg == WM_SYSKEYDOWN || M.Msg == WM_CHAR || M.Msg == WM_KEYUP))
      Log->push_back((M.Msg == WM_CHAR ? "char " : M.Msg == WM_KEYUP ? "up " : "down ") + std::to_string(M.WParam));
    // The inherited procedure paints the border during WM_NCPAINT, so it has to run before the
    // frames are drawn; the other way round it would paint over them.
    TDateTimePicker::WndProc(M);
    if (M.Msg == WM_NCPAINT && NCCanvas()) {
      ++NCPaints;
      if (FrameColor == clNone) return;
      TCanvas* c = NCCanvas();
      c->Brush()->SetColor(FrameColor);
      // The right and bottom of a frame rectangle lie outside it, so this ring ends at Width() -
      // 1. The second, one pixel further in, makes the band two pixels wide.
      c->FrameRect(Rect(0, 0, Width(), Height()));
      c->FrameRect(Rect(1, 1, Width() - 1, Height() - 1));
    }
  }
};

// EncodeDate gives whole days and EncodeTime a fraction of a day, so 6:00 adds 0.25. The plain sum
// suits days from 30/12/1899 on; before that the day number is negative and the fraction would
// count towards the next day.
TDateTime At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
  return EncodeDate(y, mo, d) + EncodeTime(h, mi, s, ms);
}

struct PickerFixture : ::testing::Test {
  // Copied when the fixture is constructed, before SetUp changes the global settings, so TearDown
  // can put back what was there.
  TFormatSettings Saved = FormatSettings;
  TForm* Form = nullptr;
  // Owned by Form, which deletes it; a test must not delete it itself.
  TProbePicker* Picker = nullptr;
  // One list for all three handlers, so a test checks the order between them as well as the calls
  // themselves.
  std::vector<std::string> Events;

  void SetUp() override {
    // The expected texts in the tests rest on these four settings; a test that changes one needs
    // no clean-up of its own.
    FormatSettings.DateSeparator = '/';
    FormatSettings.TimeSeparator = ':';
    FormatSettings.ShortDateFormat = "dd/mm/yyyy";
    FormatSettings.LongTimeFormat = "hh:nn:ss";
    Form = new TForm(nullptr);
    Form->SetBounds(0, 0, 320, 240);
    Picker = new TProbePicker(Form);
    Picker->SetParent(Form);
    Picker->SetBounds(10, 10, 186, 24);
    // The text is read while the event runs, so an entry such as "change 01/01/2024" also proves
    // that the new value was in place before OnChange fired.
    Picker->OnChange = [this](TObject*) { Events.push_back("change " + Picker->Text()); };
    Picker->OnDropDown = [this](TObject*) { Events.push_back("dropdown"); };
    Picker->OnCloseUp = [this](TObject*) { Events.push_back("closeup"); };
    Form->Show();
    Picker->SetFocus();
  }
  void TearDown() override {
    // The form goes first, taking the picker with it, while the fixture its handlers capture still
    // exists. The settings come back last, so no living picker sees them change.
    delete Form;
    ProcessEvents();
    FormatSettings = Saved;
  }
  using Log = std::vector<std::string>;
};

TEST_F(PickerFixture, TextAndWindowFollowTheEffectiveFormat) {
  const TDateTime v = At(2024, 3, 5, 13, 7, 9);
  struct Case {
    TDateTimeKind Kind;
    std::string Format, ShortDate, LongTime;
    char DateSep, TimeSep;
    std::string Expected;
  };
  // An empty Format falls back to the short date or the long time, by kind. In a format "/" and
  // ":" stand for the current separators, so "m/d/yy" with '-' gives "3-5-24". "ddddd" expands to
  // the whole short date, and "mm" right after "hh" means minutes, hence "5.3.2024 13:07".
  const Case cases[] = {
      {dtkDate, "", "dd/mm/yyyy", "hh:nn:ss", '/', ':', "05/03/2024"},
      {dtkDate, "", "m/d/yy", "hh:nn:ss", '-', ':', "3-5-24"},
      {dtkDate, "", "yyyy.mm.dd", "hh:nn:ss", '/', ':', "2024.03.05"},
      {dtkDate, "dd mmm yyyy", "dd/mm/yyyy", "hh:nn:ss", '/', ':', "05 Mar 2024"},
      {dtkDate, "'Day' d, yyyy", "dd/mm/yyyy", "hh:nn:ss", '/', ':', "Day 5, 2024"},
      {dtkDate, "ddddd hh:mm", "d/m/yyyy", "hh:nn:ss", '.', ':', "5.3.2024 13:07"},
      {dtkTime, "", "dd/mm/yyyy", "hh:nn:ss", '/', ':', "13:07:09"},
      {dtkTime, "", "dd/mm/yyyy", "hh:nn:ss", '/', '.', "13.07.09"},
      {dtkTime, "", "dd/mm/yyyy", "h:nn am/pm", '/', ':', "1:07 pm"},
      {dtkTime, "hh'h'nn", "dd/mm/yyyy", "hh:nn:ss", '/', ':', "13h07"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Expected);
    // Each row sets all four settings, the kind, the format and the value again, so no row depends
    // on the one before it.
    FormatSettings.ShortDateFormat = c.ShortDate;
    FormatSettings.LongTimeFormat = c.LongTime;
    FormatSettings.DateSeparator = c.DateSep;
    FormatSettings.TimeSeparator = c.TimeSep;
    Picker->SetKind(c.Kind);
    Picker->SetFormat(c.Format);
    Picker->SetDateTime(v);
    EXPECT_EQ(Picker->DateTime(), v);
    EXPECT_EQ(Picker->Text(), c.Expected);
    EXPECT_EQ(Picker->Caption(), c.Expected);
    EXPECT_EQ(Picker->WindowText(), c.Expected);
  }
  // A format without fields: the text as written, the window's fields the
  // default ones, and the keys work on those.
  FormatSettings.ShortDateFormat = "dd/mm/yyyy";
  FormatSettings.DateSeparator = '/';
  Picker->SetKind(dtkDate);
  Picker->SetFormat("'today'");
  EXPECT_EQ(Picker->Text(), "today");
  EXPECT_EQ(Picker->WindowText(), "05/03/2024");
  EXPECT_TRUE(Events.empty());  // values set from code fire no OnChange
  Key(Picker, VK_HOME);
  // Home puts the caret in the first of the default fields, the day, so Up turns 05 into 06.
  Key(Picker, VK_UP);
  EXPECT_EQ(Picker->WindowText(), "06/03/2024");
  // The handler logs Text(), which the literal format holds at "today"; the stepped day can be
  // seen in WindowText() alone.
  EXPECT_EQ(Events, (Log{"change today"}));
}

TEST_F(PickerFixture, AChangedShortDateFormatIsReadAtEachUse) {
  Picker->SetDateTime(At(2024, 3, 5));
  EXPECT_EQ(Picker->Text(), "05/03/2024");
  // Nothing tells the picker about this assignment. Text() gives the new form at once because it
  // looks the settings up on each call.
  FormatSettings.ShortDateFormat = "yyyy/mm/dd";
  FormatSettings.DateSeparator = '-';
  EXPECT_EQ(Picker->Text(), "2024-03-05");
  // The window follows at its next painting; the fields keep the new order.
  ShownPixel(Picker, 5, 5);
  EXPECT_EQ(Picker->WindowText(), "2024-03-05");
  EXPECT_EQ(Picker->Caption(), "2024-03-05");
  // The year now comes first, so Home and Up take 2024 to 2025; under the old order the same keys
  // would have stepped the day.
  Key(Picker, VK_HOME);
  Key(Picker, VK_UP);
  EXPECT_EQ(Picker->Text(), "2025-03-05");
}

TEST_F(PickerFixture, DateAndTimeSettersKeepTheOtherPartAndValuesStayInRange) {
  // The half second is finer than the format shows, so losing it in a setter would show in the
  // value but not in the text.
  const TDateTime time = EncodeTime(13, 7, 9, 500);
  Picker->SetDateTime(At(2024, 3, 5, 13, 7, 9, 500));
  // The 18:00 of the argument is dropped: the new day joins the old 13:07:09.500. SetTime below
  // does the reverse and drops 9/9/1999.
  Picker->SetDate(At(2020, 1, 2, 18, 0));
  EXPECT_DOUBLE_EQ(Picker->DateTime(), EncodeDate(2020, 1, 2) + time);
  EXPECT_EQ(Picker->Date(), EncodeDate(2020, 1, 2));
  EXPECT_DOUBLE_EQ(Picker->Time(), time);
  Picker->SetTime(At(1999, 9, 9, 8, 30));
  EXPECT_DOUBLE_EQ(Picker->DateTime(), At(2020, 1, 2, 8, 30));
  // Before the origin the time still counts forward from midnight.
  Picker->SetDate(EncodeDate(1899, 12, 29));
  EXPECT_DOUBLE_EQ(Picker->Time(), EncodeTime(8, 30, 0, 0));
  EXPECT_EQ(Picker->Date(), -1);
  EXPECT_EQ(Picker->Text(), "29/12/1899");
  Picker->SetKind(dtkTime);
  EXPECT_EQ(Picker->Text(), "08:30:00");

  // Values out of range are cut to the nearest end, not refused: year 1 becomes 1 January 100, and
  // a thousand million days become 31 December 9999.
  Picker->SetDateTime(EncodeDate(1, 1, 1));
  EXPECT_EQ(Picker->Date(), EncodeDate(100, 1, 1));
  Picker->SetDateTime(1e9);
  EXPECT_EQ(Picker->Date(), EncodeDate(9999, 12, 31));
  const TDateTime kept = Picker->DateTime();
  // NaN compares with nothing, so it has no nearest end to be cut to; it raises the error, and
  // like a text that cannot be read it leaves the old value standing.
  EXPECT_THROW(Picker->SetDateTime(std::numeric_limits<double>::quiet_NaN()), EConvertError);
  EXPECT_THROW(Picker->SetText("no time"), EConvertError);
  EXPECT_EQ(Picker->DateTime(), kept);
  // The kind is still dtkTime here, so the text replaces the time and the clamped date stays.
  Picker->SetText("07:45:10");
  EXPECT_DOUBLE_EQ(Picker->DateTime(), EncodeDate(9999, 12, 31) + EncodeTime(7, 45, 10, 0));
  EXPECT_TRUE(Events.empty());
}

TEST_F(PickerFixture, UpAndDownStepTheFieldUnderTheCaretWrappingInsideIt) {
  Picker->SetDateTime(At(2024, 1, 31, 10, 15));
  Key(Picker, VK_UP);  // day 31 -> 1 of the same month
  EXPECT_EQ(Picker->Text(), "01/01/2024");
  // Down wraps back from 1 to 31, which sets up the month step: 31 January plus a month has to be
  // cut to 29, as 2024 is a leap year.
  Key(Picker, VK_DOWN);
  Key(Picker, VK_RIGHT);
  Key(Picker, VK_UP);  // 31 January -> February: the day is cut to its length
  EXPECT_EQ(Picker->Text(), "29/02/2024");
  // From February through January to December: the month wraps without touching the year, and the
  // day stays at 29 since the cut forgot the 31.
  Key(Picker, VK_DOWN);
  Key(Picker, VK_DOWN);
  EXPECT_EQ(Picker->Text(), "29/12/2024");
  Key(Picker, VK_END);
  Key(Picker, VK_UP);
  EXPECT_EQ(Picker->Text(), "29/12/2025");
  // The grid's way: messages sent from code act as typed keys.
  Picker->Perform(WM_KEYDOWN, VK_DOWN, 0);
  EXPECT_EQ(Picker->Text(), "29/12/2024");
  EXPECT_DOUBLE_EQ(Picker->Time(), EncodeTime(10, 15, 0, 0));
  EXPECT_EQ(Events, (Log{"change 01/01/2024", "change 31/01/2024", "change 29/02/2024", "change 29/01/2024",
                         "change 29/12/2024", "change 29/12/2025", "change 29/12/2024"}));
}

TEST_F(PickerFixture, TimeFieldsStepAndAKeyClearedByOnKeyDownDoesNothing) {
  Picker->SetKind(dtkTime);
  Picker->SetDateTime(At(2024, 3, 5, 23, 59, 30));
  // The caret starts in the first field, so this steps the hour: 23 wraps to 00 with no carry into
  // the date. The minute below goes from 59 to 00 without moving the hour.
  Key(Picker, VK_UP);
  EXPECT_EQ(Picker->Text(), "00:59:30");
  Key(Picker, VK_RIGHT);
  Key(Picker, VK_UP);
  Key(Picker, VK_RIGHT);
  Key(Picker, VK_DOWN);
  EXPECT_EQ(Picker->Text(), "00:00:29");
  EXPECT_EQ(Picker->Date(), EncodeDate(2024, 3, 5));
  // The key arrives by reference; setting it to 0 here stops the picker from stepping the field.
  Picker->OnKeyDown = [](TObject*, uint16_t& key, TShiftState) { key = 0; };
  Key(Picker, VK_UP);
  EXPECT_EQ(Picker->Text(), "00:00:29");
}

TEST_F(PickerFixture, DigitsTypeIntoTheFieldAndMoveOnThroughTheMessagePath) {
  Picker->SetDateTime(At(2024, 6, 15, 9, 0));
  std::vector<std::string> messages;
  Picker->Log = &messages;
  TypeText(Picker, "0");
  EXPECT_EQ(messages, (Log{"down 48", "char 48", "up 48"}));
  // Off before the longer typing, since only the first digit's messages are compared.
  Picker->Log = nullptr;
  TypeText(Picker, "5");  // "05": the day is full, the caret moves to the month
  TypeText(Picker, "4");  // no month starts with 4..9 and a second digit
  TypeText(Picker, "1999");
  // "05" fills the day, "4" alone fills the month and "1999" the year, each passing the caret on
  // without an arrow key.
  EXPECT_EQ(Picker->Text(), "05/04/1999");
  EXPECT_DOUBLE_EQ(Picker->Time(), EncodeTime(9, 0, 0, 0));
  // A separator ends a field early; a digit that cannot follow starts it again.
  Key(Picker, VK_HOME);
  TypeText(Picker, "3.");
  // The 1 could begin 10 to 12, so the month waits; 13 is no month, so the 3 starts the field
  // again and the month becomes 03.
  TypeText(Picker, "13");
  EXPECT_EQ(Picker->Text(), "03/03/1999");

  // Two-digit years fall in the hundred years StrToDate uses.
  FormatSettings.ShortDateFormat = "dd/mm/yy";
  Picker->SetDateTime(At(2024, 6, 15));
  Key(Picker, VK_HOME);
  TypeText(Picker, "010299");
  // Compared with StrToDate, not with a fixed century, so the test holds whichever hundred years
  // the settings give.
  EXPECT_EQ(Picker->Date(), StrToDate("01/02/99"));
}

TEST_F(PickerFixture, F4OpensTheCalendarAndEscapeClosesItWithoutAChange) {
  Picker->SetDateTime(At(2024, 1, 31, 10, 30));
  std::vector<std::string> keys;
  // Captures the local list by reference, so the handler is taken off again below before more keys
  // are sent.
  Picker->OnKeyDown = [&](TObject*, uint16_t& key, TShiftState) { keys.push_back(std::to_string(key)); };
  Key(Picker, VK_F4);
  EXPECT_TRUE(Picker->DroppedDown());
  Key(Picker, VK_RIGHT);  // moves the calendar's day only
  Key(Picker, VK_UP);
  TypeText(Picker, "7");
  EXPECT_EQ(Picker->Text(), "31/01/2024");
  Key(Picker, VK_ESCAPE);
  EXPECT_FALSE(Picker->DroppedDown());
  EXPECT_EQ(Picker->Text(), "31/01/2024");
  EXPECT_EQ(Events, (Log{"dropdown", "closeup"}));
  // Every key passed OnKeyDown first, the calendar's too.
  EXPECT_EQ(keys, (Log{std::to_string(VK_F4), std::to_string(VK_RIGHT), std::to_string(VK_UP), "55",
                       std::to_string(VK_ESCAPE)}));

  Events.clear();
  Picker->OnKeyDown = nullptr;
  Picker->Perform(WM_KEYDOWN, VK_F4, 0);  // as the grid opens it
  EXPECT_TRUE(Picker->DroppedDown());
  // F4 works both ways: it closes an open calendar as it opened it, with a closeup and no change.
  Key(Picker, VK_F4);
  EXPECT_FALSE(Picker->DroppedDown());
  Key(Picker, VK_DOWN, "", {ssAlt});
  EXPECT_TRUE(Picker->DroppedDown());
  Picker->CloseUp();
  EXPECT_FALSE(Picker->DroppedDown());
  Picker->CloseUp();  // closed already: no event
  EXPECT_EQ(Events, (Log{"dropdown", "closeup", "dropdown", "closeup"}));
}

TEST_F(PickerFixture, EnterInTheCalendarTakesTheDayAndKeepsTheTime) {
  Picker->SetDateTime(At(2024, 1, 31, 10, 30));
  Key(Picker, VK_F4);
  Key(Picker, VK_RIGHT);  // 1 February
  Key(Picker, VK_DOWN);   // a week on
  Key(Picker, VK_NEXT);   // a month on
  Key(Picker, VK_RETURN);
  EXPECT_FALSE(Picker->DroppedDown());
  // The calendar's day goes from 31 January to 1 February, 8 February and 8 March, and the 10:30
  // of the old value is put back on it.
  EXPECT_DOUBLE_EQ(Picker->DateTime(), At(2024, 3, 8, 10, 30));
  // OnChange fires before OnCloseUp, so a close-up handler can already read the chosen day.
  EXPECT_EQ(Events, (Log{"dropdown", "change 08/03/2024", "closeup"}));

  // An OnKeyDown that keeps Enter leaves the calendar open.
  Events.clear();
  Picker->OnKeyDown = [](TObject*, uint16_t& key, TShiftState) {
    if (key == VK_RETURN) key = 0;
  };
  Key(Picker, VK_F4);
  Key(Picker, VK_RETURN);
  EXPECT_TRUE(Picker->DroppedDown());
  // Hiding the picker closes its calendar.
  Picker->Hide();
  EXPECT_FALSE(Picker->DroppedDown());
  EXPECT_EQ(Events, (Log{"dropdown", "closeup"}));
}

TEST_F(PickerFixture, UpDownModeAndTimesNeverOpenACalendar) {
  Picker->SetDateTime(At(2024, 1, 31));
  Picker->SetDateMode(dmUpDown);
  Key(Picker, VK_F4);
  Key(Picker, VK_DOWN, "", {ssAlt});
  Picker->Perform(WM_KEYDOWN, VK_F4, 0);
  // A call from code is refused just like the keys, and without an OnDropDown.
  Picker->DropDown();
  EXPECT_FALSE(Picker->DroppedDown());
  Key(Picker, VK_UP);
  EXPECT_EQ(Picker->Text(), "01/01/2024");
  Picker->SetDateMode(dmComboBox);
  Picker->SetKind(dtkTime);
  Key(Picker, VK_F4);
  EXPECT_FALSE(Picker->DroppedDown());
  EXPECT_EQ(Events, (Log{"change 01/01/2024"}));
  // Switching to up/down arrows closes an open calendar.
  Picker->SetKind(dtkDate);
  Key(Picker, VK_F4);
  Picker->SetDateMode(dmUpDown);
  EXPECT_FALSE(Picker->DroppedDown());
}

TEST_F(PickerFixture, TheArrowOpensTheCalendarAndTheUpDownButtonsAndTheWheelStep) {
  Picker->SetDateTime(At(2024, 1, 31));
  // Five pixels in from the right edge is the drop-down arrow in one mode and the pair of step
  // buttons in the other; the height of the click then picks up or down.
  const int right = Picker->Width() - 5;
  Click(Picker, right, Picker->Height() / 2);
  EXPECT_TRUE(Picker->DroppedDown());
  Key(Picker, VK_ESCAPE);
  Picker->SetDateMode(dmUpDown);
  Click(Picker, right, 5);
  EXPECT_EQ(Picker->Text(), "01/01/2024");
  Click(Picker, right, Picker->Height() - 5);
  EXPECT_EQ(Picker->Text(), "31/01/2024");
  // One notch up over the text counts as Up: day 31 wraps to 1.
  Wheel(Picker, 1, 20, Picker->Height() / 2);
  EXPECT_EQ(Picker->Text(), "01/01/2024");
  EXPECT_FALSE(Picker->DroppedDown());
  EXPECT_EQ(Events, (Log{"dropdown", "closeup", "change 01/01/2024", "change 31/01/2024", "change 01/01/2024"}));
}

TEST_F(PickerFixture, WithTheCheckBoxClearedTheFieldsRestUntilItIsSetAgain) {
  Picker->SetDateTime(At(2024, 5, 10));
  // The cleared state is kept though there is no box to show it; Checked() answers true until the
  // box appears, then false.
  Picker->SetChecked(false);
  EXPECT_TRUE(Picker->Checked());  // no check box, always checked
  Picker->SetShowCheckbox(true);
  EXPECT_FALSE(Picker->Checked());
  Picker->SetChecked(true);
  EXPECT_TRUE(Picker->Checked());
  Picker->SetChecked(false);
  EXPECT_TRUE(Events.empty());
  Key(Picker, VK_UP);
  TypeText(Picker, "2");
  EXPECT_EQ(Picker->Text(), "10/05/2024");
  // Space sets or clears the box, and each press fires OnChange even though the date stays the
  // same.
  TypeText(Picker, " ");
  EXPECT_TRUE(Picker->Checked());
  Key(Picker, VK_UP);
  TypeText(Picker, " ");
  EXPECT_FALSE(Picker->Checked());
  // A day taken from the calendar sets the box again.
  Key(Picker, VK_F4);
  Key(Picker, VK_LEFT);
  Key(Picker, VK_RETURN);
  EXPECT_TRUE(Picker->Checked());
  EXPECT_EQ(Events, (Log{"change 10/05/2024", "change 11/05/2024", "change 11/05/2024", "dropdown", "change 10/05/2024",
                         "closeup"}));
}

TEST_F(PickerFixture, NonClientPaintingComesAfterTheFrameSoADescendantCanCoverIt) {
  EXPECT_EQ(Picker->NCCanvas(), nullptr);
  Picker->FrameColor = clLime;
  // Reading a pixel makes the picker paint, so the paintings can be counted afterwards. The middle
  // pixel shows that the frames stay on the border.
  const TColor mid = ShownPixel(Picker, Picker->Width() / 2, Picker->Height() / 2);
  EXPECT_GT(Picker->NCPaints, 0);
  for (int inset : {0, 1}) {
    EXPECT_EQ(ShownPixel(Picker, inset, Picker->Height() / 2), clLime);
    EXPECT_EQ(ShownPixel(Picker, Picker->Width() / 2, inset), clLime);
    EXPECT_EQ(ShownPixel(Picker, Picker->Width() - 1 - inset, Picker->Height() - 1 - inset), clLime);
  }
  EXPECT_NE(mid, clLime);
  // The canvas exists while the non-client painting runs; before and after it the picker gives
  // null.
  EXPECT_EQ(Picker->NCCanvas(), nullptr);
}

}  // namespace
