// Mouse buttons on the string grid (the part TGridMouse, plusgrid_mouse.h)
// and the grid's handlers that run its steps: presses on cells, check boxes,
// radio groups and button cells, the click events, edits started by a click,
// double clicks; also the fixed-cell editor and the sunken fixed button.
#include <algorithm>

#include "grid/plusgrid.h"
#include "grid/plusgrid_editor.h"
#include "grid/plusgrid_sort.h"
#include "platform/gfx/framectl.h"
#include "platform/rtl/strutils.h"

namespace {

// Turns mouse presses, releases and double clicks into selections, edits, toggles, sizing, sorting
// and the application's events. The grid's handlers pass the buttons to TGridMouse, which works on
// the grid through Grid(). A left press on a cell is gathered into a TCellPress and offered to a
// row of steps, and the first that takes it ends the press; otherwise it goes on to the control's
// own press in GridMouseDown. Presses leave notes in fields, such as a pressed button, a pending
// drag or a running fill, which the release in CellMouseUp completes and clears.
bool Inside(const TRect& R, int X, int Y) { return X >= R.Left && X < R.Right && Y >= R.Top && Y < R.Bottom; }

}  // namespace

// ---- the grid's handlers, each running this part's steps

void TPlusStringGrid::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  CellMouseDown(Button, Shift, X, Y);
}

void TPlusStringGrid::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  CellMouseUp(Button, Shift, X, Y);
}

void TPlusStringGrid::DblClick() { DblClickSteps(); }

void TPlusStringGrid::Click() {
  // The base class goes first, so the edit start is marked for the cell that is current after its
  // click.
  TBaseGrid::Click();
  MarkClickEditStart();
}

void TPlusStringGrid::MarkClickEditStart() {
  SetEditorJustShown(false);
  MarkEditStart(CurrentCell());
}

// Drops a running sizing without applying a size. Line and position go back to -1 together with
// the state, so nothing of the old sizing is left for the next one, and the repaint removes what
// was drawn for it.
void TPlusStringGrid::CancelLineSizing(TGridMouse::TKey) {
  FGridState = gsNormal;
  FSizingIndex = FSizingPos = -1;
  Invalidate();
}

// CellMouseUp calls this before GridMouseUp, so the target is already settled when the layer
// handles the release. An enhanced move is ended at the release point. For an ordinary row move in
// a grid of 10 rows with a fixed last-row footer, target 9 is discarded.
void TPlusStringGrid::ReleaseEndsLineMove(TGridMouse::TKey, int X, int Y) {
  if (EnhMoveActive()) EndEnhMove(true, X, Y);
  else if (GridState() == gsRowMoving && FFloatingFooter->Visible() &&
           FFloatingFooter->FooterStyle() == fsFixedLastRow && FMoveTarget == RowCount() - 1)
    FMoveTarget = -1;  // the footer row stays last
}

// Draws the sunken edges over the fixed cell noted by PressFixedCell. Without a pressed fixed
// button, or when the cell has an empty rectangle, nothing is drawn.
void TPlusStringGrid::PaintPressedFixedButton(TCanvas* ACanvas) {
  const TPoint b = PressedButton();
  if (!FixedButtonDown() || b.X < 0) return;
  TRect r = GetMergedCellRect(b.X, b.Y);
  if (r.IsEmpty()) return;
  DrawEdge(ACanvas, r, BDR_SUNKENINNER, BF_RIGHT | BF_BOTTOM);
  DrawEdge(ACanvas, r, BDR_SUNKENINNER, BF_LEFT | BF_TOP);
}

// ---- the part

TPlusStringGrid& TGridMouse::Grid() { return static_cast<TPlusStringGrid&>(*this); }

// Sends a full press and release through the same steps as a real click, so events and toggles
// happen as they would for the user. The point lies two pixels inside the top left corner of the
// cell or merged area.
void TGridMouse::SimulateClickAt(TCellAt At) {
  const TRect r = Grid().GetMergedCellRect(At.Col.Index(), At.Row.Index());
  CellMouseDown(mbLeft, {}, r.Left + 2, r.Top + 2);
  CellMouseUp(mbLeft, {}, r.Left + 2, r.Top + 2);
}

// DY comes before DX, and both count from the top left of the merged cell. The option is found by
// adding up text sizes, so the cell's own font must be on the canvas first; with another font the
// sums would not match the drawn texts.
void TGridMouse::ClickRadioGroup(TCellAt At, int DY, int DX) {
  TPlusStringGrid& g = Grid();
  const int ACol = At.Col.Index(), ARow = At.Row.Index();
  TCanvas* canvas = g.Canvas();
  TBrush brush;
  TFont font;
  font.Assign(g.Font());
  g.DoGetCellColor(At, {}, &brush, &font);
  canvas->SetFont(&font);
  const TPoint b = g.GetBaseCell(ACol, ARow);
  // The cell of the group becomes the current one unless it is fixed; a group in a fixed cell can
  // still be clicked.
  if (!g.IsFixedCell(CellOfGrid(g.DisplColIndex(b.X), b.Y))) {
    g.SetCurrentRow(b.Y);
    g.SetCol(g.DisplColIndex(b.X));
  }
  TCellGraphic* cg = g.GetCellGraphic(CellOfGrid(b.X, b.Y));
  // A cell without a graphic, or with content that is not a list of strings, has no options, and
  // the click ends here.
  auto* options = cg ? dynamic_cast<TStrings*>(cg->CellContent) : nullptr;
  if (!options) return;
  const int radio = g.ControlLook()->ControlStyle() > csFlat ? 16 : g.ControlLook()->RadioSize();
  int sum = 0, chosen = -1;
  for (int k = 0; k < options->Count() && chosen < 0; ++k) {
    const int prev = sum;
    // CellBoolean set means options side by side, so widths are added and DX is compared;
    // otherwise heights and DY. With 16-pixel buttons and texts 30 and 40 wide, 1 to 45 chooses
    // the first option, 47 to 101 the second, and 46 none.
    if (cg->CellBoolean) sum += canvas->TextWidth(options->Strings(k)) + radio;
    else sum += std::max(radio, canvas->TextHeight("gh"));
    const int at = cg->CellBoolean ? DX : DY;
    // A point on a boundary chooses nothing.
    if (prev < at && at < sum) chosen = k;
  }
  if (chosen < 0) return;
  // With CellIndex -1 the choice is kept as the cell's text. Otherwise the index is the choice,
  // and the raw text is written back unchanged through SetCellText.
  if (cg->CellIndex == -1) g.SetCellText(b.X, b.Y, options->Strings(chosen));
  else {
    cg->CellIndex = chosen;
    cg->CellVariant = chosen;
    g.SetCellText(b.X, b.Y, g.GetCellRaw(b.X, b.Y));
  }
  g.RepaintCell(CellOfGrid(g.DisplColIndex(b.X), b.Y));
  if (g.OnRadioClick) g.OnRadioClick(&g, g.DisplColIndex(b.X), b.Y, chosen);
}

// ---------------------------------------------------------------------------
// The control's own press and release: what runs as the platform's handling
// inside the grid's handling of the buttons.

