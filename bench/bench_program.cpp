// The program's own work at start, close and Quick Start against the
// engine's cycles for the same example, all measured in this one program:
//   Engine/xray-cw        the engine alone through its binding (start, the
//                         model's cycles, finish with update), no window
//   Process/StartAndQuit  the program started with no file and closed
//   Process/QuickStart    the program started on the example: it opens it,
//                         runs Quick Start and closes
//   Window/QuickStart     the Quick Start command alone, in this process
//   Window/StartAndQuit   the main window made, shown and closed (settings
//                         read and written), in this process
//   Process/StartupMemory the program started with no file and closed, and
//                         a minimal Qt Widgets program (a main window
//                         shown, then closed), in turn: the median peak
//                         resident memory of each (program_mb, minimal_mb)
//                         and their ratio (memory_ratio; the goal: at most
//                         1.5); the median wall time of each, from the
//                         start through the first window shown to the end
//                         (program_ms, minimal_ms), and the median of the
//                         rounds' ratios (start_ratio)
//   Process/EngineCold    this program run afresh for one engine run (the
//                         case above, once), less a fresh run that does
//                         nothing: the engine as the program meets it, its
//                         library loaded and its memory touched for the
//                         first time
// The Process cases report own_ms: the Quick Start's wall time less the
// start-and-quit's and the engine's, and own_per_engine: that over the
// engine's time (the goal: at most 2); the same in processor time
// (own_cpu_ms, own_cpu_per_engine). The same against the engine run afresh:
// own_cold_ms, own_per_cold_engine. Window/QuickStart reports the wall-time
// ratio for the command alone.
// Run from build/bin (the program and the engine are found beside it):
//   QT_QPA_PLATFORM=offscreen ./bench_program
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <vector>

#include "app/common/workfolder.h"
#include "app/main/mainplatform.h"
#include "app/main/mainwindow.h"
#include "app/modelchanged.h"
#include "app/state/programstate.h"
#include "app/text/texteditor.h"
#include "model/rietclass.h"
#include "platform/rtl/fileutils.h"
#include "platform/rtl/registry.h"
#include "refinement/refine.h"
#include "support/dialogresponder.h"
#include "support/gui/guitest.h"
#include "support/tempdir.h"

extern char** environ;

namespace {

using TClock = std::chrono::steady_clock;

double Seconds(TClock::time_point t0) { return std::chrono::duration<double>(TClock::now() - t0).count(); }

// This process's processor time (user and system), in seconds.
double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

const std::string kExample = "xray-cw";

// A folder of this run with a copy of the example in it.
struct TRunFolder {
  TTempDir Dir;
  TRunFolder() {
    for (const char* ext : {".inp", ".dat"})
      CopyFile(std::string(ZELVORA_EXAMPLES) + kExample + ext, Dir.File(kExample + ext), false);
  }
  std::string Input() const { return Dir.File(kExample + ".inp"); }
};

// The medians the Process cases compare, filled as the cases run: wall
// time, and processor time (less disturbed by other work on the machine,
// but blind to waits for the disk).
double gEngineSeconds = 0, gEngineCpu = 0;
double gStartQuitSeconds = 0, gStartQuitCpu = 0;
double gColdEngineSeconds = 0;

// Set in the fresh runs of this program that Process/EngineCold makes: "1"
// runs the engine case once, "0" nothing.
const char* const kColdRun = "ZELVORA_BENCH_COLD_ENGINE";

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// The engine alone: what REFINEFILE does, without a window.
void EngineAlone(benchmark::State& state) {
  TDialogResponder quiet;
  TRunFolder folder;
  std::vector<double> times, cpu;
  int cycles = 0;
  for (auto _ : state) {
    state.PauseTiming();
    TRietveld model;
    model.ReadInputFile(folder.Input());
    TRefine refine;
    refine.Messages = false;
    refine.IDSZ = IDSZ;
    refine.IRS = IRS;
    refine.BaseName = WithoutExtension(folder.Input());
    refine.DataFileName = refine.BaseName;
    refine.Model = &model;
    state.ResumeTiming();
    const auto t0 = TClock::now();
    const double c0 = CpuSeconds();
    refine.StartRefinement();
    while (refine.LastError == 0 && refine.CycleCount() < model.Cycles) {
      refine.RunCycle();
      if (refine.State() == rsConverged) break;
    }
    if (refine.LastError == 0) refine.FinishRefinement(true);
    times.push_back(Seconds(t0));
    cpu.push_back(CpuSeconds() - c0);
    cycles = refine.CycleCount();
  }
  gEngineSeconds = Median(times);
  gEngineCpu = Median(cpu);
  state.counters["cycles"] = cycles;
  state.counters["engine_ms"] = 1000 * gEngineSeconds;
  state.counters["engine_cpu_ms"] = 1000 * gEngineCpu;
}

// Runs a program with the arguments and the environment's variables
// replaced by those given ("NAME=value"); its wall time (and in *cpu its
// processor time, in *peakKb its peak resident memory), or a negative number
// when it did not end well. quiet sends its output nowhere.
double Spawn(const std::string& program, const std::vector<std::string>& args, const std::vector<std::string>& vars,
             double* cpu, bool quiet, long* peakKb = nullptr) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    bool replaced = false;
    for (const std::string& v : vars) replaced |= entry.rfind(v.substr(0, v.find('=') + 1), 0) == 0;
    if (!replaced) env.push_back(entry);
  }
  env.insert(env.end(), vars.begin(), vars.end());
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (quiet)
    for (int fd : {1, 2}) posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", O_WRONLY, 0);
  const auto t0 = TClock::now();
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  struct rusage usage {};
  if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  const double wall = Seconds(t0);
  if (cpu)
    *cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           1e-6 * static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
  if (peakKb) *peakKb = usage.ru_maxrss;
  return wall;
}

