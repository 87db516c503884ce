// The chart editor window: its tabs or tree of pages, each page made on first show, and its place kept.
#include "chart/editor/chart_editor.h"

#include <algorithm>

#include "chart/core/utilities.h"
#include "chart/editor/attribute_editors/brush_dialog.h"
#include "chart/editor/attribute_editors/pen_dialog.h"
#include "chart/editor/common/chart_grid.h"
#include "chart/editor/common/form_builders.h"
#include "chart/editor/export_print/export_dialog.h"
#include "chart/editor/export_print/export_formats.h"
#include "chart/editor/export_print/print_preview_dialog.h"
#include "chart/editor/pages/axis_page.h"
#include "chart/editor/pages/general_page.h"
#include "chart/editor/pages/legend_page.h"
#include "chart/editor/pages/paging_page.h"
#include "chart/editor/pages/panel_page.h"
#include "chart/editor/pages/series_list_box.h"
#include "chart/editor/pages/series_page.h"
#include "chart/editor/pages/titles_page.h"
#include "chart/editor/pages/tools_page.h"
#include "chart/editor/pages/view_3d_page.h"
#include "chart/editor/pages/walls_page.h"
#include "chart/series/surface_series.h"
#include "chart/series/tools.h"
#include "platform/dialogs.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/format.h"
#include "platform/rtl/registry.h"
#include "platform/rtl/strutils.h"
#include "platform/ui/application/syssettings.h"
#include "platform/ui/controls/controls.h"

using namespace editorbuild;

// Edits one chart through a window that works in two layouts. In the plain layout MainPage and its
// nested SubPage switch between tabs, and their change handlers build or refresh the page coming
// into view. In tree mode the same tabs and pages are lent to TreeHost according to the selected
// node, and must go back to their page controls before others are borrowed or the window is
// destroyed. FChart and LBSeries are shared by nearly all of it: SetEditedChart has to supply the
// chart before the window is shown, and the list's selection decides which series is edited.
bool ShowSeriesNamesOption = false;

ZV_CLASS_IMPL_NOPROPS(TChartEditForm, TForm)

namespace {

// The window's designed size, before scaling ("414" and "347" in the
// library's text table).
constexpr int BaseWidth = 414;
constexpr int BaseHeight = 347;

// Whether the series keeps a Z value list (the 3D series).
bool HasZValueList(TChartSeries* Series) { return dynamic_cast<TCustom3DSeries*>(Series) != nullptr; }

// Pages are numbered in the order they are attached to the page control, so the order of the calls
// to this helper is the order of the page indexes used further down.
TTabSheet* EdichaMakeTab(TComponent* Owner, TPageControl* Page, const char* Name, const char* Caption) {
  auto* t = new TTabSheet(Owner);
  t->SetName(Name);
  t->SetCaption(Caption);
  t->SetPageControl(Page);
  return t;
}

// An empty caption is left unset: the two move buttons get their arrows as bitmaps in FormShow
// instead.
TSpeedButton* MakeFlat(TComponent* Owner, TWinControl* Parent, const char* Name, int Left, int Top, int Width,
                       int Height, const std::string& Caption = "") {
  auto* b = Make<TSpeedButton>(Owner, Parent, Name, Left, Top, Width, Height);
  b->SetFlat(true);
  if (!Caption.empty()) b->SetCaption(Caption);
  return b;
}

}  // namespace

