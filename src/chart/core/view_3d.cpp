// The 3D view settings of a chart panel: rotation, elevation, zoom and offsets, each change repainting it.
#include "chart/core/view_3d.h"

#include <cmath>

#include "platform/ui/controls/controls.h"

// Holds a chart's view settings and asks the owning control to repaint when one really changes.
// Every setter drops an equal value at once; a new one is stored and InvalidateParent is called,
// which does nothing for a null parent. The offset and zoom setters also call their event if one
// is set. Assign writes the fields directly, so its caller has to repaint.
TView3DOptions::TView3DOptions(TControl* parent) : FParent(parent) {}

void TView3DOptions::Assign(TPersistent* Source) {
  auto* o = dynamic_cast<TView3DOptions*>(Source);
  if (!o || o == this) return;
  FElevation = o->FElevation;
  FFontZoom = o->FFontZoom;
  FHorizOffset = o->FHorizOffset;
  FOrthogonal = o->FOrthogonal;
  FOrthoAngle = o->FOrthoAngle;
  FPerspective = o->FPerspective;
  FRotation = o->FRotation;
  FTilt = o->FTilt;
  FVertOffset = o->FVertOffset;
  FZoom = o->FZoom;
  FZoomText = o->FZoomText;
}

// In the default rounding mode nearbyint takes halves to the even neighbour: 344.5 reads as 344
// and 345.5 as 346. Writing the result back through SetElevation loses the stored fraction.
int TView3DOptions::Elevation() const { return static_cast<int>(std::nearbyint(FElevation)); }
int TView3DOptions::Rotation() const { return static_cast<int>(std::nearbyint(FRotation)); }

void TView3DOptions::SetElevationFloat(double value) {
  if (FElevation == value) return;
  FElevation = value;
  InvalidateParent();
}

void TView3DOptions::SetRotationFloat(double value) {
  if (FRotation == value) return;
  FRotation = value;
  InvalidateParent();
}

void TView3DOptions::SetHorizOffset(int value) {
  if (FHorizOffset == value) return;
  FHorizOffset = value;
  InvalidateParent();
  // Runs after the store, so a handler that reads HorizOffset gets the new value.
  if (OffsetChangeEvent) OffsetChangeEvent(true);
}

void TView3DOptions::SetVertOffset(int value) {
  if (FVertOffset == value) return;
  FVertOffset = value;
  InvalidateParent();
  if (OffsetChangeEvent) OffsetChangeEvent(false);
}

void TView3DOptions::SetZoom(int value) {
  if (FZoom == value) return;
  // Runs before the store: on a change from 100 to 120 a handler receives 120 while Zoom() still
  // returns 100.
  if (ZoomChangeEvent) ZoomChangeEvent(value);
  FZoom = value;
  InvalidateParent();
}

double TView3DOptions::OrthoRatio() const {
  if (!FOrthogonal) return 1.0;
  double a = FOrthoAngle;
  // Mirrors obtuse angles about the vertical: 135 becomes 45 and gives 1, 120 becomes 60 and gives
  // about 1.73. Near 90 the ratio grows without a useful limit.
  if (a > 90) a = 180 - a;
  return std::tan(a * M_PI / 180.0);
}

void TView3DOptions::InvalidateParent() {
  if (FParent) FParent->Invalidate();
}

void TView3DOptions::ChangeInteger(int& field, int value) {
  if (field == value) return;
  field = value;
  InvalidateParent();
}

void TView3DOptions::ChangeBoolean(bool& field, bool value) {
  if (field == value) return;
  field = value;
  InvalidateParent();
}

ZV_CLASS_IMPL(TView3DOptions, TPersistent)
void TView3DOptions::DeclareProperties(TClassInfo& c) {
  // The last argument of each entry equals the field's initial value in the header; change the two
  // together. Elevation and Rotation pass through their integer accessors here, so fractions are
  // not carried.
  c.Integer<TView3DOptions>("Elevation", &TView3DOptions::Elevation, &TView3DOptions::SetElevation, 345);
  c.Integer<TView3DOptions>("FontZoom", &TView3DOptions::FontZoom, &TView3DOptions::SetFontZoom, 100);
  c.Integer<TView3DOptions>("HorizOffset", &TView3DOptions::HorizOffset, &TView3DOptions::SetHorizOffset, 0);
  c.Integer<TView3DOptions>("OrthoAngle", &TView3DOptions::OrthoAngle, &TView3DOptions::SetOrthoAngle, 45);
  c.Boolean<TView3DOptions>("Orthogonal", &TView3DOptions::Orthogonal, &TView3DOptions::SetOrthogonal, true);
  c.Integer<TView3DOptions>("Perspective", &TView3DOptions::Perspective, &TView3DOptions::SetPerspective, 15);
  c.Integer<TView3DOptions>("Rotation", &TView3DOptions::Rotation, &TView3DOptions::SetRotation, 345);
  c.Integer<TView3DOptions>("Tilt", &TView3DOptions::Tilt, &TView3DOptions::SetTilt, 0);
  c.Integer<TView3DOptions>("VertOffset", &TView3DOptions::VertOffset, &TView3DOptions::SetVertOffset, 0);
  c.Integer<TView3DOptions>("Zoom", &TView3DOptions::Zoom, &TView3DOptions::SetZoom, 100);
  c.Boolean<TView3DOptions>("ZoomText", &TView3DOptions::ZoomText, &TView3DOptions::SetZoomText, true);
}
