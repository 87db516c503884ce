// Chart tools: things a chart owns in its tool list that draw on it or react
// to the mouse (cursor lines, nearest-point marker, mark tips, colour lines
// and bands, grid bands, annotations, rectangles, drawn lines, mark, point
// and axis dragging, rotation, a picture behind a series, series clipping,
// series animation).
//
// Figures that follow the mouse (cursor, nearest marker, rubber line, colour
// line during a drag, rotation box) are drawn with XOR / not-XOR pens on the
// chart's retained surface over the finished picture: drawing the same
// figure again erases it, so moving one costs no render of the chart.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "chart/core/chart.h"
#include "chart/core/engine_axis_panel.h"
#include "platform/dialogs.h"

// The tools' registration (once; the tool registry and the class registry).
void RegisterChartToolClasses();
void UnregisterChartToolClasses();

// Publishes a tool's event (an event field of the tool class).
template <class T, class Ev>
void PublishToolEvent(TClassInfo& c, const std::string& Name, Ev T::*Field) {
  c.Method<T, Ev>(
      Name, [Field](T* o) { return static_cast<bool>(o->*Field); }, [Field](T* o, Ev e) { o->*Field = std::move(e); });
}

// First and last visible index of a series; false when it has no points.
bool SeriesVisibleRange(TChartSeries* Series, int& First, int& Last);

// A pen colour that shows in its own colour when drawn in XOR (or not-XOR)
// mode over Back.
TColor XorPenColor(TColor PenColor, TColor Back);
TColor NotXorPenColor(TColor PenColor, TColor Back);

// ============================================================================
// Cursor

// A horizontal line, a vertical line, or both crossing.
enum TCursorToolStyle : int { cssHorizontal, cssVertical, cssBoth };
const TEnumInfo& CursorToolStyleEnumInfo();

class TCursorTool;
// The cursor moved (or snapped): its pixel, its values, the series and the
// point snapped to (-1 none).
using TCursorToolChangeEvent = std::function<void(TCursorTool* Sender, int X, int Y, double XValue, double YValue,
                                                  TChartSeries* Series, int ValueIndex)>;
// Lets the program change the rectangle the lines span.
using TCursorToolGetAxisRect = std::function<void(TCursorTool* Sender, TRect& Rect)>;

// Cross-hair lines at the mouse (or a series' nearest point) that the user
// can drag; reports the values under them.
class TCursorTool : public TGrafCustomToolSeries {
  ZV_CLASS(TCursorTool)
public:
  explicit TCursorTool(TComponent* AOwner = nullptr);
  // Copies the cursor's settings and position, then the element's.
  void Assign(TPersistent* Source) override;
  std::string EditorFormClassName() const override { return "TCursorToolEditor"; }
  // Draws the cursor over the finished chart.
  void HandleChartEvent(int Code) override;
  // Drags a line (or the crossing), or follows the mouse.
  void HandleMouseEvent(int Kind, TMouseButton Button, TShiftState Shift, int X, int Y) override;
  // "Cursor".
  std::string ToolTypeName() const override;
  // The series to snap to; setting one snaps the cursor to it.
  void SetSeries(TChartSeries* Value) override;
  // Fires OnChange with the point snapped to.
  virtual void DoChange(int Index);

  // Pixels from a line a click still grabs it.
  int ClickTolerance() const { return FClickTolerance; }
  void SetClickTolerance(int Value) { FClickTolerance = Value; }
  // The cursor moves with the mouse without a drag.
  bool FollowMouse() const { return FFollowMouse; }
  void SetFollowMouse(bool Value) { FFollowMouse = Value; }
  // The cursor jumps to the series' nearest point.
  bool Snap() const { return FSnap; }
  void SetSnap(bool Value) { FSnap = Value; }
  // Which lines are shown.
  TCursorToolStyle Style() const { return FStyle; }
  void SetStyle(TCursorToolStyle Value);
  // In 3D, the lines sit at the series' depth (else at the front).
  bool UseSeriesZ() const { return FUseSeriesZ; }
  void SetUseSeriesZ(bool Value) { ChangeBool(FUseSeriesZ, Value); }

  // The cursor's place in axis values.
  double XValue = 0;
  double YValue = 0;
  // The lines span the chart area instead of the axes' rectangle.
  bool UseChartRect = false;
  // The rectangle's hook, and the moves (OnSnapChange: a new point snapped to).
  TCursorToolGetAxisRect OnGetAxisRect;
  TCursorToolChangeEvent OnChange;
  TCursorToolChangeEvent OnSnapChange;

  // The pixel position; -1 until the first paint places the cursor.
  int CursorX() const { return FX; }
  int CursorY() const { return FY; }
  // The rectangle the lines span.
  TRect GetAxisRect();
  // The series' point nearest the cursor along the lines of AStyle.
  int NearestPoint(TCursorToolStyle AStyle);
  // Moves the cursor onto the nearest point; returns it (-1 none).
  int SnapToPoint();
  // Draws the cursor again (an XOR draw erases it).
  void RedrawCursor();
  // What a pixel grabs: 0 nothing, 1 the horizontal line, 2 the vertical, 3 both.
  int CursorHit(int X, int Y);

private:
  int SeriesDepth() const;
  void CalcValuePositions(int X, int Y);
  void CalcScreenPositions();
  bool InsideAxisRect(int X, int Y);

  int FClickTolerance = 3;
  bool FFollowMouse = false;
  bool FSnap = false;
  TCursorToolStyle FStyle = cssBoth;
  bool FUseSeriesZ = false;
  int FX = -1;
  int FY = -1;
  int FDragging = 0;
  int FLastSnap = -1;
};

// ============================================================================
// Nearest point and mark tips

