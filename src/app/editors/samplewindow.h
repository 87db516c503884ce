// The sample window: for one histogram and one phase at a time, the
// histogram's profile function and absorption, and the values of the
// (histogram, phase) sample: instrumental peak width, Lorentzian or mixing
// terms, asymmetry, time-of-flight terms, preferred orientation, absorption,
// extinction, anisotropic broadening and the broadening model, each with its
// vary box. "Plot FWHM" sends the width values to the peak width window.
// Created once at start-up, shown by the main window's Sample command. The
// page's values, the broadening model included, reach the model only when
// the page is saved.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "app/common/startupwindow.h"
#include "app/editors/typedvalues.h"
#include "platform/ui/application/forms.h"
#include "platform/ui/controls/pages.h"
#include "platform/ui/controls/radio.h"
#include "platform/ui/controls/stdctrls.h"

class TInstrumentNo;
class THistogram;
class TSample;
class TPlusStringGrid;
class TTBPopupMenu;
class TTBSubmenuItem;

// The window described at the top of this file; its one instance is FormSample.
class TFormSample : public TForm {
  ZV_CLASS(TFormSample)
public:
  explicit TFormSample(TComponent* AOwner);
  ~TFormSample() override;

  // What the main window's Sample command does: the profile and absorption
  // combos from histogram 1, then the window shows. Open already with
  // values typed and not stored, it only comes to the front, keeping them.
  void ShowFor(const THistogram& First);

  void UpdateForm();
  void UpdateSample();
  // Page to model; false, the model untouched, when a value is refused.
  bool SaveSample();
  // Whether every value of the page reads as SaveSample reads it; a message
  // names the first that does not. Nothing is stored.
  bool CheckPage();
  // The page shows the model again (the same histogram and phase): what it
  // held unconfirmed is dropped.
  void ShowModel();
  // What the user changed on the page since it showed the model; the page
  // is left as it is.
  TTypedValues Unconfirmed();
  // The page shows the model with the changes (Unconfirmed) over it.
  void PutUnconfirmed(const TTypedValues& Changes);
  void SetShape();
  bool Dirty() const { return FDirty; }
  int ShownHistogram() const { return TabControlSampleHist->TabIndex() + 1; }
  int ShownPhase() const { return TabControlSamplePhase->TabIndex() + 1; }

  TTabControl* TabControlSampleHist;
  TTabControl* TabControlSamplePhase;
  TComboBox* ProfileComboBox;
  TEdit* AbsorptionEdit;
  TComboBox* ComboBoxAbsorption;
  TGroupBox* GroupPeakShape;
  TLabel* LabelU;
  TLabel* LabelV;
  TLabel* LabelW;
  TEdit* UEdit;
  TEdit* VEdit;
  TEdit* WEdit;
  TCheckBox* UCheckBox;
  TCheckBox* VCheckBox;
  TCheckBox* WCheckBox;
  TLabel* LabelL1;
  TLabel* LabelL2;
  TLabel* LabelL3;
  TEdit* L1Edit;
  TEdit* L2Edit;
  TEdit* L3Edit;
  TCheckBox* L1CheckBox;
  TCheckBox* L2CheckBox;
  TCheckBox* L3CheckBox;
  TLabel* LabelAsym1;
  TEdit* Asym1Edit;
  TCheckBox* Asym1CheckBox;
  TLabel* LabelAsym2;
  TEdit* Asym2Edit;
  TCheckBox* Asym2CheckBox;
  std::array<TLabel*, 4> TOFLabels{};
  TEdit* a0Edit;
  TEdit* a1edit;
  TEdit* b0edit;
  TEdit* b1edit;
  TCheckBox* CheckBoxa0;
  TCheckBox* CheckBoxa1;
  TCheckBox* CheckBoxb0;
  TCheckBox* CheckBoxb1;
  TGroupBox* GroupPO;
  TComboBox* cbPO;
  TEdit* POEdit;
  TCheckBox* POCheckBox;
  TEdit* POHEdit;
  TEdit* POKEdit;
  TEdit* POLEdit;
  TGroupBox* GroupAbsorption;
  TLabel* LabelR;
  TEdit* REdit;
  TCheckBox* RCheckBox;
  TLabel* LabelPore;
  TEdit* PoreEdit;
  TCheckBox* PoreCheckBox;
  TLabel* LabelRough;
  TEdit* RoughEdit;
  TCheckBox* RoughCheckBox;
  TGroupBox* GroupExtinction;
  TEdit* ExtEdit;
  TCheckBox* ExtCheckBox;
  TComboBox* cbBroadening;
  TGroupBox* GroupSampleDependant;
  TEdit* UanisoEdit;
  TCheckBox* UanisoCheckBox;
  TEdit* UHEdit;
  TEdit* UKEdit;
  TEdit* ULEdit;
  TGroupBox* GroupDislocation;
  TPlusStringGrid* sgDislocation;
  std::array<TEdit*, 6> ProbEdits{};       // edProbG1, edProbL1, edProbG2, edProbL2, edProbG3, edProbL3
  std::array<TCheckBox*, 6> ProbChecks{};  // cbProbG1 .. cbProbL3 (types 28 .. 33)
  TButton* Button1;                        // OK
  TButton* Button2;                        // Cancel
  TButton* Button3;                        // Help
  TButton* Button4;                        // Plot FWHM
  TTBPopupMenu* PopupMenu1;
  TTBSubmenuItem* UseInstrument1;
  TTBSubmenuItem* UsePhase1;

  void FormShow(TObject* Sender);
  void FormCloseQuery(TObject* Sender, bool& CanClose);
  void TabChanging(bool HistogramRow, bool& AllowChange);
  void TabChange(bool HistogramRow);
  void ProfileComboBoxChange(TObject* Sender);
  void ComboBoxAbsorptionChange(TObject* Sender);
  void cbBroadeningChange(TObject* Sender);
  void DirtySample(TObject* Sender);
  void Button1Click(TObject* Sender);
  void Button4Click(TObject* Sender);
  void PopupMenu1Popup(TObject* Sender);
  void UseInstrumentClick(TInstrumentNo Preset);
  void UsePhaseClick(int Phase);

private:
  // The values of a sample into the page (no vary states).
  void ShowValues(const TSample& S);
  void ShowBroadening(int Model, const TSample& S);
  bool LeavePage(bool AlwaysAsk);
  // SaveSample, or with Store false CheckPage.
  bool StorePage(bool Store);
  // The OK and the Yes of the page's own question: an edit the model
  // refuses now is taken back.
  bool ConfirmPage();
  // Keeps the page as the model shows it (with the shown histogram's own
  // profile), to tell the user's changes from.
  void RememberShown();
  TTypedValues FShown;

  // The histogram and phase of the page, told apart from those that take
  // their numbers when one is deleted while the page is open.
  std::weak_ptr<const void> FPageHistogram, FPagePhase;
  // "Histogram2, phase "title"", as the page was filled.
  std::string FPageName;
  // Where the page's histogram and phase are now (1-based), 0 for one
  // deleted meanwhile.
  void FindPage(int& H, int& P) const;

  bool FDirty = false;
  bool FLoading = false;
};

// Made on the application at its first need (startupwindow.h).
extern TStartUpWindow<TFormSample> FormSample;
