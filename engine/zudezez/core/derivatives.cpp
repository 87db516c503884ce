// The derivative pass: peaks with their partials spread into the derivative
// columns, and |F|^2's derivatives carried into them.
#include "core/derivatives.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "model/rietclass.h"

namespace zv_pattern {

// Whether b is a multiple f of a, to rounding (the two move the same parts).
// The products and tests two channels at a time, each as alone; the sums
// in channel order.
bool Along(const double* a, const double* b, double& f) {
  static_assert(Channels == 7);
  using TV2 = double __attribute__((vector_size(16)));
  using TI2 = long long __attribute__((vector_size(16)));
  const TI2 noSign = {0x7fffffffffffffffLL, 0x7fffffffffffffffLL};
  const auto load = [](const double* p) {
    TV2 v;
    std::memcpy(&v, p, sizeof v);
    return v;
  };
  const auto size = [&noSign](TV2 v) { return reinterpret_cast<TV2>(reinterpret_cast<TI2>(v) & noSign); };
  const TV2 a01 = load(a), a23 = load(a + 2), a45 = load(a + 4), b01 = load(b), b23 = load(b + 2), b45 = load(b + 4);
  // The largest |b|, a NaN passed over (as std::max passes it over).
  TV2 most = {0, 0}, v = size(b01);
  most = most < v ? v : most;
  v = size(b23);
  most = most < v ? v : most;
  v = size(b45);
  most = most < v ? v : most;
  const double sizeB = std::max(std::max(std::max(0.0, most[0]), most[1]), std::fabs(b[6]));
  const TV2 d01 = a01 * b01, d23 = a23 * b23, d45 = a45 * b45, n01 = a01 * a01, n23 = a23 * a23, n45 = a45 * a45;
  const double dot = 0.0 + d01[0] + d01[1] + d23[0] + d23[1] + d45[0] + d45[1] + a[6] * b[6];
  const double norm = 0.0 + n01[0] + n01[1] + n23[0] + n23[1] + n45[0] + n45[1] + a[6] * a[6];
  if (!(norm > 0)) return false;
  f = dot / norm;
  const double limit = 1e-14 * sizeB;
  const TV2 ff = {f, f}, lim = {limit, limit};
  const auto off = (size(b01 - ff * a01) > lim) | (size(b23 - ff * a23) > lim) | (size(b45 - ff * a45) > lim);
  return !(off[0] || off[1] || std::fabs(b[6] - f * a[6]) > limit);
}

namespace {

// d[k] += c * p[k] for up to three targets of one source, read once for all.
// Each target takes the same operations as alone, in the same order.
inline void AddPart(std::size_t m, const double* p, const TTarget* t, std::size_t count) {
  for (; count >= 3; count -= 3, t += 3) {
    double *d0 = t[0].D, *d1 = t[1].D, *d2 = t[2].D;
    const double c0 = t[0].C, c1 = t[1].C, c2 = t[2].C;
    for (std::size_t k = 0; k < m; ++k) {
      const double v = p[k];
      d0[k] += c0 * v;
      d1[k] += c1 * v;
      d2[k] += c2 * v;
    }
  }
  if (count == 2) {
    double *d0 = t[0].D, *d1 = t[1].D;
    const double c0 = t[0].C, c1 = t[1].C;
    for (std::size_t k = 0; k < m; ++k) {
      const double v = p[k];
      d0[k] += c0 * v;
      d1[k] += c1 * v;
    }
  } else if (count == 1) {
    double* d = t->D;
    const double c = t->C;
    for (std::size_t k = 0; k < m; ++k) d[k] += c * p[k];
  }
}

// A direction's combination of the first five parts, formed a point at a
// time and taken by two columns (d2 null) or three, each in its measure; the
// columns are apart from each other and from the parts.
inline void AddDirection(std::size_t m, const double* __restrict p0, const double* __restrict p1,
                         const double* __restrict p2, const double* __restrict p3, const double* __restrict p4,
                         const double* c, double* __restrict d0, double f0, double* __restrict d1, double f1,
                         double* __restrict d2, double f2) {
  const double c0 = c[0], c1 = c[1], c2 = c[2], c3 = c[3], c4 = c[4];
  if (d2 == nullptr) {
    for (std::size_t k = 0; k < m; ++k) {
      const double v = c0 * p0[k] + c1 * p1[k] + c2 * p2[k] + c3 * p3[k] + c4 * p4[k];
      d0[k] += f0 * v;
      d1[k] += f1 * v;
    }
    return;
  }
  for (std::size_t k = 0; k < m; ++k) {
    const double v = c0 * p0[k] + c1 * p1[k] + c2 * p2[k] + c3 * p3[k] + c4 * p4[k];
    d0[k] += f0 * v;
    d1[k] += f1 * v;
    d2[k] += f2 * v;
  }
}

}  // namespace

// Adds one peak's share to its targets over its m points: single[q] ..
// single[q + 1] take part q alone, each direction its combination of parts.
// Target by target along the points, or a few that share their source at
// once: a pass over the points writing every target at once keeps as many
// streams open as targets and is slower.
[[gnu::target_clones("arch=x86-64-v3", "default")]] void AddColumns(std::size_t m, const double* const parts[Channels],
                                                                    const TTarget* const single[Channels + 1],
                                                                    const TDirection* directions, int count,
                                                                    std::vector<double>& buffer) {
  for (int q = 0; q < Channels; ++q)
    AddPart(m, parts[q], single[q], static_cast<std::size_t>(single[q + 1] - single[q]));
  if (count == 0) return;
  const double *p0 = parts[0], *p1 = parts[1], *p2 = parts[2], *p3 = parts[3], *p4 = parts[4];
  for (const TDirection* dir = directions; dir != directions + count; ++dir) {
    const double* c = dir->C;
    const double c0 = c[0], c1 = c[1], c2 = c[2], c3 = c[3], c4 = c[4];
    const std::size_t targets = static_cast<std::size_t>(dir->End - dir->Begin);
    // Two or three columns of the first five parts take the combination as
    // it is formed, without the buffer.
    if ((targets == 2 || targets == 3) && c[5] == 0 && c[6] == 0) {
      const TTarget* t = dir->Begin;
      if (targets == 2) AddDirection(m, p0, p1, p2, p3, p4, c, t[0].D, t[0].C, t[1].D, t[1].C, nullptr, 0);
      else AddDirection(m, p0, p1, p2, p3, p4, c, t[0].D, t[0].C, t[1].D, t[1].C, t[2].D, t[2].C);
      continue;
    }
    // A direction of one column is summed into it; one of several once into
    // the buffer, which each then takes in its measure.
    const bool alone = targets == 1;
    if (!alone && buffer.size() < m) buffer.resize(std::max(m, 2 * buffer.size()));
    double* v = alone ? dir->Begin->D : buffer.data();
    if (alone)
      for (std::size_t k = 0; k < m; ++k) v[k] += c0 * p0[k] + c1 * p1[k] + c2 * p2[k] + c3 * p3[k] + c4 * p4[k];
    else
      for (std::size_t k = 0; k < m; ++k) v[k] = c0 * p0[k] + c1 * p1[k] + c2 * p2[k] + c3 * p3[k] + c4 * p4[k];
    for (int q = 5; q < Channels; ++q) {
      const double cq = c[q];
      if (cq == 0) continue;
      const double* p = parts[q];
      for (std::size_t k = 0; k < m; ++k) v[k] += cq * p[k];
    }
    if (alone) continue;
    for (const TTarget* t = dir->Begin; t != dir->End; ++t) {
      double* d = t->D;
      const double f = t->C;
      for (std::size_t k = 0; k < m; ++k) d[k] += f * v[k];
    }
  }
}

}  // namespace zv_pattern

