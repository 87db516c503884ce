// Finding text in the grid's cells and marking it while they are painted: a
// part the grid holds, which reaches the grid only through its public
// surface. The search footer's panel (plusgrid_find.h) drives it.
#pragma once

#include <string>
#include <vector>

#include "grid/gridowner.h"
#include "grid/support/grid_utilities.h"
#include "platform/ui/application/classes.h"
#include "platform/ui/lists/grids.h"

class TPlusStringGrid;

// The options of a search (FindCellFrom, SearchCells).
enum TFindParam {
  fnMatchCase,       // texts compared as they are, else both upper-cased
  fnWholeCell,       // the cell text equals the search text
  fnConditionMatch,  // MatchCondition decides instead of the other tests
  fnRowByRow,        // along each row, else down each column
  fnAtStart,         // the search text starts the cell text
  fnCurrentRowOnly,
  fnCurrentColOnly,
  fnIncludeFixed,  // all cells, else the normal ones
  fnGotoFound,     // a found cell becomes current
  fnStripTags,     // markup removed before the test
  fnBackward,
  fnHiddenCols,  // columns are real columns, the range grows by the hidden ones
  fnPresetCol    // only the preset column
};
using TFindParams = TEnumSet<TFindParam>;

class TGridSearch {
public:
  TGridSearch(TGridOwnerPass, TPlusStringGrid& Grid) : FGrid(Grid) {}
  TGridSearch(const TGridSearch&) = delete;
  TGridSearch& operator=(const TGridSearch&) = delete;

  // Tests one cell with the options and text of the search under way.
  bool CellMatchesSearch(TCellAt At);
  // The first match after StartCell ((-1, -1): from the first cell, itself
  // included) in walking order; (-1, -1) when none. No wrap past the end.
  TPoint FindCellFrom(TPoint StartCell, const std::string& Text, TFindParams Options);
  // The same between the progress hook's start and end reports.
  TPoint SearchCells(TPoint StartCell, const std::string& Text, TFindParams Options);
  TPoint LastFoundCell() const { return FFindLast; }
  void SetPresetColumn(int ACol) { FFindPresetCol = ACol; }

  // Marks Text, wherever it shows in the cells of the range (inclusive), with the
  // markup Tag while painting; the cell texts stay as they are.
  void HilightInCells(const std::string& Text, const std::string& Tag, int FromCol, int FromRow, int ToCol, int ToRow,
                      bool CaseSensitive);
  void HilightInGrid(bool DoFixed, bool CaseSensitive, const std::string& Text);
  // Drops the highlights of Tag over the range; the rest of their areas stays
  // highlighted.
  void UnHilightInCells(const std::string& Tag, int FromCol, int FromRow, int ToCol, int ToRow);
  void UnHilightInGrid(bool DoFixed);
  // The text the painter shows for a cell under the highlights set by
  // HilightInCells: markup with the matches wrapped in the tag. The cell's
  // own text never changes.
  std::string PaintHighlightedText(TCellAt At, const std::string& Text, TCellTextKind& AKind);
  bool HasHighlights() const { return !FHighlights.empty(); }

  // The search footer's own step (the grid's): where its next search starts.
  void SetLastFoundCell(TGridOwnerPass, TPoint P) { FFindLast = P; }

private:
  TPlusStringGrid& Grid() { return FGrid; }
  TPlusStringGrid& FGrid;
  // One text marked in the cells' painting.
  struct THighlightRule {
    // The text marked, the tag it is wrapped in, the cells searched and the case rule.
    std::string Text, Tag;
    TGridRect Area;
    bool CaseSensitive;
  };
  std::vector<THighlightRule> FHighlights;
  TFindParams FFindOptions;
  std::string FFindText;
  TPoint FFindLast{-1, -1};
  int FFindPresetCol = -1;
};
