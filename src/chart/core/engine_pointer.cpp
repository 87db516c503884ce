// Point symbols (rectangles, circles, triangles, crosses, star, diamond,
// dot) in 2D and as solid 3D bodies, and callout arrows.
#include <algorithm>
#include <cmath>

#include "chart/core/engine_axis_panel.h"
#include "chart/core/texts.h"
#include "platform/ui/exchange/streaming.h"

// Turns a point's pixel position, sizes and style into canvas calls. Symbols are drawn by
// DrawShapeAt, which DrawStyled reaches with the stored sizes and PaintArrow with a point it has
// already projected. DrawShapeAt uses the pen and brush it finds on the canvas, so SetupCanvas or
// ApplyOwnColor has to run first. Setters ignore an unchanged value and otherwise report through
// PointerChanged. The callout classes add an arrow, a distance and a length, and each Assign
// copies its own fields before handing on to its base.
ZV_CLASS_IMPL(TSeriesPointer, TGrafCustomShapeBrushPen)

void TSeriesPointer::DeclareProperties(TClassInfo& c) {
  using P = TSeriesPointer;
  c.Object<P, TChartBrush>("Brush", &P::Brush, &P::SetBrush);
  c.Boolean<P>("Dark3D", &P::Dark3D, &P::SetDark3D, true);
  // No fixed default is declared, because the default is a field of the object that may differ
  // from pointer to pointer; the stored test compares with that field instead. The other
  // properties with such a test work the same way.
  c.Boolean<P>("Draw3D", &P::Draw3D, &P::SetDraw3D, std::nullopt).WithStored([](TObject* o) {
    auto* p = static_cast<P*>(o);
    return p->Draw3D() != p->Draw3DDefault;
  });
  c.Object<P, TGrafGradient>("Gradient", &P::Gradient, [](P* p, TGrafGradient* g) { p->SetGradient(g); });
  c.Integer<P>("HorizSize", &P::HorizSize, &P::SetHorizSize).WithStored([](TObject* o) {
    auto* p = static_cast<P*>(o);
    return p->HorizSize() != p->HorizSizeDefault;
  });
  c.Boolean<P>("InflateMargins", &P::InflateMargins, &P::SetInflateMargins, std::nullopt).WithStored([](TObject* o) {
    auto* p = static_cast<P*>(o);
    return p->InflateMargins() != p->InflateMarginsDefault;
  });
  c.Object<P, TChartPen>("Pen", &P::Pen, &P::SetPen);
  c.Enum<P>("Style", SeriesPointerStyleEnumInfo(), &P::Style, &P::SetStyle).WithStored([](TObject* o) {
    auto* p = static_cast<P*>(o);
    return p->Style() != p->StyleDefault;
  });
  c.Integer<P>("Transparency", &P::Transparency, &P::SetTransparency, 0);
  c.Integer<P>("VertSize", &P::VertSize, &P::SetVertSize).WithStored([](TObject* o) {
    auto* p = static_cast<P*>(o);
    return p->VertSize() != p->VertSizeDefault;
  });
  // Series that hide their pointer at first keep a visible one.
  c.Boolean<P>("Visible", &P::Visible, &P::SetVisible, std::nullopt).WithStored([](TObject* o) {
    auto* p = static_cast<P*>(o);
    return p->Visible() != p->VisibleDefault;
  });
}

// Series may be null; the pointer then has no parent chart and reports its changes by its own
// Repaint. The gradient, brush and pen report to PointerChanged, so editing one of them counts as
// a change to the pointer.
TSeriesPointer::TSeriesPointer(TChartSeries* Series)
    : TGrafCustomShapeBrushPen(Series ? Series->ParentChart() : nullptr), FSeries(Series) {
  FGradient = std::make_unique<TGrafGradient>([this](TObject*) { PointerChanged(); });
  FBrush->OnChange = [this](TObject*) { PointerChanged(); };
  FPen->OnChange = [this](TObject*) { PointerChanged(); };
}

TSeriesPointer::~TSeriesPointer() = default;

