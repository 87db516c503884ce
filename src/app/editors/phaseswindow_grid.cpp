// The phases window's routines that reach its atom grid.
#include <algorithm>
#include <memory>

#include "app/common/formbuilders.h"
#include "app/components/atomgrid.h"
#include "app/editors/gridcells.h"
#include "app/editors/phaseswindow.h"
#include "grid/plusgrid_files.h"
#include "grid/plusgrid_wrappers.h"
#include "platform/rtl/brkapart.h"
#include "platform/rtl/strutils.h"
#include "platform/ui/menus/menus.h"
#include "toolbar/items.h"

void TPhaseForm::CreateAtomGrid(TWinControl* Parent) {
  AtomGrid = NewAtomGrid(this, Parent, "AtomGrid", 6, 190, 740, 196);
  AtomGrid->SetAnchors({akLeft, akTop, akRight, akBottom});
  AtomGrid->SetColCount(AtomColumnCount);
  AtomGrid->SetRowCount(2);
  AtomGrid->SetFixedRows(1);
  AtomGrid->SetFixedCols(AtomFixedColumns);
  AtomGrid->SetDefaultRowHeight(21);
  AtomGrid->SetOptions(
      {goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRangeSelect, goRowMoving, goEditing});
  AtomGrid->Navigation()->SetAllowInsertRow(true);
  AtomGrid->Navigation()->SetAllowDeleteRow(true);
  // The fixed columns (# and Mult) centred, the others right-justified.
  AtomGrid->OnGetAlignment = [](TObject*, int r, int c, TAlignment& h, TVAlignment&) {
    h = (r == 0 || c < AtomFixedColumns) ? taCenter : taRightJustify;
  };
  AtomGrid->OnGetCellColor = [](TObject*, int r, int c, TGridDrawState, TBrush* b, TFont*) {
    if (r >= 2 && r % 2 == 0 && c >= ColumnIndex(TAtomColumn::Name)) b->SetColor(static_cast<TColor>(0xE0E0E0));
  };
  // The values take their text as typed: the grid's float editor drops a
  // comma or a second minus as they are typed, which turns "1,5" into 15 and
  // "--1" into -1. The page reads them as typed numbers when it is saved.
  AtomGrid->OnGetEditorType = [](TObject*, int c, int, TEditorType& e) {
    if (ColumnAt(c) == TAtomColumn::Type) e = edComboEdit;
  };
  // The grid's copy keys are the menu's Copy: the row for Paste, the grid as
  // text. A cell being typed in copies what is selected of its text, as a box does.
  AtomGrid->OnClipboardCopy = [this](TObject* Sender, bool& Allow) {
    if (Sender != AtomGrid) return;
    Allow = false;
    Copy1Click(this);
  };
  // The grid's Delete key is a door of Delete Atom: it asks as the menu item does.
  AtomGrid->OnCanDeleteRow = [this](TObject*, int, bool& Can) {
    Can = false;
    FDeleteAtom->Execute();
  };
  // What changes the atoms is a change of the model like the page's other
  // edits: Open, Close and Exit ask about it. A click or a key that only
  // moves the focus changes nothing.
  SetGridOnUserChange(AtomGrid, [this] { DirtyPhase(AtomGrid); });
  AtomGrid->OnCellsChanged = [this, dirty = AtomGrid->OnCellsChanged](TObject* s, const TRect& r) {
    dirty(s, r);
    // A position typed or pasted moves its site: the Mult column follows,
    // and so does an occupancy that filled the site.
    const int x = ColumnIndex(TAtomColumn::X), z = ColumnIndex(TAtomColumn::Z);
    if (!FLoading && std::min(r.Left, r.Right) <= z && std::max(r.Left, r.Right) >= x) FollowSites(RowsFollowingSite());
  };
  // A row dragged to another place changes the order of the atoms.
  AtomGrid->OnRowMoved = [this] { DirtyPhase(AtomGrid); };
  AtomGrid->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
    AtomGridMouseDown(s, b, sh, x, y);
  };
  AtomGrid->OnDragOver = [this](TObject* s, TObject* src, int x, int y, TDragState st, bool& a) {
    AtomGridDragOver(s, src, x, y, st, a);
  };
  AtomGrid->OnDragDrop = [this](TObject* s, TObject* src, int x, int y) { AtomGridDragDrop(s, src, x, y); };
  // The menu's row commands act on the row clicked for it.
  AtomGrid->OnRightClickCell = [this](TObject*, int r, int c) {
    const bool onRow = r >= 1 && r < AtomGrid->RowCount();
    if (onRow) AtomGrid->MakeCurrent(c, r);
    for (TTBCustomItem* item : FRowItems) item->SetEnabled(onRow);
  };
}

