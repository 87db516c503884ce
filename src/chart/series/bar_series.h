// Bar series: the shared layout of the bar series of a chart (bar widths,
// side-by-side positions, stack groups, stacked starts), and the vertical
// and horizontal bar series that draw the bars in their shapes.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "chart/core/engine_axis_panel.h"
#include "chart/core/utilities.h"

// How the bar series of one chart share a category:
// mbNone: overlapping; mbSide: side by side; mbStacked, mbStacked100: stacked
// per stack group (scaled to 100 percent); mbSideAll: every point its own
// slot; mbSelfStack: one series' points stacked in one column.
enum TMultiBar : int { mbNone, mbSide, mbStacked, mbStacked100, mbSideAll, mbSelfStack };
const TEnumInfo& MultiBarEnumInfo();

// The shape each bar is drawn in.
enum TBarStyle : int {
  bsRectangle,
  bsPyramid,
  bsInvPyramid,
  bsCilinder,
  bsEllipse,
  bsArrow,
  bsRectGradient,
  bsCone,
  bsBevel,
  bsSlantCube,
  bsDiamond,
  bsInvArrow,
  bsInvCone
};
const TEnumInfo& BarStyleEnumInfo();

class TCustomBarSeries;
// Lets the program give one bar another shape.
using TGetBarStyleEvent = std::function<void(TCustomBarSeries* Sender, int ValueIndex, TBarStyle& TheBarStyle)>;

// The bar fill gradient; Relative scales each bar's end colour by its value.
class TBarSeriesGradient : public TCustomGrafGradient {
  ZV_CLASS(TBarSeriesGradient)
public:
  explicit TBarSeriesGradient(TNotifyEvent OnChange = {});
  // Copies Relative, then the gradient.
  void Assign(TPersistent* Source) override;
  // Each bar's end colour is scaled by its value between the start colour and
  // the bar's colour.
  bool Relative() const { return FRelative; }
  void SetRelative(bool Value);
  // Stored against these: a bar gradient starts shown, across the bars.
  bool VisibleDefault = true;
  TGradientDirection DirectionDefault = gdTopBottom;

private:
  bool FRelative = false;
};

// Points as bars from an origin (or the bars stacked below) to their values,
// in category slots shared with the chart's other bar series.
class TCustomBarSeries : public TChartSeries {
  ZV_CLASS(TCustomBarSeries)
public:
  explicit TCustomBarSeries(TComponent* AOwner);
  ~TCustomBarSeries() override;

  // ---- New virtual operations ----
  // Size of a mark across the bar's value direction.
  virtual int MarksLineHeight(int) { return 0; }
  // Whether a pixel lies on point Index's bar.
  virtual bool BarContainsPoint(int, TPoint) { return false; }
  // Whether the gallery lists the stacking variants.
  virtual bool OffersStackStyles() { return true; }
  // The value point Index's bar starts at: the stack below it (or, with All,
  // the whole column), the series' own earlier points, or YOrigin.
  virtual double StackedStart(int Index, bool All);
  // Draws one tick line across a bar at a value-axis pixel.
  virtual void PaintTickLine(int, TBarStyle) {}

  // ---- Overrides ----
  // Copies the bar settings, then the series'.
  void Assign(TPersistent* Source) override;
  // The bars' editor form.
  std::string EditorFormClassName() const override { return "TBarSeriesEditor"; }
  // A bar series joining a chart takes MultiBar and SideMargins from the first
  // bar series there.
  void SetParentChart(TCustomAxisPanel* Value) override;
  // Before each paint: the series' slot among the chart's bar series and the
  // number of category slots.
  void PrepareChartDraw() override;
  // Every point for mbSelfStack, the page's point when paging one a page.
  void FindVisibleRange() override;
  // Bars of one chart share the first bar series' depth slot.
  void AssignZOrder() override;
  // The slot narrowed to DepthPercent, centred.
  void PlaceInDepth() override;
  // The gallery's variants: colours, shapes, gradient and the stacking modes.
  void EnumGalleryStyles(const std::function<void(const std::string&)>& Proc) override;
  // A box in the bars' brush.
  void PaintLegendSymbol(int Row, const TRect& R) override;
  // The legend's symbol in the bars' pen, brush style and colour (the chart's where the brush has none).
  void AdjustLegendCanvas(int Row, TColor& BackColor, TBrushStyle& BrushStyle) override;
  // A gallery variant by its index among EnumGalleryStyles; a stacking one adds a second series.
  void ApplyGalleryStyle(TChartSeries* Series, int Index) override;
  // The first visible bar containing the pixel.
  int IndexAtPoint(int X, int Y) override;
  // Gradient bars for a gallery miniature.
  void SetupGalleryPreview(bool Enabled) override;
  // As many sample points as the chart's other bar series have (else 6).
  int DefaultSampleCount() override;
  // Sample points by index, unless another bar series has X values of its own.
  void GenerateRandomPoints(int Count, bool MainValuesOnly) override;

