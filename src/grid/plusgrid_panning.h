// Panning with the middle button (IntelliPan): a press sets an origin, and
// on every tick of the pan timer the current cell moves one line the way the
// mouse lies from it, until a button, a key or a double click ends it. A
// part the grid holds and asks first with each of its window messages; it
// reaches the grid only through its public surface.
#pragma once

#include "grid/gridowner.h"
#include "platform/ui/controls/uitypes.h"

class TPlusStringGrid;
struct TMessage;

class TGridPanning {
public:
  TGridPanning(TGridOwnerPass, TPlusStringGrid& Grid) : FGrid(Grid) {}
  TGridPanning(const TGridPanning&) = delete;
  TGridPanning& operator=(const TGridPanning&) = delete;

  bool Active() const { return FPanning; }
  TPoint PanOrigin() const { return FPanOrigin; }
  // Ends panning (a button, a key or losing the capture).
  void StopPanning();
  // The timer identifier of panning.
  static constexpr unsigned kPanTimerId = 999;
  // The panning cursors: kPanCursor at rest, + 1 .. 8 down, left, right, up,
  // up-right, up-left, down-right, down-left.
  static constexpr TCursor kPanCursor = 8000;
  // Draws the panning origin's glyph at the origin (a disc with arrow heads
  // the ways the view may move).
  void DrawPanOrigin();
  // One step of panning as the timer makes it, with the mouse at M (client).
  void PanStep(TPoint M);

  // A window message of the grid, asked before the grid's other handlers:
  // while panning, a press, a key or a double click ends it and is taken, and
  // the pan timer steps; a middle press starts it where the grid allows.
  // True when the message is taken.
  bool TakeMessage(TGridOwnerPass, TMessage& M);

private:
  void StartPanning(TPoint P);
  void InvalidatePanOrigin();
  TPlusStringGrid& FGrid;
  bool FPanning = false;
  TPoint FPanOrigin{0, 0};
  TCursor FPanSavedCursor = crDefault;
};
