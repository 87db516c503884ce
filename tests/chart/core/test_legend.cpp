// The legend: what it lists, paging, check boxes and radio buttons, layouts,
// the row under a point, and the legend texts series compose.
#include <gtest/gtest.h>

#include "chart/core/testseries.h"
#include "platform/rtl/mathutils.h"

namespace {

// Drives the chart legend through public calls and checks what it decides (style, rows, columns,
// which series stay active) and what it draws. A test usually fills a chart with series, runs
// Pass() to lay it out and draw it on a recording canvas, then reads the legend's fields or picks
// its texts out of the recorded calls. Layout results such as ShapeBox, LastRow and Columns come
// from the pass, so it must run first and again after a layout setting changes. The recording is
// cleared before a repeated pass whose texts are compared. The last tests check the row texts
// themselves, composed by a series or replaced by an event.
TTestSeries* AddSeries(TCustomChart& chart, const std::string& name, int points, double start = 0) {
  auto* s = new TTestSeries(&chart);
  s->SetName(name);
  s->SetTitle(name);
  s->SetParentChart(&chart);
  // Point i gets the value 10 + i, so a row's text identifies its point: "12" belongs to index 2.
  for (int i = 0; i < points; ++i) s->AddXYPoint(start + i, 10 + i);
  return s;
}

// Finds the legend's texts by place: a recorded TextOut counts when its point lies in the legend's
// box, edges included, which keeps axis labels and titles out. The box is read from the legend as
// it stands now, so call this after Pass() and before changing the layout. The texts come back in
// drawing order.
std::vector<std::string> LegendTexts(TTestChart& chart) {
  std::vector<std::string> texts;
  const TRect legend = chart.Legend()->ShapeBox;
  for (const TCanvasCall& c : chart.Rec->CallsAt(0))
    if (c.Op == "TextOut" && c.Args.size() >= 2 && c.Arg(0) >= legend.Left && c.Arg(0) <= legend.Right &&
        c.Arg(1) >= legend.Top && c.Arg(1) <= legend.Bottom)
      texts.push_back(c.Text);
  return texts;
}

TEST(Legend, ListsValuesForOneActiveSeriesAndSeriesForSeveral) {
  TTestChart chart(nullptr, 500, 300);
  auto* a = AddSeries(chart, "Alpha", 3);
  chart.Pass();
  EXPECT_EQ(chart.Legend()->ResolvedStyle, lsValues);
  EXPECT_EQ(chart.Legend()->TotalRows, 3);
  EXPECT_EQ(LegendTexts(chart), (std::vector<std::string>{"10", "11", "12"}));
  AddSeries(chart, "Beta", 2);
  chart.Rec->Clear();
  chart.Pass();
  EXPECT_EQ(chart.Legend()->ResolvedStyle, lsSeries);
  EXPECT_EQ(LegendTexts(chart), (std::vector<std::string>{"Alpha", "Beta"}));
  // The chart still holds two series, but only Beta is active, so the legend goes back to listing
  // values, this time Beta's 10 and 11.
  a->SetActive(false);
  chart.Rec->Clear();
  chart.Pass();
  EXPECT_EQ(chart.Legend()->ResolvedStyle, lsValues);
  EXPECT_EQ(LegendTexts(chart), (std::vector<std::string>{"10", "11"}));
}

TEST(Legend, ValueRowsInTwoColumns) {
  TTestChart chart(nullptr, 500, 300);
  auto* s = AddSeries(chart, "S", 0);
  s->AddXYPoint(0, 5, "Jan");
  // With an empty label this row contributes only its value, so the two rows give three texts in
  // all.
  s->AddXYPoint(1, 7, "");
  chart.Pass();
  std::vector<TCanvasCall> calls;
  for (const TCanvasCall& c : chart.Rec->CallsOf("TextOut", 0))
    if (c.Text == "5" || c.Text == "Jan" || c.Text == "7") calls.push_back(c);
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].Text, "5");
  EXPECT_EQ(calls[0].TextAlign & TA_RIGHT, TA_RIGHT);  // the value column is right-aligned
  EXPECT_EQ(calls[1].Text, "Jan");
  EXPECT_EQ(calls[1].TextAlign & TA_CENTER, 0u);  // the label column is left-aligned
  // A right-aligned text is recorded at its right end and a left-aligned one at its left, so this
  // says that the label starts after the value ends.
  EXPECT_GT(calls[1].Arg(0), calls[0].Arg(0));
  EXPECT_EQ(calls[0].Arg(0), calls[2].Arg(0));  // right edges line up
}

