// The chart control: titles, walls and legend around the axis panel, the
// part under a point, mouse clicks, zooming by a dragged rectangle, panning,
// the wheel, and the axis scales kept from before a zoom.
#include <cmath>
#include <cstring>

#include "chart/core/chart.h"
#include "chart/core/texts.h"
#include "platform/ui/exchange/streaming.h"

// Keys that must be held for a drag to pan. ZoomOrPanStart tests it as a subset of the pressed
// keys, so an empty set lets a drag pan whatever else is held. It is a global, so it applies to
// every chart.
TShiftState PanningKeyShift;
// Read by both wheel handlers: when false, the wheel leaves the vertical axes alone and only the
// inherited handling runs.
bool WheelScrollsAxes = true;
// Each animated zoom step covers a third of the way left: fast at first,
// slowing as it nears the target, which the last step then sets exactly.
double AnimatedZoomFactor = 3.0;
// Run at the end of the constructor, for a chart created at design time. It may stay empty.
std::function<void(TCustomChart*)> ChartDesignHook;

ZV_CLASS_IMPL_NOPROPS(TCustomChart, TCustomAxisPanel)

TCustomChart::TCustomChart(TComponent* AOwner) : TCustomAxisPanel(AOwner) {
  ChartUnitStartup();
  // Repainting on change stays off while the parts are created, since a repaint in between would
  // reach titles or a legend that are still null. The earlier value, not simply true, is put back
  // at the end.
  const bool oldRepaint = RepaintOnChange;
  RepaintOnChange = false;
  FTitle = std::make_unique<TChartTitle>(this);
  if (ComponentState().Contains(csDesigning)) FTitle->Text()->Add(ClassName());
  FScrollMouseButton = mbRight;
  FSubTitle = std::make_unique<TChartTitle>(this);
  FFoot = std::make_unique<TChartFootTitle>(this);
  FSubFoot = std::make_unique<TChartFootTitle>(this);
  FWalls = std::make_unique<TChartWalls>(this);
  FLegend = std::make_unique<TChartLegend>(this);
  // True means that no saved scales are waiting to be restored. The first zoom or pan saves the
  // scales and clears the flag, and RestoreAxisScales sets it again.
  FScalesRestored = true;
  RepaintOnChange = oldRepaint;
  // The hook is skipped while the owner is loading, because the chart's settings are then about to
  // come from the stream.
  if (ComponentState().Contains(csDesigning) && ChartDesignHook &&
      !(Owner() && Owner()->ComponentState().Contains(csLoading)))
    ChartDesignHook(this);
}

TCustomChart::~TCustomChart() {
  Destroying();
  // Series and tools go first: they still ask the chart (colours, walls).
  DestroySeriesOfClass(nullptr);
  FSavedScales.clear();
  // From here on the parts disappear one by one, so no change may cause a repaint any more.
  RepaintOnChange = false;
  FSubTitle.reset();
  FTitle.reset();
  FSubFoot.reset();
  FFoot.reset();
  FWalls.reset();
  FLegend.reset();
}

// ---- Colours and texts -----------------------------------------------------------------------

TColor TCustomChart::GetPanelColor() {
  // The walls are missing while the chart is being built or taken down, so the control's own
  // colour stands in. A transparent back wall also yields that colour, as the panel is what shows
  // behind it.
  if (!FWalls) return Color();
  return FWalls->Back()->Transparent() ? Color() : FWalls->Back()->Color();
}

void TCustomChart::SetBackColor(TColor Value) {
  FWalls->Back()->SetColor(Value);
  // During loading the brush style is left alone, so setting the colour does not overwrite a style
  // that comes from the stream.
  if (Parent() && !ComponentState().Contains(csLoading)) FWalls->Back()->Brush()->SetStyle(bsSolid);
}

// Series is the one that wants the colour, so its own current colour does not count as taken; with
// null, all series are compared. Inactive series block their colour too. CheckBackground also
// rules out the panel and back wall colours.
bool TCustomChart::ColorIsFree(TColor Color, bool CheckBackground, TChartSeries* Series) {
  for (TChartSeries* s : *SeriesList())
    if (s != Series && s->SeriesColor() == Color) return false;
  if (CheckBackground && (Color == this->Color() || (FWalls && Color == FWalls->Back()->Color()))) return false;
  return true;
}

std::string TCustomChart::ValueLegendText(TChartSeries* Series, int Index) {
  if (!Series) return "";
  // A legend linked to the series takes precedence over the chart's own legend in formatting its
  // values.
  if (Series->LegendLink) return Series->LegendLink->ValueText(Series, Index);
  return FLegend->ValueText(Series, Index);
}

