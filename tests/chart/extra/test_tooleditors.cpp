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
#include "chart/editor/pages/series_page.h"
#include "chart/editor/pages/tools_page.h"
#include "chart/extra/registration.h"
#include "chart/extra/series/gantt_series.h"
#include "chart/extra/series_editors/bar_join_series_editor.h"
#include "chart/extra/series_editors/box_plot_series_editor.h"
#include "chart/extra/series_editors/calendar_series_editor.h"
#include "chart/extra/series_editors/error_bar_series_editor.h"
#include "chart/extra/series_editors/high_low_series_editor.h"
#include "chart/extra/series_editors/image_bar_series_editor.h"
#include "chart/extra/series_editors/line_point_series_editor.h"
#include "chart/extra/tool_editors/annotation_tool_editor.h"
#include "chart/extra/tool_editors/axis_arrow_tool_editor.h"
#include "chart/extra/tool_editors/color_band_tool_editor.h"
#include "chart/extra/tool_editors/color_line_tool_editor.h"
#include "chart/extra/tool_editors/cursor_tool_editor.h"
#include "chart/extra/tool_editors/drag_marks_tool_editor.h"
#include "chart/extra/tool_editors/draw_line_tool_editor.h"
#include "chart/extra/tool_editors/extra_legend_tool_editor.h"
#include "chart/extra/tool_editors/gantt_tool_editor.h"
#include "chart/extra/tool_editors/grid_band_tool_editor.h"
#include "chart/extra/tool_editors/grid_transpose_tool_editor.h"
#include "chart/extra/tool_editors/image_tool_editor.h"
#include "chart/extra/tool_editors/marks_tip_tool_editor.h"
#include "chart/extra/tool_editors/nearest_tool_editor.h"
#include "chart/extra/tool_editors/pie_tool_editor.h"
#include "chart/extra/tool_editors/rotate_tool_editor.h"
#include "chart/extra/tool_editors/series_animation_tool_editor.h"
#include "chart/extra/tool_editors/series_band_tool_editor.h"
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

// The fixture inherits Host, Chart, AddTool and Open, and adds the type registration and a way to
// put titled series on the chart. The tests follow one order: set up series and tool, open the
// form, read what it loaded, then change controls and read the tool back. Series have to be on the
// chart before Open, because the lists are checked as the form filled them.
class ToolEditorTest : public editorhost::TEditorHostTest {
protected:
  ToolEditorTest() : TEditorHostTest({.ChartName = "Chart1"}) {}
  // The gallery test expects 28 registered tool types, nine of which are the further tools, and
  // the tools page test adds one tool per registered type, so both depend on this registration.
  void RegisterTypes() override { RegisterExtraToolTypes(); }

  // Builds a series of class T with the host as its owner, so a test keeps a plain pointer and
  // does not free it. The title is what an editor's series list shows, as the pie test checks with
  // "Shares", so it should be distinct within a test.
  template <class T>
  T* AddSeries(const std::string& Title) {
    auto* s = new T(Host.get());
    s->SetParentChart(Chart);
    s->SetTitle(Title);
    return s;
  }
};

// Size and bevel are given values before the form opens, so what the controls then show must have
// been read from this bar. The second half goes the other way and reads the results from the
// tool's getters, not from the controls.
TEST_F(ToolEditorTest, ScrollBarEditorLoadsAndEditsTheBar) {
  auto* bar = AddTool<TLegendScrollBar>();
  bar->SetSize(22);
  bar->SetBevel(bvNone);
  TCustomForm* f = Open(bar);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->Caption(), "ScrollbarEditor");
  EXPECT_EQ(Find<TEdit>(f, "Edit1")->Text(), "22");
  EXPECT_EQ(Find<TComboBox>(f, "ComboBox1")->ItemIndex(), 0);
  // This compares pointers: the button has to edit the bar's own pen, not a copy that would have
  // to be written back.
  EXPECT_EQ(Find<TButtonPen>(f, "ButtonPen1")->LinkedPen(), bar->Pen());
  EXPECT_EQ(bar->Size(), 22);  // loading wrote nothing back
  // The bevel list follows the order of the enumeration here: index 0 was bvNone when loading, and
  // index 1 must arrive in the tool as bvLowered.
  Find<TComboBox>(f, "ComboBox1")->UserSelected(1);
  Find<TEdit>(f, "Edit1")->SetText("40");
  Find<TEdit>(f, "Edit2")->SetText("500");
  Find<TCheckBox>(f, "CBAuto")->SetChecked(false);
  EXPECT_EQ(bar->Bevel(), bvLowered);
  EXPECT_EQ(bar->Size(), 40);
  EXPECT_EQ(bar->InitialDelay(), 500);
  EXPECT_FALSE(bar->AutoRepeat());
}

