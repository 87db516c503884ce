// The axis: its scale, label steps and texts, and its drawing.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "chart/core/engine_axis_items.h"
#include "chart/core/engine_base.h"

// A vertical axis' labels against the axis line, or against the far edge
// of their space.
enum TAxisLabelAlign : int { alDefault, alOpposite };
// What an axis labels: chosen from its series (text when they have point
// labels, else values), nothing, values at steps, the series' mark texts,
// or the point labels.
enum TAxisLabelStyle : int { talAuto, talNone, talValue, talMark, talText };
// How an axis line is drawn in 3D: a line, a cylinder or a flat bar.
enum TPenLineMode : int { lmLine, lmCylinder, lmRectangle };
const TEnumInfo& AxisLabelAlignEnumInfo();
const TEnumInfo& AxisLabelStyleEnumInfo();
const TEnumInfo& PenLineModeEnumInfo();

// Axis events: a label is about to be drawn (its place and text may change,
// or it may be skipped); a label's text is made (for a series' point, or
// for a value with Series nil); the next label's value is asked for (Stop
// ends the labels).
using TAxisDrawLabelEvent =
    std::function<void(TChartAxis* Sender, int& X, int& Y, int& Z, std::string& Text, bool& DrawLabel)>;
using TAxisOnGetLabel =
    std::function<void(TChartAxis* Sender, TChartSeries* Series, int ValueIndex, std::string& LabelText)>;
using TAxisOnGetNextLabel = std::function<void(TChartAxis* Sender, int LabelIndex, double& LabelValue, bool& Stop)>;

// An axis's title text and its look.
class TChartAxisTitle : public TGrafCustomShape {
  ZV_CLASS(TChartAxisTitle)
public:
  explicit TChartAxisTitle(TCustomGrafPanel* Panel = nullptr);
  void Assign(TPersistent* Source) override;
  // Degrees the title is turned, counter-clockwise.
  int Angle() const { return FAngle; }
  void SetAngle(int Value);
  // The text drawn beside the axis; empty hides the title.
  const std::string& Caption() const { return FCaption; }
  void SetCaption(const std::string& Value);
  // The angle a title of this axis starts with (90 left, 270 right),
  // left out when stored.
  int DefaultAngle = 0;

private:
  int FAngle = 0;
  std::string FCaption;
};

// The axis line's pen: 2 pixels wide by default, with a line mode.
class TChartAxisPen : public TChartPen {
public:
  // OnChange is called after every change of the pen.
  explicit TChartAxisPen(TNotifyEvent OnChange = {});
  std::string ClassName() const override { return "TChartAxisPen"; }
  void Assign(const TGraphicsObject* Source) override;
  // How the line is drawn in 3D.
  TPenLineMode LineMode() const { return FLineMode; }
  void SetLineMode(TPenLineMode Value);

private:
  TPenLineMode FLineMode = lmLine;
};

// One axis: its scale (automatic or set, linear or logarithmic), labels,
// ticks, grid and place; maps values to pixels and back.
class TChartAxis : public TCollectionItem {
  ZV_CLASS(TChartAxis)
public:
  // The collection's owner is the chart; the axis joins the collection only
  // when the chart already has its six standard axes.
  explicit TChartAxis(TCollection* Collection);
  ~TChartAxis() override;

  // ---- New virtual operations, in slot order ----
  // The style talAuto stands for on this axis.
  virtual TAxisLabelStyle ResolveLabelStyle();
  // The axis runs from its maximum to its minimum.
  virtual void SetInverted(bool Value);
  // A label's text for Value: the number or date format, the chart's
  // OnGetAxisLabel, and line breaks for LabelsMultiLine.
  virtual std::string FormatLabelValue(double Value);