void TGridMouse::GridMouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TPlusStringGrid& g = Grid();
  // Noted before the layer acts, so that SelectionChanged is called below just when the press
  // really changed the selection.
  const TGridRect before = g.Selection();
  int c = -1, r = -1;
  g.MouseToCell(X, Y, c, r);
  const bool onCell = c >= 0 && r >= 0;
  if (Button == mbLeft && g.MouseActions()->RangeSelectAndEdit() && onCell) {
    const bool onCurrent = c == g.Col() && r == g.Row();
    // In range-select-and-edit mode a press on the current cell starts the edit. goEditing is
    // switched on before the layer sees the press and stays on when this returns.
    if (onCurrent && !g.Options().Contains(goEditing) && g.IsCellEditable(CellOfGrid(g.RealColIndex(c), r))) {
      TGridOptions o = g.Options();
      g.SetOptions(o.Include(goEditing));
      FRangeEditPress = true;
      g.LayerMouseDown(TKey(), Button, Shift, X, Y);
      EditCurrentCellByMouse();
      return;
    }
    // A Shift press on another cell is meant to extend the range, so goEditing is taken out before
    // the layer handles it.
    if (!onCurrent && Shift.Contains(ssShift) && g.Options().Contains(goEditing)) {
      TGridOptions o = g.Options();
      g.SetOptions(o.Exclude(goEditing));
      g.LayerMouseDown(TKey(), Button, Shift, X, Y);
      return;
    }
  }
  // The flag covers the layer's step alone. It is also cleared when that step throws, otherwise
  // the grid would go on believing it is inside a mouse press.
  g.SetHandlingMouse(TKey(), true);
  try {
    g.LayerMouseDown(TKey(), Button, Shift, X, Y);
  } catch (...) {
    g.SetHandlingMouse(TKey(), false);
    throw;
  }
  g.SetHandlingMouse(TKey(), false);
  // The application may refuse sizing the line under the mouse.
  if (g.GridState() == gsColSizing || g.GridState() == gsRowSizing) {
    bool allow = true;
    if (g.GridState() == gsColSizing && g.OnColumnSize) g.OnColumnSize(&g, g.SizingIndex(TKey()), allow);
    if (g.GridState() == gsRowSizing && g.OnRowSize) g.OnRowSize(&g, g.SizingIndex(TKey()), allow);
    if (!allow) g.CancelLineSizing(TKey());
  }
  const TGridRect after = g.Selection();
  if (!(after == before)) g.SelectionChanged(after.Left, after.Top, after.Right, after.Bottom);
  if (!onCell) return;
  // Fixed cells edited by a click; next to a sizable border the press sizes.
  const TRect cr = g.CellRect(c, r);
  // True when the point is more than four pixels from all edges: in a cell from 100 to 160, X from
  // 105 to 155. Nearer points are left to sizing, which is why the test matters below just when
  // the matching sizing option is on.
  const bool deepInside = X > cr.Left + 4 && X < cr.Right - 4 && Y > cr.Top + 4 && Y < cr.Bottom - 4;
  const bool fixedRow = r < g.TCustomGrid::FixedRows(), fixedCol = c < g.TCustomGrid::FixedCols();
  const TMouseActions* actions = g.MouseActions();
  if (Button == mbLeft) {
    if (fixedRow && actions->FixedRowsEdit() == fceLeftClick && (!g.Options().Contains(goColSizing) || deepInside))
      g.ShowFixedCellEditor(CellOfGrid(c, r));
    else if (fixedCol && actions->FixedColsEdit() == fceLeftClick && (!g.Options().Contains(goRowSizing) || deepInside))
      g.ShowFixedCellEditor(CellOfGrid(c, r));
  } else if (Button == mbRight) {
    // A right press does not size lines, so the distance to the border is not asked here. A corner
    // cell may open its editor through either the row or the column setting.
    if (fixedRow && actions->FixedRowsEdit() == fceRightClick) g.ShowFixedCellEditor(CellOfGrid(c, r));
    else if (fixedCol && actions->FixedColsEdit() == fceRightClick) g.ShowFixedCellEditor(CellOfGrid(c, r));
  }
}

void TGridMouse::GridMouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TPlusStringGrid& g = Grid();
  const TGridRect before = g.Selection();
  if (Button == mbLeft) {
    // Let go beyond the grid: the sizing is cancelled.
    if ((g.GridState() == gsColSizing && X >= g.ClientWidth()) ||
        (g.GridState() == gsRowSizing && Y >= g.ClientHeight())) {
      // The return keeps this release from the layer, so the dropped sizing is not carried out
      // after all.
      g.CancelLineSizing(TKey());
      return;
    }
    int c = -1, r = -1;
    g.MouseToCell(X, Y, c, r);
    if (g.MouseActions()->DisjunctCellSelect() && c >= 0 && r >= 0) {
      DisjunctCellSelectStep(CellOfGrid(c, r), Shift);
      g.RepaintCell(CellOfGrid(c, r));
    }
  }
  if (Button == mbRight && g.GridState() == gsColMoving) return;
  g.LayerMouseUp(TKey(), Button, Shift, X, Y);
  const TGridRect after = g.Selection();
  if (!(after == before)) g.SelectionChanged(after.Left, after.Top, after.Right, after.Bottom);
}

// Keeps the list of separately selected cells. A plain click makes this cell the whole list, Ctrl
// adds or removes it, and Shift leaves it as it is and adds the selected range below. Merged cells
// count as their base cell; fixed cells, and cells refused by OnSelectCell, change nothing.
void TGridMouse::DisjunctCellSelectStep(TCellAt At, TShiftState Shift) {
  TPlusStringGrid& g = Grid();
  const TPoint b = g.GetBaseCell(At.Col.Index(), At.Row.Index());
  if (g.IsFixedCell(CellOfGrid(b.X, b.Y)) || b.X < g.TCustomGrid::FixedCols() || b.Y < g.TCustomGrid::FixedRows())
    return;
  bool can = true;
  if (g.OnSelectCell) g.OnSelectCell(&g, b.X, b.Y, can);
  if (!can) return;
  // Row and column are packed into one number: row 2, column 7 becomes 2 * 65536 + 7 = 131079.
  // Columns must stay below 65536, or two cells would share a key.
  auto key = [](int c, int r) { return static_cast<uint32_t>(r) * 65536u + static_cast<uint32_t>(c); };
  std::vector<uint32_t>& cells = g.SelectedCells();
  const uint32_t v = key(b.X, b.Y);
  if (!Shift.Contains(ssShift)) {
    auto it = std::find(cells.begin(), cells.end(), v);
    if (Shift.Contains(ssCtrl)) {
      if (it == cells.end()) cells.push_back(v);
      else cells.erase(it);
    } else {
      cells.assign(1, v);
      g.Invalidate();
    }
  }
  const TGridRect s = g.Selection();
  if (s.Right > s.Left || s.Bottom > s.Top) {
    for (int r = s.Top; r <= s.Bottom; ++r)
      for (int c = s.Left; c <= s.Right; ++c) {
        // The clicked cell is skipped so that the range does not put back what Ctrl has just
        // removed. The search keeps cells already listed from being added twice.
        const uint32_t k = key(c, r);
        if (k != v && std::find(cells.begin(), cells.end(), k) == cells.end()) cells.push_back(k);
      }
    g.Invalidate();
  }
}

