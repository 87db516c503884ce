// The editor forms of the statistics and picture series (error bars,
// high-low, box plot, calendar, line-point, bar-join, image bar): found by
// the class name the series answers, embedded with the series in Tag as the
// series page embeds them; a change in a control reaches the series, the
// forms keep their enabling rules and add their tabs once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <string>
#include <vector>

#include "chart/core/chart.h"
#include "chart/core/editor_controls.h"
#include "chart/editor/attribute_editors/brush_dialog.h"
#include "chart/editor/attribute_editors/pen_dialog.h"
#include "chart/editor/attribute_editors/shape_editor.h"
#include "chart/editor/pages/series_page.h"
#include "chart/editor/series_editors/pointer_editor.h"
#include "chart/extra/registration.h"
#include "chart/extra/series/bar_3d_series.h"
#include "chart/extra/series/box_plot_series.h"
#include "chart/extra/series/calendar_series.h"
#include "chart/extra/series/error_bar_series.h"
#include "chart/extra/series/image_bar_series.h"
#include "chart/extra/series/image_point_series.h"
#include "chart/extra/series/line_point_series.h"
#include "platform/dialogs.h"
#include "platform/gfx/bitmap.h"
#include "platform/ui/controls/graphicctrls.h"
#include "platform/ui/controls/pages.h"
#include "platform/ui/controls/radio.h"
#include "platform/ui/controls/ranges.h"
#include "support/dialogresponder.h"
#include "support/editorhost.h"
#include "support/gui/guitest.h"
#include "support/tempdir.h"

using editorhost::Find;
using editorhost::TypeAndLeave;

