// Repainting long curves: a fast line series of powder-like data (40 sharp
// peaks on a slow background, 10^5, 10^6 and 10^7 points; measured counts
// with their noise, and the smooth calculated curve) and the pattern
// plot (100,000 observed points and the calculated and difference curves),
// each as a whole chart painted into a 1000 x 600 bitmap, and filling the
// series from arrays.
//
// A refinement's plot repaints a calculated curve that changed since the
// last paint, so each repaint is timed twice: on the data of the last paint
// (Unchanged: the chart shows the picture of its last pass) and after new
// data, the series alternating between two curves of the same x (the next
// cycle's). New data reach the series as the pattern plot window gives
// them: values stored in place (NewValues, a cycle of a run), or the series
// cleared and filled again point by point (NewPoints, another pattern;
// NewPointsCounted with the grow step set to the count, as the program's
// windows fill) or from two arrays (NewArrays). Told: nothing changed, but
// the chart told to repaint (Invalidate), which draws a whole pass: the
// frame anew and the line's moves of the last pass again.
//
// Baselines in the same program on the same data: the least work a correct
// line plot can do (one pass over the points keeping each pixel column's
// smallest and largest value, the value range from those, then one vertical
// QPainter line per column; data alternating as above) and, where it is
// installed, QCustomPlot run as its documentation advises for large data:
// no antialiasing, fast polylines, adaptive sampling, sorted data given as
// sorted (setData(keys, values, true) from QVectors the caller keeps), each
// repaint a replot() and the plot rendered into an image as its widget
// paints it. After new data it is told the new values (setData), rescales
// its axes to them (as the chart's automatic axes do) and replots; or, set
// against the chart with its axes kept (not automatic), replots on its
// axes as they were.
// A repaint into a bitmap with nothing changed hands the kept picture over
// (the bitmap shares its pixels): no window is painted. What reaches a
// window is measured on the chart shown in a form (BM_FastLineWindowRepaint:
// the window's paint as the window system has it done, the chart's picture
// copied to the window's surface and the surface to the window), against
// QCustomPlot's widget shown at the same size (BM_QCustomPlotWindowReplot).
// Goals: repaint after new data within 0.8x QCustomPlot at 10^6 points and
// 1.0x at 10^7; filling point by point within 1.0x its sorted setData at
// every size; the pattern plot within 3x the limit of 3 x 10^5 points; a repaint of
// unchanged data at 10^5 points reaching the window within 1.0x the min/max
// baseline and 1.0x QCustomPlot's repaint of its unchanged widget.
#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QWidget>
#include <QWindow>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <span>
#include <sys/resource.h>
#include <tuple>
#include <unistd.h>
#include <utility>
#include <vector>

#include "chart/core/chart.h"
#include "chart/series/line_series.h"
#include "chart/series/patterndata.h"
#include "platform/gfx/bitmap.h"
#include "platform/gfx/qt_private.h"
#include "platform/ui/application/forms.h"
#include "platform/ui/qt/qt_ui.h"

#ifdef ZV_HAVE_QCUSTOMPLOT
#include <qcustomplot.h>
#endif

