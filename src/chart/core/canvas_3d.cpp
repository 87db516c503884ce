// The device canvas's projection and 3D primitives: every solid projects its
// corners and draws flat polygons, ordered and culled so that nearer faces
// cover farther ones, with darkened sides for a shaded look.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "chart/core/canvas.h"

namespace {

// Turns chart coordinates with a depth into device pixels and hands the results to the canvas's
// flat drawing calls. UpdateRotationTerms has to run before SetupProjection, because it clears the
// perspective that SetupProjection switches on and supplies the sines and cosines with which the
// box is fitted. After that the primitives go through ProjectInPlace, or ProjectFloatPoint for
// fractional coordinates, and both work in one of three modes: unchanged, oblique or fully
// rotated. Quads pass through the shared member StoredQuad, which the next quad overwrites. The
// shaded solids read a base colour from the brush, darken it face by face and put it back at the
// end.
int Grcanvas3dRoundInt(long double v) {
  // NaN is the one value unequal to itself; it becomes 0, and the two range checks below clamp the
  // rest, since converting an out-of-range value to int is undefined.
  if (!(v == v)) return 0;
  if (v > 2147483647.0L) return 2147483647;
  if (v < -2147483648.0L) return -2147483647 - 1;
  // In the default rounding mode nearbyint takes halves to the even neighbour, so 2.5 gives 2 and
  // 3.5 gives 4.
  return static_cast<int>(std::nearbyint(static_cast<double>(v)));
}

constexpr long double kDegToRad = 3.14159265358979323846264338327950288L / 180.0L;

// (Q3.X - Q2.X) * (Q1.Y - Q2.Y) - (Q1.X - Q2.X) * (Q3.Y - Q2.Y)
// The sign of the cross product says which way round the projected face is
// wound, i.e. whether it faces the viewer; 64 bits because the coordinates
// reach GrafPixelLimit.
int64_t QuadTest(const TFourPoints& q) {
  // The corner is taken at q[2]. With y growing downwards, a quad listed clockwise on the screen
  // is positive: (0,0), (10,0), (10,5), (0,5) gives (-10) * (-5) - 0 * 0 = 50. An edge-on quad
  // gives 0.
  return static_cast<int64_t>(q[3].X - q[2].X) * (q[1].Y - q[2].Y) -
         static_cast<int64_t>(q[1].X - q[2].X) * (q[3].Y - q[2].Y);
}

}  // namespace

// ---------------------------------------------------------------------------
// Projection

void TGrafCanvas3D::UpdateRotationTerms() {
  // The oblique pass uses none of these terms, so they keep their earlier values.
  if (FOrthogonalPass) return;
  // Without options the angles stay 0, which makes every sine 0 and every cosine 1, and the
  // rotated projection then only shifts and scales.
  long double e = 0, r = 0, t = 0;
  if (FOptions3D) {
    e = -FOptions3D->ElevationFloat();
    r = -FOptions3D->RotationFloat();
    t = FOptions3D->Tilt();
  }
  // Perspective starts off on each update; UpdatePerspectiveFactor, called from SetupProjection,
  // turns it on again if the options ask for it.
  FPerspectiveOn = false;
  FPerspectiveScale = 0;
  FSinE = std::sin(e * kDegToRad);
  FCosE = std::cos(e * kDegToRad);
  FSinR = std::sin(r * kDegToRad);
  FCosR = std::cos(r * kDegToRad);
  FTiltOn = t != 0;
  FSinT = std::sin(t * kDegToRad);
  FCosT = std::cos(t * kDegToRad);
}

void TGrafCanvas3D::SetupProjection(int depth, const TRect& rect) {
  // FCenterX, FCenterY and FCenterZ are the pivot in chart coordinates, which the projection
  // subtracts before turning a point. The FScreenCenter pair is where that pivot lands on the
  // device.
  FCenterX = (rect.Left + rect.Right) / 2 + Grcanvas3dRoundInt(FCenterShift.X);
  FCenterY = (rect.Top + rect.Bottom) / 2 + Grcanvas3dRoundInt(FCenterShift.Y);
  FCenterZ = Grcanvas3dRoundInt(depth * 0.5 + FCenterShift.Z);
  FScreenCenterX = FCenterX;
  FScreenCenterY = FCenterY;
  if (FOptions3D) {
    // The offsets move only the landing point, so the picture slides across the screen without
    // changing the point it turns about.
    FScreenCenterX += FOptions3D->HorizOffset();
    FScreenCenterY += FOptions3D->VertOffset();
    UpdatePerspectiveFactor(rect);
  }
  // This has to come last, as it projects the box's corners with the centres and the perspective
  // set above.
  FitTurnedBox(depth, rect);
}

// Projects all eight corners of the box and derives one scale for both axes, so the turned box
// shrinks without being distorted. The flat and oblique passes keep a scale of 1.
void TGrafCanvas3D::FitTurnedBox(int depth, const TRect& rect) {
  // ProjectInPlace multiplies by FFitScale, so it must be 1 while the corners are measured;
  // otherwise the previous fit would be counted in the new one.
  FFitScale = 1.0;
  if (!FIs3DPass || FOrthogonalPass) return;
  // How far the turned box reaches from its centre on the screen each way
  // (left, up, right, down), against the room of the flat box.
  double reach[4] = {0, 0, 0, 0};
  for (int x : {rect.Left, rect.Right})
    for (int y : {rect.Top, rect.Bottom})
      for (int z : {0, depth}) {
        int px = x, py = y;
        ProjectInPlace(px, py, z);
        // ProjectInPlace has already applied the zoom, so the reaches are in zoomed pixels.
        // Starting from 0 keeps a side that no corner passes at zero.
        reach[0] = std::max(reach[0], static_cast<double>(FScreenCenterX - px));
        reach[1] = std::max(reach[1], static_cast<double>(FScreenCenterY - py));
        reach[2] = std::max(reach[2], static_cast<double>(px - FScreenCenterX));
        reach[3] = std::max(reach[3], static_cast<double>(py - FScreenCenterY));
      }
  // A zoom above 100 % enlarges the fitted box past its room on purpose; one
  // below shrinks the box only as far as it must to fit.
  const double zoom = std::max(1.0, FZoomScale);
  // The room is measured from the shifted centre, so opposite sides may differ. The tightest side
  // decides: a reach of 125 against a room of 100 gives a scale of 0.8. Sides without room are
  // skipped, as they would force the scale to zero or below.
  const double room[4] = {(FCenterX - rect.Left) * zoom, (FCenterY - rect.Top) * zoom, (rect.Right - FCenterX) * zoom,
                          (rect.Bottom - FCenterY) * zoom};
  for (int side = 0; side < 4; ++side)
    if (room[side] > 0 && reach[side] > room[side]) FFitScale = std::min(FFitScale, room[side] / reach[side]);
}

