// The concrete line, horizontal line and point series: their defaults,
// copying, published properties and gallery sub-styles.
#include "chart/core/texts.h"
#include "chart/series/line_series.h"

namespace {

// What line and point series publish in common.
template <class S>
void DeclareCommon(TClassInfo& c) {
  // TPointSeries declares ClickableLine again after calling this, so the default given here holds
  // for line series only.
  c.Boolean<S>("ClickableLine", &S::ClickableLine, &S::SetClickableLine, true);
  c.Object<S, TSeriesPointer>("Pointer", &S::Pointer, &S::SetPointer);
  c.Enum<S>("Stacked", CustomSeriesStackEnumInfo(), &S::Stacked, &S::SetStacked, cssNone);
}

}  // namespace

// ============================================================================
// TLineSeries

ZV_CLASS_IMPL(TLineSeries, TCustomSeries)

void TLineSeries::DeclareProperties(TClassInfo& c) {
  using S = TLineSeries;
  DeclareCommon<S>(c);
  c.Boolean<S>("ColorEachLine", &S::ColorEachLine, &S::SetColorEachLine, true);
  c.Object<S, TGrafShadow>("Shadow", &S::Shadow, &S::SetShadow);
  c.Object<S, TChartBrush>("Brush", &S::Brush, &S::SetBrush);
  c.Boolean<S>("Dark3D", &S::Dark3D, &S::SetDark3D, true);
  c.Boolean<S>("InvertedStairs", &S::InvertedStairs, &S::SetInvertedStairs, false);
  c.Enum<S>("LineBrush", BrushStyleEnumInfo(), &S::LineBrush, &S::SetLineBrush, bsSolid);
  c.Integer<S>("LineHeight", &S::LineHeight, &S::SetLineHeight, 0);
  c.Object<S, TChartPen>("LinePen", &S::LinePen, &S::SetLinePen);
  c.Object<S, TChartPen>("OutLine", &S::OutLine, &S::SetOutLine);
  c.Boolean<S>("Stairs", &S::Stairs, &S::SetStairs, false);
}

TLineSeries::TLineSeries(TComponent* AOwner) : TCustomSeries(AOwner) {
  FDrawLine = true;
  SinglePointResults = false;
  FPointer->SetVisible(false);
  // Keeps the default in step with the hidden pointer set above, so an untouched series does not
  // look modified.
  FPointer->VisibleDefault = false;
}

void TLineSeries::Assign(TPersistent* Source) {
  TCustomSeries::Assign(Source);
  // The pointer survives only if the source is of this object's class or a descendant. A
  // TLineSeries keeps it when copying a THorizLineSeries, but not the other way round, and a null
  // source hides it too.
  if (!(Source && Source->InheritsFrom(ClassType()))) FPointer->SetVisible(false);
  // Set after the base copy, which may have taken these flags from an area or point series.
  FDrawArea = false;
  FDrawLine = true;
}

void TLineSeries::EnumGalleryStyles(const std::function<void(const std::string&)>& Proc) {
  TCustomSeries::EnumGalleryStyles(Proc);
  // The position in this list is the case number in ApplyGalleryStyle, from GrafMsgStairs at 1 to
  // GrafMsgOutline at 8, so both must change together.
  for (const std::string& t : {GrafMsgStairs, GrafMsgPoints, GrafMsgHeight, GrafMsgHollow, GrafMsgColors, GrafMsgMarks,
                               GrafMsgNoBorder, GrafMsgOutline})
    Proc(t);
}

void TLineSeries::ApplyGalleryStyle(TChartSeries* Series, int Index) {
  // Acts on the series passed in, which may be another object than this one; a series of another
  // class is left as it is.
  auto* s = dynamic_cast<TLineSeries*>(Series);
  if (!s) return;
  switch (Index) {
    case 1: s->SetStairs(true); break;
    case 2: s->Pointer()->SetVisible(true); break;
    case 3: s->SetLineHeight(5); break;
    case 4: s->SetLineBrush(bsClear); break;
    case 5: s->SetColorEachPoint(true); break;
    case 6: s->Marks()->SetVisible(true); break;
    case 7: s->LinePen()->SetVisible(false); break;
    case 8: s->OutLine()->SetVisible(true); break;
    default: break;
  }
}

void TLineSeries::AdjustLegendCanvas(int, TColor&, TBrushStyle& BrushStyle) {
  // The pen needs a chart to supply the canvas, but the brush style is set either way. BackColor
  // stays as the caller passed it.
  if (FParentChart) FParentChart->PanelCanvas()->ApplyPen(LinePen());
  BrushStyle = LineBrush();
}

// ============================================================================
// THorizLineSeries

ZV_CLASS_IMPL_NOPROPS(THorizLineSeries, TLineSeries)

THorizLineSeries::THorizLineSeries(TComponent* AOwner) : TLineSeries(AOwner) {
  SetHorizontalOrientation();
  CalcVisibleRange = false;
  // In a horizontal line the Y values give the positions, so they are sorted, while the X values
  // must not be reordered.
  XValues()->SetOrder(loNone);
  YValues()->SetOrder(loAscending);
}