std::string TPhaseForm::GridCell(TAtomColumn ACol, int ARow) const { return AtomGrid->Cells(ColumnIndex(ACol), ARow); }
void TPhaseForm::SetGridCell(TAtomColumn ACol, int ARow, const std::string& Value) {
  // The model keeps names and types in fields of four, padded with blanks:
  // the page shows them as they read, and what it writes (the clipboard, a
  // workbook) holds no blank the page does not show.
  AtomGrid->SetCells(ColumnIndex(ACol), ARow, TrimRight(Value));
}
void TPhaseForm::ShowGridNumber(TAtomColumn ACol, int ARow, TShownNumber Value, const std::string& Text) {
  AtomGrid->SetCellNumber(ColumnIndex(ACol), ARow, Value, Text);
}
int TPhaseForm::GridRowCount() const { return AtomGrid->RowCount(); }
void TPhaseForm::SetGridRowCount(int Value) { AtomGrid->SetRowCount(Value); }
int TPhaseForm::GridRow() const { return AtomGrid->Row(); }
void TPhaseForm::SetGridRow(int Value) { AtomGrid->SetRow(Value); }
void TPhaseForm::SetGridEnabled(bool Value) { AtomGrid->SetEnabled(Value); }
bool TPhaseForm::GridEnabled() const { return AtomGrid->Enabled(); }

bool TPhaseForm::CellChecked(TAtomColumn ACol, int ARow) const {
  bool state = false;
  return AtomGrid->GetCellCheckState(CellOfGrid(ColumnIndex(ACol), ARow), state) && state;
}

void TPhaseForm::SetVaryCell(TAtomColumn ACol, int ARow, bool State) {
  const int c = ColumnIndex(ACol);
  if (!AtomGrid->HasCheckBox(CellOfGrid(c, ARow))) AtomGrid->AddCellCheckBox(CellOfGrid(c, ARow), State, false);
  else AtomGrid->SetCellCheckState(CellOfGrid(c, ARow), State);
}

int TPhaseForm::RowOrigin(int ARow) const { return AtomGrid->Origin(ARow); }
void TPhaseForm::SetRowOrigin(int ARow, int Value) { AtomGrid->SetOrigin(ARow, Value); }
int TPhaseForm::RowOfOrigin(int Value) const { return AtomGrid->RowOfOrigin(Value); }
void TPhaseForm::GridRemoveRow(int ARow) { AtomGrid->RemoveRows(ARow, 1); }
void TPhaseForm::EndGridEdit() { AtomGrid->EndCellEdit(); }
TNumberPlace TPhaseForm::GridPlace(TAtomColumn ACol, int ARow) const { return {AtomGrid, ColumnIndex(ACol), ARow}; }
std::string TPhaseForm::AtomField(const std::string& Value, int ARow) const {
  return Value + " of atom " + std::to_string(ARow) + " (" + MessageCut(TrimText(GridCell(TAtomColumn::Name, ARow))) +
         ")";
}
TTypedValues::TGridKeys TPhaseForm::RowKeys() {
  TTypedValues::TRowKeys keys;
  keys.Key = [this](int ARow) { return RowOrigin(ARow); };
  keys.Arrange = [this](const std::vector<int>& Origins) { ArrangeRows(Origins); };
  return {{AtomGrid, keys}};
}
void TPhaseForm::GridMoveRow(int FromRow, int ToRow) { AtomGrid->MoveRow(FromRow, ToRow); }
void TPhaseForm::GridMouseToCell(int X, int Y, std::optional<TAtomColumn>& ACol, int& ARow) const {
  int c = -1;
  AtomGrid->MouseToCell(X, Y, c, ARow);
  ACol = ColumnAt(c);
}
TRect TPhaseForm::GridCellRect(TAtomColumn ACol, int ARow) const { return AtomGrid->CellRect(ColumnIndex(ACol), ARow); }
bool TPhaseForm::IsStringGrid(TObject* Source) const { return dynamic_cast<TPlusStringGrid*>(Source) != nullptr; }

void TPhaseForm::SetTypeChoices(const TStrings& Items) {
  if (auto* combo = AtomGrid->ComboEditor()) combo->Items()->Assign(Items);
}

void TPhaseForm::SetGridColWidth(TAtomColumn ACol, int Width) { AtomGrid->SetColWidths(ColumnIndex(ACol), Width); }
void TPhaseForm::SetGridPopup(TPopupMenu* Menu) { AtomGrid->SetPopupMenu(Menu); }
void TPhaseForm::BeginGridDrag() { AtomGrid->BeginDrag(false); }
void TPhaseForm::CopyGridToClipboard() { AtomGrid->CopyGridToClipboard(); }
void TPhaseForm::SaveGridSheet(const std::string& FileName) { AtomGrid->Files().SaveExcelFile(FileName, true); }

void TPhaseForm::ReadGridSheet(const std::string& FileName,
                               const std::function<void(int Rows, int Cols, const TSheetCell& Cell)>& Read) {
  // A grid of its own: whatever the sheet holds, the atom grid keeps its
  // columns, header and rows.
  const std::unique_ptr<TPlusStringGrid> sheet(NewPlusGrid(nullptr, nullptr, "", 0, 0, 0, 0));
  sheet->Files().LoadExcelFile(FileName);
  Read(sheet->RowCount(), sheet->ColCount(), [&sheet](int ACol, int ARow) {
    return ACol < sheet->ColCount() && ARow < sheet->RowCount() ? sheet->Cells(ACol, ARow) : std::string();
  });
}