bool TPattern::HasAnalyticDerivative(TParamAddress address) const {
  using namespace zv_pattern;
  if (ReachesOnlyStructureFactors(address)) return true;
  const TParamType type = address.Type();
  if (const THistogramParam* t = std::get_if<THistogramParam>(&type))
    if (*t >= hpBackground0 && *t <= hpBackground23) return true;  // background
  const TPeakEffect effect = PeakEffectOf(address);
  const std::optional<THistogramNo> h = address.Histogram();
  const auto tof = [this](THistogramNo k) { return FModel.Histogram(k) != nullptr && IsTof(*FModel.Histogram(k)); };
  if (effect == TPeakEffect::None) {
    // Values no peak reads, except the time-of-flight exponentials.
    const TSampleParam* t = std::get_if<TSampleParam>(&type);
    return !(t != nullptr && *t >= spTOFAlpha1 && *t <= spTOFBeta2 && tof(*h));
  }
  if (effect == TPeakEffect::Scales) return true;
  // The time-of-flight profile has no closed-form derivatives here for what
  // moves or reshapes it.
  for (const THistogramNo k : HistogramNumbers()) {
    if (h && *h != k) continue;
    if (tof(k)) return false;
  }
  return true;
}

int TPattern::CalculateDerivatives(const std::vector<TDerivativeColumn>& columns, bool profiles) {
  bool over = false;
  return CalculateDerivativesWithin(columns, profiles, std::numeric_limits<double>::infinity(), over);
}