void TGrafCanvas3D::UpdatePerspectiveFactor(const TRect& rect) {
  const int perspective = FOptions3D ? FOptions3D->Perspective() : 0;
  FPerspectiveOn = perspective > 0;
  if (FPerspectiveOn) {
    // The width is a divisor below, so an empty or reversed rectangle counts as one pixel wide. A
    // perspective of 15 at zoom 1 and width 300 gives 15 / 150 / 300, about 0.00033; a point 300
    // units deeper than the pivot is then divided by 1.1.
    int w = rect.Right - rect.Left;
    if (w <= 0) w = 1;
    // Perspective is a percentage; 150 scales it so that 100% gives a strong
    // but not inverted foreshortening across a chart of width w.
    FPerspectiveScale = perspective * FZoomScale / 150.0 / w;
  }
}

// Overwrites x and y with the device position; z is only read. UnprojectPoint inverts these
// formulas apart from the perspective, and ProjectFloatPoint repeats them for fractional input, so
// a change here has to be made in all three.
void TGrafCanvas3D::ProjectInPlace(int& x, int& y, int z) {
  // A pass drawn flat, or rotation switched off, maps every point to itself.
  if (!FIs3DPass) return;
  if (FOrthogonalPass) {
    // The oblique mode keeps x and y undistorted and shifts a point in proportion to its depth:
    // with positive factors, a larger z moves it right and up.
    const double px = ((x - FCenterX) + z * FObliqueX) * FZoomScale + FScreenCenterX;
    const double py = ((y - FCenterY) - z * FObliqueY) * FZoomScale + FScreenCenterY;
    x = Grcanvas3dRoundInt(px);
    y = Grcanvas3dRoundInt(py);
    return;
  }
  const long double xp = x - FCenterX, yp = y - FCenterY, zp = z - FCenterZ;
  // t1 is the depth after the turn about the vertical axis. It feeds both the perspective divisor
  // and the elevation, so it is worked out before either.
  const long double t1 = zp * FCosR - xp * FSinR;
  long double s = FZoomScale;
  // The divisor is 1 at the pivot, grows for points farther away, which shrinks them, and falls
  // below 1 for nearer ones.
  if (FPerspectiveOn) s = FZoomScale / ((FCosE * t1 + yp * FSinE) * FPerspectiveScale + 1);
  // The fit is applied after the perspective division, so it scales every distance from the screen
  // centre equally, as FitTurnedBox relies on.
  s *= FFitScale;
  const long double u = xp * FCosR + zp * FSinR;
  const long double v = yp * FCosE - FSinE * t1;
  // Tilt turns the finished picture about the screen centre. The other branch gives what the same
  // formula yields for a sine of 0 and a cosine of 1, with fewer multiplications.
  if (FTiltOn) {
    x = Grcanvas3dRoundInt((FCosT * u - FSinT * v) * s + FScreenCenterX);
    y = Grcanvas3dRoundInt((FCosT * v + FSinT * u) * s + FScreenCenterY);
  } else {
    x = Grcanvas3dRoundInt(u * s + FScreenCenterX);
    y = Grcanvas3dRoundInt(v * s + FScreenCenterY);
  }
}

// Takes unrounded coordinates, so a point on a curve is rounded once, after projection, and not
// before it as well. Mind the argument order: z, then y, then x.
void TGrafCanvas3D::ProjectFloatPoint(TPoint& point, int z, double y, double x) {
  // In a flat pass the point is left as passed in, so callers first fill it with the rounded x and
  // y.
  if (!FIs3DPass) return;
  if (FOrthogonalPass) {
    point.X = Grcanvas3dRoundInt(((x - FCenterX) + z * FObliqueX) * FZoomScale + FScreenCenterX);
    point.Y = Grcanvas3dRoundInt(((y - FCenterY) - z * FObliqueY) * FZoomScale + FScreenCenterY);
    return;
  }
  const long double xp = x - FCenterX, yp = y - FCenterY, zp = z - FCenterZ;
  const long double t1 = zp * FCosR - xp * FSinR;
  long double s = FZoomScale;
  if (FPerspectiveOn) s = FZoomScale / ((FCosE * t1 + yp * FSinE) * FPerspectiveScale + 1);
  s *= FFitScale;
  const long double u = xp * FCosR + zp * FSinR;
  const long double v = yp * FCosE - FSinE * t1;
  point.X = Grcanvas3dRoundInt((FCosT * u - FSinT * v) * s + FScreenCenterX);
  point.Y = Grcanvas3dRoundInt((FCosT * v + FSinT * u) * s + FScreenCenterY);
}

TPoint TGrafCanvas3D::ProjectXYZ(int x, int y, int z) {
  ProjectInPlace(x, y, z);
  return {x, y};
}

// Turns a device position back into chart coordinates. One screen point matches a whole line in
// space, so the caller has to name the depth z on which the answer lies.
void TGrafCanvas3D::UnprojectPoint(int& x, int& y, int z) {
  // A zoom of 0 puts every point on the centre, so nothing can be recovered and the division below
  // would fail.
  if (FZoomScale == 0) return;
  const double k = 1.0 / FZoomScale;
  if (FIs3DPass && FOrthogonalPass) {
    x = Grcanvas3dRoundInt(k * (x - FScreenCenterX) - z * FObliqueX) + FCenterX;
    y = Grcanvas3dRoundInt(k * (y - FScreenCenterY) + z * FObliqueY) + FCenterY;
    return;
  }
  if (!FIs3DPass) return;
  // The exact inverse of rotation, elevation and tilt (perspective is not inverted).
  // At 90 degrees of rotation or elevation the projection flattens a whole
  // axis and has no inverse: the point is left as it is.
  if (std::fabs(static_cast<double>(FCosR)) < 1e-5 || std::fabs(static_cast<double>(FCosE)) < 1e-5) return;
  // Undoes the steps of ProjectInPlace in reverse: first the screen offset, zoom and fit, then the
  // tilt, then the two rotations.
  const long double a = k / FFitScale * (x - FScreenCenterX), b = k / FFitScale * (y - FScreenCenterY);
  const long double u = FTiltOn ? FCosT * a + FSinT * b : a;
  const long double v = FTiltOn ? FCosT * b - FSinT * a : b;
  const long double zp = z - FCenterZ;
  // xp has to be solved first, because the equation for yp contains it through the turned depth.
  const long double xp = (u - zp * FSinR) / FCosR;
  const long double yp = (v + FSinE * (zp * FCosR - xp * FSinR)) / FCosE;
  x = Grcanvas3dRoundInt(xp) + FCenterX;
  y = Grcanvas3dRoundInt(yp) + FCenterY;
}

