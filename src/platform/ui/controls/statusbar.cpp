// The status bar: text panels of fixed width, the last taking what is left.
#include "platform/ui/controls/statusbar.h"

#include "platform/rtl/exceptions.h"
#include "platform/rtl/positions.h"
#include "platform/rtl/typednumber.h"

// Keeps a list of panels and paints them side by side from the left, each starting where the one
// before it ends. Changes to a panel go through index-checked setters that ask for a repaint.
ZV_CLASS_IMPL_NOPROPS(TStatusBar, TCustomControl)

TStatusBar::TStatusBar(TComponent* AOwner) : TCustomControl(AOwner) {
  FHeight = 19;
  FWidth = 200;
  FColor = clBtnFace;
  FParentColor = false;
  SetAlign(alBottom);
}

int TStatusBar::AddPanel(int Width, const std::string& Text) {
  FPanels.push_back({Text, Width});
  Invalidate();
  return PanelCount() - 1;
}

const TStatusPanel& TStatusBar::Panel(int i) const {
  if (i < 0 || i >= PanelCount()) throw EListError("List index out of bounds (" + std::to_string(i) + ")");
  return At(FPanels, i);
}

void TStatusBar::SetPanelText(int i, const std::string& Text) {
  // Called for its index check alone: it raises EListError before anything is changed.
  Panel(i);
  // A status line is read by the desktop's user: its numbers are written as the user writes them.
  const std::string shown = DesktopNumbersIn(Text);
  if (At(FPanels, i).Text == shown) return;
  At(FPanels, i).Text = shown;
  Invalidate();
}

void TStatusBar::SetPanelWidth(int i, int Width) {
  Panel(i);
  At(FPanels, i).Width = Width;
  Invalidate();
}

void TStatusBar::Paint() {
  TCanvas* canvas = Canvas();
  canvas->Brush()->SetColor(FColor);
  canvas->Brush()->SetStyle(bsSolid);
  canvas->FillRect(Rect(0, 0, FWidth, FHeight));
  canvas->SetFont(FFont.get());
  int x = 0;
  for (size_t i = 0; i < FPanels.size(); ++i) {
    // The last panel's own width is ignored: with widths 50 and 80 in a bar of 200, the second
    // runs from 50 to 200.
    const int right = i + 1 == FPanels.size() ? FWidth : x + FPanels[i].Width;
    // Stopping 2 pixels short leaves a gap between neighbouring frames.
    TRect r = Rect(x, 2, right - 2, FHeight);
    Frame3D(canvas, r, clBtnShadow, clBtnHighlight, 1);
    canvas->Brush()->SetStyle(bsClear);
    TRect text = r;
    text.Left += 2;
    canvas->DrawText(FPanels[i].Text, text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
    canvas->Brush()->SetStyle(bsSolid);
    x = right;
  }
}
