// The custom function editor: where the points an event computes start,
// their step and their number.
#pragma once

#include "chart/series/functions.h"
#include "platform/ui/application/forms.h"
#include "platform/ui/controls/stdctrls.h"

class TCustomFunctionEditor : public TForm {
  ZV_CLASS(TCustomFunctionEditor)
public:
  explicit TCustomFunctionEditor(TComponent* AOwner);

protected:
  // Event handlers, wired in the constructor: FormShow takes the edited object from Tag and fills the controls; the
  // others write a control's change to it.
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

  TCustomGrafFunction* FFunction = nullptr;
  bool FLoading = false;
};

// Makes TCustomFunctionEditor known by class name, so the editor can make it from a name; run by the editor's
// registration list, again harmlessly.
void RegisterCustomFunctionEditorClasses();
