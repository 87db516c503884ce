// Bubble, arrow, gantt and shape series: their value ranges, the shapes
// they draw and where they are hit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chart/extra/series/arrow_series.h"
#include "chart/extra/series/bubble_series.h"
#include "chart/extra/series/gantt_series.h"
#include "chart/extra/series/shape_series.h"
#include "extratest.h"
#include "platform/ui/exchange/streaming.h"
#include "support/failedrows.h"

// ---- Bubble ------------------------------------------------------------------------------------

TEST(BubbleSeries, RadiiWidenTheAxisAndSizeThePointers) {
  TExtraScene<TBubbleSeries> s;
  s.series->AddBubblePoint(1, 10, 5);
  s.series->AddBubblePoint(2, 20, 0);
  s.series->AddBubblePoint(3, 30, -4);
  // The first bubble reaches from 10 - 5 = 5 to 10 + 5 = 15, and the axis range has to hold both
  // ends, not just the centre.
  EXPECT_GE(s.series->LargestY(), 15);
  EXPECT_LE(s.series->SmallestY(), 5);
  s.chart.Pass();
  TChartAxis* v = s.chart.LeftAxis();
  // All points share one pointer object, and PreparePointer sizes it for the given point. It must
  // be called before the sizes are read, or they belong to whichever point was prepared last.
  s.series->PreparePointer(0);
  EXPECT_EQ(s.series->Pointer()->VertSize(), v->SizeToPixels(5));
  EXPECT_EQ(s.series->Pointer()->HorizSize(), s.series->Pointer()->VertSize()) << "squared";
  // A radius of 0 and a negative one both give a pointer of size 0, so neither a negative size nor
  // a mirrored shape can reach the drawing.
  for (int i : {1, 2}) {
    s.series->PreparePointer(i);
    EXPECT_EQ(s.series->Pointer()->VertSize(), 0) << i;
  }
  // Not squared: the horizontal size follows the horizontal axis' scale.
  s.series->SetSquared(false);
  s.chart.Pass();
  s.series->PreparePointer(0);
  EXPECT_EQ(s.series->Pointer()->HorizSize(), s.chart.BottomAxis()->SizeToPixels(5));
  EXPECT_NE(s.series->Pointer()->HorizSize(), s.series->Pointer()->VertSize());
}

TEST(BubbleSeries, HitsFollowThePointersShape) {
  TExtraScene<TBubbleSeries> s;
  s.series->AddBubblePoint(0, 0, 1);
  // The middle bubble is much larger than its neighbours, so there are enough pixels to tell the
  // corners of its box from the edges of the shapes inside it.
  s.series->AddBubblePoint(5, 50, 20);
  s.series->AddBubblePoint(10, 100, 1);
  s.chart.Pass();
  s.series->PreparePointer(1);
  const int px = s.series->PointXPixel(1), py = s.series->PointYPixel(1);
  const int r = s.series->Pointer()->VertSize();
  // The offsets below are a pixel or two inside the edge, which says something only when the
  // radius is well above that.
  ASSERT_GT(r, 10);
  const int d = static_cast<int>(r * 0.8);  // inside the box's corner, outside the circle
  struct Case {
    TSeriesPointerStyle style;
    int dx, dy;
    bool hit;
  };
  // The offset (d, d) is 1.13 radii from the centre, so it misses the circle, and its sum of 1.6
  // radii misses the diamond, but the rectangle holds it. The triangle is only about a tenth of a
  // radius wide to each side at that height. With psNothing not even the centre is a hit.
  const Case cases[] = {{psCircle, 0, r - 1, true},    {psCircle, d, d, false},    {psRectangle, d, d, true},
                        {psTriangle, 0, -r + 2, true}, {psTriangle, d, -d, false}, {psDownTriangle, 0, r - 2, true},
                        {psDiamond, d, d, false},      {psNothing, 0, 0, false}};
  for (const Case& c : cases) {
    s.series->Pointer()->SetStyle(c.style);
    EXPECT_EQ(s.series->PointerHit(1, px, py, px + c.dx, py + c.dy), c.hit) << c.style << " " << c.dx << "," << c.dy;
  }
}

