// Funnel, pyramid, volume pipe, donut and Bezier series: segment colours and
// fills, layers, slice areas, the donut's hole and the curve segments.
#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <vector>

#include "chart/extra/series/bezier_series.h"
#include "chart/extra/series/donut_series.h"
#include "chart/extra/series/funnel_series.h"
#include "chart/extra/series/pyramid_series.h"
#include "chart/extra/series/volume_pipe_series.h"
#include "extratest.h"

namespace {

// The area of a simple polygon (shoelace).
double Area(const std::vector<TPoint>& p) {
  // Each edge adds the cross product of its two ends, and the modulo pairs the last corner with
  // the first to close the outline. The sign of the sum depends on the winding, so it is dropped
  // at the end. A 2 by 2 square sums to 8 and gives 4; an empty outline skips the loop and gives
  // 0.
  double a = 0;
  for (size_t i = 0; i < p.size(); ++i) {
    const TPoint& u = p[i];
    const TPoint& v = p[(i + 1) % p.size()];
    // The casts come before the multiplications, so the products are formed in double and not in
    // the type of the coordinates.
    a += static_cast<double>(u.X) * v.Y - static_cast<double>(v.X) * u.Y;
  }
  return std::fabs(a) / 2;
}

}  // namespace

// ---- Funnel ------------------------------------------------------------------------------------

TEST(FunnelSeries, ColoursByHowFarTheOpportunityFallsShort) {
  struct Case {
    double quote, opportunity, limit;
    TColor colour;
  };
  // The shortfall is measured against the quote: 75 of 100 is 25 % short, inside a limit of 30 and
  // so yellow, while 65 is 35 % short, which is red at a limit of 30 and yellow at 40. Reaching or
  // passing the quote is green. A quote of 0 is red although the opportunity lies above it.
  const Case cases[] = {{100, 75, 30, clYellow}, {100, 65, 30, clRed}, {100, 100, 30, clGreen},
                        {100, 120, 30, clGreen}, {0, 10, 30, clRed},   {100, 65, 40, clYellow}};
  for (const Case& c : cases) {
    TFunnelSeries f(nullptr);
    f.SetDifferenceLimit(c.limit);
    f.AddFunnelSegment(c.quote, c.opportunity);
    EXPECT_EQ(f.RatioColor(f.Ratio(0)), c.colour) << c.quote << " " << c.opportunity << " " << c.limit;
  }
}

TEST(FunnelSeries, SegmentsStandInDescendingQuotesAndFillToTheirShare) {
  TExtraScene<TFunnelSeries> s;
  // The quotes go in as 10, 30, 20 and have to come out as 30, 20, 10. From here on an index means
  // the sorted place, not the order of adding: 0 is "big", 1 is "middle" and 2 is "small".
  s.series->AddFunnelSegment(10, 10, "small");
  s.series->AddFunnelSegment(30, 15, "big");
  s.series->AddFunnelSegment(20, 20, "middle");
  EXPECT_EQ(s.series->PointLabel(0), "big");
  EXPECT_EQ(s.series->PointLabel(2), "small");
  // Sorting must leave the positions in step with the indices, so the last segment stands at 2
  // even though it was added first.
  EXPECT_DOUBLE_EQ(s.series->XValues()->GetValue(2), 2);
  s.chart.Pass();
  EXPECT_TRUE(!s.chart.LeftAxis()->Visible()) << "the funnel hides its vertical axis";
  std::vector<TPoint> full, half;
  s.series->SegmentPolygon(1, full);  // 20 of 20
  s.series->SegmentPolygon(0, half);  // 15 of 30
  EXPECT_EQ(full.size(), 4u);
  // The half-full segment is filled to half its left height.
  const int bottom = half.back().Y;
  const int top = s.chart.LeftAxis()->ValueToPixel(s.series->Top);
  // The polygon starts at the upper left corner of the fill and ends at the lower left one. With
  // 15 of 30 the first corner lies half way from the bottom to the pixel of Top; the tolerance of
  // 1 allows for rounding to whole pixels.
  EXPECT_NEAR(half.front().Y, bottom + (top - bottom) / 2.0, 1);
}

