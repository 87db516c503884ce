// The function base: whole-range results, periods of points and of X range,
// alignments, moving windows and several sources.
#include <gtest/gtest.h>

#include <cmath>

#include "chart/core/testseries.h"

namespace {

// Feeds known points to a source series and compares what a function computes into a result
// series. TFunctionScene builds the chart with both series and links them, and Points() reads the
// result back as x and y pairs. The tests then change the period, its style or its alignment on
// the function and read the points again. A new period takes effect at once unless recalculation
// is suspended, while a plain field of the series needs an explicit Recompute.
struct TFunctionScene {
  explicit TFunctionScene(TGrafFunction* function, std::vector<double> xs, std::vector<double> ys = {}) {
    chart = std::make_unique<TTestChart>(nullptr, 400, 250, false);
    source = new TTestSeries(chart.get());
    source->SetName("Source");
    source->SetParentChart(chart.get());
    // Without ys the x values serve as y too, so {10, 20} gives the points (10, 10) and (20, 20).
    // A ys that is given must be at least as long as xs, because it is indexed without a check.
    for (size_t i = 0; i < xs.size(); ++i) source->AddXYPoint(xs[i], ys.empty() ? xs[i] : ys[i]);
    result = new TTestSeries(chart.get());
    result->SetName("Result");
    result->SetParentChart(chart.get());
    // The result series takes the function over and frees it, which is why the tests create
    // functions without an owner.
    result->SetFunctionType(function);
    // Comes after the points are added: single adds do not recalculate a linked result, so an
    // earlier link could leave it out of date.
    result->SetDataSource(source);
  }
  std::vector<std::pair<double, double>> Points() const {
    std::vector<std::pair<double, double>> p;
    for (int i = 0; i < result->PointCount(); ++i)
      p.push_back({result->XValue(TPointIndex::OfSeries(i)), result->YValue(TPointIndex::OfSeries(i))});
    return p;
  }
  std::unique_ptr<TTestChart> chart;
  TTestSeries* source;
  TTestSeries* result;
};

using Points = std::vector<std::pair<double, double>>;

TEST(Functions, MovingWindowOfThree) {
  auto* f = new TTestMovingAverage(nullptr);
  f->SetPeriod(3);
  TFunctionScene s(f, {1, 2, 3, 4, 5});
  // A window's average is placed at its last x: 1, 2 and 3 give 2 at x = 3. The first two points
  // do not fill a window and yield nothing.
  EXPECT_EQ(s.Points(), (Points{{3, 2}, {4, 3}, {5, 4}}));
  EXPECT_FALSE(s.result->ManualData());
  f->SetPeriod(6);  // fewer points than the window
  EXPECT_TRUE(s.Points().empty());
  f->SetPeriod(0.3);  // rounds below one: one point per window
  EXPECT_EQ(s.Points().size(), 5u);
  // 3e9 does not fit a 32-bit integer, 1e19 does not fit a signed 64-bit one, and infinity fits
  // neither, so the period cannot simply be cast before it is compared with the point count.
  for (double longer : {3e9, 1e19, static_cast<double>(INFINITY)}) {  // far longer than the source
    f->SetPeriod(longer);
    EXPECT_TRUE(s.Points().empty()) << longer;
  }
}

TEST(Functions, PeriodsOfPointsDropAShortLastPeriod) {
  auto* f = new TTestSumFunction(nullptr);
  f->SetPeriod(2);
  TFunctionScene s(f, {0, 1, 2, 3, 4}, {1, 2, 3, 4, 5});
  // Points 0 and 1 sum to 1 + 2 = 3 at the middle x of 0.5, and the next two to 3 + 4 = 7 at 2.5.
  // The fifth point is left without a partner and dropped.
  EXPECT_EQ(s.Points(), (Points{{0.5, 3}, {2.5, 7}}));
  f->SetPeriod(0.4);  // treated as one point
  EXPECT_EQ(s.Points().size(), 5u);
  for (double longer : {3e9, 1e19}) {  // one short period: nothing
    f->SetPeriod(longer);
    EXPECT_TRUE(s.Points().empty()) << longer;
  }
}

TEST(Functions, AlignmentOfAPeriod) {
  struct Case {
    TFunctionPeriodAlign align;
    double x;
  };
  const Case cases[] = {{paFirst, 10}, {paCenter, 15}, {paLast, 20}};
  for (const Case& c : cases) {
    // A new function for each case, since the previous one was freed with its scene.
    auto* f = new TTestSumFunction(nullptr);
    f->SetPeriod(2);
    f->SetPeriodAlign(c.align);
    TFunctionScene s(f, {10, 20});
    ASSERT_EQ(s.result->PointCount(), 1) << c.align;
    EXPECT_EQ(s.result->XValue(0), c.x) << c.align;
  }
}

TEST(Functions, WholeRangeResultDependsOnTheParent) {
  auto* f = new TTestSumFunction(nullptr);
  TFunctionScene s(f, {2, 4, 10}, {1, 1, 1});
  // The middle is that of the x range, (2 + 10) / 2 = 6, and not the middle point at 4.
  EXPECT_EQ(s.Points(), (Points{{6, 3}}));  // one point in the middle
  s.result->SinglePointResults = false;
  // SinglePointResults is a plain field, so changing it does not recalculate anything by itself.
  f->Recompute();
  EXPECT_EQ(s.Points(), (Points{{2, 3}, {10, 3}}));  // a level line across
}

TEST(Functions, RangePeriodsAddZerosForEmptyRanges) {
  auto* f = new TTestSumFunction(nullptr);
  f->SetPeriodStyle(psRange);
  f->SetPeriodAlign(paFirst);
  f->SetPeriod(1);
  TFunctionScene s(f, {0, 0.5, 3.2}, {1, 2, 4});
  // The range from 0 holds 1 + 2 = 3, those from 1 and 2 are empty, and the one from 3 holds the
  // point at 3.2. With paFirst the results sit at the range starts, so the last x is 3 and not
  // 3.2.
  EXPECT_EQ(s.Points(), (Points{{0, 3}, {1, 0}, {2, 0}, {3, 4}}));
}

TEST(Functions, RangePeriodBelowTheResolutionOfXStillAdvances) {
  auto* f = new TTestSumFunction(nullptr);
  f->SetPeriodStyle(psRange);
  f->SetPeriod(0.5);
  // Here big + 0.5 rounds back to big, so a loop that just adds the period would stay on the same
  // range for ever.
  const double big = 1e16;  // neighbouring doubles are 2 apart here
  TFunctionScene s(f, {big, big + 2, big + 4}, {1, 2, 3});
  ASSERT_GE(s.result->PointCount(), 3);
  double total = 0;
  for (auto [x, y] : s.Points()) total += y;
  // 1 + 2 + 3: no source point is lost or counted twice when the ranges are forced forward.
  EXPECT_EQ(total, 6);
}

TEST(Functions, SeveralSourcesFollowTheLongest) {
  TTestChart chart(nullptr, 400, 250, false);
  auto* a = new TTestSeries(&chart);
  auto* b = new TTestSeries(&chart);
  auto* sum = new TTestSeries(&chart);
  for (TTestSeries* s : {a, b, sum}) s->SetParentChart(&chart);
  for (int i = 0; i < 3; ++i) a->AddXYPoint(i, 1);
  for (int i = 0; i < 5; ++i) b->AddXYPoint(10 + i, 10);
  sum->SetFunctionType(new TTestSumFunction(nullptr));
  sum->SetDataSource(a);
  sum->DataSources()->AddSource(b);
  ASSERT_EQ(sum->PointCount(), 5);
  // Sources are paired by index, not by x, and the x values come from the longest, b. Index 0
  // gives 1 + 10 = 11; at index 4 a has no point left, so b's 10 stands alone.
  EXPECT_EQ(sum->XValue(0), 10);
  EXPECT_EQ(sum->YValue(0), 11);
  EXPECT_EQ(sum->YValue(4), 10);
}

TEST(Functions, PeriodChecksAndRecalculation) {
  auto* f = new TTestSumFunction(nullptr);
  TFunctionScene s(f, {1, 2}, {3, 4});
  try {
    f->SetPeriod(-1);
    FAIL();
  } catch (const ChartException& e) {
    EXPECT_STREQ(e.what(), "Function Period should be >= 0");
  }
  // NaN compares false with everything, so a plain test for less than zero would let it through.
  EXPECT_THROW(f->SetPeriod(NAN), ChartException);
  EXPECT_EQ(f->Period(), 0);
  s.source->AddXYPoint(3, 5);  // single adds do not reach a function's parent
  EXPECT_EQ(s.Points(), (Points{{1.5, 7}}));
  s.source->YValues()->SetValue(0, 10);  // a modification recalculates
  // The recalculation also picks up the point added earlier: x is (1 + 3) / 2 = 2 and y is 10 + 4
  // + 5 = 19.
  EXPECT_EQ(s.Points(), (Points{{2, 19}}));
  f->SuspendRecalc();
  f->SetPeriod(1);
  // While suspended, the new period is stored but the old single point remains. Resuming
  // recalculates and gives one result for each of the three points.
  EXPECT_EQ(s.result->PointCount(), 1);
  f->ResumeRecalc();
  EXPECT_EQ(s.result->PointCount(), 3);
}

TEST(Functions, FreedWithTheirSeriesOrForgottenWhenFreedElsewhere) {
  auto* f = new TTestSumFunction(nullptr);
  TFunctionScene s(f, {1, 2});
  delete f;
  EXPECT_EQ(s.result->FunctionType(), nullptr);
  auto* g = new TTestSumFunction(nullptr);
  s.result->SetFunctionType(g);
  EXPECT_EQ(g->ParentSeries(), s.result);
  // The chart outlives this series and is destroyed with the scene, so it must have dropped the
  // series by then. The scene's own result pointer must not be used from here on.
  delete s.result;  // frees g as well (checked by the sanitizer build)
}

}  // namespace