namespace {

constexpr int kWidth = 1000, kHeight = 600;

struct TCurve {
  std::vector<double> X, Y;
};

// The second argument of the curve benchmarks: measured counts or the
// smooth curve calculated from the model.
enum TCurveKind { ckCounts = 0, ckCalculated = 1 };

// How new data reach the series (the third argument of the repaints).
// Shown (the window benchmarks only): the window system has the window paint
// again (uncovered) with nothing changed and nothing told.
enum TChange {
  chUnchanged = 0,
  chNewValues = 1,
  chNewPoints = 2,
  chNewArrays = 3,
  chNewPointsCounted = 4,
  chTold = 5,
  chShown = 6
};

// A powder pattern: 10 to 130 degrees, a slowly falling background and 40
// sharp peaks (pseudo-Voigt, FWHM 0.05 to 0.15 degrees, heights up to 20
// times the background), with counting noise unless calculated. The second
// variant is the next cycle's: the same x, peaks 10 % higher, other noise.
TCurve MakePowder(int n, TCurveKind kind, int variant) {
  TCurve c;
  c.X.resize(static_cast<size_t>(n));
  c.Y.resize(static_cast<size_t>(n));
  uint32_t state = 7;
  auto uniform = [&state] {
    state = state * 1664525u + 1013904223u;
    return (state >> 8) / 16777216.0;
  };
  struct TPeak {
    double At, Fwhm, Height;
  };
  std::vector<TPeak> peaks;
  for (int k = 0; k < 40; ++k)
    peaks.push_back({12 + 116 * uniform(), 0.05 + 0.1 * uniform(), 200 + 4000 * uniform() * uniform()});
  const double scale = variant == 0 ? 1.0 : 1.1;
  state += static_cast<uint32_t>(variant);
  for (int i = 0; i < n; ++i) {
    const double x = 10 + 120.0 * i / std::max(1, n - 1);
    double y = 150 + 300 * std::exp(-(x - 10) / 25);
    for (const TPeak& p : peaks) {
      const double d = (x - p.At) / p.Fwhm;
      if (std::fabs(d) > 40) continue;
      y += scale * p.Height * (0.5 / (1 + 4 * d * d) + 0.5 * std::exp(-2.772589 * d * d));
    }
    // Counting noise of about sqrt(y), from a sum of uniforms.
    const double noise = (uniform() + uniform() + uniform() - 1.5) * 2;
    c.X[static_cast<size_t>(i)] = x;
    c.Y[static_cast<size_t>(i)] = kind == ckCalculated ? y : y + noise * std::sqrt(y);
  }
  return c;
}

// The curves are made once per size, kind and variant: the largest take seconds.
const TCurve& Powder(int n, TCurveKind kind = ckCounts, int variant = 0) {
  using TKey = std::tuple<int, TCurveKind, int>;
  static std::vector<std::pair<TKey, std::unique_ptr<TCurve>>> made;
  const TKey key{n, kind, variant};
  for (auto& [k, curve] : made)
    if (k == key) return *curve;
  made.emplace_back(key, std::make_unique<TCurve>(MakePowder(n, kind, variant)));
  return *made.back().second;
}

// The two curves a repaint alternates between.
std::pair<const TCurve*, const TCurve*> CurvesOf(const benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const auto kind = static_cast<TCurveKind>(state.range(1));
  return {&Powder(n, kind, 0), &Powder(n, kind, 1)};
}

void Fill(TChartSeries* s, const std::vector<double>& x, const std::vector<double>& y) {
  s->SuspendUpdates();
  for (size_t i = 0; i < x.size(); ++i) s->AddXYPoint(x[i], y[i]);
  s->ResumeUpdates();
}

// The new curve given to the series as the pattern plot window gives it.
void Change(TChartSeries* s, const TCurve& c, TChange how) {
  switch (how) {
    case chNewValues: {
      s->SuspendUpdates();
      {
        auto y = s->YValues()->ValuesToStore();
        std::copy(c.Y.begin(), c.Y.end(), y.begin());
      }
      s->ResumeUpdates();
      break;
    }
    case chNewPoints:
    case chNewPointsCounted: {
      // The program's own windows set the grow step to the count they know.
      const int step = ValueListGrowStep;
      if (how == chNewPointsCounted) ValueListGrowStep = static_cast<int>(c.X.size());
      s->SuspendUpdates();
      s->RemoveAllPoints();
      for (size_t i = 0; i < c.X.size(); ++i) s->AddXYPoint(c.X[i], c.Y[i]);
      s->ResumeUpdates();
      ValueListGrowStep = step;
      break;
    }
    case chNewArrays:
      s->RemoveAllPoints();
      s->AddArray(c.X.data(), c.Y.data(), static_cast<int>(c.X.size()));
      break;
    case chTold: s->ParentChart()->Invalidate(); break;
    default: break;
  }
}

// The axes set to the range of both curves and no longer automatic, as a
// plot the user zoomed keeps them.
void KeepAxes(TChart& chart, const TCurve& a, const TCurve& b) {
  auto keep = [](TChartAxis* axis, const std::vector<double>& u, const std::vector<double>& v) {
    const auto [ulo, uhi] = std::minmax_element(u.begin(), u.end());
    const auto [vlo, vhi] = std::minmax_element(v.begin(), v.end());
    axis->SetAutomatic(false);
    axis->SetMaximum(std::max(*uhi, *vhi));
    axis->SetMinimum(std::min(*ulo, *vlo));
  };
  keep(chart.BottomAxis(), a.X, b.X);
  keep(chart.LeftAxis(), a.Y, b.Y);
}

// A fourth argument of 1: on kept axes.
void BM_FastLineRepaint(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const auto how = static_cast<TChange>(state.range(2));
  const auto [a, b] = CurvesOf(state);
  TChart chart(nullptr);
  chart.SetBounds(0, 0, kWidth, kHeight);
  chart.SetView3D(false);
  auto* s = new TFastLineSeries(&chart);
  s->SetParentChart(&chart);
  Fill(s, a->X, a->Y);
  if (state.range(3) != 0) KeepAxes(chart, *a, *b);
  TBitmap target(kWidth, kHeight);
  const TRect all = Rect(0, 0, kWidth, kHeight);
  chart.DrawOnCanvas(target.Canvas(), all);
  bool second = false;
  for (auto _ : state) {
    if (how != chUnchanged) {
      second = !second;
      Change(s, second ? *b : *a, how);
    }
    chart.DrawOnCanvas(target.Canvas(), all);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * n);
}

// Whether the window system shows the window (paints reach it), after its
// events so far.
bool Exposed(QWidget* window) {
  auto exposed = [window] { return window->windowHandle() && window->windowHandle()->isExposed(); };
  // A window manager maps the window in its own time: up to two seconds.
  for (int i = 0; i < 400 && !exposed(); ++i) {
    QCoreApplication::processEvents();
    usleep(5000);
  }
  QCoreApplication::processEvents();
  return exposed();
}

// What reaches a window: the chart fills a shown form of the bitmap's size,
// and each repaint is its window's paint as the window system has it done
// (QWidget::repaint): the chart's paint into its window's surface where the
// window was invalidated, then the surface drawn into the window's backing
// store and flushed. New data are followed by the chart told to repaint, as
// the pattern plot window tells it (a whole pass); Unchanged: the window
// invalidated with nothing changed, the chart's kept picture copied to the
// surface; Shown: nothing invalidated, the surface alone drawn again, as
// when the window is uncovered. Arguments as BM_FastLineRepaint.
void BM_FastLineWindowRepaint(benchmark::State& state) {
  EnsureQtApplication();
  const int n = static_cast<int>(state.range(0));
  const auto how = static_cast<TChange>(state.range(2));
  const auto [a, b] = CurvesOf(state);
  TForm form(nullptr);
  form.SetCaption("bench_series window");
  form.SetBorderStyle(bsNone);
  form.SetBounds(0, 0, kWidth, kHeight);
  auto* chart = new TChart(&form);
  chart->SetParent(&form);
  chart->SetBounds(0, 0, kWidth, kHeight);
  chart->SetView3D(false);
  auto* s = new TFastLineSeries(chart);
  s->SetParentChart(chart);
  Fill(s, a->X, a->Y);
  if (state.range(3) != 0) KeepAxes(*chart, *a, *b);
  form.Show();
  QWidget* window = chart->Impl()->Widget;
  if (!window || !Exposed(window->window())) {
    state.SkipWithError("the window is not shown");
    return;
  }
  window->repaint();
  int draws = 0;
  chart->OnAfterDraw = [&draws](TObject*) { ++draws; };
  bool second = false;
  for (auto _ : state) {
    if (how == chUnchanged) {
      // The window is to be painted again: the chart's picture is kept.
      chart->TCustomPanelNoCaption::Invalidate();
    } else if (how != chShown) {
      second = !second;
      Change(s, second ? *b : *a, how);
      chart->Invalidate();
    }
    window->repaint();
    benchmark::ClobberMemory();
  }
  // Whole passes of the chart per repaint: 1 after new data or when told, 0 else.
  state.counters["passes"] = draws / static_cast<double>(state.iterations());
  state.SetItemsProcessed(state.iterations() * n);
}

void BM_PatternPlotRepaint(benchmark::State& state) {
  const std::vector<TPatternPoint> pattern = MakePattern(100000);
  std::vector<double> x, obs, calc, diff;
  for (const TPatternPoint& p : pattern) {
    x.push_back(p.X);
    obs.push_back(p.Observed);
    calc.push_back(p.Calculated);
    diff.push_back(p.Difference);
  }
  TChart chart(nullptr);
  chart.SetBounds(0, 0, kWidth, kHeight);
  chart.SetView3D(false);
  auto* observed = new TPointSeries(&chart);
  auto* calculated = new TFastLineSeries(&chart);
  auto* difference = new TFastLineSeries(&chart);
  if (state.range(0) == psCross) {
    observed->Pointer()->SetStyle(psCross);
    observed->Pointer()->SetHorizSize(2);
    observed->Pointer()->SetVertSize(2);
  }
  for (TChartSeries* s : std::initializer_list<TChartSeries*>{observed, calculated, difference})
    s->SetParentChart(&chart);
  Fill(observed, x, obs);
  Fill(calculated, x, calc);
  Fill(difference, x, diff);
  TBitmap target(kWidth, kHeight);
  const TRect all = Rect(0, 0, kWidth, kHeight);
  chart.DrawOnCanvas(target.Canvas(), all);
  for (auto _ : state) {
    chart.DrawOnCanvas(target.Canvas(), all);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 300000);
}

// The baseline: one pass over the points keeping each pixel column's
// smallest and largest value (the column being filled in registers), the
// value range from the columns' extremes, then one vertical line per
// column. The x range is known (the axis's).
void BM_MinMaxBaseline(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const auto [a, b] = CurvesOf(state);
  QImage image(kWidth, kHeight, QImage::Format_RGB32);
  std::vector<double> lo(kWidth), hi(kWidth);
  const double x0 = 10, xScale = (kWidth - 1) / 120.0;
  bool second = false;
  for (auto _ : state) {
    second = !second;
    const TCurve& c = second ? *b : *a;
    image.fill(Qt::white);
    std::fill(lo.begin(), lo.end(), HUGE_VAL);
    std::fill(hi.begin(), hi.end(), -HUGE_VAL);
    const double* xs = c.X.data();
    const double* ys = c.Y.data();
    size_t column = 0;
    double low = HUGE_VAL, high = -HUGE_VAL;
    for (int i = 0; i < n; ++i) {
      const auto col = static_cast<size_t>(std::clamp(static_cast<int>((xs[i] - x0) * xScale), 0, kWidth - 1));
      if (col != column) {
        lo[column] = std::min(lo[column], low);
        hi[column] = std::max(hi[column], high);
        column = col;
        low = lo[col];
        high = hi[col];
      }
      low = std::min(low, ys[i]);
      high = std::max(high, ys[i]);
    }
    lo[column] = std::min(lo[column], low);
    hi[column] = std::max(hi[column], high);
    const double yLow = *std::min_element(lo.begin(), lo.end());
    const double yHigh = *std::max_element(hi.begin(), hi.end());
    const double yScale = (kHeight - 1) / (yHigh - yLow);
    QPainter painter(&image);
    painter.setPen(QPen(Qt::red, 0));
    for (size_t col = 0; col < kWidth; ++col)
      if (hi[col] >= lo[col])
        painter.drawLine(static_cast<int>(col), kHeight - 1 - static_cast<int>((lo[col] - yLow) * yScale),
                         static_cast<int>(col), kHeight - 1 - static_cast<int>((hi[col] - yLow) * yScale));
    painter.end();
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * n);
}

// The process's resident memory in MB.
double ResidentMB() {
  long size = 0, resident = 0;
  if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &size, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1e6;
}

// The process's page faults so far that took no disk read (fresh pages among them).
double MinorFaults() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_minflt);
}

