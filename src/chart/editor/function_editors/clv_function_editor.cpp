// The close location value editor's form: volume series and accumulation, loaded and applied.
#include "chart/editor/function_editors/clv_function_editor.h"

#include "chart/editor/common/form_builders.h"
#include "platform/rtl/format.h"
#include "platform/rtl/mathutils.h"
#include "platform/rtl/strutils.h"

using namespace editorbuild;

// Lets the user choose which series a TCLVFunction reads as volume, and whether it accumulates.
// LoadFunction rebuilds the series list on each call and selects the current volume; ApplyChanges
// takes the series back from the object stored beside the chosen entry.
ZV_CLASS_IMPL_NOPROPS(TCLVFuncEditor, TBaseFunctionEditor)

TCLVFuncEditor::TCLVFuncEditor(TComponent* AOwner) : TBaseFunctionEditor(AOwner) {
  // The designed texts are no change of the user's.
  FLoading = true;
  CBVolume = Make<TComboFlat>(this, this, "CBVolume", 100, 8, 150, 21);
  CBVolume->SetStyle(csDropDownList);
  Label1 = MakeLabel(this, this, "Label1", 8, 12, "&Volume series:", CBVolume);
  CBVolume->OnChange = [this](TObject* s) { CBVolumeChange(s); };
  CBAccumulate = Make<TCheckBox>(this, this, "CBAccumulate", 8, 40, 160, 17, "&Accumulate");
  CBAccumulate->OnClick = [this](TObject* s) { CBAccumulateClick(s); };
  FLoading = false;
}

void TCLVFuncEditor::LoadFunction() {
  TBaseFunctionEditor::LoadFunction();
  TCLVFunction* f = Function();
  if (!f) return;
  // Without clearing, a second load would list the series twice.
  CBVolume->Items()->Clear();
  FillSeriesList(CBVolume->Items());
  // Goes in after the fill so that it is entry 0; its null object is what ApplyChanges stores as
  // no volume.
  CBVolume->Items()->InsertObject(0, "(none)", nullptr);
  const int own = CBVolume->Items()->IndexOfObject(f->ParentSeries());
  // Takes the function's own series out of the choice. The test is above 0 because a null parent
  // matches "(none)" at 0 and an unlisted one gives -1.
  if (own > 0) CBVolume->Items()->Delete(own);
  // Looked up only after the deletion, which shifts later entries: a volume at 3 moves to 2 when
  // the own series stood at 1.
  CBVolume->SetItemIndex(f->Volume() ? CBVolume->Items()->IndexOfObject(f->Volume()) : 0);
  CBAccumulate->SetChecked(f->Accumulate());
}

void TCLVFuncEditor::ApplyChanges() {
  TBaseFunctionEditor::ApplyChanges();
  TCLVFunction* f = Function();
  if (!f) return;
  const int i = CBVolume->ItemIndex();
  f->SetVolume(i < 0 ? nullptr : dynamic_cast<TChartSeries*>(CBVolume->Items()->Objects(i)));
  f->SetAccumulate(CBAccumulate->Checked());
}

void TCLVFuncEditor::CBVolumeChange(TObject*) {
  if (!FLoading) MarkChanged();
}

void TCLVFuncEditor::CBAccumulateClick(TObject*) {
  if (!FLoading) MarkChanged();
}

void RegisterCLVFuncEditorClasses() { RegisterClasses({&TCLVFuncEditor::StaticClass()}); }
