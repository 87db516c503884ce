// Refinement of perturbed example models against synthetic noisy patterns
// calculated from the unperturbed ones.
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "enginetest.h"
#include "platform/rtl/fileutils.h"
#include "support/testlocale.h"
#include "support/testremoval.h"
#include "zudezez_api.h"

namespace {

struct TOutcome {
  int Cycles = 0;
  bool Converged = false;
  int Error = 0;
};

// Cycles until convergence (at most `limit`).
TOutcome Refine(TZdEngine& engine, int limit) {
  TOutcome o;
  int converged = 0;
  while (o.Cycles < limit && !converged) {
    ++o.Cycles;
    o.Error = engine.Iterate(engine.Model().HistogramCount(), o.Cycles, converged);
    if (o.Error != 0) break;
  }
  o.Converged = converged != 0;
  return o;
}

// Every refined value is back within three standard errors of the truth.
void ExpectRecovered(TZdEngine& engine, TRietveld& truth) {
  for (const TVariable& v : engine.Refinement().Variables())
    for (const TMember& m : v.Members) {
      const float* expected = truth.ValuePtr(m.Address, TValueAccess::Read);
      ASSERT_NE(expected, nullptr);
      const double esd = std::fabs(m.Multiplier) * v.Esd;
      EXPECT_GT(esd, 0) << v.Name;
      EXPECT_LE(std::fabs(*m.Value - *expected), 3 * esd)
          << v.Name << ": refined " << *m.Value << ", true " << *expected << ", esd " << esd;
    }
}

// A second histogram of corundum's phase, seen by neutrons (a run takes its
// data from "<data name>_2.dat"), its scale and background refined.
void AddNeutronHistogram(TRietveld& model) {
  THistogram* n = model.NewHistogram();
  n->Job = jobNeutronData;
  n->Profile = profPseudoVoigtRiet;
  n->Wavelength1 = n->Wavelength2 = 1.594f;
  n->Start = THistogramX(20);
  n->Step = 0.05f;
  n->Stop = THistogramX(150);
  n->Scale = 40;
  n->Background.Coefficients[0] = 200;
  TSample* s = model.FindSample(THistogramNo(2), TPhaseNo(1));
  s->U = 0.2f;
  s->V = -0.2f;
  s->W = 0.1f;
  s->Gam0 = 0.2f;
  s->Asym1 = 0;
  model.Parameters.SetRefined(HistogramParam(THistogramNo(2), hpScale), true);
  model.Parameters.SetRefined(HistogramParam(THistogramNo(2), hpBackground0), true);
}

void ExpectChiSquaredNearOne(TZdEngine& engine) {
  for (const THistogramNo h : engine.Pattern().HistogramNumbers()) {
    const TAgreement a = engine.Pattern().Agreement(h, engine.Refinement().VariableCount());
    EXPECT_GT(a.Chi2, 0.85) << "histogram " << h;
    EXPECT_LT(a.Chi2, 1.2) << "histogram " << h;
  }
}

}  // namespace

// Most refinements start from an example's model, with data made from it
// (the truth) in a private folder.
class Refinement : public ::testing::Test {
protected:
  // Reads the example's model as the truth and writes its data with noise of the seed.
  void MakeData(const char* example, unsigned seed) {
    ASSERT_TRUE(ReadModel(Truth, ExampleFile(std::string(example) + ".inp"))) << example;
    Data = WriteSyntheticData(Truth, Dir, seed);
  }

  TTempDir Dir;
  TRietveld Truth;
  std::string Data;
};

TEST_F(Refinement, CorundumReturnsToTheTruth) {
  ASSERT_NO_FATAL_FAILURE(MakeData("corundum", 11));

  // Newton-Raphson, Marquardt with a fixed factor and with the automatic one.
  for (int strategy = 0; strategy <= 2; ++strategy) {
    TRietveld start;
    ASSERT_TRUE(ReadModel(start, ExampleFile("corundum.inp")));
    start.Strategy = strategy;
    start.Marquardt = strategy == 1 ? 0.01f : 0.0f;
    Nudge(start, {{HistogramParam(THistogramNo(1), hpZero), 0.03},
                  {HistogramParam(THistogramNo(1), hpBackground0), 12},
                  {HistogramParam(THistogramNo(1), Offset(hpBackground0, 1)), -4},
                  {PhaseParam(TPhaseNo(1), ppScale), 0.8e-4},
                  {PhaseParam(TPhaseNo(1), ppA), 0.003},  // a, and b with it
                  {PhaseParam(TPhaseNo(1), ppB), 0.003},
                  {PhaseParam(TPhaseNo(1), ppC), -0.006},
                  {AtomParam(TPhaseNo(1), TAtomNo(1), apZ), 0.002},         // Al z
                  {AtomParam(TPhaseNo(1), TAtomNo(1), apB), 0.4},           // Al B
                  {AtomParam(TPhaseNo(1), TAtomNo(2), apX), -0.004},        // O x
                  {AtomParam(TPhaseNo(1), TAtomNo(2), apB), -0.25},         // O B
                  {SampleParam(THistogramNo(1), TPhaseNo(1), spU), 0.006},  // U, V, W
                  {SampleParam(THistogramNo(1), TPhaseNo(1), spV), -0.004},
                  {SampleParam(THistogramNo(1), TPhaseNo(1), spW), 0.002},
                  {SampleParam(THistogramNo(1), TPhaseNo(1), spGam0), 0.1}});  // mixing
    TZdEngine engine;
    ASSERT_EQ(StartEngine(engine, start, Dir, Data), 0);
    ASSERT_EQ(engine.Refinement().VariableCount(), 15);
    // A fixed damping factor converges linearly on the strongly correlated
    // terms (about a fifth of the distance each cycle here): more cycles,
    // until the undamped step is within the criterion (21; 16 when the
    // damped one was enough).
    const TOutcome o = Refine(engine, strategy == 1 ? 30 : 15);
    ASSERT_EQ(o.Error, 0) << "strategy " << strategy << ": " << engine.Problem();
    EXPECT_TRUE(o.Converged) << "strategy " << strategy << ": " << o.Cycles << " cycles";
    ExpectRecovered(engine, Truth);
    ExpectChiSquaredNearOne(engine);
    // The constraint kept the hexagonal cell: b moved with a.
    EXPECT_FLOAT_EQ(engine.Model().Phase(TPhaseNo(1))->A, engine.Model().Phase(TPhaseNo(1))->B);
  }
}