// A cell with a control of its own gets no editor. If the current cell lies above or left of the
// visible part, the grid is scrolled to it first, so that the editor opens where it can be seen.
void TGridMouse::EditCurrentCellByMouse() {
  TPlusStringGrid& g = Grid();
  if (g.HasCellControl(CellOfGrid(g.RealColIndex(g.Col()), g.Row()))) return;
  if (g.Row() < g.TopRow()) g.SetTopRow(g.Row());
  if (g.Col() < g.LeftCol()) g.SetLeftCol(g.Col());
  g.MarkEditStart(g.CurrentCell());
  g.ShowEditor();
}

// ---------------------------------------------------------------------------
// The selection resizer: the selection is copied at the press and pasted
// over the enlarged selection at the release.

void TGridMouse::StartFill(TShiftState Shift, int X, int Y, bool Always) {
  TPlusStringGrid& g = Grid();
  // The selection must be noted and copied before anything else, because the press passed on below
  // can change it.
  FFillStart = g.Selection();
  g.CopySelectionToClipboard();
  FFilling = true;
  const bool editing = g.Options().Contains(goEditing);
  // The control's own press runs just when it cannot lead into an edit: goEditing must be off, and
  // without Always the range-select-and-edit mode must be off too.
  if (Always ? !editing : !(editing || g.MouseActions()->RangeSelectAndEdit())) GridMouseDown(mbLeft, Shift, X, Y);
  // The drag goes on from the selection the press started with.
  g.TCustomGrid::SetSelection(FFillStart);
  g.SetGridState(TKey(), gsSelecting);
  // A move to the same point runs the drag step at once, without waiting for the mouse to move.
  g.MouseMove(Shift, X, Y);
}

// Pastes the copied cells over the selection as the drag left it. OnSelectionResize is raised
// before the paste and OnSelectionResized after it, both with the starting selection. FFilling is
// also cleared when the paste throws, so a failed fill does not run again at the next release.
void TGridMouse::EndFill() {
  TPlusStringGrid& g = Grid();
  const TGridRect now = g.Selection();
  if (g.OnSelectionResize) g.OnSelectionResize(&g, FFillStart, now);
  g.SetEditingRestoredByMouse(TKey(), true);
  try {
    g.PasteSelectionFromClipboard();
  } catch (...) {
    g.SetEditingRestoredByMouse(TKey(), false);
    FFilling = false;
    throw;
  }
  g.SetEditingRestoredByMouse(TKey(), false);
  FFilling = false;
  if (g.OnSelectionResized) g.OnSelectionResized(&g, FFillStart, g.Selection());
}

// ---------------------------------------------------------------------------
// Presses and releases

void TGridMouse::RightMouseDown(TShiftState Shift, int X, int Y) {
  TPlusStringGrid& g = Grid();
  GridMouseDown(mbRight, Shift, X, Y);
  int c = -1, r = -1;
  g.MouseToCell(X, Y, c, r);
  const bool onCell = c >= 0 && r >= 0;
  if (onCell && g.MouseActions()->SelectOnRightClick() && !g.IsFixedCell(CellOfGrid(c, r))) {
    // Asked before the focus moves, since the row step below needs to know whether the click fell
    // inside the old selection.
    const bool selected = g.IsSelectedCell(CellOfGrid(c, r));
    if (!selected) {
      const TPoint b = g.GetBaseCell(c, r);
      const bool keep = g.Navigation()->KeepHorizScroll();
      const int left = g.LeftCol();
      // Focusing the cell can scroll sideways. The redraw is locked until the left column is back,
      // so the user does not see the jump.
      if (keep) g.LockRedraw();
      g.FocusCellByMouse(TKey(), b.X, b.Y, true);
      if (keep) {
        g.SetLeftCol(left);
        g.UnlockRedraw();
      }
    }
    if (g.MouseActions()->DisjunctRowSelect()) {
      const int rr = g.RealRowIndex(TGridRow::OfGrid(r)).Index();
      if (Shift.Contains(ssCtrl)) g.SetRowSelect(rr, !g.GetRowSelect(rr));
      else if (g.RowSelectCount() < 2 || !g.PopupMenu() || !selected) {
        // A right click inside a selection of several rows keeps it for the menu.
        g.ClearRowSelect();
        g.SetRowSelect(rr, true);
      }
    }
  }
  // Raised for points outside the cells too, where the column or row is negative. The row comes
  // before the column in this event.
  if (g.OnRightClickCell) g.OnRightClickCell(&g, r, c);
  // A left press on a link follows it, so the right button is the way to edit such a cell.
  if (onCell && g.URLShow() && g.URLEdit() && IsURL(g.GetCellText(g.RealColIndex(c), r))) {
    g.FocusCellByMouse(TKey(), c, r, true);
    g.ShowEditor();
  }
}

// Runs a press through the steps in a fixed order. Other buttons leave early; for the left one the
// selection handle comes first, then line borders, fixed cells, nodes, radio groups, drags,
// buttons, links, headers and check boxes, and last the ordinary cell. A step placed earlier wins
// over the later ones, so moving one changes which part of a cell reacts.
void TGridMouse::CellMouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TPlusStringGrid& g = Grid();
  if (Button == mbRight) {
    RightMouseDown(Shift, X, Y);
    return;
  }
  if (Button != mbLeft) {
    GridMouseDown(Button, Shift, X, Y);
    return;
  }
  // The press that comes with a double click which opened the fixed-cell
  // editor leaves the focus with it.
  if (Shift.Contains(ssDouble) && g.FixedCellEditor() && g.FixedCellEditor()->Visible()) return;
  // A double click that sized a column is told to the release that follows it only.
  if (!Shift.Contains(ssDouble)) FDblClickSized = false;
  FButtonDown = true;
  // Cleared here and set again in BeginCellPress. A press that ends before that point therefore
  // cannot make the release sort a column.
  FSortDownCol = FSortDownRow = -1;
  // The handle is tested before OnCanClickCell, so a refusal by that event does not stop a fill
  // started here.
  if (g.OnSelectionResizeHandle(X, Y)) {
    StartFill(Shift, X, Y, false);
    return;
  }
  int c = -1, r = -1;
  g.MouseToCell(X, Y, c, r);
  bool allow = true;
  if (g.OnCanClickCell) g.OnCanClickCell(&g, r, c, allow);
  if (!allow) return;
  if (g.PointerMode() == TPlusStringGrid::pmSelectionResize) {
    StartFill(Shift, X, Y, true);
    return;
  }
  BeginCellPress(CellOfGrid(c, r), X, Y);
  // Beside the cells the open edit ends, and the control's own press still runs unless
  // FixedRowAlways is set.
  if (c < 0 || r < 0) {
    g.EndCellEdit();
    if (!g.FixedRowAlways()) GridMouseDown(Button, Shift, X, Y);
    return;
  }
  TCellPress p;
  p.Shift = Shift;
  p.X = X;
  p.Y = Y;
  p.FixedCols = g.TCustomGrid::FixedCols();
  p.FixedRows = g.TCustomGrid::FixedRows();
  // This is judged by the cell actually hit, while Col and Row below name the base cell of a
  // merged area. RealCol is that column translated by RealColIndex, for the calls that ask about
  // the cell's data.
  p.InFixed = c < p.FixedCols || r < p.FixedRows;
  const TPoint b = g.GetBaseCell(c, r);
  p.Col = b.X;
  p.Row = b.Y;
  p.RealCol = g.RealColIndex(p.Col);
  if (g.MouseActions()->CaretPositioning()) g.SetCaretToMouse(true);
  if (PressFixedLineBorder(X, Y)) return;
  // True for a cell that the grid reports as fixed although it lies outside the leading fixed rows
  // and columns.
  p.FixedInData = !p.InFixed && g.IsFixedCell(CellOfGrid(p.Col, p.Row));
  PressFixedCell(p);
  // In the designer the nodes, radio groups, drags and button cells do not react.
  if (!g.ComponentState().Contains(csDesigning)) {
    if (PressNode(p) || PressRadio(p)) return;
    // The node column takes no other press unless rows are selected or sized there.
    if (p.Col == 0 && p.Row >= p.FixedRows && g.HasNodes() && !g.MouseActions()->RowSelect() &&
        !g.Options().Contains(goRowSizing))
      return;
    if (PressToDragSelection(p) || PressButtonCell(p)) return;
  }
  NoteDisjunctPress(p);
  if (PressCellTextLink(p)) return;
  // Must come before PressHeaders, which sets it just for a press on a header; without the reset
  // an earlier line would remain as the start of a move.
  FMoveStart = -1;
  PressHeaders(p);
  const TRect own = g.CellRect(p.Col, p.Row);
  FPressOffset = {X - own.Left, Y - own.Top};
  // Range-select-and-edit counts as editable even while goEditing is off. CanEditCell is asked
  // just when one of the two is on.
  p.Editable = (g.Options().Contains(goEditing) || g.MouseActions()->RangeSelectAndEdit()) &&
               g.CanEditCell(CellOfGrid(p.RealCol, p.Row));
  if (PressCheckBox(p)) return;
  PressDataCell(Button, p, own);
}

