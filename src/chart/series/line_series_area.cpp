// The area fill of line series (one band per segment down to the bottom
// line: the axis edge, the series below when stacked, or an origin value)
// and the area series.
#include <algorithm>

#include "chart/core/texts.h"
#include "chart/series/line_series.h"

namespace {

// Captures what lies beneath while transparency is asked for.
class TAreaBlend {
public:
  // A Transparency of zero or less leaves FBlend null, so drawing goes straight to the canvas and
  // the destructor has nothing to end.
  TAreaBlend(TCanvas3D* Canvas, int Transparency, TRect Box, bool Is3D, int Z) : FCanvas(Canvas) {
    if (Transparency <= 0) return;
    // In 3D the band lands elsewhere on screen than its flat box, so the captured area has to be
    // the projected box at depth Z.
    if (Is3D) Box = Canvas->ProjectedRectBounds(Box, Z);
    FBlend = Canvas->BeginBlending(Box, Transparency);
  }
  // Blending ends when the object leaves its scope, so whatever should be translucent must be
  // drawn inside that scope, and anything drawn after it is left opaque.
  ~TAreaBlend() {
    if (FBlend) FCanvas->EndBlending(std::move(FBlend));
  }
  // Each BeginBlending must be matched by one EndBlending, so the object can't be copied.
  TAreaBlend(const TAreaBlend&) = delete;
  TAreaBlend& operator=(const TAreaBlend&) = delete;

private:
  // Not owned; the canvas must outlive this object.
  TCanvas3D* FCanvas;
  // Null while no blending is in progress; ownership passes to EndBlending on destruction.
  std::unique_ptr<TGrafBlend> FBlend;
};

}  // namespace

// Returns a Y pixel for vertical series and an X pixel for horizontal ones. Stacking is tested
// first, since a stacked band ends on the series below and not at the axis edge. Without an axis
// the result is 0.
int TCustomSeries::AreaBottomPixel(int Index) {
  if (IsStacked()) return StackedPixel(Index, 0);
  if (FVertical) {
    TChartAxis* v = GetVertAxis();
    if (!v) return 0;
    // Pixel rows grow downward, so the low end of a normal vertical axis is its EndPixel, while
    // for a normal horizontal axis it is StartPixel. Inverting the axis swaps the ends.
    return v->Inverted() ? v->StartPixel : v->EndPixel;
  }
  TChartAxis* h = GetHorizAxis();
  if (!h) return 0;
  return h->Inverted() ? h->EndPixel : h->StartPixel;
}

