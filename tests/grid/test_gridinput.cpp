// The string grid driven end to end by real input: keys and typed text,
// focus changes, the grid's timer, form resizes and the search footer's
// controls, each reaching what it has to call.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "grid/gridform.h"
#include "grid/plusgrid.h"
#include "grid/plusgrid_find.h"
#include "grid/plusgrid_footer.h"
#include "grid/plusgrid_links.h"
#include "grid/plusgrid_search.h"
#include "grid/plusgrid_sort.h"
#include "grid/support/grid_objects.h"
#include "platform/ui/application/forms.h"
#include "platform/ui/controls/stdctrls.h"
#include "platform/ui/menus/menuloop.h"
#include "support/gui/guitest.h"

using namespace guitest;

namespace {

struct InputGrid : TGridFormTest<> {
  // A second control that can take the focus. It sits at y = 320, below the grid's 300 pixels, and
  // lets the tests leave the grid and come back.
  TEdit* Other = nullptr;
  void SetUp() override {
    EnsureGui();
    MakeGrid(600, 400, 500, 300, 4, 5);
    Other = new TEdit(Form);
    Other->SetParent(Form);
    Other->SetBounds(0, 320, 100, 24);
    // The grid has the focus before a test attaches its handlers, so an OnEnter handler does not
    // see this first entry.
    ShowFocused();
  }
  // The lowest pixel row of the current cell that shows.
  int CurrentBottom() const { return Grid->CellRect(Grid->Col(), Grid->Row()).Bottom; }
};

// ---- editing and moving by keys

TEST_F(InputGrid, AFloatTypedAndEnteredIsValidatedOnceStoredAndMovedOn) {
  Option(goEditing);
  Grid->Navigation()->SetAdvanceOnEnter(true);
  // The type is chosen by the event for every cell, so the editor that "1" opens is already a
  // float editor.
  Grid->OnGetEditorType = [](TObject*, int, int, TEditorType& e) { e = edFloat; };
  std::vector<std::string> validated;
  int changed = 0;
  Grid->OnCellValidate = [&](TObject*, int, int, std::string& v, bool&) { validated.push_back(v); };
  Grid->OnCellsChanged = [&](TObject*, TRect) { ++changed; };
  // The first character goes to the grid, which opens the editor with it. The rest must go to the
  // editor, as that has the focus by then.
  TypeText(Grid, "1");
  ASSERT_TRUE(Grid->EditorShown());
  TypeText(Grid->InplaceEditor(), ".5");
  Key(Grid->InplaceEditor(), VK_RETURN, "\r");
  ProcessEvents();
  // Enter stores the value and then closes the editor, which loses the focus. A second validation
  // on that way out would show up here as a second entry.
  EXPECT_EQ(validated, (std::vector<std::string>{"1.5"}));
  EXPECT_EQ(changed, 1);
  EXPECT_DOUBLE_EQ(Grid->GetCellFloat({1, 1}), 1.5);
  EXPECT_EQ(Cell(), std::make_pair(2, 1));
}

TEST_F(InputGrid, EnterOnAGridLeftWithoutEditableCellsKeepsTheCell) {
  Option(goEditing);
  Grid->Navigation()->SetAdvanceOnEnter(true);
  bool editable = true;
  Grid->OnCanEditCell = [&](TObject*, int, int, bool& can) { can = editable; };
  Grid->SetCol(2);
  Grid->SetRow(2);
  TypeText(Grid, "x");
  ASSERT_TRUE(Grid->EditorShown());
  // Editing is refused only once the editor is open. Enter then looks for the next editable cell
  // and finds none, so the search has to end, keep cell 2, 2 and still store the typed text.
  editable = false;
  Key(Grid->InplaceEditor(), VK_RETURN, "\r");
  ProcessEvents();
  EXPECT_EQ(Cell(), std::make_pair(2, 2));
  EXPECT_EQ(Grid->Cells(2, 2), "x");
}

TEST_F(InputGrid, TabPastTheLastCellWrapsAndCanHandTheFocusOn) {
  Option(goTabs);
  // Column 3 and row 4 are the last cell of the 4 by 5 grid.
  Grid->SetCol(3);
  Grid->SetRow(4);
  Key(Grid, VK_TAB, "\t");
  EXPECT_EQ(Cell(), std::make_pair(1, 1)) << "the first normal cell";
  EXPECT_TRUE(Grid->Focused());

  // With this setting the current cell still wraps to the first normal one, but the focus leaves
  // the grid as well. The events have to run before the new focus can be checked.
  Grid->Navigation()->SetTabToNextAtEnd(true);
  Grid->SetCol(3);
  Grid->SetRow(4);
  Key(Grid, VK_TAB, "\t");
  ProcessEvents();
  EXPECT_EQ(Cell(), std::make_pair(1, 1));
  EXPECT_TRUE(Other->Focused()) << "the parent moved the focus to the next control";
}

TEST_F(InputGrid, TabMovesThroughTheCellChange) {
  Option(goEditing);
  Option(goTabs);
  // Cell 2, 1 lies on the way. Moving onto a read-only cell takes goEditing out of the grid's
  // options, so Tab has to make a full cell change for it to come back.
  Grid->GetCellProperties(2, 1)->SetReadOnly(true);
  std::vector<int> rows;
  Grid->OnRowUpdate = [&](TObject*, int, int r) { rows.push_back(r); };
  Grid->SetCol(2);
  ASSERT_FALSE(Grid->Options().Contains(goEditing)) << "a read-only cell switches editing off";
  Key(Grid, VK_TAB, "\t");
  EXPECT_EQ(Cell(), std::make_pair(3, 1));
  EXPECT_TRUE(Grid->Options().Contains(goEditing)) << "and the next editable cell on again";
  TypeText(Grid, "x");
  EXPECT_TRUE(Grid->EditorShown());
  // Tab inside the editor stores the text and moves on. From the last column it goes to the first
  // normal column of the next row.
  Key(Grid->InplaceEditor(), VK_TAB, "\t");
  EXPECT_EQ(Cell(), std::make_pair(1, 2));
  EXPECT_EQ(Grid->Cells(3, 1), "x");
  // Row 1 is reported once although the current cell moved within it more than once, and row 2
  // when Tab wraps.
  EXPECT_EQ(rows, (std::vector<int>{1, 2})) << "the wrap to the next row is reported";

  Grid->OnCellChanging = [](TObject*, int, int, int, int, bool& allow) { allow = false; };
  Key(Grid, VK_TAB, "\t");
  EXPECT_EQ(Cell(), std::make_pair(1, 2)) << "a refused move leaves the cell";
}

TEST_F(InputGrid, HomeAndEndGoThroughTheCellChange) {
  Grid->Navigation()->SetHomeEndKey(heFirstLastRow);
  std::vector<std::pair<int, int>> moves;
  Grid->OnRowChanging = [&](TObject*, int from, int to, bool&) { moves.emplace_back(from, to); };
  std::vector<int> rows;
  Grid->OnRowUpdate = [&](TObject*, int, int r) { rows.push_back(r); };
  Grid->SetRow(3);
  // The column stays as it is under heFirstLastRow and only the row changes: from 3 to the last
  // row 4, then to the first normal row 1. Each step has to pass OnRowChanging and OnRowUpdate, as
  // SetRow does.
  Key(Grid, VK_END);
  Key(Grid, VK_HOME);
  EXPECT_EQ(Grid->Row(), 1);
  EXPECT_EQ(moves, (std::vector<std::pair<int, int>>{{1, 3}, {3, 4}, {4, 1}}));
  EXPECT_EQ(rows, (std::vector<int>{3, 4, 1}));
}

TEST_F(InputGrid, OnKeyDownSeesTheGridsOwnKeysAndMayVetoThem) {
  Grid->Navigation()->SetAllowDeleteRow(true);
  Grid->Navigation()->SetAllowInsertRow(true);
  Grid->Navigation()->SetAllowClipboardShortCuts(true);
  std::vector<uint16_t> keys;
  bool veto = true;
  Grid->OnKeyDown = [&](TObject*, uint16_t& k, TShiftState) {
    keys.push_back(k);
    // Setting the key to 0 through the reference is the veto. The grid must look at the key again
    // after the event and before it acts on it.
    if (veto) k = 0;
  };
  int copies = 0;
  Grid->OnClipboardCopy = [&](TObject*, bool& allow) {
    ++copies;
    // The copy is counted but refused, so the test leaves the system clipboard alone.
    allow = false;
  };
  int inserted = 0, deleted = 0;
  Grid->OnAutoInsertRow = [&](TObject*, int) { ++inserted; };
  Grid->OnAutoDeleteRow = [&](TObject*, int) { ++deleted; };
  Key(Grid, VK_DELETE);
  Key(Grid, VK_INSERT);
  Key(Grid, 'C', "c", {ssCtrl});
  Key(Grid, 'A', "a", {ssCtrl});
  EXPECT_EQ(keys, (std::vector<uint16_t>{VK_DELETE, VK_INSERT, 'C', 'A'}));
  EXPECT_EQ(Grid->RowCount(), 5);
  EXPECT_EQ(inserted + deleted + copies, 0) << "vetoed keys do nothing";

  veto = false;
  // The same grid with the veto lifted shows that the zeros above came from the veto and not from
  // a setting that was off.
  Key(Grid, VK_INSERT);
  Key(Grid, VK_DELETE);
  Key(Grid, 'C', "c", {ssCtrl});
  EXPECT_EQ(inserted, 1);
  EXPECT_EQ(deleted, 1);
  EXPECT_EQ(copies, 1);
}

TEST_F(InputGrid, DeletingTheLastRowAboveAFloatingFooterStaysOffTheFooterRow) {
  // Row 5 is the footer and rows 1 to 4 are the normal ones. Once row 4 is deleted the footer
  // moves up to row 4, so keeping the old row number would make the footer current.
  Grid->SetRowCount(6);
  Grid->FloatingFooter()->SetVisible(true);
  Grid->Navigation()->SetAllowDeleteRow(true);
  Grid->SetRow(4);
  Key(Grid, VK_DELETE);
  EXPECT_EQ(Grid->RowCount(), 5);
  EXPECT_EQ(Grid->Row(), 3) << "the new last normal row";
}

TEST_F(InputGrid, GotoTypingSearchesTheColumnTheGridIsSortedOn) {
  Grid->Navigation()->SetAutoGotoWhenSorted(true);
  const char* names[] = {"apple", "banana", "bandit", "cherry"};
  // Column 2 runs from apple in row 1 to cherry in row 4, column 1 the other way round. The row
  // reached by a letter therefore tells which column was searched.
  for (int r = 1; r < 5; ++r) {
    Grid->SetCells(1, r, names[4 - r]);
    Grid->SetCells(2, r, names[r - 1]);
  }
  Grid->Sorting().SortSettings()->SetShow(true);
  Grid->Sorting().SortSettings()->SetColumn(2);
  TypeText(Grid, "c");
  EXPECT_EQ(Grid->Row(), 4);
  // No name starts with "ca", so the jump to apple shows that the "a" begins a new search after
  // the "c".
  TypeText(Grid, "a");
  EXPECT_EQ(Grid->Row(), 1);

  Grid->Sorting().SortSettings()->SetIndexShow(true);
  // The sort index now has column 1 first, and it goes before the single sort column 2 that is
  // still set. The expected rows swap: cherry is in row 1 and apple in row 4.
  Grid->Sorting().SortIndexes()->AddIndex(1, true);
  TypeText(Grid, "c");
  EXPECT_EQ(Grid->Row(), 1) << "the first column of the sort index";
  TypeText(Grid, "a");
  EXPECT_EQ(Grid->Row(), 4);
}

TEST_F(InputGrid, F2OnACellWithAFormControlOpensTheControlsEditor) {
  Option(goEditing);
  // The columns are widened so that the 50 pixel control fits into its cell.
  Grid->SetDefaultColWidth(120);
  Grid->SetCells(1, 1, "<CONTROL TYPE=\"EDIT\" ID=\"e1\" VALUE=\"one\" WIDTH=\"50\">");
  Key(Grid, VK_F2);
  ASSERT_TRUE(Grid->ControlEditOpen());
  EXPECT_EQ(Grid->ControlID(), "e1");
  EXPECT_EQ(Grid->ControlEdit()->Text(), "one");
  EXPECT_FALSE(Grid->EditorShown()) << "not the default editor";
  // Focus going to another control closes the control's editor, just as it would the grid's own.
  Other->SetFocus();
  ProcessEvents();
  EXPECT_FALSE(Grid->ControlEditOpen());

  // Markup cells are edited by clicking their controls.
  Grid->SetCells(1, 1, "<CONTROL TYPE=\"EDIT\" ID=\"e1\" VALUE=\"one\" WIDTH=\"50\"> <I>x</I>");
  Grid->SetFocus();
  Key(Grid, VK_F2);
  EXPECT_FALSE(Grid->ControlEditOpen());
  EXPECT_FALSE(Grid->EditorShown());
}

TEST_F(InputGrid, DisjointColumnAndCellMarksFollowSpace) {
  Grid->MouseActions()->SetDisjunctColSelect(true);
  Grid->SetCol(2);
  Key(Grid, VK_SPACE, " ");
  EXPECT_TRUE(Grid->GetColSelect(2));
  Key(Grid, VK_SPACE, " ");
  EXPECT_FALSE(Grid->GetColSelect(2));

  Grid->MouseActions()->SetDisjunctColSelect(false);
  Grid->MouseActions()->SetDisjunctCellSelect(true);
  Grid->SetCol(1);
  // Shift+Right extends the selection from cell 1, 1 to 2, 1 and makes column 2 current, which is
  // why that cell comes first in the list.
  Key(Grid, VK_RIGHT, "", {ssShift});
  ASSERT_EQ(Grid->Selection(), (TGridRect{1, 1, 2, 1}));
  Key(Grid, VK_SPACE, " ");
  // Cells as row * 65536 + column: the current cell, then the rest of the selection.
  EXPECT_EQ(Grid->SelectedCells(), (std::vector<uint32_t>{65536u + 2u, 65536u + 1u}));
}

// Space takes the same step as a click on the cell: alone it starts the list
// again, with Ctrl it toggles the current cell, with Shift it keeps the list;
// a selection of several cells joins it in every case.
TEST_F(InputGrid, SpaceMarksDisjointCellsAsAClickWithTheSameKeysDoes) {
  Grid->MouseActions()->SetDisjunctCellSelect(true);
  const uint32_t kept = 3u * 65536u + 3u;  // cell 3, 3 marked before
  struct Case {
    TShiftState Shift;
    std::vector<uint32_t> Cells;
  };
  // Each case starts with only the kept cell marked and the selection 1, 1 to 2, 1, with 2, 1
  // current. Space alone drops the kept cell, Ctrl and Shift keep it, and cell 1, 1 joins the list
  // in all three.
  const Case cases[] = {
      {{}, {65536u + 2u, 65536u + 1u}},
      {{ssCtrl}, {kept, 65536u + 2u, 65536u + 1u}},
      {{ssShift}, {kept, 65536u + 1u}},  // the current cell is not added
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Shift.Bits());
    Grid->SetCol(3);
    Grid->SetRow(3);
    // Space without a modifier starts the list again, so what an earlier case left marked is gone
    // and only cell 3, 3 remains.
    Key(Grid, VK_SPACE, " ");
    ASSERT_EQ(Grid->SelectedCells(), (std::vector<uint32_t>{kept}));
    Grid->SetCol(1);
    Grid->SetRow(1);
    Key(Grid, VK_RIGHT, "", {ssShift});
    ASSERT_EQ(Grid->Selection(), (TGridRect{1, 1, 2, 1}));
    Key(Grid, VK_SPACE, " ", c.Shift);
    EXPECT_EQ(Grid->SelectedCells(), c.Cells);
  }
}