namespace {

// Fixture for the editor forms, opened on series of a chart named Chart1. Add is made public
// because the functions in the case table lie outside the class and call it through a reference to
// the fixture.
class StatsEditorTest : public editorhost::TEditorHostTest {
protected:
  StatsEditorTest() : TEditorHostTest({.ChartName = "Chart1"}) {}
  // The editors are looked up by class name, so the types have to be registered before a form is
  // opened.
  void RegisterTypes() override { RegisterExtraSeriesTypes(); }

public:
  using TEditorHostTest::Add;
};

// A pen button's dialog closed with OK after setting the width.
void PenWidthThroughDialog(TCustomForm* Form, const char* Button, int Width) {
  // The responder must exist before the click, because the click returns only after the modal
  // dialog has been answered.
  guitest::TModalResponder modal;
  modal.Do([&](TCustomForm* f) {
    // The width is typed into the dialog's own edit, so the test covers the path from that control
    // to the series' pen.
    Find<TEdit>(f, "SEWidth")->SetText(std::to_string(Width));
    return mrOk;
  });
  Find<TButtonPen>(Form, Button)->Click();
  // The count proves that the button opened one dialog; without it a button that does nothing
  // would show up only as an unchanged width.
  EXPECT_EQ(modal.Count(), 1) << Button;
}

// The brush dialog a button opens, closed with OK after choosing a style.
TChartBrush* BrushThroughDialog(TCustomForm* Form, const char* Button) {
  // Stays null when the form that opens is not a brush dialog. Otherwise it points to the brush
  // the dialog was given, which belongs to the series and so outlives the dialog. Callers set the
  // style on it after the return.
  TChartBrush* seen = nullptr;
  guitest::TModalResponder modal;
  modal.Do([&](TCustomForm* f) {
    if (auto* d = dynamic_cast<TBrushDialog*>(f)) seen = d->TheBrush;
    return mrOk;
  });
  Find<TButton>(Form, Button)->Click();
  EXPECT_EQ(modal.Count(), 1) << Button;
  return seen;
}

// One row of the control table: Make adds a series to the fixture's chart, Edit works one control
// of the opened form, and Reached tells whether the series now has the new value. Reached must be
// false for a fresh series, so a row needs a value other than the default.
struct TStatseditorsControlCase {
  const char* Name;
  std::function<TChartSeries*(StatsEditorTest&)> Make;
  std::function<void(TCustomForm*)> Edit;
  std::function<bool(TChartSeries*)> Reached;
};

// Gives null for a series of another class. The table uses the result unchecked, which holds as
// long as a row casts to the class its own Make creates.
template <class T>
T* As(TChartSeries* s) {
  return dynamic_cast<T*>(s);
}

// Joins the fixture with the table, so that a row runs as a test of its own with a fresh chart.
class StatsEditorCases : public StatsEditorTest, public ::testing::WithParamInterface<TStatseditorsControlCase> {};

// The item index of a radio group is the value of the matching enumeration, so index 1 of the
// width units is ewuPixels and index 3 of the styles is essTop. Inserting an item into a form or a
// value into an enumeration shifts these pairs. Where a form has similar controls side by side,
// some rows also check that the neighbour did not change.
const TStatseditorsControlCase kControlCases[] = {
    // Error and error bar series.
    {"error width", [](StatsEditorTest& t) -> TChartSeries* { return t.Add<TErrorSeries>(); },
     [](TCustomForm* f) { Find<TEdit>(f, "SEBarwidth")->SetText("40"); },
     [](TChartSeries* s) { return As<TErrorSeries>(s)->ErrorWidth() == 40; }},
    {"error width units", [](StatsEditorTest& t) -> TChartSeries* { return t.Add<TErrorBarSeries>(); },
     [](TCustomForm* f) { Find<TRadioGroup>(f, "RGWidthUnit")->SetItemIndex(1); },
     [](TChartSeries* s) { return As<TErrorBarSeries>(s)->ErrorWidthUnits() == ewuPixels; }},
    {"error style", [](StatsEditorTest& t) -> TChartSeries* { return t.Add<TErrorSeries>(); },
     [](TCustomForm* f) { Find<TRadioGroup>(f, "RGStyle")->SetItemIndex(3); },
     [](TChartSeries* s) { return As<TErrorSeries>(s)->ErrorStyle() == essTop; }},
    {"error colour each", [](StatsEditorTest& t) -> TChartSeries* { return t.Add<TErrorSeries>(); },
     [](TCustomForm* f) { Find<TCheckBox>(f, "CBColorEach")->SetChecked(true); },
     [](TChartSeries* s) { return s->ColorEachPoint(); }},
    {"error pen", [](StatsEditorTest& t) -> TChartSeries* { return t.Add<TErrorBarSeries>(); },
     [](TCustomForm* f) { PenWidthThroughDialog(f, "BPen", 3); },
     [](TChartSeries* s) { return As<TErrorBarSeries>(s)->ErrorPen()->Width() == 3; }},
    // High-low.
    {"high-low lines", [](StatsEditorTest& t) -> TChartSeries* { return t.Add<THighLowSeries>(); },
     [](TCustomForm* f) { PenWidthThroughDialog(f, "BPen", 2); },
     [](TChartSeries* s) { return s->Pen()->Width() == 2; }},
    {"high pen", [](StatsEditorTest& t) -> TChartSeries* { return t.Add<THighLowSeries>(); },
     [](TCustomForm* f) { PenWidthThroughDialog(f, "BHighPen", 4); },
     [](TChartSeries* s) { return As<THighLowSeries>(s)->HighPen()->Width() == 4 && s->Pen()->Width() != 4; }},
    {"low pen", [](StatsEditorTest& t) -> TChartSeries* { return t.Add<THighLowSeries>(); },
     [](TCustomForm* f) { PenWidthThroughDialog(f, "BLowPen", 5); },
     [](TChartSeries* s) { return As<THighLowSeries>(s)->LowPen()->Width() == 5; }},
    {"high brush", [](StatsEditorTest& t) -> TChartSeries* { return t.Add<THighLowSeries>(); },
     [](TCustomForm* f) {
       TChartBrush* b = BrushThroughDialog(f, "BBrush");
       // Without a brush the row fails in its Reached check instead of crashing here.
       if (b) b->SetStyle(bsSolid);
     },
     [](TChartSeries* s) {
       // The low brush must still be clear, which catches a button bound to the wrong one of the
       // two brushes.
       return As<THighLowSeries>(s)->HighBrush()->Style() == bsSolid &&
              As<THighLowSeries>(s)->LowBrush()->Style() == bsClear;
     }},
    {"low brush", [](StatsEditorTest& t) -> TChartSeries* { return t.Add<THighLowSeries>(); },
     [](TCustomForm* f) {
       TChartBrush* b = BrushThroughDialog(f, "BLowBrush");
       // A style other than the one used for the high brush, so this row cannot be met by the same
       // setting.
       if (b) b->SetStyle(bsCross);
     },
     [](TChartSeries* s) { return As<THighLowSeries>(s)->LowBrush()->Style() == bsCross; }},
    {"high-low colour each", [](StatsEditorTest& t) -> TChartSeries* { return t.Add<THighLowSeries>(); },
     [](TCustomForm* f) { Find<TCheckBox>(f, "CBColorEach")->SetChecked(true); },
     [](TChartSeries* s) { return s->ColorEachPoint(); }},
    {"high-low colour", [](StatsEditorTest& t) -> TChartSeries* { return t.Add<THighLowSeries>(); },
     [](TCustomForm* f) {
       // The colour dialog is a common dialog and not a form, so it needs this other kind of
       // responder, again in place before the click.
       guitest::TCommonDialogResponder colours;
       colours.Do([](TCommonDialog* d) {
         static_cast<TColorDialog*>(d)->Color = clOlive;
         // True answers the dialog as accepted; false would be a cancel, and the chosen colour
         // would be dropped.
         return true;
       });
       Find<TButtonColor>(f, "BColor")->Click();
     },
     [](TChartSeries* s) { return s->SeriesColor() == clOlive; }},
    {"high-low transparency", [](StatsEditorTest& t) -> TChartSeries* { return t.Add<THighLowSeries>(); },
     [](TCustomForm* f) { Find<TEdit>(f, "Edit1")->SetText("35"); },
     [](TChartSeries* s) { return As<THighLowSeries>(s)->Transparency() == 35; }},
    // Box plots.
    {"box position", [](StatsEditorTest& t) -> TChartSeries* { return t.Add<TBoxSeries>(); },
     [](TCustomForm* f) { Find<TEdit>(f, "EPos")->SetText("2.5"); },
     [](TChartSeries* s) { return As<TBoxSeries>(s)->Position() == 2.5; }},
    {"box whisker length", [](StatsEditorTest& t) -> TChartSeries* { return t.Add<THorizBoxSeries>(); },
     [](TCustomForm* f) { Find<TEdit>(f, "ELength")->SetText("3"); },
     [](TChartSeries* s) { return As<THorizBoxSeries>(s)->WhiskerLength() == 3; }},
    {"box median pen", [](StatsEditorTest& t) -> TChartSeries* { return t.Add<TBoxSeries>(); },
     [](TCustomForm* f) { PenWidthThroughDialog(f, "BMedian", 3); },
     [](TChartSeries* s) { return As<TBoxSeries>(s)->MedianPen()->Width() == 3; }},
    {"box whisker pen", [](StatsEditorTest& t) -> TChartSeries* { return t.Add<TBoxSeries>(); },
     [](TCustomForm* f) { PenWidthThroughDialog(f, "BWhisker", 4); },
     [](TChartSeries* s) { return As<TBoxSeries>(s)->WhiskerPen()->Width() == 4; }},
    // Calendar.
    {"calendar lines", [](StatsEditorTest& t) -> TChartSeries* { return t.Add<TCalendarSeries>(); },
     [](TCustomForm* f) { PenWidthThroughDialog(f, "ButtonPen1", 2); },
     [](TChartSeries* s) { return s->Pen()->Width() == 2; }},
    {"calendar weekdays", [](StatsEditorTest& t) -> TChartSeries* { return t.Add<TCalendarSeries>(); },
     [](TCustomForm* f) { Find<TCheckBox>(f, "CBWeekDays")->SetChecked(false); },
     [](TChartSeries* s) { return !As<TCalendarSeries>(s)->WeekDays()->Visible(); }},
    {"calendar weekdays upper case", [](StatsEditorTest& t) -> TChartSeries* { return t.Add<TCalendarSeries>(); },
     [](TCustomForm* f) { Find<TCheckBox>(f, "CBWeekUpper")->SetChecked(true); },
     [](TChartSeries* s) {
       // Weekdays and months have an upper-case box each, so the months are checked to have stayed
       // as they were.
       return As<TCalendarSeries>(s)->WeekDays()->UpperCase() && !As<TCalendarSeries>(s)->Months()->UpperCase();
     }},
    {"calendar trailing", [](StatsEditorTest& t) -> TChartSeries* { return t.Add<TCalendarSeries>(); },
     [](TCustomForm* f) { Find<TCheckBox>(f, "CBTrailing")->SetChecked(false); },
     [](TChartSeries* s) { return !As<TCalendarSeries>(s)->Trailing()->Visible(); }},
    {"calendar today", [](StatsEditorTest& t) -> TChartSeries* { return t.Add<TCalendarSeries>(); },
     [](TCustomForm* f) { Find<TCheckBox>(f, "CBToday")->SetChecked(false); },
     [](TChartSeries* s) { return !As<TCalendarSeries>(s)->Today()->Visible(); }},
    {"calendar months", [](StatsEditorTest& t) -> TChartSeries* { return t.Add<TCalendarSeries>(); },
     [](TCustomForm* f) { Find<TCheckBox>(f, "CBMonths")->SetChecked(false); },
     [](TChartSeries* s) { return !As<TCalendarSeries>(s)->Months()->Visible(); }},
    {"calendar months upper case", [](StatsEditorTest& t) -> TChartSeries* { return t.Add<TCalendarSeries>(); },
     [](TCustomForm* f) { Find<TCheckBox>(f, "CBMonthUpper")->SetChecked(true); },
     [](TChartSeries* s) { return As<TCalendarSeries>(s)->Months()->UpperCase(); }},
    {"calendar previous button", [](StatsEditorTest& t) -> TChartSeries* { return t.Add<TCalendarSeries>(); },
     [](TCustomForm* f) { Find<TCheckBox>(f, "CBPrevious")->SetChecked(false); },
     [](TChartSeries* s) {
       // The next button has to stay visible, as the two boxes differ only in the button they
       // switch.
       return !As<TCalendarSeries>(s)->PreviousButtonVisible() && As<TCalendarSeries>(s)->NextButtonVisible();
     }},
    {"calendar next button", [](StatsEditorTest& t) -> TChartSeries* { return t.Add<TCalendarSeries>(); },
     [](TCustomForm* f) { Find<TCheckBox>(f, "CBNext")->SetChecked(false); },
     [](TChartSeries* s) { return !As<TCalendarSeries>(s)->NextButtonVisible(); }},
    // Line-point and bar-join: their own pen and what they inherit.
    {"line-point lines", [](StatsEditorTest& t) -> TChartSeries* { return t.Add<TMyPointSeries>(); },
     [](TCustomForm* f) { PenWidthThroughDialog(f, "BLines", 3); },
     [](TChartSeries* s) { return As<TMyPointSeries>(s)->LinesPen()->Width() == 3; }},
    {"line-point pointer style", [](StatsEditorTest& t) -> TChartSeries* { return t.Add<TMyPointSeries>(); },
     [](TCustomForm* f) { Find<TComboBox>(f, "CBStyle")->UserSelected(psStar); },
     [](TChartSeries* s) { return As<TMyPointSeries>(s)->Pointer()->Style() == psStar; }},
    {"bar-join join pen", [](StatsEditorTest& t) -> TChartSeries* { return t.Add<TBarJoinSeries>(); },
     [](TCustomForm* f) { PenWidthThroughDialog(f, "BJoin", 4); },
     [](TChartSeries* s) { return As<TBarJoinSeries>(s)->JoinPen()->Width() == 4; }},
    {"bar-join bar style", [](StatsEditorTest& t) -> TChartSeries* { return t.Add<TBarJoinSeries>(); },
     [](TCustomForm* f) { Find<TComboBox>(f, "CBBarStyle")->UserSelected(bsPyramid); },
     [](TChartSeries* s) { return As<TBarJoinSeries>(s)->BarStyle() == bsPyramid; }},
    // Image bar (its default picture is loaded, so tiling is on offer).
    {"image bar tiled", [](StatsEditorTest& t) -> TChartSeries* { return t.Add<TImageBarSeries>(); },
     [](TCustomForm* f) { Find<TCheckBox>(f, "CBTiled")->SetChecked(true); },
     [](TChartSeries* s) { return As<TImageBarSeries>(s)->ImageTiled(); }},
};

TEST_P(StatsEditorCases, ControlReachesTheSeries) {
  const TStatseditorsControlCase& c = GetParam();
  TChartSeries* series = c.Make(*this);
  // The form is opened on a series that already belongs to the chart, and loads its controls from
  // it before the edit.
  TCustomForm* form = Open(series);
  ASSERT_NE(form, nullptr);
  // Guards the row itself: if the series had the wanted value from the start, the check after the
  // edit would pass even with a dead control.
  EXPECT_FALSE(c.Reached(series)) << "already so before the edit";
  c.Edit(form);
  EXPECT_TRUE(c.Reached(series));
}

INSTANTIATE_TEST_SUITE_P(Editors, StatsEditorCases, ::testing::ValuesIn(kControlCases),
                         [](const ::testing::TestParamInfo<TStatseditorsControlCase>& info) {
                           std::string name = info.param.Name;
                           // Test names may hold only letters, digits and underscores, so other
                           // characters are replaced: "high-low lines" becomes high_low_lines. Two
                           // rows must not end up with the same name, since names have to be
                           // unique within the suite.
                           std::replace_if(
                               name.begin(), name.end(), [](char ch) { return !std::isalnum(ch); }, '_');
                           return name;
                         });

// Setting a control from code runs the same change handling as an edit, as the control table
// relies on. A form that fills its controls from the series could therefore write half-loaded
// values back, and this test holds it to reading only.
TEST_F(StatsEditorTest, FormsShowTheSeriesWithoutWritingIt) {
  auto* error = Add<TErrorSeries>();
  // Zero is a real width that must be shown as "0" and not as an empty box or a default.
  error->SetErrorWidth(0);
  error->SetErrorWidthUnits(ewuPixels);
  error->SetErrorStyle(essRight);
  auto* box = Add<TBoxSeries>("S2");
  box->SetPosition(1.25);
  box->SetWhiskerLength(0.5);
  // Each form gets a series of its own on the same chart, with names that keep them apart.
  auto* highLow = Add<THighLowSeries>("S3");
  highLow->SetTransparency(45);
  auto* calendar = Add<TCalendarSeries>("S4");
  // Hiding the trailing days and the previous button while the weekdays and the next button stay
  // visible gives the form a mix of checked and unchecked boxes.
  calendar->WeekDays()->SetUpperCase(true);
  calendar->Trailing()->SetVisible(false);
  calendar->SetPreviousButtonVisible(false);

  TCustomForm* f = Open(error);
  EXPECT_EQ(Find<TEdit>(f, "SEBarwidth")->Text(), "0");
  // Compares the index directly with the enumeration, which fixes the order of the radio items.
  EXPECT_EQ(Find<TRadioGroup>(f, "RGWidthUnit")->ItemIndex(), ewuPixels);
  EXPECT_EQ(Find<TRadioGroup>(f, "RGStyle")->ItemIndex(), essRight);
  f = Open(box);
  // Fractions must appear in full, because a rounded text would change the position once it is
  // read back.
  EXPECT_EQ(Find<TEdit>(f, "EPos")->Text(), "1.25");
  EXPECT_EQ(Find<TEdit>(f, "ELength")->Text(), "0.5");
  f = Open(highLow);
  EXPECT_EQ(Find<TEdit>(f, "Edit1")->Text(), "45");
  f = Open(calendar);
  // Never set above, so this box shows the default; upper case and visibility are separate
  // settings.
  EXPECT_TRUE(Find<TCheckBox>(f, "CBWeekDays")->Checked());
  EXPECT_TRUE(Find<TCheckBox>(f, "CBWeekUpper")->Checked());
  EXPECT_FALSE(Find<TCheckBox>(f, "CBTrailing")->Checked());
  EXPECT_FALSE(Find<TCheckBox>(f, "CBPrevious")->Checked());
  EXPECT_TRUE(Find<TCheckBox>(f, "CBNext")->Checked());

  // Loading the controls wrote nothing back.
  EXPECT_EQ(error->ErrorWidth(), 0);
  EXPECT_EQ(error->ErrorWidthUnits(), ewuPixels);
  EXPECT_EQ(error->ErrorStyle(), essRight);
  EXPECT_EQ(box->Position(), 1.25);
  EXPECT_EQ(box->WhiskerLength(), 0.5);
  EXPECT_EQ(highLow->Transparency(), 45);
  // The hidden trailing days and the untouched next button have survived the opening of the form.
  EXPECT_TRUE(calendar->Trailing()->Visible() == false && calendar->NextButtonVisible());
}

}  // namespace

