// The OpenGL chart canvas: a panel's whole paint cycle drawn as lit, depth-tested GL primitives.
#include "chart/series/gl_canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <list>

#include "chart/core/canvas_routines.h"
#include "platform/gfx/colors.h"
#include "platform/gfx/glcontext.h"
#include "platform/rtl/mathutils.h"

namespace {

// These are the numbers the OpenGL API itself defines, passed unchanged to the driver through the
// GL function table, so a value altered here selects another mode or raises a GL error.
constexpr GLenum GL_POINTS = 0, GL_LINES = 1, GL_LINE_LOOP = 2, GL_LINE_STRIP = 3, GL_TRIANGLE_FAN = 6, GL_QUADS = 7,
                 GL_QUAD_STRIP = 8, GL_POLYGON = 9;
// Equal values can stand side by side, as GL_COLOR_BUFFER_BIT and GL_LIGHT0 do at 0x4000, because
// GL reads a number according to the call and argument it arrives in.
constexpr GLenum GL_AUTO_NORMAL = 0x0D80, GL_NORMALIZE = 0x0BA1, GL_DEPTH_TEST = 0x0B71, GL_LESS = 0x0201,
                 GL_LINE_STIPPLE = 0x0B24, GL_COLOR_MATERIAL = 0x0B57, GL_FRONT_AND_BACK = 0x0408,
                 GL_AMBIENT_AND_DIFFUSE = 0x1602, GL_POLYGON_OFFSET_FILL = 0x8037, GL_CULL_FACE = 0x0B44,
                 GL_DITHER = 0x0BD0, GL_PERSPECTIVE_CORRECTION_HINT = 0x0C50, GL_POINT_SMOOTH_HINT = 0x0C51,
                 GL_LINE_SMOOTH_HINT = 0x0C52, GL_POLYGON_SMOOTH_HINT = 0x0C53, GL_NICEST = 0x1102,
                 GL_LIGHT_MODEL_LOCAL_VIEWER = 0x0B51, GL_LIGHT_MODEL_TWO_SIDE = 0x0B52,
                 GL_LIGHT_MODEL_AMBIENT = 0x0B53, GL_AMBIENT = 0x1200, GL_DIFFUSE = 0x1201, GL_SPECULAR = 0x1202,
                 GL_POSITION = 0x1203, GL_SPOT_DIRECTION = 0x1204, GL_SPOT_CUTOFF = 0x1206, GL_SHININESS = 0x1601,
                 GL_MODELVIEW = 0x1700, GL_PROJECTION = 0x1701, GL_COLOR_BUFFER_BIT = 0x4000,
                 GL_DEPTH_BUFFER_BIT = 0x0100, GL_FLAT = 0x1D00, GL_SMOOTH = 0x1D01, GL_LIGHTING = 0x0B50,
                 GL_LIGHT0 = 0x4000, GL_LIGHT1 = 0x4001, GL_LIGHT2 = 0x4002, GL_POINT_SMOOTH = 0x0B10,
                 GL_LINE_SMOOTH = 0x0B20, GL_POLYGON_SMOOTH = 0x0B41, GL_BLEND = 0x0BE2, GL_SRC_ALPHA = 0x0302,
                 GL_ONE_MINUS_SRC_ALPHA = 0x0303, GL_TEXTURE_2D = 0x0DE1, GL_TEXTURE_ENV = 0x2300,
                 GL_TEXTURE_ENV_MODE = 0x2200, GL_MODULATE = 0x2100, GL_UNPACK_ALIGNMENT = 0x0CF5,
                 GL_TEXTURE_MAG_FILTER = 0x2800, GL_TEXTURE_MIN_FILTER = 0x2801, GL_TEXTURE_WRAP_S = 0x2802,
                 GL_TEXTURE_WRAP_T = 0x2803, GL_CLAMP = 0x2900, GL_REPEAT = 0x2901, GL_NEAREST = 0x2600,
                 GL_RGBA = 0x1908, GL_UNSIGNED_BYTE = 0x1401, GL_MAX_TEXTURE_SIZE = 0x0D33, GL_TEXTURE_GEN_S = 0x0C60,
                 GL_TEXTURE_GEN_T = 0x0C61, GL_VIEWPORT = 0x0BA2, GL_MODELVIEW_MATRIX = 0x0BA6,
                 GL_PROJECTION_MATRIX = 0x0BA7, GL_POINT = 0x1B00, GL_LINE = 0x1B01, GL_FILL = 0x1B02, GL_CCW = 0x0901;
constexpr GLenum GLU_SMOOTH = 100000, GLU_FLAT = 100001, GLU_LINE = 100011, GLU_FILL = 100012, GLU_OUTSIDE = 100020,
                 GLU_INSIDE = 100021;

using TV3 = std::array<double, 3>;

// ---- Texture cache ----

struct TTextureEntry {
  // The bitmap's address, used for comparison and not followed, so an entry neither owns its
  // bitmap nor keeps it alive.
  const TBitmap* Key = nullptr;
  int Width = 0;
  int Height = 0;
  // Red-green-blue-alpha bytes, row after row without padding: a 64 by 32 bitmap takes 64 * 32 * 4
  // = 8192 bytes.
  std::vector<uint8_t> Texels;
  // 0 means no texture; GL does not hand out that name.
  GLuint Name = 0;
  // A texture name means something only in the context that made it.
  const TGLContext* Context = nullptr;
};
// One list for the canvases of the whole program, which is why entries carry their context. Adding
// or erasing an entry may move the others, so a reference into the list must not be held across
// either.
std::vector<TTextureEntry> gTextures;
// The context a GL canvas made current last (a canvas leaves its context
// current after a pass); null when that one went.
const TGLContext* gCurrentContext = nullptr;

// The entries of a context that goes: its textures go with it, and a later
// context (perhaps at the same address) must not bind their names.
void ForgetContextTextures(const TGLContext* context) {
  std::erase_if(gTextures, [context](const TTextureEntry& e) { return e.Context == context; });
}

// A power of two has a single bit set, and subtracting 1 clears it: 64 & 63 is 0, while 48 & 47 is
// 32. Zero and negative numbers are ruled out first, since 0 would pass the bit test.
bool PowerOfTwo(int v) { return v > 0 && (v & (v - 1)) == 0; }

}  // namespace

