// The volume pipe: the points as consecutive slices of one horizontal pipe
// narrowing from left to right, each slice's area its value's share.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "chart/core/engine_series.h"

// A narrowing pipe of slices (see the top of this file), each point in its own colour.
class TVolumePipeSeries : public TChartSeries {
  ZV_CLASS(TVolumePipeSeries)
public:
  explicit TVolumePipeSeries(TComponent* AOwner = nullptr);
  ~TVolumePipeSeries() override;

  std::string EditorFormClassName() const override { return "TVolumePipeSeriesEditor"; }
  // Hides the vertical axis while the pipe is shown.
  void PrepareChartDraw() override;
  // The whole pipe: its slices and outline.
  void DrawVisiblePoints() override;
  // Marks centred over their slice, at the top of the chart area.
  void DrawPointMark(int Index, const std::string& Text, TSeriesMarkPosition& Position) override;
  // Nothing per point.
  void DrawPoint(int) override {}
  // The slice under the pixel.
  int IndexAtPoint(int X, int Y) override;
  // Drawn without axes.
  bool HasAxes() override { return false; }
  // Sample values.
  void GenerateRandomPoints(int Count, bool MainValuesOnly) override;
  // Five sample slices.
  int DefaultSampleCount() override { return 5; }

  // How much the pipe narrows, percent of its height.
  int ConePercent() const { return FConePercent; }
  void SetConePercent(int Value) { ChangeInteger(FConePercent, Value); }
  // The slices' gradient (ending in each slice's colour).
  TGrafGradient* Gradient() const { return FGradient.get(); }
  void SetGradient(TGrafGradient* Value) { FGradient->Assign(Value); }
  // Each slice's outline (the element's pen draws the pipe's).
  TChartPen* LinesPen() const { return FLinesPen.get(); }
  void SetLinesPen(TChartPen* Value) { FLinesPen->Assign(Value); }

  // The outline corners P0 (left top) .. P3 (left bottom) of the last paint.
  TPoint Corners[4];
  // The pipe's ends' heights, width and area, pixels.
  int LeftHeight = 0;
  int RightHeight = 0;
  int PipeWidth = 0;
  int PipeArea = 0;
  // The x offset from the left edge where the area up to the values of
  // points 0..Index reaches their share of the whole.
  int SliceBoundary(int Index);
  // The same from the sum of those values and the total of absolute values.
  int SliceBoundaryOf(double Sum, double Total) const;
  // The slice polygons of the last paint, by point (empty for none).
  std::vector<std::vector<TPoint>> Slices;
  // Computes the outline from a rectangle (the chart's, less the marks).
  void ComputeOutline(const TRect& R);

private:
  int FConePercent = 30;
  std::unique_ptr<TGrafGradient> FGradient;
  std::unique_ptr<TChartPen> FLinesPen;
};
