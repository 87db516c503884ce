// The further tools' own editor forms, found by the class name the tool
// answers and embedded as the tools page embeds them, with the tool in Tag:
// each loads the tool without writing back, and a change in a control
// reaches the tool.
#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "chart/core/chart.h"
#include "chart/core/editor_controls.h"
#include "chart/editor/attribute_editors/pen_dialog.h"
#include "chart/editor/chart_editor.h"
#include "chart/editor/edit_chart.h"
#include "chart/editor/gallery/tools_gallery.h"
#include "chart/editor/pages/tools_page.h"
#include "chart/extra/registration.h"
#include "chart/extra/series/gantt_series.h"
#include "chart/extra/series_editors/box_plot_series_editor.h"
#include "chart/extra/series_editors/calendar_series_editor.h"
#include "chart/extra/tool_editors/annotation_tool_editor.h"
#include "chart/extra/tool_editors/extra_legend_tool_editor.h"
#include "chart/extra/tools/extra_legend_tool.h"
#include "chart/extra/tools/gantt_tool.h"
#include "chart/extra/tools/grid_transpose_tool.h"
#include "chart/extra/tools/legend_scroll_bar_tool.h"
#include "chart/extra/tools/lighting_tool.h"
#include "chart/extra/tools/page_number_tool.h"
#include "chart/extra/tools/pie_tool.h"
#include "chart/extra/tools/selector_tool.h"
#include "chart/extra/tools/series_band_tool.h"
#include "chart/series/data_table_tool.h"
#include "chart/series/line_series.h"
#include "chart/series/pie_series.h"
#include "chart/series/surface_nearest_tool.h"
#include "chart/series/surface_series.h"
#include "chart/series/tools.h"
#include "platform/rtl/registry.h"
#include "platform/rtl/strutils.h"
#include "platform/ui/controls/radio.h"
#include "platform/ui/controls/ranges.h"
#include "support/editorhost.h"
#include "support/gui/guitest.h"

using editorhost::Find;

namespace {

class ToolEditorTest : public editorhost::TEditorHostTest {
protected:
  ToolEditorTest() : TEditorHostTest({.ChartName = "Chart1"}) {}
  void RegisterTypes() override { RegisterExtraToolTypes(); }

  template <class T>
  T* AddSeries(const std::string& Title) {
    auto* s = new T(Host.get());
    s->SetParentChart(Chart);
    s->SetTitle(Title);
    return s;
  }
};

TEST_F(ToolEditorTest, ScrollBarEditorLoadsAndEditsTheBar) {
  auto* bar = AddTool<TLegendScrollBar>();
  bar->SetSize(22);
  bar->SetBevel(bvNone);
  TCustomForm* f = Open(bar);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->Caption(), "ScrollbarEditor");
  EXPECT_EQ(Find<TEdit>(f, "Edit1")->Text(), "22");
  EXPECT_EQ(Find<TComboBox>(f, "ComboBox1")->ItemIndex(), 0);
  EXPECT_EQ(Find<TButtonPen>(f, "ButtonPen1")->LinkedPen(), bar->Pen());
  EXPECT_EQ(bar->Size(), 22);  // loading wrote nothing back
  Find<TComboBox>(f, "ComboBox1")->UserSelected(1);
  Find<TEdit>(f, "Edit1")->SetText("40");
  Find<TEdit>(f, "Edit2")->SetText("500");
  Find<TCheckBox>(f, "CBAuto")->SetChecked(false);
  EXPECT_EQ(bar->Bevel(), bvLowered);
  EXPECT_EQ(bar->Size(), 40);
  EXPECT_EQ(bar->InitialDelay(), 500);
  EXPECT_FALSE(bar->AutoRepeat());
}

TEST_F(ToolEditorTest, LightingEditorShowsTheCentreForMinusOneWithoutStoringIt) {
  auto* light = AddTool<TLightTool>();
  light->SetFactor(30);
  TCustomForm* f = Open(light);
  ASSERT_NE(f, nullptr);
  auto* left = Find<TTrackBar>(f, "TBLeft");
  EXPECT_EQ(left->Max(), 280);
  EXPECT_EQ(Find<TTrackBar>(f, "TBTop")->Max(), 200);
  EXPECT_EQ(left->Position(), 140);
  EXPECT_EQ(Find<TTrackBar>(f, "TBTop")->Position(), 100);
  EXPECT_EQ(Find<TTrackBar>(f, "TBFactor")->Position(), 30);
  EXPECT_EQ(light->Left(), -1);  // the centre is shown, not stored
  left->SetPosition(50);
  Find<TComboBox>(f, "CBStyle")->UserSelected(1);
  Find<TCheckBox>(f, "CheckBox2")->SetChecked(true);
  EXPECT_EQ(light->Left(), 50);
  EXPECT_EQ(light->Style(), lsSpotLight);
  EXPECT_TRUE(light->FollowMouse());
}

