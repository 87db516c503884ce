// Tools that move things with the mouse (marks, points, axes, the 3D view)
// and the image, clip and animation tools.
#include <algorithm>
#include <cmath>

#include "chart/core/texts.h"
#include "chart/series/tools.h"
#include "platform/ui/application/enumnames.h"
#include "platform/ui/application/forms.h"
#include "platform/ui/application/loophold.h"
#include "platform/ui/exchange/streaming.h"

// ============================================================================
// Drag marks

ZV_CLASS_IMPL_NOPROPS(TDragMarksTool, TGrafCustomToolSeries)

TDragMarksTool::TDragMarksTool(TComponent* AOwner) : TGrafCustomToolSeries(AOwner) {}

std::string TDragMarksTool::ToolTypeName() const { return GrafMsgExDragMarks; }

// On a hit, records the series and mark index that later mouse moves drag, and leaves the previous
// state alone on a miss. MarkAtPoint reports a miss as -1.
bool TDragMarksTool::GrabMarkOf(TChartSeries* S, int X, int Y) {
  if (!S->Active()) return false;
  const int index = S->Marks()->MarkAtPoint(X, Y);
  if (index == -1) return false;
  FSeries2 = S;
  FIndex = index;
  return true;
}

// Hover test used for the cursor. Unlike GrabMarkOf it stores nothing, so moving over a mark
// cannot start a drag.
bool TDragMarksTool::SeriesMarkHit(TChartSeries* S, int X, int Y) {
  return S->Active() && S->Marks()->Visible() && S->Marks()->MarkAtPoint(X, Y) != -1;
}

void TDragMarksTool::HandleMouseEvent(int Kind, TMouseButton Button, TShiftState Shift, int X, int Y) {
  TGrafCustomToolSeries::HandleMouseEvent(Kind, Button, Shift, X, Y);
  if (!FParentChart) return;
  // Applies f to the tool's own series if one is set, otherwise to the chart's series from last to
  // first, stopping at the first that returns true. Where marks of two series overlap, the later
  // series therefore wins.
  auto anyOf = [&](const std::function<bool(TChartSeries*)>& f) {
    if (FSeries) return f(FSeries);
    for (int i = FParentChart->NumberOfSeries() - 1; i >= 0; --i)
      if (f(FParentChart->SeriesAt(i))) return true;
    return false;
  };
  if (Kind == cmeDown) {
    if (anyOf([&](TChartSeries* s) { return GrabMarkOf(s, X, Y); })) {
      // The drag works with differences from the last mouse position, so the press point must be
      // stored before the first move arrives.
      FLast = {X, Y};
      FParentChart->MouseCancelled = true;
    }
  } else if (Kind == cmeMove) {
    if (FIndex != -1 && FSeries2) {
      TSeriesMarkPosition* p = FSeries2->Marks()->Positions()->PositionAt(FIndex);
      // The series may have no position stored for this index; the drag then has nothing to move.
      if (!p) return;
      p->Custom = true;
      // Label corner and arrow end shift by the same amount, so the mark keeps its shape. Pressing
      // at (100, 50) and moving to (103, 48) adds 3 to both X values and takes 2 from both Y
      // values.
      const int dx = X - FLast.X, dy = Y - FLast.Y;
      p->LeftTop.X += dx;
      p->LeftTop.Y += dy;
      p->ArrowTo.X += dx;
      p->ArrowTo.Y += dy;
      // Each move starts from the previous one; without this update the whole distance since the
      // press would be added again on every move.
      FLast = {X, Y};
      FParentChart->MouseCancelled = true;
      FParentChart->Invalidate();
    } else if (anyOf([&](TChartSeries* s) { return SeriesMarkHit(s, X, Y); })) {
      FParentChart->SetCursor(crHandPoint);
      FParentChart->MouseCancelled = true;
    }
  } else if (Kind == cmeUp) {
    // Both fields are cleared together, because a move treats an index other than -1 with a series
    // set as a running drag.
    FIndex = -1;
    FSeries2 = nullptr;
  }
}

// ============================================================================
// Drag point

const TEnumInfo& DragPointStyleEnumInfo() { return EnumNamesOf<TDragPointStyle>(); }

ZV_CLASS_IMPL(TDragPointTool, TGrafCustomToolSeries)

void TDragPointTool::DeclareProperties(TClassInfo& c) {
  using T = TDragPointTool;
  c.Enum<T>("DragStyle", DragPointStyleEnumInfo(), &T::DragStyle, &T::SetDragStyle, dsBoth);
  PublishToolEvent(c, "OnDragPoint", &T::OnDragPoint);
}

TDragPointTool::TDragPointTool(TComponent* AOwner) : TGrafCustomToolSeries(AOwner) {}

