// The chart and its axis panel: the series list and its events, paging,
// colours, walls, titles, clicked parts and page printing.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "chart/core/test_panel_support.h"
#include "chart/core/testseries.h"
#include "chart/core/utilities.h"
#include "platform/gfx/printer.h"
#include "platform/ui/application/forms.h"
#include "support/tempdir.h"

namespace {

// Builds small charts, changes them through their setters and compares the resulting state, events
// or recorded canvas calls with fixed expectations. ChartAddSeries supplies the data: it creates a
// series owned by the chart, names it, attaches it and only then adds the points (0,0), (1,1) and
// so on, so a point's index, X and Y are equal. Tests of painting run Pass() and then read the
// call record, clearing it before a further pass. Tests of layout set ChartArea by hand, call
// NormalizeChartRect() and run a single layout step.
TTestSeries* ChartAddSeries(TCustomChart& chart, const std::string& name, int points) {
  auto* s = new TTestSeries(&chart);
  s->SetName(name);
  s->SetParentChart(&chart);
  for (int i = 0; i < points; ++i) s->AddXYPoint(i, i);
  return s;
}

TEST(AxisPanel, SeriesListEventsAndDetaching) {
  TTestChart chart;
  std::vector<int> events;
  TTestListener listener;
  listener.OnEvent = [&](TGrafEvent* e) {
    // The listener is handed the general event type, so the cast picks out the series events and
    // passes over the rest.
    if (auto* se = dynamic_cast<TGrafSeriesEvent*>(e)) events.push_back(se->Event);
  };
  chart.Listeners()->AddListener(&listener);
  auto* a = ChartAddSeries(chart, "A", 0);
  auto* b = ChartAddSeries(chart, "B", 0);
  chart.RegisterSeries(a);  // already listed: ignored
  EXPECT_EQ(chart.NumberOfSeries(), 2);
  a->SetTitle("Alpha");
  a->SetSeriesColor(clNavy);
  a->SetActive(false);
  // Adding a point leaves no entry in the expected list, unlike the title, colour and active
  // changes before it.
  a->AddXYPoint(1, 1);
  chart.ExchangeSeries(a, b);
  EXPECT_EQ(chart.SeriesAt(0), b);
  // Detaching takes the series off the list without destroying it, so it can still be queried here
  // and is deleted at the end of the test.
  chart.DetachSeries(a);
  EXPECT_EQ(a->ParentChart(), nullptr);
  EXPECT_EQ(chart.NumberOfSeries(), 1);
  // A new series takes its automatic colour before it is listed.
  EXPECT_EQ(events, (std::vector<int>{seChangeColor, seAdd, seChangeColor, seAdd, seChangeTitle, seChangeColor,
                                      seChangeActive, seSwap, seRemove}));
  chart.NoBroadcast = true;
  events.clear();
  b->SetTitle("quiet");
  EXPECT_TRUE(events.empty());
  // The listener is declared after the chart and so destroyed before it; it must be off the list
  // by then.
  chart.Listeners()->RemoveListener(&listener);
  delete a;
}

// Setting a series' title or active state tells the chart every time, with
// the value it had or a new one.
TEST(AxisPanel, TitleAndActiveSettingsAreAnnouncedChangedOrNot) {
  TTestChart chart;
  auto* a = ChartAddSeries(chart, "A", 1);
  // The title is set before the listener is added, so this first change is not recorded and the
  // first case really repeats the current value.
  a->SetTitle("Alpha");
  std::vector<int> events;
  TTestListener listener;
  listener.OnEvent = [&](TGrafEvent* e) {
    if (auto* se = dynamic_cast<TGrafSeriesEvent*>(e)) events.push_back(se->Event);
  };
  chart.Listeners()->AddListener(&listener);
  const struct {
    const char* What;
    std::function<void()> Set;
    int Event;
  } cases[] = {
      {"the same title", [&] { a->SetTitle("Alpha"); }, seChangeTitle},
      {"another title", [&] { a->SetTitle("Beta"); }, seChangeTitle},
      {"active again", [&] { a->SetActive(true); }, seChangeActive},
      {"inactive", [&] { a->SetActive(false); }, seChangeActive},
      {"inactive again", [&] { a->SetActive(false); }, seChangeActive},
  };
  // The cases build on each other in this order: "active again" needs the series still active, and
  // "inactive again" needs the case before it.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    events.clear();
    c.Set();
    EXPECT_EQ(events, std::vector<int>{c.Event});
  }
  chart.Listeners()->RemoveListener(&listener);
}