TEST_F(Refinement, AParameterWithoutEffectStopsTheCycle) {
  TTempDir dir;
  TRietveld model;
  ASSERT_TRUE(ReadModel(model, ExampleFile("corundum.inp")));
  const std::string data = WriteSyntheticData(model, dir, 12);
  // The direction-dependent width does nothing without a broadening model.
  model.FindSample(THistogramNo(1), TPhaseNo(1))->BroadeningModel = bmNone;
  model.Parameters.SetRefined(SampleParam(THistogramNo(1), TPhaseNo(1), spUaniso), true);
  TZdEngine engine;
  ASSERT_EQ(StartEngine(engine, model, dir, data), 0);
  const float a = engine.Model().Phase(TPhaseNo(1))->A;
  int converged = 0;
  EXPECT_EQ(engine.Iterate(1, 1, converged), zeUnstable);
  EXPECT_NE(engine.Problem().find("Uaniso"), std::string::npos) << engine.Problem();
  EXPECT_EQ(engine.Model().Phase(TPhaseNo(1))->A, a);
  EXPECT_NE(TTempDir::Read(dir.File("work.out")).find("failed (error 200)"), std::string::npos);
}

TEST_F(Refinement, TwoPhaseMixtureReturnsToTheTruth) {
  ASSERT_NO_FATAL_FAILURE(MakeData("two-phase", 23));

  TRietveld start;
  ASSERT_TRUE(ReadModel(start, ExampleFile("two-phase.inp")));
  Nudge(start, {{HistogramParam(THistogramNo(1), hpZero), -0.02},
                {PhaseParam(TPhaseNo(1), ppScale), 2e-4},  // scales
                {PhaseParam(TPhaseNo(2), ppScale), -0.6e-4},
                {PhaseParam(TPhaseNo(1), ppA), 0.003},  // cubic cells: b and c follow a
                {PhaseParam(TPhaseNo(1), ppB), 0.003},
                {PhaseParam(TPhaseNo(1), ppC), 0.003},
                {PhaseParam(TPhaseNo(2), ppA), -0.004},
                {PhaseParam(TPhaseNo(2), ppB), -0.004},
                {PhaseParam(TPhaseNo(2), ppC), -0.004},
                {AtomParam(TPhaseNo(1), TAtomNo(1), apB), 0.3},  // Sr B, with Ti B constrained to it
                {AtomParam(TPhaseNo(1), TAtomNo(2), apB), 0.3},
                {AtomParam(TPhaseNo(2), TAtomNo(1), apB), -0.3},  // Na B, with Cl B
                {AtomParam(TPhaseNo(2), TAtomNo(2), apB), -0.3},
                {SampleParam(THistogramNo(1), TPhaseNo(1), spU), 0.004},  // U and W, shared by both phases
                {SampleParam(THistogramNo(1), TPhaseNo(2), spU), 0.004},
                {SampleParam(THistogramNo(1), TPhaseNo(1), spW), -0.002},
                {SampleParam(THistogramNo(1), TPhaseNo(2), spW), -0.002}});
  TZdEngine engine;
  ASSERT_EQ(StartEngine(engine, start, Dir, Data), 0);
  const TOutcome o = Refine(engine, 15);
  ASSERT_EQ(o.Error, 0) << engine.Problem();
  EXPECT_TRUE(o.Converged) << o.Cycles << " cycles";
  ExpectRecovered(engine, Truth);
  ExpectChiSquaredNearOne(engine);
  const TSample& s1 = *engine.Model().FindSample(THistogramNo(1), TPhaseNo(1));
  const TSample& s2 = *engine.Model().FindSample(THistogramNo(1), TPhaseNo(2));
  EXPECT_FLOAT_EQ(s1.U, s2.U);
  EXPECT_FLOAT_EQ(s1.W, s2.W);
}

TEST_F(Refinement, TimeOfFlightConverges) {
  auto prepare = [](TRietveld& model) {
    ASSERT_TRUE(ReadModel(model, ExampleFile("tof.inp")));
    model.ReadFormat = 3;
  };
  TTempDir dir;
  TRietveld truth;
  prepare(truth);
  const std::string data = WriteSyntheticData(truth, dir, 5, ".gs");

  TRietveld start;
  prepare(start);
  Nudge(start, {{HistogramParam(THistogramNo(1), hpZero), 1.0},  // zero (microseconds)
                {PhaseParam(TPhaseNo(1), ppScale), 0.05},
                {PhaseParam(TPhaseNo(1), ppA), 0.0015},  // cubic cell
                {PhaseParam(TPhaseNo(1), ppB), 0.0015},
                {PhaseParam(TPhaseNo(1), ppC), 0.0015},
                {AtomParam(TPhaseNo(1), TAtomNo(1), apB), 0.3},       // Sr B
                {SampleParam(THistogramNo(1), TPhaseNo(1), spW), 2},  // width
                {SampleParam(THistogramNo(1), TPhaseNo(1), spTOFAlpha1), 0.01},
                {SampleParam(THistogramNo(1), TPhaseNo(1), spTOFBeta1), -0.002}});
  TZdEngine engine;
  ASSERT_EQ(StartEngine(engine, start, dir, data), 0);
  const TOutcome o = Refine(engine, 15);
  ASSERT_EQ(o.Error, 0) << engine.Problem() << TTempDir::Read(dir.File("work.out"));
  EXPECT_TRUE(o.Converged) << o.Cycles << " cycles";
  ExpectRecovered(engine, truth);
  ExpectChiSquaredNearOne(engine);
}

