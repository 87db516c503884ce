// Two small variations of the standard series: the line-point series, whose
// points drop lines to both axes, and the bar-join series, whose bar tops
// are joined by lines.
#pragma once

#include <memory>
#include <string>

#include "chart/series/bar_series.h"
#include "chart/series/line_series.h"

// Points (diamonds) with lines dropped from each to both axes.
class TMyPointSeries : public TPointSeries {
  ZV_CLASS(TMyPointSeries)
public:
  explicit TMyPointSeries(TComponent* AOwner = nullptr);
  // Copies the lines' pen, then the point series' settings.
  void Assign(TPersistent* Source) override;
  std::string EditorFormClassName() const override { return "TLinePointEditor"; }
  // The drop lines, then the pointer.
  void DrawPoint(int Index) override;

  // The drop lines (red by default; hidden, none are drawn).
  TChartPen* LinesPen() const { return FLinesPen.get(); }
  void SetLinesPen(TChartPen* Value) { FLinesPen->Assign(Value); }

private:
  std::unique_ptr<TChartPen> FLinesPen;
};

// Bars whose tops are joined by a line from each bar to the next.
class TBarJoinSeries : public TBarSeries {
  ZV_CLASS(TBarJoinSeries)
public:
  explicit TBarJoinSeries(TComponent* AOwner = nullptr);
  // Copies the join pen, then the bar series' settings.
  void Assign(TPersistent* Source) override;
  std::string EditorFormClassName() const override { return "TBarJoinEditor"; }
  // Starts each paint with no bar to join from.
  void PrepareChartDraw() override;
  // The bar, then the line from the previous bar's top (between the centres for
  // pointed or round bar styles).
  void DrawPoint(int Index) override;
  // A thick blue join in a gallery miniature.
  void SetupGalleryPreview(bool Enabled) override;
  // Three sample bars.
  int DefaultSampleCount() override { return 3; }

  // The line joining the bar tops.
  TChartPen* JoinPen() const { return FJoinPen.get(); }
  void SetJoinPen(TChartPen* Value) { FJoinPen->Assign(Value); }

private:
  std::unique_ptr<TChartPen> FJoinPen;
  bool FFirstBar = true;
  TRect FPrevBar;
};
