// Row nodes and grouping of the string grid: a node row heads a block of rows
// that contracts (its rows hidden) and expands again, blocks nesting; grouping
// on a column puts a node above each run of equal values. A part of
// TPlusStringGrid that reaches the grid only through its public surface; its
// marks live in the records of column 0's cells. A node is named by its real
// row (TRealRow), which stays its own while rows above it are hidden; the
// queries take the row where it shows.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "grid/cellat.h"

class TPlusStringGrid;
class TGrouping;
class TCellGraphic;

class TGridNodes {
public:
  // A node at a real row over ASpan rows, the node row included (0 or less:
  // the node row alone).
  void AddNode(TRealRow ARealRow, int ASpan);
  void RemoveNode(TRealRow ARealRow);
  void RemoveAllNodes();
  bool IsNode(int ARow);
  bool IsSummary(int ARow);
  // True for a contracted node.
  bool GetNodeState(int ARow);
  // 1 for an outermost node, deeper ones more; -1 for a row that is no node.
  int GetNodeLevel(int ARow);
  // -1 for a row that is no node.
  int GetNodeSpan(int ARow);
  void ChangeNodeSpan(int ARow, int Delta);
  // The nearest node above ARow of a lower level whose span covers it; else
  // ARow when it is a node itself, -1 when it is none.
  int GetParentNode(int ARow);
  // A hidden row shows nowhere: adding, removing, expanding or contracting a
  // node there, or deleting it with DeleteRowAt, does nothing (and nothing to
  // the row shown in its place). With ExpandOne, expanding one node contracts
  // the others but those that hold it.
  void ExpandNode(TRealRow ARealRow);
  void ContractNode(TRealRow ARealRow);
  void ExpandAll();
  void ContractAll();
  bool IsOnNodeButton(int ARow, int X);
  // The tree line beside a row: 0 a node, 1 the last row of its level, 2 a row
  // with more of its level below.
  int GetTreeLineKind(int ARow);
  void InsertRowAt(TRealRow ARealRow);
  void DeleteRowAt(TRealRow ARealRow);
  // A row After rows below real row ARealRow in its node; the nodes above it
  // grow by one and open.
  void InsertChildRow(TRealRow ARealRow, int After);
  void DeleteChildRow(TRealRow ARealRow);
  // The real row of a row where it shows.
  TRealRow RealRowOf(int ARow);
  int NodeCount() const { return FNodeCount; }

  TGrouping* Grouping() const { return FGrouping.get(); }
  // Copies the settings of v.
  void SetGrouping(TGrouping* v);
  // Groups the normal rows by their value in ACol: a node row with the value
  // before each run of equal values (sorted first with AutoSortForGrouping),
  // a summary row after each with Grouping.Summary; ACol itself is taken out
  // until UnGroup.
  virtual void Group(int ACol);
  virtual void UnGroup();
  // Inside the present groups, a node row before each run of equal values in
  // ACol, its text in column ACol + 1; UnSubGroup takes them out again.
  virtual void SubGroup(int ACol);
  virtual void UnSubGroup(int ACol);
  // The grouped column; -1 when no grouping is active.
  int GroupColumn() const { return FGroupColumn; }
  void SetSummaryRow(int ARow);

protected:
  // Only the grid derives from this part.
  TGridNodes();
  virtual ~TGridNodes();
  TGridNodes(const TGridNodes&) = delete;
  TGridNodes& operator=(const TGridNodes&) = delete;

  // The node glyph of a row; nullptr for a row that is no node.
  TCellGraphic* NodeGraphic(int ARow);

private:
  TPlusStringGrid& Grid();
  // Where a real row shows; -1 for a hidden one.
  int ShownRowOf(TRealRow ARealRow);
  // Whether the node of row ARow holds real row ARealRow in its block.
  bool NodeHolds(int ARow, TRealRow ARealRow);
  // Column insertion and removal of grouping, keeping the node marks in column 0.
  void GroupInsertCol(int ACol);
  void GroupRemoveCol(int ACol);
  // A row's node mark taken out of column 0 while its columns move.
  struct TRowMarkSlot {
    // Its glyph and node level.
    std::unique_ptr<TCellGraphic> Graphic;
    int Level = 0;
  };
  std::vector<TRowMarkSlot> TakeRowMarks();
  void PutRowMarks(std::vector<TRowMarkSlot>& Marks);

  int FNodeCount = 0;
  std::unique_ptr<TGrouping> FGrouping;
  int FGroupColumn = -1, FGroupColWidth = 0;
  std::string FGroupHeaderText, FGroupFooterText;
};
