// Financial series and functions: the open-high-low-close data model, candles,
// big candles, volume lines, point and figure; the compression of points
// into periods, and the oscillators (stochastic, RSI, ADX, MACD, volume
// oscillator, CCI, on-balance volume, close location value).
#pragma once

#include <functional>
#include <memory>

#include "chart/core/engine_axis_panel.h"
#include "chart/series/line_series.h"
#include "chart/series/statistical_functions.h"

// A series of the wrong class where a function needs an OHLC series.
ZV_DECLARE_EXCEPTION(EInvalidCast, Exception)

// Points of a date and four prices.
class TOHLCSeries : public TCustomSeries {
  ZV_CLASS(TOHLCSeries)
public:
  // Lists "Date" (date-time), "Close", "High", "Low" and "Open".
  explicit TOHLCSeries(TComponent* AOwner = nullptr);
  // Adds a day's prices; returns the point's index.
  int AddOHLCPoint(double Date, double Open, double High, double Low, double Close);
  // The extremes over all four prices.
  double LargestY() override;
  double SmallestY() override;
  // Random sample days.
  void GenerateRandomPoints(int Count, bool MainValuesOnly) override;
  // 40 sample days.
  int DefaultSampleCount() override { return 40; }
  // Only a series of four prices can feed another.
  bool AcceptsSeriesAsSource(TChartSeries* Series) override { return dynamic_cast<TOHLCSeries*>(Series); }

  // Setting one of the five lists takes the given list's values (as many as
  // the series has points) and its settings; the list keeps its name.
  TChartValueList* DateValues() const { return FXValues; }
  void SetDateValues(TChartValueList* Value) { TakeValueList(FXValues, Value); }
  TChartValueList* CloseValues() const { return FYValues; }
  void SetCloseValues(TChartValueList* Value) { TakeValueList(FYValues, Value); }
  TChartValueList* HighValues() const { return FHighValues; }
  void SetHighValues(TChartValueList* Value) { TakeValueList(FHighValues, Value); }
  TChartValueList* LowValues() const { return FLowValues; }
  void SetLowValues(TChartValueList* Value) { TakeValueList(FLowValues, Value); }
  TChartValueList* OpenValues() const { return FOpenValues; }
  void SetOpenValues(TChartValueList* Value) { TakeValueList(FOpenValues, Value); }

protected:
  // Points Own at Value's values (the own count stays) and takes its settings.
  void TakeValueList(TChartValueList* Own, TChartValueList* Value);

  // The price lists, owned by the series' value lists.
  TChartValueList* FHighValues;
  TChartValueList* FLowValues;
  TChartValueList* FOpenValues;
};

// Candlesticks, open-high-low-close bars, open-close boxes, or a close line.
enum TCandleStyle : int { csCandleStick, csCandleBar, csOpenClose, csLine };
// A day rose when its close is above its open, or above the previous close.
enum TCandleColorStyle : int { cssRelativeToOpen, cssRelativeToClose };
const TEnumInfo& CandleStyleEnumInfo();
const TEnumInfo& CandleColorStyleEnumInfo();

// Open-high-low-close prices as candles (or bars, or a close line), rising
// and falling days in their own colours.
class TCandleSeries : public TOHLCSeries {
  ZV_CLASS(TCandleSeries)
public:
  explicit TCandleSeries(TComponent* AOwner = nullptr);
  ~TCandleSeries() override;
  // Copies the candles' settings, then the series'.
  void Assign(TPersistent* Source) override;
  std::string EditorFormClassName() const override { return "TCandleEditor"; }
  // The gallery's variants: the candle styles.
  void EnumGalleryStyles(const std::function<void(const std::string&)>& Proc) override;
  // One day in the candle style.
  void DrawPoint(int Index) override;
  void ApplyGalleryStyle(TChartSeries* Series, int Index) override;
  // A day's symbol in its rising or falling colour.
  TColor LegendSymbolColor(int Row) override { return Row < 0 ? SeriesColor() : CandleColor(Row); }
  // The extremes of the high and low prices.
  double LargestY() override;
  double SmallestY() override;
  // The day whose candle lies under the pixel.
  int IndexAtPoint(int X, int Y) override;
  // Sample days for a gallery miniature.
  void SetupGalleryPreview(bool Enabled) override;

