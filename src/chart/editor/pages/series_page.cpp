// The chart editor's series page: the chosen series' own editor form, general, marks and data source tabs.
#include "chart/editor/pages/series_page.h"

#include <algorithm>

#include "chart/core/editor_controls.h"
#include "chart/core/utilities.h"
#include "chart/editor/attribute_editors/format_editor.h"
#include "chart/editor/attribute_editors/shape_editor.h"
#include "chart/editor/common/form_builders.h"
#include "chart/editor/pages/function_source_page.h"
#include "platform/rtl/strutils.h"
#include "platform/ui/application/classes.h"
#include "platform/ui/controls/typednumbers.h"

using namespace editorbuild;

namespace {

// Puts a 38 pixel edit and a 15 pixel up-down side by side and joins them: with Left 70 the arrows
// start at 108 and end at 123. The edit is the result and the up-down comes back through the
// reference, because the handlers read their numbers from the up-down's position.
TEdit* EdiseriMakeSpin(TComponent* Owner, TWinControl* Parent, const char* Edit, const char* Ud, int Left, int Top,
                       TUpDown*& UpDown, int Min, int Max, int Position, int Increment = 1) {
  TEdit* e = Make<TEdit>(Owner, Parent, Edit, Left, Top, 38, 21);
  UpDown = Make<TUpDown>(Owner, Parent, Ud, Left + 38, Top, 15, 21);
  UpDown->SetMin(Min);
  UpDown->SetMax(Max);
  UpDown->SetIncrement(Increment);
  UpDown->SetAssociate(e);
  UpDown->SetPosition(Position);
  return e;
}

// Tabs stand in the order in which they are given their page control, so the order of the calls in
// the constructor is the order on screen.
TTabSheet* MakeTab(TComponent* Owner, TPageControl* Pages, const char* Name, const std::string& Caption) {
  auto* t = new TTabSheet(Owner);
  t->SetName(Name);
  t->SetCaption(Caption);
  t->SetPageControl(Pages);
  return t;
}

// True while the component's destructor is under way, when it must not be unhooked from or deleted
// again. Null answers false, so a caller that goes on to use the pointer still has to test it.
bool EdiseriIsGoing(const TComponent* C) { return C && C->ComponentState().Contains(csDestroying); }

// Positions of the three fixed entries, both in CBDataSourcestyle and in FStyleClasses. FormCreate
// adds them in this order and FillDataSourceStyles keeps the first three, so a change here has to
// be made in both places too.
constexpr int kManual = 0, kRandom = 1, kFunction = 2;

}  // namespace

// Looks up the element's editor by class name in the class registry. The answer is null for a null
// element, an empty name, a name nobody registered, or a class that is not a form; TakeSeries then
// hides the Format tab.
TClass FindEditorFormClass(const TCustomChartElement* Element) {
  if (!Element) return nullptr;
  const std::string name = Element->EditorFormClassName();
  if (name.empty()) return nullptr;
  TClass cls = GetClass(name);
  if (!cls || !cls->InheritsFrom(&TCustomForm::StaticClass())) return nullptr;
  return cls;
}

ZV_CLASS_IMPL_NOPROPS(TFormGrafSeries, TForm)

// ---- Construction ------------------------------------------------------------------

