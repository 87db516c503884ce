// The histograms window: per histogram its data kind, range and step,
// wavelengths (or diffractometer constants or detector angle), zero, ratio,
// polarisation, corrections, peak base width, weighting, background model
// with its terms or points, and excluded regions, with the vary boxes that
// make them refined parameters. Created once at start-up, shown by the main
// window's Histograms command. The page's values reach the model only when
// the page is saved (OK, a confirmed tab change or close).
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "app/common/pagelist.h"
#include "app/common/startupwindow.h"
#include "app/editors/pagefields.h"
#include "app/editors/typedvalues.h"
#include "model/profiles.h"
#include "platform/ui/application/forms.h"
#include "platform/ui/controls/pages.h"
#include "platform/ui/controls/spinedit.h"
#include "platform/ui/controls/stdctrls.h"

class TInstrumentNo;
class THistogram;
class TPlusStringGrid;
class TTBPopupMenu;
class TTBItem;
class TTBSubmenuItem;
class TDeleteCommand;
class TRemovalConsent;
struct TDoomed;

// The window described at the top of this file; its one instance is HistogramForm.
class THistogramForm : public TForm {
  ZV_CLASS(THistogramForm)
public:
  explicit THistogramForm(TComponent* AOwner);
  ~THistogramForm() override;

  // Page routines.
  void UpdateForm();
  void UpdateHistogram();
  // Page to model; false, with the model untouched, when a value is refused.
  bool SaveHistogram();
  // Whether every value of the page reads as SaveHistogram reads it; a
  // message names the first that does not. Nothing is stored.
  bool CheckPage();
  // The page shows the model again (the same histogram): what it held
  // unconfirmed is dropped.
  void ShowModel();
  // What the user changed on the page since it showed the model; the page
  // is left as it is.
  TTypedValues Unconfirmed();
  // The page shows the model with the changes (Unconfirmed) over it.
  void PutUnconfirmed(const TTypedValues& Changes);
  void Setcomboboxes(THistogramJob Kind);
  THistogramJob Getcomboboxes() const;
  // The histogram the menu acts on: the tab it was opened on, else the one shown.
  int MenuHistogram() const;
  bool Dirty() const { return FDirty; }
  // The histogram shown (1-based).
  int Shown() const { return TabControl1->TabIndex() + 1; }

  TTabControl* TabControl1;
  TComboBox* cbType;
  TComboBox* cbCalc;
  TEdit* HistogramSCaleEdit;
  TCheckBox* HistogramScaleCheckBox;
  TEdit* ThetaMinEdit;
  TEdit* ThetaMaxEdit;
  TEdit* ThetaStepEdit;
  TLabel* LabelWave1;
  TEdit* Wave1Edit;
  TCheckBox* CheckBoxWave1;
  TLabel* LabelWave2;
  TEdit* Wave2Edit;
  TCheckBox* CheckBoxWave2;
  TEdit* ZeroEdit;
  TCheckBox* CheckBoxZero;
  TLabel* LabelRatio;
  TEdit* RatioEdit;
  TEdit* BWEdit;
  TEdit* EditWEIDS;
  TLabel* LabelPol;
  TEdit* PolEdit;
  TLabel* LabelDisplacement;
  TEdit* edSampleDisplacement;
  TCheckBox* cbSampleDisplacement;
  TCheckBox* CheckBoxIllumination;
  TComboBox* BackgroundComboBox;
  TLabel* LabelOffset;
  TEdit* edOffset;
  TComboBox* cbBackTerms;
  TPlusStringGrid* BackGrid;
  TLabel* LabelCycles;
  TSpinEdit* seNCycles;
  TLabel* LabelSteps;
  TSpinEdit* seNStep;
  TPlusStringGrid* IntBackGrid;
  TPlusStringGrid* ExcludedGrid;
  TButton* ButtonOK;
  TButton* ButtonCancel;
  TButton* ButtonHelp;
  TButton* ButtonSpec;
  TButton* ButtonForm;
  TTBPopupMenu* PopupMenu1;
  TTBItem* Cut1;
  TTBItem* Copy1;
  TTBItem* Paste1;
  TTBItem* NewHistogram1;
  TTBItem* DeleteHistogram1;
  TTBSubmenuItem* UseInstrument1;

