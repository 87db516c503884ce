// Colour line, colour band, grid band and draw line tools.
#include <algorithm>
#include <cmath>

#include "chart/core/texts.h"
#include "chart/core/utilities.h"
#include "chart/series/tools.h"
#include "platform/ui/application/enumnames.h"

// ============================================================================
// Colour line

const TEnumInfo& ColorLineStyleEnumInfo() { return EnumNamesOf<TColorLineStyle>(); }

ZV_CLASS_IMPL(TColorLineTool, TGrafCustomToolAxis)

void TColorLineTool::DeclareProperties(TClassInfo& c) {
  using T = TColorLineTool;
  c.Boolean<T>("AllowDrag", &T::AllowDrag, &T::SetAllowDrag, true);
  c.Boolean<T>("DragRepaint", &T::DragRepaint, &T::SetDragRepaint, false);
  c.Boolean<T>("Draw3D", &T::Draw3D, &T::SetDraw3D, true);
  c.Boolean<T>("DrawBehind", &T::DrawBehind, &T::SetDrawBehind, false);
  c.Boolean<T>("NoLimitDrag", &T::NoLimitDrag, &T::SetNoLimitDrag, false);
  c.Object<T, TChartPen>("Pen", &T::Pen, &T::SetPen);
  c.Enum<T>("Style", ColorLineStyleEnumInfo(), &T::Style, &T::SetStyle, clCustom);
  // No declared default: always written.
  c.Float<T>("Value", ftDouble, &T::Value, &T::SetValue).WithDefault(NoDefault).Stored = [](TObject*) { return true; };
  PublishToolEvent(c, "OnBeginDragLine", &T::OnBeginDragLine);
  PublishToolEvent(c, "OnDragLine", &T::OnDragLine);
  PublishToolEvent(c, "OnEndDragLine", &T::OnEndDragLine);
}

TColorLineTool::TColorLineTool(TComponent* AOwner) : TGrafCustomToolAxis(AOwner) {}

std::string TColorLineTool::ToolTypeName() const { return GrafMsgExColorLine; }

// Values are copied straight into the fields, past the setters, so a copied Value leaves the
// copied Style alone, whereas SetValue would turn it into clCustom. The base class is called for
// other source types too.
void TColorLineTool::Assign(TPersistent* Source) {
  if (auto* t = dynamic_cast<TColorLineTool*>(Source)) {
    FAllowDrag = t->FAllowDrag;
    FDragRepaint = t->FDragRepaint;
    FDraw3D = t->FDraw3D;
    FDrawBehind = t->FDrawBehind;
    FNoLimitDrag = t->FNoLimitDrag;
    FStyle = t->FStyle;
    FValue = t->FValue;
  }
  TGrafCustomToolAxis::Assign(Source);
}

void TColorLineTool::SetStyle(TColorLineStyle Value) {
  if (FStyle == Value) return;
  FStyle = Value;
  RequestRedraw();
}

void TColorLineTool::SetValue(double Value) {
  // Setting a value by hand pins the line there; while a stream is read the
  // style read with it stays.
  if (!ComponentState().Contains(csReading)) FStyle = clCustom;
  // During an XOR drag the chart is not repainted for each move: the value is
  // only stored, the line is moved by DrawLineParts.
  if (!Dragging || FDragRepaint) ChangeDouble(FValue, Value);
  else FValue = Value;
}

// FValue counts only for the custom style; the other styles follow the axis as it is scaled. On an
// axis from 0 to 50, clCenter gives (50 + 0) * 0.5 = 25 whatever FValue holds.
double TColorLineTool::LineValue() const {
  switch (FStyle) {
    case clMaximum: return FAxis->Maximum();
    case clCenter: return (FAxis->Maximum() + FAxis->Minimum()) * 0.5;
    case clMinimum: return FAxis->Minimum();
    default: return FValue;
  }
}

// Clamps V to the values at the two ends of the axis; the callers make sure FAxis is set. For an
// upright vertical axis with StartPixel 100 at value 100 and EndPixel 300 at value 0, low is read
// at pixel 300 and high at pixel 100, so 120 comes back as 100 and -5 as 0.
double TColorLineTool::LimitValue(double V) const {
  int s = FAxis->StartPixel, e = FAxis->EndPixel;
  // Pixels grow downward but values upward on a vertical axis: the limits
  // are read from opposite ends for the two orientations.
  if (FAxis->Horizontal()) std::swap(s, e);
  const double low = FAxis->PixelToValue(FAxis->Inverted() ? s : e);
  if (V < low) return low;
  const double high = FAxis->PixelToValue(FAxis->Inverted() ? e : s);
  return V > high ? high : V;
}

// Draws with whatever pen and pen mode the caller has set, so the same code serves normal painting
// and the not-XOR drag. The back part is the line at the far depth plus one edge running into the
// depth; the front part is the line at depth 0 plus the opposite edge.
void TColorLineTool::DrawLineParts(bool Back) {
  TCustomAxisPanel* chart = DrawingChart();
  if (!chart || !FAxis) return;
  TCanvas3D* canvas = chart->PanelCanvas();
  const TRect r = chart->ChartArea;
  // Without 3D the depth is 0, so the back line and the front line fall on the same pixels. That
  // is why an XOR drag may draw just one of them there.
  const int w = chart->View3D() ? chart->DepthWidth() : 0;
  // Only the drawn pixel is limited (and the value while a drag runs): the
  // stored Value survives zooming in and out.
  double v = LineValue();
  if (FAllowDrag && !FNoLimitDrag) {
    v = LimitValue(v);
    if (Dragging && FStyle == clCustom) FValue = v;
  }
  const int p = FAxis->ValueToPixel(v);
  const bool h = FAxis->Horizontal();
  if (Back) {
    if (h) {
      if (FDraw3D) canvas->DepthLine3D(p, r.Bottom, 0, w);
      if (FDrawBehind || FDraw3D) canvas->VerticalLine3D(p, r.Top, r.Bottom, w);
    } else {
      if (FDraw3D) canvas->DepthLine3D(r.Left, p, 0, w);
      if (FDrawBehind || FDraw3D) canvas->HorizontalLine3D(r.Left, r.Right, p, w);
    }
    return;
  }
  // While an XOR drag runs the front line is drawn by the drag itself; a
  // second copy here would erase it.
  if (!chart->View3D() && Dragging && !FDragRepaint) return;
  if (h) {
    if (FDraw3D) canvas->DepthLine3D(p, r.Top, 0, w);
    if (!FDrawBehind) canvas->VerticalLine3D(p, r.Top, r.Bottom, 0);
  } else {
    if (FDraw3D) canvas->DepthLine3D(r.Right, p, 0, w);
    if (!FDrawBehind) canvas->HorizontalLine3D(r.Left, r.Right, p, 0);
  }
}