  // A day's pixels: its X, the four prices' heights, and the body's edges.
  struct TCandleGeometry {
    int X, YOpen, YHigh, YLow, YClose, Left, Right;
  };
  // The pixels of day Index on the series' axes.
  TCandleGeometry CandleGeometry(int Index);
  // True: the point rose (the up gradient).
  bool CandleRising(int Index);
  // The gradient of a day's body.
  TGrafGradient* CandleGradient(int Index) { return CandleRising(Index) ? FUpGradient.get() : FDownGradient.get(); }
  // A day's colour: its own, else the rising or falling colour (days that
  // neither rose nor fell take the day before's).
  TColor CandleColor(int Index);

  // How the days are drawn.
  TCandleStyle CandleStyle() const { return FCandleStyle; }
  void SetCandleStyle(TCandleStyle Value);
  // Pixels of a body's or a tick's width.
  int CandleWidth() const { return FCandleWidth; }
  void SetCandleWidth(int Value) { ChangeInteger(FCandleWidth, Value); }
  // What decides whether a day rose.
  TCandleColorStyle ColorStyle() const { return FColorStyle; }
  void SetColorStyle(TCandleColorStyle Value);
  // The colours of rising (white) and falling (red) days: their gradients' start colours.
  TColor UpCloseColor() const { return FUpGradient->StartColor(); }
  void SetUpCloseColor(TColor Value) { FUpGradient->SetStartColor(Value); }
  TColor DownCloseColor() const { return FDownGradient->StartColor(); }
  void SetDownCloseColor(TColor Value) { FDownGradient->SetStartColor(Value); }
  // Gradient fills of rising and falling bodies (hidden by default).
  TGrafGradient* UpCloseGradient() const { return FUpGradient.get(); }
  void SetUpCloseGradient(TGrafGradient* Value) { FUpGradient->Assign(Value); }
  TGrafGradient* DownCloseGradient() const { return FDownGradient.get(); }
  void SetDownCloseGradient(TGrafGradient* Value) { FDownGradient->Assign(Value); }
  // The high-low lines; clDefault colour: the body outline's.
  TChartPen* HighLowPen() const { return FHighLowPen.get(); }
  void SetHighLowPen(TChartPen* Value) { FHighLowPen->Assign(Value); }
  // The open and close ticks of csCandleBar.
  bool ShowOpenTick() const { return FShowOpenTick; }
  void SetShowOpenTick(bool Value) { ChangeBool(FShowOpenTick, Value); }
  bool ShowCloseTick() const { return FShowCloseTick; }
  void SetShowCloseTick(bool Value) { ChangeBool(FShowCloseTick, Value); }
  // Bodies as 3D boxes, with darker sides (the pointer's settings).
  bool CandleDraw3D() const { return FPointer->Draw3D(); }
  void SetCandleDraw3D(bool Value) { FPointer->SetDraw3D(Value); }
  bool CandleDark3D() const { return FPointer->Dark3D(); }
  void SetCandleDark3D(bool Value) { FPointer->SetDark3D(Value); }
  // The bodies' outline.
  TChartPen* CandlePen() const { return FPointer->Pen(); }
  void SetCandlePen(TChartPen* Value) { FPointer->Pen()->Assign(Value); }

private:
  TCandleStyle FCandleStyle = csCandleStick;
  int FCandleWidth = 4;
  TCandleColorStyle FColorStyle = cssRelativeToOpen;
  std::unique_ptr<TGrafGradient> FUpGradient;
  std::unique_ptr<TGrafGradient> FDownGradient;
  std::unique_ptr<TChartPen> FHighLowPen;
  bool FShowOpenTick = true;
  bool FShowCloseTick = true;
  int FPrevLineX = 0, FPrevLineY = 0;
};