// A stored Left or Top of -1 stands for the centre. The track bars run to 280 and 200, so the
// centre shows as 280 / 2 = 140 and 200 / 2 = 100. If loading wrote these positions back, the
// light would be pinned to a fixed point and would no longer follow the chart's size.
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
  // Moving the track bar is what turns the implied centre into a stored position: from here on
  // Left is 50 and no longer -1.
  left->SetPosition(50);
  Find<TComboBox>(f, "CBStyle")->UserSelected(1);
  Find<TCheckBox>(f, "CheckBox2")->SetChecked(true);
  EXPECT_EQ(light->Left(), 50);
  EXPECT_EQ(light->Style(), lsSpotLight);
  EXPECT_TRUE(light->FollowMouse());
}

// The colour button must be linked to the selector's own brush, so that is checked by identity.
// The edit and the two check boxes are checked by what reaches the tool, with one box switched off
// and one switched on.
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

// The form is opened twice, first on a chart without series and then with a line and a pie on it,
// to see the list both disabled and filled. The tool is the same both times and has no series
// until one is picked in the list.
TEST_F(ToolEditorTest, PieEditorOffersOnlyPieSeries) {
  auto* pie = AddTool<TPieTool>();
  TCustomForm* f = Open(pie);
  ASSERT_NE(f, nullptr);
  auto* combo = Find<TComboBox>(f, "CBPieSeries");
  EXPECT_FALSE(combo->Enabled());  // no pie on the chart
  EXPECT_EQ(Find<TLabel>(f, "Label1")->Caption(), "Pie");
  // The first form goes before the chart changes, so the second one loads from scratch and lists
  // the series added in between.
  delete f;

  AddSeries<TLineSeries>("Line");
  auto* p = AddSeries<TPieSeries>("Shares");
  f = Open(pie);
  combo = Find<TComboBox>(f, "CBPieSeries");
  // The list has one entry although the chart has two series, which shows that the line was
  // filtered out. There is no "(none)" entry here, unlike in the band and gantt editors, so index
  // 0 is already the pie.
  ASSERT_EQ(combo->Items()->Count(), 1);
  EXPECT_EQ(combo->Items()->Strings(0), "Shares");
  EXPECT_TRUE(combo->Enabled());
  combo->UserSelected(0);
  Find<TRadioGroup>(f, "RGStyle")->SetItemIndex(1);
  EXPECT_EQ(pie->Series(), p);
  EXPECT_EQ(pie->Style(), ptExplode);
}

// The list must offer the surface and leave out the line, and the button must stay disabled until
// a series is picked. Picking sets the tool's series at once; the data changes when the button is
// clicked.
TEST_F(ToolEditorTest, TransposeEditorRunsOnlyOnceAGridIsChosen) {
  AddSeries<TLineSeries>("Line");
  auto* grid = AddSeries<TSurfaceSeries>("Grid");
  // X and Z differ so that the swap can be seen: the point (1, 5, 3) has to come out with X = 3
  // and Z = 1.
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
  EXPECT_EQ(grid->ZValue(0), 1);
}

// Both lists start with "(none)", which shifts the series by one: "Low" is at index 1 and "High"
// at index 2. That is why the first list shows index 1 for series a, and why the second one has
// three entries for two series.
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
  // Picking the first entry again must clear the second border to a null pointer, so a choice can
  // be taken back in the editor.
  second->UserSelected(0);
  EXPECT_EQ(band->Series2(), nullptr);
}

