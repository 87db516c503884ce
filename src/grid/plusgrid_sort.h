// Sorting of the string grid: the sort settings and index list, comparing
// cells by sort style, the quicksort over the grid's own rows (a scratch row
// holds the pivot), indexed and node-wise sorts, the unsorted order UnSort
// puts back, the header click, and splitting and re-merging runs of equal
// cells. A part of TPlusStringGrid that reaches the grid only through its
// public surface and the steps keyed to it; the mouse release that clicks a
// header and the column move stay the grid's and call into this part.
#pragma once

#include <memory>
#include <string>

#include "grid/cellat.h"
#include "grid/gridsettings.h"
#include "platform/ui/controls/uitypes.h"

class TPlusStringGrid;
class TIntList;
class TSortIndexList;

class TGridSorting {
public:
  TSortSettings* SortSettings() const { return FSortSettings.get(); }
  // Copies the settings of v.
  void SetSortSettings(TSortSettings* v);
  // Sort columns in priority order, bit 31 set for a descending column.
  TSortIndexList* SortIndexes() const { return FSortIndexes.get(); }
  // Entry k: the place before the first sort of the row now at k.
  TIntList* UnsortedRows() const { return FUnsortedRows.get(); }
  void ResetUnsortedOrder();
  virtual void QSort();
  virtual void QSortIndexed();
  virtual void QSortGroup();
  virtual void QSortGroupIndexed();
  virtual void UnSort();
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
  // The sort style hook: fires OnGetFormat.
  virtual void GetCellFormatType(int ACol, TSortStyle& AStyle, std::string& APrefix, std::string& ASuffix);
  virtual void SwapSortRows(int ARow1, int ARow2);

protected:
  // Only the grid derives from this part, handing itself over as it is made.
  explicit TGridSorting(TPlusStringGrid* Grid);
  virtual ~TGridSorting();
  TGridSorting(const TGridSorting&) = delete;
  TGridSorting& operator=(const TGridSorting&) = delete;

  // What the grid's painting asks: ACol (display index) is sorted on
  // (SortSettings.Column or in the sort index list); the cell is the sort
  // row's cell of a sorted column that may carry the indicator; the first sort
  // column always shows its indicator, the others only numbered.
  bool IsSortColumn(int ACol) const;
  bool SortIndicatorCell(TCellAt At) const;
  bool SortIndicatorShown(int ACol) const;
  // A column moved From To: the sort column and the index list follow it.
  void FollowColumnMove(int From, int To);

  // What opens the grid's keyed steps for this part alone.
  class TKey {
    friend class TGridSorting;
    TKey() = default;
  };

private:
  TPlusStringGrid& Grid();
  const TPlusStringGrid& Grid() const;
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