// Read at the moment BitmapTexture creates a texture, so a change affects textures made afterwards
// and not those already cached. StretchDraw switches it off for the length of one call.
bool TGLCanvas::TextureRepeat = true;

// Counts the entries of every context, so the limit tested in BitmapTexture is shared between
// canvases.
int CachedTextureCount() { return static_cast<int>(gTextures.size()); }

void ClearTextureCache() {
  // The names of the current context are given back, so that a canvas that
  // keeps its context over many passes (a bitmap drawn again and again)
  // does not pile up textures; a name of another context would delete that
  // context's texture of the same number here, so those are only forgotten.
  for (TTextureEntry& e : gTextures)
    if (e.Name && e.Context && e.Context == gCurrentContext && GL.glDeleteTextures) GL.glDeleteTextures(1, &e.Name);
  gTextures.clear();
}

// ---- Construction and context ----

TGLCanvas::TGLCanvas() = default;

TGLCanvas::~TGLCanvas() {
  // The context goes first: that removes its entries and resets gCurrentContext, so the clearing
  // that follows issues no delete call for names that died with this context.
  DestroyContext();
  ClearTextureCache();
}

// Returns the canvas to the state before its first pass, and can be called when there is no
// context. The next PrepareDrawing sees the empty FContext and builds a new one with its full
// setup.
void TGLCanvas::DestroyContext() {
  // The lists go with the context; the quadric is GLU's own memory (the
  // libraries may be gone already at program end).
  FFonts.clear();
  if (FQuadric && GL.gluDeleteQuadric) GL.gluDeleteQuadric(FQuadric);
  FQuadric = nullptr;
  if (FContext) {
    // Must come before FContext is reset, because the entries are matched by the context's
    // address.
    ForgetContextTextures(FContext.get());
    if (gCurrentContext == FContext.get()) gCurrentContext = nullptr;
    FContext->DoneCurrent();
  }
  FContext.reset();
  FLive = false;
}

// Contexts are made current through this method so that gCurrentContext stays true to GL's state;
// ClearTextureCache relies on it to decide which names it may delete. FContext must exist. On
// failure gCurrentContext keeps its earlier value.
bool TGLCanvas::MakeContextCurrent() {
  if (!FContext->MakeCurrent()) return false;
  gCurrentContext = FContext.get();
  return true;
}

// Made on first use and kept until DestroyContext. InitModelView sets its normals again in each
// pass, so a newly made quadric needs no setup of its own.
GLUquadric* TGLCanvas::Quadric() {
  if (!FQuadric) FQuadric = GL.gluNewQuadric();
  return FQuadric;
}

// Clearing FAttached makes the next PrepareDrawing with a target build a fresh context, so the
// font and the cached textures of the old one are dropped here too.
void TGLCanvas::SetBufferedDisplay(bool value) {
  FBufferedDisplay = value;
  FAttached = nullptr;
  DeleteFont();
  ClearTextureCache();
}

// Reading the error also resets it in GL, so the code stays available in LastError alone. Not to
// be called between glBegin and glEnd, where glGetError is itself an error.
bool TGLCanvas::CheckGLError() {
  LastError = static_cast<int>(GL.glGetError());
  return LastError == 0;
}

// Placed after a GL call or a group of them, with a label that names the step. An error raised by
// an unchecked call surfaces at the next check, under that check's label.
void TGLCanvas::Check(const std::string& label) {
  if (!CheckGLError()) Fail(label);
}

// The message is printed for the first error of a canvas, so a chart that fails in each repaint
// does not flood the error stream; the exception is thrown each time.
void TGLCanvas::Fail(const std::string& label) {
  if (!FErrorReported) {
    std::fprintf(stderr, "Chart: OpenGL error %d in %s\n", LastError, label.c_str());
    FErrorReported = true;
  }
  throw EGLCanvasError(label);
}

void TGLCanvas::InvalidateView() {
  if (FOptions3D) FOptions3D->InvalidateParent();
}

// Starts a pass. With a new target, new options or no context it builds a context and sets the GL
// state that lasts as long as the context; otherwise it only resizes and reselects the old one.
// When no context can be had, FLive stays false and the drawing methods skip their GL calls, so
// the caller can go through its pass as usual. The returned rectangle is the one passed in.
TRect TGLCanvas::PrepareDrawing(TCanvas* target, TView3DOptions* options, TColor panelColor, bool is3D,
                                const TRect& rect) {
  FPassBounds = rect;
  FWidth = rect.Right - rect.Left;
  FHeight = rect.Bottom - rect.Top;
  if (options) FFontZoomPercent = options->FontZoom();
  FLive = false;
  // A pass that ended in an error may have left matrices pushed: start
  // again on a fresh context.
  if (FPassOpen) FAttached = nullptr;
  FPassOpen = false;
  if (target != FAttached || options != FAttachedOptions || !FContext) {
    // Remembered so that the next pass with the same target and options can take the cheaper
    // branch below.
    FAttached = target;
    FAttachedOptions = options;
    FOptions3D = options;
    DestroyContext();
    // A bitmap's textures are not kept past its own passes.
    FMemoryDC = target && target->IsMemoryCanvas();
    if (FMemoryDC) ClearTextureCache();
    // An empty rectangle still gets a context of one pixel by one.
    FContext = CreateGLRenderingContext(std::max(1, FWidth), std::max(1, FHeight));
    if (!FContext) {
      if (!FReported) {
        std::fprintf(stderr, "Chart: no OpenGL context (%s); the chart is not drawn through OpenGL\n",
                     LastGLContextError().c_str());
        // The message appears once per canvas, although the attempt is repeated in later passes.
        FReported = true;
      }
      FAttached = nullptr;  // try again next pass
      AttachCanvas(target);
      return rect;
    }
    if (!MakeContextCurrent()) {
      // With FContext empty, the next pass tries the whole setup again even for the same target.
      DestroyContext();
      AttachCanvas(target);
      return rect;
    }
    FLive = true;
    Check("ActivateContext");
    GL.glEnable(GL_AUTO_NORMAL);
    Check("AutoNormal");
    GL.glEnable(GL_NORMALIZE);
    Check("EnableNormalize");
    GL.glEnable(GL_DEPTH_TEST);
    Check("EnableDepth");
    GL.glDepthFunc(GL_LESS);
    Check("DepthFunc");
    GL.glEnable(GL_LINE_STIPPLE);
    Check("EnableLineStipple");
    // With colour material on, the glColor calls in SetColor and GradientFill also set the ambient
    // and diffuse material, so lit shapes keep their pen and brush colours.
    GL.glEnable(GL_COLOR_MATERIAL);
    Check("EnableColorMaterial");
    GL.glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    Check("ColorMaterial");
    SetMaterial();
    // Filled faces are pushed slightly back in depth. An outline drawn at the same z as its fill,
    // as in Rectangle, would otherwise fail the GL_LESS test against the fill's equal depth and
    // vanish in places.
    GL.glEnable(GL_POLYGON_OFFSET_FILL);
    GL.glPolygonOffset(0.5f, 1.0f);
    Check("PolygonOffset");
    // Faces are drawn from both sides, so callers need not keep to one winding order.
    GL.glDisable(GL_CULL_FACE);
    GL.glEnable(GL_DITHER);
    Check("Dither");
    GL.glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    GL.glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
    GL.glHint(GL_POINT_SMOOTH_HINT, GL_NICEST);
    GL.glHint(GL_POLYGON_SMOOTH_HINT, GL_NICEST);
    GL.glLightModelf(GL_LIGHT_MODEL_TWO_SIDE, 0);
    GL.glLightModelf(GL_LIGHT_MODEL_LOCAL_VIEWER, 0);
    Check("LightModel");
  } else {
    FOptions3D = options;
    if (!FContext->Resize(std::max(1, FWidth), std::max(1, FHeight)) || !MakeContextCurrent()) {
      AttachCanvas(target);
      return rect;
    }
    FLive = true;
  }
  // Set for a pass that really began and cleared by FinishDrawing. If it is still set when the
  // next pass starts, the last one was cut short and its context is given up.
  FPassOpen = FLive;
  FPenX = FPenY = 0;
  FIs3D = is3D;
  AttachCanvas(target);
  ClearColor = panelColor;
  return rect;
}