// Candles whose marks show the four prices around the candle.
class TBigCandleSeries : public TCandleSeries {
  ZV_CLASS(TBigCandleSeries)
public:
  explicit TBigCandleSeries(TComponent* AOwner = nullptr);
  // Four marks around the candle: open, high, low and close.
  void DrawPointMark(int Index, const std::string& Text, TSeriesMarkPosition& Position) override;
  // Pixels between the candle and its marks, across and up.
  int HorizGap() const { return FHorizGap; }
  void SetHorizGap(int Value) { ChangeInteger(FHorizGap, Value); }
  int VertGap() const { return FVertGap; }
  void SetVertGap(int Value) { ChangeInteger(FVertGap, Value); }

private:
  int FHorizGap = 20;
  int FVertGap = 6;
};

// Vertical lines from a base level to each value.
class TVolumeSeries : public TCustomSeries {
  ZV_CLASS(TVolumeSeries)
public:
  explicit TVolumeSeries(TComponent* AOwner = nullptr);
  // Copies the origin, then the line series' settings.
  void Assign(TPersistent* Source) override;
  std::string EditorFormClassName() const override { return "TVolumeSeriesEditor"; }
  // The gallery's variants: dotted, colours, origin.
  void EnumGalleryStyles(const std::function<void(const std::string&)>& Proc) override;
  // A line across the symbol's box.
  void PaintLegendSymbol(int Row, const TRect& R) override;
  // One vertical line from the base.
  void DrawPoint(int Index) override;
  // Also the line pen's colour.
  void SetSeriesColor(TColor Value) override;
  void ApplyGalleryStyle(TChartSeries* Series, int Index) override;
  // The line under the pixel.
  int IndexAtPoint(int X, int Y) override;
  // Random sample volumes.
  void GenerateRandomPoints(int Count, bool MainValuesOnly) override;
  void SetupGalleryPreview(bool Enabled) override;
  // 26 sample volumes.
  int DefaultSampleCount() override { return 26; }

  // The volumes (the Y list); setting copies a list's settings.
  TChartValueList* VolumeValues() const { return FYValues; }
  void SetVolumeValues(TChartValueList* Value) { ReplaceValueList(FYValues, Value); }
  // Lines start at YOrigin (else at the bottom of the axis).
  bool UseYOrigin() const { return FUseYOrigin; }
  void SetUseYOrigin(bool Value) { ChangeBool(FUseYOrigin, Value); }
  // The base value with UseYOrigin.
  double YOrigin() const { return FYOrigin; }
  void SetYOrigin(double Value) { ChangeDouble(FYOrigin, Value); }
  // The pixel the lines start at.
  int BasePixel();
  // Pen selections made by the last pass (consecutive points of one colour share one).
  int PenSelections = 0;

private:
  bool FUseYOrigin = false;
  double FYOrigin = 0;
  TColor FLastColor = clNone;
};

// A point-and-figure chart: columns of X (rises) and O (falls) boxes, a new
// column when the price turns by ReversalAmount boxes.
class TPointFigureSeries : public TOHLCSeries {
  ZV_CLASS(TPointFigureSeries)
public:
  explicit TPointFigureSeries(TComponent* AOwner = nullptr);
  ~TPointFigureSeries() override;
  std::string EditorFormClassName() const override { return "TPointFigureEditor"; }
  // The two symbols follow the series onto its chart.
  void SetParentChart(TCustomAxisPanel* Value) override;
  // The columns of boxes.
  void DrawVisiblePoints() override;
  // The legend shows "Up" and "Down" with their symbols' colours.
  int LegendEntryCount() override { return 2; }
  TColor LegendSymbolColor(int Row) override;
  std::string ComposeLegendText(int Index, TLegendTextStyle Style) override;
  // The horizontal axis counts columns.
  double LargestX() override { return BuildColumns(false) - 1; }
  double SmallestX() override { return 0; }
  // Sample days for a gallery miniature.
  void SetupGalleryPreview(bool Enabled) override;

