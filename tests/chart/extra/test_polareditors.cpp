// The editor forms of the polar family, the Smith chart and the gauge, as
// the series page hosts them: each is found by the name its series gives,
// adds its tabs once, loads the series without writing back, hands every
// change of a control to the series (or to the axis the series borrows it
// from), and shows or enables its controls as the series calls for.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "chart/core/chart.h"
#include "chart/editor/attribute_editors/font_editor.h"
#include "chart/editor/attribute_editors/pen_dialog.h"
#include "chart/editor/pages/series_page.h"
#include "chart/editor/series_editors/pointer_editor.h"
#include "chart/extra/registration.h"
#include "chart/extra/series/gauge_series.h"
#include "chart/extra/series/polar_series.h"
#include "chart/extra/series/rose_clock_series.h"
#include "chart/extra/series/smith_series.h"
#include "platform/ui/controls/pages.h"
#include "platform/ui/controls/ranges.h"
#include "support/editorhost.h"
#include "support/gui/guitest.h"

using editorhost::Find;

namespace {

// Adds two things to the host fixture: the extra series types and automatic series names. The
// chart, the hosted page and the lookups of tabs all come from the base. A test adds a series,
// opens its page, and then finds controls by name on the form that OpenPage returns.
class PolarEditorTest : public editorhost::TEditorHostTest {
protected:
  // Replaces the base version without calling it, so RegisterExtraSeriesTypes is all that this
  // override registers.
  void RegisterTypes() override { RegisterExtraSeriesTypes(); }

  // Series named after their place on the chart (S1, S2 ...).
  template <class T>
  T* Add() {
    // The Add overloads of this class hide the base's, so the call has to name the base.
    // Unqualified, Add<T> with a name as its argument would match neither overload here.
    return TEditorHostTest::Add<T>(NextName());
  }
  // For tables that hold the class as a value known only at run time. The result is the common
  // base type, so a caller needing a member of the concrete series has to cast.
  TChartSeries* Add(TClass SeriesClass) { return AddOfClass(SeriesClass, NextName()); }
  // The number is the count before the new series is added, plus one: an empty chart gives S1, a
  // chart with one series S2. Names follow the count and not the highest number in use, so with S1
  // and S2 added and the count back at one, the next name is S2 again.
  std::string NextName() const { return "S" + std::to_string(Chart->NumberOfSeries() + 1); }
};

// Counts instead of searching, so that a missing tab (0) and one added twice (2) both differ from
// the expected 1. The cast lets the result be compared with plain int literals.
int CountOf(const std::vector<std::string>& Items, const std::string& Item) {
  return static_cast<int>(std::count(Items.begin(), Items.end(), Item));
}

// Runs every class through the same steps on one chart: open the page, hide and show the form,
// read the tabs, then close and delete before the next row.
TEST_F(PolarEditorTest, EachSeriesOpensItsEditorWithItsTabsOnce) {
  struct Case {
    TClass Series;
    const char* Editor;
    // PointTab may be true only for classes derived from TCustomPolarSeries, because the check of
    // the Point tab dereferences a dynamic_cast to that type.
    bool PointTab;
  };
  const Case cases[] = {
      {&TPolarSeries::StaticClass(), "TPolarSeriesEditor", true},
      {&TRadarSeries::StaticClass(), "TPolarSeriesEditor", true},
      {&TPolarBarSeries::StaticClass(), "TPolarSeriesEditor", true},
      {&TWindRoseSeries::StaticClass(), "TWindRoseEditor", true},
      {&TClockSeries::StaticClass(), "TClockEditor", true},
      {&TSmithSeries::StaticClass(), "TSmithSeriesEdit", false},
      {&TGaugeSeries::StaticClass(), "TGaugeSeriesEditor", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Series->Name());
    TChartSeries* s = Add(c.Series);
    TCustomForm* form = OpenPage(s);
    // A failed ASSERT leaves the whole test, not just this row, so the classes after it go
    // unchecked in that run.
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->ClassName(), c.Editor);
    // Showing the form again (the page coming back) adds no second tab.
    form->Hide();
    form->Show();
    // Read only after the form was shown a second time; a tab list taken before Hide could not
    // reveal a tab that the second Show added.
    const std::vector<std::string> tabs = Tabs();
    EXPECT_EQ(CountOf(tabs, "Circled"), 1);
    EXPECT_EQ(CountOf(tabs, "Point"), c.PointTab ? 1 : 0);
    auto* circled = TabForm<TCustomForm>("Circled");
    ASSERT_NE(circled, nullptr);
    // The tab's form carries its series as an address in Tag. It is read back as a TObject
    // pointer, and the comparison converts s to that same base type.
    EXPECT_EQ(reinterpret_cast<TObject*>(circled->Tag()), s);
    if (c.PointTab) {
      auto* point = TabForm<TSeriesPointerEditor>("Point");
      ASSERT_NE(point, nullptr);
      // The tab has to edit the series' own pointer object, so identity is compared and not equal
      // settings.
      EXPECT_EQ(point->Pointer(), dynamic_cast<TCustomPolarSeries*>(s)->Pointer());
    }
    // The page goes before the series, since its forms still refer to the series through Tag,
    // linked pens and the pointer editor.
    ClosePage();
    delete s;
  }
}