  // ---- Properties ----
  // Bar width from the category axis' range instead of the point count.
  bool AutoBarSize() const { return FAutoBarSize; }
  void SetAutoBarSize(bool Value) { ChangeBool(FAutoBarSize, Value); }
  // Marks of vertical bars move off marks they would overlap.
  bool AutoMarkPosition() const { return FAutoMarkPosition; }
  void SetAutoMarkPosition(bool Value) { ChangeBool(FAutoMarkPosition, Value); }
  // The bars' shape.
  TBarStyle BarStyle() const { return FBarStyle; }
  void SetBarStyle(TBarStyle Value);
  // Percent of the category slot the bars of one category fill.
  int BarWidthPercent() const { return FBarWidthPercent; }
  void SetBarWidthPercent(int Value) { ChangeInteger(FBarWidthPercent, Value); }
  // Width of the bevel frame of bsBevel bars.
  int BevelSize() const { return FBevelSize; }
  void SetBevelSize(int Value) { ChangeInteger(FBevelSize, Value); }
  // Darker sides of 3D bars.
  bool Dark3D() const { return FDark3D; }
  void SetDark3D(bool Value) { ChangeBool(FDark3D, Value); }
  // Percent of the series' depth slot the bars use (0: all of it).
  int DepthPercent() const { return FDepthPercent; }
  void SetDepthPercent(int Value) { ChangeInteger(FDepthPercent, Value); }
  // The fill of bsRectGradient bars.
  TBarSeriesGradient* Gradient() const { return FGradient.get(); }
  void SetGradient(TBarSeriesGradient* Value) { FGradient->Assign(Value); }
  // How the chart's bar series share a category; setting sets every bar series of the chart.
  TMultiBar MultiBar() const { return FMultiBar; }
  void SetMultiBar(TMultiBar Value);
  // Shifts each bar along the category axis, percent of its width.
  int OffsetPercent() const { return FOffsetPercent; }
  void SetOffsetPercent(int Value) { ChangeInteger(FOffsetPercent, Value); }
  // Half an empty slot before the first and after the last category (for
  // every bar series of the chart).
  bool SideMargins() const { return FSideMargins; }
  void SetSideMargins(bool Value);
  // Stacked series stack only with series of the same group; groups stand
  // side by side.
  int StackGroup() const { return FStackGroup; }
  void SetStackGroup(int Value) { ChangeInteger(FStackGroup, Value); }
  // Lines across the bars at the value axis' ticks (hidden by default).
  TChartHiddenPen* TickLines() const { return FTickLines.get(); }
  void SetTickLines(TChartPen* Value) { FTickLines->Assign(Value); }
  // Bars start at YOrigin (else at the axis' edge).
  bool UseYOrigin() const { return FUseYOrigin; }
  void SetUseYOrigin(bool Value) { ChangeBool(FUseYOrigin, Value); }
  // The value bars start at.
  double YOrigin() const { return FYOrigin; }
  void SetYOrigin(double Value) { ChangeDouble(FYOrigin, Value); }
  // The bars' fill and outline (the element's brush and pen).
  TChartBrush* BarBrush() const { return Brush(); }
  void SetBarBrush(TChartBrush* Value) { Brush()->Assign(Value); }
  TChartPen* BarPen() const { return Pen(); }
  void SetBarPen(TChartPen* Value) { SetPen(Value); }
  // A fixed bar width in pixels; 0: computed.
  int CustomBarWidth() const { return FCustomBarSize; }
  void SetCustomBarWidth(int Value) { ChangeInteger(FCustomBarSize, Value); }
  // Percent the chart shows through the bars.
  int Transparency() const { return FTransparency; }
  void SetTransparency(int Value) { ChangeInteger(FTransparency, Value); }
  // The size of a cone's top, percent (cones end in a point).
  int ConeTopPercent() const { return 0; }
  // Per-bar shape.
  TGetBarStyleEvent OnGetBarStyle;

