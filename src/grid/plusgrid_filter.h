// The row filter of the string grid: a part the grid holds, which hides
// the normal rows failing the filter's conditions and shows them again,
// reaching the grid only through its public surface. The conditions
// themselves (TFilter) are in plusgrid_hidden.h.
#pragma once

#include <memory>

#include "grid/gridowner.h"
#include "platform/ui/lists/grids.h"

class TPlusStringGrid;
class TFilter;

class TGridFilter {
public:
  TGridFilter(TGridOwnerPass, TPlusStringGrid& Grid);
  ~TGridFilter();
  TGridFilter(const TGridFilter&) = delete;
  TGridFilter& operator=(const TGridFilter&) = delete;

  TFilter* Filter() const { return FFilter.get(); }
  // Copies the conditions of v.
  void SetFilter(TFilter* v);
  // True when the display row meets Filter's conditions as joined.
  bool MatchFilter(TGridRow ARow);
  // Hides the normal rows that fail MatchFilter.
  void ApplyFilter();
  bool FilterActive() const { return FFilterActive; }
  // On: the rows that fail hide; off: every hidden row shows again and the
  // fixed rows are as they were when the filter went on.
  void SetFilterActive(bool v);

private:
  TPlusStringGrid& Grid() { return FGrid; }
  TPlusStringGrid& FGrid;
  std::unique_ptr<TFilter> FFilter;
  bool FFilterActive = false;
  int FFilterFixedRows = 0;
};
