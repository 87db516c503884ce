// What the chart editor library's components publish, class by class: each
// name with its type and, where it has one, its default (what a window
// description leaves out). A name missing here is lost when a window that
// holds the component is read or written.
#include <gtest/gtest.h>

#include <any>
#include <string>
#include <vector>

#include "chart/core/editor_controls.h"
#include "chart/editor/attribute_editors/pen_dialog.h"
#include "chart/editor/chart_actions.h"
#include "chart/editor/commander_bar.h"
#include "chart/editor/common/chart_grid.h"
#include "chart/editor/common/gallery_panel.h"
#include "chart/editor/common/navigator.h"
#include "chart/editor/editor_components.h"
#include "chart/editor/export_print/print_preview_panel.h"
#include "chart/editor/pages/general_page.h"
#include "chart/editor/pages/series_list_box.h"
#include "chart/series/map_series.h"
#include "grid/published_check.h"
#include "support/gui/guitest.h"

namespace {

// What every panel and control of the platform publishes, and the mouse,
// key and drag events the Parts call "the usual" ones.
const char* const ControlBasics =
    " Align:e Anchors:t Color:k Cursor:i Enabled:b Font:o Hint:s ParentColor:b ParentFont:b ParentShowHint:b"
    " ShowHint:b Visible:b OnClick:m OnDblClick:m OnMouseDown:m OnMouseMove:m OnMouseUp:m OnResize:m";
const char* const WinControlBasics = " TabOrder:i TabStop:b OnEnter:m OnExit:m OnKeyDown:m OnKeyPress:m OnKeyUp:m";
const char* const DragEvents = " OnDragDrop:m OnDragOver:m OnEndDrag:m OnStartDrag:m";
const char* const MenuAndDrag = " PopupMenu:o DragMode:e=dmManual OnContextPopup:m";

std::string Names(std::initializer_list<const char*> Parts) {
  std::string all;
  for (const char* p : Parts) all += p;
  return all;
}

TEST(ChartEditorPublished, EveryClassPublishesItsNamesWithTypesAndDefaults) {
  guitest::EnsureGui();
  struct Case {
    TClass Class;
    std::string Names;
  };
  const std::string editorBase = " Chart:o OnClose:m OnShow:m";
  const Case cases[] = {
      // The editor and preview components a window drops beside its chart.
      {&TCustomChartEditor::StaticClass(), editorBase},
      {&TChartEditor::StaticClass(),
       editorBase + " AutoRepaint:b=True DefaultTab:e:TChartEditorTab=cetMain HideTabs:t=0 HighLightTabs:b=False"
                    " Options:t=895 RememberPosition:b=False Series:o Title:s= TreeView:b=False OnChangeSeriesOrder:m"},
      {&TChartPreviewer::StaticClass(),
       editorBase + " Options:t=255 PaperColor:k=clWhite Title:s= WindowState:e:TWindowState=wsNormal OnAfterDraw:m"},
      // The commander bar.
      {&TCustomGrafCommander::StaticClass(),
       Names({" Gradient:o Panel:o Vertical:b=False BevelInner:e=bvNone BevelOuter:e=bvRaised BevelWidth:i=1"
              " BorderWidth:i=0",
              ControlBasics})},
      {&TGrafCommander::StaticClass(),
       " Gradient:o Panel:o Vertical:b=False ChartEditor:o Previewer:o EnablePieExploding:b=True"
       " LabelValues:b=True OnEditedChart:m OnSetLabel:m"},
      // The gallery panel: its own, the panel's and the mouse and drag events.
      {&TChartGalleryPanel::StaticClass(),
       Names({" DisplaySub:b=True FocusRotation:b=True NumRows:i=3 NumCols:i=4 Smooth:b=False View3D:b=True"
              " OnSelectedChart:m OnChangeChart:m OnSubSelected:m Locked:b=False BevelInner:e BevelOuter:e"
              " BevelWidth:i",
              ControlBasics, WinControlBasics, DragEvents})},
      // The navigators.
      {&TCustomGrafNavigator::StaticClass(),
       Names({" BorderStyle:e Locked:b=False", ControlBasics, WinControlBasics, DragEvents, MenuAndDrag})},
      {&TChartPageNavigator::StaticClass(), " Chart:o OnButtonClicked:m Locked:b=False PopupMenu:o"},
      {&TChartGridNavigator::StaticClass(), " Grid:o Locked:b=False PopupMenu:o"},
      // The data grid: its own and the standard grid's.
      {&TChartGrid::StaticClass(),
       Names({" Chart:o Series:o ShowLabels:b=True ShowColors:b=False ShowXValues:e:TChartGridShow=cgsAuto"
              " OnChangeColor:m OnEditingCell:m OnSetEditText:m Options:t DefaultColWidth:i=64"
              " DefaultRowHeight:i=16 FixedColor:k=clBtnFace GridLineWidth:i=1 ScrollBars:e:TScrollStyle=ssBoth",
              ControlBasics, WinControlBasics, DragEvents, MenuAndDrag})},
      // The series list box: its own and the standard list box's.
      {&TChartListBox::StaticClass(),
       Names({" Chart:o CheckStyle:e:TCheckBoxesStyle=cbsCheck AllowAddSeries:b=True AllowDeleteSeries:b=True"
              " AskDelete:b=True EnableChangeColor:b=True EnableChangeType:b=True EnableDragSeries:b=True"
              " ShowSeriesIcon:b=True ShowActiveCheck:b=True ShowSeriesColor:b=True ShowSeriesTitle:b=True"
              " OnChangeActive:m OnChangeColor:m OnChangeOrder:m OnDblClickSeries:m OnRemovedSeries:m"
              " OnOtherItemsChange:m OnRefresh:m MultiSelect:b ExtendedSelect:b ItemHeight:i Sorted:b",
              ControlBasics, WinControlBasics, DragEvents, MenuAndDrag})},
      // The print preview panel.
      {&TGrafPreviewPanel::StaticClass(),
       Names({" AllowResize:b=True AllowMove:b=True AsBitmap:b=False DragImage:b=False Margins:o"
              " Orientation:e:TGrafPreviewPanelOrientation=ppoDefault Panel:o PaperColor:k=clWhite PaperShadow:o"
              " ShowImage:b=True SmoothBitmap:b=True Title:s= OnChangeMargins:m OnGetPaperRect:m"
              " Shadow:o Gradient:o Border:o BackImage:o OnAfterDraw:m",
              ControlBasics, WinControlBasics})},
      // The chart actions.
      {&TCustomChartAction::StaticClass(), " Chart:o"},
      {&TChartAction::StaticClass(),
       " Chart:o Caption:s= Checked:b=False Enabled:b=True HelpContext:i=0 Hint:s= ImageIndex:i=-1 ShortCut:i=0"
       " Visible:b=True OnExecute:m OnHint:m OnUpdate:m"},
      {&TChartActionSave::StaticClass(), " Chart:o Caption:s Hint:s OnExecute:m"},
      // A map series' shape, as its editor edits it.
      {&TGrafPolygon::StaticClass(),
       " Text:s Z:f Pen:o Brush:o Color:k Gradient:o ParentPen:b=True ParentBrush:b=True Closed:b=True"
       " Transparency:i=0"},
  };
  for (const Case& c : cases) publishedcheck::ExpectPublished(c.Class, c.Names);
}

// The preview's margin lines start dotted: a window description holds
// their style only when it was changed.
TEST(ChartEditorPublished, PreviewMarginsStoreTheirStyleOnlyWhenChanged) {
  guitest::EnsureGui();
  TGrafPreviewPanel panel(nullptr);
  TChartPen* margins = panel.Margins();
  TClass pen = GetClassInfo(margins);
  ASSERT_NE(pen, nullptr);
  const TPropInfo* style = pen->FindProperty("Style");
  ASSERT_NE(style, nullptr);
  EXPECT_EQ(margins->Style(), psDot);
  EXPECT_TRUE(margins->SmallDots());
  EXPECT_FALSE(style->IsStored(margins));
  margins->SetStyle(psSolid);
  EXPECT_TRUE(style->IsStored(margins));
  // An ordinary pen keeps its own start.
  TChartPen plain;
  EXPECT_FALSE(style->IsStored(&plain));
}

// The pen button publishes nothing beyond the button it is built on.
TEST(ChartEditorPublished, PenButtonPublishesWhatTheChartButtonDoes) {
  std::vector<std::string> pen, button;
  for (const TPropInfo* p : TButtonPen::StaticClass().Properties()) pen.push_back(p->Name);
  for (const TPropInfo* p : TGrafButton::StaticClass().Properties()) button.push_back(p->Name);
  EXPECT_EQ(pen, button);
  EXPECT_NE(TButtonPen::StaticClass().FindProperty("Width"), nullptr);
}

// A published event reaches the member it stands for: set by name (as a
// window description does) it is the handler the component calls.
TEST(ChartEditorPublished, EventsSetByNameReachTheComponent) {
  guitest::EnsureGui();
  TChartGalleryPanel panel(nullptr);
  int changed = 0;
  const TPropInfo* info = TChartGalleryPanel::StaticClass().FindProperty("OnChangeChart");
  ASSERT_NE(info, nullptr);
  ASSERT_TRUE(info->SetMethod);
  info->SetMethod(&panel, std::any(TNotifyEvent([&](TObject*) { ++changed; })));
  EXPECT_TRUE(info->HasMethod(&panel));
  panel.UpdateSelection();
  EXPECT_EQ(changed, 1);

  TChartEditor editor(nullptr);
  SetPropValue(&editor, "DefaultTab", "cet3D");
  SetPropValue(&editor, "HideTabs", "[cetAxis,cetTools]");
  SetPropValue(&editor, "Options", "[ceAdd,ceHelp]");
  EXPECT_EQ(editor.DefaultTab, cet3D);
  EXPECT_EQ(editor.HideTabs, (TChartEditorHiddenTabs{cetAxis, cetTools}));
  EXPECT_EQ(editor.Options, (TChartEditorOptions{ceAdd, ceHelp}));

  TChartPreviewer previewer(nullptr);
  SetPropValue(&previewer, "WindowState", "wsMaximized");
  SetPropValue(&previewer, "PaperColor", "clYellow");
  EXPECT_EQ(previewer.WindowState, wsMaximized);
  EXPECT_EQ(previewer.PaperColor, clYellow);
}

}  // namespace
