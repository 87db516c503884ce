// Mouse buttons on the string grid: presses on cells, check boxes, radio
// groups and button cells, the click events, edits started by a click,
// double clicks and the fixed-cell editor.
#include <algorithm>

#include "grid/plusgrid.h"
#include "grid/plusgrid_editor.h"
#include "platform/gfx/framectl.h"
#include "platform/rtl/strutils.h"

namespace {

bool Inside(const TRect& R, int X, int Y) { return X >= R.Left && X < R.Right && Y >= R.Top && Y < R.Bottom; }

}  // namespace

void TPlusStringGrid::SimulateClickAt(TCellAt At) {
  const int ACol = At.Col.Index(), ARow = At.Row.Index();
  const TRect r = GetMergedCellRect(ACol, ARow);
  CellMouseDown(mbLeft, {}, r.Left + 2, r.Top + 2);
  CellMouseUp(mbLeft, {}, r.Left + 2, r.Top + 2);
}

void TPlusStringGrid::PaintPressedFixedButton(TCanvas* ACanvas) {
  if (!FFixedButtonDown || FPressedButton.X < 0) return;
  TRect r = GetMergedCellRect(FPressedButton.X, FPressedButton.Y);
  if (r.IsEmpty()) return;
  DrawEdge(ACanvas, r, BDR_SUNKENINNER, BF_RIGHT | BF_BOTTOM);
  DrawEdge(ACanvas, r, BDR_SUNKENINNER, BF_LEFT | BF_TOP);
}

void TPlusStringGrid::ClickRadioGroup(TCellAt At, int DY, int DX) {
  const int ACol = At.Col.Index(), ARow = At.Row.Index();
  TCanvas* canvas = Canvas();
  TBrush brush;
  TFont font;
  font.Assign(Font());
  DoGetCellColor(At, {}, &brush, &font);
  canvas->SetFont(&font);
  const TPoint b = GetBaseCell(ACol, ARow);
  if (!IsFixedCell(DisplColIndex(b.X), b.Y)) {
    SetCurrentRow(b.Y);
    SetCol(DisplColIndex(b.X));
  }
  TCellGraphic* g = GetCellGraphic(CellOfGrid(b.X, b.Y));
  auto* options = g ? dynamic_cast<TStrings*>(g->CellContent) : nullptr;
  if (!options) return;
  const int radio = FControlLook->ControlStyle() > csFlat ? 16 : FControlLook->RadioSize();
  int sum = 0, chosen = -1;
  for (int k = 0; k < options->Count() && chosen < 0; ++k) {
    const int prev = sum;
    if (g->CellBoolean) sum += canvas->TextWidth(options->Strings(k)) + radio;
    else sum += std::max(radio, canvas->TextHeight("gh"));
    const int at = g->CellBoolean ? DX : DY;
    // A point on a boundary chooses nothing.
    if (prev < at && at < sum) chosen = k;
  }
  if (chosen < 0) return;
  if (g->CellIndex == -1) SetCellText(b.X, b.Y, options->Strings(chosen));
  else {
    g->CellIndex = chosen;
    g->CellVariant = chosen;
    SetCellText(b.X, b.Y, GetCellRaw(b.X, b.Y));
  }
  RepaintCell(DisplColIndex(b.X), b.Y);
  if (OnRadioClick) OnRadioClick(this, DisplColIndex(b.X), b.Y, chosen);
}

// ---------------------------------------------------------------------------
// The control's own press and release: what runs as the platform's handling
// inside the grid's handling of the buttons.

void TPlusStringGrid::GridMouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  const TGridRect before = Selection();
  int c = -1, r = -1;
  MouseToCell(X, Y, c, r);
  const bool onCell = c >= 0 && r >= 0;
  if (Button == mbLeft && FMouseActions->RangeSelectAndEdit() && onCell) {
    const bool onCurrent = c == Col() && r == Row();
    if (onCurrent && !Options().Contains(goEditing) && IsCellEditable(CellOfGrid(RealColIndex(c), r))) {
      TGridOptions o = Options();
      SetOptions(o.Include(goEditing));
      FRangeEditPress = true;
      TBaseGrid::MouseDown(Button, Shift, X, Y);
      EditCurrentCellByMouse();
      return;
    }
    if (!onCurrent && Shift.Contains(ssShift) && Options().Contains(goEditing)) {
      TGridOptions o = Options();
      SetOptions(o.Exclude(goEditing));
      TBaseGrid::MouseDown(Button, Shift, X, Y);
      return;
    }
  }
  FHandlingMouse = true;
  try {
    TBaseGrid::MouseDown(Button, Shift, X, Y);
  } catch (...) {
    FHandlingMouse = false;
    throw;
  }
  FHandlingMouse = false;
  // The application may refuse sizing the line under the mouse.
  if (GridState() == gsColSizing || GridState() == gsRowSizing) {
    bool allow = true;
    if (GridState() == gsColSizing && OnColumnSize) OnColumnSize(this, FSizingIndex, allow);
    if (GridState() == gsRowSizing && OnRowSize) OnRowSize(this, FSizingIndex, allow);
    if (!allow) {
      FGridState = gsNormal;
      FSizingIndex = FSizingPos = -1;
      Invalidate();
    }
  }
  const TGridRect after = Selection();
  if (!(after == before)) SelectionChanged(after.Left, after.Top, after.Right, after.Bottom);
  if (!onCell) return;
  // Fixed cells edited by a click; next to a sizable border the press sizes.
  const TRect cr = CellRect(c, r);
  const bool deepInside = X > cr.Left + 4 && X < cr.Right - 4 && Y > cr.Top + 4 && Y < cr.Bottom - 4;
  const bool fixedRow = r < TCustomGrid::FixedRows(), fixedCol = c < TCustomGrid::FixedCols();
  if (Button == mbLeft) {
    if (fixedRow && FMouseActions->FixedRowsEdit() == fceLeftClick && (!Options().Contains(goColSizing) || deepInside))
      ShowFixedCellEditor(CellOfGrid(c, r));
    else if (fixedCol && FMouseActions->FixedColsEdit() == fceLeftClick &&
             (!Options().Contains(goRowSizing) || deepInside))
      ShowFixedCellEditor(CellOfGrid(c, r));
  } else if (Button == mbRight) {
    if (fixedRow && FMouseActions->FixedRowsEdit() == fceRightClick) ShowFixedCellEditor(CellOfGrid(c, r));
    else if (fixedCol && FMouseActions->FixedColsEdit() == fceRightClick) ShowFixedCellEditor(CellOfGrid(c, r));
  }
}