TEST(BubbleSeries, OnlyAnotherBubbleSeriesIsASource) {
  TSeriesTestChart chart;
  TBubbleSeries bubble(nullptr), other(nullptr);
  TLineSeries line(nullptr);
  EXPECT_TRUE(bubble.AcceptsAsSource(&other));
  EXPECT_FALSE(bubble.AcceptsAsSource(&line));
  // The type alone would fit, but a series must not become its own source.
  EXPECT_FALSE(bubble.AcceptsAsSource(&bubble));
}

// ---- Arrow -------------------------------------------------------------------------------------

TEST(ArrowSeries, EndsWidenTheAxesAndArrowsAreFilledOnlyIn3D) {
  TExtraScene<TArrowSeries> s;
  s.series->AddArrowPoint(1, 1, 20, -5, "", clRed);
  s.series->AddArrowPoint(2, 2, 3, 3, "", clBlue);
  // The extremes come from the head of the first arrow at (20, -5), not from the starting points,
  // so both axes have to take the ends into account.
  EXPECT_DOUBLE_EQ(s.series->LargestX(), 20);
  EXPECT_DOUBLE_EQ(s.series->SmallestY(), -5);
  s.chart.Pass();
  auto arrows = s.chart.Rec->CallsOf("Arrow", 0);
  ASSERT_EQ(arrows.size(), 2u);
  // In the recorded call argument 0 tells whether the arrow is filled, argument 3 is the x pixel
  // of its head and argument 8 the size of the head in percent.
  EXPECT_EQ(arrows[0].Arg(0), 0) << "an outline in 2D";
  EXPECT_EQ(arrows[0].PenColor, clRed);
  EXPECT_EQ(arrows[0].Arg(3), s.chart.BottomAxis()->ValueToPixel(20));
  EXPECT_EQ(arrows[0].Arg(8), 50) << "head percent";
  s.chart.SetView3D(true);
  s.chart.Pass();
  // The calls are fetched again after the second pass. There are still two, so a pass does not add
  // to the calls of the one before.
  arrows = s.chart.Rec->CallsOf("Arrow", 0);
  ASSERT_EQ(arrows.size(), 2u);
  EXPECT_EQ(arrows[1].Arg(0), 1) << "filled in 3D";
  EXPECT_EQ(arrows[1].BrushColor, clBlue);
}

TEST(ArrowSeries, AHitNeedsThePensWidth) {
  TExtraScene<TArrowSeries> s;
  s.series->AddArrowPoint(0, 0, 10, 0);
  // This second arrow gives the vertical axis a real range from 0 to 10 and keeps well away from
  // the first.
  s.series->AddArrowPoint(0, 10, 10, 10);
  s.chart.Pass();
  const TPoint a = s.series->ArrowStart(0), b = s.series->ArrowEnd(0);
  const int mx = (a.X + b.X) / 2;
  // The arrow is horizontal, so the offset in y is the distance from its line. At the default pen
  // one pixel away still hits and three pixels miss; a pen of width 4 reaches the same point
  // without another pass.
  EXPECT_EQ(s.series->IndexAtPoint(mx, a.Y + 1), 0);
  EXPECT_EQ(s.series->IndexAtPoint(mx, a.Y + 3), -1);
  s.series->Pen()->SetWidth(4);
  EXPECT_EQ(s.series->IndexAtPoint(mx, a.Y + 3), 0);
}

// ---- Gantt -------------------------------------------------------------------------------------

