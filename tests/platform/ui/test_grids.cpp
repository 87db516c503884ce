// The layer's grid: geometry from default sizes plus changed ones, painting
// only the cells in view, the 0..127 scroll bars, keys, mouse and wheel.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "platform/ui/application/forms.h"
#include "platform/ui/controls/editctrls.h"
#include "platform/ui/lists/grids.h"
#include "platform/ui/menus/menuloop.h"
#include "support/gui/guitest.h"

using namespace guitest;

namespace {

// Counts the cells it is asked to draw.
class TCountingGrid : public TStringGrid {
public:
  explicit TCountingGrid(TComponent* owner) : TStringGrid(owner) {}
  // Column and row of each cell in drawing order. Entry i belongs to entry i of States, so the two
  // must be filled and cleared together.
  std::vector<std::pair<int, int>> Drawn;
  std::vector<TGridDrawState> States;
  using TCustomGrid::ScrollIntoView;

protected:
  // Records the cell first and then lets the string grid draw it, so tests that read pixels still
  // see the real painting.
  void DrawCell(TGridCell At, TRect ARect, TGridDrawState AState) override {
    const int ACol = At.Col.Index(), ARow = At.Row.Index();
    Drawn.emplace_back(ACol, ARow);
    States.push_back(AState);
    TStringGrid::DrawCell(At, ARect, AState);
  }
};

// Four columns of 50 and rows of 20 with 1-pixel lines: one fixed row and
// five scrolling rows fill the 126 pixels; the vertical bar takes 16.
struct GridFixture : ::testing::Test {
  TForm* Form = nullptr;
  TCountingGrid* Grid = nullptr;
  // The form owns the grid, so the tests never delete the grid themselves. Bounds are set last: 4
  // * 51 + 16 = 220 wide and 126 high, which leaves 204 pixels for the cells once the vertical bar
  // shows.
  void SetUp() override {
    Form = new TForm(nullptr);
    Form->SetBounds(0, 0, 400, 300);
    Grid = new TCountingGrid(Form);
    Grid->SetParent(Form);
    Grid->SetScrollBars(ssVertical);
    Grid->SetColCount(4);
    Grid->SetDefaultColWidth(50);
    Grid->SetDefaultRowHeight(20);
    Grid->SetBounds(0, 0, 4 * 51 + 16, 21 + 5 * 21);
  }
  void TearDown() override {
    delete Form;
    ProcessEvents();
  }
  // Forgets earlier paints first, so afterwards Drawn and States describe this one repaint and
  // nothing left over from setup or scrolling.
  void Paint() {
    Grid->Drawn.clear();
    Grid->States.clear();
    Grid->Repaint();
  }
  // Current column, current row and top row in one tuple, so one comparison shows both where the
  // cell went and whether the view scrolled.
  std::tuple<int, int, int> Where() const { return {Grid->Col(), Grid->Row(), Grid->TopRow()}; }
};

TEST_F(GridFixture, MillionRowsScrolledToTheEndDrawOnlyTheVisibleCells) {
  Grid->SetRowCount(1000000);
  ASSERT_TRUE(Grid->ScrollBarVisible(SB_VERT));
  EXPECT_FALSE(Grid->ScrollBarVisible(SB_HORZ));
  EXPECT_EQ(Grid->ClientWidth(), 4 * 51);
  // Making the last row current must scroll it into view. With five scrolling rows in view, the
  // top row becomes 1000000 - 5 = 999995.
  Grid->SetRow(999999);
  EXPECT_EQ(Grid->TopRow(), 999995);
  EXPECT_EQ(Grid->MaxTopRow(), 999995);
  EXPECT_EQ(Grid->VisibleRowCount(), 5);
  EXPECT_EQ(Grid->ScrollPos(SB_VERT), 127);
  Paint();
  // Four columns times six rows, the fixed row 0 and the last five, make 24 cells.
  std::set<std::pair<int, int>> expected;
  for (int c = 0; c < 4; ++c)
    for (int r : {0, 999995, 999996, 999997, 999998, 999999}) expected.insert({c, r});
  // The count is compared as well as the set, because a cell drawn twice would vanish in the set
  // and go unnoticed.
  EXPECT_EQ(Grid->Drawn.size(), expected.size());
  const std::set<std::pair<int, int>> drawn(Grid->Drawn.begin(), Grid->Drawn.end());
  EXPECT_EQ(drawn, expected);
  // The current cell is focused (and not selected without goDrawFocusSelected); fixed cells say so.
  for (size_t i = 0; i < Grid->Drawn.size(); ++i) {
    const auto [c, r] = Grid->Drawn[i];
    const TGridDrawState s = Grid->States[i];
    // Column 0 is fixed too, although the fixture sets no fixed columns; that is also why the
    // current cell starts in column 1.
    EXPECT_EQ(s.Contains(gdFixed), c == 0 || r == 0);
    EXPECT_EQ(s.Contains(gdFocused), c == 1 && r == 999999);
    EXPECT_FALSE(s.Contains(gdSelected));
  }
}

TEST_F(GridFixture, GeometryFollowsChangedSizesBothWays) {
  Grid->SetRowCount(50);
  Grid->SetColWidths(2, 80);
  // Row 3 starts at 3 * 21 = 63 and now ends at 103. Its line is at 103, so row 4 starts at 104
  // and row 5 at 125, the last pixel of the client area.
  Grid->SetRowHeights(3, 40);
  EXPECT_EQ(Grid->ColWidths(2), 80);
  EXPECT_EQ(Grid->ColWidths(1), 50);
  // Rectangles leave out the grid line. Column 2 starts at 2 * 51 = 102 and is 80 wide, so it ends
  // at 182, and column 3 starts one pixel later at 183. A cell wholly out of view gives the empty
  // rectangle.
  struct {
    int c, r;
    TRect rect;
  } rects[] = {
      {0, 0, Rect(0, 0, 50, 20)},     {1, 1, Rect(51, 21, 101, 41)},   {2, 1, Rect(102, 21, 182, 41)},
      {3, 1, Rect(183, 21, 204, 41)},                                                    // cut at the client edge
      {1, 3, Rect(51, 63, 101, 103)}, {1, 4, Rect(51, 104, 101, 124)}, {1, 6, TRect{}},  // below the view
  };
  for (const auto& t : rects) EXPECT_EQ(Grid->CellRect(t.c, t.r), t.rect) << t.c << "," << t.r;
  // Points on both sides of each border. Pixel 203 is the last one of the client area, and 204
  // already lies under the bar, where both indexes come back as -1.
  struct {
    int x, y, c, r;
  } hits[] = {
      {10, 10, 0, 0},  {50, 10, 0, 0},  // the grid line belongs to the cell before it
      {51, 10, 1, 0},  {182, 30, 2, 1},  {183, 30, 3, 1},   {10, 103, 0, 3},
      {10, 104, 0, 4}, {203, 125, 3, 5}, {204, 30, -1, -1},  // under the scroll bar
  };
  for (const auto& t : hits) {
    int c = 0, r = 0;
    Grid->MouseToCell(t.x, t.y, c, r);
    EXPECT_EQ(std::make_pair(c, r), std::make_pair(t.c, t.r)) << t.x << "," << t.y;
  }
  // Scrolled: the fixed row stays, row 3 follows it.
  Grid->SetTopRow(3);
  // With row 3 on top it starts right below the fixed row at 21 and is 40 high. Row 2 is scrolled
  // out and so has no rectangle.
  EXPECT_EQ(Grid->CellRect(1, 3), Rect(51, 21, 101, 61));
  EXPECT_EQ(Grid->CellRect(1, 2), TRect{});
  // Row 3 ends at 61 and its line takes that pixel, so y = 62 is the first pixel of row 4.
  EXPECT_EQ(Grid->MouseCoord(60, 62).Y, 4);
  EXPECT_EQ(Grid->VisibleRowCount(), 4);  // 41 + 3 * 21 fit in 105
}

TEST_F(GridFixture, ScrollBarMapsTopRowToZeroThrough127) {
  Grid->SetRowCount(1001);  // rows 1..1000 scroll, the last top row is 996
  ASSERT_EQ(Grid->MaxTopRow(), 996);
  // Packs the scroll code into the low word and the thumb position into the high word, as
  // WM_VSCROLL expects. The position matters only for the two thumb codes.
  auto scroll = [&](int code, int pos = 0) { Grid->Perform(WM_VSCROLL, MAKEWPARAM(code, pos), 0); };
  scroll(SB_LINEDOWN);
  EXPECT_EQ(Grid->TopRow(), 2);
  // A page is the five visible rows: 2 + 5 = 7. Page up then gives 2, the first line up gives 1,
  // and the second one must stop there, as row 0 is fixed.
  scroll(SB_PAGEDOWN);
  EXPECT_EQ(Grid->TopRow(), 7);
  scroll(SB_PAGEUP);
  scroll(SB_LINEUP);
  scroll(SB_LINEUP);
  EXPECT_EQ(Grid->TopRow(), 1);
  EXPECT_EQ(Grid->ScrollPos(SB_VERT), 0);
  scroll(SB_THUMBPOSITION, 64);
  // The 995 possible steps are spread over 127 positions with integer division: 64 * 995 / 127 =
  // 501, so the top row is 502.
  EXPECT_EQ(Grid->TopRow(), 1 + 64 * 995 / 127);
  // Mapping back rounds down again: 501 * 127 / 995 = 63. The bar therefore reports 63 after the
  // thumb was put at 64, and the test must not expect the same number back.
  EXPECT_EQ(Grid->ScrollPos(SB_VERT), (Grid->TopRow() - 1) * 127 / 995);
  // Dragging the thumb scrolls only with goThumbTracking.
  const int before = Grid->TopRow();
  scroll(SB_THUMBTRACK, 10);
  EXPECT_EQ(Grid->TopRow(), before);
  Grid->SetOptions(Grid->Options() + TGridOptions{goThumbTracking});
  scroll(SB_THUMBTRACK, 10);
  // 10 * 995 / 127 = 78, so the top row is 79.
  EXPECT_EQ(Grid->TopRow(), 1 + 10 * 995 / 127);
  scroll(SB_BOTTOM);
  EXPECT_EQ(Grid->TopRow(), 996);
  EXPECT_EQ(Grid->ScrollPos(SB_VERT), 127);
  scroll(SB_LINEDOWN);
  EXPECT_EQ(Grid->TopRow(), 996);
  scroll(SB_TOP);
  EXPECT_EQ(Grid->TopRow(), 1);
}

TEST_F(GridFixture, ScrollBarsShowOnlyWhenLinesDoNotFit) {
  // Six rows of 21 are exactly the 126 pixels of the grid, so this is the largest count that needs
  // no bar. Without the bar the cells get the full width of 220.
  Grid->SetRowCount(6);
  Grid->SetScrollBars(ssBoth);
  EXPECT_FALSE(Grid->ScrollBarVisible(SB_VERT));
  EXPECT_FALSE(Grid->ScrollBarVisible(SB_HORZ));
  EXPECT_EQ(Grid->ClientRect(), Rect(0, 0, 220, 126));
  Grid->SetRowCount(7);
  EXPECT_TRUE(Grid->ScrollBarVisible(SB_VERT));
  EXPECT_FALSE(Grid->ScrollBarVisible(SB_HORZ));
  // The vertical bar has already cut the width to 204, and five columns need 255. The horizontal
  // bar then takes 16 from the height as well, 126 - 16 = 110.
  Grid->SetColCount(5);  // 5 * 51 > 204
  EXPECT_TRUE(Grid->ScrollBarVisible(SB_HORZ));
  EXPECT_EQ(Grid->ClientRect(), Rect(0, 0, 204, 110));
  Grid->SetScrollBars(ssNone);
  EXPECT_EQ(Grid->ClientRect(), Rect(0, 0, 220, 126));
  // A scrolled view that grows to fit all rows comes back to the top.
  Grid->SetRowCount(20);
  // With no bars the view still holds five scrolling rows, so 15 is the last top row for 20 rows.
  // At a height of 460 all 420 pixels of rows fit, and the old top row would leave empty space
  // below them.
  Grid->SetTopRow(15);
  EXPECT_EQ(Grid->TopRow(), 15);
  Grid->SetHeight(21 * 20 + 40);
  EXPECT_EQ(Grid->TopRow(), 1);
}

TEST_F(GridFixture, KeysMoveTheCurrentCellAndScroll) {
  Grid->SetRowCount(100);
  Form->Show();
  // The steps build on each other: every entry starts from the cell and top row the one before it
  // left, so inserting or reordering entries changes the expected values after them. Page down
  // moves row and view by five, 1 to 6 to 11. With Ctrl, page keys go to the last or first row in
  // view, here 15 and 11.
  struct {
    uint16_t key;
    TShiftState shift;
    int col, row, top;
  } steps[] = {
      {VK_DOWN, {}, 1, 2, 1},         {VK_END, {}, 3, 2, 1},           {VK_RIGHT, {}, 3, 2, 1},
      {VK_HOME, {}, 1, 2, 1},         {VK_LEFT, {}, 1, 2, 1},          {VK_PRIOR, {}, 1, 1, 1},
      {VK_NEXT, {}, 1, 6, 6},         {VK_NEXT, {}, 1, 11, 11},        {VK_UP, {}, 1, 10, 10},
      {VK_DOWN, {ssCtrl}, 1, 10, 11},  // scrolls, cell stays
      {VK_NEXT, {ssCtrl}, 1, 15, 11}, {VK_PRIOR, {ssCtrl}, 1, 11, 11}, {VK_END, {ssCtrl}, 3, 99, 95},
      {VK_DOWN, {}, 3, 99, 95},       {VK_HOME, {ssCtrl}, 1, 1, 1},    {VK_UP, {}, 1, 1, 1},
      {VK_TAB, {}, 1, 1, 1},  // goTabs is off: Tab leaves the grid alone
  };
  for (const auto& s : steps) {
    Key(Grid, s.key, "", s.shift);
    EXPECT_EQ(Where(), std::make_tuple(s.col, s.row, s.top)) << "key " << s.key;
  }
  Grid->SetOptions(Grid->Options() + TGridOptions{goTabs});
  // From the last column Tab wraps to the first scrolling column of the next row, (3, 1) to (1,
  // 2). Shift+Tab takes the same way back.
  Grid->SetCol(3);
  Key(Grid, VK_TAB);
  EXPECT_EQ(Where(), std::make_tuple(1, 2, 1));
  Key(Grid, VK_TAB, "", {ssShift});
  EXPECT_EQ(Where(), std::make_tuple(3, 1, 1));
}

TEST_F(GridFixture, ShiftExtendsTheSelectionAndRowSelectTakesWholeRows) {
  Grid->SetRowCount(100);
  Form->Show();
  // The selection spans from the cell where Shift was first held, (1, 1), to the current cell. The
  // rectangles read left, top, right, bottom: down and right give 1, 1, 2, 2, and going up again
  // shrinks the bottom to 1.
  Key(Grid, VK_DOWN, "", {ssShift});
  Key(Grid, VK_RIGHT, "", {ssShift});
  EXPECT_EQ(Grid->Selection(), (TGridRect{1, 1, 2, 2}));
  Key(Grid, VK_UP, "", {ssShift});
  EXPECT_EQ(Grid->Selection(), (TGridRect{1, 1, 2, 1}));
  // A move without Shift drops the range and leaves only the new current cell selected.
  Key(Grid, VK_DOWN);
  EXPECT_EQ(Grid->Selection(), (TGridRect{2, 2, 2, 2}));
  // Without goRangeSelect Shift only moves.
  Grid->SetOptions(Grid->Options() - TGridOptions{goRangeSelect});
  Key(Grid, VK_DOWN, "", {ssShift});
  EXPECT_EQ(Grid->Selection(), (TGridRect{2, 3, 2, 3}));
  // Switching on row selection widens the existing selection at once, before any key: column 2 of
  // row 3 becomes columns 1 to 3, without the fixed column.
  Grid->SetOptions(Grid->Options() + TGridOptions{goRowSelect, goRangeSelect});
  EXPECT_EQ(Grid->Selection(), (TGridRect{1, 3, 3, 3}));
  Key(Grid, VK_DOWN, "", {ssShift});
  EXPECT_EQ(Grid->Selection(), (TGridRect{1, 3, 3, 4}));
  Paint();
  int selected = 0;
  for (const TGridDrawState& s : Grid->States) selected += s.Contains(gdSelected);
  EXPECT_EQ(selected, 6);  // two rows of three scrolling cells, the current one included
}

TEST_F(GridFixture, SelectCellCanRefuseAMove) {
  Grid->SetRowCount(10);
  Form->Show();
  std::vector<std::pair<int, int>> asked;
  // The handler notes every cell it is asked about and refuses row 3 alone. The refused move is
  // still in the list, which shows that the grid asks before it moves.
  Grid->OnSelectCell = [&](TObject*, int c, int r, bool& can) {
    asked.emplace_back(c, r);
    can = r != 3;
  };
  int topChanges = 0;
  Grid->OnTopLeftChanged = [&](TObject*) { ++topChanges; };
  Key(Grid, VK_DOWN);
  Key(Grid, VK_DOWN);
  EXPECT_EQ(Where(), std::make_tuple(1, 2, 1));
  EXPECT_EQ(asked, (std::vector<std::pair<int, int>>{{1, 2}, {1, 3}}));
  // Setting the row directly jumps over row 3. Rows 5 to 9 then fill the view, and this is the
  // only scroll in the test, so the top change is reported once.
  Grid->SetRow(9);
  EXPECT_EQ(Grid->TopRow(), 5);
  EXPECT_EQ(topChanges, 1);
}

TEST_F(GridFixture, MouseSelectsCellsAndTheWheelMovesTheRow) {
  Grid->SetRowCount(100);
  Form->Show();
  // Column 2 covers x from 102 to 151 and row 3 covers y from 63 to 82.
  Click(Grid, 110, 70);  // column 2, row 3
  EXPECT_EQ(Where(), std::make_tuple(2, 3, 1));
  EXPECT_EQ(Grid->GridState(), gsNormal);
  Click(Grid, 10, 70);  // a fixed cell does not move the current cell
  EXPECT_EQ(Where(), std::make_tuple(2, 3, 1));
  // A press with Shift extends from the current cell (2, 3) to (1, 1). The state is checked
  // between press and release, because the release ends the selecting.
  MouseDown(Grid, mbLeft, 60, 30, {ssShift});
  EXPECT_EQ(Grid->GridState(), gsSelecting);
  MouseUp(Grid, mbLeft, 60, 30, {ssShift});
  EXPECT_EQ(Grid->Selection(), (TGridRect{1, 1, 2, 3}));
  // The drag has no Shift, so it starts a new range at (1, 1). The point 160, 100 lies in column 3
  // and row 4.
  Drag(Grid, 60, 30, 160, 100);
  EXPECT_EQ(Grid->Selection(), (TGridRect{1, 1, 3, 4}));
  EXPECT_EQ(Where(), std::make_tuple(3, 4, 1));
  // Three notches down move the current row from 4 to 7, and the view follows just far enough to
  // show rows 3 to 7. One notch up goes to row 6, which is already in view, so the top stays 3.
  Wheel(Grid, -3, 60, 60);
  EXPECT_EQ(Where(), std::make_tuple(3, 7, 3));
  Wheel(Grid, 1, 60, 60);
  EXPECT_EQ(Where(), std::make_tuple(3, 6, 3));
}

TEST_F(GridFixture, StringGridStoresOnlyWhatItHoldsAndFollowsTheCounts) {
  Grid->SetRowCount(1000000);
  Grid->SetCells(3, 999999, "last");
  Grid->SetCells(0, 0, "corner");
  // Only the address of this object is compared; it shows that the grid hands back the very
  // pointer it was given.
  TObject marker;
  Grid->SetObjects(2, 5, &marker);
  EXPECT_EQ(Grid->Cells(3, 999999), "last");
  EXPECT_EQ(Grid->Cells(2, 999999), "");
  EXPECT_EQ(Grid->Objects(2, 5), &marker);
  EXPECT_EQ(Grid->Objects(3, 5), nullptr);
  EXPECT_THROW(Grid->SetCells(4, 0, "x"), EInvalidOperation);
  EXPECT_THROW(Grid->SetCells(0, 1000000, "x"), EInvalidOperation);
  EXPECT_EQ(Grid->Cells(4, 0), "");  // reading out of range gives the empty text
  // Shrinking cuts off column 3 and the rows from 10 on. The corner text and the object at (2, 5)
  // lie inside what is left and must survive, while the text at (3, 999999) must not return when
  // the counts grow again.
  Grid->SetColCount(3);
  Grid->SetRowCount(10);
  EXPECT_EQ(Grid->Cells(0, 0), "corner");
  Grid->SetColCount(4);
  Grid->SetRowCount(1000000);
  EXPECT_EQ(Grid->Cells(3, 999999), "") << "a dropped row comes back empty";
  EXPECT_EQ(Grid->Objects(2, 5), &marker);
}

// The string grid holds exactly the texts and objects set, whatever happens
// to its lines: moved, exchanged, dropped and added again, rows filled at
// once by a loader or cell by cell, tens of thousands at a time, objects
// given to rows that held only texts and rows grown past their room after
// they got objects. Each case runs its steps on the grid and on a plain map
// and compares every cell.
TEST_F(GridFixture, StringGridHoldsWhatWasSetThroughEveryChangeOfItsLines) {
  // Makes ReserveRowCells callable here, so a case can fill a row the way a loader does, with its
  // room set aside first.
  class TLoadingGrid : public TStringGrid {
  public:
    using TStringGrid::ReserveRowCells;
    using TStringGrid::TStringGrid;
  };
  using TModel = std::map<std::pair<int, int>, std::pair<std::string, TObject*>>;  // (col, row)
  // The grid and its model. Each helper makes the same change to both; a step that calls the grid
  // directly must either leave the cells' contents alone or update the model itself.
  struct TState {
    TLoadingGrid& G;
    TModel M;
    void Set(int c, int r, const std::string& t) {
      G.SetCells(c, r, t);
      M[{c, r}].first = t;
    }
    void Object(int c, int r, TObject* o) {
      G.SetObjects(c, r, o);
      // A null object given to a cell the model does not know adds no entry, since a missing entry
      // already stands for empty text and no object.
      if (o || M.count({c, r})) M[{c, r}].second = o;
    }
    // Raises the counts when needed but never lowers them. Texts name their cell, so with tag x
    // row 7, column 2 gets x7.2, and a cell that lands in the wrong place shows where it came
    // from.
    void Fill(int rows, int cols, bool reserved, const std::string& tag) {
      if (G.RowCount() < rows) G.SetRowCount(rows);
      if (G.ColCount() < cols) G.SetColCount(cols);
      for (int r = 0; r < rows; ++r) {
        if (reserved) G.ReserveRowCells(r, cols);
        for (int c = 0; c < cols; ++c) Set(c, r, tag + std::to_string(r) + "." + std::to_string(c));
      }
    }
    void Counts(int cols, int rows) {
      G.SetColCount(cols);
      G.SetRowCount(rows);
      // Dropped cells leave the model for good, so when the counts grow again the grid is expected
      // to show them empty.
      std::erase_if(M, [&](const auto& e) { return e.first.first >= cols || e.first.second >= rows; });
    }
    // Where line i goes when line From moves to To.
    static int Moved(int i, int From, int To) {
      // Moving 0 to 3 gives 1 to 0, 2 to 1 and 3 to 2. Moving 3 to 1 gives 1 to 2 and 2 to 3.
      // Lines outside the two ends keep their index.
      if (i == From) return To;
      if (From < To && i > From && i <= To) return i - 1;
      if (To < From && i >= To && i < From) return i + 1;
      return i;
    }
    void MoveCol(int from, int to) {
      G.MoveColumn(from, to);
      // Builds a second map instead of changing keys in place, where a moved cell could overwrite
      // one that has not been moved yet.
      TModel m;
      for (auto& [k, v] : M) m[{Moved(k.first, from, to), k.second}] = v;
      M = std::move(m);
    }
    void MoveRowTo(int from, int to) {
      G.MoveRow(from, to);
      TModel m;
      for (auto& [k, v] : M) m[{k.first, Moved(k.second, from, to)}] = v;
      M = std::move(m);
    }
    void Exchange(int a, int b) {
      G.ExchangeRowCells(a, b);
      TModel m;
      // With a equal to b each row maps to itself, so exchanging a row with itself must change
      // nothing.
      for (auto& [k, v] : M) m[{k.first, k.second == a ? b : k.second == b ? a : k.second}] = v;
      M = std::move(m);
    }
  };
  TObject marker;
  struct Case {
    const char* Name;
    std::function<void(TState&)> Steps;
  };
  const Case cases[] = {
      {"cells set one by one, out of order",
       [](TState& s) {
         s.G.SetRowCount(50);
         // The text at (3, 7) is set and then emptied while its neighbour at (0, 7) stays, and
         // rows 7, 49 and 0 are touched out of order.
         s.Set(3, 7, "a"), s.Set(0, 7, "b"), s.Set(1, 49, "c"), s.Set(3, 7, ""), s.Set(2, 0, "d");
       }},
      {"a loader's rows, then columns moved both ways",
       [](TState& s) { s.Fill(300, 4, true, "x"), s.MoveCol(0, 3), s.MoveCol(3, 1), s.MoveCol(2, 2); }},
      {"rows moved and exchanged",
       [](TState& s) {
         s.Fill(100, 3, false, "y");
         s.MoveRowTo(5, 90), s.MoveRowTo(80, 1), s.Exchange(0, 99), s.Exchange(4, 4);
       }},
      {"a column moved past the cells a short row has",
       [](TState& s) { s.G.SetRowCount(5), s.Set(0, 2, "short"), s.Fill(2, 4, false, "z"), s.MoveCol(0, 3); }},
      {"many rows dropped and added again",
       [](TState& s) {
         s.Fill(40000, 3, true, "m");
         // Rows 20 to 39999 go and come back empty; only the last of them gets a text again.
         s.Counts(3, 20);
         s.Counts(3, 40000);
         s.Set(1, 39999, "again");
       }},
      {"columns dropped from many rows, rows filled again",
       [](TState& s) {
         s.Fill(30000, 4, true, "n");
         s.Counts(2, 30000);
         s.Counts(2, 10);
         // Only ten rows are left here, so Fill raises the count to 20000 and writes cell by cell
         // where loaded rows used to be.
         s.Fill(20000, 2, false, "o");
       }},
      {"objects kept through moves",
       [&marker](TState& s) {
         s.G.SetRowCount(10);
         s.G.SetObjects(2, 3, &marker);
         s.M[{2, 3}].second = &marker;
         s.Set(1, 3, "t");
         // The object goes from (2, 3) to (2, 8), then to (0, 8) and ends at (0, 1). The text
         // beside it ends at (2, 1).
         s.MoveRowTo(3, 8), s.MoveCol(2, 0), s.Exchange(8, 1);
       }},
      {"objects given to loaded rows, which then grow, move and lose columns",
       [&marker](TState& s) {
         s.Fill(500, 3, true, "p");
         s.G.SetColCount(8);
         // Every seventh row gets one object, with the column changing from row to row, so rows
         // with and without objects lie side by side.
         for (int r = 0; r < 500; r += 7) s.Object(r % 3, r, &marker);
         // Rows 14, 21 and 0 all got an object in the loop above. These writes go to columns 5 to
         // 7, past the three cells the rows were loaded with.
         s.Set(7, 14, "grown"), s.Object(6, 21, &marker), s.Set(5, 0, "no objects");
         s.MoveCol(0, 6), s.MoveCol(7, 1), s.MoveRowTo(14, 400), s.Exchange(21, 499);
         // None of these cells holds an object at this point, so setting null must leave the texts
         // as they are.
         s.Object(6, 0, nullptr), s.Object(3, 3, nullptr), s.Object(2, 2, nullptr);
         s.Counts(4, 450);
         s.Set(3, 449, "after"), s.Object(3, 100, &marker);
       }},
      {"loaded rows spread over many chunks, edited, loaded over, dropped and loaded again",
       [&marker](TState& s) {
         s.Fill(40000, 3, true, "q");
         s.G.SetColCount(5);
         s.Set(4, 10, "grown"), s.Object(1, 20000, &marker), s.Set(0, 39999, "");
         s.MoveRowTo(0, 39000), s.Exchange(5, 35000), s.MoveCol(2, 0);
         // Loads over rows that were already filled, edited and moved, now with five columns
         // instead of three.
         s.Fill(40000, 5, true, "r");
         s.Counts(5, 100);
         // Rows 0 to 99 still have five columns of texts, and only the first two are replaced; the
         // rows after them are loaded anew.
         s.Fill(30000, 2, true, "s");
         s.Counts(2, 3);
         s.Set(1, 2, "last");
       }},
      {"cells given their texts in turn in a reserved row that holds an object",
       [&marker](TState& s) {
         s.G.SetColCount(6);
         s.G.SetRowCount(3);
         s.G.ReserveRowCells(1, 6);
         // Texts and objects take turns in one row, and the same text is set twice at (2, 1); the
         // repeat must not change anything.
         s.Set(0, 1, "a"), s.Object(0, 1, &marker), s.Set(1, 1, "b"), s.Set(2, 1, "c"), s.Set(2, 1, "c");
         s.Set(3, 1, ""), s.Set(5, 1, "f"), s.Set(4, 1, "e"), s.Object(2, 1, &marker);
       }},
      {"a loaded row too wide for a chunk",
       [](TState& s) {
         s.G.SetColCount(3000);
         s.G.SetRowCount(3);
         s.G.ReserveRowCells(1, 3000);
         // The last column is written before the first, and the exchange then swaps the wide row
         // with row 2, which was never reserved.
         s.Set(2999, 1, "far"), s.Set(0, 1, "near"), s.Exchange(1, 2);
       }},
      {"a wide row",
       [](TState& s) {
         s.G.SetColCount(200);
         s.G.SetRowCount(3);
         // Fills every third column from 199 down to 1, so the row is written backwards and keeps
         // gaps.
         for (int c = 199; c >= 0; c -= 3) s.Set(c, 1, std::to_string(c));
         // Brings the last column to the front and shifts all the others right by one; the cut to
         // 100 columns must then keep it at column 0.
         s.MoveCol(199, 0);
         s.Counts(100, 3);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // Each case gets a fresh grid of four columns and two rows, so cases cannot affect each other.
    // It has no owner and ends with the loop pass.
    TLoadingGrid grid(nullptr);
    grid.SetColCount(4);
    grid.SetRowCount(2);
    TState s{grid, {}};
    c.Steps(s);
    int differ = 0;
    for (int r = 0; r < grid.RowCount(); ++r)
      for (int col = 0; col < grid.ColCount(); ++col) {
        const auto it = s.M.find({col, r});
        const std::string want = it == s.M.end() ? "" : it->second.first;
        TObject* const object = it == s.M.end() ? nullptr : it->second.second;
        if (grid.Cells(col, r) != want || grid.Objects(col, r) != object) {
          // Counts every difference but prints only the first five, since a fault in a case with
          // 40000 rows could otherwise flood the output.
          if (++differ <= 5)
            ADD_FAILURE() << "cell " << col << "," << r << ": " << grid.Cells(col, r) << " not " << want;
        }
      }
    EXPECT_EQ(differ, 0);
  }
}

TEST_F(GridFixture, DefaultDrawingPaintsFixedSelectedAndGridLines) {
  Grid->SetRowCount(10);
  Grid->SetColor(clWhite);
  Grid->SetFixedColor(clBtnFace);
  // The bottom right cell of the selection, (2, 2), becomes the current one; the last pixel check
  // below depends on that.
  Grid->SetSelection(TGridRect{1, 1, 2, 2});
  Paint();
  TCanvas* c = Grid->Canvas();
  EXPECT_EQ(c->Pixels(25, 10), static_cast<TColor>(ColorToRGB(clBtnFace)));
  EXPECT_EQ(c->Pixels(50, 10), static_cast<TColor>(ColorToRGB(clBlack)));      // fixed grid line
  EXPECT_EQ(c->Pixels(160, 30), static_cast<TColor>(ColorToRGB(clWhite)));     // column 3, not selected
  EXPECT_EQ(c->Pixels(101, 30), static_cast<TColor>(ColorToRGB(clSilver)));    // line after column 1
  EXPECT_EQ(c->Pixels(70, 50), static_cast<TColor>(ColorToRGB(clHighlight)));  // (1, 2) is selected
  EXPECT_EQ(c->Pixels(120, 50), static_cast<TColor>(ColorToRGB(clWhite)));  // (2, 2) is current: focused, not selected
}

// A grid shows its cells in the scroll area's viewport: what changes them must
// reach the display through the window system's own paint, not only when a
// test asks for the surface.
TEST_F(GridFixture, ChangedCellsAndInvalidateRepaintTheShownGrid) {
  Form->Show();
  ProcessEvents();
  ASSERT_FALSE(Grid->Drawn.empty());  // shown once
  // Forgets the paints from showing the form, so a cell found afterwards can only come from the
  // change that follows. The same is done before Invalidate.
  Grid->Drawn.clear();
  Grid->SetCells(1, 1, "Rwp");
  ProcessEvents();
  EXPECT_NE(std::find(Grid->Drawn.begin(), Grid->Drawn.end(), std::make_pair(1, 1)), Grid->Drawn.end());
  Grid->Drawn.clear();
  Grid->Invalidate();
  ProcessEvents();
  EXPECT_FALSE(Grid->Drawn.empty());
}

TEST(GridAxis, OffsetsAndHitsAcrossChangedAndEmptyLines) {
  TGridAxis axis;
  axis.Count = 1000000;
  axis.DefaultSize = 10;
  axis.SetSize(3, 0);  // a hidden line
  axis.SetSize(5, 30);
  axis.SetSize(999998, 20);
  axis.SetSize(7, 10);  // back to the default: not kept
  EXPECT_EQ(axis.Changed.size(), 3u);
  struct {
    int from, to;
    int64_t extent;
  } extents[] = {{0, 0, 0}, {0, 3, 33}, {0, 4, 34}, {0, 6, 76}, {4, 6, 42}, {6, 1000000, 999994LL * 11 + 10}};
  for (const auto& e : extents) EXPECT_EQ(axis.Extent(e.from, e.to, 1), e.extent) << e.from << ".." << e.to;
  struct {
    int from;
    int64_t d;
    int line;
  } hits[] = {{0, 0, 0},  {0, 32, 2}, {0, 33, 3}, {0, 44, 4},           {0, 45, 5},           {0, 75, 5},
              {0, 76, 6}, {4, 0, 4},  {4, 11, 5}, {999999, 10, 999999}, {999999, 11, 1000000}};
  for (const auto& h : hits) EXPECT_EQ(axis.LineAt(h.from, h.d, 1), h.line) << h.from << "+" << h.d;
  axis.Count = 6;
  axis.Trim();
  EXPECT_EQ(axis.Changed.size(), 2u);
}

// Records when CanEditShow is asked and can refuse.
class TEditingGrid : public TStringGrid {
public:
  explicit TEditingGrid(TComponent* owner) : TStringGrid(owner) {}
  int Asked = 0;
  bool Allow = true;
  // One entry for each SetEditText call, written as column,row=text, so a test can check the order
  // and number of stores as well as the texts.
  std::vector<std::string> Stored;
  std::vector<std::pair<int, int>> Moves;
  int WidthsChanged = 0;

  void SetEditText(TGridCell At, const std::string& Value) override {
    const int ACol = At.Col.Index(), ARow = At.Row.Index();
    Stored.push_back(std::to_string(ACol) + "," + std::to_string(ARow) + "=" + Value);
    TStringGrid::SetEditText(At, Value);
  }

protected:
  // Counts the question before answering it, so refusals are counted too. The string grid's own
  // rule is asked only when Allow is true.
  bool CanEditShow() override {
    ++Asked;
    return Allow && TStringGrid::CanEditShow();
  }
  void ColumnMoved(int From, int To) override {
    Moves.emplace_back(From, To);
    TStringGrid::ColumnMoved(From, To);
  }
  void ColWidthsChanged() override { ++WidthsChanged; }
};

struct EditFixture : ::testing::Test {
  TForm* Form = nullptr;
  TEditingGrid* Grid = nullptr;
  // Unlike the other fixture this one shows the form and gives the grid the focus, as these tests
  // watch the focus pass between grid and editor. The 5 * 21 by 4 * 51 pixels of cells fit in 300
  // by 200, so nothing scrolls at first.
  void SetUp() override {
    EnsureGui();
    Form = new TForm(nullptr);
    Form->SetBounds(0, 0, 400, 300);
    Grid = new TEditingGrid(Form);
    Grid->SetParent(Form);
    Grid->SetColCount(4);
    Grid->SetRowCount(5);
    Grid->SetDefaultColWidth(50);
    Grid->SetDefaultRowHeight(20);
    Grid->SetBounds(0, 0, 300, 200);
    Form->Show();
    Grid->SetFocus();
    ProcessEvents();
  }
  void TearDown() override {
    delete Form;
    ProcessEvents();
  }
  void Enable() { Add(goEditing); }
  // Adds one option to those already set, so a test can switch options on step by step.
  void Add(TGridOption o) {
    TGridOptions v = Grid->Options();
    Grid->SetOptions(v.Include(o));
  }
};

TEST_F(EditFixture, TypingOpensTheEditorWithTheCharacterAndEnterHandsTheTextBack) {
  Grid->SetCells(1, 1, "old");
  TypeText(Grid, "x");
  EXPECT_FALSE(Grid->EditorMode()) << "no editor without goEditing";
  EXPECT_EQ(Grid->Asked, 0);

  Enable();
  // The character goes to the grid, which opens the editor with it. Later characters must be sent
  // to the editor, which has the focus by then.
  TypeText(Grid, "a");
  ASSERT_TRUE(Grid->EditorShown());
  EXPECT_EQ(Grid->Asked, 1);
  TypeText(Grid->InplaceEditor(), "b");
  EXPECT_EQ(Grid->InplaceEditor()->Text(), "ab") << "the first character replaced the selected old text";
  EXPECT_TRUE(Grid->InplaceEditor()->Focused());
  EXPECT_EQ(Grid->Cells(1, 1), "old") << "nothing stored while typing";

  Key(Grid->InplaceEditor(), VK_RETURN, "\r");
  EXPECT_FALSE(Grid->EditorMode());
  EXPECT_FALSE(Grid->InplaceEditor()->Visible());
  EXPECT_EQ(Grid->Cells(1, 1), "ab");
  EXPECT_EQ(Grid->Stored, (std::vector<std::string>{"1,1=ab"}));
  EXPECT_TRUE(Grid->Focused()) << "the grid takes the focus back";

  Key(Grid, VK_RETURN, "\r");
  EXPECT_TRUE(Grid->EditorShown()) << "Enter on the grid opens the editor again";
  EXPECT_EQ(Grid->InplaceEditor()->Text(), "ab");
}

TEST_F(EditFixture, CanEditShowDecidesAndARefusalLeavesEditorModeOff) {
  Enable();
  // Refuses although goEditing is on, so the question is asked once and the answer alone keeps the
  // editor closed.
  Grid->Allow = false;
  Key(Grid, VK_F2);
  EXPECT_EQ(Grid->Asked, 1);
  EXPECT_FALSE(Grid->EditorMode());
  EXPECT_EQ(Grid->InplaceEditor(), nullptr) << "not even made";

  Grid->Allow = true;
  Add(goRowSelect);
  Key(Grid, VK_F2);
  EXPECT_FALSE(Grid->EditorMode()) << "row selection never edits";
}

TEST_F(EditFixture, MovingHandsTheTextOverBeforeTheMoveAndHidesOrFollows) {
  Enable();
  Grid->SetCells(2, 1, "two");
  std::vector<std::string> atSelect;
  // The stored text is already there when the move is asked about.
  Grid->OnSelectCell = [&](TObject*, int, int, bool&) { atSelect.push_back(Grid->Cells(1, 1)); };
  TypeText(Grid, "q");
  Key(Grid->InplaceEditor(), VK_TAB, "\t");  // no goTabs: the grid ignores it
  Key(Grid->InplaceEditor(), VK_DOWN);
  // Exactly one entry: Tab asked for no move, and for Down the typed text was already in the cell
  // when the question came.
  EXPECT_EQ(atSelect, (std::vector<std::string>{"q"}));
  EXPECT_EQ(Grid->Row(), 2);
  EXPECT_FALSE(Grid->EditorShown());

  // The editor now opens at (1, 2). Moving up returns to (1, 1), where the text stored earlier in
  // this test must appear in it.
  Add(goAlwaysShowEditor);
  Key(Grid, VK_F2);
  ASSERT_TRUE(Grid->EditorShown());
  Key(Grid->InplaceEditor(), VK_UP);
  EXPECT_TRUE(Grid->EditorShown()) << "goAlwaysShowEditor refills on the new cell";
  EXPECT_EQ(Grid->InplaceEditor()->Text(), "q");
}

TEST_F(EditFixture, LeftAndRightLeaveTheEditorOnlyAtTheEndsOfTheText) {
  Enable();
  Grid->SetCells(2, 1, "x");
  Key(Grid, VK_F2);
  Key(Grid->InplaceEditor(), VK_RIGHT);
  EXPECT_EQ(Grid->Col(), 1) << "without goAlwaysShowEditor the keys stay in the text";
  // Closes the editor before the option and the cell text change, so the next F2 opens it with
  // abc.
  Key(Grid->InplaceEditor(), VK_ESCAPE, "\x1b");
  Add(goAlwaysShowEditor);
  Grid->SetCells(1, 1, "abc");
  Key(Grid, VK_F2);
  auto* e = Grid->InplaceEditor();
  // Puts the caret after the first letter with nothing selected. Position 3 below is the end of
  // abc, and only from there does Right move on to column 2.
  e->SetSelStart(1);
  e->SetSelLength(0);
  Key(e, VK_RIGHT);
  EXPECT_EQ(Grid->Col(), 1) << "inside the text the caret moves";
  e->SetSelStart(3);
  e->SetSelLength(0);
  Key(e, VK_RIGHT);
  EXPECT_EQ(Grid->Col(), 2);
}

TEST_F(EditFixture, EscapePutsTheCellTextBackAndAClickOnTheCurrentCellEdits) {
  Enable();
  Grid->SetCells(1, 1, "keep");
  TypeText(Grid, "zz");
  Key(Grid->InplaceEditor(), VK_ESCAPE, "\x1b");
  EXPECT_FALSE(Grid->EditorShown());
  EXPECT_EQ(Grid->Cells(1, 1), "keep");

  // The rectangle is read once and used for both clicks and for the editor's place, which must
  // start at the cell's own top left corner.
  const TRect r = Grid->CellRect(2, 2);
  Click(Grid, r.Left + 5, r.Top + 5);
  EXPECT_FALSE(Grid->EditorMode()) << "the first click selects";
  Click(Grid, r.Left + 5, r.Top + 5);
  EXPECT_TRUE(Grid->EditorShown()) << "a click on the current cell edits";
  EXPECT_EQ(Grid->InplaceEditor()->Left(), r.Left);
  EXPECT_EQ(Grid->InplaceEditor()->Top(), r.Top);
}

TEST_F(EditFixture, ColumnsAreSizedAndMovedWithTheMouse) {
  Add(goColSizing);
  Add(goColMoving);
  Grid->SetCells(1, 0, "A");
  Grid->SetCells(1, 2, "a2");
  Grid->SetCells(3, 2, "c2");
  Grid->SetColWidths(1, 40);
  EXPECT_EQ(Grid->WidthsChanged, 1) << "every width change is reported";
  // Setting the width above was already reported once; the counter starts again so that only the
  // mouse sizing counts.
  Grid->WidthsChanged = 0;
  // Column 1 ends at 51 + 40.
  MouseDown(Grid, mbLeft, 91, 5);
  EXPECT_EQ(Grid->GridState(), gsColSizing);
  MouseMove(Grid, 120, 5, {ssLeft});
  EXPECT_EQ(Grid->SizingPos(), 120);
  MouseUp(Grid, mbLeft, 120, 5);
  EXPECT_EQ(Grid->GridState(), gsNormal);
  // The border went from 91 to 120, so the width grows by 29 from 40 to 69.
  EXPECT_EQ(Grid->ColWidths(1), 69);
  EXPECT_EQ(Grid->WidthsChanged, 1);

  // Drag column 1's header onto column 3.
  const TRect h3 = Grid->CellRect(3, 0);
  MouseDown(Grid, mbLeft, 60, 5);
  EXPECT_EQ(Grid->GridState(), gsColMoving);
  MouseMove(Grid, h3.Left + 10, 5, {ssLeft});
  EXPECT_EQ(Grid->MoveTarget(), 3);
  MouseUp(Grid, mbLeft, h3.Left + 10, 5);
  EXPECT_EQ(Grid->Moves, (std::vector<std::pair<int, int>>{{1, 3}}));
  EXPECT_EQ(Grid->Cells(3, 0), "A");
  EXPECT_EQ(Grid->Cells(3, 2), "a2");
  // Columns 2 and 3 shift left by one to fill the gap, so the text from column 3 is now in column
  // 2, and column 1 has the default width of the former column 2.
  EXPECT_EQ(Grid->Cells(2, 2), "c2");
  EXPECT_EQ(Grid->ColWidths(3), 69) << "the width travels with the column";
  EXPECT_EQ(Grid->ColWidths(1), 50);
}

TEST_F(EditFixture, SizingKeepsTheOffsetAtWhichTheBorderWasGrabbed) {
  Add(goColSizing);
  Add(goRowSizing);
  Grid->SetColWidths(1, 40);
  Grid->WidthsChanged = 0;
  // Column 1 ends at 91; a press 2 pixels inside the border and no move.
  MouseDown(Grid, mbLeft, 89, 5);
  ASSERT_EQ(Grid->GridState(), gsColSizing);
  EXPECT_EQ(Grid->SizingPos(), 91) << "the line starts on the border";
  MouseUp(Grid, mbLeft, 89, 5);
  EXPECT_EQ(Grid->ColWidths(1), 40) << "a click sizes nothing";
  EXPECT_EQ(Grid->WidthsChanged, 1) << "the release still reports the width";
  // This press is 2 pixels outside the border. The offset is kept while dragging, so the mouse at
  // 103 puts the line at 101, and the width becomes 101 - 51 = 50.
  MouseDown(Grid, mbLeft, 93, 5);
  MouseMove(Grid, 103, 5, {ssLeft});
  EXPECT_EQ(Grid->SizingPos(), 101);
  MouseUp(Grid, mbLeft, 103, 5);
  EXPECT_EQ(Grid->ColWidths(1), 50);
  // Rows likewise.
  const int bottom = Grid->CellRect(0, 1).Bottom;
  MouseDown(Grid, mbLeft, 5, bottom - 1);
  ASSERT_EQ(Grid->GridState(), gsRowSizing);
  MouseUp(Grid, mbLeft, 5, bottom - 1);
  EXPECT_EQ(Grid->RowHeights(1), Grid->DefaultRowHeight());
}

TEST_F(EditFixture, TheCurrentCellStaysWithItsLineWhenLinesMove) {
  Grid->SetCells(2, 3, "here");
  Grid->SetCol(2);
  Grid->SetRow(3);
  Grid->MoveColumn(1, 3);
  EXPECT_EQ(Grid->Col(), 1) << "the columns after the moved one shift left";
  // Undoes the move above: the column with the current cell is pushed from 1 back to 2.
  Grid->MoveColumn(3, 1);
  EXPECT_EQ(Grid->Col(), 2);
  Grid->MoveRow(4, 1);
  EXPECT_EQ(Grid->Row(), 4) << "the rows from the target on shift down";
  EXPECT_EQ(Grid->Cells(Grid->Col(), Grid->Row()), "here");
  // Here the current row itself is the one that moves, so the current cell goes straight to the
  // target instead of shifting by one.
  Grid->MoveRow(4, 2);
  EXPECT_EQ(Grid->Row(), 2);
  EXPECT_EQ(Grid->Selection(), (TGridRect{2, 2, 2, 2})) << "the selection moves along";
}

TEST_F(EditFixture, TheMoveTimerScrollsWhileTheMouseIsBeyondTheCells) {
  Add(goRowMoving);
  Grid->SetRowCount(40);
  Grid->SetCells(0, 1, "first");
  MouseDown(Grid, mbLeft, 5, 25);
  ASSERT_EQ(Grid->GridState(), gsRowMoving);
  // The grid is 200 high, so y = 400 is well below its cells; holding the mouse there is what
  // starts the timer.
  MouseMove(Grid, 5, 400, {ssLeft});
  ASSERT_FALSE(RunningWindowTimers().empty());
  // Read after the mouse move, so the difference below counts only the timer, one row for each
  // time it fires.
  const int top = Grid->TopRow();
  FireWindowTimers();
  FireWindowTimers();
  EXPECT_EQ(Grid->TopRow(), top + 2);
  // Taken before the release, since the drop ends the move, and the text that was in row 1 must be
  // found in exactly this row.
  const int target = Grid->MoveTarget();
  EXPECT_GT(target, 2);
  MouseUp(Grid, mbLeft, 5, 400);
  EXPECT_TRUE(RunningWindowTimers().empty()) << "the release stops the timer";
  EXPECT_EQ(Grid->Cells(0, target), "first");
  EXPECT_EQ(Grid->Cells(0, 1), "");
}

}  // namespace
