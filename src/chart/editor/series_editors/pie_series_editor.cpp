// The pie series editor's form: options, small-slice grouping and colours.
#include "chart/editor/series_editors/pie_series_editor.h"

#include <memory>

#include "chart/core/chart.h"
#include "chart/editor/attribute_editors/shadow_editor.h"
#include "chart/editor/common/form_builders.h"
#include "platform/rtl/format.h"
#include "platform/rtl/strutils.h"
#include "platform/ui/controls/typednumbers.h"

using namespace editorbuild;

// Builds the form that edits a pie series and passes each change on to the series at once.
// FormShow takes the series from Tag and copies its settings into the controls with FLoading set,
// which keeps the handlers from writing those values back. After that, a handler writes one
// property of the series or of its "other" slice, while the border, gradient and colour buttons
// are linked to the series and edit it themselves. The shadow and the slice's legend open in modal
// dialogs. The settings shared with other circular series come as a further page, added when the
// form first shows a series.
ZV_CLASS_IMPL_NOPROPS(TPieSeriesEditor, TForm)

namespace {
// Places the arrows against the right edge of the edit, at its height: an edit at left 100 and 40
// wide gets them at 140. The edit must therefore have its final bounds before this is called.
TUpDown* MakeUpDown(TComponent* Owner, TWinControl* Parent, const char* Name, TEdit* Edit, int Min, int Max, int Step) {
  auto* ud = Make<TUpDown>(Owner, Parent, Name, Edit->Left() + Edit->Width(), Edit->Top(), 15, Edit->Height());
  ud->SetMin(Min);
  ud->SetMax(Max);
  ud->SetIncrement(Step);
  ud->SetAssociate(Edit);
  return ud;
}

TTabSheet* PieeditMakeSheet(TComponent* Owner, TPageControl* Pages, const char* Name, const char* Caption) {
  auto* t = new TTabSheet(Owner);
  t->SetName(Name);
  t->SetCaption(Caption);
  t->SetPageControl(Pages);
  return t;
}
}  // namespace

