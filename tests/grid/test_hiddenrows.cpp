// Hidden rows, the display and real index mappings, and the row filter.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "grid/plusgrid.h"
#include "grid/plusgrid_filter.h"
#include "grid/plusgrid_hidden.h"
#include "platform/ui/application/forms.h"
#include "platform/ui/controls/extctrls.h"
#include "support/gui/guitest.h"

namespace {

// A grid whose column 1 holds "r<real row>" in every row.
std::unique_ptr<TPlusStringGrid> LabelledGrid(int rows) {
  // The null owner leaves the unique_ptr as the grid's only owner.
  auto g = std::make_unique<TPlusStringGrid>(nullptr);
  g->SetColCount(3);
  g->SetRowCount(rows);
  // Nothing is hidden while the labels are written, so display row r is also real row r. A label
  // read back later tells which real row a display row shows.
  for (int r = 0; r < rows; ++r) g->SetCells(1, r, "r" + std::to_string(r));
  return g;
}

// Walks the display rows only. RowCount shrinks as rows hide, so hidden rows are absent from the
// result and the order is the one shown.
std::vector<std::string> Column(TPlusStringGrid& g, int c) {
  std::vector<std::string> v;
  for (int r = 0; r < g.RowCount(); ++r) v.push_back(g.Cells(c, r));
  return v;
}

TEST(PlusGridHidden, MappingsWithoutHiddenRowsAreIdentity) {
  auto g = LabelledGrid(8);
  for (int i = 0; i < 8; ++i) {
    // Display and real rows have separate wrapper types. The comparison is therefore with an index
    // of the target type, not with a plain int.
    EXPECT_EQ(g->RealRowIndex(TGridRow::OfGrid(i)), TRealRow::OfGrid(i));
    EXPECT_EQ(g->DisplRowIndex(TRealRow::OfGrid(i)), TGridRow::OfGrid(i));
    EXPECT_EQ(g->RealColIndex(i), i);
    EXPECT_EQ(g->DisplColIndex(i), i);
  }
  EXPECT_EQ(g->GetAllColCount(), 3);
  EXPECT_FALSE(g->IsHiddenColumn(1));
  // Column 600 is far beyond the three columns; the query must answer false instead of failing.
  EXPECT_FALSE(g->IsHiddenColumn(600));
}

TEST(PlusGridHidden, DisplayAndRealIndexTable) {
  auto g = LabelledGrid(8);
  // Real rows 2 and 3 leave the display, so the two indices agree for 0 and 1 and differ by two
  // from display row 2 on: display 2 is real 4, display 5 is real 7.
  g->HideRows(2, 3);
  EXPECT_EQ(g->RowCount(), 6);
  EXPECT_EQ(g->NumHiddenRows(), 2);
  struct Case {
    int displ, real;
  };
  for (const Case& c : {Case{0, 0}, Case{1, 1}, Case{2, 4}, Case{3, 5}, Case{5, 7}}) {
    EXPECT_EQ(g->RealRowIndex(TGridRow::OfGrid(c.displ)).Index(), c.real) << c.displ;
    EXPECT_EQ(g->DisplRowIndex(TRealRow::OfGrid(c.real)).Index(), c.displ) << c.real;
    EXPECT_EQ(g->Cells(1, c.displ), "r" + std::to_string(c.real));
  }
  // A hidden row maps to the place where it would show.
  EXPECT_EQ(g->DisplRowIndex(3), TGridRow(2));
  // IsHiddenRow takes a real index. Real row 4 is visible, standing at display row 2.
  EXPECT_TRUE(g->IsHiddenRow(2));
  EXPECT_FALSE(g->IsHiddenRow(4));
  // GetAllCellText also counts real rows, so it reaches the hidden row 3. Its row 5 is "r5", where
  // Cells(1, 5) would give "r7".
  EXPECT_EQ(g->GetAllCellText({1, 3}), "r3");
  EXPECT_EQ(g->GetAllCellText({1, 5}), "r5");
}

TEST(PlusGridHidden, HidingAroundAHiddenRowAndShowingAll) {
  auto g = LabelledGrid(10);
  // The height and the colour are set before hiding, so that the test can see them leave with
  // their rows and come back.
  g->SetRowHeights(5, 33);
  g->GetCellProperties(2, 7)->SetBrushColor(clRed);
  g->HideRow(6);
  // The range contains row 6, which is hidden already. It must not be recorded twice: the count
  // becomes 3, not 4.
  g->HideRows(5, 7);
  EXPECT_EQ(g->NumHiddenRows(), 3);
  std::vector<int> idx;
  for (int i = 0; i < g->NumHiddenRows(); ++i)
    idx.push_back(static_cast<TGridItem*>(g->HiddenRowList()->Items(i))->Idx());
  // The list is kept in order of real index, although row 6 entered it first.
  EXPECT_EQ(idx, (std::vector<int>{5, 6, 7}));
  auto* item5 = static_cast<TGridItem*>(g->HiddenRowList()->Items(0));
  EXPECT_EQ(item5->Items()->Strings(1), "r5");
  EXPECT_EQ(item5->Height(), 33);
  // Three rows above it are gone, so display row 5 now shows real row 8.
  EXPECT_EQ(g->Cells(1, 5), "r8");
  g->HideRows(5, 7);
  EXPECT_EQ(g->NumHiddenRows(), 3) << "all hidden already: nothing happens";

  g->UnHideRowsAll();
  EXPECT_EQ(g->NumHiddenRows(), 0);
  EXPECT_EQ(Column(*g, 1), (std::vector<std::string>{"r0", "r1", "r2", "r3", "r4", "r5", "r6", "r7", "r8", "r9"}));
  EXPECT_EQ(g->RowHeights(5), 33);
  EXPECT_EQ(g->GetCellProperties(2, 7)->BrushColor(), clRed);
  // The properties object must also know its row again, since the row's display index changed
  // while others were hidden.
  EXPECT_EQ(g->GetCellProperties(2, 7)->OwnerRow(), 7);
}

TEST(PlusGridHidden, UnHideRowsPutsBackARangeInOrder) {
  auto g = LabelledGrid(10);
  g->HideRows(3, 6);
  // Row 2 is visible, so the whole call does nothing, even though rows 3 and 4 of the range are
  // hidden.
  g->UnHideRows(2, 4);
  EXPECT_EQ(g->NumHiddenRows(), 4) << "the first row of the range must be hidden";
  // This range starts at a hidden row, so 3, 4 and 5 return between r2 and r7, and only real row 6
  // stays hidden.
  g->UnHideRows(3, 5);
  EXPECT_EQ(g->NumHiddenRows(), 1);
  EXPECT_TRUE(g->IsHiddenRow(6));
  EXPECT_EQ(Column(*g, 1), (std::vector<std::string>{"r0", "r1", "r2", "r3", "r4", "r5", "r7", "r8", "r9"}));
  g->UnHideRow(6);
  EXPECT_EQ(g->RowCount(), 10);
  EXPECT_EQ(g->Cells(1, 6), "r6");
}

TEST(PlusGridHidden, FloatOfAHiddenRowIsRead) {
  auto g = LabelledGrid(6);
  g->SetCells(2, 3, "4.5");
  g->HideRow(3);
  // The row is a real index. Display row 3 now shows real row 4, whose column 2 was never filled,
  // so a lookup by display row could not give 4.5.
  EXPECT_DOUBLE_EQ(g->GetCellFloatAll({2, 3}), 4.5);
}

// A control placed in a cell stays with its row whenever rows hide, show,
// come or go: over its row's cell while the row shows, out of view while it
// is hidden, and gone with it.
TEST(PlusGridHidden, CellControlsStayWithTheirRows) {
  guitest::EnsureGui();
  auto form = std::make_unique<TForm>(nullptr);
  form->SetBounds(0, 0, 420, 320);
  // The form owns the grid and, below, both panels, so the raw pointers are not deleted here. The
  // panels have the grid as parent, which puts their bounds in the same coordinates as CellRect.
  auto* g = new TPlusStringGrid(form.get());
  g->SetParent(form.get());
  g->SetBounds(0, 0, 400, 300);
  g->SetColCount(3);
  g->SetRowCount(8);
  form->Show();
  auto* a = new TPanel(form.get());
  a->SetParent(g);
  auto* b = new TPanel(form.get());
  b->SetParent(g);
  g->ControlList()->Add(1, 5, a);
  g->ControlList()->Add(2, 7, b);
  // Placed by hand only this once. In the cases below the row operations themselves must move the
  // panels.
  g->RepositionCellControls();
  ASSERT_EQ(a->BoundsRect(), g->CellRect(1, 5));
  struct Case {
    const char* What;
    std::function<void()> Do;
    int RowA, RowB;  // the display rows they stand on; -1 out of view
  };
  // The cases run in order on one grid, and each starts from the rows the previous one left, so
  // they cannot be reordered or dropped singly. For example, hiding 3 and removing 2 takes A from
  // 5 to 3; showing all and inserting at 1 adds two rows above it, back to 5.
  const Case cases[] = {
      {"hide 2..4", [&] { g->HideRows(2, 4); }, 2, 4},
      {"show all", [&] { g->UnHideRowsAll(); }, 5, 7},
      {"hide a list",
       [&] {
         g->HideRowList({2, 3});
       },
       3, 5},
      {"show all again", [&] { g->UnHideRowsAll(); }, 5, 7},
      {"hide 5", [&] { g->HideRows(5, 5); }, -1, 6},
      {"show 5", [&] { g->UnHideRows(5, 5); }, 5, 7},
      {"hide 3, remove 2", [&] { g->HideRows(3, 3), g->RemoveRows(2, 1); }, 3, 5},
      {"show all, insert at 1", [&] { g->UnHideRowsAll(), g->InsertRows(1, 1); }, 5, 7},
      {"remove A's row", [&] { g->RemoveRows(5, 1); }, -1, 6},
      {"show all once more", [&] { g->UnHideRowsAll(); }, -1, 6},
      {"contract a node above B",
       [&] {
         // The node spans rows 2 to 4. Contracting it keeps row 2 and hides the two below, so B
         // moves from 6 to 4.
         g->AddNode(2, 3);
         g->ContractNode(2);
       },
       -1, 4},
      {"expand it", [&] { g->ExpandNode(2); }, -1, 6},
      {"contract B's node",
       [&] {
         // This node spans rows 5 and 6. B stands on 6, the row that contracting hides, so it goes
         // out of view.
         g->AddNode(5, 2);
         g->ContractNode(5);
       },
       -1, -1},
      {"expand B's node", [&] { g->ExpandNode(5); }, -1, 6},
      {"remove 1 shifted", [&] { g->RemoveRowsShifted(1, 1); }, -1, 5},
      {"remove 1 unreleased",
       [&] {
         // The caller keeps the removed row's properties objects (a node's).
         std::vector<std::unique_ptr<TObject>> kept;
         // The objects must be collected while row 1 still exists. The removal does not free them;
         // the vector does when the lambda ends.
         for (int c = 0; c < g->ColCount(); ++c) kept.emplace_back(g->Objects(c, 1));
         g->RemoveRowsUnreleased(1, 1);
       },
       -1, 4},
  };
  for (const Case& c : cases) {
    c.Do();
    EXPECT_EQ(a->Visible(), c.RowA >= 0) << c.What;
    EXPECT_EQ(b->Visible(), c.RowB >= 0) << c.What;
    // A panel that is out of view has no display row, so there is no cell to compare its bounds
    // with.
    if (c.RowA >= 0) {
      EXPECT_EQ(a->BoundsRect(), g->CellRect(1, c.RowA)) << c.What;
    }
    if (c.RowB >= 0) {
      EXPECT_EQ(b->BoundsRect(), g->CellRect(2, c.RowB)) << c.What;
    }
  }
}

// ---------------------------------------------------------------------------
// Filter

std::unique_ptr<TPlusStringGrid> ValueGrid() {
  auto g = std::make_unique<TPlusStringGrid>(nullptr);
  g->SetColCount(3);
  const char* names[] = {"name", "alpha", "beta", "gamma", "N/A", "delta"};
  const char* values[] = {"value", "5", "15", "25", "35", "45"};
  g->SetRowCount(6);
  // Row 0 gets the headings, leaving rows 1 to 5 as the data that the filter tests.
  for (int r = 0; r < 6; ++r) {
    g->SetCells(1, r, names[r]);
    g->SetCells(2, r, values[r]);
  }
  return g;
}

// Appends a condition to the grid's filter and returns it for further changes. Conditions combine
// in the order they are added; tests apply them with SetFilterActive or ask about one row with
// MatchFilter.
TFilterData* AddCondition(TPlusStringGrid& g, int col, const std::string& cond, TFilterOperation op = foSHORT) {
  TFilterData* f = g.Filtering().Filter()->Add();
  f->SetColumn(col);
  f->SetCondition(cond);
  f->SetOperation(op);
  return f;
}

TEST(PlusGridFilter, EmptyFilterHidesNothing) {
  auto g = ValueGrid();
  g->Filtering().SetFilterActive(true);
  EXPECT_EQ(g->RowCount(), 6);
  EXPECT_EQ(g->NumHiddenRows(), 0);
}

TEST(PlusGridFilter, OperationsCombineConditions) {
  struct Case {
    const char* name;
    TFilterOperation second;
    const char* cond1;
    const char* cond2;
    std::vector<std::string> shown;
  };
  // Numbers compare by value: 5 fails ">10", though as text it would sort after it. In the xor
  // case only 25 meets both conditions, so gamma drops out. With foNONE the last condition alone
  // decides: 5 fails ">10" but meets "<20", so alpha is shown.
  const Case cases[] = {
      // A row failing a foSHORT condition is out whatever follows.
      {"short then or", foOR, ">10", "alpha", {"beta", "gamma", "N/A", "delta"}},
      {"and", foAND, ">10", "<40", {"beta", "gamma", "N/A"}},
      {"xor", foXOR, "<30", ">20", {"alpha", "beta", "N/A", "delta"}},
      {"none", foNONE, ">10", "<20", {"alpha", "beta"}},
  };
  for (const Case& c : cases) {
    auto g = ValueGrid();
    // The first condition is foSHORT only in the or case. Elsewhere it is foNONE, so that a row
    // failing it still reaches the second condition, as delta must in the xor case.
    TFilterData* f1 = AddCondition(*g, 2, c.cond1, c.second == foSHORT || c.second == foOR ? foSHORT : foNONE);
    (void)f1;
    AddCondition(*g, c.second == foOR ? 1 : 2, c.cond2, c.second);
    g->Filtering().SetFilterActive(true);
    std::vector<std::string> shown;
    for (int r = 1; r < g->RowCount(); ++r) shown.push_back(g->Cells(1, r));
    EXPECT_EQ(shown, c.shown) << c.name;
  }
}

TEST(PlusGridFilter, PrefixSuffixAndCase) {
  auto g = ValueGrid();
  g->SetCells(2, 2, "15 mm");
  TFilterData* f = AddCondition(*g, 1, "A");
  f->SetPrefix("N/");
  // MatchFilter tests a single row without the filter being switched on, so no row hides and the
  // indices stay as written.
  EXPECT_TRUE(g->Filtering().MatchFilter(4)) << "N/A is tested as A";
  f->SetPrefix("");
  f->SetCondition("ALPHA");
  EXPECT_FALSE(g->Filtering().MatchFilter(1));
  f->SetCaseSensitive(false);
  EXPECT_TRUE(g->Filtering().MatchFilter(1));
  f->SetColumn(2);
  f->SetCondition("15");
  // The suffix is taken off the cell text before the comparison, so "15 mm" meets the condition
  // "15".
  f->SetSuffix(" mm");
  EXPECT_TRUE(g->Filtering().MatchFilter(2));
}

TEST(PlusGridFilter, FilterOffRestoresRowsHiddenBefore) {
  auto g = ValueGrid();
  g->HideRow(2);  // as a collapsed node would
  AddCondition(*g, 2, "<30");
  std::vector<int> progress;
  g->OnFilterProgress = [&](TObject*, int16_t p) { progress.push_back(p); };
  g->Filtering().SetFilterActive(true);
  std::vector<std::string> shown;
  for (int r = 0; r < g->RowCount(); ++r) shown.push_back(g->Cells(1, r));
  // Beta's value 15 would pass "<30", but its row was hidden beforehand and the filter does not
  // bring it back.
  EXPECT_EQ(shown, (std::vector<std::string>{"name", "alpha", "gamma"}));
  ASSERT_FALSE(progress.empty());
  EXPECT_EQ(progress.back(), 100);
  EXPECT_EQ(progress.size(), 5u) << "after each of the four rows and once at the end";
  std::vector<int> idx;
  for (int i = 0; i < g->NumHiddenRows(); ++i)
    idx.push_back(static_cast<TGridItem*>(g->HiddenRowList()->Items(i))->Idx());
  EXPECT_EQ(idx, (std::vector<int>{2, 4, 5})) << "failing rows are recorded at their real index";

  g->Filtering().SetFilterActive(false);
  // Switching off shows every row, including row 2, which the filter itself had not hidden.
  EXPECT_EQ(Column(*g, 1), (std::vector<std::string>{"name", "alpha", "beta", "gamma", "N/A", "delta"}));
  EXPECT_EQ(g->FixedRows(), 1);
}

// The progress is the share of rows tested, to the nearest percent with
// halves to even (12.5 gives 12, 37.5 gives 38).
TEST(PlusGridFilter, ProgressRoundsHalvesToEven) {
  auto g = LabelledGrid(9);
  g->SetFixedRows(1);
  // Every label matches, so no row hides during the run. One fixed row of nine leaves eight to
  // test, 12.5 percent each.
  AddCondition(*g, 1, "r*");
  std::vector<int> progress;
  g->OnFilterProgress = [&](TObject*, int16_t p) { progress.push_back(p); };
  g->Filtering().SetFilterActive(true);
  EXPECT_EQ(progress, (std::vector<int>{12, 25, 38, 50, 62, 75, 88, 100, 100}));
}

TEST(PlusGridFilter, DataChoosesTheTextTested) {
  auto g = ValueGrid();
  g->SetCells(1, 1, "<b>bold</b>");
  // Only the displayed text of this one cell changes; the stored text stays "beta".
  g->OnGetDisplText = [](TObject*, int ACol, int ARow, std::string& v) {
    if (ACol == 1 && ARow == 2) v = "shown";
  };
  TFilterData* f = AddCondition(*g, 1, "bold");
  struct Case {
    TFilterCells data;
    TGridRow row;
    const char* cond;
    bool match;
  };
  // Row 1 shows that fcVirtual keeps the markup, as "bold" matches only once the tags are
  // stripped. Row 2 shows that fcNormal reads the stored text, while fcVirtual and fcCalculated
  // see what the event supplies.
  const Case cases[] = {
      {fcStripHTML, 1, "bold", true},   {fcVirtual, 1, "bold", false}, {fcNormal, 1, "<b>bold</b>", true},
      {fcVirtual, 2, "shown", true},    {fcNormal, 2, "beta", true},   {fcNormal, 2, "shown", false},
      {fcCalculated, 2, "shown", true},
  };
  for (const Case& c : cases) {
    f->SetData(c.data);
    f->SetCondition(c.cond);
    EXPECT_EQ(g->Filtering().MatchFilter(c.row), c.match) << c.data << " " << c.cond;
  }
}

TEST(PlusGridFilter, WideTextCellsAreMatchedAsText) {
  auto g = ValueGrid();
  // The accented last letter makes this a wide cell. The pattern has to meet its text, not the
  // form in which the grid stores it.
  g->SetWideCell({1, 3}, u"gamma\u00e9");
  TFilterData* f = AddCondition(*g, 1, "gamma*");
  (void)f;
  EXPECT_TRUE(g->Filtering().MatchFilter(3));
}

}  // namespace
