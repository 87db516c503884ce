// The polar, radar and polar bar series editor's form: pens, pattern, increments and angle labels.
#include "chart/extra/series_editors/polar_series_editor.h"

#include <memory>

#include "chart/editor/attribute_editors/brush_dialog.h"
#include "chart/editor/attribute_editors/font_editor.h"
#include "chart/editor/common/form_builders.h"
#include "platform/rtl/mathutils.h"

using namespace editorbuild;

// Edits a polar-type series on two pages, Options and Labels, and adds two further tabs for its
// circled settings and its pointer. It also defines the small helpers that build a page, attach an
// up-down to an edit and run the font editor. The constructor creates the controls before hooking
// their events, then FormShow takes the series from Tag and fills everything under FLoading. After
// that each handler writes one property back, and the numeric ones also wait until the form is
// showing.
ZV_CLASS_IMPL_NOPROPS(TPolarSeriesEditor, TForm)

TUpDown* MakeEditUpDown(TComponent* Owner, TWinControl* Parent, const char* Name, TEdit* Edit, int Min, int Max,
                        int Step) {
  // Placed from the edit's own bounds, so the edit must be positioned first. An edit at left 210
  // and 45 wide puts the up-down at 255, with the same top and height.
  auto* ud = Make<TUpDown>(Owner, Parent, Name, Edit->Left() + Edit->Width(), Edit->Top(), 15, Edit->Height());
  ud->SetMin(Min);
  ud->SetMax(Max);
  ud->SetIncrement(Step);
  ud->SetAssociate(Edit);
  return ud;
}

// The sheet is joined to its page control last, when its name and caption are already set. Owner
// owns it, so callers do not delete it.
TTabSheet* MakeEditorSheet(TComponent* Owner, TPageControl* Pages, const char* Name, const char* Caption) {
  auto* t = new TTabSheet(Owner);
  t->SetName(Name);
  t->SetCaption(Caption);
  t->SetPageControl(Pages);
  return t;
}

// A null font opens nothing. The unique_ptr frees the dialog as soon as ShowModal returns, so
// closed dialogs do not pile up under Owner.
void RunGrafFontEditor(TComponent* Owner, TGrafFont* Font) {
  if (!Font) return;
  std::unique_ptr<TGrafFontEditor> editor(CreateEditorDialog<TGrafFontEditor>(Owner));
  editor->BindFont(Font);
  editor->ShowModal();
}

