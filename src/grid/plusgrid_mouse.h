// What the grid's mouse buttons start and end: presses on cells, headers,
// check boxes, radio groups, node and button cells, the selection resizer's
// fill, the releases that click, sort and end a move or a sizing, and double
// clicks. A part of TPlusStringGrid that reaches the grid only through its
// public surface and the steps keyed to it; the handlers the layer calls
// (MouseDown, MouseUp, DblClick) stay the grid's and run this part's steps.
#pragma once

#include "grid/cellat.h"
#include "platform/ui/controls/uitypes.h"
#include "platform/ui/lists/grids.h"

class TPlusStringGrid;

class TGridMouse {
public:
  // A press armed a drag of the selection (OleDropSource); the mouse moving
  // more than 3 pixels starts it.
  bool OleDragPending() const { return FOleDragPending; }
  // The selection resizer is being dragged from this selection.
  bool Filling() const { return FFilling; }
  // A fixed cell pressed as a button (FixedAsButtons), and the cell pressed
  // (a fixed one or a button cell's button); (-1, -1) when none.
  bool FixedButtonDown() const { return FFixedButtonDown; }
  TPoint PressedButton() const { return FPressedButton; }
  // Chooses the radio option under a point given from the cell's top-left corner.
  void ClickRadioGroup(TCellAt At, int DY, int DX);

protected:
  // Only the grid derives from this part.
  TGridMouse() = default;
  virtual ~TGridMouse() = default;
  TGridMouse(const TGridMouse&) = delete;
  TGridMouse& operator=(const TGridMouse&) = delete;

  // The presses and releases of cells, check boxes and buttons, around the
  // layer's own; the grid's MouseDown and MouseUp run them.
  void CellMouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
  void CellMouseUp(TMouseButton Button, TShiftState Shift, int X, int Y);
  // The grid's DblClick.
  void DblClickSteps();
  // A double click on a header border: true when it sized a column.
  bool DblClickSizesColumn(int X, int Y);
  // A press and its release at the cell's top-left corner.
  void SimulateClickAt(TCellAt At);
  // The disjunct cell selection step of a release (and of Space).
  void DisjunctCellSelectStep(TCellAt At, TShiftState Shift);

  // What the press left for the mouse's movement: the left button is down,
  // where it went down (client pixels), the view's left column then, the
  // point's offset in its cell, and the header line a move would take.
  bool ButtonDown() const { return FButtonDown; }
  TPoint LastPressPoint() const { return FDblClickPoint; }
  int PressLeftCol() const { return FPressLeft; }
  TPoint PressOffset() const { return FPressOffset; }
  int MoveStart() const { return FMoveStart; }
  // A press that switched editing on (RangeSelectAndEdit) still holds it.
  bool RangeEditPress() const { return FRangeEditPress; }
  void EndRangeEditPress() { FRangeEditPress = false; }
  // The drag loop of a selection drag took the release.
  void DragTookRelease() {
    FOleDragPending = false;
    FButtonDown = false;
  }
  void DropDragPending() { FOleDragPending = false; }
  // A row or column moved since the press (no sort click at the release),
  // or by the release itself.
  void NoteMovedSincePress() { FMovedSincePress = true; }
  void NoteMovedByRelease() { FMovedByRelease = true; }

  // What opens the grid's keyed steps for this part alone.
  class TKey {
    friend class TGridMouse;
    TKey() = default;
  };

private:
  TPlusStringGrid& Grid();
  // The control's own press and release (what runs as the platform's press
  // and release): editing a cell by a click with RangeSelectAndEdit, sizing
  // permission, the selection report and fixed cells edited by a click.
  void GridMouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
  void GridMouseUp(TMouseButton Button, TShiftState Shift, int X, int Y);
  void RightMouseDown(TShiftState Shift, int X, int Y);
  // The press on the selection resizer's handle, and its release.
  void StartFill(TShiftState Shift, int X, int Y, bool Always);
  void EndFill();
  void EditCurrentCellByMouse();
  // A left press on a cell as the steps of CellMouseDown see it: the base
  // cell of a merged area, its real column, and where it lies.
  struct TCellPress {
    // The modifiers, the point (client pixels), the cell and its real column, the
    // fixed counts, and whether the cell is fixed, a fixed cell in data, editable.
    TShiftState Shift;
    int X = 0, Y = 0, Col = 0, Row = 0, RealCol = 0, FixedCols = 0, FixedRows = 0;
    bool InFixed = false, FixedInData = false, Editable = false;
  };
  void BeginCellPress(TCellAt At, int X, int Y);
  bool PressFixedLineBorder(int X, int Y);
  void PressFixedCell(const TCellPress& p);
  bool PressNode(const TCellPress& p);
  bool PressRadio(const TCellPress& p);
  bool PressToDragSelection(const TCellPress& p);
  bool PressButtonCell(const TCellPress& p);
  void NoteDisjunctPress(const TCellPress& p);
  bool PressCellTextLink(const TCellPress& p);
  void PressHeaders(const TCellPress& p);
  bool PressCheckBox(const TCellPress& p);
  void PressDataCell(TMouseButton Button, const TCellPress& p, const TRect& own);

  bool FButtonDown = false, FOleDragPending = false, FFilling = false, FDblClickSized = false, FMovedByRelease = false,
       FRestoreSelecting = false, FMovedSincePress = false, FRangeEditPress = false, FDeselectOnRelease = false;
  TPoint FPressOffset{0, 0};
  int FMoveStart = -1, FPressTop = 0, FPressLeft = 0;
  TGridRect FFillStart{};
  TPoint FPressedButton{-1, -1};
  bool FFixedButtonDown = false;
  // Where the last press was (client pixels): a double click's cell, the
  // start of a drag.
  TPoint FDblClickPoint{-1, -1};
  // The cell the press was on, for the sort click of the release.
  int FSortDownCol = -1, FSortDownRow = -1;
};
