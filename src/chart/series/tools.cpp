// The tools' registration and shared helpers; the cursor, nearest point and
// mark tips tools.
#include "chart/series/tools.h"

#include <cmath>

#include "chart/core/texts.h"
#include "chart/series/data_table_tool.h"
#include "platform/ui/application/enumnames.h"
#include "platform/ui/application/forms.h"

// ---- Shared --------------------------------------------------------------------------------------

bool SeriesVisibleRange(TChartSeries* Series, int& First, int& Last) {
  // Clamps the series' visible range to real point indexes. A negative FirstVisible becomes 0, and
  // a LastVisible that is negative or past the end becomes the last point. With 10 points and both
  // set to -1, the result is 0 to 9. An empty series gives Last = -1 and a false return.
  const int n = Series->PointCount();
  First = Series->FirstVisible < 0 ? 0 : Series->FirstVisible;
  Last = Series->LastVisible;
  if (Last < 0 || Last >= n) Last = n - 1;
  // True does not promise that First <= Last. With 10 points and FirstVisible at 10 it is still
  // true, so callers must loop with i <= Last, which then runs zero times.
  return n > 0 && n >= First && n >= Last;
}

// Mixes the background into the pen colour beforehand, so that drawing in pmXor over Back gives
// PenColor itself. For a white pen on 0xC0C0C0 the result is 0x3F3F3F, and 0x3F3F3F xor 0xC0C0C0
// is 0xFFFFFF again. Over any other background colour the line comes out in a different shade.
TColor XorPenColor(TColor PenColor, TColor Back) {
  return static_cast<TColor>(ColorToRGB(PenColor) ^ ColorToRGB(Back));
}

// The same idea for pmNotXor, which inverts the xor of pen and screen. Xoring with the inverted
// background cancels that inversion, so over Back the pen shows as PenColor.
TColor NotXorPenColor(TColor PenColor, TColor Back) {
  return static_cast<TColor>(ColorToRGB(PenColor) ^ (0xFFFFFF - ColorToRGB(Back)));
}

namespace {
TColor ChartBackColor(TCustomAxisPanel* Chart) {
  // clDefault names no colour of its own, so it is replaced by the button face colour before any
  // xor arithmetic uses it.
  const TColor c = Chart->Color();
  return c == clDefault ? clBtnFace : c;
}
}  // namespace

namespace {

void StartTools() {
  RegisterToolTypes({&TCursorTool::StaticClass(), &TDragMarksTool::StaticClass(), &TAxisArrowTool::StaticClass(),
                     &TDrawLineTool::StaticClass(), &TNearestTool::StaticClass(), &TColorBandTool::StaticClass(),
                     &TColorLineTool::StaticClass(), &TRotateTool::StaticClass(), &TChartImageTool::StaticClass(),
                     &TMarksTipTool::StaticClass(), &TAnnotationTool::StaticClass(),
                     &TSeriesAnimationTool::StaticClass(), &TGridBandTool::StaticClass(),
                     &TAxisScrollTool::StaticClass(), &TRectangleTool::StaticClass(), &TClipSeriesTool::StaticClass()});
  RegisterToolTypes({&TDragPointTool::StaticClass()});
  RegisterToolTypes({&TDataTableTool::StaticClass()});
  // These two are registered as plain classes and not through RegisterToolTypes, so they do not
  // count as tool types.
  RegisterClass(&TDrawLine::StaticClass());
  RegisterClass(&TDrawLines::StaticClass());
  // The grid band brushes stream their extras with the brush settings.
  static const TChartBrush brush;
  // The class information is read from an instance, which is the sole use of the static brush. The
  // callback then adds the three properties that TGridBandBrush has on top of it.
  RegisterForeignClass<TGridBandBrush>("TGridBandBrush", GetClassInfo(&brush), [](TClassInfo& c) {
    using B = TGridBandBrush;
    c.Integer<B>("BackColor", &B::BackColor, &B::SetBackColor, clNone);
    c.Object<B, TGrafGradient>("Gradient", &B::Gradient, &B::SetGradient);
    c.Integer<B>("Transparency", &B::Transparency, &B::SetTransparency, 0);
  });
}

void EndTools() {
  // One call covers the tool types that StartTools registers in three. A tool type added there has
  // to be added here too, or it stays registered after the end.
  UnregisterToolTypes({&TCursorTool::StaticClass(), &TDragMarksTool::StaticClass(), &TAxisArrowTool::StaticClass(),
                       &TDrawLineTool::StaticClass(), &TNearestTool::StaticClass(), &TColorBandTool::StaticClass(),
                       &TColorLineTool::StaticClass(), &TRotateTool::StaticClass(), &TChartImageTool::StaticClass(),
                       &TMarksTipTool::StaticClass(), &TAnnotationTool::StaticClass(),
                       &TSeriesAnimationTool::StaticClass(), &TGridBandTool::StaticClass(),
                       &TAxisScrollTool::StaticClass(), &TRectangleTool::StaticClass(), &TClipSeriesTool::StaticClass(),
                       &TDragPointTool::StaticClass(), &TDataTableTool::StaticClass()});
}

TRegistrationUnit ToolsUnit(StartTools, EndTools);

}  // namespace