// Builds the chart editor: the main tabs (Chart, Series, Data, Tools, Export,
// Print), the Chart tab's own tabs (Series, General, Axis, Titles, Legend,
// Panel, Paging, Walls, 3D), the series list with its buttons, and the data
// tab's switches. The pages themselves are made when a tab is first shown.
TChartEditForm::TChartEditForm(TComponent* AOwner) : TForm(AOwner) {
  SetBorderIcons({biSystemMenu});
  SetPosition(poScreenCenter);
  SetShowHint(true);
  SetClientWidth(436);
  SetClientHeight(320);

  PanBottom = Make<TPanel>(this, this, "PanBottom", 0, 286, 436, 34);
  PanBottom->SetAlign(alBottom);
  PanBottom->SetBevelOuter(bvNone);
  ButtonHelp = Make<TButton>(this, PanBottom, "ButtonHelp", 8, 5, 75, 25, "&Help...");
  BClose = Make<TButton>(this, PanBottom, "BClose", 353, 5, 75, 25, "Close");
  BClose->SetAnchors({akTop, akRight});
  // Close is both the default and the cancel button, so Enter and Esc both press it.
  BClose->SetDefault(true);
  BClose->SetCancel(true);

  Tree = Make<TTreeView>(this, this, "Tree", 0, 0, 126, 286);
  Tree->SetAlign(alLeft);
  Tree->SetIndent(19);
  Tree->SetHideSelection(false);
  // The tree's visibility doubles as the tree mode flag: the rest of the class tests
  // Tree->Visible(), and the stored TreeMode option sets it at the end of this constructor.
  Tree->SetVisible(false);
  // Aligned before it is placed: placed first, a splitter is a bar across the top, as wide as its
  // parent, and would keep that width.
  TreeSplitter = Make<TSplitter>(this, nullptr, "TreeSplitter", 126, 0, 3, 286);
  TreeSplitter->SetAlign(alLeft);
  TreeSplitter->SetParent(this);
  TreeSplitter->SetWidth(3);  // a bar again after its first place across the top
  TreeSplitter->SetVisible(false);

  MainPage = Make<TPageControl>(this, this, "MainPage", 0, 0, 436, 286);
  MainPage->SetAlign(alClient);
  MainPage->SetHotTrack(true);
  // Chart and Series must stay pages 0 and 1: BuildTree walks the main tabs from page 2 on,
  // because these two get nodes of their own kind.
  TabChart = EdichaMakeTab(this, MainPage, "TabChart", "Chart");
  TabSeries = EdichaMakeTab(this, MainPage, "TabSeries", "Series");
  TabData = EdichaMakeTab(this, MainPage, "TabData", "Data");
  TabTools = EdichaMakeTab(this, MainPage, "TabTools", "Tools");
  TabExport = EdichaMakeTab(this, MainPage, "TabExport", "Export");
  TabPrint = EdichaMakeTab(this, MainPage, "TabPrint", "Print");

  SubPage = Make<TPageControl>(this, TabChart, "SubPage", 0, 0, 428, 258);
  SubPage->SetAlign(alClient);
  SubPage->SetHotTrack(true);
  // The order of these nine tabs is a contract. The page index picks the form in CreateChartPage,
  // is the slot in FChartPages, and is compared with StartPage in SelectStartPage, so a tab added
  // or moved here has to be followed there.
  TabSeriesList = EdichaMakeTab(this, SubPage, "TabSeriesList", "Series");
  TabGeneral = EdichaMakeTab(this, SubPage, "TabGeneral", "General");
  TabAxis = EdichaMakeTab(this, SubPage, "TabAxis", "Axis");
  TabTitle = EdichaMakeTab(this, SubPage, "TabTitle", "Titles");
  TabLegend = EdichaMakeTab(this, SubPage, "TabLegend", "Legend");
  TabPanel = EdichaMakeTab(this, SubPage, "TabPanel", "Panel");
  TabPaging = EdichaMakeTab(this, SubPage, "TabPaging", "Paging");
  TabWalls = EdichaMakeTab(this, SubPage, "TabWalls", "Walls");
  Tab3D = EdichaMakeTab(this, SubPage, "Tab3D", "3D");

  // The series list and its buttons.
  PanTop = Make<TPanel>(this, TabSeriesList, "PanTop", 0, 0, 420, 24);
  PanTop->SetAlign(alTop);
  PanTop->SetBevelOuter(bvNone);
  BAddGroup = MakeFlat(this, PanTop, "BAddGroup", 2, 1, 22, 22, "+");
  BDeleteGroup = MakeFlat(this, PanTop, "BDeleteGroup", 26, 1, 22, 22, "-");
  // Delete and rename need a group to work on; GroupsClick enables them once one is selected.
  BDeleteGroup->SetEnabled(false);
  BRenameGroup = MakeFlat(this, PanTop, "BRenameGroup", 50, 1, 22, 22, "...");
  BRenameGroup->SetEnabled(false);
  CBNames = Make<TCheckBox>(this, PanTop, "CBNames", 120, 4, 160, 17, "&View Series Names");
  PanRight = Make<TPanel>(this, TabSeriesList, "PanRight", 320, 24, 100, 206);
  PanRight->SetAlign(alRight);
  PanRight->SetBevelOuter(bvNone);
  BMoveUP = MakeFlat(this, PanRight, "BMoveUP", 4, 4, 24, 24);
  BMoveDown = MakeFlat(this, PanRight, "BMoveDown", 4, 32, 24, 24);
  BAddSeries = Make<TButton>(this, PanRight, "BAddSeries", 20, 64, 75, 25, "&Add...");
  BDeleteSeries = Make<TButton>(this, PanRight, "BDeleteSeries", 20, 94, 75, 25, "&Delete");
  BRenameSeries = Make<TButton>(this, PanRight, "BRenameSeries", 20, 124, 75, 25, "&Title...");
  BCloneSeries = Make<TButton>(this, PanRight, "BCloneSeries", 20, 154, 75, 25, "C&lone");
  BChangeTypeSeries = Make<TButton>(this, PanRight, "BChangeTypeSeries", 20, 184, 75, 25, "&Change...");
  PanelGroups = Make<TPanel>(this, TabSeriesList, "PanelGroups", 0, 24, 112, 206);
  PanelGroups->SetAlign(alLeft);
  PanelGroups->SetBevelOuter(bvNone);
  // The group panel and its splitter stay hidden until FormShow finds ceGroups among the editor
  // options.
  PanelGroups->SetVisible(false);
  Groups = Make<TCheckListBox>(this, PanelGroups, "Groups", 0, 0, 112, 206);
  Groups->SetAlign(alClient);
  // The third state is needed for a group whose series are partly active; FillGroups shows it
  // grayed.
  Groups->SetAllowGrayed(true);
  // Aligned before it is placed: placed first, a splitter is a bar across the top, as wide as its
  // parent, and would keep that width.
  Splitter1 = Make<TSplitter>(this, nullptr, "Splitter1", 112, 24, 3, 206);
  Splitter1->SetAlign(alLeft);
  Splitter1->SetParent(TabSeriesList);
  Splitter1->SetWidth(3);
  Splitter1->SetVisible(false);
  LBSeries = Make<TChartListBox>(this, TabSeriesList, "LBSeries", 115, 24, 205, 206);
  LBSeries->SetAlign(alClient);
  LBSeries->SetItemHeight(24);

  // The data tab's switches and popup.
  PanGridTop = Make<TPanel>(this, TabData, "PanGridTop", 0, 0, 428, 28);
  PanGridTop->SetAlign(alTop);
  PanGridTop->SetBevelOuter(bvNone);
  SBGridText = MakeFlat(this, PanGridTop, "SBGridText", 260, 2, 24, 24, "T");
  // Each of the four switches has a group number of its own and may be up while alone in it, so
  // they work as independent on/off buttons rather than as a choice of one.
  SBGridText->SetGroupIndex(1);
  SBGridText->SetAllowAllUp(true);
  SBGridText->SetHint("Show labels");
  SBGridCol = MakeFlat(this, PanGridTop, "SBGridCol", 286, 2, 24, 24, "C");
  SBGridCol->SetGroupIndex(2);
  SBGridCol->SetAllowAllUp(true);
  SBGridCol->SetHint("Show colors");
  SBGrid3D = MakeFlat(this, PanGridTop, "SBGrid3D", 312, 2, 24, 24, "3D");
  SBGrid3D->SetGroupIndex(3);
  SBGrid3D->SetAllowAllUp(true);
  SBGrid3D->SetHint("XYZ series");
  SBGridX = MakeFlat(this, PanGridTop, "SBGridX", 338, 2, 24, 24, "X");
  SBGridX->SetGroupIndex(4);
  SBGridX->SetAllowAllUp(true);
  SBGridX->SetHint("Show X values");
  ChartGridNavigator1 = Make<TChartGridNavigator>(this, PanGridTop, "ChartGridNavigator1", 2, 2, 240, 24);
  ChartGrid1 = Make<TChartGrid>(this, TabData, "ChartGrid1", 0, 28, 428, 230);
  ChartGrid1->SetAlign(alClient);
  // The navigator must be told its grid, as the two are separate controls with different parents.
  ChartGridNavigator1->SetGrid(ChartGrid1);
  // The help file's topics; a control without one takes its parent's.
  SetHelpContext(726);
  SetHelpTopics({{SubPage, 726},
                 {TabTitle, 527},
                 {TabPanel, 371},
                 {TabPaging, 364},
                 {TabWalls, 347},
                 {TabData, 1473},
                 {BAddSeries, 33},
                 {BDeleteSeries, 405},
                 {BRenameSeries, 651},
                 {BCloneSeries, 780},
                 {BChangeTypeSeries, 32},
                 {ChartGridNavigator1, 1924}});
  PopupData = new TTBPopupMenu(this);
  PopupData->SetName("PopupData");
  // Makes a popup item that calls a member function of the form. Items appear in the menu in the
  // order of these calls, separators included.
  auto item = [this](const char* Name, const char* Caption, void (TChartEditForm::*Handler)(TObject*)) {
    auto* i = new TTBItem(this);
    i->SetName(Name);
    i->SetCaption(Caption);
    i->SetOnClick([this, Handler](TObject* s) { (this->*Handler)(s); });
    PopupData->Items()->Add(i);
    return i;
  };
  auto separator = [this](const char* Name) {
    auto* s = new TTBSeparatorItem(this);
    s->SetName(Name);
    PopupData->Items()->Add(s);
    return s;
  };
  EditColor1 = item("EditColor1", "&Edit Color...", &TChartEditForm::EditColor1Click);
  DefaultColor1 = item("DefaultColor1", "Default &Color", &TChartEditForm::DefaultColor1Click);
  Makenullpoint1 = item("Makenullpoint1", "Make &null point", &TChartEditForm::Makenullpoint1Click);
  N1 = separator("N1");
  Insertrow1 = item("Insertrow1", "&Append row", &TChartEditForm::Insertrow1Click);
  Deleterow1 = item("Deleterow1", "&Delete row", &TChartEditForm::Deleterow1Click);
  N2 = separator("N2");
  extfont1 = item("extfont1", "&Text font...", &TChartEditForm::extfont1Click);
  PopupData->OnPopup = [this](TObject* s) { PopupDataPopup(s); };
  ChartGrid1->SetPopupMenu(PopupData);
  // The grid's mouse handler places the current cell on a right click, so that the popup's
  // commands act on the cell that was clicked.
  ChartGrid1->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
    GridMouseDown(s, b, sh, x, y);
  };

  // The handlers below reach the form through this captured in the lambdas; the controls are owned
  // by the form, so they do not outlive it in normal use.
  MainPage->OnChange = [this](TObject* s) { MainPageChange(s); };
  MainPage->OnChanging = [this](TObject* s, bool& a) { MainPageChanging(s, a); };
  SubPage->OnChange = [this](TObject* s) { SubPageChange(s); };
  SubPage->OnChanging = [this](TObject* s, bool& a) { SubPageChanging(s, a); };
  Tree->OnChange = [this](TObject* s, TTreeNode* n) { TreeChange(s, n); };
  Tree->OnEditing = [this](TObject* s, TTreeNode* n, bool& a) { TreeEditing(s, n, a); };
  BClose->OnClick = [this](TObject* s) { BCloseClick(s); };
  ButtonHelp->OnClick = [this](TObject* s) { ButtonHelpClick(s); };
  // F1 is the window's to answer wherever the focus is: the editor runs
  // modally, so no other window's Help command hears it.
  SetKeyPreview(true);
  OnKeyDown = [this](TObject*, uint16_t& Key, TShiftState Shift) {
    // F1 with Shift, Ctrl or Alt is left to whatever else handles it.
    if (Key != VK_F1 || Shift.Contains(ssShift) || Shift.Contains(ssCtrl) || Shift.Contains(ssAlt)) return;
    // A zeroed key counts as handled, so the focused control does not see the F1 as well.
    Key = 0;
    HelpKeyPressed();
  };
  BMoveUP->OnClick = [this](TObject* s) { BMoveUPClick(s); };
  BMoveDown->OnClick = [this](TObject* s) { BMoveDownClick(s); };
  BAddSeries->OnClick = [this](TObject* s) { BAddSeriesClick(s); };
  BDeleteSeries->OnClick = [this](TObject* s) { BDeleteSeriesClick(s); };
  BRenameSeries->OnClick = [this](TObject* s) { BRenameSeriesClick(s); };
  BCloneSeries->OnClick = [this](TObject* s) { BCloneSeriesClick(s); };
  BChangeTypeSeries->OnClick = [this](TObject* s) { BChangeTypeSeriesClick(s); };
  CBNames->OnClick = [this](TObject* s) { CBNamesClick(s); };
  Groups->OnClick = [this](TObject* s) { GroupsClick(s); };
  Groups->OnClickCheck = [this](TObject* s) { GroupsClickCheck(s); };
  Groups->OnDragOver = [this](TObject* s, TObject* src, int x, int y, TDragState st, bool& a) {
    GroupsDragOver(s, src, x, y, st, a);
  };
  Groups->OnDragDrop = [this](TObject* s, TObject* src, int x, int y) { GroupsDragDrop(s, src, x, y); };
  BAddGroup->OnClick = [this](TObject* s) { BAddGroupClick(s); };
  BRenameGroup->OnClick = [this](TObject* s) { BRenameGroupClick(s); };
  BDeleteGroup->OnClick = [this](TObject* s) { BDeleteGroupClick(s); };
  SBGridText->OnClick = [this](TObject* s) { SBGridTextClick(s); };
  SBGridCol->OnClick = [this](TObject* s) { SBGridColClick(s); };
  SBGrid3D->OnClick = [this](TObject* s) { SBGrid3DClick(s); };
  SBGridX->OnClick = [this](TObject* s) { SBGridXClick(s); };
  LBSeries->OnDblClickSeries = [this](TChartListBox* s, int i) { LBSeriesEditSeries(s, i); };
  LBSeries->OnRefresh = [this](TObject* s) { LBSeriesRefreshButtons(s); };
  LBSeries->OnOtherItemsChange = [this](TObject* s) { LBSeriesOtherItemsChange(s); };
  LBSeries->OnChangeActive = [this](TChartListBox* s, TCustomChartSeries* a) { LBSeriesChangeActive(s, a); };
  OnShow = [this](TObject* s) { FormShow(s); };
  OnCloseQuery = [this](TObject* s, bool& c) { FormCloseQuery(s, c); };
  OnResize = [this](TObject* s) { FormResize(s); };

  // FormCreate: the designed size scaled to the screen, the caption bar's
  // height beyond the designed one added.
  const int ppi = Screen ? Screen->PixelsPerInch() : 96;
  // Integer scaling from the 96 dpi design: at 96 dpi the width is 414, at 120 dpi it is 414 * 120
  // / 96 = 517.
  SetWidth(414 * ppi / 96);
  // Only the difference from an 18 pixel caption button is added: with SM_CYSIZE at 22 and 96 dpi
  // the height becomes 347 + 22 - 18 = 351.
  SetHeight(347 * ppi / 96 + GetSystemMetrics(SM_CYSIZE) - 18);
  // Its smallest usable size: every tab and button in reach (the placement
  // rule keeps a remembered size no smaller).
  SetMinWidth(Width());
  SetMinHeight(Height());
  // With no chart both page controls are disabled. The call comes before the Remember flags are
  // read, and RestorePlace waits for a real chart anyway.
  SetEditedChart(nullptr);
  // An empty caption is the sign for FormShow to make one from the chart's name; a caption set in
  // between is kept.
  SetCaption("");
  MainPage->SetActivePage(TabChart);
  SubPage->SetActivePage(TabSeriesList);
  RememberPosition = ReadEditorOptionBool("RememberPosition", true);
  RememberSize = ReadEditorOptionBool("RememberSize", true);
  Tree->SetVisible(ReadEditorOptionBool("TreeMode", false));
}

