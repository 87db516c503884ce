// The chart control: the axis panel with walls, titles and a legend, mouse
// clicks on chart parts, zooming by a dragged rectangle, panning and the
// wheel; and the registries of series, function and tool types, the series
// utilities (create, clone, change class) and the named colour palettes.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "chart/core/engine_axis_panel.h"

class TCustomChart;

// Raised for a refused legend setting (a first value below 0).
ZV_DECLARE_EXCEPTION(LegendException, Exception)

// ============================================================================
// Walls
// ============================================================================

// A wall of the chart's box (left, bottom, right, back): colour, pen,
// gradient, size (thickness in 3D) and transparency.
class TCustomChartWall : public TGrafCustomShape {
  ZV_CLASS(TCustomChartWall)
public:
  explicit TCustomChartWall(TCustomChart* Chart = nullptr);
  // Copies AutoHide, Dark3D and Size, then the shape's settings.
  void Assign(TPersistent* Source) override;

  // An auto-hidden wall is not painted (it still widens the floor beside it).
  bool AutoHide() const { return FAutoHide; }
  void SetAutoHide(bool Value);
  // The sides of a thick wall are shaded darker.
  bool Dark3D() const { return FDark3D; }
  void SetDark3D(bool Value);
  // The wall's thickness in pixels (3D).
  int Size() const { return FSize; }
  void SetSize(int Value);
  // The colour the wall was made with; Color is streamed only when it differs.
  TColor DefaultColor() const { return FDefaultColor; }
  // Sets the colour and records it as the default.
  void SetInitialColor(TColor Value);

  // Dark3D, with a brush that fills and has no picture.
  bool UsesDark3D() const;
  // The chart shows walls and this wall is visible and not auto-hidden.
  bool ShouldPaint() const;
  // The wall has a gradient and it is visible.
  bool GradientShown() const;
  // Projects the side wall's plane, starts blending, fills a gradient;
  // returns the blend to finish (nil for none).
  std::unique_ptr<TGrafBlend> PrepareWallFill(int X, int Bottom);
  // The chart the wall belongs to.
  TCustomChart* Chart() const;
  // Pen and brush on the canvas before a wall is drawn.
  void ApplyToCanvas();

protected:
  // Backing of the wall's properties above.
  bool FAutoHide = false;
  bool FDark3D = true;
  int FSize = 0;
  TColor FDefaultColor = clDefault;
};

// A side or floor wall.
class TChartWall : public TCustomChartWall {
  ZV_CLASS(TChartWall)
public:
  explicit TChartWall(TCustomChart* Chart = nullptr) : TCustomChartWall(Chart) {}
};

// The back wall, behind the series; in 2D it is the plot's background.
class TChartBackWall : public TChartWall {
  ZV_CLASS(TChartBackWall)
public:
  explicit TChartBackWall(TCustomChart* Chart = nullptr);
};

// The right wall, hidden by default.
class TChartRightWall : public TChartWall {
  ZV_CLASS(TChartRightWall)
public:
  explicit TChartRightWall(TCustomChart* Chart = nullptr);
};

// The four walls of a chart, streamed as one property.
class TChartWalls : public TPersistent {
  ZV_CLASS(TChartWalls)
public:
  explicit TChartWalls(TCustomChart* Chart = nullptr);
  ~TChartWalls() override;
  // Copies each wall from the other walls.
  void Assign(TPersistent* Source) override;

  // The four walls; the setters copy a wall's settings.
  TChartBackWall* Back() const { return FBack.get(); }
  TChartWall* Bottom() const { return FBottom.get(); }
  TChartWall* Left() const { return FLeft.get(); }
  TChartRightWall* Right() const { return FRight.get(); }
  void SetBack(TChartBackWall* Value) { FBack->Assign(Value); }
  void SetBottom(TChartWall* Value) { FBottom->Assign(Value); }
  void SetLeft(TChartWall* Value) { FLeft->Assign(Value); }
  void SetRight(TChartRightWall* Value) { FRight->Assign(Value); }
  // The chart's View3DWalls.
  bool Visible() const;
  void SetVisible(bool Value);
  // Sets the size of all four walls.
  void SetSize(int Value);
  // The chart the walls belong to.
  TCustomChart* Chart() const { return FChart; }

private:
  TCustomChart* FChart;
  std::unique_ptr<TChartBackWall> FBack;
  std::unique_ptr<TChartWall> FBottom;
  std::unique_ptr<TChartWall> FLeft;
  std::unique_ptr<TChartRightWall> FRight;
};

// ============================================================================
// Titles
// ============================================================================

// A shape that may be placed by the user: the base of titles and the legend.
class TGrafCustomShapePosition : public TGrafCustomShape {
  ZV_CLASS(TGrafCustomShapePosition)
public:
  explicit TGrafCustomShapePosition(TCustomGrafPanel* Panel = nullptr) : TGrafCustomShape(Panel) {}
  // The user (or code) placed the shape at Left, Top; the chart does not lay it out.
  bool CustomPosition() const { return FCustomPosition; }
  void SetCustomPosition(bool Value);
  // The CustomPosition left out when stored.
  bool DefaultCustom = false;
  // The shape's left-top corner in chart pixels; setting either makes the place custom.
  int Left() const { return ShapeBox.Left; }
  void SetLeft(int Value);
  int Top() const { return ShapeBox.Top; }
  void SetTop(int Value);

protected:
  // Set once Left or Top was given (the layout then keeps the place).
  bool FCustomPosition = false;
};

