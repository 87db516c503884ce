// Sorting the string grid: sort styles, blanks, further columns, indexed and
// node-wise sorts, the header click cycle with the unsorted order, and what
// moves with a row and what stays.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "grid/plusgrid.h"
#include "grid/plusgrid_sort.h"
#include "support/gui/guitest.h"

namespace {

using Strings = std::vector<std::string>;

// One fixed row; column 1 gets Values from row 1 on, column 2 "r1", "r2", ...
std::unique_ptr<TPlusStringGrid> GridWith(const Strings& Values) {
  auto g = std::make_unique<TPlusStringGrid>(nullptr);
  g->SetColCount(4);
  // One row more than there are values, for the fixed row that holds the heading.
  g->SetRowCount(static_cast<int>(Values.size()) + 1);
  g->SetCells(1, 0, "head");
  for (size_t i = 0; i < Values.size(); ++i) {
    g->SetCells(1, static_cast<int>(i) + 1, Values[i]);
    // Column 2 records the row each value started in, so a test can see whether whole rows moved
    // or only one column.
    g->SetCells(2, static_cast<int>(i) + 1, "r" + std::to_string(i + 1));
  }
  g->Sorting().SortSettings()->SetColumn(1);
  return g;
}

// Starts below the fixed row by default, so results compare directly with the values given to
// GridWith.
Strings Col(TPlusStringGrid& g, int c, int from = 1) {
  Strings v;
  for (int r = from; r < g.RowCount(); ++r) v.push_back(g.Cells(c, r));
  return v;
}

struct TClickGrid : TPlusStringGrid {
  using TPlusStringGrid::MouseDown;
  using TPlusStringGrid::MouseUp;
  using TPlusStringGrid::TPlusStringGrid;
};

// Runs each style over a small column. Values that count as equal show their rule by keeping the
// given order: the two refused dates both count as 0 and come before the real ones, and
// "-infinity" stays behind "nan" and "inf" instead of sorting lowest.
TEST(GridSort, StylesOrderTheColumn) {
  struct Case {
    const char* Name;
    bool AutoFormat;
    TSortStyle Style;  // ssAutomatic: no OnGetFormat
    Strings In, Out;
  };
  const std::vector<Case> cases = {
      {"numbers with AutoFormat", true, ssAutomatic, {"10", "9", "100"}, {"9", "10", "100"}},
      {"numbers as text", false, ssAutomatic, {"10", "9", "100"}, {"10", "100", "9"}},
      {"empty counts as 0", true, ssNumeric, {"5", "", "-2"}, {"-2", "", "5"}},
      {"year first is text",
       true,
       ssAutomatic,
       {"2021/01/05", "2020/12/31", "abc"},
       {"2020/12/31", "2021/01/05", "abc"}},
      {"day first dates",
       true,
       ssAutomatic,
       {"02/01/2020", "01/02/2019", "31/12/2019"},
       {"01/02/2019", "31/12/2019", "02/01/2020"}},
      {"refused dates sort as 0",
       true,
       ssShortDateEU,
       {"02/01/2020", "31/02/2020", "01/13/2020", "01/01/2020"},
       {"31/02/2020", "01/13/2020", "01/01/2020", "02/01/2020"}},
      {"US dates", true, ssShortDateUS, {"12/01/2020", "01/12/2020"}, {"01/12/2020", "12/01/2020"}},
      {"thousands under financial", true, ssFinancial, {"1,200", "900", "1,100.5"}, {"900", "1,100.5", "1,200"}},
      {"no case", true, ssAlphaNoCase, {"b", "B", "a"}, {"a", "B", "b"}},
      {"case", true, ssAlphaCase, {"b", "B", "a"}, {"B", "a", "b"}},
      {"html tags out", true, ssHTML, {"<b>z</b>", "y", "<i>x</i>"}, {"<i>x</i>", "y", "<b>z</b>"}},
      {"alphanumeric both numbers", true, ssAlphaNumeric, {"10", "9"}, {"9", "10"}},
      {"alphanumeric mixed", true, ssAlphaNumeric, {"9", "10a"}, {"10a", "9"}},
      {"times", true, ssAutomatic, {"12:30", "9:15", "10:00"}, {"9:15", "10:00", "12:30"}},
      // Words are no numbers, however a number reader might spell them.
      {"words count as 0",
       true,
       ssNumeric,
       {"3", "nan", "1", "inf", "-infinity", "2"},
       {"nan", "inf", "-infinity", "1", "2", "3"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    auto g = GridWith(c.In);
    g->Sorting().SortSettings()->SetAutoFormat(c.AutoFormat);
    if (c.Style != ssAutomatic)
      g->OnGetFormat = [&](TObject*, int ACol, TSortStyle& s, std::string&, std::string&) {
        // The style is forced for column 1 only. Equal cells are decided by further columns, and
        // those must keep the format the grid finds for them.
        if (ACol == 1) s = c.Style;
      };
    EXPECT_NO_THROW(g->Sorting().QSort());
    EXPECT_EQ(Col(*g, 1), c.Out);
    EXPECT_EQ(g->Cells(1, 0), "head") << "the fixed row never moves";
  }
}

TEST(GridSort, PrefixAndSuffixAreTakenOff) {
  auto g = GridWith({"$ 30 kg", "$ 4 kg", "$ 200 kg"});
  g->OnGetFormat = [](TObject*, int, TSortStyle& s, std::string& pre, std::string& suf) {
    s = ssNumeric;
    // Once "$" and "kg" are off, blanks still surround the number, and the numeric reading copes
    // with them. Compared as plain text, "$ 200 kg" would come before "$ 30 kg" and "$ 4 kg".
    pre = "$";
    suf = "kg";
  };
  g->Sorting().QSort();
  EXPECT_EQ(Col(*g, 1), (Strings{"$ 4 kg", "$ 30 kg", "$ 200 kg"}));
}

TEST(GridSort, DescendingAndBlanks) {
  auto g = GridWith({"b", "", "c", "a", ""});
  g->Sorting().SortSettings()->SetDirection(sdDescending);
  g->Sorting().QSort();
  EXPECT_EQ(Col(*g, 1), (Strings{"c", "b", "a", "", ""})) << "the empty text is smallest";

  // Descending order puts blanks last even without the setting, so the ascending pass is the one
  // that shows blLast at work. The other shows that reversing the direction does not bring the
  // blanks to the front.
  for (TSortDirection d : {sdAscending, sdDescending}) {
    SCOPED_TRACE(d == sdAscending ? "ascending" : "descending");
    auto h = GridWith({"b", "", "c", "a", ""});
    h->Sorting().SortSettings()->SetIgnoreBlanks(true);
    h->Sorting().SortSettings()->SetBlankPos(blLast);
    h->Sorting().SortSettings()->SetDirection(d);
    h->Sorting().QSort();
    Strings want = d == sdAscending ? Strings{"a", "b", "c", "", ""} : Strings{"c", "b", "a", "", ""};
    EXPECT_EQ(Col(*h, 1), want);
  }
}

TEST(GridSort, EqualCellsFallToTheNextColumnsWithFull) {
  auto g = GridWith({"x", "x", "a", "x"});
  // The three x rows get 3, 1 and 2 in column 2, so the tie in column 1 has to be settled there.
  // The a row keeps its "r3" and comes first regardless.
  g->SetCells(2, 1, "3");
  g->SetCells(2, 2, "1");
  g->SetCells(2, 4, "2");
  g->Sorting().QSort();
  EXPECT_EQ(Col(*g, 2), (Strings{"r3", "1", "2", "3"}));
}

TEST(GridSort, RowsCarryTheirRecordsAndHeights) {
  auto g = GridWith({"c", "a", "b"});
  // Each row carries a different mark: c a check box, a a red cell, b a height. Sorting sends c
  // from row 1 to 3, a from 2 to 1 and b from 3 to 2, and each mark must arrive with its row.
  g->AddCellCheckBox({3, 1}, true, false);
  g->GetCellProperties(2, 2)->SetBrushColor(clRed);
  g->SetRowHeights(3, 40);
  g->Sorting().QSort();
  EXPECT_EQ(Col(*g, 1), (Strings{"a", "b", "c"}));
  bool state = false;
  EXPECT_TRUE(g->GetCellCheckState({3, 3}, state));
  EXPECT_TRUE(state);
  EXPECT_EQ(g->GetCellColor({2, 1}), clRed);
  EXPECT_EQ(g->GetCellProperties(2, 1)->OwnerRow(), 1);
  EXPECT_EQ(g->RowHeights(2), 40);
  EXPECT_EQ(g->RowCount(), 4) << "the scratch rows are gone";
}

TEST(GridSort, FootersFixedColumnAndSingleColumnStay) {
  auto g = GridWith({"c", "a", "b", "FOOT"});
  g->SetFixedFooters(1);
  for (int r = 1; r <= 3; ++r) g->SetCells(0, r, std::to_string(r));
  // Keeps the fixed column out of the exchange, so the numbers in column 0 stay while columns 1
  // and 2 move together. The footer's row has no number, hence the empty last entry.
  g->Sorting().SortSettings()->SetNormalCellsOnly(true);
  g->Sorting().QSort();
  EXPECT_EQ(Col(*g, 1), (Strings{"a", "b", "c", "FOOT"}));
  EXPECT_EQ(Col(*g, 0), (Strings{"1", "2", "3", ""})) << "row numbers stay";
  EXPECT_EQ(Col(*g, 2), (Strings{"r2", "r3", "r1", "r4"}));

  auto s = GridWith({"c", "a", "b"});
  // Only the cells of the sort column change places, so column 2 still reads r1, r2, r3 beside the
  // sorted values.
  s->Sorting().SortSettings()->SetSingleColumn(true);
  s->Sorting().QSort();
  EXPECT_EQ(Col(*s, 1), (Strings{"a", "b", "c"}));
  EXPECT_EQ(Col(*s, 2), (Strings{"r1", "r2", "r3"}));
}

TEST(GridSort, IndexedSort) {
  auto g = GridWith({"b", "a", "b", "a"});
  g->SetCells(3, 1, "1");
  g->SetCells(3, 2, "5");
  g->SetCells(3, 3, "7");
  g->SetCells(3, 4, "2");
  // Caught by hand, because the message is checked as well as the type. The rows must be untouched
  // afterwards.
  try {
    g->Sorting().QSortIndexed();
    ADD_FAILURE() << "an empty index list raises";
  } catch (const EPlusGridError& e) {
    EXPECT_STREQ(e.what(), "No indexes specified for indexed sort");
  }
  EXPECT_EQ(Col(*g, 1), (Strings{"b", "a", "b", "a"}));

  g->Sorting().SortIndexes()->AddIndex(1, true);
  // The flag after the column is true for ascending. The a rows therefore come first, and within
  // them 5 before 2; then the b rows with 7 before 1.
  g->Sorting().SortIndexes()->AddIndex(3, false);
  g->Sorting().QSortIndexed();
  EXPECT_EQ(Col(*g, 1), (Strings{"a", "a", "b", "b"}));
  EXPECT_EQ(Col(*g, 3), (Strings{"5", "2", "7", "1"}));

  // With Full off, only the listed columns take part. The list is cleared first, or columns 1 and
  // 3 would still lead the comparison.
  g->Sorting().SortSettings()->SetFull(false);
  g->Sorting().SortIndexes()->Clear();
  g->Sorting().SortIndexes()->AddIndex(3, true);
  g->Sorting().QSortIndexed();
  EXPECT_EQ(Col(*g, 3), (Strings{"1", "2", "5", "7"}));
}

TEST(GridSort, ClickCycleWithUndoSortAndTheMouse) {
  TClickGrid g(nullptr);
  g.SetBounds(0, 0, 400, 300);
  g.SetColCount(3);
  g.SetRowCount(5);
  const Strings in{"b", "d", "a", "c"};
  for (int r = 1; r <= 4; ++r) g.SetCells(1, r, in[r - 1]);
  g.Sorting().SortSettings()->SetShow(true);
  g.Sorting().SortSettings()->SetUndoSort(true);
  // No column is sorted at the start, so the first click begins the cycle at ascending.
  g.Sorting().SortSettings()->SetColumn(-1);
  std::vector<int> clicked;
  g.OnClickSort = [&](TObject*, int c) { clicked.push_back(c); };
  auto click = [&] {
    // Presses and releases at the same point, 5 pixels inside the heading of column 1, with no
    // drag between.
    TRect r = g.CellRect(1, 0);
    g.MouseDown(mbLeft, TShiftState{ssLeft}, r.Left + 5, r.Top + 5);
    g.MouseUp(mbLeft, TShiftState{}, r.Left + 5, r.Top + 5);
  };
  click();
  EXPECT_EQ(Col(g, 1), (Strings{"a", "b", "c", "d"}));
  click();
  EXPECT_EQ(Col(g, 1), (Strings{"d", "c", "b", "a"}));
  click();
  EXPECT_EQ(Col(g, 1), in);
  EXPECT_EQ(g.Sorting().SortSettings()->Column(), -1);
  // The third click restores the order from before the first and reports -1, the same value the
  // Column setting then holds.
  EXPECT_EQ(clicked, (std::vector<int>{1, 1, -1}));

  g.OnCanSort = [](TObject*, int, bool& Do) { Do = false; };
  click();
  EXPECT_EQ(Col(g, 1), in) << "a refused click sorts nothing";
}

TEST(GridSort, NoSortColumnMovesNothing) {
  // The grid has columns 0 to 3, so 4 is the first index past the end; -1 stands for no column and
  // 99 is far outside.
  for (int col : {-1, 4, 99}) {
    auto g = GridWith({"b", "a"});
    g->Sorting().SortSettings()->SetColumn(col);
    g->Sorting().SortSettings()->SetSingleColumn(true);
    EXPECT_NO_THROW(g->Sorting().QSort());
    EXPECT_EQ(Col(*g, 1), (Strings{"b", "a"}));
  }
}

TEST(GridSort, UnSortAfterSeveralSorts) {
  auto g = GridWith({"3", "1", "2", "5", "4"});
  g->Sorting().QSort();
  g->Sorting().SortSettings()->SetColumn(2);
  g->Sorting().SortSettings()->SetDirection(sdDescending);
  g->Sorting().QSort();
  // Must bring back the order from before the first sort, not the one between the two.
  g->Sorting().UnSort();
  EXPECT_EQ(Col(*g, 1), (Strings{"3", "1", "2", "5", "4"}));
}

TEST(GridSort, ARaisingCompareEndsTheSortCleanly) {
  auto g = GridWith({"c", "a", "b"});
  g->GetCellProperties(1, 2)->SetBrushColor(clRed);
  // The custom style sends each comparison to OnCustomCompare, which throws, so the exception
  // arises in the middle of the sort.
  g->OnGetFormat = [](TObject*, int, TSortStyle& s, std::string&, std::string&) { s = ssCustom; };
  g->OnCustomCompare = [](TObject*, const std::string&, const std::string&, int&) {
    throw std::runtime_error("handler failed");
  };
  EXPECT_THROW(g->Sorting().QSort(), std::runtime_error);
  // Four rows mean that the scratch rows are gone, and an update count of 0 means that the update
  // lock was given back even though the sort ended by an exception.
  EXPECT_EQ(g->RowCount(), 4);
  EXPECT_EQ(g->UpdateCount(), 0);
  EXPECT_EQ(g->GetCellColor({1, 2}), clRed);
  g->OnCustomCompare = [](TObject*, const std::string& a, const std::string& b, int& res) {
    res = a < b ? -1 : a > b ? 1 : 0;
  };
  // A second sort with a working handler shows that the failed one left nothing behind that would
  // hinder it.
  g->Sorting().QSort();
  EXPECT_EQ(Col(*g, 1), (Strings{"a", "b", "c"}));
}

TEST(GridSort, CheckBoxesAndRowUpdate) {
  auto g = GridWith({"", "", ""});
  // The cells hold no text of their own, so only the check state can order them. The two checked
  // rows are equal and keep their order.
  g->AddCellCheckBox({1, 1}, true, false);
  g->AddCellCheckBox({1, 2}, false, false);
  g->AddCellCheckBox({1, 3}, true, false);
  g->SetRow(1);
  int oldRow = -1, newRow = -1;
  g->OnRowUpdate = [&](TObject*, int o, int n) { oldRow = o, newRow = n; };
  g->Sorting().QSort();
  EXPECT_EQ(Col(*g, 2), (Strings{"r2", "r1", "r3"})) << "unchecked first";
  EXPECT_EQ(oldRow, 1);
  EXPECT_EQ(newRow, 2) << "the current row's data moved to row 2";
  // The selection stays at its index while the data moves away from under it; the event is what
  // tells the caller where that data went.
  EXPECT_EQ(g->Row(), 1);
}

// The current row's report comes when the grid is itself again: no scratch
// rows below, the rows in their new order.
TEST(GridSort, RowUpdateSeesTheSortedGridOnly) {
  auto g = GridWith({"c", "a", "b"});
  g->SetRow(1);
  int rows = -1;
  std::string current;
  g->OnRowUpdate = [&](TObject*, int, int n) {
    // The handler reads the grid while the event runs, which is the only moment at which leftover
    // scratch rows would show in the count.
    rows = g->RowCount();
    current = g->Cells(1, n);
  };
  g->Sorting().QSort();
  EXPECT_EQ(rows, 4);
  EXPECT_EQ(current, "c") << "the current row's data, where it went";
  EXPECT_EQ(Col(*g, 1), (Strings{"a", "b", "c"}));
}

TEST(GridSort, SortRowSetting) {
  auto g = GridWith({"a"});
  EXPECT_NO_THROW(g->Sorting().SortSettings()->SetRow(1));
  try {
    // Row 1 was accepted with one fixed row, and 2 is the first value refused. The refused value
    // must not be stored, so the setting still reads 1 afterwards.
    g->Sorting().SortSettings()->SetRow(2);
    ADD_FAILURE();
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "Sort row should be smaller than number of fixed rows");
  }
  EXPECT_EQ(g->Sorting().SortSettings()->Row(), 1);
}

TEST(GridSort, GroupSortStaysInsideExpandedNodes) {
  auto g = GridWith({"N1", "c", "a", "b", "N2", "z", "y"});
  // The count includes the node's own row: the first node covers rows 1 to 4 and the second rows 5
  // to 7. Only rows 2 to 4 and 6 to 7 are sorted, each group for itself.
  g->AddNode(1, 4);
  g->AddNode(5, 3);
  g->Sorting().QSortGroup();
  EXPECT_EQ(Col(*g, 1), (Strings{"N1", "a", "b", "c", "N2", "y", "z"}));
}

TEST(GridSort, AutoColumnMergeRebuildsRunsAfterAClick) {
  auto g = GridWith({"b", "a", "b", "a"});
  g->SetCells(3, 1, "k");
  g->Sorting().SortSettings()->SetAutoColumnMerge(true);
  g->Sorting().SortSettings()->SetColumn(-1);
  g->MergedColumns()->AddValue(1);
  g->Sorting().SortColumnClick(1, TShiftState{});
  EXPECT_EQ(Col(*g, 1), (Strings{"a", "a", "b", "b"}));
  // A span of 1 down means one further row is joined, so each run of two equal texts forms one
  // merged cell, starting at rows 1 and 3.
  EXPECT_EQ(g->GetCellSpan(1, 1).Y, 1);
  EXPECT_EQ(g->GetCellSpan(1, 3).Y, 1);
  // The second click turns the order round, so the merged runs have to be undone, moved and built
  // again at the same two places.
  g->Sorting().SortColumnClick(1, TShiftState{});
  EXPECT_EQ(g->GetCellText(1, 1), "b");
  EXPECT_EQ(g->GetCellSpan(1, 1).Y, 1) << "split before the sort, merged again after";
}

}  // namespace
