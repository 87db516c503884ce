// Validation of edited values and the grid's answer to every move of the
// current cell.
#include "grid/plusgrid.h"
#include "grid/plusgrid_editor.h"
#include "platform/ui/application/sound.h"
#include "platform/ui/controls/editctrls.h"

namespace {}  // namespace

// Checks the text of an edited cell and answers whether the current cell may move. MarkEditStart
// remembers the display cell and its text; ValidateCell or ValidateCellWide later compares the
// editor's text with that, asks the handlers, and stores the value or puts a refused one back with
// the editor reopened. SelectCell runs the target's refusals and events first, then sets goEditing
// for the target, and asks the base grid once a pending edit has passed. FValidatePending marks an
// edit still to be checked, FValidating stops nested checks, and FMovingSelf lets the grid's own
// moves through.
TPlusStringGrid& TGridValidation::Grid() { return static_cast<TPlusStringGrid&>(*this); }

// The position is kept as a display column, while the text is read through the real column. Both
// text forms are refreshed together, so either validation can compare with the same start.
void TGridValidation::MarkEditStart(TCellAt At) {
  TPlusStringGrid& g = Grid();
  const int ACol = At.Col.Index(), ARow = At.Row.Index();
  FEditCol = ACol;
  FEditRow = ARow;
  const int c = g.RealColIndex(ACol);
  FEditStartText = g.GetCellRaw(c, ARow);
  FEditStartWideText = DecodeWideCellText(FEditStartText);
}

// The checker is borrowed: the free notification moves from the old one to the new, so that
// ForgetCellChecker can clear the pointer. Setting the same checker again must return early.
void TGridValidation::SetCellChecker(TPlusStringGridCheck* v) {
  if (v == FCellChecker) return;
  if (FCellChecker) FCellChecker->RemoveFreeNotification(&Grid());
  FCellChecker = v;
  if (v) v->FreeNotification(&Grid());
}

void TGridValidation::ForgetCellChecker(const TComponent* C) {
  if (C == FCellChecker) FCellChecker = nullptr;
}

// While FMovingSelf is up, SelectCell answers true at once, without events or validation. The
// former value is put back, not false, so a nested move leaves the outer one's flag up, also after
// an exception.
void TPlusStringGrid::MoveCurrentCell(TCellAt At) {
  const int ACol = At.Col.Index(), ARow = At.Row.Index();
  const bool was = FMovingSelf;
  FMovingSelf = true;
  try {
    FocusCell(ACol, ARow, true);
  } catch (...) {
    FMovingSelf = was;
    throw;
  }
  FMovingSelf = was;
}