// Makes the projection an identity until EnableRotation. There is a single saved flag, so the
// calls must come in pairs: a second call before EnableRotation would store false over the saved
// state.
void TGrafCanvas3D::DisableRotation() {
  FSaved3D = FIs3DPass;
  FIs3DPass = false;
}

void TGrafCanvas3D::EnableRotation() { FIs3DPass = FSaved3D; }

// ---------------------------------------------------------------------------
// Simple 3D operations

TColor TGrafCanvas3D::ReadPixel3D(int x, int y, int z) {
  ProjectInPlace(x, y, z);
  return ReadPixel(x, y);
}

void TGrafCanvas3D::WritePixel3D(int x, int y, int z, TColor color) {
  ProjectInPlace(x, y, z);
  const int w = FCanvasPen->Width();
  if (w <= 1) {
    WritePixel(x, y, color);
    return;
  }
  // A zero-length line of a wide pen: a dot of the pen's width and colour
  // shaped by its end cap (the device draws nothing for zero-length lines).
  if (FCanvasPen->Style() == psClear || (FCanvasPen->Geometric() && FCanvasPen->EndCap() == PS_ENDCAP_FLAT)) return;
  // The dot is a filled shape, so the brush has to take on the pen's colour. Copies of both tools
  // are kept and assigned back at the end.
  TCanvas* c = FBoundCanvas;
  TBrush savedBrush;
  savedBrush.Assign(c->Brush());
  TPen savedPen;
  savedPen.Assign(c->Pen());
  c->Brush()->SetColor(savedPen.Color());
  c->Brush()->SetStyle(bsSolid);
  // The outline is switched off so that it does not widen the dot.
  c->Pen()->SetStyle(psClear);
  // Half the width is taken off in whole pixels: for a width of 5 and x = 100, a is 98 and the
  // square is passed 98 to 103.
  const int a = x - w / 2, b = y - w / 2;
  if (savedPen.Geometric() && savedPen.EndCap() == PS_ENDCAP_SQUARE) c->FillRect(Rect(a, b, a + w, b + w));
  else c->Ellipse(a, b, a + w + 1, b + w + 1);
  c->Pen()->Assign(&savedPen);
  c->Brush()->Assign(&savedBrush);
}

void TGrafCanvas3D::MoveTo3D(int x, int y, int z) {
  ProjectInPlace(x, y, z);
  MovePenTo(x, y);
}

void TGrafCanvas3D::LineTo3D(int x, int y, int z) {
  ProjectInPlace(x, y, z);
  LineTo(x, y);
}

void TGrafCanvas3D::LineAtDepth(int x0, int y0, int x1, int y1, int z) {
  ProjectInPlace(x0, y0, z);
  ProjectInPlace(x1, y1, z);
  LineFromTo(x0, y0, x1, y1);
}

void TGrafCanvas3D::HorizontalLine3D(int left, int right, int y, int z) { LineAtDepth(left, y, right, y, z); }
void TGrafCanvas3D::VerticalLine3D(int x, int top, int bottom, int z) { LineAtDepth(x, top, x, bottom, z); }

void TGrafCanvas3D::DepthLine3D(int x, int y, int z0, int z1) {
  TPoint a = ProjectXYZ(x, y, z0), b = ProjectXYZ(x, y, z1);
  LineFromTo(a.X, a.Y, b.X, b.Y);
}

// Draws whatever corners the last caller left in StoredQuad. They are already projected, so they
// must not go through the projection again.
void TGrafCanvas3D::DrawStoredQuad() { Polygon(StoredQuad); }

void TGrafCanvas3D::RectangleWithZ(const TRect& rect, int z) {
  StoredQuad = ProjectRectToQuad(rect, z);
  DrawStoredQuad();
}

void TGrafCanvas3D::RectangleY(int left, int y, int right, int z0, int z1) {
  // The corners run round the edge, along z0 and back along z1; listed pairwise from left to right
  // the outline would cross itself.
  StoredQuad = {ProjectXYZ(left, y, z0), ProjectXYZ(right, y, z0), ProjectXYZ(right, y, z1), ProjectXYZ(left, y, z1)};
  DrawStoredQuad();
}

// Despite the name, this quad lies in a plane of constant x and spans y and z.
void TGrafCanvas3D::RectangleZ(int x, int top, int bottom, int z0, int z1) {
  StoredQuad = {ProjectXYZ(x, top, z0), ProjectXYZ(x, top, z1), ProjectXYZ(x, bottom, z1), ProjectXYZ(x, bottom, z0)};
  DrawStoredQuad();
}

void TGrafCanvas3D::Plane3D(TPoint p1, TPoint p2, int z0, int z1) {
  StoredQuad = {ProjectPointAtDepth(p1, z0), ProjectPointAtDepth(p2, z0), ProjectPointAtDepth(p2, z1),
                ProjectPointAtDepth(p1, z1)};
  DrawStoredQuad();
}

void TGrafCanvas3D::PlaneWithZ(TPoint p1, TPoint p2, TPoint p3, TPoint p4, int z) {
  StoredQuad = {ProjectPointAtDepth(p1, z), ProjectPointAtDepth(p2, z), ProjectPointAtDepth(p3, z),
                ProjectPointAtDepth(p4, z)};
  DrawStoredQuad();
}

