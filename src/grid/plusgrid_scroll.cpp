// Scroll-bar styles, scroll hints while a thumb is dragged, synchronous
// scrolling and scrolling while something is dragged over the grid.
#include <algorithm>
#include <string>

#include "grid/plusgrid.h"
#include "grid/plusgrid_find.h"
#include "grid/plusgrid_scrolling.h"
#include "platform/rtl/mathutils.h"

// ---------------------------------------------------------------------------
// Scroll-bar styles: the flat and the encarta bars are the window's flat
// scroll bars.

TGridScrolling::TGridScrolling(TGridOwnerPass, TPlusStringGrid& Grid)
    : FGrid(Grid), FDragScrollOptions(std::make_unique<TDragScrollOptions>()) {}

TGridScrolling::~TGridScrolling() = default;

void TGridScrolling::SetDragScrollOptions(TDragScrollOptions* v) {
  // The options are copied into the object made in the constructor, which stays the same one
  // throughout; null is ignored.
  if (v) FDragScrollOptions->Assign(v);
}

// Keeps whether the initialisation succeeded. SetFlatScrollProp and ShowFlatScrollBar do nothing
// until the flag is set, so the Apply methods may be called whatever the current style is.
void TGridScrolling::InitFlatScrollBars() { FFlatInit = InitializeFlatSB(Grid().Handle()); }

void TGridScrolling::DoneFlatScrollBars() {
  // The flag drops even when there is no window; only the system call needs a handle that already
  // exists.
  FFlatInit = false;
  if (Grid().HandleAllocated()) UninitializeFlatSB(Grid().Handle());
}

void TGridScrolling::SetFlatScrollProp(unsigned Prop, intptr_t Value) {
  if (FFlatInit) FlatSB_SetScrollProp(Grid().Handle(), Prop, Value, true);
}

void TGridScrolling::ShowFlatScrollBar(int Bar, bool Show) {
  if (!FFlatInit) return;
  // A bar the grid does not have by its ScrollBars setting is neither shown nor hidden here.
  const TScrollStyle sb = Grid().ScrollBars();
  if (Bar == SB_HORZ && sb != ssHorizontal && sb != ssBoth) return;
  if (Bar == SB_VERT && sb != ssVertical && sb != ssBoth) return;
  FlatSB_ShowScrollBar(Grid().Handle(), Bar, Show);
}

void TGridScrolling::ApplyFlatStyle() {
  const int mode = FScrollType == ssFlat      ? FSB_FLAT_MODE
                   : FScrollType == ssEncarta ? FSB_ENCARTA_MODE
                                              : FSB_REGULAR_MODE;
  SetFlatScrollProp(WSB_PROP_VSTYLE, mode);
  SetFlatScrollProp(WSB_PROP_HSTYLE, mode);
}

void TGridScrolling::ApplyFlatColor() {
  const TColor color = Grid().ScrollColor();
  // clNone leaves the background of the bars as it stands.
  if (color == clNone) return;
  SetFlatScrollProp(WSB_PROP_VBKGCOLOR, static_cast<intptr_t>(color));
  SetFlatScrollProp(WSB_PROP_HBKGCOLOR, static_cast<intptr_t>(color));
}

void TGridScrolling::ApplyFlatWidth() {
  SetFlatScrollProp(WSB_PROP_CXVSCROLL, Grid().ScrollWidth());
  SetFlatScrollProp(WSB_PROP_CYHSCROLL, Grid().ScrollWidth());
}

void TGridScrolling::UpdateFlatScrollBars() {
  TPlusStringGrid& g = Grid();
  ApplyFlatStyle();
  ApplyFlatColor();
  ApplyFlatWidth();
  // The visible counts leave out the fixed lines, so these are added before comparing: with 100
  // rows, 1 fixed and 20 visible, 21 < 100 shows the vertical bar.
  ShowFlatScrollBar(SB_VERT, g.VisibleRowCount() + g.FixedRows() < g.RowCount());
  ShowFlatScrollBar(SB_HORZ, g.VisibleColCount() + g.FixedCols() < g.ColCount());
}

void TGridScrolling::SetScrollType(TScrollType v) {
  if (v != FScrollType) {
    FScrollType = v;
    // Changing between the two flat styles initialises again and sends all properties anew. Going
    // back to ssNormal clears FFlatInit, which makes the ApplyFlatStyle at the end do nothing.
    if (v == ssFlat || v == ssEncarta) {
      InitFlatScrollBars();
      UpdateFlatScrollBars();
    } else {
      DoneFlatScrollBars();
    }
  }
  ApplyFlatStyle();
}

void TPlusStringGrid::SetScrollColor(TColor v) {
  // Stored first, because ApplyFlatColor reads the colour back from the grid.
  FScrollColor = v;
  FScrolling->ApplyFlatColor();
}