  // ---- Properties ----
  // The scale follows the series' values; setting it sets both ends' flags.
  bool Automatic() const { return FAutomatic; }
  void SetAutomatic(bool Value);
  // One end follows the series while the other stays as set.
  bool AutomaticMaximum() const { return FAutomaticMaximum; }
  void SetAutomaticMaximum(bool Value);
  bool AutomaticMinimum() const { return FAutomaticMinimum; }
  void SetAutomaticMinimum(bool Value);
  // The smallest label step in axis values (for a date-time axis in days); 0
  // lets the axis choose.
  double Increment() const { return FIncrement; }
  void SetIncrement(double Value);
  // The ends of the scale: set by the user, or the series' extremes.
  double Maximum() const { return FMaximum; }
  void SetMaximum(double Value);
  double Minimum() const { return FMinimum; }
  void SetMinimum(double Value);
  // A logarithmic scale, to the base LogarithmicBase.
  bool Logarithmic() const { return FLogarithmic; }
  void SetLogarithmic(bool Value);
  double LogarithmicBase() const { return FLogarithmicBase; }
  void SetLogarithmicBase(double Value);
  // Pixels kept free beyond each end of the scale.
  int MaximumOffset() const { return FMaximumOffset; }
  void SetMaximumOffset(int Value);
  int MinimumOffset() const { return FMinimumOffset; }
  void SetMinimumOffset(int Value);
  // The axis line.
  TChartAxisPen* Axis() const { return FAxisPen.get(); }
  void SetAxis(TChartPen* Value) { FAxisPen->Assign(Value); }
  // Where the axis sits in a 3D chart's depth, percent (100: at the back).
  double ZPosition() const { return FZPosition; }
  void SetZPosition(double Value);
  // The text beside the axis and its look.
  TChartAxisTitle* Title() const { return FTitle.get(); }
  void SetTitle(TChartAxisTitle* Value) { FTitle->Assign(Value); }
  // Pixels reserved for the title (TitleSize) and the labels (LabelsSize); 0
  // sizes them to their text.
  int TitleSize() const { return FTitleSize; }
  void SetTitleSize(int Value);
  // The grid lines across the chart at the labels.
  TAxisGridPen* Grid() const { return FGrid.get(); }
  void SetGrid(TChartPen* Value) { FGrid->Assign(Value); }
  // Grid lines halfway between the labels.
  bool GridCentered() const { return FGrid->BetweenTicks(); }
  void SetGridCentered(bool Value) { FGrid->SetBetweenTicks(Value); }
  // Where a vertical axis' labels are aligned.
  TAxisLabelAlign LabelsAlign() const { return FLabelsAlign; }
  void SetLabelsAlign(TAxisLabelAlign Value);
  // Labels in two staggered rows, so that twice as many fit.
  bool LabelsAlternate() const { return FLabelsAlternate; }
  void SetLabelsAlternate(bool Value);
  // Degrees, counter-clockwise.
  int LabelsAngle() const { return FLabelsAngle; }
  void SetLabelsAngle(int Value);
  // Labels given by the program; when there are any, they replace the computed ones.
  TAxisItems* LabelItems() const { return FLabelItems.get(); }
  // Whether labels are drawn at all.
  bool Labels() const;
  void SetLabels(bool Value);
  // The labels' font.
  TGrafFont* LabelsFont() const;
  void SetLabelsFont(TGrafFont* Value);
  // Labels at the very ends of the axis are drawn too.
  bool LabelsOnAxis() const { return FLabelsOnAxis; }
  void SetLabelsOnAxis(bool Value);
  // The least gap between labels, percent of a label's size: fewer labels
  // when they would come closer. Below 0 raises AxisException.
  int LabelsSeparation() const { return FLabelsSeparation; }
  void SetLabelsSeparation(int Value);
  int LabelsSize() const { return FLabelsSize; }
  void SetLabelsSize(int Value);
  // What the axis labels.
  TAxisLabelStyle LabelStyle() const { return FLabelStyle; }
  void SetLabelStyle(TAxisLabelStyle Value);
  // A label such as "1E5" is drawn with its exponent raised, as a power of ten.
  bool LabelsExponent() const { return FLabelsExponent; }
  void SetLabelsExponent(bool Value);
  // Blanks in a label break it into lines.
  bool LabelsMultiLine() const { return FLabelsMultiLine; }
  void SetLabelsMultiLine(bool Value);
  // The number format of value labels.
  const std::string& AxisValuesFormat() const { return FAxisValuesFormat; }
  void SetAxisValuesFormat(const std::string& Value);
  // The format of date-time labels; empty: one that suits the axis' range.
  const std::string& DateTimeFormat() const { return FDateTimeFormat; }
  void SetDateTimeFormat(const std::string& Value);
  // Date-time labels fall on whole days, months and years.
  bool ExactDateTime() const { return FExactDateTime; }
  void SetExactDateTime(bool Value);
  // Value labels fall on multiples of the step rather than starting at the maximum.
  bool RoundFirstLabel() const { return FRoundFirstLabel; }
  void SetRoundFirstLabel(bool Value);
  // Grid lines at the minor ticks (hidden by default).
  TChartHiddenPen* MinorGrid() const { return FMinorGrid.get(); }
  void SetMinorGrid(TChartPen* Value) { FMinorGrid->Assign(Value); }
  // Minor ticks between two labels; tick lengths are pixels.
  int MinorTickCount() const { return FMinorTickCount; }
  void SetMinorTickCount(int Value);
  int MinorTickLength() const { return FMinorTickLength; }
  void SetMinorTickLength(int Value);
  // The pens of the minor ticks, the ticks outside the axis line and the ticks
  // inside it (towards the chart).
  TDarkGrayPen* MinorTicks() const { return FMinorTicks.get(); }
  void SetMinorTicks(TChartPen* Value) { FMinorTicks->Assign(Value); }
  TDarkGrayPen* Ticks() const { return FTicks.get(); }
  void SetTicks(TChartPen* Value) { FTicks->Assign(Value); }
  TDarkGrayPen* TicksInner() const { return FTicksInner.get(); }
  void SetTicksInner(TChartPen* Value) { FTicksInner->Assign(Value); }
  // Lengths of the inner and outer ticks, pixels.
  int TickInnerLength() const { return FTickInnerLength; }
  void SetTickInnerLength(int Value);
  int TickLength() const { return FTickLength; }
  void SetTickLength(int Value);
  // Ticks only where a label is drawn (else at every step, labelled or not).
  bool TickOnLabelsOnly() const { return FTickOnLabelsOnly; }
  void SetTickOnLabelsOnly(bool Value);
  // The axis runs from its maximum to its minimum.
  bool Inverted() const { return FInverted; }
  // Stores without repaint (polar series).
  void StoreInverted(bool Value) { FInverted = Value; }
  // Whether the axis runs across the chart (bottom and top axes, and custom
  // axes made so).
  bool Horizontal() const { return FHorizontal; }
  void SetHorizontal(bool Value);
  // The axis sits at the top or the right instead of the bottom or the left.
  bool OtherSide() const { return FOtherSide; }
  void SetOtherSide(bool Value);
  // The chart the axis belongs to.
  TCustomAxisPanel* ParentChart() const { return FParentChart; }
  // Whether the axis is drawn (the chart's AxisVisible hides every axis).
  bool Visible() const { return FVisible; }
  void SetVisible(bool Value);
  // Where the axis starts and ends, percent of the chart's length along it.
  double StartPosition() const { return FStartPosition; }
  void SetStartPosition(double Value);
  double EndPosition() const { return FEndPosition; }
  void SetEndPosition(double Value);
  // How far the axis line sits from its side of the chart, in PositionUnits.
  double PositionPercent() const { return FPositionPercent; }
  void SetPositionPercent(double Value);
  // Whether PositionPercent is a percentage or pixels.
  TGrafUnits PositionUnits() const { return FPositionUnits; }
  void SetPositionUnits(TGrafUnits Value);
  // Borrowed: the axis whose scale this one copies.
  TChartAxis* MasterAxis() const { return FMasterAxis; }
  void SetMasterAxis(TChartAxis* Value) { FMasterAxis = Value; }
  // Before each label is drawn.
  TAxisDrawLabelEvent OnDrawLabel;