// Builds the Series page: the series chooser above the Format, General,
// Marks (style, arrows, symbol) and Data Source tabs; the Format tab takes
// the series type's own editor when a series is chosen.
TFormGrafSeries::TFormGrafSeries(TComponent* AOwner) : TForm(AOwner) {
  SetClientWidth(406);
  SetClientHeight(284);
  CBSeries = Make<TComboFlat>(this, this, "CBSeries", 32, 4, 150, 21);
  CBSeries->SetDropDownCount(16);
  ImageSeries = Make<TImage>(this, this, "ImageSeries", 4, 2, 24, 24);
  ImageSeries->SetTransparent(true);
  LabelSeriesClass = Make<TLabel>(this, this, "LabelSeriesClass", 190, 8, 160, 13);
  PaintBox1 = Make<TPaintBox>(this, this, "PaintBox1", 370, 0, 36, 28);
  PaintBox1->SetCursor(crHandPoint);
  // Right aligned at the strip's height: stretched to the form's height the
  // symbol would be drawn behind the page control.
  PaintBox1->SetAnchors({akTop, akRight});
  CBPersistent = Make<TCheckBox>(this, this, "CBPersistent", 290, 6, 76, 17, "Persistent");
  CBPersistent->SetVisible(false);
  // The pages fill what the header strip leaves free: 30 + 254 = 284, the client height set above.
  PageSeries = Make<TPageControl>(this, this, "PageSeries", 0, 30, 406, 254);
  PageSeries->SetHotTrack(true);
  // Made first so that it is page 0, the index that DropSeriesTabs spares when it deletes pages.
  TheTabSheet = MakeTab(this, PageSeries, "TheTabSheet", "Format");
  TabGeneral = MakeTab(this, PageSeries, "TabGeneral", "General");
  TabMarks = MakeTab(this, PageSeries, "TabMarks", "Marks");
  TabDataSource = MakeTab(this, PageSeries, "TabDataSource", "Data Source");
  SetHelpTopics({{TabMarks, 592}});

  // General
  GBGeneral = Make<TGroupBox>(this, TabGeneral, "GBGeneral", 4, 2, 190, 110, "General:");
  CBShowInLegend = Make<TCheckBox>(this, GBGeneral, "CBShowInLegend", 8, 16, 170, 17, "&Show In Legend");
  CBShowInLegend->SetChecked(true);
  CBCursor = Make<TComboFlat>(this, GBGeneral, "CBCursor", 70, 38, 110, 21);
  CBCursor->SetSorted(true);
  LCursor = MakeLabel(this, GBGeneral, "LCursor", 8, 42, "&Cursor:", CBCursor);
  // The range starts at 0, so the automatic depth, stored as -1, cannot be shown in the spin; the
  // Auto box beside it stands for that value.
  EDepth = EdiseriMakeSpin(this, GBGeneral, "EDepth", "UDDepth", 70, 64, UDDepth, 0, 1200, 0);
  LDepth = MakeLabel(this, GBGeneral, "LDepth", 8, 68, "&Depth:", EDepth);
  CBDepth = Make<TCheckBox>(this, GBGeneral, "CBDepth", 130, 66, 50, 17, "Auto");
  GBFormats = Make<TGroupBox>(this, TabGeneral, "GBFormats", 4, 114, 190, 80, "Formats:");
  CBFormat = Make<TComboFlat>(this, GBFormats, "CBFormat", 70, 16, 90, 21);
  // This style has an editable text part, so a format that is not in the list can be typed as
  // well.
  CBFormat->SetStyle(csDropDown);
  LValues = MakeLabel(this, GBFormats, "LValues", 8, 20, "&Values:", CBFormat);
  Button1 = Make<TButton>(this, GBFormats, "Button1", 162, 16, 21, 21, "...");
  EPercentFormat = Make<TEdit>(this, GBFormats, "EPercentFormat", 70, 44, 90, 21);
  LPercents = MakeLabel(this, GBFormats, "LPercents", 8, 48, "&Percents:", EPercentFormat);
  Button2 = Make<TButton>(this, GBFormats, "Button2", 162, 44, 21, 21, "...");
  GBHorizAxis = Make<TGroupBox>(this, TabGeneral, "GBHorizAxis", 200, 2, 196, 62, "Horizontal Axis:");
  CBHorizAxis = Make<TComboFlat>(this, GBHorizAxis, "CBHorizAxis", 8, 16, 110, 21);
  for (const char* s : {"Top", "Bottom", "Top and Bottom"}) CBHorizAxis->Items()->Add(s);
  CBXDateTime = Make<TCheckBox>(this, GBHorizAxis, "CBXDateTime", 8, 40, 100, 17, "Dat&eTime");
  GBVertAxis = Make<TGroupBox>(this, TabGeneral, "GBVertAxis", 200, 66, 196, 62, "Vertical Axis:");
  CBVertAxis = Make<TComboFlat>(this, GBVertAxis, "CBVertAxis", 8, 16, 110, 21);
  for (const char* s : {"Left", "Right", "Left and Right"}) CBVertAxis->Items()->Add(s);
  CBYDateTime = Make<TCheckBox>(this, GBVertAxis, "CBYDateTime", 8, 40, 100, 17, "D&ateTime");
  CBSort = Make<TComboFlat>(this, TabGeneral, "CBSort", 250, 134, 100, 21);
  for (const char* s : {"Ascending", "Descending", "None"}) CBSort->Items()->Add(s);
  LSort = MakeLabel(this, TabGeneral, "LSort", 204, 138, "S&ort:", CBSort);
  CBZDateTime = Make<TCheckBox>(this, TabGeneral, "CBZDateTime", 204, 160, 120, 17, "&Z DateTime");
  CBZDateTime->SetVisible(false);
  CBShowInEditor = Make<TCheckBox>(this, TabGeneral, "CBShowInEditor", 204, 180, 150, 17, "Show in this editor");
  CBShowInEditor->SetVisible(false);

  // Marks
  PageControlMarks = Make<TPageControl>(this, TabMarks, "PageControlMarks", 0, 0, 398, 224);
  TabMarksStyle = MakeTab(this, PageControlMarks, "TabMarksStyle", "Style");
  TabArrows = MakeTab(this, PageControlMarks, "TabArrows", "Arrows");
  TabSymbol = MakeTab(this, PageControlMarks, "TabSymbol", "Symbol");
  CBMarksVisible = Make<TCheckBox>(this, TabMarksStyle, "CBMarksVisible", 8, 6, 100, 17, "&Visible");
  CBAllVisible = Make<TCheckBox>(this, TabMarksStyle, "CBAllVisible", 120, 6, 150, 17, "All Series Visi&ble");
  RGMarkStyle = Make<TComboFlat>(this, TabMarksStyle, "RGMarkStyle", 8, 30, 160, 21);
  // The entries have to follow the order of TSeriesMarksStyle, since FillMarks and
  // RGMarkStyleClick cast between the item index and the enum. An entry inserted in the middle
  // would shift the styles after it.
  for (const char* s : {"Value", "Percent", "Label", "Label and Percent", "Label and Value", "Legend", "Percent Total",
                        "Label and Percent Total", "X value", "X and Y values"})
    RGMarkStyle->Items()->Add(s);
  EMarksEvery = EdiseriMakeSpin(this, TabMarksStyle, "EMarksEvery", "UDEvery", 250, 30, UDEvery, 1, 5000, 1);
  MakeLabel(this, TabMarksStyle, "LEvery", 180, 34, "Draw &every:", EMarksEvery);
  CBMarkClip = Make<TCheckBox>(this, TabMarksStyle, "CBMarkClip", 8, 58, 100, 17, "Cl&ipped");
  SEMarksAngle =
      EdiseriMakeSpin(this, TabMarksStyle, "SEMarksAngle", "UDMarksAngle", 250, 56, UDMarksAngle, 0, 360, 0, 5);
  // Lets the arrows run on past either end of the range 0 to 360, as suits an angle.
  UDMarksAngle->SetWrap(true);
  MakeLabel(this, TabMarksStyle, "LAngle", 180, 60, "&Angle:", SEMarksAngle);
  CBMultiLine = Make<TCheckBox>(this, TabMarksStyle, "CBMultiLine", 8, 80, 100, 17, "&Multi line");
  BMarkLinCol = Make<TButtonPen>(this, TabArrows, "BMarkLinCol", 8, 8, 80, 25, "&Border...");
  BCalloutPointer = Make<TButton>(this, TabArrows, "BCalloutPointer", 100, 8, 80, 25, "&Pointer...");
  SEArrowLength =
      EdiseriMakeSpin(this, TabArrows, "SEArrowLength", "UDArrowsLength", 80, 42, UDArrowsLength, -1000, 1000, 0);
  MakeLabel(this, TabArrows, "LLength", 8, 46, "&Length:", SEArrowLength);
  EArrowDist = EdiseriMakeSpin(this, TabArrows, "EArrowDist", "UDArrowDist", 80, 68, UDArrowDist, -1000, 1000, 0);
  MakeLabel(this, TabArrows, "LDistance", 8, 72, "&Distance:", EArrowDist);
  CBHead = Make<TComboFlat>(this, TabArrows, "CBHead", 80, 94, 80, 21);
  // Same rule as for the mark styles: the item index is cast to and from TArrowHeadStyle.
  for (const char* s : {"None", "Line", "Solid"}) CBHead->Items()->Add(s);
  MakeLabel(this, TabArrows, "LHead", 8, 98, "Head:", CBHead);
  Edit1 = EdiseriMakeSpin(this, TabArrows, "Edit1", "UDHeadSize", 80, 120, UDHeadSize, -1000, 1000, 0);
  MakeLabel(this, TabArrows, "LHeadSize", 8, 124, "&Size:", Edit1);

  // Data source
  CBDataSourcestyle = Make<TComboFlat>(this, TabDataSource, "CBDataSourcestyle", 4, 4, 150, 21);
  CBDataSourcestyle->SetDropDownCount(12);
  NewDataButton = Make<TButton>(this, TabDataSource, "NewDataButton", 160, 4, 60, 21, "&New...");
  EditDataButton = Make<TButton>(this, TabDataSource, "EditDataButton", 224, 4, 60, 21, "&Edit...");
  DeleteDataButton = Make<TButton>(this, TabDataSource, "DeleteDataButton", 288, 4, 60, 21, "&Delete");
  // Hidden until ShowDataSource finds a source kind that can create series, and even then a button
  // shows only if a click handler has been assigned to it.
  for (TButton* b : {NewDataButton, EditDataButton, DeleteDataButton}) b->SetVisible(false);
  PanelData = Make<TPanel>(this, TabDataSource, "PanelData", 0, 30, 398, 194);
  PanelData->SetBevelOuter(bvNone);
  ChartGridNavigator1 = Make<TChartGridNavigator>(this, PanelData, "ChartGridNavigator1", 0, 169, 398, 25);
  ChartGridNavigator1->SetAlign(alBottom);
  ChartGrid1 = Make<TChartGrid>(this, PanelData, "ChartGrid1", 0, 0, 398, 169);
  ChartGrid1->SetAlign(alClient);
  ChartGrid1->SetShowColors(true);
  ChartGridNavigator1->SetGrid(ChartGrid1);
  // Shares PanelData with the grid; ShowDataSource hides both and then shows the one that the
  // chosen style needs.
  Panel4 = Make<TPanel>(this, PanelData, "Panel4", 0, 0, 398, 80);
  Panel4->SetBevelOuter(bvNone);
  Panel4->SetVisible(false);
  ESamples = Make<TEdit>(this, Panel4, "ESamples", 170, 8, 60, 21);
  ESamples->SetText("0");
  MakeLabel(this, Panel4, "LSamples", 8, 12, "&Number of sample values:", ESamples);
  CBSamplesDefault = Make<TCheckBox>(this, Panel4, "CBSamplesDefault", 240, 10, 80, 17, "&Default");
  BApplyRandom = Make<TButton>(this, Panel4, "BApplyRandom", 8, 40, 75, 25, "&Apply");
  BApplyRandom->SetEnabled(false);
  Button3 = Make<TButton>(this, Panel4, "Button3", 90, 40, 75, 25, "&Clear");
  Timer1 = new TTimer(this);
  Timer1->SetName("Timer1");
  // Off until ShowDataSource embeds a source editor. Timer1Timer switches it off again at its
  // first tick, so it serves as a one-shot delay.
  Timer1->SetEnabled(false);
  Timer1->SetInterval(1);

  // Handlers
  CBSeries->OnChange = [this](TObject* s) { CBSeriesChange(s); };
  // Handlers are attached only after the controls have been built and given their starting values,
  // so none of those settings can run a handler while other controls are still missing.
  PageSeries->OnChange = [this](TObject* s) { PageSeriesChange(s); };
  PageSeries->OnChanging = [this](TObject* s, bool& allow) { PageSeriesChanging(s, allow); };
  CBShowInLegend->OnClick = [this](TObject* s) { CBShowInLegendClick(s); };
  CBCursor->OnChange = [this](TObject* s) { CBCursorChange(s); };
  EDepth->OnChange = [this](TObject* s) { EDepthChange(s); };
  CBDepth->OnClick = [this](TObject* s) { CBDepthClick(s); };
  CBFormat->OnChange = [this](TObject* s) { CBFormatChange(s); };
  EPercentFormat->OnChange = [this](TObject* s) { EPercentFormatChange(s); };
  Button1->OnClick = [this](TObject* s) { Button1Click(s); };
  Button2->OnClick = [this](TObject* s) { Button2Click(s); };
  CBHorizAxis->OnChange = [this](TObject* s) { CBHorizAxisChange(s); };
  CBVertAxis->OnChange = [this](TObject* s) { CBVertAxisChange(s); };
  CBXDateTime->OnClick = [this](TObject* s) { CBXDateTimeClick(s); };
  CBYDateTime->OnClick = [this](TObject* s) { CBYDateTimeClick(s); };
  CBZDateTime->OnClick = [this](TObject* s) { CBZDateTimeClick(s); };
  CBSort->OnChange = [this](TObject* s) { CBSortChange(s); };
  CBShowInEditor->OnClick = [this](TObject* s) { CBShowInEditorClick(s); };
  CBPersistent->OnClick = [this](TObject* s) { CBPersistentClick(s); };
  CBMarksVisible->OnClick = [this](TObject* s) { CBMarksVisibleClick(s); };
  CBAllVisible->OnClick = [this](TObject* s) { CBAllVisibleClick(s); };
  RGMarkStyle->OnChange = [this](TObject* s) { RGMarkStyleClick(s); };
  EMarksEvery->OnChange = [this](TObject* s) { EMarksEveryChange(s); };
  CBMarkClip->OnClick = [this](TObject* s) { CBMarkClipClick(s); };
  SEMarksAngle->OnChange = [this](TObject* s) { SEMarksAngleChange(s); };
  CBMultiLine->OnClick = [this](TObject* s) { CBMultiLineClick(s); };
  SEArrowLength->OnChange = [this](TObject* s) { SEArrowLengthChange(s); };
  EArrowDist->OnChange = [this](TObject* s) { EArrowDistChange(s); };
  BCalloutPointer->OnClick = [this](TObject* s) { BCalloutPointerClick(s); };
  CBHead->OnChange = [this](TObject* s) { CBHeadChange(s); };
  Edit1->OnChange = [this](TObject* s) { Edit1Change(s); };
  CBDataSourcestyle->OnChange = [this](TObject* s) { CBDataSourcestyleChange(s); };
  ChartGrid1->OnSetEditText = [this](TObject* s, int c, TGridRow r, const std::string& v) {
    ChartGrid1SetEditText(s, c, r, v);
  };
  ESamples->OnChange = [this](TObject* s) { ESamplesChange(s); };
  CBSamplesDefault->OnClick = [this](TObject* s) { CBSamplesDefaultClick(s); };
  BApplyRandom->OnClick = [this](TObject* s) { BApplyRandomClick(s); };
  Button3->OnClick = [this](TObject* s) { Button3Click(s); };
  Timer1->SetOnTimer([this](TObject* s) { Timer1Timer(s); });
  PaintBox1->OnPaint = [this](TObject* s) { PaintBox1Paint(s); };
  PaintBox1->OnClick = [this](TObject* s) { PaintBox1Click(s); };
  OnShow = [this](TObject* s) { FormShow(s); };
  OnCloseQuery = [this](TObject* s, bool& c) { FormCloseQuery(s, c); };
  OnDestroy = [this](TObject* s) { FormDestroy(s); };
  SetActiveControl(CBSeries);
  // Comes last because it fills the style combo and selects pages, which all have to exist by
  // then.
  FormCreate(this);
}

