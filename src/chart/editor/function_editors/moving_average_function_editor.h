// The moving average function editor: period and weighting.
#pragma once

#include "chart/core/editor_controls.h"
#include "chart/editor/pages/base_function_editor.h"
#include "chart/series/statistical_functions.h"
#include "platform/ui/controls/ranges.h"
#include "platform/ui/controls/stdctrls.h"

// The options of a TMovingAverageFunction, shown in the function source page (its EditorFormClassName names
// this form, on its "Options" tab); the series' function comes in Tag, nil while the series has none.
class TMovAveFuncEditor : public TBaseFunctionEditor {
  ZV_CLASS(TMovAveFuncEditor)
public:
  explicit TMovAveFuncEditor(TComponent* AOwner);

  void ApplyChanges() override;
  void LoadFunction() override;

protected:
  virtual void Edit1Change(TObject* Sender);
  virtual void CBStyleChange(TObject* Sender);

  // The form's controls, made in the constructor: box "Period"; list "Average".
  TLabel* Label1;
  TEdit* Edit1;
  TUpDown* UpDown1;
  TLabel* Label2;
  TComboFlat* CBStyle;

  // TheFunction as its own type; nil before the page made one.
  TMovingAverageFunction* Function() const { return dynamic_cast<TMovingAverageFunction*>(TheFunction); }
};

void RegisterMovAveFuncEditorClasses();