void TSeriesPointer::PointerChanged() {
  if (FSeries) FSeries->RequestRedraw();
  else Repaint();
}

// A series outside a chart falls back to the parent panel. The result is null when there is
// neither, and the drawing methods test for that.
TCanvas3D* TSeriesPointer::ChartCanvas() const {
  TCustomGrafPanel* panel = FSeries && FSeries->ParentChart() ? FSeries->ParentChart() : ParentPanel();
  return panel ? panel->PanelCanvas() : nullptr;
}

bool TSeriesPointer::ChartIs3D() const {
  TCustomGrafPanel* panel = FSeries && FSeries->ParentChart() ? FSeries->ParentChart() : ParentPanel();
  return panel && panel->View3D();
}

// Without a series the three depths are zero, so a solid body has no thickness.
void TSeriesPointer::DepthsOf(int& StartZ, int& MiddleZ, int& EndZ) const {
  if (FSeries) {
    StartZ = FSeries->StartZ;
    MiddleZ = FSeries->MiddleZ;
    EndZ = FSeries->EndZ;
  } else {
    StartZ = MiddleZ = EndZ = 0;
  }
}

void TSeriesPointer::Assign(TPersistent* Source) {
  // The fields are copied directly, not through the setters, so they raise no notification and
  // skip the size check. A source of another class goes to the base alone.
  if (auto* other = dynamic_cast<TSeriesPointer*>(Source)) {
    FDark3D = other->FDark3D;
    FDraw3D = other->FDraw3D;
    FGradient->Assign(other->FGradient.get());
    FHorizSize = other->FHorizSize;
    FInflateMargins = other->FInflateMargins;
    FStyle = other->FStyle;
    FTransparency = other->FTransparency;
    FVertSize = other->FVertSize;
  }
  TGrafCustomShapeBrushPen::Assign(Source);
}

void TSeriesPointer::ValidateSize(int Value) {
  // The size setters call this before they store anything, so a refused value leaves the old size
  // in place.
  if (Value <= 0) throw ChartException(GrafMsgPointerSizeMustBeGreaterThanZero);
}

void TSeriesPointer::SetHorizSize(int Value) {
  ValidateSize(Value);
  if (FHorizSize == Value) return;
  FHorizSize = Value;
  PointerChanged();
}

void TSeriesPointer::SetVertSize(int Value) {
  ValidateSize(Value);
  if (FVertSize == Value) return;
  FVertSize = Value;
  PointerChanged();
}

void TSeriesPointer::SetStyle(TSeriesPointerStyle Value) {
  if (FStyle == Value) return;
  FStyle = Value;
  PointerChanged();
}

void TSeriesPointer::SetDark3D(bool Value) {
  if (FDark3D == Value) return;
  FDark3D = Value;
  PointerChanged();
}

void TSeriesPointer::SetDraw3D(bool Value) {
  if (FDraw3D == Value) return;
  FDraw3D = Value;
  PointerChanged();
}

void TSeriesPointer::SetInflateMargins(bool Value) {
  if (FInflateMargins == Value) return;
  FInflateMargins = Value;
  PointerChanged();
}

void TSeriesPointer::SetTransparency(TGrafTransparency Value) {
  if (FTransparency == Value) return;
  FTransparency = Value;
  PointerChanged();
}

TColor TSeriesPointer::BrushColor() const { return FBrush->Color(); }

void TSeriesPointer::SetBrushColor(TColor Value) { FBrush->SetColor(Value); }

void TSeriesPointer::WidenHorizMargins(int& Left, int& Right) const {
  // Only ever widens: a HorizSize of 4 asks for 5 pixels, so a margin of 3 becomes 5 and one of 10
  // stays. The extra pixel is for the centre, which the half size does not count.
  if (!Visible() || !FInflateMargins) return;
  Left = std::max(Left, FHorizSize + 1);
  Right = std::max(Right, FHorizSize + 1);
}

