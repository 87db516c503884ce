// The selector tool: handles on the clicked chart part, dragging legend, titles and annotations, resizing.
#include "chart/extra/tools/selector_tool.h"

#include <cstdlib>

#include "chart/core/texts.h"
#include "chart/series/tools.h"

// Lets the mouse pick a part of the chart, marks it with square handles, and moves its box or
// resizes the chart. A left press either starts a resize at the corner or replaces the selection,
// which is held as a clicked part, an annotation, a movable shape or a wall. Moves and the release
// then act on the drag and resize flags that the press set. After each chart paint the handles are
// drawn again from the stored selection, so selecting only has to invalidate the chart.
ZV_CLASS_IMPL(TSelectorTool, TGrafCustomTool)

void TSelectorTool::DeclareProperties(TClassInfo& c) {
  using T = TSelectorTool;
  // The defaults given here repeat the initial values of the fields and must change together with
  // them.
  c.Boolean<T>("AllowDrag", &T::AllowDrag, &T::SetAllowDrag, true);
  c.Boolean<T>("AllowResizeChart", &T::AllowResizeChart, &T::SetAllowResizeChart, false);
  c.Object<T, TChartBrush>("Brush", &T::Brush, &T::SetBrush);
  c.Integer<T>("HandleSize", &T::HandleSize, &T::SetHandleSize, 3);
  c.Object<T, TChartPen>("Pen", &T::Pen, &T::SetPen);
  PublishToolEvent(c, "OnDragged", &T::OnDragged);
  PublishToolEvent(c, "OnDragging", &T::OnDragging);
  PublishToolEvent(c, "OnResized", &T::OnResized);
  PublishToolEvent(c, "OnResizing", &T::OnResizing);
  PublishToolEvent(c, "OnSelected", &T::OnSelected);
}

TSelectorTool::TSelectorTool(TComponent* AOwner) : TGrafCustomTool(AOwner) {}

// Detaches from the chart while this class's own members still exist.
TSelectorTool::~TSelectorTool() {
  if (FParentChart) SetParentChart(nullptr);
}

std::string TSelectorTool::ToolTypeName() const { return GrafMsgExSelector; }

void TSelectorTool::Notification(TComponent* AComponent, TOperation Operation) {
  TGrafCustomTool::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  // FShape was taken from the annotation, so it goes too, and the drag ends; otherwise the next
  // move or paint would use a freed box.
  if (AComponent == FAnnotation) {
    FAnnotation = nullptr;
    FShape = nullptr;
    FDragging = false;
  }
  if (AComponent == FPart.ASeries) FPart = {};
}

// Notifications are withdrawn before the pointers are dropped, since the pointers are needed for
// it. This neither repaints nor fires OnSelected; Select does both itself.
void TSelectorTool::ClearSelection() {
  if (FAnnotation) FAnnotation->RemoveFreeNotification(this);
  if (FPart.ASeries) FPart.ASeries->RemoveFreeNotification(this);
  FPart = {};
  FAnnotation = nullptr;
  FShape = nullptr;
  FWall = nullptr;
}

// Needs a parent chart, which the mouse handler has checked. OnSelected fires last, when the new
// selection is complete.
void TSelectorTool::Select(int X, int Y) {
  ClearSelection();
  auto* chart = dynamic_cast<TCustomChart*>(FParentChart);
  // The first active annotation in the tool list that contains the point wins, and the chart's own
  // parts are then not looked at.
  for (TGrafCustomTool* t : *FParentChart->Tools())
    if (auto* a = dynamic_cast<TAnnotationTool*>(t); a && a->Active() && a->ContainsPoint(X, Y)) {
      FAnnotation = a;
      FShape = a->Shape();
      a->FreeNotification(this);
      break;
    }
  if (!FAnnotation && chart) {
    chart->PartAtPoint(Point(X, Y), FPart);
    // A part that sets FShape here can be dragged. The back wall is kept apart in FWall, so it can
    // be selected but not moved.
    switch (FPart.Part) {
      case cpLegend: FShape = chart->Legend(); break;
      case cpTitle: FShape = chart->Title(); break;
      case cpFoot: FShape = chart->Foot(); break;
      case cpSubTitle: FShape = chart->SubTitle(); break;
      case cpSubFoot: FShape = chart->SubFoot(); break;
      case cpChartRect: FWall = chart->BackWall(); break;
      default: break;
    }
    // Asks to be told when the series is freed, so that Notification can drop the pointer to it.
    if (FPart.ASeries) FPart.ASeries->FreeNotification(this);
  }
  FParentChart->Invalidate();
  if (OnSelected) OnSelected(this);
}

