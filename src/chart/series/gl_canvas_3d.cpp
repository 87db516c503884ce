// The solid and depth-placed operations of the GL canvas.
#include <algorithm>
#include <cmath>

#include "chart/series/gl_canvas.h"

namespace {

// The GL and GLU constants used here, by value: the libraries are bound at run time, without their headers.
constexpr GLenum GL_LINES = 1, GL_LINE_LOOP = 2, GL_LINE_STRIP = 3, GL_TRIANGLE_FAN = 6, GL_QUADS = 7,
                 GL_QUAD_STRIP = 8, GL_POLYGON = 9, GL_CULL_FACE = 0x0B44, GL_FRONT_AND_BACK = 0x0408,
                 GL_POINT = 0x1B00, GL_LINE = 0x1B01, GL_FILL = 0x1B02;
// These switch the shared quadric between line and filled drawing, and choose the side its normals
// point to. A method that changes either setting puts it back before it returns.
constexpr GLenum GLU_LINE = 100011, GLU_FILL = 100012, GLU_OUTSIDE = 100020, GLU_INSIDE = 100021;

}  // namespace

// Only the pen position is stored, still in chart axes, and no GL call is made, so this works
// without a current context. The signs are turned later, where the vertices are sent.
void TGLCanvas::MoveTo3D(int x, int y, int z) {
  FPenX = x;
  FPenY = y;
  FPenZ = z;
}

// The canvas's y grows downwards and its depth away from the viewer; GL's y grows upwards and its z towards the
// viewer: both are negated on the way in.
void TGLCanvas::LineTo3D(int x, int y, int z) {
  // With a hidden pen or no context the segment is left out, but the pen still moves below.
  if (FLive && PenVisible()) {
    ApplyCanvasPen();
    GL.glBegin(GL_LINES);
    GL.glVertex3i(FPenX, -FPenY, -FPenZ);
    GL.glVertex3i(x, -y, -z);
    GL.glEnd();
    Check("LineTo3D");
  }
  // Stands outside the test so that a chain of LineTo3D calls goes on from the right point even
  // when a segment was not drawn.
  MoveTo3D(x, y, z);
}

// Like the other straight-line helpers below, this leaves the pen at the line's second end and
// relies on LineTo3D for the context test and the error check.
void TGLCanvas::HorizontalLine3D(int left, int right, int y, int z) {
  MoveTo3D(left, y, z);
  LineTo3D(right, y, z);
}

void TGLCanvas::VerticalLine3D(int x, int top, int bottom, int z) {
  MoveTo3D(x, top, z);
  LineTo3D(x, bottom, z);
}

void TGLCanvas::DepthLine3D(int x, int y, int z0, int z1) {
  MoveTo3D(x, y, z0);
  LineTo3D(x, y, z1);
}

void TGLCanvas::LineAtDepth(int x0, int y0, int x1, int y1, int z) {
  MoveTo3D(x0, y0, z);
  LineTo3D(x1, y1, z);
}

// The loop closes itself, so callers pass each corner once, in order round the edge. It neither
// tests for a context nor checks for GL errors: the calling method does both.
void TGLCanvas::OutlineLoop(std::span<const std::array<double, 3>> points) {
  if (!PenVisible()) return;
  ApplyCanvasPen();
  GL.glBegin(GL_LINE_LOOP);
  for (const auto& p : points) Vertex(p[0], p[1], p[2]);
  GL.glEnd();
}

// Fill (brush colour, optional brush texture) and outline of the same corners.
void TGLCanvas::FillThenOutline(GLenum mode, std::span<const std::array<double, 3>> points, std::array<float, 3> normal,
                                bool texture, bool outlineFirst) {
  // Outline and fill have the same corners and so the same depth, which means the drawing order
  // can decide which of them shows where they meet. The caller chooses it: PlaneWithZ and
  // PlaneFour3D ask for the outline first, Plane3D and PolygonWithZ for the fill first.
  if (outlineFirst) OutlineLoop(points);
  if (BrushVisible()) {
    SetColor(FCanvasBrush->Color());
    // The texture is bound before glBegin and released after glEnd, because GL accepts no binding
    // or enabling between the two. Releasing it here also keeps it off an outline drawn
    // afterwards.
    if (texture) EnableBrushTexture();
    GL.glBegin(mode);
    GL.glNormal3f(normal[0], normal[1], normal[2]);
    for (const auto& p : points) Vertex(p[0], p[1], p[2]);
    GL.glEnd();
    if (texture) DisableBrushTexture();
  }
  if (!outlineFirst) OutlineLoop(points);
}

