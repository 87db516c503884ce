// Rows and columns inserted, removed and cleared with their records,
// graphics, heights, marks and hidden rows; and the grid's event hooks
// (automatic rows, saved and loaded texts, balloon texts).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "grid/plusgrid.h"
#include "grid/plusgrid_hidden.h"
#include "support/gui/guitest.h"

namespace {

// Counts the contents destroyed since the last reset. It is shared by the whole file, so each test
// that reads it sets it to 0 first; otherwise releases from earlier tests in the same process
// would be counted too.
int gFreed = 0;

// Graphic content that counts its own release.
struct TCountedContent : TObject {
  ~TCountedContent() override { ++gFreed; }
};

// A grid whose column 1 holds "r<row>" in every row.
std::unique_ptr<TPlusStringGrid> GridrowcolLabelledGrid(int rows, int cols = 4) {
  // Built with a null owner, so the unique_ptr alone ends the grid's life, and resetting it is how
  // a test checks what the grid releases at its end.
  auto g = std::make_unique<TPlusStringGrid>(nullptr);
  g->SetColCount(cols);
  g->SetRowCount(rows);
  // Each text names the row it started in, so reading the column back later shows where every row
  // went.
  for (int r = 0; r < rows; ++r) g->SetCells(1, r, "r" + std::to_string(r));
  return g;
}

// Reads as many rows as the grid has now, so one comparison checks the row order and the row count
// together.
std::vector<std::string> GridrowcolColumn(TPlusStringGrid& g, int c) {
  std::vector<std::string> v;
  for (int r = 0; r < g.RowCount(); ++r) v.push_back(g.Cells(c, r));
  return v;
}

// A graphic in the cell that owns a counted content.
void AddCountedGraphic(TPlusStringGrid& g, int c, int r) {
  // The graphic and its content pass to the grid. No test deletes them, so each rise of gFreed is
  // a release made by the grid itself.
  TCellGraphic* gr = g.CreateCellGraphic(CellOfGrid(c, r));
  gr->CellType = ctBitmap;
  gr->CellCreated = true;
  gr->CellContent = new TCountedContent();
}

struct TChangeLog {
  std::vector<TRect> Rects;
  void Attach(TPlusStringGrid& g) {
    // The handler captures this, so a log must stay at its address after Attach and exist as long
    // as the grid may report changes.
    g.OnCellsChanged = [this](TObject*, TRect R) { Rects.push_back(R); };
  }
};

TEST(GridRows, InsertMovesTextsRecordsAndHeightsWithTheirRows) {
  auto g = GridrowcolLabelledGrid(6);
  // The colour and the height both mark row 3, below the insertion point. Two rows inserted at 2
  // must bring both to row 3 + 2 = 5.
  g->GetCellProperties(2, 3)->SetBrushColor(clRed);
  g->SetRowHeights(3, 40);
  TChangeLog log;
  log.Attach(*g);

  g->InsertRows(2, 2);

  EXPECT_EQ(g->RowCount(), 8);
  EXPECT_EQ(GridrowcolColumn(*g, 1), (std::vector<std::string>{"r0", "r1", "", "", "r2", "r3", "r4", "r5"}));
  EXPECT_EQ(g->GetCellProperties(2, 5)->BrushColor(), clRed);
  // A record also holds its own coordinates. Finding it under the new cell is not enough; its row
  // number must have been moved as well.
  EXPECT_EQ(g->GetCellProperties(2, 5)->OwnerRow(), 5);
  EXPECT_EQ(g->RowHeights(5), 40);
  // The new rows inherit nothing from the rows they pushed down. Records are asked for with
  // HasCellProperties, since GetCellProperties hands one out even for a cell on which nothing was
  // set.
  for (int r : {2, 3}) {
    EXPECT_EQ(g->RowHeights(r), g->DefaultRowHeight());
    EXPECT_FALSE(g->HasCellProperties(2, r));
  }
  ASSERT_EQ(log.Rects.size(), 1u);
  // Across, the rectangle ends at the last column's index, 3 of four columns. Down, it runs from
  // the insertion row to that row plus the count: 2 to 2 + 2 = 4.
  EXPECT_EQ(log.Rects[0], TRect(0, 2, 3, 4));

  // At RowCount the rows are appended.
  g->InsertRows(g->RowCount(), 1);
  EXPECT_EQ(g->RowCount(), 9);
  EXPECT_EQ(g->Cells(1, 7), "r5");
  EXPECT_EQ(g->Cells(1, 8), "");
}

TEST(GridRows, RemoveFreesTheRemovedRowsRecordsOnly) {
  auto g = GridrowcolLabelledGrid(8);
  gFreed = 0;
  // Row 3 lies in the removed range 3 to 4 and row 5 just below it. One graphic must be freed and
  // the other must survive, moving to 5 - 2 = 3, while the font colour of row 6 moves to row 4.
  AddCountedGraphic(*g, 2, 3);
  AddCountedGraphic(*g, 2, 5);
  g->GetCellProperties(3, 6)->SetFontColor(clBlue);

  g->RemoveRows(3, 2);

  EXPECT_EQ(gFreed, 1);
  EXPECT_EQ(g->RowCount(), 6);
  EXPECT_EQ(GridrowcolColumn(*g, 1), (std::vector<std::string>{"r0", "r1", "r2", "r5", "r6", "r7"}));
  EXPECT_EQ(g->GetCellType({2, 3}), ctBitmap) << "row 5's graphic moved up with its row";
  EXPECT_EQ(g->GetCellProperties(3, 4)->FontColor(), clBlue);
  // Destroying the grid must release the graphic that survived the removal, bringing the count
  // from 1 to 2.
  g.reset();
  EXPECT_EQ(gFreed, 2);
}

// Follows 100 graphics to their release by three routes: removing rows 50 to 69 frees 20,
// shrinking from 80 rows to 5 frees 75 more, making 95, and the grid's end frees the last 5.
TEST(GridRows, GrowingAndShrinkingLeaksNothing) {
  gFreed = 0;
  {
    auto g = GridrowcolLabelledGrid(10);
    g->SetRowCount(100);
    for (int r = 0; r < 100; ++r) AddCountedGraphic(*g, 2, r);
    g->RemoveRows(50, 20);
    EXPECT_EQ(gFreed, 20);
    g->SetRowCount(5);
    EXPECT_EQ(gFreed, 95);
  }
  EXPECT_EQ(gFreed, 100);
}

TEST(GridRows, CurrentRowAfterRemoval) {
  struct Case {
    // expectRow is compared only where hidden is false, so the -1 of the last case is never read.
    int current, from, count, expectRow;
    bool hidden;
  };
  // 1 fixed row, rows 1..6 normal, row 7 a fixed footer.
  const Case cases[] = {
      {3, 3, 1, 3, false},  // the removed current row's index stays current
      {2, 4, 2, 2, false},  // a row above the removed ones keeps its place
      {6, 5, 2, 4, false},  // the last normal rows go: the previous normal row
      {3, 1, 6, -1, true},  // all normal rows go: the selection is hidden
  };
  for (const Case& c : cases) {
    auto g = GridrowcolLabelledGrid(8);
    g->SetFixedFooters(1);
    g->SetRow(c.current);
    // In the third case rows 5 and 6 go and the footer moves from row 7 to row 5. The old index 6
    // no longer exists and 5 is fixed, which leaves 4 as the last normal row.
    g->RemoveRows(c.from, c.count);
    EXPECT_EQ(g->SelectionHidden(), c.hidden) << c.from << "+" << c.count;
    if (!c.hidden) {
      EXPECT_EQ(g->Row(), c.expectRow) << c.from << "+" << c.count;
    }
  }
  // Every row removed: the layer's one row remains, empty.
  auto g = GridrowcolLabelledGrid(5);
  g->RemoveRows(0, 5);
  EXPECT_EQ(g->RowCount(), 1);
  EXPECT_EQ(g->Cells(1, 0), "");
}

TEST(GridRows, RowsComingBackAfterOnlyTheFixedRowWasLeftGetTheParkedSelection) {
  struct Case {
    int col, row;  // selected when the normal rows went
    int newRows;   // RowCount set then
    int expectCol, expectRow;
  };
  const Case cases[] = {
      {2, 2, 5, 2, 2},  // fits: it comes back
      {2, 4, 3, 1, 1},  // row 4 is gone: the first normal cell
  };
  for (const Case& c : cases) {
    auto g = GridrowcolLabelledGrid(6);
    // With this on, a grid shrunk to one row keeps that row fixed, so no normal cell is left to
    // carry the selection. The assertion on FixedRows below confirms this before the rows come
    // back.
    g->SetFixedRowAlways(true);
    g->SetCol(c.col);
    g->SetRow(c.row);
    g->HideSelection();  // parked, as when only fixed cells are left to select
    g->SetRowCount(1);   // only the fixed row is left
    ASSERT_EQ(g->FixedRows(), 1);
    g->SetRowCount(c.newRows);
    EXPECT_FALSE(g->SelectionHidden()) << c.row;
    EXPECT_EQ(g->FixedRows(), 1);
    // With three rows back, rows 0 to 2 exist and the parked row 4 does not. The selection then
    // goes to column 1, row 1; the parked column 2 is not kept, although it would still fit.
    EXPECT_EQ(std::make_pair(g->Col(), g->Row()), std::make_pair(c.expectCol, c.expectRow)) << c.row;
  }
}

TEST(GridRows, HiddenRowsKeepTheirPlaceAcrossInsertAndRemove) {
  auto g = GridrowcolLabelledGrid(8);
  g->HideRow(5);  // display rows: r0 r1 r2 r3 r4 r6 r7
  g->RemoveRows(1, 2);
  // A hidden row is kept with the index at which it will return. Removing two rows above it takes
  // 5 to 3, and the insertion below takes it to 4, which is where r5 stands once everything is
  // shown again.
  EXPECT_EQ(static_cast<TGridItem*>(g->HiddenRowList()->Items(0))->Idx(), 3);
  g->InsertRows(1, 1);
  g->SetCells(1, 1, "new");
  EXPECT_EQ(static_cast<TGridItem*>(g->HiddenRowList()->Items(0))->Idx(), 4);
  g->UnHideRowsAll();
  EXPECT_EQ(GridrowcolColumn(*g, 1), (std::vector<std::string>{"r0", "new", "r3", "r4", "r5", "r6", "r7"}));
}

TEST(GridRows, ModifiedAndDisjunctMarksFollowTheirRows) {
  auto g = GridrowcolLabelledGrid(8);
  g->ShowModified()->SetEnabled(true);
  // The mark is traced by its index: inserting one row at 2 moves it from 4 to 5, then removing
  // rows 1 and 2 moves it to 3.
  g->SetRowModified(4, true);
  g->InsertRows(2, 1);
  EXPECT_TRUE(g->GetRowModified(5));
  EXPECT_FALSE(g->GetRowModified(4));
  g->RemoveRows(1, 2);
  EXPECT_TRUE(g->GetRowModified(3));

  auto h = GridrowcolLabelledGrid(8);
  h->MouseActions()->SetDisjunctRowSelect(true);
  h->SetRowSelect(2, true);
  h->SetRowSelect(5, true);
  h->SetRowSelect(6, true);
  // Removing the unmarked row 3 leaves the mark on 2 and shifts those on 5 and 6 to 4 and 5. They
  // still belong to r2, r5 and r6, which RemoveSelectedRows then takes out, leaving r0, r1, r4 and
  // r7.
  h->RemoveRows(3, 1);
  EXPECT_TRUE(h->GetRowSelect(2));
  EXPECT_TRUE(h->GetRowSelect(4));
  EXPECT_TRUE(h->GetRowSelect(5));
  EXPECT_FALSE(h->GetRowSelect(3));
  h->RemoveSelectedRows();
  EXPECT_EQ(GridrowcolColumn(*h, 1), (std::vector<std::string>{"r0", "r1", "r4", "r7"}));
}

TEST(GridRows, RemoveSelectedRowsOfTheSelectionRectangle) {
  auto g = GridrowcolLabelledGrid(8);
  // The fields are left, top, right and bottom, with the last row included. Disjunct selection is
  // not switched on here, so the rectangle decides, and rows 2, 3 and 4 go.
  g->SetSelection(TGridRect{1, 2, 2, 4});
  g->RemoveSelectedRows();
  EXPECT_EQ(GridrowcolColumn(*g, 1), (std::vector<std::string>{"r0", "r1", "r5", "r6", "r7"}));
}

TEST(GridRows, RemoveRowsShiftedAndUnreleased) {
  auto g = GridrowcolLabelledGrid(6);
  gFreed = 0;
  AddCountedGraphic(*g, 2, 2);
  // The height tells the two removals apart. The shifted one moves it with its row, from 3 to 2;
  // the unreleased one further down leaves it at index 2, although r3 has by then moved up to row
  // 1.
  g->SetRowHeights(3, 33);
  g->RemoveRowsShifted(2, 1);
  EXPECT_EQ(gFreed, 1);
  EXPECT_EQ(GridrowcolColumn(*g, 1), (std::vector<std::string>{"r0", "r1", "r3", "r4", "r5"}));
  EXPECT_EQ(g->RowHeights(2), 33);

  // Unreleased: the caller keeps the record; heights stay where they were.
  auto* kept = g->GetCellProperties(3, 1);
  kept->SetBrushColor(clLime);
  g->RemoveRowsUnreleased(1, 1);
  EXPECT_EQ(GridrowcolColumn(*g, 1), (std::vector<std::string>{"r0", "r3", "r4", "r5"}));
  EXPECT_EQ(g->RowHeights(2), 33);
  EXPECT_FALSE(g->HasCellProperties(3, 1));
  // The record now belongs to the test, so this delete is its only release. It would be a double
  // free if the grid had released it too.
  delete kept;
}

TEST(GridCols, RemoveFreesGraphicsAndInsertAddsShownDefaultColumns) {
  auto g = GridrowcolLabelledGrid(4, 5);
  // Row 0 now names the columns as column 1 names the rows, overwriting the "r0" at column 1.
  for (int c = 0; c < 5; ++c) g->SetCells(c, 0, "c" + std::to_string(c));
  g->SetColWidths(3, 99);
  gFreed = 0;
  AddCountedGraphic(*g, 2, 1);
  // Record and width both mark column 3. Removing columns 1 and 2 takes them to column 1, and
  // inserting two columns there brings them back to 3.
  g->GetCellProperties(3, 1)->SetBrushColor(clRed);
  TChangeLog log;
  log.Attach(*g);

  g->RemoveCols(1, 2);
  EXPECT_EQ(gFreed, 1);
  EXPECT_EQ(g->ColCount(), 3);
  EXPECT_EQ(g->Cells(1, 0), "c3");
  EXPECT_EQ(g->Cells(2, 0), "c4");
  EXPECT_EQ(g->ColWidths(1), 99);
  EXPECT_EQ(g->GetCellProperties(1, 1)->BrushColor(), clRed);
  EXPECT_EQ(g->GetCellProperties(1, 1)->OwnerCol(), 1);
  ASSERT_FALSE(log.Rects.empty());
  // This is the row rectangle turned round: columns from 1 to 1 + 2 = 3, and rows from 0 to the
  // last index, 3. Only the last report is compared, so earlier ones are allowed.
  EXPECT_EQ(log.Rects.back(), TRect(1, 0, 3, 3));

  log.Rects.clear();
  g->InsertCols(1, 2);
  EXPECT_EQ(g->ColCount(), 5);
  EXPECT_EQ((std::vector<std::string>{g->Cells(0, 0), g->Cells(1, 0), g->Cells(2, 0), g->Cells(3, 0)}),
            (std::vector<std::string>{"c0", "", "", "c3"}));
  EXPECT_EQ(g->ColWidths(3), 99);
  for (int c : {1, 2}) {
    EXPECT_EQ(g->ColWidths(c), g->DefaultColWidth());
    EXPECT_FALSE(g->IsHiddenColumn(c));
    EXPECT_FALSE(g->HasCellProperties(c, 1));
  }
  EXPECT_EQ(g->GetCellProperties(3, 1)->BrushColor(), clRed);
  EXPECT_TRUE(log.Rects.empty()) << "inserting columns reports no change";
}

TEST(GridCols, ColumnOrderIsFilledOnlyWhenEmpty) {
  auto g = GridrowcolLabelledGrid(3, 4);
  g->InitColumnOrder();
  ASSERT_EQ(g->ColumnOrder()->Count(), 4);
  EXPECT_EQ(g->ColumnOrder()->GetItem(3), 3);
  // The first call filled the list with 0 to 3 in order. This change makes it an arrangement worth
  // keeping: the second call must neither reset it nor add entries for the two new columns.
  g->ColumnOrder()->SetItem(0, 2);
  g->SetColCount(6);
  g->InitColumnOrder();
  EXPECT_EQ(g->ColumnOrder()->Count(), 4);
  EXPECT_EQ(g->ColumnOrder()->GetItem(0), 2);
}

TEST(GridClear, ClearRectDissolvesMergesAndClearsTexts) {
  auto g = GridrowcolLabelledGrid(6);
  // The merge starts at column 1, row 1 and spans two columns and two rows, which is exactly the
  // area cleared below.
  g->MergeCells({1, 1}, 2, 2);
  g->SetCells(1, 1, "merged");
  g->GetCellProperties(1, 1)->SetBrushColor(clYellow);
  TChangeLog log;
  log.Attach(*g);

  g->ClearRect({1, 1}, {2, 2});
  EXPECT_FALSE(g->IsMergedCell(1, 1));
  // All four cells are checked, not just the one holding the text, because the cells the merge
  // covered must also lose their records.
  for (int c : {1, 2})
    for (int r : {1, 2}) {
      EXPECT_FALSE(g->HasCellProperties(c, r));
      EXPECT_EQ(g->Cells(c, r), "");
    }
  EXPECT_EQ(g->Cells(1, 3), "r3");
  ASSERT_EQ(log.Rects.size(), 1u);
  // Here both corners are the cells passed to ClearRect, with the last column and row included.
  EXPECT_EQ(log.Rects[0], TRect(1, 1, 2, 2));

  // Outside the grid nothing happens and nothing raises.
  EXPECT_NO_THROW(g->ClearRows(50, 3));
  EXPECT_NO_THROW(g->RemoveRows(50, 3));
  EXPECT_NO_THROW(g->RemoveCols(50, 3));
  EXPECT_EQ(g->RowCount(), 6);
}

TEST(GridClear, ClearAllFreesEveryRecord) {
  auto g = GridrowcolLabelledGrid(5);
  gFreed = 0;
  // The two graphics sit in the very first and the very last cell, column 3 and row 4 of a 4 by 5
  // grid, so a clearing loop that starts late or stops early would miss one.
  AddCountedGraphic(*g, 0, 0);
  AddCountedGraphic(*g, 3, 4);
  g->ClearAll();
  EXPECT_EQ(gFreed, 2);
  for (int r = 0; r < 5; ++r) EXPECT_EQ(g->Cells(1, r), "");
}

TEST(GridRows, AddRowKeepsAFloatingFooterLast) {
  auto g = GridrowcolLabelledGrid(4);
  g->SetCells(1, 3, "total");
  g->FloatingFooter()->SetVisible(true);
  // With the floating footer shown, the new row goes in above the last one: "total" moves from row
  // 3 to row 4 and row 3 is blank. The second grid has no such footer and gets its row at the end.
  g->AddRow();
  EXPECT_EQ(g->RowCount(), 5);
  EXPECT_EQ(g->Cells(1, 4), "total");
  EXPECT_EQ(g->Cells(1, 3), "");

  auto h = GridrowcolLabelledGrid(4);
  h->AddRow();
  EXPECT_EQ(h->Cells(1, 3), "r3");
  EXPECT_EQ(h->Cells(1, 4), "");
}

// ---------------------------------------------------------------------------
// Event hooks

TEST(GridHooks, AutomaticRowsFireTheirEvents) {
  auto g = GridrowcolLabelledGrid(3);
  std::vector<std::string> events;
  g->OnAutoInsertRow = [&](TObject*, int r) { events.push_back("ins" + std::to_string(r)); };
  g->OnAutoDeleteRow = [&](TObject*, int r) { events.push_back("del" + std::to_string(r)); };
  g->AutoInsertRow(1);
  EXPECT_EQ(GridrowcolColumn(*g, 1), (std::vector<std::string>{"r0", "", "r1", "r2"}));
  // The first call takes out the blank row inserted above, the second takes r1, which has moved
  // back to index 1.
  g->AutoDeleteRow(1);
  g->AutoDeleteRow(1);
  EXPECT_EQ(GridrowcolColumn(*g, 1), (std::vector<std::string>{"r0", "r2"}));
  // The only normal row is emptied, not removed, while FixedRowAlways is off.
  g->AutoDeleteRow(1);
  EXPECT_EQ(g->RowCount(), 2);
  EXPECT_EQ(g->Cells(1, 1), "");
  // The fourth event belongs to the row that was only emptied, so the delete event fires whether
  // or not the row count falls.
  EXPECT_EQ(events, (std::vector<std::string>{"ins1", "del1", "del1", "del1"}));

  auto h = GridrowcolLabelledGrid(2);
  h->SetFixedRowAlways(true);
  // With FixedRowAlways on, the only normal row may go as well, which leaves the fixed row alone.
  h->AutoDeleteRow(1);
  EXPECT_EQ(h->RowCount(), 1);
}

TEST(GridHooks, SavedTextOfCells) {
  auto g = GridrowcolLabelledGrid(4);
  g->AddCellCheckBox({2, 1}, true, false);
  g->AddCellCheckBox({2, 2}, false, false);
  g->SetCells(3, 1, "<b>bold</b> text");
  EXPECT_EQ(g->SaveCellText({2, 1}), "Y");
  EXPECT_EQ(g->SaveCellText({2, 2}), "N");
  // The handler replaces the default "Y" of a checked box in the saved text.
  g->OnGetCheckTrue = [](TObject*, int, int, std::string& v) { v = "yes"; };
  EXPECT_EQ(g->SaveCellText({2, 1}), "yes");
  EXPECT_EQ(g->SaveCellText({3, 1}), "<b>bold</b> text");
  // By default the tags are saved as they are stored; switched off, only the plain text is saved.
  g->SetSaveKeepHTML(false);
  EXPECT_EQ(g->SaveCellText({3, 1}), "bold text");

  // Shown text is formatted; the stored one is not.
  g->SetCells(1, 3, "2.5");
  g->OnGetFloatFormat = [](TObject*, int, int, bool& isFloat, std::string& f) {
    isFloat = true;
    f = "%.3f";
  };
  EXPECT_EQ(g->SaveCellText({1, 3}), "2.500");
  g->SetSaveShownText(false);
  EXPECT_EQ(g->SaveCellText({1, 3}), "2.5");
  // OnSaveCell comes last and gets the text already chosen by the settings, so it wraps the stored
  // 2.5 and not the formatted 2.500.
  g->OnSaveCell = [](TObject*, int, int, std::string& v) { v = "[" + v + "]"; };
  EXPECT_EQ(g->SaveCellText({1, 3}), "[2.5]");
}

TEST(GridHooks, LoadedTextPassesOnLoadCellAndIsStoredRaw) {
  auto g = GridrowcolLabelledGrid(4);
  int shown = 0;
  // Counts requests for display text. It must stay at 0, which shows that neither loading nor the
  // raw read passes through the display handler.
  g->OnGetDisplText = [&](TObject*, int, int, std::string&) { ++shown; };
  g->OnLoadCell = [](TObject*, int, int, std::string& v) { v += "!"; };
  g->LoadCellText({2, 2}, "x");
  EXPECT_EQ(g->GetCellRaw(2, 2), "x!");
  EXPECT_EQ(shown, 0);
}

TEST(GridHooks, BalloonTexts) {
  auto g = GridrowcolLabelledGrid(4);
  std::string title, text;
  int icon = 0;
  struct Case {
    std::string cell, expect;
  };
  // A balloon text holds at most 1024 characters. 2000 are cut to 1021 plus three dots, while
  // exactly 1024 pass uncut.
  const std::string long2000(2000, 'a');
  const Case cases[] = {
      {"\r\n\tsecond\tline", "second line"},
      {long2000, std::string(1021, 'a') + "..."},
      {std::string(1024, 'b'), std::string(1024, 'b')},
      {"<b>bold</b>", "bold"},
      {"{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 rich \\b text\\b0\\par}", "rich text"},
  };
  for (const Case& c : cases) {
    g->SetCells(2, 1, c.cell);
    // The same three variables serve every case, so each call has to overwrite what the last one
    // left. Without a handler the title is a single blank and the icon is 1.
    g->GetBalloonText(2, 1, title, text, icon);
    EXPECT_EQ(text, c.expect) << c.cell.substr(0, 20);
    EXPECT_EQ(title, " ");
    EXPECT_EQ(icon, 1);
  }
  // The grid remembers the cell whose balloon text was asked for last.
  EXPECT_EQ(g->BalloonCol(), 2);
  EXPECT_EQ(g->BalloonRow(), 1);

  // The handler's own text is cut like any other, and so is a long title.
  g->OnCellBalloon = [](TObject*, int, int, std::string& t, std::string& s, int& i) {
    t = std::string(150, 't');
    s = std::string(5000, 'z');
    i = 3;
  };
  g->GetBalloonText(2, 1, title, text, icon);
  EXPECT_EQ(text, std::string(1021, 'z') + "...");
  // Titles have a smaller limit of 100 characters: 150 become 97 plus three dots.
  EXPECT_EQ(title, std::string(97, 't') + "...");
  EXPECT_EQ(icon, 3);

  // The handler would supply a text for any cell, so it is taken off before asking for a cell
  // outside the grid.
  g->OnCellBalloon = nullptr;
  g->GetBalloonText(-1, -1, title, text, icon);
  EXPECT_EQ(text, "");
}

}  // namespace
