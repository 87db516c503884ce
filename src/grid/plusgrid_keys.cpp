// The grid's keys (the part TGridKeys, plusgrid_keys.h) and the grid's key
// handlers that run its steps: the keys it handles itself before the layer's
// navigation, typing that starts edits, the Tab walk, the advance after Enter
// and the goto typing on a sorted column.
#include <algorithm>
#include <string>

#include "grid/plusgrid.h"
#include "grid/plusgrid_sort.h"
#include "grid/support/mini_html.h"
#include "platform/rtl/formatsettings.h"
#include "platform/rtl/strutils.h"
#include "platform/ui/controls/stdctrls.h"

TPlusStringGrid& TGridKeys::Grid() { return static_cast<TPlusStringGrid&>(*this); }

// ---- the grid's key handlers, each running this part's steps

void TPlusStringGrid::KeyDown(uint16_t& Key, TShiftState Shift) { KeyDownSteps(Key, Shift); }

void TPlusStringGrid::KeyPress(char& Key) {
  if (KeyPressSteps(Key)) TBaseGrid::KeyPress(Key);
}

void TPlusStringGrid::WMChar(TMessage& M) {
  if (CharSteps(M)) TBaseGrid::WMChar(M);
}

void TPlusStringGrid::KeyUp(uint16_t& Key, TShiftState Shift) {
  KeyUpBeforeLayer(Key);
  const uint16_t k = Key;
  TBaseGrid::KeyUp(Key, Shift);
  KeyUpAfterLayer(k, Shift);
}

void TPlusStringGrid::ClickCurrentCellToType(TGridKeys::TKey) {
  ScrollIntoView(Col(), Row());
  SimulateClickAt(CurrentCell());
}

// ---- the part

int TGridKeys::FirstNavigableCol() {
  TPlusStringGrid& g = Grid();
  const int f = g.TCustomGrid::FixedCols();
  return f == 0 && g.HasNodes() ? 1 : f;
}

int TGridKeys::VisibleFixedRightCols() {
  TPlusStringGrid& g = Grid();
  if (g.NumHiddenColumns() == 0) return g.FixedRightCols();
  int n = 0;
  const int all = g.GetAllColCount();
  for (int c = all - g.FixedRightCols(); c < all; ++c)
    if (c >= 0 && !g.IsHiddenColumn(c)) ++n;
  return n;
}

void TGridKeys::RefuseKey(uint16_t& Key, TShiftState Shift) {
  TPlusStringGrid& g = Grid();
  if (g.OnKeyDown) g.OnKeyDown(&g, Key, Shift);
  Key = 0;
}

void TGridKeys::ClickCellControl(TCellAt At, bool Toggle) {
  TPlusStringGrid& g = Grid();
  const int ACol = At.Col.Index(), ARow = At.Row.Index();
  const TPoint b = g.GetBaseCell(ACol, ARow);
  TCellGraphic* graphic = g.GetCellGraphic(CellOfGrid(b.X, b.Y));
  if (!graphic) return;
  // The hook starts from whether the grid edits at all.
  auto allowed = [&](bool always) {
    return always || g.CanEditCell(CellOfGrid(b.X, b.Y),
                                   g.Options().Contains(goEditing) || g.MouseActions()->RangeSelectAndEdit());
  };
  if (Toggle && g.HasCheckBox(CellOfGrid(b.X, b.Y))) {
    if (!allowed(g.ControlLook()->CheckAlwaysActive())) return;
    if (g.ToggleCheck(CellOfGrid(b.X, b.Y), false)) {
      if (g.ShowModified()->Enabled()) g.SetRowModified(b.Y, true);
      bool state = false;
      g.GetCellCheckState(CellOfGrid(b.X, b.Y), state);
      if (g.OnCheckBoxClick) g.OnCheckBoxClick(&g, b.X, b.Y, state);
    }
  } else if (Toggle && g.IsRadio(CellOfGrid(b.X, b.Y))) {
    if (!allowed(g.ControlLook()->RadioAlwaysActive())) return;
    g.ToggleRadio(CellOfGrid(b.X, b.Y), false);
    int idx = -1;
    g.GetRadioIdx(CellOfGrid(b.X, b.Y), idx);
    if (g.OnRadioClick) g.OnRadioClick(&g, b.X, b.Y, idx);
  } else if (g.IsButtonCell(CellOfGrid(b.X, b.Y))) {
    if (!allowed(false)) return;
    if (g.OnButtonClick) g.OnButtonClick(&g, b.X, b.Y);
  }
  g.RepaintCell(CellOfGrid(g.DisplColIndex(b.X), b.Y));
}

