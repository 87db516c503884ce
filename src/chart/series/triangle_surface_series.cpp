// The triangulated surface series: an incremental triangulation from the
// closest pair outwards with diagonal exchanges that favour large angles,
// drawn triangle by triangle (depth-sorted on a plain canvas).
#include "chart/series/triangle_surface_series.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <unordered_map>

#include "chart/core/canvas_routines.h"
#include "chart/core/chart.h"
#include "chart/core/texts.h"
#include "chart/core/utilities.h"

// ============================================================================
// Plane triangulation

namespace {

// Turns scattered points into a surface of triangles over the X-Z plane, draws it and finds the
// triangle under a pixel. BeginDrawValues calls Triangulate, which hands the coordinates to
// TriangulatePlane and keeps the triangles and hull edges until X or Z change. TriangulatePlane
// grows a mesh point by point, with an edge table that tells which triangles meet at an edge.
// DrawVisiblePoints then paints either in list order or sorted by depth; the sorted list outlives
// the drawing so that hit testing can search it from front to back. Triangle numbers given to
// callers start at 1.
struct TMesh {
  const std::vector<double>& X;
  const std::vector<double>& Z;
  std::vector<std::array<int, 3>> Tris;
  // Unordered edge -> the (up to) two triangles on it.
  std::unordered_map<uint64_t, std::array<int, 2>> Edges;