TEST_F(ToolEditorTest, SelectorEditorSetsHandlesAndPermissions) {
  auto* sel = AddTool<TSelectorTool>();
  TCustomForm* f = Open(sel);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(Find<TButtonColor>(f, "ButtonColor1")->LinkedObject(), sel->Brush());
  Find<TEdit>(f, "Edit1")->SetText("7");
  Find<TCheckBox>(f, "CBAllowDrag")->SetChecked(false);
  Find<TCheckBox>(f, "CBResizeChart")->SetChecked(true);
  EXPECT_EQ(sel->HandleSize(), 7);
  EXPECT_FALSE(sel->AllowDrag());
  EXPECT_TRUE(sel->AllowResizeChart());
}

TEST_F(ToolEditorTest, PieEditorOffersOnlyPieSeries) {
  auto* pie = AddTool<TPieTool>();
  TCustomForm* f = Open(pie);
  ASSERT_NE(f, nullptr);
  auto* combo = Find<TComboBox>(f, "CBPieSeries");
  EXPECT_FALSE(combo->Enabled());  // no pie on the chart
  EXPECT_EQ(Find<TLabel>(f, "Label1")->Caption(), "Pie");
  delete f;

  AddSeries<TLineSeries>("Line");
  auto* p = AddSeries<TPieSeries>("Shares");
  f = Open(pie);
  combo = Find<TComboBox>(f, "CBPieSeries");
  ASSERT_EQ(combo->Items()->Count(), 1);
  EXPECT_EQ(combo->Items()->Strings(0), "Shares");
  EXPECT_TRUE(combo->Enabled());
  combo->UserSelected(0);
  Find<TRadioGroup>(f, "RGStyle")->SetItemIndex(1);
  EXPECT_EQ(pie->Series(), p);
  EXPECT_EQ(pie->Style(), ptExplode);
}

TEST_F(ToolEditorTest, TransposeEditorRunsOnlyOnceAGridIsChosen) {
  AddSeries<TLineSeries>("Line");
  auto* grid = AddSeries<TSurfaceSeries>("Grid");
  grid->AddPoint3D(1, 5, 3);
  auto* tool = AddTool<TGridTransposeTool>();
  TCustomForm* f = Open(tool);
  ASSERT_NE(f, nullptr);
  auto* combo = Find<TComboBox>(f, "CBSeries");
  auto* button = Find<TButton>(f, "BTranspose");
  ASSERT_EQ(combo->Items()->Count(), 1);
  EXPECT_FALSE(button->Enabled());
  combo->UserSelected(0);
  EXPECT_EQ(tool->Series(), grid);
  ASSERT_TRUE(button->Enabled());
  button->Click();
  EXPECT_EQ(grid->XValues()->GetValue(0), 3);
  EXPECT_EQ(grid->ZValueAt(0), 1);
}

TEST_F(ToolEditorTest, SeriesBandEditorChoosesBothBordersAndTransparency) {
  auto* a = AddSeries<TLineSeries>("Low");
  auto* b = AddSeries<TLineSeries>("High");
  auto* band = AddTool<TSeriesBandTool>();
  band->SetSeries(a);
  TCustomForm* f = Open(band);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(Find<TComboBox>(f, "CBSeries")->ItemIndex(), 1);
  auto* second = Find<TComboBox>(f, "CBSeries2");
  ASSERT_EQ(second->Items()->Count(), 3);
  EXPECT_EQ(second->ItemIndex(), 0);  // "(none)"
  second->UserSelected(2);
  Find<TEdit>(f, "ETransp")->SetText("35");
  Find<TCheckBox>(f, "CBDrawBehindSeries")->SetChecked(false);
  EXPECT_EQ(band->Series2(), b);
  EXPECT_EQ(band->Transparency(), 35);
  EXPECT_FALSE(band->DrawBehindSeries());
  second->UserSelected(0);
  EXPECT_EQ(band->Series2(), nullptr);
}

