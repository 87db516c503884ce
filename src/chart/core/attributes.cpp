// The chart's drawing attributes: pens, brushes and fonts that report changes, and drawn shadows and gradients.
#include "chart/core/attributes.h"

#include <algorithm>
#include <cmath>

#include "chart/core/canvas.h"
#include "platform/ui/application/enumnames.h"
#include "platform/ui/controls/uitypes.h"

namespace {

// Rounds to the nearest int, saturating at the int range and taking NaN as
// 0: sizes computed from user percentages can be anything.
int AttrsRoundInt(double v) {
  // NaN is the only value unequal to itself. It has to leave here because both range tests below
  // are false for it, and casting it to int is undefined.
  if (!(v == v)) return 0;
  if (v > 2147483647.0) return 2147483647;
  if (v < -2147483648.0) return -2147483647 - 1;
  // In the default rounding mode halves go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4.
  return static_cast<int>(std::nearbyint(v));
}

// A grey of the same brightness, for monochrome canvases.
TColor GreyOf(TColor c) {
  // clNone marks the absence of a colour and must pass through unchanged: DrawInRect compares the
  // middle colour with it after this call.
  if (c == clNone) return c;
  TColorRef r = ColorToRGB(c);
  // The plain mean of the three channels, copied into all of them by the multiplication below.
  // Pure red (255, 0, 0) gives 85, that is 0x55, and so 0x555555.
  int g = (GetRValue(r) + GetGValue(r) + GetBValue(r)) / 3;
  return static_cast<TColor>(g * 0x010101);
}

}  // namespace

const TEnumInfo& PenEndStyleEnumInfo() { return EnumNamesOf<TPenEndStyle>(); }

const TEnumInfo& GradientDirectionEnumInfo() { return EnumNamesOf<TGradientDirection>(); }

// ---- TChartPen ----

TChartPen::TChartPen(TNotifyEvent onChange) { OnChange = std::move(onChange); }

// The chart-specific fields are written directly, not through their setters, so none of them
// reports a change of its own. When the source is a plain pen the cast fails, these four fields
// keep their values and only the inherited part is passed on to TPen.
void TChartPen::Assign(const TGraphicsObject* source) {
  if (auto* p = dynamic_cast<const TChartPen*>(source); p && p != this) {
    FVisible = p->FVisible;
    FSmallDots = p->FSmallDots;
    FSmallSpace = p->FSmallSpace;
    FEndStyle = p->FEndStyle;
  }
  TPen::Assign(source);
}

// As in the other setters here, an equal value returns before Changed(), so that setting a
// property to what it already is does not disturb the owner.
void TChartPen::SetEndStyle(TPenEndStyle value) {
  if (FEndStyle == value) return;
  FEndStyle = value;
  Changed();
}

void TChartPen::SetSmallDots(bool value) {
  if (FSmallDots == value) return;
  FSmallDots = value;
  Changed();
}

void TChartPen::SetSmallSpace(int value) {
  if (FSmallSpace == value) return;
  FSmallSpace = value;
  Changed();
}

void TChartPen::SetVisible(bool value) {
  if (FVisible == value) return;
  FVisible = value;
  Changed();
}

TChartHiddenPen::TChartHiddenPen(TNotifyEvent onChange) : TChartPen(std::move(onChange)) {
  // Streaming compares Visible with this per-object default, so a hidden pen is written out only
  // once it has been made visible.
  VisibleDefault = false;
  // The handler is taken out while the pen is hidden, because SetVisible reports a change and the
  // owner may still be under construction. It is cleared explicitly, since moving from a handler
  // need not leave it empty.
  TNotifyEvent saved = std::move(OnChange);
  OnChange = {};
  SetVisible(false);
  OnChange = std::move(saved);
}

// The handler is attached last, after the starting colour and style are set, so that these first
// changes do not reach the owner. The constructors below keep the same order.
TDottedGrayPen::TDottedGrayPen(TNotifyEvent onChange) {
  SetColor(clGray);
  SetStyle(psDot);
  OnChange = std::move(onChange);
}

TDarkGrayPen::TDarkGrayPen(TNotifyEvent onChange) {
  SetColor(clGray);
  OnChange = std::move(onChange);
}

TWhitePen::TWhitePen(TNotifyEvent onChange) {
  SetColor(clWhite);
  OnChange = std::move(onChange);
}

// ---- TChartBrush ----

TChartBrush::TChartBrush(TNotifyEvent onChange) {
  SetColor(clDefault);
  OnChange = std::move(onChange);
}

TChartBrush::~TChartBrush() = default;

void TChartBrush::Assign(const TGraphicsObject* source) {
  // Reads FImage directly, not through Image(), which would create an empty picture in the source.
  // A source brush without a picture passes null and so removes this brush's picture; a plain
  // TBrush leaves it alone.
  if (auto* b = dynamic_cast<const TChartBrush*>(source); b && b != this) SetImage(b->FImage.get());
  TBrush::Assign(source);
}

// Creates the picture on first use, so merely calling this makes one exist. The brush keeps
// ownership, and the pointer is good until SetImage(nullptr) or the brush's end. The handler
// captures this, so the brush must stay at its address while the picture lives.
TPicture* TChartBrush::Image() {
  if (!FImage) {
    FImage = std::make_unique<TPicture>();
    FImage->OnChange = [this](TObject*) { Changed(); };
  }
  return FImage.get();
}

// Copies the content of value and leaves its ownership with the caller; null drops the brush's
// picture. There is no test for equality, so every completed call reports a change.
void TChartBrush::SetImage(const TPicture* value) {
  if (!value) {
    FImage.reset();
  } else {
    TPicture* own = Image();
    // The picture's own handler is detached during the copy, so that the brush reports once, at
    // the end, and not also from within Assign.
    TNotifyEvent saved = std::move(own->OnChange);
    own->OnChange = {};
    own->Assign(value);
    own->OnChange = std::move(saved);
  }
  Changed();
}

// ---- TGrafShadow ----

TGrafShadow::TGrafShadow(TNotifyEvent onChange) : OnChange(std::move(onChange)) {}
TGrafShadow::~TGrafShadow() = default;

void TGrafShadow::Changed() {
  if (OnChange) OnChange(this);
}