// FormDestroy runs first because it still needs the controls and FChart: it returns borrowed
// pages, and SavePlace writes nothing once the chart is gone.
TChartEditForm::~TChartEditForm() {
  FormDestroy(this);
  if (FChart) FChart->RemoveFreeNotification(this);
}

// Returns nullptr for an index outside 0 to 8, for a page not yet shown, and for index 0, since
// the series list is built straight onto its tab and has no form.
TForm* TChartEditForm::ChartPage(int SubPageIndex) const {
  // Nine pages under the Chart tab, Series to 3D; each is made on first show.
  return SubPageIndex >= 0 && SubPageIndex < 9 ? FChartPages[SubPageIndex] : nullptr;
}

// Clears every pointer the window keeps to a component that is going away. The page pointers
// double as "already made" flags, so a page destroyed early is simply built again when its tab is
// next shown.
void TChartEditForm::Notification(TComponent* AComponent, TOperation Operation) {
  TForm::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  if (AComponent == FChart) FChart = nullptr;
  if (AComponent == SeriesPage) SeriesPage = nullptr;
  if (AComponent == FToolsPage) FToolsPage = nullptr;
  if (AComponent == FPreviewPage) FPreviewPage = nullptr;
  if (AComponent == FExportPage) FExportPage = nullptr;
  for (TForm*& page : FChartPages)
    if (AComponent == page) page = nullptr;
}

// ---- Chart, place and help ------------------------------------------------------------

void TChartEditForm::SetEditedChart(TCustomChart* Chart) {
  if (FChart != Chart) {
    // Dropping the old notification before taking the new one keeps the window registered with one
    // chart at a time; setting the same chart again skips this but still refreshes the list and
    // the page controls below.
    if (FChart) FChart->RemoveFreeNotification(this);
    FChart = Chart;
    if (FChart) FChart->FreeNotification(this);
  }
  LBSeries->SetChart(FChart);
  MainPage->SetEnabled(FChart != nullptr);
  SubPage->SetEnabled(FChart != nullptr);
  if (FChart && (RememberPosition || RememberSize)) RestorePlace();
}

// Reads the stored place value by value; whatever is missing keeps its present setting. It runs
// from SetEditedChart, before the window shows, and finishes with Place so that the result fits a
// monitor.
void TChartEditForm::RestorePlace() {
  try {
    TRegistry reg(KEY_READ);
    if (!reg.OpenKeyReadOnly(EditorOptionsKey)) return;
    if (RememberPosition && reg.ValueExists("Left")) {
      // The constructor asked for a centred window, which would override the coordinates set next.
      SetPosition(poDesigned);
      // Negative coordinates are raised to 0: a stored Left of -200 becomes 0. Top is looked at
      // only when Left is stored too.
      SetLeft(std::max(0, reg.ReadInteger("Left")));
      if (reg.ValueExists("Top")) SetTop(std::max(0, reg.ReadInteger("Top")));
    }
    if (RememberSize) {
      // A floor against nonsense values: a stored width of 20 becomes 100, and Place below then
      // applies the window's own minimum size. The tree's width has a floor of 10 in the same way.
      if (reg.ValueExists("Width")) SetWidth(std::max(100, reg.ReadInteger("Width")));
      if (reg.ValueExists("Height")) SetHeight(std::max(100, reg.ReadInteger("Height")));
      if (reg.ValueExists("TreeWidth")) Tree->SetWidth(std::max(10, reg.ReadInteger("TreeWidth")));
    }
  } catch (const Exception&) {
    // An unreadable place leaves the window where it is.
  }
  // A place remembered on a larger or second screen, or a size beyond the
  // screen or below the window's smallest usable one, is the placement
  // rule's to bring back whole onto a monitor as the window shows.
  Place(psRestored);
}

// Called from FormDestroy after tree mode has been undone, so the width written is that of the
// plain window. Nothing is written without a chart or with both Remember options off.
void TChartEditForm::SavePlace() {
  if (!FChart || !(RememberPosition || RememberSize)) return;
  try {
    TRegistry reg;
    if (!reg.OpenKey(EditorOptionsKey, true)) return;
    if (RememberPosition) {
      reg.WriteInteger("Left", Left());
      reg.WriteInteger("Top", Top());
    }
    if (RememberSize) {
      // The designed size is not stored, so that a later change of the default
      // reaches those who never resized the window.
      if (Width() != BaseWidth) reg.WriteInteger("Width", Width());
      if (Height() != BaseHeight) reg.WriteInteger("Height", Height());
      // The tree has a meaningful width only when it was in use; otherwise the stored one is left
      // as it is.
      if (Tree->Visible()) reg.WriteInteger("TreeWidth", Tree->Width());
    }
  } catch (const Exception&) {
    // A place that cannot be remembered is not worth an error.
  }
}

// Chooses the help file by who is using the editor: one for a chart being designed in a form, the
// other for a running program. An empty FHelpFile is how the other help methods know that there is
// no help to open.
void TChartEditForm::ApplyHelpSettings() {
  if (EditorOptions.Contains(ceHelp)) {
    const bool designing = FChart && FChart->ComponentState().Contains(csDesigning);
    FHelpFile = HelpFilePath(designing ? "GrafChart7.hlp" : "GrafUser7.hlp");
    TBorderIcons icons = BorderIcons();
    // The caption's help button appears only with a help file behind it; WndProc tests this same
    // icon before it answers WM_HELP.
    if (!FHelpFile.empty()) icons.Include(biHelp);
    SetBorderIcons(icons);
  } else {
    FHelpFile.clear();
  }
  ButtonHelp->SetVisible(EditorOptions.Contains(ceHelp));
}

// Descends from the form to the innermost control under the point, then climbs through the parents
// to the first one with a topic. Over the Clone button this gives 780; over the series names check
// box, which has no topic, the climb reaches SubPage and gives 726. Returns 0 when nothing on the
// way has a topic.
int TChartEditForm::HelpContextAt(TPoint ScreenPos) {
  TControl* c = this;
  // The loop ends at a control that cannot hold others, or at a container with no child at the
  // point.
  while (auto* w = dynamic_cast<TWinControl*>(c)) {
    TControl* child = w->ControlAtPos(w->ScreenToClient(ScreenPos), true, true);
    if (!child) break;
    c = child;
  }
  for (; c; c = c->Parent())
    if (c->HelpContext() != 0) return c->HelpContext();
  return 0;
}

void TChartEditForm::WndProc(TMessage& Message) {
  // Windows sends WM_HELP for a click made with the caption's help pointer. While that button
  // exists the message is used up here, even when no topic is found, and the base class does not
  // see it.
  if (Message.Msg == WM_HELP && BorderIcons().Contains(biHelp)) {
    TPoint mouse;
    if (GetCursorPos(mouse))
      if (const int context = HelpContextAt(mouse); context != 0) ShowHelpContext(context, true);
    return;
  }
  TForm::WndProc(Message);
}

// Answers F1 with the topic of the focused control or of its nearest parent that has one. With the
// focus on the Delete button that is 405; with no focused control, or no topic on the way up, the
// form's own topic is used.
void TChartEditForm::HelpKeyPressed() {
  if (FHelpFile.empty()) {
    ButtonHelpClick(this);
    return;
  }
  int context = 0;
  for (TControl* c = ActiveControl(); c && context == 0; c = c->Parent()) context = c->HelpContext();
  ShowHelpContext(context != 0 ? context : HelpContext(), false);
}

void TChartEditForm::ButtonHelpClick(TObject*) {
  // The program's windows answer alike when no help file is installed.
  if (FHelpFile.empty()) ShowMessage("No help is installed for the chart editor.");
  // The chart editor's topic in the help file.
  else ShowHelpContext(HelpContext(), false);
}

// ---- Showing -----------------------------------------------------------------------------