// The press's start: nothing pending, the view and the line a sizing from here would size noted.
void TGridMouse::BeginCellPress(TCellAt At, int X, int Y) {
  TPlusStringGrid& g = Grid();
  const int ACol = At.Col.Index(), ARow = At.Row.Index();
  g.PressForgetsGotoText(TKey());
  FOleDragPending = false;
  FPressedButton = {-1, -1};
  // PressDataCell returns to this scroll position when the navigation or mouse settings ask that a
  // press does not move the view.
  FPressTop = g.TopRow();
  FPressLeft = g.LeftCol();
  // The line a sizing from here would size: the one left of (above) the press.
  int sc = -1, sr = -1;
  // Looks a few pixels back to find the line whose far border is near: a press 3 pixels right of
  // the border between columns 2 and 3 finds column 2. The top row looks to the left, column 0
  // upwards, any other cell both ways.
  if (ARow == 0) g.MouseToCell(X - 5, Y, sc, sr);
  else if (ACol == 0) g.MouseToCell(X, Y - 4, sc, sr);
  else g.MouseToCell(X - 5, Y - 4, sc, sr);
  const TPoint hot = g.HotCell();
  // The list view look paints its hot header differently while the button is down, so that cell
  // has to be drawn again.
  if (g.Look() == glListView && hot.X >= 0 && hot.Y >= 0 &&
      (hot.X < g.TCustomGrid::FixedCols() || hot.Y < g.TCustomGrid::FixedRows()))
    g.InvalidateCell(hot.X, hot.Y);
  if (sc >= 0 && sr >= 0) g.NoteSizingPress(CellOfGrid(sc, sr));
  // The double click comes without a position, so DblClickSteps uses the point of the last press.
  FDblClickPoint = {X, Y};
  FSortDownCol = ACol;
  FSortDownRow = ARow;
}

// The border of a fixed line under the mouse: sizing it begins.
bool TGridMouse::PressFixedLineBorder(int X, int Y) {
  TPlusStringGrid& g = Grid();
  // Columns are asked before rows, so where both borders are offered the column is sized. A
  // negative index means that no such border is under the mouse.
  if (g.FixedColSizingOffered() && g.FixedColSizingIndex() >= 0) {
    g.BeginFixedLineSizing(true);
    g.PlaceFixedSizingLine(TKey(), X);
    g.Invalidate();
    return true;
  }
  if (g.FixedRowSizingOffered() && g.FixedRowSizingIndex() >= 0) {
    g.BeginFixedLineSizing(false);
    g.PlaceFixedSizingLine(TKey(), Y);
    g.Invalidate();
    return true;
  }
  return false;
}

// A fixed cell ends the edit; drawn as a button, it is sunken until the release.
void TGridMouse::PressFixedCell(const TCellPress& p) {
  TPlusStringGrid& g = Grid();
  const bool fixed = p.InFixed || p.FixedInData;
  if (fixed) g.EndCellEdit();
  // Both fixed line options must be on for a button look. The cell is noted in FPressedButton,
  // PaintPressedFixedButton draws it sunken, and CellMouseUp raises it again.
  if (fixed && g.FixedAsButtons() && g.Options().Contains(goFixedVertLine) && g.Options().Contains(goFixedHorzLine)) {
    FPressedButton = {p.Col, p.Row};
    FFixedButtonDown = true;
    g.Invalidate();
  }
}

// A node's button: in the header it folds every node and the press goes on, in a row its own node.
bool TGridMouse::PressNode(const TCellPress& p) {
  TPlusStringGrid& g = Grid();
  const int c = p.Col, r = p.Row;
  if (r < p.FixedRows && c == 0 && g.IsNode(r) && g.IsOnNodeButton(r, p.X) &&
      g.MouseActions()->NodeAllExpandContract()) {
    // A node row's graphic in column 0 is its node.
    TCellGraphic* node = g.TBaseGrid::GetCellGraphic(0, r);
    // The flag set means that the nodes are folded. It is flipped afterwards, so the next press on
    // the button does the opposite.
    if (node->CellBoolean) g.ExpandAll();
    else g.ContractAll();
    node->CellBoolean = !node->CellBoolean;
    g.RepaintCell(CellOfGrid(0, r));
  }
  if (!(c == 0 && r >= p.FixedRows && g.IsNode(r) && g.IsOnNodeButton(r, p.X))) return false;
  // Taken before the node opens or closes, so the events before and after it get the same row
  // numbers.
  const int real = g.RealRowIndex(TGridRow::OfGrid(r)).Index();
  bool can = true;
  // A true state stands for a closed node, which this press opens. If the application refuses
  // through can, the node stays as it is and the later event is not raised, but the press still
  // counts as taken.
  if (g.GetNodeState(r)) {
    if (g.OnBeforeExpandNode) g.OnBeforeExpandNode(&g, r, real, can);
    if (can) {
      g.ExpandNode(g.RealRowOf(r));
      if (g.OnExpandNode) g.OnExpandNode(&g, r, real);
    }
  } else {
    if (g.OnBeforeContractNode) g.OnBeforeContractNode(&g, r, real, can);
    if (can) {
      g.ContractNode(g.RealRowOf(r));
      if (g.OnContractNode) g.OnContractNode(&g, r, real);
    }
  }
  if (g.MouseActions()->MoveRowOnNodeClick()) g.SetCurrentRow(r);
  return true;
}

