// Box-and-whisker plots of one sample each: median, quartiles, fences and
// whisker ends computed from the samples, the box and whiskers drawn at one
// position of the category axis, samples beyond the fences marked as mild
// or extreme outliers.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "chart/series/line_series.h"

// One box plot: the points are the samples, the box is drawn with the series'
// pointer (its size the box's half width) and the samples beyond the inner
// fences with the outlier pointers.
class TCustomBoxSeries : public TPointSeries {
  ZV_CLASS(TCustomBoxSeries)
public:
  explicit TCustomBoxSeries(TComponent* AOwner);
  ~TCustomBoxSeries() override;

  // Copies the box's settings, then the point series'.
  void Assign(TPersistent* Source) override;
  std::string EditorFormClassName() const override { return "TBoxSeriesEditor"; }
  // Also attaches the outlier pointers to the chart.
  void SetParentChart(TCustomAxisPanel* Value) override;
  // Computes the statistics, draws the outliers, then the box, median and whiskers.
  void DrawVisiblePoints() override;
  // Marks at the box's position on the category axis.
  void DrawPointMark(int Index, const std::string& Text, TSeriesMarkPosition& Position) override;
  // An outlier's pointer; samples within the inner fences draw nothing.
  void DrawPoint(int Index) override;
  // On the category axis the plot spans only its Position; on the other, the samples.
  double LargestX() override;
  double SmallestX() override;
  double LargestY() override;
  double SmallestY() override;
  // Sample values: an even spread with a far value at each end.
  void GenerateRandomPoints(int Count, bool MainValuesOnly) override;
  // A small sample at its own position for a gallery miniature.
  void SetupGalleryPreview(bool Enabled) override;
  // The samples: the value list along the value axis.
  virtual TChartValueList* SampleValues() const { return FVerticalBox ? YValues() : XValues(); }
  virtual void SetSampleValues(TChartValueList* Value);

  // ---- Properties ----
  // Pointers for extreme outliers (beyond the outer fences; a star) and mild ones
  // (between the fences; a circle, also every sample when there is no box).
  TSeriesPointer* ExtrOut() const { return FExtrOut.get(); }
  void SetExtrOut(TSeriesPointer* Value) { FExtrOut->Assign(Value); }
  TSeriesPointer* MildOut() const { return FMildOut.get(); }
  void SetMildOut(TSeriesPointer* Value) { FMildOut->Assign(Value); }
  // The line across the box at the median (dotted by default), and the whiskers.
  TChartPen* MedianPen() const { return FMedianPen.get(); }
  void SetMedianPen(TChartPen* Value) { FMedianPen->Assign(Value); }
  TChartPen* WhiskerPen() const { return FWhiskerPen.get(); }
  void SetWhiskerPen(TChartPen* Value) { FWhiskerPen->Assign(Value); }
  // Where the plot stands on the category axis (side by side plots differ here).
  double Position() const { return FPosition; }
  void SetPosition(double Value) { ChangeDouble(FPosition, Value); }
  // The inner fences' distance from the quartiles in interquartile ranges
  // (1.5); the outer fences are twice as far.
  double WhiskerLength() const { return FWhiskerLength; }
  void SetWhiskerLength(double Value) { ChangeDouble(FWhiskerLength, Value); }
  // The program sets the statistics below itself; the samples then only draw outliers.
  bool UseCustomValues() const { return FUseCustomValues; }
  void SetUseCustomValues(bool Value) { ChangeBool(FUseCustomValues, Value); }
  // Whether the box stands upright (the samples on the vertical axis).
  bool VerticalBox() const { return FVerticalBox; }

  // ---- Statistics (kept as set while UseCustomValues is on) ----
  // The median, quartiles, fences and whisker ends, in sample units.
  double Median = 0;
  double LowerQuartile = 0;
  double UpperQuartile = 0;
  double LowerInnerFence = 0;
  double UpperInnerFence = 0;
  double LowerOuterFence = 0;
  double UpperOuterFence = 0;
  double LowerWhiskerEnd = 0;
  double UpperWhiskerEnd = 0;
  // Recomputes them from a sorted copy of the samples (nothing without
  // samples or with UseCustomValues). With fewer than three samples every
  // statistic is the median and no box is drawn.
  void RecalcStats();
  // Whether the box, median and whiskers are drawn (three samples or more,
  // or statistics set by the program).
  bool HasBox() const;

protected:
  // The box, the median line and the whiskers.
  void DrawBox();
  bool FVerticalBox = true;

private:
  std::unique_ptr<TSeriesPointer> FExtrOut;
  std::unique_ptr<TSeriesPointer> FMildOut;
  std::unique_ptr<TChartPen> FMedianPen;
  std::unique_ptr<TChartPen> FWhiskerPen;
  double FPosition = 0;
  double FWhiskerLength = 1.5;
  bool FUseCustomValues = false;
};

// An upright box plot.
class TBoxSeries : public TCustomBoxSeries {
  ZV_CLASS(TBoxSeries)
public:
  explicit TBoxSeries(TComponent* AOwner = nullptr) : TCustomBoxSeries(AOwner) {}
};

// A box plot lying along the horizontal axis.
class THorizBoxSeries : public TCustomBoxSeries {
  ZV_CLASS(THorizBoxSeries)
public:
  explicit THorizBoxSeries(TComponent* AOwner = nullptr);
};

// The quantile q of ascending samples by the box plot's rule (position of
// sample k, from 1, at (k - 0.5) / N, linear between samples); N >= 3.
double BoxQuantile(const std::vector<double>& Sorted, double Q);
