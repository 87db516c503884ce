// A histogram's profile fits its kind at every door that sets one: the sample
// window, the histograms window, the input file, the importers, the new-input
// wizard, the macro language and the start of a refinement.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/editors/histogramwindow.h"
#include "app/editors/newinputwizard.h"
#include "app/editors/samplewindow.h"
#include "app/state/programstate.h"
#include "app/text/macrofunctions.h"
#include "basic/host_interface.h"
#include "model/dwbsimport.h"
#include "model/fullprofimport.h"
#include "modelchanged.h"
#include "modelpagetest.h"
#include "platform/rtl/dynlib.h"
#include "platform/rtl/sysinfo.h"
#include "refinement/refine.h"
#include "support/tempdir.h"

namespace {

using guitest::TModalResponder;

// Gives the tests a scratch folder and two ways to make a misfit input: an importer's fixture
// patched to time of flight, and the X-ray example saved with a time-of-flight profile.
class ProfileFitTest : public modelpagetest::ModelPageTest {
protected:
  void TearDown() override {
    // The macro case leaves its TRefine in the program-wide Refinement, so it is freed here. In a
    // test that set none, deleting null does nothing.
    delete Refinement;
    Refinement = nullptr;
    ModelPageTest::TearDown();
  }
  // A fixture of the importers' tests with the histogram line's kind set to 4 (time of flight).
  std::string TimeOfFlight(const std::string& fixture, int line) {
    std::string text = TTempDir::Read(modelpagetest::SourceDir() + "tests/model/import/" + fixture);
    std::size_t at = 0;
    for (int i = 1; i < line; ++i) at = text.find('\n', at) + 1;
    const std::size_t digit = text.find_first_not_of(' ', at);
    // One character replaces one character, so the columns of a fixed-layout fixture stay where
    // they were.
    text[digit] = '4';
    return Dir.Write(fixture, text);
  }
  // The example with histogram 1's profile and kind set, written as an input file.
  std::string Misfit(const std::string& name) {
    Load("xray-cw.inp");
    // Set straight in the model, past the windows that would refuse it. The kind stays X-ray, and
    // the model in memory keeps the misfit after the file is written.
    Model->Histogram(THistogramNo(1))->Profile = profJorgensenTOF;
    const std::string file = Dir.File(name);
    TDialogResponder quiet;
    // EXPECT and not ASSERT, because a fatal assertion can't be used in a function that returns a
    // value.
    EXPECT_TRUE(Model->WriteInputFile(file));
    return file;
  }