TEST(Legend, FirstValueMustNotBeNegative) {
  TTestChart chart;
  try {
    chart.Legend()->SetFirstValue(-1);
    // FAIL() leaves the test, so the message is compared only if the setter really threw.
    FAIL();
  } catch (const LegendException& e) {
    EXPECT_STREQ(e.what(), "First Legend Value must be > 0");
  }
  // Zero is the lowest value taken; it means that the list starts at the first row.
  chart.Legend()->SetFirstValue(0);
  EXPECT_EQ(chart.Legend()->FirstValue(), 0);
}

TEST(Legend, PagedValuesListOnlyTheCurrentPage) {
  TTestChart chart(nullptr, 500, 400);
  AddSeries(chart, "S", 25);
  chart.SetMaxPointsPerPage(10);
  EXPECT_EQ(chart.PageCount(), 3);
  // Pages count from 1. With 25 points at 10 a page, page 3 starts at index (3 - 1) * 10 = 20 and
  // holds the five points up to 24, whose values are 30 to 34.
  chart.SetPage(3);
  chart.Pass();
  EXPECT_EQ(chart.Legend()->FirstValue(), 20);
  EXPECT_EQ(chart.Legend()->LastRow, 24);
  EXPECT_EQ(LegendTexts(chart), (std::vector<std::string>{"30", "31", "32", "33", "34"}));
  // The chart stays on page 3; only the legend stops following it, so the first value set by hand
  // counts again.
  chart.Legend()->SetCurrentPage(false);
  chart.Legend()->SetFirstValue(0);
  chart.Rec->Clear();
  chart.Pass();
  EXPECT_EQ(chart.Legend()->FirstValue(), 0);
  EXPECT_EQ(LegendTexts(chart).front(), "10");
}

TEST(Legend, VerticalAndHorizontalLayoutsListWhatFits) {
  TTestChart chart(nullptr, 400, 160);
  AddSeries(chart, "S", 40);
  chart.Pass();
  TCustomChartLegend* legend = chart.Legend();
  EXPECT_EQ(legend->TotalRows, 40);
  // LastRow is an inclusive index, hence the + 1 to get the number of rows listed. Forty rows
  // cannot fit in a chart 160 pixels high.
  EXPECT_LT(legend->LastRow - legend->FirstValue() + 1, 40);
  EXPECT_EQ(static_cast<int>(LegendTexts(chart).size()), legend->LastRow - legend->FirstValue() + 1);
  legend->SetAlignment(laBottom);
  legend->SetMaxNumRows(2);
  chart.Rec->Clear();
  chart.Pass();
  EXPECT_GT(legend->Columns, 1);
  EXPECT_EQ(legend->Rows, 2);
  // The list starts at row 0 and fills its columns completely: 5 columns of 2 rows would end at
  // row 9.
  EXPECT_EQ(legend->LastRow + 1, legend->Columns * 2);
}

TEST(Legend, EachRowShowsItsOwnTextWhenStartingLater) {
  TTestChart chart(nullptr, 500, 200);
  auto* s = AddSeries(chart, "S", 12);
  chart.Legend()->SetAlignment(laBottom);
  chart.Legend()->SetFirstValue(5);
  chart.Pass();
  TCustomChartLegend* legend = chart.Legend();
  // Guards the loop below, which would run zero times and check nothing if the last row came
  // before the first.
  ASSERT_GE(legend->LastRow, 5);
  for (int row = legend->FirstValue(); row <= legend->LastRow; ++row) {
    // Items are numbered from the first row shown, not from the first point: row 5 is item 0 and
    // must read "15".
    TLegendItem* item = legend->Items()->ItemAt(row - legend->FirstValue());
    EXPECT_EQ(item->Text(), std::to_string(10 + row)) << row;
    EXPECT_LT(item->SymbolRect.Right, item->Left + 1) << row;  // symbol left of the right-aligned text end
  }
  (void)s;
}

TEST(Legend, CheckBoxesToggleAndRadioButtonsSelectOne) {
  TTestChart chart(nullptr, 500, 300);
  auto* a = AddSeries(chart, "A", 2);
  auto* b = AddSeries(chart, "B", 2);
  auto* c = AddSeries(chart, "C", 2);
  TCustomChartLegend* legend = chart.Legend();
  legend->SetCheckBoxes(true);
  chart.Pass();
  EXPECT_TRUE(legend->CheckBoxesShown());
  // The third argument is the row. Two clicks on row 1 switch B off and on again, and the result
  // says that the click was used.
  EXPECT_TRUE(legend->HandleRowClick(0, 0, 1));
  EXPECT_FALSE(b->Active());
  EXPECT_TRUE(legend->HandleRowClick(0, 0, 1));
  EXPECT_TRUE(b->Active());
  legend->SetCheckBoxesStyle(cbsRadio);  // only the first active one stays
  EXPECT_TRUE(a->Active());
  EXPECT_FALSE(b->Active());
  EXPECT_FALSE(c->Active());
  // Choosing C also switches A off, since radio buttons leave just one series active.
  legend->HandleRowClick(0, 0, 2);
  EXPECT_FALSE(a->Active());
  EXPECT_FALSE(b->Active());
  EXPECT_TRUE(c->Active());
  // Explicit value style: no check boxes, no toggling.
  legend->SetLegendStyle(lsValues);
  EXPECT_FALSE(legend->CheckBoxesShown());
  // A refused click returns false and leaves the series as it was.
  EXPECT_FALSE(legend->HandleRowClick(0, 0, 0));
  EXPECT_TRUE(c->Active());
}

