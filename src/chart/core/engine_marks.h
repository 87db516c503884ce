// The marks beside a series' points, the pointer drawn at them and the
// callouts.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "chart/core/attributes.h"
#include "chart/core/canvas.h"
#include "chart/core/engine_base.h"
#include "chart/core/shapes.h"
#include "platform/rtl/stringlist.h"

// What a mark shows: the point's value, its percentage of the total, its
// label, label and percentage or value, the series' legend text, the
// percentage with the total, label with both, the X value, or X and Y.
enum TSeriesMarksStyle : int {
  smsValue,
  smsPercent,
  smsLabel,
  smsLabelPercent,
  smsLabelValue,
  smsLegend,
  smsPercentTotal,
  smsLabelPercentTotal,
  smsXValue,
  smsXY
};
// Names and values of the marks' styles for the property system.
const TEnumInfo& SeriesMarksStyleEnumInfo();

// Where one mark is drawn: its box and the arrow from the point to it;
// Custom when the user placed it.
class TSeriesMarkPosition : public TObject {
public:
  std::string ClassName() const override { return "TSeriesMarkPosition"; }
  // Chart pixels the arrow starts at (the point) and ends at (the mark).
  TPoint ArrowFrom;
  // With a custom place: the arrow still starts at the point as drawn.
  bool ArrowFix = false;
  TPoint ArrowTo;
  // The user moved the mark there; it keeps its place on later paints.
  bool Custom = false;
  // The box: its left-top corner and size, in pixels.
  int Height = 0;
  TPoint LeftTop;
  int Width = 0;

  // Arrow start, arrow end, left-top, height and width.
  void CopyPositionFrom(const TSeriesMarkPosition& Other);
  // The mark's box.
  TRect ToRect() const { return Bounds(LeftTop.X, LeftTop.Y, Width, Height); }
};

// Stored mark positions by point index; entries may be empty.
class TSeriesMarksPositions : public TObject {
public:
  std::string ClassName() const override { return "TSeriesMarksPositions"; }
  // Entries held (up to the last point that had its mark placed).
  int Count() const { return static_cast<int>(FItems.size()); }
  // None beyond the list or for an empty entry.
  TSeriesMarkPosition* PositionAt(int Index) const;
  // The entry at Index, created (padding the list) when missing.
  TSeriesMarkPosition* EnsureAt(int Index);
  // Keeps Position as the place the user gave point Index's mark.
  void StoreCustom(int Index, const TSeriesMarkPosition& Position);
  // Whether any mark has a place of the user's (then it is streamed).
  bool HasCustom() const;
  // Stored positions move with the points: appended, deleted, swapped, cleared.
  void Append(std::unique_ptr<TSeriesMarkPosition> Position) { FItems.push_back(std::move(Position)); }
  void Delete(int Index);
  void DeleteRange(int Index, int Number);
  void Exchange(int A, int B);
  void Clear() { FItems.clear(); }

private:
  std::vector<std::unique_ptr<TSeriesMarkPosition>> FItems;
};

// The look and text of one point's mark.
class TMarksItem : public TGrafCustomShape {
  ZV_CLASS(TMarksItem)
public:
  explicit TMarksItem(TCustomGrafPanel* Panel = nullptr);
  ~TMarksItem() override;
  // Created on first use; its changes repaint the chart.
  TStringList* Text();
  // Whether the point has a text of its own instead of the series' mark text.
  bool HasText() const { return FText && FText->Count() > 0; }
  void SetText(TStringList* Value);

private:
  std::unique_ptr<TStringList> FText;
};

// Per-point overrides of the marks' look, made on first use (see ItemAt).
class TMarksItems : public TObject {
public:
  // Owned by Marks.
  explicit TMarksItems(TSeriesMarks* Marks) : FMarks(Marks) {}
  std::string ClassName() const override { return "TMarksItems"; }
  // Items made so far (up to the last point given one).
  int Count() const { return static_cast<int>(FItems.size()); }
  // The item of a point, created (padding the list) on first access.
  TMarksItem* ItemAt(int Index);
  // The item of a point, or nil when it has none (nothing is created).
  TMarksItem* Peek(int Index) const;
  // Frees all items and repaints the chart.
  void Clear();
  // Items move with their points: deleted, swapped.
  void Delete(int Index);
  void Exchange(int A, int B);
  // The items came from a stream: clearing the marks keeps them.
  bool ItemsLoaded = false;

private:
  friend class TSeriesMarks;
  TSeriesMarks* FMarks;
  std::vector<std::unique_ptr<TMarksItem>> FItems;
};

