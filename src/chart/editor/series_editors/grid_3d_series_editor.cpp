// The shared 3D series editor's form: grid size and depth, and colouring by colour, range or palette.
#include "chart/editor/series_editors/grid_3d_series_editor.h"

#include <memory>

#include "chart/core/chart.h"
#include "chart/editor/common/form_builders.h"
#include "platform/rtl/format.h"
#include "platform/rtl/strutils.h"
#include "platform/ui/controls/typednumbers.h"

using namespace editorbuild;

// Builds the grid and colouring form for 3D palette series and writes each change to the series at
// once. FormShow passes the series from Tag to LoadSeries, which fills the controls, links the
// colour buttons to the series and starts listening to its chart. FLoading is shared by loading
// and most handlers: it is up from FormCreate until FormShow has finished, and again during later
// refreshes, so filling a control does not write back. The active tab is itself a setting, as it
// selects single colour, range or palette. Listening must end before the form goes away.
ZV_CLASS_IMPL_NOPROPS(TGrid3DSeriesEditor, TForm)

namespace {
// Places the arrows against the right edge of the edit box, with its top and height: a box at left
// 30 and 45 wide gets its up-down at 75. The change handlers read the number from the up-down's
// position, not from the text, so each numeric box needs this association.
TUpDown* GriedMakeUpDown(TComponent* Owner, TWinControl* Parent, const char* Name, TEdit* Edit, int Min, int Max) {
  auto* ud = Make<TUpDown>(Owner, Parent, Name, Edit->Left() + Edit->Width(), Edit->Top(), 15, Edit->Height());
  ud->SetMin(Min);
  ud->SetMax(Max);
  ud->SetAssociate(Edit);
  return ud;
}

// The form owns the sheet while the page control only shows it. Tabs appear in the order in which
// the sheets are made.
TTabSheet* GriedMakeSheet(TComponent* Owner, TPageControl* Pages, const char* Name, const char* Caption) {
  auto* t = new TTabSheet(Owner);
  t->SetName(Name);
  t->SetCaption(Caption);
  t->SetPageControl(Pages);
  return t;
}
}  // namespace

