// A second legend on the chart listing the values of one chosen series,
// independent of the chart's own legend.
#pragma once

#include <memory>
#include <string>

#include "chart/core/chart.h"
#include "chart/core/engine_axis_panel.h"

// Draws a legend of its series' values after the chart, where the program places it.
class TExtraLegendTool : public TGrafCustomToolSeries {
  ZV_CLASS(TExtraLegendTool)
public:
  explicit TExtraLegendTool(TComponent* AOwner = nullptr);
  ~TExtraLegendTool() override;

  std::string EditorFormClassName() const override { return "TExtraLegendEditor"; }
  // "Extra Legend".
  std::string ToolTypeName() const override;
  // Moves the legend to the new chart.
  void SetParentChart(TCustomAxisPanel* Value) override;
  // The series whose values the legend lists; no series, no legend.
  void SetSeries(TChartSeries* Value) override;
  // Paints the legend after the chart.
  void HandleChartEvent(int Code) override;

  // Created on first read: values of the series, at a custom position.
  TChartLegend* Legend();
  void SetLegend(TChartLegend* Value) { Legend()->Assign(Value); }
  bool HasLegend() const { return FLegend != nullptr; }

private:
  void BindLegend();
  std::unique_ptr<TChartLegend> FLegend;
};
