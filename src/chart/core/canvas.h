// The chart canvas: every chart part draws through these interfaces, never
// straight onto the platform.
//  - TGrafCanvas: device state, pen/brush/font selection, blending, 2D
//    primitives, text and clipping.
//  - TCanvas3D: adds the 3D projection, the drawing pass and 3D primitives.
//  - TGrafCanvas3D: the implementation on the platform's 2D device, drawing
//    into an off-screen buffer by default; 3D is a projection of flat polygons.
// The virtual operations are declared in their fixed slot order; the OpenGL
// canvas of the series library implements the same interface.
//
// Coordinates are integer pixels, Z a depth in pixels, angles in degrees
// unless stated. Clips nest: each clip operation pushes the previous clip
// region on a stack of the canvas and RemoveClipRegion pops it.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "chart/core/attributes.h"
#include "chart/core/canvas_routines.h"
#include "chart/core/view_3d.h"
#include "platform/gfx/bitmap.h"
#include "platform/gfx/graphics.h"

// A point in chart pixels with its depth Z (pixels from the front).
struct TPoint3D {
  // Pixels; Z grows away from the viewer.
  int X = 0;
  int Y = 0;
  int Z = 0;
  constexpr bool operator==(const TPoint3D&) const = default;
};
// A point at a depth.
inline TPoint3D MakePoint3D(int x, int y, int z) { return {x, y, z}; }

// A point in unrounded pixels.
struct TFloatPoint {
  // Pixels, not rounded.
  double X = 0;
  double Y = 0;
};

// Moves the centre the 3D view turns about from the chart's middle, pixels.
struct TCenterShift {
  // Pixels along each axis of the view.
  double X = 0;
  double Y = 0;
  double Z = 0;
};

// A quadrilateral's corners (a projected rectangle, a plane).
using TFourPoints = std::array<TPoint, 4>;

// How a canvas that draws surfaces shows one: filled cells, their grid lines,
// or their corners as dots.
enum TGrafCanvasSurfaceStyle : int { tcsSolid, tcsWire, tcsDot };

// Hands the surface grid cell (x, z) to a canvas that draws surfaces: its
// four corners and their colours; false skips the cell.
using TGrafSurfaceCellProc =
    std::function<bool(int x, int z, std::array<TPoint3D, 4>& corners, std::array<TColor, 4>& colors)>;

class TGrafCanvas;
// The HTML-subset text renderer installed by the chart text unit;
// TextOutMaybeHtml falls back to TextOut while none is installed.
using THtmlTextOutProc = void (*)(TGrafCanvas* canvas, int x, int y, const std::string& text);
extern THtmlTextOutProc HtmlSubsetTextOutProc;

// ---------------------------------------------------------------------------

// The 2D drawing interface (see the top of this file). It borrows the platform
// canvas it is bound to (AttachCanvas) and the font it applies.
class TGrafCanvas : public TObject {
public:
  // Bound to a null canvas that draws nothing until AttachCanvas.
  TGrafCanvas();
  ~TGrafCanvas() override;
  TGrafCanvas(const TGrafCanvas&) = delete;
  TGrafCanvas& operator=(const TGrafCanvas&) = delete;
  std::string ClassName() const override { return "TGrafCanvas"; }