  // The smaller index goes into the high half, so both directions of an edge share one key: (5,2)
  // and (2,5) both give 2 in the high and 5 in the low 32 bits.
  static uint64_t Key(int a, int b) {
    if (a > b) std::swap(a, b);
    return (static_cast<uint64_t>(static_cast<uint32_t>(a)) << 32) | static_cast<uint32_t>(b);
  }
  // Twice the signed area of (a, b, c): positive when counter-clockwise.
  double Orient(int a, int b, int c) const {
    return (X[static_cast<size_t>(b)] - X[static_cast<size_t>(a)]) *
               (Z[static_cast<size_t>(c)] - Z[static_cast<size_t>(a)]) -
           (Z[static_cast<size_t>(b)] - Z[static_cast<size_t>(a)]) *
               (X[static_cast<size_t>(c)] - X[static_cast<size_t>(a)]);
  }
  double Dist2(int a, int b) const {
    const double dx = X[static_cast<size_t>(a)] - X[static_cast<size_t>(b)],
                 dz = Z[static_cast<size_t>(a)] - Z[static_cast<size_t>(b)];
    return dx * dx + dz * dz;
  }
  // The first triangle on an edge takes slot 0 and the second takes slot 1. A -1 left in slot 1
  // therefore marks a hull edge, which Legalize and the hull output rely on.
  void Link(int a, int b, int t) {
    auto [it, fresh] = Edges.try_emplace(Key(a, b), std::array<int, 2>{t, -1});
    if (!fresh) it->second[1] = t;
  }
  // Swaps the owner in place, so a hull edge keeps its single triangle in slot 0 with -1 behind
  // it.
  void Relink(int a, int b, int from, int to) {
    auto& e = Edges[Key(a, b)];
    for (int& s : e)
      if (s == from) s = to;
  }
  // Corners must come counter-clockwise: Legalize finds the two sides of an edge by the direction
  // in which each triangle runs along it.
  int AddTriangle(int a, int b, int c) {
    const int t = static_cast<int>(Tris.size());
    Tris.push_back({a, b, c});
    Link(a, b, t);
    Link(b, c, t);
    Link(c, a, t);
    return t;
  }
  // The candidate diagonal I-J replaces K-L when that raises the smallest
  // squared sine of the angles at the diagonal's ends.
  bool ShouldFlip(int I, int J, int K, int L) const {
    // The product is positive only if K and L lie on opposite sides of I-J. Otherwise the four
    // points form no convex quadrilateral, and the exchange would make overlapping or flat
    // triangles.
    const double o = Orient(I, J, L), u = Orient(J, I, K);
    if (o * u <= 0) return false;
    const double kl = Dist2(K, L), ij = Dist2(I, J);
    if (kl <= 0 || ij <= 0) return false;
    const double v = Orient(I, K, L), d = Orient(J, K, L);
    // Dividing by the longer of the two sides gives the smaller of the squared sines at the
    // diagonal's two ends. With K (0,0), L (4,0), I (2,1) and J (2,-1), s1 and s2 are 16/(16*5) =
    // 0.2 while s3 and s4 are 16/(4*5) = 0.8, so the diagonal is exchanged.
    const double s1 = v * v / (kl * std::max(Dist2(I, L), Dist2(I, K)));
    const double s2 = d * d / (kl * std::max(Dist2(J, K), Dist2(L, J)));
    const double s3 = o * o / (ij * std::max(Dist2(I, L), Dist2(L, J)));
    const double s4 = u * u / (ij * std::max(Dist2(I, K), Dist2(J, K)));
    // The comparison is strict, so a tie, as in a square, keeps the present diagonal and can't
    // flip back and forth.
    return std::min(s1, s2) < std::min(s3, s4);
  }
  // The corner of triangle t that is neither a nor b.
  int Third(int t, int a, int b) const {
    for (int p : Tris[static_cast<size_t>(t)])
      if (p != a && p != b) return p;
    return -1;
  }
  // Rotates t so that it reads (a, b, c) when it holds the directed edge a->b.
  bool HasDirected(int t, int a, int b) const {
    const auto& q = Tris[static_cast<size_t>(t)];
    for (int i = 0; i < 3; ++i)
      if (q[static_cast<size_t>(i)] == a && q[static_cast<size_t>((i + 1) % 3)] == b) return true;
    return false;
  }
  // Exchanges diagonals across the queued edges; follow-up edges only when
  // improving. The step budget guards against rounding making it cycle.
  void Legalize(std::vector<std::array<int, 2>> queue, bool Improve) {
    // The allowance grows with the mesh: 4 triangles give 64 * 20 = 1280 steps. Running out merely
    // ends the improvement, since each exchange leaves a complete mesh behind.
    size_t budget = 64 * (Tris.size() + 16);
    while (!queue.empty() && budget-- > 0) {
      const auto [a, b] = queue.back();
      queue.pop_back();
      auto it = Edges.find(Key(a, b));
      // An edge may have vanished through an earlier exchange, and a hull edge has only one
      // triangle; neither can be exchanged.
      if (it == Edges.end() || it->second[1] < 0) continue;
      int t1 = it->second[0], t2 = it->second[1];
      // t1 holds u->v, t2 holds v->u.
      int u = a, v = b;
      // The queued edge has no fixed direction, so it is turned to match t1. Unless t2 then runs
      // along it the other way, the pair is left alone.
      if (!HasDirected(t1, u, v)) std::swap(u, v);
      if (!HasDirected(t1, u, v) || !HasDirected(t2, v, u)) continue;
      const int c = Third(t1, u, v), d = Third(t2, u, v);
      if (c < 0 || d < 0 || !ShouldFlip(c, d, u, v)) continue;
      // The older triangle becomes (c, u, d), the newer (v, c, d): for the
      // triangle a new point made on hull edge u-v that is (c, a, P) and
      // (b, c, P); each takes its colour from its first corner.
      Edges.erase(it);
      Tris[static_cast<size_t>(t1)] = {c, u, d};
      Tris[static_cast<size_t>(t2)] = {v, c, d};
      // Of the four outer edges only u-d and v-c change triangles; c-u stays with t1 and d-v with
      // t2.
      Relink(u, d, t2, t1);
      Relink(v, c, t1, t2);
      Edges[Key(c, d)] = {t1, t2};
      if (Improve) {
        queue.push_back({u, d});
        queue.push_back({d, v});
        queue.push_back({v, c});
        queue.push_back({c, u});
      }
    }
  }
};

}  // namespace

