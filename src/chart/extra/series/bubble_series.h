// The bubble series: a point series whose points carry a radius in units of
// the vertical axis, drawn as pointers sized by that radius.
#pragma once

#include <string>

#include "chart/series/line_series.h"

// The bubble series (see the top of this file); the radii are an extra value list.
class TBubbleSeries : public TPointSeries {
  ZV_CLASS(TBubbleSeries)
public:
  // Circles in their own palette colours, transparent marks.
  explicit TBubbleSeries(TComponent* AOwner = nullptr);

  // Copies Squared, then the point series' settings.
  void Assign(TPersistent* Source) override;
  std::string EditorFormClassName() const override { return "TBubbleSeriesEditor"; }
  // The pointer sized to the symbol's box.
  void PaintLegendSymbol(int Row, const TRect& R) override;
  // One bubble, sized by its radius.
  void DrawPoint(int Index) override;
  // The extremes reach out by each point's radius.
  double LargestY() override;
  double LargestZ() override;
  double SmallestY() override;
  double SmallestZ() override;
  // Whether a pixel lies inside a bubble.
  bool PointerHit(int Index, int PX, int PY, int X, int Y) override;
  // The bubbles' gradient (the pointer's).
  TGrafGradient* GetGradient() override { return FPointer->Gradient(); }
  // Sizes the pointer to a point's radius.
  void PreparePointer(int Index) override;
  // Random sample bubbles.
  void GenerateRandomPoints(int Count, bool MainValuesOnly) override;
  // A small sample for a gallery miniature.
  void SetupGalleryPreview(bool Enabled) override;
  // Only bubble series feed a bubble series.
  bool AcceptsSeriesAsSource(TChartSeries* Series) override;
  // Eight sample bubbles.
  int DefaultSampleCount() override { return 8; }

  // Adds a bubble; returns its index.
  int AddBubblePoint(double X, double Y, double Radius, const std::string& Label = "", TColor Color = clDefault);

  // The radii, in vertical-axis units (the list "Radius").
  TChartValueList* RadiusValues() const { return FRadiusValues; }
  void SetRadiusValues(TChartValueList* Value) { ReplaceValueList(FRadiusValues, Value); }
  // Bubbles are round (else their width follows the horizontal axis' scale).
  bool Squared() const { return FSquared; }
  void SetSquared(bool Value) { ChangeBool(FSquared, Value); }

private:
  bool PointerDraws3D() const;
  TChartValueList* FRadiusValues;
  bool FSquared = true;
};