  // ---- Virtual operations, in slot order ----
  // The device's background colour and mode, for opaque text and patterns.
  virtual TColor GetBackgroundColor() = 0;
  virtual int GetBackgroundMode() = 0;  // TRANSPARENT (1) or OPAQUE (2)
  // The platform canvas drawn on now, borrowed.
  virtual TCanvas* GetDrawingDC() = 0;
  // Colours are drawn as black and greys (printing on a monochrome device).
  virtual bool GetMonochrome() = 0;
  // The colour at a pixel of the device.
  virtual TColor ReadPixel(int x, int y) = 0;
  // True for a canvas with its own rendering pipeline: callers then skip
  // device-only paths and set GradientDepth before gradients.
  virtual bool RendersWithoutGdi() = 0;
  // The platform's text alignment flags (left 0, right 2, centre 6, bottom 8, baseline 24).
  virtual unsigned GetTextAlignment() = 0;
  // Drawing goes to an off-screen buffer first and is shown at the end of a pass.
  virtual bool GetBufferedDisplay() = 0;
  // The setters of the state read above.
  virtual void SetBackgroundColor(TColor color) = 0;
  virtual void SetBackgroundMode(int mode) = 0;
  virtual void SetMonochrome(bool value) = 0;
  virtual void SetTextAlignment(unsigned flags) = 0;
  virtual void SetBufferedDisplay(bool value) = 0;
  // Sets one pixel of the drawing surface.
  virtual void WritePixel(int x, int y, TColor color) = 0;
  // Selects a pen in another colour (a hidden chart pen: no line; black on a
  // monochrome canvas).
  virtual void ApplyPenWithColor(TPen* pen, TColor color);
  // Captures the rectangle; EndBlending mixes it back and frees it.
  virtual std::unique_ptr<TGrafBlend> BeginBlending(const TRect& rect, TGrafTransparency transparency);
  virtual void EndBlending(std::unique_ptr<TGrafBlend> blend);
  // An elliptic arc: its bounding box, then the start and end radial points.
  virtual void Arc2D(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) = 0;
  // Flat ring sector; angles in radians.
  virtual void Donut(int xCenter, int yCenter, int xRadius, int yRadius, double startAngle, double endAngle,
                     double donutPercent) = 0;
  // A picture at its natural size.
  virtual void DrawGraphic(int x, int y, TGraphic* graphic) = 0;
  // An ellipse in a bounding box, outlined and filled.
  virtual void Ellipse(int x1, int y1, int x2, int y2) = 0;
  // Fills with the brush, without an outline.
  virtual void FillRect(const TRect& rect) = 0;
  // Bevel frame; the rectangle comes back inset by width.
  virtual void DrawFrame3D(TRect& rect, TColor topLeft, TColor bottomRight, int width);
  // A line from the pen's place, and moving the pen.
  virtual void LineTo(int x, int y) = 0;
  virtual void MovePenTo(int x, int y) = 0;
  // A flat pie sector: the bounding box, then the start and end radial points.
  virtual void Pie2D(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) = 0;
  // Outlined and filled; RoundRect with corners of the given size.
  virtual void Rectangle(int x0, int y0, int x1, int y1) = 0;
  virtual void RoundRect(int x0, int y0, int x1, int y1, int cornerWidth, int cornerHeight) = 0;
  // Nil draws nothing.
  virtual void StretchDraw(const TRect& rect, TGraphic* graphic) = 0;
  // Under the current alignment, with the current font's shadow, outline and gradient.
  virtual void TextOut(int x, int y, const std::string& text) = 0;
  // Text sizes include the current font's shadow offsets.
  virtual int TextWidth(const std::string& text);
  virtual int TextHeight(const std::string& text);
  virtual int WideTextWidth(const std::wstring& text);
  virtual int WideTextHeight(const std::wstring& text);
  // Restricts drawing to a rectangle, rounded rectangle or polygon (pushing
  // the clip before; RemoveClipRegion restores it).
  virtual void ClipToRect(const TRect& rect) = 0;
  virtual void ClipToRoundRect(const TRect& rect, int cornerSize);
  // cutOut: removes the ellipse from the current clip (xor) without pushing.
  virtual void ClipToEllipse(const TRect& rect, bool cutOut);
  virtual void ClipToPolygon(std::span<const TPoint> points);
  // Lines along one direction.
  virtual void HorizontalLine(int x0, int x1, int y) = 0;
  virtual void VerticalLine(int x, int y0, int y1) = 0;
  // Fills with the brush (the panel's background).
  virtual void EraseBackground(const TRect& rect) = 0;
  // A two-colour gradient across the rectangle; balance moves the middle, percent.
  virtual void GradientFill(const TRect& rect, TColor startColor, TColor endColor, TGradientDirection direction,
                            int balance) = 0;
  // The off-screen buffer no longer matches the chart: the next paint is a full pass.
  virtual void MarkDirty() = 0;
  // A line between two points.
  virtual void LineFromTo(int x0, int y0, int x1, int y1) = 0;
  // An open line through the points.
  virtual void Polyline(std::span<const TPoint> points) = 0;
  // A closed polygon, outlined and filled.
  virtual void Polygon(std::span<const TPoint> points) = 0;
  // Angle in degrees counter-clockwise.
  virtual void RotateLabel(int x, int y, const std::string& text, double angle) = 0;
  // Restores the clip that the last clip operation replaced.
  virtual void RemoveClipRegion() = 0;