// Runs FormDestroy through the OnDestroy handler while the members of this class are still alive;
// after this body they would be gone.
TFormGrafSeries::~TFormGrafSeries() { FireOnDestroy(this); }

void TFormGrafSeries::FormCreate(TObject*) {
  FillingTab = false;
  // Stays true until FormShow clears it. CBSeriesChange puts back the value it found, so a series
  // chosen before the form is shown does not clear the flag early.
  ChangingSeries = true;
  DataSourceAllowed = GeneralTabAllowed = MarksTabAllowed = true;
  PersistentAllowed = false;
  CBDataSourcestyle->SetDropDownCount(12);
  // The combo and FStyleClasses are emptied and filled together: entry i of the one belongs to
  // entry i of the other.
  CBDataSourcestyle->Items()->Clear();
  FStyleClasses.clear();
  CBDataSourcestyle->Items()->Add("Manual");
  CBDataSourcestyle->Items()->Add("Random");
  CBDataSourcestyle->Items()->Add("Function");
  // The first three styles are fixed (manual, random, function); sources the
  // chart can use are added after them for each series taken.
  FStyleClasses = {nullptr, nullptr, &TGrafFuncEditor::StaticClass()};
  PageSeries->SetActivePage(TheTabSheet);
  PageControlMarks->SetActivePage(TabMarksStyle);
}

void TFormGrafSeries::FormShow(TObject*) {
  ChangingSeries = false;
  CBShowInEditor->SetVisible(CurrentSeries && CurrentSeries->ComponentState().Contains(csDesigning));
  // The box is made visible only when there is a current series, so this test also keeps a null
  // CurrentSeries from being used.
  if (CBShowInEditor->Visible()) CBShowInEditor->SetChecked(CurrentSeries->ShowInEditor());
}

// Frees the series' editors first, then stops listening to the chart. A chart that is itself being
// destroyed is not called any more; the pointer to it is just dropped.
void TFormGrafSeries::FormDestroy(TObject*) {
  DropSeriesTabs();
  if (ListenedChart && !EdiseriIsGoing(ListenedChart)) {
    ListenedChart->RemoveListener(this);
    ListenedChart->RemoveFreeNotification(this);
  }
  ListenedChart = nullptr;
}

// An embedded source editor may refuse to close, and its answer decides whether this form may
// close and whether the user may leave the tab. With no source editor the answer is yes.
bool TFormGrafSeries::SourceEditorCloses() { return !SourceEditor || SourceEditor->CloseQuery(); }

void TFormGrafSeries::FormCloseQuery(TObject*, bool& CanClose) { CanClose = SourceEditorCloses(); }

// ---- Editor forms by class name -----------------------------------------------------

TCustomForm* TFormGrafSeries::CreateSeriesEditorPage(TWinControl* Parent, TClass FormClass, int TabIndex,
                                                     const std::string& Caption, TChartSeries* Series) {
  if (!FormClass) return nullptr;
  // The owner of Parent decides the form's place. If it is a series page, the editor becomes a new
  // tab there; otherwise it is returned as a separate form, with the series in its Tag for the
  // editor to pick up.
  auto* page = Parent ? dynamic_cast<TFormGrafSeries*>(Parent->Owner()) : nullptr;
  if (page) {
    auto* tab = new TTabSheet(page);
    tab->SetCaption(Caption);
    tab->SetPageControl(page->PageSeries);
    // The new tab already counts as a page here. With five pages including it, a TabIndex of 9
    // becomes 4 and -1 becomes 0.
    tab->SetPageIndex(std::clamp(TabIndex, 0, page->PageSeries->PageCount() - 1));
    auto* form = dynamic_cast<TCustomForm*>(CreateComponentOfClass(FormClass, page));
    if (!form) return nullptr;
    form->SetAlign(alClient);
    EmbedEditorForm(form, tab, Series);
    return form;
  }
  // Parent is the form's owner here. When it is null the form has no owner, and whoever called
  // must free it.
  auto* form = dynamic_cast<TCustomForm*>(CreateComponentOfClass(FormClass, Parent));
  if (!form) return nullptr;
  form->SetCaption(Caption);
  form->SetTag(reinterpret_cast<intptr_t>(Series));
  return form;
}

// ---- Choosing and taking a series ---------------------------------------------------

