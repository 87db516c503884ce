// Grouping on a column, in the part TGridNodes: a header node above every run
// of equal values, optional summary rows below the runs, the column taken out
// of view and put back by ungrouping; sub-grouping inside the groups. Also the
// grid's row and cell colour setters the groups are painted with.
#include <algorithm>

#include "grid/plusgrid.h"
#include "grid/plusgrid_sort.h"

namespace {
// Selects which colour of a cell record SetRowColorKind writes; a Kind other than the first two
// falls through to the font colour.
enum { kBrush, kBrushTo, kFont };
}

// ---------------------------------------------------------------------------
// TGrouping

ZV_CLASS_IMPL(TGrouping, TPersistent)

void TGrouping::DeclareProperties(TClassInfo& c) {
  using T = TGrouping;
  // The colour properties share this helper, so each gets the same ident table along with its
  // default. A clNone default means Group and SubGroup skip that colour when they paint a row.
  auto color = [&c](const char* Name, TColor (T::*Get)() const, void (T::*Set)(TColor), TColor Def) {
    c.Integer<T>(Name, Get, Set, Def).WithIdents(&ColorIdents());
  };
  color("HeaderColor", &T::HeaderColor, &T::SetHeaderColor, clNone);
  color("HeaderColorTo", &T::HeaderColorTo, &T::SetHeaderColorTo, clNone);
  color("HeaderTextColor", &T::HeaderTextColor, &T::SetHeaderTextColor, clNone);
  c.Boolean<T>("HeaderUnderline", &T::HeaderUnderline, &T::SetHeaderUnderline, false);
  color("HeaderLineColor", &T::HeaderLineColor, &T::SetHeaderLineColor, 0xFF0000);
  c.Integer<T>("HeaderLineWidth", &T::HeaderLineWidth, &T::SetHeaderLineWidth, 2);
  c.Boolean<T>("MergeHeader", &T::MergeHeader, &T::SetMergeHeader, false);
  c.Boolean<T>("MergeSummary", &T::MergeSummary, &T::SetMergeSummary, false);
  c.Boolean<T>("Summary", &T::Summary, &T::SetSummary, false);
  color("SummaryColor", &T::SummaryColor, &T::SetSummaryColor, clNone);
  color("SummaryColorTo", &T::SummaryColorTo, &T::SetSummaryColorTo, clNone);
  color("SummaryTextColor", &T::SummaryTextColor, &T::SetSummaryTextColor, clNone);
  c.Boolean<T>("SummaryLine", &T::SummaryLine, &T::SetSummaryLine, false);
  color("SummaryLineColor", &T::SummaryLineColor, &T::SetSummaryLineColor, 0xFF0000);
  c.Integer<T>("SummaryLineWidth", &T::SummaryLineWidth, &T::SetSummaryLineWidth, 2);
}

void TGrouping::Assign(TPersistent* Source) {
  auto* s = dynamic_cast<TGrouping*>(Source);
  // A null Source, one of another class or the object itself leaves the settings as they are.
  if (!s || s == this) return;
  FHeaderColor = s->FHeaderColor;
  FHeaderColorTo = s->FHeaderColorTo;
  FHeaderTextColor = s->FHeaderTextColor;
  FHeaderUnderline = s->FHeaderUnderline;
  FMergeHeader = s->FMergeHeader;
  FMergeSummary = s->FMergeSummary;
  FSummaryColor = s->FSummaryColor;
  FSummaryColorTo = s->FSummaryColorTo;
  FSummaryTextColor = s->FSummaryTextColor;
  FSummaryLine = s->FSummaryLine;
}

// ---------------------------------------------------------------------------
// Colour setters

void TPlusStringGrid::SetRowColorKind(int ARow, TColor AColor, int Kind) {
  if (ARow < 0 || ARow >= RowCount()) return;
  // Starts after the fixed columns, so a coloured row keeps the look of its row headers.
  for (int c = FixedCols(); c < ColCount(); ++c) {
    // Resetting touches only the colour: check boxes, merges, read-only
    // flags and comments of the row stay.
    if (AColor == clNone && !HasCellProperties(c, ARow)) continue;
    TCellProperties* p = GetCellProperties(c, ARow);
    if (Kind == kBrush) p->SetBrushColor(AColor);
    else if (Kind == kBrushTo) p->SetBrushColorTo(AColor);
    else p->SetFontColor(AColor);
  }
  RepaintRow(ARow);
}