// Copies the settings without calling Changed(), so a caller that needs a repaint must report it,
// as TGrafFont::SetShadow does. The handler and FBlend stay behind: they belong to this object's
// owner and to a drawing in progress.
void TGrafShadow::Assign(TPersistent* Source) {
  if (auto* s = dynamic_cast<TGrafShadow*>(Source)) {
    if (s == this) return;
    FColor = s->FColor;
    FHorizSize = s->FHorizSize;
    FSmooth = s->FSmooth;
    FTransparency = s->FTransparency;
    FVertSize = s->FVertSize;
    return;
  }
  TPersistent::Assign(Source);
}

void TGrafShadow::SetColor(TColor value) {
  if (FColor == value) return;
  FColor = value;
  Changed();
}

void TGrafShadow::SetHorizSize(int value) {
  if (FHorizSize == value) return;
  FHorizSize = value;
  Changed();
}

void TGrafShadow::SetSmooth(bool value) {
  if (FSmooth == value) return;
  FSmooth = value;
  Changed();
}

void TGrafShadow::SetTransparency(TGrafTransparency value) {
  if (FTransparency == value) return;
  FTransparency = value;
  Changed();
}

void TGrafShadow::SetVertSize(int value) {
  if (FVertSize == value) return;
  FVertSize = value;
  Changed();
}

// Goes through both setters, so the handler can run twice, the first time with only the horizontal
// size updated.
void TGrafShadow::SetUniformSize(int value) {
  SetHorizSize(value);
  SetVertSize(value);
}

// Prepares brush, pen and blending, and returns false when there is nothing to draw: no colour, or
// an offset of zero both ways. After true the caller must call FinishBlending on every path,
// including exceptions. The previous brush and pen settings are not saved here.
bool TGrafShadow::BeginShadowDrawing(TCanvas3D* canvas, const TRect& rect, int z) {
  if (FColor == clNone || (FHorizSize == 0 && FVertSize == 0)) return false;
  canvas->CanvasBrush()->SetColor(FColor);
  canvas->CanvasBrush()->SetStyle(bsSolid);
  canvas->CanvasPen()->SetStyle(psClear);
  if (FTransparency > 0) {
    // The blend covers the shadow's place, not the object's: the rectangle is offset first and
    // then projected at depth z. This must come before any shadow is drawn, because a TGrafBlend
    // works from a copy of the pixels taken when it is created.
    TRect r = rect;
    OffsetRect(r, FHorizSize, FVertSize);
    FBlend = canvas->BeginBlending(canvas->ProjectedRectBounds(r, z), FTransparency);
  }
  return true;
}

// Ends the blending that BeginShadowDrawing started. An opaque shadow has no blend to end, and the
// reset leaves FBlend empty in either case, ready for the next drawing.
void TGrafShadow::FinishBlending(TCanvas3D* canvas) {
  if (FTransparency > 0 && FBlend) canvas->EndBlending(std::move(FBlend));
  FBlend.reset();
}

void TGrafShadow::DrawRectShadowAtDepth(TCanvas3D* canvas, const TRect& rect, int z) {
  if (!BeginShadowDrawing(canvas, rect, z)) return;
  const int H = FHorizSize, V = FVertSize;
  const int L = rect.Left, T = rect.Top, R = rect.Right, B = rect.Bottom;
  // The 3D primitives take z and are used unless rotation is suspended; otherwise the coordinates
  // go to the flat primitives as they are.
  const bool mode3D = canvas->RotationSuspendCount() == 0;
  try {
    // With a larger size of 1 or less there is no room for a fade, so such a shadow is drawn
    // solid.
    if (FSmooth && LargerSize() > 1) {
      TColorRef rgb = ColorToRGB(FColor);
      const double avg = (GetRValue(rgb) + GetGValue(rgb) + GetBValue(rgb)) / 3.0;
      TPen* pen = canvas->CanvasPen();
      pen->SetStyle(psSolid);
      // The band below the rectangle. With grey 128 and V = 4 the step is (255 - 128) / 4 = 31.75,
      // rounded to 32, so the first line has the shadow colour itself and each later one is 32
      // brighter than the one before.
      if (V != 0) {
        pen->SetColor(FColor);
        // A smooth shadow fades line by line from its colour towards white, in as
        // many even steps as the shadow is deep.
        const int step = AttrsRoundInt((255 - avg) / V);
        for (int i = 1; i <= V; ++i) {
          // Each line ends one pixel further right than the one above, which slants the corner.
          // With R = 50, B = 30 and H = V = 4, the first line ends at x = 50 on y = 30 and the
          // fourth at x = 53 on y = 33.
          const int x0 = L + H, x1 = R + H + i - V - 1, y = B + i - 1;
          if (mode3D) canvas->HorizontalLine3D(x0, x1, y, z);
          else canvas->HorizontalLine(x0, x1, y);
          pen->SetColor(ColorBrighter(pen->Color(), step));
        }
      }
      if (H != 0) {
        // The loop above left the pen at its faded colour, so the right-hand band must start again
        // from the shadow colour.
        pen->SetColor(FColor);
        const int step = AttrsRoundInt((255 - avg) / H);
        for (int i = 0; i <= H - 1; ++i) {
          // The columns grow downwards one pixel at a time and meet the slanted end of the lower
          // band. With the numbers used there, column x = 50 ends at y = 30 and column x = 53 at y
          // = 33.
          const int x = R + i, y0 = T + V, y1 = B + V - H + i;
          if (mode3D) {
            canvas->VerticalLine3D(x, y0, y1, z);
            // Fills a point on the diagonal seam between the two bands, one pixel left of and
            // above the end of this column.
            canvas->WritePixel3D(R + i - 1, B + V - H + i - 1, z, pen->Color());
          } else {
            canvas->VerticalLine(x, y0, y1);
            canvas->WritePixel(R + i - 1, B + V - H + i - 1, pen->Color());
          }
          pen->SetColor(ColorBrighter(pen->Color(), step));
        }
      }
    } else if (mode3D) {
      // Two strips form the L of the shadow. For (10, 10, 50, 30) and offsets of 4 they are (14,
      // 30, 54, 34) and (50, 14, 54, 34). They overlap in the corner, which does not show: both
      // have one solid colour, and transparency is applied afterwards to the area as a whole.
      canvas->RectangleWithZ(Rect(L + H, B, R + H, B + V), z);
      canvas->RectangleWithZ(Rect(R, T + V, R + H, B + V), z);
    } else {
      if (V != 0) {
        // The sign of the offset picks the side: a positive V puts the strip below the bottom
        // edge, a negative one above the top edge. With T = 10 and V = -4 the second call spans 11
        // to 6, the larger coordinate first. H does the same for right and left.
        if (V > 0) canvas->Rectangle(L + H, B, R + H, B + 1 + V);
        else canvas->Rectangle(L + H, T + 1, R + H, T + V);
      }
      if (H != 0) {
        if (H > 0) canvas->Rectangle(R, T + V, R + 1 + H, B + V + 1);
        else canvas->Rectangle(L + 1, T + V, L + H, B + V + 1);
      }
    }
  } catch (...) {
    // Keeps the start and end of the blending paired when a canvas call throws.
    FinishBlending(canvas);
    throw;
  }
  FinishBlending(canvas);
}

