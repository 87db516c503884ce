// The triangulated surface editor's form: pens, brush, hidden triangles and transparency.
#include "chart/editor/series_editors/triangle_surface_series_editor.h"

#include "chart/editor/attribute_editors/brush_dialog.h"
#include "chart/editor/common/form_builders.h"

using namespace editorbuild;

// Builds a form of controls over one triangulated surface and writes edits to it as they happen.
// FormShow must find the series in Tag; it links the two pen buttons, fills the other controls
// with FLoading set and adds the grid page on the first show. The handlers drop events that come
// while loading or without a series.
ZV_CLASS_IMPL_NOPROPS(TTriSurfaceSeriesEditor, TForm)

TTriSurfaceSeriesEditor::TTriSurfaceSeriesEditor(TComponent* AOwner) : TForm(AOwner) {
  SetClientWidth(260);
  SetClientHeight(130);
  SetBorderStyle(bsDialog);
  SetPosition(poScreenCenter);
  FTabs = new TEditorTabs(this);
  Button2 = Make<TButtonPen>(this, this, "Button2", 8, 8, 90, 25, "&Pen...");
  // Button1 is the outline pen and Button2 the main pen, while Button3 opens the brush dialog; the
  // numbers do not follow the order on the form.
  Button1 = Make<TButtonPen>(this, this, "Button1", 8, 38, 90, 25, "&Outline...");
  Button3 = Make<TButton>(this, this, "Button3", 8, 68, 90, 25, "&Brush...");
  CBFastBrush = Make<TCheckBox>(this, this, "CBFastBrush", 110, 12, 120, 17, "&Fast Brush");
  CBHide = Make<TCheckBox>(this, this, "CBHide", 110, 34, 120, 17, "&Hide Triangles");
  ETransp = Make<TEdit>(this, this, "ETransp", 190, 64, 35, 21);
  UDTransp = Make<TUpDown>(this, this, "UDTransp", 225, 64, 15, 21);
  UDTransp->SetMin(0);
  UDTransp->SetMax(100);
  // No increment is set here, so the arrows move by the control's default step.
  UDTransp->SetAssociate(ETransp);
  Label1 = MakeLabel(this, this, "Label1", 110, 68, "Tra&nsparency:", ETransp);
  Button3->OnClick = [this](TObject* s) { Button3Click(s); };
  CBFastBrush->OnClick = [this](TObject* s) { CBFastBrushClick(s); };
  CBHide->OnClick = [this](TObject* s) { CBHideClick(s); };
  ETransp->OnChange = [this](TObject* s) { ETranspChange(s); };
  OnShow = [this](TObject* s) { FormShow(s); };
  OnDestroy = [this](TObject* s) { FormDestroy(s); };
}

// OnDestroy has to be fired from this destructor, while FTabs is still valid for FormDestroy to
// free the added page.
TTriSurfaceSeriesEditor::~TTriSurfaceSeriesEditor() { FireOnDestroy(this); }

void TTriSurfaceSeriesEditor::FormDestroy(TObject*) { FTabs->FreeAll(); }

void TTriSurfaceSeriesEditor::FormShow(TObject*) {
  // The cast is to the custom base class, so a series of any class derived from it is accepted;
  // anything else leaves Series nil.
  Series = dynamic_cast<TCustomTriSurfaceSeries*>(reinterpret_cast<TObject*>(Tag()));
  if (!Series) return;
  FLoading = true;
  Button2->LinkPen(Series->Pen());
  Button1->LinkPen(Series->Border());
  CBFastBrush->SetChecked(Series->FastBrush());
  CBHide->SetChecked(Series->HideTriangles());
  UDTransp->SetPosition(Series->Transparency());
  FLoading = false;
  if (!FGridForm) FTabs->Keep(FGridForm, AddGrid3DEditorPage(Parent(), Series));
}

void TTriSurfaceSeriesEditor::Button3Click(TObject*) {
  if (Series) RunBrushDialog(this, Series->Brush());
}

void TTriSurfaceSeriesEditor::CBFastBrushClick(TObject*) {
  if (!FLoading && Series) Series->SetFastBrush(CBFastBrush->Checked());
}

void TTriSurfaceSeriesEditor::CBHideClick(TObject*) {
  if (!FLoading && Series) Series->SetHideTriangles(CBHide->Checked());
}

void TTriSurfaceSeriesEditor::ETranspChange(TObject*) {
  // Transparency is written only once the form is showing, as the box's text can also change while
  // the form is being set up.
  if (!FLoading && Series && FormShowing(this)) Series->SetTransparency(UDTransp->Position());
}

void RegisterTriSurfaceEditorClasses() { RegisterClasses({&TTriSurfaceSeriesEditor::StaticClass()}); }
