// The volume pipe series editor's form: outline and slice lines, pattern, narrowing and gradient.
#include "chart/extra/series_editors/volume_pipe_series_editor.h"

#include "chart/editor/attribute_editors/brush_dialog.h"
#include "chart/editor/common/form_builders.h"
#include "chart/extra/series/volume_pipe_series.h"
#include "platform/rtl/strutils.h"
#include "platform/ui/controls/typednumbers.h"

using namespace editorbuild;

// Edits a volume pipe series in place: every accepted change goes to the series, its brush or its
// gradient at once. The constructor builds and wires the controls, and FormShow finds the series
// and fills them under FLoading, so that filling does not write back. The two pen buttons need no
// handler here, as FormShow links them to the series' pens.
ZV_CLASS_IMPL_NOPROPS(TVolumePipeSeriesEditor, TForm)

TVolumePipeSeriesEditor::TVolumePipeSeriesEditor(TComponent* AOwner) : TForm(AOwner) {
  SetClientWidth(300);
  SetClientHeight(104);
  ButtonPen1 = Make<TButtonPen>(this, this, "ButtonPen1", 8, 8, 85, 25, "&Border...");
  ButtonPen2 = Make<TButtonPen>(this, this, "ButtonPen2", 8, 40, 85, 25, "&Lines...");
  Button1 = Make<TButton>(this, this, "Button1", 8, 72, 85, 25, "&Pattern...");
  CheckBox1 = Make<TCheckBox>(this, this, "CheckBox1", 104, 76, 130, 17, "&Brush Back Clear");
  Edit2 = Make<TEdit>(this, this, "Edit2", 184, 8, 33, 21);
  UpDown1 = Make<TUpDown>(this, this, "UpDown1", 217, 8, 15, 21);
  UpDown1->SetMin(0);
  UpDown1->SetMax(100);
  UpDown1->SetIncrement(5);
  UpDown1->SetAssociate(Edit2);
  // Set before Edit2 has its handler, so this 30 is only a starting display; FormShow puts the
  // series' own percentage in its place.
  UpDown1->SetPosition(30);
  Label1 = MakeLabel(this, this, "Label1", 104, 12, "Cone percent:", Edit2);
  CheckGradient = Make<TCheckBox>(this, this, "CheckGradient", 104, 36, 90, 17, "&Gradient");
  CBDirection = Make<TComboFlat>(this, this, "CBDirection", 196, 52, 96, 21);
  CBDirection->SetStyle(csDropDownList);
  for (const char* s : {"Top Bottom", "Left Right"}) CBDirection->Items()->Add(s);
  CBDirection->SetItemIndex(0);
  Label2 = MakeLabel(this, this, "Label2", 104, 56, "Gradient &Direction:", CBDirection);

  Button1->OnClick = [this](TObject* s) { Button1Click(s); };
  CheckBox1->OnClick = [this](TObject* s) { CheckBox1Click(s); };
  Edit2->OnChange = [this](TObject* s) { Edit2Change(s); };
  CheckGradient->OnClick = [this](TObject* s) { CheckGradientClick(s); };
  CBDirection->OnChange = [this](TObject* s) { CBDirectionChange(s); };
  OnShow = [this](TObject* s) { FormShow(s); };
  FormCreate(this);
}

void TVolumePipeSeriesEditor::FormCreate(TObject*) { SetAlign(alClient); }

void TVolumePipeSeriesEditor::FormShow(TObject*) {
  Pipe = dynamic_cast<TVolumePipeSeries*>(reinterpret_cast<TObject*>(Tag()));
  if (!Pipe) return;
  FLoading = true;
  Edit2->SetText(IntToStr(Pipe->ConePercent()));
  ButtonPen1->LinkPen(Pipe->Pen());
  ButtonPen2->LinkPen(Pipe->LinesPen());
  CheckGradient->SetChecked(Pipe->Gradient()->Visible());
  // Two items cover every direction: gdTopBottom shows as item 0 and anything else as item 1.
  // FLoading is set, so merely showing a direction does not replace it.
  CBDirection->SetItemIndex(Pipe->Gradient()->Direction() == gdTopBottom ? 0 : 1);
  FLoading = false;
}

void TVolumePipeSeriesEditor::Button1Click(TObject*) {
  if (!Pipe) return;
  RunBrushDialog(this, Pipe->Brush());
  // Comes after the dialog so that a ticked box has the last word: whatever colour was picked
  // there, the brush ends with clNone.
  if (CheckBox1->Checked()) Pipe->Brush()->SetColor(clNone);
}

void TVolumePipeSeriesEditor::CheckBox1Click(TObject*) {
  // Only ticking acts; unticking writes nothing, as the colour that clNone replaced is not kept
  // here.
  if (!FLoading && Pipe && CheckBox1->Checked()) Pipe->Brush()->SetColor(clNone);
}

void TVolumePipeSeriesEditor::Edit2Change(TObject*) {
  // Tested before the text is parsed, so the text FormShow puts in is not read back. Typing 45
  // into an empty box sets the cone twice, to 4 and then to 45.
  if (FLoading || !Pipe) return;
  // Read strictly at every change, as the editors' other number boxes: a
  // text that is no integer raises the conversion error before the cone
  // changes.
  Pipe->SetConePercent(static_cast<int>(TypedNumberOf(Edit2, TNumberRule::Integer())));
}

void TVolumePipeSeriesEditor::CheckGradientClick(TObject*) {
  if (!FLoading && Pipe) Pipe->Gradient()->SetVisible(CheckGradient->Checked());
}

void TVolumePipeSeriesEditor::CBDirectionChange(TObject*) {
  // An index below 0 means nothing is selected; without this test it would be written as
  // gdRightLeft.
  if (FLoading || !Pipe || CBDirection->ItemIndex() < 0) return;
  // The second item is named "Left Right" but draws from the right.
  Pipe->Gradient()->SetDirection(CBDirection->ItemIndex() == 0 ? gdTopBottom : gdRightLeft);
}