  // The walk over the points; returns the number of columns. With Boxes,
  // each drawn box is reported as (column, value, rising).
  int BuildColumns(bool Draw, const std::function<void(int, double, bool)>& Boxes = {});

  // The price step of one box.
  double BoxSize() const { return FBoxSize; }
  void SetBoxSize(double Value) { ChangeDouble(FBoxSize, Value); }
  // Boxes the price must move back to start a new column.
  double ReversalAmount() const { return FReversalAmount; }
  void SetReversalAmount(double Value) { ChangeDouble(FReversalAmount, Value); }
  // The symbols of rising (a green cross) and falling (a red circle) columns.
  TSeriesPointer* UpSymbol() const { return FUp.get(); }
  void SetUpSymbol(TSeriesPointer* Value) { FUp->Assign(Value); }
  TSeriesPointer* DownSymbol() const { return FDown.get(); }
  void SetDownSymbol(TSeriesPointer* Value) { FDown->Assign(Value); }

private:
  void DrawBoxes(TSeriesPointer* Symbol, int Column, double From, double To, bool Draw,
                 const std::function<void(int, double, bool)>& Boxes);
  double FBoxSize = 1;
  double FReversalAmount = 3;
  std::unique_ptr<TSeriesPointer> FUp;
  std::unique_ptr<TSeriesPointer> FDown;
};

// ---- Compression ------------------------------------------------------------

// The period a compression groups points into.
enum TCompressionPeriod : int {
  ocDay,
  ocWeek,
  ocMonth,
  ocBiMonth,
  ocQuarter,
  ocYear,
  ocSecond,
  ocTenSecond,
  ocMinute,
  ocTwoMinutes,
  ocFiveMinutes,
  ocTenMinutes,
  ocFifteenMinutes,
  ocTwentyMinutes,
  ocHalfHour,
  ocHour,
  ocTwoHours,
  ocThreeHour,
  ocSixHour,
  ocTwelveHour
};
const TEnumInfo& CompressionPeriodEnumInfo();

class TCompressFunction;
// Lets the program change a source point's date before it is grouped.
using TCompressGetDate =
    std::function<void(TCompressFunction* Sender, TChartSeries* Source, int ValueIndex, double& Date)>;

// Groups a price series into longer periods (week, month, ...): open of
// the first point, close of the last, the period's high and low.
class TCompressFunction : public TGrafFunction {
  ZV_CLASS(TCompressFunction)
public:
  // Weeks, from one source.
  explicit TCompressFunction(TComponent* AOwner = nullptr);
  std::string EditorFormClassName() const override { return "TCompressFuncEditor"; }
  // Candles for a gallery miniature.
  void SetupGalleryPreview(TCustomAxisPanel* Chart) override;
  // One OHLC point per period into an OHLC parent (nothing for another kind).
  void ComputeFrom(TChartSeries* Source) override;
  // The period points are grouped by.
  TCompressionPeriod Compress() const { return FCompress; }
  void SetCompress(TCompressionPeriod Value);
  // Changes a point's date before it is grouped.
  TCompressGetDate OnGetDate;
  // The group key of a date: it holds every larger unit too, so dates far
  // apart never share a key.
  static int64_t GroupKey(double Date, TCompressionPeriod Period);

private:
  TCompressionPeriod FCompress = ocWeek;
};

// ---- Oscillators ------------------------------------------------------------

// Stochastic oscillator (G. Lane): where the last close stands in the
// period's low..high range, in percent.
class TStochasticFunction : public TGrafMovingFunction {
  ZV_CLASS(TStochasticFunction)
public:
  // One source, its list hidden in the editor.
  explicit TStochasticFunction(TComponent* AOwner = nullptr);
  // 100 (close - lowest low) / (highest high - lowest low) over the period.
  double ComputeValue(TChartSeries* Source, int First, int Last) override;
};

