// Drops on the grid, called as the plain functions they are: text pasted at
// the cell under the point (with rows inserted first when asked), rich text,
// a grid column, what a drag of the selection carries and what a finished
// move leaves behind.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "grid/gridform.h"
#include "grid/plusgrid.h"
#include "grid/plusgrid_files.h"
#include "grid/support/grid_objects.h"
#include "platform/ui/exchange/dragdrop.h"
#include "support/gui/guitest.h"
#include "support/tempdir.h"

namespace {

// Gives each test a fresh editable grid of 5 columns and 7 rows on a form. The name in column 0
// travels with its row, so reading that column back shows which rows were inserted, moved or
// removed.
class DropFixture : public TGridFormTest<> {
protected:
  void SetUp() override {
    MakeGrid(600, 400, 560, 300, 5, 7);
    TGridOptions o = Grid->Options();
    o.Include(goEditing);
    Grid->SetOptions(o);
    for (int r = 1; r < 7; ++r) Grid->SetCells(0, r, "row" + std::to_string(r));
    // Collects the block reported at the end of each drop, for the tests that check where it
    // landed or how often it was reported.
    Grid->OnOleDropped = [this](TObject*, TGridRect R) { Dropped.push_back(R); };
  }
  // The middle of a cell.
  TPoint At(int c, int r) {
    // The drop functions take a point and not a cell. The middle keeps clear of the borders, so
    // the point clearly belongs to the cell asked for.
    const TRect R = Grid->CellRect(c, r);
    return TPoint{(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2};
  }
  std::vector<std::string> Column(int c) {
    std::vector<std::string> v;
    // Starts at the header row, so the first string of an expected list is the empty corner cell.
    for (int r = 0; r < Grid->RowCount(); ++r) v.push_back(Grid->Cells(c, r));
    return v;
  }
  bool AnyArrowShows() {
    // An arrow window may not exist yet, so the pointer is tested before its visibility.
    for (int d = 0; d < 4; ++d)
      if (Grid->ArrowWindow(d) && Grid->ArrowWindow(d)->Visible()) return true;
    return false;
  }
  std::vector<TGridRect> Dropped;
};

TEST_F(DropFixture, TextDropInsertsRowsAndSelectsTheBlock) {
  Grid->DragDropSettings()->SetOleInsertRows(true);
  // Makes the drop insert one row for each line of text at the target row before it pastes.
  Grid->OleDropText(At(2, 3), "a\tb\r\nc\td");
  // Two lines add two rows to the seven. The old row 3 moves to 5 and the last one from 6 to 8,
  // which the names in column 0 confirm.
  EXPECT_EQ(Grid->RowCount(), 9);
  EXPECT_EQ(Grid->Cells(2, 3), "a");
  EXPECT_EQ(Grid->Cells(3, 3), "b");
  EXPECT_EQ(Grid->Cells(2, 4), "c");
  EXPECT_EQ(Grid->Cells(3, 4), "d");
  EXPECT_EQ(Grid->Cells(0, 3), "") << "two new rows at row 3";
  EXPECT_EQ(Grid->Cells(0, 5), "row3");
  EXPECT_EQ(Grid->Cells(0, 8), "row6");
  // Two columns by two lines from cell 2,3. The same block must be selected and reported through
  // OnOleDropped.
  const TGridRect block{2, 3, 3, 4};
  EXPECT_EQ(Grid->Selection(), block);
  ASSERT_EQ(Dropped.size(), 1u);
  EXPECT_EQ(Dropped[0], block);
  EXPECT_FALSE(AnyArrowShows());
}

TEST_F(DropFixture, TextDropWithoutInsertingOverwrites) {
  // Inserting is off by default, so the text replaces what is in row 5 and the row keeps its name.
  Grid->OleDropText(At(1, 5), "x\ty\r\n");
  EXPECT_EQ(Grid->RowCount(), 7);
  EXPECT_EQ(Grid->Cells(1, 5), "x");
  EXPECT_EQ(Grid->Cells(2, 5), "y");
  EXPECT_EQ(Grid->Cells(0, 5), "row5");
  EXPECT_EQ(Grid->Selection(), (TGridRect{1, 5, 2, 5})) << "the closing line break makes no row";

  // Text from a spreadsheet ends with a line break: one row inserted per line.
  Grid->DragDropSettings()->SetOleInsertRows(true);
  Grid->OleDropText(At(1, 2), "1\t2\r\n");
  // One line with a closing break adds one row and not two: 7 becomes 8, and "row2" moves down by
  // one.
  EXPECT_EQ(Grid->RowCount(), 8);
  EXPECT_EQ(Grid->Cells(0, 3), "row2");
  EXPECT_EQ(Grid->Selection(), (TGridRect{1, 2, 2, 2}));
}

TEST_F(DropFixture, RefusedOrImpossibleDropsLeaveTheGridAsItWas) {
  Grid->DragDropSettings()->SetOleInsertRows(true);
  // Inserted rows would shift the names in this column, so comparing it shows even rows that were
  // added and left empty.
  const std::vector<std::string> before = Column(0);
  const TGridRect sel = Grid->Selection();

  // Refused by the application.
  std::vector<std::string> offered;
  // The handler sees the text before anything happens to the grid and can refuse it. It is removed
  // again below so that the later drops are stopped by their own causes.
  Grid->OnOleDrop = [&](TObject*, int, int, const std::string& data, bool& Allow) {
    offered.push_back(data);
    Allow = false;
  };
  Grid->OleDropText(At(2, 3), "p\tq");
  EXPECT_EQ(offered, std::vector<std::string>{"p\tq"});
  EXPECT_EQ(Column(0), before);
  EXPECT_EQ(Grid->Cells(2, 3), "");
  EXPECT_EQ(Dropped.size(), 1u) << "the clean-up still reports";
  Grid->OnOleDrop = nullptr;

  // A grid that takes no edits pastes nothing and keeps no inserted rows.
  TGridOptions o = Grid->Options();
  o.Exclude(goEditing);
  Grid->SetOptions(o);
  // Inserting is still on, but the paste is refused because goEditing is missing. Rows made ready
  // for the two lines must not remain, so the count has to be 7 again.
  Grid->OleDropText(At(2, 3), "p\tq\r\nr\ts");
  EXPECT_EQ(Grid->RowCount(), 7);
  EXPECT_EQ(Column(0), before);
  EXPECT_EQ(Grid->Selection(), sel);

  // Outside the cells.
  o.Include(goEditing);
  Grid->SetOptions(o);
  // The last pixel of the client area lies right of and below the cells of this small grid, so
  // there is no cell to paste into.
  Grid->OleDropText(TPoint{Grid->ClientWidth() - 1, Grid->ClientHeight() - 1}, "p");
  EXPECT_EQ(Grid->RowCount(), 7);
}

TEST_F(DropFixture, RowSelectDropsStartAtTheFirstColumn) {
  TGridOptions o = Grid->Options();
  // With whole rows selected, the column under the mouse has no meaning for the drop, so the block
  // is moved to the start of the row.
  o.Include(goRowSelect);
  Grid->SetOptions(o);
  Grid->OleDropText(At(3, 2), "m\tn");
  EXPECT_EQ(Grid->Cells(1, 2), "m") << "FixedCols, not the column under the point";
  EXPECT_EQ(Grid->Cells(2, 2), "n");
  // Goes one step further and includes the fixed column, so "k" replaces the name of row 4.
  Grid->DragDropSettings()->SetOleEntireRows(true);
  Grid->OleDropText(At(3, 4), "k\tl");
  EXPECT_EQ(Grid->Cells(0, 4), "k") << "whole rows from column 0";
  EXPECT_EQ(Grid->Cells(1, 4), "l");
}

TEST_F(DropFixture, DragOverAllowsByFormatAndPlace) {
  // Formats: 1 text, 2 files, 4 a grid column. A dropped file loads the
  // whole grid wherever it lands, so no arrow points at a row for it.
  struct Case {
    const char* what;
    // The formats add up as bits, so 3 offers text and a file together.
    int col, row, formats;
    bool allowed, arrows;
  };
  // Text needs a normal cell, a column needs the header of a normal column, and a file may land
  // anywhere. When text comes with a file, the rule for text decides, so the header refuses the
  // pair.
  const Case cases[] = {
      {"text on a normal cell", 2, 2, 1, true, true},         {"text on the header", 2, 0, 1, false, false},
      {"file on a normal cell", 1, 3, 2, true, false},        {"file on the header", 2, 0, 2, true, false},
      {"text and file on the header", 2, 0, 3, false, false}, {"column on the header", 2, 0, 4, true, true},
      {"column on a normal row", 2, 2, 4, false, false},      {"column on a fixed column", 0, 0, 4, false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Grid->OleDragOver(At(c.col, c.row), c.formats), c.allowed) << c.what;
    EXPECT_EQ(AnyArrowShows(), c.arrows) << c.what;
  }
  int asked = 0;
  // The handler gets the row before the column, the reverse of At, so a point over column 3 and
  // row 2 must arrive as 2 and 3. Its refusal overrides a place the grid itself would allow.
  Grid->OnOleDragOver = [&](TObject*, int ARow, int ACol, bool& Allow) {
    EXPECT_EQ(ARow, 2);
    EXPECT_EQ(ACol, 3);
    ++asked;
    Allow = false;
  };
  EXPECT_FALSE(Grid->OleDragOver(At(3, 2), 1));
  EXPECT_EQ(asked, 1);
  // The arrows must go when the drag leaves, since no drop follows that could hide them.
  Grid->OleDragLeave();
  EXPECT_FALSE(AnyArrowShows());
}

TEST_F(DropFixture, DragOverTheRowBelowTheViewScrolls) {
  // A hundred rows do not fit in the view, so there is something to scroll to.
  Grid->SetRowCount(100);
  const int top = Grid->TopRow();
  // The first row that is not wholly visible. The rectangle is taken from the row above it, and a
  // point 3 pixels under that row's bottom edge falls into the partly shown one.
  const int below = top + Grid->VisibleRowCount();
  const TRect r = Grid->CellRect(1, below - 1);
  // The partly shown row just under the last whole one.
  Grid->OleDragOver(TPoint{r.Left + 5, r.Bottom + 3}, 1);
  EXPECT_EQ(Grid->TopRow(), top + 1);
}

TEST_F(DropFixture, PayloadGoesToOneHandler) {
  std::vector<std::string> log;
  Grid->OnOleDropCol = [&](TObject*, int, int, int DropCol) { log.push_back("col" + std::to_string(DropCol)); };
  Grid->OnOleDrop = [&](TObject*, int, int, const std::string& data, bool&) { log.push_back(data); };
  TDragPayload both;
  both.Text = "plain";
  both.RichText = "{\\rtf1 rich}";
  // The payload now carries three forms of data at once, and the grid has to choose a single one
  // of them to deliver.
  both.GridColumn = 3;
  Grid->OleDropPayload(At(2, 0), both);
  EXPECT_EQ(log, std::vector<std::string>{"col3"}) << "a column is delivered alone";

  log.clear();
  // Without the column the choice is between plain and rich text.
  both.GridColumn.reset();
  Grid->OleDropPayload(At(2, 2), both);
  EXPECT_EQ(log, std::vector<std::string>{"plain"}) << "text unless rich text is switched on";
  EXPECT_EQ(Grid->Cells(2, 2), "plain");

  // Switched on in one grid, every grid prefers rich text.
  TPlusStringGrid other(nullptr);
  // The setting is shared by all grids: it is switched on in a grid that takes no part in the
  // drop, and the fixture's grid follows it.
  other.DragDropSettings()->SetOleDropRTF(true);
  log.clear();
  Grid->OleDropPayload(At(2, 3), both);
  EXPECT_EQ(log, std::vector<std::string>{"{\\rtf1 rich}"});
  EXPECT_EQ(Grid->Cells(2, 3), "{\\rtf1 rich}");
  // Switched off again because the shared state outlives this grid and would change what later
  // tests receive.
  other.DragDropSettings()->SetOleDropRTF(false);
  EXPECT_FALSE(TPlusStringGrid::OleRichTextEnabled());
}

TEST_F(DropFixture, SelectionAsText) {
  Grid->SetCells(1, 2, "a");
  Grid->SetCells(2, 2, "b");
  Grid->SetCells(1, 3, "{\\rtf1\\ansi rich}");
  Grid->SetCells(2, 3, "d");
  Grid->SetSelection(TGridRect{1, 2, 2, 3});
  // The rich cell is given as its plain text, and the last line has no line break after it, unlike
  // a copied block of several rows.
  EXPECT_EQ(Grid->GetSelectionAsText(), "a\tb\r\nrich\td");

  Grid->MouseActions()->SetDisjunctRowSelect(true);
  Grid->SetRowSelect(1, true);
  Grid->SetRowSelect(3, true);
  Grid->SetCells(1, 1, "x");
  // Row 1 is marked but lies outside the rectangle and is included; row 2 lies inside it but is
  // unmarked and is left out. The rectangle still sets the columns, 1 to 2.
  EXPECT_EQ(Grid->GetSelectionAsText(), "x\t\r\nrich\td") << "the marked rows, in the selection's columns";

  // A marked row below the selection's bottom row is a line of its own.
  Grid->SetRowSelect(5, true);
  Grid->SetCells(1, 5, "z");
  EXPECT_EQ(Grid->GetSelectionAsText(), "x\t\r\nrich\td\r\nz\t");
}

TEST_F(DropFixture, FinishedMoveClearsOrRemovesTheSource) {
  std::vector<int> stops;
  Grid->OnOleDragStop = [&](TObject*, int Effect) { stops.push_back(Effect); };
  auto fill = [&] {
    // Each cell holds its column followed by its row, so "12" belongs to column 1, row 2 and a
    // wrong cell is easy to recognise.
    for (int r = 1; r < Grid->RowCount(); ++r)
      for (int c = 1; c < 5; ++c) Grid->SetCells(c, r, std::to_string(c) + std::to_string(r));
  };
  fill();
  // Columns 1 to 2 of rows 2 to 3 are the source. Cell 3,3 is just outside and must survive the
  // move.
  Grid->SetDragSourceRect(TGridRect{1, 2, 2, 3});
  Grid->OleDragFinished(DROPEFFECT_COPY);
  EXPECT_EQ(Grid->Cells(1, 2), "12") << "a copy leaves the source";
  Grid->OleDragFinished(DROPEFFECT_MOVE);
  EXPECT_EQ(Grid->Cells(1, 2), "");
  EXPECT_EQ(Grid->Cells(2, 3), "");
  EXPECT_EQ(Grid->Cells(3, 3), "33");

  // The move above emptied the source, so it is filled again before the next setting is tried.
  fill();
  Grid->DragDropSettings()->SetOleCopyAlways(true);
  Grid->OleDragFinished(DROPEFFECT_MOVE);
  EXPECT_EQ(Grid->Cells(1, 2), "12") << "OleCopyAlways keeps the source";

  TGridOptions o = Grid->Options();
  o.Include(goRowSelect);
  Grid->SetOptions(o);
  Grid->DragDropSettings()->SetOleRemoveRows(true);
  Grid->OleDragFinished(DROPEFFECT_MOVE);
  // Selecting rows together with OleRemoveRows deletes rows 2 and 3 instead of clearing cells,
  // even though OleCopyAlways is still on. Seven rows become five, and "row4" moves up to row 2.
  EXPECT_EQ(Grid->RowCount(), 5);
  EXPECT_EQ(Grid->Cells(0, 2), "row4") << "the dragged rows are gone";
  // One report for each finished drag, with the effect as it came in, also where the source was
  // kept.
  EXPECT_EQ(stops, (std::vector<int>{DROPEFFECT_COPY, DROPEFFECT_MOVE, DROPEFFECT_MOVE, DROPEFFECT_MOVE}));
}

TEST_F(DropFixture, MovingRowsDownWithinTheGrid) {
  // Rows 1..2 dragged and dropped at row 5 of the same row-select grid.
  TGridOptions o = Grid->Options();
  o.Include(goRowSelect);
  Grid->SetOptions(o);
  Grid->DragDropSettings()->SetOleInsertRows(true);
  Grid->DragDropSettings()->SetOleRemoveRows(true);
  Grid->DragDropSettings()->SetOleEntireRows(true);
  Grid->SetSelection(TGridRect{0, 1, 4, 2});
  // Remembers where the rows came from. The finished move works from this rectangle and not from
  // the selection, which the drop changes.
  Grid->SetDragSourceRect(Grid->Selection());
  const std::string text = Grid->GetSelectionAsText();
  Grid->OleDropText(At(1, 5), text);
  Grid->OleDragFinished(DROPEFFECT_MOVE);
  // The drop puts two new rows at 5, above "row5". The source at rows 1 to 2 is then removed, so
  // the moved rows end up at 3 and 4.
  EXPECT_EQ(Column(0), (std::vector<std::string>{"", "row3", "row4", "row1", "row2", "row5", "row6"}));

  // And up: rows 5..6 to row 1; the inserted rows push the source down first.
  Grid->SetSelection(TGridRect{0, 5, 4, 6});
  Grid->SetDragSourceRect(Grid->Selection());
  // Two rows inserted at row 1 push the source from rows 5 to 6 down to 7 to 8. The remembered
  // rectangle has to move with it, or the finished move would delete the wrong rows.
  Grid->OleDropText(At(1, 1), Grid->GetSelectionAsText());
  Grid->OleDragFinished(DROPEFFECT_MOVE);
  EXPECT_EQ(Column(0), (std::vector<std::string>{"", "row5", "row6", "row3", "row4", "row1", "row2"}));
}

TEST(GridDrop, FilesAreKnownByTheKindInTheirName) {
  struct Case {
    const char* name;
    TPlusStringGrid::TDroppedFileKind kind;
  };
  // The ending is looked for anywhere in the path and without regard to case, so "data.csv.bak"
  // and even a folder called "x.csv" count. Delimited text wins when both kinds appear, and "xls"
  // without its dot is no match.
  const Case cases[] = {
      {"/tmp/data.csv", TPlusStringGrid::dfDelimited},     {"/tmp/DATA.CSV", TPlusStringGrid::dfDelimited},
      {"/tmp/book.xlsx", TPlusStringGrid::dfWorkbook},     {"/tmp/Book.Xls", TPlusStringGrid::dfWorkbook},
      {"/tmp/data.csv.bak", TPlusStringGrid::dfDelimited}, {"/tmp/x.csv/readme", TPlusStringGrid::dfDelimited},
      {"/tmp/a.xls.csv", TPlusStringGrid::dfDelimited},    {"/tmp/xls", TPlusStringGrid::dfNone},
      {"/tmp/notes.txt", TPlusStringGrid::dfNone},         {"C:\\data\\v.CsV", TPlusStringGrid::dfDelimited},
  };
  for (const Case& c : cases) EXPECT_EQ(TPlusStringGrid::DroppedFileKind(c.name), c.kind) << c.name;
}

TEST_F(DropFixture, DroppedFilesLoadByKind) {
  TTempDir dir;
  const std::string csv = dir.Write("data.csv", "h1;h2\r\n1;2\r\n3;4\r\n");
  const std::string bak = dir.Write("data.csv.bak", "h1;h2\r\nx;y\r\n");
  std::vector<std::string> offered;
  // Records each file offered to the application, which also shows when a drop ends before that
  // question is asked.
  Grid->OnOleDropFile = [&](TObject*, int, int, const std::string& FileName, bool&) { offered.push_back(FileName); };

  // Two files at once: nothing at all.
  Grid->OleDropFiles(At(1, 1), {csv, bak});
  EXPECT_TRUE(offered.empty());
  EXPECT_EQ(Grid->Cells(0, 1), "row1");

  Grid->OleDropFiles(At(1, 1), {bak});
  EXPECT_EQ(offered, std::vector<std::string>{bak});
  // The file is loaded from cell 0,0 on, so the second field of the second line is at 1,1.
  EXPECT_EQ(Grid->Cells(1, 1), "y") << "data.csv.bak loads as delimited text";

  Grid->OleDropFiles(At(1, 1), {csv});
  EXPECT_EQ(Grid->Cells(1, 1), "2") << "the .csv file loaded";

  // A workbook written by the grid comes back through a drop.
  TPlusStringGrid source(nullptr);
  source.SetColCount(3);
  source.SetRowCount(3);
  source.SetCells(1, 1, "Fe");
  source.SetCells(2, 2, "O");
  const std::string book = dir.File("book.xlsx");
  source.Files().SaveExcelFile(book, true);
  Grid->OleDropFiles(At(1, 1), {book});
  // Looks through the whole grid, because the test is about which loader was chosen and not about
  // where the cells land.
  auto holds = [&](const std::string& t) {
    for (int r = 0; r < Grid->RowCount(); ++r)
      for (int c = 0; c < Grid->ColCount(); ++c)
        if (Grid->Cells(c, r) == t) return true;
    return false;
  };
  EXPECT_TRUE(holds("Fe") && holds("O")) << "book.xlsx loaded as a workbook";

  // The application may refuse a file.
  Grid->SetCells(1, 1, "kept");
  // Refuses the same workbook that has just loaded, so the refusal alone can be the reason why the
  // cell keeps its text.
  Grid->OnOleDropFile = [](TObject*, int, int, const std::string&, bool& Allow) { Allow = false; };
  Grid->OleDropFiles(At(1, 1), {book});
  EXPECT_EQ(Grid->Cells(1, 1), "kept");
}

TEST_F(DropFixture, UnreadableDroppedFileIsReportedAndLosesNothing) {
  TTempDir dir;
  const std::string broken = dir.Write("broken.xlsx", "this is no workbook");
  // The length is passed because the string contains a zero character, at which a plain literal
  // would end.
  const std::string binary = dir.Write("binary.csv", std::string("a;b\0c", 5));
  Grid->SetCells(1, 1, "kept");
  const int rows = Grid->RowCount();
  // Three kinds of failure: a workbook that is none, delimited text with a zero byte, and a path
  // where no file was written.
  for (const std::string& f : {broken, binary, dir.File("missing.csv")}) {
    EXPECT_THROW(Grid->OleDropFiles(At(1, 1), {f}), EPlusGridError) << f;
    EXPECT_EQ(Grid->Cells(1, 1), "kept") << f;
    EXPECT_EQ(Grid->Cells(0, 3), "row3") << f;
    // Together with the two cells above, this shows that the error came before the loader had
    // cleared or resized the grid.
    EXPECT_EQ(Grid->RowCount(), rows) << f;
  }
}

TEST_F(DropFixture, MovingDisjointRowsUpKeepsTheirMarks) {
  TGridOptions o = Grid->Options();
  o.Include(goRowSelect);
  Grid->SetOptions(o);
  Grid->MouseActions()->SetDisjunctRowSelect(true);
  Grid->DragDropSettings()->SetOleInsertRows(true);
  Grid->DragDropSettings()->SetOleRemoveRows(true);
  Grid->DragDropSettings()->SetOleEntireRows(true);
  Grid->SetRowSelect(4, true);
  Grid->SetRowSelect(6, true);
  // The rectangle spans rows 4 to 6 and so includes row 5, which is not marked and must not be
  // moved.
  Grid->SetDragSourceRect(TGridRect{0, 4, 4, 6});
  const std::string text = Grid->GetSelectionAsText();
  Grid->OleDropText(At(1, 1), text);
  // Two rows inserted at row 1 shift the marks with their rows, from 4 to 6 and from 6 to 8. The
  // finished move relies on that to find the source.
  EXPECT_TRUE(Grid->GetRowSelect(6));
  EXPECT_TRUE(Grid->GetRowSelect(8));
  EXPECT_FALSE(Grid->GetRowSelect(1)) << "the dropped rows come in unmarked";
  Grid->OleDragFinished(DROPEFFECT_MOVE);
  // The rows at 6 and 8 are removed, while the unmarked "row5" between them stays and ends up
  // last.
  EXPECT_EQ(Column(0), (std::vector<std::string>{"", "row4", "row6", "row1", "row2", "row3", "row5"}));
}

TEST_F(DropFixture, DropTargetFollowsTheSetting) {
  // Creates the window first, so that switching the setting can be seen to register and unregister
  // it at once.
  Grid->HandleNeeded();
  EXPECT_FALSE(Grid->IsOleDropTarget());
  Grid->DragDropSettings()->SetOleDropTarget(true);
  EXPECT_TRUE(Grid->IsOleDropTarget());
  EXPECT_TRUE(IsDropTarget(Grid));
  Grid->DragDropSettings()->SetOleDropTarget(false);
  EXPECT_FALSE(IsDropTarget(Grid));
  TDragDropSettings copy;
  copy.Assign(Grid->DragDropSettings());
  EXPECT_TRUE(copy.OleAcceptText());
}

TEST_F(DropFixture, ADragOfTheSelectionStartsOnceTheMouseMovedFourPixels) {
  Grid->DragDropSettings()->SetOleDropSource(true);
  TGridOptions o = Grid->Options();
  Grid->SetOptions(o.Exclude(goEditing));
  Grid->SetCells(1, 1, "a");
  Grid->SetCells(2, 1, "b");
  Grid->SetCells(1, 2, "c");
  Grid->SetCells(2, 2, "d");
  Grid->SetSelection(TGridRect{1, 1, 2, 2});
  std::vector<std::string> log;
  int answer = DROPEFFECT_MOVE;
  // Stands in for the drag loop of the window system and answers with a fixed effect. It refers to
  // local variables, so the previous handler has to be put back before the test ends.
  TDragLoopHandler previous = SetDragLoopHandler([&](TWinControl*, const TDragPayload& Data, int) {
    log.push_back("drag " + Data.Text.value_or("?"));
    return answer;
  });
  Grid->OnOleDrag = [&](TObject*, int ARow, int ACol, const std::string& Data, bool&) {
    log.push_back("ask " + std::to_string(ACol) + "," + std::to_string(ARow) + " " + Data);
  };
  Grid->OnOleDragStart = [&](TObject*, int, int) { log.push_back("start"); };
  Grid->OnOleDragStop = [&](TObject*, int Effect) { log.push_back("stop " + std::to_string(Effect)); };
  const TPoint p = At(2, 2);
  guitest::MouseDown(Grid, mbLeft, p.X, p.Y);
  // The press alone does not start a drag. It leaves one pending until the mouse has moved far
  // enough.
  EXPECT_TRUE(Grid->OleDragPending());
  guitest::MouseMove(Grid, p.X + 3, p.Y, {ssLeft});
  EXPECT_TRUE(log.empty()) << "3 pixels are no drag";
  guitest::MouseMove(Grid, p.X + 4, p.Y, {ssLeft});
  // The order matters: the application is asked first, and only then does the drag start, run and
  // stop. The question carries the text of the pressed cell, "d", while the drag carries the whole
  // selection. The 2 is DROPEFFECT_MOVE.
  EXPECT_EQ(log, (std::vector<std::string>{"ask 2,2 d", "start", "drag a\tb\r\nc\td", "stop 2"}));
  EXPECT_FALSE(Grid->OleDragPending());
  EXPECT_EQ(Grid->Cells(1, 1), "") << "a move takes the cells";
  EXPECT_EQ(Grid->Cells(2, 2), "");
  guitest::MouseUp(Grid, mbLeft, p.X + 4, p.Y);

  // A press on the selection without a drag selects the cell pressed.
  Grid->SetSelection(TGridRect{1, 1, 2, 2});
  log.clear();
  guitest::Click(Grid, p.X, p.Y);
  EXPECT_TRUE(log.empty());
  // The press could have become a drag, so the selection is kept until the button is released and
  // then shrinks to the pressed cell.
  EXPECT_EQ(Grid->Selection(), (TGridRect{2, 2, 2, 2}));

  // Refused: the gesture selects instead.
  Grid->SetSelection(TGridRect{1, 1, 1, 1});
  Grid->OnOleDrag = [](TObject*, int, int, const std::string&, bool& Allow) { Allow = false; };
  const TPoint s = At(1, 1);
  guitest::MouseDown(Grid, mbLeft, s.X, s.Y);
  const TPoint t = At(3, 3);
  guitest::MouseMove(Grid, t.X, t.Y, {ssLeft});
  guitest::MouseUp(Grid, mbLeft, t.X, t.Y);
  EXPECT_TRUE(log.empty());
  // After the refusal, the same mouse movement extends the selection from 1,1 to 3,3 as it would
  // without drag and drop.
  EXPECT_EQ(Grid->Selection(), (TGridRect{1, 1, 3, 3}));
  SetDragLoopHandler(previous);
}

TEST_F(DropFixture, AMoveOfTheSelectionTakesTheCellsOnlyWhenTheDropTookThem) {
  // The grid drags its selection and takes drops; the drag loop brings the
  // drag to cell 3,4 of the grid itself as the window system does.
  Grid->DragDropSettings()->SetOleDropSource(true);
  Grid->DragDropSettings()->SetOleDropTarget(true);
  // Without goEditing the grid takes pasted text only through AllowClipboardAlways, which makes
  // that setting the single difference between the two cases.
  Grid->SetOptions(Grid->Options().Exclude(goEditing));
  Form->Show();
  guitest::ProcessEvents();
  ASSERT_TRUE(IsDropTarget(Grid));
  const TPoint to = At(3, 4);
  // Delivers the payload to the same grid and returns the effect of that drop, so the source side
  // learns whether the text was really taken.
  TDragLoopHandler previous = SetDragLoopHandler([&](TWinControl*, const TDragPayload& Data, int Effects) {
    return guitest::DragAndDrop(Grid, Data, to.X, to.Y, Effects);
  });
  auto dragFrom = [&](TPoint p) {
    guitest::MouseDown(Grid, mbLeft, p.X, p.Y);
    // Six pixels are past the four needed to start a drag, so the handler runs inside this call.
    guitest::MouseMove(Grid, p.X + 6, p.Y, {ssLeft});
    guitest::MouseUp(Grid, mbLeft, p.X + 6, p.Y);
  };
  struct Case {
    bool pastes;  // the grid takes pasted text although it does not edit
    const char* what;
  };
  for (const Case& k :
       {Case{false, "a grid that takes no paste keeps its cells"}, Case{true, "the cells move to the drop"}}) {
    SCOPED_TRACE(k.what);
    Grid->Navigation()->SetAllowClipboardAlways(k.pastes);
    Grid->SetCells(1, 1, "a");
    Grid->SetCells(2, 1, "b");
    // The target is emptied as well, so text found there must come from the drop of this round.
    Grid->SetCells(3, 4, "");
    Grid->SetCells(4, 4, "");
    Grid->SetSelection(TGridRect{1, 1, 2, 1});
    dragFrom(At(1, 1));
    // When the paste is refused, the drop must not answer with a move, or the source would be
    // cleared and the text lost from both places.
    EXPECT_EQ(Grid->Cells(1, 1), k.pastes ? "" : "a");
    EXPECT_EQ(Grid->Cells(2, 1), k.pastes ? "" : "b");
    EXPECT_EQ(Grid->Cells(3, 4), k.pastes ? "a" : "");
    EXPECT_EQ(Grid->Cells(4, 4), k.pastes ? "b" : "");
  }
  // A drop the application refuses takes nothing either.
  Grid->SetCells(1, 1, "a");
  Grid->SetSelection(TGridRect{1, 1, 1, 1});
  // Pasting is still allowed from the last round, so the application's refusal alone keeps the
  // cell.
  Grid->OnOleDrop = [](TObject*, int, int, const std::string&, bool& Allow) { Allow = false; };
  dragFrom(At(1, 1));
  EXPECT_EQ(Grid->Cells(1, 1), "a");
  SetDragLoopHandler(previous);
}

TEST_F(DropFixture, AHeaderDragCarriesTheColumnWithItsButton) {
  Grid->DragDropSettings()->SetOleDropSource(true);
  Grid->DragDropSettings()->SetOleColumnDragDrop(true);
  Grid->SetEnhRowColMove(false);
  TGridOptions o = Grid->Options();
  Grid->SetOptions(o.Exclude(goEditing));
  Grid->SetCells(3, 0, "Head");
  bool buttonShown = false;
  // Stays empty if no drag starts or if the payload has no column, and is therefore asserted
  // before it is read.
  std::optional<int> column;
  TDragLoopHandler previous = SetDragLoopHandler([&](TWinControl*, const TDragPayload& Data, int) {
    column = Data.GridColumn;
    // Has to be looked at inside the handler, because the button is shown just while the drag
    // runs. It must bear the header text of the dragged column.
    buttonShown = Grid->MoveButton() && Grid->MoveButton()->Visible() && Grid->MoveButton()->Caption() == "Head";
    return DROPEFFECT_COPY;
  });
  const TPoint p = At(3, 0);
  guitest::MouseDown(Grid, mbLeft, p.X, p.Y);
  guitest::MouseMove(Grid, p.X, p.Y + 6, {ssLeft});
  ASSERT_TRUE(column.has_value());
  EXPECT_EQ(*column, 3);
  EXPECT_TRUE(buttonShown) << "the header travels with the mouse";
  // Checked before the button is released, so it is the end of the drag loop that hides it.
  EXPECT_FALSE(Grid->MoveButton()->Visible()) << "and goes when the drag ends";
  guitest::MouseUp(Grid, mbLeft, p.X, p.Y + 6);
  SetDragLoopHandler(previous);
}

}  // namespace