TEST_F(Refinement, BundledExamplesFitTheirData) {
  struct Example {
    const char* model;
    const char* data;
  };
  const Example examples[] = {
      {"xray-cw.inp", "xray-cw"}, {"two-phase.inp", "two-phase"}, {"corundum.inp", "corundum"}, {"tof.inp", "tof"}};
  for (const Example& e : examples) {
    TTempDir dir;
    TRietveld model;
    ASSERT_TRUE(ReadModel(model, ExampleFile(e.model)));
    Nudge(model,
          {{HistogramParam(THistogramNo(1), hpZero), model.Histogram(THistogramNo(1))->IsTimeOfFlight() ? 0.5 : 0.01},
           {PhaseParam(TPhaseNo(1), ppScale), 0.05 * model.Phase(TPhaseNo(1))->Scale}});
    TZdEngine engine;
    ASSERT_EQ(StartEngine(engine, model, dir, ExampleFile(e.data)), 0) << e.model;
    const TOutcome o = Refine(engine, 15);
    ASSERT_EQ(o.Error, 0) << e.model << ": " << engine.Problem();
    EXPECT_TRUE(o.Converged) << e.model;
    ExpectChiSquaredNearOne(engine);
  }
}

TEST_F(Refinement, LeBailPhaseFitsWithoutAtoms) {
  ASSERT_NO_FATAL_FAILURE(MakeData("corundum", 31));

  // The same phase extracted by Le Bail: cell, zero, widths and background refined.
  TRietveld start;
  ASSERT_TRUE(ReadModel(start, ExampleFile("corundum.inp")));
  for (const TAtomNo a : NumbersUpTo<TAtomNo>(2))
    for (const auto t : {apX, apZ, apB}) start.Parameters.SetRefined(AtomParam(TPhaseNo(1), a, t), false);
  start.Parameters.SetRefined(PhaseParam(TPhaseNo(1), ppScale), false);
  start.Phase(TPhaseNo(1))->CalcMethod = 1;
  Nudge(start, {{PhaseParam(TPhaseNo(1), ppA), 0.002},
                {PhaseParam(TPhaseNo(1), ppB), 0.002},
                {PhaseParam(TPhaseNo(1), ppC), -0.004},
                {HistogramParam(THistogramNo(1), hpZero), 0.01}});
  TZdEngine engine;
  ASSERT_EQ(StartEngine(engine, start, Dir, Data), 0);
  EXPECT_EQ(engine.Model().Phase(TPhaseNo(1))->AtomCount(), 0);
  const TOutcome o = Refine(engine, 15);
  ASSERT_EQ(o.Error, 0) << engine.Problem();
  EXPECT_TRUE(o.Converged);
  for (const TPhaseParam t : {ppA, ppC}) {
    double esd = 0;
    ASSERT_TRUE(engine.Refinement().AddressEsd(PhaseParam(TPhaseNo(1), t), esd));
    EXPECT_NEAR(*engine.Model().ValuePtr(PhaseParam(TPhaseNo(1), t), TValueAccess::Read),
                *Truth.ValuePtr(PhaseParam(TPhaseNo(1), t), TValueAccess::Read), 3 * esd);
  }
  const TAgreement a = engine.Pattern().Agreement(THistogramNo(1), engine.Refinement().VariableCount());
  EXPECT_LT(a.Chi2, 1.5);
  // The extracted intensities are kept for a later run that recycles them.
  ASSERT_EQ(engine.Close(false), 0);
  EXPECT_GT(FileSize(Dir.File("work.lbl")), 0);
}

TEST_F(Refinement, CalculationOnlyHistogramHasNoObservations) {
  TTempDir dir;
  TRietveld model;
  ASSERT_TRUE(ReadModel(model, ExampleFile("xray-cw.inp")));
  model.Histogram(THistogramNo(1))->Job = jobXrayCalc;
  TZdEngine engine;
  // No data file is needed, and no code lines are written for such a model.
  ASSERT_EQ(StartEngine(engine, model, dir, ""), 0);
  EXPECT_EQ(engine.Refinement().VariableCount(), 0);
  int points = 0, markers = 0;
  float start = 0, step = 0;
  ASSERT_TRUE(engine.PlotInfo(1, points, markers, start, step));
  EXPECT_EQ(points, 4001);
  std::vector<float> x(points), obs(points), calc(points);
  std::vector<int> codes(markers);
  std::vector<float> pos(markers);
  ASSERT_TRUE(engine.Plot(1, x.data(), obs.data(), calc.data(), codes.data(), pos.data()));
  EXPECT_EQ(*std::max_element(obs.begin(), obs.end()), 0.0f);
  EXPECT_GT(*std::max_element(calc.begin(), calc.end()), 1000.0f);
  int converged = 0;
  EXPECT_EQ(engine.Iterate(1, 1, converged), 0);
  EXPECT_EQ(converged, 1);
}

TEST_F(Refinement, XrayAndNeutronHistogramsTogether) {
  // Corundum seen by the example's X-ray histogram and by a neutron one.
  auto prepare = [](TRietveld& model) {
    ASSERT_TRUE(ReadModel(model, ExampleFile("corundum.inp")));
    AddNeutronHistogram(model);
  };
  TTempDir dir;
  TRietveld truth;
  prepare(truth);
  const std::string data = WriteSyntheticData(truth, dir, 41);
  std::vector<double> x, y;
  ASSERT_EQ(CalculatedPattern(truth, THistogramNo(2), x, y), zeNone);
  ASSERT_TRUE(WriteDatFile(data + "_2.dat", "neutron", THistogramXOf<double>(20), 0.05, PoissonCounts(y, 42)));

  TRietveld start;
  prepare(start);
  Nudge(start, {{PhaseParam(TPhaseNo(1), ppA), 0.002},
                {PhaseParam(TPhaseNo(1), ppB), 0.002},
                {PhaseParam(TPhaseNo(1), ppC), -0.004},
                {HistogramParam(THistogramNo(2), hpScale), 4},
                {AtomParam(TPhaseNo(1), TAtomNo(2), apB), 0.2}});
  TZdEngine engine;
  ASSERT_EQ(StartEngine(engine, start, dir, data), 0);
  EXPECT_EQ(engine.Pattern().Data(THistogramNo(2)).X.size(), 2601u);
  const TOutcome o = Refine(engine, 15);
  ASSERT_EQ(o.Error, 0) << engine.Problem();
  EXPECT_TRUE(o.Converged) << o.Cycles << " cycles";
  ExpectRecovered(engine, truth);
  ExpectChiSquaredNearOne(engine);
}