TGrid3DSeriesEditor::TGrid3DSeriesEditor(TComponent* AOwner) : TForm(AOwner) {
  SetClientWidth(365);
  SetClientHeight(184);
  Label1 = MakeLabel(this, this, "Label1", 8, 6, "Grid size:");
  SEXGrid = Make<TEdit>(this, this, "SEXGrid", 30, 24, 45, 21);
  UDXGrid = GriedMakeUpDown(this, this, "UDXGrid", SEXGrid, 1, 1000);
  Label2 = MakeLabel(this, this, "Label2", 8, 28, "&X:", SEXGrid);
  SEZGrid = Make<TEdit>(this, this, "SEZGrid", 30, 50, 45, 21);
  UDZGrid = GriedMakeUpDown(this, this, "UDZGrid", SEZGrid, 1, 1000);
  Label3 = MakeLabel(this, this, "Label3", 8, 54, "&Z:", SEZGrid);
  EDepth = Make<TEdit>(this, this, "EDepth", 50, 80, 35, 21);
  UDDepth = GriedMakeUpDown(this, this, "UDDepth", EDepth, 1, 100);
  Label4 = MakeLabel(this, this, "Label4", 8, 84, "&Depth:", EDepth);
  CBIrreg = Make<TCheckBox>(this, this, "CBIrreg", 8, 110, 90, 17, "&Irregular");

  PageControl1 = Make<TPageControl>(this, this, "PageControl1", 110, 2, 252, 178);
  TabSingle = GriedMakeSheet(this, PageControl1, "TabSingle", "Single");
  TabRange = GriedMakeSheet(this, PageControl1, "TabRange", "Range");
  TabPalette = GriedMakeSheet(this, PageControl1, "TabPalette", "Palette");
  BColor = Make<TButtonColor>(this, TabSingle, "BColor", 8, 8, 100, 25, "C&olor...");
  BRemove = Make<TButton>(this, TabSingle, "BRemove", 8, 40, 150, 25, "&Remove custom colors");
  BFromColor = Make<TButtonColor>(this, TabRange, "BFromColor", 8, 8, 90, 25, "&Start...");
  BMidColor = Make<TButtonColor>(this, TabRange, "BMidColor", 8, 38, 90, 25, "&Middle...");
  BToColor = Make<TButtonColor>(this, TabRange, "BToColor", 8, 68, 90, 25, "&End...");
  CheckBox1 = Make<TCheckBox>(this, TabRange, "CheckBox1", 106, 42, 100, 17, "&No middle");
  Button1 = Make<TButton>(this, TabRange, "Button1", 106, 8, 75, 25, "S&wap");
  Button2 = Make<TButton>(this, TabRange, "Button2", 106, 68, 75, 25, "&Gallery...");
  SEPalette = Make<TEdit>(this, TabPalette, "SEPalette", 60, 6, 45, 21);
  UDPalette = GriedMakeUpDown(this, TabPalette, "UDPalette", SEPalette, 1, 1000);
  Label5 = MakeLabel(this, TabPalette, "Label5", 8, 10, "S&teps:", SEPalette);
  CBPalStyle = Make<TComboFlat>(this, TabPalette, "CBPalStyle", 60, 32, 110, 21);
  CBPalStyle->SetStyle(csDropDownList);
  // The list index is cast straight to TGrafPaletteStyle, so the entries must keep the order of
  // that enum; "Rainbow", at index 4, has to match psRainbow.
  for (const char* s : {"Pale", "Strong", "Gray scale", "Inverted Gray", "Rainbow"}) CBPalStyle->Items()->Add(s);
  Label6 = MakeLabel(this, TabPalette, "Label6", 8, 36, "St&yle:", CBPalStyle);
  CBUseMin = Make<TCheckBox>(this, TabPalette, "CBUseMin", 8, 60, 160, 17, "&Use palette minimum");
  EPaletteMin = Make<TEdit>(this, TabPalette, "EPaletteMin", 60, 80, 70, 21);
  Label7 = MakeLabel(this, TabPalette, "Label7", 8, 84, "&Minimum:", EPaletteMin);
  EPaletteStep = Make<TEdit>(this, TabPalette, "EPaletteStep", 60, 106, 70, 21);
  Label8 = MakeLabel(this, TabPalette, "Label8", 8, 110, "&Step:", EPaletteStep);
  Edit1 = Make<TEdit>(this, TabPalette, "Edit1", 180, 6, 40, 21);
  UDLegendEvery = GriedMakeUpDown(this, TabPalette, "UDLegendEvery", Edit1, 1, 1000);
  Label9 = MakeLabel(this, TabPalette, "Label9", 180, -8, "Legend:", Edit1);

  Timer1 = new TTimer(this);
  Timer1->SetName("Timer1");
  Timer1->SetEnabled(false);
  Timer1->SetInterval(1);
  // Re-selecting the tab makes it show correctly after docking.
  Timer1->SetOnTimer([this](TObject*) {
    // Stops itself first, so it runs once for each time FormShow enables it. FLoading is up during
    // the switch, because PageControl1Change would otherwise take it for a user's choice and
    // rewrite the colouring flags. The old flag value is put back rather than false, in case a
    // load is still under way.
    Timer1->SetEnabled(false);
    TTabSheet* page = PageControl1->ActivePage();
    const bool was = FLoading;
    FLoading = true;
    PageControl1->SetActivePage(nullptr);
    PageControl1->SetActivePage(page);
    FLoading = was;
  });

  SEXGrid->OnChange = [this](TObject* s) { SEXGridChange(s); };
  // Both size boxes share one handler, since a new grid is created from X and Z together.
  SEZGrid->OnChange = [this](TObject* s) { SEXGridChange(s); };
  EDepth->OnChange = [this](TObject* s) { EDepthChange(s); };
  CBIrreg->OnClick = [this](TObject* s) { CBIrregClick(s); };
  PageControl1->OnChange = [this](TObject* s) { PageControl1Change(s); };
  BRemove->OnClick = [this](TObject* s) { BRemoveClick(s); };
  BMidColor->OnClick = [this](TObject* s) { BMidColorClick(s); };
  CheckBox1->OnClick = [this](TObject* s) { CheckBox1Click(s); };
  Button1->OnClick = [this](TObject* s) { Button1Click(s); };
  Button2->OnClick = [this](TObject* s) { Button2Click(s); };
  SEPalette->OnChange = [this](TObject* s) { SEPaletteChange(s); };
  CBPalStyle->OnChange = [this](TObject* s) { CBPalStyleChange(s); };
  CBUseMin->OnClick = [this](TObject* s) { CBUseMinClick(s); };
  EPaletteMin->OnChange = [this](TObject* s) { EPaletteMinChange(s); };
  EPaletteStep->OnChange = [this](TObject* s) { EPaletteStepChange(s); };
  Edit1->OnChange = [this](TObject* s) { Edit1Change(s); };
  OnShow = [this](TObject* s) { FormShow(s); };
  OnDestroy = [this](TObject* s) { FormDestroy(s); };
  FormCreate(this);
}

