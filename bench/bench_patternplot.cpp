// The pattern plot window as a refinement drives it: after each cycle the
// engine's pattern changes its intensities at the same points and the
// window is told to plot it again (Plot) and repaints; another histogram
// or the d-spacing view brings other points. Each iteration gives the
// window the other of two patterns and paints the chart into a bitmap of
// the window's size; the baseline, in the same program, repaints the
// pattern the window shows without a new one (Unchanged). Goal: a cycle's
// replot and repaint within 1.5x of that repaint; other points within 3x.
//   QT_QPA_PLATFORM=offscreen ./bench_patternplot
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "app/refine/patternplot.h"
#include "app/state/programstate.h"
#include "model/plotdata.h"
#include "model/rietclass.h"
#include "platform/gfx/bitmap.h"
#include "support/gui/guitest.h"

namespace {

// A refinement's pattern of n points: observed and calculated curves of 40
// peaks on a background, 200 reflection markers. The second pattern is the
// next cycle's (calculated peaks 5 % higher, other noise), or with Shifted
// the same pattern on points moved by a fifth of a step.
void FillPattern(TPlotData& data, int n, bool next, bool shifted) {
  const int markers = 200;
  data.Allocate(n, markers);
  data.SetPointCount(n);
  const double step = 115.0 / n;
  for (int i = 0; i < n; ++i) {
    const double x = 5 + step * (i + (shifted ? 0.2 : 0));
    double y = 100 + 20 * std::sin(x / 7);
    for (int p = 0; p < 40; ++p) {
      const double c = 10 + p * 2.7, d = (x - c) / 0.08;
      y += 2000.0 / (1 + p % 5) * std::exp(-d * d / 2);
    }
    data.X()[i] = static_cast<float>(x);
    data.Y()[i] = static_cast<float>(y * (1 + 0.02 * std::sin(i * (next ? 7.233 : 12.9898))));
    data.Calculated()[i] = static_cast<float>(y * (next ? 1.05 : 1.0));
  }
  for (int m = 0; m < markers; ++m) {
    data.MarkerPositions()[m] = static_cast<float>(10 + m * 0.55);
    data.MarkerCodes()[m] = (1 << 26) + (129 << 16) + (128 << 8) + 128;
  }
  data.SetMarkerCount(markers);
  data.SetStatus(psEngine);
  data.SetHistogram(1);
  data.SetTitle("Benchmark pattern");
}

enum TChange { chUnchanged = 0, chNextCycle = 1, chOtherPoints = 2 };

void Replot(benchmark::State& state) {
  guitest::EnsureGui();
  const int n = static_cast<int>(state.range(0));
  const auto how = static_cast<TChange>(state.range(1));
  PlotColours = {255, 0, 255, 65280, 65280, 16777215};
  PlotScales = {100, 5, 100, 100};
  THistogram histogram;
  TPlotData patterns[2];
  FillPattern(patterns[0], n, false, false);
  FillPattern(patterns[1], n, how == chNextCycle, how == chOtherPoints);
  for (TPlotData& p : patterns) p.SetHistogramRef(&histogram);
  auto form = std::make_unique<TPlotForm>(nullptr);
  form->PlotData = &patterns[0];
  form->SetTag(1);
  form->SetBounds(0, 0, 900, 600);
  form->Plot();
  TChart* chart = form->Chart1;
  TBitmap image(chart->Width(), chart->Height(), pf24bit);
  const TRect r = Rect(0, 0, chart->Width(), chart->Height());
  chart->DrawOnCanvas(image.Canvas(), r);
  int shown = 0;
  for (auto _ : state) {
    if (how != chUnchanged) {
      shown = 1 - shown;
      form->PlotData = &patterns[shown];
      form->Plot();
    }
    chart->DrawOnCanvas(image.Canvas(), r);
    benchmark::ClobberMemory();
  }
  if (form->Series1->Count() != n) state.SkipWithError("the plot lost points");
  state.SetItemsProcessed(state.iterations() * n);
}

}  // namespace

BENCHMARK(Replot)
    ->ArgsProduct({{10000, 100000, 1000000}, {chUnchanged, chNextCycle, chOtherPoints}})
    ->Unit(benchmark::kMillisecond);
