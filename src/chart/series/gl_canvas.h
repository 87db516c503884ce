// The chart canvas drawn through OpenGL: the whole paint cycle of a panel
// (walls, axes, series, text) becomes GL primitives, lit and depth-tested,
// and the panel's 3D options become the GL projection and model view.
//
// Chart pixels have x to the right, y down and z into the screen; the chart
// point (x, y, z) is the GL vertex (x, -y, -z), flat drawing the vertex
// (x, -y) at depth 0. The picture is drawn off-screen and copied onto the
// target canvas when the pass finishes. No GL call is made without a
// current context: a pass that could not get one draws nothing.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "chart/core/canvas.h"
#include "chart/series/opengl_library.h"
#include "platform/gfx/glcontext.h"
#include "platform/rtl/exceptions.h"

// A GL call group reported an error; the message names the group. It is
// the run time's assertion failure, as the other failed internal checks.
class EGLCanvasError : public EAssertionFailed {
public:
  using EAssertionFailed::EAssertionFailed;
};

// Textures of bitmaps, shared by every GL canvas: at most 20, keyed by the
// bitmap's identity and size and kept with the context that made them (an
// entry is used only in that context and goes when it goes); each holds its
// own texel copy.
constexpr int MaxCachedTextures = 20;
// Textures held now.
int CachedTextureCount();
// Empties the cache: frees the texel copies and gives back the names of the
// context current now. Run at the end of a canvas, by SetBufferedDisplay, and
// before and after each pass into a bitmap.
void ClearTextureCache();

// The OpenGL canvas (see the top of this file).
class TGLCanvas : public TCanvas3D {
public:
  // No context until the first pass binds one.
  TGLCanvas();
  ~TGLCanvas() override;
  std::string ClassName() const override { return "TGLCanvas"; }

  // ---- TGrafCanvas ----
  // The interface's state and 2D operations as GL primitives at depth 0; pixels
  // cannot be read back (white), clips and erasing do nothing (the depth test
  // keeps the picture right), and blending works by alpha.
  TColor GetBackgroundColor() override { return 0xFFFFFF; }
  int GetBackgroundMode() override { return FBackgroundMode; }
  TCanvas* GetDrawingDC() override { return FBoundCanvas; }
  bool GetMonochrome() override { return false; }
  TColor ReadPixel(int, int) override { return 0xFFFFFF; }
  bool RendersWithoutGdi() override { return true; }
  unsigned GetTextAlignment() override { return FTextAlign; }
  bool GetBufferedDisplay() override { return FBufferedDisplay; }
  void SetBackgroundColor(TColor color) override { ClearColor = color; }
  void SetBackgroundMode(int mode) override { FBackgroundMode = mode; }
  void SetMonochrome(bool) override {}
  void WritePixel(int x, int y, TColor color) override;
  void SetTextAlignment(unsigned flags) override { FTextAlign = flags; }
  void SetBufferedDisplay(bool value) override;
  std::unique_ptr<TGrafBlend> BeginBlending(const TRect& rect, TGrafTransparency transparency) override;
  void EndBlending(std::unique_ptr<TGrafBlend> blend) override;
  // Arcs are not drawn here.
  void Arc2D(int, int, int, int, int, int, int, int) override;
  void Donut(int xCenter, int yCenter, int xRadius, int yRadius, double startAngle, double endAngle,
             double donutPercent) override;
  void DrawGraphic(int x, int y, TGraphic* graphic) override;
  void Ellipse(int x1, int y1, int x2, int y2) override;
  void FillRect(const TRect& rect) override;
  void LineTo(int x, int y) override;
  void MovePenTo(int x, int y) override;
  void Pie2D(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) override;
  void Rectangle(int x0, int y0, int x1, int y1) override;
  void RoundRect(int x0, int y0, int x1, int y1, int, int) override;
  void StretchDraw(const TRect& rect, TGraphic* graphic) override;
  void TextOut(int x, int y, const std::string& text) override;
  void ClipToRect(const TRect&) override {}
  void HorizontalLine(int x0, int x1, int y) override;
  void VerticalLine(int x, int y0, int y1) override;
  void EraseBackground(const TRect&) override {}
  void GradientFill(const TRect& rect, TColor startColor, TColor endColor, TGradientDirection direction,
                    int balance) override;
  void MarkDirty() override {}
  void LineFromTo(int x0, int y0, int x1, int y1) override;
  void Polyline(std::span<const TPoint> points) override;
  void Polygon(std::span<const TPoint> points) override;
  void RotateLabel(int x, int y, const std::string& text, double angle) override;
  void RemoveClipRegion() override {}

