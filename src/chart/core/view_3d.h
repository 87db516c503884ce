// The 3D view settings of a chart panel: rotation, elevation, tilt,
// perspective, zoom, offsets and the orthogonal (oblique) mode. The canvas
// turns them into its projection at the start of every drawing pass.
#pragma once

#include <functional>

#include "platform/ui/application/classes.h"

class TControl;

// See the top of this file. Offsets are pixels; Zoom, FontZoom and Perspective
// percent; angles degrees. The panel is borrowed.
class TView3DOptions : public TPersistent {
  ZV_CLASS(TView3DOptions)
public:
  // parent: the panel invalidated after every change (may be nil).
  explicit TView3DOptions(TControl* parent);

  // Copies the eleven options (not the events, not the panel) without
  // invalidating; any other source is ignored.
  void Assign(TPersistent* Source) override;

  // How far the chart is tilted towards the viewer (Elevation) and turned
  // about its vertical axis (Rotation), degrees, read as the nearest integer
  // of the stored double; the Float forms keep fractions.
  int Elevation() const;
  void SetElevation(int value) { SetElevationFloat(value); }
  double ElevationFloat() const { return FElevation; }
  void SetElevationFloat(double value);
  int Rotation() const;
  void SetRotation(int value) { SetRotationFloat(value); }
  double RotationFloat() const { return FRotation; }
  void SetRotationFloat(double value);

  // Texts are drawn at this percent of their size.
  int FontZoom() const { return FFontZoom; }
  void SetFontZoom(int value) { ChangeInteger(FFontZoom, value); }
  // Moves the chart across the panel, pixels.
  int HorizOffset() const { return FHorizOffset; }
  // Raise OffsetChangeEvent (true) after a real change.
  void SetHorizOffset(int value);
  // An oblique view (depth drawn at OrthoAngle) instead of a turned one.
  bool Orthogonal() const { return FOrthogonal; }
  void SetOrthogonal(bool value) { ChangeBoolean(FOrthogonal, value); }
  // The angle the depth runs at in an oblique view (45 by default).
  int OrthoAngle() const { return FOrthoAngle; }
  void SetOrthoAngle(int value) { ChangeInteger(FOrthoAngle, value); }
  // How strongly far points shrink in a turned view, percent (0: none).
  int Perspective() const { return FPerspective; }
  void SetPerspective(int value) { ChangeInteger(FPerspective, value); }
  // Turns the chart in its own plane, degrees.
  int Tilt() const { return FTilt; }
  void SetTilt(int value) { ChangeInteger(FTilt, value); }
  // Moves the chart up and down the panel, pixels.
  int VertOffset() const { return FVertOffset; }
  // Raises OffsetChangeEvent (false) after a real change.
  void SetVertOffset(int value);
  // The chart's size in the view, percent.
  int Zoom() const { return FZoom; }
  // Raises ZoomChangeEvent (new value) before storing a real change.
  void SetZoom(int value);
  // Texts grow and shrink with Zoom.
  bool ZoomText() const { return FZoomText; }
  void SetZoomText(bool value) { ChangeBoolean(FZoomText, value); }

  // 1 when not orthogonal; else tan(OrthoAngle), angles above 90 mirrored.
  double OrthoRatio() const;

  // The panel the options belong to; InvalidateParent repaints it.
  TControl* Parent() const { return FParent; }
  void InvalidateParent();

  // Told when an offset or the zoom changed (tools that follow the view).
  std::function<void(bool horizontal)> OffsetChangeEvent;
  std::function<void(int newZoom)> ZoomChangeEvent;

private:
  void ChangeInteger(int& field, int value);
  void ChangeBoolean(bool& field, bool value);

  double FElevation = 345.0;
  int FFontZoom = 100;
  int FHorizOffset = 0;
  bool FOrthogonal = true;
  int FOrthoAngle = 45;
  int FPerspective = 15;
  double FRotation = 345.0;
  int FTilt = 0;
  int FVertOffset = 0;
  int FZoom = 100;
  bool FZoomText = true;
  TControl* FParent;
};