// Sets up the pen, then draws one half of the line. A colour band calls this directly for its edge
// lines, since they are not among the chart's tools.
void TColorLineTool::DrawColorLine(bool Back) {
  TCustomAxisPanel* chart = DrawingChart();
  if (!chart) return;
  chart->PanelCanvas()->ApplyPen(Pen());
  chart->PanelCanvas()->SetBackgroundMode(TRANSPARENT);
  DrawLineParts(Back);
}

// The back part goes down before the series, so the series cover it; the front part comes after
// the rest of the drawing and lies on top.
void TColorLineTool::HandleChartEvent(int Code) {
  TGrafCustomToolAxis::HandleChartEvent(Code);
  if (!FAxis) return;
  if (Code == cteBeforeDrawSeries) DrawColorLine(true);
  else if (Code == cteAfterDraw) DrawColorLine(false);
}

// Uses the same limited value as DrawLineParts, so a line held at the edge of the axis is grabbed
// where it is seen. With the line at pixel 120, positions 118 to 122 count as a hit.
bool TColorLineTool::Clicked(int X, int Y) {
  TCustomAxisPanel* chart = DrawingChart();
  if (!chart || !FAxis) return false;
  double v = LineValue();
  if (FAllowDrag && !FNoLimitDrag) v = LimitValue(v);
  const int p = FAxis->ValueToPixel(v);
  const TRect& r = chart->ChartArea;
  // Two pixels either side make a one-pixel line possible to grab.
  if (FAxis->Horizontal()) return std::abs(X - p) <= 2 && Y >= r.Top && Y <= r.Bottom;
  return std::abs(Y - p) <= 2 && X >= r.Left && X <= r.Right;
}

// The band's callback runs first, so a band edge has handed its value to the band before the
// OnEndDragLine handler looks at it.
void TColorLineTool::DoEndDragLine() {
  if (OnBandEndDrag) OnBandEndDrag(this);
  if (OnEndDragLine) OnEndDragLine(this);
}

// A left press on the line starts a drag, moves change the value, and the release ends it. With
// DragRepaint on, each move goes through SetValue and a normal repaint; with it off, the line
// alone is erased and redrawn on the canvas.
void TColorLineTool::HandleMouseEvent(int Kind, TMouseButton Button, TShiftState Shift, int X, int Y) {
  TGrafCustomToolAxis::HandleMouseEvent(Kind, Button, Shift, X, Y);
  TCustomAxisPanel* chart = DrawingChart();
  if (!FAllowDrag || !FAxis || !chart) return;
  if (Kind == cmeDown) {
    if (Button != mbLeft) return;
    Dragging = Clicked(X, Y);
    if (Dragging) {
      // Marks the mouse as taken. TColorBandTool reads this flag after passing the event to its
      // start line, to decide whether the end line may have it too.
      chart->MouseCancelled = true;
      if (OnBeginDragLine) OnBeginDragLine(this);
    }
  } else if (Kind == cmeMove) {
    if (Dragging) {
      double v = FAxis->PixelToValue(FAxis->Horizontal() ? X : Y);
      if (!FNoLimitDrag) v = LimitValue(v);
      bool changed = false;
      TCanvas3D* canvas = chart->PanelCanvas();
      if (FDragRepaint) {
        SetValue(v);
      } else if (LineValue() != v) {
        // The tool's own pen, as the line is painted, in not-XOR mode.
        canvas->ApplyPen(Pen());
        // Not-XOR drawing twice restores the pixels: the old line is drawn again
        // to erase it, then the new one at the moved value.
        canvas->CanvasPen()->SetMode(pmNotXor);
        // The erasing pass must come before FStyle and FValue change, because DrawLineParts works
        // out its pixel from them. Drawn after the change, it would miss the old line and leave it
        // on screen.
        DrawLineParts(true);
        DrawLineParts(false);
        FStyle = clCustom;
        FValue = v;
        changed = true;
      }
      chart->MouseCancelled = true;
      // The handler runs between erasing and redrawing. A Value it sets is just stored, as an XOR
      // drag is running, and the line is then drawn at that value.
      if (OnDragLine) OnDragLine(this);
      if (changed) {
        DrawLineParts(true);
        DrawLineParts(false);
        canvas->CanvasPen()->SetMode(pmCopy);
        canvas->MarkDirty();
      }
    } else if (Clicked(X, Y)) {
      chart->SetCursor(FAxis->Horizontal() ? crHSplit : crVSplit);
      chart->MouseCancelled = true;
    }
  } else if (Kind == cmeUp && Dragging) {
    // An XOR drag has moved just the line, so the chart is repainted once at the end. Dragging
    // stays true until the callbacks are done, so in an XOR drag a SetValue made from them still
    // only stores.
    if (!FDragRepaint) chart->Invalidate();
    DoEndDragLine();
    Dragging = false;
  }
}

// ============================================================================
// Colour band

ZV_CLASS_IMPL(TColorBandTool, TGrafCustomToolAxis)

void TColorBandTool::DeclareProperties(TClassInfo& c) {
  using T = TColorBandTool;
  c.Object<T, TChartBrush>("Brush", &T::Brush, &T::SetBrush);
  c.Integer<T>("Color", &T::Color, &T::SetColor, clWhite);
  c.Integer<T>("Cursor", &T::Cursor, &T::SetCursor, crDefault);
  c.Boolean<T>("DrawBehind", &T::DrawBehind, &T::SetDrawBehind, true);
  c.Boolean<T>("DrawBehindAxes", &T::DrawBehindAxes, &T::SetDrawBehindAxes, false);
  c.Object<T, TChartPen>("EndLinePen", &T::EndLinePen, &T::SetEndLinePen);
  c.Float<T>("EndValue", ftDouble, &T::EndValue, &T::SetEndValue, 0.0L);
  c.Object<T, TGrafGradient>("Gradient", &T::Gradient, &T::SetGradient);
  c.Object<T, TChartPen>("Pen", &T::Pen, &T::SetPen);
  c.Boolean<T>("ResizeEnd", &T::ResizeEnd, &T::SetResizeEnd, false);
  c.Boolean<T>("ResizeStart", &T::ResizeStart, &T::SetResizeStart, false);
  c.Object<T, TChartPen>("StartLinePen", &T::StartLinePen, &T::SetStartLinePen);
  c.Float<T>("StartValue", ftDouble, &T::StartValue, &T::SetStartValue, 0.0L);
  c.Integer<T>("Transparency", &T::Transparency, &T::SetTransparency, 0);
  PublishToolEvent(c, "OnClick", &T::OnClick);
}

