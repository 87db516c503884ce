// Keyboard navigation of the string grid: the keys it handles itself before
// the layer's navigation, typing that starts edits, the Tab walk, the
// advance after Enter and the goto typing on a sorted column.
#include <algorithm>
#include <string>

#include "grid/plusgrid.h"
#include "grid/support/mini_html.h"
#include "platform/rtl/formatsettings.h"
#include "platform/rtl/strutils.h"
#include "platform/ui/controls/stdctrls.h"

int TPlusStringGrid::FirstNavigableCol() {
  const int f = TCustomGrid::FixedCols();
  return f == 0 && HasNodes() ? 1 : f;
}

int TPlusStringGrid::VisibleFixedRightCols() {
  if (FNumHiddenColumns == 0) return FFixedRightCols;
  int n = 0;
  const int all = GetAllColCount();
  for (int c = all - FFixedRightCols; c < all; ++c)
    if (c >= 0 && !IsHiddenColumn(c)) ++n;
  return n;
}

void TPlusStringGrid::RefuseKey(uint16_t& Key, TShiftState Shift) {
  if (OnKeyDown) OnKeyDown(this, Key, Shift);
  Key = 0;
}

void TPlusStringGrid::ClickCellControl(TCellAt At, bool Toggle) {
  const int ACol = At.Col.Index(), ARow = At.Row.Index();
  const TPoint b = GetBaseCell(ACol, ARow);
  TCellGraphic* g = GetCellGraphic(CellOfGrid(b.X, b.Y));
  if (!g) return;
  // The hook starts from whether the grid edits at all.
  auto allowed = [&](bool always) {
    return always ||
           CanEditCell(CellOfGrid(b.X, b.Y), Options().Contains(goEditing) || FMouseActions->RangeSelectAndEdit());
  };
  if (Toggle && HasCheckBox(CellOfGrid(b.X, b.Y))) {
    if (!allowed(FControlLook->CheckAlwaysActive())) return;
    if (ToggleCheck(CellOfGrid(b.X, b.Y), false)) {
      if (FShowModified->Enabled()) SetRowModified(b.Y, true);
      bool state = false;
      GetCellCheckState(CellOfGrid(b.X, b.Y), state);
      if (OnCheckBoxClick) OnCheckBoxClick(this, b.X, b.Y, state);
    }
  } else if (Toggle && IsRadio(CellOfGrid(b.X, b.Y))) {
    if (!allowed(FControlLook->RadioAlwaysActive())) return;
    ToggleRadio(CellOfGrid(b.X, b.Y), false);
    int idx = -1;
    GetRadioIdx(CellOfGrid(b.X, b.Y), idx);
    if (OnRadioClick) OnRadioClick(this, b.X, b.Y, idx);
  } else if (IsButtonCell(CellOfGrid(b.X, b.Y))) {
    if (!allowed(false)) return;
    if (OnButtonClick) OnButtonClick(this, b.X, b.Y);
  }
  RepaintCell(DisplColIndex(b.X), b.Y);
}

void TPlusStringGrid::KeyDown(uint16_t& Key, TShiftState Shift) {
  const TGridRect recorded = Selection();
  const int rc = RealColIndex(Col());
  const bool ctrl = Shift.Contains(ssCtrl);
  if (KeyStartsEdit(Key, Shift, rc)) return;
  // Also over a check box or button: Enter presses nothing there.
  if (Key == VK_RETURN && !IsCellEditable(CellOfGrid(rc, Row()))) {
    RefuseKey(Key, Shift);
    return;
  }
  if ((Key == VK_RETURN || Key == VK_SPACE) && HasCellControl(CellOfGrid(rc, Row())))
    ClickCellControl(CellOfGrid(rc, Row()), Key == VK_SPACE);
  if (KeyGoesHomeOrEnd(Key, Shift, recorded)) return;
  KeyFoldsMergedNode(Key, rc);
  if (Key == VK_TAB && Options().Contains(goTabs)) {
    TabToCell(Shift.Contains(ssShift));
    Key = 0;
    ReportKeySelection(recorded);
    return;
  }
  if (KeySkipsFixedCells(Key, Shift, recorded)) return;
  KeyAppendsRow(Key);
  LayerKeyDown(Key, Shift);
  if (KeyUsesClipboard(Key, Shift, recorded)) return;
  KeyInsertsRow(Key, Shift);
  if (ctrl && Key == 'A') {
    KeySelectsAll();
    Key = 0;
    ReportKeySelection(recorded);
    return;
  }
  KeyMarksDisjunctLines(Key, Shift);
  KeyDeletesRow(Key, Shift);
  if (Key == VK_F2) MarkEditStart(CurrentCell());
  ReportKeySelection(recorded);
}

