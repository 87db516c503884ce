// Value lists: ordered insertion, growth, statistics, deletion, sorting and
// the count checks.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <span>
#include <sys/resource.h>

#include "chart/core/chart.h"
#include "chart/core/testseries.h"
#include "platform/ui/exchange/streaming.h"
#include "support/dialogresponder.h"

namespace {

std::vector<double> ValuesOf(const TChartValueList* l) {
  return std::vector<double>(l->Values().begin(), l->Values().begin() + l->Count());
}

TEST(ValueList, OrderedInsertionKeepsEqualsInArrivalOrder) {
  struct Case {
    TChartListOrder order;
    std::vector<double> adds;
    std::vector<double> expected;
    int lastIndex;
  };
  const Case cases[] = {
      {loAscending, {3, 1, 2, 2}, {1, 2, 2, 3}, 2},
      {loDescending, {3, 1, 2, 2}, {3, 2, 2, 1}, 2},
      {loNone, {3, 1, 2, 2}, {3, 1, 2, 2}, 3},
  };
  for (const Case& c : cases) {
    TTestSeries series;
    TChartValueList& list = *new TChartValueList(&series, "Z");
    list.SetOrder(c.order);
    int last = -1;
    for (double v : c.adds) last = list.AddValue(v);
    EXPECT_EQ(ValuesOf(&list), c.expected) << c.order;
    EXPECT_EQ(last, c.lastIndex) << c.order;
  }
}

TEST(ValueList, GrowsByTheStepNeverDoubling) {
  TTestSeries series;
  TChartValueList& list = *new TChartValueList(&series, "Z");
  for (int i = 0; i < 1000; ++i) list.AddValue(i);
  EXPECT_EQ(list.Capacity(), 1000);
  list.AddValue(1000);
  EXPECT_EQ(list.Capacity(), 2000);
  const int saved = ValueListGrowStep;
  ValueListGrowStep = 10;
  list.ClearValues();
  EXPECT_EQ(list.Capacity(), 0);
  list.AddValue(1);
  EXPECT_EQ(list.Capacity(), 10);
  ValueListGrowStep = saved;
}

// A user filling a million points one at a time: the array grows by half
// its length once past two steps, so it is copied a few dozen times, not a
// thousand, and is never more than half empty; a reserve ends where the
// single adds would.
TEST(ValueList, LongListsGrowByHalfTheirLength) {
  TTestSeries series;
  TChartValueList& list = *new TChartValueList(&series, "Z");
  int grows = 0, capacity = 0;
  std::vector<int> lengths;
  for (int i = 0; i < 1000000; ++i) {
    list.AddValue(i);
    if (list.Capacity() != capacity) {
      ++grows;
      capacity = list.Capacity();
      lengths.push_back(capacity);
      ASSERT_LE(capacity, std::max(2000, 3 * list.Count() / 2 + 1)) << i;
    }
  }
  EXPECT_LE(grows, 30);
  EXPECT_EQ(std::vector<int>(lengths.begin(), lengths.begin() + 4), (std::vector<int>{1000, 2000, 3000, 4500}));
  EXPECT_EQ(list.Count(), 1000000);
  EXPECT_EQ(list.GetValue(999999), 999999);
  TTestSeries reserved;
  reserved.XValues()->ReserveValues(1000000);
  for (int i = 0; i < 1000000; ++i) reserved.AddXYPoint(i, 1);
  EXPECT_EQ(reserved.XValues()->Capacity(), capacity);
}

// AddArray ends where adding the points one at a time ends: values, order,
// storage size and the one notice of the change, whether the points extend
// the lists in bulk or some must be inserted (out of order, after a NaN,
// with labels or colours in the series).
TEST(ValueList, AddArrayMatchesAddingPointByPoint) {
  const double nan = std::nan("");
  struct Case {
    const char* name;
    TChartListOrder order;
    std::vector<double> before, x;
    bool labels;
  };
  const Case cases[] = {
      {"ascending, in order", loAscending, {0.5}, {1, 2, 2, 3}, false},
      {"ascending, a point out of order", loAscending, {}, {1, 3, 2, 4}, false},
      {"ascending, starts before the series' last", loAscending, {5}, {1, 6}, false},
      {"descending", loDescending, {9}, {8, 7, 7.5, 1}, false},
      {"unordered", loNone, {3}, {1, 5, 2}, false},
      {"NaN among the values", loAscending, {0}, {1, nan, 0.5, 2}, false},
      {"with labels", loAscending, {0}, {1, 2}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<double> y(c.x.size());
    for (size_t i = 0; i < y.size(); ++i) y[i] = 100 + static_cast<double>(i);
    TTestSeries bulk, single;
    for (TTestSeries* s : {&bulk, &single}) {
      s->XValues()->SetOrder(c.order);
      for (double v : c.before) s->AddXYPoint(v, -v, c.labels ? "b" : "");
    }
    bulk.AddArray(c.x.data(), y.data(), static_cast<int>(c.x.size()));
    for (size_t i = 0; i < c.x.size(); ++i) single.AddXYPoint(c.x[i], y[i]);
    ASSERT_EQ(bulk.PointCount(), single.PointCount());
    for (int i = 0; i < bulk.PointCount(); ++i) {
      const double a = bulk.XValues()->GetValue(TPointIndex::OfSeries(i)),
                   b = single.XValues()->GetValue(TPointIndex::OfSeries(i));
      EXPECT_TRUE(a == b || (std::isnan(a) && std::isnan(b))) << i;
      EXPECT_EQ(bulk.YValues()->GetValue(TPointIndex::OfSeries(i)),
                single.YValues()->GetValue(TPointIndex::OfSeries(i)))
          << i;
      EXPECT_EQ(bulk.Labels()->Count() > 0 ? bulk.Labels()->LabelAt(i) : "",
                single.Labels()->Count() > 0 ? single.Labels()->LabelAt(i) : "")
          << i;
    }
    EXPECT_EQ(bulk.XValues()->Capacity(), single.XValues()->Capacity());
    EXPECT_EQ(bulk.YValues()->Capacity(), single.YValues()->Capacity());
  }
  // Storage grows by the step, as point by point, across several steps at once.
  TTestSeries series;
  std::vector<double> x(2500), y(2500, 1.0);
  for (size_t i = 0; i < x.size(); ++i) x[i] = static_cast<double>(i);
  series.AddArray(x.data(), y.data(), 999);
  EXPECT_EQ(series.XValues()->Capacity(), 1000);
  series.AddArray(x.data() + 999, y.data(), 1501);
  EXPECT_EQ(series.XValues()->Capacity(), 3000);
  EXPECT_EQ(series.PointCount(), 2500);
  EXPECT_EQ(series.XValues()->MaxValue(), 2499);
}

TEST(ValueList, StatisticsAreRecomputedAfterChanges) {
  TTestSeries series;
  TChartValueList& list = *new TChartValueList(&series, "Z");
  EXPECT_EQ(list.MinValue(), 0);
  EXPECT_EQ(list.MaxValue(), 0);
  EXPECT_EQ(list.Total(), 0);
  EXPECT_EQ(list.TotalAbs(), 0);
  list.AddValue(-2);
  list.AddValue(1);
  EXPECT_EQ(list.MinValue(), -2);
  EXPECT_EQ(list.MaxValue(), 1);
  EXPECT_EQ(list.Total(), -1);
  EXPECT_EQ(list.TotalAbs(), 3);
  EXPECT_EQ(list.ValueRange(), 3);
  list.SetValue(0, 5);
  EXPECT_EQ(list.MaxValue(), 5);
  EXPECT_EQ(list.MinValue(), 1);

  // An overridden total of absolute values holds until the list changes.
  list.OverrideTotalAbs(4);
  EXPECT_EQ(list.TotalAbs(), 4);
  EXPECT_EQ(list.MaxValue(), 5);
  list.AddValue(-1);
  EXPECT_EQ(list.TotalAbs(), 7);
}

// Values overwritten in place renew the extremes and the sums, whichever is
// asked for first.
TEST(ValueList, ValuesStoredInPlaceRenewExtremesAndSumsAskedInAnyOrder) {
  TTestSeries series;
  TChartValueList& list = *new TChartValueList(&series, "Z");
  for (double v : {1, 2, 3}) list.AddValue(v);
  EXPECT_EQ(list.MaxValue(), 3);
  auto values = list.ValuesToStore();
  ASSERT_EQ(values.size(), 3u);
  values[0] = -4;
  values[2] = 10;
  EXPECT_EQ(list.MaxValue(), 10);
  EXPECT_EQ(list.Total(), 8);
  EXPECT_EQ(list.TotalAbs(), 16);
  list.ValuesToStore()[1] = -20;
  EXPECT_EQ(list.Total(), -14);
  EXPECT_EQ(list.MinValue(), -20);
  EXPECT_EQ(list.TotalAbs(), 34);
}

// The statistics of a list as one pass over its values in order makes them:
// the low taken by a value not at or above it (a NaN included), else the
// high by a value above it; ascending while no value is below or beside
// the one before (a NaN ends it).
struct TFullPass {
  double Lo = 0, Hi = 0;
  bool Ascending = true;
  double Total = 0, TotalAbs = 0;
};

TFullPass FullPass(const TChartValueList* l) {
  TFullPass r;
  const int n = l->Count();
  if (n == 0) return r;
  const double* v = l->Values().data();
  r.Lo = r.Hi = v[0];
  r.Ascending = v[0] == v[0];
  r.Total = v[0];
  r.TotalAbs = std::fabs(v[0]);
  for (int i = 1; i < n; ++i) {
    r.Ascending &= v[i] >= v[i - 1];
    if (!(v[i] >= r.Lo)) r.Lo = v[i];
    else if (v[i] > r.Hi) r.Hi = v[i];
    r.Total += v[i];
    r.TotalAbs += std::fabs(v[i]);
  }
  return r;
}

// Bit for bit: the sign of a zero and a NaN count.
uint64_t Bits(double v) { return std::bit_cast<uint64_t>(v); }

void ExpectFullPassStats(TChartValueList* l, const std::string& step) {
  SCOPED_TRACE(step + ", list " + l->Name());
  const TFullPass e = FullPass(l);
  EXPECT_EQ(Bits(l->MinValue()), Bits(e.Lo)) << l->MinValue() << " " << e.Lo;
  EXPECT_EQ(Bits(l->MaxValue()), Bits(e.Hi)) << l->MaxValue() << " " << e.Hi;
  EXPECT_EQ(l->ValuesAscend(), e.Ascending);
  EXPECT_EQ(Bits(l->Total()), Bits(e.Total));
  EXPECT_EQ(Bits(l->TotalAbs()), Bits(e.TotalAbs));
}

// The statistics kept as values come in equal a full pass after every kind
// of change, asked for after each change or only after several, with X
// rising, falling or unsorted, NaNs, zeros of both signs, nulls, values appended
// past the order check and long lists.
TEST(ValueList, KeptStatisticsEqualAFullPassAfterEveryChange) {
  const double nan = std::nan("");
  using TOp = std::function<void(TTestSeries&)>;
  auto add = [](std::vector<std::pair<double, double>> points) {
    return [points](TTestSeries& s) {
      for (auto [x, y] : points) s.AddXYPoint(x, y);
    };
  };
  auto addArray = [](std::vector<double> x, std::vector<double> y) {
    return [x, y](TTestSeries& s) { s.AddArray(x.data(), y.data(), static_cast<int>(x.size())); };
  };
  // n points rising in x from x0, y a wave with zeros of both signs.
  auto longArray = [](int n, double x0) {
    return [n, x0](TTestSeries& s) {
      std::vector<double> x(static_cast<size_t>(n)), y(x.size());
      for (int i = 0; i < n; ++i) {
        x[static_cast<size_t>(i)] = x0 + i;
        y[static_cast<size_t>(i)] = i % 97 == 5 ? (i % 2 ? -0.0 : 0.0) : std::sin(i * 0.01) * (1 + i % 13);
      }
      s.AddArray(x.data(), y.data(), n);
    };
  };
  auto storeY = [](int index, double v) {
    return [=](TTestSeries& s) { s.YValues()->StoreValue(TPointIndex::OfSeries(index), v); };
  };
  auto inPlace = [](double scale) {
    return [scale](TTestSeries& s) {
      for (double& v : s.YValues()->ValuesToStore()) v = v * scale - 1;
    };
  };
  const TOp clear = [](TTestSeries& s) { s.RemoveAllPoints(); };
  const TOp removeFirst = [](TTestSeries& s) { s.RemovePoint(0); };
  const TOp removeLast = [](TTestSeries& s) { s.RemovePoint(TPointIndex::OfSeries(s.PointCount() - 1)); };
  const TOp removeRange = [](TTestSeries& s) { s.RemovePointRange(1, 2); };
  const TOp nulls = [](TTestSeries& s) {
    s.AddXYPoint(100, 7, "", clNone);
    s.AddBlankXY(101, -7);
  };
  const TOp shorter = [](TTestSeries& s) {
    s.YValues()->SetCount(s.YValues()->Count() - 1);
    s.XValues()->SetCount(s.XValues()->Count() - 1);
  };
  // Points stored at the end of both lists past the order check.
  auto appended = [](std::vector<std::pair<double, double>> points) {
    return [points](TTestSeries& s) {
      for (auto [x, y] : points) {
        s.XValues()->AppendValue(x);
        s.YValues()->AppendValue(y);
      }
    };
  };
  auto insertedLast = [](double x, double y) {
    return [=](TTestSeries& s) {
      s.XValues()->InsertValue(TPointIndex::OfSeries(s.XValues()->Count()), x);
      s.YValues()->InsertValue(TPointIndex::OfSeries(s.YValues()->Count()), y);
    };
  };
  auto order = [](TChartListOrder o) { return [o](TTestSeries& s) { s.XValues()->SetOrder(o); }; };
  // The order dropped and taken up again between two askings, set or
  // assigned from another list.
  auto unorderedBetween = [](bool assigned) {
    return [assigned](TTestSeries& s) {
      auto setOrder = [&](TChartListOrder o) {
        if (!assigned) return s.XValues()->SetOrder(o);
        TChartValueList other(nullptr, "Other");
        other.SetOrder(o);
        s.XValues()->Assign(&other);
      };
      const TChartListOrder o = s.XValues()->Order();
      setOrder(loNone);
      s.AddXYPoint(-50, 3);
      s.AddXYPoint(0, 4);
      setOrder(o);
    };
  };
  const TOp plainArrays = [](TTestSeries& s) {
    const double x[] = {50, -50, 60}, y[] = {1, 2, 3};
    s.XValues()->AppendValues(x, 3);
    s.YValues()->AppendValues(y, 3);
  };
  struct Case {
    const char* name;
    std::vector<TOp> ops;
  };
  const std::vector<Case> cases = {
      {"points in order", {add({{1, 5}, {2, 3}, {3, 9}, {4, 9}, {5, -2}})}},
      {"points out of order", {add({{3, 1}, {1, 2}, {2, 2}, {5, 0}, {4, -1}})}},
      {"equal x", {add({{1, 1}, {1, 2}, {1, 0}})}},
      {"zeros of both signs first", {add({{-0.0, -0.0}, {0.0, 0.0}, {1, -0.0}, {2, 0.0}})}},
      {"zeros of both signs later", {add({{1, 1}, {2, -0.0}, {3, 0.0}, {4, -1}, {5, 0.0}})}},
      {"a NaN first", {add({{nan, nan}, {1, 2}, {2, -3}, {3, 4}})}},
      {"a NaN among", {add({{1, 5}, {2, 6}, {nan, nan}, {3, 1}, {4, 2}, {5, 9}})}},
      {"a NaN last", {add({{1, 5}, {2, nan}, {nan, 1}}), add({{3, 3}})}},
      {"arrays", {addArray({1, 2, 3, 4, 5, 6, 7, 8, 9}, {9, 1, 8, 2, 7, 3, 6, 4, 5}), addArray({10, 11}, {-1, 20})}},
      {"arrays with NaNs", {addArray({1, 2, 3, 4, 5, 6}, {1, nan, 3, 4, 5, -6}), addArray({7, nan, 8}, {nan, 2, 3})}},
      // The zero that comes first is not the one met first four by four.
      {"an array whose low is a zero of both signs",
       {addArray({1, 2, 3, 4, 5, 6, 7, 8, 9}, {3, 1, 0.0, 2, 5, -0.0, 1, 4, 6})}},
      {"an array whose high is a zero of both signs",
       {addArray({1, 2, 3, 4, 5, 6, 7, 8, 9}, {-3, -1, -0.0, -2, -5, 0.0, -1, -4, -6})}},
      {"an array after a NaN left the low above the high",
       {add({{1, 1}, {2, 5}, {3, nan}, {4, 10}}), addArray({5, 6, 7, 8, 9}, {8, 6, 6, 6, 6})}},
      {"an array out of order", {add({{5, 5}}), addArray({6, 7, 1, 8, 9, 10}, {1, 2, 3, 4, 5, 6})}},
      {"long arrays", {longArray(300000, 0), longArray(5, 300000), add({{400000, 1e9}}), longArray(200000, 400001)}},
      {"a value changed", {add({{1, 5}, {2, 3}, {3, 9}}), storeY(2, -4), add({{4, 1}})}},
      {"values stored in place", {longArray(1000, 0), inPlace(-2), add({{2000, 0}}), inPlace(0.5)}},
      {"points removed",
       {add({{1, 5}, {2, 3}, {3, 9}, {4, 1}, {5, 0}}), removeFirst, removeLast, removeRange, add({{9, 2}})}},
      {"cleared and filled again", {add({{1, 5}, {2, -3}}), clear, add({{7, 1}, {8, 2}}), clear, longArray(10, 3)}},
      {"nulls", {add({{1, 5}}), nulls, add({{102, 1}})}},
      {"count lowered", {add({{1, 5}, {2, 30}, {3, -9}}), shorter, add({{4, 1}}), addArray({5}, {2})}},
      {"points falling", {add({{5, 1}, {4, 2}, {4, 3}, {1, 0}}), add({{1, 4}, {-3, 5}})}},
      {"points falling from one", {add({{5, 1}}), add({{4, 2}, {1, 3}})}},
      {"order dropped between askings", {add({{1, 1}, {2, 2}}), unorderedBetween(false), add({{9, 5}})}},
      {"order assigned between askings", {add({{1, 1}, {2, 2}}), unorderedBetween(true), add({{9, 5}})}},
      // The high (low) is the zero met first, not the last point.
      {"rising to zeros of both signs", {add({{-2, 1}, {-1, 2}}), add({{-0.0, 3}, {0.0, 4}, {0.0, 5}})}},
      {"falling to zeros of both signs", {add({{2, 1}, {1, 2}}), add({{0.0, 3}, {-0.0, 4}, {-0.0, 5}})}},
      {"appended whatever the order", {add({{1, 1}, {2, 2}}), appended({{-7, 3}, {9, 4}}), add({{10, 5}, {11, 6}})}},
      {"a NaN appended", {add({{1, 1}, {2, 2}}), appended({{nan, 3}}), add({{4, 4}})}},
      {"inserted last",
       {add({{1, 1}, {2, 2}}), insertedLast(-9, 3), add({{3, 3}}), insertedLast(nan, 1), add({{5, 5}})}},
      {"appended as an array", {add({{1, 1}, {2, 2}}), plainArrays, add({{70, 5}, {80, 6}})}},
      {"order changed between points",
       {add({{1, 1}, {2, 2}}), order(loNone), add({{-5, 3}, {0, 4}}), order(loAscending), add({{7, 5}, {8, 6}}),
        order(loDescending), add({{8, 7}, {3, 8}}), order(loAscending), add({{9, 9}})}},
  };
  for (const TChartListOrder xOrder : {loAscending, loNone, loDescending}) {
    for (const bool askEachStep : {true, false}) {
      for (const Case& c : cases) {
        // Rising arrays of that length go into a falling list one point at a
        // time, each at the front.
        if (xOrder == loDescending && std::string(c.name) == "long arrays") continue;
        TTestSeries s;
        s.XValues()->SetOrder(xOrder);
        const std::string name = std::string(c.name) +
                                 (xOrder == loAscending ? ", rising"
                                  : xOrder == loNone    ? ", unsorted"
                                                        : ", falling") +
                                 (askEachStep ? ", asked each step" : ", asked at the end");
        if (askEachStep) {
          s.XValues()->MinValue();
          s.YValues()->MinValue();
        }
        for (size_t k = 0; k < c.ops.size(); ++k) {
          c.ops[k](s);
          if (askEachStep || k + 1 == c.ops.size())
            for (TChartValueList* l : {s.XValues(), s.YValues()})
              ExpectFullPassStats(l, name + ", step " + std::to_string(k));
        }
      }
    }
  }
}

// Long arrays are checked, copied and taken into the statistics a block at
// a time, the longest past the cache: the result must be what adding the
// points one by one gives (values, where the array stops, storage size,
// zeros past the count) and the statistics a full pass, whether or not they
// were current before, wherever the first point out of order or a NaN falls
// against the blocks and the four-wide steps.
TEST(ValueList, LongArraysAddedInBlocksMatchPointByPoint) {
  const double nan = std::nan("");
  constexpr int kNone = -1;
  // x rising by Step after Before points, equal to the one before it here
  // and there, the value at Back (if any) half a step behind the one before
  // it; y a wave with zeros of both signs; NaNs in both at the given places.
  struct Case {
    const char* name;
    TChartListOrder order;
    int before, n, back;
    double step;
    std::vector<int> nans;
  };
  const Case cases[] = {
      {"in order, long enough to bypass the cache, after an odd count", loAscending, 3, 600000, kNone, 1, {2047, 2048}},
      {"in order, bypassing the cache, out of order near the end", loAscending, 0, 600000, 599990, 1, {}},
      {"out of order among the first four", loAscending, 0, 5000, 2, 1, {}},
      {"out of order at a block's last value", loAscending, 0, 5000, 2047, 1, {}},
      {"out of order at a block's first value", loAscending, 0, 5000, 2048, 1, {2046}},
      {"out of order after the first block, after points", loAscending, 2, 5000, 2050, 1, {}},
      {"the run alone needs less storage", loAscending, 0, 3000, 1500, 1, {}},
      {"the run alone needs the same storage", loAscending, 0, 3000, 2500, 1, {}},
      {"descending, NaNs, out of order late", loDescending, 1, 9000, 8191, -1, {0, 4095, 4096}},
      {"unordered, starting below the points before", loNone, 1, 9000, kNone, 1, {}},
  };
  for (const Case& c : cases) {
    for (const bool statsBefore : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (statsBefore ? ", statistics current" : ", statistics stale"));
      std::vector<double> x(static_cast<size_t>(c.n)), y(x.size());
      for (int i = 0; i < c.n; ++i) {
        x[static_cast<size_t>(i)] = c.step * (i + c.before);
        y[static_cast<size_t>(i)] = i % 1001 == 7 ? (i % 2 ? -0.0 : 0.0) : std::cos(i * 0.003) * (i % 17);
      }
      // Equal neighbours keep the order.
      for (int i = 11; i < c.n; i += 3001) x[static_cast<size_t>(i)] = x[static_cast<size_t>(i - 1)];
      if (c.back != kNone) x[static_cast<size_t>(c.back)] -= 1.5 * c.step;
      for (const int i : c.nans) x[static_cast<size_t>(i)] = y[static_cast<size_t>(i)] = nan;
      TTestSeries bulk, single;
      // Refilled, as a plot is: the memory of the points removed comes back
      // with their values in it, which must not show past the new count.
      std::vector<double> ordered(x.size());
      for (int i = 0; i < c.n; ++i) ordered[static_cast<size_t>(i)] = c.step * (i + c.before);
      bulk.AddArray(ordered.data(), ordered.data(), c.n);
      bulk.RemoveAllPoints();
      for (TTestSeries* s : {&bulk, &single}) {
        s->XValues()->SetOrder(c.order);
        for (int i = 0; i < c.before; ++i) s->AddXYPoint(c.order == loNone ? 1e6 + i : c.step * i, -i);
        if (statsBefore) {
          s->XValues()->MinValue();
          s->YValues()->MinValue();
        }
      }
      bulk.AddArray(x.data(), y.data(), c.n);
      single.SuspendUpdates();
      for (int i = 0; i < c.n; ++i) single.AddXYPoint(x[static_cast<size_t>(i)], y[static_cast<size_t>(i)]);
      single.ResumeUpdates();
      ASSERT_EQ(bulk.PointCount(), single.PointCount());
      for (int k = 0; k < 2; ++k) {
        TChartValueList* a = bulk.ValuesList()->ListAt(k);
        TChartValueList* b = single.ValuesList()->ListAt(k);
        ASSERT_EQ(a->Capacity(), b->Capacity()) << a->Name();
        for (int i = 0; i < a->Capacity(); ++i)
          ASSERT_EQ(Bits(a->Values()[static_cast<size_t>(i)]), Bits(b->Values()[static_cast<size_t>(i)]))
              << a->Name() << " " << i;
        ExpectFullPassStats(a, "added as an array");
      }
      // The run alone, as the list appends it: past it the storage reads zero.
      TTestSeries run;
      run.AddArray(ordered.data(), ordered.data(), c.n);
      run.RemoveAllPoints();
      run.XValues()->SetOrder(c.order);
      for (int i = 0; i < c.before; ++i) run.XValues()->AddValue(c.order == loNone ? 1e6 + i : c.step * i);
      const int stored = run.XValues()->AppendRunInOrder(x.data(), c.n);
      EXPECT_EQ(stored, c.back == kNone || c.order == loNone ? c.n : c.back);
      EXPECT_EQ(run.XValues()->Count(), c.before + stored);
      for (int i = run.XValues()->Count(); i < run.XValues()->Capacity(); ++i)
        ASSERT_EQ(Bits(run.XValues()->Values()[static_cast<size_t>(i)]), 0u) << i;
    }
  }
}

// A list keeps its values through every growth, from a few values to long
// arrays with pages of their own; past the count the storage reads zero
// after values were appended, and what a lowered count hid otherwise.
TEST(ValueList, StorageKeepsValuesAcrossGrowthAndReadsZeroPastTheCount) {
  TTestSeries series;
  TChartValueList& list = *new TChartValueList(&series, "Z");
  std::vector<double> expected;
  std::mt19937 random(5);
  for (int round = 0; round < 6; ++round) {
    const int n = round % 2 ? 150000 : 700;
    std::vector<double> block(static_cast<size_t>(n));
    for (double& v : block) v = static_cast<double>(random() % 1000);
    if (round % 3 == 0) {
      for (double v : block) list.AddValue(v);
    } else {
      list.AppendValues(block.data(), n);
    }
    expected.insert(expected.end(), block.begin(), block.end());
    ASSERT_EQ(ValuesOf(&list), expected) << round;
    for (int i = list.Count(); i < list.Capacity(); ++i) ASSERT_EQ(list.Values()[static_cast<size_t>(i)], 0) << i;
  }
  const int n = list.Count();
  list.SetCount(n - 3);
  list.SetCount(n);
  EXPECT_EQ(ValuesOf(&list), expected);
  list.SetCount(n - 3);
  const double one = 1;
  list.AppendValues(&one, 1);
  list.SetCount(n);
  EXPECT_EQ(list.GetValue(TPointIndex::OfSeries(n - 3)), 1);
  EXPECT_EQ(list.GetValue(TPointIndex::OfSeries(n - 2)), 0);
  EXPECT_EQ(list.GetValue(TPointIndex::OfSeries(n - 1)), 0);
  list.ClearValues();
  EXPECT_EQ(list.Capacity(), 0);
  list.AddValue(4);
  EXPECT_EQ(ValuesOf(&list), (std::vector<double>{4}));
}

// Values stored above a lowered count, then covered by an append, are not
// shown again when the count rises: whatever memory holds the list, kept
// from another list or mapped for it alone.
TEST(ValueList, ValuesAboveALoweredCountReadZeroWhenItRisesAgain) {
  for (const int n : {700, 150000, 5000000}) {
    TTestSeries series;
    TChartValueList& list = *series.YValues();
    const std::vector<double> values(static_cast<size_t>(n), 9);
    list.AppendValues(values.data(), n);
    list.SetCount(n - 3);
    const double one = 1;
    list.AppendValues(&one, 1);
    list.SetCount(n);
    EXPECT_EQ(list.GetValue(TPointIndex::OfSeries(n - 4)), 9) << n;
    EXPECT_EQ(list.GetValue(TPointIndex::OfSeries(n - 3)), 1) << n;
    EXPECT_EQ(list.GetValue(TPointIndex::OfSeries(n - 2)), 0) << n;
    EXPECT_EQ(list.GetValue(TPointIndex::OfSeries(n - 1)), 0) << n;
  }
}

// Exits 0 when two long lists, one filled point by point and one made by an
// array and then grown, kept their values where they were at every growth
// step after the first past the arrays the allocator hands out.
[[noreturn]] void ExitWhenLongListsGrowWhereTheyAre() {
  const int kStart = 200000, kEnd = 2000000;
  std::vector<double> values(kStart);
  for (int i = 0; i < kStart; ++i) values[static_cast<size_t>(i)] = i;
  TTestSeries single, bulk;
  for (int i = 0; i < kStart; ++i) single.AddXYPoint(i, i);
  bulk.AddArray(values.data(), values.data(), kStart);
  bool fine = true;
  for (TTestSeries* s : {&single, &bulk}) {
    const double* x = nullptr;
    const double* y = nullptr;
    int grown = 0;
    for (int i = kStart, capacity = s->XValues()->Capacity(); i < kEnd; ++i) {
      s->AddXYPoint(i, i);
      if (s->XValues()->Capacity() == capacity) continue;
      capacity = s->XValues()->Capacity();
      if (++grown > 1 && (s->XValues()->Values().data() != x || s->YValues()->Values().data() != y)) {
        std::fprintf(stderr, "%s moved at %d\n", s == &single ? "point by point" : "array", i);
        fine = false;
      }
      x = s->XValues()->Values().data();
      y = s->YValues()->Values().data();
    }
    fine &= grown >= 3;
    for (int i = 0; i < kEnd; ++i) fine &= x[i] == i && y[i] == i;
  }
  std::exit(fine ? 0 : 1);
}

// A long list grows where it is: a growth step neither copies its values nor
// has the system move their pages (on some machines the first read of a
// moved page costs as much as a fresh one, and the paint after a fill read
// every page of it that way). Run in a process of its own: kept arrays from
// the tests before would rightly let a list move to one of them.
TEST(ValueList, LongListsGrowWhereTheyAre) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(ExitWhenLongListsGrowWhereTheyAre(), testing::ExitedWithCode(0), "");
}

