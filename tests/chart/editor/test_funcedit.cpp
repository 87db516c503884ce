// The data-source page: the function list, the source choice each function
// asks for, the period options, applying sources (circular ones refused with
// the series left working) and candidates following the chart.
#include <gtest/gtest.h>

#include <memory>

#include "chart/editor/attribute_editors/pen_dialog.h"
#include "chart/editor/function_editors/period_function_editor.h"
#include "chart/editor/pages/function_source_page.h"
#include "chart/series/financial.h"
#include "chart/series/functions.h"
#include "chart/series/statistical_functions.h"
#include "dialogtest.h"
#include "support/gui/guitest.h"

using dialogtest::Find;

namespace {

// Drives the data-source page through its own controls and checks both what it shows and what it
// stores in the series. The tests start from an empty Target and a four-point Other in one chart,
// embed the page on Target through Open, pick a function or sources and click Apply. Choosing a
// function already changes Target's function, as one test reads it back with no click between,
// while source links are read after Apply. Apply's enabled state is therefore checked throughout
// as the sign of a pending change.
class FuncEditTest : public editorhost::TEditorHostTest {
protected:
  FuncEditTest()
      : TEditorHostTest({.Form = {30, 30, 480, 400}, .Chart = {0, 0, 200, 150}, .Sheet = {200, 0, 320, 260}}) {}
  void SetUp() override {
    // Add uses the base fixture's Host and Chart, so the base set-up runs before the first series
    // is made.
    TEditorHostTest::SetUp();
    // Target starts without points, so points found in it later must have come from its sources.
    Target = Add("Target", {});
    Other = Add("Other", {1, 2, 3, 4});
  }
  // Host is the owner, so the tests never delete a series. Name and title get the same text, which
  // is how the tests later find a series in the page's lists.
  TLineSeries* Add(const std::string& Title, std::initializer_list<double> Y) {
    auto* s = new TLineSeries(Host.get());
    s->SetName(Title);
    s->SetTitle(Title);
    s->SetParentChart(Chart);
    for (double y : Y) s->AddSingleValue(y);
    return s;
  }
  // The page of the series, embedded as the series editor embeds it.
  TGrafFuncEditor* Open(TChartSeries* Series) {
    // Host owns the page too; only the last test deletes its page early, to see it leave the
    // chart.
    auto* page = new TGrafFuncEditor(Host.get());
    EmbedFormInSheetWithTag(page, Sheet, Series);
    return page;
  }
  // Finds the entry by its class pointer, not its text; the cast only fits the pointer to the
  // list's object type, and nothing here follows it as an object. A failed ASSERT_GE leaves this
  // helper alone, and the calling test runs on.
  static void ChooseFunction(TGrafFuncEditor* Page, TClass Class) {
    auto* combo = Find<TComboBox>(Page, "CBSources");
    const int i = combo->Items()->IndexOfObject(reinterpret_cast<TObject*>(const_cast<TClassInfo*>(Class)));
    ASSERT_GE(i, 0) << Class->Name();
    combo->UserSelected(i);
  }
  TLineSeries* Target = nullptr;
  TLineSeries* Other = nullptr;
};

TEST_F(FuncEditTest, PlainSeriesOpensOnCopyReadyToApply) {
  TGrafFuncEditor* page = Open(Target);
  auto* combo = Find<TComboBox>(page, "CBSources");
  EXPECT_EQ(combo->Items()->Strings(combo->ItemIndex()), "Copy");
  // Copy has no function class, so null is the right answer here, not a failed lookup.
  EXPECT_EQ(SelectedFunctionClass(page), nullptr);
  EXPECT_TRUE(page->ApplyButton()->Enabled());
  EXPECT_EQ(Find<TLabel>(page, "LLabel")->Caption(), "&Functions:");
  // The one-source panel and the two-sided list take turns: when one shows, the other is hidden.
  EXPECT_FALSE(Find<TControl>(page, "PanSingle")->Visible());
  EXPECT_TRUE(page->SelectList()->Visible());
  EXPECT_FALSE(Find<TTabSheet>(page, "TabOptions")->TabVisible());
  // Function types only, one line each, sorted.
  EXPECT_GE(combo->Items()->IndexOf("Moving Average"), 0);
  EXPECT_LT(combo->Items()->IndexOf("Line"), 0);
  // The other series is a candidate, the series itself is not.
  EXPECT_EQ(page->SelectList()->Available()->Items()->IndexOf("Other"), 0);
  EXPECT_EQ(page->SelectList()->Available()->Items()->Count(), 1);
}

TEST_F(FuncEditTest, FunctionsAskForTheSourcesTheyTake) {
  TGrafFuncEditor* page = Open(Target);
  // Each row says which controls the page must offer. The ADX row, for instance, takes one series
  // but no value list, so the series box shows and the values box is hidden.
  const struct {
    TClass Function;
    bool Single, Values, SourceTab, Options;
  } cases[] = {
      {&TMovingAverageFunction::StaticClass(), true, true, true, true},
      {&TADXFunction::StaticClass(), true, false, true, true},
      {&TCustomGrafFunction::StaticClass(), false, false, false, true},
      {&TAddGrafFunction::StaticClass(), false, true, true, true},
  };
  // All cases run on one page, so each also tests the switch from the layout before it: the custom
  // function hides the source tab, and the Add row after it must bring the tab back.
  for (const auto& c : cases) {
    ChooseFunction(page, c.Function);
    EXPECT_EQ(Target->FunctionType()->ClassType(), c.Function) << c.Function->Name();
    auto* single = Find<TControl>(page, "PanSingle");
    EXPECT_EQ(single->Visible(), c.Single) << c.Function->Name();
    if (c.Single) {
      EXPECT_TRUE(Find<TLabel>(page, "Label1")->Visible());
      EXPECT_EQ(Find<TLabel>(page, "Label1")->Caption(), "&Series:");
      EXPECT_EQ(Find<TLabel>(page, "LValues")->Visible(), c.Values) << c.Function->Name();
      EXPECT_EQ(Find<TLabel>(page, "LValues")->Caption(), "&Values:");
    }
    EXPECT_EQ(page->SelectList()->Visible(), !c.Single) << c.Function->Name();
    EXPECT_EQ(Find<TTabSheet>(page, "TabSource")->TabVisible(), c.SourceTab) << c.Function->Name();
    EXPECT_EQ(Find<TTabSheet>(page, "TabOptions")->TabVisible(), c.Options) << c.Function->Name();
    // Once the source tab is hidden the options tab must be the active one, or the page would
    // stand on a tab nobody can see.
    if (!c.SourceTab) {
      EXPECT_EQ(page->Pages()->ActivePage(), Find<TTabSheet>(page, "TabOptions"));
    }
  }
  // The period editor of the last one.
  EXPECT_NE(dynamic_cast<TGrafFunctionEditor*>(page->OptionsEditor()), nullptr);
}

TEST_F(FuncEditTest, PeriodOptionsShowAndStoreThePeriod) {
  TGrafFunction* function = CreateSeriesFunction(Target, &TAddGrafFunction::StaticClass());
  // A fraction shows how the box rounds: 10.6 has to read "11", where cutting it off would give
  // "10".
  function->SetPeriod(10.6);
  Target->SetDataSource(Other);
  TGrafFuncEditor* page = Open(Target);
  EXPECT_FALSE(page->ApplyButton()->Enabled());  // a function and a source already
  auto* options = page->OptionsEditor();
  ASSERT_NE(options, nullptr);
  auto* style = Find<TComboBox>(options, "CBStyle");
  EXPECT_EQ(style->ItemIndex(), TGrafFunctionEditor::siNumberOfPoints);
  EXPECT_EQ(Find<TEdit>(options, "ENum")->Text(), "11");
  EXPECT_FALSE(Find<TButton>(options, "BChange")->Enabled());
  // The page comes up on its options once.
  EXPECT_TRUE(page->OptionsTimer()->Enabled());
  guitest::FireTimer(page->OptionsTimer());
  EXPECT_EQ(page->Pages()->ActivePage(), Find<TTabSheet>(page, "TabOptions"));
  EXPECT_FALSE(page->OptionsTimer()->Enabled());

  // The cases build on each other with one function: 2.5 as a range, then 7 points, then "seven",
  // which is no number and is stored as 0. All points is stored in the same form, psNumPoints with
  // period 0.
  const struct {
    int Style;
    const char* Typed;
    TFunctionPeriodStyle PeriodStyle;
    double Period;
    bool ChangeEnabled;
  } cases[] = {{TGrafFunctionEditor::siRange, "2.5", psRange, 2.5, true},
               {TGrafFunctionEditor::siNumberOfPoints, "7", psNumPoints, 7, false},
               {TGrafFunctionEditor::siNumberOfPoints, "seven", psNumPoints, 0, false},
               {TGrafFunctionEditor::siAllPoints, "", psNumPoints, 0, false}};
  for (const auto& c : cases) {
    style->UserSelected(c.Style);
    EXPECT_EQ(Find<TButton>(options, "BChange")->Enabled(), c.ChangeEnabled) << c.Typed;
    Find<TEdit>(options, "ENum")->SetText(c.Typed);
    // The pass before ended with Apply disabled, so this shows that the new choice enabled it
    // again.
    EXPECT_TRUE(page->ApplyButton()->Enabled());
    page->ApplyButton()->Click();
    EXPECT_EQ(function->PeriodStyle(), c.PeriodStyle) << c.Typed;
    EXPECT_DOUBLE_EQ(function->Period(), c.Period) << c.Typed;
    EXPECT_FALSE(page->ApplyButton()->Enabled());
  }
}

TEST_F(FuncEditTest, ApplyingSourcesAndRefusingACircularOne) {
  // Third has two points and Other four, so a final count of 2 in Target shows whose data arrived.
  TLineSeries* third = Add("Third", {5, 6});
  // Other depends on Target: Target may not take Other as a source.
  Other->SetDataSource(Target);
  TGrafFuncEditor* page = Open(Target);
  TSelectListForm* list = page->SelectList();
  TStrings* available = list->Available()->Items();
  list->Available()->SetSelected(available->IndexOf("Other"), true);
  Find<TButton>(list, "BRightOne")->Click();
  EXPECT_TRUE(page->ApplyButton()->Enabled());
  // The refusal leaves Click as an exception, so the next lines check what remains: no open
  // update, no source half added, and Apply still enabled for another try.
  EXPECT_THROW(page->ApplyButton()->Click(), ChartException);
  EXPECT_EQ(Target->UpdateCount(), 0);  // the series takes updates again
  EXPECT_EQ(Target->DataSources()->Count(), 0);
  EXPECT_TRUE(page->ApplyButton()->Enabled());

  // Without the circular one the sources are taken in order.
  Find<TButton>(list, "BLeftAll")->Click();
  // Entries that came back may still be selected; clearing first makes sure that only Third moves
  // over. Its index is looked up afresh because moves between the lists shift positions.
  list->Available()->ClearSelection();
  list->Available()->SetSelected(available->IndexOf("Third"), true);
  Find<TButton>(list, "BRightOne")->Click();
  page->ApplyButton()->Click();
  ASSERT_EQ(Target->DataSources()->Count(), 1);
  EXPECT_EQ(Target->DataSource(), third);
  EXPECT_EQ(Target->PointCount(), 2);
  EXPECT_FALSE(page->ApplyButton()->Enabled());
}

TEST_F(FuncEditTest, SingleSourceTakesAValueList) {
  TGrafFuncEditor* page = Open(Target);
  ChooseFunction(page, &TMovingAverageFunction::StaticClass());
  auto* single = Find<TComboBox>(page, "CBSingle");
  const int other = single->Items()->IndexOf("Other");
  ASSERT_GE(other, 0);
  single->UserSelected(other);
  auto* values = Find<TComboBox>(page, "CBValues");
  EXPECT_TRUE(values->Enabled());
  EXPECT_TRUE(Find<TButton>(page, "BNone")->Enabled());
  ASSERT_GT(values->Items()->Count(), 0);
  EXPECT_EQ(values->Items()->Strings(0), "Y");
  page->ApplyButton()->Click();
  EXPECT_EQ(Target->DataSource(), Other);
  // The value list is stored by its name, not by a pointer.
  EXPECT_EQ(Target->MainList()->ValueSource(), "Y");
  EXPECT_EQ(Target->FunctionType()->ClassType(), &TMovingAverageFunction::StaticClass());
  // None disables the values box at once; the second Apply has to carry the cleared choice over to
  // Target.
  Find<TButton>(page, "BNone")->Click();
  EXPECT_FALSE(values->Enabled());
  page->ApplyButton()->Click();
  EXPECT_EQ(Target->DataSource(), nullptr);
}

TEST_F(FuncEditTest, CandidatesFollowTheChart) {
  TGrafFuncEditor* page = Open(Target);
  TStrings* available = page->SelectList()->Available()->Items();
  EXPECT_LT(available->IndexOf("Later"), 0);
  // The series joins the chart while the page is open. Both candidate lists must pick it up,
  // including the single-source box, whose panel is hidden while Copy is chosen.
  Add("Later", {1});
  EXPECT_GE(available->IndexOf("Later"), 0);
  EXPECT_GE(Find<TComboBox>(page, "CBSingle")->Items()->IndexOf("Later"), 0);
  // Events of the page's own series only stop a pending apply.
  EXPECT_TRUE(page->ApplyButton()->Enabled());
  Chart->AnnounceSeriesEvent(Target, seSwap);
  EXPECT_FALSE(page->ApplyButton()->Enabled());
  delete page;  // leaves the chart's listeners
  // Nothing is expected after this line: a page still listening would be called after its
  // deletion.
  Add("AfterPage", {1});
}

}  // namespace
