// The funnel series: segments ordered by descending quote side by side in a
// funnel that narrows to the right, each filled to its opportunity's share
// of the quote and coloured by how far it falls short.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "chart/core/engine_series.h"

// A sales funnel (see the top of this file): a quote and an opportunity per segment.
class TFunnelSeries : public TChartSeries {
  ZV_CLASS(TFunnelSeries)
public:
  explicit TFunnelSeries(TComponent* AOwner = nullptr);
  ~TFunnelSeries() override;

  std::string EditorFormClassName() const override { return "TFunnelSeriesEditor"; }
  // Hides the vertical axis while the funnel is shown.
  void PrepareChartDraw() override;
  // The funnel's outline and its segments.
  void DrawVisiblePoints() override;
  // Marks centred on the segment, halfway up the funnel.
  void DrawPointMark(int Index, const std::string& Text, TSeriesMarkPosition& Position) override;
  // One segment, filled to its share in its colour.
  void DrawPoint(int Index) override;
  // The legend explains the three colours.
  int LegendEntryCount() override { return 3; }
  TColor LegendSymbolColor(int Row) override;
  std::string ComposeLegendText(int Index, TLegendTextStyle Style) override;
  // Half a segment of room on each side; the values start at 0.
  double LargestX() override { return PointCount() - 0.5; }
  double SmallestX() override { return -0.5; }
  double SmallestY() override { return 0; }
  // The segment under the pixel.
  int IndexAtPoint(int X, int Y) override;
  // The segments' quotes (the Y list, descending).
  virtual TChartValueList* QuoteValues() const { return YValues(); }
  virtual void SetQuoteValues(TChartValueList* Value) { SetYValues(Value); }
  // Sample segments.
  void GenerateRandomPoints(int Count, bool MainValuesOnly) override;

  // Adds a segment (sorting the segments unless QuotesSorted); returns its index.
  int AddFunnelSegment(double Quote, double Opportunity, const std::string& Label = "", TColor Color = clDefault);
  // Sorts the segments by quote (unless they are already) and computes the
  // funnel's top, bottom and slope.
  void RecalcFunnel();

  // What each segment achieved.
  TChartValueList* OpportunityValues() const { return FOpportunityValues; }
  void SetOpportunityValues(TChartValueList* Value) { ReplaceValueList(FOpportunityValues, Value); }
  // Segments reaching their quote (green), short by at most DifferenceLimit
  // percent (yellow), or short by more (red).
  TColor AboveColor() const { return FAboveColor; }
  void SetAboveColor(TColor Value) { ChangeColor(FAboveColor, Value); }
  TColor WithinColor() const { return FWithinColor; }
  void SetWithinColor(TColor Value) { ChangeColor(FWithinColor, Value); }
  TColor BelowColor() const { return FBelowColor; }
  void SetBelowColor(TColor Value) { ChangeColor(FBelowColor, Value); }
  // The shortfall, percent, that divides yellow from red.
  double DifferenceLimit() const { return FDifferenceLimit; }
  void SetDifferenceLimit(double Value);
  // The funnel is computed again when DifferenceLimit changes.
  bool AutoUpdate() const { return FAutoUpdate; }
  void SetAutoUpdate(bool Value);
  // Segments come already in descending quote order (no sorting).
  bool QuotesSorted() const { return FQuotesSorted; }
  void SetQuotesSorted(bool Value);
  // The lines between segments.
  TChartPen* LinesPen() const { return FLinesPen.get(); }
  void SetLinesPen(TChartPen* Value) { FLinesPen->Assign(Value); }

  // The fill polygon of a segment and its colour.
  TColor SegmentPolygon(int Index, std::vector<TPoint>& Points);
  // The fill ratio opportunity / quote (0 for a quote of 0).
  double Ratio(int Index) const;
  // The colour of a fill ratio.
  TColor RatioColor(double Ratio) const;

  // The largest and smallest quote and the outline's slope per segment.
  double Top = 0;
  double Bottom = 0;
  double Slope = 0;

private:
  void SortSegments();

  TChartValueList* FOpportunityValues;
  TColor FAboveColor = clGreen;
  TColor FWithinColor = clYellow;
  TColor FBelowColor = clRed;
  double FDifferenceLimit = 30;
  bool FAutoUpdate = true;
  bool FQuotesSorted = false;
  bool FSorted = false;
  std::unique_ptr<TChartPen> FLinesPen;
};
