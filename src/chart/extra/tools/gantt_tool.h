// Moving gantt bars with the mouse along the horizontal axis, or stretching
// either end of a bar, with a drag or resize cursor while hovering.
#pragma once

#include <functional>
#include <string>

#include "chart/core/engine_tools.h"

// What the mouse holds: a bar's start, the whole bar, or its end.
enum TGanttToolBarPart { pbStart, pbAll, pbEnd };

class TGanttTool;
class TGanttSeries;
// Tell the program a bar moved, or one of its ends did (at each mouse move).
using TGanttDragEvent = std::function<void(TGanttTool* Sender, int GanttBar)>;
using TGanttResizeEvent = std::function<void(TGanttTool* Sender, int GanttBar, TGanttToolBarPart BarPart)>;

// Lets the user move the bars of its gantt series along the horizontal axis,
// or drag either end to change a bar's length.
class TGanttTool : public TGrafCustomToolSeries {
  ZV_CLASS(TGanttTool)
public:
  explicit TGanttTool(TComponent* AOwner = nullptr);
  ~TGanttTool() override;

  std::string EditorFormClassName() const override { return "TGanttToolEditor"; }
  // "Gantt Drag".
  std::string ToolTypeName() const override;
  // A press grabs an end (first) or a bar, a move shifts it by the axis distance
  // moved (an end never past the other), a release lets go; hovering sets the cursor.
  void HandleMouseEvent(int Kind, TMouseButton Button, TShiftState Shift, int X, int Y) override;

  // Whether whole bars can be moved, and their ends dragged.
  bool AllowDrag() const { return FAllowDrag; }
  void SetAllowDrag(bool Value) { FAllowDrag = Value; }
  bool AllowResize() const { return FAllowResize; }
  void SetAllowResize(bool Value) { FAllowResize = Value; }
  // The cursors over a bar and over one of its ends.
  TCursor CursorDrag() const { return FCursorDrag; }
  void SetCursorDrag(TCursor Value) { FCursorDrag = Value; }
  TCursor CursorResize() const { return FCursorResize; }
  void SetCursorResize(TCursor Value) { FCursorResize = Value; }
  // How close, pixels, the mouse must come to a bar's end to grab it.
  int MinPixels() const { return FMinPixels; }
  void SetMinPixels(int Value) { FMinPixels = Value; }

  // A whole bar moved; a bar's end moved.
  TGanttDragEvent OnDragBar;
  TGanttResizeEvent OnResizeBar;

  // The bar held by the mouse (-1: none) and which part of it.
  int GrabbedBar() const { return FBar; }
  TGanttToolBarPart GrabbedPart() const { return FPart; }

private:
  TGanttSeries* Gantt() const;
  // The first bar whose start or end is within MinPixels at (X, Y).
  int BarEndAt(int X, int Y, TGanttToolBarPart& Part);
  double AxisValueAt(int X) const;

  bool FAllowDrag = true;
  bool FAllowResize = true;
  TCursor FCursorDrag = crHandPoint;
  TCursor FCursorResize = crSizeWE;
  int FMinPixels = 5;
  int FBar = -1;
  TGanttToolBarPart FPart = pbAll;
  double FLastValue = 0;
};