void TPlusStringGrid::GridMouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  const TGridRect before = Selection();
  if (Button == mbLeft) {
    // Let go beyond the grid: the sizing is cancelled.
    if ((GridState() == gsColSizing && X >= ClientWidth()) || (GridState() == gsRowSizing && Y >= ClientHeight())) {
      FGridState = gsNormal;
      FSizingIndex = FSizingPos = -1;
      Invalidate();
      return;
    }
    int c = -1, r = -1;
    MouseToCell(X, Y, c, r);
    if (FMouseActions->DisjunctCellSelect() && c >= 0 && r >= 0) {
      DisjunctCellSelectStep(CellOfGrid(c, r), Shift);
      RepaintCell(c, r);
    }
  }
  if (Button == mbRight && GridState() == gsColMoving) return;
  TBaseGrid::MouseUp(Button, Shift, X, Y);
  const TGridRect after = Selection();
  if (!(after == before)) SelectionChanged(after.Left, after.Top, after.Right, after.Bottom);
}

void TPlusStringGrid::DisjunctCellSelectStep(TCellAt At, TShiftState Shift) {
  const int ACol = At.Col.Index(), ARow = At.Row.Index();
  const TPoint b = GetBaseCell(ACol, ARow);
  if (IsFixedCell(b.X, b.Y) || b.X < TCustomGrid::FixedCols() || b.Y < TCustomGrid::FixedRows()) return;
  bool can = true;
  if (OnSelectCell) OnSelectCell(this, b.X, b.Y, can);
  if (!can) return;
  auto key = [](int c, int r) { return static_cast<uint32_t>(r) * 65536u + static_cast<uint32_t>(c); };
  const uint32_t v = key(b.X, b.Y);
  if (!Shift.Contains(ssShift)) {
    auto it = std::find(FSelectedCells.begin(), FSelectedCells.end(), v);
    if (Shift.Contains(ssCtrl)) {
      if (it == FSelectedCells.end()) FSelectedCells.push_back(v);
      else FSelectedCells.erase(it);
    } else {
      FSelectedCells.assign(1, v);
      Invalidate();
    }
  }
  const TGridRect s = Selection();
  if (s.Right > s.Left || s.Bottom > s.Top) {
    for (int r = s.Top; r <= s.Bottom; ++r)
      for (int c = s.Left; c <= s.Right; ++c) {
        const uint32_t k = key(c, r);
        if (k != v && std::find(FSelectedCells.begin(), FSelectedCells.end(), k) == FSelectedCells.end())
          FSelectedCells.push_back(k);
      }
    Invalidate();
  }
}

void TPlusStringGrid::EditCurrentCellByMouse() {
  if (HasCellControl(CellOfGrid(RealColIndex(Col()), Row()))) return;
  if (Row() < TopRow()) SetTopRow(Row());
  if (Col() < LeftCol()) SetLeftCol(Col());
  MarkEditStart(CurrentCell());
  ShowEditor();
}

// ---------------------------------------------------------------------------
// The selection resizer: the selection is copied at the press and pasted
// over the enlarged selection at the release.

void TPlusStringGrid::StartFill(TShiftState Shift, int X, int Y, bool Always) {
  FFillStart = Selection();
  CopySelectionToClipboard();
  FFilling = true;
  const bool editing = Options().Contains(goEditing);
  if (Always ? !editing : !(editing || FMouseActions->RangeSelectAndEdit())) GridMouseDown(mbLeft, Shift, X, Y);
  // The drag goes on from the selection the press started with.
  TCustomGrid::SetSelection(FFillStart);
  FGridState = gsSelecting;
  MouseMove(Shift, X, Y);
}

