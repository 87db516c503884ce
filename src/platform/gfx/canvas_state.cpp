// The canvas's device state: colours and modes, saved states, the clip and
// the mapping from logical to device coordinates.
#include <algorithm>
#include <cmath>

#include "platform/gfx/canvas_impl.h"

// ---- Device state ----

int TCanvas::SetBkMode(int mode) {
  int old = FImpl->S.BkMode;
  // Values outside the device's set are ignored (the old mode stays), as
  // with the other Set... calls below.
  if (mode == OPAQUE || mode == TRANSPARENT) {
    FImpl->S.BkMode = mode;
    FImpl->BrushValid = false;
  }
  return old;
}
int TCanvas::GetBkMode() const { return FImpl->S.BkMode; }
TColor TCanvas::SetBkColor(TColor color) {
  TColor old = FImpl->S.BkColor;
  // What is stored is ColorToRGB's result, so the value handed back later may differ from the one
  // passed in.
  FImpl->S.BkColor = static_cast<TColor>(ColorToRGB(color));
  FImpl->BrushValid = false;
  return old;
}
TColor TCanvas::GetBkColor() const { return FImpl->S.BkColor; }
TColor TCanvas::SetTextColor(TColor color) {
  TColor old = FImpl->S.TextColor;
  FImpl->S.TextColor = static_cast<TColor>(ColorToRGB(color));
  FImpl->BrushValid = false;
  return old;
}
TColor TCanvas::GetTextColor() const { return FImpl->S.TextColor; }
unsigned TCanvas::SetTextAlign(unsigned flags) {
  unsigned old = FImpl->S.TextAlign;
  FImpl->S.TextAlign = flags;
  return old;
}
unsigned TCanvas::GetTextAlign() const { return FImpl->S.TextAlign; }
int TCanvas::SetROP2(int rop) {
  int old = FImpl->S.Rop2;
  if (rop >= R2_BLACK && rop <= R2_WHITE) FImpl->S.Rop2 = rop;
  return old;
}
int TCanvas::GetROP2() const { return FImpl->S.Rop2; }
int TCanvas::SetPolyFillMode(int mode) {
  int old = FImpl->S.PolyFill;
  if (mode == ALTERNATE || mode == WINDING) FImpl->S.PolyFill = mode;
  return old;
}
int TCanvas::GetPolyFillMode() const { return FImpl->S.PolyFill; }
int TCanvas::SetTextCharacterExtra(int extra) {
  int old = FImpl->S.CharExtra;
  FImpl->S.CharExtra = extra;
  // The realized font is marked stale so that the new spacing is taken up.
  FImpl->FontValid = false;
  return old;
}
int TCanvas::GetTextCharacterExtra() const { return FImpl->S.CharExtra; }
int TCanvas::SetArcDirection(int direction) {
  int old = FImpl->S.ArcDir;
  if (direction == AD_CLOCKWISE || direction == AD_COUNTERCLOCKWISE) FImpl->S.ArcDir = direction;
  return old;
}
int TCanvas::GetArcDirection() const { return FImpl->S.ArcDir; }
TPoint TCanvas::SetBrushOrg(int x, int y) {
  TPoint old = FImpl->S.BrushOrg;
  FImpl->S.BrushOrg = {x, y};
  FImpl->BrushValid = false;
  return old;
}
TColor TCanvas::SetDCBrushColor(TColor color) {
  // While no colour set here is in force, the brush's own counts as the old one.
  TColor old = FImpl->S.DCBrushColor ? *FImpl->S.DCBrushColor : FBrush->Color();
  FImpl->S.DCBrushColor = color;
  FImpl->BrushValid = false;
  if (FImpl->Recorder) {
    // a recording keeps plain brush changes
    auto saved = FBrush->OnChange;
    // The brush itself is changed with its event muted, then the separate colour is cleared, so
    // that the brush's own counts from here on.
    FBrush->OnChange = nullptr;
    FBrush->SetColor(color);
    FBrush->SetStyle(bsSolid);
    FBrush->OnChange = saved;
    FImpl->S.DCBrushColor.reset();
  }
  return old;
}
// Changes the pen's colour without its change event, which would also
// restart the dash pattern and reset the raster operation.
TColor TCanvas::SetDCPenColor(TColor color) {
  TColor old = FPen->Color();
  auto saved = FPen->OnChange;
  FPen->OnChange = nullptr;
  FPen->SetColor(color);
  FPen->OnChange = saved;
  // With the event muted, the pen has to be marked stale by hand.
  FImpl->PenValid = false;
  return old;
}

int TCanvas::SaveDC() {
  auto& I = *FImpl;
  TCanvasImpl::TSaved s;
  s.State = I.S;
  // The objects are copied, so later changes to the canvas's pen, brush or font leave the saved
  // ones alone.
  s.Objects = std::make_unique<TSavedDC>();
  s.Objects->Pen.Assign(FPen.get());
  s.Objects->Brush.Assign(FBrush.get());
  s.Objects->Font.Assign(FFont.get());
  I.SaveStack.push_back(std::move(s));
  // The new depth is the number RestoreDC takes: 1 for the first save.
  return static_cast<int>(I.SaveStack.size());
}

