// The rows of the kinds of record a metafile canvas keeps (metakinds.h):
// each kind's writer, which a drawing call hands its arguments to while its
// canvas records, beside its player, which the replay (GfxReplay) makes the
// same call with on the target canvas. Only a row writes a record
// (TCanvasImpl::Record is theirs alone).
#pragma once

#include <QPolygonF>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/canvas_impl.h"

// A line from the pen position before the call (kept in the points).
template <>
struct TMetaKind<moLineTo> {
  static void Write(TCanvasImpl& I, TPoint from, int x, int y) { I.Record(moLineTo, {x, y}, {from}); }
  static void Play(const TMetaRecord& r, TCanvas& target, TCanvasImpl&) {
    target.MoveTo(r.Pts[0].X, r.Pts[0].Y);
    target.LineTo(r.A[0], r.A[1]);
  }
};

// A box in the pen and brush: its corners as given.
template <>
struct TMetaKind<moRectangle> {
  static void Write(TCanvasImpl& I, int x1, int y1, int x2, int y2) { I.Record(moRectangle, {x1, y1, x2, y2}); }
  static void Play(const TMetaRecord& r, TCanvas& target, TCanvasImpl&) {
    target.Rectangle(r.A[0], r.A[1], r.A[2], r.A[3]);
  }
};

// An ellipse in its box.
template <>
struct TMetaKind<moEllipse> {
  static void Write(TCanvasImpl& I, int x1, int y1, int x2, int y2) { I.Record(moEllipse, {x1, y1, x2, y2}); }
  static void Play(const TMetaRecord& r, TCanvas& target, TCanvasImpl&) {
    target.Ellipse(r.A[0], r.A[1], r.A[2], r.A[3]);
  }
};

// A box with rounded corners: the corners' ellipse width and height after it.
template <>
struct TMetaKind<moRoundRect> {
  static void Write(TCanvasImpl& I, int x1, int y1, int x2, int y2, int cw, int ch) {
    I.Record(moRoundRect, {x1, y1, x2, y2, cw, ch});
  }
  static void Play(const TMetaRecord& r, TCanvas& target, TCanvasImpl&) {
    target.RoundRect(r.A[0], r.A[1], r.A[2], r.A[3], r.A[4], r.A[5]);
  }
};

// Arc, Chord and Pie: the box, then the two points that give the angles.
template <>
struct TMetaKind<moArc> {
  static void Write(TCanvasImpl& I, int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
    I.Record(moArc, {x1, y1, x2, y2, x3, y3, x4, y4});
  }
  static void Play(const TMetaRecord& r, TCanvas& target, TCanvasImpl&) {
    const auto& a = r.A;
    target.Arc(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]);
  }
};

// A chord, kept as an arc is.
template <>
struct TMetaKind<moChord> {
  static void Write(TCanvasImpl& I, int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
    I.Record(moChord, {x1, y1, x2, y2, x3, y3, x4, y4});
  }
  static void Play(const TMetaRecord& r, TCanvas& target, TCanvasImpl&) {
    const auto& a = r.A;
    target.Chord(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]);
  }
};

// A pie, kept as an arc is.
template <>
struct TMetaKind<moPie> {
  static void Write(TCanvasImpl& I, int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
    I.Record(moPie, {x1, y1, x2, y2, x3, y3, x4, y4});
  }
  static void Play(const TMetaRecord& r, TCanvas& target, TCanvasImpl&) {
    const auto& a = r.A;
    target.Pie(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]);
  }
};

// Lines through the points, the last one left out.
template <>
struct TMetaKind<moPolyline> {
  static void Write(TCanvasImpl& I, const TPoint* points, int count) {
    I.Record(moPolyline, {}, std::vector<TPoint>(points, points + count));
  }
  static void Play(const TMetaRecord& r, TCanvas& target, TCanvasImpl&) { target.Polyline(r.Pts); }
};

// One polygon, and several (their point counts kept); both are played as a
// PolyPolygon.
template <>
struct TMetaKind<moPolygon> {
  static void Write(TCanvasImpl& I, const TPoint* points, int total, const int* counts) {
    I.Record(moPolygon, {}, std::vector<TPoint>(points, points + total), std::vector<int>(counts, counts + 1));
  }
  static void Play(const TMetaRecord& r, TCanvas& target, TCanvasImpl&) {
    target.PolyPolygon(r.Pts.data(), r.Counts.data(), static_cast<int>(r.Counts.size()));
  }
};