// A key that moved the selection from Recorded reports it.
void TPlusStringGrid::ReportKeySelection(const TGridRect& Recorded) {
  const TGridRect now = Selection();
  if (!(now == Recorded)) {
    if (FSelectionRectangle) Invalidate();
    SelectionChanged(now.Left, now.Top, now.Right, now.Bottom);
  }
}

// F2: editing switched on, refused, or begun in the cell's first form control.
bool TPlusStringGrid::KeyStartsEdit(uint16_t& Key, TShiftState Shift, int ARealCol) {
  if (Key != VK_F2) return false;
  if (FMouseActions->RangeSelectAndEdit() && !Options().Contains(goEditing)) {
    if (IsCellEditable(CellOfGrid(ARealCol, Row()))) {
      TGridOptions o = Options();
      SetOptions(o.Include(goEditing));
      ReopenEditor();
      Key = 0;
    } else RefuseKey(Key, Shift);
    return true;
  }
  if (Options().Contains(goEditing) && !IsCellEditable(CellOfGrid(ARealCol, Row()))) {
    RefuseKey(Key, Shift);
    return true;
  }
  const std::string text = GetCellText(ARealCol, Row());
  const bool controls = UpperCase(text).find("<CONTROL") != std::string::npos;
  if (FEnableHTML && controls && GetCellTextKind(text, FEnableHTML) == ckHTML) {
    Key = 0;
    return true;
  }
  if (!controls) return false;
  // The cell is edited through its first form control, not the editor.
  if (OnKeyDown) OnKeyDown(this, Key, Shift);
  if (Key != VK_F2) return true;
  Key = 0;
  MarkEditStart(CurrentCell());
  ShowNextCellControlEditor(CellOfGrid(ARealCol, Row()), std::string());
  return true;
}

// Home and End to the first and last row (or, selecting rows, column).
bool TPlusStringGrid::KeyGoesHomeOrEnd(uint16_t& Key, TShiftState Shift, const TGridRect& Recorded) {
  if (Key != VK_HOME && Key != VK_END) return false;
  const bool rows = FNavigation->HomeEndKey() == heFirstLastRow;
  if (!rows && !Options().Contains(goRowSelect)) return false;
  if (FFixedRowAlways && RowCount() == 1) {
    TBaseGrid::KeyDown(Key, Shift);
    return true;
  }
  const bool shift = Shift.Contains(ssShift);
  const int before = Row(), left = LeftCol();
  const bool footer = FloatingFooterRow();
  // The moves go through the cell change, so edits are validated and
  // the row change is reported.
  if (rows) {
    int target = TCustomGrid::FixedRows();
    if (Key == VK_END) target = footer && RowCount() > 2 ? RowCount() - 2 : RowCount() - FFixedFooters - 1;
    const TPoint b = GetBaseCell(Col(), target);
    FocusCell(b.X, b.Y, true);
    if (shift) {
      TCustomGrid::SetSelection(TGridRect{0, std::min(before, Row()), ColCount() - 1, std::max(before, Row())});
    }
    if (FMouseActions->DisjunctRowSelect()) {
      if (!shift) ClearRowSelect();
      SelectToRowSelect(false);
    }
    if (Key == VK_END && (footer || FFixedFooters > 0)) SetTopRow(RowCount() - VisibleRowCount());
    if (Options().Contains(goRowSelect) && FNavigation->KeepHorizScroll()) SetLeftCol(left);
  } else {
    const int c = Key == VK_HOME ? FirstNavigableCol() : ColCount() - 1;
    const TPoint b = GetBaseCell(c, Row());
    FocusCell(b.X, b.Y, true);
    SetLeftCol(Key == VK_HOME ? FirstNavigableCol() : ColCount() - VisibleColCount());
  }
  if (OnKeyDown) OnKeyDown(this, Key, Shift);
  Key = 0;
  ReportKeySelection(Recorded);
  return true;
}