void TGLCanvas::Cube(int left, int right, int top, int bottom, int z0, int z1, bool) {
  if (!FLive) return;
  // The face table below assumes left <= right, top <= bottom and z0 <= z1. One reversed pair
  // would mirror the box and turn the winding of its faces, so culling would drop the near faces
  // and keep the far ones. A box given as left 50, right 10 is therefore drawn from 10 to 50.
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  if (z0 > z1) std::swap(z0, z1);
  // Culling drops the faces turned away, which the depth test would hide anyway.
  GL.glEnable(GL_CULL_FACE);
  // Corners stay in chart axes here and are negated when sent; s and t are the corner's texture
  // coordinates.
  struct TCorner {
    int x, y, z;
    float s, t;
  };
  struct TFace {
    float nx, ny, nz;
    TCorner c[4];
  };
  // The order is near, left, far, right, top, bottom. Corners run counter-clockwise seen from
  // outside, which is GL's default front side, so a changed order would make a face vanish under
  // culling. The normals are in GL axes: the top face has +1 in y although its chart y is the
  // smaller one. The texture coordinates spread the brush pattern once over each face.
  const TFace faces[6] = {
      {0, 0, 1, {{left, bottom, z0, 1, 0}, {right, bottom, z0, 1, 1}, {right, top, z0, 0, 1}, {left, top, z0, 0, 0}}},
      {-1, 0, 0, {{left, top, z1, 0, 0}, {left, bottom, z1, 0, 1}, {left, bottom, z0, 1, 1}, {left, top, z0, 1, 0}}},
      {0, 0, -1, {{right, top, z1, 0, 0}, {right, bottom, z1, 0, 1}, {left, bottom, z1, 1, 1}, {left, top, z1, 1, 0}}},
      {1, 0, 0, {{right, bottom, z0, 0, 0}, {right, bottom, z1, 0, 1}, {right, top, z1, 1, 1}, {right, top, z0, 1, 0}}},
      {0, 1, 0, {{left, top, z1, 0, 0}, {left, top, z0, 0, 1}, {right, top, z0, 1, 1}, {right, top, z1, 1, 0}}},
      {0,
       -1,
       0,
       {{right, bottom, z0, 0, 0}, {left, bottom, z0, 0, 1}, {left, bottom, z1, 1, 1}, {right, bottom, z1, 1, 0}}}};
  if (BrushVisible()) {
    SetColor(FCanvasBrush->Color());
    EnableBrushTexture();
    GL.glBegin(GL_QUADS);
    for (const TFace& f : faces) {
      GL.glNormal3f(f.nx, f.ny, f.nz);
      for (const TCorner& c : f.c) {
        GL.glTexCoord2f(c.s, c.t);
        GL.glVertex3i(c.x, -c.y, -c.z);
      }
    }
    GL.glEnd();
    DisableBrushTexture();
  }
  // Culling affects polygons but not lines, so edges at the back of the box are sent too and
  // hiding them is left to the depth test.
  if (PenVisible()) {
    ApplyCanvasPen();
    auto loop = [](std::initializer_list<std::array<int, 3>> pts) {
      GL.glBegin(GL_LINE_LOOP);
      for (const auto& p : pts) GL.glVertex3i(p[0], -p[1], -p[2]);
      GL.glEnd();
    };
    // The near, far, right and left loops already contain the box's twelve edges, including the
    // four round the bottom, so the bottom has no loop of its own.
    loop({{left, bottom, z0}, {right, bottom, z0}, {right, top, z0}, {left, top, z0}});
    loop({{left, bottom, z1}, {right, bottom, z1}, {right, top, z1}, {left, top, z1}});
    loop({{right, bottom, z0}, {right, bottom, z1}, {right, top, z1}, {right, top, z0}});
    loop({{left, bottom, z0}, {left, bottom, z1}, {left, top, z1}, {left, top, z0}});
    loop({{left, top, z0}, {right, top, z0}, {right, top, z1}, {left, top, z1}});
  }
  // Culling must not stay on: flat shapes such as Plane3D take their corners in whatever order the
  // caller gives and could disappear.
  GL.glDisable(GL_CULL_FACE);
  Check("Cube");
}

