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
#include <memory>
#include <sstream>
#include <string>
#include <utility>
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
// Pearson VII exponent held: refined on these data it runs off). Without
// the shape, the asymmetry and the mixing terms are held, as a user who
// refines the file's flags holds them: 30 variables.
void Refine(TRietveld& model, int profile, bool shape = true) {
  TParameterList& list = model.Parameters;
  for (const auto t : ParamTypes(hpZero, Offset(hpBackground0, 5)))
    list.SetRefined(HistogramParam(THistogramNo(1), t), true);
  for (const auto t : {ppScale, ppA, ppB, ppC}) list.SetRefined(PhaseParam(TPhaseNo(1), t), true);
  for (const auto t : {spU, spV, spW}) list.SetRefined(SampleParam(THistogramNo(1), TPhaseNo(1), t), true);
  if (shape) list.SetRefined(SampleParam(THistogramNo(1), TPhaseNo(1), spAsym1), true);
  if (shape && profile != 2)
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
      EXPECT_NEAR(end.Rwp, file.Rwp, 0.005) << what;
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

// A run says it converged only at a minimum: refined again from the model
// it saved, it stays there, within 0.005 Rwp points either way, and it ends
// there from every start, within 0.005 points of the end from the file,
// on every road of the table (every profile, with its shape's terms refined
// or held, from the file's values, from their end with the cell moved
// +0.2 % and with the cell moved -0.25 % and the Gaussian widths doubled),
// each within twice the cycles it took (`Before`) before a cycle could
// converge whatever bound held. That change let a cycle converge on a step
// that brought a negative Gaussian variance back and raised the sum, and on
// one the damping had cut to nothing (Marquardt's factor at 10 after five
// trials had raised the sum): a restart went on 0.008 and 0.009 points
// lower from the file and from +0.2 % (the file's profile, its shape
// held). Those trials raised it because the step solved onto the bounds
// held every bound it had met as an equality, some pulling the Gaussian
// variance down to them: the steps went uphill, and the honest test then
// took 60 cycles. The last rows keep the terms the file gives (the profile
// changed alone, as a user changes it after importing the file; `Before`
// the cycles they took when a run could still converge short of its
// minimum): on the Voigt with its shape held the minimum lies against the
// Gaussian variance's least over the range, and every step was cut there:
// 80 cycles, from each start, without converging (11.613, 11.600, 11.600;
// a restart of the first went on to 11.609), where it now converges at
// 11.600 from each. With the file's polarisation the file's profile, its
// shape held, ends against that least too (at 2theta 76): the undamped
// step met it at the range's end and at places ever nearer, and broke off
// at the fourth, whose row the variance's three terms make dependent on
// the others; every cycle then took a damped step of a hair, 60 cycles at
// 9.8698 without converging, where it now converges at 9.870.
TEST(RealRefinement, ARunConvergesOnlyWhereARestartFromItsSavedEndStays) {
  const std::string folder = RealFilesFolder();
  const std::string experiment = folder + "/gsas-exp/PBSO4X.EXP", data = folder + "/dat/pbsox.dat";
  if (!std::filesystem::is_regular_file(experiment) || !std::filesystem::is_regular_file(data)) {
    if (std::getenv("ZELVORA_REQUIRE_REAL_FILES")) FAIL() << "The real files are missing: " << folder;
    GTEST_SKIP() << "The real files are not there (" << folder << "): nothing was checked.";
  }
  enum TStart { FromTheFile, CellUp, CellDownWider, Starts };
  const char* const startNames[Starts] = {"from the file", "from its end, the cell +0.2 %",
                                          "from its end, the cell -0.25 % and the Gaussian widths doubled"};
  // The terms a road starts from: those a user sets for a laboratory
  // instrument (SetProfileTerms), or the file's own.
  enum TTerms { LabTerms, FileTerms };
  const struct {
    int Profile;  // 0: the file's own
    bool Shape;   // the asymmetry and mixing refined
    int Before[Starts];
    TTerms Terms = LabTerms;
  } roads[] = {
      {0, true, {6, 7, 7}},
      {1, true, {12, 9, 8}},
      {2, true, {8, 9, 6}},
      {3, true, {10, 8, 10}},
      {4, true, {7, 8, 9}},
      {5, true, {6, 8, 7}},
      {6, true, {7, 7, 8}},
      {0, false, {8, 8, 7}},
      {1, false, {8, 9, 6}},
      {2, false, {8, 9, 6}},
      {3, false, {7, 8, 9}},
      {4, false, {7, 8, 7}},
      {5, false, {7, 9, 8}},
      {6, false, {7, 8, 7}},
      {3, false, {11, 6, 9}, FileTerms},
      {1, true, {7, 9, 6}, FileTerms},
  };
  for (const auto& road : roads) {
    TRietveld model;
    {
      TMessageTrap trap;
      ASSERT_TRUE(ImportGSAS(model, experiment));
    }
    if (road.Profile != 0 && road.Terms == LabTerms) SetProfileTerms(model, road.Profile);
    if (road.Profile != 0 && road.Terms == FileTerms)
      model.Histogram(THistogramNo(1))->Profile = ProfileFromNumber(road.Profile);
    Refine(model, road.Profile, road.Shape);
    TTempDir fileDir;
    TZdEngine file;
    double fileEnd = 0;
    for (const TStart start : {FromTheFile, CellUp, CellDownWider}) {
      const std::string what = "profile " + std::to_string(road.Profile) +
                               (road.Terms == FileTerms ? " with the file's terms" : "") +
                               (road.Shape ? ", shape refined, " : ", shape held, ") + startNames[start];
      SCOPED_TRACE(what);
      TTempDir ownDir;
      auto own = std::make_unique<TZdEngine>();
      const TTempDir& dir = start == FromTheFile ? fileDir : ownDir;
      TZdEngine& engine = start == FromTheFile ? file : *own;
      if (start == FromTheFile) {
        ASSERT_EQ(StartEngine(engine, model, dir, data), 0);
      } else {
        // The file's end, moved, then put back for the next start.
        TRietveld& at = file.Model();
        const float cell = start == CellUp ? 1.002f : 0.9975f, widths = start == CellUp ? 1.0f : 4.0f;
        const std::pair<TParamAddress, float> moves[] = {{PhaseParam(TPhaseNo(1), ppA), cell},
                                                         {PhaseParam(TPhaseNo(1), ppB), cell},
                                                         {PhaseParam(TPhaseNo(1), ppC), cell},
                                                         {SampleParam(THistogramNo(1), TPhaseNo(1), spU), widths},
                                                         {SampleParam(THistogramNo(1), TPhaseNo(1), spV), widths},
                                                         {SampleParam(THistogramNo(1), TPhaseNo(1), spW), widths}};
        std::vector<float> kept;
        for (const auto& [where, by] : moves) {
          float& value = *at.ValuePtr(where, TValueAccess::Write);
          kept.push_back(value);
          value *= by;
        }
        ASSERT_EQ(StartEngine(engine, at, dir, data), 0);
        for (std::size_t k = 0; k < kept.size(); ++k) *at.ValuePtr(moves[k].first, TValueAccess::Write) = kept[k];
      }
      const int most = 2 * road.Before[start];
      const TRunEnd end = RunToEnd(engine, dir, most);
      ASSERT_EQ(end.Error, 0) << engine.Problem();
      EXPECT_TRUE(end.Converged) << "not within " << most << " cycles, Rwp " << end.Rwp;
      if (start == FromTheFile) fileEnd = end.Rwp;
      EXPECT_NEAR(end.Rwp, fileEnd, 0.005) << "after " << end.Cycles << " cycles";
      ASSERT_EQ(engine.Close(true), 0) << engine.Problem();
      TTempDir againDir;
      auto again = std::make_unique<TZdEngine>();
      ASSERT_EQ(again->Start(1, dir.File("work.upd"), data, againDir.File("work.out"), againDir.File("work")), 0)
          << again->Problem();
      const TRunEnd restarted = RunToEnd(*again, againDir, 40);
      ASSERT_EQ(restarted.Error, 0) << again->Problem();
      EXPECT_TRUE(restarted.Converged);
      EXPECT_NEAR(restarted.Rwp, end.Rwp, 0.005)
          << "converged after " << end.Cycles << " cycles, again after " << restarted.Cycles;
    }
  }
}

}  // namespace realrefinement