void TSelectorTool::HandleMouseEvent(int Kind, TMouseButton Button, TShiftState Shift, int X, int Y) {
  TGrafCustomTool::HandleMouseEvent(Kind, Button, Shift, X, Y);
  if (!FParentChart || Shift.Contains(ssDouble)) return;
  if (Kind == cmeDown) {
    if (Button != mbLeft) return;
    // Tested before selecting, so a resize leaves the selection as it was. In a 400 by 300 chart a
    // press at (395, 306) resizes, while one at (391, 300) is 9 pixels off and selects.
    if (FAllowResizeChart && std::abs(X - FParentChart->Width()) <= 8 && std::abs(Y - FParentChart->Height()) <= 8) {
      FResizing = true;
      FResized = false;
      return;
    }
    Select(X, Y);
    FDragging = FAllowDrag && FShape;
    if (FDragging) {
      // Keeps the distance from the mouse to the box corner, so the box does not jump to the
      // pointer. With the box at 100 and a press at 130 the offset is -30; moving to 132 asks for
      // 102 and is ignored, moving to 133 asks for 103 and moves the box.
      FOffset = {FShape->ShapeBox.Left - X, FShape->ShapeBox.Top - Y};
      FMoved = false;
    }
  } else if (Kind == cmeMove) {
    if (FDragging && FShape) {
      // The first two pixels of a drag do not move the box: a click must not.
      const int left = FOffset.X + X;
      if (left != FShape->ShapeBox.Left && (FMoved || std::abs(left - FShape->ShapeBox.Left) > 2)) {
        FShape->SetLeft(left);
        // The flag serves both axes: once the box has moved in one direction, it follows single
        // pixels in the other as well.
        FMoved = true;
      }
      const int top = FOffset.Y + Y;
      if (top != FShape->ShapeBox.Top && (FMoved || std::abs(top - FShape->ShapeBox.Top) > 2)) {
        FShape->SetTop(top);
        FMoved = true;
      }
      // Fires on each move of the drag, even while the box has not yet left its place.
      if (OnDragging) OnDragging(this);
      return;
    }
    if (FResizing) {
      // The alignment goes first, as an aligned control takes its size from its parent.
      if (FParentChart->Align() != alNone) FParentChart->SetAlign(alNone);
      if (FParentChart->Width() != X) FParentChart->SetWidth(X);
      if (FParentChart->Height() != Y) FParentChart->SetHeight(Y);
      FResized = true;
      if (OnResizing) OnResizing(this);
    }
  } else if (Kind == cmeUp) {
    // The flags are cleared after the events, so a handler still sees Dragging() or Resizing() as
    // true. A click that moved nothing fires neither event.
    if (FMoved && OnDragged) OnDragged(this);
    if (FResized && OnResized) OnResized(this);
    FDragging = FMoved = FResizing = FResized = false;
  }
}

void TSelectorTool::DrawHandle(int X, int Y) {
  FHandles.push_back({X, Y});
  FParentChart->PanelCanvas()->Rectangle(X - FHandleSize, Y - FHandleSize, X + FHandleSize, Y + FHandleSize);
}

void TSelectorTool::DrawHandle3D(int X, int Y, int Z) {
  FHandles.push_back({X, Y});
  FParentChart->PanelCanvas()->RectangleWithZ(Rect(X - FHandleSize, Y - FHandleSize, X + FHandleSize, Y + FHandleSize),
                                              Z);
}

// A box without width gets no handles.
void TSelectorTool::DrawCorners(const TRect& R) {
  if (R.Right - R.Left <= 0) return;
  DrawHandle(R.Left, R.Top);
  DrawHandle(R.Right, R.Top);
  DrawHandle(R.Left, R.Bottom);
  DrawHandle(R.Right, R.Bottom);
}