void TGLCanvas::Pyramid(bool vertical, int left, int top, int right, int bottom, int z0, int z1, bool) {
  if (!FLive) return;
  // From here to glPopMatrix the pyramid is built in its own axes, with one base corner at the
  // origin, the base in the plane y = 0 and the tip along y.
  GL.glPushMatrix();
  GL.glEnable(GL_CULL_FACE);
  // A pyramid pointing the other way turns the winding of its faces: culling would then hide the faces in front.
  if (vertical) {
    // Only the pair across the axis is sorted. The pair along the axis keeps its order, since its
    // sign tells which way the tip points.
    if (left > right) std::swap(left, right);
    if (top > bottom) GL.glDisable(GL_CULL_FACE);
  } else {
    if (top > bottom) std::swap(top, bottom);
    if (left > right) GL.glDisable(GL_CULL_FACE);
  }
  if (z0 > z1) std::swap(z0, z1);
  GL.glTranslatef(static_cast<float>(left), static_cast<float>(-bottom), static_cast<float>(-z0));
  // The quarter turn lays the upright pyramid on its side: local x becomes GL y, and local y
  // becomes GL -x. The width is then taken from top and bottom and the height from left and right.
  if (!vertical) GL.glRotatef(90, 0, 0, 1);
  const int w = vertical ? right - left : bottom - top;
  const int h = vertical ? top - bottom : right - left;
  const int d = z1 - z0;
  // The tip stands over the middle of the base, in floats so that odd sizes keep their half. For a
  // horizontal pyramid from (0, 10) to (40, 30), w is 20, h is 40 and the tip is locally (10,
  // -40); turned and moved it lands on chart point (40, 20), the middle of the right edge.
  const float apex[3] = {static_cast<float>(w) / 2.0f, static_cast<float>(-h), static_cast<float>(-d) / 2.0f};
  if (BrushVisible()) {
    SetColor(FCanvasBrush->Color());
    // The tip is the hub of the fan and the base corners its ring; the first corner is sent again
    // at the end to close the fourth side.
    GL.glBegin(GL_TRIANGLE_FAN);
    GL.glNormal3f(apex[0], apex[1], apex[2]);
    GL.glVertex3d(apex[0], apex[1], apex[2]);
    GL.glNormal3i(0, 0, 1);
    GL.glVertex3i(0, 0, 0);
    GL.glNormal3i(1, 0, 1);
    GL.glVertex3i(w, 0, 0);
    GL.glNormal3i(1, 0, -1);
    GL.glVertex3i(w, 0, -d);
    GL.glNormal3i(0, 0, -1);
    GL.glVertex3i(0, 0, -d);
    GL.glVertex3i(0, 0, 0);
    GL.glEnd();
    // The base is passed in local coordinates, so this call has to come before glPopMatrix.
    // RectangleY also draws its own outline and does its own error check.
    RectangleY(0, 0, w, 0, d);
  }
  GL.glDisable(GL_CULL_FACE);
  if (PenVisible()) {
    ApplyCanvasPen();
    GL.glBegin(GL_LINE_LOOP);
    GL.glVertex3i(0, 0, 0);
    GL.glVertex3i(w, 0, 0);
    GL.glVertex3i(w, 0, -d);
    GL.glVertex3i(0, 0, -d);
    GL.glEnd();
    // One strip climbs from a near base corner to the tip and goes down to the far corner on the
    // same side, so two strips give the four sloping edges.
    for (int x : {0, w}) {
      GL.glBegin(GL_LINE_STRIP);
      GL.glVertex3i(x, 0, 0);
      GL.glVertex3d(apex[0], apex[1], apex[2]);
      GL.glVertex3i(x, 0, -d);
      GL.glEnd();
    }
  }
  GL.glPopMatrix();
  Check("Pyramid");
}

void TGLCanvas::TruncatedPyramid(const TRect& r, int z0, int z1, int truncX, int truncZ) {
  // The insets leave a top 2 * truncX wide and 2 * truncZ deep, so both arguments are half sizes.
  // With Left 0, Right 100 and truncX 20, ix is 30 and the top runs from 30 to 70. The depth inset
  // is added to z0 and taken from z1, which narrows the top when z0 is the smaller depth.
  const int ix = (r.Right - r.Left - 2 * truncX) / 2;
  const int iz = (std::abs(z0 - z1) - 2 * truncZ) / 2;
  const int l = r.Left, t = r.Top, rr = r.Right, b = r.Bottom;
  // Polygon3D tests for a context and checks for errors itself, so neither is done here.
  auto quad = [this](std::array<TPoint3D, 4> q) { Polygon3D(q); };
  // The quads are the base, then the far, left, right and near sides. Corners follow the edge
  // round; crossing them would fold the quad.
  quad({{{l, b, z0}, {rr, b, z0}, {rr, b, z1}, {l, b, z1}}});
  quad({{{l, b, z1}, {rr, b, z1}, {rr - ix, t, z1 - iz}, {l + ix, t, z1 - iz}}});
  quad({{{l, b, z0}, {l, b, z1}, {l + ix, t, z1 - iz}, {l + ix, t, z0 + iz}}});
  quad({{{rr, b, z0}, {rr, b, z1}, {rr - ix, t, z1 - iz}, {rr - ix, t, z0 + iz}}});
  quad({{{l, b, z0}, {rr, b, z0}, {rr - ix, t, z0 + iz}, {l + ix, t, z0 + iz}}});
}

