// Step histograms: touching bars from the axis to each value, with an optional outline and separators.
#include "chart/series/histogram_series.h"

#include <algorithm>

#include "chart/core/chart.h"
#include "chart/core/texts.h"

// Draws a series as touching steps from the axis to each value. BarBounds starts a bar at the edge
// left in FPreviousEdge by the call before, so DrawPoint and IndexAtPoint must take the bars in
// drawing order from FirstDrawnIndex. The horizontal series overrides BarBounds and shares the
// drawing code, which works in position and value coordinates and swaps them when needed.
ZV_CLASS_IMPL(THistogramSeries, TCustomLineSeries)

void THistogramSeries::DeclareProperties(TClassInfo& c) {
  using S = THistogramSeries;
  c.Object<S, TChartBrush>("Brush", &S::HistogramBrush, &S::SetHistogramBrush);
  c.Object<S, TChartHiddenPen>("LinesPen", &S::LinesPen, &S::SetLinesPen);
  c.Object<S, TChartPen>("Pen", &S::HistogramPen, &S::SetHistogramPen);
  c.Integer<S>("Transparency", &S::Transparency, &S::SetTransparency, 0);
}

THistogramSeries::THistogramSeries(TComponent* AOwner) : TCustomLineSeries(AOwner) {
  // The callback holds this, which is sound because the series owns the pen.
  FLinesPen = std::make_unique<TChartHiddenPen>([this](TObject*) { RequestRedraw(); });
}

THistogramSeries::~THistogramSeries() = default;

// The histogram's own parts are copied only from another histogram, while the inherited Assign
// runs for any source.
void THistogramSeries::Assign(TPersistent* Source) {
  if (auto* h = dynamic_cast<THistogramSeries*>(Source)) {
    Pen()->Assign(h->Pen());
    FLinesPen->Assign(h->FLinesPen.get());
    Brush()->Assign(h->Brush());
    FTransparency = h->FTransparency;
  }
  TCustomLineSeries::Assign(Source);
}

// Half a bar in pixels, from the page size if one is set and otherwise from the point count. Both
// divisions drop the remainder: 500 pixels for 12 bars give 41, then 20. No bars or no axis gives
// 0.
int THistogramSeries::HalfWidth() {
  const int bars =
      FParentChart && FParentChart->MaxPointsPerPage() > 0 ? FParentChart->MaxPointsPerPage() : PointCount();
  TChartAxis* axis = IsVertical() ? GetHorizAxis() : GetVertAxis();
  if (bars == 0 || !axis) return 0;
  return (axis->AxisLength / bars) / 2;
}

// A bar is centred on its point, so the outer bars need half a bar of room along the position
// axis, plus the pen's width for the outline.
void THistogramSeries::GetHorizMargins(int& Left, int& Right) {
  TCustomLineSeries::GetHorizMargins(Left, Right);
  const int pen = Pen()->Visible() ? Pen()->Width() : 0;
  if (IsVertical()) {
    const int h = HalfWidth();
    Left += h;
    Right += h + pen;
  } else {
    Right += pen;
  }
}

void THistogramSeries::GetVertMargins(int& Top, int& Bottom) {
  TCustomLineSeries::GetVertMargins(Top, Bottom);
  const int pen = Pen()->Visible() ? Pen()->Width() : 0;
  if (IsVertical()) {
    Top += pen;
  } else {
    const int h = HalfWidth();
    Top += h + pen;
    Bottom += h;
  }
}

void THistogramSeries::FindVisibleRange() {
  TCustomLineSeries::FindVisibleRange();
  // One more bar at each side, so the bars at the edges connect.
  if (FirstVisible > 0) --FirstVisible;
  // An empty range, with LastVisible below zero, is left as it is.
  if (LastVisible >= 0 && LastVisible < PointCount() - 1) ++LastVisible;
}

// Has a side effect: it moves FPreviousEdge on. With a half width of 20, a first point at 100
// gives 81 to 121 and stores 120; the next at 141 gives 120 to 162. Starting from the stored edge
// hides the rounding in HalfWidth that could otherwise open gaps.
TRect THistogramSeries::BarBounds(int Index) {
  const int bars =
      FParentChart && FParentChart->MaxPointsPerPage() > 0 ? FParentChart->MaxPointsPerPage() : PointCount();
  if (bars == 0) return TRect(0, 0, 0, 0);
  const int h = HalfWidth();
  const int x = PointXPixelAt(Index);
  TRect r;
  if (Index == FirstDrawnIndex()) {
    r.Left = x - h + 1;
    r.Right = x + h + 1;
    // When drawing from right to left, Left holds the larger x. Callers sort the edges before
    // filling or testing.
    if (!DrawsAscending()) std::swap(r.Left, r.Right);
  } else {
    r.Left = FPreviousEdge;
    r.Right = DrawsAscending() ? x + h + 1 : x - h - 1;
  }
  FPreviousEdge = r.Right - 1;
  r.Top = PointYPixelAt(Index);
  TChartAxis* axis = GetVertAxis();
  // The foot of the bar lies at the axis's low end, which is StartPixel when the axis is inverted.
  r.Bottom = axis->Inverted() ? axis->StartPixel : axis->EndPixel;
  return r;
}

