// The options editors of the functions on the data-source page: what they
// list and load, and what applying stores.
#include <gtest/gtest.h>

#include <memory>

#include "chart/editor/attribute_editors/pen_dialog.h"
#include "chart/editor/pages/function_source_page.h"
#include "chart/series/financial.h"
#include "chart/series/functions.h"
#include "dialogtest.h"
#include "platform/ui/controls/radio.h"
#include "platform/ui/controls/ranges.h"
#include "support/dialogresponder.h"
#include "support/gui/guitest.h"

using dialogtest::Find;

namespace {

// Opens the data-source page on a series, chooses a function and works the options editor that
// appears for it, then reads the function object to see what was stored. Options does the opening
// and choosing in one call, returns the editor and leaves the page in Page so that a test can
// click Apply. The compression tests create their function first and keep reading that same
// object, so choosing its own class again must not replace it.
class FunctionEditorsTest : public editorhost::TEditorHostTest {
protected:
  FunctionEditorsTest()
      : TEditorHostTest({.Form = {30, 30, 520, 400}, .Chart = {0, 0, 200, 150}, .Sheet = {200, 0, 320, 300}}) {}
  TLineSeries* Add(const std::string& Name) {
    auto* s = new TLineSeries(Host.get());
    s->SetName(Name);
    s->SetTitle(Name);
    s->SetParentChart(Chart);
    return s;
  }
  // The data-source page of the series with the function chosen; its
  // options editor.
  TForm* Options(TChartSeries* Series, TClass Function) {
    // Each call makes a new page and Page names the latest; earlier ones stay with Host.
    Page = new TGrafFuncEditor(Host.get());
    EmbedFormInSheetWithTag(Page, Sheet, Series);
    auto* combo = Find<TComboBox>(Page, "CBSources");
    // The fatal ASSERT macros need a void function, so this one uses EXPECT; the callers assert
    // that the returned editor is not null.
    const int i = combo->Items()->IndexOfObject(reinterpret_cast<TObject*>(const_cast<TClassInfo*>(Function)));
    EXPECT_GE(i, 0);
    combo->UserSelected(i);
    return Page->OptionsEditor();
  }

  TGrafFuncEditor* Page = nullptr;
};

TEST_F(FunctionEditorsTest, VolumeListHoldsNoneAndTheOtherSeriesOnly) {
  TLineSeries* target = Add("Target");
  TLineSeries* volume = Add("Volume");
  Add("Third");
  TForm* options = Options(target, &TOBVFunction::StaticClass());
  ASSERT_NE(options, nullptr);
  auto* combo = Find<TComboBox>(options, "CBVolume");
  // Three rows are "(none)", Volume and Third. The target is left out, so a series cannot be
  // chosen as its own volume.
  ASSERT_EQ(combo->Items()->Count(), 3);
  EXPECT_EQ(combo->Items()->Strings(0), "(none)");
  EXPECT_EQ(combo->Items()->IndexOfObject(target), -1);
  EXPECT_EQ(combo->ItemIndex(), 0);
  combo->UserSelected(combo->Items()->IndexOfObject(volume));
  EXPECT_TRUE(Page->ApplyButton()->Enabled());
  Page->ApplyButton()->Click();
  // The list entries carry the series themselves, so the stored volume is compared by pointer.
  EXPECT_EQ(dynamic_cast<TOBVFunction*>(target->FunctionType())->Volume(), volume);
}

TEST_F(FunctionEditorsTest, CompressionOpensOnItsPeriodAndAChoiceOfPeriodClearsIt) {
  TLineSeries* target = Add("Target");
  auto* f = dynamic_cast<TCompressFunction*>(CreateSeriesFunction(target, &TCompressFunction::StaticClass()));
  target->AssignFunction(f);
  // A period other than 0 makes the editor open on its points choice, with 10 in the up-down box.
  f->SetPeriod(10);
  TForm* options = Options(target, &TCompressFunction::StaticClass());
  ASSERT_NE(options, nullptr);
  EXPECT_TRUE(Find<TRadioButton>(options, "RadioPoints")->Checked());
  EXPECT_EQ(Find<TUpDown>(options, "UpDown1")->Position(), 10);
  Find<TRadioButton>(options, "RadioTime")->SetChecked(true);
  // The box must drop to 0 here, because a period left at 10 would count as a number of points and
  // override the chosen minute.
  EXPECT_EQ(Find<TUpDown>(options, "UpDown1")->Position(), 0);
  Find<TComboBox>(options, "CBTimePeriod")->UserSelected(2);  // "Minute"
  Page->ApplyButton()->Click();
  EXPECT_EQ(f->Compress(), ocMinute);
  EXPECT_EQ(f->Period(), 0);
}

// A date or time compression opened and applied unchanged stays what it
// was: no number of points comes in to override its period.
TEST_F(FunctionEditorsTest, CompressionByDateOrTimeSurvivesApplying) {
  const struct {
    TCompressionPeriod Compress;
    const char* Radio;
  } cases[] = {{ocMonth, "RadioDate"}, {ocWeek, "RadioDate"}, {ocMinute, "RadioTime"}};
  for (const auto& c : cases) {
    // The enum's number makes each name different, since all three series belong to one Host.
    TLineSeries* target = Add("Target" + std::to_string(static_cast<int>(c.Compress)));
    auto* f = dynamic_cast<TCompressFunction*>(CreateSeriesFunction(target, &TCompressFunction::StaticClass()));
    target->AssignFunction(f);
    f->SetCompress(c.Compress);
    f->SetPeriod(0);
    TForm* options = Options(target, &TCompressFunction::StaticClass());
    ASSERT_NE(options, nullptr);
    EXPECT_TRUE(Find<TRadioButton>(options, c.Radio)->Checked()) << c.Radio;
    EXPECT_EQ(Find<TUpDown>(options, "UpDown1")->Position(), 0) << c.Compress;
    // Starts as false and is passed to the editor's close query, called directly here with no
    // control touched. Reading f again shows whether merely passing through the editor altered it.
    bool canClose = false;
    options->OnCloseQuery(options, canClose);
    EXPECT_EQ(f->Compress(), c.Compress);
    EXPECT_EQ(f->Period(), 0) << c.Compress;
  }
}

TEST_F(FunctionEditorsTest, NewCustomFunctionWithTheDefaultsGivesAHundredPointsFromZero) {
  TLineSeries* target = Add("Target");
  TForm* options = Options(target, &TCustomGrafFunction::StaticClass());
  ASSERT_NE(options, nullptr);
  // No box is touched before the click, so the values read below are the editor's defaults: start
  // 0, step 1 and 100 points.
  Page->ApplyButton()->Click();
  auto* f = dynamic_cast<TCustomGrafFunction*>(target->FunctionType());
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->StartX(), 0);
  EXPECT_EQ(f->Period(), 1);
  EXPECT_EQ(f->NumPoints(), 100);

  // A step that is no number is refused by its box's name; nothing of the
  // three is stored, and Apply applies nothing.
  Find<TEdit>(options, "ENum")->SetText("50");
  Find<TEdit>(options, "EStep")->SetText("one");
  // Must exist before the click, so that the message is caught instead of waiting for a user.
  TDialogResponder said;
  Page->ApplyButton()->Click();
  // Comparing the whole list also proves that exactly one message came up.
  EXPECT_EQ(said.Texts(), std::vector<std::string>{"\"one\" in Step is not a number."});
  EXPECT_EQ(f->Period(), 1);
  EXPECT_EQ(f->NumPoints(), 100);
}

}  // namespace
