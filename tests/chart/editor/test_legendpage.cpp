// The chart editor's Legend page: its controls reach the legend, the
// custom position switches resizing and the margins off, the margin edits
// the side the legend stands on, and the shape editors join its tabs.
#include <gtest/gtest.h>

#include <memory>

#include "chart/editor/common/chart_file.h"
#include "chart/editor/pages/legend_page.h"
#include "chart/series/line_series.h"
#include "dialogtest.h"
#include "platform/rtl/streams.h"
#include "support/gui/guitest.h"

using dialogtest::Find;

namespace {

// Works the Legend page's controls and checks the legend behind them, including how one choice
// affects other controls and the chart's series. The base fixture supplies the host, the chart and
// the sheet; Open creates the page for the chart's legend and embeds it. Legend settings and
// series that the page should find are therefore prepared before Open, and later changes are made
// through the controls. The last test checks the result as a whole by comparing the written chart
// with a golden text.
class LegendPageTest : public editorhost::TEditorHostTest {
protected:
  LegendPageTest()
      : TEditorHostTest({.Form = {20, 20, 640, 320},
                         .Chart = {0, 0, 220, 220},
                         .Sheet = {220, 0, 410, 260},
                         .ChartName = "Chart1"}) {}
  TFormGrafLegend* Open() {
    TFormGrafLegend* page = TFormGrafLegend::CreateForLegend(Host.get(), Chart->Legend());
    EmbedFormInSheet(page, Sheet);
    return page;
  }
};

TEST_F(LegendPageTest, ShapeAndSymbolEditorsJoinThePage) {
  TFormGrafLegend* page = Open();
  auto* pages = Find<TPageControl>(page, "PageControl1");
  const char* captions[] = {"Style", "Position", "Symbols", "Title", "Format", "Text", "Gradient", "Shadow"};
  // A fatal check, because the loop below asks for pages 0 to 7 by index.
  ASSERT_EQ(pages->PageCount(), 8);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(pages->Pages(i)->Caption(), captions[i]);
  // The embedded editors work on the chart's own legend, title and symbol objects, not on copies,
  // so their edits need no transfer back.
  EXPECT_EQ(page->LegendShapeEditor->Shape(), Chart->Legend());
  EXPECT_EQ(page->TitleShapeEditor->Shape(), Chart->Legend()->Title());
  EXPECT_EQ(Find<TPageControl>(page, "PageControl2")->PageCount(), 5);
  EXPECT_EQ(Find<TSymbolEditor>(page, "SymbolEditor")->Symbol(), Chart->Legend()->Symbol());
  EXPECT_EQ(Find<TSymbolEditor>(page, "SymbolEditor")->Caption(), "Legend Symbol Editor");
}

TEST_F(LegendPageTest, CustomPositionSwitchesResizingAndMarginsOff) {
  TFormGrafLegend* page = Open();
  auto* custom = Find<TCheckBox>(page, "CBCustPos");
  auto* resize = Find<TCheckBox>(page, "CBResizeChart");
  const char* offWhenCustom[] = {"CBResizeChart", "SEMargin", "UDMargin", "SETopPos", "UDTopPos"};
  const char* onWhenCustom[] = {"ECustLeft", "ECustTop", "UDLeft", "UDTop", "CBPosPercent"};
  EXPECT_TRUE(resize->Checked());
  // Custom position off: typing a left edge changes nothing.
  Find<TEdit>(page, "ECustLeft")->SetText("40");
  EXPECT_FALSE(Chart->Legend()->CustomPosition());
  // The edit is disabled at this point, but setting its text from code still reaches its handler,
  // so the handler itself must ignore input while custom position is off.
  EXPECT_NE(Chart->Legend()->Left(), 40);
  for (const char* c : onWhenCustom) EXPECT_FALSE(Find<TControl>(page, c)->Enabled()) << c;

  custom->SetChecked(true);
  EXPECT_TRUE(Chart->Legend()->CustomPosition());
  // Ticking custom position clears resizing in the legend as well as in the box, and disables the
  // box so that the two cannot be combined from the page.
  EXPECT_FALSE(Chart->Legend()->ResizeChart());
  EXPECT_FALSE(resize->Checked());
  for (const char* c : offWhenCustom) EXPECT_FALSE(Find<TControl>(page, c)->Enabled()) << c;
  for (const char* c : onWhenCustom) EXPECT_TRUE(Find<TControl>(page, c)->Enabled()) << c;
  Find<TEdit>(page, "ECustLeft")->SetText("40");
  Find<TEdit>(page, "ECustTop")->SetText("25");
  EXPECT_EQ(Chart->Legend()->Left(), 40);
  EXPECT_EQ(Chart->Legend()->Top(), 25);
  Find<TCheckBox>(page, "CBPosPercent")->SetChecked(true);
  EXPECT_EQ(Chart->Legend()->PositionUnits(), muPercent);
  // Once the units are percent, the same edit writes to LeftPercent. The pixel position is kept
  // apart and stays at the 40 typed earlier.
  Find<TEdit>(page, "ECustLeft")->SetText("30");
  EXPECT_EQ(Chart->Legend()->LeftPercent(), 30);
  EXPECT_EQ(Chart->Legend()->Left(), 40);

  // Clearing it enables the margins again but leaves resizing off.
  custom->SetChecked(false);
  for (const char* c : offWhenCustom) EXPECT_TRUE(Find<TControl>(page, c)->Enabled()) << c;
  EXPECT_FALSE(Chart->Legend()->ResizeChart());
  EXPECT_FALSE(resize->Checked());
}

TEST_F(LegendPageTest, TheMarginEditsTheSideTheLegendStoodOnWhenShown) {
  Chart->Legend()->SetAlignment(laTop);
  Chart->Legend()->SetVertMargin(7);
  Chart->Legend()->SetHorizMargin(3);
  TFormGrafLegend* page = Open();
  auto* margin = Find<TEdit>(page, "SEMargin");
  // For a legend at the top the edit shows the vertical margin. The two margins differ, 7 and 3,
  // so that reading the wrong one would be noticed.
  EXPECT_EQ(margin->Text(), "7");
  margin->SetText("9");
  EXPECT_EQ(Chart->Legend()->VertMargin(), 9);
  Find<TRadioGroup>(page, "RGPosition")->SetItemIndex(0);
  EXPECT_EQ(Chart->Legend()->Alignment(), laLeft);
  EXPECT_EQ(margin->Text(), "9");  // not refilled
  // After the move to the left the edit still shows 9, but typing now sets the horizontal margin.
  // The vertical one keeps its 9.
  margin->SetText("12");
  EXPECT_EQ(Chart->Legend()->HorizMargin(), 12);
  EXPECT_EQ(Chart->Legend()->VertMargin(), 9);
}

TEST_F(LegendPageTest, CheckBoxChoices) {
  TFormGrafLegend* page = Open();
  auto* boxes = Find<TComboBox>(page, "CBCheckBoxes");
  EXPECT_EQ(boxes->ItemIndex(), 0);
  // The order matters, since each case starts from the one before: radio, then off with radio
  // remembered, then check, then off with check remembered. Item 0 therefore occurs twice with
  // different styles.
  const struct {
    int Item;
    bool CheckBoxes;
    TCheckBoxesStyle Style;
  } cases[] = {{2, true, cbsRadio}, {0, false, cbsRadio}, {1, true, cbsCheck}, {0, false, cbsCheck}};
  // "No check boxes" leaves the style as the boxes had it.
  for (const auto& c : cases) {
    boxes->UserSelected(c.Item);
    EXPECT_EQ(Chart->Legend()->CheckBoxes(), c.CheckBoxes) << c.Item;
    EXPECT_EQ(Chart->Legend()->CheckBoxesStyle(), c.Style) << c.Item;
  }
}

// Switching the check boxes on and off again hides no series; radio buttons
// leave the first active series on when they are chosen.
TEST_F(LegendPageTest, CheckBoxesOffKeepsEverySeriesShown) {
  // Starts from an empty chart, so that the three series added here are the whole list and the
  // first of them is the one that radio buttons should keep.
  Chart->SeriesList()->Clear();
  TChartSeries* series[3];
  for (auto*& s : series) {
    s = new TLineSeries(Chart);
    s->SetParentChart(Chart);
    s->AddSingleValue(1.0, "", clDefault);
  }
  TFormGrafLegend* page = Open();
  auto* boxes = Find<TComboBox>(page, "CBCheckBoxes");
  // The steps build on each other. Check boxes on and off leave all three series active; radio
  // buttons then leave just the first, and switching them off does not bring the other two back.
  const struct {
    int Item;
    bool Active[3];
  } steps[] = {{1, {true, true, true}}, {0, {true, true, true}}, {2, {true, false, false}}, {0, {true, false, false}}};
  for (const auto& step : steps) {
    boxes->UserSelected(step.Item);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(series[i]->Active(), step.Active[i]) << step.Item << " series " << i;
  }
}

// Changes made through the page's controls, as the chart file keeps them.
TEST_F(LegendPageTest, EditedLegendInTheChartFile) {
  TFormGrafLegend* page = Open();
  Find<TCheckBox>(page, "CBInverted")->SetChecked(true);
  Find<TComboBox>(page, "CBLegendStyle")->UserSelected(1);
  Find<TComboBox>(page, "CBLegStyle")->UserSelected(7);
  // A negative spacing is accepted and must survive into the file.
  Find<TEdit>(page, "EVertSpacing")->SetText("-4");
  Find<TCheckBox>(page, "CBFontColor")->SetChecked(true);
  Find<TEdit>(page, "SETopPos")->SetText("25");
  Find<TRadioGroup>(page, "RGPosition")->SetItemIndex(3);
  // The memo's line break separates the title into two lines, which the count and the second
  // string check below.
  Find<TMemo>(page, "MemoText")->SetText("Phases\r\nfound");
  Find<TComboBox>(page, "CBTextAlign")->UserSelected(1);
  Find<TCheckBox>(page, "CBTitleVisible")->SetChecked(true);
  EXPECT_EQ(Chart->Legend()->Title()->Text()->Count(), 2);
  EXPECT_EQ(Chart->Legend()->Title()->Text()->Strings(1), "found");
  // The whole chart is written as text and compared with the golden file, so a change in how any
  // written chart property is stored shows up here, not just one in the legend.
  TStringStream s;
  WriteChartStream(Chart, s, false, true);
  EXPECT_TRUE(editortest::MatchesGolden("legend-page.txt", s.DataString()));
}

}  // namespace