// Sets the properties before the page opens, so the values in the controls can only have come from
// loading. The final checks then read the series again to see that loading left it alone.
TEST_F(PolarEditorTest, PolarEditorLoadsTheSeriesWithoutWritingBack) {
  auto* s = Add<TPolarSeries>();
  s->SetAngleIncrement(30);
  // A fraction on purpose: the edit shows whole numbers, so 12.6 appears as 13. Had loading passed
  // the edit's text back to the series, the increment would now be 13 and the last checks would
  // fail.
  s->SetRadiusIncrement(12.6);
  s->SetTransparency(35);
  s->SetCloseCircle(false);
  s->SetCircleLabels(true);
  s->SetCircleLabelsInside(true);
  s->SetLabelsMargin(-12);
  TCustomForm* f = OpenPage(s);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(Find<TEdit>(f, "SEAngleInc")->Text(), "30");
  EXPECT_EQ(Find<TEdit>(f, "SERadiusInc")->Text(), "13");
  EXPECT_EQ(Find<TEdit>(f, "Edit1")->Text(), "35");
  EXPECT_EQ(Find<TEdit>(f, "EMargin")->Text(), "-12");
  EXPECT_FALSE(Find<TCheckBox>(f, "CBClose")->Checked());
  EXPECT_TRUE(Find<TCheckBox>(f, "CBAngleLabels")->Checked());
  EXPECT_TRUE(Find<TCheckBox>(f, "CBInside")->Checked());
  // The buttons must link to the series' own pen objects, not to copies, so the addresses are
  // compared.
  EXPECT_EQ(Find<TButtonPen>(f, "BPen")->LinkedPen(), s->Pen());
  EXPECT_EQ(Find<TButtonPen>(f, "BPiePen")->LinkedPen(), s->CirclePen());
  EXPECT_EQ(Find<TButtonColor>(f, "BColor")->LinkedObject(), s);
  // The radius increment kept its fraction: loading wrote nothing back.
  EXPECT_EQ(s->RadiusIncrement(), 12.6);
  EXPECT_EQ(s->LabelsMargin(), -12);
}

// One control of an editor and the property it must reach.
struct TControlCase {
  // Name serves only the trace that tells which row failed. Edit gets the form and Check the
  // series, so a row can pass only if the editor itself carried the change across.
  const char* Name;
  std::function<void(TCustomForm*)> Edit;
  std::function<void(TChartSeries*)> Check;
};

// The rows share one form and one series and nothing is reset between them, so each row starts
// from what the earlier ones left. Reordering a table can therefore change what its later rows
// see.
void RunCases(TCustomForm* Form, TChartSeries* Series, const std::vector<TControlCase>& Cases) {
  for (const TControlCase& c : Cases) {
    SCOPED_TRACE(c.Name);
    c.Edit(Form);
    c.Check(Series);
  }
}