// The marker drawn around the nearest point.
enum TNearestToolStyle : int { hsNone, hsCircle, hsRectangle, hsDiamond };
const TEnumInfo& NearestToolStyleEnumInfo();

// Marks the point of a series nearest to the mouse.
class TNearestTool : public TGrafCustomToolSeries {
  ZV_CLASS(TNearestTool)
public:
  explicit TNearestTool(TComponent* AOwner = nullptr);
  std::string EditorFormClassName() const override { return "TNearestToolEdit"; }
  // Draws the marker over the finished chart.
  void HandleChartEvent(int Code) override;
  // Finds the point nearest the moving mouse, moves the marker there and fires OnChange.
  void HandleMouseEvent(int Kind, TMouseButton Button, TShiftState Shift, int X, int Y) override;
  // "Nearest Point".
  std::string ToolTypeName() const override;

  // The visible point of Series nearest a pixel inside the chart area (nulls
  // counted with IncludeNulls); -1 none.
  static int GetNearestPoint(TChartSeries* Series, int X, int Y) { return NearestPointIndex(Series, X, Y, false); }
  static int NearestPointIndex(TChartSeries* Series, int X, int Y, bool IncludeNulls);

  // A line from the mouse to the point (LinePen's visibility).
  bool DrawLine() const { return FLinePen->Visible(); }
  void SetDrawLine(bool Value) { FLinePen->SetVisible(Value); }
  // Each move repaints the chart (else the marker is drawn in not-XOR over it).
  bool FullRepaint() const { return FFullRepaint; }
  void SetFullRepaint(bool Value) { FFullRepaint = Value; }
  // The line from the mouse to the point.
  TChartPen* LinePen() const { return FLinePen.get(); }
  void SetLinePen(TChartPen* Value) { FLinePen->Assign(Value); }
  // The marker's half size, pixels.
  int Size() const { return FSize; }
  void SetSize(int Value) { ChangeInteger(FSize, Value); }
  // The marker's shape.
  TNearestToolStyle Style() const { return FStyle; }
  void SetStyle(TNearestToolStyle Value);
  // The nearest point changed.
  TNotifyEvent OnChange;

  // The point found (-1 none) and the mouse position the line starts at.
  int Point = -1;
  TPoint MousePos;
  // Draws the marker and the line.
  void PaintHint();

private:
  std::unique_ptr<TChartPen> FLinePen;
  bool FFullRepaint = true;
  int FSize = 20;
  TNearestToolStyle FStyle = hsCircle;
};

// Tips show when the mouse rests on a point, or when it clicks one.
enum TMarkToolMouseAction : int { mtmMove, mtmClick };
const TEnumInfo& MarkToolMouseActionEnumInfo();
class TMarksTipTool;
// Lets the program change a tip's text.
using TMarksTipGetText = std::function<void(TMarksTipTool* Sender, std::string& Text)>;

// Shows a point's mark text as a tip when the mouse is over (or clicks) it.
class TMarksTipTool : public TGrafCustomToolSeries {
  ZV_CLASS(TMarksTipTool)
public:
  explicit TMarksTipTool(TComponent* AOwner = nullptr);
  std::string EditorFormClassName() const override { return "TMarksTipToolEdit"; }
  // Switching off hides the tip.
  void SetActive(bool Value) override;
  // Shows the tip of the point under the mouse, or hides it.
  void HandleMouseEvent(int Kind, TMouseButton Button, TShiftState Shift, int X, int Y) override;
  // "Mark Tips".
  std::string ToolTypeName() const override;

  // Whether resting or clicking shows a tip.
  TMarkToolMouseAction MouseAction() const { return FMouseAction; }
  void SetMouseAction(TMarkToolMouseAction Value);
  // The application's hint pause: one setting for every window.
  int MouseDelay() const;
  void SetMouseDelay(int Value);
  // What a tip shows.
  TSeriesMarksStyle Style() const { return FStyle; }
  void SetStyle(TSeriesMarksStyle Value) { FStyle = Value; }
  // The tip was hidden, and the tip's text hook.
  TNotifyEvent OnCancelHint;
  TMarksTipGetText OnGetText;

  // The chart the tips show on: the series', else the tool's.
  TCustomAxisPanel* Chart() const;
  // Hides the tip.
  void CancelHint();

private:
  TMarkToolMouseAction FMouseAction = mtmMove;
  TSeriesMarksStyle FStyle = smsLabel;
};

// ============================================================================
// Colour line, colour band and grid band

// Where a colour line sits: at its Value, or at the axis' maximum, middle or minimum.
enum TColorLineStyle : int { clCustom, clMaximum, clCenter, clMinimum };
const TEnumInfo& ColorLineStyleEnumInfo();
// A colour line's drag began, moved or ended.
using TColorLineToolOnDrag = std::function<void(TObject* Sender)>;

// A line across the chart at a value of its axis, which the user can drag.
class TColorLineTool : public TGrafCustomToolAxis {
  ZV_CLASS(TColorLineTool)
public:
  explicit TColorLineTool(TComponent* AOwner = nullptr);
  // Copies the line's settings, then the element's.
  void Assign(TPersistent* Source) override;
  std::string EditorFormClassName() const override { return "TColorLineToolEditor"; }
  // Draws the line behind the series (its back part) and over them.
  void HandleChartEvent(int Code) override;
  // Drags the line with the mouse.
  void HandleMouseEvent(int Kind, TMouseButton Button, TShiftState Shift, int X, int Y) override;
  // "Color Line".
  std::string ToolTypeName() const override;
  // A drag ended: tells the band it belongs to, then OnEndDragLine.
  virtual void DoEndDragLine();