void TFormGrafSeries::SelectCurrentSeries() {
  if (!CurrentSeries) {
    PageSeries->SetVisible(false);
    return;
  }
  // A series that the combo does not list gives -1, and CBSeriesChange then clears CurrentSeries
  // and hides the pages.
  const int i = CBSeries->Items()->IndexOfObject(CurrentSeries);
  CBSeries->SetItemIndex(i);
  // Called directly, so the page follows even if the combo does not report an index set from code.
  CBSeriesChange(CBSeries);
}

// Turns the combo's choice into CurrentSeries and has TakeSeries rebuild the page around it.
// ChangingSeries is set for the whole time and gets its earlier value back on every way out, so
// calls may nest.
void TFormGrafSeries::CBSeriesChange(TObject*) {
  const bool wasChanging = ChangingSeries;
  ChangingSeries = true;
  try {
    // Read before TakeSeries replaces the tabs, so that the new series can open on the tab with
    // the same caption.
    const std::string caption = PageSeries->ActivePage() ? PageSeries->ActivePage()->Caption() : std::string();
    const int i = CBSeries->ItemIndex();
    CurrentSeries = i >= 0 ? dynamic_cast<TChartSeries*>(CBSeries->Items()->Objects(i)) : nullptr;
    if (!CurrentSeries) {
      ImageSeries->SetVisible(false);
      LabelSeriesClass->SetCaption("");
      PageSeries->SetVisible(false);
    } else {
      if (SeriesListBox) {
        // Cleared first so that the chosen series ends up as the only selected row.
        SeriesListBox->ClearSelection();
        SeriesListBox->SelectSeries(CurrentSeries);
      }
      // Choosing the same series again leaves its tabs and its editor form as they are instead of
      // building them anew.
      if (CurrentSeries != PreviousSeries) {
        TakeSeries(caption);
        // Set only after TakeSeries has returned: if it throws, the series still counts as not
        // taken, and the next choice tries again.
        PreviousSeries = CurrentSeries;
      }
    }
  } catch (...) {
    ChangingSeries = wasChanging;
    throw;
  }
  ChangingSeries = wasChanging;
}

// The four tabs that the constructor makes. Whatever else the page control holds is taken as added
// by a series' editor, and DropSeriesTabs deletes it.
bool TFormGrafSeries::IsFixedTab(TTabSheet* Tab) const {
  return Tab == TheTabSheet || Tab == TabGeneral || Tab == TabMarks || Tab == TabDataSource;
}

void TFormGrafSeries::FillDataSourceStyles() {
  while (CBDataSourcestyle->Items()->Count() > 3) CBDataSourcestyle->Items()->Delete(3);
  // Cut to the same length as the combo's list, so that both grow again from index 3.
  FStyleClasses.resize(3);
  for (TClass cls : SeriesSourceClassList()) {
    // A throwaway instance answers whether the source kind works with this
    // chart; the class list holds no such query of its own.
    if (std::find(FStyleClasses.begin(), FStyleClasses.end(), cls) != FStyleClasses.end()) continue;
    std::unique_ptr<TComponent> probe(CreateComponentOfClass(cls, nullptr));
    auto* source = dynamic_cast<TGrafSeriesSource*>(probe.get());
    if (!source || !source->SourceAvailable(CurrentSeries->ParentChart())) continue;
    CBDataSourcestyle->Items()->Add(source->Description());
    // One class for each line added, which keeps the combo's index valid as an index into this
    // list.
    FStyleClasses.push_back(cls);
  }
}

// Sets the whole page up for CurrentSeries, which must not be null. Caption is taken by value
// because step 6 may replace it. The old editors have to go before the new one is embedded, and
// the tab is chosen only after that.
void TFormGrafSeries::TakeSeries(std::string Caption) {
  TChartSeries* s = CurrentSeries;
  // 1. Listen to the series' chart.
  TCustomAxisPanel* chart = s->ParentChart();
  // Series of the same chart share one registration. Without this test each choice of a series
  // would add the form as a listener once more.
  if (chart != ListenedChart) {
    if (ListenedChart && !EdiseriIsGoing(ListenedChart)) {
      ListenedChart->RemoveListener(this);
      ListenedChart->RemoveFreeNotification(this);
    }
    ListenedChart = chart;
    if (ListenedChart) {
      ListenedChart->Listeners()->AddListener(this);
      // Asks the chart to tell this form when it is freed, so that Notification can clear
      // ListenedChart.
      ListenedChart->FreeNotification(this);
    }
  }
  // 2. The data-source styles offered for its chart.
  FillDataSourceStyles();
  // 3, 4. Picture, swatch and description.
  TBitmap bitmap;
  if (LoadClassBitmap(s, &bitmap)) ImageSeries->Picture()->Bitmap()->Assign(&bitmap);
  PaintBox1->SetVisible(UsesSeriesColor(s));
  std::string description = SeriesTypeDescription(s);
  // A '&' in the type's name would mark an accelerator in a label: doubled.
  if (size_t amp = description.find('&'); amp != std::string::npos) description.insert(amp, "&");
  LabelSeriesClass->SetCaption(description + ": " + SeriesDisplayName(s));
  // 5. Tabs.
  ImageSeries->SetVisible(true);
  PageSeries->SetVisible(true);
  TabGeneral->SetTabVisible(GeneralTabAllowed);
  TabMarks->SetTabVisible(MarksTabAllowed);
  TabDataSource->SetTabVisible(DataSourceAllowed && !s->Style().Contains(csfTemplate) &&
                               !s->Style().Contains(csfHideSource));
  // 6. A tab to return to that is now hidden gives way to "Format".
  if (Caption.empty() || (Caption == TabDataSource->Caption() && !TabDataSource->TabVisible()))
    Caption = TheTabSheet->Caption();
  // 7, 8. Axis choices only for series with axes; Persistent not for templates.
  GBHorizAxis->SetVisible(s->HasAxes());
  GBVertAxis->SetVisible(s->HasAxes());
  CBPersistent->SetVisible(PersistentAllowed && !s->Style().Contains(csfTemplate));
  CBPersistent->SetChecked(s->Style().Contains(csfPersistent));
  // 9. The series' own editor form in "Format".
  DropSeriesTabs();
  // DropSeriesTabs has just set FEditorForm to null, so a series without an editor class reaches
  // the test below with null and gets no Format tab.
  if (TClass cls = FindEditorFormClass(s)) {
    FEditorForm = dynamic_cast<TCustomForm*>(CreateComponentOfClass(cls, this));
  }
  if (FEditorForm) {
    FEditorForm->SetAlign(alClient);
    EmbedEditorForm(FEditorForm, TheTabSheet, s);
    TheTabSheet->SetTabVisible(true);
  } else {
    TheTabSheet->SetTabVisible(false);
  }
  // 10. The tab shown before, else "Format", else "General".
  TTabSheet* target = nullptr;
  // Searched only now, because embedding the series' editor may have added pages, and one of those
  // may carry the caption looked for.
  for (int i = 0; i < PageSeries->PageCount(); ++i)
    if (PageSeries->Pages(i)->Caption() == Caption && PageSeries->Pages(i)->TabVisible()) {
      target = PageSeries->Pages(i);
      break;
    }
  if (!target) target = TheTabSheet;
  if (!target->TabVisible()) target = TabGeneral;
  PageSeries->SetActivePage(target);
  // 11. The source style is chosen afresh when its tab is filled.
  CBDataSourcestyle->SetItemIndex(-1);
  // No style has the index -1, so FillDataSource is bound to see a difference and show the source
  // afresh for this series.
  FStyleIndex = -1;
  // Called directly to fill the tab just chosen; it also ends the filling state.
  PageSeriesChange(PageSeries);
  PaintBox1->Invalidate();
}