// Setting an edit's text can fire its change event, so an editor that fills its controls
// carelessly would overwrite the tool while loading. The tolerance is set to 9 beforehand and must
// still be 9, in the tool and in the edit, once the form is open.
TEST_F(ToolEditorTest, GanttEditorListsGanttSeriesOnlyAndKeepsTheToleranceWhileLoading) {
  AddSeries<TLineSeries>("Line");
  auto* g = AddSeries<TGanttSeries>("Plan");
  auto* tool = AddTool<TGanttTool>();
  tool->SetMinPixels(9);
  TCustomForm* f = Open(tool);
  ASSERT_NE(f, nullptr);
  auto* combo = Find<TComboBox>(f, "CBSeries");
  ASSERT_EQ(combo->Items()->Count(), 2);  // "(none)" and the gantt series
  // The entry carries the series pointer beside its text, so the choice is tied to the object and
  // two series with the same title could still be told apart.
  EXPECT_EQ(combo->Items()->Objects(1), g);
  EXPECT_EQ(tool->MinPixels(), 9);
  EXPECT_EQ(Find<TEdit>(f, "Edit1")->Text(), "9");
  combo->UserSelected(1);
  EXPECT_EQ(tool->Series(), g);
  auto* cursor = Find<TComboBox>(f, "CBCursorDrag");
  // The cursor is looked up by its name, so the test does not depend on its place in the list.
  // IndexOf gives -1 for an unknown name, and the assertion stops the test before that is used as
  // a selection.
  const int cross = cursor->Items()->IndexOf("Cross");
  ASSERT_GE(cross, 0);
  cursor->UserSelected(cross);
  EXPECT_EQ(tool->CursorDrag(), crCross);
  Find<TCheckBox>(f, "CBAllowResize")->SetChecked(false);
  EXPECT_FALSE(tool->AllowResize());
}

// Each row ties a tool class to its gallery tab and its displayed name. The count must equal the
// registry's, 19 tools of the core and series plus 9 further ones, so registering another tool
// makes this test fail until a row is added for it.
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
  // The gallery is built but not shown, so its FormShow handler is called by hand to fill the form
  // before the tabs are read.
  TGrafToolsGallery gallery(Host.get());
  gallery.FormShow(&gallery);
  // Selects a tab, runs its change handler by hand and returns the listed names with the objects
  // stored beside them. It uses EXPECT, not ASSERT, because a fatal assertion can't be used in a
  // lambda that returns a value; for an unknown tab it goes on with index -1 after reporting the
  // failure.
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
    // The list keeps the tool's class pointer in the slot meant for an object. It has to be cast
    // back to TClass before use and must not be treated as a TObject.
    EXPECT_EQ(reinterpret_cast<TClass>(it->second), r.Class);
    // The tool is created from its class alone, as a caller that knows no concrete type would do
    // it. The cast gives null if the class is not a chart tool, and the assertion then stops
    // before the tool goes on the chart.
    auto* tool = dynamic_cast<TGrafCustomTool*>(CreateComponentOfClass(r.Class, Host.get()));
    ASSERT_NE(tool, nullptr);
    Chart->Tools()->AddTool(tool);
    EXPECT_NE(GetClass(LowerCase(tool->EditorFormClassName())), nullptr);  // found without regard to case
    TCustomForm* f = Open(tool);
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->Visible());
    // The form is deleted before the next tool's turn, so the forms of 28 tools do not pile up in
    // the host.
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
    // If the key can't be opened there is no remembered size to remove, and the helper returns
    // without failing the test.
    if (!reg.OpenKey(EditorOptionsKey, true)) return;
    for (const char* v : {"Left", "Top", "Width", "Height"}) reg.DeleteValue(v);
  };
  forgetSize();
  AddSeries<TLineSeries>("Line");
  TGrafToolTypes* types = ToolTypeRegistry();
  // One tool of each registered type goes on the chart, so that the page's list offers all of them
  // in a single run of the editor.
  for (int i = 0; i < types->Count(); ++i) AddTool(types->ToolClassAt(i));
  int checked = 0;
  guitest::TModalResponder answer;
  // EditChartAtPage below runs the editor as a modal form and does not return until it is closed.
  // The checks therefore have to run inside this callback, which receives the open form and whose
  // return value closes it.
  answer.Do([&](TCustomForm* f) {
    TFormGrafTools* page = static_cast<TChartEditForm*>(f)->ToolsPage();
    EXPECT_NE(page, nullptr);
    // A missing page is reported above, but the callback must still return mrCancel, since
    // otherwise the modal editor would stay open and the test would hang.
    if (!page) return static_cast<int>(mrCancel);
    for (int i = 0; i < page->LBTools->Count(); ++i) {
      // Setting the index from code is followed by a direct call of the click handler, so the page
      // switches to the tool's editor. Pending events are then processed, so that any resizing
      // still under way is done before the positions are measured.
      page->LBTools->SetItemIndex(i);
      page->LBToolsClick(page->LBTools);
      guitest::ProcessEvents();
      TCustomForm* settings = page->ToolEditor();
      // A tool without a settings form has nothing to measure and is not counted.
      if (!settings) continue;
      SCOPED_TRACE(page->LBTools->Items()->Strings(i));
      ++checked;
      // The panel's edges are taken in screen coordinates, because the controls measured against
      // them have a different parent and their own Left and Top are not comparable with the
      // panel's.
      const TPoint room = page->PanelToolEditor->ClientToScreen({0, 0});
      const int right = room.X + page->PanelToolEditor->ClientWidth();
      const int bottom = room.Y + page->PanelToolEditor->ClientHeight();
      for (int c = 0; c < settings->ControlCount(); ++c) {
        TControl* control = settings->Controls(c);
        // A hidden control may lie outside the room without anything being cut off for the user.
        if (!control->Visible()) continue;
        const TPoint at = control->ClientToScreen({0, 0});
        EXPECT_LE(at.X + control->Width(), right) << control->Name();
        EXPECT_LE(at.Y + control->Height(), bottom) << control->Name();
      }
    }
    return static_cast<int>(mrCancel);
  });
  EditChartAtPage(nullptr, Chart, cetTools);
  // Exactly one modal form may have appeared. A second one, such as a message box, would also have
  // gone to the callback, which casts what it gets to the chart editor's form.
  EXPECT_EQ(answer.Count(), 1);
  // This guards against a pass in which nothing was measured: if the list were empty or the
  // settings did not open, the loop's checks would not run and nothing else would fail.
  EXPECT_GT(checked, 20);
  // Closing the editor may have stored the size it grew to, so that is removed as well and later
  // tests start from the designed size.
  forgetSize();
}