void TPlusStringGrid::EndFill() {
  const TGridRect now = Selection();
  if (OnSelectionResize) OnSelectionResize(this, FFillStart, now);
  FEditingRestored = true;
  try {
    PasteSelectionFromClipboard();
  } catch (...) {
    FEditingRestored = false;
    FFilling = false;
    throw;
  }
  FEditingRestored = false;
  FFilling = false;
  if (OnSelectionResized) OnSelectionResized(this, FFillStart, Selection());
}

// ---------------------------------------------------------------------------
// Presses and releases

void TPlusStringGrid::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  CellMouseDown(Button, Shift, X, Y);
}

void TPlusStringGrid::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  CellMouseUp(Button, Shift, X, Y);
}

void TPlusStringGrid::RightMouseDown(TShiftState Shift, int X, int Y) {
  GridMouseDown(mbRight, Shift, X, Y);
  int c = -1, r = -1;
  MouseToCell(X, Y, c, r);
  const bool onCell = c >= 0 && r >= 0;
  if (onCell && FMouseActions->SelectOnRightClick() && !IsFixedCell(c, r)) {
    const bool selected = IsSelectedCell(CellOfGrid(c, r));
    if (!selected) {
      const TPoint b = GetBaseCell(c, r);
      const bool keep = FNavigation->KeepHorizScroll();
      const int left = LeftCol();
      if (keep) LockRedraw();
      FocusCell(b.X, b.Y, true);
      if (keep) {
        SetLeftCol(left);
        UnlockRedraw();
      }
    }
    if (FMouseActions->DisjunctRowSelect()) {
      const int rr = RealRowIndex(r);
      if (Shift.Contains(ssCtrl)) SetRowSelect(rr, !GetRowSelect(rr));
      else if (RowSelectCount() < 2 || !PopupMenu() || !selected) {
        // A right click inside a selection of several rows keeps it for the menu.
        ClearRowSelect();
        SetRowSelect(rr, true);
      }
    }
  }
  if (OnRightClickCell) OnRightClickCell(this, r, c);
  if (onCell && FURLShow && FURLEdit && IsURL(GetCellText(RealColIndex(c), r))) {
    FocusCell(c, r, true);
    ShowEditor();
  }
}

void TPlusStringGrid::CellMouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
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
  if (Shift.Contains(ssDouble) && FFixedEditor && FFixedEditor->Visible()) return;
  // A double click that sized a column is told to the release that follows it only.
  if (!Shift.Contains(ssDouble)) FDblClickSized = false;
  FButtonDown = true;
  FSortDownCol = FSortDownRow = -1;
  if (OnSelectionResizeHandle(X, Y)) {
    StartFill(Shift, X, Y, false);
    return;
  }
  int c = -1, r = -1;
  MouseToCell(X, Y, c, r);
  bool allow = true;
  if (OnCanClickCell) OnCanClickCell(this, r, c, allow);
  if (!allow) return;
  if (FPointerMode == pmSelectionResize) {
    StartFill(Shift, X, Y, true);
    return;
  }
  BeginCellPress(CellOfGrid(c, r), X, Y);
  if (c < 0 || r < 0) {
    EndCellEdit();
    if (!FFixedRowAlways) GridMouseDown(Button, Shift, X, Y);
    return;
  }
  TCellPress p;
  p.Shift = Shift;
  p.X = X;
  p.Y = Y;
  p.FixedCols = TCustomGrid::FixedCols();
  p.FixedRows = TCustomGrid::FixedRows();
  p.InFixed = c < p.FixedCols || r < p.FixedRows;
  const TPoint b = GetBaseCell(c, r);
  p.Col = b.X;
  p.Row = b.Y;
  p.RealCol = RealColIndex(p.Col);
  if (FMouseActions->CaretPositioning()) FCaretToMouse = true;
  if (PressFixedLineBorder(X, Y)) return;
  p.FixedInData = !p.InFixed && IsFixedCell(p.Col, p.Row);
  PressFixedCell(p);
  if (!Designing()) {
    if (PressNode(p) || PressRadio(p)) return;
    // The node column takes no other press unless rows are selected or sized there.
    if (p.Col == 0 && p.Row >= p.FixedRows && HasNodes() && !FMouseActions->RowSelect() &&
        !Options().Contains(goRowSizing))
      return;
    if (PressToDragSelection(p) || PressButtonCell(p)) return;
  }
  NoteDisjunctPress(p);
  if (PressCellTextLink(p)) return;
  FMoveStart = -1;
  PressHeaders(p);
  const TRect own = CellRect(p.Col, p.Row);
  FPressOffset = {X - own.Left, Y - own.Top};
  p.Editable = (Options().Contains(goEditing) || FMouseActions->RangeSelectAndEdit()) &&
               CanEditCell(CellOfGrid(p.RealCol, p.Row));
  if (PressCheckBox(p)) return;
  PressDataCell(Button, p, own);
}

