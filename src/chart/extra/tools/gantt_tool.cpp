// The gantt tool: moves gantt bars or stretches their ends with the mouse, with hover cursors.
#include "chart/extra/tools/gantt_tool.h"

#include <cstdlib>

#include "chart/core/texts.h"
#include "chart/extra/series/gantt_series.h"
#include "chart/series/tools.h"
#include "platform/ui/controls/uitypes.h"

// Lets the user move gantt bars or stretch one end with the mouse. A press picks a bar and the
// part held, stored in FBar and FPart; each move shifts that part by the distance travelled along
// the axis since FLastValue, and the release sets FBar back to -1. While no bar is held, moves
// only set the cursor. Without a gantt series or a chart, mouse events go no further than the base
// class.
ZV_CLASS_IMPL(TGanttTool, TGrafCustomToolSeries)

void TGanttTool::DeclareProperties(TClassInfo& c) {
  using T = TGanttTool;
  c.Boolean<T>("AllowDrag", &T::AllowDrag, &T::SetAllowDrag, true);
  c.Boolean<T>("AllowResize", &T::AllowResize, &T::SetAllowResize, true);
  c.Integer<T>("CursorDrag", &T::CursorDrag, &T::SetCursorDrag, crHandPoint).WithIdents(&CursorIdents());
  c.Integer<T>("CursorResize", &T::CursorResize, &T::SetCursorResize, crSizeWE).WithIdents(&CursorIdents());
  c.Integer<T>("MinPixels", &T::MinPixels, &T::SetMinPixels, 5);
  PublishToolEvent(c, "OnDragBar", &T::OnDragBar);
  PublishToolEvent(c, "OnResizeBar", &T::OnResizeBar);
}

TGanttTool::TGanttTool(TComponent* AOwner) : TGrafCustomToolSeries(AOwner) {}

TGanttTool::~TGanttTool() {
  if (FParentChart) SetParentChart(nullptr);
}

std::string TGanttTool::ToolTypeName() const { return GrafMsgExGanttDrag; }

TGanttSeries* TGanttTool::Gantt() const { return dynamic_cast<TGanttSeries*>(FSeries); }

// Needs a series; the mouse handler calls it only after Gantt() has returned one.
double TGanttTool::AxisValueAt(int X) const { return FSeries->GetHorizAxis()->PixelToValue(X); }

// Finds the first bar with an end near the mouse, or returns -1 and leaves Part untouched. The
// mouse must be within half the pointer's height of the bar's row: with a height of 11 and a row
// at 100, from 95 to 105. Sideways the distance must be less than FMinPixels, so 5 accepts up to 4
// pixels. The start is tested first and wins when both ends are in reach.
int TGanttTool::BarEndAt(int X, int Y, TGanttToolBarPart& Part) {
  TGanttSeries* g = Gantt();
  const int half = g->Pointer()->VertSize() / 2;
  for (int i = 0; i < g->PointCount(); ++i) {
    const int y = g->VertPixelOf(g->YValues()->GetValue(TPointIndex::OfSeries(i)));
    if (Y < y - half || Y > y + half) continue;
    if (std::abs(g->HorizPixelOf(g->StartValues()->GetValue(TPointIndex::OfSeries(i))) - X) < FMinPixels) {
      Part = pbStart;
      return i;
    }
    if (std::abs(g->HorizPixelOf(g->EndValues()->GetValue(TPointIndex::OfSeries(i))) - X) < FMinPixels) {
      Part = pbEnd;
      return i;
    }
  }
  return -1;
}

void TGanttTool::HandleMouseEvent(int Kind, TMouseButton Button, TShiftState Shift, int X, int Y) {
  TGrafCustomToolSeries::HandleMouseEvent(Kind, Button, Shift, X, Y);
  TGanttSeries* g = Gantt();
  if (!g || !FParentChart) return;
  if (Kind == cmeDown) {
    FBar = -1;
    FLastValue = AxisValueAt(X);
    // Ends are tried before the whole bar, so a press near an end stretches the bar instead of
    // moving it.
    if (FAllowResize) FBar = BarEndAt(X, Y, FPart);
    if (FBar == -1 && FAllowDrag) {
      FBar = g->IndexAtPoint(X, Y);
      FPart = pbAll;
    }
  } else if (Kind == cmeMove) {
    if (FBar == -1) {
      TGanttToolBarPart part;
      if (FAllowResize && BarEndAt(X, Y, part) != -1) {
        FParentChart->SetCursor(FCursorResize);
        FParentChart->MouseCancelled = true;
      }
      if (FAllowDrag && g->IndexAtPoint(X, Y) != -1) {
        FParentChart->SetCursor(FCursorDrag);
        FParentChart->MouseCancelled = true;
      }
      return;
    }
    // Points may have been removed since the press, so an index past the end drops the drag before
    // it is used.
    if (FBar >= g->PointCount()) {
      FBar = -1;
      return;
    }
    const double value = AxisValueAt(X);
    // Measured in axis units from the last move, not from the press: from 10 to 12.5 gives 2.5,
    // and a whole bar from 20 to 30 becomes 22.5 to 32.5.
    const double delta = value - FLastValue;
    TChartValueList* starts = g->StartValues();
    TChartValueList* ends = g->EndValues();
    const int i = FBar;
    switch (FPart) {
      case pbStart:
        starts->SetValue(TPointIndex::OfSeries(i), starts->GetValue(TPointIndex::OfSeries(i)) + delta);
        // Never a reversed bar: a start dragged past the end stops there.
        if (ends->GetValue(TPointIndex::OfSeries(i)) < starts->GetValue(TPointIndex::OfSeries(i)))
          starts->SetValue(TPointIndex::OfSeries(i), ends->GetValue(TPointIndex::OfSeries(i)));
        if (OnResizeBar) OnResizeBar(this, i, pbStart);
        break;
      case pbAll:
        // Both ends take the same step, which keeps the bar's length.
        starts->SetValue(TPointIndex::OfSeries(i), starts->GetValue(TPointIndex::OfSeries(i)) + delta);
        ends->SetValue(TPointIndex::OfSeries(i), ends->GetValue(TPointIndex::OfSeries(i)) + delta);
        if (OnDragBar) OnDragBar(this, i);
        break;
      case pbEnd:
        ends->SetValue(TPointIndex::OfSeries(i), ends->GetValue(TPointIndex::OfSeries(i)) + delta);
        // An end dragged before the start stops at the start: with a start of 20, an end of 22 and
        // a step of -5, the end becomes 17 and is set back to 20. The event below then sees the
        // corrected value.
        if (starts->GetValue(TPointIndex::OfSeries(i)) > ends->GetValue(TPointIndex::OfSeries(i)))
          ends->SetValue(TPointIndex::OfSeries(i), starts->GetValue(TPointIndex::OfSeries(i)));
        if (OnResizeBar) OnResizeBar(this, i, pbEnd);
        break;
    }
    // Without this the next move would add the distance already applied once more.
    FLastValue = value;
    g->RequestRedraw();
  } else if (Kind == cmeUp) {
    FBar = -1;
  }
}
