// Rectangles written straight into 32-bit pixels must be the rectangles the
// painter draws: the same boxes on 24-bit pixels (drawn by the painter) give
// the same picture, with or without a clip region and a moved origin.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <vector>

#include "gfx_test_util.h"
#include "platform/gfx/pixelstores.h"

namespace {

void DrawBoxes(TCanvas* c, unsigned seed, bool clip, bool moved) {
  if (moved) c->SetWindowOrgEx(-7, 5);
  if (clip) {
    HRGN r = CreateEllipticRgn(10, 5, 110, 85);
    c->SelectClipRgn(r);
    DeleteObject(r);
  }
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> pos(-15, 125), size(1, 14), colour(0, 0xFFFFFF), kind(0, 3);
  for (int k = 0; k < 300; ++k) {
    const int x = pos(random), y = pos(random);
    const int w = size(random), h = size(random);
    c->Pen()->SetColor(static_cast<TColor>(colour(random)));
    c->Brush()->SetColor(static_cast<TColor>(colour(random)));
    switch (kind(random)) {
      case 0: c->Pen()->SetStyle(psClear); break;
      case 1: c->Brush()->SetStyle(bsClear); break;
      default: break;
    }
    c->Rectangle(x, y, x + w, y + h);
    c->Pen()->SetStyle(psSolid);
    c->Brush()->SetStyle(bsSolid);
  }
}

TEST(GfxDirectRaster, RectanglesMatchThePainter) {
  for (bool clip : {false, true})
    for (bool moved : {false, true}) {
      TBitmap direct(120, 90), painted(120, 90);
      painted.SetPixelFormat(pf24bit);
      DrawBoxes(direct.Canvas(), 5, clip, moved);
      DrawBoxes(painted.Canvas(), 5, clip, moved);
      int differing = 0;
      for (int y = 0; y < 90; ++y)
        for (int x = 0; x < 120; ++x) differing += direct.Canvas()->Pixels(x, y) != painted.Canvas()->Pixels(x, y);
      EXPECT_EQ(differing, 0) << "clip " << clip << " moved " << moved;
    }
}

}  // namespace

namespace {

// A plain copy of a whole region lands pixel for pixel, whether its rows are
// copied directly (all visible) or by the painter (partly clipped).
TEST(GfxDirectRaster, PlainCopiesKeepEveryPixel) {
  TBitmap source(60, 40);
  std::mt19937 random(9);
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 60; ++x) source.Canvas()->SetPixels(x, y, static_cast<TColor>(random() & 0xFFFFFF));
  for (bool clip : {false, true}) {
    TBitmap target(80, 60);
    if (clip) {
      HRGN r = CreateRectRgn(0, 0, 40, 60);
      target.Canvas()->SelectClipRgn(r);
      DeleteObject(r);
    }
    target.Canvas()->BitBlt(10, 5, 50, 30, source.Canvas(), 3, 4, SRCCOPY);
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 50; ++x) {
        const TColor want = clip && x + 10 >= 40 ? clWhite : source.Canvas()->Pixels(x + 3, y + 4);
        ASSERT_EQ(At(target, x + 10, y + 5), want) << x << "," << y << " clip " << clip;
      }
  }
}

}  // namespace

namespace {

// Measured widths are kept per font: a changed font measures afresh.
TEST(GfxDirectRaster, TextWidthsFollowTheFont) {
  TBitmap b(10, 10);
  TCanvas* c = b.Canvas();
  c->Font()->SetSize(8);
  const int small = c->TextWidth("WWW 1,234.5");
  c->Font()->SetSize(20);
  const int large = c->TextWidth("WWW 1,234.5");
  EXPECT_GT(large, small);
  c->Font()->SetStyle({fsBold});
  EXPECT_GE(c->TextWidth("WWW 1,234.5"), large);
  c->Font()->SetStyle({});
  c->Font()->SetSize(8);
  EXPECT_EQ(c->TextWidth("WWW 1,234.5"), small);
  EXPECT_LT(c->TextWidth("W"), small);
  EXPECT_EQ(c->TextExtent("W").cy, c->TextHeight("WWW"));
}

}  // namespace

namespace {

int Differing(TBitmap& a, TBitmap& b) {
  int n = 0;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x) n += a.Canvas()->Pixels(x, y) != b.Canvas()->Pixels(x, y);
  return n;
}

// Solid fills stored straight into 32-bit pixels are the painter's fills on
// 24-bit pixels: rectangles inside, across every edge and beyond the bitmap,
// under a clip and a moved origin.
TEST(GfxDirectRaster, FilledRectanglesMatchThePainter) {
  const std::vector<TRect> rects = {{0, 0, 120, 90},   {-20, -10, 200, 150}, {5, 7, 6, 8},      {30, 20, 31, 70},
                                    {-5, 40, 10, 60}, {100, -3, 130, 20},   {50, 80, 70, 100}, {200, 10, 220, 30}};
  for (bool clip : {false, true})
    for (bool moved : {false, true}) {
      TBitmap direct(120, 90), painted(120, 90);
      painted.SetPixelFormat(pf24bit);
      for (TBitmap* b : {&direct, &painted}) {
        TCanvas* c = b->Canvas();
        if (moved) c->SetWindowOrgEx(-7, 5);
        if (clip) {
          HRGN r = CreateEllipticRgn(10, 5, 110, 85);
          c->SelectClipRgn(r);
          DeleteObject(r);
        }
        unsigned colour = 0x102030;
        for (const TRect& r : rects) {
          c->Brush()->SetColor(static_cast<TColor>(colour));
          c->FillRect(r);
          colour = (colour * 2654435761u + 12345u) & 0xFFFFFF;
        }
      }
      EXPECT_EQ(Differing(direct, painted), 0) << "clip " << clip << " moved " << moved;
    }
}