void RegisterChartToolClasses() { ToolsUnit.Start(); }

void UnregisterChartToolClasses() { ToolsUnit.End(); }

// ============================================================================
// Cursor

const TEnumInfo& CursorToolStyleEnumInfo() { return EnumNamesOf<TCursorToolStyle>(); }

ZV_CLASS_IMPL(TCursorTool, TGrafCustomToolSeries)

void TCursorTool::DeclareProperties(TClassInfo& c) {
  using T = TCursorTool;
  c.Integer<T>("ClickTolerance", &T::ClickTolerance, &T::SetClickTolerance, 3);
  c.Boolean<T>("FollowMouse", &T::FollowMouse, &T::SetFollowMouse, false);
  c.Object<T, TChartPen>("Pen", &T::Pen, &T::SetPen);
  c.Boolean<T>("Snap", &T::Snap, &T::SetSnap, false);
  c.Enum<T>("Style", CursorToolStyleEnumInfo(), &T::Style, &T::SetStyle, cssBoth);
  c.Boolean<T>("UseSeriesZ", &T::UseSeriesZ, &T::SetUseSeriesZ, false);
  PublishToolEvent(c, "OnChange", &T::OnChange);
  PublishToolEvent(c, "OnSnapChange", &T::OnSnapChange);
}

TCursorTool::TCursorTool(TComponent* AOwner) : TGrafCustomToolSeries(AOwner) {}

std::string TCursorTool::ToolTypeName() const { return GrafMsgExCursor; }

void TCursorTool::Assign(TPersistent* Source) {
  if (auto* t = dynamic_cast<TCursorTool*>(Source)) {
    // The fields are written directly and not through the setters, so copying neither snaps nor
    // asks for a redraw halfway through. FX and FY are not copied, because they are pixels that
    // belong to the chart this tool draws on.
    UseChartRect = t->UseChartRect;
    XValue = t->XValue;
    YValue = t->YValue;
    FClickTolerance = t->FClickTolerance;
    FFollowMouse = t->FFollowMouse;
    FSnap = t->FSnap;
    FStyle = t->FStyle;
    FUseSeriesZ = t->FUseSeriesZ;
  }
  TGrafCustomToolSeries::Assign(Source);
}

void TCursorTool::SetStyle(TCursorToolStyle Value) {
  if (FStyle == Value) return;
  FStyle = Value;
  // The style decides which of the two values follows a point, so a new style needs a new snap.
  // Only the values change here; the pixels follow when the redraw reaches CalcScreenPositions.
  SnapToPoint();
  RequestRedraw();
}

void TCursorTool::SetSeries(TChartSeries* Value) {
  TGrafCustomToolSeries::SetSeries(Value);
  // Forgets the last reported point, since its index meant a point of the previous series. The
  // next snap to a point during a mouse move then counts as a change, even if the index happens to
  // be the same.
  FLastSnap = -1;
  // While the component is still being loaded, the snap and redraw are skipped, as the series and
  // the other properties may not be complete yet.
  if (FSeries && !ComponentState().Contains(csLoading)) {
    SnapToPoint();
    RequestRedraw();
  }
}

void TCursorTool::DoChange(int Index) {
  if (OnChange) OnChange(this, FX, FY, XValue, YValue, FSeries, Index);
}

