// Hidden rows, the display and real index mappings, and the row filter
// (TGridFilter).
#include "grid/plusgrid_hidden.h"

#include <algorithm>
#include <cmath>

#include "grid/plusgrid.h"
#include "grid/plusgrid_filter.h"
#include "grid/support/grid_utilities.h"
#include "grid/support/mini_html.h"
#include "platform/rtl/codepages.h"
#include "platform/rtl/mathutils.h"

// ---------------------------------------------------------------------------
// Index mappings

TGridItem* TPlusStringGrid::HiddenItem(int Index) const { return static_cast<TGridItem*>(FHiddenRows->Items(Index)); }

// The column flags cover the columns the grid has (shown and hidden);
// a column beyond them counts as shown.
int TPlusStringGrid::RealColIndex(int ADisplCol) {
  // With flags shown, hidden, shown, display column 1 is the second shown flag and maps to real
  // column 2.
  if (FNumHiddenColumns == 0 || ADisplCol < 0) return ADisplCol;
  int shown = -1;
  const int n = static_cast<int>(FColVisible.size());
  for (int j = 0; j < n; ++j)
    if (FColVisible[static_cast<size_t>(j)] && ++shown == ADisplCol) return j;
  // Past the flags the columns run on one by one. In the same example display column 2 gives 3 +
  // (2 - 1 - 1) = 3.
  return n + (ADisplCol - shown - 1);
}

int TPlusStringGrid::DisplColIndex(int ARealCol) {
  if (FNumHiddenColumns == 0 || ARealCol <= 0) return ARealCol;
  int hidden = 0;
  const int n = std::min(ARealCol, static_cast<int>(FColVisible.size()));
  // Counts the hidden columns before ARealCol only, so a hidden column maps to the place it would
  // take if shown.
  for (int j = 0; j < n; ++j)
    if (!FColVisible[static_cast<size_t>(j)]) ++hidden;
  return ARealCol - hidden;
}

bool TPlusStringGrid::IsHiddenColumn(int ARealCol) const {
  return ARealCol >= 0 && ARealCol < static_cast<int>(FColVisible.size()) &&
         !FColVisible[static_cast<size_t>(ARealCol)];
}

int TPlusStringGrid::RealRowNumber(int ADisplRow) const {
  // The hidden records are in real order: each one at or before the running
  // index pushes it one further.
  int real = ADisplRow;
  // With real rows 2 and 3 hidden, display row 2 becomes 3, then 4. The early break relies on the
  // records being sorted by index, which HideRows and HideRowList keep up when they insert.
  for (int i = 0; i < NumHiddenRows(); ++i) {
    if (HiddenItem(i)->Idx() <= real) ++real;
    else break;
  }
  return real;
}

// The comparison is strict, so a hidden row maps to the place it would be shown at. With 2 and 3
// hidden, real row 4 is display row 2, and so is row 3; UnHideRows builds on this.
int TPlusStringGrid::DisplRowNumber(int ARealRow) const {
  int below = 0;
  for (int i = 0; i < NumHiddenRows(); ++i)
    if (HiddenItem(i)->Idx() < ARealRow) ++below;
  return ARealRow - below;
}

TRealRow TPlusStringGrid::RealRowIndex(TGridRow ADisplRow) const {
  return TRealRow::OfGrid(RealRowNumber(ADisplRow.Index()));
}

TGridRow TPlusStringGrid::DisplRowIndex(TRealRow ARealRow) const {
  return TGridRow::OfGrid(DisplRowNumber(ARealRow.Index()));
}

bool TPlusStringGrid::IsHiddenRow(int ARealRow) const {
  for (int i = 0; i < NumHiddenRows(); ++i)
    if (HiddenItem(i)->Idx() == ARealRow) return true;
  return false;
}

