// How the string grid explains its cells: its own hint window, and the part
// of TPlusStringGrid that fills the hint of the cell under the mouse, shows
// the size and scroll hints and a cell's balloon tip, reaching the grid only
// through its public surface.
#pragma once

#include <memory>
#include <string>

#include "grid/cellat.h"
#include "platform/ui/application/hintwindows.h"

class TPlusStringGrid;
class TBalloonSettings;

// The grid's hint window: mini-HTML without a border, for size and scroll hints.
class THTMLHintWindow : public THintWindow {
  ZV_CLASS(THTMLHintWindow)
public:
  explicit THTMLHintWindow(TComponent* AOwner);
  // The rendered text's size, no margin added.
  TRect CalcHintRect(int MaxWidth, const std::string& AHint) override;
  // Text width + 16 by text height + 4 at Rect's top-left, kept 2 pixels
  // inside the monitor's right and bottom edges.
  void ActivateHint(TRect Rect, const std::string& AHint) override;
  int TextWidth() const { return FTextWidth; }
  int TextHeight() const { return FTextHeight; }

protected:
  void Paint() override;
  void CMTextChanged(TMessage& M) override;

private:
  int FTextWidth = 0, FTextHeight = 0;
};

// The hints and balloons of the grid's cells.
class TGridHints {
public:
  // Shows Text with its top-left at the screen point; MaxWidth bounds the text.
  void ShowGridHint(const std::string& Text, TPoint ScreenPos, int MaxWidth);
  void HideGridHint();
  // Fills the hint of the cell under Info.CursorPos (client coordinates):
  // anchors, comments, cell texts that show or do not fit, then the events.
  // HintPos comes back in screen coordinates.
  void FillHintInfo(std::string& HintStr, THintInfo& HintInfo);
  // The hint hook of a cell (a display column): fires OnGridHint, whose
  // text becomes the office hint's notes, then OnOfficeHint.
  virtual void GetCellHint(TCellAt At, std::string& AHint);
  // The cell whose hint was filled last; (-1, -1) once the mouse left it.
  TPoint HintCell() const { return FHintCell; }
  THTMLHintWindow* HTMLHintWindow();
  TBalloonSettings* Balloon() const { return FBalloon.get(); }
  void SetBalloon(TBalloonSettings* v);
  // Makes the balloon window (one at most) from the settings, frees it, and follows
  // the settings' Enable (not while the grid loads).
  void CreateBalloon();
  void ReleaseBalloon();
  void BalloonEnableChanged();
  // Nil while balloons are off.
  TBalloonHint* BalloonWindow() const { return FBalloonWindow; }
  // The tip asks for its content: the cell's balloon text, shown at the cell.
  // Nothing with balloons off or outside the cells. The mouse code calls it
  // when the mouse rests on a cell.
  void ShowCellBalloon(TCellAt At);
  // The mouse entered another cell: the tip goes, to ask again for the new one.
  void PopBalloon();

protected:
  // Only the grid derives from this part.
  TGridHints();
  virtual ~TGridHints();
  TGridHints(const TGridHints&) = delete;
  TGridHints& operator=(const TGridHints&) = delete;
  // The mouse left the cell whose hint shows.
  void ForgetHintCell() { FHintCell = TPoint{-1, -1}; }

private:
  TPlusStringGrid& Grid();
  std::unique_ptr<TBalloonSettings> FBalloon;
  TBalloonHint* FBalloonWindow = nullptr;
  THTMLHintWindow* FHTMLHintWindow = nullptr;
  TPoint FHintCell{-1, -1};
};