// Long arrays a list held before are grown into again, where the old values
// still are: its own after a clear, or a deleted series' that the chart kept
// for the next. None of them may show past the count, when a raised count
// exposes entries or when the whole storage is read.
TEST(ValueList, MemoryFreedByOneListShowsNoOldValuesInTheNext) {
  enum TFree { frClear, frDestroy };
  enum TFill { fiPointByPoint, fiArray, fiReserved, fiArrayAfterLoweredCount };
  enum TLook { loRaisedCount, loWholeStorage };
  struct Case {
    TFree free;
    TFill fill;
  };
  const Case cases[] = {
      {frClear, fiPointByPoint}, {frDestroy, fiPointByPoint},         {frClear, fiArray},
      {frDestroy, fiReserved},   {frClear, fiArrayAfterLoweredCount},
  };
  const int kOld = 300000, kNew = 40000;
  const std::vector<double> old(kOld, 7.5), fresh(kNew, 2);
  for (const Case& c : cases) {
    for (const TLook look : {loRaisedCount, loWholeStorage}) {
      const std::string name =
          "case " + std::to_string(&c - cases) + (look == loRaisedCount ? ", raised count" : ", whole storage");
      TChart chart(nullptr);
      auto* first = new TTestSeries(&chart);
      first->SetParentChart(&chart);
      first->AddArray(old.data(), old.data(), kOld);
      TTestSeries* second = first;
      if (c.free == frClear) {
        first->RemoveAllPoints();
      } else {
        delete first;
        second = new TTestSeries(&chart);
        second->SetParentChart(&chart);
      }
      TChartValueList* list = second->YValues();
      int stored = kNew;
      switch (c.fill) {
        case fiPointByPoint:
          for (int i = 0; i < kNew; ++i) second->AddXYPoint(i, 2);
          break;
        case fiArray: second->AddArray(fresh.data(), fresh.data(), kNew); break;
        case fiReserved:
          list->ReserveValues(kOld);
          for (int i = 0; i < kNew; ++i) list->AddValue(2);
          break;
        case fiArrayAfterLoweredCount:
          for (int i = 0; i < kNew; ++i) list->AddValue(2);
          list->SetCount(10);
          list->AppendValues(fresh.data(), 5);
          stored = 15;
          break;
      }
      if (look == loRaisedCount) {
        list->SetCount(list->Capacity());
        for (int i = stored; i < list->Count(); ++i)
          ASSERT_EQ(list->GetValue(TPointIndex::OfSeries(i)), 0) << name << ", entry " << i;
      } else {
        for (int i = stored; i < list->Capacity(); ++i)
          ASSERT_EQ(list->Values()[static_cast<size_t>(i)], 0) << name << ", entry " << i;
      }
      for (int i = 0; i < stored; ++i)
        ASSERT_EQ(list->GetValue(TPointIndex::OfSeries(i)), 2) << name << ", entry " << i;
    }
  }
}