void TGLCanvas::DrawConeOrCylinder(bool vertical, int left, int top, int right, int bottom, int z0, int z1,
                                   int conePercent) {
  // GLU builds its cylinder along local +z, starting at the origin with its first radius. The
  // matrix puts that origin at the tip end and turns +z towards the wide end. The caller must have
  // tested for a context and must check for errors afterwards.
  GL.glPushMatrix();
  const int depthRadius = std::abs(z0 - z1) / 2;
  bool flipped = false;
  // Sorting would lose the direction the corners were given in, so flipped remembers it and moves
  // the tip to the opposite end.
  if (left > right) std::swap(left, right), flipped = true;
  if (top > bottom) std::swap(top, bottom), flipped = true;
  if (z0 > z1) std::swap(z0, z1);
  int radius = 0, length = 0;
  const float zc = static_cast<float>(-((z0 + z1) / 2));
  if (vertical) {
    // The round section has to fit both across the box and in its depth, so the smaller half size
    // wins: a box 40 wide and 30 deep gives a radius of 15.
    radius = std::min(depthRadius, (right - left) / 2);
    GL.glTranslatef(static_cast<float>((left + right) / 2), static_cast<float>(flipped ? -bottom : -top), zc);
    // Turning by 90 degrees about x sends the axis downwards from the top edge; 270 degrees sends
    // it upwards from the bottom edge when flipped.
    GL.glRotatef(flipped ? 270.f : 90.f, 1, 0, 0);
    length = bottom - top;
  } else {
    radius = std::min(depthRadius, (bottom - top) / 2);
    GL.glTranslatef(static_cast<float>(flipped ? left : right), static_cast<float>(-((top + bottom) / 2)), zc);
    // Turning by 270 degrees about y runs the axis from the right edge to the left; flipped, it
    // starts at the left edge and runs right.
    GL.glRotatef(flipped ? 90.f : 270.f, 0, 1, 0);
    length = right - left;
  }
  // At 100 percent the two radii are exactly equal, which makes a cylinder. With 40 percent and a
  // radius of 20 the tip is 8; 0 percent ends in a point.
  const int tip = conePercent == 100 ? radius : Nearest(conePercent * 0.01 * radius);
  // A small cylinder needs few sides: at most six per pixel of radius, at
  // least a triangle.
  const int slices = std::max(3, std::min(CylinderSideCount, 6 * radius));
  GLUquadric* q = Quadric();
  if (BrushVisible()) {
    GL.glEnable(GL_CULL_FACE);
    SetColor(FCanvasBrush->Color());
    EnableBrushTexture();
    GL.gluCylinder(q, tip, radius, length, slices, 6);
    DisableBrushTexture();
    // The end discs are drawn only for the full cylinder. The disc at the origin looks along +z,
    // into the body, so its orientation is reversed for that one call and then put back, as the
    // quadric is shared with later cones and spheres.
    if (conePercent == 100) {
      GL.gluQuadricOrientation(q, GLU_INSIDE);
      GL.gluDisk(q, 0, tip, slices, 6);
      GL.gluQuadricOrientation(q, GLU_OUTSIDE);
      // The inner matrix moves just this disc to the far end. Without the matching pop the outline
      // below would start there as well.
      GL.glPushMatrix();
      GL.glTranslated(0, 0, length);
      GL.gluDisk(q, 0, tip, slices, 6);
      GL.glPopMatrix();
    }
    GL.glDisable(GL_CULL_FACE);
  }
  if (PenVisible()) {
    ApplyCanvasPen();
    // The draw style belongs to the shared quadric, so it has to return to filled after the
    // outline; otherwise the next solid would come out as wires.
    GL.gluQuadricDrawStyle(q, GLU_LINE);
    // Half a unit outside the solid, so that the depth test does not hide the outline in the faces it borders.
    GL.gluCylinder(q, tip + 0.5, radius + 0.5, length + 0.5, slices, 6);
    GL.gluQuadricDrawStyle(q, GLU_FILL);
  }
  GL.glPopMatrix();
}

void TGLCanvas::Cylinder(bool vertical, int left, int top, int right, int bottom, int z0, int z1, bool) {
  if (!FLive) return;
  DrawConeOrCylinder(vertical, left, top, right, bottom, z0, z1, 100);
  // The check runs once the matrix has been popped, so an exception raised here leaves the matrix
  // stack balanced.
  Check("Cylinder");
}

void TGLCanvas::Cone(bool vertical, int left, int top, int right, int bottom, int z0, int z1, bool, int conePercent) {
  if (!FLive) return;
  DrawConeOrCylinder(vertical, left, top, right, bottom, z0, z1, conePercent);
  Check("Cone");
}

// Takes fractional centres and does neither the context test nor the error check; Sphere wraps it
// with both, and any other caller has to do the same.
void TGLCanvas::SphereAt(double x, double y, double z, double radius) {
  GL.glPushMatrix();
  GL.glTranslatef(static_cast<float>(x), static_cast<float>(-y), static_cast<float>(-z));
  GLUquadric* q = Quadric();
  if (BrushVisible()) {
    SetColor(FCanvasBrush->Color());
    GL.glEnable(GL_CULL_FACE);
    EnableBrushTexture();
    // 32 slices and stacks: smooth at the sizes a chart's spheres are drawn.
    GL.gluSphere(q, radius, 32, 32);
    DisableBrushTexture();
    GL.glDisable(GL_CULL_FACE);
  }
  if (PenVisible()) {
    ApplyCanvasPen();
    // The outline is the grid of the same 32 slices and stacks at the same radius, drawn as lines.
    // The style is set back afterwards because the quadric is shared.
    GL.gluQuadricDrawStyle(q, GLU_LINE);
    GL.gluSphere(q, radius, 32, 32);
    GL.gluQuadricDrawStyle(q, GLU_FILL);
  }
  GL.glPopMatrix();
}

void TGLCanvas::Sphere(int x, int y, int z, double radius) {
  if (!FLive) return;
  SphereAt(x, y, z, radius);
  Check("Sphere");
}