// The first two corners lie at z0 and the last two at z1, so the plane can slope in depth.
// TruncatedPyramid uses it for its front and back faces.
void TGrafCanvas3D::PlaneFour3D(const TFourPoints& points, int z0, int z1) {
  for (int i = 0; i < 4; ++i) {
    // The copy matters in a flat pass, where ProjectFloatPoint leaves its point as it is.
    StoredQuad[static_cast<size_t>(i)] = points[static_cast<size_t>(i)];
    ProjectFloatPoint(StoredQuad[static_cast<size_t>(i)], i < 2 ? z0 : z1, points[static_cast<size_t>(i)].Y,
                      points[static_cast<size_t>(i)].X);
  }
  DrawStoredQuad();
}

void TGrafCanvas3D::Polygon3D(std::span<const TPoint3D> points) {
  TPointArray p(points.size());
  for (size_t i = 0; i < points.size(); ++i) p[i] = ProjectPoint3D(points[i]);
  Polygon(p);
}

void TGrafCanvas3D::PolygonWithZ(std::span<const TPoint> points, int z) {
  TPointArray p(points.size());
  for (size_t i = 0; i < points.size(); ++i) p[i] = ProjectPointAtDepth(points[i], z);
  Polygon(p);
}

void TGrafCanvas3D::PolylineWithZ(std::span<const TPoint> points, int z) {
  TPointArray p(points.size());
  for (size_t i = 0; i < points.size(); ++i) p[i] = ProjectPointAtDepth(points[i], z);
  Polyline(p);
}

void TGrafCanvas3D::Triangle3D(const std::array<TPoint3D, 3>& points, const std::array<TColor, 3>& colors) {
  // The triangle has one flat colour, that of its first corner, and the brush keeps it after the
  // call. A clear brush is left alone, so just the outline is drawn.
  if (FCanvasBrush->Style() != bsClear) FCanvasBrush->SetColor(colors[0]);
  const TPoint p[3] = {ProjectPoint3D(points[0]), ProjectPoint3D(points[1]), ProjectPoint3D(points[2])};
  Polygon(p);
}

void TGrafCanvas3D::TriangleAtDepth(TPoint p1, TPoint p2, TPoint p3, int z) {
  const TPoint p[3] = {ProjectPointAtDepth(p1, z), ProjectPointAtDepth(p2, z), ProjectPointAtDepth(p3, z)};
  Polygon(p);
}

// Draws a flat disc at depth z, with the radius rounded to whole units.
void TGrafCanvas3D::Sphere(int x, int y, int z, double radius) {
  const int r = Grcanvas3dRoundInt(radius);
  EllipseWithZ(x - r, y - r, x + r, y + r, z);
}

void TGrafCanvas3D::TextOut3D(int x, int y, int z, const std::string& text) {
  ProjectInPlace(x, y, z);
  if (!FTextFollowsZoom || FZoomScale == 1.0) {
    TextOut(x, y, text);
    return;
  }
  const int size = FCanvasFont->Size();
  // At least one point, so that a small zoom cannot round the text away to size 0.
  const int s = std::max(1, Grcanvas3dRoundInt(size * FZoomScale));
  if (s == size) {
    TextOut(x, y, text);
    return;
  }
  const int savedHeight = FCanvasFont->Height();
  // A negative height sets the character height without the leading. A 10-point font at zoom 1.5
  // and 96 pixels per inch gives s = 15 and a height of -20.
  FCanvasFont->SetHeight(-Grcanvas3dRoundInt(s * FCanvasFont->PixelsPerInch() / 72.0));
  try {
    TextOut(x, y, text);
  } catch (...) {
    FCanvasFont->SetHeight(savedHeight);
    throw;
  }
  FCanvasFont->SetHeight(savedHeight);
}

// Only the anchor point is projected; the angle is used as given and the font is not scaled with
// the zoom.
void TGrafCanvas3D::RotateLabel3D(int x, int y, int z, const std::string& text, double angle) {
  ProjectInPlace(x, y, z);
  RotateLabel(x, y, text, angle);
}

void TGrafCanvas3D::EllipseWithZ(int x1, int y1, int x2, int y2, int z) {
  if (FIs3DPass && FOrthogonalPass) {
    // The oblique mode shifts and scales without turning, so an upright ellipse stays one and its
    // two projected corners describe it fully.
    TPoint a = ProjectXYZ(x1, y1, z), b = ProjectXYZ(x2, y2, z);
    Ellipse(a.X, a.Y, b.X, b.Y);
    return;
  }
  if (!FIs3DPass) {
    Ellipse(x1, y1, x2 + 1, y2 + 1);
    return;
  }
  const int cx = (x1 + x2) / 2, cy = (y1 + y2) / 2;
  const int rx = (x2 - x1) / 2, ry = (y2 - y1) / 2;
  // A 3D ellipse as a 63-sided polygon, starting at the bottom point; filled
  // as a fan of triangles from the centre because the projected outline need
  // not stay convex under perspective.
  TPointArray p(64);
  p[0] = ProjectXYZ(cx, y2, z);
  for (int i = 1; i < 64; ++i) {
    // The 63 steps cover a full turn, so the last point falls back on the bottom and the polyline
    // closes itself. For y from 0 to 20 the centre and radius are both 10, and p[0] and p[63] both
    // lie at y = 20.
    const double t = i * 2.0 * M_PI / 63.0;
    const double px = cx + rx * std::sin(t), py = cy + ry * std::cos(t);
    p[static_cast<size_t>(i)] = {Grcanvas3dRoundInt(px), Grcanvas3dRoundInt(py)};
    ProjectFloatPoint(p[static_cast<size_t>(i)], z, py, px);
  }
  if (FCanvasBrush->Style() != bsClear) {
    const TPenStyle saved = FCanvasPen->Style();
    // Without this each of the 63 triangles would show its own outline as spokes; the rim is drawn
    // once afterwards.
    FCanvasPen->SetStyle(psClear);
    const TPoint c = ProjectXYZ(cx, cy, z);
    for (int k = 0; k < 63; ++k) {
      const TPoint tri[3] = {c, p[static_cast<size_t>(k)], p[static_cast<size_t>(k + 1)]};
      Polygon(tri);
    }
    FCanvasPen->SetStyle(saved);
  }
  if (FCanvasPen->Style() != psClear) Polyline(p);
}

// ---------------------------------------------------------------------------
// Solids

