// The shape series: its corners, the shapes in 2D and 3D, the text and the
// hit test of each style.
#include "chart/extra/series/shape_series.h"

#include <algorithm>
#include <cmath>

#include "chart/core/canvas_routines.h"
#include "chart/core/chart.h"
#include "chart/core/texts.h"
#include "chart/core/utilities.h"
#include "platform/ui/application/enumnames.h"
#include "platform/ui/exchange/streaming.h"

namespace {

// Draws a single shape, such as a rectangle, ellipse, line or pyramid, between two corners kept as
// the series' points 0 and 1. ShapeBounds turns the corners into pixels according to FXYStyle, and
// NormalizedBounds puts them in order for painting. DrawPoint hands that rectangle to DrawShape,
// which paints the figure flat or in depth and then its text; the legend uses DrawShape too,
// without text. IndexAtPoint repeats the geometry for the hit test, so a change to a figure's
// outline has to be made in both places.
int ShapeNearest(double v) { return ClampAxisPixel(v); }

}  // namespace

const TEnumInfo& ChartShapeStyleEnumInfo() { return EnumNamesOf<TChartShapeStyle>(); }

const TEnumInfo& ChartShapeXYStyleEnumInfo() { return EnumNamesOf<TChartShapeXYStyle>(); }

const TEnumInfo& GrafVertAlignEnumInfo() { return EnumNamesOf<TGrafVertAlign>(); }

ZV_CLASS_IMPL(TChartShape, TChartSeries)

void TChartShape::DeclareProperties(TClassInfo& c) {
  using S = TChartShape;
  c.Enum<S>("Alignment", AlignmentEnumInfo(), &S::Alignment, &S::SetAlignment, taCenter);
  c.Object<S, TChartBrush>("Brush", &S::Brush, &S::SetBrush);
  c.Object<S, TGrafFont>("Font", &S::Font, &S::SetFont);
  c.Object<S, TGrafGradient>("Gradient", &S::Gradient, &S::SetGradient);
  c.Object<S, TChartPen>("Pen", &S::Pen, [](S* s, TChartPen* p) { s->SetPen(p); });
  c.Boolean<S>("RoundRectangle", &S::RoundRectangle, &S::SetRoundRectangle, false);
  c.Enum<S>("Style", ChartShapeStyleEnumInfo(), &S::Style, &S::SetStyle, chasCircle);
  c.Object<S, TStringList>("Text", &S::Text, [](S* s, TStringList* t) { s->SetText(t); });
  c.Boolean<S>("Transparent", &S::Transparent, &S::SetTransparent, false);
  c.Enum<S>("VertAlign", GrafVertAlignEnumInfo(), &S::VertAlign, &S::SetVertAlign, vaCenter);
  c.Enum<S>("XYStyle", ChartShapeXYStyleEnumInfo(), &S::XYStyle, &S::SetXYStyle, xysAxis);
  // These four defaults are the corners the constructor adds, (0, 0) and (100, 100); the two have
  // to stay in step.
  c.Float<S>("X0", ftDouble, &S::X0, &S::SetX0, 0.0L);
  c.Float<S>("Y0", ftDouble, &S::Y0, &S::SetY0, 0.0L);
  c.Float<S>("X1", ftDouble, &S::X1, &S::SetX1, 100.0L);
  c.Float<S>("Y1", ftDouble, &S::Y1, &S::SetY1, 100.0L);
}

TChartShape::TChartShape(TComponent* AOwner) : TChartSeries(AOwner) {
  // Shared by the font, the gradient and the text, so that editing any of them in place redraws
  // the shape.
  auto repaint = [this](TObject*) { RequestRedraw(); };
  FFont = std::make_unique<TGrafFont>(repaint);
  FGradient = std::make_unique<TGrafGradient>(repaint);
  FText = std::make_unique<TStringList>();
  FText->OnChange = repaint;
  CalcVisibleRange = false;
  Brush()->SetColor(clWhite);
  Brush()->ColorDefault = clWhite;
  // Goes through this class's SetSeriesColor, so series and brush start in the same colour.
  SetSeriesColor(Brush()->Color());
  TChartSeries::AddXYPoint(0, 0, "", clDefault);
  TChartSeries::AddXYPoint(100, 100, "", clDefault);
}

