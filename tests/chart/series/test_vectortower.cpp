// Vector and tower series: sample vectors, lines and arrow heads, ranges
// over both ends; tower geometry, origin, drawing order, styles and hits.
#include <gtest/gtest.h>

#include "chart/core/canvas_routines.h"
#include "chart/series/vector_tower_series.h"
#include "seriestest.h"

namespace {

// Vector 0 has both ends at (0, 0, 1), so it has no length. The end lists are filled together with
// the start lists and must hold as many entries.
TEST(Vector3D, SampleVectorsStartAtTheFormula) {
  TVector3DSeries s;
  s.GenerateRandomPoints(250, false);
  ASSERT_EQ(s.PointCount(), 250);
  EXPECT_DOUBLE_EQ(s.XValues()->GetValue(0), 0);
  EXPECT_DOUBLE_EQ(s.YValues()->GetValue(0), 0);
  EXPECT_DOUBLE_EQ(s.ZValues()->GetValue(0), 1);
  EXPECT_DOUBLE_EQ(s.EndXValues()->GetValue(0), 0);
  EXPECT_DOUBLE_EQ(s.EndYValues()->GetValue(0), 0);
  EXPECT_DOUBLE_EQ(s.EndZValues()->GetValue(0), 1);
  EXPECT_EQ(s.EndYValues()->Count(), 250);
  // Ranges cover both ends.
  TVector3DSeries t;
  // The vector runs from (1, 2, 3) to (-4, 10, 0.5): the smallest X and Z and the largest Y come
  // from its end, the largest Z from its start.
  t.AddVector(1, 2, 3, -4, 10, 0.5);
  EXPECT_EQ(t.SmallestX(), -4);
  EXPECT_EQ(t.LargestY(), 10);
  EXPECT_EQ(t.SmallestZ(), 0.5);
  EXPECT_EQ(t.LargestZ(), 3);
}

TEST(Vector3D, LinesAndArrowHeads) {
  TSeriesTestChart chart;
  auto* s = new TVector3DSeries(&chart);
  s->SetParentChart(&chart);
  // The calls below are picked by pen colour, so each vector has to be drawn in its own colour and
  // not in one from a range.
  s->SetUseColorRange(false);
  s->AddVector(1, 1, 0, 1, 5, 0, "", clRed);  // straight up
  s->AddVector(2, 1, 0, 3, 2, 0, "", clBlue);
  s->EndArrow()->SetVisible(false);
  chart.Pass();
  EXPECT_EQ(chart.CallsWithPen("LineTo3D", clRed).size(), 1u);
  EXPECT_EQ(chart.CallsWithPen("MoveTo3D", clBlue).size(), 1u);
  // The end head in the point's colour: the vertical one symmetric about its line.
  s->EndArrow()->SetVisible(true);
  // The width is the head's length along the line and the height its spread to each side: here 6
  // pixels back from the tip and 3 to the left and right.
  s->SetArrowWidth(6);
  s->SetArrowHeight(3);
  chart.Pass();
  const std::vector<TCanvasCall> moves = chart.CallsWithPen("MoveTo3D", clRed);
  const std::vector<TCanvasCall> lines = chart.CallsWithPen("LineTo3D", clRed);
  // The first move and line are the shaft. The head adds a move to one barb, a line to the tip and
  // a line to the other barb, which makes two moves and three lines.
  ASSERT_EQ(moves.size(), 2u);
  ASSERT_EQ(lines.size(), 3u);
  const int ex = s->GetHorizAxis()->ValueToPixelX(1), ey = s->GetVertAxis()->ValueToPixelY(5);
  EXPECT_EQ(lines[1].Arg(0), ex);
  EXPECT_EQ(lines[1].Arg(1), ey);
  EXPECT_EQ(moves[1].Arg(0) - ex, -(lines[2].Arg(0) - ex));
  EXPECT_EQ(moves[1].Arg(1), lines[2].Arg(1));
  EXPECT_EQ(moves[1].Arg(1), ey + 6);  // behind the tip, down the line
  EXPECT_EQ(std::abs(moves[1].Arg(0) - ex), 3);
  // A coloured arrow pen keeps its colour.
  s->StartArrow()->SetVisible(true);
  s->StartArrow()->SetColor(clGreen);
  chart.Pass();
  // A head takes two lines, so the start heads of two vectors give four. The end heads stay in
  // their vectors' colours and are not counted.
  EXPECT_EQ(chart.CallsWithPen("LineTo3D", clGreen).size(), 4u);
}

struct TTowerScene {
  TTowerScene() {
    chart.SetView3D(true);
    series = new TTowerSeries(&chart);
    series->SetParentChart(&chart);
    series->SetUseColorRange(false);
    series->Pen()->SetColor(clRed);
  }
  // Points are added row by row, so point (x, z) has index (z - 1) * nx + x - 1 and value 10x + z.
  // Grid(3, 2) gives 11, 21, 31, 12, 22, 32.
  void Grid(int nx, int nz) {
    for (int z = 1; z <= nz; ++z)
      for (int x = 1; x <= nx; ++x) series->AddPoint3D(x, x * 10 + z, z);
  }
  TSeriesTestChart chart;
  TTowerSeries* series;
};

TEST(Tower, HalfWidthTowersAndTheirRange) {
  TTowerScene s;
  // Half-width towers reach 0.25 to each side of their x, so the first spans 0.75 to 1.25. The
  // axis still leaves half a unit beyond the outer columns, from 0.5 to 3.5.
  s.series->SetPercentWidth(50);
  s.Grid(3, 1);
  s.chart.Pass();
  TChartAxis* h = s.series->GetHorizAxis();
  EXPECT_EQ(h->Minimum(), 0.5);
  EXPECT_EQ(h->Maximum(), 3.5);
  const std::vector<TCanvasCall> cubes = s.chart.CallsWithPen("Cube", clRed);
  ASSERT_EQ(cubes.size(), 3u);
  // Cube(left, right, top, bottom, front, back, dark)
  EXPECT_EQ(cubes[0].Arg(0), h->ValueToPixelX(0.75));
  EXPECT_EQ(cubes[0].Arg(1), h->ValueToPixelX(1.25));
  EXPECT_EQ(cubes[2].Arg(0), h->ValueToPixelX(2.75));
}

TEST(Tower, OriginAboveTheValueDrawsDownwardAndLastColumnLast) {
  TTowerScene s;
  s.Grid(3, 2);
  s.series->SetUseOrigin(true);
  // The values run from 11 to 32, so an origin of 100 lies above every tower.
  s.series->SetOrigin(100);
  s.chart.Pass();
  const std::vector<TCanvasCall> cubes = s.chart.CallsWithPen("Cube", clRed);
  ASSERT_EQ(cubes.size(), 6u);
  TChartAxis* v = s.series->GetVertAxis();
  // Top at the origin, bottom at the value.
  EXPECT_EQ(cubes[0].Arg(2), v->ValueToPixelY(100));
  // Column 3's two towers come last.
  for (size_t i = 4; i < 6; ++i) EXPECT_EQ(cubes[i].Arg(1), s.series->GetHorizAxis()->ValueToPixelX(3.5));
  // Pixels grow downward, so the lower of column 3's values, 31 at index 2, has the larger bottom.
  // Taking the maximum leaves the order of the two rows open.
  EXPECT_EQ(std::max(cubes[4].Arg(3), cubes[5].Arg(3)), s.series->PointYPixel(2));
  // Without origin the towers stand on the smallest value.
  s.series->SetUseOrigin(false);
  s.chart.Pass();
  EXPECT_EQ(s.chart.CallsWithPen("Cube", clRed)[0].Arg(3), v->ValueToPixelY(11));
}

TEST(Tower, StylesAndHits) {
  struct Case {
    TTowerStyle style;
    const char* op;
  };
  const Case cases[] = {{tsRectangle, "RectangleWithZ"},
                        {tsCover, "RectangleY"},
                        {tsCylinder, "Cylinder"},
                        {tsArrow, "Arrow"},
                        {tsCone, "Cone"},
                        {tsPyramid, "Pyramid"},
                        {tsSlantCube, "Cylinder"}};
  for (const Case& c : cases) {
    TTowerScene s;
    s.Grid(2, 2);
    s.series->SetTowerStyle(c.style);
    // The side count is shared by the whole program, so a style that changes it while drawing must
    // put it back before the pass ends.
    CylinderSideCount = 12;
    s.chart.Pass();
    EXPECT_EQ(s.chart.CallsWithPen(c.op, clRed).size(), 4u) << c.op;
    EXPECT_EQ(CylinderSideCount, 12) << c.op;
    // Only covers are hit.
    const int p = 3;
    // Point 3 of the 2 by 2 grid is x 2, z 2, value 22. Hits are asked in screen pixels, so its
    // place in the 3D view is projected first.
    const int x = s.series->GetHorizAxis()->ValueToPixelX(2);
    const int y = s.series->PointYPixel(TPointIndex::OfSeries(p));
    const TPoint at = s.chart.PanelCanvas()->ProjectXYZ(x, y, s.series->ZPixel(p));
    EXPECT_EQ(s.series->IndexAtPoint(at.X, at.Y), c.style == tsCover ? p : -1) << c.op;
  }
}

TEST(Tower, RegisteredOnTheThreeDPage) {
  RegisterGridSeriesTypes();
  const std::pair<TClass, const char*> types[] = {{&TVector3DSeries::StaticClass(), "Vector 3D"},
                                                  {&TTowerSeries::StaticClass(), "Tower"}};
  for (auto [cls, text] : types) {
    TGrafSeriesType* t = SeriesTypeRegistry()->EntryForClass(cls);
    ASSERT_NE(t, nullptr) << text;
    EXPECT_EQ(*t->Description, text);
    EXPECT_EQ(*t->GalleryPage, "3D");
  }
}

}  // namespace

namespace {

// See-through towers and triangles are still all drawn, each blended over
// the picture behind it.
TEST(Tower, TransparentTowersAndTrianglesAreAllDrawn) {
  TTowerScene s;
  s.Grid(2, 2);
  s.series->SetTransparency(50);
  s.chart.Pass();
  EXPECT_EQ(s.chart.CallsWithPen("Cube", clRed).size(), 4u);
  // A flat style and a solid one are both tried, and each must still give one call for each of the
  // four towers.
  for (TTowerStyle style : {tsCover, tsCylinder}) {
    s.series->SetTowerStyle(style);
    s.chart.Pass();
    EXPECT_EQ(s.chart.CallsWithPen(style == tsCover ? "RectangleY" : "Cylinder", clRed).size(), 4u);
  }
}

}  // namespace