// The editors' controls carry their topics in the help file, a base form's
// controls the topic each descendant gives them.
TEST(EditorHelpTopics, EachControlCarriesItsTopic) {
  // This test uses no fixture, so it has to set up the GUI itself before the first form is made.
  guitest::EnsureGui();
  // Each row holds a function that makes a form and the topics expected of its controls. The forms
  // are made one at a time in the loop and not while the table is built. They get no owner, so
  // whoever calls Make has to delete the result.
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
      {[] { return new TSeriesBandToolEdit(nullptr); },
       {{"CBSeries", 1266}, {"Button1", 1147}, {"CBDrawBehindSeries", 1148}, {"BPen", 1150}}},
      {[] { return new TPieToolEditor(nullptr); }, {{"CBPieSeries", 1121}, {"RGStyle", 1877}, {"BPen", 376}}},
      {[] { return new TGanttToolEditor(nullptr); },
       {{"Edit1", 1836},
        {"UpDown1", 1836},
        {"CBAllowDrag", 1837},
        {"CBAllowResize", 1839},
        {"CBCursorDrag", 1838},
        {"CBCursorResize", 1840}}},
      {[] { return new TGridTransposeToolEdit(nullptr); }, {{"CBSeries", 1868}, {"BTranspose", 1869}}},
      {[] { return new TAxisToolEditor(nullptr); }, {{"CBAxis", 1130}, {"BPen", 514}}},
      {[] { return new TGridBandToolEdit(nullptr); },
       {{"CBAxis", 1130},
        {"BBand1", 1873},
        {"Draw3D1", 1873},
        {"ButtonColor1", 1875},
        {"Edit1", 1876},
        {"UpDown1", 1876}}},
      {[] { return new TAxisArrowToolEditor(nullptr); },
       {{"BPen", 514},
        {"Button1", 1516},
        {"ELength", 1517},
        {"UDLength", 1517},
        {"CBPos", 1515},
        {"Edit1", 1519},
        {"UDScroll", 1519},
        {"CBInv", 1762},
        {"ESize", 1517},
        {"UDSize", 1517},
        {"EWidth", 1517},
        {"UDWidth", 1517}}},
      {[] { return new TColorBandToolEditor(nullptr); },
       {{"BPattern", 1154},
        {"EStart", 1157},
        {"EEnd", 1156},
        {"BGradient", 1160},
        {"ButtonColor1", 1159},
        {"ETrans", 1160},
        {"UDTrans", 1161},
        {"CBDrawBehind", 1158},
        {"CBBeforeAxes", 1158}}},
      {[] { return new TColorLineToolEditor(nullptr); },
       {{"CBAxis", 1130},
        {"BPen", 1163},
        {"EValue", 1164},
        {"CBStyle", 1935},
        {"CBAllowDrag", 1165},
        {"CBDragRepaint", 1752},
        {"CBNoLimitDrag", 1766},
        {"CBDrawBehind", 1936},
        {"CBDraw3D", 1937}}},
      {[] { return new TCursorToolEditor(nullptr); },
       {{"CBSeries", 1229}, {"BPen", 1275}, {"CBStyle", 1277}, {"CBSnap", 1276}, {"CBFollow", 1274}, {"CBZ", 1276}}},
      {[] { return new TNearestToolEdit(nullptr); },
       {{"CBSeries", 1266}, {"BPen", 1150}, {"Button1", 1147}, {"Edit1", 1151}, {"UDSize", 1267}, {"CBStyle", 1152}}},
      {[] { return new TDragMarksToolEditor(nullptr); }, {{"CBSeries", 1235}, {"Button1", 1085}}},
      {[] { return new TMarksTipToolEdit(nullptr); },
       {{"CBMarkStyle", 1545}, {"RGMouseAction", 1544}, {"EDelay", 1546}, {"UDDelay", 1546}}},
      {[] { return new TChartImageToolEditor(nullptr); }, {{"GroupBox2", 1548}}},
      {[] { return new TDrawLineEdit(nullptr); },
       {{"CBButton", 1142},
        {"BPen", 1145},
        {"CBEnable", 1143},
        {"CBSelect", 1144},
        {"CBSelectNew", 1940},
        {"EPixels", 1939},
        {"UDClick", 1939}}},
      {[] { return new TRotateToolEditor(nullptr); },
       {{"CBInverted", 1862}, {"CBStyle", 1863}, {"CBButton", 1864}, {"BOutline", 376}}},
      {[] { return new TSeriesAnimToolEditor(nullptr); },
       {{"SBSteps", 1881},
        {"CBStartMin", 1879},
        {"EStart", 1880},
        {"Edit1", 1878},
        {"UpDown1", 1878},
        {"Button1", 1882}}},
      {[] { return new TErrorSeriesEditor(nullptr); },
       {{"SEBarwidth", 201},
        {"UDBarWidth", 201},
        {"RGWidthUnit", 202},
        {"RGStyle", 868},
        {"CBColorEach", 164},
        {"BPen", 199}}},
      {[] { return new THighLowEditor(nullptr); },
       {{"BPen", 1457},
        {"BHighPen", 1414},
        {"BLowPen", 1417},
        {"BBrush", 1413},
        {"BLowBrush", 1416},
        {"CBColorEach", 164},
        {"BColor", 421},
        {"Edit1", 1753},
        {"UDTransp", 1753}}},
      {[] { return new TLinePointEditor(nullptr); }, {{"BLines", 275}}},
      {[] { return new TBarJoinEditor(nullptr); }, {{"BJoin", 1255}}},
      {[] { return new TImageBarSeriesEditor(nullptr); }, {{"Image1", 1934}, {"BBrowse", 1934}, {"CBTiled", 1933}}},
      {[] { return new TFormGrafSeries(nullptr); }, {{"TabMarks", 592}}},
  };
  for (const auto& e : editors) {
    std::unique_ptr<TForm> form(e.Make());
    // Control names such as "BPen" and "CBSeries" occur in several forms, so the form's class is
    // needed to tell which row a failure belongs to.
    SCOPED_TRACE(form->ClassName());
    for (const auto& [name, topic] : e.Topics) {
      // The cast gives null both for an unknown name and for a component that is not a control. A
      // missing control ends the test at once, whereas a wrong topic is reported and the loop goes
      // on to show the others.
      auto* c = dynamic_cast<TControl*>(form->FindComponent(name));
      ASSERT_NE(c, nullptr) << name;
      EXPECT_EQ(c->HelpContext(), topic) << name;
    }
  }
}

}  // namespace
