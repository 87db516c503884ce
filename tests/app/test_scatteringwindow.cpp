// Tests of the scattering factors window: adding, showing, plotting, refusing and deleting entries.
#include <gtest/gtest.h>

#include "app/editors/gridcells.h"
#include "app/editors/scatteringwindow.h"
#include "modelchanged.h"
#include "modelpagetest.h"
#include "support/testremoval.h"
#include "support/typedtext.h"

namespace {

using modelpagetest::ExpectGoldenText;

// These tests run the scattering window against a model loaded from an example file. Open loads
// the model, keeps its written text in Before and hands over to Reopen, which builds the window
// and calls FormShow by hand. AddEntries then writes straight into the model, so a test has to
// call UpdateForm(1) before the window shows those entries. From there the tests press buttons and
// fill controls, and look for the outcome in the model, in the recorded dialog texts or in the
// written file.
class ScatterTest : public modelpagetest::ModelPageTest {
protected:
  TFormScatter& Open(const std::string& example) {
    Before = Load(example);
    return Reopen();
  }
  TFormScatter& Reopen() {
    // The new window is built before the assignment frees the old one, so both exist for a moment
    // when a test opens it again.
    Form = std::make_unique<TFormScatter>(nullptr);
    Form->SetTag(1);
    Form->FormShow(Form.get());
    return *Form;
  }
  // Entry "FE" with coefficients 1..9 and f' 0.5, and an interpolated "SR" of three points.
  void AddEntries() {
    // FE is filled completely before the second AddNew, so nothing here depends on its pointer
    // staying valid while the list grows.
    THistogram& h = *Model->Histogram(THistogramNo(1));
    TScatterFactor* fe = h.ScatterFactors.AddNew();
    fe->Symbol = "FE";
    fe->FPrime = 0.5f;
    // Each coefficient equals its place counted from 1, so a value seen in the grid or in a sum
    // tells which one was read.
    for (int i = 0; i < 9; ++i) fe->Coefficients[i] = static_cast<float>(i + 1);
    TScatterFactor* sr = h.ScatterFactors.AddNew();
    sr->Symbol = "SR";
    sr->TableKind = 1;
    // The points are 0 with 38, 0.1 with 33 and 0.2 with 28.
    for (int i = 0; i < 3; ++i) sr->AddPoint(0.1f * i, 38 - 5.0f * i);
    // Before is taken again because the entries are now part of the model; a later comparison must
    // not count them as a change.
    Before = Written();
  }
  void TearDown() override {
    // As a member the window would otherwise live until the fixture is destroyed, which is after
    // the base class has torn down.
    Form.reset();
    ModelPageTest::TearDown();
  }
  std::unique_ptr<TFormScatter> Form;
  std::string Before;
};

TEST_F(ScatterTest, AnEmptyListShowsNothingAndAddMakesAFourCharacterUpperCaseName) {
  TFormScatter& f = Open("xray-cw.inp");
  EXPECT_EQ(f.ComboBoxSName->Items()->Count(), 0);
  EXPECT_EQ(f.Series1->Count(), 0);
  TDialogResponder answers;
  // The blanks are trimmed, the letters raised and the rest cut at four: "  fexyz " becomes
  // "FEXY".
  answers.AnswerText("  fexyz ");
  f.ButtonAddClick(&f);
  EXPECT_EQ(answers.Last().Caption, "New Scatter");
  EXPECT_EQ(answers.Last().Text, "Enter new scatter name:");
  THistogram& h = *Model->Histogram(THistogramNo(1));
  // This must stop the test on failure, since the next line dereferences entry 1.
  ASSERT_EQ(h.ScatterFactors.Count(), 1);
  EXPECT_EQ(h.ScatterFactors.Entry(TEntryNo(1))->Symbol, "FEXY");
  EXPECT_EQ(f.ComboBoxSName->Items()->Get(0), "FEXY");
  EXPECT_EQ(f.Labelfp->Caption(), "f':");
  // An empty answer adds nothing.
  answers.AnswerText("   ");
  f.ButtonAddClick(&f);
  EXPECT_EQ(h.ScatterFactors.Count(), 1);
}

// Without entries the grid is cut to its one row, whether the histogram had
// none or the last one was just deleted.
TEST_F(ScatterTest, WithoutEntriesTheGridIsOneRow) {
  const struct {
    const char* What;
    int Entries;  // made before showing, then all deleted
  } cases[] = {{"none at all", 0}, {"the calculated one deleted", 1}, {"both deleted", 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    TFormScatter& f = Open("xray-cw.inp");
    if (c.Entries > 0) {
      AddEntries();
      // Entry 2 is the interpolated SR, so the calculated FE is what remains.
      if (c.Entries == 1)
        Model->Histogram(THistogramNo(1))->ScatterFactors.Delete(TEntryNo(2), TTestRemoval::Consent());
      f.UpdateForm(1);
      // Seeing more than one row first proves that the single row at the end comes from the
      // deletions and not from a grid that never grew.
      ASSERT_GT(GridRowCount(f.StringGridScatter), 1);
    }
    TDialogResponder answers;
    for (int i = 0; i < c.Entries; ++i) {
      // The answer is queued before the click because the question comes up during it. With two
      // entries the second pass deletes SR, which has become entry 1.
      answers.Answer(mrYes);
      guitest::Click(f.ButtonDelete, 5, 5);
    }
    EXPECT_EQ(Model->Histogram(THistogramNo(1))->ScatterFactors.Count(), 0);
    EXPECT_EQ(f.ComboBoxSName->Items()->Count(), 0);
    EXPECT_EQ(GridRowCount(f.StringGridScatter), 1);
  }
}

TEST_F(ScatterTest, CalculatedEntryShowsItsCoefficientsAndPlotsTheFormFactor) {
  TFormScatter& f = Open("xray-cw.inp");
  AddEntries();
  f.UpdateForm(1);
  EXPECT_TRUE(f.RadioButtonCalc->Checked());
  EXPECT_EQ(GridCell(f.StringGridScatter, 0, 3), "A3");
  EXPECT_EQ(GridCell(f.StringGridScatter, 1, 3), "3");
  EXPECT_EQ(f.Editfp->Text(), typedtext::Shown("0.5"));
  ASSERT_EQ(f.Series1->Count(), 91);
  // At s = 0: f' + c + a1 + a2 + a3 + a4.
  EXPECT_NEAR(f.Series1->YValues()->GetValue(0), 0.5 + 9 + 1 + 3 + 5 + 7, 1e-5);
  // All coefficients 0 and f' = 2: the constant 2.
  TScatterFactor* fe = Model->Histogram(THistogramNo(1))->ScatterFactors.Entry(TEntryNo(1));
  fe->Coefficients = {};
  fe->FPrime = 2;
  f.UpdateForm(1);
  // Equal minimum and maximum show a flat curve without looking at each point.
  EXPECT_EQ(f.Series1->YValues()->MinValue(), 2);
  EXPECT_EQ(f.Series1->YValues()->MaxValue(), 2);
}

TEST_F(ScatterTest, ANeutronHistogramShowsTheScatteringLengthAlone) {
  TFormScatter& f = Open("tof.inp");
  THistogram& h = *Model->Histogram(THistogramNo(1));
  // An entry is added only if the example brings none, so entry 1 exists in both cases.
  if (h.ScatterFactors.Count() == 0) h.ScatterFactors.AddNew()->Symbol = "SR";
  Before = Written();
  f.UpdateForm(1);
  EXPECT_EQ(f.Labelfp->Caption(), "b:");
  EXPECT_FALSE(f.Editfpp->Enabled());
  EXPECT_FALSE(GridControl(f.StringGridScatter)->Visible());
  f.Editfp->SetText("7.02");
  f.CheckBoxfp->SetChecked(true);
  f.ButtonOKClick(&f);
  EXPECT_EQ(f.ModalResult(), mrOk);
  EXPECT_FLOAT_EQ(h.ScatterFactors.Entry(TEntryNo(1))->FPrime, 7.02f);
  EXPECT_TRUE(Model->IsRefined(ScatterParam(THistogramNo(1), TEntryNo(1), scFPrime)));
}

// The kind is the entry's as soon as it is chosen; the table's rows wait
// for the save.
TEST_F(ScatterTest, TheInterpolatedChoiceIsTheEntrysAtOnceAndABlankRowEndsTheTable) {
  TFormScatter& f = Open("xray-cw.inp");
  AddEntries();
  f.UpdateForm(1);
  // The flag is cleared after the setup, so that finding it set below can only be due to the radio
  // button.
  ModelChangedForTests = false;
  f.RadioButtonInt->SetChecked(true);
  EXPECT_EQ(f.PageKind(), 1);
  EXPECT_EQ(Model->Histogram(THistogramNo(1))->ScatterFactors.Entry(TEntryNo(1))->TableKind, 1);
  EXPECT_TRUE(ModelChanged);
  EXPECT_EQ(GridCell(f.StringGridScatter, 0, 0), "sin(th)/lam");
  EXPECT_TRUE(f.Dirty());
  // Add asks first; No drops the change.
  {
    TDialogResponder answers;
    // No goes to the question about the changes, and the empty text to the name prompt that
    // follows, so no entry is added.
    answers.Answer(mrNo).AnswerText("");
    f.ButtonAddClick(&f);
    // The question is the first text recorded; the last one belongs to the name prompt.
    EXPECT_EQ(answers.Texts().front(), "Keep Changes?");
  }
  // The kind survives the No because it was stored when chosen, while the table has no points
  // since nothing was saved.
  EXPECT_EQ(Model->Histogram(THistogramNo(1))->ScatterFactors.Entry(TEntryNo(1))->TableKind, 1);
  EXPECT_EQ(Model->Histogram(THistogramNo(1))->ScatterFactors.Entry(TEntryNo(1))->PointCount(), 0);
  // Saved: rows 1 to 4, the blank row 5 ends the table.
  f.UpdateForm(1);
  f.RadioButtonInt->SetChecked(true);
  // The point after the blank row is there to be lost: a save that merely skipped blank rows would
  // give five points.
  const char* rows[6][2] = {{"0", "26"}, {"0.1", "24"}, {"0.2", "20"}, {"0.3", "17"}, {"", ""}, {"0.5", "11"}};
  // Grid row 0 holds the headings, so rows[r] is typed into grid row r + 1.
  for (int r = 0; r < 6; ++r)
    for (int c = 0; c < 2; ++c) TypeIntoGridCell(f.StringGridScatter, c, r + 1, rows[r][c]);
  f.ButtonOKClick(&f);
  TScatterFactor* fe = Model->Histogram(THistogramNo(1))->ScatterFactors.Entry(TEntryNo(1));
  EXPECT_EQ(fe->TableKind, 1);
  ASSERT_EQ(fe->PointCount(), 4);
  // Points count from 0, so index 3 is the fourth one, 0.3 with 17.
  EXPECT_FLOAT_EQ(fe->Table.GetY(3), 17);
  ExpectGoldenText(Written(), "scattering_table.inp");
}

TEST_F(ScatterTest, RefusedValuesKeepTheEntryAndDeleteShowsThePreviousEntry) {
  TFormScatter& f = Open("xray-cw.inp");
  AddEntries();
  // The refinement is set after AddEntries has taken Before, so Before does not include it.
  Model->Parameters.SetRefined(ScatterParam(THistogramNo(1), TEntryNo(2), scFPrime), true);
  f.UpdateForm(1);
  // Grid row 9 holds A9, the label the message has to name.
  TypeIntoGridCell(f.StringGridScatter, 1, 9, "9,5x");
  TDialogResponder answers;
  f.ButtonOKClick(&f);
  EXPECT_EQ(f.ModalResult(), mrNone);
  EXPECT_EQ(answers.Last().Text, "\"9,5x\" in A9 is not a number.");
  // The flag is taken off for the comparison, so that any difference left comes from the refused
  // save, and is put back for the deletion below.
  Model->Parameters.SetRefined(ScatterParam(THistogramNo(1), TEntryNo(2), scFPrime), false);
  EXPECT_EQ(Written(), Before);
  Model->Parameters.SetRefined(ScatterParam(THistogramNo(1), TEntryNo(2), scFPrime), true);
  // Deleting entry 1 (Yes to the question) moves the refinement of entry 2 to its new number.
  answers.Answer(mrYes);
  guitest::Click(f.ButtonDelete, 5, 5);
  EXPECT_EQ(answers.Last().Text, "Are you sure you want to delete FE?");
  THistogram& h = *Model->Histogram(THistogramNo(1));
  ASSERT_EQ(h.ScatterFactors.Count(), 1);
  // No entry comes before the first one, so number 1 stays shown and now stands for the former
  // entry 2.
  EXPECT_EQ(f.Shown(), 1);
  EXPECT_EQ(f.ComboBoxSName->Items()->Get(0), "SR  ");
  EXPECT_TRUE(Model->IsRefined(ScatterParam(THistogramNo(1), TEntryNo(1), scFPrime)));
  // The refinement has to move, not be copied: nothing may stay behind under number 2.
  EXPECT_FALSE(Model->IsRefined(ScatterParam(THistogramNo(1), TEntryNo(2), scFPrime)));
}

}  // namespace
