// Statistical chart functions: moving and exponential averages, momentum,
// performance, root mean square, standard deviation, variance; Bollinger
// bands, crossing points and the perimeter; polynomial fitting, trends and
// correlation; down-sampling.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "chart/core/engine_function.h"
#include "chart/core/engine_series.h"

class TFastLineSeries;

// A series a function owns and shows beside its parent (an extra line): it
// is hidden from the legend and the editor and never saved. The chart may
// free it first while it is being destroyed; the link then forgets it.
class THiddenSeriesLink : public TComponent {
public:
  // Takes the series (and frees it with the link, if the chart has not).
  explicit THiddenSeriesLink(TChartSeries* Series);
  ~THiddenSeriesLink() override;
  // The series held; nil once the chart freed it.
  TChartSeries* Series() const { return FSeries; }

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

private:
  TChartSeries* FSeries;
};

// Puts Series into Parent's chart with Parent's vertical axis, X date flag
// and draw handlers.
void PlaceBesideParent(TChartSeries* Parent, TChartSeries* Series);

// The text of a moving average run with no period.
extern const std::string GrafMsgPeriodMustBeBiggerThanZero;

// The mean of each period; Weighted weighs each value by its X value,
// WeightedIndex by its place in the period (the last counting most).
class TMovingAverageFunction : public TGrafMovingFunction {
  ZV_CLASS(TMovingAverageFunction)
public:
  explicit TMovingAverageFunction(TComponent* AOwner = nullptr) : TGrafMovingFunction(AOwner) {}
  std::string EditorFormClassName() const override { return "TMovAveFuncEditor"; }
  // The (weighted) mean of points First..Last.
  double ComputeValue(TChartSeries* Source, int First, int Last) override;
  // Each value weighed by its X value; WeightedIndex: by its place in the period.
  bool Weighted() const { return FWeighted; }
  void SetWeighted(bool Value);
  bool WeightedIndex() const { return FWeightedIndex; }
  void SetWeightedIndex(bool Value);

private:
  bool FWeighted = false;
  bool FWeightedIndex = false;
};

// The previous source value (not the previous result) enters each value.
class TExpAverageFunction : public TGrafMovingFunction {
  ZV_CLASS(TExpAverageFunction)
public:
  explicit TExpAverageFunction(TComponent* AOwner = nullptr) : TGrafMovingFunction(AOwner) {}
  std::string EditorFormClassName() const override { return "TExpAveFuncEditor"; }
  // Weight times the period's last value plus (1 - Weight) times the one before.
  double ComputeValue(TChartSeries* Source, int First, int Last) override;
  // The weight of the newer value (0.2).
  double Weight() const { return FWeight; }
  void SetWeight(double Value);

private:
  double FWeight = 0.2;
};

// The exponential moving average over the whole source, started from its
// first value.
class TExpMovAveFunction : public TGrafFunction {
  ZV_CLASS(TExpMovAveFunction)
public:
  // A period of 10 points, from one source.
  explicit TExpMovAveFunction(TComponent* AOwner = nullptr);
  // One point per source point (see ExpMovingAverage).
  void ComputeFrom(TChartSeries* Source) override;
};

// The exponential moving average of Values with the given period: one value
// per input value, starting with the first; empty below two values or with
// a period that is not positive.
std::vector<double> ExpMovingAverage(const std::vector<double>& Values, double Period);

// A period's last value less its first.
class TMomentumFunction : public TGrafMovingFunction {
  ZV_CLASS(TMomentumFunction)
public:
  explicit TMomentumFunction(TComponent* AOwner = nullptr) : TGrafMovingFunction(AOwner) {}
  // The last value less the first.
  double ComputeValue(TChartSeries* Source, int First, int Last) override;
};

// A period's last value as a percentage of its first.
class TMomentumDivFunction : public TGrafMovingFunction {
  ZV_CLASS(TMomentumDivFunction)
public:
  explicit TMomentumDivFunction(TComponent* AOwner = nullptr) : TGrafMovingFunction(AOwner) {}
  // 100 times the last value over the first.
  double ComputeValue(TChartSeries* Source, int First, int Last) override;
};