// Fills the band between the previous point (PrevX, PrevY, PrevBottom) and the current one (X, Y,
// CurBottom). It reads those fields without advancing them, so the caller must set them before
// each segment.
void TCustomSeries::DrawAreaSegment(int X, int Y, TColor FillColor, bool Last) {
  TCustomAxisPanel* chart = FParentChart;
  TCanvas3D* canvas = chart->PanelCanvas();
  const bool is3D = chart->View3D();
  const int z0 = StartZ, z1 = EndZ;
  const bool noGdi = canvas->RendersWithoutGdi();

  TColor back = FAreaBrush->Color() == clDefault ? GetSeriesColor() : FAreaBrush->Color();
  const bool picture = FAreaBrush->HasImage() && FAreaBrush->Image()->Graphic();
  // A picture brush needs two different colours to show its pattern, so a back colour equal to the
  // fill colour gives way to white.
  if (picture && back == FillColor) back = clWhite;
  chart->ApplyBrushColors(FillColor, FAreaBrush.get(), back);

  // The side face that closes the band in depth is needed only at the last point. It uses the
  // brush applied above and comes before the front face.
  if (is3D && Last) {
    if (FVertical) canvas->RectangleZ(X, Y, CurBottom, z0, z1);
    else canvas->RectangleY(X, Y, CurBottom, z0, z1);
  }
  const int transparency = GetTransparency();
  const bool gradient = FGradient->Visible();
  TChartPen* linePen = Pen();

  if (FStairs) {
    TRect r;
    if (FVertical) {
      // Plain stairs hold the previous level until the new point, inverted stairs take the new
      // level at once. From (10, 50) to (20, 30) with the bottom at 100, the plain rectangle is
      // (10, 50, 21, 100) and the inverted one (10, 30, 21, 100).
      const int level = FInvertedStairs ? Y : PrevY, bottom = FInvertedStairs ? CurBottom : PrevBottom;
      r = Rect(PrevX, level, X + 1, bottom);
    } else {
      const int level = FInvertedStairs ? X : PrevX, bottom = FInvertedStairs ? CurBottom : PrevBottom;
      r = Rect(bottom, PrevY + 1, level + 1, Y);
    }
    {
      // The corners of r can be in reverse order, for instance when a horizontal series climbs the
      // screen and Y is less than PrevY, so the capture box is normalized first.
      TAreaBlend blend(canvas, transparency, NormalizeRect(r), is3D, z0);
      if (is3D) {
        canvas->RectangleWithZ(r, z0);
        if (noGdi) canvas->RectangleWithZ(r, z1);
      } else if (gradient) {
        FGradient->DrawInRect(canvas, r);
        // The gradient fills without a border, so the frame is added on top with a clear brush
        // that leaves the gradient visible.
        if (canvas->CanvasPen()->Style() != psClear) {
          canvas->CanvasBrush()->SetStyle(bsClear);
          canvas->RectangleOfRect(r);
        }
      } else {
        canvas->RectangleOfRect(r);
      }
    }
    // The blend scope has closed by now, so transparency does not affect this outline. It is drawn
    // only if the area lines pen is hidden.
    if (linePen->Visible() && !FAreaLinesPen->Visible()) {
      canvas->ApplyPen(linePen);
      if (FVertical) {
        // The outline follows the same level choice as the rectangle: plain stairs run along PrevY
        // and then change level near X, inverted stairs change level at PrevX and then run along
        // Y.
        if (!FInvertedStairs) {
          canvas->LineAtDepth(PrevX, PrevY, X, PrevY, z0);
          canvas->LineAtDepth(X - 1, PrevY, X - 1, Y, z0);
        } else {
          canvas->LineAtDepth(PrevX, Y, X, Y, z0);
          canvas->LineAtDepth(PrevX, PrevY, PrevX, Y, z0);
        }
      } else if (!FInvertedStairs) {
        canvas->LineAtDepth(PrevX, PrevY, PrevX, Y, z0);
        canvas->LineAtDepth(PrevX, Y, X, Y, z0);
      } else {
        canvas->LineAtDepth(X, PrevY, X, Y, z0);
        canvas->LineAtDepth(PrevX, PrevY, X, PrevY, z0);
      }
    }
    return;
  }

  TFourPoints quad;
  // The corners go round the outline, from the previous bottom over both points to the current
  // bottom. Another order would make the edges cross.
  if (FVertical) quad = {Point(PrevX, PrevBottom), Point(PrevX, PrevY), Point(X, Y), Point(X, CurBottom)};
  else quad = {Point(PrevBottom, PrevY), Point(PrevX, PrevY), Point(X, Y), Point(CurBottom, Y)};
  {
    TAreaBlend blend(canvas, transparency, BoundsOfPoints(quad.data(), 3), is3D, z0);
    if (is3D) {
      const int rotation = static_cast<int>(chart->View3DOptions()->Rotation());
      // Between 91 and 269 degrees the chart is seen from behind, so the plane goes to the far
      // depth: 90 and 270 use z0, 180 uses z1. The angle is cut to whole degrees first.
      const int z = (rotation < 91 || rotation > 269) ? z0 : z1;
      if (gradient) FGradient->DrawInQuad3D(canvas, quad, z);
      else canvas->PlaneWithZOfQuad(quad, z);
    } else if (gradient) {
      // One gradient over the whole value range, continued segment to segment.
      canvas->ClipToPolygon(quad);
      TChartValueList* main = MainList();
      TRect r;
      // The rectangle covers the pixels from the highest to the lowest value, while the clip lets
      // only this band through. A given value thus has the same colour in each segment, however
      // tall the band is.
      if (FVertical) r = Rect(PrevX, ValueAxisPixelOf(main->MaxValue()), X, ValueAxisPixelOf(main->MinValue()));
      else r = Rect(ValueAxisPixelOf(main->MinValue()), PrevY, ValueAxisPixelOf(main->MaxValue()), Y);
      FGradient->DrawInRect(canvas, r);
      // The clip must go before the divider line and later segments are drawn, or they would be
      // cut to this polygon.
      canvas->RemoveClipRegion();
      canvas->CanvasBrush()->SetStyle(bsClear);
      if (canvas->CanvasPen()->Style() != psClear) {
        if (FVertical) canvas->VerticalLine(PrevX, PrevY, PrevBottom);
        else canvas->HorizontalLine(PrevBottom, PrevX, PrevY);
      }
    } else {
      canvas->Polygon(quad);
    }
    if (noGdi) canvas->PlaneWithZOfQuad(quad, z1);
  }
  if (linePen->Visible()) {
    canvas->ApplyPen(linePen);
    canvas->LineAtDepth(PrevX, PrevY, X, Y, z0);
  }
}