  // ---- Layout ----
  // MultiBar and SideMargins from the first compatible series, or (ToAll) to all of them.
  void SyncMultiBar(bool ToAll);
  // BarWidthPixels from the category axis, the slots and the side-by-side count.
  void ComputeBarWidth();
  // The room the bars of one category take beyond their centre.
  int GroupMargin() const;
  // Widens the category axis' margins by GroupMargin.
  void WidenCategoryMargins(int& A, int& B);
  // A position moved by OffsetPercent.
  int ApplyOffset(int Position) const;
  // The values at Index of the series of this one's stack group before it
  // (All: all of them), of this point's sign only.
  double StackGroupSum(int Index, bool All);
  // False for a 100 % stack whose category adds up to 0: such a bar is not drawn.
  bool HasStackTotal(int Index);
  // The value-axis pixel a bar starts at; DefaultPixel: the axis' edge.
  int BarStartPixel(int Index, int DefaultPixel);
  // The value axis' extremes with stacking and the origin taken in.
  double StackedLargest(double Value);
  double StackedSmallest(double Value);
  // BarStyle, or what OnGetBarStyle makes of it.
  TBarStyle BarStyleAt(int Index);
  // The value end of a bar along the value axis.
  int BarValuePixel(int Index);

  // ---- Drawing ----
  // The canvas' pen and brush for a bar of that colour.
  void PrepareBarCanvas(TColor Color);
  // A flat bar (a line, or an outline in the fill colour, when too thin for its pen).
  void PaintBarRect(int Left, int Top, int Right, int Bottom);
  // The gradient's end colour for a bar (scaled when Relative).
  void SetGradientColors(int Index);
  // A bsRectGradient bar's fill.
  void PaintGradientBar(int Index, const TRect& R);
  // The bevel frame of CurrentBarRect (2D and oblique views).
  void PaintBevel();
  // Starts blending over CurrentBarRect for Transparency.
  std::unique_ptr<TGrafBlend> BeginBarBlending();
  // Tick lines across a bar between two value-axis pixels.
  void PaintTickLines(int From, int To, TBarStyle Style);
  // Pixels a mark takes beyond its bar (0 with marks hidden).
  int MarksExtent(int Index);

  // The layout of the last PrepareChartDraw: bar positions per category,
  // category slots, this series' position among them (1-based), the points of
  // the bar series before it, and the bar width in pixels.
  int SideBySideCount = 0;
  int SlotPointCount = 0;
  int SidePosition = 1;
  int PointsBefore = 0;
  int BarWidthPixels = 0;
  // The bar being drawn: its rectangle and colour.
  TRect CurrentBarRect;
  TColor CurrentBarColor = clDefault;

protected:
  // Whether the bars stack (plain or to 100 %).
  bool IsStacking() const { return FMultiBar == mbStacked || FMultiBar == mbStacked100; }
  // The axis the categories run along.
  TChartAxis* CategoryAxis() const { return FVertical ? FHorizAxisInUse : FVertAxisInUse; }
  int CategoryPixelOf(double Value) { return FVertical ? HorizPixelOf(Value) : VertPixelOf(Value); }
  // Left (top) edge of a bar along the category axis.
  int CategoryEdgePixel(int Index);
  double CategoryValueAt(int Index) { return ValueAt(FOtherList, Index); }
  int ListIndexOfSeries() const;
  double CategoryLargest(double Base);
  double CategorySmallest(double Base);
  // Draws one point: colour, rectangle, blending, shape.
  void DrawBar(int Index);
  virtual void ComputeBarRect(int Index) = 0;
  virtual void PaintShape(int Index, int A, int B) = 0;

  // Backing of the bar properties above; gradient and tick lines are owned.
  bool FAutoBarSize = false;
  bool FAutoMarkPosition = true;
  TBarStyle FBarStyle = bsRectangle;
  int FBarWidthPercent = 70;
  int FBevelSize = 1;
  bool FDark3D = true;
  int FDepthPercent = 100;
  std::unique_ptr<TBarSeriesGradient> FGradient;
  TMultiBar FMultiBar = mbSide;
  int FOffsetPercent = 0;
  bool FSideMargins = true;
  int FStackGroup = 0;
  std::unique_ptr<TChartHiddenPen> FTickLines;
  bool FUseYOrigin = true;
  double FYOrigin = 0;
  int FCustomBarSize = 0;
  int FTransparency = 0;
};