// Radio buttons keep one series active, but only while they are shown: a
// radio style stored with the check boxes off deactivates nothing.
// The radio style leaves one series active whether or not the check boxes
// show yet; switching the boxes on or off later changes no series.
TEST(Legend, RadioStyleLeavesOnlyTheFirstActiveSeries) {
  const struct {
    bool CheckBoxesFirst;  // check boxes on before the style is set
    bool CheckBoxesAfter;  // check boxes on after it
  } cases[] = {{true, true}, {false, false}, {false, true}, {true, false}};
  for (const auto& c : cases) {
    // Names the failing case by two digits: "10" means check boxes on before the style is set and
    // off after it.
    SCOPED_TRACE(std::to_string(c.CheckBoxesFirst) + std::to_string(c.CheckBoxesAfter));
    TTestChart chart(nullptr, 500, 300);
    auto* a = AddSeries(chart, "A", 2);
    auto* b = AddSeries(chart, "B", 2);
    auto* c3 = AddSeries(chart, "C", 2);
    // With A off beforehand, the first active series is not the first series. B must be the one
    // kept, and A must not be switched back on.
    a->SetActive(false);
    TCustomChartLegend* legend = chart.Legend();
    legend->SetCheckBoxes(c.CheckBoxesFirst);
    legend->SetCheckBoxesStyle(cbsRadio);
    legend->SetCheckBoxes(c.CheckBoxesAfter);
    EXPECT_FALSE(a->Active());
    EXPECT_TRUE(b->Active());
    EXPECT_FALSE(c3->Active());
  }
}

// TopPos places the legend along its side in percent of the whole chart,
// titles and margins included, not of the rectangle left between them.
TEST(Legend, TopPosIsMeasuredAlongTheWholeChart) {
  // Where the legend stands at TopPos, and the chart's whole rectangle.
  auto place = [](TLegendAlignment alignment, int topPos, TRect& bounds) {
    // A new chart for each placement keeps one alignment or position from influencing the next.
    TTestChart chart(nullptr, 500, 300);
    AddSeries(chart, "A", 2);
    AddSeries(chart, "B", 2);
    // Title, foot and margins make the rectangle left for the chart smaller than the whole, so
    // measuring along the wrong one gives a different place.
    chart.Title()->Text()->Add("A title that takes room");
    chart.Foot()->Text()->Add("A foot");
    chart.SetMarginLeft(10);
    chart.SetMarginTop(10);
    chart.Legend()->SetAlignment(alignment);
    chart.Legend()->SetTopPos(topPos);
    chart.Pass();
    bounds = chart.DrawBounds;
    return chart.Legend()->ShapeBox;
  };
  const struct {
    TLegendAlignment Alignment;
    int TopPos;
  } vertical[] = {{laRight, 0}, {laRight, 50}, {laLeft, 30}};
  for (const auto& c : vertical) {
    SCOPED_TRACE(std::to_string(c.Alignment) + " at " + std::to_string(c.TopPos));
    TRect bounds;
    const TRect box = place(c.Alignment, c.TopPos, bounds);
    // In percent of the full height: with bounds 300 high, TopPos 50 puts the legend's top 150
    // pixels below the top of the bounds.
    EXPECT_EQ(box.Top, bounds.Top + static_cast<int>(Round(c.TopPos * bounds.Height() * 0.01)));
  }
  // Across the chart: from TopPos 0 to 100 the legend moves by the whole
  // width less its own.
  for (TLegendAlignment alignment : {laTop, laBottom}) {
    SCOPED_TRACE(std::to_string(alignment));
    TRect bounds;
    const TRect first = place(alignment, 0, bounds);
    const TRect last = place(alignment, 100, bounds);
    EXPECT_EQ(last.Width(), first.Width());
    // Comparing two placements cancels any fixed offset. In a chart 500 wide, a legend 100 wide
    // would travel 400 pixels.
    EXPECT_EQ(last.Left - first.Left, bounds.Width() - first.Width());
  }
}