TEST_F(ToolEditorTest, GanttEditorListsGanttSeriesOnlyAndKeepsTheToleranceWhileLoading) {
  AddSeries<TLineSeries>("Line");
  auto* g = AddSeries<TGanttSeries>("Plan");
  auto* tool = AddTool<TGanttTool>();
  tool->SetMinPixels(9);
  TCustomForm* f = Open(tool);
  ASSERT_NE(f, nullptr);
  auto* combo = Find<TComboBox>(f, "CBSeries");
  ASSERT_EQ(combo->Items()->Count(), 2);  // "(none)" and the gantt series
  EXPECT_EQ(combo->Items()->Objects(1), g);
  EXPECT_EQ(tool->MinPixels(), 9);
  EXPECT_EQ(Find<TEdit>(f, "Edit1")->Text(), "9");
  combo->UserSelected(1);
  EXPECT_EQ(tool->Series(), g);
  auto* cursor = Find<TComboBox>(f, "CBCursorDrag");
  const int cross = cursor->Items()->IndexOf("Cross");
  ASSERT_GE(cross, 0);
  cursor->UserSelected(cross);
  EXPECT_EQ(tool->CursorDrag(), crCross);
  Find<TCheckBox>(f, "CBAllowResize")->SetChecked(false);
  EXPECT_FALSE(tool->AllowResize());
}

TEST_F(ToolEditorTest, EveryToolIsInTheGalleryUnderItsFamilyAndItsEditorOpens) {
  struct Row {
    TClass Class;
    const char* Tab;
    const char* TypeName;
  };
  const Row rows[] = {
      // The chart core's and series' tools.
      {&TCursorTool::StaticClass(), "Series", "Cursor"},
      {&TDragMarksTool::StaticClass(), "Series", "Drag Marks"},
      {&TAxisArrowTool::StaticClass(), "Axis", "Axis Arrows"},
      {&TDrawLineTool::StaticClass(), "Series", "Draw Line"},
      {&TNearestTool::StaticClass(), "Series", "Nearest Point"},
      {&TColorBandTool::StaticClass(), "Axis", "Color Band"},
      {&TColorLineTool::StaticClass(), "Axis", "Color Line"},
      {&TRotateTool::StaticClass(), "Other", "Rotate"},
      {&TChartImageTool::StaticClass(), "Series", "Image"},
      {&TMarksTipTool::StaticClass(), "Series", "Mark Tips"},
      {&TAnnotationTool::StaticClass(), "Other", "Annotation"},
      {&TSeriesAnimationTool::StaticClass(), "Series", "Series Animation"},
      {&TGridBandTool::StaticClass(), "Axis", "Grid Band"},
      {&TAxisScrollTool::StaticClass(), "Axis", "Axis Scroll"},
      {&TRectangleTool::StaticClass(), "Other", "Rectangle"},
      {&TClipSeriesTool::StaticClass(), "Series", "Clip Series"},
      {&TDragPointTool::StaticClass(), "Series", "Drag Point"},
      {&TDataTableTool::StaticClass(), "Other", "Data Table"},
      {&TSurfaceNearestTool::StaticClass(), "Series", "Surface Nearest"},
      // The further tools.
      {&TLegendScrollBar::StaticClass(), "Other", "Legend Scrollbar"},
      {&TLightTool::StaticClass(), "Other", "2D Lighting"},
      {&TSelectorTool::StaticClass(), "Other", "Selector"},
      {&TExtraLegendTool::StaticClass(), "Series", "Extra Legend"},
      {&TSeriesBandTool::StaticClass(), "Series", "Series Band"},
      {&TPieTool::StaticClass(), "Series", "Pie Slices"},
      {&TGanttTool::StaticClass(), "Series", "Gantt Drag"},
      {&TGridTransposeTool::StaticClass(), "Other", "3D Grid Transpose"},
      {&TPageNumTool::StaticClass(), "Other", "Page Number"},
  };
  // The table holds every registered tool type.
  EXPECT_EQ(ToolTypeRegistry()->Count(), static_cast<int>(std::size(rows)));
  TGrafToolsGallery gallery(Host.get());
  gallery.FormShow(&gallery);
  auto tabItems = [&](const std::string& Tab) {
    std::map<std::string, TObject*> items;
    const int t = gallery.TabControl1->Tabs()->IndexOf(Tab);
    EXPECT_GE(t, 0) << Tab;
    gallery.TabControl1->SetTabIndex(t);
    gallery.TabControl1Change(gallery.TabControl1);
    for (int i = 0; i < gallery.LBTool->Count(); ++i)
      items[gallery.LBTool->Items()->Strings(i)] = gallery.LBTool->Items()->Objects(i);
    return items;
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.TypeName);
    const auto items = tabItems(r.Tab);
    auto it = items.find(r.TypeName);
    ASSERT_NE(it, items.end());
    EXPECT_EQ(reinterpret_cast<TClass>(it->second), r.Class);
    auto* tool = dynamic_cast<TGrafCustomTool*>(CreateComponentOfClass(r.Class, Host.get()));
    ASSERT_NE(tool, nullptr);
    Chart->Tools()->AddTool(tool);
    EXPECT_NE(GetClass(LowerCase(tool->EditorFormClassName())), nullptr);  // found without regard to case
    TCustomForm* f = Open(tool);
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->Visible());
    delete f;
  }
}

}  // namespace