// Rises and falls from each day's open to close, or from close to close.
enum TRSIStyle : int { rsiOpenClose, rsiClose };
const TEnumInfo& RSIStyleEnumInfo();

// Relative strength index (J. W. Wilder, 1978): rises against falls over
// the period, 0..100.
class TRSIFunction : public TGrafMovingFunction {
  ZV_CLASS(TRSIFunction)
public:
  // One source, its list hidden in the editor.
  explicit TRSIFunction(TComponent* AOwner = nullptr);
  // The index over points First..Last.
  double ComputeValue(TChartSeries* Source, int First, int Last) override;
  // Only OHLC series.
  bool AcceptsSource(TChartSeries* Source) override { return dynamic_cast<TOHLCSeries*>(Source); }
  // How rises and falls are measured.
  TRSIStyle Style() const { return FStyle; }
  void SetStyle(TRSIStyle Value);

private:
  TRSIStyle FStyle = rsiOpenClose;
};

// Average directional index, with its +DI and -DI lines as hidden series.
class TADXFunction : public TGrafFunction {
  ZV_CLASS(TADXFunction)
public:
  // A period of 14, green +DI and red -DI lines.
  explicit TADXFunction(TComponent* AOwner = nullptr);
  ~TADXFunction() override;
  std::string EditorFormClassName() const override { return "TADXFuncEditor"; }
  // The ADX into the parent, +DI and -DI into their lines.
  void ComputeFrom(TChartSeries* Source) override;
  // Only OHLC series.
  bool AcceptsSource(TChartSeries* Source) override { return dynamic_cast<TOHLCSeries*>(Source); }
  // The +DI and -DI lines and their pens.
  TChartSeries* UpLine() const { return FUp->Series(); }
  TChartSeries* DownLine() const { return FDown->Series(); }
  TChartPen* UpLinePen() const { return UpLine() ? UpLine()->Pen() : nullptr; }
  void SetUpLinePen(TChartPen* Value);
  TChartPen* DownLinePen() const { return DownLine() ? DownLine()->Pen() : nullptr; }
  void SetDownLinePen(TChartPen* Value);

private:
  std::unique_ptr<THiddenSeriesLink> FUp;
  std::unique_ptr<THiddenSeriesLink> FDown;
};

// Moving average convergence/divergence, with its signal line and the
// histogram of their difference as hidden series.
class TMACDFunction : public TGrafMovingFunction {
  ZV_CLASS(TMACDFunction)
public:
  // Periods 12 and 26, a signal of 9; a green signal line, a red histogram.
  explicit TMACDFunction(TComponent* AOwner = nullptr);
  ~TMACDFunction() override;
  std::string EditorFormClassName() const override { return "TMACDFuncEditor"; }
  // The MACD line (fast less slow exponential average) into the parent, its
  // signal line and the histogram of their difference.
  void ComputeFrom(TChartSeries* Source) override;
  // The signal line and histogram empty with the parent.
  void SeriesCleared() override;
  // The fast average's period (Period is the slow one's).
  double Period2() const { return FPeriod2; }
  void SetPeriod2(double Value);
  // The signal line's own average period.
  int Period3() const;
  void SetPeriod3(int Value);
  // The signal line and the histogram series.
  TChartSeries* SignalLine() const { return FSignal->Series(); }
  TVolumeSeries* Histogram() const { return dynamic_cast<TVolumeSeries*>(FHistogram->Series()); }
  // The pens of the MACD line, the signal line and the histogram.
  TChartPen* MACDPen() const { return ParentSeries() ? ParentSeries()->Pen() : nullptr; }
  void SetMACDPen(TChartPen* Value);
  TChartPen* MACDExpPen() const { return SignalLine() ? SignalLine()->Pen() : nullptr; }
  void SetMACDExpPen(TChartPen* Value);
  TChartPen* HistogramPen() const { return Histogram() ? Histogram()->Pen() : nullptr; }
  void SetHistogramPen(TChartPen* Value);

private:
  TGrafFunction* SignalAverage() const;

