// The MACD function editor: its three periods and the pens of its lines.
#pragma once

#include "chart/editor/attribute_editors/pen_dialog.h"
#include "chart/editor/pages/base_function_editor.h"
#include "chart/series/financial.h"
#include "platform/ui/controls/ranges.h"
#include "platform/ui/controls/stdctrls.h"

// The options of a TMACDFunction, shown in the function source page (its EditorFormClassName names
// this form, on its "Options" tab); the series' function comes in Tag, nil while the series has none.
class TMACDFuncEditor : public TBaseFunctionEditor {
  ZV_CLASS(TMACDFuncEditor)
public:
  explicit TMACDFuncEditor(TComponent* AOwner);

  void ApplyChanges() override;
  void LoadFunction() override;

protected:
  virtual void ENumChange(TObject* Sender);
  virtual void Edit1Change(TObject* Sender);
  virtual void Edit2Change(TObject* Sender);

  // The form's controls, made in the constructor: boxes "Period 1", "Period 2", "Period 3"; buttons "Histogram",
  // "MACD", "Exp. Line".
  TLabel* Label1;
  TEdit* ENum;
  TUpDown* UpDown1;
  TLabel* Label2;
  TEdit* Edit1;
  TUpDown* UpDown2;
  TLabel* Label3;
  TEdit* Edit2;
  TUpDown* UpDown3;
  TButtonPen* BHistogram;
  TButtonPen* BMACD;
  TButtonPen* BMACDExp;

  // TheFunction as its own type; nil before the page made one.
  TMACDFunction* Function() const { return dynamic_cast<TMACDFunction*>(TheFunction); }
};

void RegisterMACDFuncEditorClasses();
