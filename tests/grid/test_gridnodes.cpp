// Row nodes: levels, contracting and expanding (nested, one at a time, up to
// the next node), parents, rows inserted and removed inside nodes, and the
// glyph click with its events.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "grid/plusgrid.h"
#include "grid/plusgrid_filter.h"
#include "grid/plusgrid_hidden.h"
#include "support/gui/guitest.h"

namespace {

using GridnodesStrings = std::vector<std::string>;

// One fixed row; column 1 holds "r<row>".
std::unique_ptr<TPlusStringGrid> Labelled(int rows) {
  // Row 0 is filled as well, but the fixed row stays out of the lists that Shown returns. Column 0
  // is left without text, since the nodes draw their glyphs there.
  auto g = std::make_unique<TPlusStringGrid>(nullptr);
  g->SetColCount(3);
  g->SetRowCount(rows);
  for (int r = 0; r < rows; ++r) g->SetCells(1, r, "r" + std::to_string(r));
  return g;
}

// Walks the rows the grid has at this moment. Contracted rows leave RowCount, so they drop out of
// the list, and from then on a position in the list no longer equals the real row number.
GridnodesStrings Shown(TPlusStringGrid& g) {
  GridnodesStrings v;
  for (int r = 1; r < g.RowCount(); ++r) v.push_back(g.Cells(1, r));
  return v;
}

// Asks for a record before reading it, so GetCellProperties is called only where one exists; a
// cell without a record counts as level 0.
int Level(TPlusStringGrid& g, int r) { return g.HasCellProperties(0, r) ? g.GetCellProperties(0, r)->NodeLevel() : 0; }

// Makes MouseDown public so that a test can click at a chosen pixel without going through window
// messages.
struct TGridnodesClickGrid : TPlusStringGrid {
  using TPlusStringGrid::MouseDown;
  using TPlusStringGrid::TPlusStringGrid;
};

TEST(GridNodes, AddNodeSetsLevelsAndLeavesColumnZero) {
  auto g = Labelled(8);
  // Column 0 is made current on purpose: the later check for column 1 then proves that AddNode
  // moved the current cell away.
  g->SetCol(0);
  EXPECT_FALSE(g->HasNodes());
  // The span counts the node's own row, so (2, 3) covers rows 2, 3 and 4, and rows 1 and 5 stay at
  // level 0.
  g->AddNode(2, 3);
  EXPECT_TRUE(g->HasNodes());
  EXPECT_EQ(g->Col(), 1);
  EXPECT_EQ((std::vector<int>{Level(*g, 1), Level(*g, 2), Level(*g, 3), Level(*g, 4), Level(*g, 5)}),
            (std::vector<int>{0, 1, 1, 1, 0}));
  EXPECT_TRUE(g->IsNode(2));
  EXPECT_FALSE(g->IsNode(-1));
  EXPECT_EQ(g->GetNodeSpan(2), 3);
  // Row 3 lies inside the node but does not head it, so span and node level both answer -1,
  // although its record holds level 1.
  EXPECT_EQ(g->GetNodeSpan(3), -1);
  EXPECT_EQ(g->GetNodeLevel(3), -1);
  // The node's own row gives 0, a row in the middle of the span gives 2 and the last row gives 1.
  EXPECT_EQ(g->GetTreeLineKind(2), 0);
  EXPECT_EQ(g->GetTreeLineKind(3), 2);
  EXPECT_EQ(g->GetTreeLineKind(4), 1);
  g->RemoveNode(2);
  EXPECT_FALSE(g->HasNodes());
  EXPECT_EQ(Level(*g, 3), 0);
}

// Removing rows makes column 1 current in a grid with nodes (column 0
// holds their glyphs); without nodes the current column stays.
TEST(GridNodes, RemovingRowsMakesColumnOneCurrentWhenTheGridHoldsNodes) {
  struct Case {
    bool Nodes;
    int Col;
  };
  for (const Case& c : {Case{true, 1}, Case{false, 2}}) {
    SCOPED_TRACE(c.Nodes ? "nodes" : "no nodes");
    auto g = Labelled(8);
    if (c.Nodes) g->AddNode(2, 3);
    // Set after AddNode, so both cases start from column 2 whatever AddNode does to the current
    // cell; the ASSERT below confirms it.
    g->SetCol(2);
    g->SetRow(6);
    ASSERT_EQ(g->Col(), 2);
    // Row 6 lies outside the node on rows 2 to 4, so the column change comes from the grid having
    // nodes and not from the node losing a row.
    g->RemoveRows(6, 1);
    EXPECT_EQ(g->Col(), c.Col);
    EXPECT_EQ(g->RowCount(), 7);
  }
}

TEST(GridNodes, ContractingANestedBlockAndExpandingItAgain) {
  auto g = Labelled(10);
  g->AddNode(1, 6);  // r1 .. r6
  g->AddNode(3, 3);  // r3 .. r5, nested
  EXPECT_EQ(g->GetParentNode(4), 3);
  EXPECT_EQ(g->GetParentNode(3), 1);
  EXPECT_EQ(g->GetParentNode(1), 1) << "a top-level node is its own answer";
  EXPECT_EQ(g->GetParentNode(8), -1);

  // Hides r4 and r5 but keeps the node's own row r3 on show.
  g->ContractNode(3);
  EXPECT_TRUE(g->GetNodeState(3));
  EXPECT_EQ(Shown(*g), (GridnodesStrings{"r1", "r2", "r3", "r6", "r7", "r8", "r9"}));
  g->ContractNode(1);
  EXPECT_EQ(Shown(*g), (GridnodesStrings{"r1", "r7", "r8", "r9"}));
  // Opening the outer node also brings back r4 and r5, which the nested node had hidden before the
  // outer one was shut.
  g->ExpandNode(1);
  EXPECT_EQ(Shown(*g), (GridnodesStrings{"r1", "r2", "r3", "r4", "r5", "r6", "r7", "r8", "r9"}));
  EXPECT_FALSE(g->GetNodeState(3)) << "the nested node reads expanded";

  // After this only r1 is left of the block, the same picture as contracting the outer node alone.
  g->ContractAll();
  EXPECT_EQ(Shown(*g), (GridnodesStrings{"r1", "r7", "r8", "r9"}));
  g->ExpandAll();
  EXPECT_EQ(g->RowCount(), 10);
  g->RemoveAllNodes();
  EXPECT_FALSE(g->HasNodes());
  for (int r = 0; r < 10; ++r) EXPECT_EQ(Level(*g, r), 0);
}

TEST(GridNodes, ExpandOneAndSpanZero) {
  auto g = Labelled(9);
  g->AddNode(1, 3);
  g->AddNode(4, 0);  // up to the next node
  g->AddNode(7, 2);
  // With span 0 the node ends before the next one at row 7, so it covers r4 to r6 and contracting
  // it hides r5 and r6.
  g->ContractNode(4);
  EXPECT_EQ(Shown(*g), (GridnodesStrings{"r1", "r2", "r3", "r4", "r7", "r8"}));
  // Opened again before ExpandOne is set, so that all three nodes stand open when the rule starts
  // to apply.
  g->ExpandNode(4);
  g->CellNode()->SetExpandOne(true);
  g->ContractNode(1);
  // Opening node 1 now shuts nodes 4 and 7, which hides r5, r6 and r8. Node 1 had to be contracted
  // first so that there is something to open.
  g->ExpandNode(1);
  EXPECT_FALSE(g->GetNodeState(1));
  EXPECT_EQ(Shown(*g), (GridnodesStrings{"r1", "r2", "r3", "r4", "r7"})) << "the other expanded nodes were contracted";
}

TEST(GridNodes, ChildRowsInsideTwoLevels) {
  auto g = Labelled(9);
  g->AddNode(1, 5);    // r1 .. r5
  g->AddNode(2, 3);    // r2 .. r4
  g->ContractNode(7);  // not a node: nothing
  // The new row 3 lies inside both nodes, so both spans grow by one, from 5 to 6 and from 3 to 4,
  // and the row takes the deeper level 2.
  g->InsertChildRow(3, 0);
  EXPECT_EQ(g->GetNodeSpan(1), 6);
  EXPECT_EQ(g->GetNodeSpan(2), 4);
  EXPECT_EQ(Level(*g, 3), 2);
  EXPECT_EQ(g->Cells(1, 3), "");
  EXPECT_EQ(g->Cells(1, 4), "r3");

  // Takes the blank row out again; both spans must shrink together or the nodes would reach past
  // their last child.
  g->DeleteChildRow(3);
  EXPECT_EQ(g->GetNodeSpan(1), 5);
  EXPECT_EQ(g->GetNodeSpan(2), 3);
  EXPECT_EQ(Shown(*g), (GridnodesStrings{"r1", "r2", "r3", "r4", "r5", "r6", "r7", "r8"}));
}

TEST(GridNodes, RowsOutsideNodesKeepHiddenRowsInPlace) {
  auto g = Labelled(8);
  g->AddNode(1, 3);
  g->ContractNode(1);
  // The 5 is a real row number. With r2 and r3 hidden, the fifth shown row is r7, yet the blank
  // row lands before r5.
  g->InsertRowAt(5);
  g->ExpandNode(1);
  EXPECT_EQ(Shown(*g), (GridnodesStrings{"r1", "r2", "r3", "r4", "", "r5", "r6", "r7"}));
  g->ContractNode(1);
  g->DeleteRowAt(5);
  g->ExpandNode(1);
  EXPECT_EQ(Shown(*g), (GridnodesStrings{"r1", "r2", "r3", "r4", "r5", "r6", "r7"}));
}

TEST(GridNodes, FilteringAContractedGridKeepsTheRowOrder) {
  auto g = Labelled(8);
  for (int r = 1; r < 8; ++r) g->SetCells(2, r, r % 2 ? "odd" : "even");
  g->AddNode(2, 3);
  // The node's rows are already hidden when the filter comes on, so two kinds of hidden rows
  // overlap. The filter is dropped before the node opens, and each row must return to its old
  // place.
  g->ContractNode(2);
  TFilterData* f = g->Filtering().Filter()->Add();
  f->SetColumn(2);
  f->SetCondition("odd");
  g->Filtering().SetFilterActive(true);
  g->Filtering().SetFilterActive(false);
  g->ExpandNode(2);
  EXPECT_EQ(Shown(*g), (GridnodesStrings{"r1", "r2", "r3", "r4", "r5", "r6", "r7"}));
}

TEST(GridNodes, AutomaticRowsAndClearingGoThroughTheNodes) {
  auto g = Labelled(8);
  g->AddNode(1, 3);  // r1 .. r3
  g->AutoInsertRow(2);
  EXPECT_EQ(g->GetNodeSpan(1), 4) << "inside a node: a child row";
  EXPECT_EQ(Level(*g, 2), 1);
  g->AutoInsertRow(6);
  EXPECT_EQ(g->GetNodeSpan(1), 4) << "outside every node: a plain row";
  EXPECT_EQ(Level(*g, 6), 0);
  g->AutoDeleteRow(2);
  EXPECT_EQ(g->GetNodeSpan(1), 3);
  // The second blank row was inserted at 6 and moved up to 5 when row 2 was deleted.
  g->AutoDeleteRow(5);
  EXPECT_EQ(Shown(*g), (GridnodesStrings{"r1", "r2", "r3", "r4", "r5", "r6", "r7"}));

  g->ContractNode(1);
  // Called while r2 and r3 are hidden; clearing must bring them back first, or the grid would keep
  // only 6 of its 8 rows.
  g->ClearAll();
  EXPECT_FALSE(g->HasNodes());
  EXPECT_EQ(g->RowCount(), 8) << "the contracted rows came back before clearing";
  EXPECT_EQ(g->Cells(1, 3), "");
}

TEST(GridNodes, GlyphClickWithEvents) {
  TGridnodesClickGrid g(nullptr);
  g.SetBounds(0, 0, 300, 300);
  g.SetColCount(3);
  g.SetRowCount(6);
  g.AddNode(1, 3);
  std::vector<std::string> log;
  bool allow = true;
  // Writing false to the last parameter vetoes the contraction. No row is hidden when it runs, so
  // the shown row and the real row are both 1.
  g.OnBeforeContractNode = [&](TObject*, int r, int real, bool& a) {
    log.push_back("before " + std::to_string(r) + "," + std::to_string(real));
    a = allow;
  };
  g.OnContractNode = [&](TObject*, int r, int) { log.push_back("contract " + std::to_string(r)); };
  g.OnExpandNode = [&](TObject*, int r, int) { log.push_back("expand " + std::to_string(r)); };
  TRect cell = g.CellRect(0, 1);
  // Half an indent from the cell's left edge falls on the glyph of a first-level node.
  const int x = cell.Left + g.CellNode()->NodeIndent() / 2;
  allow = false;
  g.MouseDown(mbLeft, TShiftState{ssLeft}, x, cell.Top + 3);
  EXPECT_FALSE(g.GetNodeState(1));
  allow = true;
  g.MouseDown(mbLeft, TShiftState{ssLeft}, x, cell.Top + 3);
  EXPECT_TRUE(g.GetNodeState(1));
  EXPECT_EQ(g.RowCount(), 4);
  g.MouseDown(mbLeft, TShiftState{ssLeft}, x, cell.Top + 3);
  EXPECT_EQ(g.RowCount(), 6);
  // The vetoed click logs only its "before" entry. The third click expands, and expanding does not
  // raise OnBeforeContractNode.
  EXPECT_EQ(log, (std::vector<std::string>{"before 1,1", "before 1,1", "contract 1", "expand 1"}));
}

// The glyph is where the cell draws it: from column 0's left edge, which
// right to left stands at the grid's right side.
TEST(GridNodes, GlyphClickInBothDirections) {
  for (TBiDiMode mode : {bdLeftToRight, bdRightToLeft}) {
    SCOPED_TRACE(mode == bdRightToLeft ? "right to left" : "left to right");
    TGridnodesClickGrid g(nullptr);
    g.SetBounds(0, 0, 300, 300);
    g.SetColCount(3);
    g.SetRowCount(6);
    g.SetBiDiMode(mode);
    g.AddNode(1, 3);
    // Read after the direction is set, because the direction decides where column 0 stands.
    const TRect cell = g.CellRect(0, 1);
    const int n = g.CellNode()->NodeIndent();
    EXPECT_TRUE(g.IsOnNodeButton(1, cell.Left + n / 2));
    EXPECT_FALSE(g.IsOnNodeButton(1, cell.Left + n + 2));
    g.MouseDown(mbLeft, TShiftState{ssLeft}, cell.Left + n / 2, cell.Top + 3);
    EXPECT_TRUE(g.GetNodeState(1)) << "contracted by the click";
    EXPECT_EQ(g.RowCount(), 4);
  }
}

// A node is named by its real row, whatever is hidden above it. A hidden row
// shows nowhere: what is asked of it is not done to the row shown in its
// place. With ExpandOne, the nodes that hold the one opened stay open.
// A r1 (r1..r4) holds C r2 (r2..r3); B r5 (r5..r7), D r8 (r8..r9).
TEST(GridNodes, NodesByTheirRealRowsWhileRowsAreHidden) {
  // The flags say which nodes are shut before Act runs; Shown and Nodes are what must hold
  // afterwards. D is never shut by the setup.
  struct TCase {
    const char* Name;
    bool ExpandOne, ContractC, ContractB, ContractA;
    std::function<void(TGridnodesClickGrid&)> Act;
    GridnodesStrings Shown;
    int Nodes;
  };
  auto clickC = [](TGridnodesClickGrid& g) {
    const TRect cell = g.CellRect(0, 2);
    // A second-level glyph stands one indent further right than a first-level one, hence n + n /
    // 2.
    const int n = g.CellNode()->NodeIndent();
    g.MouseDown(mbLeft, TShiftState{ssLeft}, cell.Left + n + n / 2, cell.Top + 3);
  };
  const GridnodesStrings aShut{"r1", "r5", "r6", "r7", "r8", "r9", "r10", "r11"};
  // In the first case opening C shuts D, so r9 goes, while A stays open because it holds C.
  // NodeCount includes nodes on hidden rows, so it falls to 3 only where a shown node is removed.
  const std::vector<TCase> cases{
      {"the glyph of a nested node with ExpandOne",
       true,
       true,
       true,
       false,
       clickC,
       {"r1", "r2", "r3", "r4", "r5", "r8", "r10", "r11"},
       4},
      {"a hidden node expanded",
       false,
       false,
       true,
       true,
       [](auto& g) { g.ExpandNode(2); },
       {"r1", "r5", "r8", "r9", "r10", "r11"},
       4},
      {"a hidden node contracted", false, false, false, true, [](auto& g) { g.ContractNode(2); }, aShut, 4},
      {"a hidden node removed", false, false, false, true, [](auto& g) { g.RemoveNode(2); }, aShut, 4},
      {"a node added at a hidden row", false, false, false, true, [](auto& g) { g.AddNode(3, 2); }, aShut, 4},
      {"a hidden row deleted", false, false, false, true, [](auto& g) { g.DeleteRowAt(3); }, aShut, 4},
      {"a shown node below hidden rows contracted",
       false,
       false,
       false,
       true,
       [](auto& g) { g.ContractNode(5); },
       {"r1", "r5", "r8", "r9", "r10", "r11"},
       4},
      {"a shown node below hidden rows removed", false, false, false, true, [](auto& g) { g.RemoveNode(8); }, aShut, 3},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TGridnodesClickGrid g(nullptr);
    g.SetBounds(0, 0, 300, 400);
    g.SetColCount(3);
    g.SetRowCount(12);
    for (int r = 0; r < 12; ++r) g.SetCells(1, r, "r" + std::to_string(r));
    g.AddNode(1, 4);
    g.AddNode(2, 2);
    g.AddNode(5, 3);
    g.AddNode(8, 2);
    g.CellNode()->SetExpandOne(c.ExpandOne);
    // The inner node is contracted before A: once A is shut, r2 is hidden and a request for it
    // changes nothing on show.
    if (c.ContractC) g.ContractNode(2);
    if (c.ContractB) g.ContractNode(5);
    if (c.ContractA) g.ContractNode(1);
    c.Act(g);
    EXPECT_EQ(Shown(g), c.Shown);
    EXPECT_EQ(g.NodeCount(), c.Nodes);
  }
}

}  // namespace