// The change since the series' first value, in percent.
class TPerformanceFunction : public TGrafMovingFunction {
  ZV_CLASS(TPerformanceFunction)
public:
  explicit TPerformanceFunction(TComponent* AOwner = nullptr) : TGrafMovingFunction(AOwner) {}
  // The change from the source's first value, percent.
  double ComputeValue(TChartSeries* Source, int First, int Last) override;
};

// Root mean square; Complete divides by n, else by n - 1.
class TRMSFunction : public TGrafFunction {
  ZV_CLASS(TRMSFunction)
public:
  explicit TRMSFunction(TComponent* AOwner = nullptr) : TGrafFunction(AOwner) {}
  // Its editor form (also the standard deviation's).
  std::string EditorFormClassName() const override { return "TRMSFuncEditor"; }
  // Over a range, or over the sources at Index.
  double ComputeValue(TChartSeries* Source, int First, int Last) override;
  double ComputeValueMany(TCustomSeriesList* Sources, int Index) override;
  // Divide by n (the population form) rather than n - 1.
  bool Complete() const { return FComplete; }
  void SetComplete(bool Value);

protected:
  // The function's value from the sums gathered so far.
  virtual double Result();
  // Backing of Complete, and the running count and sums.
  bool FComplete = false;
  int FCount = 0;
  double FSum = 0;
  double FSumSquares = 0;
};

// Complete: the population form; else the sample form.
class TStdDeviationFunction : public TRMSFunction {
  ZV_CLASS(TStdDeviationFunction)
public:
  explicit TStdDeviationFunction(TComponent* AOwner = nullptr) : TRMSFunction(AOwner) {}

protected:
  double Result() override;
};

// Population variance of the main values.
class TVarianceFunction : public TGrafFunction {
  ZV_CLASS(TVarianceFunction)
public:
  explicit TVarianceFunction(TComponent* AOwner = nullptr) : TGrafFunction(AOwner) {}
  // Over a range, or over the sources at Index.
  double ComputeValue(TChartSeries* Source, int First, int Last) override;
  double ComputeValueMany(TCustomSeriesList* Sources, int Index) override;
};

// ---- Bands, crossings, hull -------------------------------------------------

// Upper band in the parent, lower band in a hidden series of its own.
class TBollingerFunction : public TGrafFunction {
  ZV_CLASS(TBollingerFunction)
public:
  // A period of 10, deviation 2, exponential, from one source.
  explicit TBollingerFunction(TComponent* AOwner = nullptr);
  ~TBollingerFunction() override;
  std::string EditorFormClassName() const override { return "TBollingerFuncEditor"; }
  // The upper band into the parent and the lower band into its own series:
  // the (exponential) moving average plus and minus Deviation standard deviations.
  void ComputeFrom(TChartSeries* Source) override;
  // The lower band empties with the parent.
  void SeriesCleared() override;
  // The bands around an exponential (else a plain) moving average.
  bool Exponential() const { return FExponential; }
  void SetExponential(bool Value);
  // Standard deviations between the average and each band.
  double Deviation() const { return FDeviation; }
  void SetDeviation(double Value);
  // The lower band's series.
  TChartSeries* LowBand() const { return FLowBand->Series(); }
  // The bands' lines (the parent's pen, the lower band's pen).
  TChartPen* UpperBandPen() const;
  void SetUpperBandPen(TChartPen* Value);
  TChartPen* LowBandPen() const;
  void SetLowBandPen(TChartPen* Value);

private:
  void Band(TChartSeries* Source, TChartSeries* Target, double Factor);
  bool FExponential = true;
  double FDeviation = 2;
  std::unique_ptr<THiddenSeriesLink> FLowBand;
};

// The points where the lines of two sources cross.
class TCrossPointsFunction : public TGrafFunction {
  ZV_CLASS(TCrossPointsFunction)
public:
  explicit TCrossPointsFunction(TComponent* AOwner = nullptr);
  // No options to edit.
  std::string EditorFormClassName() const override { return ""; }
  // A point at every crossing of the first two sources' lines.
  void ComputeFrom(TChartSeries* Source) override;
};

