// The histogram series editor's form: colour, lines, border, pattern and transparency.
#include "chart/editor/series_editors/histogram_series_editor.h"

#include "chart/editor/attribute_editors/brush_dialog.h"
#include "chart/editor/common/form_builders.h"
#include "platform/ui/controls/radio.h"

using namespace editorbuild;

// Edits a histogram's colour, pens, fill pattern and transparency, writing to the series as the
// user works. FormCreate raises FLoading and FormShow lowers it once the controls are filled from
// the series in Tag, so loading does not write back. The pen and colour buttons are linked to the
// series and need no handlers here, while the remaining controls go through the click and change
// methods.
ZV_CLASS_IMPL_NOPROPS(THistogramSeriesEditor, TForm)

THistogramSeriesEditor::THistogramSeriesEditor(TComponent* AOwner) : TForm(AOwner) {
  SetClientWidth(260);
  SetClientHeight(130);
  GroupBox1 = Make<TGroupBox>(this, this, "GroupBox1", 4, 4, 120, 70);
  GroupBox1->SetCaption("Color:");
  CBColorEach = Make<TCheckBox>(this, GroupBox1, "CBColorEach", 8, 16, 100, 17, "Color &Each");
  BAreaColor = Make<TButtonColor>(this, GroupBox1, "BAreaColor", 8, 38, 100, 25, "&Color...");
  BAreaLinesPen = Make<TButtonPen>(this, this, "BAreaLinesPen", 136, 8, 100, 25, "&Lines...");
  BAreaLinePen = Make<TButtonPen>(this, this, "BAreaLinePen", 136, 38, 100, 25, "&Border...");
  Button1 = Make<TButton>(this, this, "Button1", 136, 68, 100, 25, "&Pattern...");
  Edit1 = Make<TEdit>(this, this, "Edit1", 90, 100, 35, 21);
  UDTransp = Make<TUpDown>(this, this, "UDTransp", 125, 100, 15, 21);
  UDTransp->SetMin(0);
  UDTransp->SetMax(100);
  // One arrow click moves by 5, so from 20 it goes to 25, and Edit1Change then stores 25.
  UDTransp->SetIncrement(5);
  UDTransp->SetAssociate(Edit1);
  Label1 = MakeLabel(this, this, "Label1", 8, 104, "&Transparency:", Edit1);
  CBColorEach->OnClick = [this](TObject* s) { CBColorEachClick(s); };
  Button1->OnClick = [this](TObject* s) { Button1Click(s); };
  Edit1->OnChange = [this](TObject* s) { Edit1Change(s); };
  OnShow = [this](TObject* s) { FormShow(s); };
  FormCreate(this);
}

void THistogramSeriesEditor::FormCreate(TObject*) {
  FLoading = true;
  SetBorderStyle(bsDialog);
}

void THistogramSeriesEditor::FormShow(TObject*) {
  Series = dynamic_cast<THistogramSeries*>(reinterpret_cast<TObject*>(Tag()));
  if (Series) {
    // Raised again because an earlier show has already lowered it.
    FLoading = true;
    CBColorEach->SetChecked(Series->ColorEachPoint());
    // One series colour has no use while each point has its own, so the button is enabled only
    // with Color Each off.
    BAreaColor->SetEnabled(!Series->ColorEachPoint());
    LinkSeriesColorButton(BAreaColor, Series);
    // LinesPen and LinePen are two different pens: the first belongs to the Lines button, the
    // second to Border.
    BAreaLinesPen->LinkPen(Series->LinesPen());
    BAreaLinePen->LinkPen(Series->LinePen());
    UDTransp->SetPosition(Series->Transparency());
  }
  FLoading = false;
}

void THistogramSeriesEditor::CBColorEachClick(TObject*) {
  if (FLoading || !Series) return;
  Series->SetColorEachPoint(CBColorEach->Checked());
  BAreaColor->SetEnabled(!CBColorEach->Checked());
}

void THistogramSeriesEditor::Button1Click(TObject*) {
  // The dialog receives the series' own brush, not a copy made here.
  if (Series) RunBrushDialog(this, Series->Brush());
}

void THistogramSeriesEditor::Edit1Change(TObject*) {
  // Also requires the form to be showing, so text changes made while it is being set up do not
  // alter the transparency.
  if (!FLoading && Series && FormShowing(this)) Series->SetTransparency(UDTransp->Position());
}

void RegisterHistogramEditorClasses() { RegisterClasses({&THistogramSeriesEditor::StaticClass()}); }