// The press's start: nothing pending, the view and the line a sizing from here would size noted.
void TPlusStringGrid::BeginCellPress(TCellAt At, int X, int Y) {
  const int ACol = At.Col.Index(), ARow = At.Row.Index();
  ForgetGotoText();
  FOleDragPending = false;
  FPressedButton = {-1, -1};
  FPressTop = TopRow();
  FPressLeft = LeftCol();
  // The line a sizing from here would size: the one left of (above) the press.
  int sc = -1, sr = -1;
  if (ARow == 0) MouseToCell(X - 5, Y, sc, sr);
  else if (ACol == 0) MouseToCell(X, Y - 4, sc, sr);
  else MouseToCell(X - 5, Y - 4, sc, sr);
  if (FLook == glListView && FHotCell.X >= 0 && FHotCell.Y >= 0 && IsFixed(FHotCell.X, FHotCell.Y))
    InvalidateCell(FHotCell.X, FHotCell.Y);
  if (sc >= 0 && sr >= 0) NoteSizingPress(CellOfGrid(sc, sr));
  FDblClickPoint = {X, Y};
  FSortDownCol = ACol;
  FSortDownRow = ARow;
}

// The border of a fixed line under the mouse: sizing it begins.
bool TPlusStringGrid::PressFixedLineBorder(int X, int Y) {
  if (FFixedColSizeOffer && FFixedColSizing >= 0) {
    BeginFixedLineSizing(true);
    FFixedSizingPos = X;
    Invalidate();
    return true;
  }
  if (FFixedRowSizeOffer && FFixedRowSizing >= 0) {
    BeginFixedLineSizing(false);
    FFixedSizingPos = Y;
    Invalidate();
    return true;
  }
  return false;
}

// A fixed cell ends the edit; drawn as a button, it is sunken until the release.
void TPlusStringGrid::PressFixedCell(const TCellPress& p) {
  const bool fixed = p.InFixed || p.FixedInData;
  if (fixed) EndCellEdit();
  if (fixed && FFixedAsButtons && Options().Contains(goFixedVertLine) && Options().Contains(goFixedHorzLine)) {
    FPressedButton = {p.Col, p.Row};
    FFixedButtonDown = true;
    Invalidate();
  }
}

// A node's button: in the header it folds every node and the press goes on, in a row its own node.
bool TPlusStringGrid::PressNode(const TCellPress& p) {
  const int c = p.Col, r = p.Row;
  if (r < p.FixedRows && c == 0 && IsNode(r) && IsOnNodeButton(r, p.X) && FMouseActions->NodeAllExpandContract()) {
    TCellGraphic* g = NodeGraphic(r);
    if (g->CellBoolean) ExpandAll();
    else ContractAll();
    g->CellBoolean = !g->CellBoolean;
    RepaintCell(0, r);
  }
  if (!(c == 0 && r >= p.FixedRows && IsNode(r) && IsOnNodeButton(r, p.X))) return false;
  const int real = RealRowIndex(r);
  bool can = true;
  if (GetNodeState(r)) {
    if (OnBeforeExpandNode) OnBeforeExpandNode(this, r, real, can);
    if (can) {
      ExpandNode(real);
      if (OnExpandNode) OnExpandNode(this, r, real);
    }
  } else {
    if (OnBeforeContractNode) OnBeforeContractNode(this, r, real, can);
    if (can) {
      ContractNode(real);
      if (OnContractNode) OnContractNode(this, r, real);
    }
  }
  if (FMouseActions->MoveRowOnNodeClick()) SetCurrentRow(r);
  return true;
}

// A radio group that may be clicked takes the press.
bool TPlusStringGrid::PressRadio(const TCellPress& p) {
  if (!IsRadio(CellOfGrid(p.RealCol, p.Row)) ||
      !(IsCellEditable(CellOfGrid(p.RealCol, p.Row)) || FControlLook->RadioAlwaysActive()))
    return false;
  EndCellEdit();
  const TRect cr = GetMergedCellRect(p.Col, p.Row);
  ClickRadioGroup(CellOfGrid(p.RealCol, p.Row), p.Y - cr.Top, p.X - cr.Left);
  return true;
}

// A press on the selection may become a drag of it once the mouse moves.
bool TPlusStringGrid::PressToDragSelection(const TCellPress& p) {
  const int c = p.Col, r = p.Row, rc = p.RealCol;
  if (!(DragDropSettings()->OleDropSource() && !Options().Contains(goEditing) &&
        (IsSelectedCell(CellOfGrid(c, r)) || (r < p.FixedRows && !FEnhRowColMove)) &&
        !IsButtonCell(CellOfGrid(rc, r)) && !HasCheckBox(CellOfGrid(rc, r)) &&
        !(r < p.FixedRows && (FMouseActions->ColSelect() || FMouseActions->AllSelect())) && c >= p.FixedCols))
    return false;
  const TRect cr = CellRect(c, r);
  if (Options().Contains(goColSizing) && (std::abs(p.X - cr.Left) <= 4 || std::abs(p.X - cr.Right) <= 4)) return false;
  FOleDragPending = true;
  if (OnClickCell) OnClickCell(this, r, c);
  return true;
}

