// Keys on the string grid: the Tab walk, the advance after Enter (bounded on
// a grid without editable cells), row insertion, check boxes by Space,
// refused keys and the incremental goto text with the grid's timer.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "grid/gridform.h"
#include "grid/plusgrid.h"
#include "platform/ui/application/forms.h"
#include "platform/ui/controls/editctrls.h"
#include "platform/ui/controls/stdctrls.h"
#include "platform/ui/menus/menuloop.h"
#include "support/gui/guitest.h"

using namespace guitest;

namespace {

// Each test starts on a shown, focused grid of 4 columns and 5 rows whose row 0 and column 0 are
// fixed, so the normal cells run from (1,1) to (3,4) and (1,1) is current. Expected cells are
// written column first, then row. Editing is off at the start, so a test that needs an editor
// switches goEditing on itself.
struct KeyGrid : TGridFormTest<> {
  void SetUp() override {
    EnsureGui();
    MakeGrid(500, 300, 400, 200, 4, 5);
    ShowFocused();
  }
};

TEST_F(KeyGrid, TabWalksOverReadOnlyCellsAndWrapsToTheFirstNormalCell) {
  Option(goEditing);
  Option(goTabs);
  Grid->GetCellProperties(2, 1)->SetReadOnly(true);
  Key(Grid, VK_TAB, "\t");
  EXPECT_EQ(Cell(), std::make_pair(3, 1)) << "column 2 is read-only";
  Key(Grid, VK_TAB, "\t");
  EXPECT_EQ(Cell(), std::make_pair(1, 2)) << "on to the next row";
  Key(Grid, VK_TAB, "\t", {ssShift});
  EXPECT_EQ(Cell(), std::make_pair(3, 1));

  // A jump to (3,4), the last normal cell, leaves the next Tab nowhere to go but back to the
  // start.
  Grid->SetRow(4);
  Grid->SetCol(3);
  Key(Grid, VK_TAB, "\t");
  EXPECT_EQ(Cell(), std::make_pair(1, 1)) << "the last cell wraps to the first normal cell";
}

TEST_F(KeyGrid, WithoutEditableCellsTheWalksKeepTheCurrentCellAndReturn) {
  Option(goEditing);
  Option(goTabs);
  // With every cell refused, a walk that looks for the next editable cell finds none. It has to
  // stop after a bounded search instead of circling the grid forever.
  Grid->OnCanEditCell = [](TObject*, int, int, bool& can) { can = false; };
  Grid->SetCol(2);
  Grid->SetRow(3);
  // Moving onto a cell that cannot be edited switched goEditing off.
  EXPECT_FALSE(Grid->Options().Contains(goEditing));
  // The moves above cleared the option, so it is set again; otherwise the walks below would run in
  // a grid that does not edit at all.
  Option(goEditing);
  Grid->Navigation()->SetAdvanceOnEnter(true);
  // The starting cell is given column first: {2, 3} is column 2, row 3, the same cell that is
  // current.
  Grid->AdvanceFromCell({2, 3}, false, false, true, false, false);
  EXPECT_EQ(Cell(), std::make_pair(2, 3));
  Grid->TabToCell(false);
  EXPECT_EQ(Cell(), std::make_pair(2, 3));
  std::vector<uint16_t> keys;
  Grid->OnKeyDown = [&](TObject*, uint16_t& k, TShiftState) { keys.push_back(k); };
  Key(Grid, VK_RETURN, "\r");
  EXPECT_EQ(Cell(), std::make_pair(2, 3));
  EXPECT_FALSE(Grid->EditorShown());
  EXPECT_EQ(keys, (std::vector<uint16_t>{VK_RETURN})) << "a refused key still reaches OnKeyDown";
}

TEST_F(KeyGrid, EnterWithAdvanceOnEnterMovesToTheNextEditableCell) {
  Option(goEditing);
  Grid->Navigation()->SetAdvanceOnEnter(true);
  Grid->GetCellProperties(2, 1)->SetReadOnly(true);
  std::vector<std::string> log;
  // The event passes the row before the column, while the log writes the column first to match
  // Cell(). The move from (1,1) over read-only column 2 therefore reads "1,1>3,1".
  Grid->OnAutoAdvance = [&](TObject*, int oldRow, int oldCol, int& newRow, int& newCol, bool&) {
    log.push_back(std::to_string(oldCol) + "," + std::to_string(oldRow) + ">" + std::to_string(newCol) + "," +
                  std::to_string(newRow));
  };
  TypeText(Grid, "a");
  ASSERT_TRUE(Grid->EditorShown());
  // While the editor is open, Enter goes to it and not to the grid. The same key must store the
  // text in the cell the editor leaves and then advance.
  Key(Grid->InplaceEditor(), VK_RETURN, "\r");
  EXPECT_EQ(Grid->Cells(1, 1), "a");
  EXPECT_EQ(Cell(), std::make_pair(3, 1));
  EXPECT_EQ(log, (std::vector<std::string>{"1,1>3,1"}));

  // On the last cell the move wraps to the first normal cell.
  Grid->Navigation()->SetAdvanceOnEnter(true);
  // The current cell is still (3,1) here. Landing on (1,1) shows that the walk starts from the
  // cell passed in, because a walk from (3,1) would go on to (1,2).
  Grid->AdvanceFromCell({3, 4}, false, false, true, false, true);
  EXPECT_EQ(Cell(), std::make_pair(1, 1));
}

TEST_F(KeyGrid, InsertAfterTheCurrentRowAndDelete) {
  Grid->Navigation()->SetAllowInsertRow(true);
  Grid->Navigation()->SetInsertPosition(pInsertAfter);
  Grid->Navigation()->SetAllowDeleteRow(true);
  // Each row carries its own number as text, so the checks below can tell a shifted row from a
  // new, empty one.
  for (int r = 1; r < 5; ++r) Grid->SetCells(1, r, "r" + std::to_string(r));
  std::vector<int> inserted, deleted;
  Grid->OnAutoInsertRow = [&](TObject*, int r) { inserted.push_back(r); };
  Grid->OnAutoDeleteRow = [&](TObject*, int r) { deleted.push_back(r); };
  Grid->SetRow(3);
  // Inserting after row 3 puts the empty row at index 4. The old row 4 moves to index 5 with its
  // text, and the event reports the index of the new row.
  Key(Grid, VK_INSERT);
  EXPECT_EQ(inserted, (std::vector<int>{4}));
  EXPECT_EQ(Grid->Row(), 4) << "the new row becomes current";
  EXPECT_EQ(Grid->RowCount(), 6);
  EXPECT_EQ(Grid->Cells(1, 4), "");
  EXPECT_EQ(Grid->Cells(1, 5), "r4");

  Grid->OnCanInsertRow = [](TObject*, int, bool& can) { can = false; };
  // The count of reported inserts stays at 1, so a refusal also keeps the event from firing.
  Key(Grid, VK_INSERT);
  EXPECT_EQ(inserted.size(), 1u) << "refused";

  // The hook is asked per row and refuses only row 1. Row 4, still current after the refused
  // insert, may go, and its removal brings "r4" back up to index 4.
  Grid->OnCanDeleteRow = [](TObject*, int r, bool& can) { can = r != 1; };
  Key(Grid, VK_DELETE);
  EXPECT_EQ(deleted, (std::vector<int>{4}));
  EXPECT_EQ(Grid->Cells(1, 4), "r4");
  Grid->SetRow(1);
  Key(Grid, VK_DELETE);
  EXPECT_EQ(deleted.size(), 1u);
}

TEST_F(KeyGrid, SpaceTogglesACheckBoxOnlyWhereTheGridEdits) {
  Grid->AddCellCheckBox({1, 1}, false, false);
  std::vector<bool> clicks;
  Grid->OnCheckBoxClick = [&](TObject*, int c, int r, bool state) {
    EXPECT_EQ(c, 1);
    EXPECT_EQ(r, 1);
    clicks.push_back(state);
  };
  // Starts as true although the box is unchecked, so a state that was never written would fail the
  // check.
  bool state = true;
  Key(Grid, VK_SPACE, " ");
  Grid->GetCellCheckState({1, 1}, state);
  EXPECT_FALSE(state) << "goEditing off: no toggle";
  EXPECT_TRUE(clicks.empty());

  Option(goEditing);
  Key(Grid, VK_SPACE, " ");
  Grid->GetCellCheckState({1, 1}, state);
  EXPECT_TRUE(state);
  // The second Space turns the box off again. The event gets the state after each toggle, hence
  // true and then false.
  Key(Grid, VK_SPACE, " ");
  EXPECT_EQ(clicks, (std::vector<bool>{true, false}));
  EXPECT_FALSE(Grid->EditorShown()) << "the space typed no text";
  EXPECT_EQ(Grid->Cells(1, 1), "");
}

// Space over a check box asks the can-edit hook, which starts from whether
// the grid edits at all: a handler may allow the toggle in a grid that does
// not edit, or refuse it in one that does; a read-only cell answers no before
// any handler is asked.
TEST_F(KeyGrid, SpaceAsksTheCanEditHookStartingFromWhetherTheGridEdits) {
  // Toggles is the expected state of the box after one Space. Every case starts with the box
  // unchecked, so a checked box means that the toggle happened.
  struct Case {
    const char* Name;
    bool Editing, ReadOnly;
    std::function<void(bool&)> Handler;  // empty: no handler
    bool Toggles;
  };
  const Case cases[] = {
      {"not editing, no handler", false, false, nullptr, false},
      {"not editing, a handler that allows it", false, false, [](bool& can) { can = true; }, true},
      {"not editing, a handler that leaves it", false, false, [](bool&) {}, false},
      {"editing, a handler that leaves it", true, false, [](bool&) {}, true},
      {"editing, a handler that refuses it", true, false, [](bool& can) { can = false; }, false},
      {"read-only, a handler that would allow it", true, true, [](bool& can) { can = true; }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // The graphic is removed and added again so that a box checked by the previous case starts
    // this one unchecked.
    Grid->RemoveCellGraphic({1, 1});
    Grid->AddCellCheckBox({1, 1}, false, false);
    Grid->GetCellProperties(1, 1)->SetReadOnly(c.ReadOnly);
    Option(goEditing, c.Editing);
    Grid->SetCol(1);
    Grid->SetRow(1);
    int asked = 0;
    // Seeded with the opposite of the expected value, so the check on it can pass only if the hook
    // really received the grid's own answer.
    bool start = !c.Editing;
    Grid->OnCanEditCell = nullptr;
    // An empty std::function throws when called, so the hook is installed only for the cases that
    // have a handler.
    if (c.Handler)
      Grid->OnCanEditCell = [&](TObject*, int ARow, int ACol, bool& can) {
        ++asked;
        EXPECT_EQ(std::make_pair(ACol, ARow), std::make_pair(1, 1));
        // Taken before the case's handler runs, since that handler may overwrite the value.
        start = can;
        c.Handler(can);
      };
    Key(Grid, VK_SPACE, " ");
    bool state = false;
    Grid->GetCellCheckState({1, 1}, state);
    EXPECT_EQ(state, c.Toggles);
    // The hook may be asked more than once for a key, so only whether it was asked is checked. A
    // read-only cell must never reach it.
    EXPECT_EQ(asked > 0, c.Handler && !c.ReadOnly);
    if (asked) {
      EXPECT_EQ(start, c.Editing) << "the hook starts from whether the grid edits";
    }
  }
}

TEST_F(KeyGrid, EnterAndSpaceClickAButtonCell) {
  Option(goEditing);
  TCellGraphic* g = Grid->CreateCellGraphic({1, 1});
  g->CellType = ctButton;
  int clicks = 0;
  Grid->OnButtonClick = [&](TObject*, int, int) { ++clicks; };
  // Enter and Space count one click each. Neither may open an editor, although goEditing is on.
  Key(Grid, VK_RETURN, "\r");
  Key(Grid, VK_SPACE, " ");
  EXPECT_EQ(clicks, 2);
  EXPECT_FALSE(Grid->EditorShown());
}

TEST_F(KeyGrid, EnterOnACellThatCannotBeEditedIsRefusedEvenOverAControl) {
  // The form's default button shows whether the grid let Enter go by.
  auto* ok = new TButton(Form);
  ok->SetParent(Form);
  ok->SetBounds(420, 10, 60, 24);
  ok->SetDefault(true);
  int defaults = 0;
  ok->OnClick = [&](TObject*) { ++defaults; };
  struct Case {
    const char* what;
    TCellType type;
    bool readOnly;
  };
  const Case cases[] = {
      {"button cell", ctButton, true}, {"check box", ctCheckBox, true}, {"plain cell", ctEmpty, true}};
  Option(goEditing);
  for (const Case& c : cases) {
    Grid->RemoveCellGraphic({1, 1});
    // The plain cell gets no graphic at all, which covers the refusal of Enter without any control
    // in the cell.
    if (c.type != ctEmpty) Grid->CreateCellGraphic({1, 1})->CellType = c.type;
    Grid->GetCellProperties(1, 1)->SetReadOnly(c.readOnly);
    Grid->SetCol(1);
    Grid->SetRow(1);
    Grid->SetFocus();
    int keys = 0, clicks = 0;
    // Only Enter is counted. One call for each press shows that the refused key is still reported,
    // and not reported twice.
    Grid->OnKeyDown = [&](TObject*, uint16_t& k, TShiftState) { keys += k == VK_RETURN; };
    Grid->OnButtonClick = [&](TObject*, int, int) { ++clicks; };
    defaults = 0;
    Key(Grid, VK_RETURN, "\r");
    EXPECT_EQ(keys, 1) << c.what;
    EXPECT_EQ(clicks, 0) << c.what;
    EXPECT_EQ(defaults, 0) << c.what << ": the grid keeps the refused Enter";
    EXPECT_EQ(Cell(), std::make_pair(1, 1)) << c.what;
  }
}

TEST_F(KeyGrid, TypingWithRangeSelectAndEditStartsAnEditWithoutGoEditing) {
  // goEditing is not set here. The first typed character has to switch it on and open the editor,
  // and that character replaces "old" instead of being added to it.
  Grid->MouseActions()->SetRangeSelectAndEdit(true);
  Grid->SetCells(1, 1, "old");
  TypeText(Grid, "n");
  ASSERT_TRUE(Grid->EditorShown());
  EXPECT_TRUE(Grid->Options().Contains(goEditing));
  EXPECT_EQ(Grid->InplaceEditor()->Text(), "n");
  Key(Grid->InplaceEditor(), VK_RETURN, "\r");
  EXPECT_EQ(Grid->Cells(1, 1), "n");
}

TEST_F(KeyGrid, TheIncrementalGotoTextExpiresOnTheFourthTick) {
  Grid->Navigation()->SetAutoGotoWhenSorted(true);
  Grid->Navigation()->SetAutoGotoIncremental(true);
  const char* names[] = {"apple", "banana", "bandit", "cherry"};
  // The names are in ascending order in column 1 from row 1, so "ban" finds banana in row 2 first
  // and "band" moves on to bandit in row 3.
  for (int r = 1; r < 5; ++r) Grid->SetCells(1, r, names[r - 1]);
  ASSERT_FALSE(RunningWindowTimers().empty()) << "the grid runs its timer from its window's creation";
  TypeText(Grid, "ban");
  EXPECT_EQ(Grid->GotoText(), "ban");
  EXPECT_EQ(Grid->Row(), 2);
  TypeText(Grid, "d");
  EXPECT_EQ(Grid->Row(), 3);
  // Each firing of the window timers is one tick. The text survives three of them and is gone
  // after the fourth.
  for (int tick = 1; tick <= 3; ++tick) {
    FireWindowTimers();
    EXPECT_EQ(Grid->GotoText(), "band") << "tick " << tick;
  }
  FireWindowTimers();
  EXPECT_EQ(Grid->GotoText(), "");
  // Were the old text still there, this would search for "bandc", which matches no name. Reaching
  // cherry in row 4 shows that the search began anew with "c".
  TypeText(Grid, "c");
  EXPECT_EQ(Grid->Row(), 4) << "a new search starts";
  Key(Grid, VK_UP);
  EXPECT_EQ(Grid->GotoText(), "") << "navigation keys clear it";
}

// Whatever ends a goto search empties its text: a navigation key, a click,
// and clearing the grid.
TEST_F(KeyGrid, TheGotoTextIsEmptiedByWhatEndsTheSearch) {
  Grid->Navigation()->SetAutoGotoWhenSorted(true);
  Grid->Navigation()->SetAutoGotoIncremental(true);
  // End is the single action that must finish the search; the loop types the same search before
  // each one.
  struct Case {
    const char* Name;
    std::function<void()> End;
  };
  const Case cases[] = {
      {"ClearAll", [this] { Grid->ClearAll(); }},
      {"Down", [this] { Key(Grid, VK_DOWN); }},
      {"a click",
       [this] {
         const TRect r = Grid->CellRect(1, 1);
         // Three pixels in from the corner, so that the click falls inside the cell and not on its
         // edge.
         Click(Grid, r.Left + 3, r.Top + 3);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // Filled in again for each case because ClearAll in the first one leaves no names to search.
    const char* names[] = {"apple", "banana", "bandit", "cherry"};
    for (int r = 1; r < 5; ++r) Grid->SetCells(1, r, names[r - 1]);
    Grid->SetCol(1);
    Grid->SetRow(1);
    TypeText(Grid, "ba");
    // An assertion rather than an expectation: without a search under way, the empty text after
    // the action would prove nothing.
    ASSERT_EQ(Grid->GotoText(), "ba");
    c.End();
    EXPECT_EQ(Grid->GotoText(), "");
  }
}

TEST_F(KeyGrid, F2OnAReadOnlyCellIsRefusedButReachesOnKeyDown) {
  Option(goEditing);
  Grid->GetCellProperties(1, 1)->SetReadOnly(true);
  std::vector<uint16_t> keys;
  Grid->OnKeyDown = [&](TObject*, uint16_t& k, TShiftState) { keys.push_back(k); };
  // F2 would open the editor on an editable cell. On this one it opens nothing, yet the handler
  // still sees the key once.
  Key(Grid, VK_F2);
  EXPECT_FALSE(Grid->EditorShown());
  EXPECT_EQ(keys, (std::vector<uint16_t>{VK_F2}));
  TypeText(Grid, "x");
  EXPECT_FALSE(Grid->EditorShown()) << "typing opens no editor on it either";
  EXPECT_EQ(Grid->Cells(1, 1), "");
}

TEST_F(KeyGrid, HomeAndEndGoToTheFirstAndLastRowWhenAskedTo) {
  Grid->SetRowCount(10);
  Grid->Navigation()->SetHomeEndKey(heFirstLastRow);
  Grid->SetRow(7);
  Grid->SetCol(2);
  std::vector<uint16_t> keys;
  Grid->OnKeyDown = [&](TObject*, uint16_t& k, TShiftState) { keys.push_back(k); };
  // The rectangle lists left, top, right and bottom. From row 7, Shift+Home extends up to row 1
  // and takes in columns 1 to 3, although the current column is 2.
  Key(Grid, VK_HOME, "", {ssShift});
  EXPECT_EQ(Grid->Selection(), (TGridRect{1, 1, 3, 7})) << "rows 1 to 7 over all normal columns";
  EXPECT_EQ(keys, (std::vector<uint16_t>{VK_HOME})) << "fired once, by the grid";
  Grid->SetRow(5);
  Grid->SetCol(2);
  Key(Grid, VK_HOME);
  EXPECT_EQ(Grid->Row(), 1);
  EXPECT_EQ(Grid->Col(), 2);
  Key(Grid, VK_END);
  EXPECT_EQ(Grid->Row(), 9);
  // With 10 rows, End reached row 9. One fixed footer takes that row, so the last normal row
  // becomes 8.
  Grid->SetFixedFooters(1);
  Key(Grid, VK_END);
  EXPECT_EQ(Grid->Row(), 8) << "the footer row is no normal row";
}

TEST_F(KeyGrid, ArrowsJumpOverFixedCellsOrStay) {
  Grid->SetColCount(6);
  // Keeps the grid's own answer for column 0 and adds columns 2, 4 and 5. Of the six columns, only
  // 1 and 3 stay normal.
  Grid->OnIsFixedCell = [](TObject*, int, int c, bool& fixed) { fixed = fixed || c == 2 || c >= 4; };
  Key(Grid, VK_RIGHT);
  EXPECT_EQ(Grid->Col(), 3) << "over column 2";
  Key(Grid, VK_RIGHT);
  EXPECT_EQ(Grid->Col(), 3) << "only fixed cells to the right: the platform does not move either";
  Key(Grid, VK_LEFT);
  EXPECT_EQ(Grid->Col(), 1);
  // A right-to-left grid runs its columns leftwards, and so do the keys.
  Grid->SetBiDiMode(bdRightToLeft);
  Key(Grid, VK_LEFT);
  EXPECT_EQ(Grid->Col(), 3) << "Left jumps over column 2 towards the higher columns";
  Key(Grid, VK_RIGHT);
  EXPECT_EQ(Grid->Col(), 1);
}

TEST_F(KeyGrid, VerticalKeysOfARowSelectingGridKeepTheColumnsScrolled) {
  Grid->SetColCount(20);
  Grid->SetRowCount(40);
  Option(goRowSelect);
  Grid->Navigation()->SetKeepHorizScroll(true);
  Grid->Navigation()->SetHomeEndKey(heFirstLastRow);
  Grid->SetRow(5);
  // Scrolled after the row is set, so that column 10 is the leftmost one when the first key
  // arrives.
  Grid->SetLeftCol(10);
  ASSERT_EQ(Grid->LeftCol(), 10);
  // The order gives every key room to move: Down and Page Down come before Up and Page Up, and End
  // comes before Home. A key that did not move would prove nothing about the scroll position.
  for (uint16_t k : {VK_DOWN, VK_NEXT, VK_UP, VK_PRIOR, VK_END, VK_HOME}) {
    const int row = Grid->Row();
    Key(Grid, k);
    EXPECT_NE(Grid->Row(), row) << "key " << k << " moved";
    EXPECT_EQ(Grid->LeftCol(), 10) << "key " << k;
    EXPECT_EQ(Grid->UpdateCount(), 0) << "key " << k << " left no redraw lock";
  }
  // A scroll made while the key is handled is undone too.
  Grid->SetRow(20);
  Grid->OnKeyDown = [&](TObject*, uint16_t&, TShiftState) { Grid->SetLeftCol(3); };
  for (uint16_t k : {VK_DOWN, VK_NEXT, VK_UP, VK_PRIOR}) {
    Key(Grid, k);
    EXPECT_EQ(Grid->LeftCol(), 10) << "key " << k;
    EXPECT_EQ(Grid->UpdateCount(), 0) << "key " << k;
  }
  // A handler that raises leaves no lock behind either.
  Grid->OnKeyDown = [](TObject*, uint16_t&, TShiftState) { throw std::runtime_error("handler"); };
  // Whether the exception gets this far or is caught on the way does not matter here. What counts
  // is that the update count is back at 0, as a lock left behind would keep the grid from
  // redrawing.
  try {
    Key(Grid, VK_DOWN);
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(Grid->UpdateCount(), 0);
}

TEST_F(KeyGrid, DownOnTheLastRowAppendsOneWhenAllowed) {
  Grid->Navigation()->SetAppendOnArrowDown(true);
  std::vector<int> added;
  Grid->OnAutoAddRow = [&](TObject*, int r) { added.push_back(r); };
  Grid->SetRow(4);
  Key(Grid, VK_DOWN);
  EXPECT_EQ(Grid->RowCount(), 6);
  EXPECT_EQ(Grid->Row(), 5) << "Down then moves into the new row";
  // The event reports row 4, the row that was current before Down moved on, and not the index of
  // the new row 5.
  EXPECT_EQ(added, (std::vector<int>{4}));
  Grid->OnCanAddRow = [](TObject*, bool& can) { can = false; };
  // Row 5 is now the last row, so this Down would append again if the hook did not refuse it.
  Key(Grid, VK_DOWN);
  EXPECT_EQ(Grid->RowCount(), 6);
}

// A row the keys add follows the last normal row: the footer rows stay the
// last rows with their texts and settings, a floating footer's sum counting
// the new row; a footer that previews a column takes no row.
TEST_F(KeyGrid, ARowTheKeysAddGoesBeforeTheFooterRows) {
  enum TFooter { fFloating, fTwoFixed, fPreview };
  struct Case {
    const char* Name;
    TFooter Footer;
    bool ByEnter;  // else Down
  };
  const Case cases[] = {
      {"floating footer, Down", fFloating, false},   {"floating footer, Enter", fFloating, true},
      {"two fixed footers, Down", fTwoFixed, false}, {"two fixed footers, Enter", fTwoFixed, true},
      {"preview footer, Down", fPreview, false},     {"preview footer, Enter", fPreview, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // SetUp has already made a form. Every case replaces it, so that no footer, option or added
    // row carries over from the case before.
    delete Form;
    MakeGrid(500, 300, 400, 200, 4, 7);
    // A preview footer counts as 0 because it occupies no row. In a grid of 7 rows the last normal
    // row is then 5 for the floating footer, 4 for two fixed ones and 6 for the preview.
    const int footers = c.Footer == fFloating ? 1 : c.Footer == fTwoFixed ? 2 : 0;
    for (int r = 1; r < 7 - footers; ++r) Grid->SetCells(1, r, std::to_string(r));
    for (int r = 7 - footers; r < 7; ++r) Grid->SetCells(2, r, "footer " + std::to_string(r));
    if (c.Footer == fFloating) {
      // Row 6 is the row the floating footer shows. Its calculation covers column 1, where rows 1
      // to 5 hold their own numbers.
      Grid->GetCellProperties(1, 6)->SetFooterCalc(1);
      Grid->FloatingFooter()->SetVisible(true);
    } else if (c.Footer == fTwoFixed) {
      Grid->SetFixedFooters(2);
    } else {
      Grid->FloatingFooter()->SetFooterStyle(fsColumnPreview);
      Grid->FloatingFooter()->SetVisible(true);
    }
    ShowFocused();
    const int lastNormal = 6 - footers;
    std::vector<int> added;
    Grid->OnAutoAddRow = [&](TObject*, int r) { added.push_back(r); };
    Grid->SetRow(lastNormal);
    if (c.ByEnter) {
      Option(goEditing);
      Grid->Navigation()->SetAdvanceOnEnter(true);
      Grid->Navigation()->SetAdvanceInsert(true);
      // Column 3 is the last one, so Enter on the last normal row has no further cell to go to and
      // adds a row instead.
      Grid->SetCol(3);
      TypeText(Grid, "x");
      ASSERT_TRUE(Grid->EditorShown());
      Key(Grid->InplaceEditor(), VK_RETURN, "\r");
      EXPECT_EQ(Grid->Cells(3, lastNormal), "x");
    } else {
      Grid->Navigation()->SetAppendOnArrowDown(true);
      Key(Grid, VK_DOWN);
    }
    const int addedRow = lastNormal + 1;
    EXPECT_EQ(Grid->RowCount(), 8);
    EXPECT_EQ(Grid->Row(), addedRow) << "the new row becomes current";
    // Without footer rows the Down that follows the event moves into the new row.
    const bool moved = c.ByEnter || footers > 0;
    // Only Down with the preview footer reports the row before the move, which is 6. With footer
    // rows, or with Enter, the event reports the new row itself.
    EXPECT_EQ(added, (std::vector<int>{moved ? addedRow : lastNormal}));
    EXPECT_EQ(Grid->Cells(1, lastNormal), std::to_string(lastNormal)) << "the last row keeps its text";
    for (int col = 0; col < 4; ++col) EXPECT_EQ(Grid->Cells(col, addedRow), "") << "column " << col;
    // The footers moved down by one but keep their texts. With two fixed footers, rows 6 and 7 now
    // hold "footer 5" and "footer 6".
    for (int r = 8 - footers; r < 8; ++r) EXPECT_EQ(Grid->Cells(2, r), "footer " + std::to_string(r - 1));
    if (c.Footer == fFloating) {
      // The footer's settings must have moved from row 6 to row 7 together with its text.
      ASSERT_TRUE(Grid->HasCellProperties(1, 7));
      EXPECT_EQ(Grid->GetCellProperties(1, 7)->FooterCalc(), 1) << "the footer keeps its sum";
      // The sum is 1+2+3+4+5 = 15; the new row's empty cell in column 1 adds nothing.
      EXPECT_EQ(Grid->Cells(1, 7), "15.00");
    }
  }
}

// End and Delete keep off the row a floating footer shows, and off no row
// when the footer previews a column.
TEST_F(KeyGrid, EndAndDeleteKeepOffOnlyTheRowAFooterShows) {
  // To is the current row after the key. With 7 rows and a footer on row 6, End stops at 5.
  // Deleting row 5 pulls the footer up to row 5, so the current row drops to 4. With a preview
  // footer, row 5 is then simply the last normal row and stays current.
  struct Case {
    TFooterStyle Style;
    uint16_t Key;
    int From, To;
  };
  const Case cases[] = {
      {fsFixedLastRow, VK_END, 2, 5},
      {fsColumnPreview, VK_END, 2, 6},
      {fsFixedLastRow, VK_DELETE, 5, 4},
      {fsColumnPreview, VK_DELETE, 5, 5},
  };
  Grid->Navigation()->SetHomeEndKey(heFirstLastRow);
  Grid->Navigation()->SetAllowDeleteRow(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.Style) + " key " + std::to_string(c.Key));
    // A Delete case leaves one row fewer, so the count is set back to 7 before each case.
    Grid->SetRowCount(7);
    Grid->FloatingFooter()->SetFooterStyle(c.Style);
    Grid->FloatingFooter()->SetVisible(true);
    Grid->SetRow(c.From);
    Key(Grid, c.Key);
    EXPECT_EQ(Grid->Row(), c.To);
    Grid->FloatingFooter()->SetVisible(false);
  }
}

// Ctrl+A selects every normal cell where ranges or rows are selected, and
// tells the grid's select-all hook unless it marks the rows one by one.
struct SelectAllGrid : TPlusStringGrid {
  using TPlusStringGrid::TPlusStringGrid;
  // Collects the selection passed with each notification, so a test can check both how often the
  // hook ran and with what.
  std::vector<TGridRect> Notified;
  void SelectAllNotify(TGridRect& NewSelection) override { Notified.push_back(NewSelection); }
};

TEST(KeyGridSelectAll, CtrlASelectsAllAndTellsTheHook) {
  EnsureGui();
  struct Case {
    // Selects tells whether all normal cells end up selected, Notifies whether the hook runs. They
    // differ when rows are marked one by one: everything is selected, but the hook stays silent.
    bool RangeSelect, RowSelect, Disjunct;
    bool Selects, Notifies;
  };
  const Case cases[] = {
      {true, false, false, true, true},
      {false, true, false, true, true},
      {true, false, true, true, false},  // rows marked instead
      {false, false, false, false, false},
  };
  for (const Case& c : cases) {
    TForm form(nullptr);
    form.SetBounds(0, 0, 500, 300);
    auto* g = new SelectAllGrid(&form);
    g->SetParent(&form);
    g->SetBounds(0, 0, 400, 200);
    g->SetColCount(4);
    g->SetRowCount(5);
    TGridOptions o = g->Options();
    // Both options are switched explicitly either way, so no case depends on the grid's defaults.
    o = c.RangeSelect ? o.Include(goRangeSelect) : o.Exclude(goRangeSelect);
    o = c.RowSelect ? o.Include(goRowSelect) : o.Exclude(goRowSelect);
    g->SetOptions(o);
    g->MouseActions()->SetDisjunctRowSelect(c.Disjunct);
    form.Show();
    g->SetFocus();
    ProcessEvents();
    // Ctrl+A arrives as the key A together with the control character 1, the way a keyboard
    // delivers it.
    Key(g, 'A', "\x01", {ssCtrl});
    const TGridRect all{1, 1, 3, 4};
    EXPECT_EQ(g->Selection() == all, c.Selects) << c.RangeSelect << c.RowSelect << c.Disjunct;
    // Stops the test on a wrong count, because the check below reads the first entry.
    ASSERT_EQ(g->Notified.size(), c.Notifies ? 1u : 0u) << c.RangeSelect << c.RowSelect << c.Disjunct;
    if (c.Notifies) {
      EXPECT_TRUE(g->Notified[0] == all);
    }
  }
}

}  // namespace