// Runs the program with the arguments in its own settings folder.
double RunProgram(const std::vector<std::string>& args, const std::string& configFolder, double* cpu = nullptr,
                  long* peakKb = nullptr) {
  return Spawn(zv_mainplatform::ProgramFolderPath() + "zelvora", args,
               {"ZELVORA_CONFIG_HOME=" + configFolder, "ZELVORA_QUIT_AFTER_START=1"}, cpu, false, peakKb);
}

// Peak memory at start: the program, started with no file and closed,
// against the minimal Qt Widgets program built beside it, run in turn.
void StartupMemory(benchmark::State& state) {
  TRunFolder folder;
  const std::string config = folder.Dir.Path() + "config";
  RunProgram({}, config);
  const std::string minimal = zv_mainplatform::ProgramFolderPath() + "bench_minimal_widgets";
  std::vector<double> program, baseline, programTimes, baselineTimes, ratios;
  for (auto _ : state) {
    long a = 0, b = 0;
    const double t = RunProgram({}, config, nullptr, &a);
    const double u = t < 0 ? -1 : Spawn(minimal, {}, {}, nullptr, true, &b);
    if (t < 0 || u < 0) {
      state.SkipWithError("a program did not end well");
      return;
    }
    state.SetIterationTime(t);
    program.push_back(static_cast<double>(a) / 1024);
    baseline.push_back(static_cast<double>(b) / 1024);
    programTimes.push_back(t);
    baselineTimes.push_back(u);
    ratios.push_back(t / u);
  }
  state.counters["program_mb"] = Median(program);
  state.counters["minimal_mb"] = Median(baseline);
  state.counters["memory_ratio"] = Median(program) / Median(baseline);
  state.counters["program_ms"] = 1000 * Median(programTimes);
  state.counters["minimal_ms"] = 1000 * Median(baselineTimes);
  state.counters["start_ratio"] = Median(ratios);
}

// The engine in a fresh process: a run of this program for the engine case
// alone, less one that runs no case. Both pay the same start and end.
void EngineCold(benchmark::State& state) {
  const std::string self = "/proc/self/exe";
  char path[4096];
  const ssize_t n = ::readlink(self.c_str(), path, sizeof path - 1);
  if (n <= 0) {
    state.SkipWithError("this program's file is not known");
    return;
  }
  const std::string program(path, static_cast<size_t>(n));
  auto run = [&](bool engine) {
    return Spawn(program, {"--benchmark_filter=" + std::string(engine ? "^Engine/xray-cw" : "^none$")},
                 {std::string(kColdRun) + "=" + (engine ? "1" : "0")}, nullptr, true);
  };
  std::vector<double> with, without;
  for (auto _ : state) {
    const double a = run(true), b = run(false);
    if (a < 0 || b < 0) {
      state.SkipWithError("a fresh run did not end well");
      return;
    }
    with.push_back(a);
    without.push_back(b);
    state.SetIterationTime(std::max(a - b, 0.0));
  }
  gColdEngineSeconds = Median(with) - Median(without);
  state.counters["cold_engine_ms"] = 1000 * gColdEngineSeconds;
}