void TGrafShadow::DrawEllipseShadow(TCanvas3D* canvas, const TRect& rect, int z) {
  if (!BeginShadowDrawing(canvas, rect, z)) return;
  const int H = FHorizSize, V = FVertSize;
  try {
    if (FSmooth) {
      TRect r = rect;
      OffsetRect(r, H, V);
      // DrawRadial works in canvas coordinates and takes no depth, so the offset rectangle is
      // projected first. The clip is needed because the gradient fills its whole rectangle,
      // corners included.
      TRect p = canvas->ProjectRectAtDepth(r, z);
      canvas->ClipToEllipse(p, false);
      // A temporary gradient without a handler, so setting its colours notifies nobody.
      TGrafGradient g;
      // A round shadow is a radial gradient: dark at the centre, fading to just
      // lighter than the shadow colour at the rim.
      g.SetStartColor(ColorDarker(FColor, 128));
      g.SetEndColor(ColorBrighter(FColor, 32));
      try {
        g.DrawRadial(canvas, p);
      } catch (...) {
        canvas->RemoveClipRegion();
        throw;
      }
      // The clip goes before FinishBlending, so that mixing the background back in is not confined
      // to the ellipse.
      canvas->RemoveClipRegion();
    } else {
      canvas->EllipseWithZ(rect.Left + H, rect.Top + V, rect.Right + H, rect.Bottom + V, z);
    }
  } catch (...) {
    FinishBlending(canvas);
    throw;
  }
  FinishBlending(canvas);
}

// ---- Gradients ----

TCustomGrafGradient::TCustomGrafGradient(TNotifyEvent onChange) : OnChange(std::move(onChange)) {}
TCustomGrafGradient::~TCustomGrafGradient() = default;

void TCustomGrafGradient::Changed() {
  if (OnChange) OnChange(this);
}

// Copies silently, like the shadow's Assign, and leaves reporting to the caller. FMidColor and
// FMiddleOn are copied separately, so a middle colour that is switched off is carried along too.
void TCustomGrafGradient::Assign(TPersistent* Source) {
  if (auto* g = dynamic_cast<TCustomGrafGradient*>(Source)) {
    if (g == this) return;
    FBalance = g->FBalance;
    FDirection = g->FDirection;
    FEndColor = g->FEndColor;
    FMidColor = g->FMidColor;
    FRadialX = g->FRadialX;
    FRadialY = g->FRadialY;
    FStartColor = g->FStartColor;
    FVisible = g->FVisible;
    FMiddleOn = g->FMiddleOn;
    return;
  }
  TPersistent::Assign(Source);
}

// Generates setters that report only real changes. The middle colour has a setter of its own
// below, because clNone there acts as a switch.
#define ZV_GRADIENT_SETTER(Name, Type, Field) \
  void TCustomGrafGradient::Set##Name(Type value) { \
    if (Field == value) return; \
    Field = value; \
    Changed(); \
  }
ZV_GRADIENT_SETTER(Balance, int, FBalance)
ZV_GRADIENT_SETTER(Direction, TGradientDirection, FDirection)
ZV_GRADIENT_SETTER(EndColor, TColor, FEndColor)
ZV_GRADIENT_SETTER(RadialX, int, FRadialX)
ZV_GRADIENT_SETTER(RadialY, int, FRadialY)
ZV_GRADIENT_SETTER(StartColor, TColor, FStartColor)
ZV_GRADIENT_SETTER(Visible, bool, FVisible)
#undef ZV_GRADIENT_SETTER

void TCustomGrafGradient::SetMidColor(TColor value) {
  // clNone switches the middle colour off but leaves FMidColor as it was, so that UseMiddleColor
  // can bring the last one back.
  if (value == clNone) {
    if (!FMiddleOn) return;
    FMiddleOn = false;
    Changed();
    return;
  }
  // An equal colour counts as no change only while the middle colour is on; otherwise the call
  // still has to switch it on.
  if (FMiddleOn && FMidColor == value) return;
  FMiddleOn = true;
  FMidColor = value;
  Changed();
}

void TCustomGrafGradient::UseMiddleColor() {
  if (FMiddleOn) return;
  FMiddleOn = true;
  Changed();
}

// Gives the colour of step i out of 0 to n. With n = 3, i = 1 and balance 50, s is 0.5 to the
// power 1.25, about 0.42, so a channel going from 0 to 200 gets 84. Step n gives exactly the end
// colour, while step 0 is already a little past the start. n must not be negative.
TColor BalanceCurve(TColor start, TColor end, int i, int n, int balance) {
  // The balance bends the ramp (exponent 0.5 + 0.015 * balance): a low
  // balance reaches the end colour sooner, a high one keeps near the start
  // colour longer.
  const double s = std::pow((i + 1.0) / (n + 1.0), 0.5 + BalanceFactor * balance);
  TColorRef a = ColorToRGB(start), b = ColorToRGB(end);
  // The clamp matters for a balance below about -33: the exponent then turns negative, s exceeds 1
  // and the mix would run past the end colour.
  auto mix = [s](int x, int y) { return std::clamp(x + AttrsRoundInt((y - x) * s), 0, 255); };
  return static_cast<TColor>(
      RGB(mix(GetRValue(a), GetRValue(b)), mix(GetGValue(a), GetGValue(b)), mix(GetBValue(a), GetBValue(b))));
}

