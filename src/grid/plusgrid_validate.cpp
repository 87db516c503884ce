// Validation of edited values and the grid's answer to every move of the
// current cell.
#include "grid/plusgrid.h"
#include "grid/plusgrid_editor.h"
#include "platform/ui/application/sound.h"
#include "platform/ui/controls/editctrls.h"

namespace {

// Clears a flag when the scope ends, also when a handler raises.
struct TFlagReset {
  bool& Flag;
  ~TFlagReset() { Flag = false; }
};

}  // namespace

void TPlusStringGrid::MarkEditStart(TCellAt At) {
  const int ACol = At.Col.Index(), ARow = At.Row.Index();
  FEditCol = ACol;
  FEditRow = ARow;
  const int c = RealColIndex(ACol);
  FEditStartText = GetCellRaw(c, ARow);
  FEditStartWideText = DecodeWideCellText(FEditStartText);
}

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

bool TPlusStringGrid::ValidateCell(const std::string& V) {
  if (!FValidatePending || FValidating) return true;
  FValidatePending = false;
  FValidating = true;
  bool valid = true;
  const int c = RealColIndex(FEditCol), r = FEditRow;
  FLastEditValue = V;
  try {
    if (V != FEditStartText || FValidateAlways) {
      const bool advance = FNavigation->AdvanceOnEnter();
      FNavigation->SetAdvanceOnEnter(false);
      std::string value = V;
      try {
        if (!IsStorableEditorText(FCurrentEditorType, V)) {
          // A number cell never keeps a text that reads as another number,
          // or none (out of range, a lone sign): refused before any handler.
          valid = false;
          MessageBeep(0);
        } else {
          if (FCellChecker && FCellChecker->AutoCorrect()) value = FCellChecker->Correct(CellOfGrid(c, r), value);
          if (OnCellValidate) OnCellValidate(this, c, r, value, valid);
        }
      } catch (...) {
        FNavigation->SetAdvanceOnEnter(advance);
        throw;
      }
      // The row is marked when the cell ends up changed: a value taken, or
      // the handler's own value for a rejected one; a plain rejection puts
      // the starting text back and leaves the row as it was.
      const bool kept = valid || value != V;
      if (kept && FShowModified->Enabled() && FixedCols() > 0 && value != FEditStartText) SetRowModified(r, true);
      if (valid) UpdateFooter(c);
      if (FCellChecker && FCellChecker->AutoMarkError()) value = FCellChecker->MarkError(CellOfGrid(c, r), value);
      if (valid && UndoRedo()) UndoRedo()->AddChange(CellOfGrid(c, r), FEditStartText, value);
      if (valid) CellsChanged(Rect(c, r, c, r));
      FNavigation->SetAdvanceOnEnter(advance);
      FLastEditValue = value;
      if (valid) {
        SetCellText(c, r, value);
        const TPoint b = GetBaseCell(c, r);
        if (b.X != c || b.Y != r) SetCellText(b.X, b.Y, value);
      } else {
        FLastValidationPassed = false;
        // Hiding the editor moves the focus, whose handling marks the edit
        // cell again: the starting text is kept here first.
        const std::string start = FEditStartText;
        const bool changed = value != V;
        if (!changed && FEditorShowing) FValidating = false;
        HideEditor();
        FValidating = true;
        SetCellText(c, r, changed ? value : start);
        MoveCurrentCell(CellOfGrid(FEditCol, r));
        FValidating = false;
        FValidatePending = true;
        FEditStartText = start;
        ReopenEditor();
        if (!changed && FEditCol != Col()) InvalidateEditor();
      }
      FEditStartText = GetCellRaw(c, r);
    }
  } catch (...) {
    MarkEditStart(CurrentCell());
    FValidating = false;
    throw;
  }
  // After a rejection the edit goes on from the starting text.
  if (valid) MarkEditStart(CurrentCell());
  else {
    FEditCol = Col();
    FEditRow = Row();
  }
  FValidating = false;
  return valid;
}

bool TPlusStringGrid::ValidateCellWide(const std::u16string& V) {
  if (!FValidatePending || FValidating) return true;
  FValidatePending = false;
  FValidating = true;
  bool valid = true;
  const int c = RealColIndex(FEditCol), r = FEditRow;
  try {
    if (V != FEditStartWideText || FValidateAlways) {
      std::u16string value = V;
      UpdateFooter(c);
      if (OnCellValidateWide) OnCellValidateWide(this, c, r, value, valid);
      CellsChanged(Rect(c, r, c, r));
      if (valid) SetWideCell(CellOfGrid(c, r), value);
      else {
        const std::u16string start = FEditStartWideText;
        HideEditor();
        SetWideCell(CellOfGrid(c, r), value != V ? value : start);
        MoveCurrentCell(CellOfGrid(FEditCol, r));
        FValidating = false;
        FValidatePending = true;
        ReopenEditor();
      }
      FEditStartWideText = DecodeWideCellText(GetCellRaw(c, r));
    }
  } catch (...) {
    MarkEditStart(CurrentCell());
    FValidating = false;
    throw;
  }
  if (valid) MarkEditStart(CurrentCell());
  FValidating = false;
  return valid;
}

bool TPlusStringGrid::SelectCell(TGridCell At) {
  const int ACol = At.Col.Index(), ARow = At.Row.Index();
  if (FMovingSelf) return true;
  bool allow = true;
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
    FEditingRestored = false;
    if (!opts.Contains(goEditing) && !opts.Contains(goRowSelect) && can) SetOptions(opts.Include(goEditing));
  } else {
    const bool editable = (opts.Contains(goEditing) || FEditingRestored) && CanEditCell(CellOfGrid(c, ARow));
    if (editable) {
      FEditingRestored = false;
      if (!opts.Contains(goEditing)) {
        if (!FValidatePending) MarkEditStart(At);
        SetOptions(opts.Include(goEditing));
      }
      if (FValidatePending) EndCellEdit();
    } else {
      if (FValidatePending) EndCellEdit();
      if (Options().Contains(goEditing)) {
        FEditingRestored = true;
        TGridOptions o = Options();
        SetOptions(o.Exclude(goEditing));
      }
    }
  }

  bool answer = false;
  auto* editor = InplaceEditor();
  if (!FValidatePending || (editor && editor->Focused())) {
    answer = !IsFixedCell(At) && TBaseGrid::SelectCell(At);
  } else {
    // The Unicode editors' last text stands for a wide cell only when one of
    // them edited it.
    const bool wideEditor = FCurrentEditorType >= edUniEdit && FCurrentEditorType <= edUniMemo;
    const bool ok = wideEditor && IsWideTextCell(CurrentCell()) ? ValidateCellWide(FLastWideEditorText)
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
  FEscapeText = target;
  FEscapeMark = targetMark;
  return answer;
}
