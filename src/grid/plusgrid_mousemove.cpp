// Between the clicks (the part TGridPointer, plusgrid_pointer.h) and the
// grid's handlers that run its steps: mouse movement (hot tracking, selecting
// whole rows or columns by dragging, sizing fixed lines, moving a line with
// the floating header button, hovering over links, the hints that follow the
// mouse), the wheel, zooming with Ctrl+wheel and panning with the middle
// button (TGridPanning).
#include <algorithm>
#include <cstdlib>
#include <string>

#include "grid/plusgrid.h"
#include "grid/plusgrid_footer.h"
#include "grid/plusgrid_links.h"
#include "grid/plusgrid_panning.h"
#include "grid/plusgrid_scrolling.h"
#include "grid/support/mini_html.h"
#include "platform/gfx/bitmap.h"
#include "platform/rtl/mathutils.h"
#include "platform/ui/application/forms.h"
#include "platform/ui/menus/menuloop.h"

namespace {

// How close to a fixed line's border the mouse offers sizing it.
constexpr int kSizingReach = 3;
// The dead zone around the panning origin.
constexpr int kPanDeadZone = 5;

// A 16 x 16 cursor: the shape in black with a one-pixel white rim, the rest
// clear.
template <class TShape>
void RegisterGridCursor(int Index, TShape Black, int HotX, int HotY) {
  if (!Screen || Screen->HasCursor(Index)) return;
  TBitmap image(16, 16);
  TCanvas* c = image.Canvas();
  const TColor clear = clFuchsia;
  c->Brush()->SetColor(clear);
  c->FillRect(Rect(0, 0, 16, 16));
  auto black = [&](int x, int y) { return x >= 0 && y >= 0 && x < 16 && y < 16 && Black(x, y); };
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      if (black(x, y)) c->SetPixels(x, y, clBlack);
      else if (black(x - 1, y) || black(x + 1, y) || black(x, y - 1) || black(x, y + 1)) c->SetPixels(x, y, clWhite);
    }
  image.SetTransparentColor(clear);
  image.SetTransparent(true);
  Screen->SetCursors(Index, &image, HotX, HotY);
}

// Arrows into the rows and the columns a press selects, a thin cross for
// the whole grid and the selection resizer.
void RegisterGridCursors() {
  auto rightArrow = [](int x, int y) {
    if (x >= 2 && x <= 9 && (y == 7 || y == 8)) return true;
    return x >= 9 && x <= 13 && y >= 7 - (13 - x) && y <= 8 + (13 - x);
  };
  RegisterGridCursor(TPlusStringGrid::kRowSelectCursor, rightArrow, 13, 7);
  RegisterGridCursor(
      TPlusStringGrid::kColSelectCursor, [&](int x, int y) { return rightArrow(y, x); }, 7, 13);
  auto cross = [](int x, int y) {
    return ((x == 7 || x == 8) && y >= 2 && y <= 13) || ((y == 7 || y == 8) && x >= 2 && x <= 13);
  };
  RegisterGridCursor(TPlusStringGrid::kSelectAllCursor, cross, 7, 7);
  // Panning: a dot with an arrow head towards each way the view moves (all
  // four at rest). Cursors 8000 .. 8008: rest, down, left, right, up,
  // up-right, up-left, down-right, down-left.
  struct TWays {
    int Dx, Dy;
  };
  static constexpr TWays kWays[9] = {{0, 0}, {0, 1}, {-1, 0}, {1, 0}, {0, -1}, {1, -1}, {-1, -1}, {1, 1}, {-1, 1}};
  for (int i = 0; i < 9; ++i) {
    const TWays w = kWays[i];
    auto shape = [w](int x, int y) {
      if (x >= 6 && x <= 9 && y >= 6 && y <= 9) return true;
      // A head of three rows, its point on the cursor's edge.
      auto head = [](int along, int across) { return along >= 0 && along <= 2 && std::abs(across) <= along; };
      const int cx = x * 2 - 15, cy = y * 2 - 15;  // doubled, from the centre
      const bool any = w.Dx == 0 && w.Dy == 0;
      if ((any || w.Dy < 0) && head(y - 1, cx / 2)) return true;
      if ((any || w.Dy > 0) && head(14 - y, cx / 2)) return true;
      if ((any || w.Dx < 0) && head(x - 1, cy / 2)) return true;
      if ((any || w.Dx > 0) && head(14 - x, cy / 2)) return true;
      return false;
    };
    RegisterGridCursor(TGridPanning::kPanCursor + i, shape, 7, 7);
  }
}