TEST_F(PolarEditorTest, PolarEditorControlsReachTheSeries) {
  auto* s = Add<TPolarSeries>();
  TCustomForm* f = OpenPage(s);
  ASSERT_NE(f, nullptr);
  const std::vector<TControlCase> cases = {
      {"angle increment", [](TCustomForm* f) { Find<TEdit>(f, "SEAngleInc")->SetText("45"); },
       [](TChartSeries* s) {
         EXPECT_EQ(static_cast<TPolarSeries*>(s)->AngleIncrement(), 45);
         // The same increment is read a second time from the horizontal axis, so a value that
         // reached only one of the two places fails.
         EXPECT_EQ(s->GetHorizAxis()->Increment(), 45);
       }},
      {"radius increment", [](TCustomForm* f) { Find<TEdit>(f, "SERadiusInc")->SetText("250"); },
       [](TChartSeries* s) { EXPECT_EQ(s->GetVertAxis()->Increment(), 250); }},
      {"transparency", [](TCustomForm* f) { Find<TEdit>(f, "Edit1")->SetText("60"); },
       [](TChartSeries* s) { EXPECT_EQ(static_cast<TPolarSeries*>(s)->Transparency(), 60); }},
      {"colour each", [](TCustomForm* f) { Find<TCheckBox>(f, "CBColorEach")->SetChecked(true); },
       [](TChartSeries* s) { EXPECT_TRUE(s->ColorEachPoint()); }},
      {"close circle", [](TCustomForm* f) { Find<TCheckBox>(f, "CBClose")->SetChecked(false); },
       [](TChartSeries* s) { EXPECT_FALSE(static_cast<TPolarSeries*>(s)->CloseCircle()); }},
      {"angle labels", [](TCustomForm* f) { Find<TCheckBox>(f, "CBAngleLabels")->SetChecked(true); },
       [](TChartSeries* s) { EXPECT_TRUE(static_cast<TPolarSeries*>(s)->CircleLabels()); }},
      {"rotated", [](TCustomForm* f) { Find<TCheckBox>(f, "CBLabelsRot")->SetChecked(true); },
       [](TChartSeries* s) { EXPECT_TRUE(static_cast<TPolarSeries*>(s)->CircleLabelsRotated()); }},
      {"clockwise", [](TCustomForm* f) { Find<TCheckBox>(f, "CBClockWise")->SetChecked(true); },
       [](TChartSeries* s) { EXPECT_TRUE(static_cast<TPolarSeries*>(s)->ClockWiseLabels()); }},
      {"inside", [](TCustomForm* f) { Find<TCheckBox>(f, "CBInside")->SetChecked(true); },
       [](TChartSeries* s) { EXPECT_TRUE(static_cast<TPolarSeries*>(s)->CircleLabelsInside()); }},
      {"margin", [](TCustomForm* f) { Find<TEdit>(f, "EMargin")->SetText("-40"); },
       [](TChartSeries* s) { EXPECT_EQ(static_cast<TPolarSeries*>(s)->LabelsMargin(), -40); }},
  };
  RunCases(f, s, cases);

  // The font button opens the chart font editor on the angle labels' font.
  guitest::TModalResponder modal;
  // Stays null if the dialog that opens is not a TGrafFontEditor, which makes the comparison with
  // the series' font fail.
  TGrafFont* shown = nullptr;
  // The answer has to be in place before the click, because the dialog opens and closes inside
  // Click. The results are read straight after it.
  modal.Do([&](TCustomForm* form) {
    if (auto* editor = dynamic_cast<TGrafFontEditor*>(form)) shown = editor->Font();
    return mrOk;
  });
  Find<TButton>(f, "BFont")->Click();
  EXPECT_EQ(modal.Count(), 1);
  EXPECT_EQ(shown, s->CircleLabelsFont());
}

TEST_F(PolarEditorTest, AngleIncrementIsEditableWhereAnglesAreThePointsOwn) {
  struct Case {
    TClass Series;
    bool Shown;
  };
  // A radar works its angles out from the number of points, five points giving 72 degrees, so it
  // offers no increment to type. The clock hides the controls as well, while the wind rose keeps
  // them like the polar series.
  const Case cases[] = {
      {&TPolarSeries::StaticClass(), true},  {&TPolarBarSeries::StaticClass(), true},
      {&TRadarSeries::StaticClass(), false}, {&TWindRoseSeries::StaticClass(), true},
      {&TClockSeries::StaticClass(), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Series->Name());
    TChartSeries* s = Add(c.Series);
    TCustomForm* f = OpenPage(s);
    ASSERT_NE(f, nullptr);
    // The label, the edit and its up-down must change together; one left visible alone would be a
    // stray control.
    for (const char* name : {"LAngleInc", "SEAngleInc", "UDAngleInc"})
      EXPECT_EQ(Find<TControl>(f, name)->Visible(), c.Shown) << name;
    ClosePage();
    delete s;
  }
}