// A press picks the point, moves write the mouse position back through the series' axes as values,
// and a release lets go. Without a series the tool does nothing, as it does not search the chart
// for one.
void TDragPointTool::HandleMouseEvent(int Kind, TMouseButton Button, TShiftState Shift, int X, int Y) {
  TGrafCustomToolSeries::HandleMouseEvent(Kind, Button, Shift, X, Y);
  if (!FSeries) return;
  if (Kind == cmeDown) {
    FIndex = FSeries->IndexAtPoint(X, Y);
    if (FIndex != -1 && FParentChart) FParentChart->MouseCancelled = true;
  } else if (Kind == cmeMove) {
    // The index is kept between events, so points may have been removed since the press; a stale
    // index must not reach SetXValue or SetYValue.
    if (FIndex == -1 || FIndex >= FSeries->PointCount()) return;
    // The style names the direction that may change: dsY leaves X alone, dsX leaves Y alone, and
    // any other style writes both.
    if (FDragStyle != dsY) FSeries->SetXValue(TPointIndex::OfSeries(FIndex), FSeries->GetHorizAxis()->PixelToValue(X));
    if (FDragStyle != dsX) FSeries->SetYValue(TPointIndex::OfSeries(FIndex), FSeries->GetVertAxis()->PixelToValue(Y));
    // Called after the new values are stored, so a handler reads the moved point.
    if (OnDragPoint) OnDragPoint(this, FIndex);
  } else if (Kind == cmeUp) {
    FIndex = -1;
  }
}

// ============================================================================
// Axis arrows

const TEnumInfo& AxisArrowToolPositionEnumInfo() { return EnumNamesOf<TAxisArrowToolPosition>(); }

ZV_CLASS_IMPL(TAxisArrowTool, TGrafCustomToolAxis)

void TAxisArrowTool::DeclareProperties(TClassInfo& c) {
  using T = TAxisArrowTool;
  c.Object<T, TChartBrush>("Brush", &T::Brush, &T::SetBrush);
  c.Integer<T>("HeadWidth", &T::HeadWidth, &T::SetHeadWidth, 8);
  c.Integer<T>("Length", &T::Length, &T::SetLength, 16);
  c.Object<T, TChartPen>("Pen", &T::Pen, &T::SetPen);
  c.Enum<T>("Position", AxisArrowToolPositionEnumInfo(), &T::Position, &T::SetPosition, aaBoth);
  c.Boolean<T>("ScrollInverted", &T::ScrollInverted, &T::SetScrollInverted, false);
  c.Integer<T>("ScrollPercent", &T::ScrollPercent, &T::SetScrollPercent, 10);
  c.Integer<T>("SizePercent", &T::SizePercent, &T::SetSizePercent, 50);
  PublishToolEvent(c, "OnClick", &T::OnClick);
}

TAxisArrowTool::TAxisArrowTool(TComponent* AOwner) : TGrafCustomToolAxis(AOwner) {}

std::string TAxisArrowTool::ToolTypeName() const { return GrafMsgExAxisArrows; }

void TAxisArrowTool::SetPosition(TAxisArrowToolPosition Value) {
  if (FPosition == Value) return;
  FPosition = Value;
  RequestRedraw();
}

// P is the axis end and Len a signed offset to the arrow's other end. With a length of 16, an axis
// from 100 to 300 gets arrows spanning 116 to 100 and 284 to 300, both lying inside the axis.
void TAxisArrowTool::DrawArrow(int P, int Len, int Z) {
  TCanvas3D* canvas = FParentChart->PanelCanvas();
  const int a = FAxis->AxisLinePos;
  if (FAxis->Horizontal()) canvas->Arrow(true, {P + Len, a}, {P, a}, FHeadWidth, FHeadWidth, Z, FSizePercent);
  else canvas->Arrow(true, {a, P + Len}, {a, P}, FHeadWidth, FHeadWidth, Z, FSizePercent);
}

void TAxisArrowTool::HandleChartEvent(int Code) {
  TGrafCustomToolAxis::HandleChartEvent(Code);
  // Arrows are drawn after the rest of the chart, so they lie on top of it.
  if (Code != cteAfterDraw || !FAxis || !FParentChart) return;
  TCanvas3D* canvas = FParentChart->PanelCanvas();
  canvas->ApplyBrush(Brush(), Brush()->Color());
  canvas->ApplyPen(Pen());
  // In 3D an axis on the other side is drawn at the full chart depth, so its arrows must go there
  // too; otherwise they stay at the front, depth 0.
  const int z = FParentChart->View3D() && FAxis->OtherSide() ? FParentChart->DepthWidth() : 0;
  // Testing against the opposite end lets aaBoth pass both conditions, so it draws two arrows.
  if (FPosition != aaEnd) DrawArrow(FAxis->StartPixel, FLength, z);
  if (FPosition != aaStart) DrawArrow(FAxis->EndPixel, -FLength, z);
}