// The gradient reports its changes to PartChanged. Both edge lines are made here and live as long
// as the band, so the other methods use them without a null check.
TColorBandTool::TColorBandTool(TComponent* AOwner) : TGrafCustomToolAxis(AOwner) {
  TNotifyEvent change = [this](TObject* Sender) { PartChanged(Sender); };
  FGradient = std::make_unique<TGrafGradient>(change);
  FStartLine = NewLine();
  FEndLine = NewLine();
}

TColorBandTool::~TColorBandTool() {
  // Has to happen in this destructor, while the edge lines still exist: the SetParentChart of this
  // class writes to both of them.
  if (FParentChart) SetParentChart(nullptr);
}

std::unique_ptr<TColorLineTool> TColorBandTool::NewLine() {
  // The band's edges are colour lines of their own, owned by the band and
  // never listed among the chart's tools (inactive until resizing is on).
  auto line = std::make_unique<TColorLineTool>(nullptr);
  line->SetActive(false);
  // With repainting drags, LineDragged passes each move of an edge on to the band, so the band is
  // resized while the mouse moves and not just at the release.
  line->SetDragRepaint(true);
  line->OnDragLine = [this](TObject* Sender) { LineDragged(Sender); };
  // A callback separate from OnEndDragLine, which stays free for a handler of its own.
  line->OnBandEndDrag = [this](TColorLineTool* Sender) { LineDragEnded(Sender); };
  line->Pen()->OnChange = [this](TObject* Sender) { PartChanged(Sender); };
  return line;
}

std::string TColorBandTool::ToolTypeName() const { return GrafMsgExColorBand; }

void TColorBandTool::LineDragged(TObject* Sender) {
  // A line that repaints while dragged takes the band with it; one drawn in
  // XOR moves alone and the band follows at the end of the drag.
  if (static_cast<TColorLineTool*>(Sender)->DragRepaint()) TakeLineValues();
}

void TColorBandTool::LineDragEnded(TColorLineTool* Sender) {
  if (!Sender->DragRepaint()) TakeLineValues();
}

// Take a band from 10 to 40 whose end line was dragged to 50. SetStartValue(10) calls SyncLines,
// which puts the end line back on 40; with end already read as 50, SetEndValue(50) still gets the
// dragged value.
void TColorBandTool::TakeLineValues() {
  // Both read first: each setter puts both lines back on the band's values.
  const double start = FStartLine->Value(), end = FEndLine->Value();
  SetStartValue(start);
  SetEndValue(end);
}

// Copies from the band to the lines, the opposite way to TakeLineValues. SetValue raises no drag
// event, so this does not come back into LineDragged.
void TColorBandTool::SyncLines() {
  FEndLine->SetValue(FEndValue);
  FStartLine->SetValue(FStartValue);
}

void TColorBandTool::Loaded() {
  TGrafCustomToolAxis::Loaded();
  SyncLines();
}

void TColorBandTool::SetStartValue(double Value) {
  ChangeDouble(FStartValue, Value);
  SyncLines();
}

void TColorBandTool::SetEndValue(double Value) {
  ChangeDouble(FEndValue, Value);
  SyncLines();
}

// The edge line's Active state is what the resize setting acts on. An active edge is drawn by
// PaintBand and offered the mouse by HandleMouseEvent; an inactive one gets neither.
void TColorBandTool::SetResizeStart(bool Value) {
  FStartLine->SetActive(Value);
  RequestRedraw();
}

void TColorBandTool::SetResizeEnd(bool Value) {
  FEndLine->SetActive(Value);
  RequestRedraw();
}

void TColorBandTool::SetAxis(TChartAxis* Value) {
  TGrafCustomToolAxis::SetAxis(Value);
  for (TColorLineTool* line : {FEndLine.get(), FStartLine.get()}) {
    // The edges need the band's axis, because each turns its value into a pixel, and a mouse
    // position into a value, through its own FAxis.
    line->SetAxis(Value);
    // The edge lines reach the chart through BandChart, not as its tools.
    line->SetParentChart(nullptr);
  }
}

void TColorBandTool::SetParentChart(TCustomAxisPanel* Value) {
  TGrafCustomToolAxis::SetParentChart(Value);
  FStartLine->BandChart = Value;
  FEndLine->BandChart = Value;
}

// Gives the band's rectangle in chart pixels, before any 3D projection. It is used both for
// painting and for hit testing, so a change here moves both together. Without an axis or a chart
// the result is an empty rectangle.
TRect TColorBandTool::BoundsRect() {
  if (!FAxis || !FParentChart) return {};
  TRect r = FParentChart->ChartArea;
  double a = FStartValue, b = FEndValue;
  // Orders the values so that a lies toward the left or bottom and b toward the right or top,
  // whichever way round they were set. On an axis that is not inverted, 30 and 10 become a = 10
  // and b = 30; on an inverted one they stay 30 and 10.
  if (FAxis->Inverted() ? a < b : a > b) std::swap(a, b);
  // A band wholly off the axis's range is not drawn (and cannot be clicked).
  if (!(std::min(a, b) <= FAxis->Maximum() && std::max(a, b) >= FAxis->Minimum())) return {0, 0, 0, 0};
  if (FAxis->Horizontal()) {
    // Cuts the band to the part the axis shows. With the axis on pixels 50 to 250 and the band on
    // 100 to 300, Left is 100 and Right is 250, or 251 when the pen is visible.
    r.Left = std::max(FAxis->ValueToPixel(a), FAxis->StartPixel);
    r.Right = std::min(FAxis->ValueToPixel(b), FAxis->EndPixel);
    if (Pen()->Visible()) ++r.Right;
  } else {
    // Here b is the upper end, as pixels grow downward. The bottom is moved one pixel with a
    // visible pen and two without: a lower end at pixel 120 gives 121 or 122.
    r.Top = std::max(FAxis->ValueToPixel(b), FAxis->StartPixel);
    r.Bottom = std::min(FAxis->ValueToPixel(a), FAxis->EndPixel);
    ++r.Left;
    ++r.Bottom;
    if (!Pen()->Visible()) {
      ++r.Bottom;
      ++r.Right;
    }
  }
  return r;
}