// The small colour square inside a mark.
class TSeriesMarksSymbol : public TGrafCustomShape {
  ZV_CLASS(TSeriesMarksSymbol)
public:
  explicit TSeriesMarksSymbol(TCustomGrafPanel* Panel = nullptr);
  // A symbol's shadow is one pixel.
  void SetShadowDefaults(TGrafShadow* AShadow) override;
  // Whether there is anything to draw.
  bool IsPaintable() const { return Visible() && !Transparent(); }
};

// The shape of a point's symbol.
enum TSeriesPointerStyle : int {
  psRectangle,
  psCircle,
  psTriangle,
  psDownTriangle,
  psCross,
  psDiagCross,
  psStar,
  psDiamond,
  psSmallDot,
  psNothing,
  psLeftTriangle,
  psRightTriangle
};
// The end of a callout's arrow: none (the pointer shape is drawn at the
// point instead), two lines, or a filled triangle.
enum TArrowHeadStyle : int { ahNone, ahLine, ahSolid };
// The names of the two enums above, for streaming and the editor.
const TEnumInfo& SeriesPointerStyleEnumInfo();
const TEnumInfo& ArrowHeadStyleEnumInfo();

// The symbol a series draws at a point, flat or as a solid 3D body.
class TSeriesPointer : public TGrafCustomShapeBrushPen {
  ZV_CLASS(TSeriesPointer)
public:
  // Series: the series it draws for (nil: none).
  explicit TSeriesPointer(TChartSeries* Series = nullptr);
  ~TSeriesPointer() override;
  void Assign(TPersistent* Source) override;

  // Whether the pointer editor lets the user change the size.
  bool AllowChangeSize = true;
  // What counts as the default of these when the pointer is stored; series
  // that start their pointer otherwise set them.
  bool VisibleDefault = true;
  bool Draw3DDefault = true;
  bool InflateMarginsDefault = true;
  TSeriesPointerStyle StyleDefault = psRectangle;
  int HorizSizeDefault = 4;
  int VertSizeDefault = 4;
  // The sides of a 3D symbol are drawn darker than its front.
  bool Dark3D() const { return FDark3D; }
  void SetDark3D(bool Value);
  // In a 3D chart, the symbol is a solid body rather than flat.
  bool Draw3D() const { return FDraw3D; }
  void SetDraw3D(bool Value);
  // The gradient fills the whole symbol, not only its front face.
  bool FullGradient = false;
  // The symbol's gradient fill (when its gradient is visible).
  TGrafGradient* Gradient() const { return FGradient.get(); }
  void SetGradient(TCustomGrafGradient* Value) { FGradient->Assign(Value); }
  // Half the symbol's width (HorizSize) and height (VertSize), pixels.
  int HorizSize() const { return FHorizSize; }
  void SetHorizSize(int Value);
  // The axes leave room for half a symbol beyond the outermost points.
  bool InflateMargins() const { return FInflateMargins; }
  void SetInflateMargins(bool Value);
  // The series the pointer draws for.
  TChartSeries* Series() const { return FSeries; }
  // The shape drawn at each point.
  TSeriesPointerStyle Style() const { return FStyle; }
  void SetStyle(TSeriesPointerStyle Value);
  // Percent the chart shows through the symbol (0: opaque).
  TGrafTransparency Transparency() const { return FTransparency; }
  void SetTransparency(TGrafTransparency Value);
  int VertSize() const { return FVertSize; }
  void SetVertSize(int Value);

