// The progress bar: range, position and painting.
#include "platform/ui/controls/progress.h"

#include <algorithm>

// Keeps a position clamped inside a range and paints it as a bar growing from the left inside a
// one pixel frame; a change of value just invalidates, and Paint works the bar's width out afresh.
ZV_CLASS_IMPL_NOPROPS(TProgressBar, TCustomControl)

TProgressBar::TProgressBar(TComponent* AOwner) : TCustomControl(AOwner) {
  FWidth = 150;
  FHeight = 16;
  FColor = clBtnFace;
  FParentColor = false;
}

void TProgressBar::SetRange(int AMin, int AMax) {
  FMin = AMin;
  FMax = std::max(AMin, AMax);
  SetPosition(FPosition);
  Invalidate();
}

void TProgressBar::SetPosition(int v) {
  v = std::clamp(v, FMin, FMax);
  if (v == FPosition) return;
  FPosition = v;
  Invalidate();
}

void TProgressBar::Paint() {
  TCanvas* canvas = Canvas();
  TRect r = Rect(0, 0, FWidth, FHeight);
  Frame3D(canvas, r, clBtnShadow, clBtnHighlight, 1);
  canvas->Brush()->SetStyle(bsSolid);
  canvas->Brush()->SetColor(FColor);
  canvas->FillRect(r);
  if (FMax > FMin && FPosition > FMin) {
    TRect bar = r;
    // Multiplied in 64 bits before dividing, so the product of a wide bar and a large range does
    // not overflow: 148 pixels at 25 of 0 .. 100 give 37.
    bar.Right = bar.Left + static_cast<int>(static_cast<long long>(r.Width()) * (FPosition - FMin) / (FMax - FMin));
    canvas->Brush()->SetColor(clHighlight);
    canvas->FillRect(bar);
  }
}
