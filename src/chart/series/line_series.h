// The standard line family of the chart library: the line and point series
// bases (segments, stairs, 3D ribbons, pointers, stacking, hit tests, legend
// symbols), the area fill, the concrete line, horizontal line, point and
// area series, and the fast line series that draws long curves with as
// little work per point as possible.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "chart/core/engine_axis_panel.h"

// Stacking of series of one class family on a chart.
enum TCustomSeriesStack : int { cssNone, cssOverlap, cssStack, cssStack100 };
// Its names, for streaming and the editor (and MultiAreaEnumInfo's below).
const TEnumInfo& CustomSeriesStackEnumInfo();

// Stacking of area series, a view of TCustomSeriesStack.
enum TMultiArea : int { maNone, maStacked, maStacked100 };
const TEnumInfo& MultiAreaEnumInfo();

class TCustomSeries;

// A click on a point's pointer: the point and the pixel.
using TSeriesClickPointerEvent = std::function<void(TCustomSeries* Sender, int ValueIndex, int X, int Y)>;
// The pointer shape of one point (per-point shapes).
using TOnGetPointerStyle = std::function<TSeriesPointerStyle(TChartSeries* Sender, int ValueIndex)>;

// A series whose pen is its line pen.
class TCustomLineSeries : public TChartSeries {
  ZV_CLASS(TCustomLineSeries)
public:
  explicit TCustomLineSeries(TComponent* AOwner);
  // The line's pen (the element's pen); setting copies a pen.
  TChartPen* LinePen() const { return Pen(); }
  void SetLinePen(TChartPen* Value) { SetPen(Value); }
};

// Points joined by lines (or not), with a pointer at each point and an
// optional area fill below the line.
class TCustomSeries : public TCustomLineSeries {
  ZV_CLASS(TCustomSeries)
public:
  explicit TCustomSeries(TComponent* AOwner);
  ~TCustomSeries() override;

  // ---- New virtual operations, in slot order ----
  // Distance that marks keep from their point (axis margins).
  virtual int MarkOffset();
  // Whether a click at (X, Y) lies on point Index's pointer drawn at (PX, PY).
  virtual bool PointerHit(int Index, int PX, int PY, int X, int Y);
  // The area's gradient.
  virtual TGrafGradient* GetGradient() { return FGradient.get(); }
  // Percent the chart shows through the area fill.
  virtual int GetTransparency() { return FTransparency; }
  virtual void SetTransparency(int Value);
  // Hook before a point's pointer is hit-tested (per-point pointer sizes).
  virtual void PreparePointer(int) {}
  // The pixel where the point's area fill ends.
  virtual int AreaBottomPixel(int Index);
  // Draws point Index's pointer at a pixel in its colour (types draw their own markers).
  virtual void PaintPointer(int X, int Y, int Index, TColor Color);

  // ---- Overrides ----
  // Copies the line, area, pointer, stacking, outline and shadow settings,
  // then the series'.
  void Assign(TPersistent* Source) override;
  // The line series' editor form.
  std::string EditorFormClassName() const override { return "TCustomSeriesEditor"; }
  // The pointer follows the series onto its chart.
  void SetParentChart(TCustomAxisPanel* Value) override;
  // Room for half a pointer, a wide or stepped line, and the marks beside the
  // outermost points.
  void GetHorizMargins(int& Left, int& Right) override;
  void GetVertMargins(int& Top, int& Bottom) override;
  // Stacked series share the depth slot of the series before them.
  void AssignZOrder() override;
  // The shadow pass, the outline pass, then the line itself.
  void DrawVisiblePoints() override;
  // A short line, the pointer, or a filled box, as the series draws.
  void PaintLegendSymbol(int Row, const TRect& R) override;
  // Marks at the series' front depth, lifted by the callout.
  void DrawPointMark(int Index, const std::string& Text, TSeriesMarkPosition& Position) override;
  // The segment from the previous point (a line, stairs or a 3D ribbon), the
  // area below it and the pointers; a null point breaks the line.
  void DrawPoint(int Index) override;
  // The extremes with stacking: the column sums, or 0..100 for cssStack100.
  double LargestX() override;
  double LargestY() override;
  double SmallestX() override;
  double SmallestY() override;

protected:
  // A stacked point's pixel sits on the sum of the series before it.
  int PointXPixelAt(int Index) override;
  int PointYPixelAt(int Index) override;

public:
  // The point whose pointer, pixel, segment (ClickableLine) or area lies under
  // the pixel; a pointer hit fires OnClickPointer.
  int IndexAtPoint(int X, int Y) override;