// The sheets come first, then their controls, and the handlers last, so the starting values set
// here do not reach them. Those values are placeholders until FormShow loads the series.
TPieSeriesEditor::TPieSeriesEditor(TComponent* AOwner) : TForm(AOwner) {
  SetClientWidth(340);
  SetClientHeight(190);
  FTabs = new TEditorTabs(this);
  PageControl1 = Make<TPageControl>(this, this, "PageControl1", 0, 0, 340, 190);
  PageControl1->SetAlign(alClient);
  TabOptions = PieeditMakeSheet(this, PageControl1, "TabOptions", "Options");
  TabGroup = PieeditMakeSheet(this, PageControl1, "TabGroup", "Group Slices");
  TabColors = PieeditMakeSheet(this, PageControl1, "TabColors", "Colors");

  SEExpBig = Make<TEdit>(this, TabOptions, "SEExpBig", 100, 6, 40, 21);
  UDExpBig = MakeUpDown(this, TabOptions, "UDExpBig", SEExpBig, 0, 100, 5);
  Label1 = MakeLabel(this, TabOptions, "Label1", 8, 10, "&Explode biggest:", SEExpBig);
  Edit1 = Make<TEdit>(this, TabOptions, "Edit1", 100, 32, 40, 21);
  UDAngleSize = MakeUpDown(this, TabOptions, "UDAngleSize", Edit1, 1, 360, 5);
  UDAngleSize->SetPosition(360);
  Label2 = MakeLabel(this, TabOptions, "Label2", 8, 36, "Total angle:", Edit1);
  Edit2 = Make<TEdit>(this, TabOptions, "Edit2", 100, 58, 40, 21);
  UpDown1 = MakeUpDown(this, TabOptions, "UpDown1", Edit2, 0, 255, 5);
  UpDown1->SetPosition(255);
  Label3 = MakeLabel(this, TabOptions, "Label3", 8, 62, "Dark Border:", Edit2);
  CBMultiple = Make<TComboFlat>(this, TabOptions, "CBMultiple", 100, 84, 90, 21);
  CBMultiple->SetStyle(csDropDownList);
  // The order matters: the item index is cast to TMultiPie in CBMultipleChange and set from it in
  // FormShow.
  for (const char* s : {"Automatic", "Disable"}) CBMultiple->Items()->Add(s);
  Label4 = MakeLabel(this, TabOptions, "Label4", 8, 88, "&Multiple Pies:", CBMultiple);
  CBDark3d = Make<TCheckBox>(this, TabOptions, "CBDark3d", 8, 112, 90, 17, "&Dark 3D");
  CBPatterns = Make<TCheckBox>(this, TabOptions, "CBPatterns", 8, 132, 90, 17, "Pa&tterns");
  BPen = Make<TButtonPen>(this, TabOptions, "BPen", 210, 6, 110, 25, "&Border...");
  BShadow = Make<TButton>(this, TabOptions, "BShadow", 210, 34, 110, 25, "S&hadow...");
  CBMarksAutoPosition =
      Make<TCheckBox>(this, TabOptions, "CBMarksAutoPosition", 200, 112, 130, 17, "&Auto Mark Position");
  CBMarksAutoPosition->SetChecked(true);
  BGradient = Make<TButtonGradient>(this, TabOptions, "BGradient", 210, 62, 110, 25, "3D &Gradient...");
  BGradient->HideEndColor = true;

  CBOther = Make<TComboFlat>(this, TabGroup, "CBOther", 60, 8, 110, 21);
  CBOther->SetStyle(csDropDownList);
  // The item index is cast to TPieOtherStyle, so the order must match that type. "None" has to
  // stay first because EnableOther treats index 0 as no grouping.
  for (const char* s : {"None", "Below %", "Below Value"}) CBOther->Items()->Add(s);
  Label5 = MakeLabel(this, TabGroup, "Label5", 8, 12, "&Style:", CBOther);
  EOtherValue = Make<TEdit>(this, TabGroup, "EOtherValue", 60, 36, 110, 21);
  Label6 = MakeLabel(this, TabGroup, "Label6", 8, 40, "&Value:", EOtherValue);
  EOtherLabel = Make<TEdit>(this, TabGroup, "EOtherLabel", 60, 64, 110, 21);
  EOtherLabel->SetText("Other");
  Label7 = MakeLabel(this, TabGroup, "Label7", 8, 68, "&Label:", EOtherLabel);
  Button2 = Make<TButton>(this, TabGroup, "Button2", 60, 94, 90, 25, "Le&gend...");

  CBColorEach = Make<TCheckBox>(this, TabColors, "CBColorEach", 8, 8, 140, 17, "Color &Each slice");
  BColor = Make<TButtonColor>(this, TabColors, "BColor", 8, 30, 90, 25, "&Color...");

  SEExpBig->OnChange = [this](TObject* s) { SEExpBigChange(s); };
  Edit1->OnChange = [this](TObject* s) { Edit1Change(s); };
  Edit2->OnChange = [this](TObject* s) { Edit2Change(s); };
  CBMultiple->OnChange = [this](TObject* s) { CBMultipleChange(s); };
  CBDark3d->OnClick = [this](TObject* s) { CBDark3dClick(s); };
  CBPatterns->OnClick = [this](TObject* s) { CBPatternsClick(s); };
  BShadow->OnClick = [this](TObject* s) { BShadowClick(s); };
  CBMarksAutoPosition->OnClick = [this](TObject* s) { CBMarksAutoPositionClick(s); };
  CBOther->OnChange = [this](TObject* s) { CBOtherChange(s); };
  EOtherValue->OnChange = [this](TObject* s) { EOtherValueChange(s); };
  EOtherLabel->OnChange = [this](TObject* s) { EOtherLabelChange(s); };
  Button2->OnClick = [this](TObject* s) { Button2Click(s); };
  CBColorEach->OnClick = [this](TObject* s) { CBColorEachClick(s); };
  OnShow = [this](TObject* s) { FormShow(s); };
  OnDestroy = [this](TObject* s) { FormDestroy(s); };
  // Called directly, and last, because it needs PageControl1 and its sheets to exist.
  FormCreate(this);
}