// Minor page faults taken by this thread so far.
long PageFaults() {
  rusage usage{};
  getrusage(RUSAGE_THREAD, &usage);
  return usage.ru_minflt;
}

// The page faults of the fourth fill of kPoints points point by point into
// a series of a chart cleared (or deleted and made anew) after each fill.
long FaultsOfARefill(int kPoints, bool NewSeries) {
  TChart chart(nullptr);
  auto made = [&chart] {
    auto* s = new TTestSeries(&chart);
    s->SetParentChart(&chart);
    return std::unique_ptr<TTestSeries>(s);
  };
  auto series = made();
  long faults = 0;
  for (int fill = 0; fill < 4; ++fill) {
    if (NewSeries) {
      series.reset();
      series = made();
    } else {
      series->RemoveAllPoints();
    }
    const long before = PageFaults();
    series->SuspendUpdates();
    for (int i = 0; i < kPoints; ++i) series->AddXYPoint(i, 1.0 + (i % 7));
    series->ResumeUpdates();
    faults = PageFaults() - before;
    if (series->Count() != kPoints ||
        series->YValues()->GetValue(TPointIndex::OfSeries(kPoints - 1)) != 1.0 + ((kPoints - 1) % 7))
      return -1;
  }
  return faults;
}

// Exits 0 when no refill took more than a few fresh pages.
[[noreturn, maybe_unused]] void ExitWithRefillFaults() {  // not run under the sanitizer
  bool fine = true;
  for (const int points : {100000, 5000000}) {
    const long cleared = FaultsOfARefill(points, false);
    const long renewed = FaultsOfARefill(points, true);
    std::fprintf(stderr, "page faults of a refill of %d points: cleared %ld, new series %ld\n", points, cleared,
                 renewed);
    fine &= cleared >= 0 && cleared <= 12 && renewed >= 0 && renewed <= 12;
  }
  std::exit(fine ? 0 : 1);
}