// Filling a fast line series from two arrays of n points: AddArray, and one
// point at a time between SuspendUpdates and ResumeUpdates. A second
// argument of 0: a new series each round (the last one deleted untimed);
// 1: the series of the last round, its points removed first (timed, as
// QCustomPlot's setData clears its graph). With the series of the last
// round, the counters give the memory its points take (data_MB) and how
// much the process's resident memory grew from before the first run's
// first fill (resident_MB). Run alone in a process, their difference is
// what the lists hold beyond their points in memory (address space costs
// none until written). faults: the page faults of a round (a fill into
// memory already touched takes none).
template <typename TFillWith>
void FillRounds(benchmark::State& state, TFillWith fill) {
  const int n = static_cast<int>(state.range(0));
  const bool kept = state.range(1) != 0;
  const TCurve& c = Powder(n);
  TChart chart(nullptr);
  chart.SetBounds(0, 0, kWidth, kHeight);
  auto made = [&chart] {
    auto* s = new TFastLineSeries(&chart);
    s->SetParentChart(&chart);
    return s;
  };
  // The first run of the benchmark for this count: later ones find the
  // memory of the last run's series already resident.
  static std::vector<std::pair<int, double>> firstResident;
  auto known = std::find_if(firstResident.begin(), firstResident.end(), [n](const auto& r) { return r.first == n; });
  const double before =
      known != firstResident.end() ? known->second : firstResident.emplace_back(n, ResidentMB()).second;
  // A first round untimed: the chart's lists free their arrays for the
  // next fill as they do from then on (its memory went back to the system
  // with the last benchmark's chart).
  TFastLineSeries* s = made();
  fill(s, c);
  if (!kept) {
    delete s;
    s = nullptr;
  }
  const double faultsBefore = MinorFaults();
  for (auto _ : state) {
    if (kept) s->RemoveAllPoints();
    else s = made();
    fill(s, c);
    benchmark::DoNotOptimize(s->PointCount());
    if (!kept) {
      state.PauseTiming();
      delete s;
      state.ResumeTiming();
    }
  }
  state.counters["faults"] = (MinorFaults() - faultsBefore) / static_cast<double>(state.iterations());
  if (kept) {
    state.counters["data_MB"] = 2e-6 * sizeof(double) * n;
    state.counters["resident_MB"] = ResidentMB() - before;
    delete s;
  }
  state.SetItemsProcessed(state.iterations() * n);
}