// The listing's reflections and R-Bragg cover only the measured range outside
// the excluded regions: a reflection beyond the last point (perovskite 320 at
// 93.9 degrees, data to 90) or inside an excluded region is not listed, and
// the printed R-Bragg is the one of the listed reflections, as the agreement
// entry reports it.
// A data file measured downwards (a negative step, the stop below the
// start) holds the same points; the run sorts them and refines alike.
TEST_F(Refinement, ADescendingPatternRefinesAsTheAscendingOne) {
  ASSERT_TRUE(ReadModel(Truth, ExampleFile("xray-cw.inp")));
  std::vector<double> x, y;
  ASSERT_EQ(CalculatedPattern(Truth, THistogramNo(1), x, y), zeNone);
  std::vector<double> counts = PoissonCounts(y, 23);
  const THistogram& h = *Truth.Histogram(THistogramNo(1));
  TTempDir up, down;
  ASSERT_TRUE(WriteDatFile(up.File("data.dat"), "up", h.Start, h.Step, counts));
  const double last = h.Start.Value() + double(h.Step) * double(counts.size() - 1);
  std::reverse(counts.begin(), counts.end());
  ASSERT_TRUE(WriteDatFile(down.File("data.dat"), "down", THistogramXOf<double>(last), -double(h.Step), counts));
  float rwp[2] = {};
  const TTempDir* dirs[2] = {&up, &down};
  for (int k = 0; k < 2; ++k) {
    TRietveld start;
    ASSERT_TRUE(ReadModel(start, ExampleFile("xray-cw.inp")));
    start.Phase(TPhaseNo(1))->Atom(TAtomNo(1))->B += 0.3f;
    TZdEngine engine;
    ASSERT_EQ(StartEngine(engine, start, *dirs[k], dirs[k]->File("data")), 0) << k;
    ASSERT_EQ(Refine(engine, 2).Error, 0);
    float rp, chi2, rexp, rBragg[ZD_INFO_ARRAY], rF[ZD_INFO_ARRAY], fraction[ZD_INFO_ARRAY];
    ASSERT_TRUE(engine.Info(1, rp, rwp[k], chi2, rexp, rBragg, rF, fraction));
  }
  EXPECT_GT(rwp[0], 0);
  EXPECT_NEAR(rwp[1], rwp[0], 1e-4 * rwp[0]);
}

TEST_F(Refinement, ListingTakesOnlyReflectionsInTheMeasuredRange) {
  ASSERT_NO_FATAL_FAILURE(MakeData("xray-cw", 17));
  TRietveld start;
  ASSERT_TRUE(ReadModel(start, ExampleFile("xray-cw.inp")));
  ASSERT_EQ(start.Histogram(THistogramNo(1))->Stop.Value(), 90.0f);
  start.Histogram(THistogramNo(1))->Excluded.AddRegion(THistogramX(45.0f), THistogramX(48.0f));  // the 200 peak at 46.5
  start.Phase(TPhaseNo(1))->Atom(TAtomNo(3))->B = 1.4f;  // a structure misfit for R-Bragg to see
  TZdEngine engine;
  ASSERT_EQ(StartEngine(engine, start, Dir, Data), 0);
  ASSERT_EQ(Refine(engine, 2).Error, 0);
  float rp, rwp, chi2, rexp, rBragg[ZD_INFO_ARRAY], rF[ZD_INFO_ARRAY], fraction[ZD_INFO_ARRAY];
  ASSERT_TRUE(engine.Info(1, rp, rwp, chi2, rexp, rBragg, rF, fraction));
  ASSERT_EQ(engine.Close(false), 0);
  const std::string listing = TTempDir::Read(Dir.File("work.out"));

  TPattern& pattern = engine.Pattern();
  const TPhaseView& view = pattern.Views(THistogramNo(1))[0];
  const std::vector<double> obs = pattern.ObservedF2(THistogramNo(1), view);
  double num = 0, den = 0;
  int inRange = 0;
  bool sawBeyond = false, sawExcluded = false;
  for (std::size_t k = 0; k < view.Reflections.size(); ++k) {
    const TReflection& r = view.Reflections[TReflectionIndex(k)];
    const double x = pattern.MarkerPosition(THistogramNo(1), view, r);
    char row[64];
    std::snprintf(row, sizeof row, "  %4d %4d %4d %5d ", r.Hkl[0], r.Hkl[1], r.Hkl[2], r.Multiplicity);
    const bool listed = listing.find(row) != std::string::npos;
    const bool beyond = x > 90.0, excluded = x >= 45.0 && x <= 48.0;
    sawBeyond = sawBeyond || beyond;
    sawExcluded = sawExcluded || excluded;
    EXPECT_EQ(listed, !beyond && !excluded && x >= 10.0) << r.Hkl[0] << r.Hkl[1] << r.Hkl[2] << " at " << x;
    if (beyond || excluded || x < 10.0) continue;
    ++inRange;
    num += r.Multiplicity * std::fabs(obs[k] - r.F2);
    den += r.Multiplicity * obs[k];
  }
  EXPECT_TRUE(sawBeyond);
  EXPECT_TRUE(sawExcluded);
  EXPECT_GE(inRange, 8);
  ASSERT_GT(den, 0);
  const double expected = 100 * num / den;
  EXPECT_GT(expected, 0.5);                                                // the misfit shows
  const std::string line = testlocale::CFormat("R-Bragg %.3f", expected);  // the listing's point
  EXPECT_NE(listing.find(line), std::string::npos) << line << "\n" << listing;
  EXPECT_NEAR(rBragg[0], expected, 1e-3 * expected);
}

