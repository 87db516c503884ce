// Row nodes, the part TGridNodes of the grid: a node row heads a block of
// rows that can be contracted (its rows hidden) and expanded again; blocks
// nest, each covered row counting its nesting level in the record of its
// column-0 cell.
#include "grid/plusgrid_nodes.h"

#include <algorithm>

#include "grid/plusgrid.h"

TGridNodes::TGridNodes() : FGrouping(std::make_unique<TGrouping>()) {}

TGridNodes::~TGridNodes() = default;

TPlusStringGrid& TGridNodes::Grid() { return static_cast<TPlusStringGrid&>(*this); }

TRealRow TGridNodes::RealRowOf(int ARow) { return Grid().RealRowIndex(TGridRow::OfGrid(ARow)); }

int TGridNodes::ShownRowOf(TRealRow ARealRow) {
  TPlusStringGrid& grid = Grid();
  // A hidden row's display index is the next shown row's: not its own.
  return grid.IsHiddenRow(ARealRow.Index()) ? -1 : grid.DisplRowIndex(ARealRow).Index();
}

bool TGridNodes::NodeHolds(int ARow, TRealRow ARealRow) {
  // A block up to the next node holds no node; a span counts real rows.
  const int span = GetNodeSpan(ARow);
  const TRealRow node = RealRowOf(ARow);
  return span > 0 && node < ARealRow && ARealRow < node + span;
}

void TGridNodes::SetGrouping(TGrouping* v) {
  if (v) FGrouping->Assign(v);
}

// ---------------------------------------------------------------------------
// Queries

TCellGraphic* TGridNodes::NodeGraphic(int ARow) {
  TPlusStringGrid& grid = Grid();
  if (ARow < 0 || ARow >= grid.RowCount() || !grid.HasCellProperties(0, ARow)) return nullptr;
  TCellGraphic* g = grid.TBaseGrid::GetCellGraphic(0, ARow);
  return g && g->CellType == ctNode ? g : nullptr;
}

bool TGridNodes::IsNode(int ARow) { return NodeGraphic(ARow) != nullptr; }

bool TGridNodes::IsSummary(int ARow) {
  TPlusStringGrid& grid = Grid();
  if (ARow < 0 || ARow >= grid.RowCount() || !grid.HasCellProperties(0, ARow)) return false;
  TCellGraphic* g = grid.TBaseGrid::GetCellGraphic(0, ARow);
  return g && g->CellType == ctSummary;
}

bool TGridNodes::GetNodeState(int ARow) {
  TCellGraphic* g = NodeGraphic(ARow);
  return g && g->CellBoolean;
}

int TGridNodes::GetNodeLevel(int ARow) { return IsNode(ARow) ? Grid().GetCellProperties(0, ARow)->NodeLevel() : -1; }

int TGridNodes::GetNodeSpan(int ARow) {
  TCellGraphic* g = NodeGraphic(ARow);
  return g ? g->CellIndex : -1;
}

void TGridNodes::ChangeNodeSpan(int ARow, int Delta) {
  if (TCellGraphic* g = NodeGraphic(ARow)) g->CellIndex += Delta;
}

int TGridNodes::GetParentNode(int ARow) {
  TPlusStringGrid& grid = Grid();
  if (FNodeCount == 0) return -1;
  int level = 65535, answer = -1;
  if (IsNode(ARow)) {
    level = GetNodeLevel(ARow);
    answer = ARow;
  }
  for (int i = std::min(ARow, grid.RowCount() - 1); i >= grid.FixedRows(); --i) {
    if (!IsNode(i)) continue;
    if (GetNodeLevel(i) < level && ARow < i + GetNodeSpan(i)) return i;
  }
  return answer;
}

int TGridNodes::GetTreeLineKind(int ARow) {
  TPlusStringGrid& grid = Grid();
  if (IsNode(ARow)) return 0;
  if (ARow >= grid.RowCount() - grid.FixedFooters() - 1 || !grid.HasCellProperties(0, ARow + 1)) return 1;
  const int level = grid.HasCellProperties(0, ARow) ? grid.GetCellProperties(0, ARow)->NodeLevel() : 0;
  return grid.GetCellProperties(0, ARow + 1)->NodeLevel() < level ? 1 : 2;
}

bool TGridNodes::IsOnNodeButton(int ARow, int X) {
  TPlusStringGrid& grid = Grid();
  const int L = GetNodeLevel(ARow), N = grid.CellNode()->NodeIndent();
  if (L < 0) return false;
  // Right to left the layer puts column 0 at the right edge but draws the
  // glyph inside the cell as ever: measured from the cell's left edge.
  if (grid.UseRightToLeftAlignment()) X -= grid.CellRect(0, ARow).Left;
  return (L - 1) * N < X && X < L * N;
}

// ---------------------------------------------------------------------------
// Adding and removing nodes