namespace {

// In an error series the pen colour is also the colour of the series, while in an error bar series
// the bars keep their own. The style choice is shown for the first and hidden for the second,
// although both use the same form.
TEST_F(StatsEditorTest, ErrorPenColoursTheErrorSeriesAndStyleIsOfferedOnlyThere) {
  auto* error = Add<TErrorSeries>();
  auto* bars = Add<TErrorBarSeries>("S2");
  // Blue differs from the red picked below, so a pen colour leaking into the bars would be seen.
  bars->SetSeriesColor(clBlue);
  struct Case {
    TCustomErrorSeries* Series;
    bool StyleShown;
    TColor SeriesColour;
  };
  // The expected series colour is red for the error series, where it follows the pen, and still
  // blue for the bars.
  for (const Case& c : {Case{error, true, clRed}, Case{bars, false, clBlue}}) {
    SCOPED_TRACE(c.Series->ClassName());
    TCustomForm* f = Open(c.Series);
    EXPECT_EQ(Find<TRadioGroup>(f, "RGStyle")->Visible(), c.StyleShown);
    // Two dialogs are nested here: the pen button opens the pen dialog, and the colour button
    // inside it opens the colour dialog. Both responders must be set up before the outer click.
    guitest::TCommonDialogResponder colours;
    colours.Do([](TCommonDialog* d) {
      static_cast<TColorDialog*>(d)->Color = clRed;
      return true;
    });
    guitest::TModalResponder modal;
    modal.Do([](TCustomForm* pen) {
      Find<TButtonColor>(pen, "BColor")->Click();
      return mrOk;
    });
    Find<TButtonPen>(f, "BPen")->Click();
    // The pen takes the colour in both cases; the next check is where the two series part.
    EXPECT_EQ(c.Series->ErrorPen()->Color(), clRed);
    EXPECT_EQ(c.Series->SeriesColor(), c.SeriesColour);
  }
}

// Position and whisker length are read strictly at every change of their
// box: a text that is no number raises the conversion error (the
// application shows it) and leaves the series as it was; an empty box
// writes nothing.
TEST_F(StatsEditorTest, BoxPlotEditsReadEveryChangeStrictly) {
  auto* box = Add<TBoxSeries>();
  // Gives the position a known start. The whisker length is left at its default of 1.5, which the
  // second row of boxes expects.
  box->SetPosition(2);
  TCustomForm* f = Open(box);
  struct Case {
    const char* Text;
    bool Raises;
    double Value;  // of the edited property afterwards
  };
  // The comma in "1,5" is not accepted as a decimal sign, and unfinished numbers such as "-" or
  // "1e" raise as well. The values of rows that raise or are empty are not used.
  const Case texts[] = {{"-", true, 0},     {"", false, 0},        {"1e", true, 0},   {"1,5", true, 0},
                        {"1.2.3", true, 0}, {"-2.5", false, -2.5}, {"1e1", false, 10}};
  struct Box {
    const char* Edit;
    std::function<double()> Value;
    double Start;
  };
  // The functions read the property afresh at each call, so one loop can check both edits against
  // the series.
  const Box boxes[] = {{"EPos", [&] { return box->Position(); }, 2},
                       {"ELength", [&] { return box->WhiskerLength(); }, 1.5}};
  for (const Box& b : boxes) {
    SCOPED_TRACE(b.Edit);
    auto* edit = Find<TEdit>(f, b.Edit);
    // Carries the last accepted value through the table. For the position it stays 2 over the
    // first five texts, then becomes -2.5 and finally 10.
    double expected = b.Start;
    for (const Case& c : texts) {
      SCOPED_TRACE(c.Text);
      // Setting the text from code lets the conversion error come straight back to the caller,
      // where it can be caught.
      if (c.Raises) EXPECT_THROW(edit->SetText(c.Text), EConvertError);
      else EXPECT_NO_THROW(edit->SetText(c.Text));
      // An empty text does not raise but writes nothing either, so it must not move the expected
      // value.
      if (!c.Raises && *c.Text) expected = c.Value;
      EXPECT_EQ(b.Value(), expected);
    }
    // Typed, the error reaches the user as a message; the value stays.
    TDialogResponder dialogs;
    edit->SetFocus();
    // The text is "1e1" at this point, and with an x typed it is no number whether the letter is
    // added or replaces it. The error now comes up during key handling, where it ends in a message
    // box and not in this function.
    guitest::TypeText(edit, "x");
    EXPECT_EQ(dialogs.Count(), 1u);
    // The last valid text, "1e1", still decides the value.
    EXPECT_EQ(b.Value(), 10);
  }
}

// The form has an outer page control whose sheets, apart from the options, each hold a page
// control with the shape editor of one kind of calendar cell.
TEST_F(StatsEditorTest, CalendarSheetsEditTheirOwnCells) {
  auto* calendar = Add<TCalendarSeries>();
  TCustomForm* f = Open(calendar);
  auto* pages = Find<TPageControl>(f, "PageControl1");
  std::vector<std::string> sheets;
  for (int i = 0; i < pages->PageCount(); ++i) sheets.push_back(pages->Pages(i)->Caption());
  // The order matters below, where sheets, page controls and cells are matched by position.
  EXPECT_EQ(sheets, (std::vector<std::string>{"Options", "Days", "Weekdays", "Today", "Sunday", "Trailing", "Months"}));
  EXPECT_EQ(pages->ActivePage()->Caption(), "Options");

  // Listed in the order of the sheets: cell i belongs to sheet i + 1, as the options come first,
  // and to the page control numbered i + 2. So i = 0 is the days on PageControl2 and i = 5 the
  // months on PageControl7.
  TGrafCustomShape* const cells[6] = {calendar->Days(),   calendar->WeekDays(), calendar->Today(),
                                      calendar->Sunday(), calendar->Trailing(), calendar->Months()};
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(sheets[static_cast<size_t>(i + 1)]);
    const std::string name = "PageControl" + std::to_string(i + 2);
    auto* own = Find<TPageControl>(f, name.c_str());
    ASSERT_NE(own, nullptr);
    // The four pages come from the embedded shape editor, so the count also shows that it was
    // embedded once.
    ASSERT_EQ(own->PageCount(), 4);
    EXPECT_EQ(own->Pages(0)->Caption(), "Format");
    // The round-frame box of this sheet changes this cell and no other.
    TCheckBox* round = nullptr;
    // The box is searched among the controls of this page because the six shape editors each have
    // one of the same name, and a search by name over the whole form could find that of another
    // sheet.
    for (int c = 0; c < own->Pages(0)->ControlCount() && !round; ++c)
      if (auto* box = dynamic_cast<TCheckBox*>(own->Pages(0)->Controls(c)); box && box->Name() == "CBRound")
        round = box;
    ASSERT_NE(round, nullptr);
    round->SetChecked(true);
    // The frames are not reset between rounds, so they add up: after round i the cells 0 to i are
    // round and the later ones are not. A box bound to a wrong cell breaks the pattern at once.
    for (int j = 0; j < 6; ++j) EXPECT_EQ(cells[j]->ShapeStyle() == fosRoundRectangle, j <= i) << "cell " << j;
  }
  // Showing again binds the same editors anew instead of adding pages.
  f->Hide();
  // Showing runs the form's set-up a second time, which must find the embedded editors and reuse
  // them.
  f->Show();
  EXPECT_EQ(Find<TPageControl>(f, "PageControl2")->PageCount(), 4);
}