// Right and Left on a merged node row expand and contract the node.
void TPlusStringGrid::KeyFoldsMergedNode(uint16_t Key, int ARealCol) {
  if ((Key != VK_RIGHT && Key != VK_LEFT) || !IsBaseCell(ARealCol, Row()) || !IsMergedCell(ARealCol, Row())) return;
  TCellGraphic* g = GetCellGraphic(CellOfGrid(0, Row()));
  if (g && g->CellType == ctNode) {
    if (Key == VK_RIGHT) ExpandNode(RealRowIndex(Row()));
    else ContractNode(RealRowIndex(Row()));
  }
}

// An arrow towards fixed cells jumps over them to the next normal one, or stays.
// With Ctrl an arrow scrolls the view and keeps the current cell: nothing to skip.
bool TPlusStringGrid::KeySkipsFixedCells(uint16_t& Key, TShiftState Shift, const TGridRect& Recorded) {
  if (!FNavigation->SkipFixedCells() || Shift.Contains(ssCtrl) ||
      !(Key == VK_LEFT || Key == VK_RIGHT || Key == VK_UP || Key == VK_DOWN))
    return false;
  const bool horz = Key == VK_LEFT || Key == VK_RIGHT;
  int step = (Key == VK_RIGHT || Key == VK_DOWN) ? 1 : -1;
  // Right-to-left reading exchanges Left and Right.
  if (horz && UseRightToLeftReading()) step = -step;
  const int lo = horz ? TCustomGrid::FixedCols() : TCustomGrid::FixedRows();
  const int hi = horz ? ColCount() - FFixedRightCols : RowCount() - FFixedFooters;
  auto fixedAt = [&](int i) { return horz ? IsFixedCell(i, Row()) : IsFixedCell(Col(), i); };
  const int cur = horz ? Col() : Row();
  if (cur + step < lo || cur + step >= hi || !fixedAt(cur + step)) return false;
  int i = cur + step;
  while (i >= lo && i < hi && fixedAt(i)) i += step;
  if (i >= lo && i < hi) {
    if (horz) SetCol(i);
    else SetRow(i);
  }
  if (OnKeyDown) OnKeyDown(this, Key, Shift);
  Key = 0;
  ReportKeySelection(Recorded);
  return true;
}

// Down on the last row appends a row where AppendOnArrowDown asks for it.
void TPlusStringGrid::KeyAppendsRow(uint16_t Key) {
  if (Key != VK_DOWN || !FNavigation->AppendOnArrowDown()) return;
  // Only a footer that shows the last row takes a row; the others preview.
  const bool footer = FloatingFooterRow();
  const int last = RowCount() - FFixedFooters - 1;
  if (!(Row() == last || (footer && Row() == RowCount() - 2)) || !CanAddRow(true)) return;
  if (footer || FFixedFooters > 0) {
    AddRow();
    MoveCurrentCell(CellOfGrid(Col(), Row() + 1));
  } else AppendRow();
  if (footer) CalcFooter(-1);
  if (OnAutoAddRow) OnAutoAddRow(this, Row());
}

