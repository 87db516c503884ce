// The chart editor's Axis page: the list of axes with custom axes added and
// deleted, the scales (logarithmic refused on date-time axes, the base, the
// range ends through their dialog), the label formats, the positions, and
// what the page writes into a chart file.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "chart/editor/attribute_editors/axis_increment_dialog.h"
#include "chart/editor/common/chart_file.h"
#include "chart/editor/pages/axis_page.h"
#include "chart/series/tools.h"
#include "dialogtest.h"
#include "platform/gfx/bitmap.h"
#include "platform/rtl/format.h"
#include "platform/rtl/streams.h"
#include "platform/ui/application/messages.h"
#include "support/dialogresponder.h"
#include "support/gui/guitest.h"

using dialogtest::Find;
using editortest::AddLine;

namespace {

// The chart fills the left 220 pixels of the host form and the sheet starts at x = 220, so the
// page under test never covers the chart it edits.
class AxisPageTest : public editorhost::TEditorHostTest {
protected:
  AxisPageTest()
      : TEditorHostTest({.Form = {20, 20, 640, 320},
                         .Chart = {0, 0, 220, 220},
                         .Sheet = {220, 0, 410, 260},
                         .ChartName = "Chart1"}) {}
  // The page is owned by the host form, so a test may leave it open; tests that open one page per
  // case delete it themselves before the next.
  TFormGrafAxis* Open(TChartAxis* Axis) {
    auto* page = new TFormGrafAxis(Host.get(), Axis);
    EmbedFormInSheet(page, Sheet);
    return page;
  }
  // The user clicks a line of the axis list.
  static void ClickItem(TFormGrafAxis* Page, int Item) {
    // The item's rectangle is asked of the list, so the click lands in the middle of the row
    // whatever the row height. A mouse click makes the list select the item and tell the page, as
    // SetItemIndex alone would not.
    auto* list = Find<TListBox>(Page, "LBAxes");
    const TRect r = list->ItemRect(Item);
    guitest::Click(list, r.Left + 5, (r.Top + r.Bottom) / 2);
  }
  static void ShowTab(TFormGrafAxis* Page, const char* Sheet) {
    TPageControl* pages = Page->AxisPages();
    pages->SetActivePage(Find<TTabSheet>(Page, Sheet));
    // Changing the active page from code does not raise OnChange, so the handler is called by
    // hand, as a user's click on the tab would cause.
    if (pages->OnChange) pages->OnChange(pages);
  }
};

// The order of the names matters to the other tests here: items 0 to 5 are the fixed axes and
// custom axes start at item 6.
TEST_F(AxisPageTest, FillAxisNamesListsTheFixedAxesThenTheCustomOnes) {
  // Constructing an axis on the collection adds it there, so the pointer is not kept: six fixed
  // axes and these two make the 8 below.
  new TChartAxis(Chart->CustomAxes());
  new TChartAxis(Chart->CustomAxes());
  ASSERT_EQ(Chart->AxesList()->Count(), 8);
  TStringList names;
  // Shows that the list is emptied before it is filled; otherwise the count would be 9 and each
  // name would sit one line lower.
  names.Add("left over");
  FillAxisNames(Chart, &names, true);
  const char* expected[] = {"Left Axis",   "Right Axis", "Top Axis", "Bottom Axis",
                            "Depth Right", "Depth Top",  "Custom 0", "Custom 1"};
  ASSERT_EQ(names.Count(), 8);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(names.Strings(i), expected[i]);
  // Without a chart and with the last argument false, the depth and custom names are gone and the
  // list ends at "Bottom Axis".
  FillAxisNames(nullptr, &names, false);
  EXPECT_EQ(names.Count(), 4);
  EXPECT_EQ(names.Strings(3), "Bottom Axis");
}

TEST_F(AxisPageTest, CustomAxesAreAddedChosenAndDeleted) {
  TFormGrafAxis* page = Open(Chart->BottomAxis());
  auto* list = Find<TListBox>(page, "LBAxes");
  EXPECT_EQ(list->Count(), 6);
  // Item 3 is "Bottom Axis", the axis the page was opened on; being a fixed axis, it leaves the
  // delete button disabled.
  EXPECT_EQ(list->ItemIndex(), 3);
  EXPECT_FALSE(Find<TControl>(page, "BDelete")->Enabled());
  // Each click appends an axis and selects it, so after two clicks the current line is item 7,
  // which is custom axis 1 (7 less the six fixed ones).
  Find<TSpeedButton>(page, "BAdd")->Click();
  Find<TSpeedButton>(page, "BAdd")->Click();
  ASSERT_EQ(Chart->CustomAxes()->Count(), 2);
  EXPECT_EQ(list->Count(), 8);
  EXPECT_EQ(list->Items()->Strings(7), "Custom 1");
  EXPECT_EQ(list->ItemIndex(), 7);
  EXPECT_EQ(page->CurrentAxis, Chart->CustomAxes()->AxisAt(1));
  EXPECT_TRUE(Find<TControl>(page, "BDelete")->Enabled());

  // Only a custom axis may turn horizontal, and the host hears of it.
  TChartAxis* turned = nullptr;
  // Stores the axis the page reports, so that the test can tell both that the call came and that
  // it named the right axis.
  page->OrientationChanged = [&](TChartAxis* a) { turned = a; };
  ShowTab(page, "TabPositions");
  EXPECT_TRUE(Find<TControl>(page, "CBHorizAxis")->Enabled());
  Find<TCheckBox>(page, "CBHorizAxis")->SetChecked(true);
  EXPECT_TRUE(Chart->CustomAxes()->AxisAt(1)->Horizontal());
  EXPECT_EQ(turned, Chart->CustomAxes()->AxisAt(1));
  ClickItem(page, 0);
  EXPECT_EQ(page->CurrentAxis, Chart->LeftAxis());
  EXPECT_FALSE(Find<TControl>(page, "CBHorizAxis")->Enabled());
  EXPECT_FALSE(Find<TControl>(page, "BDelete")->Enabled());

  // Deleting the first custom axis goes back to "Depth Top".
  ClickItem(page, 6);
  // Kept before the deletion, because the survivor moves from index 1 to 0 and its identity can
  // then be checked by pointer.
  TChartAxis* second = Chart->CustomAxes()->AxisAt(1);
  Find<TSpeedButton>(page, "BDelete")->Click();
  ASSERT_EQ(Chart->CustomAxes()->Count(), 1);
  EXPECT_EQ(Chart->CustomAxes()->AxisAt(0), second);
  // The selection goes to the line just above the deleted item 6. The remaining custom axis now
  // occupies item 6 but is not selected.
  EXPECT_EQ(list->ItemIndex(), 5);
  EXPECT_EQ(list->Items()->Strings(5), "Depth Top");
  EXPECT_EQ(list->Count(), 7);
  EXPECT_EQ(page->CurrentAxis, Chart->DepthTopAxis());
}

// A deleted custom axis takes no tool or axis leaning on it along into
// freed memory: they let go of it, and the chart still draws.
TEST_F(AxisPageTest, ToolsAndAxesOnADeletedCustomAxisLetGoOfIt) {
  TFormGrafAxis* page = Open(Chart->BottomAxis());
  Find<TSpeedButton>(page, "BAdd")->Click();
  Find<TSpeedButton>(page, "BAdd")->Click();
  TChartAxis* doomed = Chart->CustomAxes()->AxisAt(0);
  TChartAxis* other = Chart->CustomAxes()->AxisAt(1);
  // An axis can lean on another as its master, a second kind of reference to the doomed axis
  // beside the tools' own.
  other->SetMasterAxis(doomed);
  auto* line = AddTool<TColorLineTool>();
  auto* arrows = AddTool<TAxisArrowTool>();
  auto* band = AddTool<TGridBandTool>();
  for (TGrafCustomToolAxis* t : std::initializer_list<TGrafCustomToolAxis*>{line, arrows, band}) t->SetAxis(doomed);
  // The counterpart: a tool on the surviving axis must keep it, so letting go may not simply clear
  // the axis of all tools.
  auto* kept = AddTool<TColorBandTool>();
  kept->SetAxis(other);
  AddLine(*Chart, "Line", {1, 2, 3});

  ClickItem(page, 6);
  // Makes sure the button will delete the intended axis. After the click doomed points to a
  // deleted object, so from there on the test looks at the other objects and not at it.
  ASSERT_EQ(page->CurrentAxis, doomed);
  Find<TSpeedButton>(page, "BDelete")->Click();
  ASSERT_EQ(Chart->CustomAxes()->Count(), 1);
  EXPECT_EQ(line->Axis(), nullptr);
  EXPECT_EQ(arrows->Axis(), nullptr);
  EXPECT_EQ(band->Axis(), nullptr);
  EXPECT_EQ(kept->Axis(), other);
  EXPECT_EQ(other->MasterAxis(), nullptr);
  // Drawing visits the remaining axes, tools and series, where a reference left behind would be
  // followed. There is no expectation after it: getting through the call is the check.
  TBitmap image(220, 220);
  Chart->DrawOnCanvas(image.Canvas(), Rect(0, 0, 220, 220));
}

TEST_F(AxisPageTest, LogarithmicIsRefusedWhereTheAxisCannotTakeIt) {
  TLineSeries* line = AddLine(*Chart, "Dates", {1, 2, 3});
  // Date-time X values make the bottom axis a date-time axis, the first reason for refusal.
  line->XValues()->SetDateTime(true);
  TLineSeries* negative = AddLine(*Chart, "Below zero", {-5, 2});
  // Puts the -5 on the right axis, the second reason for refusal. The left axis keeps the values 1
  // to 3 and can therefore go logarithmic at the end of the test.
  negative->SetVertAxis(aRightAxis);
  std::string reported;
  // The handler belongs to the application and outlives this test, and the one set here refers to
  // a local string, so the old one is put back after the loop.
  TExceptionEvent saved = Application->OnException;
  Application->OnException = [&](TObject*, const std::exception& e) { reported = e.what(); };
  const struct {
    TChartAxis* Axis;
    const char* Message;
  } cases[] = {{Chart->BottomAxis(), "DateTime Axis cannot be Logarithmic"},
               {Chart->RightAxis(), "Logarithmic Axis Min and Max values should be >= 0"}};
  for (const auto& c : cases) {
    // Without this a message from the first case could still be there when the second is checked.
    reported.clear();
    TFormGrafAxis* page = Open(c.Axis);
    auto* box = Find<TCheckBox>(page, "CBLogarithmic");
    // The refusal is an exception thrown while the click is handled; it ends in the application's
    // handler, which stores its text. The box must then be unticked again, with the axis and the
    // base box unchanged.
    guitest::Click(box, 6, box->Height() / 2);
    EXPECT_FALSE(box->Checked()) << c.Message;
    EXPECT_FALSE(c.Axis->Logarithmic()) << c.Message;
    EXPECT_FALSE(Find<TControl>(page, "ELogBase")->Enabled()) << c.Message;
    EXPECT_EQ(reported, c.Message);
    // Closes this case's page, so that the next one opens on an otherwise empty sheet.
    delete page;
  }
  Application->OnException = saved;
  // The left axis takes it, and its base becomes editable.
  TFormGrafAxis* page = Open(Chart->LeftAxis());
  Find<TCheckBox>(page, "CBLogarithmic")->SetChecked(true);
  EXPECT_TRUE(Chart->LeftAxis()->Logarithmic());
  EXPECT_TRUE(Find<TControl>(page, "ELogBase")->Enabled());
  EXPECT_TRUE(Find<TControl>(page, "LogE")->Enabled());
}

// The base box acts on each change of its text, so an unusable text is met while typing and must
// neither raise an error nor alter the axis.
TEST_F(AxisPageTest, LogarithmicBaseKeepsTheCurrentBaseForUnusableTexts) {
  Chart->LeftAxis()->SetLogarithmic(true);
  TFormGrafAxis* page = Open(Chart->LeftAxis());
  auto* base = Find<TEdit>(page, "ELogBase");
  auto* e = Find<TCheckBox>(page, "LogE");
  EXPECT_EQ(base->Text(), "10");
  const struct {
    const char* Typed;
    // The base expected after the text is typed. The cases build on each other: "2" is accepted
    // first, and the five unusable texts after it must leave that 2 in place, so their order
    // matters.
    double Base;
  } cases[] = {{"2", 2}, {"1", 2}, {"0", 2}, {"-3", 2}, {"abc", 2}, {"", 2}, {"2.5", 2.5}};
  for (const auto& c : cases) {
    base->SetText(c.Typed);
    EXPECT_EQ(Chart->LeftAxis()->LogarithmicBase(), c.Base) << c.Typed;
    EXPECT_FALSE(e->Checked()) << c.Typed;
  }
  // e exactly ticks and disables the box; a value near it does not.
  base->SetText(FloatToStrF(std::exp(1.0), ffGeneral, 17, 0));
  // Seventeen significant digits are enough to read a double back unchanged, so the text typed
  // above gives exactly e and not a neighbour of it.
  EXPECT_TRUE(e->Checked());
  EXPECT_FALSE(e->Enabled());
  // Differs from e in the fourth decimal, which is enough to untick the box and free it again.
  base->SetText("2.718");
  EXPECT_FALSE(e->Checked());
  EXPECT_TRUE(e->Enabled());
  // The other direction: ticking the box stores the full e in the axis, not the rounded text, and
  // the box disables itself.
  e->SetChecked(true);
  EXPECT_EQ(Chart->LeftAxis()->LogarithmicBase(), std::exp(1.0));
  EXPECT_FALSE(e->Enabled());
}

// Filling the scales, and switching logarithmic scaling, enable "e" with the
// base box whether it is ticked or not; only typing the base disables a
// ticked "e" (above).
TEST_F(AxisPageTest, TheEBoxIsEnabledWithTheBaseBoxWhenFilled) {
  struct Case {
    bool Logarithmic;
    double Base;
    // Ticked follows the base alone and Enabled the logarithmic switch alone, so { false, e }
    // expects a box that is ticked but disabled.
    bool Ticked, Enabled;
  };
  const double e = std::exp(1.0);
  const Case cases[] = {
      {false, 10, false, false}, {true, 10, false, true}, {true, e, true, true}, {false, e, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Logarithmic << " base " << c.Base);
    // The axis is set up before the page opens, so the first checks see what filling the page does
    // and not what its change handlers do.
    Chart->LeftAxis()->SetLogarithmic(c.Logarithmic);
    Chart->LeftAxis()->SetLogarithmicBase(c.Base);
    TFormGrafAxis* page = Open(Chart->LeftAxis());
    auto* box = Find<TCheckBox>(page, "LogE");
    EXPECT_EQ(Find<TControl>(page, "ELogBase")->Enabled(), c.Logarithmic);
    EXPECT_EQ(box->Checked(), c.Ticked);
    EXPECT_EQ(box->Enabled(), c.Enabled);
    // Switched by the user: the same enabling.
    Find<TCheckBox>(page, "CBLogarithmic")->SetChecked(!c.Logarithmic);
    // For { true, e } and { false, e } the box is ticked here, and it is still enabled or disabled
    // by the switch alone.
    EXPECT_EQ(box->Enabled(), !c.Logarithmic);
    Find<TCheckBox>(page, "CBLogarithmic")->SetChecked(c.Logarithmic);
    delete page;
  }
  Chart->LeftAxis()->SetLogarithmic(false);
  Chart->LeftAxis()->SetLogarithmicBase(10);
}

TEST_F(AxisPageTest, RangeEndsThroughTheirDialog) {
  AddLine(*Chart, "Line", {1, 5, 3});
  TFormGrafAxis* page = Open(Chart->LeftAxis());
  auto* autoMin = Find<TCheckBox>(page, "CBAutoMin");
  EXPECT_TRUE(autoMin->Checked());
  // Two responders are at work: this one takes the error message box, the modal one below drives
  // the range dialog itself.
  TDialogResponder messages;
  guitest::TModalResponder modal;
  // Must be queued before the button is clicked, since the click runs the modal dialog and returns
  // only once it is closed.
  modal.Do([&](TCustomForm* f) {
    EXPECT_EQ(f->Caption(), "Minimum Left Axis");
    EXPECT_EQ(Find<TLabel>(f, "Label1")->Caption(), "Value:");
    // In number mode the single value box is EMaximum, even when the minimum is being edited;
    // EMinimum is the time row and stays hidden.
    EXPECT_FALSE(Find<TControl>(f, "EMinimum")->Visible());
    // The bad text and the good one go through the same open dialog, so exactly one message is
    // expected afterwards.
    Find<TEdit>(f, "EMaximum")->SetText("abc");
    Find<TButton>(f, "BitBtn1")->Click();
    EXPECT_EQ(f->ModalResult(), mrNone);  // stays open
    Find<TEdit>(f, "EMaximum")->SetText("-2.5");
    Find<TButton>(f, "BitBtn1")->Click();
    return f->ModalResult();
  });
  Find<TButton>(page, "BAxisMin")->Click();
  ASSERT_EQ(messages.Count(), 1u);
  EXPECT_EQ(messages.Last().Text, "Incorrect value. Reason: \"abc\" in Value is not a number.");
  EXPECT_EQ(Chart->LeftAxis()->Minimum(), -2.5);
  // Giving one end a value takes just that end out of automatic mode; the maximum still follows
  // the data.
  EXPECT_FALSE(Chart->LeftAxis()->AutomaticMinimum());
  EXPECT_TRUE(Chart->LeftAxis()->AutomaticMaximum());
  EXPECT_FALSE(autoMin->Checked());
  EXPECT_EQ(Find<TLabel>(page, "LAxisMin")->Caption(), "-2.5");
  // Switching automatic off switches both ends off.
  auto* automatic = Find<TCheckBox>(page, "CBAutomatic");
  // The minimum was fixed above, so ticking the box first brings both ends back to automatic, and
  // unticking it then has to clear both.
  automatic->SetChecked(true);
  EXPECT_TRUE(Chart->LeftAxis()->Automatic());
  automatic->SetChecked(false);
  EXPECT_FALSE(Chart->LeftAxis()->Automatic());
  EXPECT_FALSE(Chart->LeftAxis()->AutomaticMaximum());
  EXPECT_FALSE(Find<TCheckBox>(page, "CBAutoMax")->Checked());
}

// The window system cuts a caption wider than the title bar in the middle
// ("Minimum... eta (deg)"): the dialog is made wide enough for it. Return in
// the value box is the OK button.
TEST_F(AxisPageTest, TheRangeEndDialogShowsItsWholeCaptionAndTakesReturn) {
  AddLine(*Chart, "Line", {1, 5, 3});
  // The axis title takes the place of "Left Axis" in the dialog's caption, so a long title makes a
  // long caption.
  Chart->LeftAxis()->Title()->SetCaption("2 theta (deg)");
  TFormGrafAxis* page = Open(Chart->LeftAxis());
  guitest::TModalResponder modal;
  modal.Do([&](TCustomForm* f) {
    EXPECT_EQ(f->Caption(), "Minimum 2 theta (deg)");
    // Measured with the form's own canvas, so the check holds for whatever font the machine
    // supplies.
    EXPECT_GE(f->ClientWidth(), f->Canvas()->TextWidth(f->Caption()) + 100);
    auto* value = Find<TEdit>(f, "EMaximum");
    value->SetFocus();
    value->SetText("-1.5");
    // No button is clicked, so the result returned below is the one the key press left. If Return
    // did nothing, the minimum would not become -1.5.
    guitest::Key(value, VK_RETURN, "\r");
    return f->ModalResult();
  });
  Find<TButton>(page, "BAxisMin")->Click();
  EXPECT_EQ(Chart->LeftAxis()->Minimum(), -1.5);
}

TEST_F(AxisPageTest, IncrementThroughItsDialog) {
  Chart->LeftAxis()->Title()->SetCaption("Counts");
  TFormGrafAxis* page = Open(Chart->LeftAxis());
  guitest::TModalResponder modal;
  modal.Do([&](TCustomForm* f) {
    EXPECT_EQ(f->Caption(), "Desired Counts Increment");
    // Sets the dialog's result directly and answers mrOk. This tests how the page fills the
    // caption and takes the value over, not the dialog's own controls.
    static_cast<TAxisIncrement*>(f)->Increment = 2.5;
    return mrOk;
  });
  Find<TButton>(page, "BIncre")->Click();
  EXPECT_EQ(Chart->LeftAxis()->Increment(), 2.5);
  EXPECT_EQ(Find<TLabel>(page, "LAxisIncre")->Caption(), "2.5");
}

TEST_F(AxisPageTest, TimeOnlyEndsHideTheDateRow) {
  TAxisMaxMin dialog(nullptr);
  dialog.IsDateTime = true;
  // A quarter of a day, 06:00:00. Below 1 there is no whole day to show, so the date row EMaximum
  // is hidden and the time stands in EMinimum, the reverse of number mode.
  dialog.Value = 0.25;
  guitest::TModalResponder modal;
  modal.Do([&](TCustomForm* f) {
    EXPECT_FALSE(Find<TControl>(f, "EMaximum")->Visible());
    EXPECT_FALSE(Find<TControl>(f, "Label1")->Visible());
    EXPECT_EQ(Find<TEdit>(f, "EMinimum")->Text(), "06:00:00");
    Find<TEdit>(f, "EMinimum")->SetText("18:00:00");
    Find<TButton>(f, "BitBtn1")->Click();
    return f->ModalResult();
  });
  ASSERT_EQ(dialog.ShowModal(), mrOk);
  // 18:00:00 is 18/24 = 0.75 of a day; times are fractions of a day, so they are compared with a
  // tolerance.
  EXPECT_NEAR(dialog.Value, 0.75, 1e-9);
  // With a date the two rows read together.
  TAxisMaxMin dated(nullptr);
  dated.IsDateTime = true;
  // Day 45000 at noon: the whole part is a date, so both rows show.
  dated.Value = 45000.5;
  modal.Do([&](TCustomForm* f) {
    EXPECT_TRUE(Find<TControl>(f, "EMaximum")->Visible());
    // Read as day/month: 2 January 2000 is day 36527, and 12:00:00 adds the 0.5 expected below.
    // Read as month/day it would be 1 February, day 36557.
    Find<TEdit>(f, "EMaximum")->SetText("02/01/2000");
    Find<TEdit>(f, "EMinimum")->SetText("12:00:00");
    Find<TButton>(f, "BitBtn1")->Click();
    return f->ModalResult();
  });
  ASSERT_EQ(dated.ShowModal(), mrOk);
  EXPECT_NEAR(dated.Value, 36527.5, 1e-9);
}

// A value the range end dialog cannot read keeps it open with "Incorrect
// value. Reason: ..." in number mode and in date-time mode alike.
TEST_F(AxisPageTest, AnUnreadableEndSaysIncorrectValueWithItsReason) {
  struct Case {
    const char* Name;
    bool DateTime;
    double Value;  // below 1: a time alone
    // The box that is on show in the case's mode: EMaximum for numbers and dates, EMinimum for a
    // time.
    const char* Box;
    const char* Text;
  };
  const Case cases[] = {
      {"letters for a number", false, 3, "EMaximum", "abc"}, {"no number", false, 3, "EMaximum", ""},
      {"two numbers", false, 3, "EMaximum", "1 2"},          {"no time", true, 0.25, "EMinimum", "25:99"},
      {"no date", true, 45000.5, "EMaximum", "13/45/2000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TAxisMaxMin dialog(nullptr);
    dialog.IsDateTime = c.DateTime;
    dialog.Value = c.Value;
    // Created anew for each case, so the count of one message below covers this case alone.
    TDialogResponder messages;
    guitest::TModalResponder modal;
    modal.Do([&](TCustomForm* f) {
      Find<TEdit>(f, c.Box)->SetText(c.Text);
      Find<TButton>(f, "BitBtn1")->Click();
      EXPECT_EQ(f->ModalResult(), mrNone) << "stays open";
      // The dialog is still open after the refused OK, so it has to be closed here for ShowModal
      // to return.
      return mrCancel;
    });
    dialog.ShowModal();
    ASSERT_EQ(messages.Count(), 1u);
    // rfind with position 0 can match only at the start, so this tests that the message begins
    // with the prefix.
    EXPECT_EQ(messages.Last().Text.rfind("Incorrect value. Reason: ", 0), 0u) << messages.Last().Text;
    // More than two characters must follow the prefix, so a message with an empty reason fails.
    EXPECT_GT(messages.Last().Text.size(), std::string("Incorrect value. Reason: ").size() + 2);
    // A refused text followed by Cancel leaves the caller's value as it was.
    EXPECT_EQ(dialog.Value, c.Value);
  }
}

TEST_F(AxisPageTest, LabelFormatsFollowTheAxisKind) {
  // Starts empty so that the X values are marked as date-time before the first point is added.
  TLineSeries* line = AddLine(*Chart, "Hours", {});
  line->XValues()->SetDateTime(true);
  // X runs from 0.1 to 0.3 of a day, 02:24 to 07:12, so the labels are times of day without a
  // date.
  for (double x : {0.1, 0.2, 0.3}) line->AddXYPoint(x, x * 10);
  // Brings the axis range up to date with the new points before the page opens on it.
  Chart->BottomAxis()->UpdateMinMax();
  TFormGrafAxis* page = Open(Chart->BottomAxis());
  ShowTab(page, "TabLabels");
  auto* format = Find<TComboBox>(page, "CBFormat");
  EXPECT_EQ(Find<TLabel>(page, "LabelAxisFormat")->Caption(), "DateTime For&mat:");
  ASSERT_EQ(format->Items()->Count(), 5);  // hh:nn and hh:nn:ss come twice
  EXPECT_EQ(format->Items()->Strings(4), "hh:nn:ss.zzz");
  EXPECT_EQ(format->Text(), "hh:nn");
  // Picks the last of the five formats as a user would, so the page's handler carries it to the
  // axis.
  format->UserSelected(4);
  EXPECT_EQ(Chart->BottomAxis()->DateTimeFormat(), "hh:nn:ss.zzz");

  ClickItem(page, 0);
  EXPECT_EQ(Find<TLabel>(page, "LabelAxisFormat")->Caption(), "Values For&mat:");
  EXPECT_EQ(format->Text(), "#,##0.###");
  // Found by its text, so the test does not depend on where the format stands in the list.
  format->UserSelected(format->Items()->IndexOf("0.0"));
  EXPECT_EQ(Chart->LeftAxis()->AxisValuesFormat(), "0.0");
  // The default alignment applies to vertical axes only.
  EXPECT_TRUE(Find<TControl>(page, "CBLabelAlign")->Enabled());
  Find<TCheckBox>(page, "CBLabelAlign")->SetChecked(false);
  EXPECT_EQ(Chart->LeftAxis()->LabelsAlign(), alOpposite);
}

// The start must stay strictly below the end. A text that breaks this is refused, and the box is
// rewritten with the value the axis still has.
TEST_F(AxisPageTest, StartAndEndStayInOrder) {
  TFormGrafAxis* page = Open(Chart->LeftAxis());
  ShowTab(page, "TabPositions");
  auto* start = Find<TEdit>(page, "EStart");
  auto* end = Find<TEdit>(page, "EEnd");
  end->SetText("60");
  EXPECT_EQ(Chart->LeftAxis()->EndPosition(), 60);
  // Equal to the end of 60, so it is refused and the start stays 0.
  start->SetText("60");
  EXPECT_EQ(Chart->LeftAxis()->StartPosition(), 0);
  EXPECT_EQ(start->Text(), "0");
  start->SetText("20");
  EXPECT_EQ(Chart->LeftAxis()->StartPosition(), 20);
  // The same rule from the other side: 20 equals the start just accepted, so the end stays 60.
  end->SetText("20");
  EXPECT_EQ(Chart->LeftAxis()->EndPosition(), 60);
  EXPECT_EQ(end->Text(), "60");
}

// Changes made through the page's controls, as the chart file keeps them.
TEST_F(AxisPageTest, EditedAxesInTheChartFile) {
  // Two axes are edited, the left one first and then the bottom one, going from tab to tab as a
  // user would.
  TFormGrafAxis* page = Open(Chart->LeftAxis());
  Find<TCheckBox>(page, "CBInverted")->SetChecked(true);
  Find<TEdit>(page, "EMaxOff")->SetText("12");
  ShowTab(page, "TabTitle");
  Find<TEdit>(page, "ETitle")->SetText("Counts");
  Find<TEdit>(page, "SETitleAngle")->SetText("270");
  ShowTab(page, "TabLabels");
  Find<TComboBox>(page, "CBLabelStyle")->UserSelected(2);
  Find<TEdit>(page, "SELabelsAngle")->SetText("90");
  Find<TCheckBox>(page, "CBMultiline")->SetChecked(true);
  ShowTab(page, "TabTicks");
  Find<TEdit>(page, "SEAxisTickLength")->SetText("7");
  Find<TCheckBox>(page, "CBGridCentered")->SetChecked(true);
  ShowTab(page, "TabMinorTicks");
  Find<TEdit>(page, "SEMinorCount")->SetText("4");
  // Item 3 is "Bottom Axis"; the controls below now write to that axis, while the left one must
  // keep what was set above.
  ClickItem(page, 3);
  ShowTab(page, "TabPositions");
  Find<TEdit>(page, "EPos")->SetText("-5");
  Find<TComboBox>(page, "CBPosUnits")->UserSelected(1);
  Find<TCheckBox>(page, "CBAxisBeh")->SetChecked(false);
  TStringStream s;
  // The whole chart is written, not just the two axes, so the comparison also notices a property
  // the page changed without being asked.
  WriteChartStream(Chart, s, false, true);
  EXPECT_TRUE(editortest::MatchesGolden("axis-page.txt", s.DataString()));
}

}  // namespace