  // ---- Properties ----
  // The area fill's brush, and its style alone (AreaBrush).
  TChartBrush* AreaChartBrush() const { return FAreaBrush.get(); }
  void SetAreaChartBrush(TChartBrush* Value) { FAreaBrush->Assign(Value); }
  TBrushStyle AreaBrush() const { return FAreaBrush->Style(); }
  void SetAreaBrush(TBrushStyle Value) { FAreaBrush->SetStyle(Value); }
  // A fixed colour of the area; clDefault: each point's colour.
  TColor AreaColor() const { return FAreaColor; }
  void SetAreaColor(TColor Value) { ChangeColor(FAreaColor, Value); }
  // The outline of the area.
  TChartPen* AreaLinesPen() const { return FAreaLinesPen.get(); }
  void SetAreaLinesPen(TChartPen* Value) { FAreaLinesPen->Assign(Value); }
  // Clicks on the line's segments count as clicks on its points.
  bool ClickableLine() const { return FClickableLine; }
  void SetClickableLine(bool Value) { FClickableLine = Value; }
  // Each segment takes the colour of its end point.
  bool ColorEachLine() const { return FColorEachLine; }
  void SetColorEachLine(bool Value) { ChangeBool(FColorEachLine, Value); }
  // Darker sides of 3D ribbons and stair risers.
  bool Dark3D() const { return FDark3D; }
  void SetDark3D(bool Value) { ChangeBool(FDark3D, Value); }
  // The band below the line is filled.
  bool DrawArea() const { return FDrawArea; }
  void SetDrawArea(bool Value) { ChangeBool(FDrawArea, Value); }
  // The points are joined by lines.
  bool DrawLine() const { return FDrawLine; }
  void SetDrawLine(bool Value) { ChangeBool(FDrawLine, Value); }
  // Stairs go up first, then across.
  bool InvertedStairs() const { return FInvertedStairs; }
  void SetInvertedStairs(bool Value) { ChangeBool(FInvertedStairs, Value); }
  // Pixels of a 3D line's height (a solid band); 0: a thin ribbon.
  int LineHeight() const { return FLineHeight; }
  void SetLineHeight(int Value) { ChangeInteger(FLineHeight, Value); }
  // The style of the 3D ribbons' faces.
  TBrushStyle LineBrush() const { return Brush()->Style(); }
  void SetLineBrush(TBrushStyle Value) { Brush()->SetStyle(Value); }
  // A wider line drawn under the line (hidden by default).
  TChartHiddenPen* OutLine() const { return FOutLine.get(); }
  void SetOutLine(TChartPen* Value) { FOutLine->Assign(Value); }
  // The marker at each point.
  TSeriesPointer* Pointer() const { return FPointer.get(); }
  void SetPointer(TSeriesPointer* Value) { FPointer->Assign(Value); }
  // A shadow copy of the whole line, drawn first.
  TGrafShadow* Shadow() const { return FShadow.get(); }
  void SetShadow(TGrafShadow* Value) { FShadow->Assign(Value); }
  // How the series stacks with the others of its class on the chart.
  TCustomSeriesStack Stacked() const { return FStacked; }
  // Sets every series of the chart of which this one is an instance.
  void SetStacked(TCustomSeriesStack Value);
  // Steps instead of slanted segments.
  bool Stairs() const { return FStairs; }
  void SetStairs(bool Value) { ChangeBool(FStairs, Value); }
  // The area's gradient fill (when visible).
  TGrafGradient* Gradient() const { return FGradient.get(); }
  void SetGradient(TGrafGradient* Value) { FGradient->Assign(Value); }
  // Percent the chart shows through the area (the pointer, for point series).
  int Transparency() { return GetTransparency(); }

  // A click on a pointer, and the per-point pointer shape.
  TSeriesClickPointerEvent OnClickPointer;
  TOnGetPointerStyle OnGetPointerStyle;