void TGLCanvas::Pie3D(int xCenter, int yCenter, int xRadius, int yRadius, int z0, int z1, double startAngle,
                      double endAngle, bool, bool drawSides, int donutPercent, TCustomGrafGradient*) {
  if (!FLive) return;
  GL.glPushMatrix();
  GL.glTranslatef(static_cast<float>(xCenter), static_cast<float>(-yCenter), 0);
  GL.glRotatef(180, 1, 0, 0);
  // A slice is drawn as 16 segments, fine enough for a pie at chart size.
  const double step = (endAngle - startAngle) / 16;
  // Outer rim and, for a donut, the inner rim at the hole's share of the radii.
  const double hole = std::clamp(donutPercent, 0, 100) * 0.01;
  // Sixteen segments need seventeen rim points, both ends included; on a full circle the last
  // falls on the first.
  std::array<std::array<int, 2>, 17> outer{}, inner{};
  for (int i = 0; i <= 16; ++i) {
    // The added quarter turn makes the sine give the horizontal offset and the cosine the vertical
    // one. For a slice from 0 to a quarter turn with xRadius 100, the first point is (100, 0) and
    // the last (0, -yRadius). Offsets are cut to whole pixels.
    const double a = startAngle + M_PI / 2 + i * step;
    outer[static_cast<size_t>(i)] = {static_cast<int>(std::sin(a) * xRadius), static_cast<int>(std::cos(a) * yRadius)};
    // Without a hole these points are all (0, 0), so the cut sides below reach to the centre of
    // the pie with no special case.
    inner[static_cast<size_t>(i)] = {static_cast<int>(std::sin(a) * xRadius * hole),
                                     static_cast<int>(std::cos(a) * yRadius * hole)};
  }
  const bool brush = BrushVisible();
  auto fillColour = [&] { SetColor(FCanvasBrush->Color()); };
  // The two cut sides are drawn before culling is switched on: both use the same corner order, so
  // one of them would otherwise count as turned away. A flat pie, with z0 equal to z1, has no cut
  // sides to draw.
  if (drawSides && brush && z0 != z1) {
    fillColour();
    EnableBrushTexture();
    for (int end : {0, 16}) {
      GL.glBegin(GL_QUADS);
      GL.glNormal3i(0, 1, 0);
      GL.glVertex3i(inner[static_cast<size_t>(end)][0], -z1, -inner[static_cast<size_t>(end)][1]);
      GL.glVertex3i(outer[static_cast<size_t>(end)][0], -z1, -outer[static_cast<size_t>(end)][1]);
      GL.glVertex3i(outer[static_cast<size_t>(end)][0], -z0, -outer[static_cast<size_t>(end)][1]);
      GL.glVertex3i(inner[static_cast<size_t>(end)][0], -z0, -inner[static_cast<size_t>(end)][1]);
      GL.glEnd();
    }
    DisableBrushTexture();
  }
  GL.glEnable(GL_CULL_FACE);
  if (brush) {
    fillColour();
    EnableBrushTexture();
    // Each rim point sends one vertex at either depth, and neighbouring pairs form the sixteen
    // quads of the outer wall.
    GL.glBegin(GL_QUAD_STRIP);
    GL.glNormal3i(0, 1, 0);
    for (const auto& p : outer) {
      GL.glVertex3i(p[0], -z1, -p[1]);
      GL.glVertex3i(p[0], -z0, -p[1]);
    }
    GL.glEnd();
    DisableBrushTexture();
  }
  if (PenVisible()) {
    ApplyCanvasPen();
    GL.glBegin(GL_LINES);
    GL.glVertex3i(outer[0][0], -z0, -outer[0][1]);
    GL.glVertex3i(outer[0][0], -z1, -outer[0][1]);
    GL.glEnd();
  }
  const bool same = z0 == z1;
  for (int face = 0; face < 2; ++face) {
    const int zf = face == 0 ? z1 : z0;
    // The face at z0 walks the rim backwards, from point 16 to point 0, so that its winding is
    // opposite to that of the face at z1 and both can look outwards under culling. When the depths
    // are equal, both passes keep the ascending order.
    const bool ascending = face == 0 || same;
    auto rimIndex = [&](int k) { return ascending ? k : 16 - k; };
    if (PenVisible()) {
      ApplyCanvasPen();
      GL.glBegin(GL_LINE_LOOP);
      // For a donut the outline goes along the outer rim and returns along the inner one. A plain
      // slice starts at the centre, and the loop closes back to it.
      if (hole > 0) {
        for (int k = 0; k <= 16; ++k)
          GL.glVertex3i(outer[static_cast<size_t>(k)][0], -zf, -outer[static_cast<size_t>(k)][1]);
        for (int k = 16; k >= 0; --k)
          GL.glVertex3i(inner[static_cast<size_t>(k)][0], -zf, -inner[static_cast<size_t>(k)][1]);
      } else {
        GL.glVertex3i(0, -zf, 0);
        for (int k = 0; k <= 16; ++k)
          GL.glVertex3i(outer[static_cast<size_t>(rimIndex(k))][0], -zf, -outer[static_cast<size_t>(rimIndex(k))][1]);
      }
      GL.glEnd();
    }
    if (brush) {
      fillColour();
      EnableBrushTexture();
      if (hole > 0) {
        // Outer and inner points alternate to form a ring; a plain slice needs only a fan round
        // the centre.
        GL.glBegin(GL_QUAD_STRIP);
        GL.glNormal3i(0, face == 0 ? -1 : 1, 0);
        for (int k = 0; k <= 16; ++k) {
          const int i = rimIndex(k);
          GL.glVertex3i(outer[static_cast<size_t>(i)][0], -zf, -outer[static_cast<size_t>(i)][1]);
          GL.glVertex3i(inner[static_cast<size_t>(i)][0], -zf, -inner[static_cast<size_t>(i)][1]);
        }
      } else {
        GL.glBegin(GL_TRIANGLE_FAN);
        GL.glNormal3i(0, face == 0 ? -1 : 1, 0);
        GL.glVertex3i(0, -zf, 0);
        for (int k = 0; k <= 16; ++k)
          GL.glVertex3i(outer[static_cast<size_t>(rimIndex(k))][0], -zf, -outer[static_cast<size_t>(rimIndex(k))][1]);
      }
      GL.glEnd();
      DisableBrushTexture();
    }
  }
  GL.glDisable(GL_CULL_FACE);
  GL.glPopMatrix();
  Check("Pie3D");
}