bool TCanvas::RestoreDC(int savedDC) {
  auto& I = *FImpl;
  int n = static_cast<int>(I.SaveStack.size());
  // A negative number counts back from the latest save (-1 is the last);
  // restoring a level drops every save made after it.
  int idx = savedDC < 0 ? n + savedDC : savedDC - 1;
  // With three saves, -1 gives index 2 and 1 gives index 0; 0 gives -1 and, like 4, is refused
  // with nothing changed.
  if (idx < 0 || idx >= n) return false;
  // Moved out first, because the resize drops this level along with those after it.
  TCanvasImpl::TSaved s = std::move(At(I.SaveStack, idx));
  I.SaveStack.resize(static_cast<size_t>(idx));
  FPen->Assign(&s.Objects->Pen);
  FBrush->Assign(&s.Objects->Brush);
  FFont->Assign(&s.Objects->Font);
  // Comes after the pen is assigned, since the pen's change event resets the raster operation and
  // would spoil the restored one.
  I.S = s.State;
  I.PenValid = I.BrushValid = I.FontValid = false;
  I.UpdateTransform();
  return true;
}

// ---- Clipping ----

namespace {
QRect DeviceBounds(TCanvasImpl& I) {
  return QRect(0, 0, std::max(0, I.Owner->DeviceWidth()), std::max(0, I.Owner->DeviceHeight()));
}
int KindOf(const TCanvasImpl& I) {
  // No clip counts as one rectangle, the whole device; a clip that is set but empty is a different
  // case.
  if (!I.S.HasClip) return SIMPLEREGION;
  if (I.S.Clip.isEmpty()) return NULLREGION;
  return I.S.Clip.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}
QRect DeviceRect(TCanvasImpl& I, int l, int t, int r, int b) {
  // The mapping can flip an axis, hence min and max. Edges are rounded rather than sizes: at a
  // scale of 1.5, 0 to 3 and 3 to 6 become 0 to 5 and 5 to 9, with no gap between them.
  QPointF a = I.Map(l, t), c = I.Map(r, b);
  int x0 = static_cast<int>(std::lround(std::min(a.x(), c.x()))),
      x1 = static_cast<int>(std::lround(std::max(a.x(), c.x())));
  int y0 = static_cast<int>(std::lround(std::min(a.y(), c.y()))),
      y1 = static_cast<int>(std::lround(std::max(a.y(), c.y())));
  return QRect(x0, y0, x1 - x0, y1 - y0);
}
void SetClip(TCanvasImpl& I, bool has, const QRegion& r) {
  // The painter's state is marked stale as well, so that the new clip reaches it.
  I.S.HasClip = has;
  I.S.Clip = has ? r : QRegion();
  I.PainterStateValid = false;
}
void CombineClip(TCanvasImpl& I, const QRegion& r, int mode) {
  // No clip means the whole device: combining starts from its bounds.
  QRegion cur = I.S.HasClip ? I.S.Clip : QRegion(DeviceBounds(I));
  // With no clip before, RGN_DIFF gives the device less r. The default case, which RGN_COPY takes,
  // replaces the clip outright.
  switch (mode) {
    case RGN_AND: SetClip(I, true, cur.intersected(r)); break;
    case RGN_OR: SetClip(I, true, cur.united(r)); break;
    case RGN_XOR: SetClip(I, true, cur.xored(r)); break;
    case RGN_DIFF: SetClip(I, true, cur.subtracted(r)); break;
    default: SetClip(I, true, r); break;
  }
}
}  // namespace

int TCanvas::SelectClipRgn(HRGN rgn) {
  auto& I = *FImpl;
  // No region removes the clip rather than making it empty. A region is taken as device
  // coordinates, without mapping.
  if (!rgn) SetClip(I, false, {});
  else SetClip(I, true, rgn->Data()->Region);
  return KindOf(I);
}

int TCanvas::ExtSelectClipRgn(HRGN rgn, int mode) {
  auto& I = *FImpl;
  if (!rgn) {
    // Without a region there is nothing to combine, so modes other than copy fail and leave the
    // clip as it was.
    if (mode != RGN_COPY) return RGN_ERROR;
    SetClip(I, false, {});
    return KindOf(I);
  }
  CombineClip(I, rgn->Data()->Region, mode);
  return KindOf(I);
}

int TCanvas::GetClipRgn(HRGN rgn) const {
  auto& I = *FImpl;
  // 0 means no clip and leaves rgn untouched; a null rgn just asks whether there is one.
  if (!I.S.HasClip) return 0;
  if (rgn) rgn->Data()->Region = I.S.Clip;
  return 1;
}

bool TCanvas::HasClip() const { return FImpl->S.HasClip; }

int TCanvas::IntersectClipRect(int left, int top, int right, int bottom) {
  auto& I = *FImpl;
  // The logical rectangle becomes device pixels now, so later mapping changes do not move the
  // clip.
  CombineClip(I, QRegion(DeviceRect(I, left, top, right, bottom)), RGN_AND);
  return KindOf(I);
}

