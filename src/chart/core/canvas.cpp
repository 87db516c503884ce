// The canvas interfaces' shared operations and the device canvas: state,
// drawing pass, 2D primitives, text, clipping and gradient fills. The 3D
// primitives and the projection are in canvas_3d.cpp.
#include "chart/core/canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "platform/gfx/pixelstores.h"
#include "platform/rtl/enumtable.h"
#include "platform/rtl/mathutils.h"

// Set by the HTML unit's start-up, which may run before this unit's.
constinit THtmlTextOutProc HtmlSubsetTextOutProc = nullptr;

namespace {

// Saturating conversion: values past either end of int stop at that end, and a value with no
// number becomes 0, so the cast below has no out-of-range input. With the default rounding mode
// nearbyint takes halves to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int GrcanvasRoundInt(double v) {
  // Only NaN differs from itself; it has to be caught here because it would pass both range
  // comparisons below.
  if (!(v == v)) return 0;
  if (v > 2147483647.0) return 2147483647;
  if (v < -2147483648.0) return -2147483647 - 1;
  return static_cast<int>(std::nearbyint(v));
}

// Encodes each wchar_t by itself as one code point, in one to four bytes by its size. U+20AC takes
// the three-byte branch: 0xE0 | 2, 0x80 | 0x02, 0x80 | 0x2C, which is E2 82 AC.
std::string WideToUtf8(const std::wstring& text) {
  std::string out;
  for (wchar_t wc : text) {
    auto c = static_cast<uint32_t>(wc);
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// ---- Keeping coordinates inside what the surface can handle ----

constexpr double kLimit = GrafPixelLimit;

// The limit itself counts as inside on both axes.
bool InRange(int x, int y) {
  return x >= -GrafPixelLimit && x <= GrafPixelLimit && y >= -GrafPixelLimit && y <= GrafPixelLimit;
}

// An empty span counts as in range, so callers take their unclipped path with it.
bool AllInRange(std::span<const TPoint> points) {
  for (const TPoint& p : points)
    if (!InRange(p.X, p.Y)) return false;
  return true;
}

// Liang-Barsky against the square [-limit, limit]; false when nothing is left.
bool ClipSegment(double& x0, double& y0, double& x1, double& y1) {
  // The part kept is the stretch of the line from t0 to t1, where 0 is the start and 1 the end.
  // Each side of the square can only raise t0 or lower t1. A line from x = 0 to x = 2 * limit has
  // p = 2 * limit and q = limit for the right side, so t1 becomes 0.5 and the line ends on the
  // limit.
  double t0 = 0, t1 = 1;
  const double dx = x1 - x0, dy = y1 - y0;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {x0 + kLimit, kLimit - x0, y0 + kLimit, kLimit - y0};
  for (int i = 0; i < 4; ++i) {
    // The line runs parallel to this side, so there is no crossing to divide for: it lies wholly
    // outside (q below 0) or this side does not cut it.
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    const double r = q[i] / p[i];
    // A negative p means the line comes in across this side, a positive one that it goes out.
    // Coming in after it has already gone out leaves nothing.
    if (p[i] < 0) {
      if (r > t1) return false;
      t0 = std::max(t0, r);
    } else {
      if (r < t0) return false;
      t1 = std::min(t1, r);
    }
  }
  // The new start is held back until the end has been worked out, because the end is measured from
  // the old start.
  const double nx0 = x0 + t0 * dx, ny0 = y0 + t0 * dy;
  x1 = x0 + t1 * dx;
  y1 = y0 + t1 * dy;
  x0 = nx0;
  y0 = ny0;
  return true;
}

// Sutherland-Hodgman against the square [-limit, limit].
TPointArray ClipPolygonToLimit(std::span<const TPoint> points) {
  // Corners stay in double through all four passes, so that a crossing made by one side is cut by
  // the next without rounding; they become whole pixels once, at the end.
  struct TP {
    double X, Y;
  };
  std::vector<TP> poly;
  poly.reserve(points.size());
  for (const TPoint& p : points) poly.push_back({static_cast<double>(p.X), static_cast<double>(p.Y)});
  // One pass for each side, in the order left, right, top, bottom; the output of a pass is the
  // input of the next. A polygon wholly beyond one side becomes empty and ends the loop early.
  for (int edge = 0; edge < 4 && !poly.empty(); ++edge) {
    auto inside = [edge](const TP& p) {
      switch (edge) {
        case 0: return p.X >= -kLimit;
        case 1: return p.X <= kLimit;
        case 2: return p.Y >= -kLimit;
        default: return p.Y <= kLimit;
      }
    };
    // Called just for pairs with one corner on each side of the bound, so the two differ in that
    // coordinate and the divisor is not zero. The bound itself is stored as the coordinate, so the
    // new corner lies exactly on the side.
    auto cross = [edge](const TP& a, const TP& b) {
      const double bound = (edge == 0 || edge == 2) ? -kLimit : kLimit;
      if (edge < 2) {
        const double t = (bound - a.X) / (b.X - a.X);
        return TP{bound, a.Y + t * (b.Y - a.Y)};
      }
      const double t = (bound - a.Y) / (b.Y - a.Y);
      return TP{a.X + t * (b.X - a.X), bound};
    };
    std::vector<TP> out;
    for (size_t i = 0; i < poly.size(); ++i) {
      const TP& cur = poly[i];
      // The corner before the first is the last one, which brings the closing edge of the polygon
      // into the test as well.
      const TP& prev = poly[(i + poly.size() - 1) % poly.size()];
      const bool ci = inside(cur), pi = inside(prev);
      if (ci) {
        // On the way in the crossing goes before the corner, which keeps the output in the order
        // of the outline.
        if (!pi) out.push_back(cross(prev, cur));
        out.push_back(cur);
      } else if (pi) {
        out.push_back(cross(prev, cur));
      }
    }
    poly = std::move(out);
  }
  TPointArray result;
  result.reserve(poly.size());
  for (const TP& p : poly) result.push_back({GrcanvasRoundInt(p.X), GrcanvasRoundInt(p.Y)});
  return result;
}

// Stops one pixel beyond what InRange accepts, so an edge that is pulled in still lies just
// outside the limit and its border does not appear at the limit itself.
int ClampCoord(int v) { return std::clamp(v, -GrafPixelLimit - 1, GrafPixelLimit + 1); }

// Draws a line on the device, clipped to the pixel limit when it reaches
// beyond it; the pen position ends at (x1, y1) either way.
void DeviceLine(TCanvas* c, int x0, int y0, int x1, int y1) {
  // The common case goes to the device unchanged, with no trip through floating point.
  if (InRange(x0, y0) && InRange(x1, y1)) {
    c->MoveTo(x0, y0);
    c->LineTo(x1, y1);
    return;
  }
  double ax = x0, ay = y0, bx = x1, by = y1;
  if (ClipSegment(ax, ay, bx, by)) {
    c->MoveTo(GrcanvasRoundInt(ax), GrcanvasRoundInt(ay));
    c->LineTo(GrcanvasRoundInt(bx), GrcanvasRoundInt(by));
  }
  // The pen is set to the true end, not the clipped one: a following LineTo reads the pen position
  // as its start and would otherwise draw the next segment at a wrong slope.
  c->MoveTo(x1, y1);
}

// Polygons within the limit are passed on as they are; others are cut first, and a remainder of
// fewer than three corners draws nothing.
void DevicePolygon(TCanvas* c, std::span<const TPoint> points) {
  if (AllInRange(points)) {
    c->Polygon(points.data(), static_cast<int>(points.size()));
    return;
  }
  TPointArray clipped = ClipPolygonToLimit(points);
  if (clipped.size() >= 3) c->Polygon(clipped);
}

// Library-wide stack of clips set on plain platform canvases.
struct TPlainClip {
  // The canvas is a plain pointer used as the search key. An empty Saved means that the canvas had
  // no clip before, which is different from having an empty region.
  TCanvas* Canvas;
  std::optional<TRegion> Saved;
};
// The list is built on first use, so code running during another unit's start-up can already set a
// clip.
std::vector<TPlainClip>& PlainClips() {
  static std::vector<TPlainClip> clips;
  return clips;
}

}  // namespace

// ---------------------------------------------------------------------------
// Clips on plain platform canvases

void ClipCanvasToRect(TCanvas* canvas, const TRect& rect) {
  // Pushes one entry for each call, which RestoreClipRegion takes off again, so calls come in
  // pairs. A null canvas pushes nothing, and the restore ignores it likewise.
  if (!canvas) return;
  // Clip regions are in device units whatever mapping the canvas has, so the corners are converted
  // before the region is made.
  TPoint a = canvas->LPtoDP(rect.TopLeft()), b = canvas->LPtoDP(rect.BottomRight());
  TRegion current;
  std::optional<TRegion> saved;
  // A result of 1 means that a clip is set; any other leaves saved empty, to be restored later as
  // no clip.
  if (canvas->GetClipRgn(&current) == 1) saved = current;
  HRGN r = CreateRectRgn(a.X, a.Y, b.X, b.Y);
  // Intersecting with the present clip means a nested clip can only narrow the visible area, not
  // open it up again.
  if (saved) canvas->ExtSelectClipRgn(r, RGN_AND);
  else canvas->SelectClipRgn(r);
  // Selecting a region works with a copy of it, so this handle is still ours to delete.
  DeleteObject(r);
  PlainClips().push_back({canvas, std::move(saved)});
}

void RestoreClipRegion(TCanvas* canvas) {
  if (!canvas) return;
  auto& clips = PlainClips();
  // All plain canvases share the one list, so the search runs from the back for this canvas's
  // latest entry. Clips on different canvases may therefore be undone in any order, while those on
  // one canvas come off last in, first out.
  for (auto it = clips.rbegin(); it != clips.rend(); ++it) {
    if (it->Canvas != canvas) continue;
    if (it->Saved) canvas->SelectClipRgn(&*it->Saved);
    else canvas->SelectClipRgn(nullptr);
    // The base of a reverse iterator points one element further on; advancing first makes it name
    // the entry just restored.
    clips.erase(std::next(it).base());
    return;
  }
  // With no entry for this canvas, whatever clip it has is removed.
  canvas->SelectClipRgn(nullptr);
}

// ---------------------------------------------------------------------------
// TGrafCanvas

namespace {
// Drawing through a canvas that is bound to nothing does nothing.
TCanvas* NullCanvas() {
  // One instance serves every unbound TGrafCanvas, so its pen, font and brush are shared among
  // them.
  static TCanvas canvas;
  return &canvas;
}
}  // namespace

// Binding to the null canvas at once gives the canvas, pen, font and brush pointers a target
// before the first real attach, so the methods below use them without testing.
TGrafCanvas::TGrafCanvas() { AttachCanvas(nullptr); }
TGrafCanvas::~TGrafCanvas() = default;

// The pen, font and brush pointers are those of the bound canvas and have to change together with
// it. Whoever destroys a bound canvas must attach another one first, as FreeBufferBitmap does.
void TGrafCanvas::AttachCanvas(TCanvas* canvas) {
  if (!canvas) canvas = NullCanvas();
  // Saved clips belong to the canvas they were taken from and would be wrong on another. Attaching
  // the same canvas again keeps the stack, so open clips can still be restored.
  if (canvas != FBoundCanvas) FClipStack.clear();
  FBoundCanvas = canvas;
  FCanvasPen = canvas->Pen();
  FCanvasFont = canvas->Font();
  FCanvasBrush = canvas->Brush();
}

// Sets the tools of the canvas bound at this moment; a canvas attached later keeps its own
// settings until this is called again.
void TGrafCanvas::ResetState() {
  FCanvasPen->SetColor(clBlack);
  FCanvasPen->SetWidth(1);
  FCanvasPen->SetStyle(psSolid);
  FCanvasBrush->SetColor(clWhite);
  FCanvasBrush->SetStyle(bsSolid);
  FCanvasFont->SetColor(clBlack);
  FCanvasFont->SetStyle({});
  FCanvasFont->SetCharset(DEFAULT_CHARSET);
  // The library-wide defaults apply when they are set; an empty name or a size of zero or less
  // falls back to Arial and 8.
  FCanvasFont->SetName(DefaultFontName.empty() ? "Arial" : DefaultFontName);
  FCanvasFont->SetSize(DefaultFontSize > 0 ? DefaultFontSize : 8);
  FBlendTransparency = 0;
  // Without a current font, measuring adds no shadow and TextOut draws plain text until ApplyFont
  // is called again.
  FCurrentFont = nullptr;
  SetBackgroundColor(clWhite);
  SetBackgroundMode(TRANSPARENT);
  SetTextAlignment(TA_LEFT | TA_TOP);
}

namespace {

// A one-pixel pen of alternate pixels (no space), or of round dots spaced
// by SmallSpace.
TPenHandle CreateDottedGdiPen(TColor color, int smallSpace) {
  TLogBrush lb{BS_SOLID, static_cast<TColor>(ColorToRGB(color)), 0};
  // Alternate pixels exist just for cosmetic pens; spaced dots need a geometric pen. There the
  // dash has length 0, so each dot is made by its round caps alone, and the gap is one more than
  // asked: a space of 2 gives the pattern 0, 3.
  if (smallSpace <= 0) return ExtCreatePen(PS_COSMETIC | PS_ALTERNATE, 1, lb);
  return ExtCreatePen(PS_GEOMETRIC | PS_USERSTYLE | PS_ENDCAP_ROUND, 1, lb,
                      {0u, static_cast<uint32_t>(smallSpace + 1)});
}

// Small dots and wide pens with end caps need the device's extended pens.
void SelectExtendedPen(TPen* canvasPen, TChartPen* pen, TColor color, TCanvas* device) {
  // Small dots come first and leave the function: they replace whatever width and style the pen
  // has.
  if (pen->SmallDots()) {
    canvasPen->SetHandle(CreateDottedGdiPen(color, pen->SmallSpace()));
    canvasPen->SetMode(pen->Mode());
    return;
  }
  canvasPen->Assign(pen);
  // A thin pen is drawn cosmetic, as assigned; a wide one is rebuilt as a
  // geometric pen below so that its dashes, caps and joins scale with it.
  if (pen->Width() < 2) {
    if (canvasPen->Color() != color) canvasPen->SetColor(color);
    return;
  }
  canvasPen->SetColor(color);
  static constexpr unsigned styles[] = {PS_SOLID, PS_DASH,        PS_DOT,   PS_DASHDOT, PS_DASHDOTDOT,
                                        PS_NULL,  PS_INSIDEFRAME, PS_SOLID, PS_SOLID};
  // The table is indexed directly by the pen style, so a style added to or moved in the
  // enumeration has to be matched here.
  static_assert(FollowsEnum<TPenStyle>(styles), "a style for each pen style, in their order");
  // Round caps and joins are the default; square caps go with bevelled joins and flat caps with
  // mitred ones.
  unsigned capJoin = PS_ENDCAP_ROUND | PS_JOIN_ROUND;
  if (pen->EndStyle() == esSquare) capJoin = PS_ENDCAP_SQUARE | PS_JOIN_BEVEL;
  else if (pen->EndStyle() == esFlat) capJoin = PS_ENDCAP_FLAT | PS_JOIN_MITER;
  TLogBrush lb{BS_SOLID, static_cast<TColor>(ColorToRGB(color)), 0};
  // Replaces the pen that the assignment above produced, so the width, style and colour all have
  // to be given again here.
  canvasPen->SetHandle(ExtCreatePen(PS_GEOMETRIC | styles[pen->Style()] | capJoin, pen->Width(), lb));
  // The mix mode is a state of the device, not of a pen handle, so it is set there separately.
  device->SetROP2(PenModeToROP2(pen->Mode()));
}

}  // namespace

// Selects the pen's settings but with the given colour, so one pen can serve faces of different
// shades. Monochrome overrides the colour with black.
void TGrafCanvas::ApplyPenWithColor(TPen* pen, TColor color) {
  if (GetMonochrome()) color = clBlack;
  auto* chartPen = dynamic_cast<TChartPen*>(pen);
  if (chartPen && !chartPen->Visible()) {
    // A hidden chart pen becomes a clear one instead of being skipped; otherwise the previous pen
    // would go on drawing outlines.
    FCanvasPen->SetStyle(psClear);
    return;
  }
  // Extended pens are made by GDI calls, so a canvas that renders without GDI takes the plain
  // assignment below, as does a pen that is not a TChartPen.
  if (chartPen && UseExtendedPens && !RendersWithoutGdi()) {
    SelectExtendedPen(FCanvasPen, chartPen, color, FBoundCanvas);
    return;
  }
  FCanvasPen->Assign(pen);
  // The colour comes after the assignment, which would overwrite it with the pen's own.
  FCanvasPen->SetColor(color);
}

// Chooses between a picture fill and a plain or hatched one. A chart brush's image goes before the
// ordinary brush bitmap, and an empty picture falls through to the colour fill. In monochrome the
// foreground is white.
void TGrafCanvas::ApplyBrush(TBrush* brush, TColor foreColor, TColor backColor) {
  if (GetMonochrome()) foreColor = clWhite;
  TBitmap* pattern = nullptr;
  std::unique_ptr<TBitmap> converted;
  if (auto* cb = dynamic_cast<TChartBrush*>(brush); cb && cb->HasImage() && cb->Image()->Graphic()) {
    TGraphic* g = cb->Image()->Graphic();
    pattern = dynamic_cast<TBitmap*>(g);
    // A picture of another kind is drawn into a temporary bitmap, since the brush takes bitmaps
    // alone; the unique_ptr keeps it alive to the end of the call.
    if (!pattern && !g->Empty()) {
      converted = std::make_unique<TBitmap>();
      converted->Assign(g);
      pattern = converted.get();
    }
  } else if (brush->Bitmap()) {
    pattern = brush->Bitmap();
  }
  if (pattern && !pattern->Empty()) {
    FCanvasBrush->SetStyle(bsClear);
    FCanvasBrush->SetBitmap(pattern);
    // GDI paints a two-colour pattern with the device's text and background colours, so these
    // carry the fore and back colour here. Text drawn later must set its own text colour again, as
    // TextOut does.
    FBoundCanvas->SetTextColor(static_cast<TColor>(ColorToRGB(foreColor)));
    SetBackgroundMode(OPAQUE);
    SetBackgroundColor(backColor);
    return;
  }
  // A pattern from an earlier call is taken off first, or it would still fill in place of the
  // colour.
  if (FCanvasBrush->Bitmap()) FCanvasBrush->SetBitmap(nullptr);
  // Colour and style are written just when they differ, which spares the brush needless changes
  // when many shapes share one fill.
  if (FCanvasBrush->Color() != foreColor) FCanvasBrush->SetColor(foreColor);
  if (FCanvasBrush->Style() != brush->Style()) FCanvasBrush->SetStyle(brush->Style());
  // For a hatched brush clNone leaves the gaps between the lines see-through; any other colour
  // fills them.
  if (backColor == clNone) {
    SetBackgroundMode(TRANSPARENT);
  } else {
    SetBackgroundMode(OPAQUE);
    SetBackgroundColor(backColor);
  }
}

// Copies the font to the device and remembers it for the parts a device font lacks: shadow,
// outline, gradient and letter spacing. A null font changes nothing.
void TGrafCanvas::ApplyFont(TGrafFont* font) {
  if (!font) return;
  // The font takes on the device's resolution before it is copied, so that its size in points
  // means the same on both. This writes to the caller's font.
  font->SetPixelsPerInch(FCanvasFont->PixelsPerInch());
  FCanvasFont->Assign(font);
  // Zoom is applied to the device's copy, so the caller's font keeps its size and repeated calls
  // do not add up: size 12 at 150 percent gives 18 each time.
  if (FFontZoomPercent != 100.0) FCanvasFont->SetSize(GrcanvasRoundInt(FCanvasFont->Size() * FFontZoomPercent * 0.01));
  if (GetMonochrome()) FCanvasFont->SetColor(clBlack);
  if (FBoundCanvas->GetTextCharacterExtra() != font->InterCharSize())
    FBoundCanvas->SetTextCharacterExtra(font->InterCharSize());
  // A plain pointer, read later by the measuring and drawing methods; the font has to stay alive
  // until another is applied or the state is reset.
  FCurrentFont = font;
  font->SetLastCanvas(this);
}

// A solid brush shows its own colour, so that is darkened. For a hatched or picture brush the
// surface colour is the background one, so the shade goes there and the pattern stays.
void TGrafCanvas::ShadeFillColor(TColor color, int amount) {
  TColor c = ColorDarker(color, amount);
  if (FCanvasBrush->Style() == bsSolid && !FCanvasBrush->Bitmap()) FCanvasBrush->SetColor(c);
  else SetBackgroundColor(c);
}

// The HTML drawing is an installable procedure; while none is set, marked-up text is drawn
// literally.
void TGrafCanvas::TextOutMaybeHtml(int x, int y, bool html, const std::string& text) {
  if (html && HtmlSubsetTextOutProc) HtmlSubsetTextOutProc(this, x, y, text);
  else TextOut(x, y, text);
}

TSize TGrafCanvas::PlainTextExtent(const std::string& text) { return FBoundCanvas->TextExtent(text); }

// The shadow widens the text by its offset whichever side it falls on: text 40 wide with a shadow
// of -3 measures 43. TextBoundsAt relies on this to cover both.
int TGrafCanvas::TextWidth(const std::string& text) {
  int w = PlainTextExtent(text).cx;
  if (FCurrentFont && FCurrentFont->HasShadow()) w += std::abs(FCurrentFont->Shadow()->HorizSize());
  return w;
}

int TGrafCanvas::TextHeight(const std::string& text) {
  int h = PlainTextExtent(text).cy;
  if (FCurrentFont && FCurrentFont->HasShadow()) h += std::abs(FCurrentFont->Shadow()->VertSize());
  return h;
}

int TGrafCanvas::WideTextWidth(const std::wstring& text) { return TextWidth(WideToUtf8(text)); }
int TGrafCanvas::WideTextHeight(const std::wstring& text) { return TextHeight(WideToUtf8(text)); }
// Unlike the wide width and height above, this is the extent of the text alone, without its
// shadow.
TSize TGrafCanvas::WideTextExtent(const std::wstring& text) { return PlainTextExtent(WideToUtf8(text)); }

// The transparency is kept in a single field, and EndBlending applies the value set most recently.
// Draw between the two calls; the caller holds the blend object meanwhile.
std::unique_ptr<TGrafBlend> TGrafCanvas::BeginBlending(const TRect& rect, TGrafTransparency transparency) {
  FBlendTransparency = transparency;
  return std::make_unique<TGrafBlend>(this, rect);
}

// Takes over the blend object, which is destroyed on return; a null one is ignored.
void TGrafCanvas::EndBlending(std::unique_ptr<TGrafBlend> blend) {
  if (blend) blend->ApplyTransparency(FBlendTransparency);
}

// Draws width nested one-pixel frames and leaves in rect the area inside them. {0, 0, 100, 50}
// with width 2 comes back as {2, 2, 98, 48}. The pen keeps its last colour, width 1 and solid
// style.
void TGrafCanvas::DrawFrame3D(TRect& rect, TColor topLeft, TColor bottomRight, int width) {
  FCanvasPen->SetWidth(1);
  FCanvasPen->SetStyle(psSolid);
  // Right and bottom lie one past the last pixel, so they step in to name the pixels to draw on;
  // the end of the method steps them out again.
  --rect.Bottom;
  --rect.Right;
  for (int i = 0; i < width; ++i) {
    FCanvasPen->SetColor(topLeft);
    const TPoint a[3] = {{rect.Left, rect.Bottom}, {rect.Left, rect.Top}, {rect.Right, rect.Top}};
    Polyline(a);
    FCanvasPen->SetColor(bottomRight);
    // A polyline leaves out its final pixel, so this one runs one column past the left edge to
    // paint the bottom left corner.
    const TPoint b[3] = {{rect.Right, rect.Top}, {rect.Right, rect.Bottom}, {rect.Left - 1, rect.Bottom}};
    Polyline(b);
    InflateRect(rect, -1, -1);
  }
  ++rect.Bottom;
  ++rect.Right;
}

TRect TGrafCanvas::RectToDevice(const TRect& r) const {
  TPoint a = FBoundCanvas->LPtoDP(r.TopLeft()), b = FBoundCanvas->LPtoDP(r.BottomRight());
  return {a.X, a.Y, b.X, b.Y};
}

// Takes ownership of the region, which must be in device units, and deletes it. The clip in force
// is pushed so that RestoreClipRegion can bring it back; a null region changes neither the clip
// nor the stack.
void TGrafCanvas::CaptureClipRegion(HRGN region) {
  if (!region) return;
  TRegion current;
  std::optional<TRegion> saved;
  if (FBoundCanvas->GetClipRgn(&current) == 1) saved = current;
  if (saved) FBoundCanvas->ExtSelectClipRgn(region, RGN_AND);
  else FBoundCanvas->SelectClipRgn(region);
  DeleteObject(region);
  FClipStack.push_back(std::move(saved));
}

// Undoes the latest captured clip. With nothing on the stack it removes the clip altogether.
void TGrafCanvas::RestoreClipRegion() {
  if (FClipStack.empty()) {
    FBoundCanvas->SelectClipRgn(nullptr);
    return;
  }
  std::optional<TRegion> saved = std::move(FClipStack.back());
  FClipStack.pop_back();
  if (saved) FBoundCanvas->SelectClipRgn(&*saved);
  else FBoundCanvas->SelectClipRgn(nullptr);
}

void TGrafCanvas::ClipToRoundRect(const TRect& rect, int cornerSize) {
  TRect d = RectToDevice(rect);
  CaptureClipRegion(CreateRoundRectRgn(FBoundCanvas, d.Left, d.Top, d.Right, d.Bottom, cornerSize, cornerSize));
}

// The plain form goes through the stack like the other clips. The cut-out form changes the clip in
// place and pushes nothing, so it is undone by restoring or removing a clip around it.
void TGrafCanvas::ClipToEllipse(const TRect& rect, bool cutOut) {
  TRect d = RectToDevice(rect);
  HRGN r = CreateEllipticRgn(FBoundCanvas, d.Left, d.Top, d.Right, d.Bottom);
  if (!cutOut) {
    CaptureClipRegion(r);
    return;
  }
  if (FBoundCanvas->HasClip()) {
    FBoundCanvas->ExtSelectClipRgn(r, RGN_XOR);
  } else {
    // Without a clip the whole surface is the clip; cut the ellipse out of it.
    HRGN all = CreateRectRgn(-GrafPixelLimit, -GrafPixelLimit, GrafPixelLimit, GrafPixelLimit);
    // The square contains the ellipse, so XOR takes exactly the ellipse out of it.
    CombineRgn(all, all, r, RGN_XOR);
    FBoundCanvas->SelectClipRgn(all);
    DeleteObject(all);
  }
  DeleteObject(r);
}

void TGrafCanvas::ClipToPolygon(std::span<const TPoint> points) {
  // The caller's points stay in logical units (callers go on using them).
  TPointArray device(points.begin(), points.end());
  FBoundCanvas->LPtoDP(device.data(), static_cast<int>(device.size()));
  // With the ALTERNATE rule, areas that a self-crossing outline covers twice fall outside the
  // clip.
  CaptureClipRegion(CreatePolygonRgn(FBoundCanvas, device, ALTERNATE));
}

// A Graham scan: pick an extreme point, order the rest around it, then drop each point where the
// outline does not turn outwards. The points are reordered in place with the pivot last. Three
// points are returned untouched, fewer give false.
bool TGrafCanvas::ReduceToConvexHull(TPointArray& points) {
  const int n = static_cast<int>(points.size());
  if (n == 3) return true;
  if (n < 3) return false;
  int pivotIndex = -1;
  // The pivot is the topmost point (rightmost of equal ones); 10000000 is
  // above any coordinate that survives the clipping to GrafPixelLimit.
  int minY = 10000000, maxX = 0;
  for (int i = 0; i < n; ++i) {
    const TPoint& p = points[static_cast<size_t>(i)];
    if (p.Y < minY || (p.Y == minY && pivotIndex >= 0 && p.X > maxX)) {
      pivotIndex = i;
      minY = p.Y;
      maxX = p.X;
    }
  }
  if (pivotIndex < 0) return false;
  const TPoint pivot = points[static_cast<size_t>(pivotIndex)];
  // The last point fills the pivot's place, which is fine because the order is made anew by the
  // sort.
  points[static_cast<size_t>(pivotIndex)] = points[static_cast<size_t>(n - 1)];
  points.pop_back();

  // For a pivot at (5, 0), the point (8, 4) gets (5 - 8) / 5 = -0.6 and (2, 4) gets 0.6, so the
  // sort runs from the right of the pivot to its left. A point equal to the pivot gets 0, which
  // avoids a division by zero.
  std::vector<float> keys(points.size());
  for (size_t i = 0; i < points.size(); ++i) {
    const double d = VectorLength(pivot.X - points[i].X, pivot.Y - points[i].Y);
    // Sorting by the cosine of the angle from the pivot orders the points
    // round it without a trigonometric call.
    keys[i] = d == 0 ? 0.0f : static_cast<float>((pivot.X - points[i].X) / d);
  }
  // Quicksort with the middle element as partition value.
  std::function<void(int, int)> sort = [&](int lo, int hi) {
    int i = lo, j = hi;
    const float mid = keys[static_cast<size_t>((lo + hi) / 2)];
    do {
      while (keys[static_cast<size_t>(i)] < mid) ++i;
      while (keys[static_cast<size_t>(j)] > mid) --j;
      if (i <= j) {
        // Keys and points are swapped together, since a key is matched to its point by position
        // alone.
        std::swap(keys[static_cast<size_t>(i)], keys[static_cast<size_t>(j)]);
        std::swap(points[static_cast<size_t>(i)], points[static_cast<size_t>(j)]);
        ++i;
        --j;
      }
    } while (i <= j);
    if (lo < j) sort(lo, j);
    if (i < hi) sort(i, hi);
  };
  if (points.size() > 1) sort(0, static_cast<int>(points.size()) - 1);

  int i = 1;
  while (i < static_cast<int>(points.size()) - 1) {
    bool convex = true;
    if (i > 0) {
      const TPoint& prev = points[static_cast<size_t>(i - 1)];
      const TPoint& cur = points[static_cast<size_t>(i)];
      const TPoint& next = i + 1 < static_cast<int>(points.size()) ? points[static_cast<size_t>(i + 1)] : pivot;
      // The sign of the cross product tells the turn, in 64 bits so that the products do not
      // overflow. For (10, 10), (5, 15), (0, 20) it is 25 - 25 = 0: points in a straight line fail
      // the strict test, so the middle one is dropped.
      convex = static_cast<int64_t>(prev.X - cur.X) * (next.Y - cur.Y) -
                   static_cast<int64_t>(next.X - cur.X) * (prev.Y - cur.Y) <
               0;
    }
    if (convex) {
      ++i;
    } else {
      points.erase(points.begin() + i);
      // Removing a point changes the turn at the one before it, so the scan steps back to test
      // that again. At index 0 there is no previous point and the scan moves on.
      i = std::max(i - 1, 0);
    }
  }
  points.push_back(pivot);
  return true;
}

// ---------------------------------------------------------------------------
// TCanvas3D

TCanvas3D::TCanvas3D() = default;

// Monochrome is the one setting carried over; a null source leaves this canvas as it is.
void TCanvas3D::InheritSettings(TCanvas3D* other) {
  if (other) SetMonochrome(other->GetMonochrome());
}

// This base class keeps no picture, so the answer tells the caller to draw.
bool TCanvas3D::ShowKeptPicture(TCanvas*, TCanvas*, const TRect&) { return false; }

// Calls may be nested: rotation is switched off by the first suspend and on again by the matching
// last resume.
void TCanvas3D::SuspendRotation() {
  if (FRotationSuspendCount == 0) DisableRotation();
  ++FRotationSuspendCount;
}

void TCanvas3D::ResumeRotation() {
  // A resume without a suspend is ignored, so the count does not go negative.
  if (FRotationSuspendCount <= 0) return;
  if (--FRotationSuspendCount == 0) EnableRotation();
}

// Projects two opposite corners, which is enough while the rectangle stays upright. Under a
// rotation the result is not its bounding box; ProjectedRectBounds takes all four corners for
// that.
TRect TCanvas3D::ProjectRectAtDepth(const TRect& rect, int z) {
  TPoint a = ProjectXYZ(rect.Left, rect.Top, z), b = ProjectXYZ(rect.Right, rect.Bottom, z);
  return {a.X, a.Y, b.X, b.Y};
}

// The corners follow the outline, top left, top right, bottom right, bottom left, so they can be
// drawn as a polygon directly.
TFourPoints TCanvas3D::ProjectRectToQuad(const TRect& rect, int z) {
  return {ProjectXYZ(rect.Left, rect.Top, z), ProjectXYZ(rect.Right, rect.Top, z),
          ProjectXYZ(rect.Right, rect.Bottom, z), ProjectXYZ(rect.Left, rect.Bottom, z)};
}

TRect TCanvas3D::ProjectedRectBounds(const TRect& rect, int z) {
  TFourPoints q = ProjectRectToQuad(rect, z);
  return ExclusiveBoundsOfPoints(q.data(), 4);
}

// Draws every source pixel as its own flat quad at depth z, so the picture follows the projection
// as any other plane does. The cost grows with the picture's pixel count, not with its size on
// screen.
void TCanvas3D::DrawGraphicAtDepth(const TRect& rect, TGraphic* graphic, int z) {
  if (!graphic || graphic->Empty()) return;
  // A transparent picture leaves its keyed pixels out, as when drawn flat.
  auto* raster = dynamic_cast<TRasterGraphic*>(graphic);
  const bool keyed = raster && raster->Transparent();
  const TColorRef key = keyed ? ColorToRGB(raster->TransparentColor()) & 0xFFFFFF : 0;
  TBitmap bitmap;
  bitmap.Assign(graphic);
  // Fixes the row layout read below: three bytes a pixel in the order blue, green, red.
  bitmap.SetPixelFormat(pf24bit);
  const int w = bitmap.Width(), h = bitmap.Height();
  if (w <= 0 || h <= 0) return;
  const TPenStyle savedPen = CanvasPen()->Style();
  TBrush savedBrush;
  savedBrush.Assign(CanvasBrush());
  // Without this each small quad would get an outline of its own.
  CanvasPen()->SetStyle(psClear);
  // Plain colour fills, whatever pattern or style the caller's brush had.
  CanvasBrush()->SetStyle(bsSolid);
  const int dx = rect.Right - rect.Left, dy = rect.Bottom - rect.Top;
  for (int r = 0; r < h; ++r) {
    const uint8_t* row = bitmap.ScanLine(r);
    // A cell ends where the next one begins because both edges come from the same formula, so
    // rounding leaves no gaps. Three rows over a height of 10 have their edges at 0, 3, 7 and 10.
    const int y0 = rect.Top + GrcanvasRoundInt(static_cast<double>(r) * dy / h);
    const int y1 = rect.Top + GrcanvasRoundInt(static_cast<double>(r + 1) * dy / h);
    for (int k = 0; k < w; ++k) {
      const int x0 = rect.Left + GrcanvasRoundInt(static_cast<double>(k) * dx / w);
      const int x1 = rect.Left + GrcanvasRoundInt(static_cast<double>(k + 1) * dx / w);
      const uint8_t* p = row + 3 * k;
      if (keyed && RGB(p[2], p[1], p[0]) == key) continue;
      CanvasBrush()->SetColor(static_cast<TColor>(RGB(p[2], p[1], p[0])));
      PlaneWithZ({x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, z);
    }
  }
  CanvasPen()->SetStyle(savedPen);
  CanvasBrush()->Assign(&savedBrush);
}

// ---------------------------------------------------------------------------
// TGrafCanvas3D: state and pass

TGrafCanvas3D::TGrafCanvas3D() { FFontZoomPercent = 100.0; }

TGrafCanvas3D::~TGrafCanvas3D() { FreeBufferBitmap(); }

TColor TGrafCanvas3D::GetBackgroundColor() { return FBoundCanvas->GetBkColor(); }
int TGrafCanvas3D::GetBackgroundMode() { return FBoundCanvas->GetBkMode(); }
TColor TGrafCanvas3D::ReadPixel(int x, int y) { return FBoundCanvas->ReadPixel(x, y); }
unsigned TGrafCanvas3D::GetTextAlignment() { return FBoundCanvas->GetTextAlign(); }

void TGrafCanvas3D::SetBackgroundColor(TColor color) {
  // ColorToRGB turns system colours into actual ones before the device sees them.
  FBoundCanvas->SetBkColor(static_cast<TColor>(ColorToRGB(color)));
}

void TGrafCanvas3D::SetBackgroundMode(int mode) { FBoundCanvas->SetBkMode(mode); }

// The kept picture has the old colours, so it is marked dirty and the owner is asked to repaint.
// The options are known only once a pass has been prepared.
void TGrafCanvas3D::SetMonochrome(bool value) {
  if (FMonochromeOn == value) return;
  FMonochromeOn = value;
  FBufferDirty = true;
  if (FOptions3D) FOptions3D->InvalidateParent();
}

void TGrafCanvas3D::WritePixel(int x, int y, TColor color) {
  FBoundCanvas->WritePixel(x, y, static_cast<TColor>(ColorToRGB(color)));
}

void TGrafCanvas3D::SetTextAlignment(unsigned flags) { FBoundCanvas->SetTextAlign(flags); }

// Switching off frees the buffer unless it is to be kept; switching on again binds to a buffer
// that still exists. Otherwise the next PrepareDrawing creates one.
void TGrafCanvas3D::SetBufferedDisplay(bool value) {
  if (FBufferOn == value) return;
  FBufferOn = value;
  if (!value) {
    if (FBufferBitmap && !FKeepBuffer) {
      TCanvas* bufferCanvas = FBufferBitmap->HasCanvas() ? FBufferBitmap->Canvas() : nullptr;
      if (bufferCanvas && bufferCanvas == FBoundCanvas) AttachCanvas(nullptr);
      FreeBufferBitmap();
      FBufferDirty = true;
    }
  } else if (FBufferBitmap) {
    AttachCanvas(FBufferBitmap->Canvas());
  }
}

void TGrafCanvas3D::FreeBufferBitmap() {
  if (!FBufferBitmap) return;
  // The bound pointers would dangle once the bitmap is gone, so a canvas drawing into it is
  // detached first.
  if (FBufferBitmap->HasCanvas() && FBufferBitmap->Canvas() == FBoundCanvas) AttachCanvas(nullptr);
  FBufferBitmap.reset();
}

void TGrafCanvas3D::CopyBufferTo(int x, int y, TCanvas* target) {
  if (!FBufferBitmap || !target) return;
  // A bitmap of the buffer's size shares its pixel store instead of copying
  // it (a chart drawn into a bitmap again and again); the buffer still reads
  // as the picture.
  if (x == 0 && y == 0 && target != FBufferBitmap->Canvas() && GfxHandOverPixels(target, FBufferBitmap->Canvas()))
    return;
  // The ordinary case copies the whole buffer to the given position.
  target->BitBlt(x, y, FBufferBitmap->Width(), FBufferBitmap->Height(), FBufferBitmap->Canvas(), 0, 0, SRCCOPY);
}

// Stores the options of the pass, binds the surface to draw on and returns the rectangle to draw
// in. That is the given one when drawing directly, but one starting at 0, 0 when buffered; callers
// must use the result. FinishDrawing ends the pass.
TRect TGrafCanvas3D::PrepareDrawing(TCanvas* target, TView3DOptions* options, TColor, bool is3D, const TRect& rect) {
  FPassBounds = rect;
  FOptions3D = options;
  if (options) FFontZoomPercent = options->FontZoom();
  FIs3DPass = is3D;
  // These start from neutral values, so a flat pass or one without options inherits nothing from
  // the pass before.
  FOrthogonalPass = false;
  FZoomScale = 1.0;
  FFitScale = 1.0;
  if (FIs3DPass) {
    if (options) {
      FOrthogonalPass = options->Orthogonal();
      if (FOrthogonalPass) {
        // An angle of 135 gives a lean of -1 with 45 degrees left over, whose tangent of 1 sets
        // the vertical slope.
        double a = options->OrthoAngle();
        // Past 90 degrees the oblique projection leans the other way at the
        // complementary angle; near 90 the tangent blows up, so 1 is used.
        if (a > 90) {
          FObliqueX = -1;
          a = 180 - a;
        } else {
          FObliqueX = 1;
        }
        const double rad = a * M_PI / 180.0;
        FObliqueY = std::cos(rad) < 0.01 ? 1.0 : std::tan(rad);
      }
      FZoomScale = options->Zoom() * 0.01;
      FTextFollowsZoom = options->ZoomText();
    }
    UpdateRotationTerms();
  }
  if (FBufferOn) {
    const int w = rect.Right - rect.Left, h = rect.Bottom - rect.Top;
    if (!FBufferBitmap) FBufferBitmap = std::make_unique<TBitmap>();
    // The buffer holds what the target shows of the pass, from its top left:
    // a chart far larger than its target costs no more than the target.
    long long shownW = w, shownH = h;
    // Device sizes can be compared with the rectangle just when one logical unit is one pixel. A
    // 5000 wide chart at x = 100 on an 800 wide target then needs 700 columns; a chart wholly
    // beyond the target gives 0.
    if (target && target->GetMapMode() == MM_TEXT && target->DeviceWidth() > 0 && target->DeviceHeight() > 0) {
      const TPoint at = target->LPtoDP(rect.TopLeft());
      shownW = std::min<long long>(w, std::max<long long>(0, static_cast<long long>(target->DeviceWidth()) - at.X));
      shownH = std::min<long long>(h, std::max<long long>(0, static_cast<long long>(target->DeviceHeight()) - at.Y));
    }
    const TSize held = HeldSurfaceSize(shownW, shownH);
    FBufferBitmap->SetSize(held.cx, held.cy);
    TCanvas* c = FBufferBitmap->Canvas();
    // Drawing into the buffer must not call handlers left on its canvas.
    c->OnChange = nullptr;
    c->OnChanging = nullptr;
    c->SelectClipRgn(nullptr);  // the buffer is ours: no clip left over from an earlier pass
    AttachCanvas(c);
    // The full size is returned even if the buffer is smaller, so the layout does not change; what
    // lies beyond the bitmap is simply cut off.
    return {0, 0, w, h};
  }
  AttachCanvas(target);
  return rect;
}

// Brings the buffer to the target at the place of the pass and marks it as current, which lets
// ShowKeptPicture reuse it. The canvas is then bound to rebind, where null means the null canvas.
void TGrafCanvas3D::FinishDrawing(TCanvas* target, TCanvas* rebind, const TRect& rect) {
  if (FBufferOn && FBufferBitmap) {
    CopyBufferTo(rect.Left, rect.Top, target);
    FBufferDirty = false;
  }
  AttachCanvas(rebind);
}

// Shows the last picture again without drawing, if it is buffered, up to date and of exactly the
// size asked for. A buffer cut down to its target fails the size test, so that chart is drawn
// anew.
bool TGrafCanvas3D::ShowKeptPicture(TCanvas* target, TCanvas* rebind, const TRect& rect) {
  if (!FBufferOn || !FBufferBitmap || FBufferDirty || FBufferBitmap->Width() != rect.Right - rect.Left ||
      FBufferBitmap->Height() != rect.Bottom - rect.Top)
    return false;
  FinishDrawing(target, rebind, rect);
  return true;
}

// Returns false when the caller has to draw; otherwise copies the buffer to the top left of the
// bound canvas.
bool TGrafCanvas3D::RepaintFromBuffer() {
  if (FBufferDirty || !FBufferBitmap) return false;
  CopyBufferTo(0, 0, FBoundCanvas);
  return true;
}

// ---------------------------------------------------------------------------
// TGrafCanvas3D: 2D primitives

void TGrafCanvas3D::Arc2D(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
  FBoundCanvas->Arc(x1, y1, x2, y2, x3, y3, x4, y4);
}

void TGrafCanvas3D::Pie2D(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
  FBoundCanvas->Pie(x1, y1, x2, y2, x3, y3, x4, y4);
}

void TGrafCanvas3D::Ellipse(int x1, int y1, int x2, int y2) { FBoundCanvas->Ellipse(x1, y1, x2, y2); }

// Pulling the far edges in does not alter the part that lies within the limit.
void TGrafCanvas3D::FillRect(const TRect& rect) {
  FBoundCanvas->FillRect(
      {ClampCoord(rect.Left), ClampCoord(rect.Top), ClampCoord(rect.Right), ClampCoord(rect.Bottom)});
}

void TGrafCanvas3D::Rectangle(int x0, int y0, int x1, int y1) {
  FBoundCanvas->Rectangle(ClampCoord(x0), ClampCoord(y0), ClampCoord(x1), ClampCoord(y1));
}

void TGrafCanvas3D::RoundRect(int x0, int y0, int x1, int y1, int cornerWidth, int cornerHeight) {
  FBoundCanvas->RoundRect(x0, y0, x1, y1, cornerWidth, cornerHeight);
}

void TGrafCanvas3D::MovePenTo(int x, int y) { FBoundCanvas->MoveTo(x, y); }

void TGrafCanvas3D::LineTo(int x, int y) {
  // The device's pen position is the start, so drawing that moved the pen directly on the bound
  // canvas is respected.
  TPoint from = FBoundCanvas->PenPos();
  if (InRange(from.X, from.Y) && InRange(x, y)) FBoundCanvas->LineTo(x, y);
  else DeviceLine(FBoundCanvas, from.X, from.Y, x, y);
}

void TGrafCanvas3D::LineFromTo(int x0, int y0, int x1, int y1) { DeviceLine(FBoundCanvas, x0, y0, x1, y1); }
void TGrafCanvas3D::HorizontalLine(int x0, int x1, int y) { DeviceLine(FBoundCanvas, x0, y, x1, y); }
void TGrafCanvas3D::VerticalLine(int x, int y0, int y1) { DeviceLine(FBoundCanvas, x, y0, x, y1); }

void TGrafCanvas3D::Polyline(std::span<const TPoint> points) {
  if (points.empty()) return;
  if (AllInRange(points)) {
    FBoundCanvas->Polyline(points.data(), static_cast<int>(points.size()));
    return;
  }
  // One point out of range sends the whole line through here segment by segment, each clipped on
  // its own, so the parts within the limit keep their true slope.
  for (size_t i = 1; i < points.size(); ++i)
    DeviceLine(FBoundCanvas, points[i - 1].X, points[i - 1].Y, points[i].X, points[i].Y);
}

void TGrafCanvas3D::Polygon(std::span<const TPoint> points) {
  if (points.empty()) return;
  DevicePolygon(FBoundCanvas, points);
}

void TGrafCanvas3D::DrawGraphic(int x, int y, TGraphic* graphic) {
  if (!graphic || graphic->Empty()) return;
  FBoundCanvas->Draw(x, y, graphic);
}

void TGrafCanvas3D::StretchDraw(const TRect& rect, TGraphic* graphic) {
  if (!graphic) return;
  FBoundCanvas->StretchDraw(rect, graphic);
}

// Builds one closed path: outer arc, line inwards, inner arc back, line outwards. Angles are in
// radians and y is subtracted because device rows grow downwards. The percentage is the hole's
// share of the radius: 80 with 50 percent leaves a hole of radius 40.
void TGrafCanvas3D::Donut(int xc, int yc, int xr, int yr, double startAngle, double endAngle, double percent) {
  auto outer = [&](double a) {
    return TPoint{xc + GrcanvasRoundInt(xr * std::cos(a)), yc - GrcanvasRoundInt(yr * std::sin(a))};
  };
  const double rxi = xr * percent * 0.01, ryi = yr * percent * 0.01;
  auto inner = [&](double a) {
    return TPoint{xc + GrcanvasRoundInt(rxi * std::cos(a)), yc - GrcanvasRoundInt(ryi * std::sin(a))};
  };
  const TPoint ps = outer(startAngle), pe = outer(endAngle);
  const TPoint qs = inner(startAngle), qe = inner(endAngle);
  TCanvas* c = FBoundCanvas;
  c->BeginPath();
  c->MoveTo(ps.X, ps.Y);
  c->ArcTo(xc - xr, yc - yr, xc + xr, yc + yr, ps.X, ps.Y, pe.X, pe.Y);
  c->LineTo(qe.X, qe.Y);
  // When both inner points round to the same pixel, as they do at 0 percent, the arc is skipped:
  // equal ends would make ArcTo trace a whole ellipse.
  if (!(qe == qs)) {
    const int irx = GrcanvasRoundInt(rxi), iry = GrcanvasRoundInt(ryi);
    // The inner arc runs from the end angle back to the start, against the outer one, and the
    // direction is put back afterwards for later arcs.
    c->SetArcDirection(AD_CLOCKWISE);
    c->ArcTo(xc - irx, yc - iry, xc + irx, yc + iry, qe.X, qe.Y, qs.X, qs.Y);
    c->SetArcDirection(AD_COUNTERCLOCKWISE);
  }
  c->LineTo(ps.X, ps.Y);
  c->EndPath();
  c->StrokeAndFillPath();
}

// ---------------------------------------------------------------------------
// Text

TRect TextBoundsAt(TGrafCanvas* canvas, int x, int y, const std::string& text) {
  // Both measures include the shadow of the current font, so the bounds cover it too.
  const int w = canvas->TextWidth(text), h = canvas->TextHeight(text);
  unsigned a = canvas->GetTextAlignment();
  // TA_BOTTOM (8) places the text vertically; only the low bits say left,
  // right or centre.
  if (a > 7) a -= 8;
  // Bottom-aligned centred text has 8 + 6 = 14 and arrives here as 6, TA_CENTER.
  TRect r;
  if (a == TA_RIGHT) {
    r.Left = x - w;
    r.Right = x;
  } else if (a == TA_CENTER) {
    r.Left = x - w / 2;
    r.Right = x + w / 2;
  } else {
    r.Left = x;
    r.Right = x + w;
  }
  r.Top = y;
  r.Bottom = y + h;
  return r;
}

// Draws the shadow first and the text over it. Positive offsets move the shadow, negative ones
// move the text instead, so the pair stays right of x and below y. With offsets -3 and 2 at (10,
// 20) the shadow goes to (10, 22) and the text to (13, 20).
void TGrafCanvas3D::TextOut(int x, int y, const std::string& text) {
  TGrafFont* f = FCurrentFont;
  if (f && f->HasShadow() && (f->Shadow()->HorizSize() != 0 || f->Shadow()->VertSize() != 0)) {
    TGrafShadow* s = f->Shadow();
    const int h = s->HorizSize(), v = s->VertSize();
    int sx = x, sy = y;
    if (h > 0) sx = x + h;
    else if (h < 0) x -= h;
    if (v > 0) sy = y + v;
    else if (v < 0) y -= v;
    std::unique_ptr<TGrafBlend> blend;
    // Just the shadow is blended: the blend is ended before the text itself is drawn.
    if (s->Transparency() > 0) blend = BeginBlending(TextBoundsAt(this, sx, sy, text), s->Transparency());
    FBoundCanvas->SetTextColor(static_cast<TColor>(ColorToRGB(s->Color())));
    FBoundCanvas->TextOut(sx, sy, text);
    if (blend) EndBlending(std::move(blend));
  }
  // The shadow, or a pattern brush applied earlier, may have left another text colour on the
  // device.
  FBoundCanvas->SetTextColor(static_cast<TColor>(ColorToRGB(FCanvasFont->Color())));
  if (f && ((f->HasOutLine() && f->OutLine()->Visible()) || (f->HasGradient() && f->Gradient()->Visible()))) {
    TextEffects(x, y, text);
    return;
  }
  FBoundCanvas->TextOut(x, y, text);
}

// Draws the text as a path, filled with a gradient, outlined, or both. TextOut calls it with a
// current font that has at least one of them visible.
void TGrafCanvas3D::TextEffects(int x, int y, const std::string& text) {
  TGrafFont* f = FCurrentFont;
  const bool outline = f->HasOutLine() && f->OutLine()->Visible();
  const bool gradient = f->HasGradient() && f->Gradient()->Visible();
  TCanvas* c = FBoundCanvas;
  if (outline) ApplyPenWithColor(f->OutLine(), f->OutLine()->Color());
  else FCanvasPen->SetStyle(psClear);
  const TColor fontColor = FCanvasFont->Color();
  FCanvasBrush->SetColor(fontColor);
  FCanvasBrush->SetStyle(bsSolid);
  SetBackgroundMode(TRANSPARENT);
  c->BeginPath();
  // Between BeginPath and EndPath the text adds its outlines to the path instead of painting.
  c->TextOut(x, y, text);
  c->EndPath();
  if (gradient) {
    TGrafFontGradient* g = f->Gradient();
    // Widening turns the path into the area the pen would stroke, so the gradient colours the
    // letters' outline and not their inside.
    if (g->Outline()) c->WidenPath();
    // The text path becomes the clip, saved and removed like any clip.
    if (HRGN path = c->PathToRegion()) {
      CaptureClipRegion(path);
      try {
        g->DrawInRect(this, TextBoundsAt(this, x, y, text), 0);
      } catch (...) {
        RemoveClipRegion();
        throw;
      }
      RemoveClipRegion();
    }
    if (g->Outline()) return;
    if (outline) {
      // Turning the path into a region used it up, so it is built again for the stroke; the clear
      // brush then keeps the gradient fill from being painted over.
      c->BeginPath();
      c->TextOut(x, y, text);
      c->EndPath();
      FCanvasBrush->SetStyle(bsClear);
    }
  }
  if (!outline) return;
  // A font colour of clNone gives hollow letters, with the outline alone.
  if (fontColor == clNone) c->StrokePath();
  else c->StrokeAndFillPath();
}

// Turns the text through the font's orientation and draws it with TextOut, so shadow and effects
// still apply. The font is put back even if drawing throws; the brush stays clear.
void TGrafCanvas3D::RotateLabel(int x, int y, const std::string& text, double angle) {
  // Above 360 the angle comes down by whole turns into (0, 360]; at once, so
  // a huge angle takes no time, and an angle with no value draws upright.
  if (!std::isfinite(angle)) angle = 0;
  else if (angle > 360) {
    // 725 becomes 5, and 720 becomes 360 rather than 0.
    angle = std::fmod(angle, 360.0);
    if (angle == 0) angle = 360;
  }
  FCanvasBrush->SetStyle(bsClear);
  TFont saved;
  saved.Assign(FCanvasFont);
  // Orientation is in tenths of a degree.
  FCanvasFont->SetOrientation(GrcanvasRoundInt(angle * 10));
  FCanvasFont->SetQuality(FontOutputQuality);
  if (FTextFollowsZoom && FZoomScale != 1.0) {
    // Size 8 at a zoom of 1.5 gives 12 points, which at 96 pixels an inch is a height of -16. The
    // size does not drop below 1, however far the view is zoomed out.
    const int s = std::max(1, GrcanvasRoundInt(FCanvasFont->Size() * FZoomScale));
    // A negative height asks for the character height (72 points an inch), not
    // the cell's.
    FCanvasFont->SetHeight(-GrcanvasRoundInt(s * FCanvasFont->PixelsPerInch() / 72.0));
  }
  try {
    TextOut(x, y, text);
  } catch (...) {
    FCanvasFont->Assign(&saved);
    throw;
  }
  FCanvasFont->Assign(&saved);
}

// ---------------------------------------------------------------------------
// Clipping

void TGrafCanvas3D::ClipToRect(const TRect& rect) {
  TRect d = RectToDevice(rect);
  CaptureClipRegion(CreateRectRgn(d.Left, d.Top, d.Right, d.Bottom));
}

// Clips to the inside of the chart box. In a flat pass the rectangle gives up one pixel at the
// left, top and bottom: {10, 10, 110, 60} becomes {11, 11, 110, 59}.
void TGrafCanvas3D::ClipCube(const TRect& rect, int z0, int z1) {
  if (!FIs3DPass) {
    ClipToRect({rect.Left + 1, rect.Top + 1, rect.Right, rect.Bottom - 1});
    return;
  }
  const int L = rect.Left, T = rect.Top, R = rect.Right, B = rect.Bottom;
  // All eight corners are projected, because which of them form the silhouette depends on the
  // view; the hull keeps those and drops the inner ones.
  TPointArray p = {ProjectXYZ(L, B, z0), ProjectXYZ(L, B, z1), ProjectXYZ(L, T, z1), ProjectXYZ(R, T, z1),
                   ProjectXYZ(R, T, z0), ProjectXYZ(R, B, z0), ProjectXYZ(L, T, z0), ProjectXYZ(R, B, z1)};
  ReduceToConvexHull(p);
  ClipToPolygon(p);
}

// ---------------------------------------------------------------------------
// Gradient fill

namespace {

// The colour of step k, from c0 at 0 to c1 at n, so n must not be 0. A balance of 50 is a straight
// mix: a channel going from 0 to 255 has 85 at step 1 of 3. Other balances go through
// BalanceCurve.
TColor ColourAt(TColorRef c0, TColorRef c1, int k, int n, int balance) {
  if (balance == 50) {
    // A step count can be as large as the device is wide: the product is wider than int.
    auto mix = [k, n](int a, int b) { return a + static_cast<int>(static_cast<long long>(k) * (b - a) / n); };
    return static_cast<TColor>(
        RGB(mix(GetRValue(c0), GetRValue(c1)), mix(GetGValue(c0), GetGValue(c1)), mix(GetBValue(c0), GetBValue(c1))));
  }
  return BalanceCurve(static_cast<TColor>(c0), static_cast<TColor>(c1), k, n, balance);
}

}  // namespace

// Radial and diagonal fills are handed on; the remaining directions are painted here as solid
// bands, frames or corner steps. Opposite directions share one routine and differ by exchanging
// the colours beforehand.
void TGrafCanvas3D::GradientFill(const TRect& rect, TColor startColor, TColor endColor, TGradientDirection direction,
                                 int balance) {
  const TRect r = NormalizeRect(rect);
  if (direction == gdRadial) {
    TCustomGrafGradient g;
    g.SetDirection(gdRadial);
    g.SetStartColor(startColor);
    g.SetEndColor(endColor);
    g.DrawInRect(this, r, 0);
    return;
  }
  TColor first = startColor, second = endColor;
  if (direction != gdTopBottom && direction != gdLeftRight && direction != gdDiagonalUp && direction != gdDiagonalDown)
    std::swap(first, second);
  const TColorRef c0 = ColorToRGB(first), c1 = ColorToRGB(second);

  if (direction == gdDiagonalUp || direction == gdDiagonalDown) {
    DiagonalFill(r, static_cast<TColor>(c0), static_cast<TColor>(c1), direction == gdDiagonalDown, balance);
    return;
  }

  // Bands are filled with copies of a solid brush; the caller's brush and
  // background state come back afterwards.
  TBrush savedBrush;
  savedBrush.Assign(FCanvasBrush);
  const TColor savedBk = FBoundCanvas->GetBkColor();
  const int savedMode = FBoundCanvas->GetBkMode();
  TCanvas* c = FBoundCanvas;
  bool started = false;
  TColor current = clNone;
  auto fill = [&](TColor colour, int l, int t, int rr, int b) {
    // The brush is touched just when the colour changes; the flag makes the first fill set it
    // whatever its colour is.
    if (!started || colour != current) {
      c->Brush()->SetStyle(bsSolid);
      c->Brush()->SetColor(colour);
      current = colour;
      started = true;
    }
    c->FillRect({l, t, rr, b});
  };
  // The fills of the steps that meet the clip are drawn, the others (all
  // outside the device) left out: a gradient far larger than the device
  // costs no more than the device.
  const TRect clip = c->ClipRect();
  try {
    const int L = r.Left, T = r.Top, R = r.Right, B = r.Bottom;
    const int W = R - L, H = B - T;
    switch (direction) {
      case gdTopBottom:
      case gdBottomTop:
      case gdLeftRight:
      case gdRightLeft: {
        const bool vertical = direction == gdTopBottom || direction == gdBottomTop;
        const int a = vertical ? H : W;
        // At most 256 bands: an 8-bit channel has no more distinct steps.
        const int m = std::min(a, 256);
        const int n = m - 1;
        // A side of 0 or 1 pixel leaves no step to divide by, so nothing is painted.
        if (n <= 0) break;
        for (int k = 0; k < m; ++k) {
          // Each band ends where the next begins. For 1000 rows the first bands are 0 to 3 and 3
          // to 7, so the rounding is spread out and the last one ends at exactly 1000.
          const int from = static_cast<int>(static_cast<int64_t>(a) * k / m);
          const int to = static_cast<int>(static_cast<int64_t>(a) * (k + 1) / m);
          const TColor colour = ColourAt(c0, c1, k, n, balance);
          // Bands count from the bottom or the right edge, so the first colour after the exchange
          // above lies there.
          if (vertical) fill(colour, L, B - to, R, B - from);
          else fill(colour, R - to, T, R - from, B);
        }
        break;
      }
      case gdFromCenter: {
        // The most steps both insets can take together; b + cc is the colour index and reaches the
        // second colour at the centre.
        const int n = std::max(W / 2 + H / 2, 1);
        // Frames from the rim inwards; while one holds the whole clip inside
        // its edges it shows nothing, and once one misses the clip so do
        // all within it.
        const int64_t hidden = std::max<int64_t>(0, std::min({int64_t{clip.Left} - L, int64_t{R} - clip.Right,
                                                              int64_t{clip.Top} - T, int64_t{B} - clip.Bottom}));
        // Starts at the first frame that can show. If the clip lies 100 pixels or more inside
        // every edge, the first 100 frames are passed over and the colour index starts at 200.
        int b = static_cast<int>(std::min<int64_t>(hidden, H / 2)),
            cc = static_cast<int>(std::min<int64_t>(hidden, W / 2));
        for (;;) {
          if (L + cc >= clip.Right || R - cc <= clip.Left || T + b >= clip.Bottom || B - b <= clip.Top) break;
          const TColor colour = ColourAt(c0, c1, std::min(b + cc, n), n, balance);
          const int rows = H - 2 * b, cols = W - 2 * cc;
          if (rows > 0) {
            fill(colour, L + cc, T + b, L + cc + 1, T + b + rows);
            fill(colour, R - cc - 1, T + b, R - cc, T + b + rows);
          }
          if (cols > 0) {
            fill(colour, L + cc, T + b, L + cc + cols, T + b + 1);
            fill(colour, L + cc, B - b - 1, L + cc + cols, B - b);
          }
          bool grew = false;
          // Each inset stops at its own half, so in an oblong the shorter one halts while the
          // longer goes on. The loop ends when neither can grow.
          if (b < H / 2) {
            ++b;
            grew = true;
          }
          if (cc < W / 2) {
            ++cc;
            grew = true;
          }
          if (!grew) break;
        }
        break;
      }
      case gdFromTopLeft:
      case gdFromBottomLeft: {
        const bool top = direction == gdFromTopLeft;
        const int n = std::max(W + H, 1);
        // Step k draws the column k in from the left and the row k in from
        // the top (bottom): only the steps whose column or row meets the
        // clip are drawn. Past the last column (a rectangle taller than it
        // is wide) every step draws the column at the right edge again,
        // longer: the last one leaves what shows there.
        const int64_t steps = std::max(W, H);
        const int64_t rowFrom = top ? int64_t{clip.Top} - T - 1 : int64_t{B} - clip.Bottom - 1;
        const int64_t rowTo = top ? int64_t{clip.Bottom} - T : int64_t{B} - clip.Top;
        const bool rightEdge = W < H && R >= clip.Left && R < clip.Right;
        const int64_t ranges[3][2] = {{std::max<int64_t>(0, int64_t{clip.Left} - L), int64_t{clip.Right} - L},
                                      {std::max<int64_t>(0, rowFrom), rowTo},
                                      {rightEdge ? steps - 1 : steps, steps}};
        // The first step at or after from that lies in one of the ranges, or steps if there is
        // none. With ranges 0 to 10, 50 to 60 and 99 to 100, next(10) gives 50 and next(60) gives
        // 99.
        auto next = [&](int64_t from) {
          int64_t best = steps;
          for (const auto& range : ranges) {
            const int64_t at = std::max(from, range[0]);
            if (at < range[1]) best = std::min(best, at);
          }
          return best;
        };
        for (int64_t k = next(0); k < steps; k = next(k + 1)) {
          // Column and row advance together until each reaches its side's length and stays there.
          const int i = static_cast<int>(std::min<int64_t>(k, W)), j = static_cast<int>(std::min<int64_t>(k, H));
          const int y = top ? T + j : B - j;
          const TColor colour = ColourAt(c0, c1, std::min(i + j, n), n, balance);
          if (top) fill(colour, L + i, T, L + i + 1, y);
          else fill(colour, L + i, y, L + i + 1, B);
          if (j < H) {
            if (top) fill(colour, L, y, L + i + 1, y + 1);
            else fill(colour, L, y - 1, L + i + 1, y);
          }
        }
        break;
      }
      default: break;
    }
  } catch (...) {
    // The same three restores as after a normal end, so an exception leaves the caller's brush and
    // background unchanged.
    c->Brush()->Assign(&savedBrush);
    c->SetBkColor(savedBk);
    c->SetBkMode(savedMode);
    throw;
  }
  c->Brush()->Assign(&savedBrush);
  c->SetBkColor(savedBk);
  c->SetBkMode(savedMode);
}

// Paints the rectangle with one-pixel diagonal lines, one for each step. It uses the pen, not the
// brush, and puts the pen back at the end.
void TGrafCanvas3D::DiagonalFill(const TRect& rect, TColor c0, TColor c1, bool down, int balance) {
  TCanvas* c = FBoundCanvas;
  TPen savedPen;
  savedPen.Assign(c->Pen());
  c->Pen()->SetWidth(1);
  c->Pen()->SetStyle(psSolid);
  // Any other mix mode would combine the lines with what is already on the surface.
  c->Pen()->SetMode(pmCopy);
  // Lines leave out their end point, so each sweep starts one row outside
  // the rectangle (below it going up, above it going down): every pixel of
  // the rectangle is covered and none outside.
  const int L = rect.Left, R = rect.Right;
  const int T = down ? rect.Top - 1 : rect.Top;
  const int B = down ? rect.Bottom - 1 : rect.Bottom;
  const int64_t W = int64_t{R} - L, H = int64_t{B} - T;
  const int64_t N = W + H;
  // Diagonal lines walk W + H steps; their colours are spread over at most
  // 256 levels, as for the straight bands.
  const int64_t n = std::clamp<int64_t>(N - 1, 1, 255);
  // Line m holds the pixels whose x + y (down) or x - y (up) is one number,
  // one more each step: only the lines that meet the clip are drawn, so a
  // gradient far larger than the device costs no more than the device.
  const TRect clip = c->ClipRect();
  // The bounds are slightly wider than the clip needs. Going down with L = T = 0 and a clip
  // starting at (100, 50), from is 148; that line has x + y = 149, one short of the clip's first
  // pixel.
  const int64_t from = down ? int64_t{clip.Left} + clip.Top - L - T - 2 : int64_t{clip.Left} - clip.Bottom - L + B;
  const int64_t to = down ? int64_t{clip.Right} + clip.Bottom - L - T : int64_t{clip.Right} - clip.Top - L + B + 1;
  for (int64_t k = std::max<int64_t>(0, from); k < std::min(N, to + 1); ++k) {
    c->Pen()->SetColor(
        ColourAt(ColorToRGB(c0), ColorToRGB(c1), static_cast<int>(n * k / N), static_cast<int>(n), balance));
    // Where the ends are after m steps: one runs along the left edge, then
    // the bottom (top); the other along the top (bottom), then the right.
    const int64_t m = down ? k + 1 : k;
    // Splits a walk round a corner: up to side steps on the first edge, the remainder on the
    // second, no further than its length. Five steps with a side of 3 and then 4 give 3 and 2.
    const auto along = [](int64_t steps, int64_t side, int64_t then) {
      return std::pair<int64_t, int64_t>(std::min(steps, side), std::min(std::max<int64_t>(0, steps - side), then));
    };
    const auto [rows, across] = along(m, H, W);   // the first end: rows, then columns
    const auto [columns, rise] = along(m, W, H);  // the second end: columns, then rows
    const TPoint a{static_cast<int>(L + across), static_cast<int>(down ? T + rows : B - rows)};
    const TPoint b{static_cast<int>(L + columns), static_cast<int>(down ? T + rise : B - rise)};
    c->MoveTo(a.X, a.Y);
    // The end left out lies in the extra row or in the column just past the right edge, so nothing
    // is lost inside the rectangle.
    c->LineTo(b.X, b.Y);
  }
  c->Pen()->Assign(&savedPen);
}