  double FPeriod2 = 12;
  std::unique_ptr<THiddenSeriesLink> FSignal;
  std::unique_ptr<THiddenSeriesLink> FHistogram;
};

// Percentage volume oscillator: fast and slow exponential averages.
class TPVOFunction : public TGrafFunction {
  ZV_CLASS(TPVOFunction)
public:
  // Periods 12 and 26, from one source.
  explicit TPVOFunction(TComponent* AOwner = nullptr);
  std::string EditorFormClassName() const override { return "TPVOFuncEditor"; }
  // The difference of the two averages at each point.
  void ComputeFrom(TChartSeries* Source) override;
  // The difference relative to the fast average (else the plain difference).
  bool Percentage() const { return FPercentage; }
  void SetPercentage(bool Value);
  // The slow average's period (Period is the fast one's).
  int Period2() const { return static_cast<int>(FPeriod2); }
  void SetPeriod2(int Value);

private:
  bool FPercentage = true;
  double FPeriod2 = 26;
};

// Commodity channel index.
class TCCIFunction : public TGrafFunction {
  ZV_CLASS(TCCIFunction)
public:
  // A period of 20, from one OHLC source.
  explicit TCCIFunction(TComponent* AOwner = nullptr);
  std::string EditorFormClassName() const override { return "TCCIFuncEditor"; }
  // The index at each point from the period's typical prices.
  void ComputeFrom(TChartSeries* Source) override;
  // Only OHLC series.
  bool AcceptsSource(TChartSeries* Source) override { return dynamic_cast<TOHLCSeries*>(Source); }
  // The divisor constant (0.015).
  double Constant() const { return FConstant; }
  void SetConstant(double Value);

private:
  double FConstant = 0.015;
};

// The base of the functions reading volumes from a second series.
class TVolumeReadingFunction : public TGrafFunction {
  ZV_CLASS(TVolumeReadingFunction)
public:
  // One OHLC source, its list hidden in the editor.
  explicit TVolumeReadingFunction(TComponent* AOwner = nullptr);
  ~TVolumeReadingFunction() override;
  // Only OHLC series.
  bool AcceptsSource(TChartSeries* Source) override { return dynamic_cast<TOHLCSeries*>(Source); }
  // The series of the volumes (borrowed; nil: none).
  TChartSeries* Volume() const { return FVolume; }
  void SetVolume(TChartSeries* Value);

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;
  // The source as an OHLC series; a series of another class raises.
  static TOHLCSeries* AsOHLC(TChartSeries* Source);
  TChartSeries* FVolume = nullptr;
};

// On-balance volume: the volume added on rising days, taken off on falling ones.
class TOBVFunction : public TVolumeReadingFunction {
  ZV_CLASS(TOBVFunction)
public:
  explicit TOBVFunction(TComponent* AOwner = nullptr) : TVolumeReadingFunction(AOwner) {}
  std::string EditorFormClassName() const override { return "TOBVFuncEditor"; }
  // The running volume balance at each day.
  void ComputeFrom(TChartSeries* Source) override;
};

// Close location value: where the close stands between low and high, -1..1,
// times the volume when there is one, accumulated when Accumulate.
class TCLVFunction : public TVolumeReadingFunction {
  ZV_CLASS(TCLVFunction)
public:
  explicit TCLVFunction(TComponent* AOwner = nullptr) : TVolumeReadingFunction(AOwner) {}
  std::string EditorFormClassName() const override { return "TCLVFuncEditor"; }
  // The value at each day.
  void ComputeFrom(TChartSeries* Source) override;
  // Each day's value is added to the days before.
  bool Accumulate() const { return FAccumulate; }
  void SetAccumulate(bool Value);

private:
  bool FAccumulate = true;
};

// Registers (and drops) the financial series and functions in the gallery.
void RegisterFinancialTypes();
void UnregisterFinancialTypes();