// Horizontal and vertical styled lines take a span routine of their own; it
// must give the pixels of the step-by-step walk (24-bit pixels): every
// style, clear and opaque gaps, all four directions, lines cut by the
// bitmap's edges (the pattern runs on over the pixels cut away) and the
// pattern carried from segment to segment.
TEST(GfxDirectRaster, StraightStyledLinesMatchTheStepByStepWalk) {
  const std::vector<std::vector<TPoint>> paths = {
      {{-13, 10}, {130, 10}, {130, 12}, {-9, 12}},                       // across, both ways, cut at both ends
      {{20, -17}, {20, 100}, {22, 100}, {22, -5}},                       // down and up, cut at both ends
      {{3, 3}, {60, 3}, {60, 70}, {4, 70}, {4, 4}, {5, 4}, {5, 5}},     // a closed round with one-pixel steps
      {{40, 40}, {41, 40}, {41, 41}, {90, 41}, {90, 40}, {90, 40}, {117, 40}}};
  const std::vector<std::function<void(TCanvas*)>> styles = {
      [](TCanvas* c) { c->Pen()->SetStyle(psDot); },
      [](TCanvas* c) { c->Pen()->SetStyle(psDash); },
      [](TCanvas* c) { c->Pen()->SetStyle(psDashDot); },
      [](TCanvas* c) { c->Pen()->SetStyle(psDashDotDot); },
      [](TCanvas* c) {
        c->Pen()->SetHandle(ExtCreatePen(PS_COSMETIC | PS_USERSTYLE, 1, {BS_SOLID, clBlack, 0}, {2, 0, 1, 3}));
      },
  };
  for (size_t st = 0; st < styles.size(); ++st)
    for (bool opaqueGaps : {false, true})
      for (bool polyline : {false, true}) {
        TBitmap direct(120, 90), walked(120, 90);
        walked.SetPixelFormat(pf24bit);
        for (TBitmap* b : {&direct, &walked}) {
          TCanvas* c = b->Canvas();
          styles[st](c);
          c->Pen()->SetColor(clNavy);
          c->Brush()->SetColor(clYellow);
          c->SetBkMode(opaqueGaps ? OPAQUE : TRANSPARENT);
          for (const std::vector<TPoint>& p : paths) {
            if (polyline) {
              c->Polyline(p);
              continue;
            }
            c->MoveTo(p[0].X, p[0].Y);
            for (size_t i = 1; i < p.size(); ++i) c->LineTo(p[i].X, p[i].Y);
          }
        }
        EXPECT_EQ(Differing(direct, walked), 0)
            << "style " << st << (opaqueGaps ? ", opaque gaps" : "") << (polyline ? ", polyline" : ", line to");
      }
}

// Handing a whole picture over by exchanging pixel stores is BitBlt's copy;
// anything that would make the copy differ (a clip, a moved origin, another
// size or pixel format) refuses the exchange.
TEST(GfxDirectRaster, ExchangedPixelsAreTheCopy) {
  TBitmap source(60, 40), target(60, 40);
  std::mt19937 random(3);
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 60; ++x) source.Canvas()->SetPixels(x, y, static_cast<TColor>(random() & 0xFFFFFF));
  TBitmap copy(60, 40);
  copy.Canvas()->BitBlt(0, 0, 60, 40, source.Canvas(), 0, 0, SRCCOPY);
  target.Canvas()->Pixels(1, 1);  // a painter may be open on either side
  target.Canvas()->Brush()->SetColor(clRed);
  target.Canvas()->FillRect(Rect(0, 0, 60, 40));
  int changes = 0;
  target.Canvas()->OnChange = [&](TObject*) { ++changes; };  // as a BitBlt tells
  ASSERT_TRUE(GfxExchangePixels(target.Canvas(), source.Canvas()));
  EXPECT_EQ(Differing(target, copy), 0);
  EXPECT_EQ(source.Canvas()->Pixels(30, 20), clRed);  // the target's old pixels
  EXPECT_GE(changes, 1);
  // Both still draw.
  source.Canvas()->Pixels(0, 0);
  target.Canvas()->Brush()->SetColor(clLime);
  target.Canvas()->FillRect(Rect(0, 0, 1, 1));
  EXPECT_EQ(target.Canvas()->Pixels(0, 0), clLime);

  TBitmap other(60, 41), wide(60, 40), clipped(60, 40), moved(60, 40);
  wide.SetPixelFormat(pf32bit);
  HRGN r = CreateRectRgn(0, 0, 30, 40);
  clipped.Canvas()->SelectClipRgn(r);
  DeleteObject(r);
  moved.Canvas()->SetWindowOrgEx(1, 0);
  for (TBitmap* refused : {&other, &wide, &clipped, &moved}) {
    const TColor before = refused->Canvas()->Pixels(5, 5);
    EXPECT_FALSE(GfxExchangePixels(refused->Canvas(), target.Canvas()));
    EXPECT_EQ(refused->Canvas()->Pixels(5, 5), before);
  }
  EXPECT_FALSE(GfxExchangePixels(target.Canvas(), target.Canvas()));
}

}  // namespace
