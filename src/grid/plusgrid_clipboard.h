// The grid's clipboard: copying and cutting cells as tab-separated text
// (fields holding a TAB, a line break or a quote are quoted, inner quotes
// doubled), rich text and the cell stream, pasting them back and filling a
// selection from what was pasted. A part of TPlusStringGrid that reaches the
// grid only through its public surface and the steps keyed to it.
#pragma once

#include <string>

#include "grid/cellat.h"
#include "platform/ui/lists/grids.h"

class TPlusStringGrid;

class TGridClipboard {
public:
  void CopyRangeToClipboard(const TGridRect& R, bool SelectedOnly);
  void CopySelectionToClipboard();
  void CopyGridToClipboard();
  void CutSelectionToClipboard();
  // The cells a pasted cell stream covers, or the fields of pasted text (see
  // PasteText); 0 for rich text and when nothing was pasted.
  int PasteFromClipboardAt(TCellAt At);
  // The TAB-separated Text from At on, growing the grid as Navigation
  // allows; returns the number of fields in Text, pasted or refused, and 0
  // when the grid takes no paste.
  int PasteText(TCellAt At, const std::string& Text);
  void PasteSelectionFromClipboard();
  // In the selection, or in the disjunct rows or columns marked.
  bool IsSelectedCell(TCellAt At);
  void ExtendSelectionToMerges();
  // Widest line in TAB-separated fields, and line breaks ending non-empty lines.
  static TPoint GetTextDimensions(const std::string& Text);
  // A check-box cell is checked exactly by the check-true text; others take
  // the text. At is a display column.
  virtual void SetPastedCell(TCellAt At, const std::string& Value);
  // The top-left cell of the last copy.
  TPoint CopyOrigin() const { return FCopyOrigin; }

protected:
  // Only the grid derives from this part.
  TGridClipboard() = default;
  virtual ~TGridClipboard() = default;
  TGridClipboard(const TGridClipboard&) = delete;
  TGridClipboard& operator=(const TGridClipboard&) = delete;

  // What opens the grid's keyed steps for this part alone.
  class TKey {
    friend class TGridClipboard;
    TKey() = default;
  };

private:
  TPlusStringGrid& Grid();
  // Continues the series of the first N pasted cells through the selection.
  void SmartFill(const TGridRect& Sel, int N);
  TPoint FCopyOrigin{-1, -1};
  bool FLastActionCopy = false;
};