void TFormGrafSeries::DropSeriesTabs() {
  // Cleared before the loop below, which deletes the form it points to along with the other
  // controls on the tab.
  FEditorForm = nullptr;
  while (TheTabSheet->ControlCount() > 0) delete TheTabSheet->Controls(TheTabSheet->ControlCount() - 1);
  // Runs backwards because deleting a page moves the later ones down; counting upwards would skip
  // the page after each deleted one.
  for (int i = PageSeries->PageCount() - 1; i >= 0; --i) {
    TTabSheet* tab = PageSeries->Pages(i);
    if (IsFixedTab(tab)) continue;
    while (tab->ControlCount() > 0) delete tab->Controls(tab->ControlCount() - 1);
    // Tabs a series editor added are freed unless the page control itself is
    // going (it frees them); tab 0 is the fixed format tab, kept.
    if (i != 0 && !EdiseriIsGoing(PageSeries) && !EdiseriIsGoing(tab)) delete tab;
  }
  // The source editor sits on a fixed tab, so the loop above does not reach it. It is deleted only
  // once it agrees to close.
  if (SourceEditor && SourceEditor->CloseQuery()) {
    delete SourceEditor;
    SourceEditor = nullptr;
  }
}

// ---- Tabs --------------------------------------------------------------------------

void TFormGrafSeries::PageSeriesChanging(TObject*, bool& AllowChange) {
  // A source editor that refuses to close keeps the user on its tab.
  AllowChange = SourceEditorCloses();
  // FillingTab blocks the change handlers while a tab's controls are set from
  // the series, so filling them does not write back into it.
  if (!FRequestFromHost) FillingTab = AllowChange;
}

void TFormGrafSeries::PageSeriesChange(TObject*) {
  // Only the tab on view is filled; the others are read from the series when the user turns to
  // them.
  if (CurrentSeries) {
    TTabSheet* tab = PageSeries->ActivePage();
    if (tab == TabGeneral) FillGeneral();
    else if (tab == TabMarks) FillMarks();
    else if (tab == TabDataSource) FillDataSource();
  }
  // Cleared after the fill methods, and also when there is no series, so that the change handlers
  // answer the user again.
  FillingTab = false;
}

// ---- General -----------------------------------------------------------------------

void TFormGrafSeries::FillAxisCombos() {
  TCustomAxisPanel* chart = CurrentSeries ? CurrentSeries->ParentChart() : nullptr;
  for (TComboFlat* combo : {CBHorizAxis, CBVertAxis}) {
    while (combo->Items()->Count() > 3) combo->Items()->Delete(3);
    // Without a chart the combo is left with its three fixed entries.
    if (!chart) continue;
    TChartAxes* axes = chart->AxesList();
    // Axes from index 6 on are the custom ones (the six standard axes come
    // first); the combos keep their three fixed entries.
    for (int i = 6; i < axes->Count(); ++i) {
      TChartAxis* axis = axes->AxisAt(i);
      // The axis travels as the item's object, which FillGeneral and the change handlers use to
      // find it again. The number counts the custom axes of both directions together: if axis 6 is
      // horizontal and axis 7 vertical, one combo gets "Custom  0" and the other "Custom  1".
      if (axis->Horizontal() == (combo == CBHorizAxis)) combo->Items()->AddObject("Custom  " + IntToStr(i - 6), axis);
    }
  }
}

void TFormGrafSeries::FillGeneral() {
  TChartSeries* s = CurrentSeries;
  // Set here too, since TakeSeries calls PageSeriesChange directly and does not rely on
  // PageSeriesChanging having run.
  FillingTab = true;
  CBShowInLegend->SetChecked(s->ShowInLegend());
  // A depth of -1 means automatic and shows as a ticked box with 0 in the spin. A depth of 25
  // shows as a cleared box and 25.
  CBDepth->SetChecked(s->Depth() == -1);
  UDDepth->SetPosition(s->Depth() == -1 ? 0 : s->Depth());
  // The standard formats once, then the series' own when not among them.
  if (CBFormat->Items()->Count() == 0) AddValueFormats(CBFormat->Items());
  // Formats are stored with the separators code writes and shown with the
  // user's own; they are turned back on the way in.
  const std::string format = LocalizeNumberFormat(s->ValueFormat());
  // The list is not emptied between series, so a format added here stays on offer for the series
  // chosen later.
  if (CBFormat->Items()->IndexOf(format) < 0) CBFormat->Items()->Add(format);
  CBFormat->SetText(format);
  EPercentFormat->SetText(LocalizeNumberFormat(s->PercentFormat()));
  // Has to run before the two choices below, which look for a custom axis among the items'
  // objects.
  FillAxisCombos();
  if (s->HorizAxis() == aCustomHorizAxis)
    CBHorizAxis->SetItemIndex(CBHorizAxis->Items()->IndexOfObject(s->CustomHorizAxis()));
  else CBHorizAxis->SetItemIndex(static_cast<int>(s->HorizAxis()));
  if (s->VertAxis() == aCustomVertAxis)
    CBVertAxis->SetItemIndex(CBVertAxis->Items()->IndexOfObject(s->CustomVertAxis()));
  else CBVertAxis->SetItemIndex(static_cast<int>(s->VertAxis()));
  CBXDateTime->SetChecked(s->XValues()->DateTime());
  CBYDateTime->SetChecked(s->YValues()->DateTime());
  // The depth values are those tied to the chart's depth axis or, failing that, to its top depth
  // axis. A series with neither gets no Z box.
  TChartValueList* z = nullptr;
  if (TCustomAxisPanel* chart = s->ParentChart()) {
    z = s->ValuesForAxis(chart->DepthAxis());
    if (!z) z = s->ValuesForAxis(chart->DepthTopAxis());
  }
  CBZDateTime->SetVisible(z != nullptr);
  if (z) CBZDateTime->SetChecked(z->DateTime());
  switch (s->MainList()->Order()) {
    // The combo lists ascending, descending, none: not the order of the enum.
    case loNone: CBSort->SetItemIndex(2); break;
    case loAscending: CBSort->SetItemIndex(0); break;
    case loDescending: CBSort->SetItemIndex(1); break;
  }
  // Sorting and depth are offered only to series with fewer than three value lists: with two lists
  // 2 < 3 holds and the controls show, while a third list hides them.
  const bool few = s->ValuesList()->Count() < 3;
  for (TControl* c : std::initializer_list<TControl*>{CBSort, LSort, LDepth, EDepth, UDDepth, CBDepth})
    c->SetVisible(few);
  FillCursorCombo(CBCursor, s->Cursor());
}

void TFormGrafSeries::CBShowInLegendClick(TObject*) {
  // Not guarded against filling: when FillGeneral sets the box, this can only write back the value
  // just read from the series.
  if (CurrentSeries) CurrentSeries->SetShowInLegend(CBShowInLegend->Checked());
}

void TFormGrafSeries::CBCursorChange(TObject*) {
  // The combo is sorted, so an item's index says nothing about the cursor; it is found by its
  // name.
  if (CurrentSeries) CurrentSeries->SetCursor(CursorFromName(CurrentSeries->Cursor(), CBCursor->Text()));
}

void TFormGrafSeries::EDepthChange(TObject*) {
  if (Guarded()) return;
  CurrentSeries->SetDepth(UDDepth->Position());
  // A depth entered by hand ends the automatic one. If clearing the box runs CBDepthClick, that
  // stores the same position again, so nothing is lost.
  CBDepth->SetChecked(false);
}

void TFormGrafSeries::CBDepthClick(TObject*) {
  if (Guarded()) return;
  // Clearing the box takes over whatever the spin shows. For a series that was automatic when the
  // tab was filled, that is 0 until another number is entered.
  CurrentSeries->SetDepth(CBDepth->Checked() ? -1 : UDDepth->Position());
}

void TFormGrafSeries::CBFormatChange(TObject*) {
  if (CurrentSeries) CurrentSeries->SetValueFormat(DelocalizeNumberFormat(CBFormat->Text()));
}

void TFormGrafSeries::EPercentFormatChange(TObject*) {
  if (CurrentSeries) CurrentSeries->SetPercentFormat(DelocalizeNumberFormat(EPercentFormat->Text()));
}

void TFormGrafSeries::Button1Click(TObject*) {
  if (!CurrentSeries) return;
  CBFormat->SetText(TFormatEditor::EditFormat(this, CBFormat->Text(), false));
  // Called directly, so the series gets the format even if setting the text does not report a
  // change.
  CBFormatChange(CBFormat);
}