// The destroy event is fired here, while FTabs can still be reached; in the TForm destructor this
// class's members are already gone.
TPieSeriesEditor::~TPieSeriesEditor() { FireOnDestroy(this); }

void TPieSeriesEditor::FormCreate(TObject*) {
  SetBorderStyle(bsDialog);
  SetAlign(alClient);
  PageControl1->SetActivePage(TabOptions);
}

void TPieSeriesEditor::FormDestroy(TObject*) { FTabs->FreeAll(); }

// The value and label matter just when slices are grouped, so both are disabled for "None" (index
// 0) and for no selection (-1).
void TPieSeriesEditor::EnableOther() {
  const bool on = CBOther->ItemIndex() > 0;
  EOtherLabel->SetEnabled(on);
  EOtherValue->SetEnabled(on);
}

void TPieSeriesEditor::FormShow(TObject*) {
  // Tag carries the series pointer as an integer; an object of another type gives nil, and the
  // controls are then left unloaded.
  Series = dynamic_cast<TPieSeries*>(reinterpret_cast<TObject*>(Tag()));
  if (!Series) return;
  FLoading = true;
  UDExpBig->SetPosition(Series->ExplodeBiggest());
  UDAngleSize->SetPosition(Series->AngleSize());
  UpDown1->SetPosition(Series->DarkPen());
  CBMultiple->SetItemIndex(Series->MultiPie());
  CBDark3d->SetChecked(Series->Dark3D());
  // Dark 3D can be changed here just when the series sits in a chart shown in 3D. A series without
  // a chart leaves the box disabled.
  CBDark3d->SetEnabled(Series->ParentChart() && Series->ParentChart()->View3D());
  CBPatterns->SetChecked(Series->UsePatterns());
  BPen->LinkPen(Series->PiePen());
  CBMarksAutoPosition->SetChecked(Series->AutoMarkPosition());
  BGradient->LinkGradient(Series->Gradient());
  TPieOtherSlice* other = Series->OtherSlice();
  CBOther->SetItemIndex(other->Style());
  EOtherValue->ShowNumber(other->Value(), FloatToStr(other->Value()));
  EOtherLabel->SetText(other->GetText());
  // Reads the list's index, so it has to follow the SetItemIndex call on CBOther above.
  EnableOther();
  CBColorEach->SetChecked(Series->ColorEachPoint());
  BColor->SetEnabled(!Series->ColorEachPoint());
  LinkSeriesColorButton(BColor, Series);
  FLoading = false;
  // The page is added once, however often the form is shown. The pointer is tested again
  // afterwards because no page may have come back. Three of the page's controls are then hidden by
  // name, and a name that is not found is skipped.
  if (!FCircledForm) {
    FTabs->Keep(FCircledForm, AddCircledEditorPage(this, Series));
    if (FCircledForm)
      for (const char* name : {"BBack", "CBTransp", "BGradient"})
        if (auto* c = dynamic_cast<TControl*>(FCircledForm->FindComponent(name))) c->Hide();
  }
}

// Takes the number from the up-down, not from the text, so the value comes from its 0 to 100
// range. The form must be showing as well, so earlier changes of the edit do not reach the series.
void TPieSeriesEditor::SEExpBigChange(TObject*) {
  if (!FLoading && Series && FormShowing(this)) Series->SetExplodeBiggest(UDExpBig->Position());
}

