// The arrow series: arrows from (X0, Y0) to (X1, Y1) in axis units, drawn with heads sized by the pointer.
#include "chart/extra/series/arrow_series.h"

#include <algorithm>
#include <cmath>

#include "chart/core/chart.h"
#include "chart/core/texts.h"
#include "chart/core/utilities.h"

namespace {

// Keeps each arrow as an ordinary point for its start and two further value lists for its end, and
// draws it between the two pixels. AddArrowPoint fills all four values under one index. ArrowStart
// and ArrowEnd turn that index into pixels for both drawing and hit testing, and the four extreme
// functions widen the axis range so that the ends fit too.
int ArrowchaNearest(double v) { return ClampAxisPixel(v); }

}  // namespace

ZV_CLASS_IMPL(TArrowSeries, TPointSeries)

void TArrowSeries::DeclareProperties(TClassInfo& c) {
  using S = TArrowSeries;
  // The head's size is the pointer's: the pointer stores it.
  auto notStored = [](TObject*) { return false; };
  c.Integer<S>("ArrowHeight", &S::ArrowHeight, &S::SetArrowHeight).WithStored(notStored);
  c.Integer<S>("ArrowWidth", &S::ArrowWidth, &S::SetArrowWidth).WithStored(notStored);
  c.Integer<S>("ArrowPercent", &S::ArrowPercent, &S::SetArrowPercent, 50);
  c.Object<S, TChartValueList>("EndXValues", &S::EndXValues, &S::SetEndXValues);
  c.Object<S, TChartValueList>("EndYValues", &S::EndYValues, &S::SetEndYValues);
  c.Object<S, TChartValueList>("StartXValues", &S::StartXValues, &S::SetStartXValues);
  c.Object<S, TChartValueList>("StartYValues", &S::StartYValues, &S::SetStartYValues);
}

TArrowSeries::TArrowSeries(TComponent* AOwner) : TPointSeries(AOwner) {
  FEndXValues = new TChartValueList(this, GrafMsgEndX);
  FEndXValues->SetDefaultDateTime(true);
  FEndYValues = new TChartValueList(this, GrafMsgEndY);
  XValues()->SetDefaultDateTime(true);
  CalcVisibleRange = false;
  FPointer->SetInflateMargins(false);
  // Value and default change together, here and for the marks below, so a new arrow series still
  // counts as having its default settings.
  FPointer->InflateMarginsDefault = false;
  FMarks->Pen()->SetVisible(false);
  FMarks->Pen()->VisibleDefault = false;
  FMarks->SetTransparent(true);
  FMarks->SetTransparentByDefault(true);
}

int TArrowSeries::AddArrowPoint(double X0, double Y0, double X1, double Y1, const std::string& Label, TColor Color) {
  // The end must be in the temporary values before AddXYPoint runs, because that call adds the
  // point; set afterwards, it would come too late for this arrow.
  FEndXValues->SetTempValue(X1);
  FEndYValues->SetTempValue(Y1);
  return AddXYPoint(X0, Y0, Label, Color);
}

TPoint TArrowSeries::ArrowEnd(int Index) {
  return Point(HorizPixelOf(ValueAt(FEndXValues, Index)), VertPixelOf(ValueAt(FEndYValues, Index)));
}

void TArrowSeries::DrawPoint(int Index) {
  if (!FParentChart) return;
  const TColor c = PointColorAt(Index);
  if (c == clNone) return;
  TCanvas3D* canvas = FParentChart->PanelCanvas();
  const bool is3D = FParentChart->View3D();
  if (is3D) {
    FPointer->SetupCanvas(canvas, c);
  } else {
    TChartPen* pen = FPointer->Pen();
    if (pen->Visible()) canvas->ApplyPenWithColor(pen, c);
    else canvas->CanvasPen()->SetStyle(psClear);
  }
  canvas->Arrow(is3D, ArrowStart(Index), ArrowEnd(Index), ArrowWidth(), ArrowHeight(), MiddleZ, FArrowPercent);
}

double TArrowSeries::LargestX() {
  const double v = TPointSeries::LargestX();
  // With no points the end list has no maximum to offer, so the inherited result stands. With
  // starts up to 5 and ends up to 9 the result is 9.
  return PointCount() > 0 ? std::max(v, FEndXValues->MaxValue()) : v;
}

double TArrowSeries::SmallestX() {
  const double v = TPointSeries::SmallestX();
  return PointCount() > 0 ? std::min(v, FEndXValues->MinValue()) : v;
}

double TArrowSeries::LargestY() {
  const double v = TPointSeries::LargestY();
  return PointCount() > 0 ? std::max(v, FEndYValues->MaxValue()) : v;
}

double TArrowSeries::SmallestY() {
  const double v = TPointSeries::SmallestY();
  return PointCount() > 0 ? std::min(v, FEndYValues->MinValue()) : v;
}

int TArrowSeries::IndexAtPoint(int X, int Y) {
  const TPoint m = Point(X, Y);
  // The lowest matching index wins where arrows overlap. The test follows the line from start to
  // end with the pen's width, not the outline of the head.
  for (int i = 0; i < PointCount(); ++i)
    if (PointNearSegmentPoints(m, ArrowStart(i), ArrowEnd(i), Pen()->Width())) return i;
  return -1;
}

void TArrowSeries::GenerateRandomPoints(int Count, bool) {
  double x0, step, y0, span, firstY;
  PrepareSampleRange(Count, x0, step, y0, span, firstY);
  // At least 1, so RandomInteger is not asked for a number from an empty range when the sample
  // range is very small.
  const int w = std::max(1, ArrowchaNearest(Count * step));
  const int d = std::max(1, ArrowchaNearest(span));
  for (int i = 0; i < Count; ++i) {
    const double sx = x0 + RandomInteger(w), sy = y0 + RandomInteger(d);
    const double ex = sx + RandomInteger(w), ey = sy + RandomInteger(d);
    AddArrowPoint(sx, sy, ex, ey, "", clDefault);
  }
}

void TArrowSeries::SetupGalleryPreview(bool Enabled) {
  TPointSeries::SetupGalleryPreview(Enabled);
  LoadDemoData(3);
  SetArrowWidth(12);
  SetArrowHeight(12);
  if (!Enabled) SetSeriesColor(clSilver);
}

// The cast also yields null for a null Series, so that is refused before the inherited check runs.
bool TArrowSeries::AcceptsSeriesAsSource(TChartSeries* Series) {
  return dynamic_cast<TArrowSeries*>(Series) != nullptr && TPointSeries::AcceptsSeriesAsSource(Series);
}
