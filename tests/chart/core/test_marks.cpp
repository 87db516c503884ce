// Series marks (texts, places, custom positions, overlap, hit test, items)
// and point symbols and callouts.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "chart/core/testseries.h"
#include "platform/ui/exchange/streaming.h"

namespace {

// Checks the texts, positions and hit areas of series marks, and the shapes drawn for pointers and
// callouts. Mark tests either run a whole chart pass or write positions straight into the marks'
// position list, so that the expected numbers do not depend on the chart's layout. Pointer tests
// skip the chart's own drawing: they start a pass on the recording canvas, draw one shape and read
// the recorded calls back as text. The position list is indexed by point, and custom positions and
// item settings are kept by point index too.
TTestSeries* MarksAddSeries(TCustomChart& chart, std::vector<std::pair<double, double>> points) {
  auto* s = new TTestSeries(&chart);
  s->SetName("S");
  s->SetParentChart(&chart);
  for (auto [x, y] : points) s->AddXYPoint(x, y);
  return s;
}

TEST(MarkTexts, ByStyle) {
  TTestSeries s;
  s.AddXYPoint(1, 25, "");
  // The values add up to 100, so each point's percentage equals its value.
  s.AddXYPoint(2, 75, "Feb");
  struct Case {
    TSeriesMarksStyle style;
    bool multiLine;
    int index;
    std::string text;
  };
  // The multi-line flag changes only what joins the parts: a carriage return instead of a space.
  const Case cases[] = {
      {smsValue, false, 1, "75"},
      {smsLabel, false, 0, "25"},  // empty label: the value
      {smsLabel, false, 1, "Feb"},
      {smsLabelValue, true, 1, "Feb\r75"},
      {smsLabelPercent, false, 1, "Feb 75 %"},
      {smsPercentTotal, false, 0, "25 % of 100"},
      {smsPercentTotal, true, 0, "25 %\rof 100"},
      {smsXValue, false, 1, "2"},
      {smsXY, false, 1, "2 75"},
  };
  for (const Case& c : cases) {
    s.Marks()->SetStyle(c.style);
    s.Marks()->SetMultiLine(c.multiLine);
    EXPECT_EQ(s.BuildMarkText(c.index), c.text) << c.style;
  }
  // The handler gets the finished text and may edit it, here turning "25" into "25!0".
  s.OnGetMarkText = [](TChartSeries*, int index, std::string& text) { text += "!" + std::to_string(index); };
  s.Marks()->SetStyle(smsValue);
  EXPECT_EQ(s.BuildMarkText(0), "25!0");
  // Removed first, or the handler could still alter the item text checked next.
  s.OnGetMarkText = nullptr;
  s.Marks()->Items()->ItemAt(1)->Text()->Add("line one");
  s.Marks()->Items()->ItemAt(1)->Text()->Add("line two");
  // An item's own lines replace the composed text although the style still asks for the value.
  // They are joined by CR LF, with none after the last.
  EXPECT_EQ(s.BuildMarkText(1), "line one\r\nline two");
}

TEST(Marks, DrawEveryNthVisiblePoint) {
  TTestChart chart;
  chart.SetView3D(false);
  auto* s = MarksAddSeries(chart, {});
  for (int i = 0; i < 8; ++i) s->AddXYPoint(i, i);
  s->Marks()->SetVisible(true);
  s->Marks()->SetDrawEvery(3);
  std::vector<int> marked;
  // Used as a probe: it leaves the text alone and notes which points are asked for a mark.
  s->OnGetMarkText = [&](TChartSeries*, int index, std::string&) { marked.push_back(index); };
  chart.Pass();
  EXPECT_EQ(marked, (std::vector<int>{0, 3, 6}));
  // Positions are stored under the point's index, so the last mark, at index 6, makes the list 7
  // long although only three marks were drawn.
  EXPECT_EQ(s->Marks()->Positions()->Count(), 7);
  // Null points and hidden items get no mark.
  marked.clear();
  // A point coloured clNone counts as null. Its turn is not passed on to point 4, so with item 6
  // hidden only point 0 keeps a mark.
  s->SetPointColor(3, clNone);
  s->Marks()->Items()->ItemAt(6)->SetVisible(false);
  chart.Pass();
  EXPECT_EQ(marked, (std::vector<int>{0}));
}

TEST(Marks, CustomPositionsSurvivePointMoves) {
  TTestChart chart;
  chart.SetView3D(false);
  auto* s = MarksAddSeries(chart, {{0, 0}, {1, 5}, {2, 10}});
  s->Marks()->SetVisible(true);
  chart.Pass();
  // Works on a copy of the computed position, which becomes a custom one only through StoreCustom.
  TSeriesMarkPosition placed = *s->Marks()->Positions()->PositionAt(1);
  placed.LeftTop = Point(30, 40);
  s->Marks()->Positions()->StoreCustom(1, placed);
  EXPECT_TRUE(s->Marks()->Positions()->HasCustom());
  // Moving the point would carry a computed mark along with it; the stored place must not follow.
  s->YValues()->SetValue(1, 8);
  chart.Pass();
  EXPECT_EQ(s->Marks()->Positions()->PositionAt(1)->LeftTop, Point(30, 40));
  // A computed position with a fixed arrow keeps its own arrow start.
  TSeriesMarkPosition computed;
  computed.ArrowFix = true;
  computed.ArrowFrom = Point(1, 2);
  // Takes the stored corner (30, 40) but leaves the arrow's start alone, because ArrowFix is set.
  s->Marks()->ApplyCustomPosition(1, computed);
  EXPECT_EQ(computed.ArrowFrom, Point(1, 2));
  EXPECT_EQ(computed.LeftTop, Point(30, 40));
  s->Marks()->ClearCustomPositions();
  EXPECT_FALSE(s->Marks()->Positions()->HasCustom());
  s->RemoveAllPoints();
  EXPECT_EQ(s->Marks()->Positions()->Count(), 0);
}

TEST(Marks, LaterMarksMoveAwayFromOverlaps) {
  TTestChart chart;
  chart.SetView3D(false);
  auto* s = MarksAddSeries(chart, {});
  TSeriesMarks* marks = s->Marks();
  // Without pen and shadow, only the bare boxes decide how far a mark has to move.
  marks->Pen()->SetVisible(false);
  marks->SetShadow(nullptr);
  TSeriesMarkPosition first;
  first.LeftTop = Point(100, 100);
  first.Width = 40;
  // The first mark now covers y 100 to 120. A mark starting at 115 overlaps its lower edge by 5;
  // one starting at 85 reaches down to 105 and overlaps the upper edge by 5.
  first.Height = 20;
  *marks->Positions()->EnsureAt(0) = first;
  struct Case {
    int top;
    int moved;
  };
  const Case cases[] = {{115, 120}, {85, 80}};  // below: down by 5; above: up by 5
  for (const Case& c : cases) {
    TSeriesMarkPosition p = first;
    p.LeftTop.Y = c.top;
    p.ArrowTo = Point(120, c.top + 20);
    marks->AvoidOverlap(0, 1, p);
    EXPECT_EQ(p.LeftTop.Y, c.moved) << c.top;
    // The arrow's end must shift by the same amount as the box, or the line would no longer meet
    // it: for top 115 it goes from 135 to 140.
    EXPECT_EQ(p.ArrowTo.Y, c.top + 20 + c.moved - c.top) << c.top;
  }
}

TEST(Marks, RotatedMarksAreHitInsideTheirRotatedBox) {
  TTestChart chart;
  chart.SetView3D(false);
  auto* s = MarksAddSeries(chart, {{0, 0}});
  // Creates the position entry directly, so no pass is needed before the hit test.
  TSeriesMarkPosition* p = s->Marks()->Positions()->EnsureAt(0);
  p->LeftTop = Point(100, 100);
  p->Width = 60;
  p->Height = 10;
  EXPECT_EQ(s->Marks()->MarkAtPoint(158, 101), 0);  // a corner of the upright box
  EXPECT_EQ(s->Marks()->MarkAtPoint(160, 110), 0);  // edges included
  s->Marks()->SetAngle(45);
  // The box turns about its centre (130, 105). Seen along the turned box, this point lies more
  // than 15 pixels off the long axis, while the box reaches only 5.
  EXPECT_EQ(s->Marks()->MarkAtPoint(158, 101), -1);
  EXPECT_EQ(s->Marks()->MarkAtPoint(130, 105), 0);  // the centre stays inside
}

TEST(Marks, MarksTurnedBackwardsAreHitWhereTheyAreDrawn) {
  // A 60 x 10 box around (130, 105) turned a quarter either way stands
  // upright: 10 wide and 60 high. A negative angle (from a file) draws it
  // turned the other way round, and clicks must find it there too.
  struct Case {
    int angle;
    TPoint point;
    int hit;
  };
  // 270, -90 and 630 are the same turn, since whole circles drop out, and -360 is no turn at all.
  // Standing upright the box covers x 125 to 135 and y 75 to 135, so (130, 80) is a hit and (158,
  // 101) is not.
  const Case cases[] = {
      {270, {130, 80}, 0},   {-90, {130, 80}, 0},   {630, {130, 80}, 0},   {270, {158, 101}, -1},
      {-90, {158, 101}, -1}, {-270, {130, 130}, 0}, {-360, {158, 101}, 0},
  };
  for (const Case& c : cases) {
    TTestChart chart;
    chart.SetView3D(false);
    auto* s = MarksAddSeries(chart, {{0, 0}});
    TSeriesMarkPosition* p = s->Marks()->Positions()->EnsureAt(0);
    p->LeftTop = Point(100, 100);
    p->Width = 60;
    p->Height = 10;
    s->Marks()->SetAngle(c.angle);
    EXPECT_EQ(s->Marks()->MarkAtPoint(c.point.X, c.point.Y), c.hit)
        << c.angle << " at " << c.point.X << "," << c.point.Y;
  }
}

TEST(Marks, ItemsTravelWithTheSeries) {
  // The reader creates the series from the class name in the stream, so the class must be
  // registered before reading.
  RegisterTestChartClasses();
  TTestSeries a;
  a.SetName("A");
  a.AddXYPoint(0, 1);
  a.AddXYPoint(1, 2);
  a.Marks()->Items()->ItemAt(1)->SetColor(clRed);
  a.Marks()->Items()->ItemAt(1)->Text()->Add("special");
  TMemoryStream m;
  WriteComponentToStream(m, &a);
  // Writing leaves the stream at its end; reading has to start from the beginning.
  m.SetPosition(0);
  std::unique_ptr<TComponent> c(ReadComponentFromStream(m, nullptr));
  auto* b = dynamic_cast<TTestSeries*>(c.get());
  ASSERT_NE(b, nullptr);
  // Only item 1 was given settings, yet both items are counted, so it keeps its index after
  // loading.
  ASSERT_EQ(b->Marks()->Items()->Count(), 2);
  EXPECT_TRUE(b->Marks()->Items()->ItemsLoaded);
  TMarksItem* item = b->Marks()->Items()->Peek(1);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->Color(), clRed);
  EXPECT_EQ(b->BuildMarkText(1), "special");
  b->RemoveAllPoints();  // loaded items survive
  EXPECT_EQ(b->Marks()->Items()->Count(), 2);
}