// Builds the triangles and the counter-clockwise hull. Order ranks the points for ties and must
// hold valid indices; left empty, it means 0 to n-1. Fewer than three distinct finite points, or
// points all on one line, give an empty result.
TPlaneTriangulation TriangulatePlane(const std::vector<double>& X, const std::vector<double>& Z, bool Improve,
                                     const std::vector<int>& Order) {
  TPlaneTriangulation result;
  const int n = static_cast<int>(std::min(X.size(), Z.size()));
  std::vector<int> order = Order;
  if (order.empty()) {
    order.resize(static_cast<size_t>(n));
    std::iota(order.begin(), order.end(), 0);
  }
  // Coinciding points: only the first in the order takes part.
  std::vector<int> rank(static_cast<size_t>(n), 0);
  for (size_t i = 0; i < order.size(); ++i) rank[static_cast<size_t>(order[i])] = static_cast<int>(i);
  std::vector<int> byPlace = order;
  // Sorting by X, then Z, then rank brings equal places together with the lowest rank first, so
  // the duplicate test below keeps that one. The closest-pair sweep also needs the order by X.
  std::sort(byPlace.begin(), byPlace.end(), [&](int a, int b) {
    if (X[static_cast<size_t>(a)] != X[static_cast<size_t>(b)])
      return X[static_cast<size_t>(a)] < X[static_cast<size_t>(b)];
    if (Z[static_cast<size_t>(a)] != Z[static_cast<size_t>(b)])
      return Z[static_cast<size_t>(a)] < Z[static_cast<size_t>(b)];
    return rank[static_cast<size_t>(a)] < rank[static_cast<size_t>(b)];
  });
  std::vector<int> pts;
  for (size_t i = 0; i < byPlace.size(); ++i) {
    const int p = byPlace[i];
    if (!std::isfinite(X[static_cast<size_t>(p)]) || !std::isfinite(Z[static_cast<size_t>(p)])) continue;
    if (i > 0 && X[static_cast<size_t>(byPlace[i - 1])] == X[static_cast<size_t>(p)] &&
        Z[static_cast<size_t>(byPlace[i - 1])] == Z[static_cast<size_t>(p)])
      continue;
    pts.push_back(p);
  }
  // Without three distinct points there is no triangle.
  if (pts.size() < 3) return result;

  TMesh mesh{X, Z, {}, {}};
  // Closest pair: sweep along X (pts is sorted by X). Of equally close
  // pairs the first in numbering order wins, as a search over i < j in that
  // order finds it: on a regular lattice that decides where the mesh starts.
  int p1 = -1, p2 = -1;
  double best = INFINITY;
  auto earlierPair = [&](int a, int b) {
    const std::pair<int, int> x = std::minmax(rank[static_cast<size_t>(a)], rank[static_cast<size_t>(b)]),
                              y = std::minmax(rank[static_cast<size_t>(p1)], rank[static_cast<size_t>(p2)]);
    return x < y;
  };
  for (size_t i = 0; i < pts.size(); ++i)
    for (size_t j = i + 1; j < pts.size(); ++j) {
      const double dx = X[static_cast<size_t>(pts[j])] - X[static_cast<size_t>(pts[i])];
      // Later points are at least as far away in X, so none of them can beat the best. The test is
      // strict because a pair exactly as close may still win by its numbering.
      if (dx * dx > best) break;
      const double d = mesh.Dist2(pts[i], pts[j]);
      if (d < best || (d == best && earlierPair(pts[i], pts[j]))) {
        best = d;
        p1 = pts[i];
        p2 = pts[j];
      }
    }
  if (rank[static_cast<size_t>(p1)] > rank[static_cast<size_t>(p2)]) std::swap(p1, p2);
  // The others by distance from the pair's midpoint, ties in numbering order.
  const double mx = (X[static_cast<size_t>(p1)] + X[static_cast<size_t>(p2)]) / 2,
               mz = (Z[static_cast<size_t>(p1)] + Z[static_cast<size_t>(p2)]) / 2;
  std::vector<int> rest;
  for (int p : pts)
    if (p != p1 && p != p2) rest.push_back(p);
  auto d2m = [&](int p) {
    return (X[static_cast<size_t>(p)] - mx) * (X[static_cast<size_t>(p)] - mx) +
           (Z[static_cast<size_t>(p)] - mz) * (Z[static_cast<size_t>(p)] - mz);
  };
  // Working outwards puts each new point outside or on the edge of the mesh built so far, so it
  // can be joined to hull edges instead of splitting triangles.
  std::sort(rest.begin(), rest.end(), [&](int a, int b) {
    const double da = d2m(a), db = d2m(b);
    return da != db ? da < db : rank[static_cast<size_t>(a)] < rank[static_cast<size_t>(b)];
  });
  // The first point off the line through the pair starts the mesh.
  size_t third = rest.size();
  for (size_t k = 0; k < rest.size(); ++k)
    if (std::abs(mesh.Orient(p1, p2, rest[k])) > 1e-6 * best) {
      third = k;
      break;
    }
  if (third == rest.size()) return result;
  const int p3 = rest[third];
  // Only the chosen point leaves the list; nearer ones that lay on the line stay and join the mesh
  // later.
  rest.erase(rest.begin() + static_cast<std::ptrdiff_t>(third));
  // Makes the first triangle counter-clockwise, as AddTriangle and the hull tests expect.
  if (mesh.Orient(p1, p2, p3) < 0) std::swap(p1, p2);
  mesh.AddTriangle(p1, p2, p3);
  std::vector<int> ring = {p1, p2, p3};  // the hull, counter-clockwise

  for (int P : rest) {
    const size_t h = ring.size();
    std::vector<char> visible(h, 0);
    bool any = false;
    for (size_t i = 0; i < h; ++i) {
      const int a = ring[i], b = ring[(i + 1) % h];
      const double tol = 1e-12 * (mesh.Dist2(a, b) + mesh.Dist2(a, P));
      // The hull runs counter-clockwise, so a point to the right of an edge sees it from outside.
      // The tolerance grows with the squared lengths, so that rounding doesn't produce sliver
      // triangles on a nearly straight line.
      visible[i] = mesh.Orient(a, b, P) < -tol;
      any = any || visible[i];
    }
    // A point that sees no hull edge gets no triangle and is missing from the mesh.
    if (!any) continue;
    size_t start = 0;
    while (!(visible[start] && !visible[(start + h - 1) % h])) ++start;
    // Turns the hull so that the visible edges start at index 0; otherwise a run crossing the end
    // of the list would look like two.
    std::rotate(ring.begin(), ring.begin() + static_cast<std::ptrdiff_t>(start), ring.end());
    std::rotate(visible.begin(), visible.begin() + static_cast<std::ptrdiff_t>(start), visible.end());
    size_t m = 0;
    while (m < h && visible[m]) ++m;
    std::vector<std::array<int, 2>> queue;
    for (size_t i = 0; i < m; ++i) {
      const int a = ring[i], b = ring[i + 1 == h ? 0 : i + 1];
      // The hull triangle runs a to b, so the new one must run b to a to be counter-clockwise and
      // to share the edge properly.
      mesh.AddTriangle(b, a, P);
      queue.push_back({a, b});
    }
    // The corners between visible edges are now inside and drop out. With ring A, B, C, D and the
    // edges A-B and B-C visible, the new ring is A, P, C, D.
    std::vector<int> next = {ring[0], P};
    for (size_t i = m; i < h; ++i) next.push_back(ring[i]);
    if (m == h) next.pop_back();
    ring = std::move(next);
    mesh.Legalize(std::move(queue), Improve);
  }

  result.Triangles = std::move(mesh.Tris);
  for (size_t i = 0; i < ring.size(); ++i) {
    const int a = ring[i], b = ring[(i + 1) % ring.size()];
    auto it = mesh.Edges.find(TMesh::Key(a, b));
    // A hull edge belongs to one triangle, found in slot 0. Triangles count from 0 here, and -1
    // stands for an edge not in the table.
    result.Hull.push_back({it == mesh.Edges.end() ? -1 : it->second[0], a, b});
  }
  return result;
}