namespace {

// Rings from the centre (start colour) to the rim (end colour).
void RadialRings(TCanvas3D* canvas, const TRect& rect, TColor start, TColor end, int balance, int radialX,
                 int radialY) {
  // A projected rectangle can arrive with its sides swapped; normalizing it keeps the width and
  // height below from being negative.
  const TRect r = NormalizeRect(rect);
  // Shifting the centre pushes rings over the edge, and the clip keeps them inside the rectangle.
  // It is removed again on both ways out, as callers may have set a clip of their own.
  canvas->ClipToRect(r);
  TPen* pen = canvas->CanvasPen();
  TBrush* brush = canvas->CanvasBrush();
  const TPenStyle savedStyle = pen->Style();
  const TColor savedColor = brush->Color();
  try {
    const int h = r.Bottom - r.Top, w = r.Right - r.Left;
    // One ring a pixel of the larger half-axis, at most 255: more rings could
    // not show more distinct colours.
    const int n0 = std::min(std::max(h, w), 255);
    // An empty rectangle is skipped, which also prevents the divisions by n0 below from dividing
    // by zero.
    if (n0 > 0) {
      // Growth of the half-axes per ring. A 200 by 100 area gives n0 = 200, kx = 0.5 and ky =
      // 0.25, so ring 200 has half-axes of 100 and 50 and reaches the sides.
      const double ky = h / 2.0 / n0, kx = w / 2.0 / n0;
      pen->SetStyle(psClear);
      // Fills the corners, which an ellipse touching the sides does not cover.
      brush->SetColor(end);
      canvas->FillRect(r);
      // With an odd side the outermost ring is left out: the end-colour fill
      // above already covers it.
      const int n = (w % 2 != 0 || h % 2 != 0) ? n0 - 1 : n0;
      // radialX and radialY are pixel offsets of the centre from the middle of the rectangle; with
      // both at 0 it lies one pixel right of and below it.
      const double cx = radialX + 1 + (r.Left + r.Right) / 2.0;
      const double cy = radialY + 1 + (r.Top + r.Bottom) / 2.0;
      const TColorRef a = ColorToRGB(start), b = ColorToRGB(end);
      // Runs from the rim inwards: each smaller ellipse paints over the middle of the previous one
      // and leaves a ring of it visible. The other way round, the last ellipse would cover all the
      // others.
      for (int k = n; k >= 0; --k) {
        TColor c;
        // A balance of 50 means a straight ramp here, which BalanceCurve would not give, as its
        // exponent at 50 is 1.25. Dividing by n0 and not n keeps the ramp even when the outermost
        // ring is left out. With n0 = 100 and k = 25, a channel from 0 to 200 gets 50.
        if (balance == 50) {
          auto mix = [k, n0](int x, int y) {
            return (x + AttrsRoundInt((y - x) * static_cast<double>(k) / n0)) & 0xFF;
          };
          c = static_cast<TColor>(
              RGB(mix(GetRValue(a), GetRValue(b)), mix(GetGValue(a), GetGValue(b)), mix(GetBValue(a), GetBValue(b))));
        } else {
          c = BalanceCurve(start, end, k, n, balance);
        }
        brush->SetColor(c);
        canvas->Ellipse(AttrsRoundInt(cx - kx * k), AttrsRoundInt(cy - ky * k), AttrsRoundInt(cx + kx * k),
                        AttrsRoundInt(cy + ky * k));
      }
    }
  } catch (...) {
    // The caller gets back its pen style and brush colour, the two settings changed here, on
    // failure as well as on success.
    pen->SetStyle(savedStyle);
    brush->SetColor(savedColor);
    canvas->RemoveClipRegion();
    throw;
  }
  pen->SetStyle(savedStyle);
  brush->SetColor(savedColor);
  canvas->RemoveClipRegion();
}

}  // namespace

// Draws rings whatever FDirection says and ignores the middle colour. The greys for a monochrome
// canvas are local, so the gradient's own colours stay unchanged.
void TCustomGrafGradient::DrawRadial(TCanvas3D* canvas, const TRect& rect) {
  TColor start = FStartColor, end = FEndColor;
  if (canvas->GetMonochrome()) {
    start = GreyOf(start);
    end = GreyOf(end);
  }
  RadialRings(canvas, rect, start, end, FBalance, FRadialX, FRadialY);
}

// The common path of the gradient fills. A corner above 0 rounds the rectangle by clipping. Radial
// and diagonal directions use only the start and end colours; a middle colour takes effect for
// vertical and horizontal ones.
void TCustomGrafGradient::DrawInRect(TCanvas3D* canvas, const TRect& rect, int corner) {
  TColor start = FStartColor, end = FEndColor, mid = MidColor();
  if (canvas->GetMonochrome()) {
    start = GreyOf(start);
    end = GreyOf(end);
    mid = GreyOf(mid);
  }
  if (corner > 0) canvas->ClipToRoundRect(rect, corner);
  try {
    if (FDirection == gdRadial) {
      RadialRings(canvas, rect, start, end, FBalance, FRadialX, FRadialY);
    } else if (mid != clNone && FDirection != gdDiagonalUp && FDirection != gdDiagonalDown) {
      // With a middle colour, each half becomes a ramp of its own between two colours. These fills
      // use a fixed balance of 50, so FBalance has no effect on them.
      const TRect r = rect;
      const bool vertical = FDirection == gdTopBottom || FDirection == gdBottomTop;
      const bool horizontal = FDirection == gdLeftRight || FDirection == gdRightLeft;
      if (vertical || horizontal) {
        TRect first = r, second = r;
        if (vertical) {
          // Both halves share this edge, so no line is left between them. A top of 10 and a bottom
          // of 31 split at 20.
          first.Bottom = second.Top = (r.Top + r.Bottom) / 2;
        } else {
          first.Right = second.Left = (r.Left + r.Right) / 2;
        }
        // Tells which half holds the start colour. For bottom-to-top and right-to-left it is the
        // top or left one, for the opposite directions the bottom or right one. Swapping this
        // would put the middle colour at the outer edges, not at the shared one.
        const bool startFirst = FDirection == gdBottomTop || FDirection == gdRightLeft;
        if (startFirst) {
          canvas->GradientFill(first, start, mid, FDirection, 50);
          canvas->GradientFill(second, mid, end, FDirection, 50);
        } else {
          canvas->GradientFill(first, mid, end, FDirection, 50);
          canvas->GradientFill(second, start, mid, FDirection, 50);
        }
      } else {
        // A direction that is neither vertical nor horizontal cannot be split into halves, so the
        // middle colour is dropped.
        canvas->GradientFill(r, start, end, FDirection, 50);
      }
    } else {
      canvas->GradientFill(rect, start, end, FDirection, FBalance);
    }
  } catch (...) {
    if (corner > 0) canvas->RemoveClipRegion();
    throw;
  }
  if (corner > 0) canvas->RemoveClipRegion();
}

