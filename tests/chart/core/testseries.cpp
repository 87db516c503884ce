// The chart test doubles: a small point series, a recording tool, simple functions and a recording chart.
#include "chart/core/testseries.h"

#include <cmath>

// These doubles leave traces that a test can read afterwards: the series logs the points it is
// asked to draw, the tool stores event codes, and the chart swaps its canvas for a recording one
// that Pass draws on. The functions reduce a value list to a sum or an average. The draw log is
// one static list shared by the series, so entries stay until a test clears them.
ZV_CLASS_IMPL_NOPROPS(TTestSeries, TChartSeries)

TTestSeries::TTestSeries(TComponent* AOwner) : TChartSeries(AOwner) {
  FPointer = std::make_unique<TSeriesPointer>(this);
  FPointer->SetBrushColor(clDefault);
  FPointer->StoreHorizSize(3);
  FPointer->StoreVertSize(3);
}

TTestSeries::~TTestSeries() = default;

std::vector<std::string>& TTestSeries::DrawnLog() {
  static std::vector<std::string> log;
  return log;
}

void TTestSeries::DrawPoint(int Index) {
  // Logged before the checks below, so null points and points of a series without a chart also
  // appear in the log.
  DrawnLog().push_back(Name() + ":" + std::to_string(Index));
  if (!ParentChart() || PointIsNullAt(Index)) return;
  FPointer->SetupCanvas(ParentChart()->PanelCanvas(), PointColorAt(Index));
  FPointer->DrawStyled(PointXPixelAt(Index), PointYPixelAt(Index), FPointer->Style(), PointColorAt(Index));
}

int TTestSeries::IndexAtPoint(int X, int Y) {
  if (!ParentChart() || !GetHorizAxis() || !GetVertAxis()) return -1;
  TCanvas3D* canvas = ParentChart()->PanelCanvas();
  // The lowest index wins where pointers overlap.
  for (int i = 0; i < PointCount(); ++i) {
    TPoint p = Point(PointXPixelAt(i), PointYPixelAt(i));
    // In 3D the point is drawn away from its flat position, so it is projected at the series'
    // front depth before it is compared with the mouse.
    if (ParentChart()->View3D()) p = canvas->ProjectXYZ(p.X, p.Y, StartZ);
    // Sizes count from the centre to each side: with size 3, a point at X 100 is hit from 97 to
    // 103.
    if (std::abs(X - p.X) <= FPointer->HorizSize() && std::abs(Y - p.Y) <= FPointer->VertSize()) return i;
  }
  return -1;
}

void TTestSeries::GetHorizMargins(int& Left, int& Right) {
  TChartSeries::GetHorizMargins(Left, Right);
  FPointer->WidenHorizMargins(Left, Right);
}

void TTestSeries::GetVertMargins(int& Top, int& Bottom) {
  TChartSeries::GetVertMargins(Top, Bottom);
  FPointer->WidenVertMargins(Top, Bottom);
}

ZV_CLASS_IMPL_NOPROPS(TRecordingTool, TGrafCustomTool)

void TRecordingTool::HandleChartEvent(int Code) { ChartEvents.push_back(Code); }

void TRecordingTool::HandleMouseEvent(int Kind, TMouseButton, TShiftState, int, int) {
  MouseKinds.push_back(Kind);
  if (Kind == cmeDown && CancelOnDown && ParentChart()) ParentChart()->MouseCancelled = true;
}

ZV_CLASS_IMPL_NOPROPS(TTestAxisTool, TGrafCustomToolAxis)
ZV_CLASS_IMPL_NOPROPS(TTestSeriesTool, TGrafCustomToolSeries)
ZV_CLASS_IMPL_NOPROPS(TTestSumFunction, TGrafFunction)
ZV_CLASS_IMPL_NOPROPS(TTestMovingAverage, TGrafMovingFunction)

double TTestSumFunction::ComputeValue(TChartSeries* Source, int First, int Last) {
  TChartValueList* list = SourceValueList(Source);
  // A negative First means the whole list, whatever Last holds. An empty list then gives Last =
  // -1, the loop does not run and the sum is 0.
  if (First < 0) {
    First = 0;
    Last = list->Count() - 1;
  }
  double sum = 0;
  for (int i = First; i <= Last && i < list->Count(); ++i) sum += list->GetValue(TPointIndex::OfSeries(i));
  return sum;
}

double TTestSumFunction::ComputeValueMany(TCustomSeriesList* Sources, int Index) {
  double sum = 0;
  // A series too short to have a value at Index adds nothing to the sum.
  for (TChartSeries* s : *Sources)
    if (Index < s->PointCount()) sum += s->MainValue(TPointIndex::OfSeries(Index));
  return sum;
}

double TTestMovingAverage::ComputeValue(TChartSeries* Source, int First, int Last) {
  TChartValueList* list = SourceValueList(Source);
  double sum = 0;
  for (int i = First; i <= Last; ++i) sum += list->GetValue(TPointIndex::OfSeries(i));
  // Both ends are included, so First 2 and Last 4 divide by 3. The range is used as given, so Last
  // must not be below First.
  return sum / (Last - First + 1);
}

TTestChart::TTestChart(TComponent* AOwner, int Width, int Height, bool Recording) : TChart(AOwner) {
  SetBounds(0, 0, Width, Height);
  if (Recording) {
    auto canvas = std::make_unique<TRecordingCanvas>(Width, Height);
    // The plain pointer is taken before the move, because the chart owns the canvas afterwards.
    // Rec stays valid only while the chart keeps that canvas.
    Rec = canvas.get();
    ReplaceCanvas(std::move(canvas));
    Rec->Clear();
  }
}

void TTestChart::Pass() {
  // Rec is null when the chart was built with Recording false, and the pass then does nothing.
  if (!Rec) return;
  DrawOnCanvas(Rec->Surface()->Canvas(), Rect(0, 0, Width(), Height()));
}

void RegisterTestChartClasses() {
  // The static's initialiser runs on the first call only, so repeated calls do not register the
  // classes again.
  static const bool done = [] {
    RegisterClasses({&TChart::StaticClass(), &TTestSeries::StaticClass(), &TRecordingTool::StaticClass(),
                     &TTestAxisTool::StaticClass(), &TTestSeriesTool::StaticClass(), &TTestSumFunction::StaticClass(),
                     &TTestMovingAverage::StaticClass()});
    return true;
  }();
  (void)done;
}