  // The user may drag the line.
  bool AllowDrag() const { return FAllowDrag; }
  void SetAllowDrag(bool Value) { FAllowDrag = Value; }
  // The chart repaints during a drag (else only the line moves).
  bool DragRepaint() const { return FDragRepaint; }
  void SetDragRepaint(bool Value) { FDragRepaint = Value; }
  // In 3D, the line also runs along the depth.
  bool Draw3D() const { return FDraw3D; }
  void SetDraw3D(bool Value) { ChangeBool(FDraw3D, Value); }
  // The line is drawn behind the series (else over them).
  bool DrawBehind() const { return FDrawBehind; }
  void SetDrawBehind(bool Value) { ChangeBool(FDrawBehind, Value); }
  // A drag may take the line beyond the axis' shown range.
  bool NoLimitDrag() const { return FNoLimitDrag; }
  void SetNoLimitDrag(bool Value) { FNoLimitDrag = Value; }
  // Where the line sits; setting Value makes it clCustom.
  TColorLineStyle Style() const { return FStyle; }
  void SetStyle(TColorLineStyle Value);
  // The line's place in axis values (with clCustom).
  double Value() const { return FValue; }
  void SetValue(double Value);
  // The drag's events.
  TColorLineToolOnDrag OnBeginDragLine;
  TColorLineToolOnDrag OnDragLine;
  TColorLineToolOnDrag OnEndDragLine;

  // A drag is under way.
  bool Dragging = false;
  // The chart of the colour band the line edges (nil: a line of its own), and
  // the band's hook at the end of a drag.
  TCustomAxisPanel* BandChart = nullptr;
  std::function<void(TColorLineTool*)> OnBandEndDrag;

  // The value the line is drawn at (by Style).
  double LineValue() const;
  // V held to the axis' shown range.
  double LimitValue(double V) const;
  // The chart the line draws on.
  TCustomAxisPanel* DrawingChart() const { return BandChart ? BandChart : FParentChart; }
  // Draws the line's back part (Back) or the rest.
  void DrawColorLine(bool Back);
  // Whether a pixel lies on the line.
  bool Clicked(int X, int Y);

private:
  void DrawLineParts(bool Back);

  bool FAllowDrag = true;
  bool FDragRepaint = false;
  bool FDraw3D = true;
  bool FDrawBehind = false;
  bool FNoLimitDrag = false;
  TColorLineStyle FStyle = clCustom;
  double FValue = 0;
};

// A coloured band between two values of its axis, with optional draggable
// edges (two hidden colour lines).
class TColorBandTool : public TGrafCustomToolAxis {
  ZV_CLASS(TColorBandTool)
public:
  explicit TColorBandTool(TComponent* AOwner = nullptr);
  ~TColorBandTool() override;
  // After streaming: the edge lines take the band's values.
  void Loaded() override;
  std::string EditorFormClassName() const override { return "TColorBandToolEditor"; }
  // The edge lines follow the band onto its chart.
  void SetParentChart(TCustomAxisPanel* Value) override;
  // Draws the band behind the axes, behind the series or over them.
  void HandleChartEvent(int Code) override;
  // Drags the edges; a click on the band fires OnClick; the cursor changes over it.
  void HandleMouseEvent(int Kind, TMouseButton Button, TShiftState Shift, int X, int Y) override;
  // "Color Band".
  std::string ToolTypeName() const override;
  // The edge lines follow the band's axis.
  void SetAxis(TChartAxis* Value) override;

  // The band's colour.
  TColor Color() const { return FColor; }
  void SetColor(TColor Value) { ChangeColor(FColor, Value); }
  // The mouse cursor over the band.
  TCursor Cursor() const { return FCursor; }
  void SetCursor(TCursor Value) { FCursor = Value; }
  // The band is drawn behind the series (else over them).
  bool DrawBehind() const { return FDrawBehind; }
  void SetDrawBehind(bool Value) { ChangeBool(FDrawBehind, Value); }
  // The band is drawn behind the axes and grid too.
  bool DrawBehindAxes() const { return FDrawBehindAxes; }
  void SetDrawBehindAxes(bool Value) { ChangeBool(FDrawBehindAxes, Value); }
  // The band's two edges in axis values.
  double StartValue() const { return FStartValue; }
  void SetStartValue(double Value);
  double EndValue() const { return FEndValue; }
  void SetEndValue(double Value);
  // A gradient fill of the band (when visible).
  TGrafGradient* Gradient() const { return FGradient.get(); }
  void SetGradient(TCustomGrafGradient* Value) { FGradient->Assign(Value); }
  // The pens of the two edge lines.
  TChartPen* StartLinePen() const { return FStartLine->Pen(); }
  void SetStartLinePen(TChartPen* Value) { FStartLine->Pen()->Assign(Value); }
  TChartPen* EndLinePen() const { return FEndLine->Pen(); }
  void SetEndLinePen(TChartPen* Value) { FEndLine->Pen()->Assign(Value); }
  // Whether the user may drag each edge.
  bool ResizeStart() const { return FStartLine->Active(); }
  void SetResizeStart(bool Value);
  bool ResizeEnd() const { return FEndLine->Active(); }
  void SetResizeEnd(bool Value);
  // Percent the chart shows through the band.
  TGrafTransparency Transparency() const { return FTransparency; }
  void SetTransparency(TGrafTransparency Value) { ChangeInteger(FTransparency, Value); }
  // A click on the band.
  TMouseEvent OnClick;

  // The band's edges, as colour lines of its own.
  TColorLineTool* StartLine() const { return FStartLine.get(); }
  TColorLineTool* EndLine() const { return FEndLine.get(); }
  // The band's rectangle on the chart.
  TRect BoundsRect();
  // Whether a pixel lies on the band.
  bool Clicked(int X, int Y);

private:
  std::unique_ptr<TColorLineTool> NewLine();
  void SyncLines();
  int BandDepth() const;
  void PaintBand();
  void LineDragged(TObject* Sender);
  void LineDragEnded(TColorLineTool* Sender);
  void TakeLineValues();

