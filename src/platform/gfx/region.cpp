// Regions: sets of device pixels built from rectangles, ellipses and polygons.
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/gfx/canvas_impl.h"
#include "platform/gfx/qt_private.h"
#include "platform/rtl/positions.h"

TRegion::TRegion() : FData(std::make_unique<TRegionData>()) {}
TRegion::TRegion(const TRegion& other) : FData(std::make_unique<TRegionData>(*other.FData)) {}
TRegion& TRegion::operator=(const TRegion& other) {
  *FData = *other.FData;
  return *this;
}
TRegion::~TRegion() = default;

bool TRegion::IsEmpty() const { return FData->Region.isEmpty(); }
TRect TRegion::BoundingBox() const {
  QRect r = FData->Region.boundingRect();
  if (r.isEmpty()) return {};
  return {r.left(), r.top(), r.right() + 1, r.bottom() + 1};
}
bool TRegion::Contains(int x, int y) const { return FData->Region.contains(QPoint(x, y)); }
std::vector<TRect> TRegion::Rects() const {
  std::vector<TRect> out;
  for (const QRect& r : FData->Region) out.push_back({r.left(), r.top(), r.right() + 1, r.bottom() + 1});
  return out;
}
int TRegion::Kind() const {
  if (FData->Region.isEmpty()) return NULLREGION;
  return FData->Region.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}
bool TRegion::operator==(const TRegion& other) const { return FData->Region == other.FData->Region; }

// ---- Rows ----

TRegionRows::TRegionRows(const QRegion& region, int height) : FHeight(height) {
  struct TBox {
    int L, T, R, B;
  };
  std::vector<TBox> boxes;
  boxes.reserve(static_cast<size_t>(region.rectCount()));
  for (const QRect& r : region) {
    const int t = std::max(r.top(), 0), b = std::min(r.bottom(), height - 1);
    if (!r.isEmpty() && t <= b) boxes.push_back({r.left(), t, r.right(), b});
  }
  if (boxes.empty()) return;
  FSingle = region.rectCount() == 1;
  // Bands between consecutive top and bottom edges (this does not rely on
  // the rectangles coming sorted or banded); rows of one band share spans.
  std::vector<int> edges;
  edges.reserve(boxes.size() * 2);
  for (const TBox& b : boxes) {
    edges.push_back(b.T);
    edges.push_back(b.B + 1);
  }
  std::sort(edges.begin(), edges.end());
  edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
  std::sort(boxes.begin(), boxes.end(), [](const TBox& a, const TBox& b) { return a.T < b.T; });
  FTop = edges.front();
  FBottom = edges.back() - 1;
  FRows.assign(static_cast<size_t>(FBottom - FTop + 1), {0, -1, 0, 0});
  std::vector<const TBox*> active;
  std::vector<TSpan> row;
  size_t next = 0;
  TRow last{0, -1, 0, 0};
  for (size_t i = 0; i + 1 < edges.size(); ++i) {
    const int top = edges[i], bottom = edges[i + 1] - 1;
    while (next < boxes.size() && boxes[next].T <= top) active.push_back(&boxes[next++]);
    std::erase_if(active, [top](const TBox* b) { return b->B < top; });
    if (active.empty()) continue;
    row.clear();
    for (const TBox* b : active) row.push_back({b->L, b->R});
    std::sort(row.begin(), row.end(), [](const TSpan& a, const TSpan& b) { return a.Left < b.Left; });
    size_t w = 0;
    for (size_t k = 1; k < row.size(); ++k) {
      if (row[k].Left <= row[w].Right + 1) row[w].Right = std::max(row[w].Right, row[k].Right);
      else row[++w] = row[k];
    }
    row.resize(w + 1);
    const bool same = static_cast<size_t>(last.Last - last.First) == row.size() &&
                      std::equal(row.begin(), row.end(), FSpans.begin() + last.First,
                                 [](const TSpan& a, const TSpan& b) { return a.Left == b.Left && a.Right == b.Right; });
    if (!same) {
      last = {row.front().Left, row.back().Right, static_cast<int>(FSpans.size()),
              static_cast<int>(FSpans.size() + row.size())};
      FSpans.insert(FSpans.end(), row.begin(), row.end());
    }
    for (int y = top; y <= bottom; ++y) At(FRows, y - FTop) = last;
  }
  FLeft = FSpans.front().Left;
  FRight = FSpans.front().Right;
  for (const TSpan& sp : FSpans) {
    FLeft = std::min(FLeft, sp.Left);
    FRight = std::max(FRight, sp.Right);
  }
}