// Returns 0 for the start arrow, 1 for the end arrow and -1 for neither. The point must be within
// 2 pixels of the axis line and strictly inside the arrow's length: with a start at 100 and a
// length of 16, that is 101 to 115. An arrow that FPosition hides cannot be hit.
int TAxisArrowTool::ClickedArrow(int X, int Y) {
  if (!FAxis) return -1;
  const int across = FAxis->Horizontal() ? Y : X, along = FAxis->Horizontal() ? X : Y;
  if (std::abs(across - FAxis->AxisLinePos) >= 3) return -1;
  if (FPosition != aaEnd && FAxis->StartPixel < along && along < FAxis->StartPixel + FLength) return 0;
  if (FPosition != aaStart && FAxis->EndPixel - FLength < along && along < FAxis->EndPixel) return 1;
  return -1;
}

// Finds the axis that has to scroll along with the given one: the opposite axis, if a series on
// this axis uses both sides. Returns null when no series ties the two together.
TChartAxis* TAxisArrowTool::PairedAxis(TChartAxis* Axis) {
  for (int i = 0; i < FParentChart->NumberOfSeries(); ++i) {
    TChartSeries* s = FParentChart->SeriesAt(i);
    if (!s->IsOnAxis(Axis)) continue;
    if (Axis->Horizontal()) {
      if (s->HorizAxis() == aBothHorizAxis)
        return Axis == FParentChart->TopAxis() ? FParentChart->BottomAxis() : FParentChart->TopAxis();
    } else if (s->VertAxis() == aBothVertAxis) {
      return Axis == FParentChart->LeftAxis() ? FParentChart->RightAxis() : FParentChart->LeftAxis();
    }
  }
  return nullptr;
}

// Shifts both ends of the range by Delta, which keeps the zoom unchanged. An OnAllowScroll handler
// sees the proposed range first and can veto the scroll by clearing allow; in that case neither
// axis moves and OnScroll is not raised.
void TAxisArrowTool::ScrollBy(double Delta) {
  bool allow = true;
  auto* chart = dynamic_cast<TCustomChart*>(FParentChart);
  if (chart && chart->OnAllowScroll) {
    double lo = FAxis->Minimum() + Delta, hi = FAxis->Maximum() + Delta;
    chart->OnAllowScroll(FAxis, lo, hi, allow);
  }
  if (!allow) return;
  FAxis->ShiftRange(false, Delta);
  if (TChartAxis* other = PairedAxis(FAxis)) other->ShiftRange(false, Delta);
  if (FParentChart->OnScroll) FParentChart->OnScroll(FParentChart);
}

void TAxisArrowTool::HandleMouseEvent(int Kind, TMouseButton Button, TShiftState Shift, int X, int Y) {
  TGrafCustomToolAxis::HandleMouseEvent(Kind, Button, Shift, X, Y);
  if (!FAxis || !FParentChart || !FAxis->Visible()) return;
  if (Kind == cmeDown) {
    // A scroll percentage of 0 switches clicking off altogether, including the OnClick event.
    if (FScrollPercent == 0) return;
    const int hit = ClickedArrow(X, Y);
    // The step is a share of the visible range. For 0 to 200 and 10 percent it is 20, so the start
    // arrow moves the axis to 20 to 220 and the end arrow to -20 to 180, or the reverse when
    // inverted.
    double delta = (FAxis->Maximum() - FAxis->Minimum()) * FScrollPercent / 100.0;
    if (FScrollInverted) delta = -delta;
    if (hit == 0) ScrollBy(delta);
    else if (hit == 1) ScrollBy(-delta);
    if (hit != -1) {
      FParentChart->MouseCancelled = true;
      // The second argument is true for the start arrow and false for the end arrow.
      if (OnClick) OnClick(this, hit == 0);
    }
  } else if (Kind == cmeMove) {
    if (ClickedArrow(X, Y) != -1) {
      FParentChart->SetCursor(crHandPoint);
      FParentChart->MouseCancelled = true;
    }
  }
}

// ============================================================================
// Axis scroll

ZV_CLASS_IMPL(TAxisScrollTool, TGrafCustomToolAxis)

void TAxisScrollTool::DeclareProperties(TClassInfo& c) {
  using T = TAxisScrollTool;
  c.Boolean<T>("ScrollInverted", &T::ScrollInverted, &T::SetScrollInverted, false);
}

std::string TAxisScrollTool::ToolTypeName() const { return GrafMsgExAxisScroll; }

// An assigned axis is the sole candidate, even if the mouse is over another one. Without one, the
// first visible axis in the list that contains the point is taken.
TChartAxis* TAxisScrollTool::AxisUnderMouse(int X, int Y) {
  if (FAxis) return FAxis->Visible() && FAxis->ContainsPoint(X, Y) ? FAxis : nullptr;
  for (TChartAxis* a : *FParentChart->AxesList())
    if (a->Visible() && a->ContainsPoint(X, Y)) return a;
  return nullptr;
}

// Turns a pixel distance into a shift in axis units. On an axis showing 0 to 100 over 200 pixels,
// a Delta of 10 shifts the range by 5. A zero length is skipped because it would be the divisor.
void TAxisScrollTool::ScrollAxis(TChartAxis* Axis, int Delta) {
  if (Axis->AxisLength == 0) return;
  Axis->ShiftRange(false, (Axis->Maximum() - Axis->Minimum()) * Delta / Axis->AxisLength);
}