// ---- Pointers and callouts ------------------------------------------------------------------

struct TPointerScene {
  TPointerScene() {
    chart = std::make_unique<TTestChart>();
    chart->SetView3D(false);
    series = MarksAddSeries(*chart, {});
    pointer = std::make_unique<TSeriesPointer>(series);
    rec = chart->Rec;
    // Opens a flat pass by hand without drawing the chart; the clear after it leaves the log
    // empty, so a test sees only its own calls.
    rec->StartPass(chart->View3DOptions(), false, Rect(0, 0, 400, 250), 0);
    rec->Clear();
  }
  // Declared before the pointer, so it is destroyed after it: the pointer refers to a series in
  // this chart. The series and the canvas are plain pointers that must not be used once the chart
  // is gone.
  std::unique_ptr<TTestChart> chart;
  TTestSeries* series;
  std::unique_ptr<TSeriesPointer> pointer;
  TRecordingCanvas* rec;
};

TEST(Pointer, ShapesByStyle) {
  TPointerScene s;
  s.pointer->DrawShapeAt(s.rec, false, 50, 50, 4, 4, clRed, psRectangle);
  s.pointer->DrawShapeAt(s.rec, false, 50, 50, 4, 3, clRed, psDownTriangle);
  s.pointer->DrawShapeAt(s.rec, false, 50, 50, 4, 4, clRed, psNothing);
  const std::vector<std::string> log = s.rec->Log(0);
  ASSERT_EQ(log.size(), 2u);
  // Size 4 around 50 covers 46 to 54, and the right and bottom edges are recorded one further, as
  // 55. The third call, psNothing, adds nothing to the log.
  EXPECT_EQ(log[0], "Rectangle(46,46,55,55)");
  EXPECT_EQ(log[1], "Polygon[(46,47),(54,47),(50,53)]");  // apex at y + v
}

