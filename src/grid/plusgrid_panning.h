// Panning with the middle button (IntelliPan): a press sets an origin, and
// on every tick of the pan timer the current cell moves one line the way the
// mouse lies from it, until a button, a key or a double click ends it. A
// part of TPlusStringGrid that reaches the grid only through its public
// surface; the messages that start and end it stay the grid's (WndProc).
#pragma once

#include "platform/ui/controls/uitypes.h"

class TPlusStringGrid;

class TGridPanning {
public:
  bool Panning() const { return FPanning; }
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

protected:
  // Only the grid derives from this part.
  TGridPanning() = default;
  virtual ~TGridPanning() = default;
  TGridPanning(const TGridPanning&) = delete;
  TGridPanning& operator=(const TGridPanning&) = delete;
  // The middle button's press at the client point P: the origin is there.
  void StartPanning(TPoint P);

private:
  TPlusStringGrid& Grid();
  void InvalidatePanOrigin();
  bool FPanning = false;
  TPoint FPanOrigin{0, 0};
  TCursor FPanSavedCursor = crDefault;
};
