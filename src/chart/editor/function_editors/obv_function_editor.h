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
  // Event handlers, wired in the constructor; each writes a control's change to the edited object.
  virtual void CBVolumeChange(TObject* Sender);

  // The form's controls, made in the constructor: list "Volume series".
  TLabel* Label1;
  TComboFlat* CBVolume;

  TOBVFunction* Function() const { return dynamic_cast<TOBVFunction*>(TheFunction); }
};

// Makes TOBVFuncEditor known by class name, so the editor can make it from a name; run by the editor's registration
// list, again harmlessly.
void RegisterOBVFuncEditorClasses();