  // ---- Non-virtual operations ----
  // Binds a platform canvas and caches its pen, font and brush. A new
  // device starts with an empty clip stack.
  void AttachCanvas(TCanvas* canvas);
  // Default pen, brush and font, no blending, a transparent background and
  // left-top text.
  void ResetState();
  void ApplyPen(TPen* pen) { ApplyPenWithColor(pen, pen->Color()); }
  // back = clNone: transparent background mode.
  void ApplyBrush(TBrush* brush, TColor foreColor, TColor backColor = clNone);
  // Selects a chart font for the device, zoomed by FontZoomPercent; text sizes
  // then take in its shadow.
  void ApplyFont(TGrafFont* font);
  // ColorDarker(color, amount) as brush colour (solid) or background colour (patterns).
  void ShadeFillColor(TColor color, int amount);
  // The current font's line height.
  int FontHeight() { return TextHeight("W"); }
  // The primitives above, taking a rectangle.
  void RectangleOfRect(const TRect& r) { Rectangle(r.Left, r.Top, r.Right, r.Bottom); }
  void EllipseOfRect(const TRect& r) { Ellipse(r.Left, r.Top, r.Right, r.Bottom); }
  void RoundRectOfRect(const TRect& r, int cornerWidth, int cornerHeight) {
    RoundRect(r.Left, r.Top, r.Right, r.Bottom, cornerWidth, cornerHeight);
  }
  // Text through the HTML-subset renderer when html is set, else TextOut.
  void TextOutMaybeHtml(int x, int y, bool html, const std::string& text);
  // The platform's extent of a wide string in the bound font.
  TSize WideTextExtent(const std::wstring& text);
  // Replaces the points by their convex hull (pivot last); false for fewer than 3.
  static bool ReduceToConvexHull(TPointArray& points);

  // ---- State ----
  // Where drawing goes now (window, buffer, printer, metafile) and its pen,
  // brush and font, borrowed.
  TCanvas* BoundCanvas() const { return FBoundCanvas; }
  TPen* CanvasPen() const { return FCanvasPen; }
  TBrush* CanvasBrush() const { return FCanvasBrush; }
  TFont* CanvasFont() const { return FCanvasFont; }
  // The pass draws into a metafile: blending is skipped.
  bool DrawingToMetafile() const { return FDrawingToMetafile; }
  void SetDrawingToMetafile(bool value) { FDrawingToMetafile = value; }
  // The transparency of the blend begun last.
  TGrafTransparency BlendTransparency() const { return FBlendTransparency; }
  // The rectangle of the current pass.
  const TRect& PassBounds() const { return FPassBounds; }
  void SetPassBounds(const TRect& r) { FPassBounds = r; }
  // The chart font applied last (its shadow, outline and gradient draw with text).
  TGrafFont* CurrentFont() const { return FCurrentFont; }
  // Fonts are drawn at this percent of their size (the 3D view's font zoom).
  double FontZoomPercent() const { return FFontZoomPercent; }
  void SetFontZoomPercent(double value) { FFontZoomPercent = value; }
  // Number of clips pushed and not yet removed.
  int ClipDepth() const { return static_cast<int>(FClipStack.size()); }

protected:
  // Saves the device's current clip on the stack and intersects it with
  // region (device pixels). Frees region.
  void CaptureClipRegion(HRGN region);
  // Pops the stack into the device clip; an empty stack removes clipping.
  void RestoreClipRegion();
  // Logical to device coordinates of the bound canvas.
  TRect RectToDevice(const TRect& r) const;
  void ClearClipStack() { FClipStack.clear(); }
  // The font a device text call uses now (bound font).
  TSize PlainTextExtent(const std::string& text);