// ---- focus

TEST_F(InputGrid, TheGridIsEnteredAndLeftWithItsEditorsAsOneControl) {
  Option(goEditing);
  std::vector<std::string> log;
  Grid->OnEnter = [&](TObject*) { log.push_back("enter"); };
  Grid->OnExit = [&](TObject*) { log.push_back("exit"); };
  TypeText(Grid, "x");
  ASSERT_TRUE(Grid->EditorShown());
  // Enter gives the focus back from the editor to the grid. Both controls count as one here, so
  // neither this nor the next opening may be logged.
  Key(Grid->InplaceEditor(), VK_RETURN, "\r");
  TypeText(Grid, "y");
  ASSERT_TRUE(Grid->EditorShown());
  EXPECT_TRUE(log.empty()) << "the editor coming and going is no exit";
  // The focus goes straight from the editor to the other control. That must store the "y" and
  // raise OnExit exactly once, though it is the editor and not the grid that loses the focus.
  Other->SetFocus();
  ProcessEvents();
  EXPECT_EQ(log, (std::vector<std::string>{"exit"})) << "leaving from the editor leaves the grid";
  EXPECT_EQ(Grid->Cells(1, 1), "y");
  Grid->SetFocus();
  ProcessEvents();
  EXPECT_EQ(log, (std::vector<std::string>{"exit", "enter"}));
}