TColor TGrafCanvas3D::BaseColor() {
  return FCanvasBrush->Style() == bsSolid && !FCanvasBrush->Bitmap() ? FCanvasBrush->Color() : GetBackgroundColor();
}

// The shade is worked out from the base colour passed in, not from the current fill, so darkening
// one face does not add to the next. When dark is false the fill is left as it is.
void TGrafCanvas3D::ShadeIfDark(bool dark, TColor base, int amount) {
  if (dark) ShadeFillColor(base, amount);
}

namespace {

// Puts the fill colour back to a solid's base colour.
void RestoreFill(TGrafCanvas3D* c, TColor base) {
  if (c->CanvasBrush()->Style() == bsSolid && !c->CanvasBrush()->Bitmap()) {
    if (c->CanvasBrush()->Color() != base) c->CanvasBrush()->SetColor(base);
  } else {
    c->SetBackgroundColor(base);
  }
}

}  // namespace

// Draws the z0 face or, if that is turned away, the z1 face, and then those of the four sides that
// the winding tests let through. The tests presume left <= right, top <= bottom and z0 <= z1. A
// clear brush skips the culling, and the sides then also supply the edges of the z1 face.
void TGrafCanvas3D::Cube(int left, int right, int top, int bottom, int z0, int z1, bool darkSides) {
  const TColor base = BaseColor();
  const bool clear = FCanvasBrush->Style() == bsClear;
  const int L = left, R = right, T = top, B = bottom;

  StoredQuad = {ProjectXYZ(L, T, z0), ProjectXYZ(R, T, z0), ProjectXYZ(R, B, z0), ProjectXYZ(L, B, z0)};
  if (clear || QuadTest(StoredQuad) > 0) {
    DrawStoredQuad();
  } else {
    StoredQuad = {ProjectXYZ(L, T, z1), ProjectXYZ(R, T, z1), ProjectXYZ(R, B, z1), ProjectXYZ(L, B, z1)};
    DrawStoredQuad();
  }

  // Visible when the z1 edge lands to the right of the z0 edge. Seen straight on, the two
  // coincide, the test gives 0 and the side is not drawn.
  StoredQuad = {ProjectXYZ(R, T, z0), ProjectXYZ(R, T, z1), ProjectXYZ(R, B, z1), ProjectXYZ(R, B, z0)};
  if (clear || QuadTest(StoredQuad) > 0) {
    ShadeIfDark(darkSides, base, DarkSideAmount);
    DrawStoredQuad();
  }

  StoredQuad = {ProjectXYZ(L, T, z0), ProjectXYZ(L, T, z1), ProjectXYZ(L, B, z1), ProjectXYZ(L, B, z0)};
  {
    const TFourPoints& q = StoredQuad;
    // The left side lists its corners in the same order as the right one but faces the other way,
    // so this product has the opposite sign to QuadTest: it is positive when the z1 edge lands
    // left of the z0 edge.
    const int64_t t = static_cast<int64_t>(q[3].X - q[0].X) * (q[1].Y - q[0].Y) -
                      static_cast<int64_t>(q[1].X - q[0].X) * (q[3].Y - q[0].Y);
    if (clear || t > 0) {
      ShadeIfDark(darkSides, base, DarkSideAmount);
      DrawStoredQuad();
    }
  }

  StoredQuad = {ProjectXYZ(L, T, z0), ProjectXYZ(R, T, z0), ProjectXYZ(R, T, z1), ProjectXYZ(L, T, z1)};
  {
    const TFourPoints& q = StoredQuad;
    // Positive when the z1 edge lies higher on the screen than the z0 edge. With the front edge 10
    // wide and the back edge 5 higher, it is (-5) * (-10) = 50.
    const int64_t t = static_cast<int64_t>(q[2].Y - q[1].Y) * (q[0].X - q[1].X) -
                      static_cast<int64_t>(q[2].X - q[1].X) * (q[0].Y - q[1].Y);
    if (clear || t > 0) {
      ShadeIfDark(darkSides, base, DarkTopAmount);
      DrawStoredQuad();
    }
  }

  StoredQuad = {ProjectXYZ(L, B, z0), ProjectXYZ(L, B, z1), ProjectXYZ(R, B, z1), ProjectXYZ(R, B, z0)};
  // This corner order runs counter-clockwise when the underside shows, hence the reversed
  // comparison.
  if (clear || QuadTest(StoredQuad) < 0) {
    ShadeIfDark(darkSides, base, DarkTopAmount);
    DrawStoredQuad();
  }
  if (darkSides) RestoreFill(this, base);
}

// Fills two rings of projected points, one for each end of the solid. Equal indexes hold equal
// angles, so Cone can join them pair by pair. The base ring lies at b, or at l when the solid is
// horizontal, and the other end is scaled by percent: 100 gives a cylinder and 0 draws it to a
// point.
void TGrafCanvas3D::ConeRing(bool vertical, int l, int t, int r, int b, int z0, int z1, int percent,
                             std::vector<TPoint>& top, std::vector<TPoint>& base) {
  // Fewer than three sides would enclose no area. Cone repeats this expression, and the two must
  // agree or it would index past the rings.
  const int n = std::max(3, CylinderSideCount);
  const double step = 2.0 * M_PI / n;
  const int zr = (z1 - z0) / 2, zc = (z0 + z1) / 2;
  top.assign(static_cast<size_t>(n), {});
  base.assign(static_cast<size_t>(n), {});
  if (vertical) {
    const int xr = (r - l) / 2, xc = (r + l) / 2;
    const int xrTop = Grcanvas3dRoundInt(xr * percent * 0.01), zrTop = Grcanvas3dRoundInt(zr * percent * 0.01);
    for (int i = 1; i <= n; ++i) {
      // The ring starts a few sides round from the front, so that with the
      // default side count the front face is split evenly about the middle.
      const double a = (i - 4) * step;
      base[static_cast<size_t>(i - 1)] =
          ProjectXYZ(xc + Grcanvas3dRoundInt(std::sin(a) * xr), b, zc - Grcanvas3dRoundInt(std::cos(a) * zr));
      top[static_cast<size_t>(i - 1)] =
          ProjectXYZ(xc + Grcanvas3dRoundInt(std::sin(a) * xrTop), t, zc - Grcanvas3dRoundInt(std::cos(a) * zrTop));
    }
  } else {
    const int yr = (b - t) / 2, yc = (b + t) / 2;
    const int yrTop = Grcanvas3dRoundInt(yr * percent * 0.01), zrTop = Grcanvas3dRoundInt(zr * percent * 0.01);
    for (int i = 1; i <= n; ++i) {
      const double a = (i - 5) * step;
      base[static_cast<size_t>(i - 1)] =
          ProjectXYZ(l, yc + Grcanvas3dRoundInt(std::sin(a) * yr), zc - Grcanvas3dRoundInt(std::cos(a) * zr));
      top[static_cast<size_t>(i - 1)] =
          ProjectXYZ(r, yc + Grcanvas3dRoundInt(std::sin(a) * yrTop), zc - Grcanvas3dRoundInt(std::cos(a) * zrTop));
    }
  }
}

