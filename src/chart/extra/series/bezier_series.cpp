// The Bezier series: its points drawn as the end and control points of a chain of Bezier curves.
#include "chart/extra/series/bezier_series.h"

#include <algorithm>
#include <cmath>

#include "chart/core/chart.h"
#include "chart/core/texts.h"
#include "platform/ui/application/enumnames.h"

namespace {

// Draws the points as a chain of curves, some points being curve ends and those between them
// control points. DrawVisiblePoints converts the points to pixels, then either hands them to the
// platform in one call or lets DrawSegment draw the straight pieces that CurveSegment computes.
// Segments continue from the current pen position, so they must be drawn in order after the move
// to the first point.
int BezieNearest(double v) { return ClampAxisPixel(v); }

// The limit applies while drawing and not in the setter: a count of 10000 stays stored but draws
// 4096 pieces.
constexpr int kMaxBezierPieces = 4096;

}  // namespace

const TEnumInfo& BezierStyleEnumInfo() { return EnumNamesOf<TBezierStyle>(); }

ZV_CLASS_IMPL(TBezierSeries, TCustomSeries)

void TBezierSeries::DeclareProperties(TClassInfo& c) {
  using S = TBezierSeries;
  c.Enum<S>("BezierStyle", BezierStyleEnumInfo(), &S::BezierStyle, &S::SetBezierStyle, bsWindows);
  c.Object<S, TChartPen>("LinePen", &S::LinePen, &S::SetLinePen);
  c.Integer<S>("NumBezierPoints", &S::NumBezierPoints, &S::SetNumBezierPoints, 32);
  c.Object<S, TSeriesPointer>("Pointer", &S::Pointer, &S::SetPointer);
  c.Method<S, TSeriesClickPointerEvent>(
      "OnClickPointer", [](S* s) { return s->OnClickPointer; },
      [](S* s, const TSeriesClickPointerEvent& e) { s->OnClickPointer = e; });
}

TBezierSeries::TBezierSeries(TComponent* AOwner) : TCustomSeries(AOwner) {}

void TBezierSeries::Assign(TPersistent* Source) {
  if (auto* s = dynamic_cast<TBezierSeries*>(Source)) {
    FBezierStyle = s->FBezierStyle;
    FNumBezierPoints = s->FNumBezierPoints;
  }
  TCustomSeries::Assign(Source);
}

void TBezierSeries::SetBezierStyle(TBezierStyle Value) {
  if (FBezierStyle == Value) return;
  FBezierStyle = Value;
  RequestRedraw();
}

void TBezierSeries::SetNumBezierPoints(int Value) {
  // CurveSegment divides by this count, so zero must not get in.
  if (Value < 2) throw ChartException(GrafMsgExNumberOfBezierPointsShouldBe1);
  ChangeInteger(FNumBezierPoints, Value);
}

void TBezierSeries::SetSeriesColor(TColor Value) {
  TCustomSeries::SetSeriesColor(Value);
  LinePen()->SetColor(Value);
}

std::vector<TPoint> TBezierSeries::CurveSegment(const std::vector<TPoint>& P, int Kind, int End) const {
  std::vector<TPoint> out;
  // A segment uses Kind points, the last at End. Kind 4 with End 3 takes points 0 to 3; with End 2
  // it would start at -1, so the result is empty.
  if (End >= static_cast<int>(P.size()) || End - (Kind - 1) < 0) return out;
  // A stored count beyond any screen's worth of pieces draws that many only.
  const int n = std::min(FNumBezierPoints, kMaxBezierPieces);
  out.reserve(static_cast<size_t>(n));
  const size_t e = static_cast<size_t>(End);
  // Starts at 1 because t = 0 is the segment's start, where the pen already stands; i = n gives t
  // = 1, the end point.
  for (int i = 1; i <= n; ++i) {
    const double t = static_cast<double>(i) / n, u = 1 - t;
    double x, y;
    if (Kind == 3) {
      const TPoint a = P[e - 2], b = P[e - 1], c = P[e];
      // At t = 0.5 the weights are 0.25, 0.5 and 0.25, so X values 0, 10 and 0 give 5.
      x = a.X * u * u + b.X * 2 * t * u + c.X * t * t;
      y = a.Y * u * u + b.Y * 2 * t * u + c.Y * t * t;
    } else {
      const TPoint a = P[e - 3], b = P[e - 2], c = P[e - 1], d = P[e];
      x = a.X * u * u * u + b.X * 3 * t * u * u + c.X * 3 * t * t * u + d.X * t * t * t;
      y = a.Y * u * u * u + b.Y * 3 * t * u * u + c.Y * 3 * t * t * u + d.Y * t * t * t;
    }
    out.push_back(Point(BezieNearest(x), BezieNearest(y)));
  }
  return out;
}