// A long series filled point by point, cleared and filled again, as a plot
// shows each new cycle: the refill goes into the memory the last fill
// touched and takes no fresh pages (before, each refill faulted in its early
// arrays anew, some 20 MB of them at 10^7 points); a series deleted and made
// anew in the same chart grows into what the chart kept of the last one.
// Run in a process of its own: the allocator gives memory back to the system
// as a program starts, and the tests before this one may have changed that.
TEST(ValueList, RefillAfterClearTakesNoFreshPages) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the checked allocator hands out fresh memory by design";
#else
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(ExitWithRefillFaults(), testing::ExitedWithCode(0), "");
#endif
}

// A kept array goes to a list that will use a fair part of it: a short list
// made after a long one was freed does not sit on the long one's memory,
// however it grows. (That long lists do get kept arrays shows in the page
// faults of a refill.)
TEST(ValueList, KeptArraysGoOnlyToListsOfAFairLength) {
  enum TGrow { grPointByPoint, grReserved, grAppended };
  struct Case {
    TGrow grow;
    int count;
  };
  // Counts the growth steps reach exactly, so that each list asks for as
  // much room as it holds values.
  const Case cases[] = {{grPointByPoint, 4500}, {grReserved, 4500},  {grAppended, 4500},       {grPointByPoint, 22780},
                        {grReserved, 22780},    {grAppended, 22780}, {grPointByPoint, 259476}, {grReserved, 172984}};
  const int kLong = 300000;
  const std::vector<double> values(kLong, 3);
  for (const Case& c : cases) {
    const std::string name = "case " + std::to_string(&c - cases);
    TChart chart(nullptr);
    auto* first = new TTestSeries(&chart);
    first->SetParentChart(&chart);
    first->AddArray(values.data(), values.data(), kLong);
    delete first;
    ASSERT_GT(KeptValueBytes(), 0u) << name;
    TTestSeries second(&chart);
    second.SetParentChart(&chart);
    TChartValueList* list = second.YValues();
    switch (c.grow) {
      case grPointByPoint:
        for (int i = 0; i < c.count; ++i) second.AddXYPoint(i, 3);
        break;
      case grReserved: list->ReserveValues(c.count); break;
      case grAppended: list->AppendValues(values.data(), c.count); break;
    }
    const TChartValues& storage = list->Values();
    EXPECT_LT(storage.room(), 8 * (static_cast<size_t>(c.count) + 1)) << name;
  }
}