void BM_FastLineFill(benchmark::State& state) {
  FillRounds(state, [](TChartSeries* s, const TCurve& c) {
    s->AddArray(c.X.data(), c.Y.data(), static_cast<int>(c.X.size()));
  });
}

void BM_FastLineFillPointByPoint(benchmark::State& state) {
  FillRounds(state, [](TChartSeries* s, const TCurve& c) { Fill(s, c.X, c.Y); });
}

// As the program's windows fill: the grow step set to the count first.
void BM_FastLineFillPointByPointCounted(benchmark::State& state) {
  FillRounds(state, [](TChartSeries* s, const TCurve& c) {
    const TValueListGrowStepFor step(static_cast<long long>(c.X.size()));
    Fill(s, c.X, c.Y);
  });
}

// The memory a chart of n points leaves behind: resident memory before the
// chart is made, at its height and after it is destroyed (counters in MB;
// the time is of no interest). The chart is filled, painted, given a new
// curve point by point as a plot of a refinement is, and painted again, so
// its lists have freed arrays kept for a next fill; a small chart painted
// first leaves the memory painting itself keeps for the process's life.
// A second argument of 1: the small chart stays open meanwhile, as the
// program's other plot windows do.
void BM_ChartMemoryGivenBack(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const bool smallOpen = state.range(1) != 0;
  const TCurve& a = Powder(n);
  const TCurve& b = Powder(n, ckCounts, 1);
  auto paintedChart = [](TChart& chart, const TCurve& first, const TCurve* second) {
    chart.SetBounds(0, 0, kWidth, kHeight);
    chart.SetView3D(false);
    auto* s = new TFastLineSeries(&chart);
    s->SetParentChart(&chart);
    Fill(s, first.X, first.Y);
    TBitmap target(kWidth, kHeight);
    const TRect all = Rect(0, 0, kWidth, kHeight);
    chart.DrawOnCanvas(target.Canvas(), all);
    if (second) {
      Change(s, *second, chNewPoints);
      chart.DrawOnCanvas(target.Canvas(), all);
    }
    return ResidentMB();
  };
  const TCurve small{{10, 130}, {1, 2}};
  auto smallChart = std::make_unique<TChart>(nullptr);
  paintedChart(*smallChart, small, &small);
  if (!smallOpen) smallChart.reset();
  double before = 0, height = 0, after = 0;
  for (auto _ : state) {
    before = ResidentMB();
    {
      TChart chart(nullptr);
      height = paintedChart(chart, a, &b);
    }
    after = ResidentMB();
  }
  state.counters["before_MB"] = before;
  state.counters["chart_MB"] = height - before;
  state.counters["kept_MB"] = after - before;
}
BENCHMARK(BM_ChartMemoryGivenBack)
    ->Args({10000000, 0})
    ->Args({10000000, 1})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