// A radio group that may be clicked takes the press.
bool TGridMouse::PressRadio(const TCellPress& p) {
  TPlusStringGrid& g = Grid();
  if (!g.IsRadio(CellOfGrid(p.RealCol, p.Row)) ||
      !(g.IsCellEditable(CellOfGrid(p.RealCol, p.Row)) || g.ControlLook()->RadioAlwaysActive()))
    return false;
  // The open edit ends before the option is chosen, so it cannot write its text over the new
  // choice afterwards.
  g.EndCellEdit();
  const TRect cr = g.GetMergedCellRect(p.Col, p.Row);
  ClickRadioGroup(CellOfGrid(p.RealCol, p.Row), p.Y - cr.Top, p.X - cr.Left);
  return true;
}

// A press on the selection may become a drag of it once the mouse moves.
bool TGridMouse::PressToDragSelection(const TCellPress& p) {
  TPlusStringGrid& g = Grid();
  const int c = p.Col, r = p.Row, rc = p.RealCol;
  const TMouseActions* actions = g.MouseActions();
  // A drag needs the OLE source on and editing off. The cell must be selected, or be a header cell
  // while enhanced row and column moving is off. Buttons, check boxes, fixed columns and headers
  // that select columns keep their own reaction.
  if (!(g.DragDropSettings()->OleDropSource() && !g.Options().Contains(goEditing) &&
        (g.IsSelectedCell(CellOfGrid(c, r)) || (r < p.FixedRows && !g.EnhRowColMove())) &&
        !g.IsButtonCell(CellOfGrid(rc, r)) && !g.HasCheckBox(CellOfGrid(rc, r)) &&
        !(r < p.FixedRows && (actions->ColSelect() || actions->AllSelect())) && c >= p.FixedCols))
    return false;
  const TRect cr = g.CellRect(c, r);
  // Within four pixels of a column border the press belongs to sizing, so no drag is prepared.
  if (g.Options().Contains(goColSizing) && (std::abs(p.X - cr.Left) <= 4 || std::abs(p.X - cr.Right) <= 4))
    return false;
  // Just a note for now. If no drag follows, CellMouseUp finds the flag still set and selects the
  // cell then.
  FOleDragPending = true;
  if (g.OnClickCell) g.OnClickCell(&g, r, c);
  return true;
}

// A button cell takes the press; one on its button presses it until the release.
bool TGridMouse::PressButtonCell(const TCellPress& p) {
  TPlusStringGrid& g = Grid();
  const int c = p.Col, r = p.Row;
  if (!g.IsButtonCell(CellOfGrid(p.RealCol, r))) return false;
  g.EndCellEdit();
  // The changing events are asked as for any other cell pressed.
  g.AskSelectCell(TKey(), c, r);
  TRect br;
  g.GetButtonRect(CellOfGrid(c, r), br);
  // Inside leaves out the right and bottom edge, so for a button from 10 to 30 the last X that
  // hits is 29.
  if (Inside(br, p.X, p.Y)) {
    g.SetButtonDown(CellOfGrid(c, r), true);
    FPressedButton = {c, r};
    // With the mouse captured the release reaches the grid even when it happens outside, and the
    // button can come up again.
    SetCaptureControl(&g);
    if (g.OnClickCell) g.OnClickCell(&g, r, c);
    if (g.Options().Contains(goEditing)) {
      // The release asks the can-edit hook as the grid stood at the press.
      g.SetEditingRestoredByMouse(TKey(), true);
      // goEditing is off until the release. The flag set just above remembers that it was on, and
      // CellMouseUp switches it back.
      TGridOptions o = g.Options();
      g.SetOptions(o.Exclude(goEditing));
    }
  }
  // The press is taken even if it missed the button itself, so a button cell never continues to
  // the later steps.
  return true;
}

// Disjoint rows and columns: a new set without Ctrl, with Ctrl a marked line unmarked at the release.
void TGridMouse::NoteDisjunctPress(const TCellPress& p) {
  TPlusStringGrid& g = Grid();
  const TMouseActions* actions = g.MouseActions();
  FDeselectOnRelease = false;
  if (actions->DisjunctRowSelect() && p.Row >= p.FixedRows && (p.Col != 0 || !actions->HotmailRowSelect())) {
    // Persistent row selection is kept by real row, otherwise by the row as displayed. CellMouseUp
    // makes the same choice when it unmarks, and the two must agree.
    const int rr = actions->RowSelectPersistent() ? g.RealRowIndex(TGridRow::OfGrid(p.Row)).Index() : p.Row;
    if (!p.Shift.Contains(ssCtrl)) {
      g.SetDisjunctReplace(true);
      // Alt starts a replacing selection like a plain press but keeps the rows already marked.
      if (!p.Shift.Contains(ssAlt)) g.ClearRowSelect();
    } else if (g.GetRowSelect(rr)) FDeselectOnRelease = true;
  }
  if (actions->DisjunctColSelect() && p.Col >= p.FixedCols) {
    if (!p.Shift.Contains(ssCtrl)) {
      g.SetDisjunctReplace(true);
      g.ClearColSelect();
    } else if (g.GetColSelect(p.Col)) FDeselectOnRelease = true;
  }
}

// Links and form controls in the cell's text take the press.
bool TGridMouse::PressCellTextLink(const TCellPress& p) {
  TPlusStringGrid& g = Grid();
  const std::string text = g.GetCellText(p.RealCol, p.Row);
  const TCellTextKind kind = GetCellTextKind(text, g.EnableHTML());
  // Plain text is searched for links just with URLShow on, while HTML text is examined in either
  // case.
  if (!g.URLShow() && kind != ckHTML) return false;
  if (g.ClickCellLink(CellOfGrid(p.Col, p.Row), p.X, p.Y)) return true;
  // The text is compared in upper case, so the tag is found however it is written. The press then
  // selects the cell and goes no further, which leaves the mouse to the form control.
  if (kind == ckHTML && UpperCase(text).find("<CONTROL") != std::string::npos) {
    g.SetSelection(TGridRect{p.Col, p.Row, p.Col, p.Row});
    return true;
  }
  return false;
}