void TChartEditForm::FormShow(TObject*) {
  if (!FChart) return;
  // Series names are of use to someone designing a form, so the box shows at design time, or
  // elsewhere when the global option asks for it.
  CBNames->SetVisible(FChart->ComponentState().Contains(csDesigning) || ShowSeriesNamesOption);
  LoadArrowBitmaps(BMoveUP->Glyph(), BMoveDown->Glyph());
  // With no tool type registered there is nothing the Tools tab could add.
  if (ToolTypeRegistry()->Count() == 0) TabTools->SetTabVisible(false);
  LBSeries->SetChart(FChart);
  if (Caption().empty()) SetCaption(Format("Editing %s", {FChart->Name()}));

  struct THide {
    TChartEditorTab Tab;
    TTabSheet* Sheet;
  };
  // Pairs each hideable tab with its sheet; cetMain stands for the series list. The loop only
  // hides, so a sheet already hidden above stays hidden even when it is not in HiddenTabs.
  const THide hides[] = {{cetMain, TabSeriesList},  {cetGeneral, TabGeneral},   {cetAxis, TabAxis},
                         {cetTitles, TabTitle},     {cetLegend, TabLegend},     {cetPanel, TabPanel},
                         {cetPaging, TabPaging},    {cetWalls, TabWalls},       {cet3D, Tab3D},
                         {cetAllSeries, TabSeries}, {cetSeriesData, TabData},   {cetExport, TabExport},
                         {cetTools, TabTools},      {cetPrintPreview, TabPrint}};
  for (const THide& h : hides)
    if (HiddenTabs.Contains(h.Tab)) h.Sheet->SetTabVisible(false);
  bool anySub = false;
  for (int i = 0; i < SubPage->PageCount(); ++i) anySub = anySub || SubPage->Pages(i)->TabVisible();
  // With every page under it hidden the Chart tab would open onto nothing.
  if (!anySub) TabChart->SetTabVisible(false);

  if (Tree->Visible()) BuildTree();
  if (StartPage != -1) SelectStartPage();

  const bool groups = EditorOptions.Contains(ceGroups);
  BAddGroup->SetVisible(groups);
  BDeleteGroup->SetVisible(groups);
  BRenameGroup->SetVisible(groups);
  if (groups) {
    PanelGroups->SetVisible(true);
    Splitter1->SetVisible(true);
    FillGroups();
  } else {
    // Without the group buttons the check box moves to the left edge of the panel.
    CBNames->SetLeft(0);
  }

  // A series asked for by the caller wins over selecting the first one.
  if (SeriesToOpen) {
    if (Tree->Visible() && TreeHost) {
      // In tree mode the list's tab is lent to the host here, so that the list is on view while
      // the series is selected in it.
      TabSeriesList->SetParent(TreeHost);
      TabSeriesList->SetAlign(alClient);
    }
    LBSeries->SelectSeries(SeriesToOpen);
    LBSeriesEditSeries(LBSeries, LBSeries->ItemIndex());
  } else if (StartPage == -1) {
    SelectFirstSeries();
  }
  // True when the series list is in view. If a series was opened above in the plain layout, the
  // Series tab is active by now and only the buttons are refreshed.
  if (TabSeriesList->Showing() || (SubPage->ActivePage() == TabSeriesList && MainPage->ActivePage() == TabChart)) {
    if (LBSeries->Items()->Count() == 0) {
      LBSeriesRefreshButtons(this);
    } else if (StartPage != cetSeriesGeneral && StartPage != cetSeriesMarks) {
      SelectFirstSeries();
    } else {
      LBSeriesEditSeries(LBSeries, LBSeries->ItemIndex());
      if (SeriesPage) {
        // The series page's tab is switched from code, so its changing and changed handlers are
        // called by hand around the switch, as a click on the tab would do. The answer in allow is
        // not used here.
        bool allow = true;
        SeriesPage->PageSeriesChanging(SeriesPage, allow);
        SeriesPage->PageSeries->SetActivePage(StartPage == cetSeriesGeneral ? SeriesPage->TabGeneral
                                                                            : SeriesPage->TabMarks);
        SeriesPage->PageSeriesChange(SeriesPage);
      }
    }
  } else {
    LBSeriesRefreshButtons(this);
  }
}

// Selects item 0 both as the selection and as the current item. With an empty list only the
// buttons are refreshed, which turns off those that need a series.
void TChartEditForm::SelectFirstSeries() {
  if (LBSeries->Items()->Count() > 0) {
    if (LBSeries->CanFocus()) LBSeries->SetFocus();
    LBSeries->SelectIndex(0);
    LBSeries->SetItemIndex(0);
  }
  LBSeriesRefreshButtons(this);
}

// Each branch calls the change handler itself after setting the active page, because the handler
// is what builds or refreshes the page. A StartPage outside cetMain to cet3D that has no case here
// leaves the tabs alone; FormShow deals with the series page's own tabs.
void TChartEditForm::SelectStartPage() {
  switch (StartPage) {
    case cetSeriesData:
      MainPage->SetActivePage(TabData);
      MainPageChange(this);
      return;
    case cetExport:
      MainPage->SetActivePage(TabExport);
      MainPageChange(this);
      return;
    case cetTools:
      MainPage->SetActivePage(TabTools);
      MainPageChange(this);
      return;
    case cetPrintPreview:
      MainPage->SetActivePage(TabPrint);
      MainPageChange(this);
      return;
    default: break;
  }
  // From here on StartPage is used directly as an index into SubPage.
  if (StartPage < cetMain || StartPage > cet3D) return;
  const int count = SubPage->PageCount();
  int found = -1;
  // A hidden start page gives way to the nearest visible one after it, else
  // before it; failing both, to the first visible main tab.
  for (int i = StartPage; i < count && found < 0; ++i)
    if (SubPage->Pages(i)->TabVisible()) found = i;
  // Reached with found still -1 only when nothing at or after the start page is visible. If page 7
  // is wanted but 7 and 8 are hidden and 6 is visible, found becomes 6.
  for (int i = StartPage; i >= 0 && found < 0; --i)
    if (SubPage->Pages(i)->TabVisible()) found = i;
  if (found >= 0) StartPage = found;
  if (found >= 0 && TabChart->TabVisible()) {
    MainPage->SetActivePage(TabChart);
    SubPage->SetActivePage(SubPage->Pages(found));
    SubPageChange(this);
    return;
  }
  // The Chart tab cannot be used: the first visible tab in this order is opened instead.
  for (TTabSheet* t : {TabData, TabTools, TabExport, TabPrint})
    if (t->TabVisible()) {
      MainPage->SetActivePage(t);
      MainPageChange(this);
      return;
    }
}

// ---- Chart pages --------------------------------------------------------------------------

void TChartEditForm::HighlightTab(TPageControl* Page, bool On) {
  if (HighLightTabs && Page->ActivePage()) Page->ActivePage()->SetHighlighted(On);
}

void TChartEditForm::SubPageChanging(TObject*, bool&) { HighlightTab(SubPage, false); }

// Runs after a tab change by the user, and is called by the window itself after switching pages in
// code. Sender tells the two apart: only a change coming from SubPage is passed on to the tree.
void TChartEditForm::SubPageChange(TObject* Sender) {
  HighlightTab(SubPage, true);
  TTabSheet* tab = SubPage->ActivePage();
  // Selecting the matching node lets TreeChange lend the right page; calls from TreeChange pass
  // the form as Sender, so they do not come back here to select again.
  if (Tree->Visible() && FTreeBuilt && Sender == SubPage) {
    for (int i = 0; i < Tree->Items()->Count(); ++i) {
      TTreeNode* n = Tree->Items()->Item(i);
      if (n->Data() == tab && !n->Selected()) {
        n->SetSelected(true);
        break;
      }
    }
  }
  // Pages are made when first shown: opening the editor builds only the one
  // in view. The 3D page's enabling depends on the chart's current 3D
  // settings, which other pages may have changed meanwhile.
  if (FChart && tab && tab->ControlCount() == 0) CreateChartPage(tab);
  else Refresh3DPage();
}

void TChartEditForm::Refresh3DPage() {
  // The 3D page's enabling depends on the chart's first active series and
  // its 3D settings, which other pages change meanwhile (a series of
  // another type): it is run again whenever the page comes into view.
  if (SubPage->ActivePage() != Tab3D) return;
  // The cast gives nullptr while the 3D page has not been made, and nothing is done.
  if (auto* view = dynamic_cast<TFormGraf3D*>(FChartPages[8])) view->ApplyEnabling();
}

// Builds the form for an empty tab and puts it there. The switch follows the tab order of the
// constructor. Index 0 does not get here, as the series list's tab has controls from the start and
// SubPageChange calls this only for a tab without any.
void TChartEditForm::CreateChartPage(TTabSheet* Tab) {
  const int index = Tab->PageIndex();
  TForm* page = nullptr;
  switch (index) {
    case 1: page = new TFormGrafGeneral(this, FChart); break;
    // The axis page edits one axis at a time, starting with the left one.
    case 2: {
      auto* axis = new TFormGrafAxis(this, FChart->LeftAxis());
      // The series page lists the axes by orientation, so it is told when one changes.
      axis->OrientationChanged = [this](TChartAxis*) { AxisOrientationChanged(); };
      page = axis;
      break;
    }
    // The page opens on the main title; TreeChange selects another one through the page's own
    // combo box.
    case 3: page = new TFormGrafTitle(this, FChart->Title(), FChart); break;
    case 4: {
      auto* legend = new TFormGrafLegend(this);
      legend->BindLegend(FChart->Legend());
      page = legend;
      break;
    }
    case 5: page = new TFormGrafPanel(this, FChart); break;
    case 6: page = new TFormGrafPage(this, FChart); break;
    case 7: page = new TFormGrafWall(this, FChart->LeftWall()); break;
    // The last tab, index 8, is the 3D page.
    default: page = new TFormGraf3D(this, FChart); break;
  }
  if (!page) return;
  FChartPages[index] = page;
  // An embedded page is a borderless form filling its tab, painted in the
  // tab's colour.
  page->SetControlStyle(page->ControlStyle() + TControlStyle{csParentBackground});
  page->SetParentColor(true);
  page->SetBorderIcons({});
  page->SetBorderStyle(bsNone);
  page->SetAlign(alClient);
  // The form gets its parent before it is shown, so that it appears inside the tab and not as a
  // window of its own.
  page->SetParent(Tab);
  page->Show();
  page->Realign();
  // SubPageChange skips Refresh3DPage when it has just made a page, so a new 3D page is brought up
  // to date here.
  if (auto* view = dynamic_cast<TFormGraf3D*>(page)) view->ApplyEnabling();
}

// ---- Main tabs ------------------------------------------------------------------------------

bool TChartEditForm::SeriesPageMayChange() {
  if (!SeriesPage) return true;
  bool allow = true;
  SeriesPage->PageSeriesChanging(SeriesPage, allow);
  return allow;
}

