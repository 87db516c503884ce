// Rectangles written straight into 32-bit pixels must be the rectangles the
// painter draws: the same boxes on 24-bit pixels (drawn by the painter) give
// the same picture, with or without a clip region and a moved origin.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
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
// under a clip and a moved origin, whatever the pen's mode (a fill copies its
// colour); frames between them stay frames.
TEST(GfxDirectRaster, FilledRectanglesMatchThePainter) {
  const std::vector<TRect> rects = {{0, 0, 120, 90},  {-20, -10, 200, 150}, {5, 7, 6, 8},      {30, 20, 31, 70},
                                    {-5, 40, 10, 60}, {100, -3, 130, 20},   {50, 80, 70, 100}, {200, 10, 220, 30}};
  for (bool clip : {false, true})
    for (bool moved : {false, true})
      for (bool xorPen : {false, true}) {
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
          if (xorPen) c->Pen()->SetMode(pmXor);
          unsigned colour = 0x102030;
          for (const TRect& r : rects) {
            c->Brush()->SetColor(static_cast<TColor>(colour));
            c->FillRect(r);
            colour = (colour * 2654435761u + 12345u) & 0xFFFFFF;
            c->Brush()->SetColor(static_cast<TColor>(colour));
            c->FrameRect(Rect(r.Left + 2, r.Top + 2, r.Right + 3, r.Bottom + 1));
          }
        }
        EXPECT_EQ(Differing(direct, painted), 0) << "clip " << clip << " moved " << moved << " xor pen " << xorPen;
      }
}