TEST_F(InputGrid, WithAlwaysEditEscapeClosesTheEditorForGood) {
  Option(goEditing);
  Grid->Navigation()->SetAlwaysEdit(true);
  Grid->SetCells(1, 1, "old");
  TypeText(Grid, "x");
  ASSERT_TRUE(Grid->EditorShown());
  // Escape drops the edit and returns the focus to the grid. AlwaysEdit opens the editor when the
  // grid gets the focus, so the grid has to tell this return apart from an entry from another
  // control.
  Key(Grid->InplaceEditor(), VK_ESCAPE, "\x1b");
  ProcessEvents();
  EXPECT_FALSE(Grid->EditorShown()) << "the focus came back from the editor itself";
  EXPECT_EQ(Grid->Cells(1, 1), "old");
  Other->SetFocus();
  Grid->SetFocus();
  ProcessEvents();
  EXPECT_TRUE(Grid->EditorShown()) << "from another control the editor reopens";
}

TEST_F(InputGrid, LosingTheFocusReleasesAHeldEmbeddedButton) {
  Grid->SetDefaultColWidth(120);
  // The button stands first in the cell, so the point 4 pixels right of and 6 below the cell's
  // corner falls on it.
  Grid->SetCells(2, 2, "<CONTROL TYPE=\"BUTTON\" ID=\"b\" VALUE=\"Go\" WIDTH=\"40\"> <I>x</I>");
  const TRect r = Grid->CellRect(2, 2);
  // Pressed as the button press over the cell's text presses it.
  ASSERT_TRUE(Grid->ClickCellLink({2, 2}, r.Left + 4, r.Top + 6));
  ASSERT_TRUE(Grid->ControlButtonPressed());
  // The mouse button is never released in this test, so only the loss of the focus can let the
  // embedded button go.
  Other->SetFocus();
  ProcessEvents();
  EXPECT_FALSE(Grid->ControlButtonPressed());
}