std::string TCustomChart::LegendRowText(TCustomChartLegend* Legend, int Row) {
  std::string text = Legend->RowText(Row);
  // The event runs after the legend has built its text, so a handler has the last word. It is
  // given the resolved style, not the raw setting.
  if (OnGetLegendText) OnGetLegendText(this, Legend->ResolveLegendStyle(), Row, text);
  return text;
}

void TCustomChart::PaintLegendBox(const TRect& R) {
  if (FLegend->Symbol()->Gradient()->Visible())
    FLegend->Symbol()->PaintSymbolBox(PanelCanvas()->CanvasBrush()->Color(), R);
  else TCustomAxisPanel::PaintLegendBox(R);
}

TChartSeries* TCustomChart::FirstActiveSeries() const {
  for (TChartSeries* s : *SeriesList())
    if (s->Active()) return s;
  return nullptr;
}

// One active series with axes is enough for true. A chart without active series also answers true,
// so an empty chart can still be zoomed and panned; only a chart whose active series all lack axes
// refuses.
bool TCustomChart::SeriesUseAxes() const {
  bool anyActive = false;
  for (TChartSeries* s : *SeriesList()) {
    if (!s->Active()) continue;
    anyActive = true;
    if (s->HasAxes()) return true;
  }
  return !anyActive;
}

std::string TCustomChart::AxisDisplayName(TChartAxis* Axis) const {
  if (!Axis->Title()->Caption().empty()) return Axis->Title()->Caption();
  // Both depth axes are compared by identity before the Horizontal test, which would otherwise
  // give them the name of one of the four side axes.
  if (Axis == DepthAxis()) return GrafMsgDepthRight;
  if (Axis == DepthTopAxis()) return GrafMsgDepthTop;
  if (Axis->Horizontal()) return Axis->OtherSide() ? GrafMsgTopAxis : GrafMsgBottomAxis;
  return Axis->OtherSide() ? GrafMsgRightAxis : GrafMsgLeftAxis;
}

void TCustomChart::ListValueSourceItems(TChartValueList* List, const std::function<void(const std::string&)>& Proc) {
  if (!List || !List->Owner() || !Proc) return;
  // Proc gets the value list names of the series that feeds the list's owner. When the data source
  // is not a series, Proc is not called at all.
  if (auto* source = dynamic_cast<TChartSeries*>(List->Owner()->DataSource()))
    for (TChartValueList* l : *source->ValuesList()) Proc(l->Name());
}

// ---- A see-through chart --------------------------------------------------------------------

void TCustomChart::CMColorChanged(TMessage& M) {
  TCustomAxisPanel::CMColorChanged(M);
  // The style is changed in a local variable and only takes effect through SetControlStyle.
  TControlStyle style = ControlStyle();
  if (Color() == clNone) style.Include(csParentBackground);
  else style.Exclude(csParentBackground);
  SetControlStyle(style);
}

void TCustomChart::WMEraseBkgnd(TMessage& M) {
  // The window's surface is cleared so that the parent shows through.
  if (ControlStyle().Contains(csParentBackground)) TWinControl::WMEraseBkgnd(M);
  else TCustomAxisPanel::WMEraseBkgnd(M);
}

void TCustomChart::DrawOnCanvas(TCanvas* ACanvas, const TRect& ARect) {
  const bool old = FSeeThroughPass;
  // The flag is true only when drawing to the control's own window canvas; drawing to another
  // canvas, such as a bitmap or a printer, leaves it false. The former value comes back even after
  // an exception, so a failed or nested draw cannot leave it wrong.
  FSeeThroughPass = ACanvas && ACanvas == ControlCanvas() && Parent() && ControlStyle().Contains(csParentBackground);
  try {
    TCustomAxisPanel::DrawOnCanvas(ACanvas, ARect);
  } catch (...) {
    FSeeThroughPass = old;
    throw;
  }
  FSeeThroughPass = old;
}

bool TCustomChart::PictureInputs(std::vector<unsigned long long>& Inputs) {
  // The see-through state counts as an input of the picture, so a picture made with it differs
  // from one made without it.
  Inputs.push_back(FSeeThroughPass);
  return TCustomAxisPanel::PictureInputs(Inputs);
}