void TPlusStringGrid::SetScrollWidth(int v) {
  FScrollWidth = v;
  FScrolling->ApplyFlatWidth();
}

void TGridScrolling::SetScrollBarAlways(TScrollBarAlways v) {
  FScrollBarAlways = v;
  // Forced, so that a change to saNone also reaches the grid; unforced calls with saNone return
  // early.
  UpdateScrollBarAlways(true);
}

// The layer keeps the chosen bars through every later resize and count
// change; with saNone it shows a bar only while its lines do not fit.
void TGridScrolling::UpdateScrollBarAlways(bool Force) {
  if (FScrollBarAlways == saNone && !Force) return;
  Grid().SetScrollBarsAlways(FScrollBarAlways == saVert || FScrollBarAlways == saBoth,
                             FScrollBarAlways == saHorz || FScrollBarAlways == saBoth);
}

// The thumbs follow at the next resize, release or count change; only
// flat bars left on a normal grid are taken down here.
void TGridScrolling::SetScrollProportional(bool v) {
  FScrollProportional = v;
  if (!v && FFlatInit && FScrollType == ssNormal) {
    DoneFlatScrollBars();
    Grid().SetScrollPage(SB_HORZ, 0);
    Grid().SetScrollPage(SB_VERT, 0);
  }
}

namespace {

// The page of a 0..127 bar whose view shows Shown of Total pixels; -1 when
// everything shows.
int ProportionalPage(int Shown, int Total) {
  if (Total <= 0) return -1;
  const float e = static_cast<float>(Shown) / static_cast<float>(Total);
  if (e >= 0.9999f) return -1;
  // 250 of 1000 pixels give e = 0.25 and 127.25 / 0.75 = 169.67, cut to 169, hence page 43. The
  // check above keeps the divisor away from zero. A negative Shown, when the fixed lines are wider
  // than the window, ends as 0 and not as -1, so the callers still set a page.
  const int max = static_cast<int>(Trunc((e + 127.0f) / (1.0f - e)));
  return std::max(0, max - 126);
}

}  // namespace

void TGridScrolling::UpdateProportionalHorzBar() {
  TPlusStringGrid& grid = Grid();
  const TComponentState state = grid.ComponentState();
  if (state.Contains(csLoading) || state.Contains(csDesigning) || !FScrollProportional || grid.Zooming(TKey())) return;
  const int g = grid.GridLineWidth();
  int fixed = g, total = g;
  // total gathers only the scrolling columns, the fixed ones go to fixed. With a grid line of 1, a
  // fixed column of 20 and two others of 64, fixed becomes 22 and total 131.
  for (int c = 0; c < grid.ColCount(); ++c) (c < grid.FixedCols() ? fixed : total) += g + grid.ColWidths(c);
  const int page = ProportionalPage(grid.Width() - fixed, total);
  // With -1 all columns fit, and the page of the bar is left as it was.
  if (page >= 0) grid.SetScrollPage(SB_HORZ, page);
}

void TGridScrolling::UpdateProportionalVertBar() {
  TPlusStringGrid& grid = Grid();
  const TComponentState state = grid.ComponentState();
  if (state.Contains(csLoading) || state.Contains(csDesigning) || !FScrollProportional || grid.Zooming(TKey())) return;
  const int g = grid.GridLineWidth();
  int fixed = g, total = g;
  for (int r = 0; r < grid.RowCount(); ++r) (r < grid.FixedRows() ? fixed : total) += g + grid.RowHeights(r);
  // The rows are measured against the height that remains below the fixed rows.
  const int page = ProportionalPage(grid.Height() - fixed, total);
  if (page >= 0) grid.SetScrollPage(SB_VERT, page);
}

int TGridScrolling::FlatThumbPosition(int Pos, int VisibleCols, int Cols) {
  if (Cols <= 0) return Pos;
  // p is the length of the thumb in bar units and 128 - p its travel. With 10 of 40 columns
  // visible p is 32, so a reported 96 is the end of the track and maps to 96 * 127 / 96 = 127.
  const int p = static_cast<int>(Round(VisibleCols * 128.0 / Cols));
  // With (nearly) every column visible there is no track to map onto.
  if (128 - p <= 0) return Pos;
  return static_cast<int>(Round(Pos * 127.0 / (128 - p)));
}

// ---------------------------------------------------------------------------
// The panels at the bottom of the client

