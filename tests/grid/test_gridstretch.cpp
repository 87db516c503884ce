// Stretching a column over the client width, scaling columns with the grid,
// and sizing columns and rows to their contents.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "grid/plusgrid.h"
#include "platform/ui/application/forms.h"
#include "platform/ui/controls/editctrls.h"
#include "support/gui/guitest.h"

namespace {

// Reports width changes the way the layer does after a mouse sizing.
class ReportingGrid : public TPlusStringGrid {
public:
  using TPlusStringGrid::ColWidthsChanged;
  using TPlusStringGrid::TPlusStringGrid;
};

// Gives each test a grid 300 wide on an 800 by 600 form. The expected widths in the tests are
// worked out from that 300.
class GridStretch : public ::testing::Test {
protected:
  void SetUp() override {
    guitest::EnsureGui();
    Form = std::make_unique<TForm>(nullptr);
    Form->SetBounds(0, 0, 800, 600);
    // The form owns the grid, so the plain pointer must not be deleted and is dead once the form
    // is reset.
    Grid = new ReportingGrid(Form.get());
    Grid->SetParent(Form.get());
    // Without scroll bars the client width stays equal to the width set by SetBounds, which the
    // sums below depend on.
    Grid->SetScrollBars(ssNone);
    Grid->SetBounds(0, 0, 300, 200);
  }
  void TearDown() override {
    Form.reset();
    // Events still waiting are handled here, so they do not run into the next test.
    guitest::ProcessEvents();
  }
  void Columns(int n, int width) {
    Grid->SetColCount(n);
    for (int c = 0; c < n; ++c) Grid->SetColWidths(c, width);
  }
  std::vector<int> Widths() const {
    std::vector<int> w;
    for (int c = 0; c < Grid->ColCount(); ++c) w.push_back(Grid->ColWidths(c));
    return w;
  }
  std::unique_ptr<TForm> Form;
  ReportingGrid* Grid = nullptr;
};

TEST_F(GridStretch, StretchedColumnFillsTheClientLessTheOthers) {
  struct Case {
    int cols, stretchColumn;
    std::vector<int> expected;
  } cases[] = {
      {3, -1, {64, 64, 171}},  // 300 - 128 - 1
      {3, 1, {64, 171, 64}},
      {1, -1, {300}},  // a single column gets exactly the client width
  };
  for (const Case& c : cases) {
    // Stretching is switched off before the columns are rebuilt, since a change of the column
    // count would otherwise stretch again with the previous case's column. Switching it on at the
    // end triggers the stretch under test.
    Grid->ColumnSize()->SetStretch(false);
    Grid->SetFixedCols(0);
    Columns(c.cols, 64);
    ASSERT_EQ(Grid->ClientWidth(), 300);
    // With -1 the last column is stretched, as the first and third cases show.
    Grid->ColumnSize()->SetStretchColumn(c.stretchColumn);
    Grid->ColumnSize()->SetStretch(true);
    EXPECT_EQ(Widths(), c.expected) << c.cols << " columns, stretching " << c.stretchColumn;
  }
}

TEST_F(GridStretch, ResizeAndCountChangeStretchAgain) {
  Columns(3, 64);
  Grid->ColumnSize()->SetStretch(true);
  ASSERT_EQ(Grid->ColWidths(2), 171);
  Grid->SetBounds(0, 0, 400, 200);
  // 400 less two columns of 64 and 1 gives 271. With only two columns left it is 400 - 64 - 1 =
  // 335.
  EXPECT_EQ(Grid->ColWidths(2), 271);
  Grid->SetColCount(2);
  EXPECT_EQ(Widths(), (std::vector<int>{64, 335}));
}

TEST_F(GridStretch, OnceStretchedEveryReportedWidthChangeStretchesAgain) {
  Columns(3, 64);
  Grid->SetColWidths(0, 100);
  // Setting a width in code is followed by the report a mouse sizing would make, and it is this
  // report that stretches again.
  Grid->ColWidthsChanged();
  EXPECT_EQ(Widths(), (std::vector<int>{100, 64, 64})) << "never stretched";
  EXPECT_TRUE(Grid->ColumnSized());
  Grid->ColumnSize()->SetStretch(true);
  ASSERT_TRUE(Grid->Stretched());
  Grid->SetColWidths(1, 30);
  Grid->ColWidthsChanged();
  // 300 - 100 - 30 - 1 = 169.
  EXPECT_EQ(Widths(), (std::vector<int>{100, 30, 169}));
  Grid->ColumnSize()->SetStretchColumn(7);  // columns removed from under it: the last one
  Grid->SetColWidths(0, 50);
  EXPECT_NO_THROW(Grid->ColWidthsChanged());
  // Column 7 does not exist, so the last one takes the rest: 300 - 50 - 30 - 1 = 219.
  EXPECT_EQ(Grid->ColWidths(2), 219);
}

TEST_F(GridStretch, OtherColumnsTooWideGiveTheDefaultWidthUnlessScrolled) {
  Grid->SetDefaultColWidth(64);
  Columns(6, 100);
  Grid->ColumnSize()->SetStretch(true);
  // The other five columns need 500 of the 300 available, so nothing is left to fill.
  EXPECT_EQ(Grid->ColWidths(5), 64) << "not scrolled: the default width";
  Grid->SetLeftCol(3);
  ASSERT_NE(Grid->LeftCol(), Grid->FixedCols());
  // 90 differs from the default of 64, so a reset to the default would be seen.
  Grid->SetColWidths(5, 90);
  Grid->StretchCol(5);
  EXPECT_EQ(Grid->ColWidths(5), 90) << "scrolled to the right: kept";
}

TEST_F(GridStretch, OnlyAnExplicitCallRaisesForAColumnOutOfRange) {
  Columns(3, 64);
  Grid->ColumnSize()->SetStretch(true);
  try {
    // Columns run from 0 to 2, which makes 3 the first index out of range.
    Grid->StretchCol(3);
    FAIL() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Stretch column index out of range");
  }
  EXPECT_EQ(Widths(), (std::vector<int>{64, 64, 171})) << "the failed call changed nothing";

  // An explicit StretchColumn that columns were removed from under: the
  // automatic paths stretch the last column instead of raising.
  Grid->ColumnSize()->SetStretch(false);
  Columns(6, 40);
  Grid->ColumnSize()->SetStretchColumn(4);
  Grid->ColumnSize()->SetStretch(true);
  EXPECT_EQ(Grid->ColWidths(4), 300 - 5 * 40 - 1);
  // Three of the six columns go, but the setting still names column 4. From here on each automatic
  // stretch has to fall back to the last column.
  EXPECT_NO_THROW(Grid->RemoveCols(2, 3));
  ASSERT_EQ(Grid->ColCount(), 3);
  EXPECT_NO_THROW(Grid->SetBounds(0, 0, 320, 200));
  // The other widths are read from the grid, so the check holds whatever the removal left them at.
  EXPECT_EQ(Grid->ColWidths(2), 320 - Grid->ColWidths(0) - Grid->ColWidths(1) - 1);
  EXPECT_NO_THROW(Form->SetBounds(0, 0, 700, 500));
  EXPECT_NO_THROW(Grid->SetColCount(2));
  EXPECT_EQ(Grid->ColWidths(1), 320 - Grid->ColWidths(0) - 1);
}

TEST_F(GridStretch, SynchWithGridScalesEveryColumnWithTheClient) {
  Columns(3, 50);
  Grid->SetColWidths(1, 75);
  Grid->ColumnSize()->SetSynchWithGrid(true);
  Grid->SetBounds(0, 0, 450, 200);
  // The client grows from 300 to 450, a factor of 1.5: 50 becomes 75 and 75 becomes 112.5.
  EXPECT_EQ(Widths(), (std::vector<int>{75, 112, 75})) << "112.5 rounds to even";
}

TEST_F(GridStretch, SynchWithGridEndsTheEditAtEveryResize) {
  Columns(3, 50);
  Form->Show();
  Grid->ColumnSize()->SetSynchWithGrid(true);
  TGridOptions o = Grid->Options();
  // Include adds editing to the options already set instead of replacing them.
  Grid->SetOptions(o.Include(goEditing));
  const struct {
    const char* resize;
    int width, height;
    std::vector<int> widths;
  } cases[] = {
      {"wider", 450, 200, {75, 75, 75}},
      {"taller only", 450, 260, {75, 75, 75}},
  };
  // The cases build on each other: the second starts at the 450 the first left behind, so only the
  // height changes and the widths must stay, yet the edit still has to end.
  for (const auto& c : cases) {
    Grid->SetFocus();
    Grid->ShowEditor();
    ASSERT_TRUE(Grid->EditorShown()) << c.resize;
    Grid->SetBounds(0, 0, c.width, c.height);
    EXPECT_FALSE(Grid->EditorShown()) << c.resize;
    EXPECT_EQ(Widths(), c.widths) << c.resize;
  }
}

// Sizing the edited row so that rows drop out of a view that showed them
// all opens the edit again, the caret after its text, with SizeWhileTyping.Height.
TEST_F(GridStretch, AnEditWhoseRowGrowsOutOfTheViewOpensAgainAtItsEnd) {
  Form->Show();
  Grid->SetFixedRows(0);
  Grid->SetFixedCols(0);
  Columns(2, 100);
  Grid->SetRowCount(3);
  TGridOptions o = Grid->Options();
  Grid->SetOptions(o.Include(goEditing));
  Grid->SetCells(0, 0, "abc");
  for (const bool sizeWhileTyping : {false, true}) {
    Grid->SizeWhileTyping()->SetHeight(sizeWhileTyping);
    // The previous round left a minimum height of 190, which has to go before the rows are set
    // back to 24.
    Grid->SetRowHeightLimits(0, 0);
    for (int r = 0; r < 3; ++r) Grid->SetRowHeights(r, 24);
    // Three rows of 24 fit into the height of 200. The reopening depends on all rows being visible
    // at first and no longer after the sizing.
    ASSERT_EQ(Grid->VisibleRowCount(), Grid->RowCount());
    Grid->SetCol(0);
    Grid->SetRow(0);
    Grid->SetFocus();
    Grid->ShowEditor();
    ASSERT_TRUE(Grid->EditorShown());
    // The caret starts at 0 so that its move to 3, the end of "abc", can be told from staying put.
    Grid->InplaceEditor()->SetSelStart(0);
    Grid->InplaceEditor()->SetSelLength(0);
    Grid->SetRowHeightLimits(190, 0);  // the sized row fills the view
    Grid->AutoSizeRow(0);
    ASSERT_NE(Grid->VisibleRowCount(), Grid->RowCount());
    EXPECT_TRUE(Grid->EditorShown()) << sizeWhileTyping;
    EXPECT_EQ(Grid->InplaceEditor()->SelStart(), sizeWhileTyping ? 3 : 0) << sizeWhileTyping;
    Grid->HideEditor();
  }
}

TEST_F(GridStretch, EmptyColumnAutoSizesToItsMarginsAndGridLines) {
  Columns(4, 64);
  Grid->AutoSizeCol(2);
  EXPECT_EQ(Grid->ColWidths(2), 10);
  // A maximum of 0 means no upper limit; the columns still come out at 20.
  Grid->SetColWidthLimits(10, 0);
  Grid->SetAutoSize(true);
  EXPECT_EQ(Widths(), (std::vector<int>{64, 20, 20, 20})) << "fixed column untouched, 10 extra each";
}

TEST_F(GridStretch, AutoSizeGrowsWithTextAndHonoursLimitsAndTheHook) {
  Columns(3, 64);
  Grid->SetCells(1, 1, "short");
  Grid->SetCells(1, 3, "a much longer text than the others");
  Grid->AutoSizeCol(1);
  const int fitted = Grid->ColWidths(1);
  EXPECT_GT(fitted, 100);
  Grid->SetColWidths(1, fitted + 40);
  // The second argument allows growing only, whereas AutoSizeCol also shrinks a column.
  Grid->SizeColToContent(1, true);
  EXPECT_EQ(Grid->ColWidths(1), fitted + 40) << "grow only: a wider column stays";
  // The upper limit lies below the fitted width, which was checked to be over 100, so the limit
  // decides the result.
  Grid->SetColWidthLimits(20, 80);
  Grid->AutoSizeCol(1);
  EXPECT_EQ(Grid->ColWidths(1), 80);
  std::vector<int> asked;
  // The handler gets the width by reference and has the last word: 33 replaces the measured value.
  Grid->OnUpdateColumnSize = [&](TObject*, int ACol, int& W) {
    asked.push_back(ACol);
    W = 33;
  };
  Grid->SetColWidthLimits(0, 0);
  Grid->AutoSizeCol(1);
  EXPECT_EQ(asked, std::vector<int>{1});
  EXPECT_EQ(Grid->ColWidths(1), 33);
}

TEST_F(GridStretch, RowHeightsFromContentsAndFromLines) {
  Grid->SetCells(1, 2, "one\ntwo\nthree");
  Grid->SetGridWordWrap(true);
  Grid->AutoSizeRow(2);
  const int three = Grid->RowHeights(2);
  Grid->SetCells(1, 2, "one");
  Grid->AutoSizeRow(2);
  EXPECT_LT(Grid->RowHeights(2), three);

  TCanvas* c = Grid->Canvas();
  // TextHeight measures with the canvas's font, so the grid's font must be set first or h would
  // not match the row.
  c->Font()->Assign(Grid->Font());
  const int h = c->TextHeight("gh");
  Grid->SetRowHeightByLines(3, 3, 4);
  // Each line takes its height plus an eighth, rounded down, and 4 is added once. With h = 16 that
  // is 4 + 3 * 18 = 58, which the limit of 30 then cuts.
  EXPECT_EQ(Grid->RowHeights(3), 4 + 3 * (h + h / 8));
  Grid->SetRowHeightLimits(0, 30);
  Grid->SetRowHeightByLines(3, 3, 4);
  EXPECT_EQ(Grid->RowHeights(3), 30);
}

}  // namespace