// Presses on the headers select whole rows, columns or the grid, and may start moving the line.
void TGridMouse::PressHeaders(const TCellPress& p) {
  TPlusStringGrid& g = Grid();
  const int c = p.Col, r = p.Row, fixedCols = p.FixedCols, fixedRows = p.FixedRows;
  const bool rangeSelect = g.Options().Contains(goRangeSelect);
  const TMouseActions* actions = g.MouseActions();
  // Shared by the three header selections. The old selection is kept for comparison, so setting
  // the same lines again is not reported as a change.
  auto selectLines = [&](TGridRect s) {
    // The view stays where it is; the editor goes.
    const int top = g.TopRow(), left = g.LeftCol();
    const TGridRect was = g.Selection();
    g.SetSelection(s);
    g.ForgetSelectionHidden(TKey());
    g.SetTopRow(top);
    g.SetLeftCol(left);
    if (!g.Options().Contains(goAlwaysShowEditor) && g.EditorShown()) g.HideEditor();
    if (!(g.Selection() == was)) g.SelectionChanged(s.Left, s.Top, s.Right, s.Bottom);
  };
  // Read before the selection is replaced, because a Shift press extends from its first row or
  // column.
  const TGridRect sel = g.Selection();
  const TPlusStringGrid::TPointerMode mode = g.PointerMode();
  if (c < fixedCols && r < fixedRows && actions->AllSelect() && rangeSelect && mode == TPlusStringGrid::pmAllSelect) {
    if (g.CanFocus()) g.SetFocus();
    g.NotifyProgress(0, -1);
    g.NotifyProgress(1, g.RowCount() - 1);
    g.NotifyProgress(4, -1);
    const int oldCol = g.Col(), oldRow = g.Row();
    TGridRect all{fixedCols, fixedRows, g.ColCount() - 1, g.RowCount() - 1};
    g.SelectAllNotify(all);
    selectLines(all);
    // The grid's exit step: the edit of the cell left behind is over.
    if (g.OnExit) g.OnExit(&g);
    if (!g.Options().Contains(goAlwaysShowEditor)) g.HideEditor();
    if (g.ActiveCellShow()) g.RepaintCellHeaders(CellOfGrid(oldCol, oldRow), g.CurrentCell());
  } else if (c < fixedCols && r >= fixedRows && actions->RowSelect() && rangeSelect &&
             mode == TPlusStringGrid::pmRowSelect) {
    if (g.EditorShown() && g.CanFocus()) g.SetFocus();
    // With rows 4 to 6 selected, Shift on row 9 selects 4 to 9 and Shift on row 2 selects 2 to 4.
    // Without Shift the range is the pressed row alone.
    const int from = p.Shift.Contains(ssShift) ? sel.Top : r;
    selectLines(TGridRect{fixedCols, std::min(from, r), g.ColCount() - 1, std::max(from, r)});
    // The -1 for the column marks this as a drag over rows; the column branch below passes -1 for
    // the row instead.
    g.BeginLineDragSelect(CellOfGrid(-1, r));
  } else if (c >= fixedCols && r < fixedRows && actions->ColSelect() && rangeSelect &&
             mode == TPlusStringGrid::pmColSelect) {
    if (g.CanFocus()) g.SetFocus();
    const int from = p.Shift.Contains(ssShift) ? sel.Left : c;
    selectLines(TGridRect{std::min(from, c), fixedRows, std::max(from, c), g.RowCount() - 1});
    g.BeginLineDragSelect(CellOfGrid(c, -1));
  }
  // Holds a column for a press in the top header and a row for one in the side header. In the
  // corner neither branch applies and it stays -1.
  if (r < fixedRows && c >= fixedCols) FMoveStart = c;
  else if (c < fixedCols && r >= fixedRows) FMoveStart = r;
}

// A check box that may be clicked toggles and takes the press.
bool TGridMouse::PressCheckBox(const TCellPress& p) {
  TPlusStringGrid& g = Grid();
  const int c = p.Col, r = p.Row, rc = p.RealCol;
  if (!((p.Editable || g.ControlLook()->CheckAlwaysActive()) && g.HasCheckBox(CellOfGrid(rc, r)) &&
        g.IsInCheckBox(CellOfGrid(rc, r), p.X, p.Y)))
    return false;
  // The edit is ended and the focus taken before the box toggles, so an open editor cannot write
  // over the new state.
  g.EndCellEdit();
  if (g.CanFocus()) g.SetFocus();
  g.ToggleCheck(CellOfGrid(rc, r), true);
  if (g.ShowModified()->Enabled()) g.SetRowModified(r, true);
  if (c == 0 && g.MouseActions()->HotmailRowSelect()) {
    // The row's check box marks the row.
    g.SetSelection(TGridRect{p.FixedCols, r, g.ColCount() - 1, r});
    g.SetRowSelect(r, !g.GetRowSelect(r));
    // The current row unmarked shows no selection either.
    if (r == g.Row() && !g.GetRowSelect(r)) {
      g.HideSelection();
      g.ForgetSelectionHidden(TKey());
    }
  }
  // Read back after the toggle, so the events below get the new state and not the one before the
  // click.
  bool state = false;
  g.GetCellCheckState(CellOfGrid(rc, r), state);
  if (!g.Navigation()->AlwaysEdit() && !p.InFixed) g.FocusCellByMouse(TKey(), c, r, true);
  if (g.OnCheckBoxClick) g.OnCheckBoxClick(&g, c, r, state);
  if (g.HideFocusRect()) g.RepaintCell(CellOfGrid(c, r));
  // A box in the header passes its new state on to the whole column.
  if (r < p.FixedRows && g.MouseActions()->CheckAllCheck()) {
    if (state) g.CheckAll(rc);
    else g.UnCheckAll(rc);
  }
  // The press does not get as far as the layer, so the mouse-down event and the click are raised
  // here.
  if (g.OnMouseDown) g.OnMouseDown(&g, mbLeft, p.Shift, p.X, p.Y);
  g.ClickByMouse(TKey());
  return true;
}

// Any other press: the layer's selection step, the click report, merged cells and a direct edit.
void TGridMouse::PressDataCell(TMouseButton Button, const TCellPress& p, const TRect& own) {
  TPlusStringGrid& g = Grid();
  const int c = p.Col, r = p.Row, rc = p.RealCol, X = p.X, Y = p.Y;
  const bool editable = p.Editable;
  const bool normal = c >= p.FixedCols && r >= p.FixedRows;
  const TMouseActions* actions = g.MouseActions();
  // For a direct edit the old editor is closed and the grid takes the focus before the layer's
  // press; a new editor is opened at the end of this method.
  if (normal && editable && actions->DirectEdit()) {
    if (g.EditorShown()) g.HideEditor();
    if (g.CanFocus()) g.SetFocus();
  }
  const TRect area = g.GetMergedCellRect(c, r);
  const TPoint span = g.GetCellSpan(c, r);
  // The span counts the further cells of a merged area, so column 2 with a span of 1 covers
  // columns 2 and 3. A negative span counts as 0, a single cell.
  const TGridRect areaCells{c, r, c + std::max(0, span.X), r + std::max(0, span.Y)};
  const bool onSelected = Inside(area, X, Y) && g.Selection() == areaCells;
  FRestoreSelecting = false;
  // goEditing is taken out for the layer's press, so that a drag can select a range. A second
  // press on an area already selected keeps it, and can lead to an edit.
  if (!onSelected && actions->RangeSelectAndEdit() && !p.InFixed && !p.FixedInData) {
    TGridOptions o = g.Options();
    g.SetOptions(o.Exclude(goEditing));
    FRestoreSelecting = true;
  }
  // Such a cell reports its click but changes no selection; the fixed footer row does not even
  // report.
  if (p.FixedInData) {
    const TFloatingFooter* footer = g.FloatingFooter();
    const bool footerRow = footer->Visible() && footer->FooterStyle() == fsFixedLastRow && r == g.RowCount() - 1;
    if (!footerRow && g.OnClickCell) g.OnClickCell(&g, r, c);
    return;
  }
  // The first row below, or column right of, the completely visible ones: with top row 5 and 10
  // visible rows that is row 15.
  const bool partial = r == g.TopRow() + g.VisibleRowCount() || c == g.LeftCol() + g.VisibleColCount();
  TNavigation* navigation = g.Navigation();
  const bool keepLeft = g.Options().Contains(goRowSelect) && navigation->KeepHorizScroll();
  if (keepLeft) g.LockRedraw();
  const bool alwaysEdit = navigation->AlwaysEdit();
  // AlwaysEdit is off while the layer handles the press and is put back whether it returns or
  // throws. On a throw the redraw lock is released as well, otherwise the grid would stay frozen.
  navigation->SetAlwaysEdit(false);
  try {
    GridMouseDown(Button, p.Shift, X, Y);
  } catch (...) {
    navigation->SetAlwaysEdit(alwaysEdit);
    if (keepLeft) g.UnlockRedraw();
    throw;
  }
  navigation->SetAlwaysEdit(alwaysEdit);
  if (g.GridState() == gsSelecting && partial && actions->NoAutoRangeScroll()) g.SetGridState(TKey(), gsNormal);
  // The layer may have scrolled a partly visible row into view; the top row noted in
  // BeginCellPress undoes this.
  if (g.TopRow() != FPressTop && actions->NoScrollOnPartialRow()) g.SetTopRow(FPressTop);
  const bool nearEdge = r < p.FixedRows && g.Options().Contains(goColSizing) &&
                        (std::abs(X - own.Left) <= 4 || std::abs(X - own.Right) <= 4);
  if (!nearEdge && g.OnClickCell) g.OnClickCell(&g, r, c);
  if (g.OnCellValidate) g.MarkClickEditStart(TKey());
  if (normal && g.IsMergedCell(c, r) && g.IsBaseCell(c, r) && !g.IsFixedCell(CellOfGrid(c, r))) {
    bool can = true;
    if (g.OnSelectCell) g.OnSelectCell(&g, c, r, can);
    // The layer selects one cell, so the selection is widened to the whole merged area, unless the
    // application refuses or whole rows are selected.
    if (can && !g.Options().Contains(goRowSelect)) g.SetSelection(areaCells);
    if (onSelected && editable) g.ReopenEditor();
  }
  if (normal && editable && actions->DirectEdit() && !g.HasCellControl(CellOfGrid(rc, r)) && X > own.Left + 3 &&
      X < own.Right - 3) {
    g.MarkEditStart(g.CurrentCell());
    g.ShowEditor();
  }
  // Set at the end because the steps above may have changed the state; the drag then continues as
  // a range selection.
  if (FRestoreSelecting) g.SetGridState(TKey(), gsSelecting);
  if (keepLeft) {
    // Still under the redraw lock, so the sideways jump of a row selection is not shown.
    g.SetLeftCol(FPressLeft);
    g.UnlockRedraw();
  }
}