// One button serves two purposes: with a picture it clears, without one it browses for a file. The
// caption, the tiling box and the preview have to follow the series' picture through each step.
TEST_F(StatsEditorTest, ImageBarBrowsesClearsAndOffersTilingOnlyWithAPicture) {
  auto* bars = Add<TImageBarSeries>();
  TTempDir dir;
  const std::string good = dir.File("tile.bmp");
  // A width of 5 tells this picture from the default one, which is 100 wide, and from none, which
  // is 0.
  TBitmap(5, 4).SaveToFile(good);
  // Starts with the two letters of a bitmap file but has no valid content after them, so it gets
  // past a check of the signature alone.
  const std::string bad = dir.Write("broken.bmp", "BM not a picture");

  TCustomForm* f = Open(bars);
  auto* browse = Find<TButton>(f, "BBrowse");
  auto* tiled = Find<TCheckBox>(f, "CBTiled");
  // Checks the form and the series together. The preview on the form must be as wide as the
  // series' own image, so neither can change without the other.
  auto state = [&](const char* caption, bool tiling, int width) {
    EXPECT_EQ(browse->Caption(), caption);
    EXPECT_EQ(tiled->Enabled(), tiling);
    EXPECT_EQ(bars->Image()->Width(), width);
    EXPECT_EQ(Find<TImage>(f, "Image1")->Picture()->Width(), width);
  };
  state("Clea&r", true, 100);  // the default picture
  // With a picture loaded the click clears it, which leaves nothing to tile and turns the button
  // into a browse button.
  browse->Click();
  state("B&rowse...", false, 0);

  guitest::TCommonDialogResponder files;
  // Cancelled: nothing changes.
  files.Do([](TCommonDialog*) { return false; });
  browse->Click();
  state("B&rowse...", false, 0);
  // A file that is no picture is refused and leaves the series as it was.
  files.Do([&](TCommonDialog* d) {
    static_cast<TOpenDialog*>(d)->FileName = bad;
    return true;
  });
  // The load error passes out of the click. The state afterwards shows that the failed load left
  // no partial picture behind.
  EXPECT_THROW(browse->Click(), Exception);
  state("B&rowse...", false, 0);
  // Replaces the previous answer; the responder itself stays and goes on counting.
  files.Do([&](TCommonDialog* d) {
    static_cast<TOpenDialog*>(d)->FileName = good;
    return true;
  });
  browse->Click();
  state("Clea&r", true, 5);
  // One dialog each for the cancelled, the refused and the accepted file.
  EXPECT_EQ(files.Count(), 3);
}

}  // namespace

