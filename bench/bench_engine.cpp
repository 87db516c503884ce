// The engine's two costly steps on a lead-sulphate-size problem: the
// calculated pattern (P n m a, five atoms, Cu K-alpha 1 and 2, 10-160 degrees
// in steps of 0.025, about 6,000 points and 390 reflections at each
// wavelength) and one least-squares cycle with 33 refined variables. The
// cycle benchmark also reports its cost in pattern calculations measured in
// the same run, which is the figure that matters (it does not depend on the
// machine or on its load). Argument 4: Howard's asymmetry (profile 4), 33
// variables; argument 6: Finger-Cox-Jephcoat's (profile 6, S/L and H/L) with
// 40 variables, the displacement, the orientation, the third mixing term and
// two occupancies added (goal: a cycle within 4 pattern calculations).
// BM_LabCycle and BM_LabPatternPoints: the same compound from a laboratory
// instrument, every profile 1-6, and the pattern from 1,001 to 100,001
// points (see there). BM_CycleVariables: the cycle against 10-500 refined
// variables (75 and 125 atoms); BM_CycleReflections: the cycle against
// 10^3 to 10^5 reflections (a growing cell); BM_LeadSulphateCycle: the compound as an
// imported experiment file, per profile; BM_RealLeadSulphateCycle: the
// measured experiment (PBSO4X.EXP and its data) from the real files;
// BM_RealLeadSulphateRefinement: that experiment refined to the end from the
// file's values and from a moved cell; BM_EngineRun: a run as the program
// makes one (start, a cycle, close) with its files on a disk, against its
// cycle. Every figure names its clock: _cpu_ is this
// thread's processor time, _wall_ the steady clock; Google Benchmark's own
// Time and CPU columns are the process's wall and processor time. Run
// pinned to one processor, e.g.
//   taskset -c 5 ./bench_engine --benchmark_filter=BM_CycleVariables
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <linux/magic.h>
#include <memory>
#include <spawn.h>
#include <string>
#include <sys/statfs.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "core/cholesky.h"
#include "core/engine.h"
#include "core/errors.h"
#include "core/messagetrap.h"
#include "core/normalequations.h"
#include "core/pattern.h"
#include "core/profilesums.h"
#include "core/refinement.h"
#include "core/synthesis.h"
#include "model/gsasimport.h"
#include "model/rietclass.h"

#ifdef ZV_HAVE_OPENBLAS
#include <cblas.h>

extern char** environ;
#endif

namespace {

void BuildModel(TRietveld& model, int profile) {
  model.Title = "Benchmark: PbSO4, Cu K-alpha 1 and 2";
  THistogram* h = model.NewHistogram();
  h->Profile = ProfileFromNumber(profile);
  h->Wavelength1 = 1.540562f;
  h->Wavelength2 = 1.54439f;
  h->Ratio = 0.5f;
  h->Start = THistogramX(10);
  h->Step = 0.025f;
  h->Stop = THistogramX(160);
  h->Background.Coefficients[0] = 120;
  h->Background.Coefficients[1] = -30;
  h->Background.Coefficients[2] = 12;
  TPhase* p = model.NewPhase();
  p->SpaceGroup = "P N M A";
  p->A = 8.478f;
  p->B = 5.398f;
  p->C = 6.958f;
  p->Alpha = p->Beta = p->Gamma = TDegreesF(90);
  p->Scale = 2e-4f;
  struct TSite {
    const char* Type;
    float X, Y, Z, B;
  };
  const TSite sites[5] = {{"PB  ", 0.1879f, 0.25f, 0.1670f, 1.4f},
                          {"S   ", 0.0654f, 0.25f, 0.6845f, 0.5f},
                          {"O   ", 0.9083f, 0.25f, 0.5953f, 1.9f},
                          {"O   ", 0.1935f, 0.25f, 0.5432f, 1.4f},
                          {"O   ", 0.0810f, 0.0272f, 0.8086f, 1.3f}};
  for (const TSite& s : sites) {
    TAtom a;
    a.Label = a.AtomType = s.Type;
    a.Position = TFractionalF(s.X, s.Y, s.Z);
    a.B = s.B;
    a.N = s.Y == 0.25f ? 0.5f : 1.0f;  // the mirror's 4-fold sites of the 8-fold group
    p->AddAtom(a);
  }
  TSample* s = model.FindSample(THistogramNo(1), TPhaseNo(1));
  s->U = 0.02f;
  s->V = -0.01f;
  s->W = 0.01f;
  s->Gam0 = 0.4f;
  s->Gam1 = 0.002f;
  s->Asym1 = 0.02f;
  if (profile == 6) {
    s->Asym1 = 0.025f;  // S/L
    s->Asym2 = 0.02f;   // H/L
    s->Gam2 = 1e-5f;
    s->PO = 1.05f;
    s->POH = 0;
    s->POK = 0;
    s->POL = 1;
    h->HasDisplacement = 1;
    h->Displacement = 0.01f;
  }
}

// 33 variables: zero and six background terms; scale and the three cell
// lengths; U, V, W, two mixing terms and the asymmetry; x, z, B of the four
// atoms on the mirror and x, y, z, B of the general one.
void Refine(TRietveld& model, int profile) {
  TParameterList& list = model.Parameters;
  if (profile == 6) {
    // H/L, the third mixing term, the orientation, the displacement, and
    // the occupancies of S and the general O.
    for (const auto t : {spAsym2, spGam2, spPO}) list.SetRefined(SampleParam(THistogramNo(1), TPhaseNo(1), t), true);
    list.SetRefined(HistogramParam(THistogramNo(1), hpDisplacement), true);
    list.SetRefined(AtomParam(TPhaseNo(1), TAtomNo(2), apN), true);
    list.SetRefined(AtomParam(TPhaseNo(1), TAtomNo(5), apN), true);
  }
  for (const auto t : ParamTypes(hpZero, Offset(hpBackground0, 5)))
    list.SetRefined(HistogramParam(THistogramNo(1), t), true);
  for (const auto t : {ppScale, ppA, ppB, ppC}) list.SetRefined(PhaseParam(TPhaseNo(1), t), true);
  for (const auto t : {spU, spV, spW, spAsym1, spGam0, spGam1})
    list.SetRefined(SampleParam(THistogramNo(1), TPhaseNo(1), t), true);
  for (const TAtomNo a : NumbersUpTo<TAtomNo>(4))
    for (const auto t : {apX, apZ, apB}) list.SetRefined(AtomParam(TPhaseNo(1), a, t), true);
  for (const auto t : ParamTypes(apX, apB)) list.SetRefined(AtomParam(TPhaseNo(1), TAtomNo(5), t), true);
  list.Renumber();
}

// The derivative columns a cycle asks for: one per refined variable.
std::vector<TDerivativeColumn> CycleColumns(TZdEngine& engine) {
  std::vector<TDerivativeColumn> columns;
  for (const TVariable& v : engine.Refinement().Variables()) {
    TDerivativeColumn& c = columns.emplace_back();
    for (const TMember& m : v.Members) c.push_back({m.Address, m.Multiplier});
  }
  return columns;
}

// A started engine on the model's own calculated pattern with noise, the
// cell and two coordinates a little off.
struct TFixture {
  std::string Folder;
  std::unique_ptr<TZdEngine> Engine;
  explicit TFixture(int profile) {
    // A folder of its own: two fixtures (or two runs of the program) may be alive at once.
    static int count = 0;
    Folder = (std::filesystem::temp_directory_path() /
              ("zelvora-bench-engine-" + std::to_string(::getpid()) + "-" + std::to_string(++count)))
                 .string();
    std::filesystem::create_directories(Folder);
    TRietveld model;
    BuildModel(model, profile);
    Refine(model, profile);
    std::vector<double> x, y;
    CalculatedPattern(model, THistogramNo(1), x, y);
    WriteDatFile(Folder + "/data.dat", "benchmark", THistogramXOf<double>(10), 0.025, PoissonCounts(y, 1));
    model.Phase(TPhaseNo(1))->A += 0.002f;
    model.Phase(TPhaseNo(1))->Atom(TAtomNo(3))->Position[0] += 0.003f;
    model.Phase(TPhaseNo(1))->Atom(TAtomNo(5))->Position[2] -= 0.002f;
    {
      TMessageTrap trap;
      model.WriteInputFile(Folder + "/bench.inp");
    }
    Engine = std::make_unique<TZdEngine>();
    const int error =
        Engine->Start(1, Folder + "/bench.inp", Folder + "/data", Folder + "/bench.out", Folder + "/bench");
    if (error != 0) Engine.reset();
    // A plain pattern here is one made anew: the unit the figures count in.
    else Engine->Pattern().KeepProfiles(false);
  }
  ~TFixture() { std::filesystem::remove_all(Folder); }
};

// One pattern calculation with new structure factors (an atom moved), in seconds.
double PatternSeconds(TZdEngine& engine) {
  TPattern& pattern = engine.Pattern();
  TAtom& atom = *engine.Model().Phase(TPhaseNo(1))->Atom(TAtomNo(1));
  std::vector<double> times;
  for (int i = 0; i < 41; ++i) {
    atom.Position[0] += (i % 2 == 0 ? 1e-6f : -1e-6f);
    const auto start = std::chrono::steady_clock::now();
    pattern.Calculate();
    times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  std::nth_element(times.begin(), times.begin() + 20, times.end());
  return times[20];
}

void BM_CalculatedPattern(benchmark::State& state) {
  TFixture f(static_cast<int>(state.range(0)));
  if (!f.Engine) {
    state.SkipWithError("engine did not start");
    return;
  }
  TPattern& pattern = f.Engine->Pattern();
  TPhase& phase = *f.Engine->Model().Phase(TPhaseNo(1));
  int i = 0;
  for (auto _ : state) {
    phase.Atom(TAtomNo(1))->Position[0] += (++i % 2 == 0 ? 1e-6f : -1e-6f);  // new structure factors every time
    pattern.Calculate();
    benchmark::DoNotOptimize(pattern.Data(THistogramNo(1)).Calculated.data());
  }
  state.counters["points"] = static_cast<double>(pattern.Data(THistogramNo(1)).X.size());
  state.counters["reflections"] = static_cast<double>(pattern.Views(THistogramNo(1))[0].Reflections.size());
}
BENCHMARK(BM_CalculatedPattern)->Arg(4)->Arg(6)->Unit(benchmark::kMillisecond);

// The cycle, and the same run's pattern calculation (one atom moved, median
// of 41), both in wall-clock time: "patterns_per_cycle" is the goal measure
// (at most 4). The pattern is timed on an engine of its
// own that has never been asked for derivatives, as BM_CalculatedPattern
// times it: once derivatives are asked for, every calculation also keeps
// what they need, which makes it slower and the ratio look better than it
// is. A cycle takes the derivatives of its accepted trial from the cycle
// before; so each step times a run of RunCycles consecutive cycles, as a
// refinement runs them, and between two runs the values move and the
// pattern is calculated again, so that the first cycle of each run starts
// from scratch.
constexpr int RunCycles = 8;
void BM_LeastSquaresCycle(benchmark::State& state) {
  TFixture f(static_cast<int>(state.range(0))), plain(static_cast<int>(state.range(0)));
  if (!f.Engine || !plain.Engine) {
    state.SkipWithError("engine did not start");
    return;
  }
  int cycle = 0;
  std::vector<double> cycles, patterns;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < RunCycles; ++i) {
      int converged = 0;
      f.Engine->Iterate(1, ++cycle, converged);
    }
    cycles.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / RunCycles);
    state.PauseTiming();
    patterns.push_back(PatternSeconds(*plain.Engine));
    TAtom& atom = *f.Engine->Model().Phase(TPhaseNo(1))->Atom(TAtomNo(1));
    atom.Position[0] += (cycle / RunCycles % 2 == 0 ? 1e-6f : -1e-6f);
    f.Engine->Pattern().Calculate();
    state.ResumeTiming();
  }
  auto median = [](std::vector<double> v) {
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2];
  };
  state.counters["parameters"] = f.Engine->Refinement().VariableCount();
  if (!cycles.empty()) {
    state.counters["cycle_wall_ms"] = 1e3 * median(cycles);
    state.counters["pattern_wall_ms"] = 1e3 * median(patterns);
    state.counters["patterns_per_cycle"] = median(cycles) / median(patterns);
  }
}
BENCHMARK(BM_LeastSquaresCycle)->Arg(4)->Arg(6)->Unit(benchmark::kMillisecond);