// ============================================================================
// TAreaSeries

ZV_CLASS_IMPL(TAreaSeries, TCustomSeries)

void TAreaSeries::DeclareProperties(TClassInfo& c) {
  using S = TAreaSeries;
  c.Object<S, TChartBrush>("AreaChartBrush", &S::AreaChartBrush, &S::SetAreaChartBrush);
  c.Enum<S>("AreaBrush", BrushStyleEnumInfo(), &S::AreaBrush, &S::SetAreaBrush, bsSolid);
  // The property system handles the colour as an int, so both accessors cast.
  c.Integer<S>(
       "AreaColor", [](S* s) { return static_cast<int>(s->AreaColor()); },
       [](S* s, int v) { s->SetAreaColor(static_cast<TColor>(v)); }, static_cast<int>(clDefault))
      .WithIdents(&ColorIdents());
  c.Object<S, TChartPen>("AreaLinesPen", &S::AreaLinesPen, &S::SetAreaLinesPen);
  c.Boolean<S>("ClickableLine", &S::ClickableLine, &S::SetClickableLine, true);
  c.Boolean<S>("ColorEachLine", &S::ColorEachLine, &S::SetColorEachLine, true);
  c.Boolean<S>("Dark3D", &S::Dark3D, &S::SetDark3D, true);
  c.Boolean<S>("DrawArea", &S::DrawArea, &S::SetDrawArea, true);
  c.Object<S, TGrafGradient>("Gradient", &S::Gradient, &S::SetGradient);
  c.Boolean<S>("InvertedStairs", &S::InvertedStairs, &S::SetInvertedStairs, false);
  c.Object<S, TChartPen>("LinePen", &S::LinePen, &S::SetLinePen);
  c.Enum<S>("MultiArea", MultiAreaEnumInfo(), &S::MultiArea, &S::SetMultiArea, maNone);
  c.Object<S, TSeriesPointer>("Pointer", &S::Pointer, &S::SetPointer);
  c.Boolean<S>("Stairs", &S::Stairs, &S::SetStairs, false);
  c.Integer<S>(
      "Transparency", &S::Transparency, [](S* s, int v) { s->SetTransparency(v); }, 0);
  c.Boolean<S>("UseYOrigin", &S::UseYOrigin, &S::SetUseYOrigin, false);
  c.Float<S>("YOrigin", ftDouble, &S::YOrigin, &S::SetYOrigin, 0.0L);
  c.Method<S, TSeriesClickPointerEvent>(
      "OnClickPointer", [](S* s) { return s->OnClickPointer; },
      [](S* s, const TSeriesClickPointerEvent& e) { s->OnClickPointer = e; });
}