  // ---- Scale state ----
  // Pixels across the axis of its line, its title and its labels (this paint).
  int AxisLinePos = 0;
  int TitlePos = 0;
  int LabelsPos = 0;
  // The series on the axis hold dates and times (this paint).
  bool IsDateTimeAxis = false;
  // The scale this paint: pixels per unit (of the logarithm for a logarithmic
  // axis), the middle pixel, whether it runs along the depth.
  double PixelsPerLnUnit = 0;
  double PixelsPerUnit = 0;
  int CenterPixel = 0;
  bool RunsAlongDepth = false;
  // The range drawn this paint (the Work values) and its logarithms.
  double LnMaximum = 0;
  double LnMinimum = 0;
  double WorkMaximum = 0;
  double WorkMinimum = 0;
  double WorkRange = 0;
  double LnRange = 0;
  // The range is empty: every value maps to CenterPixel.
  bool RangeIsZero = true;
  // A series list kept with the axis for the program's use; the library
  // leaves it empty.
  std::unique_ptr<TCustomSeriesList> LabelSeries;
  // Whether the axis is drawn this paint.
  bool ShownNow = false;
  // ZPosition in pixels of depth, this paint.
  int DepthPixel = 0;
  // Set while the walls redraw an axis over the series: its grid on the back
  // wall or on the side wall is left out.
  bool SuppressBackGrid = false;
  bool SuppressSideGrid = false;
  // Drawn before the grid lines (a grid band tool's stripes).
  std::function<void(TChartAxis*)> GridBandHook;
  // The pixels the scale runs between and their distance, this paint.
  int StartPixel = 0;
  int EndPixel = 0;
  int AxisLength = 0;
  // The pixels of the ticks drawn in the last paint (tools align with them).
  std::vector<int> TickPositions;