TGrid3DSeriesEditor::~TGrid3DSeriesEditor() {
  // Runs FormDestroy while the controls still exist. The StopListening after it covers an
  // OnDestroy that was replaced, and does nothing if listening has already ended.
  FireOnDestroy(this);
  StopListening();
}

void TGrid3DSeriesEditor::FormCreate(TObject*) {
  // Stays up until FormShow ends, so changes made to the controls before then do not reach a
  // series.
  FLoading = true;
  SetAlign(alClient);
}

void TGrid3DSeriesEditor::StopListening() {
  if (FListenedChart) FListenedChart->RemoveListener(this);
  // Cleared so that a second call is harmless and LoadSeries can listen to a chart again.
  FListenedChart = nullptr;
}

void TGrid3DSeriesEditor::FormDestroy(TObject*) { StopListening(); }

void TGrid3DSeriesEditor::FormShow(TObject*) {
  // Tag must hold a TObject pointer, as it is reinterpreted before the cast checks the type. An
  // object of another class gives null, and LoadSeries then fills nothing.
  LoadSeries(dynamic_cast<TCustom3DPaletteSeries*>(reinterpret_cast<TObject*>(Tag())));
  FLoading = false;
  Timer1->SetEnabled(true);
}

// A middle colour of clNone shows as a ticked, disabled box. The user cannot untick it; the way
// back is to pick a colour with the Middle button, whose click handler calls this again. FLoading
// keeps the tick set here from running CheckBox1Click as if the user had made it.
void TGrid3DSeriesEditor::RefreshNoMiddle() {
  const bool was = FLoading;
  FLoading = true;
  const bool none = Series && Series->MidColor() == clNone;
  CheckBox1->SetChecked(none);
  CheckBox1->SetEnabled(!none);
  FLoading = was;
}

void TGrid3DSeriesEditor::LoadSeries(TCustom3DPaletteSeries* ASeries) {
  Series = ASeries;
  // The controls keep what they showed, but with Series null their handlers write nothing.
  if (!Series) return;
  const bool was = FLoading;
  FLoading = true;
  if (auto* grid = dynamic_cast<TCustom3DGridSeries*>(Series)) {
    UDXGrid->SetPosition(grid->NumXValues());
    UDZGrid->SetPosition(grid->NumZValues());
    CBIrreg->SetChecked(grid->IrregularGrid());
    CBIrreg->Show();
    // Changing the size means creating new values, so the size boxes are open only for a series
    // that can do so. A palette series that is not a grid gets them disabled and loses the
    // Irregular box.
    const bool can = grid->CanCreateValues();
    SetControlsVisible(true, {});
    for (TControl* c : std::initializer_list<TControl*>{SEXGrid, UDXGrid, SEZGrid, UDZGrid}) c->SetEnabled(can);
  } else {
    for (TControl* c : std::initializer_list<TControl*>{SEXGrid, UDXGrid, SEZGrid, UDZGrid}) c->SetEnabled(false);
    CBIrreg->Hide();
  }
  UDDepth->SetPosition(Series->TimesZOrder());
  UDPalette->SetPosition(Series->PaletteSteps());
  // A style beyond psRainbow has no list entry and shows as no selection. CBPalStyleChange ignores
  // index -1, so such a style is not overwritten.
  CBPalStyle->SetItemIndex(Series->PaletteStyle() <= psRainbow ? Series->PaletteStyle() : -1);
  // The range is tested first, so it decides the tab when both flags are set.
  if (Series->UseColorRange()) PageControl1->SetActivePage(TabRange);
  else if (Series->UsePalette()) PageControl1->SetActivePage(TabPalette);
  else PageControl1->SetActivePage(TabSingle);
  CBUseMin->SetChecked(Series->UsePaletteMin());
  EPaletteMin->SetEnabled(Series->UsePaletteMin());
  EPaletteMin->ShowNumber(Series->PaletteMin(), FloatToStr(Series->PaletteMin()));
  EPaletteStep->ShowNumber(Series->PaletteStep(), FloatToStr(Series->PaletteStep()));
  UDLegendEvery->SetPosition(Series->LegendEvery());
  RefreshNoMiddle();
  BRemove->SetEnabled(HasOwnPointColors(Series));
  LinkSeriesColorButton(BColor, Series);
  // These buttons work on the series through the property name, which is why Start and End have no
  // click handler here. The strings must match the names of the series' properties.
  BFromColor->LinkProperty(Series, "StartColor");
  BMidColor->LinkProperty(Series, "MidColor");
  BToColor->LinkProperty(Series, "EndColor");
  // Loading the same chart's series again does not add a second listener, and a move to another
  // chart leaves the old one first.
  if (Series->ParentChart() && FListenedChart != Series->ParentChart()) {
    StopListening();
    FListenedChart = Series->ParentChart();
    FListenedChart->Listeners()->AddListener(this);
  }
  FLoading = was;
}

