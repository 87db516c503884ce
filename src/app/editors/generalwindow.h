// The general window: the refinement-wide settings of the one model (title,
// output options, cycles and data reading, bond-distance range, damping
// factors and limits, strategy). It has no pages: OK stores everything
// (after every number was read), Cancel keeps the model as it was.
#pragma once

#include <initializer_list>
#include <map>
#include <string>

#include "app/common/startupwindow.h"
#include "app/editors/typedvalues.h"
#include "platform/ui/application/forms.h"
#include "platform/ui/controls/radio.h"
#include "platform/ui/controls/spinedit.h"
#include "platform/ui/controls/stdctrls.h"

// The window described at the top of this file; its one instance is GeneralForm.
class TGeneralForm : public TForm {
  ZV_CLASS(TGeneralForm)
public:
  explicit TGeneralForm(TComponent* AOwner);
  ~TGeneralForm() override;

  // Fills the controls from the model (nothing without one).
  void UpdateForm();
  // Stores the controls in the model and closes; a number that does not
  // convert is refused with a message naming its field, and then nothing
  // is stored and the window stays.
  void Button1Click(TObject* Sender);
  void Button2Click(TObject* Sender);
  void Button3Click(TObject* Sender);
  // Marks the loaded model changed (not while the controls are filled).
  void DirtyGeneral(TObject* Sender);
  // Before the model is written while the window shows edits not yet
  // confirmed: they are stored as OK stores them, and the window stays.
  // False when a number is refused (with its message; nothing is stored).
  bool TakeEdits();
  // Whether the window holds edits not yet stored.
  bool Edited() const { return FEdited; }
  // Whether every number reads as OK reads it; a message names the first
  // that does not. Nothing is stored.
  bool CheckPage();
  // The window shows the model again: its edits are dropped.
  void ShowModel() { UpdateForm(); }
  // What the user changed since the window showed the model; the window is
  // left as it is.
  TTypedValues Unconfirmed();
  // The window shows the model with the changes (Unconfirmed) over it.
  void PutUnconfirmed(const TTypedValues& Changes);
  // Stores what the window shows, as OK does, shown or not; false when a
  // number is refused (with its message) or the model may not change now.
  bool StoreEdits();

  TEdit* TitleEdit;
  TCheckBox* IOTCheckBox;
  TCheckBox* IPLCheckBox;
  TCheckBox* IPCCheckBox;
  TCheckBox* MATCheckBox;
  TCheckBox* LST1CheckBox;
  TCheckBox* LST2CheckBox;
  TCheckBox* LST3CheckBox;
  TCheckBox* IPL1CheckBox;
  TComboBox* cbPlotFile;
  TComboBox* cbFourierfile;
  TCheckBox* cbRecy;
  TSpinEdit* NCyclesSpinEdit;
  TCheckBox* LSyncCheckBox;
  TCheckBox* SepCheckBox;
  TCheckBox* IPREFCheckBox;
  TComboBox* cbReadFormat;
  TCheckBox* cbThermal;
  TEdit* RminEdit;
  TEdit* RmaxEdit;
  TEdit* EPSEdit;
  TEdit* Rel1Edit;
  TEdit* Rel2Edit;
  TEdit* Rel3Edit;
  TEdit* Rel4Edit;
  TEdit* AsymLimitEdit;
  TEdit* FFLimitEdit;
  TComboBox* cbStrategy;
  TEdit* edMarquardt;
  TButton* Button1;
  TButton* Button2;
  TButton* Button3;

private:
  void FormShow(TObject* Sender);
  void FormClose(TObject* Sender, TCloseAction& Action);
  void FormDeactivate(TObject* Sender);
  bool FLoading = false;
  bool FEdited = false;  // since the controls were filled or stored
  // OK's storing; with Store false only every number is read.
  bool StoreChanges(bool Store);
  // The window as it showed the model.
  TTypedValues FShown;
  // The caption of each number's edit, for the message that refuses it.
  std::map<TEdit*, std::string> FFieldNames;
};

// Made on the application at its first need (startupwindow.h).
extern TStartUpWindow<TGeneralForm> GeneralForm;