TEST_F(PolarEditorTest, AngleLabelSwitchEnablesOnlyWhatDependsOnIt) {
  auto* s = Add<TRadarSeries>();
  s->SetCircleLabels(true);
  TCustomForm* f = OpenPage(s);
  ASSERT_NE(f, nullptr);
  auto* visible = Find<TCheckBox>(f, "CBAngleLabels");
  // Off comes first because the series was loaded with its labels on. That makes both passes real
  // changes of the check box; starting with on would set the state it already had.
  for (bool on : {false, true}) {
    SCOPED_TRACE(on ? "ticked" : "unticked");
    visible->SetChecked(on);
    EXPECT_EQ(s->CircleLabels(), on);
    for (const char* name : {"CBLabelsRot", "CBClockWise", "BFont"})
      EXPECT_EQ(Find<TControl>(f, name)->Enabled(), on) << name;
    for (const char* name : {"CBInside", "EMargin"}) EXPECT_TRUE(Find<TControl>(f, name)->Enabled()) << name;
  }
  // Loading a series without angle labels applies the rule too.
  s->SetCircleLabels(false);
  // The result of the new OpenPage replaces f, and the check box found on the earlier form is not
  // used after this.
  f = OpenPage(s);
  EXPECT_FALSE(Find<TControl>(f, "CBLabelsRot")->Enabled());
}

TEST_F(PolarEditorTest, WindRoseEditorMirrorsInsteadOfClockwise) {
  auto* s = Add<TWindRoseSeries>();
  // Switched on before loading, so that the tick proves the load and clearing it below is a real
  // change.
  s->SetMirrorLabels(true);
  TCustomForm* f = OpenPage(s);
  ASSERT_NE(f, nullptr);
  // The clockwise box is hidden, not removed: Find still has to return it for its visibility to be
  // read.
  EXPECT_FALSE(Find<TControl>(f, "CBClockWise")->Visible());
  auto* mirror = Find<TCheckBox>(f, "CBMirror");
  EXPECT_TRUE(mirror->Checked());
  mirror->SetChecked(false);
  EXPECT_FALSE(s->MirrorLabels());
  Find<TEdit>(f, "SEAngleInc")->SetText("45");
  EXPECT_EQ(s->AngleIncrement(), 45);
}

TEST_F(PolarEditorTest, ClockEditorEditsHandsSpokesAndNumerals) {
  auto* s = Add<TClockSeries>();
  TCustomForm* f = OpenPage(s);
  ASSERT_NE(f, nullptr);
  // These controls must still exist on the clock's form, only hidden, since each is looked up and
  // dereferenced. The hands have pens of their own, checked below.
  for (const char* name : {"LAngleInc", "Label8", "CBClose", "SEAngleInc", "SERadiusInc", "UDRadiusInc", "UDAngleInc",
                           "BPen", "CBClockWise", "CBColorEach"})
    EXPECT_FALSE(Find<TControl>(f, name)->Visible()) << name;
  EXPECT_TRUE(Find<TControl>(f, "Edit1")->Visible());
  EXPECT_EQ(Find<TButtonPen>(f, "BHour")->LinkedPen(), s->PenHours());
  EXPECT_EQ(Find<TButtonPen>(f, "BMinute")->LinkedPen(), s->PenMinutes());
  EXPECT_EQ(Find<TButtonPen>(f, "BSecond")->LinkedPen(), s->PenSeconds());
  // The spokes of the polar family are drawn with the horizontal axis' grid pen, so this button
  // edits the axis and not a pen of the series.
  EXPECT_EQ(Find<TButtonPen>(f, "BRadius")->LinkedPen(), s->GetHorizAxis()->Grid());
  auto* roman = Find<TCheckBox>(f, "CBRoman");
  EXPECT_TRUE(roman->Checked());
  // The box starts ticked, so it is cleared first and ticked again after; each step is then a
  // change that has to reach Style.
  roman->SetChecked(false);
  EXPECT_EQ(s->Style(), cssDecimal);
  roman->SetChecked(true);
  EXPECT_EQ(s->Style(), cssRoman);
  Find<TEdit>(f, "Edit1")->SetText("20");
  EXPECT_EQ(s->Transparency(), 20);
}

