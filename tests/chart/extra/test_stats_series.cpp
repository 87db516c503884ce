// Box plots (statistics, outliers, the box), error whiskers with and
// without bars, and the high-low band.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "chart/extra/series/box_plot_series.h"
#include "chart/extra/series/error_bar_series.h"
#include "extratest.h"

// ---- Box plot ----------------------------------------------------------------------------------

TEST(BoxPlotStatistics, QuartilesFencesAndWhiskers) {
  // The expected values fit a quartile read by interpolation at the zero-based position n * p -
  // 0.5 of the sorted samples. For 1, 2, 3, 4, 100 the lower one sits at 5 * 0.25 - 0.5 = 0.75,
  // giving 1.75, and the upper one at 3.25, giving 4 + 0.25 * 96 = 28.
  struct Case {
    std::vector<double> samples;
    double median, lower, upper, lowerInner, upperInner, upperOuter, lowerWhisker, upperWhisker;
  };
  // The fences follow from the quartiles: 1.5 times their distance outwards for the inner ones, 3
  // times for the outer one. For 1 to 9 the distance is 4.5, so the inner fences are 2.75 - 6.75 =
  // -4 and 7.25 + 6.75 = 14, and the upper outer fence is 7.25 + 13.5 = 20.75. A whisker ends at
  // the last sample inside its inner fence, which is 4 and not 100 in the second case.
  const Case cases[] = {
      {{1, 2, 3, 4, 5, 6, 7, 8, 9}, 5, 2.75, 7.25, -4, 14, 20.75, 1, 9},
      {{1, 2, 3, 4, 100}, 3, 1.75, 28, -37.625, 67.375, 106.75, 1, 4},
      // The same samples in another order give the same statistics.
      {{100, 4, 1, 3, 2}, 3, 1.75, 28, -37.625, 67.375, 106.75, 1, 4},
      {{2, 4, 6, 8}, 5, 3, 7, -3, 13, 19, 2, 8},
  };
  for (const Case& c : cases) {
    TBoxSeries box(nullptr);
    for (double v : c.samples) box.AddSingleValue(v);
    // No chart draws this series, so the statistics are worked out by a direct call instead of by
    // a pass.
    box.RecalcStats();
    // The first sample is part of the trace because two cases have five samples and differ only in
    // their order.
    SCOPED_TRACE(testing::Message() << c.samples.size() << " samples from " << c.samples.front());
    EXPECT_DOUBLE_EQ(box.Median, c.median);
    EXPECT_DOUBLE_EQ(box.LowerQuartile, c.lower);
    EXPECT_DOUBLE_EQ(box.UpperQuartile, c.upper);
    EXPECT_DOUBLE_EQ(box.LowerInnerFence, c.lowerInner);
    EXPECT_DOUBLE_EQ(box.UpperInnerFence, c.upperInner);
    EXPECT_DOUBLE_EQ(box.UpperOuterFence, c.upperOuter);
    EXPECT_DOUBLE_EQ(box.LowerWhiskerEnd, c.lowerWhisker);
    EXPECT_DOUBLE_EQ(box.UpperWhiskerEnd, c.upperWhisker);
  }
}

// With two samples the median is their mean, (4 + 10) / 2 = 7, and the quartile and the whisker
// end collapse onto it. The samples are then drawn as single marks, so a change to the drawing
// must keep this path apart from the one that draws a box.
TEST(BoxPlotStatistics, FewerThanThreeSamplesHaveOnlyTheirMedianAndNoBox) {
  TExtraScene<TBoxSeries> s;
  s.series->AddSingleValue(4);
  s.series->AddSingleValue(10);
  s.series->MildOut()->SetVisible(true);
  // A pen colour used for nothing else here lets the recorded lines be filtered down to the median
  // line.
  s.series->MedianPen()->SetColor(clFuchsia);
  s.chart.Pass();
  EXPECT_DOUBLE_EQ(s.series->Median, 7);
  EXPECT_DOUBLE_EQ(s.series->LowerQuartile, 7);
  EXPECT_DOUBLE_EQ(s.series->UpperWhiskerEnd, 7);
  EXPECT_FALSE(s.series->HasBox());
  EXPECT_TRUE(CallsInPen(s.chart.Rec, "LineFromTo", clFuchsia).empty()) << "no median line";
  EXPECT_EQ(s.chart.Rec->Count("Ellipse", 0), 2) << "each sample shown";
}