void TGridMouse::CellMouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TPlusStringGrid& g = Grid();
  // Other buttons have no notes to complete and need just the control's own release.
  if (Button != mbLeft) {
    GridMouseUp(Button, Shift, X, Y);
    return;
  }
  const TMouseActions* actions = g.MouseActions();
  FMovedSincePress = false;
  FMovedByRelease = false;
  // Copied before the field is cleared: this release still knows that the double click sized a
  // column, a later one does not.
  const bool dblClickSized = FDblClickSized;
  FDblClickSized = false;
  g.SetColumnSized(false);
  g.SetDisjunctReplace(false);
  FButtonDown = false;
  FRangeEditPress = false;
  g.ReleaseControlButton();
  if (g.Look() == glListView) g.Invalidate();
  g.EndLineDragSelect();
  if (!g.ComponentState().Contains(csDesigning)) g.HideMoveArrows(TKey());
  // The end of sizing a fixed line.
  if (g.FixedLineSizing()) {
    const bool cols = g.FixedLineSizingCols();
    const int line = cols ? g.FixedColSizingIndex() : g.FixedRowSizingIndex();
    // The line is moved to the release point before the sizing ends, so the size follows the last
    // position of the mouse.
    g.PlaceFixedSizingLine(TKey(), cols ? X : Y);
    g.EndFixedLineSizing(true);
    if (cols) {
      if (g.OnEndColumnSize) g.OnEndColumnSize(&g, line);
      // The width goes through DoUpdateColumnSize, which may change w, and is set again just if it
      // then differs from the column's width.
      int w = g.ColWidths(line);
      g.DoUpdateColumnSize(line, w);
      if (w != g.ColWidths(line)) g.SetColWidths(line, w);
    } else if (g.OnEndRowSize) {
      g.OnEndRowSize(&g, line);
    }
  }
  int c = -1, r = -1;
  g.MouseToCell(X, Y, c, r);
  if (FPressedButton.X >= 0) {
    // Copied so that the fields are already cleared when the click event runs, and a handler finds
    // no button pressed any more.
    const TPoint p = FPressedButton;
    const bool fixedButton = FFixedButtonDown;
    FPressedButton = {-1, -1};
    FFixedButtonDown = false;
    // The button always comes up, also when the click is refused or the
    // release lies outside every cell (nothing would raise it later). A
    // release over any cell clicks, as the release cell's can-edit hook allows.
    if (fixedButton) g.Invalidate();
    else g.SetButtonDown(CellOfGrid(p.X, p.Y), false);
    const TControlLook* look = g.ControlLook();
    if (c >= 0 && r >= 0) {
      const int rc = g.RealColIndex(c);
      // The press took goEditing out, so the remembered flag stands in for it here. Without that
      // the button's click would be refused.
      bool can = g.Options().Contains(goEditing) || g.EditingRestoredByMouse(TKey());
      if (!look->NoDisabledButtonLook()) can = g.CanEditCell(CellOfGrid(rc, r), can);
      if (can || look->NoDisabledButtonLook())
        if (g.OnButtonClick) g.OnButtonClick(&g, g.RealColIndex(p.X), p.Y);
    }
    // Editing comes back after the click event, also when the click was refused.
    if (g.EditingRestoredByMouse(TKey()) && !g.Options().Contains(goEditing)) {
      g.SetEditingRestoredByMouse(TKey(), false);
      TGridOptions o = g.Options();
      g.SetOptions(o.Include(goEditing));
    }
    if (GetCaptureControl() == &g) SetCaptureControl(nullptr);
  }
  g.HideSizeHint(TKey());
  if (c >= 0 && r >= 0) {
    const TPoint b = g.GetBaseCell(c, r);
    if (g.IsButtonCell(CellOfGrid(g.RealColIndex(b.X), b.Y))) {
      TRect br;
      g.GetButtonRect(CellOfGrid(b.X, b.Y), br);
      // A release on a button is finished at this point: it neither selects, nor ends a move, nor
      // sorts.
      if (Inside(br, X, Y)) {
        if (GetCaptureControl() == &g) SetCaptureControl(nullptr);
        return;
      }
    }
  }
  const int fixedCols = g.TCustomGrid::FixedCols(), fixedRows = g.TCustomGrid::FixedRows();
  // A release on a fixed cell clicks once more, unless it ends sizing a column.
  if (g.OnClick && c >= 0 && r >= 0 && (r < fixedRows || c < fixedCols) &&
      !(r < fixedRows && g.Options().Contains(goColSizing) && g.Cursor() == crHSplit))
    g.OnClick(&g);
  // A press on the selection that did not become a drag selects.
  if (FOleDragPending) {
    FOleDragPending = false;
    if (c >= fixedCols && r >= fixedRows) {
      if (actions->DisjunctRowSelect() && g.DragDropSettings()->OleDropSource()) {
        // Ctrl toggles the row and ends the release; without Ctrl the marked rows are dropped and
        // the cell is selected below.
        if (Shift.Contains(ssCtrl)) {
          const int rr = g.RealRowIndex(TGridRow::OfGrid(r)).Index();
          g.SetRowSelect(rr, !g.GetRowSelect(rr));
          if (GetCaptureControl() == &g) SetCaptureControl(nullptr);
          return;
        }
        g.ClearRowSelect();
      }
      const bool indicator = g.RowIndicator() && !g.RowIndicator()->Empty() && fixedCols > 0;
      // Repainted before and after the selection changes, because Row() names the old row here and
      // the new one in the second call.
      if (indicator) g.RepaintCell(CellOfGrid(0, g.Row()));
      if (g.Options().Contains(goRowSelect)) g.SetSelection(TGridRect{fixedCols, r, g.ColCount() - 1, r});
      else g.SetSelection(TGridRect{c, r, c, r});
      if (indicator) g.RepaintCell(CellOfGrid(0, g.Row()));
    }
  }
  if (actions->DisjunctRowSelect() && !(c == 0 && r >= 0 && g.IsNode(r))) {
    g.SelectToRowSelect(false);
    // Fixed rows and footers are left out, so a release there unmarks nothing.
    if (FDeselectOnRelease && r >= fixedRows && r < g.RowCount() - g.FixedFooters())
      g.SetRowSelect(actions->RowSelectPersistent() ? g.RealRowIndex(TGridRow::OfGrid(r)).Index() : r, false);
  }
  if (actions->DisjunctColSelect()) {
    g.SelectToColSelect(false);
    if (FDeselectOnRelease && c >= fixedCols && c < g.ColCount() - g.FixedRightCols()) g.SetColSelect(c, false);
  }
  FDeselectOnRelease = false;
  // The end of a row or column move with the floating header button.
  g.ReleaseEndsLineMove(TKey(), X, Y);
  GridMouseUp(Button, Shift, X, Y);
  if (g.GridState() == gsSelecting) g.SetGridState(TKey(), gsNormal);
  // Every release of the left button lets the mouse go.
  if (GetCaptureControl() == &g) SetCaptureControl(nullptr);
  // The fill waits until the control's own release is over, so it pastes over the final selection.
  if (FFilling) EndFill();
  // What follows belongs to a plain click, so a mouse that moved, a sized column or a release
  // beside the cells ends here.
  if (FMovedSincePress || g.ColumnSized() || c < 0 || r < 0) return;
  if (c < fixedCols && !g.Sorting().SortSettings()->FixedCols()) return;
  const TPoint b = g.GetBaseCell(c, r);
  const int rc = g.RealColIndex(b.X);
  bool state = false;
  if (g.HasCheckBox(CellOfGrid(rc, b.Y)) && g.GetCellCheckState(CellOfGrid(rc, b.Y), state) && g.OnCheckBoxMouseUp)
    g.OnCheckBoxMouseUp(&g, rc, b.Y, state);
  int idx = -1;
  if (g.IsRadio(CellOfGrid(rc, b.Y)) && g.GetRadioIdx(CellOfGrid(rc, b.Y), idx) && g.OnRadioMouseUp)
    g.OnRadioMouseUp(&g, rc, b.Y, idx);
  // The release after a sizing double click must not sort the column as well.
  if (dblClickSized) return;
  const TRect own = g.CellRect(c, r);
  if (r == 0 && g.Options().Contains(goColSizing) && (std::abs(X - own.Left) <= 4 || std::abs(X - own.Right) <= 4))
    return;
  // A click in the sort row sorts the column released on.
  const int sortRow = g.Sorting().SortSettings()->Row();
  // Both press and release have to be in the sort row, so a drag that just ends there does not
  // sort. The value is copied because the fields are cleared before the sort starts.
  const int pressRow = FSortDownRow;
  FSortDownCol = FSortDownRow = -1;
  if (r == sortRow && pressRow == sortRow && fixedRows > 0 && g.Sorting().SortSettings()->Show() && !FMovedByRelease &&
      g.RowCount() > 2) {
    // The edit is ended before the rows change places, so its text goes to the row it was typed
    // in.
    g.EndCellEdit();
    g.Sorting().SortColumnClick(c, Shift);
  }
}