  // Raises ChartException for sizes of 0 or less.
  static void ValidateSize(int Value);
  // The sizes stored without a check or a repaint (streaming, series setup).
  void StoreHorizSize(int Value) { FHorizSize = Value; }
  void StoreVertSize(int Value) { FVertSize = Value; }
  // The symbol's fill colour; clDefault: the point's colour.
  TColor BrushColor() const;
  void SetBrushColor(TColor Value);
  // Widens a series' margins to hold half a visible symbol (with InflateMargins).
  void WidenHorizMargins(int& Left, int& Right) const;
  void WidenVertMargins(int& Top, int& Bottom) const;
  // Sets the canvas' pen and brush for a symbol of the point colour Color.
  void SetupCanvas(TCanvas3D* Canvas, TColor Color);
  // The same on the chart's canvas with the pointer's own fill colour.
  void ApplyOwnColor();
  // Draws a symbol of Style centred at pixel (X, Y), half sizes HorizSize by
  // VertSize, solid when Is3D and Draw3D; psNothing draws nothing.
  void DrawShapeAt(TCanvas3D* Canvas, bool Is3D, int X, int Y, int HorizSize, int VertSize, TColor Color,
                   TSeriesPointerStyle Style);
  // The same on the chart's canvas at the pointer's sizes, in the chart's view.
  void DrawStyled(int X, int Y, TSeriesPointerStyle Style, TColor Color);
  // The pointer's own style and fill at a pixel.
  void DrawAtXY(int X, int Y) { DrawStyled(X, Y, FStyle, BrushColor()); }
  void DrawAtPoint(TPoint P) { DrawAtXY(P.X, P.Y); }

protected:
  // Repaints the series (or the panel, with no series); the series' canvas
  // and 3D view (nil and false without a chart); the series' depths (0 without).
  void PointerChanged();
  TCanvas3D* ChartCanvas() const;
  bool ChartIs3D() const;
  void DepthsOf(int& StartZ, int& MiddleZ, int& EndZ) const;

  // Backing of the pointer's properties above; FSeries may be nil.
  bool FDark3D = true;
  bool FDraw3D = true;
  std::unique_ptr<TGrafGradient> FGradient;
  int FHorizSize = 4;
  bool FInflateMargins = true;
  TChartSeries* FSeries;
  TSeriesPointerStyle FStyle = psRectangle;
  TGrafTransparency FTransparency = 0;
  int FVertSize = 4;
};

// A pointer with an arrow from one point to another.
class TCallout : public TSeriesPointer {
  ZV_CLASS(TCallout)
public:
  explicit TCallout(TChartSeries* Series = nullptr);
  // Copies the arrow, its head and distance, then the pointer's settings.
  void Assign(TPersistent* Source) override;

  // The arrow's line (white by default).
  TChartPen* Arrow() const { return FArrow.get(); }
  void SetArrow(TChartPen* Value) { FArrow->Assign(Value); }
  // The arrow's end, and its size in pixels.
  TArrowHeadStyle ArrowHead() const { return FArrowHead; }
  void SetArrowHead(TArrowHeadStyle Value);
  int ArrowHeadSize() const { return FArrowHeadSize; }
  void SetArrowHeadSize(int Value);
  // Pixels between the point and where the arrow starts.
  int Distance() const { return FDistance; }
  void SetDistance(int Value);

  // Draws the arrow from From to To at depth Z and, without a head, the
  // pointer shape at From; Color is the point's.
  void PaintArrow(TColor Color, TPoint From, int Z, TPoint To);

protected:
  // Backing of the callout's properties above.
  std::unique_ptr<TWhitePen> FArrow;
  TArrowHeadStyle FArrowHead = ahNone;
  int FArrowHeadSize = 8;
  int FDistance = 0;
};

// The line from a point to its mark, with its length.
class TMarksCallout : public TCallout {
  ZV_CLASS(TMarksCallout)
public:
  // Hidden by default: marks show a plain line unless the callout is shown.
  explicit TMarksCallout(TChartSeries* Series = nullptr);
  void Assign(TPersistent* Source) override;
  // Pixels from the point to its mark.
  int Length() const { return FLength; }
  void SetLength(int Value);
  // What counts as the default of Length when the callout is stored.
  int LengthDefault = 8;
  // Lifts a mark's box and arrow end by the length and distance.
  void ExtendToCalloutLength(TSeriesMarkPosition& Position) const;

private:
  int FLength = 8;
};

// The marks' gradient, whose defaults differ from a plain gradient's.
class TSeriesMarksGradient : public TGrafGradient {
  ZV_CLASS(TSeriesMarksGradient)
public:
  explicit TSeriesMarksGradient(TNotifyEvent OnChange = {});
};

// The labelled boxes beside a series' points: style of the text, which
// points get one, their positions and the rule that keeps them apart.
class TSeriesMarks : public TGrafCustomShape {
  ZV_CLASS(TSeriesMarks)
public:
  explicit TSeriesMarks(TChartSeries* Series = nullptr);
  ~TSeriesMarks() override;
  // Copies every setting of other marks, items and symbol included.
  void Assign(TPersistent* Source) override;
  // Streams the per-point items.
  void DefineProperties(TFiler* Filer) override;
  // Marks start with a grey shadow of one pixel.
  void SetShadowDefaults(TGrafShadow* AShadow) override;
  // Whether the marks count as shown by default when stored; series that
  // start with their marks shown set it.
  bool VisibleDefault = false;

