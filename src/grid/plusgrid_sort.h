// Sorting of the string grid: the sort settings and index list, comparing
// cells by sort style, the quicksort over the grid's own rows (a scratch row
// holds the pivot), indexed and node-wise sorts, the unsorted order UnSort
// puts back, the header click, and splitting and re-merging runs of equal
// cells. A part the grid holds, which reaches the grid only through its
// public surface and the steps keyed to it; the mouse release that clicks a
// header and the column move stay the grid's and call into this part.
#pragma once

#include <memory>
#include <string>

#include "grid/cellat.h"
#include "grid/gridowner.h"
#include "grid/gridsettings.h"
#include "platform/ui/controls/uitypes.h"

class TPlusStringGrid;
class TIntList;
class TSortIndexList;

// What opens the grid's keyed steps for this part alone.
class TGridSortingKey {
  friend class TGridSorting;
  TGridSortingKey() = default;
};

class TGridSorting {
public:
  TGridSorting(TGridOwnerPass, TPlusStringGrid& Grid);
  ~TGridSorting();
  TGridSorting(const TGridSorting&) = delete;
  TGridSorting& operator=(const TGridSorting&) = delete;

  TSortSettings* SortSettings() const { return FSortSettings.get(); }
  // Copies the settings of v.
  void SetSortSettings(TSortSettings* v);
  // Sort columns in priority order, bit 31 set for a descending column.
  TSortIndexList* SortIndexes() const { return FSortIndexes.get(); }
  // Entry k: the place before the first sort of the row now at k.
  TIntList* UnsortedRows() const { return FUnsortedRows.get(); }
  void ResetUnsortedOrder();
  void QSort();
  void QSortIndexed();
  void QSortGroup();
  void QSortGroupIndexed();
  void UnSort();
  // Row 1's cell against row 2's in the column's sort style: -1, 0 or 1 in
  // ascending order (Descending only keeps blank cells at BlankPos).
  int CompareRowCells(TGridCol ACol, TGridRow ARow1, TGridRow ARow2, bool Descending);
  // Ties go on to the columns after ACol when SortSettings.Full.
  int CompareRows(TGridCol ACol, TGridRow ARow1, TGridRow ARow2);
  int CompareRowsIndexed(int AIndex, int ARow1, int ARow2);
  void SplitColumnCells(TGridCol ACol);
  void MergeColumnCells(TGridCol ACol, bool FirstColumn);
  // What a click in the sort row on ACol does to the sort state.
  void SortColumnClick(int ACol, TShiftState Shift);
  void SwapSortRows(int ARow1, int ARow2);

  // What the grid's painting asks: ACol (display index) is sorted on
  // (SortSettings.Column or in the sort index list); the cell is the sort
  // row's cell of a sorted column that may carry the indicator; the first sort
  // column always shows its indicator, the others only numbered.
  bool IsSortColumn(int ACol) const;
  bool SortIndicatorCell(TCellAt At) const;
  bool SortIndicatorShown(int ACol) const;
  // A column moved From To (the grid's move): the sort column and the index
  // list follow it.
  void FollowColumnMove(TGridOwnerPass, int From, int To);

private:
  using TKey = TGridSortingKey;
  TPlusStringGrid& Grid() { return FGrid; }
  TPlusStringGrid& FGrid;
  const TPlusStringGrid& Grid() const { return FGrid; }
  void QuickSortRows(int ACol, int From, int To);
  void QuickSortRowsIndexed(int From, int To);
  template <class TCompare>
  void QuickSortRowRange(int From, int To, const TCompare& Compare, bool KeepEqual);
  void CopySortPivot(int From);
  void SortFrame(int Kind);
  TSortStyle ColumnSortStyle(TGridCol ACol, TGridRow ARow1, const std::string& S1, const std::string& S2,
                             std::string& APrefix, std::string& ASuffix);

  std::unique_ptr<TSortSettings> FSortSettings;
  std::unique_ptr<TSortIndexList> FSortIndexes;
  std::unique_ptr<TIntList> FUnsortedRows;
  // The current row followed through the exchanges, and the pivot's scratch row.
  int FSortTrackedRow = -1, FSortPivotRow = -1;
  bool FSorting = false;
};
