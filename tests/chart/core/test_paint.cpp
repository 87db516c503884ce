// The paint cycle: tool events, depth slots and 3D depth, the order series
// and their points are painted in, clipping.
#include <gtest/gtest.h>

#include "chart/core/testseries.h"

namespace {

// The chart is passed as owner and as parent, so a test uses the returned pointer only while its
// chart lives and does not delete it. An empty points list gives a series without points.
TTestSeries* PaintAddSeries(TCustomChart& chart, const std::string& name,
                            std::vector<std::pair<double, double>> points) {
  auto* s = new TTestSeries(&chart);
  s->SetName(name);
  s->SetParentChart(&chart);
  for (auto [x, y] : points) s->AddXYPoint(x, y);
  return s;
}

TEST(PaintCycle, ToolEventsInBothAxisOrders) {
  struct Case {
    bool behind;
    std::vector<int> events;
  };
  // Event 2 comes first and 0 last in both orders. Only 3 moves: ahead of 1 and 4 with the axes
  // behind, after them otherwise.
  const Case cases[] = {{true, {2, 3, 1, 4, 0}}, {false, {2, 1, 4, 3, 0}}};
  for (const Case& c : cases) {
    TTestChart chart;
    auto* tool = new TRecordingTool(&chart);
    chart.Tools()->AddTool(tool);
    chart.SetAxisBehind(c.behind);
    chart.Pass();
    EXPECT_EQ(tool->ChartEvents, c.events) << c.behind;
  }
}

TEST(PaintCycle, InactiveToolsHearNothing) {
  TTestChart chart;
  auto* tool = new TRecordingTool(&chart);
  chart.Tools()->AddTool(tool);
  // The tool stays in the chart's list, so the empty record can only come from its Active flag.
  tool->SetActive(false);
  chart.Pass();
  EXPECT_TRUE(tool->ChartEvents.empty());
}

TEST(PaintCycle, DepthSlotsIn2DAnd3D) {
  TTestChart chart;
  auto* a = PaintAddSeries(chart, "A", {{0, 1}});
  auto* b = PaintAddSeries(chart, "B", {{0, 2}});
  chart.SetView3D(false);
  chart.Pass();
  // In 2D every series falls back to slot 0 and the chart has no depth at all, even with two
  // series.
  EXPECT_EQ(a->AutoZOrder, 0);
  EXPECT_EQ(b->AutoZOrder, 0);
  EXPECT_EQ(chart.DepthWidth(), 0);
  EXPECT_EQ(chart.DepthHeight(), 0);
  chart.SetView3D(true);
  chart.Pass();
  // MaxZOrder is the highest slot index, not the number of slots: two series give 1, and the depth
  // below is (1 + 1) * SeriesWidth3D.
  EXPECT_EQ(chart.MaxZOrder, 1);
  // Slots 0 and 1 in list order, then reversed so the list's first stands apart.
  EXPECT_EQ(a->AutoZOrder, 1);
  EXPECT_EQ(b->AutoZOrder, 0);
  // Slots adjoin without a gap. A in slot 1 starts at 1 * SeriesWidth3D, which is exactly where B
  // in slot 0 ends.
  EXPECT_EQ(a->StartZ, chart.SeriesWidth3D);
  EXPECT_EQ(b->EndZ, chart.SeriesWidth3D);
  EXPECT_EQ(chart.DepthWidth(), 2 * chart.SeriesWidth3D);
  chart.DepthAxis()->SetInverted(true);
  chart.Pass();
  EXPECT_EQ(a->AutoZOrder, 0);  // left unreversed
  EXPECT_EQ(b->AutoZOrder, 1);
}

TEST(PaintCycle, ThreeDDepthFromThePercent) {
  TTestChart chart;
  chart.ChartArea = Rect(0, 0, 400, 200);
  chart.NormalizeChartRect();
  // No paint pass runs here, so the inputs that one would provide are set by hand. A highest slot
  // of 0 means a single slot, which makes the total depth equal to the width of one series.
  chart.MaxZOrder = 0;
  chart.Compute3DDepth();
  EXPECT_EQ(chart.SeriesWidth3D, 6);
  EXPECT_EQ(chart.DepthWidth(), 6);
  EXPECT_EQ(chart.SeriesHeight3D, 6);
  chart.View3DOptions()->SetOrthogonal(false);
  chart.Compute3DDepth();
  // Turning the orthogonal view off doubles the series depth for the same rectangle and
  // percentage, from 6 to 12.
  EXPECT_EQ(chart.SeriesWidth3D, 12);
  chart.SetView3D(false);
  chart.SetChart3DPercent(80);
  chart.Compute3DDepth();
  EXPECT_EQ(chart.DepthWidth(), 0);
  EXPECT_THROW(chart.SetChart3DPercent(0), Exception);
  EXPECT_THROW(chart.SetChart3DPercent(101), Exception);
  // Values outside 1 to 100 are refused before anything is stored, so the earlier 80 survives both
  // exceptions.
  EXPECT_EQ(chart.Chart3DPercent(), 80);
}

TEST(PaintCycle, DepthPositionsOfASeries) {
  TTestChart chart;
  auto* s = PaintAddSeries(chart, "S", {});
  chart.SeriesWidth3D = 10;
  // Slot 2 at 10 pixels a slot starts at 2 * 10 = 20 and ends at 30. The middle, 25, is also where
  // the marks are placed.
  s->AutoZOrder = 2;
  s->PlaceInDepth();
  EXPECT_EQ(s->StartZ, 20);
  EXPECT_EQ(s->EndZ, 30);
  EXPECT_EQ(s->MiddleZ, 25);
  EXPECT_EQ(s->Marks()->ZPosition, 25);
  // An explicit depth replaces the slot width when the end is worked out: 20 + 4 = 24 instead of
  // 30.
  s->SetDepth(4);
  s->PlaceInDepth();
  EXPECT_EQ(s->EndZ, 24);
}

TEST(PaintCycle, SeriesSharingADepthSlotAreInterleavedPointByPoint) {
  TTestChart chart;
  auto* a = PaintAddSeries(chart, "A", {{0, 1}, {1, 2}, {2, 3}});
  auto* b = PaintAddSeries(chart, "B", {{0, 4}, {1, 5}, {2, 6}});
  // Giving both series the same explicit order puts them in one slot; left automatic, each would
  // get its own and nothing would interleave.
  a->SetZOrder(0);
  b->SetZOrder(0);
  for (TTestSeries* s : {a, b}) {
    s->Marks()->SetVisible(true);
    // The handler serves as a probe: it logs when a mark's text is asked for and leaves the text
    // itself alone.
    s->OnGetMarkText = [](TChartSeries* sender, int i, std::string&) {
      TTestSeries::DrawnLog().push_back("mark " + sender->Name() + ":" + std::to_string(i));
    };
  }
  // The log is static and shared by all test series, so entries of earlier passes must go before
  // the order is compared.
  TTestSeries::DrawnLog().clear();
  chart.Pass();
  // Points alternate by index across the two series, but the marks wait until all points are done
  // and then follow series by series.
  const std::vector<std::string> expected = {"A:0",      "B:0",      "A:1",      "B:1",      "A:2",      "B:2",
                                             "mark A:0", "mark A:1", "mark A:2", "mark B:0", "mark B:1", "mark B:2"};
  EXPECT_EQ(TTestSeries::DrawnLog(), expected);
  // In 2D each series is painted on its own.
  chart.SetView3D(false);
  TTestSeries::DrawnLog().clear();
  chart.Pass();
  // Each series now finishes its three points and three marks before the next begins, so A fills
  // entries 0 to 5 and B starts at 6.
  EXPECT_EQ(TTestSeries::DrawnLog().front(), "A:0");
  EXPECT_EQ(TTestSeries::DrawnLog()[3], "mark A:0");
  EXPECT_EQ(TTestSeries::DrawnLog()[6], "B:0");
}

TEST(PaintCycle, InvertedDepthAxisReversesTheSeriesOrder) {
  TTestChart chart;
  PaintAddSeries(chart, "A", {{0, 1}});
  PaintAddSeries(chart, "B", {{0, 2}});
  TTestSeries::DrawnLog().clear();
  chart.Pass();
  // Painting runs from the highest slot down. A holds slot 1 and comes first; inverting the depth
  // axis gives slot 1 to B and so swaps the two.
  EXPECT_EQ(TTestSeries::DrawnLog(), (std::vector<std::string>{"A:0", "B:0"}));
  chart.DepthAxis()->SetInverted(true);
  TTestSeries::DrawnLog().clear();
  chart.Pass();
  EXPECT_EQ(TTestSeries::DrawnLog(), (std::vector<std::string>{"B:0", "A:0"}));
}

TEST(PaintCycle, ClippingOfPointsAndMarks) {
  TTestChart chart;
  chart.SetView3D(false);
  auto* s = PaintAddSeries(chart, "S", {{0, 1}, {1, 2}});
  chart.Pass();
  EXPECT_EQ(chart.Rec->Count("ClipCube", 0), 1);
  chart.SetClipPoints(false);
  // The recorder keeps adding up calls, so it is cleared before each pass whose calls are counted.
  chart.Rec->Clear();
  chart.Pass();
  EXPECT_EQ(chart.Rec->Count("ClipCube", 0), 0);
  s->Marks()->SetVisible(true);
  s->Marks()->SetClip(true);
  chart.Rec->Clear();
  chart.Pass();
  // Marks clip by their own setting: with point clipping still off, the one clip region here
  // belongs to them, and it is removed again.
  EXPECT_EQ(chart.Rec->Count("ClipCube", 0), 1);
  EXPECT_EQ(chart.Rec->Count("RemoveClipRegion", 0), 1);
}

TEST(PaintCycle, NoActiveSeriesStillDrawsWallsAndAxes) {
  TTestChart chart;
  chart.SetView3D(false);
  auto* s = PaintAddSeries(chart, "S", {{0, 1}});
  s->SetActive(false);
  chart.Pass();
  EXPECT_TRUE(chart.BottomAxis()->ShownNow);
  EXPECT_TRUE(chart.LeftAxis()->ShownNow);
  EXPECT_FALSE(chart.DepthAxis()->ShownNow);
  EXPECT_GT(chart.Rec->Count("Rectangle", 0), 0);  // the back wall
}

TEST(PaintCycle, AxisLessSeriesHidesTheAxesAndWalls) {
  TTestChart chart;
  auto* pie = PaintAddSeries(chart, "P", {{0, 1}});
  pie->AxisLess = true;
  PaintAddSeries(chart, "S", {{0, 1}});
  chart.Pass();
  EXPECT_FALSE(chart.BottomAxis()->ShownNow);
  EXPECT_FALSE(chart.LeftAxis()->ShownNow);
  // One active series without axes is enough to hide the axes, even while SeriesUseAxes still
  // answers true because of S. The two answers are not interchangeable.
  EXPECT_FALSE(chart.SeriesUseAxes() == false);  // one active series still uses axes
  pie->SetActive(true);
  // With S inactive only the axis-less series is left, and now SeriesUseAxes turns false as well.
  chart.SeriesList()->ItemAt(1)->SetActive(false);
  chart.Rec->Clear();
  chart.Pass();
  EXPECT_FALSE(chart.SeriesUseAxes());
  EXPECT_EQ(chart.Rec->Count("RectangleY", 0), 0);  // no bottom wall
  EXPECT_EQ(chart.Rec->Count("RectangleZ", 0), 0);  // no left wall
}

}  // namespace