TEST(Pointer, CanvasSetUpFromThePointColour) {
  TPointerScene s;
  s.pointer->Pen()->SetVisible(false);
  // With clDefault the pointer has no colour of its own, so the brush takes the point's colour
  // passed to SetupCanvas.
  s.pointer->SetBrushColor(clDefault);
  s.pointer->SetupCanvas(s.rec, clGreen);
  s.pointer->DrawShapeAt(s.rec, false, 20, 20, 2, 2, clGreen, psRectangle);
  const TCanvasCall c = s.rec->CallsOf("Rectangle", 0).back();
  EXPECT_EQ(c.BrushColor, clGreen);
  EXPECT_EQ(c.BrushStyle, bsSolid);
  EXPECT_EQ(c.PenStyle, psClear);
}

TEST(Pointer, MarginsAndSizeChecks) {
  TSeriesPointer p;
  p.SetHorizSize(6);
  int l = 3, r = 3;
  p.WidenHorizMargins(l, r);
  // The margin rises from 3 to 7, one more than the pointer's size. It is not added to the old
  // margin, which would give 10.
  EXPECT_EQ(l, 7);
  EXPECT_EQ(r, 7);
  p.SetInflateMargins(false);
  l = r = 3;
  p.WidenHorizMargins(l, r);
  EXPECT_EQ(l, 3);
  try {
    p.SetVertSize(0);
    FAIL();
  } catch (const ChartException& e) {
    EXPECT_STREQ(e.what(), "Pointer size must be greater than zero");
  }
  // The refused zero must leave the previous size in place.
  EXPECT_EQ(p.VertSize(), 4);
}

