// The engine on measured data: the X-ray lead-sulphate experiment
// (PBSO4X.EXP and its data, read where they lie) refined with 33 variables
// on every profile from the file's values to the end, and again from that
// minimum with the cell moved +0.2 % (a cell measured at another
// temperature). Skipped, saying so, without the folder of real files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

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
  run.Rwp = pattern.Agreement(1, engine.Refinement().VariableCount()).Rwp;
  std::ifstream in(dir.File("work.out"));
  std::ostringstream text;
  text << in.rdbuf();
  run.Listing = text.str();
  return run;
}

// Every profile, from the file's values and from their minimum with the
// cell moved: the run ends converged (within 40 cycles), never holding a
// peak at a bound after a cycle that started with none, and a run that
// ends against a bound says so in its listing. From the moved cell each
// returns to the minimum of the file's values (a Voigt may find one a
// little lower or higher: its Gaussian term may turn negative at high
// angles, where the Lorentzian width keeps the peaks wide). Before the
// width and mixing were bounded, profiles 4 and 6 stopped at Rwp 33 and 32
// % from the moved cell, flagged converged, and profile 4 from the file
// broke off unstable once its mixing had left 0 .. 1.
TEST(RealRefinement, EveryProfileFromTheFileAndFromAMovedCellEndsAtItsMinimum) {
  const std::string folder = RealFilesFolder();
  const std::string experiment = folder + "/gsas-exp/PBSO4X.EXP", data = folder + "/dat/pbsox.dat";
  if (!std::filesystem::is_regular_file(experiment) || !std::filesystem::is_regular_file(data)) {
    if (std::getenv("ZELVORA_REQUIRE_REAL_FILES")) FAIL() << "The real-file folder " << folder << " is missing.";
    GTEST_SKIP() << "The real files are not there (" << folder << "): nothing was checked.";
  }
  const struct {
    int Profile;
    double MovedOff;  // how far (Rwp points) the moved cell's end may lie from the file's
  } cases[] = {{0, 0.5}, {1, 0.05}, {2, 0.05}, {3, 0.05}, {4, 0.05}, {5, 0.5}, {6, 0.05}};
  for (const auto& c : cases) {
    SCOPED_TRACE("profile " + std::to_string(c.Profile));
    TRietveld model;
    {
      TMessageTrap trap;
      ASSERT_TRUE(ImportGSAS(model, experiment));
    }
    if (c.Profile != 0) SetProfileTerms(model, c.Profile);
    Refine(model, c.Profile);
    TTempDir dir;
    TZdEngine engine;
    ASSERT_EQ(StartEngine(engine, model, dir, data), 0);
    const TRunEnd file = RunToEnd(engine, dir, 40);
    TTempDir movedDir;
    TZdEngine moved;
    {
      TRietveld& at = engine.Model();
      for (const auto t : {ppA, ppB, ppC}) *at.ValuePtr(PhaseParam(TPhaseNo(1), t), TValueAccess::Write) *= 1.002f;
      ASSERT_EQ(StartEngine(moved, at, movedDir, data), 0);
    }
    const TRunEnd fromMoved = RunToEnd(moved, movedDir, 40);
    for (const TRunEnd* run : {&file, &fromMoved}) {
      const char* what = run == &file ? "from the file's values" : "from the moved cell";
      EXPECT_EQ(run->Error, 0) << what;
      EXPECT_TRUE(run->Converged) << what << " after " << run->Cycles << " cycles, Rwp " << run->Rwp;
      EXPECT_LT(run->Rwp, 11.5) << what;
      EXPECT_EQ(run->HeldAfterInRangeStart, 0) << what;
      const bool held = run == &file ? engine.Refinement().AgainstBound() : moved.Refinement().AgainstBound();
      if (run->Converged && held) {
        EXPECT_NE(run->Listing.find("The minimum lies against a bound of the peak shapes"), std::string::npos) << what;
      }
    }
    EXPECT_NEAR(fromMoved.Rwp, file.Rwp, c.MovedOff);
  }
}

}  // namespace realrefinement