TEST(FunnelSeries, EqualQuotesFillTheWholeWidthToTheLevel) {
  TExtraScene<TFunnelSeries> s;
  for (double o : {25.0, 50.0, 100.0}) s.series->AddFunnelSegment(100, o);
  s.chart.Pass();
  // With equal quotes nothing tapers from one segment to the next, so the slope is 0 and the upper
  // edge of each fill has to be level, which the comparison of the two upper corners below checks.
  EXPECT_DOUBLE_EQ(s.series->Slope, 0);
  for (int i = 0; i < 3; ++i) {
    std::vector<TPoint> p;
    s.series->SegmentPolygon(i, p);
    ASSERT_EQ(p.size(), 4u);
    // Segment i is centred on position i and reaches half a unit to each side, so segment 1 runs
    // from 0.5 to 1.5 and neighbours touch without a gap. A low share lowers the fill but does not
    // narrow it.
    EXPECT_EQ(p[0].X, s.chart.BottomAxis()->ValueToPixel(i - 0.5));
    EXPECT_EQ(p[1].X, s.chart.BottomAxis()->ValueToPixel(i + 0.5)) << "the full width";
    EXPECT_EQ(p[0].Y, p[1].Y);
  }
}

TEST(FunnelSeries, LegendRowsAndMarkTexts) {
  TFunnelSeries f(nullptr);
  f.AddFunnelSegment(200, 50);
  // The legend has a row for each of the three colour classes, not for each segment, so a single
  // segment still gives three rows. The 30 in the texts is the difference limit, which this test
  // leaves at its default.
  EXPECT_EQ(f.LegendEntryCount(), 3);
  EXPECT_EQ(f.ComposeLegendText(0, ltsPlain), "Exceeds quota");
  EXPECT_EQ(f.ComposeLegendText(1, ltsPlain), "30.00 % within quota");
  EXPECT_EQ(f.ComposeLegendText(2, ltsPlain), "30.00 % or more below quota");
  EXPECT_EQ(f.LegendSymbolColor(1), clYellow);
  // The mark shows the opportunity as a share of the quote: 50 of 200 is 25 %.
  EXPECT_EQ(f.BuildMarkText(0), "25.00 %");
}

// ---- Pyramid -----------------------------------------------------------------------------------

TEST(PyramidSeries, LayersStackTheirSharesUpToAnApex) {
  TExtraScene<TPyramidSeries> s;
  for (double v : {50.0, 30.0, 20.0}) s.series->AddSingleValue(v);
  s.chart.Pass();
  TChartAxis* v = s.chart.LeftAxis();
  // This is half the width of the base: one factor 0.5 is the default size, half the axis length,
  // and the other turns a width into a half width. An axis of 300 pixels gives a base 150 wide and
  // w = 75.
  const int w = static_cast<int>(std::nearbyint(s.chart.BottomAxis()->AxisLength * 0.5 * 0.5));
  struct Row {
    double from, to;
    int bottomHalf, topHalf;
  };
  // The values sum to 100, so the layers meet at 50 and 80. The half width shrinks linearly with
  // the height: at 50 half of w is left, at 80 a fifth, at 100 nothing. The top of a layer equals
  // the bottom of the next one, so the sides show no step.
  const Row rows[] = {{0, 50, w, static_cast<int>(std::nearbyint(w * 0.5))},
                      {50, 80, static_cast<int>(std::nearbyint(w * 0.5)), static_cast<int>(std::nearbyint(w * 0.2))},
                      {80, 100, static_cast<int>(std::nearbyint(w * 0.2)), 0}};
  for (int i = 0; i < 3; ++i) {
    TPyramidSeries::TLayer layer;
    // A false result would leave no geometry to compare, so the test stops here instead of
    // checking the fields.
    ASSERT_TRUE(s.series->LayerGeometry(i, layer));
    EXPECT_EQ(layer.Rect.Bottom, v->ValueToPixel(rows[i].from)) << i;
    EXPECT_EQ(layer.Rect.Top, v->ValueToPixel(rows[i].to)) << i;
    EXPECT_EQ(layer.BottomHalfWidth, rows[i].bottomHalf) << i;
    EXPECT_EQ(layer.TopHalfWidth, rows[i].topHalf) << i;
  }
  EXPECT_EQ(s.chart.Rec->Count("TruncatedPyramid", 0), 3);
  // SizePercent 100: the base as wide as the horizontal axis.
  s.series->SetSizePercent(100);
  TPyramidSeries::TLayer base;
  s.series->LayerGeometry(0, base);
  // No new drawing pass runs after the size change, so LayerGeometry has to answer for the new
  // size by itself.
  EXPECT_NEAR(base.Rect.Right - base.Rect.Left, s.chart.BottomAxis()->AxisLength, 1);
}