  // ---- TCanvas3D ----
  // The 3D operations as lit, depth-tested GL solids; the view may turn all
  // round, and every pass draws anew (nothing is replayed from a buffer).
  TColor ReadPixel3D(int, int, int) override { return 0xFFFFFF; }
  bool FullRotationSupported() override { return true; }
  void WritePixel3D(int x, int y, int z, TColor color) override;
  // Window pixel -> chart point at depth z (the inverse of the GL projection).
  void UnprojectPoint(int& x, int& y, int z) override;
  TPoint ProjectXYZ(int x, int y, int) override { return {x, FHeight - y}; }
  TRect PrepareDrawing(TCanvas* target, TView3DOptions* options, TColor panelColor, bool is3D,
                       const TRect& rect) override;
  void SetupProjection(int depth, const TRect& chartRect) override;
  void FinishDrawing(TCanvas* target, TCanvas* rebind, const TRect& rect) override;
  bool RepaintFromBuffer() override { return false; }
  void Arrow(bool filled, TPoint from, TPoint to, int headWidth, int headHeight, int z, double arrowPercent) override;
  void ClipCube(const TRect&, int, int) override {}
  void Cone(bool vertical, int left, int top, int right, int bottom, int z0, int z1, bool darkSides,
            int conePercent) override;
  void Cube(int left, int right, int top, int bottom, int z0, int z1, bool darkSides) override;
  void Cylinder(bool vertical, int left, int top, int right, int bottom, int z0, int z1, bool darkSides) override;
  void DisableRotation() override;
  void EllipseWithZ(int x1, int y1, int x2, int y2, int z) override;
  void EnableRotation() override;
  void HorizontalLine3D(int left, int right, int y, int z) override;
  void VerticalLine3D(int x, int top, int bottom, int z) override;
  void DepthLine3D(int x, int y, int z0, int z1) override;
  void LineAtDepth(int x0, int y0, int x1, int y1, int z) override;
  void MoveTo3D(int x, int y, int z) override;
  void LineTo3D(int x, int y, int z) override;
  void Pie3D(int xCenter, int yCenter, int xRadius, int yRadius, int z0, int z1, double startAngle, double endAngle,
             bool darkSides, bool drawSides, int donutPercent, TCustomGrafGradient* gradient) override;
  void Plane3D(TPoint p1, TPoint p2, int z0, int z1) override;
  void PlaneWithZ(TPoint p1, TPoint p2, TPoint p3, TPoint p4, int z) override;
  void PlaneFour3D(const TFourPoints& points, int z0, int z1) override;
  void Polygon3D(std::span<const TPoint3D> points) override;
  void PolygonWithZ(std::span<const TPoint> points, int z) override;
  // An open line strip at depth z.
  void PolylineWithZ(std::span<const TPoint> points, int z) override;
  void Pyramid(bool vertical, int left, int top, int right, int bottom, int z0, int z1, bool darkSides) override;
  void TruncatedPyramid(const TRect& rect, int z0, int z1, int truncX, int truncZ) override;
  void RectangleWithZ(const TRect& rect, int z) override;
  void RectangleY(int left, int top, int right, int z0, int z1) override;
  void RectangleZ(int x, int top, int bottom, int z0, int z1) override;
  void RotateLabel3D(int x, int y, int z, const std::string& text, double angle) override;
  void Sphere(int x, int y, int z, double radius) override;
  // The whole surface as GL strips, one cell at a time from getCell.
  void Surface3D(TGrafCanvasSurfaceStyle style, bool sameBrush, int numX, int numZ,
                 const TGrafSurfaceCellProc& getCell) override;
  void TextOut3D(int x, int y, int z, const std::string& text) override;
  void Triangle3D(const std::array<TPoint3D, 3>& points, const std::array<TColor, 3>& colors) override;
  void TriangleAtDepth(TPoint p1, TPoint p2, TPoint p3, int z) override;

