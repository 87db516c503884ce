// The derivative pass: peaks with their partials spread into the derivative
// columns, and |F|^2's derivatives carried into them.
#include "core/derivatives.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "model/rietclass.h"

namespace zv_pattern {

namespace {

// Inputs whose change only scales the peaks.
bool IntensityOnly(int input) {
  switch (input) {
    case inHistScale:
    case inPhaseScale:
    case inAbsorption:
    case inPO:
    case inExtinction:
    case inPore:
    case inRough: return true;
    default: return false;
  }
}

}  // namespace

// Whether b is a multiple f of a, to rounding (the two move the same parts).
bool Along(const double* a, const double* b, double& f) {
  double sizeB = 0, dot = 0, norm = 0;
  for (int q = 0; q < Channels; ++q) {
    sizeB = std::max(sizeB, std::fabs(b[q]));
    dot += a[q] * b[q];
    norm += a[q] * a[q];
  }
  if (!(norm > 0)) return false;
  f = dot / norm;
  for (int q = 0; q < Channels; ++q)
    if (std::fabs(b[q] - f * a[q]) > 1e-14 * sizeB) return false;
  return true;
}

// Adds one peak's share to its targets over its m points: single[q] ..
// single[q + 1] take part q alone, each direction its combination of parts.
// Target by target along the points: a pass over the points writing every
// target at once keeps as many streams open as targets and is slower.
[[gnu::target_clones("arch=x86-64-v3", "default")]] void AddColumns(std::size_t m, const double* const parts[Channels],
                                                                    const TTarget* const single[Channels + 1],
                                                                    const TDirection* directions, int count) {
  for (int q = 0; q < Channels; ++q) {
    const double* p = parts[q];
    for (const TTarget* t = single[q]; t != single[q + 1]; ++t) {
      double* d = t->D;
      const double c = t->C;
      for (std::size_t k = 0; k < m; ++k) d[k] += c * p[k];
    }
  }
  if (count == 0) return;
  const double *p0 = parts[0], *p1 = parts[1], *p2 = parts[2], *p3 = parts[3], *p4 = parts[4];
  thread_local std::vector<double> buffer;
  if (buffer.size() < m) buffer.resize(std::max(m, 2 * buffer.size()));
  for (const TDirection* dir = directions; dir != directions + count; ++dir) {
    // A direction of one column is summed into it; one of several once into
    // the buffer, which each then takes in its measure.
    const bool alone = dir->End - dir->Begin == 1;
    double* v = alone ? dir->Begin->D : buffer.data();
    const double* c = dir->C;
    const double c0 = c[0], c1 = c[1], c2 = c[2], c3 = c[3], c4 = c[4];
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

bool TPattern::HasAnalyticDerivative(int h, int p, int a, int t) const {
  using namespace zv_pattern;
  if (p == ScatterPhase) return true;  // through |F|^2
  if (h == 0 && p > 0) {
    if (a > 0 || t == ppIsoThermal) return true;  // atoms and the overall displacement: through |F|^2
  }
  if (h > 0 && p == 0 && a == 0 && t >= hpBackground0 && t <= hpBackground23) return true;  // background
  const int input = PeakInputOf(h, p, a, t);
  const auto tof = [this](int k) { return FModel.Histogram(k) != nullptr && IsTof(*FModel.Histogram(k)); };
  if (input == inNone) {
    // Values no peak reads, except the time-of-flight exponentials.
    return !(h > 0 && p > 0 && t >= spTOFAlpha1 && t <= spTOFBeta2 && tof(h));
  }
  if (IntensityOnly(input)) return true;
  // The time-of-flight profile has no closed-form derivatives here for what
  // moves or reshapes it.
  for (int k = 1; k <= HistogramCount(); ++k) {
    if (h != 0 && k != h) continue;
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
            return m.P == ScatterPhase || (m.H == 0 && m.P > 0 && (m.A > 0 || m.T == ppIsoThermal));
          })) {
        plan.Profiled[j] = static_cast<int>(plan.ProfileColumns.size());
        plan.ProfileColumns.push_back(static_cast<int>(j));
      }
  for (int h = 1; h <= HistogramCount(); ++h) {
    THistogramData& data = Data(h);
    data.DerivativeColumns = plan.Count;
    const std::size_t n = data.X.size();
    if (data.Derivatives.size() != n * columns.size() || data.ClearColumns.size() != columns.size()) {
      data.Derivatives.assign(n * columns.size(), 0.0);
    } else {
      for (std::size_t j = 0; j < columns.size(); ++j)
        if (!data.ClearColumns[j]) std::fill_n(data.Derivatives.begin() + static_cast<std::ptrdiff_t>(j * n), n, 0.0);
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
    if (!plan.ProfileColumns.empty() && static_cast<std::size_t>(h - 1) < FProfilePoints.size()) {
      const std::size_t points = FProfilePoints[static_cast<std::size_t>(h - 1)];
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