int TCanvas::ExcludeClipRect(int left, int top, int right, int bottom) {
  auto& I = *FImpl;
  CombineClip(I, QRegion(DeviceRect(I, left, top, right, bottom)), RGN_DIFF);
  return KindOf(I);
}

int TCanvas::GetClipBox(TRect& rect) const {
  auto& I = *FImpl;
  QRect b = I.S.HasClip ? I.S.Clip.boundingRect() : DeviceBounds(I);
  if (b.isEmpty()) {
    rect = {};
    return NULLREGION;
  }
  // QRect's right and bottom are the last pixels inside, so 1 is added for the far edges: 100 wide
  // from 0 has right 99 and edge 100.
  TPoint a = I.UnmapPt(b.left(), b.top()), c = I.UnmapPt(b.right() + 1, b.bottom() + 1);
  rect = {std::min(a.X, c.X), std::min(a.Y, c.Y), std::max(a.X, c.X), std::max(a.Y, c.Y)};
  return KindOf(I);
}

bool TCanvas::SelectClipPath(int mode) {
  auto& I = *FImpl;
  // The path has to be finished first, and a successful call uses it up.
  if (!I.PathDone) return false;
  QPainterPath dev = I.Xf.map(I.Path);
  // Winding is used if either the path or the canvas's fill mode asks for it.
  dev.setFillRule(I.Path.fillRule() == Qt::WindingFill || I.S.PolyFill == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
  I.Path = QPainterPath();
  I.PathDone = false;
  CombineClip(I, GfxPathRegion(dev, I.RegionBox()), mode);
  return true;
}

// ---- Coordinates ----

int TCanvas::SetMapMode(int mode) {
  auto& I = *FImpl;
  int old = I.S.MapMode;
  if (mode < MM_TEXT || mode > MM_ANISOTROPIC) return 0;
  I.S.MapMode = mode;
  if (mode == MM_TEXT) {
    // MM_TEXT is one logical unit a pixel, so the extents go back to 1; the other modes keep those
    // they find.
    I.S.WinExt = I.S.VpExt = {1, 1};
  }
  I.UpdateTransform();
  return old;
}
int TCanvas::GetMapMode() const { return FImpl->S.MapMode; }
TPoint TCanvas::SetWindowOrgEx(int x, int y) {
  TPoint old = FImpl->S.WinOrg;
  FImpl->S.WinOrg = {x, y};
  FImpl->UpdateTransform();
  return old;
}
TPoint TCanvas::SetViewportOrgEx(int x, int y) {
  TPoint old = FImpl->S.VpOrg;
  FImpl->S.VpOrg = {x, y};
  FImpl->UpdateTransform();
  return old;
}
TSize TCanvas::SetWindowExtEx(int x, int y) {
  TSize old = FImpl->S.WinExt;
  // A zero extent would leave no usable scale, so it is ignored. The old extent is returned either
  // way.
  if (x == 0 || y == 0) return old;
  // The remaining modes ignore new extents, so SetMapMode has to come first.
  if (FImpl->S.MapMode == MM_ANISOTROPIC || FImpl->S.MapMode == MM_ISOTROPIC) {
    FImpl->S.WinExt = {x, y};
    FImpl->UpdateTransform();
  }
  return old;
}
TSize TCanvas::SetViewportExtEx(int x, int y) {
  TSize old = FImpl->S.VpExt;
  if (x == 0 || y == 0) return old;
  if (FImpl->S.MapMode == MM_ANISOTROPIC || FImpl->S.MapMode == MM_ISOTROPIC) {
    FImpl->S.VpExt = {x, y};
    FImpl->UpdateTransform();
  }
  return old;
}
TPoint TCanvas::GetWindowOrgEx() const { return FImpl->S.WinOrg; }
TPoint TCanvas::GetViewportOrgEx() const { return FImpl->S.VpOrg; }
TSize TCanvas::GetWindowExtEx() const { return FImpl->S.WinExt; }
TSize TCanvas::GetViewportExtEx() const { return FImpl->S.VpExt; }
TPoint TCanvas::OffsetWindowOrgEx(int dx, int dy) {
  TPoint o = FImpl->S.WinOrg;
  // Going through the setter rebuilds the transform and returns the origin from before the move.
  return SetWindowOrgEx(o.X + dx, o.Y + dy);
}
TPoint TCanvas::OffsetViewportOrgEx(int dx, int dy) {
  TPoint o = FImpl->S.VpOrg;
  return SetViewportOrgEx(o.X + dx, o.Y + dy);
}
void TCanvas::LPtoDP(TPoint* points, int count) const {
  // The points are rewritten in place; DPtoLP maps the other way.
  for (int i = 0; i < count; ++i) points[i] = FImpl->MapPt(points[i].X, points[i].Y);
}
void TCanvas::DPtoLP(TPoint* points, int count) const {
  for (int i = 0; i < count; ++i) points[i] = FImpl->UnmapPt(points[i].X, points[i].Y);
}
