// The pyramid series: the points as layers of one pyramid narrowing linearly to an apex at the total.
#include "chart/extra/series/pyramid_series.h"

#include <algorithm>
#include <cmath>

#include "chart/core/chart.h"

namespace {

// Stacks the values of a series as layers of one pyramid, the first at the base, each edge as wide
// as the share of the total still above it. LayerGeometry turns running sums into pixels,
// DrawPoint paints its result and IndexAtPoint tests it against a pixel. FBelow holds the running
// sums during a paint or hit test; while it is empty SumBelow adds the values afresh, which is
// slower but gives the same result.
int PyramidNearest(double v) { return ClampAxisPixel(v); }

}  // namespace

ZV_CLASS_IMPL(TPyramidSeries, TChartSeries)

void TPyramidSeries::DeclareProperties(TClassInfo& c) {
  using S = TPyramidSeries;
  c.Boolean<S>("ColorEachPoint", &S::ColorEachPoint, &S::SetColorEachPoint, true);
  c.Object<S, TChartBrush>("Brush", &S::Brush, &S::SetBrush);
  c.Object<S, TChartPen>("Pen", &S::Pen, [](S* s, TChartPen* p) { s->SetPen(p); });
  c.Integer<S>("SizePercent", &S::SizePercent, &S::SetSizePercent, 50);
}

TPyramidSeries::TPyramidSeries(TComponent* AOwner) : TChartSeries(AOwner) {
  FColorEachPoint = true;
  CalcVisibleRange = false;
}

TPyramidSeries::~TPyramidSeries() {
  // Detaching here, not in the base destructor, lets virtual calls made on the way still reach
  // this class.
  if (FParentChart) TChartSeries::SetParentChart(nullptr);
}

void TPyramidSeries::GetHorizMargins(int& Left, int& Right) {
  Left = 20;
  Right = 20;
}

// A series not found in the list has a negative index and is placed at 0.
double TPyramidSeries::LargestX() { return FParentChart ? std::max(0, FParentChart->SeriesList()->IndexOf(this)) : 0; }

bool TPyramidSeries::DrawsAscending() { return !(FVertAxisInUse && FVertAxisInUse->Inverted()); }

void TPyramidSeries::HoldSumsBelow() {
  const int n = PointCount();
  // One entry more than there are points, so the last is the total: 20, 30, 50 give 0, 20, 50,
  // 100.
  FBelow.assign(static_cast<size_t>(n) + 1, 0.0);
  for (int i = 0; i < n; ++i)
    FBelow[static_cast<size_t>(i) + 1] = FBelow[static_cast<size_t>(i)] + ValueAt(YValues(), i);
}

double TPyramidSeries::SumBelow(int Index) const {
  if (FBelow.size() == static_cast<size_t>(PointCount()) + 1 && Index >= 0 && Index <= PointCount())
    return FBelow[static_cast<size_t>(Index)];
  double below = 0;
  for (int i = 0; i < Index && i < PointCount(); ++i) below += ValueAt(YValues(), i);
  return below;
}

// Every layer and mark needs the sum below it: summing afresh for each made
// a paint quadratic in the number of points.
void TPyramidSeries::DrawVisiblePoints() {
  HoldSumsBelow();
  try {
    TChartSeries::DrawVisiblePoints();
  } catch (...) {
    // Sums left behind would pass SumBelow's size test after a value changed without changing the
    // number of points.
    FBelow.clear();
    throw;
  }
  FBelow.clear();
}

void TPyramidSeries::DrawVisibleMarks() {
  HoldSumsBelow();
  try {
    TChartSeries::DrawVisibleMarks();
  } catch (...) {
    FBelow.clear();
    throw;
  }
  FBelow.clear();
}

bool TPyramidSeries::LayerGeometry(int Index, TLayer& Layer) {
  const double total = FBelow.size() == static_cast<size_t>(PointCount()) + 1 ? FBelow.back() : SumBelow(PointCount());
  const double below = SumBelow(Index);
  // A pyramid of nothing has no layers.
  if (total == 0 || !std::isfinite(total) || !FHorizAxisInUse) return false;
  const double value = ValueAt(YValues(), Index);
  const int depth = EndZ - StartZ;
  const int w = PyramidNearest(FHorizAxisInUse->AxisLength * FSizePercent * 0.005);
  const int c = HorizPixelOf(LargestX());
  // Percent of the full width left at the layer's bottom, t being the same at its top. With values
  // 20, 30, 50 and w = 100, the second layer has b = 80 and t = 50, so its half widths are 80 and
  // 50.
  const double b = 100 - below * 100 / total;
  Layer.BottomHalfWidth = PyramidNearest(w * b * 0.01);
  Layer.BottomDepthInset = 100 - b > 0 ? PyramidNearest((100 - b) * depth * 0.005) : 0;
  const double t = 100 - (below + value) * 100 / total;
  Layer.TopHalfWidth = PyramidNearest(w * t * 0.01);
  Layer.TopHalfDepth = t >= 100 ? 0 : PyramidNearest(t * depth * 0.005);
  Layer.Rect =
      Rect(c - Layer.BottomHalfWidth, VertPixelOf(below + value), c + Layer.BottomHalfWidth, VertPixelOf(below));
  return true;
}

void TPyramidSeries::DrawPoint(int Index) {
  if (!FParentChart || PointIsNullAt(Index)) return;
  TLayer layer;
  if (!LayerGeometry(Index, layer)) return;
  TCanvas3D* canvas = FParentChart->PanelCanvas();
  canvas->ApplyBrush(Brush(), PointColorAt(Index), Brush()->Color());
  if (Pen()->Visible()) canvas->ApplyPen(Pen());
  else canvas->CanvasPen()->SetStyle(psClear);
  canvas->TruncatedPyramid(layer.Rect, StartZ + layer.BottomDepthInset, EndZ - layer.BottomDepthInset,
                           layer.TopHalfWidth, layer.TopHalfDepth);
}

void TPyramidSeries::DrawPointMark(int Index, const std::string& Text, TSeriesMarkPosition& Position) {
  // The sum below the next point is the top of this layer.
  Position.LeftTop.Y = VertPixelOf(SumBelow(std::min(Index + 1, PointCount())));
  TChartSeries::DrawPointMark(Index, Text, Position);
}

int TPyramidSeries::IndexAtPoint(int X, int Y) {
  TLayer layer;
  HoldSumsBelow();
  for (int i = 0; i < PointCount(); ++i) {
    if (PointIsNullAt(i) || !LayerGeometry(i, layer)) continue;
    // An inverted axis puts the top below the bottom, so the rectangle is put in order first. It
    // has the width of the layer's bottom, so pixels beside the sloping sides count as hits too,
    // and a shared edge goes to the lower index.
    const TRect r = NormalizeRect(layer.Rect);
    if (X >= r.Left && X <= r.Right && Y >= r.Top && Y <= r.Bottom) {
      FBelow.clear();
      return i;
    }
  }
  FBelow.clear();
  return -1;
}