// The far depth for a band behind the series, otherwise the front plane. PaintBand and Clicked
// both use it, so in 3D the mouse is tested against the plane the band is painted on.
int TColorBandTool::BandDepth() const { return FDrawBehind && FParentChart ? FParentChart->DepthWidth() : 0; }

// Paints in layers: gradient if there is one, then the rectangle with its border, then the active
// edge lines on top. A band with no width or no height paints nothing, not even its edges.
void TColorBandTool::PaintBand() {
  if (!FAxis || !FParentChart) return;
  const TRect r = BoundsRect();
  if (r.Right - r.Left <= 0 || r.Bottom - r.Top <= 0) return;
  TCanvas3D* canvas = FParentChart->PanelCanvas();
  canvas->ApplyBrush(Brush(), FColor, Brush()->Color());
  canvas->ApplyPen(Pen());
  const int z = BandDepth();
  const bool is3D = FParentChart->View3D();
  if (FGradient->Visible() && (!is3D || canvas->OrthogonalPass())) {
    FGradient->DrawInRect(canvas, canvas->ProjectRectAtDepth({r.Left, r.Top, r.Right - 1, r.Bottom - 1}, z), 0);
    // The rectangle drawn next would cover the gradient with its fill, so the brush is cleared and
    // just the border is added.
    canvas->CanvasBrush()->SetStyle(bsClear);
  }
  auto draw = [&] {
    if (is3D) canvas->RectangleWithZ(r, z);
    else canvas->Rectangle(r.Left, r.Top, r.Right, r.Bottom);
  };
  if (FTransparency > 0) {
    // In 3D the rectangle lands elsewhere on screen than its chart pixels, so the blended area is
    // taken from its projected bounds.
    auto blend = canvas->BeginBlending(is3D ? canvas->ProjectedRectBounds(r, z) : r, FTransparency);
    draw();
    canvas->EndBlending(std::move(blend));
  } else {
    draw();
  }
  if (FEndLine->Active()) {
    // Puts the edge back on the band's value before drawing. During a drag DrawLineParts can store
    // a limited value in the line, and the edge would then part from the band.
    FEndLine->SetValue(FEndValue);
    FEndLine->DrawColorLine(FDrawBehind);
  }
  if (FStartLine->Active()) {
    FStartLine->SetValue(FStartValue);
    FStartLine->DrawColorLine(FDrawBehind);
  }
}

void TColorBandTool::HandleChartEvent(int Code) {
  TGrafCustomToolAxis::HandleChartEvent(Code);
  // The three cases exclude each other, so one setting paints the band at one stage of the
  // drawing. DrawBehindAxes wins over DrawBehind: with both set the band is painted before the
  // axes and not again before the series.
  if ((Code == cteAfterDraw && !FDrawBehind && !FDrawBehindAxes) ||
      (Code == cteBeforeDrawSeries && FDrawBehind && !FDrawBehindAxes) ||
      (Code == cteBeforeDrawAxes && FDrawBehindAxes))
    PaintBand();
}

bool TColorBandTool::Clicked(int X, int Y) {
  if (!FParentChart) return false;
  const TRect r = BoundsRect();
  const TFourPoints q = FParentChart->PanelCanvas()->ProjectRectToQuad(r, BandDepth());
  // 3 is the last index of the four corners.
  return PointInsidePolygon({X, Y}, q.data(), 3);
}

// The edges get the event before the band itself, so that on a move a grabbed or hovered edge
// keeps its own cursor. The band's cursor is set only if the mouse is still free, and crDefault
// means the band has none to set.
void TColorBandTool::HandleMouseEvent(int Kind, TMouseButton Button, TShiftState Shift, int X, int Y) {
  TGrafCustomToolAxis::HandleMouseEvent(Kind, Button, Shift, X, Y);
  if (!FParentChart) return;
  if (FStartLine->Active()) FStartLine->HandleMouseEvent(Kind, Button, Shift, X, Y);
  // When the two edges lie on one pixel the start line takes the mouse; the
  // end line only when the start one left it alone.
  if (FEndLine->Active() && !FParentChart->MouseCancelled) FEndLine->HandleMouseEvent(Kind, Button, Shift, X, Y);
  if (Kind == cmeMove) {
    if (FCursor != crDefault && !FParentChart->MouseCancelled && Clicked(X, Y)) {
      FParentChart->SetCursor(FCursor);
      auto* chart = dynamic_cast<TCustomChart*>(FParentChart);
      const bool busy = FParentChart->Zoom()->Active || (chart && FParentChart->PanningState.Active);
      // The band's cursor must not stop a zoom or pan in progress.
      if (!busy) FParentChart->MouseCancelled = true;
    }
  } else if (Kind == cmeDown) {
    // OnClick comes on the press, not on the release, and for whichever button was pressed. It
    // does not ask MouseCancelled, so a press that an edge line has taken still raises it when it
    // lies inside the band.
    if (OnClick && Clicked(X, Y)) OnClick(this, Button, Shift, X, Y);
  }
}

// ============================================================================
// Grid band

TGridBandBrush::TGridBandBrush(TNotifyEvent OnChange) : TChartBrush(OnChange), FOnChange(OnChange) {
  FGradient = std::make_unique<TGrafGradient>(OnChange);
}

TGridBandBrush::~TGridBandBrush() = default;

// A plain TChartBrush has no gradient, back colour or transparency of this kind, so from such a
// source those three keep their present values and the base class copies the rest.
void TGridBandBrush::Assign(const TGraphicsObject* Source) {
  if (auto* b = dynamic_cast<const TGridBandBrush*>(Source)) {
    FGradient->Assign(b->FGradient.get());
    FBackColor = b->FBackColor;
    FTransparency = b->FTransparency;
  }
  TChartBrush::Assign(Source);
}

void TGridBandBrush::SetBackColor(TColor Value) {
  if (FBackColor == Value) return;
  FBackColor = Value;
  if (FOnChange) FOnChange(nullptr);
}

void TGridBandBrush::SetTransparency(TGrafTransparency Value) {
  if (FTransparency == Value) return;
  FTransparency = Value;
  if (FOnChange) FOnChange(nullptr);
}

ZV_CLASS_IMPL(TGridBandTool, TGrafCustomToolAxis)

