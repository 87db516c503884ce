// The canvas: the graphics device's drawing semantics on top of QPainter,
// with its own rasteriser for one-pixel lines (exact end points, styles
// counted in device pixels, raster operations bit by bit). This file holds
// the canvas itself: its painter, mapping, realised pen, brush and font, its
// queries and its bindings to a target; the drawing calls live in the
// canvas_*.cpp files beside it.
#include <algorithm>
#include <cmath>

#include "platform/gfx/canvas_impl.h"
#include "platform/gfx/qt_private.h"

namespace {

QPainter::CompositionMode CompositionFor(int rop) {
  switch (rop) {
    case R2_BLACK: return QPainter::RasterOp_ClearDestination;
    case R2_WHITE: return QPainter::RasterOp_SetDestination;
    case R2_NOT: return QPainter::RasterOp_NotDestination;
    case R2_NOTCOPYPEN: return QPainter::RasterOp_NotSource;
    case R2_MERGEPENNOT: return QPainter::RasterOp_SourceOrNotDestination;
    case R2_MASKPENNOT: return QPainter::RasterOp_SourceAndNotDestination;
    case R2_MERGENOTPEN: return QPainter::RasterOp_NotSourceOrDestination;
    case R2_MASKNOTPEN: return QPainter::RasterOp_NotSourceAndDestination;
    case R2_MERGEPEN: return QPainter::RasterOp_SourceOrDestination;
    case R2_NOTMERGEPEN: return QPainter::RasterOp_NotSourceAndNotDestination;
    case R2_MASKPEN: return QPainter::RasterOp_SourceAndDestination;
    case R2_NOTMASKPEN: return QPainter::RasterOp_NotSourceOrNotDestination;
    case R2_XORPEN: return QPainter::RasterOp_SourceXorDestination;
    case R2_NOTXORPEN: return QPainter::RasterOp_NotSourceXorDestination;
    default: return QPainter::CompositionMode_SourceOver;
  }
}

// Pixel patterns of the cosmetic pen styles (on, off, on, off, ...).
std::vector<int> CosmeticPattern(const TPen& pen) {
  switch (pen.Style()) {
    // The device's own dash lengths in pixels, kept so that dashed grid lines
    // meet the same pixels as on the system the charts were drawn on first.
    case psDash: return {18, 6};
    case psDot: return {3, 3};
    case psDashDot: return {9, 6, 3, 6};
    case psDashDotDot: return {9, 3, 3, 3, 3, 3};
    case psAlternate: return {1, 1};
    case psUserStyle: {
      std::vector<int> p;
      int carry = 0;
      const auto& u = pen.UserStyle();
      for (size_t i = 0; i < u.size(); ++i) {
        int v = static_cast<int>(u[i]) - carry;
        carry = 0;
        if (i % 2 == 0 && v <= 0) {  // a zero-length dash is one pixel; the gap pays for it
          v = 1;
          carry = 1;
        }
        p.push_back(std::max(v, i % 2 ? 0 : 1));
      }
      if (carry && !p.empty() && p.size() % 2 == 0) p.back() = std::max(0, p.back() - carry);
      if (p.size() % 2) p.push_back(0);
      bool anyOff = false;
      for (size_t i = 1; i < p.size(); i += 2) anyOff |= p[i] > 0;
      if (!anyOff) return {};
      return p;
    }
    default: return {};
  }
}
}  // namespace

QImage GfxHatchPattern(TBrushStyle style, QRgb fore, QRgb back, bool opaque) {
  // Hatches are the device's 8x8 pixel tiles, not Qt's brush patterns, whose
  // line spacing differs.
  QImage img = GfxNewImage(8, 8, QImage::Format_ARGB32);
  QRgb bg = opaque ? back : 0;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      bool on = false;
      switch (style) {
        case bsHorizontal: on = y == 7; break;
        case bsVertical: on = x == 7; break;
        case bsFDiagonal: on = x == y; break;
        case bsBDiagonal: on = x + y == 7; break;
        case bsCross: on = x == 7 || y == 7; break;
        case bsDiagCross: on = x == y || x + y == 7; break;
        default: break;
      }
      img.setPixel(x, y, on ? (fore | 0xFF000000u) : bg);
    }
  return img;
}

// ============================================================================
// TCanvasImpl

