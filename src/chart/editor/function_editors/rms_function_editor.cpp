// The root mean square editor's form: the period options and the complete switch, loaded and applied.
#include "chart/editor/function_editors/rms_function_editor.h"

#include "chart/editor/common/form_builders.h"
#include "platform/rtl/format.h"
#include "platform/rtl/mathutils.h"
#include "platform/rtl/strutils.h"

using namespace editorbuild;

ZV_CLASS_IMPL_NOPROPS(TRMSFuncEditor, TGrafFunctionEditor)

TRMSFuncEditor::TRMSFuncEditor(TComponent* AOwner) : TGrafFunctionEditor(AOwner) {
  // The designed texts are no change of the user's.
  FLoading = true;
  CBComplete = Make<TCheckBox>(this, this, "CBComplete", 8, 100, 160, 17, "C&omplete R.M.S.");
  CBComplete->OnClick = [this](TObject* s) { CBCompleteClick(s); };
  FLoading = false;
}

void TRMSFuncEditor::LoadFunction() {
  TGrafFunctionEditor::LoadFunction();
  TRMSFunction* f = Function();
  if (!f) return;
  CBComplete->SetChecked(f->Complete());
}

void TRMSFuncEditor::ApplyChanges() {
  TGrafFunctionEditor::ApplyChanges();
  TRMSFunction* f = Function();
  if (!f) return;
  f->SetComplete(CBComplete->Checked());
}

void TRMSFuncEditor::CBCompleteClick(TObject*) {
  if (!FLoading) MarkChanged();
}

void RegisterRMSFuncEditorClasses() { RegisterClasses({&TRMSFuncEditor::StaticClass()}); }
