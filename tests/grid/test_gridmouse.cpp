// Mouse buttons on the string grid: check boxes, button cells, the header
// click that sorts, the mouse capture, edits started by clicks and the
// fixed-cell editor.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "grid/gridform.h"
#include "grid/plusgrid.h"
#include "grid/plusgrid_editor.h"
#include "grid/plusgrid_sort.h"
#include "platform/rtl/stringlist.h"
#include "platform/ui/application/forms.h"
#include "platform/ui/controls/editctrls.h"
#include "support/gui/guitest.h"

using namespace guitest;

namespace {

// The fixture opens a grid of four columns and five rows, focused, whose column 0 and row 0 are
// the headers, so the normal cells run from 1,1 to 3,4. Tests switch features on through the
// options, MouseActions or Sorting, send presses, moves and releases in client pixels, and read
// back the grid's state. Event handlers capture locals of the test by reference and mostly write
// into a log, so that the order and the number of calls can be compared. The current cell starts
// at column 1, row 1.
struct MouseGrid : TGridFormTest<> {
  void SetUp() override {
    EnsureGui();
    MakeGrid(500, 300, 400, 200, 4, 5);
    ShowFocused();
  }
  // Gives a client point five pixels in from the cell's top-left corner. That keeps it clear of
  // the borders, where some tests press two or three pixels away to size instead. The point is a
  // snapshot: once a column or row is sized, points taken earlier may lie in another cell.
  TPoint Inside(int c, int r) const {
    const TRect R = Grid->CellRect(c, r);
    return {R.Left + 5, R.Top + 5};
  }
  // A push button over the whole of a cell.
  void AddButton(int c, int r) {
    // The full alignment in both directions makes any point of the cell hit the button, so
    // Inside() serves for pressing it.
    TCellGraphic* g = Grid->CreateCellGraphic(CellOfGrid(c, r));
    g->CellType = ctButton;
    g->CellHAlign = haFull;
    g->CellVAlign = vaFull;
  }
  // Column 1 holds c, a, d, b and a click on the header row sorts.
  void SortableColumn() {
    Grid->Sorting().SortSettings()->SetShow(true);
    const char* texts[] = {"c", "a", "d", "b"};
    // Row r takes texts[r - 1], as row 0 is the header and keeps its text. An ascending sort gives
    // a, b, c, d, so row 1 turning from "c" to "a" shows that a sort ran.
    for (int r = 1; r < 5; ++r) Grid->SetCells(1, r, texts[r - 1]);
  }
};

// Two clicks bring the box from unchecked to checked and back. Both events must report the state
// after the toggle, which is why the logs read true, then false.
TEST_F(MouseGrid, AClickOnACheckBoxTogglesItAndReportsTheState) {
  // Option() puts the option in, and with false as its second argument takes it out again. The
  // last part of the test uses that to show that the toggle depends on goEditing.
  Option(goEditing);
  Grid->AddCellCheckBox({2, 2}, false, false);
  std::vector<bool> clicks, ups;
  Grid->OnCheckBoxClick = [&](TObject*, int, int, bool s) { clicks.push_back(s); };
  Grid->OnCheckBoxMouseUp = [&](TObject*, int, int, bool s) { ups.push_back(s); };
  const TPoint p = Inside(2, 2);
  Click(Grid, p.X, p.Y);
  // The state comes back through the reference parameter.
  bool state = false;
  Grid->GetCellCheckState({2, 2}, state);
  EXPECT_TRUE(state);
  EXPECT_EQ(Grid->Col(), 2);
  EXPECT_EQ(Grid->Row(), 2);
  EXPECT_FALSE(Grid->EditorShown()) << "a check box opens no editor";
  Click(Grid, p.X, p.Y);
  EXPECT_EQ(clicks, (std::vector<bool>{true, false}));
  EXPECT_EQ(ups, (std::vector<bool>{true, false}));

  // The two clicks left the box unchecked, so a toggle here would show as true.
  Option(goEditing, false);
  Click(Grid, p.X, p.Y);
  Grid->GetCellCheckState({2, 2}, state);
  EXPECT_FALSE(state) << "a grid that does not edit leaves it";
}

// The press arms the button; a release over any cell clicks it when the
// release cell's can-edit hook allows, and the button always comes up.
TEST_F(MouseGrid, AButtonClicksWhenReleasedOverACellThatAllowsItAndAlwaysComesUp) {
  Option(goEditing);
  AddButton(2, 3);
  int clicks = 0;
  // The click event passes column then row, while the can-edit hook below passes row then column.
  // Both print as "column,row" in the tests, so the parameter order must be kept when a handler is
  // changed.
  Grid->OnButtonClick = [&](TObject*, int c, int r) {
    EXPECT_EQ(c, 2);
    EXPECT_EQ(r, 3);
    ++clicks;
  };
  std::vector<std::string> asked;
  Grid->OnCanEditCell = [&](TObject*, int r, int c, bool& can) {
    asked.push_back(std::to_string(c) + "," + std::to_string(r));
    // Only column 3 refuses, so releases over 2,3 and 1,1 click the button and a release over 3,1
    // does not.
    if (c == 3) can = false;
  };
  // The expected count and the last cell asked depend on where the release lands. The click event
  // itself must still name the pressed button, 2,3, even when the release is over 1,1.
  const struct {
    const char* where;
    TPoint at;
    int clicks;
    const char* asked;
  } cases[] = {
      {"on itself", Inside(2, 3), 1, "2,3"},
      {"on another cell", Inside(1, 1), 1, "1,1"},
      {"on a cell whose hook refuses", Inside(3, 1), 0, "3,1"},
      {"outside every cell", TPoint{-50, -50}, 0, ""},
  };
  const TPoint p = Inside(2, 3);
  for (const auto& c : cases) {
    clicks = 0;
    asked.clear();
    MouseDown(Grid, mbLeft, p.X, p.Y);
    // CellBoolean is the button's pressed state. Without this check a press that never armed the
    // button would pass the cases that expect no click.
    ASSERT_TRUE(Grid->GetCellGraphic({2, 3})->CellBoolean) << c.where << ": drawn pressed";
    EXPECT_EQ(GetCaptureControl(), Grid) << c.where;
    asked.clear();  // the press's own select-cell check asked for the pressed cell
    MouseUp(Grid, mbLeft, c.at.X, c.at.Y);
    EXPECT_EQ(clicks, c.clicks) << c.where;
    // An empty log reads as "", which is what the release outside the cells expects: with no cell
    // under the mouse the hook is not asked.
    EXPECT_EQ(asked.empty() ? std::string() : asked.back(), c.asked) << c.where;
    EXPECT_FALSE(Grid->GetCellGraphic({2, 3})->CellBoolean) << c.where << ": drawn up again";
    EXPECT_EQ(GetCaptureControl(), nullptr) << c.where;
    EXPECT_TRUE(Grid->Options().Contains(goEditing)) << c.where << ": editing is back after the release";
  }
  // A release without a press clicks nothing.
  clicks = 0;
  MouseUp(Grid, mbLeft, p.X, p.Y);
  EXPECT_EQ(clicks, 0);
}

// A press on a button cell asks the changing events as a press on any cell
// would, before the button goes down.
TEST_F(MouseGrid, AButtonCellPressAsksTheChangingEventsAsAnyCell) {
  Option(goEditing);
  AddButton(2, 3);
  AddButton(1, 2);
  std::vector<std::string> log;
  // The handlers leave the allow parameter alone, so no move is refused and the whole chain of
  // events runs.
  Grid->OnRowChanging = [&](TObject*, int from, int to, bool&) {
    log.push_back("row " + std::to_string(from) + ">" + std::to_string(to));
  };
  Grid->OnColChanging = [&](TObject*, int from, int to, bool&) {
    log.push_back("col " + std::to_string(from) + ">" + std::to_string(to));
  };
  Grid->OnCellChanging = [&](TObject*, int r, int c, int tr, int tc, bool&) {
    log.push_back("cell " + std::to_string(c) + "," + std::to_string(r) + ">" + std::to_string(tc) + "," +
                  std::to_string(tr));
  };
  // The logs are compared whole, so the order counts too: row, then column, then cell. In the
  // second case the column stays 1, so only the row and the cell events are due.
  struct Case {
    int Col, Row;
    std::vector<std::string> Log;
  };
  const Case cases[] = {
      {2, 3, {"row 1>3", "col 1>2", "cell 1,1>2,3"}},
      {1, 2, {"row 1>2", "cell 1,1>1,2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.Col) + "," + std::to_string(c.Row));
    Grid->SetCol(1);
    Grid->SetRow(1);
    // Both cases start from cell 1,1. The log is emptied after the two setters, so that whatever
    // they report does not mix with the events of the press.
    log.clear();
    const TPoint p = Inside(c.Col, c.Row);
    MouseDown(Grid, mbLeft, p.X, p.Y);
    EXPECT_TRUE(Grid->GetCellGraphic(CellOfGrid(c.Col, c.Row))->CellBoolean) << "the button went down";
    MouseUp(Grid, mbLeft, p.X, p.Y);
    EXPECT_EQ(log, c.Log);
  }
}

// A click on the top-left corner that selects the whole grid runs the grid's
// exit step: OnExit fires and an open editor goes.
TEST_F(MouseGrid, TheSelectAllClickEndsTheEditAsTheGridsExit) {
  Option(goEditing);
  Option(goRangeSelect);
  Grid->MouseActions()->SetAllSelect(true);
  int exits = 0;
  Grid->OnExit = [&](TObject*) { ++exits; };
  for (bool editing : {true, false}) {
    SCOPED_TRACE(editing ? "an edit open" : "no edit");
    // The count starts before the editor is opened. The single exit expected below therefore also
    // means that the focus going from the grid to its own editor is not reported as an exit.
    exits = 0;
    Grid->SetCol(2);
    Grid->SetRow(2);
    if (editing) {
      Key(Grid, VK_F2);
      ASSERT_TRUE(Grid->EditorShown());
    }
    const TPoint p = Inside(0, 0);
    // The pointer moves over the corner before it presses, as a real mouse would.
    MouseMove(Grid, p.X, p.Y);
    MouseDown(Grid, mbLeft, p.X, p.Y);
    MouseUp(Grid, mbLeft, p.X, p.Y);
    // The normal cells only: columns 1 to 3 and rows 1 to 4, without the headers.
    EXPECT_EQ(Grid->Selection(), (TGridRect{1, 1, 3, 4}));
    EXPECT_EQ(exits, 1);
    EXPECT_FALSE(Grid->EditorShown());
  }
}

// The release points here are beside, below and beyond the cells. Two of them are still inside the
// grid's client area, so the grid gets an ordinary release that simply hits no cell.
TEST_F(MouseGrid, AButtonReleasedOutsideEveryCellComesUpWithoutAClick) {
  Option(goEditing);
  AddButton(2, 3);
  int clicks = 0;
  Grid->OnButtonClick = [&](TObject*, int, int) { ++clicks; };
  const TRect last = Grid->CellRect(3, 4);
  // The points 20 pixels past the last cell must still lie in the client area, or the first two
  // cases would repeat the third.
  ASSERT_LT(last.Right + 20, Grid->ClientWidth()) << "room beside the cells";
  ASSERT_LT(last.Bottom + 20, Grid->ClientHeight());
  const struct {
    const char* where;
    int x, y;
  } cases[] = {{"right of the last column", last.Right + 20, 30},
               {"below the last row", 30, last.Bottom + 20},
               {"beyond the grid", Grid->ClientWidth() + 40, -30}};
  const TPoint p = Inside(2, 3);
  for (const auto& c : cases) {
    MouseDown(Grid, mbLeft, p.X, p.Y);
    ASSERT_TRUE(Grid->GetCellGraphic({2, 3})->CellBoolean) << c.where;
    MouseUp(Grid, mbLeft, c.x, c.y);
    EXPECT_EQ(clicks, 0) << c.where;
    EXPECT_FALSE(Grid->GetCellGraphic({2, 3})->CellBoolean) << c.where << ": drawn up";
    EXPECT_EQ(GetCaptureControl(), nullptr) << c.where;
    EXPECT_TRUE(Grid->Options().Contains(goEditing)) << c.where;
  }
  // The next release on the button is a click of its own press only.
  MouseUp(Grid, mbLeft, p.X, p.Y);
  EXPECT_EQ(clicks, 0) << "a release without a press clicks nothing";
  Click(Grid, p.X, p.Y);
  EXPECT_EQ(clicks, 1);
}

// With FixedAsButtons a header cell needs no cell graphic to act as a button. The click names the
// cell pressed, 0,2, even when the mouse is let go over 2,3, and a release outside the cells
// clicks nothing.
TEST_F(MouseGrid, AFixedCellAsButtonIsPressedAndClicksWhenReleasedOverACell) {
  Option(goEditing);
  Grid->SetFixedAsButtons(true);
  std::vector<std::string> clicks;
  Grid->OnButtonClick = [&](TObject*, int c, int r) { clicks.push_back(std::to_string(c) + "," + std::to_string(r)); };
  const TPoint h = Inside(0, 2);
  const struct {
    const char* where;
    TPoint at;
    std::vector<std::string> clicks;
  } cases[] = {
      {"on itself", h, {"0,2"}},
      {"on another cell", Inside(2, 3), {"0,2"}},
      {"outside every cell", TPoint{-30, -30}, {}},
  };
  for (const auto& c : cases) {
    clicks.clear();
    MouseDown(Grid, mbLeft, h.X, h.Y);
    // The pressed state is asked of the grid and not of a cell graphic, since no graphic was
    // created for 0,2.
    EXPECT_TRUE(Grid->FixedButtonDown()) << c.where;
    MouseUp(Grid, mbLeft, c.at.X, c.at.Y);
    EXPECT_FALSE(Grid->FixedButtonDown()) << c.where << ": up again";
    EXPECT_EQ(clicks, c.clicks) << c.where;
    EXPECT_EQ(GetCaptureControl(), nullptr) << c.where;
  }
}

// The first press is on a cell and its release far outside the grid; the second press and release
// both miss the cells. In both the capture must be gone afterwards, or the grid would go on taking
// the mouse from other controls.
TEST_F(MouseGrid, EveryLeftReleaseFreesTheMouse) {
  const TPoint p = Inside(1, 2);
  MouseDown(Grid, mbLeft, p.X, p.Y);
  MouseUp(Grid, mbLeft, 1000, 1000);
  EXPECT_EQ(GetCaptureControl(), nullptr);
  MouseDown(Grid, mbLeft, -3, -3);
  MouseUp(Grid, mbLeft, -3, -3);
  EXPECT_EQ(GetCaptureControl(), nullptr);
}

// Sorting has to work with goEditing on as well. The column goes from c, a, d, b to a, b, c, d, so
// rows 1 and 4 show both ends of the order, and the click must not open an editor.
TEST_F(MouseGrid, AHeaderClickSortsThroughTheEditingPress) {
  Option(goEditing);
  SortableColumn();
  const TPoint h = Inside(1, 0);
  Click(Grid, h.X, h.Y);
  EXPECT_EQ(Grid->Cells(1, 1), "a");
  EXPECT_EQ(Grid->Cells(1, 4), "d");
  EXPECT_FALSE(Grid->EditorShown());
}

// Covers three rules in turn: a click on a cell that is not current only moves there, a click on
// the current cell edits it, and with DirectEdit the first click does both. A refusal by
// OnCanClickCell then stops even the move.
TEST_F(MouseGrid, ClicksStartEditsOnTheCurrentCellOrAtOnceWithDirectEdit) {
  Option(goEditing);
  Grid->SetCells(2, 2, "txt");
  const TPoint p = Inside(2, 2);
  std::vector<std::string> clicked;
  // This event passes row then column; the log turns them round to "column,row".
  Grid->OnClickCell = [&](TObject*, int r, int c) { clicked.push_back(std::to_string(c) + "," + std::to_string(r)); };
  Click(Grid, p.X, p.Y);
  EXPECT_FALSE(Grid->EditorShown());
  Click(Grid, p.X, p.Y);
  EXPECT_TRUE(Grid->EditorShown()) << "the second click, on the current cell, edits";
  EXPECT_EQ(Grid->InplaceEditor()->Text(), "txt");
  EXPECT_EQ(clicked, (std::vector<std::string>{"2,2", "2,2"}));

  // Escape closes the editor so that the DirectEdit part starts without an open edit. The string
  // is the character that goes with the key.
  Key(Grid->InplaceEditor(), VK_ESCAPE, "\x1b");
  Grid->MouseActions()->SetDirectEdit(true);
  const TPoint q = Inside(3, 3);
  Click(Grid, q.X, q.Y);
  EXPECT_TRUE(Grid->EditorShown()) << "DirectEdit opens on the first click";
  EXPECT_EQ(Grid->Col(), 3);

  bool allow = false;
  // The handler writes the parameter outright, so whatever the grid proposes becomes false. The
  // click on 1,1 must leave column 3 current.
  Grid->OnCanClickCell = [&](TObject*, int, int, bool& a) { a = allow; };
  const TPoint o = Inside(1, 1);
  Click(Grid, o.X, o.Y);
  EXPECT_EQ(Grid->Col(), 3) << "a refused click does nothing";
}

// The first click makes the cell current and the second opens the editor with the caret placed by
// the mouse. The point is four pixels from the right end of a 200 pixel column, so the caret is
// expected behind the last of the 16 characters.
TEST_F(MouseGrid, WithCaretPositioningTheCaretGoesWhereTheClickWas) {
  Option(goEditing);
  Grid->SetColWidths(2, 200);
  Grid->SetCells(2, 2, "abcdefghijklmnop");
  Grid->MouseActions()->SetCaretPositioning(true);
  const TRect r = Grid->CellRect(2, 2);
  const TPoint far{r.Right - 4, r.Top + 5};
  Click(Grid, far.X, far.Y);
  const TPoint screen = Grid->ClientToScreen(far);
  // The simulated click carries its own coordinates, but the test also needs the real pointer at
  // that place, so it is moved there in screen coordinates.
  SetCursorPos(screen.X, screen.Y);
  TPoint at{};
  GetCursorPos(at);
  // Where the window system ignores the request the caret position says nothing about the grid, so
  // the test is skipped and not failed.
  if (at.X != screen.X) GTEST_SKIP() << "this window system does not move the pointer";
  Click(Grid, far.X, far.Y);
  ASSERT_TRUE(Grid->EditorShown());
  EXPECT_EQ(Grid->InplaceEditor()->SelLength(), 0);
  EXPECT_EQ(Grid->InplaceEditor()->SelStart(), 16) << "after the last character, under the mouse";
  // The request to put the caret under the mouse is used up by this edit and must not carry over
  // to the next one.
  EXPECT_FALSE(Grid->CaretToMouse());
}

// A row's check box under HotmailRowSelect marks the row and selects it;
// unmarking the current row leaves no cell shown selected.
TEST_F(MouseGrid, UnmarkingTheCurrentRowsCheckBoxHidesTheSelection) {
  Option(goEditing);
  Grid->MouseActions()->SetHotmailRowSelect(true);
  Grid->MouseActions()->SetDisjunctRowSelect(true);
  Grid->SetRow(2);
  // The test adds no check box itself: the one in header cell 0,2 must come from the two row
  // selection settings.
  ASSERT_TRUE(Grid->HasCheckBox({0, 2}));
  const TRect cell = Grid->CellRect(0, 2);
  // The point is the middle of the cell, as the box need not reach five pixels from the corner.
  // The check below makes sure that it is really hit.
  const TPoint at{(cell.Left + cell.Right) / 2, (cell.Top + cell.Bottom) / 2};
  ASSERT_TRUE(Grid->IsInCheckBox({0, 2}, at.X, at.Y));
  Click(Grid, at.X, at.Y);
  EXPECT_TRUE(Grid->GetRowSelect(2));
  // Marking selects the row over the normal columns, 1 to 3, without the header column.
  EXPECT_EQ(Grid->Selection(), (TGridRect{1, 2, 3, 2}));
  EXPECT_TRUE(Grid->IsSelected(2, 2));
  Click(Grid, at.X, at.Y);
  EXPECT_FALSE(Grid->GetRowSelect(2));
  EXPECT_EQ(Grid->Row(), 2) << "the current cell stays";
  // The grid has columns 0 to 3 and rows 0 to 4, so 4,5 is one past both ends. No cell matches it,
  // while Row() still gives 2.
  EXPECT_EQ(Grid->Selection(), (TGridRect{4, 5, 4, 5})) << "put past the last cell";
  for (int c = 1; c < 4; ++c) {
    EXPECT_FALSE(Grid->IsSelected(c, 2)) << c;
    EXPECT_FALSE(Grid->IsSelectedCell({TGridCol::OfGrid(c), 2})) << c;
  }
  // The hidden mark is not kept: nothing brings the row back on its own,
  // and the next move shows the selection again.
  Grid->RestoreSelection();
  EXPECT_FALSE(Grid->IsSelected(1, 2));
  Grid->SetRow(3);
  EXPECT_TRUE(Grid->IsSelected(Grid->Col(), 3));
}

// A header's can-edit hook starts from false and the editor opens while it
// stays false: a handler that sets it keeps the header as it is. A read-only
// header answers false before any handler is asked.
TEST_F(MouseGrid, TheFixedCellEditorOpensWhileTheCanEditHookStaysFalse) {
  // The fixed row is edited on a double click here, so one DblClick() on the header asks the hook
  // and, if allowed, opens the editor.
  Grid->MouseActions()->SetFixedRowsEdit(fceDblClick);
  Grid->SetCells(2, 0, "Head");
  // Opens is the opposite of what the hook ends with. The last case shows that ReadOnly does not
  // keep the editor shut: the handler is not asked, the answer stays false and so the editor
  // opens.
  struct Case {
    const char* Name;
    std::function<void(bool&)> Handler;  // empty: no handler
    bool ReadOnly;
    bool Opens;
  };
  const Case cases[] = {
      {"no handler", nullptr, false, true},
      {"a handler that leaves it", [](bool&) {}, false, true},
      {"a handler that clears it", [](bool& can) { can = false; }, false, true},
      {"a handler that sets it", [](bool& can) { can = true; }, false, false},
      {"read-only, a handler that would set it", [](bool& can) { can = true; }, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Grid->GetCellProperties(2, 0)->SetReadOnly(c.ReadOnly);
    // The handler below captures these locals of the pass, so it has to be set anew or removed in
    // each pass before the double click.
    bool asked = false, start = true;
    if (c.Handler)
      Grid->OnCanEditCell = [&](TObject*, int, int, bool& can) {
        asked = true;
        start = can;
        c.Handler(can);
      };
    else Grid->OnCanEditCell = nullptr;
    const TPoint h = Inside(2, 0);
    DblClick(Grid, h.X, h.Y);
    TGridTransEdit* e = Grid->FixedCellEditor();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->Visible(), c.Opens);
    // Asked exactly when there is a handler and the cell is not read-only. The && tests whether
    // the std::function holds anything; it does not call it.
    EXPECT_EQ(asked, c.Handler && !c.ReadOnly);
    if (asked) {
      EXPECT_FALSE(start) << "the hook starts from false";
    }
    // A case that opens no editor has nothing to finish.
    if (!c.Opens) continue;
    EXPECT_EQ(e->Text(), "Head");
    EXPECT_EQ(e->Col(), 2);
    EXPECT_EQ(e->Row(), 0);
    int done = 0;
    Grid->OnEditingDone = [&](TObject*) { ++done; };
    // The same text goes back in, so the next case finds "Head" again. The end of the edit is
    // reported once even though nothing changed.
    e->SetText("Head");
    EXPECT_TRUE(e->FinishEdit());
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(e->Visible());
    // The handler refers to the local count of this pass, so it must not stay connected after it.
    Grid->OnEditingDone = nullptr;
  }
  // Column and row must also be found by name as published properties of the editor class, besides
  // the accessors used above.
  EXPECT_NE(TGridTransEdit::StaticClass().FindProperty("Col"), nullptr);
  EXPECT_NE(TGridTransEdit::StaticClass().FindProperty("Row"), nullptr);
}

// The edit is tried twice with the same text, first refused and then accepted. While refused, the
// editor stays visible with the focus and the cell keeps its old text; once accepted, the text is
// stored and the editor goes.
TEST_F(MouseGrid, AFixedCellEditRefusedByValidationStaysOpenWithTheFocus) {
  Grid->SetCells(2, 0, "Head");
  bool accept = false;
  std::vector<std::string> validated;
  // This event passes column then row, and hands over the text and the verdict by reference.
  Grid->OnCellValidate = [&](TObject*, int c, int r, std::string& v, bool& valid) {
    validated.push_back(std::to_string(c) + "," + std::to_string(r) + "=" + v);
    valid = accept;
  };
  Grid->ShowFixedCellEditor({2, 0});
  TGridTransEdit* e = Grid->FixedCellEditor();
  ASSERT_TRUE(e && e->Visible());
  ASSERT_TRUE(e->Focused());
  e->SetText("bad");
  Grid->SetFocus();  // leaving the edit validates it
  // The pending events run before the checks, so that the focus change and its return to the
  // editor are settled.
  ProcessEvents();
  // One entry only: giving the focus back to the editor must not validate a second time.
  EXPECT_EQ(validated, (std::vector<std::string>{"2,0=bad"}));
  EXPECT_TRUE(e->Visible());
  EXPECT_TRUE(e->Focused()) << "the refused edit keeps the focus";
  EXPECT_EQ(Grid->Cells(2, 0), "Head");
  accept = true;
  Grid->SetFocus();
  ProcessEvents();
  EXPECT_FALSE(e->Visible());
  EXPECT_EQ(Grid->Cells(2, 0), "bad");
}

TEST_F(MouseGrid, AClickOnAnotherCellValidatesTheOpenEditOnce) {
  Option(goEditing);
  std::vector<std::string> log;
  // The verdict is left as the grid passes it, which lets the edit through.
  Grid->OnCellValidate = [&](TObject*, int c, int r, std::string& v, bool&) {
    log.push_back(std::to_string(c) + "," + std::to_string(r) + "=" + v);
  };
  Grid->OnEditingDone = [&](TObject*) { log.push_back("done"); };
  // Typing on the grid opens the editor of the current cell, 1,1, with the typed character. The
  // second one goes to the editor, which makes "ab".
  TypeText(Grid, "a");
  ASSERT_TRUE(Grid->EditorShown());
  TypeText(Grid->InplaceEditor(), "b");
  const TPoint p = Inside(3, 3);
  Click(Grid, p.X, p.Y);
  EXPECT_EQ(Grid->Col(), 3);
  EXPECT_EQ(Grid->Row(), 3);
  EXPECT_FALSE(Grid->EditorShown());
  EXPECT_EQ(Grid->Cells(1, 1), "ab");
  // The editor's loss of the focus to the grid reports the end of the edit;
  // the move to the clicked cell then validates it.
  EXPECT_EQ(log, (std::vector<std::string>{"done", "1,1=ab"}));
}

TEST_F(MouseGrid, ARadioClickChoosesTheOptionUnderTheMouse) {
  Option(goEditing);
  // The row is made high enough for three options under one another, as the clicks below go by the
  // height of one line.
  Grid->SetRowHeights(2, 90);
  TCellGraphic* g = Grid->CreateCellGraphic({2, 2});
  auto* options = new TStringList;
  options->Add("one");
  options->Add("two");
  options->Add("three");
  g->CellType = ctRadio;
  g->CellContent = options;
  g->CellCreated = true;
  // With -1 no option is chosen at first, so the first click has to make a real change.
  g->CellIndex = -1;
  std::vector<int> chosen;
  Grid->OnRadioClick = [&](TObject*, int, int, int k) { chosen.push_back(k); };
  Grid->Canvas()->SetFont(Grid->Font());
  // Repeats the height of one option: the larger of the radio button's size and the text height.
  // The canvas gets the grid's font first, because TextHeight measures with the font that is set.
  const int line = std::max(Grid->ControlLook()->ControlStyle() > csFlat ? 16 : Grid->ControlLook()->RadioSize(),
                            Grid->Canvas()->TextHeight("gh"));
  const TRect R = Grid->CellRect(2, 2);
  // One and a half lines down is the middle of the second option. With a line of 16 pixels that is
  // 24, which lies between 16 and 32, so the option index is 1.
  Click(Grid, R.Left + 5, R.Top + line + line / 2);
  EXPECT_EQ(Grid->Cells(2, 2), "two");
  Click(Grid, R.Left + 5, R.Top + line);
  EXPECT_EQ(Grid->Cells(2, 2), "two") << "a point on a boundary chooses nothing";
  Click(Grid, R.Left + 5, R.Top + 2);
  EXPECT_EQ(Grid->Cells(2, 2), "one");
  // Indexes count from 0: "two" is 1 and "one" is 0. The click on the boundary between them adds
  // no entry.
  EXPECT_EQ(chosen, (std::vector<int>{1, 0}));
  EXPECT_EQ(Grid->Col(), 2);
  EXPECT_EQ(Grid->Row(), 2);
}

// A plain click marks its row and drops the other marks; a click with Ctrl toggles its own row and
// leaves the rest. The steps give 2, then 2 and 4, then 4, then 3.
TEST_F(MouseGrid, DisjointRowsFollowClicksWithAndWithoutCtrl) {
  Grid->MouseActions()->SetDisjunctRowSelect(true);
  auto marked = [&] {
    std::vector<int> rows;
    // Starts at 1 to leave out the header row. The rows come out in ascending order, not in the
    // order of the clicks.
    for (int r = 1; r < Grid->RowCount(); ++r)
      if (Grid->GetRowSelect(r)) rows.push_back(r);
    return rows;
  };
  auto click = [&](int r, TShiftState s) {
    const TPoint p = Inside(2, r);
    MouseDown(Grid, mbLeft, p.X, p.Y, s);
    MouseUp(Grid, mbLeft, p.X, p.Y, s);
  };
  click(2, {});
  EXPECT_EQ(marked(), (std::vector<int>{2}));
  click(4, {ssCtrl});
  EXPECT_EQ(marked(), (std::vector<int>{2, 4}));
  click(2, {ssCtrl});
  EXPECT_EQ(marked(), (std::vector<int>{4})) << "Ctrl on a marked row unmarks it";
  click(3, {});
  EXPECT_EQ(marked(), (std::vector<int>{3}));
}

// The event comes with both clicks, whether or not the cell is selected; only the second, with
// SelectOnRightClick, moves the current cell to 3,2.
TEST_F(MouseGrid, ARightClickReportsTheCellAndSelectsItWhenAsked) {
  std::vector<std::string> clicks;
  Grid->OnRightClickCell = [&](TObject*, int r, int c) {
    clicks.push_back(std::to_string(c) + "," + std::to_string(r));
  };
  const TPoint p = Inside(3, 2);
  Click(Grid, p.X, p.Y, mbRight);
  EXPECT_EQ(Grid->Col(), 1) << "without SelectOnRightClick the cell stays";
  Grid->MouseActions()->SetSelectOnRightClick(true);
  Click(Grid, p.X, p.Y, mbRight);
  EXPECT_EQ(Grid->Col(), 3);
  EXPECT_EQ(Grid->Row(), 2);
  EXPECT_EQ(clicks, (std::vector<std::string>{"3,2", "3,2"}));
}

// A double click within a few pixels of a header border fits the column on the left of that
// border. An empty column shrinks to 10 pixels; one with text grows to hold it. Sorting is on as
// well, to show that the same clicks are not taken for header clicks.
TEST_F(MouseGrid, ADoubleClickOnAHeaderBorderSizesTheColumnToItsContents) {
  Option(goColSizing);
  Grid->Sorting().SortSettings()->SetShow(true);
  std::vector<std::string> log;
  Grid->OnEndColumnSize = [&](TObject*, int c) { log.push_back("end " + std::to_string(c)); };
  Grid->OnDblClick = [&](TObject*) { log.push_back("dblclick"); };
  struct Case {
    const char* what;
    int x;
    // The column that must be fitted. With -1 the border belongs to no column that may be sized,
    // and the double click goes to OnDblClick instead.
    int sized;  // -1: none
  };
  const TRect h1 = Grid->CellRect(1, 0), h2 = Grid->CellRect(2, 0);
  const Case cases[] = {
      {"right border of the empty column 2", h2.Right, 2},
      {"just inside its right border", h2.Right - 3, 2},
      {"left border of column 2 sizes column 1", h2.Left + 1, 1},
      {"left border of the first normal column", h1.Left + 2, -1},
  };
  for (const Case& c : cases) {
    // Puts the widths back to 64, so that the border positions taken before the loop still hold
    // after a case has sized a column.
    for (int col = 1; col < 4; ++col) Grid->SetColWidths(col, 64);
    // 'e' - r gives d, c, b, a for rows 1 to 4. The column is in falling order, so an ascending
    // sort by it would bring "a" to row 1.
    for (int r = 1; r < 5; ++r) Grid->SetCells(3, r, std::string(1, static_cast<char>('e' - r)));
    log.clear();
    DblClick(Grid, c.x, 5);
    // The two events exclude each other: a double click that sizes a column reports the end of the
    // sizing and no OnDblClick.
    const std::vector<std::string> want = c.sized >= 0 ? std::vector<std::string>{"end " + std::to_string(c.sized)}
                                                       : std::vector<std::string>{"dblclick"};
    EXPECT_EQ(log, want) << c.what;
    if (c.sized >= 0) {
      EXPECT_EQ(Grid->ColWidths(c.sized), 10) << c.what << ": an empty column";
    }
    EXPECT_EQ(Grid->Cells(3, 1), "d") << c.what << ": a double click on a border sorts nothing";
  }
  // A refusal sizes nothing.
  Grid->OnColumnSize = [](TObject*, int, bool& Allow) { Allow = false; };
  // The last case sized nothing, so column 2 still has the 64 pixels that a refusal must preserve.
  DblClick(Grid, Grid->CellRect(2, 0).Right, 5);
  EXPECT_EQ(Grid->ColWidths(2), 64);
  // A column with text: as wide as the text and the margins.
  Grid->OnColumnSize = nullptr;
  Grid->SetCells(3, 0, "A wide header text");
  const int before = Grid->ColWidths(3);
  DblClick(Grid, Grid->CellRect(3, 0).Right - 1, 5);
  EXPECT_GT(Grid->ColWidths(3), before);
  // Strictly wider than the text, as the margins come on top of it.
  EXPECT_GT(Grid->ColWidths(3), Grid->Canvas()->TextWidth("A wide header text"));
}

TEST_F(MouseGrid, ADoubleClickBesideTheLastColumnSizesItAndTheNextHeaderClickStillSorts) {
  Option(goColSizing);
  SortableColumn();
  const int right = Grid->CellRect(3, 0).Right;
  ASSERT_LT(right + 2, Grid->ClientWidth());
  // Just right of the last column: no cell under the mouse, yet its border.
  DblClick(Grid, right + 2, 5);
  EXPECT_EQ(Grid->ColWidths(3), 10) << "the empty last column";
  EXPECT_EQ(Grid->Cells(1, 1), "c");
  const TPoint h = Inside(1, 0);
  // A sizing state left over from the double click would swallow this click, and the column would
  // stay unsorted.
  Click(Grid, h.X, h.Y);
  EXPECT_EQ(Grid->Cells(1, 1), "a") << "the double click's sizing is over with its own release";
  EXPECT_EQ(Grid->Cells(1, 4), "d");
}

// Dragging column 1 from 40 to 60 is a ratio of 1.5. Column 2 goes from 40 to 60 and column 3 from
// 60 to 90; the different start width of column 3 tells a ratio from a fixed amount of 20 pixels.
TEST_F(MouseGrid, SizingOneColumnWithTheMouseSizesAllAlike) {
  Option(goColSizing);
  Grid->MouseActions()->SetAllColumnSize(true);
  for (int c = 1; c < 4; ++c) Grid->SetColWidths(c, 40);
  Grid->SetColWidths(3, 60);
  std::vector<int> ended;
  Grid->OnEndColumnSize = [&](TObject*, int c) { ended.push_back(c); };
  const int border = Grid->CellRect(1, 0).Right;
  MouseDown(Grid, mbLeft, border, 5);
  MouseMove(Grid, border + 20, 5, {ssLeft});
  MouseUp(Grid, mbLeft, border + 20, 5);
  EXPECT_EQ(Grid->ColWidths(1), 60);
  EXPECT_EQ(Grid->ColWidths(2), 60) << "every other column in the same ratio";
  EXPECT_EQ(Grid->ColWidths(3), 90);
  // Only the column that was dragged is reported, not those that follow it.
  EXPECT_EQ(ended, std::vector<int>{1});
}

TEST_F(MouseGrid, ClicksOnTheHeadersSelectWholeRowsColumnsOrTheGrid) {
  // With 30 rows and 12 columns the last cell is 11,29, well outside the view. Selecting a whole
  // row or column must therefore not scroll the grid.
  Grid->SetRowCount(30);
  Grid->SetColCount(12);
  Grid->MouseActions()->SetColSelect(true);
  Grid->MouseActions()->SetRowSelect(true);
  Grid->MouseActions()->SetAllSelect(true);
  std::vector<TGridRect> changes;
  Grid->OnSelectionChanged = [&](TObject*, int l, int t, int r, int b) { changes.push_back(TGridRect{l, t, r, b}); };
  // Moves to the header and presses, but leaves the button down. The caller sends the release,
  // which allows a drag in between.
  auto press = [&](int c, int r, TShiftState s = {}) {
    const TPoint p = Inside(c, r);
    MouseMove(Grid, p.X, p.Y);
    MouseDown(Grid, mbLeft, p.X, p.Y, s);
  };
  press(2, 0);
  EXPECT_EQ(Grid->Selection(), (TGridRect{2, 1, 2, 29}));
  EXPECT_EQ(Grid->TopRow(), 1) << "the view stays";
  EXPECT_EQ(Grid->LeftCol(), 1);
  const TPoint to = Inside(3, 0);
  MouseMove(Grid, to.X, to.Y, {ssLeft});
  EXPECT_EQ(Grid->Selection(), (TGridRect{2, 1, 3, 29})) << "dragging along the header";
  MouseUp(Grid, mbLeft, to.X, to.Y);
  EXPECT_EQ(Grid->PointerMode(), TPlusStringGrid::pmNone) << "the release ends the drag";
  const TPoint away = Inside(3, 4);
  // A move without the left button after the release. If the drag were still on, the selection
  // would follow the pointer.
  MouseMove(Grid, away.X, away.Y, {});
  EXPECT_EQ(Grid->Selection(), (TGridRect{2, 1, 3, 29}));

  press(0, 3);
  MouseUp(Grid, mbLeft, Inside(0, 3).X, Inside(0, 3).Y);
  EXPECT_EQ(Grid->Selection(), (TGridRect{1, 3, 11, 3}));
  press(0, 5, {ssShift});
  MouseUp(Grid, mbLeft, Inside(0, 5).X, Inside(0, 5).Y);
  // The row pressed before, 3, stays the anchor and the selection grows down to 5.
  EXPECT_EQ(Grid->Selection(), (TGridRect{1, 3, 11, 5})) << "Shift extends from the top";
  EXPECT_EQ(Grid->LeftCol(), 1);

  press(0, 0);
  MouseUp(Grid, mbLeft, Inside(0, 0).X, Inside(0, 0).Y);
  EXPECT_EQ(Grid->Selection(), (TGridRect{1, 1, 11, 29}));
  ASSERT_FALSE(changes.empty());
  EXPECT_EQ(changes.back(), (TGridRect{1, 1, 11, 29})) << "each new selection is reported";

  // Without range selection the headers select nothing.
  Option(goRangeSelect, false);
  // Starts from one known cell, so that a selection made by the header press would show.
  Grid->SetSelection(TGridRect{2, 2, 2, 2});
  press(3, 0);
  MouseUp(Grid, mbLeft, Inside(3, 0).X, Inside(3, 0).Y);
  EXPECT_EQ(Grid->Selection(), (TGridRect{2, 2, 2, 2}));
}

// The press is made at the height of row 3, not in the header row: the border of the fixed column
// can be taken along its whole length. The drag moves a guide line, and the width changes at the
// release.
TEST_F(MouseGrid, AFixedColumnIsSizedByDraggingItsBorderAnywhere) {
  Grid->MouseActions()->SetSizeFixedCol(true);
  std::vector<std::string> log;
  Grid->OnEndColumnSize = [&](TObject*, int c) { log.push_back("end " + std::to_string(c)); };
  Grid->OnUpdateColumnSize = [&](TObject*, int c, int& w) {
    log.push_back("update " + std::to_string(c) + " " + std::to_string(w));
    // The width comes by reference, so the handler can change what the grid will use: 99 becomes
    // 100.
    w += 1;
  };
  const int border = Grid->ColWidths(0) + Grid->GridLineWidth();
  const int y = Inside(1, 3).Y;
  MouseMove(Grid, border - 1, y);
  MouseDown(Grid, mbLeft, border - 1, y);
  EXPECT_TRUE(Grid->FixedLineSizing());
  MouseMove(Grid, 100, y, {ssLeft});
  EXPECT_EQ(Grid->FixedSizingLinePos(), 100);
  MouseUp(Grid, mbLeft, 100, y);
  EXPECT_FALSE(Grid->FixedLineSizing());
  EXPECT_EQ(Grid->ColWidths(0), 100) << "99 to the guide line, one more from the application";
  // The end of the sizing is reported before the application is asked for the width. The guide
  // line at 100 less the grid line of one pixel gives 99.
  EXPECT_EQ(log, (std::vector<std::string>{"end 0", "update 0 99"}));
  EXPECT_EQ(Grid->Col(), 1) << "the press selected nothing";
}

// The counterpart for the fixed row: the pointer move offers the sizing, the press starts it, the
// drag moves only the guide line and the release sets the height. At 60, less one pixel of grid
// line, the row is 59 high.
TEST_F(MouseGrid, AFixedRowIsSizedByDraggingItsBorder) {
  Grid->MouseActions()->SetSizeFixedRow(true);
  std::vector<int> ended;
  Grid->OnEndRowSize = [&](TObject*, int r) { ended.push_back(r); };
  const int border = Grid->RowHeights(0) + Grid->GridLineWidth();
  const int x = Inside(2, 0).X;
  MouseMove(Grid, x, border - 1);
  ASSERT_TRUE(Grid->FixedRowSizingOffered());
  MouseDown(Grid, mbLeft, x, border - 1);
  EXPECT_TRUE(Grid->FixedLineSizing());
  MouseMove(Grid, x, 60, {ssLeft});
  EXPECT_EQ(Grid->FixedSizingLinePos(), 60);
  // The border was the height plus a grid line of one pixel, so border - 1 is the old height.
  EXPECT_EQ(Grid->RowHeights(0), border - 1) << "nothing sized before the release";
  MouseUp(Grid, mbLeft, x, 60);
  EXPECT_FALSE(Grid->FixedLineSizing());
  EXPECT_EQ(Grid->RowHeights(0), 59) << "the row ends at the guide line";
  EXPECT_EQ(ended, std::vector<int>{0});
  EXPECT_EQ(Grid->Row(), 1) << "the press selected nothing";
  EXPECT_EQ(Grid->Col(), 1);
}

// The row pressed, 3, is the fixed end of the selection. Dragging to 5 selects 3 to 5, dragging
// back past it to 2 selects 2 to 3. The extra rows leave something below the view to scroll to.
TEST_F(MouseGrid, DraggingFromARowHeaderSelectsTheRowsPassedAndScrollsAtTheBottom) {
  Grid->SetRowCount(30);
  Grid->MouseActions()->SetRowSelect(true);
  const TPoint from = Inside(0, 3);
  MouseMove(Grid, from.X, from.Y);
  MouseDown(Grid, mbLeft, from.X, from.Y);
  EXPECT_EQ(Grid->Selection(), (TGridRect{1, 3, 3, 3}));
  const TPoint down = Inside(0, 5);
  MouseMove(Grid, down.X, down.Y, {ssLeft});
  EXPECT_EQ(Grid->Selection(), (TGridRect{1, 3, 3, 5}));
  const TPoint up = Inside(0, 2);
  MouseMove(Grid, up.X, up.Y, {ssLeft});
  EXPECT_EQ(Grid->Selection(), (TGridRect{1, 2, 3, 3})) << "from the row pressed, either way";
  const int top = Grid->TopRow();
  // Two pixels above the lower edge a single move scrolls by one row. The selection again starts
  // at row 3, as the pointer is back below the row pressed.
  MouseMove(Grid, from.X, Grid->ClientHeight() - 2, {ssLeft});
  EXPECT_EQ(Grid->TopRow(), top + 1) << "at the bottom edge the rows scroll on";
  EXPECT_EQ(Grid->Selection().Top, 3);
  MouseUp(Grid, mbLeft, from.X, Grid->ClientHeight() - 2);
  const TGridRect kept = Grid->Selection();
  // Without the left button this move must change neither the selection nor the scroll position.
  MouseMove(Grid, down.X, down.Y);
  EXPECT_EQ(Grid->Selection(), kept) << "the release ends the drag";
  EXPECT_EQ(Grid->TopRow(), top + 1);
}

// Three drags of the same border: one that sizes from 64 to 94, one let go outside the grid and
// one that the application refuses. The header click sort is on throughout and must not run in any
// of them.
TEST_F(MouseGrid, SizingAHeaderIsNoClickThatSortsAndMayBeRefused) {
  Option(goColSizing);
  SortableColumn();
  const int border = Grid->CellRect(1, 0).Right;
  MouseDown(Grid, mbLeft, border, 5);
  MouseMove(Grid, border + 30, 5, {ssLeft});
  MouseUp(Grid, mbLeft, border + 30, 5);
  EXPECT_EQ(Grid->ColWidths(1), 94);
  EXPECT_EQ(Grid->Cells(1, 1), "c") << "a sizing does not sort";
  // Let go beyond the grid: the sizing is cancelled.
  const int border2 = Grid->CellRect(1, 0).Right;
  MouseDown(Grid, mbLeft, border2, 5);
  MouseMove(Grid, Grid->ClientWidth() + 20, 5, {ssLeft});
  MouseUp(Grid, mbLeft, Grid->ClientWidth() + 20, 5);
  EXPECT_EQ(Grid->ColWidths(1), 94);
  // The application refuses sizing column 1.
  Grid->OnColumnSize = [](TObject*, int c, bool& Allow) { Allow = c != 1; };
  MouseDown(Grid, mbLeft, border2, 5);
  EXPECT_NE(Grid->GridState(), gsColSizing);
  MouseMove(Grid, border2 + 30, 5, {ssLeft});
  MouseUp(Grid, mbLeft, border2 + 30, 5);
  EXPECT_EQ(Grid->ColWidths(1), 94);
  EXPECT_EQ(Grid->Cells(1, 1), "c");
}

// The fixed row is edited by a left click and the fixed column by a right click, so the wrong
// button on a header must open nothing. Near a border the sizing comes before the edit.
TEST_F(MouseGrid, HeaderCellsEditedByAClickWhereAsked) {
  Option(goColSizing);
  Grid->SetCells(2, 0, "Head");
  Grid->SetCells(0, 3, "Side");
  Grid->MouseActions()->SetFixedRowsEdit(fceLeftClick);
  Grid->MouseActions()->SetFixedColsEdit(fceRightClick);
  const TRect h = Grid->CellRect(2, 0);
  Click(Grid, h.Right - 2, h.Top + 5);
  // Before the first edit there may be no editor object yet, so a null pointer counts as not
  // shown.
  EXPECT_TRUE(Grid->FixedCellEditor() == nullptr || !Grid->FixedCellEditor()->Visible())
      << "next to a border the click sizes";
  Click(Grid, h.Left + 10, h.Top + 10);
  ASSERT_NE(Grid->FixedCellEditor(), nullptr);
  EXPECT_TRUE(Grid->FixedCellEditor()->Visible());
  EXPECT_EQ(Grid->FixedCellEditor()->Text(), "Head");
  // The edit of "Head" is closed first; otherwise the check for the left click on the side header
  // would find the editor still visible.
  EXPECT_TRUE(Grid->FixedCellEditor()->FinishEdit());
  const TPoint s = Inside(0, 3);
  Click(Grid, s.X, s.Y);
  EXPECT_FALSE(Grid->FixedCellEditor()->Visible()) << "a left click does not edit the fixed column";
  Click(Grid, s.X, s.Y, mbRight);
  EXPECT_TRUE(Grid->FixedCellEditor()->Visible());
  EXPECT_EQ(Grid->FixedCellEditor()->Text(), "Side");
}

// Dragging the handle at the lower right corner of the selection from 1,1 down to 1,3 copies the
// "7" into the cells passed. It is repeated, not counted up, and row 4 below stays empty.
TEST_F(MouseGrid, TheSelectionResizerFillsTheCellsItIsDraggedOver) {
  Option(goEditing);
  Grid->Navigation()->SetAllowSmartClipboard(true);
  Grid->SetSelectionRectangle(true);
  Grid->SetSelectionResizer(true);
  Grid->SetCells(1, 1, "7");
  Grid->SetSelection(TGridRect{1, 1, 1, 1});
  std::vector<std::string> log;
  // Writes a rectangle as left,top-right,bottom, so a log entry shows the old selection and then
  // the new one.
  auto text = [](const TGridRect& r) {
    return std::to_string(r.Left) + "," + std::to_string(r.Top) + "-" + std::to_string(r.Right) + "," +
           std::to_string(r.Bottom);
  };
  Grid->OnSelectionResize = [&](TObject*, TGridRect o, TGridRect n) {
    log.push_back("resize " + text(o) + " " + text(n));
  };
  Grid->OnSelectionResized = [&](TObject*, TGridRect o, TGridRect n) {
    log.push_back("resized " + text(o) + " " + text(n));
  };
  const TRect r = Grid->CellRect(1, 1);
  MouseMove(Grid, r.Right - 2, r.Bottom - 2);
  // The move alone puts the grid in this mode. Checking it before the press tells a missed handle
  // from a fault in the filling.
  ASSERT_EQ(Grid->PointerMode(), TPlusStringGrid::pmSelectionResize);
  MouseDown(Grid, mbLeft, r.Right - 2, r.Bottom - 2);
  EXPECT_TRUE(Grid->Filling());
  const TPoint to = Inside(1, 3);
  MouseMove(Grid, to.X, to.Y, {ssLeft});
  EXPECT_EQ(Grid->Selection(), (TGridRect{1, 1, 1, 3}));
  MouseUp(Grid, mbLeft, to.X, to.Y);
  EXPECT_FALSE(Grid->Filling());
  EXPECT_EQ(Grid->Cells(1, 2), "7");
  EXPECT_EQ(Grid->Cells(1, 3), "7");
  EXPECT_EQ(Grid->Cells(1, 4), "");
  // The first event comes for the move that changed the selection, the second once at the release.
  // Both carry the selection as it was before the drag.
  EXPECT_EQ(log, (std::vector<std::string>{"resize 1,1-1,1 1,1-1,3", "resized 1,1-1,1 1,1-1,3"}));
}

TEST_F(MouseGrid, ANodeClickMovesTheCurrentRowWhenAsked) {
  Grid->SetRowCount(8);
  Grid->AddNode(2, 3);
  Grid->MouseActions()->SetMoveRowOnNodeClick(true);
  const TRect r = Grid->CellRect(0, 2);
  // The button of a node is indented by its level: level 1 starts at the left edge, so x is 2, and
  // a deeper one lies NodeIndent further right for each level.
  const int x = (Grid->GetNodeLevel(2) - 1) * Grid->CellNode()->NodeIndent() + 2;
  ASSERT_TRUE(Grid->IsOnNodeButton(2, x));
  bool refuse = true;
  Grid->OnBeforeContractNode = [&](TObject*, int, int, bool& Allow) { Allow = !refuse; };
  Click(Grid, x, r.Top + 5);
  // GetNodeState() is true for a contracted node, so false means that its rows are still shown.
  EXPECT_FALSE(Grid->GetNodeState(2)) << "refused: still expanded";
  EXPECT_EQ(Grid->Row(), 2) << "the row becomes current all the same";
  refuse = false;
  Click(Grid, x, r.Top + 5);
  EXPECT_TRUE(Grid->GetNodeState(2));
  // The node covers three rows, 2 to 4. Contracting it hides the two below its own row, and 8 rows
  // become 6.
  EXPECT_EQ(Grid->RowCount(), 6);
}

// A plain click leaves just its own cell selected, and Ctrl adds a cell or takes it out again.
// Both the press and the release get the same shift state, as the selection is changed at the
// release.
TEST_F(MouseGrid, CellsJoinTheDisjunctCellSelectionAtTheRelease) {
  Grid->MouseActions()->SetDisjunctCellSelect(true);
  auto click = [&](int c, int r, TShiftState s) {
    const TPoint p = Inside(c, r);
    MouseDown(Grid, mbLeft, p.X, p.Y, s);
    MouseUp(Grid, mbLeft, p.X, p.Y, s);
  };
  click(2, 2, {});
  click(3, 3, {ssCtrl});
  EXPECT_TRUE(Grid->IsCellDisjunctSelected({2, 2}));
  EXPECT_TRUE(Grid->IsCellDisjunctSelected({3, 3}));
  click(2, 2, {ssCtrl});
  EXPECT_FALSE(Grid->IsCellDisjunctSelected({2, 2})) << "Ctrl toggles";
  click(1, 1, {});
  EXPECT_TRUE(Grid->IsCellDisjunctSelected({1, 1}));
  EXPECT_FALSE(Grid->IsCellDisjunctSelected({3, 3})) << "a plain click starts anew";
  // Cell 1,1 alone: the plain click has dropped what the clicks before it had gathered.
  EXPECT_EQ(Grid->SelectedCells().size(), 1u);
}

// The test never sets goEditing itself: in this mode the grid decides between an edit and a range
// by what the mouse does. The drag closes the open editor and leaves goEditing off, so that the
// range can be selected.
TEST_F(MouseGrid, WithRangeSelectAndEditAClickOnTheCurrentCellEditsAndADragSelects) {
  Grid->MouseActions()->SetRangeSelectAndEdit(true);
  Grid->SetCells(2, 2, "x");
  const TPoint p = Inside(2, 2);
  Click(Grid, p.X, p.Y);
  EXPECT_FALSE(Grid->EditorShown()) << "the first click makes the cell current";
  Click(Grid, p.X, p.Y);
  ASSERT_TRUE(Grid->EditorShown()) << "a click on the current cell edits it";
  EXPECT_EQ(Grid->InplaceEditor()->Text(), "x");
  const TPoint a = Inside(1, 1), b = Inside(3, 3);
  Drag(Grid, a.X, a.Y, b.X, b.Y);
  EXPECT_FALSE(Grid->EditorShown());
  EXPECT_FALSE(Grid->Options().Contains(goEditing));
  EXPECT_EQ(Grid->Selection(), (TGridRect{1, 1, 3, 3})) << "a drag selects a range";
}

// A double click with RangeSelectAndEdit opens the editor through one press
// of its own, 4 pixels inside the top-left corner of the base cell; the
// user's own release ends it, no simulated one.
TEST_F(MouseGrid, ADoubleClickWithRangeSelectAndEditPressesFourPixelsInsideTheBaseCell) {
  Grid->MouseActions()->SetRangeSelectAndEdit(true);
  // Merges 1,3 and 2,3, so a click on column 2 of row 3 belongs to base cell 1,3.
  Grid->MergeCells({1, 3}, 2, 1);
  struct Case {
    const char* Name;
    int Col, Row;  // the cell clicked
    int BaseCol, BaseRow;
  };
  const Case cases[] = {{"a cell", 2, 2, 2, 2}, {"a merged area beside its base cell", 2, 3, 1, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // Each pass starts with goEditing off, so the editor has to be opened by the double click
    // itself and not by an option left from the pass before.
    Option(goEditing, false);
    Grid->SetCells(c.BaseCol, c.BaseRow, "x");
    const TRect cell = Grid->CellRect(c.Col, c.Row);
    const TPoint p{(cell.Left + cell.Right) / 2, (cell.Top + cell.Bottom) / 2};
    std::vector<TPoint> downs, ups;  // other than where the user pressed
    Grid->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int x, int y) {
      // The user's own presses are all at p, the middle of the cell. Anything elsewhere is a press
      // made by the grid, and just one of those is expected.
      if (TPoint(x, y) != p) downs.push_back({x, y});
    };
    Grid->OnMouseUp = [&](TObject*, TMouseButton, TShiftState, int x, int y) {
      if (TPoint(x, y) != p) ups.push_back({x, y});
    };
    DblClick(Grid, p.X, p.Y);
    const TRect base = Grid->CellRect(c.BaseCol, c.BaseRow);
    EXPECT_EQ(downs, (std::vector<TPoint>{{base.Left + 4, base.Top + 4}}));
    EXPECT_TRUE(ups.empty());
    ASSERT_TRUE(Grid->EditorShown());
    EXPECT_EQ(Grid->InplaceEditor()->Text(), "x");
    // The handlers refer to the vectors of this pass and must be gone before they are.
    Grid->OnMouseDown = nullptr;
    Grid->OnMouseUp = nullptr;
    Key(Grid->InplaceEditor(), VK_ESCAPE, "\x1b");
    Grid->HideEditor();
  }
}

// The cursors must agree with what a press would do. Column borders count only in the header row,
// and row borders only in the fixed column; the same border beside row 2 keeps the default cursor.
TEST_F(MouseGrid, BordersThatAPressWouldSizeShowTheSplitCursors) {
  const TRect h = Grid->CellRect(2, 0), s = Grid->CellRect(0, 2);
  MouseMove(Grid, h.Right - 1, h.Top + 5);
  EXPECT_EQ(Grid->Cursor(), crDefault) << "no sizing without goColSizing";
  Option(goColSizing);
  Option(goRowSizing);
  struct Case {
    int x, y;
    // The left edge of column 2 is at the same time the right border of column 1, so it shows the
    // split cursor too.
    TCursor cursor;
  } cases[] = {{h.Right - 1, h.Top + 5, crHSplit},
               {h.Left, h.Top + 5, crHSplit},
               {(h.Left + h.Right) / 2, h.Top + 5, crDefault},
               {h.Right - 1, Inside(2, 2).Y, crDefault},
               {s.Left + 5, s.Bottom, crVSplit},
               {s.Left + 5, (s.Top + s.Bottom) / 2, crDefault}};
  for (const Case& c : cases) {
    MouseMove(Grid, c.x, c.y);
    EXPECT_EQ(Grid->Cursor(), c.cursor) << c.x << ", " << c.y;
  }
}

// OnClick comes with every release; a press on a check box or on a header
// adds one of its own, but a header border being sized does not.
TEST_F(MouseGrid, OnClickFiresOnceARelease_TwiceForCheckBoxesAndHeaders) {
  Option(goColSizing);
  Option(goEditing);
  Grid->AddCellCheckBox({2, 2}, false, false);
  int n = 0;
  Grid->OnClick = [&](TObject*) { ++n; };
  const int border = Grid->CellRect(1, 0).Right;
  struct Case {
    const char* what;
    TPoint press, release;
    int clicks;
  };
  // The points are taken before the loop. Sizing column 1 moves the columns to its right by 30
  // pixels, so that case has to come after those that click on cells and headers.
  const Case cases[] = {
      {"a normal cell", Inside(3, 3), Inside(3, 3), 1},
      {"a check box", Inside(2, 2), Inside(2, 2), 2},
      {"a column header", Inside(2, 0), Inside(2, 0), 2},
      {"a row header", Inside(0, 3), Inside(0, 3), 2},
      {"a header border sized", {border, 5}, {border + 30, 5}, 1},
      {"beyond the cells",
       {Grid->ClientWidth() - 3, Grid->ClientHeight() - 3},
       {Grid->ClientWidth() - 3, Grid->ClientHeight() - 3},
       1},
  };
  for (const Case& c : cases) {
    n = 0;
    MouseMove(Grid, c.press.X, c.press.Y);
    MouseDown(Grid, mbLeft, c.press.X, c.press.Y);
    // Only the sizing case has different points and needs a drag; the others release where they
    // pressed.
    if (c.release.X != c.press.X) MouseMove(Grid, c.release.X, c.release.Y, {ssLeft});
    MouseUp(Grid, mbLeft, c.release.X, c.release.Y);
    EXPECT_EQ(n, c.clicks) << c.what;
  }
  // Shows that the one click of the border case came from a real sizing, 64 + 30, and not from a
  // press that missed the border.
  EXPECT_EQ(Grid->ColWidths(1), 94) << "the border was sized";
}

}  // namespace