// A button cell takes the press; one on its button presses it until the release.
bool TPlusStringGrid::PressButtonCell(const TCellPress& p) {
  const int c = p.Col, r = p.Row;
  if (!IsButtonCell(CellOfGrid(p.RealCol, r))) return false;
  EndCellEdit();
  // The changing events are asked as for any other cell pressed.
  SelectCell(c, r);
  TRect br;
  GetButtonRect(CellOfGrid(c, r), br);
  if (Inside(br, p.X, p.Y)) {
    SetButtonDown(CellOfGrid(c, r), true);
    FPressedButton = {c, r};
    SetCaptureControl(this);
    if (OnClickCell) OnClickCell(this, r, c);
    if (Options().Contains(goEditing)) {
      // The release asks the can-edit hook as the grid stood at the press.
      FEditingRestored = true;
      TGridOptions o = Options();
      SetOptions(o.Exclude(goEditing));
    }
  }
  return true;
}

// Disjoint rows and columns: a new set without Ctrl, with Ctrl a marked line unmarked at the release.
void TPlusStringGrid::NoteDisjunctPress(const TCellPress& p) {
  FDeselectOnRelease = false;
  if (FMouseActions->DisjunctRowSelect() && p.Row >= p.FixedRows &&
      (p.Col != 0 || !FMouseActions->HotmailRowSelect())) {
    const int rr = FMouseActions->RowSelectPersistent() ? RealRowIndex(p.Row) : p.Row;
    if (!p.Shift.Contains(ssCtrl)) {
      FDisjunctReplace = true;
      if (!p.Shift.Contains(ssAlt)) ClearRowSelect();
    } else if (GetRowSelect(rr)) FDeselectOnRelease = true;
  }
  if (FMouseActions->DisjunctColSelect() && p.Col >= p.FixedCols) {
    if (!p.Shift.Contains(ssCtrl)) {
      FDisjunctReplace = true;
      ClearColSelect();
    } else if (GetColSelect(p.Col)) FDeselectOnRelease = true;
  }
}

// Links and form controls in the cell's text take the press.
bool TPlusStringGrid::PressCellTextLink(const TCellPress& p) {
  const std::string text = GetCellText(p.RealCol, p.Row);
  const TCellTextKind kind = GetCellTextKind(text, FEnableHTML);
  if (!FURLShow && kind != ckHTML) return false;
  if (ClickCellLink(CellOfGrid(p.Col, p.Row), p.X, p.Y)) return true;
  if (kind == ckHTML && UpperCase(text).find("<CONTROL") != std::string::npos) {
    SetSelection(TGridRect{p.Col, p.Row, p.Col, p.Row});
    return true;
  }
  return false;
}

// Presses on the headers select whole rows, columns or the grid, and may start moving the line.
void TPlusStringGrid::PressHeaders(const TCellPress& p) {
  const int c = p.Col, r = p.Row, fixedCols = p.FixedCols, fixedRows = p.FixedRows;
  const bool rangeSelect = Options().Contains(goRangeSelect);
  auto selectLines = [&](TGridRect s) {
    // The view stays where it is; the editor goes.
    const int top = TopRow(), left = LeftCol();
    const TGridRect was = Selection();
    SetSelection(s);
    FSelectionHidden = false;
    SetTopRow(top);
    SetLeftCol(left);
    if (!Options().Contains(goAlwaysShowEditor) && EditorShown()) HideEditor();
    if (!(Selection() == was)) SelectionChanged(s.Left, s.Top, s.Right, s.Bottom);
  };
  const TGridRect sel = Selection();
  if (c < fixedCols && r < fixedRows && FMouseActions->AllSelect() && rangeSelect && FPointerMode == pmAllSelect) {
    if (CanFocus()) SetFocus();
    NotifyProgress(0, -1);
    NotifyProgress(1, RowCount() - 1);
    NotifyProgress(4, -1);
    const int oldCol = Col(), oldRow = Row();
    TGridRect all{fixedCols, fixedRows, ColCount() - 1, RowCount() - 1};
    SelectAllNotify(all);
    selectLines(all);
    // The grid's exit step: the edit of the cell left behind is over.
    if (OnExit) OnExit(this);
    if (!Options().Contains(goAlwaysShowEditor)) HideEditor();
    if (ActiveCellShow()) RepaintCellHeaders(CellOfGrid(oldCol, oldRow), CurrentCell());
  } else if (c < fixedCols && r >= fixedRows && FMouseActions->RowSelect() && rangeSelect &&
             FPointerMode == pmRowSelect) {
    if (EditorShown() && CanFocus()) SetFocus();
    const int from = p.Shift.Contains(ssShift) ? sel.Top : r;
    selectLines(TGridRect{fixedCols, std::min(from, r), ColCount() - 1, std::max(from, r)});
    BeginLineDragSelect(CellOfGrid(-1, r));
  } else if (c >= fixedCols && r < fixedRows && FMouseActions->ColSelect() && rangeSelect &&
             FPointerMode == pmColSelect) {
    if (CanFocus()) SetFocus();
    const int from = p.Shift.Contains(ssShift) ? sel.Left : c;
    selectLines(TGridRect{std::min(from, c), fixedRows, std::max(from, c), RowCount() - 1});
    BeginLineDragSelect(CellOfGrid(c, -1));
  }
  if (r < fixedRows && c >= fixedCols) FMoveStart = c;
  else if (c < fixedCols && r >= fixedRows) FMoveStart = r;
}