void TBezierSeries::DrawSegment(const std::vector<TPoint>& Points, int Kind, int End) {
  // Lets the bsWindows case ask for End 2 even when there are only one or two points.
  if (End >= static_cast<int>(Points.size())) return;
  TCanvas3D* canvas = FParentChart->PanelCanvas();
  if (FColorEachLine) canvas->CanvasPen()->SetColor(PointColorAt(End));
  const bool is3D = FParentChart->View3D();
  for (const TPoint& p : CurveSegment(Points, Kind, End)) {
    if (is3D) canvas->LineTo3D(p.X, p.Y, StartZ);
    else canvas->LineTo(p.X, p.Y);
  }
}

void TBezierSeries::DrawVisiblePoints() {
  if (!FParentChart || PointCount() == 0) return;
  TCanvas3D* canvas = FParentChart->PanelCanvas();
  const bool is3D = FParentChart->View3D();
  const int n = PointCount();
  std::vector<TPoint> points(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) points[static_cast<size_t>(i)] = Point(PointXPixelAt(i), PointYPixelAt(i));
  canvas->ApplyPen(LinePen());
  canvas->CanvasBrush()->SetStyle(bsClear);
  canvas->SetBackgroundMode(TRANSPARENT);
  if (LinePen()->Visible()) {
    if (is3D) canvas->MoveTo3D(points[0].X, points[0].Y, StartZ);
    else canvas->MovePenTo(points[0].X, points[0].Y);
    switch (FBezierStyle) {
      case bsBezier3:
        // Neighbouring segments share an end: five points give 0 to 2 and 2 to 4, and a sixth
        // would not be part of the curve.
        for (int j = 2; j <= n - 1; j += 2) DrawSegment(points, 3, j);
        break;
      case bsBezier4:
        for (int j = 3; j <= n - 1; j += 3) DrawSegment(points, 4, j);
        break;
      case bsWindows:
        if (is3D || canvas->RendersWithoutGdi() || !canvas->GetDrawingDC()) {
          // The first segment takes only three points, so the cubic ones start from point 2, the
          // next ending at point 5.
          DrawSegment(points, 3, 2);
          for (int j = 5; j <= n - 1; j += 3) DrawSegment(points, 4, j);
        } else if (const int count = (n / 3) * 3; count > 0) {
          // PolyBezierTo takes points in threes, so seven points pass six. Drawing starts at point
          // 0, which is also the first control point.
          canvas->GetDrawingDC()->PolyBezierTo(points.data(), count);
        }
        break;
    }
  }
  if (FPointer->Visible())
    for (int i = 0; i < n; ++i) {
      const TColor c = PointColorAt(i);
      // A clNone point loses only its pointer; the curve still uses it.
      if (c != clNone) PaintPointer(points[static_cast<size_t>(i)].X, points[static_cast<size_t>(i)].Y, i, c);
    }
}

void TBezierSeries::SetupGalleryPreview(bool Enabled) {
  TCustomSeries::SetupGalleryPreview(Enabled);
  LoadDemoData(3);
  SetColorEachPoint(Enabled);
  FPointer->SetDraw3D(false);
}