void TChartEditForm::MainPageChanging(TObject*, bool& AllowChange) {
  // The series page may hold an edit that does not validate: it can refuse
  // the change of tab, as it refuses a change of its own tabs.
  AllowChange = SeriesPageMayChange();
  // On a refusal the old tab stays active and must keep its mark.
  if (AllowChange) HighlightTab(MainPage, false);
}

// Builds the page of the newly active main tab on the first visit and refreshes it on later ones,
// since the chart may have changed on other tabs. SelectStartPage, TreeChange and others also call
// it after setting the active page in code.
void TChartEditForm::MainPageChange(TObject*) {
  HighlightTab(MainPage, true);
  TTabSheet* tab = MainPage->ActivePage();
  if (Tree->Visible() && FTreeBuilt) {
    for (int i = 0; i < Tree->Items()->Count(); ++i) {
      // A node that is already selected is skipped, so a change that began with a click on that
      // node does not select it again.
      TTreeNode* n = Tree->Items()->Item(i);
      if (n->Data() == tab && !n->Selected()) {
        n->SetSelected(true);
        break;
      }
    }
  }
  if (!FChart) return;
  if (tab == TabChart) {
    Refresh3DPage();
  } else if (tab == TabSeries) {
    ShowSeriesPage();
  } else if (tab == TabData) {
    // nullptr for a chart without series. The tests below guard for it, and HasZValueList returns
    // false because a dynamic_cast of nullptr is nullptr.
    TChartSeries* first = FChart->NumberOfSeries() > 0 ? FChart->SeriesAt(0) : nullptr;
    ChartGrid1->SetChart(FChart);
    ChartGrid1->SetShowColors(first && HasOwnPointColors(first));
    ChartGrid1->RecalcLayout();
    // The buttons are set from the grid's state after it has its chart, so they show what the grid
    // is really displaying.
    SBGridCol->SetDown(ChartGrid1->ShowColors());
    SBGridText->SetDown(ChartGrid1->ShowLabels());
    SBGrid3D->SetDown(ChartGrid1->Grid3D());
    // The grid's switches follow the first series: colours when its points
    // carry their own, Z only for 3D series, X when its X values are not just
    // the point indexes.
    SBGrid3D->SetEnabled(HasZValueList(first));
    SBGridX->SetDown(first && HasExplicitXValues(first));
    // In tree mode the focus stays in the tree, so that the arrow keys go on moving between nodes.
    if (!Tree->Visible() && ChartGrid1->CanFocus()) ChartGrid1->SetFocus();
  } else if (tab == TabTools) {
    if (!FToolsPage) {
      FToolsPage = new TFormGrafTools(this);
      // Tools added or deleted on this page are passed on, to keep the child nodes under Tools in
      // step.
      FToolsPage->OnAddTool = [this](TGrafCustomTool* t) { ToolAdded(t); };
      FToolsPage->OnDeleteTool = [this](TGrafCustomTool* t) { ToolRemoved(t); };
      FToolsPage->SetAlign(alClient);
      EmbedEditorForm(FToolsPage, TabTools, FChart);
    } else {
      FToolsPage->RefreshTools();
    }
  } else if (tab == TabExport) {
    ShowExportPage();
  } else if (tab == TabPrint) {
    if (!FPreviewPage) {
      // The print preview lays out the chart for the printer: it can take a moment.
      THourGlass busy;
      auto* preview = new TChartPreview(this);
      FPreviewPage = preview;
      // The preview's margin box is hidden, and so is its close panel, since the editor has a
      // Close button of its own.
      preview->GBMargins->SetVisible(false);
      preview->PanelClose->SetVisible(false);
      // Looked up by name among the registered classes, so the navigator class has to be
      // registered before the tab is first shown.
      preview->PageNavigatorClass = GetClass("TChartPageNavigator");
      preview->SetAlign(alClient);
      EmbedEditorForm(preview, TabPrint, FChart);
    } else {
      // The preview keeps its layout between visits; a repaint picks up changes made to the chart
      // meanwhile.
      FPreviewPage->GrafPreviewPanel1->Invalidate();
    }
  }
}

void TChartEditForm::ShowExportPage() {
  if (!FExportPage) {
    FExportPage = new TGrafExportForm(this);
    FExportPage->BClose->SetVisible(false);
    FExportPage->SetAlign(alClient);
    EmbedEditorForm(FExportPage, TabExport, FChart);
  } else {
    // An embedded form is not shown again when its tab comes back: refresh
    // it as a new showing would (the chart's size and series may have changed).
    FExportPage->FormShow(FExportPage);
  }
  // The file size box is cleared on each visit and its handler called by hand, so a size worked
  // out for an earlier state of the chart is not left on view.
  FExportPage->CBFileSize->SetChecked(false);
  FExportPage->CBFileSizeClick(FExportPage);
  FExportPage->TabNative->SetTabVisible(!HiddenTabs.Contains(cetExportNative));
  // The native format's tab may have been active when it was hidden; the picture tab takes over
  // then.
  if (!FExportPage->TabNative->TabVisible() && FExportPage->PageControl1->ActivePage() == FExportPage->TabNative)
    FExportPage->PageControl1->SetActivePage(FExportPage->TabPicture);
  // Last, because the steps above change what the buttons depend on.
  FExportPage->EnableButtons();
}

// Creates the series page once and afterwards only points it at the list's selected series.
// SelectCurrentSeries then brings the page's controls in line, on the first visit and on later
// ones alike.
void TChartEditForm::ShowSeriesPage() {
  if (!SeriesPage) {
    SeriesPage = new TFormGrafSeries(this);
    // The page's combo box shares the list's items: the list fills both and reports changes
    // through OnOtherItemsChange, which keeps the combo's index equal to the list's.
    LBSeries->OtherItems = SeriesPage->CBSeries->Items();
    SeriesPage->SeriesListBox = LBSeries;
    SeriesPage->SetBorderStyle(bsNone);
    SeriesPage->SetBorderIcons({});
    SeriesPage->SetParent(TabSeries);
    SeriesPage->SetAlign(alClient);
    // The page's permissions are taken from the editor's options on this first call only, and are
    // set before the page shows.
    SeriesPage->DataSourceAllowed = EditorOptions.Contains(ceDataSource);
    SeriesPage->GeneralTabAllowed = !HiddenTabs.Contains(cetSeriesGeneral);
    SeriesPage->MarksTabAllowed = !HiddenTabs.Contains(cetSeriesMarks);
    SeriesPage->PersistentAllowed = false;
    SeriesPage->CurrentSeries = LBSeries->SelectedSeries();
    // Refilled now that the combo box is connected, with the current series passed along so that
    // it stays selected.
    LBSeries->FillSeries(SeriesPage->CurrentSeries);
    SeriesPage->Show();
  } else {
    SeriesPage->CurrentSeries = LBSeries->SelectedSeries();
  }
  SeriesPage->SelectCurrentSeries();
}

// ---- Tree mode ---------------------------------------------------------------------------

void TChartEditForm::BuildTree() {
  TreeSplitter->SetVisible(true);
  // The plain width is kept for FormDestroy. With a page width of 414, a tree of 126 and a
  // splitter of 3, the window becomes 543 wide. FTreeBuilt is still false, so FormResize does not
  // touch PageWidth meanwhile.
  PageWidth = Width();
  SetWidth(Tree->Width() + PageWidth + TreeSplitter->Width());
  ButtonHelp->SetLeft(16);
  MainPage->SetVisible(false);
  TreeHost = Make<TPanel>(this, this, "TreeHost", 0, 0, PageWidth, MainPage->Height());
  TreeHost->SetBevelOuter(bvNone);
  TreeHost->SetAlign(alClient);

  Tree->Items()->Clear();
  SeriesNode = Tree->Items()->AddObject(nullptr, TabSeriesList->Caption(), TabSeriesList);
  FillSeriesNodes();
  // Up to ten series are listed at once; from eleven on the node starts collapsed.
  SeriesNode->SetExpanded(FChart->NumberOfSeries() < 11);

  // The Chart node carries SubPage itself, not a tab: selecting it shows all the chart's tabs
  // together.
  TTreeNode* chartNode = Tree->Items()->AddObject(nullptr, TabChart->Caption(), SubPage);
  // Starts at 1 because the series list already has a root node of its own.
  for (int i = 1; i < SubPage->PageCount(); ++i) {
    TTabSheet* t = SubPage->Pages(i);
    if (!t->TabVisible()) continue;
    TTreeNode* n = Tree->Items()->AddChildObject(chartNode, t->Caption(), t);
    if (t == TabAxis) {
      // TreeChange uses a node's position as the index in the axis page's list, so the order here
      // must match that list: the six standard axes first, then the custom ones.
      const char* fixed[] = {"Left Axis", "Right Axis", "Top Axis", "Bottom Axis", "Depth Right", "Depth Top"};
      TChartAxis* axes[] = {FChart->LeftAxis(),   FChart->RightAxis(), FChart->TopAxis(),
                            FChart->BottomAxis(), FChart->DepthAxis(), FChart->DepthTopAxis()};
      for (int k = 0; k < 6; ++k) Tree->Items()->AddChildObject(n, fixed[k], axes[k]);
      // The first six entries of the axes list are the standard ones, so the axis at index 6 is
      // shown as "Custom 0".
      for (int k = 6; k < FChart->AxesList()->Count(); ++k)
        Tree->Items()->AddChildObject(n, "Custom " + IntToStr(k - 6), FChart->AxesList()->AxisAt(k));
    } else if (t == TabTitle) {
      Tree->Items()->AddChildObject(n, "Title", FChart->Title());
      Tree->Items()->AddChildObject(n, "SubTitle", FChart->SubTitle());
      Tree->Items()->AddChildObject(n, "Footer", FChart->Foot());
      Tree->Items()->AddChildObject(n, "SubFoot", FChart->SubFoot());
    }
  }
  chartNode->SetExpanded(true);
  // Pages 0 and 1, Chart and Series, are covered by the nodes above.
  for (int i = 2; i < MainPage->PageCount(); ++i) {
    TTabSheet* t = MainPage->Pages(i);
    if (!t->TabVisible()) continue;
    TTreeNode* n = Tree->Items()->AddObject(nullptr, t->Caption(), t);
    if (t == TabTools) {
      ToolsNode = n;
      for (int k = 0; k < FChart->Tools()->Count(); ++k) {
        TGrafCustomTool* tool = FChart->Tools()->ToolAt(k);
        if (tool->ShowInEditor()) Tree->Items()->AddChildObject(n, tool->ToolTypeName(), tool);
      }
    }
  }
  // Set before a node is selected, as the other methods take the tree for usable only from here
  // on. The selection then makes TreeChange fill the empty host.
  FTreeBuilt = true;
  SeriesNode->SetSelected(true);
  if (Tree->CanFocus()) Tree->SetFocus();
}