bool TRegionRows::InSpans(const TRow& row, int l, int r) const {
  const TSpan *first = FSpans.data() + row.First, *last = FSpans.data() + row.Last;
  auto it = std::upper_bound(first, last, l, [](int v, const TSpan& s) { return v < s.Left; });
  return it != first && r <= (it - 1)->Right;
}

bool TRegionRows::ContainsRect(int l, int t, int r, int b) const {
  for (int y = t; y <= b; ++y) {
    const TRow& row = Row(y);
    if (l < row.Left || r > row.Right || (row.Last - row.First > 1 && !InSpans(row, l, r))) return false;
  }
  return true;
}

const QRegion& GfxRegion(const TRegion& region) { return region.Data()->Region; }
void GfxSetRegion(TRegion& region, const QRegion& pixels) { region.Data()->Region = pixels; }

namespace {
QRect HalfOpen(int l, int t, int r, int b) {
  if (r < l) std::swap(l, r);
  if (b < t) std::swap(t, b);
  return QRect(l, t, r - l, b - t);
}
HRGN Make(const QRegion& r) {
  auto* rgn = new TRegion();
  rgn->Data()->Region = r;
  return rgn;
}
// The pixels of a path rasterised at once: a band of rows holds at most
// this many, in images no wider than a picture may be.
constexpr long long kBandPixels = 4LL * 1024 * 1024;

// The first x in [from, end) of a row of coverage bytes that is set (or,
// with set false, clear); end when there is none. Whole words of the same
// kind are passed over at once: a huge shape has long runs.
int NextEdge(const uchar* row, int from, int end, bool set) {
  int x = from;
  for (; x < end && (x & 7) != 0; ++x)
    if ((row[x] != 0) == set) return x;
  const uint64_t same = set ? 0 : ~uint64_t{0};
  for (uint64_t word; x + 8 <= end; x += 8) {
    std::memcpy(&word, row + x, sizeof word);
    if (word != same) break;
  }
  for (; x < end; ++x)
    if ((row[x] != 0) == set) return x;
  return end;
}
}  // namespace