  // Degrees the marks' boxes and texts are turned, counter-clockwise.
  int Angle() const { return FAngle; }
  void SetAngle(int Value);
  // Created on first use.
  TMarksCallout* Callout();
  bool HasCallout() const { return FCallout != nullptr; }
  // Nil frees it; anything else is copied into it.
  void SetCallout(TMarksCallout* Value);
  // The line from the point to its mark, and its length in pixels (the callout's).
  TChartPen* Arrow() { return Callout()->Arrow(); }
  void SetArrow(TChartPen* Value) { Callout()->SetArrow(Value); }
  int ArrowLength() { return Callout()->Length(); }
  void SetArrowLength(int Value) { Callout()->SetLength(Value); }
  // The boxes' fill colour.
  TColor BackColor() const { return Color(); }
  void SetBackColor(TColor Value) { SetColor(Value); }
  // Marks are cut at the chart's plotting area rather than drawn across walls
  // and axes.
  bool Clip() const { return FClip; }
  void SetClip(bool Value);
  // Every n-th point gets a mark (1: all).
  int DrawEvery() const { return FDrawEvery; }
  void SetDrawEvery(int Value);
  // Per-point looks and texts.
  TMarksItems* Items() const { return FItems.get(); }
  // What each mark shows.
  TSeriesMarksStyle Style() const { return FStyle; }
  void SetStyle(TSeriesMarksStyle Value);
  // The parts of a mark's text (label, value, percentage) go on lines of their own.
  bool MultiLine() const { return FMultiLine; }
  void SetMultiLine(bool Value);
  // The series whose points the marks label.
  TChartSeries* Series() const { return FSeries; }
  // Where each mark was last drawn, and the places the user gave.
  TSeriesMarksPositions* Positions() const { return FPositions.get(); }
  // Created on first use.
  TSeriesMarksSymbol* Symbol();
  // Whether a symbol was made; setting nil frees it, anything else is copied.
  bool HasSymbol() const { return FSymbol != nullptr; }
  void SetSymbol(TSeriesMarksSymbol* Value);
  // The depth the marks are drawn at in a 3D chart (set by the series as it draws).
  int ZPosition = 0;

  // Draws point Index's mark with its arrow at Position (or the place the
  // user gave it); Color is the point's.
  void PaintMarkAt(int Index, TColor Color, TSeriesMarkPosition& Position, const std::string& Text);
  // The point's item when the index lies inside the items list, else the marks.
  TGrafCustomShape* ItemOfPoint(int Index);
  // Replaces Position by the user's place for the mark, or keeps it as the
  // mark's last place.
  void ApplyCustomPosition(int Index, TSeriesMarkPosition& Position);
  // Lifts the mark by the callout's length.
  void ApplyCalloutLength(TSeriesMarkPosition& Position);
  // Moves the mark of point Current off the marks of points First .. Current - 1.
  void AvoidOverlap(int First, int Current, TSeriesMarkPosition& Position);
  // The point whose mark lies under chart pixel (X, Y), the topmost; -1 none.
  int MarkAtPoint(int X, int Y);
  // Pixels of the widest line of point Index's mark text.
  int WidestLineWidth(int Index);
  // Where a mark's left-top goes on a flat canvas in a 3D view: moved as far as
  // the projection moves its point.
  TPoint FlattenPosition(TPoint ArrowTo, TPoint LeftTop);
  // Every mark goes back to the place its series computes.
  void ClearCustomPositions();
  // Frees the stored positions, and the items unless they were loaded.
  void Clear();
  // Attaches the marks and all their parts to the chart they draw on.
  void SetParent(TCustomGrafPanel* Chart);
  // The chart the marks draw on.
  TCustomAxisPanel* ParentChart() const;

protected:
  std::unique_ptr<TGrafGradient> CreateGradient() override;

private:
  TRect OverlapRect(const TSeriesMarkPosition& P);
  void WriteItems(TStream* Stream);
  void ReadItems(TStream* Stream);

  int FAngle = 0;
  std::unique_ptr<TMarksCallout> FCallout;
  bool FClip = false;
  int FDrawEvery = 1;
  std::unique_ptr<TMarksItems> FItems;
  TSeriesMarksStyle FStyle = smsLabel;
  bool FMultiLine = false;
  TChartSeries* FSeries;
  std::unique_ptr<TSeriesMarksPositions> FPositions;
  std::unique_ptr<TSeriesMarksSymbol> FSymbol;
};