bool TGridValidation::ValidateCell(const std::string& V) {
  if (!FValidatePending || FValidating) return true;
  TPlusStringGrid& g = Grid();
  // Both flags change before any handler runs, so a validation started from inside a handler
  // returns true at once instead of recursing.
  FValidatePending = false;
  FValidating = true;
  bool valid = true;
  const int c = g.RealColIndex(FEditCol), r = FEditRow;
  FLastEditValue = V;
  try {
    if (V != FEditStartText || FValidateAlways) {
      TNavigation* nav = g.Navigation();
      const bool advance = nav->AdvanceOnEnter();
      nav->SetAdvanceOnEnter(false);
      std::string value = V;
      try {
        if (!IsStorableEditorText(g.CurrentEditorType(), V)) {
          // A number cell never keeps a text that reads as another number,
          // or none (out of range, a lone sign): refused before any handler.
          valid = false;
          MessageBeep(0);
        } else {
          // The correction comes before the handler, which therefore sees the corrected text and
          // can still replace or refuse it.
          if (FCellChecker && FCellChecker->AutoCorrect()) value = FCellChecker->Correct(CellOfGrid(c, r), value);
          if (g.OnCellValidate) g.OnCellValidate(&g, c, r, value, valid);
        }
      } catch (...) {
        nav->SetAdvanceOnEnter(advance);
        throw;
      }
      // The row is marked when the cell ends up changed: a value taken, or
      // the handler's own value for a rejected one; a plain rejection puts
      // the starting text back and leaves the row as it was.
      const bool kept = valid || value != V;
      if (kept && g.ShowModified()->Enabled() && g.FixedCols() > 0 && value != FEditStartText)
        g.SetRowModified(r, true);
      if (valid) g.UpdateFooter(c);
      // Marking runs after the row was judged, so it does not count as a modification there, but
      // its result is what goes into the undo entry and the cell.
      if (FCellChecker && FCellChecker->AutoMarkError()) value = FCellChecker->MarkError(CellOfGrid(c, r), value);
      if (valid && g.UndoRedo()) g.UndoRedo()->AddChange(CellOfGrid(c, r), FEditStartText, value);
      if (valid) g.CellsChanged(Rect(c, r, c, r));
      nav->SetAdvanceOnEnter(advance);
      FLastEditValue = value;
      if (valid) {
        g.SetCellText(c, r, value);
        const TPoint b = g.GetBaseCell(c, r);
        if (b.X != c || b.Y != r) g.SetCellText(b.X, b.Y, value);
      } else {
        FLastValidationPassed = false;
        // Hiding the editor moves the focus, whose handling marks the edit
        // cell again: the starting text is kept here first.
        const std::string start = FEditStartText;
        const bool changed = value != V;
        // The guard drops just while the editor hides, and is up again before the cell is written
        // and the current cell moved back.
        if (!changed && g.EditorShowing()) FValidating = false;
        g.HideEditor();
        FValidating = true;
        g.SetCellText(c, r, changed ? value : start);
        g.MoveCurrentCell(TKey(), CellOfGrid(FEditCol, r));
        FValidating = false;
        // Pending goes up before the editor reopens, so the continued edit is checked again when
        // it is left.
        FValidatePending = true;
        FEditStartText = start;
        g.ReopenEditor();
        if (!changed && FEditCol != g.Col()) g.InvalidateEditor();
      }
      // The next comparison starts from what the cell holds now. If the handler put in 6, leaving
      // with 6 counts as unchanged and passes unless FValidateAlways is set.
      FEditStartText = g.GetCellRaw(c, r);
    }
  } catch (...) {
    // The guard must come down before the exception goes on; left up, it would make later
    // validations return true unchecked.
    MarkEditStart(g.CurrentCell());
    FValidating = false;
    throw;
  }
  // After a rejection the edit goes on from the starting text.
  if (valid) MarkEditStart(g.CurrentCell());
  else {
    FEditCol = g.Col();
    FEditRow = g.Row();
  }
  FValidating = false;
  return valid;
}

bool TGridValidation::ValidateCellWide(const std::u16string& V) {
  if (!FValidatePending || FValidating) return true;
  TPlusStringGrid& g = Grid();
  FValidatePending = false;
  FValidating = true;
  bool valid = true;
  const int c = g.RealColIndex(FEditCol), r = FEditRow;
  try {
    if (V != FEditStartWideText || FValidateAlways) {
      std::u16string value = V;
      g.UpdateFooter(c);
      if (g.OnCellValidateWide) g.OnCellValidateWide(&g, c, r, value, valid);
      g.CellsChanged(Rect(c, r, c, r));
      if (valid) g.SetWideCell(CellOfGrid(c, r), value);
      else {
        // Copied first, because hiding the editor can mark the edit start again and overwrite the
        // member.
        const std::u16string start = FEditStartWideText;
        g.HideEditor();
        g.SetWideCell(CellOfGrid(c, r), value != V ? value : start);
        g.MoveCurrentCell(TKey(), CellOfGrid(FEditCol, r));
        FValidating = false;
        FValidatePending = true;
        g.ReopenEditor();
      }
      FEditStartWideText = DecodeWideCellText(g.GetCellRaw(c, r));
    }
  } catch (...) {
    MarkEditStart(g.CurrentCell());
    FValidating = false;
    throw;
  }
  if (valid) MarkEditStart(g.CurrentCell());
  FValidating = false;
  return valid;
}

