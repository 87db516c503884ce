// Mouse movement over the grid, the wheel, Ctrl+wheel zoom and panning with
// the middle button, driven by input through the window system.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "grid/plusgrid.h"
#include "grid/plusgrid_hints.h"
#include "grid/plusgrid_panning.h"
#include "grid/plusgrid_sort.h"
#include "grid/support/grid_objects.h"
#include "platform/gfx/bitmap.h"
#include "platform/ui/application/forms.h"
#include "platform/ui/menus/menuloop.h"
#include "support/gui/guitest.h"

namespace {

// The tests run on this subclass, so that calls to the virtual WheelScrolled can be checked. It
// adds no behaviour of its own beyond keeping the deltas in the order they came.
class WheelRecorder : public TPlusStringGrid {
public:
  using TPlusStringGrid::TPlusStringGrid;
  // Does not call the base method. An empty list afterwards means that no scroll was reported,
  // which two tests rely on.
  void WheelScrolled(int Delta) override { Scrolled.push_back(Delta); }
  std::vector<int> Scrolled;
};

// Each test gets a new form and grid. Expected numbers follow from the 5 columns and 30 rows set
// here: the last column is 4 and the last row 29, with row 0 and column 0 as headers.
class GridMouseMove : public ::testing::Test {
protected:
  void SetUp() override {
    guitest::EnsureGui();
    Form = new TForm(nullptr);
    Form->SetBounds(0, 0, 600, 400);
    // The form is both owner and parent, and TearDown deletes just the form, so a test must not
    // delete the grid itself.
    Grid = new WheelRecorder(Form);
    Grid->SetParent(Form);
    Grid->SetColCount(5);
    Grid->SetRowCount(30);
    Grid->SetBounds(0, 0, 400, 250);
    Grid->SetLook(glStandard);
    // Fixes the lines per notch, so that results such as 5 to 9 or top row 1 to 4 do not depend on
    // the machine.
    Grid->SetWheelLines(3);
  }
  void TearDown() override {
    delete Form;
    // Runs after the delete, so that events still queued are handled before the next test builds
    // its form.
    guitest::ProcessEvents();
  }
  // The point inside a cell, 5 pixels from its top-left corner.
  TPoint In(int col, int row) const {
    // Worked out from the current layout at each call. A point kept from before a scroll or a
    // change of size may lie in another cell.
    const TRect r = Grid->CellRect(col, row);
    return TPoint{r.Left + 5, r.Top + 5};
  }
  TForm* Form = nullptr;
  WheelRecorder* Grid = nullptr;
};

// The reported delta is the grid's own move without the platform's extra row: from 5 with
// increment 2 the row ends at 8 but 2 is reported. At the end the delta is what was really moved:
// from 28 it is 1, not 2.
TEST_F(GridMouseMove, WheelMovesTheIncrementThenThePlatformStepOneMore) {
  struct Case {
    int increment, notches, from, expected;
    std::vector<int> scrolled;
  } cases[] = {
      {2, -1, 5, 8, {2}},    // towards the user: 5 + 2, then one more
      {0, -1, 5, 9, {}},     // the system's 3 lines, then one more; no report
      {2, 1, 8, 5, {-2}},    // away from the user
      {2, -1, 28, 29, {1}},  // stops at the last row
  };
  for (const Case& c : cases) {
    Grid->MouseActions()->SetWheelIncrement(c.increment);
    Grid->SetCurrentRow(c.from);
    // The cases share one grid, so reports of the case before must go first.
    Grid->Scrolled.clear();
    // Taken after the row is set, because making row 28 current can scroll the view.
    const TPoint p = In(2, Grid->Row());
    guitest::Wheel(Grid, c.notches, p.X, p.Y);
    EXPECT_EQ(Grid->Row(), c.expected) << "increment " << c.increment << " from " << c.from;
    EXPECT_EQ(Grid->Scrolled, c.scrolled);
  }
}

TEST_F(GridMouseMove, WheelDoesNothingWithFixedRowAlwaysAndOneRow) {
  int platformSteps = 0;
  Grid->OnMouseWheelDown = [&](TObject*, TShiftState, TPoint, bool&) { ++platformSteps; };
  Grid->SetFixedRowAlways(true);
  Grid->SetRowCount(1);
  int changes = 0;
  // Attached after the row count is cut to one, so a selection change caused by the shrinking
  // itself would not be counted.
  Grid->OnSelectionChanged = [&](TObject*, int, int, int, int) { ++changes; };
  guitest::Wheel(Grid, -1, 50, 10);
  EXPECT_EQ(platformSteps, 0) << "the message goes no further";
  EXPECT_EQ(changes, 0);
  // The counter check: the same notch at the same point reaches the handler once there are more
  // rows, so the zero above came from the single row and not from a handler that is never called.
  Grid->SetRowCount(4);
  guitest::Wheel(Grid, -1, 50, 10);
  EXPECT_EQ(platformSteps, 1);
}

// The report meant here is the OnMouseWheelDown event. WheelScrolled, which tells of rows moved,
// must stay silent.
TEST_F(GridMouseMove, WheelSwitchedOffMovesNothingButStillReports) {
  int reported = 0;
  Grid->OnMouseWheelDown = [&](TObject*, TShiftState, TPoint, bool&) { ++reported; };
  Grid->SetEnableWheel(false);
  // A non-zero increment makes the check count: with the wheel on, this notch would take row 5 to
  // 8.
  Grid->MouseActions()->SetWheelIncrement(2);
  Grid->SetCurrentRow(5);
  guitest::Wheel(Grid, -1, 50, 50);
  EXPECT_EQ(Grid->Row(), 5);
  EXPECT_EQ(Grid->TopRow(), 1);
  EXPECT_EQ(reported, 1);
  EXPECT_TRUE(Grid->Scrolled.empty());
}

// A notch towards the user adds 3 pixels to column widths and row heights alike, and one away
// takes 3 off. The total is held between -9 and 9, so the fourth notch changes nothing.
TEST_F(GridMouseMove, CtrlWheelZoomsThreeNotchesEachWayAtMost) {
  Grid->SetCurrentRow(5);
  const int width = Grid->ColWidths(1), height = Grid->RowHeights(1);
  std::vector<int> totals;
  for (int i = 0; i < 4; ++i) {
    guitest::Wheel(Grid, -1, 50, 50, TShiftState{ssCtrl});
    totals.push_back(Grid->ZoomTotal());
  }
  EXPECT_EQ(totals, (std::vector<int>{3, 6, 9, 9}));
  EXPECT_EQ(Grid->ColWidths(1), width + 9);
  EXPECT_EQ(Grid->RowHeights(1), height + 9);
  EXPECT_EQ(Grid->Row(), 5) << "zooming moves no row";
  totals.clear();
  // Six notches lead from 9 down to -9 (6, 3, 0, -3, -6, -9); the last two must be held at the
  // limit.
  for (int i = 0; i < 8; ++i) {
    guitest::Wheel(Grid, 1, 50, 50, TShiftState{ssCtrl});
    totals.push_back(Grid->ZoomTotal());
  }
  EXPECT_EQ(totals.back(), -9);
  EXPECT_EQ(Grid->ColWidths(1), width - 9);
  Grid->SetIntelliZoom(false);
  guitest::Wheel(Grid, 1, 50, 50, TShiftState{ssCtrl});
  EXPECT_EQ(Grid->ZoomTotal(), -9);
}

// One notch scrolls by the 3 wheel lines, so the top row goes from 1 to 4 and back. Row 2 stays
// current even while it is scrolled out above the view.
TEST_F(GridMouseMove, ScrollWheelActionMovesTheViewNotTheCell) {
  Grid->MouseActions()->SetWheelAction(waScroll);
  Grid->SetCurrentRow(2);
  guitest::Wheel(Grid, -1, 50, 50);
  EXPECT_EQ(Grid->TopRow(), 4);
  EXPECT_EQ(Grid->Row(), 2);
  guitest::Wheel(Grid, 1, 50, 50);
  EXPECT_EQ(Grid->TopRow(), 1);
}

TEST_F(GridMouseMove, FixedColumnBorderOfferedWithinTwoPixels) {
  Grid->MouseActions()->SetSizeFixedCol(true);
  // The far edge of the grid line after the fixed column. With a width of 64 and a line of 1 it
  // would be 65, and the border would be offered from 63 to 67.
  const int border = Grid->ColWidths(0) + Grid->GridLineWidth();
  struct Case {
    int x;
    bool offered;
  } cases[] = {{border - 3, false}, {border - 2, true}, {border, true}, {border + 2, true}, {border + 3, false}};
  for (const Case& c : cases) {
    guitest::MouseMove(Grid, c.x, In(1, 3).Y);
    EXPECT_EQ(Grid->FixedColSizingOffered(), c.offered) << "x " << c.x;
    // The index is -1 when no border is near, since 0 is a real column.
    EXPECT_EQ(Grid->FixedColSizingIndex(), c.offered ? 0 : -1);
    EXPECT_EQ(Grid->Cursor(), c.offered ? crHSplit : crDefault);
  }
  // The list must end as exactly one 0: a single mouse move asks the application once, with the
  // index of the column to be sized.
  std::vector<int> asked;
  Grid->OnColumnSize = [&](TObject*, int ACol, bool& Allow) {
    asked.push_back(ACol);
    Allow = false;
  };
  guitest::MouseMove(Grid, border - 1, In(1, 3).Y);
  EXPECT_EQ(asked, std::vector<int>{0});
  EXPECT_FALSE(Grid->FixedColSizingOffered()) << "refused by the application";
  // Without the handler the refusal can no longer be the cause, so what follows tests the option
  // alone. The index and the offer are separate states: the index may be 0 while nothing is
  // offered.
  Grid->OnColumnSize = nullptr;
  Grid->MouseActions()->SetSizeFixedCol(false);
  guitest::MouseMove(Grid, border - 1, In(1, 3).Y);
  EXPECT_EQ(Grid->FixedColSizingIndex(), 0) << "the border is still noted";
  EXPECT_FALSE(Grid->FixedColSizingOffered());

  // Fixed rows likewise, along y.
  Grid->MouseActions()->SetSizeFixedRow(true);
  const int bottom = Grid->RowHeights(0) + Grid->GridLineWidth();
  guitest::MouseMove(Grid, In(2, 0).X, bottom - 2);
  EXPECT_TRUE(Grid->FixedRowSizingOffered());
  EXPECT_EQ(Grid->Cursor(), crVSplit);
  guitest::MouseMove(Grid, In(2, 0).X, bottom - 3);
  EXPECT_FALSE(Grid->FixedRowSizingOffered());
}

// The split cursor promises what a press does: a line the application
// refuses to size shows none.
TEST_F(GridMouseMove, RefusedBordersShowNoSplitCursor) {
  // The options are changed on a copy and set back whole, which keeps those already on.
  TGridOptions o = Grid->Options();
  Grid->SetOptions(o.Include(goColSizing).Include(goRowSizing));
  const TRect c1 = Grid->CellRect(1, 0), r2 = Grid->CellRect(0, 2);
  struct Case {
    const char* what;
    bool cols, allow;
    TCursor shown;
  } cases[] = {
      {"column allowed", true, true, crHSplit},
      {"column refused", true, false, crDefault},
      {"row allowed", false, true, crVSplit},
      {"row refused", false, false, crDefault},
  };
  for (const Case& k : cases) {
    std::vector<int> asked;
    auto ask = [&](TObject*, int Index, bool& Allow) {
      asked.push_back(Index);
      Allow = k.allow;
    };
    // One event gets the handler and the other is cleared, in each round before the mouse moves,
    // because the handler refers to locals of that round.
    Grid->OnColumnSize = k.cols ? TColumnSizeEvent(ask) : nullptr;
    Grid->OnRowSize = k.cols ? nullptr : TRowSizeEvent(ask);
    // Takes the pointer away from the lines first, so that each case comes to its border anew
    // instead of resting where the last one ended.
    guitest::MouseMove(Grid, 200, 200);
    if (k.cols) guitest::MouseMove(Grid, c1.Right - 1, c1.Top + 5);
    else guitest::MouseMove(Grid, r2.Left + 5, r2.Bottom - 1);
    EXPECT_EQ(Grid->Cursor(), k.shown) << k.what;
    // One question per case, with index 1 for the column or 2 for the row. The move to the middle
    // of the grid must therefore not ask.
    EXPECT_EQ(asked, std::vector<int>{k.cols ? 1 : 2}) << k.what;
  }
}

// Sizing is begun and ended by direct calls here; the size hint tests go through real presses.
// While it runs just the guide line follows the mouse, and the width is set at the end.
TEST_F(GridMouseMove, SizingAFixedColumnDrawsItsGuideLineAndSetsTheWidth) {
  Grid->MouseActions()->SetSizeFixedCol(true);
  const int border = Grid->ColWidths(0) + Grid->GridLineWidth();
  guitest::MouseMove(Grid, border - 1, In(1, 3).Y);
  Grid->BeginFixedLineSizing(true);
  ASSERT_TRUE(Grid->FixedLineSizing());
  guitest::MouseMove(Grid, 120, In(1, 3).Y, TShiftState{ssLeft});
  EXPECT_EQ(Grid->FixedSizingLinePos(), 120);
  guitest::ProcessEvents();
  // border - 1 is the old width, as the grid line is 1 pixel wide.
  EXPECT_EQ(Grid->ColWidths(0), border - 1) << "nothing sized before the end";
  Grid->EndFixedLineSizing(true);
  // The line's x is where the border goes, so the width is 120 less the 1 pixel of grid line.
  EXPECT_EQ(Grid->ColWidths(0), 119);
  EXPECT_EQ(Grid->FixedSizingLinePos(), -1);
}

TEST_F(GridMouseMove, ListViewLookTracksTheHotCellUntilTheMouseLeaves) {
  Grid->SetLook(glListView);
  guitest::MouseMove(Grid, In(2, 0).X, In(2, 0).Y);
  EXPECT_EQ(Grid->HotCell(), (TPoint{2, 0}));
  guitest::MouseMove(Grid, In(3, 2).X, In(3, 2).Y);
  EXPECT_EQ(Grid->HotCell(), (TPoint{3, 2}));
  guitest::MouseLeave(Grid);
  // (-1, -1) means no hot cell; (0, 0) could not serve, as it is the corner cell.
  EXPECT_EQ(Grid->HotCell(), (TPoint{-1, -1}));
}

TEST_F(GridMouseMove, UrlCellsShowTheHandAndLeavingThemRestoresTheUserCursor) {
  // A cursor other than the default, so that going back to crDefault instead of the user's own
  // would fail the test.
  Grid->SetCursor(crCross);
  Grid->SetCells(1, 2, "http://example.org/a");
  Grid->SetCells(2, 2, "plain");
  guitest::MouseMove(Grid, In(1, 2).X, In(1, 2).Y);
  EXPECT_EQ(Grid->Cursor(), crCross) << "URLShow off";
  Grid->SetURLShow(true);
  // One pixel further on, so that the pointer really moves after the option is switched on.
  guitest::MouseMove(Grid, In(1, 2).X + 1, In(1, 2).Y);
  EXPECT_EQ(Grid->Cursor(), crHandPoint);
  guitest::MouseMove(Grid, In(2, 2).X, In(2, 2).Y);
  EXPECT_EQ(Grid->Cursor(), crCross);
}

TEST_F(GridMouseMove, AnchorsAreEnteredAndLeftOnceEach) {
  // Wide enough that 190 pixels from the left is still in the cell but past the link's text. The
  // anchor is thus left without leaving the cell.
  Grid->SetColWidths(1, 200);
  Grid->SetCells(1, 2, "<a href=\"CELL://R5C2\">go to the fifth row</a>");
  std::vector<std::string> events;
  // The event passes the row before the column, while the recorded text puts the column first.
  Grid->OnAnchorEnter = [&](TObject*, int ARow, int ACol, const std::string& a) {
    events.push_back("enter " + std::to_string(ACol) + "," + std::to_string(ARow) + " " + a);
  };
  Grid->OnAnchorExit = [&](TObject*, int, int, const std::string& a) { events.push_back("exit [" + a + "]"); };
  const TRect r = Grid->CellRect(1, 2);
  guitest::MouseMove(Grid, r.Left + 12, r.Top + 9);
  guitest::MouseMove(Grid, r.Left + 20, r.Top + 9);
  EXPECT_EQ(Grid->Cursor(), crHandPoint);
  EXPECT_EQ(Grid->LastAnchor(), "CELL://R5C2");
  guitest::MouseMove(Grid, r.Left + 190, r.Top + 9);
  EXPECT_EQ(Grid->Cursor(), crDefault);
  // The second move inside the link adds no second enter, and the exit event passes an empty
  // anchor.
  EXPECT_EQ(events, (std::vector<std::string>{"enter 1,2 CELL://R5C2", "exit []"}));
}

TEST_F(GridMouseMove, DraggingDownTheRowHeadersSelectsWholeRows) {
  Grid->MouseActions()->SetRowSelect(true);
  guitest::MouseMove(Grid, In(0, 3).X, In(0, 3).Y);
  EXPECT_EQ(Grid->PointerMode(), TPlusStringGrid::pmRowSelect);
  // The -1 fills the coordinate the drag does not use: the column when rows are selected, the row
  // when columns are.
  Grid->BeginLineDragSelect(CellOfGrid(-1, 3));
  guitest::MouseMove(Grid, In(0, 6).X, In(0, 6).Y, TShiftState{ssLeft});
  EXPECT_EQ(Grid->Selection(), (TGridRect{1, 3, 4, 6}));
  guitest::MouseMove(Grid, In(0, 2).X, In(0, 2).Y, TShiftState{ssLeft});
  // The row where the drag began stays in the selection: going from row 6 up past it to row 2
  // turns rows 3 to 6 into rows 2 to 3.
  EXPECT_EQ(Grid->Selection(), (TGridRect{1, 2, 4, 3}));
  Grid->EndLineDragSelect();

  Grid->MouseActions()->SetColSelect(true);
  guitest::MouseMove(Grid, In(2, 0).X + 10, In(2, 0).Y);
  EXPECT_EQ(Grid->PointerMode(), TPlusStringGrid::pmColSelect);
  Grid->BeginLineDragSelect(CellOfGrid(2, -1));
  guitest::MouseMove(Grid, In(4, 0).X, In(4, 0).Y, TShiftState{ssLeft});
  // Down to row 29, the last one, and not just to the last row in view.
  EXPECT_EQ(Grid->Selection(), (TGridRect{2, 1, 4, 29}));
  Grid->EndLineDragSelect();
  guitest::MouseMove(Grid, In(2, 5).X, In(2, 5).Y);
  EXPECT_EQ(Grid->PointerMode(), TPlusStringGrid::pmNone);
}

TEST_F(GridMouseMove, ThePointerShowsWhatAPressWouldSelect) {
  Grid->MouseActions()->SetRowSelect(true);
  Grid->MouseActions()->SetColSelect(true);
  Grid->MouseActions()->SetAllSelect(true);
  Grid->SetSelectionRectangle(true);
  Grid->SetSelectionResizer(true);
  Grid->SetSelection(TGridRect{2, 2, 2, 2});
  const TRect handle = Grid->CellRect(2, 2);
  const int headerBottom = Grid->RowHeights(0) + Grid->GridLineWidth();
  const struct {
    const char* where;
    TPoint at;
    bool sizeFixedRow;
    TCursor cursor;
  } cases[] = {
      {"row header", In(0, 5), false, TPlusStringGrid::kRowSelectCursor},
      {"column header", In(3, 0), false, TPlusStringGrid::kColSelectCursor},
      {"corner", In(0, 0), false, TPlusStringGrid::kSelectAllCursor},
      {"selection handle", TPoint{handle.Right - 2, handle.Bottom - 2}, false, TPlusStringGrid::kSelectAllCursor},
      {"normal cell", In(3, 5), false, crDefault},
      // A fixed row's border that a press would size shows its split cursor
      // over the column header's own.
      {"fixed row border", TPoint{In(3, 0).X, headerBottom - 1}, true, crVSplit},
  };
  for (const auto& c : cases) {
    // Set anew in each round, so that the fixed row's border counts in the last case alone.
    Grid->MouseActions()->SetSizeFixedRow(c.sizeFixedRow);
    guitest::MouseMove(Grid, c.at.X, c.at.Y);
    EXPECT_EQ(Grid->Cursor(), c.cursor) << c.where;
  }

  // A cursor set by the application ends the column-select mode at once:
  // the press that follows selects no column.
  Grid->MouseActions()->SetSizeFixedRow(false);
  const TGridRect column{3, 1, 3, 29};
  // The first round shows that the press does select column 3; without it, the second round could
  // pass with a press that never selects anything.
  for (const bool setCursor : {false, true}) {
    // The first round leaves column 3 selected, so the selection must be put back or the second
    // comparison would find it already there.
    Grid->SetSelection(TGridRect{2, 2, 2, 2});
    guitest::MouseMove(Grid, In(3, 0).X, In(3, 0).Y);
    ASSERT_EQ(Grid->PointerMode(), TPlusStringGrid::pmColSelect);
    if (setCursor) {
      Grid->SetCursor(crCross);
      EXPECT_EQ(Grid->PointerMode(), TPlusStringGrid::pmNone);
      EXPECT_EQ(Grid->Cursor(), crCross);
    }
    guitest::MouseDown(Grid, mbLeft, In(3, 0).X, In(3, 0).Y);
    guitest::MouseUp(Grid, mbLeft, In(3, 0).X, In(3, 0).Y);
    EXPECT_EQ(Grid->Selection() == column, !setCursor) << "cursor set " << setCursor;
  }
}

// The handle belongs to the cell at the lower right of the selection, here column 2, row 4. It
// reaches 6 pixels in from the right and bottom edges; 7 pixels along either axis is outside.
TEST_F(GridMouseMove, TheSelectionsCornerIsItsResizeHandle) {
  Grid->SetSelection(TGridRect{1, 2, 2, 4});
  const TRect r = Grid->CellRect(2, 4);
  guitest::MouseMove(Grid, r.Right - 3, r.Bottom - 3);
  EXPECT_EQ(Grid->PointerMode(), TPlusStringGrid::pmNone) << "no resizer";
  Grid->SetSelectionRectangle(true);
  Grid->SetSelectionResizer(true);
  struct Case {
    int dx, dy;
    bool handle;
  } cases[] = {{-1, -1, true}, {-6, -6, true}, {-7, -1, false}, {-1, -7, false}};
  for (const Case& c : cases) {
    guitest::MouseMove(Grid, r.Right + c.dx, r.Bottom + c.dy);
    EXPECT_EQ(Grid->PointerMode() == TPlusStringGrid::pmSelectionResize, c.handle) << c.dx << ", " << c.dy;
  }
}

TEST_F(GridMouseMove, MiddleButtonPansOutsideTheDeadZoneUntilAnotherPress) {
  Grid->SetCurrentRow(5);
  guitest::MouseDown(Grid, mbMiddle, 100, 100);
  ASSERT_TRUE(Grid->Panning().Active());
  EXPECT_EQ(Grid->Panning().PanOrigin(), (TPoint{100, 100}));
  const auto timers = RunningWindowTimers();
  EXPECT_TRUE(std::any_of(timers.begin(), timers.end(),
                          [](const TWindowTimer& t) { return t.Id == TGridPanning::kPanTimerId && t.Interval == 10; }));
  FireWindowTimers();  // the tick steps towards wherever the pointer is
  EXPECT_TRUE(Grid->Panning().Active());
  // The tick used the real pointer position, so the row may have moved. It is set again before the
  // exact steps.
  Grid->SetCurrentRow(5);
  // PanStep gets its point directly, which makes the steps independent of timer and pointer.
  // Measured from the origin at y 100, 5 pixels rest and 6 move.
  Grid->Panning().PanStep(TPoint{100, 105});
  EXPECT_EQ(Grid->Row(), 5) << "5 pixels below rests";
  Grid->Panning().PanStep(TPoint{100, 106});
  Grid->Panning().PanStep(TPoint{100, 106});
  EXPECT_EQ(Grid->Row(), 7) << "one row a tick";
  const int col = Grid->Col();
  Grid->Panning().PanStep(TPoint{300, 100});
  EXPECT_EQ(Grid->Col(), col) << "vertical panning leaves the column";
  guitest::MouseDown(Grid, mbLeft, 100, 100);
  EXPECT_FALSE(Grid->Panning().Active());
  const auto after = RunningWindowTimers();
  EXPECT_FALSE(
      std::any_of(after.begin(), after.end(), [](const TWindowTimer& t) { return t.Id == TGridPanning::kPanTimerId; }));
  guitest::MouseUp(Grid, mbLeft, 100, 100);

  Grid->SetIntelliPan(ipHorizontal);
  guitest::MouseDown(Grid, mbMiddle, 100, 100);
  ASSERT_TRUE(Grid->Panning().Active());
  const int row = Grid->Row();
  Grid->Panning().PanStep(TPoint{120, 150});
  EXPECT_EQ(Grid->Row(), row);
  // 20 pixels to the right move a single column, and the minimum covers the case where the column
  // is already the last. The 50 pixels down are ignored, as panning is horizontal.
  EXPECT_EQ(Grid->Col(), std::min(col + 1, Grid->ColCount() - 1));
  // Escape is the second way to end panning, besides another mouse press.
  guitest::Key(Grid, VK_ESCAPE);
  EXPECT_FALSE(Grid->Panning().Active());
  Grid->SetIntelliPan(ipNone);
  guitest::MouseDown(Grid, mbMiddle, 100, 100);
  EXPECT_FALSE(Grid->Panning().Active());
  guitest::MouseUp(Grid, mbMiddle, 100, 100);
}

// Each way the view pans has its own cursor, 8000 at rest to 8008.
TEST_F(GridMouseMove, PanningShowsOneCursorForEachWay) {
  Grid->SetIntelliPan(ipBoth);
  // Nine columns, so that column 4 has room on both sides.
  Grid->SetColCount(9);
  guitest::MouseDown(Grid, mbMiddle, 150, 100);
  // Panning outlasts the release of the button; a second click with it, further down, ends it.
  guitest::MouseUp(Grid, mbMiddle, 150, 100);
  ASSERT_TRUE(Grid->Panning().Active());
  EXPECT_EQ(Grid->Cursor(), 8000);
  struct Case {
    int dx, dy;
    TCursor Cursor;
  };
  const Case cases[] = {{0, 0, 8000},    {0, 20, 8001},    {-20, 0, 8002}, {20, 0, 8003},  {0, -20, 8004},
                        {20, -20, 8005}, {-20, -20, 8006}, {20, 20, 8007}, {-20, 20, 8008}};
  for (const Case& c : cases) {
    // Put back for each case, since the step before moved the cell. Row 10 and column 4 leave room
    // every way.
    Grid->SetCol(4);
    Grid->SetCurrentRow(10);
    Grid->Panning().PanStep(TPoint{150 + c.dx, 100 + c.dy});
    EXPECT_EQ(Grid->Cursor(), c.Cursor) << c.dx << ", " << c.dy;
  }
  guitest::MouseDown(Grid, mbMiddle, 150, 100);
  guitest::MouseUp(Grid, mbMiddle, 150, 100);
  EXPECT_FALSE(Grid->Panning().Active());
  EXPECT_EQ(Grid->Cursor(), crDefault);
  // Nine shapes, none like another.
  std::vector<std::vector<TColor>> shapes;
  for (int id = 8000; id <= 8008; ++id) {
    const TBitmap* image = nullptr;
    TPoint hot;
    ASSERT_TRUE(Screen->CustomCursor(id, image, hot)) << id;
    std::vector<TColor> pixels;
    for (int y = 0; y < image->Height(); ++y)
      for (int x = 0; x < image->Width(); ++x) pixels.push_back(const_cast<TBitmap*>(image)->Canvas()->Pixels(x, y));
    // The pixels are laid out row by row in one vector, so two shapes are the same when their
    // vectors are equal.
    EXPECT_EQ(std::count(shapes.begin(), shapes.end(), pixels), 0) << id;
    shapes.push_back(pixels);
  }
}

// The origin's glyph (26 x 26, its background white) shows arrow heads the
// ways the view may pan.
TEST_F(GridMouseMove, PanningDrawsTheOriginGlyphForItsWays) {
  // The form must be shown, as the checks read pixels from the drawn surface.
  Form->Show();
  struct Case {
    TIntelliPan Ways;
    bool Vertical, Horizontal;
  };
  const TPoint o{120, 90};
  for (const Case& c : {Case{ipVertical, true, false}, Case{ipHorizontal, false, true}, Case{ipBoth, true, true}}) {
    SCOPED_TRACE(c.Ways);
    Grid->SetIntelliPan(c.Ways);
    guitest::MouseDown(Grid, mbMiddle, o.X, o.Y);
    guitest::MouseUp(Grid, mbMiddle, o.X, o.Y);
    ASSERT_TRUE(Grid->Panning().Active());
    Grid->Invalidate();
    // Offsets count from the press point, which is the glyph's top-left corner and not its middle;
    // the dot is therefore found at (12, 12). The pixel is read at the time of the call.
    auto at = [&](int x, int y) { return guitest::SurfacePixel(Grid, o.X + x, o.Y + y); };
    EXPECT_EQ(at(0, 0), clWhite) << "the corner is background";
    EXPECT_EQ(at(12, 12), clBlack) << "the dot";
    // Compared with the flag, so a head for a way that is not allowed fails as much as a missing
    // one.
    EXPECT_EQ(at(12, 4) == clBlack, c.Vertical) << "the head upwards";
    EXPECT_EQ(at(12, 21) == clBlack, c.Vertical) << "the head downwards";
    EXPECT_EQ(at(4, 12) == clBlack, c.Horizontal) << "the head to the left";
    EXPECT_EQ(at(21, 12) == clBlack, c.Horizontal) << "the head to the right";
    guitest::MouseDown(Grid, mbMiddle, o.X, o.Y);
    guitest::MouseUp(Grid, mbMiddle, o.X, o.Y);
    ASSERT_FALSE(Grid->Panning().Active());
    // There is no Invalidate before this, so ending the panning must itself have the glyph's place
    // drawn again.
    EXPECT_NE(at(12, 12), clBlack) << "the glyph goes with the panning";
  }
}

TEST_F(GridMouseMove, DraggingAColumnHeaderShowsItsButtonAndTheDropArrows) {
  TGridOptions o = Grid->Options();
  Grid->SetOptions(o.Include(goColMoving));
  for (int c = 1; c < 5; ++c) Grid->SetCells(c, 0, "H" + std::to_string(c));
  Grid->SetCells(1, 2, "one");
  // Column 3 lies between the old and new place of the moved column, so it must become 2 when
  // column 1 is taken out to its left.
  Grid->Sorting().SortSettings()->SetColumn(3);
  Grid->SetCol(1);
  const TPoint from = In(1, 0);
  guitest::MouseMove(Grid, from.X, from.Y);
  guitest::MouseDown(Grid, mbLeft, from.X, from.Y);
  ASSERT_EQ(Grid->GridState(), gsColMoving);
  // Either state will do: the button may not have been made yet, or be there but hidden.
  EXPECT_TRUE(Grid->MoveButton() == nullptr || !Grid->MoveButton()->Visible()) << "nothing before the mouse moves";
  const TPoint to = In(3, 0);
  guitest::MouseMove(Grid, to.X + 10, to.Y + 2, TShiftState{ssLeft});
  TPopupButton* button = Grid->MoveButton();
  ASSERT_NE(button, nullptr);
  EXPECT_TRUE(button->Visible());
  EXPECT_EQ(button->Caption(), "H1");
  EXPECT_EQ(button->Width(), Grid->ColWidths(1));
  EXPECT_EQ(button->Height(), Grid->RowHeights(0));
  // The press was 5 pixels into the header and the mouse is now at to.X + 10, so the button's left
  // edge lies 5 pixels before the mouse.
  EXPECT_EQ(button->Left(), to.X + 10 - 5) << "held where it was grabbed";
  ASSERT_NE(Grid->ArrowWindow(0), nullptr);
  EXPECT_TRUE(Grid->ArrowWindow(0)->Visible());
  EXPECT_TRUE(Grid->ArrowWindow(1)->Visible());
  const int border = Grid->CellRect(3, 0).Right;
  EXPECT_EQ(Grid->ArrowWindow(0)->Left(), border - 5) << "at the right border of a column right of the moving one";
  // Arrow windows 0 and 1 mark a column's drop border, 2 and 3 a row's.
  EXPECT_FALSE(Grid->ArrowWindow(2)->Visible());
  EXPECT_EQ(Screen->Cursor(), crDrag);

  guitest::MouseUp(Grid, mbLeft, to.X + 10, to.Y + 2);
  EXPECT_FALSE(button->Visible());
  EXPECT_FALSE(Grid->ArrowWindow(0)->Visible());
  EXPECT_EQ(Screen->Cursor(), crDefault);
  EXPECT_EQ(Grid->GridState(), gsNormal);
  EXPECT_EQ(Grid->Cells(3, 0), "H1");
  EXPECT_EQ(Grid->Cells(3, 2), "one");
  EXPECT_EQ(Grid->Cells(1, 0), "H2");
  EXPECT_EQ(Grid->Col(), 3) << "the current cell goes with its column";
  EXPECT_EQ(Grid->Sorting().SortSettings()->Column(), 2) << "the sorted column shifted left";
  ASSERT_EQ(Grid->ColumnOrder()->Count(), 5);
  // Each place names the column that stood there at first: column 1 now stands third after the
  // fixed one. The fixed column 0 is counted too.
  EXPECT_EQ(Grid->ColumnOrder()->GetCommaText(), "0,2,3,1,4");

  // The application refuses moving column 2: the move ends.
  Grid->OnColumnMove = [](TObject*, int ACol, bool& Allow) { Allow = ACol != 2; };
  // After the first move the headers read H2, H3, H1, H4, so column 2 now holds H3. That is the
  // text that must still be there at the end.
  const TPoint p2 = In(2, 0);
  guitest::MouseDown(Grid, mbLeft, p2.X, p2.Y);
  guitest::MouseMove(Grid, In(4, 0).X, p2.Y, TShiftState{ssLeft});
  EXPECT_EQ(Grid->GridState(), gsNormal);
  EXPECT_FALSE(button->Visible());
  guitest::MouseUp(Grid, mbLeft, In(4, 0).X, p2.Y);
  EXPECT_EQ(Grid->Cells(2, 0), "H3");
}

// Row 5 goes to place 2 and the rows between move down by one: R1, R5, R2, R3, R4, R6.
TEST_F(GridMouseMove, DraggingARowHeaderMovesTheRowWithArrowsAtItsDropBorder) {
  TGridOptions o = Grid->Options();
  Grid->SetOptions(o.Include(goRowMoving));
  for (int r = 1; r < 8; ++r) Grid->SetCells(0, r, "R" + std::to_string(r));
  const TPoint from = In(0, 5);
  guitest::MouseDown(Grid, mbLeft, from.X, from.Y);
  ASSERT_EQ(Grid->GridState(), gsRowMoving);
  const TPoint to = In(0, 2);
  guitest::MouseMove(Grid, to.X, to.Y + 3, TShiftState{ssLeft});
  ASSERT_NE(Grid->MoveButton(), nullptr);
  EXPECT_EQ(Grid->MoveButton()->Caption(), "R5");
  EXPECT_TRUE(Grid->ArrowWindow(2)->Visible());
  EXPECT_TRUE(Grid->ArrowWindow(3)->Visible());
  EXPECT_FALSE(Grid->ArrowWindow(0)->Visible());
  const TRect t = Grid->CellRect(0, 2);
  EXPECT_EQ(Grid->ArrowWindow(3)->Top(), t.Top - 5) << "the top border of a row above the moving one";
  // No context menu while moving.
  bool menu = false;
  Grid->OnContextPopup = [&](TObject*, TPoint, bool&) { menu = true; };
  // Sent while the left button still drags. It must neither open a menu nor end the move, as the
  // left release below still drops the row.
  guitest::MouseDown(Grid, mbRight, to.X, to.Y + 3);
  guitest::MouseUp(Grid, mbRight, to.X, to.Y + 3);
  EXPECT_FALSE(menu);
  guitest::MouseUp(Grid, mbLeft, to.X, to.Y + 3);
  EXPECT_EQ(Grid->Cells(0, 2), "R5");
  EXPECT_EQ(Grid->Cells(0, 3), "R2");
  EXPECT_EQ(Grid->Cells(0, 5), "R4");
  EXPECT_FALSE(Grid->ArrowWindow(2)->Visible());
}

TEST_F(GridMouseMove, TheSizeHintShowsTheWidthTheColumnWillGet) {
  TGridOptions o = Grid->Options();
  Grid->SetOptions(o.Include(goColSizing));
  const int border = Grid->CellRect(2, 0).Right;
  guitest::MouseDown(Grid, mbLeft, border - 1, 5);
  guitest::MouseMove(Grid, border + 20, 5, TShiftState{ssLeft});
  EXPECT_FALSE(Grid->SizeHintShowing()) << "HintShowSizing is off";
  guitest::MouseUp(Grid, mbLeft, border + 20, 5);
  // Read after the first drag, because the column was sized even with the hint switched off.
  const int width = Grid->ColWidths(2);

  Grid->SetHintShowSizing(true);
  Grid->SetHintColor(clAqua);
  const int border2 = Grid->CellRect(2, 0).Right;
  // The press is 1 pixel past the border and the drag ends 13 past it. The width grows by the 12
  // pixels travelled, not by the distance from the border.
  guitest::MouseDown(Grid, mbLeft, border2 + 1, 5);
  guitest::MouseMove(Grid, border2 + 13, 5, TShiftState{ssLeft});
  ASSERT_TRUE(Grid->SizeHintShowing());
  THTMLHintWindow* w = Grid->HTMLHintWindow();
  EXPECT_TRUE(w->Visible());
  EXPECT_EQ(w->Text(), "cw=<b>" + std::to_string(width + 12) + "</b>");
  EXPECT_EQ(w->Color(), clAqua);
  EXPECT_EQ(TPoint(w->Left(), w->Top()), Grid->ClientToScreen(TPoint{Grid->CellRect(2, 0).Left, 0}));
  guitest::MouseUp(Grid, mbLeft, border2 + 13, 5);
  EXPECT_EQ(Grid->ColWidths(2), width + 12) << "the width the hint said";
  EXPECT_FALSE(w->Visible());
  EXPECT_FALSE(Grid->SizeHintShowing());

  // A fixed column's guide line: its x.
  Grid->MouseActions()->SetSizeFixedCol(true);
  const int fixedBorder = Grid->ColWidths(0) + Grid->GridLineWidth();
  guitest::MouseMove(Grid, fixedBorder, In(1, 3).Y);
  guitest::MouseDown(Grid, mbLeft, fixedBorder, In(1, 3).Y);
  guitest::MouseMove(Grid, 90, In(1, 3).Y, TShiftState{ssLeft});
  // For a fixed column the hint gives the guide line's x itself, not a width worked out from the
  // distance dragged.
  EXPECT_EQ(w->Text(), "cw=<b>90</b>");
  guitest::MouseUp(Grid, mbLeft, 90, In(1, 3).Y);
  EXPECT_FALSE(w->Visible());
}

TEST_F(GridMouseMove, SizingARowHintsTheHeightItWillGet) {
  TGridOptions o = Grid->Options();
  Grid->SetOptions(o.Include(goRowSizing));
  Grid->SetHintShowSizing(true);
  THTMLHintWindow* w = Grid->HTMLHintWindow();
  const int x = In(0, 3).X;
  const int border = Grid->CellRect(0, 3).Bottom;
  const int height = Grid->RowHeights(3);
  guitest::MouseDown(Grid, mbLeft, x, border);
  ASSERT_EQ(Grid->GridState(), gsRowSizing);
  guitest::MouseMove(Grid, x, border + 9, TShiftState{ssLeft});
  EXPECT_TRUE(w->Visible());
  EXPECT_EQ(w->Text(), "rh=<b>" + std::to_string(height + 9) + "</b>");
  // The hint stands at the left edge of the grid, level with the top of the row being sized.
  EXPECT_EQ(TPoint(w->Left(), w->Top()), Grid->ClientToScreen(TPoint{0, Grid->CellRect(0, 3).Top}));
  guitest::MouseUp(Grid, mbLeft, x, border + 9);
  EXPECT_EQ(Grid->RowHeights(3), height + 9) << "the height the hint said";
  EXPECT_FALSE(w->Visible());

  // A fixed row's guide line: its y.
  Grid->MouseActions()->SetSizeFixedRow(true);
  const int fixedBorder = Grid->RowHeights(0) + Grid->GridLineWidth();
  const int cx = In(2, 0).X;
  guitest::MouseMove(Grid, cx, fixedBorder);
  guitest::MouseDown(Grid, mbLeft, cx, fixedBorder);
  guitest::MouseMove(Grid, cx, 40, TShiftState{ssLeft});
  EXPECT_EQ(w->Text(), "rh=<b>40</b>");
  guitest::MouseUp(Grid, mbLeft, cx, 40);
  EXPECT_FALSE(w->Visible());
  // As with the fixed column, the 1 pixel grid line comes off the guide line's place: 40 gives a
  // height of 39, though the hint said 40.
  EXPECT_EQ(Grid->RowHeights(0), 39);
}

}  // namespace