TEST(AxisPanel, DestroySeriesOfAClass) {
  class TOther : public TTestSeries {
  public:
    using TTestSeries::TTestSeries;
  };
  TTestChart chart;
  ChartAddSeries(chart, "A", 1);
  auto* other = new TOther(&chart);
  other->SetParentChart(&chart);
  ChartAddSeries(chart, "C", 1);
  // A null class matches series of every class: the two plain ones and the TOther between them go,
  // taking the count from 3 to 0.
  chart.DestroySeriesOfClass(nullptr);
  EXPECT_EQ(chart.NumberOfSeries(), 0);
}

TEST(AxisPanel, PagesAreClampedAndShortLastPagesKeepTheirScale) {
  TTestChart chart;
  EXPECT_EQ(chart.Page(), 1);
  EXPECT_EQ(chart.PageCount(), 1);
  auto* s = ChartAddSeries(chart, "S", 25);
  EXPECT_THROW(chart.SetMaxPointsPerPage(-1), ChartException);
  chart.SetMaxPointsPerPage(10);
  // 25 points at 10 a page fill two pages and start a third, so a partly filled page counts.
  EXPECT_EQ(chart.PageCount(), 3);
  int changes = 0;
  chart.OnPageChange = [&](TObject*) { ++changes; };
  // Zero and negative pages are raised to 1, which is already the current page, so neither call
  // fires OnPageChange.
  chart.SetPage(0);
  EXPECT_EQ(chart.Page(), 1);
  chart.SetPage(-5);
  EXPECT_EQ(chart.Page(), 1);
  EXPECT_EQ(changes, 0);
  chart.SetPage(99);
  EXPECT_EQ(chart.Page(), 3);
  EXPECT_EQ(changes, 1);
  int first, last;
  // Page 3 starts at index (3 - 1) * 10 = 20 and would end at 29, but is cut at the last point,
  // 24.
  s->PageIndexRange(first, last);
  EXPECT_EQ(first, 20);
  EXPECT_EQ(last, 24);
  EXPECT_EQ(chart.BottomAxis()->AutomaticMaximum(), true);
  EXPECT_EQ(chart.AxisValueExtreme(chart.BottomAxis(), false, true), 24);
  // Without scaling to the last page, its axis keeps the spacing of a full page. The five points
  // from 20 to 24 span 4 units; scaled by 10/5 that is 8, so the maximum becomes 20 + 8 = 28.
  chart.SetScaleLastPage(false);
  EXPECT_EQ(chart.AxisValueExtreme(chart.BottomAxis(), true, true), 20);
  EXPECT_EQ(chart.AxisValueExtreme(chart.BottomAxis(), false, true), 28);
  chart.SetMaxPointsPerPage(20);  // fewer pages: the page follows
  EXPECT_EQ(chart.Page(), 2);
}

TEST(AxisPanel, PageIndexRangeBeyondTheLastPageGivesTheLastPage) {
  TTestChart chart;
  auto* s = ChartAddSeries(chart, "S", 10);
  chart.SetMaxPointsPerPage(3);
  int first, last;
  chart.SetPage(1);
  s->PageIndexRange(first, last);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(last, 2);
  // Ten points at three a page make four pages, the last holding index 9 alone.
  chart.SetPage(4);
  s->PageIndexRange(first, last);
  EXPECT_EQ(first, 9);
  EXPECT_EQ(last, 9);
  // The page stays 4 while the series shrinks to three pages: the last page shows.
  s->RemovePointRange(7, 3);
  // Removing indexes 7 to 9 leaves seven points, 0 to 6, on three pages. Unlike
  // SetMaxPointsPerPage, removing points does not pull the page number back, so PageIndexRange has
  // to limit it itself.
  EXPECT_EQ(chart.Page(), 4);
  s->PageIndexRange(first, last);
  EXPECT_EQ(first, 6);
  EXPECT_EQ(last, 6);
  // A page size of 0 turns paging off: the range covers all the remaining points whatever the page
  // was.
  chart.SetMaxPointsPerPage(0);
  s->PageIndexRange(first, last);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(last, 6);
}