TCanvasImpl::TCanvasImpl(TCanvas* owner) : Owner(owner) {}
TCanvasImpl::~TCanvasImpl() { EndPainter(); }

QImage* TCanvasImpl::Image() {
  if (Kind != ckRaster) return nullptr;
  if (Bitmap) return Bitmap->PaintImage();
  if (ExtImage && OnSurfaceUse) OnSurfaceUse();
  return ExtImage;
}

void TCanvasImpl::EndPainter() {
  if (OwnPainter && OwnPainter->isActive()) OwnPainter->end();
  PainterStateValid = false;
}

QPainter* TCanvasImpl::Painter() {
  QPainter* p = nullptr;
  if (Kind == ckRaster) {
    QImage* img = Image();
    if (!img || img->isNull()) return nullptr;
    if (!OwnPainter) OwnPainter = std::make_unique<QPainter>();
    if (!OwnPainter->isActive()) {
      if (!OwnPainter->begin(img)) return nullptr;
      PainterStateValid = false;
    }
    p = OwnPainter.get();
  } else if (Kind == ckPrinter) {
    p = ExtPainter;
    if (!p || !p->isActive()) return nullptr;
  } else {
    return nullptr;
  }
  if (!PainterStateValid) {
    ApplyPainterState(p);
    PainterStateValid = true;
  }
  return p;
}

void TCanvasImpl::ApplyPainterState(QPainter* p) {
  p->setRenderHint(QPainter::Antialiasing, false);
  p->setRenderHint(QPainter::SmoothPixmapTransform, false);
  p->resetTransform();
  // Clipping is removed with NoClip, never with setClipping(false): the raster
  // engine keeps a disabled clip around, and a later multi-rectangle region
  // is written into it without enabling it again, so it would not clip.
  if (S.HasClip) p->setClipRegion(S.Clip, Qt::ReplaceClip);
  else p->setClipRegion(QRegion(), Qt::NoClip);
  p->setTransform(Xf);
}