#ifdef ZV_HAVE_QCUSTOMPLOT
// A curve as a QCustomPlot user keeps it.
struct TQcpCurve {
  QVector<double> X, Y;
  explicit TQcpCurve(const TCurve& c) : X(c.X.begin(), c.X.end()), Y(c.Y.begin(), c.Y.end()) {}
};

// QCustomPlot set up for speed as its documentation advises for large data:
// no antialiasing, fast polylines, adaptive sampling (its default); one
// graph of the same data and range, replotted into its own buffers and
// rendered into an image as its widget paints them.
struct TQcpPlot {
  QCustomPlot Plot;
  QCPGraph* Graph;
  QImage Image{kWidth, kHeight, QImage::Format_RGB32};
  TQcpPlot() {
    Plot.resize(kWidth, kHeight);
    Plot.setNotAntialiasedElements(QCP::aeAll);
    Plot.setPlottingHints(QCP::phFastPolylines | QCP::phCacheLabels);
    Graph = Plot.addGraph();
    Graph->setPen(QPen(Qt::red, 0));
    Graph->setAdaptiveSampling(true);
  }
  void SetData(const TQcpCurve& c) { Graph->setData(c.X, c.Y, true); }
  void Repaint() {
    Plot.replot();
    Plot.render(&Image);
  }
};