void TAxisScrollTool::HandleMouseEvent(int Kind, TMouseButton Button, TShiftState Shift, int X, int Y) {
  TGrafCustomToolAxis::HandleMouseEvent(Kind, Button, Shift, X, Y);
  if (!Active() || !FParentChart) return;
  if (Kind == cmeDown) {
    // May be null when the press misses the axes; moves then just update the cursor.
    FDragged = AxisUnderMouse(X, Y);
    FLast = {X, Y};
  } else if (Kind == cmeMove) {
    if (FDragged) {
      const bool h = FDragged->Horizontal();
      int delta = h ? FLast.X - X : FLast.Y - Y;
      if (FDragged->Inverted()) delta = -delta;
      // Pixel Y grows downwards while values normally grow upwards, so vertical axes need the
      // opposite sign. By default the contents follow the mouse: dragging right lowers a
      // horizontal range, dragging down raises a vertical one.
      if (h ? FScrollInverted : !FScrollInverted) delta = -delta;
      ScrollAxis(FDragged, delta);
      // Axes of the same direction that share a series with the dragged axis scroll too, or the
      // series would slide against one of its scales. ScrollAxis uses each axis's own range and
      // length, so the same pixel distance fits different scales.
      for (TChartAxis* other : *FParentChart->AxesList()) {
        if (other == FDragged || other->Horizontal() != h) continue;
        for (int i = 0; i < FParentChart->NumberOfSeries(); ++i) {
          TChartSeries* s = FParentChart->SeriesAt(i);
          if (s->IsOnAxis(FDragged) && s->IsOnAxis(other)) {
            ScrollAxis(other, delta);
            // One shared series is enough; going on would scroll the axis once more for each
            // further one.
            break;
          }
        }
      }
      FLast = {X, Y};
      FParentChart->MouseCancelled = true;
    } else if (AxisUnderMouse(X, Y)) {
      FParentChart->SetCursor(crHandPoint);
      FParentChart->MouseCancelled = true;
    }
  } else if (Kind == cmeUp) {
    FDragged = nullptr;
  }
}

// ============================================================================
// Rotate

const TEnumInfo& RotateToolStylesEnumInfo() { return EnumNamesOf<TRotateToolStyles>(); }

// Rotation wraps upwards past 360 (350 + 20 gives 10). Downwards it wraps below 0 (5 - 10 gives
// 355), unless FullRotation is set, which stops it at 0.
double NextRotationAngle(bool FullRotation, double Delta, double Current) {
  if (Delta == 0) return Current;
  const double s = Current + Delta;
  if (Delta > 0) return s > 360 ? s - 360 : s;
  if (FullRotation) return std::max(s, 0.0);
  return s < 0 ? s + 360 : s;
}

// Elevation is clamped instead of wrapped: 350 + 20 gives 360, and 275 - 10 gives 270.
// FullRotation lowers the bottom limit from 270 to 0.
double NextElevationAngle(bool FullRotation, double Delta, double Current) {
  if (Delta == 0) return Current;
  const double s = Current + Delta;
  if (Delta > 0) return std::min(s, 360.0);
  return FullRotation ? std::max(s, 0.0) : std::max(s, 270.0);
}

// Corrects by one turn at most, so it suits angles between -360 and 720. Exactly 360 stays 360.
double WrapAngle360(double A) { return A > 360 ? A - 360 : A < 0 ? A + 360 : A; }

ZV_CLASS_IMPL(TRotateTool, TGrafCustomTool)

void TRotateTool::DeclareProperties(TClassInfo& c) {
  using T = TRotateTool;
  c.Enum<T>("Button", MouseButtonEnumInfo(), &T::Button, &T::SetButton, mbLeft);
  c.Boolean<T>("Inverted", &T::Inverted, &T::SetInverted, false);
  c.Object<T, TChartPen>("Pen", &T::Pen, &T::SetPen);
  c.Enum<T>("Style", RotateToolStylesEnumInfo(), &T::Style, &T::SetStyle, rsAll);
  PublishToolEvent(c, "OnRotate", &T::OnRotate);
}

TRotateTool::TRotateTool(TComponent* AOwner) : TGrafCustomTool(AOwner) {
  // Each value is set together with its default, so the pen of a new tool does not differ from its
  // own defaults.
  Pen()->SetVisible(false);
  Pen()->VisibleDefault = false;
  Pen()->SetMode(pmXor);
  Pen()->ModeDefault = pmXor;
  Pen()->SetColor(clWhite);
  Pen()->ColorDefault = clWhite;
}

std::string TRotateTool::ToolTypeName() const { return GrafMsgExRotateTool; }