// A title above the chart (Title, SubTitle): lines of text in a shape.
class TChartTitle : public TGrafCustomShapePosition {
  ZV_CLASS(TChartTitle)
public:
  // Transparent, in a blue font.
  explicit TChartTitle(TCustomGrafPanel* Panel = nullptr);
  ~TChartTitle() override;
  // Copies text, alignment and frame fitting, then the shape's settings.
  void Assign(TPersistent* Source) override;

  // The frame fits the text's width (else it spans the chart).
  bool AdjustFrame() const { return FAdjustFrame; }
  void SetAdjustFrame(bool Value);
  // Where the lines sit: left, right or centred.
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment Value);
  // The lines drawn; no lines (or a hidden title) takes no room.
  TStringList* Text() const { return FText.get(); }
  void SetText(TStringList* Value);
  // The title sits at the top of the chart (false: at the bottom, a foot).
  bool OnTop() const { return FOnTop; }

  // Lays the title out, paints it and takes its room off the chart rectangle.
  void PaintTitle();
  // Whether chart pixel (X, Y) lies on the shown title (for clicks).
  bool ContainsPoint(int X, int Y) const;
  // Where the title was drawn.
  TRect ShapeRect() const { return ShapeBox; }

protected:
  // Backing of the title's properties above.
  bool FAdjustFrame = true;
  TAlignment FAlignment = taCenter;
  std::unique_ptr<TStringList> FText;
  bool FOnTop = true;
};

// A title below the chart (Foot, SubFoot).
class TChartFootTitle : public TChartTitle {
  ZV_CLASS(TChartFootTitle)
public:
  // At the bottom, in a red italic font.
  explicit TChartFootTitle(TCustomGrafPanel* Panel = nullptr);
};

// ============================================================================
// Legend
// ============================================================================

// The side of the chart the legend stands at.
enum TLegendAlignment : int { laLeft, laRight, laTop, laBottom };
// What the rows list: the series when there are several (or check boxes),
// else one series' values; the series; one series' values; each series'
// last value.
enum TLegendStyle : int { lsAuto, lsSeries, lsValues, lsLastValues };
// Check boxes switch series on and off one by one; radio buttons show one at a time.
enum TCheckBoxesStyle : int { cbsCheck, cbsRadio };
// The symbol left or right of the text.
enum TLegendSymbolPosition : int { spLeft, spRight };
// The symbol's width in percent of the text's width, or in pixels.
enum TLegendSymbolSize : int { lcsPercent, lcsPixels };
const TEnumInfo& LegendAlignmentEnumInfo();
const TEnumInfo& LegendStyleEnumInfo();
const TEnumInfo& CheckBoxesStyleEnumInfo();
const TEnumInfo& LegendSymbolPositionEnumInfo();
const TEnumInfo& LegendSymbolSizeEnumInfo();

class TCustomChartLegend;

// The legend's gradient, whose defaults differ from a plain gradient's.
class TChartLegendGradient : public TGrafGradient {
  ZV_CLASS(TChartLegendGradient)
public:
  explicit TChartLegendGradient(TNotifyEvent OnChange = {});
};

// After a row's symbol is drawn: the series, the point (or -1) and the symbol's rectangle.
using TLegendSymbolDrawEvent =
    std::function<void(TObject* Sender, TChartSeries* Series, int ValueIndex, const TRect& R)>;

// How a legend row's symbol is drawn: width (pixels or percent), position,
// squared, continuous, its own pen.
class TLegendSymbol : public TPersistent {
  ZV_CLASS(TLegendSymbol)
public:
  explicit TLegendSymbol(TCustomChartLegend* Legend = nullptr);
  ~TLegendSymbol() override;
  // Copies every setting.
  void Assign(TPersistent* Source) override;

  // The rows' symbols touch, one continuous bar.
  bool Continuous() const { return FContinuous; }
  void SetContinuous(bool Value);
  // Symbols are outlined with each series' own pen (else with Pen).
  bool DefaultPen() const { return FDefaultPen; }
  void SetDefaultPen(bool Value);
  // A gradient filling the symbols' boxes (when visible).
  TGrafGradient* Gradient() const { return FGradient.get(); }
  void SetGradient(TCustomGrafGradient* Value) { FGradient->Assign(Value); }
  // The outline used when DefaultPen is off.
  TChartPen* Pen() const { return FPen.get(); }
  void SetPen(TChartPen* Value) { FPen->Assign(Value); }
  // Left or right of the text.
  TLegendSymbolPosition Position() const { return FPosition; }
  void SetPosition(TLegendSymbolPosition Value);
  // Symbols as wide as a row is high.
  bool Squared() const { return FSquared; }
  void SetSquared(bool Value);
  // Whether symbols are drawn at all.
  bool Visible() const { return FVisible; }
  void SetVisible(bool Value);
  // The symbols' width, in WidthUnits.
  int Width() const { return FWidth; }
  void SetWidth(int Value);
  TLegendSymbolSize WidthUnits() const { return FWidthUnits; }
  void SetWidthUnits(TLegendSymbolSize Value);
  // After each symbol is drawn.
  TLegendSymbolDrawEvent OnDraw;
  // The legend's row height (installed by the legend).
  std::function<int()> ItemHeight;

