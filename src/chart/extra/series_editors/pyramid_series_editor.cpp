// The pyramid series editor's form: outline, pattern, colours and base width.
#include "chart/extra/series_editors/pyramid_series_editor.h"

#include "chart/editor/attribute_editors/brush_dialog.h"
#include "chart/editor/common/form_builders.h"
#include "chart/editor/series_editors/pointer_editor.h"
#include "chart/extra/series/pyramid_series.h"

using namespace editorbuild;

// Edits the outline, pattern, colours and base size of a pyramid series on a single page. FormShow
// takes the series from Tag and fills the controls under FLoading, and the handlers then write
// each change at once. The colour button is kept in step with the Color Each box, since a single
// colour is offered only while that box is off.
ZV_CLASS_IMPL_NOPROPS(TPyramidSeriesEditor, TForm)

TPyramidSeriesEditor::TPyramidSeriesEditor(TComponent* AOwner) : TForm(AOwner) {
  SetClientWidth(240);
  SetClientHeight(100);
  BPen = Make<TButtonPen>(this, this, "BPen", 8, 8, 85, 25, "&Border...");
  Button1 = Make<TButton>(this, this, "Button1", 8, 40, 85, 25, "&Pattern...");
  CBColorEach = Make<TCheckBox>(this, this, "CBColorEach", 108, 12, 110, 17, "Color &Each");
  BColor = Make<TButtonColor>(this, this, "BColor", 108, 40, 85, 25, "&Color...");
  Edit1 = Make<TEdit>(this, this, "Edit1", 60, 72, 33, 21);
  UDSize = Make<TUpDown>(this, this, "UDSize", 93, 72, 15, 21);
  UDSize->SetMin(0);
  UDSize->SetMax(100);
  UDSize->SetIncrement(5);
  // Attached before the position is set, so the starting 50 can show in Edit1. OnChange is not
  // hooked yet, so no handler sees it.
  UDSize->SetAssociate(Edit1);
  UDSize->SetPosition(50);
  Label1 = MakeLabel(this, this, "Label1", 8, 76, "&Size %:", Edit1);

  Button1->OnClick = [this](TObject* s) { Button1Click(s); };
  CBColorEach->OnClick = [this](TObject* s) { CBColorEachClick(s); };
  Edit1->OnChange = [this](TObject* s) { Edit1Change(s); };
  OnShow = [this](TObject* s) { FormShow(s); };
  FormCreate(this);
}

void TPyramidSeriesEditor::FormCreate(TObject*) { SetAlign(alClient); }

void TPyramidSeriesEditor::EnableColor() { BColor->SetEnabled(!CBColorEach->Checked()); }

void TPyramidSeriesEditor::FormShow(TObject*) {
  Pyramid = dynamic_cast<TPyramidSeries*>(reinterpret_cast<TObject*>(Tag()));
  if (!Pyramid) return;
  FLoading = true;
  BPen->LinkPen(Pyramid->Pen());
  LinkSeriesColorButton(BColor, Pyramid);
  UDSize->SetPosition(Pyramid->SizePercent());
  CBColorEach->SetChecked(Pyramid->ColorEachPoint());
  // Needed here because CBColorEachClick returns early while FLoading is set and would leave the
  // button in its old state.
  EnableColor();
  FLoading = false;
}

void TPyramidSeriesEditor::Button1Click(TObject*) {
  if (Pyramid) RunBrushDialog(this, Pyramid->Brush());
}

void TPyramidSeriesEditor::CBColorEachClick(TObject*) {
  // Leaves before EnableColor as well, so during loading FormShow alone sets the button.
  if (FLoading || !Pyramid) return;
  Pyramid->SetColorEachPoint(CBColorEach->Checked());
  EnableColor();
}

void TPyramidSeriesEditor::Edit1Change(TObject*) {
  // Writes the up-down's position, a percentage from 0 to 100, once the form is on screen.
  if (!FLoading && Pyramid && FormShowing(this)) Pyramid->SetSizePercent(UDSize->Position());
}