void TGLCanvas::Donut(int xCenter, int yCenter, int xRadius, int yRadius, double startAngle, double endAngle,
                      double donutPercent) {
  // Equal depths make Pie3D skip the cut sides even though they are asked for. The percentage is
  // rounded to a whole number here, so 37.5 becomes 38, and Pie3D limits it to 0 to 100.
  Pie3D(xCenter, yCenter, xRadius, yRadius, 0, 0, startAngle, endAngle, true, true, Nearest(donutPercent), nullptr);
  if (FLive) Check("Donut");
}

// The line from a to b is swept from z0 to z1. The normal points up whatever the slope of that
// line.
void TGLCanvas::Plane3D(TPoint a, TPoint b, int z0, int z1) {
  if (!FLive) return;
  const std::array<std::array<double, 3>, 4> p{{{double(a.X), double(a.Y), double(z0)},
                                                {double(b.X), double(b.Y), double(z0)},
                                                {double(b.X), double(b.Y), double(z1)},
                                                {double(a.X), double(a.Y), double(z1)}}};
  FillThenOutline(GL_QUADS, p, {0, 1, 0}, false, false);
  Check("Plane3D");
}

// The four corners must follow the edge round, as they are used in the given order for both the
// quad and the loop.
void TGLCanvas::PlaneWithZ(TPoint p1, TPoint p2, TPoint p3, TPoint p4, int z) {
  if (!FLive) return;
  const std::array<std::array<double, 3>, 4> p{{{double(p1.X), double(p1.Y), double(z)},
                                                {double(p2.X), double(p2.Y), double(z)},
                                                {double(p3.X), double(p3.Y), double(z)},
                                                {double(p4.X), double(p4.Y), double(z)}}};
  FillThenOutline(GL_QUADS, p, {0, 0, 1}, false, true);
  Check("PlaneWithZ");
}

void TGLCanvas::PlaneFour3D(const TFourPoints& q, int z0, int z1) {
  if (!FLive) return;
  // The first two corners lie at z0 and the last two at z1.
  const std::array<std::array<double, 3>, 4> p{{{double(q[0].X), double(q[0].Y), double(z0)},
                                                {double(q[1].X), double(q[1].Y), double(z0)},
                                                {double(q[2].X), double(q[2].Y), double(z1)},
                                                {double(q[3].X), double(q[3].Y), double(z1)}}};
  const double ax = q[0].X - q[2].X, ay = q[0].Y - q[2].Y, dz = z0 - z1;
  const double bx = q[3].X - q[2].X, by = q[3].Y - q[2].Y;
  // The normal is not scaled to unit length. When z0 equals z1, dz is 0 and just the third
  // component can remain, so a flat quad has its normal along z.
  const std::array<float, 3> n{static_cast<float>(-dz * by), static_cast<float>(dz * bx),
                               static_cast<float>(ay * bx - ax * by)};
  FillThenOutline(GL_QUADS, p, n, true, true);
  Check("PlaneFour3D");
}

void TGLCanvas::Polygon3D(std::span<const TPoint3D> points) {
  if (!FLive || points.empty()) return;
  // Fill and outline send the same vertices and differ only in the primitive. GL_POLYGON fills
  // correctly only for convex shapes, so a concave one has to be split by the caller.
  auto run = [&](GLenum mode) {
    GL.glBegin(mode);
    for (const TPoint3D& p : points) {
      // Normals and texture coordinates from the point itself: a cheap stand-in
      // that lights and textures arbitrary polygons well enough.
      GL.glNormal3i(p.X, p.Y, -p.Z);
      GL.glTexCoord3i(p.X, p.Y, p.Z);
      GL.glVertex3i(p.X, -p.Y, -p.Z);
    }
    GL.glEnd();
  };
  if (BrushVisible()) {
    SetColor(FCanvasBrush->Color());
    EnableBrushTexture();
    run(GL_POLYGON);
    DisableBrushTexture();
  }
  if (PenVisible()) {
    ApplyCanvasPen();
    run(GL_LINE_LOOP);
  }
  Check("Polygon3D");
}

void TGLCanvas::PolygonWithZ(std::span<const TPoint> points, int z) {
  if (!FLive || points.empty()) return;
  std::vector<std::array<double, 3>> p;
  for (const TPoint& q : points) p.push_back({double(q.X), double(q.Y), double(z)});
  // The same convex rule holds for this fill. The points are copied as doubles because
  // FillThenOutline takes full 3D corners.
  FillThenOutline(GL_POLYGON, p, {0, 0, 1}, true, false);
  Check("PolygonWithZ");
}

void TGLCanvas::PolylineWithZ(std::span<const TPoint> points, int z) {
  if (!FLive || points.empty() || !PenVisible()) return;
  ApplyCanvasPen();
  GL.glBegin(GL_LINE_STRIP);
  for (const TPoint& p : points) GL.glVertex3i(p.X, -p.Y, -z);
  GL.glEnd();
  Check("PolylineWithZ");
}