// Several polygons: all their points, then each one's count.
template <>
struct TMetaKind<moPolyPolygon> {
  static void Write(TCanvasImpl& I, const TPoint* points, int total, const int* counts, int polygons) {
    I.Record(moPolyPolygon, {}, std::vector<TPoint>(points, points + total),
             std::vector<int>(counts, counts + polygons));
  }
  static void Play(const TMetaRecord& r, TCanvas& target, TCanvasImpl& I) { TMetaKind<moPolygon>::Play(r, target, I); }
};

// Curves through 1 + 3n points.
template <>
struct TMetaKind<moPolyBezier> {
  static void Write(TCanvasImpl& I, const TPoint* points, int count) {
    I.Record(moPolyBezier, {}, std::vector<TPoint>(points, points + count));
  }
  static void Play(const TMetaRecord& r, TCanvas& target, TCanvasImpl&) { target.PolyBezier(r.Pts); }
};

// A rectangle filled with the brush (no pen), kept as its edges.
template <>
struct TMetaKind<moFillRect> {
  static void Write(TCanvasImpl& I, const TRect& r) { I.Record(moFillRect, {r.Left, r.Top, r.Right, r.Bottom}); }
  static void Play(const TMetaRecord& r, TCanvas& target, TCanvasImpl&) {
    target.FillRect({r.A[0], r.A[1], r.A[2], r.A[3]});
  }
};

// A frame in the brush colour.
template <>
struct TMetaKind<moFrameRect> {
  static void Write(TCanvasImpl& I, const TRect& r) { I.Record(moFrameRect, {r.Left, r.Top, r.Right, r.Bottom}); }
  static void Play(const TMetaRecord& r, TCanvas& target, TCanvasImpl&) {
    target.FrameRect({r.A[0], r.A[1], r.A[2], r.A[3]});
  }
};

// The dotted xor frame (drawing it twice removes it).
template <>
struct TMetaKind<moFocusRect> {
  static void Write(TCanvasImpl& I, const TRect& r) { I.Record(moFocusRect, {r.Left, r.Top, r.Right, r.Bottom}); }
  static void Play(const TMetaRecord& r, TCanvas& target, TCanvasImpl&) {
    target.DrawFocusRect({r.A[0], r.A[1], r.A[2], r.A[3]});
  }
};

// One pixel: its point and colour.
template <>
struct TMetaKind<moPixel> {
  static void Write(TCanvasImpl& I, int x, int y, TColor color) { I.Record(moPixel, {x, y, color}); }
  static void Play(const TMetaRecord& r, TCanvas& target, TCanvasImpl&) { target.WritePixel(r.A[0], r.A[1], r.A[2]); }
};

// ExtTextOut: the point, the options, whether a rectangle follows and the
// rectangle; the advances (one a UTF-16 unit) are kept in the counts. The
// pen position is put back first: a text may be placed at it.
template <>
struct TMetaKind<moText> {
  static void Write(TCanvasImpl& I, int x, int y, unsigned options, const TRect* rect, const std::string& text,
                    const int* dx) {
    std::vector<int> a{x, y, static_cast<int>(options), rect ? 1 : 0};
    if (rect) a.insert(a.end(), {rect->Left, rect->Top, rect->Right, rect->Bottom});
    std::vector<int> adv;
    if (dx) adv.assign(dx, dx + QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).size());
    I.Record(moText, a, {}, adv, text);
  }
  static void Play(const TMetaRecord& r, TCanvas& target, TCanvasImpl& I) {
    const auto& a = r.A;
    TRect rc;
    if (a[3]) rc = {a[4], a[5], a[6], a[7]};
    I.S.Pos = r.Pos;
    target.ExtTextOut(a[0], a[1], static_cast<unsigned>(a[2]), a[3] ? &rc : nullptr, r.Text,
                      r.Counts.empty() ? nullptr : r.Counts.data());
  }
};