int TPattern::CalculateDerivativesWithin(const std::vector<TDerivativeColumn>& columns, bool profiles, double limit,
                                         bool& over) {
  over = false;
  TSumBound bound;
  bound.Limit = limit;
  TSumBound* bounded = std::isinf(limit) ? nullptr : &bound;
  FDerivatives = true;
  TDerivativePlan plan;
  plan.Columns = &columns;
  plan.Count = static_cast<int>(columns.size());
  plan.Profiled.assign(columns.size(), -1);
  if (profiles)
    for (std::size_t j = 0; j < columns.size(); ++j)
      if (!columns[j].empty() && std::all_of(columns[j].begin(), columns[j].end(), [](const TDerivativeTerm& m) {
            return zv_pattern::ReachesOnlyStructureFactors(m.Address);
          })) {
        plan.Profiled[j] = static_cast<int>(plan.ProfileColumns.size());
        plan.ProfileColumns.push_back(static_cast<int>(j));
      }
  for (const THistogramNo h : HistogramNumbers()) {
    THistogramData& data = Data(h);
    data.DerivativeColumns = plan.Count;
    const std::size_t n = data.X.size();
    if (data.Derivatives.size() != n * columns.size() || data.ClearColumns.size() != columns.size()) {
      data.Derivatives.assign(n * columns.size(), 0.0);
      data.KeptBackground = {};
    } else {
      // The kept background columns are cleared by CalculateBackground if
      // it does not keep them.
      const std::vector<int>& kept = data.KeptBackground.Columns;
      for (std::size_t j = 0; j < columns.size(); ++j)
        if (!data.ClearColumns[j] && std::find(kept.begin(), kept.end(), static_cast<int>(j)) == kept.end())
          std::fill_n(data.Derivatives.begin() + static_cast<std::ptrdiff_t>(j * n), n, 0.0);
    }
    data.ClearColumns.assign(columns.size(), 0);
    for (int j : plan.ProfileColumns) data.ClearColumns[static_cast<std::size_t>(j)] = 1;
    data.ProfileColumns = plan.ProfileColumns;
    data.Profiles.clear();
    data.ProfileValues.clear();
    data.ProfileCoefs.clear();
    // The first pass takes the room its profiles need at once (with some
    // to spare: the peaks may have moved since the count); a vector grown
    // value by value copies itself into fresh pages at every doubling.
    if (!plan.ProfileColumns.empty() && static_cast<std::size_t>(h.Index()) < FProfilePoints.size()) {
      const std::size_t points = FProfilePoints[static_cast<std::size_t>(h.Index())];
      if (data.ProfileValues.capacity() < points) data.ProfileValues.reserve(points + points / 8);
      std::size_t reflections = 0;
      for (const TPhaseView& view : Views(h)) reflections += view.Reflections.size();
      data.Profiles.reserve(reflections);
      data.ProfileCoefs.reserve(reflections * plan.ProfileColumns.size());
    }
    if (int e = CalculateHistogram(h, &plan, bounded); e != zeNone) return e;
    if (bound.Over) {
      over = true;
      return zeNone;
    }
  }
  return zeNone;
}