TPolarSeriesEditor::TPolarSeriesEditor(TComponent* AOwner) : TForm(AOwner) {
  SetClientWidth(370);
  SetClientHeight(160);
  FTabs = new TEditorTabs(this);
  PageControl1 = Make<TPageControl>(this, this, "PageControl1", 0, 0, 370, 160);
  PageControl1->SetAlign(alClient);
  TabOptions = MakeEditorSheet(this, PageControl1, "TabOptions", "Options");
  TabLabels = MakeEditorSheet(this, PageControl1, "TabLabels", "Labels");

  BPen = Make<TButtonPen>(this, TabOptions, "BPen", 8, 6, 85, 25, "&Pen...");
  BBrush = Make<TButton>(this, TabOptions, "BBrush", 8, 34, 85, 25, "Pattern...");
  BColor = Make<TButtonColor>(this, TabOptions, "BColor", 8, 62, 85, 25, "Color...");
  BPiePen = Make<TButtonPen>(this, TabOptions, "BPiePen", 8, 90, 85, 25, "&Circle...");
  SEAngleInc = Make<TEdit>(this, TabOptions, "SEAngleInc", 210, 6, 45, 21);
  UDAngleInc = MakeEditUpDown(this, TabOptions, "UDAngleInc", SEAngleInc, 0, 360);
  LAngleInc = MakeLabel(this, TabOptions, "LAngleInc", 104, 10, "Angle &Increment:", SEAngleInc);
  SERadiusInc = Make<TEdit>(this, TabOptions, "SERadiusInc", 210, 32, 45, 21);
  UDRadiusInc = MakeEditUpDown(this, TabOptions, "UDRadiusInc", SERadiusInc, 0, 32767);
  Label8 = MakeLabel(this, TabOptions, "Label8", 104, 36, "Radius Increment:", SERadiusInc);
  Edit1 = Make<TEdit>(this, TabOptions, "Edit1", 210, 58, 45, 21);
  UDTransp = MakeEditUpDown(this, TabOptions, "UDTransp", Edit1, 0, 100, 5);
  Label1 = MakeLabel(this, TabOptions, "Label1", 104, 62, "&Transparency:", Edit1);
  CBColorEach = Make<TCheckBox>(this, TabOptions, "CBColorEach", 104, 88, 100, 17, "Color Each");
  CBClose = Make<TCheckBox>(this, TabOptions, "CBClose", 104, 108, 100, 17, "C&lose Circle");
  // Set before the handler is hooked and before a series is known, so nothing is written. FormShow
  // replaces it with the series' own value.
  CBClose->SetChecked(true);

  CBAngleLabels = Make<TCheckBox>(this, TabLabels, "CBAngleLabels", 8, 8, 100, 17, "&Visible");
  CBLabelsRot = Make<TCheckBox>(this, TabLabels, "CBLabelsRot", 8, 28, 100, 17, "R&otated");
  CBClockWise = Make<TCheckBox>(this, TabLabels, "CBClockWise", 8, 48, 100, 17, "ClockWise");
  CBInside = Make<TCheckBox>(this, TabLabels, "CBInside", 8, 68, 100, 17, "I&nside");
  BFont = Make<TButton>(this, TabLabels, "BFont", 130, 6, 85, 25, "&Font...");
  EMargin = Make<TEdit>(this, TabLabels, "EMargin", 200, 40, 40, 21);
  UDMargin = MakeEditUpDown(this, TabLabels, "UDMargin", EMargin, -200, 200);
  Label2 = MakeLabel(this, TabLabels, "Label2", 130, 44, "&Margin %:", EMargin);

  BBrush->OnClick = [this](TObject* s) { BBrushClick(s); };
  SEAngleInc->OnChange = [this](TObject* s) { SEAngleIncChange(s); };
  SERadiusInc->OnChange = [this](TObject* s) { SERadiusIncChange(s); };
  CBColorEach->OnClick = [this](TObject* s) { CBColorEachClick(s); };
  CBClose->OnClick = [this](TObject* s) { CBCloseClick(s); };
  Edit1->OnChange = [this](TObject* s) { Edit1Change(s); };
  CBAngleLabels->OnClick = [this](TObject* s) { CBAngleLabelsClick(s); };
  CBLabelsRot->OnClick = [this](TObject* s) { CBLabelsRotClick(s); };
  CBClockWise->OnClick = [this](TObject* s) { CBClockWiseClick(s); };
  CBInside->OnClick = [this](TObject* s) { CBInsideClick(s); };
  BFont->OnClick = [this](TObject* s) { BFontClick(s); };
  EMargin->OnChange = [this](TObject* s) { EMarginChange(s); };
  OnShow = [this](TObject* s) { FormShow(s); };
  OnDestroy = [this](TObject* s) { FormDestroy(s); };
  // Must follow the creation of the pages, because FormCreate selects TabOptions. Called from a
  // constructor, it runs this class's version even where a derived editor overrides it.
  FormCreate(this);
}

// By now the derived part of a derived editor is gone, so the event reaches this class's
// FormDestroy and not an override.
TPolarSeriesEditor::~TPolarSeriesEditor() { FireOnDestroy(this); }

void TPolarSeriesEditor::FormCreate(TObject*) {
  SetBorderStyle(bsDialog);
  SetAlign(alClient);
  PageControl1->SetActivePage(TabOptions);
}

void TPolarSeriesEditor::FormDestroy(TObject*) { FTabs->FreeAll(); }

// Reads the check box and not the series, so it gives the right state both after filling and in
// the middle of a click.
void TPolarSeriesEditor::EnableLabelControls() {
  const bool on = CBAngleLabels->Checked();
  CBLabelsRot->SetEnabled(on);
  CBClockWise->SetEnabled(on);
  BFont->SetEnabled(on);
}

void TPolarSeriesEditor::UpdateAngleControls() {
  // True for TPolarSeries and classes derived from it. The label, edit and up-down are shown or
  // hidden together.
  const bool polar = dynamic_cast<TPolarSeries*>(Series) != nullptr;
  SetControlsVisible(polar, {LAngleInc, UDAngleInc, SEAngleInc});
}