void TGrafCanvas3D::Cone(bool vertical, int left, int top, int right, int bottom, int z0, int z1, bool darkSides,
                         int conePercent) {
  const TColor base = BaseColor();
  std::vector<TPoint> A, Bs;
  ConeRing(vertical, left, top, right, bottom, z0, z1, conePercent, A, Bs);
  // Has to equal the number of points that ConeRing put in each ring.
  const int n = std::max(3, CylinderSideCount);
  for (int i = 2; i <= n; ++i) {
    const int k = i - 2;
    if (!PointsFaceAway(A[static_cast<size_t>(i - 2)], Bs[static_cast<size_t>(i - 2)],
                        Bs[static_cast<size_t>(i - 1)])) {
      // The darkening grows by 8 from one face to the next round the ring, skipped faces included:
      // the first gets 0 and the fourth 24.
      ShadeIfDark(darkSides, base, 8 * k);
      const TPoint face[4] = {A[static_cast<size_t>(i - 2)], Bs[static_cast<size_t>(i - 2)],
                              Bs[static_cast<size_t>(i - 1)], A[static_cast<size_t>(i - 1)]};
      Polygon(face);
    }
  }
  // The face between the last and the first corner closes the ring; the loop above ends one step
  // before it.
  if (!PointsFaceAway(A[static_cast<size_t>(n - 1)], Bs[static_cast<size_t>(n - 1)], Bs[0])) {
    const TPoint face[4] = {A[static_cast<size_t>(n - 1)], Bs[static_cast<size_t>(n - 1)], Bs[0], A[0]};
    Polygon(face);
  }
  ShadeIfDark(darkSides, base, DarkTopAmount);
  if (vertical) {
    Polygon(A);
  } else {
    // Three probe points in the plane x = 0 tell which end of a horizontal solid is turned to the
    // viewer. Only the order of the corners matters, so any plane across the axis could serve.
    const TPoint p0 = ProjectXYZ(0, 0, 0), p1 = ProjectXYZ(0, 10, 0), p2 = ProjectXYZ(0, 10, 10);
    if (PointsFaceAway(p0, p1, p2)) Polygon(Bs);
    else Polygon(A);
  }
  if (darkSides) RestoreFill(this, base);
}

void TGrafCanvas3D::Cylinder(bool vertical, int left, int top, int right, int bottom, int z0, int z1, bool darkSides) {
  Cone(vertical, left, top, right, bottom, z0, z1, darkSides, 100);
}

// The base lies at bottom, or at left when horizontal, and the apex at the opposite end. Reversed
// coordinates turn the solid over and flip the winding of its faces, so the visibility tests
// compare with up and not with a fixed value.
void TGrafCanvas3D::Pyramid(bool vertical, int left, int top, int right, int bottom, int z0, int z1, bool darkSides) {
  const TColor base = BaseColor();
  const int L = left, T = top, R = right, B = bottom;
  if (vertical) {
    const bool up = T < B;
    const TPoint b1 = ProjectXYZ(L, B, z0), b2 = ProjectXYZ(R, B, z0), b3 = ProjectXYZ(L, B, z1),
                 b4 = ProjectXYZ(R, B, z1);
    // Without height there is no apex to draw to, and only the base can remain.
    if (T != B) {
      const TPoint A = ProjectXYZ((L + R) / 2, T, (z0 + z1) / 2);
      const TPoint front[3] = {b1, A, b2};
      // This face is drawn untested and first, so the visible faces drawn after it cover it where
      // they overlap.
      Polygon(front);
      if (PointsFaceAway(b1, A, b3) != up) {
        const TPoint p[3] = {b1, A, b3};
        Polygon(p);
      }
      ShadeIfDark(darkSides, base, DarkSideAmount);
      if (PointsFaceAway(b2, A, b4) == up) {
        const TPoint p[3] = {b2, A, b4};
        Polygon(p);
      }
      if (up && PointsFaceAway(A, b3, b4)) {
        const TPoint p[3] = {A, b3, b4};
        Polygon(p);
      }
    }
    if (PointsFaceAway(b1, b2, b3) == up) {
      ShadeIfDark(darkSides, base, DarkTopAmount);
      RectangleY(L, B, R, z0, z1);
    }
  } else {
    const bool up = L < R;
    const TPoint c1 = ProjectXYZ(L, T, z0), c2 = ProjectXYZ(L, B, z0), c3 = ProjectXYZ(L, T, z1),
                 c4 = ProjectXYZ(L, B, z1);
    if (L != R) {
      const TPoint A = ProjectXYZ(R, (T + B) / 2, (z0 + z1) / 2);
      const TPoint front[3] = {c1, A, c2};
      Polygon(front);
      if (PointsFaceAway(c3, A, c4) != up) {
        const TPoint p[3] = {c3, A, c4};
        Polygon(p);
      }
      ShadeIfDark(darkSides, base, DarkTopAmount);
      if (PointsFaceAway(c1, A, c3) != up) {
        const TPoint p[3] = {c1, A, c3};
        Polygon(p);
      }
      if (PointsFaceAway(c4, A, c2) != up) {
        const TPoint p[3] = {c4, A, c2};
        Polygon(p);
      }
    }
    // L >= R is the negation of up, so this is the same test as == up in the vertical case.
    if (PointsFaceAway(c1, c2, c3) != (L >= R)) {
      ShadeIfDark(darkSides, base, DarkSideAmount);
      RectangleZ(L, T, B, z0, z1);
    }
  }
  if (darkSides) RestoreFill(this, base);
}

