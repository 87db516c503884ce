// The line series editor's form: colour, border, stacking, stairs, 3D look, pattern, outline and shadow.
#include "chart/editor/series_editors/line_series_editor.h"

#include <memory>

#include "chart/editor/attribute_editors/brush_dialog.h"
#include "chart/editor/attribute_editors/shadow_editor.h"
#include "chart/editor/common/form_builders.h"

using namespace editorbuild;

// Edits the look of a line-type series and adds a tab for its points. FormShow reads the series
// from Tag, fills the controls with FLoading raised, hides what only a TLineSeries uses and
// creates the pointer page in the host. After that the handlers write each change directly to the
// series. Destroying the form fires FormDestroy, which frees the added tab through FTabs. Until
// the form has shown, the null Series stops the handlers, since FLoading starts out false.
ZV_CLASS_IMPL_NOPROPS(TCustomSeriesEditor, TForm)

TCustomSeriesEditor::TCustomSeriesEditor(TComponent* AOwner) : TForm(AOwner) {
  SetClientWidth(380);
  SetClientHeight(170);
  FTabs = new TEditorTabs(this);
  BLineColor = Make<TButtonColor>(this, this, "BLineColor", 8, 8, 90, 25, "&Color...");
  BLineBorder = Make<TButtonPen>(this, this, "BLineBorder", 8, 38, 90, 25, "&Border...");
  CBColorEach = Make<TCheckBox>(this, this, "CBColorEach", 8, 70, 100, 17, "Color &Each");
  CheckBox1 = Make<TCheckBox>(this, this, "CheckBox1", 8, 90, 110, 17, "Color Each line");
  CBStack = Make<TComboFlat>(this, this, "CBStack", 50, 112, 90, 21);
  CBStack->SetStyle(csDropDownList);
  // The index is cast to TCustomSeriesStack and back, so the entries must stay in the order of
  // that enum: choosing "Stack" stores the value 2.
  for (const char* s : {"None", "Overlap", "Stack", "Stack 100%"}) CBStack->Items()->Add(s);
  LStack = MakeLabel(this, this, "LStack", 8, 116, "S&tack:", CBStack);
  CBClick = Make<TCheckBox>(this, this, "CBClick", 8, 140, 100, 17, "Clic&kable");
  GBStair = Make<TGroupBox>(this, this, "GBStair", 150, 4, 110, 60);
  GBStair->SetCaption("Line Mode:");
  CBStairs = Make<TCheckBox>(this, GBStair, "CBStairs", 8, 16, 90, 17, "&Stairs");
  CBInvStairs = Make<TCheckBox>(this, GBStair, "CBInvStairs", 8, 36, 90, 17, "&Inverted");
  CBDark3D = Make<TCheckBox>(this, this, "CBDark3D", 150, 70, 100, 17, "&Dark 3D");
  EHeight = Make<TEdit>(this, this, "EHeight", 220, 92, 35, 21);
  UDHeight = Make<TUpDown>(this, this, "UDHeight", 255, 92, 15, 21);
  UDHeight->SetMin(0);
  UDHeight->SetMax(100);
  UDHeight->SetAssociate(EHeight);
  LHeight = MakeLabel(this, this, "LHeight", 150, 96, "&Height 3D:", EHeight);
  BBrush = Make<TButton>(this, this, "BBrush", 270, 8, 90, 25, "&Pattern...");
  BOutline = Make<TButtonPen>(this, this, "BOutline", 270, 38, 90, 25, "&Outline...");
  Button1 = Make<TButton>(this, this, "Button1", 270, 68, 90, 25, "S&hadow...");

  BLineColor->OnClick = [this](TObject* s) { BLineColorClick(s); };
  BLineBorder->OnClick = [this](TObject* s) { BLineBorderClick(s); };
  CBColorEach->OnClick = [this](TObject* s) { CBColorEachClick(s); };
  CheckBox1->OnClick = [this](TObject* s) { CheckBox1Click(s); };
  CBStack->OnChange = [this](TObject* s) { CBStackChange(s); };
  CBClick->OnClick = [this](TObject* s) { CBClickClick(s); };
  CBStairs->OnClick = [this](TObject* s) { CBStairsClick(s); };
  CBInvStairs->OnClick = [this](TObject* s) { CBInvStairsClick(s); };
  CBDark3D->OnClick = [this](TObject* s) { CBDark3DClick(s); };
  EHeight->OnChange = [this](TObject* s) { EHeightChange(s); };
  BBrush->OnClick = [this](TObject* s) { BBrushClick(s); };
  Button1->OnClick = [this](TObject* s) { Button1Click(s); };
  OnShow = [this](TObject* s) { FormShow(s); };
  OnDestroy = [this](TObject* s) { FormDestroy(s); };
  FormCreate(this);
}

// Fired here, while FTabs and the other members are still valid, so that FormDestroy can use them.
TCustomSeriesEditor::~TCustomSeriesEditor() { FireOnDestroy(this); }

void TCustomSeriesEditor::FormCreate(TObject*) { SetAlign(alClient); }

void TCustomSeriesEditor::FormDestroy(TObject*) { FTabs->FreeAll(); }