TEST_F(InputGrid, AnOwnControlEditorFollowsTheWidthsOfTheColumns) {
  Option(goEditing);
  Grid->OnGetEditorType = [](TObject*, int, int, TEditorType& e) { e = edSpinEdit; };
  Grid->SetCol(2);
  Key(Grid, VK_F2);
  TWinControl* spin = Grid->ActiveEditorControl();
  ASSERT_NE(spin, nullptr);
  ASSERT_TRUE(spin->Visible());
  // The control starts at the cell's left edge and is one pixel narrower than the cell.
  auto covers = [&] {
    const TRect c = Grid->CellRect(2, 1);
    EXPECT_EQ(spin->Left(), c.Left);
    EXPECT_EQ(spin->Width(), c.Right - c.Left - 1);
  };
  Grid->SetColWidths(2, 150);
  covers();
  // A narrower column 1 shifts the edited cell to the left without changing its width, so here the
  // control has to move, whereas the change before had to resize it.
  Grid->SetColWidths(1, 30);
  covers();
  EXPECT_TRUE(spin->Visible()) << "the edit stays open";
}

// ---- painting under the redraw lock

TEST_F(InputGrid, NothingPaintsUnderTheRedrawLock) {
  const TRect r = Grid->CellRect(2, 2);
  // The middle of the cell keeps clear of its borders and text. The resize below does not move the
  // cell, so the same pixel can be compared all the way through.
  const int x = (r.Left + r.Right) / 2, y = (r.Top + r.Bottom) / 2;
  ASSERT_NE(SurfacePixel(Grid, x, y), clRed);
  Grid->LockRedraw();
  Grid->GetCellProperties(2, 2)->SetBrushColor(clRed);
  Grid->SetBounds(0, 0, 480, 290);  // a resize asks for a paint
  ProcessEvents();
  // The events have run, so a paint asked for by the new colour or by the resize would have
  // happened by now. It has to wait for the unlocking.
  EXPECT_NE(SurfacePixel(Grid, x, y), clRed);
  Grid->UnlockRedraw();
  ProcessEvents();
  EXPECT_EQ(SurfacePixel(Grid, x, y), clRed);
}

