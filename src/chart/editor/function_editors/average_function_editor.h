// The average function editor: the period options and whether null values count.
#pragma once

#include "chart/editor/function_editors/period_function_editor.h"
#include "chart/series/functions.h"
#include "platform/ui/controls/ranges.h"
#include "platform/ui/controls/stdctrls.h"

// The options of a TAverageGrafFunction, shown in the function source page (its EditorFormClassName names
// this form, on its "Options" tab); the series' function comes in Tag, nil while the series has none.
class TAverageFuncEditor : public TGrafFunctionEditor {
  ZV_CLASS(TAverageFuncEditor)
public:
  explicit TAverageFuncEditor(TComponent* AOwner);

  void ApplyChanges() override;
  void LoadFunction() override;

protected:
  virtual void CBNullsClick(TObject* Sender);

  // The form's controls, made in the constructor: check box "Include Null values".
  TCheckBox* CBNulls;

  // TheFunction as its own type; nil before the page made one.
  TAverageGrafFunction* Function() const { return dynamic_cast<TAverageGrafFunction*>(TheFunction); }
};

void RegisterAverageFuncEditorClasses();
