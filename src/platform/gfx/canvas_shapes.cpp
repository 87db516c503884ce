// The canvas's lines, boxes, arcs, polygons and curves.
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/gfx/canvas_records.h"

namespace {

// Arc angles are given as the angle of the ray from the centre; QPainterPath
// wants the ellipse's parameter angle, which differs unless rx == ry.
double TrueToParametric(double deg, double rx, double ry) {
  // A box without width or height has no usable ratio, and the divisions below need radii above
  // zero; the angle comes back unchanged.
  if (rx <= 0 || ry <= 0) return deg;
  double a = deg * std::numbers::pi / 180.0;
  // Dividing by the radii gives the parameter whose ellipse point lies on the same ray: with rx 20
  // and ry 10, 45 degrees becomes about 63.4, where x and y are both about 8.94. Results lie
  // between -180 and 180, so 270 comes back as -90.
  double t = std::atan2(std::sin(a) / ry, std::cos(a) / rx);
  return t * 180.0 / std::numbers::pi;
}

// Angle (degrees, counter-clockwise, y pointing down) of a point seen from the centre.
double RadialAngle(double cx, double cy, int x, int y) {
  // The y difference is negated because y grows downward: a point straight above the centre gives
  // 90, one straight below gives -90, moved to 270 here.
  double a = std::atan2(-(y - cy), x - cx) * 180.0 / std::numbers::pi;
  if (a < 0) a += 360.0;
  return a;
}

enum TArcKind { akArc, akChord, akPie };

QPainterPath ArcPath(const QRectF& box, double startDeg, double sweepDeg, TArcKind kind) {
  QPainterPath p;
  double rx = box.width() / 2, ry = box.height() / 2;
  double s = TrueToParametric(startDeg, rx, ry);
  double e = TrueToParametric(startDeg + sweepDeg, rx, ry);
  // The conversion folds its results, so this difference can have the wrong sign. On a circle,
  // start 90 and sweep 180 give 90 and -90: -180 here, which the loop below brings to 180.
  double sweep = e - s;
  if (sweepDeg > 0) {
    while (sweep <= 0) sweep += 360;
    while (sweep > 360) sweep -= 360;
  } else {
    while (sweep >= 0) sweep -= 360;
    while (sweep < -360) sweep += 360;
  }
  // A full turn would have been folded to 0 by the loops above.
  if (std::abs(sweepDeg) >= 360) sweep = sweepDeg > 0 ? 360 : -360;
  if (kind == akPie) {
    // arcTo draws a line from the current point to the arc's start, which makes the first spoke;
    // closing the figure makes the second.
    p.moveTo(box.center());
    p.arcTo(box, s, sweep);
    p.closeSubpath();
  } else {
    // Moving to the arc's start first keeps arcTo from adding a line that leads there.
    p.arcMoveTo(box, s);
    p.arcTo(box, s, sweep);
    if (kind == akChord) p.closeSubpath();
  }
  return p;
}

}  // namespace

// ---- Lines ----

void TCanvas::MoveTo(int x, int y) {
  auto& I = *FImpl;
  I.S.Pos = {x, y};
  I.PatternPos = 0;
  // Outside a path a move writes no record: a recorded line keeps its own start and replays its
  // own MoveTo.
  I.FigureOr([&] { I.Path.moveTo(x, y); }, [] {});
}

