// Statistical functions: tables of source points and the points each
// function gives.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

#include "chart/core/chart.h"
#include "chart/core/texts.h"
#include "chart/series/line_series.h"
#include "chart/series/statistical_functions.h"

namespace {

using Values = std::vector<double>;

// The constructor already computes the result, so a function that raises does so while the scene
// is being built. The chart owns both series; the raw pointers are valid as long as the scene
// lives.
struct TStatsScene {
  // One source of (X[i], Y[i]) (X 0, 1, 2 ... when Xs is empty), and a line
  // series computed from it by the function.
  TStatsScene(TGrafFunction* function, const Values& ys, const Values& xs = {}) {
    chart = std::make_unique<TChart>(nullptr);
    chart->SetBounds(0, 0, 400, 300);
    source = new TLineSeries(chart.get());
    source->SetParentChart(chart.get());
    // When xs is given it needs at least as many values as ys, since both are read with the same
    // index.
    for (size_t i = 0; i < ys.size(); ++i) source->AddXYPoint(xs.empty() ? static_cast<double>(i) : xs[i], ys[i]);
    result = new TLineSeries(chart.get());
    result->SetParentChart(chart.get());
    result->SetFunctionType(function);
    result->AttachSource(source);
    // Computes at once, so the tests can read the points without drawing the chart.
    result->RefreshFromSource();
  }
  Values Ys() const {
    Values v;
    for (int i = 0; i < result->PointCount(); ++i) v.push_back(result->YValue(TPointIndex::OfSeries(i)));
    return v;
  }
  Values Xs() const {
    Values v;
    for (int i = 0; i < result->PointCount(); ++i) v.push_back(result->XValue(TPointIndex::OfSeries(i)));
    return v;
  }
  std::unique_ptr<TChart> chart;
  TLineSeries* source;
  TLineSeries* result;
};

template <class F>
TGrafFunction* Make(std::function<void(F*)> setup) {
  // The setup runs before the function is attached to a series, so the first computation already
  // sees the settings. F has to be named by the caller, because it cannot be deduced from a
  // lambda.
  auto* f = new F;
  setup(f);
  return f;
}

struct TStatsCase {
  const char* name;
  // A factory and not an object, so that each scene gets a function of its own, made only when its
  // case runs.
  std::function<TGrafFunction*()> make;
  Values ys, xs;
  Values expectedY, expectedX;  // expectedX empty: not checked
};

// A wrong number of points ends this helper before any value is indexed, but the caller goes on
// with the next case. The tolerance is absolute.
void ExpectNear(const Values& actual, const Values& expected, const char* what, const char* name) {
  ASSERT_EQ(actual.size(), expected.size()) << name << " " << what;
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(actual[i], expected[i], 1e-9) << name << " " << what << i;
}

// Functions that yield one figure for the whole source, such as the deviations, give it twice, as
// a flat line of two points. For 2, 4, 4, 4, 5, 5, 7, 9 the mean is 5 and the squares sum to 32:
// complete is sqrt(32 / 8) = 2, sample is sqrt(32 / 7). The linear trend over 1, 2, 2, 3 has slope
// 3 / 5 = 0.6 and runs from 2 - 0.9 = 1.1 to 2.9.
TEST(StatisticsFunctions, TableOfSourcesAndResults) {
  // The exponential trend fits a line to the logarithms: 1 and e^2 at X 0 and 2 become 0 and 2,
  // slope 1, so the curve reaches e^3 at X 3. It spans all source points, including those whose
  // values were skipped.
  const double e = std::exp(1.0);
  // The two exponential averages differ from the third point on. With weight 0.5 over 2, 4, 8 the
  // first gives 0.5 * 8 + 0.5 * 4 = 6, the second gives 0.5 * 8 + 0.5 * 3 = 5.5 from its own last
  // result. Performance is in percent of the first value: (5 - 2) / 2 is 150. Down-sampled groups
  // are placed midway between their first and last X: 0 and 0.9 give 0.45.
  const TStatsCase cases[] = {
      {"moving average, period 3",
       [] { return Make<TMovingAverageFunction>([](auto* f) { f->SetPeriod(3); }); },
       {1, 2, 3, 4, 5},
       {},
       {2, 3, 4},
       {2, 3, 4}},
      {"moving average weighted by index",
       [] {
         // The weights count up inside the window, so the newest value weighs most: (1 * 1 + 2 * 2
         // + 3 * 3) / (1 + 2 + 3) for the first window.
         return Make<TMovingAverageFunction>([](auto* f) {
           f->SetPeriod(3);
           f->SetWeightedIndex(true);
         });
       },
       {1, 2, 3, 4, 5},
       {},
       {(1 + 4 + 9) / 6.0, (2 + 6 + 12) / 6.0, (3 + 8 + 15) / 6.0},
       {2, 3, 4}},
      // Weighted by X takes precedence; X 1, 2, 3 weigh the values.
      {"moving average weighted by X",
       [] {
         // Here the sum is (3 * 1 + 6 * 2 + 9 * 3) / (1 + 2 + 3) = 42 / 6 = 7.
         return Make<TMovingAverageFunction>([](auto* f) {
           f->SetPeriod(3);
           f->SetWeighted(true);
           f->SetWeightedIndex(true);
         });
       },
       {3, 6, 9},
       {1, 2, 3},
       {(3 + 12 + 27) / 6.0},
       {3}},
      // The previous source value enters, not the previous result.
      {"exponential average",
       [] { return Make<TExpAverageFunction>([](auto* f) { f->SetWeight(0.5); }); },
       {2, 4, 8},
       {},
       {2, 3, 6},
       {0, 1, 2}},
      {"exponential moving average, period 3 (k = 0.5)",
       [] { return Make<TExpMovAveFunction>([](auto* f) { f->SetPeriod(3); }); },
       {2, 4, 8},
       {10, 11, 12},
       {2, 3, 5.5},
       {10, 11, 12}},
      {"exponential moving average of one point", [] { return new TExpMovAveFunction; }, {5}, {}, {}, {}},
      {"momentum",
       [] { return Make<TMomentumFunction>([](auto* f) { f->SetPeriod(2); }); },
       {1, 4, 9},
       {},
       {3, 5},
       {1, 2}},
      {"momentum division by 0 gives 0",
       [] { return Make<TMomentumDivFunction>([](auto* f) { f->SetPeriod(2); }); },
       {0, 4, 8},
       {},
       {0, 200},
       {}},
      {"performance against the first value",
       [] { return Make<TPerformanceFunction>([](auto* f) { f->SetPeriod(2); }); },
       {2, 3, 5},
       {},
       {50, 150},
       {}},
      {"standard deviation, complete",
       [] { return Make<TStdDeviationFunction>([](auto* f) { f->SetComplete(true); }); },
       {2, 4, 4, 4, 5, 5, 7, 9},
       {},
       {2, 2},
       {}},
      {"standard deviation, sample",
       [] { return new TStdDeviationFunction; },
       {2, 4, 4, 4, 5, 5, 7, 9},
       {},
       {std::sqrt(32.0 / 7), std::sqrt(32.0 / 7)},
       {}},
      {"standard deviation of one point", [] { return new TStdDeviationFunction; }, {7}, {}, {0, 0}, {}},
      {"root mean square, complete",
       [] { return Make<TRMSFunction>([](auto* f) { f->SetComplete(true); }); },
       {3, 4},
       {},
       {std::sqrt(12.5), std::sqrt(12.5)},
       {}},
      {"variance of 1..4", [] { return new TVarianceFunction; }, {1, 2, 3, 4}, {}, {1.25, 1.25}, {}},
      {"polynomial of 2 terms through y = 2x + 1",
       [] { return Make<TCurveFittingFunction>([](auto* f) { f->SetPolyDegree(2); }); },
       {1, 3, 5, 7},
       {0, 1, 2, 3},
       {1, 3, 5, 7},
       {0, 1, 2, 3}},
      {"polynomial of 1 term is the mean",
       [] { return Make<TCurveFittingFunction>([](auto* f) { f->SetPolyDegree(1); }); },
       {1, 3, 5, 7},
       {0, 1, 2, 3},
       {4, 4, 4, 4},
       {}},
      {"polynomial with factor 3 over 4 points gives 10",
       [] {
         // The factor divides each gap between source points: 3 gaps of 3 steps plus the end point
         // are 10 points, and a gap of 3 in X gives steps of 1.
         return Make<TCurveFittingFunction>([](auto* f) {
           f->SetPolyDegree(2);
           f->SetFactor(3);
         });
       },
       {1, 7, 13, 19},
       {0, 3, 6, 9},
       {1, 3, 5, 7, 9, 11, 13, 15, 17, 19},
       {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
      {"fewer points than terms: nothing", [] { return new TCurveFittingFunction; }, {1, 2, 3}, {}, {}, {}},
      {"linear trend", [] { return new TTrendFunction; }, {1, 2, 2, 3}, {0, 1, 2, 3}, {1.1, 2.9}, {0, 3}},
      {"linear trend of one point: nothing", [] { return new TTrendFunction; }, {4}, {}, {}, {}},
      {"exponential trend is e^x", [] { return new TExpTrendFunction; }, {1, e, e * e}, {0, 1, 2}, {1, e * e}, {0, 2}},
      // The zero and the negative value take no part: 1, e^2 at 0, 2 remain.
      {"exponential trend skips values <= 0",
       [] { return new TExpTrendFunction; },
       {1, 0, e * e, -3},
       {0, 1, 2, 3},
       {1, e * e * e},
       {0, 3}},
      {"exponential trend of one usable value: nothing", [] { return new TExpTrendFunction; }, {0, 5}, {}, {}, {}},
      {"correlation of a rising line", [] { return new TCorrelationFunction; }, {1, 3, 5}, {}, {1, 1}, {0, 2}},
      {"correlation of a falling line", [] { return new TCorrelationFunction; }, {5, 3, 1}, {}, {-1, -1}, {}},
      {"correlation of a flat line: nothing", [] { return new TCorrelationFunction; }, {2, 2, 2}, {}, {}, {}},
      {"correlation of one point: nothing", [] { return new TCorrelationFunction; }, {2}, {}, {}, {}},
      {"Douglas-Peucker on collinear points keeps 2",
       [] { return new TDownSamplingFunction; },
       {0, 1, 2, 3, 4},
       {0, 1, 2, 3, 4},
       {0, 4},
       {0, 4}},
      {"Douglas-Peucker keeps the far corner",
       [] { return new TDownSamplingFunction; },
       {0, 0.1, 5, 0.1, 0},
       {0, 1, 2, 3, 4},
       {0, 5, 0},
       {0, 2, 4}},
      {"dsAverage groups within the tolerance",
       [] { return Make<TDownSamplingFunction>([](auto* f) { f->SetDownSampleMethod(dsAverage); }); },
       {1, 2, 3, 10, 20},
       {0, 0.5, 0.9, 1.0, 1.5},
       {2, 15},
       {0.45, 1.25}},
      {"dsMax",
       [] { return Make<TDownSamplingFunction>([](auto* f) { f->SetDownSampleMethod(dsMax); }); },
       {1, 2, 3, 10, 20},
       {0, 0.5, 0.9, 1.0, 1.5},
       {3, 20},
       {0.45, 1.25}},
      {"dsMin",
       [] { return Make<TDownSamplingFunction>([](auto* f) { f->SetDownSampleMethod(dsMin); }); },
       {1, 2, 3, 10, 20},
       {0, 0.5, 0.9, 1.0, 1.5},
       {1, 10},
       {0.45, 1.25}},
      {"dsMinMax keeps every single-point group",
       [] { return Make<TDownSamplingFunction>([](auto* f) { f->SetDownSampleMethod(dsMinMax); }); },
       {4, 5, 6, 7},
       {0, 2, 4, 6},
       {4, 4, 5, 5, 6, 6, 7, 7},
       {0, 0, 2, 2, 4, 4, 6, 6}},
  };
  for (const TStatsCase& c : cases) {
    TStatsScene scene(c.make(), c.ys, c.xs);
    ExpectNear(scene.Ys(), c.expectedY, "y", c.name);
    // Cases that expect no points need no X values: the size check on Y already covers them.
    if (!c.expectedX.empty()) ExpectNear(scene.Xs(), c.expectedX, "x", c.name);
  }
}

TEST(StatisticsFunctions, RefusedSettingsRaiseAndKeepTheOldValue) {
  auto* fit = new TCurveFittingFunction;
  TStatsScene scene(fit, {1, 2, 3, 4, 5, 6});
  // The nearest values outside the allowed 1 to 20.
  for (int bad : {0, 21}) {
    try {
      fit->SetPolyDegree(bad);
      // Reached only when the setter did not raise.
      ADD_FAILURE() << bad;
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), "Polynomial degree must be between 1 and 20");
    }
    // The degree was never set with success, so this is the value a new function starts with. Six
    // source points are enough for its five terms.
    EXPECT_EQ(fit->PolyDegree(), 5);
  }
  // Used without any series: the range check does not depend on one.
  TExpAverageFunction average;
  EXPECT_THROW(average.SetWeight(1.5), Exception);
  EXPECT_DOUBLE_EQ(average.Weight(), 0.2);
  // Both ends of the range, 0 and 1, are allowed.
  average.SetWeight(0);
  average.SetWeight(1);
  EXPECT_DOUBLE_EQ(average.Weight(), 1);
}

TEST(StatisticsFunctions, MovingAverageWithoutPeriodRaisesAnAssertionFailure) {
  auto* f = new TMovingAverageFunction;
  TStatsScene scene(f, {1, 2, 3});
  try {
    // The error comes straight out of the setter, with no refresh called here.
    f->SetPeriod(0);
    ADD_FAILURE() << "no error";
  } catch (const EAssertionFailed& e) {
    EXPECT_EQ(e.Message(), "Period must be bigger than zero.");
  } catch (const Exception& e) {
    // Any other exception lands here and is reported as the wrong kind.
    ADD_FAILURE() << "not an assertion failure: " << e.Message();
  }
  EXPECT_EQ(scene.result->PointCount(), 0);
}

TEST(StatisticsFunctions, SingularFitRaisesAndLeavesNoCurve) {
  auto* fit = new TCurveFittingFunction;
  // Two terms for three points. With the starting degree of 5 there would be fewer points than
  // terms, which gives an empty result and no error.
  fit->SetPolyDegree(2);
  try {
    // The scene is built inside the try because its constructor does the fitting. With every X at
    // 4 the equations have no single solution.
    TStatsScene scene(fit, {1, 2, 3}, {4, 4, 4});
    ADD_FAILURE() << "no error";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Cannot process fitting");
  }
}

TEST(StatisticsFunctions, DouglasPeuckerIsIterativeOverLongData) {
  // A convex, nearly straight curve of many points: every point is kept and
  // a recursive walk would nest once per point.
  const int n = 200000;
  std::vector<double> x(n), y(n);
  for (int i = 0; i < n; ++i) {
    x[i] = i;
    // Computed in double: 199999 squared is about 4e10, more than a 32-bit int holds.
    y[i] = 1e-3 * static_cast<double>(i) * i;
  }
  // The tolerance of 0 keeps each point that lies off the chord, however little. The result holds
  // indexes into x and y, not values.
  const std::vector<int> kept = DouglasPeucker(x, y, 0);
  EXPECT_EQ(kept.size(), static_cast<size_t>(n));
  EXPECT_EQ(kept.front(), 0);
  EXPECT_EQ(kept.back(), n - 1);
}

TEST(StatisticsFunctions, BollingerBandsAndCrossPoints) {
  // Period 10 over 12 points: three points per band at the X of points 9..11.
  auto* bands = new TBollingerFunction;
  // Selects the plain moving average, for which the band values are easy to work out by hand.
  bands->SetExponential(false);
  Values ys;
  // Alternates 1 and 3, so every window of ten holds five of each and all three windows have the
  // same mean and deviation.
  for (int i = 0; i < 12; ++i) ys.push_back(i % 2 ? 3 : 1);
  TStatsScene scene(bands, ys);
  ExpectNear(scene.Xs(), {9, 10, 11}, "upper x", "bollinger");
  // Mean 2, population deviation 1: 2 +- 2.
  ExpectNear(scene.Ys(), {4, 4, 4}, "upper y", "bollinger");
  // The function computes two curves but the scene's result holds only the upper one; the lower
  // one is a series reached through the function.
  TChartSeries* low = bands->LowBand();
  ASSERT_NE(low, nullptr);
  ASSERT_EQ(low->PointCount(), 3);
  // Mean 2 less twice the deviation of 1.
  EXPECT_DOUBLE_EQ(low->YValue(0), 0);
  EXPECT_FALSE(low->ShowInLegend());

  // Two crossing lines cross once; with only one source nothing comes.
  auto* cross = new TCrossPointsFunction;
  // The first line is y = 2x, through (0, 0) and (1, 2).
  TStatsScene one(cross, {0, 2});
  EXPECT_EQ(one.result->PointCount(), 0);
  auto* second = new TLineSeries(one.chart.get());
  second->SetParentChart(one.chart.get());
  // The second line is y = 2 - 2x, so the two meet where 2x = 2 - 2x: X 0.5, Y 1.
  second->AddXYPoint(0, 2);
  second->AddXYPoint(1, 0);
  // Adds a second source beside the first; it does not replace it.
  one.result->AttachSource(second);
  one.result->RefreshFromSource();
  ASSERT_EQ(one.result->PointCount(), 1);
  EXPECT_DOUBLE_EQ(one.result->XValue(0), 0.5);
  EXPECT_DOUBLE_EQ(one.result->YValue(0), 1);
}

TEST(StatisticsFunctions, RegisteredOnTheirGalleryPages) {
  // Called here so that the test also works when run alone.
  RegisterStatisticsFunctionTypes();
  auto pageOf = [](TClass f) -> std::string {
    // Takes the first entry with this function class. A function that is not registered gives an
    // empty page, which matches neither expectation.
    for (int i = 0; i < SeriesTypeRegistry()->Count(); ++i)
      if (SeriesTypeRegistry()->TypeAt(i)->FunctionClass == f) return *SeriesTypeRegistry()->TypeAt(i)->GalleryPage;
    return "";
  };
  EXPECT_EQ(pageOf(&TBollingerFunction::StaticClass()), "Financial");
  EXPECT_EQ(pageOf(&TDownSamplingFunction::StaticClass()), "Extended");
}

}  // namespace

