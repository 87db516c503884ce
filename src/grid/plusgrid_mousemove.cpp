// Between the clicks: mouse movement (hot tracking, selecting whole rows or
// columns by dragging, sizing fixed lines, hovering over links), the wheel,
// zooming with Ctrl+wheel and panning with the middle button.
#include <algorithm>
#include <cstdlib>
#include <string>

#include "grid/plusgrid.h"
#include "grid/plusgrid_footer.h"
#include "grid/plusgrid_links.h"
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
    RegisterGridCursor(TPlusStringGrid::kPanCursor + i, shape, 7, 7);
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
// Mouse movement

void TPlusStringGrid::BeginLineDragSelect(TCellAt At) {
  const int ACol = At.Col.Index(), ARow = At.Row.Index();
  FDragAnchorCol = ACol;
  FDragAnchorRow = ARow;
  if (ACol >= 0) FPointerMode = pmColSelect;
  else if (ARow >= 0) FPointerMode = pmRowSelect;
  else FPointerMode = pmNone;
}

void TPlusStringGrid::BeginFixedLineSizing(bool Cols) {
  if (Cols ? !(FFixedColSizeOffer && FFixedColSizing >= 0) : !(FFixedRowSizeOffer && FFixedRowSizing >= 0)) return;
  FFixedSizing = true;
  FFixedSizingCols = Cols;
  FFixedSizingPos = -1;
}

void TPlusStringGrid::EndFixedLineSizing(bool Apply) {
  if (!FFixedSizing) return;
  if (Apply && FFixedSizingPos >= 0) {
    const int line = GridLineWidth();
    if (FFixedSizingCols) {
      int left = 0;
      for (int c = 0; c < FFixedColSizing; ++c) left += ColWidths(c) + line;
      SetColWidths(FFixedColSizing, std::max(1, FFixedSizingPos - left - line));
    } else {
      int top = 0;
      for (int r = 0; r < FFixedRowSizing; ++r) top += RowHeights(r) + line;
      SetRowHeights(FFixedRowSizing, std::max(1, FFixedSizingPos - top - line));
    }
  }
  FFixedSizing = false;
  FFixedSizingPos = -1;
  Invalidate();
}