void TSeriesPointer::WidenVertMargins(int& Top, int& Bottom) const {
  if (!Visible() || !FInflateMargins) return;
  Top = std::max(Top, FVertSize + 1);
  Bottom = std::max(Bottom, FVertSize + 1);
}

void TSeriesPointer::SetupCanvas(TCanvas3D* Canvas, TColor Color) {
  // A pen left at clDefault takes the point's colour; a hidden pen has to be cleared, or the pen
  // last used on the canvas would draw the outline.
  if (FPen->Visible()) Canvas->ApplyPenWithColor(FPen.get(), FPen->Color() == clDefault ? Color : FPen->Color());
  else Canvas->CanvasPen()->SetStyle(psClear);
  TColor brush = FBrush->Color();
  // Without a colour of its own a solid brush takes the point's colour, while a patterned one is
  // drawn in black with the point's colour passed along beside it.
  if (brush == clDefault) brush = FBrush->Style() == bsSolid ? Color : clBlack;
  Canvas->ApplyBrush(FBrush.get(), brush, Color);
}

void TSeriesPointer::ApplyOwnColor() {
  if (TCanvas3D* canvas = ChartCanvas()) SetupCanvas(canvas, BrushColor());
}

// HorizSize and VertSize are half sizes measured from the centre. Color is used here only as the
// end colour of the gradient; outline and filling come from the canvas. Style is drawn as given,
// whatever FStyle holds.
void TSeriesPointer::DrawShapeAt(TCanvas3D* Canvas, bool Is3D, int X, int Y, int HorizSize, int VertSize, TColor Color,
                                 TSeriesPointerStyle Style) {
  if (!Canvas || Style == psNothing) return;
  // Sizes read from a damaged file are held to the axis pixel range, so
  // the corners cannot overflow.
  const int h = std::clamp(HorizSize, -AxisPixelLimit, AxisPixelLimit);
  const int v = std::clamp(VertSize, -AxisPixelLimit, AxisPixelLimit);
  X = std::clamp(X, -AxisPixelLimit, AxisPixelLimit);
  Y = std::clamp(Y, -AxisPixelLimit, AxisPixelLimit);
  // The corners are inclusive: X 100 with h 4 runs from 96 to 104, nine pixels.
  const int left = X - h, right = X + h, top = Y - v, bottom = Y + v;
  int z0, zm, z1;
  DepthsOf(z0, zm, z1);
  // A body needs both a 3D chart and Draw3D; in a 3D chart without Draw3D the shape is drawn flat
  // at depth z0.
  const bool solid = Is3D && FDraw3D;
  const bool ortho = !Is3D || (Canvas->Options3D() && Canvas->Options3D()->Orthogonal());

  std::unique_ptr<TGrafBlend> blend;
  if (FTransparency > 0) {
    // The blended area has to cover what will be drawn. In the orthogonal view a cube also reaches
    // up and to the right by its depth, so the box grows on those two sides before it is
    // projected.
    TRect box = Rect(left, top, right + 1, bottom + 1);
    if (Is3D && ortho && solid && Style == psRectangle) {
      box.Right += z1 - z0;
      box.Top -= z1 - z0;
    }
    if (Is3D) box = Canvas->ProjectedRectBounds(box, z0);
    blend = Canvas->BeginBlending(box, FTransparency);
  }

  auto polygonAt = [&](std::vector<TPoint> pts) {
    if (Is3D) Canvas->PolygonWithZ(pts, z0);
    else Canvas->Polygon(pts);
  };
  auto lineAt = [&](int x0, int y0, int x1, int y1) {
    if (Is3D) Canvas->LineAtDepth(x0, y0, x1, y1, z0);
    else Canvas->LineFromTo(x0, y0, x1, y1);
  };

  switch (Style) {
    case psRectangle:
      if (solid) Canvas->Cube(left, right, top, bottom, z0, z1, FDark3D);
      else if (Is3D) Canvas->RectangleWithZ(Rect(left, top, right + 1, bottom + 1), z0);
      // The box covers the pixels from left to right inclusive: the rectangle's
      // right and bottom edges are exclusive, hence the + 1 (and so for lines,
      // which leave out their end pixel).
      else Canvas->Rectangle(left, top, right + 1, bottom + 1);
      break;
    case psCircle:
      // The sphere sits at the middle depth and takes its radius from the horizontal size; the
      // vertical size has no effect on it.
      if (solid) Canvas->Sphere(X, Y, zm, h);
      else if (Is3D) Canvas->EllipseWithZ(left, top, right, bottom, z0);
      else Canvas->Ellipse(left, top, right, bottom);
      break;
    case psTriangle:
    case psDownTriangle: {
      // The sign turns the triangle over: with v 4 the tip is at Y - 4 and the base at Y + 4, and
      // with -4 they change places.
      const int dv = Style == psTriangle ? v : -v;
      if (solid) Canvas->Pyramid(true, left, Y - dv, right, Y + dv, z0, z1, FDark3D);
      else polygonAt({{left, Y + dv}, {right, Y + dv}, {X, Y - dv}});
      break;
    }
    case psCross:
      lineAt(X, top, X, bottom + 1);
      lineAt(left, Y, right + 1, Y);
      break;
    case psDiagCross:
      lineAt(left, top, right + 1, bottom + 1);
      // This line runs leftwards, so the end pixel it leaves out lies at left - 1.
      lineAt(right, top, left - 1, bottom + 1);
      break;
    case psStar:
      lineAt(X, top, X, bottom + 1);
      lineAt(left, Y, right + 1, Y);
      lineAt(left, top, right + 1, bottom + 1);
      lineAt(right, top, left - 1, bottom + 1);
      break;
    case psDiamond: polygonAt({{X, top}, {right, Y}, {X, bottom}, {left, Y}}); break;
    case psSmallDot:
      // The dot takes the colour of the canvas brush, so the brush must have been applied even
      // though nothing is filled.
      if (Is3D) Canvas->WritePixel3D(X, Y, zm, Canvas->CanvasBrush()->Color());
      else Canvas->WritePixel(X, Y, Canvas->CanvasBrush()->Color());
      break;
    case psLeftTriangle: polygonAt({{left, Y}, {right, bottom}, {right, top}}); break;
    case psRightTriangle: polygonAt({{right, Y}, {left, bottom}, {left, top}}); break;
    default: break;
  }

  if (FGradient->Visible()) {
    TCustomGrafPanel* panel = FSeries && FSeries->ParentChart() ? FSeries->ParentChart() : ParentPanel();
    // With FullGradient the gradient keeps the end colour it was given, the same for each point.
    if (!FullGradient) {
      // The gradient ends in each point's own colour; setting it must not ask
      // for a repaint in the middle of one.
      const bool old = panel ? panel->RepaintOnChange : false;
      if (panel) panel->RepaintOnChange = false;
      FGradient->SetEndColor(Color);
      if (panel) panel->RepaintOnChange = old;
    }
    // Line shapes have no inside to fill, and solid 3D triangles are drawn in
    // their own colour: the gradient goes only into flat filled shapes, clipped
    // to the shape's outline.
    const bool crosses = Style == psCross || Style == psDiagCross || Style == psStar || Style == psSmallDot;
    const bool solidTriangle = solid && (Style == psTriangle || Style == psDownTriangle);
    // The gradient starts inside the outline's width whether the outline is
    // drawn or not: hiding the pen does not move or grow the gradient.
    const int pw = FPen->Width();
    // In perspective a rectangle no longer projects to an upright rectangle, so it goes to the
    // quad branch below; the other shapes and views are handled here.
    if (ortho || Style != psRectangle) {
      TRect box = Rect(left + pw, top + pw, right, bottom);
      if (Is3D) box = Canvas->ProjectRectAtDepth(box, z0);
      if (Style == psDiamond) {
        // The four corners are given to the gradient directly, so a diamond needs no clipping.
        std::array<TPoint, 4> q{TPoint{X, top}, TPoint{right, Y}, TPoint{X, bottom}, TPoint{left, Y}};
        if (Is3D)
          for (TPoint& p : q) p = Canvas->ProjectXYZ(p.X, p.Y, z0);
        FGradient->DrawInQuad(Canvas, q);
      } else if (!crosses && !solidTriangle && Style != psNothing) {
        if (Style == psRectangle) {
          Canvas->ClipToRect(box);
        } else if (Style == psCircle) {
          Canvas->ClipToEllipse(box, false);
        } else {
          std::vector<TPoint> tri;
          // These are the corners of the triangles drawn in the switch above. The two must be
          // changed together, or the gradient will not match the outline.
          const int dv = Style == psDownTriangle ? -v : v;
          if (Style == psTriangle || Style == psDownTriangle) tri = {{left, Y + dv}, {right, Y + dv}, {X, Y - dv}};
          else if (Style == psLeftTriangle) tri = {{left, Y}, {right, bottom}, {right, top}};
          else tri = {{right, Y}, {left, bottom}, {left, top}};
          if (Is3D)
            for (TPoint& p : tri) p = Canvas->ProjectXYZ(p.X, p.Y, z0);
          Canvas->ClipToPolygon(tri);
        }
        // The gradient fills the whole box and the clip cuts it to the shape, so the clip must be
        // set before and removed after.
        FGradient->DrawInRect(Canvas, box);
        Canvas->RemoveClipRegion();
      }
    } else {
      FGradient->DrawInQuad(Canvas, Canvas->ProjectRectToQuad(Rect(left, top, right - pw, bottom - pw), z0));
    }
  }
  // Ended last, so that the gradient is blended together with the shape.
  if (blend) Canvas->EndBlending(std::move(blend));
}

