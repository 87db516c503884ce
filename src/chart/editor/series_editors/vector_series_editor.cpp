// The vector series editor's form: start and end pens of the arrows and their size.
#include "chart/editor/series_editors/vector_series_editor.h"

#include "chart/editor/common/form_builders.h"

using namespace editorbuild;

// Edits the two arrow pens and the arrow size of one vector series, writing changes to it
// directly. FormShow takes the series from Tag, links the pen buttons, fills the rest with
// FLoading set and adds the grid page once. The "Default color" boxes have no property of their
// own in the series: their state is read from, and written to, the colour of the matching pen.
ZV_CLASS_IMPL_NOPROPS(TVectorSeriesEditor, TForm)

TVectorSeriesEditor::TVectorSeriesEditor(TComponent* AOwner) : TForm(AOwner) {
  SetClientWidth(300);
  SetClientHeight(120);
  SetBorderStyle(bsDialog);
  FTabs = new TEditorTabs(this);
  BStart = Make<TButtonPen>(this, this, "BStart", 8, 8, 90, 25, "&Start...");
  CBStart = Make<TCheckBox>(this, this, "CBStart", 106, 12, 100, 17, "Default color");
  BEnd = Make<TButtonPen>(this, this, "BEnd", 8, 38, 90, 25, "&End...");
  CBEnd = Make<TCheckBox>(this, this, "CBEnd", 106, 42, 100, 17, "Default color");
  Edit1 = Make<TEdit>(this, this, "Edit1", 90, 70, 40, 21);
  UDWidth = Make<TUpDown>(this, this, "UDWidth", 130, 70, 15, 21);
  UDWidth->SetMin(1);
  UDWidth->SetMax(1000);
  UDWidth->SetAssociate(Edit1);
  // This 4 only stands until FormShow loads the series' own width. It is set before OnChange is
  // hooked, so no handler sees it.
  UDWidth->SetPosition(4);
  Label1 = MakeLabel(this, this, "Label1", 8, 74, "Arrow &Width:", Edit1);
  Edit2 = Make<TEdit>(this, this, "Edit2", 90, 94, 40, 21);
  UDHeight = Make<TUpDown>(this, this, "UDHeight", 130, 94, 15, 21);
  UDHeight->SetMin(1);
  UDHeight->SetMax(1000);
  UDHeight->SetAssociate(Edit2);
  UDHeight->SetPosition(4);
  Label2 = MakeLabel(this, this, "Label2", 8, 98, "Arrow &Height:", Edit2);
  Edit1->OnChange = [this](TObject* s) { Edit1Change(s); };
  Edit2->OnChange = [this](TObject* s) { Edit2Change(s); };
  CBStart->OnClick = [this](TObject* s) { CBStartClick(s); };
  CBEnd->OnClick = [this](TObject* s) { CBEndClick(s); };
  OnShow = [this](TObject* s) { FormShow(s); };
  OnDestroy = [this](TObject* s) { FormDestroy(s); };
}

TVectorSeriesEditor::~TVectorSeriesEditor() { FireOnDestroy(this); }

void TVectorSeriesEditor::FormDestroy(TObject*) { FTabs->FreeAll(); }

void TVectorSeriesEditor::FormShow(TObject*) {
  Series = dynamic_cast<TVector3DSeries*>(reinterpret_cast<TObject*>(Tag()));
  if (!Series) return;
  FLoading = true;
  BStart->LinkPen(Series->StartArrow());
  BEnd->LinkPen(Series->EndArrow());
  UDWidth->SetPosition(Series->ArrowWidth());
  UDHeight->SetPosition(Series->ArrowHeight());
  // A box is ticked exactly when its pen holds the special colour clDefault; a pen that is
  // explicitly black shows as unticked.
  CBStart->SetChecked(Series->StartArrow()->Color() == clDefault);
  CBEnd->SetChecked(Series->EndArrow()->Color() == clDefault);
  FLoading = false;
  if (!FGridForm) FTabs->Keep(FGridForm, AddGrid3DEditorPage(Parent(), Series));
}

void TVectorSeriesEditor::Edit1Change(TObject*) {
  if (!FLoading && Series && FormShowing(this)) Series->SetArrowWidth(UDWidth->Position());
}

void TVectorSeriesEditor::Edit2Change(TObject*) {
  if (!FLoading && Series && FormShowing(this)) Series->SetArrowHeight(UDHeight->Position());
}

void TVectorSeriesEditor::CBStartClick(TObject*) {
  if (FLoading || !Series) return;
  // The colour held before ticking is not remembered: a red pen becomes clDefault when ticked and
  // black when unticked again.
  Series->StartArrow()->SetColor(CBStart->Checked() ? clDefault : clBlack);
  // The colour was changed through the series and not through the button, so the button is told to
  // redraw.
  BStart->Repaint();
}

void TVectorSeriesEditor::CBEndClick(TObject*) {
  if (FLoading || !Series) return;
  Series->EndArrow()->SetColor(CBEnd->Checked() ? clDefault : clBlack);
  BEnd->Repaint();
}

// Registration lets the form be created from its class name, which is how the series refers to its
// editor.
void RegisterVectorEditorClasses() { RegisterClasses({&TVectorSeriesEditor::StaticClass()}); }
