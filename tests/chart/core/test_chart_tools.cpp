// Tools, series groups, axis label items and streaming a whole chart.
#include <gtest/gtest.h>

#include "chart/core/testseries.h"
#include "platform/rtl/stringlist.h"
#include "platform/ui/exchange/streaming.h"

namespace {

// Builds small charts in memory and checks that objects holding pointers to one another stay
// consistent: tools with series and axes, groups with member series, axes with custom labels. Two
// tests send a whole chart through a stream, one binary and one text, and compare the loaded copy
// with the values set before. Where repainting or painting matters, the chart's recorder Rec is
// cleared or a pass is run, and the recorded calls are then counted or filtered.
TEST(ChartTools, SeriesToolsForgetFreedSeriesAndFallBackToChartAxes) {
  TTestChart chart;
  auto* tool = new TTestSeriesTool(&chart);
  chart.Tools()->AddTool(tool);
  EXPECT_EQ(tool->ParentChart(), &chart);
  EXPECT_EQ(chart.Tools()->Count(), 1);
  auto* s = new TTestSeries(&chart);
  s->SetParentChart(&chart);
  s->SetHorizAxis(aTopAxis);
  s->SetVertAxis(aRightAxis);
  tool->SetSeries(s);
  EXPECT_EQ(tool->ResolveHorizAxis(), chart.TopAxis());
  delete s;
  EXPECT_EQ(tool->Series(), nullptr);
  EXPECT_EQ(tool->ResolveHorizAxis(), chart.BottomAxis());
  EXPECT_EQ(tool->ResolveVertAxis(), chart.LeftAxis());
  // The tool is not given this series, yet its vertical axis becomes the right one. A tool without
  // a series therefore takes the axis that the chart's series use; the bottom and left axes above
  // came from a chart with no series left.
  auto* onRight = new TTestSeries(&chart);
  onRight->SetParentChart(&chart);
  onRight->SetVertAxis(aRightAxis);
  EXPECT_EQ(tool->ResolveVertAxis(), chart.RightAxis());
}

TEST(ChartTools, LeavingAChartRepaintsIt) {
  TTestChart chart;
  auto* tool = new TRecordingTool(nullptr);
  chart.Tools()->AddTool(tool);
  // Adding the tool may already have marked the chart dirty, so the record is emptied to make the
  // count of one below belong to the removal.
  chart.Rec->Clear();
  tool->SetParentChart(nullptr);
  EXPECT_EQ(chart.Tools()->Count(), 0);
  EXPECT_EQ(chart.Rec->Count("MarkDirty"), 1);
  // The tool was created without an owner and has left the chart, so the test has to free it.
  delete tool;
}

TEST(ChartTools, AxisToolsStreamTheirAxisByIndex) {
  // The reader creates the tool and the series from the class names in the stream, so those
  // classes must be registered before loading.
  RegisterTestChartClasses();
  TComponent form(nullptr);
  auto* chart = new TTestChart(&form, 300, 200, false);
  chart->SetName("Chart1");
  auto* tool = new TTestAxisTool(chart);
  tool->SetName("AxisTool1");
  tool->SetAxis(chart->RightAxis());
  // AddTool is not called here: the constructor and SetAxis between them have already put the tool
  // in the chart.
  EXPECT_EQ(tool->ParentChart(), chart);
  auto* s = new TTestSeries(chart);
  s->SetName("Series1");
  s->SetParentChart(chart);
  s->AddXYPoint(1, 2);
  TMemoryStream m;
  WriteComponentToStream(m, chart);
  // Writing leaves the position at the end of the data, so the stream is rewound before it is
  // read.
  m.SetPosition(0);
  TChart loaded(nullptr);
  ReadComponentFromStream(m, &loaded);
  ASSERT_EQ(loaded.Tools()->Count(), 1);
  auto* copy = dynamic_cast<TTestAxisTool*>(loaded.Tools()->ToolAt(0));
  ASSERT_NE(copy, nullptr);
  // Compared with the loaded chart's own axis. An axis index means the same in both charts, where
  // a stored pointer would still lead to the first one.
  EXPECT_EQ(copy->Axis(), loaded.RightAxis());
  ASSERT_EQ(loaded.NumberOfSeries(), 1);
  EXPECT_EQ(loaded.SeriesAt(0)->PointCount(), 1);
  EXPECT_EQ(loaded.SeriesAt(0)->YValue(0), 2);
}

TEST(ChartTools, ChartSettingsSurviveAStream) {
  RegisterTestChartClasses();
  TChart chart(nullptr);
  chart.SetName("Chart1");
  chart.Title()->Text()->Add("Title");
  chart.Legend()->SetAlignment(laBottom);
  chart.LeftAxis()->SetRange(-3, 7);
  chart.BottomAxis()->Title()->SetCaption("X");
  chart.Walls()->Left()->SetSize(6);
  chart.SetChart3DPercent(30);
  ApplyPaletteByIndex(&chart, 5);
  const std::string text = ComponentToText(&chart);
  TChart loaded(nullptr);
  TextToComponent(text, &loaded);
  EXPECT_EQ(loaded.Title()->Text()->Count(), 1);
  EXPECT_EQ(loaded.Legend()->Alignment(), laBottom);
  // The fixed-range state has to travel with the two limits, otherwise the loaded axis could work
  // out a range of its own and lose -3 to 7.
  EXPECT_FALSE(loaded.LeftAxis()->Automatic());
  EXPECT_EQ(loaded.LeftAxis()->Minimum(), -3);
  EXPECT_EQ(loaded.LeftAxis()->Maximum(), 7);
  EXPECT_EQ(loaded.BottomAxis()->Title()->Caption(), "X");
  EXPECT_EQ(loaded.Walls()->Left()->Size(), 6);
  EXPECT_EQ(loaded.Chart3DPercent(), 30);
  EXPECT_EQ(loaded.ColorPaletteIndex(), 5);
  EXPECT_EQ(loaded.ColorPalette(), PaletteColors(5));
}

TEST(SeriesGroups, ActiveStateOfTheMembers) {
  TTestChart chart;
  auto* a = new TTestSeries(&chart);
  auto* b = new TTestSeries(&chart);
  a->SetParentChart(&chart);
  b->SetParentChart(&chart);
  TSeriesGroup* empty = chart.SeriesList()->AddGroup("Empty");
  // An empty group has no inactive member and counts as active. Switching it off touches no
  // series, so a stays active.
  EXPECT_EQ(empty->GetActive(), gaYes);
  empty->SetActive(gaNo);
  EXPECT_TRUE(a->Active());
  TSeriesGroup* g = chart.SeriesList()->AddGroup("Both");
  g->Series()->Add(a);
  g->Series()->Add(b);
  b->SetActive(false);
  EXPECT_EQ(g->GetActive(), gaSome);
  // gaSome describes a mixture and cannot be applied to members, so setting it changes nothing: a
  // stays on and b stays off.
  g->SetActive(gaSome);
  EXPECT_TRUE(a->Active());
  EXPECT_FALSE(b->Active());
  g->SetActive(gaYes);
  EXPECT_TRUE(b->Active());
  g->SetActive(gaNo);
  EXPECT_EQ(g->GetActive(), gaNo);
  // "Empty" is group 0 and "Both" is group 1, the one that holds b.
  EXPECT_EQ(chart.SeriesList()->Groups()->GroupIndexOf(b), 1);
  chart.ExchangeSeries(a, b);
  // The members were added as a, b. Exchanging the two series in the chart also swaps their places
  // in the group, so b now comes first.
  EXPECT_EQ(g->Series()->ItemAt(0), b);
}

TEST(SeriesGroups, NameListsForEditors) {
  TTestChart chart;
  auto* a = new TTestSeries(&chart);
  a->SetName("First");
  a->SetTitle("Shown");
  auto* hidden = new TTestSeries(&chart);
  hidden->SetName("Hidden");
  hidden->SetShowInEditor(false);
  a->SetParentChart(&chart);
  hidden->SetParentChart(&chart);
  TStringList names;
  FillSeriesNameList(&names, chart.SeriesList(), true);
  ASSERT_EQ(names.Count(), 1);
  // With true the list shows the series title; with false, below, it shows the component name
  // "First".
  EXPECT_EQ(names.Strings(0), "Shown");
  EXPECT_EQ(names.Objects(0), a);
  names.Clear();
  FillSeriesNameList(&names, chart.SeriesList(), false);
  EXPECT_EQ(names.Strings(0), "First");
}

TEST(AxisItems, CustomLabelsReplaceTheValues) {
  TTestChart chart;
  chart.SetView3D(false);
  auto* s = new TTestSeries(&chart);
  s->SetParentChart(&chart);
  s->AddXYPoint(0, 0);
  s->AddXYPoint(10, 10);
  TAxisItems* items = chart.BottomAxis()->LabelItems();
  items->Add(2, "two");
  // An item without a text is labelled with its value, hence the "5" expected below.
  items->Add(5);
  items->Add(50, "outside");
  items->ItemAt(1)->SetColor(clRed);
  chart.BottomAxis()->SetRange(0, 10);
  chart.Pass();
  std::vector<std::string> texts;
  // Arg(1) is the y position, so text drawn below the chart area picks out the bottom axis labels.
  // The item at 50 lies outside the range 0 to 10 and is not drawn.
  for (const TCanvasCall& c : chart.Rec->CallsOf("TextOut3D", 0))
    if (c.Arg(1) > chart.ChartArea.Bottom) texts.push_back(c.Text);
  EXPECT_EQ(texts, (std::vector<std::string>{"two", "5"}));
  TAxisItems copy(chart.TopAxis());
  copy.CopyItemsFrom(items);
  ASSERT_EQ(copy.Count(), 3);
  EXPECT_EQ(copy.ItemAt(0)->Text(), "two");
  EXPECT_EQ(copy.ItemAt(1)->Value(), 5);
  // Item 1 of the source was coloured red, so white here shows that CopyItemsFrom carries over
  // values and texts but not the colour.
  EXPECT_EQ(copy.ItemAt(1)->Color(), clWhite);  // the default look
  // The editors reach an item's look by its published names.
  for (const char* name : {"Bevel", "BevelWidth", "Color", "Font", "Gradient", "Shadow", "ShapeStyle", "Text",
                           "Transparency", "Transparent", "Value"})
    EXPECT_NE(GetPropInfo(items->ItemAt(0), name), nullptr) << name;
}

}  // namespace
