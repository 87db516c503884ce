// Bar series: the layout of several bar series on one chart (slots, widths,
// side positions, stack groups), stacked starts, the bar rectangles drawn,
// depth, hit tests, the relative gradient and a reviewed picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "chart/core/golden.h"
#include "chart/series/bar_series.h"
#include "platform/gfx/bitmap.h"
#include "platform/gfx/colors.h"
#include "platform/rtl/mathutils.h"
#include "seriestest.h"

namespace {

// Checks bar series on three levels: the layout fields worked out before drawing, the rectangles
// and lines logged by a pass, and one picture. The scene owns a recording chart and adds series to
// it, with points at categories 0, 1, 2 and so on, so that the bars of several series share
// categories. Layout tests call PrepareChartDraw and read the fields directly; drawing tests call
// Pass and pick a series' bars out of the log by fill colour. Series that a test wants to tell
// apart therefore need different colours. Expected pixels come from the chart's axes after the
// pass.
struct TBarScene {
  explicit TBarScene(int Width = 400, int Height = 300) : chart(Width, Height) {}
  template <class T = TBarSeries>
  T* Add(std::initializer_list<double> values, TColor color = clRed) {
    auto* s = new T(&chart);
    s->SetParentChart(&chart);
    s->SetSeriesColor(color);
    // Keeps mark drawing out of the log; a test about marks turns them on again.
    s->Marks()->SetVisible(false);
    int i = 0;
    for (double v : values) {
      // Horizontal bars have their value along x and the category along y, so the two arguments
      // change places.
      if constexpr (std::is_same_v<T, THorizBarSeries>) s->AddXYPoint(v, i++);
      else s->AddXYPoint(i++, v);
    }
    return s;
  }
  TBarSeries* AddCount(int n, TColor color = clRed) {
    auto* s = Add({}, color);
    // The values run 1, 2, 3, 4 and start again. The layout tests care only about the number of
    // points and their x.
    for (int i = 0; i < n; ++i) s->AddXYPoint(i, 1 + i % 4);
    return s;
  }
  // The series' bar rectangles of the last pass, in drawing order.
  std::vector<TRect> Bars(TColor color) {
    std::vector<TRect> r;
    for (const TCanvasCall& c : chart.Rec->CallsOf("Rectangle", 0))
      if (c.BrushColor == color) r.push_back(Rect(c.Arg(0), c.Arg(1), c.Arg(2), c.Arg(3)));
    return r;
  }
  TSeriesTestChart chart;
};

// ---- Layout -----------------------------------------------------------------------------

TEST(BarLayout, SlotsPositionsAndGroupsFollowTheMultiBarMode) {
  struct Case {
    const char* name;
    TMultiBar mode;
    // The length of this list is the number of series in the scene, and each entry is the stack
    // group of one of them.
    std::vector<int> groups;  // one series each
    bool sideMargins;
    // Slots are what the category axis is divided into: 10 points take 10, or 11 with side
    // margins, and self-stacked points share a single one.
    int slots, sideBySide;
    // Positions count from 1. Points before is the number of points in the series added earlier,
    // 10 for each.
    std::vector<int> positions, pointsBefore;
  };
  // Groups take their positions in order of first appearance, whatever their numbers: 5, 7, 5
  // gives 5 the first place and 7 the second, hence two side by side and positions 1, 2, 1.
  const Case cases[] = {
      {"side", mbSide, {0, 0, 0}, true, 11, 3, {1, 2, 3}, {0, 10, 20}},
      {"side without margins", mbSide, {0, 0, 0}, false, 10, 3, {1, 2, 3}, {0, 10, 20}},
      {"stacked, two groups", mbStacked, {0, 1}, true, 11, 2, {1, 2}, {0, 10}},
      {"stacked, one group", mbStacked, {0, 0}, true, 11, 1, {1, 1}, {0, 10}},
      {"stacked 100, groups 5 7 5", mbStacked100, {5, 7, 5}, true, 11, 2, {1, 2, 1}, {0, 10, 20}},
      {"none", mbNone, {0, 0}, true, 11, 1, {1, 1}, {0, 10}},
      {"side all", mbSideAll, {0, 0}, true, 11, 2, {1, 2}, {0, 10}},
      {"self stack", mbSelfStack, {0, 0}, true, 1, 1, {1, 1}, {0, 10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TBarScene s;
    std::vector<TBarSeries*> bars;
    for (int g : c.groups) {
      bars.push_back(s.AddCount(10));
      bars.back()->SetStackGroup(g);
    }
    // Set on the first series only; the checks below read the mode from each series, so they also
    // cover its spreading.
    bars[0]->SetMultiBar(c.mode);
    bars[0]->SetSideMargins(c.sideMargins);
    for (size_t k = 0; k < bars.size(); ++k) {
      // The layout fields belong to each series, so each one is prepared before its fields are
      // read.
      bars[k]->PrepareChartDraw();
      EXPECT_EQ(bars[k]->MultiBar(), c.mode);
      EXPECT_EQ(bars[k]->SlotPointCount, c.slots);
      EXPECT_EQ(bars[k]->SideBySideCount, c.sideBySide);
      EXPECT_EQ(bars[k]->SidePosition, c.positions[k]);
      EXPECT_EQ(bars[k]->PointsBefore, c.pointsBefore[k]);
    }
  }
}

TEST(BarLayout, BarWidthFromTheSlotAndThePercent) {
  struct Case {
    const char* name;
    // A custom width of 0 means none is set, and the percentage decides. A custom width is used as
    // it stands, without being made even.
    int series, axisPixels, percent, custom;
    int width;
  };
  // 10 points with side margins: 11 slots.
  const Case cases[] = {
      {"three side by side on 600 pixels", 3, 600, 70, 0, 12},  // slot 54, nearest(37.8) = 38, div 3
      {"odd width 13 becomes 14", 1, 204, 70, 0, 14},           // slot 18, nearest(12.6) = 13
      {"custom width 13 stays", 1, 204, 70, 13, 13},
      {"even width stays", 1, 220, 50, 0, 10},  // slot 20
      {"slot of 0 pixels", 1, 5, 70, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TBarScene s;
    std::vector<TBarSeries*> bars;
    for (int k = 0; k < c.series; ++k) bars.push_back(s.AddCount(10));
    TBarSeries* b = bars.back();
    b->SetBarWidthPercent(c.percent);
    b->SetCustomBarWidth(c.custom);
    b->PrepareChartDraw();
    // The order matters: preparing the series fixes the slot count, then the axis length is put in
    // by hand, and only then is the width worked out from both. The result thus doesn't depend on
    // the room the axis labels take.
    s.chart.BottomAxis()->AxisLength = c.axisPixels;
    b->ComputeBarWidth();
    EXPECT_EQ(b->BarWidthPixels, c.width);
  }
}

// The category axis's margins grow by the bars of one category: all the
// series' bars side by side, one bar when every point has its own slot.
TEST(BarLayout, CategoryMarginsHoldOneCategorysBars) {
  const struct {
    const char* name;
    TMultiBar mode;
    bool sideMargins;
    int bars;  // bar widths in each margin, halved without side margins
  } cases[] = {
      {"side", mbSide, true, 3},        {"side without margins", mbSide, false, 3},
      {"side all", mbSideAll, true, 1}, {"side all without margins", mbSideAll, false, 1},
      {"none", mbNone, true, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TBarScene s;
    std::vector<TBarSeries*> bars;
    for (int k = 0; k < 3; ++k) bars.push_back(s.AddCount(10));
    bars[0]->SetMultiBar(c.mode);
    bars[0]->SetSideMargins(c.sideMargins);
    TBarSeries* b = bars.back();
    b->PrepareChartDraw();
    s.chart.BottomAxis()->AxisLength = 600;
    // Both margins start at 0, so what comes back is the growth alone.
    int left = 0, right = 0;
    b->WidenCategoryMargins(left, right);
    // Read after the margins call, so that the expected value uses the width in force at that
    // point.
    const int w = b->BarWidthPixels;
    ASSERT_GT(w, 0);
    // A width of 12 with three bars gives 36 pixels on each side, or 18 when halved for a chart
    // without side margins.
    const int expected = c.sideMargins ? w * c.bars : w * c.bars / 2;
    EXPECT_EQ(left, expected) << "bar width " << w;
    EXPECT_EQ(right, expected) << "bar width " << w;
  }
}

TEST(BarLayout, SideBySideBarsSitLeftToRightAroundTheirCategory) {
  TBarScene s;
  TBarSeries* a = s.AddCount(10, clRed);
  TBarSeries* b = s.AddCount(10, clBlue);
  TBarSeries* c = s.AddCount(10, clGreen);
  s.chart.Pass();
  const int w = a->BarWidthPixels;
  ASSERT_GT(w, 0);
  EXPECT_EQ(b->BarWidthPixels, w);
  const auto ra = s.Bars(clRed), rb = s.Bars(clBlue), rc = s.Bars(clGreen);
  ASSERT_EQ(ra.size(), 10u);
  ASSERT_EQ(rb.size(), 10u);
  ASSERT_EQ(rc.size(), 10u);
  for (int i = 0; i < 10; ++i) {
    const int centre = s.chart.BottomAxis()->ValueToPixel(i);
    // Three bars of width w are centred as one block of 3w. With w = 12 they start at -18, -6 and
    // +6 from the centre.
    EXPECT_EQ(ra[i].Left, centre - 3 * w / 2);
    EXPECT_EQ(rb[i].Left, centre - w / 2);
    EXPECT_EQ(rc[i].Left, centre + w / 2);
    // The right edge lies one pixel past the width, so neighbours share a pixel column: with w =
    // 12 the red bar ends at -5 and the blue one starts at -6.
    EXPECT_EQ(ra[i].Right, ra[i].Left + w + 1);
    // Each bar runs from the value down to the origin 0.
    EXPECT_EQ(rb[i].Top, s.chart.LeftAxis()->ValueToPixel(b->YValues()->GetValue(TPointIndex::OfSeries(i))));
    EXPECT_EQ(rb[i].Bottom, s.chart.LeftAxis()->ValueToPixel(0));
  }
  (void)c;
}

TEST(BarLayout, MultiBarAndSideMarginsAreSharedByCompatibleSeries) {
  TBarScene s;
  TBarSeries* a = s.AddCount(3);
  TBarSeries* b = s.AddCount(3);
  b->SetMultiBar(mbStacked);
  EXPECT_EQ(a->MultiBar(), mbStacked);
  a->SetSideMargins(false);
  EXPECT_FALSE(b->SideMargins());
  // Added after both settings were changed, so it shows that a newcomer does not bring its own
  // defaults.
  TBarSeries* late = s.AddCount(3);  // takes them from the first one
  EXPECT_EQ(late->MultiBar(), mbStacked);
  EXPECT_FALSE(late->SideMargins());
}

TEST(BarLayout, FullWidthBarsTouchTheirNeighbours) {
  TBarScene s;
  TBarSeries* a = s.Add({3, 5, 2, 4});
  a->SetBarWidthPercent(100);
  a->BarPen()->SetWidth(2);
  s.chart.Pass();
  auto bars = s.Bars(clRed);
  ASSERT_EQ(bars.size(), 4u);
  for (size_t i = 0; i + 1 < bars.size(); ++i) EXPECT_EQ(bars[i].Right, bars[i + 1].Left) << i;
  // The usual right edge is Left + width + 1, as in the side by side test; the 2-pixel pen takes
  // one pixel off it.
  EXPECT_EQ(bars[3].Right, bars[3].Left + a->BarWidthPixels + 1 - 1);

  // Without a pen the bars grow by a pixel to the right and at the bottom.
  a->BarPen()->SetVisible(false);
  s.chart.Pass();
  const auto hidden = s.Bars(clRed);
  ASSERT_EQ(hidden.size(), 4u);
  // The bars are still one width apart, but each right edge is now Left + width + 2, two pixels
  // into the next bar.
  for (size_t i = 0; i + 1 < hidden.size(); ++i) EXPECT_EQ(hidden[i].Right, hidden[i + 1].Left + 2) << i;
  EXPECT_EQ(hidden[0].Bottom, bars[0].Bottom + 1);
}

// ---- Stacking ----------------------------------------------------------------------------

TEST(BarStacking, NegativeValuesStackOnTheNegativesBelow) {
  TBarScene s;
  TBarSeries* a = s.Add({5, -3}, clRed);
  TBarSeries* b = s.Add({4, -2}, clBlue);
  TBarSeries* c = s.Add({1, -1}, clGreen);
  a->SetMultiBar(mbStacked);
  for (TBarSeries* x : {a, b, c}) x->PrepareChartDraw();
  // The second argument says whether the point's own value is included. For the third series at
  // index 1 the start is -3 - 2 = -5, and with its own -1 it becomes -6.
  EXPECT_DOUBLE_EQ(b->StackedStart(0, false), 5);
  EXPECT_DOUBLE_EQ(b->StackedStart(1, false), -3);
  EXPECT_DOUBLE_EQ(c->StackedStart(1, false), -5);
  EXPECT_DOUBLE_EQ(c->StackedStart(0, false), 9);
  EXPECT_DOUBLE_EQ(c->StackedStart(1, true), -6);
  // The extremes cover the whole stack, not the series' own values of 1 and -1: 5 + 4 + 1 = 10
  // upward and -3 - 2 - 1 = -6 downward.
  EXPECT_DOUBLE_EQ(c->LargestY(), 10);
  EXPECT_DOUBLE_EQ(c->SmallestY(), -6);

  s.chart.Pass();
  const TChartAxis* v = s.chart.LeftAxis();
  const auto blue = s.Bars(clBlue);
  ASSERT_EQ(blue.size(), 2u);
  // Drawn top to bottom: from -3 (the red bar's end) down to -5.
  EXPECT_EQ(blue[1].Top, v->ValueToPixel(-3));
  EXPECT_EQ(blue[1].Bottom, v->ValueToPixel(-5));
  // The positive column is stacked upward by itself: blue starts where red ends at 5 and reaches 5
  // + 4 = 9.
  EXPECT_EQ(blue[0].Top, v->ValueToPixel(9));
  EXPECT_EQ(blue[0].Bottom, v->ValueToPixel(5));
}

TEST(BarStacking, AllZeroCategoryUnderStacked100LiesFlatAtZero) {
  TBarScene s;
  TBarSeries* a = s.Add({0, 3}, clRed);
  TBarSeries* b = s.Add({0, 1}, clBlue);
  a->SetMultiBar(mbStacked100);
  s.chart.Pass();
  const TChartAxis* v = s.chart.LeftAxis();
  const auto red = s.Bars(clRed), blue = s.Bars(clBlue);
  // Category 0 totals 0: its bars are flat at the value 0, drawn like any
  // bar of no height; category 1 has 75 % and the 25 % above it.
  ASSERT_EQ(red.size(), 2u);
  ASSERT_EQ(blue.size(), 2u);
  for (const TRect& flat : {red[0], blue[0]}) {
    EXPECT_EQ(flat.Top, v->ValueToPixel(0));
    EXPECT_EQ(flat.Bottom, v->ValueToPixel(0));
  }
  // Red holds 3 of the category's 3 + 1, so it ends at 75, and blue fills the rest up to 100.
  EXPECT_EQ(red[1].Top, v->ValueToPixel(75));
  EXPECT_EQ(red[1].Bottom, v->ValueToPixel(0));
  EXPECT_EQ(blue[1].Top, v->ValueToPixel(100));
  EXPECT_EQ(blue[1].Bottom, v->ValueToPixel(75));
  // Where a zero total is asked about, its pixels are those of the value 0.
  EXPECT_EQ(b->PointYPixel(0), v->ValueToPixel(0));
  EXPECT_EQ(b->BarStartPixel(0), v->ValueToPixel(0));
}

// ---- Depth, hit test, gradient -----------------------------------------------------------

TEST(BarDepth, DepthPercentNarrowsTheSlotAroundItsMiddle) {
  struct Case {
    int percent;
    double fraction;
  };
  // A percentage of 0 gives the full depth, the same as 100.
  for (const Case& c : {Case{100, 1.0}, Case{50, 0.5}, Case{0, 1.0}}) {
    SCOPED_TRACE(c.percent);
    TBarScene s;
    s.chart.SetView3D(true);
    s.chart.SetChart3DPercent(60);
    TBarSeries* a = s.Add({3, 5});
    a->SetDepthPercent(c.percent);
    s.chart.Pass();
    const int full = s.chart.SeriesWidth3D;
    // The depth must be well above the tolerance of 1 used below, or half depth could not be told
    // from full depth.
    ASSERT_GT(full, 10);
    EXPECT_NEAR(a->EndZ - a->StartZ, full * c.fraction, 1);
    // The middle stays put while the ends move: a full depth of 40 at 50 percent would run from 10
    // to 30.
    EXPECT_NEAR((a->StartZ + a->EndZ) / 2.0, full / 2.0, 1);
  }
}

TEST(BarHitTest, EllipseBarsMissOutsideTheirEllipse) {
  TBarScene s;
  TBarSeries* a = s.Add({10, 10});
  a->SetBarWidthPercent(90);
  s.chart.Pass();
  const int l = a->PointXPixel(0), w = a->BarWidthPixels;
  const int t = a->PointYPixel(0), b = a->BarStartPixel(0);
  // The bar has to be wide enough for a point two pixels inside its corner to lie clearly outside
  // the ellipse.
  ASSERT_GT(w, 20);
  // PointXPixel is the bar's left edge, not its middle, so half the width is added to reach the
  // centre.
  const TPoint centre = Point(l + w / 2, (t + b) / 2), corner = Point(l + 2, t + 2), outside = Point(l - 5, t + 5);
  struct Case {
    TBarStyle style;
    TPoint at;
    int expected;
  };
  const Case cases[] = {
      {bsRectangle, centre, 0},
      {bsRectangle, corner, 0},
      {bsRectangle, outside, -1},
      {bsEllipse, centre, 0},
      {bsEllipse, corner, -1},
      {bsPyramid, corner, -1},
      {bsPyramid, Point(l + w / 2, b - 2), 0},
  };
  for (const Case& c : cases) {
    // Changed after the pass without drawing again: the hit test uses the current style with the
    // positions already laid out. The pyramid narrows upward, so its top corner misses while a
    // point just above the base hits.
    a->SetBarStyle(c.style);
    EXPECT_EQ(a->IndexAtPoint(c.at.X, c.at.Y), c.expected) << c.style << " at " << c.at.X << "," << c.at.Y;
  }
}

TEST(BarGradient, RelativeEndColourScalesWithTheValue) {
  TBarScene s;
  TBarSeries* a = s.Add({0, 5, 10, -4});
  a->Gradient()->SetRelative(true);
  a->Gradient()->SetStartColor(clWhite);
  a->CurrentBarColor = static_cast<TColor>(RGB(0, 0, 200));
  auto end = [&](int i) {
    // The share of the way from start to end colour is the value divided by the largest one: 10
    // gives 1, 5 gives 0.5 and 0 gives 0. Half way, red moves by (0 - 255) x 0.5 = -127.5, rounded
    // to -128, which leaves 127.
    a->SetGradientColors(i);
    return ColorToRGB(a->Gradient()->EndColor());
  };
  EXPECT_EQ(end(2), RGB(0, 0, 200));      // the largest value: the bar colour
  EXPECT_EQ(end(0), RGB(255, 255, 255));  // at the origin: the start colour
  EXPECT_EQ(end(1), RGB(127, 127, 227));  // half way: 255 + nearest(-127.5), 255 + nearest(-27.5)
  EXPECT_EQ(end(3), RGB(255, 255, 255));  // below the origin: held at the start colour

  // Nothing above the origin: every bar takes the full colour.
  TBarScene flat;
  // The largest value is 0 here, so a share of value over largest would be 0 / 0.
  TBarSeries* f = flat.Add({0, 0});
  f->Gradient()->SetRelative(true);
  f->CurrentBarColor = clRed;
  f->SetGradientColors(1);
  EXPECT_EQ(ColorToRGB(f->Gradient()->EndColor()), ColorToRGB(clRed));
}

TEST(BarTickLines, LinesCrossTheBarOnlyBetweenItsEnds) {
  TBarScene s;
  TBarSeries* a = s.Add({25, 40});
  a->TickLines()->SetVisible(true);
  a->TickLines()->SetColor(clLime);
  // The fixed range and increment put the ticks at 0, 10, 20, 30 and 40, so the expected lines
  // don't depend on automatic scaling.
  s.chart.LeftAxis()->SetRange(0, 40);
  s.chart.LeftAxis()->SetIncrement(10);
  s.chart.Pass();
  std::vector<int> ys;
  for (const TCanvasCall& c : s.chart.Rec->CallsOf("HorizontalLine3D", 0))
    if (c.PenColor == clLime) ys.push_back(c.Arg(2));
  const TChartAxis* v = s.chart.LeftAxis();
  // Bar 0 (0..25) at 10 and 20; bar 1 (0..40) at 10, 20 and 30 (not at its ends).
  std::sort(ys.begin(), ys.end());
  // Ticks at 10 and 20 appear twice, once for each bar. Both lists are sorted, so the drawing
  // order is not tested but the number of lines is.
  std::vector<int> expected{v->ValueToPixel(10), v->ValueToPixel(20), v->ValueToPixel(10), v->ValueToPixel(20),
                            v->ValueToPixel(30)};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(ys, expected);
}

TEST(BarDrawing, NullPointsAndThinBars) {
  TBarScene s;
  TBarSeries* a = s.Add({25, 40, 30});
  a->TickLines()->SetVisible(true);
  a->TickLines()->SetColor(clLime);
  // The colour clNone makes the point null: it keeps its value and place in the series, but
  // neither a bar nor tick lines are drawn for it.
  a->SetPointColor(1, clNone);
  s.chart.LeftAxis()->SetRange(0, 40);
  s.chart.LeftAxis()->SetIncrement(10);
  s.chart.Pass();
  EXPECT_EQ(s.Bars(clRed).size(), 2u);
  int ticks = 0;
  for (const TCanvasCall& c : s.chart.Rec->CallsOf("HorizontalLine3D", 0)) ticks += c.PenColor == clLime;
  EXPECT_EQ(ticks, 4);  // 10, 20 across bar 0 and bar 2; none for the null bar

  // A bar narrower than its 2-pixel pen is its outline in the fill colour.
  TCanvas3D* canvas = s.chart.PanelCanvas();
  a->BarPen()->SetWidth(2);
  a->PrepareBarCanvas(clBlue);
  s.chart.Rec->Clear();
  // From 10 to 11 the bar is 1 pixel wide, less than the pen's 2.
  a->PaintBarRect(10, 10, 11, 50);
  const auto thin = s.chart.Rec->CallsOf("Rectangle", 0);
  ASSERT_EQ(thin.size(), 1u);
  EXPECT_EQ(thin[0].PenColor, clBlue);
  EXPECT_EQ(thin[0].BrushStyle, bsClear);
  // A bar of no height is a line in the fill colour, then its rectangle.
  a->PrepareBarCanvas(clBlue);
  // The canvas is set up afresh and the log emptied between the two bars, so that the thin bar's
  // clear brush and its calls don't reach the second check.
  s.chart.Rec->Clear();
  a->PaintBarRect(10, 30, 30, 30);
  ASSERT_EQ(s.chart.Rec->Count("LineFromTo", 0), 1);
  EXPECT_EQ(s.chart.Rec->CallsOf("LineFromTo", 0)[0].PenColor, clBlue);
  (void)canvas;
}

TEST(BarStacking, SelfStackedPointsFormOneColumnAtTheSeriesIndex) {
  TBarScene s;
  // This series only takes index 0, which puts the red one at index 1 and shows that the column's
  // x is the series index rather than a point's x.
  s.Add({1, 1}, clBlue);
  TBarSeries* a = s.Add({2, 3, 4}, clRed);
  a->SetMultiBar(mbSelfStack);
  s.chart.Pass();
  EXPECT_DOUBLE_EQ(a->SmallestX(), 1);
  EXPECT_DOUBLE_EQ(a->LargestX(), 1);
  EXPECT_DOUBLE_EQ(a->LargestY(), 9);
  const auto bars = s.Bars(clRed);
  ASSERT_EQ(bars.size(), 3u);
  const TChartAxis* v = s.chart.LeftAxis();
  // Running totals of 2, 3 and 4: bar i reaches from ends[i] to ends[i + 1], so the second one
  // covers 2 to 5.
  const double ends[] = {0, 2, 5, 9};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(bars[i].Left, bars[0].Left);
    EXPECT_EQ(bars[i].Top, v->ValueToPixel(ends[i + 1]));
    EXPECT_EQ(bars[i].Bottom, v->ValueToPixel(ends[i]));
  }
  EXPECT_EQ(bars[0].Left, s.chart.BottomAxis()->ValueToPixel(1) - a->BarWidthPixels / 2);
}

TEST(BarGallery, SubStylesAndTheSecondSeriesOfStackStyles) {
  TBarScene s;
  TBarSeries* a = s.Add({1, 2});
  std::vector<std::string> names;
  a->EnumGalleryStyles([&](const std::string& t) { names.push_back(t); });
  EXPECT_EQ(names, (std::vector<std::string>{"Normal", "Colors", "Pyramid", "Ellipse", "Inv. Pyramid", "Gradient",
                                             "Stack", "Stack 100%", "Self Stacked", "Sides", "Side All"}));
  RandSeed = 99;
  // The style number is a position in the list above, counted from 0, so 7 is "Stack 100%".
  // Reordering the list changes what this call applies.
  a->ApplyGalleryStyle(a, 7);
  ASSERT_EQ(s.chart.NumberOfSeries(), 2);
  auto* second = dynamic_cast<TBarSeries*>(s.chart.SeriesAt(1));
  ASSERT_NE(second, nullptr);
  // The style needs something to stack on, so a second series is added with as many points as the
  // first has.
  EXPECT_EQ(second->PointCount(), 2);
  EXPECT_EQ(a->PointCount(), 2);
  EXPECT_EQ(second->MultiBar(), mbStacked100);
  EXPECT_EQ(a->MultiBar(), mbStacked100);
  EXPECT_FALSE(second->Marks()->Visible());
  EXPECT_FALSE(a->Marks()->Visible());

  // Samples come from the seeded generator: the same seed, the same bars.
  TBarScene x, y;
  TBarSeries* bx = x.Add({});
  TBarSeries* by = y.Add({});
  RandSeed = 4321;
  bx->GenerateRandomPoints(6, false);
  // Seeded again because the first series has used up numbers from the same global generator.
  RandSeed = 4321;
  by->GenerateRandomPoints(6, false);
  ASSERT_EQ(bx->PointCount(), 6);
  for (int i = 0; i < 6; ++i) {
    EXPECT_DOUBLE_EQ(bx->YValues()->GetValue(TPointIndex::OfSeries(i)),
                     by->YValues()->GetValue(TPointIndex::OfSeries(i)));
    EXPECT_DOUBLE_EQ(bx->XValues()->GetValue(TPointIndex::OfSeries(i)), i);
  }
}

// ---- Horizontal bars and marks -----------------------------------------------------------

TEST(HorizBars, BarsRunFromTheLeftOriginAlongTheValueAxis) {
  TBarScene s;
  THorizBarSeries* h = s.Add<THorizBarSeries>({4, -2, 6});
  s.chart.Pass();
  const auto bars = s.Bars(clRed);
  ASSERT_EQ(bars.size(), 3u);
  const TChartAxis* x = s.chart.BottomAxis();
  for (int i = 0; i < 3; ++i) {
    const TRect& r = bars[static_cast<size_t>(i)];
    // The bar of -2 runs leftward from 0, so the smaller of the two pixels is its left end; for 4
    // and 6 it is the origin.
    EXPECT_EQ(std::min(r.Left, r.Right),
              std::min(x->ValueToPixel(0), x->ValueToPixel(h->XValues()->GetValue(TPointIndex::OfSeries(i)))));
    EXPECT_EQ(r.Top, h->PointYPixel(TPointIndex::OfSeries(i)));
    EXPECT_EQ(r.Bottom, r.Top + h->BarWidthPixels - 1);
  }
  // Value 5 lies within the bar of 6 but beyond the end of the bar of 4. The 2 pixels added to the
  // top edge move the point inside the bar.
  EXPECT_EQ(h->IndexAtPoint(x->ValueToPixel(5), h->PointYPixel(2) + 2), 2);
  EXPECT_EQ(h->IndexAtPoint(x->ValueToPixel(5), h->PointYPixel(0) + 2), -1);
}

TEST(HorizBars, FullHeightBarsTouchTheirNeighbours) {
  TBarScene s;
  THorizBarSeries* h = s.Add<THorizBarSeries>({3, 5, 2, 4});
  h->SetBarWidthPercent(100);
  h->BarPen()->SetWidth(2);
  s.chart.Pass();
  const auto bars = s.Bars(clRed);
  ASSERT_EQ(bars.size(), 4u);
  // Categories run upward: each bar reaches down to the top of the one below.
  EXPECT_EQ(bars[0].Bottom, bars[0].Top + h->BarWidthPixels - 2);
  for (size_t i = 1; i < bars.size(); ++i) EXPECT_EQ(bars[i].Bottom, bars[i - 1].Top) << i;
}

TEST(BarMarks, MarkOfANegativeBarGoesBelowItsEnd) {
  TBarScene s;
  TBarSeries* a = s.Add({6, -6});
  a->Marks()->SetVisible(true);
  s.chart.Pass();
  const auto texts = s.chart.Rec->CallsOf("TextOut", 0);
  ASSERT_EQ(texts.size(), 2u);
  const TChartAxis* v = s.chart.LeftAxis();
  // Pixel y grows downward, so a smaller y is above the bar's end and a larger one below it.
  EXPECT_LT(texts[0].Arg(1), v->ValueToPixel(6));
  EXPECT_GT(texts[1].Arg(1), v->ValueToPixel(-6));
}

// ---- Picture -----------------------------------------------------------------------------

TEST(BarGolden, StackedAndGradientBars) {
  TChart chart(nullptr);
  chart.SetBounds(0, 0, 360, 240);
  chart.SetColor(clWhite);
  chart.SetView3D(false);
  chart.Legend()->SetVisible(false);
  // Stacked, the columns reach 45, 55, 45, 67 and 70. These values, the size and the colours all
  // go into the stored picture, so changing any of them calls for a new one.
  const double a[] = {30, 45, 20, 55, 40}, b[] = {15, 10, 25, 12, 30};
  auto* s1 = new TBarSeries(&chart);
  auto* s2 = new TBarSeries(&chart);
  s1->SetParentChart(&chart);
  s2->SetParentChart(&chart);
  s1->SetSeriesColor(static_cast<TColor>(RGB(40, 90, 200)));
  s2->SetSeriesColor(static_cast<TColor>(RGB(220, 120, 30)));
  for (int i = 0; i < 5; ++i) {
    s1->AddXYPoint(i, a[i]);
    s2->AddXYPoint(i, b[i]);
  }
  // Setting the mode on one series stacks both, while the gradient style below applies to the
  // upper series alone.
  s1->SetMultiBar(mbStacked);
  s2->SetBarStyle(bsRectGradient);
  s1->Marks()->SetVisible(false);
  TBitmap image(chart.Width(), chart.Height());
  chart.DrawOnCanvas(image.Canvas(), Rect(0, 0, chart.Width(), chart.Height()));
  ExpectMatchesGolden(image, "series/bars_stacked.png");
}

}  // namespace
