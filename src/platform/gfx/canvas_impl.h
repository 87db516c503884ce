// The insides of the canvas and of raster pictures, shared by the .cpp files
// of the drawing layer (Qt types; never included by other subsystems).
#pragma once

#include <QGlyphRun>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QTransform>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "platform/gfx/bitmap.h"
#include "platform/gfx/graphics.h"
#include "platform/gfx/metakinds.h"
#include "platform/rtl/positions.h"

// A region's pixels, behind TRegion.
struct TRegionData {
  QRegion Region;  // device pixels
};

// A region row by row over the rows of a device (inclusive pixel
// coordinates), for loops that test many pixels: QRegion::contains scans the
// rectangles, and the clip of a slanted polygon has one rectangle per row.
// Here a pixel's row is found by index; its outer edges decide, and only a
// row of several spans needs a look at them.
class TRegionRows {
public:
  // A run of pixels [Left, Right] of one row, and a row's spans.
  struct TSpan {
    int Left, Right;  // inclusive
  };
  // A row: its outer edges and where its spans are in FSpans.
  struct TRow {
    int Left, Right;  // the first span's left, the last one's right (none: 0, -1)
    int First, Last;  // spans [First, Last), left to right, disjoint and not touching
  };

  // The rows 0 .. height - 1 of the region.
  TRegionRows(const QRegion& region, int height);

  // The rows the region was made over, and whether it has no pixel.
  int Height() const { return FHeight; }
  bool Empty() const { return FRows.empty(); }
  bool Single() const { return FSingle; }  // one rectangle: the bounds say it all
  // The box of the region's pixels (inclusive; empty: Left() > Right()).
  int Left() const { return FLeft; }
  int Top() const { return FTop; }
  int Right() const { return FRight; }
  int Bottom() const { return FBottom; }
  const TRow& Row(int y) const { return At(FRows, y - FTop); }  // Top() <= y <= Bottom()
  // [l, r] lies in one span of the row.
  bool InSpans(const TRow& row, int l, int r) const;
  // Every pixel of [l, r] x [t, b] is in the region (t, b in Top() .. Bottom()).
  bool ContainsRect(int l, int t, int r, int b) const;

private:
  std::vector<TRow> FRows;  // rows FTop .. FBottom
  std::vector<TSpan> FSpans;
  int FHeight = 0;
  int FLeft = 0, FTop = 0, FRight = -1, FBottom = -1;
  bool FSingle = false;
};

// Pixels of a raster picture. Img holds the pixels in the storage format of
// Format; while a canvas paints, indexed and monochrome pictures are held as
// RGB32 and converted back when their rows are asked for.
struct TRasterData {
  // The pixels, and the format the bitmap keeps them in.
  QImage Img;
  TPixelFormat Format = pfDevice;
  TCanvas* Canvas = nullptr;     // the bitmap's canvas, when it has one
  std::vector<uint8_t> Packed4;  // pf4bit rows as ScanLine hands them out
  bool Packed4Valid = false;     // Packed4 holds Img's rows as they are now
  // A store of Img's size and format to paint the next picture in, kept when
  // Img was handed over to another bitmap and is shared with it.
  QImage Spare;
  // The size asked of a picture with no pixels yet (a width while the height
  // is still 0, or the reverse): the pixels come when both are above 0.
  int EmptyW = 0, EmptyH = 0;

  // The QImage format a pixel format is stored in.
  static QImage::Format StorageFormat(TPixelFormat f);
  // Before a canvas paints: a format QPainter and the rasteriser can draw on.
  QImage* PaintImage();
  // Before rows are read or written: the storage format again.
  void EnsureStorage();
  void FlushCanvas();
  void Resize(int w, int h);
  // Every pixel is about to be painted over: a store shared with another
  // bitmap is let go (the spare one taken instead) rather than copied.
  void WillCoverAll();
};

// One recorded state of a metafile canvas.
struct TMetaState {
  // The pen, brush and font as selected (a brush's pattern shared with the
  // state before while it is the same picture), then the device state as
  // TCanvasImpl::TState holds it; the clip in device pixels.
  TPenHandle Pen;
  int PenMode = 0;
  TColor BrushColor = clWhite;
  TBrushStyle BrushStyle = bsSolid;
  std::shared_ptr<QImage> BrushPattern;
  bool BrushPatternMono = false;
  std::string FontName;
  int FontHeight = 0;
  uint32_t FontStyle = 0;
  TFontCharset FontCharset = DEFAULT_CHARSET;
  int FontOrientation = 0;
  TFontQuality FontQuality = fqDefault;
  TFontPitch FontPitch = fpDefault;
  TColor BkColor = clWhite;
  int BkMode = OPAQUE;
  TColor TextColor = clBlack;
  unsigned TextAlign = 0;
  int Rop2 = R2_COPYPEN;
  int PolyFill = ALTERNATE;
  int CharExtra = 0;
  int ArcDir = AD_COUNTERCLOCKWISE;
  int MapMode = MM_TEXT;
  TPoint WinOrg, VpOrg;
  TSize WinExt{1, 1}, VpExt{1, 1};
  bool HasClip = false;
  QRegion Clip;
  bool operator==(const TMetaState& o) const;
};