void TPlusStringGrid::UpdateCoveredBottom() {
  // The search panel and a preview footer cover the last rows of the view:
  // rows are scrolled in above them. A footer that shows the last row covers
  // that row only, which never becomes current.
  if (!FSearchFooter || !FFloatingFooter) return;  // still being made
  int covered = 0;
  if (FSearchPanel && FSearchFooter->Visible()) covered += FSearchPanel->Height();
  if (FFloatingFooter->Visible() && FFloatingFooter->FooterStyle() != fsFixedLastRow)
    covered += FFloatingFooter->FooterHeight();
  // An unchanged height ends here, so repeated calls neither store nor scroll anything.
  if (covered == CoveredBottom()) return;
  SetCoveredBottom(covered);
  // The current row may now lie below the view: with top row 1 and 10 visible rows, row 11 is the
  // first one that has to be scrolled in.
  if (Row() >= TopRow() + VisibleRowCount()) ScrollIntoView(Col(), Row());
}

void TPlusStringGrid::KeepAboveFooter(TCellAt At) {
  const int ACol = At.Col.Index(), ARow = At.Row.Index();
  if (!FFloatingFooter->Visible()) return;
  // A footer of another style is only repainted; the steps after this are for the style that shows
  // the last row.
  if (FFloatingFooter->FooterStyle() != fsFixedLastRow) {
    FFloatingFooter->Invalidate();
    return;
  }
  if (ARow >= RowCount() - 1) return;
  // This covers the long way. The loop below then moves the top row on one by one until the bottom
  // of the cell is at most 2 pixels under the top of the panel, or MaxTopRow is reached.
  if (ARow >= TopRow() + VisibleRowCount()) ScrollIntoView(ACol, ARow);
  // The footer row under the panel is the only one it may hide.
  const int panelTop = ClientHeight() - CoveredBottom() - FFloatingFooter->FooterHeight();
  while (TopRow() < MaxTopRow() && CellRect(ACol, ARow).Bottom > panelTop + 2) SetTopRow(TopRow() + 1);
}

// ---------------------------------------------------------------------------
// Scroll messages

std::string TGridScrolling::ScrollHintText(bool Vertical, int Pos) {
  TPlusStringGrid& g = Grid();
  const int span = Vertical ? g.RowCount() - g.VisibleRowCount() - g.FixedRows()
                            : g.ColCount() - g.VisibleColCount() - g.FixedCols();
  // 108 rows with 1 fixed and 20 visible have a span of 87, so Pos 64 gives 5568 / 127 = 43, plus
  // 1 is row 44. The product is taken in 64 bits so that large grids do not overflow it, and a
  // negative span counts as 0.
  const int n = static_cast<int>(static_cast<int64_t>(Pos) * std::max(0, span) / 127) +
                (Vertical ? g.FixedRows() : g.FixedCols());
  std::string text = (Vertical ? "Row : " : "Col : ") + std::to_string(n);
  if (g.OnScrollHint) g.OnScrollHint(&g, n, text);
  return text;
}

void TGridScrolling::ScrollHint(TGridOwnerPass, bool Vertical, int Code, int Pos) {
  const TScrollHintType hints = Grid().ScrollHints();
  const bool wanted = hints == shBoth || hints == (Vertical ? shVertical : shHorizontal);
  if (!wanted) return;
  // Codes other than the end of scrolling and thumb tracking leave the hint as it is.
  if (Code == SB_ENDSCROLL) {
    FScrollHintShowing = false;
    FScrollHintCaption.clear();
    Grid().HideGridHint();
  } else if (Code == SB_THUMBTRACK) {
    FScrollHintCaption = ScrollHintText(Vertical, Pos);
    FScrollHintShowing = true;
    // Beside the pointer, which drags the thumb.
    TPoint p{};
    GetCursorPos(p);
    Grid().ShowGridHint(FScrollHintCaption, TPoint{p.X + 10, p.Y}, 100);
  }
}

void TPlusStringGrid::WMHScroll(TMessage& M) {
  const int code = M.WParamLo();
  int pos = static_cast<int16_t>(M.WParamHi());
  // The hint comes first, as the synchronous branch below returns early, and it takes the position
  // just as the message carries it.
  FScrolling->ScrollHint(TGridOwnerPass(), false, code, pos);
  if (code == SB_THUMBPOSITION && FScrolling->FlatScrollInitialised()) {
    pos = TGridScrolling::FlatThumbPosition(pos, VisibleColCount(), ColCount());
    // The inherited handler is given only the message, so the mapped position has to be written
    // back into it.
    M.WParam = MAKEWPARAM(code, pos);
  }
  if (code == SB_THUMBTRACK && FScrollSynch) {
    const int span = std::max(0, ColCount() - VisibleColCount() - FixedCols());
    // The inner max keeps the bounds of clamp in order when MaxLeftCol lies below the number of
    // fixed columns.
    SetLeftCol(std::clamp(static_cast<int>(static_cast<int64_t>(pos) * span / 127) + FixedCols(), FixedCols(),
                          std::max(FixedCols(), MaxLeftCol())));
    return;
  }
  TBaseGrid::WMHScroll(M);
}