void TCanvas::LineTo(int x, int y) {
  auto& I = *FImpl;
  // Read before the position is overwritten, which happens even when a null pen draws nothing.
  TPoint from = I.S.Pos;
  I.S.Pos = {x, y};
  I.Route(
      [&] {
        // A path begun after the last MoveTo has no point yet, and QPainterPath would start the
        // line at (0, 0) instead of the pen position.
        if (I.Path.elementCount() == 0) I.Path.moveTo(from.X, from.Y);
        I.Path.lineTo(x, y);
      },
      [&] { TMetaKind<moLineTo>::Write(I, from, x, y); },
      [&] {
        I.RealizePen();
        if (I.RP.Null) return;
        if (I.RP.Cosmetic) {
          if (I.Kind == ckRaster) {
            if (!I.RopSkips()) {
              TPoint a = I.MapPt(from.X, from.Y), b = I.MapPt(x, y);
              I.RasterLine(a.X, a.Y, b.X, b.Y);
            }
          } else {
            I.CosmeticPolyline({from, {x, y}}, false);
          }
        } else if (from == TPoint{x, y}) {
          I.WideDot(x, y);  // the rasteriser would drop a stroke of no length
        } else {
          QPainterPath p;
          // Half a pixel in: a wide pen's outline then falls centred on the pixels,
          // not on their top-left corners.
          p.moveTo(from.X + 0.5, from.Y + 0.5);
          p.lineTo(x + 0.5, y + 0.5);
          I.StrokeShape(p);
        }
      });
}

// ---- Shapes ----

namespace {

enum TBoxKind { bkRect, bkEllipse, bkRoundRect, bkChord, bkPie, bkArc };

// The defaults describe square corners and a full turn, so shapes that use neither can pass {}.
struct TBoxArgs {
  int CornerW = 0, CornerH = 0;
  double Start = 0, Sweep = 360;
};

QPainterPath BoxPath(TBoxKind kind, const QRectF& box, const TBoxArgs& a) {
  QPainterPath p;
  switch (kind) {
    case bkRect: p.addRect(box); break;
    case bkEllipse: p.addEllipse(box); break;
    // Corner sizes are the full width and height of the corner ellipse, so they are halved to
    // radii and their sign is dropped: 10 or -10 gives 5.
    case bkRoundRect: p.addRoundedRect(box, std::abs(a.CornerW) / 2.0, std::abs(a.CornerH) / 2.0); break;
    case bkChord: p = ArcPath(box, a.Start, a.Sweep, akChord); break;
    case bkPie: p = ArcPath(box, a.Start, a.Sweep, akPie); break;
    case bkArc: p = ArcPath(box, a.Start, a.Sweep, akArc); break;
  }
  return p;
}

void Normalize(int& l, int& t, int& r, int& b) {
  if (r < l) std::swap(l, r);
  if (b < t) std::swap(t, b);
}

// The centre comes from sums of opposite edges, so the box need not be normalized first. The
// current arc direction decides the sweep's sign, positive being counter-clockwise.
TBoxArgs RadialArgs(TCanvasImpl& I, int l, int t, int r, int b, int x3, int y3, int x4, int y4) {
  double cx = (l + r) / 2.0, cy = (t + b) / 2.0;
  double s = RadialAngle(cx, cy, x3, y3), e = RadialAngle(cx, cy, x4, y4);
  TBoxArgs a;
  a.Start = s;
  // The sweep is never zero: equal start and end radials mean the full ellipse.
  if (I.S.ArcDir == AD_CLOCKWISE) {
    // With the start at 0 and the end at 90 degrees, clockwise gives -90, raised to 270 and
    // returned as -270; counter-clockwise gives 90.
    double sw = s - e;
    while (sw <= 0) sw += 360;
    a.Sweep = -sw;
  } else {
    double sw = e - s;
    while (sw <= 0) sw += 360;
    a.Sweep = sw;
  }
  return a;
}

void DrawBox(TCanvasImpl& I, TBoxKind kind, int l, int t, int r, int b, const TBoxArgs& a) {
  Normalize(l, t, r, b);
  if (r == l || b == t) return;
  I.RealizePen();
  if (kind == bkArc) {
    if (I.RP.Null) return;
    // An arc has no inside, so there is no fill. Half a pixel in and one less in size puts the
    // line through the centres of the edge pixels: 0 to 10 becomes 0.5 to 9.5.
    I.StrokeShape(BoxPath(kind, QRectF(l + 0.5, t + 0.5, r - l - 1, b - t - 1), a));
    return;
  }
  if (I.RP.Null) {
    // Without a pen the fill stops one pixel short at the right and bottom: a 10 by 10 box fills 9
    // by 9. Other shapes, and boxes FillSolidRect declines, are filled as paths.
    if (kind != bkRect || !I.FillSolidRect(l, t, r - 1, b - 1))
      I.FillShape(BoxPath(kind, QRectF(l, t, r - l - 1, b - t - 1), a));
  } else if (I.RP.Cosmetic) {
    if (kind == bkRect) {
      if (I.SolidBox(l, t, r, b)) return;
      // The inside leaves out a one-pixel frame, so a box two pixels wide or high has none.
      if (r - l > 2 && b - t > 2 && !I.FillSolidRect(l + 1, t + 1, r - 1, b - 1))
        I.FillShape(BoxPath(kind, QRectF(l + 1, t + 1, r - l - 2, b - t - 2), a));
      if (!I.FrameSolidRect(l, t, r, b)) I.CosmeticPolyline({{l, t}, {r - 1, t}, {r - 1, b - 1}, {l, b - 1}}, true);
    } else {
      QPainterPath path = BoxPath(kind, QRectF(l + 0.5, t + 0.5, r - l - 1, b - t - 1), a);
      I.FillShape(path);
      I.StrokeShape(path);
    }
  } else {
    QRectF box(l + 0.5, t + 0.5, r - l - 1, b - t - 1);
    if (I.RP.InsideFrame) {
      // Moves the outline inward so that the pen's outer edge stays on the box. With width 5 and a
      // box from 0 to 20, 0.5 to 19.5 shrinks by 2 to 2.5 to 17.5, and the stroke reaches 0 and
      // 20. The cap at half the box keeps it from turning inside out.
      double k = std::min({I.RP.Width / 2.0 - 0.5, box.width() / 2, box.height() / 2});
      box.adjust(k, k, -k, -k);
    }
    QPainterPath path = BoxPath(kind, box, a);
    I.FillShape(path);
    I.StrokeShape(path);
  }
}

// A shape in a box added to the open path.
void AddBoxFigure(TCanvasImpl& I, TBoxKind kind, int x1, int y1, int x2, int y2, const TBoxArgs& a) {
  Normalize(x1, y1, x2, y2);
  // Figures in a path get no half-pixel shift, unlike those in DrawBox: 0 to 10 becomes 0 to 9.
  const QRectF box(x1, y1, x2 - x1 - 1, y2 - y1 - 1);
  if (kind == bkRect) I.Path.addRect(box);
  else if (kind == bkEllipse) I.Path.addEllipse(box);
  else I.Path.addPath(BoxPath(kind, box, a));
}

}  // namespace

