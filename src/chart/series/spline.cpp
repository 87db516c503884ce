// B-spline curves and the smoothing function.
#include "chart/series/spline.h"

#include <algorithm>
#include <cmath>

#include "chart/core/chart.h"
#include "chart/core/texts.h"

// ============================================================================
// TBSpline

void TBSpline::Reset() {
  FPoints.clear();
  FKnuckles.clear();
  FInterpolated = false;
  FFragments = 100;
  Invalidate();
}

// Setters that change points, knuckles or interpolation end here. The vertices are built again by
// the next VertexCount or ValueAt, so adding many points in a row costs one Rebuild.
void TBSpline::Invalidate() {
  FBuilt = false;
  FVertices.clear();
  FNoVertices = 0;
}

void TBSpline::AddPoint(double X, double Y) {
  FPoints.push_back({X, Y});
  FKnuckles.push_back(false);
  Invalidate();
}

void TBSpline::SetPoint(int Index, TSplinePoint P) {
  // Index counts from 1. An index of 0 turns into a huge size_t, so at() throws std::out_of_range
  // for it as it does past the end.
  FPoints.at(static_cast<size_t>(Index - 1)) = P;
  Invalidate();
}

void TBSpline::SetKnuckle(int Index, bool Value) {
  FKnuckles.at(static_cast<size_t>(Index - 1)) = Value;
  Invalidate();
}

void TBSpline::SetInterpolated(bool Value) {
  if (FInterpolated == Value) return;
  FInterpolated = Value;
  Invalidate();
}

// Limits the upper end only. The built vertices stay valid, since the fragment count serves the
// caller's sampling and does not enter Rebuild.
void TBSpline::SetFragments(int Value) { FFragments = std::min(Value, MaxFragments); }

int TBSpline::VertexCount() {
  if (!FBuilt) Rebuild();
  return FNoVertices;
}

void TBSpline::SolveControl(const std::vector<double>& Sub, const std::vector<double>& Diag,
                            const std::vector<double>& Super, bool ForX) {
  const int n = FNoVertices;
  // Diag is copied because the elimination changes it, and Rebuild passes the same three diagonals
  // again for the Y coordinate. Index 0 of each vector is unused.
  std::vector<double> d(Diag), rhs(static_cast<size_t>(n + 1));
  for (int i = 1; i <= n; ++i)
    rhs[static_cast<size_t>(i)] = ForX ? FVertices[static_cast<size_t>(i)].X : FVertices[static_cast<size_t>(i)].Y;
  // Forward elimination without pivoting: each row minus factor x the row above.
  for (int i = 2; i <= n; ++i) {
    const size_t k = static_cast<size_t>(i);
    if (Sub[k] == 0) continue;
    const double f = Sub[k] / d[k - 1];
    d[k] -= f * Super[k - 1];
    rhs[k] -= f * rhs[k - 1];
  }
  // Back substitution with the diagonal and the element right of it.
  std::vector<double> x(static_cast<size_t>(n + 2), 0.0);
  for (int i = n; i >= 1; --i) {
    const size_t k = static_cast<size_t>(i);
    // The last row has no element right of the diagonal.
    const double right = i < n ? Super[k] * x[k + 1] : 0;
    x[k] = (rhs[k] - right) / d[k];
  }
  for (int i = 1; i <= n; ++i) {
    if (ForX) FVertices[static_cast<size_t>(i)].X = x[static_cast<size_t>(i)];
    else FVertices[static_cast<size_t>(i)].Y = x[static_cast<size_t>(i)];
  }
}