// ---- the panels at the bottom

TEST_F(InputGrid, TheCurrentRowStaysAboveTheSearchFooter) {
  Grid->SetRowCount(30);
  Grid->SearchFooter()->SetVisible(true);
  ProcessEvents();
  const int panelTop = Grid->SearchPanel()->Top();
  // The panel covers the bottom 32 pixels of the client, so a row can lie inside the client and
  // still be hidden behind it. Scrolling has to reckon with the panel's top edge.
  ASSERT_EQ(panelTop, Grid->ClientHeight() - 32);
  // From row 1 it takes 28 steps to reach the last row, 29. The last press has nowhere to go and
  // must not scroll the row behind the panel either.
  for (int i = 0; i < 29; ++i) {
    Key(Grid, VK_DOWN);
    ASSERT_LE(CurrentBottom(), panelTop) << "row " << Grid->Row();
  }
  EXPECT_EQ(Grid->Row(), 29);
  Key(Grid, VK_HOME, "", {ssCtrl});
  Key(Grid, VK_NEXT);
  EXPECT_LE(CurrentBottom(), panelTop);
  Key(Grid, VK_END, "", {ssCtrl});
  EXPECT_LE(CurrentBottom(), panelTop);

  // Scrolled to the end with the bar, the last row shows above the panel.
  Key(Grid, VK_HOME, "", {ssCtrl});
  Grid->Perform(WM_VSCROLL, MAKEWPARAM(SB_BOTTOM, 0), 0);
  Grid->Perform(WM_VSCROLL, MAKEWPARAM(SB_ENDSCROLL, 0), 0);
  EXPECT_LE(Grid->CellRect(1, 29).Bottom, panelTop);
  // A bottom of 0 or less would also pass the check above, so this one makes sure that the row is
  // really in view.
  EXPECT_GT(Grid->CellRect(1, 29).Bottom, 0);

  // A found row near the end is shown above the panel too.
  Grid->SetCells(2, 28, "needle");
  Key(Grid, VK_HOME, "", {ssCtrl});
  // The search runs as the text is typed, without Enter, and moves the current cell to row 28, far
  // below the rows in view.
  TypeText(Grid->SearchPanel()->SearchEdit(), "needle");
  EXPECT_EQ(Cell(), std::make_pair(2, 28));
  EXPECT_LE(CurrentBottom(), panelTop);

  const int shown = Grid->VisibleRowCount();
  Click(Grid->SearchPanel()->CloseButton(), 5, 5);
  EXPECT_GT(Grid->VisibleRowCount(), shown) << "closed, the rows take the whole client";
}

