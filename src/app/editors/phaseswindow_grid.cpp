// The phases window's atom grid and the window's routines that reach it.
#include "app/editors/phaseswindow_grid.h"

#include <algorithm>

#include "app/editors/phaseswindow.h"
#include "grid/plusgrid_wrappers.h"
#include "platform/rtl/brkapart.h"
#include "platform/rtl/strutils.h"
#include "platform/ui/menus/menus.h"
#include "toolbar/items.h"

ZV_CLASS_IMPL_NOPROPS(TAtomGrid, TPlusStringGrid)

TAtomGrid::TAtomGrid(TComponent* AOwner) : TPlusStringGrid(AOwner) {}

void TAtomGrid::Sync() {
  const auto rows = static_cast<std::size_t>(std::max(RowCount(), 1));
  while (FOrigins.size() < rows) FOrigins.push_back(FOrigins.empty() ? 0 : FNextMark--);
  FOrigins.resize(rows);
}

int TAtomGrid::Origin(int ARow) {
  Sync();
  return ARow >= 1 && ARow < static_cast<int>(FOrigins.size()) ? FOrigins[static_cast<std::size_t>(ARow)] : 0;
}

void TAtomGrid::SetOrigin(int ARow, int Value) {
  Sync();
  if (ARow >= 1 && ARow < static_cast<int>(FOrigins.size()))
    FOrigins[static_cast<std::size_t>(ARow)] = Value != 0 ? Value : FNextMark--;
}

int TAtomGrid::RowOfOrigin(int Value) {
  Sync();
  for (std::size_t r = 1; r < FOrigins.size(); ++r)
    if (FOrigins[r] == Value) return static_cast<int>(r);
  return -1;
}

void TAtomGrid::MakeCurrent(int ACol, int ARow) { FocusCell(std::max(ACol, FixedCols()), ARow, true); }

void TAtomGrid::RemoveRows(int ARow, int ACount) {
  Sync();
  // A cell's edit ends in its own row first: left open, its text would go
  // into the row that takes the place (a deleted atom's name onto the next).
  EndCellEdit();
  TPlusStringGrid::RemoveRows(ARow, ACount);
  const int first = std::clamp(ARow, 1, static_cast<int>(FOrigins.size()));
  const int last = std::clamp(ARow + ACount, first, static_cast<int>(FOrigins.size()));
  FOrigins.erase(FOrigins.begin() + first, FOrigins.begin() + last);
  Sync();
}

void TAtomGrid::InsertRows(int ARow, int ACount, bool AdjustControls) {
  Sync();
  EndCellEdit();
  TPlusStringGrid::InsertRows(ARow, ACount, AdjustControls);
  const int at = std::clamp(ARow, 1, static_cast<int>(FOrigins.size()));
  for (int i = 0; i < ACount; ++i) FOrigins.insert(FOrigins.begin() + at, FNextMark--);
  Sync();
  // A row made here has its vary boxes, cleared, like an added atom.
  for (int r = at; r < at + ACount && r < RowCount(); ++r)
    for (const TAtomColumnInfo& c : AtomColumns)
      if (c.Vary && !HasCheckBox(ColumnIndex(c.Column), r)) AddCellCheckBox(ColumnIndex(c.Column), r, false, false);
}

void TAtomGrid::RowMoved(int FromIndex, int ToIndex) {
  Sync();
  TPlusStringGrid::RowMoved(FromIndex, ToIndex);
  const int n = static_cast<int>(FOrigins.size());
  if (FromIndex < 1 || ToIndex < 1 || FromIndex >= n || ToIndex >= n) return;
  const int v = FOrigins[static_cast<std::size_t>(FromIndex)];
  FOrigins.erase(FOrigins.begin() + FromIndex);
  FOrigins.insert(FOrigins.begin() + ToIndex, v);
  if (OnRowMoved) OnRowMoved();
}

void TPhaseForm::CreateAtomGrid(TWinControl* Parent) {
  AtomGrid = new TAtomGrid(this);
  AtomGrid->SetName("AtomGrid");
  AtomGrid->SetParent(Parent);
  AtomGrid->SetBounds(6, 190, 740, 196);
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
  AtomGrid->OnKeyDown = [this](TObject* s, uint16_t& k, TShiftState sh) { AtomGridKeyDown(s, k, sh); };
  // What changes the atoms is a change of the model like the page's other
  // edits: Open, Close and Exit ask about it.
  AtomGrid->OnCheckBoxClick = [this](TObject* s, int, int, bool) { DirtyPhase(s); };
  AtomGrid->OnCellsChanged = [this](TObject* s, const TRect&) { DirtyPhase(s); };
  AtomGrid->OnKeyPress = [this](TObject* s, char&) { DirtyPhase(s); };
  AtomGrid->OnClickCell = [this](TObject* s, int, int) { DirtyPhase(s); };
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
  AtomGrid->SetCells(ColumnIndex(ACol), ARow, Value);
}
int TPhaseForm::GridRowCount() const { return AtomGrid->RowCount(); }
void TPhaseForm::SetGridRowCount(int Value) { AtomGrid->SetRowCount(Value); }
int TPhaseForm::GridRow() const { return AtomGrid->Row(); }
void TPhaseForm::SetGridRow(int Value) { AtomGrid->SetRow(Value); }
void TPhaseForm::SetGridEnabled(bool Value) { AtomGrid->SetEnabled(Value); }
bool TPhaseForm::GridEnabled() const { return AtomGrid->Enabled(); }

bool TPhaseForm::CellChecked(TAtomColumn ACol, int ARow) const {
  bool state = false;
  return AtomGrid->GetCellCheckState(ColumnIndex(ACol), ARow, state) && state;
}

void TPhaseForm::SetVaryCell(TAtomColumn ACol, int ARow, bool State) {
  const int c = ColumnIndex(ACol);
  if (!AtomGrid->HasCheckBox(c, ARow)) AtomGrid->AddCellCheckBox(c, ARow, State, false);
  else AtomGrid->SetCellCheckState(c, ARow, State);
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
void TPhaseForm::SaveGridSheet(const std::string& FileName) { AtomGrid->SaveExcelFile(FileName, true); }

void TPhaseForm::ReadGridSheet(const std::string& FileName,
                               const std::function<void(int Rows, int Cols, const TSheetCell& Cell)>& Read) {
  // A grid of its own: whatever the sheet holds, the atom grid keeps its
  // columns, header and rows.
  TPlusStringGrid sheet(nullptr);
  sheet.LoadExcelFile(FileName);
  Read(sheet.RowCount(), sheet.ColCount(), [&sheet](int ACol, int ARow) {
    return ACol < sheet.ColCount() && ARow < sheet.RowCount() ? sheet.Cells(ACol, ARow) : std::string();
  });
}
