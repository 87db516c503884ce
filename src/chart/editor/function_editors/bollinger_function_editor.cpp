// The Bollinger bands editor's form: period, exponential switch, deviation and band pens, loaded and applied.
#include "chart/editor/function_editors/bollinger_function_editor.h"

#include "chart/editor/common/form_builders.h"
#include "platform/rtl/format.h"
#include "platform/rtl/mathutils.h"
#include "platform/rtl/strutils.h"
#include "platform/ui/controls/typednumbers.h"

using namespace editorbuild;

// Edits a TBollingerFunction through controls built in code: LoadFunction copies the function's
// settings into them and ApplyChanges writes them back. Both run the base method first and stop
// there when Function() gives nil. Period, switch and deviation wait in the controls until they
// are applied, whereas the pen buttons are linked to the function's own pens. The change handlers
// only mark the form as changed, and FLoading silences them while the constructor fills it.
ZV_CLASS_IMPL_NOPROPS(TBollingerFuncEditor, TBaseFunctionEditor)

TBollingerFuncEditor::TBollingerFuncEditor(TComponent* AOwner) : TBaseFunctionEditor(AOwner) {
  // The designed texts are no change of the user's.
  FLoading = true;
  ENum = Make<TEdit>(this, this, "ENum", 80, 8, 50, 21);
  Label1 = MakeLabel(this, this, "Label1", 8, 12, "&Period:", ENum);
  ENum->OnChange = [this](TObject* s) { ENumChange(s); };
  // The up-down sits against the box's right edge, at 80 + 50 = 130, so moving or widening the box
  // carries it along.
  UpDown1 = Make<TUpDown>(this, this, "UpDown1", ENum->Left() + ENum->Width(), ENum->Top(), 15, ENum->Height());
  UpDown1->SetMin(0);
  UpDown1->SetMax(30000);
  UpDown1->SetThousands(false);
  // From here on the up-down stands for the period: loading and applying go through Position, not
  // through the box's text.
  UpDown1->SetAssociate(ENum);
  CheckBox1 = Make<TCheckBox>(this, this, "CheckBox1", 8, 36, 160, 17, "&Exponential");
  CheckBox1->OnClick = [this](TObject* s) { CheckBox1Click(s); };
  Edit1 = Make<TEdit>(this, this, "Edit1", 80, 60, 70, 21);
  Label2 = MakeLabel(this, this, "Label2", 8, 64, "&Deviation:", Edit1);
  Edit1->OnChange = [this](TObject* s) { Edit1Change(s); };
  ButtonPen1 = Make<TButtonPen>(this, this, "ButtonPen1", 170, 8, 90, 25, "&Upper...");
  ButtonPen2 = Make<TButtonPen>(this, this, "ButtonPen2", 170, 38, 90, 25, "&Lower...");
  FLoading = false;
}

void TBollingerFuncEditor::LoadFunction() {
  TBaseFunctionEditor::LoadFunction();
  TBollingerFunction* f = Function();
  if (!f) return;
  // Position takes an int, so a period of 20.4 is shown as 20, and applying then stores 20.
  UpDown1->SetPosition(static_cast<int>(Round(f->Period())));
  CheckBox1->SetChecked(f->Exponential());
  Edit1->ShowNumber(f->Deviation(), FloatToStr(f->Deviation()));
  // The pens are handed to the buttons here, which is why ApplyChanges has no line for them.
  ButtonPen1->LinkPen(f->UpperBandPen());
  ButtonPen2->LinkPen(f->LowBandPen());
}

void TBollingerFuncEditor::ApplyChanges() {
  TBaseFunctionEditor::ApplyChanges();
  TBollingerFunction* f = Function();
  if (!f) return;
  f->SetPeriod(UpDown1->Position());
  f->SetExponential(CheckBox1->Checked());
  f->SetDeviation(TypedNumberOf(Edit1));
}

void TBollingerFuncEditor::ENumChange(TObject*) {
  if (!FLoading) MarkChanged();
}

void TBollingerFuncEditor::CheckBox1Click(TObject*) {
  if (!FLoading) MarkChanged();
}

void TBollingerFuncEditor::Edit1Change(TObject*) {
  if (!FLoading) MarkChanged();
}

void RegisterBollingerFuncEditorClasses() { RegisterClasses({&TBollingerFuncEditor::StaticClass()}); }