TEST(AxisPanel, ColoursFromThePaletteSkipTakenOnes) {
  TTestChart chart;
  auto* a = ChartAddSeries(chart, "A", 0);
  auto* b = ChartAddSeries(chart, "B", 0);
  EXPECT_EQ(a->SeriesColor(), DefaultPaletteColor(0));
  EXPECT_EQ(b->SeriesColor(), DefaultPaletteColor(1));
  chart.ColorPalette() = {clRed, clGreen};
  // Navy and blue are not in the new palette, so both of its entries become free.
  a->SetSeriesColor(clNavy);
  b->SetSeriesColor(clBlue);
  EXPECT_EQ(chart.NextFreeColor(false, nullptr), clRed);  // no series holds red now
  a->SetSeriesColor(clRed);
  b->SetSeriesColor(clGreen);
  EXPECT_EQ(chart.NextFreeColor(false, nullptr), clGreen);  // all taken: the last one
  // An index past the two entries still yields a palette colour.
  EXPECT_EQ(chart.PaletteColor(5), clGreen);
  // With true as the second argument, the chart's own background colour counts as taken.
  EXPECT_FALSE(chart.ColorIsFree(chart.Color(), true, nullptr));
}

TEST(AxisPanel, WidestLineWidthCountsLines) {
  TTestChart chart;
  int lines = 0;
  EXPECT_EQ(chart.WidestLineWidth("", lines), 0);
  EXPECT_EQ(lines, 0);
  // A "\r" ends a line, so the trailing one adds no empty third line, while the empty line between
  // two of them below does count. The count is overwritten on each call, not added to.
  const int w = chart.WidestLineWidth("ab\rlonger line\r", lines);
  EXPECT_EQ(lines, 2);
  EXPECT_EQ(w, chart.PanelCanvas()->TextWidth("longer line"));
  chart.WidestLineWidth("a\r\rb", lines);
  EXPECT_EQ(lines, 3);
}

TEST(AxisPanel, AxisInUseDefaultsWithoutActiveSeries) {
  TTestChart chart;
  // The second argument is the answer given while there is no active series. Once one exists, the
  // axes it uses decide and the argument no longer matters.
  EXPECT_TRUE(chart.AxisInUse(chart.TopAxis(), true));
  EXPECT_FALSE(chart.AxisInUse(chart.TopAxis(), false));
  ChartAddSeries(chart, "S", 1);
  EXPECT_FALSE(chart.AxisInUse(chart.TopAxis(), true));
  EXPECT_TRUE(chart.AxisInUse(chart.BottomAxis(), false));
}

TEST(AxisPanel, PrintsEachPageAndRestoresTheCurrentOne) {
  TTempDir dir;
  // The job takes the chart's name, not the caption of its window.
  TForm form(nullptr);
  form.SetCaption("Fourier");
  TTestChart chart(nullptr, 300, 200, false);
  chart.SetParent(&form);
  chart.SetName("PagedChart");
  ChartAddSeries(chart, "S", 25);
  chart.SetMaxPointsPerPage(10);
  chart.SetPage(2);
  std::vector<int> pages;
  // The handler is set after SetPage(2), so it records only the page changes made by printing: 1,
  // 2 and 3, then back to 2.
  chart.OnPageChange = [&](TObject*) { pages.push_back(chart.Page()); };
  const std::string pdf = dir.File("pages.pdf");
  Printer()->SetOutputFileName(pdf);
  chart.PrintPages();
  // The printer object is shared, so the output file must not stay set for later users.
  Printer()->SetOutputFileName("");
  EXPECT_EQ(chart.Page(), 2);
  EXPECT_EQ(pages, (std::vector<int>{1, 2, 3, 2}));
  EXPECT_TRUE(std::filesystem::exists(pdf));
  EXPECT_EQ(Printer()->Title(), "PagedChart");
}

// ---- Walls ------------------------------------------------------------------------------

