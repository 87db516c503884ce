// The address of a string grid cell. The grid counts columns from the left
// and rows from the top, fixed lines included; a row is where it shows (a
// display row) or, with hidden rows, its place when nothing is hidden (a
// real row). A column, a display row and a real row are kinds of their own,
// so a row given for a column, or a real row for a shown one, does not
// compile. A literal is any of them; a number the grid layer gives is made
// one with OfGrid.
#pragma once

#include "platform/ui/lists/grids.h"

class TGridCol {
public:
  consteval TGridCol(int Index) : FIndex(Index) {}
  static constexpr TGridCol OfGrid(int Index) { return TGridCol(Index, 0); }
  // The number the grid layer takes.
  constexpr int Index() const { return FIndex; }
  friend constexpr bool operator==(TGridCol, TGridCol) = default;
  friend constexpr auto operator<=>(TGridCol, TGridCol) = default;

private:
  constexpr TGridCol(int Index, int) : FIndex(Index) {}
  int FIndex;
};

// A row by its place with no row hidden; TGridRow is the row where it shows.
class TRealRow {
public:
  consteval TRealRow(int Index) : FIndex(Index) {}
  static constexpr TRealRow OfGrid(int Index) { return TRealRow(Index, 0); }
  constexpr int Index() const { return FIndex; }
  friend constexpr bool operator==(TRealRow, TRealRow) = default;
  friend constexpr auto operator<=>(TRealRow, TRealRow) = default;

private:
  constexpr TRealRow(int Index, int) : FIndex(Index) {}
  int FIndex;
};

// A cell where it shows.
struct TCellAt {
  TGridCol Col = 0;
  TGridRow Row = 0;
  friend constexpr bool operator==(TCellAt, TCellAt) = default;
};

// A cell by its real row, hidden rows included.
struct TRealCellAt {
  TGridCol Col = 0;
  TRealRow Row = 0;
  friend constexpr bool operator==(TRealCellAt, TRealCellAt) = default;
};