void TCustomSeriesEditor::FormShow(TObject*) {
  Series = dynamic_cast<TCustomSeries*>(reinterpret_cast<TObject*>(Tag()));
  // Leaves before FLoading is raised, so the flag cannot stay up when there is no series.
  if (!Series) return;
  FLoading = true;
  CBColorEach->SetChecked(Series->ColorEachPoint());
  BLineBorder->LinkPen(Series->LinePen());
  CBStack->SetItemIndex(Series->Stacked());
  CBClick->SetChecked(Series->ClickableLine());
  CheckBox1->SetChecked(Series->ColorEachLine());
  // Stairs, dark 3D, line height and outline are loaded only for a TLineSeries. Other custom
  // series get these controls hidden instead, together with the pattern button.
  if (dynamic_cast<TLineSeries*>(Series)) {
    CBStairs->SetChecked(Series->Stairs());
    CBInvStairs->SetChecked(Series->InvertedStairs());
    // Set here as well as in CBStairsClick, because assigning a check state the box already has
    // need not run the click handler.
    CBInvStairs->SetEnabled(Series->Stairs());
    CBDark3D->SetChecked(Series->Dark3D());
    UDHeight->SetPosition(Series->LineHeight());
    BOutline->LinkPen(Series->OutLine());
  } else {
    SetControlsVisible(false, {BBrush, BOutline, GBStair, CBDark3D, LHeight, EHeight, UDHeight});
  }
  LinkSeriesColorButton(BLineColor, Series);
  // The tab needs a host to sit in, and FPointerForm is tested so that showing the form again does
  // not add a second Point tab.
  if (Parent() && !FPointerForm) FTabs->Keep(FPointerForm, AddPointerEditorPage(Parent(), Series, "Point"));
  FLoading = false;
}

// The colour and border buttons repaint each other, so that neither keeps an outdated picture
// after the other has been used.
void TCustomSeriesEditor::BLineColorClick(TObject*) { BLineBorder->Repaint(); }

void TCustomSeriesEditor::BLineBorderClick(TObject*) { BLineColor->Repaint(); }

void TCustomSeriesEditor::CBColorEachClick(TObject*) {
  if (!FLoading && Series) Series->SetColorEachPoint(CBColorEach->Checked());
}

void TCustomSeriesEditor::CheckBox1Click(TObject*) {
  if (!FLoading && Series) Series->SetColorEachLine(CheckBox1->Checked());
}

void TCustomSeriesEditor::CBStackChange(TObject*) {
  // An index of -1 means nothing is selected, and casting it would store a value outside the list.
  if (!FLoading && Series && CBStack->ItemIndex() >= 0)
    Series->SetStacked(static_cast<TCustomSeriesStack>(CBStack->ItemIndex()));
}

void TCustomSeriesEditor::CBClickClick(TObject*) {
  if (!FLoading && Series) Series->SetClickableLine(CBClick->Checked());
}

void TCustomSeriesEditor::CBStairsClick(TObject*) {
  // Comes before the guard, so Inverted is enabled or disabled during loading too; only the write
  // to the series is held back.
  CBInvStairs->SetEnabled(CBStairs->Checked());
  if (!FLoading && Series) Series->SetStairs(CBStairs->Checked());
}

void TCustomSeriesEditor::CBInvStairsClick(TObject*) {
  if (!FLoading && Series) Series->SetInvertedStairs(CBInvStairs->Checked());
}

void TCustomSeriesEditor::CBDark3DClick(TObject*) {
  if (!FLoading && Series) Series->SetDark3D(CBDark3D->Checked());
}

void TCustomSeriesEditor::EHeightChange(TObject*) {
  // Takes the height from the up-down, which limits it to 0 to 100, and only while the form is
  // showing, so setting up the box does not change the line.
  if (!FLoading && Series && FormShowing(this)) Series->SetLineHeight(UDHeight->Position());
}

void TCustomSeriesEditor::BBrushClick(TObject*) {
  if (Series) RunBrushDialog(this, Series->Brush());
}

void TCustomSeriesEditor::Button1Click(TObject*) {
  if (!Series) return;
  // The form is named as owner, but the unique_ptr deletes the editor on return, so repeated
  // clicks do not pile up dialogs on the form.
  std::unique_ptr<TGrafShadowEditor> editor(new TGrafShadowEditor(this));
  SetupEditorDialog(editor.get());
  // Binds the series' own shadow, and the result of ShowModal is not used, so nothing is copied
  // back or undone here afterwards.
  editor->BindShadow(Series->Shadow());
  // The smoothing and transparency controls are left out for this series. They are found by
  // component name, and a name that is not found is skipped, so renaming one in the shadow editor
  // would make it show up here.
  for (const char* name : {"CBSmooth", "UDShadowTransp", "EShadowTransp", "LTransp"})
    if (auto* c = dynamic_cast<TControl*>(editor->FindComponent(name))) c->Hide();
  editor->ShowModal();
}

// Makes the form known to the class registry, so that it can be created from its class name.
void RegisterCustomSeriesEditorClasses() { RegisterClasses({&TCustomSeriesEditor::StaticClass()}); }