  TColor FColor = clWhite;
  TCursor FCursor = crDefault;
  bool FDrawBehind = true;
  bool FDrawBehindAxes = false;
  double FStartValue = 0;
  double FEndValue = 0;
  std::unique_ptr<TGrafGradient> FGradient;
  TGrafTransparency FTransparency = 0;
  std::unique_ptr<TColorLineTool> FStartLine;
  std::unique_ptr<TColorLineTool> FEndLine;
};

// The brush of one of a grid band's two alternating bands.
class TGridBandBrush : public TChartBrush {
public:
  // OnChange is called after every change of the brush or its gradient.
  explicit TGridBandBrush(TNotifyEvent OnChange = {});
  ~TGridBandBrush() override;
  std::string ClassName() const override { return "TGridBandBrush"; }
  // Copies the back colour, gradient and transparency, then the brush.
  void Assign(const TGraphicsObject* Source) override;
  // The colour behind a hatched band (clNone: the chart's).
  TColor BackColor() const { return FBackColor; }
  void SetBackColor(TColor Value);
  // A gradient fill of the band (when visible).
  TGrafGradient* Gradient() const { return FGradient.get(); }
  void SetGradient(TCustomGrafGradient* Value) { FGradient->Assign(Value); }
  // Percent the chart shows through the band.
  TGrafTransparency Transparency() const { return FTransparency; }
  void SetTransparency(TGrafTransparency Value);

private:
  TNotifyEvent FOnChange;
  TColor FBackColor = clNone;
  std::unique_ptr<TGrafGradient> FGradient;
  TGrafTransparency FTransparency = 0;
};

// Fills every other gap between an axis's grid lines, in two brushes.
class TGridBandTool : public TGrafCustomToolAxis {
  ZV_CLASS(TGridBandTool)
public:
  explicit TGridBandTool(TComponent* AOwner = nullptr);
  ~TGridBandTool() override;
  std::string EditorFormClassName() const override { return "TGridBandToolEdit"; }
  // "Grid Band".
  std::string ToolTypeName() const override;
  // The bands hook into the axis' grid drawing.
  void SetAxis(TChartAxis* Value) override;

  // The two alternating bands.
  TGridBandBrush* Band1() const { return FBand1.get(); }
  void SetBand1(TGridBandBrush* Value) { FBand1->Assign(Value); }
  TGridBandBrush* Band2() const { return FBand2.get(); }
  void SetBand2(TGridBandBrush* Value) { FBand2->Assign(Value); }
  // A band's back colour resolved.
  TColor BandBackColor(TGridBandBrush* Brush) const;
  // Run by the axis as it starts drawing its grid.
  void PaintBands(TChartAxis* Axis);

private:
  void PaintBand(TChartAxis* Axis, TGridBandBrush* Brush, int A, int B);
  std::unique_ptr<TGridBandBrush> FBand1;
  std::unique_ptr<TGridBandBrush> FBand2;
};

// ============================================================================
// Annotation and rectangle

// The chart corner an annotation sits in (unless placed).
enum TAnnotationPosition : int { ppLeftTop, ppLeftBottom, ppRightTop, ppRightBottom };
const TEnumInfo& AnnotationPositionEnumInfo();

// The box of an annotation, with the defaults its stored values are
// compared against.
class TGrafShapePosition : public TGrafCustomShapePosition {
  ZV_CLASS(TGrafShapePosition)
public:
  explicit TGrafShapePosition(TCustomGrafPanel* Panel = nullptr) : TGrafCustomShapePosition(Panel) {}
  // Stored against these (a rectangle tool's box starts see-through, at
  // its own place).
  TGrafTransparency TransparencyDefault = 0;
  bool CustomPositionDefault = false;
};

// The pointer from an annotation to a place on the chart (X, Y, Z).
class TAnnotationCallout : public TCallout {
  ZV_CLASS(TAnnotationCallout)
public:
  explicit TAnnotationCallout(TChartSeries* Series = nullptr);
  // Copies the place, then the callout's settings.
  void Assign(TPersistent* Source) override;
  // The pixel (and depth) the callout points to.
  int XPosition() const { return FX; }
  void SetXPosition(int Value);
  int YPosition() const { return FY; }
  void SetYPosition(int Value);
  int ZPosition() const { return FZ; }
  void SetZPosition(int Value);

private:
  int FX = 0;
  int FY = 0;
  int FZ = 0;
};

// The box edge (or middle) of R facing the point P.
TPoint AnnotationCalloutAnchor(const TRect& R, TPoint P);

// A click on an annotation.
using TAnnotationClick = std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;

// A text box on the chart.
class TAnnotationTool : public TGrafCustomTool {
  ZV_CLASS(TAnnotationTool)
public:
  explicit TAnnotationTool(TComponent* AOwner = nullptr);
  ~TAnnotationTool() override;
  std::string EditorFormClassName() const override { return "TAnnotationToolEdit"; }
  // The shape and callout follow the tool onto its chart.
  void SetParentChart(TCustomAxisPanel* Value) override;
  // Draws the box after the chart.
  void HandleChartEvent(int Code) override;
  // A click on the box fires OnClick; the cursor changes over it.
  void HandleMouseEvent(int Kind, TMouseButton Button, TShiftState Shift, int X, int Y) override;
  // "Annotation".
  std::string ToolTypeName() const override;
  // The text drawn (types may make it otherwise).
  virtual std::string GetText() const { return FText; }

