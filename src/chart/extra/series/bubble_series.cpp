// The bubble series: points drawn as pointers sized by a radius in units of the vertical axis.
#include "chart/extra/series/bubble_series.h"

#include <algorithm>
#include <cmath>

#include "chart/core/chart.h"
#include "chart/core/texts.h"
#include "chart/core/utilities.h"

namespace {

// Draws points as pointers whose size comes from a radius stored in an extra value list.
// PreparePointer turns that radius into pixels and writes them into the one pointer that all
// points share, so DrawPoint and PointerHit call it before they use the size. The Y and Z extremes
// add the radii, which lets the axes make room for whole bubbles.
int BubblechNearest(double v) { return ClampAxisPixel(v); }

}  // namespace

ZV_CLASS_IMPL(TBubbleSeries, TPointSeries)

void TBubbleSeries::DeclareProperties(TClassInfo& c) {
  using S = TBubbleSeries;
  // The default is true here, matching the value the constructor gives FColorEachPoint.
  c.Boolean<S>("ColorEachPoint", &S::ColorEachPoint, &S::SetColorEachPoint, true);
  c.Object<S, TChartValueList>("RadiusValues", &S::RadiusValues, &S::SetRadiusValues);
  c.Boolean<S>("Squared", &S::Squared, &S::SetSquared, true);
}

TBubbleSeries::TBubbleSeries(TComponent* AOwner) : TPointSeries(AOwner) {
  FRadiusValues = new TChartValueList(this, GrafMsgRadius);
  // No extra margins for the pointer: LargestY and SmallestY already take in the radii.
  FPointer->SetInflateMargins(false);
  FPointer->InflateMarginsDefault = false;
  FPointer->SetStyle(psCircle);
  FPointer->StyleDefault = psCircle;
  // The size is no free setting here, as PreparePointer overwrites it from the radius.
  FPointer->AllowChangeSize = false;
  FMarks->Pen()->SetVisible(false);
  FMarks->Pen()->VisibleDefault = false;
  FMarks->SetTransparent(true);
  FMarks->SetTransparentByDefault(true);
  FColorEachPoint = true;
}

void TBubbleSeries::Assign(TPersistent* Source) {
  if (auto* s = dynamic_cast<TBubbleSeries*>(Source)) FSquared = s->FSquared;
  TPointSeries::Assign(Source);
}

int TBubbleSeries::AddBubblePoint(double X, double Y, double Radius, const std::string& Label, TColor Color) {
  // Must precede AddXYPoint: the radius is left in the list for the point added next.
  FRadiusValues->SetTempValue(Radius);
  return AddXYPoint(X, Y, Label, Color);
}

void TBubbleSeries::PreparePointer(int Index) {
  const double r = ValueAt(FRadiusValues, Index);
  const int v = FVertAxisInUse ? FVertAxisInUse->SizeToPixels(r) : 0;
  // A radius measuring 20 pixels vertically and 50 horizontally gives 20 by 20 when Squared, else
  // 20 high and 50 wide. An axis that is missing counts as 0 pixels.
  const int h = FSquared ? v : (FHorizAxisInUse ? FHorizAxisInUse->SizeToPixels(r) : 0);
  FPointer->StoreVertSize(v);
  FPointer->StoreHorizSize(h);
}

void TBubbleSeries::DrawPoint(int Index) {
  if (!FParentChart || !FPointer->Visible()) return;
  const TColor c = PointColorAt(Index);
  if (c == clNone) return;
  // The shared pointer still has the size of whatever was drawn or tested last.
  PreparePointer(Index);
  PaintPointer(PointXPixelAt(Index), PointYPixelAt(Index), Index, c);
}

void TBubbleSeries::PaintLegendSymbol(int Row, const TRect& R) {
  // The shorter side is used both ways so the symbol keeps its proportions; the next
  // PreparePointer replaces this size.
  const int side = std::min(R.Right - R.Left, R.Bottom - R.Top);
  FPointer->StoreHorizSize(side);
  FPointer->StoreVertSize(side);
  TPointSeries::PaintLegendSymbol(Row, R);
}

