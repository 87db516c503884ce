// Pictures put on the canvas: bit-block transfers, alpha blends, gradients
// and graphics drawn whole.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/gfx/canvas_records.h"
#include "platform/gfx/pixelstores.h"
#include "platform/gfx/qt_private.h"

namespace {

// A ternary raster operation from its truth table (bits 16..23 of the code).
inline uint32_t Rop3(uint32_t rop, uint32_t p, uint32_t s, uint32_t d) {
  uint32_t idx = (rop >> 16) & 0xFF, r = 0;
  for (int k = 0; k < 8; ++k)
    if ((idx >> k) & 1) r |= ((k & 4) ? p : ~p) & ((k & 2) ? s : ~s) & ((k & 1) ? d : ~d);
  return r;
}

}  // namespace

namespace {
// The device rectangle of a logical rectangle; mirrored when the mapping or
// the signs of the sizes turn it round.
struct TDevRect {
  QRect R;
  bool MirrorX = false, MirrorY = false;
};
TDevRect MapRect(TCanvasImpl& I, int x, int y, int w, int h) {
  // In floating point: a size from a file may reach past an int's range.
  QPointF a = I.Map(x, y), b = I.Map(static_cast<double>(x) + w, static_cast<double>(y) + h);
  // Held a long way off any device, where a rectangle's size is still an int.
  auto held = [](double v) { return static_cast<int>(std::lround(std::clamp(v, -1e9, 1e9))); };
  TDevRect d;
  int x0 = held(a.x()), x1 = held(b.x());
  int y0 = held(a.y()), y1 = held(b.y());
  d.MirrorX = x1 < x0;
  d.MirrorY = y1 < y0;
  d.R = QRect(std::min(x0, x1), std::min(y0, y1), std::abs(x1 - x0), std::abs(y1 - y0));
  return d;
}

// Pixels of a canvas's surface (raster canvases only).
const QImage* SourceImage(TCanvas* c) { return c ? c->Impl()->Image() : nullptr; }

QImage CopyRegion(const QImage& src, const QRect& r) {
  QImage out = GfxNewImage(r.size(), QImage::Format_ARGB32);
  out.fill(0xFF000000u);
  QImage s = src.format() == QImage::Format_ARGB32 ? src : src.convertToFormat(QImage::Format_ARGB32);
  QRect in = r.intersected(s.rect());
  for (int y = in.top(); y <= in.bottom(); ++y) {
    const QRgb* sp = reinterpret_cast<const QRgb*>(s.constScanLine(y));
    QRgb* dp = reinterpret_cast<QRgb*>(out.scanLine(y - r.top()));
    for (int x = in.left(); x <= in.right(); ++x) dp[x - r.left()] = sp[x];
  }
  return out;
}
// The pixels `shown` (relative to the picture's top left) of src scaled to
// size, without the rest: the source drawn through a scaling painter, as
// QImage::scaled draws it.
QImage ScaledPart(const QImage& src, QSize size, const QRect& shown) {
  QImage out = GfxNewImage(shown.size(), src.format());
  out.fill(0);
  QPainter p(&out);
  p.setTransform(QTransform::fromScale(static_cast<double>(size.width()) / src.width(),
                                       static_cast<double>(size.height()) / src.height()) *
                 QTransform::fromTranslate(-shown.x(), -shown.y()));
  p.drawImage(QPoint(0, 0), src);
  return out;
}
}  // namespace

// A plain copy between opaque images of one size whose destination is all
// visible is the source's rows as they are: no intermediate images (a chart
// pass ends with such a copy of its whole buffer).
bool TCanvasImpl::CopyRowsDirectly(const QImage& src, const QRect& srcRect, const TRect& d, uint32_t rop,
                                   int constAlpha, bool srcAlpha) {
  if (constAlpha >= 0 || srcAlpha || (rop & 0x00FF0000u) != (SRCCOPY & 0x00FF0000u)) return false;
  if (d.Width() <= 0 || d.Height() <= 0 || src.format() != QImage::Format_RGB32) return false;
  QImage* img = Image();
  if (!img || img->format() != QImage::Format_RGB32 || img->constBits() == src.constBits()) return false;
  const TDevRect dr = MapRect(*this, d.Left, d.Top, d.Width(), d.Height());
  if (dr.MirrorX || dr.MirrorY || dr.R.size() != srcRect.size() || !src.rect().contains(srcRect) ||
      !img->rect().contains(dr.R))
    return false;
  const TPixelClip clip(*this, img);
  if (!clip.Holds(dr.R.left(), dr.R.top(), dr.R.right(), dr.R.bottom())) return false;
  const size_t bytes = static_cast<size_t>(dr.R.width()) * 4;
  for (int y = 0; y < dr.R.height(); ++y)
    std::memcpy(img->scanLine(dr.R.top() + y) + static_cast<size_t>(dr.R.left()) * 4,
                src.constScanLine(srcRect.top() + y) + static_cast<size_t>(srcRect.left()) * 4, bytes);
  return true;
}