// Draws the chart box as front and back rectangles joined at the four corners. With the pen's
// default xor mode, drawing it a second time at the same angles erases it, which is how
// RotateByMouse moves it.
void TRotateTool::DrawOutline() {
  TCanvas3D* canvas = FParentChart->PanelCanvas();
  canvas->CanvasBrush()->SetStyle(bsClear);
  canvas->ApplyPen(Pen());
  canvas->CanvasPen()->SetMode(Pen()->Mode());
  const TRect r = FParentChart->ChartArea;
  const int w = FParentChart->DepthWidth();
  canvas->RectangleWithZ(r, 0);
  canvas->RectangleWithZ(r, w);
  for (TPoint p :
       {TPoint{r.Left, r.Top}, TPoint{r.Right, r.Top}, TPoint{r.Right, r.Bottom}, TPoint{r.Left, r.Bottom}}) {
    canvas->MoveTo3D(p.X, p.Y, 0);
    canvas->LineTo3D(p.X, p.Y, w);
  }
  // The canvas pen is shared with other drawing, so the xor mode must not stay on it.
  canvas->CanvasPen()->SetMode(pmCopy);
  canvas->MarkDirty();
}

void TRotateTool::RotateByMouse(int X, int Y) {
  TCustomAxisPanel* chart = FParentChart;
  // Dragging across the full chart width or height turns the view by 90 degrees; 40 pixels on a
  // chart 400 wide give 9 degrees.
  double rot = (X - FLast.X) * 90.0 / chart->Width();
  double elev = (FLast.Y - Y) * 90.0 / chart->Height();
  if (FInverted) {
    rot = -rot;
    elev = -elev;
  }
  // With a visible pen the drag shows just the outline, and the chart itself is repainted on
  // release.
  const bool outline = Pen()->Visible();
  if (outline) {
    if (FFirstMove) {
      // The setting is saved once per drag, on its first move. Saving it again later would store
      // the false set here and lose the real value.
      FSavedRepaint = chart->RepaintOnChange;
      chart->RepaintOnChange = false;
      FFirstMove = false;
    } else {
      // Erases the previous outline. This has to happen before the angles below change, or the
      // second drawing would miss the first.
      DrawOutline();
    }
  }
  chart->SetView3D(true);
  TView3DOptions* o = chart->View3DOptions();
  o->SetOrthogonal(false);
  TCanvas3D* canvas = chart->PanelCanvas();
  const bool own = canvas->RendersWithoutGdi();
  // A canvas that renders without GDI takes any angle, so both angles just wrap. Otherwise
  // rotation wraps and elevation is held between 270 and 360.
  if (FStyle != rsElevation)
    o->SetRotationFloat(own ? WrapAngle360(o->RotationFloat() + rot)
                            : NextRotationAngle(false, rot, o->RotationFloat()));
  if (FStyle != rsRotation)
    o->SetElevationFloat(own ? WrapAngle360(o->ElevationFloat() + elev)
                             : NextElevationAngle(false, elev, o->ElevationFloat()));
  FLast = {X, Y};
  chart->MouseCancelled = true;
  if (outline) {
    canvas->SetOrthogonalPass(false);
    if (auto* gdi = dynamic_cast<TGrafCanvas3D*>(canvas)) {
      // The canvas still holds projection terms for the old angles; they must be refreshed before
      // the new outline is drawn.
      gdi->UpdateRotationTerms();
      gdi->UpdatePerspectiveFactor(chart->ChartArea);
    }
    DrawOutline();
  }
  if (OnRotate) OnRotate(this);
}

void TRotateTool::HandleMouseEvent(int Kind, TMouseButton Button, TShiftState Shift, int X, int Y) {
  TGrafCustomTool::HandleMouseEvent(Kind, Button, Shift, X, Y);
  if (!FParentChart) return;
  if (Kind == cmeDown) {
    if (Button != FButton) return;
    FRotating = true;
    FLast = {X, Y};
    FFirstMove = true;
    FParentChart->MouseCancelled = true;
  } else if (Kind == cmeMove) {
    if (FRotating) RotateByMouse(X, Y);
  } else if (Kind == cmeUp && FRotating) {
    FRotating = false;
    // FFirstMove is still set if the mouse never moved; nothing was saved or drawn then, so there
    // is nothing to restore.
    if (Pen()->Visible() && !FFirstMove) {
      FParentChart->RepaintOnChange = FSavedRepaint;
      FParentChart->Invalidate();
    }
  }
}

// ============================================================================
// Chart image

ZV_CLASS_IMPL(TChartImageTool, TGrafCustomToolSeries)

void TChartImageTool::DeclareProperties(TClassInfo& c) {
  using T = TChartImageTool;
  c.Object<T, TPicture>("Picture", &T::Picture, &T::SetPicture);
}

TChartImageTool::TChartImageTool(TComponent* AOwner) : TGrafCustomToolSeries(AOwner) {
  FPicture = std::make_unique<TPicture>();
  // A picture loaded or drawn on in place shows at once.
  FPicture->OnChange = [this](TObject* Sender) { PartChanged(Sender); };
}

TChartImageTool::~TChartImageTool() = default;

std::string TChartImageTool::ToolTypeName() const { return GrafMsgExImage; }