// Clips to the polygon and then fills its bounding rectangle, so the ramp spans the whole shape.
// With project set, the points are turned into canvas coordinates at depth z first; otherwise they
// must already be canvas coordinates.
void TCustomGrafGradient::DrawInPolygon(TCanvas3D* canvas, std::span<const TPoint> points, bool project, int z) {
  if (points.empty()) return;
  TRect r;
  if (project) {
    TPointArray projected(points.size());
    for (size_t i = 0; i < points.size(); ++i) projected[i] = canvas->ProjectXYZ(points[i].X, points[i].Y, z);
    canvas->ClipToPolygon(projected);
    // The second argument is the index of the last point, not the count: 3 for four points. This
    // is why an empty span has to return earlier.
    r = canvas->ProjectRectAtDepth(BoundsOfPoints(points.data(), static_cast<int>(points.size()) - 1), z);
  } else {
    canvas->ClipToPolygon(points);
    r = BoundsOfPoints(points.data(), static_cast<int>(points.size()) - 1);
  }
  try {
    // A corner of 0 keeps DrawInRect from adding a rounded clip inside the polygon's.
    DrawInRect(canvas, r, 0);
  } catch (...) {
    canvas->RemoveClipRegion();
    throw;
  }
  canvas->RemoveClipRegion();
}

// Expects points already in canvas coordinates; DrawInQuad3D projects its corners and then comes
// here.
void TCustomGrafGradient::DrawInQuad(TCanvas3D* canvas, const std::array<TPoint, 4>& points) {
  canvas->ClipToPolygon(points);
  try {
    DrawInRect(canvas, ExclusiveBoundsOfPoints(points.data(), 4), 0);
  } catch (...) {
    canvas->RemoveClipRegion();
    throw;
  }
  canvas->RemoveClipRegion();
}

void TGrafGradient::DrawInQuad3D(TCanvas3D* canvas, const std::array<TPoint, 4>& points, int z) {
  std::array<TPoint, 4> p;
  for (int i = 0; i < 4; ++i)
    p[static_cast<size_t>(i)] =
        canvas->ProjectXYZ(points[static_cast<size_t>(i)].X, points[static_cast<size_t>(i)].Y, z);
  DrawInQuad(canvas, p);
}

// A plain gradient as source supplies the shared settings and leaves FOutline as it is. Nothing is
// reported here; TGrafFont::SetGradient does that after the copy.
void TGrafFontGradient::Assign(TPersistent* Source) {
  TGrafGradient::Assign(Source);
  if (auto* g = dynamic_cast<TGrafFontGradient*>(Source)) FOutline = g->FOutline;
}

void TGrafFontGradient::SetOutline(bool value) {
  if (FOutline == value) return;
  FOutline = value;
  Changed();
}

// ---- TGrafFont ----

TGrafFont::TGrafFont(TNotifyEvent onChange) {
  // The starting values are set while no handler is attached, so building a font does not notify
  // the owner.
  SetColor(clBlack);
  SetCharset(DEFAULT_CHARSET);
  SetName(DefaultFontName.empty() ? "Arial" : DefaultFontName);
  // 8 points and the default face when the application sets none.
  SetSize(DefaultFontSize > 0 ? DefaultFontSize : 8);
  OnChange = std::move(onChange);
}

TGrafFont::~TGrafFont() = default;

// The gradient, outline and shadow report here, so the owner of the font needs only the font's own
// handler to hear of changes in them.
void TGrafFont::SubChanged(TObject*) { Changed(); }

// The three parts of a font are created on first access, and a part that exists is one that gets
// stored. Code that only wants to know whether there is one should ask HasGradient(), HasOutLine()
// or HasShadow(). The handlers capture this, so the font must not move while its parts live.
TGrafFontGradient* TGrafFont::Gradient() {
  if (!FGradient) FGradient = std::make_unique<TGrafFontGradient>([this](TObject* s) { SubChanged(s); });
  return FGradient.get();
}

TChartHiddenPen* TGrafFont::OutLine() {
  if (!FOutLine) FOutLine = std::make_unique<TChartHiddenPen>([this](TObject* s) { SubChanged(s); });
  return FOutLine.get();
}

TGrafShadow* TGrafFont::Shadow() {
  if (!FShadow) FShadow = std::make_unique<TGrafShadow>([this](TObject* s) { SubChanged(s); });
  return FShadow.get();
}

// Copies value and does not take it over; null removes the part. Changed() is needed here because
// the gradient's Assign reports nothing itself, and neither does the shadow's.
void TGrafFont::SetGradient(TGrafFontGradient* value) {
  if (!value) FGradient.reset();
  else Gradient()->Assign(value);
  Changed();
}

void TGrafFont::SetOutLine(TChartPen* value) {
  if (!value) FOutLine.reset();
  else OutLine()->Assign(value);
  Changed();
}

void TGrafFont::SetShadow(TGrafShadow* value) {
  if (!value) FShadow.reset();
  else Shadow()->Assign(value);
  Changed();
}

void TGrafFont::SetInterCharSize(int value) {
  if (FInterCharSize == value) return;
  FInterCharSize = value;
  Changed();
}

void TGrafFont::Assign(const TGraphicsObject* source) {
  if (auto* f = dynamic_cast<const TGrafFont*>(source); f && f != this) {
    // Looks at the source's fields, not its accessors, so that copying creates no parts in the
    // source. Parts the source lacks are removed here, which leaves both fonts alike. A plain
    // TFont as source leaves these extras alone.
    if (f->FGradient) Gradient()->Assign(f->FGradient.get());
    else FGradient.reset();
    FInterCharSize = f->FInterCharSize;
    if (f->FOutLine) {
      TChartHiddenPen* own = OutLine();
      // The pen's handler is detached because its Assign goes on to TPen::Assign, which may report
      // a change. The gradient and the shadow copy their fields silently and need no such care.
      TNotifyEvent saved = std::move(own->OnChange);
      own->OnChange = {};
      own->Assign(f->FOutLine.get());
      own->OnChange = std::move(saved);
    } else {
      FOutLine.reset();
    }
    if (f->FShadow) Shadow()->Assign(f->FShadow.get());
    else FShadow.reset();
  }
  TFont::Assign(source);
}

// ---- TGrafBlend ----

TGrafBlend::TGrafBlend(TGrafCanvas* canvas, const TRect& rect) : FCanvas(canvas) { CaptureRect(rect); }
TGrafBlend::~TGrafBlend() = default;