  // The symbol's width in pixels for a legend W pixels wide; 0 when hidden.
  int EffectiveWidth(int W) const;
  // A plain box in R with the symbol's pen, filled with the gradient ending in Color.
  void PaintSymbolBox(TColor Color, const TRect& R);

private:
  void Changed();
  TCustomChartLegend* FLegend;
  bool FContinuous = false;
  bool FDefaultPen = true;
  std::unique_ptr<TGrafGradient> FGradient;
  std::unique_ptr<TChartPen> FPen;
  TLegendSymbolPosition FPosition = spLeft;
  bool FSquared = false;
  bool FVisible = true;
  int FWidth = 20;
  TLegendSymbolSize FWidthUnits = lcsPercent;
};

// One row of a legend whose rows are set by code (custom items).
class TLegendItem : public TPersistent {
  ZV_CLASS(TLegendItem)
public:
  explicit TLegendItem(TCustomChartLegend* Legend = nullptr) : FLegend(Legend) {}
  // Where the row's first text column was drawn: its alignment, left and top,
  // and the symbol's rectangle.
  unsigned Align = 0;
  int Left = 0;
  TRect SymbolRect;
  int Top = 0;
  // The row's first text column.
  const std::string& Text() const { return FText; }
  // A different text marks the legend's items as custom.
  void SetText(const std::string& Value);
  // The text without marking the items custom (the legend recording its rows).
  void StoreText(const std::string& Value) { FText = Value; }

private:
  TCustomChartLegend* FLegend;
  std::string FText;
};

// The rows of a custom legend; Custom says they replace the computed rows.
class TLegendItems : public TObject {
public:
  // Owned by Legend, which it reads for its chart.
  explicit TLegendItems(TCustomChartLegend* Legend) : FLegend(Legend) {}
  std::string ClassName() const override { return "TLegendItems"; }
  // Items recorded (one per row drawn).
  int Count() const { return static_cast<int>(FItems.size()); }
  // Grows the list up to the index and creates the item on first access.
  TLegendItem* ItemAt(int Index);
  // Frees every item; repaints the chart when they were Custom.
  void Clear();
  // A user changed an item's text: the recorded rows are reused as they are.
  bool Custom = false;

private:
  TCustomChartLegend* FLegend;
  std::vector<std::unique_ptr<TLegendItem>> FItems;
};

// The legend's own title above its rows.
class TLegendTitle : public TGrafShape {
  ZV_CLASS(TLegendTitle)
public:
  // Transparent, in a bold font.
  explicit TLegendTitle(TCustomGrafPanel* Panel = nullptr);
  // Copies text and alignment, then the shape's settings.
  void Assign(TPersistent* Source) override;
  // A silver shadow of two pixels.
  void SetShadowDefaults(TGrafShadow* AShadow) override;
  // The title's lines; none hides the title.
  TStringList* Text() const { return FText.get(); }
  void SetText(TStringList* Value);
  // Where the lines sit.
  TAlignment TextAlignment() const { return FTextAlignment; }
  void SetTextAlignment(TAlignment Value);
  // Pixels the title takes with its frame and shadow.
  int TotalWidth();
  int TotalHeight();
  // Writes the lines into R.
  void DrawText(const TRect& R);

private:
  std::unique_ptr<TStringList> FText;
  TAlignment FTextAlignment = taLeftJustify;
};

// Lets a tool change the room the legend takes (a scroll bar beside it).
using TLegendSizeHook = std::function<void(TCustomChartLegend* Legend, int& Size)>;

// The legend: which rows (series, values, last values), their layout in
// rows and columns, symbols, check boxes, and the room it takes from the plot.
class TCustomChartLegend : public TGrafCustomShapePosition {
  ZV_CLASS(TCustomChartLegend)
public:
  explicit TCustomChartLegend(TCustomChart* Chart = nullptr);
  ~TCustomChartLegend() override;
  // Copies every setting, then the place and the shape's.
  void Assign(TPersistent* Source) override;
  // Whether the legend counts as shown by default when stored; a legend
  // that starts hidden (a pie's other-slice legend) clears it.
  bool VisibleDefault = true;