  // The bound platform canvas and its font, pen and brush (borrowed), the pass's
  // blend and bounds, and the chart font applied last with its zoom.
  TCanvas* FBoundCanvas = nullptr;
  TFont* FCanvasFont = nullptr;
  TPen* FCanvasPen = nullptr;
  TBrush* FCanvasBrush = nullptr;
  bool FDrawingToMetafile = false;
  TGrafTransparency FBlendTransparency = 0;
  TRect FPassBounds;
  TGrafFont* FCurrentFont = nullptr;
  double FFontZoomPercent = 100.0;

private:
  std::vector<std::optional<TRegion>> FClipStack;  // nullopt: there was no clip
};

// ---------------------------------------------------------------------------

// The 3D part: (x, y, z) projected to the screen by the view's options, and the
// solid primitives drawn at depths (z0 front, z1 back).
class TCanvas3D : public TGrafCanvas {
public:
  // Bound to a null canvas, with no view options until a pass sets them.
  TCanvas3D();
  std::string ClassName() const override { return "TCanvas3D"; }

  // ---- Virtual operations, in slot order after TGrafCanvas ----
  // The colour at, or a pixel written to, a projected point.
  virtual TColor ReadPixel3D(int x, int y, int z) = 0;
  // Whether the view may turn all round (else tools keep the angles in range).
  virtual bool FullRotationSupported() = 0;
  virtual void WritePixel3D(int x, int y, int z, TColor color) = 0;
  // The screen point back to chart x, y at depth z.
  virtual void UnprojectPoint(int& x, int& y, int z) = 0;
  // The screen pixel where chart point (x, y) at depth z shows.
  virtual TPoint ProjectXYZ(int x, int y, int z) = 0;
  // Starts a pass; returns the rectangle to draw in.
  virtual TRect PrepareDrawing(TCanvas* target, TView3DOptions* options, TColor panelColor, bool is3D,
                               const TRect& rect) = 0;
  // Takes over the settings of the canvas this one replaces.
  virtual void InheritSettings(TCanvas3D* other);
  // Sets the projection's centre and terms for a chart of that depth and rectangle.
  virtual void SetupProjection(int depth, const TRect& chartRect) = 0;
  // Ends a pass (shows the buffer) and rebinds the canvas.
  virtual void FinishDrawing(TCanvas* target, TCanvas* rebind, const TRect& rect) = 0;
  // False: the buffer is stale and a full pass is needed.
  virtual bool RepaintFromBuffer() = 0;
  // Ends a pass that draws nothing, the buffer holding the last pass's
  // picture of the rectangle's size, as FinishDrawing ends one; false (and
  // nothing done) without such a buffer.
  virtual bool ShowKeptPicture(TCanvas* target, TCanvas* rebind, const TRect& rect);
  // An arrow at depth z, as lines or filled; a filled shaft is arrowPercent
  // of the head's width.
  virtual void Arrow(bool filled, TPoint from, TPoint to, int headWidth, int headHeight, int z,
                     double arrowPercent) = 0;
  // Clips to the outline of a box.
  virtual void ClipCube(const TRect& rect, int z0, int z1) = 0;
  // Solids between z0 (front) and z1 (back), their sides darker with darkSides;
  // a cone's tip is conePercent of its base.
  virtual void Cone(bool vertical, int left, int top, int right, int bottom, int z0, int z1, bool darkSides,
                    int conePercent) = 0;
  virtual void Cube(int left, int right, int top, int bottom, int z0, int z1, bool darkSides) = 0;
  virtual void Cylinder(bool vertical, int left, int top, int right, int bottom, int z0, int z1, bool darkSides) = 0;
  // Draws flat (no projection) until EnableRotation; SuspendRotation and
  // ResumeRotation nest them.
  virtual void DisableRotation() {}
  // An ellipse in the plane at depth z.
  virtual void EllipseWithZ(int x1, int y1, int x2, int y2, int z) = 0;
  virtual void EnableRotation() {}
  // Lines across, up and along the depth.
  virtual void HorizontalLine3D(int left, int right, int y, int z) = 0;
  virtual void VerticalLine3D(int x, int top, int bottom, int z) = 0;
  virtual void DepthLine3D(int x, int y, int z0, int z1) = 0;
  virtual void SuspendRotation();
  virtual void ResumeRotation();
  // A line in the plane at depth z, and the pen moved and drawn in 3D.
  virtual void LineAtDepth(int x0, int y0, int x1, int y1, int z) = 0;
  virtual void MoveTo3D(int x, int y, int z) = 0;
  virtual void LineTo3D(int x, int y, int z) = 0;
  // Angles in radians.
  virtual void Pie3D(int xCenter, int yCenter, int xRadius, int yRadius, int z0, int z1, double startAngle,
                     double endAngle, bool darkSides, bool drawSides, int donutPercent,
                     TCustomGrafGradient* gradient) = 0;
  // Quadrilaterals: p1, p2 at z0 and back at z1; four points at one depth; the
  // first two points at z0 and the last two at z1.
  virtual void Plane3D(TPoint p1, TPoint p2, int z0, int z1) = 0;
  virtual void PlaneWithZ(TPoint p1, TPoint p2, TPoint p3, TPoint p4, int z) = 0;
  virtual void PlaneFour3D(const TFourPoints& points, int z0, int z1) = 0;
  // A polygon through 3D points, or through points at one depth; an open line at one depth.
  virtual void Polygon3D(std::span<const TPoint3D> points) = 0;
  virtual void PolygonWithZ(std::span<const TPoint> points, int z) = 0;
  virtual void PolylineWithZ(std::span<const TPoint> points, int z) = 0;
  // A pyramid, or one cut flat with a top of the given half sizes.
  virtual void Pyramid(bool vertical, int left, int top, int right, int bottom, int z0, int z1, bool darkSides) = 0;
  virtual void TruncatedPyramid(const TRect& rect, int z0, int z1, int topHalfWidth, int topHalfDepth) = 0;
  // Rectangles facing the viewer at depth z, lying flat at height y, and
  // standing sideways at x.
  virtual void RectangleWithZ(const TRect& rect, int z) = 0;
  virtual void RectangleY(int left, int y, int right, int z0, int z1) = 0;
  virtual void RectangleZ(int x, int top, int bottom, int z0, int z1) = 0;
  // Text turned by angle degrees at a projected point.
  virtual void RotateLabel3D(int x, int y, int z, const std::string& text, double angle) = 0;
  // Radius in pixels.
  virtual void Sphere(int x, int y, int z, double radius) = 0;
  // A whole surface grid of numX by numZ cells, each asked of getCell (a
  // canvas that draws surfaces itself; others draw nothing).
  virtual void Surface3D(TGrafCanvasSurfaceStyle style, bool sameBrush, int numX, int numZ,
                         const TGrafSurfaceCellProc& getCell) = 0;
  // Text at a projected point.
  virtual void TextOut3D(int x, int y, int z, const std::string& text) = 0;
  // A filled triangle in 3D (in the first colour), or at one depth.
  virtual void Triangle3D(const std::array<TPoint3D, 3>& points, const std::array<TColor, 3>& colors) = 0;
  virtual void TriangleAtDepth(TPoint p1, TPoint p2, TPoint p3, int z) = 0;