void TCanvasImpl::PutImage(const QImage& src, const QRect& srcRect, const TRect& d, uint32_t rop, int constAlpha,
                           bool srcAlpha) {
  if (d.Width() == 0 || d.Height() == 0) return;
  Route(
      NoFigure, [&] { RecordImage(src, srcRect, d, rop, constAlpha, srcAlpha); },
      [&] { BlitImage(src, srcRect, d, rop, constAlpha, srcAlpha); });
}

void TCanvasImpl::RecordImage(const QImage& src, const QRect& srcRect, const TRect& d, uint32_t rop, int constAlpha,
                              bool srcAlpha) {
  auto image = std::make_shared<QImage>(CopyRegion(src, srcRect));
  if (constAlpha >= 0) TMetaKind<moAlphaImage>::Write(*this, d, rop, constAlpha, srcAlpha, std::move(image));
  else TMetaKind<moImage>::Write(*this, d, rop, constAlpha, srcAlpha, std::move(image));
}

void TCanvasImpl::BlitImage(const QImage& src, const QRect& srcRect, const TRect& d, uint32_t rop, int constAlpha,
                            bool srcAlpha) {
  if (d.Width() == 0 || d.Height() == 0) return;
  if (CopyRowsDirectly(src, srcRect, d, rop, constAlpha, srcAlpha)) return;
  QImage part = CopyRegion(src, srcRect);
  TDevRect dr = MapRect(*this, d.Left, d.Top, d.Width(), d.Height());
  if (dr.R.isEmpty()) return;
  bool mx = dr.MirrorX != (d.Width() < 0), my = dr.MirrorY != (d.Height() < 0);
  if (mx || my) part = part.mirrored(mx, my);
  // Where the picture's pixels go: a picture stretched beyond the device in
  // either direction is scaled only where the device has pixels, so its
  // size costs no more than the device.
  QRect at = dr.R;
  if (part.size() != dr.R.size()) {
    const QRect box = RegionBox();
    if (dr.R.width() > box.width() || dr.R.height() > box.height()) {
      at = dr.R.intersected(box);
      if (at.isEmpty()) return;
      part = ScaledPart(part, dr.R.size(), at.translated(-dr.R.topLeft()));
    } else {
      part = GfxScaledImage(part, dr.R.size());
    }
  }
  QImage* img = Image();
  uint32_t code = rop & 0x00FF0000u;
  bool plainCopy = code == (SRCCOPY & 0x00FF0000u);
  if (!img || plainCopy || constAlpha >= 0 || srcAlpha) {
    QPainter* p = Painter();
    if (!p) return;
    p->save();
    p->resetTransform();
    if (constAlpha >= 0 || srcAlpha) {
      p->setCompositionMode(QPainter::CompositionMode_SourceOver);
      if (constAlpha >= 0) p->setOpacity(constAlpha / 255.0);
      if (!srcAlpha) {
        part = part.convertToFormat(QImage::Format_RGB32);
      } else {
        part.reinterpretAsFormat(QImage::Format_ARGB32_Premultiplied);
      }
    } else {
      p->setCompositionMode(QPainter::CompositionMode_Source);
      if (img && img->format() == QImage::Format_RGB32) part = part.convertToFormat(QImage::Format_RGB32);
    }
    p->drawImage(at.topLeft(), part);
    p->restore();
    PainterStateValid = false;
    return;
  }
  // Any other raster operation, bit by bit: pattern (the brush), source, destination.
  RealizeBrush();
  QImage pat;
  if (!RB.Null && !RB.Solid) pat = RB.QtBrush.textureImage().convertToFormat(QImage::Format_ARGB32);
  // The colour reference is stored blue-green-red; pixels are red-green-blue.
  uint32_t solid = RB.Null ? 0 : (RB.Ref & 0xFF) << 16 | (RB.Ref & 0xFF00) | (RB.Ref >> 16 & 0xFF);
  TPixelClip clip(*this, img);
  for (int y = 0; y < at.height(); ++y) {
    int dy = at.top() + y;
    const QRgb* sp = reinterpret_cast<const QRgb*>(part.constScanLine(y));
    for (int x = 0; x < at.width(); ++x) {
      int dx = at.left() + x;
      if (!clip.Visible(dx, dy)) continue;
      uint32_t pv = solid;
      if (!pat.isNull())
        pv = pat.pixel(((dx - S.BrushOrg.X) % pat.width() + pat.width()) % pat.width(),
                       ((dy - S.BrushOrg.Y) % pat.height() + pat.height()) % pat.height());
      QRgb dv = img->pixel(dx, dy);
      uint32_t r = Rop3(rop, pv & 0xFFFFFF, sp[x] & 0xFFFFFF, dv & 0xFFFFFF) & 0xFFFFFF;
      img->setPixel(dx, dy, r | 0xFF000000u);
    }
  }
}

