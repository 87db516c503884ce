// The gantt series: tasks as bars from start to end date on their rows, with elbow connectors.
#include "chart/extra/series/gantt_series.h"

#include <algorithm>
#include <cmath>

#include "chart/core/chart.h"
#include "chart/core/texts.h"
#include "platform/rtl/datetime.h"

// A task is a point whose X is the start and whose Y is the row, with two parallel lists for its
// end and the index of the task that follows it. New values for these lists are set as temporary
// values just before the point is inserted. Links are plain indices, so both removal methods pass
// through RenumberLinks to keep them on the right tasks. DrawPoint paints the bar and then its
// connector, while the mark and hit-test methods stretch the inherited point behaviour over the
// whole bar.
ZV_CLASS_IMPL(TGanttSeries, TPointSeries)

void TGanttSeries::DeclareProperties(TClassInfo& c) {
  using S = TGanttSeries;
  // True here matches FColorEachPoint as the constructor sets it; the two belong together.
  c.Boolean<S>("ColorEachPoint", &S::ColorEachPoint, &S::SetColorEachPoint, true);
  c.Object<S, TChartPen>("ConnectingPen", &S::ConnectingPen, &S::SetConnectingPen);
  c.Object<S, TChartValueList>("EndValues", &S::EndValues, &S::SetEndValues);
  c.Object<S, TChartValueList>("NextTask", &S::NextTask, &S::SetNextTask);
  c.Object<S, TChartValueList>("StartValues", &S::StartValues, &S::SetStartValues);
}

TGanttSeries::TGanttSeries(TComponent* AOwner) : TPointSeries(AOwner) {
  SetHorizontalOrientation();
  FClickableLine = false;
  CalcVisibleRange = false;
  XValues()->SetName(GrafMsgStart);
  XValues()->SetDefaultDateTime(true);
  FColorEachPoint = true;
  FEndValues = new TChartValueList(this, GrafMsgEnd);
  FEndValues->SetDefaultDateTime(true);
  FNextTask = new TChartValueList(this, GrafMsgNextTask);
  FPointer->SetStyle(psRectangle);
  FConnectingPen = NewPen();
}

void TGanttSeries::Assign(TPersistent* Source) {
  // The pen is copied only from another gantt series; other sources go straight to the inherited
  // Assign.
  if (auto* s = dynamic_cast<TGanttSeries*>(Source)) FConnectingPen->Assign(s->FConnectingPen.get());
  TPointSeries::Assign(Source);
}

int TGanttSeries::AddGanttTask(double Start, double End, double Row, const std::string& Label, TColor Color) {
  // The end must be waiting in its list before AddXYPoint creates the task.
  FEndValues->SetTempValue(End);
  return AddXYPoint(Start, Row, Label, Color);
}

int TGanttSeries::InsertXYPoint(double X, double Y, const std::string& Label, TColor Color) {
  // A new task has no follower; a stored one read back keeps its own.
  if (!ReadingStoredPoints()) FNextTask->SetTempValue(-1);
  return TPointSeries::InsertXYPoint(X, Y, Label, Color);
}

void TGanttSeries::RemovePointAt(int Index) {
  // The point goes first, so that RenumberLinks walks only the remaining tasks while their links
  // still use the old numbering.
  TPointSeries::RemovePointAt(Index);
  RenumberLinks(Index, 1);
}

void TGanttSeries::RemovePointRange(TPointIndex First, int Number, bool Renumber) {
  TPointSeries::RemovePointRange(First, Number, Renumber);
  RenumberLinks(First.Index(), Number);
}

void TGanttSeries::RenumberLinks(int First, int Number) {
  for (int i = 0; i < PointCount(); ++i) {
    const double next = ValueAt(FNextTask, i);
    // Written as a negated comparison so that NaN is skipped too; converting such a value or one
    // beyond the int range would be undefined.
    if (!(std::fabs(next) < 2147483647.0)) continue;
    const int n = static_cast<int>(std::nearbyint(next));
    // After removing 3 tasks from index 2, a link to 6 becomes 3, links to 2, 3 or 4 become -1,
    // and a link to 1 stays.
    if (n >= First + Number) FNextTask->StoreValue(TPointIndex::OfSeries(i), n - Number);
    else if (n >= First) FNextTask->StoreValue(TPointIndex::OfSeries(i), -1);
  }
}

double TGanttSeries::LargestX() {
  const double v = TPointSeries::LargestX();
  // Starts alone would leave the last bars outside the axis range. An empty series has no ends to
  // compare and keeps the inherited value.
  return PointCount() > 0 ? std::max(v, FEndValues->MaxValue()) : v;
}