std::string TPlusStringGrid::GetAllCellText(TRealCellAt At) {
  const int ACol = At.Col.Index(), ARealRow = At.Row.Index();
  // Takes a real row: a hidden one is read from its record and passed through GetDisplText, a
  // shown one goes the usual way by its display index.
  for (int i = 0; i < NumHiddenRows(); ++i) {
    TGridItem* it = HiddenItem(i);
    if (it->Idx() != ARealRow) continue;
    std::string s = ACol >= 0 && ACol < it->Items()->Count() ? it->Items()->Strings(ACol) : std::string();
    GetDisplText(CellOfGrid(ACol, DisplRowNumber(ARealRow)), s);
    return s;
  }
  return GetCellText(ACol, DisplRowNumber(ARealRow));
}

// ---------------------------------------------------------------------------
// Moving row data

void TPlusStringGrid::MoveRowData(int From, int To) {
  // Not just a shortcut: moving a row onto itself would end with its objects set to null below.
  if (From == To) return;
  int cols = GetAllColCount();
  for (int c = 0; c < cols; ++c) {
    MoveCellText(c, From, c, To);
    TObject* o = GetCellObject(c, From);
    // Objects change place by pointer, and the old slot is cleared so one object never sits in two
    // rows. Whatever To held is overwritten, so callers must have stored or moved it before.
    SetCellObject(c, To, o);
    if (auto* p = dynamic_cast<TCellProperties*>(o)) p->SetOwnerRow(To);
    SetCellObject(c, From, nullptr);
  }
  SetRowHeights(To, RowHeights(From));
}

void TPlusStringGrid::RemoveRowsKeepObjects(int ARow, int Count) {
  if (Count <= 0) return;
  // Goes from the top down, each row filling a place already vacated. Taking row 2 out of 6 moves
  // 3 to 2, 4 to 3 and 5 to 4. The objects of the removed rows must be in their records by then.
  for (int r = ARow; r + Count < RowCount(); ++r) MoveRowData(r + Count, r);
  // The rows at the end are empty now; cutting them frees nothing.
  for (int r = RowCount() - Count; r < RowCount(); ++r) {
    for (int c = 0; c < GetAllColCount(); ++c) {
      SetCellObject(c, r, nullptr);
      SetCellRaw(c, r, "");
    }
    SetRowHeights(r, DefaultRowHeight());
  }
  TCustomGrid::SetRowCount(RowCount() - Count);
  SetDisplRowCount(RowCount());
}

void TPlusStringGrid::InsertEmptyRows(int ARow, int Count) {
  if (Count <= 0) return;
  int old = RowCount();
  // The grid grows before anything moves, as the last rows need somewhere to go.
  TCustomGrid::SetRowCount(old + Count);
  SetDisplRowCount(RowCount());
  FMaxRowCountSet = std::max(FMaxRowCountSet, RowCount());
  // From the bottom up, the opposite of the removal, so no row is overwritten before it has moved.
  // Inserting at 2 among 5 rows moves 4 to 5, 3 to 4 and 2 to 3.
  for (int r = old - 1; r >= ARow; --r) MoveRowData(r, r + Count);
  for (int r = ARow; r < ARow + Count; ++r) SetRowHeights(r, DefaultRowHeight());
}

void TPlusStringGrid::StoreRowInItem(TGridItem* Item, int ADisplRow, int ARealRow) {
  Item->SetIdx(ARealRow);
  Item->SetHeight(RowHeights(ADisplRow));
  Item->Items()->Clear();
  Item->Marks.clear();
  for (int c = 0; c < GetAllColCount(); ++c) {
    // The record takes the object pointers themselves. The caller must then drop them from the
    // grid row, as HideRows and HideRowList do. Texts and marks are added in step, so one column
    // index serves both.
    Item->Items()->AddObject(GetCellRaw(c, ADisplRow), GetCellObject(c, ADisplRow));
    Item->Marks.push_back(CellMark(c, ADisplRow));
  }
}

