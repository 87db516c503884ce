// Scroll-bar styles, scroll hints and synchronous scrolling from the scroll
// messages, and scrolling while something is dragged over the grid, its
// timer fired by hand.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "grid/plusgrid.h"
#include "grid/plusgrid_scrolling.h"
#include "platform/ui/application/forms.h"
#include "platform/ui/controls/extctrls.h"
#include "support/gui/guitest.h"

namespace {

// Gives each test a form with a grid of 20 columns and 40 rows at 400 by 250 pixels, too small to
// show them all, so both directions can scroll. The form and the grid are made anew for each test,
// so no scroll position or option carries over.
class GridScroll : public ::testing::Test {
protected:
  void SetUp() override {
    guitest::EnsureGui();
    Form = new TForm(nullptr);
    Form->SetBounds(0, 0, 600, 400);
    Grid = new TPlusStringGrid(Form);
    Grid->SetParent(Form);
    Grid->SetColCount(20);
    Grid->SetRowCount(40);
    Grid->SetBounds(0, 0, 400, 250);
  }
  void TearDown() override {
    // The form owns the grid and deletes it, so Grid must not be deleted separately.
    delete Form;
    guitest::ProcessEvents();
  }
  // Packs the scroll code into the low word and the thumb position into the high word, as the
  // Windows scroll messages carry them. The tests use 0 for the start of the track and 127 for its
  // end.
  void Scroll(unsigned msg, int code, int pos) { Grid->Perform(msg, MAKEWPARAM(code, pos), 0); }
  TForm* Form = nullptr;
  TPlusStringGrid* Grid = nullptr;
};

TEST_F(GridScroll, DragHeldNearTheTopScrollsUpAfterTheInitialThenEachRepeatDelay) {
  Grid->Scrolling().DragScrollOptions()->SetActive(true);
  Grid->SetTopRow(4);
  // A y of 10 lies inside the top margin, and an x of 200 is far from both sides, so only the
  // upward direction applies.
  Grid->Scrolling().DragScrollOver(200, 10, dsDragEnter);
  TTimer* t = Grid->Scrolling().DragScrollTimer();
  ASSERT_NE(t, nullptr);
  EXPECT_TRUE(t->Active());
  EXPECT_EQ(t->Interval(), 1000u);
  std::vector<int> tops;
  // From row 4 the ticks give 3, 2 and 1. The fourth changes nothing, because row 1 is the first
  // row below the fixed one. The first tick already replaces the initial delay by the repeat
  // delay.
  for (int i = 0; i < 4; ++i) {
    guitest::FireTimer(t);
    tops.push_back(Grid->TopRow());
    EXPECT_EQ(t->Interval(), 250u);
  }
  EXPECT_EQ(tops, (std::vector<int>{3, 2, 1, 1})) << "stops at FixedRows";
  // Moving inside the margin waits the initial delay again.
  Grid->Scrolling().DragScrollOver(210, 12, dsDragMove);
  // The same timer is set back to the initial delay and not replaced, so t stays valid up to here.
  // The next call frees it, and t must not be used after that.
  EXPECT_EQ(Grid->Scrolling().DragScrollTimer(), t);
  EXPECT_EQ(t->Interval(), 1000u);
  // Out of the margins, and leaving, free the timer.
  Grid->Scrolling().DragScrollOver(200, 120, dsDragMove);
  EXPECT_EQ(Grid->Scrolling().DragScrollTimer(), nullptr);
  // A plain move back into the margin is enough to create a timer again; no new enter is needed.
  Grid->Scrolling().DragScrollOver(200, 10, dsDragMove);
  ASSERT_NE(Grid->Scrolling().DragScrollTimer(), nullptr);
  Grid->Scrolling().DragScrollOver(200, 10, dsDragLeave);
  EXPECT_EQ(Grid->Scrolling().DragScrollTimer(), nullptr);
}

TEST_F(GridScroll, MarginsGiveTheDirections) {
  Grid->Scrolling().DragScrollOptions()->SetActive(true);
  // The margins are 50 pixels deep on a 400 by 250 grid. A y of 201 is 49 from the bottom and
  // scrolls, while 200 is exactly 50 away and does not; an x of 351 is likewise 49 from the right
  // edge. Near a corner two directions apply together.
  struct Case {
    int x, y;
    TDragScrollDirection dirs;
  } cases[] = {
      {200, 49, {dsdUp}},   {200, 201, {dsdDown}},  {200, 200, {}},
      {49, 120, {dsdLeft}}, {351, 120, {dsdRight}}, {10, 240, {dsdDown, dsdLeft}},
  };
  for (const Case& c : cases) {
    Grid->Scrolling().DragScrollOver(c.x, c.y, dsDragMove);
    EXPECT_EQ(Grid->Scrolling().DragScrollDirections(), c.dirs) << c.x << ", " << c.y;
    // A timer exists exactly when some direction applies. The case with none comes in the middle
    // of the list, so the timer has to go and then come back.
    EXPECT_EQ(Grid->Scrolling().DragScrollTimer() != nullptr, !c.dirs.Empty());
  }
}

TEST_F(GridScroll, TheHandlerVetoesOrNarrowsEachStep) {
  Grid->Scrolling().DragScrollOptions()->SetActive(true);
  Grid->SetTopRow(5);
  Grid->SetLeftCol(5);
  bool allow = false;
  // The direction and the permission are passed by reference, so the handler can drop one
  // direction and let the other go on.
  Grid->Scrolling().OnDragScroll = [&](TObject*, int, int, TDragScrollDirection& dir, bool& canScroll) {
    canScroll = allow;
    dir.Exclude(dsdUp);
  };
  Grid->Scrolling().DragScrollOver(10, 10, dsDragEnter);  // up and left
  TTimer* t = Grid->Scrolling().DragScrollTimer();
  guitest::FireTimer(t);
  EXPECT_EQ(Grid->TopRow(), 5);
  EXPECT_EQ(Grid->LeftCol(), 5);
  EXPECT_TRUE(t->Active()) << "a veto keeps the timer running";
  // The same timer now passes the handler: up is excluded, so the top row stays at 5, and the left
  // column goes from 5 to 4.
  allow = true;
  guitest::FireTimer(t);
  EXPECT_EQ(Grid->TopRow(), 5) << "the upward step was taken out";
  EXPECT_EQ(Grid->LeftCol(), 4);
  // Switched off: the next tick stops the timer, the next drag-over frees it.
  Grid->Scrolling().DragScrollOptions()->SetActive(false);
  // Stopping does not free the timer, so t may still be read after this tick. Only the drag-over
  // that follows frees it.
  guitest::FireTimer(t);
  EXPECT_FALSE(t->Active());
  Grid->Scrolling().DragScrollOver(10, 10, dsDragMove);
  EXPECT_EQ(Grid->Scrolling().DragScrollTimer(), nullptr);
}

TEST_F(GridScroll, DragScrollOptionsCopyFromTheirOwnClassOnly) {
  TDragScrollOptions a;
  a.SetActive(true);
  a.Delays()->SetInitialDelay(300);
  a.Margins()->SetLeftMargin(7);
  Grid->Scrolling().SetDragScrollOptions(&a);
  EXPECT_TRUE(Grid->Scrolling().DragScrollOptions()->Active());
  EXPECT_EQ(Grid->Scrolling().DragScrollOptions()->Delays()->InitialDelay(), 300);
  // The repeat delay was not set on the source, so 250 here is its default.
  EXPECT_EQ(Grid->Scrolling().DragScrollOptions()->Delays()->RepeatDelay(), 250);
  EXPECT_EQ(Grid->Scrolling().DragScrollOptions()->Margins()->LeftMargin(), 7);
  TDragScrollMargins m;
  // Margins on their own are not a set of options. Assigning them must leave the left margin at 7,
  // and an exception here would fail the test.
  Grid->Scrolling().DragScrollOptions()->Assign(&m);
  EXPECT_EQ(Grid->Scrolling().DragScrollOptions()->Margins()->LeftMargin(), 7);
}

TEST_F(GridScroll, ThumbTrackShowsTheScrollHintWhichTheHandlerMayReplace) {
  Grid->SetFixedCols(2);
  Grid->SetScrollHints(shHorizontal);
  Scroll(WM_HSCROLL, SB_THUMBTRACK, 0);
  EXPECT_TRUE(Grid->Scrolling().ScrollHintShowing());
  // Position 0 stands for the first column that scrolls. With two fixed columns that is column 2,
  // not column 0.
  EXPECT_EQ(Grid->Scrolling().ScrollHintCaption(), "Col : 2");
  Scroll(WM_HSCROLL, SB_ENDSCROLL, 0);
  EXPECT_FALSE(Grid->Scrolling().ScrollHintShowing());
  Scroll(WM_VSCROLL, SB_THUMBTRACK, 0);
  EXPECT_FALSE(Grid->Scrolling().ScrollHintShowing()) << "no vertical hints asked for";

  Grid->SetScrollHints(shBoth);
  // Starts at a value no row has, so the comparison below also proves that the handler was called.
  int asked = -1;
  Grid->OnScrollHint = [&](TObject*, int ARow, std::string& text) {
    asked = ARow;
    text = "Phase " + std::to_string(ARow);
  };
  Scroll(WM_VSCROLL, SB_THUMBTRACK, 127);
  // At the end of the track the hint names the top row that just brings the last row into view,
  // not the last row itself.
  const int last = Grid->RowCount() - Grid->VisibleRowCount();
  EXPECT_EQ(asked, last);
  EXPECT_EQ(Grid->Scrolling().ScrollHintCaption(), "Phase " + std::to_string(last));
}

TEST_F(GridScroll, ScrollSynchFollowsTheThumbWhileDragged) {
  Scroll(WM_VSCROLL, SB_THUMBTRACK, 127);
  EXPECT_EQ(Grid->TopRow(), 1) << "without ScrollSynch the thumb is followed at its release";
  Grid->SetScrollSynch(true);
  // The same message as above, now with the switch on, moves the grid at once to its last possible
  // top row.
  Scroll(WM_VSCROLL, SB_THUMBTRACK, 127);
  EXPECT_EQ(Grid->TopRow(), Grid->MaxTopRow());
  Scroll(WM_HSCROLL, SB_THUMBTRACK, 127);
  EXPECT_EQ(Grid->LeftCol(), Grid->MaxLeftCol());
  Scroll(WM_HSCROLL, SB_THUMBTRACK, 0);
  EXPECT_EQ(Grid->LeftCol(), Grid->FixedCols());
}

TEST_F(GridScroll, FlatBarsTakeTheScrollColourAndWidthAndNormalOnesComeBack) {
  // The track's colour is read from the screen, so the form has to be shown first.
  Form->Show();
  // The width of the normal bar is measured here, not assumed, so the checks hold whatever the
  // system uses.
  const int system = Grid->Width() - Grid->ClientWidth();
  // A point of the vertical bar's track, between the thumb (at the top) and
  // the lower arrow.
  auto track = [&] {
    // The point is worked out anew at each call, because the bar's thickness and with it the
    // client area change during the test.
    return guitest::ShownPixel(Grid, Grid->ClientWidth() + Grid->BarThickness(SB_VERT) / 2,
                               Grid->ClientHeight() - Grid->BarThickness(SB_VERT) - 12);
  };
  Grid->SetScrollColor(clRed);  // kept for when the bars turn flat
  Grid->SetScrollWidth(24);
  // The width of 24 is stored as well but has no effect on normal bars, so the client area still
  // gives up only the system's width.
  EXPECT_EQ(Grid->ClientWidth(), 400 - system);
  EXPECT_NE(track(), clRed);
  struct TCase {
    TScrollType Type;
    int Style;
  };
  // The second case switches straight from one flat style to the other, without going back to
  // normal bars in between.
  for (TCase c : {TCase{ssFlat, FSB_FLAT_MODE}, TCase{ssEncarta, FSB_ENCARTA_MODE}}) {
    Grid->Scrolling().SetScrollType(c.Type);
    EXPECT_TRUE(Grid->Scrolling().FlatScrollInitialised());
    EXPECT_EQ(Grid->FlatBarStyle(SB_VERT), c.Style);
    EXPECT_EQ(Grid->FlatBarStyle(SB_HORZ), c.Style);
    EXPECT_EQ(Grid->ClientWidth(), 400 - 24);
    EXPECT_EQ(Grid->ClientHeight(), 250 - 24);
    EXPECT_EQ(track(), clRed) << c.Type;
  }
  Grid->SetScrollColor(clNone);  // leaves the bars' colour as it was
  EXPECT_EQ(track(), clRed);
  Grid->SetScrollColor(clLime);
  EXPECT_EQ(track(), clLime);
  Grid->SetScrollWidth(30);
  EXPECT_EQ(Grid->ClientWidth(), 400 - 30);

  Grid->Scrolling().SetScrollType(ssNormal);
  EXPECT_FALSE(Grid->Scrolling().FlatScrollInitialised());
  EXPECT_EQ(Grid->ClientWidth(), 400 - system);
  EXPECT_NE(track(), clLime);
  // Back on normal bars, a thumb released at the end of the track must still reach the last
  // possible left column.
  Scroll(WM_HSCROLL, SB_THUMBPOSITION, 127);
  EXPECT_EQ(Grid->LeftCol(), Grid->MaxLeftCol());
}

TEST_F(GridScroll, AlwaysShownBarsAreDisabledWhileEverythingFits) {
  // Three columns and four rows fit into the grid, so neither bar is needed; the assertion makes
  // sure of this before one is forced to stay.
  Grid->SetColCount(3);
  Grid->SetRowCount(4);
  ASSERT_FALSE(Grid->ScrollBarVisible(SB_VERT));
  Grid->Scrolling().SetScrollBarAlways(saVert);
  EXPECT_TRUE(Grid->ScrollBarVisible(SB_VERT));
  EXPECT_FALSE(Grid->ScrollBarEnabled(SB_VERT));
  EXPECT_FALSE(Grid->ScrollBarVisible(SB_HORZ));
  EXPECT_EQ(Grid->ClientWidth(), 400 - GetSystemMetrics(SM_CXVSCROLL)) << "the kept bar takes its room";
  Grid->SetRowCount(40);
  EXPECT_TRUE(Grid->ScrollBarVisible(SB_VERT));
  EXPECT_TRUE(Grid->ScrollBarEnabled(SB_VERT)) << "enabled once the rows do not fit";
  Grid->SetRowCount(4);
  EXPECT_FALSE(Grid->ScrollBarEnabled(SB_VERT));
  // The setting replaces the earlier one: asking for the horizontal bar lets the vertical one go
  // again, since the rows still fit.
  Grid->Scrolling().SetScrollBarAlways(saHorz);
  EXPECT_FALSE(Grid->ScrollBarVisible(SB_VERT));
  EXPECT_TRUE(Grid->ScrollBarVisible(SB_HORZ));
  EXPECT_FALSE(Grid->ScrollBarEnabled(SB_HORZ));
  Grid->Scrolling().SetScrollBarAlways(saNone);
  EXPECT_FALSE(Grid->ScrollBarVisible(SB_VERT));
  EXPECT_FALSE(Grid->ScrollBarVisible(SB_HORZ));
  // A grid without the bar keeps none.
  Grid->SetScrollBars(ssHorizontal);
  Grid->Scrolling().SetScrollBarAlways(saBoth);
  EXPECT_FALSE(Grid->ScrollBarVisible(SB_VERT));
  EXPECT_TRUE(Grid->ScrollBarVisible(SB_HORZ));
}

TEST_F(GridScroll, CellControlsFollowTheirCellsAndHideOutOfView) {
  auto* edit = new TPanel(Form);
  edit->SetParent(Grid);
  Grid->ControlList()->Add(2, 3, edit);
  // The first placement is asked for by hand. After that, changing the top row or the left column
  // moves and hides the control by itself.
  Grid->RepositionCellControls();
  const TRect r = Grid->CellRect(2, 3);
  EXPECT_TRUE(edit->Visible());
  EXPECT_EQ(edit->BoundsRect(), r);
  Grid->SetTopRow(10);
  EXPECT_FALSE(edit->Visible()) << "scrolled out of view";
  // With row 2 on top, row 3 stands elsewhere than at the start, so the bounds are compared with a
  // freshly read cell rectangle and not with r.
  Grid->SetTopRow(2);
  EXPECT_TRUE(edit->Visible());
  EXPECT_EQ(edit->BoundsRect(), Grid->CellRect(2, 3));
  Grid->SetLeftCol(8);
  EXPECT_FALSE(edit->Visible());
}

TEST_F(GridScroll, ProportionalThumbsShowTheShareInView) {
  // Equal widths make the shares below easy to work out: each column takes 64 pixels plus a line
  // of 1.
  for (int c = 0; c < Grid->ColCount(); ++c) Grid->SetColWidths(c, 64);
  EXPECT_EQ(Grid->ScrollPage(SB_HORZ), 0);
  // The switch only stores: the thumbs follow at the next count change,
  // resize or button release.
  Grid->Scrolling().SetScrollProportional(true);
  EXPECT_EQ(Grid->ScrollPage(SB_HORZ), 0);
  EXPECT_EQ(Grid->ScrollPage(SB_VERT), 0);
  Grid->SetBounds(0, 0, 400, 260);  // a resize brings them
  // Shown 400 - 66 of 1 + 19 * 65 pixels: E = 0.2702, max = Trunc(127.27 / 0.7298) = 174.
  EXPECT_EQ(Grid->ScrollPage(SB_HORZ), 174 - 126);
  Grid->SetColCount(10);
  // Nine scrolling columns take 1 + 9 * 65 = 586 pixels, of which 334 are shown. The share is
  // 0.57, the range becomes 127.57 / 0.43, cut to 296, and the page is 296 - 126 = 170.
  EXPECT_EQ(Grid->ScrollPage(SB_HORZ), static_cast<int>((334.0f / 586 + 127) / (1 - 334.0f / 586)) - 126);
  const int page = Grid->ScrollPage(SB_HORZ);
  // Three scrolling columns take 196 pixels, less than the 334 available. There is no share to
  // show, so the page stays at its last value.
  Grid->SetColCount(4);  // everything fits: the thumb is left alone
  EXPECT_EQ(Grid->ScrollPage(SB_HORZ), page);
  const int vertical = Grid->ScrollPage(SB_VERT);
  EXPECT_GT(vertical, 0);
  // Switched off on normal bars the thumbs stay as they are, and no longer follow.
  Grid->Scrolling().SetScrollProportional(false);
  EXPECT_EQ(Grid->ScrollPage(SB_HORZ), page);
  EXPECT_EQ(Grid->ScrollPage(SB_VERT), vertical);
  Grid->SetColCount(20);
  EXPECT_EQ(Grid->ScrollPage(SB_HORZ), page);
}

TEST(GridFlatThumb, MapsOntoTheTrackAndKeepsAPositionWithNoTrack) {
  struct Case {
    int pos, visible, cols, expected;
  } cases[] = {
      {0, 5, 20, 0},    {48, 5, 20, 64},   // P = 32: 48 * 127 / 96 = 63.5, to even
      {96, 5, 20, 127}, {60, 20, 20, 60},  // P = 128: no track, kept
      {60, 40, 20, 60},                    // more visible than there are
      {60, 5, 0, 60},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TGridScrolling::FlatThumbPosition(c.pos, c.visible, c.cols), c.expected)
        << c.pos << " " << c.visible << "/" << c.cols;
}

}  // namespace