  // The side of the chart the legend stands at.
  TLegendAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TLegendAlignment Value);
  // Series rows get a check box (or radio button) that shows and hides the series.
  bool CheckBoxes() const { return FCheckBoxes; }
  void SetCheckBoxes(bool Value);
  // Check boxes or radio buttons; radio leaves only the first active series on.
  TCheckBoxesStyle CheckBoxesStyle() const { return FCheckBoxesStyle; }
  void SetCheckBoxesStyle(TCheckBoxesStyle Value);
  // A values legend of a paged chart lists the current page's points only.
  bool CurrentPage() const { return FCurrentPage; }
  void SetCurrentPage(bool Value);
  // Lines between the rows (hidden by default).
  TChartHiddenPen* DividingLines() const { return FDividingLines.get(); }
  void SetDividingLines(TChartPen* Value) { FDividingLines->Assign(Value); }
  // The first row listed; below 0 raises LegendException.
  int FirstValue() const { return FFirstValue; }
  void SetFirstValue(int Value);
  // Each row's text in its series' (or point's) colour.
  bool FontSeriesColor() const { return FFontSeriesColor; }
  void SetFontSeriesColor(bool Value);
  // Pixels between a side legend and the chart; 0: 3 percent of the chart's width.
  int HorizMargin() const { return FHorizMargin; }
  void SetHorizMargin(int Value);
  // Rows in reverse order.
  bool Inverted() const { return FInverted; }
  void SetInverted(bool Value);
  // The rows of the last paint, with their places and texts.
  TLegendItems* Items() const { return FItems.get(); }
  // Where a custom-placed legend sits, percent of the chart's width (LeftPercent)
  // and of the plot's height (TopPos).
  int LeftPercent() const { return FLeftPercent; }
  void SetLeftPercent(int Value);
  // What the rows list.
  TLegendStyle LegendStyle() const { return FLegendStyle; }
  void SetLegendStyle(TLegendStyle Value);
  // The most rows of a legend at the top or the bottom.
  int MaxNumRows() const { return FMaxNumRows; }
  void SetMaxNumRows(int Value);
  // Whether a custom place is in pixels (Left, Top) or percent (LeftPercent, TopPercent).
  TGrafUnits PositionUnits() const { return FPositionUnits; }
  void SetPositionUnits(TGrafUnits Value);
  // The legend takes its room off the plot (else it is drawn over it).
  bool ResizeChart() const { return FResizeChart; }
  void SetResizeChart(bool Value);
  // The series a values legend lists; nil: chosen (see LegendSeries).
  TChartSeries* Series() const { return FSeries; }
  // How the rows' symbols are drawn.
  TLegendSymbol* Symbol() const { return FSymbol.get(); }
  void SetSymbol(TLegendSymbol* Value) { FSymbol->Assign(Value); }
  // What a value row's text shows.
  TLegendTextStyle TextStyle() const { return FTextStyle; }
  void SetTextStyle(TLegendTextStyle Value);
  // The legend's own title above its rows.
  TLegendTitle* Title() const { return FTitle.get(); }
  void SetTitle(TLegendTitle* Value) { FTitle->Assign(Value); }
  // Where the legend sits along its side of the chart, percent.
  int TopPos() const { return FTopPos; }
  void SetTopPos(int Value);
  int TopPercent() const { return FTopPercent; }
  void SetTopPercent(int Value);
  // Pixels between a top or bottom legend and the chart; 0: 4 percent of the
  // chart's height.
  int VertMargin() const { return FVertMargin; }
  void SetVertMargin(int Value);
  // Extra pixels of each row's height.
  int VertSpacing() const { return FVertSpacing; }
  void SetVertSpacing(int Value);
  // The symbol's width (Symbol's Width).
  int ColorWidth() const { return FSymbol->Width(); }
  void SetColorWidth(int Value) { FSymbol->SetWidth(Value); }

  // ---- Layout results of the last paint ----
  // The symbol's width in pixels, the last and the number of rows listed, and
  // whether the title was drawn.
  int SymbolWidth = 0;
  int LastRow = -1;
  int TotalRows = 0;
  bool TitleDrawn = false;
  // LegendStyle with lsAuto resolved.
  TLegendStyle ResolvedStyle = lsAuto;
  // A tool's say in the legend's size.
  TLegendSizeHook SizeHook;
  // The layout: columns and rows of items, and the widths of the two text
  // columns (measured unless AutoColumnWidths is off).
  int Columns = 0;
  int Rows = 0;
  bool AutoColumnWidths = true;
  int ColumnWidths[2] = {0, 0};

  // Lays the legend out at its side (or place), draws it and takes its room
  // off the chart area.
  void PaintLegend();
  // Visible, and with something to list (a check box, or an active series).
  bool IsShown() const;
  // LegendStyle, with lsAuto resolved for the chart now.
  TLegendStyle ResolveLegendStyle() const;
  // Check boxes are on and the rows list series.
  bool CheckBoxesShown() const;
  // A side legend: its rows one above the other.
  bool StacksVertically() const { return FAlignment == laLeft || FAlignment == laRight; }
  // The series whose values a values legend lists (borrowed; nil: the first
  // active one).
  void UseSeries(TChartSeries* Value);
  // The series a values legend lists: the one set, else the first active one
  // shown in legends.
  TChartSeries* LegendSeries() const;
  // A row's text as the style makes it (columns split by LegendColumnSeparator).
  std::string RowText(int Row);
  // A point's text in TextStyle, on one line.
  std::string ValueText(TChartSeries* Series, int Index);
  // The row under chart pixel (X, Y); -1 none.
  int RowAtPoint(int X, int Y);
  // A click on a row's check box: switches series on and off; false when the
  // legend shows no check boxes or Row is -1.
  bool HandleRowClick(int X, int Y, int Row);
  // Pixels per row: the font's height plus VertSpacing, room for a check box.
  int ItemHeight();
  // The top pixel of the first row, below the legend's title.
  int FirstRowTop();
  // The chart the legend belongs to.
  TCustomChart* Chart() const;