void TPlusStringGrid::SetRowColor(int ARow, TColor AColor) { SetRowColorKind(ARow, AColor, kBrush); }
void TPlusStringGrid::SetRowColorTo(int ARow, TColor AColor) { SetRowColorKind(ARow, AColor, kBrushTo); }
void TPlusStringGrid::SetRowFontColor(int ARow, TColor AColor) { SetRowColorKind(ARow, AColor, kFont); }

void TPlusStringGrid::SetCellColor(TCellAt At, TColor AColor) {
  const int ACol = At.Col.Index(), ARow = At.Row.Index();

  GetCellProperties(ACol, ARow)->SetBrushColor(AColor);
  // The record is addressed by the real column but painting works on the shown one, hence the
  // mapping. With column 1 hidden, real column 3 is repainted at place 2.
  RepaintCell(CellOfGrid(DisplColIndex(ACol), ARow));
}

void TPlusStringGrid::SetCellColorTo(TCellAt At, TColor AColor) {
  const int ACol = At.Col.Index(), ARow = At.Row.Index();

  GetCellProperties(ACol, ARow)->SetBrushColorTo(AColor);
  RepaintCell(CellOfGrid(DisplColIndex(ACol), ARow));
}

void TPlusStringGrid::SetCellFontColor(TCellAt At, TColor AColor) {
  const int ACol = At.Col.Index(), ARow = At.Row.Index();

  GetCellProperties(ACol, ARow)->SetFontColor(AColor);
  RepaintCell(CellOfGrid(DisplColIndex(ACol), ARow));
}

TColor TPlusStringGrid::GetCellColor(TCellAt At) {
  const int ACol = At.Col.Index(), ARow = At.Row.Index();

  // A cell without a record reports clNone, the same value that stands for an unset colour, and
  // the query does not ask for the record.
  return HasCellProperties(ACol, ARow) ? GetCellProperties(ACol, ARow)->BrushColor() : clNone;
}

bool TPlusStringGrid::IsCellReadOnly(TCellAt At) {
  const int ACol = At.Col.Index(), ARow = At.Row.Index();
  return GetCellProperties(ACol, ARow)->ReadOnly();
}

void TGridNodes::SetSummaryRow(int ARow) {
  TPlusStringGrid& grid = Grid();
  if (ARow < 0 || ARow >= grid.RowCount()) return;
  // The mark sits in column 0, where TakeRowMarks looks for it when a column is inserted or
  // removed there.
  grid.CreateCellGraphic(CellOfGrid(0, ARow))->CellType = ctSummary;
}

// ---------------------------------------------------------------------------
// Taking a column out and putting it back

// The node and summary marks and the nesting level live in column 0; when
// column 0 itself moves they are kept there.

std::vector<TGridNodes::TRowMarkSlot> TGridNodes::TakeRowMarks() {
  TPlusStringGrid& grid = Grid();
  std::vector<TRowMarkSlot> marks(static_cast<size_t>(grid.RowCount()));
  for (int r = 0; r < grid.RowCount(); ++r) {
    if (!grid.HasCellProperties(0, r)) continue;
    TCellProperties* p = grid.GetCellProperties(0, r);
    marks[static_cast<size_t>(r)].Level = p->NodeLevel();
    // The level is cleared at the source too. On an insert the old column 0 becomes column 1, and
    // its records would otherwise carry a second copy of the level.
    p->SetNodeLevel(0);
    TCellGraphic* g = p->CellGraphic();
    if (g && (g->CellType == ctNode || g->CellType == ctSummary)) {
      // The mark is copied before the record lets go of its graphic below. CellVariant is carried
      // over because UnSubGroup tells the nodes of one sub-grouping by it.
      auto copy = std::make_unique<TCellGraphic>();
      copy->Assign(g);
      copy->CellVariant = g->CellVariant;
      marks[static_cast<size_t>(r)].Graphic = std::move(copy);
      p->SetCellGraphic(nullptr);
    }
  }
  return marks;
}

void TGridNodes::PutRowMarks(std::vector<TRowMarkSlot>& Marks) {
  TPlusStringGrid& grid = Grid();
  for (int r = 0; r < grid.RowCount() && r < static_cast<int>(Marks.size()); ++r) {
    // Rows that had neither mark nor level are skipped, so they are not given a record in the new
    // column 0.
    if (!Marks[static_cast<size_t>(r)].Graphic && Marks[static_cast<size_t>(r)].Level == 0) continue;
    TCellProperties* p = grid.GetCellProperties(0, r);
    p->SetNodeLevel(Marks[static_cast<size_t>(r)].Level);
    // The release hands the graphic over to the cell record; the slot in Marks is empty
    // afterwards, so a set of marks can be put back once.
    if (Marks[static_cast<size_t>(r)].Graphic) p->SetCellGraphic(Marks[static_cast<size_t>(r)].Graphic.release());
  }
}