// The contents go into the tool's own picture and the passed pointer is not kept, so the caller
// still owns Value.
void TChartImageTool::SetPicture(const TPicture* Value) {
  FPicture->Assign(Value);
  RequestRedraw();
}

void TChartImageTool::SetSeries(TChartSeries* Value) {
  TGrafCustomToolSeries::SetSeries(Value);
  RequestRedraw();
}

// With a series the image covers the box around its values, otherwise the full range of both axes.
// The largest Y gives the top edge because pixel Y grows downwards.
TRect TChartImageTool::TargetRect() {
  if (FSeries) {
    TChartAxis* h = FSeries->GetHorizAxis();
    TChartAxis* v = FSeries->GetVertAxis();
    return {h->ValueToPixel(FSeries->SmallestX()), v->ValueToPixel(FSeries->LargestY()),
            h->ValueToPixel(FSeries->LargestX()), v->ValueToPixel(FSeries->SmallestY())};
  }
  TChartAxis* h = ResolveHorizAxis();
  TChartAxis* v = ResolveVertAxis();
  return {h->ValueToPixel(h->Minimum()), v->ValueToPixel(v->Maximum()), h->ValueToPixel(h->Maximum()),
          v->ValueToPixel(v->Minimum())};
}

void TChartImageTool::HandleChartEvent(int Code) {
  TGrafCustomToolSeries::HandleChartEvent(Code);
  // Drawing before the series keeps the image behind them. A missing or empty graphic is skipped.
  if (Code != cteBeforeDrawSeries || !FParentChart || !FPicture->Graphic() || FPicture->Graphic()->Empty()) return;
  const TRect r = TargetRect();
  TCanvas3D* canvas = FParentChart->PanelCanvas();
  const int w = FParentChart->View3D() ? FParentChart->DepthWidth() : 0;
  // Read once, so that setting and removing the clip region stay paired.
  const bool clip = FParentChart->ClippingAllowed();
  if (clip) canvas->ClipCube(FParentChart->ChartArea, 0, w);
  // Without perspective the projected area is still a rectangle and a plain stretch is enough;
  // otherwise the canvas has to draw the image at the back depth itself.
  if (!FParentChart->View3D() || canvas->OrthogonalPass())
    canvas->StretchDraw(canvas->ProjectRectAtDepth(r, w), FPicture->Graphic());
  else canvas->DrawGraphicAtDepth(r, FPicture->Graphic(), w);
  if (clip) canvas->RemoveClipRegion();
}

// ============================================================================
// Clip series

ZV_CLASS_IMPL_NOPROPS(TClipSeriesTool, TGrafCustomToolSeries)

TClipSeriesTool::~TClipSeriesTool() { Unhook(); }

std::string TClipSeriesTool::ToolTypeName() const { return GrafMsgExClipSeries; }

// Gives the series back the handlers it had before SetSeries put the tool's own in place. Those
// capture this, so the destructor must call it too.
void TClipSeriesTool::Unhook() {
  if (!FSeries) return;
  FSeries->BeforeDrawValues = FOldBefore;
  FSeries->AfterDrawValues = FOldAfter;
  FOldBefore = nullptr;
  FOldAfter = nullptr;
}

void TClipSeriesTool::SetSeries(TChartSeries* Value) {
  if (Value == FSeries) return;
  // Must run before the base class changes FSeries, since Unhook works on the series that field
  // still points to.
  Unhook();
  TGrafCustomToolSeries::SetSeries(Value);
  if (!FSeries) return;
  FOldBefore = FSeries->BeforeDrawValues;
  FOldAfter = FSeries->AfterDrawValues;
  FSeries->BeforeDrawValues = [this](TObject* Sender) { SeriesBeforeDraw(Sender); };
  FSeries->AfterDrawValues = [this](TObject* Sender) { SeriesAfterDraw(Sender); };
}

void TClipSeriesTool::Notification(TComponent* AComponent, TOperation Operation) {
  // Runs ahead of the inherited call, while FSeries still identifies the series being removed.
  if (Operation == opRemove && AComponent == FSeries) Unhook();
  TGrafCustomToolSeries::Notification(AComponent, Operation);
}

void TClipSeriesTool::SeriesBeforeDraw(TObject* Sender) {
  // The earlier handler runs before the clip is set, and its counterpart after the clip is
  // removed, so neither is cut off by it.
  if (FOldBefore) FOldBefore(Sender);
  TCustomAxisPanel* chart = FSeries ? FSeries->ParentChart() : nullptr;
  if (!chart || !chart->ClippingAllowed()) return;
  TChartAxis* h = FSeries->GetHorizAxis();
  TChartAxis* v = FSeries->GetVertAxis();
  // Limits drawing to the span of the series' own axes, which can be smaller than the chart area
  // when axes share it.
  chart->PanelCanvas()->ClipToRect({h->StartPixel, v->StartPixel, h->EndPixel, v->EndPixel});
  FClipped = true;
}