void TGLCanvas::TriangleAtDepth(TPoint p1, TPoint p2, TPoint p3, int z) {
  // The context test and the error check are left to PolygonWithZ.
  const TPoint p[3] = {p1, p2, p3};
  PolygonWithZ(p, z);
}

void TGLCanvas::Triangle3D(const std::array<TPoint3D, 3>& points, const std::array<TColor, 3>& colors) {
  if (!FLive) return;
  if (BrushVisible()) {
    GL.glBegin(GL_POLYGON);
    GL.glNormal3i(0, 0, 1);
    for (size_t i = 0; i < 3; ++i) {
      // The colour changes per corner, so smooth shading blends the three, while flat shading
      // takes one for the whole triangle. As this runs between glBegin and glEnd, SetColor may
      // make only the GL calls allowed there.
      SetColor(colors[i]);
      GL.glVertex3i(points[i].X, -points[i].Y, -points[i].Z);
    }
    GL.glEnd();
  }
  if (PenVisible()) {
    ApplyCanvasPen();
    GL.glBegin(GL_LINE_LOOP);
    for (const TPoint3D& p : points) GL.glVertex3i(p.X, -p.Y, -p.Z);
    GL.glEnd();
  }
  Check("Triangle3D");
}

void TGLCanvas::RectangleWithZ(const TRect& r, int z) {
  if (!FLive) return;
  const std::array<std::array<double, 3>, 4> p{{{double(r.Left), double(r.Top), double(z)},
                                                {double(r.Right), double(r.Top), double(z)},
                                                {double(r.Right), double(r.Bottom), double(z)},
                                                {double(r.Left), double(r.Bottom), double(z)}}};
  // The outline comes before the fill here, and the fill sends its own vertices because it carries
  // texture coordinates.
  OutlineLoop(p);
  if (BrushVisible()) {
    SetColor(FCanvasBrush->Color());
    EnableBrushTexture();
    GL.glBegin(GL_QUADS);
    GL.glNormal3i(0, 0, 1);
    // Along the rectangle, s goes from 0 at the top to 1 at the bottom, and t from 1 at the left
    // to 0 at the right.
    GL.glTexCoord2f(0, 1);
    GL.glVertex3i(r.Left, -r.Top, -z);
    GL.glTexCoord2f(1, 1);
    GL.glVertex3i(r.Left, -r.Bottom, -z);
    GL.glTexCoord2f(1, 0);
    GL.glVertex3i(r.Right, -r.Bottom, -z);
    GL.glTexCoord2f(0, 0);
    GL.glVertex3i(r.Right, -r.Top, -z);
    GL.glEnd();
    DisableBrushTexture();
  }
  Check("RectangleWithZ");
}

void TGLCanvas::RectangleY(int left, int top, int right, int z0, int z1) {
  if (!FLive) return;
  if (BrushVisible()) {
    SetColor(FCanvasBrush->Color());
    EnableBrushTexture();
    GL.glBegin(GL_QUADS);
    GL.glNormal3i(0, 1, 0);
    // These corners run counter-clockwise seen from below when left < right and z0 < z1. Pyramid
    // calls this with culling on and depends on that order for its base to show from beneath.
    GL.glVertex3i(left, -top, -z1);
    GL.glVertex3i(right, -top, -z1);
    GL.glVertex3i(right, -top, -z0);
    GL.glVertex3i(left, -top, -z0);
    GL.glEnd();
    DisableBrushTexture();
  }
  const std::array<std::array<double, 3>, 4> p{{{double(left), double(top), double(z0)},
                                                {double(right), double(top), double(z0)},
                                                {double(right), double(top), double(z1)},
                                                {double(left), double(top), double(z1)}}};
  OutlineLoop(p);
  Check("RectangleY");
}