TEST(BoxPlot, OutliersAreMarkedMildOrExtremeAndFenceSamplesNot) {
  TExtraScene<TBoxSeries> s;
  // Quartiles 1.75 and 28: inner fences -37.625 and 67.375, outer -77 and 106.75.
  for (double v : {1.0, 2.0, 3.0, 4.0, 100.0}) s.series->AddSingleValue(v);
  // The two kinds of outlier get shapes that are recorded as different canvas calls, so counting
  // ellipses counts the mild ones.
  s.series->MildOut()->SetStyle(psCircle);
  s.series->ExtrOut()->SetStyle(psStar);
  s.chart.Pass();
  EXPECT_EQ(s.chart.Rec->Count("Ellipse", 0), 1) << "100 is a mild outlier";
  const int y = s.chart.LeftAxis()->ValueToPixel(100);
  const auto ellipses = s.chart.Rec->CallsOf("Ellipse", 0);
  // The second and fourth arguments are the top and bottom of the ellipse, so their mean is the
  // height of its centre.
  EXPECT_EQ((ellipses[0].Arg(1) + ellipses[0].Arg(3)) / 2, y);
  // Beyond the outer fence a sample is extreme; on an inner fence it is no
  // outlier and the whisker reaches it. Samples 1..9 and one more: the
  // quartiles are 3 and 8, the fences 15.5 and 23.
  struct Case {
    double last;
    int mild, extreme;
    double whisker;
  };
  // With ten samples the upper quartile falls exactly on the eighth one, 8, so the last value
  // changes the outliers but not the fences: 8 + 1.5 * 5 = 15.5 and 8 + 3 * 5 = 23. Thus 100 is
  // extreme, 20 is mild, and 15.5 is still reached by the whisker.
  const Case cases[] = {{100, 0, 1, 9}, {20, 1, 0, 9}, {15.5, 0, 0, 15.5}};
  for (const Case& c : cases) {
    TExtraScene<TBoxSeries> t;
    for (int v = 1; v <= 9; ++v) t.series->AddSingleValue(v);
    t.series->AddSingleValue(c.last);
    t.series->MildOut()->SetStyle(psCircle);
    // A diamond is recorded as a polygon, which keeps extreme marks apart from the mild circles.
    t.series->ExtrOut()->SetStyle(psDiamond);
    t.chart.Pass();
    EXPECT_DOUBLE_EQ(t.series->UpperInnerFence, 15.5);
    EXPECT_EQ(t.chart.Rec->Count("Ellipse", 0), c.mild) << c.last;
    EXPECT_EQ(t.chart.Rec->Count("Polygon", 0), c.extreme) << c.last;
    EXPECT_DOUBLE_EQ(t.series->UpperWhiskerEnd, c.whisker) << c.last;
  }
}

TEST(BoxPlot, TheBoxSpansTheQuartilesAtItsPositionAndCustomValuesStay) {
  TExtraScene<TBoxSeries> s;
  for (int v = 1; v <= 9; ++v) s.series->AddSingleValue(v);
  s.series->SetPosition(2);
  s.series->MedianPen()->SetColor(clFuchsia);
  s.chart.Pass();
  EXPECT_DOUBLE_EQ(s.series->SmallestX(), 2);
  const int c = s.chart.BottomAxis()->ValueToPixel(2);
  const auto median = CallsInPen(s.chart.Rec, "LineFromTo", clFuchsia);
  ASSERT_EQ(median.size(), 1u);
  // The median line is level at value 5 and reaches 15 pixels to each side of the position, here
  // 2.
  EXPECT_EQ(CallArgs(median[0]), (std::vector<int>{c - 15, s.chart.LeftAxis()->ValueToPixel(5), c + 15,
                                                   s.chart.LeftAxis()->ValueToPixel(5)}));
  // From here a pass must leave the statistics alone. Recalculated with the tenth sample, 1000,
  // the median would be (5 + 6) / 2 = 5.5.
  s.series->SetUseCustomValues(true);
  s.series->AddSingleValue(1000);
  s.chart.Pass();
  EXPECT_DOUBLE_EQ(s.series->Median, 5) << "custom statistics are kept";
  // The horizontal box runs along the horizontal axis.
  TExtraScene<THorizBoxSeries> h;
  for (int v = 1; v <= 9; ++v) h.series->AddSingleValue(v);
  h.series->MedianPen()->SetColor(clFuchsia);
  h.chart.Pass();
  const auto hm = CallsInPen(h.chart.Rec, "LineFromTo", clFuchsia);
  ASSERT_EQ(hm.size(), 1u);
  EXPECT_EQ(hm[0].Arg(0), h.chart.BottomAxis()->ValueToPixel(5));
  // Equal horizontal ends mean an upright line, since the values now run along the bottom axis.
  EXPECT_EQ(hm[0].Arg(0), hm[0].Arg(2));
}