  // The box fits its text (off once a size is set).
  bool AutoSize() const { return FAutoSize; }
  void SetAutoSize(bool Value) { ChangeBool(FAutoSize, Value); }
  // The pointer from the box to a place (hidden by default).
  TAnnotationCallout* Callout() const { return FCallout.get(); }
  void SetCallout(TAnnotationCallout* Value) { FCallout->Assign(Value); }
  // The mouse cursor over the box.
  TCursor Cursor() const { return FCursor; }
  void SetCursor(TCursor Value) { FCursor = Value; }
  // The corner the box sits in; setting drops a custom place.
  TAnnotationPosition Position() const { return FPosition; }
  void SetPosition(TAnnotationPosition Value);
  // Whether a custom place is in pixels or percent.
  TGrafUnits PositionUnits() const { return FPositionUnits; }
  void SetPositionUnits(TGrafUnits Value);
  // The box's look and place.
  TGrafShapePosition* Shape() const { return FShape.get(); }
  void SetShape(TGrafShapePosition* Value) { FShape->Assign(Value); }
  // The box's text.
  const std::string& Text() const { return FText; }
  void SetText(const std::string& Value) { ChangeString(FText, Value); }
  // Where the text sits in the box.
  TAlignment TextAlignment() const { return FTextAlignment; }
  void SetTextAlignment(TAlignment Value);
  // The box's size; setting one turns AutoSize off.
  int Width() const { return FShape->BoundsWidth(); }
  void SetWidth(int Value);
  int Height() const { return FShape->BoundsHeight(); }
  void SetHeight(int Value);
  // The box's place; setting one makes it custom.
  int Left() const { return FShape->Left(); }
  void SetLeft(int Value);
  int Top() const { return FShape->Top(); }
  void SetTop(int Value);
  TAnnotationClick OnClick;

  // Whether a pixel lies on the box.
  bool ContainsPoint(int X, int Y);
  // Line count, text origin and the box.
  void CalcLayout(int& Lines, int& X, int& Y, TRect& Box);

protected:
  // Draws the shape and text where CalcLayout puts them.
  void PaintAnnotation();
  // Backing of the annotation's properties above; callout and shape are owned.
  bool FAutoSize = true;
  std::unique_ptr<TAnnotationCallout> FCallout;
  TCursor FCursor = crDefault;
  TAnnotationPosition FPosition = ppLeftTop;
  TGrafUnits FPositionUnits = muPixels;
  std::unique_ptr<TGrafShapePosition> FShape;
  std::string FText;
  TAlignment FTextAlignment = taLeftJustify;
};

// An annotation the user can move and resize with the mouse.
class TRectangleTool : public TAnnotationTool {
  ZV_CLASS(TRectangleTool)
public:
  // A box 75 percent see-through, 50 pixels square at its own place.
  explicit TRectangleTool(TComponent* AOwner = nullptr);
  // Moves the box, or resizes it from an edge.
  void HandleMouseEvent(int Kind, TMouseButton Button, TShiftState Shift, int X, int Y) override;
  // "Rectangle".
  std::string ToolTypeName() const override;
  // The edge (or corner) of the box under a pixel; -1 none.
  int EdgeAt(int X, int Y);
  // After and during a move or a resize.
  TNotifyEvent OnDragged;
  TNotifyEvent OnDragging;
  TNotifyEvent OnResized;
  TNotifyEvent OnResizing;

private:
  TPoint FOffset;
  bool FMoving = false;
  int FEdge = -1;
};

// ============================================================================
// Draw line

// A drawn line as a line, or as two horizontal or two vertical lines through its ends.
enum TDrawLineStyle : int { dlLine, dlHorizParallel, dlVertParallel };
const TEnumInfo& DrawLineStyleEnumInfo();
class TDrawLineTool;

// A point in axis values.
struct TFloatPair {
  // Axis values (horizontal, vertical).
  double X = 0;
  double Y = 0;
};

// One line drawn with the draw-line tool, kept in axis values so that it
// follows zooming and scrolling.
class TDrawLine : public TCollectionItem {
  ZV_CLASS(TDrawLine)
public:
  explicit TDrawLine(TCollection* Collection);
  ~TDrawLine() override;
  // Copies pen, style and ends.
  void Assign(TPersistent* Source) override;

  // The line's own pen, made from the tool's on first use; nil frees it.
  TChartPen* Pen();
  bool HasOwnPen() const { return FPen != nullptr; }
  void SetPen(TChartPen* Value);
  // How the line is drawn.
  TDrawLineStyle Style() const { return FStyle; }
  void SetStyle(TDrawLineStyle Value);
  // The line's ends in axis values; setting repaints.
  double X0() const { return FStart.X; }
  void SetX0(double V) { SetCoord(FStart.X, V); }
  double Y0() const { return FStart.Y; }
  void SetY0(double V) { SetCoord(FStart.Y, V); }
  double X1() const { return FEnd.X; }
  void SetX1(double V) { SetCoord(FEnd.X, V); }
  double Y1() const { return FEnd.Y; }
  void SetY1(double V) { SetCoord(FEnd.Y, V); }
  // Both coordinates of an end at once, without a repaint.
  TFloatPair StartPos() const { return FStart; }
  TFloatPair EndPos() const { return FEnd; }
  void SetStartPos(TFloatPair P) { FStart = P; }
  void SetEndPos(TFloatPair P) { FEnd = P; }

  // The tool the line belongs to.
  TDrawLineTool* Tool() const;
  // The handles drawn at the ends of the selected line.
  TRect StartHandle() const;
  TRect EndHandle() const;
  void DrawHandles();
  // Whether a pixel lies on the line (Part 0), its start (1) or its end (2).
  bool Hit(int X, int Y, int Tolerance, int Part) const;

private:
  void SetCoord(double& Field, double Value);
  std::unique_ptr<TChartPen> FPen;
  TDrawLineStyle FStyle = dlLine;
  TFloatPair FEnd;
  TFloatPair FStart;
};