void TCustomChart::DrawChartContents(const TRect& Bounds) {
  // A buffered pass starts from a transparent buffer, so that what the chart
  // leaves unpainted (the background of colour clNone) stays see-through
  // when the buffer is copied to the window.
  if (FSeeThroughPass)
    if (auto* canvas = dynamic_cast<TGrafCanvas3D*>(PanelCanvas())) {
      TBitmap* buffer = canvas->BufferBitmap();
      // The buffer is cleared only if the drawing really goes into it. When the 3D canvas is bound
      // to another canvas, wiping the buffer would serve nothing.
      if (buffer && buffer->HasCanvas() && canvas->BoundCanvas() == buffer->Canvas()) {
        // The 32-bit format must be set before clearing, because the loop writes four bytes per
        // pixel. For a width of 200 it writes 800 bytes a row, while a 24-bit row holds only 600.
        buffer->SetPixelFormat(pf32bit);
        for (int y = 0; y < buffer->Height(); ++y)
          std::memset(buffer->ScanLine(y), 0, static_cast<size_t>(buffer->Width()) * 4);
      }
    }
  TCustomAxisPanel::DrawChartContents(Bounds);
}

// ---- Titles and legend -----------------------------------------------------------------------

void TCustomChart::DrawTitles(bool CustomOnes) {
  // PlaceTitlesAndLegend calls this twice, before the series with false and after them with true,
  // so each title is painted in exactly one of the two passes.
  for (TChartTitle* t : {FTitle.get(), FSubTitle.get(), FFoot.get(), FSubFoot.get()})
    if (t->CustomPosition() == CustomOnes) t->PaintTitle();
}

// Runs once before and once after the series. Parts in their normal place come in the first pass;
// those with a custom position come in the second, so that they lie on top of the series. Rotation
// is suspended so titles and legend stay flat, and it is resumed on the exception path too.
void TCustomChart::PlaceTitlesAndLegend(bool BeforeSeries) {
  TCanvas3D* canvas = PanelCanvas();
  canvas->SuspendRotation();
  try {
    if (BeforeSeries) {
      if (FLegend->CustomPosition() || !FLegend->IsShown()) {
        // With no normally placed legend to paint, only the titles remain for this pass. A custom
        // legend waits for the second one.
        DrawTitles(false);
      } else if (FLegend->StacksVertically()) {
        FLegend->PaintLegend();
        DrawTitles(false);
      } else {
        DrawTitles(false);
        FLegend->PaintLegend();
      }
    } else {
      if (FLegend->CustomPosition() && FLegend->IsShown()) FLegend->PaintLegend();
      DrawTitles(true);
    }
  } catch (...) {
    canvas->ResumeRotation();
    throw;
  }
  canvas->ResumeRotation();
  // This comes after ResumeRotation, so these walls are drawn with the chart's rotation, unlike
  // the titles and legend above.
  if (!BeforeSeries) PaintWallsAfterSeries();
}

// ---- Parts under a point -----------------------------------------------------------------------

void TCustomChart::FindPartAtPoint(TPoint P, bool OnlyClickable, TChartClickedPart& Part) {
  // The result is reset first, so a point that hits nothing returns the default part. The tests
  // then run in a fixed order and the first hit wins. A legend with a custom position comes first
  // because it is painted over the series.
  Part = TChartClickedPart();
  if (FLegend->Visible() && FLegend->CustomPosition()) {
    const int row = FLegend->RowAtPoint(P.X, P.Y);
    if (row != -1) {
      Part.Part = cpLegend;
      Part.PointIndex = row;
      return;
    }
  }
  // Walking the list backwards lets a later series win over an earlier one where both lie under
  // the point.
  std::vector<TChartSeries*> items(SeriesList()->begin(), SeriesList()->end());
  for (auto it = items.rbegin(); it != items.rend(); ++it) {
    TChartSeries* s = *it;
    if (!s->Active()) continue;
    // A series nobody listens to is passed over, marks included, so the click can reach a series
    // or an axis beneath it.
    if (OnlyClickable && !OnClickSeries && !s->OnClick && !s->OnDblClick) continue;
    const int index = s->IndexAtPoint(P.X, P.Y);
    if (index != -1) {
      Part.Part = cpSeries;
      Part.ASeries = s;
      Part.PointIndex = index;
      return;
    }
    if (s->Marks()->Visible()) {
      const int mark = s->Marks()->MarkAtPoint(P.X, P.Y);
      if (mark != -1) {
        Part.Part = cpSeriesMarks;
        Part.ASeries = s;
        Part.PointIndex = mark;
        return;
      }
    }
  }
  for (TChartAxis* axis : *AxesList()) {
    if (axis->ContainsPoint(P.X, P.Y)) {
      Part.Part = cpAxis;
      Part.AAxis = axis;
      return;
    }
  }
  if (FLegend->Visible() && !FLegend->CustomPosition()) {
    const int row = FLegend->RowAtPoint(P.X, P.Y);
    if (row != -1) {
      Part.Part = cpLegend;
      Part.PointIndex = row;
      return;
    }
  }
  const std::pair<TChartTitle*, int> titles[] = {
      {FTitle.get(), cpTitle}, {FSubTitle.get(), cpSubTitle}, {FFoot.get(), cpFoot}, {FSubFoot.get(), cpSubFoot}};
  for (const auto& [title, kind] : titles)
    if (title->ContainsPoint(P.X, P.Y)) {
      Part.Part = kind;
      return;
    }
  const TRect& r = ChartArea;
  // The edges of the chart area count as inside. Without an active series the area is not reported
  // as a part.
  if (P.X >= r.Left && P.X <= r.Right && P.Y >= r.Top && P.Y <= r.Bottom && ActiveSeriesCount() > 0)
    Part.Part = cpChartRect;
}

