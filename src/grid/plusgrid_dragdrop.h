// Drag and drop between the grid and other windows and programs: a part of
// TPlusStringGrid that reaches the grid only through its public surface and
// the steps keyed to it below. The window system's side is the layer's drop
// target and drag loop; the handlers are plain functions of the data and a
// client point, so a test drives them as the drop target does.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "grid/cellat.h"
#include "platform/ui/exchange/dragdrop.h"
#include "platform/ui/lists/grids.h"

class TPlusStringGrid;
class TDragDropSettings;

class TGridDragDrop {
public:
  TDragDropSettings* DragDropSettings() const { return FDragDropSettings.get(); }
  void SetDragDropSettings(TDragDropSettings* v);
  // Registers the grid as a drop target, or revokes it, as OleDropTarget says.
  void UpdateOleDropTarget();
  bool IsOleDropTarget();
  // Rich text is offered and preferred by every grid once one sets OleDropRTF.
  static bool OleRichTextEnabled();
  static void SetOleRichTextEnabled(bool v);
  // The formats of a drag: 1 text, 2 files, 4 grid column, 8 rich text. Each
  // drop answers whether the grid took the data: a drop that took nothing
  // must not let a move take the cells from its source.
  bool OleDragOver(TPoint P, int Formats);
  void OleDragLeave();
  bool OleDropText(TPoint P, const std::string& Text);
  bool OleDropRichText(TPoint P, const std::string& Text);
  bool OleDropColumn(TPoint P, int Column);
  // Only a single file is taken: .csv as delimited text, .xls and .xlsx as
  // workbooks, by the name's extension in any letter case.
  bool OleDropFiles(TPoint P, const std::vector<std::string>& Files);
  enum TDroppedFileKind { dfNone, dfDelimited, dfWorkbook };
  static TDroppedFileKind DroppedFileKind(const std::string& FileName);
  // A whole drop as the window system delivers it: a column alone, else rich
  // text or text, and files besides.
  bool OleDropPayload(TPoint P, const TDragPayload& Data);
  // The selection as TAB-separated lines (CR LF between rows), rich text as plain text.
  std::string GetSelectionAsText();
  // Called by the mouse code when a drag may start from the pressed cell
  // (button held, moved more than 3 pixels, OleDropSource set, no sizing):
  // false when OnOleDrag refuses and the gesture stays a selection. Off the
  // cells the column or row is -1.
  bool OleDragStart(TCellAt Pressed);
  // After a drag of the selection ended with Effect: a move removes the
  // dragged rows or clears the source cells, then OnOleDragStop.
  void OleDragFinished(int Effect);
  TGridRect DragSourceRect() const { return FDragSourceRect; }
  void SetDragSourceRect(const TGridRect& R) { FDragSourceRect = R; }
  // Counted by the grid's timer; a horizontal drag scroll steps only on even counts.
  void OleDragScrollTick() { ++FOleDragScrollTick; }

protected:
  // Only the grid derives from this part, handing itself over as it is made.
  explicit TGridDragDrop(TPlusStringGrid* Grid);
  ~TGridDragDrop();
  TGridDragDrop(const TGridDragDrop&) = delete;
  TGridDragDrop& operator=(const TGridDragDrop&) = delete;
  // The mouse code ends a move of a row or column with the arrows gone.
  void HideDropArrows();

  // What opens the grid's keyed steps for this part alone.
  class TKey {
    friend class TGridDragDrop;
    TKey() = default;
  };

private:
  TPlusStringGrid& Grid();
  void ShowDropArrows(bool Column, TCellAt At);
  std::unique_ptr<TDragDropSettings> FDragDropSettings;
  std::unique_ptr<TDropTarget> FDropTarget;
  TGridRect FDragSourceRect{-1, -1, -1, -1};
  int FOleDragScrollTick = 0;
};
