// A status bar: a row of text panels along the bottom of a window, each a
// fixed width but the last, which takes what is left.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/controls/controls.h"

// One panel: its text and its width in pixels.
struct TStatusPanel {
  // What it shows, and how wide it is.
  std::string Text;
  int Width = 50;
};

// The status bar of the top of this file; panels are indexed from 0.
class TStatusBar : public TCustomControl {
  ZV_CLASS(TStatusBar)
public:
  explicit TStatusBar(TComponent* AOwner);

  int PanelCount() const { return static_cast<int>(FPanels.size()); }
  // Appends a panel and returns its index.
  int AddPanel(int Width, const std::string& Text = "");
  // Panel i (0-based); an index outside the panels raises EListError.
  const TStatusPanel& Panel(int i) const;
  // Its numbers shown as the desktop's user writes them (DesktopNumbersIn).
  void SetPanelText(int i, const std::string& Text);
  void SetPanelWidth(int i, int Width);

protected:
  void Paint() override;

private:
  std::vector<TStatusPanel> FPanels;
};