// The third argument: 0 the data of the last paint, 1 new data (setData,
// rescaleAxes, replot), 2 new data on axes kept as they were.
void BM_QCustomPlotReplot(benchmark::State& state) {
  EnsureQtApplication();
  const int n = static_cast<int>(state.range(0));
  const int how = static_cast<int>(state.range(2));
  const auto [a, b] = CurvesOf(state);
  const TQcpCurve qa(*a), qb(*b);
  TQcpPlot q;
  q.SetData(qa);
  q.Plot.rescaleAxes();
  q.Repaint();
  bool second = false;
  for (auto _ : state) {
    if (how != 0) {
      second = !second;
      q.SetData(second ? qb : qa);
      if (how == 1) q.Plot.rescaleAxes();
    }
    q.Repaint();
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * n);
}

// QCustomPlot's widget shown at the same size, each repaint reaching its
// window: 0 nothing changed, the widget painted again (its buffers drawn
// into the backing store, as when uncovered); 1 new data (setData,
// rescaleAxes, replot with an immediate repaint); 2 new data on axes kept;
// 3 nothing changed, told to replot (its layers drawn again).
void BM_QCustomPlotWindowReplot(benchmark::State& state) {
  EnsureQtApplication();
  const int n = static_cast<int>(state.range(0));
  const int how = static_cast<int>(state.range(2));
  const auto [a, b] = CurvesOf(state);
  const TQcpCurve qa(*a), qb(*b);
  TQcpPlot q;
  q.Plot.setWindowFlags(Qt::FramelessWindowHint);
  q.SetData(qa);
  q.Plot.rescaleAxes();
  q.Plot.show();
  if (!Exposed(&q.Plot)) {
    state.SkipWithError("the window is not shown");
    return;
  }
  q.Plot.replot(QCustomPlot::rpImmediateRefresh);
  bool second = false;
  for (auto _ : state) {
    if (how == 1 || how == 2) {
      second = !second;
      q.SetData(second ? qb : qa);
      if (how == 1) q.Plot.rescaleAxes();
    }
    if (how == 0) q.Plot.repaint();
    else q.Plot.replot(QCustomPlot::rpImmediateRefresh);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * n);
}