// ---- Error bars --------------------------------------------------------------------------------

TEST(ErrorSeries, WhiskersFollowTheErrorAndTheStyle) {
  TExtraScene<TErrorSeries> s;
  s.series->SetSeriesColor(clFuchsia);
  s.series->AddErrorBar(0, 10, 2);
  s.series->AddErrorBar(1, 20, 0);   // no whisker
  s.series->AddErrorBar(2, 30, -4);  // drawn as 4, the range widened by -4
  EXPECT_DOUBLE_EQ(s.series->LargestY(), 26);
  EXPECT_DOUBLE_EQ(s.series->SmallestY(), 8);
  s.chart.Pass();
  // Top and bottom: a line and a cap each, for two points.
  const auto lines = CallsInPen(s.chart.Rec, "LineFromTo", clFuchsia);
  ASSERT_EQ(lines.size(), 8u);
  TChartAxis* v = s.chart.LeftAxis();
  const int y = v->ValueToPixel(30), d = v->SizeToPixels(4);
  EXPECT_EQ(lines[4].Arg(1), y);
  EXPECT_EQ(lines[4].Arg(3), y - d);
  s.series->SetErrorStyle(essLeft);
  s.chart.Pass();
  const auto left = CallsInPen(s.chart.Rec, "LineFromTo", clFuchsia);
  // One side instead of two halves the count: a line and a cap for each of the two points with an
  // error.
  ASSERT_EQ(left.size(), 4u);
  EXPECT_EQ(left[0].Arg(1), left[0].Arg(3)) << "horizontal";
  EXPECT_LT(left[0].Arg(2), left[0].Arg(0)) << "to the left";
}

TEST(ErrorBarSeries, BarsWithWhiskersAwayFromTheOriginAndCapWidths) {
  TExtraScene<TErrorBarSeries> s;
  s.series->ErrorPen()->SetColor(clFuchsia);
  s.series->SetSeriesColor(clLime);
  s.series->AddErrorBar(0, 10, 2);
  s.series->AddErrorBar(1, -10, 2);
  s.series->AddErrorBar(2, 5, 0);
  s.chart.Pass();
  int bars = 0;
  // The brush colour separates the bars from other rectangles the chart may draw.
  for (const TCanvasCall& c : s.chart.Rec->CallsOf("Rectangle", 0)) bars += c.BrushColor == clLime;
  EXPECT_EQ(bars, 3) << "every bar, error or not";
  const auto lines = CallsInPen(s.chart.Rec, "LineFromTo", clFuchsia);
  // A bar has one whisker, pointing away from the origin, so two bars with an error give two lines
  // and two caps. The whiskers are at 0 and 2, the caps at 1 and 3.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_LT(lines[0].Arg(3), lines[0].Arg(1)) << "a bar above the origin: up";
  EXPECT_GT(lines[2].Arg(3), lines[2].Arg(1)) << "below the origin: down";
  struct Case {
    int width;
    TErrorWidthUnits units;
    bool barWide;
    int pixels;
  };
  // A percentage is taken of the bar width, and 0 stands for the whole bar just as 100 does. A
  // zero in the last field means that the expected width is computed from the bar.
  const Case cases[] = {
      {0, ewuPercent, true, 0}, {100, ewuPercent, true, 0}, {50, ewuPercent, false, 0}, {6, ewuPixels, false, 6}};
  for (const Case& c : cases) {
    s.series->SetErrorWidth(c.width);
    s.series->SetErrorWidthUnits(c.units);
    s.chart.Pass();
    const auto cap = CallsInPen(s.chart.Rec, "LineFromTo", clFuchsia)[1];
    const int bar = s.series->CurrentBarRect.Right - s.series->CurrentBarRect.Left;
    const int expected = c.barWide ? bar : (c.pixels ? c.pixels : static_cast<int>(std::nearbyint(bar * 0.5)));
    // One pixel of slack allows for rounding when the cap is laid out around the middle of the
    // bar.
    EXPECT_NEAR(cap.Arg(2) - cap.Arg(0), expected, 1) << c.width << " " << c.units;
  }
}