void TCanvas::Rectangle(int x1, int y1, int x2, int y2) {
  auto& I = *FImpl;
  I.Route([&] { AddBoxFigure(I, bkRect, x1, y1, x2, y2, {}); },
          [&] { TMetaKind<moRectangle>::Write(I, x1, y1, x2, y2); }, [&] { DrawBox(I, bkRect, x1, y1, x2, y2, {}); });
}

void TCanvas::Ellipse(int x1, int y1, int x2, int y2) {
  auto& I = *FImpl;
  I.Route([&] { AddBoxFigure(I, bkEllipse, x1, y1, x2, y2, {}); },
          [&] { TMetaKind<moEllipse>::Write(I, x1, y1, x2, y2); }, [&] { DrawBox(I, bkEllipse, x1, y1, x2, y2, {}); });
}

void TCanvas::RoundRect(int x1, int y1, int x2, int y2, int cw, int ch) {
  auto& I = *FImpl;
  TBoxArgs a;
  a.CornerW = cw;
  a.CornerH = ch;
  I.Route([&] { AddBoxFigure(I, bkRoundRect, x1, y1, x2, y2, a); },
          [&] { TMetaKind<moRoundRect>::Write(I, x1, y1, x2, y2, cw, ch); },
          [&] { DrawBox(I, bkRoundRect, x1, y1, x2, y2, a); });
}