  TTempDir Dir;
};

// Each case drives one door and is then compared on three things: the dialogs shown, and histogram
// 1's profile and kind afterwards. Some doors refuse the change, others keep the misfit and only
// report it, and the importers must end on a fitting pair without a word.
TEST_F(ProfileFitTest, AProfileThatDoesNotFitTheHistogramsKindIsRefusedOrSaidAtEveryDoor) {
  // The core sentence is the same at each door; the cases add the file name before it or the
  // door's own advice after it.
  const std::string tofForXray =
      "The profile Jorgensen (TOF) does not fit histogram 1 (X-ray CW): it is for Neutron TOF histograms only.";
  const std::string xrayForTof =
      "The profile Pseudo-Voigt (How. Asym) does not fit histogram 1 (Neutron TOF): it is for X-ray CW, Neutron CW "
      "and Energy Dispersive histograms only.";
  const std::string chooseInSample = " Choose one that fits in the Sample window before refining.";
  struct TCase {
    const char* Door;
    std::function<void()> Act;
    // Compared whole and in order; an empty list means that no dialog may appear.
    std::vector<std::string> Said;
    TProfile Profile;  // histogram 1's afterwards
    THistogramJob Job;
  };
  const TCase cases[] = {
      {"sample window: the time-of-flight profile for an X-ray histogram, OK",
       [&] {
         Load("xray-cw.inp");
         TFormSample form(nullptr);
         form.ShowFor(*Model->Histogram(THistogramNo(1)));
         form.ProfileComboBox->UserSelected(ProfileRow(profJorgensenTOF));
         form.Button1Click(&form);
         EXPECT_TRUE(form.Visible()) << "the window stays";
       },
       {tofForXray + " Choose a profile for X-ray CW histograms."},
       profPseudoVoigtHoward,
       jobXrayData},
      {"sample window: an angle profile for a time-of-flight histogram, OK",
       [&] {
         Load("xray-cw.inp");
         // Kind and profile are set together so that the window opens on a fitting pair; the
         // refused choice must leave this profile in place.
         Model->Histogram(THistogramNo(1))->Job = jobTOFData;
         Model->Histogram(THistogramNo(1))->Profile = profJorgensenTOF;
         TFormSample form(nullptr);
         form.ShowFor(*Model->Histogram(THistogramNo(1)));
         form.ProfileComboBox->UserSelected(ProfileRow(profPseudoVoigtHoward));
         form.Button1Click(&form);
       },
       {xrayForTof + " Choose a profile for Neutron TOF histograms."},
       profJorgensenTOF,
       jobTOFData},
      {"sample window: the time-of-flight profile for a time-of-flight histogram, OK",
       [&] {
         Load("xray-cw.inp");
         // Only the kind is changed, so the window opens on a misfit, and choosing the fitting
         // profile must clear it without a message.
         Model->Histogram(THistogramNo(1))->Job = jobTOFData;
         TFormSample form(nullptr);
         form.ShowFor(*Model->Histogram(THistogramNo(1)));
         form.ProfileComboBox->UserSelected(ProfileRow(profJorgensenTOF));
         form.Button1Click(&form);
       },
       {},
       profJorgensenTOF,
       jobTOFData},
      {"histograms window: the kind changed to time of flight, OK",
       [&] {
         Load("xray-cw.inp");
         THistogramForm form(nullptr);
         form.Show();
         // Unlike the sample window, this door keeps the change: the kind becomes time of flight,
         // the old profile stays, and the user is told to choose another.
         form.cbType->UserSelected(2);
         form.ButtonOKClick(&form);
       },
       {xrayForTof + chooseInSample},
       profPseudoVoigtHoward,
       jobTOFData},
      {"input file read",
       [&] {
         const std::string file = Misfit("misfit.inp");
         // Emptied first, so that the misfit found afterwards comes from the file and not from
         // what Misfit left in memory.
         Model->Reset();
         EXPECT_TRUE(Model->ReadInputFile(file));
       },
       {"misfit.inp: " + tofForXray + chooseInSample},
       profJorgensenTOF,
       jobXrayData},
      {"start of a refinement",
       [&] {
         // The returned path isn't needed: the run takes the misfit model still in memory.
         Misfit("start.inp");
         TRefine refine;
         refine.Model = Model;
         refine.DataFileName = modelpagetest::SourceDir() + "examples/xray-cw.dat";
         refine.BaseName = Dir.File("start");
         refine.StartRefinement();
         EXPECT_EQ(refine.LastError, 45);
       },
       {"Error: Illegal jobtype. " + tofForXray + " Choose one for X-ray CW histograms in the Sample window."},
       profJorgensenTOF,
       jobXrayData},
      {"macro: OPENRIETVELD and STARTRIETVELD",
       [&] {
         Misfit("macro.inp");
         Dir.Write("macro.dat", TTempDir::Read(modelpagetest::SourceDir() + "examples/xray-cw.dat"));
         ModelChangedForTests = false;
         ResetMacroState();
         // The program-wide object, unlike the local one of the case before; TearDown frees it.
         Refinement = new TRefine();
         TSBasic basic;
         TSBStringsSource source;
         TSBMessageText panel;
         TMacroHooks hooks;
         std::vector<std::string> out;
         hooks.WriteLine = [&](const std::string& s) { out.push_back(s); };
         RegisterMacroFunctions(basic, hooks, mhMacroWindow);
         basic.SetSource_Memo(&source);
         basic.SetMessage_Panel(&panel);
         // Named without the extension, the run takes the data file beside it.
         source.SetText("WRITE(OPENRIETVELD(\"" + Dir.File("macro") + "\"))\nWRITE(STARTRIETVELD())");
         ASSERT_EQ(basic.Compile(), 0) << panel.Caption();
         ASSERT_EQ(basic.Run(), 0) << panel.Caption();
         // Opening succeeds with 0 although the profile does not fit; starting gives 45, the same
         // error as the direct run. The only dialog expected is the one from opening, so the
         // refused start shows in its return value alone.
         EXPECT_EQ(out, (std::vector<std::string>{"0", "45"}));
       },
       {"macro.inp: " + tofForXray + chooseInSample},
       profJorgensenTOF,
       jobXrayData},
      {"DWBS import of a time-of-flight histogram",
       [&] {
         // No Load here: the importers work on the model the case before left, so the expected
         // profile and kind must come from the import.
         EXPECT_TRUE(ImportDWBS(*Model, Dir.Write("tof.dwb",
                                                  "Time of flight\n   4   4   0   0   0   0\n0000000000\n"
                                                  "  1.5406  1.5406  0.0000  0.0000  7.0000  0.0000  0.0000 20.0000\n"
                                                  "  300.100.900.900.900.90  5.0000  0.0200 80.0000\n"
                                                  "       2\n  0.0100\n   11.00\n"
                                                  "  10.0000   2.0000   0.0000   0.0000   0.0000   0.0000\n"
                                                  "    21.00     0.00     0.00     0.00     0.00     0.00\n")));
       },
       {},
       profJorgensenTOF,
       jobTOFData},
      {"fixed-layout Fullprof import of a time-of-flight histogram",
       [&] { EXPECT_TRUE(ImportFullprof(*Model, TimeOfFlight("fixed.pcr", 2))); },
       {},
       profJorgensenTOF,
       jobTOFData},
      {"free-layout Fullprof import of a time-of-flight histogram",
       [&] { EXPECT_TRUE(ImportFullprof(*Model, TimeOfFlight("free.pcr", 5))); },
       {},
       profJorgensenTOF,
       jobTOFData},
      {"new-input wizard: an instrument whose profile does not fit its radiation",
       [&] {
         Load("xray-cw.inp");
         // The instrument table is shared by the whole program, so the entry is put back at the
         // end of the case. The checks between are non-fatal and can't skip that.
         const TInstrument saved = Instruments[5];
         Instruments[5] = TInstrument{};
         Instruments[5].Title = "TOF profile on an X-ray tube";
         Instruments[5].Profile = profJorgensenTOF;
         TFormNewInput form(nullptr);
         TModalResponder modal;
         // Set up before ShowModal, which does not return until the window is done; the steps run
         // while it is open.
         modal.Do([&](TCustomForm* f) {
           form.cbHistogramtype->UserSelected(1);
           // The list counts from 0 and the table from 1, so item 4 is Instruments[5].
           form.cbInstruments->UserSelected(4);
           form.ButtonOKClick(&form);
           return f->ModalResult();
         });
         EXPECT_NE(form.ShowModal(), mrOk) << "the wizard stays";
         Instruments[5] = saved;
       },
       {tofForXray +
        " It is the profile of the instrument \"TOF profile on an X-ray tube\": choose another instrument, or "
        "another profile for it in the Preferences."},
       profPseudoVoigtHoward,
       jobXrayData},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Door);
    // A new responder for each case, so that no case sees the dialogs of another.
    TDialogResponder dialogs;
    c.Act();
    EXPECT_EQ(dialogs.Texts(), c.Said);
    // Fatal, since the checks below and the later cases use the model.
    ASSERT_NE(Model, nullptr);
    ASSERT_GE(Model->HistogramCount(), 1);
    EXPECT_EQ(Model->Histogram(THistogramNo(1))->Profile, c.Profile);
    EXPECT_EQ(Model->Histogram(THistogramNo(1))->Job, c.Job);
  }
  // The table itself: each profile fits the kinds of its width model, as the engine takes them.
  for (const TProfileInfo& row : ProfileRows)
    for (int n = JobNumber(jobXrayData); n <= JobNumber(jobEDCalc); ++n) {
      const THistogramJob job = JobFromNumber(n);
      // True when both sides are time of flight or neither is. Jorgensen with X-ray gives true ==
      // false, no fit; an angle profile with X-ray gives false == false, a fit.
      EXPECT_EQ(ProfileFitsJob(row.Profile, job), (row.Width == TWidthModel::TimeOfFlight) == IsTimeOfFlightJob(job))
          << row.Caption << " job " << n;
    }
  // ProfileEnd must be refused even with an ordinary kind, and so must job number 8 with an
  // ordinary profile.
  EXPECT_FALSE(ProfileFitsJob(ProfileEnd, jobXrayData));
  EXPECT_FALSE(ProfileFitsJob(profPseudoVoigtRiet, JobFromNumber(8)));
}

}  // namespace