// The layer's handling, which fires OnKeyDown and moves, keeping the columns where asked.
void TPlusStringGrid::LayerKeyDown(uint16_t& Key, TShiftState Shift) {
  // A vertical move of a row-selecting grid keeps the columns where they
  // are; the redraw lock hides any scroll the move makes on the way.
  const bool keepLeft = (Key == VK_PRIOR || Key == VK_NEXT || Key == VK_UP || Key == VK_DOWN) &&
                        Options().Contains(goRowSelect) && FNavigation->KeepHorizScroll();
  const int leftBefore = LeftCol();
  if (keepLeft) LockRedraw();
  try {
    TBaseGrid::KeyDown(Key, Shift);
  } catch (...) {
    if (keepLeft) UnlockRedraw();
    throw;
  }
  if (keepLeft) {
    SetLeftCol(leftBefore);
    UnlockRedraw();
  }
}

bool TPlusStringGrid::CopyEditedText() {
  // A special editor (FActiveEditorControl) or the grid's own.
  TWinControl* editor = FEditorShowing ? FActiveEditorControl : nullptr;
  if (!editor && EditorShown()) editor = InplaceEditor();
  if (!dynamic_cast<TEdit*>(editor) || !editor->Visible()) return false;
  // The editor's own Copy, which asks OnClipboardCopy with the editor as its sender.
  editor->Perform(WM_COPY, 0, 0);
  return true;
}

bool TPlusStringGrid::EditsTextWithKey(uint16_t Key, TShiftState Shift) const {
  const TClipboardKey k = ClipboardKeyOf(Key, Shift);
  return k == TClipboardKey::Copy || (k != TClipboardKey::None && FNavigation->AllowClipboardShortCuts());
}

// The clipboard's short cuts, each allowed by its event. A copy changes no
// cell: its keys are the grid's Copy whatever AllowClipboardShortCuts says
// of the others (an owner with a Copy of its own takes it in OnClipboardCopy).
bool TPlusStringGrid::KeyUsesClipboard(uint16_t& Key, TShiftState Shift, const TGridRect& Recorded) {
  const bool ctrl = Shift.Contains(ssCtrl), shift = Shift.Contains(ssShift);
  // Each step a call of its own: a pointer to a member of the clipboard part
  // called through the grid is not a call on a grid.
  auto clip = [&](const TClipboardEvent& ev, auto op) {
    bool allow = true;
    if (ev) ev(this, allow);
    if (allow) op();
    Key = 0;
    ReportKeySelection(Recorded);
    return true;
  };
  if (ctrl && (Key == VK_INSERT || Key == 'C')) {
    // A cell being typed in copies what is selected of its text, as a box does.
    if (CopyEditedText()) {
      Key = 0;
      return true;
    }
    return clip(OnClipboardCopy, [this] { CopySelectionToClipboard(); });
  }
  if (!FNavigation->AllowClipboardShortCuts()) return false;
  if (ctrl && Key == 'X') return clip(OnClipboardCut, [this] { CutSelectionToClipboard(); });
  if (ctrl && Key == 'V') return clip(OnClipboardPaste, [this] { PasteSelectionFromClipboard(); });
  if (shift && Key == VK_INSERT) return clip(OnClipboardPaste, [this] { PasteSelectionFromClipboard(); });
  if (shift && Key == VK_DELETE) return clip(OnClipboardCut, [this] { CutSelectionToClipboard(); });
  return false;
}