  // ---- Non-virtual operations ----
  TRect ProjectRectAtDepth(const TRect& rect, int z);  // both corners projected
  // ProjectXYZ of a 3D point, or of a point at a depth.
  TPoint ProjectPoint3D(const TPoint3D& p) { return ProjectXYZ(p.X, p.Y, p.Z); }
  TPoint ProjectPointAtDepth(TPoint p, int z) { return ProjectXYZ(p.X, p.Y, z); }
  // Left-top, right-top, right-bottom, left-bottom.
  TFourPoints ProjectRectToQuad(const TRect& rect, int z);
  // Exclusive bounds of the four projected corners.
  TRect ProjectedRectBounds(const TRect& rect, int z);
  // The primitives above, taking rectangles, point pairs and 3D points.
  void CubeOfRect(const TRect& r, int z0, int z1, bool darkSides) {
    Cube(r.Left, r.Right, r.Top, r.Bottom, z0, z1, darkSides);
  }
  // The same for a point pair, 3D points and a quadrilateral.
  void LinePointsAtDepth(TPoint from, TPoint to, int z) { LineAtDepth(from.X, from.Y, to.X, to.Y, z); }
  void MoveToPoint3D(const TPoint3D& p) { MoveTo3D(p.X, p.Y, p.Z); }
  void LineToPoint3D(const TPoint3D& p) { LineTo3D(p.X, p.Y, p.Z); }
  void PlaneWithZOfQuad(const TFourPoints& p, int z) { PlaneWithZ(p[0], p[1], p[2], p[3], z); }
  // An arrow with a shaft half as wide as its head.
  void DefaultArrow(bool filled, TPoint from, TPoint to, int headWidth, int headHeight, int z) {
    Arrow(filled, from, to, headWidth, headHeight, z, 50);
  }
  // Each pixel of the graphic as a filled quadrilateral at depth z.
  void DrawGraphicAtDepth(const TRect& rect, TGraphic* graphic, int z);