// The pattern with its derivatives with respect to the 33 variables as a
// cycle takes them (the atoms' as reflection profiles), the bulk of a cycle
// (an atom moved every time, as the cycle's shifts move them all).
void BM_PatternWithDerivatives(benchmark::State& state) {
  TFixture f(static_cast<int>(state.range(0)));
  if (!f.Engine) {
    state.SkipWithError("engine did not start");
    return;
  }
  const std::vector<TDerivativeColumn> columns = CycleColumns(*f.Engine);
  TPattern& pattern = f.Engine->Pattern();
  TAtom& atom = *f.Engine->Model().Phase(TPhaseNo(1))->Atom(TAtomNo(1));
  int i = 0;
  for (auto _ : state) {
    atom.Position[0] += (++i % 2 == 0 ? 1e-6f : -1e-6f);
    pattern.CalculateDerivatives(columns, true);
    benchmark::DoNotOptimize(pattern.Data(THistogramNo(1)).Derivatives.data());
  }
  state.counters["columns"] = static_cast<double>(columns.size());
}
BENCHMARK(BM_PatternWithDerivatives)->Arg(4)->Arg(6)->Unit(benchmark::kMillisecond);

// The same compound as a laboratory instrument sees it (Cu K-alpha 1 and 2,
// 10-130 degrees, 6,001 points at 0.02 degrees as a typical scan): narrow
// Voigt-like peaks whose Lorentzian part reaches far, so every peak is
// spread over 20 widths on either side (or over the usual 7). One model for
// each profile 1-6, with the parameters that profile reads; the size varies
// through the step over the same range.
constexpr double LabStart = 10, LabStop = 130;

void SetProfileTerms(TRietveld& model, int profile);

void BuildLabModel(TRietveld& model, int profile, int points, int fwhms) {
  BuildModel(model, profile);
  THistogram* h = model.Histogram(THistogramNo(1));
  h->Start = THistogramX(static_cast<float>(LabStart));
  h->Stop = THistogramX(static_cast<float>(LabStop));
  h->Step = static_cast<float>((LabStop - LabStart) / (points - 1));
  h->BaseWidth = static_cast<float>(fwhms);
  TSample* s = model.FindSample(THistogramNo(1), TPhaseNo(1));
  s->U = 0.004f;
  s->V = -0.002f;
  s->W = 0.003f;
  SetProfileTerms(model, profile);
}

// The mixing or Lorentzian terms and the asymmetry that profile reads, for
// a laboratory instrument's narrow peaks.
void SetProfileTerms(TRietveld& model, int profile) {
  THistogram* h = model.Histogram(THistogramNo(1));
  h->Profile = ProfileFromNumber(profile);
  TSample* s = model.FindSample(THistogramNo(1), TPhaseNo(1));
  s->Gam2 = 0;
  switch (profile) {
    case 2:  // Pearson VII exponent: near a Lorentzian
      s->Gam0 = 1.3f;
      s->Gam1 = 0.004f;
      break;
    case 3:
    case 5:  // Lorentzian FWHM in degrees
      s->Gam0 = 0.03f;
      s->Gam1 = 0.03f;
      break;
    default:  // pseudo-Voigt mixing
      s->Gam0 = 0.5f;
      s->Gam1 = 0.002f;
      break;
  }
  if (profile <= 3) {
    s->Asym1 = 0.02f;  // Rietveld's, below the asymmetry limit
    model.AsymLimit = 40;
  } else if (profile <= 5) {
    s->Asym1 = 0.02f;  // Howard's
  } else {
    s->Asym1 = 0.02f;   // S/L
    s->Asym2 = 0.015f;  // H/L
    s->PO = 1;
    h->HasDisplacement = 0;
    h->Displacement = 0;
  }
}