void TSeriesPointer::DrawStyled(int X, int Y, TSeriesPointerStyle Style, TColor Color) {
  TCanvas3D* canvas = ChartCanvas();
  if (!canvas) return;
  DrawShapeAt(canvas, ChartIs3D(), X, Y, FHorizSize, FVertSize, Color, Style);
}

// ---- Callouts ---------------------------------------------------------------------------------

ZV_CLASS_IMPL(TCallout, TSeriesPointer)

void TCallout::DeclareProperties(TClassInfo& c) {
  using C = TCallout;
  c.Object<C, TChartPen>("Arrow", &C::Arrow, &C::SetArrow);
  c.Enum<C>("ArrowHead", ArrowHeadStyleEnumInfo(), &C::ArrowHead, &C::SetArrowHead, ahNone);
  c.Integer<C>("ArrowHeadSize", &C::ArrowHeadSize, &C::SetArrowHeadSize, 8);
  c.Integer<C>("Distance", &C::Distance, &C::SetDistance, 0);
  // The defaults declared here equal the values the constructor sets and have to stay so. A
  // subclass that starts differently declares its own, as TMarksCallout does for Visible.
  c.Boolean<C>("Draw3D", &C::Draw3D, &C::SetDraw3D, false);
  c.Boolean<C>("Visible", &C::Visible, &C::SetVisible, true);
}

