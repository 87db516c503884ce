// A uniform cubic B-spline through 2D control points, approximating or
// interpolating them, and the chart function that replaces its source by a
// smooth curve through the source's points.
#pragma once

#include <vector>

#include "chart/core/engine_function.h"
#include "chart/core/engine_series.h"

// A point of a spline's plane.
struct TSplinePoint {
  // Plane coordinates, unscaled.
  double X = 0;
  double Y = 0;
  bool operator==(const TSplinePoint&) const = default;
};

// A uniform cubic B-spline through control points: near them, or through
// them (Interpolated); knuckle points make corners.
class TBSpline {
public:
  // No points, not interpolated.
  TBSpline() { Reset(); }

  // Points are numbered from 1.
  void AddPoint(double X, double Y);
  TSplinePoint GetPoint(int Index) const { return FPoints.at(static_cast<size_t>(Index - 1)); }
  void SetPoint(int Index, TSplinePoint P);
  // The first and last point are never knuckles, whatever is stored.
  bool GetKnuckle(int Index) const { return FKnuckles.at(static_cast<size_t>(Index - 1)); }
  void SetKnuckle(int Index, bool Value);
  // The control points.
  int NoPoints() const { return static_cast<int>(FPoints.size()); }
  // The curve passes through the points (else it only approaches them).
  bool Interpolated() const { return FInterpolated; }
  void SetInterpolated(bool Value);
  // Curve points a caller takes between parameter 0 and 1.
  int Fragments() const { return FFragments; }
  // At most 600.
  void SetFragments(int Value);
  // The vertices the curve is built on (a knuckle counts three times).
  int VertexCount();
  // The curve at parameter T in 0..1; (0, 0) with fewer than 2 points.
  TSplinePoint ValueAt(double T);
  // No points, not interpolated, 100 fragments.
  void Reset();

  // The most fragments.
  static constexpr int MaxFragments = 600;

private:
  void Invalidate();
  void Rebuild();
  // Solves the interpolation system (tridiagonal: the elimination touches
  // nothing else) for one coordinate.
  void SolveControl(const std::vector<double>& Sub, const std::vector<double>& Diag, const std::vector<double>& Super,
                    bool ForX);

  std::vector<TSplinePoint> FPoints;
  std::vector<bool> FKnuckles;
  int FFragments = 100;
  bool FInterpolated = false;
  bool FBuilt = false;
  // Vertices 1..NoVertices with the phantom ends at 0 and NoVertices + 1.
  std::vector<TSplinePoint> FVertices;
  int FNoVertices = 0;
};

// A function that replaces its source by a smooth B-spline curve through
// (or near) its points.
class TSmoothingFunction : public TGrafFunction {
  ZV_CLASS(TSmoothingFunction)
public:
  explicit TSmoothingFunction(TComponent* AOwner = nullptr);
  std::string EditorFormClassName() const override { return "TSmoothFuncEditor"; }
  // Factor curve points per source point.
  void ComputeFrom(TChartSeries* Source) override;

  // The curve passes through the source's points.
  bool Interpolate() const { return FInterpolate; }
  void SetInterpolate(bool Value);
  // Curve points per source point.
  int Factor() const { return FFactor; }
  // Values below 1 become 1.
  void SetFactor(int Value);

private:
  bool FInterpolate = true;
  int FFactor = 4;
};

// Registers (and drops) the function on the gallery's "Extended" page.
void RegisterSmoothingFunctionType();
void UnregisterSmoothingFunctionType();
