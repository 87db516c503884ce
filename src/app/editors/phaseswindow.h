// The phases window: one tab per phase of the model, each page showing the
// phase's title, calculation method, space group, cell, scale, overall
// thermal factor, Z and its atoms in a grid, with a vary box beside every
// refinable value. The page is copied into the model only when it is saved
// (OK, a confirmed tab change or close); until then the model is untouched,
// atom constraints made by dragging one value onto another included.
//
// Atom rows may be moved, inserted and deleted; the grid remembers which
// atom of the model each row came from, so that saving carries refinement
// flags and constraints along with their atoms. The save writes the
// difference: an atom leaves the model only when a command of the page took
// its row off after the user's Yes (FAtomsOnPage).
//
// The import and export commands of the two pop-up menus are in
// phaseswindow_import.cpp.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/common/deletecommands.h"
#include "app/common/pagelist.h"
#include "app/common/startupwindow.h"
#include "app/components/atomcolumns.h"
#include "app/editors/pagefields.h"
#include "app/editors/typedvalues.h"
#include "model/crystal.h"
#include "platform/ui/application/forms.h"
#include "platform/ui/controls/pages.h"
#include "platform/ui/controls/stdctrls.h"
#include "platform/ui/controls/typednumbers.h"
#include "platform/ui/dialogs/commondialogs.h"

class TPopupMenu;
class TTBPopupMenu;
class TTBItem;
class TTBCustomItem;
class TAtom;
class TPhase;
class TRietveld;
class TDeleteCommand;

// The atom grid (app/components/atomgrid.h): a string grid that follows its
// rows' origins through moves, insertions and deletions. A row's origin is
// the model's number of the atom it was filled from, or a negative mark of
// its own for a row added since. The window reaches it through the Grid...
// routines below, so that its own unit need not read the grid's headers.
class TAtomGrid;

// The window described at the top of this file; its one instance is PhaseForm.
class TPhaseForm : public TForm {
  ZV_CLASS(TPhaseForm)
public:
  explicit TPhaseForm(TComponent* AOwner);
  ~TPhaseForm() override;

  TTabControl* TabControl1;
  TEdit* PhaseTitleEdit;
  TComboBox* cbCalcMethod;
  TCheckBox* cbRecycle;
  TComboBox* SpaceGroupEdit;
  TLabel* SGLabel;
  TLabel* lbMult;
  TEdit* ZEdit;
  TEdit* aEdit;
  TEdit* bEdit;
  TEdit* cEdit;
  TEdit* alphaEdit;
  TEdit* betaEdit;
  TEdit* gammaEdit;
  TEdit* PhaseScaleEdit;
  TEdit* IsoThermalEdit;
  TCheckBox* aCheckBox;
  TCheckBox* bCheckBox;
  TCheckBox* cCheckBox;
  TCheckBox* alphaCheckBox;
  TCheckBox* betaCheckBox;
  TCheckBox* gammaCheckBox;
  TCheckBox* PhaseScaleCheckBox;
  TCheckBox* IsoThermalCheckBox;
  TAtomGrid* AtomGrid;
  TButton* ButtonOK;
  TButton* ButtonCancel;
  TButton* ButtonHelp;
  TOpenDialog* OpenDialog1;
  TSaveDialog* SaveDialog1;

  // Pop-up menu of the tab row (PopupMenu2) and of the atom grid (PopupMenu1).
  TTBPopupMenu* PopupMenu2;
  TTBItem* New1;
  TTBItem* Clear1;
  TTBItem* Delete1;
  TTBItem* AddtoDatabase1;
  TTBItem* SelectfromDatabase1;
  TTBItem* ReadfromInputfile1;
  TTBItem* ReadPhasefromCIFFile1;
  TTBPopupMenu* PopupMenu1;
  TTBItem* Cut1;
  TTBItem* DeleteAtom1;

  // The phase shown (tab index + 1).
  int CurrentPhase() const;
  bool Dirty() const { return FDirty; }

