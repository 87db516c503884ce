// The on-balance volume editor: the volume series it reads.
#pragma once

#include "chart/core/editor_controls.h"
#include "chart/editor/pages/base_function_editor.h"
#include "chart/series/financial.h"
#include "platform/ui/controls/ranges.h"
#include "platform/ui/controls/stdctrls.h"

class TOBVFuncEditor : public TBaseFunctionEditor {
  ZV_CLASS(TOBVFuncEditor)
public:
  explicit TOBVFuncEditor(TComponent* AOwner);

  void ApplyChanges() override;
  void LoadFunction() override;

protected:
  virtual void CBVolumeChange(TObject* Sender);

  TLabel* Label1;
  TComboFlat* CBVolume;

  TOBVFunction* Function() const { return dynamic_cast<TOBVFunction*>(TheFunction); }
};

void RegisterOBVFuncEditorClasses();
