// Statistics series: error whiskers alone (TErrorSeries) or on bars
// (TErrorBarSeries), and the high-low band (THighLowSeries).
#pragma once

#include <memory>
#include <string>

#include "chart/series/bar_series.h"

// Which way the whiskers reach from the point: left, right, both sideways, up, down, or both up and down.
enum TErrorSeriesStyle : int { essLeft, essRight, essLeftRight, essTop, essBottom, essTopBottom };
// Whether ErrorWidth is a percent of the bar's width or pixels.
enum TErrorWidthUnits : int { ewuPercent, ewuPixels };
const TEnumInfo& ErrorSeriesStyleEnumInfo();
const TEnumInfo& ErrorWidthUnitsEnumInfo();

// A value with an error around it per point: whiskers, drawn with or without the bar.
class TCustomErrorSeries : public TBarSeries {
  ZV_CLASS(TCustomErrorSeries)
public:
  // DrawBars fixes for good whether the bars are drawn under the whiskers.
  TCustomErrorSeries(TComponent* AOwner, bool DrawBars);

  std::string EditorFormClassName() const override { return "TErrorSeriesEditor"; }
  // Room on the axes for the whiskers' caps, as wide as the error pen.
  void GetHorizMargins(int& Left, int& Right) override;
  void GetVertMargins(int& Top, int& Bottom) override;
  // A whisker in the legend's symbol box.
  void PaintLegendSymbol(int Row, const TRect& R) override;
  // Without bars, also the whiskers' colour.
  void SetSeriesColor(TColor Value) override;
  // The range reaches the whiskers' ends (with bars, only away from the origin).
  double LargestY() override;
  double SmallestY() override;
  // The gallery lists no stacking variants.
  bool OffersStackStyles() override { return false; }
  // The bar (when drawn) and then its whiskers.
  void PaintBarShape(int Index, int Top, int Bottom) override;
  // Sample values with small errors.
  void GenerateRandomPoints(int Count, bool MainValuesOnly) override;
  // A palette colour for the whiskers in a gallery miniature.
  void SetupGalleryPreview(bool Enabled) override;

  // Adds a point and its error; returns its index.
  int AddErrorBar(double X, double Y, double Error, const std::string& Label = "", TColor Color = clDefault);

  // The whiskers' pen; hidden, no whiskers are drawn.
  TChartPen* ErrorPen() const { return FErrorPen.get(); }
  void SetErrorPen(TChartPen* Value);
  // Which way the whiskers reach.
  TErrorSeriesStyle ErrorStyle() const { return FErrorStyle; }
  void SetErrorStyle(TErrorSeriesStyle Value);
  // Each point's error: the whiskers' length in axis units (0 draws none).
  TChartValueList* ErrorValues() const { return FErrorValues; }
  void SetErrorValues(TChartValueList* Value) { ReplaceValueList(FErrorValues, Value); }
  // The caps' width in ErrorWidthUnits; 0 makes them as wide as the bar.
  int ErrorWidth() const { return FErrorWidth; }
  void SetErrorWidth(int Value) { ChangeInteger(FErrorWidth, Value); }
  // Whether ErrorWidth is a percent of the bar's width or pixels.
  TErrorWidthUnits ErrorWidthUnits() const { return FErrorWidthUnits; }
  void SetErrorWidthUnits(TErrorWidthUnits Value);
  // Whether the bars are drawn under the whiskers.
  bool DrawBars() const { return FDrawBars; }

  // Draws one whisker shape: centre, length (pixels), cap width.
  void DrawWhiskers(int X, int Y, int Length, int CapWidth, bool Is3D);

private:
  std::unique_ptr<TChartPen> FErrorPen;
  TErrorSeriesStyle FErrorStyle = essTopBottom;
  TChartValueList* FErrorValues;
  int FErrorWidth = 100;
  TErrorWidthUnits FErrorWidthUnits = ewuPercent;
  bool FDrawBars;
};

// Whiskers alone, in the series' colour.
class TErrorSeries : public TCustomErrorSeries {
  ZV_CLASS(TErrorSeries)
public:
  explicit TErrorSeries(TComponent* AOwner = nullptr) : TCustomErrorSeries(AOwner, false) {}
};

// Bars with whiskers pointing away from the origin.
class TErrorBarSeries : public TCustomErrorSeries {
  ZV_CLASS(TErrorBarSeries)
public:
  // Whiskers upwards (downwards for bars below the origin).
  explicit TErrorBarSeries(TComponent* AOwner = nullptr);
};

// A band between a high and a low line, filled where they enclose it.
class THighLowSeries : public TChartSeries {
  ZV_CLASS(THighLowSeries)
public:
  explicit THighLowSeries(TComponent* AOwner = nullptr);
  ~THighLowSeries() override;

  std::string EditorFormClassName() const override { return "THighLowEditor"; }
  // Gallery variants: filled, without verticals, without the high or the low line.
  void EnumGalleryStyles(const std::function<void(const std::string&)>& Proc) override;
  // Each point draws the band from the previous one to itself.
  void DrawVisiblePoints() override;
  void DrawPoint(int Index) override;
  // Sets up a series as gallery variant Index.
  void ApplyGalleryStyle(TChartSeries* Series, int Index) override;
  // The range covers both highs and lows.
  double LargestY() override;
  double SmallestY() override;
  // The point whose band piece, from the previous point, holds the pixel.
  int IndexAtPoint(int X, int Y) override;
  // A sample random walk of highs with lows below them.
  void GenerateRandomPoints(int Count, bool MainValuesOnly) override;
  // Only another high-low series can feed it.
  bool AcceptsSeriesAsSource(TChartSeries* Series) override;

  // Adds a point with both ends; returns its index.
  int AddHighLow(double X, double High, double Low);

  // The band's upper and lower values (the Y list is the highs).
  TChartValueList* HighValues() const { return YValues(); }
  void SetHighValues(TChartValueList* Value) { SetYValues(Value); }
  TChartValueList* LowValues() const { return FLowValues; }
  void SetLowValues(TChartValueList* Value) { ReplaceValueList(FLowValues, Value); }
  // The lines joining the highs and joining the lows (Pen draws the vertical from high to low at each point).
  TChartPen* HighPen() const { return FHighPen.get(); }
  void SetHighPen(TChartPen* Value) { FHighPen->Assign(Value); }
  TChartPen* LowPen() const { return FLowPen.get(); }
  void SetLowPen(TChartPen* Value) { FLowPen->Assign(Value); }
  // The fill where the high is above the low, and where it is not; clear by default.
  TChartBrush* HighBrush() const { return Brush(); }
  void SetHighBrush(TChartBrush* Value) { SetBrush(Value); }
  TChartBrush* LowBrush() const { return FLowBrush.get(); }
  void SetLowBrush(TChartBrush* Value) { FLowBrush->Assign(Value); }
  // The fill's transparency, percent.
  int Transparency() const { return FTransparency; }
  void SetTransparency(int Value) { ChangeInteger(FTransparency, Value); }

private:
  TChartValueList* FLowValues;
  std::unique_ptr<TChartPen> FHighPen;
  std::unique_ptr<TChartPen> FLowPen;
  std::unique_ptr<TChartBrush> FLowBrush;
  int FTransparency = 0;
  int FPrevX = 0;
  int FPrevHigh = 0;
  int FPrevLow = 0;
  int FPrevIndex = -1;
};
