// The mouse between the presses: what the pointer offers where it is (a
// header's selection, a sizable border, a link), hot cells, dragging whole
// rows or columns, sizing fixed lines, moving a row or column with the
// floating header button, the hints and balloons that follow the cell under
// the mouse, the wheel and its zoom. A part of TPlusStringGrid built on the
// press part (TGridMouse), whose press it follows; it reaches the grid only
// through its public surface and the steps keyed to it. The handlers the
// layer calls (MouseMove, CMMouseLeave, WndProc) stay the grid's and run this
// part's steps.
#pragma once

#include <memory>
#include <string>

#include "grid/plusgrid_mouse.h"

class TPlusStringGrid;
class TPopupButton;
class TTimer;
struct TMessage;

class TGridPointer : public TGridMouse {
public:
  // What the pointer offers where it is.
  enum TPointerMode { pmNone = 0, pmColSelect = 1, pmRowSelect = 2, pmAllSelect = 3, pmSelectionResize = 5 };
  // The cursors of the pointer modes: row select, column select, and select
  // all or selection resize.
  static constexpr TCursor kRowSelectCursor = 8010, kColSelectCursor = 8011, kSelectAllCursor = 8012;
  TPointerMode PointerMode() const { return FPointerMode; }
  // Starts selecting whole rows (columns) from ARow (ACol) as the mouse
  // moves; -1 ends it. Called by the button press on a header cell.
  void BeginLineDragSelect(TCellAt At);
  void EndLineDragSelect() { BeginLineDragSelect(CellOfGrid(-1, -1)); }
  // Hot cell of the list-view look; (-1, -1) when none.
  TPoint HotCell() const { return FHotCell; }
  // The fixed column (row) whose border is under the mouse, and whether
  // sizing it is offered; -1 when none.
  int FixedColSizingIndex() const { return FFixedColSizing; }
  int FixedRowSizingIndex() const { return FFixedRowSizing; }
  bool FixedColSizingOffered() const { return FFixedColSizeOffer; }
  bool FixedRowSizingOffered() const { return FFixedRowSizeOffer; }
  // Sizing of the offered fixed column (row) with the mouse: the guide line
  // follows the mouse until it ends, then the line gets the new size.
  void BeginFixedLineSizing(bool Cols);
  void EndFixedLineSizing(bool Apply);
  bool FixedLineSizing() const { return FFixedSizing; }
  // Whether the fixed line sized is a column.
  bool FixedLineSizingCols() const { return FFixedSizingCols; }
  // The guide line's position while a fixed line is sized; -1 otherwise.
  int FixedSizingLinePos() const { return FFixedSizingPos; }
  const std::string& LastAnchor() const { return FLastAnchor; }
  // The 6 by 6 pixel handle at the bottom-right corner of the selection
  // (SelectionResizer with SelectionRectangle).
  bool OnSelectionResizeHandle(int X, int Y);
  // Rows (or zoom steps) a wheel notch moves: the system's lines per notch.
  int WheelLines() const { return FWheelLines; }
  void SetWheelLines(int v) { FWheelLines = v; }
  // Every size grows (shrinks) by Delta pixels, up to 10 steps either way.
  void ZoomStep(int Delta);
  // The zoom's steps taken; the cells' fonts grow by as many points.
  int ZoomTotal() const { return FZoomTotal; }
  // The header button that follows the mouse while a row or column is moved
  // (EnhRowColMove) or a column is dragged out; nil until first needed.
  TPopupButton* MoveButton() const { return FMoveButton; }
  // The size hint of a column or row being sized shows (HintShowSizing).
  bool SizeHintShowing() const { return FSizeHintShowing; }

protected:
  // Only the grid derives from this part.
  TGridPointer();
  ~TGridPointer() override;

  // The grid's MouseMove, CMMouseLeave (before the layer's) and wheel message.
  void MouseMoveSteps(TShiftState Shift, int X, int Y);
  void MouseLeaveSteps();
  void HandleWheel(TMessage& M);
  // A row or column is being moved with the floating header button, and its end.
  bool EnhMoving() const;
  bool EnhMoveActive() const { return FEnhMoveActive; }
  void EndEnhMove(bool Apply, int X, int Y);
  // The arrows at the border a line would be dropped at, and the floating button.
  void PlaceArrow(int Index, int X, int Y);
  TPopupButton* ShowMoveButton(const std::string& Caption, const TRect& ClientRect);
  void HideMoveButton();
  // The guide line of a fixed line being sized, at a client position.
  void PlaceFixedSizingLine(int Pos) { FFixedSizingPos = Pos; }
  void HideSizeHint();
  // The user's cursor, shown again where the pointer offers nothing; a
  // cursor set from outside the grid also ends the pointer mode.
  void KeepUserCursor(TCursor v) { FSavedCursor = v; }
  void EndPointerMode() { FPointerMode = pmNone; }
  // True while the view zooms (the proportional thumbs wait).
  bool ZoomRuns() const { return FZooming; }

  // What opens the grid's keyed steps for this part alone.
  class TKey {
    friend class TGridPointer;
    TKey() = default;
  };

private:
  TPlusStringGrid& Grid();
  // The steps of MouseMoveSteps.
  void MoveEndsRangeEditPress();
  void MoveTracksHotCell(TCellAt At);
  void MoveDragsLineSelection(TCellAt At, int Y);
  void MoveOffersFixedSizing(bool OnCell, int X, int Y);
  bool MoveStartsSelectionDrag(bool OnCell, int X, int Y);
  void MoveFollowsSizingOrMoving(int X, int Y);
  void MoveSetsPointerMode(TCellAt At, bool OnCell, int X, int Y);
  void MoveSetsCursor(TCellAt At, bool OnCell, int X, int Y);
  void MoveTracksAnchor(TCellAt At, bool OnCell, int X, int Y, bool& CursorSet);
  // The anchor of an HTML cell's markup under a client point; empty when none.
  std::string MouseAnchorAt(TCellAt At, int X, int Y);
  void MoveFeedback(int X, int Y);
  // Balloons and hints follow the cell under the mouse.
  void TrackHintCells(int ACol, int ARow, int X, int Y);
  void BalloonTimerTick();
  void ShowSizeHint();

  TPointerMode FPointerMode = pmNone;
  int FDragAnchorCol = -1, FDragAnchorRow = -1;
  TPoint FHotCell{-1, -1};
  int FFixedColSizing = -1, FFixedRowSizing = -1;
  bool FFixedColSizeOffer = false, FFixedRowSizeOffer = false;
  bool FFixedSizing = false, FFixedSizingCols = true;
  int FFixedSizingPos = -1;
  std::string FLastAnchor;
  TGridRect FOutlinedSelection{-1, -1, -1, -1};
  int FWheelLines = 3;
  int FZoomTotal = 0;
  bool FZooming = false;
  TCursor FSavedCursor = crDefault;
  bool FSizeHintShowing = false, FEnhMoveActive = false, FBalloonShown = false;
  TPopupButton* FMoveButton = nullptr;
  std::unique_ptr<TTimer> FBalloonTimer;
  TPoint FBalloonMouse{-1, -1};
};
