// Tests of the sample window: profile switches, saving against a golden file, refusals and Plot FWHM.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/editors/gridcells.h"
#include "app/editors/peakshapes.h"
#include "app/editors/peakwidthwindow.h"
#include "app/editors/samplewindow.h"
#include "modelpagetest.h"
#include "platform/rtl/brkapart.h"
#include "support/typedtext.h"
#include "toolbar/items.h"

namespace {

using modelpagetest::ExpectGoldenText;
using typedtext::Shown;

// Fixture for one sample window opened on histogram 1 of an example model. The model's text is
// kept as it was loaded, so a test can compare it with what Written() gives later and so show that
// an edit did not reach the model.
class SampleWindowTest : public modelpagetest::ModelPageTest {
protected:
  // The window is destroyed first, then the peak width window a test may have stood in, and the
  // base's own TearDown comes last, so neither window outlives what the base set up.
  void TearDown() override {
    Form.reset();
    delete FormPeak.Made();
    ModelPageTest::TearDown();
  }
  // The form is made without an owner, so the unique_ptr alone frees it. The reference returned is
  // valid until TearDown or the next Open, which replaces the form.
  TFormSample& Open(const std::string& example) {
    Before = Load(example);
    Form = std::make_unique<TFormSample>(nullptr);
    Form->ShowFor(*Model->Histogram(THistogramNo(1)));
    return *Form;
  }
  // Items count from 0 and profile numbers from 1: item 6 is profile 7, the Jorgensen one.
  void ChooseProfile(int item) { Form->ProfileComboBox->UserSelected(item); }

