// The ADX function editor: its period and the pens of its up and down lines.
#pragma once

#include "chart/editor/attribute_editors/pen_dialog.h"
#include "chart/series/financial.h"
#include "platform/ui/application/forms.h"
#include "platform/ui/controls/ranges.h"

class TADXFuncEditor : public TForm {
  ZV_CLASS(TADXFuncEditor)
public:
  explicit TADXFuncEditor(TComponent* AOwner);

protected:
  virtual void FormShow(TObject* Sender);
  virtual void FormCloseQuery(TObject* Sender, bool& CanClose);
  virtual void EPeriodChange(TObject* Sender);

  TLabel* Label1;
  TEdit* EPeriod;
  TUpDown* UDPeriod;
  TButtonPen* BUp;
  TButtonPen* BDown;

  TADXFunction* FFunction = nullptr;
  bool FLoading = false;
};

void RegisterADXFuncEditorClasses();