void TGridNodes::GroupRemoveCol(int ACol) {
  TPlusStringGrid& grid = Grid();
  if (ACol < 0 || ACol >= grid.ColCount()) return;
  std::vector<TRowMarkSlot> marks;
  // The marks must be lifted before the column goes, since they would go with it. Afterwards the
  // former column 1 is column 0 and receives them.
  if (ACol == 0) marks = TakeRowMarks();
  grid.RemoveCols(ACol, 1);
  if (ACol == 0) PutRowMarks(marks);
}

void TGridNodes::GroupInsertCol(int ACol) {
  TPlusStringGrid& grid = Grid();
  // ACol may equal the column count, which appends: UnGroup needs that when the grouped column was
  // the last one.
  if (ACol < 0 || ACol > grid.ColCount()) return;
  std::vector<TRowMarkSlot> marks;
  if (ACol == 0) marks = TakeRowMarks();
  grid.InsertCols(ACol, 1);
  if (ACol == 0) PutRowMarks(marks);
}

// ---------------------------------------------------------------------------
// Grouping

void TGridNodes::Group(int ACol) {
  TPlusStringGrid& grid = Grid();
  // Besides a valid data column, grouping needs a second column to hold the header text: column 2
  // when column 1 is grouped, otherwise column 1. Grouping column 1 therefore takes at least three
  // columns, any other at least two.
  if (ACol < grid.FixedCols() || ACol >= grid.ColCount() || (ACol == 1 ? 2 : 1) >= grid.ColCount()) return;
  // The saved width and texts describe a single column, so an earlier grouping is undone before
  // they are overwritten.
  if (FGroupColumn >= 0) UnGroup();
  // Without data rows it leaves before FGroupColumn is set, so the grid does not count as grouped.
  if (grid.RowCount() - grid.FixedFooters() <= grid.FixedRows()) return;
  FGroupColumn = ACol;
  FGroupColWidth = grid.ColWidths(ACol);
  // Width, heading and footer text leave the grid with the column; UnGroup writes them back from
  // these fields.
  FGroupHeaderText = grid.FixedRows() > 0 ? grid.GetCellRaw(ACol, 0) : std::string();
  FGroupFooterText = grid.FixedFooters() > 0 ? grid.GetCellRaw(ACol, grid.RowCount() - 1) : std::string();
  // Only neighbouring equal values form a group, so sorting comes first. Unsorted values a, b, a
  // would give three groups, sorted they give two.
  if (grid.Sorting().SortSettings()->AutoSortForGrouping()) {
    grid.Sorting().SortSettings()->SetColumn(ACol);
    grid.Sorting().QSort();
  }
  TGrouping* g = FGrouping.get();
  const int textCol = ACol == 1 ? 2 : 1;
  auto colourRow = [&grid](int r, TColor Brush, TColor BrushTo, TColor Font) {
    if (Brush != clNone) grid.SetRowColor(r, Brush);
    if (BrushTo != clNone) grid.SetRowColorTo(r, BrushTo);
    if (Font != clNone) grid.SetRowFontColor(r, Font);
  };
  grid.BeginUpdate();
  // Evaluated anew on each call, because the loop below inserts rows and the last data row moves
  // down with them.
  auto last = [&grid] { return grid.RowCount() - 1 - grid.FixedFooters(); };
  int b = grid.FixedRows();
  while (b <= last()) {
    // Stored texts, so that ungrouping gives back every byte.
    const std::string v = grid.GetCellRaw(ACol, b);
    grid.InsertRows(b, 1, true);
    grid.SetCellText(textCol, b, v);
    // Headers that will be merged are coloured after the column has been taken out, since their
    // merge is laid out on the remaining columns.
    if (!g->MergeHeader()) colourRow(b, g->HeaderColor(), g->HeaderColorTo(), g->HeaderTextColor());
    // h stays on the header while b moves to the first data row, which the insert pushed one down.
    const int h = b++;
    while (b <= last() && grid.GetCellRaw(ACol, b) == v) ++b;
    // The span counts the header itself. With one fixed row and values a, a, b, the first header
    // is row 1 with data in 2 and 3, so b is 4 and the span 3; the second header is row 4 with
    // span 2.
    AddNode(RealRowOf(h), b - h);
    if (g->Summary()) {
      // The summary goes directly below the run, at header plus span. UnGroup finds it by that
      // sum.
      grid.InsertRows(b, 1, true);
      SetSummaryRow(b);
      if (!g->MergeSummary()) colourRow(b, g->SummaryColor(), g->SummaryColorTo(), g->SummaryTextColor());
      ++b;
    }
  }
  // The column can go only now: the loop above reads the group values from it up to the last row.
  GroupRemoveCol(ACol);
  if (g->MergeHeader() || g->MergeSummary()) {
    // Only header nodes and rows that carry the summary mark are merged,
    // never data rows nor the footers.
    for (int c = grid.FixedRows(); c <= last(); ++c) {
      // A row is either a header or a summary here, and the header settings win in the choices
      // below.
      const bool header = g->MergeHeader() && IsNode(c);
      const bool summary = g->MergeSummary() && IsSummary(c);
      if (!header && !summary) continue;
      // A single column left has nothing to merge, but takes the colours.
      if (grid.ColCount() > 2) grid.MergeCells(CellOfGrid(1, c), grid.ColCount() - 1, 1);
      TColor brush = header ? g->HeaderColor() : g->SummaryColor();
      TColor to = header ? g->HeaderColorTo() : g->SummaryColorTo();
      TColor font = header ? g->HeaderTextColor() : g->SummaryTextColor();
      if (brush != clNone) grid.SetCellColor(CellOfGrid(1, c), brush);
      if (to != clNone) grid.SetCellColorTo(CellOfGrid(1, c), to);
      if (font != clNone) grid.SetCellFontColor(CellOfGrid(1, c), font);
    }
  }
  // Moves the current row to the first data row, since the inserts and the sort have shifted what
  // the old index pointed at.
  if (grid.FixedRows() < grid.RowCount()) grid.SetRow(grid.FixedRows());
  grid.EndUpdate();
  grid.Invalidate();
}

