// One Fourier slice computed and drawn as contours by the Fourier window
// against the engine's own map call (_getfour@36) for the same map, both in
// this run: the stand-in engine's difference map (kind 2, axis z, the
// engine's grid) of the example after one cycle, the call made as the
// window makes it, through the loaded library. All figures are wall-clock
// time (steady clock, milliseconds a slice): engine_wall_ms the map call,
// the baseline; window_wall_ms the window's slice after its data changed (the
// next slice's series filled and its contours drawn into a 600 x 500
// picture), window_share that over the baseline (the goal: at most 2);
// window_unchanged_wall_ms the same slice drawn again with nothing changed
// (a repaint of an uncovered window), window_unchanged_share that over the
// baseline.
// Run from build/bin (the engine library is found next to the program):
//   QT_QPA_PLATFORM=offscreen ./bench_fourier
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "app/analysis/fourierwindow.h"
#include "app/state/programstate.h"
#include "model/rietclass.h"
#include "platform/gfx/bitmap.h"
#include "platform/rtl/dynlib.h"
#include "refinement/refine.h"
#include "support/dialogresponder.h"
#include "support/gui/guitest.h"
#include "support/tempdir.h"
#include "zudezez_api.h"

namespace {

using TClock = std::chrono::steady_clock;

bool StartExample(const TTempDir& dir) {
  Model = new TRietveld();
  if (!Model->ReadInputFile(std::string(ZELVORA_EXAMPLES) + "xray-cw.inp")) return false;
  Model->Loaded = true;
  Refinement = new TRefine();
  Refinement->LibraryName = "zudezez.dll";
  Refinement->Model = Model;
  Refinement->DataFileName = std::string(ZELVORA_EXAMPLES) + "xray-cw.dat";
  Refinement->BaseName = dir.File("run");
  Refinement->Messages = false;
  Refinement->StartRefinement();
  if (Refinement->State() != rsStarted) return false;
  Refinement->RunCycle();
  return true;
}

void Finish() {
  delete Refinement;
  Refinement = nullptr;
  delete Model;
  Model = nullptr;
}

void FourierSlice(benchmark::State& state) {
  guitest::EnsureGui();
  TDialogResponder quiet;
  TTempDir dir;
  if (!StartExample(dir)) {
    state.SkipWithError("the example did not start");
    Finish();
    return;
  }
  auto entry = reinterpret_cast<TZdGetFour>(GetProcAddress(Refinement->Module(), "_getfour@36"));
  auto form = std::make_unique<TFormPlotFourier>(nullptr);
  form->Show();
  form->cbType->SetItemIndex(2);
  form->btCalculateClick(nullptr);
  TBitmap image(600, 500);
  form->ChartFourier->SetBounds(0, 0, 600, 500);
  std::vector<float> map(FourierValues);
  double engine = 0, window = 0, unchanged = 0;
  int slice = 1;
  for (auto _ : state) {
    const auto t0 = TClock::now();
    int32_t h = 1, p = 1, axis = 3, kind = 2, busy = 1, status = 0;
    float lo = 0, hi = 0;
    entry(&h, &p, &axis, &kind, &busy, &lo, &hi, map.data(), &status);
    const auto t1 = TClock::now();
    slice = slice % FourierGrid + 1;
    form->seSlice->SetValue(slice);
    form->btPlotClick(nullptr);
    form->ChartFourier->DrawOnCanvas(image.Canvas(), Rect(0, 0, 600, 500));
    const auto t2 = TClock::now();
    form->ChartFourier->DrawOnCanvas(image.Canvas(), Rect(0, 0, 600, 500));
    const auto t3 = TClock::now();
    engine += std::chrono::duration<double>(t1 - t0).count();
    window += std::chrono::duration<double>(t2 - t1).count();
    unchanged += std::chrono::duration<double>(t3 - t2).count();
    benchmark::DoNotOptimize(map.data());
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["engine_wall_ms"] = 1000 * engine / n;
  state.counters["window_wall_ms"] = 1000 * window / n;
  state.counters["window_share"] = engine > 0 ? window / engine : 0;
  state.counters["window_unchanged_wall_ms"] = 1000 * unchanged / n;
  state.counters["window_unchanged_share"] = engine > 0 ? unchanged / engine : 0;
  form.reset();
  Finish();
}

BENCHMARK(FourierSlice)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