  // ---- Helpers of the drawing ----
  // The area's colour beside a point of colour Color.
  TColor AreaColorFor(TColor Color) const;
  // Sum of the values at Index of the compatible series before this one
  // (with All: of all of them), only those of the sign of this one's value.
  double StackedSumAt(int Index, bool All);
  // The pixel of Value stacked on the series before this one (percent of the
  // column total for cssStack100).
  int StackedPixel(int Index, double Value);
  // The pixel of the line from PrevIndex to Index at XValue (in the logarithm
  // on a logarithmic axis): where a line enters the plot from its edge.
  int InterpolatedYPixel(int PrevIndex, double XValue, int Index);
  // The canvas' pen and brush for the line in Color.
  void PrepareLinePen(TCanvas3D* Canvas, TColor Color);
  // Whether (X, Y) lies on the segment (or stair, or 3D ribbon) from the
  // previous point.
  bool SegmentHit(int PX, int PY, int PrevPX, int PrevPY, int X, int Y);

  // Drawing state of the current pass.
  int PrevX = 0;
  int PrevY = 0;
  int PrevBottom = 0;
  int CurBottom = 0;
  TColor PrevColor = clNone;
  double DepthSlope = 1;

protected:
  // The pointer to draw: the OnGetPointerStyle answer, else the pointer's.
  TSeriesPointerStyle PointerStyleAt(int Index);
  void DrawSegment(int Index, int X, int Y, TColor Color, bool Last, bool Pointers);
  void DrawAreaSegment(int X, int Y, TColor FillColor, bool Last);
  void DrawLegendLine(TColor Color, const TRect& R);
  bool DrawPointersOnly();
  void WidenMargins(bool Horizontal, int& A, int& B);
  bool IsStacked() const { return FStacked == cssStack || FStacked == cssStack100; }

  // Backing of the line, area and pointer properties above; pens, brushes,
  // pointer, shadow and gradient are owned.
  std::unique_ptr<TChartBrush> FAreaBrush;
  TColor FAreaColor = clDefault;
  std::unique_ptr<TChartPen> FAreaLinesPen;
  bool FClickableLine = true;
  bool FColorEachLine = true;
  bool FDark3D = true;
  bool FDrawArea = false;
  bool FDrawLine = false;
  bool FInvertedStairs = false;
  int FLineHeight = 0;
  std::unique_ptr<TChartHiddenPen> FOutLine;
  std::unique_ptr<TSeriesPointer> FPointer;
  std::unique_ptr<TGrafShadow> FShadow;
  TCustomSeriesStack FStacked = cssNone;
  bool FStairs = false;
  int FTransparency = 0;
  std::unique_ptr<TGrafGradient> FGradient;
  int FPrevIndex = -1;
};

// Points joined by lines (or stairs), a ribbon in 3D.
class TLineSeries : public TCustomSeries {
  ZV_CLASS(TLineSeries)
public:
  // Lines without pointers.
  explicit TLineSeries(TComponent* AOwner = nullptr);
  // The line settings; DrawLine on, the area off.
  void Assign(TPersistent* Source) override;
  // The gallery's variants: stairs, points, height, hollow, colours, marks ...
  void EnumGalleryStyles(const std::function<void(const std::string&)>& Proc) override;
  // The legend symbol in the line's pen and ribbon brush.
  void AdjustLegendCanvas(int Row, TColor& BackColor, TBrushStyle& BrushStyle) override;
  void ApplyGalleryStyle(TChartSeries* Series, int Index) override;
};

// A line series with X as the main values, running up the chart.
class THorizLineSeries : public TLineSeries {
  ZV_CLASS(THorizLineSeries)
public:
  explicit THorizLineSeries(TComponent* AOwner = nullptr);
  // Marks beside the point, on the side away from the baseline.
  void DrawPointMark(int Index, const std::string& Text, TSeriesMarkPosition& Position) override;
  // The widest visible mark.
  int MarkOffset() override;
};