// A picture, kept as its own copy: the destination, the raster operation,
// the constant alpha (-1: none) and whether the picture's alpha counts.
template <>
struct TMetaKind<moImage> {
  static void Write(TCanvasImpl& I, const TRect& d, uint32_t rop, int constAlpha, bool srcAlpha,
                    std::shared_ptr<QImage> image) {
    I.Record(moImage, {d.Left, d.Top, d.Right, d.Bottom, static_cast<int>(rop), constAlpha, srcAlpha ? 1 : 0}, {}, {},
             {}, std::move(image));
  }
  static void Play(const TMetaRecord& r, TCanvas&, TCanvasImpl& I) {
    const auto& a = r.A;
    I.PutImage(*r.Image, r.Image->rect(), {a[0], a[1], a[2], a[3]}, static_cast<uint32_t>(a[4]), a[5], a[6] != 0);
  }
};

// A picture blended with a constant alpha: kept and played as moImage.
template <>
struct TMetaKind<moAlphaImage> {
  static void Write(TCanvasImpl& I, const TRect& d, uint32_t rop, int constAlpha, bool srcAlpha,
                    std::shared_ptr<QImage> image) {
    I.Record(moAlphaImage, {d.Left, d.Top, d.Right, d.Bottom, static_cast<int>(rop), constAlpha, srcAlpha ? 1 : 0}, {},
             {}, {}, std::move(image));
  }
  static void Play(const TMetaRecord& r, TCanvas& target, TCanvasImpl& I) { TMetaKind<moImage>::Play(r, target, I); }
};

// A gradient: its mode, then the two corners of each rectangle (x, y and
// the four colour channels each).
template <>
struct TMetaKind<moGradient> {
  static void Write(TCanvasImpl& I, const TTriVertex* v, const TGradientRect* rects, int rectCount, unsigned mode) {
    std::vector<int> a{static_cast<int>(mode)};
    for (int k = 0; k < rectCount; ++k) {
      for (const TTriVertex* p : {&v[rects[k].UpperLeft], &v[rects[k].LowerRight]})
        a.insert(a.end(), {p->x, p->y, p->Red, p->Green, p->Blue, p->Alpha});
    }
    I.Record(moGradient, a);
  }
  static void Play(const TMetaRecord& r, TCanvas& target, TCanvasImpl&) {
    const auto& a = r.A;
    std::vector<TTriVertex> v;
    std::vector<TGradientRect> rects;
    for (size_t i = 1; i + 5 < a.size(); i += 6) {
      TTriVertex t;
      t.x = a[i];
      t.y = a[i + 1];
      t.Red = static_cast<uint16_t>(a[i + 2]);
      t.Green = static_cast<uint16_t>(a[i + 3]);
      t.Blue = static_cast<uint16_t>(a[i + 4]);
      t.Alpha = static_cast<uint16_t>(a[i + 5]);
      v.push_back(t);
    }
    for (unsigned k = 0; k + 1 < v.size(); k += 2) rects.push_back({k, k + 1});
    target.GradientFill(v.data(), static_cast<int>(v.size()), rects.data(), static_cast<int>(rects.size()),
                        static_cast<unsigned>(a[0]));
  }
};

// A path stroked (mode 1), filled (2) or both (3), kept as its figures'
// points in whole logical units: a count a figure, negative when closed.
template <>
struct TMetaKind<moPath> {
  static void Write(TCanvasImpl& I, const QPainterPath& path, int mode) {
    std::vector<TPoint> pts;
    std::vector<int> counts;
    for (const QPolygonF& poly : path.toSubpathPolygons()) {
      bool closed = poly.size() > 2 && poly.front() == poly.back();
      int n = 0;
      for (qsizetype i = 0; i < poly.size() - (closed ? 1 : 0); ++i, ++n)
        pts.push_back({static_cast<int>(std::lround(poly[i].x())), static_cast<int>(std::lround(poly[i].y()))});
      counts.push_back(closed ? -n : n);
    }
    I.Record(moPath, {mode, static_cast<int>(path.fillRule())}, pts, counts);
  }
  static void Play(const TMetaRecord& r, TCanvas& target, TCanvasImpl&) {
    target.BeginPath();
    size_t k = 0;
    for (int c : r.Counts) {
      const size_t n = static_cast<size_t>(std::abs(c));
      if (n > 0) {
        target.MoveTo(r.Pts[k].X, r.Pts[k].Y);
        for (size_t i = 1; i < n; ++i) target.LineTo(r.Pts[k + i].X, r.Pts[k + i].Y);
        if (c < 0) target.CloseFigure();
      }
      k += n;
    }
    target.EndPath();
    if (r.A[0] == 1) target.StrokePath();
    else if (r.A[0] == 2) target.FillPath();
    else target.StrokeAndFillPath();
  }
};
