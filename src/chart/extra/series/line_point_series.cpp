// Line-point and bar-join series.
#include "chart/extra/series/line_point_series.h"

#include "chart/core/chart.h"

// ============================================================================
// TMyPointSeries

ZV_CLASS_IMPL(TMyPointSeries, TPointSeries)

void TMyPointSeries::DeclareProperties(TClassInfo& c) {
  using S = TMyPointSeries;
  c.Object<S, TChartPen>("LinesPen", &S::LinesPen, &S::SetLinesPen);
}

TMyPointSeries::TMyPointSeries(TComponent* AOwner) : TPointSeries(AOwner) {
  FLinesPen = NewPen();
  FLinesPen->SetColor(clRed);
  // The defaults are set along with the values, here and for the pointer below, so that red, flat
  // and diamond count as this class's defaults.
  FLinesPen->ColorDefault = clRed;
  FPointer->SetDraw3D(false);
  FPointer->Draw3DDefault = false;
  FPointer->SetStyle(psDiamond);
  FPointer->StyleDefault = psDiamond;
}

void TMyPointSeries::Assign(TPersistent* Source) {
  // A source of another class has no lines' pen to copy; the base class still takes what it can
  // from it.
  if (auto* s = dynamic_cast<TMyPointSeries*>(Source)) FLinesPen->Assign(s->FLinesPen.get());
  TPointSeries::Assign(Source);
}

void TMyPointSeries::DrawPoint(int Index) {
  // A null point, a hidden pen or a missing axis skips only the lines; the base call below runs in
  // every case.
  if (FParentChart && !PointIsNullAt(Index) && FLinesPen->Visible() && FHorizAxisInUse && FVertAxisInUse) {
    TCanvas3D* canvas = FParentChart->PanelCanvas();
    canvas->CanvasBrush()->SetStyle(bsClear);
    // With a clear brush and transparent background, the gaps of a dashed pen show what lies
    // behind.
    canvas->SetBackgroundMode(TRANSPARENT);
    canvas->ApplyPen(FLinesPen.get());
    const int x = PointXPixelAt(Index), y = PointYPixelAt(Index);
    // One path with its corner at the point: for (120, 90), a vertical axis at x = 40 and a
    // horizontal axis at y = 300, it runs (40, 90), (120, 90), (120, 300).
    const TPoint drop[3] = {Point(FVertAxisInUse->AxisLinePos, y), Point(x, y), Point(x, FHorizAxisInUse->AxisLinePos)};
    canvas->PolylineWithZ(drop, StartZ);
  }
  TPointSeries::DrawPoint(Index);
}

// ============================================================================
// TBarJoinSeries

ZV_CLASS_IMPL(TBarJoinSeries, TBarSeries)

void TBarJoinSeries::DeclareProperties(TClassInfo& c) {
  using S = TBarJoinSeries;
  c.Object<S, TChartPen>("JoinPen", &S::JoinPen, &S::SetJoinPen);
}

TBarJoinSeries::TBarJoinSeries(TComponent* AOwner) : TBarSeries(AOwner) { FJoinPen = NewPen(); }

void TBarJoinSeries::Assign(TPersistent* Source) {
  if (auto* s = dynamic_cast<TBarJoinSeries*>(Source)) FJoinPen->Assign(s->FJoinPen.get());
  TBarSeries::Assign(Source);
}

void TBarJoinSeries::PrepareChartDraw() {
  TBarSeries::PrepareChartDraw();
  // Without this reset the first bar would be joined to the last bar of the previous paint.
  FFirstBar = true;
}

void TBarJoinSeries::DrawPoint(int Index) {
  TBarSeries::DrawPoint(Index);
  // Returning here leaves FPrevBar as it was, so the next bar drawn is joined across the gap to
  // the last one before it.
  if (!FParentChart || PointIsNullAt(Index) || !HasStackTotal(Index)) return;
  const TRect bar = CurrentBarRect;
  if (!FFirstBar && FJoinPen->Visible()) {
    TCanvas3D* canvas = FParentChart->PanelCanvas();
    canvas->ApplyPen(FJoinPen.get());
    TPoint from, to;
    // Drawn in descending order, the previous bar is taken to lie to the right, so the line runs
    // from this bar's right edge to that one's left edge.
    if (!DrawsAscending()) {
      from = Point(bar.Right, bar.Top);
      to = Point(FPrevBar.Left, FPrevBar.Top);
    } else {
      const TBarStyle style = BarStyleAt(Index);
      const bool centres = style == bsPyramid || style == bsEllipse || style == bsArrow || style == bsCone;
      // With the previous bar at 10 to 30 and this one at 50 to 70, the line runs from 30 to 50,
      // or from 20 to 60 for the styles joined at their centres.
      from = Point(centres ? (FPrevBar.Left + FPrevBar.Right) / 2 : FPrevBar.Right, FPrevBar.Top);
      to = Point(centres ? (bar.Left + bar.Right) / 2 : bar.Left, bar.Top);
    }
    if (FParentChart->View3D()) canvas->LinePointsAtDepth(from, to, EndZ);
    else canvas->LineFromTo(from.X, from.Y, to.X, to.Y);
  }
  // Recorded even when the join pen is hidden, so the previous bar is always the last one that got
  // this far.
  FFirstBar = false;
  FPrevBar = bar;
}

void TBarJoinSeries::SetupGalleryPreview(bool Enabled) {
  TBarSeries::SetupGalleryPreview(Enabled);
  FJoinPen->SetColor(clBlue);
  FJoinPen->SetWidth(2);
  LoadDemoData(2);
}