// White ambient, diffuse and specular for both sides. Ambient and diffuse then follow the current
// colour through colour material, while specular stays white and gives white highlights.
void TGLCanvas::SetMaterial() {
  const float one[4] = {1, 1, 1, 1};
  GL.glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, one);
  GL.glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, one);
  GL.glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, one);
  if (!CheckGLError()) Fail("Material " + std::to_string(LastError));
}

// Not-a-number is the one value unequal to itself and becomes 0. The clamp comes before the
// conversion because casting a double outside int's range is undefined in C++; 1e12 ends as
// 2147483647.
int TGLCanvas::Nearest(double v) {
  if (!(v == v)) return 0;
  return static_cast<int>(Round(std::clamp(v, -2147483648.0, 2147483647.0)));
}

// The perspective percentage as a fraction: 15 gives 0.15, and 2 is raised to 6 and gives 0.06.
// Flat and orthogonal charts, and a canvas without options, use 1.
double TGLCanvas::PerspectiveFactor() const {
  // At least 6 (a 3-degree field of view, see InitProjection): anything
  // narrower is all but parallel, which the orthogonal mode draws better.
  if (FIs3D && FOptions3D && !FOptions3D->Orthogonal()) return std::max(6, FOptions3D->Perspective()) * 0.01;
  return 1.0;
}

// Shared by the projection and the camera distance, so the two change together. Zoom 100 with
// perspective 15 gives 2 * 100 * 0.15 = 30; the orthogonal mode gives 200. Zoom is held at 1 or
// more because both callers divide by the result.
double TGLCanvas::ZoomFactor() const {
  const int zoom = FOptions3D ? FOptions3D->Zoom() : 100;
  return 2.0 * std::max(1, zoom) * PerspectiveFactor();
}

// Call after PrepareDrawing and before drawing the chart. The centre and depth are stored first
// because the two Init methods read them, and they are stored even without a live context.
// InitModelView comes last: it clears the picture and records the finished matrices, the
// projection among them.
void TGLCanvas::SetupProjection(int depth, const TRect& chartRect) {
  FCenterX = (chartRect.Left + chartRect.Right) / 2;
  FCenterY = (chartRect.Top + chartRect.Bottom) / 2;
  FDepth = depth;
  if (!FLive) return;
  GL.glViewport(0, 0, FWidth, FHeight);
  if (!CheckGLError()) Fail("ViewPort " + std::to_string(LastError));
  InitProjection();
  SetPolygonMode(DrawStyle);
  InitModelView();
}

void TGLCanvas::InitProjection() {
  GL.glMatrixMode(GL_PROJECTION);
  Check("Projection");
  GL.glLoadIdentity();
  Check("ProjectionInit");
  // The far plane grows with the chart's depth, so that the back wall is
  // never clipped away.
  const double D = Nearest((FDepth + 1) * 400.0);
  // The inverse of the zoom, which scales the view box or the far plane. With zoom 100,
  // perspective 15 and depth 9, D is 4000, f is 100 / 30 = 3.33, and the perspective far plane
  // lies at 0.5 * 3.33 * 4000, about 6667.
  double f = 100.0 / ZoomFactor();
  // The height is at least 1 so that the aspect ratio w / h does not divide by zero.
  const double w = FWidth, h = std::max(1, FHeight);
  if (FIs3D && FOptions3D && !FOptions3D->Orthogonal()) {
    GL.glEnable(GL_DEPTH_TEST);
    f = std::max(f, 1.0);
    // Half the perspective percentage is the field of view in degrees; a near
    // plane well away from 0 keeps the depth buffer's precision.
    GL.gluPerspective(std::max(6, FOptions3D->Perspective()) * 0.5, w / h, 10.1, 0.5 * f * D);
    Check("Perspective");
  } else {
    GL.glOrtho(-f * w / 2, f * w / 2, -f * h / 2, f * h / 2, -0.1, 2 * f * D);
    Check("Orthogonal");
    // Without a depth test, later shapes cover earlier ones, so the order of the drawing calls
    // decides what is seen.
    GL.glDisable(GL_DEPTH_TEST);
  }
}