// A started engine on a model's own pattern with noise, a little off: the
// builder makes the model and chooses what is refined, the perturbation
// moves it off after its data were made. Or on a data file that is there
// (measured data), with the model as the builder makes it.
struct TRunFixture {
  std::string Folder;
  std::unique_ptr<TZdEngine> Engine;
  TRunFixture(const std::function<void(TRietveld&)>& build, const std::function<void(TRietveld&)>& perturb) {
    MakeFolder();
    TRietveld model;
    build(model);
    std::vector<double> x, y;
    CalculatedPattern(model, THistogramNo(1), x, y);
    const THistogram& h = *model.Histogram(THistogramNo(1));
    WriteDatFile(Folder + "/data.dat", "benchmark", h.Start, h.Step, PoissonCounts(y, 1));
    perturb(model);
    StartOn(model, Folder + "/data.dat");
  }
  TRunFixture(const std::function<void(TRietveld&)>& build, const std::string& dataFile) {
    MakeFolder();
    TRietveld model;
    build(model);
    StartOn(model, dataFile);
  }
  // The refined values back where the run started, and their pattern: the
  // cycles measured are those of a refinement under way, not of one at its
  // minimum, where no step lowers the sum.
  void Rewind() {
    for (const auto& [value, start] : Started) *value = start;
    Engine->Pattern().Calculate();
  }
  std::vector<std::pair<float*, float>> Started;
  ~TRunFixture() { std::filesystem::remove_all(Folder); }

private:
  void MakeFolder() {
    static int count = 0;
    Folder = (std::filesystem::temp_directory_path() /
              ("zelvora-bench-run-" + std::to_string(::getpid()) + "-" + std::to_string(++count)))
                 .string();
    std::filesystem::create_directories(Folder);
  }
  void StartOn(TRietveld& model, const std::string& dataFile) {
    {
      TMessageTrap trap;
      model.WriteInputFile(Folder + "/run.inp");
    }
    Engine = std::make_unique<TZdEngine>();
    if (Engine->Start(1, Folder + "/run.inp", dataFile, Folder + "/run.out", Folder + "/run") != 0) {
      Engine.reset();
      return;
    }
    // A plain pattern here is one made anew: the unit the figures count in.
    Engine->Pattern().KeepProfiles(false);
    for (const TVariable& v : Engine->Refinement().Variables())
      for (const TMember& m : v.Members) Started.emplace_back(m.Value, *m.Value);
  }
};

// The cell and two coordinates a little off.
void PerturbLab(TRietveld& model) {
  model.Phase(TPhaseNo(1))->A += 0.002f;
  model.Phase(TPhaseNo(1))->Atom(TAtomNo(3))->Position[0] += 0.003f;
  model.Phase(TPhaseNo(1))->Atom(TAtomNo(5))->Position[2] -= 0.002f;
}

// The lab model of a profile with the same 33 variables for every profile.
struct TLabFixture : TRunFixture {
  TLabFixture(int profile, int points, int fwhms = 20)
      : TRunFixture(
            [=](TRietveld& model) {
              BuildLabModel(model, profile, points, fwhms);
              Refine(model, 4);
            },
            PerturbLab) {}
};

// This thread's processor time: other builds on the machine do not count.
double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

double Median(std::vector<double> v) {
  std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
  return v[v.size() / 2];
}

// One plain pattern calculation (an atom moved, so new structure factors), in seconds.
double LabPatternSeconds(TZdEngine& engine, int rounds) {
  TPattern& pattern = engine.Pattern();
  TAtom& atom = *engine.Model().Phase(TPhaseNo(1))->Atom(TAtomNo(1));
  std::vector<double> times;
  for (int i = 0; i < rounds; ++i) {
    atom.Position[0] += (i % 2 == 0 ? 1e-6f : -1e-6f);
    const double start = ThreadSeconds();
    pattern.Calculate();
    times.push_back(ThreadSeconds() - start);
  }
  return Median(times);
}

// One plain pattern calculation after every atom moved (all structure
// factors anew), in seconds of this thread's processor time.
double AllMovedPatternSeconds(TZdEngine& engine, int rounds) {
  TPattern& pattern = engine.Pattern();
  TPhase& phase = *engine.Model().Phase(TPhaseNo(1));
  std::vector<double> times;
  for (int i = 0; i < rounds; ++i) {
    const float step = i % 2 == 0 ? 1e-6f : -1e-6f;
    for (const TAtomNo a : phase.AtomNumbers()) phase.Atom(a)->Position[0] += step;
    const double start = ThreadSeconds();
    pattern.Calculate();
    times.push_back(ThreadSeconds() - start);
  }
  return Median(times);
}

// Steady cycles of a refinement under way (each step runs the refinement
// from its start, the first cycle untimed, then RunCycles - 1 cycles that
// take their derivatives from the cycle before) against plain pattern
// calculations of the same model on an engine never asked for derivatives,
// all in this thread's processor time (CPU clock, so a loaded machine does
// not skew them) and in the same step. The baselines:
//   pattern_cpu_ms      plain pattern, one atom moved (that atom's
//                       structure factors anew), median of 21;
//   pattern_all_cpu_ms  plain pattern, every atom moved (all structure
//                       factors anew, as a cycle's trial meets them), median of 21.
//   pattern_same_state_cpu_ms  plain pattern, one atom moved, at the values
//                       each timed cycle started from (their mean, median of 5
//                       at each): where the cycles widen or narrow the peaks,
//                       as on the real data, the same work is only there.
// The measures: "patterns_per_cycle" and "all_moved_per_cycle", the cycle
// over the first two baselines; "patterns_per_cycle_same_state" (the goal
// measure), the cycle over the third; the pattern with the
// cycle's derivatives timed alone over pattern_cpu_ms, after every atom
// moved ("patterns_per_derivatives") and with nothing moved since the last
// calculation, the atoms' sums kept ("patterns_per_derivatives_kept"); the
// trial shifts a timed cycle made ("trials_per_cycle"); and the untimed
// first cycle of each step over pattern_cpu_ms ("warm_first_patterns").
struct TCycleTimes {
  double Cycle = 0, WarmFirst = 0, Pattern = 0;  // medians, seconds
};
TCycleTimes TimeCycles(benchmark::State& state, TRunFixture& f, TRunFixture& plain) {
  const std::vector<TDerivativeColumn> columns = CycleColumns(*f.Engine);
  TPhase& phase = *f.Engine->Model().Phase(TPhaseNo(1));
  int cycle = 0, round = 0;
  long trials = 0;
  std::vector<double> cycles, patterns, allMoved, derivatives, kept, firsts, sameState;
  // The values each timed cycle starts from (the refined ones, and the x of
  // every atom, which the timings below nudge), and the plain engine brought to them.
  std::vector<std::vector<float>> starts(RunCycles - 1);
  auto take = [&f, &phase](std::vector<float>& values) {
    values.clear();
    for (const auto& [value, start] : f.Started) values.push_back(*value);
    for (const TAtomNo a : phase.AtomNumbers()) values.push_back(phase.Atom(a)->Position[0]);
  };
  auto bring = [&plain](const std::vector<float>& values) {
    std::size_t j = 0;
    TPhase& to = *plain.Engine->Model().Phase(TPhaseNo(1));
    for (const TAtomNo a : to.AtomNumbers())
      to.Atom(a)->Position[0] = values[plain.Started.size() + std::size_t(a.Index())];
    for (; j < plain.Started.size(); ++j) *plain.Started[j].first = values[j];
    plain.Engine->Pattern().Calculate();
  };
  // A cycle that fails ends the run: the figures would time a refinement
  // that no longer runs.
  int failed = zeNone;
  auto iterate = [&] {
    int converged = 0;
    if (failed == zeNone) failed = f.Engine->Iterate(1, ++cycle, converged);
  };
  for (auto _ : state) {
    state.PauseTiming();
    const double first = ThreadSeconds();
    iterate();
    firsts.push_back(ThreadSeconds() - first);
    state.ResumeTiming();
    double spent = 0;
    for (int i = 1; i < RunCycles; ++i) {
      take(starts[static_cast<std::size_t>(i - 1)]);
      const double start = ThreadSeconds();
      iterate();
      spent += ThreadSeconds() - start;
      trials += f.Engine->Refinement().Trials();
    }
    cycles.push_back(spent / (RunCycles - 1));
    if (failed != zeNone) {
      state.SkipWithError(("cycle " + std::to_string(cycle) + " failed with error " + std::to_string(failed) + " " +
                           f.Engine->Refinement().Problem())
                              .c_str());
      return {};
    }
    state.PauseTiming();
    patterns.push_back(LabPatternSeconds(*plain.Engine, 21));
    allMoved.push_back(AllMovedPatternSeconds(*plain.Engine, 21));
    // The plain engine at the values the run ended on gives the run's own
    // pattern (else the values copied are not all that moved).
    std::vector<float> end;
    take(end);
    bring(end);
    for (const THistogramNo h : f.Engine->Pattern().HistogramNumbers()) {
      const std::vector<double>&ours = f.Engine->Pattern().Data(h).Calculated,
            &theirs = plain.Engine->Pattern().Data(h).Calculated;
      double most = 0, apart = 0;
      for (std::size_t i = 0; i < ours.size() && i < theirs.size(); ++i) {
        most = std::max(most, std::fabs(ours[i]));
        apart = std::max(apart, std::fabs(ours[i] - theirs[i]));
      }
      if (ours.size() != theirs.size() || !(apart <= 1e-9 * most)) {
        state.SkipWithError("the plain engine at the run's values does not give its pattern");
        return {};
      }
    }
    double total = 0;
    for (const std::vector<float>& values : starts) {
      bring(values);
      total += LabPatternSeconds(*plain.Engine, 5);
    }
    sameState.push_back(total / double(starts.size()));
    plain.Rewind();
    for (int i = 0; i < 3; ++i) {
      const float step = ++round % 2 == 0 ? 1e-6f : -1e-6f;
      for (const TAtomNo a : phase.AtomNumbers()) phase.Atom(a)->Position[0] += step;
      double from = ThreadSeconds();
      f.Engine->Pattern().CalculateDerivatives(columns, true);
      derivatives.push_back(ThreadSeconds() - from);
      from = ThreadSeconds();
      f.Engine->Pattern().CalculateDerivatives(columns, true);
      kept.push_back(ThreadSeconds() - from);
    }
    f.Rewind();
    state.ResumeTiming();
  }
  state.counters["parameters"] = f.Engine->Refinement().VariableCount();
  state.counters["reflections"] = static_cast<double>(f.Engine->Pattern().Views(THistogramNo(1))[0].Reflections.size());
  if (!cycles.empty()) {
    state.counters["cycle_cpu_ms"] = 1e3 * Median(cycles);
    state.counters["pattern_cpu_ms"] = 1e3 * Median(patterns);
    state.counters["pattern_all_cpu_ms"] = 1e3 * Median(allMoved);
    state.counters["patterns_per_cycle"] = Median(cycles) / Median(patterns);
    state.counters["pattern_same_state_cpu_ms"] = 1e3 * Median(sameState);
    state.counters["patterns_per_cycle_same_state"] = Median(cycles) / Median(sameState);
    state.counters["all_moved_per_cycle"] = Median(cycles) / Median(allMoved);
    state.counters["patterns_per_derivatives"] = Median(derivatives) / Median(patterns);
    state.counters["patterns_per_derivatives_kept"] = Median(kept) / Median(patterns);
    // Trial shifts a timed cycle made (each a pattern, the one with
    // derivatives among them): the refinement's own path, not the code's speed.
    state.counters["trials_per_cycle"] = double(trials) / double(cycles.size() * (RunCycles - 1));
    // The first cycle of a run (its derivatives from scratch) on the engine
    // that has run before, in patterns: the first step's is a fresh
    // engine's and is left out.
    if (firsts.size() > 1) {
      firsts.erase(firsts.begin());
      state.counters["warm_first_patterns"] = Median(firsts) / Median(patterns);
      return {Median(cycles), Median(firsts), Median(patterns)};
    }
  }
  return {};
}

