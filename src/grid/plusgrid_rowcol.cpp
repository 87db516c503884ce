// Rows and columns inserted, removed and cleared, keeping in step what hangs
// on them: records and graphics, heights and widths, hidden-row records,
// disjunct row marks, modified-row marks and cell controls.
#include <algorithm>

#include "grid/plusgrid.h"
#include "grid/plusgrid_footer.h"
#include "grid/plusgrid_hidden.h"
#include "grid/plusgrid_sort.h"

namespace {

// Releases the redraw lock however the operation ends.
class TRedrawLock {
public:
  // Locks can nest: RemoveSelectedRows holds one while each RemoveRows inside it takes its own, so
  // LockRedraw and UnlockRedraw must stay paired.
  explicit TRedrawLock(TPlusStringGrid* G) : FGrid(G) { FGrid->LockRedraw(); }
  ~TRedrawLock() { FGrid->UnlockRedraw(); }
  // A copy would call UnlockRedraw a second time for a single LockRedraw.
  TRedrawLock(const TRedrawLock&) = delete;
  TRedrawLock& operator=(const TRedrawLock&) = delete;

private:
  TPlusStringGrid* FGrid;
};

// Erases [At, At + Count) of a row-indexed list, as far as the list reaches.
template <class V>
void EraseRange(V& List, int At, int Count) {
  // The mark lists grow on demand and may be shorter than the grid, so a range beyond the list is
  // no error. With 5 entries, At 3 and Count 4, entries 3 and 4 go; with At 5 nothing does.
  const int n = static_cast<int>(List.size());
  if (At >= n) return;
  List.erase(List.begin() + At, List.begin() + std::min(n, At + Count));
}

}  // namespace

// ---------------------------------------------------------------------------
// Moving column data

void TPlusStringGrid::MoveColData(int From, int To) {
  // Moving a column onto itself would end with the last step below clearing the very records it
  // had just set.
  if (From == To) return;
  for (int r = 0; r < RowCount(); ++r) {
    MoveCellText(From, r, To, r);
    TObject* o = GetCellObject(From, r);
    // Only the pointer moves here, and nothing is freed. A record still held by To would lose its
    // place, so callers empty or move away the target column first.
    SetCellObject(To, r, o);
    // The record keeps its own column number, which must follow the move. The cast gives null for
    // an empty cell or another kind of object, and those move without this step.
    if (auto* p = dynamic_cast<TCellProperties*>(o)) p->SetOwnerCol(To);
    SetCellObject(From, r, nullptr);
  }
}

// ---------------------------------------------------------------------------
// Selection parked while no row can be selected

void TPlusStringGrid::HideSelection() {
  // Only the first call saves the selection; a repeated call while it is parked must not overwrite
  // what RestoreSelection will bring back.
  if (!FSelectionHidden) FHiddenSelection = Selection();
  FSelectionHidden = true;
  HideSelectionMark();
}

void TPlusStringGrid::RestoreSelection() {
  if (!FSelectionHidden) return;
  FSelectionHidden = false;
  TGridRect s = FHiddenSelection;
  // The grid may have shrunk meanwhile. If the saved top-left cell still exists, the far corner is
  // cut to fit: columns 2 to 6 in a grid of 5 columns become 2 to 4.
  if (s.Left < ColCount() && s.Top < RowCount()) {
    s.Right = std::min(s.Right, ColCount() - 1);
    s.Bottom = std::min(s.Bottom, RowCount() - 1);
    TCustomGrid::SetSelection(s);
    return;
  }
  // Otherwise the first normal cell is selected, or index 0 in a direction where the fixed lines
  // fill the whole grid.
  int c = TCustomGrid::FixedCols(), r = TCustomGrid::FixedRows();
  if (c >= ColCount()) c = 0;
  if (r >= RowCount()) r = 0;
  TCustomGrid::SetSelection(TGridRect{c, r, c, r});
}

// ---------------------------------------------------------------------------
// Inserting rows