void TGanttSeries::DrawPoint(int Index) {
  if (!FParentChart || !FPointer->Visible()) return;
  const TColor c = PointColorAt(Index);
  // A task coloured clNone shows neither its bar nor its connector; a hidden pointer has the same
  // effect.
  if (c == clNone) return;
  TCanvas3D* canvas = FParentChart->PanelCanvas();
  FPointer->SetupCanvas(canvas, c);
  const int x0 = PointXPixelAt(Index);
  const int x1 = HorizPixelOf(ValueAt(FEndValues, Index));
  const int y = PointYPixelAt(Index);
  // The shape is placed by its centre and half its width. From 10 to 31 the half is 10 and the
  // centre 20, so an odd width loses a pixel.
  const int h = (x1 - x0) / 2;
  FPointer->DrawShapeAt(canvas, FParentChart->View3D(), x0 + h, y, h, FPointer->VertSize(), c, PointerStyleAt(Index));
  if (!FConnectingPen->Visible()) return;
  const double next = ValueAt(FNextTask, Index);
  if (!(std::fabs(next) < 2147483647.0)) return;
  const int n = static_cast<int>(std::nearbyint(next));
  // This takes in -1, the mark for no follower, and indices past the last task.
  if (n < 0 || n >= PointCount()) return;
  canvas->ApplyPen(FConnectingPen.get());
  canvas->CanvasBrush()->SetStyle(bsClear);
  const int x2 = PointXPixelAt(n), y2 = PointYPixelAt(n);
  // The elbow turns halfway between this task's end and the follower's start: 100 and 140 turn at
  // 120. A follower starting earlier, at 60, puts the turn at 80, left of the end.
  const int m = x1 + (x2 - x1) / 2;
  canvas->MoveTo3D(x1, y, MiddleZ);
  canvas->LineTo3D(m, y, MiddleZ);
  canvas->LineTo3D(m, y2, MiddleZ);
  canvas->LineTo3D(x2, y2, MiddleZ);
}

void TGanttSeries::DrawPointMark(int Index, const std::string& Text, TSeriesMarkPosition& Position) {
  // Half the way from the arrow's start to the bar's end: 100 and 160 move the mark by 30. Both
  // arrow ends shift alike, so the arrow keeps its shape.
  const int dx = (HorizPixelOf(ValueAt(FEndValues, Index)) - Position.ArrowFrom.X) / 2;
  Position.LeftTop.X += dx;
  Position.LeftTop.Y += Position.Height / 2;
  Position.ArrowFrom.X += dx;
  Position.ArrowTo.X += dx;
  TPointSeries::DrawPointMark(Index, Text, Position);
}

bool TGanttSeries::PointerHit(int Index, int, int, int X, int Y) {
  const int x0 = PointXPixelAt(Index), x1 = HorizPixelOf(ValueAt(FEndValues, Index));
  // The ends of the bar count as hits, but the vertical test is strict: with a VertSize of 8, a
  // pixel 7 rows away hits and one 8 away does not.
  return x0 <= X && X <= x1 && std::abs(Y - PointYPixelAt(Index)) < FPointer->VertSize();
}

void TGanttSeries::GenerateRandomPoints(int Count, bool) {
  static const std::string* const labels[] = {
      &GrafMsgDesign,  &GrafMsgPrototyping, &GrafMsgDevelopment, &GrafMsgSales,      &GrafMsgMarketing,
      &GrafMsgTesting, &GrafMsgManufac,     &GrafMsgDebugging,   &GrafMsgNewVersion, &GrafMsgBanking};
  // Count is an upper limit, and the random part holds the sample to 30 tasks at most. A Count of
  // 0 gives -1 and the loop adds nothing.
  const int k = std::min(Count - 1, 10 + RandomInteger(20));
  const double today = Date();
  for (int j = 0; j <= k; ++j) {
    const double start = today + 3 * j + RandomInteger(5);
    const double end = start + 9 + RandomInteger(16);
    const int index = AddGanttTask(start, end, j % 10, *labels[j % 10], clDefault);
    for (int i = 0; i < PointCount(); ++i) {
      // Looks for the first other task that has no follower and ends before the new one starts,
      // and links only that one.
      if (i == index || ValueAt(FNextTask, i) != -1 || !(ValueAt(FEndValues, i) < start)) continue;
      FNextTask->StoreValue(TPointIndex::OfSeries(i), index);
      break;
    }
  }
}

void TGanttSeries::SetupGalleryPreview(bool Enabled) {
  TPointSeries::SetupGalleryPreview(Enabled);
  SetColorEachPoint(Enabled);
  FPointer->SetVertSize(3);
  FPointer->Gradient()->SetVisible(true);
}

bool TGanttSeries::AcceptsSeriesAsSource(TChartSeries* Series) {
  // The cast also turns down a null series, before the inherited check is asked.
  return dynamic_cast<TGanttSeries*>(Series) != nullptr && TPointSeries::AcceptsSeriesAsSource(Series);
}