TEST(GanttSeries, ConnectorsRunToTheFollowerWhenItExists) {
  TExtraScene<TGanttSeries> s;
  s.series->ConnectingPen()->SetColor(clFuchsia);
  const int a = s.series->AddGanttTask(10, 20, 0);
  const int b = s.series->AddGanttTask(30, 40, 2);
  // A follower of -1 means that there is none, and that is how a new task starts.
  EXPECT_EQ(s.series->NextTask()->GetValue(TPointIndex::OfSeries(a)), -1);
  EXPECT_EQ(s.series->NextTask()->GetValue(TPointIndex::OfSeries(b)), -1);
  EXPECT_DOUBLE_EQ(s.series->LargestX(), 40) << "the latest end";
  struct Case {
    double next;
    size_t lines;
  };
  // The value is the index of the following task. With two tasks only 0 and 1 exist, so 2 is just
  // past the end, and it draws nothing, as do -1 and any other negative value.
  const Case cases[] = {{1, 3}, {2, 0}, {-1, 0}, {-5, 0}};
  for (const Case& c : cases) {
    s.series->NextTask()->SetValue(TPointIndex::OfSeries(a), c.next);
    s.chart.Pass();
    const auto lines = CallsInPen(s.chart.Rec, "LineTo3D", clFuchsia);
    ASSERT_EQ(lines.size(), c.lines) << c.next;
    if (c.lines == 0) continue;
    const int x1 = s.chart.BottomAxis()->ValueToPixel(20), x2 = s.series->PointXPixel(TPointIndex::OfSeries(b));
    const int y = s.series->PointYPixel(TPointIndex::OfSeries(a)), y2 = s.series->PointYPixel(TPointIndex::OfSeries(b));
    // The connector bends half way between the end of the first task at 20 and the start of its
    // follower at 30. It runs level to the bend, then vertically to the follower's row, then level
    // to its start, which makes three lines.
    const int m = x1 + (x2 - x1) / 2;
    EXPECT_EQ(CallArgs(lines[0]), (std::vector<int>{m, y, s.series->MiddleZ}));
    EXPECT_EQ(CallArgs(lines[1]), (std::vector<int>{m, y2, s.series->MiddleZ}));
    EXPECT_EQ(CallArgs(lines[2]), (std::vector<int>{x2, y2, s.series->MiddleZ}));
  }
}

TEST(GanttSeries, TasksHitOnTheirBarAndKeepTheirFollowersWhenStored) {
  // The classes are registered because reading a stored component looks them up by name to create
  // the series again.
  RegisterClasses({&TChart::StaticClass(), &TGanttSeries::StaticClass()});
  TChart chart(nullptr);
  chart.SetName("Chart1");
  auto* g = new TGanttSeries(&chart);
  g->SetName("Gantt1");
  g->SetParentChart(&chart);
  g->AddGanttTask(1, 5, 0, "one");
  g->AddGanttTask(6, 9, 1, "two");
  g->AddXYPoint(10, 2);  // any path leaves the new task without follower
  EXPECT_EQ(g->NextTask()->GetValue(2), -1);
  g->NextTask()->SetValue(0, 1);
  g->ForceSaveData = true;
  TChart back(nullptr);
  // The chart is written as text and read into an empty one, so what is checked below can only
  // come from the stored text. Followers and end values have to survive as well as the points
  // themselves.
  TextToComponent(ComponentToText(&chart), &back);
  ASSERT_EQ(back.NumberOfSeries(), 1);
  auto* r = dynamic_cast<TGanttSeries*>(back.SeriesAt(0));
  ASSERT_TRUE(r);
  ASSERT_EQ(r->PointCount(), 3);
  EXPECT_EQ(r->NextTask()->GetValue(0), 1);
  EXPECT_DOUBLE_EQ(r->EndValues()->GetValue(1), 9);

  chart.SetBounds(0, 0, 400, 300);
  // The chart has to be drawn once before the hit tests, because the pixel positions of the axes
  // and points come from that layout.
  chart.RenderBitmap(clWhite, Rect(0, 0, 400, 300), pf24bit);
  const int x0 = g->PointXPixel(0), x1 = chart.BottomAxis()->ValueToPixel(5), y = g->PointYPixel(0);
  // The bar reaches VertSize - 1 pixels from its middle; the pixel at VertSize is already outside,
  // as is the one just past its end. The centre is passed as 0, 0, so the bar must be found from
  // the task's own values.
  EXPECT_TRUE(g->PointerHit(0, 0, 0, (x0 + x1) / 2, y + g->Pointer()->VertSize() - 1));
  EXPECT_FALSE(g->PointerHit(0, 0, 0, (x0 + x1) / 2, y + g->Pointer()->VertSize()));
  EXPECT_FALSE(g->PointerHit(0, 0, 0, x1 + 1, y));
}

// ---- Shape -------------------------------------------------------------------------------------

namespace {

// The shape in pixels, from (100, 60) to (200, 120).
void PlaceInPixels(TChartShape* Shape) {
  // Corners given in pixels make the expected positions below plain numbers that do not depend on
  // how the axes are laid out.
  Shape->SetXYStyle(xysPixels);
  Shape->SetX0(100);
  Shape->SetY0(60);
  Shape->SetX1(200);
  Shape->SetY1(120);
}

}  // namespace