void TPlusStringGrid::RestoreRowFromItem(TGridItem* Item, int ADisplRow) {
  TStringList* l = Item->Items();
  for (int c = 0; c < GetAllColCount(); ++c) {
    // A record with fewer entries than the grid has columns is filled up with empty texts, null
    // objects and default marks.
    std::string s = c < l->Count() ? l->Strings(c) : std::string();
    TObject* o = c < l->Count() ? l->Objects(c) : nullptr;
    SetCellRaw(c, ADisplRow, s);
    SetCellMark(c, ADisplRow,
                c < static_cast<int>(Item->Marks.size()) ? Item->Marks[static_cast<size_t>(c)] : TCellMark{});
    SetCellObject(c, ADisplRow, o);
    if (auto* p = dynamic_cast<TCellProperties*>(o)) p->SetOwnerRow(ADisplRow);
  }
  // The record no longer holds the objects.
  for (int c = 0; c < l->Count(); ++c) l->SetObjects(c, nullptr);
  SetRowHeights(ADisplRow, Item->Height());
}

// ---------------------------------------------------------------------------
// Hiding and showing

void TPlusStringGrid::HideRows(int FromRow, int ToRow) {
  if (FromRow > ToRow) std::swap(FromRow, ToRow);
  FromRow = std::max(FromRow, 0);
  // The indices are real ones, so the limit counts the hidden rows as well as the shown.
  ToRow = std::min(ToRow, RowCount() + NumHiddenRows() - 1);
  std::vector<int> newly;
  for (int r = FromRow; r <= ToRow; ++r)
    if (!IsHiddenRow(r)) newly.push_back(r);
  if (newly.empty()) return;
  BeginUpdate();
  // From the last upwards, so the display places of the rows above stay put.
  for (auto it = newly.rbegin(); it != newly.rend(); ++it) {
    int real = *it;
    // The display place is worked out anew in each round. Records of rows further down do not
    // count in it, so hiding 3 and then 2 leaves row 2 at its place.
    int displ = DisplRowNumber(real);
    int pos = 0;
    while (pos < NumHiddenRows() && HiddenItem(pos)->Idx() < real) ++pos;
    // Inserted before the first record with a higher index, which keeps the list in real order for
    // RealRowNumber.
    auto* item = static_cast<TGridItem*>(FHiddenRows->Insert(pos));
    StoreRowInItem(item, displ, real);
    RemoveRowsKeepObjects(displ, 1);
  }
  EndUpdate();
  Invalidate();
  RepositionCellControls();
}

void TPlusStringGrid::HideRowList(const std::vector<int>& Rows) {
  if (Rows.empty()) return;
  BeginUpdate();
  std::vector<int> rows = Rows;
  // Takes display rows, unlike HideRows. Sorting and dropping duplicates is needed because a row
  // must be recorded once and the pass below walks the list in step with the rows.
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  // Each listed row is recorded at its real index (rows may be hidden
  // already, by collapsed nodes), mapped before anything moves.
  std::vector<std::pair<int, int>> list;
  for (int r : rows)
    if (r >= 0 && r < RowCount()) list.emplace_back(r, RealRowNumber(r));
  for (auto& [displ, real] : list) {
    int pos = 0;
    while (pos < NumHiddenRows() && HiddenItem(pos)->Idx() < real) ++pos;
    auto* item = static_cast<TGridItem*>(FHiddenRows->Insert(pos));
    StoreRowInItem(item, displ, real);
  }
  // Move the remaining rows up in one pass.
  int write = list.empty() ? RowCount() : list.front().first;
  size_t k = 0;
  // write trails r by the number of listed rows met so far. With rows 2 and 4 listed out of 6, row
  // 3 moves to 2 and 5 to 3; rows 4 and 5 are then cleared and cut off.
  for (int r = write; r < RowCount(); ++r) {
    if (k < list.size() && list[k].first == r) {
      ++k;
      // The record holds these objects now, so the grid lets go of them without freeing.
      for (int c = 0; c < GetAllColCount(); ++c) SetCellObject(c, r, nullptr);
      continue;
    }
    MoveRowData(r, write++);
  }
  for (int r = write; r < RowCount(); ++r)
    for (int c = 0; c < GetAllColCount(); ++c) {
      SetCellObject(c, r, nullptr);
      SetCellRaw(c, r, "");
    }
  TCustomGrid::SetRowCount(RowCount() - static_cast<int>(list.size()));
  SetDisplRowCount(RowCount());
  EndUpdate();
  Invalidate();
  RepositionCellControls();
}