void TSelectorTool::DrawSeriesHandles(bool Marks) {
  TChartSeries* s = FPart.ASeries;
  if (!s || s->PointCount() == 0) return;
  const int count = s->PointCount();
  // A negative visible index means no range is known, and the whole series is used instead.
  int first = s->FirstVisible < 0 ? 0 : s->FirstVisible;
  int last = s->LastVisible < 0 ? count - 1 : s->LastVisible;
  if (last >= count) last = count - 1;
  const int n = first == last ? count : last - first;
  // Thins the handles on long series: points 0 to 100 give n = 100 and a step of 5, so 21 points
  // are marked. Up to 20, each point is marked.
  const int k = n <= 20 ? 1 : n / 20;
  for (int i = first; i <= last; i += k) {
    if (!Marks) {
      DrawHandle3D(s->PointXPixel(TPointIndex::OfSeries(i)), s->PointYPixel(TPointIndex::OfSeries(i)), s->MiddleZ);
      continue;
    }
    TSeriesMarkPosition* p = s->Marks()->Positions()->PositionAt(i);
    // A point without a stored mark position gets no handles.
    if (!p) continue;
    const TRect r = p->ToRect();
    const int z = s->Marks()->ZPosition;
    DrawHandle3D(r.Left, r.Top, z);
    DrawHandle3D(r.Right, r.Top, z);
    DrawHandle3D(r.Left, r.Bottom, z);
    DrawHandle3D(r.Right, r.Bottom, z);
  }
}

void TSelectorTool::HandleChartEvent(int Code) {
  TGrafCustomTool::HandleChartEvent(Code);
  if (Code != cteAfterDraw || !FParentChart || FParentChart->IsPrinting || !ShowHandles) return;
  auto* chart = dynamic_cast<TCustomChart*>(FParentChart);
  if (!chart) return;
  FHandles.clear();
  TCanvas3D* canvas = chart->PanelCanvas();
  canvas->ApplyPen(Pen());
  canvas->ApplyBrush(Brush(), Brush()->Color());
  // The shape comes before the part, because a selected annotation leaves FPart empty and would
  // otherwise get the handles of the whole chart.
  if (FShape) {
    DrawCorners(FShape->ShapeBox);
    return;
  }
  switch (FPart.Part) {
    case cpNone: {
      // Moved inwards by half a handle, so the squares fit inside the chart: with size 3 and a
      // width of 400 the centres lie at 3 and 397.
      TRect r = chart->ClientRect();
      r.Left += FHandleSize;
      r.Top += FHandleSize;
      r.Right -= FHandleSize;
      r.Bottom -= FHandleSize;
      DrawCorners(r);
      break;
    }
    case cpLegend:
      if (chart->Legend()->Visible()) DrawCorners(chart->Legend()->ShapeBox);
      break;
    case cpAxis:
      if (FPart.AAxis) DrawCorners(FPart.AAxis->GetBoundsRect());
      break;
    case cpSeries: DrawSeriesHandles(false); break;
    case cpTitle: DrawCorners(chart->Title()->ShapeBox); break;
    case cpFoot: DrawCorners(chart->Foot()->ShapeBox); break;
    case cpSubTitle: DrawCorners(chart->SubTitle()->ShapeBox); break;
    case cpSubFoot: DrawCorners(chart->SubFoot()->ShapeBox); break;
    case cpChartRect: {
      // The back wall stands behind every series: at the chart's whole
      // depth, not one series' slot.
      const TRect& r = chart->ChartArea;
      const int z = chart->DepthWidth();
      for (TPoint p :
           {TPoint{r.Left, r.Top}, TPoint{r.Right, r.Top}, TPoint{r.Left, r.Bottom}, TPoint{r.Right, r.Bottom}}) {
        // Projected to the screen first, so the flat handles sit on the wall's corners in 3D too.
        const TPoint q = canvas->ProjectXYZ(p.X, p.Y, z);
        DrawHandle(q.X, q.Y);
      }
      break;
    }
    case cpSeriesMarks: DrawSeriesHandles(true); break;
    default: break;
  }
}
