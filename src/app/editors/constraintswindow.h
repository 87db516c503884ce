// The constraints window: the model's refined parameters listed by kind in
// three lists; one dragged onto the left column starts a constraint, those
// dragged onto the right column are tied to it with a typed ratio. OK
// rebuilds the model's refinement set from what the window shows; Cancel
// leaves it as it was.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "app/common/pagelist.h"
#include "app/common/startupwindow.h"
#include "model/rietclass.h"
#include "platform/ui/application/forms.h"
#include "platform/ui/controls/stdctrls.h"
#include "platform/ui/lists/grids.h"
#include "platform/ui/lists/lists.h"

class TTBPopupMenu;
class TTBItem;
class TDeleteCommand;
struct TDoomed;

// The window described at the top of this file; its one instance is ConstraintForm.
class TConstraintForm : public TForm {
  ZV_CLASS(TConstraintForm)
public:
  explicit TConstraintForm(TComponent* AOwner);
  ~TConstraintForm() override;

  void UpdateForm();
  // Lists every refined parameter and every constraint's second member by kind.
  void ShowVars();
  // One row per constraint in the two grids.
  void ShowCons();
  void ClearForm();

  void FormShow(TObject* Sender);
  void FormClose(TObject* Sender, TCloseAction& Action);
  // Rebuilds the refinement set and closes; a ratio that is no number is
  // refused with a message, and then nothing changes.
  void ButtonOKClick(TObject* Sender);
  // Whether the window holds constraints built, deleted or a ratio typed
  // since it showed the model.
  bool Dirty() const;
  // Rebuilds the refinement set from what the window shows and shows the
  // model again: false (nothing changed) when a ratio is no number or the
  // model may not change now. A set that refines and ties what the model's
  // does leaves the model as it is: the same ties under other numbers
  // would change the file's refinement codes.
  bool SaveConstraints();
  // Whether every ratio shown is a number; a message names the first that
  // is not. Nothing is stored.
  bool CheckPage();
  // The window shows the model's refinement set again: what it held
  // unconfirmed is dropped.
  void ShowModel() { UpdateForm(); }
  void ButtonCancelClick(TObject* Sender);
  void ButtonHelpClick(TObject* Sender);
  void StringGrid1Click(TObject* Sender);
  void StringGrid2Click(TObject* Sender);
  void StringGrid1DragOver(TObject* Sender, TObject* Source, int X, int Y, TDragState State, bool& Accept);
  void StringGrid2DragOver(TObject* Sender, TObject* Source, int X, int Y, TDragState State, bool& Accept);
  void StringGrid1DragDrop(TObject* Sender, TObject* Source, int X, int Y);
  void StringGrid2DragDrop(TObject* Sender, TObject* Source, int X, int Y);
  void PopupMenu1Popup(TObject* Sender);
  // A right click on either grid: the menu acts on the constraint row
  // clicked (selected in both grids unless it is in the selection already),
  // and on no row when it was opened outside the rows.
  void GridRightClick(TStringGrid* Grid, int X, int Y);

  // Constraint rows shown (the header not counted).
  int FirstRows() const { return static_cast<int>(FFirst.size()); }
  int SecondRows() const { return static_cast<int>(FSecond.size()); }

  TListBox* ListBoxGlobal;
  TListBox* ListBoxPhase;
  TListBox* ListBoxSample;
  TStringGrid* StringGrid1;
  TStringGrid* StringGrid2;
  TLabel* Labelvar;
  TLabel* Labelcon;
  TButton* ButtonOK;
  TButton* ButtonCancel;
  TButton* ButtonHelp;
  TTBPopupMenu* PopupMenu1;
  TTBItem* DeleteConstraint1;

private:
  void FormDeactivate(TObject* Sender);
  TListBox* ListOfKind(int Kind);
  std::vector<TParameter>& ItemsOf(TListBox* List);
  void AddToList(const TParameter& P, const std::string& Text);
  bool IsList(TObject* Source) const;
  void SetMultiSelect(bool On);
  // Sets a grid's rows as constraints + the header.
  static void SetRows(TStringGrid* Grid, int Constraints);
  void AppendRow(TStringGrid* Grid, std::vector<TParameter>& Members, const TParameter& P, const std::string& Text);
  void DeleteRow(int Row);
  bool Listed(const TParameter& P) const;
  // SaveConstraints, or with Store false CheckPage.
  bool StoreConstraints(bool Store);
  bool UsedInRows(const TParameter& P) const;
  // The constraint rows the menu acts on (the selection, within the rows).
  void MenuRows(int& Top, int& Bottom) const;
  TDoomed RowsDoomed() const;
  // Removes the selected constraint rows once the user let them go; their
  // members go back into the lists (unless listed already or used by
  // another row), so they stay refined.
  void DeleteRows(const TRemovalConsent& Asked);
  // The totals below the columns, from what the window shows.
  void ShowTotals();
  TDeleteCommand* FDeleteConstraint = nullptr;

  std::vector<TParameter> FGlobal, FPhase, FSample;
  std::vector<TParameter> FFirst, FSecond;
  // The model's constraints the page was filled with, by their two
  // members, and those Delete Constraint took off: the save removes from
  // the model only these.
  using TTie = std::pair<TParamAddress, TParamAddress>;
  TPageList<TTie> FTiesOnPage;
  // A drop or a delete since the model was shown; the ratio texts as the
  // window put them in, to tell a typed one.
  bool FEdited = false;
  std::vector<std::string> FRatios;
  bool FMenuOnRow = true;  // the grids' menu was opened on a constraint row
};

// Made on the application at its first need (startupwindow.h).
extern TStartUpWindow<TConstraintForm> ConstraintForm;
