// Tests of the data and plot data records: allocation, release, failures, marker codes and extremes.
#include <gtest/gtest.h>

#include <vector>

#include "model/plotdata.h"

namespace {

// Copies parallel x and y values into the first x.size() points of d. y must hold at least as many
// values as x, since it is read with the index of x. The arrays have to be allocated before they
// are written, and the point count is set separately from the capacity.
void Fill(TData& d, const std::vector<float>& x, const std::vector<float>& y) {
  d.Allocate(static_cast<int>(x.size()));
  for (std::size_t i = 0; i < x.size(); ++i) {
    d.X()[i] = x[i];
    d.Y()[i] = y[i];
  }
  d.SetPointCount(static_cast<int>(x.size()));
}

TEST(PlotData, FreshRecordsAreEmpty) {
  TPlotData p;
  EXPECT_EQ(p.Status(), psEmpty);
  EXPECT_EQ(p.PointCount(), 0);
  EXPECT_EQ(p.Title(), "UnInitialized Data structure");
  EXPECT_EQ(p.Start(), 0.0f);
  EXPECT_EQ(p.Step(), 1.0f);
  EXPECT_EQ(p.Stop(), 0.0f);
  EXPECT_EQ(p.Histogram(), 0);
  // The qualified call asks about the point arrays of the base record, the plain one about the
  // plot arrays. The two answers can differ: releasing a plot leaves its points allocated.
  EXPECT_FALSE(p.TData::IsAllocated());
  EXPECT_FALSE(p.IsAllocated());
  EXPECT_EQ(p.Capacity(), 0);
  EXPECT_EQ(p.MarkerCount(), 0);
  EXPECT_EQ(p.MarkerCapacity(), 0);
  EXPECT_EQ(p.HistogramRef(), nullptr);
  EXPECT_TRUE(p.X().empty());
  EXPECT_TRUE(p.Calculated().empty());
}

TEST(PlotData, AllocateResizesKeepingLeadingPoints) {
  TData d;
  d.Allocate(100);
  ASSERT_TRUE(d.IsAllocated());
  for (int i = 0; i < 100; ++i) {
    d.X()[i] = static_cast<float>(i);
    d.Y()[i] = static_cast<float>(2 * i);
    d.Third()[i] = static_cast<float>(3 * i);
  }
  // Shrinking from 100 to 50 has to carry over three arrays. At index 49, the last one kept, they
  // hold 49, 2 * 49 = 98 and 3 * 49 = 147.
  d.Allocate(50);
  EXPECT_EQ(d.Capacity(), 50);
  ASSERT_EQ(d.X().size(), 50u);
  ASSERT_EQ(d.Third().size(), 50u);
  EXPECT_EQ(d.X()[49], 49.0f);
  EXPECT_EQ(d.Y()[49], 98.0f);
  EXPECT_EQ(d.Third()[49], 147.0f);

  // Zero points is a valid allocation without elements.
  d.Allocate(0);
  EXPECT_TRUE(d.IsAllocated());
  EXPECT_EQ(d.Capacity(), 0);
}

TEST(PlotData, ReleaseFreesOnlyTheArrays) {
  TData d;
  d.SetStatus(psObserved);
  d.SetTitle("kept");
  d.Release();  // nothing to free
  EXPECT_EQ(d.Status(), psObserved);

  d.Allocate(10);
  d.SetPointCount(10);
  d.Release();
  EXPECT_FALSE(d.IsAllocated());
  EXPECT_EQ(d.Capacity(), 0);
  EXPECT_TRUE(d.X().empty());
  EXPECT_EQ(d.Status(), psObserved);
  EXPECT_EQ(d.Title(), "kept");
}

TEST(PlotData, FailedAllocationLeavesNoArrays) {
  TData d;
  d.Allocate(20);
  d.SetStatus(psObserved);
  // A negative size fails without an exception. The 20 points held before are gone as well, and
  // the status falls back to psEmpty, so a caller can tell the failure from the status or from
  // IsAllocated.
  d.Allocate(-1);
  EXPECT_FALSE(d.IsAllocated());
  EXPECT_EQ(d.Capacity(), 0);
  EXPECT_TRUE(d.X().empty());
  EXPECT_TRUE(d.Y().empty());
  EXPECT_TRUE(d.Third().empty());
  EXPECT_EQ(d.Status(), psEmpty);
}

TEST(PlotData, PlotAllocateSizesAllSixArrays) {
  TPlotData p;
  p.SetStatus(psEngine);
  p.AllocatePlot(10, 3);
  EXPECT_TRUE(p.IsAllocated());
  EXPECT_EQ(p.Capacity(), 10);
  EXPECT_EQ(p.MarkerCapacity(), 3);
  EXPECT_EQ(p.Calculated().size(), 10u);
  EXPECT_EQ(p.MarkerCodes().size(), 3u);
  EXPECT_EQ(p.MarkerPositions().size(), 3u);
  EXPECT_EQ(p.Status(), psEngine);

  // Releasing the plot keeps the points.
  p.SetMarkerCount(3);
  p.Release();
  EXPECT_FALSE(p.IsAllocated());
  EXPECT_TRUE(p.TData::IsAllocated());
  EXPECT_EQ(p.MarkerCount(), 0);
  EXPECT_EQ(p.MarkerCapacity(), 0);
  EXPECT_TRUE(p.Calculated().empty());
}

TEST(PlotData, PlotAllocateFailuresSetTheStatus) {
  // No points: no plot, status 0.
  TPlotData p;
  p.SetStatus(psEngine);
  p.Allocate(0, 5);
  EXPECT_FALSE(p.IsAllocated());
  EXPECT_EQ(p.Status(), psEmpty);
  EXPECT_EQ(p.MarkerCapacity(), 0);

  // Points but no markers possible: points kept, status 2.
  TPlotData q;
  q.SetStatus(psEngine);
  // This first call succeeds, so that the failing one after it has marker arrays to give up.
  q.Allocate(8, 2);
  q.Allocate(8, -1);
  EXPECT_FALSE(q.IsAllocated());
  EXPECT_TRUE(q.TData::IsAllocated());
  EXPECT_EQ(q.Capacity(), 8);
  EXPECT_EQ(q.Status(), psObserved);
  EXPECT_TRUE(q.MarkerCodes().empty());
}

TEST(PlotData, MarkerCodesDecode) {
  struct Case {
    int phase, h, k, l;
  };
  const Case cases[] = {{1, 1, -2, 3}, {31, 127, -128, 0}, {2, 0, 0, 0}, {1, -128, 127, -1}};
  TPlotData p;
  p.Allocate(1, 4);
  int i = 0;
  for (const Case& c : cases)
    p.MarkerCodes()[i++] = c.phase * (1 << 26) + (c.h + 128) * (1 << 16) + (c.k + 128) * (1 << 8) + (c.l + 128);
  p.SetMarkerCount(4);
  // h, k and l are stored with 128 added, so -128..127 becomes 0..255 and fits 8 bits; the phase
  // starts at bit 26. For the first case, (1, 1, -2, 3) gives the fields 1, 129, 126 and 131.
  EXPECT_EQ(p.MarkerCodes()[0], 1 * (1 << 26) + 129 * (1 << 16) + 126 * (1 << 8) + 131);
  for (int m = 1; m <= 4; ++m) {
    SCOPED_TRACE(m);
    const Case& c = cases[m - 1];
    EXPECT_EQ(p.MarkerPhase(m), c.phase);
    EXPECT_EQ(p.MarkerH(m), c.h);
    EXPECT_EQ(p.MarkerK(m), c.k);
    EXPECT_EQ(p.MarkerL(m), c.l);
  }
  // Markers that do not exist decode to 0 instead of reading past the arrays.
  for (int m : {0, 5, -1}) EXPECT_EQ(p.MarkerH(m), 0);
  // The count now exceeds the four allocated markers, so marker 5 lies within the count but
  // outside the arrays; the lookup has to respect the capacity too.
  p.SetMarkerCount(10);
  EXPECT_EQ(p.MarkerPhase(5), 0);
}

TEST(PlotData, Extremes) {
  TData d;
  Fill(d, {4, 1, 9, 2}, {5, 3, 3, 7});
  EXPECT_EQ(d.MinY(), 3.0f);
  EXPECT_EQ(d.MaxY(), 7.0f);
  EXPECT_EQ(d.MinX(), 1.0f);
  EXPECT_EQ(d.MaxX(), 9.0f);

  // Only points 1 .. point count count.
  d.SetPointCount(2);
  // With the count at 2 the search covers (4, 5) and (1, 3); the 9 and the 7 behind them are still
  // stored but no longer considered.
  EXPECT_EQ(d.MaxX(), 4.0f);
  EXPECT_EQ(d.MaxY(), 5.0f);

  TData one;
  Fill(one, {12.5f}, {-1});
  EXPECT_EQ(one.MaxX(), 12.5f);
  EXPECT_EQ(one.MinX(), 12.5f);

  // A point count beyond the arrays (as a fetch that could not allocate
  // leaves it) never reads past them.
  TData none;
  none.SetPointCount(100);
  EXPECT_EQ(none.MaxX(), 0.0f);
  EXPECT_EQ(none.MinY(), 0.0f);
}

}  // namespace