// The lines of a draw-line tool.
class TDrawLines : public TOwnedCollection {
  ZV_CLASS(TDrawLines)
public:
  explicit TDrawLines(TPersistent* Owner);
  // The line at a position.
  TDrawLine* GetLine(int Index) const { return static_cast<TDrawLine*>(Items(Index)); }
};

// A line is about to be selected (AllowSelect may refuse it).
using TDrawLineSelecting = std::function<void(TDrawLineTool* Sender, TDrawLine* Line, bool& AllowSelect)>;

// Lets the user draw, select, move and delete lines on the chart.
class TDrawLineTool : public TGrafCustomToolSeries {
  ZV_CLASS(TDrawLineTool)
public:
  explicit TDrawLineTool(TComponent* AOwner = nullptr);
  ~TDrawLineTool() override;
  std::string EditorFormClassName() const override { return "TDrawLineEdit"; }
  // Draws the lines (and the selection's handles) after the chart.
  void HandleChartEvent(int Code) override;
  // Draws a new line, selects one, drags one or an end of it.
  void HandleMouseEvent(int Kind, TMouseButton Button, TShiftState Shift, int X, int Y) override;
  // "Draw Line".
  std::string ToolTypeName() const override;
  // Clips the canvas to the chart area while lines are drawn.
  virtual void ClipDrawingArea();

  // The mouse button that draws and drags.
  TMouseButton Button() const { return FButton; }
  void SetButton(TMouseButton Value) { FButton = Value; }
  // Pixels from a line a click still hits it.
  int ClickTolerance() const { return FClickTolerance; }
  void SetClickTolerance(int Value) { FClickTolerance = Value; }
  // The user may draw new lines.
  bool EnableDraw() const { return FEnableDraw; }
  void SetEnableDraw(bool Value) { FEnableDraw = Value; }
  // The user may select lines (off drops the selection).
  bool EnableSelect() const { return FEnableSelect; }
  void SetEnableSelect(bool Value);
  // The lines; setting copies a collection.
  TDrawLines* Lines() const { return FLines.get(); }
  void SetLines(TDrawLines* Value) { FLines->Assign(Value); }
  // A line just drawn becomes the selected one.
  bool SelectNewLines() const { return FSelectNewLines; }
  void SetSelectNewLines(bool Value) { FSelectNewLines = Value; }
  // After and during a drag, a new line, a selection, and the selecting hook.
  TNotifyEvent OnDraggedLine;
  TNotifyEvent OnDragLine;
  TNotifyEvent OnNewLine;
  TNotifyEvent OnSelect;
  TDrawLineSelecting OnSelecting;

  // The selected line; nil none.
  TDrawLine* Selected = nullptr;
  // Between axis values and chart pixels (the series' axes, else the chart's).
  TPoint ValueToScreen(TFloatPair P) const;
  TFloatPair ScreenToValue(TPoint P) const;
  // The line under a pixel.
  TDrawLine* Clicked(int X, int Y) { return ClickedTolerance(X, Y, FClickTolerance); }
  TDrawLine* ClickedTolerance(int X, int Y, int Tolerance);
  // The line whose part (0 the line, 1 start, 2 end) is under a pixel.
  TDrawLine* LineAt(int X, int Y, int Part) { return LineAtTolerance(X, Y, FClickTolerance, Part); }
  TDrawLine* LineAtTolerance(int X, int Y, int Tolerance, int Part);
  // Draws a line in a style between two pixels.
  void DrawLineShape(TPoint From, TPoint To, TDrawLineStyle Style);

private:
  void DrawRubberLine(TDrawLine* Line);
  void StartDrag(TDrawLine* Line, int X, int Y);
  bool CheckHover(int X, int Y);

  TMouseButton FButton = mbLeft;
  int FClickTolerance = 0;
  bool FEnableDraw = true;
  bool FEnableSelect = true;
  std::unique_ptr<TDrawLines> FLines;
  bool FSelectNewLines = true;
  bool FDrawing = false;
  bool FDragged = false;
  TPoint FLast;
  int FPart = 0;
  TPoint FFrom;
  TPoint FTo;
};

// ============================================================================
// Drag marks, drag point

// Lets the user drag a series' marks to new places (kept as custom positions).
class TDragMarksTool : public TGrafCustomToolSeries {
  ZV_CLASS(TDragMarksTool)
public:
  explicit TDragMarksTool(TComponent* AOwner = nullptr);
  std::string EditorFormClassName() const override { return "TDragMarksToolEditor"; }
  // Grabs a mark (of the series, else of any series, topmost first) and moves it.
  void HandleMouseEvent(int Kind, TMouseButton Button, TShiftState Shift, int X, int Y) override;
  // "Drag Marks".
  std::string ToolTypeName() const override;

  // The mark being dragged: its series and point (-1 none).
  TChartSeries* GrabbedSeries() const { return FSeries2; }
  int GrabbedIndex() const { return FIndex; }

private:
  bool GrabMarkOf(TChartSeries* S, int X, int Y);
  bool SeriesMarkHit(TChartSeries* S, int X, int Y);
  TChartSeries* FSeries2 = nullptr;
  int FIndex = -1;
  TPoint FLast;
};

// Which values a dragged point changes.
enum TDragPointStyle : int { dsX, dsY, dsBoth };
const TEnumInfo& DragPointStyleEnumInfo();
class TDragPointTool;
// A point was dragged.
using TDragPointToolEvent = std::function<void(TDragPointTool* Sender, int Index)>;