TEST_F(PolarEditorTest, SmithEditorEditsTheSeriesAndTheAxesItBorrows) {
  auto* s = Add<TSmithSeries>();
  TCustomForm* f = OpenPage(s);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(Find<TButtonPen>(f, "BCPen")->LinkedPen(), s->GetVertAxis()->Grid());
  EXPECT_EQ(Find<TButtonPen>(f, "BRPen")->LinkedPen(), s->GetHorizAxis()->Grid());
  EXPECT_EQ(Find<TButtonPen>(f, "BCircle")->LinkedPen(), s->CirclePen());
  EXPECT_EQ(Find<TButtonPen>(f, "BBorder")->LinkedPen(), s->Pen());
  EXPECT_EQ(Find<TEdit>(f, "EImag")->Text(), "i");
  EXPECT_TRUE(Find<TCheckBox>(f, "CBC")->Checked());
  Find<TCheckBox>(f, "CBC")->SetChecked(false);
  Find<TCheckBox>(f, "CBR")->SetChecked(false);
  Find<TCheckBox>(f, "CBColorEach")->SetChecked(true);
  EXPECT_FALSE(s->GetVertAxis()->Labels());
  EXPECT_FALSE(s->GetHorizAxis()->Labels());
  EXPECT_TRUE(s->ColorEachPoint());
  // The symbol follows every keystroke, an empty one included.
  auto* imag = Find<TEdit>(f, "EImag");
  // Each text differs from the one before, so every step is a change. The empty one must be stored
  // as empty and not fall back to the initial "i".
  for (const char* text : {"j", "", "jX"}) {
    imag->SetText(text);
    EXPECT_EQ(s->ImagSymbol(), text);
  }
  // The two font buttons open the font editor on the axes' label fonts.
  guitest::TModalResponder modal;
  std::vector<TGrafFont*> shown;
  // One answer is queued for each of the two clicks below.
  for (int i = 0; i < 2; ++i)
    modal.Do([&](TCustomForm* form) {
      if (auto* editor = dynamic_cast<TGrafFontEditor*>(form)) shown.push_back(editor->Font());
      return mrOk;
    });
  Find<TButton>(f, "BCFont")->Click();
  Find<TButton>(f, "BRFont")->Click();
  // The order matters: BCFont must show the vertical axis' font and BRFont the horizontal one's,
  // so swapped buttons fail although both fonts were shown.
  EXPECT_EQ(shown, (std::vector<TGrafFont*>{s->GetVertAxis()->LabelsFont(), s->GetHorizAxis()->LabelsFont()}));
}