namespace {

// The editors as the series page hosts them: each series' editor in
// "Format" and the tabs it adds beside the page's own, made once.
class HostedStatsEditorTest : public StatsEditorTest {};

TEST_F(HostedStatsEditorTest, EachSeriesOpensItsEditorWithItsTabs) {
  // Extra names the tabs the editor must add once, Absent those it must not add. A tab in neither
  // list is not checked, so a row does not have to name them all.
  struct Case {
    TClass Series;
    const char* Editor;
    std::vector<std::string> Extra;
    std::vector<std::string> Absent;
  };
  const Case cases[] = {
      {&TErrorSeries::StaticClass(), "TErrorSeriesEditor", {}, {"Bar"}},
      {&TErrorBarSeries::StaticClass(), "TErrorSeriesEditor", {"Bar"}, {}},
      {&THighLowSeries::StaticClass(), "THighLowEditor", {}, {}},
      {&TBoxSeries::StaticClass(), "TBoxSeriesEditor", {"Box", "ExtrOut", "MildOut"}, {}},
      {&THorizBoxSeries::StaticClass(), "TBoxSeriesEditor", {"Box", "ExtrOut", "MildOut"}, {}},
      {&TCalendarSeries::StaticClass(), "TCalendarSeriesEditor", {}, {}},
      {&TMyPointSeries::StaticClass(), "TLinePointEditor", {}, {}},
      {&TBarJoinSeries::StaticClass(), "TBarJoinEditor", {"Stack"}, {}},
      {&TImageBarSeries::StaticClass(), "TImageBarSeriesEditor", {"Bar"}, {}},
      {&TBar3DSeries::StaticClass(), "TBarSeriesEditor", {"Stack"}, {}},
      {&TImagePointSeries::StaticClass(), "TSeriesPointerEditor", {}, {}},
      {&TDeltaPointSeries::StaticClass(), "TSeriesPointerEditor", {}, {}},
  };
  // The cases share one chart and one host, so each must clean up before the next begins.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Series->Name());
    // Made from the class reference, as the table holds classes and not objects. The host is
    // passed as owner, and the series joins the chart in a separate step.
    auto* s = dynamic_cast<TChartSeries*>(CreateComponentOfClass(c.Series, Host.get()));
    s->SetParentChart(Chart);
    OpenPage(s);
    // Stops the test here, since the lines below use the form without a check.
    ASSERT_NE(Page->SeriesEditorForm(), nullptr);
    EXPECT_EQ(Page->SeriesEditorForm()->ClassName(), c.Editor);
    EXPECT_TRUE(Page->TheTabSheet->TabVisible());
    // Showing the editor again adds no second copy of a tab.
    Page->SeriesEditorForm()->Hide();
    Page->SeriesEditorForm()->Show();
    // Read after the editor was hidden and shown again, so a count of one proves both that the tab
    // was added and that it was not added twice.
    const std::vector<std::string> tabs = Tabs();
    for (const std::string& extra : c.Extra) EXPECT_EQ(std::count(tabs.begin(), tabs.end(), extra), 1) << extra;
    for (const std::string& absent : c.Absent) EXPECT_EQ(std::count(tabs.begin(), tabs.end(), absent), 0) << absent;
    // The page goes first because its editor still refers to the series. Deleting the series then
    // leaves the chart empty for the next case.
    ClosePage();
    delete s;
  }
}