bool TCanvas::BitBlt(int x, int y, int width, int height, TCanvas* source, int sx, int sy, uint32_t rop) {
  return StretchBlt(x, y, width, height, source, sx, sy, width, height, rop);
}

bool GfxHandOverPixels(TCanvas* target, TCanvas* source) {
  if (!target || !source || source == target) return false;
  auto& I = *target->Impl();
  auto& J = *source->Impl();
  if (I.Kind != ckRaster || J.Kind != ckRaster || !I.Bitmap || !J.Bitmap) return false;
  if (!I.XfIdentity || !J.XfIdentity || I.Bitmap->Format != J.Bitmap->Format) return false;
  QImage& mine = I.Bitmap->Img;
  QImage& theirs = J.Bitmap->Img;
  if (mine.isNull() || mine.format() != QImage::Format_RGB32 || theirs.format() != mine.format() ||
      theirs.size() != mine.size())
    return false;
  if (!TPixelClip(I, &mine).Holds(0, 0, mine.width() - 1, mine.height() - 1)) return false;
  // A recording never gets here (refused above); a path takes no pictures.
  I.Route(
      NoFigure, [] {},
      [&] {
        // No painter may stay open on a store that changes hands or is shared
        // (QImage would copy a store being painted instead of sharing it).
        I.Bitmap->FlushCanvas();
        J.Bitmap->FlushCanvas();
        J.Bitmap->Spare = std::move(mine);
        // The target shares the source's store; the first write to either copies it.
        mine = theirs;
        I.Bitmap->Packed4Valid = false;
      });
  return true;
}

bool TCanvas::StretchBlt(int x, int y, int width, int height, TCanvas* source, int sx, int sy, int sw, int sh,
                         uint32_t rop) {
  auto& I = *FImpl;
  uint32_t idx = (rop >> 16) & 0xFF;
  // The truth table depends on the source unless the entries that differ only
  // in the source bit (bit 1 of the index) agree.
  bool needsSource = ((idx >> 2) & 0x33) != (idx & 0x33);
  QImage empty;
  QRect srcRect;
  const QImage* src = nullptr;
  if (needsSource) {
    src = SourceImage(source);
    if (!src) return false;
    TDevRect sr = MapRect(*source->Impl(), sx, sy, sw, sh);
    srcRect = sr.R;
    if (sr.MirrorX || sr.MirrorY) {
      QImage part = CopyRegion(*src, srcRect).mirrored(sr.MirrorX, sr.MirrorY);
      I.PutImage(part, part.rect(), {x, y, x + width, y + height}, rop);
      return true;
    }
  } else {
    // No source pixel is read: one black pixel stretched over the
    // destination stands for any size of source.
    empty = GfxNewImage(1, 1, QImage::Format_ARGB32);
    empty.fill(0xFF000000u);
    src = &empty;
    srcRect = empty.rect();
  }
  I.PutImage(*src, srcRect, {x, y, x + width, y + height}, rop);
  return true;
}

bool TCanvas::PatBlt(int x, int y, int width, int height, uint32_t rop) {
  return StretchBlt(x, y, width, height, nullptr, 0, 0, width, height, rop);
}

