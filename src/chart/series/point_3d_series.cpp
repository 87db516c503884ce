// 3D point and bubble series.
#include "chart/series/point_3d_series.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "chart/core/chart.h"
#include "chart/core/texts.h"

// Draws points placed by X, Y and Z as pointer shapes, with an optional line linking them and an
// optional drop line to the end of the vertical axis; the bubble series reuses this and sizes the
// pointer from a list of radii. Drawing a point first works out its depth range into StartZ,
// MiddleZ and EndZ, which the linking line then reads. The end of that line is kept between calls
// in FPrevX, FPrevY and FPrevZ, so points have to be drawn in sequence, starting with the first
// drawn index. The axis limits and margins are widened so that the shapes, not just their centres,
// have room.
ZV_CLASS_IMPL(TPoint3DSeries, TCustom3DSeries)

void TPoint3DSeries::DeclareProperties(TClassInfo& c) {
  using S = TPoint3DSeries;
  c.Object<S, TChartPen>("BaseLine", &S::BaseLine, &S::SetBaseLine);
  c.Float<S>("DepthSize", ftDouble, &S::DepthSize, &S::SetDepthSize, 0.0L);
  c.Object<S, TChartPen>("LinePen", &S::LinePen, &S::SetLinePen);
  c.Object<S, TSeriesPointer>("Pointer", &S::Pointer, &S::SetPointer);
  c.Method<S, TPoint3DClickPointerEvent>(
      "OnClickPointer", [](S* s) { return s->OnClickPointer; },
      [](S* s, const TPoint3DClickPointerEvent& e) { s->OnClickPointer = e; });
  c.Method<S, TPoint3DGetPointerStyle>(
      "OnGetPointerStyle", [](S* s) { return s->OnGetPointerStyle; },
      [](S* s, const TPoint3DGetPointerStyle& e) { s->OnGetPointerStyle = e; });
}

TPoint3DSeries::TPoint3DSeries(TComponent* AOwner) : TCustom3DSeries(AOwner) {
  FPointer = std::make_unique<TSeriesPointer>(this);
  FBaseLine = std::make_unique<TChartHiddenPen>([this](TObject*) { RequestRedraw(); });
}

// The qualified call skips this class's SetParentChart, so the pointer is not attached to a null
// panel while the series is being destroyed.
TPoint3DSeries::~TPoint3DSeries() {
  if (FParentChart) TChartSeries::SetParentChart(nullptr);
}

void TPoint3DSeries::SetParentChart(TCustomAxisPanel* Value) {
  TCustom3DSeries::SetParentChart(Value);
  FPointer->AttachToPanel(Value);
}

// Half of the depth size, rounded down: 7 pixels give 3. The index is unused here; the bubble
// version needs it to look up a radius.
int TPoint3DSeries::DepthHalfSize(int) {
  if (!FParentChart) return 0;
  return FParentChart->DepthAxis()->SizeToPixels(FDepthSize) / 2;
}

void TPoint3DSeries::CalcZPositions(int Index) {
  MiddleZ = ZPixel(Index);
  // At least one pixel, so StartZ stays below EndZ even with no depth size: a middle of 50 then
  // gives 49 to 51.
  const int half = std::max(1, DepthHalfSize(Index));
  StartZ = MiddleZ - half;
  EndZ = MiddleZ + half;
}