void TPolarSeriesEditor::FormShow(TObject*) {
  Series = dynamic_cast<TCustomPolarSeries*>(reinterpret_cast<TObject*>(Tag()));
  if (!Series) return;
  FLoading = true;
  // The up-down holds whole numbers, so an increment of 22.4 shows as 22. FLoading keeps
  // SEAngleIncChange from writing that 22 back, and the series keeps 22.4 until the user edits the
  // box.
  UDAngleInc->SetPosition(static_cast<int>(Round(Series->AngleIncrement())));
  UDRadiusInc->SetPosition(static_cast<int>(Round(Series->RadiusIncrement())));
  UDTransp->SetPosition(Series->Transparency());
  CBColorEach->SetChecked(Series->ColorEachPoint());
  CBClose->SetChecked(Series->CloseCircle());
  CBAngleLabels->SetChecked(Series->CircleLabels());
  CBLabelsRot->SetChecked(Series->CircleLabelsRotated());
  CBClockWise->SetChecked(Series->ClockWiseLabels());
  CBInside->SetChecked(Series->CircleLabelsInside());
  UDMargin->SetPosition(Series->LabelsMargin());
  BPen->LinkPen(Series->Pen());
  BPiePen->LinkPen(Series->CirclePen());
  LinkSeriesColorButton(BColor, Series);
  FLoading = false;
  // Called explicitly because setting a box to the value it already has need not raise a click.
  EnableLabelControls();
  UpdateAngleControls();
  // Both tabs need the series, so they are made here and not in the constructor, and only once.
  // The circled page is added to this form, the pointer page to its parent.
  if (!FCircledForm) FTabs->Keep(FCircledForm, AddCircledEditorPage(this, Series));
  if (!FPointerForm) FTabs->Keep(FPointerForm, AddPointerEditorPage(Parent(), Series->Pointer(), "Point"));
}

void TPolarSeriesEditor::BBrushClick(TObject*) {
  if (Series) RunBrushDialog(this, Series->Brush());
}

void TPolarSeriesEditor::SEAngleIncChange(TObject*) {
  // The value comes from the up-down, whose range is 0 to 360, and not from the text of the edit.
  if (!FLoading && Series && FormShowing(this)) Series->SetAngleIncrement(UDAngleInc->Position());
}

void TPolarSeriesEditor::SERadiusIncChange(TObject*) {
  // An edit here makes the radius increment a whole number, even if the series held a fraction
  // before.
  if (!FLoading && Series && FormShowing(this)) Series->SetRadiusIncrement(UDRadiusInc->Position());
}

void TPolarSeriesEditor::CBColorEachClick(TObject*) {
  if (!FLoading && Series) Series->SetColorEachPoint(CBColorEach->Checked());
}

void TPolarSeriesEditor::CBCloseClick(TObject*) {
  if (!FLoading && Series) Series->SetCloseCircle(CBClose->Checked());
}

void TPolarSeriesEditor::Edit1Change(TObject*) {
  if (!FLoading && Series && FormShowing(this)) Series->SetTransparency(UDTransp->Position());
}

void TPolarSeriesEditor::CBAngleLabelsClick(TObject*) {
  if (!FLoading && Series) Series->SetCircleLabels(CBAngleLabels->Checked());
  // Outside the guard on purpose: the dependent controls must follow the box while the form is
  // loading too.
  EnableLabelControls();
}

void TPolarSeriesEditor::CBLabelsRotClick(TObject*) {
  if (!FLoading && Series) Series->SetCircleLabelsRotated(CBLabelsRot->Checked());
}

void TPolarSeriesEditor::CBClockWiseClick(TObject*) {
  if (!FLoading && Series) Series->SetClockWiseLabels(CBClockWise->Checked());
}

void TPolarSeriesEditor::CBInsideClick(TObject*) {
  if (!FLoading && Series) Series->SetCircleLabelsInside(CBInside->Checked());
}

void TPolarSeriesEditor::BFontClick(TObject*) {
  // The editor binds to the series' own font, so nothing is copied back when it closes.
  if (Series) RunGrafFontEditor(this, Series->CircleLabelsFont());
}

void TPolarSeriesEditor::EMarginChange(TObject*) {
  // The margin may be negative, as its up-down runs from -200 to 200.
  if (!FLoading && Series && FormShowing(this)) Series->SetLabelsMargin(UDMargin->Position());
}