// Works as SEExpBigChange does, with a range of 1 to 360, so a total angle of 0 cannot be set from
// here.
void TPieSeriesEditor::Edit1Change(TObject*) {
  if (!FLoading && Series && FormShowing(this)) Series->SetAngleSize(UDAngleSize->Position());
}

void TPieSeriesEditor::Edit2Change(TObject*) {
  if (!FLoading && Series && FormShowing(this)) Series->SetDarkPen(UpDown1->Position());
}

void TPieSeriesEditor::CBMultipleChange(TObject*) {
  // An index of -1 means nothing is selected and has no matching TMultiPie value, so it is not
  // cast.
  if (!FLoading && Series && CBMultiple->ItemIndex() >= 0)
    Series->SetMultiPie(static_cast<TMultiPie>(CBMultiple->ItemIndex()));
}

void TPieSeriesEditor::CBDark3dClick(TObject*) {
  if (!FLoading && Series && FormShowing(this)) Series->SetDark3D(CBDark3d->Checked());
}

void TPieSeriesEditor::CBPatternsClick(TObject*) {
  if (!FLoading && Series) Series->SetUsePatterns(CBPatterns->Checked());
}

void TPieSeriesEditor::BShadowClick(TObject*) {
  if (!Series) return;
  // The dialog is freed on leaving the method, even if an exception ends it. The shadow is bound
  // before the dialog is shown, so it opens on the series' own shadow.
  std::unique_ptr<TGrafShadowEditor> editor(new TGrafShadowEditor(this));
  SetupEditorDialog(editor.get());
  editor->BindShadow(Series->Shadow());
  editor->ShowModal();
}

void TPieSeriesEditor::CBMarksAutoPositionClick(TObject*) {
  if (!FLoading && Series) Series->SetAutoMarkPosition(CBMarksAutoPosition->Checked());
}

void TPieSeriesEditor::CBOtherChange(TObject*) {
  if (!FLoading && Series && CBOther->ItemIndex() >= 0)
    Series->OtherSlice()->SetStyle(static_cast<TPieOtherStyle>(CBOther->ItemIndex()));
  // Runs outside the condition, so the two fields follow the list even when nothing is written to
  // the series.
  EnableOther();
}

void TPieSeriesEditor::EOtherValueChange(TObject*) {
  // An empty box is ignored, so the user can clear the old number and type a new one; the slice
  // keeps its previous value meanwhile.
  if (FLoading || !Series || EOtherValue->Text().empty()) return;
  // A text that is no number raises before the slice value changes.
  Series->OtherSlice()->SetValue(TypedNumberOf(EOtherValue));
}

void TPieSeriesEditor::EOtherLabelChange(TObject*) {
  if (!FLoading && Series) Series->OtherSlice()->SetText(EOtherLabel->Text());
}

void TPieSeriesEditor::Button2Click(TObject*) {
  if (!Series) return;
  // The legend page, found by name as every editor form is.
  TClass cls = GetClass("TFormGrafLegend");
  // If no class is registered under that name, the button does nothing.
  if (!cls) return;
  std::unique_ptr<TCustomForm> form(CreateEditorDialog(cls, this));
  if (!form) return;
  // The legend is handed over in Tag, as the series is to this form, and must be there before the
  // dialog is shown.
  form->SetTag(reinterpret_cast<intptr_t>(Series->OtherSlice()->Legend()));
  form->ShowModal();
}

void TPieSeriesEditor::CBColorEachClick(TObject*) {
  if (FLoading || !Series) return;
  Series->SetColorEachPoint(CBColorEach->Checked());
  // The single series colour has no use while each slice takes its own, so its button is enabled
  // just when the box is clear, as in FormShow.
  BColor->SetEnabled(!CBColorEach->Checked());
}

// Registering the class lets the form be found by its name, the way Button2Click looks up the
// legend page.
void RegisterPieSeriesEditorClasses() { RegisterClasses({&TPieSeriesEditor::StaticClass()}); }