void TGrid3DSeriesEditor::HandlePanelEvent(TGrafEvent* Event) {
  // Events can still arrive while the form is being torn down, when BColor may already be gone.
  if (ComponentState().Contains(csDestroying)) return;
  auto* e = dynamic_cast<TGrafSeriesEvent*>(Event);
  if (e && e->Event == seChangeColor) BColor->Repaint();
}

void TGrid3DSeriesEditor::SEXGridChange(TObject*) {
  auto* grid = dynamic_cast<TCustom3DGridSeries*>(Series);
  if (FLoading || !grid) return;
  const int x = UDXGrid->Position(), z = UDZGrid->Position();
  // Creating values replaces the grid, so it happens only when a size really differs. With a 10 by
  // 10 series, entering 12 for X calls CreateGridValues(12, 10); entering 10 again before that
  // does nothing.
  if (x != grid->NumXValues() || z != grid->NumZValues()) grid->CreateGridValues(x, z);
}

void TGrid3DSeriesEditor::EDepthChange(TObject*) {
  if (!FLoading && Series) Series->SetTimesZOrder(UDDepth->Position());
}

void TGrid3DSeriesEditor::CBIrregClick(TObject*) {
  if (auto* grid = dynamic_cast<TCustom3DGridSeries*>(Series); grid && !FLoading)
    grid->SetIrregularGrid(CBIrreg->Checked());
}

void TGrid3DSeriesEditor::PageControl1Change(TObject*) {
  // The flags are set in pairs, so that choosing Range turns the palette off and choosing Palette
  // turns the range off; Single clears both.
  if (FLoading || !Series) return;
  TTabSheet* page = PageControl1->ActivePage();
  if (page == TabSingle) {
    // Switching colour-each on and off recolours the points.
    Series->SetColorEachPoint(true);
    Series->SetColorEachPoint(false);
    Series->SetUseColorRange(false);
    Series->SetUsePalette(false);
  } else if (page == TabRange) {
    Series->SetUseColorRange(true);
    Series->SetUsePalette(false);
  } else if (page == TabPalette) {
    Series->SetUseColorRange(false);
    Series->SetUsePalette(true);
  }
}

void TGrid3DSeriesEditor::BRemoveClick(TObject*) {
  if (!Series) return;
  // Clears the points' own colours by giving each clDefault, after which the button has nothing
  // left to remove.
  for (int i = 0; i < Series->Count(); ++i) Series->SetPointColor(TPointIndex::OfSeries(i), clDefault);
  BRemove->SetEnabled(false);
}

void TGrid3DSeriesEditor::BMidColorClick(TObject*) { RefreshNoMiddle(); }

