// The close location value editor: the volume series it reads and accumulation.
#pragma once

#include "chart/core/editor_controls.h"
#include "chart/editor/pages/base_function_editor.h"
#include "chart/series/financial.h"
#include "platform/ui/controls/ranges.h"
#include "platform/ui/controls/stdctrls.h"

class TCLVFuncEditor : public TBaseFunctionEditor {
  ZV_CLASS(TCLVFuncEditor)
public:
  explicit TCLVFuncEditor(TComponent* AOwner);

  void ApplyChanges() override;
  void LoadFunction() override;

protected:
  // Event handlers, wired in the constructor; each writes a control's change to the edited object.
  virtual void CBVolumeChange(TObject* Sender);
  virtual void CBAccumulateClick(TObject* Sender);

  // The form's controls, made in the constructor: list "Volume series"; check box "Accumulate".
  TLabel* Label1;
  TComboFlat* CBVolume;
  TCheckBox* CBAccumulate;

  TCLVFunction* Function() const { return dynamic_cast<TCLVFunction*>(TheFunction); }
};

// Makes TCLVFuncEditor known by class name, so the editor can make it from a name; run by the editor's registration
// list, again harmlessly.
void RegisterCLVFuncEditorClasses();