// Gives the area the cursor lines span: left and right from the horizontal axis, top and bottom
// from the vertical one. With UseChartRect set it returns early, so OnGetAxisRect is not called in
// that case.
TRect TCursorTool::GetAxisRect() {
  if (UseChartRect) return FParentChart->ChartArea;
  TChartAxis* h = ResolveHorizAxis();
  TChartAxis* v = ResolveVertAxis();
  TRect r{h->StartPixel, v->StartPixel, h->EndPixel, v->EndPixel};
  if (OnGetAxisRect) OnGetAxisRect(this, r);
  return r;
}

int TCursorTool::SeriesDepth() const { return FUseSeriesZ && FSeries ? FSeries->StartZ : 0; }

// Turns a mouse position into axis values. FDragging holds the code from CursorHit: 1 moves the
// horizontal line, so only YValue changes, and 2 moves the vertical line, so only XValue changes.
// Both change for 3, and for 0, which is the state when the cursor follows the mouse.
void TCursorTool::CalcValuePositions(int X, int Y) {
  if (FUseSeriesZ) FParentChart->PanelCanvas()->UnprojectPoint(X, Y, SeriesDepth());
  if (FDragging == 1) {
    YValue = ResolveVertAxis()->PixelToValue(Y);
  } else if (FDragging == 2) {
    XValue = ResolveHorizAxis()->PixelToValue(X);
  } else {
    XValue = ResolveHorizAxis()->PixelToValue(X);
    YValue = ResolveVertAxis()->PixelToValue(Y);
  }
}

void TCursorTool::CalcScreenPositions() {
  TChartAxis* h = ResolveHorizAxis();
  TChartAxis* v = ResolveVertAxis();
  // A pixel position of -1 means the cursor has not been placed yet. It starts in the middle of
  // the axes: spans of 100 to 300 and 50 to 250 give 200 and 150. These become values, which may
  // then snap to a point.
  if (FX == -1 || FY == -1) {
    FX = (h->StartPixel + h->EndPixel) / 2;
    FY = (v->StartPixel + v->EndPixel) / 2;
    CalcValuePositions(FX, FY);
    const int index = SnapToPoint();
    // The second pass maps the possibly snapped values back to pixels. It has to come before
    // DoChange, so that the handler receives a position that matches the values.
    CalcScreenPositions();
    DoChange(index);
    return;
  }
  FX = h->ValueToPixel(XValue);
  FY = v->ValueToPixel(YValue);
}

// Finds the visible point closest to the cursor values, or -1 without a series or visible points.
// Distance is measured in axis values, not pixels.
int TCursorTool::NearestPoint(TCursorToolStyle AStyle) {
  int first, last;
  if (!FSeries || !SeriesVisibleRange(FSeries, first, last)) return -1;
  int best = -1;
  double bestDist = 0;
  for (int i = first; i <= last; ++i) {
    const double dx = XValue - FSeries->XValue(TPointIndex::OfSeries(i)),
                 dy = YValue - FSeries->YValue(TPointIndex::OfSeries(i));
    // A horizontal line has only a Y position and a vertical line only an X position, so the other
    // difference is ignored. For both lines, differences of 3 and 4 give a distance of 5.
    const double d = AStyle == cssHorizontal ? std::fabs(dy)
                     : AStyle == cssVertical ? std::fabs(dx)
                                             : std::sqrt(dx * dx + dy * dy);
    // The strict comparison keeps the lower index when two points are equally far away.
    if (best < 0 || d < bestDist) {
      best = i;
      bestDist = d;
    }
  }
  return best;
}

// Moves the cursor values onto the nearest point and returns its index, or -1 when snapping is off
// or no point is found. FX and FY are left as they were, so a caller that draws must run
// CalcScreenPositions afterwards.
int TCursorTool::SnapToPoint() {
  if (!FSnap || !FSeries) return -1;
  const int index = NearestPoint(FStyle);
  if (index == -1) return -1;
  if (FStyle != cssHorizontal) XValue = FSeries->XValue(TPointIndex::OfSeries(index));
  if (FStyle != cssVertical) YValue = FSeries->YValue(TPointIndex::OfSeries(index));
  return index;
}

