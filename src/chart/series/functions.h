// The elementary chart functions: sum, difference, product, quotient,
// extremes, mean, median, mode, running sum, count, and a function whose
// points come from a handler.
#pragma once

#include <functional>
#include <vector>

#include "chart/core/engine_function.h"
#include "chart/core/engine_series.h"

// The sum of each period of one source, or of the sources at each index.
class TAddGrafFunction : public TGrafFunction {
  ZV_CLASS(TAddGrafFunction)
public:
  explicit TAddGrafFunction(TComponent* AOwner = nullptr) : TGrafFunction(AOwner) {}
  // The sum of points First..Last (all for -1), and of the sources' points at Index.
  double ComputeValue(TChartSeries* Source, int First, int Last) override;
  double ComputeValueMany(TCustomSeriesList* Sources, int Index) override;
};

// Folds the values of several sources at one index, in source order.
class TManySeriesGrafFunction : public TGrafFunction {
  ZV_CLASS(TManySeriesGrafFunction)
public:
  explicit TManySeriesGrafFunction(TComponent* AOwner = nullptr) : TGrafFunction(AOwner) {}
  // Folds the sources that have a point at Index, the first giving the start.
  double ComputeValueMany(TCustomSeriesList* Sources, int Index) override;
  // The result so far combined with the next source's value.
  virtual double CombineValues(double, double) { return 0; }
};

// The first source less the others, point by point.
class TSubtractGrafFunction : public TManySeriesGrafFunction {
  ZV_CLASS(TSubtractGrafFunction)
public:
  explicit TSubtractGrafFunction(TComponent* AOwner = nullptr) : TManySeriesGrafFunction(AOwner) {}
  double CombineValues(double Accumulated, double Value) override { return Accumulated - Value; }
};

// The product of the sources, point by point.
class TMultiplyGrafFunction : public TManySeriesGrafFunction {
  ZV_CLASS(TMultiplyGrafFunction)
public:
  explicit TMultiplyGrafFunction(TComponent* AOwner = nullptr) : TManySeriesGrafFunction(AOwner) {}
  double CombineValues(double Accumulated, double Value) override { return Accumulated * Value; }
};

// The first source divided by the others, point by point.
class TDivideGrafFunction : public TManySeriesGrafFunction {
  ZV_CLASS(TDivideGrafFunction)
public:
  explicit TDivideGrafFunction(TComponent* AOwner = nullptr) : TManySeriesGrafFunction(AOwner) {}
  // A zero divisor leaves the quotient of the others as it is.
  double CombineValues(double Accumulated, double Value) override {
    return Value == 0 ? Accumulated : Accumulated / Value;
  }
};

// The largest value of each period, or of the sources at each index.
class THighGrafFunction : public TGrafFunction {
  ZV_CLASS(THighGrafFunction)
public:
  explicit THighGrafFunction(TComponent* AOwner = nullptr) : TGrafFunction(AOwner) {}
  // The largest value of the range, and of the sources at Index.
  double ComputeValue(TChartSeries* Source, int First, int Last) override;
  double ComputeValueMany(TCustomSeriesList* Sources, int Index) override;
};

// The smallest value of each period, or of the sources at each index.
class TLowGrafFunction : public TGrafFunction {
  ZV_CLASS(TLowGrafFunction)
public:
  explicit TLowGrafFunction(TComponent* AOwner = nullptr) : TGrafFunction(AOwner) {}
  // The smallest value of the range, and of the sources at Index.
  double ComputeValue(TChartSeries* Source, int First, int Last) override;
  double ComputeValueMany(TCustomSeriesList* Sources, int Index) override;
};

// The mean of each period, or of the sources at each index.
class TAverageGrafFunction : public TGrafFunction {
  ZV_CLASS(TAverageGrafFunction)
public:
  explicit TAverageGrafFunction(TComponent* AOwner = nullptr) : TGrafFunction(AOwner) {}
  std::string EditorFormClassName() const override { return "TAverageFuncEditor"; }
  // The mean of the range's values, and of the sources' values at Index.
  double ComputeValue(TChartSeries* Source, int First, int Last) override;
  double ComputeValueMany(TCustomSeriesList* Sources, int Index) override;
  // Null points count in the mean (off: they are left out).
  bool IncludeNulls() const { return FIncludeNulls; }
  void SetIncludeNulls(bool Value);

private:
  bool FIncludeNulls = true;
};