// ---- Mouse ------------------------------------------------------------------------------------

void TCustomChart::NotifyToolsMouse(int Kind, TMouseButton Button, TShiftState Shift, int X, int Y) {
  // The tools are copied because an event may add or remove some. The IndexOf test looks only at
  // the pointer, so it comes before t is used: a tool removed by an earlier handler may no longer
  // exist.
  std::vector<TGrafCustomTool*> tools(Tools()->begin(), Tools()->end());
  for (TGrafCustomTool* t : tools) {
    if (Tools()->IndexOf(t) < 0 || !t->Active()) continue;
    t->HandleMouseEvent(Kind, Button, Shift, X, Y);
    if (MouseCancelled) break;
  }
}

// The click counts as handled by default: the flag is set before the handler runs, and the handler
// must clear MouseCancelled to let the chart go on, for instance to start a zoom.
bool TCustomChart::CancelPattern(const std::function<void()>& Fire) {
  MouseCancelled = true;
  Fire();
  return MouseCancelled;
}

void TCustomChart::BackgroundClick(TMouseButton Button, TShiftState Shift, int X, int Y, bool& Handled) {
  if (OnClickBackground) Handled = CancelPattern([&] { OnClickBackground(this, Button, Shift, X, Y); });
}

void TCustomChart::ZoomOrPanStart(TMouseButton Button, TShiftState Shift, int X, int Y, bool& Handled) {
  if (!SeriesUseAxes()) return;
  TGrafZoom* zoom = Zoom();
  bool started = false;
  // Zooming is tested before panning, so it wins when both use the same button and their keys are
  // held. Extra keys do no harm, as the required ones need only be a subset.
  if (zoom->Allow() && Button == zoom->MouseButton() && zoom->KeyShift() <= Shift) {
    // For a one-way zoom the other dimension is stretched over the whole chart area. With an area
    // from 50 to 450 and a vertical zoom, a press at X 120 starts at 50 and EndX becomes 450. EndX
    // is set after StartAt so that the call cannot overwrite it.
    if (zoom->Direction() == tzdVertical) X = ChartArea.Left;
    else if (zoom->Direction() == tzdHorizontal) Y = ChartArea.Top;
    zoom->StartAt(X, Y);
    if (zoom->Direction() == tzdVertical) zoom->EndX = ChartArea.Right;
    else if (zoom->Direction() == tzdHorizontal) zoom->EndY = ChartArea.Bottom;
    DrawZoomFrame();
    started = true;
  } else if (AllowPanning() != pmNone && Button == FScrollMouseButton && PanningKeyShift <= Shift) {
    PanningState.StartAt(X, Y);
    started = true;
  }
  if (started) {
    Handled = true;
    SetCursor(SavedCursor);
  }
}