void TGLCanvas::RectangleZ(int x, int top, int bottom, int z0, int z1) {
  if (!FLive) return;
  const std::array<std::array<double, 3>, 4> p{{{double(x), double(top), double(z0)},
                                                {double(x), double(bottom), double(z0)},
                                                {double(x), double(bottom), double(z1)},
                                                {double(x), double(top), double(z1)}}};
  OutlineLoop(p);
  if (BrushVisible()) {
    SetColor(FCanvasBrush->Color());
    EnableBrushTexture();
    GL.glBegin(GL_QUADS);
    GL.glNormal3i(1, 0, 0);
    // One pair per corner of p, in the same order: s grows from top to bottom, and t falls from 1
    // at z0 to 0 at z1.
    const float st[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    for (int i = 0; i < 4; ++i) {
      GL.glTexCoord2f(st[i][0], st[i][1]);
      Vertex(p[static_cast<size_t>(i)][0], p[static_cast<size_t>(i)][1], p[static_cast<size_t>(i)][2]);
    }
    GL.glEnd();
    DisableBrushTexture();
  }
  Check("RectangleZ");
}

void TGLCanvas::Arrow(bool filled, TPoint from, TPoint to, int headWidth, int headHeight, int z, double percent) {
  if (!FLive) return;
  // An error left over from earlier drawing is raised under this label, so that it is not blamed
  // on the arrow.
  Check("BeforeArrow");
  const double dx = to.X - from.X, dy = from.Y - to.Y;
  const double length = std::sqrt(dx * dx + dy * dy);
  // Start and end coincide: there is no direction to draw in, and the divisions below would be by
  // zero.
  if (length == 0) {
    Check("Arrow");
    return;
  }
  // The head may not be longer than the arrow, or its base would lie behind the starting point.
  const double head = std::min<double>(Nearest(length), headHeight);
  const double s = dy / length, c = dx / length;
  // The arrow is worked out in turned axes, u along it and v across it, and back turns a result
  // into chart pixels. From (0, 0) to (30, 40), the length is 50, c is 0.6 and s is -0.8, so the
  // end has u = 50 and v = 0. A head 10 long and 10 wide has its base at u = 40, with corners (28,
  // 29) and (20, 35).
  auto u = [&](TPoint p) { return p.X * c - p.Y * s; };
  const double v = to.X * s + to.Y * c;
  auto back = [&](double uu, double vv) { return TPoint{Nearest(uu * c + vv * s), Nearest(-uu * s + vv * c)}; };
  const TPoint first = back(u(to) - head, v - headWidth / 2.0), second = back(u(to) - head, v + headWidth / 2.0);
  if (filled) {
    // The shaft is percent of the head's width, half of it either side.
    const double w = headWidth * percent * 0.005;
    // A headWidth of 20 at 50 percent gives w = 5, a shaft 10 wide. It stops at the base of the
    // head, where the tip triangle takes over.
    const TPoint shaft[4] = {back(u(from), v + w), back(u(from), v - w), back(u(to) - head, v - w),
                             back(u(to) - head, v + w)};
    PolygonWithZ(shaft, z);
    const TPoint tip[3] = {first, to, second};
    PolygonWithZ(tip, z);
  } else {
    // The open arrow is the shaft and one side of the head in a single run, then the other side
    // from the tip again.
    MoveTo3D(from.X, from.Y, z);
    LineTo3D(to.X, to.Y, z);
    LineTo3D(second.X, second.Y, z);
    MoveTo3D(to.X, to.Y, z);
    LineTo3D(first.X, first.Y, z);
  }
  Check("Arrow");
}

void TGLCanvas::SetPolygonMode(TGrafCanvasSurfaceStyle style) {
  if (!FLive) return;
  // The mode applies to everything drawn afterwards, so a temporary change has to be undone, as
  // Surface3D does.
  GL.glPolygonMode(GL_FRONT_AND_BACK, style == tcsWire ? GL_LINE : style == tcsDot ? GL_POINT : GL_FILL);
}

void TGLCanvas::SurfaceStrips(bool sameBrush, int numX, int numZ, const TGrafSurfaceCellProc& getCell) {
  // clNone's value: a corner the cell handler left without a colour keeps
  // the one set before it.
  constexpr TColor kNone = 0x1FFFFFFF;
  // Each x from 2 gives one strip, so numX below 2 draws nothing. Cells are asked for from numZ
  // down to 1, and just corners 0 and 1 of each are used; the quads arise between neighbouring
  // cells. With numZ = 4 a strip without gaps has eight vertices and three quads.
  for (int x = 2; x <= numX; ++x) {
    GL.glBegin(GL_QUAD_STRIP);
    GL.glNormal3i(0, 1, 0);
    for (int z = numZ - 1; z >= 0; --z) {
      std::array<TPoint3D, 4> corners{};
      std::array<TColor, 4> colors{kNone, kNone, kNone, kNone};
      // The callback runs between glBegin and glEnd, so it must not draw or check for GL errors.
      if (getCell(x, z + 1, corners, colors)) {
        if (!sameBrush && colors[0] != kNone) SetColor(colors[0]);
        GL.glVertex3i(corners[0].X, -corners[0].Y, -corners[0].Z);
        if (!sameBrush && colors[1] != kNone) SetColor(colors[1]);
        GL.glVertex3i(corners[1].X, -corners[1].Y, -corners[1].Z);
      } else {
        // A gap: the strip starts again after it.
        GL.glEnd();
        GL.glBegin(GL_QUAD_STRIP);
        GL.glNormal3i(0, -1, 0);
      }
    }
    GL.glEnd();
  }
}

void TGLCanvas::Surface3D(TGrafCanvasSurfaceStyle style, bool sameBrush, int numX, int numZ,
                          const TGrafSurfaceCellProc& getCell) {
  if (!FLive) return;
  // The pen comes first so that a wire surface has its line width; the brush colour, where it is
  // used, is set after it.
  ApplyCanvasPen();
  if ((style == tcsSolid || !sameBrush) && FCanvasBrush) SetColor(FCanvasBrush->Color());
  // A canvas-wide wire or dot style takes precedence over the style asked for this surface.
  if (DrawStyle == tcsSolid) SetPolygonMode(style);
  SurfaceStrips(sameBrush, numX, numZ, getCell);
  // A solid surface gets its grid in a second pass over the same cells, so getCell is called again
  // for each and should give the same answers. Passing true for sameBrush ignores the cell colours
  // and keeps the lines in the pen's colour.
  if (PenVisible() && style == tcsSolid) {
    GL.glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    SetColor(FCanvasPen->Color());
    SurfaceStrips(true, numX, numZ, getCell);
  }
  // Returns to the canvas-wide style, since the line mode would otherwise carry over to the next
  // shapes.
  SetPolygonMode(DrawStyle);
  Check("Surface3D");
}
