// Stretching one column over the client width, scaling the columns with the
// grid, and sizing columns and rows to their contents.
#include <algorithm>
#include <string>

#include "grid/plusgrid.h"
#include "grid/plusgrid_footer.h"
#include "grid/plusgrid_graphics.h"
#include "grid/plusgrid_scrolling.h"
#include "platform/rtl/mathutils.h"
#include "platform/ui/controls/editctrls.h"

namespace {

constexpr int kPlusgridStretchTextMarginX = 2;
constexpr int kPlusgridStretchTextMarginY = 2;

}  // namespace

// ---------------------------------------------------------------------------
// Stretching

int TPlusStringGrid::StretchTarget(int ACol) const {
  // An index beyond the columns (columns removed after it was set) is the last one.
  if (ACol < 0 || ACol >= ColCount()) return ColCount() - 1;
  return ACol;
}

// Strict entry point: -1 picks the last column and an index past the end throws, whereas
// StretchColumnAuto turns such an index into the last column. While the component is loading or
// being destroyed it returns before the range check, so a bad index does not throw then.
void TPlusStringGrid::StretchCol(int ACol) {
  const TComponentState st = ComponentState();
  if (st.Contains(csLoading) || st.Contains(csDestroying)) return;
  if (ACol == -1) ACol = ColCount() - 1;
  if (ACol >= ColCount()) throw Exception("Stretch column index out of range");
  DoStretchCol(ACol);
}

void TPlusStringGrid::StretchColumn(int ACol) { StretchColumnAuto(ACol); }

void TPlusStringGrid::StretchColumnAuto(int ACol) {
  const TComponentState st = ComponentState();
  if (st.Contains(csLoading) || st.Contains(csDestroying)) return;
  DoStretchCol(StretchTarget(ACol));
}

// Gives column ACol whatever client width the other columns leave free. FStretching blocks
// re-entry, and FStretched stays false until the widths are set, so a ColWidthsChanged arriving in
// between does not start another stretch.
void TPlusStringGrid::DoStretchCol(int ACol) {
  if (ColCount() == 0 || !FColumnSize->Stretch() || FStretching || ACol < 0) return;
  FStretching = true;
  FStretched = false;
  const int client = ClientWidth();
  if (ColCount() == 1) {
    SetColWidths(0, client);
  } else {
    int others = 0;
    for (int c = 0; c < ColCount(); ++c)
      if (c != ACol) others += ColWidths(c);
    // One pixel is kept free: with a client width of 500 and 380 taken by the other columns, ACol
    // gets 119. When the others already fill the client, ACol falls back to the default width, but
    // only while the grid is scrolled fully left; otherwise it keeps its width.
    if (others < client) SetColWidths(ACol, client - others - 1);
    else if (LeftCol() == FixedCols()) SetColWidths(ACol, DefaultColWidth());
  }
  FStretched = true;
  FStretching = false;
  // A visible floating footer has its panel aligned to the bottom again once the widths are final.
  if (HasFooterPanel() && FFloatingFooter->Visible()) FFooterPanel->SetAlign(alBottom);
}

// The proportional bars are updated in every case; the stretch needs a parent and a grid that is
// neither loading nor reading.
void TPlusStringGrid::StretchAfterCountChange() {
  FScrolling->UpdateProportionalHorzBar();
  FScrolling->UpdateProportionalVertBar();
  if (!Parent() || IsLoading() || ComponentState().Contains(csReading)) return;
  if (FColumnSize && FColumnSize->Stretch()) StretchColumnAuto(FColumnSize->StretchColumn());
}