void TBSpline::Rebuild() {
  FVertices.clear();
  FNoVertices = 0;
  const int np = NoPoints();
  if (np < 2) {
    // An empty result counts as built too, so later calls do not try again until a point is added.
    FBuilt = true;
    return;
  }
  FVertices.push_back({});  // phantom start
  for (int i = 0; i < np; ++i) {
    // Three equal vertices pull the cubic onto the point and form the corner. Four points whose
    // third is a knuckle give 1 + 1 + 3 + 1 = 6 vertices.
    const bool knuckle = FKnuckles[static_cast<size_t>(i)] && i > 0 && i < np - 1;
    const int times = knuckle ? 3 : 1;
    for (int k = 0; k < times; ++k) FVertices.push_back(FPoints[static_cast<size_t>(i)]);
  }
  FNoVertices = static_cast<int>(FVertices.size()) - 1;
  FVertices.push_back({});  // phantom end
  const int n = FNoVertices;
  // At vertex i the curve lies at (V[i-1] + 4 V[i] + V[i+1]) / 6. The vertices loaded so far are
  // the wanted curve positions; solving replaces them by vertices whose curve passes through those
  // positions.
  if (FInterpolated) {
    std::vector<double> sub(static_cast<size_t>(n + 1), 0.0), diag(static_cast<size_t>(n + 1), 0.0),
        super(static_cast<size_t>(n + 1), 0.0);
    // The end rows are plain identities because the phantom ends set below already make the curve
    // meet the first and last vertex.
    diag[1] = 1;
    diag[static_cast<size_t>(n)] = 1;
    for (int i = 2; i <= n - 1; ++i) {
      sub[static_cast<size_t>(i)] = 1.0 / 6;
      diag[static_cast<size_t>(i)] = 2.0 / 3;
      super[static_cast<size_t>(i)] = 1.0 / 6;
    }
    auto same = [this](int a, int b) {
      return std::fabs(FVertices[static_cast<size_t>(a)].X - FVertices[static_cast<size_t>(b)].X) < 1e-5 &&
             std::fabs(FVertices[static_cast<size_t>(a)].Y - FVertices[static_cast<size_t>(b)].Y) < 1e-5;
    };
    // Looks for the middle j of three equal vertices. Their rows become identities, so the
    // solution leaves all three on the point; the ordinary equations would move them apart and
    // lose the corner.
    for (int j = 3; j < n - 1;) {
      if (same(j - 1, j) && same(j, j + 1)) {
        for (int r = j - 1; r <= j + 1; ++r) {
          sub[static_cast<size_t>(r)] = 0;
          diag[static_cast<size_t>(r)] = 1;
          super[static_cast<size_t>(r)] = 0;
        }
        j += 2;
      } else {
        ++j;
      }
    }
    SolveControl(sub, diag, super, true);
    SolveControl(sub, diag, super, false);
  }
  auto& v = FVertices;
  // With v[0] = 2 v[1] - v[2], the sum (v[0] + 4 v[1] + v[2]) / 6 is exactly v[1], and the far end
  // works alike. This must follow the solving, which moves the vertices it reads.
  v[0] = {2 * v[1].X - v[2].X, 2 * v[1].Y - v[2].Y};
  const size_t e = static_cast<size_t>(n);
  v[e + 1] = {2 * v[e].X - v[e - 1].X, 2 * v[e].Y - v[e - 1].Y};
  FBuilt = true;
}

TSplinePoint TBSpline::ValueAt(double T) {
  if (!FBuilt) Rebuild();
  if (NoPoints() < 2 || FNoVertices < 2) return {};
  // Maps T from 0..1 to vertex positions 1..n. With 5 vertices, T = 0.5 gives s = 3 and c = 2;
  // vertices 2, 3 and 4 then weigh 1/6, 2/3 and 1/6, and vertex 5, at distance 2, drops out.
  const double s = (FNoVertices - 1) * T + 1;
  const int c = std::max(0, static_cast<int>(s - 1));
  TSplinePoint r;
  for (int i = c; i <= c + 3 && i <= FNoVertices + 1; ++i) {
    const double d = std::fabs(i - s);
    double w;
    if (d < 1) w = 2.0 / 3 - d * d + d * d * d / 2;
    else if (d < 2) w = (2 - d) * (2 - d) * (2 - d) / 6;
    else continue;
    r.X += w * FVertices[static_cast<size_t>(i)].X;
    r.Y += w * FVertices[static_cast<size_t>(i)].Y;
  }
  return r;
}