namespace {

// The canvas's off-screen buffer when drawing currently goes into it.
TBitmap* ActiveBuffer(TGrafCanvas* canvas) {
  auto* g = dynamic_cast<TGrafCanvas3D*>(canvas);
  if (!g || !g->BufferBitmap()) return nullptr;
  TBitmap* b = g->BufferBitmap();
  // A buffer counts only when its canvas is the one drawing is bound to; otherwise its pixels are
  // not the ones being drawn on.
  return b->HasCanvas() && b->Canvas() == g->BoundCanvas() ? b : nullptr;
}

}  // namespace

// Saves the pixels under rect, limited to the visible area, before something is drawn over them.
// For (-5, 10, 20, 10) the left side becomes 0 and the empty height becomes one pixel, giving (0,
// 10, 20, 11). FValid tells ApplyTransparency whether there is anything to mix back.
void TGrafBlend::CaptureRect(const TRect& rect) {
  TRect r = NormalizeRect(rect);
  r.Left = std::max(r.Left, 0);
  r.Top = std::max(r.Top, 0);
  r.Right = std::max(r.Right, 0);
  r.Bottom = std::max(r.Bottom, 0);
  if (r.Right <= r.Left) r.Right = r.Left + 1;
  if (r.Bottom <= r.Top) r.Bottom = r.Top + 1;
  // Cut to the bounds after the one-pixel minimum, so an area wholly beyond the right or bottom
  // edge ends with no size and becomes invalid. With a bound of 100, Left = 130 gives Right = 100.
  const TRect& bounds = FCanvas->PassBounds();
  r.Right = std::min(r.Right, bounds.Right);
  r.Bottom = std::min(r.Bottom, bounds.Bottom);
  FRect = r;
  FValid = r.Width() > 0 && r.Height() > 0;
  // Dropped before the early return, so that an invalid capture does not keep the pixels of an
  // earlier one.
  FBitmap.reset();
  // Metafiles keep no pixels to capture (and are never blended).
  if (!FValid || !FCanvas->BoundCanvas() || FCanvas->DrawingToMetafile() ||
      FCanvas->BoundCanvas()->Kind() == ckMetafile) {
    FValid = false;
    return;
  }
  // 24 bits a pixel, because the manual loop in BlendBitmaps steps through its source three bytes
  // at a time.
  FBitmap = std::make_unique<TBitmap>(r.Width(), r.Height(), pf24bit);
  TCanvas* source = FCanvas->BoundCanvas();
  if (TBitmap* buffer = ActiveBuffer(FCanvas)) source = buffer->Canvas();
  FBitmap->Canvas()->CopyRect(::Rect(0, 0, r.Width(), r.Height()), source, r);
}

// Mixes the saved background over what has been drawn since. BlendBitmaps takes the transparency
// of its source, here the background, hence 100 - percent. With 30, the background is 70 percent
// transparent, so the result is 30 percent background and 70 percent new drawing; with 100 the new
// drawing disappears.
void TGrafBlend::ApplyTransparency(int percent) {
  if (FCanvas->DrawingToMetafile() || !FValid || !FBitmap) return;
  TCanvas* device = FCanvas->BoundCanvas();
  if (!device) return;
  const unsigned align = FCanvas->GetTextAlignment();
  TBitmap* buffer = ActiveBuffer(FCanvas);
  if (buffer) {
    BlendBitmaps(FBitmap.get(), buffer, FRect.Left, FRect.Top, 100 - percent);
  } else {
    // Without a buffer, the drawn pixels are copied from the device into a bitmap, blended there
    // and drawn back. Positions are then relative to the copy, hence 0, 0 in place of the corner
    // of FRect.
    TBitmap temp(FRect.Width(), FRect.Height(), pf24bit);
    temp.Canvas()->CopyRect(::Rect(0, 0, FRect.Width(), FRect.Height()), device, FRect);
    BlendBitmaps(FBitmap.get(), &temp, 0, 0, 100 - percent);
    FCanvas->DrawGraphic(FRect.Left, FRect.Top, &temp);
  }
  // A changed alignment shows that the blending disturbed the text state of the canvas, so the
  // font is applied again too. The alignment comes last, so that it holds whatever ApplyFont does.
  if (FCanvas->GetTextAlignment() != align) {
    if (FCanvas->CurrentFont()) FCanvas->ApplyFont(FCanvas->CurrentFont());
    FCanvas->SetTextAlignment(align);
  }
}

void BlendBitmaps(TBitmap* source, TBitmap* destination, int x, int y, int percent) {
  if (!source || !destination) return;
  x = std::max(x, 0);
  y = std::max(y, 0);
  // Limits the area to what lies inside both bitmaps. A source 100 wide placed at x = 50 in a
  // destination 120 wide leaves 70 columns.
  const int w = std::min(source->Width(), destination->Width() - x);
  const int h = std::min(source->Height(), destination->Height() - y);
  if (w <= 0 || h <= 0) return;
  // A transparency outside 0..100 mixes as its nearest end, never beyond.
  percent = std::clamp(percent, 0, 100);
  if (CanAlphaBlend) {
    // A percent of 20 gives an alpha of 255 - 51 = 204, so the source counts for 80 percent.
    TBlendFunction f;
    // percent is the source's transparency: 0 opaque (alpha 255), 100 invisible.
    f.SourceConstantAlpha = static_cast<uint8_t>(255 - AttrsRoundInt(percent * 2.55));
    destination->Canvas()->AlphaBlend(x, y, w, h, source->Canvas(), 0, 0, w, h, f);
    return;
  }
  // The loop below addresses raw bytes, so both layouts must be known: three bytes a pixel for the
  // source, three or four for the destination. A device bitmap is handled as one with four.
  if (source->PixelFormat() != pf24bit) source->SetPixelFormat(pf24bit);
  const TPixelFormat df = destination->PixelFormat();
  const bool dest32 = df == pf32bit || df == pfDevice;
  if (!dest32 && df != pf24bit) destination->SetPixelFormat(pf24bit);
  const int bpp = dest32 ? 4 : 3;
  const int t = 100 - percent;
  for (int row = 0; row < h; ++row) {
    const uint8_t* s = source->ScanLine(row);
    uint8_t* d = destination->ScanLine(y + row) + bpp * x;
    for (int col = 0; col < w; ++col, s += 3, d += bpp) {
      if (d[0] == 255 && d[1] == 255 && d[2] == 255) d[2] = 254;
      // Moves each channel t percent of the way to the source: 200 towards 100 with t = 30 gives
      // 200 - 30 = 170. Division truncates towards zero, so the result does not pass the source
      // value. In a four-byte pixel the last byte stays untouched.
      for (int c = 0; c < 3; ++c) d[c] = static_cast<uint8_t>(d[c] + t * (s[c] - d[c]) / 100);
    }
  }
  // Writing through ScanLine bypasses the canvas, so the bitmap has to be marked as changed by
  // hand.
  destination->SetModified(true);
}

