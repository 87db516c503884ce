// The speed button: a flat tool button painted on its parent, with grouping and glyphs.
#include "platform/ui/controls/buttons.h"

#include <algorithm>

// Draws and runs a tool button that has no window of its own: the parent passes it mouse messages
// and lends it the surface it paints on. FDown is the lasting state of a grouped button, while
// FState is the look of the moment and follows the mouse during a press. MouseDown starts the
// press, MouseMove tracks it, and MouseUp settles FDown through SetDown and then calls Click.
// Buttons of one group find each other by walking the parent's controls for the same non-zero
// group index.
ZV_CLASS_IMPL(TSpeedButton, TGraphicControl)

void TSpeedButton::DeclareProperties(TClassInfo& c) {
  c.Boolean<TSpeedButton>("AllowAllUp", &TSpeedButton::AllowAllUp, &TSpeedButton::SetAllowAllUp, false);
  c.Integer<TSpeedButton>("GroupIndex", &TSpeedButton::GroupIndex, &TSpeedButton::SetGroupIndex, 0);
  // SetDown turns true into false while the group index is 0, so GroupIndex has to be applied
  // before Down for a pressed state to hold.
  c.Boolean<TSpeedButton>("Down", &TSpeedButton::Down, &TSpeedButton::SetDown, false);
  c.Boolean<TSpeedButton>("Flat", &TSpeedButton::Flat, &TSpeedButton::SetFlat, false);
  c.Integer<TSpeedButton>("Margin", &TSpeedButton::Margin, &TSpeedButton::SetMargin, -1);
  c.Integer<TSpeedButton>("NumGlyphs", &TSpeedButton::NumGlyphs, &TSpeedButton::SetNumGlyphs, 1);
  c.Integer<TSpeedButton>("Spacing", &TSpeedButton::Spacing, &TSpeedButton::SetSpacing, 4);
}

TSpeedButton::TSpeedButton(TComponent* AOwner) : TGraphicControl(AOwner), FGlyph(std::make_unique<TBitmap>()) {
  // csClickEvents is left out on purpose of the flow: with it TControl::WMLButtonUp would call
  // Click as well, and one press would click twice. The capture keeps moves and the release coming
  // when the mouse leaves the button.
  FControlStyle = {csCaptureMouse, csDoubleClicks};
  FWidth = 23;
  FHeight = 22;
}

TSpeedButton::~TSpeedButton() { Destroying(); }

void TSpeedButton::SetDown(bool v) {
  // A button outside a group cannot stay down.
  if (FGroupIndex == 0) v = false;
  if (v == FDown) return;
  if (FDown && !FAllowAllUp) {
    // The only button down in its group stays down.
    bool other = false;
    if (FParent)
      for (int i = 0; i < FParent->ControlCount(); ++i) {
        auto* b = dynamic_cast<TSpeedButton*>(FParent->Controls(i));
        if (b && b != this && b->FGroupIndex == FGroupIndex && b->FDown) other = true;
      }
    if (!other) return;
  }
  FDown = v;
  FState = v ? bsExclusive : bsUp;
  // FDown is already set here; UpdateExclusive skips this button and releases the others of the
  // group.
  if (v) UpdateExclusive();
  Invalidate();
}

void TSpeedButton::UpdateExclusive() {
  if (FGroupIndex == 0 || !FParent) return;
  for (int i = 0; i < FParent->ControlCount(); ++i) {
    auto* b = dynamic_cast<TSpeedButton*>(FParent->Controls(i));
    if (b && b != this && b->FGroupIndex == FGroupIndex && b->FDown) {
      // Written directly instead of through SetDown, which looks for another button still down and
      // would start the group logic again from the other side.
      b->FDown = false;
      b->FState = bsUp;
      b->FAllowAllUp = FAllowAllUp;
      b->Invalidate();
    }
  }
}

void TSpeedButton::SetFlat(bool v) {
  FFlat = v;
  Invalidate();
}

void TSpeedButton::SetGlyph(const TBitmap* v) {
  if (v) FGlyph->Assign(v);
  else FGlyph = std::make_unique<TBitmap>();
  Invalidate();
}

void TSpeedButton::SetNumGlyphs(int v) {
  // The glyph's width is divided by this number in Paint, so it must not be 0.
  FNumGlyphs = std::clamp(v, 1, 4);
  Invalidate();
}

void TSpeedButton::SetLayout(TButtonLayout v) {
  FLayout = v;
  Invalidate();
}

void TSpeedButton::SetMargin(int v) {
  FMargin = v;
  Invalidate();
}

void TSpeedButton::SetSpacing(int v) {
  FSpacing = v;
  Invalidate();
}

