// The pop-up form: placed at a screen point inside the work area and run modally.
#include "platform/ui/application/popupform.h"

#include <algorithm>

// Fits a borderless form into the work area by shifting its rectangle, never resizing it, before
// it runs modally. With a work area from 0 to 1000 and Margin 2, 900..1100 moves by -102 to
// 798..998. The left and top correction comes last, so it wins for oversized bounds.
TRect KeepInsideWorkArea(const TRect& Bounds, int Margin) {
  const TRect area = Screen->WorkAreaRect();
  TRect r = Bounds;
  const int dx = std::min(0, area.Right - Margin - r.Right);
  const int dy = std::min(0, area.Bottom - Margin - r.Bottom);
  OffsetRect(r, dx, dy);
  OffsetRect(r, std::max(0, area.Left - r.Left), std::max(0, area.Top - r.Top));
  return r;
}

ZV_CLASS_IMPL_NOPROPS(TPopupForm, TForm)

TPopupForm::TPopupForm(TComponent* AOwner) : TForm(AOwner) {
  SetBorderStyle(bsNone);
  SetBorderIcons({});
  SetPosition(poDesigned);
}

void TPopupForm::PlaceAt(TPoint P, int Margin) {
  // Uses the current size, so set that first.
  SetBoundsRect(KeepInsideWorkArea(Rect(P.X, P.Y, P.X + FWidth, P.Y + FHeight), Margin));
}

int TPopupForm::PopupAt(TPoint P, int Margin) {
  PlaceAt(P, Margin);
  return ShowModal();
}
