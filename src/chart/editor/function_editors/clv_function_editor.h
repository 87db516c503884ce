// The close location value editor: the volume series it reads and accumulation.
#pragma once

#include "chart/core/editor_controls.h"
#include "chart/editor/pages/base_function_editor.h"
#include "chart/series/financial.h"
#include "platform/ui/controls/ranges.h"
#include "platform/ui/controls/stdctrls.h"

// The options of a TCLVFunction, shown in the function source page (its EditorFormClassName names
// this form, on its "Options" tab); the series' function comes in Tag, nil while the series has none.
class TCLVFuncEditor : public TBaseFunctionEditor {
  ZV_CLASS(TCLVFuncEditor)
public:
  explicit TCLVFuncEditor(TComponent* AOwner);

  void ApplyChanges() override;
  void LoadFunction() override;

protected:
  virtual void CBVolumeChange(TObject* Sender);
  virtual void CBAccumulateClick(TObject* Sender);

  // The form's controls, made in the constructor: list "Volume series"; check box "Accumulate".
  TLabel* Label1;
  TComboFlat* CBVolume;
  TCheckBox* CBAccumulate;

  // TheFunction as its own type; nil before the page made one.
  TCLVFunction* Function() const { return dynamic_cast<TCLVFunction*>(TheFunction); }
};

void RegisterCLVFuncEditorClasses();