// A check box that may be clicked toggles and takes the press.
bool TPlusStringGrid::PressCheckBox(const TCellPress& p) {
  const int c = p.Col, r = p.Row, rc = p.RealCol;
  if (!((p.Editable || FControlLook->CheckAlwaysActive()) && HasCheckBox(CellOfGrid(rc, r)) &&
        IsInCheckBox(CellOfGrid(rc, r), p.X, p.Y)))
    return false;
  EndCellEdit();
  if (CanFocus()) SetFocus();
  ToggleCheck(CellOfGrid(rc, r), true);
  if (FShowModified->Enabled()) SetRowModified(r, true);
  if (c == 0 && FMouseActions->HotmailRowSelect()) {
    // The row's check box marks the row.
    SetSelection(TGridRect{p.FixedCols, r, ColCount() - 1, r});
    SetRowSelect(r, !GetRowSelect(r));
    // The current row unmarked shows no selection either.
    if (r == Row() && !GetRowSelect(r)) {
      HideSelection();
      FSelectionHidden = false;
    }
  }
  bool state = false;
  GetCellCheckState(CellOfGrid(rc, r), state);
  if (!FNavigation->AlwaysEdit() && !p.InFixed) FocusCell(c, r, true);
  if (OnCheckBoxClick) OnCheckBoxClick(this, c, r, state);
  if (FHideFocusRect) RepaintCell(c, r);
  if (r < p.FixedRows && FMouseActions->CheckAllCheck()) {
    if (state) CheckAll(rc);
    else UnCheckAll(rc);
  }
  if (OnMouseDown) OnMouseDown(this, mbLeft, p.Shift, p.X, p.Y);
  Click();
  return true;
}

// Any other press: the layer's selection step, the click report, merged cells and a direct edit.
void TPlusStringGrid::PressDataCell(TMouseButton Button, const TCellPress& p, const TRect& own) {
  const int c = p.Col, r = p.Row, rc = p.RealCol, X = p.X, Y = p.Y;
  const bool editable = p.Editable;
  const bool normal = c >= p.FixedCols && r >= p.FixedRows;
  if (normal && editable && FMouseActions->DirectEdit()) {
    if (EditorShown()) HideEditor();
    if (CanFocus()) SetFocus();
  }
  const TRect area = GetMergedCellRect(c, r);
  const TPoint span = GetCellSpan(c, r);
  const TGridRect areaCells{c, r, c + std::max(0, span.X), r + std::max(0, span.Y)};
  const bool onSelected = Inside(area, X, Y) && Selection() == areaCells;
  FRestoreSelecting = false;
  if (!onSelected && FMouseActions->RangeSelectAndEdit() && !p.InFixed && !p.FixedInData) {
    TGridOptions o = Options();
    SetOptions(o.Exclude(goEditing));
    FRestoreSelecting = true;
  }
  if (p.FixedInData) {
    const bool footerRow =
        FFloatingFooter->Visible() && FFloatingFooter->FooterStyle() == fsFixedLastRow && r == RowCount() - 1;
    if (!footerRow && OnClickCell) OnClickCell(this, r, c);
    return;
  }
  const bool partial = r == TopRow() + VisibleRowCount() || c == LeftCol() + VisibleColCount();
  const bool keepLeft = Options().Contains(goRowSelect) && FNavigation->KeepHorizScroll();
  if (keepLeft) LockRedraw();
  const bool alwaysEdit = FNavigation->AlwaysEdit();
  FNavigation->SetAlwaysEdit(false);
  try {
    GridMouseDown(Button, p.Shift, X, Y);
  } catch (...) {
    FNavigation->SetAlwaysEdit(alwaysEdit);
    if (keepLeft) UnlockRedraw();
    throw;
  }
  FNavigation->SetAlwaysEdit(alwaysEdit);
  if (GridState() == gsSelecting && partial && FMouseActions->NoAutoRangeScroll()) FGridState = gsNormal;
  if (TopRow() != FPressTop && FMouseActions->NoScrollOnPartialRow()) SetTopRow(FPressTop);
  const bool nearEdge = r < p.FixedRows && Options().Contains(goColSizing) &&
                        (std::abs(X - own.Left) <= 4 || std::abs(X - own.Right) <= 4);
  if (!nearEdge && OnClickCell) OnClickCell(this, r, c);
  if (OnCellValidate) {
    FEditorJustShown = false;
    MarkEditStart(CurrentCell());
  }
  if (normal && IsMergedCell(c, r) && IsBaseCell(c, r) && !IsFixedCell(c, r)) {
    bool can = true;
    if (OnSelectCell) OnSelectCell(this, c, r, can);
    if (can && !Options().Contains(goRowSelect)) SetSelection(areaCells);
    if (onSelected && editable) ReopenEditor();
  }
  if (normal && editable && FMouseActions->DirectEdit() && !HasCellControl(CellOfGrid(rc, r)) && X > own.Left + 3 &&
      X < own.Right - 3) {
    MarkEditStart(CurrentCell());
    ShowEditor();
  }
  if (FRestoreSelecting) FGridState = gsSelecting;
  if (keepLeft) {
    SetLeftCol(FPressLeft);
    UnlockRedraw();
  }
}