TEST_F(HostedStatsEditorTest, BoxTabsEditTheirPointersAndTheImageBarTabHasNoBarStyle) {
  auto* box = Add<TBoxSeries>();
  OpenPage(box);
  const std::vector<std::string> tabs = Tabs();
  // The comparison below takes the first four tabs, which must exist for the iterators to be
  // valid.
  ASSERT_GE(tabs.size(), 4u);
  // The tabs added by the editor come directly after its own, in the order box, extreme, mild.
  EXPECT_EQ(std::vector<std::string>(tabs.begin(), tabs.begin() + 4),
            (std::vector<std::string>{"Format", "Box", "ExtrOut", "MildOut"}));
  struct Case {
    const char* Tab;
    TSeriesPointer* Pointer;
  };
  for (const Case& c :
       {Case{"Box", box->Pointer()}, Case{"ExtrOut", box->ExtrOut()}, Case{"MildOut", box->MildOut()}}) {
    SCOPED_TRACE(c.Tab);
    auto* form = TabForm<TSeriesPointerEditor>(c.Tab);
    ASSERT_NE(form, nullptr);
    // Compares addresses: the three tabs use the same form class, and what sets them apart is the
    // pointer object each one edits.
    EXPECT_EQ(form->Pointer(), c.Pointer);
  }
  // Chosen as a user would, so the change passes through the form's handler to the series.
  Find<TComboBox>(TabForm<TSeriesPointerEditor>("ExtrOut"), "CBStyle")->UserSelected(psDiamond);
  EXPECT_EQ(box->ExtrOut()->Style(), psDiamond);
  // The mild outliers keep their default circle, so the edit went to one pointer and not to both.
  EXPECT_EQ(box->MildOut()->Style(), psCircle);
  // Closed before the page is opened again on another series.
  ClosePage();

  auto* bars = Add<TImageBarSeries>("S2");
  OpenPage(bars);
  auto* bar = TabForm<TCustomForm>("Bar");
  ASSERT_NE(bar, nullptr);
  // Both the label and the box of the bar style are hidden here, because an image bar does not
  // offer that choice, while the rest of the tab stays in use.
  EXPECT_FALSE(Find<TControl>(bar, "LStyle")->Visible());
  EXPECT_FALSE(Find<TControl>(bar, "CBBarStyle")->Visible());
  // Shows that the shared bar tab still edits this series although part of it is hidden.
  Find<TEdit>(bar, "SEBarwidth")->SetText("40");
  EXPECT_EQ(bars->BarWidthPercent(), 40);
}

}  // namespace