void TPlusStringGrid::BoundsChanged(bool sizeChanged) {
  // Without a real size change, or while FColumnSize is still null, only the base class acts.
  if (!sizeChanged || !FColumnSize) {
    TBaseGrid::BoundsChanged(sizeChanged);
    return;
  }
  // With stretching on and no permanent scroll bars, the resize can be settled by the stretch
  // column alone, and the scaling of all columns further down is skipped.
  if (FColumnSize->Stretch() && FScrolling->ScrollBarAlways() == saNone && ColCount() > 0) {
    const int target = StretchTarget(FColumnSize->StretchColumn());
    int others = 0;
    for (int c = 0; c < ColCount(); ++c)
      if (c != target) others += ColWidths(c);
    // The outer width serves as the test because the client width for the new size is known only
    // after the base call; DoStretchCol then compares against the real client width.
    if (others < Width()) {
      // The bars follow the new size first so that the client width is the final one.
      TBaseGrid::BoundsChanged(sizeChanged);
      StretchColumnAuto(target);
      FLastClientWidth = ClientWidth();
      return;
    }
  }
  TBaseGrid::BoundsChanged(sizeChanged);
  FScrolling->UpdateProportionalHorzBar();
  FScrolling->UpdateProportionalVertBar();
  // Read after the base call and the bar updates, since both can change how much room the client
  // area has.
  const int client = ClientWidth();
  // Every resize ends an edit; the columns follow the client width.
  if (FLastClientWidth > 0 && FColumnSize->SynchWithGrid()) {
    EndCellEdit();
    // The condition above keeps the divisor positive. Going from 400 to 500 gives 1.25, so a
    // column of 64 becomes 80; each column is rounded on its own, so the sum can differ from the
    // client width by a few pixels.
    const double ratio = static_cast<double>(client) / FLastClientWidth;
    for (int c = 0; c < ColCount(); ++c) SetColWidths(c, static_cast<int>(Round(ColWidths(c) * ratio)));
  }
  // Stored even when the columns are not scaled, so that the next ratio starts from the latest
  // size.
  FLastClientWidth = client;
}

// ---------------------------------------------------------------------------
// Width and height changes

void TPlusStringGrid::NoteSizingPress(TCellAt At) {
  // Records the cell under the press and its size before any dragging. ColWidthsChanged and
  // RowHeightsChanged divide the new size by these values; an index out of range stores 0, which
  // turns the proportional sizing off.
  const int ACol = At.Col.Index(), ARow = At.Row.Index();
  FSizeCandCol = ACol;
  FSizeCandRow = ARow;
  FSizeCandWidth = ACol >= 0 && ACol < ColCount() ? ColWidths(ACol) : 0;
  FSizeCandHeight = ARow >= 0 && ARow < RowCount() ? RowHeights(ARow) : 0;
}

void TPlusStringGrid::ColWidthsChanged() {
  // FStretched is true only after a completed stretch, so width changes made by DoStretchCol
  // itself do not pass this test.
  if (FStretched && FColumnSize->Stretch()) StretchColumnAuto(FColumnSize->StretchColumn());
  FColumnSized = true;
  const int cand = FSizeCandCol;
  const bool candOk = cand >= 0 && cand < ColCount();
  if (FColSizedByMouse && candOk && FMouseActions->AllColumnSize() && FSizeCandWidth > 0) {
    // The other scrollable columns follow the dragged one: dragging from 80 to 120 gives 1.5, and
    // a column of 60 becomes 90.
    const double ratio = static_cast<double>(ColWidths(cand)) / FSizeCandWidth;
    // The flag is down during the loop so that a nested ColWidthsChanged does not take the mouse
    // branches for each column. It has to be raised again afterwards, as the nested call also
    // clears it and the end-of-sizing step below depends on it.
    FColSizedByMouse = false;
    for (int c = FixedCols(); c < ColCount(); ++c)
      if (c != cand) SetColWidths(c, static_cast<int>(Round(ColWidths(c) * ratio)));
    FColSizedByMouse = true;
  }
  if (FColSizedByMouse && candOk) {
    if (OnEndColumnSize) OnEndColumnSize(this, cand);
    // The update handler gets the width by reference and may correct it. A corrected width is
    // applied with the mouse flag down, so the events are not raised a second time for it.
    int w = ColWidths(cand);
    DoUpdateColumnSize(cand, w);
    if (w != ColWidths(cand)) {
      FColSizedByMouse = false;
      SetColWidths(cand, w);
    }
    if (FColSizedByMouse) FSizeCandCol = FSizeCandRow = -1;
  }
  // An own-control editor keeps covering its cell (one in a pop-up form
  // stays where it is).
  if (EditorShowing() && ActiveEditorControl() && ActiveEditorControl()->Visible() &&
      ActiveEditorControl()->Parent() == this) {
    const TRect m = GetMergedCellRect(Col(), Row());
    if (!m.IsEmpty()) ActiveEditorControl()->SetBounds(m.Left, m.Top, m.Width() - 1, m.Height() - 1);
  }
  // The mouse flag covers a single change; later widths set from code must not look like a drag.
  FColSizedByMouse = false;
  FFloatingFooter->Invalidate();
  RepositionCellControls();
  if (FColumnSize->Stretch()) FScrolling->UpdateProportionalVertBar();
}

