// The exponential average editor's form: its weight, loaded and applied.
#include "chart/editor/function_editors/exp_average_function_editor.h"

#include "chart/editor/common/form_builders.h"
#include "platform/rtl/format.h"
#include "platform/rtl/mathutils.h"
#include "platform/rtl/strutils.h"
#include "platform/ui/controls/typednumbers.h"

using namespace editorbuild;

// Passes a single number, the weight of a TExpAverageFunction, between the function and a text
// box. LoadFunction shows it, ApplyChanges stores it, and typing marks the form as changed.
ZV_CLASS_IMPL_NOPROPS(TExpAveFuncEditor, TBaseFunctionEditor)

TExpAveFuncEditor::TExpAveFuncEditor(TComponent* AOwner) : TBaseFunctionEditor(AOwner) {
  // The designed texts are no change of the user's.
  FLoading = true;
  Edit1 = Make<TEdit>(this, this, "Edit1", 80, 8, 70, 21);
  Label1 = MakeLabel(this, this, "Label1", 8, 12, "&Weight:", Edit1);
  Edit1->OnChange = [this](TObject* s) { Edit1Change(s); };
  // Shown until LoadFunction finds a function. FLoading is still set, so an OnChange raised by
  // this text does not count as an edit.
  Edit1->ShowNumber(0.2, "0.2");
  FLoading = false;
}

void TExpAveFuncEditor::LoadFunction() {
  TBaseFunctionEditor::LoadFunction();
  TExpAverageFunction* f = Function();
  if (!f) return;
  // The box is given both the number and its text; ApplyChanges reads it back with TypedNumberOf.
  Edit1->ShowNumber(f->Weight(), FloatToStr(f->Weight()));
}

void TExpAveFuncEditor::ApplyChanges() {
  TBaseFunctionEditor::ApplyChanges();
  TExpAverageFunction* f = Function();
  if (!f) return;
  f->SetWeight(TypedNumberOf(Edit1));
}

void TExpAveFuncEditor::Edit1Change(TObject*) {
  if (!FLoading) MarkChanged();
}

void RegisterExpAveFuncEditorClasses() { RegisterClasses({&TExpAveFuncEditor::StaticClass()}); }