void THistogramSeries::DrawPoint(int Index) {
  if (!FParentChart) return;
  TCanvas3D* canvas = FParentChart->PanelCanvas();
  const bool is3D = FParentChart->View3D();
  const bool vertical = IsVertical();
  TRect r = BarBounds(Index);
  // The fill gets no border of its own; the outline follows as single lines, so that no full side
  // appears between touching bars.
  canvas->CanvasPen()->SetStyle(psClear);
  if (Brush()->Style() != bsClear) {
    canvas->ApplyBrush(Brush(), PointColorAt(Index));
    TRect fill = r;
    // On an inverted axis Top is the larger y and becomes the bottom edge after sorting: 80 over a
    // foot of 20 fills 20 to 81.
    if (vertical && GetVertAxis()->Inverted()) ++fill.Top;
    TRect normal(std::min(fill.Left, fill.Right), std::min(fill.Top, fill.Bottom), std::max(fill.Left, fill.Right),
                 std::max(fill.Top, fill.Bottom));
    std::unique_ptr<TGrafBlend> blend;
    if (FTransparency > 0)
      blend = canvas->BeginBlending(is3D ? canvas->ProjectRectAtDepth(normal, MiddleZ) : normal, FTransparency);
    if (is3D) {
      TRect z = normal;
      --z.Right;
      canvas->RectangleWithZ(z, MiddleZ);
    } else {
      canvas->FillRect(normal);
    }
    if (blend) canvas->EndBlending(std::move(blend));
  }
  const bool first = Index == FirstDrawnIndex();
  const bool last = Index == (DrawsAscending() ? LastVisible : FirstVisible);
  // Takes position and value pairs and swaps them for horizontal bars, so the code below is
  // written once for both directions.
  auto line = [&](int x0, int y0, int x1, int y1) {
    if (!vertical) {
      std::swap(x0, y0);
      std::swap(x1, y1);
    }
    if (is3D) canvas->LineAtDepth(x0, y0, x1, y1, MiddleZ);
    else canvas->LineFromTo(x0, y0, x1, y1);
  };
  // Along the position axis (a) and the value axis (v) of the bar.
  const int a0 = vertical ? r.Left : r.Bottom, a1 = vertical ? r.Right : r.Top;
  const int vTop = vertical ? r.Top : r.Right, vBase = vertical ? r.Bottom : r.Left;
  if (Pen()->Visible()) {
    canvas->ApplyPenWithColor(Pen(), Pen()->Color());
    canvas->SetBackgroundMode(TRANSPARENT);
    // Only the first bar has its starting side drawn from the foot. Later ones draw just the step
    // from the neighbour's value to their own, say from 120 to 80.
    if (first) line(a0, vBase, a0, vTop);
    else if (Index > 0) line(a0, vTop, a0, vertical ? PointYPixelAt(Index - 1) : PointXPixelAt(Index - 1));
    // The end is pulled in by one pixel to match FPreviousEdge, so the line meets the next bar's
    // start.
    line(a0, vTop, a1 + (vertical ? -1 : 1), vTop);
    if (last) line(a1 + (vertical ? -1 : 1), vTop, a1 + (vertical ? -1 : 1), vBase);
  }
  if (FLinesPen->Visible() && Index >= 1 && !first) {
    canvas->ApplyPenWithColor(FLinesPen.get(), FLinesPen->Color());
    const int previous = vertical ? PointYPixelAt(Index - 1) : PointXPixelAt(Index - 1);
    const bool inverted = (vertical ? GetVertAxis() : GetHorizAxis())->Inverted();
    // The separator stops at the shorter of the two bars: with tops at y 80 and 120 on a normal
    // vertical axis it ends at 120.
    int end = vertical ? (inverted ? std::min(vTop, previous) : std::max(vTop, previous))
                       : (inverted ? std::max(vTop, previous) : std::min(vTop, previous));
    // Without the outline the end pixel is one less, on an inverted axis
    // too, where the line then stops short of the bar; the horizontal form
    // mirrors it, its values growing to the right.
    if (!Pen()->Visible()) end += vertical ? -1 : 1;
    line(a0, vBase, a0, end);
  }
}