TChartShape::~TChartShape() {
  // The handler uses this object, so it is taken off before the teardown goes on.
  FText->OnChange = nullptr;
  if (FParentChart) TChartSeries::SetParentChart(nullptr);
}

void TChartShape::Assign(TPersistent* Source) {
  if (auto* s = dynamic_cast<TChartShape*>(Source)) {
    FAlignment = s->FAlignment;
    // Font, gradient and text are copied by content: each shape keeps its own objects, with their
    // redraw handlers. The other fields are set without their setters, so they ask for no redraw
    // here.
    FFont->Assign(s->FFont.get());
    FGradient->Assign(s->FGradient.get());
    FRoundRectangle = s->FRoundRectangle;
    FStyle = s->FStyle;
    FText->Assign(*s->FText);
    FTransparent = s->FTransparent;
    FVertAlign = s->FVertAlign;
    FXYStyle = s->FXYStyle;
  }
  TChartSeries::Assign(Source);
}

void TChartShape::SetAlignment(TAlignment Value) {
  if (FAlignment == Value) return;
  FAlignment = Value;
  RequestRedraw();
}

// Hides the inherited SetStyle, which takes the series' flags; DefineProperties reaches that one
// by its qualified name.
void TChartShape::SetStyle(TChartShapeStyle Value) {
  if (FStyle == Value) return;
  FStyle = Value;
  RequestRedraw();
}

void TChartShape::SetVertAlign(TGrafVertAlign Value) {
  if (FVertAlign == Value) return;
  FVertAlign = Value;
  RequestRedraw();
}

void TChartShape::SetXYStyle(TChartShapeXYStyle Value) {
  if (FXYStyle == Value) return;
  FXYStyle = Value;
  RequestRedraw();
}

void TChartShape::SetText(TStringList* Value) {
  // Null is accepted and empties the text.
  if (Value) FText->Assign(*Value);
  else FText->Clear();
  RequestRedraw();
}

void TChartShape::SetSeriesColor(TColor Value) {
  TChartSeries::SetSeriesColor(Value);
  // The brush follows the series colour, because DrawShape uses both: the series colour for the
  // fill and the brush colour for the gaps in hatches and dashes.
  Brush()->SetColor(Value);
}

double TChartShape::Corner(int Index, bool X) const {
  // A corner whose point does not exist reads as 0.
  if (PointCount() <= Index) return 0;
  return X ? ValueAt(XValues(), Index) : ValueAt(YValues(), Index);
}

// Adds missing points at (0, 0) first, so the corners may be set in any order: setting X1 on an
// empty series creates both points and then stores the value in the second.
void TChartShape::SetCorner(int Index, bool X, double Value) {
  while (PointCount() <= Index) TChartSeries::AddXYPoint(0, 0, "", clDefault);
  (X ? XValues() : YValues())->StoreValue(TPointIndex::OfSeries(Index), Value);
  SetManualData(true);
  RequestRedraw();
}

void TChartShape::AssignZOrder() {
  // A shape placed in pixels is always painted flat, so it takes no place in the depth order.
  if (FXYStyle != xysPixels) TChartSeries::AssignZOrder();
}

// ---- Bounds ------------------------------------------------------------------------------------

TRect TChartShape::ShapeBounds() {
  // The corners come back as stored, not put in order: Right may be less than Left. The line style
  // depends on this, since the order tells which diagonal it follows.
  if (PointCount() < 2) return Rect(0, 0, 0, 0);
  switch (FXYStyle) {
    // Pixel corners are held to the axis pixel range: stored corners far
    // off the chart must not overflow the sums below.
    case xysPixels:
      return Rect(ClampAxisPixel(std::trunc(X0())), ClampAxisPixel(std::trunc(Y0())), ClampAxisPixel(std::trunc(X1())),
                  ClampAxisPixel(std::trunc(Y1())));
    case xysAxis: return Rect(HorizPixelOf(X0()), VertPixelOf(Y0()), HorizPixelOf(X1()), VertPixelOf(Y1()));
    // The first corner is in axis values, the second a distance from it in pixels: with left at
    // 120, an X1 of 50 puts the right edge at 170. The sum is made in floating point and clamped
    // afterwards, so a huge offset cannot overflow.
    case xysAxisOrigin: {
      const int left = HorizPixelOf(X0()), top = VertPixelOf(Y0());
      return Rect(left, top, ClampAxisPixel(left + std::trunc(X1())), ClampAxisPixel(top + std::trunc(Y1())));
    }
  }
  return Rect(0, 0, 0, 0);
}