bool TCanvas::AlphaBlend(int x, int y, int width, int height, TCanvas* source, int sx, int sy, int sw, int sh,
                         TBlendFunction blend) {
  auto& I = *FImpl;
  const QImage* src = SourceImage(source);
  if (!src || width <= 0 || height <= 0 || sw <= 0 || sh <= 0) return false;
  TDevRect sr = MapRect(*source->Impl(), sx, sy, sw, sh);
  I.PutImage(*src, sr.R, {x, y, x + width, y + height}, SRCCOPY, blend.SourceConstantAlpha,
             (blend.AlphaFormat & AC_SRC_ALPHA) != 0);
  return true;
}

namespace {
// A gradient's size held to what MapRect takes.
constexpr int64_t kHeld = 1'000'000'000;
bool FillGradient(TCanvasImpl& I, const TTriVertex* v, const TGradientRect* rects, int rectCount, unsigned mode) {
  QPainter* p = I.Painter();
  if (!p) return false;
  p->save();
  p->resetTransform();
  p->setCompositionMode(QPainter::CompositionMode_SourceOver);
  for (int k = 0; k < rectCount; ++k) {
    const TTriVertex& a = v[rects[k].UpperLeft];
    const TTriVertex& b = v[rects[k].LowerRight];
    TDevRect dr = MapRect(I, a.x, a.y, static_cast<int>(std::clamp<int64_t>(int64_t{b.x} - a.x, -kHeld, kHeld)),
                          static_cast<int>(std::clamp<int64_t>(int64_t{b.y} - a.y, -kHeld, kHeld)));
    bool horiz = mode == GRADIENT_FILL_RECT_H;
    bool flip = horiz ? (dr.MirrorX != (b.x < a.x)) : (dr.MirrorY != (b.y < a.y));
    const TTriVertex& c0 = flip ? b : a;
    const TTriVertex& c1 = flip ? a : b;
    int n = horiz ? dr.R.width() : dr.R.height();
    // Only the steps that meet the device: a gradient far larger than the
    // device costs no more than the device.
    const QRect box = I.RegionBox();
    const int first = horiz ? box.left() - dr.R.left() : box.top() - dr.R.top();
    const int last = horiz ? box.right() - dr.R.left() : box.bottom() - dr.R.top();
    for (int i = std::max(0, first), end = std::min(n, last + 1); i < end; ++i) {
      auto mix = [&](uint16_t s, uint16_t e) {
        long long val = s + (static_cast<long long>(e) - s) * i / std::max(1, n);
        // Vertex colours are 16 bits a channel; the top byte is the pixel's.
        return static_cast<int>(val >> 8);
      };
      QColor col(mix(c0.Red, c1.Red), mix(c0.Green, c1.Green), mix(c0.Blue, c1.Blue));
      if (horiz) p->fillRect(QRect(dr.R.left() + i, dr.R.top(), 1, dr.R.height()), col);
      else p->fillRect(QRect(dr.R.left(), dr.R.top() + i, dr.R.width(), 1), col);
    }
  }
  p->restore();
  I.PainterStateValid = false;
  return true;
}
}  // namespace

bool TCanvas::GradientFill(const TTriVertex* v, int vertexCount, const TGradientRect* rects, int rectCount,
                           unsigned mode) {
  auto& I = *FImpl;
  if (!v || !rects || (mode != GRADIENT_FILL_RECT_H && mode != GRADIENT_FILL_RECT_V)) return false;
  for (int k = 0; k < rectCount; ++k) {
    if (rects[k].UpperLeft >= static_cast<unsigned>(vertexCount) ||
        rects[k].LowerRight >= static_cast<unsigned>(vertexCount))
      return false;
  }
  return I.Route(
      NoFigure,
      [&] {
        TMetaKind<moGradient>::Write(I, v, rects, rectCount, mode);
        return true;
      },
      [&] { return FillGradient(I, v, rects, rectCount, mode); });
}

void TCanvas::Draw(int x, int y, TGraphic* graphic) {
  if (!graphic || graphic->Empty()) return;
  graphic->Draw(this, {x, y, x + graphic->Width(), y + graphic->Height()});
}

void TCanvas::StretchDraw(const TRect& r, TGraphic* graphic) {
  if (!graphic || graphic->Empty()) return;
  graphic->Draw(this, r);
}

void TCanvas::CopyRect(const TRect& dest, TCanvas* source, const TRect& sourceRect) {
  StretchBlt(dest.Left, dest.Top, dest.Width(), dest.Height(), source, sourceRect.Left, sourceRect.Top,
             sourceRect.Width(), sourceRect.Height(), FCopyMode);
}