// One drawing call a metafile canvas kept: its kind (written and played by the
// kind's row, canvas_records.h), its arguments and the state it was drawn in,
// shared with the records before while it is the same.
struct TMetaRecord {
  TMetaOp Op;                               // its kind
  std::vector<int> A;                       // integer arguments
  std::vector<TPoint> Pts;                  // points (logical)
  std::vector<int> Counts;                  // polygon counts; for moPath: per figure count, negative = closed
  std::string Text;                         // a text's UTF-8
  std::shared_ptr<const TMetaState> State;  // never nil
  std::shared_ptr<QImage> Image;            // a picture's own copy
  TPoint Pos;                               // pen position before the operation
};

// A metafile's contents: the records a canvas kept and its size in
// pixels, or what a file held.
struct TMetafileData {
  std::vector<TMetaRecord> Records;  // in the order drawn
  int Width = 0, Height = 0;         // the picture's size in pixels
  // A metafile read from a file: its bytes (written back as they were) and
  // their drawing as SVG (emfreader.cpp).
  std::shared_ptr<const std::string> Emf;
  std::shared_ptr<const QByteArray> Svg;
};
// Reads an enhanced metafile's bytes into data (records cleared); raises
// EInvalidGraphic for anything else.
void GfxReadEmf(TStream& stream, TMetafileData& data);
// Draws a metafile that was read into the rectangle of the canvas.
void GfxDrawReadMetafile(const TMetafileData& data, TCanvas* canvas, const TRect& rect);

// A font as the canvases measure it: its metrics, and an id that names it in
// the table of text widths (textcache.cpp). Equal fonts share one face.
struct TFontFace {
  uint64_t Id = 0;  // one per face, never 0
  // The font, and its metrics in pixels of the screen.
  QFont Font;
  int Ascent = 0, Descent = 0, Leading = 0;
};
// The one face of a font (made once, then shared).
std::shared_ptr<const TFontFace> GfxFontFace(const QFont& font);
// The advance of a text in the face's font, measured once and kept.
int GfxTextWidth(const TFontFace& face, const std::string& text);
// Texts longer than this are measured and shaped each time.
constexpr std::size_t GfxMaxKeptTextBytes = 256;
// The glyphs of a text shaped once for a device and kept: drawn at (x, y -
// Ascent) they give the pixels QPainter::drawText gives at (x, y) on that
// device, for a font without lines (underline, strike-out) and a painter
// that only moves (drawText places glyphs otherwise when turning or
// scaling). False when the text is not kept (yet): draw it with drawText.
struct TTextGlyphs {
  // The glyphs, placed from the text's top left; the ascent that puts them there.
  QList<QGlyphRun> Runs;
  qreal Ascent = 0;
};
// The glyphs of text in face for device: false, with glyphs untouched, while
// the text is not kept (too long, or not yet).
bool GfxTextGlyphs(const TFontFace& face, const std::string& text, QPaintDevice* device, Qt::LayoutDirection direction,
                   TTextGlyphs& glyphs);
// A kept text drawn over one colour, as pixels: drawing its glyphs at
// (x, y - Ascent) of an opaque image whose pixels in Touch + (x, y) all hold
// Background leaves there the pixels Pixels holds and changes no other one.
// Made once per face, text, device resolution, hints and colours (the
// glyphs come from GfxTextGlyphs); false when the text is not kept so.
struct TTextPixels {
  QRect Touch;    // relative to the point the text is drawn at
  QImage Pixels;  // the pixels of Touch
};
// Background is asked, with Touch, for the one colour under it there (false:
// not one colour; nothing is then made).
bool GfxTextPixels(const TFontFace& face, const std::string& text, const TTextGlyphs& glyphs, const QImage& device,
                   QPainter::RenderHints hints, Qt::LayoutDirection direction, QRgb colour,
                   const std::function<bool(const QRect& touch, QRgb& background)>& background, TTextPixels& pixels);

