// The root mean square and standard deviation editor: the period options and the complete form.
#pragma once

#include "chart/editor/function_editors/period_function_editor.h"
#include "chart/series/statistical_functions.h"
#include "platform/ui/controls/ranges.h"
#include "platform/ui/controls/stdctrls.h"

// The options of a TRMSFunction, shown in the function source page (its EditorFormClassName names
// this form, on its "Options" tab); the series' function comes in Tag, nil while the series has none.
class TRMSFuncEditor : public TGrafFunctionEditor {
  ZV_CLASS(TRMSFuncEditor)
public:
  explicit TRMSFuncEditor(TComponent* AOwner);

  void ApplyChanges() override;
  void LoadFunction() override;

protected:
  virtual void CBCompleteClick(TObject* Sender);

  // The form's controls, made in the constructor: check box "Complete R.M.S".
  TCheckBox* CBComplete;

  // TheFunction as its own type; nil before the page made one.
  TRMSFunction* Function() const { return dynamic_cast<TRMSFunction*>(TheFunction); }
};

void RegisterRMSFuncEditorClasses();