// A scale 100 times too small (with the cell, zero and widths a little off)
// reaches the least-squares minimum within 3 cycles: the scales are solved
// for directly before the first cycle.
TEST_F(Refinement, ScaleFarOffReachesTheMinimumWithinThreeCycles) {
  ASSERT_NO_FATAL_FAILURE(MakeData("corundum", 19));

  // The minimum, from the truth.
  TRietveld best;
  ASSERT_TRUE(ReadModel(best, ExampleFile("corundum.inp")));
  TZdEngine reference;
  ASSERT_EQ(StartEngine(reference, best, Dir, Data), 0);
  ASSERT_TRUE(Refine(reference, 20).Converged);
  const double minimum = reference.Refinement().SumAfter();
  double scaleEsd = 0;
  ASSERT_TRUE(reference.Refinement().AddressEsd(PhaseParam(TPhaseNo(1), ppScale), scaleEsd));

  TRietveld start;
  ASSERT_TRUE(ReadModel(start, ExampleFile("corundum.inp")));
  start.Phase(TPhaseNo(1))->Scale *= 0.01f;
  Nudge(start, {{HistogramParam(THistogramNo(1), hpZero), 0.01},
                {PhaseParam(TPhaseNo(1), ppA), 0.002},
                {PhaseParam(TPhaseNo(1), ppB), 0.002},
                {PhaseParam(TPhaseNo(1), ppC), -0.003},
                {SampleParam(THistogramNo(1), TPhaseNo(1), spW), 0.002}});
  TZdEngine engine;
  ASSERT_EQ(StartEngine(engine, start, Dir, Data), 0);
  // Solved before any cycle: already near the truth.
  EXPECT_NEAR(engine.Model().Phase(TPhaseNo(1))->Scale, Truth.Phase(TPhaseNo(1))->Scale,
              0.2 * Truth.Phase(TPhaseNo(1))->Scale);
  const TOutcome o = Refine(engine, 3);
  ASSERT_EQ(o.Error, 0) << engine.Problem();
  EXPECT_LE(engine.Refinement().SumAfter(), minimum * 1.001);
  EXPECT_NEAR(engine.Model().Phase(TPhaseNo(1))->Scale, reference.Model().Phase(TPhaseNo(1))->Scale, 0.1 * scaleEsd);
}

// The scales' solution at the start keeps the background while only scales
// move; afterwards a moved background term is calculated again.
TEST_F(Refinement, TheBackgroundMovesAgainAfterTheScalesSolution) {
  ASSERT_NO_FATAL_FAILURE(MakeData("corundum", 19));
  TRietveld start;
  ASSERT_TRUE(ReadModel(start, ExampleFile("corundum.inp")));
  start.Phase(TPhaseNo(1))->Scale *= 0.5f;
  TZdEngine engine;
  ASSERT_EQ(StartEngine(engine, start, Dir, Data), 0);
  TPattern& pattern = engine.Pattern();
  const THistogramNo h(1);
  const std::vector<double> before = pattern.Data(h).Background;
  engine.Model().Histogram(h)->Background.Coefficients[0] += 50;
  ASSERT_EQ(pattern.Calculate(), 0);
  const std::vector<double> moved = pattern.Data(h).Background;
  EXPECT_NE(moved, before);
  // The same values made from nothing.
  ASSERT_EQ(pattern.Prepare(), 0);
  ASSERT_EQ(pattern.Calculate(), 0);
  EXPECT_EQ(moved, pattern.Data(h).Background);
}

// Far from the minimum the misfit inflates every standard error, so the
// shifts can all be small fractions of them while the sum still falls by
// a good part each cycle: that is no convergence. From a start with the
// widths far off, a cycle that reports convergence has a sum that stopped
// falling and sits near the minimum; from a mild start the refinement still
// converges there.
TEST_F(Refinement, ConvergenceWaitsUntilTheSumStopsFalling) {
  ASSERT_NO_FATAL_FAILURE(MakeData("corundum", 23));

  TRietveld best;
  ASSERT_TRUE(ReadModel(best, ExampleFile("corundum.inp")));
  TZdEngine reference;
  ASSERT_EQ(StartEngine(reference, best, Dir, Data), 0);
  ASSERT_TRUE(Refine(reference, 20).Converged);
  const double minimum = reference.Refinement().SumAfter();

  struct TStart {
    const char* What;
    std::vector<TNudge> Nudges;
    int Cycles;
    bool MustConverge;
  };
  const TStart starts[] = {
      {"widths far off",
       {{SampleParam(THistogramNo(1), TPhaseNo(1), spU), 3.0}, {SampleParam(THistogramNo(1), TPhaseNo(1), spW), 3.0}},
       12,
       false},
      {"widths and zero a little off",
       {{SampleParam(THistogramNo(1), TPhaseNo(1), spU), 0.2},
        {SampleParam(THistogramNo(1), TPhaseNo(1), spW), 0.05},
        {HistogramParam(THistogramNo(1), hpZero), 0.02}},
       30,
       true},
  };
  for (const TStart& s : starts) {
    SCOPED_TRACE(s.What);
    TRietveld start;
    ASSERT_TRUE(ReadModel(start, ExampleFile("corundum.inp")));
    Nudge(start, s.Nudges);
    TZdEngine engine;
    ASSERT_EQ(StartEngine(engine, start, Dir, Data), 0);
    int converged = 0, cycle = 0;
    while (cycle < s.Cycles && !converged) {
      ASSERT_EQ(engine.Iterate(1, ++cycle, converged), 0) << engine.Problem();
      const TRefinement& r = engine.Refinement();
      if (cycle == 1) {
        EXPECT_GT(r.SumBefore(), 40 * minimum) << "the start is not poor";
      }
      if (!converged) continue;
      EXPECT_GE(r.SumAfter(), (1 - 1e-3) * r.SumBefore()) << "cycle " << cycle;
      EXPECT_LE(r.SumAfter(), minimum * 1.01) << "cycle " << cycle;
    }
    if (s.MustConverge) {
      EXPECT_TRUE(converged);
    }
  }
}