TEST(Walls, In2DOnlyTheBackWallIsPainted) {
  TTestChart chart;
  chart.SetView3D(false);
  ChartAddSeries(chart, "S", 3);
  // The back wall is transparent by default and would not be filled.
  chart.Walls()->Back()->SetTransparent(false);
  chart.Pass();
  // The area is read after the pass, which lays it out. The recorded rectangle has right and
  // bottom one pixel further, as those edges are exclusive.
  const TRect r = chart.ChartArea;
  bool back = false;
  for (const TCanvasCall& c : chart.Rec->CallsOf("Rectangle", 0))
    if (c.Arg(0) == r.Left && c.Arg(1) == r.Top && c.Arg(2) == r.Right + 1 && c.Arg(3) == r.Bottom + 1) back = true;
  EXPECT_TRUE(back);
  EXPECT_EQ(chart.Rec->Count("RectangleY", 0) + chart.Rec->Count("RectangleZ", 0) + chart.Rec->Count("Cube", 0), 0);
  chart.Walls()->SetVisible(false);
  EXPECT_FALSE(chart.View3DWalls());
  chart.Rec->Clear();
  chart.Pass();
  for (const TCanvasCall& c : chart.Rec->CallsOf("Rectangle", 0))
    EXPECT_FALSE(c.Arg(0) == r.Left && c.Arg(2) == r.Right + 1) << c.ToString();
}

TEST(Walls, In3DWallsArePlanesOrBoxesAndAutoHideSkipsThem) {
  TTestChart chart;
  // Flat point markers keep the series from drawing boxes that would be counted as walls below.
  ChartAddSeries(chart, "S", 3)->Pointer()->SetDraw3D(false);
  chart.Pass();
  EXPECT_EQ(chart.Rec->Count("RectangleY", 0), 1);  // bottom wall plane
  EXPECT_GE(chart.Rec->Count("RectangleZ", 0), 1);  // left wall plane
  // The size set on the collection reaches each wall; a wall with thickness is drawn as a box
  // instead of a plane.
  chart.Walls()->SetSize(10);
  EXPECT_EQ(chart.Walls()->Left()->Size(), 10);
  EXPECT_EQ(chart.Walls()->Right()->Size(), 10);
  EXPECT_EQ(chart.WallThickness(chart.LeftAxis()), 10);
  EXPECT_EQ(chart.WallThickness(chart.RightAxis()), 0);  // hidden wall
  chart.Rec->Clear();
  chart.Pass();
  EXPECT_GE(chart.Rec->Count("Cube", 0), 2);
  chart.Walls()->Bottom()->SetAutoHide(true);
  chart.Walls()->Left()->SetAutoHide(true);
  chart.Walls()->Back()->SetAutoHide(true);
  chart.Rec->Clear();
  chart.Pass();
  EXPECT_EQ(chart.Rec->Count("Cube", 0), 0);
  EXPECT_EQ(chart.WallThickness(chart.LeftAxis()), 10);  // still counts for its room
  chart.SetView3D(false);
  EXPECT_EQ(chart.WallThickness(chart.LeftAxis()), 0);
}

TEST(Walls, ThreeDOrthogonalViewTakesTheDepthOffTheRectangle) {
  TTestChart chart;
  ChartAddSeries(chart, "S", 3);
  chart.ChartArea = Rect(10, 10, 410, 210);
  chart.NormalizeChartRect();
  chart.MaxZOrder = 0;
  chart.ComputeWallsRect();
  EXPECT_EQ(chart.DepthWidth(), 6);
  // The depth runs to the right and upwards, so its 6 pixels come off those two sides: right 404,
  // top 16.
  EXPECT_EQ(chart.ChartArea.Right, 410 - 6);
  EXPECT_EQ(chart.ChartArea.Top, 10 + 6);
}

// ---- Titles --------------------------------------------------------------------------------

TEST(Titles, EmptyTitleTakesNoRoomAndFootTitlesLiftTheBottom) {
  TTestChart chart;
  chart.ChartArea = Rect(0, 0, 400, 250);
  chart.NormalizeChartRect();
  chart.Title()->PaintTitle();
  EXPECT_EQ(chart.ChartArea, Rect(0, 0, 400, 250));
  chart.Foot()->Text()->Add("one");
  chart.Foot()->Text()->Add("two");
  // A visible frame would add to the title's height and upset the sum checked below.
  chart.Foot()->Pen()->SetVisible(false);  // no frame
  chart.Foot()->PaintTitle();
  // The text height depends on the font selected in the canvas, so the foot's font must be applied
  // before measuring.
  chart.PanelCanvas()->ApplyFont(chart.Foot()->Font());
  const int h = chart.PanelCanvas()->TextHeight("W");
  EXPECT_EQ(chart.ChartArea.Bottom, chart.Foot()->ShapeBox.Bottom - (5 + 2 * h));
  const int bottom = chart.ChartArea.Bottom;
  chart.Title()->Text()->Add("Top");
  chart.Title()->PaintTitle();
  EXPECT_GT(chart.ChartArea.Top, 0);
  EXPECT_EQ(chart.ChartArea.Bottom, bottom);
}