// Draws the cursor in xor mode, so a second call at the same position, style and pen removes it
// without repainting the chart. FX, FY and the style must therefore stay unchanged between the
// drawing and the erasing call.
void TCursorTool::RedrawCursor() {
  if (!FParentChart) return;
  TCanvas3D* canvas = FParentChart->PanelCanvas();
  canvas->ApplyPenWithColor(Pen(), XorPenColor(Pen()->Color(), ChartBackColor(FParentChart)));
  canvas->CanvasBrush()->SetStyle(bsClear);
  canvas->CanvasPen()->SetMode(pmXor);
  const TRect r = GetAxisRect();
  const bool is3D = FParentChart->View3D();
  const int z = SeriesDepth();
  if (FStyle != cssVertical) {
    if (is3D) canvas->HorizontalLine3D(r.Left, r.Right, FY, z);
    else canvas->HorizontalLine(r.Left, r.Right, FY);
  }
  if (FStyle != cssHorizontal) {
    if (is3D) canvas->VerticalLine3D(FX, r.Top, r.Bottom, z);
    else canvas->VerticalLine(FX, r.Top, r.Bottom);
  }
  // Back to normal drawing, or whatever uses this canvas next would be xored too.
  canvas->CanvasPen()->SetMode(pmCopy);
  canvas->MarkDirty();
}

bool TCursorTool::InsideAxisRect(int X, int Y) {
  if (FUseSeriesZ) FParentChart->PanelCanvas()->UnprojectPoint(X, Y, SeriesDepth());
  const TRect r = GetAxisRect();
  return X >= r.Left && X <= r.Right && Y >= r.Top && Y <= r.Bottom;
}

int TCursorTool::CursorHit(int X, int Y) {
  if (!InsideAxisRect(X, Y)) return 0;
  // InsideAxisRect unprojects its own copies of the coordinates, so X and Y are still raw mouse
  // pixels here and need the same step before they are compared with FX and FY.
  if (FUseSeriesZ) FParentChart->PanelCanvas()->UnprojectPoint(X, Y, SeriesDepth());
  const bool nearY = std::abs(Y - FY) <= FClickTolerance, nearX = std::abs(X - FX) <= FClickTolerance;
  // The crossing is tested first, because either single line would match there as well. With a
  // tolerance of 3 and the cursor at 200, 150, a press at 202, 149 gives 3, while 202, 180 gives
  // 2.
  if (FStyle == cssBoth && nearX && nearY) return 3;
  if (FStyle != cssVertical && nearY) return 1;
  if (FStyle != cssHorizontal && nearX) return 2;
  return 0;
}

void TCursorTool::HandleChartEvent(int Code) {
  TGrafCustomToolSeries::HandleChartEvent(Code);
  if (Code != cteAfterDraw) return;
  // The axes may have changed scale or size since the last draw, so the pixels are worked out
  // again from the values. The chart has just been drawn without the cursor, so one xor pass makes
  // it visible.
  CalcScreenPositions();
  RedrawCursor();
}

void TCursorTool::HandleMouseEvent(int Kind, TMouseButton Button, TShiftState Shift, int X, int Y) {
  TGrafCustomToolSeries::HandleMouseEvent(Kind, Button, Shift, X, Y);
  if (!FParentChart) return;
  if (Kind == cmeDown) {
    // A cursor that follows the mouse is not dragged, so FDragging stays 0 and both values keep
    // following.
    if (!FFollowMouse) {
      FDragging = CursorHit(X, Y);
      if (FDragging != 0) FParentChart->MouseCancelled = true;
    }
  } else if (Kind == cmeMove) {
    // Leaving the axis area does not end a drag. The cursor waits at its last position and moves
    // on once the mouse is back inside.
    if ((FDragging != 0 || FFollowMouse) && InsideAxisRect(X, Y)) {
      // Erases the cursor at its old pixels, so this must come before CalcScreenPositions
      // overwrites FX and FY. The second RedrawCursor below then draws it at the new place.
      RedrawCursor();
      CalcValuePositions(X, Y);
      const int index = SnapToPoint();
      CalcScreenPositions();
      RedrawCursor();
      DoChange(index);
      // Fires only when the snapped index differs from the previous move, including a change to or
      // from -1, whereas DoChange runs on each move handled here.
      if (OnSnapChange && index != FLastSnap) OnSnapChange(this, FX, FY, XValue, YValue, FSeries, index);
      FLastSnap = index;
    } else {
      const int hit = CursorHit(X, Y);
      if (hit != 0) {
        FParentChart->SetCursor(hit == 1 ? crVSplit : hit == 2 ? crHSplit : crSizeAll);
        FParentChart->MouseCancelled = true;
      }
    }
  } else if (Kind == cmeUp) {
    FDragging = 0;
  }
}