void TGridNodes::AddNode(TRealRow ARealRow, int ASpan) {
  TPlusStringGrid& grid = Grid();
  const int r = ShownRowOf(ARealRow);
  if (r < 0 || r >= grid.RowCount()) return;
  const bool first = FNodeCount == 0;
  TCellGraphic* g = grid.CreateCellGraphic(CellOfGrid(0, r));
  g->CellType = ctNode;
  g->CellIndex = ASpan;
  g->CellBoolean = false;
  g->CellAngle = r;
  g->CellHAlign = haBeforeText;
  g->CellVAlign = vaCenter;
  g->CellVariant = -1;
  // Levels are written for the rows that exist; a span of 0 or less counts
  // the node row only.
  const int rows = std::max(ASpan, 1);
  for (int i = r; i < r + rows && i < grid.RowCount(); ++i) {
    TCellProperties* p = grid.GetCellProperties(0, i);
    p->SetNodeLevel(p->NodeLevel() + 1);
  }
  ++FNodeCount;
  if (first) grid.RepaintCol(0);
  if (grid.Col() == 0 && grid.ColCount() > 1) grid.SetCol(1);
}

void TGridNodes::RemoveNode(TRealRow ARealRow) {
  TPlusStringGrid& grid = Grid();
  if (!IsNode(ShownRowOf(ARealRow))) return;
  ExpandNode(ARealRow);
  const int r = ShownRowOf(ARealRow);
  const int rows = std::max(GetNodeSpan(r), 1);
  for (int i = r; i < r + rows && i < grid.RowCount(); ++i) {
    if (!grid.HasCellProperties(0, i)) continue;
    TCellProperties* p = grid.GetCellProperties(0, i);
    p->SetNodeLevel(std::max(0, p->NodeLevel() - 1));
  }
  grid.RemoveCellGraphicOfType(CellOfGrid(0, r), ctNode);
  FNodeCount = std::max(0, FNodeCount - 1);
}

void TGridNodes::RemoveAllNodes() {
  TPlusStringGrid& grid = Grid();
  int r = 0;
  while (r < grid.RowCount()) {
    if (!IsNode(r)) {
      ++r;
      continue;
    }
    ExpandNode(RealRowOf(r));
    const int span = GetNodeSpan(r);
    for (int i = r; i < r + std::max(span, 1) && i < grid.RowCount(); ++i)
      if (grid.HasCellProperties(0, i)) grid.GetCellProperties(0, i)->SetNodeLevel(0);
    grid.RemoveCellGraphicOfType(CellOfGrid(0, r), ctNode);
    FNodeCount = std::max(0, FNodeCount - 1);
    // Nested nodes inside the block go too, so no node outlives the count.
    ++r;
  }
}

// ---------------------------------------------------------------------------
// Expanding and contracting

void TGridNodes::ExpandNode(TRealRow ARealRow) {
  TPlusStringGrid& grid = Grid();
  if (grid.CellNode()->ExpandOne()) {
    // The nodes that hold this one stay open, or it would not show.
    for (int i = grid.FixedRows(); i < grid.RowCount(); ++i)
      if (IsNode(i) && !GetNodeState(i) && RealRowOf(i) != ARealRow && !NodeHolds(i, ARealRow))
        ContractNode(RealRowOf(i));
  }
  const int r = ShownRowOf(ARealRow);
  TCellGraphic* g = NodeGraphic(r);
  if (!g || !g->CellBoolean) return;
  g->CellBoolean = false;
  const int total = grid.RowCount() + grid.NumHiddenRows();
  int endReal = total;
  if (g->CellIndex > 0) {
    if (r + 1 < grid.RowCount()) endReal = grid.RealRowIndex(TGridRow::OfGrid(r + 1)).Index();
  } else {
    for (int i = r + 1; i < grid.RowCount(); ++i)
      if (IsNode(i)) {
        endReal = grid.RealRowIndex(TGridRow::OfGrid(i)).Index();
        break;
      }
  }
  if (endReal - 1 < ARealRow.Index() + 1) {
    grid.RepaintRow(r);
    return;
  }
  const bool rowSelect = grid.Options().Contains(goRowSelect);
  const int current = grid.Row(), top = grid.TopRow();
  const bool lock = grid.ControlList()->Count() == 0;
  if (lock) grid.BeginUpdate();
  if (rowSelect) grid.SetOptions(grid.Options() - TGridOptions{goRowSelect});
  grid.UnHideRows(ARealRow.Index() + 1, endReal - 1);
  if (rowSelect) {
    grid.SetOptions(grid.Options() + TGridOptions{goRowSelect});
    if (current < grid.RowCount()) grid.SetRow(current);
    if (top < grid.RowCount()) grid.SetTopRow(top);
  }
  if (lock) grid.EndUpdate();
  grid.CalcFooter(-1);
}

