// The high-low series editor's form: the three pens, band patterns, colours and transparency.
#include "chart/extra/series_editors/high_low_series_editor.h"

#include "chart/editor/attribute_editors/brush_dialog.h"
#include "chart/editor/common/form_builders.h"
#include "chart/editor/series_editors/pointer_editor.h"
#include "chart/extra/series/error_bar_series.h"

using namespace editorbuild;

// Builds a one-page form for a high-low series and writes each change straight to it. The
// constructor makes the controls and hooks their events; showing the form takes the series from
// Tag and fills the controls, so Tag must be set first. From then on the pen and colour buttons
// work on linked objects, while the check box and the transparency box go through handlers that
// check FLoading.
ZV_CLASS_IMPL_NOPROPS(THighLowEditor, TForm)

THighLowEditor::THighLowEditor(TComponent* AOwner) : TForm(AOwner) {
  SetClientWidth(300);
  SetClientHeight(130);
  BPen = Make<TButtonPen>(this, this, "BPen", 8, 8, 89, 25, "&Lines...");
  BHighPen = Make<TButtonPen>(this, this, "BHighPen", 8, 40, 89, 25, "&High...");
  BLowPen = Make<TButtonPen>(this, this, "BLowPen", 8, 72, 89, 25, "L&ow...");
  BBrush = Make<TButton>(this, this, "BBrush", 104, 40, 89, 25, "&Pattern...");
  BLowBrush = Make<TButton>(this, this, "BLowBrush", 104, 72, 89, 25, "P&attern...");
  CBColorEach = Make<TCheckBox>(this, this, "CBColorEach", 104, 12, 100, 17, "Colo&r Each");
  BColor = Make<TButtonColor>(this, this, "BColor", 204, 8, 89, 25, "&Color...");
  Edit1 = Make<TEdit>(this, this, "Edit1", 88, 104, 33, 21);
  Edit1->SetText("0");
  UDTransp = Make<TUpDown>(this, this, "UDTransp", 121, 104, 15, 21);
  UDTransp->SetMin(0);
  UDTransp->SetMax(100);
  UDTransp->SetIncrement(5);
  UDTransp->SetPosition(0);
  // Ties the number in Edit1 to the up-down, which is why Edit1Change listens to the box but reads
  // the value from UDTransp.
  UDTransp->SetAssociate(Edit1);
  Label1 = MakeLabel(this, this, "Label1", 8, 108, "&Transparency:", Edit1);
  SetHelpTopics({{BPen, 1457},
                 {BHighPen, 1414},
                 {BLowPen, 1417},
                 {BBrush, 1413},
                 {BLowBrush, 1416},
                 {CBColorEach, 164},
                 {BColor, 421},
                 {Edit1, 1753},
                 {UDTransp, 1753}});

  BBrush->OnClick = [this](TObject* s) { BBrushClick(s); };
  BLowBrush->OnClick = [this](TObject* s) { BLowBrushClick(s); };
  CBColorEach->OnClick = [this](TObject* s) { CBColorEachClick(s); };
  Edit1->OnChange = [this](TObject* s) { Edit1Change(s); };
  OnShow = [this](TObject* s) { FormShow(s); };
  SetAlign(alClient);
}

void THighLowEditor::FormShow(TObject*) {
  // Tag holds the series as a TObject pointer. The dynamic_cast gives null for an object of
  // another class, and the form then stays unfilled with its handlers idle.
  Series = dynamic_cast<THighLowSeries*>(reinterpret_cast<TObject*>(Tag()));
  if (!Series) return;
  FLoading = true;
  BPen->LinkPen(Series->Pen());
  BHighPen->LinkPen(Series->HighPen());
  BLowPen->LinkPen(Series->LowPen());
  CBColorEach->SetChecked(Series->ColorEachPoint());
  LinkSeriesColorButton(BColor, Series);
  UDTransp->SetPosition(Series->Transparency());
  FLoading = false;
}

void THighLowEditor::BBrushClick(TObject*) {
  // The dialog gets the series' own high brush, so there is nothing to copy back afterwards.
  if (Series) RunBrushDialog(this, Series->HighBrush());
}

void THighLowEditor::BLowBrushClick(TObject*) {
  if (Series) RunBrushDialog(this, Series->LowBrush());
}

void THighLowEditor::CBColorEachClick(TObject*) {
  if (!FLoading && Series) Series->SetColorEachPoint(CBColorEach->Checked());
}

void THighLowEditor::Edit1Change(TObject*) {
  // FormShowing also drops changes the box reports before the form is on screen. One step up from
  // 0 writes 5.
  if (!FLoading && Series && FormShowing(this)) Series->SetTransparency(UDTransp->Position());
}