// ============================================================================
// Nearest point

const TEnumInfo& NearestToolStyleEnumInfo() { return EnumNamesOf<TNearestToolStyle>(); }

ZV_CLASS_IMPL(TNearestTool, TGrafCustomToolSeries)

void TNearestTool::DeclareProperties(TClassInfo& c) {
  using T = TNearestTool;
  c.Object<T, TChartBrush>("Brush", &T::Brush, &T::SetBrush);
  c.Boolean<T>("DrawLine", &T::DrawLine, &T::SetDrawLine, true);
  c.Boolean<T>("FullRepaint", &T::FullRepaint, &T::SetFullRepaint, true);
  c.Object<T, TChartPen>("LinePen", &T::LinePen, &T::SetLinePen);
  c.Object<T, TChartPen>("Pen", &T::Pen, &T::SetPen);
  c.Integer<T>("Size", &T::Size, &T::SetSize, 20);
  c.Enum<T>("Style", NearestToolStyleEnumInfo(), &T::Style, &T::SetStyle, hsCircle);
  PublishToolEvent(c, "OnChange", &T::OnChange);
}

TNearestTool::TNearestTool(TComponent* AOwner) : TGrafCustomToolSeries(AOwner) {
  FLinePen = NewPen();
  // Stored against these, so a marker set back to a solid black pen or a
  // filled brush keeps it through a save.
  Brush()->SetStyle(bsClear);
  Brush()->StyleDefault = bsClear;
  Pen()->SetStyle(psDot);
  Pen()->StyleDefault = psDot;
  Pen()->SetColor(clWhite);
  Pen()->ColorDefault = clWhite;
}

std::string TNearestTool::ToolTypeName() const { return GrafMsgExNearestPoint; }

void TNearestTool::SetStyle(TNearestToolStyle Value) {
  if (FStyle == Value) return;
  FStyle = Value;
  RequestRedraw();
}

namespace {
TPoint PointPixel(TChartSeries* S, int Index, int* Z = nullptr) {
  TPoint p{S->PointXPixel(TPointIndex::OfSeries(Index)), S->PointYPixel(TPointIndex::OfSeries(Index))};
  TChartValueList* zList = nullptr;
  // A series counts as having depth values when one of its lists is named "Z". For such a point
  // the pixel position is projected with its own depth; otherwise the position stays flat and the
  // series' StartZ is reported as the depth.
  for (TChartValueList* l : *S->ValuesList())
    if (l->Name() == "Z") zList = l;
  TCustomAxisPanel* chart = S->ParentChart();
  if (zList && chart) {
    const int z = chart->DepthAxis()->ValueToPixel(zList->GetValue(TPointIndex::OfSeries(Index)));
    p = chart->PanelCanvas()->ProjectXYZ(p.X, p.Y, z);
    if (Z) *Z = z;
  } else if (Z) {
    *Z = S->StartZ;
  }
  return p;
}
}  // namespace

int TNearestTool::NearestPointIndex(TChartSeries* Series, int X, int Y, bool IncludeNulls) {
  // The starting distance also acts as a limit: a point 10000 pixels or more away is not chosen.
  int best = -1, smallest = 10000, first, last;
  if (!Series || !Series->ParentChart() || !SeriesVisibleRange(Series, first, last)) return -1;
  const TRect& r = Series->ParentChart()->ChartArea;
  for (int i = first; i <= last; ++i) {
    if (!IncludeNulls && Series->PointIsNull(TPointIndex::OfSeries(i))) continue;
    const TPoint p = PointPixel(Series, i);
    // Points scrolled or zoomed out of the chart area are passed over, even if they are the
    // closest.
    if (p.X < r.Left || p.X > r.Right || p.Y < r.Top || p.Y > r.Bottom) continue;
    // Distances are rounded to whole pixels before comparing, so 9.8 and 10.2 both count as 10 and
    // the earlier point is kept.
    const int d = static_cast<int>(std::nearbyint(VectorLength(X - p.X, Y - p.Y)));
    if (d < smallest) {
      smallest = d;
      best = i;
    }
  }
  return best;
}