// Insert alone inserts a row where AllowInsertRow asks for it.
void TPlusStringGrid::KeyInsertsRow(uint16_t Key, TShiftState Shift) {
  if (Key != VK_INSERT || !FNavigation->AllowInsertRow() || Shift.Contains(ssCtrl) || Shift.Contains(ssShift) ||
      Shift.Contains(ssAlt))
    return;
  if (!CanInsertRow(Row(), true)) return;
  if (FNavigation->InsertPosition() == pInsertAfter) {
    if (FFixedRowAlways && TCustomGrid::FixedRows() == RowCount()) {
      AutoInsertRow(Row());
      MoveCurrentCell(CellOfGrid(Col(), 1));
    } else {
      const int at = Row() + 1;
      AutoInsertRow(at);
      if (at < RowCount()) MoveCurrentCell(CellOfGrid(Col(), at));
    }
  } else AutoInsertRow(Row());
  CalcFooter(-1);
}

// Ctrl+A selects every navigable cell of a grid that selects ranges or rows.
void TPlusStringGrid::KeySelectsAll() {
  if (!Options().Contains(goRowSelect) && !Options().Contains(goRangeSelect)) return;
  const TGridRect all{FirstNavigableCol(), TCustomGrid::FixedRows(), ColCount() - FFixedRightCols - 1,
                      RowCount() - FFixedFooters - 1};
  TCustomGrid::SetSelection(all);
  if (FMouseActions->DisjunctRowSelect()) {
    for (int r = all.Top; r <= all.Bottom; ++r) SetRowSelect(RealRowIndex(r), true);
  } else {
    TGridRect notified = all;
    SelectAllNotify(notified);
  }
}

// Disjoint row and column marks follow the moving keys and Space.
void TPlusStringGrid::KeyMarksDisjunctLines(uint16_t Key, TShiftState Shift) {
  const bool ctrl = Shift.Contains(ssCtrl), shift = Shift.Contains(ssShift);
  if (Key >= VK_PRIOR && Key <= VK_DOWN) {
    if (FMouseActions->DisjunctRowSelect()) {
      if (!shift && !ctrl) ClearRowSelect();
      if (shift) SelectToRowSelect(false);
      else SetRowSelect(FMouseActions->RowSelectPersistent() ? RealRowIndex(Row()) : Row(), true);
    }
    if (FMouseActions->DisjunctColSelect()) {
      if (!shift && !ctrl) ClearColSelect();
      if (shift) SelectToColSelect(false);
      else SetColSelect(Col(), true);
    }
  }
  if (Key == VK_SPACE && FMouseActions->DisjunctRowSelect()) {
    const int r = FMouseActions->RowSelectPersistent() ? RealRowIndex(Row()) : Row();
    SetRowSelect(r, !GetRowSelect(r));
  }
  if (Key == VK_SPACE && FMouseActions->DisjunctColSelect()) SetColSelect(Col(), !GetColSelect(Col()));
}

// Delete removes the current row where AllowDeleteRow asks for it and the event lets it.
void TPlusStringGrid::KeyDeletesRow(uint16_t Key, TShiftState Shift) {
  if (Key != VK_DELETE || !FNavigation->AllowDeleteRow() || Shift.Contains(ssAlt) ||
      RowCount() - FFixedFooters <= TCustomGrid::FixedRows())
    return;
  bool can = true;
  if (OnCanDeleteRow) OnCanDeleteRow(this, Row(), can);
  if (!can) return;
  AutoDeleteRow(Row());
  // The footer row is no row to stand on.
  if (FloatingFooterRow() && Row() == RowCount() - 1 && RowCount() > 1)
    MoveCurrentCell(CellOfGrid(Col(), RowCount() - 2));
  MarkEditStart(CurrentCell());
  CalcFooter(-1);
}