void TPlusStringGrid::InsertRows(int ARow, int ACount, bool AdjustControls) {
  if (ACount <= 0 || ARow < 0) return;
  // A position past the end appends: the rows go after the last one.
  ARow = std::min(ARow, RowCount());
  const int oldCount = RowCount();
  // Hidden rows after the insertion point move down with the rows they sit
  // between, so that showing them again puts them back in their place.
  const int realAt = ARow < oldCount ? RealRowNumber(ARow) : RealRowNumber(oldCount - 1) + 1;
  // Read before the row count changes and set again after the moves, so that nothing in between
  // leaves the last column with another width.
  const int lastWidth = ColWidths(ColCount() - 1);
  {
    TRedrawLock lock(this);
    // The grid grows first, so that the rows moved below have somewhere to go.
    SetRowCount(oldCount + ACount);
    // Runs from the bottom up so that no row is overwritten before it has moved. Inserting 2 rows
    // at 1 in a grid of 4 moves 3 to 5, 2 to 4, then 1 to 3.
    for (int r = oldCount - 1; r >= ARow; --r) MoveRowData(r, r + ACount);
    // Without this a new row could keep the height of the row that stood at its index before.
    for (int r = ARow; r < ARow + ACount; ++r) SetRowHeights(r, DefaultRowHeight());
    // Hidden rows are compared by real row number, not display row. With realAt 4 and ACount 2, a
    // hidden row with Idx 6 becomes 8, while one with Idx 2 stays.
    for (int i = 0; i < NumHiddenRows(); ++i)
      if (HiddenItem(i)->Idx() >= realAt) HiddenItem(i)->SetIdx(HiddenItem(i)->Idx() + ACount);
    // The list may end before ARow; then no mark lies at or below the insertion point and there is
    // nothing to shift.
    if (FShowModified->Enabled() && ARow < static_cast<int>(FRowModified.size()))
      FRowModified.insert(FRowModified.begin() + ARow, static_cast<size_t>(ACount), false);
    SetColWidths(ColCount() - 1, lastWidth);
    if (AdjustControls) CellControlRowsInserted(realAt, ACount);
  }
  if (!ComponentState().Contains(csDestroying)) CellsChanged(TRect(0, ARow, ColCount() - 1, ARow + ACount));
  if (AdjustControls) RepositionCellControls();
}

// ---------------------------------------------------------------------------
// Removing rows

void TPlusStringGrid::PlaceCurrentAfterRemoval(int SavedRow, int SavedTop) {
  // Expects the rows to be gone already, since the limits come from the new row count. SavedRow is
  // the old row number, so the row that moved up into that place becomes current.
  const int firstNormal = TCustomGrid::FixedRows();
  const int footerStart = RowCount() - FFixedFooters;
  // With 10 rows left, 1 fixed row and 1 footer, a saved row 5 stays 5, while a saved row 9 is now
  // the footer and gives way to row 8, the last normal row.
  if (SavedRow < footerStart && SavedRow >= firstNormal) {
    SetRow(SavedRow);
    SetTopRow(std::max(firstNormal, std::min(SavedTop, RowCount() - 1)));
  } else if (footerStart > firstNormal) {
    SetRow(footerStart - 1);
  } else {
    // Only fixed and footer rows are left, so no row can be current and the selection is parked.
    HideSelection();
  }
}

// ARealRow is a real row number, as TControlItem rows are. Items whose row was removed hold -1 and
// stay out, because the insertion point is never negative.
void TPlusStringGrid::CellControlRowsInserted(int ARealRow, int ACount) {
  for (int i = 0; i < FControlList->Count(); ++i)
    if (TControlItem* it = FControlList->GetControl(i); it->Row >= ARealRow) it->Row += ACount;
}

// Removed must hold the real row numbers from before the removal, because they are compared with
// the rows the items still carry.
void TPlusStringGrid::CellControlRowsRemoved(const std::vector<int>& Removed) {
  for (int i = 0; i < FControlList->Count(); ++i) {
    TControlItem* it = FControlList->GetControl(i);
    if (it->Row < 0) continue;
    // The item stays in the list when its row goes: it is marked with row -1, which later
    // insertions and removals pass over, and its control is hidden.
    if (std::find(Removed.begin(), Removed.end(), it->Row) != Removed.end()) {
      it->Row = -1;
      if (it->Control) it->Control->Hide();
      continue;
    }
    // Each item moves up by the number of removed rows above it. With rows 2 and 5 removed, an
    // item at 7 goes to 5 and one at 4 goes to 3.
    it->Row -= static_cast<int>(std::count_if(Removed.begin(), Removed.end(), [&](int r) { return r < it->Row; }));
  }
}