protected:
  std::unique_ptr<TGrafGradient> CreateGradient() override;
  // Layout steps of a paint: tells SizeHook of a size and returns it; splits
  // rows First..Last into their two column texts; sets the column widths
  // from them; with radio check boxes leaves only the first shown series active.
  int HookedSize(int Size);
  void BuildRowTexts(int First, int Last);
  void MeasureColumns();
  void KeepFirstActiveSeries();

  // Backing of the legend's properties above.
  TLegendAlignment FAlignment = laRight;
  bool FCheckBoxes = false;
  TCheckBoxesStyle FCheckBoxesStyle = cbsCheck;
  bool FCurrentPage = true;
  std::unique_ptr<TChartHiddenPen> FDividingLines;
  int FFirstValue = 0;
  bool FFontSeriesColor = false;
  int FHorizMargin = 0;
  bool FInverted = false;
  std::unique_ptr<TLegendItems> FItems;
  int FLeftPercent = 0;
  TLegendStyle FLegendStyle = lsAuto;
  int FMaxNumRows = 10;
  TGrafUnits FPositionUnits = muPixels;
  bool FResizeChart = true;
  TChartSeries* FSeries = nullptr;
  std::unique_ptr<TLegendSymbol> FSymbol;
  TLegendTextStyle FTextStyle = ltsLeftValue;
  std::unique_ptr<TLegendTitle> FTitle;
  int FTopPos = 10;
  int FTopPercent = 0;
  int FVertMargin = 0;
  int FVertSpacing = 0;

  // Row texts of the listed rows by row index, split into two columns.
  std::vector<std::array<std::string, 2>> FRowTexts;
  int FRowTextsFirst = 0;
  int FTextWidth = 0;
  int FCheckBoxX = 0;
  int FContentLeft = 0;
};

// The chart's legend, as the chart streams it.
class TChartLegend : public TCustomChartLegend {
  ZV_CLASS(TChartLegend)
public:
  explicit TChartLegend(TCustomChart* Chart = nullptr) : TCustomChartLegend(Chart) {}
};

// ============================================================================
// The chart control
// ============================================================================

// Kinds of chart parts under a point.
enum TChartClickedPartStyle {
  cpNone = 0,
  cpLegend = 1,
  cpAxis = 2,
  cpSeries = 3,
  cpTitle = 4,
  cpFoot = 5,
  cpChartRect = 6,
  cpSeriesMarks = 7,
  cpSubTitle = 8,
  cpSubFoot = 9
};

// What lies under a point of the chart (see FindPartAtPoint).
struct TChartClickedPart {
  // The kind of part (TChartClickedPartStyle), the point or row index (-1
  // none), and the series or axis hit.
  int Part = cpNone;
  int PointIndex = -1;
  TChartSeries* ASeries = nullptr;
  TChartAxis* AAxis = nullptr;
};

// The scale of one axis kept from before a zoom or pan.
struct TAxisSavedScale {
  // The axis' automatic flags and its ends.
  uint8_t Auto = 0;
  uint8_t AutoMin = 0;
  uint8_t AutoMax = 0;
  double Min = 0;
  double Max = 0;
};
// One per axis, in the axes list's order.
using TAllAxisSavedScales = std::vector<TAxisSavedScale>;