// Lets the user drag a series' points, changing their values.
class TDragPointTool : public TGrafCustomToolSeries {
  ZV_CLASS(TDragPointTool)
public:
  explicit TDragPointTool(TComponent* AOwner = nullptr);
  std::string EditorFormClassName() const override { return "TDragPointToolEdit"; }
  // Grabs the series' point under the mouse and moves it.
  void HandleMouseEvent(int Kind, TMouseButton Button, TShiftState Shift, int X, int Y) override;
  // "Drag Point".
  std::string ToolTypeName() const override { return "Drag Point"; }
  // Which values a drag changes.
  TDragPointStyle DragStyle() const { return FDragStyle; }
  void SetDragStyle(TDragPointStyle Value) { FDragStyle = Value; }
  // Each move of a point.
  TDragPointToolEvent OnDragPoint;
  // The point being dragged (-1 none).
  int DraggedIndex() const { return FIndex; }

private:
  TDragPointStyle FDragStyle = dsBoth;
  int FIndex = -1;
};

// ============================================================================
// Axis arrows and axis scroll

// Which ends of the axis get an arrow.
enum TAxisArrowToolPosition : int { aaStart, aaEnd, aaBoth };
const TEnumInfo& AxisArrowToolPositionEnumInfo();
class TAxisArrowTool;
// A click on an arrow (at the axis' start, or its end).
using TAxisArrowClickEvent = std::function<void(TAxisArrowTool* Sender, bool AtStart)>;

// Arrows at an axis's ends that scroll it when clicked.
class TAxisArrowTool : public TGrafCustomToolAxis {
  ZV_CLASS(TAxisArrowTool)
public:
  explicit TAxisArrowTool(TComponent* AOwner = nullptr);
  std::string EditorFormClassName() const override { return "TAxisArrowToolEditor"; }
  // Draws the arrows after the chart.
  void HandleChartEvent(int Code) override;
  // A click on an arrow scrolls the axis.
  void HandleMouseEvent(int Kind, TMouseButton Button, TShiftState Shift, int X, int Y) override;
  // "Axis Arrows".
  std::string ToolTypeName() const override;

  // Which ends get an arrow.
  TAxisArrowToolPosition Position() const { return FPosition; }
  void SetPosition(TAxisArrowToolPosition Value);
  // The arrow's head width and length, pixels.
  int HeadWidth() const { return FHeadWidth; }
  void SetHeadWidth(int Value) { ChangeInteger(FHeadWidth, Value); }
  int Length() const { return FLength; }
  void SetLength(int Value) { ChangeInteger(FLength, Value); }
  // Clicks scroll the other way.
  bool ScrollInverted() const { return FScrollInverted; }
  void SetScrollInverted(bool Value) { FScrollInverted = Value; }
  // How far a click scrolls, percent of the axis' range.
  int ScrollPercent() const { return FScrollPercent; }
  void SetScrollPercent(int Value) { FScrollPercent = Value; }
  // The arrow's body width, percent of its head's.
  int SizePercent() const { return FSizePercent; }
  void SetSizePercent(int Value) { ChangeInteger(FSizePercent, Value); }
  // A click on an arrow.
  TAxisArrowClickEvent OnClick;

  // Which arrow a pixel lies on: 0 the start's, 1 the end's, -1 none.
  int ClickedArrow(int X, int Y);
  // Scrolls the axis (and its twin) by Delta axis values.
  void ScrollBy(double Delta);
  // The axis on the other side that scrolls with it (left with right, top with bottom).
  TChartAxis* PairedAxis(TChartAxis* Axis);

private:
  void DrawArrow(int P, int Len, int Z);
  TAxisArrowToolPosition FPosition = aaBoth;
  int FHeadWidth = 8;
  int FLength = 16;
  bool FScrollInverted = false;
  int FScrollPercent = 10;
  int FSizePercent = 50;
};

// Scrolls an axis when the user drags along it.
class TAxisScrollTool : public TGrafCustomToolAxis {
  ZV_CLASS(TAxisScrollTool)
public:
  explicit TAxisScrollTool(TComponent* AOwner = nullptr) : TGrafCustomToolAxis(AOwner) {}
  // A drag along the axis scrolls it.
  void HandleMouseEvent(int Kind, TMouseButton Button, TShiftState Shift, int X, int Y) override;
  // "Axis Scroll".
  std::string ToolTypeName() const override;
  // Drags scroll the other way.
  bool ScrollInverted() const { return FScrollInverted; }
  void SetScrollInverted(bool Value) { FScrollInverted = Value; }
  // The visible axis (the tool's, or any without one) a pixel lies on; nil none.
  TChartAxis* AxisUnderMouse(int X, int Y);

private:
  static void ScrollAxis(TChartAxis* Axis, int Delta);
  bool FScrollInverted = false;
  TChartAxis* FDragged = nullptr;
  TPoint FLast;
};

// ============================================================================
// Rotate

// What a drag changes: rotation and elevation, or one of them.
enum TRotateToolStyles : int { rsAll, rsRotation, rsElevation };
const TEnumInfo& RotateToolStylesEnumInfo();

// The next rotation (wrapped into 0..360) and elevation (270..360 unless the
// canvas turns all round) of a drag.
double NextRotationAngle(bool FullRotation, double Delta, double Current);
double NextElevationAngle(bool FullRotation, double Delta, double Current);
// An angle brought into 0..360.
double WrapAngle360(double A);

// Turns and raises a 3D chart as the mouse drags.
class TRotateTool : public TGrafCustomTool {
  ZV_CLASS(TRotateTool)
public:
  explicit TRotateTool(TComponent* AOwner = nullptr);
  std::string EditorFormClassName() const override { return "TRotateToolEditor"; }
  // Turns the chart as the mouse drags (with a visible pen, only the outline
  // moves until the button is let go).
  void HandleMouseEvent(int Kind, TMouseButton Button, TShiftState Shift, int X, int Y) override;
  // "Rotate".
  std::string ToolTypeName() const override;