// A stored cap width or error far beyond the chart (a damaged file) draws
// whiskers held to the axis pixel range instead of overflowing their ends.
TEST(ErrorSeries, HugeCapWidthsAndErrorsStayInThePixelRange) {
  TExtraScene<TErrorSeries> s;
  s.series->SetSeriesColor(clFuchsia);
  s.series->SetErrorStyle(essLeftRight);
  s.series->AddErrorBar(0, 10, 2);
  s.series->AddErrorBar(1, 20, 1e300);
  struct Case {
    int width;
    TErrorWidthUnits units;
  };
  for (const Case& c : {Case{2147483647, ewuPixels}, Case{2147483647, ewuPercent}, Case{-2147483647, ewuPercent}}) {
    SCOPED_TRACE(c.width);
    s.series->SetErrorWidth(c.width);
    s.series->SetErrorWidthUnits(c.units);
    s.chart.Pass();
    const auto lines = CallsInPen(s.chart.Rec, "LineFromTo", clFuchsia);
    // Two points, two sides, and a line and a cap for each side; the huge values must not make a
    // whisker disappear.
    ASSERT_EQ(lines.size(), 8u);
    for (const TCanvasCall& line : lines)
      for (int arg = 0; arg < 4; ++arg) EXPECT_LE(std::abs(line.Arg(arg)), 2 * AxisPixelLimit);
  }
}

// ---- High-low ----------------------------------------------------------------------------------

TEST(HighLowSeries, BandsBetweenNeighboursSkippingNulls) {
  TExtraScene<THighLowSeries> s;
  s.series->HighPen()->SetColor(clFuchsia);
  s.series->AddHighLow(0, 10, 5);
  s.chart.Pass();
  EXPECT_TRUE(CallsInPen(s.chart.Rec, "LineFromTo", clFuchsia).empty()) << "one point draws nothing";
  s.series->AddHighLow(1, 12, 6);
  s.series->AddHighLow(2, 14, 4);
  s.series->AddHighLow(3, 11, 3);
  s.series->HighBrush()->SetStyle(bsSolid);
  s.chart.Pass();
  // Four points make three bands, each with a piece of the high line and a filled polygon.
  EXPECT_EQ(CallsInPen(s.chart.Rec, "LineFromTo", clFuchsia).size(), 3u);
  EXPECT_EQ(s.chart.Rec->Count("Polygon", 0), 3);
  EXPECT_DOUBLE_EQ(s.series->LargestY(), 14);
  EXPECT_DOUBLE_EQ(s.series->SmallestY(), 3);
  // A point coloured clNone counts as null. Point 2 is an end of the bands 1-2 and 2-3, so only
  // the band 0-1 is left.
  s.series->SetPointColor(2, clNone);
  s.chart.Pass();
  EXPECT_EQ(CallsInPen(s.chart.Rec, "LineFromTo", clFuchsia).size(), 1u) << "both bands of the null point go";
  EXPECT_EQ(s.chart.Rec->Count("Polygon", 0), 1);
  // A point between two of the band's corners is in it.
  const int x = (s.series->PointXPixel(0) + s.series->PointXPixel(1)) / 2;
  const int y = s.chart.LeftAxis()->ValueToPixel(8);
  // Midway between points 0 and 1 the band runs from 5.5 to 11, so 8 is inside and 13 is above it.
  // The answer is the right-hand point of the band, not the nearer one.
  EXPECT_EQ(s.series->IndexAtPoint(x, y), 1);
  EXPECT_EQ(s.series->IndexAtPoint(x, s.chart.LeftAxis()->ValueToPixel(13)), -1);
}