void TGridNodes::ContractNode(TRealRow ARealRow) {
  TPlusStringGrid& grid = Grid();
  grid.EndCellEdit();
  const int r = ShownRowOf(ARealRow);
  TCellGraphic* g = NodeGraphic(r);
  if (!g || g->CellBoolean) return;
  g->CellBoolean = true;
  int end = grid.RowCount();
  if (g->CellIndex > 0) {
    end = std::min(grid.RowCount(), r + g->CellIndex);
  } else {
    for (int i = r + 1; i < grid.RowCount(); ++i)
      if (IsNode(i)) {
        end = i;
        break;
      }
  }
  grid.BeginUpdate();
  auto hide = [&grid](int From, int To) {
    std::vector<int> rows;
    for (int i = From; i <= To; ++i) rows.push_back(i);
    grid.HideRowList(rows);
  };
  const int first = r + 1;
  int i = first;
  while (i < end && i < grid.RowCount()) {
    if (IsNode(i) && GetNodeState(i)) {
      // Its rows are hidden already and come back with this block.
      const int span = std::max(GetNodeSpan(i), 1);
      NodeGraphic(i)->CellBoolean = false;
      if (TControl* ctl = grid.GetCellControl({1, TGridRow::OfGrid(i + 1)})) ctl->Hide();
      hide(first, i);
      end -= span + (i - first);
      i = first;
    } else {
      ++i;
    }
  }
  if (i > first) hide(first, std::min(i, grid.RowCount()) - 1);
  grid.EndUpdate();
  grid.RepaintRow(r);
  grid.CalcFooter(-1);
}

void TGridNodes::ExpandAll() {
  TPlusStringGrid& grid = Grid();
  grid.UnHideRowsAll();
  for (int r = grid.FixedRows(); r < grid.RowCount(); ++r)
    if (TCellGraphic* g = NodeGraphic(r)) g->CellBoolean = false;
  grid.Invalidate();
  grid.CalcFooter(-1);
}

void TGridNodes::ContractAll() {
  TPlusStringGrid& grid = Grid();
  grid.BeginUpdate();
  ExpandAll();
  std::vector<int> rows;
  int r = grid.FixedRows();
  while (r < grid.RowCount()) {
    TCellGraphic* g = NodeGraphic(r);
    if (!g) {
      ++r;
      continue;
    }
    g->CellBoolean = true;
    const int span = g->CellIndex;
    for (int k = r + 1; k < r + span && k < grid.RowCount(); ++k) rows.push_back(k);
    r += std::max(1, span);
  }
  grid.HideRowList(rows);
  grid.EndUpdate();
  grid.Invalidate();
  grid.CalcFooter(-1);
}

// ---------------------------------------------------------------------------
// Rows inside and outside nodes

// The row operations move the hidden rows after the place themselves.
// A row is inserted at the place a real row takes, hidden or not.
void TGridNodes::InsertRowAt(TRealRow ARealRow) {
  TPlusStringGrid& grid = Grid();
  grid.InsertRows(grid.DisplRowIndex(ARealRow).Index(), 1, true);
}

void TGridNodes::DeleteRowAt(TRealRow ARealRow) {
  TPlusStringGrid& grid = Grid();
  const int r = ShownRowOf(ARealRow);
  if (r >= 0) grid.RemoveRows(r, 1);
}

void TGridNodes::InsertChildRow(TRealRow ARealRow, int After) {
  TPlusStringGrid& grid = Grid();
  const int r = grid.DisplRowIndex(ARealRow).Index();
  const int p = GetParentNode(r);
  int level = 0;
  if (p >= 0) {
    ChangeNodeSpan(p, 1);
    ExpandNode(RealRowOf(p));
    level = GetNodeLevel(p);
    int cur = p, curLevel = level;
    while (curLevel > 1) {
      const int q = GetParentNode(cur);
      if (q < 0 || q == cur || GetNodeLevel(q) >= curLevel) break;
      ChangeNodeSpan(q, 1);
      ExpandNode(RealRowOf(q));
      cur = q;
      curLevel = GetNodeLevel(q);
    }
  }
  // Hidden rows at or after the new row's place move down with it.
  const int at = grid.DisplRowIndex(ARealRow).Index() + After;
  grid.InsertRows(at, 1, true);
  if (p >= 0) grid.GetCellProperties(0, at)->SetNodeLevel(level);
}

void TGridNodes::DeleteChildRow(TRealRow ARealRow) {
  TPlusStringGrid& grid = Grid();
  // A hidden row's parents open first, which shows it.
  int p = GetParentNode(grid.DisplRowIndex(ARealRow).Index());
  if (p >= 0) {
    const int level = GetNodeLevel(p);
    if (GetNodeSpan(p) > 1) ChangeNodeSpan(p, -1);
    for (;;) {
      ExpandNode(RealRowOf(p));
      if (GetNodeLevel(p) <= 1) break;
      const int q = GetParentNode(p);
      if (q < 0 || q == p || GetNodeLevel(q) >= level) break;
      if (GetNodeSpan(q) > 1) ChangeNodeSpan(q, -1);
      p = q;
    }
  }
  const int r = grid.DisplRowIndex(ARealRow).Index();
  for (int c = 0; c < grid.ColCount(); ++c)
    if (grid.HasCellProperties(c, r) && grid.IsMergedCell(c, r)) {
      const TPoint b = grid.GetBaseCell(c, r);
      grid.SplitCells(CellOfGrid(b.X, b.Y));
    }
  DeleteRowAt(ARealRow);
}