// A steady cycle of the lab model against the same run's plain pattern
// calculation, per profile (goal: at most 3 patterns a cycle), the
// counters as TimeCycles gives them.
void BM_LabCycle(benchmark::State& state) {
  const int profile = static_cast<int>(state.range(0)), points = static_cast<int>(state.range(1));
  const int fwhms = static_cast<int>(state.range(2));
  TLabFixture f(profile, points, fwhms), plain(profile, points, fwhms);
  if (!f.Engine || !plain.Engine) {
    state.SkipWithError("engine did not start");
    return;
  }
  TimeCycles(state, f, plain);
}
BENCHMARK(BM_LabCycle)
    ->ArgsProduct({{1, 2, 3, 4, 5, 6}, {6001}, {20, 7}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(6);

// The structure factors of a cycle: the lab model's pattern with its
// derivatives when every atom moved, against the same when none did (the
// atoms' sums kept), in this thread's processor time. "moved_vs_kept" - 1
// is the share of the atoms' sums.
void BM_LabAtomsMoved(benchmark::State& state) {
  TLabFixture f(static_cast<int>(state.range(0)), 6001, 20);
  if (!f.Engine) {
    state.SkipWithError("engine did not start");
    return;
  }
  const std::vector<TDerivativeColumn> columns = CycleColumns(*f.Engine);
  TPattern& pattern = f.Engine->Pattern();
  TPhase& phase = *f.Engine->Model().Phase(TPhaseNo(1));
  std::vector<double> moved, kept;
  int round = 0;
  for (auto _ : state) {
    for (int i = 0; i < 9; ++i) {
      const float step = (++round % 2 == 0 ? 1e-6f : -1e-6f);
      for (const TAtomNo a : phase.AtomNumbers()) phase.Atom(a)->Position[0] += step;
      double start = ThreadSeconds();
      pattern.CalculateDerivatives(columns, true);
      moved.push_back(ThreadSeconds() - start);
      start = ThreadSeconds();
      pattern.CalculateDerivatives(columns, true);
      kept.push_back(ThreadSeconds() - start);
    }
  }
  if (!moved.empty()) {
    state.counters["moved_cpu_ms"] = 1e3 * Median(moved);
    state.counters["moved_vs_kept"] = Median(moved) / Median(kept);
  }
}
BENCHMARK(BM_LabAtomsMoved)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond)->Iterations(5);

// The plain pattern of the lab model from 1,001 to 100,001 points, each
// against 6,001 points measured in the same step: "per_point_vs_6001" is
// the time per point over that at 6,001 points (1 when the time is linear
// in the points), both in this thread's processor time, one atom moved. Peaks over the usual 7 widths: over 20, the 16 sub-peaks
// of profile 6 at 100,001 points pass the engine's limit of points under
// all peaks.
void BM_LabPatternPoints(benchmark::State& state) {
  const int profile = static_cast<int>(state.range(0)), points = static_cast<int>(state.range(1));
  TLabFixture f(profile, points, 7), base(profile, 6001, 7);
  if (!f.Engine || !base.Engine) {
    state.SkipWithError("engine did not start");
    return;
  }
  std::vector<double> times, baseTimes;
  for (auto _ : state) {
    times.push_back(LabPatternSeconds(*f.Engine, 5));
    state.PauseTiming();
    baseTimes.push_back(LabPatternSeconds(*base.Engine, 5));
    state.ResumeTiming();
  }
  const double n = static_cast<double>(f.Engine->Pattern().Data(THistogramNo(1)).X.size());
  state.counters["points"] = n;
  if (!times.empty()) {
    state.counters["cpu_ns_per_point"] = 1e9 * Median(times) / n;
    state.counters["per_point_vs_6001"] = (Median(times) / n) / (Median(baseTimes) / 6001.0);
  }
}
BENCHMARK(BM_LabPatternPoints)
    ->ArgsProduct({{5, 6}, {1001, 3001, 6001, 12001, 15001, 30001, 60001, 100001}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// ---- The cycle against the number of refined variables ----
// The lead-sulphate model (P n m a, Cu K-alpha 1 and 2, 10-160 degrees in
// 6,001 points, 390 reflections at each wavelength) with more atoms on
// general positions (75, or 125 in a cell twice as long in b) and the first
// N variables refined:
// scale, the three cell lengths, zero, two background terms, U, V, W, then
// x, (y,) z and B of atom after atom (no y on the mirror): 306 variables
// with 75 atoms, 506 with 125.
void BuildManyAtomModel(TRietveld& model, int atoms, int variables) {
  BuildModel(model, 4);
  TPhase& phase = *model.Phase(TPhaseNo(1));
  phase.Scale = 2e-5f;
  // The atoms reach the pattern only through the structure factors, so
  // their variables need more reflections than there are of them: past 75
  // atoms the cell is twice as long in b (about 780 reflections a wavelength).
  if (atoms > 75) phase.B *= 2;
  std::uint32_t seed = 20240611;
  auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return double(seed >> 8) / double(1u << 24);
  };
  const char* const types[6] = {"PB  ", "S   ", "O   ", "O   ", "O   ", "O   "};
  for (int a = phase.AtomCount() + 1; a <= atoms; ++a) {
    TAtom atom;
    atom.Label = atom.AtomType = types[a % 6];
    atom.Position[0] = static_cast<float>(next());
    atom.Position[1] = static_cast<float>(0.30 + 0.40 * next());  // off the mirrors at 1/4 and 3/4
    atom.Position[2] = static_cast<float>(next());
    atom.B = static_cast<float>(0.5 + next());
    atom.N = 1;
    phase.AddAtom(atom);
  }
  struct TAddress {
    int H, P, A, T;
  };
  std::vector<TAddress> order = {{0, 1, 0, 1}, {0, 1, 0, 6}, {0, 1, 0, 7}, {0, 1, 0, 8}, {1, 0, 0, 1},
                                 {1, 0, 0, 2}, {1, 0, 0, 3}, {1, 1, 0, 3}, {1, 1, 0, 4}, {1, 1, 0, 5}};
  for (const TAtomNo a : NumbersUpTo<TAtomNo>(atoms))
    for (int t = 1; t <= 4; ++t)
      if (t != 2 || phase.Atom(a)->Position[1] != 0.25f) order.push_back({0, 1, a.Value(), t});
  TParameterList& list = model.Parameters;
  for (int i = 0; i < variables && i < static_cast<int>(order.size()); ++i)
    list.SetRefined(*ParamAddressOfNumbers(order[i].H, order[i].P, order[i].A, order[i].T), true);
  list.Renumber();
}

// The cell, and every atom's x a little off.
void PerturbManyAtoms(TRietveld& model) {
  TPhase& phase = *model.Phase(TPhaseNo(1));
  phase.A += 0.002f;
  for (const TAtomNo a : phase.AtomNumbers()) phase.Atom(a)->Position[0] += (a.Value() % 2 == 0 ? 0.002f : -0.002f);
}

// The cycle against the refined variables (arguments: atoms, variables):
// the 75-atom model from 10 to 300 variables, every 25 from 50 (goal: at
// most 6 plain pattern calculations at 300), and the 125-atom model from
// 100 to 500, so that a step in cost anywhere shows between two neighbours.
void BM_CycleVariables(benchmark::State& state) {
  const int atoms = static_cast<int>(state.range(0)), n = static_cast<int>(state.range(1));
  auto build = [atoms, n](TRietveld& m) { BuildManyAtomModel(m, atoms, n); };
  TRunFixture f(build, PerturbManyAtoms), plain(build, PerturbManyAtoms);
  if (!f.Engine || !plain.Engine) {
    state.SkipWithError("engine did not start");
    return;
  }
  TimeCycles(state, f, plain);
}
BENCHMARK(BM_CycleVariables)
    ->Args({75, 10})
    ->Args({75, 30})
    ->ArgsProduct({{75}, benchmark::CreateDenseRange(50, 300, 25)})
    ->ArgsProduct({{125}, benchmark::CreateDenseRange(100, 500, 25)})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(4);

// ---- The cycle against the number of reflections ----
// The lab model (profile 1, 6,001 points, peaks over 7 widths, one
// wavelength, the 33 variables) with its cell grown alike in all three lengths until the
// pattern holds about the number of reflections asked for (the first
// argument, 10^3 to 10^5): the same points and peaks, ever more of them
// overlapping, as in a large cell at high resolution. Each step runs the
// refinement from its start: one cycle untimed, then CycleReflectionRuns
// cycles, each timed in this thread's processor time, and a plain pattern
// calculation (one atom moved; median of 5) on an engine never asked for
// derivatives, brought to the values each timed cycle started from. The
// counters: the cycle ("cycle_cpu_ms") and the pattern
// ("pattern_cpu_ms"), medians over the steps, and their ratio, the
// cycle's cost in plain patterns ("patterns_per_cycle", the median of the
// steps' ratios). Goal: the cycle grows no faster than reflections^1.1
// over the range (cycle_cpu_ms and patterns_per_cycle between neighbours).
// The second argument: 0 the profile columns' share of the normal equations
// made each stretch of points the cheaper way, as a cycle makes it; 1 all
// from the overlaps of the profiles; 2 all point by point (where the two
// cross).
constexpr int CycleReflectionRuns = 3;

// The lab model of profile 1 with its cell lengths times `grow`, on K-alpha 1
// alone: with both wavelengths, or Howard's sub-peaks, 10^5 reflections pass
// the engine's limit of points under all peaks.
void BuildGrownCell(TRietveld& model, double grow) {
  BuildLabModel(model, 1, 6001, 7);
  model.Histogram(THistogramNo(1))->Ratio = 0;
  TPhase& phase = *model.Phase(TPhaseNo(1));
  phase.A = static_cast<float>(phase.A * grow);
  phase.B = static_cast<float>(phase.B * grow);
  phase.C = static_cast<float>(phase.C * grow);
  Refine(model, 4);
}

void BM_CycleReflections(benchmark::State& state) {
  const double wanted = static_cast<double>(state.range(0));
  const struct TSums {
    TProfileSums Was = ProfileSums();
    ~TSums() { ProfileSums() = Was; }
  } restored;
  ProfileSums() = state.range(1) == 1   ? TProfileSums::Overlaps
                  : state.range(1) == 2 ? TProfileSums::Points
                                        : TProfileSums::Automatic;
  // The reflections grow with the cell's volume: the unit cell's count gives the growth.
  double unit = 0;
  {
    TRunFixture probe([](TRietveld& m) { BuildGrownCell(m, 1); }, PerturbLab);
    if (!probe.Engine) {
      state.SkipWithError("engine did not start");
      return;
    }
    unit = static_cast<double>(probe.Engine->Pattern().Views(THistogramNo(1))[0].Reflections.size());
  }
  const double grow = std::cbrt(wanted / unit);
  auto build = [grow](TRietveld& m) { BuildGrownCell(m, grow); };
  TRunFixture f(build, PerturbLab), plain(build, PerturbLab);
  if (!f.Engine || !plain.Engine) {
    state.SkipWithError("engine did not start");
    return;
  }
  int cycle = 0;
  std::vector<double> cycles, patterns, ratios;
  for (auto _ : state) {
    int converged = 0, failed = f.Engine->Iterate(1, ++cycle, converged);
    for (int i = 0; i < CycleReflectionRuns && failed == zeNone; ++i) {
      // The plain engine at the values this cycle starts from.
      for (std::size_t j = 0; j < f.Started.size(); ++j) *plain.Started[j].first = *f.Started[j].first;
      plain.Engine->Pattern().Calculate();
      const double pattern = LabPatternSeconds(*plain.Engine, 5);
      const double start = ThreadSeconds();
      failed = f.Engine->Iterate(1, ++cycle, converged);
      const double spent = ThreadSeconds() - start;
      cycles.push_back(spent);
      patterns.push_back(pattern);
      ratios.push_back(spent / pattern);
    }
    if (failed != zeNone) {
      state.SkipWithError(("cycle " + std::to_string(cycle) + " failed with error " + std::to_string(failed) + " " +
                           f.Engine->Refinement().Problem())
                              .c_str());
      return;
    }
    state.PauseTiming();
    f.Rewind();
    state.ResumeTiming();
  }
  state.counters["reflections"] = static_cast<double>(f.Engine->Pattern().Views(THistogramNo(1))[0].Reflections.size());
  state.counters["profiles"] = static_cast<double>(f.Engine->Pattern().Data(THistogramNo(1)).Profiles.size());
  if (!cycles.empty()) {
    state.counters["cycle_cpu_ms"] = 1e3 * Median(cycles);
    state.counters["pattern_cpu_ms"] = 1e3 * Median(patterns);
    state.counters["patterns_per_cycle"] = Median(ratios);
  }
}
BENCHMARK(BM_CycleReflections)
    ->ArgsProduct({{1000, 3000, 10000, 30000, 100000}, {0}})
    ->ArgsProduct({{1000, 2000, 3000, 5000, 10000}, {1, 2}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

// ---- Lead sulphate as an imported experiment ----
// An experiment file written here for this benchmark: lead sulphate (P n m
// a), Cu K-alpha 1 and 2, the peak shape of profile type 2 (a Voigt of
// Gaussian and Lorentzian widths, Howard's asymmetry; the engine's profile
// 5). The file carries no range, data or background values: the histogram
// is set to 10-160 degrees in steps of 0.025 (6,001 points) with three
// background terms, and the 33 variables of the lab model are refined. The
// data are made with a preferred orientation that the refined model lacks,
// so that, as with measured data, the fit ends above the noise.
// Records of 80 columns, laid out and ordered as GSAS writes them.
const char* const LeadSulphateExperiment[] = {
    "     VERSION    6",
    "      DESCR   Lead sulphate, Cu K-alpha",
    " EXPR  HTYP1  PXC",
    " EXPR  NHST     1",
    "CRS1    PNAM  Lead sulphate",
    "CRS1   NATOM    5",
    "CRS1  ABC     8.478000  5.398000  6.958000    N    0",
    "CRS1  ANGLES   90.0000   90.0000   90.0000",
    "CRS1  AT  1A  PB        0.187900  0.250000  0.167000  1.000000PB1        4 000",
    "CRS1  AT  1B  0.017700                                                    I",
    "CRS1  AT  2A  S         0.065400  0.250000  0.684500  1.000000S1         4 000",
    "CRS1  AT  2B  0.006300                                                    I",
    "CRS1  AT  3A  O         0.908300  0.250000  0.595300  1.000000O1         4 000",
    "CRS1  AT  3B  0.024000                                                    I",
    "CRS1  AT  4A  O         0.193500  0.250000  0.543200  1.000000O2         4 000",
    "CRS1  AT  4B  0.017700                                                    I",
    "CRS1  AT  5A  O         0.081000  0.027200  0.808600  1.000000O3         8 000",
    "CRS1  AT  5B  0.016500                                                    I",
    "CRS1  SG SYM  P n m a",
    "HAP1 1PHSFR        0.000200    N    0",
    "HAP1 1PRCF      2   18   0.01000    0",
    "HAP1 1PRCF 1   1.200000E+02  -4.000000E+01   2.500000E+01   4.000000E+00",
    "HAP1 1PRCF 2   6.000000E+00   0.000000E+00   1.500000E+00   0.000000E+00",
    "HAP1 1PRCF 3   0.000000E+00   0.000000E+00   0.000000E+00   0.000000E+00",
    "HST  1 ICONS  1.540560  1.544390  0.000000         0       0.5    0",
    "HST  1BAKGD     1    6    Y    0    Y",
    "HST  1HSCALE       1.000000    Y    0",
    "ZZZZZZZZZZZZ  Last EXP file record",
};

// The imported experiment on the engine's profile (5 as imported; 4, 6, 1
// and 3 with their own terms); empty, or why it does not import.
std::string BuildLeadSulphate(TRietveld& model, int profile, const std::string& folder) {
  const std::string file = folder + "/leadsulphate.exp";
  {
    std::ofstream out(file);
    for (std::string record : LeadSulphateExperiment) {
      record.resize(80, ' ');
      out << record << '\n';
    }
  }
  TMessageTrap trap;
  if (!ImportGSAS(model, file) || model.HistogramCount() != 1 || model.PhaseCount() != 1) {
    std::string why;
    for (const std::string& m : trap.Messages) why += (why.empty() ? "" : "; ") + m;
    return why.empty() ? std::string("the experiment holds no one histogram and one phase") : why;
  }
  THistogram* h = model.Histogram(THistogramNo(1));
  h->Start = THistogramX(10);
  h->Step = 0.025f;
  h->Stop = THistogramX(160);
  h->Background.Coefficients[0] = 120;
  h->Background.Coefficients[1] = -30;
  h->Background.Coefficients[2] = 12;
  if (profile != 5) SetProfileTerms(model, profile);
  Refine(model, 4);
  return {};
}

// The cycle of the imported lead-sulphate refinement per profile (goal: at
// most 3.5 plain pattern calculations on profiles 5 and 4; 1 and 3 keep
// their floor). The counters as TimeCycles gives them.
void BM_LeadSulphateCycle(benchmark::State& state) {
  const int profile = static_cast<int>(state.range(0));
  const std::string folder = (std::filesystem::temp_directory_path() /
                              ("zelvora-bench-exp-" + std::to_string(::getpid()) + "-" + std::to_string(profile)))
                                 .string();
  std::filesystem::create_directories(folder);
  // A text the importer refuses stops the benchmark with its reason.
  {
    TRietveld probe;
    const std::string refused = BuildLeadSulphate(probe, profile, folder);
    if (!refused.empty()) {
      std::filesystem::remove_all(folder);
      state.SkipWithError(("the experiment did not import: " + refused).c_str());
      return;
    }
  }
  auto build = [&](TRietveld& m) { BuildLeadSulphate(m, profile, folder); };
  // Measured data hold what the model does not: the data here have a
  // preferred orientation the refinement neither holds nor refines.
  auto truth = [&](TRietveld& m) {
    build(m);
    TSample& s = *m.FindSample(THistogramNo(1), TPhaseNo(1));
    s.PO = 1.1f;
    s.POH = 0;
    s.POK = 0;
    s.POL = 1;
  };
  auto perturb = [](TRietveld& m) {
    m.FindSample(THistogramNo(1), TPhaseNo(1))->PO = 1;
    PerturbLab(m);
  };
  TRunFixture f(truth, perturb), plain(truth, perturb);
  std::filesystem::remove_all(folder);
  if (!f.Engine || !plain.Engine) {
    state.SkipWithError("the engine did not start");
    return;
  }
  TimeCycles(state, f, plain);
}
BENCHMARK(BM_LeadSulphateCycle)->Arg(5)->Arg(4)->Arg(6)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond)->Iterations(6);

// ---- Lead sulphate as measured ----
// The X-ray experiment of the lead-sulphate round robin as it was written,
// PBSO4X.EXP, imported as the program imports it and refined against its
// measured data (dat/pbsox.dat, the same intensities in the engine's .dat
// layout, 6,001 points) with the 33 variables of the lab model (31 on
// profile 2, see there). Argument 0:
// the profile as the file gives it (the engine's 5, a Voigt with Howard's
// asymmetry); 1-6: that profile with its own terms. Both files are read
// where they lie: the folder of real files beside the project
// (../shared/real-files from its root, or from the folder the program runs
// in), or the one ZELVORA_REAL_FILES names; without it the benchmark is
// skipped and says so.
std::string RealFilesFolder() {
  if (const char* named = std::getenv("ZELVORA_REAL_FILES"); named && *named) return named;
  for (const std::string& root : {std::string(ZELVORA_SOURCE_ROOT), std::string(".")})
    if (std::filesystem::is_directory(root + "/../shared/real-files")) return root + "/../shared/real-files";
  return ZELVORA_SOURCE_ROOT "/../shared/real-files";
}

// The steady cycle per profile (goal: at most 3.3 plain pattern
// calculations on profiles 0, 2, 4 and 5, 4.95 on 1 and 3, the peaks'
// bounds kept), the counters as TimeCycles gives them, and the first cycle
// of a fresh engine (new engines, median of
// 3) over the first cycle of a run on an engine that has run before, both
// from the same values ("fresh_first_vs_warm_first", goal at most 1.2), and
// over a steady cycle ("fresh_first_vs_steady"). The new engines are made
// after the timed cycles, while the run's two engines live: run alone, the
// first of them takes memory the process never had, as a program's first
// refinement does; after other benchmarks, memory those freed. A first
// cycle also takes the derivatives at its starting values, which a steady
// cycle has from its last accepted trial: fresh_first_vs_steady stays above
// warm_first_patterns / patterns_per_cycle.
void BM_RealLeadSulphateCycle(benchmark::State& state) {
  const int profile = static_cast<int>(state.range(0));
  const std::string folder = RealFilesFolder();
  const std::string experiment = folder + "/gsas-exp/PBSO4X.EXP", data = folder + "/dat/pbsox.dat";
  if (!std::filesystem::is_regular_file(experiment) || !std::filesystem::is_regular_file(data)) {
    state.SkipWithError(
        ("the real files are not there (" + folder + "; ZELVORA_REAL_FILES names their folder): nothing was measured")
            .c_str());
    return;
  }
  std::string refused;
  auto build = [&](TRietveld& m) {
    TMessageTrap trap;
    if (!ImportGSAS(m, experiment) || m.HistogramCount() != 1 || m.PhaseCount() != 1) {
      refused = trap.Messages.empty() ? std::string("not one histogram and one phase") : trap.Messages.front();
      return;
    }
    if (profile != 0) SetProfileTerms(m, profile);
    Refine(m, 4);
    if (profile == 2) {
      // The Pearson VII exponent refined on these data runs off (a cycle
      // fails within ten): it is held.
      for (const auto t : {spGam0, spGam1})
        m.Parameters.SetRefined(SampleParam(THistogramNo(1), TPhaseNo(1), t), false);
      m.Parameters.Renumber();
    }
  };
  TRunFixture f(build, data), plain(build, data);
  if (!refused.empty() || !f.Engine || !plain.Engine) {
    state.SkipWithError(
        ("the experiment did not refine: " + (refused.empty() ? "engine did not start" : refused)).c_str());
    return;
  }
  const TCycleTimes times = TimeCycles(state, f, plain);
  std::vector<double> fresh;
  for (int i = 0; i < 3 && times.WarmFirst > 0; ++i) {
    TRunFixture one(build, data);
    if (!one.Engine) break;
    int converged = 0;
    const double start = ThreadSeconds();
    one.Engine->Iterate(1, 1, converged);
    fresh.push_back(ThreadSeconds() - start);
  }
  if (!fresh.empty()) {
    state.counters["fresh_first_vs_warm_first"] = Median(fresh) / times.WarmFirst;
    state.counters["fresh_first_vs_steady"] = Median(fresh) / times.Cycle;
  }
}
BENCHMARK(BM_RealLeadSulphateCycle)->DenseRange(0, 6)->Unit(benchmark::kMillisecond)->Iterations(6);

// The whole refinement as the user meets it, per profile (argument as
// above): from the file's values, cycles until the engine flags convergence
// (at most 40), then again from that minimum with the cell moved +0.2 % (a
// cell measured at another temperature) on a fresh run, as a user starts
// one. Counters: the cycles, the final Rwp (percent), whether the run
// converged (1) and its cost in plain pattern calculations (the run's
// thread processor time over one plain pattern of the same model, one atom
// moved, median of 21, measured in the same step), for each start.
void BM_RealLeadSulphateRefinement(benchmark::State& state) {
  const int profile = static_cast<int>(state.range(0));
  const std::string folder = RealFilesFolder();
  const std::string experiment = folder + "/gsas-exp/PBSO4X.EXP", data = folder + "/dat/pbsox.dat";
  if (!std::filesystem::is_regular_file(experiment) || !std::filesystem::is_regular_file(data)) {
    state.SkipWithError(
        ("the real files are not there (" + folder + "; ZELVORA_REAL_FILES names their folder): nothing was measured")
            .c_str());
    return;
  }
  auto build = [&](TRietveld& m) {
    TMessageTrap trap;
    if (!ImportGSAS(m, experiment) || m.HistogramCount() != 1 || m.PhaseCount() != 1) return;
    if (profile != 0) SetProfileTerms(m, profile);
    Refine(m, 4);
    if (profile == 2) {
      for (const auto t : {spGam0, spGam1})
        m.Parameters.SetRefined(SampleParam(THistogramNo(1), TPhaseNo(1), t), false);
      m.Parameters.Renumber();
    }
  };
  struct TEnd {
    int Cycles = 0;
    bool Converged = false;
    double Rwp = 0, Seconds = 0;
  };
  auto toEnd = [](TZdEngine& engine) {
    TEnd end;
    const double start = ThreadSeconds();
    for (int c = 1; c <= 40 && !end.Converged; ++c) {
      int converged = 0;
      if (engine.Iterate(1, c, converged) != zeNone) break;
      end.Cycles = c;
      end.Converged = converged == 1;
    }
    end.Seconds = ThreadSeconds() - start;
    end.Rwp = engine.Pattern().Agreement(THistogramNo(1), engine.Refinement().VariableCount()).Rwp;
    return end;
  };
  TEnd file, moved;
  std::vector<double> patterns;
  for (auto _ : state) {
    TRunFixture f(build, data), plain(build, data);
    if (!f.Engine || !plain.Engine) {
      state.SkipWithError("the experiment did not refine: the engine did not start");
      return;
    }
    file = toEnd(*f.Engine);
    TRietveld& at = f.Engine->Model();
    for (const auto t : {ppA, ppB, ppC}) *at.ValuePtr(PhaseParam(TPhaseNo(1), t), TValueAccess::Write) *= 1.002f;
    {
      TMessageTrap trap;
      at.WriteInputFile(f.Folder + "/moved.inp");
    }
    auto again = std::make_unique<TZdEngine>();
    if (again->Start(1, f.Folder + "/moved.inp", data, f.Folder + "/moved.out", f.Folder + "/moved") != zeNone) {
      state.SkipWithError("the moved cell did not start");
      return;
    }
    moved = toEnd(*again);
    state.PauseTiming();
    patterns.push_back(LabPatternSeconds(*plain.Engine, 21));
    state.ResumeTiming();
  }
  const double pattern = Median(patterns);
  state.counters["file_cycles"] = file.Cycles;
  state.counters["file_rwp"] = file.Rwp;
  state.counters["file_converged"] = file.Converged;
  state.counters["file_patterns"] = file.Seconds / pattern;
  state.counters["moved_cycles"] = moved.Cycles;
  state.counters["moved_rwp"] = moved.Rwp;
  state.counters["moved_converged"] = moved.Converged;
  state.counters["moved_patterns"] = moved.Seconds / pattern;
}
BENCHMARK(BM_RealLeadSulphateRefinement)->DenseRange(0, 6)->Unit(benchmark::kMillisecond)->Iterations(1);

// ---- A run as the program makes one ----
// The lead-sulphate model of BM_LeastSquaresCycle (profile 4, 33 variables)
// run as the program runs the engine: start (the input and data files read,
// the listing, distance and angle files written), one cycle and the close
// that writes the listing's end, the maps and the refined model (.upd), in
// a folder on a disk: beside the program, or the one ZELVORA_BENCH_FOLDER
// names; a folder in memory (tmpfs) hides what the files cost and is
// refused. In wall-clock time (a save waiting for the disk takes no
// processor time), median of the steps: "run_vs_cycle" is the whole run over
// its cycle (goal at most 1.5), besides the parts in ms; the same in this
// thread's processor time for the run, its start, cycle and close.
void BM_EngineRun(benchmark::State& state) {
  const char* named = std::getenv("ZELVORA_BENCH_FOLDER");
  const std::string parent = named && *named ? named : std::filesystem::current_path().string();
  struct statfs fs {};
  if (::statfs(parent.c_str(), &fs) != 0 || fs.f_type == TMPFS_MAGIC || fs.f_type == RAMFS_MAGIC) {
    state.SkipWithError((parent + " is not a folder on a disk (ZELVORA_BENCH_FOLDER names one)").c_str());
    return;
  }
  const std::string folder = parent + "/zelvora-bench-runfiles-" + std::to_string(::getpid());
  std::filesystem::create_directories(folder);
  if (state.range(0) == 0) {
    // The example the program refines first (scripts/run), with its data.
    for (const char* ext : {".inp", ".dat"})
      std::filesystem::copy_file(std::string(ZELVORA_SOURCE_ROOT) + "/examples/xray-cw" + ext,
                                 folder + "/run" + (std::string(ext) == ".dat" ? std::string("data.dat") : ext));
    std::filesystem::rename(folder + "/rundata.dat", folder + "/data.dat");
  } else {
    TRietveld model;
    BuildModel(model, 4);
    Refine(model, 4);
    std::vector<double> x, y;
    CalculatedPattern(model, THistogramNo(1), x, y);
    WriteDatFile(folder + "/data.dat", "benchmark", THistogramXOf<double>(10), 0.025, PoissonCounts(y, 1));
    PerturbLab(model);
    TMessageTrap trap;
    model.WriteInputFile(folder + "/run.inp");
  }
  auto seconds = [](auto from, auto to) { return std::chrono::duration<double>(to - from).count(); };
  std::vector<double> runs, cycles, starts, closes, runCpu, cycleCpu, startCpu, closeCpu;
  for (auto _ : state) {
    TZdEngine engine;
    const double c0 = ThreadSeconds();
    const auto t0 = std::chrono::steady_clock::now();
    const int started = engine.Start(1, folder + "/run.inp", folder + "/data", folder + "/run.out", folder + "/run");
    const auto t1 = std::chrono::steady_clock::now();
    const double c1 = ThreadSeconds();
    int converged = 0;
    const int cycled = started == zeNone ? engine.Iterate(1, 1, converged) : started;
    const double c2 = ThreadSeconds();
    const auto t2 = std::chrono::steady_clock::now();
    const int closed = cycled == zeNone ? engine.Close(true) : cycled;
    const auto t3 = std::chrono::steady_clock::now();
    const double c3 = ThreadSeconds();
    if (closed != zeNone) {
      state.SkipWithError(("the run failed with error " + std::to_string(closed)).c_str());
      break;
    }
    runs.push_back(seconds(t0, t3));
    cycles.push_back(seconds(t1, t2));
    starts.push_back(seconds(t0, t1));
    closes.push_back(seconds(t2, t3));
    runCpu.push_back(c3 - c0);
    cycleCpu.push_back(c2 - c1);
    startCpu.push_back(c1 - c0);
    closeCpu.push_back(c3 - c2);
  }
  std::filesystem::remove_all(folder);
  if (runs.empty()) return;
  state.counters["run_wall_ms"] = 1e3 * Median(runs);
  state.counters["cycle_wall_ms"] = 1e3 * Median(cycles);
  state.counters["start_wall_ms"] = 1e3 * Median(starts);
  state.counters["close_wall_ms"] = 1e3 * Median(closes);
  state.counters["run_vs_cycle"] = Median(runs) / Median(cycles);
  state.counters["run_cpu_ms"] = 1e3 * Median(runCpu);
  state.counters["cycle_cpu_ms"] = 1e3 * Median(cycleCpu);
  state.counters["start_cpu_ms"] = 1e3 * Median(startCpu);
  state.counters["close_cpu_ms"] = 1e3 * Median(closeCpu);
  state.counters["run_vs_cycle_cpu"] = Median(runCpu) / Median(cycleCpu);
}
BENCHMARK(BM_EngineRun)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(30);

// ---- The dense algebra of a cycle ----
// The factor of an n x n normal matrix (unit diagonal, as the cycle scales
// it), and T = L^-T from it, in this thread's processor time (median of 5
// a step): the cycle factors the undamped matrix once and again for every
// damped trial.
void BM_CholeskyFactor(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::size_t un = static_cast<std::size_t>(n);
  std::uint32_t seed = 20240611;
  auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return double(seed >> 8) / double(1u << 24) - 0.5;
  };
  std::vector<double> b(un * un), a(un * un);
  for (double& v : b) v = next();
  for (std::size_t i = 0; i < un; ++i)
    for (std::size_t j = 0; j <= i; ++j) {
      double s = i == j ? double(n) : 0.0;
      for (std::size_t k = 0; k < un; ++k) s += b[i * un + k] * b[j * un + k];
      a[i * un + j] = a[j * un + i] = s;
    }
  std::vector<double> diagonal(un);
  for (std::size_t i = 0; i < un; ++i) diagonal[i] = a[i * un + i];
  for (std::size_t i = 0; i < un; ++i)
    for (std::size_t j = 0; j < un; ++j) a[i * un + j] /= std::sqrt(diagonal[i] * diagonal[j]);
  std::vector<double> factors, inverses, l, t;
  for (auto _ : state) {
    for (int r = 0; r < 5; ++r) {
      l = a;
      double from = ThreadSeconds();
      if (!CholeskyFactor(l, n)) state.SkipWithError("not positive definite");
      factors.push_back(ThreadSeconds() - from);
      from = ThreadSeconds();
      InverseOfFactor(l, n, t);
      inverses.push_back(ThreadSeconds() - from);
      benchmark::DoNotOptimize(t.data());
    }
  }
  if (!factors.empty()) {
    state.counters["factor_cpu_ms"] = 1e3 * Median(factors);
    state.counters["inverse_factor_cpu_ms"] = 1e3 * Median(inverses);
  }
}
BENCHMARK(BM_CholeskyFactor)->Arg(100)->Arg(300)->Unit(benchmark::kMillisecond)->Iterations(20);

// The sums of the normal equations over columns held point by point
// (AddNormalEquations, the bulk of a cycle's algebra past a few hundred
// variables): n dense columns of 6,000 points (a lead-sulphate pattern) with
// their weights and residuals, against OpenBLAS's dsyrk (C = B^T B, the
// lower triangle, on one thread) on the same columns each point weighted by
// the root of its weight, where Debian's libopenblas-dev is installed. In
// this thread's processor time, median of 5 a step, the two alternated:
// "vs_dsyrk" is the kernel over dsyrk (goal at most 1.0 at 100 to 500
// columns), "apart" the largest difference of the two triangles over the
// largest sum (they agree but for rounding). The second argument: 1 the
// widest kernel the processor runs, 0 the four-wide one (the same sums to
// the bit), the code a processor without AVX-512 runs. Like is compared
// with like: OpenBLAS's AVX-512 kernel (its SkylakeX) with the engine's
// AVX-512 one, its AVX2 kernel (Haswell) with the engine's AVX2 one.
// OpenBLAS chooses its kernel once, as it is loaded, from
// OPENBLAS_CORETYPE: each case runs in a fresh run of this program with it
// set, and the label names the kernel each side ran. Run pinned to one
// processor.
#ifdef ZV_HAVE_OPENBLAS
// Set in the fresh run of a case, which measures it.
const char* const kKernelCase = "ZELVORA_BENCH_KERNEL_CASE";

// The number after `"name": ` in a benchmark's JSON output (NaN when missing).
double JsonNumber(const std::string& json, const std::string& name) {
  const std::size_t at = json.find("\"" + name + "\": ");
  return at == std::string::npos ? std::nan("") : std::strtod(json.c_str() + at + name.size() + 4, nullptr);
}

// The case (n columns, wide or four-wide) measured in a fresh run of this
// program with OpenBLAS's kernel of the same width: its counters and label.
void KernelCaseApart(benchmark::State& state, int n, bool wide) {
  char path[4096];
  const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) {
    state.SkipWithError("this program's file is not known");
    return;
  }
  std::string program(path, static_cast<std::size_t>(length));
  const std::string filter =
      "--benchmark_filter=^BM_NormalEquationsKernel/" + std::to_string(n) + "/" + (wide ? "1" : "0") + "/iterations:3$";
  const std::string core = std::string("OPENBLAS_CORETYPE=") + (wide && WideKernels() ? "SkylakeX" : "Haswell");
  std::vector<std::string> env{core, std::string(kKernelCase) + "=1"};
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "OPENBLAS_CORETYPE=", 18) != 0) env.emplace_back(*e);
  std::vector<char*> argv{program.data(), const_cast<char*>(filter.c_str()),
                          const_cast<char*>("--benchmark_format=json"), nullptr};
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  int out[2];
  if (::pipe(out) != 0) {
    state.SkipWithError("no pipe");
    return;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  std::string json;
  char buffer[4096];
  for (ssize_t got; spawned == 0 && (got = ::read(out[0], buffer, sizeof buffer)) > 0;)
    json.append(buffer, static_cast<std::size_t>(got));
  ::close(out[0]);
  int status = 0;
  if (spawned != 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    state.SkipWithError("the fresh run of the case did not end well");
    return;
  }
  for (const char* counter : {"kernel_cpu_ms", "dsyrk_cpu_ms", "vs_dsyrk", "apart"})
    state.counters[counter] = JsonNumber(json, counter);
  const std::size_t label = json.find("\"label\": \"");
  if (label != std::string::npos) state.SetLabel(json.substr(label + 10, json.find('"', label + 10) - label - 10));
}
#endif