void TGridKeys::KeyDownSteps(uint16_t& Key, TShiftState Shift) {
  TPlusStringGrid& g = Grid();
  const TGridRect recorded = g.Selection();
  const int rc = g.RealColIndex(g.Col());
  const bool ctrl = Shift.Contains(ssCtrl);
  if (KeyStartsEdit(Key, Shift, rc)) return;
  // Also over a check box or button: Enter presses nothing there.
  if (Key == VK_RETURN && !g.IsCellEditable(CellOfGrid(rc, g.Row()))) {
    RefuseKey(Key, Shift);
    return;
  }
  if ((Key == VK_RETURN || Key == VK_SPACE) && g.HasCellControl(CellOfGrid(rc, g.Row())))
    ClickCellControl(CellOfGrid(rc, g.Row()), Key == VK_SPACE);
  if (KeyGoesHomeOrEnd(Key, Shift, recorded)) return;
  KeyFoldsMergedNode(Key, rc);
  if (Key == VK_TAB && g.Options().Contains(goTabs)) {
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
  if (Key == VK_F2) g.MarkEditStart(g.CurrentCell());
  ReportKeySelection(recorded);
}

// A key that moved the selection from Recorded reports it.
void TGridKeys::ReportKeySelection(const TGridRect& Recorded) {
  TPlusStringGrid& g = Grid();
  const TGridRect now = g.Selection();
  if (!(now == Recorded)) {
    if (g.SelectionRectangle()) g.Invalidate();
    g.SelectionChanged(now.Left, now.Top, now.Right, now.Bottom);
  }
}

// F2: editing switched on, refused, or begun in the cell's first form control.
bool TGridKeys::KeyStartsEdit(uint16_t& Key, TShiftState Shift, int ARealCol) {
  TPlusStringGrid& g = Grid();
  if (Key != VK_F2) return false;
  if (g.MouseActions()->RangeSelectAndEdit() && !g.Options().Contains(goEditing)) {
    if (g.IsCellEditable(CellOfGrid(ARealCol, g.Row()))) {
      TGridOptions o = g.Options();
      g.SetOptions(o.Include(goEditing));
      g.ReopenEditor();
      Key = 0;
    } else RefuseKey(Key, Shift);
    return true;
  }
  if (g.Options().Contains(goEditing) && !g.IsCellEditable(CellOfGrid(ARealCol, g.Row()))) {
    RefuseKey(Key, Shift);
    return true;
  }
  const std::string text = g.GetCellText(ARealCol, g.Row());
  const bool controls = UpperCase(text).find("<CONTROL") != std::string::npos;
  if (g.EnableHTML() && controls && GetCellTextKind(text, g.EnableHTML()) == ckHTML) {
    Key = 0;
    return true;
  }
  if (!controls) return false;
  // The cell is edited through its first form control, not the editor.
  if (g.OnKeyDown) g.OnKeyDown(&g, Key, Shift);
  if (Key != VK_F2) return true;
  Key = 0;
  g.MarkEditStart(g.CurrentCell());
  g.ShowNextCellControlEditor(CellOfGrid(ARealCol, g.Row()), std::string());
  return true;
}

// Home and End to the first and last row (or, selecting rows, column).
bool TGridKeys::KeyGoesHomeOrEnd(uint16_t& Key, TShiftState Shift, const TGridRect& Recorded) {
  TPlusStringGrid& g = Grid();
  if (Key != VK_HOME && Key != VK_END) return false;
  const bool rows = g.Navigation()->HomeEndKey() == heFirstLastRow;
  if (!rows && !g.Options().Contains(goRowSelect)) return false;
  if (g.FixedRowAlways() && g.RowCount() == 1) {
    g.BaseKeyDown(TKey(), Key, Shift);
    return true;
  }
  const bool shift = Shift.Contains(ssShift);
  const int before = g.Row(), left = g.LeftCol();
  const bool footer = g.FloatingFooterRow();
  // The moves go through the cell change, so edits are validated and
  // the row change is reported.
  if (rows) {
    int target = g.TCustomGrid::FixedRows();
    if (Key == VK_END) target = footer && g.RowCount() > 2 ? g.RowCount() - 2 : g.RowCount() - g.FixedFooters() - 1;
    const TPoint b = g.GetBaseCell(g.Col(), target);
    g.FocusCellByKey(TKey(), b.X, b.Y, true);
    if (shift) {
      g.TCustomGrid::SetSelection(TGridRect{0, std::min(before, g.Row()), g.ColCount() - 1, std::max(before, g.Row())});
    }
    if (g.MouseActions()->DisjunctRowSelect()) {
      if (!shift) g.ClearRowSelect();
      g.SelectToRowSelect(false);
    }
    if (Key == VK_END && (footer || g.FixedFooters() > 0)) g.SetTopRow(g.RowCount() - g.VisibleRowCount());
    if (g.Options().Contains(goRowSelect) && g.Navigation()->KeepHorizScroll()) g.SetLeftCol(left);
  } else {
    const int c = Key == VK_HOME ? FirstNavigableCol() : g.ColCount() - 1;
    const TPoint b = g.GetBaseCell(c, g.Row());
    g.FocusCellByKey(TKey(), b.X, b.Y, true);
    g.SetLeftCol(Key == VK_HOME ? FirstNavigableCol() : g.ColCount() - g.VisibleColCount());
  }
  if (g.OnKeyDown) g.OnKeyDown(&g, Key, Shift);
  Key = 0;
  ReportKeySelection(Recorded);
  return true;
}

// Right and Left on a merged node row expand and contract the node.
void TGridKeys::KeyFoldsMergedNode(uint16_t Key, int ARealCol) {
  TPlusStringGrid& g = Grid();
  if ((Key != VK_RIGHT && Key != VK_LEFT) || !g.IsBaseCell(ARealCol, g.Row()) || !g.IsMergedCell(ARealCol, g.Row()))
    return;
  TCellGraphic* graphic = g.GetCellGraphic(CellOfGrid(0, g.Row()));
  if (graphic && graphic->CellType == ctNode) {
    if (Key == VK_RIGHT) g.ExpandNode(g.RealRowOf(g.Row()));
    else g.ContractNode(g.RealRowOf(g.Row()));
  }
}

// An arrow towards fixed cells jumps over them to the next normal one, or stays.
// With Ctrl an arrow scrolls the view and keeps the current cell: nothing to skip.
bool TGridKeys::KeySkipsFixedCells(uint16_t& Key, TShiftState Shift, const TGridRect& Recorded) {
  TPlusStringGrid& g = Grid();
  if (!g.Navigation()->SkipFixedCells() || Shift.Contains(ssCtrl) ||
      !(Key == VK_LEFT || Key == VK_RIGHT || Key == VK_UP || Key == VK_DOWN))
    return false;
  const bool horz = Key == VK_LEFT || Key == VK_RIGHT;
  int step = (Key == VK_RIGHT || Key == VK_DOWN) ? 1 : -1;
  // Right-to-left reading exchanges Left and Right.
  if (horz && g.UseRightToLeftReading()) step = -step;
  const int lo = horz ? g.TCustomGrid::FixedCols() : g.TCustomGrid::FixedRows();
  const int hi = horz ? g.ColCount() - g.FixedRightCols() : g.RowCount() - g.FixedFooters();
  auto fixedAt = [&](int i) {
    return horz ? g.IsFixedCell(CellOfGrid(i, g.Row())) : g.IsFixedCell(CellOfGrid(g.Col(), i));
  };
  const int cur = horz ? g.Col() : g.Row();
  if (cur + step < lo || cur + step >= hi || !fixedAt(cur + step)) return false;
  int i = cur + step;
  while (i >= lo && i < hi && fixedAt(i)) i += step;
  if (i >= lo && i < hi) {
    if (horz) g.SetCol(i);
    else g.SetRow(i);
  }
  if (g.OnKeyDown) g.OnKeyDown(&g, Key, Shift);
  Key = 0;
  ReportKeySelection(Recorded);
  return true;
}

// Down on the last row appends a row where AppendOnArrowDown asks for it.
void TGridKeys::KeyAppendsRow(uint16_t Key) {
  TPlusStringGrid& g = Grid();
  if (Key != VK_DOWN || !g.Navigation()->AppendOnArrowDown()) return;
  // Only a footer that shows the last row takes a row; the others preview.
  const bool footer = g.FloatingFooterRow();
  const int last = g.RowCount() - g.FixedFooters() - 1;
  if (!(g.Row() == last || (footer && g.Row() == g.RowCount() - 2)) || !g.CanAddRow(true)) return;
  if (footer || g.FixedFooters() > 0) {
    g.AddRow();
    g.MoveCurrentCell(TKey(), CellOfGrid(g.Col(), g.Row() + 1));
  } else g.AppendRow();
  if (footer) g.CalcFooter(-1);
  if (g.OnAutoAddRow) g.OnAutoAddRow(&g, g.Row());
}

// The layer's handling, which fires OnKeyDown and moves, keeping the columns where asked.
void TGridKeys::LayerKeyDown(uint16_t& Key, TShiftState Shift) {
  TPlusStringGrid& g = Grid();
  // A vertical move of a row-selecting grid keeps the columns where they
  // are; the redraw lock hides any scroll the move makes on the way.
  const bool keepLeft = (Key == VK_PRIOR || Key == VK_NEXT || Key == VK_UP || Key == VK_DOWN) &&
                        g.Options().Contains(goRowSelect) && g.Navigation()->KeepHorizScroll();
  const int leftBefore = g.LeftCol();
  if (keepLeft) g.LockRedraw();
  try {
    g.BaseKeyDown(TKey(), Key, Shift);
  } catch (...) {
    if (keepLeft) g.UnlockRedraw();
    throw;
  }
  if (keepLeft) {
    g.SetLeftCol(leftBefore);
    g.UnlockRedraw();
  }
}

bool TGridKeys::CopyEditedText() {
  TPlusStringGrid& g = Grid();
  // A special editor (ActiveEditorControl) or the grid's own.
  TWinControl* editor = g.EditorShowing() ? g.ActiveEditorControl() : nullptr;
  if (!editor && g.EditorShown()) editor = g.InplaceEditor();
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
bool TGridKeys::KeyUsesClipboard(uint16_t& Key, TShiftState Shift, const TGridRect& Recorded) {
  TPlusStringGrid& g = Grid();
  const bool ctrl = Shift.Contains(ssCtrl), shift = Shift.Contains(ssShift);
  // Each step a call of its own: a pointer to a member of the clipboard part
  // called through the grid is not a call on a grid.
  auto clip = [&](const TClipboardEvent& ev, auto op) {
    bool allow = true;
    if (ev) ev(&g, allow);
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
    return clip(g.OnClipboardCopy, [&g] { g.CopySelectionToClipboard(); });
  }
  if (!g.Navigation()->AllowClipboardShortCuts()) return false;
  if (ctrl && Key == 'X') return clip(g.OnClipboardCut, [&g] { g.CutSelectionToClipboard(); });
  if (ctrl && Key == 'V') return clip(g.OnClipboardPaste, [&g] { g.PasteSelectionFromClipboard(); });
  if (shift && Key == VK_INSERT) return clip(g.OnClipboardPaste, [&g] { g.PasteSelectionFromClipboard(); });
  if (shift && Key == VK_DELETE) return clip(g.OnClipboardCut, [&g] { g.CutSelectionToClipboard(); });
  return false;
}

// Insert alone inserts a row where AllowInsertRow asks for it.
void TGridKeys::KeyInsertsRow(uint16_t Key, TShiftState Shift) {
  TPlusStringGrid& g = Grid();
  if (Key != VK_INSERT || !g.Navigation()->AllowInsertRow() || Shift.Contains(ssCtrl) || Shift.Contains(ssShift) ||
      Shift.Contains(ssAlt))
    return;
  if (!g.CanInsertRow(g.Row(), true)) return;
  if (g.Navigation()->InsertPosition() == pInsertAfter) {
    if (g.FixedRowAlways() && g.TCustomGrid::FixedRows() == g.RowCount()) {
      g.AutoInsertRow(g.Row());
      g.MoveCurrentCell(TKey(), CellOfGrid(g.Col(), 1));
    } else {
      const int at = g.Row() + 1;
      g.AutoInsertRow(at);
      if (at < g.RowCount()) g.MoveCurrentCell(TKey(), CellOfGrid(g.Col(), at));
    }
  } else g.AutoInsertRow(g.Row());
  g.CalcFooter(-1);
}

// Ctrl+A selects every navigable cell of a grid that selects ranges or rows.
void TGridKeys::KeySelectsAll() {
  TPlusStringGrid& g = Grid();
  if (!g.Options().Contains(goRowSelect) && !g.Options().Contains(goRangeSelect)) return;
  const TGridRect all{FirstNavigableCol(), g.TCustomGrid::FixedRows(), g.ColCount() - g.FixedRightCols() - 1,
                      g.RowCount() - g.FixedFooters() - 1};
  g.TCustomGrid::SetSelection(all);
  if (g.MouseActions()->DisjunctRowSelect()) {
    for (int r = all.Top; r <= all.Bottom; ++r) g.SetRowSelect(g.RealRowIndex(TGridRow::OfGrid(r)).Index(), true);
  } else {
    TGridRect notified = all;
    g.SelectAllNotify(notified);
  }
}

// Disjoint row and column marks follow the moving keys and Space.
void TGridKeys::KeyMarksDisjunctLines(uint16_t Key, TShiftState Shift) {
  TPlusStringGrid& g = Grid();
  const bool ctrl = Shift.Contains(ssCtrl), shift = Shift.Contains(ssShift);
  if (Key >= VK_PRIOR && Key <= VK_DOWN) {
    if (g.MouseActions()->DisjunctRowSelect()) {
      if (!shift && !ctrl) g.ClearRowSelect();
      if (shift) g.SelectToRowSelect(false);
      else
        g.SetRowSelect(
            g.MouseActions()->RowSelectPersistent() ? g.RealRowIndex(TGridRow::OfGrid(g.Row())).Index() : g.Row(),
            true);
    }
    if (g.MouseActions()->DisjunctColSelect()) {
      if (!shift && !ctrl) g.ClearColSelect();
      if (shift) g.SelectToColSelect(false);
      else g.SetColSelect(g.Col(), true);
    }
  }
  if (Key == VK_SPACE && g.MouseActions()->DisjunctRowSelect()) {
    const int r = g.MouseActions()->RowSelectPersistent() ? g.RealRowIndex(TGridRow::OfGrid(g.Row())).Index() : g.Row();
    g.SetRowSelect(r, !g.GetRowSelect(r));
  }
  if (Key == VK_SPACE && g.MouseActions()->DisjunctColSelect()) g.SetColSelect(g.Col(), !g.GetColSelect(g.Col()));
}

// Delete removes the current row where AllowDeleteRow asks for it and the event lets it.
void TGridKeys::KeyDeletesRow(uint16_t Key, TShiftState Shift) {
  TPlusStringGrid& g = Grid();
  if (Key != VK_DELETE || !g.Navigation()->AllowDeleteRow() || Shift.Contains(ssAlt) ||
      g.RowCount() - g.FixedFooters() <= g.TCustomGrid::FixedRows())
    return;
  bool can = true;
  if (g.OnCanDeleteRow) g.OnCanDeleteRow(&g, g.Row(), can);
  if (!can) return;
  g.AutoDeleteRow(g.Row());
  // The footer row is no row to stand on.
  if (g.FloatingFooterRow() && g.Row() == g.RowCount() - 1 && g.RowCount() > 1)
    g.MoveCurrentCell(TKey(), CellOfGrid(g.Col(), g.RowCount() - 2));
  g.MarkEditStart(g.CurrentCell());
  g.CalcFooter(-1);
}

bool TGridKeys::CharSteps(TMessage& M) {
  TPlusStringGrid& g = Grid();
  unsigned code = static_cast<unsigned>(M.WParam);
  const bool ctrl = GetKeyState(VK_CONTROL) < 0 || KeyDataToShiftState(M.LParam).Contains(ssCtrl);
  if (ctrl && (code == 3 || (g.Navigation()->AllowClipboardShortCuts() && (code == 22 || code == 24)))) {
    M.WParam = 0;
    return false;
  }
  const int rc = g.RealColIndex(g.Col());
  const bool control = g.HasCellControl(CellOfGrid(rc, g.Row()));
  if (g.MouseActions()->RangeSelectAndEdit() && !control && g.IsCellEditable(CellOfGrid(rc, g.Row())) && code != 9 &&
      code != 27) {
    char k = static_cast<char>(code);
    if (g.OnKeyPress) g.OnKeyPress(&g, k);
    g.SetPendingChar(static_cast<char>(code));
    TGridOptions o = g.Options();
    g.SetOptions(o.Include(goEditing));
    g.ClickCurrentCellToType(TKey());
    return true;
  }
  if (code == '.' && g.ExcelStyleDecimalSeparator() && (M.LParam & (LPARAM(1) << 22)))
    code = static_cast<unsigned char>(FormatSettings.DecimalSeparator);
  if (control && !(code == 13 && g.Navigation()->AdvanceOnEnter())) return false;
  if (g.Options().Contains(goEditing) && (code == 8 || code >= 32)) {
    char k = static_cast<char>(code);
    if (g.OnKeyPress) g.OnKeyPress(&g, k);
    if (k == 0) return false;
    g.SetPendingChar(k);
    if (control) return false;
    g.ShowEditorChar(k);
    return false;
  }
  M.WParam = code;
  return true;
}

bool TGridKeys::KeyPressSteps(char& Key) {
  TPlusStringGrid& g = Grid();
  const int rc = g.RealColIndex(g.Col());
  if (Key == 27) {
    if (g.Options().Contains(goEditing) && g.ValidatePending()) {
      g.RestoreEditedCell();
      if (g.OnKeyPress) g.OnKeyPress(&g, Key);
      return false;
    }
  }
  if (Key == '\r' && !g.Navigation()->AdvanceOnEnter() && !g.IsCellEditable(CellOfGrid(rc, g.Row()))) {
    if (g.OnKeyPress) g.OnKeyPress(&g, Key);
    Key = 0;
    return false;
  }
  if (Key == '\r' && (!g.Focused() || g.HasCellControl(CellOfGrid(rc, g.Row())))) {
    AdvanceFromCell(g.CurrentCell(), g.EditorShowing(), false, true, false, false);
    if (g.HasCellControl(CellOfGrid(rc, g.Row()))) {
      if (g.OnKeyPress) g.OnKeyPress(&g, Key);
      return false;
    }
  }
  if (!g.Options().Contains(goEditing) && g.Navigation()->AutoGotoWhenSorted() && Key != '\r' && Key != 27) {
    if (g.Navigation()->AutoGotoIncremental()) {
      if (Key == 8) {
        if (!FGotoText.empty()) FGotoText.pop_back();
      } else FGotoText += Key;
      FGotoTicks = 0;
    } else FGotoText = std::string(1, Key);
    const int r = FindSortedPrefix(AnsiUpperCase(FGotoText));
    if (r < 0) FGotoText.clear();
    else g.SetCurrentRow(r);
  }
  return true;
}

void TGridKeys::KeyUpBeforeLayer(uint16_t Key) {
  if ((Key >= VK_PRIOR && Key <= VK_DOWN && Key != VK_HOME) || Key == VK_INSERT || Key == VK_DELETE) FGotoText.clear();
}

void TGridKeys::KeyUpAfterLayer(uint16_t Key, TShiftState Shift) {
  TPlusStringGrid& g = Grid();
  if (g.Navigation()->AlwaysEdit() &&
      ((Key >= VK_LEFT && Key <= VK_DOWN) || (Key == VK_TAB && g.Options().Contains(goTabs))))
    g.ReopenEditor();
  if (Key == VK_SPACE && g.MouseActions()->DisjunctCellSelect() && !g.Options().Contains(goEditing)) {
    // The same step as a click: Shift keeps the list and adds the selection.
    g.DisjunctCellSelectStep(TKey(), g.CurrentCell(), Shift);
    g.Invalidate();
  }
}

void TGridKeys::GotoTimerTick() {
  if (++FGotoTicks >= 4) {
    FGotoText.clear();
    FGotoTicks = 0;
  }
}

int TGridKeys::FindSortedPrefix(const std::string& Text) {
  TPlusStringGrid& g = Grid();
  if (g.RowCount() < 2) return -1;
  // The column the grid is sorted on.
  int col = g.TCustomGrid::FixedCols();
  if (g.Sorting().SortSettings()->Show()) {
    if (!g.Sorting().SortSettings()->IndexShow()) col = g.Sorting().SortSettings()->Column();
    else if (g.Sorting().SortIndexes()->Count() > 0) col = g.Sorting().SortIndexes()->GetSortColumn(0);
  }
  if (col < 0 || col >= g.GetAllColCount()) return -1;
  for (int r = g.TCustomGrid::FixedRows(); r < g.RowCount(); ++r) {
    std::string s = HTMLToPlainText(g.GetCellText(col, r)).substr(0, Text.size());
    if (AnsiUpperCase(s) == Text) return r;
  }
  return -1;
}

// ---- Tab walk

void TGridKeys::TabToCell(bool Backward) {
  TPlusStringGrid& g = Grid();
  if (g.OnKeyDown) {
    uint16_t k = VK_TAB;
    g.OnKeyDown(&g, k, Backward ? TShiftState{ssShift} : TShiftState{});
    if (k != VK_TAB) return;
  }
  TabWalk(Backward, 0);
}

void TGridKeys::TabWalk(bool Backward, int Steps) {
  TPlusStringGrid& g = Grid();
  const int first = FirstNavigableCol(), fixedRows = g.TCustomGrid::FixedRows();
  const int lastCol = g.ColCount() - VisibleFixedRightCols() - 1;
  const int lastRow = g.RowCount() - g.FixedFooters() - 1;
  if (lastCol < first || lastRow < fixedRows) return;
  // A walk stops after one lap of the navigable cells, so a grid without any
  // leaves the current cell where it was.
  const int lap = (lastCol - first + 1) * (lastRow - fixedRows + 1);
  const TPoint start{g.Col(), g.Row()};
  auto navigable = [&](int c, int r) {
    const int real = g.RealColIndex(c);
    if (g.Options().Contains(goEditing)) return g.IsCellEditable(CellOfGrid(real, r));
    return !g.IsFixedCell(CellOfGrid(c, r));
  };
  int c = g.Col(), r = g.Row();
  const bool topBottom = g.Navigation()->TabAdvanceDirection() == adTopBottom;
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
      const TPoint span = g.GetCellSpan(g.RealColIndex(c), r);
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
    if (navigable(c, r) && g.IsBaseCell(g.RealColIndex(c), r)) break;
    if (step + 1 == lap) {
      c = start.X;
      r = start.Y;
      handOver = false;
    }
  }
  // One move through the cell change: it validates, switches editing for
  // the new cell, reports the row and may be refused.
  if (c != g.Col() || r != g.Row()) g.FocusCellByKey(TKey(), c, r, true);
  if (handOver && g.Parent() && g.Navigation()->TabToNextAtEnd() && g.Parent()->HandleAllocated())
    PostMessage(g.Parent()->Handle(), WM_KEYDOWN, VK_TAB, 0);
  if (g.Navigation()->AlwaysEdit() && g.CanFocus()) g.SetFocus();
}

// ---- advance after Enter

void TGridKeys::AdvanceFromCell(TCellAt At, bool ShowEditor, bool Retry, bool Forward, bool ForceEditor, bool Force) {
  AdvanceStep(At, ShowEditor, Retry, Forward, ForceEditor, Force);
}

void TGridKeys::AdvanceStep(TCellAt At, bool ShowEditor, bool Retry, bool Forward, bool ForceEditor, bool Force) {
  TPlusStringGrid& g = Grid();
  const int ACol = At.Col.Index(), ARow = At.Row.Index();
  if (!g.Navigation()->AdvanceOnEnter() && !Force) return;
  if (g.MouseActions()->RangeSelectAndEdit() && !g.Options().Contains(goEditing)) {
    TGridOptions o = g.Options();
    g.SetOptions(o.Include(goEditing));
  }
  if (!Retry) FAdvanceOrigin = {ACol, ARow};
  g.SetPendingChar(0);
  const int first = FirstNavigableCol(), fixedRows = g.TCustomGrid::FixedRows();
  const bool topBottom = g.Navigation()->AdvanceDirection() == adTopBottom;
  int c = ACol, r = ARow;
  // Cells that cannot be edited are stepped over, for at most one lap of the
  // grid: without an editable cell the current cell stays.
  for (long long step = 0;; ++step) {
    const int lastRow = g.RowCount() - g.FixedFooters() - 1;
    const int lastCol = g.ColCount() - VisibleFixedRightCols() - 1;
    const long long lap = std::max(1LL, static_cast<long long>(lastCol - first + 1) * (lastRow - fixedRows + 1));
    if (step >= lap) return;
    const TPoint span = g.GetCellSpan(g.RealColIndex(c), r);
    bool appended = false;
    if (Forward && !topBottom) {
      if (c + span.X < lastCol) c += span.X + 1;
      else if (r < lastRow) {
        ++r;
        c = first;
      } else if (g.Navigation()->AdvanceInsert()) {
        c = first;
        if (g.CanAddRow(true)) {
          g.AddRow();
          ++r;
          appended = true;
          if (g.OnAutoAddRow) g.OnAutoAddRow(&g, g.RowCount() - g.FixedFooters() - 1);
        }
      } else {
        r = fixedRows;
        c = first;
      }
    } else if (Forward) {
      if (r >= lastRow) {
        if (c != lastCol) {
          r = fixedRows;
          c = c + 1 > g.ColCount() - 1 ? first : c + 1;
        } else if (g.Navigation()->AdvanceInsert()) {
          g.SetColCount(g.ColCount() + 1);
          c += span.X + 1;
          r = fixedRows;
          if (g.OnAutoInsertCol) g.OnAutoInsertCol(&g, g.ColCount() - g.FixedRightCols() - 1);
        } else {
          r = fixedRows;
          c = first;
        }
        g.Invalidate();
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
    if (g.CanEditCell(CellOfGrid(g.RealColIndex(c), r))) break;
    if (appended) {
      bool any = false;
      for (int cc = g.TCustomGrid::FixedCols(); cc < g.ColCount() && !any; ++cc)
        any = g.IsCellEditable(CellOfGrid(g.RealColIndex(cc), r));
      if (!any) return;
    }
  }
  bool allow = true;
  int newRow = r, newCol = c;
  if (g.OnAutoAdvance) g.OnAutoAdvance(&g, FAdvanceOrigin.Y, FAdvanceOrigin.X, newRow, newCol, allow);
  if (allow && g.OnCellChanging) g.OnCellChanging(&g, FAdvanceOrigin.Y, FAdvanceOrigin.X, newRow, newCol, allow);
  FAdvancing = true;
  try {
    if (allow) g.FocusCellByKey(TKey(), newCol, newRow, true);
  } catch (...) {
    FAdvancing = false;
    throw;
  }
  FAdvancing = false;
  if (ShowEditor && (ForceEditor || g.HasCellControl(CellOfGrid(g.RealColIndex(g.Col()), g.Row())))) {
    if (g.IsCellEditable(CellOfGrid(g.RealColIndex(g.Col()), g.Row()))) g.TCustomGrid::ShowEditor();
  }
  if (g.MouseActions()->DisjunctRowSelect()) {
    g.ClearRowSelect();
    g.SetRowSelect(g.RealRowIndex(TGridRow::OfGrid(g.Row())).Index(), true);
  }
}