void TPlusStringGrid::RowHeightsChanged() {
  const int cand = FSizeCandRow;
  const bool candOk = cand >= 0 && cand < RowCount();
  // Same scheme as for columns: a row dragged from 20 to 30 takes a row of 24 to 36, with the flag
  // down so that nested calls skip the mouse branches. Rows have no handler here that can correct
  // the height.
  if (FRowSizedByMouse && candOk && FMouseActions->AllRowSize() && FSizeCandHeight > 0) {
    const double ratio = static_cast<double>(RowHeights(cand)) / FSizeCandHeight;
    FRowSizedByMouse = false;
    for (int r = FixedRows(); r < RowCount(); ++r)
      if (r != cand) SetRowHeights(r, static_cast<int>(Round(RowHeights(r) * ratio)));
    FRowSizedByMouse = true;
  }
  if (FRowSizedByMouse && candOk) {
    if (OnEndRowSize) OnEndRowSize(this, cand);
    FSizeCandCol = FSizeCandRow = -1;
  }
  FRowSizedByMouse = false;
  RepositionCellControls();
}

// ---------------------------------------------------------------------------
// Sizing to contents

void TPlusStringGrid::DoUpdateColumnSize(int ACol, int& AWidth) {
  if (OnUpdateColumnSize) OnUpdateColumnSize(this, ACol, AWidth);
}

// Raises the same event as DoUpdateColumnSize, but is used when a column is sized to its contents
// rather than dragged.
void TPlusStringGrid::DoUpdateColumnSize2(int ACol, int& AWidth) {
  if (OnUpdateColumnSize) OnUpdateColumnSize(this, ACol, AWidth);
}

// Switching on sizes the scrollable columns at once with 10 pixels extra; switching off leaves the
// widths as they are.
void TPlusStringGrid::SetAutoSize(bool v) {
  FAutoSize = v;
  if (v) AutoSizeColumns(false, 10);
}

void TPlusStringGrid::AutoSizeColumns(bool IncludeFixed, int Extra) {
  for (int c = IncludeFixed ? 0 : FixedCols(); c < ColCount(); ++c) {
    AutoSizeCol(c);
    // Extra is added to the width AutoSizeCol has just set, so the limits must be applied again.
    if (Extra != 0) SetColWidths(c, LimitValue(ColWidths(c) + Extra, FMinColWidth, FMaxColWidth));
  }
}

// ACol is the displayed position and realCol the column holding the content; the two differ once
// columns are hidden or moved. Every row is measured, so the cost grows with the row count.
void TPlusStringGrid::SizeColToContent(int ACol, bool GrowOnly) {
  if (ACol < 0 || ACol >= ColCount()) return;
  const int realCol = RealColIndex(ACol);
  const int line = GridLineWidth();
  int widest = 0;
  for (int r = 0; r < RowCount(); ++r) {
    // A merged block is measured once, through its base cell.
    if (IsMergedCell(ACol, r) && !IsBaseCell(ACol, r)) continue;
    TCanvas* c = Canvas();
    // Measuring needs the font the cell is painted with: the base font, then whatever
    // DoGetCellColor changes, then the zoom. It is assigned afresh for each cell so that nothing
    // carries over from the previous one.
    c->Font()->Assign(r < FixedRows() || ACol < FixedCols() ? FFixedFont.get() : Font());
    DoGetCellColor(CellOfGrid(realCol, r), TGridDrawState{}, c->Brush(), c->Font());
    if (ZoomTotal() != 0) c->Font()->SetSize(c->Font()->Size() + ZoomTotal());
    const TPoint g = FGraphics->GetCellGraphicSize(CellOfGrid(realCol, r));
    int w = g.X + GetCellTextSize(CellOfGrid(realCol, r), false).X;
    if (FControlLook->DropDownAlwaysVisible() && HasComboBox(CellOfGrid(ACol, r))) w += 16;
    const TCellGraphic* cg = GetCellGraphic(CellOfGrid(ACol, r));
    // The amounts subtracted are the ones added again below, so a full-width graphic gives exactly
    // its own width: g.X 50 and a line of 1 make 44 here and 50 in the end.
    if (cg && cg->CellHAlign == haFull) w = g.X - 2 * line - kPlusgridStretchTextMarginX - 2;
    widest = std::max(widest, w);
  }
  int width = 2 * line + widest + kPlusgridStretchTextMarginX + 2;
  // GrowOnly is tested before the handler runs, and the limits are applied after it, so a handler
  // cannot push the column past them.
  if (GrowOnly && ColWidths(ACol) >= width) return;
  DoUpdateColumnSize2(ACol, width);
  SetColWidths(ACol, LimitValue(width, FMinColWidth, FMaxColWidth));
}