double TBubbleSeries::LargestY() {
  double result = TPointSeries::LargestY();
  // The highest point need not reach highest: y = 10 with radius 3 gives 13, above y = 12 with
  // radius 0.5. Without points the base result stands.
  for (int i = 0; i < PointCount(); ++i) result = std::max(result, YValueAt(i) + ValueAt(FRadiusValues, i));
  return result;
}

double TBubbleSeries::SmallestY() {
  double result = TPointSeries::SmallestY();
  for (int i = 0; i < PointCount(); ++i) result = std::min(result, YValueAt(i) - ValueAt(FRadiusValues, i));
  return result;
}

bool TBubbleSeries::PointerDraws3D() const { return FPointer->Draw3D() && FParentChart && FParentChart->View3D(); }

double TBubbleSeries::LargestZ() {
  // In 3D a bubble is as deep as it is wide, so the largest radius bounds the depth on both sides
  // of zero.
  if (PointerDraws3D() && PointCount() > 0) return FRadiusValues->MaxValue();
  return TPointSeries::LargestZ();
}

double TBubbleSeries::SmallestZ() {
  if (PointerDraws3D() && PointCount() > 0) return -FRadiusValues->MaxValue();
  return TPointSeries::SmallestZ();
}

// Sizes the pointer for this point first, then tests the outline of the point's own style, which
// may differ from the pointer's general one. Styles without a case of their own are tested as a
// rectangle whose edges do not count.
bool TBubbleSeries::PointerHit(int Index, int PX, int PY, int X, int Y) {
  PreparePointer(Index);
  const int h = FPointer->HorizSize(), v = FPointer->VertSize();
  const TPoint m = Point(X, Y);
  const TSeriesPointerStyle style = PointerStyleAt(Index);
  switch (style) {
    case psCircle: return PointInsideEllipse(m, PX - h, PY - v, PX + h, PY + v);
    case psTriangle: return PointInsideUprightTriangle(m, PX - h, PX + h, PY + v, PY - v);
    case psDownTriangle: return PointInsideUprightTriangle(m, PX - h, PX + h, PY - v, PY + v);
    case psDiamond: {
      const TPoint diamond[4] = {{PX, PY - v}, {PX + h, PY}, {PX, PY + v}, {PX - h, PY}};
      return PointInsidePolygon(m, diamond, 3);
    }
    case psLeftTriangle: return PointInsideSidewaysTriangle(m, PY - v, PY + v, PX + h, PX - h);
    case psRightTriangle: return PointInsideSidewaysTriangle(m, PY - v, PY + v, PX - h, PX + h);
    case psNothing: return false;
    default: return std::abs(X - PX) < h && std::abs(Y - PY) < v;
  }
}

void TBubbleSeries::GenerateRandomPoints(int Count, bool) {
  double x, step, minY, span, firstY;
  PrepareSampleRange(Count, x, step, minY, span, firstY);
  // Keeps the argument of RandomInteger at 1 or more even when the span is tiny.
  const int range = std::max(1, BubblechNearest(span));
  for (int i = 0; i < Count; ++i) {
    const double y = RandomInteger(range);
    // The first part is a whole number and may lose its fraction for small spans; span / 15 still
    // keeps the radius above zero for a positive span.
    const double radius = BubblechNearest(span / (RandomInteger(15) + 10)) + span / 15;
    AddBubblePoint(x, y, radius, "", clDefault);
    x += step;
  }
}

void TBubbleSeries::SetupGalleryPreview(bool Enabled) {
  TPointSeries::SetupGalleryPreview(Enabled);
  FPointer->Gradient()->SetVisible(true);
}

bool TBubbleSeries::AcceptsSeriesAsSource(TChartSeries* Series) {
  // A source of another class, or null, fails the cast, and the base class is then not asked.
  return dynamic_cast<TBubbleSeries*>(Series) != nullptr && TPointSeries::AcceptsSeriesAsSource(Series);
}
