// The string grid's own hint window (TPlusStringGrid::HTMLHintWindow).
#pragma once

#include <string>

#include "platform/ui/application/hintwindows.h"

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