TCallout::TCallout(TChartSeries* Series) : TSeriesPointer(Series) {
  FArrow = std::make_unique<TWhitePen>([this](TObject*) { PointerChanged(); });
  FVisible = true;
  FDraw3D = false;
  // Makes DrawShapeAt leave the gradient's end colour alone.
  FullGradient = true;
  FBrush->SetColor(clBlack);
  FInflateMargins = true;
  FStyle = psRectangle;
}

void TCallout::Assign(TPersistent* Source) {
  if (auto* other = dynamic_cast<TCallout*>(Source)) {
    FDistance = other->FDistance;
    FArrow->Assign(other->FArrow.get());
    FArrowHead = other->FArrowHead;
    FArrowHeadSize = other->FArrowHeadSize;
  }
  TSeriesPointer::Assign(Source);
}

void TCallout::SetArrowHead(TArrowHeadStyle Value) {
  if (FArrowHead == Value) return;
  FArrowHead = Value;
  PointerChanged();
}

void TCallout::SetArrowHeadSize(int Value) {
  if (FArrowHeadSize == Value) return;
  FArrowHeadSize = Value;
  PointerChanged();
}

void TCallout::SetDistance(int Value) {
  if (FDistance == Value) return;
  FDistance = Value;
  PointerChanged();
}