// ============================================================================
// TCustomTriSurfaceSeries

ZV_CLASS_IMPL(TCustomTriSurfaceSeries, TCustom3DPaletteSeries)

void TCustomTriSurfaceSeries::DeclareProperties(TClassInfo& c) {
  using S = TCustomTriSurfaceSeries;
  c.Boolean<S>("HideTriangles", &S::HideTriangles, &S::SetHideTriangles, true);
  c.Integer<S>("Transparency", &S::Transparency, &S::SetTransparency, 0);
  c.Boolean<S>("FastBrush", &S::FastBrush, &S::SetFastBrush, false);
  c.Object<S, TChartPen>("Border", &S::Border, &S::SetBorder);
}

TCustomTriSurfaceSeries::TCustomTriSurfaceSeries(TComponent* AOwner) : TCustom3DPaletteSeries(AOwner) {
  // The pen's callback captures this; the series owns the pen, so both go together.
  FBorder = std::make_unique<TChartHiddenPen>([this](TObject*) { RequestRedraw(); });
  FBorder->SetColor(static_cast<TColor>(0xFFFFFF));
  FBorder->ColorDefault = static_cast<TColor>(0xFFFFFF);
}

TCustomTriSurfaceSeries::~TCustomTriSurfaceSeries() {
  // The qualified call goes straight to the TChartSeries version and bypasses overrides, while
  // this class's members still exist.
  if (FParentChart) TChartSeries::SetParentChart(nullptr);
}

