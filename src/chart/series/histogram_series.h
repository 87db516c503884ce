// Step histograms: touching bars from the axis to each value, with an
// optional outline along the steps and separator lines between bars.
#pragma once

#include <functional>
#include <memory>

#include "chart/core/engine_series.h"
#include "chart/series/line_series.h"

// A step histogram: touching bars from the axis to each value.
class THistogramSeries : public TCustomLineSeries {
  ZV_CLASS(THistogramSeries)
public:
  explicit THistogramSeries(TComponent* AOwner = nullptr);
  ~THistogramSeries() override;
  // Copies pens, brush and transparency, then the series'.
  void Assign(TPersistent* Source) override;
  std::string EditorFormClassName() const override { return "THistogramSeriesEditor"; }
  // Room for half a bar and the outline.
  void GetHorizMargins(int& Left, int& Right) override;
  void GetVertMargins(int& Top, int& Bottom) override;
  // One point more on each side, so the edge bars connect.
  void FindVisibleRange() override;
  // The gallery's variants: hollow, no border, lines, transparency.
  void EnumGalleryStyles(const std::function<void(const std::string&)>& Proc) override;
  // One bar with its step of the outline and its separator.
  void DrawPoint(int Index) override;
  void ApplyGalleryStyle(TChartSeries* Series, int Index) override;
  // The bar under the pixel.
  int IndexAtPoint(int X, int Y) override;
  // The bar of a point; it continues from the edge of the bar computed before.
  virtual TRect BarBounds(int Index);

  // Separator lines between the bars (hidden by default).
  TChartHiddenPen* LinesPen() const { return FLinesPen.get(); }
  void SetLinesPen(TChartPen* Value) { FLinesPen->Assign(Value); }
  // Percent the chart shows through the bars.
  int Transparency() const { return FTransparency; }
  void SetTransparency(int Value) { ChangeInteger(FTransparency, Value); }
  // The outline along the steps, and the bars' fill (the element's pen and brush).
  TChartPen* HistogramPen() const { return Pen(); }
  void SetHistogramPen(TChartPen* Value) { Pen()->Assign(Value); }
  TChartBrush* HistogramBrush() const { return Brush(); }
  void SetHistogramBrush(TChartBrush* Value) { Brush()->Assign(Value); }

protected:
  // Half the width of a bar in pixels.
  int HalfWidth();
  bool PositionOnHorizontal() const { return IsVertical(); }
  std::unique_ptr<TChartHiddenPen> FLinesPen;
  int FTransparency = 0;
  int FPreviousEdge = 0;
};

// The histogram turned: bars from the left axis.
class THorizHistogramSeries : public THistogramSeries {
  ZV_CLASS(THorizHistogramSeries)
public:
  explicit THorizHistogramSeries(TComponent* AOwner = nullptr);
  // The bar laid along the horizontal axis.
  TRect BarBounds(int Index) override;
};

// Registers (and drops) the two types on the gallery's "Stats" page.
void RegisterHistogramSeriesTypes();
void UnregisterHistogramSeriesTypes();