// Clears the picture to the panel colour and builds the camera: step back, rotate, then centre the
// chart. GL applies these to a vertex in the reverse of the order written, so reordering the calls
// changes the picture.
void TGLCanvas::InitModelView() {
  const TColorRef c = ColorToRGB(ClearColor);
  GL.glClearColor(static_cast<float>(GetRValue(c)) / 255.0f, static_cast<float>(GetGValue(c)) / 255.0f,
                  static_cast<float>(GetBValue(c)) / 255.0f, 1);
  Check("ClearColor");
  // Cleared without dithering, so the background is one flat colour.
  GL.glDisable(GL_DITHER);
  GL.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  Check("Clear");
  GL.glEnable(GL_DITHER);
  GL.glMatrixMode(GL_MODELVIEW);
  Check("ModelView");
  GL.glLoadIdentity();
  Check("ModelInit");
  const int hOff = FOptions3D ? FOptions3D->HorizOffset() : 0, vOff = FOptions3D ? FOptions3D->VertOffset() : 0;
  // The camera stands 80000 / zoom units back: far enough that the chart at
  // 100% zoom fills the view the projection above sets up.
  GL.glTranslatef(static_cast<float>(hOff), static_cast<float>(-vOff), static_cast<float>(-80000 / ZoomFactor()));
  GL.glShadeModel(ShadeQuality ? GL_SMOOTH : GL_FLAT);
  Check("ShadeModel");
  if (FIs3D && FOptions3D) {
    // GL applies the last rotation named first: the chart turns about its
    // vertical axis, is then raised, then tilted in the screen's plane.
    GL.glRotatef(static_cast<float>(FOptions3D->Tilt()), 0, 0, 1);
    GL.glRotatef(static_cast<float>(-FOptions3D->ElevationFloat()), 1, 0, 0);
    GL.glRotatef(static_cast<float>(FOptions3D->RotationFloat()), 0, 1, 0);
  }
  // Reached first by a vertex: it brings the middle of the chart to the origin so that the
  // rotations turn the chart about its own centre. Drawing passes y and z negated, hence the plus
  // signs. With centre (200, 150) and depth 20, chart point (200, 150, 10) arrives as (200, -150,
  // -10) and ends at (0, 0, 0).
  GL.glTranslatef(static_cast<float>(-FCenterX + FCenterShift.X), static_cast<float>(FCenterY + FCenterShift.Y),
                  static_cast<float>(FDepth * 0.5 + FCenterShift.Z));
  Check("Rotations");
  GL.gluQuadricNormals(Quadric(), ShadeQuality ? GLU_SMOOTH : GLU_FLAT);
  Check("QuadricNormals");
  // Kept for hit tests outside the pass.
  GL.glGetIntegerv(GL_VIEWPORT, FViewport.data());
  // ProjectToWindow and UnprojectPoint work from these copies and not from GL's current matrices,
  // so they stay usable after DisableRotation or once another context is current.
  GL.glGetDoublev(GL_MODELVIEW_MATRIX, FModelView.data());
  GL.glGetDoublev(GL_PROJECTION_MATRIX, FProjection.data());
  // Runs with the model matrix selected and after the copies above were taken, so a transformation
  // made by the handler does not reach the hit tests.
  if (OnInit) OnInit(this);
  Check("Init");
}

// Saves the projection and model matrices and replaces them with a flat pixel view. EnableRotation
// must follow to take both off their stacks, and calls inside the same pass must pair up.
void TGLCanvas::DisableRotation() {
  if (!FLive) return;
  GL.glMatrixMode(GL_PROJECTION);
  GL.glPushMatrix();
  GL.glLoadIdentity();
  // Flat pass (legend, titles, axis labels): window pixels, y up.
  GL.glOrtho(0, FWidth + 1, 0, FHeight + 1, 0.1, -400);
  Check("Orthogonal");
  GL.glMatrixMode(GL_MODELVIEW);
  GL.glPushMatrix();
  GL.glLoadIdentity();
  if (FIs3D) {
    GL.glDisable(GL_DEPTH_TEST);
    GL.glDisable(GL_LIGHTING);
  }
  FCenterX = (FPassBounds.Left + FPassBounds.Right) / 2;
  FCenterY = (FPassBounds.Top + FPassBounds.Bottom) / 2;
  // Drawing passes -y, so the origin is lifted by the view's height to put chart y 0 at the top.
  // With a height of 300, y = 20 is sent as -20 and lands at 280, which is 20 pixels below the
  // top.
  GL.glTranslatef(0, static_cast<float>(FHeight), 0);
  Check("DisableRotation");
}

// Puts back the matrices saved by DisableRotation and leaves the model matrix selected, as the
// drawing methods expect. Without that earlier call the pops would run against an empty stack and
// the check would throw.
void TGLCanvas::EnableRotation() {
  if (!FLive) return;
  GL.glMatrixMode(GL_PROJECTION);
  GL.glPopMatrix();
  GL.glMatrixMode(GL_MODELVIEW);
  GL.glPopMatrix();
  Check("EnableRotation");
  if (FIs3D) {
    GL.glEnable(GL_DEPTH_TEST);
    GL.glEnable(GL_LIGHTING);
  }
}

// Ends the pass: the finished GL picture is read back into a bitmap and drawn on the target at the
// rectangle's corner. Without a target, or when the pixels cannot be read, no picture is copied,
// but the pass still closes. Afterwards the canvas is attached to rebind.
void TGLCanvas::FinishDrawing(TCanvas* target, TCanvas* rebind, const TRect& rect) {
  if (FLive) {
    GL.glFlush();
    Check("Flush");
    FContext->SwapBuffers();
    TBitmap image;
    if (target && FContext->ReadPixels(image)) target->Draw(rect.Left, rect.Top, &image);
  }
  FLive = false;
  FPassOpen = false;
  AttachCanvas(rebind);
  if (FMemoryDC) ClearTextureCache();
}

// Turns a chart point into window pixels with the matrices of the last InitModelView. GL counts
// window rows from the bottom, so the result is flipped: with a height of 300, GL row 280 becomes
// 20. Without gluProject, x and y come back merely rounded.
TPoint TGLCanvas::ProjectToWindow(double x, double y, double z) {
  if (!GL.gluProject) return {Nearest(x), Nearest(y)};
  double wx = 0, wy = 0, wz = 0;
  GL.gluProject(x, -y, -z, FModelView.data(), FProjection.data(), FViewport.data(), &wx, &wy, &wz);
  return {Nearest(wx), FHeight - Nearest(wy)};
}