// Horizontal and vertical styled lines take a span routine of their own; it
// must give the pixels of the step-by-step walk (24-bit pixels): every
// style, clear and opaque gaps, all four directions, lines cut by the
// bitmap's edges (the pattern runs on over the pixels cut away) and the
// pattern carried from segment to segment.
TEST(GfxDirectRaster, StraightStyledLinesMatchTheStepByStepWalk) {
  const std::vector<std::vector<TPoint>> paths = {
      {{-13, 10}, {130, 10}, {130, 12}, {-9, 12}},                   // across, both ways, cut at both ends
      {{20, -17}, {20, 100}, {22, 100}, {22, -5}},                   // down and up, cut at both ends
      {{3, 3}, {60, 3}, {60, 70}, {4, 70}, {4, 4}, {5, 4}, {5, 5}},  // a closed round with one-pixel steps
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

void FillRandom(TBitmap& b, unsigned seed) {
  std::mt19937 random(seed);
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x) b.Canvas()->SetPixels(x, y, static_cast<TColor>(random() & 0xFFFFFF));
}

TBitmap* CopyOf(TBitmap& b) {
  auto* copy = new TBitmap(b.Width(), b.Height());
  copy->Canvas()->BitBlt(0, 0, b.Width(), b.Height(), b.Canvas(), 0, 0, SRCCOPY);
  return copy;
}

// Rows and columns in a plain solid pen, and outlined boxes large and small,
// written straight into 32-bit pixels: the pixels of the step-by-step walk
// and of the painter on 24-bit pixels, in all four directions, one pixel
// long and none, cut by the bitmap's edges, under a clip region (which cuts
// some spans and holds others whole) and a moved origin.
TEST(GfxDirectRaster, SolidRowsColumnsAndBoxesMatchTheStepByStepWalk) {
  const std::vector<std::vector<TPoint>> paths = {
      {{-13, 10}, {130, 10}, {130, 12}, {-9, 12}},                   // across, both ways, cut at both ends
      {{20, -17}, {20, 100}, {22, 100}, {22, -5}},                   // down and up, cut at both ends
      {{3, 3}, {60, 3}, {60, 70}, {4, 70}, {4, 4}, {5, 4}, {5, 5}},  // a round with one-pixel steps
      {{40, 40}, {41, 40}, {41, 41}, {90, 41}, {90, 40}, {90, 40}, {117, 40}},
      {{60, 30}, {60, 52}, {61, 50}, {61, 31}, {70, 44}, {70, 44}}};  // columns joined by slanted steps
  const std::vector<TRect> boxes = {{2, 2, 118, 88},  {-20, -10, 200, 150}, {30, 20, 33, 70}, {5, 7, 7, 9},
                                    {-5, 40, 10, 60}, {100, -3, 130, 20},   {50, 80, 70, 100}};
  for (bool clip : {false, true})
    for (bool moved : {false, true}) {
      TBitmap direct(120, 90), walked(120, 90);
      walked.SetPixelFormat(pf24bit);
      for (TBitmap* b : {&direct, &walked}) {
        TCanvas* c = b->Canvas();
        if (moved) c->SetWindowOrgEx(-7, 5);
        if (clip) {
          HRGN r = CreateEllipticRgn(10, 5, 110, 85);
          c->SelectClipRgn(r);
          DeleteObject(r);
        }
        unsigned colour = 0x203040;
        for (const TRect& r : boxes) {
          c->Pen()->SetColor(static_cast<TColor>(colour));
          colour = (colour * 2654435761u + 12345u) & 0xFFFFFF;
          c->Brush()->SetColor(static_cast<TColor>(colour));
          c->Rectangle(r.Left, r.Top, r.Right, r.Bottom);
        }
        c->Pen()->SetColor(clNavy);
        for (const std::vector<TPoint>& p : paths) {
          c->MoveTo(p[0].X, p[0].Y);
          for (size_t i = 1; i < p.size(); ++i) c->LineTo(p[i].X, p[i].Y);
        }
      }
      EXPECT_EQ(Differing(direct, walked), 0) << "clip " << clip << " moved " << moved;
    }
}

// Handing a whole picture over is BitBlt's copy, and afterwards both sides
// read as the picture whatever is drawn into either of them: into the
// target, into the source over all of it (the next picture of a chart's
// buffer) or over part of it, through rows, and over several hand-overs to
// bitmaps that keep their pictures. Anything that would make the copy
// differ (a clip, a moved origin, another size or pixel format) refuses.
TEST(GfxDirectRaster, HandedOverPixelsAreTheCopyOnBothSides) {
  const std::vector<std::pair<const char*, std::function<void(TBitmap & source, TBitmap & target)>>> after = {
      {"target drawn",
       [](TBitmap&, TBitmap& t) {
         t.Canvas()->Brush()->SetColor(clLime);
         t.Canvas()->FillRect(Rect(0, 0, 2, 2));
       }},
      {"target rows written",
       [](TBitmap&, TBitmap& t) { static_cast<uint32_t*>(static_cast<void*>(t.ScanLine(3)))[4] = 0; }},
      {"source covered",
       [](TBitmap& s, TBitmap&) {
         s.Canvas()->Brush()->SetColor(clBlue);
         s.Canvas()->FillRect(Rect(0, 0, 60, 40));
         s.Canvas()->Pen()->SetColor(clYellow);
         s.Canvas()->MoveTo(0, 0);
         s.Canvas()->LineTo(59, 39);
       }},
      {"source drawn in part",
       [](TBitmap& s, TBitmap&) {
         s.Canvas()->Brush()->SetColor(clBlue);
         s.Canvas()->FillRect(Rect(0, 0, 60, 39));
       }},
      {"source rows written",
       [](TBitmap& s, TBitmap&) { static_cast<uint32_t*>(static_cast<void*>(s.ScanLine(3)))[4] = 0; }},
  };
  for (const auto& [what, change] : after) {
    SCOPED_TRACE(what);
    TBitmap source(60, 40), target(60, 40), earlier(60, 40);
    unsigned seed = 3;
    FillRandom(source, seed);
    std::unique_ptr<TBitmap> earlierPicture(CopyOf(source));
    ASSERT_TRUE(GfxHandOverPixels(earlier.Canvas(), source.Canvas()));
    for (int round = 0; round < 3; ++round) {
      SCOPED_TRACE(round);
      // The next picture starts with a fill of all of it, as a chart's does.
      source.Canvas()->Brush()->SetColor(static_cast<TColor>(0x203040 * (round + 1)));
      source.Canvas()->FillRect(Rect(0, 0, 60, 40));
      std::mt19937 random(++seed);
      for (int i = 0; i < 50; ++i)
        source.Canvas()->SetPixels(random() % 60, random() % 40, static_cast<TColor>(random() & 0xFFFFFF));
      std::unique_ptr<TBitmap> picture(CopyOf(source));
      target.Canvas()->Pixels(1, 1);  // a painter may be open on either side
      target.Canvas()->Brush()->SetColor(clRed);
      target.Canvas()->FillRect(Rect(0, 5, 60, 40));
      int changes = 0;
      target.Canvas()->OnChange = [&](TObject*) { ++changes; };  // as a BitBlt tells
      ASSERT_TRUE(GfxHandOverPixels(target.Canvas(), source.Canvas()));
      target.Canvas()->OnChange = nullptr;
      EXPECT_GE(changes, 1);
      EXPECT_EQ(Differing(target, *picture), 0);
      EXPECT_EQ(Differing(source, *picture), 0);
      std::unique_ptr<TBitmap> sourceBefore(CopyOf(source)), targetBefore(CopyOf(target));
      change(source, target);
      const bool sourceChanged = Differing(source, *sourceBefore) > 0,
                 targetChanged = Differing(target, *targetBefore) > 0;
      EXPECT_NE(sourceChanged, targetChanged) << "exactly the side drawn into changes";
      EXPECT_EQ(Differing(earlier, *earlierPicture), 0);
    }
  }

  TBitmap source(60, 40), target(60, 40);
  FillRandom(source, 5);
  TBitmap other(60, 41), wide(60, 40), clipped(60, 40), moved(60, 40);
  wide.SetPixelFormat(pf32bit);
  HRGN r = CreateRectRgn(0, 0, 30, 40);
  clipped.Canvas()->SelectClipRgn(r);
  DeleteObject(r);
  moved.Canvas()->SetWindowOrgEx(1, 0);
  for (TBitmap* refused : {&other, &wide, &clipped, &moved}) {
    const TColor before = refused->Canvas()->Pixels(5, 5);
    EXPECT_FALSE(GfxHandOverPixels(refused->Canvas(), source.Canvas()));
    EXPECT_EQ(refused->Canvas()->Pixels(5, 5), before);
  }
  EXPECT_FALSE(GfxHandOverPixels(source.Canvas(), source.Canvas()));
}

}  // namespace

