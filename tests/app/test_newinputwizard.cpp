// The new-input wizard: the model built from the defaults and written as the
// golden input file, "Set" copying to the histograms from the shown one on,
// extractions and atom counts per phase, the kinds by preset radiation, and
// New asking to save a changed model and never saving the new model over
// the old file.
#include <memory>

#include "app/editors/newinputwizard.h"
#include "app/main/mainwindow.h"
#include "mainwindowtest.h"
#include "modelchanged.h"
#include "modeleditortest.h"

using namespace modeleditortest;
using namespace guitest;

namespace {

// Drives the wizard form with simulated clicks and checks the model it leaves in the global Model.
// The first fixture fills the preset table, shows its own form modally and presses OK after the
// steps a test passes in. The second goes through the main window's New command, with a wizard put
// in place of the global one. Choices belong to a histogram or a phase, so a test sets the number
// first and then the choice for it.
class NewInputTest : public ModelEditorTest {
protected:
  void SetUp() override {
    ModelEditorTest::SetUp();
    // Every preset is blanked first, so only the four set below have content. The wizard's list
    // counts from 0: item 2 is preset 3.
    for (const TInstrumentNo i : Instruments.Numbers()) Instruments[i] = TInstrument{};
    Instruments[1] = BuiltInInstrument();
    Instruments[2].Title = "Time of flight";
    Instruments[2].Radiation = 2;
    Instruments[2].Profile = profJorgensenTOF;
    Instruments[3].Title = "Neutrons";
    Instruments[3].Radiation = 1;
    Instruments[4].Title = "Unknown radiation";
    // A radiation the wizard has no kind for; KindsFollowTypeAndPresetRadiation reaches it as item
    // 3.
    Instruments[4].Radiation = 7;
    Form = std::make_unique<TFormNewInput>(nullptr);
  }
  void TearDown() override {
    Form.reset();
    ModelEditorTest::TearDown();
  }
  // Runs the wizard with the steps and OK; its modal result.
  int Run(const std::function<void()>& steps) {
    // The responder has to be in place before ShowModal, which returns only when the form closes.
    // The steps therefore run inside the callback, while the form is showing.
    TModalResponder modal;
    modal.Do([&](TCustomForm* f) {
      steps();
      Click(Form->ButtonOK, 5, 5);
      return f->ModalResult();
    });
    return Form->ShowModal();
  }
  std::unique_ptr<TFormNewInput> Form;
};

TEST_F(NewInputTest, DefaultsGiveOneDataHistogramFromPresetOneAndOnePhaseWithOneAtom) {
  // An old name is planted so that the empty name expected below shows the wizard cleared it.
  InputFileName = "/somewhere/old.inp";
  EXPECT_EQ(Run([] {}), mrOk);
  ASSERT_NE(Model, nullptr);
  EXPECT_TRUE(Model->Loaded);
  EXPECT_TRUE(InputFileName.empty()) << "the new model has no file yet";
  EXPECT_TRUE(ModelChanged);
  ASSERT_EQ(Model->HistogramCount(), 1);
  ASSERT_EQ(Model->PhaseCount(), 1);
  EXPECT_EQ(Model->Histogram(THistogramNo(1))->Job, jobXrayData);
  EXPECT_EQ(Model->Histogram(THistogramNo(1))->Profile, profPseudoVoigtHoward);
  EXPECT_EQ(Model->Phase(TPhaseNo(1))->AtomCount(), 1);
  EXPECT_EQ(Model->Phase(TPhaseNo(1))->CalcMethod, 0);
  // The phase's Gam0 comes from the gamma of preset 1, not from the default of a new sample.
  EXPECT_FLOAT_EQ(Model->FindSample(THistogramNo(1), TPhaseNo(1))->Gam0, 0.2f);
  ExpectMatchesInputGolden(Written(), "new_input.inp");

  // A second run starts from the defaults again and replaces the model.
  EXPECT_EQ(Run([&] {
              // The same form object is shown a second time, so these values must be set again on
              // each showing.
              EXPECT_EQ(Form->seNumberHistograms->Value(), 1);
              EXPECT_EQ(Form->cbHistogramtype->Text(), "data file");
              EXPECT_EQ(Form->cbInstruments->Text(), "Cu Ka X-ray machine");
              // Blank presets are listed too, which keeps an item's index one below its preset
              // number.
              EXPECT_EQ(Form->cbInstruments->Items()->Count(), 20);
              // A preset that is not set is offered as such.
              EXPECT_EQ(Form->cbInstruments->Items()->Strings(4), "Instrument 5 not set");
            }),
            mrOk);
  EXPECT_EQ(Model->HistogramCount(), 1);
}

TEST_F(NewInputTest, SetCopiesTheShownChoicesFromTheShownHistogramOn) {
  Run([&] {
    Form->seNumberHistograms->SetValue(5);
    Form->seHistogramNumber->SetValue(2);
    Form->cbInstruments->UserSelected(2);  // neutrons, kept for histogram 2 only
    Form->seHistogramNumber->SetValue(3);
    Form->cbHistogramtype->UserSelected(0);
    Form->cbInstruments->UserSelected(1);  // time of flight
    // Copies the type and preset shown for histogram 3 to histograms 4 and 5; 1 and 2 lie before
    // it and keep theirs.
    Click(Form->Button1, 5, 5);
    Form->seHistogramNumber->SetValue(5);
    EXPECT_EQ(Form->cbHistogramtype->Text(), "calculation") << "histogram 5 shows the copied choice";
    Form->seHistogramNumber->SetValue(1);
    EXPECT_EQ(Form->cbHistogramtype->Text(), "data file");
  });
  ASSERT_EQ(Model->HistogramCount(), 5);
  // Histogram 1 keeps the defaults, 2 changes only its preset and so stays a data file, and 3 to 5
  // share calculation with time of flight.
  const THistogramJob jobs[5] = {jobXrayData, jobNeutronData, jobTOFCalc, jobTOFCalc, jobTOFCalc};
  for (const THistogramNo h : Model->HistogramNumbers())
    EXPECT_EQ(Model->Histogram(h)->Job, jobs[h.Index()]) << "histogram " << h;
  EXPECT_EQ(Model->Histogram(THistogramNo(3))->Profile, profJorgensenTOF);
  EXPECT_EQ(Model->Histogram(THistogramNo(1))->Profile, profPseudoVoigtHoward);
}

// The wizard's phases take the peak shape of each histogram's instrument; a
// phase added afterwards (New or a CIF in the Phases window) starts from the
// values of a new sample.
TEST_F(NewInputTest, OnlyTheWizardsPhasesTakeTheInstrumentShape) {
  // Six different values, each exact in binary, so a swapped or skipped field shows and no
  // rounding enters the comparison.
  Instruments[3].U = 0.5;
  Instruments[3].V = -0.25;
  Instruments[3].W = 0.125;
  Instruments[3].gamma = 0.75;
  Instruments[3].Asym1 = 0.0625;
  Instruments[3].Asym2 = 0.03125;
  Run([&] {
    Form->seNumberHistograms->SetValue(2);
    Form->seHistogramNumber->SetValue(2);
    Form->cbInstruments->UserSelected(2);
  });
  ASSERT_EQ(Model->HistogramCount(), 2);
  // Adds phase 2 without the wizard; it gets a sample for each of the two histograms.
  Model->NewPhase();
  ASSERT_EQ(Model->PhaseCount(), 2);
  for (const THistogramNo h : Model->HistogramNumbers()) {
    SCOPED_TRACE(h);
    // Histogram 1 was left on the default preset 1, while histogram 2 chose item 2, which is
    // preset 3.
    const TInstrument& preset = h == THistogramNo(1) ? Instruments[1] : Instruments[3];
    const TSample* first = Model->FindSample(h, TPhaseNo(1));
    const TSample* added = Model->FindSample(h, TPhaseNo(2));
    ASSERT_TRUE(first && added);
    // The four arrays below list the fields in one order, so index k means the same field in each;
    // the preset's gamma pairs with the sample's Gam0.
    const float expected[6] = {float(preset.U),     float(preset.V),     float(preset.W),
                               float(preset.gamma), float(preset.Asym1), float(preset.Asym2)};
    // The defaults are read from a new sample rather than written as numbers, so the test follows
    // them if they change.
    const TSample fresh;
    const float defaults[6] = {fresh.U, fresh.V, fresh.W, fresh.Gam0, fresh.Asym1, fresh.Asym2};
    const float got[6] = {added->U, added->V, added->W, added->Gam0, added->Asym1, added->Asym2};
    const float firsts[6] = {first->U, first->V, first->W, first->Gam0, first->Asym1, first->Asym2};
    for (int k = 0; k < 6; ++k) {
      EXPECT_FLOAT_EQ(got[k], defaults[k]) << "value " << k;
      EXPECT_FLOAT_EQ(firsts[k], expected[k]) << "value " << k;
    }
  }
}

TEST_F(NewInputTest, KindsFollowTypeAndPresetRadiation) {
  struct TCase {
    int Preset;  // item of the instrument list
    int Type;    // 0 calculation, 1 data file
    THistogramJob Job;
  };
  // With the unknown radiation of item 3 the job is an X-ray calculation even when a data file is
  // chosen.
  const TCase cases[] = {{0, 1, jobXrayData}, {0, 0, jobXrayCalc}, {2, 1, jobNeutronData}, {2, 0, jobNeutronCalc},
                         {1, 1, jobTOFData},  {1, 0, jobTOFCalc},  {3, 1, jobXrayCalc},    {3, 0, jobXrayCalc}};
  for (const TCase& c : cases) {
    Run([&] {
      // Both choices are made on each pass, so no case rests on what the one before left in the
      // form.
      Form->cbHistogramtype->UserSelected(c.Type);
      Form->cbInstruments->UserSelected(c.Preset);
    });
    EXPECT_EQ(Model->Histogram(THistogramNo(1))->Job, c.Job) << "preset " << c.Preset << " type " << c.Type;
  }
}

TEST_F(NewInputTest, PhasesAreStructuresWithTheirAtomsOrExtractions) {
  Run([&] {
    Form->seNumberPhases->SetValue(3);
    Form->sePhaseNumber->SetValue(2);
    Form->cbStructure->UserSelected(1);
    // An extraction has no atoms, so the count drops to 0 and is locked; going to phase 3, still a
    // structure, unlocks it.
    EXPECT_FALSE(Form->seAtoms->Enabled());
    EXPECT_EQ(Form->seAtoms->Value(), 0);
    Form->sePhaseNumber->SetValue(3);
    EXPECT_TRUE(Form->seAtoms->Enabled());
    Form->seAtoms->SetValue(4);
    // Leaving phase 3 and coming back shows that the structure choice and the atom count are kept
    // per phase.
    Form->sePhaseNumber->SetValue(2);
    EXPECT_EQ(Form->cbStructure->Text(), "an extraction");
    Form->sePhaseNumber->SetValue(3);
    EXPECT_EQ(Form->seAtoms->Value(), 4);
  });
  ASSERT_EQ(Model->PhaseCount(), 3);
  EXPECT_EQ(Model->Phase(TPhaseNo(1))->AtomCount(), 1);
  EXPECT_EQ(Model->Phase(TPhaseNo(2))->AtomCount(), 0);
  EXPECT_EQ(Model->Phase(TPhaseNo(2))->CalcMethod, 1);
  EXPECT_EQ(Model->Phase(TPhaseNo(3))->AtomCount(), 4);
  EXPECT_EQ(Model->Phase(TPhaseNo(3))->CalcMethod, 0);
  // One sample for each pair of histogram and phase: 1 histogram times 3 phases gives 3.
  EXPECT_EQ(static_cast<int>(Model->Samples.size()), 3);
}

TEST_F(NewInputTest, CancelLeavesTheModel) {
  Load("xray-cw.inp");
  const std::string before = Written();
  TModalResponder modal;
  modal.Do([&](TCustomForm*) {
    // A choice is changed first, so that Cancel has something to discard.
    Form->seNumberHistograms->SetValue(3);
    Click(Form->Button2, 5, 5);
    return mrCancel;
  });
  EXPECT_EQ(Form->ShowModal(), mrCancel);
  EXPECT_EQ(Written(), before);
  EXPECT_EQ(InputFileName, Input);
}

// Starts each test with a loaded model whose file is a copy in a temporary directory. Before holds
// that file's bytes, to show later whether anything wrote to it.
class NewCommandTest : public mainwindowtest::MainWindowTest {
protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    Create();
    FormNewInput.StandIn(new TFormNewInput(nullptr));
    ASSERT_TRUE(CopyFile(SourceDir() + "examples/xray-cw.inp", Dir.File("old.inp"), false));
    Old = Dir.File("old.inp");
    Form->ProcessFile(Old);
    ASSERT_TRUE(Model && Model->Loaded);
    Before = TTempDir::Read(Old);
  }
  void TearDown() override {
    // The wizard was created without an owner, so the fixture deletes it, before the main window's
    // own teardown.
    delete FormNewInput.Made();
    MainWindowTest::TearDown();
  }
  TTempDir Dir;
  std::string Old, Before;
};