TEST(PyramidSeries, NullLayersCountButAreNotDrawnAndANothingPyramidIsEmpty) {
  TExtraScene<TPyramidSeries> s;
  s.series->AddSingleValue(50);
  s.series->AddSingleValue(30);
  // The colour clNone is what makes the point null; its value of 30 stays in the series and in the
  // total.
  s.series->SetPointColor(1, clNone);
  s.series->AddSingleValue(20);
  s.chart.Pass();
  EXPECT_EQ(s.chart.Rec->Count("TruncatedPyramid", 0), 2);
  TPyramidSeries::TLayer top;
  s.series->LayerGeometry(2, top);
  // The top layer starts at 50 + 30 = 80, not at 50, so the null layer leaves a gap in the
  // picture.
  EXPECT_EQ(top.Rect.Bottom, s.chart.LeftAxis()->ValueToPixel(80)) << "the null layer's value still counts";
  TPyramidSeries::TLayer hidden;
  s.series->LayerGeometry(1, hidden);
  // The rectangle's edges are put in order before its middle is taken. The hidden layer still has
  // a geometry, but a point in the middle of it must not be reported as layer 1.
  const TRect n = NormalizeRect(hidden.Rect);
  EXPECT_NE(s.series->IndexAtPoint((n.Left + n.Right) / 2, (n.Top + n.Bottom) / 2), 1);

  // The values 5 and -5 cancel to a total of 0, and no layer can have a share of that. Nothing is
  // drawn, and the middle of the chart hits no point.
  TExtraScene<TPyramidSeries> zero;
  zero.series->AddSingleValue(5);
  zero.series->AddSingleValue(-5);
  zero.chart.Pass();
  EXPECT_EQ(zero.chart.Rec->Count("TruncatedPyramid", 0), 0);
  EXPECT_EQ(zero.series->IndexAtPoint(zero.chart.ChartAreaCenterX, zero.chart.ChartAreaCenterY), -1);
}

// ---- Volume pipe -------------------------------------------------------------------------------

TEST(VolumePipe, SlicesTakeTheirShareOfTheArea) {
  struct Case {
    int cone;
    std::vector<double> values;
  };
  // The cases cover a tapering pipe, the smallest cone, unequal values and a single slice that
  // takes everything. For 1, 2 and 3 the total is 6, so the slices must hold one sixth, two sixths
  // and three sixths of the pipe.
  const Case cases[] = {{30, {1, 1}}, {0, {1, 1}}, {60, {1, 2, 3}}, {30, {5}}};
  for (const Case& c : cases) {
    TExtraScene<TVolumePipeSeries> s;
    s.series->Gradient()->SetVisible(false);
    for (double v : c.values) s.series->AddSingleValue(v);
    s.series->SetConePercent(c.cone);
    s.chart.Pass();
    const double total = std::accumulate(c.values.begin(), c.values.end(), 0.0);
    const double area = s.series->PipeArea;
    SCOPED_TRACE(testing::Message() << "cone " << c.cone << " values " << c.values.size());
    // Slice corners are whole pixels, and moving a boundary by one pixel shifts about one pipe
    // height of area from a slice to its neighbour. The tolerance therefore adds twice the left
    // height to 2 % of the area.
    for (size_t i = 0; i < c.values.size(); ++i)
      EXPECT_NEAR(Area(s.series->Slices[i]), area * c.values[i] / total, area * 0.02 + 2 * s.series->LeftHeight);
  }
}

TEST(VolumePipe, TheLeftSliceOfTwoEqualOnesIsNarrower) {
  TExtraScene<TVolumePipeSeries> s;
  s.series->AddSingleValue(1);
  s.series->AddSingleValue(1);
  s.chart.Pass();
  const auto& left = s.series->Slices[0];
  const auto& right = s.series->Slices[1];
  // Corners 0 and 2 lie at the right and left end of a slice, so their distance in X is its width.
  // Equal values need equal areas, and so the slice at the taller end of the pipe has to be the
  // narrower one.
  EXPECT_LT(left[0].X - left[2].X, right[0].X - right[2].X);
  // Cone 0: the right end is 4 pixels taller, only the left corners sit 2 in.
  s.series->SetConePercent(0);
  s.chart.Pass();
  EXPECT_EQ(s.series->RightHeight - s.series->LeftHeight, 4);
  // A straight pipe (equal heights at both ends) is split linearly.
  s.series->SetConePercent(4);
  // The outline is computed directly for a rectangle 104 high, where a cone of 4 percent just
  // balances the 4 pixels seen at cone 0. The assertion on the heights comes first because the
  // linear split holds only when they are equal.
  s.series->ComputeOutline(Rect(0, 0, 200, 104));
  ASSERT_EQ(s.series->LeftHeight, s.series->RightHeight);
  // Boundaries are measured from the start of the pipe and mark where a slice ends: the first of
  // two equal slices ends at half the width, the last at the full width.
  EXPECT_EQ(s.series->SliceBoundary(0), s.series->PipeWidth / 2);
  EXPECT_EQ(s.series->SliceBoundary(1), s.series->PipeWidth);
}