void TCustomChart::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TCustomAxisPanel::MouseDown(Button, Shift, X, Y);
  // A second button pressed during a zoom or pan is ignored, so it cannot restart the drag from
  // another point.
  if (MouseCancelled || Zoom()->Active || PanningState.Active) return;
  MouseCancelled = false;
  NotifyToolsMouse(cmeDown, Button, Shift, X, Y);
  if (!MouseCancelled) {
    TChartClickedPart part;
    FindPartAtPoint(Point(X, Y), true, part);
    bool handled = false;
    switch (part.Part) {
      case cpLegend:
        // The legend handles the row click first, but when OnClickLegend is set its answer
        // replaces that result. A zoom or pan does not start from the legend.
        handled = FLegend->HandleRowClick(X, Y, part.PointIndex);
        if (OnClickLegend) handled = CancelPattern([&] { OnClickLegend(this, Button, Shift, X, Y); });
        break;
      case cpAxis:
        if (OnClickAxis) handled = CancelPattern([&] { OnClickAxis(this, part.AAxis, Button, Shift, X, Y); });
        if (!handled) ZoomOrPanStart(Button, Shift, X, Y, handled);
        break;
      case cpSeries: {
        // The series' own handlers work the opposite way to CancelPattern: the flag starts false,
        // and the handler must set it to stop the zoom. The chart's OnClickSeries runs afterwards
        // and, if set, decides instead.
        MouseCancelled = false;
        TChartSeries* s = part.ASeries;
        if (Shift.Contains(ssDouble)) {
          if (s->OnDblClick) s->OnDblClick(s, part.PointIndex, Button, Shift, X, Y);
        } else if (s->OnClick) {
          s->OnClick(s, part.PointIndex, Button, Shift, X, Y);
        }
        handled = MouseCancelled;
        if (OnClickSeries)
          handled = CancelPattern([&] { OnClickSeries(this, s, part.PointIndex, Button, Shift, X, Y); });
        if (!handled) ZoomOrPanStart(Button, Shift, X, Y, handled);
        break;
      }
      case cpTitle:
      case cpFoot:
      case cpSubTitle:
      case cpSubFoot: {
        TChartTitle* title = part.Part == cpTitle      ? FTitle.get()
                             : part.Part == cpFoot     ? FFoot.get()
                             : part.Part == cpSubTitle ? FSubTitle.get()
                                                       : FSubFoot.get();
        if (OnClickTitle) handled = CancelPattern([&] { OnClickTitle(this, title, Button, Shift, X, Y); });
        if (!handled) ZoomOrPanStart(Button, Shift, X, Y, handled);
        break;
      }
      case cpChartRect:
        BackgroundClick(Button, Shift, X, Y, handled);
        if (!handled) ZoomOrPanStart(Button, Shift, X, Y, handled);
        break;
      default: break;
    }
    if (!handled) BackgroundClick(Button, Shift, X, Y, handled);
  }
  // Cleared once the click is dealt with, since MouseMove returns early while the flag is set and
  // a drag just started would not follow the mouse.
  MouseCancelled = false;
}

bool TCustomChart::PanDirection(bool Horizontal, int NewPos, int LastPos, bool& Moved) {
  if (NewPos == LastPos) return false;
  const TPanningMode mode = AllowPanning();
  const bool allowed = mode == pmBoth || (Horizontal ? mode == pmHorizontal : mode == pmVertical);
  if (!allowed) return false;
  // An allowed direction counts as panned even when every axis refuses.
  Moved = true;
  // A copy of the list is used, as OnAllowScroll or a range change may run code that alters the
  // axes.
  std::vector<TChartAxis*> axes(AxesList()->begin(), AxesList()->end());
  for (TChartAxis* axis : axes) {
    if (axis->Horizontal() != Horizontal || axis->IsDepthAxis()) continue;
    // The shift keeps the value under the mouse in place. If an axis shows 0 to 100 over pixels 0
    // to 400, dragging from 100 to 140 gives 25 - 35 = -10, so the range becomes -10 to 90 and the
    // content moves right with the mouse.
    const double delta = axis->PixelToValue(LastPos) - axis->PixelToValue(NewPos);
    double lo = axis->Minimum() + delta, hi = axis->Maximum() + delta;
    bool allow = true;
    if (OnAllowScroll) OnAllowScroll(axis, lo, hi, allow);
    if (allow) axis->SetRange(lo, hi);
  }
  return true;
}