void TPlusStringGrid::WMVScroll(TMessage& M) {
  const int code = M.WParamLo();
  const int pos = static_cast<int16_t>(M.WParamHi());
  FScrolling->ScrollHint(TGridOwnerPass(), true, code, pos);
  if (code == SB_THUMBTRACK && FScrollSynch) {
    const int span = std::max(0, RowCount() - VisibleRowCount() - FixedRows());
    // Position 0 leads to the first scrolling row and 127 to the end of the span, held at
    // MaxTopRow. The message is then used up and not passed on.
    SetTopRow(std::clamp(static_cast<int>(static_cast<int64_t>(pos) * span / 127) + FixedRows(), FixedRows(),
                         std::max(FixedRows(), MaxTopRow())));
    return;
  }
  TBaseGrid::WMVScroll(M);
}

// ---------------------------------------------------------------------------
// Drag scrolling

void TGridScrolling::DragScrollOver(int X, int Y, TDragState State) {
  TPlusStringGrid& g = Grid();
  // Switching the option off frees the timer here, including one that DragScrollTick could only
  // stop.
  if (!FDragScrollOptions->Active()) {
    FDragScrollTimer.reset();
    return;
  }
  const bool hadDirections = !FDragScrollDir.Empty();
  FDragScrollDir = {};
  if (State == dsDragLeave) {
    FDragScrollTimer.reset();
    return;
  }
  const TDragScrollMargins* m = FDragScrollOptions->Margins();
  // Each axis takes at most one direction, with top and left winning where margins overlap, but a
  // corner scrolls along both axes at once.
  if (Y < m->TopMargin()) FDragScrollDir.Include(dsdUp);
  else if (Y > g.Height() - m->BottomMargin()) FDragScrollDir.Include(dsdDown);
  if (X < m->LeftMargin()) FDragScrollDir.Include(dsdLeft);
  else if (X > g.Width() - m->RightMargin()) FDragScrollDir.Include(dsdRight);
  if (FDragScrollDir.Empty()) {
    FDragScrollTimer.reset();
    return;
  }
  // Held at 1 or more, since a negative delay would turn into a huge unsigned interval.
  const unsigned initial = static_cast<unsigned>(std::max(1, FDragScrollOptions->Delays()->InitialDelay()));
  if (!FDragScrollTimer) {
    FDragScrollTimer = std::make_unique<TTimer>(nullptr);
    FDragScrollTimer->SetInterval(initial);
    // The callback may keep this, because the timer is owned by the same object and goes with it.
    FDragScrollTimer->SetOnTimer([this](TObject*) { DragScrollTick(); });
    FDragScrollTimer->SetEnabled(true);
  } else if (hadDirections) {
    // Every movement inside a margin waits the initial delay again.
    FDragScrollTimer->SetEnabled(false);
    FDragScrollTimer->SetInterval(initial);
    FDragScrollTimer->SetEnabled(true);
  }
}

void TGridScrolling::DragScrollTick() {
  TPlusStringGrid& g = Grid();
  if (!FDragScrollOptions->Active()) {
    // Only stopped: the timer is running this tick. The next drag-over frees it.
    FDragScrollTimer->SetEnabled(false);
    return;
  }
  // The first tick came after the initial delay; from now on the repeat delay counts.
  FDragScrollTimer->SetInterval(static_cast<unsigned>(std::max(1, FDragScrollOptions->Delays()->RepeatDelay())));
  // A copy, so whatever the handler does with its argument leaves FDragScrollDir alone.
  TDragScrollDirection dir = FDragScrollDir;
  if (OnDragScroll) {
    bool canScroll = true;
    OnDragScroll(&g, g.TopRow(), g.LeftCol(), dir, canScroll);
    // A refusal skips this tick only: the timer runs on and the handler is asked again at the next
    // one.
    if (!canScroll) return;
  }
  if (dir.Contains(dsdUp) && g.TopRow() > g.FixedRows()) g.SetTopRow(g.TopRow() - 1);
  // Stops once the last row is in view: top row 1, 20 visible and 21 rows give 21 < 21, so no step
  // is made.
  if (dir.Contains(dsdDown) && g.TopRow() + g.VisibleRowCount() < g.RowCount()) g.SetTopRow(g.TopRow() + 1);
  if (dir.Contains(dsdLeft) && g.LeftCol() > g.FixedCols()) g.SetLeftCol(g.LeftCol() - 1);
  if (dir.Contains(dsdRight) && g.LeftCol() + g.VisibleColCount() < g.ColCount()) g.SetLeftCol(g.LeftCol() + 1);
}