void TGridBandTool::DeclareProperties(TClassInfo& c) {
  using T = TGridBandTool;
  // A band set from another grid band brush takes its back colour, gradient
  // and transparency too.
  c.Object<T, TChartBrush>("Band1", &T::Band1, [](T* t, TChartBrush* b) { t->Band1()->Assign(b); });
  c.Object<T, TChartBrush>("Band2", &T::Band2, [](T* t, TChartBrush* b) { t->Band2()->Assign(b); });
}

TGridBandTool::TGridBandTool(TComponent* AOwner) : TGrafCustomToolAxis(AOwner) {
  TNotifyEvent change = [this](TObject* Sender) { PartChanged(Sender); };
  FBand1 = std::make_unique<TGridBandBrush>(change);
  FBand2 = std::make_unique<TGridBandBrush>(change);
}

TGridBandTool::~TGridBandTool() {
  // The hook holds a pointer to this tool. Left in place, it would have the axis call a destroyed
  // object at its next drawing.
  if (FAxis) FAxis->GridBandHook = nullptr;
  if (FParentChart) SetParentChart(nullptr);
}

std::string TGridBandTool::ToolTypeName() const { return GrafMsgExGridBand; }

// The old axis must let go of the hook before the base class replaces FAxis, as afterwards it can
// no longer be reached from here. Setting a null axis therefore just unhooks the tool.
void TGridBandTool::SetAxis(TChartAxis* Value) {
  if (FAxis) FAxis->GridBandHook = nullptr;
  TGrafCustomToolAxis::SetAxis(Value);
  if (FAxis) FAxis->GridBandHook = [this](TChartAxis* A) { PaintBands(A); };
}

// clNone means that the band takes the colour of the chart's back wall, looked up at each painting
// so that it follows the wall. If the chart is not a TCustomChart, clNone itself is returned.
TColor TGridBandTool::BandBackColor(TGridBandBrush* Brush) const {
  TColor c = Brush->BackColor();
  if (c == clNone && FParentChart) {
    if (auto* chart = dynamic_cast<TCustomChart*>(FParentChart)) c = chart->BackWall()->Color();
  }
  return c;
}

// Paints one strip between two axis pixels, which may come in either order. On a vertical axis, A
// = 200 and B = 150 are swapped and give a strip with Top 150 and Bottom 201, across the chart
// area from one pixel inside its left side.
void TGridBandTool::PaintBand(TChartAxis* Axis, TGridBandBrush* Brush, int A, int B) {
  // A clear style switches off the whole band, its gradient included.
  if (Brush->Style() == bsClear) return;
  if (A > B) std::swap(A, B);
  TCanvas3D* canvas = FParentChart->PanelCanvas();
  const TRect& cr = FParentChart->ChartArea;
  const TRect r = Axis->Horizontal() ? TRect{A, cr.Top + 1, B, cr.Bottom} : TRect{cr.Left + 1, A, cr.Right, B + 1};
  const bool is3D = FParentChart->View3D();
  const int w = FParentChart->DepthWidth();
  std::unique_ptr<TGrafBlend> blend;
  // Blending begins before either kind of fill, so the transparency applies to a gradient as well
  // as to a plain brush. For an opaque band blend stays null and the closing call is skipped.
  if (Brush->Transparency() > 0)
    blend = canvas->BeginBlending(is3D ? canvas->ProjectedRectBounds(r, w) : r, Brush->Transparency());
  if (Brush->Gradient()->Visible()) {
    Brush->Gradient()->DrawInRect(
        canvas, is3D ? canvas->ProjectRectAtDepth(r, w) : TRect{r.Left, r.Top, r.Right, r.Bottom - 1}, 0);
  } else {
    canvas->ApplyBrush(Brush, Brush->Color(), BandBackColor(Brush));
    canvas->CanvasPen()->SetStyle(psClear);
    if (is3D) canvas->RectangleWithZ(r, w);
    else canvas->Rectangle(r.Left, r.Top, r.Right + 1, r.Bottom);
  }
  if (blend) canvas->EndBlending(std::move(blend));
}

// Called by the axis through its hook. The first tick is taken as the one nearest EndPixel on a
// horizontal axis and nearest StartPixel on a vertical one. For a vertical axis from 20 to 220
// with ticks 50, 100, 150 and 200, Band1 fills 21 to 50, Band2 50 to 100, Band1 100 to 150, Band2
// 150 to 200 and Band1 200 to 220.
void TGridBandTool::PaintBands(TChartAxis* Axis) {
  const std::vector<int>& t = Axis->TickPositions;
  if (!Active() || !FParentChart || t.size() < 2) return;
  if (FBand1->Style() == bsClear && FBand2->Style() == bsClear) return;
  TGridBandBrush* band = FBand1.get();
  auto swap = [&] { band = band == FBand1.get() ? FBand2.get() : FBand1.get(); };
  FParentChart->PanelCanvas()->CanvasPen()->SetStyle(psClear);
  if (Axis->Horizontal()) {
    if (t[0] < Axis->EndPixel) PaintBand(Axis, band, Axis->EndPixel - 1, t[0]);
  } else if (Axis->StartPixel < t[0]) {
    PaintBand(Axis, band, Axis->StartPixel + 1, t[0]);
  }
  // Swaps even when there was no strip before the first tick, so the interval between the first
  // two ticks belongs to Band2 whether or not the axis starts exactly on a tick.
  swap();
  if (t.size() >= 3) {
    for (size_t i = 1; i < t.size(); ++i) {
      PaintBand(Axis, band, t[i - 1], t[i]);
      swap();
    }
    if (Axis->Horizontal()) {
      if (Axis->StartPixel < t.back()) PaintBand(Axis, band, t.back(), Axis->StartPixel);
    } else if (t.back() < Axis->EndPixel) {
      PaintBand(Axis, band, t.back(), Axis->EndPixel);
    }
  }
}

// ============================================================================
// Draw line

const TEnumInfo& DrawLineStyleEnumInfo() { return EnumNamesOf<TDrawLineStyle>(); }

ZV_CLASS_IMPL(TDrawLine, TCollectionItem)

void TDrawLine::DeclareProperties(TClassInfo& c) {
  using T = TDrawLine;
  // The pen is written just for a line that has its own; other lines go on using the pen of the
  // tool.
  c.Object<T, TChartPen>("Pen", &T::Pen, &T::SetPen).WithStored([](TObject* o) {
    return static_cast<T*>(o)->HasOwnPen();
  });
  c.Enum<T>("Style", DrawLineStyleEnumInfo(), &T::Style, &T::SetStyle, dlLine);
  c.Float<T>("X0", ftDouble, &T::X0, &T::SetX0, 0.0L);
  c.Float<T>("Y0", ftDouble, &T::Y0, &T::SetY0, 0.0L);
  c.Float<T>("X1", ftDouble, &T::X1, &T::SetX1, 0.0L);
  c.Float<T>("Y1", ftDouble, &T::Y1, &T::SetY1, 0.0L);
}

