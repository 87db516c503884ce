// The Bollinger bands editor: period, exponential average, deviation and the band pens.
#pragma once

#include "chart/editor/attribute_editors/pen_dialog.h"
#include "chart/editor/pages/base_function_editor.h"
#include "chart/series/statistical_functions.h"
#include "platform/ui/controls/ranges.h"
#include "platform/ui/controls/stdctrls.h"

// The options of a TBollingerFunction, shown in the function source page (its EditorFormClassName names
// this form, on its "Options" tab); the series' function comes in Tag, nil while the series has none.
class TBollingerFuncEditor : public TBaseFunctionEditor {
  ZV_CLASS(TBollingerFuncEditor)
public:
  explicit TBollingerFuncEditor(TComponent* AOwner);

  void ApplyChanges() override;
  void LoadFunction() override;

protected:
  virtual void ENumChange(TObject* Sender);
  virtual void CheckBox1Click(TObject* Sender);
  virtual void Edit1Change(TObject* Sender);

  // The form's controls, made in the constructor: boxes "Period", "Deviation"; check box "Exponential"; buttons
  // "Upper", "Lower".
  TLabel* Label1;
  TEdit* ENum;
  TUpDown* UpDown1;
  TCheckBox* CheckBox1;
  TLabel* Label2;
  TEdit* Edit1;
  TButtonPen* ButtonPen1;
  TButtonPen* ButtonPen2;

  // TheFunction as its own type; nil before the page made one.
  TBollingerFunction* Function() const { return dynamic_cast<TBollingerFunction*>(TheFunction); }
};

void RegisterBollingerFuncEditorClasses();