// The figure of a call that a path does not take (FillRect, the pictures):
// it is recorded or drawn while a path is open too.
struct TNoFigure {};
inline constexpr TNoFigure NoFigure{};

// The pen, brush and font SaveDC keeps, given back by RestoreDC.
struct TSavedDC {
  // Copies, selected again by RestoreDC.
  TPen Pen;
  TBrush Brush;
  TFont Font;
};

// The insides of a TCanvas: its target, the device state, the open path and
// the pen, brush and font as realised for Qt. Drawing calls reach it through
// Route (one per call) and FigureOr.
struct TCanvasImpl {
  // Bound to nothing; the painter it opened is ended on destruction.
  explicit TCanvasImpl(TCanvas* owner);
  ~TCanvasImpl();

  TCanvas* Owner;  // the canvas whose insides these are
  // ---- Target ----
  TCanvasKind Kind = ckNone;
  QImage* ExtImage = nullptr;      // an image owned by someone else
  TRasterData* Bitmap = nullptr;   // or a bitmap's pixels
  QPaintDevice* Device = nullptr;  // printer / pdf
  QPainter* ExtPainter = nullptr;  // the printer's painter
  TMetafileData* Recorder = nullptr;
  int Dpi = ScreenPixelsPerInch;
  int RecWidth = 0, RecHeight = 0;

  std::unique_ptr<QPainter> OwnPainter;  // the painter Painter() opened on the target
  // Called whenever a caller's image (a window's surface) is reached for
  // drawing or reading: the window then shows its surface again.
  std::function<void()> OnSurfaceUse;
  std::function<QSize()> SurfaceSize;  // the size of a bound image not made yet

  // ---- Device state ----
  struct TState {
    // The state the device calls set (Set...) and SaveDC keeps; the clip in
    // device pixels, the pen position in logical units.
    TColor BkColor = clWhite;
    int BkMode = OPAQUE;
    TColor TextColor = clBlack;
    unsigned TextAlign = 0;
    int Rop2 = R2_COPYPEN;
    int PolyFill = ALTERNATE;
    int CharExtra = 0;
    int ArcDir = AD_COUNTERCLOCKWISE;
    int MapMode = MM_TEXT;
    TPoint WinOrg, VpOrg;
    TSize WinExt{1, 1}, VpExt{1, 1};
    bool HasClip = false;
    QRegion Clip;                        // device pixels
    TPoint BrushOrg;                     // where hatches and patterns start, device pixels
    TPoint Pos;                          // logical
    std::optional<TColor> DCBrushColor;  // SetDCBrushColor's colour until the brush changes
  } S;
  // One SaveDC: the state and the pen, brush and font selected then.
  struct TSaved {
    TState State;
    std::unique_ptr<TSavedDC> Objects;  // never nil once saved
  };
  std::vector<TSaved> SaveStack;  // SaveDC's states, the last one on top
  QTransform Outer;               // extra placement (metafile replay)
  QTransform Xf;                  // logical -> device
  // What Xf does, for the short ways: nothing, or only a move.
  bool XfIdentity = true;
  bool XfTranslateOnly = true;

  // ---- Path ----
  bool PathOpen = false;
  bool PathDone = false;
  QPainterPath Path;  // logical

  // ---- Realised objects ----
  bool PenValid = false, BrushValid = false, FontValid = false, PainterStateValid = false;
  struct TRealPen {
    // The pen as drawn: none (psClear), one device pixel (Cosmetic) or wide; its
    // colour as pixels and as the device's colour reference; a cosmetic pen's
    // style as runs of pixels; Qt's pen for the wide ones, Width in device pixels.
    bool Null = true;
    bool Cosmetic = true;  // one device pixel
    bool InsideFrame = false;
    QRgb Color = 0;
    TColorRef Ref = 0;
    std::vector<int> Pattern;  // on/off runs in pixels for cosmetic styled pens
    QPen QtPen;
    double Width = 1;
  } RP;
  struct TRealBrush {
    // The brush as drawn: none (bsClear), one solid colour (Ref) filled
    // directly, or Qt's brush for hatches and patterns.
    bool Null = false;
    bool Solid = true;
    TColorRef Ref = 0xFFFFFF;
    QBrush QtBrush;
  } RB;
  QFont QtFont;                           // the font as Qt draws it, made by RealizeFont
  std::shared_ptr<const TFontFace> Face;  // of QtFont
  // What QtFont was made from.
  struct TFontRequest {
    // The font's fields and the character extra that QtFont was made from.
    std::string Name;
    int Height = 0;
    TFontStyles Style;
    TFontPitch Pitch = fpDefault;
    TFontQuality Quality = fqDefault;
    int CharExtra = 0;
    bool operator==(const TFontRequest&) const = default;
  } RealizedRequest;
  int PatternPos = 0;     // position in the cosmetic pen's style
  int LastRunWidth = -1;  // TextWidth of the text DrawTextRun last drew, -1 when not known