// ---- Streaming descriptions ----

ZV_CLASS_IMPL(TGrafShadow, TPersistent)
void TGrafShadow::DeclareProperties(TClassInfo& c) {
  // The stored test compares with a default kept in the object itself, so an owner can start a
  // shadow in another colour and only departures from that are written. HorizSize and VertSize do
  // the same and share SizeDefault.
  c.Integer<TGrafShadow>("Color", &TGrafShadow::Color, &TGrafShadow::SetColor)
      .WithIdents(&ColorIdents())
      .WithStored([](TObject* o) {
        auto* s = static_cast<TGrafShadow*>(o);
        return s->Color() != s->ColorDefault;
      });
  c.Integer<TGrafShadow>("HorizSize", &TGrafShadow::HorizSize, &TGrafShadow::SetHorizSize).WithStored([](TObject* o) {
    auto* s = static_cast<TGrafShadow*>(o);
    return s->HorizSize() != s->SizeDefault;
  });
  // These two have the same default in every shadow, so a fixed value replaces the test.
  c.Boolean<TGrafShadow>("Smooth", &TGrafShadow::Smooth, &TGrafShadow::SetSmooth, true);
  c.Integer<TGrafShadow>("Transparency", &TGrafShadow::Transparency, &TGrafShadow::SetTransparency, 0);
  c.Integer<TGrafShadow>("VertSize", &TGrafShadow::VertSize, &TGrafShadow::SetVertSize).WithStored([](TObject* o) {
    auto* s = static_cast<TGrafShadow*>(o);
    return s->VertSize() != s->SizeDefault;
  });
}

// Publishes no properties at this level; TGrafGradient declares them for itself and its
// descendants.
ZV_CLASS_IMPL_NOPROPS(TCustomGrafGradient, TPersistent)

ZV_CLASS_IMPL(TGrafGradient, TCustomGrafGradient)
void TGrafGradient::DeclareProperties(TClassInfo& c) {
  c.Integer<TGrafGradient>("Balance", &TGrafGradient::Balance, &TGrafGradient::SetBalance, 50);
  c.Enum<TGrafGradient>("Direction", GradientDirectionEnumInfo(), &TGrafGradient::Direction,
                        &TGrafGradient::SetDirection)
      .WithStored([](TObject* o) {
        auto* g = static_cast<TGrafGradient*>(o);
        return g->Direction() != g->DirectionDefault;
      });
  c.Integer<TGrafGradient>("EndColor", &TGrafGradient::EndColor, &TGrafGradient::SetEndColor, clYellow)
      .WithIdents(&ColorIdents());
  // An absent middle colour is represented by clNone, which SetMidColor also accepts, so that
  // state can be read back as well.
  c.Integer<TGrafGradient>("MidColor", &TGrafGradient::MidColor, &TGrafGradient::SetMidColor)
      .WithIdents(&ColorIdents())
      .WithStored([](TObject* o) {
        auto* g = static_cast<TGrafGradient*>(o);
        return g->MidColor() != g->MidColorDefault;
      });
  c.Integer<TGrafGradient>("RadialX", &TGrafGradient::RadialX, &TGrafGradient::SetRadialX, 0);
  c.Integer<TGrafGradient>("RadialY", &TGrafGradient::RadialY, &TGrafGradient::SetRadialY, 0);
  c.Integer<TGrafGradient>("StartColor", &TGrafGradient::StartColor, &TGrafGradient::SetStartColor, clWhite)
      .WithIdents(&ColorIdents());
  // There is no fixed default, because VisibleDefault can differ from object to object; the test
  // below decides instead.
  c.Boolean<TGrafGradient>("Visible", &TGrafGradient::Visible, &TGrafGradient::SetVisible, std::nullopt)
      .WithStored([](TObject* o) {
        auto* g = static_cast<TGrafGradient*>(o);
        return g->Visible() != g->VisibleDefault;
      });
}

ZV_CLASS_IMPL(TGrafFontGradient, TGrafGradient)
void TGrafFontGradient::DeclareProperties(TClassInfo& c) {
  c.Boolean<TGrafFontGradient>("Outline", &TGrafFontGradient::Outline, &TGrafFontGradient::SetOutline, false);
}