void TFormGrafSeries::Button2Click(TObject*) {
  if (!CurrentSeries) return;
  EPercentFormat->SetText(TFormatEditor::EditFormat(this, EPercentFormat->Text(), false));
  EPercentFormatChange(EPercentFormat);
}

void TFormGrafSeries::CBHorizAxisChange(TObject*) {
  if (!CurrentSeries) return;
  const int i = CBHorizAxis->ItemIndex();
  // Items 0..2 are the standard axes in the enum's order; later ones are
  // custom axes, carried as the items' objects.
  if (i > 2) {
    CurrentSeries->SetHorizAxis(aCustomHorizAxis);
    CurrentSeries->SetCustomHorizAxis(dynamic_cast<TChartAxis*>(CBHorizAxis->Items()->Objects(i)));
  } else if (i >= 0) {
    CurrentSeries->SetHorizAxis(static_cast<THorizAxis>(i));
  }
}

void TFormGrafSeries::CBVertAxisChange(TObject*) {
  if (!CurrentSeries) return;
  const int i = CBVertAxis->ItemIndex();
  // Works as for the horizontal axis: item 3 is the first custom axis listed, 0 to 2 are cast to
  // the enum, and -1, nothing chosen, leaves the series alone.
  if (i > 2) {
    CurrentSeries->SetVertAxis(aCustomVertAxis);
    CurrentSeries->SetCustomVertAxis(dynamic_cast<TChartAxis*>(CBVertAxis->Items()->Objects(i)));
  } else if (i >= 0) {
    CurrentSeries->SetVertAxis(static_cast<TVertAxis>(i));
  }
}

void TFormGrafSeries::CBXDateTimeClick(TObject*) {
  if (CurrentSeries) CurrentSeries->XValues()->SetDateTime(CBXDateTime->Checked());
}

void TFormGrafSeries::CBYDateTimeClick(TObject*) {
  if (CurrentSeries) CurrentSeries->YValues()->SetDateTime(CBYDateTime->Checked());
}

void TFormGrafSeries::CBZDateTimeClick(TObject*) {
  if (!CurrentSeries) return;
  TChartValueList* z = nullptr;
  if (TCustomAxisPanel* chart = CurrentSeries->ParentChart()) {
    z = CurrentSeries->ValuesForAxis(chart->DepthAxis());
    if (!z) z = CurrentSeries->ValuesForAxis(chart->DepthTopAxis());
  }
  // The list is looked up afresh at each click, as the series may have changed since the tab was
  // filled; if none is found, the box goes away.
  if (z) z->SetDateTime(CBZDateTime->Checked());
  else CBZDateTime->SetVisible(false);
}

void TFormGrafSeries::CBSortChange(TObject*) {
  if (!CurrentSeries) return;
  // Only the main list is to carry an order, so the one on the other list is dropped before the
  // new one is set.
  CurrentSeries->OtherList()->SetOrder(loNone);
  switch (CBSort->ItemIndex()) {
    case 0: CurrentSeries->MainList()->SetOrder(loAscending); break;
    case 1: CurrentSeries->MainList()->SetOrder(loDescending); break;
    default: CurrentSeries->MainList()->SetOrder(loNone); break;
  }
  // An order applies to the points already there only through this sort. With "None" no sort is
  // asked for.
  if (CurrentSeries->MainList()->Order() != loNone) CurrentSeries->ResortIfOrdered();
}

void TFormGrafSeries::CBShowInEditorClick(TObject*) {
  if (CurrentSeries) CurrentSeries->SetShowInEditor(CBShowInEditor->Checked());
}

void TFormGrafSeries::CBPersistentClick(TObject*) {
  if (!CurrentSeries) return;
  // The style set is copied, changed in one flag and written back whole, which keeps the series'
  // other style flags.
  TChartSeriesStyle style = CurrentSeries->Style();
  if (CBPersistent->Checked()) style.Include(csfPersistent);
  else style.Exclude(csfPersistent);
  CurrentSeries->SetStyle(style);
}

// ---- Marks -------------------------------------------------------------------------

void TFormGrafSeries::EnableMultiLine() {
  // Reads the style from the combo, not from the marks, so the combo must be set before this is
  // called. It only enables or disables the box; its tick and the series' setting stay as they
  // are.
  const int style = RGMarkStyle->ItemIndex();
  CBMultiLine->SetEnabled(style == smsLabelPercent || style == smsLabelValue || style == smsPercentTotal ||
                          style == smsLabelPercentTotal || style == smsXY);
}

void TFormGrafSeries::FillMarks() {
  TSeriesMarks* marks = CurrentSeries->Marks();
  FillingTab = true;
  // The two shape editors are built on the first visit to the tab and kept for later series; the
  // BindShape calls at the end point them at the marks of the series now chosen.
  if (!MarksShapeEditor) {
    MarksShapeEditor = EmbedShapeEditor(PageControlMarks, marks);
    SymbolEditor = TFormGrafShape::CreateShapeEditor(this, marks->Symbol(), TabSymbol);
    if (SymbolEditor) {
      // The symbol editor's background button is found by its component name and gives its place
      // to a Visible box. If no control has that name, the box is not made, which is why
      // CBSymbolVisible is tested before use further down.
      if (auto* back = dynamic_cast<TControl*>(SymbolEditor->FindComponent("BBackColor"))) {
        back->SetVisible(false);
        CBSymbolVisible = new TCheckBox(this);
        CBSymbolVisible->SetName("CBSymbolVisible");
        CBSymbolVisible->SetCaption("&Visible");
        CBSymbolVisible->SetBounds(back->Left(), back->Top(), 80, 17);
        CBSymbolVisible->SetParent(back->Parent());
        // Reads SymbolEditor at the moment of the click, so once Notification has cleared that
        // pointer the box does nothing.
        CBSymbolVisible->OnClick = [this](TObject* s) {
          if (SymbolEditor) SymbolEditor->CBVisibleChecked(s);
        };
      }
      if (auto* text = dynamic_cast<TTabSheet*>(SymbolEditor->FindComponent("TabText"))) text->SetTabVisible(false);
    }
  }
  RGMarkStyle->SetItemIndex(static_cast<int>(marks->Style()));
  UDArrowsLength->SetPosition(marks->ArrowLength());
  UDArrowDist->SetPosition(marks->Callout()->Distance());
  UDMarksAngle->SetPosition(marks->Angle());
  CBMarkClip->SetChecked(marks->Clip());
  UDEvery->SetPosition(marks->DrawEvery());
  CBMultiLine->SetChecked(marks->MultiLine());
  CBMarksVisible->SetChecked(marks->Visible());
  BMarkLinCol->LinkPen(marks->Arrow());
  CBHead->SetItemIndex(static_cast<int>(marks->Callout()->ArrowHead()));
  UDHeadSize->SetPosition(marks->Callout()->ArrowHeadSize());
  // Ticked only if the marks of every series in the chart are visible; one hidden set clears it.
  // With no chart it stays true.
  bool all = true;
  if (TCustomAxisPanel* chart = CurrentSeries->ParentChart())
    for (TChartSeries* s : *chart->SeriesList())
      if (!s->Marks()->Visible()) all = false;
  FChangingAllVisible = true;
  CBAllVisible->SetChecked(all);
  FChangingAllVisible = false;
  if (CBSymbolVisible) CBSymbolVisible->SetChecked(marks->Symbol()->Visible());
  EnableMultiLine();
  // Needed on each call, not just after building: without it the editors would go on changing the
  // marks of the series chosen before.
  if (MarksShapeEditor) MarksShapeEditor->BindShape(marks);
  if (SymbolEditor) SymbolEditor->BindShape(marks->Symbol());
}

void TFormGrafSeries::CBMarksVisibleClick(TObject*) {
  if (!CurrentSeries) return;
  CurrentSeries->Marks()->SetVisible(CBMarksVisible->Checked());
  bool all = true;
  if (TCustomAxisPanel* chart = CurrentSeries->ParentChart())
    for (TChartSeries* s : *chart->SeriesList())
      if (!s->Marks()->Visible()) all = false;
  // Keeps the box from acting as a command while it only reports. Take two series and hide the
  // marks of one: the box is cleared, and without the flag CBAllVisibleClick would hide the
  // other's marks as well.
  FChangingAllVisible = true;
  CBAllVisible->SetChecked(all);
  FChangingAllVisible = false;
}