  // ---- Helpers ----
  bool IsRaster() const { return Kind == ckRaster; }
  // The pixels of the device (a recording's: its picture), where a shape
  // made for it is cut, within GfxRegionSpace; a device of no size yet has
  // the whole GfxRegionSpace.
  QRect RegionBox() const;
  // RegionBox in logical units (the box the device's corners map back to).
  QRect LogicalBox() const;
  QImage* Image();      // the raster image (prepared for painting), or nil
  QPainter* Painter();  // an open painter on the device, or nil
  void EndPainter();
  void Invalidate() { PainterStateValid = false; }
  void UpdateTransform();
  QPointF Map(double x, double y) const;
  TPoint MapPt(int x, int y) const;
  TPoint UnmapPt(int x, int y) const;
  void RealizePen();
  void RealizeBrush();
  void RealizeFont();
  int TextWidth(const std::string& text);  // in the realised font
  // Under a mapping that scales x and y apart (a chart stretched to a page),
  // text keeps its shape, as the window system draws it: its height follows
  // the vertical scale and its width the same scale, so a logical x unit
  // holds this many of the text's own units (1 otherwise).
  double TextXScale() const;
  void ApplyPainterState(QPainter* p);  // clip + transform
  void SetComposition(QPainter* p, int rop);
  bool RopSkips() const { return S.Rop2 == R2_NOP; }

  // The clip row by row over height rows, made again when S.Clip or the
  // height changes. S.Clip is compared by value with the copy kept here,
  // which shares its data: one pointer test while the clip stays, however it
  // was set or restored.
  const TRegionRows& ClipRows(int height) const;
  mutable QRegion ClipRowsOf;
  mutable std::optional<TRegionRows> ClipRowsCache;

  // Raster primitives in device pixels.
  void PlotPixel(QImage* img, int x, int y, QRgb color, int rop);
  bool PixelVisible(int x, int y, const QImage* img) const;
  void RasterLine(int x0, int y0, int x1, int y1);
  // Cosmetic pen outline along logical points (end point excluded per segment).
  void CosmeticPolyline(const std::vector<TPoint>& logical, bool closed);

  // Drawing through QPainter (logical coordinates).
  void FillShape(const QPainterPath& path);    // brush only
  void StrokeShape(const QPainterPath& path);  // pen only (non-cosmetic or curved)
  // The cap a wide pen leaves for a line of no length at logical (x, y): a
  // disc or square of the pen's width; nothing for flat caps.
  void WideDot(int x, int y);
  void FillAndStroke(const QPainterPath& fill, const QPainterPath& outline, const std::vector<TPoint>* cosmeticPoly,
                     bool closed);
  bool FillSolidRect(int l, int t, int r, int b, bool anyRop = false);  // anyRop: FillRect's fill, never mixed
  bool FrameSolidRect(int l, int t, int r, int b);
  bool SolidBox(int l, int t, int r, int b);
  bool CopyRowsDirectly(const QImage& src, const QRect& srcRect, const TRect& d, uint32_t rop, int constAlpha,
                        bool srcAlpha);
  // A picture put on the canvas: recorded, or drawn by BlitImage.
  void PutImage(const QImage& src, const QRect& srcRect, const TRect& destLogical, uint32_t rop, int constAlpha = -1,
                bool srcAlpha = false);
  void RecordImage(const QImage& src, const QRect& srcRect, const TRect& destLogical, uint32_t rop, int constAlpha,
                   bool srcAlpha);
  void BlitImage(const QImage& src, const QRect& srcRect, const TRect& destLogical, uint32_t rop, int constAlpha = -1,
                 bool srcAlpha = false);
  void DrawTextRun(int x, int y, unsigned options, const TRect* rect, const std::string& text, const int* dx);
  // The text may be drawn from kept glyphs (GfxTextGlyphs) with this painter.
  bool KeepsGlyphs(const QPainter* p, const std::string& text) const;
  bool StoreKeptText(QPainter* p, const std::string& text, const TTextGlyphs& glyphs, QPointF origin, QRgb colour,
                     const QRect* clipRect);

  // Recording (the records are written by the rows of their kinds alone:
  // canvas_records.h).
  std::shared_ptr<const TMetaState> LastState;
  std::shared_ptr<const TMetaState> Snapshot();
  void ApplyMetaState(const TMetaState& st);