void TPlusStringGrid::PaintSizingOverlay(TCanvas* ACanvas) {
  if (Panning()) {
    // The panning origin: a ring with the directions that pan.
    const TPoint o = PanOrigin();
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
  if (!FFixedSizing || FFixedSizingPos < 0) return;
  if (FFixedSizingCols) DrawColSizingLine(FFixedSizingPos);
  else DrawRowSizingLine(FFixedSizingPos);
}

void TPlusStringGrid::MouseMove(TShiftState Shift, int X, int Y) {
  const TGridRect before = Selection();
  int col = -1, row = -1;
  MouseToCell(X, Y, col, row);
  const bool onCell = col >= 0 && row >= 0;
  MoveEndsRangeEditPress();
  MoveTracksHotCell(CellOfGrid(col, row));
  MoveDragsLineSelection(CellOfGrid(col, row), Y);
  MoveOffersFixedSizing(onCell, X, Y);
  if (MoveStartsSelectionDrag(onCell, X, Y)) return;
  if (!Designing()) MoveFollowsSizingOrMoving(X, Y);
  MoveSetsPointerMode(CellOfGrid(col, row), onCell, X, Y);
  MoveSetsCursor(CellOfGrid(col, row), onCell, X, Y);

  // The hint and the balloon belong to the cell they were shown for.
  TrackHintCells(col, row, X, Y);

  // The selection outline follows a drag selection.
  if (FSelectionRectangle && GridState() == gsSelecting && !(Selection() == FOutlinedSelection)) {
    FOutlinedSelection = Selection();
    InvalidateGridRect(FOutlinedSelection);
  }

  TBaseGrid::MouseMove(Shift, X, Y);
  if (FNavigation->KeepHorizScroll() && ButtonDown() && Options().Contains(goRowSelect) && GridState() != gsColMoving &&
      LeftCol() != PressLeftCol())
    SetLeftCol(PressLeftCol());

  // The size a line being sized will get.
  if ((Designing() || FHintShowSizing) && (FFixedSizing || GridState() == gsColSizing || GridState() == gsRowSizing))
    ShowSizeHint(X, Y);

  if (FEnhRowColMove && FEnhMoveActive) Update();
  const TGridRect after = Selection();
  if (!(after == before)) SelectionChanged(after.Left, after.Top, after.Right, after.Bottom);
}

// A press that switched editing on for a range-select grid: without an editor the drag selects again.
void TPlusStringGrid::MoveEndsRangeEditPress() {
  if (RangeEditPress() && Options().Contains(goEditing) && !EditorShown()) {
    TGridOptions o = Options();
    SetOptions(o.Exclude(goEditing));
    EndRangeEditPress();
  }
}

// Hot tracking of fixed cells in the list-view look.
void TPlusStringGrid::MoveTracksHotCell(TCellAt At) {
  const int ACol = At.Col.Index(), ARow = At.Row.Index();
  if (FLook != glListView || (ACol == FHotCell.X && ARow == FHotCell.Y)) return;
  if (FHotCell.X >= 0 && FHotCell.Y >= 0 && IsFixed(FHotCell.X, FHotCell.Y)) InvalidateCell(FHotCell.X, FHotCell.Y);
  FHotCell = TPoint{ACol, ARow};
  if (ACol >= 0 && ARow >= 0 && IsFixed(ACol, ARow)) InvalidateCell(ACol, ARow);
}

// Selecting whole rows or columns by dragging from their headers.
void TPlusStringGrid::MoveDragsLineSelection(TCellAt At, int Y) {
  const int ACol = At.Col.Index(), ARow = At.Row.Index();
  if (FPointerMode == pmRowSelect && FDragAnchorRow >= 0 && FMouseActions->RowSelect()) {
    if (ARow >= FixedRows() && ARow <= RowCount() - FFixedFooters) {
      const int target = std::min(ARow, RowCount() - 1);
      TGridRect sel{FixedCols(), std::max(FixedRows(), std::min(FDragAnchorRow, target)), ColCount() - 1,
                    std::max(FDragAnchorRow, target)};
      if (!(sel == Selection())) {
        // The view stays; only the drag below scrolls it.
        const int top = TopRow(), left = LeftCol();
        SetSelection(sel);
        SetTopRow(top);
        SetLeftCol(left);
      }
    }
    if (Y > ClientHeight() - 4 && TopRow() < MaxTopRow()) SetTopRow(TopRow() + 1);
    else if (Y < RowHeights(0) && TopRow() > FixedRows()) SetTopRow(TopRow() - 1);
  } else if (FPointerMode == pmColSelect && FDragAnchorCol >= 0 && FMouseActions->ColSelect() && ACol >= FixedCols()) {
    TGridRect sel{std::min(FDragAnchorCol, ACol), FixedRows(), std::max(FDragAnchorCol, ACol), RowCount() - 1};
    if (!(sel == Selection())) {
      const int top = TopRow(), left = LeftCol();
      SetSelection(sel);
      SetTopRow(top);
      SetLeftCol(left);
    }
  }
}

// Sizing offers on the borders of fixed lines; a sizing in progress moves its guide line.
void TPlusStringGrid::MoveOffersFixedSizing(bool OnCell, int X, int Y) {
  if (FFixedSizing) {
    const int pos = FFixedSizingCols ? X : Y;
    if (pos != FFixedSizingPos) {
      FFixedSizingPos = pos;
      Invalidate();
    }
    return;
  }
  const int line = GridLineWidth();
  FFixedColSizing = -1;
  FFixedColSizeOffer = false;
  FFixedRowSizing = -1;
  FFixedRowSizeOffer = false;
  if (!OnCell || Designing()) return;
  int edge = 0;
  for (int c = 0; c < FixedCols(); ++c) {
    edge += ColWidths(c) + line;
    if (std::abs(X - edge) < kSizingReach) {
      FFixedColSizing = c;
      FFixedColSizeOffer = FMouseActions->SizeFixedCol();
      // The application may refuse sizing this column.
      if (FFixedColSizeOffer && OnColumnSize) OnColumnSize(this, c, FFixedColSizeOffer);
      break;
    }
  }
  edge = 0;
  for (int r = 0; r < FixedRows(); ++r) {
    edge += RowHeights(r) + line;
    if (std::abs(Y - edge) < kSizingReach) {
      FFixedRowSizing = r;
      FFixedRowSizeOffer = FMouseActions->SizeFixedRow();
      if (FFixedRowSizeOffer && OnRowSize) OnRowSize(this, r, FFixedRowSizeOffer);
      break;
    }
  }
}

// A press on the selection becomes a drag of it once the mouse moved more than 3 pixels.
bool TPlusStringGrid::MoveStartsSelectionDrag(bool OnCell, int X, int Y) {
  const TPoint press = LastPressPoint();
  if (!(OleDragPending() && ButtonDown() && OnCell && DragDropSettings()->OleDropSource() &&
        (std::abs(X - press.X) > 3 || std::abs(Y - press.Y) > 3) && GridState() != gsColSizing &&
        !OnSelectionResizeHandle(X, Y)))
    return false;
  DropDragPending();
  int pc = -1, pr = -1;
  MouseToCell(press.X, press.Y, pc, pr);
  if (!OleDragStart(CellOfGrid(pc, pr))) {
    if (GridState() == gsNormal) FGridState = gsSelecting;
    return false;
  }
  DragTookRelease();
  if (GetCaptureControl() == this) SetCaptureControl(nullptr);
  return true;
}

// A line sized by the mouse is noted; a line moved is asked for and followed.
void TPlusStringGrid::MoveFollowsSizingOrMoving(int X, int Y) {
  if (GridState() == gsColSizing) FColSizedByMouse = true;
  if (GridState() == gsRowSizing) FRowSizedByMouse = true;
  if (GridState() == gsColMoving || GridState() == gsRowMoving) {
    bool allow = true;
    if (GridState() == gsColMoving && OnColumnMove) OnColumnMove(this, FMoveIndex, allow);
    if (GridState() == gsRowMoving && OnRowMove) OnRowMove(this, FMoveIndex, allow);
    if (!allow) EndEnhMove(false, X, Y);
    else if (FEnhRowColMove && !FFixedSizing && (X != LastPressPoint().X || Y != LastPressPoint().Y))
      MoveFeedback(X, Y);
  }
}

// What the pointer offers over the headers.
void TPlusStringGrid::MoveSetsPointerMode(TCellAt At, bool OnCell, int X, int Y) {
  const int ACol = At.Col.Index(), ARow = At.Row.Index();
  // A drag selection keeps its mode until the press that began it ends.
  const bool dragging = FDragAnchorRow >= 0 || FDragAnchorCol >= 0;
  if (Designing() || dragging) return;
  FPointerMode = pmNone;
  if (OnSelectionResizeHandle(X, Y)) {
    FPointerMode = pmSelectionResize;
  } else if (OnCell) {
    const bool nearCol = FFixedColSizing >= 0 || (Options().Contains(goColSizing) && IsSizingEdge(X, Y));
    if (FMouseActions->AllSelect() && ACol < FixedCols() && ARow < FixedRows()) FPointerMode = pmAllSelect;
    else if (FMouseActions->ColSelect() && ARow < FixedRows() && ACol >= FixedCols() && !nearCol)
      FPointerMode = pmColSelect;
    else if (FMouseActions->RowSelect() && ACol < FixedCols() && ARow >= FixedRows() && FFixedRowSizing < 0 &&
             !IsOnNodeButton(ARow, X))
      FPointerMode = pmRowSelect;
  }
}

// The pointer's cursor: a header's selection, a link, an anchor, a sizable border, or the grid's own.
void TPlusStringGrid::MoveSetsCursor(TCellAt At, bool OnCell, int X, int Y) {
  const int ACol = At.Col.Index(), ARow = At.Row.Index();
  // Over the headers the pointer shows what a press would select; only the
  // split cursors of fixed lines go over it.
  bool cursorSet = false;
  if (FPointerMode != pmNone && GridState() != gsRowSizing && GridState() != gsColSizing) {
    RegisterGridCursors();
    TControl::SetCursor(FPointerMode == pmColSelect   ? kColSelectCursor
                        : FPointerMode == pmRowSelect ? kRowSelectCursor
                                                      : kSelectAllCursor);
    cursorSet = true;
    if (FFixedColSizeOffer || (FFixedSizing && FFixedSizingCols)) TControl::SetCursor(crHSplit);
    if (FFixedRowSizeOffer || (FFixedSizing && !FFixedSizingCols)) TControl::SetCursor(crVSplit);
  }
  // Hovering over links.
  if (!cursorSet && OnCell && FURLShow && IsURL(GetCellText(RealColIndex(ACol), ARow))) {
    TControl::SetCursor(crHandPoint);
    cursorSet = true;
  }
  MoveTracksAnchor(At, OnCell, X, Y, cursorSet);
  // Borders that a press would size show the split cursors; the
  // application may refuse sizing the line, and then none shows.
  auto sizable = [this](bool Cols, int P) {
    const int line = SizingLineAt(Cols, P);
    if (line < 0) return false;
    bool allow = true;
    if (Cols && OnColumnSize) OnColumnSize(this, line, allow);
    if (!Cols && OnRowSize) OnRowSize(this, line, allow);
    return allow;
  };
  const bool colBorder =
      GridState() == gsColSizing || FFixedColSizeOffer ||
      (GridState() == gsNormal && OnCell && ARow < FixedRows() && Options().Contains(goColSizing) && sizable(true, X));
  const bool rowBorder =
      GridState() == gsRowSizing || FFixedRowSizeOffer ||
      (GridState() == gsNormal && OnCell && ACol < FixedCols() && Options().Contains(goRowSizing) && sizable(false, Y));
  if (!cursorSet && !Designing() && rowBorder) {
    TControl::SetCursor(crVSplit);
    cursorSet = true;
  } else if (!cursorSet && !Designing() && colBorder) {
    TControl::SetCursor(crHSplit);
    cursorSet = true;
  }
  if (!cursorSet && TControl::Cursor() != FSavedCursor) TControl::SetCursor(FSavedCursor);
}

// An anchor under the pointer shows the hand; entering and leaving one are reported.
void TPlusStringGrid::MoveTracksAnchor(TCellAt At, bool OnCell, int X, int Y, bool& CursorSet) {
  const int ACol = At.Col.Index(), ARow = At.Row.Index();
  const std::string anchor = OnCell ? MouseAnchorAt(At, X, Y) : std::string();
  if (!anchor.empty()) {
    if (!CursorSet) TControl::SetCursor(crHandPoint);
    CursorSet = true;
    if (anchor != FLastAnchor) {
      FLastAnchor = anchor;
      if (OnAnchorEnter) OnAnchorEnter(this, ARow, ACol, anchor);
    }
  } else if (!FLastAnchor.empty()) {
    FLastAnchor.clear();
    if (OnAnchorExit) OnAnchorExit(this, ARow, ACol, std::string());
  }
}

// ---------------------------------------------------------------------------
// Moving rows and columns with the floating header button

bool TPlusStringGrid::EnhMoving() const {
  return FEnhMoveActive && (GridState() == gsColMoving || GridState() == gsRowMoving);
}

void TPlusStringGrid::PlaceArrow(int Index, int X, int Y) {
  TArrowWindow* a = Index >= 0 && Index < 4 ? FArrows[Index] : nullptr;
  if (!a) return;
  // The arrows are the grid's children: kept inside it.
  X = std::clamp(X, 0, std::max(0, ClientWidth() - a->Width()));
  Y = std::clamp(Y, 0, std::max(0, ClientHeight() - a->Height()));
  a->SetBounds(X, Y, a->Width(), a->Height());
  a->SetVisible(true);
  a->BringToFront();
}

TPopupButton* TPlusStringGrid::ShowMoveButton(const std::string& Caption, const TRect& R) {
  if (!FMoveButton) {
    FMoveButton = new TPopupButton(this);
    FMoveButton->SetVisible(false);
    FMoveButton->SetParent(this);
  }
  FMoveButton->SetCaption(Caption);
  FMoveButton->SetFont(FFixedFont.get());
  const bool gradient = FLook == glQRB || FLook == glXP;
  FMoveButton->SetGradFrom(gradient ? FFixedGradientStart : clNone);
  FMoveButton->SetGradTo(gradient ? FFixedGradientEnd : clNone);
  FMoveButton->SetBounds(R.Left, R.Top, R.Width(), R.Height());
  if (!FMoveButton->Visible()) FMoveButton->SetVisible(true);
  FMoveButton->BringToFront();
  return FMoveButton;
}

void TPlusStringGrid::HideMoveButton() {
  if (FMoveButton) FMoveButton->SetVisible(false);
}

void TPlusStringGrid::MoveFeedback(int X, int Y) {
  const bool cols = GridState() == gsColMoving;
  const int moving = FMoveIndex;
  if (moving < 0) return;
  FEnhMoveActive = true;
  // The moving line's header follows the mouse, held where it was grabbed.
  const std::string caption = cols ? GetCellText(RealColIndex(moving), 0) : GetCellText(0, moving);
  const int w = cols ? ColWidths(moving) : ColWidths(0), h = cols ? RowHeights(0) : RowHeights(moving);
  const TPoint grab = PressOffset();
  const TRect r(X - grab.X, Y - grab.Y, X - grab.X + w, Y - grab.Y + h);
  ShowMoveButton(caption, r);
  // The arrows mark the border the line would be dropped at.
  HideDropArrows();
  int c = -1, rw = -1;
  if (cols) {
    MouseToCell(X, 0, c, rw);
    const bool visible = c >= FixedCols() && c >= LeftCol() && c < ColCount();
    if (visible) {
      const TRect t = CellRect(c, 0);
      const int x = c < moving ? t.Left : t.Right;
      PlaceArrow(1, x - 5, t.Top - 8);
      PlaceArrow(0, x - 5, t.Bottom);
    }
    if (X < FixedWidth()) SetLeftCol(LeftCol() - 1);
    else if (X >= ClientWidth()) SetLeftCol(LeftCol() + 1);
  } else {
    MouseToCell(0, Y, c, rw);
    const bool visible = rw >= FixedRows() && rw >= TopRow() && rw < RowCount();
    if (visible) {
      const TRect t = CellRect(0, rw);
      const int y = rw < moving ? t.Top : t.Bottom;
      PlaceArrow(2, t.Left - 8, y - 5);
      PlaceArrow(3, t.Right, y - 5);
    }
    if (Y < FixedHeight()) SetTopRow(TopRow() - 1);
    else if (Y >= ClientHeight()) SetTopRow(TopRow() + 1);
  }
  Invalidate();
  if (Screen) Screen->SetCursor(crDrag);
}

void TPlusStringGrid::EndEnhMove(bool Apply, int X, int Y) {
  const bool cols = GridState() == gsColMoving;
  const int from = MoveStart() >= 0 ? MoveStart() : FMoveIndex;
  if (FEnhMoveActive && Screen) Screen->SetCursor(crDefault);
  HideMoveButton();
  HideDropArrows();
  if (FMoveTimer && HandleAllocated()) KillTimer(Handle(), kMoveTimerId);
  FMoveTimer = false;
  FGridState = gsNormal;
  FMoveIndex = FMoveTarget = -1;
  FEnhMoveActive = false;
  if (Apply) {
    int c = -1, r = -1;
    MouseToCell(X, Y, c, r);
    if (cols && from >= 0 && c >= FixedCols() && c != from) MoveColumn(from, c);
    if (!cols && from >= 0 && r >= FixedRows() && r != from) MoveRow(from, r);
    NoteMovedByRelease();
  }
  Invalidate();
}

// ---------------------------------------------------------------------------
// Hints and balloons follow the mouse from cell to cell

void TPlusStringGrid::TrackHintCells(int ACol, int ARow, int X, int Y) {
  if (HintCell().X >= 0 && (ACol != HintCell().X || ARow != HintCell().Y)) {
    if (Application) Application->CancelHint();
    ForgetHintCell();
  }
  if (!Balloon()->Enable() || !BalloonWindow()) return;
  int pc = -1, pr = -1;
  if (FBalloonMouse.X >= 0) MouseToCell(FBalloonMouse.X, FBalloonMouse.Y, pc, pr);
  FBalloonMouse = TPoint{X, Y};
  const bool onCell = ACol >= 0 && ARow >= 0;
  // Once shown (or hidden again) the tip stays with its cell until the mouse leaves it.
  if (onCell && ACol == FBalloonCell.X && ARow == FBalloonCell.Y) return;
  if (FBalloonCell.X >= 0) {
    PopBalloon();
    FBalloonCell = TPoint{-1, -1};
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
  FBalloonTimer->SetInterval(static_cast<unsigned>(Balloon()->InitialDelay() >= 0 ? Balloon()->InitialDelay() : 500));
  FBalloonTimer->SetEnabled(true);
}

void TPlusStringGrid::BalloonTimerTick() {
  FBalloonTimer->SetEnabled(false);
  if (FBalloonShown) {
    // Shown long enough.
    PopBalloon();
    FBalloonShown = false;
    return;
  }
  if (!Balloon()->Enable() || FBalloonMouse.X < 0) return;
  int c = -1, r = -1;
  MouseToCell(FBalloonMouse.X, FBalloonMouse.Y, c, r);
  ShowCellBalloon(CellOfGrid(c, r));
  if (!BalloonWindow() || !BalloonWindow()->Visible()) return;
  FBalloonShown = true;
  FBalloonTimer->SetInterval(
      static_cast<unsigned>(Balloon()->AutoHideDelay() >= 0 ? Balloon()->AutoHideDelay() : 5000));
  FBalloonTimer->SetEnabled(true);
}

void TPlusStringGrid::ShowSizeHint(int X, int Y) {
  (void)X;
  (void)Y;
  std::string text;
  TPoint at{0, 0};
  if (FFixedSizing) {
    if (FFixedSizingPos < 0) return;
    text = (FFixedSizingCols ? "cw=<b>" : "rh=<b>") + std::to_string(FFixedSizingPos) + "</b>";
    const TRect r = CellRect(0, 0);
    at = TPoint{r.Left, r.Top};
  } else if (FSizingIndex >= 0 && FSizingPos >= 0) {
    const bool cols = GridState() == gsColSizing;
    text = (cols ? "cw=<b>" : "rh=<b>") + std::to_string(FSizingPos - FSizingStart) + "</b>";
    const TRect r = cols ? GetCellRect(FSizingIndex, 0) : GetCellRect(0, FSizingIndex);
    at = TPoint{r.Left, r.Top};
  } else {
    return;
  }
  ShowGridHint(text, ClientToScreen(at), 200);
  FSizeHintShowing = true;
}

void TPlusStringGrid::TopLeftChanged() {
  TBaseGrid::TopLeftChanged();
  const TGridRect sel = Selection();
  if ((FSelectionRectangle && sel.Bottom > sel.Top) || FBackGround->IsGradient()) Invalidate();
  // An own-control editor does not follow the cells; it closes.
  if (FEditorShowing && GetCellEditor(CurrentCell()) != edNormal) EndCellEdit();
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
    const int c = item->Col, r = rowShown ? DisplRowIndex(item->Row) : -1;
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

bool TPlusStringGrid::OnSelectionResizeHandle(int X, int Y) const {
  if (!FSelectionResizer || !FSelectionRectangle) return false;
  const TGridRect sel = Selection();
  const TRect r = CellRect(sel.Right, sel.Bottom);
  if (r.Right <= r.Left || r.Bottom <= r.Top) return false;
  return X >= r.Right - 6 && X < r.Right && Y >= r.Bottom - 6 && Y < r.Bottom;
}

void TPlusStringGrid::InvalidateGridRect(const TGridRect& R) {
  // The layer repaints whole views; a cell range costs the same.
  (void)R;
  Invalidate();
}

std::string TPlusStringGrid::MouseAnchorAt(TCellAt At, int X, int Y) {
  const int ACol = At.Col.Index(), ARow = At.Row.Index();
  // The same hit test as a click, so the hand shows exactly where a click follows a link.
  if (!FEnableHTML || GetCellTextKind(GetCellText(RealColIndex(ACol), ARow), true) != ckHTML) return {};
  const TPoint base = GetBaseCell(ACol, ARow);
  TCellLinkHit hit;
  if (!CellLinkAt(CellOfGrid(base.X, base.Y), X, Y, hit) || !hit.ControlID.empty()) return {};
  return hit.Anchor;
}

void TPlusStringGrid::CMMouseLeave(TMessage& M) {
  FFixedColSizeOffer = false;
  FFixedRowSizeOffer = false;
  // No tip waits for a mouse that has gone.
  if (FBalloonTimer) FBalloonTimer->SetEnabled(false);
  FBalloonMouse = TPoint{-1, -1};
  if (FBalloonCell.X >= 0) {
    PopBalloon();
    FBalloonCell = TPoint{-1, -1};
  }
  if (FLook == glListView && FHotCell.X >= 0 && FHotCell.Y >= 0) {
    if (IsFixed(FHotCell.X, FHotCell.Y)) InvalidateCell(FHotCell.X, FHotCell.Y);
    FHotCell = TPoint{-1, -1};
  }
  TBaseGrid::CMMouseLeave(M);
}

// ---------------------------------------------------------------------------
// Zoom

void TPlusStringGrid::ZoomStep(int Delta) {
  if (FZoomTotal + Delta < -10 || FZoomTotal + Delta > 10) return;
  FZoomTotal += Delta;
  FZooming = true;
  BeginUpdate();
  for (int c = 0; c < ColCount(); ++c)
    if (ColWidths(c) + Delta > 0) SetColWidths(c, ColWidths(c) + Delta);
  for (int r = 0; r < RowCount(); ++r)
    if (RowHeights(r) + Delta > 0) SetRowHeights(r, RowHeights(r) + Delta);
  EndUpdate();
  FZooming = false;
  UpdateProportionalHorzBar();
  UpdateProportionalVertBar();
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
  switch (Message.Msg) {
    case CM_HINTSHOW:
      if (auto* info = reinterpret_cast<THintInfo*>(Message.LParam)) {
        std::string hint = info->HintStr;
        FillHintInfo(hint, *info);
      }
      Message.Result = 0;
      return;
    case WM_LBUTTONDBLCLK: {
      if (Panning()) {
        StopPanning();
        return;
      }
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
      if (!Panning()) {
        HandleWheel(Message);
        return;
      }
      break;
    case WM_MBUTTONDOWN:
      if (Panning()) {
        StopPanning();
        return;
      }
      if (FIntelliPan != ipNone && RowCount() > FixedRows()) {
        StartPanning(TPoint{Message.XPos(), Message.YPos()});
        return;
      }
      break;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_KEYDOWN:
      if (Panning()) {
        StopPanning();
        return;
      }
      break;
    case WM_TIMER:
      if (Message.WParam == kPanTimerId) {
        if (Panning()) {
          TPoint p{};
          GetCursorPos(p);
          PanStep(ScreenToClient(p));
        }
        return;
      }
      break;
    default: break;
  }
  TBaseGrid::WndProc(Message);
}

void TPlusStringGrid::HandleWheel(TMessage& M) {
  const TShiftState shift = KeysToShiftState(M.WParamLo());
  const int delta = static_cast<int16_t>(M.WParamHi());
  // A notch towards the user has a negative delta.
  const bool towards = delta < 0;
  if (shift.Contains(ssCtrl) && FIntelliZoom) {
    ZoomStep(towards ? FWheelLines : -FWheelLines);
    M.Result = 1;
    return;
  }
  if (FEnableWheel) {
    if (FFixedRowAlways && RowCount() == 1) return;
    const int inc = FMouseActions->WheelIncrement() < 1 ? FWheelLines : FMouseActions->WheelIncrement();
    const TGridRect before = Selection();
    const int fromRow = Row();
    const int left = LeftCol();
    int target = Row();
    if (FMouseActions->WheelAction() == waScroll) {
      if (towards && TopRow() < RowCount() - VisibleRowCount())
        SetTopRow(std::min(TopRow() + inc, std::max(FixedRows(), MaxTopRow())));
      else if (!towards && TopRow() > FixedRows()) SetTopRow(std::max(TopRow() - inc, FixedRows()));
    } else {
      target = towards ? Row() + inc : Row() - inc;
    }
    const int lastRow = RowCount() - FFixedFooters - 1;
    // Scrolling leaves the current cell where it is.
    if (FMouseActions->WheelAction() == waMoveSelection && lastRow >= FixedRows()) {
      target = std::clamp(target, FixedRows(), lastRow);
      if (Col() < FixedCols() || Col() > ColCount() - 1) SetCol(std::clamp(Col(), FixedCols(), ColCount() - 1));
      BeginUpdate();
      SetCurrentRow(target);
      if (Row() != target) {
        SetCurrentRow(Row() + static_cast<int>(Round((target - Row()) / 2.0)));
        if (!towards && TopRow() > FixedRows()) SetTopRow(TopRow() - 1);
      }
      if (Options().Contains(goRowSelect) && FNavigation->KeepHorizScroll()) SetLeftCol(left);
      EndUpdate();
    }
    if (FMouseActions->WheelIncrement() != 0) {
      M.Result = 1;
      WheelScrolled(Row() - fromRow);
    }
    const TGridRect after = Selection();
    if (!(after == before)) SelectionChanged(after.Left, after.Top, after.Right, after.Bottom);
  }
  const LRESULT result = M.Result;
  TBaseGrid::WndProc(M);
  if (result != 0) M.Result = result;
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

TPlusStringGrid& TGridPanning::Grid() { return static_cast<TPlusStringGrid&>(*this); }

void TGridPanning::StartPanning(TPoint P) {
  TPlusStringGrid& g = Grid();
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
  TPlusStringGrid& g = Grid();
  if (!FPanning) return;
  g.SetMouseCapture(false);
  if (g.HandleAllocated()) KillTimer(g.Handle(), kPanTimerId);
  g.TControl::SetCursor(FPanSavedCursor);
  g.SetShowHint(true);
  FPanning = false;
  InvalidatePanOrigin();
}

void TGridPanning::InvalidatePanOrigin() {
  TPlusStringGrid& g = Grid();
  // The layer repaints whole views: the 32 x 32 pixels at the origin with them.
  g.Invalidate();
}

void TGridPanning::DrawPanOrigin() {
  TPlusStringGrid& g = Grid();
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
  TPlusStringGrid& g = Grid();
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
