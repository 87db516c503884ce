// The canvas's own rasteriser, in device pixels: single pixels, one-pixel
// lines with their styles, solid boxes, and the fills and strokes it hands
// to QPainter.
#include <QPolygonF>

#include <algorithm>
#include <climits>
#include <cmath>

#include "platform/gfx/canvas_impl.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// n pixels of one colour from p on. A picture's worth is stored past the
// caches: the rows are mostly painted over or handed on, not read back.
void FillPixels(QRgb* p, size_t n, QRgb v) {
#if defined(__SSE2__)
  // Below 64 KiB the streaming stores cost more than they save; the head loop
  // aligns p to the 16 bytes _mm_stream_si128 needs.
  if (n >= 16384) {
    while (n > 0 && reinterpret_cast<uintptr_t>(p) % 16 != 0) {
      *p++ = v;
      --n;
    }
    const __m128i four = _mm_set1_epi32(static_cast<int>(v));
    for (; n >= 4; n -= 4, p += 4) _mm_stream_si128(reinterpret_cast<__m128i*>(p), four);
    _mm_sfence();
  }
#endif
  std::fill(p, p + n, v);
}

// A binary raster operation on one pixel: p is the pen colour, d the destination.
inline uint32_t Rop2(int rop, uint32_t p, uint32_t d) {
  switch (rop) {
    case R2_BLACK: return 0;
    case R2_WHITE: return 0xFFFFFF;
    case R2_NOP: return d;
    case R2_NOT: return ~d;
    case R2_NOTCOPYPEN: return ~p;
    case R2_MERGEPENNOT: return p | ~d;
    case R2_MASKPENNOT: return p & ~d;
    case R2_MERGENOTPEN: return ~p | d;
    case R2_MASKNOTPEN: return ~p & d;
    case R2_MERGEPEN: return p | d;
    case R2_NOTMERGEPEN: return ~(p | d);
    case R2_MASKPEN: return p & d;
    case R2_NOTMASKPEN: return ~(p & d);
    case R2_XORPEN: return p ^ d;
    case R2_NOTXORPEN: return ~(p ^ d);
    default: return p;
  }
}

bool Is32(QImage::Format f) {
  return f == QImage::Format_RGB32 || f == QImage::Format_ARGB32 || f == QImage::Format_ARGB32_Premultiplied;
}

}  // namespace

void TCanvasImpl::PlotPixel(QImage* img, int x, int y, QRgb color, int rop) {
  if (Is32(img->format())) {
    QRgb* px = reinterpret_cast<QRgb*>(img->scanLine(y)) + x;
    uint32_t p = color & 0xFFFFFF, d = *px & 0xFFFFFF;
    // Premultiplied pixels cannot keep colour under no alpha: what a pen
    // touches there turns opaque, as on a surface without alpha.
    const bool opaque = img->format() != QImage::Format_ARGB32 || rop == R2_COPYPEN;
    uint32_t a = opaque ? 0xFF000000u : (*px & 0xFF000000u);
    *px = (Rop2(rop, p, d) & 0xFFFFFF) | a;
  } else {
    QRgb d = img->pixel(x, y);
    img->setPixel(x, y, (Rop2(rop, color & 0xFFFFFF, d & 0xFFFFFF) & 0xFFFFFF) | 0xFF000000u);
  }
}

