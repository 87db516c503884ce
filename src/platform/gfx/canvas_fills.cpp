// The canvas's rectangle fills and frames, single pixels and flood fills.
#include <algorithm>

#include "platform/gfx/canvas_records.h"

// Fills and frames rectangles with the brush, inverts focus outlines, reads and writes single
// pixels and floods areas. The drawing calls hand Route two actions, one that writes a metafile
// record and one that draws; a flood's record action is empty, and ReadPixel bypasses Route. Brush
// work calls RealizeBrush before it looks at RB, which may be stale until then. Code that touches
// the image directly must map points to device pixels and test the clip itself, while the painter
// does both.
void TCanvas::FillRect(const TRect& r) {
  auto& I = *FImpl;
  if (r.IsEmpty()) return;
  I.Route(
      NoFigure, [&] { TMetaKind<moFillRect>::Write(I, r); },
      [&] {
        I.RealizeBrush();
        // An opaque colour over an opaque picture: the painter's source-over is a copy.
        if (I.RB.Null || I.FillSolidRect(r.Left, r.Top, r.Right, r.Bottom, true)) return;
        if (QPainter* p = I.Painter()) {
          p->setCompositionMode(QPainter::CompositionMode_SourceOver);
          QPainterPath path;
          path.addRect(QRectF(r.Left, r.Top, r.Width(), r.Height()));
          p->fillPath(path, I.RB.QtBrush);
        }
      });
}

// The frame is drawn with the brush, not the pen, and is one logical unit thick.
void TCanvas::FrameRect(const TRect& r) {
  auto& I = *FImpl;
  if (r.IsEmpty()) return;
  I.Route(
      NoFigure, [&] { TMetaKind<moFrameRect>::Write(I, r); },
      [&] {
        I.RealizeBrush();
        if (I.RB.Null) return;
        if (QPainter* p = I.Painter()) {
          p->setCompositionMode(QPainter::CompositionMode_SourceOver);
          QPainterPath path;
          path.addRect(QRectF(r.Left, r.Top, r.Width(), r.Height()));
          // With odd-even filling the inner rectangle becomes a hole: 10 by 5 less 8 by 3 leaves a
          // ring of 26. At a width or height of 2 or less no inside remains, so the whole
          // rectangle is filled.
          if (r.Width() > 2 && r.Height() > 2)
            path.addRect(QRectF(r.Left + 1, r.Top + 1, r.Width() - 2, r.Height() - 2));
          path.setFillRule(Qt::OddEvenFill);
          p->fillPath(path, I.RB.QtBrush);
        }
      });
}

// Inverts every second pixel of the outline, so a second call with the same rectangle, mapping and
// clip restores the picture. Without a raster image nothing is drawn.
void TCanvas::DrawFocusRect(const TRect& r) {
  auto& I = *FImpl;
  if (r.IsEmpty()) return;
  I.Route(
      NoFigure, [&] { TMetaKind<moFocusRect>::Write(I, r); },
      [&] {
        QImage* img = I.Image();
        if (!img) return;
        TPoint a = I.MapPt(r.Left, r.Top), b = I.MapPt(r.Right, r.Bottom);
        // The mapping may mirror the corners, so they are sorted first; right and bottom are
        // exclusive, hence the minus one.
        int l = std::min(a.X, b.X), rr = std::max(a.X, b.X) - 1, t = std::min(a.Y, b.Y), bb = std::max(a.Y, b.Y) - 1;
        TPixelClip clip(I, img);
        auto flip = [&](int x, int y) {
          if (((x + y) & 1) == 0 && clip.Visible(x, y)) I.PlotPixel(img, x, y, 0, R2_NOT);
        };
        for (int x = l; x <= rr; ++x) {
          flip(x, t);
          // In an outline one row high a second flip would undo the first.
          if (bb != t) flip(x, bb);
        }
        // Leaves out the top and bottom rows, whose corners are already flipped.
        for (int y = t + 1; y < bb; ++y) {
          flip(l, y);
          if (rr != l) flip(rr, y);
        }
      });
}

TColor TCanvas::ReadPixel(int x, int y) const {
  auto& I = *FImpl;
  QImage* img = I.Image();
  if (!img) return CLR_INVALID;
  TPoint d = I.MapPt(x, y);
  if (!I.PixelVisible(d.X, d.Y, img)) return CLR_INVALID;
  QRgb c = img->pixel(d.X, d.Y);
  return static_cast<TColor>(RGB(qRed(c), qGreen(c), qBlue(c)));
}