void TCanvas::Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
  auto& I = *FImpl;
  // RadialArgs reads the arc direction now, so SetArcDirection has to come before this call. The
  // record keeps the two radial points rather than the angles, and Play hands them to Arc again.
  TBoxArgs a = RadialArgs(I, x1, y1, x2, y2, x3, y3, x4, y4);
  I.Route([&] { AddBoxFigure(I, bkArc, x1, y1, x2, y2, a); },
          [&] { TMetaKind<moArc>::Write(I, x1, y1, x2, y2, x3, y3, x4, y4); },
          [&] { DrawBox(I, bkArc, x1, y1, x2, y2, a); });
}

void TCanvas::Chord(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
  auto& I = *FImpl;
  TBoxArgs a = RadialArgs(I, x1, y1, x2, y2, x3, y3, x4, y4);
  I.Route([&] { AddBoxFigure(I, bkChord, x1, y1, x2, y2, a); },
          [&] { TMetaKind<moChord>::Write(I, x1, y1, x2, y2, x3, y3, x4, y4); },
          [&] { DrawBox(I, bkChord, x1, y1, x2, y2, a); });
}

void TCanvas::Pie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
  auto& I = *FImpl;
  TBoxArgs a = RadialArgs(I, x1, y1, x2, y2, x3, y3, x4, y4);
  I.Route([&] { AddBoxFigure(I, bkPie, x1, y1, x2, y2, a); },
          [&] { TMetaKind<moPie>::Write(I, x1, y1, x2, y2, x3, y3, x4, y4); },
          [&] { DrawBox(I, bkPie, x1, y1, x2, y2, a); });
}

namespace {
QPointF EllipsePoint(const QRectF& box, double trueDeg) {
  double rx = box.width() / 2, ry = box.height() / 2;
  // The ray's angle has to be converted before the ellipse formula, or the point would leave the
  // ray where the radii differ.
  double t = TrueToParametric(trueDeg, rx, ry) * std::numbers::pi / 180.0;
  return {box.center().x() + rx * std::cos(t), box.center().y() - ry * std::sin(t)};
}
}  // namespace

void TCanvas::ArcTo(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
  auto& I = *FImpl;
  TBoxArgs a = RadialArgs(I, x1, y1, x2, y2, x3, y3, x4, y4);
  Normalize(x1, y1, x2, y2);
  QRectF box(x1, y1, x2 - x1 - 1, y2 - y1 - 1);
  QPointF s = EllipsePoint(box, a.Start), e = EllipsePoint(box, a.Start + a.Sweep);
  TPoint sp{static_cast<int>(std::lround(s.x())), static_cast<int>(std::lround(s.y()))};
  // The joining line leaves the pen position at the arc's start. Arc does not move it, so the
  // arc's end is stored last.
  LineTo(sp.X, sp.Y);
  Arc(x1, y1, x2, y2, x3, y3, x4, y4);  // the same box and radials: the arc in a path too
  I.S.Pos = {static_cast<int>(std::lround(e.x())), static_cast<int>(std::lround(e.y()))};
}

void TCanvas::AngleArc(int x, int y, unsigned radius, float startAngle, float sweepAngle) {
  double r = radius;
  // Angles are in degrees, counter-clockwise from the right: radius 10 at (50, 50) with start 0
  // and sweep 90 runs from (60, 50) to (50, 40).
  double a0 = startAngle * std::numbers::pi / 180.0, a1 = (startAngle + sweepAngle) * std::numbers::pi / 180.0;
  int sx = static_cast<int>(std::lround(x + r * std::cos(a0))),
      sy = static_cast<int>(std::lround(y - r * std::sin(a0)));
  int ex = static_cast<int>(std::lround(x + r * std::cos(a1))),
      ey = static_cast<int>(std::lround(y - r * std::sin(a1)));
  auto& I = *FImpl;
  LineTo(sx, sy);
  // Without a sweep only the line is drawn: Arc takes equal end points as a full circle, which
  // suits a sweep of 360 but not 0.
  if (sweepAngle != 0) {
    // Arc takes its turn from the canvas's arc direction, so the sweep's sign is put there for the
    // call and the caller's direction restored after it.
    int saved = I.S.ArcDir;
    I.S.ArcDir = sweepAngle > 0 ? AD_COUNTERCLOCKWISE : AD_CLOCKWISE;
    // The radius is made signed because an int minus an unsigned wraps instead of going below
    // zero. The 1 added to the far edges for Arc offsets the one DrawBox takes away: x 50 with R
    // 10 gives 40 to 61, outlined from 40.5 to 60.5.
    int R = static_cast<int>(radius);
    // In a path the arc keeps its exact angles; drawn, it goes through the
    // end points as Arc takes them.
    I.FigureOr(
        [&] {
          TBoxArgs a;
          a.Start = startAngle;
          a.Sweep = sweepAngle;
          I.Path.addPath(BoxPath(bkArc, QRectF(x - R, y - R, 2 * R, 2 * R), a));
        },
        [&] { Arc(x - R, y - R, x + R + 1, y + R + 1, sx, sy, ex, ey); });
    I.S.ArcDir = saved;
  }
  I.S.Pos = {ex, ey};
}