TEST(ChartShape, DrawsOnlyWithTwoCornersInsideTheChart) {
  TExtraScene<TChartShape> s;
  s.series->SetStyle(chasRectangle);
  s.series->Pen()->SetColor(clFuchsia);
  // The ranges are fixed so that the axes do not grow to take in the shape when it is moved to 200
  // to 300, which would bring it back inside.
  s.chart.BottomAxis()->SetRange(0, 100);
  s.chart.LeftAxis()->SetRange(0, 100);
  s.chart.Pass();
  EXPECT_EQ(CallsInPen(s.chart.Rec, "Rectangle", clFuchsia).size(), 1u);
  s.series->SetX0(200);
  s.series->SetX1(300);
  s.chart.Pass();
  EXPECT_TRUE(CallsInPen(s.chart.Rec, "Rectangle", clFuchsia).empty()) << "outside the chart";
  s.series->SetX0(10);
  s.series->SetX1(20);
  // The corners are back inside the chart, so the third point alone is the reason that nothing is
  // drawn.
  s.series->AddXYPoint(50, 50);
  s.chart.Pass();
  EXPECT_TRUE(CallsInPen(s.chart.Rec, "Rectangle", clFuchsia).empty()) << "three points";
}

TEST(ChartShape, CornersInPixelsAxisUnitsOrFromAnAxisOrigin) {
  TExtraScene<TChartShape> s;
  s.chart.BottomAxis()->SetRange(0, 100);
  s.chart.LeftAxis()->SetRange(0, 100);
  s.series->SetX0(10);
  s.series->SetY0(80);
  s.series->SetX1(50);
  s.series->SetY1(20);
  s.chart.Pass();
  TChartAxis* h = s.chart.BottomAxis();
  TChartAxis* v = s.chart.LeftAxis();
  // In this style the first corner is in axis units and the second is an offset in pixels from it,
  // so X1 = 50 and Y1 = 20 become a width of 50 and a height of 20.
  s.series->SetXYStyle(xysAxisOrigin);
  EXPECT_EQ(s.series->ShapeBounds(),
            Rect(h->ValueToPixel(10), v->ValueToPixel(80), h->ValueToPixel(10) + 50, v->ValueToPixel(80) + 20));
  s.series->SetXYStyle(xysPixels);
  // ShapeBounds keeps the corners as given, here with the top at 80 below the bottom at 20.
  // NormalizedBounds swaps them into order, which suits filling and hit tests but would lose a
  // line's direction.
  EXPECT_EQ(s.series->ShapeBounds(), Rect(10, 80, 50, 20));
  EXPECT_EQ(s.series->NormalizedBounds(), Rect(10, 20, 50, 80));
  EXPECT_FALSE(s.series->HasAxes());
  // A line from bottom-left to top-right keeps its direction.
  s.series->SetStyle(chasLine);
  s.series->Pen()->SetColor(clFuchsia);
  s.series->SetXYStyle(xysAxis);
  s.chart.Pass();
  const auto lines = CallsInPen(s.chart.Rec, "LineFromTo", clFuchsia);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(CallArgs(lines[0]),
            (std::vector<int>{h->ValueToPixel(10), v->ValueToPixel(80), h->ValueToPixel(50), v->ValueToPixel(20)}));
}

// Corners far off the chart (a damaged file) are held to the axis pixel
// range instead of overflowing, and the shape still draws.
TEST(ChartShape, CornersFarOffTheChartStayInThePixelRange) {
  TExtraScene<TChartShape> s;
  s.series->SetX0(10);
  s.series->SetY0(20);
  // Both values are beyond what a 32-bit integer holds, so they must be limited while still
  // floating point. The negative one goes to the lower limit, which puts the bottom above the top,
  // and the pass must cope with that too.
  s.series->SetX1(1e300);
  s.series->SetY1(-3e9);
  for (TChartShapeXYStyle style : {xysPixels, xysAxisOrigin}) {
    SCOPED_TRACE(style);
    s.series->SetXYStyle(style);
    const TRect r = s.series->ShapeBounds();
    EXPECT_EQ(r.Right, AxisPixelLimit);
    EXPECT_EQ(r.Bottom, -AxisPixelLimit);
    EXPECT_NO_THROW(s.chart.Pass());
  }
}