TColor TCanvas::WritePixel(int x, int y, TColor color) {
  auto& I = *FImpl;
  I.Route(
      NoFigure, [&] { TMetaKind<moPixel>::Write(I, x, y, color); },
      [&] {
        QImage* img = I.Image();
        if (!img) {
          if (QPainter* p = I.Painter()) {
            p->setCompositionMode(QPainter::CompositionMode_SourceOver);
            p->fillRect(QRectF(x, y, 1, 1), QColor(GfxRgb(color)));
          }
          return;
        }
        TPoint d = I.MapPt(x, y);
        if (I.PixelVisible(d.X, d.Y, img)) I.PlotPixel(img, d.X, d.Y, GfxRgb(color), R2_COPYPEN);
      });
  // The resolved colour is returned even if the pixel was clipped away.
  return static_cast<TColor>(ColorToRGB(color));
}

namespace {
// Floods in device pixels: with surface set it spreads over pixels equal to the colour, otherwise
// up to a border of that colour. The area is found completely before painting starts, so new
// pixels can't affect the matching.
void FillArea(TCanvasImpl& I, int x, int y, TColor color, bool surface) {
  QImage* img = I.Image();
  if (!img) return;
  TPoint d = I.MapPt(x, y);
  if (!I.PixelVisible(d.X, d.Y, img)) return;
  I.RealizeBrush();
  if (I.RB.Null) return;
  QRgb key = GfxRgb(color) & 0xFFFFFF;
  const int W = img->width(), H = img->height();
  std::vector<uint8_t> mask(static_cast<size_t>(W) * static_cast<size_t>(H), 0);
  auto match = [&](int px, int py) {
    QRgb c = img->pixel(px, py) & 0xFFFFFF;
    return surface ? c == key : c != key;
  };
  TPixelClip clip(I, img);
  std::vector<TPoint> stack{d};
  while (!stack.empty()) {
    TPoint p = stack.back();
    stack.pop_back();
    // Neighbours are pushed unchecked, so this test must come before the mask is indexed.
    if (p.X < 0 || p.Y < 0 || p.X >= W || p.Y >= H) continue;
    uint8_t& m = mask[static_cast<size_t>(p.Y) * static_cast<size_t>(W) + static_cast<size_t>(p.X)];
    if (m || !match(p.X, p.Y) || !clip.Visible(p.X, p.Y)) continue;
    m = 1;
    stack.push_back({p.X + 1, p.Y});
    stack.push_back({p.X - 1, p.Y});
    stack.push_back({p.X, p.Y + 1});
    stack.push_back({p.X, p.Y - 1});
  }
  std::vector<QRect> rects;
  for (int py = 0; py < H; ++py) {
    int run = -1;
    // Runs one step past the row to close a run at the right edge: with W = 8 and columns 5 to 7
    // marked, px = 8 adds a run of 3.
    for (int px = 0; px <= W; ++px) {
      bool in = px < W && mask[static_cast<size_t>(py) * static_cast<size_t>(W) + static_cast<size_t>(px)];
      if (in && run < 0) run = px;
      if (!in && run >= 0) {
        rects.emplace_back(run, py, px - run, 1);
        run = -1;
      }
    }
  }
  if (!rects.empty()) {
    QRegion rgn;
    // setRects needs sorted rectangles that don't overlap, which the row by row scan yields.
    rgn.setRects(rects.data(), static_cast<int>(rects.size()));
    if (QPainter* p = I.Painter()) {
      p->save();
      p->resetTransform();
      p->setClipRegion(rgn, Qt::IntersectClip);
      p->setCompositionMode(QPainter::CompositionMode_SourceOver);
      QBrush br = I.RB.QtBrush;
      // RealizeBrush's transform cancels the mapping; with the painter's transform reset, only the
      // brush origin must remain.
      br.setTransform(QTransform::fromTranslate(I.S.BrushOrg.X, I.S.BrushOrg.Y));
      p->fillRect(rgn.boundingRect(), br);
      p->restore();
    }
  }
}
}  // namespace

void TCanvas::FloodFill(int x, int y, TColor color, bool surface) {
  auto& I = *FImpl;
  // What a flood fills depends on the pixels there: a recording keeps none.
  I.Route(
      NoFigure, [] {}, [&] { FillArea(I, x, y, color, surface); });
}