TRect TChartShape::NormalizedBounds() {
  TRect r = NormalizeRect(ShapeBounds());
  // A shape without width or height is given one pixel, as an upright line from 50 to 50 becomes
  // 50 to 51. An empty rectangle would fail the IntersectRect test in DrawPoint and never be
  // painted.
  if (r.Right == r.Left) ++r.Right;
  if (r.Bottom == r.Top) ++r.Bottom;
  return r;
}

// ---- Drawing -----------------------------------------------------------------------------------

void TChartShape::DrawShape(bool Is3D, const TRect& Bounds, bool WithText) {
  // The chart is not checked here; DrawPoint and PaintLegendSymbol do so before calling.
  TCanvas3D* canvas = FParentChart->PanelCanvas();
  // Kept beside the ordered Bounds for the line style: a line from (0, 100) to (100, 0) would
  // otherwise turn into the other diagonal.
  const TRect raw = ShapeBounds();
  const TRect& r = Bounds;
  const int x0 = r.Left, y0 = r.Top, x1 = r.Right, y1 = r.Bottom;
  const int cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
  const int s = StartZ, m = MiddleZ, e = EndZ;
  if (Pen()->Visible()) canvas->ApplyPen(Pen());
  else canvas->CanvasPen()->SetStyle(psClear);
  // The gaps of a hatched brush and of a dashed outline show the brush
  // colour unless that is none, a transparent shape's outline too. A clear
  // brush makes the canvas transparent: the mode is set after the brush.
  const auto gapsShowTheBrush = [&] {
    if (Brush()->Color() == clNone) {
      canvas->SetBackgroundMode(TRANSPARENT);
    } else {
      canvas->SetBackgroundMode(OPAQUE);
      canvas->SetBackgroundColor(Brush()->Color());
    }
  };
  if (FTransparent) canvas->CanvasBrush()->SetStyle(bsClear);
  else canvas->ApplyBrush(Brush(), GetSeriesColor(), Brush()->Color());
  gapsShowTheBrush();
  // Fills the background before the outline is drawn. In 3D the rectangle is first projected to
  // the middle depth, where the flat figures lie.
  auto gradient = [&](bool ellipse) {
    if (FTransparent || !FGradient->Visible()) return;
    TRect g = r;
    if (Is3D) g = canvas->ProjectRectAtDepth(g, m);
    if (ellipse) canvas->ClipToEllipse(g, false);
    FGradient->DrawInRect(canvas, g);
    // The clip is lifted before the outline is drawn, so that only the gradient is cut to the
    // ellipse.
    if (ellipse) canvas->RemoveClipRegion();
    // The figure drawn next would cover the gradient with its own fill, so the brush is cleared;
    // that changes the background mode, which is then set again.
    canvas->CanvasBrush()->SetStyle(bsClear);
    gapsShowTheBrush();
  };
  // In ordered bounds y0 is the upper edge, so this triangle has its apex at the top. These points
  // also serve as the flat forms of the two pyramids.
  const TPoint up[3] = {{x0, y1}, {cx, y0}, {x1, y1}};
  const TPoint down[3] = {{x0, y0}, {cx, y1}, {x1, y0}};
  const TPoint diamond[4] = {{x0, cy}, {cx, y0}, {x1, cy}, {cx, y1}};
  auto cross = [&] {
    if (Is3D) {
      canvas->VerticalLine3D(cx, y0, y1, m);
      canvas->HorizontalLine3D(x0, x1, cy, m);
    } else {
      canvas->LineFromTo(cx, y0, cx, y1 + 1);
      // Lines leave out their end pixel: one more reaches the shape's edge.
      canvas->LineFromTo(x0, cy, x1 + 1, cy);
    }
  };
  auto diagonals = [&] {
    if (Is3D) {
      canvas->LineAtDepth(x0, y0, x1, y1, m);
      canvas->LineAtDepth(x0, y1, x1, y0, m);
    } else {
      // Each line runs one pixel past its end in its own direction; the second one climbs, hence
      // y0 - 1.
      canvas->LineFromTo(x0, y0, x1 + 1, y1 + 1);
      canvas->LineFromTo(x0, y1, x1 + 1, y0 - 1);
    }
  };
  switch (FStyle) {
    case chasRectangle:
      // Rounded corners exist only in the flat view: in 3D the setting is not looked at. The
      // rounded form takes no gradient either.
      if (Is3D) {
        gradient(false);
        canvas->RectangleWithZ(r, m);
      } else if (FRoundRectangle) {
        // Corners of a fixed 12-pixel ellipse, whatever the shape's size.
        canvas->RoundRect(x0, y0, x1, y1, 12, 12);
      } else {
        gradient(false);
        canvas->Rectangle(x0, y0, x1 + 1, y1 + 1);
      }
      break;
    case chasCircle:
      gradient(true);
      if (Is3D) canvas->EllipseWithZ(x0, y0, x1, y1, m);
      else canvas->Ellipse(x0, y0, x1, y1);
      break;
    case chasVertLine:
      if (Is3D) canvas->VerticalLine3D(cx, y0, y1, m);
      else canvas->LineFromTo(cx, y0, cx, y1);
      break;
    case chasHorizLine:
      if (Is3D) canvas->HorizontalLine3D(x0, x1, cy, m);
      else canvas->LineFromTo(x0, cy, x1 + 1, cy);
      break;
    case chasTriangle:
    case chasInvertTriangle: {
      // Both arrays list left, apex, right, so one call serves either direction.
      const TPoint* t = FStyle == chasTriangle ? up : down;
      if (Is3D) canvas->TriangleAtDepth(t[0], t[1], t[2], m);
      else canvas->Polygon(std::span<const TPoint>(t, 3));
      break;
    }
    case chasLine:
      if (Is3D) canvas->LineAtDepth(raw.Left, raw.Top, raw.Right, raw.Bottom, m);
      else canvas->LineFromTo(raw.Left, raw.Top, raw.Right, raw.Bottom);
      break;
    case chasDiamond:
      if (Is3D) canvas->PlaneWithZ(diamond[0], diamond[1], diamond[2], diamond[3], m);
      else canvas->Polygon(diamond);
      break;
    case chasCube:
      // Cube and pyramids fill the depth from StartZ to EndZ, whereas the other figures lie in the
      // plane at MiddleZ. Seen flat, a cube is a plain rectangle.
      if (Is3D) canvas->Cube(x0, x1, y0, y1, s, e, !FTransparent);
      else canvas->Rectangle(x0, y0, x1, y1);
      break;
    case chasCross: cross(); break;
    case chasDiagCross: diagonals(); break;
    case chasStar:
      cross();
      diagonals();
      break;
    case chasPyramid:
      if (Is3D) canvas->Pyramid(true, x0, y0, x1, y1, s, e, !FTransparent);
      else canvas->Polygon(up);
      break;
    case chasInvertPyramid:
      // The same pyramid with y0 and y1 exchanged, which turns it upside down.
      if (Is3D) canvas->Pyramid(true, x0, y1, x1, y0, s, e, !FTransparent);
      else canvas->Polygon(down);
      break;
  }
  // Comes last, so that the text lies on top of the figure.
  if (WithText) DrawText(Is3D, r);
}

