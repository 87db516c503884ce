// The address of a string grid cell. The grid counts columns from the left
// and rows from the top, fixed lines included; a row is where it shows (a
// TGridRow, a display row) or, with hidden rows, its place when nothing is
// hidden (a TRealRow, a real row). Columns, display rows and real rows are
// each a kind of the grid layer's TGridIndex, so a row given for a column, or
// a real row for a shown one, does not compile. A literal is any of them; a
// number the grid layer gives is made one with OfGrid.
#pragma once

#include "platform/ui/lists/grids.h"

namespace zv_grid_kinds {
struct TRealRow;
}  // namespace zv_grid_kinds
// A row by its place with no row hidden; TGridRow is the row where it shows.
using TRealRow = TGridIndex<zv_grid_kinds::TRealRow>;

// A cell where it shows: the grid layer's own cell.
using TCellAt = TGridCell;
// CellOfGrid, beside the layer's cell, makes one of the layer's two numbers.

// A cell by its real row, hidden rows included.
struct TRealCellAt {
  TGridCol Col = 0;
  TRealRow Row = 0;
  friend constexpr bool operator==(TRealCellAt, TRealCellAt) = default;
};