namespace {

// Texts drawn again and again (a chart's labels on every paint) are stored
// from kept pixels where they lie over one colour; the picture must be the
// painter's, pixel for pixel: the same text at other places, in another
// colour, over another colour or over a line, in another font, size or
// style, changed, clipped in part by a rectangle or the clip region, with an
// opaque background, centred, under a moved origin, and texts too long to
// be kept.
TEST(GfxDirectRaster, TextsKeptAsPixelsAreThePaintersPixels) {
  const std::string longText(300, 'x');
  const std::vector<std::string> texts = {"1,234.5", "Wg|j", "Zürich ÅÉ", "", " ", "0", longText};
  const std::vector<std::function<void(TCanvas*)>> settings = {
      [](TCanvas*) {},
      [](TCanvas* c) { c->Font()->SetColor(clRed); },
      [](TCanvas* c) { c->Font()->SetSize(14); },
      [](TCanvas* c) {
        c->Font()->SetStyle({fsBold, fsItalic});
      },
      [](TCanvas* c) { c->Font()->SetName("DejaVu Serif"); },
      [](TCanvas* c) {
        c->Brush()->SetStyle(bsSolid);
        c->Brush()->SetColor(clYellow);
      },
      [](TCanvas* c) { c->SetTextAlign(TA_CENTER | TA_BASELINE); },
      [](TCanvas* c) { c->SetWindowOrgEx(-3, 2); },
      [](TCanvas* c) {
        HRGN r = CreateRectRgn(0, 0, 150, 300);
        c->SelectClipRgn(r);
        DeleteObject(r);
      },
  };
  auto scene = [&](TCanvas* c) {
    c->Font()->SetName("DejaVu Sans");
    c->Font()->SetSize(9);
    c->Brush()->SetStyle(bsClear);
    c->Pen()->SetColor(clBlue);
    c->MoveTo(0, 200);
    c->LineTo(420, 200);  // a line under some of the texts
    int y = 10;
    for (const auto& set : settings) {
      set(c);
      for (const std::string& text : texts) {
        // The first drawings go through the painter; the later ones are kept.
        for (int round = 0; round < 4; ++round) {
          const int x = 5 + 90 * round + (y % 7);
          if (round == 3) {
            const TRect box = Rect(x + 3, y - 2, x + 30, y + 9);  // cuts the text
            c->TextRect(box, x, y, text);
          } else {
            c->TextOut(x, round == 2 ? 195 : y, text);
          }
        }
        y += 21;
      }
    }
    c->Font()->SetColor(clBlack);
    c->TextOut(300, 100, "1,234.5");
    c->Font()->SetColor(clGreen);  // the same text in another colour
    c->TextOut(300, 120, "1,234.5");
    c->Font()->SetSize(11);  // and in another size
    c->TextOut(300, 140, "1,234.5");
  };
  TBitmap kept(420, 1400), painted(420, 1400);
  for (bool keep : {true, false}) {
    GfxKeepTextPixels(keep);
    TBitmap& b = keep ? kept : painted;
    scene(b.Canvas());
  }
  GfxKeepTextPixels(true);
  EXPECT_EQ(Differing(kept, painted), 0);
}

}  // namespace