void TPlusStringGrid::CellMouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (Button != mbLeft) {
    GridMouseUp(Button, Shift, X, Y);
    return;
  }
  FMovedSincePress = false;
  FMovedByRelease = false;
  const bool dblClickSized = FDblClickSized;
  FDblClickSized = false;
  SetColumnSized(false);
  FDisjunctReplace = false;
  FButtonDown = false;
  FRangeEditPress = false;
  ReleaseControlButton();
  if (FLook == glListView) Invalidate();
  EndLineDragSelect();
  if (!Designing()) HideDropArrows();
  // The end of sizing a fixed line.
  if (FFixedSizing) {
    const bool cols = FFixedSizingCols;
    const int line = cols ? FFixedColSizing : FFixedRowSizing;
    FFixedSizingPos = cols ? X : Y;
    EndFixedLineSizing(true);
    if (cols) {
      if (OnEndColumnSize) OnEndColumnSize(this, line);
      int w = ColWidths(line);
      DoUpdateColumnSize(line, w);
      if (w != ColWidths(line)) SetColWidths(line, w);
    } else if (OnEndRowSize) {
      OnEndRowSize(this, line);
    }
  }
  int c = -1, r = -1;
  MouseToCell(X, Y, c, r);
  if (FPressedButton.X >= 0) {
    const TPoint p = FPressedButton;
    const bool fixedButton = FFixedButtonDown;
    FPressedButton = {-1, -1};
    FFixedButtonDown = false;
    // The button always comes up, also when the click is refused or the
    // release lies outside every cell (nothing would raise it later). A
    // release over any cell clicks, as the release cell's can-edit hook allows.
    if (fixedButton) Invalidate();
    else SetButtonDown(CellOfGrid(p.X, p.Y), false);
    if (c >= 0 && r >= 0) {
      const int rc = RealColIndex(c);
      bool can = Options().Contains(goEditing) || FEditingRestored;
      if (!FControlLook->NoDisabledButtonLook()) can = CanEditCell(CellOfGrid(rc, r), can);
      if (can || FControlLook->NoDisabledButtonLook())
        if (OnButtonClick) OnButtonClick(this, RealColIndex(p.X), p.Y);
    }
    if (FEditingRestored && !Options().Contains(goEditing)) {
      FEditingRestored = false;
      TGridOptions o = Options();
      SetOptions(o.Include(goEditing));
    }
    if (GetCaptureControl() == this) SetCaptureControl(nullptr);
  }
  if (FSizeHintShowing) {
    HideGridHint();
    FSizeHintShowing = false;
  }
  if (c >= 0 && r >= 0) {
    const TPoint b = GetBaseCell(c, r);
    if (IsButtonCell(CellOfGrid(RealColIndex(b.X), b.Y))) {
      TRect br;
      GetButtonRect(CellOfGrid(b.X, b.Y), br);
      if (Inside(br, X, Y)) {
        if (GetCaptureControl() == this) SetCaptureControl(nullptr);
        return;
      }
    }
  }
  const int fixedCols = TCustomGrid::FixedCols(), fixedRows = TCustomGrid::FixedRows();
  // A release on a fixed cell clicks once more, unless it ends sizing a column.
  if (OnClick && c >= 0 && r >= 0 && (r < fixedRows || c < fixedCols) &&
      !(r < fixedRows && Options().Contains(goColSizing) && Cursor() == crHSplit))
    OnClick(this);
  // A press on the selection that did not become a drag selects.
  if (FOleDragPending) {
    FOleDragPending = false;
    if (c >= fixedCols && r >= fixedRows) {
      if (FMouseActions->DisjunctRowSelect() && DragDropSettings()->OleDropSource()) {
        if (Shift.Contains(ssCtrl)) {
          const int rr = RealRowIndex(r);
          SetRowSelect(rr, !GetRowSelect(rr));
          if (GetCaptureControl() == this) SetCaptureControl(nullptr);
          return;
        }
        ClearRowSelect();
      }
      const bool indicator = RowIndicator() && !RowIndicator()->Empty() && fixedCols > 0;
      if (indicator) RepaintCell(0, Row());
      if (Options().Contains(goRowSelect)) SetSelection(TGridRect{fixedCols, r, ColCount() - 1, r});
      else SetSelection(TGridRect{c, r, c, r});
      if (indicator) RepaintCell(0, Row());
    }
  }
  if (FMouseActions->DisjunctRowSelect() && !(c == 0 && r >= 0 && IsNode(r))) {
    SelectToRowSelect(false);
    if (FDeselectOnRelease && r >= fixedRows && r < RowCount() - FFixedFooters)
      SetRowSelect(FMouseActions->RowSelectPersistent() ? RealRowIndex(r) : r, false);
  }
  if (FMouseActions->DisjunctColSelect()) {
    SelectToColSelect(false);
    if (FDeselectOnRelease && c >= fixedCols && c < ColCount() - FFixedRightCols) SetColSelect(c, false);
  }
  FDeselectOnRelease = false;
  // The end of a row or column move with the floating header button.
  if (FEnhMoveActive) EndEnhMove(true, X, Y);
  else if (GridState() == gsRowMoving && FFloatingFooter->Visible() &&
           FFloatingFooter->FooterStyle() == fsFixedLastRow && FMoveTarget == RowCount() - 1)
    FMoveTarget = -1;  // the footer row stays last
  GridMouseUp(Button, Shift, X, Y);
  if (GridState() == gsSelecting) FGridState = gsNormal;
  // Every release of the left button lets the mouse go.
  if (GetCaptureControl() == this) SetCaptureControl(nullptr);
  if (FFilling) EndFill();
  if (FMovedSincePress || ColumnSized() || c < 0 || r < 0) return;
  if (c < fixedCols && !SortSettings()->FixedCols()) return;
  const TPoint b = GetBaseCell(c, r);
  const int rc = RealColIndex(b.X);
  bool state = false;
  if (HasCheckBox(CellOfGrid(rc, b.Y)) && GetCellCheckState(CellOfGrid(rc, b.Y), state) && OnCheckBoxMouseUp)
    OnCheckBoxMouseUp(this, rc, b.Y, state);
  int idx = -1;
  if (IsRadio(CellOfGrid(rc, b.Y)) && GetRadioIdx(CellOfGrid(rc, b.Y), idx) && OnRadioMouseUp)
    OnRadioMouseUp(this, rc, b.Y, idx);
  if (dblClickSized) return;
  const TRect own = CellRect(c, r);
  if (r == 0 && Options().Contains(goColSizing) && (std::abs(X - own.Left) <= 4 || std::abs(X - own.Right) <= 4))
    return;
  // A click in the sort row sorts the column released on.
  const int sortRow = SortSettings()->Row();
  const int pressRow = FSortDownRow;
  FSortDownCol = FSortDownRow = -1;
  if (r == sortRow && pressRow == sortRow && fixedRows > 0 && SortSettings()->Show() && !FMovedByRelease &&
      RowCount() > 2) {
    EndCellEdit();
    SortColumnClick(c, Shift);
  }
}