TEST(ChartShape, TextInTheBrushColourSwitchesToBlackOrWhite) {
  struct Case {
    TColor brush, font, drawn;
  };
  // Black text on black turns white, and red text on red turns black. Blue on red differs from the
  // brush already and is drawn unchanged.
  const Case cases[] = {{clBlack, clBlack, clWhite}, {clRed, clRed, clBlack}, {clRed, clBlue, clBlue}};
  for (const Case& c : cases) {
    TExtraScene<TChartShape> s;
    s.series->SetStyle(chasRectangle);
    s.series->SetSeriesColor(c.brush);
    s.series->Font()->SetColor(c.font);
    s.series->Text()->Add("abc");
    s.chart.Pass();
    std::vector<TCanvasCall> texts;
    // Axis labels are recorded as text as well, so the shape's own line is picked out by its
    // content.
    for (const TCanvasCall& t : s.chart.Rec->CallsOf("TextOut3D", 0))
      if (t.Text == "abc") texts.push_back(t);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].FontColor, c.drawn);
    EXPECT_EQ(s.series->Font()->Color(), c.font) << "the shape's own font is kept";
  }
}

TEST(ChartShape, TextSitsInsideThePenWidthWhetherThePenShowsOrNot) {
  struct Case {
    TAlignment align;
    int penWidth;
    bool penVisible;
    int left;  // of the text, -1: right-justified (the right edge is checked)
  };
  // The text keeps the pen width and 4 more pixels from the edge: 107 for a width of 3 and 105 for
  // 1. On the right its end is at 200 - 3 - 4 = 193. Hiding the pen must not move the text.
  const Case cases[] = {{taLeftJustify, 3, true, 100 + 3 + 4},
                        {taLeftJustify, 3, false, 100 + 3 + 4},
                        {taLeftJustify, 1, true, 100 + 1 + 4},
                        {taRightJustify, 3, true, -1},
                        {taRightJustify, 3, false, -1}};
  for (const Case& c : cases) {
    TExtraScene<TChartShape> s;
    PlaceInPixels(s.series);
    s.series->SetStyle(chasRectangle);
    s.series->SetAlignment(c.align);
    s.series->Pen()->SetWidth(c.penWidth);
    s.series->Pen()->SetVisible(c.penVisible);
    s.series->Text()->Add("abc");
    s.chart.Pass();
    std::vector<TCanvasCall> texts;
    for (const TCanvasCall& t : s.chart.Rec->CallsOf("TextOut", 0))
      if (t.Text == "abc") texts.push_back(t);
    ASSERT_EQ(texts.size(), 1u) << c.penWidth << c.penVisible;
    // The width depends on the font set on the canvas, and the pass may have left another one
    // there, so the shape's font is applied before measuring.
    s.chart.Rec->ApplyFont(s.series->Font());
    const int width = s.chart.Rec->TextWidth("abc");
    if (c.left >= 0) EXPECT_EQ(texts[0].Arg(0), c.left) << c.penWidth << c.penVisible;
    else EXPECT_EQ(texts[0].Arg(0) + width, 200 - c.penWidth - 4) << c.penWidth << c.penVisible;
  }
}