void TCustomChart::MouseMove(TShiftState Shift, int X, int Y) {
  TCustomAxisPanel::MouseMove(Shift, X, Y);
  if (!ComponentState().Contains(csDesigning)) NotifyToolsMouse(cmeMove, mbLeft, Shift, X, Y);
  if (MouseCancelled) return;
  TGrafZoom* zoom = Zoom();
  if (zoom->Active) {
    // The far edge stays pinned to the chart area, matching the start set in ZoomOrPanStart, so
    // only movement along the zoom direction changes the frame.
    if (zoom->Direction() == tzdVertical) X = ChartArea.Right;
    else if (zoom->Direction() == tzdHorizontal) Y = ChartArea.Bottom;
    if (X != zoom->EndX || Y != zoom->EndY) {
      // The first call draws over the old frame to take it off, the second draws the new one. EndX
      // and EndY must therefore change between the two calls and nowhere else during the drag.
      DrawZoomFrame();
      zoom->EndX = X;
      zoom->EndY = Y;
      DrawZoomFrame();
    }
  } else if (PanningState.Active) {
    const TRect& r = ChartArea;
    if (X < r.Left || X > r.Right || Y < r.Top || Y > r.Bottom) {
      // Leaving the chart area ends the pan; coming back with the button still down does not
      // resume it.
      PanningState.Active = false;
    } else if (X != PanningState.StartX || Y != PanningState.StartY) {
      PanningState.Normalize();
      // The scales are saved only on the first movement after a restore, so undoing returns to the
      // state before the whole series of pans and zooms.
      if (FScalesRestored) {
        SaveAxisScales();
        FScalesRestored = false;
      }
      bool moved = false;
      PanDirection(true, X, PanningState.StartX, moved);
      PanDirection(false, Y, PanningState.StartY, moved);
      // The current point becomes the new start, so each move shifts the axes only by the distance
      // since the last one.
      PanningState.StartAt(X, Y);
      if (moved) {
        if (OnScroll) OnScroll(this);
        Invalidate();
      }
    }
  } else if (!CheckMouseOverSeries(X, Y)) {
    SetCursor(SavedCursor);
  }
}

void TCustomChart::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  // A cancel left from an earlier press or move ends with the button's release.
  MouseCancelled = false;
  TCustomAxisPanel::MouseUp(Button, Shift, X, Y);
  TGrafZoom* zoom = Zoom();
  if (zoom->Active && Button == zoom->MouseButton()) {
    // The frame is taken off while the end point is still the one it was drawn with; the final
    // position is stored only afterwards.
    DrawZoomFrame();
    zoom->Active = false;
    PanelCanvas()->CanvasPen()->SetMode(pmCopy);
    if (zoom->Direction() != tzdVertical) zoom->EndX = X;
    if (zoom->Direction() != tzdHorizontal) zoom->EndY = Y;
    const int limit = zoom->MinimumPixels();
    // The drag must be longer than the limit in each direction that the zoom uses. With a limit of
    // 16, a drag of 16 pixels does nothing and one of 17 counts. A dimension stretched over the
    // chart area is not tested.
    const bool wide = zoom->Direction() == tzdVertical || std::abs(zoom->EndX - zoom->StartX) > limit;
    const bool tall = zoom->Direction() == tzdHorizontal || std::abs(zoom->EndY - zoom->StartY) > limit;
    if (wide && tall) {
      // Dragging backwards undoes the zoom unless UpLeftZooms is set. When both directions are
      // free only X decides: right and up still zooms in, left and down reverts.
      const bool forward = zoom->Direction() == tzdVertical ? zoom->EndY > zoom->StartY : zoom->EndX > zoom->StartX;
      if (zoom->UpLeftZooms() || forward) ZoomToRectangle();
      else RevertZoom();
      Invalidate();
    }
  }
  PanningState.Active = false;
  NotifyToolsMouse(cmeUp, Button, Shift, X, Y);
}

bool TCustomChart::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) {
  return TCustomAxisPanel::DoMouseWheel(Shift, WheelDelta, MousePos);
}

bool TCustomChart::DoMouseWheelDown(TShiftState Shift, TPoint MousePos) {
  const bool result = TCustomAxisPanel::DoMouseWheelDown(Shift, MousePos);
  // The offset is 3 percent of each vertical axis's current range, so 6 for an axis from 0 to 200;
  // DoMouseWheelUp passes the same amount negated. The inherited result is returned whether or not
  // axes were shifted.
  if (WheelScrollsAxes)
    for (TChartAxis* axis : *AxesList())
      if (!axis->Horizontal()) axis->ShiftRange(false, 0.03 * (axis->Maximum() - axis->Minimum()));
  return result;
}

bool TCustomChart::DoMouseWheelUp(TShiftState Shift, TPoint MousePos) {
  const bool result = TCustomAxisPanel::DoMouseWheelUp(Shift, MousePos);
  if (WheelScrollsAxes)
    for (TChartAxis* axis : *AxesList())
      if (!axis->Horizontal()) axis->ShiftRange(false, -0.03 * (axis->Maximum() - axis->Minimum()));
  return result;
}

// ---- Zoom and scales ---------------------------------------------------------------------------------