// The real rows of the display rows ARow .. ARow + ACount - 1.
std::vector<int> TPlusStringGrid::RealRowsOf(int ARow, int ACount) {
  // Must be called before the rows leave, while the display rows still map to them. Each row is
  // mapped by itself, since hidden rows between them can leave gaps in the real numbers.
  std::vector<int> rows;
  for (int r = ARow; r < ARow + ACount; ++r) rows.push_back(RealRowNumber(r));
  return rows;
}

void TPlusStringGrid::RemoveRows(int ARow, int ACount) { DeleteRowsCore(ARow, ACount, true); }

// With AdjustHidden false, the hidden rows' indices and the cell controls are left as they are,
// and the caller has to account for them.
void TPlusStringGrid::DeleteRowsCore(int ARow, int ACount, bool AdjustHidden) {
  if (ARow < 0 || ACount <= 0 || ARow >= RowCount()) return;
  ACount = std::min(ACount, RowCount() - ARow);
  const int realAt = RealRowNumber(ARow);
  const int lastWidth = ColWidths(ColCount() - 1);
  const int savedTop = TopRow(), savedRow = Row();
  {
    TRedrawLock lock(this);
    // Column 0 holds the node glyphs and is never current in a grid with nodes.
    if (HasNodes() && ColCount() > 1 && Col() != 1) MoveCurrentCell(CellOfGrid(1, Row()));
    // Counts hidden columns too, so that the records in them are freed along with the visible
    // ones.
    const int cols = GetAllColCount();
    for (int r = ARow; r < ARow + ACount; ++r)
      for (int c = 0; c < cols; ++c) FreeCellObject(c, r);
    if (AdjustHidden) {
      // Comes before the hidden rows' indices shift and before the rows go, because RealRowsOf
      // needs the mapping as it was.
      CellControlRowsRemoved(RealRowsOf(ARow, ACount));
      for (int i = 0; i < NumHiddenRows(); ++i)
        if (HiddenItem(i)->Idx() > realAt) HiddenItem(i)->SetIdx(HiddenItem(i)->Idx() - ACount);
    }
    // In this mode the marks are indexed by display row, so they must close up as the rows do.
    // Persistent marks are indexed by real row and are not touched here; RemoveSelectedRows clears
    // the mark of a row itself before removing it.
    if (FMouseActions->DisjunctRowSelect() && !FMouseActions->RowSelectPersistent()) {
      EraseRange(FRowSelectFlags, ARow, ACount);
      std::vector<int> kept;
      for (int r : FSelectedRows) {
        // Removing rows 3 and 4 from the selected rows 2, 3 and 6 leaves 2 and 4: row 3 drops out
        // and row 6 moves up by two.
        if (r >= ARow && r < ARow + ACount) continue;
        kept.push_back(r >= ARow + ACount ? r - ACount : r);
      }
      FSelectedRows = std::move(kept);
    }
    // The modified marks follow their rows as they do on insertion.
    EraseRange(FRowModified, ARow, ACount);
    // Removing every row leaves the layer's one row, emptied here.
    RemoveRowsKeepObjects(ARow, ACount);
    PlaceCurrentAfterRemoval(savedRow, savedTop);
    SetColWidths(ColCount() - 1, lastWidth);
    CellsChanged(TRect(0, ARow, ColCount() - 1, ARow + ACount));
  }
  if (TopRow() > RowCount() - 1) SetTopRow(RowCount() - 1);
  if (Row() > RowCount() - 1 && RowCount() - FFixedFooters > TCustomGrid::FixedRows()) {
    SetRow(TCustomGrid::FixedRows());
    HideSelection();
  }
  // Runs after the redraw lock is released, when rows, scroll position and control rows have their
  // final values.
  if (AdjustHidden) RepositionCellControls();
}