void BM_NormalEquationsKernel(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
#ifdef ZV_HAVE_OPENBLAS
  if (std::getenv(kKernelCase) == nullptr) {
    bool measured = false;
    for (auto _ : state)
      if (!std::exchange(measured, true)) KernelCaseApart(state, n, state.range(1) == 1);
    return;
  }
#endif
  const std::size_t un = static_cast<std::size_t>(n), points = 6000;
  std::uint32_t seed = 20240611;
  auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return double(seed >> 8) / double(1u << 24);
  };
  std::vector<double> values(un * points), w(points), r(points);
  for (double& v : values) v = next() - 0.5;
  for (std::size_t i = 0; i < points; ++i) {
    w[i] = 0.5 + next();
    r[i] = next() - 0.5;
  }
  std::vector<const double*> cols(un);
  for (std::size_t j = 0; j < un; ++j) cols[j] = &values[j * points];
  const std::vector<std::size_t> lo(un, 0), hi(un, points);
  std::vector<double> a(un * un), g(un), kernel;
  const bool wide = WideKernels();
  if (state.range(1) == 0) WideKernels() = false;
  const std::string engineKernel = WideKernels() ? "AVX-512" : "AVX2";
#ifdef ZV_HAVE_OPENBLAS
  openblas_set_num_threads(1);
  std::vector<double> b(un * points), c(un * un), blas;
  for (std::size_t j = 0; j < un; ++j)
    for (std::size_t i = 0; i < points; ++i) b[j * points + i] = std::sqrt(w[i]) * values[j * points + i];
