// A surface through scattered points: the points are triangulated in the
// X-Z plane and each triangle is drawn at its points' X, Y, Z positions.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "chart/series/surface_series.h"

// A surface through scattered points: triangulated in the X-Z plane before
// each paint, each triangle drawn at its points' positions in the palette's colours.
class TCustomTriSurfaceSeries : public TCustom3DPaletteSeries {
  ZV_CLASS(TCustomTriSurfaceSeries)
public:
  // Vertices are series point indexes; numbering of triangles starts at 1.
  struct TTriangle {
    std::array<int, 3> P{};
  };
  // An edge of the points' convex hull: the triangle inside it and its two points.
  struct THullEdge {
    int Triangle = 0;
    int A = 0;
    int B = 0;
  };

  explicit TCustomTriSurfaceSeries(TComponent* AOwner = nullptr);
  ~TCustomTriSurfaceSeries() override;

  // Copies border, triangle improvement, hiding and transparency, then the palette's.
  void Assign(TPersistent* Source) override;
  std::string EditorFormClassName() const override { return "TTriSurfaceSeriesEditor"; }
  // The gallery's variants: wire frame, no line, border.
  void EnumGalleryStyles(const std::function<void(const std::string&)>& Proc) override;
  // Triangulates before the triangles are drawn (none below 3 points).
  void BeginDrawValues() override;
  // The triangles (depth-sorted with HideTriangles), then the border.
  void DrawVisiblePoints() override;
  // Marks at the point's depth, lifted by the callout.
  void DrawPointMark(int Index, const std::string& Text, TSeriesMarkPosition& Position) override;
  void ApplyGalleryStyle(TChartSeries* Series, int Index) override;
  // The triangles go with the points.
  void RemoveAllPoints() override;
  // The number (from 1) of the triangle under (X, Y), or -1.
  int IndexAtPoint(int X, int Y) override;
  // Scattered sample points.
  void GenerateRandomPoints(int Count, bool MainValuesOnly) override;
  // 100 sample points.
  int DefaultSampleCount() override { return 100; }
  // A small sample for a gallery miniature.
  void SetupGalleryPreview(bool Enabled) override;

  // Above this many points the quadratic steps would stall a paint: the
  // series then draws no triangles and tells OnTooManyPoints once.
  static constexpr int MaxTriangulatedPoints = 20000;
  std::function<void(TCustomTriSurfaceSeries* Sender, int Count)> OnTooManyPoints;

  // Rebuilds the triangles unless the X and Z values are those of the last
  // build. Works on a private copy: the series' points are never touched.
  void Triangulate();
  // The number (from 1) of the triangle under the screen point, or -1.
  int TriangleAtPoint(int X, int Y);
  // The triangles and the hull of the last build, and whether there was one.
  const std::vector<TTriangle>& Triangles() const { return FTriangles; }
  int TriangleCount() const { return static_cast<int>(FTriangles.size()); }
  const std::vector<THullEdge>& Hull() const { return FHull; }
  bool Triangulated() const { return FTriangulated; }

  // Triangles drawn depth-sorted and flat, so that nearer ones hide farther ones.
  bool HideTriangles() const { return FHideTriangles; }
  void SetHideTriangles(bool Value) { ChangeBool(FHideTriangles, Value); }
  // Percent the chart shows through the surface.
  int Transparency() const { return FTransparency; }
  void SetTransparency(int Value) { ChangeInteger(FTransparency, std::clamp(Value, 0, 100)); }
  // Offered on every platform here; drawn with the plain brush colour.
  bool FastBrush() const { return FFastBrush; }
  void SetFastBrush(bool Value) { FFastBrush = Value; }
  // A line along the convex hull (hidden by default).
  TChartHiddenPen* Border() const { return FBorder.get(); }
  void SetBorder(TChartPen* Value) { FBorder->Assign(Value); }
  // Diagonals are exchanged so that the triangles' smallest angles are as large
  // as they can be; setting triangulates again.
  bool ImproveTriangles() const { return FImproveTriangles; }
  void SetImproveTriangles(bool Value) {
    FImproveTriangles = Value;
    FTriangulated = false;
  }

  // Random integers below a range for sample points; the core's generator
  // unless a caller (a test) puts a seeded one here.
  std::function<int(int Range)> SampleRandom;

protected:
  // A triangle in painting order: its number, colour, screen corners and depth key.
  struct TSortedTriangle {
    // Key: the depth the sort orders by.
    int Number = 0;
    TColor Color = 0;
    std::array<TPoint, 3> Screen{};
    double Key = 0;
  };
  // A random integer below Range: SampleRandom's, else the library's. Then the drawing
  // steps: a triangle's corners in pixels; triangles in list order, or sorted by depth; the hull's border.
  int NextRandom(int Range) { return SampleRandom ? SampleRandom(Range) : RandomInteger(Range); }
  std::array<TPoint3D, 3> TrianglePixels(const TTriangle& T);
  void DrawTrianglesDirect();
  void BuildSortedTriangles();
  void DrawSortedTriangles();
  void DrawBorder();

  // Backing of the properties above; the border pen is owned.
  bool FHideTriangles = true;
  int FTransparency = 0;
  bool FFastBrush = false;
  bool FImproveTriangles = true;
  std::unique_ptr<TChartHiddenPen> FBorder;

  // The triangulation of the points, its hull, and whether it is up to date.
  std::vector<TTriangle> FTriangles;
  std::vector<THullEdge> FHull;
  bool FTriangulated = false;
  // The X and Z values of the last build, point by point.
  std::vector<double> FBuiltXZ;
  bool FTooManyReported = false;
  bool FSkipped = false;
  // The depth-sorted list of the last sorted paint, in drawing order.
  std::vector<TSortedTriangle> FSorted;
  bool FSortedValid = false;
  std::unique_ptr<TGrafBlend> FBlend;
};

// The triangulated surface as forms place it.
class TTriSurfaceSeries : public TCustomTriSurfaceSeries {
  ZV_CLASS(TTriSurfaceSeries)
public:
  explicit TTriSurfaceSeries(TComponent* AOwner = nullptr) : TCustomTriSurfaceSeries(AOwner) {}
};

// A triangulation of points in a plane, kept apart from the series so that
// it can be tested and reused on plain coordinates. Coinciding points after
// the first are left out; all-collinear input gives no triangle.
struct TPlaneTriangulation {
  std::vector<std::array<int, 3>> Triangles;  // indexes into the input, counter-clockwise
  std::vector<std::array<int, 3>> Hull;       // (triangle from 0, first point, second point)
};
// Points are numbered as given; Order lists the input indexes in the order
// that decides which of two coinciding points is kept (empty: as given).
TPlaneTriangulation TriangulatePlane(const std::vector<double>& X, const std::vector<double>& Z, bool Improve,
                                     const std::vector<int>& Order = {});

// Registers (and drops) the type on the gallery's 3D page.
void RegisterTriSurfaceSeriesTypes();
void UnregisterTriSurfaceSeriesTypes();
