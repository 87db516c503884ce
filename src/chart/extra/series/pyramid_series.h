// The pyramid series: the points are the layers of one pyramid, the first at
// the bottom, narrowing linearly to an apex at the series total.
#pragma once

#include <string>
#include <vector>

#include "chart/core/engine_series.h"

// A pyramid of layers (see the top of this file), each point in its own colour.
class TPyramidSeries : public TChartSeries {
  ZV_CLASS(TPyramidSeries)
public:
  explicit TPyramidSeries(TComponent* AOwner = nullptr);
  ~TPyramidSeries() override;

  std::string EditorFormClassName() const override { return "TPyramidSeriesEditor"; }
  // 20 pixels on each side.
  void GetHorizMargins(int& Left, int& Right) override;
  // Marks at the top of the layer.
  void DrawPointMark(int Index, const std::string& Text, TSeriesMarkPosition& Position) override;
  // One layer.
  void DrawPoint(int Index) override;
  // Several pyramids stand side by side, one per X (the series' place in the
  // chart); Y runs from 0 to the series' total.
  double LargestX() override;
  double SmallestX() override { return LargestX(); }
  double LargestY() override { return YValues()->TotalAbs(); }
  double SmallestY() override { return 0; }
  // The layer under the pixel.
  int IndexAtPoint(int X, int Y) override;
  // Layers drawn bottom up unless the vertical axis is inverted.
  bool DrawsAscending() override;
  // The layers, and their marks, with the sums below each layer at hand.
  void DrawVisiblePoints() override;
  void DrawVisibleMarks() override;

  // The base's width, percent of the horizontal axis.
  int SizePercent() const { return FSizePercent; }
  void SetSizePercent(int Value) { ChangeInteger(FSizePercent, Value); }

  // One layer: its rectangle (from the bottom of the layer to its top), the
  // half widths and depth insets of its bottom and top. False when the
  // series total is 0 (nothing to draw or hit).
  struct TLayer {
    // Pixels.
    TRect Rect;
    int BottomHalfWidth = 0;
    int BottomDepthInset = 0;
    int TopHalfWidth = 0;
    int TopHalfDepth = 0;
  };
  bool LayerGeometry(int Index, TLayer& Layer);

private:
  // The sum of the values below each layer, held only while a paint draws
  // the layers or their marks (empty otherwise).
  std::vector<double> FBelow;
  void HoldSumsBelow();
  double SumBelow(int Index) const;
  int FSizePercent = 50;
};
