// The phases window's atom grid class, for the window, its makers and tests
// that reach the grid itself.
#pragma once

#include <functional>
#include <vector>

#include "grid/plusgrid.h"

// The string grid that shows a phase's atoms, one row per atom, each row marked with
// its origin (the atom it was filled from, or a mark of its own for a new row).
class TAtomGrid : public TPlusStringGrid {
  ZV_CLASS(TAtomGrid)
public:
  explicit TAtomGrid(TComponent* AOwner);
  // The origin of row r (1 .. RowCount - 1).
  int Origin(int ARow);
  // 0 gives the row a new mark of its own.
  void SetOrigin(int ARow, int Value);
  // The row holding the origin, -1 when it is gone.
  int RowOfOrigin(int Value);
  void RemoveRows(int ARow, int ACount) override;
  // Makes the cell current, alone in the selection (a fixed column's click
  // takes the row's first cell).
  void MakeCurrent(int ACol, int ARow);
  void InsertRows(int ARow, int ACount, bool AdjustControls = true) override;
  // After a row was moved (dragged by the user, or moved by the window).
  std::function<void()> OnRowMoved;

protected:
  void RowMoved(int FromIndex, int ToIndex) override;

private:
  void Sync();
  std::vector<int> FOrigins;  // index = row; entry 0 is the header's
  int FNextMark = -1;
};