void TPlusStringGrid::RemoveRowsShifted(int ARow, int ACount) {
  if (ARow < 0 || ACount <= 0 || ARow >= RowCount()) return;
  ACount = std::min(ACount, RowCount() - ARow);
  CellControlRowsRemoved(RealRowsOf(ARow, ACount));
  const int cols = GetAllColCount();
  for (int r = ARow; r < ARow + ACount; ++r)
    for (int c = 0; c < cols; ++c) FreeCellObject(c, r);
  const int realAt = RealRowNumber(ARow);
  const int savedTop = TopRow(), savedRow = Row();
  {
    TRedrawLock lock(this);
    for (int i = 0; i < NumHiddenRows(); ++i)
      if (HiddenItem(i)->Idx() > realAt) HiddenItem(i)->SetIdx(HiddenItem(i)->Idx() - ACount);
    if (FShowModified->Enabled()) EraseRange(FRowModified, ARow, ACount);
    EraseRange(FRowSelectFlags, ARow, ACount);
    RemoveRowsKeepObjects(ARow, ACount);
    // The recorded maximum shrinks with the rows but never drops below the rows the grid still
    // has.
    FMaxRowCountSet = std::max(RowCount(), FMaxRowCountSet - ACount);
    PlaceCurrentAfterRemoval(savedRow, savedTop);
    CellsChanged(TRect(0, ARow, ColCount() - 1, ARow + ACount));
  }
  // Keeps the view from staying scrolled too far down. With 50 rows, 1 fixed and 10 visible, the
  // limit is 39, and a top row of 39 or more is set to 39. The second test below also ensures that
  // the limit is not less than the number of fixed rows.
  const int top = RowCount() + TCustomGrid::FixedRows() - VisibleRowCount() - 2;
  if (TopRow() >= top && RowCount() - VisibleRowCount() - 1 > 0) SetTopRow(top);
  RepositionCellControls();
}

// For callers that take over the cell records: the cells let go of their pointers without freeing
// them, so the caller must already hold them and becomes responsible for them.
void TPlusStringGrid::RemoveRowsUnreleased(int ARow, int ACount) {
  if (ARow < 0 || ACount <= 0 || ARow >= RowCount()) return;
  ACount = std::min(ACount, RowCount() - ARow);
  const int realAt = RealRowNumber(ARow);
  const int savedTop = TopRow(), savedRow = Row();
  CellControlRowsRemoved(RealRowsOf(ARow, ACount));
  {
    TRedrawLock lock(this);
    const int cols = GetAllColCount();
    // The caller holds the records of these rows now.
    for (int r = ARow; r < ARow + ACount; ++r)
      for (int c = 0; c < cols; ++c) SetCellObject(c, r, nullptr);
    // Heights are saved by row index and set again after the removal, so each index left has the
    // height it had before. The index stays in range because the row count does not grow.
    std::vector<int> heights;
    for (int r = 0; r < RowCount(); ++r) heights.push_back(RowHeights(r));
    RemoveRowsKeepObjects(ARow, ACount);
    for (int r = 0; r < RowCount(); ++r) SetRowHeights(r, heights[static_cast<size_t>(r)]);
    EraseRange(FRowSelectFlags, ARow, ACount);
    FMaxRowCountSet = std::max(RowCount(), FMaxRowCountSet - ACount);
    // The old row number is kept if it still exists; otherwise the first normal row becomes
    // current and the view scrolls to it.
    if (savedRow < RowCount()) {
      SetRow(savedRow);
      SetTopRow(std::min(savedTop, RowCount() - 1));
    } else if (TCustomGrid::FixedRows() < RowCount()) {
      SetRow(TCustomGrid::FixedRows());
      SetTopRow(TCustomGrid::FixedRows());
    }
    for (int i = 0; i < NumHiddenRows(); ++i)
      if (HiddenItem(i)->Idx() > realAt) HiddenItem(i)->SetIdx(HiddenItem(i)->Idx() - ACount);
    CellsChanged(TRect(0, ARow, ColCount() - 1, ARow + ACount));
  }
  RepositionCellControls();
}

// ---------------------------------------------------------------------------
// Columns

