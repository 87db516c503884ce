// The commodity channel index editor: its constant and period.
#pragma once

#include "chart/editor/pages/base_function_editor.h"
#include "chart/series/financial.h"
#include "platform/ui/controls/ranges.h"
#include "platform/ui/controls/stdctrls.h"

// The options of a TCCIFunction, shown in the function source page (its EditorFormClassName names
// this form, on its "Options" tab); the series' function comes in Tag, nil while the series has none.
class TCCIFuncEditor : public TBaseFunctionEditor {
  ZV_CLASS(TCCIFuncEditor)
public:
  explicit TCCIFuncEditor(TComponent* AOwner);

  void ApplyChanges() override;
  void LoadFunction() override;

protected:
  virtual void EConstChange(TObject* Sender);
  virtual void EPeriodChange(TObject* Sender);

  // The form's controls, made in the constructor: boxes "Constant", "Period".
  TLabel* Label1;
  TEdit* EConst;
  TLabel* Label2;
  TEdit* EPeriod;
  TUpDown* UDPeriod;

  // TheFunction as its own type; nil before the page made one.
  TCCIFunction* Function() const { return dynamic_cast<TCCIFunction*>(TheFunction); }
};

void RegisterCCIFuncEditorClasses();