namespace {

// floor(a / b) and ceil(a / b) for b > 0.
long long FloorDiv(long long a, long long b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
long long CeilDiv(long long a, long long b) { return -FloorDiv(-a, b); }

// The pixels of a one-pixel line from (x0, y0) towards (x1, y1), the end
// point left out: Bresenham's steps 0 .. n - 1 along the longer side, of
// which Clip keeps those inside a rectangle. Step i moves ceil((i * minor -
// n / 2) / n) pixels along the shorter side, so that the walk can start
// anywhere with the same pixels. (A line longer than 2^31 pixels, whose
// products would overflow, is walked whole.)
class TLineSteps {
public:
  TLineSteps(int x0, int y0, int x1, int y1) {
    const long long dx = std::abs(static_cast<long long>(x1) - x0), dy = std::abs(static_cast<long long>(y1) - y0);
    FXMajor = dx >= dy;
    FN = std::max(dx, dy);
    FM = std::min(dx, dy);
    FA0 = FXMajor ? x0 : y0;
    FB0 = FXMajor ? y0 : x0;
    FSa = (FXMajor ? x1 > x0 : y1 > y0) ? 1 : -1;
    FSb = (FXMajor ? y1 > y0 : x1 > x0) ? 1 : -1;
    First = 0;
    Last = FN - 1;
  }
  long long Steps() const { return FN; }
  // A horizontal or vertical line: every step moves along the major axis only.
  bool Straight() const { return FM == 0; }
  bool XMajor() const { return FXMajor; }
  int MajorStep() const { return FSa; }
  bool Empty() const { return First > Last; }
  bool Huge() const { return FN > INT_MAX; }
  // Keeps the steps whose pixels lie in [l, r] x [t, b].
  void Clip(int l, int t, int r, int b) {
    if (Huge()) return;
    const long long amin = FXMajor ? l : t, amax = FXMajor ? r : b;
    const long long bmin = FXMajor ? t : l, bmax = FXMajor ? b : r;
    if (FSa > 0) {
      First = std::max(First, amin - FA0);
      Last = std::min(Last, amax - FA0);
    } else {
      First = std::max(First, FA0 - amax);
      Last = std::min(Last, FA0 - amin);
    }
    // steps along the shorter side: at least lo, at most hi
    const long long lo = FSb > 0 ? bmin - FB0 : FB0 - bmax, hi = FSb > 0 ? bmax - FB0 : FB0 - bmin;
    const long long h = FN / 2;
    if (FM == 0) {
      if (lo > 0 || hi < 0) Last = First - 1;
    } else {
      First = std::max(First, CeilDiv(lo * FN + h - FN + 1, FM));
      Last = std::min(Last, FloorDiv(hi * FN + h, FM));
    }
  }
  TPoint At(long long i) const {
    const long long a = FA0 + FSa * i, b = FB0 + FSb * Minor(i);
    return FXMajor ? TPoint{static_cast<int>(a), static_cast<int>(b)}
                   : TPoint{static_cast<int>(b), static_cast<int>(a)};
  }
  // f(x, y) for the steps First .. Last.
  template <class F>
  void Walk(F&& f) const {
    if (Empty()) return;
    const long long k = Minor(First);
    int a = static_cast<int>(FA0 + FSa * First), b = static_cast<int>(FB0 + FSb * k);
    long long err = FN / 2 - First * FM + k * FN;
    const long long n = FN, m = FM;
    const int sa = FSa, sb = FSb;
    for (long long i = First; i <= Last; ++i) {
      if (FXMajor) f(a, b);
      else f(b, a);
      a += sa;
      err -= m;
      if (err < 0) {
        b += sb;
        err += n;
      }
    }
  }
  long long First, Last;

private:
  // No division for a straight line: its minor step is always 0.
  long long Minor(long long i) const { return FM == 0 ? 0 : FloorDiv(i * FM - FN / 2 + FN - 1, FN); }
  bool FXMajor;
  long long FN, FM, FA0, FB0;
  int FSa, FSb;
};

// Where a cosmetic pen is in its on/off pattern, pixel by pixel (the runs
// may include empty ones; their sum is not zero).
class TPatternWalk {
public:
  TPatternWalk(const std::vector<int>& runs, int phase) : FRuns(runs.data()), FCount(runs.size()), FLeft(-phase) {
    // Pixels left in the run: the phase walked off the first runs.
    while (FLeft + FRuns[FRun] <= 0) {
      FLeft += FRuns[FRun];
      Next();
    }
    FLeft += FRuns[FRun];
  }
  bool On() const { return FRun % 2 == 0; }
  void Step() {
    if (--FLeft > 0) return;
    do {
      Next();
      FLeft = FRuns[FRun];
    } while (FLeft <= 0);
  }

private:
  void Next() {
    if (++FRun == FCount) FRun = 0;
  }
  const int* FRuns;
  size_t FCount;
  int FLeft;
  size_t FRun = 0;
};

}  // namespace

void TCanvasImpl::RasterLine(int x0, int y0, int x1, int y1) {
  QImage* img = Image();
  if (!img || img->isNull()) return;
  TLineSteps line(x0, y0, x1, y1);
  if (line.Empty()) return;
  // The pattern runs on over pixels that are clipped away.
  int period = 0;
  for (int v : RP.Pattern) period += v;
  const int phase = period > 0 ? PatternPos % period : 0;
  // PatternPos carries the phase on to the next segment of a polyline, so a
  // dash bends round a corner instead of starting afresh.
  if (period > 0) PatternPos = static_cast<int>((phase + line.Steps()) % period);

  TPixelClip clip(*this, img);
  line.Clip(clip.Left(), clip.Top(), clip.Right(), clip.Bottom());
  if (line.Empty()) return;
  // The pixels left lie in the box of the first and the last one: no test
  // per pixel when the clip holds that box.
  bool whole = false;
  if (!line.Huge()) {
    const TPoint p = line.At(line.First), q = line.At(line.Last);
    whole = clip.Holds(std::min(p.X, q.X), std::min(p.Y, q.Y), std::max(p.X, q.X), std::max(p.Y, q.Y));
  }
  const int rop = S.Rop2;
  if (period == 0 && rop == R2_COPYPEN && Is32(img->format())) {
    uchar* bits = img->bits();
    const qsizetype bpl = img->bytesPerLine();
    const QRgb v = RP.Color | 0xFF000000u;
    auto put = [&](int x, int y) { reinterpret_cast<QRgb*>(bits + y * bpl)[x] = v; };
    if (whole && line.Straight()) {
      // A row or column of pixels (a plot's per-column spans, the axes).
      const TPoint p = line.At(line.First);
      QRgb* px = reinterpret_cast<QRgb*>(bits + p.Y * bpl) + p.X;
      const long long n = line.Last - line.First + 1;
      if (line.XMajor()) {
        QRgb* from = line.MajorStep() > 0 ? px : px - (n - 1);
        std::fill(from, from + n, v);
      } else {
        const qsizetype step = line.MajorStep() * (bpl / 4);
        for (long long i = 0; i < n; ++i, px += step) *px = v;
      }
    } else if (whole) {
      line.Walk(put);
    } else {
      line.Walk([&](int x, int y) {
        if (clip.Visible(x, y)) put(x, y);
      });
    }
    return;
  }
  const QRgb pc = RP.Color;
  // PlotPixel with the image's format and rows looked up once per line
  // (dotted grid lines are drawn pixel by pixel).
  const bool direct = Is32(img->format());
  uchar* bits = direct ? img->bits() : nullptr;
  const qsizetype bpl = img->bytesPerLine();
  const bool opaque = img->format() != QImage::Format_ARGB32 || rop == R2_COPYPEN;
  const bool copy = direct && opaque && rop == R2_COPYPEN;
  auto plot = [&](int x, int y, QRgb color) {
    if (copy) {
      reinterpret_cast<QRgb*>(bits + y * bpl)[x] = color | 0xFF000000u;
      return;
    }
    if (!direct) {
      PlotPixel(img, x, y, color, rop);
      return;
    }
    QRgb* px = reinterpret_cast<QRgb*>(bits + y * bpl) + x;
    const uint32_t a = opaque ? 0xFF000000u : (*px & 0xFF000000u);
    *px = (Rop2(rop, color & 0xFFFFFF, *px & 0xFFFFFF) & 0xFFFFFF) | a;
  };
  if (period == 0) {
    line.Walk([&](int x, int y) {
      if (whole || clip.Visible(x, y)) plot(x, y, pc);
    });
    return;
  }
  const bool opaqueGaps = S.BkMode == OPAQUE;
  const QRgb bc = GfxRgb(S.BkColor);
  TPatternWalk pattern(RP.Pattern, static_cast<int>((phase + line.First) % period));
  // 64 bounds the onAt table below; longer or negative runs take the general walk.
  if (copy && whole && line.Straight() && period <= 64 &&
      std::all_of(RP.Pattern.begin(), RP.Pattern.end(), [](int v) { return v >= 0; })) {
    // Dotted grid lines: the pattern laid out pixel by pixel once, then the
    // line walked as a span of the row or column.
    uint8_t onAt[64];
    int k = 0;
    for (size_t run = 0; run < RP.Pattern.size(); ++run)
      for (int i = 0; i < RP.Pattern[run]; ++i) onAt[k++] = run % 2 == 0;
    const QRgb on = pc | 0xFF000000u, off = bc | 0xFF000000u;
    const TPoint p = line.At(line.First);
    QRgb* px = reinterpret_cast<QRgb*>(bits + p.Y * bpl) + p.X;
    const qsizetype step = line.XMajor() ? line.MajorStep() : line.MajorStep() * (bpl / 4);
    int at = static_cast<int>((phase + line.First) % period);
    for (long long i = line.First; i <= line.Last; ++i, px += step) {
      if (onAt[at]) *px = on;
      else if (opaqueGaps) *px = off;
      if (++at == period) at = 0;
    }
    return;
  }
  if (copy && whole) {
    // Dotted grid lines: the pixels stored straight, no test per pixel.
    const QRgb on = pc | 0xFF000000u, off = bc | 0xFF000000u;
    line.Walk([&](int x, int y) {
      QRgb* px = reinterpret_cast<QRgb*>(bits + y * bpl) + x;
      if (pattern.On()) *px = on;
      else if (opaqueGaps) *px = off;
      pattern.Step();
    });
    return;
  }
  line.Walk([&](int x, int y) {
    const bool on = pattern.On();
    pattern.Step();
    if ((on || opaqueGaps) && (whole || clip.Visible(x, y))) plot(x, y, on ? pc : bc);
  });
}

void TCanvasImpl::CosmeticPolyline(const std::vector<TPoint>& logical, bool closed) {
  if (logical.size() < 2 || RopSkips()) return;
  if (Kind == ckRaster) {
    std::vector<TPoint> d(logical.size());
    for (size_t i = 0; i < logical.size(); ++i) d[i] = MapPt(logical[i].X, logical[i].Y);
    for (size_t i = 0; i + 1 < d.size(); ++i) RasterLine(d[i].X, d[i].Y, d[i + 1].X, d[i + 1].Y);
    if (closed) RasterLine(d.back().X, d.back().Y, d.front().X, d.front().Y);
    return;
  }
  QPainter* p = Painter();
  if (!p) return;
  QPolygonF poly;
  for (const TPoint& pt : logical) poly << QPointF(pt.X, pt.Y);
  if (closed) poly << poly.front();
  p->setPen(RP.QtPen);
  p->setBrush(Qt::NoBrush);
  p->setBackgroundMode(S.BkMode == OPAQUE ? Qt::OpaqueMode : Qt::TransparentMode);
  p->setBackground(QColor(GfxRgb(S.BkColor)));
  SetComposition(p, S.Rop2);
  p->drawPolyline(poly);
}

// The pixels [l, r) x [t, b) in a solid brush, written straight into an
// opaque image: the pixels the painter would fill for that rectangle (small
// boxes such as series pointers are drawn by the thousand). False when the
// painter must do it.
bool TCanvasImpl::FillSolidRect(int l, int t, int r, int b, bool anyRop) {
  if (Kind != ckRaster || (!anyRop && S.Rop2 != R2_COPYPEN) || !XfTranslateOnly) return false;
  RealizeBrush();
  if (RB.Null) return true;
  if (!RB.Solid) return false;
  QImage* img = Image();
  if (!img || img->format() != QImage::Format_RGB32) return false;
  const TPoint a = MapPt(l, t), c = MapPt(r, b);
  const TPixelClip clip(*this, img);
  const int x0 = std::max(a.X, clip.Left()), x1 = std::min(c.X - 1, clip.Right());
  const int y0 = std::max(a.Y, clip.Top()), y1 = std::min(c.Y - 1, clip.Bottom());
  if (x0 > x1 || y0 > y1) return true;
  const bool whole = clip.Holds(x0, y0, x1, y1);
  const QRgb v = RB.QtBrush.color().rgb() | 0xFF000000u;
  if (whole && Bitmap && x0 == 0 && y0 == 0 && x1 == img->width() - 1 && y1 == img->height() - 1)
    Bitmap->WillCoverAll();
  uchar* bits = img->bits();
  const qsizetype bpl = img->bytesPerLine();
  if (whole && x0 == 0 && x1 == img->width() - 1 && bpl == qsizetype{4} * img->width()) {
    FillPixels(reinterpret_cast<QRgb*>(bits + y0 * bpl),
               static_cast<size_t>(y1 - y0 + 1) * static_cast<size_t>(img->width()), v);
    return true;
  }
  for (int y = y0; y <= y1; ++y) {
    QRgb* row = reinterpret_cast<QRgb*>(bits + y * bpl);
    if (whole) {
      FillPixels(row + x0, static_cast<size_t>(x1 - x0 + 1), v);
      continue;
    }
    for (int x = x0; x <= x1; ++x)
      if (clip.Visible(x, y)) row[x] = v;
  }
  return true;
}

// The border pixels of [l, r) x [t, b) in a plain one-pixel pen: what the
// four lines of the closed outline cover (each line leaves out its end, the
// next one starts there).
bool TCanvasImpl::FrameSolidRect(int l, int t, int r, int b) {
  if (Kind != ckRaster || S.Rop2 != R2_COPYPEN || !XfTranslateOnly) return false;
  RealizePen();
  if (RP.Null || !RP.Cosmetic || !RP.Pattern.empty()) return false;
  QImage* img = Image();
  if (!img || img->format() != QImage::Format_RGB32) return false;
  const TPoint a = MapPt(l, t), c = MapPt(r, b);
  const int L = a.X, T = a.Y, R = c.X - 1, B = c.Y - 1;
  if (L == R && T == B) return true;  // four lines of no length
  const TPixelClip clip(*this, img);
  const bool whole = clip.Holds(L, T, R, B);
  const QRgb v = RP.Color | 0xFF000000u;
  uchar* bits = img->bits();
  const qsizetype bpl = img->bytesPerLine();
  auto put = [&](int x, int y) {
    if (whole || clip.Visible(x, y)) reinterpret_cast<QRgb*>(bits + y * bpl)[x] = v;
  };
  // Along the clip's box only: a frame far larger than the device costs no
  // more than the device.
  for (int x = std::max(L, clip.Left()), last = std::min(R, clip.Right()); x <= last; ++x) {
    put(x, T);
    if (B != T) put(x, B);
  }
  for (int y = std::max(T + 1, clip.Top()), last = std::min(B - 1, clip.Bottom()); y <= last; ++y) {
    put(L, y);
    if (R != L) put(R, y);
  }
  return true;
}

// FillSolidRect of the inside and FrameSolidRect of the border in one go
// (one clip lookup for the two): the box a series pointer usually is.
bool TCanvasImpl::SolidBox(int l, int t, int r, int b) {
  if (Kind != ckRaster || S.Rop2 != R2_COPYPEN || !XfTranslateOnly) return false;
  RealizePen();
  RealizeBrush();
  if (RP.Null || !RP.Cosmetic || !RP.Pattern.empty() || (!RB.Null && !RB.Solid)) return false;
  QImage* img = Image();
  if (!img || img->format() != QImage::Format_RGB32) return false;
  const TPoint a = MapPt(l, t), c = MapPt(r, b);
  const int L = a.X, T = a.Y, R = c.X - 1, B = c.Y - 1;
  if (L == R && T == B) return true;  // no inside, and four lines of no length
  const TPixelClip clip(*this, img);
  const bool whole = clip.Holds(L, T, R, B);
  uchar* bits = img->bits();
  const qsizetype bpl = img->bytesPerLine();
  auto put = [&](int x, int y, QRgb v) {
    if (whole || clip.Visible(x, y)) reinterpret_cast<QRgb*>(bits + y * bpl)[x] = v;
  };
  if (!RB.Null && R - L > 1 && B - T > 1) {
    const QRgb fill = RB.QtBrush.color().rgb() | 0xFF000000u;
    const int x0 = std::max(L + 1, clip.Left()), x1 = std::min(R - 1, clip.Right());
    const int y0 = std::max(T + 1, clip.Top()), y1 = std::min(B - 1, clip.Bottom());
    // A large box (a chart's wall) is mostly inside: its rows as spans.
    const bool inside = whole || (x0 <= x1 && clip.Holds(x0, y0, x1, y1));
    for (int y = y0; y <= y1; ++y) {
      if (inside) {
        QRgb* row = reinterpret_cast<QRgb*>(bits + y * bpl);
        std::fill(row + x0, row + x1 + 1, fill);
        continue;
      }
      for (int x = x0; x <= x1; ++x) put(x, y, fill);
    }
  }
  const QRgb pen = RP.Color | 0xFF000000u;
  // The border along the clip's box only, as FrameSolidRect draws it.
  for (int x = std::max(L, clip.Left()), last = std::min(R, clip.Right()); x <= last; ++x) {
    put(x, T, pen);
    if (B != T) put(x, B, pen);
  }
  for (int y = std::max(T + 1, clip.Top()), last = std::min(B - 1, clip.Bottom()); y <= last; ++y) {
    put(L, y, pen);
    if (R != L) put(R, y, pen);
  }
  return true;
}

void TCanvasImpl::FillShape(const QPainterPath& path) {
  RealizeBrush();
  if (RB.Null || RopSkips()) return;
  QPainter* p = Painter();
  if (!p) return;
  SetComposition(p, S.Rop2);
  p->fillPath(path, RB.QtBrush);
}

void TCanvasImpl::StrokeShape(const QPainterPath& path) {
  RealizePen();
  if (RP.Null || RopSkips()) return;
  QPainter* p = Painter();
  if (!p) return;
  p->setPen(RP.QtPen);
  p->setBrush(Qt::NoBrush);
  p->setBackgroundMode(S.BkMode == OPAQUE ? Qt::OpaqueMode : Qt::TransparentMode);
  p->setBackground(QColor(GfxRgb(S.BkColor)));
  SetComposition(p, S.Rop2);
  p->drawPath(path);
}

void TCanvasImpl::WideDot(int x, int y) {
  RealizePen();
  if (RP.Null || RP.Cosmetic || RopSkips()) return;
  const Qt::PenCapStyle cap = RP.QtPen.capStyle();
  if (cap == Qt::FlatCap) return;
  QPainter* p = Painter();
  if (!p) return;
  // An odd width centres the dot on the pixel, an even one on its top-left
  // corner, so that the dot is as many pixels across as the pen is wide.
  const double r = RP.Width / 2.0;
  const double c = (static_cast<int>(RP.Width) % 2) ? 0.5 : 0.0;
  QPainterPath dot;
  if (cap == Qt::SquareCap) dot.addRect(QRectF(x + c - r, y + c - r, RP.Width, RP.Width));
  else dot.addEllipse(QPointF(x + c, y + c), r, r);
  SetComposition(p, S.Rop2);
  p->fillPath(dot, QColor(RP.Color));
}