// The pixels whose centres lie inside a path (the fill rule of the device),
// within a box: only the path's part there is rasterised, a band of rows at
// a time, so a path far larger than the box costs no more than the box.
QRegion GfxPathRegion(const QPainterPath& path, const QRect& within) {
  const QRectF b = path.boundingRect();
  if (b.isEmpty() || within.isEmpty()) return QRegion();
  // The box of the pixels the path may cover, cut to `within` while still in
  // floating point (the path's own numbers may be beyond any int).
  const double left = std::max(std::floor(b.left()), static_cast<double>(within.left()));
  const double top = std::max(std::floor(b.top()), static_cast<double>(within.top()));
  const double right = std::min(std::ceil(b.right()), static_cast<double>(within.right()));
  const double bottom = std::min(std::ceil(b.bottom()), static_cast<double>(within.bottom()));
  if (!(left <= right && top <= bottom)) return QRegion();
  const int x0 = static_cast<int>(left), y0 = static_cast<int>(top);
  const int w = static_cast<int>(right) - x0 + 1, h = static_cast<int>(bottom) - y0 + 1;
  const int band = static_cast<int>(std::clamp<long long>(kBandPixels / w, 1, h));
  std::vector<QImage> tiles;
  std::vector<QRect> rects;
  for (int from = 0; from < h; from += band) {
    const int rows = std::min(band, h - from);
    // Coverage alone, a byte a pixel: the fill without antialiasing sets the
    // pixels it sets whatever the image's format.
    tiles.clear();
    for (int tx = 0; tx < w; tx += kMaxSurfaceSide) {
      QImage& tile = tiles.emplace_back(GfxNewImage(std::min(kMaxSurfaceSide, w - tx), rows, QImage::Format_Alpha8));
      tile.fill(0);
      QPainter p(&tile);
      p.setRenderHint(QPainter::Antialiasing, false);
      p.translate(-(x0 + tx), -(y0 + from));
      p.fillPath(path, QColor(0, 0, 0));
    }
    for (int y = 0; y < rows; ++y) {
      int run = -1;  // where the run being read started, from x0
      for (size_t t = 0; t < tiles.size(); ++t) {
        const uchar* row = tiles[t].constScanLine(y);
        const int tx = static_cast<int>(t) * kMaxSurfaceSide, tw = tiles[t].width();
        for (int x = 0; x < tw;) {
          x = NextEdge(row, x, tw, run < 0);
          if (x == tw) break;
          if (run < 0) {
            run = tx + x;
          } else {
            rects.emplace_back(x0 + run, y0 + from + y, tx + x - run, 1);
            run = -1;
          }
        }
      }
      if (run >= 0) rects.emplace_back(x0 + run, y0 + from + y, w - run, 1);
    }
  }
  QRegion out;
  if (!rects.empty()) out.setRects(rects.data(), static_cast<int>(rects.size()));
  return out;
}

QRect GfxRegionSpace() {
  return QRect(-kMaxSurfaceSide, -kMaxSurfaceSide, 2 * kMaxSurfaceSide + 1, 2 * kMaxSurfaceSide + 1);
}

QRect TCanvasImpl::RegionBox() const {
  // A recording may be of any size: its pixels too are those a device may have.
  const QRect device(0, 0, Owner->DeviceWidth(), Owner->DeviceHeight());
  return device.isEmpty() ? GfxRegionSpace() : device.intersected(GfxRegionSpace());
}

QRect TCanvasImpl::LogicalBox() const {
  const QRect box = RegionBox();
  const QRectF logical = Xf.inverted().mapRect(QRectF(box.left(), box.top(), box.width(), box.height()));
  // Held to what an int holds: a mapping may shrink the device to a point.
  auto held = [](double v) { return static_cast<int>(std::clamp(std::round(v), -1e9, 1e9)); };
  return QRect(QPoint(held(logical.left()), held(logical.top())),
               QPoint(held(logical.right()) - 1, held(logical.bottom()) - 1));
}

