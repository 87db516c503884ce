// The grid's keys: what it does itself before the layer's navigation (F2,
// Home and End, skipping fixed cells, the clipboard, inserting, deleting and
// appending rows, Ctrl+A, the disjunct marks), typing that starts an edit,
// the Tab walk, the advance after Enter and the goto typing on a sorted
// column. A part of TPlusStringGrid that reaches the grid only through its
// public surface and the steps keyed to it; the key handlers the layer calls
// (KeyDown, KeyPress, KeyUp, WMChar) stay the grid's and run this part's steps.
#pragma once

#include <cstdint>
#include <string>

#include "grid/cellat.h"
#include "platform/ui/controls/uitypes.h"

class TPlusStringGrid;
struct TMessage;

class TGridKeys {
public:
  // OnKeyDown sees the Tab first and may take it; then the walk.
  void TabToCell(bool Backward);
  // Enter's move from At to the next cell that can be edited, in the
  // advance direction; Force moves without AdvanceOnEnter, Retry keeps the
  // origin OnAutoAdvance is told.
  void AdvanceFromCell(TCellAt At, bool ShowEditor, bool Retry, bool Forward, bool ForceEditor, bool Force);
  // The first normal row whose text in the sorted column, upper-cased, starts
  // with Text (already upper case); -1 when none.
  int FindSortedPrefix(const std::string& Text);
  // The first column keys move to: past the fixed ones, and past column 0 when
  // it holds the nodes.
  int FirstNavigableCol();
  int VisibleFixedRightCols();
  // What was typed towards a row of the sorted column, while it lasts.
  const std::string& GotoText() const { return FGotoText; }

protected:
  // Only the grid derives from this part.
  TGridKeys() = default;
  virtual ~TGridKeys() = default;
  TGridKeys(const TGridKeys&) = delete;
  TGridKeys& operator=(const TGridKeys&) = delete;

  // The grid's key handlers run these. KeyPressSteps and CharSteps are true
  // when the layer still takes the key (the character as they left it).
  void KeyDownSteps(uint16_t& Key, TShiftState Shift);
  bool KeyPressSteps(char& Key);
  bool CharSteps(TMessage& M);
  // Before and after the layer's KeyUp (Key as it was pressed).
  void KeyUpBeforeLayer(uint16_t Key);
  void KeyUpAfterLayer(uint16_t Key, TShiftState Shift);
  // The goto text ends after four grid timer ticks, or at once.
  void GotoTimerTick();
  void ForgetGotoText() { FGotoText.clear(); }
  // True while Enter's advance moves the current cell (it reports the change itself).
  bool Advancing() const { return FAdvancing; }

  // What opens the grid's keyed steps for this part alone.
  class TKey {
    friend class TGridKeys;
    TKey() = default;
  };

private:
  TPlusStringGrid& Grid();
  // The steps of KeyDownSteps; those returning bool are true when the key is done with.
  void ReportKeySelection(const TGridRect& Recorded);
  bool KeyStartsEdit(uint16_t& Key, TShiftState Shift, int ARealCol);
  bool KeyGoesHomeOrEnd(uint16_t& Key, TShiftState Shift, const TGridRect& Recorded);
  void KeyFoldsMergedNode(uint16_t Key, int ARealCol);
  bool KeySkipsFixedCells(uint16_t& Key, TShiftState Shift, const TGridRect& Recorded);
  void KeyAppendsRow(uint16_t Key);
  void LayerKeyDown(uint16_t& Key, TShiftState Shift);
  bool KeyUsesClipboard(uint16_t& Key, TShiftState Shift, const TGridRect& Recorded);
  // While a cell's text editor shows, the copy keys are its Copy (its
  // selection, as a box's); false when no text editor shows.
  bool CopyEditedText();
  void KeyInsertsRow(uint16_t Key, TShiftState Shift);
  void KeySelectsAll();
  void KeyMarksDisjunctLines(uint16_t Key, TShiftState Shift);
  void KeyDeletesRow(uint16_t Key, TShiftState Shift);
  // A key or click on a cell's check box, radio group or button.
  void ClickCellControl(TCellAt At, bool Toggle);
  void RefuseKey(uint16_t& Key, TShiftState Shift);
  void TabWalk(bool Backward, int Laps);
  void AdvanceStep(TCellAt At, bool ShowEditor, bool Retry, bool Forward, bool ForceEditor, bool Force);

  std::string FGotoText;
  int FGotoTicks = 0;
  TPoint FAdvanceOrigin{-1, -1};
  bool FAdvancing = false;
};