TEST(VolumePipe, ANullPointHasNoSliceAndTheNextStartsWhereTheLastEnded) {
  TExtraScene<TVolumePipeSeries> s;
  s.series->AddSingleValue(1);
  s.series->AddSingleValue(1);
  s.series->SetPointColor(1, clNone);
  s.series->AddSingleValue(1);
  s.chart.Pass();
  // The null point keeps its place in Slices as an empty polygon, so indices still match the
  // points, but its corners must not be read.
  EXPECT_TRUE(s.series->Slices[1].empty());
  // Corner 2 of the third slice is its left end and corner 0 of the first is its right end. That
  // they meet shows that the null point takes up no width.
  EXPECT_EQ(s.series->Slices[2][2].X, s.series->Slices[0][0].X);
}

// ---- Donut -------------------------------------------------------------------------------------

TEST(DonutSeries, KeepsAHoleWhenCopyingAPie) {
  TPieSeries pie(nullptr);
  pie.AddSingleValue(3);
  TDonutSeries donut(nullptr);
  EXPECT_EQ(donut.DonutPercent(), 50);
  // A plain pie has no hole of its own to hand over, so the donut stays at 50. Another donut's
  // percentage is copied, as the 30 below shows.
  donut.Assign(&pie);
  EXPECT_EQ(donut.DonutPercent(), 50);
  TDonutSeries other(nullptr);
  other.SetDonutPercent(30);
  donut.Assign(&other);
  EXPECT_EQ(donut.DonutPercent(), 30);
  other.SetDonutPercent(0);
  donut.Assign(&other);
  // The donut stood at 30 before this copy, so a source of 0 neither closes the hole nor keeps the
  // old value but brings back the default of 50.
  EXPECT_EQ(donut.DonutPercent(), 50);
}

// ---- Bezier ------------------------------------------------------------------------------------

TEST(BezierSeries, SegmentsEndOnTheirPointsOfEachStyle) {
  struct Case {
    TBezierStyle style;
    int points;
    int pieces;  // straight pieces of the curve
  };
  // bsBezier3 with 4 points draws only the segment ending at point 2.
  const Case cases[] = {{bsBezier3, 4, 32}, {bsBezier3, 5, 64}, {bsBezier4, 4, 32},
                        {bsBezier4, 6, 32}, {bsBezier3, 2, 0},  {bsWindows, 2, 0}};
  // A segment has 32 pieces by default. In bsBezier3 each segment takes two more points, so 5
  // points give segments ending at 2 and 4, or 64 pieces. In bsBezier4 the first needs 4 points
  // and a further one would need 3 more, so 6 points still give 32. Too few points draw nothing.
  for (const Case& c : cases) {
    TExtraScene<TBezierSeries> s;
    s.chart.SetView3D(true);  // the curves are computed in 3D
    s.series->SetBezierStyle(c.style);
    s.series->SetSeriesColor(clFuchsia);
    for (int i = 0; i < c.points; ++i) s.series->AddXYPoint(i, i % 2 ? 10 : 0);
    s.chart.Pass();
    // The series colour clFuchsia tells the curve's lines from those of the axes and walls, so
    // only the curve is counted.
    EXPECT_EQ(CallsInPen(s.chart.Rec, "LineTo3D", clFuchsia).size(), static_cast<size_t>(c.pieces))
        << c.style << " with " << c.points;
  }
  TBezierSeries b(nullptr);
  std::vector<TPoint> p{{0, 0}, {10, 20}, {20, 0}, {30, 30}};
  // The arguments are the points, the number of points that shape a segment and the index of its
  // end. The starting point is not returned: entry i belongs to t = (i + 1) / 32, so entry 15 is
  // the middle, where x = 10 / 2 + 20 / 4 = 10 and y = 20 / 2 = 10.
  const auto seg = b.CurveSegment(p, 3, 2);
  ASSERT_EQ(seg.size(), 32u);
  EXPECT_EQ(seg.back(), Point(20, 0));
  EXPECT_EQ(seg[15], Point(10, 10)) << "t = 1/2 of the quadratic";
  // Index 4 is past the last of the four points, so no segment can end there and the result is
  // empty.
  EXPECT_TRUE(b.CurveSegment(p, 3, 4).empty());
}