// The convex hull of the source's points on screen, closed.
class TPerimeterFunction : public TGrafFunction {
  ZV_CLASS(TPerimeterFunction)
public:
  explicit TPerimeterFunction(TComponent* AOwner = nullptr);
  // The hull's corners in order, back to the first.
  void ComputeFrom(TChartSeries* Source) override;
};

// ---- Polynomial fitting -----------------------------------------------------

// A vector of the polynomial solver.
using TPolyVector = std::vector<long double>;  // 1-based: element 0 unused

// 1, X, X^2 ... X^(K-1) into Out[1..K].
void PowersOf(int K, TPolyVector& Out, long double X);
// The polynomial with coefficients C[1..K] (C[1] constant) at X.
long double PolynomialValue(int K, const TPolyVector& C, long double X);
// Solves A x = B (order M, 1-based); the determinant, 0 when singular.
long double SolveByElimination(int M, std::vector<TPolyVector>& A, TPolyVector& B, long double Tolerance,
                               TPolyVector& Out);
// Raises "Cannot process fitting" when the normal equations are singular.
void LeastSquaresPolynomial(int N, int K, const TPolyVector& X, TPolyVector& Coefficients, const TPolyVector& Y);

// The kind of fit (polynomial only).
enum TTypeFitting : int { cfPolynomial };
const TEnumInfo& TypeFittingEnumInfo();

// A least-squares polynomial through a range of the source's points,
// drawn at Factor points per source interval.
class TCustomFittingFunction : public TGrafFunction {
  ZV_CLASS(TCustomFittingFunction)
public:
  explicit TCustomFittingFunction(TComponent* AOwner = nullptr);
  // Fits the polynomial to the calculation range, then adds the curve.
  void ComputeFrom(TChartSeries* Source) override;
  // Adds the fitted curve's points over the drawing range.
  virtual void AddFittedCurve(TChartSeries* Source);

  // The polynomial's number of coefficients (1..20).
  int PolyDegree() const { return FPolyDegree; }
  void SetPolyDegree(int Value);
  // The kind of fit.
  TTypeFitting TypeFitting() const { return FTypeFitting; }
  void SetTypeFitting(TTypeFitting Value);
  // The source points the curve is drawn over (-1: from the first, to the last).
  int FirstPoint() const { return FFirstPoint; }
  void SetFirstPoint(int Value) { ChangeInt(FFirstPoint, Value); }
  int LastPoint() const { return FLastPoint; }
  void SetLastPoint(int Value) { ChangeInt(FLastPoint, Value); }
  // The source points the fit uses (-1: from the first, to the last).
  int FirstCalcPoint() const { return FFirstCalcPoint; }
  void SetFirstCalcPoint(int Value) { ChangeInt(FFirstCalcPoint, Value); }
  int LastCalcPoint() const { return FLastCalcPoint; }
  void SetLastCalcPoint(int Value) { ChangeInt(FLastCalcPoint, Value); }
  // Curve points per source interval (at least 1).
  int Factor() const { return FFactor; }
  void SetFactor(int Value) { ChangeInt(FFactor, std::max(1, Value)); }
  // The value of the last fitted polynomial at X.
  double GetCurveYValue(TChartSeries* Source, double X);

protected:
  // Sets Field and recalculates when Value differs.
  void ChangeInt(int& Field, int Value);
  // Backing of the fit's properties above, and the fitted coefficients (FAnswer).
  int FPolyDegree = 5;
  TTypeFitting FTypeFitting = cfPolynomial;
  int FFirstPoint = -1;
  int FLastPoint = -1;
  int FFirstCalcPoint = -1;
  int FLastCalcPoint = -1;
  int FFactor = 1;
  TPolyVector FAnswer = TPolyVector(21, 0.0L);
  double FYOffset = 0;
};

// The polynomial fit, as the editor offers it.
class TCurveFittingFunction : public TCustomFittingFunction {
  ZV_CLASS(TCurveFittingFunction)
public:
  explicit TCurveFittingFunction(TComponent* AOwner = nullptr) : TCustomFittingFunction(AOwner) {}
};

