// The moving average function editor: period and weighting.
#pragma once

#include "chart/core/editor_controls.h"
#include "chart/editor/pages/base_function_editor.h"
#include "chart/series/statistical_functions.h"
#include "platform/ui/controls/ranges.h"
#include "platform/ui/controls/stdctrls.h"

class TMovAveFuncEditor : public TBaseFunctionEditor {
  ZV_CLASS(TMovAveFuncEditor)
public:
  explicit TMovAveFuncEditor(TComponent* AOwner);

  void ApplyChanges() override;
  void LoadFunction() override;

protected:
  // Event handlers, wired in the constructor; each writes a control's change to the edited object.
  virtual void Edit1Change(TObject* Sender);
  virtual void CBStyleChange(TObject* Sender);

  // The form's controls, made in the constructor: box "Period"; list "Average".
  TLabel* Label1;
  TEdit* Edit1;
  TUpDown* UpDown1;
  TLabel* Label2;
  TComboFlat* CBStyle;

  TMovingAverageFunction* Function() const { return dynamic_cast<TMovingAverageFunction*>(TheFunction); }
};

// Makes TMovAveFuncEditor known by class name, so the editor can make it from a name; run by the editor's registration
// list, again harmlessly.
void RegisterMovAveFuncEditorClasses();