// Vertical bars.
class TBarSeries : public TCustomBarSeries {
  ZV_CLASS(TBarSeries)
public:
  explicit TBarSeries(TComponent* AOwner = nullptr);
  // Room for the bars of the outer categories and for the marks above them.
  void GetHorizMargins(int& Left, int& Right) override;
  void GetVertMargins(int& Top, int& Bottom) override;
  // Marks above the bar (below it for negative values), kept apart when
  // AutoMarkPosition.
  void DrawPointMark(int Index, const std::string& Text, TSeriesMarkPosition& Position) override;
  // One bar.
  void DrawPoint(int Index) override { DrawBar(Index); }
  // Not with mbSideAll (each series is then drawn whole); else as any series.
  bool SharesZOrder() override;
  // The extremes along the categories and with stacking.
  double LargestX() override { return CategoryLargest(TChartSeries::LargestX()); }
  double LargestY() override { return StackedLargest(TChartSeries::LargestY()); }
  double SmallestX() override { return CategorySmallest(TChartSeries::SmallestX()); }
  double SmallestY() override { return StackedSmallest(TChartSeries::SmallestY()); }

protected:
  // A bar's left edge and its value end.
  int PointXPixelAt(int Index) override { return CategoryEdgePixel(Index); }
  int PointYPixelAt(int Index) override { return BarValuePixel(Index); }

public:
  // The order of bars sharing a depth slot in 3D: stacked layers from the
  // origin outwards.
  bool DrawForwardAt(int Index) override;
  // The marks' font height.
  int MarksLineHeight(int Index) override;
  // Whether the pixel lies on the bar's shape.
  bool BarContainsPoint(int Index, TPoint P) override;
  // A tick line across CurrentBarRect at height Y.
  void PaintTickLine(int Y, TBarStyle Style) override;
  // Draws the bar's shape between two heights.
  virtual void PaintBarShape(int Index, int Top, int Bottom);
  // The pixel the bar starts at.
  int BarStartPixel(int Index);
  // Sets CurrentBarRect for a point.
  void ComputeBarRect(int Index) override;

protected:
  void PaintShape(int Index, int A, int B) override { PaintBarShape(Index, A, B); }
};

// Horizontal bars: values along the horizontal axis, categories up the chart.
class THorizBarSeries : public TCustomBarSeries {
  ZV_CLASS(THorizBarSeries)
public:
  explicit THorizBarSeries(TComponent* AOwner = nullptr);
  // Room for the marks right of the bars and for the outer categories.
  void GetHorizMargins(int& Left, int& Right) override;
  void GetVertMargins(int& Top, int& Bottom) override;
  // Marks right of the bar (left of it for negative values).
  void DrawPointMark(int Index, const std::string& Text, TSeriesMarkPosition& Position) override;
  // One bar.
  void DrawPoint(int Index) override { DrawBar(Index); }
  // The extremes with stacking and along the categories.
  double LargestX() override { return StackedLargest(TChartSeries::LargestX()); }
  double LargestY() override { return CategoryLargest(TChartSeries::LargestY()); }
  double SmallestX() override { return StackedSmallest(TChartSeries::SmallestX()); }
  double SmallestY() override { return CategorySmallest(TChartSeries::SmallestY()); }

protected:
  // A bar's value end and its top edge.
  int PointXPixelAt(int Index) override { return BarValuePixel(Index); }
  int PointYPixelAt(int Index) override { return CategoryEdgePixel(Index); }

public:
  // The order of bars sharing a depth slot in 3D: stacked layers from the
  // origin outwards.
  bool DrawForwardAt(int Index) override;
  // The mark's text width (the widest for -1).
  int MarksLineHeight(int Index) override;
  // Whether the pixel lies on the bar's shape.
  bool BarContainsPoint(int Index, TPoint P) override;
  // A tick line across CurrentBarRect at X.
  void PaintTickLine(int X, TBarStyle Style) override;
  // Draws the bar's shape between two horizontal pixels.
  virtual void PaintBarShape(int Index, int Left, int Right);
  // The pixel the bar starts at.
  int BarStartPixel(int Index);
  // A fixed bar height in pixels; 0: computed.
  int CustomBarHeight() const { return FCustomBarSize; }
  void SetCustomBarHeight(int Value) { ChangeInteger(FCustomBarSize, Value); }
  // Sets CurrentBarRect for a point.
  void ComputeBarRect(int Index) override;

protected:
  void PaintShape(int Index, int A, int B) override { PaintBarShape(Index, A, B); }
};
