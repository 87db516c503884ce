// The string grid's floating footer panel (TPlusStringGrid::FooterPanel).
#pragma once

#include <string>

#include "platform/ui/controls/extctrls.h"

class TPlusStringGrid;

// The strip under the grid's cells, as FloatingFooter's FooterStyle says:
// the last row kept in view, the current row's text of one column, or
// CustomTemplate filled from the current row. OnFooterPaint, when set, draws
// the cells of the first two. The grid makes it (FooterPanel) and owns it.
class TFooterPanel : public TCustomPanel {
  ZV_CLASS(TFooterPanel)
public:
  // AOwner is the grid.
  explicit TFooterPanel(TComponent* AOwner);
  TPlusStringGrid* Grid() const { return FGrid; }
  // The column whose hint shows; -1 none.
  int HintColumn() const { return FHintColumn; }
  // "<#n>" replaced by column n's text of the current row.
  std::string ExpandTemplate(const std::string& Template);
  // R mirrored across the panel's client width when RightToLeft, else R.
  TRect MirrorRect(bool RightToLeft, const TRect& R) const;
  // How many columns, from column 0, it takes to reach X (0 at or left of 0);
  // -1 beyond the last column when BeyondIsNone.
  int ColumnsTo(int X, bool BeyondIsNone) const;

protected:
  void Paint() override;
  void CreateWnd() override;
  void WndProc(TMessage& Message) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  // Each returns the right edge of what it drew.
  int PaintLastRowFooter();
  int PaintColumnPreview();
  int PaintCustomPreview();

private:
  // The footer area: the client area cut to the width of the grid's content.
  TRect FooterArea(int& ContentWidth) const;
  // The rest of the panel, beside the footer area.
  TRect BesideFooterArea(const TRect& Area) const;
  TPlusStringGrid* FGrid;
  int FHintColumn = -1;
};