// The reverse of ProjectToWindow for a known depth z, with x and y changed in place. They keep
// their values when gluUnProject is absent or the matrices cannot be inverted.
void TGLCanvas::UnprojectPoint(int& x, int& y, int z) {
  if (!GL.gluUnProject) return;
  // The ray under the window pixel, cut with the plane GL z = -depth.
  const double wx = x, wy = FHeight - y;
  TV3 a{}, b{};
  if (!GL.gluUnProject(wx, wy, 0, FModelView.data(), FProjection.data(), FViewport.data(), &a[0], &a[1], &a[2]) ||
      !GL.gluUnProject(wx, wy, 1, FModelView.data(), FProjection.data(), FViewport.data(), &b[0], &b[1], &b[2]))
    return;
  const double dz = b[2] - a[2];
  // The share of the way from the near point a to the far point b at which the ray meets the
  // plane. With a at z 100, b at z -300 and depth 20, t is (-20 - 100) / -400 = 0.3. A ray
  // parallel to the plane has no such point and takes a.
  const double t = std::abs(dz) < 1e-12 ? 0 : (-z - a[2]) / dz;
  x = Nearest(a[0] + t * (b[0] - a[0]));
  y = Nearest(-(a[1] + t * (b[1] - a[1])));
}

// ---- Colours, pens, textures ----

void TGLCanvas::SetColor(TColor color) {
  const TColorRef c = ColorToRGB(color);
  const float v[4] = {static_cast<float>(GetRValue(c)) / 255.0f, static_cast<float>(GetGValue(c)) / 255.0f,
                      static_cast<float>(GetBValue(c)) / 255.0f, Alpha};
  // Has no error check on purpose: WritePixel and EllipseWithZ call this between glBegin and
  // glEnd, where glGetError is not allowed.
  GL.glColor4fv(v);
}

bool TGLCanvas::PenVisible() const { return FCanvasPen && FCanvasPen->Style() != psClear; }
// Also false when there is no brush, so callers such as FillRect may use FCanvasBrush without a
// null test once this has returned true.
bool TGLCanvas::BrushVisible() const { return FCanvasBrush && FCanvasBrush->Style() != bsClear; }
TBitmap* TGLCanvas::BrushBitmap() const { return FCanvasBrush ? FCanvasBrush->Bitmap() : nullptr; }

void TGLCanvas::SetPen(TPen* pen) {
  if (!pen) return;
  // An inside-frame pen is drawn as a solid line.
  if (pen->Style() == psSolid || pen->Style() == psInsideFrame) {
    GL.glDisable(GL_LINE_STIPPLE);
  } else {
    GL.glEnable(GL_LINE_STIPPLE);
    // 16-bit stipple patterns, one bit a pixel: dash 8 on 8 off, dot every
    // other pixel, dash-dot; the rest (dash-dot-dot) as 0x1C47.
    unsigned short pattern = 0x1C47;
    // GL reads the pattern from its lowest bit. 0x55FF therefore gives nine pixels on, the eight
    // of FF and the first bit of 55, followed by three single dots with gaps of one pixel.
    if (pen->Style() == psDash) pattern = 0x00FF;
    else if (pen->Style() == psDot) pattern = 0x5555;
    else if (pen->Style() == psDashDot) pattern = 0x55FF;
    GL.glLineStipple(1, pattern);
  }
  // A bitmap's pass keeps the width the context has.
  if (!FMemoryDC) GL.glLineWidth(static_cast<float>(std::max(1, pen->Width())));
  SetColor(pen->Color());
  Check("SetPen");
}

// Returns the texture of a bitmap in the current context, creating it on first use, or 0 when
// there is none to be had. The cache is searched before the limit is tested, so bitmaps already
// cached keep their textures when the cache is full.
GLuint TGLCanvas::BitmapTexture(TBitmap* bitmap) {
  if (!bitmap || !FLive) return 0;
  const int w = bitmap->Width(), h = bitmap->Height();
  for (const TTextureEntry& e : gTextures)
    if (e.Key == bitmap && e.Width == w && e.Height == h && e.Context == FContext.get()) return e.Name;
  if (CachedTextureCount() >= MaxCachedTextures) return 0;
  GLint maxSize = 0;
  GL.glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
  // Fixed-function GL takes only power-of-two sizes up to its maximum; any
  // other bitmap gets no texture and the brush colour fills alone.
  if (w > maxSize || h > maxSize || !PowerOfTwo(w) || !PowerOfTwo(h)) return 0;
  TTextureEntry e;
  e.Key = bitmap;
  e.Width = w;
  e.Height = h;
  e.Context = FContext.get();
  // The caller's bitmap keeps its format: the texels come from a copy.
  TBitmap copy;
  copy.Assign(bitmap);
  copy.SetPixelFormat(pf32bit);
  e.Texels.resize(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
  for (int y = 0; y < h; ++y) {
    const uint8_t* row = copy.ScanLine(y);
    for (int x = 0; x < w; ++x) {
      // Four bytes a pixel: in a bitmap 4 wide, the pixel at x 1, y 2 starts at (2 * 4 + 1) * 4 =
      // 36.
      uint8_t* t = &e.Texels[(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4];
      // Bitmap rows are blue-green-red; the texture is red-green-blue-alpha, opaque.
      t[0] = row[4 * x + 2];
      t[1] = row[4 * x + 1];
      t[2] = row[4 * x];
      t[3] = 255;
    }
  }
  GL.glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  GL.glGenTextures(1, &e.Name);
  Check("GenTextures");
  // The texels move into the list, so from here on the entry is used and no longer e. The
  // reference below is valid because nothing is added to the list before the return.
  gTextures.push_back(std::move(e));
  TTextureEntry& entry = gTextures.back();
  GL.glBindTexture(GL_TEXTURE_2D, entry.Name);
  Check("BinTexture");
  GL.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, TextureRepeat ? GL_REPEAT : GL_CLAMP);
  Check("TexParam1");
  GL.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, TextureRepeat ? GL_REPEAT : GL_CLAMP);
  Check("TexParam2");
  // GL's default reduction filter expects a full set of smaller images. Only the full size is
  // loaded here, so with that default the texture would count as incomplete and not be applied.
  GL.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  Check("TexParam3");
  GL.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  Check("TexParam4");
  GL.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, entry.Texels.data());
  Check("TextImage2D");
  return entry.Name;
}