namespace {

TClass BaseInfo(const TObject& sample) { return GetClassInfo(&sample); }

void DeclareChartPen(TClassInfo& c) {
  // Owners that start a pen in another colour, style or width say so, and
  // the pen is stored against that.
  c.Integer<TChartPen>("Color", &TChartPen::Color, &TChartPen::SetColor)
      .WithIdents(&ColorIdents())
      .WithStored([](TObject* o) {
        auto* p = static_cast<TChartPen*>(o);
        return p->Color() != p->ColorDefault;
      });
  c.Enum<TChartPen>("Style", PenStyleEnumInfo(), &TChartPen::Style, &TChartPen::SetStyle).WithStored([](TObject* o) {
    auto* p = static_cast<TChartPen*>(o);
    return p->Style() != p->StyleDefault;
  });
  c.Integer<TChartPen>("Width", &TChartPen::Width, &TChartPen::SetWidth).WithStored([](TObject* o) {
    auto* p = static_cast<TChartPen*>(o);
    return p->Width() != p->WidthDefault;
  });
  c.Enum<TChartPen>("EndStyle", PenEndStyleEnumInfo(), &TChartPen::EndStyle, &TChartPen::SetEndStyle)
      .WithStored([](TObject* o) {
        auto* p = static_cast<TChartPen*>(o);
        return p->EndStyle() != p->EndStyleDefault;
      });
  c.Enum<TChartPen>("Mode", PenModeEnumInfo(), &TChartPen::Mode, &TChartPen::SetMode).WithStored([](TObject* o) {
    auto* p = static_cast<TChartPen*>(o);
    return p->Mode() != p->ModeDefault;
  });
  c.Boolean<TChartPen>("SmallDots", &TChartPen::SmallDots, &TChartPen::SetSmallDots, false);
  c.Integer<TChartPen>("SmallSpace", &TChartPen::SmallSpace, &TChartPen::SetSmallSpace, 0);
  c.Boolean<TChartPen>("Visible", &TChartPen::Visible, &TChartPen::SetVisible, std::nullopt).WithStored([](TObject* o) {
    auto* p = static_cast<TChartPen*>(o);
    return p->Visible() != p->VisibleDefault;
  });
}

// Used for the hidden pen, which needs nothing beyond the inherited properties: its constructor
// changes VisibleDefault, and the inherited test reads that.
void DeclareNothing(TClassInfo&) {}

// Declares Color and Style again with fixed defaults, because the constructor sets grey and dotted
// without touching ColorDefault or StyleDefault, which the inherited tests compare with. The grey
// and white pens do this for Color alone. These defaults must be kept in step with the
// constructors.
void DeclareDottedGrayPen(TClassInfo& c) {
  c.Integer<TChartPen>("Color", &TChartPen::Color, &TChartPen::SetColor, clGray).WithIdents(&ColorIdents());
  c.Enum<TChartPen>("Style", PenStyleEnumInfo(), &TChartPen::Style, &TChartPen::SetStyle, psDot);
}

void DeclareGrayPen(TClassInfo& c) {
  c.Integer<TChartPen>("Color", &TChartPen::Color, &TChartPen::SetColor, clGray).WithIdents(&ColorIdents());
}

void DeclareWhitePen(TClassInfo& c) {
  c.Integer<TChartPen>("Color", &TChartPen::Color, &TChartPen::SetColor, clWhite).WithIdents(&ColorIdents());
}

void DeclareChartBrush(TClassInfo& c) {
  c.Integer<TChartBrush>("Color", &TChartBrush::Color, &TChartBrush::SetColor)
      .WithIdents(&ColorIdents())
      .WithStored([](TObject* o) {
        auto* b = static_cast<TChartBrush*>(o);
        return b->Color() != b->ColorDefault;
      });
  c.Enum<TChartBrush>("Style", BrushStyleEnumInfo(), &TChartBrush::Style, &TChartBrush::SetStyle)
      .WithStored([](TObject* o) {
        auto* b = static_cast<TChartBrush*>(o);
        return b->Style() != b->StyleDefault;
      });
  // Asks HasImage() and not Image(), which would create a picture just by being asked.
  c.Object<TChartBrush, TPicture>("Image", &TChartBrush::Image, &TChartBrush::SetImage).WithStored([](TObject* o) {
    return static_cast<TChartBrush*>(o)->HasImage();
  });
}

void DeclareGrafFont(TClassInfo& c) {
  c.Integer<TGrafFont>(
      "Charset", &TGrafFont::Charset, [](TGrafFont* f, int v) { f->SetCharset(static_cast<TFontCharset>(v)); },
      DEFAULT_CHARSET);
  c.Integer<TGrafFont>("Color", &TGrafFont::Color, &TGrafFont::SetColor)
      .WithIdents(&ColorIdents())
      .WithStored([](TObject* o) {
        auto* f = static_cast<TGrafFont*>(o);
        return f->Color() != f->DefaultColor;
      });
  c.Object<TGrafFont, TGrafFontGradient>("Gradient", &TGrafFont::Gradient, &TGrafFont::SetGradient)
      .WithStored([](TObject* o) { return static_cast<TGrafFont*>(o)->HasGradient(); });
  // Height is the value written, but the decision compares Size, since the default is kept as a
  // size.
  c.Integer<TGrafFont>("Height", &TGrafFont::Height, &TGrafFont::SetHeight).WithStored([](TObject* o) {
    return static_cast<TGrafFont*>(o)->Size() != DefaultFontSize;
  });
  c.Integer<TGrafFont>("InterCharSize", &TGrafFont::InterCharSize, &TGrafFont::SetInterCharSize, 0);
  c.String<TGrafFont>(
       "Name", [](TGrafFont* f) { return f->Name(); }, &TGrafFont::SetName)
      .WithStored([](TObject* o) { return static_cast<TGrafFont*>(o)->Name() != DefaultFontName; });
  // Declared as a TChartPen, the type SetOutLine accepts, although the getter returns the more
  // specific hidden pen.
  c.Object<TGrafFont, TChartPen>("OutLine", &TGrafFont::OutLine, &TGrafFont::SetOutLine).WithStored([](TObject* o) {
    return static_cast<TGrafFont*>(o)->HasOutLine();
  });
  c.Object<TGrafFont, TGrafShadow>("Shadow", &TGrafFont::Shadow, &TGrafFont::SetShadow).WithStored([](TObject* o) {
    return static_cast<TGrafFont*>(o)->HasShadow();
  });
  // The style set travels as a bit mask, one bit a style. The test compares with the font's own
  // DefaultStyle, so a font that starts out bold, for example, is stored only when it departs from
  // that.
  c.Set<TGrafFont>(
       "Style", FontStylesEnumInfo(), [](TGrafFont* f) { return static_cast<uint64_t>(f->Style().Bits()); },
       [](TGrafFont* f, uint64_t v) { f->SetStyle(TFontStyles::FromBits(static_cast<uint32_t>(v))); }, NoDefault)
      .WithStored([](TObject* o) {
        auto* f = static_cast<TGrafFont*>(o);
        return !(f->Style() == f->DefaultStyle);
      });
}

}  // namespace

// Registers the pen, brush and font classes for streaming; calls after the first do nothing. The
// shadow and gradient classes are described by the macros above and do not appear here.
void RegisterGrafAttributeClasses() {
  static bool done = false;
  if (done) return;
  done = true;
  // Sample objects, needed only to obtain the class information of the three base classes.
  static const TPen pen;
  static const TBrush brush;
  static const TFont font;
  // Has to come before the other pens, which take this entry as their parent and inherit its
  // properties.
  TClassInfo& chartPen = RegisterForeignClass<TChartPen>("TChartPen", BaseInfo(pen), &DeclareChartPen);
  RegisterForeignClass<TChartHiddenPen>("TChartHiddenPen", &chartPen, &DeclareNothing);
  RegisterForeignClass<TDottedGrayPen>("TDottedGrayPen", &chartPen, &DeclareDottedGrayPen);
  RegisterForeignClass<TDarkGrayPen>("TDarkGrayPen", &chartPen, &DeclareGrayPen);
  RegisterForeignClass<TWhitePen>("TWhitePen", &chartPen, &DeclareWhitePen);
  RegisterForeignClass<TChartBrush>("TChartBrush", BaseInfo(brush), &DeclareChartBrush);
  RegisterForeignClass<TGrafFont>("TGrafFont", BaseInfo(font), &DeclareGrafFont);
}
