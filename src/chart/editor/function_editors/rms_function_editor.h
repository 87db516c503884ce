// The root mean square and standard deviation editor: the period options and the complete form.
#pragma once

#include "chart/editor/function_editors/period_function_editor.h"
#include "chart/series/statistical_functions.h"
#include "platform/ui/controls/ranges.h"
#include "platform/ui/controls/stdctrls.h"

class TRMSFuncEditor : public TGrafFunctionEditor {
  ZV_CLASS(TRMSFuncEditor)
public:
  explicit TRMSFuncEditor(TComponent* AOwner);

  void ApplyChanges() override;
  void LoadFunction() override;

protected:
  // Event handlers, wired in the constructor; each writes a control's change to the edited object.
  virtual void CBCompleteClick(TObject* Sender);

  // The form's controls, made in the constructor: check box "Complete R.M.S".
  TCheckBox* CBComplete;

  TRMSFunction* Function() const { return dynamic_cast<TRMSFunction*>(TheFunction); }
};

// Makes TRMSFuncEditor known by class name, so the editor can make it from a name; run by the editor's registration
// list, again harmlessly.
void RegisterRMSFuncEditorClasses();