// False means that no texture could be had and texturing was not switched on, so the caller draws
// in plain colour or not at all. A null bitmap counts as success and changes nothing. After
// success, DisableTexture with the same bitmap ends the effect.
bool TGLCanvas::EnableTexture(TBitmap* bitmap) {
  if (!bitmap) return true;
  const GLuint texture = BitmapTexture(bitmap);
  if (!texture) return false;
  GL.glEnable(GL_TEXTURE_2D);
  GL.glBindTexture(GL_TEXTURE_2D, texture);
  Check("BindTexture");
  GL.gluQuadricTexture(Quadric(), 1);
  Check("gluQuadricTexture");
  FQuadricTextured = true;
  // Texels are multiplied by the current colour: a white brush shows the bitmap as it is, and a
  // darker or tinted one shades it.
  GL.glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  return true;
}

void TGLCanvas::DisableTexture(TBitmap* bitmap) {
  if (!bitmap) return;
  // The flag spares shapes drawn without a texture from creating a quadric or changing its state.
  if (FQuadricTextured) {
    GL.gluQuadricTexture(Quadric(), 0);
    Check("gluQuadricTexture");
    FQuadricTextured = false;
  }
  GL.glDisable(GL_TEXTURE_2D);
}

// Stretches one copy of the bound texture over the rectangle at z 0. Texture coordinate (0, 0) is
// the first row uploaded, row 0 of the bitmap, and goes to the top left corner. The normal faces
// the viewer so that lighting treats the quad as a front wall. With texturing off, the coordinates
// have no effect.
void TGLCanvas::TexturedQuad(const TRect& r) {
  GL.glBegin(GL_QUADS);
  GL.glNormal3i(0, 0, 1);
  GL.glTexCoord2f(0, 0);
  GL.glVertex2i(r.Left, -r.Top);
  GL.glTexCoord2f(0, 1);
  GL.glVertex2i(r.Left, -r.Bottom);
  GL.glTexCoord2f(1, 1);
  GL.glVertex2i(r.Right, -r.Bottom);
  GL.glTexCoord2f(1, 0);
  GL.glVertex2i(r.Right, -r.Top);
  GL.glEnd();
}

// ---- Flat primitives ----

void TGLCanvas::WritePixel(int x, int y, TColor color) {
  // A clear pen suppresses the pixel, although its colour comes from the argument and not from the
  // pen.
  if (!FLive || !PenVisible()) return;
  GL.glBegin(GL_POINTS);
  SetColor(color);
  GL.glVertex2i(x, -y);
  GL.glEnd();
  Check("Pixel");
}

void TGLCanvas::WritePixel3D(int x, int y, int z, TColor color) {
  if (!FLive || !PenVisible()) return;
  GL.glBegin(GL_POINTS);
  SetColor(color);
  GL.glVertex3i(x, -y, -z);
  GL.glEnd();
  Check("Pixel3D");
}

void TGLCanvas::Arc2D(int, int, int, int, int, int, int, int) {
  if (!FLive) return;
  Check("Arc");
}

void TGLCanvas::DrawGraphic(int x, int y, TGraphic* graphic) {
  if (!graphic) return;
  StretchDraw({x, y, x + graphic->Width(), y + graphic->Height()}, graphic);
}

void TGLCanvas::Ellipse(int x1, int y1, int x2, int y2) {
  EllipseWithZ(x1, y1, x2, y2, 0);
  if (FLive) Check("Ellipse");
}

void TGLCanvas::FillRect(const TRect& rect) {
  if (!FLive || !BrushVisible()) return;
  // Set before the quad because the texture is multiplied by it; when the bitmap gets no texture,
  // this colour fills the rectangle alone.
  SetColor(FCanvasBrush->Color());
  EnableBrushTexture();
  TexturedQuad(rect);
  DisableBrushTexture();
  if (!CheckGLError()) Fail("FillRect " + std::to_string(LastError));
}

void TGLCanvas::MovePenTo(int x, int y) {
  FPenX = x;
  FPenY = y;
}

void TGLCanvas::LineTo(int x, int y) {
  // A clear pen draws no line, as on the raster canvas.
  if (FLive && PenVisible()) {
    ApplyCanvasPen();
    GL.glBegin(GL_LINES);
    GL.glVertex2i(FPenX, -FPenY);
    GL.glVertex2i(x, -y);
    GL.glEnd();
    Check("LineTo");
  }
  // The pen moves even when no line was drawn, so a chain of LineTo calls continues from the right
  // point after the pen becomes visible again.
  FPenX = x;
  FPenY = y;
}

void TGLCanvas::HorizontalLine(int x0, int x1, int y) {
  MovePenTo(x0, y);
  LineTo(x1, y);
}

void TGLCanvas::VerticalLine(int x, int y0, int y1) {
  MovePenTo(x, y0);
  LineTo(x, y1);
}

void TGLCanvas::LineFromTo(int x0, int y0, int x1, int y1) {
  MovePenTo(x0, y0);
  LineTo(x1, y1);
}

void TGLCanvas::Rectangle(int x0, int y0, int x1, int y1) {
  if (!FLive) return;
  if (BrushVisible()) FillRect({x0, y0, x1, y1});
  if (PenVisible()) {
    ApplyCanvasPen();
    GL.glBegin(GL_LINE_LOOP);
    GL.glVertex2i(x0, -y0);
    GL.glVertex2i(x1, -y0);
    GL.glVertex2i(x1, -y1);
    GL.glVertex2i(x0, -y1);
    GL.glEnd();
  }
  Check("Rectangle");
}

void TGLCanvas::RoundRect(int x0, int y0, int x1, int y1, int, int) {
  Rectangle(x0, y0, x1, y1);
  if (FLive) Check("RoundRect");
}