namespace {

TEST(StatisticsFunctions, PerimeterClosesTheHullOfThePointsOnScreen) {
  // The axes are laid out by the function itself when the chart was never drawn.
  TChart chart(nullptr);
  // The outline is found in pixels, so the chart needs a size before the function can place the
  // points.
  chart.SetBounds(0, 0, 400, 300);
  chart.SetView3D(false);
  auto* source = new TPointSeries(&chart);
  source->SetParentChart(&chart);
  // The first pair is written with its type so that the type of the whole list can be deduced; the
  // bare braces follow it.
  for (auto [x, y] : {std::pair{0.0, 0.0}, {10.0, 0.0}, {5.0, 8.0}, {5.0, 3.0}}) source->AddXYPoint(x, y);
  auto* hull = new TLineSeries(&chart);
  hull->SetParentChart(&chart);
  hull->SetFunctionType(new TPerimeterFunction);
  hull->AttachSource(source);
  hull->RefreshFromSource();
  // The inner point is dropped; the outline ends where it began.
  ASSERT_EQ(hull->PointCount(), 4);
  // Compared exactly: the closing point has to repeat the first one, not just come near it.
  EXPECT_EQ(hull->XValue(0), hull->XValue(3));
  EXPECT_EQ(hull->YValue(0), hull->YValue(3));
  const double tolerance = 0.1;  // one pixel back to values
  // The inner point is the only one with Y 3, the corners have 0, 0 and 8, so Y alone tells
  // whether it was dropped.
  for (int i = 0; i < 3; ++i) EXPECT_GT(std::fabs(hull->YValue(TPointIndex::OfSeries(i)) - 3), tolerance) << i;
  // Starts below every Y in the source.
  double top = -1;
  for (int i = 0; i < 4; ++i) top = std::max(top, hull->YValue(TPointIndex::OfSeries(i)));
  EXPECT_NEAR(top, 8, tolerance);
}

// With a single X the spread of X is 0 and no slope exists. These functions then give an empty
// result, where the polynomial fit raises.
TEST(StatisticsFunctions, TrendOverOneXAddsNothing) {
  TStatsScene trend(new TTrendFunction, {1, 2, 3}, {4, 4, 4});
  EXPECT_EQ(trend.result->PointCount(), 0);
  TStatsScene exponential(new TExpTrendFunction, {1, 2, 3}, {4, 4, 4});
  EXPECT_EQ(exponential.result->PointCount(), 0);
  TStatsScene correlation(new TCorrelationFunction, {1, 2, 3}, {4, 4, 4});
  EXPECT_EQ(correlation.result->PointCount(), 0);
}

TEST(StatisticsFunctions, ExponentialBollingerFollowsItsAverage) {
  // A constant source: no deviation, both bands on the average.
  auto* bands = new TBollingerFunction;
  // Four points and a period of 3 leave 4 - 3 + 1 = 2 band points, at X 2 and 3.
  bands->SetPeriod(3);
  TStatsScene scene(bands, {5, 5, 5, 5});
  ASSERT_EQ(scene.result->PointCount(), 2);
  EXPECT_EQ(scene.Xs(), (Values{2, 3}));
  // Exact comparison works because averaging equal values of 5 is expected to give 5 itself.
  EXPECT_EQ(scene.Ys(), (Values{5, 5}));
  EXPECT_EQ(bands->LowBand()->PointCount(), 2);
  // Fewer points than the period: nothing in either band.
  bands->SetPeriod(5);
  // No refresh was called since the period changed: the setter recomputes the series, and the old
  // points of both bands have to go.
  EXPECT_EQ(scene.result->PointCount(), 0);
  EXPECT_EQ(bands->LowBand()->PointCount(), 0);
}

}  // namespace