void TNearestTool::PaintHint() {
  // Point is remembered between events, and the series may have lost points since then, so the
  // index is checked again before use.
  if (!FSeries || !FParentChart || Point == -1 || Point >= FSeries->PointCount()) return;
  TCanvas3D* canvas = FParentChart->PanelCanvas();
  canvas->ApplyPen(Pen());
  // Without full repaints the hint is drawn in pmNotXor, where drawing the same shape twice
  // restores the screen. Point and MousePos must then be unchanged between the two calls.
  if (!FFullRepaint) canvas->CanvasPen()->SetMode(pmNotXor);
  int z = 0;
  const TPoint p = PointPixel(FSeries, Point, &z);
  const bool is3D = FParentChart->View3D();
  if (FStyle != hsNone) {
    canvas->ApplyBrush(Brush(), clBlack, Brush()->Color());
    // FSize is the distance from the centre to each side, not the full width. A size of 20 around
    // 100, 80 gives a box from 80, 60 to 120, 100.
    const TRect box{p.X - FSize, p.Y - FSize, p.X + FSize, p.Y + FSize};
    if (FStyle == hsCircle) {
      if (is3D) canvas->EllipseWithZ(box.Left, box.Top, box.Right, box.Bottom, z);
      else canvas->Ellipse(box.Left, box.Top, box.Right, box.Bottom);
    } else if (FStyle == hsRectangle) {
      if (is3D) canvas->RectangleWithZ(box, z);
      else canvas->Rectangle(box.Left, box.Top, box.Right, box.Bottom);
    } else {
      const TPoint pts[4] = {{p.X, p.Y - FSize}, {p.X + FSize, p.Y}, {p.X, p.Y + FSize}, {p.X - FSize, p.Y}};
      canvas->PolygonWithZ(pts, z);
    }
  }
  if (DrawLine()) {
    canvas->ApplyPen(FLinePen.get());
    if (!FFullRepaint) canvas->CanvasPen()->SetMode(pmNotXor);
    canvas->MovePenTo(MousePos.X, MousePos.Y);
    if (is3D) canvas->LineTo3D(p.X, p.Y, z);
    else canvas->LineTo(p.X, p.Y);
  }
  if (!FFullRepaint) canvas->CanvasPen()->SetMode(pmCopy);
}

void TNearestTool::HandleMouseEvent(int Kind, TMouseButton Button, TShiftState Shift, int X, int Y) {
  TGrafCustomToolSeries::HandleMouseEvent(Kind, Button, Shift, X, Y);
  if (Kind != cmeMove || !FSeries) return;
  // Erases the hint of the previous move, so it has to run before Point and MousePos are replaced.
  // On the first move Point is -1 and PaintHint does nothing.
  if (!FFullRepaint) PaintHint();
  Point = GetNearestPoint(FSeries, X, Y);
  MousePos = {X, Y};
  if (!FFullRepaint) PaintHint();
  if (OnChange) OnChange(this);
  if (FFullRepaint) RequestRedraw();
}

void TNearestTool::HandleChartEvent(int Code) {
  TGrafCustomToolSeries::HandleChartEvent(Code);
  if (Code == cteAfterDraw) {
    PaintHint();
  } else if (Code == cteMouseLeave) {
    // The hint can be erased only while Point still names the marked point, so the reset to -1
    // comes after it.
    if (!FFullRepaint) PaintHint();
    Point = -1;
    if (FFullRepaint) RequestRedraw();
  }
}

// ============================================================================
// Mark tips

const TEnumInfo& MarkToolMouseActionEnumInfo() { return EnumNamesOf<TMarkToolMouseAction>(); }

ZV_CLASS_IMPL(TMarksTipTool, TGrafCustomToolSeries)

void TMarksTipTool::DeclareProperties(TClassInfo& c) {
  using T = TMarksTipTool;
  c.Enum<T>("MouseAction", MarkToolMouseActionEnumInfo(), &T::MouseAction, &T::SetMouseAction, mtmMove);
  c.Integer<T>("MouseDelay", &T::MouseDelay, &T::SetMouseDelay, 500);
  c.Enum<T>("Style", SeriesMarksStyleEnumInfo(), &T::Style, &T::SetStyle, smsLabel);
  PublishToolEvent(c, "OnCancelHint", &T::OnCancelHint);
  PublishToolEvent(c, "OnGetText", &T::OnGetText);
}

