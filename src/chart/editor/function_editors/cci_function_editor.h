// The commodity channel index editor: its constant and period.
#pragma once

#include "chart/editor/pages/base_function_editor.h"
#include "chart/series/financial.h"
#include "platform/ui/controls/ranges.h"
#include "platform/ui/controls/stdctrls.h"

class TCCIFuncEditor : public TBaseFunctionEditor {
  ZV_CLASS(TCCIFuncEditor)
public:
  explicit TCCIFuncEditor(TComponent* AOwner);

  void ApplyChanges() override;
  void LoadFunction() override;

protected:
  // Event handlers, wired in the constructor; each writes a control's change to the edited object.
  virtual void EConstChange(TObject* Sender);
  virtual void EPeriodChange(TObject* Sender);

  // The form's controls, made in the constructor: boxes "Constant", "Period".
  TLabel* Label1;
  TEdit* EConst;
  TLabel* Label2;
  TEdit* EPeriod;
  TUpDown* UDPeriod;

  TCCIFunction* Function() const { return dynamic_cast<TCCIFunction*>(TheFunction); }
};

// Makes TCCIFuncEditor known by class name, so the editor can make it from a name; run by the editor's registration
// list, again harmlessly.
void RegisterCCIFuncEditorClasses();