TEST_F(PolarEditorTest, GaugeEditorShowsTheGaugeAsItIs) {
  auto* s = Add<TGaugeSeries>();
  s->SetHandStyle(hsTriangle);
  s->SetFullRepaint(true);
  s->SetMinorTickDistance(7);
  // The range is set before the value, because lowering the maximum below the value moves the
  // hand. With -20 to 80 in place, 33.4 lies inside the range and stays as set.
  s->SetMinimum(-20);
  s->SetMaximum(80);
  // The fraction shows up any writing back: the edit displays 33, and a load that stored its text
  // would turn 33.4 into 33.
  s->SetValue(33.4);
  s->SetValueFormat("0.0");
  s->GetVertAxis()->SetIncrement(20);
  TCustomForm* f = OpenPage(s);
  ASSERT_NE(f, nullptr);
  // The combo's items stand in a fixed order, hsLine at 0 and hsTriangle at 1.
  EXPECT_EQ(Find<TComboBox>(f, "ComboBox1")->ItemIndex(), 1);
  EXPECT_TRUE(Find<TCheckBox>(f, "CheckBox4")->Checked());
  EXPECT_EQ(Find<TEdit>(f, "Edit3")->Text(), "7");
  EXPECT_EQ(Find<TEdit>(f, "Edit9")->Text(), "-20");
  EXPECT_EQ(Find<TEdit>(f, "Edit10")->Text(), "80");
  EXPECT_EQ(Find<TEdit>(f, "Edit8")->Text(), "33");
  EXPECT_EQ(Find<TEdit>(f, "Edit1")->Text(), "0.0");
  EXPECT_EQ(Find<TEdit>(f, "Edit11")->Text(), "20");
  EXPECT_EQ(Find<TEdit>(f, "Edit4")->Text(), "14");  // the gauge's tick length on its chart
  EXPECT_EQ(Find<TButtonPen>(f, "BLine")->LinkedPen(), s->Pen());
  EXPECT_EQ(Find<TButtonPen>(f, "BAxis")->LinkedPen(), s->GetVertAxis()->Axis());
  EXPECT_EQ(Find<TButtonPen>(f, "BTicks")->LinkedPen(), s->GetVertAxis()->Ticks());
  EXPECT_EQ(Find<TButtonPen>(f, "BMinor")->LinkedPen(), s->GetVertAxis()->MinorTicks());
  EXPECT_EQ(s->Value(), 33.4);  // loading wrote nothing back
  EXPECT_EQ(s->HandStyle(), hsTriangle);
  // Neither range up-down steps past the other's value.
  EXPECT_EQ(Find<TUpDown>(f, "UDMax")->Min(), -20);
  EXPECT_EQ(Find<TUpDown>(f, "UDMin")->Max(), 80);
  // The circled tab leaves out the back colour and transparency.
  auto* circled = TabForm<TCustomForm>("Circled");
  ASSERT_NE(circled, nullptr);
  EXPECT_FALSE(Find<TControl>(circled, "BBack")->Visible());
  EXPECT_FALSE(Find<TControl>(circled, "CBTransp")->Visible());
}

