// The on-balance volume editor: the volume series it reads.
#pragma once

#include "chart/core/editor_controls.h"
#include "chart/editor/pages/base_function_editor.h"
#include "chart/series/financial.h"
#include "platform/ui/controls/ranges.h"
#include "platform/ui/controls/stdctrls.h"

// The options of a TOBVFunction, shown in the function source page (its EditorFormClassName names
// this form, on its "Options" tab); the series' function comes in Tag, nil while the series has none.
class TOBVFuncEditor : public TBaseFunctionEditor {
  ZV_CLASS(TOBVFuncEditor)
public:
  explicit TOBVFuncEditor(TComponent* AOwner);

  void ApplyChanges() override;
  void LoadFunction() override;

protected:
  virtual void CBVolumeChange(TObject* Sender);

  // The form's controls, made in the constructor: list "Volume series".
  TLabel* Label1;
  TComboFlat* CBVolume;

  // TheFunction as its own type; nil before the page made one.
  TOBVFunction* Function() const { return dynamic_cast<TOBVFunction*>(TheFunction); }
};

void RegisterOBVFuncEditorClasses();