void ProcessRun(benchmark::State& state, bool quickStart) {
  TRunFolder folder;
  const std::string config = folder.Dir.Path() + "config";
  // A settings store as a program that ran before leaves it.
  RunProgram({}, config);
  std::vector<double> times, cpus;
  for (auto _ : state) {
    double cpu = 0;
    const double t =
        RunProgram(quickStart ? std::vector<std::string>{folder.Input()} : std::vector<std::string>{}, config, &cpu);
    if (t < 0) {
      state.SkipWithError("the program did not end well");
      return;
    }
    state.SetIterationTime(t);
    times.push_back(t);
    cpus.push_back(cpu);
  }
  const double median = Median(times), medianCpu = Median(cpus);
  state.counters["cpu_ms"] = 1000 * medianCpu;
  if (!quickStart) {
    gStartQuitSeconds = median;
    gStartQuitCpu = medianCpu;
    return;
  }
  if (gEngineSeconds > 0 && gStartQuitSeconds > 0) {
    const double own = median - gStartQuitSeconds - gEngineSeconds;
    state.counters["own_ms"] = 1000 * own;
    state.counters["own_per_engine"] = own / gEngineSeconds;
    const double ownCpu = medianCpu - gStartQuitCpu - gEngineCpu;
    state.counters["own_cpu_ms"] = 1000 * ownCpu;
    state.counters["own_cpu_per_engine"] = ownCpu / gEngineCpu;
  }
  if (gColdEngineSeconds > 0 && gStartQuitSeconds > 0) {
    const double own = median - gStartQuitSeconds - gColdEngineSeconds;
    state.counters["own_cold_ms"] = 1000 * own;
    state.counters["own_per_cold_engine"] = own / gColdEngineSeconds;
  }
}

void PrepareWindowState() {
  guitest::EnsureGui();
  InputFileName.clear();
  DataFileName.clear();
  ModelChangedForTests = false;
  RunMode = rmIdle;
  RunOptions = {};
  SetProgramArguments({});
}

void FreeWindowState() {
  delete Refinement;
  Refinement = nullptr;
}

void WindowStartAndQuit(benchmark::State& state) {
  PrepareWindowState();
  TDialogResponder quiet;
  for (auto _ : state) {
    auto form = std::make_unique<TFormZelvora>(nullptr);
    form->DoCreate();
    form->Show();
    TCloseAction action = caHide;
    form->FormClose(form.get(), action);
    form.reset();
    TRegistry::FlushAll();
  }
  FreeWindowState();
}

void WindowQuickStart(benchmark::State& state) {
  PrepareWindowState();
  TDialogResponder quiet;
  TRunFolder folder;
  std::vector<double> times;
  for (auto _ : state) {
    state.PauseTiming();
    auto form = std::make_unique<TFormZelvora>(nullptr);
    form->DoCreate();
    form->Show();
    form->ProcessFile(folder.Input());
    state.ResumeTiming();
    const auto t0 = TClock::now();
    form->actQuickStart->Execute();
    times.push_back(Seconds(t0));
    state.PauseTiming();
    TCloseAction action = caHide;
    form->FormClose(form.get(), action);
    form.reset();
    FreeWindowState();
    state.ResumeTiming();
  }
  if (gEngineSeconds > 0) {
    const double own = Median(times) - gEngineSeconds;
    state.counters["own_ms"] = 1000 * own;
    state.counters["own_per_engine"] = own / gEngineSeconds;
  }
}

void Register() {
  // The settings of the in-process cases go to a folder of this run.
  static TTempDir settings;
  ::setenv("ZELVORA_CONFIG_HOME", settings.Path().c_str(), 1);
  // A fresh run for Process/EngineCold: the engine once, or nothing.
  const char* cold = std::getenv(kColdRun);
  const bool coldRun = cold && *cold;
  benchmark::RegisterBenchmark("Engine/xray-cw", EngineAlone)
      ->Unit(benchmark::kMillisecond)
      ->Iterations(coldRun ? 1 : 30);
  if (coldRun) return;
  benchmark::RegisterBenchmark("Process/EngineCold", EngineCold)
      ->Unit(benchmark::kMillisecond)
      ->UseManualTime()
      ->Iterations(15);
  benchmark::RegisterBenchmark("Process/StartAndQuit", [](benchmark::State& s) { ProcessRun(s, false); })
      ->Unit(benchmark::kMillisecond)
      ->UseManualTime()
      ->Iterations(15);
  benchmark::RegisterBenchmark("Process/QuickStart", [](benchmark::State& s) { ProcessRun(s, true); })
      ->Unit(benchmark::kMillisecond)
      ->UseManualTime()
      ->Iterations(15);
  benchmark::RegisterBenchmark("Process/StartupMemory", StartupMemory)
      ->Unit(benchmark::kMillisecond)
      ->UseManualTime()
      ->Iterations(9);
  benchmark::RegisterBenchmark("Window/StartAndQuit", WindowStartAndQuit)
      ->Unit(benchmark::kMillisecond)
      ->Iterations(15);
  benchmark::RegisterBenchmark("Window/QuickStart", WindowQuickStart)->Unit(benchmark::kMillisecond)->Iterations(15);
}

const bool registered = (Register(), true);

}  // namespace