// Rebuilds the series nodes from the chart. A series marked as not shown in the editor is still
// listed while it is being designed.
void TChartEditForm::FillSeriesNodes() {
  if (!SeriesNode) return;
  SeriesNode->DeleteChildren();
  for (int i = 0; i < FChart->NumberOfSeries(); ++i) {
    TChartSeries* s = FChart->SeriesAt(i);
    if (s->ComponentState().Contains(csDesigning) || s->ShowInEditor())
      Tree->Items()->AddChildObject(SeriesNode, SeriesDisplayName(s), s);
  }
}

// Returns only the active main tab; that is enough for moving from one main tab to another.
// PutBackTabs is the complete version.
void TChartEditForm::PutBackMainTab() {
  if (TTabSheet* t = MainPage->ActivePage(); t && t->Parent() != MainPage) t->SetParent(MainPage);
}

// Brings everything that tree mode lent out back to its owner, from the outside in: the nested
// page control, then the tabs, then the forms on them, then the parts taken out of those forms.
// Only what is away is moved, so it can be called at any time.
void TChartEditForm::PutBackTabs() {
  if (SubPage->Parent() != TabChart) SubPage->SetParent(TabChart);
  for (int i = 0; i < SubPage->PageCount(); ++i)
    if (SubPage->Pages(i)->Parent() != SubPage) SubPage->Pages(i)->SetParent(SubPage);
  for (int i = 0; i < MainPage->PageCount(); ++i)
    if (MainPage->Pages(i)->Parent() != MainPage) MainPage->Pages(i)->SetParent(MainPage);
  // Pieces the tree lent to its host go home too: left parentless, a page
  // looks unmade and is built again; left in the host, it dies with it while
  // its page still holds it.
  for (int i = 1; i < 9; ++i)
    if (FChartPages[i] && i < SubPage->PageCount() && FChartPages[i]->Parent() != SubPage->Pages(i))
      FChartPages[i]->SetParent(SubPage->Pages(i));
  if (auto* axis = dynamic_cast<TFormGrafAxis*>(FChartPages[2]); axis && axis->AxisPages()->Parent() != axis)
    axis->AxisPages()->SetParent(axis);
  if (FToolsPage && FToolsPage->PanelToolEditor->Parent() != FToolsPage)
    FToolsPage->PanelToolEditor->SetParent(FToolsPage);
}

// Shows in TreeHost whatever the selected node stands for. Tabs are recognised by comparing
// pointers, other objects by dynamic_cast. The tab or object is made current with the same
// handlers that the plain layout uses, which builds its page if needed, and only then is it moved
// to the host.
void TChartEditForm::TreeChange(TObject*, TTreeNode* Node) {
  if (!Node || !TreeHost || !FChart) return;
  // In tree mode the pages are lent to TreeHost one at a time: whatever it
  // shows now is taken out first (from the end, as the list shrinks), and
  // each branch below puts the borrowed page's own tabs back before lending
  // the next one.
  for (int i = TreeHost->ControlCount() - 1; i >= 0; --i) TreeHost->Controls(i)->SetParent(nullptr);
  void* data = Node->Data();
  auto isTab = [&](TPageControl* Page) {
    for (int i = 0; i < Page->PageCount(); ++i)
      if (Page->Pages(i) == data) return Page->Pages(i);
    return static_cast<TTabSheet*>(nullptr);
  };
  auto host = [&](TWinControl* c) {
    c->SetParent(TreeHost);
    c->SetAlign(alClient);
  };
  auto* object = static_cast<TObject*>(data);
  if (TTabSheet* t = isTab(MainPage)) {
    PutBackMainTab();
    MainPage->SetActivePage(t);
    MainPageChange(this);
    // A tool's node shows only this panel in the host; the whole Tools tab needs it back on its
    // page.
    if (t == TabTools && FToolsPage && FToolsPage->PanelToolEditor->Parent() != FToolsPage)
      FToolsPage->PanelToolEditor->SetParent(FToolsPage);
    host(t);
  } else if (TTabSheet* sub = isTab(SubPage)) {
    PutBackTabs();
    SubPage->SetActivePage(sub);
    SubPageChange(this);
    host(sub);
    if (sub == TabSeriesList && LBSeries->CanFocus()) {
      LBSeries->SetFocus();
      LBSeries->Invalidate();
    }
  } else if (data == SubPage) {
    PutBackTabs();
    host(SubPage);
    // The series list has a root node of its own, so its tab is left out when the chart's tabs are
    // shown together. The series branch below makes it visible again.
    TabSeriesList->SetTabVisible(false);
    SubPageChange(this);
  } else if (auto* series = dynamic_cast<TChartSeries*>(object); series && Node->Parent() == SeriesNode) {
    PutBackTabs();
    TabSeriesList->SetTabVisible(true);
    // A series page holding an invalid edit keeps the old series in view.
    if (!SeriesPageMayChange()) return;
    host(TabSeries);
    LBSeries->SelectSeries(series);
    ShowSeriesPage();
    SeriesPage->PageSeriesChange(SeriesPage);
  } else if (auto* tool = dynamic_cast<TGrafCustomTool*>(object)) {
    MainPage->SetActivePage(TabTools);
    // MainPageChange makes the tools page, which does not exist until the tab has been shown once.
    if (!FToolsPage) MainPageChange(this);
    if (FToolsPage) {
      auto* list = dynamic_cast<TListBox*>(FToolsPage->FindComponent("LBTools"));
      if (list) {
        // The list may not have been filled yet; without items the search for the tool would find
        // nothing.
        if (list->Items()->Count() == 0) FToolsPage->RefreshTools();
        list->SetItemIndex(list->Items()->IndexOfObject(tool));
        // Setting the index in code does not fire the click event, and it is the click handler
        // that loads the tool's settings. The axis and title branches do the same.
        if (list->OnClick) list->OnClick(list);
      }
      host(FToolsPage->PanelToolEditor);
    }
  } else if (auto* axis = dynamic_cast<TChartAxis*>(object)) {
    PutBackTabs();
    SubPage->SetActivePage(TabAxis);
    SubPageChange(this);
    if (auto* page = dynamic_cast<TFormGrafAxis*>(FChartPages[2])) {
      page->CurrentAxis = axis;
      if (auto* list = dynamic_cast<TListBox*>(page->FindComponent("LBAxes"))) {
        // The node's position among its siblings is the list index: Bottom Axis is the fourth
        // child of the Axis node, so item 3 is selected.
        list->SetItemIndex(Node->Index());
        if (list->OnClick) list->OnClick(list);
      }
      // Only the axis settings are lent, without the list of axes, since the tree takes its place.
      host(page->AxisPages());
    }
  } else if (auto* title = dynamic_cast<TChartTitle*>(object)) {
    PutBackTabs();
    SubPage->SetActivePage(TabTitle);
    SubPageChange(this);
    if (auto* page = dynamic_cast<TFormGrafTitle*>(FChartPages[3])) {
      // The combo box has names of its own, which differ from the node captions: the node "Footer"
      // is "Foot" here. The title is therefore matched by object and its entry looked up by name,
      // whatever the order in the combo box.
      const char* names[] = {"Title", "SubTitle", "SubFoot", "Foot"};
      const TChartTitle* titles[] = {FChart->Title(), FChart->SubTitle(), FChart->SubFoot(), FChart->Foot()};
      if (auto* combo = dynamic_cast<TComboFlat*>(page->FindComponent("CBTitles"))) {
        for (int k = 0; k < 4; ++k)
          if (titles[k] == title) combo->SetItemIndex(combo->Items()->IndexOf(names[k]));
        if (combo->OnChange) combo->OnChange(combo);
      }
      host(page);
    }
  }
}

// Captions are not edited in the tree; a series is renamed through the list's button, which then
// updates its node.
void TChartEditForm::TreeEditing(TObject*, TTreeNode*, bool& AllowEdit) { AllowEdit = false; }

void TChartEditForm::FormResize(TObject*) {
  // Keeps the plain width in step while the user resizes: a window of 643 with a tree of 126 and a
  // splitter of 3 leaves 514 to restore on closing.
  if (Tree->Visible() && FTreeBuilt) PageWidth = Width() - Tree->Width() - TreeSplitter->Width();
}

// ---- Series list ---------------------------------------------------------------------------

