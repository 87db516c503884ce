// Links and form controls in the string grid's cell markup: a part of
// TPlusStringGrid that follows links and edits the embedded controls,
// reaching the grid only through its public surface. The editors and the
// hit it reports are in plusgrid_links.h.
#pragma once

#include <string>

#include "grid/cellat.h"

class TPlusStringGrid;
class TControlEdit;
class TControlCombo;
struct TCellLinkHit;

// Links open only web and mail targets: a cell's text is data, and a local
// path or a program in it must never start anything.
class TGridLinks {
public:
  // The anchor or control of the cell's markup under the client point (for
  // a URL cell with URLShow, its text); false when there is none.
  bool CellLinkAt(TCellAt At, int X, int Y, TCellLinkHit& Hit);
  // What the mouse code calls for a left press on a link or control of a
  // cell; false when the point hit neither.
  bool ClickCellLink(TCellAt At, int X, int Y);
  // The click itself, once the hit is known.
  void CellLinkClick(TCellAt At, const TCellLinkHit& Hit);
  // Opens a link: "CELL://R<row>C<col>" moves to the cell; http, https, ftp
  // and mailto go to the desktop's URL opener; anything else is ignored.
  void FollowCellLink(const std::string& Anchor);
  static bool IsOpenableLink(const std::string& Anchor);
  // Where the painter starts the cell's markup, in client pixels: its merged
  // area less the text offset and any check box.
  TRect CellTextRect(TCellAt At);
  void EndCellControlEdit();
  // Opens the editor of the control after AfterID in the markup of the cell
  // (a real column); with none left the grid takes the focus.
  void ShowNextCellControlEditor(TCellAt At, const std::string& AfterID);
  bool ControlEditOpen() const { return FControlEditOpen; }
  bool ControlButtonPressed() const { return FControlButtonDown; }
  // The cell (real column, row) of the control pressed or edited.
  TPoint ControlCell() const { return FControlCell; }
  const std::string& ControlID() const { return FControlID; }
  // The mouse release and the loss of focus let an embedded button up.
  void ReleaseControlButton();
  // Made when first needed, owned by the grid.
  TControlEdit* ControlEdit();
  TControlCombo* ControlCombo();

protected:
  // Only the grid derives from this part.
  TGridLinks() = default;
  ~TGridLinks() = default;
  TGridLinks(const TGridLinks&) = delete;
  TGridLinks& operator=(const TGridLinks&) = delete;

private:
  TPlusStringGrid& Grid();
  // At holds the real column; ADisplayCol is where it shows.
  void ShowCellControlEditor(const std::string& CellText, const std::string& CtrlType, TCellAt At, TGridCol ADisplayCol,
                             const TRect& ControlRect, const std::string& CtrlValue, const std::string& CtrlID);
  TControlEdit* FControlEdit = nullptr;
  TControlCombo* FControlCombo = nullptr;
  TPoint FControlCell{-1, -1};
  std::string FControlID, FControlType, FControlValue;
  bool FControlEditOpen = false, FControlButtonDown = false;
};