// Leaves FTriangles and FHull either matching the present points or empty. Too few or too many
// points clear them, and only the second case sets FSkipped, which makes DrawVisiblePoints draw
// nothing.
void TCustomTriSurfaceSeries::Triangulate() {
  const int n = PointCount();
  FSkipped = false;
  if (n < 3) {
    FTriangles.clear();
    FHull.clear();
    FBuiltXZ.clear();
    FTriangulated = false;
    return;
  }
  if (n > MaxTriangulatedPoints) {
    FTriangles.clear();
    FHull.clear();
    FBuiltXZ.clear();
    FTriangulated = false;
    FSkipped = true;
    // The flag limits the event to one call, as this method runs at each drawing; it is reset
    // below once the count can be handled.
    if (!FTooManyReported) {
      FTooManyReported = true;
      if (OnTooManyPoints) OnTooManyPoints(this, n);
    }
    return;
  }
  FTooManyReported = false;
  std::vector<double> xs(static_cast<size_t>(n)), zs(static_cast<size_t>(n)), xz(2 * static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    xs[static_cast<size_t>(i)] = ValueAt(FXValues, i);
    zs[static_cast<size_t>(i)] = ValueAt(FZValues, i);
    xz[2 * static_cast<size_t>(i)] = xs[static_cast<size_t>(i)];
    xz[2 * static_cast<size_t>(i) + 1] = zs[static_cast<size_t>(i)];
  }
  // Only X and Z shape the mesh, so a change of Y alone reuses it. A NaN among the coordinates
  // never compares equal and leads to a rebuild each time.
  if (FTriangulated && xz == FBuiltXZ) return;
  // Numbering: points 1 .. n-1, then point 0.
  std::vector<int> order(static_cast<size_t>(n));
  // Four points give the order 1, 2, 3, 0. The order settles ties between equal distances and
  // which of several coinciding points is used.
  std::iota(order.begin(), order.end() - 1, 1);
  order.back() = 0;
  TPlaneTriangulation t = TriangulatePlane(xs, zs, FImproveTriangles, order);
  FTriangles.clear();
  for (const auto& q : t.Triangles) FTriangles.push_back({q});
  FHull.clear();
  // Triangle numbers shift to start at 1, which turns the -1 of an edge without triangle into 0.
  for (const auto& e : t.Hull) FHull.push_back({e[0] + 1, e[1], e[2]});
  FBuiltXZ = std::move(xz);
  FTriangulated = true;
}

