// The exponential average function editor: its weight.
#pragma once

#include "chart/editor/pages/base_function_editor.h"
#include "chart/series/statistical_functions.h"
#include "platform/ui/controls/ranges.h"
#include "platform/ui/controls/stdctrls.h"

// The options of a TExpAverageFunction, shown in the function source page (its EditorFormClassName names
// this form, on its "Options" tab); the series' function comes in Tag, nil while the series has none.
class TExpAveFuncEditor : public TBaseFunctionEditor {
  ZV_CLASS(TExpAveFuncEditor)
public:
  explicit TExpAveFuncEditor(TComponent* AOwner);

  void ApplyChanges() override;
  void LoadFunction() override;

protected:
  virtual void Edit1Change(TObject* Sender);

  // The form's controls, made in the constructor: box "Weight".
  TLabel* Label1;
  TEdit* Edit1;

  // TheFunction as its own type; nil before the page made one.
  TExpAverageFunction* Function() const { return dynamic_cast<TExpAverageFunction*>(TheFunction); }
};

void RegisterExpAveFuncEditorClasses();