  // ---- GL canvas ----
  // The GL colour for the next vertices (with Alpha).
  void SetColor(TColor color);
  // A pen as GL line width and stipple; ApplyCanvasPen uses the canvas' pen.
  void SetPen(TPen* pen);
  void ApplyCanvasPen() { SetPen(FCanvasPen); }
  // Binds a bitmap's texture for the next primitives (false when it cannot be
  // one); DisableTexture unbinds it. The brush forms use the brush's pattern.
  bool EnableTexture(TBitmap* bitmap);
  void DisableTexture(TBitmap* bitmap);
  void EnableBrushTexture() { EnableTexture(BrushBitmap()); }
  void DisableBrushTexture() { DisableTexture(BrushBitmap()); }
  // The texture of the bitmap (made on first use), 0 when it cannot be one:
  // not a power of two, larger than the GL allows, or the cache full.
  GLuint BitmapTexture(TBitmap* bitmap);
  // A flat rectangle carrying the bound texture.
  void TexturedQuad(const TRect& r);
  // Polygons filled, as lines or as points.
  void SetPolygonMode(TGrafCanvasSurfaceStyle style);
  // The body of a cone (tip conePercent of the base) or a cylinder.
  void DrawConeOrCylinder(bool vertical, int left, int top, int right, int bottom, int z0, int z1, int conePercent);
  // A sphere at a chart point.
  void SphereAt(double x, double y, double z, double radius);
  // The lit material every surface uses.
  void SetMaterial();
  // Reads glGetError into LastError; true when there was none.
  bool CheckGLError();
  // Raises EGLCanvasError with the label when the last GL group failed
  // (the first failure of a canvas is also reported on the error output).
  void Check(const std::string& label);
  // Raises EGLCanvasError for a failed GL group.
  [[noreturn]] void Fail(const std::string& label);
  // The window pixel of a chart point under the current GL projection.
  TPoint ProjectToWindow(double x, double y, double z);
  // Repaints the panel (a setting of the GL view changed).
  void InvalidateView();
  // The view's zoom and perspective as the GL projection takes them.
  double ZoomFactor() const;
  double PerspectiveFactor() const;

  // Text: one display list per Latin-1 code, built from the font's glyph
  // outlines once per font and context; at most MaxGLFonts fonts, the least
  // recently used giving way.
  static constexpr int MaxGLFonts = 10;
  static constexpr int GlyphListCount = 225;  // codes 32..256
  // The slot of the canvas' font, its lists built on first use (the least
  // recently used font giving way).
  int FontIndex();
  // The GL weight of the canvas' font (700 bold, else 400).
  int FontWeight() const;
  // Builds a slot's glyph lists from the font's outlines.
  void BuildFontLists(int index);
  // Frees every font's lists (they are built again when next needed).
  void DeleteFont();
  // The fonts built, and the first list of a slot.
  int FontCount() const { return static_cast<int>(FFonts.size()); }
  GLuint FontBase(int index) const { return FFonts.at(static_cast<size_t>(index)).Base; }

  // Lights, shininess, antialiasing.
  // GL lighting as the OpenGL component sets it each model view.
  void SetAmbientLight(int percent);
  void SetLight(GLenum light, const std::array<float, 4>& color, double spotDegrees, bool useDirection,
                const std::array<double, 3>& direction, const std::array<double, 3>& position);
  void SetShininess(double value);
  void SetAntialias(bool on);