// Points only, drawn with their pointer shape.
class TPointSeries : public TCustomSeries {
  ZV_CLASS(TPointSeries)
public:
  // Pointers without lines.
  explicit TPointSeries(TComponent* AOwner = nullptr);
  // The series' settings, then the point defaults again.
  void Assign(TPersistent* Source) override;
  // The pointer's editor form.
  std::string EditorFormClassName() const override { return "TSeriesPointerEditor"; }
  // The gallery's variants: colours, marks, hollow, and the pointer shapes.
  void EnumGalleryStyles(const std::function<void(const std::string&)>& Proc) override;
  // On: the pointer takes each point's colour.
  void SetColorEachPoint(bool Value) override;
  void ApplyGalleryStyle(TChartSeries* Series, int Index) override;
  // The pointer's transparency.
  int GetTransparency() override { return FPointer->Transparency(); }
  void SetTransparency(int Value) override { FPointer->SetTransparency(Value); }
  // Pointers sized for a gallery miniature.
  void SetupGalleryPreview(bool Enabled) override;
  // The gallery offers the pointer shapes as sub-styles.
  virtual bool OffersPointerStyles() { return true; }

protected:
  // Pointers on, no line, no area, points not clickable as a line.
  void ApplyPointDefaults();
};

// A line with the area below it filled, down to the axis or to YOrigin.
class TAreaSeries : public TCustomSeries {
  ZV_CLASS(TAreaSeries)
public:
  // The area filled, without pointers.
  explicit TAreaSeries(TComponent* AOwner = nullptr);
  // The line and area settings; the origin from another area series.
  void Assign(TPersistent* Source) override;
  std::string EditorFormClassName() const override { return "TAreaSeriesEditor"; }
  // The gallery's variants: stairs, marks, colours, hollow, stacked, points, gradient.
  void EnumGalleryStyles(const std::function<void(const std::string&)>& Proc) override;
  // A box in the area's fill (or gradient).
  void PaintLegendSymbol(int Row, const TRect& R) override;
  // The area's colours, lines pen and brush style.
  void AdjustLegendCanvas(int Row, TColor& BackColor, TBrushStyle& BrushStyle) override;
  void ApplyGalleryStyle(TChartSeries* Series, int Index) override;
  // The extremes take in YOrigin when the fill ends there.
  double LargestX() override;
  double LargestY() override;
  double SmallestX() override;
  double SmallestY() override;
  // Stacked areas draw their lower layers first.
  bool DrawForwardAt(int Index) override;
  // With UseYOrigin the fill ends at YOrigin; else as for any line series
  // (the series stacked below, or the axis' edge).
  int AreaBottomPixel(int Index) override;
  // The miniature shows the gradient.
  void SetupGalleryPreview(bool Enabled) override;

  // Stacking of area series (a view of Stacked).
  TMultiArea MultiArea() const;
  void SetMultiArea(TMultiArea Value);
  // The fill ends at YOrigin instead of the axis' edge.
  bool UseYOrigin() const { return FUseYOrigin; }
  void SetUseYOrigin(bool Value) { ChangeBool(FUseYOrigin, Value); }
  // The value the fill ends at with UseYOrigin.
  double YOrigin() const { return FYOrigin; }
  void SetYOrigin(double Value) { ChangeDouble(FYOrigin, Value); }

protected:
  // Backing of UseYOrigin and YOrigin.
  bool FUseYOrigin = false;
  double FYOrigin = 0;
};

// The area series turned: values along the horizontal axis.
class THorizAreaSeries : public TAreaSeries {
  ZV_CLASS(THorizAreaSeries)
public:
  explicit THorizAreaSeries(TComponent* AOwner = nullptr);
  // Marks right of the point.
  void DrawPointMark(int Index, const std::string& Text, TSeriesMarkPosition& Position) override;
  // Ten sample points.
  int DefaultSampleCount() override { return 10; }
};