void TClipSeriesTool::SeriesAfterDraw(TObject* Sender) {
  // FClipped records that this tool really set a region. Without it, a draw that skipped clipping
  // would remove someone else's.
  if (FClipped && FSeries && FSeries->ParentChart()) FSeries->ParentChart()->PanelCanvas()->RemoveClipRegion();
  FClipped = false;
  if (FOldAfter) FOldAfter(Sender);
}

// ============================================================================
// Series animation

const TEnumInfo& SeriesAnimationLoopEnumInfo() { return EnumNamesOf<TSeriesAnimationLoop>(); }

// Shared by all animation tools. When set, it is called between frames in place of the
// application's message processing.
std::function<void()> TSeriesAnimationTool::ProcessMessagesHook;

ZV_CLASS_IMPL(TSeriesAnimationTool, TGrafCustomToolSeries)

void TSeriesAnimationTool::DeclareProperties(TClassInfo& c) {
  using T = TSeriesAnimationTool;
  c.Integer<T>("DrawEvery", &T::DrawEvery, &T::SetDrawEvery, 0);
  c.Enum<T>("Loop", SeriesAnimationLoopEnumInfo(), &T::Loop, &T::SetLoop, salNo);
  c.Boolean<T>("StartAtMin", &T::StartAtMin, &T::SetStartAtMin, true);
  c.Float<T>("StartValue", ftDouble, &T::StartValue, &T::SetStartValue, 0.0L);
  c.Integer<T>("Steps", &T::Steps, &T::SetSteps, 100);
  PublishToolEvent(c, "OnStep", &T::OnStep);
}

TSeriesAnimationTool::TSeriesAnimationTool(TComponent* AOwner) : TGrafCustomToolSeries(AOwner) {}

TSeriesAnimationTool::~TSeriesAnimationTool() { EndRun(); }

std::string TSeriesAnimationTool::ToolTypeName() const { return GrafMsgExSeriesAnimation; }

struct TSeriesAnimationTool::TRun {
  // The tool, its series and their chart, any of which a handler run
  // between frames may free.
  explicit TRun(TSeriesAnimationTool* Tool) : Hold{Tool, Tool->FSeries, Tool->FSeries->ParentChart()} {}
  TLoopHold Hold;
  // Whoever started the run says whether it goes on (none: it does).
  std::function<bool()> GoOn;
  // Cleared when the run lets go of it (EndRun).
  TChartSeries* Series = nullptr;
  // The real values by point index, taken before the first frame. The size also serves as the
  // expected point count: if the series no longer matches it, the run stops.
  std::vector<double> Original;
  // Something it holds went away, or the run was ended, during message processing.
  bool Gone() const { return !Hold.Kept() || !Series; }
};

// Ends the current run from wherever it is called: finish, a setter, or the destructor. The run
// itself lives on the stack of ExecuteWhile, which sees the cleared Series through Gone. Calling
// it without a run does nothing.
void TSeriesAnimationTool::EndRun() {
  TRun* run = FRun;
  if (!run) return;
  // Cleared first, so a nested call finds no run and returns.
  FRun = nullptr;
  FStopped = true;
  TChartSeries* series = run->Series;
  if (!series) return;
  // Must come before Series is cleared, because RestoreValues does nothing once Gone is true.
  // Passing false avoids processing messages while the run is being taken down.
  RestoreValues(*run, false);
  run->Series = nullptr;
  // A series being freed has no values left to take back, nor listeners.
  if (!series->ComponentState().Contains(csDestroying)) series->ResumeUpdates();
}

void TSeriesAnimationTool::SetSeries(TChartSeries* Value) {
  // Ends the run while FSeries is still the old series, so that one gets its real values back
  // before the switch.
  if (Value != FSeries) EndRun();
  TGrafCustomToolSeries::SetSeries(Value);
}

void TSeriesAnimationTool::SetParentChart(TCustomAxisPanel* Value) {
  if (Value != FParentChart) EndRun();
  TGrafCustomToolSeries::SetParentChart(Value);
}

void TSeriesAnimationTool::SetActive(bool Value) {
  if (!Value) EndRun();
  TGrafCustomToolSeries::SetActive(Value);
}

// Shows one frame and lets pending messages run. Returns false when the run cannot go on; after
// that the tool itself may be gone, so callers must check Gone before touching members.
bool TSeriesAnimationTool::Redraw(TRun& Run) {
  if (Run.Gone()) return false;
  if (TCustomAxisPanel* chart = Run.Series->ParentChart()) chart->Invalidate();
  if (ProcessMessagesHook) ProcessMessagesHook();
  else if (Application && !Application->ProcessMessages(Run.Hold)) return false;
  // A handler may have freed the tool or the series, ended the run, or changed the points.
  if (Run.Gone()) return false;
  return Run.Series->MainList()->Count() == static_cast<int>(Run.Original.size());
}

