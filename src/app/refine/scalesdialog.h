// The modal dialog that sets where the pattern plot puts its reflection
// markers and difference line (the four PlotScales numbers).
#pragma once

#include "app/common/startupwindow.h"
#include "platform/ui/application/forms.h"
#include "platform/ui/controls/spinedit.h"
#include "platform/ui/controls/stdctrls.h"

// The window described at the top of this file; its one instance is FormSetScales.
class TFormSetScales : public TForm {
  ZV_CLASS(TFormSetScales)
public:
  explicit TFormSetScales(TComponent* AOwner);
  ~TFormSetScales() override;

  TSpinEdit* sehklmarkerspos;
  TSpinEdit* sehklmarkerheight;
  TSpinEdit* sedifferencepos;
  TSpinEdit* seHKLseparation;
  TButton* btOK;
  TButton* btCancel;

  // Loads the four values from PlotScales.
  void FormShow(TObject* Sender);
  // Stores them (OK only).
  void btOKClick(TObject* Sender);
};

// Made on the application at its first need (startupwindow.h).
extern TStartUpWindow<TFormSetScales> FormSetScales;