void TCustomChart::SaveAxisScales() {
  FSavedScales.clear();
  // Entries are matched to axes by position when restored, so the order of the list must not
  // change in between. Depth axes are recorded too, although restoring skips them, to keep the
  // positions aligned.
  for (TChartAxis* axis : *AxesList()) {
    TAxisSavedScale s;
    s.Auto = axis->Automatic() ? 1 : 0;
    s.AutoMin = axis->AutomaticMinimum() ? 1 : 0;
    s.AutoMax = axis->AutomaticMaximum() ? 1 : 0;
    s.Min = axis->Minimum();
    s.Max = axis->Maximum();
    FSavedScales.push_back(s);
  }
}

void TCustomChart::RestoreAxisScales() {
  // The smaller count is used, so axes added or removed since saving cannot lead to an index past
  // either list.
  const int n = std::min(AxesList()->Count(), static_cast<int>(FSavedScales.size()));
  for (int i = 0; i < n; ++i) {
    TChartAxis* axis = AxesList()->AxisAt(i);
    if (axis->IsDepthAxis()) continue;
    const TAxisSavedScale& s = FSavedScales[static_cast<size_t>(i)];
    axis->RestoreScale(s.Auto != 0, s.AutoMin != 0, s.AutoMax != 0, s.Min, s.Max);
  }
  // Axes added after the scales were saved keep what they have.
  FSavedScales.clear();
  FScalesRestored = true;
}

void TCustomChart::RevertZoom() {
  // Without saved scales the axes keep their ranges, but the inherited part of the undo still
  // runs.
  if (!FSavedScales.empty()) RestoreAxisScales();
  TCustomAxisPanel::RevertZoom();
}

void TCustomChart::ZoomToValues(double LeftMin, double LeftMax, double RightMin, double RightMax, double TopMin,
                                double TopMax, double BottomMin, double BottomMax) {
  // Only the scales from before the first of several zooms (or pans) are
  // kept: undoing goes back to the chart as it was, not one step.
  if (FScalesRestored) {
    SaveAxisScales();
    FScalesRestored = false;
  }
  TChartAxis* axes[4] = {LeftAxis(), RightAxis(), TopAxis(), BottomAxis()};
  const double targets[4][2] = {{LeftMin, LeftMax}, {RightMin, RightMax}, {TopMin, TopMax}, {BottomMin, BottomMax}};
  if (Zoom()->Animated()) {
    // The loop makes one step fewer than AnimatedSteps, as the exact setting below is the last.
    // From 0..90 to 30..60 with a factor of 3, the first step gives 10..80 and the second about
    // 16.7..73.3.
    for (int step = 1; step < Zoom()->AnimatedSteps(); ++step) {
      for (int a = 0; a < 4; ++a) {
        const double lo = axes[a]->Minimum(), hi = axes[a]->Maximum();
        // The targets are put in order so that a reversed pair does not make the two ends cross
        // during the animation.
        const double tlo = std::min(targets[a][0], targets[a][1]), thi = std::max(targets[a][0], targets[a][1]);
        axes[a]->SetRange(lo + (tlo - lo) / AnimatedZoomFactor, hi - (hi - thi) / AnimatedZoomFactor);
      }
      // Each step is painted at once; merely invalidating could merge the steps into a single
      // paint.
      Repaint();
    }
  }
  for (int a = 0; a < 4; ++a) axes[a]->SetRange(targets[a][0], targets[a][1]);
  ZoomedIn = true;
  if (OnZoom) OnZoom(this);
}

void TCustomChart::ZoomToRectangle() {
  TGrafZoom* zoom = Zoom();
  // Puts the corners in order first, so a rectangle dragged up or to the left gives the same
  // ranges as one dragged the other way.
  zoom->Normalize();
  const int l = zoom->StartX, r = zoom->EndX, t = zoom->StartY, b = zoom->EndY;
  // Pixels grow downward: the rectangle's bottom is a vertical axis's minimum.
  ZoomToValues(LeftAxis()->PixelToValue(b), LeftAxis()->PixelToValue(t), RightAxis()->PixelToValue(b),
               RightAxis()->PixelToValue(t), TopAxis()->PixelToValue(l), TopAxis()->PixelToValue(r),
               BottomAxis()->PixelToValue(l), BottomAxis()->PixelToValue(r));
}

// ---- Streaming and copying -----------------------------------------------------------------------