  // ---- Conversions ----
  // Everything the conversions below read: axes with equal mappings put
  // every value on the same pixel.
  struct TPixelMapping {
    bool Linear = true, Horizontal = false, Inverted = false, ZeroRange = true;
    int (TChartAxis::*PosX)(double) const = nullptr;
    int (TChartAxis::*PosY)(double) const = nullptr;
    int Center = 0, Start = 0, End = 0;
    double Minimum = 0, Maximum = 0, PerUnit = 0, LnMin = 0, LnMax = 0, PerLnUnit = 0;
    bool operator==(const TPixelMapping&) const = default;
  };
  // The axis' mapping now.
  TPixelMapping PixelMapping() const {
    return {FLinearMap, FHorizontal, FInverted,   RangeIsZero,   FPosX,     FPosY,     CenterPixel,    StartPixel,
            EndPixel,   WorkMinimum, WorkMaximum, PixelsPerUnit, LnMinimum, LnMaximum, PixelsPerLnUnit};
  }
  // The linear scale is computed in line: series convert every point.
  int ValueToPixelX(double Value) const { return FLinearMap ? LinearPixel(Value, FInverted) : (this->*FPosX)(Value); }
  int ValueToPixelY(double Value) const { return FLinearMap ? LinearPixel(Value, !FInverted) : (this->*FPosY)(Value); }
  int ValueToPixel(double Value) const { return FHorizontal ? ValueToPixelX(Value) : ValueToPixelY(Value); }
  // ValueToPixel of Count values at once (the same pixels; the linear scale
  // in a loop the compiler can vectorise).
  void ValuesToPixels(const double* Values, int Count, int* Pixels) const;
  // The smallest and largest of the pixels ValuesToPixels gives Count > 0
  // values, from the values' extremes alone where the scale keeps their
  // order (linear, no NaN among them); false when it cannot tell so.
  bool PixelSpanOf(const double* Values, int Count, int& Lo, int& Hi) const;
  // The axis value at a chart pixel along the axis.
  double PixelToValue(int Pixel) const;
  // The pixels a span of axis values takes; 0 for a span of 0 or less.
  int SizeToPixels(double Span) const;
  // Picks the conversions for the scale's kind (linear, logarithmic, depth).
  void ChooseMappingFunctions();

  // ---- Range and positions ----
  // Sets both ends (in either order) and switches automatic scaling off; axes
  // with this one as master follow.
  void SetRange(double AMin, double AMax);
  // Puts back a saved scale: the three automatic flags, then both ends
  // without switching automatic scaling off.
  void RestoreScale(bool Auto, bool AutoMin, bool AutoMax, double AMin, double AMax);
  // Takes the series' extremes for the automatic ends, then recomputes the scale.
  void UpdateMinMax();
  // Sets the automatic ends of AMin and AMax to the series' extremes.
  void ComputeAutoMinMax(double& AMin, double& AMax);
  // The scale's factors from the Work range and the axis length.
  void RecalcRange();
  // Start and end pixels from the chart area and the start and end positions.
  void ComputeEndPixels();
  // Length and middle from the start and end pixels.
  void RecalcSizeAndCenter();
  // Widens the range so that Insets pixels stay free at each end (series margins).
  void ReserveEndInsets(const TRect& Insets);
  // A line position moved into R by PositionPercent.
  int ShiftByPosition(int Pos, const TRect& R) const;
  // The side of R the axis stands on.
  int EdgeOfRect(const TRect& R) const;
  // Moves both ends by Delta (axis values), switching automatic scaling off;
  // with Check only while the series reach beyond the end it moves towards.
  void ShiftRange(bool Check, double Delta);
  // ZPosition in pixels, for the chart's size now.
  int DepthPixelOf() const;
  // The text alignment and the line position of a depth axis' labels.
  unsigned DepthAxisAlignment() const;
  int DepthAxisLinePos() const;
  // Whether the axis is one of the chart's custom axes (not one of the six).
  bool IsCustomAxis() const;
  // Whether the axis runs along the depth.
  bool IsDepthAxis() const { return RunsAlongDepth; }
  // Whether the first active series on the axis has date-time values there.
  bool ShowsDateTime();
  // The value at the pixel where the axis starts / ends.
  double StartValue() const;
  double EndValue() const;