// The panning origin's glyph, 26 x 26 in 16 colours: a grey disc with a dot
// and an arrow head each way the view may move; its corner colour stands for
// the background.
void MakePanGlyph(TBitmap& Glyph, TIntelliPan Ways) {
  Glyph.SetSize(26, 26);
  TCanvas* c = Glyph.Canvas();
  c->Brush()->SetColor(clTeal);
  c->FillRect(Rect(0, 0, 26, 26));
  c->Pen()->SetColor(clBlack);
  c->Brush()->SetColor(clSilver);
  c->Ellipse(Rect(0, 0, 26, 26));
  c->Brush()->SetColor(clBlack);
  c->FillRect(Rect(11, 11, 15, 15));
  auto head = [&](int x0, int y0, int dx, int dy) {
    // Rows of 1, 3 and 5 pixels from the point (x0, y0) back along -(dx, dy).
    for (int k = 0; k < 3; ++k)
      for (int j = -k; j <= k; ++j) {
        const int x = x0 - dx * k + dy * j, y = y0 - dy * k + dx * j;
        c->SetPixels(x, y, clBlack);
        c->SetPixels(x + std::abs(dy), y + std::abs(dx), clBlack);
      }
  };
  if (Ways != ipHorizontal) {
    head(12, 3, 0, -1);
    head(12, 22, 0, 1);
  }
  if (Ways != ipVertical) {
    head(3, 12, -1, 0);
    head(22, 12, 1, 0);
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Properties whose look shows while the mouse moves

void TPlusStringGrid::SetLook(TGridLook v) {
  if (v == FLook) return;
  FLook = v;
  Invalidate();
  // The footer's separators follow the look too.
  if (!IsLoading() && FFooterPanel) FFooterPanel->Invalidate();
}

void TPlusStringGrid::SetURLColor(TColor v) {
  if (v == FURLColor) return;
  FURLColor = v;
  if (FURLShow) Invalidate();
}

void TPlusStringGrid::SetURLFull(bool v) {
  if (v == FURLFull) return;
  FURLFull = v;
  if (FURLShow) Invalidate();
}

void TPlusStringGrid::SetIntegralHeight(bool v) {
  FIntegralHeight = v;
  // The current bounds again, now cut (or no longer cut) to whole rows.
  SetBounds(Left(), Top(), Width(), Height());
}

// ---------------------------------------------------------------------------
// The grid's handlers, each running the pointer part's steps, and what the
// grid keeps of the movement: the overlay it paints, the controls in cells
// that follow the view.

void TPlusStringGrid::MouseMove(TShiftState Shift, int X, int Y) { MouseMoveSteps(Shift, X, Y); }

void TPlusStringGrid::CMMouseLeave(TMessage& M) {
  MouseLeaveSteps();
  TBaseGrid::CMMouseLeave(M);
}

void TPlusStringGrid::SetCursor(TCursor v) {
  KeepUserCursor(v);
  EndPointerMode();
  TControl::SetCursor(v);
}

void TPlusStringGrid::EndLayerMove(TGridPointer::TKey) {
  if (FMoveTimer && HandleAllocated()) KillTimer(Handle(), kMoveTimerId);
  FMoveTimer = false;
  FGridState = gsNormal;
  FMoveIndex = FMoveTarget = -1;
}

void TPlusStringGrid::NoteSizedByMouse(TGridPointer::TKey) {
  if (GridState() == gsColSizing) FColSizedByMouse = true;
  if (GridState() == gsRowSizing) FRowSizedByMouse = true;
}

void TPlusStringGrid::PaintSizingOverlay(TCanvas* ACanvas) {
  if (FPanning->Active()) {
    // The panning origin: a ring with the directions that pan.
    const TPoint o = FPanning->PanOrigin();
    ACanvas->Brush()->SetColor(clWhite);
    ACanvas->Pen()->SetColor(clBlack);
    ACanvas->Pen()->SetStyle(psSolid);
    ACanvas->Ellipse(o.X, o.Y, o.X + 26, o.Y + 26);
    if (FIntelliPan != ipHorizontal) {
      ACanvas->MoveTo(o.X + 13, o.Y + 4);
      ACanvas->LineTo(o.X + 13, o.Y + 22);
    }
    if (FIntelliPan != ipVertical) {
      ACanvas->MoveTo(o.X + 4, o.Y + 13);
      ACanvas->LineTo(o.X + 22, o.Y + 13);
    }
  }
  const int pos = FixedSizingLinePos();
  if (!FixedLineSizing() || pos < 0) return;
  if (FixedLineSizingCols()) DrawColSizingLine(pos);
  else DrawRowSizingLine(pos);
}

void TPlusStringGrid::TopLeftChanged() {
  TBaseGrid::TopLeftChanged();
  const TGridRect sel = Selection();
  if ((FSelectionRectangle && sel.Bottom > sel.Top) || FBackGround->IsGradient()) Invalidate();
  // An own-control editor does not follow the cells; it closes.
  if (EditorShowing() && GetCellEditor(CurrentCell()) != edNormal) EndCellEdit();
  RepositionCellControls();
}

void TPlusStringGrid::RepositionCellControls() {
  if (!FControlList || FControlList->Count() == 0) return;
  const int lastCol = LeftCol() + VisibleColCount(), lastRow = TopRow() + VisibleRowCount();
  for (int i = 0; i < FControlList->Count(); ++i) {
    const TControlItem* item = FControlList->GetControl(i);
    if (!item || !item->Control) continue;
    // The list keeps real rows: a hidden row has no display place.
    const bool rowShown = item->Row >= 0 && item->Row < RowCount() + NumHiddenRows() && !IsHiddenRow(item->Row);
    const int c = item->Col, r = rowShown ? DisplRowNumber(item->Row) : -1;
    const bool exists = c >= 0 && c < ColCount() && r >= 0 && r < RowCount() && !IsHiddenColumn(RealColIndex(c));
    const bool colInView = c < FixedCols() || (c >= LeftCol() && c <= lastCol);
    const bool rowInView = r < FixedRows() || (r >= TopRow() && r <= lastRow);
    if (!exists || !colInView || !rowInView) {
      item->Control->Hide();
      continue;
    }
    const TRect m = GetMergedCellRect(c, r);
    item->Control->SetBounds(m.Left, m.Top, m.Width(), m.Height());
    item->Control->Show();
  }
}

void TPlusStringGrid::InvalidateGridRect(const TGridRect& R) {
  // The layer repaints whole views; a cell range costs the same.
  (void)R;
  Invalidate();
}

// ---------------------------------------------------------------------------
// The window procedure: wheel and panning

void TPlusStringGrid::WndProc(TMessage& Message) {
  if (KeyOfEditorControl(Message.Msg)) {
    // An editor control's key that the window system handed on to its
    // parent: it is the editor's, not the grid's.
    Message.Result = 0;
    return;
  }
  // The parts that take window messages are asked in this order; the first
  // that takes one ends its road: panning (a press, key or double click while
  // it runs ends it; the middle button starts it).
  if (FPanning->TakeMessage(TGridOwnerPass(), Message)) return;
  switch (Message.Msg) {
    case CM_HINTSHOW:
      if (auto* info = reinterpret_cast<THintInfo*>(Message.LParam)) {
        std::string hint = info->HintStr;
        FillHintInfo(hint, *info);
      }
      Message.Result = 0;
      return;
    case WM_LBUTTONDBLCLK: {
      int c = -1, r = -1;
      MouseToCell(Message.XPos(), Message.YPos(), c, r);
      // A double click on a header border sizes the column to its contents,
      // and nothing more.
      if ((c < 0 && FFixedRowAlways) || DblClickSizesColumn(Message.XPos(), Message.YPos())) {
        Message.Result = 0;
        return;
      }
      break;
    }
    case WM_RBUTTONUP:
      // No context menu while a row or column is being moved.
      if (EnhMoving()) {
        Message.Result = 0;
        return;
      }
      break;
    case WM_CANCELMODE:
      if (EnhMoving()) EndEnhMove(false, 0, 0);
      break;
    case WM_MOUSEWHEEL:
      // While panning the wheel is the layer's.
      if (!FPanning->Active()) {
        HandleWheel(Message);
        return;
      }
      break;
    default: break;
  }
  TBaseGrid::WndProc(Message);
}

bool TPlusStringGrid::DoMouseWheelDown(TShiftState Shift, TPoint MousePos) {
  // With the wheel off only the application's wheel events fire.
  if (!FEnableWheel) return TControl::DoMouseWheelDown(Shift, MousePos);
  if (FMouseActions->WheelAction() == waScroll) return false;
  const int left = LeftCol();
  const bool handled = TBaseGrid::DoMouseWheelDown(Shift, MousePos);
  if (Options().Contains(goRowSelect) && FNavigation->KeepHorizScroll()) SetLeftCol(left);
  return handled;
}

bool TPlusStringGrid::DoMouseWheelUp(TShiftState Shift, TPoint MousePos) {
  if (!FEnableWheel) return TControl::DoMouseWheelUp(Shift, MousePos);
  if (FMouseActions->WheelAction() == waScroll) return false;
  if (Row() < 0 || Row() >= RowCount() || Col() < 0 || Col() >= ColCount()) return true;
  const int left = LeftCol();
  const bool handled = TBaseGrid::DoMouseWheelUp(Shift, MousePos);
  if (Options().Contains(goRowSelect) && FNavigation->KeepHorizScroll()) SetLeftCol(left);
  return handled;
}

// ---------------------------------------------------------------------------
// The part

TPlusStringGrid& TGridPointer::Grid() { return static_cast<TPlusStringGrid&>(*this); }

TGridPointer::TGridPointer() = default;
TGridPointer::~TGridPointer() = default;

void TGridPointer::BeginLineDragSelect(TCellAt At) {
  const int ACol = At.Col.Index(), ARow = At.Row.Index();
  FDragAnchorCol = ACol;
  FDragAnchorRow = ARow;
  if (ACol >= 0) FPointerMode = pmColSelect;
  else if (ARow >= 0) FPointerMode = pmRowSelect;
  else FPointerMode = pmNone;
}

void TGridPointer::BeginFixedLineSizing(bool Cols) {
  if (Cols ? !(FFixedColSizeOffer && FFixedColSizing >= 0) : !(FFixedRowSizeOffer && FFixedRowSizing >= 0)) return;
  FFixedSizing = true;
  FFixedSizingCols = Cols;
  FFixedSizingPos = -1;
}

void TGridPointer::EndFixedLineSizing(bool Apply) {
  TPlusStringGrid& g = Grid();
  if (!FFixedSizing) return;
  if (Apply && FFixedSizingPos >= 0) {
    const int line = g.GridLineWidth();
    if (FFixedSizingCols) {
      int left = 0;
      for (int c = 0; c < FFixedColSizing; ++c) left += g.ColWidths(c) + line;
      g.SetColWidths(FFixedColSizing, std::max(1, FFixedSizingPos - left - line));
    } else {
      int top = 0;
      for (int r = 0; r < FFixedRowSizing; ++r) top += g.RowHeights(r) + line;
      g.SetRowHeights(FFixedRowSizing, std::max(1, FFixedSizingPos - top - line));
    }
  }
  FFixedSizing = false;
  FFixedSizingPos = -1;
  g.Invalidate();
}

void TGridPointer::MouseMoveSteps(TShiftState Shift, int X, int Y) {
  TPlusStringGrid& g = Grid();
  const TGridRect before = g.Selection();
  int col = -1, row = -1;
  g.MouseToCell(X, Y, col, row);
  const bool onCell = col >= 0 && row >= 0;
  const bool designing = g.ComponentState().Contains(csDesigning);
  MoveEndsRangeEditPress();
  MoveTracksHotCell(CellOfGrid(col, row));
  MoveDragsLineSelection(CellOfGrid(col, row), Y);
  MoveOffersFixedSizing(onCell, X, Y);
  if (MoveStartsSelectionDrag(onCell, X, Y)) return;
  if (!designing) MoveFollowsSizingOrMoving(X, Y);
  MoveSetsPointerMode(CellOfGrid(col, row), onCell, X, Y);
  MoveSetsCursor(CellOfGrid(col, row), onCell, X, Y);

  // The hint and the balloon belong to the cell they were shown for.
  TrackHintCells(col, row, X, Y);

  // The selection outline follows a drag selection.
  if (g.SelectionRectangle() && g.GridState() == gsSelecting && !(g.Selection() == FOutlinedSelection)) {
    FOutlinedSelection = g.Selection();
    g.InvalidateGridRect(FOutlinedSelection);
  }

  g.LayerMouseMove(TKey(), Shift, X, Y);
  if (g.Navigation()->KeepHorizScroll() && ButtonDown() && g.Options().Contains(goRowSelect) &&
      g.GridState() != gsColMoving && g.LeftCol() != PressLeftCol())
    g.SetLeftCol(PressLeftCol());

  // The size a line being sized will get.
  if ((designing || g.HintShowSizing()) &&
      (FFixedSizing || g.GridState() == gsColSizing || g.GridState() == gsRowSizing))
    ShowSizeHint();

  if (g.EnhRowColMove() && FEnhMoveActive) g.Update();
  const TGridRect after = g.Selection();
  if (!(after == before)) g.SelectionChanged(after.Left, after.Top, after.Right, after.Bottom);
}

// A press that switched editing on for a range-select grid: without an editor the drag selects again.
void TGridPointer::MoveEndsRangeEditPress() {
  TPlusStringGrid& g = Grid();
  if (RangeEditPress() && g.Options().Contains(goEditing) && !g.EditorShown()) {
    TGridOptions o = g.Options();
    g.SetOptions(o.Exclude(goEditing));
    EndRangeEditPress();
  }
}

// Hot tracking of fixed cells in the list-view look.
void TGridPointer::MoveTracksHotCell(TCellAt At) {
  TPlusStringGrid& g = Grid();
  const int ACol = At.Col.Index(), ARow = At.Row.Index();
  if (g.Look() != glListView || (ACol == FHotCell.X && ARow == FHotCell.Y)) return;
  auto fixed = [&g](int c, int r) { return c < g.TCustomGrid::FixedCols() || r < g.TCustomGrid::FixedRows(); };
  if (FHotCell.X >= 0 && FHotCell.Y >= 0 && fixed(FHotCell.X, FHotCell.Y)) g.InvalidateCell(FHotCell.X, FHotCell.Y);
  FHotCell = TPoint{ACol, ARow};
  if (ACol >= 0 && ARow >= 0 && fixed(ACol, ARow)) g.InvalidateCell(ACol, ARow);
}

// Selecting whole rows or columns by dragging from their headers.
void TGridPointer::MoveDragsLineSelection(TCellAt At, int Y) {
  TPlusStringGrid& g = Grid();
  const int ACol = At.Col.Index(), ARow = At.Row.Index();
  if (FPointerMode == pmRowSelect && FDragAnchorRow >= 0 && g.MouseActions()->RowSelect()) {
    if (ARow >= g.FixedRows() && ARow <= g.RowCount() - g.FixedFooters()) {
      const int target = std::min(ARow, g.RowCount() - 1);
      TGridRect sel{g.FixedCols(), std::max(g.FixedRows(), std::min(FDragAnchorRow, target)), g.ColCount() - 1,
                    std::max(FDragAnchorRow, target)};
      if (!(sel == g.Selection())) {
        // The view stays; only the drag below scrolls it.
        const int top = g.TopRow(), left = g.LeftCol();
        g.SetSelection(sel);
        g.SetTopRow(top);
        g.SetLeftCol(left);
      }
    }
    if (Y > g.ClientHeight() - 4 && g.TopRow() < g.MaxTopRow()) g.SetTopRow(g.TopRow() + 1);
    else if (Y < g.RowHeights(0) && g.TopRow() > g.FixedRows()) g.SetTopRow(g.TopRow() - 1);
  } else if (FPointerMode == pmColSelect && FDragAnchorCol >= 0 && g.MouseActions()->ColSelect() &&
             ACol >= g.FixedCols()) {
    TGridRect sel{std::min(FDragAnchorCol, ACol), g.FixedRows(), std::max(FDragAnchorCol, ACol), g.RowCount() - 1};
    if (!(sel == g.Selection())) {
      const int top = g.TopRow(), left = g.LeftCol();
      g.SetSelection(sel);
      g.SetTopRow(top);
      g.SetLeftCol(left);
    }
  }
}

// Sizing offers on the borders of fixed lines; a sizing in progress moves its guide line.
void TGridPointer::MoveOffersFixedSizing(bool OnCell, int X, int Y) {
  TPlusStringGrid& g = Grid();
  if (FFixedSizing) {
    const int pos = FFixedSizingCols ? X : Y;
    if (pos != FFixedSizingPos) {
      FFixedSizingPos = pos;
      g.Invalidate();
    }
    return;
  }
  const int line = g.GridLineWidth();
  FFixedColSizing = -1;
  FFixedColSizeOffer = false;
  FFixedRowSizing = -1;
  FFixedRowSizeOffer = false;
  if (!OnCell || g.ComponentState().Contains(csDesigning)) return;
  int edge = 0;
  for (int c = 0; c < g.FixedCols(); ++c) {
    edge += g.ColWidths(c) + line;
    if (std::abs(X - edge) < kSizingReach) {
      FFixedColSizing = c;
      FFixedColSizeOffer = g.MouseActions()->SizeFixedCol();
      // The application may refuse sizing this column.
      if (FFixedColSizeOffer && g.OnColumnSize) g.OnColumnSize(&g, c, FFixedColSizeOffer);
      break;
    }
  }
  edge = 0;
  for (int r = 0; r < g.FixedRows(); ++r) {
    edge += g.RowHeights(r) + line;
    if (std::abs(Y - edge) < kSizingReach) {
      FFixedRowSizing = r;
      FFixedRowSizeOffer = g.MouseActions()->SizeFixedRow();
      if (FFixedRowSizeOffer && g.OnRowSize) g.OnRowSize(&g, r, FFixedRowSizeOffer);
      break;
    }
  }
}

// A press on the selection becomes a drag of it once the mouse moved more than 3 pixels.
bool TGridPointer::MoveStartsSelectionDrag(bool OnCell, int X, int Y) {
  TPlusStringGrid& g = Grid();
  const TPoint press = LastPressPoint();
  if (!(OleDragPending() && ButtonDown() && OnCell && g.DragDropSettings()->OleDropSource() &&
        (std::abs(X - press.X) > 3 || std::abs(Y - press.Y) > 3) && g.GridState() != gsColSizing &&
        !OnSelectionResizeHandle(X, Y)))
    return false;
  DropDragPending();
  int pc = -1, pr = -1;
  g.MouseToCell(press.X, press.Y, pc, pr);
  if (!g.OleDragStart(CellOfGrid(pc, pr))) {
    if (g.GridState() == gsNormal) g.SetGridState(TKey(), gsSelecting);
    return false;
  }
  DragTookRelease();
  if (GetCaptureControl() == &g) SetCaptureControl(nullptr);
  return true;
}

// A line sized by the mouse is noted; a line moved is asked for and followed.
void TGridPointer::MoveFollowsSizingOrMoving(int X, int Y) {
  TPlusStringGrid& g = Grid();
  g.NoteSizedByMouse(TKey());
  if (g.GridState() == gsColMoving || g.GridState() == gsRowMoving) {
    bool allow = true;
    if (g.GridState() == gsColMoving && g.OnColumnMove) g.OnColumnMove(&g, g.MoveIndex(TKey()), allow);
    if (g.GridState() == gsRowMoving && g.OnRowMove) g.OnRowMove(&g, g.MoveIndex(TKey()), allow);
    const TPoint press = LastPressPoint();
    if (!allow) EndEnhMove(false, X, Y);
    else if (g.EnhRowColMove() && !FFixedSizing && (X != press.X || Y != press.Y)) MoveFeedback(X, Y);
  }
}

// What the pointer offers over the headers.
void TGridPointer::MoveSetsPointerMode(TCellAt At, bool OnCell, int X, int Y) {
  TPlusStringGrid& g = Grid();
  const int ACol = At.Col.Index(), ARow = At.Row.Index();
  // A drag selection keeps its mode until the press that began it ends.
  const bool dragging = FDragAnchorRow >= 0 || FDragAnchorCol >= 0;
  if (g.ComponentState().Contains(csDesigning) || dragging) return;
  FPointerMode = pmNone;
  const TMouseActions* actions = g.MouseActions();
  if (OnSelectionResizeHandle(X, Y)) {
    FPointerMode = pmSelectionResize;
  } else if (OnCell) {
    const bool nearCol = FFixedColSizing >= 0 || (g.Options().Contains(goColSizing) && g.IsSizingEdge(X, Y));
    if (actions->AllSelect() && ACol < g.FixedCols() && ARow < g.FixedRows()) FPointerMode = pmAllSelect;
    else if (actions->ColSelect() && ARow < g.FixedRows() && ACol >= g.FixedCols() && !nearCol)
      FPointerMode = pmColSelect;
    else if (actions->RowSelect() && ACol < g.FixedCols() && ARow >= g.FixedRows() && FFixedRowSizing < 0 &&
             !g.IsOnNodeButton(ARow, X))
      FPointerMode = pmRowSelect;
  }
}

// The pointer's cursor: a header's selection, a link, an anchor, a sizable border, or the grid's own.
void TGridPointer::MoveSetsCursor(TCellAt At, bool OnCell, int X, int Y) {
  TPlusStringGrid& g = Grid();
  const int ACol = At.Col.Index(), ARow = At.Row.Index();
  const bool designing = g.ComponentState().Contains(csDesigning);
  // Over the headers the pointer shows what a press would select; only the
  // split cursors of fixed lines go over it.
  bool cursorSet = false;
  if (FPointerMode != pmNone && g.GridState() != gsRowSizing && g.GridState() != gsColSizing) {
    RegisterGridCursors();
    g.TControl::SetCursor(FPointerMode == pmColSelect   ? kColSelectCursor
                          : FPointerMode == pmRowSelect ? kRowSelectCursor
                                                        : kSelectAllCursor);
    cursorSet = true;
    if (FFixedColSizeOffer || (FFixedSizing && FFixedSizingCols)) g.TControl::SetCursor(crHSplit);
    if (FFixedRowSizeOffer || (FFixedSizing && !FFixedSizingCols)) g.TControl::SetCursor(crVSplit);
  }
  // Hovering over links.
  if (!cursorSet && OnCell && g.URLShow() && IsURL(g.GetCellText(g.RealColIndex(ACol), ARow))) {
    g.TControl::SetCursor(crHandPoint);
    cursorSet = true;
  }
  MoveTracksAnchor(At, OnCell, X, Y, cursorSet);
  // Borders that a press would size show the split cursors; the
  // application may refuse sizing the line, and then none shows.
  auto sizable = [&g](bool Cols, int P) {
    const int line = g.SizingLineAt(TKey(), Cols, P);
    if (line < 0) return false;
    bool allow = true;
    if (Cols && g.OnColumnSize) g.OnColumnSize(&g, line, allow);
    if (!Cols && g.OnRowSize) g.OnRowSize(&g, line, allow);
    return allow;
  };
  const TGridState state = g.GridState();
  const bool colBorder =
      state == gsColSizing || FFixedColSizeOffer ||
      (state == gsNormal && OnCell && ARow < g.FixedRows() && g.Options().Contains(goColSizing) && sizable(true, X));
  const bool rowBorder =
      state == gsRowSizing || FFixedRowSizeOffer ||
      (state == gsNormal && OnCell && ACol < g.FixedCols() && g.Options().Contains(goRowSizing) && sizable(false, Y));
  if (!cursorSet && !designing && rowBorder) {
    g.TControl::SetCursor(crVSplit);
    cursorSet = true;
  } else if (!cursorSet && !designing && colBorder) {
    g.TControl::SetCursor(crHSplit);
    cursorSet = true;
  }
  if (!cursorSet && g.TControl::Cursor() != FSavedCursor) g.TControl::SetCursor(FSavedCursor);
}

// An anchor under the pointer shows the hand; entering and leaving one are reported.
void TGridPointer::MoveTracksAnchor(TCellAt At, bool OnCell, int X, int Y, bool& CursorSet) {
  TPlusStringGrid& g = Grid();
  const int ACol = At.Col.Index(), ARow = At.Row.Index();
  const std::string anchor = OnCell ? MouseAnchorAt(At, X, Y) : std::string();
  if (!anchor.empty()) {
    if (!CursorSet) g.TControl::SetCursor(crHandPoint);
    CursorSet = true;
    if (anchor != FLastAnchor) {
      FLastAnchor = anchor;
      if (g.OnAnchorEnter) g.OnAnchorEnter(&g, ARow, ACol, anchor);
    }
  } else if (!FLastAnchor.empty()) {
    FLastAnchor.clear();
    if (g.OnAnchorExit) g.OnAnchorExit(&g, ARow, ACol, std::string());
  }
}

std::string TGridPointer::MouseAnchorAt(TCellAt At, int X, int Y) {
  TPlusStringGrid& g = Grid();
  const int ACol = At.Col.Index(), ARow = At.Row.Index();
  // The same hit test as a click, so the hand shows exactly where a click follows a link.
  if (!g.EnableHTML() || GetCellTextKind(g.GetCellText(g.RealColIndex(ACol), ARow), true) != ckHTML) return {};
  const TPoint base = g.GetBaseCell(ACol, ARow);
  TCellLinkHit hit;
  if (!g.CellLinkAt(CellOfGrid(base.X, base.Y), X, Y, hit) || !hit.ControlID.empty()) return {};
  return hit.Anchor;
}

bool TGridPointer::OnSelectionResizeHandle(int X, int Y) {
  TPlusStringGrid& g = Grid();
  if (!g.SelectionResizer() || !g.SelectionRectangle()) return false;
  const TGridRect sel = g.Selection();
  const TRect r = g.CellRect(sel.Right, sel.Bottom);
  if (r.Right <= r.Left || r.Bottom <= r.Top) return false;
  return X >= r.Right - 6 && X < r.Right && Y >= r.Bottom - 6 && Y < r.Bottom;
}

void TGridPointer::MouseLeaveSteps() {
  TPlusStringGrid& g = Grid();
  FFixedColSizeOffer = false;
  FFixedRowSizeOffer = false;
  // No tip waits for a mouse that has gone.
  if (FBalloonTimer) FBalloonTimer->SetEnabled(false);
  FBalloonMouse = TPoint{-1, -1};
  if (g.BalloonCol() >= 0) {
    g.PopBalloon();
    g.ForgetBalloonCell(TKey());
  }
  if (g.Look() == glListView && FHotCell.X >= 0 && FHotCell.Y >= 0) {
    if (FHotCell.X < g.TCustomGrid::FixedCols() || FHotCell.Y < g.TCustomGrid::FixedRows())
      g.InvalidateCell(FHotCell.X, FHotCell.Y);
    FHotCell = TPoint{-1, -1};
  }
}

// ---------------------------------------------------------------------------
// Moving rows and columns with the floating header button

bool TGridPointer::EnhMoving() const {
  const TGridState state = static_cast<const TPlusStringGrid&>(*this).GridState();
  return FEnhMoveActive && (state == gsColMoving || state == gsRowMoving);
}

void TGridPointer::PlaceArrow(int Index, int X, int Y) {
  TPlusStringGrid& g = Grid();
  TArrowWindow* a = g.ArrowWindow(Index);
  if (!a) return;
  // The arrows are the grid's children: kept inside it.
  X = std::clamp(X, 0, std::max(0, g.ClientWidth() - a->Width()));
  Y = std::clamp(Y, 0, std::max(0, g.ClientHeight() - a->Height()));
  a->SetBounds(X, Y, a->Width(), a->Height());
  a->SetVisible(true);
  a->BringToFront();
}

TPopupButton* TGridPointer::ShowMoveButton(const std::string& Caption, const TRect& R) {
  TPlusStringGrid& g = Grid();
  if (!FMoveButton) {
    FMoveButton = new TPopupButton(&g);
    FMoveButton->SetVisible(false);
    FMoveButton->SetParent(&g);
  }
  FMoveButton->SetCaption(Caption);
  FMoveButton->SetFont(g.FixedFont());
  const bool gradient = g.Look() == glQRB || g.Look() == glXP;
  FMoveButton->SetGradFrom(gradient ? g.FixedGradientStart() : clNone);
  FMoveButton->SetGradTo(gradient ? g.FixedGradientEnd() : clNone);
  FMoveButton->SetBounds(R.Left, R.Top, R.Width(), R.Height());
  if (!FMoveButton->Visible()) FMoveButton->SetVisible(true);
  FMoveButton->BringToFront();
  return FMoveButton;
}

void TGridPointer::HideMoveButton() {
  if (FMoveButton) FMoveButton->SetVisible(false);
}

void TGridPointer::MoveFeedback(int X, int Y) {
  TPlusStringGrid& g = Grid();
  const bool cols = g.GridState() == gsColMoving;
  const int moving = g.MoveIndex(TKey());
  if (moving < 0) return;
  FEnhMoveActive = true;
  // The moving line's header follows the mouse, held where it was grabbed.
  const std::string caption = cols ? g.GetCellText(g.RealColIndex(moving), 0) : g.GetCellText(0, moving);
  const int w = cols ? g.ColWidths(moving) : g.ColWidths(0), h = cols ? g.RowHeights(0) : g.RowHeights(moving);
  const TPoint grab = PressOffset();
  const TRect r(X - grab.X, Y - grab.Y, X - grab.X + w, Y - grab.Y + h);
  ShowMoveButton(caption, r);
  // The arrows mark the border the line would be dropped at.
  g.HideMoveArrows(TKey());
  int c = -1, rw = -1;
  if (cols) {
    g.MouseToCell(X, 0, c, rw);
    const bool visible = c >= g.FixedCols() && c >= g.LeftCol() && c < g.ColCount();
    if (visible) {
      const TRect t = g.CellRect(c, 0);
      const int x = c < moving ? t.Left : t.Right;
      PlaceArrow(1, x - 5, t.Top - 8);
      PlaceArrow(0, x - 5, t.Bottom);
    }
    if (X < g.FixedAreaWidth(TKey())) g.SetLeftCol(g.LeftCol() - 1);
    else if (X >= g.ClientWidth()) g.SetLeftCol(g.LeftCol() + 1);
  } else {
    g.MouseToCell(0, Y, c, rw);
    const bool visible = rw >= g.FixedRows() && rw >= g.TopRow() && rw < g.RowCount();
    if (visible) {
      const TRect t = g.CellRect(0, rw);
      const int y = rw < moving ? t.Top : t.Bottom;
      PlaceArrow(2, t.Left - 8, y - 5);
      PlaceArrow(3, t.Right, y - 5);
    }
    if (Y < g.FixedAreaHeight(TKey())) g.SetTopRow(g.TopRow() - 1);
    else if (Y >= g.ClientHeight()) g.SetTopRow(g.TopRow() + 1);
  }
  g.Invalidate();
  if (Screen) Screen->SetCursor(crDrag);
}

void TGridPointer::EndEnhMove(bool Apply, int X, int Y) {
  TPlusStringGrid& g = Grid();
  const bool cols = g.GridState() == gsColMoving;
  const int from = MoveStart() >= 0 ? MoveStart() : g.MoveIndex(TKey());
  if (FEnhMoveActive && Screen) Screen->SetCursor(crDefault);
  HideMoveButton();
  g.HideMoveArrows(TKey());
  g.EndLayerMove(TKey());
  FEnhMoveActive = false;
  if (Apply) {
    int c = -1, r = -1;
    g.MouseToCell(X, Y, c, r);
    if (cols && from >= 0 && c >= g.FixedCols() && c != from) g.MoveColumn(from, c);
    if (!cols && from >= 0 && r >= g.FixedRows() && r != from) g.MoveRow(from, r);
    NoteMovedByRelease();
  }
  g.Invalidate();
}

// ---------------------------------------------------------------------------
// Hints and balloons follow the mouse from cell to cell

void TGridPointer::TrackHintCells(int ACol, int ARow, int X, int Y) {
  TPlusStringGrid& g = Grid();
  if (g.HintCell().X >= 0 && (ACol != g.HintCell().X || ARow != g.HintCell().Y)) {
    if (Application) Application->CancelHint();
    g.MoveForgetsHintCell(TKey());
  }
  if (!g.Balloon()->Enable() || !g.BalloonWindow()) return;
  int pc = -1, pr = -1;
  if (FBalloonMouse.X >= 0) g.MouseToCell(FBalloonMouse.X, FBalloonMouse.Y, pc, pr);
  FBalloonMouse = TPoint{X, Y};
  const bool onCell = ACol >= 0 && ARow >= 0;
  // Once shown (or hidden again) the tip stays with its cell until the mouse leaves it.
  if (onCell && ACol == g.BalloonCol() && ARow == g.BalloonRow()) return;
  if (g.BalloonCol() >= 0) {
    g.PopBalloon();
    g.ForgetBalloonCell(TKey());
  }
  if (!onCell) {
    if (FBalloonTimer) FBalloonTimer->SetEnabled(false);
    return;
  }
  // A tip shows for a cell once the mouse rests on it.
  if (FBalloonTimer && FBalloonTimer->Enabled() && !FBalloonShown && pc == ACol && pr == ARow) return;
  if (!FBalloonTimer) {
    FBalloonTimer = std::make_unique<TTimer>(nullptr);
    FBalloonTimer->SetEnabled(false);
    FBalloonTimer->SetOnTimer([this](TObject*) { BalloonTimerTick(); });
  }
  FBalloonShown = false;
  FBalloonTimer->SetEnabled(false);
  const int delay = g.Balloon()->InitialDelay();
  FBalloonTimer->SetInterval(static_cast<unsigned>(delay >= 0 ? delay : 500));
  FBalloonTimer->SetEnabled(true);
}

void TGridPointer::BalloonTimerTick() {
  TPlusStringGrid& g = Grid();
  FBalloonTimer->SetEnabled(false);
  if (FBalloonShown) {
    // Shown long enough.
    g.PopBalloon();
    FBalloonShown = false;
    return;
  }
  if (!g.Balloon()->Enable() || FBalloonMouse.X < 0) return;
  int c = -1, r = -1;
  g.MouseToCell(FBalloonMouse.X, FBalloonMouse.Y, c, r);
  g.ShowCellBalloon(CellOfGrid(c, r));
  if (!g.BalloonWindow() || !g.BalloonWindow()->Visible()) return;
  FBalloonShown = true;
  const int delay = g.Balloon()->AutoHideDelay();
  FBalloonTimer->SetInterval(static_cast<unsigned>(delay >= 0 ? delay : 5000));
  FBalloonTimer->SetEnabled(true);
}

void TGridPointer::ShowSizeHint() {
  TPlusStringGrid& g = Grid();
  std::string text;
  TPoint at{0, 0};
  const int index = g.SizingIndex(TKey()), pos = g.SizingPos();
  if (FFixedSizing) {
    if (FFixedSizingPos < 0) return;
    text = (FFixedSizingCols ? "cw=<b>" : "rh=<b>") + std::to_string(FFixedSizingPos) + "</b>";
    const TRect r = g.CellRect(0, 0);
    at = TPoint{r.Left, r.Top};
  } else if (index >= 0 && pos >= 0) {
    const bool cols = g.GridState() == gsColSizing;
    text = (cols ? "cw=<b>" : "rh=<b>") + std::to_string(pos - g.SizingStart(TKey())) + "</b>";
    const TRect r = cols ? g.GetCellRect(index, 0) : g.GetCellRect(0, index);
    at = TPoint{r.Left, r.Top};
  } else {
    return;
  }
  g.ShowGridHint(text, g.ClientToScreen(at), 200);
  FSizeHintShowing = true;
}

void TGridPointer::HideSizeHint() {
  if (!FSizeHintShowing) return;
  Grid().HideGridHint();
  FSizeHintShowing = false;
}

// ---------------------------------------------------------------------------
// The wheel and its zoom

void TGridPointer::ZoomStep(int Delta) {
  TPlusStringGrid& g = Grid();
  if (FZoomTotal + Delta < -10 || FZoomTotal + Delta > 10) return;
  FZoomTotal += Delta;
  FZooming = true;
  g.BeginUpdate();
  for (int c = 0; c < g.ColCount(); ++c)
    if (g.ColWidths(c) + Delta > 0) g.SetColWidths(c, g.ColWidths(c) + Delta);
  for (int r = 0; r < g.RowCount(); ++r)
    if (g.RowHeights(r) + Delta > 0) g.SetRowHeights(r, g.RowHeights(r) + Delta);
  g.EndUpdate();
  FZooming = false;
  g.Scrolling().UpdateProportionalHorzBar();
  g.Scrolling().UpdateProportionalVertBar();
  g.Invalidate();
}

void TGridPointer::HandleWheel(TMessage& M) {
  TPlusStringGrid& g = Grid();
  const TShiftState shift = KeysToShiftState(M.WParamLo());
  const int delta = static_cast<int16_t>(M.WParamHi());
  // A notch towards the user has a negative delta.
  const bool towards = delta < 0;
  if (shift.Contains(ssCtrl) && g.IntelliZoom()) {
    ZoomStep(towards ? FWheelLines : -FWheelLines);
    M.Result = 1;
    return;
  }
  if (g.EnableWheel()) {
    if (g.FixedRowAlways() && g.RowCount() == 1) return;
    const TMouseActions* actions = g.MouseActions();
    const int inc = actions->WheelIncrement() < 1 ? FWheelLines : actions->WheelIncrement();
    const TGridRect before = g.Selection();
    const int fromRow = g.Row();
    const int left = g.LeftCol();
    int target = g.Row();
    if (actions->WheelAction() == waScroll) {
      if (towards && g.TopRow() < g.RowCount() - g.VisibleRowCount())
        g.SetTopRow(std::min(g.TopRow() + inc, std::max(g.FixedRows(), g.MaxTopRow())));
      else if (!towards && g.TopRow() > g.FixedRows()) g.SetTopRow(std::max(g.TopRow() - inc, g.FixedRows()));
    } else {
      target = towards ? g.Row() + inc : g.Row() - inc;
    }
    const int lastRow = g.RowCount() - g.FixedFooters() - 1;
    // Scrolling leaves the current cell where it is.
    if (actions->WheelAction() == waMoveSelection && lastRow >= g.FixedRows()) {
      target = std::clamp(target, g.FixedRows(), lastRow);
      if (g.Col() < g.FixedCols() || g.Col() > g.ColCount() - 1)
        g.SetCol(std::clamp(g.Col(), g.FixedCols(), g.ColCount() - 1));
      g.BeginUpdate();
      g.SetCurrentRow(target);
      if (g.Row() != target) {
        g.SetCurrentRow(g.Row() + static_cast<int>(Round((target - g.Row()) / 2.0)));
        if (!towards && g.TopRow() > g.FixedRows()) g.SetTopRow(g.TopRow() - 1);
      }
      if (g.Options().Contains(goRowSelect) && g.Navigation()->KeepHorizScroll()) g.SetLeftCol(left);
      g.EndUpdate();
    }
    if (actions->WheelIncrement() != 0) {
      M.Result = 1;
      g.WheelScrolled(g.Row() - fromRow);
    }
    const TGridRect after = g.Selection();
    if (!(after == before)) g.SelectionChanged(after.Left, after.Top, after.Right, after.Bottom);
  }
  const LRESULT result = M.Result;
  g.LayerWndProc(TKey(), M);
  if (result != 0) M.Result = result;
}

bool TGridPanning::TakeMessage(TGridOwnerPass, TMessage& M) {
  switch (M.Msg) {
    case WM_MBUTTONDOWN:
      if (FPanning) {
        StopPanning();
        return true;
      }
      if (FGrid.IntelliPan() != ipNone && FGrid.RowCount() > FGrid.FixedRows()) {
        StartPanning(TPoint{M.XPos(), M.YPos()});
        return true;
      }
      return false;
    case WM_LBUTTONDBLCLK:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_KEYDOWN:
      if (!FPanning) return false;
      StopPanning();
      return true;
    case WM_TIMER:
      if (M.WParam != kPanTimerId) return false;
      if (FPanning) {
        TPoint p{};
        GetCursorPos(p);
        PanStep(FGrid.ScreenToClient(p));
      }
      return true;
    default: return false;
  }
}

void TGridPanning::StartPanning(TPoint P) {
  TPlusStringGrid& g = FGrid;
  RegisterGridCursors();
  FPanSavedCursor = g.TControl::Cursor();
  g.TControl::SetCursor(kPanCursor);
  FPanning = true;
  SetTimer(g.Handle(), kPanTimerId, 10);
  FPanOrigin = P;
  g.SetMouseCapture(true);
  g.SetShowHint(false);
  DrawPanOrigin();
}

void TGridPanning::StopPanning() {
  TPlusStringGrid& g = FGrid;
  if (!FPanning) return;
  g.SetMouseCapture(false);
  if (g.HandleAllocated()) KillTimer(g.Handle(), kPanTimerId);
  g.TControl::SetCursor(FPanSavedCursor);
  g.SetShowHint(true);
  FPanning = false;
  InvalidatePanOrigin();
}

void TGridPanning::InvalidatePanOrigin() {
  TPlusStringGrid& g = FGrid;
  // The layer repaints whole views: the 32 x 32 pixels at the origin with them.
  g.Invalidate();
}

void TGridPanning::DrawPanOrigin() {
  TPlusStringGrid& g = FGrid;
  if (!FPanning) return;
  TBitmap glyph;
  MakePanGlyph(glyph, g.IntelliPan());
  // The corner's colour is the glyph's background: white on the grid.
  const TColor background = glyph.Canvas()->Pixels(0, 0);
  for (int y = 0; y < glyph.Height(); ++y)
    for (int x = 0; x < glyph.Width(); ++x)
      if (glyph.Canvas()->Pixels(x, y) == background) glyph.Canvas()->SetPixels(x, y, clWhite);
  g.Canvas()->Draw(FPanOrigin.X, FPanOrigin.Y, &glyph);
}

void TGridPanning::PanStep(TPoint M) {
  TPlusStringGrid& g = FGrid;
  if (!FPanning) return;
  int dx = 0, dy = 0;
  if (g.IntelliPan() != ipVertical)
    dx = M.X < FPanOrigin.X - kPanDeadZone ? -1 : M.X > FPanOrigin.X + kPanDeadZone ? 1 : 0;
  if (g.IntelliPan() != ipHorizontal)
    dy = M.Y < FPanOrigin.Y - kPanDeadZone ? -1 : M.Y > FPanOrigin.Y + kPanDeadZone ? 1 : 0;
  static constexpr int kCursors[3][3] = {{6, 4, 5},   // up-left, up, up-right
                                         {2, 0, 3},   // left, rest, right
                                         {8, 1, 7}};  // down-left, down, down-right
  const TGridRect before = g.Selection();
  const int lastRow = g.RowCount() - g.FixedFooters() - 1;
  const int lastCol = g.ColCount() - g.FixedRightCols() - 1;
  if (lastRow < g.FixedRows() || lastCol < g.FixedCols()) return;
  int col = std::clamp(g.Col(), g.FixedCols(), lastCol);
  int row = std::clamp(g.Row(), g.FixedRows(), lastRow);
  if ((dx < 0 && col > g.FixedCols()) || (dx > 0 && col < lastCol)) col += dx;
  if ((dy < 0 && row > g.FixedRows()) || (dy > 0 && row < lastRow)) row += dy;
  // A step out of view scrolls: the glyph is drawn again over the new view.
  const bool scrolls = col < g.LeftCol() || col >= g.LeftCol() + g.VisibleColCount() || row < g.TopRow() ||
                       row >= g.TopRow() + g.VisibleRowCount();
  if (scrolls) InvalidatePanOrigin();
  if (col != g.Col()) g.SetCol(col);
  if (row != g.Row()) g.SetCurrentRow(row);
  g.TControl::SetCursor(kPanCursor + kCursors[dy + 1][dx + 1]);
  DrawPanOrigin();
  const TGridRect after = g.Selection();
  if (!(after == before)) g.SelectionChanged(after.Left, after.Top, after.Right, after.Bottom);
}