void TCallout::PaintArrow(TColor Color, TPoint From, int Z, TPoint To) {
  TCanvas3D* canvas = ChartCanvas();
  if (!canvas) return;
  const bool is3D = ChartIs3D();
  if (FArrow->Visible()) {
    canvas->CanvasBrush()->SetStyle(bsClear);
    ApplyOwnColor();
    TColor pen = FArrow->Color();
    // An arrow that would vanish against the mark or the chart changes colour: white on a white
    // chart turns black, black on a black chart turns white. Without a panel the chart counts as
    // white.
    if (CalloutArrowContrast) {
      TCustomGrafPanel* panel = FSeries && FSeries->ParentChart() ? FSeries->ParentChart() : ParentPanel();
      const TColor chartColor = panel ? panel->Color() : clWhite;
      if (pen == Color || pen == chartColor) pen = chartColor == clBlack ? clWhite : clBlack;
    }
    // Must come after ApplyOwnColor, which puts the symbol's own pen on the canvas.
    canvas->ApplyPenWithColor(FArrow.get(), pen);
    if (FArrowHead == ahLine || FArrowHead == ahSolid) {
      // To goes in before From, the reverse of the plain line below. From is also the end where
      // the symbol is drawn when no head is chosen.
      canvas->DefaultArrow(FArrowHead == ahSolid, To, From, FArrowHeadSize, FArrowHeadSize, Z);
    } else if (is3D) {
      canvas->LineAtDepth(From.X, From.Y, To.X, To.Y, Z);
    } else {
      canvas->LineFromTo(From.X, From.Y, To.X, To.Y);
    }
  }
  // The symbol stands in for the arrow head, and it appears even when the arrow line itself is
  // hidden.
  if (FArrowHead == ahNone && Visible()) {
    ApplyOwnColor();
    TPoint at = From;
    // The point is projected here and the shape then drawn as 2D, so the symbol keeps its size in
    // pixels at any depth.
    if (is3D) at = canvas->ProjectXYZ(From.X, From.Y, Z);
    DrawShapeAt(canvas, false, at.X, at.Y, FHorizSize, FVertSize, BrushColor(), FStyle);
  }
}

ZV_CLASS_IMPL(TMarksCallout, TCallout)

void TMarksCallout::DeclareProperties(TClassInfo& c) {
  using C = TMarksCallout;
  c.Integer<C>("Length", &C::Length, &C::SetLength).WithStored([](TObject* o) {
    auto* m = static_cast<C*>(o);
    return m->Length() != m->LengthDefault;
  });
  c.Boolean<C>("Visible", &C::Visible, &C::SetVisible, false);
}

TMarksCallout::TMarksCallout(TChartSeries* Series) : TCallout(Series) { FVisible = false; }

void TMarksCallout::Assign(TPersistent* Source) {
  if (auto* other = dynamic_cast<TMarksCallout*>(Source)) FLength = other->FLength;
  TCallout::Assign(Source);
}

void TMarksCallout::SetLength(int Value) {
  // With a series the change goes through ChangeInteger, as the series' own properties do; without
  // one there is nobody to tell.
  if (FSeries) FSeries->ChangeInteger(FLength, Value);
  else FLength = Value;
}

void TMarksCallout::ExtendToCalloutLength(TSeriesMarkPosition& Position) const {
  // Moves the mark up from its point. With Length 8 and Distance 2 the mark and the arrow's upper
  // end rise by 10 and the lower end by 2, which leaves a gap of 2 and adds 8 to the arrow.
  const int l = FLength, d = FDistance;
  Position.LeftTop.Y -= l + d;
  Position.ArrowTo.Y -= l + d;
  Position.ArrowFrom.Y -= d;
}
