// The exponential average function editor: its weight.
#pragma once

#include "chart/editor/pages/base_function_editor.h"
#include "chart/series/statistical_functions.h"
#include "platform/ui/controls/ranges.h"
#include "platform/ui/controls/stdctrls.h"

class TExpAveFuncEditor : public TBaseFunctionEditor {
  ZV_CLASS(TExpAveFuncEditor)
public:
  explicit TExpAveFuncEditor(TComponent* AOwner);

  void ApplyChanges() override;
  void LoadFunction() override;

protected:
  virtual void Edit1Change(TObject* Sender);

  TLabel* Label1;
  TEdit* Edit1;

  TExpAverageFunction* Function() const { return dynamic_cast<TExpAverageFunction*>(TheFunction); }
};

void RegisterExpAveFuncEditorClasses();