void TPlusStringGrid::WMChar(TMessage& M) {
  unsigned code = static_cast<unsigned>(M.WParam);
  const bool ctrl = GetKeyState(VK_CONTROL) < 0 || KeyDataToShiftState(M.LParam).Contains(ssCtrl);
  if (ctrl && (code == 3 || (FNavigation->AllowClipboardShortCuts() && (code == 22 || code == 24)))) {
    M.WParam = 0;
    return;
  }
  const int rc = RealColIndex(Col());
  const bool control = HasCellControl(CellOfGrid(rc, Row()));
  if (FMouseActions->RangeSelectAndEdit() && !control && IsCellEditable(CellOfGrid(rc, Row())) && code != 9 &&
      code != 27) {
    char k = static_cast<char>(code);
    if (OnKeyPress) OnKeyPress(this, k);
    FPendingChar = static_cast<char>(code);
    TGridOptions o = Options();
    SetOptions(o.Include(goEditing));
    ScrollIntoView(Col(), Row());
    SimulateClickAt(CurrentCell());
    TBaseGrid::WMChar(M);
    return;
  }
  if (code == '.' && FExcelStyleDecimalSeparator && (M.LParam & (LPARAM(1) << 22)))
    code = static_cast<unsigned char>(FormatSettings.DecimalSeparator);
  if (control && !(code == 13 && FNavigation->AdvanceOnEnter())) return;
  if (Options().Contains(goEditing) && (code == 8 || code >= 32)) {
    char k = static_cast<char>(code);
    if (OnKeyPress) OnKeyPress(this, k);
    if (k == 0) return;
    FPendingChar = k;
    if (control) return;
    ShowEditorChar(k);
    return;
  }
  M.WParam = code;
  TBaseGrid::WMChar(M);
}

void TPlusStringGrid::KeyPress(char& Key) {
  const int rc = RealColIndex(Col());
  if (Key == 27) {
    if (Options().Contains(goEditing) && FValidatePending) {
      RestoreEditedCell();
      if (OnKeyPress) OnKeyPress(this, Key);
      return;
    }
  }
  if (Key == '\r' && !FNavigation->AdvanceOnEnter() && !IsCellEditable(CellOfGrid(rc, Row()))) {
    if (OnKeyPress) OnKeyPress(this, Key);
    Key = 0;
    return;
  }
  if (Key == '\r' && (!Focused() || HasCellControl(CellOfGrid(rc, Row())))) {
    AdvanceFromCell(CurrentCell(), FEditorShowing, false, true, false, false);
    if (HasCellControl(CellOfGrid(rc, Row()))) {
      if (OnKeyPress) OnKeyPress(this, Key);
      return;
    }
  }
  if (!Options().Contains(goEditing) && FNavigation->AutoGotoWhenSorted() && Key != '\r' && Key != 27) {
    if (FNavigation->AutoGotoIncremental()) {
      if (Key == 8) {
        if (!FGotoText.empty()) FGotoText.pop_back();
      } else FGotoText += Key;
      FGotoTicks = 0;
    } else FGotoText = std::string(1, Key);
    const int r = FindSortedPrefix(AnsiUpperCase(FGotoText));
    if (r < 0) FGotoText.clear();
    else SetCurrentRow(r);
  }
  TBaseGrid::KeyPress(Key);
}

void TPlusStringGrid::KeyUp(uint16_t& Key, TShiftState Shift) {
  if ((Key >= VK_PRIOR && Key <= VK_DOWN && Key != VK_HOME) || Key == VK_INSERT || Key == VK_DELETE) FGotoText.clear();
  const uint16_t k = Key;
  TBaseGrid::KeyUp(Key, Shift);
  if (FNavigation->AlwaysEdit() && ((k >= VK_LEFT && k <= VK_DOWN) || (k == VK_TAB && Options().Contains(goTabs))))
    ReopenEditor();
  if (k == VK_SPACE && FMouseActions->DisjunctCellSelect() && !Options().Contains(goEditing)) {
    // The same step as a click: Shift keeps the list and adds the selection.
    DisjunctCellSelectStep(CurrentCell(), Shift);
    Invalidate();
  }
}