void TPlusStringGrid::RemoveCols(int ACol, int ACount) {
  if (ACol < 0 || ACount <= 0 || ACol >= ColCount()) return;
  ACount = std::min(ACount, ColCount() - ACol);
  {
    TRedrawLock lock(this);
    // The columns are emptied first, because the shift below overwrites their cells without
    // releasing records.
    ClearCols(ACol, ACount);
    const int cols = GetAllColCount();
    // Runs left to right so that each target is already empty. Removing column 2 of 6 moves 3 to
    // 2, 4 to 3, then 5 to 4. Hidden columns shift too, each with its visibility flag.
    for (int c = ACol; c + ACount < cols; ++c) {
      MoveColData(c + ACount, c);
      SetColWidths(c, ColWidths(c + ACount));
      FColVisible[static_cast<size_t>(c)] = FColVisible[static_cast<size_t>(c + ACount)];
    }
    // Hidden rows keep their cells in their records: those columns go too.
    for (int i = 0; i < NumHiddenRows(); ++i) {
      TStringList* l = HiddenItem(i)->Items();
      // Goes backwards so that a deletion does not shift the entries still to come, and starts
      // within the list, which may be short. With 5 entries, ACol 3 and ACount 4, it deletes 4,
      // then 3.
      for (int k = std::min(l->Count(), ACol + ACount) - 1; k >= ACol; --k) {
        // Deleting the entry alone would not free its object, and the pointer can no longer be
        // read afterwards.
        delete l->Objects(k);
        l->Delete(k);
      }
    }
    EraseRange(FColSelectFlags, ACol, ACount);
    // One column is kept even when all are removed; it has been emptied above.
    SetColCount(std::max(1, ColCount() - ACount));
  }
  CellsChanged(TRect(ACol, 0, ACol + ACount, RowCount() - 1));
}

void TPlusStringGrid::InsertCols(int ACol, int ACount) {
  if (ACol < 0 || ACount <= 0) return;
  ACol = std::min(ACol, ColCount());
  TRedrawLock lock(this);
  const int oldCols = GetAllColCount();
  SetColCount(ColCount() + ACount);
  // Runs right to left, so that each column moves into a place that is new or already vacated.
  for (int c = oldCols - 1; c >= ACol; --c) {
    MoveColData(c, c + ACount);
    FColVisible[static_cast<size_t>(c + ACount)] = FColVisible[static_cast<size_t>(c)];
    // ColCount is the new count here, so subtracting ACount gives the old one; only columns that
    // were displayed before pass on their widths.
    if (c < ColCount() - ACount) SetColWidths(c + ACount, ColWidths(c));
  }
  for (int c = ACol; c < ACol + ACount; ++c) {
    FColVisible[static_cast<size_t>(c)] = true;
    SetColWidths(c, DefaultColWidth());
  }
  for (int i = 0; i < NumHiddenRows(); ++i) {
    TStringList* l = HiddenItem(i)->Items();
    // A record that ends before ACol has no cells to shift. One that ends exactly there gets the
    // blanks appended.
    if (ACol > l->Count()) continue;
    // Each blank goes in at the same index and pushes the earlier ones right, so the old texts
    // move by ACount in all.
    for (int k = 0; k < ACount; ++k) l->Insert(ACol, "");
  }
  if (ACol < static_cast<int>(FColSelectFlags.size()))
    FColSelectFlags.insert(FColSelectFlags.begin() + ACol, static_cast<size_t>(ACount), false);
}

// ---------------------------------------------------------------------------
// Clearing

void TPlusStringGrid::ClearRect(TCellAt From, TCellAt To) {
  // The corners may come in any order; they are swapped and the rows cut to the grid. The last
  // column is not cut here, since the test on the real column skips what lies outside.
  int ACol1 = From.Col.Index(), ARow1 = From.Row.Index(), ACol2 = To.Col.Index(), ARow2 = To.Row.Index();
  if (ACol1 > ACol2) std::swap(ACol1, ACol2);
  if (ARow1 > ARow2) std::swap(ARow1, ARow2);
  ARow1 = std::max(ARow1, 0);
  ARow2 = std::min(ARow2, RowCount() - 1);
  ACol1 = std::max(ACol1, 0);
  const bool destroying = ComponentState().Contains(csDestroying);
  const int allCols = GetAllColCount();
  for (int r = ARow1; r <= ARow2; ++r)
    for (int c = ACol1; c <= ACol2; ++c) {
      // Records and texts are stored by real column, which differs from the display column c when
      // columns are hidden.
      const int rc = RealColIndex(c);
      if (rc < 0 || rc >= allCols) continue;
      if (HasCellProperties(rc, r)) {
        // Detaching leaves the record alive for whoever else holds it; otherwise it is freed here.
        if (FClearDetachesOnly) SetCellObject(rc, r, nullptr);
        else FreeCellObject(rc, r);  // the record owns the graphic
      }
      // Records are still released while the grid is being destroyed, but no text is written and
      // no change is reported.
      if (destroying) continue;
      if (!GetCellText(rc, r).empty()) {
        SetCellText(rc, r, "");
        // The text was set at the real column, but the cell on screen is at display column c, so
        // that one has to be repainted.
        if (rc != c) RepaintCell(CellOfGrid(c, r));
      }
    }
  if (!destroying) CellsChanged(TRect(RealColIndex(ACol1), ARow1, RealColIndex(ACol2), ARow2));
}