void TCustomChart::GetChildren(const TGetChildProc& Proc, TComponent* Root) {
  TCustomAxisPanel::GetChildren(Proc, Root);
  std::vector<TGrafCustomTool*> tools(Tools()->begin(), Tools()->end());
  // Only tools not marked Internal are passed on as children. The copied list lets Proc change the
  // chart's tools while this runs.
  for (TGrafCustomTool* t : tools)
    if (!t->Internal) Proc(t);
}

void TCustomChart::Assign(TPersistent* Source) {
  if (auto* other = dynamic_cast<TCustomChart*>(Source)) {
    // Only the number is copied here; the palette itself is not applied. The titles, walls and
    // legend take over the other chart's settings and stay this chart's own objects.
    FColorPaletteIndex = other->FColorPaletteIndex;
    FFoot->Assign(other->FFoot.get());
    FLegend->Assign(other->FLegend.get());
    FScrollMouseButton = other->FScrollMouseButton;
    FSubFoot->Assign(other->FSubFoot.get());
    FSubTitle->Assign(other->FSubTitle.get());
    FTitle->Assign(other->FTitle.get());
    FWalls->Assign(other->FWalls.get());
  }
  TCustomAxisPanel::Assign(Source);
}

void TCustomChart::DefineProperties(TFiler* Filer) {
  TCustomAxisPanel::DefineProperties(Filer);
  // Read but not written: there is no writer, and the write flag is false. The value may be a
  // colour name or a number, and a name that is not recognised gives white.
  Filer->DefineProperty(
      "BackColor",
      [this](TReader* r) {
        TColor color = clWhite;
        if (r->NextValue() == vaIdent) {
          int64_t v = 0;
          const std::string ident = r->ReadIdent();
          if (ColorIdents().FromIdent && ColorIdents().FromIdent(ident, v)) color = static_cast<TColor>(v);
        } else {
          color = static_cast<TColor>(r->ReadInteger());
        }
        SetBackColor(color);
      },
      nullptr, false);
  // Without an ancestor only an index above 0 is written. With one, any difference is: if the
  // ancestor has 3 and this chart 0, the 0 must be stored, or loading would bring back 3.
  bool write = FColorPaletteIndex > 0;
  if (auto* ancestor = dynamic_cast<TCustomChart*>(Filer->Ancestor()))
    write = FColorPaletteIndex != ancestor->FColorPaletteIndex;
  Filer->DefineProperty(
      "ColorPaletteIndex",
      [this](TReader* r) {
        FColorPaletteIndex = r->ReadInteger();
        // The palette is applied while reading, but 0 or a negative index leaves the colours as
        // they are.
        if (FColorPaletteIndex > 0) ApplyPaletteByIndex(this, FColorPaletteIndex);
      },
      [this](TWriter* w) { w->WriteInteger(FColorPaletteIndex); }, write);
}

ZV_CLASS_IMPL(TChart, TCustomChart)

void TChart::DeclareProperties(TClassInfo& c) {
  using C = TChart;
  // The chart keeps a "BorderStyle" entry of its own (it turns on the border pen).
  TCustomPanel::PublishProperties(c, {"BevelInner", "BevelOuter", "BevelWidth", "BorderWidth"});
  TCustomGrafPanel::PublishPanelProperties(c);
  TCustomGrafPanelExtended::PublishExtendedProperties(c);
  c.Object<C, TChartBackWall>("BackWall", &C::BackWall, &C::SetBackWall);
  c.Object<C, TChartWall>("BottomWall", &C::BottomWall, &C::SetBottomWall);
  c.Object<C, TChartTitle>("Foot", &C::Foot, &C::SetFoot);
  c.Object<C, TChartPen>("Frame", &C::Frame, &C::SetFrame);
  c.Object<C, TChartWall>("LeftWall", &C::LeftWall, &C::SetLeftWall);
  c.Object<C, TChartLegend>("Legend", &C::Legend, &C::SetLegend);
  c.Object<C, TChartRightWall>("RightWall", &C::RightWall, &C::SetRightWall);
  // The declared default must stay equal to the button set in the constructor, because streaming
  // may leave out a value that equals its default.
  c.Enum<C>("ScrollMouseButton", MouseButtonEnumInfo(), &C::ScrollMouseButton, &C::SetScrollMouseButton, mbRight);
  c.Object<C, TChartTitle>("SubFoot", &C::SubFoot, &C::SetSubFoot);
  c.Object<C, TChartTitle>("SubTitle", &C::SubTitle, &C::SetSubTitle);
  c.Object<C, TChartTitle>("Title", &C::Title, &C::SetTitle);
}