namespace {

// Every tool's settings show whole on the chart editor's Tools page: where a
// tool's editor is larger than the room the page has at the editor's own
// size, the editor window grows until it fits.
TEST_F(ToolEditorTest, EveryToolsSettingsShowWholeOnTheToolsPage) {
  // At the editor's designed size: a size remembered from an earlier closing would hide the fault.
  auto forgetSize = [] {
    TRegistry reg;
    if (!reg.OpenKey(EditorOptionsKey, true)) return;
    for (const char* v : {"Left", "Top", "Width", "Height"}) reg.DeleteValue(v);
  };
  forgetSize();
  AddSeries<TLineSeries>("Line");
  TGrafToolTypes* types = ToolTypeRegistry();
  for (int i = 0; i < types->Count(); ++i) AddTool(types->ToolClassAt(i));
  int checked = 0;
  guitest::TModalResponder answer;
  answer.Do([&](TCustomForm* f) {
    TFormGrafTools* page = static_cast<TChartEditForm*>(f)->ToolsPage();
    EXPECT_NE(page, nullptr);
    if (!page) return static_cast<int>(mrCancel);
    for (int i = 0; i < page->LBTools->Count(); ++i) {
      page->LBTools->SetItemIndex(i);
      page->LBToolsClick(page->LBTools);
      guitest::ProcessEvents();
      TCustomForm* settings = page->ToolEditor();
      if (!settings) continue;
      SCOPED_TRACE(page->LBTools->Items()->Strings(i));
      ++checked;
      const TPoint room = page->PanelToolEditor->ClientToScreen({0, 0});
      const int right = room.X + page->PanelToolEditor->ClientWidth();
      const int bottom = room.Y + page->PanelToolEditor->ClientHeight();
      for (int c = 0; c < settings->ControlCount(); ++c) {
        TControl* control = settings->Controls(c);
        if (!control->Visible()) continue;
        const TPoint at = control->ClientToScreen({0, 0});
        EXPECT_LE(at.X + control->Width(), right) << control->Name();
        EXPECT_LE(at.Y + control->Height(), bottom) << control->Name();
      }
    }
    return static_cast<int>(mrCancel);
  });
  EditChartAtPage(nullptr, Chart, cetTools);
  EXPECT_EQ(answer.Count(), 1);
  EXPECT_GT(checked, 20);
  forgetSize();
}

// The editors' controls carry their topics in the help file.
TEST(EditorHelpTopics, EachControlCarriesItsTopic) {
  guitest::EnsureGui();
  const struct {
    std::function<TForm*()> Make;
    std::vector<std::pair<const char*, int>> Topics;
  } editors[] = {
      {[] { return new TExtraLegendEditor(nullptr); }, {{"Button1", 1845}}},
      {[] { return new TAnnotationToolEdit(nullptr); },
       {{"MemoText", 1893},    {"CBTextAlign", 1894}, {"CBCursor", 1895},    {"CBPos", 1892},
        {"CBCustPos", 1442},   {"ECustLeft", 1461},   {"UDLeft", 1461},      {"ECustTop", 1462},
        {"UDTop", 1462},       {"CBAutoSize", 1442},  {"ECustWidth", 1461},  {"UDWidth", 1461},
        {"ECustHeight", 1462}, {"UDHeight", 1462},    {"BCalloutPen", 1896}, {"BCalloutPointer", 1897},
        {"EX", 1898},          {"EY", 1899},          {"EZ", 1900},          {"EArrowDist", 1901},
        {"UDArrowDist", 1901}, {"CBHead", 1902},      {"Edit1", 1903},       {"UDHeadSize", 1903}}},
      {[] { return new TBoxSeriesEditor(nullptr); },
       {{"EPos", 1382}, {"ELength", 1383}, {"BMedian", 1380}, {"BWhisker", 1384}}},
      {[] { return new TCalendarSeriesEditor(nullptr); },
       {{"ButtonPen1", 376},
        {"CBWeekDays", 1917},
        {"CBWeekUpper", 1921},
        {"CBTrailing", 1918},
        {"CBToday", 1919},
        {"CBMonths", 1920},
        {"CBMonthUpper", 1921},
        {"CBPrevious", 1922},
        {"CBNext", 1923}}},
  };
  for (const auto& e : editors) {
    std::unique_ptr<TForm> form(e.Make());
    SCOPED_TRACE(form->ClassName());
    for (const auto& [name, topic] : e.Topics) {
      auto* c = dynamic_cast<TControl*>(form->FindComponent(name));
      ASSERT_NE(c, nullptr) << name;
      EXPECT_EQ(c->HelpContext(), topic) << name;
    }
  }
}

}  // namespace