void TPlusStringGrid::ClearRows(int ARow, int ACount) {
  // A count of zero must stop here: ClearRows(5, 0) would pass the corners 5 and 4, which
  // ClearRect swaps, and both rows would be cleared.
  if (RowCount() <= 0 || ColCount() <= 0 || ACount <= 0) return;
  ClearRect(CellOfGrid(0, ARow), CellOfGrid(GetAllColCount() - 1, ARow + ACount - 1));
}

void TPlusStringGrid::ClearCols(int ACol, int ACount) {
  if (RowCount() <= 0 || ColCount() <= 0 || ACount <= 0) return;
  ClearRect(CellOfGrid(ACol, 0), CellOfGrid(ACol + ACount - 1, RowCount() - 1));
}

void TPlusStringGrid::ClearAll() {
  TRedrawLock lock(this);
  if (HasNodes() && !ComponentState().Contains(csDestroying)) RemoveAllNodes();
  ClearRect({0, 0}, CellOfGrid(GetAllColCount() - 1, RowCount() - 1));
  // Nothing is left to go to.
  ForgetGotoText();
}

void TPlusStringGrid::AddRow() {
  // The footer rows stay the last rows, with their texts and settings: the
  // new row follows the last normal row.
  const int footers = std::min(std::max(FFixedFooters, FloatingFooterRow() ? 1 : 0), RowCount());
  // With 10 rows and 2 fixed footers the row goes in at 8. A floating footer row counts as one
  // footer even when FFixedFooters is 0.
  InsertRows(RowCount() - footers, 1, true);
}

void TPlusStringGrid::RemoveSelectedRows() {
  TRedrawLock lock(this);
  if (FMouseActions->DisjunctRowSelect()) {
    const bool persistent = FMouseActions->RowSelectPersistent();
    // Goes from the last normal row up, so that a removal does not renumber the rows still to be
    // checked. Fixed and footer rows are left out.
    for (int r = RowCount() - FFixedFooters - 1; r >= TCustomGrid::FixedRows(); --r) {
      const int idx = persistent ? RealRowNumber(r) : r;
      if (idx < static_cast<int>(FRowSelectFlags.size()) && FRowSelectFlags[static_cast<size_t>(idx)]) {
        // DeleteRowsCore leaves persistent marks alone, so this row's mark and list entry have to
        // go before the row does.
        if (persistent) {
          FRowSelectFlags[static_cast<size_t>(idx)] = false;
          FSelectedRows.erase(std::remove(FSelectedRows.begin(), FSelectedRows.end(), idx), FSelectedRows.end());
        }
        RemoveRows(r, 1);
      }
    }
    return;
  }
  // A copy is taken because each removal may change the current selection. Rows 3 to 5 are removed
  // as 5, 4, 3.
  const TGridRect s = Selection();
  const int top = std::min(s.Top, s.Bottom), bottom = std::max(s.Top, s.Bottom);
  for (int r = bottom; r >= top; --r) RemoveRows(r, 1);
}