void TGLCanvas::StretchDraw(const TRect& rect, TGraphic* graphic) {
  if (!FLive || !graphic) return;
  TBitmap* bitmap = dynamic_cast<TBitmap*>(graphic);
  std::unique_ptr<TBitmap> temporary;
  if (!bitmap) {
    // Graphics of other kinds are first painted into a bitmap of their own size, since
    // BitmapTexture reads pixel rows.
    temporary = std::make_unique<TBitmap>(graphic->Width(), graphic->Height());
    temporary->Canvas()->Draw(0, 0, graphic);
    bitmap = temporary.get();
  }
  // Turned off so that a texture created here clamps at its edges instead of wrapping. The old
  // value is restored on both paths, because the setting is shared by the canvases and
  // EnableTexture may throw.
  const bool saved = TextureRepeat;
  TextureRepeat = false;
  bool textured = false;
  try {
    textured = EnableTexture(bitmap);
  } catch (...) {
    TextureRepeat = saved;
    throw;
  }
  TextureRepeat = saved;
  if (textured) {
    GL.glDisable(GL_TEXTURE_GEN_S);
    GL.glDisable(GL_TEXTURE_GEN_T);
    // White leaves the texels unchanged under the multiplying texture mode. The three-part colour
    // call also sets alpha to 1, so the canvas alpha does not apply to images.
    GL.glColor3f(1, 1, 1);
    TexturedQuad(rect);
    DisableTexture(bitmap);
  }
  // A temporary copy's texture would outlive its key: drop the entry.
  if (temporary) {
    auto it = std::find_if(gTextures.begin(), gTextures.end(),
                           [&](const TTextureEntry& e) { return e.Key == temporary.get(); });
    if (it != gTextures.end()) {
      GL.glDeleteTextures(1, &it->Name);
      gTextures.erase(it);
    }
  }
  Check("StretchDraw");
}

void TGLCanvas::GradientFill(const TRect& r, TColor startColor, TColor endColor, TGradientDirection direction, int) {
  if (!FLive) return;
  Check("Before GradientFill");
  auto rgba = [this](TColor c) {
    const TColorRef v = ColorToRGB(c);
    return std::array<float, 4>{static_cast<float>(GetRValue(v)) / 255.0f, static_cast<float>(GetGValue(v)) / 255.0f,
                                static_cast<float>(GetBValue(v)) / 255.0f, 1.0f};
  };
  const auto s = rgba(startColor), e = rgba(endColor);
  // The colour for the two corners off the diagonal in the diagonal directions: red to blue gives
  // (0.5, 0, 0.5).
  const std::array<float, 4> m{(s[0] + e[0]) / 2, (s[1] + e[1]) / 2, (s[2] + e[2]) / 2, 1.0f};
  const std::array<float, 4>* corners[4] = {};  // top-left, top-right, bottom-right, bottom-left
  // In the four straight directions the end colour lies on the side named first, so gdLeftRight
  // puts it at the left. An unknown direction leaves the corners null, and no vertex is sent.
  switch (direction) {
    case gdTopBottom: corners[0] = &e, corners[1] = &e, corners[2] = &s, corners[3] = &s; break;
    case gdBottomTop: corners[0] = &s, corners[1] = &s, corners[2] = &e, corners[3] = &e; break;
    case gdLeftRight: corners[0] = &e, corners[1] = &s, corners[2] = &s, corners[3] = &e; break;
    case gdRightLeft: corners[0] = &s, corners[1] = &e, corners[2] = &e, corners[3] = &s; break;
    case gdFromTopLeft:
    case gdDiagonalUp: corners[0] = &e, corners[1] = &m, corners[2] = &s, corners[3] = &m; break;
    case gdFromBottomLeft:
    case gdDiagonalDown: corners[0] = &s, corners[1] = &m, corners[2] = &e, corners[3] = &m; break;
    default: break;
  }
  // One quad is enough because GL blends the corner colours across it, provided smooth shading is
  // on.
  GL.glBegin(GL_QUADS);
  GL.glNormal3i(0, 0, 1);
  if (corners[0]) {
    const int z = -GradientDepth();
    const TPoint p[4] = {{r.Left, r.Top}, {r.Right, r.Top}, {r.Right, r.Bottom}, {r.Left, r.Bottom}};
    for (int i = 0; i < 4; ++i) {
      // The start and end colours take the canvas alpha; the mean between
      // them is opaque.
      std::array<float, 4> c = *corners[i];
      if (corners[i] != &m) c[3] = Alpha;
      GL.glColor4fv(c.data());
      GL.glVertex3i(p[i].X, -p[i].Y, z);
    }
  }
  GL.glEnd();
  Check("GradientFill");
}

void TGLCanvas::Polyline(std::span<const TPoint> points) {
  if (points.empty()) return;
  if (FLive && PenVisible()) {
    ApplyCanvasPen();
    GL.glBegin(GL_LINE_STRIP);
    for (const TPoint& p : points) GL.glVertex2i(p.X, -p.Y);
    GL.glEnd();
    Check("Polyline");
  }
  FPenX = points.front().X;
  FPenY = points.front().Y;
}

void TGLCanvas::Polygon(std::span<const TPoint> points) {
  PolygonWithZ(points, 0);
  if (FLive) Check("Polygon");
}

void TGLCanvas::EllipseWithZ(int x1, int y1, int x2, int y2, int z) {
  if (!FLive) return;
  // The centre and radii are whole pixels: a box from 10 to 30 has centre 20 and radius 10.
  const int cx = (x1 + x2) / 2, cy = (y1 + y2) / 2, rx = (x2 - x1) / 2, ry = (y2 - y1) / 2;
  // A rim point in steps of a thirty-second of a turn, clockwise on screen from the top: i = 0 is
  // the topmost point, and i = 8, a quarter turn, the rightmost. Called between glBegin and glEnd,
  // so it must not check for errors.
  auto rim = [&](int i) {
    const double a = i * M_PI / 16;
    GL.glVertex3d(cx + std::sin(a) * rx, -(cy - std::cos(a) * ry), -z);
  };
  if (PenVisible()) {
    ApplyCanvasPen();
    GL.glBegin(GL_LINE_LOOP);
    for (int i = 0; i < 96; ++i) rim(i);
    GL.glEnd();
  }
  if (BrushVisible()) {
    GL.glBegin(GL_TRIANGLE_FAN);
    SetColor(FCanvasBrush->Color());
    GL.glNormal3i(0, 0, 1);
    GL.glVertex3i(cx, -cy, -z);
    for (int i = 0; i <= 90; ++i) rim(i);
    GL.glEnd();
  }
  Check("EllipseWithZ");
}