TEST(Legend, RowAtPointInBothLayouts) {
  TTestChart chart(nullptr, 500, 300);
  AddSeries(chart, "A", 2);
  AddSeries(chart, "B", 2);
  AddSeries(chart, "C", 2);
  chart.Pass();
  TCustomChartLegend* legend = chart.Legend();
  const int h = legend->ItemHeight();
  const int top = legend->FirstRowTop();
  const int x = (legend->ShapeBox.Left + legend->ShapeBox.Right) / 2;
  EXPECT_EQ(legend->RowAtPoint(x, top + 2), 0);
  EXPECT_EQ(legend->RowAtPoint(x, top + h + 3), 1);
  EXPECT_EQ(legend->RowAtPoint(x, legend->ShapeBox.Bottom), -1);  // below the last row
  EXPECT_EQ(legend->RowAtPoint(legend->ShapeBox.Left - 5, top + 2), -1);
  // Takes effect on the hit test at once, without a new pass: the top one of three rows now stands
  // for index 2.
  legend->SetInverted(true);
  EXPECT_EQ(legend->RowAtPoint(x, top + 2), 2);
  legend->SetInverted(false);
  legend->SetAlignment(laBottom);
  chart.Pass();
  // The column arithmetic below holds only when all three series stand in a single row.
  ASSERT_EQ(legend->Rows, 1);
  const int colW = legend->ShapeBox.Width() / legend->Columns;
  const int y = legend->FirstRowTop() + 3;
  // One and a half column widths from the left edge is the middle of the second column, index 1.
  EXPECT_EQ(legend->RowAtPoint(legend->ShapeBox.Left + colW + colW / 2, y), 1);
  EXPECT_EQ(legend->RowAtPoint(legend->ShapeBox.Left + 3, legend->ShapeBox.Bottom), -1);
}

TEST(Legend, TakesItsRoomOffTheChartRectangle) {
  TTestChart chart(nullptr, 500, 300);
  AddSeries(chart, "A", 3);
  chart.Pass();
  const int withLegend = chart.ChartArea.Right;
  EXPECT_LT(withLegend, chart.Legend()->ShapeBox.Left);
  // The legend is still shown but no longer claims room, so the chart area may extend further
  // right than before.
  chart.Legend()->SetResizeChart(false);
  chart.Pass();
  EXPECT_GT(chart.ChartArea.Right, withLegend);
  chart.Legend()->SetVisible(false);
  chart.Pass();
  EXPECT_FALSE(chart.Legend()->IsShown());
}

TEST(LegendTexts, ComposedByStyle) {
  TTestSeries s;
  s.AddXYPoint(1, 0, "");
  s.AddXYPoint(2, 0, "b");
  const char sep = LegendColumnSeparator;
  struct Case {
    TLegendTextStyle style;
    int index;
    std::string text;
  };
  // Both values are still 0 here, so a share of the total has no divisor and the text falls back
  // to "100 %". Point 0 has an empty label, which leaves its value alone, without a separator.
  const Case cases[] = {
      {ltsPlain, 1, "b"},       {ltsLeftValue, 1, std::string("0") + sep + "b"},
      {ltsRightValue, 0, "0"},  {ltsRightValue, 1, std::string("b") + sep + "0"},
      {ltsPercent, 0, "100 %"},  // all values 0
      {ltsXValue, 1, "2"},      {ltsXAndValue, 1, std::string("2") + sep + "0"},
  };
  for (const Case& c : cases) EXPECT_EQ(s.ComposeLegendText(c.index, c.style), c.text) << c.style;
  s.YValues()->SetValue(0, 1);
  // The values are now 1 and 3, so point 1 holds 3 of 4, which is 75 %.
  s.YValues()->SetValue(1, 3);
  EXPECT_EQ(s.ComposeLegendText(1, ltsRightPercent), std::string("b") + sep + "75 %");
}

TEST(LegendTexts, GetLegendTextEventHasTheLastWord) {
  TTestChart chart(nullptr, 500, 300);
  AddSeries(chart, "A", 2);
  // The handler receives the text by reference and overwrites it. A single active series resolves
  // to lsValues, so both rows pass the style check and are replaced.
  chart.OnGetLegendText = [](TCustomAxisPanel*, TLegendStyle style, int index, std::string& text) {
    if (style == lsValues) text = "row" + std::to_string(index);
  };
  chart.Pass();
  EXPECT_EQ(LegendTexts(chart), (std::vector<std::string>{"row0", "row1"}));
}

}  // namespace