// tx and tz are half sizes of the end at T, measured from the middle of the box: with x from 0 to
// 100 and tx = 20 that end runs from 30 to 70. The end at B fills the whole rectangle. The current
// brush is used throughout, without shading.
void TGrafCanvas3D::TruncatedPyramid(const TRect& rect, int z0, int z1, int tx, int tz) {
  const int L = rect.Left, T = rect.Top, R = rect.Right, B = rect.Bottom;
  const int mx = (L + R) / 2, mz = (z0 + z1) / 2;
  auto baseCap = [&] { RectangleY(L, B, R, z0, z1); };
  auto topCap = [&] {
    // With tx = 0 the end narrows to a line or a point and has no area to fill.
    if (tx != 0) RectangleY(mx - tx, T, mx + tx, mz - tz, mz + tz);
  };
  auto depthFace = [&](int zt, int zb) {
    const TFourPoints pts = {TPoint{mx - tx, T}, TPoint{mx + tx, T}, TPoint{R, B}, TPoint{L, B}};
    TFourPoints q;
    for (int i = 0; i < 4; ++i) {
      q[static_cast<size_t>(i)] = pts[static_cast<size_t>(i)];
      ProjectFloatPoint(q[static_cast<size_t>(i)], i < 2 ? zt : zb, pts[static_cast<size_t>(i)].Y,
                        pts[static_cast<size_t>(i)].X);
    }
    // The corners are projected here only for the visibility test; PlaneFour3D is given the
    // unprojected ones and projects them itself.
    const bool f = PointsFaceAway(q[1], q[2], q[3]);
    const bool cond = (zt < zb && zt >= 1 && T < B) || (zt > zb && B < T);
    // cond marks the slopes for which the winding test reads the other way round, so a face is
    // drawn when f and cond differ.
    if (cond ? !f : f) PlaneFour3D(pts, zt, zb);
  };
  auto sideFace = [&](int xt, int xb) {
    const TFourPoints q = {ProjectXYZ(xt, T, mz - tz), ProjectXYZ(xt, T, mz + tz), ProjectXYZ(xb, B, z1),
                           ProjectXYZ(xb, B, z0)};
    const bool f = PointsFaceAway(q[3], q[2], q[1]);
    const bool cond = (xt < xb && T < B) || (xb < xt && B < T);
    if (cond ? !f : f) {
      StoredQuad = q;
      DrawStoredQuad();
    }
  };
  // The cap at the larger y is drawn first and the one at the smaller y last, so that the upper
  // cap ends up over the side faces.
  const bool baseFirst = B > T;
  if (baseFirst) baseCap();
  else topCap();
  depthFace(mz + tz, z1);
  // A solid with neither a top width nor a depth gets just the face drawn above.
  if (tx != 0 || z0 != z1) {
    sideFace(mx - tx, L);
    depthFace(mz - tz, z0);
    sideFace(mx + tx, R);
  }
  if (baseFirst) topCap();
  else baseCap();
}

// ---------------------------------------------------------------------------
// Pies