// Shifts small against their errors say the minimum is near only as the
// normal equations ask for them, undamped: Marquardt's factor shortens
// every shift, so a heavily damped step's shifts are small however far off
// the values are. Corundum three standard errors off in its zero, refined
// with a large factor set by hand, moves a little each cycle and says
// nothing of converging; with the factor the run leaves, it converges. Before,
// the first damped cycle said it had converged.
TEST_F(Refinement, ADampedStepSaysNothingOfConverging) {
  ASSERT_NO_FATAL_FAILURE(MakeData("corundum", 23));
  TRietveld best;
  ASSERT_TRUE(ReadModel(best, ExampleFile("corundum.inp")));
  TZdEngine reference;
  ASSERT_EQ(StartEngine(reference, best, Dir, Data), 0);
  ASSERT_TRUE(Refine(reference, 20).Converged);
  const TParamAddress zero = HistogramParam(THistogramNo(1), hpZero);
  double esd = 0;
  ASSERT_TRUE(reference.Refinement().AddressEsd(zero, esd));
  for (const int strategy : {1, 2}) {
    SCOPED_TRACE("strategy " + std::to_string(strategy));
    TRietveld start;
    ASSERT_TRUE(ReadModel(start, ExampleFile("corundum.inp")));
    *start.ValuePtr(zero, TValueAccess::Write) = *reference.Model().ValuePtr(zero, TValueAccess::Read);
    Nudge(start, {{zero, 3 * esd}});
    start.Strategy = strategy;
    start.Marquardt = 1000;
    TZdEngine engine;
    ASSERT_EQ(StartEngine(engine, start, Dir, Data), 0);
    const TOutcome o = Refine(engine, strategy == 1 ? 3 : 20);
    ASSERT_EQ(o.Error, 0) << engine.Problem();
    EXPECT_EQ(o.Converged, strategy == 2) << o.Cycles << " cycles";
    // Still off: no cycle had come near the minimum.
    const float moved = *engine.Model().ValuePtr(zero, TValueAccess::Read);
    if (strategy == 1) {
      EXPECT_GT(std::fabs(moved - *reference.Model().ValuePtr(zero, TValueAccess::Read)), 2 * esd);
    }
  }
}