void TSpeedButton::Click() { TGraphicControl::Click(); }

void TSpeedButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TGraphicControl::MouseDown(Button, Shift, X, Y);
  if (Button == mbLeft && FEnabled) {
    // A button that is already down keeps its exclusive look while pressed.
    if (!FDown) {
      FState = bsDown;
      Invalidate();
    }
    FDragging = true;
  }
}

void TSpeedButton::MouseMove(TShiftState Shift, int X, int Y) {
  TGraphicControl::MouseMove(Shift, X, Y);
  if (!FDragging) return;
  TButtonState s = FDown ? bsExclusive : bsUp;
  // Dragging off the button shows it released and coming back shows it pressed again, so the user
  // sees whether letting go will click.
  if (X >= 0 && X < FWidth && Y >= 0 && Y < FHeight) s = FDown ? bsExclusive : bsDown;
  if (s != FState) {
    FState = s;
    Invalidate();
  }
}

void TSpeedButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TGraphicControl::MouseUp(Button, Shift, X, Y);
  if (!FDragging) return;
  FDragging = false;
  const bool inside = X >= 0 && X < FWidth && Y >= 0 && Y < FHeight;
  if (FGroupIndex == 0) {
    FState = bsUp;
    Invalidate();
  } else if (inside) {
    // SetDown may refuse to release the only button down in its group, so the look is then taken
    // from FDown and not from what was asked.
    SetDown(!FDown);
    FState = FDown ? bsExclusive : bsUp;
  } else {
    FState = FDown ? bsExclusive : bsUp;
    Invalidate();
  }
  // Comes last, so an OnClick handler sees the settled Down and State. A click also follows when
  // SetDown refused the change.
  if (inside) Click();
}

void TSpeedButton::CMMouseEnter(TMessage& M) {
  TGraphicControl::CMMouseEnter(M);
  // A flat button has a frame only while pressed or under the mouse, so entering and leaving
  // change its picture.
  if (FFlat && FEnabled) Invalidate();
}

void TSpeedButton::CMMouseLeave(TMessage& M) {
  TGraphicControl::CMMouseLeave(M);
  if (FFlat && FEnabled) Invalidate();
}

void TSpeedButton::Paint() {
  TCanvas* canvas = Canvas();
  TRect r = Rect(0, 0, FWidth, FHeight);
  const bool pressed = FState == bsDown || FState == bsExclusive;
  canvas->Brush()->SetStyle(bsSolid);
  canvas->Brush()->SetColor(FState == bsExclusive ? clBtnHighlight : clBtnFace);
  canvas->FillRect(r);
  if (!FFlat || pressed || FMouseInside) {
    TRect f = r;
    if (pressed) Frame3D(canvas, f, clBtnShadow, clBtnHighlight, 1);
    else Frame3D(canvas, f, clBtnHighlight, clBtnShadow, 1);
  }
  const int offset = pressed ? 1 : 0;
  int gw = 0, gh = 0;
  if (!FGlyph->Empty()) {
    // The glyph is a strip of equal pictures side by side: 32 pixels with two pictures gives 16
    // each.
    gw = FGlyph->Width() / FNumGlyphs;
    gh = FGlyph->Height();
  }
  canvas->SetFont(FFont.get());
  const TSize ts = FText.empty() ? TSize{} : canvas->TextExtent(FText);
  const int spacing = (gw > 0 && ts.cx > 0) ? FSpacing : 0;
  const int total = gw + spacing + ts.cx;
  // A negative margin centres the content: a 16-pixel glyph without a caption in a 23-pixel button
  // starts at (23 - 16) / 2 = 3.
  int x = FMargin >= 0 ? FMargin : (FWidth - total) / 2;
  if (gw > 0) {
    const int gy = (FHeight - gh) / 2 + offset;
    int index = 0;
    if (!FEnabled && FNumGlyphs > 1) index = 1;
    else if (pressed && FNumGlyphs > 2) index = 2;
    else if (FState == bsExclusive && FNumGlyphs > 3) index = 3;
    TBitmap part(gw, gh);
    part.Canvas()->CopyRect(Rect(0, 0, gw, gh), FGlyph->Canvas(), Rect(index * gw, 0, index * gw + gw, gh));
    part.SetTransparent(true);
    canvas->Draw(x + offset, gy, &part);
    x += gw + spacing;
  }
  if (ts.cx > 0) {
    // A clear brush keeps the text from painting a box over the face.
    canvas->Brush()->SetStyle(bsClear);
    if (!FEnabled) canvas->Font()->SetColor(clGrayText);
    canvas->TextOut(x + offset, (FHeight - ts.cy) / 2 + offset, FText);
  }
}
