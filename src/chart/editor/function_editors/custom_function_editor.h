// The custom function editor: where the points an event computes start,
// their step and their number.
#pragma once

#include "chart/series/functions.h"
#include "platform/ui/application/forms.h"
#include "platform/ui/controls/stdctrls.h"

// The options of a TCustomGrafFunction, shown in the function source page (its EditorFormClassName names
// this form, on its "Options" tab); the series' function comes in Tag, nil while the series has none.
class TCustomFunctionEditor : public TForm {
  ZV_CLASS(TCustomFunctionEditor)
public:
  explicit TCustomFunctionEditor(TComponent* AOwner);

protected:
  // Event handlers, wired in the constructor: FormShow takes the function from Tag and fills the controls; a change
  // enables the host page's Apply; FormCloseQuery (the page's apply) makes the function if need be and stores them.
  virtual void FormShow(TObject* Sender);
  virtual void FormCloseQuery(TObject* Sender, bool& CanClose);
  virtual void EStartChange(TObject* Sender);

  // The form's controls, made in the constructor: boxes "Start X", "Step", "Num. points".
  TLabel* Label1;
  TEdit* EStart;
  TLabel* Label2;
  TEdit* EStep;
  TLabel* Label3;
  TEdit* ENum;

  // The function edited (from Tag, or made on apply), and FLoading while the controls are filled.
  TCustomGrafFunction* FFunction = nullptr;
  bool FLoading = false;
};

void RegisterCustomFunctionEditorClasses();