void TPoint3DSeries::DrawPoint(int Index) {
  if (!FParentChart) return;
  // Each pass starts a new line; otherwise the first point would be joined to the last one of the
  // pass before.
  if (Index == FirstDrawnIndex()) FHasPrevious = false;
  const TColor color = PointColorAt(Index);
  // Leaving before the previous point is updated also means that a null first point starts no
  // line; it begins at the next point that has a colour.
  if (static_cast<uint32_t>(color) >= static_cast<uint32_t>(clNone)) return;  // a null point
  CalcZPositions(Index);
  const int x = PointXPixelAt(Index), y = PointYPixelAt(Index);
  TCanvas3D* canvas = FParentChart->PanelCanvas();
  if (FPointer->Visible()) {
    FPointer->SetupCanvas(canvas, color);
    // The handler's style is used for this point only and is not stored in the pointer.
    const TSeriesPointerStyle style = OnGetPointerStyle ? OnGetPointerStyle(this, Index) : FPointer->Style();
    FPointer->DrawShapeAt(canvas, FParentChart->View3D(), x, y, FPointer->HorizSize(), FPointer->VertSize(), color,
                          style);
  }
  const int bottom = GetVertAxis()->EndPixel;
  // The drop line starts at the pointer's lower edge, as pixels grow downwards. With y 180, size 4
  // and bottom 200 it runs from 184 to 200; at y 197 the edge is already past the bottom and
  // nothing is drawn.
  if (FBaseLine->Visible() && y + FPointer->VertSize() < bottom) {
    const int z = ZPixel(Index);
    canvas->ApplyPenWithColor(FBaseLine.get(), FBaseLine->Color());
    canvas->MoveTo3D(x, y + FPointer->VertSize(), z);
    canvas->LineTo3D(x, bottom, z);
  }
  // Linked from the last point drawn (a null point in between is passed over).
  if (FHasPrevious && Pen()->Visible()) {
    canvas->ApplyPenWithColor(Pen(), Pen()->Color());
    // Gaps in a dashed or dotted pen let the drawing behind show through.
    canvas->SetBackgroundMode(TRANSPARENT);
    canvas->MoveTo3D(FPrevX, FPrevY, FPrevZ);
    canvas->LineTo3D(x, y, MiddleZ);
  }
  // Remembered even while the pen is hidden.
  FHasPrevious = true;
  FPrevX = x;
  FPrevY = y;
  FPrevZ = MiddleZ;
}

// The inherited test goes first, and its hit is returned without calling OnClickPointer. Otherwise
// the pointers are tried in index order and the first match wins.
int TPoint3DSeries::IndexAtPoint(int X, int Y) {
  const int base = TCustom3DSeries::IndexAtPoint(X, Y);
  if (base >= 0 || !FPointer->Visible()) return base;
  for (int i = 0; i < PointCount(); ++i) {
    // Fresh copies for each point, because UnprojectPoint changes them and each point has its own
    // depth.
    int x = X, y = Y;
    if (FParentChart) FParentChart->PanelCanvas()->UnprojectPoint(x, y, ZPixel(i));
    if (std::abs(PointXPixelAt(i) - x) < FPointer->HorizSize() &&
        std::abs(PointYPixelAt(i) - y) < FPointer->VertSize()) {
      // The handler gets the original pixel, not the unprojected one.
      if (OnClickPointer) OnClickPointer(this, i, X, Y);
      return i;
    }
  }
  return -1;
}

void TPoint3DSeries::GetHorizMargins(int& Left, int& Right) {
  TCustom3DSeries::GetHorizMargins(Left, Right);
  FPointer->WidenHorizMargins(Left, Right);
}

void TPoint3DSeries::GetVertMargins(int& Top, int& Bottom) {
  TCustom3DSeries::GetVertMargins(Top, Bottom);
  FPointer->WidenVertMargins(Top, Bottom);
}

// Leaves a whole depth size beyond the largest Z: 90 with a depth of 10 gives 100.
double TPoint3DSeries::LargestZ() { return FZValues->MaxValue() + FDepthSize; }

void TPoint3DSeries::PaintLegendSymbol(int Row, const TRect& R) {
  if (FPointer->Visible()) {
    // Row -1 stands for the series as a whole, not a point.
    const TColor color = Row == -1 ? SeriesColor() : PointColorAt(Row);
    DrawLegendPointer(FPointer.get(), color, R, Pen()->Visible());
  } else {
    TCustom3DSeries::PaintLegendSymbol(Row, R);
  }
}

void TPoint3DSeries::DrawPointMark(int Index, const std::string& Text, TSeriesMarkPosition& Position) {
  // Without this the depth fields would still hold those of whichever point was calculated last.
  CalcZPositions(Index);
  FMarks->ApplyCalloutLength(Position);
  TCustom3DSeries::DrawPointMark(Index, Text, Position);
}

void TPoint3DSeries::EnumGalleryStyles(const std::function<void(const std::string&)>& Proc) {
  TCustom3DSeries::EnumGalleryStyles(Proc);
  for (const std::string& t :
       {GrafMsgExNoPoint, GrafMsgExLines, GrafMsgExNoLine, GrafMsgColors, GrafMsgMarks, GrafMsgHollow, GrafMsgNoBorder})
    Proc(t);
  // These seven come last, so leaving them out does not shift the numbers of the names before
  // them.
  if (HasPointerStyleGallery())
    for (const std::string& t :
         {GrafMsgPoint2D, GrafMsgTriangle, GrafMsgStar, GrafMsgCircle, GrafMsgDownTri, GrafMsgCross, GrafMsgDiamond})
      Proc(t);
}