// Chart events: each axis move while panning (the range may be changed or the
// move refused); clicks on an axis, the background, the legend, a series'
// point and a title; and the legend's row places, rectangle and texts.
using TChartAllowScrollEvent = std::function<void(TChartAxis* Sender, double& AMin, double& AMax, bool& AllowScroll)>;
using TChartClickAxisEvent =
    std::function<void(TCustomChart* Sender, TChartAxis* Axis, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TChartClickEvent =
    std::function<void(TCustomChart* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TChartClickSeriesEvent = std::function<void(TCustomChart* Sender, TChartSeries* Series, int ValueIndex,
                                                  TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TChartClickTitleEvent = std::function<void(TCustomChart* Sender, TChartTitle* ATitle, TMouseButton Button,
                                                 TShiftState Shift, int X, int Y)>;
using TChartGetLegendPosEvent = std::function<void(TCustomChart* Sender, int Index, int& X, int& Y, int& XColor)>;
using TChartGetLegendRectEvent = std::function<void(TCustomChart* Sender, TRect& Rect)>;
using TChartGetLegendTextEvent =
    std::function<void(TCustomAxisPanel* Sender, TLegendStyle LegendStyle, int Index, std::string& LegendText)>;

// Global settings of the chart unit.
// The keys that must be held to pan (empty: none).
extern TShiftState PanningKeyShift;
// The mouse wheel scrolls the vertical axes (3 percent a step).
extern bool WheelScrollsAxes;
// The share of the way an animated zoom moves in each step (a third).
extern double AnimatedZoomFactor;
// Called with every chart created while designing (the chart editor's hook).
extern std::function<void(TCustomChart*)> ChartDesignHook;

// A chart: the axis panel with titles, walls and legend, zooming and
// panning by mouse, and the scales kept from before a zoom.
class TCustomChart : public TCustomAxisPanel {
  ZV_CLASS(TCustomChart)
public:
  explicit TCustomChart(TComponent* AOwner);
  ~TCustomChart() override;

  // ---- Parts ----
  // The titles above the chart; the setters copy a title's settings.
  TChartTitle* Title() const { return FTitle.get(); }
  void SetTitle(TChartTitle* Value) { FTitle->Assign(Value); }
  TChartTitle* SubTitle() const { return FSubTitle.get(); }
  void SetSubTitle(TChartTitle* Value) { FSubTitle->Assign(Value); }
  // The titles below the chart.
  TChartTitle* Foot() const { return FFoot.get(); }
  void SetFoot(TChartTitle* Value) { FFoot->Assign(Value); }
  TChartTitle* SubFoot() const { return FSubFoot.get(); }
  void SetSubFoot(TChartTitle* Value) { FSubFoot->Assign(Value); }
  // The legend.
  TChartLegend* Legend() const { return FLegend.get(); }
  void SetLegend(TChartLegend* Value) { FLegend->Assign(Value); }
  // The walls around the plot; the setters copy a wall's settings.
  TChartWalls* Walls() const { return FWalls.get(); }
  // Each wall by itself.
  TChartBackWall* BackWall() const { return FWalls->Back(); }
  TChartWall* BottomWall() const { return FWalls->Bottom(); }
  TChartWall* LeftWall() const { return FWalls->Left(); }
  TChartRightWall* RightWall() const { return FWalls->Right(); }
  void SetBackWall(TChartBackWall* Value) { FWalls->SetBack(Value); }
  void SetBottomWall(TChartWall* Value) { FWalls->SetBottom(Value); }
  void SetLeftWall(TChartWall* Value) { FWalls->SetLeft(Value); }
  void SetRightWall(TChartRightWall* Value) { FWalls->SetRight(Value); }
  // The line around the plot area (the back wall's pen).
  TChartPen* Frame() const { return FWalls && FWalls->Back() ? FWalls->Back()->Pen() : nullptr; }
  void SetFrame(TChartPen* Value) {
    if (Frame()) Frame()->Assign(Value);
  }
  // The mouse button that pans (the right one by default).
  TMouseButton ScrollMouseButton() const { return FScrollMouseButton; }
  void SetScrollMouseButton(TMouseButton Value) { FScrollMouseButton = Value; }
  // The back wall's colour, as old chart files give it.
  void SetBackColor(TColor Value);
  // The predefined palette chosen (see ColorPalettes); 0: none.
  int ColorPaletteIndex() const { return FColorPaletteIndex; }
  void SetColorPaletteIndex(int Value) { FColorPaletteIndex = Value; }

  // ---- Abstract operations of the axis panel ----
  // The axis panel's drawing steps, done with this chart's walls, titles and
  // legend.
  void ComputeWallsRect() override;
  int WallThickness(TChartAxis* Axis) override;
  void PlaceTitlesAndLegend(bool BeforeSeries) override;
  void PaintLegendBox(const TRect& R) override;
  void PaintWalls() override;
  std::string ValueLegendText(TChartSeries* Series, int Index) override;
  bool ColorIsFree(TColor Color, bool CheckBackground, TChartSeries* Series) override;
  // The colour behind the plot: the back wall's, or the chart's when the wall
  // is transparent.
  TColor GetPanelColor() override;

  // ---- Walls (drawn by the chart) ----
  // Whether a side wall faces the viewer, so that it is drawn after the series.
  bool RightWallAfterSeries();
  bool LeftWallAfterSeries();
  // Draw one wall each.
  void PaintRightWall();
  void PaintLeftWall();
  void PaintBackWall();
  void PaintBottomWall();
  // Draws the walls (and their axes) that face the viewer, over the series.
  void PaintWallsAfterSeries();

  // ---- Parts and names ----
  // The part of the chart under a pixel: a custom-placed legend, a series'
  // point or mark, an axis, the legend, a title or the plot area.
  void PartAtPoint(TPoint P, TChartClickedPart& Part) { FindPartAtPoint(P, false, Part); }
  // The same, testing with OnlyClickable only the series that handle clicks.
  void FindPartAtPoint(TPoint P, bool OnlyClickable, TChartClickedPart& Part);
  // An axis' title, else its side's name ("Left Axis" ...).
  std::string AxisDisplayName(TChartAxis* Axis) const;
  // The first active series; nil when none is.
  TChartSeries* FirstActiveSeries() const;
  // An active series is drawn against axes (also true with none active).
  bool SeriesUseAxes() const;
  // A legend row's text after OnGetLegendText.
  std::string LegendRowText(TCustomChartLegend* Legend, int Row);

  // ---- Zoom and scales ----
  // Sets the four axes' ranges (axis values), keeping the scales from before the
  // first of several zooms or pans for RevertZoom.
  void ZoomToValues(double LeftMin, double LeftMax, double RightMin, double RightMax, double TopMin, double TopMax,
                    double BottomMin, double BottomMax);
  // Zooms to the dragged rectangle (the panel's Zoom, chart pixels).
  virtual void ZoomToRectangle();
  // Puts back the scales from before the first zoom or pan, then the panel's undo.
  void RevertZoom() override;
  // Keeps every axis's scale (SavedScales, by the axes' order); RestoreAxisScales
  // puts them back and forgets them.
  void SaveAxisScales();
  void RestoreAxisScales();
  // Whether no zoom or pan keeps scales to go back to.
  bool ScalesRestored() const { return FScalesRestored; }
  const TAllAxisSavedScales& SavedScales() const { return FSavedScales; }

  // ---- Editors ----
  // Editors' hooks: the source items a series may take (nothing here), and
  // the value lists of a series' source series by name.
  virtual void ListSeriesSourceItems() {}
  virtual void ListValueSourceItems(TChartValueList* List, const std::function<void(const std::string&)>& Proc);

  // ---- Events ----
  // See the event types above.
  TChartAllowScrollEvent OnAllowScroll;
  TChartClickAxisEvent OnClickAxis;
  TChartClickEvent OnClickBackground;
  TChartClickEvent OnClickLegend;
  TChartClickSeriesEvent OnClickSeries;
  TChartClickTitleEvent OnClickTitle;
  TChartGetLegendPosEvent OnGetLegendPos;
  TChartGetLegendRectEvent OnGetLegendRect;
  TChartGetLegendTextEvent OnGetLegendText;

  // ---- Overrides ----
  // Clicks on parts, zooming, panning and the wheel; tools hear of the mouse first.
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  bool DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) override;
  bool DoMouseWheelDown(TShiftState Shift, TPoint MousePos) override;
  bool DoMouseWheelUp(TShiftState Shift, TPoint MousePos) override;
  // Streams the series, then the tools.
  void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;
  // Copies titles, legend, walls, panning button and palette, then the axis panel.
  void Assign(TPersistent* Source) override;
  // Reads the back colour of old files; streams the palette index.
  void DefineProperties(TFiler* Filer) override;
  // Draws the chart; on its own window, with a see-through background where
  // the chart's colour is clNone.
  void DrawOnCanvas(TCanvas* ACanvas, const TRect& ARect) override;
  void DrawChartContents(const TRect& Bounds) override;

protected:
  // A chart of colour clNone shows its parent where it paints nothing.
  void CMColorChanged(TMessage& M) override;
  void WMEraseBkgnd(TMessage& M) override;
  // Whether the pass shows the parent through the chart besides.
  bool PictureInputs(std::vector<unsigned long long>& Inputs) override;
  void ZoomOrPanStart(TMouseButton Button, TShiftState Shift, int X, int Y, bool& Handled);
  bool PanDirection(bool Horizontal, int NewPos, int LastPos, bool& Moved);
  void BackgroundClick(TMouseButton Button, TShiftState Shift, int X, int Y, bool& Handled);
  bool CancelPattern(const std::function<void()>& Fire);
  void NotifyToolsMouse(int Kind, TMouseButton Button, TShiftState Shift, int X, int Y);
  void DrawTitles(bool CustomOnes);

  // The chart's own parts (owned) and the state behind the properties above.
  std::unique_ptr<TChartTitle> FFoot;
  std::unique_ptr<TChartLegend> FLegend;
  TAllAxisSavedScales FSavedScales;
  TMouseButton FScrollMouseButton = mbRight;
  std::unique_ptr<TChartTitle> FSubFoot;
  std::unique_ptr<TChartTitle> FSubTitle;
  std::unique_ptr<TChartTitle> FTitle;
  std::unique_ptr<TChartWalls> FWalls;
  bool FScalesRestored = true;
  int FColorPaletteIndex = 0;
  // The current pass draws the chart's own window while it shows its parent.
  bool FSeeThroughPass = false;
};

// The chart control as forms place it.
class TChart : public TCustomChart {
  ZV_CLASS(TChart)
public:
  explicit TChart(TComponent* AOwner) : TCustomChart(AOwner) {}
};

// ============================================================================
// Type registries, series utilities and palettes
// ============================================================================

// One registration: a series type, a function type, or a series type with a
// function. The texts are references to library text variables.
class TGrafSeriesType : public TObject {
public:
  std::string ClassName() const override { return "TGrafSeriesType"; }
  // The series class (nil: a function alone) and the function class (nil: a
  // plain series).
  TClass SeriesClass = nullptr;
  TClass FunctionClass = nullptr;
  // The type's name in the gallery and the editor, and its gallery page.
  const std::string* Description = nullptr;
  const std::string* GalleryPage = nullptr;
  // How many series the gallery's miniature of the type shows.
  int GallerySeriesCount = 1;
};

// Every series and function type the gallery and the editor offer.
class TGrafSeriesTypes : public TObject {
public:
  std::string ClassName() const override { return "TGrafSeriesTypes"; }
  // The entries, in the order they were registered.
  int Count() const { return static_cast<int>(FItems.size()); }
  TGrafSeriesType* TypeAt(int Index) const { return FItems[static_cast<size_t>(Index)].get(); }
  // The first entry with that series class and no function class, or nil.
  TGrafSeriesType* EntryForClass(TClass SeriesClass) const;
  // Appends an entry, drops entries, or every one.
  void Add(std::unique_ptr<TGrafSeriesType> Entry) { FItems.push_back(std::move(Entry)); }
  void RemoveIf(const std::function<bool(const TGrafSeriesType&)>& Predicate);
  void Clear() { FItems.clear(); }

private:
  std::vector<std::unique_ptr<TGrafSeriesType>> FItems;
};

// Every tool type the editor offers.
class TGrafToolTypes : public TObject {
public:
  std::string ClassName() const override { return "TGrafToolTypes"; }
  // The tool classes, in the order they were registered.
  int Count() const { return static_cast<int>(FItems.size()); }
  TClass ToolClassAt(int Index) const { return FItems[static_cast<size_t>(Index)]; }
  // -1 when the class is not registered.
  int IndexOf(TClass ToolClass) const;
  // Appends a class, drops one, or every one.
  void Add(TClass ToolClass) { FItems.push_back(ToolClass); }
  void Remove(TClass ToolClass);
  void Clear() { FItems.clear(); }

private:
  std::vector<TClass> FItems;
};

// The process's registries, owned by the chart unit.
TGrafSeriesTypes* SeriesTypeRegistry();
TGrafToolTypes* ToolTypeRegistry();
// A series type on a gallery page, with the series its miniature shows.
void RegisterSeriesType(TClass SeriesClass, const std::string* Description, const std::string* GalleryPage,
                        int GallerySeriesCount);
// On the gallery's standard page, two series in its preview. Descriptions and
// pages are borrowed library texts that outlive the registry.
void RegisterStandardSeriesType(TClass SeriesClass, const std::string* Description);
// A function type on a gallery page; RegisterStandardFunctionType puts it
// on the standard page.
void RegisterFunctionType(TClass FunctionClass, const std::string* Description, const std::string* GalleryPage,
                          int GallerySeriesCount);
void RegisterStandardFunctionType(TClass FunctionClass, const std::string* Description);
// The registration all the above go through: the classes become known to
// streaming, and an entry already there is not added twice.
void AddSeriesTypeEntry(TClass SeriesClass, TClass FunctionClass, const std::string* Description,
                        int GallerySeriesCount, const std::string* GalleryPage);
// Drops every entry of those series or function classes (a unit's shutdown).
void UnregisterSeriesTypes(std::initializer_list<TClass> SeriesClasses);
void UnregisterFunctionTypes(std::initializer_list<TClass> FunctionClasses);
// The registered description of the series' class; its class name when none.
std::string SeriesTypeDescription(const TChartSeries* Series);
// Adds tool classes the editor offers (once each), or drops them.
void RegisterToolTypes(std::initializer_list<TClass> ToolClasses);
void UnregisterToolTypes(std::initializer_list<TClass> ToolClasses);

// A unit's start-up (its registrations) and its end (their removal), run in
// turn: a second start does nothing, and an end without a start removes
// nothing, so a unit never takes away what another registered.
class TRegistrationUnit {
public:
  // AStart registers, AEnd removes; neither runs here.
  constexpr TRegistrationUnit(void (*AStart)(), void (*AEnd)()) : FStart(AStart), FEnd(AEnd) {}
  // Runs AStart unless started already.
  void Start() {
    if (FStarted) return;
    FStarted = true;
    FStart();
  }
  // Runs AEnd when started, and forgets the start.
  void End() {
    if (!FStarted) return;
    FStarted = false;
    FEnd();
  }
  // Whether Start ran without an End after it.
  bool Started() const { return FStarted; }

private:
  void (*FStart)();
  void (*FEnd)();
  bool FStarted = false;
};

// "Series<n>" with the first n that no component of Owner is named.
std::string UniqueSeriesName(const TComponent* Owner);
// A new series owned by Owner (else the chart), named and placed on Chart,
// with a function of FunctionClass when given; a class that is no series
// raises ChartException.
TChartSeries* CreateChartSeries(TComponent* Owner, TCustomAxisPanel* Chart, TClass SeriesClass,
                                TClass FunctionClass = nullptr);
// A new function owned by the series' owner and attached to the series.
TGrafFunction* CreateSeriesFunction(TChartSeries* Series, TClass FunctionClass);
// A copy of the series and its function, owned by Owner (else the original's
// owner) on Chart (else the original's chart); the first two pass nil.
TChartSeries* CloneSeries(TChartSeries* Series);
TChartSeries* CloneSeriesInto(TChartSeries* Series, TCustomAxisPanel* Chart);
TChartSeries* CloneSeriesOwned(TChartSeries* Series, TComponent* Owner, TCustomAxisPanel* Chart);
// Replaces Series by a new one of NewClass (TransferSeries) and points Series
// at it; the old one is freed.
TChartSeries* ChangeSeriesClass(TChartSeries*& Series, TClass NewClass);
// New takes Old's settings, events, name, dependents, tools and place in the
// chart; Old is freed, and links that held it hold New.
void TransferSeries(TChartSeries* Old, TChartSeries* New);
// The series' legend symbol into R of a plain canvas; a series without a
// chart is lent Chart (or a temporary one) meanwhile.
void DrawSeriesSymbolOn(TChartSeries* Series, TCanvas* Canvas, const TRect& R, TCustomChart* Chart = nullptr);
// A series pointer as a legend symbol, flat at the centre of R; its half
// sizes are limited to a third of R with a line drawn through it, else to
// half of R plus 1. A legend symbol with its own pen draws the pointer's
// outline with it (and a hidden pen means no line).
void DrawLegendPointer(TSeriesPointer* Pointer, TColor Color, const TRect& R, bool LineVisible);

// The names of the predefined colour palettes: 0 "GrafChart" (the default
// palette) .. 9 "Win. XP".
class TColorPalettes : public TStringList {};
TColorPalettes* ColorPalettes();
// The colours of palette 1..9; empty for any other index.
std::vector<TColor> PaletteColors(int Index);
// Gives the chart palette Index (0 or none: the library's default) and
// recolours its series without a colour of their own.
void ApplyPaletteByIndex(TCustomAxisPanel* Chart, int Index);
// Gives the chart Colors 0..HighestIndex as its palette and recolours its
// series without a colour of their own.
void CopyPaletteColors(TCustomAxisPanel* Chart, const std::vector<TColor>& Colors, int HighestIndex);

// Start-up of the chart unit: random seed, registries, palette names.
void ChartUnitStartup();
void ChartUnitShutdown();