TDrawLine::TDrawLine(TCollection* Collection) : TCollectionItem(Collection) {}

TDrawLine::~TDrawLine() {
  // The tool keeps a plain pointer to the selected line, so a line that is deleted while selected
  // has to clear it.
  if (TDrawLineTool* t = Tool(); t && t->Selected == this) t->Selected = nullptr;
}

// Null for a line outside a collection, or in one whose owner is not a draw line tool. The setters
// allow for this; Hit and the two handle methods do not, and need a line that belongs to a tool.
TDrawLineTool* TDrawLine::Tool() const {
  return Collection() ? dynamic_cast<TDrawLineTool*>(Collection()->GetOwner()) : nullptr;
}

// Asking for the pen creates it, as a copy of the tool's pen at that moment, and from then on the
// line no longer follows the tool's pen. Code that merely draws therefore asks HasOwnPen first.
TChartPen* TDrawLine::Pen() {
  if (!FPen) {
    TDrawLineTool* t = Tool();
    FPen = std::make_unique<TChartPen>([t](TObject* Sender) {
      if (t) t->PartChanged(Sender);
    });
    if (t) FPen->Assign(t->Pen());
  }
  return FPen.get();
}

// Null takes the line's own pen away, and it is drawn with the tool's pen again.
void TDrawLine::SetPen(TChartPen* Value) {
  if (Value) {
    Pen()->Assign(Value);
  } else {
    FPen.reset();
    if (TDrawLineTool* t = Tool()) t->RequestRedraw();
  }
}

void TDrawLine::SetStyle(TDrawLineStyle Value) {
  if (FStyle == Value) return;
  FStyle = Value;
  if (TDrawLineTool* t = Tool()) t->RequestRedraw();
}

// Within a tool the change goes through the tool's ChangeDouble; a line without a tool has nothing
// to notify and just stores the number.
void TDrawLine::SetCoord(double& Field, double Value) {
  if (TDrawLineTool* t = Tool()) t->ChangeDouble(Field, Value);
  else Field = Value;
}

void TDrawLine::Assign(TPersistent* Source) {
  if (auto* l = dynamic_cast<TDrawLine*>(Source)) {
    FStart = l->FStart;
    FEnd = l->FEnd;
    FStyle = l->FStyle;
    // A source without its own pen leaves this line without one too, so the copy follows the pen
    // of the tool it belongs to, not that of the source's tool.
    if (l->FPen) Pen()->Assign(l->FPen.get());
    else FPen.reset();
    return;
  }
  TCollectionItem::Assign(Source);
}

// A square reaching three pixels each way from the line's end: an end at (100, 50) gives 97 to 103
// across and 47 to 53 down. It serves for both drawing and hit testing.
TRect TDrawLine::StartHandle() const {
  const TPoint p = Tool()->ValueToScreen(FStart);
  return {p.X - 3, p.Y - 3, p.X + 3, p.Y + 3};
}

TRect TDrawLine::EndHandle() const {
  const TPoint p = Tool()->ValueToScreen(FEnd);
  return {p.X - 3, p.Y - 3, p.X + 3, p.Y + 3};
}

void TDrawLine::DrawHandles() {
  TDrawLineTool* t = Tool();
  if (!t || !t->ParentChart()) return;
  TCanvas3D* canvas = t->ParentChart()->PanelCanvas();
  canvas->CanvasBrush()->SetStyle(bsSolid);
  // Black handles, or silver ones on a black chart where black would not show.
  canvas->CanvasBrush()->SetColor(ColorToRGB(t->ParentChart()->Color()) == 0 ? TColor(0xC0C0C0) : clBlack);
  canvas->CanvasPen()->SetStyle(psClear);
  canvas->RectangleWithZ(StartHandle(), 0);
  canvas->RectangleWithZ(EndHandle(), 0);
}

namespace {
bool InRect(const TRect& r, int X, int Y) { return X >= r.Left && X <= r.Right && Y >= r.Top && Y <= r.Bottom; }
}  // namespace

// Expects X and Y already brought back to the front plane, as LineAtTolerance does. The tolerance
// applies to the line itself; the handles have their fixed size.
bool TDrawLine::Hit(int X, int Y, int Tolerance, int Part) const {
  // Parts: 0 the line itself, 1 its start handle, 2 its end handle.
  if (Part == 1) return InRect(StartHandle(), X, Y);
  if (Part == 2) return InRect(EndHandle(), X, Y);
  const TPoint p0 = Tool()->ValueToScreen(FStart), p1 = Tool()->ValueToScreen(FEnd);
  const TPoint p{X, Y};
  switch (FStyle) {
    case dlHorizParallel:
      // The same two segments that DrawLineShape draws. With ends (10, 20) and (60, 80) they run
      // from x 10 to 60 at y 20 and at y 80; dlVertParallel has them from y 20 to 80 at x 10 and
      // at x 60.
      return PointNearSegment(p, p0, {p1.X, p0.Y}, Tolerance) || PointNearSegment(p, {p0.X, p1.Y}, p1, Tolerance);
    case dlVertParallel:
      return PointNearSegment(p, p0, {p0.X, p1.Y}, Tolerance) || PointNearSegment(p, {p1.X, p0.Y}, p1, Tolerance);
    default: return PointNearSegmentPoints(p, p0, p1, Tolerance);
  }
}

ZV_CLASS_IMPL_NOPROPS(TDrawLines, TOwnedCollection)

TDrawLines::TDrawLines(TPersistent* Owner) : TOwnedCollection(Owner, &TDrawLine::StaticClass()) {}

ZV_CLASS_IMPL(TDrawLineTool, TGrafCustomToolSeries)