  // ---- State ----
  // The view options of the current pass, borrowed from the chart.
  TView3DOptions* Options3D() const { return FOptions3D; }
  // Forgets the options (the panel re-creating its window); the next pass sets them again.
  void ClearOptions3D() { FOptions3D = nullptr; }
  // How deep SuspendRotation is nested.
  int RotationSuspendCount() const { return FRotationSuspendCount; }
  // The pass projects orthogonally (an oblique view) rather than turned.
  bool OrthogonalPass() const { return FOrthogonalPass; }
  // Tools drawing between passes after they changed the view (rotation box).
  void SetOrthogonalPass(bool value) { FOrthogonalPass = value; }
  // The chart point the view turns about.
  int CenterX() const { return FCenterX; }
  int CenterY() const { return FCenterY; }
  int CenterZ() const { return FCenterZ; }
  // The depth GradientFill draws at on a canvas with its own pipeline (the GDI
  // canvas ignores it); chart shapes set it around a gradient.
  int GradientDepth() const { return FGradientDepth; }
  void SetGradientDepth(int value) { FGradientDepth = value; }
  // Where the turning centre moves from the chart's middle.
  TCenterShift& CenterShift() { return FCenterShift; }

protected:
  // The state the getters above read; a derived canvas sets it per pass.
  TView3DOptions* FOptions3D = nullptr;
  int FRotationSuspendCount = 0;
  bool FOrthogonalPass = false;
  int FCenterX = 0;
  int FCenterY = 0;
  int FCenterZ = 0;
  int FGradientDepth = 0;
  TCenterShift FCenterShift;
};

// ---------------------------------------------------------------------------

// The canvas on the platform's 2D device (see the top of this file); it owns
// its buffer bitmap.
class TGrafCanvas3D : public TCanvas3D {
public:
  // Buffered by default.
  TGrafCanvas3D();
  ~TGrafCanvas3D() override;
  std::string ClassName() const override { return "TGrafCanvas3D"; }