  // Model to page and page to model. SaveChanges refuses, with a message
  // naming the field, a page holding a value that is not a number, and then
  // changes nothing of the model; it answers whether the page was saved.
  void UpdateForm();
  bool SaveChanges();
  // Whether every value of the page reads as SaveChanges reads it; a
  // message names the first that does not. Nothing is stored.
  bool CheckPage();
  // The page shows the model again (the same phase): what it held
  // unconfirmed is dropped.
  void ShowModel() { UpdateForm(); }
  // What the user changed on the page since it showed the model, each
  // value by what it names (an atom's by the atom its row came from), the
  // rows in the order the user left them; the page is left as it is.
  TTypedValues Unconfirmed();
  // The page shows the model with the changes (Unconfirmed) over it; the
  // constraints dragged meanwhile stay waiting for the save.
  void PutUnconfirmed(const TTypedValues& Changes);
  void UpdateSpaceGroup();
  void SetLattice(TCrystalClass LatticeClass, int SecondCode);
  void UpdateMult();
  void ClearGrid(int n);
  // The phase the tab row's menu acts on: the tab it was opened on, else
  // (opened by a key) the phase shown.
  int MenuPhase() const;
  // Rebuilds the tabs from the model's phases, keeping the current one when it still exists.
  void RebuildTabs();
  // After a command on another phase (deleted, added): the tabs anew, the
  // page kept on its own phase wherever it went (FollowPage, pagefields.h).
  void FollowPage();
  // The page of phase n shown, as a click on its tab shows it (the page
  // left asks or saves first): what a command of the tab row's menu that
  // acts on a page does first. False when the page shown stays.
  bool ShowTab(int n);

  void FormShow(TObject* Sender);
  void FormCloseQuery(TObject* Sender, bool& CanClose);
  void FormClose(TObject* Sender, TCloseAction& Action);
  void FormDeactivate(TObject* Sender);
  void TabControl1Changing(TObject* Sender, bool& AllowChange);
  void TabControl1Change(TObject* Sender);
  void ButtonOKClick(TObject* Sender);
  void ButtonCancelClick(TObject* Sender);
  void ButtonHelpClick(TObject* Sender);
  void DirtyPhase(TObject* Sender);
  void aEditChange(TObject* Sender);
  void SpaceGroupEditChange(TObject* Sender);
  void SpaceGroupEditKeyPress(TObject* Sender, char& Key);
  void cbCalcMethodChange(TObject* Sender);
  void AtomGridMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void AtomGridDragOver(TObject* Sender, TObject* Source, int X, int Y, TDragState State, bool& Accept);
  void AtomGridDragDrop(TObject* Sender, TObject* Source, int X, int Y);

  // The two menus' commands.
  void PopupMenu2Popup(TObject* Sender);
  void New1Click(TObject* Sender);
  void Copy1Click(TObject* Sender);
  // Paste: the atom copied into the current row, with the refinement ticks
  // of the row it was copied from; an atom the row held goes only after a
  // Yes (FPasteAtom), whose warrant takes it off the page.
  void PasteAtomRow(const TRemovalConsent& Asked);
  void AddAtom1Click(TObject* Sender);
  void SetOccupancyClick(TObject* Sender);
  void SetAllOccupanciesClick(TObject* Sender);
  // The periodic table, opened on the current row's type; Ok puts the element picked there.
  // phaseswindow_import.cpp
  void ReadfromInputfile1Click(TObject* Sender);
  void ReadPhasefromCIFFile1Click(TObject* Sender);
  void SelectfromDatabase1Click(TObject* Sender);
  void AddtoDatabase1Click(TObject* Sender);
  void ReadfromFile1Click(TObject* Sender);
  void ReadEXPOxyzfile1Click(TObject* Sender);
  void ReadExcelClick(TObject* Sender);
  void SavetoExcelfile1Click(TObject* Sender);
  void XYZtransformation1Click(TObject* Sender);

  // A drag-made atom constraint waiting for the page to be saved (rows by their origins).
  struct TPendingConstraint {
    // The two atoms' rows (by origin) and values, and the second's ratio to the first.
    int FirstOrigin;
    TAtomParam FirstType;
    int SecondOrigin;
    TAtomParam SecondType;
    float Factor;
  };