// Memory kept for fills to come is what a live series can use: a cleared
// series keeps its own arrays and fills them again; a series deleted from a
// chart that lives leaves its arrays to the chart's next series until the
// chart paints; the chart's paint gives back the room a refill left unused;
// nothing stays of a chart or series that is gone. (A plot of 10^7 points
// closed left some 160 MB resident while a small chart was open.)
TEST(ValueList, KeptMemoryIsWhatALiveSeriesCanUse) {
  ASSERT_EQ(KeptValueBytes(), 0u) << "a chart of an earlier test is still alive";
  const int kPoints = 200000;
  const size_t kArrayBytes = kPoints * sizeof(double);
  const std::vector<double> values(kPoints, 4);
  struct THeld {
    size_t Kept = 0;          // by all charts for their next series
    size_t Room = 0;          // by the live series' Y list, in bytes
    bool SameMemory = false;  // the refill went where the last fill was
  };
  struct TScene {
    TChart Other{nullptr};  // a small chart that stays open meanwhile
    std::unique_ptr<TChart> Chart = std::make_unique<TChart>(nullptr);
    TTestSeries* Series = nullptr;
    const double* Before = nullptr;
    TScene() {
      for (TChart* c : {&Other, Chart.get()}) c->SetBounds(0, 0, 200, 150);
      auto* small = new TTestSeries(&Other);
      small->SetParentChart(&Other);
      small->AddXYPoint(1, 2);
      Paint(Other);
      Series = NewSeries();
    }
    TTestSeries* NewSeries() {
      auto* s = new TTestSeries(Chart.get());
      s->SetParentChart(Chart.get());
      return s;
    }
    void Fill(int Count) {
      for (int i = 0; i < Count; ++i) Series->AddXYPoint(i, i % 7);
    }
    void Clear() {
      Before = Series->YValues()->Values().data();
      Series->RemoveAllPoints();
    }
    static void Paint(TChart& c) { c.RenderBitmap(clWhite, Rect(0, 0, 200, 150), pf24bit); }
    THeld Held() {
      THeld h;
      h.Kept = KeptValueBytes();
      if (Series) {
        h.Room = Series->YValues()->Values().room() * sizeof(double);
        h.SameMemory = Series->YValues()->Values().data() == Before;
      }
      return h;
    }
  };
  struct Case {
    const char* Name;
    std::function<void(TScene&)> Act;
    size_t KeptMin, KeptMax, RoomMin, RoomMax;
    std::optional<bool> SameMemory;  // none: either
  };
  const size_t all = SIZE_MAX, mb = size_t{1} << 20;
  const Case cases[] = {
      {"cleared", [&](TScene& s) { s.Fill(kPoints), s.Clear(); }, 0, 0, kArrayBytes, all, true},
      {"cleared and filled again point by point", [&](TScene& s) { s.Fill(kPoints), s.Clear(), s.Fill(kPoints); }, 0, 0,
       kArrayBytes, all, true},
      {"cleared and filled again from arrays, painted",
       [&](TScene& s) {
         s.Fill(kPoints), s.Clear();
         s.Series->AddArray(values.data(), values.data(), kPoints);
         TScene::Paint(*s.Chart);
       },
       0, 0, kArrayBytes, all, true},
      {"filled again with a few points, painted",
       [&](TScene& s) { s.Fill(kPoints), s.Clear(), s.Fill(10), TScene::Paint(*s.Chart); }, 0, 0, 0, mb, false},
      {"cleared, painted empty", [&](TScene& s) { s.Fill(kPoints), s.Clear(), TScene::Paint(*s.Chart); }, 0, 0, 0, 0,
       false},
      {"deleted, the chart lives",
       [&](TScene& s) {
         s.Fill(kPoints);
         delete s.Series;
         s.Series = nullptr;
       },
       2 * kArrayBytes, all, 0, 0, false},
      {"deleted, a new series filled",
       [&](TScene& s) {
         s.Fill(kPoints), s.Clear();
         delete s.Series;
         s.Series = s.NewSeries();
         s.Series->AddArray(values.data(), values.data(), kPoints);
       },
       0, 0, kArrayBytes, all, std::nullopt},
      {"deleted, the chart painted",
       [&](TScene& s) {
         s.Fill(kPoints);
         delete s.Series;
         s.Series = nullptr;
         TScene::Paint(*s.Chart);
       },
       0, 0, 0, 0, false},
      {"the chart destroyed, filled twice and painted",
       [&](TScene& s) {
         s.Fill(kPoints), s.Clear(), s.Fill(kPoints), TScene::Paint(*s.Chart);
         s.Series = nullptr;
         s.Chart.reset();
       },
       0, 0, 0, 0, false},
      {"a series of no chart destroyed",
       [&](TScene& s) {
         auto* alone = new TTestSeries;
         for (int i = 0; i < kPoints; ++i) alone->AddXYPoint(i, 1);
         alone->RemoveAllPoints();
         delete alone;
         s.Fill(1);
       },
       0, 0, 0, all, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    THeld held;
    {
      TScene scene;
      c.Act(scene);
      held = scene.Held();
    }
    EXPECT_GE(held.Kept, c.KeptMin);
    EXPECT_LE(held.Kept, c.KeptMax);
    EXPECT_GE(held.Room, c.RoomMin);
    EXPECT_LE(held.Room, c.RoomMax);
    if (c.SameMemory) {
      EXPECT_EQ(held.SameMemory, *c.SameMemory);
    }
    EXPECT_EQ(KeptValueBytes(), 0u) << "no chart left";
  }
}

TEST(ValueList, DeleteRangeAndItsAssertion) {
  TTestSeries series;
  TChartValueList& list = *new TChartValueList(&series, "Z");
  for (double v : {10, 11, 12, 13, 14}) list.AddValue(v);
  list.DeleteRange(1, 2);
  EXPECT_EQ(ValuesOf(&list), (std::vector<double>{10, 13, 14}));
  try {
    list.DeleteRange(2, 2);
    FAIL();
  } catch (const EAssertionFailed& e) {
    EXPECT_STREQ(e.what(), "Quantity of data to delete must be less than Count.");
  }
  EXPECT_EQ(list.Count(), 3);
}

TEST(ValueList, SetCountRefusesNegativeAndCountsBeyondTheStorage) {
  TTestSeries series;
  TChartValueList& list = *new TChartValueList(&series, "Z");
  for (double v : {1, 2, 3}) list.AddValue(v);
  list.SetCount(2);
  EXPECT_EQ(list.GetCount(), 2);
  list.SetCount(0);
  EXPECT_EQ(list.Count(), 0);
  EXPECT_THROW(list.SetCount(-1), EAssertionFailed);
  try {
    list.SetCount(list.Capacity() + 1);
    FAIL();
  } catch (const EAssertionFailed& e) {
    EXPECT_EQ(std::string(e.what()), "ValueList Count (" + std::to_string(list.Capacity() + 1) +
                                         ") greater than array length (" + std::to_string(list.Capacity()) + ").");
  }
  EXPECT_EQ(list.Count(), 0);
}

TEST(ValueList, AssignCopiesSettingsNotValuesOrName) {
  TTestSeries series;
  TChartValueList& a = *new TChartValueList(&series, "A");
  TChartValueList& b = *new TChartValueList(&series, "B");
  a.SetOrder(loDescending);
  a.SetDateTime(true);
  a.SetValueSource("Field");
  a.AddValue(4);
  b.AddValue(7);
  b.Assign(&a);
  EXPECT_EQ(b.Order(), loDescending);
  EXPECT_TRUE(b.DateTime());
  EXPECT_EQ(b.ValueSource(), "Field");
  EXPECT_EQ(b.Name(), "B");
  EXPECT_EQ(ValuesOf(&b), (std::vector<double>{7}));
}

TEST(ValueList, SortByOrderMovesEveryListOfTheSeries) {
  TTestSeries series;
  series.XValues()->SetOrder(loNone);
  series.AddXYPoint(3, 30, "c");
  series.AddXYPoint(1, 10, "a");
  series.AddXYPoint(2, 20, "b");
  series.YValues()->SortByOrder();  // unordered: nothing happens
  EXPECT_EQ(ValuesOf(series.XValues()), (std::vector<double>{3, 1, 2}));
  series.XValues()->SetOrder(loAscending);
  series.XValues()->SortByOrder();
  EXPECT_EQ(ValuesOf(series.XValues()), (std::vector<double>{1, 2, 3}));
  EXPECT_EQ(ValuesOf(series.YValues()), (std::vector<double>{10, 20, 30}));
  EXPECT_EQ(series.PointLabel(0), "a");
  EXPECT_EQ(series.PointLabel(2), "c");
}

TEST(ValueList, ObsoleteMultiplierWarnsAndLoadingGoesOn) {
  RegisterTestChartClasses();
  TDialogResponder dialogs;
  // A stored series whose Y list carries the obsolete property.
  const std::string text =
      "object Series1: TTestSeries\n"
      "  YValues.Multiplier = 2.0\n"
      "  YValues.Order = loNone\n"
      "end\n";
  TComponent* c = TextToComponent(text, nullptr);
  std::unique_ptr<TComponent> loaded(c);
  ASSERT_NE(dynamic_cast<TTestSeries*>(c), nullptr);
  ASSERT_EQ(dialogs.Requests().size(), 1u);
  EXPECT_EQ(dialogs.Requests()[0].Text,
            "Error: Multiplier property is obsolete.\rModify GrafDefs.inc (enable Multiplier) and recompile.");
  EXPECT_EQ(dialogs.Requests()[0].Caption, "");
}

}  // namespace