TAreaSeries::TAreaSeries(TComponent* AOwner) : TCustomSeries(AOwner) {
  FDrawArea = true;
  SinglePointResults = false;
  FPointer->SetVisible(false);
  // The default follows the hidden state set above, so that a hidden pointer counts as unchanged
  // for this class.
  FPointer->VisibleDefault = false;
}

void TAreaSeries::Assign(TPersistent* Source) {
  TCustomSeries::Assign(Source);
  // The base copy may bring over the flags of another kind of series, such as a point series with
  // both off, so they are set again afterwards.
  FDrawArea = true;
  FDrawLine = true;
  auto* s = dynamic_cast<TAreaSeries*>(Source);
  // The origin is copied when one class descends from the other, so it passes between TAreaSeries
  // and THorizAreaSeries in both directions. Any other source, null included, hides the pointer
  // instead.
  if (s && (s->InheritsFrom(ClassType()) || InheritsFrom(s->ClassType()))) {
    FUseYOrigin = s->FUseYOrigin;
    FYOrigin = s->FYOrigin;
  } else {
    FPointer->SetVisible(false);
  }
}

// Derived from FStacked, with no field of its own. Stack modes that have no area counterpart read
// as maNone.
TMultiArea TAreaSeries::MultiArea() const {
  switch (FStacked) {
    case cssStack: return maStacked;
    case cssStack100: return maStacked100;
    default: return maNone;
  }
}

void TAreaSeries::SetMultiArea(TMultiArea Value) {
  // Because of that mapping, setting maNone leaves a stack mode that already reads as maNone
  // untouched.
  if (Value == MultiArea()) return;
  SetStacked(Value == maStacked ? cssStack : Value == maStacked100 ? cssStack100 : cssNone);
}

void TAreaSeries::EnumGalleryStyles(const std::function<void(const std::string&)>& Proc) {
  TCustomSeries::EnumGalleryStyles(Proc);
  // The order must match the case numbers in ApplyGalleryStyle, where GrafMsgStairs is 1 and
  // GrafMsgGradient is 9. A name inserted here shifts the cases after it.
  for (const std::string& t : {GrafMsgStairs, GrafMsgMarks, GrafMsgColors, GrafMsgHollow, GrafMsgNoLines, GrafMsgStack,
                               GrafMsgStack100, GrafMsgPoints, GrafMsgGradient})
    Proc(t);
}

void TAreaSeries::ApplyGalleryStyle(TChartSeries* Series, int Index) {
  // The style goes to the series passed in, not to this one; other classes and unlisted indexes
  // are ignored.
  auto* s = dynamic_cast<TAreaSeries*>(Series);
  if (!s) return;
  switch (Index) {
    case 1: s->SetStairs(true); break;
    case 2: s->Marks()->SetVisible(true); break;
    case 3: s->SetColorEachPoint(true); break;
    case 4: s->SetAreaBrush(bsClear); break;
    case 5: s->AreaLinesPen()->SetVisible(false); break;
    case 6: s->SetMultiArea(maStacked); break;
    case 7: s->SetMultiArea(maStacked100); break;
    case 8: s->Pointer()->SetVisible(true); break;
    case 9: s->Gradient()->SetVisible(true); break;
    default: break;
  }
}

void TAreaSeries::SetupGalleryPreview(bool Enabled) {
  TCustomSeries::SetupGalleryPreview(Enabled);
  FGradient->SetVisible(true);
  FGradient->SetEndColor(GetSeriesColor());
}

void TAreaSeries::AdjustLegendCanvas(int, TColor& BackColor, TBrushStyle& BrushStyle) {
  if (!FParentChart) return;
  TCanvas3D* canvas = FParentChart->PanelCanvas();
  // The colour is worked out from the brush now on the canvas, so that brush must be set before
  // the call.
  BackColor = AreaColorFor(canvas->CanvasBrush()->Color());
  canvas->ApplyPen(FAreaLinesPen.get());
  BrushStyle = FAreaBrush->Style();
}