  // Whether a context is made and current for this pass (GL may be called).
  bool Live() const { return FLive; }
  // Whether a context was made.
  bool HasContext() const { return FContext != nullptr; }
  // The context was made for a bitmap's canvas (a memory device context).
  bool DrawsIntoBitmap() const { return FMemoryDC; }
  // Frees the context with its fonts and textures.
  void DestroyContext();
  // Projection and model view as the last SetupProjection left them.
  const std::array<double, 16>& ModelViewMatrix() const { return FModelView; }
  const std::array<double, 16>& ProjectionMatrix() const { return FProjection; }
  // The quadric spheres, cylinders and discs are drawn with (made on first use).
  GLUquadric* Quadric();

  // The colour the picture starts from.
  TColor ClearColor = 0;
  // How surfaces are drawn.
  TGrafCanvasSurfaceStyle DrawStyle = tcsSolid;
  // Texts' depth (0: flat), and their outlines as polygons or lines.
  int FontExtrusion = 0;
  int FontMode = 0;  // 0 outline polygons, 1 outline lines
  // Smooth shading (else flat).
  bool ShadeQuality = false;
  // Lines and edges smoothed.
  bool Antialias = false;
  // The opacity of the next colours (set by blending).
  float Alpha = 1.0f;
  // The GL error CheckGLError read last.
  int LastError = 0;
  // Fired at the end of every model-view set-up (lights are placed here).
  std::function<void(TGLCanvas*)> OnInit;
  // The texture-repeat switch (GL_REPEAT or GL_CLAMP wrapping).
  static bool TextureRepeat;

private:
  // The nearest integer, halves to the even one, kept within int (NaN: 0).
  static int Nearest(double v);
  TBitmap* BrushBitmap() const;
  bool PenVisible() const;
  bool BrushVisible() const;
  void Vertex(double x, double y, double z) { GL.glVertex3d(x, -y, -z); }
  bool MakeContextCurrent();
  void InitProjection();
  void InitModelView();
  void Fill(const TPoint& normal3, int);
  void OutlineLoop(std::span<const std::array<double, 3>> points);
  void FillThenOutline(GLenum mode, std::span<const std::array<double, 3>> points, std::array<float, 3> normal,
                       bool texture, bool outlineFirst);
  void SurfaceStrips(bool sameBrush, int numX, int numZ, const TGrafSurfaceCellProc& getCell);

  std::unique_ptr<TGLContext> FContext;
  TCanvas* FAttached = nullptr;
  TView3DOptions* FAttachedOptions = nullptr;
  bool FLive = false;
  bool FMemoryDC = false;
  bool FIs3D = false;
  int FBackgroundMode = 0;
  unsigned FTextAlign = 0;
  bool FBufferedDisplay = true;
  int FDepth = 0;
  int FWidth = 0;
  int FHeight = 0;
  int FPenX = 0, FPenY = 0, FPenZ = 0;
  GLUquadric* FQuadric = nullptr;
  bool FQuadricTextured = false;
  std::array<double, 16> FModelView{};
  std::array<double, 16> FProjection{};
  std::array<int, 4> FViewport{};
  bool FReported = false;
  bool FErrorReported = false;
  bool FPassOpen = false;
  // A font made into display lists; the least recently used goes first.
  struct TFontEntry {
    // The first display list; the font; FFontClock at its last use.
    GLuint Base = 0;
    std::string Name;
    int Weight = 400;
    TFontStyles Style;
    uint64_t LastUse = 0;
  };
  std::vector<TFontEntry> FFonts;
  uint64_t FFontClock = 0;
};

// UTF-8 text as Latin-1 bytes; characters beyond Latin-1 (and broken
// sequences) become "?".
std::string Utf8ToLatin1(const std::string& text);