  // The button that drags.
  TMouseButton Button() const { return FButton; }
  void SetButton(TMouseButton Value) { FButton = Value; }
  // Drags turn the other way.
  bool Inverted() const { return FInverted; }
  void SetInverted(bool Value) { FInverted = Value; }
  // What a drag changes.
  TRotateToolStyles Style() const { return FStyle; }
  void SetStyle(TRotateToolStyles Value) { FStyle = Value; }
  // The view was turned.
  TNotifyEvent OnRotate;
  // The chart's box in XOR, shown while dragging.
  void DrawOutline();

private:
  void RotateByMouse(int X, int Y);
  TMouseButton FButton = mbLeft;
  bool FInverted = false;
  TRotateToolStyles FStyle = rsAll;
  bool FRotating = false;
  TPoint FLast;
  bool FFirstMove = true;
  bool FSavedRepaint = true;
};

// ============================================================================
// Chart image and series clip

// A picture drawn over a series' extent, or over the axes' when no series
// is set.
class TChartImageTool : public TGrafCustomToolSeries {
  ZV_CLASS(TChartImageTool)
public:
  explicit TChartImageTool(TComponent* AOwner = nullptr);
  ~TChartImageTool() override;
  std::string EditorFormClassName() const override { return "TChartImageToolEditor"; }
  // Draws the picture before the series, at the back of the chart.
  void HandleChartEvent(int Code) override;
  // "Image".
  std::string ToolTypeName() const override;
  // The series whose extent the picture covers; repaints.
  void SetSeries(TChartSeries* Value) override;
  // The picture; setting copies one.
  TPicture* Picture() const { return FPicture.get(); }
  void SetPicture(const TPicture* Value);
  // The rectangle the picture is stretched over.
  TRect TargetRect();

private:
  std::unique_ptr<TPicture> FPicture;
};

// Clips a series' drawing to the rectangle of its axes.
class TClipSeriesTool : public TGrafCustomToolSeries {
  ZV_CLASS(TClipSeriesTool)
public:
  explicit TClipSeriesTool(TComponent* AOwner = nullptr) : TGrafCustomToolSeries(AOwner) {}
  ~TClipSeriesTool() override;
  // "Clip Series".
  std::string ToolTypeName() const override;
  // Hooks into the series' drawing (and lets go of the old one's).
  void SetSeries(TChartSeries* Value) override;

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

private:
  void Unhook();
  void SeriesBeforeDraw(TObject* Sender);
  void SeriesAfterDraw(TObject* Sender);
  // The series' own handlers, called from ours and given back on release.
  TNotifyEvent FOldBefore;
  TNotifyEvent FOldAfter;
  bool FClipped = false;
};

// ============================================================================
// Series animation

// One run, runs over and over, or runs back and forth.
enum TSeriesAnimationLoop : int { salNo, salOneWay, salCircular };
const TEnumInfo& SeriesAnimationLoopEnumInfo();
class TSeriesAnimationTool;
// Each step of a run.
using TSeriesAnimationStep = std::function<void(TSeriesAnimationTool* Sender, int Step)>;

// Replays a series' drawing in steps (from its minimum, or in loops).
class TSeriesAnimationTool : public TGrafCustomToolSeries {
  ZV_CLASS(TSeriesAnimationTool)
public:
  explicit TSeriesAnimationTool(TComponent* AOwner = nullptr);
  ~TSeriesAnimationTool() override;
  std::string EditorFormClassName() const override { return "TSeriesAnimToolEditor"; }
  // "Series Animation".
  std::string ToolTypeName() const override;
  // Runs the animation (until it ends or StopAnimation); the values come back after.
  virtual void Execute();
  // The same, also ending at the first frame after which GoOn answers false
  // (the window that started it closing, say).
  void ExecuteWhile(const std::function<bool()>& GoOn);

  // Points grown together (0: all at once).
  int DrawEvery() const { return FDrawEvery; }
  void SetDrawEvery(int Value) { FDrawEvery = Value; }
  // How runs repeat.
  TSeriesAnimationLoop Loop() const { return FLoop; }
  void SetLoop(TSeriesAnimationLoop Value) { FLoop = Value; }
  // The points grow from the series' minimum (else from StartValue).
  bool StartAtMin() const { return FStartAtMin; }
  void SetStartAtMin(bool Value) { FStartAtMin = Value; }
  double StartValue() const { return FStartValue; }
  void SetStartValue(double Value) { FStartValue = Value; }
  // Steps of one run.
  int Steps() const { return FSteps; }
  void SetSteps(int Value) { FSteps = Value; }
  TSeriesAnimationStep OnStep;

  // Whether a run is under way; StopAnimation ends it.
  bool IsAnimating() const { return !FStopped; }
  void StopAnimation() { FStopped = true; }
  // Messages processed between frames; tests replace it.
  static std::function<void()> ProcessMessagesHook;

  // Another series, leaving the chart or being disabled ends a run.
  void SetSeries(TChartSeries* Value) override;
  void SetParentChart(TCustomAxisPanel* Value) override;
  void SetActive(bool Value) override;

private:
  struct TRun;
  bool AnimateOnce(TRun& Run, bool Forward);
  bool Redraw(TRun& Run);
  // The real values back; with Show the chart is drawn with them at once.
  void RestoreValues(TRun& Run, bool Show = true);
  // The one way a run lets go of its series: its own values and its updates
  // back, and the run ends at its next frame.
  void EndRun();

  int FDrawEvery = 0;
  TSeriesAnimationLoop FLoop = salNo;
  bool FStartAtMin = true;
  double FStartValue = 0;
  int FSteps = 100;
  bool FStopped = true;
  TRun* FRun = nullptr;
};