void TAreaSeries::PaintLegendSymbol(int Row, const TRect& R) {
  if (!FParentChart) return;
  TCanvas3D* canvas = FParentChart->PanelCanvas();
  // A gradient replaces the whole symbol. The picture case below only prepares the brush and lets
  // the base class draw.
  if (FGradient->Visible()) {
    FGradient->DrawInRect(canvas, R);
    return;
  }
  if (FAreaBrush->HasImage() && FAreaBrush->Image()->Graphic()) {
    const TColor fore = FAreaBrush->Color() == clDefault ? LegendSymbolColor(Row) : FAreaBrush->Color();
    TColor back = AreaColorFor(canvas->CanvasBrush()->Color());
    if (back == fore) back = clWhite;
    canvas->ApplyBrush(FAreaBrush.get(), fore, back);
  }
  TCustomSeries::PaintLegendSymbol(Row, R);
}

bool TAreaSeries::DrawForwardAt(int Index) {
  if (MultiArea() != maNone) {
    TChartAxis* axis = ValueAxis();
    // A missing value axis counts as not inverted, so stacked areas then draw forward.
    return !(axis && axis->Inverted());
  }
  return TCustomSeries::DrawForwardAt(Index);
}

int TAreaSeries::AreaBottomPixel(int Index) {
  // The origin takes precedence over stacking and the axis edge. With an origin of 0, a point at 5
  // fills down to the zero line and one at -5 fills up to it.
  if (FUseYOrigin) return ValueAxisPixelOf(FYOrigin);
  return TCustomSeries::AreaBottomPixel(Index);
}

// The four range methods widen the value range to include the origin, so the base line stays on
// the axis. Values 10 to 20 with origin 0 give a range of 0 to 20. The FVertical test restricts
// this to the direction that carries the values.
double TAreaSeries::LargestY() {
  const double v = TCustomSeries::LargestY();
  return FUseYOrigin && FVertical ? std::max(v, FYOrigin) : v;
}

double TAreaSeries::SmallestY() {
  const double v = TCustomSeries::SmallestY();
  return FUseYOrigin && FVertical ? std::min(v, FYOrigin) : v;
}

double TAreaSeries::LargestX() {
  const double v = TCustomSeries::LargestX();
  return FUseYOrigin && !FVertical ? std::max(v, FYOrigin) : v;
}

double TAreaSeries::SmallestX() {
  const double v = TCustomSeries::SmallestX();
  return FUseYOrigin && !FVertical ? std::min(v, FYOrigin) : v;
}

// ============================================================================
// THorizAreaSeries

ZV_CLASS_IMPL_NOPROPS(THorizAreaSeries, TAreaSeries)

THorizAreaSeries::THorizAreaSeries(TComponent* AOwner) : TAreaSeries(AOwner) {
  SetHorizontalOrientation();
  // Y now holds the positions and is kept ascending, while X holds the values and must stay in the
  // order they were added.
  XValues()->SetOrder(loNone);
  YValues()->SetOrder(loAscending);
  FGradient->SetDirection(gdRightLeft);
  FGradient->DirectionDefault = gdRightLeft;
}

// Moves the mark to the right of the point. With Length 8, Distance 2 and Width 40, a label
// centred on pixel 100 moves its left edge from 80 to 110, where the arrow now ends. Position is
// changed in place before the base class draws it.
void THorizAreaSeries::DrawPointMark(int Index, const std::string& Text, TSeriesMarkPosition& Position) {
  TMarksCallout* c = FMarks->Callout();
  const int shift = c->Length() + c->Distance();
  Position.LeftTop.Y = Position.ArrowTo.Y - Position.Height / 2;
  Position.LeftTop.X += shift + Position.Width / 2;
  Position.ArrowTo.X += shift;
  Position.ArrowFrom.Y = Position.ArrowTo.Y;
  Position.ArrowFrom.X += c->Distance();
  TCustomSeries::DrawPointMark(Index, Text, Position);
}