// Cases 1 to 14 follow the order of the names added in EnumGalleryStyles, so the two must be
// changed together. The changes go to the series passed in, not to this one; one of another class
// is left alone.
void TPoint3DSeries::ApplyGalleryStyle(TChartSeries* Series, int Index) {
  auto* s = dynamic_cast<TPoint3DSeries*>(Series);
  if (!s) return;
  TSeriesPointer* p = s->Pointer();
  switch (Index) {
    case 1: p->SetVisible(false); break;
    case 2: s->BaseLine()->SetVisible(true); break;
    case 3: s->Pen()->SetVisible(false); break;
    case 4: s->SetColorEachPoint(true); break;
    case 5: s->Marks()->SetVisible(true); break;
    case 6: p->Brush()->SetStyle(bsClear); break;
    case 7: p->Pen()->SetVisible(false); break;
    case 8: p->SetDraw3D(false); break;
    case 9: p->SetStyle(psTriangle); break;
    case 10: p->SetStyle(psStar); break;
    case 11: p->SetStyle(psCircle); break;
    case 12: p->SetStyle(psDownTriangle); break;
    case 13: p->SetStyle(psCross); break;
    case 14: p->SetStyle(psDiamond); break;
    default: TCustom3DSeries::ApplyGalleryStyle(Series, Index); break;
  }
}

void TPoint3DSeries::GenerateRandomPoints(int Count, bool) {
  for (int i = 0; i < Count; ++i) {
    // X, Y and Z drawn in this order (argument order is not defined).
    const double x = NextRandom(100);
    const double y = NextRandom(100);
    const double z = NextRandom(100);
    AddPoint3D(x, y, z);
  }
}

void TPoint3DSeries::SetupGalleryPreview(bool Enabled) {
  TCustom3DSeries::SetupGalleryPreview(Enabled);
  Pen()->SetColor(static_cast<TColor>(0x800000));
  if (FParentChart) FParentChart->View3DOptions()->SetZoom(60);
}

// A source of another class skips the pointer, depth and base line and goes straight to the
// inherited copy.
void TPoint3DSeries::Assign(TPersistent* Source) {
  if (auto* s = dynamic_cast<TPoint3DSeries*>(Source)) {
    FPointer->Assign(s->FPointer.get());
    FDepthSize = s->FDepthSize;
    FBaseLine->Assign(s->FBaseLine.get());
  }
  TCustom3DSeries::Assign(Source);
}

// ============================================================================
// TBubble3DSeries

ZV_CLASS_IMPL(TBubble3DSeries, TPoint3DSeries)

void TBubble3DSeries::DeclareProperties(TClassInfo& c) {
  using S = TBubble3DSeries;
  c.Object<S, TChartValueList>("RadiusValues", &S::RadiusValues, &S::SetRadiusValues);
  c.Boolean<S>("ColorEachPoint", &S::ColorEachPointValue, &S::SetColorEachPointValue, true);
}

TBubble3DSeries::TBubble3DSeries(TComponent* AOwner) : TPoint3DSeries(AOwner) {
  FRadiusValues = new TChartValueList(this, "Radius");
  FPointer->AllowChangeSize = false;
  FPointer->SetStyle(psCircle);
  FPointer->StyleDefault = psCircle;
  // Agrees with the default of true declared for ColorEachPoint.
  FColorEachPoint = true;
  Pen()->SetVisible(false);
  Pen()->VisibleDefault = false;
}

int TBubble3DSeries::AddBubble(double X, double Y, double Z, double Radius, const std::string& Label, TColor Color) {
  // Must come before the point is added: the add call has no radius argument, so the value waits
  // in the list.
  FRadiusValues->SetTempValue(Radius);
  return AddLabeledPoint3D(X, Y, Z, Label, Color);
}

void TBubble3DSeries::DrawPoint(int Index) {
  // The pointer takes each bubble's size for its drawing only: left at the
  // last bubble's, it gave the next pass other margins, so that every pass
  // drew the same chart another way.
  const int horiz = FPointer->HorizSize(), vert = FPointer->VertSize();
  if (FParentChart) {
    // Width and height both use the vertical axis scale, so a bubble is as wide as it is high
    // whatever the horizontal scale.
    const int r = GetVertAxis()->SizeToPixels(ValueAt(FRadiusValues, Index));
    FPointer->StoreHorizSize(r);
    FPointer->StoreVertSize(r);
  }
  // A null point returns early inside this call, so the pointer's sizes are still put back below.
  TPoint3DSeries::DrawPoint(Index);
  FPointer->StoreHorizSize(horiz);
  FPointer->StoreVertSize(vert);
}

