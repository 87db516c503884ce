// The percentage volume oscillator editor: its two periods and the percentage form.
#pragma once

#include "chart/editor/pages/base_function_editor.h"
#include "chart/series/financial.h"
#include "platform/ui/controls/ranges.h"
#include "platform/ui/controls/stdctrls.h"

// The options of a TPVOFunction, shown in the function source page (its EditorFormClassName names
// this form, on its "Options" tab); the series' function comes in Tag, nil while the series has none.
class TPVOFuncEditor : public TBaseFunctionEditor {
  ZV_CLASS(TPVOFuncEditor)
public:
  explicit TPVOFuncEditor(TComponent* AOwner);

  void ApplyChanges() override;
  void LoadFunction() override;

protected:
  virtual void EPeriodChange(TObject* Sender);
  virtual void Edit1Change(TObject* Sender);
  virtual void CBPercentClick(TObject* Sender);

  // The form's controls, made in the constructor: boxes "Period 1", "Period 2"; check box "Percentage".
  TLabel* Label1;
  TEdit* EPeriod;
  TUpDown* UDPeriod;
  TLabel* Label2;
  TEdit* Edit1;
  TUpDown* UDPeriod2;
  TCheckBox* CBPercent;

  // TheFunction as its own type; nil before the page made one.
  TPVOFunction* Function() const { return dynamic_cast<TPVOFunction*>(TheFunction); }
};

void RegisterPVOFuncEditorClasses();