TEST_F(NewCommandTest, NewAsksToSaveAndNeverSavesTheNewModelOverTheOldFile) {
  TDialogResponder dialogs;
  // The title below is written straight into the model, so the changed flag is raised by hand to
  // make New ask.
  ModelChangedForTests = true;
  Model->Title = "Changed but not saved";
  {
    TModalResponder modal;
    dialogs.Answer(mrCancel);
    Form->actNew->Execute();
    EXPECT_EQ(modal.Count(), 0) << "Cancel: no wizard";
  }
  EXPECT_EQ(dialogs.Last().Text, "Save Input File?");
  EXPECT_EQ(Model->Title, "Changed but not saved");

  {
    // No: the wizard builds the new model; the save dialog is cancelled.
    TModalResponder modal;
    modal.Do([](TCustomForm* f) {
      Click(static_cast<TFormNewInput*>(f)->ButtonOK, 5, 5);
      return f->ModalResult();
    });
    TCommonDialogResponder files;
    // Returning false stands for a cancelled dialog: the new model stays in place, unnamed and
    // still marked as changed.
    files.Do([](TCommonDialog*) { return false; });
    dialogs.Clear();
    dialogs.Answer(mrNo);
    Form->actNew->Execute();
    EXPECT_EQ(files.Count(), 1) << "Save As follows the wizard";
  }
  EXPECT_EQ(Model->Title, "A New refinement");
  // The empty name is what makes the later Save ask for a file instead of reusing the old one.
  EXPECT_TRUE(InputFileName.empty());
  EXPECT_TRUE(ModelChanged);
  EXPECT_EQ(TTempDir::Read(Old), Before);

  // A later Save asks for a name rather than writing over the old file.
  {
    TCommonDialogResponder files;
    files.Do([&](TCommonDialog* d) {
      // Fills in the name as a user would; returning true then accepts the dialog.
      dynamic_cast<TSaveDialog*>(d)->FileName = Dir.File("new.inp");
      return true;
    });
    Form->actSave->Execute();
    EXPECT_EQ(files.Count(), 1);
  }
  EXPECT_EQ(TTempDir::Read(Old), Before);
  EXPECT_EQ(InputFileName, Dir.File("new.inp"));
  EXPECT_FALSE(ModelChanged);
  // Finding the new title in the file shows that the wizard's model was written, not the one it
  // replaced.
  EXPECT_NE(TTempDir::Read(Dir.File("new.inp")).find("A New refinement"), std::string::npos);
}

}  // namespace