// The whole radius, not halved as in the base class, since a bubble reaches one radius either side
// of its middle. It is measured on the depth axis, whose scale may differ from the vertical one.
int TBubble3DSeries::DepthHalfSize(int Index) {
  if (!FParentChart) return 0;
  return FParentChart->DepthAxis()->SizeToPixels(ValueAt(FRadiusValues, Index));
}

// A 3D pointer on a canvas that renders without GDI is centred on the point's Z; otherwise the
// bubble starts there. With Z at pixel 40 and a radius of 10, the range is 30 to 50 in the first
// case and 40 to 60 in the second.
void TBubble3DSeries::CalcZPositions(int Index) {
  if (FPointer->Draw3D() && FParentChart && FParentChart->PanelCanvas()->RendersWithoutGdi()) {
    TPoint3DSeries::CalcZPositions(Index);
    return;
  }
  StartZ = ZPixel(Index);
  const int r = std::max(1, DepthHalfSize(Index));
  MiddleZ = StartZ + r;
  EndZ = MiddleZ + r;
}

// Looks at each point, because the largest value need not reach furthest: 10 with radius 1 ends at
// 11, but 8 with radius 5 ends at 13. Start is returned when there are no points.
double TBubble3DSeries::ExtremeWithRadius(TChartValueList* List, bool Largest, double Start) {
  double r = Start;
  for (int i = 0; i < PointCount(); ++i) {
    const double v = ValueAt(List, i), radius = ValueAt(FRadiusValues, i);
    r = Largest ? std::max(r, v + radius) : std::min(r, v - radius);
  }
  return r;
}

double TBubble3DSeries::LargestY() { return ExtremeWithRadius(FYValues, true, TPoint3DSeries::LargestY()); }
double TBubble3DSeries::SmallestY() { return ExtremeWithRadius(FYValues, false, TPoint3DSeries::SmallestY()); }
double TBubble3DSeries::LargestZ() { return ExtremeWithRadius(FZValues, true, TPoint3DSeries::LargestZ()); }
double TBubble3DSeries::SmallestZ() { return ExtremeWithRadius(FZValues, false, TCustom3DSeries::SmallestZ()); }

void TBubble3DSeries::GenerateRandomPoints(int Count, bool) {
  double minX, stepX, minY, spanY, firstY;
  PrepareSampleRange(Count, minX, stepX, minY, spanY, firstY);
  // Kept at 1 or more, so a tiny or zero Y span still gives NextRandom a positive range.
  const int span = std::max(1, static_cast<int>(std::nearbyint(spanY)));
  double x = minX;
  for (int i = 0; i < Count; ++i) {
    // Drawn in argument order: Y, Z, then the radius.
    const double y = NextRandom(span);
    const double z = NextRandom(200);
    // The radius scales with the Y span: for a span of 150 and a draw of 0 it is 15 + 10 = 25.
    const double radius = std::nearbyint(spanY / (NextRandom(15) + 10)) + spanY / 15;
    AddBubble(x, y, z, radius, "", clDefault);
    x += stepX;
  }
}

void TBubble3DSeries::SetupGalleryPreview(bool Enabled) {
  TPoint3DSeries::SetupGalleryPreview(Enabled);
  FPointer->Gradient()->SetVisible(true);
}

namespace {

void StartPoint3D() {
  RegisterSeriesType(&TPoint3DSeries::StaticClass(), &GrafMsgExPoint3D, &GrafMsgEx3D, 1);
  RegisterSeriesType(&TBubble3DSeries::StaticClass(), &GrafMsgExBubble3D, &GrafMsgEx3D, 1);
}

void EndPoint3D() { UnregisterSeriesTypes({&TPoint3DSeries::StaticClass(), &TBubble3DSeries::StaticClass()}); }

// Pairs the two functions above, which are private to this file; the public functions below reach
// them through it.
TRegistrationUnit Point3DUnit(StartPoint3D, EndPoint3D);

}  // namespace

void RegisterPoint3DSeriesTypes() { Point3DUnit.Start(); }

void UnregisterPoint3DSeriesTypes() { Point3DUnit.End(); }