  // ---- TGrafCanvas ----
  // The interface's state and 2D operations on the platform device.
  TColor GetBackgroundColor() override;
  int GetBackgroundMode() override;
  TCanvas* GetDrawingDC() override { return FBoundCanvas; }
  bool GetMonochrome() override { return FMonochromeOn; }
  TColor ReadPixel(int x, int y) override;
  // Draws through the platform device.
  bool RendersWithoutGdi() override { return false; }
  unsigned GetTextAlignment() override;
  bool GetBufferedDisplay() override { return FBufferOn; }
  void SetBackgroundColor(TColor color) override;
  void SetBackgroundMode(int mode) override;
  void SetMonochrome(bool value) override;
  void WritePixel(int x, int y, TColor color) override;
  void SetTextAlignment(unsigned flags) override;
  void SetBufferedDisplay(bool value) override;
  void Arc2D(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) override;
  void Donut(int xCenter, int yCenter, int xRadius, int yRadius, double startAngle, double endAngle,
             double donutPercent) override;
  void DrawGraphic(int x, int y, TGraphic* graphic) override;
  void Ellipse(int x1, int y1, int x2, int y2) override;
  void FillRect(const TRect& rect) override;
  void LineTo(int x, int y) override;
  void MovePenTo(int x, int y) override;
  void Pie2D(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) override;
  void Rectangle(int x0, int y0, int x1, int y1) override;
  void RoundRect(int x0, int y0, int x1, int y1, int cornerWidth, int cornerHeight) override;
  void StretchDraw(const TRect& rect, TGraphic* graphic) override;
  void TextOut(int x, int y, const std::string& text) override;
  void ClipToRect(const TRect& rect) override;
  void HorizontalLine(int x0, int x1, int y) override;
  void VerticalLine(int x, int y0, int y1) override;
  void EraseBackground(const TRect& rect) override { FillRect(rect); }
  void GradientFill(const TRect& rect, TColor startColor, TColor endColor, TGradientDirection direction,
                    int balance) override;
  void MarkDirty() override { FBufferDirty = true; }
  void LineFromTo(int x0, int y0, int x1, int y1) override;
  void Polyline(std::span<const TPoint> points) override;
  void Polygon(std::span<const TPoint> points) override;
  void RotateLabel(int x, int y, const std::string& text, double angle) override;
  void RemoveClipRegion() override { RestoreClipRegion(); }

  // ---- TCanvas3D ----
  // The 3D operations as projected flat polygons.
  TColor ReadPixel3D(int x, int y, int z) override;
  // The projection of flat polygons holds only for limited angles.
  bool FullRotationSupported() override { return false; }
  void WritePixel3D(int x, int y, int z, TColor color) override;
  void UnprojectPoint(int& x, int& y, int z) override;
  TPoint ProjectXYZ(int x, int y, int z) override;
  TRect PrepareDrawing(TCanvas* target, TView3DOptions* options, TColor panelColor, bool is3D,
                       const TRect& rect) override;
  void SetupProjection(int depth, const TRect& chartRect) override;
  void FinishDrawing(TCanvas* target, TCanvas* rebind, const TRect& rect) override;
  bool RepaintFromBuffer() override;
  bool ShowKeptPicture(TCanvas* target, TCanvas* rebind, const TRect& rect) override;
  void Arrow(bool filled, TPoint from, TPoint to, int headWidth, int headHeight, int z, double arrowPercent) override;
  void ClipCube(const TRect& rect, int z0, int z1) override;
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
  void PolylineWithZ(std::span<const TPoint> points, int z) override;
  void Pyramid(bool vertical, int left, int top, int right, int bottom, int z0, int z1, bool darkSides) override;
  void TruncatedPyramid(const TRect& rect, int z0, int z1, int topHalfWidth, int topHalfDepth) override;
  void RectangleWithZ(const TRect& rect, int z) override;
  void RectangleY(int left, int y, int right, int z0, int z1) override;
  void RectangleZ(int x, int top, int bottom, int z0, int z1) override;
  void RotateLabel3D(int x, int y, int z, const std::string& text, double angle) override;
  void Sphere(int x, int y, int z, double radius) override;
  // Surface series draw their cells themselves on this canvas.
  void Surface3D(TGrafCanvasSurfaceStyle, bool, int, int, const TGrafSurfaceCellProc&) override {}
  void TextOut3D(int x, int y, int z, const std::string& text) override;
  void Triangle3D(const std::array<TPoint3D, 3>& points, const std::array<TColor, 3>& colors) override;
  void TriangleAtDepth(TPoint p1, TPoint p2, TPoint p3, int z) override;

  // ---- New virtual operations ----
  // Device polygon through the four points of StoredQuad.
  virtual void DrawStoredQuad();
  // Frees the buffer (the next pass makes a new one).
  virtual void FreeBufferBitmap();
  // Copies the whole buffer to the target at (x, y).
  virtual void CopyBufferTo(int x, int y, TCanvas* target);