TEST_F(InputGrid, TheCurrentRowStaysAboveAFloatingFooterThatShowsTheLastRow) {
  Grid->SetRowCount(30);
  // The footer shows the last row, 29, so the normal rows end at 28. Thirty presses from row 1 go
  // past that end on purpose.
  Grid->FloatingFooter()->SetVisible(true);
  ProcessEvents();
  const int panelTop = Grid->FooterPanel()->Top();
  for (int i = 0; i < 30; ++i) {
    Key(Grid, VK_DOWN);
    // The current row may reach up to 2 pixels below the panel's top edge here, unlike with the
    // search footer, where none are allowed.
    ASSERT_LE(CurrentBottom(), panelTop + 2) << "row " << Grid->Row();
  }
  EXPECT_EQ(Grid->Row(), 28) << "the footer row never becomes current";
}

TEST_F(InputGrid, SearchFooterTypedIntoAndClicked) {
  Grid->SetCells(1, 1, "xAB");
  Grid->SetCells(1, 2, "ab");
  Grid->SearchFooter()->SetVisible(true);
  ProcessEvents();
  TSearchPanel* p = Grid->SearchPanel();
  ASSERT_TRUE(p->Visible());
  // "ab" is found inside "xAB", so a match may lie anywhere in the text, and case does not count
  // while the box is unchecked.
  TypeText(p->SearchEdit(), "ab");
  EXPECT_EQ(Grid->Search().LastFoundCell(), (TPoint{1, 1})) << "case-insensitive";
  EXPECT_EQ(Cell(), std::make_pair(1, 1));
  Click(p->MatchCaseBox(), 5, 5);
  ASSERT_TRUE(p->MatchCaseBox()->Checked());
  // Typing the last letter again runs the search anew, now with the checked box. "xAB" no longer
  // matches, which leaves cell 1, 2.
  Key(p->SearchEdit(), VK_BACK, "\b");
  TypeText(p->SearchEdit(), "b");
  EXPECT_EQ(Grid->Search().LastFoundCell(), (TPoint{1, 2})) << "with match case";
  EXPECT_EQ(Cell(), std::make_pair(1, 2));

  // The buttons search case-insensitively and go through nothing once.
  Click(p->FindNextButton(), 10, 10);
  // Nothing matches after cell 1, 2, so the first click reports -1, -1. The next one starts from
  // the top and finds "xAB" although the match case box is still checked.
  EXPECT_EQ(Grid->Search().LastFoundCell(), (TPoint{-1, -1}));
  Click(p->FindNextButton(), 10, 10);
  EXPECT_EQ(Grid->Search().LastFoundCell(), (TPoint{1, 1}));
  Click(p->FindNextButton(), 10, 10);
  EXPECT_EQ(Grid->Search().LastFoundCell(), (TPoint{1, 2}));

  Click(p->HighlightButton(), 10, 10);
  EXPECT_TRUE(Grid->Search().HasHighlights());
  Click(p->CloseButton(), 5, 5);
  EXPECT_FALSE(Grid->SearchFooter()->Visible());
  EXPECT_FALSE(p->Visible());
  // Highlighting must leave the stored texts as they were, with no marks of its own left in the
  // cells.
  EXPECT_EQ(Grid->Cells(1, 1), "xAB");
  EXPECT_EQ(Grid->Cells(1, 2), "ab");
  EXPECT_FALSE(Grid->Search().HasHighlights()) << "a closed footer leaves no highlights";
  EXPECT_FALSE(p->HighlightButton()->Down());
}