void TDrawLineTool::DeclareProperties(TClassInfo& c) {
  using T = TDrawLineTool;
  c.Enum<T>("Button", MouseButtonEnumInfo(), &T::Button, &T::SetButton, mbLeft);
  c.Integer<T>("ClickTolerance", &T::ClickTolerance, &T::SetClickTolerance, 0);
  c.Boolean<T>("EnableDraw", &T::EnableDraw, &T::SetEnableDraw, true);
  c.Boolean<T>("EnableSelect", &T::EnableSelect, &T::SetEnableSelect, true);
  c.Object<T, TDrawLines>("Lines", &T::Lines, &T::SetLines);
  c.Object<T, TChartPen>("Pen", &T::Pen, &T::SetPen);
  c.Boolean<T>("SelectNewLines", &T::SelectNewLines, &T::SetSelectNewLines, true);
  PublishToolEvent(c, "OnDraggedLine", &T::OnDraggedLine);
  PublishToolEvent(c, "OnDragLine", &T::OnDragLine);
  PublishToolEvent(c, "OnNewLine", &T::OnNewLine);
  PublishToolEvent(c, "OnSelect", &T::OnSelect);
  PublishToolEvent(c, "OnSelecting", &T::OnSelecting);
}

TDrawLineTool::TDrawLineTool(TComponent* AOwner) : TGrafCustomToolSeries(AOwner) {
  FLines = std::make_unique<TDrawLines>(this);
}

TDrawLineTool::~TDrawLineTool() {
  Selected = nullptr;
  // The lines are freed while the tool is still whole, because each line's destructor goes back to
  // the tool to compare itself with Selected.
  FLines.reset();
}

std::string TDrawLineTool::ToolTypeName() const { return GrafMsgExDrawLine; }

// With selecting off there must be no selected line left, as its handles would still be drawn.
void TDrawLineTool::SetEnableSelect(bool Value) {
  FEnableSelect = Value;
  if (!Value && Selected) {
    Selected = nullptr;
    RequestRedraw();
  }
}

// Lines are kept in axis values and turned into pixels when needed, so they follow zooming and
// scrolling. ScreenToValue goes the other way, when a drag or a new line is finished.
TPoint TDrawLineTool::ValueToScreen(TFloatPair P) const {
  return {ResolveHorizAxis()->ValueToPixel(P.X), ResolveVertAxis()->ValueToPixel(P.Y)};
}

TFloatPair TDrawLineTool::ScreenToValue(TPoint P) const {
  return {ResolveHorizAxis()->PixelToValue(P.X), ResolveVertAxis()->PixelToValue(P.Y)};
}

TDrawLine* TDrawLineTool::LineAtTolerance(int X, int Y, int Tolerance, int Part) {
  if (!FParentChart) return nullptr;
  // Turns the mouse position into chart pixels on the front plane, where the lines are drawn. X
  // and Y are this method's own copies, so the caller's position is unchanged.
  FParentChart->PanelCanvas()->UnprojectPoint(X, Y, 0);
  // The selected line wins where lines cross, so a drag keeps hold of it.
  if (Selected && Selected->Hit(X, Y, Tolerance, Part)) return Selected;
  for (int i = 0; i < FLines->Count(); ++i)
    if (FLines->GetLine(i)->Hit(X, Y, Tolerance, Part)) return FLines->GetLine(i);
  return nullptr;
}

// The handles count as part of the line because they reach past it: beside an end at (100, 50), a
// click at (103, 53) can miss the line yet lie on its handle. The result does not tell which part
// was hit; HandleMouseEvent asks LineAt for that.
TDrawLine* TDrawLineTool::ClickedTolerance(int X, int Y, int Tolerance) {
  for (int part : {0, 1, 2})
    if (TDrawLine* l = LineAtTolerance(X, Y, Tolerance, part)) return l;
  return nullptr;
}

// Pen and pen mode are left to the caller, so finished lines and the rubber line get the same
// shape. The two ends are opposite corners for the parallel styles.
void TDrawLineTool::DrawLineShape(TPoint From, TPoint To, TDrawLineStyle Style) {
  TCanvas3D* canvas = FParentChart->PanelCanvas();
  if (FParentChart->View3D()) {
    switch (Style) {
      case dlHorizParallel:
        canvas->HorizontalLine3D(From.X, To.X, From.Y, 0);
        canvas->HorizontalLine3D(From.X, To.X, To.Y, 0);
        break;
      case dlVertParallel:
        canvas->VerticalLine3D(From.X, From.Y, To.Y, 0);
        canvas->VerticalLine3D(To.X, From.Y, To.Y, 0);
        break;
      default: canvas->MoveTo3D(From.X, From.Y, 0); canvas->LineTo3D(To.X, To.Y, 0);
    }
    return;
  }
  switch (Style) {
    case dlHorizParallel:
      canvas->HorizontalLine(From.X, To.X, From.Y);
      canvas->HorizontalLine(From.X, To.X, To.Y);
      break;
    case dlVertParallel:
      canvas->VerticalLine(From.X, From.Y, To.Y);
      canvas->VerticalLine(To.X, From.Y, To.Y);
      break;
    default: canvas->LineFromTo(From.X, From.Y, To.X, To.Y);
  }
}

void TDrawLineTool::ClipDrawingArea() {
  TRect r = FParentChart->ChartArea;
  // With a series the lines are cut to the rectangle spanned by its two axes, which can be smaller
  // than the chart area.
  if (FSeries) {
    TChartAxis* h = FSeries->GetHorizAxis();
    TChartAxis* v = FSeries->GetVertAxis();
    r = {h->StartPixel, v->StartPixel, h->EndPixel, v->EndPixel};
  }
  if (FParentChart->ClippingAllowed()) FParentChart->PanelCanvas()->ClipCube(r, 0, FParentChart->DepthWidth());
}

void TDrawLineTool::HandleChartEvent(int Code) {
  TGrafCustomToolSeries::HandleChartEvent(Code);
  if (Code != cteAfterDraw || FLines->Count() == 0 || !FParentChart) return;
  TCanvas3D* canvas = FParentChart->PanelCanvas();
  canvas->SetBackgroundMode(TRANSPARENT);
  const bool clipped = FParentChart->ClippingAllowed();
  ClipDrawingArea();
  for (int i = 0; i < FLines->Count(); ++i) {
    TDrawLine* l = FLines->GetLine(i);
    canvas->ApplyPen(l->HasOwnPen() ? l->Pen() : Pen());
    DrawLineShape(ValueToScreen(l->StartPos()), ValueToScreen(l->EndPos()), l->Style());
  }
  // The handles are drawn before the clip region is removed, so they are cut at the edge of the
  // area just like the lines.
  if (Selected) Selected->DrawHandles();
  if (clipped) canvas->RemoveClipRegion();
}