  // Handlers.
  void FormShow(TObject* Sender);
  void FormCloseQuery(TObject* Sender, bool& CanClose);
  void TabControl1Changing(TObject* Sender, bool& AllowChange);
  void TabControl1Change(TObject* Sender);
  void cbTypeChange(TObject* Sender);
  void BackgroundComboBoxChange(TObject* Sender);
  void cbBackTermsChange(TObject* Sender);
  void DirtyHistogram(TObject* Sender);
  void ButtonOKClick(TObject* Sender);
  void ButtonCancelClick(TObject* Sender);
  void ButtonSpecClick(TObject* Sender);
  void ButtonFormClick(TObject* Sender);
  void UseInstrumentClick(TInstrumentNo Preset);
  void PopupMenu1Popup(TObject* Sender);
  void NewHistogram1Click(TObject* Sender);
  void Copy1Click(TObject* Sender);
  void Paste1Click(TObject* Sender);

  // The background kind codes of BackgroundComboBox's items.
  static int BackgroundCode(int Item);
  static int BackgroundItem(int Code);

private:
  // What Delete and Cut take (deletecommands.h), and the delete they alone
  // reach once the user let it go; true when it went.
  TDoomed HistogramDoomed(int n) const;
  bool DeleteHistogram(int n, const TRemovalConsent& Asked);
  // The tab the menu was opened on shown, as a click on it shows it; false
  // when the page shown may not be left.
  bool ShowMenuTab();
  // After a command on another histogram (deleted): the tabs anew, the page
  // kept on its own histogram wherever it went (FollowPage, pagefields.h).
  void FollowPage();
  // The scale's box as histogram h has it: the first is the others' scale, 1.
  void ShowScale(const THistogram& H, int h);
  // The histogram the page was filled from.
  TPageObject FPage;
  TDeleteCommand* FDeleteHistogram = nullptr;
  TDeleteCommand* FCutHistogram = nullptr;
  int FMenuTab = -1;  // the tab the menu was opened on (-1: none)
  void FormDeactivate(TObject* Sender);
  void FormClose(TObject* Sender, TCloseAction& Action);
  // Grid rows and labels for n terms of the chosen background.
  void LayoutBackGrid(int Code, int Terms);
  void FillBackGrid(THistogram* H, int Code, int Terms, int Precision);
  void FillPointsGrid(THistogram* H);
  void FillRegionsGrid(THistogram* H);
  void ShowBackgroundControls(int Code);
  int Terms() const;
  // Asks "Keep Changes?" for a dirty page: true when the page may be left.
  bool LeavePage(bool AlwaysAsk);
  // SaveHistogram, or with Store false CheckPage.
  bool StorePage(bool Store);
  // The OK and the Yes of the page's own question: an edit the model
  // refuses now is taken back.
  bool ConfirmPage();
  // The page as it showed the model.
  TTypedValues FShown;
  // The model's excluded regions, background points and scattering entries
  // the page was filled with, by place, and those asked away: the save
  // removes from the model only these. A row emptied, or a kind of
  // radiation that cannot use the entries, is asked about at the save
  // (FEmptiedRows, FOtherRadiation); No keeps the page unsaved.
  TPageList<int> FRegionsOnPage, FPointsOnPage, FEntriesOnPage;
  TDeleteCommand* FEmptiedRows = nullptr;
  TDeleteCommand* FOtherRadiation = nullptr;
  // What they ask about, set by the save before it asks.
  std::vector<int> FEmptiedRegions, FEmptiedPoints;
  std::string FRadiationQuestion;

  bool FDirty = false;
  bool FLoading = false;
  int FRowHeight = 16;
  std::unique_ptr<THistogram> FClipboard;
  int FClipboardBackgroundItem = 0;
  bool FCopied = false;  // the last Copy took the page
};

// Made on the application at its first need (startupwindow.h).
extern TStartUpWindow<THistogramForm> HistogramForm;