void TChartShape::DrawText(bool, const TRect& R) {
  const int lines = FText->Count();
  if (lines == 0) return;
  TCanvas3D* canvas = FParentChart->PanelCanvas();
  // Works on a copy: changing the colour of FFont itself would alter the stored setting and ask
  // for a redraw during the paint.
  TGrafFont font;
  font.Assign(FFont.get());
  // Text in the fill's own colour would vanish: it is drawn black or white.
  if (canvas->CanvasBrush()->Color() == font.Color()) font.SetColor(font.Color() == clBlack ? clWhite : clBlack);
  canvas->ApplyFont(&font);
  // One height serves all lines, so they are evenly spaced whatever letters they contain.
  const int h = canvas->TextHeight("W");
  const int cx = (R.Left + R.Right) / 2, cy = (R.Top + R.Bottom) / 2;
  int y;
  switch (FVertAlign) {
    case vaTop: y = R.Top; break;
    case vaBottom: y = R.Bottom - lines * h; break;
    // Centres the block as a whole: two lines of 14 pixels start 14 above the middle.
    default: y = cy - ShapeNearest(lines * h / 2.0); break;
  }
  // DrawShape may have left the mode opaque, which would put a box of background colour behind the
  // letters.
  canvas->SetBackgroundMode(TRANSPARENT);
  canvas->SetTextAlignment(TA_LEFT);
  const int penWidth = Pen()->Width();
  for (int i = 0; i < lines; ++i) {
    const std::string line = FText->Get(i);
    const int w = canvas->TextWidth(line);
    int x;
    switch (FAlignment) {
      // Text keeps 4 pixels clear of the frame.
      case taLeftJustify: x = R.Left + penWidth + 4; break;
      // With the right edge at 200, a pen of 2 and a text 50 wide, the line starts at 144.
      case taRightJustify: x = R.Right - penWidth - w - 4; break;
      default: x = cx - w / 2; break;
    }
    if (FXYStyle == xysPixels) canvas->TextOut(x, y, line);
    else canvas->TextOut3D(x, y, StartZ, line);
    y += h;
  }
}