int TPlusStringGrid::FindSortedPrefix(const std::string& Text) {
  if (RowCount() < 2) return -1;
  // The column the grid is sorted on.
  int col = TCustomGrid::FixedCols();
  if (FSortSettings->Show()) {
    if (!FSortSettings->IndexShow()) col = FSortSettings->Column();
    else if (FSortIndexes->Count() > 0) col = FSortIndexes->GetSortColumn(0);
  }
  if (col < 0 || col >= GetAllColCount()) return -1;
  for (int r = TCustomGrid::FixedRows(); r < RowCount(); ++r) {
    std::string s = HTMLToPlainText(GetCellText(col, r)).substr(0, Text.size());
    if (AnsiUpperCase(s) == Text) return r;
  }
  return -1;
}

// ---- Tab walk

void TPlusStringGrid::TabToCell(bool Backward) {
  if (OnKeyDown) {
    uint16_t k = VK_TAB;
    OnKeyDown(this, k, Backward ? TShiftState{ssShift} : TShiftState{});
    if (k != VK_TAB) return;
  }
  TabWalk(Backward, 0);
}

void TPlusStringGrid::TabWalk(bool Backward, int Steps) {
  const int first = FirstNavigableCol(), fixedRows = TCustomGrid::FixedRows();
  const int lastCol = ColCount() - VisibleFixedRightCols() - 1;
  const int lastRow = RowCount() - FFixedFooters - 1;
  if (lastCol < first || lastRow < fixedRows) return;
  // A walk stops after one lap of the navigable cells, so a grid without any
  // leaves the current cell where it was.
  const int lap = (lastCol - first + 1) * (lastRow - fixedRows + 1);
  const TPoint start{Col(), Row()};
  auto navigable = [&](int c, int r) {
    const int real = RealColIndex(c);
    if (Options().Contains(goEditing)) return IsCellEditable(CellOfGrid(real, r));
    return !IsFixedCell(c, r);
  };
  int c = Col(), r = Row();
  const bool topBottom = FNavigation->TabAdvanceDirection() == adTopBottom;
  bool handOver = false;
  for (int step = Steps; step < lap; ++step) {
    if (Backward) {
      if (topBottom) {
        if (r > fixedRows) --r;
        else {
          r = lastRow;
          c = c > first ? c - 1 : lastCol;
        }
      } else if (c > first) {
        --c;
      } else {
        c = lastCol;
        r = r > fixedRows ? r - 1 : lastRow;
      }
    } else {
      const TPoint span = GetCellSpan(RealColIndex(c), r);
      if (topBottom) {
        if (r + span.Y + 1 <= lastRow) r += span.Y + 1;
        else {
          r = fixedRows;
          if (c < lastCol) ++c;
          else {
            c = first;
            handOver = true;
          }
        }
      } else if (c + span.X + 1 <= lastCol) {
        c += span.X + 1;
      } else {
        c = first;
        if (r < lastRow) ++r;
        else {
          r = fixedRows;
          handOver = true;
        }
      }
    }
    if (navigable(c, r) && IsBaseCell(RealColIndex(c), r)) break;
    if (step + 1 == lap) {
      c = start.X;
      r = start.Y;
      handOver = false;
    }
  }
  // One move through the cell change: it validates, switches editing for
  // the new cell, reports the row and may be refused.
  if (c != Col() || r != Row()) FocusCell(c, r, true);
  if (handOver && Parent() && FNavigation->TabToNextAtEnd() && Parent()->HandleAllocated())
    PostMessage(Parent()->Handle(), WM_KEYDOWN, VK_TAB, 0);
  if (FNavigation->AlwaysEdit() && CanFocus()) SetFocus();
}

// ---- advance after Enter

void TPlusStringGrid::AdvanceFromCell(TCellAt At, bool ShowEditor, bool Retry, bool Forward, bool ForceEditor,
                                      bool Force) {
  AdvanceStep(At, ShowEditor, Retry, Forward, ForceEditor, Force);
}