void TGLCanvas::Pie2D(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
  if (!FLive) return;
  double start = 0, end = 0;
  PieAnglesFromRadials(x1, y1, x2, y2, x3, y3, x4, y4, start, end);
  if (end <= start) end += 360;  // equal radials: the whole ellipse, as on the raster canvas
  // The radii are measured from the rounded centre to the box's left and top sides, so they agree
  // with the centre point used below.
  const int cx = Nearest((x1 + x2) * 0.5), cy = Nearest((y1 + y2) * 0.5);
  const double rx = cx - x1, ry = cy - y1;
  // The elliptic sector in the box, as the raster canvas draws it.
  std::vector<TPoint> p;
  // The centre comes first and the polygon closes back to it, which gives the two straight edges
  // of the slice.
  p.push_back({cx, cy});
  for (int i = 0; i < 63; ++i) {
    // 63 rim points make 62 equal steps, and both ends are hit exactly: from 0 to 90 degrees, i =
    // 31 gives 45. Subtracting the sine makes the angles run counter-clockwise from the right.
    const double a = (start + (end - start) * i / 62.0) * M_PI / 180;
    p.push_back({Nearest(cx + std::cos(a) * rx), Nearest(cy - std::sin(a) * ry)});
  }
  Polygon(p);
  Check("Pie");
}

// ---- Text ----

void TGLCanvas::TextOut(int x, int y, const std::string& text) { TextOut3D(x, y, 0, text); }

void TGLCanvas::RotateLabel(int x, int y, const std::string& text, double angle) {
  RotateLabel3D(x, y, 0, text, angle);
}

// ---- Lights, shininess, antialiasing, blending ----

void TGLCanvas::SetAmbientLight(int percent) {
  if (!FLive) return;
  // The three lights go off as well, so the SetLight calls of a pass must come after this one.
  for (GLenum cap : {GL_LIGHTING, GL_LIGHT0, GL_LIGHT1, GL_LIGHT2}) GL.glDisable(cap);
  Check("DisableLight");
  if (percent > 0) {
    GL.glEnable(GL_LIGHTING);
    Check("EnableLight");
    // 20 percent gives an ambient level of 0.2 for red, green and blue alike.
    const float p = static_cast<float>(percent) * 0.01f;
    const float ambient[4] = {p, p, p, 1};
    GL.glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
    Check("LightModel");
  } else {
    GL.glEnable(GL_LIGHTING);
    // At zero or below, the ambient level is set to black and lighting ends switched off; shapes
    // then show their plain colours until SetLight switches lighting on again.
    const float black[4] = {0, 0, 0, 1};
    GL.glLightModelfv(GL_LIGHT_MODEL_AMBIENT, black);
    Check("LightModel");
    GL.glDisable(GL_LIGHTING);
    Check("DisableLightModel");
  }
}

// Sets up one light in chart coordinates, with y and z negated as for vertices. GL transforms
// position and direction by the model matrix in force at the call, so call it after
// SetupProjection for a light that turns with the chart. The given colour is the light's ambient
// part; diffuse and specular are near white.
void TGLCanvas::SetLight(GLenum light, const std::array<float, 4>& color, double spotDegrees, bool useDirection,
                         const std::array<double, 3>& direction, const std::array<double, 3>& position) {
  if (!FLive) return;
  const std::string n = " " + std::to_string(light);
  GL.glEnable(GL_LIGHTING);
  GL.glEnable(light);
  Check("EnableLight" + n);
  GL.glLightfv(light, GL_AMBIENT, color.data());
  Check("LightAmbient" + n);
  const float white[4] = {0.99f, 0.99f, 0.99f, 1};
  GL.glLightfv(light, GL_DIFFUSE, white);
  Check("LightDiffuse" + n);
  GL.glLightfv(light, GL_SPECULAR, white);
  Check("LightSpecular" + n);
  // The last component of 1 makes this a lamp at a point; 0 would mean light from an infinitely
  // distant direction.
  const float pos[4] = {static_cast<float>(position[0]), static_cast<float>(-position[1]),
                        static_cast<float>(-position[2]), 1};
  GL.glLightfv(light, GL_POSITION, pos);
  Check("LightPosition" + n);
  const float dir[4] = {useDirection ? static_cast<float>(direction[0]) : 0.f,
                        useDirection ? static_cast<float>(-direction[1]) : 0.f,
                        useDirection ? static_cast<float>(-direction[2]) : 1.f, 0};
  GL.glLightfv(light, GL_SPOT_DIRECTION, dir);
  Check("LightDirection" + n);
  // GL accepts 0 to 90 degrees, or 180 for a light that shines all round; another value makes the
  // check below throw.
  GL.glLightf(light, GL_SPOT_CUTOFF, static_cast<float>(spotDegrees));
  Check("LightSpot" + n);
}

void TGLCanvas::SetShininess(double value) {
  if (!FLive) return;
  // Scales a fraction to GL's range of 0 to 128, so 0.5 becomes 64. A value outside 0 to 1 can
  // leave that range, and the check then throws.
  GL.glMateriali(GL_FRONT_AND_BACK, GL_SHININESS, Nearest(value * 128));
  Check("Shininess");
}

void TGLCanvas::SetAntialias(bool on) {
  // Remembered even without a live context, since EndBlending consults it.
  Antialias = on;
  if (!FLive) return;
  if (on) {
    GL.glEnable(GL_POINT_SMOOTH);
    GL.glEnable(GL_LINE_SMOOTH);
    GL.glDisable(GL_DEPTH_TEST);
    // Smoothed points and lines carry their edge coverage in alpha, which has no visible effect
    // unless blending is on.
    GL.glEnable(GL_BLEND);
    GL.glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  } else {
    GL.glDisable(GL_POLYGON_SMOOTH);
    GL.glDisable(GL_POINT_SMOOTH);
    GL.glDisable(GL_LINE_SMOOTH);
    GL.glDisable(GL_BLEND);
  }
}

// Transparency is a percentage turned into the alpha that SetColor uses from now on: 30 gives 0.7.
// The effect lives in Alpha and the GL state, so there is no blend object to return, and
// EndBlending must still be called.
std::unique_ptr<TGrafBlend> TGLCanvas::BeginBlending(const TRect&, TGrafTransparency transparency) {
  if (FLive && transparency > 0) {
    GL.glEnable(GL_BLEND);
    GL.glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  }
  Alpha = static_cast<float>((100 - transparency) * 0.01);
  return nullptr;
}

// Goes back to fully opaque whatever value was set before, so nested blends do not restore the
// outer one. Blending stays on while antialiasing needs it.
void TGLCanvas::EndBlending(std::unique_ptr<TGrafBlend>) {
  Alpha = 1;
  if (FLive && !Antialias) GL.glDisable(GL_BLEND);
}
