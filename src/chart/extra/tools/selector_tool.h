// Selecting chart parts with the mouse: the clicked part (legend, a title,
// an annotation, an axis, a series, its marks, the back wall, the whole
// chart) gets small square handles; the legend, titles and annotations can
// be dragged to new places, and the chart can be resized from its
// bottom-right corner.
#pragma once

#include <string>

#include "chart/core/chart.h"
#include "chart/core/engine_tools.h"

class TAnnotationTool;

// Lets the user pick a chart part with a left click (annotations first), marks
// it with handles drawn in the tool's pen and brush, and drags or resizes.
class TSelectorTool : public TGrafCustomTool {
  ZV_CLASS(TSelectorTool)
public:
  explicit TSelectorTool(TComponent* AOwner = nullptr);
  ~TSelectorTool() override;

  std::string EditorFormClassName() const override { return "TSelectorToolEditor"; }
  // "Selector".
  std::string ToolTypeName() const override;
  // Draws the selection's handles after the chart (not when printing).
  void HandleChartEvent(int Code) override;
  // A press selects (or starts a resize at the corner), a move drags, a release
  // ends and fires OnDragged or OnResized.
  void HandleMouseEvent(int Kind, TMouseButton Button, TShiftState Shift, int X, int Y) override;
  // Forgets a selected annotation or series being freed.
  void Notification(TComponent* AComponent, TOperation Operation) override;

  // Whether the legend, titles and annotations can be dragged (a drag moves
  // them only once past two pixels).
  bool AllowDrag() const { return FAllowDrag; }
  void SetAllowDrag(bool Value) { FAllowDrag = Value; }
  // Whether dragging within 8 pixels of the chart's bottom-right corner resizes
  // the chart (taking it out of its alignment).
  bool AllowResizeChart() const { return FAllowResizeChart; }
  void SetAllowResizeChart(bool Value) { FAllowResizeChart = Value; }
  // Half a handle's side, pixels.
  int HandleSize() const { return FHandleSize; }
  void SetHandleSize(int Value) { ChangeInteger(FHandleSize, Value); }

  // A drag that moved something ended; each move of a drag.
  TNotifyEvent OnDragged;
  TNotifyEvent OnDragging;
  // A resize ended; each move of a resize.
  TNotifyEvent OnResized;
  TNotifyEvent OnResizing;
  // Each click that selects (possibly nothing, which stands for the whole chart).
  TNotifyEvent OnSelected;

  // The selection: the part clicked, its series or axis and point.
  const TChartClickedPart& Part() const { return FPart; }
  // The annotation selected, if any.
  TAnnotationTool* Annotation() const { return FAnnotation; }
  // The box a drag moves: the annotation's, the legend or a title; null otherwise.
  TGrafCustomShapePosition* SelectedShape() const { return FShape; }
  // The back wall, when the click was inside the chart area on nothing else.
  TChartWall* Wall() const { return FWall; }
  // Whether the handles are drawn.
  bool ShowHandles = true;
  // Whether a drag, or a resize, is in progress.
  bool Dragging() const { return FDragging; }
  bool Resizing() const { return FResizing; }
  // The centres of the handles drawn at the last paint.
  const std::vector<TPoint>& HandleCentres() const { return FHandles; }

  // Drops the selection: the handles go back to the whole chart's corners.
  void ClearSelection();

private:
  void Select(int X, int Y);
  void DrawHandle(int X, int Y);
  void DrawCorners(const TRect& R);
  void DrawHandle3D(int X, int Y, int Z);
  void DrawSeriesHandles(bool Marks);

  bool FAllowDrag = true;
  bool FAllowResizeChart = false;
  int FHandleSize = 3;

  TChartClickedPart FPart;
  TAnnotationTool* FAnnotation = nullptr;
  TGrafCustomShapePosition* FShape = nullptr;
  TChartWall* FWall = nullptr;
  bool FDragging = false;
  bool FMoved = false;
  bool FResizing = false;
  bool FResized = false;
  TPoint FOffset;
  std::vector<TPoint> FHandles;
};