  // Where every drawing call goes, chosen here alone: while a path is open
  // its figure goes into the path; a recording canvas keeps the call as a
  // record; otherwise it draws on the device between OnChanging and OnChange.
  // The three give the call's result.
  template <class Figure, class Rec, class Draw>
  auto Route(Figure&& figure, Rec&& record, Draw&& draw);
  // A call made of others (MoveTo, AngleArc, PolyBezierTo): its own figure
  // while a path is open, else the calls it is made of, each routed itself.
  template <class Figure, class Otherwise>
  void FigureOr(Figure&& figure, Otherwise&& otherwise);

  void Begin();  // fires OnChanging
  void End();    // fires OnChange

private:
  // Keeps a record of the call with the state it is drawn in (on a recording
  // canvas; nothing otherwise).
  void Record(TMetaOp op, std::vector<int> a, std::vector<TPoint> pts = {}, std::vector<int> counts = {},
              std::string text = {}, std::shared_ptr<QImage> image = {});
  template <TMetaOp>
  friend struct TMetaKind;
};

// A figure the path takes is never recorded or drawn; TNoFigure skips the
// path's test at compile time.
template <class Figure, class Rec, class Draw>
auto TCanvasImpl::Route(Figure&& figure, Rec&& record, Draw&& draw) {
  if constexpr (!std::is_same_v<std::decay_t<Figure>, TNoFigure>) {
    if (PathOpen) return figure();
  }
  if (Recorder) return record();
  Begin();
  if constexpr (std::is_void_v<std::invoke_result_t<Draw&>>) {
    draw();
    End();
  } else {
    auto result = draw();
    End();
    return result;
  }
}

// Its parts route themselves: nothing here fires Begin or End.
template <class Figure, class Otherwise>
void TCanvasImpl::FigureOr(Figure&& figure, Otherwise&& otherwise) {
  if (PathOpen) figure();
  else otherwise();
}

// The device pixels a raster canvas may paint (inside the image and the
// clip), for loops over many pixels: set up once, then a few comparisons a
// pixel.
class TPixelClip {
public:
  // The pixels of img the canvas may paint now (its clip and the image's edges).
  // Whether a device pixel may be painted.
  TPixelClip(const TCanvasImpl& canvas, const QImage* img);
  bool Visible(int x, int y) const {
    if (x < FLeft || x > FRight || y < FTop || y > FBottom) return false;
    if (!FRows) return true;
    const TRegionRows::TRow& row = FRows->Row(y);
    if (x < row.Left || x > row.Right) return false;
    return row.Last - row.First == 1 || FRows->InSpans(row, x, x);
  }
  // The box of the visible pixels (empty: Left() > Right()).
  int Left() const { return FLeft; }
  int Top() const { return FTop; }
  int Right() const { return FRight; }
  int Bottom() const { return FBottom; }
  // Every pixel of [l, r] x [t, b] is visible.
  bool Holds(int l, int t, int r, int b) const {
    return l >= FLeft && r <= FRight && t >= FTop && b <= FBottom && (!FRows || FRows->ContainsRect(l, t, r, b));
  }

private:
  const TRegionRows* FRows = nullptr;  // nil when the bounds decide alone
  int FLeft = 0, FTop = 0, FRight = -1, FBottom = -1;
};

// Binds a canvas to a target (the cpp files of bitmaps, metafiles and printer use these).
void GfxBindRaster(TCanvas* canvas, TRasterData* bitmap);
void GfxBindDevice(TCanvas* canvas, QPaintDevice* device, QPainter* painter, int dpi);
void GfxBindRecorder(TCanvas* canvas, TMetafileData* data, int width, int height);
void GfxUnbind(TCanvas* canvas);
// Replays a recording onto a canvas, placed into rect (logical coordinates of the target).
void GfxReplay(const TMetafileData& data, TCanvas* target, const TRect& rect);
// The device's colour order from a TColor.
inline QRgb GfxRgb(TColor c) {
  TColorRef r = ColorToRGB(c);
  return qRgb(GetRValue(r), GetGValue(r), GetBValue(r));
}
// The device pixels whose centres lie inside a path, within a box (a
// canvas's DeviceBox, or GfxRegionSpace): the one place a shape becomes
// pixels, at a cost bounded by the box.
QRegion GfxPathRegion(const QPainterPath& path, const QRect& within);
// Every pixel a device may have, either side of the origin.
QRect GfxRegionSpace();
QImage GfxHatchPattern(TBrushStyle style, QRgb fore, QRgb back, bool opaque);