// setData from two QVectors the caller keeps, told they are sorted, into
// the graph of the previous round (which holds that round's data), as a
// plot shows each new cycle.
void BM_QCustomPlotSetData(benchmark::State& state) {
  EnsureQtApplication();
  const int n = static_cast<int>(state.range(0));
  const TQcpCurve c(Powder(n));
  TQcpPlot q;
  q.SetData(c);
  const double faultsBefore = MinorFaults();
  for (auto _ : state) {
    q.SetData(c);
    benchmark::DoNotOptimize(q.Graph->dataCount());
  }
  state.counters["faults"] = (MinorFaults() - faultsBefore) / static_cast<double>(state.iterations());
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_QCustomPlotReplot)
    ->ArgsProduct({{100000, 1000000, 10000000}, {ckCounts, ckCalculated}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QCustomPlotWindowReplot)
    ->ArgsProduct({{100000, 1000000}, {ckCounts}, {0, 1, 2, 3}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QCustomPlotSetData)->Arg(100000)->Arg(1000000)->Arg(10000000)->Unit(benchmark::kMillisecond);
#endif

// Two points, told to repaint: the chart's frame alone (background, axes,
// labels, grid, legend, copy to the target). Arguments: points, 0 measured
// counts or 1 the calculated (smooth) curve, and how the data changed since
// the last paint (TChange).
BENCHMARK(BM_FastLineRepaint)
    ->Args({2, ckCounts, chTold, 0})
    ->ArgsProduct({{100000, 1000000, 10000000},
                   {ckCounts, ckCalculated},
                   {chUnchanged, chNewValues, chNewPoints, chNewArrays, chNewPointsCounted},
                   {0, 1}})
    ->ArgsProduct({{100000}, {ckCounts, ckCalculated}, {chTold}, {0, 1}})
    ->Unit(benchmark::kMillisecond);
// In a window: the data unchanged (the window invalidated, or only shown
// again), new values or points, told; the free axes and the kept ones.
BENCHMARK(BM_FastLineWindowRepaint)
    ->ArgsProduct({{100000, 1000000}, {ckCounts}, {chShown, chUnchanged, chNewValues, chNewPoints, chTold}, {0, 1}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MinMaxBaseline)
    ->Args({300000, ckCounts})
    ->ArgsProduct({{100000, 1000000, 10000000}, {ckCounts, ckCalculated}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FastLineFill)->ArgsProduct({{100000, 1000000, 10000000}, {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FastLineFillPointByPoint)
    ->ArgsProduct({{100000, 1000000, 10000000}, {0, 1}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FastLineFillPointByPointCounted)
    ->ArgsProduct({{100000, 1000000, 10000000}, {0, 1}})
    ->Unit(benchmark::kMillisecond);
// Observed points as the point series draws them by default (outlined squares
// of half size 4, psRectangle) and as small crosses (psCross).
BENCHMARK(BM_PatternPlotRepaint)->Arg(psCross)->Arg(psRectangle)->Unit(benchmark::kMillisecond);

}  // namespace