// A straight or an exponential trend.
enum TTrendKind { tkLinear = 0, tkExponential = 2 };

// The sums of a least-squares line, shared by the trend functions.
class TCustomTrendFunction : public TGrafFunction {
  ZV_CLASS(TCustomTrendFunction)
public:
  explicit TCustomTrendFunction(TComponent* AOwner = nullptr) : TGrafFunction(AOwner) {}
  // The trend line over a period (or the whole source) as its two end points.
  void ComputePeriodPoint(TChartSeries* Source, int First, int Last, double Position) override;
  void ComputeWhole(TChartSeries* Source, TChartValueList* Other) override;
  // Unused: trends add lines, not values.
  double ComputeValue(TChartSeries*, int, int) override { return 0; }
  double ComputeValueMany(TCustomSeriesList*, int) override { return 0; }
  // The line y = A + B x (linear) or y = A exp(B x) over First..Last (-1:
  // all points); false where it is undefined.
  bool CalculateTrend(TChartSeries* Source, int First, int Last, double& A, double& B);

protected:
  // Gathers the sums; false when the range has fewer than two usable points.
  bool CalculateSums(TChartSeries* Source, int First, int Last);
  TTrendKind FKind = tkLinear;
  int FCount = 0;
  double Sx = 0, Sy = 0, Sxy = 0, Sxx = 0, Syy = 0;
};

// The straight trend line through the source's points.
class TTrendFunction : public TCustomTrendFunction {
  ZV_CLASS(TTrendFunction)
public:
  explicit TTrendFunction(TComponent* AOwner = nullptr) : TCustomTrendFunction(AOwner) {}
};

// An exponential trend: the line fitted to the logarithms of the values.
class TExpTrendFunction : public TCustomTrendFunction {
  ZV_CLASS(TExpTrendFunction)
public:
  explicit TExpTrendFunction(TComponent* AOwner = nullptr) : TCustomTrendFunction(AOwner) { FKind = tkExponential; }
};

// The correlation coefficient of the source's X and Y values.
class TCorrelationFunction : public TCustomTrendFunction {
  ZV_CLASS(TCorrelationFunction)
public:
  explicit TCorrelationFunction(TComponent* AOwner = nullptr) : TCustomTrendFunction(AOwner) {}
  // NaN where the correlation is undefined.
  double ComputeValue(TChartSeries* Source, int First, int Last) override;
  // The coefficient as one point (or a line across the source, by SinglePointResults).
  void ComputePeriodPoint(TChartSeries* Source, int First, int Last, double Position) override;
};

// ---- Down-sampling ----------------------------------------------------------

// Douglas-Peucker, or each group's largest, smallest, both, or mean value.
enum TDownSampleMethod : int { dsDouglas, dsMax, dsMin, dsMinMax, dsAverage };
const TEnumInfo& DownSampleMethodEnumInfo();

// Fewer points that keep the source's shape (Douglas-Peucker, or the
// extremes of each group).
class TDownSamplingFunction : public TGrafFunction {
  ZV_CLASS(TDownSamplingFunction)
public:
  // One source, tolerance 1.
  explicit TDownSamplingFunction(TComponent* AOwner = nullptr);
  // The fewer points into the parent.
  void ComputeFrom(TChartSeries* Source) override;
  // How the points are reduced.
  TDownSampleMethod DownSampleMethod() const { return FMethod; }
  void SetDownSampleMethod(TDownSampleMethod Value);
  // Douglas-Peucker's distance, or the X width of a group (negative: 0).
  double Tolerance() const { return FTolerance; }
  void SetTolerance(double Value);

private:
  TDownSampleMethod FMethod = dsDouglas;
  double FTolerance = 1;
};

// The indices Douglas-Peucker keeps (squared tolerance), ascending.
std::vector<int> DouglasPeucker(const std::vector<double>& X, const std::vector<double>& Y, double Tolerance2);

// Registers (and drops) these functions in the gallery.
void RegisterStatisticsFunctionTypes();
void UnregisterStatisticsFunctionTypes();