TMarksTipTool::TMarksTipTool(TComponent* AOwner) : TGrafCustomToolSeries(AOwner) {}

std::string TMarksTipTool::ToolTypeName() const { return GrafMsgExMarkTips; }

// The delay is kept by the application and not by the tool, so tools share one value and setting
// it on one changes it for the others. Without an application it reads as 500 and a new value is
// dropped.
int TMarksTipTool::MouseDelay() const { return Application ? Application->HintPause() : 500; }

void TMarksTipTool::SetMouseDelay(int Value) {
  if (Application) Application->SetHintPause(Value);
}

void TMarksTipTool::SetActive(bool Value) {
  TGrafCustomToolSeries::SetActive(Value);
  if (!Active()) CancelHint();
}

void TMarksTipTool::SetMouseAction(TMarkToolMouseAction Value) {
  FMouseAction = Value;
  CancelHint();
}

// The chart of the assigned series takes precedence over the tool's own parent. The result may be
// null, which callers have to check.
TCustomAxisPanel* TMarksTipTool::Chart() const {
  return FSeries && FSeries->ParentChart() ? FSeries->ParentChart() : FParentChart;
}

void TMarksTipTool::CancelHint() {
  TCustomAxisPanel* chart = Chart();
  if (!chart) return;
  if (OnCancelHint) OnCancelHint(this);
  // Read before the text is cleared. The application's hint is cancelled only if this chart had a
  // text set, while OnCancelHint is called either way.
  const bool wasShown = !chart->Hint().empty();
  chart->SetHint("");
  if (wasShown && Application) Application->CancelHint();
}

void TMarksTipTool::HandleMouseEvent(int Kind, TMouseButton Button, TShiftState Shift, int X, int Y) {
  TGrafCustomToolSeries::HandleMouseEvent(Kind, Button, Shift, X, Y);
  const bool acts = (Kind == cmeMove && FMouseAction == mtmMove) || (Kind == cmeDown && FMouseAction == mtmClick);
  TCustomAxisPanel* chart = Chart();
  if (!acts || !chart) return;
  TChartSeries* series = nullptr;
  int index = -1;
  if (FSeries) {
    series = FSeries;
    index = FSeries->IndexAtPoint(X, Y);
  } else {
    // Searches from the last series to the first and stops at the first hit, so where points
    // overlap the later series supplies the tip. Inactive series are skipped in this search.
    for (int i = chart->NumberOfSeries() - 1; i >= 0 && index == -1; --i) {
      TChartSeries* s = chart->SeriesAt(i);
      if (!s->Active()) continue;
      const int found = s->IndexAtPoint(X, Y);
      if (found != -1) {
        series = s;
        index = found;
      }
    }
  }
  if (index == -1) {
    bool other = false;
    for (TGrafCustomTool* t : *chart->Tools())
      if (t != this && dynamic_cast<TMarksTipTool*>(t)) other = true;
    if (!other) CancelHint();
    return;
  }
  const TSeriesMarksStyle oldStyle = series->Marks()->Style();
  const bool oldRepaint = chart->RepaintOnChange;
  // The series' own marks are briefly switched to the tool's style to build the text. Repainting
  // on change is turned off meanwhile, so that this passing change does not redraw the chart.
  chart->RepaintOnChange = false;
  try {
    series->Marks()->SetStyle(FStyle);
    std::string text = series->BuildMarkText(index);
    if (OnGetText) OnGetText(this, text);
    // Compared after OnGetText has run. While the mouse moves over a point with an unchanged text,
    // the hint stays as it is and is not cancelled and shown again.
    if (text != chart->Hint()) {
      if (Application) Application->CancelHint();
      chart->SetShowHint(true);
      chart->SetHint(text);
      if (Application) Application->ActivateHint(chart->ClientToScreen({X, Y}));
    }
  } catch (...) {
    // Text building or an event handler may throw, and the marks must not keep the borrowed style,
    // so both settings are put back before the exception goes on.
    series->Marks()->SetStyle(oldStyle);
    chart->RepaintOnChange = oldRepaint;
    throw;
  }
  // The style goes back first, while repainting is still held off; in the other order this change
  // could itself trigger a redraw.
  series->Marks()->SetStyle(oldStyle);
  chart->RepaintOnChange = oldRepaint;
}