void TGrid3DSeriesEditor::CheckBox1Click(TObject*) {
  // Only ticking acts. RefreshNoMiddle then disables the box, so the next change has to come from
  // the Middle button.
  if (FLoading || !Series || !CheckBox1->Checked()) return;
  Series->SetMidColor(clNone);
  BMidColor->Repaint();
  RefreshNoMiddle();
}

void TGrid3DSeriesEditor::Button1Click(TObject*) {
  if (!Series) return;
  // Kept aside because the next line overwrites it; without the copy both ends would get the end
  // colour.
  const TColor start = Series->StartColor();
  Series->SetStartColor(Series->EndColor());
  Series->SetEndColor(start);
  BFromColor->Repaint();
  BToColor->Repaint();
}

void TGrid3DSeriesEditor::Button2Click(TObject*) {
  if (!Series) return;
  // The editor works on this local copy, and the series is written only after mrOk, so cancelling
  // changes nothing. The gradient is declared before the editor and so outlives it.
  TGrafGradient gradient;
  gradient.SetVisible(true);
  gradient.SetStartColor(Series->StartColor());
  gradient.SetMidColor(Series->MidColor());
  gradient.SetEndColor(Series->EndColor());
  std::unique_ptr<TGrafGradientEditor> editor(CreateGradientEditor(this, &gradient, false, false));
  editor->SetAlign(alNone);
  if (auto* panel = dynamic_cast<TControl*>(editor->FindComponent("Panel2"))) panel->Hide();
  // Only the colour part is wanted here, so the other parts are hidden by component name; a name
  // that is not found is skipped.
  for (const char* name : {"TabSheet1", "TabSheet2", "TabSheet4"})
    if (auto* tab = dynamic_cast<TTabSheet*>(editor->FindComponent(name))) tab->SetTabVisible(false);
  if (editor->ShowModal() != mrOk) return;
  Series->SetStartColor(gradient.StartColor());
  Series->SetMidColor(gradient.MidColor());
  Series->SetEndColor(gradient.EndColor());
  BFromColor->Repaint();
  BMidColor->Repaint();
  BToColor->Repaint();
  RefreshNoMiddle();
}

void TGrid3DSeriesEditor::SEPaletteChange(TObject*) {
  if (!FLoading && Series) Series->SetPaletteSteps(UDPalette->Position());
}

void TGrid3DSeriesEditor::CBPalStyleChange(TObject*) {
  if (Series && CBPalStyle->ItemIndex() >= 0)
    Series->SetPaletteStyle(static_cast<TGrafPaletteStyle>(CBPalStyle->ItemIndex()));
}

void TGrid3DSeriesEditor::CBUseMinClick(TObject*) {
  // Done even while loading, so the minimum box matches the check box whoever changed it.
  EPaletteMin->SetEnabled(CBUseMin->Checked());
  if (Series && !FLoading) Series->SetUsePaletteMin(CBUseMin->Checked());
}

void TGrid3DSeriesEditor::EPaletteMinChange(TObject*) {
  if (FLoading || !Series) return;
  // The series' present minimum is passed as the value to fall back on when the text gives no
  // number, as can happen halfway through typing.
  Series->SetPaletteMin(TypedNumberOr(EPaletteMin, Series->PaletteMin()));
}

void TGrid3DSeriesEditor::EPaletteStepChange(TObject*) {
  if (FLoading || !Series) return;
  Series->SetPaletteStep(TypedNumberOr(EPaletteStep, Series->PaletteStep()));
}

void TGrid3DSeriesEditor::Edit1Change(TObject*) {
  if (!FLoading && Series) Series->SetLegendEvery(UDLegendEvery->Position());
}

// Returns null if the tab that was created is not this form, so callers must check the result.
TGrid3DSeriesEditor* AddGrid3DEditorPage(TWinControl* Parent, TChartSeries* Series) {
  return dynamic_cast<TGrid3DSeriesEditor*>(
      CreateSeriesEditorTab(Parent, &TGrid3DSeriesEditor::StaticClass(), 1, "Grid 3D", Series));
}

void RegisterGrid3DEditorClasses() { RegisterClasses({&TGrid3DSeriesEditor::StaticClass()}); }