void TPlusStringGrid::UnHideRowsAll() {
  int n = NumHiddenRows();
  if (n == 0) return;
  BeginUpdate();
  int oldCount = RowCount();
  TCustomGrid::SetRowCount(oldCount + n);
  SetDisplRowCount(RowCount());
  FMaxRowCountSet = std::max(FMaxRowCountSet, RowCount());
  int shown = oldCount - 1;
  int hidden = n - 1;
  // Fills the enlarged grid from the bottom. Shown rows only move down or stay, so none is
  // overwritten before its turn. With A, B, C shown and 1 and 3 hidden, C goes to 4, B to 2 and A
  // stays at 0.
  for (int pos = RowCount() - 1; pos >= 0; --pos) {
    if (hidden >= 0 && HiddenItem(hidden)->Idx() == pos) {
      RestoreRowFromItem(HiddenItem(hidden), pos);
      --hidden;
    } else if (shown >= 0) {
      MoveRowData(shown--, pos);
    }
  }
  // The records can be dropped now because RestoreRowFromItem has taken the objects out of them.
  FHiddenRows->Clear();
  EndUpdate();
  Invalidate();
  RepositionCellControls();
}

void TPlusStringGrid::UnHideRows(int FromRow, int ToRow) {
  // Does nothing unless FromRow itself is hidden; this is tested before the two ends are swapped.
  if (!IsHiddenRow(FromRow)) return;
  if (FromRow > ToRow) std::swap(FromRow, ToRow);
  std::vector<int> idx;
  for (int i = 0; i < NumHiddenRows(); ++i) {
    int r = HiddenItem(i)->Idx();
    if (r >= FromRow && r <= ToRow) idx.push_back(i);
  }
  BeginUpdate();
  // Put back from the first: each record lands at its display place among
  // the rows shown so far, so the real order holds.
  for (size_t k = 0; k < idx.size(); ++k) {
    // idx holds positions from before the loop, and each round deletes one earlier record, so the
    // k-th has moved up by k.
    TGridItem* item = HiddenItem(idx[k] - static_cast<int>(k));
    int real = item->Idx();
    int displ = DisplRowNumber(real);
    InsertEmptyRows(displ, 1);
    RestoreRowFromItem(item, displ);
    // Deleting a collection item also takes it out of its collection, so the row no longer counts
    // as hidden in the next mapping.
    delete item;
  }
  EndUpdate();
  Invalidate();
  RepositionCellControls();
}

TStringList* TPlusStringGrid::GetHiddenRowCells(int ARealRow) {
  // Returns the record's own list, not a copy, so the pointer must not be kept beyond showing the
  // row again. A row that is not hidden gives null.
  for (int i = 0; i < NumHiddenRows(); ++i)
    if (HiddenItem(i)->Idx() == ARealRow) return HiddenItem(i)->Items();
  return nullptr;
}

TControl* TPlusStringGrid::GetCellControl(TCellAt At) {
  const int ACol = At.Col.Index(), ARow = At.Row.Index();

  if (ACol < 0 || ARow < 0 || ACol >= ColCount() || ARow >= RowCount() || !HasCellProperties(ACol, ARow))
    return nullptr;
  return GetCellProperties(ACol, ARow)->Control();
}

// ---------------------------------------------------------------------------
// The filter

TGridFilter::TGridFilter(TGridOwnerPass, TPlusStringGrid& Grid)
    : FGrid(Grid), FFilter(std::make_unique<TFilter>(&Grid)) {}

TGridFilter::~TGridFilter() = default;