namespace {
// The pixels a shape made for a canvas may have: its device's, or, on a
// device of no size yet, any a device may have.
QRect Within(const TCanvas* device) { return device ? device->Impl()->RegionBox() : GfxRegionSpace(); }
HRGN Elliptic(const QRect& within, int left, int top, int right, int bottom) {
  QRect r = HalfOpen(left, top, right, bottom);
  if (r.isEmpty()) return Make(QRegion());
  QPainterPath p;
  p.addEllipse(QRectF(r));
  return Make(GfxPathRegion(p, within));
}
HRGN RoundRect(const QRect& within, int left, int top, int right, int bottom, int w, int h) {
  QRect r = HalfOpen(left, top, right, bottom);
  if (r.isEmpty()) return Make(QRegion());
  QPainterPath p;
  p.addRoundedRect(QRectF(r), std::abs(w) / 2.0, std::abs(h) / 2.0);
  return Make(GfxPathRegion(p, within));
}
HRGN Polygon(const QRect& within, const TPoint* points, int count, int fillMode) {
  if (!points || count < 3) return Make(QRegion());
  QPolygonF poly;
  for (int i = 0; i < count; ++i) poly << QPointF(points[i].X, points[i].Y);
  QPainterPath p;
  p.addPolygon(poly);
  p.closeSubpath();
  p.setFillRule(fillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
  return Make(GfxPathRegion(p, within));
}
}  // namespace

HRGN CreateRectRgn(int left, int top, int right, int bottom) {
  return Make(QRegion(HalfOpen(left, top, right, bottom)));
}
HRGN CreateRectRgnIndirect(const TRect& r) { return CreateRectRgn(r.Left, r.Top, r.Right, r.Bottom); }
HRGN CreateEllipticRgn(int left, int top, int right, int bottom) {
  return Elliptic(GfxRegionSpace(), left, top, right, bottom);
}
HRGN CreateEllipticRgn(const TCanvas* device, int left, int top, int right, int bottom) {
  return Elliptic(Within(device), left, top, right, bottom);
}
HRGN CreateEllipticRgnIndirect(const TRect& r) { return CreateEllipticRgn(r.Left, r.Top, r.Right, r.Bottom); }
HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int w, int h) {
  return RoundRect(GfxRegionSpace(), left, top, right, bottom, w, h);
}
HRGN CreateRoundRectRgn(const TCanvas* device, int left, int top, int right, int bottom, int w, int h) {
  return RoundRect(Within(device), left, top, right, bottom, w, h);
}
HRGN CreatePolygonRgn(const TPoint* points, int count, int fillMode) {
  return Polygon(GfxRegionSpace(), points, count, fillMode);
}
HRGN CreatePolygonRgn(const std::vector<TPoint>& points, int fillMode) {
  return CreatePolygonRgn(points.data(), static_cast<int>(points.size()), fillMode);
}
HRGN CreatePolygonRgn(const TCanvas* device, const std::vector<TPoint>& points, int fillMode) {
  return Polygon(Within(device), points.data(), static_cast<int>(points.size()), fillMode);
}

int CombineRgn(HRGN dest, HRGN src1, HRGN src2, int mode) {
  if (!dest || !src1 || (mode != RGN_COPY && !src2)) return RGN_ERROR;
  const QRegion& a = src1->Data()->Region;
  QRegion r;
  switch (mode) {
    case RGN_AND: r = a.intersected(src2->Data()->Region); break;
    case RGN_OR: r = a.united(src2->Data()->Region); break;
    case RGN_XOR: r = a.xored(src2->Data()->Region); break;
    case RGN_DIFF: r = a.subtracted(src2->Data()->Region); break;
    case RGN_COPY: r = a; break;
    default: return RGN_ERROR;
  }
  dest->Data()->Region = r;
  return dest->Kind();
}

int OffsetRgn(HRGN rgn, int dx, int dy) {
  if (!rgn) return RGN_ERROR;
  rgn->Data()->Region.translate(dx, dy);
  return rgn->Kind();
}
int GetRgnBox(HRGN rgn, TRect& box) {
  if (!rgn) return RGN_ERROR;
  box = rgn->BoundingBox();
  return rgn->Kind();
}
bool PtInRegion(HRGN rgn, int x, int y) { return rgn && rgn->Contains(x, y); }
bool RectInRegion(HRGN rgn, const TRect& r) {
  return rgn && rgn->Data()->Region.intersects(HalfOpen(r.Left, r.Top, r.Right, r.Bottom));
}
bool EqualRgn(HRGN a, HRGN b) { return a && b && *a == *b; }
bool SetRectRgn(HRGN rgn, int left, int top, int right, int bottom) {
  if (!rgn) return false;
  rgn->Data()->Region = QRegion(HalfOpen(left, top, right, bottom));
  return true;
}
void DeleteObject(HRGN rgn) { delete rgn; }