#endif
  TRunScratch scratch;
  for (auto _ : state) {
    for (int round = 0; round < 5; ++round) {
      std::fill(a.begin(), a.end(), 0.0);
      std::fill(g.begin(), g.end(), 0.0);
      double from = ThreadSeconds();
      AddNormalEquations(cols.data(), n, points, w.data(), r.data(), lo.data(), hi.data(), a.data(), g.data(),
                         scratch.NormalKernel);
      kernel.push_back(ThreadSeconds() - from);
      benchmark::DoNotOptimize(a.data());
#ifdef ZV_HAVE_OPENBLAS
      from = ThreadSeconds();
      cblas_dsyrk(CblasColMajor, CblasLower, CblasTrans, n, static_cast<int>(points), 1.0, b.data(),
                  static_cast<int>(points), 0.0, c.data(), n);
      blas.push_back(ThreadSeconds() - from);
      benchmark::DoNotOptimize(c.data());
#endif
    }
  }
  WideKernels() = wide;
  if (kernel.empty()) return;
  state.counters["kernel_cpu_ms"] = 1e3 * Median(kernel);
  state.SetLabel("engine " + engineKernel);
#ifdef ZV_HAVE_OPENBLAS
  double apart = 0, largest = 0;
  for (std::size_t j = 0; j < un; ++j)
    for (std::size_t k = 0; k <= j; ++k) {
      apart = std::max(apart, std::fabs(a[j * un + k] - c[j + k * un]));
      largest = std::max(largest, std::fabs(c[j + k * un]));
    }
  state.counters["dsyrk_cpu_ms"] = 1e3 * Median(blas);
  state.counters["vs_dsyrk"] = Median(kernel) / Median(blas);
  state.counters["apart"] = apart / largest;
  state.SetLabel("engine " + engineKernel + ", OpenBLAS " + openblas_get_corename());
#endif
}
BENCHMARK(BM_NormalEquationsKernel)
    ->ArgsProduct({{100, 300, 500}, {1, 0}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace
