// Chart tools driven by synthesised mouse events on offscreen charts: the
// frame (registration, dispatch), each tool's grab tolerances and effects,
// figures drawn on the retained surface without a render, the data table,
// streaming of every tool, and the animation and clip tools' guards.
#include <gtest/gtest.h>

#include <any>
#include <cmath>
#include <functional>
#include <set>
#include <string>

#include "chart/core/golden.h"
#include "chart/series/data_table_tool.h"
#include "chart/series/line_series.h"
#include "chart/series/point_3d_series.h"
#include "chart/series/seriestest.h"
#include "chart/series/tools.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/formatsettings.h"
#include "platform/ui/application/classes.h"
#include "platform/ui/application/forms.h"
#include "platform/ui/exchange/streaming.h"
#include "support/gui/guitest.h"

using namespace guitest;

namespace {

// A flat chart (recording canvas) with a line series 0..10 -> 0..100 drawn once.
struct TToolChart {
  TToolChart() {
    // Registration happens in each fixture because tests can run alone or in any order. Repeating
    // it is harmless: a second call leaves the registry as it was, which
    // EveryToolClassIsRegisteredWithItsNames checks.
    RegisterChartToolClasses();
    series = new TLineSeries(&chart);
    series->SetParentChart(&chart);
    // Point i is (i, 10 * i), so an index is also its X value. The tests below lean on this: point
    // 3 has X 3, Y 30 and the mark text "30".
    for (int i = 0; i <= 10; ++i) series->AddXYPoint(i, i * 10);
    // Zooming and panning are off so that a left drag belongs to the tool under test and leaves
    // the axis ranges alone. Otherwise a PixelToValue taken after the release could use another
    // scale than the drag did.
    chart.Zoom()->SetAllow(false);
    chart.SetAllowPanning(pmNone);
    // The first pass gives the axes and the chart rectangle their pixel positions. Tests read
    // ChartAreaCenterX or PointXPixel right after construction, before any pass of their own.
    chart.Pass();
  }
  // Creates a tool with the chart as its owner and puts it in the chart's tool list, at whose end
  // the later tools come in the press order. The pointer is borrowed, so tests do not delete it.
  // Nothing is painted here: a test that needs the tool laid out or drawn calls Pass afterwards.
  template <class T>
  T* Add() {
    auto* t = new T(&chart);
    chart.Tools()->AddTool(t);
    return t;
  }
  TSeriesTestChart chart;
  // Owned by the chart like the tools. A test that deletes it leaves this pointer dangling, so it
  // must not be read after that.
  TLineSeries* series;
};

// Walks the table in registration order and requires strictly rising registry indices. Gaps are
// allowed, so further tool types may stand between two rows, but moving a class in the
// registration order or in the table fails here.
TEST(ChartToolsFrame, EveryToolClassIsRegisteredWithItsNames) {
  RegisterChartToolClasses();
  struct Row {
    TClass Class;
    const char* TypeName;
    const char* Editor;
  };
  const Row rows[] = {
      {&TCursorTool::StaticClass(), "Cursor", "TCursorToolEditor"},
      {&TDragMarksTool::StaticClass(), "Drag Marks", "TDragMarksToolEditor"},
      {&TAxisArrowTool::StaticClass(), "Axis Arrows", "TAxisArrowToolEditor"},
      {&TDrawLineTool::StaticClass(), "Draw Line", "TDrawLineEdit"},
      {&TNearestTool::StaticClass(), "Nearest Point", "TNearestToolEdit"},
      {&TColorBandTool::StaticClass(), "Color Band", "TColorBandToolEditor"},
      {&TColorLineTool::StaticClass(), "Color Line", "TColorLineToolEditor"},
      {&TRotateTool::StaticClass(), "Rotate", "TRotateToolEditor"},
      {&TChartImageTool::StaticClass(), "Image", "TChartImageToolEditor"},
      {&TMarksTipTool::StaticClass(), "Mark Tips", "TMarksTipToolEdit"},
      {&TAnnotationTool::StaticClass(), "Annotation", "TAnnotationToolEdit"},
      {&TSeriesAnimationTool::StaticClass(), "Series Animation", "TSeriesAnimToolEditor"},
      {&TGridBandTool::StaticClass(), "Grid Band", "TGridBandToolEdit"},
      {&TAxisScrollTool::StaticClass(), "Axis Scroll", "TAxisToolEditor"},
      {&TRectangleTool::StaticClass(), "Rectangle", "TAnnotationToolEdit"},
      {&TClipSeriesTool::StaticClass(), "Clip Series", "TSeriesToolEditor"},
      {&TDragPointTool::StaticClass(), "Drag Point", "TDragPointToolEdit"},
      {&TDataTableTool::StaticClass(), "Data Table", "TDataTableEditor"},
  };
  // Starting at -1 makes the first row need an index of at least 0, so a lookup giving -1 fails
  // even there.
  int previous = -1;
  for (const Row& r : rows) {
    const int index = ToolTypeRegistry()->IndexOf(r.Class);
    EXPECT_GT(index, previous) << r.TypeName;  // in registration order
    previous = index;
    // Created without an owner, so the unique_ptr is what frees the component. With an owner
    // passed in as well, two parties would claim it.
    std::unique_ptr<TComponent> c(r.Class->CreateComponent(nullptr));
    auto* tool = dynamic_cast<TGrafCustomTool*>(c.get());
    ASSERT_NE(tool, nullptr) << r.TypeName;
    EXPECT_EQ(tool->ToolTypeName(), r.TypeName);
    EXPECT_EQ(tool->EditorFormClassName(), r.Editor);
  }
  RegisterChartToolClasses();  // a second start-up adds nothing
  // After the loop previous holds the index of the last row, the data table. A row appended to the
  // table above therefore means changing the class named here too.
  EXPECT_EQ(ToolTypeRegistry()->IndexOf(&TDataTableTool::StaticClass()), previous);
}

// Looks the events up through the class's property information rather than through the C++
// members, since a handler that exists as a member but is not published would not be found by
// name. The kind must be tkMethod, so a property of the same name but another type fails as well.
TEST(ChartToolsFrame, ToolsPublishTheirEvents) {
  struct Row {
    TClass Class;
    std::vector<const char*> Events;
  };
  const Row rows[] = {
      {&TNearestTool::StaticClass(), {"OnChange"}},
      {&TMarksTipTool::StaticClass(), {"OnCancelHint", "OnGetText"}},
      {&TColorLineTool::StaticClass(), {"OnBeginDragLine", "OnDragLine", "OnEndDragLine"}},
      {&TColorBandTool::StaticClass(), {"OnClick"}},
      {&TAnnotationTool::StaticClass(), {"OnClick"}},
      {&TRectangleTool::StaticClass(), {"OnClick", "OnDragged", "OnDragging", "OnResized", "OnResizing"}},
      {&TDrawLineTool::StaticClass(), {"OnDraggedLine", "OnDragLine", "OnNewLine", "OnSelect", "OnSelecting"}},
      {&TDragPointTool::StaticClass(), {"OnDragPoint"}},
      {&TAxisArrowTool::StaticClass(), {"OnClick"}},
      {&TRotateTool::StaticClass(), {"OnRotate"}},
      {&TSeriesAnimationTool::StaticClass(), {"OnStep"}},
  };
  for (const Row& r : rows)
    for (const char* e : r.Events) {
      const TPropInfo* p = r.Class->FindProperty(e);
      ASSERT_NE(p, nullptr) << r.Class->Name() << "." << e;
      EXPECT_EQ(p->Kind, tkMethod) << r.Class->Name() << "." << e;
    }
  // The annotation's Left and Top are published but left to its shape to store.
  for (const char* name : {"Left", "Top"}) {
    const TPropInfo* p = TAnnotationTool::StaticClass().FindProperty(name);
    ASSERT_NE(p, nullptr) << name;
    // Whether a property is stored is asked of an instance, not of the class, so a tool is needed
    // even for this lookup. It has no owner and no chart, and lives on the stack.
    TAnnotationTool annotation;
    EXPECT_FALSE(p->IsStored(&annotation)) << name;
  }
  // Set through the published property, the handler is the tool's.
  TNearestTool tool;
  int changes = 0;
  {
    const TPropInfo* p = TNearestTool::StaticClass().FindProperty("OnChange");
    // std::any keeps the exact type it is given. The lambda is therefore converted to TNotifyEvent
    // first; put in bare, it would be held as its own closure type, which a cast back to
    // TNotifyEvent does not match.
    p->SetMethod(&tool, std::any(TNotifyEvent([&](TObject*) { ++changes; })));
  }
  // Asserted before the call, because calling an empty std::function throws and would hide the
  // real failure, a handler that was not set.
  ASSERT_TRUE(static_cast<bool>(tool.OnChange));
  tool.OnChange(&tool);
  EXPECT_EQ(changes, 1);
}

// Two colour lines lie on the same value, so a press on that pixel could grab either one. The tool
// added first must win, and once it is inactive the same press must reach the second.
TEST(ChartToolsFrame, InactiveToolsGetNothingAndTheFirstConsumerStopsAPress) {
  TToolChart t;
  const int y = t.chart.ChartAreaCenterY;
  auto* first = t.Add<TColorLineTool>();
  first->SetAxis(t.chart.LeftAxis());
  // The value is derived from the pixel, so the line passes exactly through the centre of the
  // chart rectangle, where the presses below land.
  first->SetValue(t.chart.LeftAxis()->PixelToValue(y));
  auto* second = t.Add<TColorLineTool>();
  second->SetAxis(t.chart.LeftAxis());
  second->SetValue(first->Value());
  t.chart.Pass();
  MouseDown(&t.chart, mbLeft, t.chart.ChartAreaCenterX, y);
  EXPECT_TRUE(first->Dragging);
  EXPECT_FALSE(second->Dragging);  // the first consumed the press
  // The release ends the drag before the next part. Without it the first line would still be
  // dragging when it is made inactive.
  MouseUp(&t.chart, mbLeft, t.chart.ChartAreaCenterX, y);

  t.chart.Pass();
  // Counted with both tools active as the base for the comparison below. The tools are at the same
  // value and differ in nothing else, so the drop of 2 can be put down to the tool switched off.
  const size_t both = t.chart.Rec->CallsOf("HorizontalLine3D", 0).size();
  first->SetActive(false);
  t.chart.Pass();
  // The inactive line drew neither its back nor its front part.
  EXPECT_EQ(t.chart.Rec->CallsOf("HorizontalLine3D", 0).size(), both - 2);
  MouseDown(&t.chart, mbLeft, t.chart.ChartAreaCenterX, y);
  EXPECT_FALSE(first->Dragging);
  EXPECT_TRUE(second->Dragging);
  MouseUp(&t.chart, mbLeft, t.chart.ChartAreaCenterX, y);
}

// Setters must compare with the stored value before they mark the chart dirty. For the table this
// matters most: it sets its own position while painting, and a setter that repainted regardless
// would ask for a new paint from within each paint.
TEST(ChartToolsFrame, SettingAStoredValueAgainDoesNotRepaint) {
  TToolChart t;
  auto* line = t.Add<TColorLineTool>();
  line->SetAxis(t.chart.BottomAxis());
  line->SetValue(5);
  auto* table = t.Add<TDataTableTool>();
  t.chart.Pass();
  // Clears what construction and the pass have recorded, so the counts below cover the setter
  // calls alone.
  t.chart.Rec->Clear();
  line->SetValue(5);
  // False is the value the line already has, so this call is a repeat as well, though no earlier
  // line of the test sets it.
  line->SetDrawBehind(false);
  table->SetTop(table->Top());  // the table writes Top at every paint
  table->SetLeft(table->Left());
  EXPECT_EQ(t.chart.Rec->Count("MarkDirty"), 0);
  // The counterpart of the zero above: a changed value marks the chart dirty exactly once. Without
  // this step a recorder that logged no MarkDirty at all would also pass.
  line->SetValue(6);
  EXPECT_EQ(t.chart.Rec->Count("MarkDirty"), 1);
}

// ---- Cursor ---------------------------------------------------------------------------------------

TEST(CursorTool, PlacedAtTheCentreAtTheFirstPaintReportingIndexMinusOne) {
  // No series is added, so the cursor has to take its place from the axes alone.
  TSeriesTestChart chart;
  RegisterChartToolClasses();
  auto* cursor = new TCursorTool(&chart);
  chart.Tools()->AddTool(cursor);
  std::vector<int> indices;
  // Set before the first pass, since that pass is what places the cursor and fires the event. The
  // last argument is the point index, and -1 says that no point is involved.
  cursor->OnChange = [&](TCursorTool*, int, int, double, double, TChartSeries*, int i) { indices.push_back(i); };
  chart.Pass();
  TChartAxis* h = chart.BottomAxis();
  TChartAxis* v = chart.LeftAxis();
  // The centre is the integer middle of the axis ends in pixels. From 40 to 361, for example, the
  // result is 200, not 200.5.
  EXPECT_EQ(cursor->CursorX(), (h->StartPixel + h->EndPixel) / 2);
  EXPECT_EQ(cursor->CursorY(), (v->StartPixel + v->EndPixel) / 2);
  ASSERT_EQ(indices, std::vector<int>{-1});
  chart.Pass();
  // A second paint keeps the position already set and reports nothing, so the list still holds the
  // single -1.
  EXPECT_EQ(indices.size(), 1u);
  // Both lines in XOR over the finished chart.
  const auto h3 = chart.Rec->CallsOf("HorizontalLine");
  ASSERT_FALSE(h3.empty());
  EXPECT_EQ(h3.back().PenMode, pmXor);
}

// Tests both sides of the grab tolerance, above and below the line, by pressing beside it and
// seeing whether a drag moves it. Each case builds its own chart because a successful drag changes
// the cursor.
TEST(CursorTool, APressThreePixelsOffALineGrabsItFourDoNot) {
  struct Case {
    int Offset;
    bool Grabs;
  };
  for (const Case c : {Case{3, true}, Case{-3, true}, Case{4, false}, Case{-4, false}}) {
    TToolChart t;
    auto* cursor = t.Add<TCursorTool>();
    // With the horizontal line alone, the press can only match by its Y distance. The cursor
    // starts at the centre, so a vertical line would run close to the pressed X and could be
    // grabbed whatever the Y offset.
    cursor->SetStyle(cssHorizontal);
    t.chart.Pass();
    const int x = t.chart.ChartAreaCenterX, y = cursor->CursorY();
    const double before = cursor->YValue;
    MouseDown(&t.chart, mbLeft, x, y + c.Offset);
    MouseMove(&t.chart, x, y + 20);
    MouseUp(&t.chart, mbLeft, x, y + 20);
    if (c.Grabs) {
      // The line goes to the mouse and does not keep the offset of the press. Grabbed 3 pixels
      // below and released at y + 20, it lies at y + 20, not at y + 17.
      EXPECT_EQ(cursor->CursorY(), y + 20) << c.Offset;
      EXPECT_NEAR(cursor->YValue, t.chart.LeftAxis()->PixelToValue(y + 20), 1e-9);
    } else {
      // Compared exactly, not with a tolerance: a press that grabs nothing must not write the
      // value at all, not even the same value converted to pixels and back.
      EXPECT_EQ(cursor->YValue, before) << c.Offset;
    }
  }
}

// The mouse moves twice near point 3, at different pixels. The cursor must take the point's values
// rather than the mouse's, and report the point when it becomes the snapped one, not again on the
// second move.
TEST(CursorTool, SnapFollowsTheNearestPointAndReportsEachNewPointOnce) {
  TToolChart t;
  auto* cursor = t.Add<TCursorTool>();
  cursor->SetSeries(t.series);
  cursor->SetSnap(true);
  cursor->SetFollowMouse(true);
  std::vector<int> snaps;
  // In place before the first pass, so a snap reported by painting alone would show up in the list
  // and fail the comparison below.
  cursor->OnSnapChange = [&](TCursorTool*, int, int, double, double, TChartSeries*, int i) { snaps.push_back(i); };
  t.chart.Pass();
  const int px = t.series->PointXPixel(3), py = t.series->PointYPixel(3);
  MouseMove(&t.chart, px + 2, py - 1);
  MouseMove(&t.chart, px + 1, py + 1);
  EXPECT_EQ(snaps, std::vector<int>{3});
  // These are the data values of point 3 and are compared exactly. Values worked back from the
  // mouse pixel, 2 or 1 beside the point, would not come out as 3 and 30.
  EXPECT_EQ(cursor->XValue, 3);
  EXPECT_EQ(cursor->YValue, 30);
}

// ---- Colour line ------------------------------------------------------------------------------------

TEST(ColorLineTool, GrabsTwoPixelsOffNotThree) {
  // A new chart for each offset, so that a drag from one case cannot shift the line or leave it
  // grabbed in the next. The limit is inclusive: an offset of 2 grabs, 3 does not.
  for (int offset : {0, 2, -2, 3, -3}) {
    TToolChart t;
    auto* line = t.Add<TColorLineTool>();
    line->SetAxis(t.chart.BottomAxis());
    line->SetValue(5);
    t.chart.Pass();
    const int p = t.chart.BottomAxis()->ValueToPixel(5);
    MouseDown(&t.chart, mbLeft, p + offset, t.chart.ChartAreaCenterY);
    EXPECT_EQ(line->Dragging, std::abs(offset) <= 2) << offset;
    MouseUp(&t.chart, mbLeft, p + offset, t.chart.ChartAreaCenterY);
  }
  TToolChart t;  // the line's extension outside the chart rectangle is not the line
  auto* line = t.Add<TColorLineTool>();
  line->SetAxis(t.chart.BottomAxis());
  line->SetValue(5);
  t.chart.Pass();
  // Asks Clicked directly with the X of the line itself, so that the Y below the chart rectangle
  // is the one reason for the refusal.
  EXPECT_FALSE(line->Clicked(t.chart.BottomAxis()->ValueToPixel(5), t.chart.ChartArea.Bottom + 3));
}

// Follows one drag through its phases: during the moves the value and OnDragLine keep up with the
// mouse while the line is redrawn by itself, and the release fires OnEndDragLine once.
TEST(ColorLineTool, DraggingMovesTheValueAndRepaintsOnceAtTheRelease) {
  TToolChart t;
  auto* line = t.Add<TColorLineTool>();
  line->SetAxis(t.chart.BottomAxis());
  line->SetValue(5);
  int drags = 0, ends = 0;
  line->OnDragLine = [&](TObject*) { ++drags; };
  line->OnEndDragLine = [&](TObject*) { ++ends; };
  t.chart.Pass();
  TChartAxis* axis = t.chart.BottomAxis();
  const int p = axis->ValueToPixel(5), y = t.chart.ChartAreaCenterY;
  // The pass has already drawn the line, so the record is cleared here. What remains to be counted
  // is drawn by the mouse events.
  t.chart.Rec->Clear();
  MouseDown(&t.chart, mbLeft, p, y);
  MouseMove(&t.chart, p + 10, y);
  MouseMove(&t.chart, p + 20, y);
  EXPECT_EQ(drags, 2);
  // The value is already the new one before the release, so an OnDragLine handler can read the
  // current position.
  EXPECT_NEAR(line->Value(), axis->PixelToValue(p + 20), 1e-9);
  // Erased and drawn in not-XOR, no repaint yet (a flat chart draws only the
  // back part during the drag: the front one lies on it).
  const auto lines = t.chart.Rec->CallsOf("VerticalLine3D", 0);
  // Two moves, each erasing the line at its old place and drawing it at the new one, give 2 * 2 =
  // 4 calls. Not-XOR makes this work: drawing the same line twice restores the pixels beneath. An
  // odd number of calls would leave a line behind or miss one.
  ASSERT_EQ(lines.size(), 4u);
  for (const TCanvasCall& c : lines) EXPECT_EQ(c.PenMode, pmNotXor);
  // A repaint of the chart would draw rectangles again, so none recorded means that the chart
  // itself was not redrawn between press and release.
  EXPECT_EQ(t.chart.Rec->Count("Rectangle"), 0);
  MouseUp(&t.chart, mbLeft, p + 20, y);
  EXPECT_EQ(ends, 1);
  EXPECT_FALSE(line->Dragging);
}

// The dragged line is drawn with the tool's own pen, whatever the chart's
// background: a pen mixed with a yellow or silver back would come out in
// another colour than the line painted at the release.
TEST(ColorLineTool, DraggedLineTakesThePensOwnColourOverAnyBackground) {
  struct Case {
    TColor Pen;
    TColor Back;           // the back wall's colour
    bool WallTransparent;  // then the chart's colour is the background
  };
  // The last case uses a colour that is no named constant, over black, so that a result which
  // happens to fit the pure colours does not pass for the rule.
  const Case cases[] = {
      {clRed, clWhite, false}, {clRed, clYellow, false}, {clBlue, clSilver, true}, {TColor(0x336699), clBlack, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.Pen) + " over " + std::to_string(c.Back));
    TToolChart t;
    t.chart.BackWall()->SetColor(c.Back);
    t.chart.BackWall()->SetTransparent(c.WallTransparent);
    // With a transparent wall the chart's own colour shows through, so the background is set
    // there. Leaving it out would test this case over the chart's default colour instead.
    if (c.WallTransparent) t.chart.SetColor(c.Back);
    auto* line = t.Add<TColorLineTool>();
    line->SetAxis(t.chart.BottomAxis());
    line->SetValue(5);
    line->Pen()->SetColor(c.Pen);
    t.chart.Pass();
    const int p = t.chart.BottomAxis()->ValueToPixel(5), y = t.chart.ChartAreaCenterY;
    t.chart.Rec->Clear();
    MouseDown(&t.chart, mbLeft, p, y);
    MouseMove(&t.chart, p + 10, y);
    const auto lines = t.chart.Rec->CallsOf("VerticalLine3D", 0);
    ASSERT_EQ(lines.size(), 2u);  // erased at the old place, drawn at the new one
    for (const TCanvasCall& call : lines) {
      EXPECT_EQ(call.PenColor, c.Pen);
      EXPECT_EQ(call.PenMode, pmNotXor);
    }
    MouseUp(&t.chart, mbLeft, p + 10, y);
  }
}

// The position is limited to the axis range when drawing, but the stored value is not. With the
// value 8 and the axis showing 0 to 4, the line is drawn at the pixel of 4 while Value stays 8.
// Storing the limited value would leave the line at 4 after zooming out again.
TEST(ColorLineTool, KeepsItsValueAcrossZoomingDrawingAtTheAxisEnd) {
  TToolChart t;
  auto* line = t.Add<TColorLineTool>();
  line->SetAxis(t.chart.BottomAxis());
  line->SetValue(8);
  t.chart.BottomAxis()->SetRange(0, 4);  // zoomed in: 8 lies beyond the axis
  t.chart.Pass();
  EXPECT_EQ(line->Value(), 8);
  const auto drawn = t.chart.Rec->CallsOf("VerticalLine3D", 0);
  ASSERT_FALSE(drawn.empty());
  EXPECT_EQ(drawn.back().Arg(0), t.chart.BottomAxis()->ValueToPixel(4));
  t.chart.BottomAxis()->SetRange(0, 10);  // zoomed out again
  t.chart.Pass();
  EXPECT_EQ(t.chart.Rec->CallsOf("VerticalLine3D", 0).back().Arg(0), t.chart.BottomAxis()->ValueToPixel(8));
}

// ---- Colour band and grid band -------------------------------------------------------------------

TEST(ColorBandTool, ExchangedValuesGiveTheSameBandAndABandOutsideIsNotDrawn) {
  // The bounds are computed from the lower and the higher of the two values, whichever property
  // holds them. The rectangle is read right after the setters, without a pass, so it must follow
  // the values at once and not wait for a paint.
  TToolChart t;
  auto* band = t.Add<TColorBandTool>();
  band->SetAxis(t.chart.BottomAxis());
  band->SetStartValue(2);
  band->SetEndValue(4);
  t.chart.Pass();
  const TRect a = band->BoundsRect();
  band->SetStartValue(4);
  band->SetEndValue(2);
  EXPECT_EQ(band->BoundsRect(), a);
  EXPECT_EQ(a.Left, t.chart.BottomAxis()->ValueToPixel(2));
  EXPECT_TRUE(band->Clicked((a.Left + a.Right) / 2, t.chart.ChartAreaCenterY));
  band->SetStartValue(20);
  band->SetEndValue(30);
  // The axis runs from 0 to 10, so a band from 20 to 30 has no part in view. The result is an
  // empty rectangle at the origin, not one squeezed onto the axis end, and a click on it finds
  // nothing.
  EXPECT_EQ(band->BoundsRect(), TRect(0, 0, 0, 0));
  EXPECT_FALSE(band->Clicked(t.chart.ChartAreaCenterX, t.chart.ChartAreaCenterY));
}

// The band's edge is a colour line of its own that passes its value on to the band. No DragRepaint
// is set here, so the test also fixes that the start edge is created with it on: the band has to
// follow at each move, before the release.
TEST(ColorBandTool, DraggingTheStartEdgeMovesStartValue) {
  TToolChart t;
  auto* band = t.Add<TColorBandTool>();
  band->SetAxis(t.chart.BottomAxis());
  band->SetStartValue(2);
  band->SetEndValue(6);
  band->SetResizeStart(true);
  t.chart.Pass();
  TChartAxis* axis = t.chart.BottomAxis();
  const int x = axis->ValueToPixel(2), y = t.chart.ChartAreaCenterY;
  // One pixel off is still inside the edge's grab tolerance. As the edge goes to the mouse, the
  // value expected after the move is that of x + 20, not x + 19.
  MouseDown(&t.chart, mbLeft, x + 1, y);
  MouseMove(&t.chart, x + 20, y);
  EXPECT_NEAR(band->StartValue(), axis->PixelToValue(x + 20), 1e-9);
  MouseMove(&t.chart, x + 40, y);
  EXPECT_NEAR(band->StartValue(), axis->PixelToValue(x + 40), 1e-9);
  MouseUp(&t.chart, mbLeft, x + 40, y);
  // Exactly 6: moving one edge must not write the other, not even with a rounded value.
  EXPECT_EQ(band->EndValue(), 6);
  EXPECT_EQ(t.chart.Tools()->Count(), 1);  // the edge lines stay out of the chart's tools
}

// The band follows a dragged edge on every move when that edge repaints
// while dragged; an edge drawn in XOR takes the band along only when the
// drag ends.
TEST(ColorBandTool, TheBandFollowsAnEdgeWhileDraggedOnlyWhenTheEdgeRepaints) {
  struct Case {
    bool Start;
    bool DragRepaint;
  };
  for (const Case c : {Case{true, true}, Case{true, false}, Case{false, true}, Case{false, false}}) {
    SCOPED_TRACE(testing::Message() << (c.Start ? "start" : "end") << " edge, DragRepaint " << c.DragRepaint);
    TToolChart t;
    auto* band = t.Add<TColorBandTool>();
    band->SetAxis(t.chart.BottomAxis());
    band->SetStartValue(2);
    band->SetEndValue(6);
    band->SetResizeStart(c.Start);
    band->SetResizeEnd(!c.Start);
    // StartLine and EndLine give the band's own edge tools, and the repaint setting is made on the
    // edge, not on the band.
    TColorLineTool* edge = c.Start ? band->StartLine() : band->EndLine();
    edge->SetDragRepaint(c.DragRepaint);
    t.chart.Pass();
    TChartAxis* axis = t.chart.BottomAxis();
    // Reads the band's value on the dragged side anew at each call. It is separate from
    // edge->Value(), and the test is about when the two agree.
    auto value = [&] { return c.Start ? band->StartValue() : band->EndValue(); };
    const double before = value();
    const int x = axis->ValueToPixel(before), y = t.chart.ChartAreaCenterY;
    MouseDown(&t.chart, mbLeft, x, y);
    MouseMove(&t.chart, x - 15, y);
    const double moved = axis->PixelToValue(x - 15);
    // The edge itself has moved in both modes. What DragRepaint decides is whether the band has
    // been told yet.
    EXPECT_NEAR(edge->Value(), moved, 1e-9);
    if (c.DragRepaint) EXPECT_NEAR(value(), moved, 1e-9);
    else EXPECT_EQ(value(), before);
    MouseUp(&t.chart, mbLeft, x - 15, y);
    // After the release both modes end in the same state, so an edge drawn in XOR delays the
    // change but does not lose it.
    EXPECT_NEAR(value(), moved, 1e-9);
    // The other edge stays where it was.
    EXPECT_EQ(c.Start ? band->EndValue() : band->StartValue(), c.Start ? 6 : 2);
  }
}

// Band1 and Band2 set as published properties take the whole grid band
// brush: back colour, gradient and transparency with the brush settings.
TEST(GridBandTool, SettingABandTakesItsBackColourGradientAndTransparency) {
  // Runs the same check on both bands, each with a fresh tool, since a setter for one could leave
  // out a setting that the other copies.
  for (const char* name : {"Band1", "Band2"}) {
    SCOPED_TRACE(name);
    TGridBandTool tool(nullptr);
    TGridBandBrush from;
    from.SetColor(clYellow);
    from.SetStyle(bsCross);
    from.SetBackColor(clRed);
    from.SetTransparency(40);
    from.Gradient()->SetVisible(true);
    from.Gradient()->SetStartColor(clBlue);
    // Set by the published name, so this goes through the setter registered for the property and
    // not through the tool's C++ interface. A setter that copied the plain brush settings alone
    // would lose the last four values set above.
    SetObjectProp(&tool, name, &from);
    TGridBandBrush* band = std::string(name) == "Band1" ? tool.Band1() : tool.Band2();
    EXPECT_EQ(band->Color(), clYellow);
    EXPECT_EQ(band->Style(), bsCross);
    EXPECT_EQ(band->BackColor(), clRed);
    EXPECT_EQ(band->Transparency(), 40);
    EXPECT_TRUE(band->Gradient()->Visible());
    EXPECT_EQ(band->Gradient()->StartColor(), clBlue);
  }
}

// Looks at the recorded drawing order and counts stripes by colour, so it needs no pixels: a
// yellow rectangle is a Band1 stripe and a dotted horizontal line is a grid line.
TEST(GridBandTool, PaintsAlternatingStripesBeforeTheGrid) {
  TToolChart t;
  auto* grid = t.Add<TGridBandTool>();
  grid->SetAxis(t.chart.LeftAxis());
  grid->Band1()->SetColor(clYellow);
  // Band2 is left clear so that the yellow rectangles are those of Band1 and the count below
  // covers one of the two alternating bands.
  grid->Band2()->SetStyle(bsClear);
  t.chart.Pass();
  const auto log = t.chart.Rec->CallsAt(0);
  int firstBand = -1, firstGrid = -1;
  for (size_t i = 0; i < log.size(); ++i) {
    if (firstBand < 0 && log[i].Op == "Rectangle" && log[i].BrushColor == clYellow) firstBand = static_cast<int>(i);
    if (firstGrid < 0 && log[i].Op == "HorizontalLine" && log[i].PenStyle == psDot) firstGrid = static_cast<int>(i);
  }
  ASSERT_GE(firstBand, 0);
  // If no grid line was recorded, the order cannot be wrong, so INT_MAX stands in and the
  // comparison holds.
  EXPECT_LT(firstBand, firstGrid < 0 ? INT_MAX : firstGrid);
  const size_t ticks = t.chart.LeftAxis()->TickPositions.size();
  int yellow = 0;
  for (const TCanvasCall& c : log) yellow += c.Op == "Rectangle" && c.BrushColor == clYellow;
  // Every other stripe: about half of the ticks' stripes.
  EXPECT_GE(yellow, static_cast<int>(ticks - 1) / 2);
  EXPECT_LE(yellow, static_cast<int>(ticks + 2) / 2);
}

// ---- Axis arrows, scroll, rectangle, rotate ------------------------------------------------------

TEST(AxisArrowTool, ArrowsScrollTheAxisByTenPercent) {
  struct Case {
    bool AtStart;
    bool Inverted;
    double Min, Max;
  };
  // Ten percent of a range of 100 is 10. The arrow at the start moves 0 to 100 to 10 to 110, the
  // one at the end moves it to -10 to 90, and ScrollInverted turns the start arrow's direction
  // round.
  for (const Case c : {Case{true, false, 10, 110}, Case{false, false, -10, 90}, Case{true, true, -10, 90}}) {
    TToolChart t;
    TChartAxis* axis = t.chart.BottomAxis();
    axis->SetRange(0, 100);
    auto* arrows = t.Add<TAxisArrowTool>();
    arrows->SetAxis(axis);
    arrows->SetScrollInverted(c.Inverted);
    int scrolls = 0;
    t.chart.OnScroll = [&](TObject*) { ++scrolls; };
    t.chart.Pass();
    // Five pixels inward from the axis end lies on the arrow, which points along the axis from
    // there.
    const int x = c.AtStart ? axis->StartPixel + 5 : axis->EndPixel - 5;
    Click(&t.chart, x, axis->AxisLinePos + 2);
    EXPECT_DOUBLE_EQ(axis->Minimum(), c.Min);
    EXPECT_DOUBLE_EQ(axis->Maximum(), c.Max);
    EXPECT_EQ(scrolls, 1);
    Click(&t.chart, x, axis->AxisLinePos + 3);  // 3 pixels beside the line: no arrow
    // Still the minimum after the first click, so the second click, one pixel further from the
    // axis line, has scrolled nothing.
    EXPECT_DOUBLE_EQ(axis->Minimum(), c.Min);
  }
}

// The range moves so that the value under the mouse goes along with it. Pixels grow downwards, so
// a drag down by the whole axis length brings the next higher range into view: 0 to 100 becomes
// 100 to 200, the same span.
TEST(AxisScrollTool, DraggingAVerticalAxisDownMovesItsRangeUp) {
  TToolChart t;
  TChartAxis* axis = t.chart.LeftAxis();
  axis->SetRange(0, 100);
  // No axis is given to the tool, so the one to scroll comes from the place of the press.
  t.Add<TAxisScrollTool>();
  t.chart.Pass();
  const int x = axis->AxisLinePos - 3, y = axis->StartPixel + 10;
  // Checks that the press will land on the left axis. If a change in layout moved the axis away,
  // the test would stop here instead of failing with puzzling range values.
  ASSERT_TRUE(axis->ContainsPoint(x, y));
  MouseDown(&t.chart, mbLeft, x, y);
  MouseMove(&t.chart, x, y + axis->AxisLength);
  MouseUp(&t.chart, mbLeft, x, y + axis->AxisLength);
  EXPECT_NEAR(axis->Minimum(), 100, 1e-9);
  EXPECT_NEAR(axis->Maximum(), 200, 1e-9);
}

TEST(RectangleTool, EdgesGrabWithinThreePixelsAndNeverCloserThanThree) {
  TToolChart t;
  auto* r = t.Add<TRectangleTool>();
  t.chart.Pass();
  const TRect b = r->Shape()->ShapeBox;  // 10,10 .. 59,59
  // EdgeAt gives 0 for the left edge and -1 for no edge. With the box starting at 10, X 13 is
  // still the edge and X 14 is not.
  EXPECT_EQ(r->EdgeAt(b.Left + 3, b.Top + 20), 0);
  EXPECT_EQ(r->EdgeAt(b.Left + 4, b.Top + 20), -1);
  // Dragging the right edge far to the left stops 3 pixels right of the left edge.
  MouseDown(&t.chart, mbLeft, b.Right - 1, b.Top + 20);
  MouseMove(&t.chart, b.Left - 30, b.Top + 20);
  MouseUp(&t.chart, mbLeft, b.Left - 30, b.Top + 20);
  // The mouse ended far beyond the left edge, at -20 for a box starting at 10, but Right stops at
  // 13. The box can therefore not turn inside out, and the left edge stays where it was because an
  // edge drag moves that edge alone.
  EXPECT_EQ(r->Shape()->ShapeBox.Right, b.Left + 3);
  EXPECT_EQ(r->Shape()->ShapeBox.Left, b.Left);
  // A press inside, away from the edges, moves the box.
  MouseDown(&t.chart, mbLeft, b.Left + 1, b.Top + 20);
  EXPECT_EQ(r->EdgeAt(b.Left + 1, b.Top + 20), 0);
  MouseUp(&t.chart, mbLeft, b.Left + 1, b.Top + 20);
}

// The angle follows the distance as a share of the chart's width, 90 degrees for the full width.
// From 345, half the width gives 390, which wraps to 30, and inverted it gives 300. The Y stays
// the same so that the elevation has no part in it.
TEST(RotateTool, HalfTheChartWidthTurnsBy45Degrees) {
  for (bool inverted : {false, true}) {
    TToolChart t;
    auto* rotate = t.Add<TRotateTool>();
    rotate->SetInverted(inverted);
    TView3DOptions* o = t.chart.View3DOptions();
    o->SetRotationFloat(345);
    const double before = o->RotationFloat();
    const int x = 50, y = 100, half = t.chart.Width() / 2;
    MouseDown(&t.chart, mbLeft, x, y);
    MouseMove(&t.chart, x + half, y);
    MouseUp(&t.chart, mbLeft, x + half, y);
    // The chart was flat, where a rotation cannot be seen, so the drag itself must switch to 3D
    // and leave the orthogonal view.
    EXPECT_TRUE(t.chart.View3D());
    EXPECT_FALSE(o->Orthogonal());
    if (!inverted) EXPECT_DOUBLE_EQ(o->RotationFloat(), before + 45 - 360);  // wraps past 360
    else EXPECT_DOUBLE_EQ(o->RotationFloat(), before - 45);
  }
  // Elevation stops at its limits where rotation wraps: 350 + 30 ends at 360, not at 20, and 280 -
  // 30 ends at 270, not at 250.
  EXPECT_EQ(NextElevationAngle(false, 30, 350), 360);
  EXPECT_EQ(NextElevationAngle(false, -30, 280), 270);
}

// ---- Draw line and drag point -------------------------------------------------------------------

TEST(DrawLineTool, DrawsSelectsAndMovesLinesInAxisValues) {
  // One tool goes through four gestures in turn: drawing a line, moving it, dragging one end, and
  // a selection that is refused. The steps build on each other, so the positions expected later
  // include the earlier moves.
  TToolChart t;
  auto* draw = t.Add<TDrawLineTool>();
  int newLines = 0;
  draw->OnNewLine = [&](TObject*) { ++newLines; };
  const int x0 = t.chart.ChartAreaCenterX - 40, y0 = t.chart.ChartAreaCenterY;
  Click(&t.chart, x0, y0);  // a click at one point draws nothing
  EXPECT_EQ(draw->Lines()->Count(), 0);
  MouseDown(&t.chart, mbLeft, x0, y0);
  MouseMove(&t.chart, x0 + 40, y0 - 20);
  MouseUp(&t.chart, mbLeft, x0 + 40, y0 - 20);
  ASSERT_EQ(draw->Lines()->Count(), 1);
  EXPECT_EQ(newLines, 1);
  TDrawLine* line = draw->Lines()->GetLine(0);
  // A newly drawn line is selected at once. The steps below depend on it, and the last one has to
  // set the selection back because of it.
  EXPECT_EQ(draw->Selected, line);
  EXPECT_NEAR(line->X0(), t.chart.BottomAxis()->PixelToValue(x0), 1e-9);
  // Paints the new line before the next press, so the hit test works with a chart whose line has
  // been drawn.
  t.chart.Pass();
  // Dragging the body moves both ends by the mouse delta.
  const TPoint mid{x0 + 20, y0 - 10};
  MouseDown(&t.chart, mbLeft, mid.X, mid.Y);
  MouseMove(&t.chart, mid.X + 10, mid.Y);
  MouseUp(&t.chart, mbLeft, mid.X + 10, mid.Y);
  EXPECT_NEAR(line->X0(), t.chart.BottomAxis()->PixelToValue(x0 + 10), 1e-9);
  // Moving by 10 takes the ends from x0 and x0 + 40 to x0 + 10 and x0 + 50. Both are moved by the
  // same distance, so the line keeps its length.
  EXPECT_NEAR(line->X1(), t.chart.BottomAxis()->PixelToValue(x0 + 50), 1e-9);
  // A press on the selected line's start handle drags only the start.
  t.chart.Pass();
  const double endX = line->X1();
  // Asks the tool for the handle's pixel instead of working it out from the earlier moves, since
  // the line is kept in axis values and converting them can round.
  const TPoint start = draw->ValueToScreen(line->StartPos());
  MouseDown(&t.chart, mbLeft, start.X + 2, start.Y - 2);
  MouseMove(&t.chart, start.X - 8, start.Y - 2);
  MouseUp(&t.chart, mbLeft, start.X - 8, start.Y - 2);
  // The press was 2 pixels right of the handle. Keeping that offset would put the end at start.X -
  // 10, but the end jumps to the mouse at start.X - 8.
  EXPECT_NEAR(line->X0(), t.chart.BottomAxis()->PixelToValue(start.X - 8), 1e-9);  // the end goes to the mouse
  EXPECT_EQ(line->X1(), endX);
  // A selection refused by OnSelecting starts no drag of that line.
  t.chart.Pass();
  MouseDown(&t.chart, mbLeft, x0, y0 + 50);
  MouseMove(&t.chart, x0 + 40, y0 + 50);
  MouseUp(&t.chart, mbLeft, x0 + 40, y0 + 50);
  ASSERT_EQ(draw->Lines()->Count(), 2);
  TDrawLine* second = draw->Lines()->GetLine(1);
  // Drawing the second line has selected it. The selection goes back to the first so that the
  // press below has to ask for a change, which OnSelecting then refuses.
  draw->Selected = line;
  draw->OnSelecting = [](TDrawLineTool*, TDrawLine*, bool& allow) { allow = false; };
  t.chart.Pass();
  const double x1Before = second->X0();
  // Halfway along the second line, away from its handles, so an allowed selection would go on to
  // drag the whole line.
  MouseDown(&t.chart, mbLeft, x0 + 20, y0 + 50);
  MouseMove(&t.chart, x0 + 30, y0 + 60);
  MouseUp(&t.chart, mbLeft, x0 + 30, y0 + 60);
  EXPECT_EQ(draw->Selected, line);
  EXPECT_EQ(second->X0(), x1Before);
}

// The mouse moves both ways, 30 across and 20 up, so a tool that ignored the drag style would
// change X as well.
TEST(DragPointTool, DsYChangesOnlyTheYValue) {
  TToolChart t;
  t.series->Pointer()->SetVisible(true);
  auto* drag = t.Add<TDragPointTool>();
  drag->SetSeries(t.series);
  drag->SetDragStyle(dsY);
  t.chart.Pass();
  const int px = t.series->PointXPixel(5), py = t.series->PointYPixel(5);
  MouseDown(&t.chart, mbLeft, px, py);
  // Confirms that the press took point 5 before the drag starts. Without the check a missed press
  // would show up as nothing more than an unchanged Y value.
  ASSERT_EQ(drag->DraggedIndex(), 5);
  MouseMove(&t.chart, px + 30, py - 20);
  MouseUp(&t.chart, mbLeft, px + 30, py - 20);
  // Exact, because with dsY the X value must not be written at all, not even after a trip through
  // pixels.
  EXPECT_EQ(t.series->XValue(5), 5);
  EXPECT_NEAR(t.series->YValue(5), t.chart.LeftAxis()->PixelToValue(py - 20), 1e-9);
}

// Covers the search both through mouse moves and through the static functions. The static calls
// work on the series as it now stands and need no tool.
TEST(NearestTool, FindsTheClosestShownNonNullPointLowerIndexFirst) {
  TToolChart t;
  auto* nearest = t.Add<TNearestTool>();
  nearest->SetSeries(t.series);
  int changes = 0;
  nearest->OnChange = [&](TObject*) { ++changes; };
  const int x3 = t.series->PointXPixel(3), x4 = t.series->PointXPixel(4);
  const int y3 = t.series->PointYPixel(3), y4 = t.series->PointYPixel(4);
  MouseMove(&t.chart, x3 + 1, y3);
  EXPECT_EQ(nearest->Point, 3);
  EXPECT_EQ(TNearestTool::GetNearestPoint(t.series, (x3 + x4) / 2 + ((x3 + x4) % 2), (y3 + y4) / 2), 3);
  // Giving a point the colour clNone turns it into a null point. It keeps its place in the list
  // and its values, so the indices of its neighbours do not change.
  t.series->SetPointColor(3, clNone);
  t.chart.Pass();
  // A null point is never found; its neighbours lie at the same distance: the lower index.
  EXPECT_EQ(TNearestTool::GetNearestPoint(t.series, x3, y3), 2);
  // With true as its last argument the search takes null points in as well, so at its own pixels
  // point 3 is found again.
  EXPECT_EQ(TNearestTool::NearestPointIndex(t.series, x3, y3, true), 3);
  t.chart.BottomAxis()->SetRange(20, 30);  // every point scrolled away
  t.chart.Pass();
  EXPECT_EQ(TNearestTool::GetNearestPoint(t.series, x3, y3), -1);
  // One change, from the single mouse move. The static searches fire no event, whatever they find.
  EXPECT_EQ(changes, 1);
}

// Tells two reasons for not scrolling apart. With a percentage of 0 the arrow takes no click at
// all, while a scroll refused by OnAllowScroll still counts as a click on the arrow but leaves the
// range alone and fires no OnScroll.
TEST(AxisArrowTool, NoScrollWithoutPercentOrWhenRefused) {
  TToolChart t;
  TChartAxis* axis = t.chart.BottomAxis();
  axis->SetRange(0, 100);
  auto* arrows = t.Add<TAxisArrowTool>();
  arrows->SetAxis(axis);
  int clicks = 0, scrolls = 0;
  arrows->OnClick = [&](TAxisArrowTool*, bool) { ++clicks; };
  t.chart.OnScroll = [&](TObject*) { ++scrolls; };
  t.chart.Pass();
  const int x = axis->StartPixel + 5, y = axis->AxisLinePos;
  arrows->SetScrollPercent(0);
  Click(&t.chart, x, y);
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(axis->Minimum(), 0);
  // Set to a known cursor first, so the hand seen afterwards must come from the move over the
  // arrow.
  t.chart.SetCursor(crDefault);
  MouseMove(&t.chart, x, y);
  EXPECT_EQ(t.chart.Cursor(), crHandPoint);  // the hover cursor still shows
  arrows->SetScrollPercent(10);
  t.chart.OnAllowScroll = [](TChartAxis*, double&, double&, bool& allow) { allow = false; };
  Click(&t.chart, x, y);
  EXPECT_EQ(axis->Minimum(), 0);
  EXPECT_EQ(scrolls, 0);
  // The one click counted is the second. The first, made with the percentage at 0, had already
  // been checked to fire nothing.
  EXPECT_EQ(clicks, 1);
}

// With clMaximum the line has no fixed value but takes the axis end whenever it is asked. A drag
// gives it a value of its own and changes the style to clCustom, as the line would otherwise jump
// back to the axis end.
TEST(ColorLineTool, StylesFollowTheAxisUntilADragAndAllowDragOffIgnoresTheMouse) {
  TToolChart t;
  TChartAxis* axis = t.chart.LeftAxis();
  auto* line = t.Add<TColorLineTool>();
  line->SetAxis(axis);
  line->SetStyle(clMaximum);
  axis->SetRange(0, 50);
  t.chart.Pass();
  EXPECT_EQ(line->LineValue(), 50);
  axis->SetRange(0, 80);
  // Read without a pass in between: LineValue is worked out from the axis at the call and not kept
  // from the last paint.
  EXPECT_EQ(line->LineValue(), 80);
  t.chart.Pass();
  const int p = axis->ValueToPixel(80), x = t.chart.ChartAreaCenterX;
  // One pixel off the line at the axis end, inside the tolerance of 2.
  MouseDown(&t.chart, mbLeft, x, p + 1);
  MouseMove(&t.chart, x, p + 30);
  MouseUp(&t.chart, mbLeft, x, p + 30);
  EXPECT_EQ(line->Style(), clCustom);
  EXPECT_NEAR(line->Value(), axis->PixelToValue(p + 30), 1e-9);
  line->SetAllowDrag(false);
  t.chart.SetCursor(crDefault);
  // The mouse is exactly on the line, where a line that can be dragged would change the cursor.
  // The press below is at the same place, so AllowDrag is the one thing that stops both.
  MouseMove(&t.chart, x, p + 30);
  EXPECT_EQ(t.chart.Cursor(), crDefault);
  MouseDown(&t.chart, mbLeft, x, p + 30);
  EXPECT_FALSE(line->Dragging);
  MouseUp(&t.chart, mbLeft, x, p + 30);
}

// ---- Mark tips, drag marks, annotation, image -------------------------------------------------

TEST(MarksTipTool, ShowsTheMarkTextOfThePointUnderTheMouse) {
  TToolChart t;
  t.series->Pointer()->SetVisible(true);
  auto* tips = t.Add<TMarksTipTool>();
  // The series itself uses smsLabel. To get its text the tool switches the series' mark style for
  // a moment, and it must put it back, or marks shown in the chart would change their text after a
  // hover.
  tips->SetStyle(smsValue);
  t.chart.Pass();
  const int px = t.series->PointXPixel(3), py = t.series->PointYPixel(3);
  MouseMove(&t.chart, px, py);
  EXPECT_EQ(t.chart.Hint(), "30");
  EXPECT_EQ(t.series->Marks()->Style(), smsLabel);  // the series' own style is back
  int cancels = 0;
  tips->OnCancelHint = [&](TObject*) { ++cancels; };
  MouseMove(&t.chart, px + 40, py + 60);  // empty space
  EXPECT_EQ(t.chart.Hint(), "");
  EXPECT_EQ(cancels, 1);
  // With a second tip tool, empty space cancels nothing (the other may be showing a tip).
  t.Add<TMarksTipTool>()->SetActive(false);
  MouseMove(&t.chart, px, py);
  MouseMove(&t.chart, px + 40, py + 60);
  EXPECT_EQ(t.chart.Hint(), "30");
  // On click only: a move shows nothing, a press does.
  tips->SetMouseAction(mtmClick);
  MouseMove(&t.chart, t.series->PointXPixel(5), t.series->PointYPixel(5));
  // The "30" left over from the step before is gone too, so the hint does not linger once the tool
  // waits for a click.
  EXPECT_EQ(t.chart.Hint(), "");
  MouseDown(&t.chart, mbLeft, t.series->PointXPixel(5), t.series->PointYPixel(5));
  MouseUp(&t.chart, mbLeft, t.series->PointXPixel(5), t.series->PointYPixel(5));
  EXPECT_EQ(t.chart.Hint(), "50");
  // The delay is the application's hint pause.
  tips->SetMouseDelay(123);
  EXPECT_EQ(Application->HintPause(), 123);
  // Application is shared by the whole test program, so the pause is set to 500 again. Otherwise
  // 123 would stay in force for the tests that run later.
  tips->SetMouseDelay(500);
}

// A mark has a box with the text and an arrow from the data point. Dragging moves the box by the
// mouse delta and marks the position as custom, while the arrow's start stays at the point.
TEST(DragMarksTool, APressOnAMarkDragsItsBoxButNotItsPoint) {
  TToolChart t;
  t.series->Marks()->SetVisible(true);
  t.series->Marks()->SetStyle(smsValue);
  t.Add<TDragMarksTool>();
  t.chart.Pass();
  TSeriesMarkPosition* p = t.series->Marks()->Positions()->PositionAt(4);
  ASSERT_NE(p, nullptr);
  // Copied before the drag, because p points at the live position, which the drag changes.
  const TPoint box = p->LeftTop, from = p->ArrowFrom;
  const int x = box.X + p->Width / 2, y = box.Y + p->Height / 2;
  // Marks of neighbouring points may overlap. This makes sure that the centre of the box belongs
  // to mark 4 and to no other mark lying over it.
  ASSERT_EQ(t.series->Marks()->MarkAtPoint(x, y), 4);
  MouseDown(&t.chart, mbLeft, x, y);
  MouseMove(&t.chart, x + 7, y - 5);
  MouseUp(&t.chart, mbLeft, x + 7, y - 5);
  EXPECT_TRUE(p->Custom);
  EXPECT_EQ(p->LeftTop.X, box.X + 7);
  EXPECT_EQ(p->LeftTop.Y, box.Y - 5);
  EXPECT_EQ(p->ArrowFrom, from);
}

TEST(AnnotationTool, BoxLayoutFollowsTextUnitsAndCallout) {
  TToolChart t;
  auto* a = t.Add<TAnnotationTool>();
  // The expected sizes are measured with the annotation's font on the canvas the chart itself
  // uses, so they hold whatever font the machine supplies.
  t.chart.PanelCanvas()->ApplyFont(a->Shape()->Font());
  const int lineH = t.chart.PanelCanvas()->TextHeight("W");
  const int blankW = t.chart.PanelCanvas()->TextWidth(" ");
  int lines, x, y;
  TRect box;
  a->CalcLayout(lines, x, y, box);  // empty text: a box for one blank
  EXPECT_EQ(lines, 1);
  EXPECT_EQ(box, TRect(6, 8, 6 + blankW + 6, 8 + lineH + 4));
  a->SetText(std::string("one") + LineSeparator + "two" + LineSeparator + "three");
  a->CalcLayout(lines, x, y, box);
  EXPECT_EQ(lines, 3);
  // Each line adds one line height, and the margin of 4 is added once. With a line height of 13,
  // three lines give 43.
  EXPECT_EQ(box.Bottom - box.Top, 3 * lineH + 4);
  a->SetPositionUnits(muPercent);
  a->SetLeft(50);
  a->SetTop(50);
  a->CalcLayout(lines, x, y, box);
  // With muPercent, Left and Top are shares of the chart's size: 50 on a chart 400 wide means X
  // 200.
  EXPECT_EQ(x, t.chart.Width() / 2);
  EXPECT_EQ(y, t.chart.Height() / 2);
  a->SetWidth(80);
  // An explicit width switches the automatic size off by itself. If it did not, the next layout
  // would fit the box to its text again and the 80 would be lost.
  EXPECT_FALSE(a->AutoSize());
  // A callout target straight below the box starts at the middle of its bottom edge.
  EXPECT_EQ(AnnotationCalloutAnchor({10, 10, 50, 30}, {30, 90}), TPoint(30, 30));
  // A target to the left starts at the middle of the left edge in the same way: the box spans Y 10
  // to 30, so the anchor is (10, 20).
  EXPECT_EQ(AnnotationCalloutAnchor({10, 10, 50, 30}, {0, 20}), TPoint(10, 20));
}

TEST(ChartImageTool, ThePictureCoversTheSeriesRangeOnly) {
  TToolChart t;
  // A second series covering just part of the axes, X 1 to 2 and Y 20 to 60. The fixture's own
  // series spans the full axes, so with it a picture over the whole chart would look the same as
  // one over the series.
  auto* s = new TLineSeries(&t.chart);
  s->SetParentChart(&t.chart);
  s->AddXYPoint(1, 20);
  s->AddXYPoint(2, 60);
  auto* image = t.Add<TChartImageTool>();
  t.chart.Pass();
  EXPECT_EQ(t.chart.Rec->Count("StretchDraw"), 0);  // an empty picture draws nothing
  // Giving the bitmap a size is what makes the picture count as non-empty; its content does not
  // matter here.
  image->Picture()->Bitmap()->SetSize(4, 4);
  image->SetSeries(s);
  t.chart.Pass();
  const auto draws = t.chart.Rec->CallsOf("StretchDraw", 0);
  ASSERT_EQ(draws.size(), 1u);
  TChartAxis* h = t.chart.BottomAxis();
  EXPECT_EQ(draws[0].Arg(0), h->ValueToPixel(1));
  EXPECT_EQ(draws[0].Arg(2), h->ValueToPixel(2));  // a tenth of the axis 0..10
  // The top of the picture is the highest Y value, 60, since pixels grow downwards.
  EXPECT_EQ(draws[0].Arg(1), t.chart.LeftAxis()->ValueToPixel(60));
}

// The tool has to listen to its picture, not just to its own setter: the second half changes the
// bitmap inside the picture without telling the tool.
TEST(ChartImageTool, APictureChangedInPlaceRepaints) {
  TToolChart t;
  auto* image = t.Add<TChartImageTool>();
  t.chart.Pass();
  t.chart.Rec->Clear();
  TBitmap bitmap(4, 4);
  image->Picture()->SetGraphic(&bitmap);
  EXPECT_EQ(t.chart.Rec->Count("MarkDirty"), 1);
  t.chart.Pass();
  t.chart.Rec->Clear();
  image->Picture()->Bitmap()->SetSize(8, 8);
  // At least one rather than exactly one, since a resize may report more than one change. What
  // matters is that the chart hears of it.
  EXPECT_GE(t.chart.Rec->Count("MarkDirty"), 1);
}

// ---- Figures on the retained surface -------------------------------------------------------------

struct TShownChart {
  TShownChart() {
    RegisterChartToolClasses();
    // The form owns the chart, and the chart owns the series and the tools, so freeing the form
    // frees them all.
    form = std::make_unique<TForm>(nullptr);
    form->SetBounds(0, 0, 460, 320);
    chart = new TChart(form.get());
    chart->SetParent(form.get());
    chart->SetBounds(0, 0, 400, 280);
    chart->SetView3D(false);
    chart->Legend()->SetVisible(false);
    chart->Zoom()->SetAllow(false);
    chart->SetAllowPanning(pmNone);
    series = new TLineSeries(chart);
    series->SetParentChart(chart);
    for (int i = 0; i <= 10; ++i) series->AddXYPoint(i, (i % 3) * 10);
    // Counts full renders of the chart. The tests below compare this number before and after mouse
    // moves, to tell figures drawn straight onto the surface from a redraw of the whole chart.
    chart->OnAfterDraw = [this](TObject*) { ++renders; };
    form->Show();
    ProcessEvents();
    // Reads one pixel after the events have been handled, so that the surface has its first
    // picture before a test takes its count of renders.
    SurfacePixel(chart, 0, 0);
  }
  // The form goes first, while renders still exists, because the chart's OnAfterDraw handler holds
  // this object. The events still queued are then handled here and do not run into the next test.
  ~TShownChart() {
    form.reset();
    ProcessEvents();
  }
  // Copies the whole surface, row by row, so that two states can be compared pixel for pixel. A
  // mark left anywhere by an incomplete erase makes the comparison fail.
  std::vector<TColor> Picture() {
    std::vector<TColor> p;
    for (int y = 0; y < chart->Height(); ++y)
      for (int x = 0; x < chart->Width(); ++x) p.push_back(SurfacePixel(chart, x, y));
    return p;
  }
  std::unique_ptr<TForm> form;
  TChart* chart;
  TLineSeries* series;
  int renders = 0;
};

TEST(TransientFigures, ComeAndGoOnTheSurfaceWithoutARender) {
  {  // cursor lines following the mouse
    TShownChart s;
    auto* cursor = new TCursorTool(s.chart);
    s.chart->Tools()->AddTool(cursor);
    cursor->SetFollowMouse(true);
    s.chart->Invalidate();
    ProcessEvents();
    // Taken after the repaint caused by adding the tool has been handled. From here on the count
    // must stay the same.
    const int r = s.renders;
    ASSERT_GE(r, 1);
    const int cx = s.chart->ChartAreaCenterX + 30, cy = s.chart->ChartAreaCenterY + 20;
    // The sample lies 7 pixels below the mouse, so the vertical cursor line crosses it and the
    // horizontal one does not.
    const TColor at = SurfacePixel(s.chart, cx, cy + 7);
    MouseMove(s.chart, cx, cy);
    EXPECT_NE(SurfacePixel(s.chart, cx, cy + 7), at);  // the vertical line passes there
    // Only X changes. The horizontal line stays at its height, and the sample pixel tells whether
    // the vertical line was erased.
    MouseMove(s.chart, cx - 20, cy);
    EXPECT_EQ(SurfacePixel(s.chart, cx, cy + 7), at);  // erased where it was
    EXPECT_EQ(s.renders, r);
  }
  {  // the nearest marker, drawn and erased in not-XOR
    TShownChart s;
    auto* nearest = new TNearestTool(s.chart);
    s.chart->Tools()->AddTool(nearest);
    nearest->SetSeries(s.series);
    // With FullRepaint on, a new nearest point would redraw the chart. Off, the marker is drawn
    // and erased on the surface, which is what this block tests.
    nearest->SetFullRepaint(false);
    nearest->SetDrawLine(false);
    nearest->SetStyle(hsRectangle);
    nearest->Pen()->SetStyle(psSolid);
    nearest->Pen()->SetColor(clRed);
    s.chart->Invalidate();
    ProcessEvents();
    const int r = s.renders;
    const auto before = s.Picture();
    const int px = s.series->PointXPixel(4), py = s.series->PointYPixel(4);
    MouseMove(s.chart, px + 1, py + 1);
    EXPECT_EQ(nearest->Point, 4);
    EXPECT_NE(s.Picture(), before);
    // Leaving the chart must both forget the point and take the marker away. The full comparison
    // below holds because a second drawing in not-XOR undoes the first exactly.
    MouseLeave(s.chart);
    EXPECT_EQ(nearest->Point, -1);
    EXPECT_EQ(s.Picture(), before);
    EXPECT_EQ(s.renders, r);
  }
  {  // the rubber line of a new line
    TShownChart s;
    s.chart->Tools()->AddTool(new TDrawLineTool(s.chart));
    s.chart->Invalidate();
    ProcessEvents();
    const int r = s.renders;
    const auto before = s.Picture();
    const int x = s.chart->ChartAreaCenterX, y = s.chart->ChartAreaCenterY;
    MouseDown(s.chart, mbLeft, x, y);
    MouseMove(s.chart, x + 60, y + 30);
    EXPECT_NE(s.Picture(), before);
    // The rubber line shrinks to a single point. A line of no length may still set its start
    // pixel, so one differing pixel is allowed below.
    MouseMove(s.chart, x, y);  // back to a single point
    MouseMove(s.chart, x, y);
    auto after = s.Picture();
    int differing = 0;
    for (size_t i = 0; i < before.size(); ++i) differing += after[i] != before[i];
    EXPECT_LE(differing, 1);  // at most the start pixel itself
    EXPECT_EQ(s.renders, r);
    MouseUp(s.chart, mbLeft, x, y);
  }
  {  // the rotation box of a 3D chart
    TShownChart s;
    s.chart->SetView3D(true);
    auto* rotate = new TRotateTool(s.chart);
    s.chart->Tools()->AddTool(rotate);
    rotate->Pen()->SetVisible(true);
    s.chart->Invalidate();
    ProcessEvents();
    const int r = s.renders;
    const auto before = s.Picture();
    MouseDown(s.chart, mbLeft, 100, 100);
    MouseMove(s.chart, 140, 90);
    ProcessEvents();
    EXPECT_NE(s.Picture(), before);
    // Calls the tool's own drawing a second time to test that it undoes itself. The tool is still
    // in the middle of its drag, so this must not change what it remembers of the box.
    rotate->DrawOutline();  // drawing it again takes it away
    EXPECT_EQ(s.Picture(), before);
    EXPECT_EQ(s.renders, r);
    // Puts the box back before the release. The tool counts on it being on the surface, and
    // erasing a box that is not there would draw one instead.
    rotate->DrawOutline();
    MouseUp(s.chart, mbLeft, 140, 90);
    ProcessEvents();
    SurfacePixel(s.chart, 0, 0);
    // The turned chart is rendered once, when the drag ends. The moves have shown nothing but the
    // box.
    EXPECT_EQ(s.renders, r + 1);  // one render at the release
  }
}

// ---- Data table ---------------------------------------------------------------------------------

struct TTableChart {
  // Series k holds (k + 1) * 10 + i at point i: 10 to 14, 20 to 24, 30 to 34. No value occurs
  // twice, so a text found in the table names both its row and its column.
  explicit TTableChart(int Series = 3) {
    RegisterChartToolClasses();
    for (int k = 0; k < Series; ++k) {
      auto* s = new TLineSeries(&chart);
      s->SetParentChart(&chart);
      for (int i = 0; i < 5; ++i) s->AddXYPoint(i, (k + 1) * 10 + i);
    }
    // A step of 1 matches the spacing of the points, so each point has its own label and table
    // column.
    chart.BottomAxis()->SetIncrement(1);
    table = new TDataTableTool(&chart);
    chart.Tools()->AddTool(table);
    chart.Pass();
  }
  TSeriesTestChart chart;
  TDataTableTool* table;
};

TEST(DataTableTool, ThreeSeriesGiveThreeRowsBelowTheAxisLabels) {
  TTableChart t;
  TChartAxis* axis = t.chart.BottomAxis();
  t.chart.PanelCanvas()->ApplyFont(t.table->Font());
  // The row height is one text line in the table's font. The font must be applied first, since the
  // canvas still has the one last drawn with.
  const int c = t.chart.PanelCanvas()->TextHeight("W");
  EXPECT_EQ(t.table->Top(), axis->AxisLinePos);
  EXPECT_EQ(t.table->RowPosition(-1), axis->AxisLinePos + c + 10);
  // The values of each series in its row, centred under the labels.
  for (int k = 0; k < 3; ++k)
    for (int i = 0; i < 5; ++i) {
      const std::string text = std::to_string((k + 1) * 10 + i);
      bool found = false;
      for (const TCanvasCall& call : t.chart.Rec->CallsOf("TextOut"))
        if (call.Text == text && call.Arg(1) == axis->AxisLinePos + c * (k + 1) + 10) {
          found = true;
          EXPECT_EQ(call.Arg(0), axis->ValueToPixel(i)) << text;
        }
      EXPECT_TRUE(found) << text;
    }
}

TEST(DataTableTool, InvertedRowsAndEmptyCellsOfMissingOrNullPoints) {
  TTableChart t;
  TChartSeries* short_ = t.chart.SeriesAt(2);
  // Removes 34, the last value of the third series, and the next line turns 22 in the second
  // series into a null point. One column is then missing in a row and one is present without a
  // value, and both cells must stay blank.
  short_->RemovePoint(4);
  t.chart.SeriesAt(1)->SetPointColor(2, clNone);
  t.table->SetInverted(true);
  t.chart.Pass();
  t.chart.PanelCanvas()->ApplyFont(t.table->Font());
  const int c = t.chart.PanelCanvas()->TextHeight("W");
  const int line = t.chart.BottomAxis()->AxisLinePos;
  std::set<std::string> texts;
  for (const TCanvasCall& call : t.chart.Rec->CallsOf("TextOut")) {
    if (call.Arg(1) <= line + c) continue;  // the axes' own labels
    texts.insert(call.Text);
    if (call.Text == "30") {
      // Inverted, the third series takes the first row and the first series the third. 30 and 10
      // are the first values of those two series, so they show the order of the rows.
      EXPECT_EQ(call.Arg(1), line + c + 10);  // the last series first
    }
    if (call.Text == "10") {
      EXPECT_EQ(call.Arg(1), line + 3 * c + 10);
    }
  }
  EXPECT_FALSE(texts.count("34"));  // a point the series does not have
  EXPECT_FALSE(texts.count("22"));  // a null point
  // 33 comes just before the removed point, so the row as a whole is still drawn and the missing
  // 34 is not due to an absent row.
  EXPECT_TRUE(texts.count("33"));
}

// A horizontal series puts its points along the left axis, so the table has to turn with it: the
// series become columns left of the axis, and the cells line up with the labels by their Y.
TEST(DataTableTool, AVerticalTableLeftAlignsItsCellsBesideTheRowLine) {
  RegisterChartToolClasses();
  TSeriesTestChart chart;
  auto* s = new THorizLineSeries(&chart);
  s->SetParentChart(&chart);
  for (int i = 0; i < 4; ++i) s->AddXYPoint(100 + i, i);  // X values along the bottom, Y along the left axis
  // Half a step of room at both ends keeps the first and last cells inside the axis.
  chart.LeftAxis()->SetRange(-0.5, 3.5);
  chart.LeftAxis()->SetIncrement(1);
  auto* table = new TDataTableTool(&chart);
  chart.Tools()->AddTool(table);
  chart.Pass();
  ASSERT_EQ(table->TableAxis(), chart.LeftAxis());
  EXPECT_EQ(table->Left(), chart.LeftAxis()->AxisLinePos);
  chart.PanelCanvas()->ApplyFont(table->Font());
  // In a vertical table the width of this sample text sets the size of a column, where a
  // horizontal table uses the text height.
  const int c = chart.PanelCanvas()->TextWidth("#.###");
  const int h = chart.PanelCanvas()->TextHeight("W");
  // The only row lies left of the axis, between c + 10 and 2c + 10 from its line;
  // its cells start 4 pixels right of the row's left line.
  const int x = chart.LeftAxis()->AxisLinePos - (2 * c + 10) + 4;
  int cells = 0;
  for (const TCanvasCall& call : chart.Rec->CallsOf("TextOut", 0)) {
    if (call.Text != "101" && call.Text != "102") continue;
    ++cells;
    EXPECT_EQ(call.Arg(0), x) << call.Text;
    // Left alignment has no bit of its own, its value being 0, so it is tested by the absence of
    // the other two. Left-aligned text begins at the X of the call, which makes the comparison
    // above meaningful.
    EXPECT_EQ(call.TextAlign & (TA_CENTER | TA_RIGHT), 0u) << call.Text;
    // The cell is centred on its label by starting half a text height above the value's pixel.
    EXPECT_EQ(call.Arg(1), chart.LeftAxis()->ValueToPixel(call.Text == "101" ? 1 : 2) - h / 2) << call.Text;
  }
  // Makes sure that the loop met both texts. Without the count, a table that drew nothing would
  // pass.
  EXPECT_EQ(cells, 2);
}

// A series with Z values has no place in a table of one value per cell. The first half expects the
// chart rectangle unchanged with such a series, the second half expects room to be kept for an
// ordinary one.
TEST(DataTableTool, ReservesRoomOnlyForSeriesWithoutZValues) {
  TSeriesTestChart plain;
  auto* s = new TPoint3DSeries(&plain);
  s->SetParentChart(&plain);
  s->AddPoint3D(1, 1, 1);
  s->AddPoint3D(2, 2, 2);
  plain.Pass();
  // The rectangle is copied before the table exists, so it serves as the measure for the layout
  // with it.
  const TRect without = plain.ChartArea;
  RegisterChartToolClasses();
  auto* table = new TDataTableTool(&plain);
  plain.Tools()->AddTool(table);
  plain.Pass();
  EXPECT_EQ(plain.ChartArea, without);
  EXPECT_EQ(table->TableSeriesCount(), 0);

  TTableChart t(1);
  const TRect with = t.chart.ChartArea;
  t.table->SetAutoPosition(false);
  t.chart.Pass();
  // With AutoPosition off the table no longer keeps its room below the axis, so the chart
  // rectangle reaches further down than before.
  EXPECT_LT(with.Bottom, t.chart.ChartArea.Bottom);
}

TEST(DataTableTool, DateValuesUseTheShortDateAboveOneAndTheTimeBelow) {
  TTableChart t(1);
  TChartSeries* s = t.chart.SeriesAt(0);
  s->RemoveAllPoints();
  s->YValues()->SetDateTime(true);
  // In a date value the whole part counts days and the fraction is the time of day. 45000.0 is a
  // plain date, and 0.5 is noon with no day, so showing it as a date would be of no use.
  s->AddXYPoint(0, 45000.0);
  s->AddXYPoint(1, 0.5);
  t.chart.Pass();
  std::set<std::string> texts;
  for (const TCanvasCall& c : t.chart.Rec->CallsOf("TextOut")) texts.insert(c.Text);
  // The expected text is built with the same FormatSettings the program runs with, so the test
  // does not depend on the regional settings.
  EXPECT_TRUE(texts.count(FormatDateTime(FormatSettings.ShortDateFormat, 45000.0)));
  EXPECT_TRUE(texts.count(FormatDateTime(FormatSettings.ShortTimeFormat, 0.5)));
}

TEST(ChartToolsGolden, DataTableAndColourBand) {
  TTableChart t;
  // A fixed size, because the comparison is with a stored picture and another size would not fit
  // it.
  t.chart.SetBounds(0, 0, 400, 300);
  auto* band = new TColorBandTool(&t.chart);
  t.chart.Tools()->AddTool(band);
  band->SetAxis(t.chart.BottomAxis());
  band->SetStartValue(1);
  band->SetEndValue(2.5);
  band->SetColor(clYellow);
  band->SetTransparency(40);
  // Half a step of room at both ends: the first and last columns lie inside the axis.
  t.chart.BottomAxis()->SetRange(-0.5, 4.5);
  t.chart.Pass();
  ExpectMatchesGolden(*t.chart.Rec->Surface(), "series/tools_table_band.png");
}

// ---- Streaming ----------------------------------------------------------------------------------

namespace {

// The chart's first tool of class T. Found by class, not place: tests run
// before this one may have registered further tool types.
template <class T>
T* FirstToolOfClass(TCustomChart* Chart) {
  // The dynamic_cast also accepts classes derived from T, and the earliest match in the list wins.
  // A caller that adds two related tools has to keep that in mind. Nothing found gives null, which
  // the callers assert on.
  for (int i = 0; i < Chart->Tools()->Count(); ++i)
    if (auto* t = dynamic_cast<T*>(Chart->Tools()->ToolAt(i))) return t;
  return nullptr;
}

}  // namespace

// Puts one tool of each registered type on a chart, writes the chart and reads it into a second
// one. Since the types come from the registry, a newly registered tool is covered without a change
// here.
TEST(ChartToolsStreaming, EveryRegisteredToolComesBackOnItsAxis) {
  RegisterChartToolClasses();
  // The chart on the stream has a series too, and the reader can create only classes it knows by
  // name.
  RegisterStandardSeriesClasses();
  TComponent form(nullptr);
  auto* chart = new TChart(&form);
  chart->SetName("Chart1");
  auto* s = new TLineSeries(&form);
  s->SetName("Series1");
  s->SetParentChart(chart);
  s->AddXYPoint(1, 2);
  std::vector<std::string> names;
  for (int i = 0; i < ToolTypeRegistry()->Count(); ++i) {
    TClass c = ToolTypeRegistry()->ToolClassAt(i);
    auto* tool = dynamic_cast<TGrafCustomTool*>(c->CreateComponent(&form));
    if (!tool) continue;
    tool->SetName("Tool" + std::to_string(i));
    chart->Tools()->AddTool(tool);
    // All axis tools go to the right axis, so a reader that fell back on a common default such as
    // the left or bottom axis would be noticed.
    if (auto* a = dynamic_cast<TGrafCustomToolAxis*>(tool)) a->SetAxis(chart->RightAxis());
    names.push_back(c->Name());
  }
  auto* lineTool = FirstToolOfClass<TDrawLineTool>(chart);
  ASSERT_NE(lineTool, nullptr);
  // A line in the tool's collection, with 7.5 as a value no line starts with. The image size and
  // the band colours below serve the same end: settings nested inside a tool have to survive as
  // well.
  auto* l = static_cast<TDrawLine*>(lineTool->Lines()->Add());
  l->SetX1(7.5);
  auto* image = FirstToolOfClass<TChartImageTool>(chart);
  ASSERT_NE(image, nullptr);
  image->Picture()->Bitmap()->SetSize(3, 2);
  auto* grid = FirstToolOfClass<TGridBandTool>(chart);
  ASSERT_NE(grid, nullptr);
  grid->Band2()->SetBackColor(clRed);
  grid->Band2()->SetTransparency(30);
  TMemoryStream m;
  WriteComponentToStream(m, chart);
  // Writing leaves the stream at its end, so it is set back to the start before reading.
  m.SetPosition(0);
  // A separate owner, because the loaded components have the same names as the written ones, and
  // names must be unique within one owner.
  TComponent other(nullptr);
  auto* loaded = new TChart(&other);
  ReadComponentFromStream(m, loaded);
  ASSERT_EQ(loaded->Tools()->Count(), static_cast<int>(names.size()));
  for (int i = 0; i < loaded->Tools()->Count(); ++i) {
    TGrafCustomTool* t = loaded->Tools()->ToolAt(i);
    // The tools must come back in the order they were added, since that order decides which tool
    // sees a press first.
    EXPECT_EQ(t->ClassName(), names[static_cast<size_t>(i)]);
    if (auto* a = dynamic_cast<TGrafCustomToolAxis*>(t)) {
      // Compared with the loaded chart's own axis. A reader that kept a reference to the first
      // chart's axis would fail.
      EXPECT_EQ(a->Axis(), loaded->RightAxis()) << t->ClassName();
    }
  }
  auto* lines = FirstToolOfClass<TDrawLineTool>(loaded);
  ASSERT_NE(lines, nullptr);
  ASSERT_EQ(lines->Lines()->Count(), 1);
  EXPECT_EQ(lines->Lines()->GetLine(0)->X1(), 7.5);
  ASSERT_NE(FirstToolOfClass<TChartImageTool>(loaded), nullptr);
  auto* picture = FirstToolOfClass<TChartImageTool>(loaded)->Picture();
  EXPECT_EQ(picture->Width(), 3);
  EXPECT_EQ(picture->Height(), 2);
  ASSERT_NE(FirstToolOfClass<TGridBandTool>(loaded), nullptr);
  auto* band2 = FirstToolOfClass<TGridBandTool>(loaded)->Band2();
  EXPECT_EQ(band2->BackColor(), clRed);
  EXPECT_EQ(band2->Transparency(), 30);
}

// Writes a valid chart, changes one byte of the stream and expects the reader to refuse it. The
// stored axis is an index into the chart's axes, and one without an axis behind it must raise an
// error rather than be dropped.
TEST(ChartToolsStreaming, AnAxisIdNamingNoAxisIsRefused) {
  RegisterChartToolClasses();
  TComponent form(nullptr);
  auto* chart = new TChart(&form);
  chart->SetName("Chart1");
  auto* line = new TColorLineTool(&form);
  line->SetName("Line1");
  chart->Tools()->AddTool(line);
  line->SetAxis(chart->LeftAxis());
  TMemoryStream m;
  WriteComponentToStream(m, chart);
  // The stored index of the left axis becomes one the chart does not have.
  std::string bytes(reinterpret_cast<const char*>(m.Memory()), static_cast<size_t>(m.Size()));
  const size_t at = bytes.find("AxisID");
  ASSERT_NE(at, std::string::npos);
  const int index = chart->AxesList()->IndexOf(chart->LeftAxis());
  // "AxisID" then a type byte and the small integer.
  ASSERT_EQ(static_cast<unsigned char>(bytes[at + 7]), static_cast<unsigned>(index));
  bytes[at + 7] = 99;
  TMemoryStream bad;
  bad.Write(bytes.data(), static_cast<int64_t>(bytes.size()));
  bad.SetPosition(0);
  TComponent other(nullptr);
  auto* loaded = new TChart(&other);
  try {
    ReadComponentFromStream(bad, loaded);
    // Reached only when reading raised nothing. ADD_FAILURE records the failure without throwing,
    // so the handler below does not catch it.
    ADD_FAILURE() << "no error";
  } catch (const Exception& e) {
    // The message must name the property and the number, so that whoever loads the chart can find
    // the faulty entry.
    EXPECT_NE(std::string(e.Message()).find("AxisID 99"), std::string::npos) << e.Message();
  }
}