// A polyline through many points: one pen per pass, no pointers or
// per-point colours, points sharing a pixel skipped.
class TFastLineSeries : public TCustomLineSeries {
  ZV_CLASS(TFastLineSeries)
public:
  explicit TFastLineSeries(TComponent* AOwner = nullptr);
  // The fast line's switches, then the series' settings.
  void Assign(TPersistent* Source) override;
  std::string EditorFormClassName() const override { return "TFastLineSeriesEditor"; }
  // The line's colour and the series colour stay one (either setter sets both).
  void SetPen(TChartPen* Value) override;
  // Room for half the line's width.
  void GetHorizMargins(int& Left, int& Right) override;
  void GetVertMargins(int& Top, int& Bottom) override;
  // The gallery's variants: marks, dotted, stairs.
  void EnumGalleryStyles(const std::function<void(const std::string&)>& Proc) override;
  // One pass with one pen over the visible points, points sharing a pixel
  // skipped; a repaint of unchanged points on unchanged axes replays the last pass.
  void DrawVisiblePoints() override;
  // A line across the symbol's box.
  void PaintLegendSymbol(int Row, const TRect& R) override;
  // Marks lifted by the callout.
  void DrawPointMark(int Index, const std::string& Text, TSeriesMarkPosition& Position) override;
  // The segment to one point (the drawing's step, and a point added without
  // AutoRepaint).
  void DrawPoint(int Index) override;
  // Without AutoRepaint, draws the new segment at once instead of repainting.
  void PointAdded(TChartSeries* Sender, int Index) override;
  // The legend line in the line's pen.
  void AdjustLegendCanvas(int Row, TColor& BackColor, TBrushStyle& BrushStyle) override;
  void SetSeriesColor(TColor Value) override;
  void ApplyGalleryStyle(TChartSeries* Series, int Index) override;
  // The point at the pixel, or the first of the segment through it.
  int IndexAtPoint(int X, int Y) override;

  // Adding a point repaints the chart (off: only the new segment is drawn).
  bool AutoRepaint() const { return FAutoRepaint; }
  void SetAutoRepaint(bool Value) { FAutoRepaint = Value; }
  // Off: of the points in one pixel column only the first is drawn.
  bool DrawAllPoints() const { return FDrawAllPoints; }
  void SetDrawAllPoints(bool Value) { ChangeBool(FDrawAllPoints, Value); }
  // Null points are drawn like any (off: they break the line).
  bool IgnoreNulls() const { return FIgnoreNulls; }
  void SetIgnoreNulls(bool Value) { ChangeBool(FIgnoreNulls, Value); }
  // Stairs go up first, then across.
  bool InvertedStairs() const { return FInvertedStairs; }
  void SetInvertedStairs(bool Value) { ChangeBool(FInvertedStairs, Value); }
  // Steps instead of slanted segments.
  bool Stairs() const { return FStairs; }
  void SetStairs(bool Value) { ChangeBool(FStairs, Value); }

  // The pen of the line on the chart canvas, brush clear, transparent background.
  void PreparePen();

  // The pixel the line last reached.
  int PrevX = 0;
  int PrevY = 0;

private:
  void PointPixels(int Index, int& X, int& Y);
  void MovePenTo(int X, int Y);
  void LineTo(int X, int Y);
  // The pass over First..Last when it may draw straight runs of a pixel
  // column as their covering span (same picture, fewer lines).
  void DrawRunsColumnwise(int First, int Last);

  bool FAutoRepaint = true;
  bool FDrawAllPoints = true;
  bool FIgnoreNulls = true;
  bool FInvertedStairs = false;
  bool FStairs = false;
  bool FPass3D = false;
  std::vector<int> FRows;  // pixel rows of one column's points (work space)
  // The pen's moves in the last pass by columns and what they were made
  // from: points, pen start and both axes' mappings as they were then. A
  // repaint of the same points on the same axes (a plot's window uncovered,
  // another series changed) draws them again without a pass over the points.
  struct TPenMove {
    // Pixels; Line: drawn to (false: moved to).
    int X, Y;
    bool Line;
  };
  struct TColumnsDrawn {
    // Valid once a pass ran; its points, pen start and end, counts, change counts and mappings.
    bool Valid = false;
    int First = 0, Last = 0, StartX = 0, StartY = 0, EndX = 0, EndY = 0, XCount = 0, YCount = 0;
    unsigned long long XChanges = 0, YChanges = 0;
    bool HasH = false, HasV = false;
    TChartAxis::TPixelMapping H, V;
    std::vector<TPenMove> Moves;
  };
  TColumnsDrawn FDrawn;
  // The key of a pass by columns over First..Last as things are now (Moves left empty).
  TColumnsDrawn ColumnsKey(int First, int Last) const;
};

// Registers the standard series types (line, bar, horizontal bar, area,
// point, pie, fast line, horizontal line and area) for streaming and on the
// gallery's "Standard" page, once.
void RegisterStandardSeries();
// The same (the name the series library's start-up calls).
void RegisterStandardSeriesClasses();