// Drawing twice with the same FFrom and FTo erases the line, so the two points must not change
// between a drawing and its erasing. A null Line stands for a new line not yet in the collection,
// drawn with the tool's pen as a plain line.
void TDrawLineTool::DrawRubberLine(TDrawLine* Line) {
  TCanvas3D* canvas = FParentChart->PanelCanvas();
  const TColor back = static_cast<TColor>(ColorToRGB(FParentChart->GetPanelColor()));
  TChartPen* pen = Line && Line->HasOwnPen() ? Line->Pen() : Pen();
  try {
    // The rubber line is XORed with a colour chosen so that over the panel's
    // background it shows in the pen's own colour.
    canvas->ApplyPenWithColor(pen, NotXorPenColor(pen->Color(), back));
    canvas->CanvasPen()->SetMode(pmNotXor);
    DrawLineShape(FFrom, FTo, Line ? Line->Style() : dlLine);
  } catch (...) {
    // Later drawing uses the same canvas pen, so copy mode is restored on failure too before the
    // exception goes on.
    canvas->CanvasPen()->SetMode(pmCopy);
    throw;
  }
  canvas->CanvasPen()->SetMode(pmCopy);
  canvas->MarkDirty();
}

// Takes the line's present pixels as the start of the rubber line. The line's stored values stay
// as they are until the button is released.
void TDrawLineTool::StartDrag(TDrawLine* Line, int X, int Y) {
  FFrom = ValueToScreen(Line->StartPos());
  FTo = ValueToScreen(Line->EndPos());
  FLast = {X, Y};
}

// The handles are asked first because Clicked accepts them as well and would show the hand cursor
// over them.
bool TDrawLineTool::CheckHover(int X, int Y) {
  if (Selected && (LineAt(X, Y, 1) == Selected || LineAt(X, Y, 2) == Selected)) {
    FParentChart->SetCursor(crCross);
    return true;
  }
  if (Clicked(X, Y)) {
    FParentChart->SetCursor(crHandPoint);
    return true;
  }
  return false;
}

// A press either picks a line or begins a new one, moves just shift the rubber line, and the
// release stores the result. FDrawing marks a new line, FPart a drag of the selected one, and
// FDragged that the mouse has moved since the press. With selecting off, a press on an existing
// line begins a new one.
void TDrawLineTool::HandleMouseEvent(int Kind, TMouseButton Button, TShiftState Shift, int X, int Y) {
  TGrafCustomToolSeries::HandleMouseEvent(Kind, Button, Shift, X, Y);
  if (!FParentChart) return;
  if (Kind == cmeDown) {
    if (Button != FButton) return;
    TDrawLine* line = FEnableSelect ? Clicked(X, Y) : nullptr;
    if (line) {
      bool allow = true;
      const bool wasSelected = line == Selected;
      if (!wasSelected) {
        if (OnSelecting) OnSelecting(this, line, allow);
        if (allow) {
          const bool hadSelection = Selected != nullptr;
          Selected = line;
          // The handles of the line selected before have to disappear, which takes a repaint; with
          // no earlier selection it is enough to add the new handles.
          if (hadSelection) RequestRedraw();
          else line->DrawHandles();
          if (OnSelect) OnSelect(this);
        }
      }
      // A refused selection starts no drag: a drag only ever moves the selected line.
      if (line == Selected) {
        StartDrag(line, X, Y);
        // FPart while dragging: 1 the start, 2 the end, 3 the whole line (0 none).
        FPart = 3;
        // Only a line selected before the press can be dragged by one end.
        if (wasSelected && LineAt(X, Y, 1) == line) FPart = 1;
        else if (wasSelected && LineAt(X, Y, 2) == line) FPart = 2;
      }
      FParentChart->MouseCancelled = true;
      return;
    }
    Selected = nullptr;
    if (!FEnableDraw) return;
    FDrawing = true;
    FFrom = FTo = {X, Y};
    // Draws the rubber line once at its starting point, so that the first move, which begins by
    // erasing, has something to erase.
    DrawRubberLine(nullptr);
    FParentChart->MouseCancelled = true;
  } else if (Kind == cmeMove) {
    if (FDrawing || FPart != 0) {
      TDrawLine* rubber = FDrawing ? nullptr : Selected;
      // Erases the rubber line at its old place. On the first move of a drag it falls on the line
      // as painted and turns that to the panel's background colour.
      DrawRubberLine(rubber);
      if (FDrawing) {
        FTo = {X, Y};
      } else if (FPart == 1) {
        FFrom = {X, Y};
      } else if (FPart == 2) {
        FTo = {X, Y};
      } else {
        // Both ends shift by the step since the last move, so length and slope are kept. From
        // FLast (50, 50) to the mouse at (53, 48) each end moves by +3 and -2; FLast must then be
        // updated or the step would be counted again.
        FFrom.X += X - FLast.X;
        FFrom.Y += Y - FLast.Y;
        FTo.X += X - FLast.X;
        FTo.Y += Y - FLast.Y;
        FLast = {X, Y};
      }
      DrawRubberLine(rubber);
      FParentChart->MouseCancelled = true;
      FDragged = true;
      if (OnDragLine) OnDragLine(this);
    } else if (FEnableSelect) {
      if (CheckHover(X, Y)) FParentChart->MouseCancelled = true;
    }
  } else if (Kind == cmeUp) {
    if (Button != FButton) return;
    if (FPart != 0 && Selected) {
      // Just the end that was moved is written, so the other keeps its exact value and is not
      // rounded to a whole pixel.
      if (FPart == 1 || FPart == 3) Selected->SetStartPos(ScreenToValue(FFrom));
      if (FPart == 2 || FPart == 3) Selected->SetEndPos(ScreenToValue(FTo));
      FPart = 0;
      RequestRedraw();
      // A press and release without a move is a plain click on the line and raises no
      // OnDraggedLine.
      if (FDragged) {
        FDragged = false;
        if (OnDraggedLine) OnDraggedLine(this);
      }
    } else if (FDrawing) {
      FPart = 0;
      // A click that ends on the pixel where it began adds no line to the collection.
      if (FFrom != FTo) {
        auto* line = static_cast<TDrawLine*>(FLines->Add());
        line->SetStartPos(ScreenToValue(FFrom));
        line->SetEndPos(ScreenToValue(FTo));
        if (FSelectNewLines) {
          // Loads the rubber points for the new line but leaves FPart at 0, so the line is
          // selected without a drag being under way.
          StartDrag(line, X, Y);
          Selected = line;
        }
        RequestRedraw();
        if (OnNewLine) OnNewLine(this);
      }
      FDrawing = false;
      FDragged = false;
    }
    FPart = 0;
  }
}