// ============================================================================
// TSmoothingFunction

ZV_CLASS_IMPL(TSmoothingFunction, TGrafFunction)

void TSmoothingFunction::DeclareProperties(TClassInfo& c) {
  using F = TSmoothingFunction;
  c.Boolean<F>("Interpolate", &F::Interpolate, &F::SetInterpolate, true);
  c.Integer<F>("Factor", &F::Factor, &F::SetFactor, 4);
}

TSmoothingFunction::TSmoothingFunction(TComponent* AOwner) : TGrafFunction(AOwner) {
  PeriodUsable = false;
  SingleSource = true;
  StorePeriod(1);
}

void TSmoothingFunction::SetInterpolate(bool Value) {
  if (FInterpolate == Value) return;
  FInterpolate = Value;
  Recompute();
}

void TSmoothingFunction::SetFactor(int Value) {
  // Clamped before the comparison, so setting 0 while the factor is already 1 does not recompute.
  Value = std::max(Value, 1);
  if (FFactor == Value) return;
  FFactor = Value;
  Recompute();
}

void TSmoothingFunction::ComputeFrom(TChartSeries* Source) {
  TChartSeries* parent = ParentSeries();
  if (!parent || Updating()) return;
  parent->RemoveAllPoints();
  if (!parent->OwnDepth) {
    const bool same = Source && parent->IsVertical() == Source->IsVertical();
    parent->XValues()->SetOrder(same ? loAscending : loNone);
    parent->YValues()->SetOrder(same ? loNone : loAscending);
    parent->CalcVisibleRange = same;
  }
  if (!Source || Source->PointCount() == 0) return;
  TChartValueList* v = SourceValueList(Source);
  TChartValueList* x = Source->OtherList();
  if (!v) return;
  const int n = std::min(v->Count(), x->Count());
  // The curve is computed as position against value; a parent that is not vertical takes the two
  // swapped.
  auto add = [parent](double a, double b) {
    if (parent->IsVertical()) parent->AddXYPoint(a, b, "", clDefault);
    else parent->AddXYPoint(b, a, "", clDefault);
  };
  // Too few points for a curve: the points themselves.
  if (n < 2) {
    for (int i = 0; i < n; ++i) add(ValueAt(x, i), ValueAt(v, i));
    return;
  }
  TBSpline spline;
  for (int i = 0; i < n; ++i) spline.AddPoint(ValueAt(x, i), ValueAt(v, i));
  spline.SetInterpolated(FInterpolate);
  // The product is formed in 64 bits, so a large factor cannot overflow before the cap. Ten points
  // with factor 4 give 40 fragments, hence 41 curve points, as both ends are included.
  const int64_t wanted = static_cast<int64_t>(n) * FFactor;
  spline.SetFragments(static_cast<int>(std::min<int64_t>(wanted, TBSpline::MaxFragments)));
  const int fragments = spline.Fragments();
  for (int k = 0; k <= fragments; ++k) {
    const TSplinePoint p = spline.ValueAt(static_cast<double>(k) / fragments);
    add(p.X, p.Y);
  }
}

namespace {

void StartSmoothing() {
  RegisterFunctionType(&TSmoothingFunction::StaticClass(), &GrafMsgExSmoothing, &GrafMsgExtended, 1);
}

void EndSmoothing() { UnregisterFunctionTypes({&TSmoothingFunction::StaticClass()}); }

TRegistrationUnit SmoothingUnit(StartSmoothing, EndSmoothing);

}  // namespace

void RegisterSmoothingFunctionType() { SmoothingUnit.Start(); }

void UnregisterSmoothingFunctionType() { SmoothingUnit.End(); }