void TFormGrafSeries::CBAllVisibleClick(TObject*) {
  // The line below uses CurrentSeries without a test of its own, so Guarded has to rule out a null
  // series here.
  if (Guarded() || FChangingAllVisible) return;
  if (TCustomAxisPanel* chart = CurrentSeries->ParentChart())
    for (TChartSeries* s : *chart->SeriesList()) s->Marks()->SetVisible(CBAllVisible->Checked());
  // Brings the box for this series into step. If that runs CBMarksVisibleClick, it sets the value
  // this series already has and works out the same state for the "all" box.
  CBMarksVisible->SetChecked(CBAllVisible->Checked());
}

void TFormGrafSeries::RGMarkStyleClick(TObject*) {
  // An index of -1 means nothing is chosen, and cast to the enum it would be no valid style.
  if (!CurrentSeries || RGMarkStyle->ItemIndex() < 0) return;
  CurrentSeries->Marks()->SetStyle(static_cast<TSeriesMarksStyle>(RGMarkStyle->ItemIndex()));
  EnableMultiLine();
}

void TFormGrafSeries::EMarksEveryChange(TObject*) {
  // The number comes from the up-down, which carries the limits 1 to 5000, and not from parsing
  // the edit's text. The other spin handlers on these tabs do likewise.
  if (!Guarded()) CurrentSeries->Marks()->SetDrawEvery(UDEvery->Position());
}

void TFormGrafSeries::CBMarkClipClick(TObject*) {
  if (CurrentSeries) CurrentSeries->Marks()->SetClip(CBMarkClip->Checked());
}

void TFormGrafSeries::SEMarksAngleChange(TObject*) {
  if (!Guarded()) CurrentSeries->Marks()->SetAngle(UDMarksAngle->Position());
}

void TFormGrafSeries::CBMultiLineClick(TObject*) {
  if (CurrentSeries) CurrentSeries->Marks()->SetMultiLine(CBMultiLine->Checked());
}

void TFormGrafSeries::SEArrowLengthChange(TObject*) {
  if (!Guarded()) CurrentSeries->Marks()->SetArrowLength(UDArrowsLength->Position());
}

void TFormGrafSeries::EArrowDistChange(TObject*) {
  if (!Guarded()) CurrentSeries->Marks()->Callout()->SetDistance(UDArrowDist->Position());
}

void TFormGrafSeries::BCalloutPointerClick(TObject*) {
  if (!CurrentSeries) return;
  // The pointer editor, found by name as every element editor is.
  TClass cls = GetClass("TSeriesPointerEditor");
  // If no pointer editor is registered, the button does nothing.
  TCustomForm* form = cls ? CreateEditorDialog(cls, this) : nullptr;
  if (!form) return;
  form->SetCaption("Pointer");
  // Hands the callout over through the form's Tag, which has to be set before the dialog is shown.
  form->SetTag(reinterpret_cast<intptr_t>(CurrentSeries->Marks()->Callout()));
  // The dialog is deleted on both ways out, after a normal close and when ShowModal throws.
  try {
    form->ShowModal();
  } catch (...) {
    delete form;
    throw;
  }
  delete form;
}

void TFormGrafSeries::CBHeadChange(TObject*) {
  if (!Guarded() && CBHead->ItemIndex() >= 0)
    CurrentSeries->Marks()->Callout()->SetArrowHead(static_cast<TArrowHeadStyle>(CBHead->ItemIndex()));
}

void TFormGrafSeries::Edit1Change(TObject*) {
  if (!Guarded()) CurrentSeries->Marks()->Callout()->SetArrowHeadSize(UDHeadSize->Position());
}

// ---- Data source -------------------------------------------------------------------

void TFormGrafSeries::FillDataSource() {
  TChartSeries* s = CurrentSeries;
  // Manual is also the answer when a source is present but no offered kind recognises it.
  int index = kManual;
  TComponent* source = s->QueryDataSource();
  // Tested first, so a series with a function shows as "Function" whatever its source is; so does
  // one fed directly by another series.
  if (s->FunctionType() || dynamic_cast<TChartSeries*>(source)) {
    index = kFunction;
  } else if (!source) {
    // Points that no one entered are sample data: shown as "Random".
    index = (s->Count() > 0 && !s->ManualData()) ? kRandom : kManual;
  } else if (auto* feeder = dynamic_cast<TGrafSeriesSource*>(source)) {
    // Starts at 3 because the fixed entries hold no source class: two are null and the third is an
    // editor form.
    for (size_t i = 3; i < FStyleClasses.size(); ++i) {
      std::unique_ptr<TComponent> probe(CreateComponentOfClass(FStyleClasses[i], nullptr));
      auto* p = dynamic_cast<TGrafSeriesSource*>(probe.get());
      // The first source kind that the feeder belongs to and that recognises the
      // series names the style.
      if (p && feeder->InheritsFrom(FStyleClasses[i]) && p->FeedsSeries(s)) {
        index = static_cast<int>(i);
        break;
      }
    }
  }
  // With the same style nothing is rebuilt, and an embedded source editor stays as it is. After
  // TakeSeries, a series with sample points goes from -1 to 1, and ShowDataSource brings up the
  // sample panel. The combo is set first because ShowDataSource reads the style from it.
  if (index != FStyleIndex) {
    CBDataSourcestyle->SetItemIndex(index);
    FStyleIndex = index;
    ShowDataSource();
  }
}

void TFormGrafSeries::ClearDataSource() {
  TChartSeries* s = CurrentSeries;
  // Only a source the series owns goes with it; a shared source stays for
  // the other series using it.
  if (auto* source = dynamic_cast<TGrafSeriesSource*>(s->QueryDataSource()); source && source->Owner() == s) {
    // The source is detached from the series before it is deleted. After that the series drops its
    // reference to it and the points it was left with.
    source->SetSeries(nullptr);
    delete source;
    s->SetDataSource(nullptr);
    s->RemoveAllPoints();
  }
  // Outside the test above: the function goes whether or not the series owned a source.
  s->AssignFunction(nullptr);
}

void TFormGrafSeries::CBDataSourcestyleChange(TObject*) {
  if (!CurrentSeries) return;
  // The editor's Apply button is disabled before ShowDataSource asks that editor to close. With no
  // editor open the cast gives null and the step is skipped.
  if (auto* editor = dynamic_cast<TBaseSourceEditor*>(SourceEditor))
    if (editor->ApplyButton()) editor->ApplyButton()->SetEnabled(false);
  // Only "Manual" and "Random" change the series at once. Any other style leaves it untouched here
  // and just brings up an editor, and "Random" loads no points until Apply is clicked.
  const int index = CBDataSourcestyle->ItemIndex();
  if (index == kManual) {
    ClearDataSource();
    // Marks the points as entered by hand. Without it FillDataSource would take a series with
    // points and no source for "Random".
    CurrentSeries->SetManualData(true);
  } else if (index == kRandom) {
    ClearDataSource();
  }
  FStyleIndex = index;
  ShowDataSource();
}