// ---- Poly shapes ----

void TCanvas::Polyline(const std::vector<TPoint>& points) { Polyline(points.data(), static_cast<int>(points.size())); }

void TCanvas::Polyline(const TPoint* points, int count) {
  auto& I = *FImpl;
  if (!points || count < 1) return;
  auto figure = [&] {
    I.Path.moveTo(points[0].X, points[0].Y);
    for (int i = 1; i < count; ++i) I.Path.lineTo(points[i].X, points[i].Y);
  };
  // One point is a figure of a path, and draws nothing.
  if (count < 2) return I.FigureOr(figure, [] {});
  I.Route(
      figure, [&] { TMetaKind<moPolyline>::Write(I, points, count); },
      [&] {
        I.RealizePen();
        if (I.RP.Null) return;
        if (I.RP.Cosmetic) {
          // A polyline starts its dashes afresh, where a run of LineTo calls does not reset them.
          I.PatternPos = 0;
          I.CosmeticPolyline(std::vector<TPoint>(points, points + count), false);
        } else if (std::all_of(points + 1, points + count, [&](const TPoint& q) { return q == points[0]; })) {
          I.WideDot(points[0].X, points[0].Y);
        } else {
          QPainterPath p;
          p.moveTo(points[0].X + 0.5, points[0].Y + 0.5);
          for (int i = 1; i < count; ++i) p.lineTo(points[i].X + 0.5, points[i].Y + 0.5);
          I.StrokeShape(p);
        }
      });
}

void TCanvas::PolylineTo(const TPoint* points, int count) {
  if (!points || count < 1) return;
  // Each LineTo starts where the one before ended, so the pen position ends on the last point;
  // while recording, this writes one line record a point.
  for (int i = 0; i < count; ++i) LineTo(points[i].X, points[i].Y);
}

void TCanvas::Polygon(const std::vector<TPoint>& points) { Polygon(points.data(), static_cast<int>(points.size())); }

void TCanvas::Polygon(const TPoint* points, int count) {
  int c = count;
  PolyPolygon(points, &c, 1);
}