void TSeriesAnimationTool::RestoreValues(TRun& Run, bool Show) {
  if (Run.Gone()) return;
  TChartSeries* series = Run.Series;
  if (series->ComponentState().Contains(csDestroying)) return;
  TChartValueList* l = series->MainList();
  // After points were added or removed, the saved indexes no longer match, so writing them back
  // would put values on the wrong points.
  if (l->Count() != static_cast<int>(Run.Original.size())) return;
  for (int i = 0; i < l->Count(); ++i) l->StoreValue(TPointIndex::OfSeries(i), Run.Original[static_cast<size_t>(i)]);
  // The real values show before a looping run starts its next pass.
  if (Show) Redraw(Run);
  else if (TCustomAxisPanel* chart = series->ParentChart(); chart && !chart->ComponentState().Contains(csDestroying))
    chart->Invalidate();
}

// Returns false when the run must end (stopped, or the series changed under it).
bool TSeriesAnimationTool::AnimateOnce(TRun& Run, bool Forward) {
  TChartValueList* l = Run.Series->MainList();
  const int n = static_cast<int>(Run.Original.size());
  // The minimum has to be read before the loop below flattens every point to the start value.
  const double s = FStartAtMin ? l->MinValue() : FStartValue;
  for (int i = 0; i < n; ++i) l->StoreValue(TPointIndex::OfSeries(i), s);
  if (!Redraw(Run)) return false;
  // Steps 0: one frame at the real values; below 0 no frame at all.
  const int steps = FSteps <= 0 ? 0 : FSteps;
  const double step = steps > 0 ? 1.0 / steps : 1.0;
  // Points are animated in groups of FDrawEvery, rounded up: 10 points by 4 make three groups, 0
  // to 3, 4 to 7 and 8 to 9. Zero or less means one group with all points.
  const int groups = FSteps < 0 ? 0 : FDrawEvery <= 0 ? 1 : n / FDrawEvery + (n % FDrawEvery != 0 ? 1 : 0);
  for (int g = 0; g < groups; ++g) {
    const int first = FDrawEvery <= 0 ? 0 : g * FDrawEvery;
    const int last = FDrawEvery <= 0 ? n - 1 : std::min(n - 1, first + FDrawEvery - 1);
    // Runs steps + 1 frames, from the start value at f = 0 to the real value at f = steps.
    for (int f = 0; f <= steps; ++f) {
      // Moves linearly from s to the real value. With s = 10, a real value of 30 and 4 steps, f =
      // 1 gives 0.25 * 30 + 7.5 = 15, and f = 4 gives 30.
      double factor = steps > 0 ? f * step : 1.0, offset = s - s * factor;
      if (!Forward && FLoop == salCircular) {
        offset = 0;
        // The backward pass of a circular loop counts the factor down; with 4 steps it goes 1,
        // 0.75, 0.5, 0.25, 0.
        factor = steps > 0 ? step * (steps - f) : 0.0;
      }
      for (int i = first; i <= last; ++i)
        l->StoreValue(TPointIndex::OfSeries(i), factor * Run.Original[static_cast<size_t>(i)] + offset);
      // The frame number starts again at 0 for each group.
      if (OnStep) OnStep(this, f);
      // The handler may have ended the run or freed the tool, so this is checked before anything
      // else is touched.
      if (Run.Gone()) return false;
      // Redraw must stay first: it returns false if the tool was freed, and the member FStopped is
      // then not read.
      if (!Redraw(Run) || FStopped || (Run.GoOn && !Run.GoOn())) {
        if (!Run.Gone()) RestoreValues(Run);
        return false;
      }
    }
  }
  RestoreValues(Run);
  return !Run.Gone();
}

void TSeriesAnimationTool::Execute() { ExecuteWhile({}); }

void TSeriesAnimationTool::ExecuteWhile(const std::function<bool()>& GoOn) {
  // FStopped is false during a run, so a call from a handler between frames returns at once
  // instead of starting a second run on the same series.
  if (!FSeries || !FStopped) return;
  TRun run(this);
  run.GoOn = GoOn;
  run.Series = FSeries;
  TChartValueList* l = FSeries->MainList();
  for (int i = 0; i < l->Count(); ++i) run.Original.push_back(l->GetValue(TPointIndex::OfSeries(i)));
  // Paired with ResumeUpdates in EndRun, which every way out of the run has to reach while the
  // series is alive.
  FSeries->SuspendUpdates();
  FStopped = false;
  FRun = &run;
  // A tool freed during the run has ended it already.
  auto finish = [&] {
    // Kept is tested first because FRun belongs to a tool that may be gone. If EndRun was already
    // called, FRun no longer points here and nothing is undone twice.
    if (run.Hold.Kept(this) && FRun == &run) EndRun();
  };
  try {
    // Without a loop there is a single forward pass. Other modes repeat until stopped and flip the
    // direction after each pass, though only salCircular makes use of it.
    if (FLoop == salNo) {
      AnimateOnce(run, true);
    } else {
      bool forward = true;
      while (!run.Gone() && !FStopped && (!GoOn || GoOn()) && AnimateOnce(run, forward)) forward = !forward;
    }
  } catch (...) {
    // An exception from a handler must not leave the series with half-animated values and
    // suspended updates, so the run is ended before it is passed on.
    finish();
    throw;
  }
  finish();
}