void THorizLineSeries::DrawPointMark(int Index, const std::string& Text, TSeriesMarkPosition& Position) {
  TMarksCallout* c = FMarks->Callout();
  int l = c->Length() + c->Distance();
  // A point left of its base line gets its label on the left, so that the label points away from
  // the base.
  const bool leftOfBase = PointXPixelAt(Index) < AreaBottomPixel(Index);
  // The label's own width is added on the left side so that it ends before the point. With Length
  // 8, Distance 2 and Width 40, l is 10 on the right and -50 on the left; a label centred on pixel
  // 100 then starts at 110 or at 50.
  if (leftOfBase) l = -l - Position.Width;
  Position.LeftTop.X += l + Position.Width / 2;
  Position.LeftTop.Y += Position.Height / 2;
  Position.ArrowTo.X += l;
  // The arrow starts Distance pixels from the point, on the same side as the label.
  Position.ArrowFrom.X += leftOfBase ? -c->Distance() : c->Distance();
  TCustomSeries::DrawPointMark(Index, Text, Position);
}

// Labels sit beside the points here, so their width and not their height decides the offset.
int THorizLineSeries::MarkOffset() { return WidestVisibleMark(); }

// ============================================================================
// TPointSeries

ZV_CLASS_IMPL(TPointSeries, TCustomSeries)

void TPointSeries::DeclareProperties(TClassInfo& c) {
  using S = TPointSeries;
  // Must come before the ClickableLine declaration below, which repeats one of the names
  // registered here.
  DeclareCommon<S>(c);
  // A point series starts without clickable lines: that is its default.
  c.Boolean<S>("ClickableLine", &S::ClickableLine, &S::SetClickableLine, false);
  c.Integer<S>(
      "Transparency", &S::Transparency, [](S* s, int v) { s->SetTransparency(v); }, 0);
  c.Method<S, TSeriesClickPointerEvent>(
      "OnClickPointer", [](S* s) { return s->OnClickPointer; },
      [](S* s, const TSeriesClickPointerEvent& e) { s->OnClickPointer = e; });
}

TPointSeries::TPointSeries(TComponent* AOwner) : TCustomSeries(AOwner) {
  ApplyPointDefaults();
  FMarks->Callout()->SetLength(0);
  // The default matches the zero length set above, as with the other defaults changed in
  // constructors.
  FMarks->Callout()->LengthDefault = 0;
}

// Shared by the constructor and Assign, so a new series and a copied one end up with the same
// flags.
void TPointSeries::ApplyPointDefaults() {
  FPointer->SetVisible(true);
  FDrawArea = false;
  FDrawLine = false;
  FClickableLine = false;
}

void TPointSeries::Assign(TPersistent* Source) {
  TCustomSeries::Assign(Source);
  // Runs last and for any source: a point series copied from a line series still shows its
  // pointers and draws no line, whatever the base copy brought over.
  ApplyPointDefaults();
}

void TPointSeries::SetColorEachPoint(bool Value) {
  TCustomSeries::SetColorEachPoint(Value);
  // A fixed brush colour would hide the colours of the individual points, so it is reset. Turning
  // the option off does not bring the earlier colour back.
  if (Value) FPointer->SetBrushColor(clDefault);
}

void TPointSeries::EnumGalleryStyles(const std::function<void(const std::string&)>& Proc) {
  TCustomSeries::EnumGalleryStyles(Proc);
  // These five names are cases 1 to 5 in ApplyGalleryStyle, and the pointer shapes below are 6 to
  // 12. The shapes must stay last, since they can be left out as a group.
  for (const std::string& t : {GrafMsgColors, GrafMsgMarks, GrafMsgHollow, GrafMsgNoBorder, GrafMsgGradient}) Proc(t);
  if (!OffersPointerStyles()) return;
  for (const std::string& t :
       {GrafMsgPoint2D, GrafMsgTriangle, GrafMsgStar, GrafMsgCircle, GrafMsgDownTri, GrafMsgCross, GrafMsgDiamond})
    Proc(t);
}

void TPointSeries::ApplyGalleryStyle(TChartSeries* Series, int Index) {
  auto* s = dynamic_cast<TPointSeries*>(Series);
  if (!s) return;
  // Mirrors the early return in EnumGalleryStyles. The question is put to this object, while the
  // style goes to the series passed in.
  if (Index >= 6 && !OffersPointerStyles()) return;
  TSeriesPointer* p = s->Pointer();
  switch (Index) {
    case 1: s->SetColorEachPoint(true); break;
    case 2: s->Marks()->SetVisible(true); break;
    case 3: p->Brush()->SetStyle(bsClear); break;
    case 4: p->Pen()->SetVisible(false); break;
    case 5: p->Gradient()->SetVisible(true); break;
    case 6: p->SetDraw3D(false); break;
    case 7: p->SetStyle(psTriangle); break;
    case 8: p->SetStyle(psStar); break;
    case 9:
      p->SetStyle(psCircle);
      p->SetHorizSize(8);
      p->SetVertSize(8);
      break;
    case 10: p->SetStyle(psDownTriangle); break;
    case 11: p->SetStyle(psCross); break;
    case 12: p->SetStyle(psDiamond); break;
    default: break;
  }
}

void TPointSeries::SetupGalleryPreview(bool Enabled) {
  TCustomSeries::SetupGalleryPreview(Enabled);
  // Charts narrower than 50 get size 4; a width of 50 or more, or no chart at all, gives 6.
  const int size = FParentChart && FParentChart->Width() < 50 ? 4 : 6;
  FPointer->SetHorizSize(size);
  FPointer->SetVertSize(size);
  // The second series gets triangles so that it can be told from the first. The count is checked
  // first because SeriesAt(1) needs at least two series.
  if (FParentChart && FParentChart->NumberOfSeries() > 1 && FParentChart->SeriesAt(1) == this)
    FPointer->SetStyle(psTriangle);
}