namespace {

TEST(PaintCycle, RotatedViewsPaintEachWallOnceBeforeOrAfterTheSeries) {
  for (int rotation : {0, 20, 90, 180, 200, 300, 345}) {
    TTestChart chart;
    chart.View3DOptions()->SetOrthogonal(false);
    chart.View3DOptions()->SetRotation(rotation);
    chart.View3DOptions()->SetElevation(340);
    chart.Walls()->Right()->SetVisible(true);
    chart.Walls()->Back()->SetTransparent(false);
    // Flat pointers are drawn with RectangleWithZ, the same call as the back wall, which is why
    // two calls are taken off the count below.
    PaintAddSeries(chart, "S", {{0, 1}, {1, 3}})->Pointer()->SetDraw3D(false);
    chart.Pass();
    int left = 0, right = 0;
    for (const TCanvasCall& c : chart.Rec->CallsOf("RectangleZ", 0)) {
      // Both side walls use RectangleZ, so the first argument tells them apart by the chart edge
      // it lies on. A count of exactly one catches a wall that is skipped at some angle as well as
      // one painted twice.
      if (c.Arg(0) == chart.ChartArea.Left) ++left;
      if (c.Arg(0) == chart.ChartArea.Right) ++right;
    }
    EXPECT_EQ(left, 1) << rotation;
    EXPECT_EQ(right, 1) << rotation;
    EXPECT_EQ(chart.Rec->Count("RectangleWithZ", 0) - 2 /* the two points */, 1) << rotation;  // back wall
  }
}

}  // namespace