void TCustomTriSurfaceSeries::BeginDrawValues() {
  TCustom3DPaletteSeries::BeginDrawValues();
  Triangulate();
}

void TCustomTriSurfaceSeries::RemoveAllPoints() {
  TCustom3DPaletteSeries::RemoveAllPoints();
  // FBuiltXZ keeps its old contents, but with this flag off Triangulate doesn't rely on them.
  FTriangulated = false;
  FTriangles.clear();
  FHull.clear();
  FSorted.clear();
  FSortedValid = false;
}

std::array<TPoint3D, 3> TCustomTriSurfaceSeries::TrianglePixels(const TTriangle& T) {
  std::array<TPoint3D, 3> r{};
  for (size_t k = 0; k < 3; ++k) r[k] = {PointXPixelAt(T.P[k]), PointYPixelAt(T.P[k]), ZPixel(T.P[k])};
  return r;
}

// Paints in list order without sorting by depth. With GDI a triangle gets the colour of its first
// corner, otherwise each corner passes its own.
void TCustomTriSurfaceSeries::DrawTrianglesDirect() {
  TCanvas3D* canvas = FParentChart->PanelCanvas();
  const bool gdi = !canvas->RendersWithoutGdi();
  for (const TTriangle& t : FTriangles) {
    const std::array<TPoint3D, 3> p = TrianglePixels(t);
    if (gdi && FBlend) {
      const TPoint s[3] = {canvas->ProjectPoint3D(p[0]), canvas->ProjectPoint3D(p[1]), canvas->ProjectPoint3D(p[2])};
      // The background must be captured before the triangle is painted, since ApplyTransparency
      // works on that area afterwards.
      FBlend->CaptureRect(BoundsOfPoints(s, 2));
    }
    const TColor first = PointColorAt(t.P[0]);
    std::array<TColor, 3> colors = {first, first, first};
    if (!gdi) colors = {first, PointColorAt(t.P[1]), PointColorAt(t.P[2])};
    canvas->Triangle3D(p, colors);
    if (gdi && FBlend) FBlend->ApplyTransparency(FTransparency);
  }
}

// Fills FSorted from back to front, so that nearer triangles cover farther ones. The direction
// depends on the depth axis and on whether the view is turned to look from behind.
void TCustomTriSurfaceSeries::BuildSortedTriangles() {
  TCanvas3D* canvas = FParentChart->PanelCanvas();
  bool descending = !FParentChart->DepthAxis()->Inverted();
  TView3DOptions* view = FParentChart->View3DOptions();
  if (FParentChart->View3D() && !view->Orthogonal()) {
    // The double remainder brings negative angles into 0 to 359: -200 becomes 160 and reverses the
    // order, -30 becomes 330 and doesn't.
    const int rotation = ((view->Rotation() % 360) + 360) % 360;
    if (rotation > 90 && rotation < 270) descending = !descending;
  }
  FSorted.clear();
  for (size_t i = 0; i < FTriangles.size(); ++i) {
    const TTriangle& t = FTriangles[i];
    const std::array<TPoint3D, 3> p = TrianglePixels(t);
    TSortedTriangle s;
    // The number is kept because sorting loses the position in FTriangles, and TriangleAtPoint has
    // to return it.
    s.Number = static_cast<int>(i) + 1;
    s.Color = PointColorAt(t.P[0]);
    for (size_t k = 0; k < 3; ++k) s.Screen[k] = canvas->ProjectPoint3D(p[k]);
    // The largest Z of the three corners stands for the whole triangle; with corners at 1, 4 and 2
    // the key is 4.
    s.Key = std::max({ValueAt(FZValues, t.P[0]), ValueAt(FZValues, t.P[1]), ValueAt(FZValues, t.P[2])});
    // Equal keys keep their insertion order.
    auto at = descending
                  ? std::upper_bound(FSorted.begin(), FSorted.end(), s,
                                     [](const TSortedTriangle& a, const TSortedTriangle& b) { return a.Key > b.Key; })
                  : std::upper_bound(FSorted.begin(), FSorted.end(), s,
                                     [](const TSortedTriangle& a, const TSortedTriangle& b) { return a.Key < b.Key; });
    FSorted.insert(at, s);
  }
}