  std::unique_ptr<TFormSample> Form;
  // The text Load returned for the example, before any edit.
  std::string Before;
};

// The box lists the profiles in number order; a histogram whose number no
// profile has (read from a file) shows the nearest row.
TEST_F(SampleWindowTest, TheProfileBoxListsTheProfilesAndShowsTheNearestForAnUnknownNumber) {
  TFormSample& f = Open("xray-cw.inp");
  // The texts the box shows, each with its profile: a new row brings its own.
  const struct {
    TProfile Profile;
    const char* Caption;
  } captions[] = {
      {profPseudoVoigtRiet, "Pseudo-Voigt  (Riet asym)"},   {profPearsonIVRiet, "Pearson IV      (Riet asym)"},
      {profVoigtRiet, "Voigt               (Riet asym)"},   {profPseudoVoigtHoward, "Pseudo-Voigt  (How. Asym)"},
      {profVoigtHoward, "Voigt               (How. Asym)"}, {profPseudoVoigtFCJ, "Pseudo-Voigt  (FCJ Asym)"},
      {profJorgensenTOF, "Jorgensen       (TOF)"}};
  ASSERT_EQ(f.ProfileComboBox->Items()->Count(), static_cast<int>(ProfileRows.size()));
  for (std::size_t i = 0; i < ProfileRows.size(); ++i) {
    const char* caption = nullptr;
    // Captions are looked up by profile, not by position, so the order of the table above does not
    // matter; a profile missing from it leaves caption null and stops the test.
    for (const auto& c : captions)
      if (c.Profile == ProfileRows[i].Profile) caption = c.Caption;
    ASSERT_NE(caption, nullptr) << "profile " << ProfileNumber(ProfileRows[i].Profile) << " has no caption here";
    EXPECT_EQ(f.ProfileComboBox->Items()->Get(static_cast<int>(i)), caption);
  }
  const int last = static_cast<int>(ProfileRows.size()) - 1, end = ProfileNumber(ProfileEnd);
  const struct {
    // Numbers below the first profile give row 0, ProfileEnd and beyond give the last row, and a
    // known number gives its own row.
    int number, row;
  } cases[] = {{0, 0}, {-3, 0}, {ProfileNumber(profVoigtRiet), 2}, {end, last}, {end + 91, last}};
  for (const auto& c : cases) {
    // The number is changed in the model behind the open window, so ShowFor has to run again
    // before the box is checked.
    Model->Histogram(THistogramNo(1))->Profile = ProfileFromNumber(c.number);
    f.ShowFor(*Model->Histogram(THistogramNo(1)));
    EXPECT_EQ(f.ProfileComboBox->ItemIndex(), c.row) << c.number;
  }
}

TEST_F(SampleWindowTest, JorgensenRelabelsTheWidthsAndAnotherProfileSwitchesOffTheTofTerms) {
  TFormSample& f = Open("xray-cw.inp");
  EXPECT_EQ(f.ProfileComboBox->ItemIndex(), ProfileNumber(Model->Histogram(THistogramNo(1))->Profile) - 1);
  EXPECT_FALSE(f.Dirty());
  ChooseProfile(6);
  EXPECT_EQ(f.ProfileComboBox->Items()->Get(6), "Jorgensen       (TOF)");
  EXPECT_EQ(f.LabelU->Caption(), "Sig0:");
  EXPECT_EQ(f.LabelV->Caption(), "Sig1:");
  EXPECT_EQ(f.LabelW->Caption(), "Sig2:");
  EXPECT_EQ(f.LabelAsym1->Caption(), "A.Size:");
  EXPECT_TRUE(f.a0Edit->Visible());
  EXPECT_FALSE(f.Asym2Edit->Visible());
  EXPECT_TRUE(f.Dirty());
  ChooseProfile(2);
  EXPECT_EQ(f.LabelU->Caption(), "U:");
  EXPECT_EQ(f.LabelL1->Caption(), "size:");
  EXPECT_FALSE(f.a0Edit->Visible());
  ChooseProfile(5);
  EXPECT_EQ(f.LabelAsym1->Caption(), "S/L:");
  EXPECT_TRUE(f.Asym2Edit->Visible());

  // Saved with each profile (on a histogram of a kind it fits): the TOF
  // terms stay refined only for profile 7, asymmetry 2 only for the FCJ profile.
  struct Case {
    // The item to choose, then whether asymmetry 2 and the TOF terms should still be refined after
    // saving.
    int item;
    bool asym2, tof;
  };
  for (const Case c : {Case{0, false, false}, Case{5, true, false}, Case{6, false, true}}) {
    Model->Histogram(THistogramNo(1))->Job = c.tof ? jobTOFData : jobXrayData;
    // Each pass sets the flags again, because the save of the pass before has cleared some of
    // them. Starting from true, a false after the save can only come from the save.
    for (const auto t : ParamTypes(spAsym2, spTOFBeta2))
      Model->Parameters.SetRefined(SampleParam(THistogramNo(1), TPhaseNo(1), t), true);
    f.UpdateSample();
    ChooseProfile(c.item);
    ASSERT_TRUE(f.SaveSample());
    EXPECT_EQ(ProfileNumber(Model->Histogram(THistogramNo(1))->Profile), c.item + 1);
    EXPECT_EQ(Model->IsRefined(SampleParam(THistogramNo(1), TPhaseNo(1), spAsym2)), c.asym2) << c.item;
    for (const auto t : ParamTypes(spTOFAlpha1, spTOFBeta2))
      EXPECT_EQ(Model->IsRefined(SampleParam(THistogramNo(1), TPhaseNo(1), t)), c.tof) << c.item << " " << t;
  }
}

TEST_F(SampleWindowTest, AConfirmedEditGivesTheGoldenFileAndCancelOrNoLeaveItAsBefore) {
  TFormSample& f = Open("two-phase.inp");
  ASSERT_EQ(f.TabControlSamplePhase->Tabs()->Count(), 2);
  auto edit = [&] {
    // Reloading first starts each edit from the model's values. The check box is flipped, not set,
    // so flipping one left over from an earlier edit would put it back.
    f.UpdateSample();
    ChooseProfile(2);
    f.UEdit->SetText("0.0125");
    f.UCheckBox->SetChecked(!f.UCheckBox->Checked());
  };
  // The close box and the Cancel button ask alike.
  for (const bool button : {false, true})
    for (int answer : {mrCancel, mrNo}) {
      SCOPED_TRACE(button ? "Cancel" : "the close box");
      edit();
      // A responder for each pass, so that Texts() holds this pass's question alone. The answer
      // must be set before the click or Close, since the question is asked inside that call.
      TDialogResponder answers;
      answers.Answer(answer);
      if (button) guitest::Click(f.Button2, 5, 5);
      else f.Close();
      EXPECT_EQ(answers.Texts(), std::vector<std::string>{"Keep Changes?"});
      EXPECT_EQ(f.Visible(), answer == mrCancel);
      EXPECT_EQ(Written(), Before) << answer;
      // Shows the window again after No has closed it, and drops the edits still pending after
      // Cancel.
      f.ShowFor(*Model->Histogram(THistogramNo(1)));
    }
  edit();
  // The broadening model is the sample's at once; the typed values wait for OK.
  f.cbBroadening->UserSelected(4);
  EXPECT_TRUE(f.GroupDislocation->Visible());
  EXPECT_EQ(Model->FindSample(THistogramNo(1), TPhaseNo(1))->BroadeningModel, bmDislocation);
  // Choosing the broadening model must not reload the boxes, or the typed U would be lost before
  // OK.
  EXPECT_EQ(f.UEdit->Text(), "0.0125");
  EXPECT_TRUE(f.Dirty());
  f.Button1Click(&f);
  EXPECT_FALSE(f.Visible());
  EXPECT_EQ(Model->FindSample(THistogramNo(1), TPhaseNo(1))->BroadeningModel, bmDislocation);
  EXPECT_EQ(Model->Histogram(THistogramNo(1))->Profile, profVoigtRiet);
  ExpectGoldenText(Written(), "sample_edit.inp");
}

TEST_F(SampleWindowTest, LeavingAPhaseTabAsksAndNoResetsTheProfile) {
  TFormSample& f = Open("two-phase.inp");
  const int profile = ProfileNumber(Model->Histogram(THistogramNo(1))->Profile);
  // Picks an item that differs from the present profile: profile 1 gets item 2 (profile 3), any
  // other gets item 0 (profile 1).
  ChooseProfile(profile == 1 ? 2 : 0);
  f.L1Edit->SetText("0.5");
  TDialogResponder answers;
  answers.Answer(mrNo);
  bool allow = true;
  // The test plays the tab control's part: TabChanging asks before the move, then the index is
  // set, then TabChange loads the new phase. allow starts true, so it shows that No does not block
  // the move.
  f.TabChanging(false, allow);
  EXPECT_TRUE(allow);
  EXPECT_EQ(f.ProfileComboBox->ItemIndex(), profile - 1);
  EXPECT_FALSE(f.Dirty());
  f.TabControlSamplePhase->SetTabIndex(1);
  f.TabChange(false);
  EXPECT_EQ(f.L1Edit->Text(), Shown(Trim(RealToStrFixed(Model->FindSample(THistogramNo(1), TPhaseNo(2))->Gam0, 8, 5))));
  EXPECT_EQ(Written(), Before);
  // AcceptChanges saves without asking.
  AcceptChanges = true;
  f.L1Edit->SetText("0.25");
  f.TabChanging(false, allow);
  EXPECT_TRUE(allow);
  // Still the one question from the first tab change, so this save was silent. The value goes to
  // phase 2, whose tab is the current one.
  EXPECT_EQ(answers.Count(), 1u);
  EXPECT_FLOAT_EQ(Model->FindSample(THistogramNo(1), TPhaseNo(2))->Gam0, 0.25f);
}

TEST_F(SampleWindowTest, FlatPlateShowsPoreAndRoughAndUsePhaseCopiesValuesOnly) {
  TFormSample& f = Open("two-phase.inp");
  EXPECT_EQ(f.LabelR->Caption(), "Absor. R:");
  EXPECT_FALSE(f.PoreEdit->Visible());
  f.ComboBoxAbsorption->UserSelected(1);
  EXPECT_EQ(f.LabelR->Caption(), "Absor. P:");
  EXPECT_TRUE(f.PoreEdit->Visible());
  EXPECT_TRUE(f.RoughCheckBox->Visible());
  EXPECT_TRUE(f.Dirty());

  TSample* other = Model->FindSample(THistogramNo(1), TPhaseNo(2));
  // 0.75 and 2 are exact as floats, so the texts expected below, made from the literals, cannot
  // differ by rounding.
  other->U = 0.75f;
  other->UH = 2;
  const bool uVary = f.UCheckBox->Checked();
  // Run before the submenu is looked at, as opening the popup would. Its items count from 0, so
  // Items(1) is phase 2.
  f.PopupMenu1Popup(&f);
  ASSERT_EQ(f.UsePhase1->Count(), 2);
  EXPECT_EQ(f.UsePhase1->Items(1)->Caption(), "Phase 2");
  f.UsePhase1->Items(1)->Click();
  EXPECT_EQ(f.UEdit->Text(), Shown(Trim(RealToStrFixed(0.75, 8, 5))));
  EXPECT_EQ(f.UHEdit->Text(), Shown(Trim(RealToStrFixed(2, 4, 1))));
  EXPECT_EQ(f.UCheckBox->Checked(), uVary);
}

TEST_F(SampleWindowTest, AValueThatDoesNotConvertIsRefusedNamingItsField) {
  TFormSample& f = Open("xray-cw.inp");
  f.WEdit->SetText("0.0x2");
  TDialogResponder answers;
  f.Button1Click(&f);
  EXPECT_TRUE(f.Visible());
  ASSERT_EQ(answers.Count(), 1u);
  EXPECT_EQ(answers.Last().Text, "\"0.0x2\" in W is not a number.");
  EXPECT_EQ(Written(), Before);
  // W is made valid again so that the empty PO is the only text left to refuse; an empty box gets
  // a message of its own.
  f.WEdit->SetText("0.02");
  f.POEdit->SetText("");
  EXPECT_FALSE(f.SaveSample());
  EXPECT_EQ(answers.Last().Text, "Please enter a number for PO Value.");
  EXPECT_EQ(Written(), Before);
  // Plot FWHM reads the same texts: refused by name, where it once plotted 0.
  FormPeak.StandIn(new TFormPeak(nullptr));
  // PO is made valid again so that the refusal can only be about U.
  f.POEdit->SetText("1");
  f.UEdit->SetText("--1");
  f.Button4Click(&f);
  EXPECT_EQ(answers.Last().Text, "\"--1\" in U is not a number.");
  EXPECT_EQ(FormPeak->Series1->Count(), 0);
}

// The width argument of time of flight is the time over DIFC, or 0.01
// with no DIFC (an instrument not yet set up).
TEST_F(SampleWindowTest, PlotFwhmOfTimeOfFlightUsesDifcAndGam0AsTheLorentzianTerm) {
  FormPeak.StandIn(new TFormPeak(nullptr));
  TFormSample& f = Open("tof.inp");
  THistogram& h = *Model->Histogram(THistogramNo(1));
  const float difc = h.Wavelength1;
  ASSERT_NE(difc, 0);
  // The first pass uses the file's DIFC, held in Wavelength1, and the second sets it to 0 to reach
  // the fallback.
  for (const float d : {difc, 0.0f}) {
    SCOPED_TRACE(d);
    h.Wavelength1 = d;
    ChooseProfile(6);
    f.UEdit->SetText("10");
    f.VEdit->SetText("20");
    f.WEdit->SetText("0");
    f.L1Edit->SetText("5");
    // A value that must not count: the widths expected below use only the 5 from L1, so a curve
    // that took in 99 would miss them.
    f.L2Edit->SetText("99");
    f.Button4Click(&f);
    // 100 equal steps from Start to Stop with both ends included; point 50 is the middle of the
    // range.
    ASSERT_EQ(FormPeak->Series1->Count(), 101);
    for (const int i : {0, 50, 100}) {
      const float x = h.Start.Value() + static_cast<float>(i) * ((h.Stop.Value() - h.Start.Value()) / 100);
      const float t = d != 0 ? x / d : 0.01f;
      const float hw = TCHWidth(GaussianWidth(profJorgensenTOF, 10, 20, 0, t), 5);
      // The tolerances for x and the width scale with the value, as float rounding does; the
      // mixing of Series3 gets a fixed one.
      EXPECT_NEAR(FormPeak->Series1->XValues()->GetValue(TPointIndex::OfSeries(i)), x, std::fabs(x) * 1e-6);
      EXPECT_NEAR(FormPeak->Series1->YValues()->GetValue(TPointIndex::OfSeries(i)), hw, std::fabs(hw) * 1e-5);
      EXPECT_NEAR(FormPeak->Series3->YValues()->GetValue(TPointIndex::OfSeries(i)), TCHMixing(5 / hw), 1e-5);
    }
    EXPECT_EQ(FormPeak->Profile, profJorgensenTOF);
    EXPECT_TRUE(FormPeak->Visible());
  }
}

TEST_F(SampleWindowTest, UseInstrumentTakesTheProfileAndWidthsOfThePreset) {
  // Presets count from 1 and menu items from 0, so preset 3 is Items(2). It is filled before Open,
  // so the window is built with its title already there.
  Instruments[3].Title = "Cu tube";
  Instruments[3].Profile = profPseudoVoigtFCJ;
  Instruments[3].U = 0.02;
  Instruments[3].gamma = 0.2;
  TFormSample& f = Open("xray-cw.inp");
  EXPECT_EQ(f.UseInstrument1->Items(2)->Caption(), "Cu tube");
  // A value the preset must replace: it sets nothing for L2, so the box has to end at 0 and not
  // keep the 1.
  f.L2Edit->SetText("1");
  f.UseInstrument1->Items(2)->Click();
  EXPECT_EQ(f.ProfileComboBox->ItemIndex(), 5);
  EXPECT_EQ(f.LabelAsym1->Caption(), "S/L:");
  // The number alone, without the padding of its width.
  EXPECT_EQ(f.UEdit->Text(), Shown(Trim(RealToStrFixed(0.02, 8, 5))));
  EXPECT_EQ(f.L1Edit->Text(), Shown(Trim(RealToStrFixed(0.2, 8, 5))));
  EXPECT_EQ(f.L2Edit->Text(), Shown(Trim(RealToStrFixed(0, 8, 5))));
  // Instruments outlives the window, so the preset is cleared for the tests that run after this
  // one.
  Instruments[3] = {};
}

}  // namespace
