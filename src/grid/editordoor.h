// The in-place editors' way into the grid's edit cycle: the few steps an
// editor takes on its grid that no other caller may. The grid's private
// parts are open to this door alone, and the door to the editors that
// need it.
#pragma once

#include "grid/plusgrid.h"

class TGridEditorDoor {
  friend class TPlusInplaceEdit;
  friend class TGridTransEdit;
  friend class TEditLink;

  // The grid's own selection of a cell, which validates and ends the edit.
  static bool SelectCell(TPlusStringGrid& Grid, TCellAt At) { return Grid.SelectCell(At); }
  // A character given to the grid as if typed at it (a filled mask's Enter).
  static void KeyPress(TPlusStringGrid& Grid, char& Key) { Grid.KeyPress(Key); }
  // A fixed cell's refused edit keeps its cell current without asking it.
  static void MoveCurrentCell(TPlusStringGrid& Grid, TCellAt At) { Grid.MoveCurrentCell(At); }
  // While set, the grid's entering step neither stores nor validates: the
  // editor leaving by a key did both. Returns the setting it replaced.
  static bool SetLeavingByKey(TPlusStringGrid& Grid, bool Leaving) { return Grid.ExchangeLeavingByKey(Leaving); }
  // The validation's guard and its pending edit, which an editor sets for a
  // write of its own or when it opens or leaves.
  static void SetValidating(TPlusStringGrid& Grid, bool Validating) { Grid.SetValidating(Validating); }
  static void SetValidatePending(TPlusStringGrid& Grid, bool Pending) { Grid.SetValidatePending(Pending); }
  // Escape's text put back is the user's or the program's as it was.
  static void KeepEscapedMark(TPlusStringGrid& Grid, const std::string& Text, const TStringGrid::TCellMark& Mark) {
    Grid.KeepEscapedMark(Text, Mark);
  }
  // The default editor's own changes of its text are no edits.
  static void SetSuppressEditChange(TPlusStringGrid& Grid, bool Suppress) { Grid.SetSuppressEditChange(Suppress); }
  // A pop-up edit link closed with its form's activation.
  static void NotePopupClosed(TPlusStringGrid& Grid) { Grid.SetPopupClosed(true); }
  // The link's control takes its keys through the grid while it edits.
  static void HookEditLinkControl(TPlusStringGrid& Grid, TWinControl* Control) { Grid.HookEditLinkControl(Control); }
  static void UnhookEditLinkControl(TPlusStringGrid& Grid, TWinControl* Control) {
    Grid.UnhookEditLinkControl(Control);
  }
  // A refused value was dealt with: the editor opens on the cell again.
  static void ForgetRefusedValue(TPlusStringGrid& Grid) { Grid.ForgetRefusedValue(); }
};