// Walks the bars again from the first drawn one, because BarBounds needs its predecessor's edge.
// The point is first brought back to flat coordinates at MiddleZ. Where neighbours share a pixel,
// the bar drawn earlier wins.
int THistogramSeries::IndexAtPoint(int X, int Y) {
  if (FirstVisible < 0 || !FParentChart) return -1;
  int x = X, y = Y;
  FParentChart->PanelCanvas()->UnprojectPoint(x, y, MiddleZ);
  const int first = FirstDrawnIndex();
  const int step = DrawsAscending() ? 1 : -1;
  const int end = DrawsAscending() ? LastVisible : FirstVisible;
  // The end is tested inside the loop, after the bar, so the same loop serves both directions and
  // includes the last bar.
  for (int i = first;; i += step) {
    const TRect r = BarBounds(i);
    const TRect n(std::min(r.Left, r.Right), std::min(r.Top, r.Bottom), std::max(r.Left, r.Right),
                  std::max(r.Top, r.Bottom));
    if (n.Contains(TPoint{x, y})) return i;
    if (i == end) break;
  }
  return -1;
}

void THistogramSeries::EnumGalleryStyles(const std::function<void(const std::string&)>& Proc) {
  TCustomLineSeries::EnumGalleryStyles(Proc);
  for (const char* s : {"Hollow", "No Border", "Lines", "Transparency"}) Proc(s);
}

void THistogramSeries::ApplyGalleryStyle(TChartSeries* Series, int Index) {
  auto* h = dynamic_cast<THistogramSeries*>(Series);
  if (!h) return;
  // The cases follow the order of the four names in EnumGalleryStyles, so the two must change
  // together. Any other index leaves the series unchanged.
  switch (Index) {
    case 1: h->Brush()->SetStyle(bsClear); break;
    case 2: h->Pen()->SetVisible(false); break;
    case 3: h->LinesPen()->SetVisible(true); break;
    case 4: h->SetTransparency(30); break;
    default: break;
  }
}

ZV_CLASS_IMPL_NOPROPS(THorizHistogramSeries, THistogramSeries)

THorizHistogramSeries::THorizHistogramSeries(TComponent* AOwner) : THistogramSeries(AOwner) {
  SetHorizontalOrientation();
  // Y is the position here, so the points are sorted by Y, and X keeps the order in which the
  // values came.
  FXValues->SetOrder(loNone);
  FYValues->SetOrder(loAscending);
}

// Chains the bars upwards, towards smaller y. With a half width of 20, a first point at 200 gives
// 181 to 221 and stores 182; the next at 160 runs from 140 to 182.
TRect THorizHistogramSeries::BarBounds(int Index) {
  const int bars =
      FParentChart && FParentChart->MaxPointsPerPage() > 0 ? FParentChart->MaxPointsPerPage() : PointCount();
  if (bars == 0) return TRect(0, 0, 0, 0);
  const int h = HalfWidth();
  const int y = PointYPixelAt(Index);
  TRect r;
  if (Index == FirstDrawnIndex()) {
    r.Top = y - h + 1;
    r.Bottom = y + h + 1;
  } else {
    r.Bottom = FPreviousEdge;
    r.Top = y - h;
  }
  FPreviousEdge = r.Top + 1;
  // One pixel past the value; on an inverted axis this may lie left of Left, which the callers'
  // sorting handles.
  r.Right = PointXPixelAt(Index) + 1;
  TChartAxis* axis = GetHorizAxis();
  r.Left = axis->Inverted() ? axis->EndPixel : axis->StartPixel;
  return r;
}

namespace {

void StartHistogramSeries() {
  RegisterSeriesType(&THistogramSeries::StaticClass(), &GrafMsgExHistogram, &GrafMsgExStats, 1);
  RegisterSeriesType(&THorizHistogramSeries::StaticClass(), &GrafMsgExHorizontalHistogram, &GrafMsgExStats, 1);
}

void EndHistogramSeries() {
  // Must name the same classes as StartHistogramSeries registers.
  UnregisterSeriesTypes({&THistogramSeries::StaticClass(), &THorizHistogramSeries::StaticClass()});
}

TRegistrationUnit HistogramSeriesUnit(StartHistogramSeries, EndHistogramSeries);

}  // namespace

void RegisterHistogramSeriesTypes() { HistogramSeriesUnit.Start(); }

void UnregisterHistogramSeriesTypes() { HistogramSeriesUnit.End(); }