void TCustomTriSurfaceSeries::DrawSortedTriangles() {
  TCanvas3D* canvas = FParentChart->PanelCanvas();
  for (const TSortedTriangle& s : FSorted) {
    TColor color = s.Color;
    // A triangle without colour isn't painted, yet it stays in FSorted and can still be found by
    // TriangleAtPoint.
    if (color == clNone) continue;
    canvas->CanvasBrush()->SetColor(color);
    if (FBlend) FBlend->CaptureRect(BoundsOfPoints(s.Screen.data(), 2));
    canvas->Polygon(s.Screen);
    if (FBlend) FBlend->ApplyTransparency(FTransparency);
  }
  // Set only after the last triangle, so an exception on the way leaves the list marked unusable
  // for hit testing.
  FSortedValid = true;
}

void TCustomTriSurfaceSeries::DrawBorder() {
  TCanvas3D* canvas = FParentChart->PanelCanvas();
  canvas->ApplyPenWithColor(FBorder.get(), FBorder->Color());
  for (const THullEdge& e : FHull) {
    canvas->MoveToPoint3D({PointXPixelAt(e.A), PointYPixelAt(e.A), ZPixel(e.A)});
    canvas->LineToPoint3D({PointXPixelAt(e.B), PointYPixelAt(e.B), ZPixel(e.B)});
  }
}

// Starts by dropping the sorted list of the previous drawing, so that hit testing can't use
// outdated screen positions if this one returns early or paints directly.
void TCustomTriSurfaceSeries::DrawVisiblePoints() {
  FSortedValid = false;
  FSorted.clear();
  if (!FParentChart || FSkipped) return;
  TCanvas3D* canvas = FParentChart->PanelCanvas();
  if (Pen()->Visible() || Brush()->Style() != bsClear) {
    // The brush goes to the canvas first because the choice below reads the style back from the
    // canvas brush. Sorting is used only with HideTriangles on, a GDI canvas and a solid brush.
    canvas->ApplyBrush(Brush(), Brush()->Color());
    canvas->ApplyPen(Pen());
    if (FTransparency > 0) FBlend = canvas->BeginBlending(TRect(), FTransparency);
    try {
      if (!FHideTriangles || canvas->RendersWithoutGdi() || canvas->CanvasBrush()->Style() != bsSolid) {
        DrawTrianglesDirect();
      } else {
        BuildSortedTriangles();
        DrawSortedTriangles();
      }
    } catch (...) {
      // The blend must not outlive this drawing, whichever way it ends: the drawing methods test
      // FBlend to decide whether to blend.
      FBlend.reset();
      throw;
    }
    FBlend.reset();
  }
  // Stands outside the pen and brush test, so the border appears even when the triangles aren't
  // drawn. It comes last, over them and without transparency.
  if (FBorder->Visible()) DrawBorder();
}

void TCustomTriSurfaceSeries::DrawPointMark(int Index, const std::string& Text, TSeriesMarkPosition& Position) {
  FMarks->ApplyCalloutLength(Position);
  TCustom3DPaletteSeries::DrawPointMark(Index, Text, Position);
}

// Returns a triangle number from 1, or -1 for a miss. After a sorted drawing the stored screen
// corners are searched; otherwise the triangles are projected anew and the first hit in list order
// counts.
int TCustomTriSurfaceSeries::TriangleAtPoint(int X, int Y) {
  if (!FParentChart) return -1;
  const TPoint p{X, Y};
  if (FSortedValid) {
    // Front-most (drawn last) first.
    for (auto it = FSorted.rbegin(); it != FSorted.rend(); ++it)
      if (PointInsidePolygon(p, it->Screen.data(), 2)) return it->Number;
    return -1;
  }
  TCanvas3D* canvas = FParentChart->PanelCanvas();
  for (size_t i = 0; i < FTriangles.size(); ++i) {
    const std::array<TPoint3D, 3> q = TrianglePixels(FTriangles[i]);
    const TPoint s[3] = {canvas->ProjectPoint3D(q[0]), canvas->ProjectPoint3D(q[1]), canvas->ProjectPoint3D(q[2])};
    if (PointInsidePolygon(p, s, 2)) return static_cast<int>(i) + 1;
  }
  return -1;
}

