// The options editor of functions calculated over periods: all points,
// every number of points or every range of X, aligned at the first, centre
// or last point.
#pragma once

#include "chart/core/editor_controls.h"
#include "chart/editor/pages/base_function_editor.h"
#include "platform/ui/controls/stdctrls.h"

// The options of a TGrafFunction (also the base of the other period functions' editors), shown in the function source
// page (its EditorFormClassName names
// this form, on its "Options" tab); the series' function comes in Tag, nil while the series has none.
class TGrafFunctionEditor : public TBaseFunctionEditor {
  ZV_CLASS(TGrafFunctionEditor)
public:
  explicit TGrafFunctionEditor(TComponent* AOwner);

  void ApplyChanges() override;
  void LoadFunction() override;

  enum TStyleItem { siAllPoints, siNumberOfPoints, siRange };

protected:
  virtual void CBStyleChange(TObject* Sender);
  virtual void ENumChange(TObject* Sender);
  virtual void CBAlignChange(TObject* Sender);
  virtual void BChangeClick(TObject* Sender);
  void EnableControls();

  // The form's controls, made in the constructor: lists "Calculate using", "Alignment"; box "Number of points"; button
  // "Change".
  TLabel* Label2;
  TComboFlat* CBStyle;
  TLabel* Label3;
  TEdit* ENum;
  TButton* BChange;
  TLabel* Label1;
  TComboFlat* CBAlign;
};

void RegisterPeriodFunctionEditorClasses();