TEST_F(PolarEditorTest, GaugeEditorControlsReachTheGaugeAndItsAxis) {
  auto* s = Add<TGaugeSeries>();
  TCustomForm* f = OpenPage(s);
  ASSERT_NE(f, nullptr);
  // Casts for the checks below, which capture it by reference; it has to outlive the table, and
  // does as a local of the same test.
  auto gauge = [](TChartSeries* s) { return static_cast<TGaugeSeries*>(s); };
  // The order of the last rows counts. The value is set to 42 first, so the maximum of 30 finds it
  // too high and pulls it down to 30. The minimum of 10 then lies below the hand and leaves it at
  // 30.
  const std::vector<TControlCase> cases = {
      {"full repaint", [](TCustomForm* f) { Find<TCheckBox>(f, "CheckBox4")->SetChecked(true); },
       [&](TChartSeries* s) { EXPECT_TRUE(gauge(s)->FullRepaint()); }},
      {"hand style", [](TCustomForm* f) { Find<TComboBox>(f, "ComboBox1")->UserSelected(1); },
       [&](TChartSeries* s) { EXPECT_EQ(gauge(s)->HandStyle(), hsTriangle); }},
      {"hand style back", [](TCustomForm* f) { Find<TComboBox>(f, "ComboBox1")->UserSelected(0); },
       [&](TChartSeries* s) { EXPECT_EQ(gauge(s)->HandStyle(), hsLine); }},
      {"total angle", [](TCustomForm* f) { Find<TEdit>(f, "Edit6")->SetText("270"); },
       [&](TChartSeries* s) { EXPECT_EQ(gauge(s)->TotalAngle(), 270); }},
      {"hand distance", [](TCustomForm* f) { Find<TEdit>(f, "Edit7")->SetText("-15"); },
       [&](TChartSeries* s) { EXPECT_EQ(gauge(s)->HandDistance(), -15); }},
      {"value", [](TCustomForm* f) { Find<TEdit>(f, "Edit8")->SetText("42"); },
       [&](TChartSeries* s) { EXPECT_EQ(gauge(s)->Value(), 42); }},
      {"show labels", [](TCustomForm* f) { Find<TCheckBox>(f, "CheckBox1")->SetChecked(false); },
       [](TChartSeries* s) { EXPECT_FALSE(s->GetVertAxis()->Labels()); }},
      {"format", [](TCustomForm* f) { Find<TEdit>(f, "Edit1")->SetText("#,##0.00"); },
       [](TChartSeries* s) { EXPECT_EQ(s->ValueFormat(), "#,##0.00"); }},
      {"labels inside", [](TCustomForm* f) { Find<TCheckBox>(f, "CBInside")->SetChecked(false); },
       [&](TChartSeries* s) { EXPECT_FALSE(gauge(s)->LabelsInside()); }},
      {"increment", [](TCustomForm* f) { Find<TEdit>(f, "Edit11")->SetText("25"); },
       [](TChartSeries* s) { EXPECT_EQ(s->GetVertAxis()->Increment(), 25); }},
      {"minor tick count", [](TCustomForm* f) { Find<TEdit>(f, "Edit2")->SetText("4"); },
       [](TChartSeries* s) { EXPECT_EQ(s->GetVertAxis()->MinorTickCount(), 4); }},
      {"tick length", [](TCustomForm* f) { Find<TEdit>(f, "Edit4")->SetText("9"); },
       [](TChartSeries* s) { EXPECT_EQ(s->GetVertAxis()->TickLength(), 9); }},
      {"minor tick length", [](TCustomForm* f) { Find<TEdit>(f, "Edit5")->SetText("3"); },
       [](TChartSeries* s) { EXPECT_EQ(s->GetVertAxis()->MinorTickLength(), 3); }},
      {"minor tick distance", [](TCustomForm* f) { Find<TEdit>(f, "Edit3")->SetText("5"); },
       [&](TChartSeries* s) { EXPECT_EQ(gauge(s)->MinorTickDistance(), 5); }},
      // A maximum below the value takes the hand with it; the minimum's
      // up-down may go no higher.
      {"maximum", [](TCustomForm* f) { Find<TEdit>(f, "Edit10")->SetText("30"); },
       [&](TChartSeries* s) {
         EXPECT_EQ(gauge(s)->Maximum(), 30);
         EXPECT_EQ(gauge(s)->Value(), 30);
       }},
      {"minimum", [](TCustomForm* f) { Find<TEdit>(f, "Edit9")->SetText("10"); },
       [&](TChartSeries* s) {
         EXPECT_EQ(gauge(s)->Minimum(), 10);
         EXPECT_EQ(gauge(s)->Value(), 30);
       }},
  };
  RunCases(f, s, cases);
  // Each up-down is bounded by the other end of the range as the rows left it: the minimum may
  // rise to 30 and the maximum may fall to 10.
  EXPECT_EQ(Find<TUpDown>(f, "UDMin")->Max(), 30);
  EXPECT_EQ(Find<TUpDown>(f, "UDMax")->Min(), 10);

  // The markers go to the pointer editor, the label font to the font editor.
  guitest::TModalResponder modal;
  // Holds TObject pointers because the three dialogs yield two kinds of object, series pointers
  // and a font.
  std::vector<TObject*> shown;
  for (int i = 0; i < 3; ++i)
    modal.Do([&](TCustomForm* form) {
      // A form matches at most one of the two casts, so each expected dialog adds one entry; a
      // dialog of another kind adds none and leaves the list short.
      if (auto* p = dynamic_cast<TSeriesPointerEditor*>(form)) shown.push_back(p->Pointer());
      if (auto* e = dynamic_cast<TGrafFontEditor*>(form)) shown.push_back(e->Font());
      return mrOk;
    });
  // Clicked in the order of the expected list: the centre marker, the end point marker, then the
  // label font. The button numbers do not follow that order.
  Find<TButton>(f, "Button1")->Click();
  Find<TButton>(f, "Button3")->Click();
  Find<TButton>(f, "Button2")->Click();
  EXPECT_EQ(shown, (std::vector<TObject*>{s->Center(), s->EndPoint(), s->GetVertAxis()->LabelsFont()}));
}

}  // namespace