// ---- stretching with the form

struct StretchForm : InputGrid {
  // Gives all columns the same width, so that the width left over for the stretched column can be
  // worked out directly.
  void Columns(int n, int width) {
    Grid->SetColCount(n);
    for (int c = 0; c < n; ++c) Grid->SetColWidths(c, width);
  }
  // Resizes the form, not the grid: with alClient the grid follows, and the stretching has to come
  // from that resize. The events run before any width is read.
  void ClientWidth(int w) {
    Form->SetClientWidth(w);
    ProcessEvents();
  }
};

TEST_F(StretchForm, TheLastColumnFillsTheClientThroughFormResizes) {
  // Without scroll bars the grid's client is as wide as the form's, so the expected widths can be
  // given as plain numbers.
  Grid->SetScrollBars(ssNone);
  Columns(3, 64);
  Grid->SetAlign(alClient);
  Grid->ColumnSize()->SetStretch(true);
  ClientWidth(300);
  ASSERT_EQ(Grid->ClientWidth(), 300);
  // The last column gets what the others leave, less one pixel: 300 - 2 * 64 - 1 = 171, and 271 at
  // a width of 400.
  EXPECT_EQ(Grid->ColWidths(2), 171);
  ClientWidth(400);
  EXPECT_EQ(Grid->ColWidths(2), 271);
  ClientWidth(300);
  EXPECT_EQ(Grid->ColWidths(2), 171);
  // Any width change stretches again.
  Grid->SetColWidths(0, 100);
  // Column 0 is now 100 wide, which leaves 300 - 100 - 64 - 1 = 135. No resize is needed for it.
  EXPECT_EQ(Grid->ColWidths(2), 135);
}