void TFormGrafSeries::ShowDataSource() {
  if (SourceEditor) {
    // An editor that refuses to close stays on view, and nothing below is touched.
    if (!SourceEditor->CloseQuery()) return;
    delete SourceEditor;
    SourceEditor = nullptr;
  }
  // Everything is hidden first, so each branch below has to show only its own controls.
  for (TControl* c : std::initializer_list<TControl*>{NewDataButton, EditDataButton, DeleteDataButton, ChartGrid1,
                                                      ChartGridNavigator1, Panel4})
    c->SetVisible(false);
  TChartSeries* s = CurrentSeries;
  const int index = CBDataSourcestyle->ItemIndex();
  if (index == kManual) {
    ChartGrid1->SetChart(dynamic_cast<TCustomChart*>(s->ParentChart()));
    ChartGrid1->SetSeries(s);
    ChartGrid1->SetVisible(true);
    ChartGridNavigator1->SetVisible(true);
    return;
  }
  if (index == kRandom) {
    Panel4->SetVisible(true);
    // A stored count of 0 stands for the series' default. With a default of 6, a stored 0 shows 6
    // and ticks the box, while a stored 10 shows 10 and leaves it clear.
    const int stored = s->SampleCount;
    const int count = stored == 0 ? s->DefaultSampleCount() : stored;
    ESamples->SetText(IntToStr(count));
    const bool isDefault = stored == 0 || stored == s->DefaultSampleCount();
    FSettingSamples = true;
    CBSamplesDefault->SetChecked(isDefault);
    FSettingSamples = false;
    // Disabled while the default holds, so the user can tick the box but not clear it; entering
    // another count does that.
    CBSamplesDefault->SetEnabled(!isDefault);
    return;
  }
  // Catches -1, nothing chosen, as well as an index past the list and an entry without a class,
  // before the list is used; the panel then stays empty.
  if (index < 0 || index >= static_cast<int>(FStyleClasses.size()) || !FStyleClasses[static_cast<size_t>(index)])
    return;
  TClass formClass = FStyleClasses[static_cast<size_t>(index)];
  // Entries past "Function" hold a source class, not an editor, so a temporary instance is asked
  // which editor form it uses. The "Function" entry holds its form class directly.
  if (index > kFunction) {
    std::unique_ptr<TComponent> probe(CreateComponentOfClass(formClass, nullptr));
    auto* source = dynamic_cast<TGrafSeriesSource*>(probe.get());
    formClass = source ? source->SourceEditorClass() : nullptr;
    if (source && source->CanCreateSeries())
      for (TButton* b : {NewDataButton, EditDataButton, DeleteDataButton})
        if (b->OnClick) b->SetVisible(true);
  }
  if (!formClass) return;
  // Owned by this form, so Notification hears of it when it is freed elsewhere and clears the
  // pointer.
  SourceEditor = dynamic_cast<TCustomForm*>(CreateComponentOfClass(formClass, this));
  if (!SourceEditor) return;
  SourceEditor->SetAlign(alClient);
  EmbedEditorForm(SourceEditor, PanelData, s);
  Timer1->SetEnabled(true);
}

void TFormGrafSeries::Timer1Timer(TObject*) {
  // Switched off first, so one embedded editor brings about one relayout.
  Timer1->SetEnabled(false);
  // The source editor was embedded after the tab was shown: flipping the tab
  // off and on lays it out, once the current message has finished.
  PageSeries->SetActivePage(nullptr);
  PageSeries->SetActivePage(TabDataSource);
}

void TFormGrafSeries::ChartGrid1SetEditText(TObject*, int, TGridRow, const std::string&) {
  // The cell and its text are not used: whichever value was edited, the series reports its data as
  // changed.
  if (CurrentSeries) CurrentSeries->NotifyDataChanged();
}

void TFormGrafSeries::ESamplesChange(TObject*) {
  if (!CurrentSeries) return;
  // The fallback 0 is also the stored value for "use the default", so 0 in the box selects the
  // default count. Only the count is stored here; the points change when Apply is clicked.
  const int n = static_cast<int>(TypedNumberOr(ESamples, 0, TNumberRule::Integer()));
  CurrentSeries->SampleCount = n;
  const bool isDefault = n == 0 || n == CurrentSeries->DefaultSampleCount();
  // Ticked here to show the count is the default, not to write it back.
  FSettingSamples = true;
  CBSamplesDefault->SetChecked(isDefault);
  FSettingSamples = false;
  CBSamplesDefault->SetEnabled(!isDefault);
  BApplyRandom->SetEnabled(true);
}

void TFormGrafSeries::CBSamplesDefaultClick(TObject*) {
  // Acts only on a tick made by the user: ticks set from code carry FSettingSamples, and clearing
  // the box has no effect of its own.
  if (!CurrentSeries || FSettingSamples || !CBSamplesDefault->Checked()) return;
  ESamples->SetText(IntToStr(CurrentSeries->DefaultSampleCount()));
  CBSamplesDefault->SetEnabled(false);
}

void TFormGrafSeries::BApplyRandomClick(TObject*) {
  if (!CurrentSeries) return;
  const int n = static_cast<int>(TypedNumberOr(ESamples, 0, TNumberRule::Integer()));
  // Zero or a negative number loads the default count, while 25 loads 25 points.
  CurrentSeries->LoadDemoData(n > 0 ? n : CurrentSeries->DefaultSampleCount());
}

void TFormGrafSeries::Button3Click(TObject*) {
  if (!CurrentSeries) return;
  CurrentSeries->RemoveAllPoints();
  CBDataSourcestyle->SetItemIndex(kManual);
  // Called directly after the points are gone: it drops the series' own source and its function,
  // marks the data as manual and puts the grid in place of this panel.
  CBDataSourcestyleChange(CBDataSourcestyle);
}

// ---- Colour swatch -----------------------------------------------------------------

void TFormGrafSeries::PaintBox1Paint(TObject*) {
  TCanvas* canvas = PaintBox1->Canvas();
  TRect r = PaintBox1->ClientRect();
  // Four pixels are left free above and below, so the 28 pixel box gives a swatch 20 pixels high.
  // With no series only the background is painted.
  r.Top += 4;
  r.Bottom -= 4;
  canvas->Brush()->SetStyle(bsSolid);
  canvas->Brush()->SetColor(PaintBox1->Color());
  canvas->FillRect(r);
  if (CurrentSeries) DrawSeriesSymbolOn(CurrentSeries, canvas, r);
}

void TFormGrafSeries::PaintBox1Click(TObject*) {
  if (!CurrentSeries) return;
  TColor c = CurrentSeries->SeriesColor();
  const TColor old = c;
  // The series is touched only when the dialog was accepted and the colour differs, so picking the
  // same colour again causes no change.
  if (EditColorValue(this, c) && c != old) {
    CurrentSeries->SetSeriesColor(c);
    PaintBox1->Invalidate();
  }
}

// ---- Chart events ------------------------------------------------------------------

void TFormGrafSeries::HandlePanelEvent(TGrafEvent* Event) {
  // The chart can still send events while this form is being torn down, when the controls used
  // below may already be gone.
  if (ComponentState().Contains(csDestroying)) return;
  auto* e = dynamic_cast<TGrafSeriesEvent*>(Event);
  if (!e) return;
  if (e->Event == seChangeColor) {
    PaintBox1->Invalidate();
  } else if (e->Event == seRemove && e->Series && e->Series == CurrentSeries) {
    // The editors go first, while the series they work on is still there; then the pointers to it
    // are cleared.
    DropSeriesTabs();
    CurrentSeries = nullptr;
    PreviousSeries = nullptr;
    if (ChartGrid1->Series() == e->Series) ChartGrid1->SetSeries(nullptr);
    // The combo still holds the series while it is announced.
    const int i = CBSeries->Items()->IndexOfObject(e->Series);
    if (i >= 0 && i == CBSeries->ItemIndex()) CBSeries->SetItemIndex(-1);
    // Settles the page on what the combo now says: with -1 the pages are hidden, and if another
    // series is selected, that one is taken.
    CBSeriesChange(CBSeries);
  }
}

// Clears the pointers to components that may be freed elsewhere, such as the chart or an embedded
// editor, so that no later call uses them. CurrentSeries is not among them: it is let go in
// HandlePanelEvent when the chart announces the removal.
void TFormGrafSeries::Notification(TComponent* AComponent, TOperation Operation) {
  TForm::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  if (AComponent == ListenedChart) ListenedChart = nullptr;
  if (AComponent == SourceEditor) SourceEditor = nullptr;
  if (AComponent == FEditorForm) FEditorForm = nullptr;
  if (AComponent == MarksShapeEditor) MarksShapeEditor = nullptr;
  if (AComponent == SymbolEditor) SymbolEditor = nullptr;
}

// Registers the form so that it can be found by its class name, as FindEditorFormClass does for
// other editors.
void RegisterSeriesPageClasses() { RegisterClasses({&TFormGrafSeries::StaticClass()}); }