void TChartShape::DrawPoint(int Index) {
  // The whole shape is painted with point 0. Point 1 is only its other corner, and any other
  // number of points draws nothing.
  if (!FParentChart || PointCount() != 2 || Index != 0) return;
  const TRect r = NormalizedBounds();
  TRect common;
  // A shape wholly outside the chart area is left out.
  if (!IntersectRect(common, r, FParentChart->ChartArea)) return;
  DrawShape(FXYStyle != xysPixels && FParentChart->View3D(), r, true);
}

void TChartShape::PaintLegendSymbol(int, const TRect& R) {
  if (!FParentChart) return;
  TRect r = R;
  // The flat rectangle is drawn to one pixel past Right and Bottom, so both are pulled in to keep
  // it inside the symbol's box.
  --r.Right;
  --r.Bottom;
  DrawShape(false, r, false);
}

// ---- Hit test ----------------------------------------------------------------------------------

int TChartShape::IndexAtPoint(int X, int Y) {
  if (!FParentChart || PointCount() != 2) return -1;
  // Brings the pixel back from the 3D view to the front plane of the series, where it can be
  // compared with the shape's flat coordinates.
  FParentChart->PanelCanvas()->UnprojectPoint(X, Y, StartZ);
  const TPoint p = Point(X, Y);
  // Lines and triangles are tested on the corners as stored, which keeps their direction. The
  // ellipse and box tests use the ordered bounds, since they need Left and Top to be the smaller
  // values.
  const TRect b = ShapeBounds();
  const TRect n = NormalizedBounds();
  const int cx = (b.Left + b.Right) / 2, cy = (b.Top + b.Bottom) / 2;
  bool hit;
  switch (FStyle) {
    case chasCircle: hit = PointInsideEllipseRect(p, n); break;
    case chasVertLine: hit = PointOnSegmentCoords(p, cx, b.Top, cx, b.Bottom); break;
    case chasHorizLine: hit = PointOnSegmentCoords(p, b.Left, cy, b.Right, cy); break;
    case chasTriangle:
    // The last two arguments are the base and the apex; the inverted figures below pass them the
    // other way round.
    case chasPyramid: hit = PointInsideUprightTriangle(p, b.Left, b.Right, b.Bottom, b.Top); break;
    case chasInvertTriangle:
    case chasInvertPyramid: hit = PointInsideUprightTriangle(p, b.Left, b.Right, b.Top, b.Bottom); break;
    case chasLine: hit = PointOnSegmentCoords(p, b.Left, b.Top, b.Right, b.Bottom); break;
    case chasDiamond: {
      const TPoint d[4] = {{b.Left, cy}, {cx, b.Top}, {b.Right, cy}, {cx, b.Bottom}};
      hit = PointInsidePolygon(p, d, 3);
      break;
    }
    // Rectangle, cube, crosses and star take any pixel in their bounds, so the space between the
    // arms of a cross is a hit as well.
    default: hit = X >= n.Left && X <= n.Right && Y >= n.Top && Y <= n.Bottom; break;
  }
  // The shape answers as a whole with point 0, even near its second corner.
  return hit ? 0 : -1;
}

// ---- Gallery and samples -----------------------------------------------------------------------

