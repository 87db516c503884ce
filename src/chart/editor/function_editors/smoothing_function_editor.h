// The smoothing function editor: interpolation and the factor of points.
#pragma once

#include "chart/editor/pages/base_function_editor.h"
#include "chart/series/spline.h"
#include "platform/ui/controls/ranges.h"
#include "platform/ui/controls/stdctrls.h"

// The options of a TSmoothingFunction, shown in the function source page (its EditorFormClassName names
// this form, on its "Options" tab); the series' function comes in Tag, nil while the series has none.
class TSmoothFuncEditor : public TBaseFunctionEditor {
  ZV_CLASS(TSmoothFuncEditor)
public:
  explicit TSmoothFuncEditor(TComponent* AOwner);

  void ApplyChanges() override;
  void LoadFunction() override;

protected:
  virtual void CBInterpClick(TObject* Sender);
  virtual void Edit1Change(TObject* Sender);

  // The form's controls, made in the constructor: check box "Interpolate"; box "Factor".
  TCheckBox* CBInterp;
  TLabel* Label1;
  TEdit* Edit1;
  TUpDown* UpDown1;

  // TheFunction as its own type; nil before the page made one.
  TSmoothingFunction* Function() const { return dynamic_cast<TSmoothingFunction*>(TheFunction); }
};

void RegisterSmoothFuncEditorClasses();
