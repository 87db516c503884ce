// Every error code of the engine reaches the user with what it concerns: the
// file, histogram, phase, atom, sample or parameter the model shows the
// engine refused, or the engine and its call where only the engine knows.
// Codes the stand-in engine gives are brought about by a model it refuses
// so; the others are answered by the test engine.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "model/profiles.h"
#include "model/rietclass.h"
#include "platform/rtl/dynlib.h"
#include "platform/rtl/sysinfo.h"
#include "refinement/refine.h"
#include "support/dialogresponder.h"
#include "support/fakeengine.h"
#include "support/tempdir.h"
#include "support/testremoval.h"

namespace {

std::string Examples() {
  const char* source = std::getenv("ZELVORA_SOURCE_DIR");
  return std::string(source ? source : "../..") + "/examples/";
}

struct TErrorCase {
  int Code;
  // The test engine's setting that answers with the code ("startError",
  // "iterationError", "closeError", or another result), or nullptr: the
  // stand-in engine refuses the model as Spoil leaves it.
  const char* Answer;
  std::function<void(TRietveld&, TRefine&)> Spoil;
  std::string Object;  // what the message names
};

TEST(EngineErrors, EveryCodeNamesWhatItConcerns) {
  const bool real = std::filesystem::exists(zv_sysinfo::ProgramFolder() + LibraryFileName("zudezez.dll"));
  auto none = [](TRietveld&, TRefine&) {};
  auto calculated = [](TRietveld& m, float start, float stop, float step) {
    THistogram& h = *m.Histogram(THistogramNo(1));
    h.Job = jobXrayCalc;
    h.Start = THistogramX(start);
    h.Stop = THistogramX(stop);
    h.Step = step;
  };
  // The test engine's name, as the binding names it, stands for ENGINE.
  const std::string engine = "said by the refinement engine ENGINE at the start of the run";
  const std::vector<TErrorCase> cases = {
      // The stand-in engine's own refusals of a model.
      {6, nullptr, [](TRietveld&, TRefine& r) { r.DataFileName = "/no/such/folder/pattern"; },
       "/no/such/folder/pattern"},
      {24, nullptr, [](TRietveld& m, TRefine&) { m.Histogram(THistogramNo(1))->Background.Kind = bkDataFile; },
       "xray-cw.dat.bkg of histogram 1 (X-ray CW)"},
      {45, nullptr, [](TRietveld& m, TRefine&) { m.Histogram(THistogramNo(1))->Wavelength1 = 0; },
       "Histogram 1 (X-ray CW) has the wavelength 0"},
      {46, nullptr, [](TRietveld& m, TRefine&) { m.FindSample(THistogramNo(1), TPhaseNo(1))->W = 1e6f; },
       "the peaks of histogram 1 (X-ray CW"},
      {47, nullptr,
       [](TRietveld& m, TRefine&) {
         TPhase& p = *m.Phase(TPhaseNo(1));
         p.A = p.B = p.C = 900;
         p.SpaceGroup = "P 1";
       },
       "the reflections of phase 1"},
      {48, nullptr, [&](TRietveld& m, TRefine&) { calculated(m, 0, 9000, 0.001f); },
       "histogram 1 (X-ray CW) (a calculated range 0 .. 9000 in steps of 0.001)"},
      {49, nullptr, [](TRietveld& m, TRefine&) { m.Phase(TPhaseNo(1))->A = 0.05f; }, "a of phase 1 is 0.05"},
      {50, nullptr, [](TRietveld& m, TRefine&) { m.Phase(TPhaseNo(1))->Atom(TAtomNo(1))->AtomType = "XX  "; },
       "the type of atom 1 (Sr1) of phase 1"},
      {51, nullptr, [](TRietveld& m, TRefine&) { m.Phase(TPhaseNo(1))->SpaceGroup = "Q 9 9 9"; },
       "the space group \"Q 9 9 9\" of phase 1"},
      {52, nullptr, [&](TRietveld& m, TRefine&) { calculated(m, 1, 2, 0.01f); }, "the range of histogram 1"},
      {53, nullptr,
       [](TRietveld& m, TRefine&) {
         TSample& s = *m.FindSample(THistogramNo(1), TPhaseNo(1));
         s.PO = 0.5f;
         s.POH = s.POK = s.POL = 0;
       },
       "the sample of phase 1"},
      {54, nullptr,
       [](TRietveld& m, TRefine&) {
         m.Histogram(THistogramNo(1))->Profile = profPseudoVoigtFCJ;
         m.FindSample(THistogramNo(1), TPhaseNo(1))->Asym1 = -1;
       },
       "the asymmetry S/L -1 must not be negative"},
      {56, nullptr, [](TRietveld& m, TRefine&) { m.Phase(TPhaseNo(1))->Atom(TAtomNo(1))->B = 1e5f; },
       "B of atom 1 (Sr1) in phase 1"},
      {60, nullptr,
       [](TRietveld& m, TRefine&) {
         zv_model::TBackGround& b = m.Histogram(THistogramNo(1))->Background;
         b.Kind = bkAmorphous;
         b.Coefficients[1] = 5;
         b.Coefficients[2] = 0;
       },
       "the background of histogram 1 (X-ray CW): B1 (an amplitude, 5) has no distance"},
      {61, nullptr,
       [](TRietveld& m, TRefine&) {
         zv_model::TBackGround& b = m.Histogram(THistogramNo(1))->Background;
         b.Kind = bkUserPoints;
         b.ClearPoints(TTestRemoval::Consent());
         b.AddPoint(40, 1);
         b.AddPoint(30, 2);
         b.AddPoint(40, 3);
       },
       "the background of histogram 1 (X-ray CW): points 2 and 3 both lie at x 40"},
      {80, nullptr, [&](TRietveld& m, TRefine&) { calculated(m, 10, 150, 0); }, "histogram 1 (X-ray CW"},
      {reNotLoaded, nullptr, none, "the refinement engine libzudezez.so is not loaded"},
      // What only the engine knows, answered by the test engine.
      {1, "startError", none, "the work input file "},
      {2, "startError", none, ".out"},
      {3, "startError", none, "the work folder "},
      {4, "startError", none, ".dst and "},
      {5, "closeError", none, ".lbl"},
      {10, "startError", none, "the one histogram of the model"},
      {21, "startError", none, "the data file (none named) of histogram 1 (X-ray CW)"},
      {22, "startError", none, "the data file (none named) of histogram 1 (X-ray CW)"},
      {23, "startError", none, "the data file (none named) of histogram 1 (X-ray CW)"},
      {31, "startError", none, "the work input file "},
      {32, "startError", none, "the work input file "},
      {33, "startError", none, "the work input file "},
      {34, "startError", none, "the work input file "},
      {35, "startError", none, "the one histogram of the model"},
      {41, "startError", none, "the 0 excluded regions of histogram 1"},
      {43, "startError", none, "the 0 scattering factors of histogram 1"},
      {44, "startError", none, "the 2 refined parameters"},
      {70, "startError", none, "the Le Bail file "},
      {71, "iterationError", none, "the Le Bail file "},
      {100, "startError", none, "IRS 1500, IDSZ 8000, NIPOI 0"},
      {101, "closeError", none, "IRS 1500, IDSZ 8000, NIPOI 0"},
      {reUnstable, "rp", none, "the agreement factors of histogram 1 are not numbers (in cycle 1)"},
      {reUnstable, "par2Value", none, "H  1: Background 12 is not a number (in cycle 1)"},
      {499, "startError", none, engine},
      {500, "startError", none, engine},
      {501, "startError", none, engine},
      {502, "startError", none, engine},
      {503, "startError", none, engine},
      {504, "startError", none, engine},
      {900, "iterationError", none, "said by the refinement engine ENGINE in cycle 1"},
      {999, "startError", none, engine},
  };
  // Every code of the binding's table, and one it has no text for, is tried.
  std::set<int> tried;
  for (const TErrorCase& c : cases) tried.insert(c.Code);
  for (int code : EngineErrorCodes()) EXPECT_TRUE(tried.count(code)) << "no case for error " << code;

  for (const TErrorCase& c : cases) {
    SCOPED_TRACE("error " + std::to_string(c.Code) + (c.Answer ? std::string(", ") + c.Answer : ""));
    if (!c.Answer && !real) GTEST_SKIP() << "the engine library is not built";
    TTempDir dir;
    TDialogResponder dialogs;
    TRietveld model;
    TRefine refine;
    refine.Model = &model;
    std::unique_ptr<TFakeEngine> fake;
    if (c.Answer) {
      fake = std::make_unique<TFakeEngine>("engine");
      refine.LibraryName = fake->Name();
      model.Title = "Errors";
      model.NewHistogram();
      TPhase* phase = model.NewPhase();
      phase->AddAtom(TAtom());
      model.Parameters.AddParameter(HistogramParam(THistogramNo(1), Offset(hpBackground0, 12)), 11);
      model.Parameters.AddParameter(AtomParam(TPhaseNo(1), TAtomNo(1), apX), -21);
    } else {
      ASSERT_TRUE(model.ReadInputFile(Examples() + "xray-cw.inp"));
      refine.DataFileName = Examples() + "xray-cw.dat";
      refine.BaseName = dir.File("xray");
    }
    c.Spoil(model, refine);
    const std::string answer = c.Answer ? c.Answer : "";
    const bool atStart = answer == "startError" || (!c.Answer && c.Code != reNotLoaded);
    if (answer == "startError") fake->Set("startError", c.Code);
    if (c.Code != reNotLoaded) refine.StartRefinement();
    if (!atStart) {
      ASSERT_EQ(refine.LastError, 0) << (dialogs.Count() ? dialogs.Last().Text : "");
      if (answer == "iterationError") fake->Set("iterationError", c.Code);
      if (answer == "rp") fake->Set("rp", std::numeric_limits<double>::quiet_NaN());
      if (answer == "par2Value") fake->Set("par2Value", std::numeric_limits<double>::quiet_NaN());
      if (answer == "closeError") fake->Set("closeError", c.Code);
      refine.RunCycle();
      if (answer == "closeError") refine.FinishRefinement(true);
    }
    EXPECT_EQ(refine.LastError, c.Code);
    ASSERT_EQ(dialogs.Count(), 1u) << "one message";
    const std::string shown = dialogs.Last().Text;
    std::string text = ShownErrorText(c.Code);
    while (!text.empty() && text.back() == '.') text.pop_back();
    EXPECT_EQ(shown.rfind(text, 0), 0u) << shown;
    std::string object = c.Object;
    if (const std::size_t at = object.find("ENGINE"); at != std::string::npos)
      object.replace(at, 6, "libzvfake_engine.so");
    EXPECT_NE(shown.find(object), std::string::npos) << shown;
    // A message names the library file there is, not the settings' Windows name.
    EXPECT_EQ(shown.find(".dll"), std::string::npos) << shown;
  }
}

}  // namespace