// A pointer's gradient fills the shape inside the pen's width whether the pen
// is drawn or not: flat shapes clipped to a box from (left + width, top +
// width) to (right, bottom), a rectangle in a rotated 3D view as the box less
// the width at right and bottom, projected.
TEST(Pointer, GradientInsideThePensWidthShownOrHidden) {
  struct Case {
    const char* Name;
    TSeriesPointerStyle Style;
    bool Rotated3D;
    const char* Clip;  // the clip of the shape's fill, when it is a box
  };
  // The shape covers 46 to 54. A pen width of 2 moves the left and top of the clip to 48, while
  // right and bottom stay at 54.
  const Case cases[] = {{"rectangle", psRectangle, false, "ClipToRect(48,48,54,54)"},
                        {"circle", psCircle, false, "ClipToEllipse(48,48,54,54,0)"},
                        {"triangle", psTriangle, false, nullptr},
                        {"left triangle", psLeftTriangle, false, nullptr},
                        {"rectangle in a rotated view", psRectangle, true, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TPointerScene s;
    if (c.Rotated3D) {
      s.chart->SetView3D(true);
      s.chart->View3DOptions()->SetOrthogonal(false);
      // The scene's constructor started a flat pass, so a new one is needed for the rotated view
      // to apply.
      s.rec->StartPass(s.chart->View3DOptions(), true, Rect(0, 0, 400, 250), 20);
    }
    s.pointer->Gradient()->SetVisible(true);
    s.pointer->Pen()->SetWidth(2);
    // What the gradient fills: its clips and its fills.
    auto fill = [&](bool penShown) {
      s.pointer->Pen()->SetVisible(penShown);
      s.rec->Clear();
      s.pointer->DrawShapeAt(s.rec, c.Rotated3D, 50, 50, 4, 4, clRed, c.Style);
      std::vector<std::string> parts;
      // Only clips and gradient fills are kept, because the outline itself may differ between a
      // shown and a hidden pen.
      for (const std::string& e : s.rec->Log(INT_MAX))
        if (e.rfind("Clip", 0) == 0 || e.rfind("GradientFill", 0) == 0) parts.push_back(e);
      return parts;
    };
    const std::vector<std::string> shown = fill(true);
    // Two empty lists would also compare equal, so there must be something to compare.
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(fill(false), shown);
    if (c.Clip) {
      EXPECT_EQ(shown.front(), c.Clip);
    }
  }
}

TEST(Pointer, TransparencyBlendsTheShape) {
  TPointerScene s;
  s.pointer->SetTransparency(50);
  s.pointer->DrawShapeAt(s.rec, false, 50, 50, 4, 4, clRed, psRectangle);
  // One begin and one end: the blending is closed again after the shape.
  EXPECT_EQ(s.rec->Count("BeginBlending", 0), 1);
  EXPECT_EQ(s.rec->Count("EndBlending", 0), 1);
}

TEST(Callout, PointerOnlyWithoutArrowHead) {
  TPointerScene s;
  TCallout callout(s.series);
  callout.SetArrowHead(ahSolid);
  callout.PaintArrow(clRed, Point(10, 10), 0, Point(60, 40));
  EXPECT_EQ(s.rec->Count("Arrow", 0), 1);
  EXPECT_EQ(s.rec->Count("Rectangle", 0), 0);
  s.rec->Clear();
  callout.SetArrowHead(ahNone);
  callout.PaintArrow(clRed, Point(10, 10), 0, Point(60, 40));
  EXPECT_EQ(s.rec->Count("LineFromTo", 0), 1);
  ASSERT_EQ(s.rec->Count("Rectangle", 0), 1);
  // The pointer is drawn last and sits at the first point passed: size 4 around (10, 10) gives 6
  // to 14, recorded as 15.
  EXPECT_EQ(s.rec->Log(0).back(), "Rectangle(6,6,15,15)");
}

TEST(Callout, MarksCalloutLengthLiftsTheBox) {
  TMarksCallout callout;
  callout.SetDistance(3);
  TSeriesMarkPosition p;
  p.LeftTop = Point(0, 100);
  p.ArrowTo = Point(0, 100);
  p.ArrowFrom = Point(0, 100);
  callout.ExtendToCalloutLength(p);
  // The box and the arrow's end rise by the callout length of 8 plus the distance of 3, to 89. The
  // arrow's start rises by the distance alone, to 97, which leaves an arrow 8 pixels long.
  EXPECT_EQ(p.LeftTop.Y, 100 - 8 - 3);
  EXPECT_EQ(p.ArrowTo.Y, 100 - 8 - 3);
  EXPECT_EQ(p.ArrowFrom.Y, 97);
}

}  // namespace
