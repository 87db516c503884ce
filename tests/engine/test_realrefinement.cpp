// The engine on measured data: the X-ray lead-sulphate experiment
// (PBSO4X.EXP and its data, read where they lie) refined with 33 variables
// on every profile from the file's values to the end, and again from that
// minimum with the cell moved (a cell measured at another temperature);
// and on the Pearson VII profile from the file's own terms as a user
// refines the GSAS file. Skipped, saying so, without the folder of real
// files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "enginetest.h"
#include "model/gsasimport.h"

namespace realrefinement {

std::string RealFilesFolder() {
  if (const char* named = std::getenv("ZELVORA_REAL_FILES"); named && *named) return named;
  const char* source = std::getenv("ZELVORA_SOURCE_DIR");
  return std::string(source ? source : "../..") + "/../shared/real-files";
}

// The terms each profile reads, as a user sets them for a laboratory instrument.
void SetProfileTerms(TRietveld& model, int profile) {
  THistogram* h = model.Histogram(THistogramNo(1));
  h->Profile = ProfileFromNumber(profile);
  TSample* s = model.FindSample(THistogramNo(1), TPhaseNo(1));
  s->Gam2 = 0;
  s->Asym1 = 0.02f;
  if (profile == 2) {
    s->Gam0 = 1.3f;  // Pearson VII exponent
    s->Gam1 = 0.004f;
  } else if (profile == 3 || profile == 5) {
    s->Gam0 = 0.03f;  // Lorentzian FWHM
    s->Gam1 = 0.03f;
  } else {
    s->Gam0 = 0.5f;  // pseudo-Voigt mixing
    s->Gam1 = 0.002f;
  }
  if (profile <= 3) model.AsymLimit = 40;
  if (profile == 6) {
    s->Asym2 = 0.015f;
    s->PO = 1;
    h->HasDisplacement = 0;
    h->Displacement = 0;
  }
}

// Zero, six background terms, scale, a, b, c, U, V, W, the asymmetry, two
// mixing terms and the free coordinates and B of the five atoms (the
// Pearson VII exponent held: refined on these data it runs off).
void Refine(TRietveld& model, int profile) {
  TParameterList& list = model.Parameters;
  for (const auto t : ParamTypes(hpZero, Offset(hpBackground0, 5)))
    list.SetRefined(HistogramParam(THistogramNo(1), t), true);
  for (const auto t : {ppScale, ppA, ppB, ppC}) list.SetRefined(PhaseParam(TPhaseNo(1), t), true);
  for (const auto t : {spU, spV, spW, spAsym1}) list.SetRefined(SampleParam(THistogramNo(1), TPhaseNo(1), t), true);
  if (profile != 2)
    for (const auto t : {spGam0, spGam1}) list.SetRefined(SampleParam(THistogramNo(1), TPhaseNo(1), t), true);
  for (const TAtomNo a : NumbersUpTo<TAtomNo>(4))
    for (const auto t : {apX, apZ, apB}) list.SetRefined(AtomParam(TPhaseNo(1), a, t), true);
  for (const auto t : ParamTypes(apX, apB)) list.SetRefined(AtomParam(TPhaseNo(1), TAtomNo(5), t), true);
  list.Renumber();
}

struct TRunEnd {
  int Cycles = 0, Error = 0;
  bool Converged = false;
  double Rwp = 0;
  int HeldAfterInRangeStart = 0;  // peaks held after a cycle that started with none
  std::string Listing;
};

TRunEnd RunToEnd(TZdEngine& engine, const TTempDir& dir, int most) {
  TRunEnd run;
  const TPattern& pattern = engine.Pattern();
  for (int c = 1; c <= most && !run.Converged; ++c) {
    const bool inRange = c == 1 || pattern.HeldPeaks().Count() == 0;
    int converged = 0;
    run.Error = engine.Iterate(1, c, converged);
    if (run.Error != 0) break;
    if (inRange && c > 1) run.HeldAfterInRangeStart += pattern.HeldPeaks().Count();
    run.Cycles = c;
    run.Converged = converged == 1;
  }
  run.Rwp = pattern.Agreement(THistogramNo(1), engine.Refinement().VariableCount()).Rwp;
  std::ifstream in(dir.File("work.out"));
  std::ostringstream text;
  text << in.rdbuf();
  run.Listing = text.str();
  return run;
}

// A run's end: converged without an error (within its cycles) at Rwp below
// 11.5 %, the Gaussian variance nowhere negative over the histogram's
// points (to a width of 1e-6 degrees), no peak held after a cycle that
// started with none, and a minimum against a bound said in the listing,
// whose last cycle names the bound: the peaks held, the bound the shifts
// met (the Voigts' Gaussian variance near 160 degrees) or a variable held.
void ExpectAtAMinimum(TZdEngine& engine, const TRunEnd& run, const std::string& what) {
  EXPECT_EQ(run.Error, 0) << what << ": " << engine.Problem();
  EXPECT_TRUE(run.Converged) << what << " after " << run.Cycles << " cycles, Rwp " << run.Rwp;
  EXPECT_LT(run.Rwp, 11.5) << what;
  EXPECT_GE(LeastGaussianVariance(engine, THistogramNo(1)), -1e-12) << what;
  EXPECT_EQ(engine.Pattern().HeldPeaks().Gaussian, 0) << what;
  EXPECT_EQ(run.HeldAfterInRangeStart, 0) << what;
  if (run.Converged && engine.Refinement().AgainstBound()) {
    EXPECT_NE(run.Listing.find("The minimum lies against a bound of the peak shapes"), std::string::npos) << what;
    const std::string last = run.Listing.substr(run.Listing.rfind("\nCycle "));
    EXPECT_TRUE(last.find("the shifts met ") != std::string::npos || last.find(" held at ") != std::string::npos ||
                last.find(" not shifted: ") != std::string::npos)
        << what << last;
  }
}

// Every profile, from the file's values and from their minimum with the
// cell moved by -0.2, +0.2 and +0.25 % (a cell measured at another
// temperature): every run ends converged (within 40 cycles) at one minimum,
// within 0.05 Rwp points of the one from the file's values, with the
// Gaussian variance nowhere negative over the histogram's points, never
// holding a peak at a bound after a cycle that started with none; a run
// that ends against a bound says so in its listing. Before the width and
// mixing were bounded, profiles 4 and 6 stopped at Rwp 33 and 32 % from
// the moved cell, flagged converged, and profile 4 from the file broke off
// unstable once its mixing had left 0 .. 1. Before the Gaussian variance
// was bounded, the Voigts (0 and 5) ended 0.35 points higher from the cell
// moved +0.2 %, their variance negative at nearly every peak, and broke off
// unstable on U from +0.25 %.
TEST(RealRefinement, EveryProfileFromTheFileAndFromAMovedCellEndsAtItsMinimum) {
  const std::string folder = RealFilesFolder();
  const std::string experiment = folder + "/gsas-exp/PBSO4X.EXP", data = folder + "/dat/pbsox.dat";
  if (!std::filesystem::is_regular_file(experiment) || !std::filesystem::is_regular_file(data)) {
    if (std::getenv("ZELVORA_REQUIRE_REAL_FILES")) FAIL() << "The real files are missing: " << folder;
    GTEST_SKIP() << "The real files are not there (" << folder << "): nothing was checked.";
  }
  for (int profile = 0; profile <= 6; ++profile) {
    SCOPED_TRACE("profile " + std::to_string(profile));
    TRietveld model;
    {
      TMessageTrap trap;
      ASSERT_TRUE(ImportGSAS(model, experiment));
    }
    if (profile != 0) SetProfileTerms(model, profile);
    Refine(model, profile);
    TTempDir dir;
    TZdEngine engine;
    ASSERT_EQ(StartEngine(engine, model, dir, data), 0);
    const TRunEnd file = RunToEnd(engine, dir, 40);
    ExpectAtAMinimum(engine, file, "from the file's values");
    for (const float moved : {0.998f, 1.002f, 1.0025f}) {
      const std::string what = "from the cell moved x" + std::to_string(moved);
      TTempDir movedDir;
      TZdEngine run;
      {
        TRietveld& at = engine.Model();
        std::vector<float> cell;
        for (const auto t : {ppA, ppB, ppC}) {
          float& value = *at.ValuePtr(PhaseParam(TPhaseNo(1), t), TValueAccess::Write);
          cell.push_back(value);
          value *= moved;
        }
        ASSERT_EQ(StartEngine(run, at, movedDir, data), 0);
        for (const auto t : {ppA, ppB, ppC})
          *at.ValuePtr(PhaseParam(TPhaseNo(1), t), TValueAccess::Write) = cell[t - ppA];
      }
      const TRunEnd end = RunToEnd(run, movedDir, 40);
      ExpectAtAMinimum(run, end, what);
      EXPECT_NEAR(end.Rwp, file.Rwp, 0.05) << what;
    }
  }
}

// The experiment on the Pearson VII profile with the file's own terms (its
// Voigt's Lorentzian terms read as the exponent's), refined as a user refines
// it from the GSAS file: scale, cell, atoms, the file's background terms,
// zero, widths and the exponent's two terms, 29 variables. It converges;
// before the exponent was held in its range it broke off unstable in cycle
// 2, the exponent below 0.6 at every peak.
TEST(RealRefinement, PearsonVIIFromTheFilesOwnTermsConverges) {
  const std::string folder = RealFilesFolder();
  const std::string experiment = folder + "/gsas-exp/PBSO4X.EXP", data = folder + "/dat/pbsox.dat";
  if (!std::filesystem::is_regular_file(experiment) || !std::filesystem::is_regular_file(data)) {
    if (std::getenv("ZELVORA_REQUIRE_REAL_FILES")) FAIL() << "The real files are missing: " << folder;
    GTEST_SKIP() << "The real files are not there (" << folder << "): nothing was checked.";
  }
  TRietveld model;
  {
    TMessageTrap trap;
    ASSERT_TRUE(ImportGSAS(model, experiment));
  }
  model.Histogram(THistogramNo(1))->Profile = profPearsonIVRiet;
  TParameterList& p = model.Parameters;
  p.SetRefined(PhaseParam(TPhaseNo(1), ppScale), true);
  for (const auto t : ParamTypes(ppA, ppC)) p.SetRefined(PhaseParam(TPhaseNo(1), t), true);
  const TPhase& phase = *model.Phase(TPhaseNo(1));
  for (const TAtomNo a : phase.AtomNumbers()) {
    const bool mirror = phase.Atom(a)->Position[1] == 0.25f;  // on the mirror of P n m a only x and z are free
    for (const auto t : {apX, apY, apZ})
      if (!(mirror && t == apY)) p.SetRefined(AtomParam(TPhaseNo(1), a, t), true);
    p.SetRefined(AtomParam(TPhaseNo(1), a, apB), true);
  }
  for (const auto t : ParamTypes(hpBackground0, Offset(hpBackground0, 2)))
    p.SetRefined(HistogramParam(THistogramNo(1), t), true);
  p.SetRefined(HistogramParam(THistogramNo(1), hpZero), true);
  for (const auto t : {spU, spV, spW, spGam0, spGam1}) p.SetRefined(SampleParam(THistogramNo(1), TPhaseNo(1), t), true);
  p.Renumber();
  ASSERT_EQ(model.RefinedCount(), 29);
  TTempDir dir;
  TZdEngine engine;
  ASSERT_EQ(StartEngine(engine, model, dir, data), 0);
  const TRunEnd end = RunToEnd(engine, dir, 40);
  EXPECT_EQ(end.Error, 0) << engine.Problem();
  EXPECT_TRUE(end.Converged) << end.Cycles << " cycles, Rwp " << end.Rwp;
  EXPECT_LT(end.Rwp, 12.0);
}

}  // namespace realrefinement
