// Grouping on a column: header nodes over runs of equal values, summary
// rows, merged headers, the grouped column taken out and put back exactly,
// sub-groups, and the row colour setters.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "grid/plusgrid.h"
#include "grid/plusgrid_sort.h"
#include "support/gui/guitest.h"

namespace {

using GridgroupSnapshot = std::vector<std::vector<std::string>>;

// Copies the raw cell texts, indexed s[row][column], so that two states can be compared whole,
// their sizes included. Raw texts are read so that a display event cannot change the copy.
GridgroupSnapshot Take(TPlusStringGrid& g) {
  GridgroupSnapshot s(g.RowCount());
  for (int r = 0; r < g.RowCount(); ++r)
    for (int c = 0; c < g.ColCount(); ++c) s[r].push_back(g.GetCellRaw(c, r));
  return s;
}

// One fixed row and column; column 2 holds the group values, the others
// tell the rows apart.
std::unique_ptr<TPlusStringGrid> Table(const std::vector<std::string>& Values, int GroupCol = 2) {
  // Values[i] lands in row i + 1, below the fixed row. Any other cell names its column and row, so
  // column 1 of row 2 reads "c1r2", and a moved row can still be traced to where it began.
  auto g = std::make_unique<TPlusStringGrid>(nullptr);
  g->SetColCount(4);
  g->SetRowCount(static_cast<int>(Values.size()) + 1);
  for (int c = 0; c < 4; ++c) g->SetCells(c, 0, "H" + std::to_string(c));
  for (size_t i = 0; i < Values.size(); ++i) {
    const int r = static_cast<int>(i) + 1;
    for (int c = 0; c < 4; ++c)
      g->SetCells(c, r, c == GroupCol ? Values[i] : "c" + std::to_string(c) + "r" + std::to_string(r));
  }
  // A width set just for the group column shows later whether UnGroup brought the width back along
  // with the texts.
  g->SetColWidths(GroupCol, 77);
  return g;
}

TEST(GridGroup, GroupAndUnGroupRestoreEveryCell) {
  for (bool summary : {false, true}) {
    SCOPED_TRACE(summary ? "with summary rows" : "without summary rows");
    auto g = Table({"A", "A", "B", "B", "C"});
    const GridgroupSnapshot before = Take(*g);
    g->Grouping()->SetSummary(summary);
    EXPECT_EQ(g->GroupColumn(), -1);
    g->Group(2);
    EXPECT_EQ(g->GroupColumn(), 2);
    EXPECT_EQ(g->ColCount(), 3);
    std::vector<int> headers, spans, summaries;
    std::vector<std::string> texts;
    // Collects headers and summary rows in view order. A span counts the header and its data rows
    // but not the summary row: A has 1 + 2 = 3 with summaries on or off.
    for (int r = 1; r < g->RowCount(); ++r) {
      if (g->IsNode(r)) {
        headers.push_back(r);
        spans.push_back(g->GetNodeSpan(r));
        texts.push_back(g->Cells(1, r));
      }
      if (g->IsSummary(r)) summaries.push_back(r);
    }
    EXPECT_EQ(spans, (std::vector<int>{3, 3, 2}));
    EXPECT_EQ(texts, (std::vector<std::string>{"A", "B", "C"}));
    if (summary) {
      // Header A is row 1, its data rows 2 and 3, its summary row 4, so B starts at 5 and, again
      // four rows on, C at 9 with its summary at 11. Without summaries the step is three rows: 1,
      // 4, 7.
      EXPECT_EQ(headers, (std::vector<int>{1, 5, 9}));
      EXPECT_EQ(summaries, (std::vector<int>{4, 8, 11}));
    } else {
      EXPECT_EQ(headers, (std::vector<int>{1, 4, 7}));
      EXPECT_TRUE(summaries.empty());
    }
    // With column 2 taken out, the old column 3 moves into its place, and row 2 is the first data
    // row under header A.
    EXPECT_EQ(g->Cells(2, 2), "c3r1") << "the group column is out of view";
    EXPECT_EQ(g->Row(), 1);
    EXPECT_FALSE(g->HasCellProperties(2, 1)) << "clNone colours give headers no records of their own";

    // One group is closed first, so UnGroup also has to bring back rows that are hidden at that
    // moment. ContractNode takes a real row, hence the conversion from the view row.
    g->ContractNode(g->RealRowOf(1));
    g->UnGroup();
    EXPECT_EQ(Take(*g), before);
    EXPECT_EQ(g->ColWidths(2), 77);
    EXPECT_FALSE(g->HasNodes());
    EXPECT_EQ(g->GroupColumn(), -1);
    g->UnGroup();
    EXPECT_EQ(Take(*g), before) << "a second UnGroup does nothing";
  }
}

TEST(GridGroup, StoredTextsComeBackUnderADisplayEvent) {
  auto g = Table({"a", "A", "a"});
  // Left unsorted, the rows keep the order a, A, a, which makes three runs. The event shows all
  // three as "A", so comparing displayed texts would give a single header.
  g->Sorting().SortSettings()->SetAutoSortForGrouping(false);
  g->OnGetDisplText = [](TObject*, int, int, std::string& v) {
    for (char& c : v) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  };
  const GridgroupSnapshot before = Take(*g);
  g->Group(2);
  int headers = 0;
  for (int r = 1; r < g->RowCount(); ++r) headers += g->IsNode(r);
  EXPECT_EQ(headers, 3) << "a and A are different values";
  g->UnGroup();
  EXPECT_EQ(Take(*g), before);
}

TEST(GridGroup, HeaderTextOnColumnOneAndGroupingOnColumnZero) {
  auto g = Table({"x", "y", "x"}, 1);
  const GridgroupSnapshot before = Take(*g);
  // The sort puts rows 1 and 3, both x, under the first header, so its span is 1 + 2 = 3. Column 1
  // is both the column taken out and the one that shows the header text.
  g->Group(1);
  EXPECT_EQ(g->Cells(1, 1), "x") << "the header text ends in column 1";
  EXPECT_EQ(g->GetNodeSpan(1), 3);
  g->UnGroup();
  // The group sort put the x rows together; values still match their rows.
  for (int r = 1; r < g->RowCount(); ++r) {
    // The last character of column 0 is the row's old number: "c0r3" gives 3, and before[3][1] is
    // "x". This works only while the table has fewer than ten rows.
    const std::string row = g->Cells(0, r);
    const int orig = row.back() - '0';
    EXPECT_EQ(g->Cells(1, r), before[orig][1]);
  }

  auto z = Table({"p", "p", "q"}, 0);
  // Without a fixed column, column 0 is an ordinary one. Its index 0 must count as a grouping,
  // because only -1 stands for none.
  z->SetFixedCols(0);
  const GridgroupSnapshot zb = Take(*z);
  z->Group(0);
  EXPECT_EQ(z->GroupColumn(), 0);
  z->UnGroup();
  EXPECT_EQ(Take(*z), zb) << "a grouping on column 0 is undone too";
}

TEST(GridGroup, ColoursAndMergedHeaders) {
  auto g = Table({"A", "B"});
  const GridgroupSnapshot before = Take(*g);
  g->Grouping()->SetHeaderColor(clRed);
  g->Grouping()->SetMergeHeader(true);
  g->Group(2);
  // Three columns are left, 0 to 2, and X counts the extra columns covered: a header merged over
  // columns 1 and 2 has X = 1.
  EXPECT_EQ(g->GetCellSpan(1, 1).X, 1) << "header merged from column 1 to the last";
  EXPECT_EQ(g->GetCellColor({1, 1}), clRed);
  g->UnGroup();
  EXPECT_EQ(Take(*g), before);

  auto h = Table({"A", "B"});
  h->Grouping()->SetHeaderColor(clBlue);
  h->Group(2);
  // Unmerged, the header colour has to reach the cells beyond the text in column 1, while the data
  // row below keeps clNone.
  EXPECT_EQ(h->GetCellColor({2, 1}), clBlue);
  EXPECT_EQ(h->GetCellColor({2, 2}), clNone);
}

// With one column left beside the fixed one there is nothing to merge, but
// the merged look still colours the header and summary cells.
TEST(GridGroup, MergedColoursWithASingleColumnLeft) {
  auto g = std::make_unique<TPlusStringGrid>(nullptr);
  g->SetColCount(3);
  g->SetRowCount(4);
  const char* values[] = {"A", "A", "B"};
  for (int r = 1; r < 4; ++r) {
    g->SetCells(1, r, "d" + std::to_string(r));
    g->SetCells(2, r, values[r - 1]);
  }
  TGrouping* s = g->Grouping();
  s->SetSummary(true);
  s->SetMergeHeader(true);
  s->SetMergeSummary(true);
  s->SetHeaderColor(clRed);
  s->SetHeaderTextColor(clYellow);
  s->SetSummaryColor(clBlue);
  g->Group(2);
  ASSERT_EQ(g->ColCount(), 2);
  // Rows: header A, d1, d2, summary, header B, d3, summary.
  struct Row {
    int row;
    TColor brush, font;
  };
  const Row rows[] = {
      {1, clRed, clYellow}, {2, clNone, clNone}, {4, clBlue, clNone}, {5, clRed, clYellow}, {7, clBlue, clNone}};
  for (const Row& k : rows) {
    SCOPED_TRACE(k.row);
    EXPECT_EQ(g->GetCellColor({1, TGridRow::OfGrid(k.row)}), k.brush);
    // The record is asked for first, so a cell without one counts as not yellow. A clNone font in
    // the table therefore means only that the font is not the header's.
    const bool yellow = g->HasCellProperties(1, k.row) && g->GetCellProperties(1, k.row)->FontColor() == clYellow;
    EXPECT_EQ(yellow, k.font == clYellow);
  }
  EXPECT_EQ(g->Cells(1, 1), "A");
  EXPECT_EQ(g->Cells(1, 5), "B");
}

TEST(GridGroup, ResettingARowColourKeepsTheRest) {
  auto g = Table({"A"});
  g->AddCellCheckBox({1, 1}, true, false);
  g->GetCellProperties(3, 1)->SetReadOnly(true);
  g->SetRowColor(1, clRed);
  g->SetRowFontColor(1, clBlue);
  // Clearing the brush must not drop the cell's whole record, which also holds the font colour,
  // the check box and the read-only flag.
  g->SetRowColor(1, clNone);
  EXPECT_EQ(g->GetCellColor({1, 1}), clNone);
  EXPECT_EQ(g->GetCellProperties(1, 1)->FontColor(), clBlue);
  EXPECT_EQ(g->GetCellType({1, 1}), ctCheckBox);
  EXPECT_TRUE(g->IsCellReadOnly({3, 1}));
}

TEST(GridGroup, SubGroupInsideGroups) {
  auto g = Table({"A", "A", "A", "B"});
  const GridgroupSnapshot before = Take(*g);
  // Rows 1 to 4 get the keys k, k, m and n, so group A splits into k and m while B holds only n.
  // The state to be restored is taken after this.
  for (int r = 1; r <= 4; ++r) g->SetCells(1, r, std::string(1, "kkmn"[r - 1]));
  const GridgroupSnapshot withKeys = Take(*g);
  g->Group(2);
  g->SubGroup(1);
  std::vector<std::string> subs;
  for (int r = 1; r < g->RowCount(); ++r)
    if (g->IsNode(r) && g->GetNodeLevel(r) == 2) subs.push_back(g->Cells(2, r));
  EXPECT_EQ(subs, (std::vector<std::string>{"k", "m", "n"}));
  // Header A, sub-headers k and m and three data rows make 6. Without the sub-headers the span is
  // 1 + 3 = 4 again.
  EXPECT_EQ(g->GetNodeSpan(1), 6) << "the A group grew by its two sub-headers";
  g->UnSubGroup(1);
  EXPECT_EQ(g->GetNodeSpan(1), 4);
  g->UnGroup();
  GridgroupSnapshot after = Take(*g);
  EXPECT_EQ(after, withKeys);
  (void)before;
}

}  // namespace