void TPlusStringGrid::Click() {
  TBaseGrid::Click();
  FEditorJustShown = false;
  MarkEditStart(CurrentCell());
}

bool TPlusStringGrid::DblClickSizesColumn(int X, int Y) {
  int c = -1, r = -1;
  MouseToCell(X, Y, c, r);
  if (c < 0) {
    c = ColCount() - 1;
    r = 0;
  }
  if (r < 0 || r >= TCustomGrid::FixedRows() || !Options().Contains(goColSizing) ||
      !FMouseActions->AutoSizeColOnDblClick())
    return false;
  const TRect cr = GetMergedCellRect(c, r);
  auto size = [&](int ACol) {
    bool allow = true;
    if (OnColumnSize) OnColumnSize(this, ACol, allow);
    if (!allow) return;
    AutoSizeCol(ACol);
    if (OnEndColumnSize) OnEndColumnSize(this, ACol);
  };
  if (std::abs(X - cr.Left) < 4) {
    FDblClickSized = true;
    if (c - 1 < TCustomGrid::FixedCols()) return false;
    size(c - 1);
    return true;
  }
  if (std::abs(X - cr.Right) < 4 && c >= TCustomGrid::FixedCols()) {
    FDblClickSized = true;
    size(c);
    return true;
  }
  return false;
}

void TPlusStringGrid::DblClick() {
  const TPoint p = FDblClickPoint;
  int c = -1, r = -1;
  MouseToCell(p.X, p.Y, c, r);
  TBaseGrid::DblClick();
  if (OnDblClickCell) OnDblClickCell(this, r, c);
  if (c < 0 || r < 0) return;
  if (FMouseActions->RangeSelectAndEdit() && IsCellEditable(CellOfGrid(RealColIndex(c), r))) {
    TGridOptions o = Options();
    SetOptions(o.Include(goEditing));
    // A press alone, clear of the cell's border: the user's own release of
    // the double click follows and ends it.
    const TPoint b = GetBaseCell(c, r);
    const TRect base = CellRect(b.X, b.Y);
    CellMouseDown(mbLeft, {}, base.Left + 4, base.Top + 4);
  }
  if ((r < TCustomGrid::FixedRows() && FMouseActions->FixedRowsEdit() == fceDblClick) ||
      (c < TCustomGrid::FixedCols() && FMouseActions->FixedColsEdit() == fceDblClick))
    ShowFixedCellEditor(CellOfGrid(c, r));
}

void TPlusStringGrid::ShowFixedCellEditor(TCellAt At) {
  const int ACol = At.Col.Index(), ARow = At.Row.Index();
  if (!FFixedEditor) FFixedEditor = new TGridTransEdit(this);
  if (FFixedEditor->Visible() && !FFixedEditor->FinishEdit()) return;
  // A header's hook starts from false and the editor opens while it stays
  // false: a handler sets it to keep the header as it is. A read-only mark
  // answers false before any handler is asked.
  if (CanEditCell(CellOfGrid(RealColIndex(ACol), ARow), false)) return;
  const TRect r = GetMergedCellRect(ACol, ARow);
  FFixedEditor->SetBounds(r.Left + 1, r.Top + 1, r.Right - r.Left - 2, r.Bottom - r.Top - 2);
  FFixedEditor->SetText(GetCellText(ACol, ARow));
  FFixedEditor->SetCol(ACol);
  FFixedEditor->SetRow(ARow);
  FFixedEditor->SetVisible(true);
  FFixedEditor->SetFocus();
}
