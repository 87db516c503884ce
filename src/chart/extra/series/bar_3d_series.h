// The bar 3D series: bars that start at an offset of their own instead of a
// common origin.
#pragma once

#include <string>

#include "chart/series/bar_series.h"

// Bars floating from their own offset to the offset plus their value.
class TBar3DSeries : public TBarSeries {
  ZV_CLASS(TBar3DSeries)
public:
  explicit TBar3DSeries(TComponent* AOwner = nullptr);

  // The bar's foot: its offset.
  double StackedStart(int Index, bool All) override;

protected:
  // The bar's end: its offset plus its value.
  int PointYPixelAt(int Index) override;

public:
  // The range covers both ends of every bar (unstacked or side by side).
  double LargestY() override;
  double SmallestY() override;
  // The gallery lists no stacking variants.
  bool OffersStackStyles() override { return false; }
  // Sample values and offsets.
  void GenerateRandomPoints(int Count, bool MainValuesOnly) override;

  // Adds a bar of value Y starting at Offset; returns its index.
  int AddBar3D(double X, double Y, double Offset, const std::string& Label = "", TColor Color = clDefault);

  // Where each bar starts.
  TChartValueList* OffsetValues() const { return FOffsetValues; }
  void SetOffsetValues(TChartValueList* Value) { ReplaceValueList(FOffsetValues, Value); }

private:
  TChartValueList* FOffsetValues;
};