void TChartEditForm::LBSeriesRefreshButtons(TObject*) {
  // The buttons follow the editor's options, the selected series' style
  // flags and whether the series comes from an inherited form (csAncestor),
  // which may not be deleted or changed here.
  const bool selected = FChart && FChart->NumberOfSeries() > 0 && LBSeries->CanFocus() && LBSeries->ItemIndex() >= 0;
  TChartSeries* series = selected ? LBSeries->SeriesAtIndex(LBSeries->ItemIndex()) : nullptr;
  // Title, Clone and the two arrows work on a single series; Delete and Change stay available for
  // a selection of several.
  const bool one = selected && (!LBSeries->MultiSelect() || LBSeries->SelCount() <= 1);
  const bool inherited = series && series->ComponentState().Contains(csAncestor);
  // With no series the style is an empty set, and the tests below turn the buttons off through the
  // series pointer.
  const TChartSeriesStyle style = series ? series->Style() : TChartSeriesStyle{};
  const int last = LBSeries->Items()->Count() - 1;
  BAddSeries->SetEnabled(EditorOptions.Contains(ceAdd));
  BDeleteSeries->SetEnabled(series && !inherited && EditorOptions.Contains(ceDelete) && !style.Contains(csfTemplate) &&
                            !style.Contains(csfUndeletable));
  BRenameSeries->SetEnabled(series && one && EditorOptions.Contains(ceTitle));
  BChangeTypeSeries->SetEnabled(series && !inherited && EditorOptions.Contains(ceChange) &&
                                !style.Contains(csfFixedType));
  BCloneSeries->SetEnabled(series && one && EditorOptions.Contains(ceClone) && !style.Contains(csfTemplate) &&
                           !style.Contains(csfNoClone));
  // With three items the last index is 2: at item 2 only Up is enabled, at item 0 only Down.
  BMoveDown->SetEnabled(series && one && LBSeries->ItemIndex() < last);
  BMoveUP->SetEnabled(series && one && LBSeries->ItemIndex() > 0);
  if (!BChangeTypeSeries->Enabled() && LBSeries->ShowSeriesIcon()) LBSeries->EnableChangeType = false;
  // The list's Insert and Delete keys obey the same rules as the buttons.
  LBSeries->AllowAddSeries = BAddSeries->Enabled();
  LBSeries->AllowDeleteSeries = BDeleteSeries->Enabled();
  const bool order = EditorOptions.Contains(ceOrderSeries);
  LBSeries->EnableDragSeries = order;
  BMoveUP->SetVisible(order);
  BMoveDown->SetVisible(order);
  // The list has changed when its count differs from the tree's, and the series nodes are then
  // built again.
  if (Tree->Visible() && FTreeBuilt && SeriesNode && LBSeries->CanFocus() &&
      LBSeries->Items()->Count() != SeriesNode->Count())
    FillSeriesNodes();
}

void TChartEditForm::BMoveUPClick(TObject*) { LBSeries->MoveUp(); }
void TChartEditForm::BMoveDownClick(TObject*) { LBSeries->MoveDown(); }
void TChartEditForm::BCloneSeriesClick(TObject*) { LBSeries->CloneSeries(); }

void TChartEditForm::BAddSeriesClick(TObject*) {
  // Tree mode may have lent the Series tab to the host or left it without a parent; it must be a
  // page of MainPage again before it can be made active below.
  if (TabSeries->Parent() != MainPage) TabSeries->SetParent(MainPage);
  TChartSeries* added = LBSeries->AddSeries();
  // A function series is useless until it has a source: the editor opens on
  // its data source tab.
  if (added && added->FunctionType()) {
    MainPage->SetActivePage(TabSeries);
    ShowSeriesPage();
    if (SeriesPage) {
      SeriesPage->PageSeries->SetActivePage(SeriesPage->TabDataSource);
      // The page's handlers are called by hand because its tab was switched in code.
      SeriesPage->PageSeriesChange(SeriesPage);
      SeriesPage->CBDataSourcestyleChange(SeriesPage);
    }
  }
  if (LBSeries->CanFocus()) LBSeries->SetFocus();
}

// Lets go of the old series before anything else, so that the page's tabs are dropped without it,
// and then loads whatever the list has selected now, which may be nothing. It also serves a change
// of type.
void TChartEditForm::SeriesPageAfterDelete() {
  if (!SeriesPage) return;
  SeriesPage->CurrentSeries = nullptr;
  if (TabSeries->Parent() != MainPage) TabSeries->SetParent(MainPage);
  SeriesPage->DropSeriesTabs();
  SeriesPage->CurrentSeries = LBSeries->SelectedSeries();
  SeriesPage->SelectCurrentSeries();
}

void TChartEditForm::BDeleteSeriesClick(TObject*) {
  LBSeries->DeleteSeries();
  SeriesPageAfterDelete();
}

void TChartEditForm::BRenameSeriesClick(TObject*) {
  const bool renamed = LBSeries->RenameSeries();
  if (renamed && Tree->Visible() && SeriesNode) {
    TChartSeries* s = LBSeries->SelectedSeries();
    // The node is found by its series pointer, and its text is taken from the list, so both show
    // the same wording, title or name.
    for (int i = 0; i < SeriesNode->Count(); ++i)
      if (SeriesNode->Item(i)->Data() == s)
        SeriesNode->Item(i)->SetText(LBSeries->Items()->Strings(LBSeries->ItemIndex()));
  }
  // Only a window of its own may choose its active control here; an embedded editor leaves the
  // focus to its host.
  if (!Parent() && LBSeries->CanFocus()) SetActiveControl(LBSeries);
}

void TChartEditForm::BChangeTypeSeriesClick(TObject*) {
  LBSeries->ChangeTypeSelected(this);
  SeriesPageAfterDelete();
}

void TChartEditForm::CBNamesClick(TObject*) {
  // A tab that tree mode took out of the host has no parent; it goes back to MainPage before the
  // list is refreshed.
  if (!TabSeries->Parent()) TabSeries->SetParent(MainPage);
  LBSeries->SetShowSeriesNames(CBNames->Checked());
  // The button edits what the list displays, so its caption changes with the check box.
  BRenameSeries->SetCaption(CBNames->Checked() ? "&Name..." : "&Title...");
}

// Opens the selected series. The arguments are ignored and the list's selection is used, so
// callers select first. In tree mode it is enough to select the series' node, as TreeChange then
// shows the page.
void TChartEditForm::LBSeriesEditSeries(TObject*, int) {
  TChartSeries* s = LBSeries->SelectedSeries();
  if (!s) return;
  if (Tree->Visible() && SeriesNode) {
    for (int i = 0; i < SeriesNode->Count(); ++i)
      if (SeriesNode->Item(i)->Data() == s) {
        SeriesNode->Item(i)->SetSelected(true);
        return;
      }
  }
  MainPage->SetActivePage(TabSeries);
  ShowSeriesPage();
}

void TChartEditForm::LBSeriesOtherItemsChange(TObject*) {
  if (!SeriesPage) return;
  if (!TabSeries->Parent()) TabSeries->SetParent(MainPage);
  SeriesPage->CBSeries->SetItemIndex(LBSeries->ItemIndex());
}

// A series switched on or off can change a group's mark from checked to grayed or back, so the
// groups are read again.
void TChartEditForm::LBSeriesChangeActive(TObject*, TCustomChartSeries*) { FillGroups(); }

// ---- Series groups -------------------------------------------------------------------------

// With ceGroupAll the group list starts with "(all)", so group k is item k + 1.
int TChartEditForm::GroupOffset() const { return EditorOptions.Contains(ceGroupAll) ? 1 : 0; }

// The "(all)" box is checked only while every series is active; one inactive series clears it. A
// chart without series counts as all active.
void TChartEditForm::RefreshAllCheck() {
  if (!FChart || GroupOffset() == 0 || Groups->Items()->Count() == 0) return;
  bool all = true;
  for (int i = 0; i < FChart->NumberOfSeries(); ++i) all = all && FChart->SeriesAt(i)->Active();
  Groups->SetChecked(0, all);
}

void TChartEditForm::FillGroups() {
  if (!FChart || !EditorOptions.Contains(ceGroups)) return;
  // The selected position is remembered before the list is cleared and restored below.
  int index = Groups->ItemIndex();
  Groups->Items()->Clear();
  if (GroupOffset() == 1) Groups->Items()->Add("(all)");
  TSeriesGroups* groups = FChart->SeriesList()->Groups();
  for (int i = 0; i < groups->Count(); ++i) {
    TSeriesGroup* g = groups->GroupAt(i);
    const int item = Groups->Items()->AddObject(g->Name(), g);
    const TSeriesGroupActive a = g->GetActive();
    // A group that is neither wholly active nor wholly inactive is shown grayed.
    Groups->SetState(item, a == gaYes ? cbChecked : a == gaNo ? cbUnchecked : cbGrayed);
  }
  RefreshAllCheck();
  if (Groups->Items()->Count() > 0) {
    // Keeps the position within the new list: with three items left, an old index of 3 becomes 2,
    // and -1, no selection, becomes 0.
    index = std::clamp(index, 0, Groups->Items()->Count() - 1);
    Groups->SetItemIndex(index);
  }
  // The selection was set in code, so the click handler is called to update the series list and
  // the group buttons.
  GroupsClick(this);
}

// Limits the series list to the selected group. The "(all)" item and an empty selection both give
// nullptr, which means no group; the rename and delete buttons are off for them.
void TChartEditForm::GroupsClick(TObject*) {
  const int i = Groups->ItemIndex();
  auto* group = i >= GroupOffset() ? dynamic_cast<TSeriesGroup*>(Groups->Items()->Objects(i)) : nullptr;
  if (LBSeries->SeriesGroup() != group) LBSeries->SetSeriesGroup(group);
  BDeleteGroup->SetEnabled(Groups->ItemIndex() >= GroupOffset());
  BRenameGroup->SetEnabled(BDeleteGroup->Enabled());
}

