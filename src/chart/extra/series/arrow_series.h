// The arrow series: one arrow per point from a start (X0, Y0) to an end
// (X1, Y1), all in axis units; the head size comes from the pointer.
#pragma once

#include <string>

#include "chart/series/line_series.h"

// The arrow series (see the top of this file); the end points are extra value lists.
class TArrowSeries : public TPointSeries {
  ZV_CLASS(TArrowSeries)
public:
  explicit TArrowSeries(TComponent* AOwner = nullptr);

  std::string EditorFormClassName() const override { return "TArrowSeriesEditor"; }
  // One arrow.
  void DrawPoint(int Index) override;
  // The extremes of the starts and the ends.
  double LargestX() override;
  double LargestY() override;
  double SmallestX() override;
  double SmallestY() override;
  // The arrow under the pixel.
  int IndexAtPoint(int X, int Y) override;
  // The pointer only sizes the head.
  bool OffersPointerStyles() override { return false; }
  // Random sample arrows.
  void GenerateRandomPoints(int Count, bool MainValuesOnly) override;
  // A small sample for a gallery miniature.
  void SetupGalleryPreview(bool Enabled) override;
  // Only arrow series feed an arrow series.
  bool AcceptsSeriesAsSource(TChartSeries* Series) override;

  // Adds an arrow from (X0, Y0) to (X1, Y1); returns its index.
  int AddArrowPoint(double X0, double Y0, double X1, double Y1, const std::string& Label = "",
                    TColor Color = clDefault);

  // The head's length and width, pixels (the pointer's sizes).
  int ArrowHeight() const { return FPointer->VertSize(); }
  void SetArrowHeight(int Value) { FPointer->SetVertSize(Value); }
  int ArrowWidth() const { return FPointer->HorizSize(); }
  void SetArrowWidth(int Value) { FPointer->SetHorizSize(Value); }
  // The shaft's width, percent of the head's.
  int ArrowPercent() const { return FArrowPercent; }
  void SetArrowPercent(int Value) { ChangeInteger(FArrowPercent, Value); }
  // The arrows' ends, and their starts (the X and Y lists).
  TChartValueList* EndXValues() const { return FEndXValues; }
  void SetEndXValues(TChartValueList* Value) { ReplaceValueList(FEndXValues, Value); }
  TChartValueList* EndYValues() const { return FEndYValues; }
  void SetEndYValues(TChartValueList* Value) { ReplaceValueList(FEndYValues, Value); }
  TChartValueList* StartXValues() const { return XValues(); }
  void SetStartXValues(TChartValueList* Value) { SetXValues(Value); }
  TChartValueList* StartYValues() const { return YValues(); }
  void SetStartYValues(TChartValueList* Value) { SetYValues(Value); }

  // Start and end of the arrow of a point, in pixels.
  TPoint ArrowStart(int Index) { return Point(PointXPixelAt(Index), PointYPixelAt(Index)); }
  TPoint ArrowEnd(int Index);

private:
  TChartValueList* FEndXValues;
  TChartValueList* FEndYValues;
  int FArrowPercent = 50;
};
