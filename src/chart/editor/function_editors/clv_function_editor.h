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
  virtual void CBVolumeChange(TObject* Sender);
  virtual void CBAccumulateClick(TObject* Sender);

  TLabel* Label1;
  TComboFlat* CBVolume;
  TCheckBox* CBAccumulate;

  TCLVFunction* Function() const { return dynamic_cast<TCLVFunction*>(TheFunction); }
};

void RegisterCLVFuncEditorClasses();