void TChartShape::EnumGalleryStyles(const std::function<void(const std::string&)>& Proc) {
  // ApplyGalleryStyle takes the first name added below as index 1, which counts on the inherited
  // call giving exactly one. The order of the names has to match its table.
  TChartSeries::EnumGalleryStyles(Proc);
  for (const std::string& t : {GrafMsgRectangle, GrafMsgVertLine, GrafMsgHorizLine, GrafMsgEllipse, GrafMsgDownTri,
                               GrafMsgLine, GrafMsgDiamond, GrafMsgCube, GrafMsgCross, GrafMsgDiagCross, GrafMsgStar,
                               GrafMsgPyramid, GrafMsgInvPyramid, GrafMsgHollow})
    Proc(t);
}

void TChartShape::ApplyGalleryStyle(TChartSeries* Series, int Index) {
  auto* s = dynamic_cast<TChartShape*>(Series);
  if (!s) return;
  static const TChartShapeStyle styles[] = {
      chasRectangle, chasVertLine, chasHorizLine, chasCircle, chasInvertTriangle, chasLine,         chasDiamond,
      chasCube,      chasCross,    chasDiagCross, chasStar,   chasPyramid,        chasInvertPyramid};
  // Index 1 is the rectangle and 13 the inverted pyramid; index 0 leaves the style as it is. Index
  // 14, the hollow entry, switches transparency over, so applying it twice restores the shape.
  if (Index >= 1 && Index <= 13) s->SetStyle(styles[Index - 1]);
  else if (Index == 14) s->SetTransparent(!s->Transparent());
}

void TChartShape::GenerateRandomPoints(int, bool) {
  double x, step, y, span, first;
  // Asks for the range of a single sample, as a shape has just two corners; the arguments of this
  // method are not used.
  PrepareSampleRange(1, x, step, y, span, first);
  if (step != 0) {
    // The corners keep an eighth of the step free on both sides: with x = 0 and step = 80 they
    // stand at 10 and 70.
    AddXYPoint(x + step / 8, y / 2);
    // The limit of at least 1 keeps the random range valid when the span rounds to 0.
    AddXYPoint(x + step - step / 8, y + RandomInteger(std::max(1, ShapeNearest(span))));
  } else {
    AddXYPoint(0, 0);
    AddXYPoint(100, 100);
  }
}

void TChartShape::SetupGalleryPreview(bool Enabled) {
  TChartSeries::SetupGalleryPreview(Enabled);
  FFont->SetColor(Enabled ? clYellow : clGray);
  FFont->SetStyle(TFontStyles{fsBold});
  FFont->SetSize(12);
  // Emptied first, so that preparing the same preview again does not add a second line.
  FText->Clear();
  // The second series in the chart becomes a circle and any other a triangle, so a preview with
  // two shapes shows two different figures.
  const bool second = FParentChart && FParentChart->NumberOfSeries() > 1 && FParentChart->SeriesAt(1) == this;
  if (second) {
    SetStyle(chasCircle);
    SetSeriesColor(Enabled ? clBlue : clSilver);
    FText->Add(GrafMsgAbc);
  } else {
    SetStyle(chasTriangle);
    SetSeriesColor(Enabled ? clRed : clSilver);
    FText->Add(GrafMsg123);
  }
}

bool TChartShape::AcceptsSeriesAsSource(TChartSeries* Series) {
  // Only another shape will do, and the inherited test has to agree as well.
  return dynamic_cast<TChartShape*>(Series) != nullptr && TChartSeries::AcceptsSeriesAsSource(Series);
}

void TChartShape::DefineProperties(TFiler* Filer) {
  // Defined before the inherited properties, so this reader meets "Style" first. An identifier
  // names the shape, and an unknown one raises EReadError; a number holds the series flags, of
  // which the low six bits are kept.
  Filer->DefineProperty(
      "Style",
      [this](TReader* r) {
        if (r->NextValue() != vaIdent) {
          TCustomChartSeries::SetStyle(TChartSeriesStyle::FromBits(static_cast<uint64_t>(r->ReadInteger()) & 0x3F));
          return;
        }
        int64_t v;
        if (!ChartShapeStyleEnumInfo().ValueOf(r->ReadIdent(), v) || v < 0) throw EReadError("Invalid property value");
        SetStyle(static_cast<TChartShapeStyle>(v));
      },
      nullptr, false);
  TChartSeries::DefineProperties(Filer);
}
