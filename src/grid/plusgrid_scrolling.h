// The grid's scroll bars and scrolling: the flat and encarta bar styles,
// proportional thumbs, bars kept shown, the hint of a dragged thumb and the
// scrolling while something is dragged near an edge. A part the grid holds,
// which reaches the grid only through its public surface and the step keyed
// to it; the scroll messages themselves stay the grid's.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "grid/gridowner.h"
#include "grid/plusgrid_events.h"
#include "platform/ui/controls/uitypes.h"

class TPlusStringGrid;
class TDragScrollOptions;
class TTimer;

// How the grid's bars look and which it keeps shown (ScrollType, ScrollBarAlways).
enum TScrollType : int { ssNormal, ssFlat, ssEncarta };
enum TScrollBarAlways : int { saNone, saVert, saHorz, saBoth };

// What opens the grid's keyed steps for this part alone.
class TGridScrollingKey {
  friend class TGridScrolling;
  TGridScrollingKey() = default;
};

class TGridScrolling {
public:
  TGridScrolling(TGridOwnerPass, TPlusStringGrid& Grid);
  ~TGridScrolling();
  TGridScrolling(const TGridScrolling&) = delete;
  TGridScrolling& operator=(const TGridScrolling&) = delete;

  TScrollType ScrollType() const { return FScrollType; }
  // The flat and encarta styles draw the bars flat, in ScrollColor and
  // ScrollWidth thick.
  void SetScrollType(TScrollType v);
  bool FlatScrollInitialised() const { return FFlatInit; }
  bool ScrollProportional() const { return FScrollProportional; }
  // Off: the thumbs go back to their smallest size.
  void SetScrollProportional(bool v);
  // Thumbs sized by the share of the scrolling lines in view.
  void UpdateProportionalHorzBar();
  void UpdateProportionalVertBar();
  TScrollBarAlways ScrollBarAlways() const { return FScrollBarAlways; }
  // Keeps the chosen bars shown, disabled while everything fits.
  void SetScrollBarAlways(TScrollBarAlways v);
  // Force: with saNone, bars whose lines fit are hidden too.
  void UpdateScrollBarAlways(bool Force);
  void InitFlatScrollBars();
  void DoneFlatScrollBars();
  void SetFlatScrollProp(unsigned Prop, intptr_t Value);
  void ShowFlatScrollBar(int Bar, bool Show);
  void ApplyFlatStyle();
  void ApplyFlatColor();
  void ApplyFlatWidth();
  // Style, colour, width, and each flat bar shown while its lines do not fit.
  void UpdateFlatScrollBars();
  // The horizontal thumb position a flat bar reports, mapped back onto the
  // 0..127 range; a position that cannot be mapped is kept.
  static int FlatThumbPosition(int Pos, int VisibleCols, int Cols);
  // The scroll hint text for the thumb at Pos (0..127) of one bar, after OnScrollHint.
  std::string ScrollHintText(bool Vertical, int Pos);
  bool ScrollHintShowing() const { return FScrollHintShowing; }
  const std::string& ScrollHintCaption() const { return FScrollHintCaption; }
  TDragScrollOptions* DragScrollOptions() const { return FDragScrollOptions.get(); }
  void SetDragScrollOptions(TDragScrollOptions* v);
  // Something dragged over the grid at client point (X, Y): starts, restarts
  // or stops the drag scroll timer. The drag glue calls it for every enter,
  // move and leave.
  void DragScrollOver(int X, int Y, TDragState State);
  TTimer* DragScrollTimer() const { return FDragScrollTimer.get(); }
  TDragScrollDirection DragScrollDirections() const { return FDragScrollDir; }
  TDragScrollEvent OnDragScroll;

  // A scroll message of one bar (the grid's): the thumb's hint shows while
  // it is dragged.
  void ScrollHint(TGridOwnerPass, bool Vertical, int Code, int Pos);

private:
  using TKey = TGridScrollingKey;
  TPlusStringGrid& Grid() { return FGrid; }
  TPlusStringGrid& FGrid;
  void DragScrollTick();
  TScrollType FScrollType = ssNormal;
  TScrollBarAlways FScrollBarAlways = saNone;
  bool FScrollProportional = false, FFlatInit = false, FScrollHintShowing = false;
  std::string FScrollHintCaption;
  std::unique_ptr<TDragScrollOptions> FDragScrollOptions;
  std::unique_ptr<TTimer> FDragScrollTimer;
  TDragScrollDirection FDragScrollDir;
};
