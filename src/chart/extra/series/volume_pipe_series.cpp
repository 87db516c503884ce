// The volume pipe series: the points as slices of a narrowing pipe, each slice's area its value's share.
#include "chart/extra/series/volume_pipe_series.h"

#include <algorithm>
#include <cmath>

#include "chart/core/chart.h"
#include "chart/core/texts.h"
#include "chart/core/utilities.h"

namespace {

// Divides a pipe that narrows to the right into slices whose areas follow the values.
// ComputeOutline sets the corners and the area, SliceBoundaryOf turns a running sum into a
// distance from the left edge, and DrawVisiblePoints builds the slices from these and keeps them
// in Slices. Marks and hit tests read Slices, so they reflect the latest paint. Rounding here
// gives 0 for values that are not numbers or do not fit an int.
int Nearest(double v) {
  if (!(std::fabs(v) < 2147483647.0)) return 0;
  return static_cast<int>(std::nearbyint(v));
}

}  // namespace

ZV_CLASS_IMPL(TVolumePipeSeries, TChartSeries)

void TVolumePipeSeries::DeclareProperties(TClassInfo& c) {
  using S = TVolumePipeSeries;
  c.Boolean<S>("ColorEachPoint", &S::ColorEachPoint, &S::SetColorEachPoint, true);
  c.Object<S, TChartBrush>("Brush", &S::Brush, &S::SetBrush);
  c.Integer<S>("ConePercent", &S::ConePercent, &S::SetConePercent, 30);
  c.Object<S, TGrafGradient>("Gradient", &S::Gradient, &S::SetGradient);
  c.Object<S, TChartPen>("LinesPen", &S::LinesPen, &S::SetLinesPen);
  c.Object<S, TChartPen>("Pen", &S::Pen, [](S* s, TChartPen* p) { s->SetPen(p); });
}

TVolumePipeSeries::TVolumePipeSeries(TComponent* AOwner) : TChartSeries(AOwner) {
  auto repaint = [this](TObject*) { RequestRedraw(); };
  FGradient = std::make_unique<TGrafGradient>(repaint);
  FGradient->SetVisible(true);
  // The defaults are set along with the values, so a new series' gradient counts as unchanged.
  FGradient->VisibleDefault = true;
  FGradient->SetMidColor(clWhite);
  FGradient->MidColorDefault = clWhite;
  FLinesPen = NewPen();
  FColorEachPoint = true;
  CalcVisibleRange = false;
}

// Detaches from the chart while this class's members still exist.
TVolumePipeSeries::~TVolumePipeSeries() {
  if (FParentChart) TChartSeries::SetParentChart(nullptr);
}

void TVolumePipeSeries::PrepareChartDraw() {
  TChartSeries::PrepareChartDraw();
  // Repeated before each paint, so an axis shown by hand is hidden again while the series is
  // active.
  if (Active() && FVertAxisInUse) FVertAxisInUse->SetVisible(false);
}

void TVolumePipeSeries::ComputeOutline(const TRect& R) {
  // Half the cone percentage comes off the top and half off the bottom at the right end. For a
  // height of 200 and 30 percent, h is 30.
  const double h = (R.Bottom - R.Top) * (FConePercent / 2) * 0.01;
  // Corners run clockwise from the top left. A rectangle from (0, 0) to (404, 200) at 30 percent
  // gives (2, 2), (402, 30), (402, 170) and (2, 198): heights 196 and 140, width 400, area 67200.
  Corners[0] = Point(R.Left + 2, R.Top + 2);
  Corners[1] = Point(R.Right - 2, Nearest(R.Top + h));
  Corners[2] = Point(R.Right - 2, Nearest(R.Bottom - h));
  Corners[3] = Point(R.Left + 2, R.Bottom - 2);
  LeftHeight = Corners[3].Y - Corners[0].Y;
  RightHeight = Corners[2].Y - Corners[1].Y;
  PipeWidth = Corners[1].X - Corners[0].X;
  PipeArea = Nearest(PipeWidth * (LeftHeight + RightHeight) * 0.5);
}

// The total takes absolute values but the sum keeps signs, so a negative value moves the boundary
// back: 30, -10, 60 give shares of 30, 20 and 80 percent.
int TVolumePipeSeries::SliceBoundary(int Index) {
  double sum = 0, total = 0;
  for (int i = 0; i < PointCount(); ++i) {
    const double v = ValueAt(YValues(), i);
    total += std::fabs(v);
    if (i <= Index) sum += v;
  }
  return SliceBoundaryOf(sum, total);
}

int TVolumePipeSeries::SliceBoundaryOf(double sum, double total) const {
  // With nothing to share out, the boundaries stay at the left edge.
  if (total == 0 || !std::isfinite(total)) return 0;
  const double area = PipeArea * (sum / total * 100) * 0.01;
  const double hl = LeftHeight, w = PipeWidth, d = LeftHeight - RightHeight;
  // A straight pipe (equal heights) divides its area linearly.
  if (d == 0) return hl == 0 ? 0 : Nearest(area / hl);
  // The area up to x is hl * x - d * x² / (2w), solved here for x. With heights 196 and 140 and
  // width 400, half the area, 33600, gives x = 183, short of the middle because the left end is
  // taller. At the full area the root equals w times the right height, so for a pipe ending in a
  // point rounding could push disc below zero.
  const double disc = std::max(0.0, hl * hl * w * w - 2 * d * area * w);
  return Nearest((hl * w - std::sqrt(disc)) / d);
}