// Clears contents only; rows, columns and their marks remain. Disjunct row selection comes first,
// then disjunct columns, and the plain rectangle is used only when both are off.
void TPlusStringGrid::ClearSelection() {
  if (FMouseActions->DisjunctRowSelect()) {
    const bool persistent = FMouseActions->RowSelectPersistent();
    for (int r = 0; r < RowCount(); ++r) {
      const int idx = persistent ? RealRowNumber(r) : r;
      if (idx < static_cast<int>(FRowSelectFlags.size()) && FRowSelectFlags[static_cast<size_t>(idx)]) ClearRows(r, 1);
    }
    return;
  }
  if (FMouseActions->DisjunctColSelect()) {
    for (int c = 0; c < ColCount() && c < static_cast<int>(FColSelectFlags.size()); ++c)
      if (FColSelectFlags[static_cast<size_t>(c)]) ClearCols(c, 1);
    return;
  }
  const TGridRect s = Selection();
  ClearRect(CellOfGrid(std::min(s.Left, s.Right), std::min(s.Top, s.Bottom)),
            CellOfGrid(std::max(s.Left, s.Right), std::max(s.Top, s.Bottom)));
}

void TPlusStringGrid::InitColumnOrder() {
  // Fills in the plain order 0, 1, 2 and so on only once; a list that already records moves must
  // not be reset.
  if (FColumnOrder->Count() > 0) return;
  for (int c = 0; c < ColCount(); ++c) FColumnOrder->AddValue(c);
}

// ---------------------------------------------------------------------------
// Moving rows and columns

void TPlusStringGrid::MoveColumn(int FromIndex, int ToIndex) {
  // The order list must exist before the move, because ColumnMoved skips its update when the list
  // is too short.
  InitColumnOrder();
  TCustomGrid::MoveColumn(FromIndex, ToIndex);
}

void TPlusStringGrid::MoveRow(int FromIndex, int ToIndex) {
  // The footer row of the floating footer stays last.
  if (FFloatingFooter->Visible() && FFloatingFooter->FooterStyle() == fsFixedLastRow && ToIndex == RowCount() - 1)
    return;
  TCustomGrid::MoveRow(FromIndex, ToIndex);
}

void TPlusStringGrid::ColumnMoved(int FromIndex, int ToIndex) {
  // Both real columns are worked out before the visibility flags and the order list change, and
  // all the steps below use the same pair.
  const int from = RealColIndex(FromIndex), to = RealColIndex(ToIndex);
  if (from < FColumnOrder->Count() && to < FColumnOrder->Count()) {
    // The target index applies after the entry has been taken out. Moving 1 to 3 in the order 0,
    // 1, 2, 3 gives 0, 2, 3 and then 0, 2, 3, 1.
    const int v = FColumnOrder->GetItem(from);
    FColumnOrder->DeleteIndex(from);
    FColumnOrder->InsertValue(to, v);
  }
  if (FEnhRowColMove) {
    if (to < static_cast<int>(FColVisible.size()) && from < static_cast<int>(FColVisible.size())) {
      const bool v = FColVisible[static_cast<size_t>(from)];
      FColVisible.erase(FColVisible.begin() + from);
      FColVisible.insert(FColVisible.begin() + to, v);
    }
    NoteMovedSincePress();
  }
  TBaseGrid::ColumnMoved(FromIndex, ToIndex);
  // The texts kept for hidden rows move the same way.
  for (int i = 0; i < NumHiddenRows(); ++i) {
    TStringList* items = HiddenItem(i)->Items();
    if (items && from < items->Count() && to < items->Count()) items->Move(from, to);
  }
  FSorting->FollowColumnMove(TGridOwnerPass(), from, to);
  if (FFloatingFooter->Visible() && FFooterPanel) FFooterPanel->Invalidate();
}

void TPlusStringGrid::RowMoved(int FromIndex, int ToIndex) {
  TBaseGrid::RowMoved(FromIndex, ToIndex);
  // The modified marks travel with their rows.
  const size_t need = static_cast<size_t>(std::max(FromIndex, ToIndex)) + 1;
  if (!FRowModified.empty()) {
    // Both positions must exist before the erase and insert. A list of 3 marks grows to 5 for a
    // move from 1 to 4, with the added rows unmarked; an empty list has no marks to move and stays
    // empty.
    if (FRowModified.size() < need) FRowModified.resize(need, false);
    const bool v = FRowModified[static_cast<size_t>(FromIndex)];
    FRowModified.erase(FRowModified.begin() + FromIndex);
    FRowModified.insert(FRowModified.begin() + ToIndex, v);
  }
  if (FEnhRowColMove) NoteMovedSincePress();
}