  // The atom grid (phaseswindow_grid.cpp).
  std::string GridCell(TAtomColumn ACol, int ARow) const;
  void SetGridCell(TAtomColumn ACol, int ARow, const std::string& Value);
  // A number of the model, shown with the text given.
  void ShowGridNumber(TAtomColumn ACol, int ARow, TShownNumber Value, const std::string& Text);
  int GridRowCount() const;
  void SetGridRowCount(int Value);
  int GridRow() const;
  void SetGridRow(int Value);
  void SetGridEnabled(bool Value);
  bool GridEnabled() const;
  // The vary box state of a grid cell (false without a box); setting adds a box where there is none.
  bool CellChecked(TAtomColumn ACol, int ARow) const;
  void SetVaryCell(TAtomColumn ACol, int ARow, bool State);
  int RowOrigin(int ARow) const;
  void SetRowOrigin(int ARow, int Value);
  int RowOfOrigin(int Value) const;
  void GridRemoveRow(int ARow);
  // Ends a cell's edit in progress, its text stored in its cell.
  void EndGridEdit();
  // Where a cell stands, for a message about what it holds.
  TNumberPlace GridPlace(TAtomColumn ACol, int ARow) const;
  // A value of the atom of a row named for a message: "x of atom 2 (Ti1)".
  std::string AtomField(const std::string& Value, int ARow) const;
  // Moves a row as a drag of it does.
  void GridMoveRow(int FromRow, int ToRow);
  // Lays the rows out as the rows of these origins, in this order; an
  // origin no row has gets an empty row of its own.
  void ArrangeRows(const std::vector<int>& Origins);
  // The cell under a point; no column outside the grid's columns.
  void GridMouseToCell(int X, int Y, std::optional<TAtomColumn>& ACol, int& ARow) const;
  // The client rectangle of a cell (tests drag with it).
  TRect GridCellRect(TAtomColumn ACol, int ARow) const;
  bool IsStringGrid(TObject* Source) const;
  void SetTypeChoices(const TStrings& Items);
  void SetGridColWidth(TAtomColumn ACol, int Width);
  void SetGridPopup(TPopupMenu* Menu);
  void BeginGridDrag();
  void CopyGridToClipboard();
  // The grid as a spreadsheet.
  void SaveGridSheet(const std::string& FileName);
  // A workbook's sheet read aside, laid out as the atom grid would hold it
  // (its first row the header): Read is given its row and column counts and its cells
  // by column and row. The atom grid itself is not touched; a book the grid
  // cannot read raises the grid's error.
  using TSheetCell = std::function<std::string(int ACol, int ARow)>;
  void ReadGridSheet(const std::string& FileName,
                     const std::function<void(int Rows, int Cols, const TSheetCell& Cell)>& Read);

private:
  void CreateAtomGrid(TWinControl* Parent);
  TEdit* CellEdit(int i) const;
  TCheckBox* CellBox(int i) const;
  // Whether the page may be left: saves or discards after "Keep Changes?"
  // (or saves without asking with AcceptChanges when Ask is false).
  bool LeavePage(bool AlwaysAsk);
  // SaveChanges, or with Store false CheckPage.
  bool StorePage(bool Store);
  // The OK and the Yes of the page's own question: an edit the model
  // refuses now is taken back.
  bool ConfirmPage();
  // How the page's rows are told apart: the atom grid's by their origins.
  TTypedValues::TGridKeys RowKeys();
  // The dialog's folder rule of the phase imports.
  void PrepareImportDialog(const TFileFilter& Filter);
  // The shown phase's atoms past the first Kept came from an import: they
  // carry what the import gave them only, no refinement or constraint of an
  // atom that had their number before.
  void AtomsImported(int Kept);
  // Read atoms from text file and Read EXPO xyz file: the phase's atoms
  // replaced by those of the file chosen in the dialog.
  using TAtomsReader = std::function<std::optional<TPhase>(const std::string& FileName, const std::string& SpaceGroup)>;
  void ReadAtomsOfFile(const TFileFilter& Filter, const TAtomsReader& Read);
  void SetRowOccupancy(int ARow);
  // The rows whose occupancy follows their site: those that show none yet
  // (a new atom's). An occupancy shown, read, typed or set by a command, is
  // changed only by the full occupancy commands. Taken before a site moves
  // (a position typed, the space group changed); FollowSites then shows the
  // Mult column anew and gives those rows the full occupancy of their site.
  std::vector<bool> RowsFollowingSite() const;
  void FollowSites(const std::vector<bool>& Follow);