bool TGridFilter::MatchFilter(TGridRow Row) {
  TPlusStringGrid& g = Grid();
  const int ARow = Row.Index();
  // Starts as true, so a filter without conditions lets each row pass and a leading foAND comes
  // down to its own match.
  bool result = true;
  for (int i = 0; i < FFilter->Count(); ++i) {
    TFilterData* f = FFilter->Item(i);
    int col = f->Column();
    std::string text;
    switch (f->Data()) {
      case fcVirtual: text = g.GetCellText(col, ARow); break;
      // Inside a merged area the stored text is that of the base cell, so the covered cells are
      // matched by the same text.
      case fcNormal: text = g.GetCellRaw(g.GetBaseCell(col, ARow).X, g.GetBaseCell(col, ARow).Y); break;
      case fcStripHTML: text = StripHTMLTags(g.GetCellText(col, ARow)); break;
      case fcCalculated: text = g.GetFormulaDisplayText(CellOfGrid(col, ARow)); break;
    }
    // Encoded wide texts are decoded before the prefix and suffix are cut, so both are compared
    // with readable UTF-8.
    if (text.find("|\\") != std::string::npos) text = Utf16ToUtf8(DecodeWideCellText(text));
    if (!f->Prefix().empty() && text.compare(0, f->Prefix().size(), f->Prefix()) == 0)
      text.erase(0, f->Prefix().size());
    if (!f->Suffix().empty()) {
      size_t p = text.find(f->Suffix());
      if (p != std::string::npos && p + f->Suffix().size() == text.size()) text.erase(p);
    }
    bool match = false;
    // A condition that throws while being matched counts as a miss, and the remaining conditions
    // are still joined in their way.
    try {
      match = MatchCondition(f->Condition(), text, f->CaseSensitive());
    } catch (const std::exception&) {
      match = false;
    }
    switch (f->Operation()) {
      // Conditions are joined strictly from first to last, without precedence. foSHORT and foNONE
      // replace the result so far; a miss under foSHORT also settles the row at once, so later
      // conditions cannot bring it back.
      case foSHORT:
        result = match;
        if (!match) return false;
        break;
      case foNONE: result = match; break;
      case foAND: result = result && match; break;
      case foXOR: result = result != match; break;
      case foOR: result = result || match; break;
    }
  }
  return result;
}

void TGridFilter::SetFilter(TFilter* v) {
  // Takes over the conditions by Assign and keeps its own collection; null leaves the filter as it
  // was.
  if (v) FFilter->Assign(v);
}

void TGridFilter::ApplyFilter() {
  TPlusStringGrid& g = Grid();
  // Fixed rows and footers are outside the range and so are never tested or hidden.
  int first = g.TCustomGrid::FixedRows(), last = g.RowCount() - g.FixedFooters() - 1;
  int total = last - first + 1;
  std::vector<int> failing;
  int tested = 0;
  for (int r = first; r <= last; ++r) {
    // Failing rows are collected first and hidden in one go afterwards, since hiding one here
    // would shift the display indices of the rows still to be tested.
    if (!MatchFilter(TGridRow::OfGrid(r))) failing.push_back(r);
    ++tested;
    // Progress is a percentage of the tested rows: 50 of 200 reports 25.
    if (g.OnFilterProgress && total > 0) g.OnFilterProgress(&g, static_cast<int16_t>(Round(tested * 100.0 / total)));
  }
  if (g.OnFilterProgress && total > 0) g.OnFilterProgress(&g, static_cast<int16_t>(Round(tested * 100.0 / total)));
  g.HideRowList(failing);
}

void TGridFilter::SetFilterActive(bool v) {
  TPlusStringGrid& g = Grid();
  // Setting the value it already has does not run the filter again; it only reaches
  // AllCellsChanged below.
  if (v != FFilterActive) {
    FFilterActive = v;
    if (v) {
      // The fixed row count is remembered when the filter goes on and put back when it goes off.
      FFilterFixedRows = g.TCustomGrid::FixedRows();
      g.BeginUpdate();
      ApplyFilter();
      g.EndUpdate();
    } else {
      // Shows each hidden row, including those that HideRows had hidden, because the records do
      // not tell who hid them.
      g.UnHideRowsAll();
      g.TCustomGrid::SetFixedRows(FFilterFixedRows);
    }
  }
  g.AllCellsChanged();
}
