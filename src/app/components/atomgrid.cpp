// The phases window's atom grid: a string grid that keeps each row's origin.
#include "app/components/atomgrid.h"

#include <algorithm>

#include "app/components/atomcolumns.h"
#include "platform/rtl/positions.h"

ZV_CLASS_IMPL_NOPROPS(TAtomGrid, TPlusStringGrid)

TAtomGrid::TAtomGrid(TComponent* AOwner) : TPlusStringGrid(AOwner) {}

void TAtomGrid::Sync() {
  const auto rows = static_cast<std::size_t>(std::max(RowCount(), 1));
  while (FOrigins.size() < rows) FOrigins.push_back(FOrigins.empty() ? 0 : FNextMark--);
  FOrigins.resize(rows);
}

int TAtomGrid::Origin(int ARow) {
  Sync();
  return ARow >= 1 && ARow < static_cast<int>(FOrigins.size()) ? At(FOrigins, ARow) : 0;
}

void TAtomGrid::SetOrigin(int ARow, int Value) {
  Sync();
  if (ARow >= 1 && ARow < static_cast<int>(FOrigins.size())) At(FOrigins, ARow) = Value != 0 ? Value : FNextMark--;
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
      if (c.Vary && !HasCheckBox(CellOfGrid(ColumnIndex(c.Column), r)))
        AddCellCheckBox(CellOfGrid(ColumnIndex(c.Column), r), false, false);
}

void TAtomGrid::RowMoved(int FromIndex, int ToIndex) {
  Sync();
  TPlusStringGrid::RowMoved(FromIndex, ToIndex);
  const int n = static_cast<int>(FOrigins.size());
  if (FromIndex < 1 || ToIndex < 1 || FromIndex >= n || ToIndex >= n) return;
  const int v = At(FOrigins, FromIndex);
  FOrigins.erase(FOrigins.begin() + FromIndex);
  FOrigins.insert(FOrigins.begin() + ToIndex, v);
  if (OnRowMoved) OnRowMoved();
}