void TPlusStringGrid::AdvanceStep(TCellAt At, bool ShowEditor, bool Retry, bool Forward, bool ForceEditor, bool Force) {
  const int ACol = At.Col.Index(), ARow = At.Row.Index();
  if (!FNavigation->AdvanceOnEnter() && !Force) return;
  if (FMouseActions->RangeSelectAndEdit() && !Options().Contains(goEditing)) {
    TGridOptions o = Options();
    SetOptions(o.Include(goEditing));
  }
  if (!Retry) FAdvanceOrigin = {ACol, ARow};
  FPendingChar = 0;
  const int first = FirstNavigableCol(), fixedRows = TCustomGrid::FixedRows();
  const bool topBottom = FNavigation->AdvanceDirection() == adTopBottom;
  int c = ACol, r = ARow;
  // Cells that cannot be edited are stepped over, for at most one lap of the
  // grid: without an editable cell the current cell stays.
  for (long long step = 0;; ++step) {
    const int lastRow = RowCount() - FFixedFooters - 1;
    const int lastCol = ColCount() - VisibleFixedRightCols() - 1;
    const long long lap = std::max(1LL, static_cast<long long>(lastCol - first + 1) * (lastRow - fixedRows + 1));
    if (step >= lap) return;
    const TPoint span = GetCellSpan(RealColIndex(c), r);
    bool appended = false;
    if (Forward && !topBottom) {
      if (c + span.X < lastCol) c += span.X + 1;
      else if (r < lastRow) {
        ++r;
        c = first;
      } else if (FNavigation->AdvanceInsert()) {
        c = first;
        if (CanAddRow(true)) {
          AddRow();
          ++r;
          appended = true;
          if (OnAutoAddRow) OnAutoAddRow(this, RowCount() - FFixedFooters - 1);
        }
      } else {
        r = fixedRows;
        c = first;
      }
    } else if (Forward) {
      if (r >= lastRow) {
        if (c != lastCol) {
          r = fixedRows;
          c = c + 1 > ColCount() - 1 ? first : c + 1;
        } else if (FNavigation->AdvanceInsert()) {
          SetColCount(ColCount() + 1);
          c += span.X + 1;
          r = fixedRows;
          if (OnAutoInsertCol) OnAutoInsertCol(this, ColCount() - FFixedRightCols - 1);
        } else {
          r = fixedRows;
          c = first;
        }
        Invalidate();
      } else ++r;
    } else if (!topBottom) {
      if (c > first) --c;
      else {
        r = r > fixedRows ? r - 1 : lastRow;
        c = lastCol;
      }
    } else {
      if (r > fixedRows) --r;
      else {
        c = c > first ? c - 1 : lastCol;
        r = lastRow;
      }
    }
    if (CanEditCell(CellOfGrid(RealColIndex(c), r))) break;
    if (appended) {
      bool any = false;
      for (int cc = TCustomGrid::FixedCols(); cc < ColCount() && !any; ++cc)
        any = IsCellEditable(CellOfGrid(RealColIndex(cc), r));
      if (!any) return;
    }
  }
  bool allow = true;
  int newRow = r, newCol = c;
  if (OnAutoAdvance) OnAutoAdvance(this, FAdvanceOrigin.Y, FAdvanceOrigin.X, newRow, newCol, allow);
  if (allow && OnCellChanging) OnCellChanging(this, FAdvanceOrigin.Y, FAdvanceOrigin.X, newRow, newCol, allow);
  FAdvancing = true;
  try {
    if (allow) FocusCell(newCol, newRow, true);
  } catch (...) {
    FAdvancing = false;
    throw;
  }
  FAdvancing = false;
  if (ShowEditor && (ForceEditor || HasCellControl(CellOfGrid(RealColIndex(Col()), Row())))) {
    if (IsCellEditable(CellOfGrid(RealColIndex(Col()), Row()))) TCustomGrid::ShowEditor();
  }
  if (FMouseActions->DisjunctRowSelect()) {
    ClearRowSelect();
    SetRowSelect(RealRowIndex(Row()), true);
  }
}