TEST(Titles, CustomPositionedTitlesLeaveTheRectangleAlone) {
  TTestChart chart;
  chart.ChartArea = Rect(0, 0, 400, 250);
  chart.NormalizeChartRect();
  chart.Title()->Text()->Add("Placed");
  chart.Title()->SetLeft(20);
  // Setting one coordinate is enough to switch the title to a custom position.
  EXPECT_TRUE(chart.Title()->CustomPosition());
  chart.Title()->SetTop(30);
  chart.Title()->PaintTitle();
  EXPECT_EQ(chart.ChartArea, Rect(0, 0, 400, 250));
  EXPECT_EQ(chart.Title()->ShapeBox.Top, 30);
  // The box's top left corner itself counts as inside.
  EXPECT_TRUE(chart.Title()->ContainsPoint(chart.Title()->ShapeBox.Left, 30));
  EXPECT_FALSE(chart.Title()->ContainsPoint(5, 5));
}

TEST(Titles, TitlesAreClickableParts) {
  TTestChart chart;
  ChartAddSeries(chart, "S", 3);
  chart.Title()->Text()->Add("Title");
  chart.SubFoot()->Text()->Add("Sub foot");
  // The pass must come first: it places the title boxes and axis labels that the points below are
  // taken from.
  chart.Pass();
  const std::pair<TChartTitle*, int> cases[] = {{chart.Title(), cpTitle}, {chart.SubFoot(), cpSubFoot}};
  for (auto [title, kind] : cases) {
    TChartClickedPart part;
    const TRect b = title->ShapeBox;
    chart.PartAtPoint(Point((b.Left + b.Right) / 2, (b.Top + b.Bottom) / 2), part);
    EXPECT_EQ(part.Part, kind);
  }
  TChartClickedPart part;
  chart.PartAtPoint(Point(chart.LeftAxis()->LabelsPos + 2, chart.LeftAxis()->CenterPixel), part);
  EXPECT_EQ(part.Part, cpAxis);
  EXPECT_EQ(part.AAxis, chart.LeftAxis());
}

TEST(ChartControl, NamesPanelColourAndCopies) {
  TTestChart chart;
  EXPECT_EQ(chart.AxisDisplayName(chart.BottomAxis()), "Bottom Axis");
  EXPECT_EQ(chart.AxisDisplayName(chart.RightAxis()), "Right Axis");
  EXPECT_EQ(chart.AxisDisplayName(chart.DepthAxis()), "Depth Right");
  // A caption on the axis title replaces the built-in name.
  chart.LeftAxis()->Title()->SetCaption("Counts");
  EXPECT_EQ(chart.AxisDisplayName(chart.LeftAxis()), "Counts");
  chart.SetColor(clWhite);
  EXPECT_EQ(chart.GetPanelColor(), clWhite);  // transparent back wall
  chart.Walls()->Back()->SetTransparent(false);
  EXPECT_EQ(chart.GetPanelColor(), chart.Walls()->Back()->Color());
  TTestChart copy;
  chart.Title()->Text()->Add("T");
  chart.Legend()->SetAlignment(laTop);
  chart.SetMaxPointsPerPage(7);
  // Assign must carry over the settings of the sub-objects (titles, legend, axes) as well as the
  // chart's own.
  copy.Assign(&chart);
  EXPECT_EQ(copy.Title()->Text()->Count(), 1);
  EXPECT_EQ(copy.Legend()->Alignment(), laTop);
  EXPECT_EQ(copy.MaxPointsPerPage(), 7);
  EXPECT_EQ(copy.LeftAxis()->Title()->Caption(), "Counts");
}

}  // namespace