// Gives Y for an X.
using TCalculateEvent = std::function<void(TGrafFunction* Sender, double X, double& Y)>;

// Points y = f(x) from a handler, at NumPoints x values from StartX on by Period.
class TCustomGrafFunction : public TGrafFunction {
  ZV_CLASS(TCustomGrafFunction)
public:
  // A period of 1, and no source needed.
  explicit TCustomGrafFunction(TComponent* AOwner = nullptr);
  std::string EditorFormClassName() const override { return "TCustomFunctionEditor"; }
  // NumPoints points, each OnCalculate's Y.
  void ComputeFrom(TChartSeries* Source) override;
  // How many points, and the first X (the step is Period); set without recomputing.
  int NumPoints() const { return FNumPoints; }
  void SetNumPoints(int Value) { FNumPoints = Value; }
  double StartX() const { return FStartX; }
  void SetStartX(double Value) { FStartX = Value; }
  // Gives each point's Y.
  TCalculateEvent OnCalculate;

private:
  int FNumPoints = 100;
  double FStartX = 0;
};

// Functions over the sorted values of a range or of the sources at an index.
class TCustomSortedFunction : public TGrafFunction {
  ZV_CLASS(TCustomSortedFunction)
public:
  explicit TCustomSortedFunction(TComponent* AOwner = nullptr) : TGrafFunction(AOwner) {}
  // Sorts the range's values (or the sources' at Index) and takes SortedResult.
  double ComputeValue(TChartSeries* Source, int First, int Last) override;
  double ComputeValueMany(TCustomSeriesList* Sources, int Index) override;
  // The result over Sorted (ascending, not empty).
  virtual double SortedResult() { return 0; }
  // Null points count (off: they are left out).
  bool IncludeNulls() const { return FIncludeNulls; }
  void SetIncludeNulls(bool Value);

protected:
  // Only the counted values: a null left out takes no slot.
  std::vector<double> Sorted;

private:
  double ResultOfSorted();
  bool FIncludeNulls = true;
};

// The median of each period's values.
class TMedianGrafFunction : public TCustomSortedFunction {
  ZV_CLASS(TMedianGrafFunction)
public:
  explicit TMedianGrafFunction(TComponent* AOwner = nullptr) : TCustomSortedFunction(AOwner) {}
  // Odd count: the middle value; even count: the mean of the two middle ones.
  double SortedResult() override;
};

// The most frequent of each period's values.
class TModeGrafFunction : public TCustomSortedFunction {
  ZV_CLASS(TModeGrafFunction)
public:
  explicit TModeGrafFunction(TComponent* AOwner = nullptr) : TCustomSortedFunction(AOwner) {}
  // The value of the longest run; ties go to the smallest value.
  double SortedResult() override;
};

// The running total of the source's values.
class TCumulative : public TGrafFunction {
  ZV_CLASS(TCumulative)
public:
  // A period of one point.
  explicit TCumulative(TComponent* AOwner = nullptr);
  // The running total so far plus the period's first value; over the sources,
  // the total so far plus their values at Index.
  double ComputeValue(TChartSeries* Source, int First, int Last) override;
  double ComputeValueMany(TCustomSeriesList* Sources, int Index) override;
};

// The number of points in each period, or of sources with a point at each index.
class TCountGrafFunction : public TGrafFunction {
  ZV_CLASS(TCountGrafFunction)
public:
  explicit TCountGrafFunction(TComponent* AOwner = nullptr) : TGrafFunction(AOwner) {}
  // The points of the range, and the sources that have a point at Index.
  double ComputeValue(TChartSeries* Source, int First, int Last) override;
  double ComputeValueMany(TCustomSeriesList* Sources, int Index) override;
};

// Registers the function types with the chart's registry (once).
void RegisterBasicFunctionTypes();
void UnregisterBasicFunctionTypes();
