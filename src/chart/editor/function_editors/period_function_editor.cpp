// The period options form of functions calculated over periods: style, number or range, and alignment.
#include "chart/editor/function_editors/period_function_editor.h"

#include <algorithm>
#include <memory>

#include "chart/core/utilities.h"
#include "chart/editor/attribute_editors/axis_increment_dialog.h"
#include "chart/editor/common/form_builders.h"
#include "platform/rtl/format.h"
#include "platform/rtl/mathutils.h"
#include "platform/rtl/strutils.h"
#include "platform/ui/controls/typednumbers.h"

using namespace editorbuild;

// Turns a function's period, period style and alignment into one three-way choice with a number
// box, and back again. LoadFunction picks the list entry that fits the function and lets
// CBStyleChange fill and enable the rest. Edits only call MarkChanged; the function itself is
// written in ApplyChanges. TRMSFuncEditor builds on this form and calls both steps before handling
// its own check box.
ZV_CLASS_IMPL_NOPROPS(TGrafFunctionEditor, TBaseFunctionEditor)

TGrafFunctionEditor::TGrafFunctionEditor(TComponent* AOwner) : TBaseFunctionEditor(AOwner) {
  CBStyle = Make<TComboFlat>(this, this, "CBStyle", 112, 8, 160, 21);
  // The entries must stay in the order of TStyleItem, since ItemIndex is compared with those
  // values directly.
  for (const char* s : {"All points", "Every number of points", "Every range"}) CBStyle->Items()->Add(s);
  Label2 = MakeLabel(this, this, "Label2", 8, 12, "&Calculate using:", CBStyle);
  ENum = Make<TEdit>(this, this, "ENum", 112, 38, 70, 21);
  ENum->SetText("0");
  ENum->SetEnabled(false);
  Label3 = MakeLabel(this, this, "Label3", 8, 42, "&Number of points:", ENum);
  BChange = Make<TButton>(this, this, "BChange", 190, 36, 80, 25, "&Change...");
  BChange->SetEnabled(false);
  CBAlign = Make<TComboFlat>(this, this, "CBAlign", 112, 68, 90, 21);
  for (const char* s : {"First", "Center", "Last"}) CBAlign->Items()->Add(s);
  Label1 = MakeLabel(this, this, "Label1", 8, 72, "&Alignment:", CBAlign);
  // Handlers are attached last, so the starting text "0" set above does not reach ENumChange.
  CBStyle->OnChange = [this](TObject* s) { CBStyleChange(s); };
  ENum->OnChange = [this](TObject* s) { ENumChange(s); };
  CBAlign->OnChange = [this](TObject* s) { CBAlignChange(s); };
  BChange->OnClick = [this](TObject* s) { BChangeClick(s); };
}

void TGrafFunctionEditor::EnableControls() {
  const int style = CBStyle->ItemIndex();
  // Relies on siAllPoints being the lowest value; with nothing selected, ItemIndex is -1 and both
  // controls are disabled.
  ENum->SetEnabled(style > siAllPoints);
  BChange->SetEnabled(style == siRange);
}

void TGrafFunctionEditor::LoadFunction() {
  if (!TheFunction) return;
  int style = siAllPoints;
  // A moving function is never shown as a range, even with psRange; it falls through to the test
  // on its period. There a period of 0.4 rounds to 0 and shows as all points, while 5 shows as a
  // number of points.
  if (TheFunction->PeriodStyle() == psRange && !dynamic_cast<TGrafMovingFunction*>(TheFunction)) style = siRange;
  else if (Round(TheFunction->Period()) != 0) style = siNumberOfPoints;
  CBStyle->SetItemIndex(style);
  CBAlign->SetItemIndex(TheFunction->PeriodAlign());
  EnableControls();
  CBStyleChange(CBStyle);
}

void TGrafFunctionEditor::CBStyleChange(TObject*) {
  EnableControls();
  // The box is refilled from the function's stored period, not from what was typed under the
  // previous style. As a number of points, 2.6 shows as 3 and a negative period as 0.
  const double period = TheFunction ? TheFunction->Period() : 0;
  switch (CBStyle->ItemIndex()) {
    case siNumberOfPoints: ENum->SetText(IntToStr(std::max<int64_t>(0, Round(period)))); break;
    case siRange: ENum->ShowNumber(period, FloatToStr(period)); break;
    default: ENum->SetText(""); break;
  }
  if (ENum->Enabled() && ENum->CanFocus()) ENum->SetFocus();
  MarkChanged();
}

void TGrafFunctionEditor::ENumChange(TObject*) { MarkChanged(); }

void TGrafFunctionEditor::CBAlignChange(TObject*) { MarkChanged(); }

void TGrafFunctionEditor::BChangeClick(TObject*) {
  std::unique_ptr<TAxisIncrement> dialog(new TAxisIncrement(this));
  dialog->SetCaption("Period range");
  bool dateTime = false;
  if (TheFunction && TheFunction->ParentSeries())
    if (auto* source = dynamic_cast<TChartSeries*>(TheFunction->ParentSeries()->DataSource()))
      dateTime = source->XValues()->DateTime();
  dialog->IsDateTime = dateTime;
  dialog->ExactDateTime = true;
  dialog->Increment = TheFunction ? TheFunction->Period() : 0;
  dialog->StepIndex = NearestDateTimeStepIndex(dialog->Increment);
  InvokeControlHook(dialog.get());
  if (dialog->ShowModal() == mrOk) ENum->ShowNumber(dialog->Increment, FloatToStr(dialog->Increment));
}

void TGrafFunctionEditor::ApplyChanges() {
  if (!TheFunction) return;
  TheFunction->SetPeriodAlign(static_cast<TFunctionPeriodAlign>(std::max(0, CBAlign->ItemIndex())));
  // All points has no period style of its own: it is stored as psNumPoints, and LoadFunction
  // recognises it by a period that rounds to 0.
  TheFunction->SetPeriodStyle(CBStyle->ItemIndex() == siRange ? psRange : psNumPoints);
  TheFunction->SetPeriod(TypedNumberOr(ENum, 0));
}

void RegisterPeriodFunctionEditorClasses() { RegisterClasses({&TGrafFunctionEditor::StaticClass()}); }