bool TPlusStringGrid::SelectCell(TGridCell At) {
  const int ACol = At.Col.Index(), ARow = At.Row.Index();
  if (FMovingSelf) return true;
  bool allow = true;
  // Text and mark are read before handlers or the end of an edit can change the cell;
  // NoteEscapeText receives them at the end.
  const std::string target = ACol >= 0 && ARow >= 0 ? GetCellRaw(RealColIndex(ACol), ARow) : std::string();
  const TCellMark targetMark = ACol >= 0 && ARow >= 0 ? CellMark(RealColIndex(ACol), ARow) : TCellMark{};
  if (ACol >= 0 && ARow >= 0) KeepAboveFooter(At);
  if (FFloatingFooter->Visible() && FFloatingFooter->FooterStyle() == fsFixedLastRow && ARow == RowCount() - 1)
    return false;
  if (ACol < 0 || ARow < 0) return false;
  // A covered cell of a merged area: its base cell becomes current instead.
  if (!Options().Contains(goRangeSelect) && IsCoveredCell(ACol, ARow)) {
    const TPoint b = GetBaseCell(ACol, ARow);
    if (b.X != ACol || b.Y != ARow) {
      MoveCurrentCell(CellOfGrid(b.X, b.Y));
      RepaintCell(CellOfGrid(b.X, b.Y));
      if (FMouseActions->DirectEdit()) ShowEditor();
      // The move to the base cell is already done, so the original request is refused.
      return false;
    }
  }
  const int oldRow = Row(), oldCol = Col();
  const TGridRect oldSel = Selection();
  if (ARow != oldRow && OnRowChanging) OnRowChanging(this, oldRow, ARow, allow);
  if (ACol != oldCol && OnColChanging) OnColChanging(this, oldCol, ACol, allow);
  if ((ARow != oldRow || ACol != oldCol) && !Advancing() && OnCellChanging)
    OnCellChanging(this, oldRow, oldCol, ARow, ACol, allow);
  if (!allow || (ACol == 0 && HasNodes() && !Options().Contains(goRowSelect))) return false;

  // goEditing follows the target cell.
  const int c = RealColIndex(ACol);
  TGridOptions opts = Options();
  if (HasCellControl(CellOfGrid(c, ARow))) {
    const bool can = CanEditCell(CellOfGrid(c, ARow));
    SetEditingRestored(false);
    if (!opts.Contains(goEditing) && !opts.Contains(goRowSelect) && can) SetOptions(opts.Include(goEditing));
  } else {
    // EditingRestored remembers that goEditing was taken away for a cell that cannot be edited;
    // the next editable cell switches it on again and clears the note.
    const bool editable = (opts.Contains(goEditing) || EditingRestored()) && CanEditCell(CellOfGrid(c, ARow));
    if (editable) {
      SetEditingRestored(false);
      if (!opts.Contains(goEditing)) {
        if (!ValidatePending()) MarkEditStart(At);
        SetOptions(opts.Include(goEditing));
      }
      if (ValidatePending()) EndCellEdit();
    } else {
      if (ValidatePending()) EndCellEdit();
      if (Options().Contains(goEditing)) {
        SetEditingRestored(true);
        TGridOptions o = Options();
        SetOptions(o.Exclude(goEditing));
      }
    }
  }

  bool answer = false;
  auto* editor = InplaceEditor();
  if (!ValidatePending() || (editor && editor->Focused())) {
    answer = !IsFixedCell(At) && TBaseGrid::SelectCell(At);
  } else {
    // The Unicode editors' last text stands for a wide cell only when one of
    // them edited it.
    const bool wideEditor = CurrentEditorType() >= edUniEdit && CurrentEditorType() <= edUniMemo;
    // A failed validation leaves the answer false, which keeps the current cell where it is.
    const bool ok = wideEditor && IsWideTextCell(CurrentCell()) ? ValidateCellWide(LastWideEditorText())
                                                                : ValidateCell(GetCurrentCellText());
    if (ok) answer = TBaseGrid::SelectCell(At);
  }
  if (RowIndicator() && !RowIndicator()->Empty() && FixedCols() > 0) {
    RepaintCell(CellOfGrid(0, oldRow));
    RepaintCell(CellOfGrid(0, ARow));
  }
  if (ActiveCellShow()) {
    RepaintCell(CellOfGrid(FixedCols() - 1, oldRow));
    RepaintCell(CellOfGrid(oldCol, FixedRows() - 1));
    RepaintCell(CellOfGrid(FixedCols() - 1, ARow));
    RepaintCell(CellOfGrid(ACol, FixedRows() - 1));
    if (oldSel.Left != oldCol && oldSel.Top != oldRow) {
      RepaintCell(CellOfGrid(FixedCols() - 1, oldSel.Top));
      RepaintCell(CellOfGrid(oldSel.Left, FixedRows() - 1));
    }
  }
  if (SelectionRectangle() || ActiveRowShow()) Invalidate();
  if (!IsLoading() && ARow != FLastReportedRow && OnRowUpdate) {
    OnRowUpdate(this, FLastReportedRow, ARow);
    FLastReportedRow = ARow;
  }
  NoteEscapeText(target, targetMark);
  return answer;
}