void TCanvasImpl::SetComposition(QPainter* p, int rop) {
  if (Kind == ckRaster) p->setCompositionMode(CompositionFor(rop));
  else p->setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void TCanvasImpl::UpdateTransform() {
  double sx = 1, sy = 1;
  switch (S.MapMode) {
    case MM_ANISOTROPIC:
    case MM_ISOTROPIC:
      sx = S.WinExt.cx ? static_cast<double>(S.VpExt.cx) / S.WinExt.cx : 1;
      sy = S.WinExt.cy ? static_cast<double>(S.VpExt.cy) / S.WinExt.cy : 1;
      if (S.MapMode == MM_ISOTROPIC) {
        double m = std::min(std::abs(sx), std::abs(sy));
        sx = sx < 0 ? -m : m;
        sy = sy < 0 ? -m : m;
      }
      break;
    // The metric and English modes have y growing upward; the divisors are the
    // units per inch (0.1 mm, 0.01 mm, 0.01 in, 0.001 in, 1/1440 in).
    case MM_LOMETRIC:
      sx = Dpi / 254.0;
      sy = -sx;
      break;
    case MM_HIMETRIC:
      sx = Dpi / 2540.0;
      sy = -sx;
      break;
    case MM_LOENGLISH:
      sx = Dpi / 100.0;
      sy = -sx;
      break;
    case MM_HIENGLISH:
      sx = Dpi / 1000.0;
      sy = -sx;
      break;
    case MM_TWIPS:
      sx = Dpi / 1440.0;
      sy = -sx;
      break;
    default: break;
  }
  Xf = QTransform(sx, 0, 0, sy, S.VpOrg.X - S.WinOrg.X * sx, S.VpOrg.Y - S.WinOrg.Y * sy) * Outer;
  XfIdentity = Xf.isIdentity();
  XfTranslateOnly = Xf.type() <= QTransform::TxTranslate;
  PainterStateValid = false;
  BrushValid = false;
}

QPointF TCanvasImpl::Map(double x, double y) const { return Xf.map(QPointF(x, y)); }

TPoint TCanvasImpl::MapPt(int x, int y) const {
  if (XfIdentity) return {x, y};
  if (XfTranslateOnly) return {x + static_cast<int>(std::lround(Xf.dx())), y + static_cast<int>(std::lround(Xf.dy()))};
  QPointF p = Xf.map(QPointF(x, y));
  return {static_cast<int>(std::lround(p.x())), static_cast<int>(std::lround(p.y()))};
}

TPoint TCanvasImpl::UnmapPt(int x, int y) const {
  QPointF p = Xf.inverted().map(QPointF(x, y));
  return {static_cast<int>(std::lround(p.x())), static_cast<int>(std::lround(p.y()))};
}

void TCanvasImpl::RealizePen() {
  if (PenValid) return;
  const TPen& pen = *Owner->Pen();
  RP = TRealPen();
  RP.Null = pen.Style() == psClear;
  RP.Ref = ColorToRGB(pen.Color());
  RP.Color = qRgb(GetRValue(RP.Ref), GetGValue(RP.Ref), GetBValue(RP.Ref));
  int w = pen.Width();
  RP.InsideFrame = pen.Style() == psInsideFrame;
  // Geometric and cosmetic pens of width 1 are both drawn by our one-pixel
  // rasteriser; the branch is kept apart so the two can part ways.
  if (pen.Geometric()) {
    RP.Cosmetic = w <= 1;
  } else {
    RP.Cosmetic = w <= 1;
  }
  RP.Width = std::max(1, w);
  if (RP.Cosmetic) {
    if (!RP.InsideFrame) RP.Pattern = CosmeticPattern(pen);
    QPen qp(QColor(RP.Color), 0);
    qp.setCosmetic(true);
    qp.setCapStyle(Qt::FlatCap);
    if (!RP.Pattern.empty()) {
      QList<qreal> d;
      for (int v : RP.Pattern) d << std::max(v, 0);
      qp.setDashPattern(d);
    }
    RP.QtPen = qp;
  } else {
    QPen qp(QColor(RP.Color), RP.Width);
    Qt::PenCapStyle cap = Qt::RoundCap;
    Qt::PenJoinStyle join = Qt::RoundJoin;
    if (pen.Geometric()) {
      cap = pen.EndCap() == PS_ENDCAP_SQUARE ? Qt::SquareCap
            : pen.EndCap() == PS_ENDCAP_FLAT ? Qt::FlatCap
                                             : Qt::RoundCap;
      join = pen.Join() == PS_JOIN_BEVEL ? Qt::BevelJoin : pen.Join() == PS_JOIN_MITER ? Qt::MiterJoin : Qt::RoundJoin;
      switch (pen.Style()) {
        case psDash: qp.setStyle(Qt::DashLine); break;
        case psDot: qp.setStyle(Qt::DotLine); break;
        case psDashDot: qp.setStyle(Qt::DashDotLine); break;
        case psDashDotDot: qp.setStyle(Qt::DashDotDotLine); break;
        case psUserStyle: {
          QList<qreal> d;
          for (uint32_t v : pen.UserStyle()) d << static_cast<qreal>(v) / RP.Width;
          if (d.size() % 2) d << 0;
          if (!d.isEmpty()) qp.setDashPattern(d);
          break;
        }
        default: break;
      }
    }
    qp.setCapStyle(cap);
    qp.setJoinStyle(join);
    RP.QtPen = qp;
  }
  PenValid = true;
}

void TCanvasImpl::RealizeBrush() {
  if (BrushValid) return;
  const TBrush& b = *Owner->Brush();
  RB = TRealBrush();
  RB.Ref = ColorToRGB(S.DCBrushColor ? *S.DCBrushColor : b.Color());
  QRgb c = qRgb(GetRValue(RB.Ref), GetGValue(RB.Ref), GetBValue(RB.Ref));
  if (b.Bitmap()) {
    QImage pat = GfxBitmapImage(b.Bitmap()).copy();
    if (b.Bitmap()->PixelFormat() == pf1bit) {
      // A one-bit pattern brush takes its colours from the text and background
      // colours at the time it is realised, as the device does.
      QImage mono = pat.convertToFormat(QImage::Format_Mono, QList<QRgb>{qRgb(0, 0, 0), qRgb(255, 255, 255)},
                                        Qt::ThresholdDither);
      QImage out = GfxNewImage(mono.size(), QImage::Format_ARGB32);
      QRgb fg = GfxRgb(S.TextColor), bg = GfxRgb(S.BkColor);
      for (int y = 0; y < mono.height(); ++y)
        for (int x = 0; x < mono.width(); ++x) out.setPixel(x, y, mono.pixelIndex(x, y) ? bg : fg);
      pat = out;
    } else {
      pat = pat.convertToFormat(QImage::Format_ARGB32);
    }
    RB.Solid = false;
    RB.QtBrush = QBrush(pat);
  } else if (b.Style() == bsClear) {
    RB.Null = true;
  } else if (b.Style() == bsSolid) {
    RB.QtBrush = QBrush(QColor(c));
  } else {
    RB.Solid = false;
    RB.QtBrush = QBrush(GfxHatchPattern(b.Style(), c, GfxRgb(S.BkColor), S.BkMode == OPAQUE));
  }
  if (!RB.Solid) {
    // patterns are aligned to device pixels, whatever the mapping
    RB.QtBrush.setTransform(QTransform::fromTranslate(S.BrushOrg.X, S.BrushOrg.Y) * Xf.inverted());
  }
  BrushValid = true;
}

void TCanvasImpl::RealizeFont() {
  if (FontValid) return;
  EnsureQtApplication();
  // Cells and labels change the font's colour far more often than its face.
  const TFont& f = *Owner->Font();
  TFontRequest request{f.Name(), f.Height(), f.Style(), f.Pitch(), f.Quality(), S.CharExtra};
  if (!Face || !(request == RealizedRequest)) {
    QtFont = GfxMakeQFont(f);
    if (S.CharExtra) QtFont.setLetterSpacing(QFont::AbsoluteSpacing, S.CharExtra);
    if (!Face || !(Face->Font == QtFont)) Face = GfxFontFace(QtFont);
    RealizedRequest = std::move(request);
  }
  FontValid = true;
}

int TCanvasImpl::TextWidth(const std::string& text) {
  RealizeFont();
  const int natural = GfxTextWidth(*Face, text);
  const double k = TextXScale();
  return k == 1 ? natural : static_cast<int>(std::lround(natural / k));
}

double TCanvasImpl::TextXScale() const {
  if (Xf.type() > QTransform::TxScale) return 1;
  const double ax = std::abs(Xf.m11()), ay = std::abs(Xf.m22());
  // Qt scales fonts by the vertical factor only; an anisotropic mapping
  // stretches text horizontally by this ratio.
  if (ax <= 0 || ay <= 0 || std::abs(ax - ay) <= 1e-9 * ay) return 1;
  return ax / ay;
}

const TRegionRows& TCanvasImpl::ClipRows(int height) const {
  // Asked for every line drawn: while the cached region shares the clip's
  // data (same rectangles in memory) there is nothing to compare or copy.
  const bool shared = ClipRowsOf.begin() == S.Clip.begin() && ClipRowsOf.rectCount() == S.Clip.rectCount();
  if (!ClipRowsCache || ClipRowsCache->Height() != height || (!shared && !(ClipRowsOf == S.Clip)))
    ClipRowsCache.emplace(S.Clip, height);
  if (!shared) ClipRowsOf = S.Clip;  // shares the data, so that the next test is quick
  return *ClipRowsCache;
}

TPixelClip::TPixelClip(const TCanvasImpl& canvas, const QImage* img)
    : FRight(img->width() - 1), FBottom(img->height() - 1) {
  if (!canvas.S.HasClip) return;
  const TRegionRows& rows = canvas.ClipRows(img->height());
  if (rows.Empty()) {
    FRight = FLeft - 1;
    FBottom = FTop - 1;
    return;
  }
  FLeft = std::max(FLeft, rows.Left());
  FTop = std::max(FTop, rows.Top());
  FRight = std::min(FRight, rows.Right());
  FBottom = std::min(FBottom, rows.Bottom());
  if (!rows.Single()) FRows = &rows;
}

bool TCanvasImpl::PixelVisible(int x, int y, const QImage* img) const { return TPixelClip(*this, img).Visible(x, y); }

void TCanvasImpl::Begin() {
  if (Owner->OnChanging) Owner->OnChanging(Owner);
}
void TCanvasImpl::End() {
  if (Owner->OnChange) Owner->OnChange(Owner);
}

// ============================================================================
// TCanvas

TCanvas::TCanvas()
    : FPen(std::make_unique<TPen>()),
      FBrush(std::make_unique<TBrush>()),
      FFont(std::make_unique<TFont>()),
      FImpl(std::make_unique<TCanvasImpl>(this)) {
  FPen->OnChange = [this](TObject*) {
    FImpl->PenValid = false;
    // A new pen starts its dash pattern from the beginning.
    FImpl->PatternPos = 0;
    FImpl->S.Rop2 = PenModeToROP2(FPen->Mode());
  };
  FBrush->OnChange = [this](TObject*) {
    FImpl->BrushValid = false;
    FImpl->S.DCBrushColor.reset();
    if (FBrush->Style() == bsSolid && !FBrush->Bitmap()) {
      // Assigning a solid brush sets the background colour and mode too, which
      // the chart's opaque dotted lines and hatches rely on.
      FImpl->S.BkColor = FBrush->Color();
      FImpl->S.BkMode = OPAQUE;
    } else {
      FImpl->S.BkMode = TRANSPARENT;
    }
  };
  FFont->OnChange = [this](TObject*) {
    FImpl->FontValid = false;
    FImpl->S.TextColor = FFont->Color();
    // A one-bit pattern brush is coloured by the text colour (see RealizeBrush).
    FImpl->BrushValid = false;
  };
  FImpl->S.TextColor = FFont->Color();
  FImpl->UpdateTransform();
}

TCanvas::~TCanvas() = default;

TCanvasKind TCanvas::Kind() const { return FImpl->Kind; }

bool TCanvas::IsMemoryCanvas() const { return FImpl->Kind == ckRaster && FImpl->Bitmap != nullptr; }

int TCanvas::DeviceWidth() const {
  auto& I = *FImpl;
  if (I.Kind == ckRaster && I.ExtImage && I.ExtImage->isNull() && I.SurfaceSize) return I.SurfaceSize().width();
  if (I.Kind == ckRaster) {
    QImage* img = I.Image();
    return img ? img->width() : 0;
  }
  if (I.Kind == ckPrinter && I.Device) return I.Device->width();
  if (I.Kind == ckMetafile) return I.RecWidth;
  return 0;
}

int TCanvas::DeviceHeight() const {
  auto& I = *FImpl;
  if (I.Kind == ckRaster && I.ExtImage && I.ExtImage->isNull() && I.SurfaceSize) return I.SurfaceSize().height();
  if (I.Kind == ckRaster) {
    QImage* img = I.Image();
    return img ? img->height() : 0;
  }
  if (I.Kind == ckPrinter && I.Device) return I.Device->height();
  if (I.Kind == ckMetafile) return I.RecHeight;
  return 0;
}

int TCanvas::GetDeviceCaps(int index) const {
  auto& I = *FImpl;
  int w = DeviceWidth(), h = DeviceHeight();
  switch (index) {
    case HORZRES: return w;
    case VERTRES: return h;
    case LOGPIXELSX:
    case LOGPIXELSY: return I.Dpi;
    // Sizes in millimetres: 25.4 mm to the inch.
    case HORZSIZE: return static_cast<int>(std::lround(w * 25.4 / I.Dpi));
    case VERTSIZE: return static_cast<int>(std::lround(h * 25.4 / I.Dpi));
    case BITSPIXEL: return 32;
    case PLANES: return 1;
    case NUMCOLORS: return -1;
    case TECHNOLOGY: return I.Kind == ckPrinter ? DT_RASPRINTER : I.Kind == ckMetafile ? DT_METAFILE : DT_RASDISPLAY;
    case PHYSICALWIDTH: return w;
    case PHYSICALHEIGHT: return h;
    default: return 0;
  }
}

TPoint TCanvas::PenPos() const { return FImpl->S.Pos; }

TRect TCanvas::ClipRect() const {
  TRect r;
  GetClipBox(r);
  return r;
}

void TCanvas::Refresh() { FImpl->PenValid = FImpl->BrushValid = FImpl->FontValid = false; }

// ---- Binding ----

void GfxBindRaster(TCanvas* canvas, TRasterData* bitmap) {
  TCanvasImpl& I = *canvas->Impl();
  I.EndPainter();
  I.Kind = ckRaster;
  I.Bitmap = bitmap;
  I.ExtImage = nullptr;
  I.Device = nullptr;
  I.ExtPainter = nullptr;
  I.Recorder = nullptr;
  I.Dpi = ScreenPixelsPerInch;
  I.PainterStateValid = false;
}

void GfxBindDevice(TCanvas* canvas, QPaintDevice* device, QPainter* painter, int dpi) {
  TCanvasImpl& I = *canvas->Impl();
  I.EndPainter();
  I.Kind = device ? ckPrinter : ckNone;
  I.Bitmap = nullptr;
  I.ExtImage = nullptr;
  I.Device = device;
  I.ExtPainter = painter;
  I.Recorder = nullptr;
  I.Dpi = dpi;
  I.PainterStateValid = false;
  canvas->Font()->SetPixelsPerInch(dpi);
  I.UpdateTransform();
}

void GfxBindRecorder(TCanvas* canvas, TMetafileData* data, int width, int height) {
  TCanvasImpl& I = *canvas->Impl();
  I.EndPainter();
  I.Kind = data ? ckMetafile : ckNone;
  I.Bitmap = nullptr;
  I.ExtImage = nullptr;
  I.Device = nullptr;
  I.ExtPainter = nullptr;
  I.Recorder = data;
  I.RecWidth = width;
  I.RecHeight = height;
  I.Dpi = ScreenPixelsPerInch;
  I.LastState.reset();
}

void GfxUnbind(TCanvas* canvas) {
  TCanvasImpl& I = *canvas->Impl();
  I.EndPainter();
  I.Kind = ckNone;
  I.Bitmap = nullptr;
  I.ExtImage = nullptr;
  I.Device = nullptr;
  I.ExtPainter = nullptr;
  I.Recorder = nullptr;
}

void GfxBindCanvasToImage(TCanvas* canvas, QImage* image) {
  TCanvasImpl& I = *canvas->Impl();
  I.EndPainter();
  I.Kind = image ? ckRaster : ckNone;
  I.Bitmap = nullptr;
  I.ExtImage = image;
  I.Device = nullptr;
  I.ExtPainter = nullptr;
  I.Recorder = nullptr;
  I.Dpi = ScreenPixelsPerInch;
  I.PainterStateValid = false;
}

void GfxUnbindCanvas(TCanvas* canvas) { GfxUnbind(canvas); }

void GfxSetSurfaceUseHook(TCanvas* canvas, std::function<void()> hook) {
  canvas->Impl()->OnSurfaceUse = std::move(hook);
}

QImage* GfxCanvasImage(TCanvas* canvas) { return canvas ? canvas->Impl()->Image() : nullptr; }

void GfxSetSurfaceSizeHook(TCanvas* canvas, std::function<QSize()> size) {
  canvas->Impl()->SurfaceSize = std::move(size);
}

QImage* GfxBoundImage(TCanvas* canvas) {
  return canvas && canvas->Impl()->Kind == ckRaster ? canvas->Impl()->ExtImage : nullptr;
}

void GfxFlushCanvas(TCanvas* canvas) {
  if (canvas) canvas->Impl()->EndPainter();
}

void GfxPaintWithQt(TCanvas* canvas, const TRect& bounds,
                    const std::function<void(QPainter& painter, double unitsPerPixel)>& paint) {
  if (!canvas || bounds.IsEmpty()) return;
  TCanvasImpl& I = *canvas->Impl();
  EnsureQtApplication();
  I.Route(
      NoFigure,
      [&] {
        // Recorded as a picture of the bounds; a picture too large to hold is
        // left out.
        constexpr int64_t MaxPixels = 16 * 1024 * 1024;
        if (static_cast<int64_t>(bounds.Width()) * bounds.Height() > MaxPixels) return;
        QImage img = GfxNewImage(bounds.Width(), bounds.Height(), QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        {
          QPainter p(&img);
          p.translate(-bounds.Left, -bounds.Top);
          paint(p, 1.0);
        }
        I.RecordImage(img, img.rect(), bounds, SRCCOPY, 255, true);
      },
      [&] {
        QPainter* p = I.Painter();
        if (!p) return;
        // Device pixels to a logical unit, and to a pixel at 96 dpi.
        const double devicePerLogical = std::max(1e-9, std::sqrt(std::abs(I.Xf.determinant())));
        const double units = I.Dpi / static_cast<double>(ScreenPixelsPerInch) / devicePerLogical;
        p->save();
        p->setCompositionMode(QPainter::CompositionMode_SourceOver);
        p->setClipRect(QRect(bounds.Left, bounds.Top, bounds.Width(), bounds.Height()), Qt::IntersectClip);
        paint(*p, units);
        p->restore();
        I.PainterStateValid = false;
      });
}
