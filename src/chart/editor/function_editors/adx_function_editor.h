// The ADX function editor: its period and the pens of its up and down lines.
#pragma once

#include "chart/editor/attribute_editors/pen_dialog.h"
#include "chart/series/financial.h"
#include "platform/ui/application/forms.h"
#include "platform/ui/controls/ranges.h"

// The options of a TADXFunction, shown in the function source page (its EditorFormClassName names
// this form, on its "Options" tab); the series' function comes in Tag, nil while the series has none.
class TADXFuncEditor : public TForm {
  ZV_CLASS(TADXFuncEditor)
public:
  explicit TADXFuncEditor(TComponent* AOwner);

protected:
  // Event handlers, wired in the constructor: FormShow takes the function from Tag and fills the controls; a change
  // enables the host page's Apply; FormCloseQuery (the page's apply) makes the function if need be and stores them.
  virtual void FormShow(TObject* Sender);
  virtual void FormCloseQuery(TObject* Sender, bool& CanClose);
  virtual void EPeriodChange(TObject* Sender);

  // The form's controls, made in the constructor: box "Period"; buttons "Up", "Down".
  TLabel* Label1;
  TEdit* EPeriod;
  TUpDown* UDPeriod;
  TButtonPen* BUp;
  TButtonPen* BDown;

  // The function edited (from Tag, or made on apply), and FLoading while the controls are filled.
  TADXFunction* FFunction = nullptr;
  bool FLoading = false;
};

void RegisterADXFuncEditorClasses();