  // What the deleting commands take (deletecommands.h), and the removals
  // they alone reach after the user let it go: phase n deleted from the
  // model, phase n's page cleared (shown first), the current atom row
  // taken off the page.
  TDoomed PhaseDoomed(int n, bool OnPage) const;
  // Whether anything is typed in an atom row (a row without is no atom).
  bool RowTyped(int ARow) const;
  TDoomed RowDoomed() const;
  // What a paste over the current row replaces.
  TDoomed PasteDoomed() const;
  void DeletePhase(int n, const TRemovalConsent& Asked);
  void ClearPage(int n, const TRemovalConsent& Asked);
  void DeleteAtomRow(const TRemovalConsent& Asked);
  // The atom of a row taken off the page with the warrant its command gave.
  void TakeOffPage(int ARow, const TRemovalConsent& Asked);
  // The model's atoms the page was filled with and those its commands took
  // off it: the save removes from the model only these.
  TPageList<int> FAtomsOnPage;
  TDeleteCommand* FDeletePhase = nullptr;
  TDeleteCommand* FClearPhase = nullptr;
  TDeleteCommand* FDeleteAtom = nullptr;
  TDeleteCommand* FCutAtom = nullptr;
  TDeleteCommand* FPasteAtom = nullptr;
  // The tab the tab row's menu was opened on (-1: none, by a key).
  int FMenuTab = -1;

  // Held by every command of the window that changes the model at once (a
  // phase made, deleted or read, atoms read, a constraint dragged, a page
  // stored on leaving it): the first since the window opened keeps the
  // model as it was, so that Cancel can take the window's changes back.
  class TModelEdit {
  public:
    explicit TModelEdit(TPhaseForm& Form);
    ~TModelEdit();
    TModelEdit(const TModelEdit&) = delete;
    TModelEdit& operator=(const TModelEdit&) = delete;

  private:
    TPhaseForm& FForm;
  };
  // Cancel: the model as it was when the window opened, unless a run of it
  // is open (false: the window stays) or another window changed it after
  // this one did (said; the model stays as it is).
  bool TakeBackModelEdits();
  void ForgetModelEdits();

  // The model before the window's first change of it since it opened, of
  // the model whose serial is kept beside it.
  std::unique_ptr<TRietveld> FOpened;
  uint64_t FOpenedSerial = 0;
  // ModelChanged.Changes() as the window's last change left the model.
  uint64_t FLeftAs = 0;
  // Another window changed the model between two changes of this one.
  bool FTangled = false;
  int FEditDepth = 0;

  std::unique_ptr<TAtom> FAtomClipboard;
  // The refinement ticks of the row copied, by atom value (x first).
  std::array<bool, 11> FClipboardTicks{};
  bool FRowCopied = false;  // the last Copy took its row
  // The grid menu's commands on one row, enabled when it was opened on a row.
  std::vector<TTBCustomItem*> FRowItems;
  std::optional<TAtomColumn> FDragCol;
  int FDragRow = -1;
  bool FDirty = false;
  bool FLoading = false;
  int FShownTab = -1;
  // The phase the page was filled from.
  TPageObject FPage;
  TCrystalClass FLatticeClass = TCrystalClass::Unknown;
  std::vector<TPendingConstraint> FPending;
  // The page as it showed the model.
  TTypedValues FShown;
};

// Made on the application at its first need (startupwindow.h).
extern TStartUpWindow<TPhaseForm> PhaseForm;