void TChartEditForm::GroupsClickCheck(TObject*) {
  const int i = Groups->ItemIndex();
  if (!FChart || i < 0) return;
  // Below the offset there is only the "(all)" item: its box switches every series of the chart.
  if (i < GroupOffset()) {
    const bool on = Groups->Checked(0);
    for (int k = 0; k < FChart->NumberOfSeries(); ++k) FChart->SeriesAt(k)->SetActive(on);
    // The groups' marks follow their series.
    FillGroups();
    return;
  } else if (auto* g = dynamic_cast<TSeriesGroup*>(Groups->Items()->Objects(i))) {
    const TCheckBoxState st = Groups->State(i);
    // A grayed box changes nothing, as it stands for a mixed group and not for a wish of the user.
    if (st == cbChecked) g->SetActive(gaYes);
    else if (st == cbUnchecked) g->SetActive(gaNo);
  }
  RefreshAllCheck();
}

// Accepts only a series dragged from a chart list box. Over a group it must also be a series that
// the group does not hold yet.
void TChartEditForm::GroupsDragOver(TObject*, TObject* Source, int X, int Y, TDragState, bool& Accept) {
  auto* list = dynamic_cast<TChartListBox*>(Source);
  Accept = list != nullptr;
  if (!list) return;
  const int i = Groups->ItemAtPos(Point(X, Y), true);
  // Over "(all)" the drop stays accepted: dropping there takes the series out of its present
  // group.
  if (i < GroupOffset()) return;
  auto* group = dynamic_cast<TSeriesGroup*>(Groups->Items()->Objects(i));
  TChartSeries* s = list->SelectedSeries();
  Accept = group && s && group->Series()->IndexOf(s) < 0;
}

// Moves a series from the selected group to the one it is dropped on. With "(all)" as item 0, a
// drag from item 2 to item 3 adds the series to the group at 3 and removes it from the one at 2.
// If "(all)" was selected there is no old group, so the series is only added.
void TChartEditForm::GroupsDragDrop(TObject*, TObject* Source, int X, int Y) {
  auto* list = dynamic_cast<TChartListBox*>(Source);
  TChartSeries* s = list ? list->SelectedSeries() : nullptr;
  const int target = Groups->ItemAtPos(Point(X, Y), true);
  if (!s || target < 0) return;
  // Read before FillGroups, which rebuilds the items; before is the group whose series the list is
  // showing.
  const int before = Groups->ItemIndex();
  if (target >= GroupOffset()) {
    auto* group = dynamic_cast<TSeriesGroup*>(Groups->Items()->Objects(target));
    if (!group || group->Series()->IndexOf(s) >= 0) return;
    group->Series()->Add(s);
  }
  if (before >= GroupOffset())
    if (auto* old = dynamic_cast<TSeriesGroup*>(Groups->Items()->Objects(before))) old->Series()->Remove(s);
  FillGroups();
  // FillGroups keeps the old selection, so the target is selected afterwards, and GroupsClick
  // shows its series.
  Groups->SetItemIndex(std::min(target, Groups->Items()->Count() - 1));
  GroupsClick(this);
}

void TChartEditForm::BAddGroupClick(TObject*) {
  std::string name;
  if (!FChart || !InputQuery("Add new group", "Group name:", name)) return;
  FChart->SeriesList()->AddGroup(name);
  FillGroups();
  // The new group is taken to be the last item, so it becomes the selected one.
  Groups->SetItemIndex(Groups->Items()->Count() - 1);
  GroupsClick(this);
}

void TChartEditForm::BRenameGroupClick(TObject*) {
  const int i = Groups->ItemIndex();
  auto* g = i >= GroupOffset() ? dynamic_cast<TSeriesGroup*>(Groups->Items()->Objects(i)) : nullptr;
  if (!g) return;
  // The present name is offered for editing; cancelling the question leaves the group as it was.
  std::string name = Groups->Items()->Strings(i);
  if (!InputQuery("Change group name", "Group name:", name)) return;
  g->SetName(name);
  FillGroups();
}

void TChartEditForm::BDeleteGroupClick(TObject*) {
  const int i = Groups->ItemIndex();
  auto* g = i >= GroupOffset() ? dynamic_cast<TSeriesGroup*>(Groups->Items()->Objects(i)) : nullptr;
  if (!g || !AskDeleteConfirmation(Groups->Items()->Strings(i), this)) return;
  delete g;
  // The items hold plain pointers to the groups, so the list is rebuilt straight after one is
  // deleted.
  FillGroups();
}

// ---- Data tab --------------------------------------------------------------------------------

void TChartEditForm::SBGridTextClick(TObject*) { ChartGrid1->SetShowLabels(SBGridText->Down()); }
void TChartEditForm::SBGridColClick(TObject*) { ChartGrid1->SetShowColors(SBGridCol->Down()); }
void TChartEditForm::SBGrid3DClick(TObject*) { ChartGrid1->SetGrid3D(SBGrid3D->Down()); }
// The grid takes a setting here, not a plain flag; the button gives it an explicit yes or no.
void TChartEditForm::SBGridXClick(TObject*) { ChartGrid1->SetShowXValues(SBGridX->Down() ? cgsYes : cgsNo); }

// Shows the colour commands only on a cell that belongs to a series, and drops the one that would
// change nothing: a point with the default colour is not offered "Default Color", and one with
// clNone, the mark of a null point, is not offered "Make null point".
void TChartEditForm::PopupDataPopup(TObject*) {
  TColor color = clDefault;
  const bool series = ChartGrid1->CurrentCellColor(color) != nullptr;
  EditColor1->SetVisible(series);
  DefaultColor1->SetVisible(series && color != clDefault);
  Makenullpoint1->SetVisible(series && color != clNone);
  N1->SetVisible(series);
}

void TChartEditForm::EditColor1Click(TObject*) { ChartGrid1->EditCurrentColor(); }
void TChartEditForm::DefaultColor1Click(TObject*) { ChartGrid1->SetCurrentColor(clDefault); }
void TChartEditForm::Makenullpoint1Click(TObject*) { ChartGrid1->SetCurrentColor(clNone); }
void TChartEditForm::Insertrow1Click(TObject*) { ChartGrid1->AppendRow(); }
void TChartEditForm::Deleterow1Click(TObject*) { ChartGrid1->DeleteRow(); }

void TChartEditForm::extfont1Click(TObject*) {
  if (!RunFontDialog(this, ChartGrid1->Font())) return;
  // The canvas gets the new font first because the text height is measured with it: a "W" 16
  // pixels high gives rows of 18.
  ChartGrid1->Canvas()->Font()->Assign(ChartGrid1->Font());
  // Rows follow the new font, with a pixel above and below.
  ChartGrid1->SetDefaultRowHeight(ChartGrid1->Canvas()->TextHeight("W") + 2);
}

void TChartEditForm::GridMouseDown(TObject*, TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (Button == mbRight && !Shift.Contains(ssAlt)) {
    // The menu's commands act on the point clicked for it.
    const TGridCell cell = ChartGrid1->MouseCoord(X, Y);
    // A click on the fixed header row or column leaves the current cell where it was.
    if (cell.Col.Index() >= ChartGrid1->FixedCols() && cell.Row >= ChartGrid1->FixedRows()) {
      ChartGrid1->SetRow(cell.Row);
      ChartGrid1->SetCol(cell.Col.Index());
    }
    return;
  }
  if (Button != mbRight || !Shift.Contains(ssAlt) || !FChart || FChart->NumberOfSeries() == 0) return;
  // Alt + right click toggles the Z column, a shortcut for the 3D switch.
  if (!HasZValueList(FChart->SeriesAt(0))) return;
  ChartGrid1->SetGrid3D(!ChartGrid1->Grid3D());
  // The grid was switched without its button, so the button is set to match.
  SBGrid3D->SetDown(ChartGrid1->Grid3D());
}

// The series page offers axes in its combo boxes, which are filled again; before that page exists
// there is nothing to update.
void TChartEditForm::AxisOrientationChanged() {
  if (SeriesPage) SeriesPage->FillAxisCombos();
}

void TChartEditForm::ToolAdded(TObject* Tool) {
  auto* tool = dynamic_cast<TGrafCustomTool*>(Tool);
  // Before the tree is built there is no Tools node, and BuildTree will pick the tool up from the
  // chart.
  if (Tree->Visible() && ToolsNode && tool) Tree->Items()->AddChildObject(ToolsNode, tool->ToolTypeName(), tool);
}

void TChartEditForm::ToolRemoved(TObject* Tool) {
  if (!Tree->Visible() || !ToolsNode) return;
  // Goes from the end because deleting a node shifts those after it. The tool is only compared as
  // a pointer and not used, so it may already be on its way out.
  for (int i = ToolsNode->Count() - 1; i >= 0; --i)
    if (ToolsNode->Item(i)->Data() == Tool) ToolsNode->Item(i)->Delete();
}

// ---- Closing -------------------------------------------------------------------------------

void TChartEditForm::BCloseClick(TObject*) { SetModalResult(mrCancel); }

// The series page has the last word: while it holds an edit that it refuses to leave, CanClose
// comes back false and the window stays open. Otherwise the modal result is set here too, for a
// close that did not come from the button.
void TChartEditForm::FormCloseQuery(TObject*, bool& CanClose) {
  CanClose = true;
  if (SeriesPage) SeriesPage->FormCloseQuery(SeriesPage, CanClose);
  if (CanClose) SetModalResult(mrCancel);
}

// The tree mode borrowed pages and widened the window: both are undone
// before the place is saved, so the next opening starts from the plain layout.
void TChartEditForm::FormDestroy(TObject*) {
  if (Tree->Visible() && FTreeBuilt) {
    PutBackTabs();
    // Back to the width without tree and splitter, for example from 543 to 414; saving the wide
    // one would make the window grow at each opening.
    SetWidth(PageWidth);
  }
  // Runs in both layouts, after the tree's changes are undone.
  SavePlace();
}

void RegisterChartEditorWindowClasses() { RegisterClasses({&TChartEditForm::StaticClass()}); }