// The row counterpart of SizeColToContent: the tallest cell decides, text wraps if the grid wraps,
// and the cells a merged block covers count as 0.
void TPlusStringGrid::SizeRowToContent(int ARow, bool GrowOnly) {
  if (ARow < 0 || ARow >= RowCount()) return;
  const int line = GridLineWidth();
  int highest = 0;
  for (int col = 0; col < ColCount(); ++col) {
    const int realCol = RealColIndex(col);
    const bool merged = IsMergedCell(col, ARow);
    TCanvas* c = Canvas();
    c->Font()->Assign(ARow < FixedRows() || col < FixedCols() ? FFixedFont.get() : Font());
    DoGetCellColor(CellOfGrid(realCol, ARow), TGridDrawState{}, c->Brush(), c->Font());
    if (ZoomTotal() != 0) c->Font()->SetSize(c->Font()->Size() + ZoomTotal());
    int h = 0;
    if (!merged || IsBaseCell(col, ARow)) {
      int t = GetCellTextSize(CellOfGrid(realCol, ARow), WordWrap()).Y;
      const TPoint g = FGraphics->GetCellGraphicSize(CellOfGrid(realCol, ARow));
      const TCellGraphic* cg = GetCellGraphic(CellOfGrid(col, ARow));
      // Once the graphic of such a check box has a height, the cell's text no longer counts.
      if (cg && (cg->CellType == ctDataCheckBox || cg->CellType == ctVirtCheckBox) && g.Y > 0) t = 0;
      h = t + g.Y;
      if (cg) {
        if (cg->CellVAlign == vaFull) h = g.Y - 2 * line - kPlusgridStretchTextMarginY - 2;
        // Comes last so that the default row height replaces any height worked out above for these
        // check boxes.
        if (cg->CellType == ctCheckBox || cg->CellType == ctDataCheckBox) h = DefaultRowHeight();
      }
    }
    highest = std::max(highest, h);
  }
  // A tallest cell of 18 with a grid line of 1 gives 2 + 18 + 2 = 22.
  const int height = 2 * line + highest + kPlusgridStretchTextMarginY;
  if (GrowOnly && RowHeights(ARow) >= height) return;
  // Must be read before the height changes, because the test below compares the state before and
  // after.
  const bool allShown = VisibleRowCount() == RowCount();
  SetRowHeights(ARow, LimitValue(height, FMinRowHeight, FMaxRowHeight));
  // An edit that grows its row out of a view that showed every row is
  // opened again where its cell now lies, the caret after its text.
  if (allShown && EditorShowing() && FSizeWhileTyping->Height() && VisibleRowCount() != RowCount()) {
    ReopenEditor();
    if (TInplaceEdit* e = InplaceEditor()) {
      e->SetSelStart(static_cast<int>(e->Text().size()));
      e->SetSelLength(0);
    }
  }
}

void TPlusStringGrid::SetRowHeightByLines(int ARow, int Lines, int Extra) {
  if (ARow < 0 || ARow >= RowCount()) return;
  TCanvas* c = Canvas();
  c->Font()->Assign(Font());
  DoGetCellColor(CellOfGrid(RealColIndex(FixedCols()), ARow), TGridDrawState{}, c->Brush(), c->Font());
  const int h = c->TextHeight("gh");
  // Each line gets an eighth of its height as spacing, in whole pixels: a text height of 16 makes
  // 18 per line, so 3 lines and an Extra of 4 give 58.
  SetRowHeights(ARow, LimitValue(Extra + Lines * (h + h / 8), FMinRowHeight, FMaxRowHeight));
}