namespace {

// An unstable cycle is said with what the engine's listing gives as its
// cause, the parameter and why, not as all the refined parameters: by the
// engine itself (a width term no peak has), and by the test engine from a
// listing that names a cause for the cycle, one for another cycle only, or
// none.
TEST(EngineErrors, AnUnstableCycleIsSaidWithTheCauseTheListingGives) {
  const bool real = std::filesystem::exists(zv_sysinfo::ProgramFolder() + LibraryFileName("zudezez.dll"));
  const std::string gam0 = "Cycle 1 failed (error 200): H  1: P  1: Gam-0: it changes the calculated pattern nowhere";
  const struct {
    const char* What;
    const char* Listing;  // nullptr: the engine itself
    std::string Named, NotNamed;
  } cases[] = {
      {"the engine", nullptr, "Uaniso: it changes the calculated pattern nowhere (in cycle 1)", "refined parameters"},
      {"a listing naming the cause", gam0.c_str(), "H  1: P  1: Gam-0: it changes the calculated pattern nowhere",
       "refined parameters"},
      {"a listing naming another cycle's", "\nCycle 3 failed (error 200): H  1: P  1: W\n",
       "the 2 refined parameters (in cycle 1)", "P  1: W"},
      {"a listing naming none", "\nCycle 1\n  histogram 1: Rp 1\n", "the 2 refined parameters (in cycle 1)", "Cycle"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    if (!c.Listing && !real) GTEST_SKIP() << "the engine library is not built";
    TTempDir dir;
    TDialogResponder dialogs;
    TRietveld model;
    TRefine refine;
    refine.Model = &model;
    refine.BaseName = dir.File("run");
    std::unique_ptr<TFakeEngine> fake;
    if (c.Listing) {
      fake = std::make_unique<TFakeEngine>("engine");
      refine.LibraryName = fake->Name();
      model.Title = "Unstable";
      model.NewHistogram();
      model.NewPhase()->AddAtom(TAtom());
      model.Parameters.AddParameter(HistogramParam(THistogramNo(1), Offset(hpBackground0, 12)), 11);
      model.Parameters.AddParameter(AtomParam(TPhaseNo(1), TAtomNo(1), apX), -21);
    } else {
      ASSERT_TRUE(model.ReadInputFile(Examples() + "xray-cw.inp"));
      refine.DataFileName = Examples() + "xray-cw.dat";
      // The direction-dependent width does nothing without a broadening model.
      model.FindSample(THistogramNo(1), TPhaseNo(1))->BroadeningModel = bmNone;
      model.Parameters.SetRefined(SampleParam(THistogramNo(1), TPhaseNo(1), spUaniso), true);
      model.Parameters.Renumber();
    }
    refine.StartRefinement();
    ASSERT_EQ(refine.LastError, 0) << (dialogs.Count() ? dialogs.Last().Text : "");
    if (c.Listing) {
      dir.Write("run.out", std::string("Listing\n") + c.Listing + "\n");
      fake->Set("iterationError", reUnstable);
    }
    refine.RunCycle();
    EXPECT_EQ(refine.LastError, reUnstable);
    ASSERT_EQ(dialogs.Count(), 1u) << "one message";
    const std::string shown = dialogs.Last().Text;
    EXPECT_EQ(shown.rfind("Unstable Refinement - change value/number of parameters: ", 0), 0u) << shown;
    EXPECT_NE(shown.find(c.Named), std::string::npos) << shown;
    EXPECT_EQ(shown.find(c.NotNamed), std::string::npos) << shown;
  }
}

}  // namespace