// A triangle number, not a point index.
int TCustomTriSurfaceSeries::IndexAtPoint(int X, int Y) { return TriangleAtPoint(X, Y); }

void TCustomTriSurfaceSeries::GenerateRandomPoints(int Count, bool) {
  // At least three points are made, the fewest that can form a triangle.
  for (int i = 0, n = std::max(Count, 3); i < n; ++i) {
    const double x = NextRandom(1000) / 1000.0;
    const double z = NextRandom(1000) / 1000.0;
    const double e = std::exp(z);
    // The height is exp(2z) * cos(z * x), a smooth sheet: at z = 0 it is 1 for any x.
    AddPoint3D(x, e * e * std::cos(z * x), z);
  }
}

void TCustomTriSurfaceSeries::EnumGalleryStyles(const std::function<void(const std::string&)>& Proc) {
  TCustom3DPaletteSeries::EnumGalleryStyles(Proc);
  for (const std::string& t : {GrafMsgExWireframe, GrafMsgExNoLine, GrafMsgExBorder}) Proc(t);
}

void TCustomTriSurfaceSeries::ApplyGalleryStyle(TChartSeries* Series, int Index) {
  auto* s = dynamic_cast<TCustomTriSurfaceSeries*>(Series);
  if (!s) return;
  // Cases 2 to 4 follow the order of the three names that EnumGalleryStyles adds after the
  // inherited ones, so a name inserted there shifts these numbers.
  switch (Index) {
    case 2: s->Brush()->SetStyle(bsClear); break;
    case 3: s->Pen()->SetVisible(false); break;
    case 4: s->Border()->SetVisible(true); break;
    default: TCustom3DPaletteSeries::ApplyGalleryStyle(Series, Index); break;
  }
}

void TCustomTriSurfaceSeries::SetupGalleryPreview(bool Enabled) {
  TCustom3DPaletteSeries::SetupGalleryPreview(Enabled);
  LoadDemoData(0);
}

void TCustomTriSurfaceSeries::Assign(TPersistent* Source) {
  if (auto* s = dynamic_cast<TCustomTriSurfaceSeries*>(Source)) {
    // Copies the pen's settings; each series keeps its own pen object.
    FBorder->Assign(s->FBorder.get());
    FImproveTriangles = s->FImproveTriangles;
    FHideTriangles = s->FHideTriangles;
    FTransparency = s->FTransparency;
  }
  // Forces a rebuild even for equal coordinates: the comparison in Triangulate doesn't see that
  // FImproveTriangles may have changed.
  FTriangulated = false;
  TCustom3DPaletteSeries::Assign(Source);
}

ZV_CLASS_IMPL(TTriSurfaceSeries, TCustomTriSurfaceSeries)

void TTriSurfaceSeries::DeclareProperties(TClassInfo&) {}

namespace {

void StartTriSurface() {
  RegisterSeriesType(&TTriSurfaceSeries::StaticClass(), &GrafMsgExTriangleSurf, &GrafMsgEx3D, 1);
}

void EndTriSurface() { UnregisterSeriesTypes({&TTriSurfaceSeries::StaticClass()}); }

// Ties the two functions together; the public register and unregister functions below go through
// it. A series class added to the start function belongs in the end function as well.
TRegistrationUnit TriSurfaceUnit(StartTriSurface, EndTriSurface);

}  // namespace

void RegisterTriSurfaceSeriesTypes() { TriSurfaceUnit.Start(); }

void UnregisterTriSurfaceSeriesTypes() { TriSurfaceUnit.End(); }