void TGridNodes::UnGroup() {
  TPlusStringGrid& grid = Grid();
  const int G = FGroupColumn;
  if (G < 0) return;
  TGrouping* g = FGrouping.get();
  grid.BeginUpdate();
  // Collapsed groups keep their rows among the hidden ones; they must be shown again for the loop
  // below to reach them and write their value back.
  ExpandAll();
  const int textCol = G == 1 ? 2 : 1;
  // With the column back at its old place, the header texts are again in textCol, the same column
  // number Group wrote them to.
  GroupInsertCol(G);
  grid.SetColWidths(G, FGroupColWidth);
  if (grid.FixedRows() > 0) grid.SetCellRaw(G, 0, FGroupHeaderText);
  if (grid.FixedFooters() > 0) grid.SetCellRaw(G, grid.RowCount() - 1, FGroupFooterText);
  auto resetRow = [&grid](int r) {
    grid.SetRowColor(r, clNone);
    grid.SetRowColorTo(r, clNone);
    grid.SetRowFontColor(r, clNone);
  };
  // Takes one header or summary row out. Merged cells are split first, while the row's records
  // still tell which cell is the base of the merge.
  auto takeRow = [&](int r, bool merged) {
    if (merged)
      for (int c = 0; c < grid.ColCount(); ++c)
        if (grid.HasCellProperties(c, r) && grid.IsBaseCell(c, r) && grid.IsMergedCell(c, r))
          grid.SplitCells(CellOfGrid(c, r));
    grid.FreeCellObject(0, r);
    if (!merged) resetRow(r);
    for (int c = 0; c < grid.ColCount(); ++c) grid.FreeCellObject(c, r);
    grid.RemoveRows(r, 1);
  };
  std::string V;
  int b = grid.FixedRows();
  while (b <= grid.RowCount() - 1 - grid.FixedFooters()) {
    if (!IsNode(b)) {
      // Rows without the summary mark are data rows.
      if (!IsSummary(b)) grid.SetCellRaw(G, b, V);
      ++b;
      continue;
    }
    // Span and summary are looked up before anything is removed, because b + s holds only while
    // the header is still in place.
    const int s = GetNodeSpan(b);
    // The lower row goes first so that b still names the header. With a header in row 1 and span
    // 3, row 4 is removed, then row 1, and the data ends up in rows 1 and 2.
    if (s > 0 && IsSummary(b + s)) takeRow(b + s, g->MergeSummary());
    V = grid.GetCellRaw(textCol, b);
    RemoveNode(RealRowOf(b));
    // b is not advanced: the first data row of the group slides into this place and gets V on the
    // next pass.
    takeRow(b, g->MergeHeader());
  }
  FGroupColumn = -1;
  grid.EndUpdate();
  grid.Invalidate();
}