void TVolumePipeSeries::DrawVisiblePoints() {
  if (!FParentChart) return;
  TCanvas3D* canvas = FParentChart->PanelCanvas();
  const bool is3D = FParentChart->View3D();
  canvas->CanvasBrush()->SetStyle(bsClear);
  // Above 100 percent the upper and lower edges would cross.
  if (FConePercent > 100) FConePercent = 100;
  TRect r = FParentChart->ChartArea;
  if (FMarks->Visible() && FirstVisible >= 0) {
    canvas->ApplyFont(FMarks->Font());
    const int h = canvas->TextHeight("W");
    int tallest = 0;
    for (int i = FirstVisible; i <= LastVisible; ++i) {
      const std::string text = BuildMarkText(i);
      const int lines = static_cast<int>(std::count(text.begin(), text.end(), LineSeparator)) + 1;
      // A mark's height is its number of lines times the text height; the tallest one sets the
      // strip kept free above the pipe.
      tallest = std::max(tallest, h * lines);
    }
    r.Top += tallest;
  }
  ComputeOutline(r);
  // Emptied before each paint. A null point keeps an empty slice, which marks and hit tests skip.
  Slices.assign(static_cast<size_t>(PointCount()), {});
  int prevX = Corners[0].X, prevDrop = 0;
  if (PipeWidth != 0) {
    // One running sum: a boundary each from scratch made the paint quadratic.
    double total = 0, sum = 0;
    for (int i = 0; i < PointCount(); ++i) total += std::fabs(ValueAt(YValues(), i));
    for (int i = 0; i < PointCount(); ++i) {
      // Added before the null test, so the sum matches SliceBoundary. As prevX stays put for a
      // null point, the next slice also covers its share.
      sum += ValueAt(YValues(), i);
      if (PointIsNullAt(i)) continue;
      const int boundary = SliceBoundaryOf(sum, total);
      const int x = Corners[0].X + boundary;
      // How far the sloping edge has come in at this boundary: 183 of 400 with a full drop of 28
      // gives 13.
      const int drop = Nearest(static_cast<double>(boundary) / PipeWidth * (Corners[1].Y - Corners[0].Y));
      std::vector<TPoint>& slice = Slices[static_cast<size_t>(i)];
      // Starts at the bottom right and goes round by the top, so entries 0 and 2 lie on opposite
      // sides; DrawPointMark relies on that.
      slice = {Point(x, Corners[3].Y - drop), Point(x, Corners[0].Y + drop), Point(prevX, Corners[0].Y + prevDrop),
               Point(prevX, Corners[3].Y - prevDrop)};
      if (FLinesPen->Visible()) canvas->ApplyPen(FLinesPen.get());
      else canvas->CanvasPen()->SetStyle(psClear);
      const TColor c = PointColorAt(i);
      if (FGradient->Visible()) {
        // Both ends take the point's colour while the middle colour stays as set.
        FGradient->SetStartColor(c);
        FGradient->SetEndColor(c);
        FGradient->DrawInPolygon(canvas, slice, is3D, StartZ);
        // Leaves the polygon call below to draw just the outline over the gradient.
        canvas->CanvasBrush()->SetStyle(bsClear);
      } else {
        canvas->ApplyBrush(Brush(), c, Brush()->Color());
      }
      if (is3D) canvas->PolygonWithZ(slice, StartZ);
      else canvas->Polygon(slice);
      prevX = x;
      prevDrop = drop;
    }
  }
  // The outline goes last so the slices do not cover it.
  if (Pen()->Visible()) {
    canvas->CanvasBrush()->SetStyle(bsClear);
    canvas->ApplyPen(Pen());
    if (is3D) canvas->PolygonWithZ(Corners, StartZ);
    else canvas->Polygon(Corners);
  }
}

void TVolumePipeSeries::DrawPointMark(int Index, const std::string& Text, TSeriesMarkPosition& Position) {
  if (Index >= 0 && Index < static_cast<int>(Slices.size()) && !Slices[static_cast<size_t>(Index)].empty() &&
      FParentChart) {
    const auto& s = Slices[static_cast<size_t>(Index)];
    // Centres the mark over its slice, in the strip kept free above the pipe. Both arrow ends
    // share one point, so the arrow has no length.
    const int x = (s[0].X + s[2].X) / 2, top = FParentChart->ChartArea.Top;
    Position.LeftTop = Point(x - Position.Width / 2, top);
    Position.ArrowFrom = Position.ArrowTo = Point(x, top + Position.Height);
  }
  TChartSeries::DrawPointMark(Index, Text, Position);
}

int TVolumePipeSeries::IndexAtPoint(int X, int Y) {
  const int base = TChartSeries::IndexAtPoint(X, Y);
  if (base >= 0 || FirstVisible < 0) return base;
  // The size test covers points added since the last paint, which have no slice yet.
  for (int i = FirstVisible; i <= LastVisible && i < static_cast<int>(Slices.size()); ++i) {
    const auto& s = Slices[static_cast<size_t>(i)];
    if (!s.empty() && PointInsidePolygon(Point(X, Y), s)) return i;
  }
  return -1;
}

void TVolumePipeSeries::GenerateRandomPoints(int Count, bool) {
  // Holds pointers rather than copies, so a text changed later is still picked up.
  static const std::string* const labels[] = {&GrafMsgCars, &GrafMsgPhones, &GrafMsgTables, &GrafMsgMonitors,
                                              &GrafMsgLamps};
  // Adding 1 prevents a zero value, whose slice would have no width. The five labels repeat.
  for (int i = 0; i < Count; ++i) AddSingleValue(RandomInteger(1000) + 1, *labels[i % 5]);
}