// A calculation given a limit stops only once the weighted sum is sure to be
// above it, never when the whole sum is at or below it. Where it stops it
// leaves work undone, yet keeps the count of the peaks' work, and the next
// whole calculation, with or without derivatives, is that of a pattern that
// never stopped.
TEST_F(Refinement, CalculationStopsAtALimitOnlyWhenTheSumIsAboveIt) {
  const struct {
    const char* What;
    const char* Data;  // the example
    bool Neutron;      // a second histogram
  } cases[] = {{"one phase", "xray-cw", false},
               {"two phases", "two-phase", false},
               {"time of flight", "tof", false},
               {"two histograms", "corundum", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    TTempDir dir;
    // The example's own data; the second histogram's made from the model.
    std::string data = ExampleFile(c.Data);
    if (c.Neutron) {
      TRietveld truth;
      ASSERT_TRUE(ReadModel(truth, ExampleFile(c.Data + std::string(".inp"))));
      AddNeutronHistogram(truth);
      data = WriteSyntheticData(truth, dir, 23);
      std::vector<double> x, y;
      ASSERT_EQ(CalculatedPattern(truth, THistogramNo(2), x, y), zeNone);
      ASSERT_TRUE(WriteDatFile(data + "_2.dat", "neutron", THistogramXOf<double>(20), 0.05, PoissonCounts(y, 24)));
    }
    TRietveld start;
    ASSERT_TRUE(ReadModel(start, ExampleFile(c.Data + std::string(".inp"))));
    if (c.Neutron) AddNeutronHistogram(start);
    Nudge(start,
          {{HistogramParam(THistogramNo(1), hpZero), start.Histogram(THistogramNo(1))->IsTimeOfFlight() ? 0.5 : 0.01},
           {PhaseParam(TPhaseNo(1), ppScale), 0.05 * start.Phase(TPhaseNo(1))->Scale}});
    TZdEngine engine;
    ASSERT_EQ(StartEngine(engine, start, dir, data), 0) << engine.Problem();
    TPattern& pattern = engine.Pattern();
    const int histograms = pattern.HistogramCount();
    ASSERT_EQ(histograms, c.Neutron ? 2 : 1);
    std::vector<TDerivativeColumn> columns;
    for (const TVariable& v : engine.Refinement().Variables()) {
      TDerivativeColumn& column = columns.emplace_back();
      for (const TMember& m : v.Members)
        if (pattern.HasAnalyticDerivative(m.Address)) column.push_back({m.Address, m.Multiplier});
    }

    // The whole calculations, plain and with derivatives.
    struct TWhole {
      std::vector<double> Calculated, ProfileValues;
      TTable Derivatives;
      double Work = 0, Widest = 0;
    };
    auto snapshot = [&pattern, histograms] {
      std::vector<TWhole> whole(static_cast<std::size_t>(histograms));
      for (const THistogramNo h : pattern.HistogramNumbers()) {
        const THistogramData& d = pattern.Data(h);
        TWhole& w = whole[static_cast<std::size_t>(h.Index())];
        w.Calculated = d.Calculated;
        w.Derivatives = d.Derivatives;
        w.ProfileValues = d.ProfileValues;
        EXPECT_TRUE(pattern.CountedWork(h, w.Work, w.Widest)) << "histogram " << h;
      }
      return whole;
    };
    ASSERT_EQ(pattern.Calculate(), zeNone);
    const double sum = pattern.WeightedSum();
    ASSERT_GT(sum, 0);
    const std::vector<TWhole> plain = snapshot();
    // (its points may differ from the plain ones in the last bits)
    ASSERT_EQ(pattern.CalculateDerivatives(columns, true), zeNone);
    const double derivedSum = pattern.WeightedSum();
    const std::vector<TWhole> derived = snapshot();

    for (const bool withDerivatives : {false, true})
      for (const double part : {0.0, 0.25, 1 - 1e-5, 1.0, 4.0}) {
        SCOPED_TRACE(std::string(withDerivatives ? "with derivatives, " : "plain, ") + "limit " + std::to_string(part) +
                     " of the sum");
        const double whole = withDerivatives ? derivedSum : sum;
        bool over = false;
        ASSERT_EQ(withDerivatives ? pattern.CalculateDerivativesWithin(columns, true, part * whole, over)
                                  : pattern.CalculateWithin(part * whole, over),
                  zeNone);
        EXPECT_EQ(over, part < 1);
        const std::vector<TWhole>& made = withDerivatives ? derived : plain;
        bool undone = false;
        for (const THistogramNo h : pattern.HistogramNumbers()) {
          const TWhole& w = made[static_cast<std::size_t>(h.Index())];
          undone = undone || pattern.Data(h).Calculated != w.Calculated;
          double work = 0, widest = 0;
          EXPECT_TRUE(pattern.CountedWork(h, work, widest)) << "histogram " << h;
          EXPECT_EQ(work, w.Work) << "histogram " << h;
        }
        if (part == 0) {
          EXPECT_TRUE(undone) << "a limit of 0 did not stop the calculation early";
        }
        if (!over) {
          EXPECT_FALSE(undone);
        }

        ASSERT_EQ(withDerivatives ? pattern.CalculateDerivatives(columns, true) : pattern.Calculate(), zeNone);
        EXPECT_EQ(pattern.WeightedSum(), whole);
        for (const THistogramNo h : pattern.HistogramNumbers()) {
          SCOPED_TRACE("histogram " + std::to_string(h.Value()));
          const THistogramData& d = pattern.Data(h);
          const TWhole& w = made[static_cast<std::size_t>(h.Index())];
          EXPECT_EQ(d.Calculated, w.Calculated);
          if (!withDerivatives) continue;
          EXPECT_EQ(d.Derivatives, w.Derivatives);
          EXPECT_EQ(d.ProfileValues, w.ProfileValues);
        }
      }
  }
}

// A start whose Gaussian variance is negative over part of the range (the
// peaks there held at a Gaussian width of 0, which no width term moves) is
// brought back by the first cycle, whatever that does to the sum, and the
// cycle says so; then the refinement converges to the truth. Before the
// bound the engine carried the negative variance on smoothly to a tiny
// width and refined on from there.
TEST_F(Refinement, ANegativeGaussianVarianceIsBroughtBack) {
  for (const TProfile profile : {profVoigtRiet, profPseudoVoigtRiet}) {
    SCOPED_TRACE(ProfileName(profile));
    TTempDir dir;
    TRietveld truth, start;
    for (TRietveld* m : {&truth, &start}) {
      ASSERT_TRUE(ReadModel(*m, ExampleFile("corundum.inp")));
      m->Histogram(THistogramNo(1))->Profile = profile;
      if (profile == profVoigtRiet) {
        TSample& s = *m->FindSample(THistogramNo(1), TPhaseNo(1));
        s.Gam0 = 0.02f;  // Lorentzian FWHM, degrees
        s.Gam1 = 0.01f;
      }
    }
    const std::string data = WriteSyntheticData(truth, dir, 31);
    start.FindSample(THistogramNo(1), TPhaseNo(1))->W -= 0.05f;
    TZdEngine engine;
    ASSERT_EQ(StartEngine(engine, start, dir, data), 0);
    ASSERT_LT(LeastGaussianVariance(engine, THistogramNo(1)), -0.01);
    int converged = 0;
    ASSERT_EQ(engine.Iterate(1, 1, converged), 0) << engine.Problem();
    EXPECT_GE(LeastGaussianVariance(engine, THistogramNo(1)), 0);
    EXPECT_TRUE(engine.Refinement().BroughtBack());
    EXPECT_EQ(converged, 0);
    EXPECT_NE(TTempDir::Read(dir.File("work.out")).find("brought back to 0 or above"), std::string::npos);
    const TOutcome o = Refine(engine, 30);
    ASSERT_EQ(o.Error, 0) << engine.Problem();
    EXPECT_TRUE(o.Converged) << o.Cycles << " cycles";
    EXPECT_GE(LeastGaussianVariance(engine, THistogramNo(1)), 0);
    ExpectChiSquaredNearOne(engine);
  }
}

namespace {

// The x named on each line of the cycle's listing that says the shifts met
// `bound`: "near <x name> a" or "between <x name> a and b".
std::vector<double> PlacesNamed(const std::string& cycle, const std::string& bound, const std::string& xName) {
  std::vector<double> places;
  std::size_t at = 0;
  while ((at = cycle.find("the shifts met " + bound, at)) != std::string::npos) {
    const std::string line = cycle.substr(at, cycle.find('\n', at) - at);
    at += line.size();
    for (const std::string& word : {" near " + xName + " ", " between " + xName + " ", std::string(" and ")}) {
      const std::size_t w = line.rfind(word);
      if (w == std::string::npos) continue;
      double x = 0;  // read as the engine writes it, whatever the locale
      std::from_chars(line.data() + w + word.size(), line.data() + line.size(), x);
      places.push_back(x);
    }
  }
  return places;
}

}  // namespace

// The listing names each bound of the peaks' shapes a cycle's trial shifts
// met, as it names the peaks held: which term (the Gaussian variance of
// which width terms, the mixing, the Pearson VII exponent) and where. Every
// profile of the table, its data made where its terms lie past the bound its
// peaks hold over part of the range (held there in the data), refined from
// a start inside it: the first cycle's step heads past the bound and is
// kept inside, and its listing names that bound at places within the part
// past it. Before, it said only how many trial shifts were cut, and a
// converged cycle then that the minimum lay against some bound.
TEST_F(Refinement, TheListingNamesTheBoundsTheShiftsMet) {
  for (const TProfileInfo& row : ProfileRows) {
    SCOPED_TRACE(row.Caption);
    const bool tof = row.Width == TWidthModel::TimeOfFlight;
    // The term refined, its value in the data and at the start, the bound
    // as the listing names it and where (x) the data's value is past it.
    struct TTerm {
      TSampleParam Refined;
      float Truth, Start;
      std::string Bound;
      double PastFrom, PastTo;
    };
    TTerm t;
    if (tof)  // U + V d^2 + W d^4 below 0 for d below 1 (W 12.5)
      t = {spV, -12.5f, 0, "a Gaussian variance U + V d^2 + W d^4 of 0", 0, 7476.2 - 1.5};  // x at d 1: DIFC + DIFA
    else if (row.Peak == TPeakKind::Voigt)  // U tan^2(theta) + W below 0 above 75.5 degrees (W 0.012)
      t = {spU, -0.02f, 0, "a Gaussian variance U tan^2(theta) + V tan(theta) + W of 0", 75.5, 90};
    else if (row.Peak == TPeakKind::PseudoVoigt)  // 0.5 + Gam1 2theta past 1 above 50 degrees
      t = {spGam1, 0.01f, 0.004f, "a mixing of 0 or 1", 50, 90};
    else  // 1.5 + Gam1 2theta below 0.6 above 60 degrees
      t = {spGam1, -0.015f, -0.008f, "a Pearson VII exponent of 0.6 or 1000", 60, 90};
    TTempDir dir;
    TRietveld truth, start;
    for (TRietveld* m : {&truth, &start}) {
      ASSERT_TRUE(ReadModel(*m, ExampleFile(tof ? "tof.inp" : "xray-cw.inp")));
      m->Histogram(THistogramNo(1))->Profile = row.Profile;
      m->Parameters.Clear(TTestRemoval::Consent());
      TSample& s = *m->FindSample(THistogramNo(1), TPhaseNo(1));
      if (!tof) {
        s.U = 0;
        s.V = 0;
        s.W = 0.012f;
        s.Gam0 = row.Peak == TPeakKind::Voigt ? 0.05f : (row.Peak == TPeakKind::PearsonVII ? 1.5f : 0.5f);
        s.Gam1 = s.Gam2 = 0;
      }
      *s.Value(t.Refined) = m == &truth ? t.Truth : t.Start;
    }
    start.Parameters.SetRefined(SampleParam(THistogramNo(1), TPhaseNo(1), t.Refined), true);
    start.Parameters.Renumber();
    const std::string data = WriteSyntheticData(truth, dir, 41, tof ? ".gs" : ".dat");
    TZdEngine engine;
    ASSERT_EQ(StartEngine(engine, start, dir, data), 0) << engine.Problem();
    ASSERT_EQ(engine.Pattern().HeldPeaks().Count(), 0);
    int converged = 0;
    ASSERT_EQ(engine.Iterate(1, 1, converged), 0) << engine.Problem();
    EXPECT_FALSE(engine.Refinement().BoundsMet().empty());
    EXPECT_TRUE(engine.Refinement().AgainstBound());
    const std::string listing = TTempDir::Read(dir.File("work.out"));
    const std::string cycle = listing.substr(listing.find("\nCycle 1\n"));
    const std::vector<double> places = PlacesNamed(cycle, t.Bound, tof ? "time of flight" : "2theta");
    EXPECT_FALSE(places.empty()) << cycle;
    for (const double x : places) {
      EXPECT_GE(x, t.PastFrom) << cycle;
      EXPECT_LE(x, t.PastTo) << cycle;
    }
  }
}

// A cycle whose shifts all pass the convergence test converges, whatever
// bound of the peaks' shapes holds, and its listing names the bound: a
// start whose Gaussian variance is negative where no refined term can bring
// it back (U, V and W held, the peaks there held at a Gaussian width of 0),
// or whose pseudo-Voigt mixing lies past 1 with its terms held. A variable
// the bounds hold that a cycle moves to bring the variance back (W alone
// refined, the variance negative at every peak) is no converged step: the
// run goes on to its minimum. Before, a start whose variance stayed negative
// never converged: 45 cycles of shifts of 0.
TEST_F(Refinement, ACycleWhoseShiftsPassTheTestConvergesWhateverBoundHolds) {
  const struct {
    const char* What;
    TProfile Profile;
    std::function<void(TSample&, TParameterList&)> Start;
    const char* Held;  // what the listing says holds the peaks at the end; none for a run back in range
  } cases[] = {
      {"the Gaussian variance negative at low angles, U, V and W held", profVoigtRiet,
       [](TSample& s, TParameterList& p) {
         s.W -= 0.01f;
         for (const auto t : {spU, spV, spW}) p.SetRefined(SampleParam(s.Histogram, s.Phase, t), false);
       },
       "held at a Gaussian width of 0"},
      {"the Gaussian variance negative at every peak, U, V and W held", profVoigtRiet,
       [](TSample& s, TParameterList& p) {
         s.W -= 0.05f;
         for (const auto t : {spU, spV, spW}) p.SetRefined(SampleParam(s.Histogram, s.Phase, t), false);
       },
       "held at a Gaussian width of 0"},
      {"the mixing past 1, its terms held", profPseudoVoigtRiet,
       [](TSample& s, TParameterList& p) {
         s.Gam0 = 1.5f;
         p.SetRefined(SampleParam(s.Histogram, s.Phase, spGam0), false);
       },
       "held at a mixing of 0 or 1"},
      {"the Gaussian variance negative at every peak, W alone refined", profVoigtRiet,
       [](TSample& s, TParameterList& p) {
         s.U = s.V = 0;
         s.W = -1;
         for (const auto t : {spU, spV}) p.SetRefined(SampleParam(s.Histogram, s.Phase, t), false);
       },
       nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    TTempDir dir;
    TRietveld truth, start;
    for (TRietveld* m : {&truth, &start}) {
      ASSERT_TRUE(ReadModel(*m, ExampleFile("corundum.inp")));
      m->Histogram(THistogramNo(1))->Profile = c.Profile;
      if (c.Profile == profVoigtRiet) {
        TSample& s = *m->FindSample(THistogramNo(1), TPhaseNo(1));
        s.Gam0 = 0.02f;  // Lorentzian FWHM, degrees
        s.Gam1 = 0.01f;
      }
    }
    const std::string data = WriteSyntheticData(truth, dir, 31);
    c.Start(*start.FindSample(THistogramNo(1), TPhaseNo(1)), start.Parameters);
    start.Parameters.Renumber();
    TZdEngine engine;
    ASSERT_EQ(StartEngine(engine, start, dir, data), 0) << engine.Problem();
    const TOutcome o = Refine(engine, 30);
    ASSERT_EQ(o.Error, 0) << engine.Problem();
    EXPECT_TRUE(o.Converged) << o.Cycles << " cycles";
    const std::string listing = TTempDir::Read(dir.File("work.out"));
    const std::string last = listing.substr(listing.rfind("\nCycle "));
    EXPECT_EQ(last.find("brought back"), std::string::npos) << "nothing was: " << last;
    if (c.Held) {
      EXPECT_NE(last.find(c.Held), std::string::npos) << last;
      EXPECT_NE(last.find("The minimum lies against a bound of the peak shapes"), std::string::npos) << last;
      continue;
    }
    // Back in range and at its minimum (U and V held at 0, not the truth's):
    // it stopped at chi2 45 where W was moved back.
    EXPECT_GE(LeastGaussianVariance(engine, THistogramNo(1)), 0);
    EXPECT_LT(engine.Pattern().Agreement(THistogramNo(1), engine.Refinement().VariableCount()).Chi2, 1.5);
  }
}
