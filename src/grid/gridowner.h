// The grid's own pass. Only TPlusStringGrid makes one: its parts are built
// with it, and the steps a part takes only when the grid asks (a window
// message in the grid's order, a paint pass, a column move) take it, so no
// window runs them.
#pragma once

class TPlusStringGrid;

class TGridOwnerPass {
  friend class TPlusStringGrid;
  TGridOwnerPass() = default;
};