  // ---- Label steps and texts ----
  // The step between value labels: Increment, or more where labels would not
  // fit LabelsSeparation apart.
  double ComputeLabelStep();
  // The label step for Count labels that fit along the axis.
  double LabelStepForCount(int Count);
  // LabelStyle, with talAuto resolved.
  TAxisLabelStyle EffectiveLabelStyle();
  // Pixels of the widest label this scale draws.
  int WidestLabelWidth();
  // Pixels the labels take across the axis (LabelsSize or measured, the
  // measure no more than TextRoom; twice for alternate rows).
  int LabelsAreaWidth();
  // The most the measured labels, and the title, take across the axis: a
  // quarter of the chart's drawing extent that way, so that no text, however long,
  // leaves the plot without room. What is longer is cut with "..." (FittedText).
  int TextRoom() const;
  // Text as drawn at Angle in the current font: cut to TextRoom when it runs
  // across the axis and is wider; a title running along it, to the axis's
  // length.
  std::string FittedText(const std::string& Text, int Angle, bool Title);
  // Pixels the line and the outer ticks take across the axis.
  int TicksAreaWidth() const;
  // Places title, labels and line at R's edge and takes their room out of R.
  void FitIntoRect(TRect& R, bool Inflate);
  // The lines of a text split by LineSeparator.
  static int TextLineCount(const std::string& Text);
  // The smallest 1, 2 or 5 times a power of ten at or above X (1 for X <= 0).
  static double NextNiceStep(double X);
  // Pixels Value's label takes along the axis.
  int LabelExtent(double Value);

  // ---- Drawing ----
  // Draws title, labels, line, ticks and grid; PlaceLine first sets the line
  // position from the chart area.
  void DrawAxis(bool PlaceLine);
  // Draws the title, or a label's text, at a pixel.
  void DrawTitleText(int X, int Y);
  void DrawLabelText(int X, int Y, int Angle, const std::string& Text, TGrafCustomShape* Format);
  // The rectangle of the line and labels, for the mouse.
  TRect GetBoundsRect() const;
  // Chart pixel (X, Y) lies on the shown axis with its labels.
  bool ContainsPoint(int X, int Y);
  // Draws the axis once over another range and place (a polar series' radius
  // axis), then puts its own scale back.
  void DrawCustomRange(double AMin, double AMax, double AIncrement, int AStartPixel, int AEndPixel, int AAxisLinePos,
                       int ALabelsPos, int ATitlePos, bool GridVisible);
  // Moves T one label step on (a calendar step for exact date-time axes).
  void StepByIncrement(bool Forward, double& T, int StepIndex, double Inc);

  // Direct copies of the settings, without repaint.
  void Assign(TPersistent* Source) override;
  // The title's caption, else the collection's name for the axis.
  std::string DisplayName() const override;

protected:
  // Standard axes of a chart: not in any collection.
  TChartAxis(TCustomAxisPanel* Chart, bool Standard);
  void Init(TCustomAxisPanel* Chart);
  TCanvas3D* Canvas() const;
  void Changed();