void TGridNodes::SubGroup(int ACol) {
  TPlusStringGrid& grid = Grid();
  // Needs a column to the right of ACol, because that one shows the value in the sub-headers.
  if (ACol < grid.FixedCols() || ACol + 1 >= grid.ColCount()) return;
  TGrouping* g = FGrouping.get();
  const int textCol = ACol + 1;
  grid.BeginUpdate();
  // The open sub-header, or -1 when none is open. Its node can be added only once the end of its
  // run is known.
  int h = -1;
  auto close = [&, this](int end) {
    if (h >= 0 && !IsNode(h) && !IsSummary(h)) {
      AddNode(RealRowOf(h), end - h);
      // Stores the column in the node, so that UnSubGroup can tell these nodes from those of the
      // outer grouping or of another column.
      NodeGraphic(h)->CellVariant = ACol;
    }
    h = -1;
  };
  auto colour = [&, this](int r, TColor Brush, TColor BrushTo, TColor Font, bool Merge) {
    if (Merge) {
      // Merging needs at least two columns from textCol on; a single one just takes the colours.
      if (textCol < grid.ColCount() - 1) grid.MergeCells(CellOfGrid(textCol, r), grid.ColCount() - textCol, 1);
      if (Brush != clNone) grid.SetCellColor(CellOfGrid(textCol, r), Brush);
      if (BrushTo != clNone) grid.SetCellColorTo(CellOfGrid(textCol, r), BrushTo);
      if (Font != clNone) grid.SetCellFontColor(CellOfGrid(textCol, r), Font);
    } else {
      if (Brush != clNone) grid.SetRowColor(r, Brush);
      if (BrushTo != clNone) grid.SetRowColorTo(r, BrushTo);
      if (Font != clNone) grid.SetRowFontColor(r, Font);
    }
  };
  // Tells "no value yet" from an empty value. It is reset at each outer header or summary, so
  // equal values in two groups get a sub-header each.
  bool haveValue = false;
  std::string prev;
  // Starts one row below the first data row, which is taken to be the header of an outer group.
  int b = grid.FixedRows() + 1;
  while (b <= grid.RowCount() - 1 - grid.FixedFooters()) {
    if (IsNode(b) || IsSummary(b)) {
      close(b);
      haveValue = false;
      ++b;
      continue;
    }
    // Compared with the remembered prev and not with the row above, whose cell in this column has
    // already been blanked.
    const std::string v = grid.GetCellText(ACol, b);
    if (!haveValue || v != prev) {
      close(b);
      // The new row takes place b and pushes the data row to b + 1; b++ below returns to it. For
      // x, x, y in rows 2 to 4 the sub-headers end up in rows 2 and 5, with spans 3 and 2.
      InsertChildRow(RealRowOf(b), 0);
      grid.SetCellText(textCol, b, v);
      colour(b, g->HeaderColor(), g->HeaderColorTo(), g->HeaderTextColor(), g->MergeHeader());
      h = b++;
      prev = v;
      haveValue = true;
    }
    grid.SetCellText(ACol, b, "");
    ++b;
  }
  // The last run has no following value or mark to end it, so it is closed here.
  close(b);
  if (g->Summary()) {
    grid.InsertRows(b, 1, true);
    SetSummaryRow(b);
    colour(b, g->SummaryColor(), g->SummaryColorTo(), g->SummaryTextColor(), g->MergeSummary());
  }
  if (grid.FixedRows() < grid.RowCount()) grid.SetRow(grid.FixedRows());
  grid.EndUpdate();
  grid.Invalidate();
}

void TGridNodes::UnSubGroup(int ACol) {
  TPlusStringGrid& grid = Grid();
  if (ACol < 0 || ACol + 1 >= grid.ColCount()) return;
  grid.BeginUpdate();
  // Rows under collapsed nodes have to be on display, or the loop would not see them and they
  // would stay without their value.
  ExpandAll();
  std::string V;
  int r = grid.FixedRows();
  while (r <= grid.RowCount() - 1 - grid.FixedFooters()) {
    TCellGraphic* n = NodeGraphic(r);
    // Takes only nodes made by SubGroup for this column; other nodes are passed over and keep
    // their row.
    if (n && n->CellVariant == ACol) {
      V = grid.GetCellRaw(ACol + 1, r);
      RemoveNode(RealRowOf(r));
      if (!FGrouping->MergeHeader()) {
        grid.SetRowColor(r, clNone);
        grid.SetRowColorTo(r, clNone);
      }
      // The row below moves up into r, so the loop continues without advancing.
      DeleteChildRow(RealRowOf(r));
      continue;
    }
    // Data rows get the value of the sub-header last removed above them; nodes and summary rows
    // are left alone.
    if (!n && !IsSummary(r)) grid.SetCellText(ACol, r, V);
    ++r;
  }
  grid.EndUpdate();
  grid.Invalidate();
}
