// The Bezier series: a line series whose points are the end and control
// points of a chain of Bezier curves.
#pragma once

#include <string>
#include <vector>

#include "chart/series/line_series.h"

// How the points form curves: a chain of cubic curves sharing their ends
// (drawn by the platform in 2D), quadratic segments, or cubic segments.
enum TBezierStyle : int { bsWindows, bsBezier3, bsBezier4 };
const TEnumInfo& BezierStyleEnumInfo();

// The Bezier series (see the top of this file); BezierStyle picks how the curves are drawn.
class TBezierSeries : public TCustomSeries {
  ZV_CLASS(TBezierSeries)
public:
  explicit TBezierSeries(TComponent* AOwner = nullptr);

  // Copies the style and the points per segment, then the line settings.
  void Assign(TPersistent* Source) override;
  // The chain of curves through the points.
  void DrawVisiblePoints() override;
  // Also the line's colour.
  void SetSeriesColor(TColor Value) override;
  // A small sample for a gallery miniature.
  void SetupGalleryPreview(bool Enabled) override;

  // How the points form curves.
  TBezierStyle BezierStyle() const { return FBezierStyle; }
  void SetBezierStyle(TBezierStyle Value);
  // Straight pieces per computed curve segment.
  int NumBezierPoints() const { return FNumBezierPoints; }
  // Below 2 raises ChartException and keeps the old value.
  void SetNumBezierPoints(int Value);

  // The straight pieces of one quadratic (Kind 3) or cubic (Kind 4) segment
  // ending at point End of the screen points; empty when End is beyond them.
  std::vector<TPoint> CurveSegment(const std::vector<TPoint>& Points, int Kind, int End) const;

private:
  void DrawSegment(const std::vector<TPoint>& Points, int Kind, int End);
  TBezierStyle FBezierStyle = bsWindows;
  int FNumBezierPoints = 32;
};