void TGrafCanvas3D::Pie3D(int xc, int yc, int xr, int yr, int z0, int z1, double startAngle, double endAngle,
                          bool darkSides, bool drawSides, int donutPercent, TCustomGrafGradient* gradient) {
  const double spanDeg = std::fabs(endAngle - startAngle) * 180.0 / M_PI;
  // About one point for every two degrees, with a cap for wide slices. A quarter turn gives N =
  // 45, P = 47 and 46 steps of about 1.96 degrees; a full turn is capped at 94 and has 95 steps of
  // about 3.8 degrees. An empty slice still has P = 2, so the step never divides by zero.
  const int N = std::min(Grcanvas3dRoundInt(spanDeg / 2), 94);
  const int P = N + 2;
  const double step = (endAngle - startAngle) / (P - 1);
  auto angle = [&](int k) { return startAngle + (k - 1) * step; };  // k = 1..P

  auto outer = [&](int k, int z) {
    const double a = angle(k);
    // The sine is subtracted because y grows downwards, so growing angles run counter-clockwise on
    // the screen.
    const double x = xc + xr * std::cos(a), y = yc - yr * std::sin(a);
    TPoint p{Grcanvas3dRoundInt(x), Grcanvas3dRoundInt(y)};
    ProjectFloatPoint(p, z, y, x);
    return p;
  };
  const double rxi = donutPercent * xr * 0.01, ryi = donutPercent * yr * 0.01;
  auto inner = [&](int k, int z) {
    // Without a hole the inner edge shrinks to the centre, so the code for the sides and the lid
    // serves both shapes.
    if (donutPercent <= 0) return ProjectXYZ(xc, yc, z);
    const double a = angle(k);
    const double x = xc + rxi * std::cos(a);
    const double y = yc - Grcanvas3dRoundInt(ryi * std::sin(a));
    TPoint p{Grcanvas3dRoundInt(x), Grcanvas3dRoundInt(y)};
    ProjectFloatPoint(p, z, y, x);
    return p;
  };

  std::vector<TPoint> lid(static_cast<size_t>(P + 1)), bottom(static_cast<size_t>(P + 1));  // 1-based
  for (int k = 1; k <= P; ++k) {
    lid[static_cast<size_t>(k)] = outer(k, z1);
    bottom[static_cast<size_t>(k)] = outer(k, z0);
  }
  const TColor base = BaseColor();

  auto drawArea = [&](const TPointArray& poly) {
    if (!gradient) {
      Polygon(poly);
      return;
    }
    // The gradient fills a rectangle, so the clip cuts it to the polygon. The clip has to be
    // lifted on failure too, or it would go on cutting later drawing.
    ClipToPolygon(poly);
    try {
      gradient->DrawInRect(this, ExclusiveBoundsOfPoints(poly.data(), static_cast<int>(poly.size())), 0);
    } catch (...) {
      RemoveClipRegion();
      throw;
    }
    RemoveClipRegion();
    // The gradient gives no outline, so the polygon is drawn again with a clear brush that leaves
    // the gradient visible.
    if (FCanvasPen->Style() != psClear) {
      const TBrushStyle saved = FCanvasBrush->Style();
      FCanvasBrush->SetStyle(bsClear);
      Polygon(poly);
      FCanvasBrush->SetStyle(saved);
    }
  };

  // The wall of the hole comes before the lid, which then covers the parts of it that it overlaps.
  if (donutPercent > 0) {
    TPointArray wall;
    wall.push_back(inner(1, z1));
    for (int k = P; k >= 2; --k) wall.push_back(inner(k, z1));
    wall.push_back(inner(1, z0));
    for (int k = 2; k <= P; ++k) wall.push_back(inner(k, z0));
    ShadeIfDark(darkSides, base, 32);
    Polygon(wall);
  }

  if (drawSides) {
    // For counter-clockwise angles the cut at the end angle shows in the left half and the cut at
    // the start angle in the right half. The dividing line is the projection's screen centre, not
    // xc.
    if (lid[static_cast<size_t>(P)].X < FScreenCenterX) {
      ShadeIfDark(darkSides, base, 32);
      const TPoint side[4] = {inner(P, z1), lid[static_cast<size_t>(P)], bottom[static_cast<size_t>(P)], inner(P, z0)};
      Polygon(side);
    }
    if (lid[1].X > FScreenCenterX) {
      ShadeIfDark(darkSides, base, 32);
      const TPoint side[4] = {inner(1, z1), lid[1], bottom[1], inner(1, z0)};
      Polygon(side);
    }
  }

  // The lid takes the unshaded colour, so the darkening of the walls has to be undone first.
  RestoreFill(this, base);
  {
    TPointArray top;
    top.push_back(inner(1, z1));
    for (int k = 1; k <= P; ++k) top.push_back(lid[static_cast<size_t>(k)]);
    // A ring returns along its inner edge in reverse; a plain pie closes through the centre point
    // pushed first.
    if (donutPercent > 0)
      for (int k = P; k >= 1; --k) top.push_back(inner(k, z1));
    drawArea(top);
  }

  // The outer wall shows where the lid's arc runs to the right.
  auto wallFrom = [&](int i0, int i1) {
    TPointArray w;
    // Along the lid and back along the bottom gives one closed strip.
    for (int k = i0; k <= i1; ++k) w.push_back(lid[static_cast<size_t>(k)]);
    for (int k = i1; k >= i0; --k) w.push_back(bottom[static_cast<size_t>(k)]);
    ShadeIfDark(darkSides, base, 32);
    drawArea(w);
  };
  // Looks for the first step to the right on the screen, which is where the near half of the outer
  // edge begins.
  int k = 2;
  while (k <= P && !(lid[static_cast<size_t>(k)].X > lid[static_cast<size_t>(k - 1)].X)) ++k;
  if (k <= P) {
    const int i0 = k - 1;
    int i1 = 0;
    // The wall ends at the first point where the arc turns back, the last
    // point included: an arc that turns only there still gets its wall.
    for (int j = k + 1; j <= P; ++j)
      if (lid[static_cast<size_t>(j)].X < lid[static_cast<size_t>(j - 1)].X) {
        i1 = j;
        break;
      }
    if (i1 == 0) i1 = P;
    wallFrom(i0, i1);
    // A wide slice can run right, turn back and run right again. From 270 to 570 degrees it goes
    // right up to 360, left up to 540 and right to the end, so a second wall is found by walking
    // back from the last point.
    if (i1 != P && lid[static_cast<size_t>(P)].X > lid[static_cast<size_t>(P - 1)].X) {
      int s = P - 1;
      while (s > 1 && lid[static_cast<size_t>(s)].X > lid[static_cast<size_t>(s - 1)].X) --s;
      if (s > 1) wallFrom(s, P);
    }
  }
  RestoreFill(this, base);
}

// ---------------------------------------------------------------------------
// Arrows

void TGrafCanvas3D::Arrow(bool filled, TPoint from, TPoint to, int headWidth, int headHeight, int z,
                          double arrowPercent) {
  // dy is reversed so that it is positive upwards, as y grows downwards on the device.
  const double dx = to.X - from.X, dy = from.Y - to.Y;
  const double d = std::sqrt(dx * dx + dy * dy);
  // Coinciding ends give no direction and would divide by zero, so nothing is drawn.
  if (d == 0) return;
  const double sn = dy / d, cs = dx / d;
  // u measures along the arrow and v across it. Both ends share the same v, so vTo serves for the
  // tail as well; back turns a (u, v) pair into chart coordinates again and projects it.
  auto u = [&](TPoint p) { return p.X * cs - p.Y * sn; };
  auto v = [&](TPoint p) { return p.X * sn + p.Y * cs; };
  auto back = [&](double uu, double vv) {
    return ProjectXYZ(Grcanvas3dRoundInt(uu * cs + vv * sn), Grcanvas3dRoundInt(-uu * sn + vv * cs), z);
  };
  // The head is never longer than the arrow itself; on a short arrow it takes up the whole length
  // and the shaft vanishes.
  const double l = std::min<double>(Grcanvas3dRoundInt(d), headHeight);
  const double uTo = u(to), vTo = v(to);
  // For an arrow from (0,0) to (100,0) with a head 20 long and 10 wide, the head starts at u0 = 80
  // and its corners are (80,-5) and (80,5).
  const double u0 = uTo - l;
  const TPoint hl = back(u0, vTo - headWidth / 2.0);
  const TPoint hr = back(u0, vTo + headWidth / 2.0);
  const TPoint tip = ProjectPointAtDepth(to, z);
  if (!filled) {
    const TPoint tail = ProjectPointAtDepth(from, z);
    LineFromTo(tail.X, tail.Y, tip.X, tip.Y);
    LineFromTo(tip.X, tip.Y, hr.X, hr.Y);
    LineFromTo(tip.X, tip.Y, hl.X, hl.Y);
    return;
  }
  // Half the shaft's thickness, as a percentage of the head's width: 10 wide at 40 percent gives
  // 10 * 40 * 0.005 = 2, so a shaft 4 thick.
  const double o = headWidth * arrowPercent * 0.005;
  const double uFrom = u(from);
  // The seven points go once round the outline: across the tail, along one edge of the shaft,
  // round the head and back to the other edge.
  const TPoint poly[7] = {back(uFrom, vTo + o), back(uFrom, vTo - o), back(u0, vTo - o), hl, tip, hr,
                          back(u0, vTo + o)};
  Polygon(poly);
}
