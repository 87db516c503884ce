// The commodity channel index editor's form: constant and period, loaded and applied.
#include "chart/editor/function_editors/cci_function_editor.h"

#include "chart/editor/common/form_builders.h"
#include "platform/rtl/format.h"
#include "platform/rtl/mathutils.h"
#include "platform/rtl/strutils.h"
#include "platform/ui/controls/typednumbers.h"

using namespace editorbuild;

// Shows the constant and period of a TCCIFunction and stores them again on apply. The constructor
// puts starting values in both boxes, LoadFunction replaces them once there is a function, and
// ApplyChanges sends them back. The handlers report edits through MarkChanged unless FLoading is
// set.
ZV_CLASS_IMPL_NOPROPS(TCCIFuncEditor, TBaseFunctionEditor)

TCCIFuncEditor::TCCIFuncEditor(TComponent* AOwner) : TBaseFunctionEditor(AOwner) {
  // The designed texts are no change of the user's.
  FLoading = true;
  EConst = Make<TEdit>(this, this, "EConst", 80, 8, 70, 21);
  Label1 = MakeLabel(this, this, "Label1", 8, 12, "&Constant:", EConst);
  EConst->OnChange = [this](TObject* s) { EConstChange(s); };
  // This 0.015 and the period of 20 below remain on show while Function() is nil, since
  // LoadFunction then returns before touching the boxes.
  EConst->ShowNumber(0.015, FloatToStr(0.015));
  EPeriod = Make<TEdit>(this, this, "EPeriod", 80, 36, 50, 21);
  Label2 = MakeLabel(this, this, "Label2", 8, 40, "&Period:", EPeriod);
  EPeriod->OnChange = [this](TObject* s) { EPeriodChange(s); };
  UDPeriod =
      Make<TUpDown>(this, this, "UDPeriod", EPeriod->Left() + EPeriod->Width(), EPeriod->Top(), 15, EPeriod->Height());
  // The lower limit of 1 keeps zero out of the up-down's range.
  UDPeriod->SetMin(1);
  UDPeriod->SetMax(10000);
  UDPeriod->SetThousands(false);
  UDPeriod->SetAssociate(EPeriod);
  UDPeriod->SetPosition(20);
  FLoading = false;
}

void TCCIFuncEditor::LoadFunction() {
  TBaseFunctionEditor::LoadFunction();
  TCCIFunction* f = Function();
  if (!f) return;
  EConst->ShowNumber(f->Constant(), FloatToStr(f->Constant()));
  UDPeriod->SetPosition(static_cast<int>(Round(f->Period())));
}

void TCCIFuncEditor::ApplyChanges() {
  TBaseFunctionEditor::ApplyChanges();
  TCCIFunction* f = Function();
  if (!f) return;
  // The constant is free text, so the function's present value is passed along as the alternative
  // to what was typed. The period needs none, as it comes from the up-down's position.
  f->SetConstant(TypedNumberOr(EConst, f->Constant()));
  f->SetPeriod(UDPeriod->Position());
}

void TCCIFuncEditor::EConstChange(TObject*) {
  if (!FLoading) MarkChanged();
}

void TCCIFuncEditor::EPeriodChange(TObject*) {
  if (!FLoading) MarkChanged();
}

void RegisterCCIFuncEditorClasses() { RegisterClasses({&TCCIFuncEditor::StaticClass()}); }