// Every segment, however short on the screen, is drawn in NumBezierPoints
// straight pieces; a stored count beyond a screen's worth (4096) draws that
// many, and each segment still ends on its point.
TEST(BezierSeries, PiecesFollowNumBezierPointsUpToAScreensWorth) {
  const std::vector<TPoint> shortCurve{{0, 0}, {2, 3}, {4, 0}, {5, 2}};
  const std::vector<TPoint> longCurve{{0, 0}, {10, 200}, {200, 0}, {300, 300}};
  struct Case {
    int count, kind;
    const std::vector<TPoint>* points;
    size_t pieces;
  };
  const Case cases[] = {{32, 3, &shortCurve, 32},   {32, 4, &shortCurve, 32},    {2, 3, &shortCurve, 2},
                        {100, 4, &shortCurve, 100}, {4096, 4, &longCurve, 4096}, {1000000, 3, &longCurve, 4096}};
  for (const Case& c : cases) {
    TBezierSeries b(nullptr);
    b.SetNumBezierPoints(c.count);
    // The end index is one less than the number of shaping points, which is the first segment of
    // the curve: points 0 to 2 for kind 3 and 0 to 3 for kind 4.
    const auto seg = b.CurveSegment(*c.points, c.kind, c.kind - 1);
    EXPECT_EQ(seg.size(), c.pieces) << c.count << " kind " << c.kind;
    // Calling back() on an empty vector is undefined, so an empty result has to end the test here.
    ASSERT_FALSE(seg.empty());
    EXPECT_EQ(seg.back(), (*c.points)[static_cast<size_t>(c.kind - 1)]);
  }
  TExtraScene<TBezierSeries> s;
  s.chart.SetView3D(true);
  s.series->SetNumBezierPoints(1000000);
  s.series->SetBezierStyle(bsBezier3);
  for (int i = 0; i < 5; ++i) s.series->AddXYPoint(i, i % 2 ? 10 : 0);
  s.chart.Pass();
  // Five points in this style make two segments, each held to 4096 pieces. The count takes in
  // lines of every pen, so nothing else in the pass may draw with LineTo3D.
  EXPECT_EQ(s.chart.Rec->Count("LineTo3D", 0), 2 * 4096);
}

TEST(BezierSeries, NumBezierPointsBelowTwoIsRefused) {
  TBezierSeries b(nullptr);
  try {
    b.SetNumBezierPoints(1);
    FAIL() << "no exception";
  } catch (const ChartException& e) {
    EXPECT_STREQ(e.what(), "Number of Bezier points should be > 1");
  }
  // The refused value must leave the old count of 32 in place. Two is the smallest count accepted,
  // and it gives the middle of the curve and its end.
  EXPECT_EQ(b.NumBezierPoints(), 32);
  b.SetNumBezierPoints(2);
  std::vector<TPoint> p{{0, 0}, {10, 20}, {20, 0}};
  EXPECT_EQ(b.CurveSegment(p, 3, 2).size(), 2u);
}

TEST(BezierSeries, TheWindowsStyleIn2DDrawsTheCubicCurveThroughThePoints) {
  TExtraScene<TBezierSeries> s;
  // Without pointers, no marker can cover the curve or be mistaken for it when the pixels are read
  // below.
  s.series->Pointer()->SetVisible(false);
  s.series->SetSeriesColor(clRed);
  for (int i = 0; i < 4; ++i) s.series->AddXYPoint(i, i == 1 || i == 2 ? 10 : 0);
  s.chart.Pass();
  // From point 0 the poly-Bezier-to takes points 0, 1 and 2 as two control
  // points and an end: half way (t = 1/2) the curve is at x 5/8 and y 5.
  const int x = s.chart.BottomAxis()->ValueToPixel(0.625);
  const int y = s.chart.LeftAxis()->ValueToPixel(5);
  bool red = false;
  // Five pixels around the expected height are searched, since rounding can move the thin curve a
  // little up or down.
  for (int dy = -2; dy <= 2; ++dy) red |= s.chart.Rec->SurfacePixel(x, y + dy) == clRed;
  EXPECT_TRUE(red);
}