namespace {
// The polygons are filled together as one path, so that overlaps follow the fill mode, then
// outlined one by one. In alternate mode a square inside another leaves a hole.
void DrawPolygons(TCanvasImpl& I, const TPoint* points, const int* counts, int polygons) {
  QPainterPath fill;
  fill.setFillRule(I.S.PolyFill == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
  const TPoint* p = points;
  for (int k = 0; k < polygons; ++k) {
    if (counts[k] >= 2) {
      QPolygonF poly;
      for (int i = 0; i < counts[k]; ++i) poly << QPointF(p[i].X, p[i].Y);
      // addPolygon leaves the figure open, so the first point is repeated to close it.
      poly << poly.front();
      fill.addPolygon(poly);
    }
    // A negative count takes no points; stepping by it would move p backwards. A one-point polygon
    // is not drawn but still uses up its point.
    p += std::max(0, counts[k]);
  }
  I.FillShape(fill);
  I.RealizePen();
  if (!I.RP.Null) {
    p = points;
    for (int k = 0; k < polygons; ++k) {
      if (counts[k] >= 2) {
        if (I.RP.Cosmetic) {
          I.PatternPos = 0;
          I.CosmeticPolyline(std::vector<TPoint>(p, p + counts[k]), true);
        } else {
          QPainterPath o;
          o.moveTo(p[0].X + 0.5, p[0].Y + 0.5);
          for (int i = 1; i < counts[k]; ++i) o.lineTo(p[i].X + 0.5, p[i].Y + 0.5);
          o.closeSubpath();
          I.StrokeShape(o);
        }
      }
      p += std::max(0, counts[k]);
    }
  }
}
}  // namespace

void TCanvas::PolyPolygon(const TPoint* points, const int* counts, int polygons) {
  auto& I = *FImpl;
  if (!points || !counts || polygons < 1) return;
  // How many points the records copy: counts 3, -1 and 4 give 7.
  int total = 0;
  for (int k = 0; k < polygons; ++k) total += std::max(0, counts[k]);
  I.Route(
      [&] {
        const TPoint* p = points;
        for (int k = 0; k < polygons; ++k) {
          if (counts[k] > 0) {
            I.Path.moveTo(p[0].X, p[0].Y);
            for (int i = 1; i < counts[k]; ++i) I.Path.lineTo(p[i].X, p[i].Y);
            I.Path.closeSubpath();
          }
          p += std::max(0, counts[k]);
        }
      },
      [&] {
        if (polygons == 1) TMetaKind<moPolygon>::Write(I, points, total, counts);
        else TMetaKind<moPolyPolygon>::Write(I, points, total, counts, polygons);
      },
      [&] { DrawPolygons(I, points, counts, polygons); });
}

void TCanvas::PolyBezier(const std::vector<TPoint>& points) {
  PolyBezier(points.data(), static_cast<int>(points.size()));
}

void TCanvas::PolyBezier(const TPoint* points, int count) {
  auto& I = *FImpl;
  // A start point and three points a segment; anything else is malformed and
  // drawn not at all, as the device does.
  if (!points || count < 4 || (count - 1) % 3) return;
  I.Route(
      [&] {
        I.Path.moveTo(points[0].X, points[0].Y);
        for (int i = 1; i + 2 < count; i += 3)
          I.Path.cubicTo(points[i].X, points[i].Y, points[i + 1].X, points[i + 1].Y, points[i + 2].X, points[i + 2].Y);
      },
      [&] { TMetaKind<moPolyBezier>::Write(I, points, count); },
      [&] {
        I.RealizePen();
        double o = I.RP.Cosmetic ? 0 : 0.5;
        QPainterPath p;
        p.moveTo(points[0].X + o, points[0].Y + o);
        for (int i = 1; i + 2 < count; i += 3)
          p.cubicTo(points[i].X + o, points[i].Y + o, points[i + 1].X + o, points[i + 1].Y + o, points[i + 2].X + o,
                    points[i + 2].Y + o);
        I.StrokeShape(p);
      });
}

void TCanvas::PolyBezierTo(const TPoint* points, int count) {
  auto& I = *FImpl;
  if (!points || count < 3 || count % 3) return;
  std::vector<TPoint> all;
  // With the pen position in front, 3n points become the 1 + 3n that PolyBezier accepts.
  all.push_back(I.S.Pos);
  all.insert(all.end(), points, points + count);
  I.FigureOr(
      [&] {
        if (I.Path.elementCount() == 0) I.Path.moveTo(I.S.Pos.X, I.S.Pos.Y);
        for (int i = 0; i + 2 < count; i += 3)
          I.Path.cubicTo(points[i].X, points[i].Y, points[i + 1].X, points[i + 1].Y, points[i + 2].X, points[i + 2].Y);
      },
      [&] { PolyBezier(all); });
  // Set last, since both ways above start from the old position.
  I.S.Pos = points[count - 1];
}