TEST_F(StretchForm, AStretchedGridShowsNoHorizontalBar) {
  Columns(3, 64);
  Grid->SetAlign(alClient);
  Grid->ColumnSize()->SetStretch(true);
  ClientWidth(300);
  EXPECT_FALSE(Grid->ScrollBarVisible(SB_HORZ));
  // The other two columns and the spare pixel make 2 * 64 + 1 = 129. The rest is taken from the
  // grid's own client width, as scroll bars are allowed in this test.
  EXPECT_EQ(Grid->ColWidths(2), Grid->ClientWidth() - 129);
  // Column 1 grows by 26 pixels and the last column has to give them up. Otherwise the columns
  // would be wider than the client and bring the bar back.
  Grid->SetColWidths(1, 90);
  EXPECT_FALSE(Grid->ScrollBarVisible(SB_HORZ));
}

TEST_F(StretchForm, ColumnsRemovedPastAnExplicitStretchColumnStretchTheLast) {
  Grid->SetScrollBars(ssNone);
  Columns(5, 40);
  Grid->SetAlign(alClient);
  Grid->ColumnSize()->SetStretchColumn(4);
  Grid->ColumnSize()->SetStretch(true);
  ClientWidth(300);
  // Column 4 is the last of five, and the four others take 4 * 40 = 160, so it gets 139.
  EXPECT_EQ(Grid->ColWidths(4), 300 - 160 - 1);
  // The stretch column is still set to 4, but only columns 0 to 2 remain. Both this call and the
  // resize after it stretch again and must not use the missing index. The last column takes over
  // with 350 - 2 * 40 - 1 = 269.
  EXPECT_NO_THROW(Grid->SetColCount(3));
  EXPECT_NO_THROW(ClientWidth(350));
  EXPECT_EQ(Grid->ColWidths(2), 350 - 80 - 1);
}

}  // namespace