// The gaps of a dashed outline show the brush colour, whether the shape is
// filled, transparent or filled with a gradient; with no brush colour they
// show what lies beneath. A transparent shape once drew its outline with
// see-through gaps, and a gradient's fill did the same to the outline after it.
TEST(ChartShape, TheGapsOfADashedOutlineShowTheBrushColourUnlessItIsNone) {
  struct Case {
    const char* What;
    bool Transparent, Gradient;
    TColor Brush;
  };
  const Case cases[] = {
      {"filled", false, false, clYellow},
      {"transparent", true, false, clYellow},
      {"with a gradient", false, true, clYellow},
      {"no brush colour", false, false, clNone},
      {"transparent, no brush colour", true, false, clNone},
  };
  TFailedRows failed;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    failed.Next();
    TExtraScene<TChartShape> s;
    s.chart.SetColor(clAqua);
    // With the back wall transparent and the axes off, the aqua panel is all that lies under the
    // shape. That gives the gaps a known colour in the rows without a brush colour.
    s.chart.BackWall()->SetTransparent(true);
    s.chart.SetAxisVisible(false);
    PlaceInPixels(s.series);
    s.series->SetStyle(chasRectangle);
    s.series->Pen()->SetColor(clFuchsia);
    s.series->Pen()->SetStyle(psDash);
    s.series->Brush()->SetColor(c.Brush);
    s.series->SetTransparent(c.Transparent);
    s.series->Gradient()->SetVisible(c.Gradient);
    s.chart.Pass();
    const auto outlines = CallsInPen(s.chart.Rec, "Rectangle", clFuchsia);
    EXPECT_EQ(outlines.size(), 1u);
    // The row is given up without leaving the test, so the remaining rows still run and the count
    // at the end covers them all.
    if (outlines.size() != 1) continue;
    // The background mode decides what happens in the gaps of a dashed pen: OPAQUE fills them with
    // the background colour, TRANSPARENT leaves what is there. The background colour matters only
    // in the first case, so it is checked only then.
    EXPECT_EQ(outlines[0].BackMode, c.Brush == clNone ? TRANSPARENT : OPAQUE);
    if (c.Brush != clNone) {
      EXPECT_EQ(outlines[0].BackColor, c.Brush);
    }
    // The top edge on the screen: dashes in the pen's colour, gaps in the
    // brush's (or the panel's beneath).
    TCanvas* drawn = s.chart.Rec->Surface()->Canvas();
    const TColor gap = c.Brush == clNone ? clAqua : c.Brush;
    int dashes = 0, gaps = 0;
    std::string wrong;
    // The corners at 100 and 200 are left out, where the side edges meet the top one. Every pixel
    // between must be a dash or a gap; only the first other colour is kept, with its position, for
    // the message.
    for (int x = 101; x < 200; ++x) {
      const TColor pixel = drawn->Pixels(x, 60);
      if (pixel == clFuchsia) ++dashes;
      else if (pixel == gap) ++gaps;
      else if (wrong.empty()) wrong = "at " + std::to_string(x) + ": " + ColorToString(pixel);
    }
    EXPECT_EQ(wrong, "");
    // More than 10 of the 99 pixels must be of each kind, so neither a solid line nor a missing
    // one can pass.
    EXPECT_GT(dashes, 10);
    EXPECT_GT(gaps, 10);
  }
  EXPECT_EQ(failed.Count(), 0) << "of " << std::size(cases) << " rows";
}

TEST(ChartShape, HitTestsFollowTheStyle) {
  TExtraScene<TChartShape> s;
  s.series->SetXYStyle(xysPixels);
  s.series->SetX0(100);
  s.series->SetY0(100);
  s.series->SetX1(200);
  s.series->SetY1(160);
  struct Case {
    TChartShapeStyle style;
    int x, y;
    bool hit;
  };
  // The rectangle counts its far corner (200, 160) as inside. The triangle's tip is at (150, 100),
  // and 5 pixels down it is about 4 wide to each side, so (150, 105) hits and (105, 105) does not.
  // The line passes through (150, 130) and misses 10 pixels lower. The point (102, 102) is in the
  // cube's box but in a corner the diamond leaves empty.
  const Case cases[] = {{chasRectangle, 101, 101, true},      {chasRectangle, 200, 160, true},
                        {chasCircle, 101, 101, false},        {chasCircle, 150, 130, true},
                        {chasTriangle, 105, 105, false},      {chasTriangle, 150, 105, true},
                        {chasInvertTriangle, 150, 155, true}, {chasInvertTriangle, 105, 155, false},
                        {chasLine, 150, 130, true},           {chasLine, 150, 140, false},
                        {chasVertLine, 150, 110, true},       {chasHorizLine, 150, 130, true},
                        {chasDiamond, 102, 102, false},       {chasCube, 102, 102, true}};
  for (const Case& c : cases) {
    s.series->SetStyle(c.style);
    // No pass has run, so the hit test works from the pixel corners alone. The shape answers as a
    // whole with index 0, whichever part is hit.
    EXPECT_EQ(s.series->IndexAtPoint(c.x, c.y), c.hit ? 0 : -1) << c.style << " at " << c.x << "," << c.y;
  }
}