// Tools whose pens, brushes and callouts start away from the plain defaults
// store them against their own start: put back to the plain default, a
// setting is written and comes back as it was set.
TEST(ChartToolsStreaming, SettingsBackAtThePlainDefaultComeBack) {
  RegisterChartToolClasses();
  struct TCase {
    const char* Name;
    std::function<TGrafCustomTool*(TComponent*)> Make;
    // Kept is used twice, on the tool as made and on the tool as loaded, so both are held to the
    // same condition.
    std::function<bool(TGrafCustomTool*)> Kept;
  };
  const TCase cases[] = {
      {"nearest point marker solid and black, filled",
       [](TComponent* o) -> TGrafCustomTool* {
         auto* t = new TNearestTool(o);
         t->Pen()->SetStyle(psSolid);
         t->Pen()->SetColor(clBlack);
         t->Brush()->SetStyle(bsSolid);
         return t;
       },
       [](TGrafCustomTool* t) {
         auto* n = static_cast<TNearestTool*>(t);
         return n->Pen()->Style() == psSolid && n->Pen()->Color() == clBlack && n->Brush()->Style() == bsSolid;
       }},
      {"rotation box in black",
       [](TComponent* o) -> TGrafCustomTool* {
         auto* t = new TRotateTool(o);
         t->Pen()->SetColor(clBlack);
         return t;
       },
       [](TGrafCustomTool* t) { return static_cast<TRotateTool*>(t)->Pen()->Color() == clBlack; }},
      {"annotation callout and its arrow shown",
       [](TComponent* o) -> TGrafCustomTool* {
         auto* t = new TAnnotationTool(o);
         t->Callout()->SetVisible(true);
         t->Callout()->Arrow()->SetVisible(true);
         return t;
       },
       [](TGrafCustomTool* t) {
         auto* a = static_cast<TAnnotationTool*>(t);
         return a->Callout()->Visible() && a->Callout()->Arrow()->Visible();
       }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TComponent form(nullptr);
    auto* chart = new TChart(&form);
    chart->SetName("Chart1");
    TGrafCustomTool* tool = c.Make(&form);
    tool->SetName("Tool1");
    chart->Tools()->AddTool(tool);
    // Checks the setting before writing. If Make did not take effect, the comparison after loading
    // would say nothing about the stream.
    ASSERT_TRUE(c.Kept(tool));
    TMemoryStream m;
    WriteComponentToStream(m, chart);
    m.SetPosition(0);
    TComponent other(nullptr);
    auto* loaded = new TChart(&other);
    ReadComponentFromStream(m, loaded);
    ASSERT_EQ(loaded->Tools()->Count(), 1);
    // A matching class comes first, since Kept casts to the concrete tool without a check of its
    // own.
    EXPECT_EQ(loaded->Tools()->ToolAt(0)->ClassName(), tool->ClassName());
    EXPECT_TRUE(c.Kept(loaded->Tools()->ToolAt(0)));
  }
}

// The box of an annotation or rectangle tool keeps its looks with the chart:
// colours, font, frame, fill, shadow, style and transparency.
TEST(ChartToolsStreaming, AnAnnotationsBoxComesBackAsItWasSet) {
  RegisterChartToolClasses();
  TComponent form(nullptr);
  auto* chart = new TChart(&form);
  chart->SetName("Chart1");
  auto* note = new TAnnotationTool(&form);
  note->SetName("Note1");
  chart->Tools()->AddTool(note);
  // Each setting below is given a value to be looked for after loading, including those of the
  // nested font, pen, brush, shadow and gradient, which are written as properties of their own.
  TGrafShapePosition* box = note->Shape();
  box->SetColor(clYellow);
  box->SetBevel(bvRaised);
  box->SetBevelWidth(4);
  box->Font()->SetColor(clRed);
  box->Pen()->SetColor(clBlue);
  box->Brush()->SetStyle(bsCross);
  box->Shadow()->SetUniformSize(6);
  box->SetShapeStyle(fosRoundRectangle);
  box->SetTransparency(30);
  box->SetTransparent(true);
  box->Gradient()->SetVisible(true);
  box->Gradient()->SetStartColor(clLime);
  auto* rect = new TRectangleTool(&form);
  rect->SetName("Rect1");
  chart->Tools()->AddTool(rect);
  // Back at the plain defaults where the rectangle starts elsewhere.
  rect->Shape()->SetTransparency(0);
  // SetUniformSize sets both directions of the shadow, and HorizSize is read back below as the
  // sign that it was kept.
  rect->Shape()->Shadow()->SetUniformSize(3);
  rect->Shape()->SetVisible(false);
  TMemoryStream m;
  WriteComponentToStream(m, chart);
  m.SetPosition(0);
  TComponent other(nullptr);
  auto* loaded = new TChart(&other);
  ReadComponentFromStream(m, loaded);
  ASSERT_EQ(loaded->Tools()->Count(), 2);
  auto* n = dynamic_cast<TAnnotationTool*>(loaded->Tools()->ToolAt(0));
  auto* r = dynamic_cast<TRectangleTool*>(loaded->Tools()->ToolAt(1));
  ASSERT_NE(n, nullptr);
  ASSERT_NE(r, nullptr);
  TGrafShapePosition* b = n->Shape();
  EXPECT_EQ(b->Color(), clYellow);
  EXPECT_EQ(b->Bevel(), bvRaised);
  EXPECT_EQ(b->BevelWidth(), 4);
  EXPECT_EQ(b->Font()->Color(), clRed);
  EXPECT_EQ(b->Pen()->Color(), clBlue);
  EXPECT_EQ(b->Brush()->Style(), bsCross);
  EXPECT_EQ(b->Shadow()->HorizSize(), 6);
  EXPECT_EQ(b->ShapeStyle(), fosRoundRectangle);
  EXPECT_EQ(b->Transparency(), 30);
  EXPECT_TRUE(b->Transparent());
  ASSERT_TRUE(b->HasGradient());
  EXPECT_TRUE(b->Gradient()->Visible());
  EXPECT_EQ(b->Gradient()->StartColor(), clLime);
  EXPECT_EQ(r->Shape()->Transparency(), 0);
  EXPECT_EQ(r->Shape()->Shadow()->HorizSize(), 3);
  EXPECT_FALSE(r->Shape()->Visible());
  // The size was not changed in this test, so 50 is the width the rectangle tool starts with. The
  // settings read from the stream must not disturb it.
  EXPECT_EQ(r->Shape()->BoundsWidth(), 50);
}

// ---- Clip and animation guards --------------------------------------------------------------------

TEST(ClipSeriesTool, ChainsTheSeriesOwnHandlersAndGivesThemBack) {
  // The tool clips by hooking into the series' drawing events, which the series may already use.
  // It has to call the handlers it found there and put them back when it lets the series go.
  TToolChart t;
  int before = 0, after = 0;
  // Set before the tool gets the series, so that there are handlers for it to chain.
  t.series->BeforeDrawValues = [&](TObject*) { ++before; };
  t.series->AfterDrawValues = [&](TObject*) { ++after; };
  auto* clip = t.Add<TClipSeriesTool>();
  clip->SetSeries(t.series);
  t.chart.Pass();
  EXPECT_EQ(before, 1);
  EXPECT_EQ(after, 1);
  EXPECT_EQ(t.chart.Rec->Count("ClipToRect", 0), 1);
  // Each clip set before the values is taken off after them. A depth above 0 would leave the axes,
  // legend and other series drawn later cut to the same rectangle.
  EXPECT_EQ(t.chart.PanelCanvas()->ClipDepth(), 0);
  clip->SetSeries(nullptr);
  t.chart.Pass();
  EXPECT_EQ(before, 2);  // the series' own handlers are back
  // Without a series the tool no longer clips, so the handlers given back are not wrapped any
  // more.
  EXPECT_EQ(t.chart.Rec->Count("ClipToRect", 0), 0);
}

struct TAnimated {
  TAnimated() {
    tool = t.Add<TSeriesAnimationTool>();
    tool->SetSeries(t.series);
    // The tool calls this hook between frames to let the program handle its messages. The empty
    // function keeps the run free of real events. A test that wants to look at the frames sets its
    // own hook, and must do so after this constructor.
    TSeriesAnimationTool::ProcessMessagesHook = [] {};
  }
  // The hook is static and shared by all animation tools, so it is reset here. A function left
  // behind would be called by later tests, with references to variables that no longer exist.
  ~TAnimated() { TSeriesAnimationTool::ProcessMessagesHook = nullptr; }
  // Reads what the series holds at this moment. During a run these are the values of the frame
  // shown, outside a run the real ones.
  std::vector<double> Values() {
    std::vector<double> v;
    for (int i = 0; i < t.series->PointCount(); ++i) v.push_back(t.series->YValue(TPointIndex::OfSeries(i)));
    return v;
  }
  TToolChart t;
  TSeriesAnimationTool* tool;
};

TEST(SeriesAnimationTool, FramesGroupsAndStops) {
  {
    TAnimated a;
    std::vector<int> steps;
    a.tool->SetSteps(100);
    a.tool->OnStep = [&](TSeriesAnimationTool*, int f) { steps.push_back(f); };
    const auto real = a.Values();
    a.tool->Execute();
    // Steps counts the intervals, so 100 steps give the 101 frames 0 to 100, and the last one
    // shows the real values.
    ASSERT_EQ(steps.size(), 101u);
    EXPECT_EQ(steps.front(), 0);
    EXPECT_EQ(steps.back(), 100);
    EXPECT_EQ(a.Values(), real);
    EXPECT_FALSE(a.tool->IsAnimating());
  }
  // Steps 0: one frame showing the real values; below 0 no frame at all,
  // and the real values come back.
  for (int stepsSetting : {0, -5}) {
    TAnimated a;
    a.tool->SetSteps(stepsSetting);
    const auto real = a.Values();
    std::vector<std::vector<double>> frames;
    a.tool->OnStep = [&](TSeriesAnimationTool*, int) { frames.push_back(a.Values()); };
    a.tool->Execute();
    ASSERT_EQ(frames.size(), stepsSetting == 0 ? 1u : 0u) << stepsSetting;
    if (!frames.empty()) {
      EXPECT_EQ(frames[0], real);
    }
    EXPECT_EQ(a.Values(), real);
  }
  {  // stopped from OnStep while looping: real values at once
    TAnimated a;
    a.tool->SetLoop(salCircular);
    const auto real = a.Values();
    a.tool->OnStep = [&](TSeriesAnimationTool* s, int f) {
      // Circular looping has no end of its own, so this stop is what lets Execute return. The
      // number of steps the tool starts with must therefore reach 10.
      if (f == 10) s->StopAnimation();
    };
    a.tool->Execute();
    EXPECT_EQ(a.Values(), real);
  }
}

TEST(SeriesAnimationTool, ALoopShowsTheRealValuesBetweenPasses) {
  TAnimated a;
  a.tool->SetLoop(salCircular);
  a.tool->SetSteps(4);
  const auto real = a.Values();
  std::vector<std::vector<double>> shown;
  // Replaces the empty hook of TAnimated to record what the chart shows at each redraw, including
  // the redraws between passes, for which no OnStep comes.
  TSeriesAnimationTool::ProcessMessagesHook = [&] { shown.push_back(a.Values()); };
  int passes = 0;
  a.tool->OnStep = [&](TSeriesAnimationTool* s, int f) {
    // Frame 0 opens a pass, and the count goes up only there because of the short-circuit. The
    // third pass is stopped at once, by which time both directions have been seen.
    if (f == 0 && ++passes == 3) s->StopAnimation();
  };
  a.tool->Execute();
  // Pass 1 forward (s, then 5 frames up to the real values), the real values,
  // pass 2 backward (s, then 5 frames down to 0), the real values, pass 3.
  ASSERT_GE(shown.size(), 14u);
  const std::vector<double> zeros(real.size(), 0.0);
  EXPECT_EQ(shown[6], real) << "after the forward pass";
  EXPECT_EQ(shown[12], zeros) << "the backward pass ends at 0";
  EXPECT_EQ(shown[13], real) << "after the backward pass";
  EXPECT_EQ(a.Values(), real);
}

TEST(SeriesAnimationTool, EndsCleanlyWhenPointsChangeOrTheToolGoes) {
  {
    TAnimated a;
    int frames = 0;
    a.tool->OnStep = [&](TSeriesAnimationTool*, int f) {
      ++frames;
      // Adds a twelfth point from inside the run. The tool keeps the real values of the 11 points
      // it began with, so it cannot go on with a different count. Frames 0 to 5 have been shown by
      // then, which makes 6.
      if (f == 5) a.t.series->AddXYPoint(11, 110);
    };
    a.tool->Execute();
    EXPECT_EQ(frames, 6);  // the changed point count ends the run
    EXPECT_EQ(a.t.series->PointCount(), 12);
    EXPECT_FALSE(a.tool->IsAnimating());
  }
  {
    TAnimated a;
    TSeriesAnimationTool* tool = a.tool;
    tool->SetLoop(salOneWay);
    tool->OnStep = [&](TSeriesAnimationTool* s, int f) {
      // Frees the tool from its own event. Execute is still on the call stack, so after the
      // handler returns it must not touch the tool's members before it knows that the tool still
      // exists.
      if (f == 3) delete s;
    };
    const auto real = a.Values();
    tool->Execute();  // returns although its tool is gone
    EXPECT_EQ(a.t.chart.Tools()->Count(), 0);
    EXPECT_EQ(a.Values(), real);
    // The run holds back the series' updates while it changes the values. A count above 0 would
    // mean that a hold was left open, and the series would no longer repaint.
    EXPECT_EQ(a.t.series->UpdateCount(), 0);
  }
  {
    TAnimated a;
    a.tool->SetLoop(salOneWay);
    a.tool->OnStep = [&](TSeriesAnimationTool*, int f) {
      // From here on a.t.series dangles, so the checks below ask the tool alone and Values must
      // not be called.
      if (f == 2) delete a.t.series;
    };
    a.tool->Execute();  // its series freed by a handler
    EXPECT_EQ(a.tool->Series(), nullptr);
    EXPECT_FALSE(a.tool->IsAnimating());
  }
}

// Whatever ends or redirects a run, at a frame in its middle or at its last
// frame, gives the series its own values and its updates back, leaves a
// series switched to as it was, and shows no frame after.
TEST(SeriesAnimationTool, WhatEndsARunGivesTheSeriesItsValuesAndUpdatesBack) {
  struct TScene {
    // The objects are made in declaration order, and the chart must come first because the others
    // take it as their owner. It is on the heap so that one of the ways can free it in the middle
    // of a run.
    TSeriesTestChart* Chart = new TSeriesTestChart;
    TLineSeries* First = new TLineSeries(Chart);
    TLineSeries* Second = new TLineSeries(Chart);
    TSeriesAnimationTool* Tool = new TSeriesAnimationTool(Chart);
    bool ChartGone = false, FirstGone = false, ToolGone = false;
    TScene() {
      RegisterChartToolClasses();
      First->SetParentChart(Chart);
      Second->SetParentChart(Chart);
      for (int i = 0; i <= 10; ++i) First->AddXYPoint(i, i * 10);
      // Three points instead of eleven, with values of their own, so that values put back into the
      // wrong series would show at once.
      for (int i = 0; i < 3; ++i) Second->AddXYPoint(i, 5 + i);
      Chart->Tools()->AddTool(Tool);
      Tool->SetSeries(First);
      Tool->SetSteps(100);
      Tool->SetLoop(salOneWay);  // a run nothing ends would go on
    }
    ~TScene() {
      // Deleting the chart frees the series and the tool still belonging to it. Those a way has
      // freed earlier have left their owner by then, so they are not freed twice.
      if (!ChartGone) delete Chart;
    }
  };
  const auto values = [](TChartSeries* s) {
    std::vector<double> v;
    for (int i = 0; i < s->PointCount(); ++i) v.push_back(s->YValue(TPointIndex::OfSeries(i)));
    return v;
  };
  struct Way {
    // Used in the trace, so a failure says which way of ending the run, and at which frame, it
    // belongs to.
    const char* Name;
    std::function<void(TScene&)> End;
  };
  const Way ways[] = {
      {"another series", [](TScene& s) { s.Tool->SetSeries(s.Second); }},
      {"no series", [](TScene& s) { s.Tool->SetSeries(nullptr); }},
      {"the tool taken off its chart", [](TScene& s) { s.Tool->SetParentChart(nullptr); }},
      {"the tool disabled", [](TScene& s) { s.Tool->SetActive(false); }},
      {"Stop", [](TScene& s) { s.Tool->StopAnimation(); }},
      {"the tool freed",
       [](TScene& s) {
         s.ToolGone = true;
         delete s.Tool;
       }},
      {"the series freed",
       [](TScene& s) {
         s.FirstGone = true;
         delete s.First;
       }},
      {"the chart freed",
       [](TScene& s) {
         // The chart takes its series and its tool with it, so all three flags are set and the
         // checks at the end skip every pointer of the scene.
         s.ChartGone = s.FirstGone = s.ToolGone = true;
         delete s.Chart;
       }},
  };
  for (const Way& way : ways) {
    // With 100 steps, frame 3 is in the middle of a pass and frame 100 is its last. At the last
    // frame the run is about to put the real values back or begin the next pass by itself, so an
    // end arriving there takes another path.
    for (const int frame : {3, 100}) {
      SCOPED_TRACE(std::string(way.Name) + " at frame " + std::to_string(frame));
      TScene s;
      const auto real = values(s.First), second = values(s.Second);
      // No frame has number -1, so a redraw that comes before the first OnStep cannot trigger the
      // way.
      int step = -1, redraws = 0, stepsAfter = 0;
      bool ended = false;
      s.Tool->OnStep = [&](TSeriesAnimationTool*, int f) {
        step = f;
        if (ended) ++stepsAfter;
      };
      // The way comes as a user's action does: while the chart redraws.
      TSeriesAnimationTool::ProcessMessagesHook = [&] {
        // OnStep has stored the frame number, and the redraw that follows it acts on it. The ended
        // flag makes sure that the way is carried out once, even if a later pass reaches the same
        // frame number again.
        if (!ended && step == frame) {
          ended = true;
          way.End(s);
        }
        // Bounds a run that never ends.
        if (++redraws > 1000 && !s.ToolGone) s.Tool->StopAnimation();
      };
      s.Tool->Execute();
      // Reset at once, since the hook refers to variables of this loop round that are gone when
      // the next one begins.
      TSeriesAnimationTool::ProcessMessagesHook = nullptr;
      // Without this a run that ended before the chosen frame would pass the checks below without
      // the way having been tried.
      EXPECT_TRUE(ended);
      EXPECT_EQ(stepsAfter, 0) << "frames shown after the run ended";
      if (!s.FirstGone) {
        // The values are checked even when the tool has been freed, since the frame's values are
        // in the series and somebody has to take them out before the tool goes.
        EXPECT_EQ(values(s.First), real);
        EXPECT_EQ(s.First->UpdateCount(), 0);
      }
      if (!s.ChartGone) {
        // The second series is checked for all ways that leave the chart, not just for the one
        // that switches to it. It was not animated, so neither its values nor its update count may
        // have changed.
        EXPECT_EQ(values(s.Second), second);
        EXPECT_EQ(s.Second->UpdateCount(), 0);
      }
      if (!s.ToolGone) {
        EXPECT_FALSE(s.Tool->IsAnimating());
      }
    }
  }
}

}  // namespace
