// The pyramid series.
#include "chart/extra/grafpyramid.h"

#include <algorithm>
#include <cmath>

#include "chart/core/chart.h"

namespace {

// In the default rounding mode halves go to the even number: 2.5 becomes 2 and 3.5 becomes 4.
int PyramidNearest(double v) { return static_cast<int>(std::nearbyint(v)); }

}  // namespace

ZV_CLASS_IMPL(TPyramidSeries, TChartSeries)

void TPyramidSeries::DeclareProperties(TClassInfo& c) {
  using S = TPyramidSeries;
  c.Object<S, TChartBrush>("Brush", &S::Brush, &S::SetBrush);
  c.Object<S, TChartPen>("Pen", &S::Pen, [](S* s, TChartPen* p) { s->SetPen(p); });
  c.Integer<S>("SizePercent", &S::SizePercent, &S::SetSizePercent, 50);
}

TPyramidSeries::TPyramidSeries(TComponent* AOwner) : TChartSeries(AOwner) {
  FColorEachPoint = true;
  CalcVisibleRange = false;
}

TPyramidSeries::~TPyramidSeries() {
  if (FParentChart) TChartSeries::SetParentChart(nullptr);
}

void TPyramidSeries::GetHorizMargins(int& Left, int& Right) {
  Left = 20;
  Right = 20;
}

double TPyramidSeries::LargestX() {
  // The series' place in the chart's list is its X position, so several pyramids stand side by
  // side; a series not found counts as 0.
  return FParentChart ? std::max(0, FParentChart->SeriesList()->IndexOf(this)) : 0;
}

bool TPyramidSeries::DrawsAscending() { return !(FVertAxisInUse && FVertAxisInUse->Inverted()); }

// Layers stack in point order, narrowing with the share of the total below them. With values 10,
// 30 and 60, layer 1 runs from 90 percent of the full width at its bottom to 60 at its top.
bool TPyramidSeries::LayerGeometry(int Index, TLayer& Layer) {
  double total = 0, below = 0;
  for (int i = 0; i < PointCount(); ++i) {
    total += YValues()->GetValue(i);
    if (i < Index) below += YValues()->GetValue(i);
  }
  // A pyramid of nothing has no layers.
  if (total == 0 || !std::isfinite(total) || !FHorizAxisInUse) return false;
  const double value = YValues()->GetValue(Index);
  const int depth = EndZ - StartZ;
  // The factor 0.005 takes the percentage and halves it: an axis of 200 pixels at 50 percent gives
  // a half width of 50.
  const int w = PyramidNearest(FHorizAxisInUse->AxisLength * FSizePercent * 0.005);
  const int c = HorizPixelOf(LargestX());
  const double b = 100 - below * 100 / total;
  Layer.BottomHalfWidth = PyramidNearest(w * b * 0.01);
  // With 90 percent left and a depth of 40, the inset is 2 at front and back.
  Layer.BottomDepthInset = 100 - b > 0 ? PyramidNearest((100 - b) * depth * 0.005) : 0;
  const double t = 100 - (below + value) * 100 / total;
  Layer.TopHalfWidth = PyramidNearest(w * t * 0.01);
  Layer.TopHalfDepth = t >= 100 ? 0 : PyramidNearest(t * depth * 0.005);
  Layer.Rect = Rect(c - Layer.BottomHalfWidth, VertPixelOf(below + value), c + Layer.BottomHalfWidth, VertPixelOf(below));
  return true;
}

void TPyramidSeries::DrawPoint(int Index) {
  // A null point is not drawn, yet its stored value still counts in LayerGeometry's sums.
  if (!FParentChart || PointIsNull(Index)) return;
  TLayer layer;
  if (!LayerGeometry(Index, layer)) return;
  TCanvas3D* canvas = FParentChart->PanelCanvas();
  canvas->ApplyBrush(Brush(), PointColor(Index), Brush()->Color());
  if (Pen()->Visible()) canvas->ApplyPen(Pen());
  else canvas->CanvasPen()->SetStyle(psClear);
  canvas->TruncatedPyramid(layer.Rect, StartZ + layer.BottomDepthInset, EndZ - layer.BottomDepthInset,
                           layer.TopHalfWidth, layer.TopHalfDepth);
}

void TPyramidSeries::DrawPointMark(int Index, const std::string& Text, TSeriesMarkPosition& Position) {
  double sum = 0;
  // The sum includes the point itself, so the mark is placed at the layer's top edge.
  for (int i = 0; i <= Index && i < PointCount(); ++i) sum += YValues()->GetValue(i);
  Position.LeftTop.Y = VertPixelOf(sum);
  TChartSeries::DrawPointMark(Index, Text, Position);
}

int TPyramidSeries::IndexAtPoint(int X, int Y) {
  TLayer layer;
  for (int i = 0; i < PointCount(); ++i) {
    if (PointIsNull(i) || !LayerGeometry(i, layer)) continue;
    // An inverted axis can swap top and bottom, so the edges are ordered first. The test uses the
    // base's full width, so points beside the slanted sides also hit.
    const TRect r = NormalizeRect(layer.Rect);
    if (X >= r.Left && X <= r.Right && Y >= r.Top && Y <= r.Bottom) return i;
  }
  return -1;
}