  // ---- Projection (non-virtual) ----
  // Projects a point in place.
  void ProjectInPlace(int& x, int& y, int z);
  // Real chart coordinates; leaves the point unchanged when not 3D.
  void ProjectFloatPoint(TPoint& point, int z, double y, double x);
  void ProjectPointInPlace(TPoint& p, int z) { ProjectInPlace(p.X, p.Y, z); }
  // The perspective's strength for a chart of that width.
  void UpdatePerspectiveFactor(const TRect& rect);
  // The turning terms from the view's elevation, rotation and tilt.
  void UpdateRotationTerms();
  // A turned view keeps the box of the chart (rect by depth) within the
  // room the layout gave it, rect (at a zoom above 100 %, rect so zoomed):
  // FitScale shrinks it about its centre as far as it must (1 when it fits,
  // or in the flat and oblique views, whose layout makes room for the depth).
  void FitTurnedBox(int depth, const TRect& rect);

  // ---- State ----
  // The quadrilateral a plane primitive projected last.
  TFourPoints StoredQuad;
  // The off-screen buffer (nil before the first buffered pass).
  TBitmap* BufferBitmap() const { return FBufferBitmap.get(); }
  // Whether the buffer no longer matches the chart.
  bool BufferDirty() const { return FBufferDirty; }
  // The buffer survives switching buffered display off (output drawn straight
  // onto a printer or a picture keeps the screen's buffer).
  bool KeepBuffer() const { return FKeepBuffer; }
  void SetKeepBuffer(bool value) { FKeepBuffer = value; }
  // The pass is drawn in 3D.
  bool Is3DPass() const { return FIs3DPass; }
  // Text grows and shrinks with the view's zoom.
  bool TextFollowsZoom() const { return FTextFollowsZoom; }
  // The view's zoom as a factor (1 = 100 %).
  double ZoomScale() const { return FZoomScale; }
  // How far a turned view is shrunk to stay in its room (see FitTurnedBox).
  double FitScale() const { return FFitScale; }
  // Where the turning centre shows on the screen.
  int ScreenCenterX() const { return FScreenCenterX; }
  int ScreenCenterY() const { return FScreenCenterY; }
  // How far a pixel of depth moves a point across and up in an oblique view.
  double ObliqueX() const { return FObliqueX; }
  double ObliqueY() const { return FObliqueY; }
  // Whether points shrink with their depth, and by how much.
  bool PerspectiveOn() const { return FPerspectiveOn; }
  double PerspectiveScale() const { return FPerspectiveScale; }

private:
  void DiagonalFill(const TRect& r, TColor c0, TColor c1, bool down, int balance);
  void TextEffects(int x, int y, const std::string& text);
  void ShadeIfDark(bool dark, TColor base, int amount);
  TColor BaseColor();
  void ConeRing(bool vertical, int l, int t, int r, int b, int z0, int z1, int percent, std::vector<TPoint>& top,
                std::vector<TPoint>& base);

  int FScreenCenterX = 0;
  int FScreenCenterY = 0;
  long double FSinE = 0, FCosE = 0, FSinR = 0, FCosR = 0, FSinT = 0, FCosT = 0;
  bool FSaved3D = false;
  std::unique_ptr<TBitmap> FBufferBitmap;
  bool FBufferDirty = true;
  bool FMonochromeOn = false;
  bool FPerspectiveOn = false;
  bool FTiltOn = false;
  double FObliqueX = 0, FObliqueY = 0, FPerspectiveScale = 0, FZoomScale = 0, FFitScale = 1;
  bool FTextFollowsZoom = true;
  bool FBufferOn = true;
  bool FIs3DPass = false;
  bool FKeepBuffer = false;
};

// The rectangle a text occupies at (x, y) under the canvas's alignment,
// shadow included.
TRect TextBoundsAt(TGrafCanvas* canvas, int x, int y, const std::string& text);

// Clips on a plain platform canvas: ClipCanvasToRect saves the canvas's clip
// and intersects it with the rectangle; RestoreClipRegion puts back the clip
// the last ClipCanvasToRect of that canvas saved (without one it removes all
// clipping).
void ClipCanvasToRect(TCanvas* canvas, const TRect& rect);
void RestoreClipRegion(TCanvas* canvas);