  // Value to pixel along the axis, one per kind of scale; the axis keeps the
  // one that fits its settings (log, fast integer rounding, depth) and calls it.
  int LinearXPos(double Value) const;
  int LinearYPos(double Value) const;
  int FastLinearXPos(double Value) const;
  int FastLinearYPos(double Value) const;
  int LogXPos(double Value) const;
  int LogYPos(double Value) const;
  int DepthPos(double Value) const;

private:
  double DateTimeStepFor(int Count);
  double ValueStepFor(int Count);
  bool SomeSeriesHasFewPoints(int Count);
  std::string LabelTextFor(double Value, bool WithEvent);
  void PlaceLabel(int P, const std::string& Text, TGrafCustomShape* Format);
  void PlaceTitle();
  void DrawValueLabel(double Value);
  void DrawDefaultLabels(double Inc, int StepIndex);
  void DrawLogLabels();
  // Every how many powers of Base, from First on, a logarithmic label is
  // drawn so that the labels fit along the axis without overlapping (1 when all fit).
  int LogLabelStride(double Base, double First);
  void DrawCustomLabels(double Inc, int StepIndex);
  void DrawSeriesLabels(TAxisLabelStyle Style);
  void DrawDepthLabels();
  void DrawItemLabels();
  void DrawLineTicksGrid();
  void DrawTick(int Pos, int Offset, int Length, int WallOffset);
  void DrawGridLine(int Pos);
  void DrawMinorMarks(bool Grid);
  void DrawExponentText(int X, int Y, int Z, const std::string& Text);
  int FontHeight();

  bool FAutomatic = true;
  bool FAutomaticMaximum = true;
  bool FAutomaticMinimum = true;
  double FIncrement = 0;
  double FMaximum = 0;
  double FMinimum = 0;
  bool FLogarithmic = false;
  double FLogarithmicBase = 10;
  int FMaximumOffset = 0;
  int FMinimumOffset = 0;
  std::unique_ptr<TChartAxisPen> FAxisPen;
  double FZPosition = 0;
  std::unique_ptr<TChartAxisTitle> FTitle;
  int FTitleSize = 0;
  std::unique_ptr<TAxisGridPen> FGrid;
  TAxisLabelAlign FLabelsAlign = alDefault;
  bool FLabelsAlternate = false;
  int FLabelsAngle = 0;
  std::unique_ptr<TAxisItems> FLabelItems;
  bool FLabelsOnAxis = true;
  int FLabelsSeparation = 10;
  int FLabelsSize = 0;
  TAxisLabelStyle FLabelStyle = talAuto;
  bool FLabelsExponent = false;
  bool FLabelsMultiLine = false;
  std::string FAxisValuesFormat;
  std::string FDateTimeFormat;
  bool FExactDateTime = true;
  bool FRoundFirstLabel = true;
  std::unique_ptr<TChartHiddenPen> FMinorGrid;
  int FMinorTickCount = 3;
  int FMinorTickLength = 2;
  std::unique_ptr<TDarkGrayPen> FMinorTicks;
  std::unique_ptr<TDarkGrayPen> FTicks;
  std::unique_ptr<TDarkGrayPen> FTicksInner;
  int FTickInnerLength = 0;
  int FTickLength = 4;
  bool FTickOnLabelsOnly = true;
  bool FInverted = false;
  bool FHorizontal = false;
  bool FOtherSide = false;
  TCustomAxisPanel* FParentChart = nullptr;
  bool FVisible = true;
  double FStartPosition = 0;
  double FEndPosition = 100;
  double FPositionPercent = 0;
  TGrafUnits FPositionUnits = muPercent;
  TChartAxis* FMasterAxis = nullptr;

  // Linear pixel measured from the start pixel, or back from the end pixel.
  int LinearPixel(double Value, bool FromEnd) const {
    if (RangeIsZero) return CenterPixel;
    const double d = (Value - WorkMinimum) * PixelsPerUnit;
    return ClampAxisPixel(FromEnd ? EndPixel - d : StartPixel + d);
  }

  bool FLinearMap = true;
  int (TChartAxis::*FPosX)(double) const = &TChartAxis::LinearXPos;
  int (TChartAxis::*FPosY)(double) const = &TChartAxis::LinearYPos;
  int FAlternateRow = 0;
  bool FExponentOff = false;
  bool FDetachLabelEvent = false;

  friend class TCustomAxisPanel;
};

// An axis along the chart's depth (3D): it counts series unless its
// labels show values.
class TChartDepthAxis : public TChartAxis {
  ZV_CLASS(TChartDepthAxis)
public:
  explicit TChartDepthAxis(TCollection* Collection);
  // Values when an active series spreads in depth by its values (3D types),
  // else the series' titles.
  TAxisLabelStyle ResolveLabelStyle() override;
  // The other depth axis of the chart follows.
  void SetInverted(bool Value) override;

protected:
  friend class TCustomAxisPanel;
  // The chart makes its two depth axes itself.
  TChartDepthAxis(TCustomAxisPanel* Chart, bool Standard) : TChartAxis(Chart, Standard) {}
};