// Fits a column to its content after a double click near a header border, and returns true when a
// border of a sizable column was hit, even if the application then refused the new size.
bool TGridMouse::DblClickSizesColumn(int X, int Y) {
  TPlusStringGrid& g = Grid();
  int c = -1, r = -1;
  g.MouseToCell(X, Y, c, r);
  // A point beside the cells is taken as the header of the last column, whose right border can be
  // hit from outside.
  if (c < 0) {
    c = g.ColCount() - 1;
    r = 0;
  }
  if (r < 0 || r >= g.TCustomGrid::FixedRows() || !g.Options().Contains(goColSizing) ||
      !g.MouseActions()->AutoSizeColOnDblClick())
    return false;
  const TRect cr = g.GetMergedCellRect(c, r);
  auto size = [&](int ACol) {
    bool allow = true;
    if (g.OnColumnSize) g.OnColumnSize(&g, ACol, allow);
    if (!allow) return;
    g.AutoSizeCol(ACol);
    if (g.OnEndColumnSize) g.OnEndColumnSize(&g, ACol);
  };
  // The left border of a column belongs to its neighbour, so a double click there sizes the column
  // before: near the left of column 3 that is column 2. A fixed neighbour is not sized.
  if (std::abs(X - cr.Left) < 4) {
    FDblClickSized = true;
    if (c - 1 < g.TCustomGrid::FixedCols()) return false;
    size(c - 1);
    return true;
  }
  if (std::abs(X - cr.Right) < 4 && c >= g.TCustomGrid::FixedCols()) {
    FDblClickSized = true;
    size(c);
    return true;
  }
  return false;
}

void TGridMouse::DblClickSteps() {
  TPlusStringGrid& g = Grid();
  const TPoint p = FDblClickPoint;
  int c = -1, r = -1;
  // The cell is looked up before the layer's step and the events run, so what they change does not
  // affect which cell was double clicked.
  g.MouseToCell(p.X, p.Y, c, r);
  g.LayerDblClick(TKey());
  if (g.OnDblClickCell) g.OnDblClickCell(&g, r, c);
  if (c < 0 || r < 0) return;
  if (g.MouseActions()->RangeSelectAndEdit() && g.IsCellEditable(CellOfGrid(g.RealColIndex(c), r))) {
    // In range-select-and-edit mode a single press may have switched goEditing off, so it is
    // switched on again for the press that follows.
    TGridOptions o = g.Options();
    g.SetOptions(o.Include(goEditing));
    // A press alone, clear of the cell's border: the user's own release of
    // the double click follows and ends it.
    const TPoint b = g.GetBaseCell(c, r);
    const TRect base = g.CellRect(b.X, b.Y);
    // The empty shift state carries no double-click mark, so CellMouseDown treats this as an
    // ordinary press on the base cell.
    CellMouseDown(mbLeft, {}, base.Left + 4, base.Top + 4);
  }
  const TMouseActions* actions = g.MouseActions();
  if ((r < g.TCustomGrid::FixedRows() && actions->FixedRowsEdit() == fceDblClick) ||
      (c < g.TCustomGrid::FixedCols() && actions->FixedColsEdit() == fceDblClick))
    g.ShowFixedCellEditor(CellOfGrid(c, r));
}
