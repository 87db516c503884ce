// Which points of a histogram take the profile columns from the overlaps of
// the profiles and which from the profiles summed point by point.
#include "core/profilesums.h"

#include <algorithm>

#include "core/vector4.h"

TProfileSums& ProfileSums() {
  static TProfileSums sums = TProfileSums::Automatic;
  return sums;
}

namespace {

// Points decided together: a stretch is short against a profile, and long
// enough that a profile is rarely cut by many of them.
constexpr std::size_t Stretch = 64;

// Rough costs in processor cycles, as the kernels of the normal equations
// run them: a product term of the overlaps, of the dots against the point
// columns and of Z = M C; one pair of profiles that meet, beyond its terms;
// a term of the dense products; a term added into a point column.
// Points go point by point only where that is clearly cheaper: the
// estimates are rough, and the overlaps' sums are the ones of old.
constexpr double Margin = 0.7;
constexpr double OverlapTerm = 0.3, PairCost = 40, ZTerm = 0.25, ProductTerm = 0.15, SumTerm = 0.25;

}  // namespace

bool SplitProfiles(const THistogramData& d, std::size_t points, std::size_t wide, TProfileSplit& split) {
  split.Points.clear();
  split.Rest.clear();
  split.Reach = 0;
  const auto& profiles = d.Profiles;
  const std::size_t np = profiles.size();
  const double ns = static_cast<double>(d.ProfileColumns.size()), nw = static_cast<double>(wide);
  const TProfileSums mode = ProfileSums();
  if (mode == TProfileSums::Overlaps || np == 0 || ns == 0 || points == 0) return false;
  const std::size_t stretches = (points + Stretch - 1) / Stretch;
  std::vector<char> byPoints(stretches, 1);
  if (mode == TProfileSums::Automatic) {
    // The profiles over each point (starts less ends, summed along), and
    // each way's cost by stretch; a profile's own costs (its pairs, its row
    // of Z and its products) go to the stretch it starts in.
    std::vector<long> change(points + 1, 0);
    std::vector<double> overlaps(stretches, 0.0), summed(stretches, 0.0);
    for (std::size_t p = 0; p < np; ++p) {
      const auto& P = profiles[p];
      if (P.First.Value() >= points || P.Count == 0) continue;
      const std::size_t end = std::min(points, P.First.Value() + P.Count);
      ++change[P.First.Value()];
      --change[end];
      // The later profiles it meets: its band.
      const std::size_t last = static_cast<std::size_t>(
          std::partition_point(profiles.begin() + static_cast<std::ptrdiff_t>(p), profiles.end(),
                               [end](const auto& Q) { return Q.First.Value() < end; }) -
          profiles.begin());
      const double band = static_cast<double>(last - p);
      overlaps[P.First.Value() / Stretch] +=
          band * (PairCost + 2 * ns * ZTerm) + ProductTerm * (ns * nw + ns * ns / 2) + PairCost;
    }
    // Each point summed: its profiles into every column, weighted, the
    // point columns copied, and the products.
    const double pointCost = SumTerm * (ns + nw) + ProductTerm * (ns * nw + ns * ns / 2);
    long over = 0;
    for (std::size_t i = 0; i < points; ++i) {
      over += change[i];
      const double k = static_cast<double>(over);
      overlaps[i / Stretch] += OverlapTerm * (k * (k + 1) / 2 + k * nw);
      summed[i / Stretch] += SumTerm * k * ns + pointCost;
    }
    bool any = false;
    for (std::size_t s = 0; s < stretches; ++s) {
      byPoints[s] = summed[s] < Margin * overlaps[s];
      any = any || byPoints[s];
    }
    if (!any) return false;
  }
  for (std::size_t s = 0; s < stretches; ++s) {
    if (!byPoints[s]) continue;
    const std::size_t first = s * Stretch, end = std::min(points, first + Stretch);
    if (!split.Points.empty() && split.Points.back().second == first) split.Points.back().second = end;
    else split.Points.emplace_back(first, end);
  }
  auto inPoints = [&](std::size_t i) { return byPoints[i / Stretch] != 0; };
  for (const auto& P : profiles) {
    split.Reach = std::max(split.Reach, P.Count);
    if (P.First.Value() >= points || P.Count == 0) continue;
    const std::size_t end = std::min(points, P.First.Value() + P.Count);
    // The first and the last of its points outside the stretches.
    std::size_t a = P.First.Value(), b = end;
    while (a < b && inPoints(a)) a = std::min(b, (a / Stretch + 1) * Stretch);
    while (b > a && inPoints(b - 1)) b = std::max(a, (b - 1) / Stretch * Stretch);
    if (a == b) continue;
    THistogramData::TReflectionProfile cut = P;
    cut.First = TPatternPointIndex(a);
    cut.Count = b - a;
    cut.Offset = P.Offset + (a - P.First.Value());
    split.Rest.push_back(cut);
  }
  // Cut at its start, a profile may now start after a later one.
  std::stable_sort(split.Rest.begin(), split.Rest.end(),
                   [](const auto& p, const auto& q) { return p.First < q.First; });
  return true;
}

namespace {

// out[i] += c v[i] for `count` values.
[[gnu::target_clones("arch=x86-64-v3", "default")]] void AddMultiple(double c, const double* v, std::size_t count,
                                                                     double* out) {
  const std::size_t vec = count & ~std::size_t(3);
  const TV4 f = TV4{} + c;
  for (std::size_t i = 0; i < vec; i += 4) Store4(out + i, Load4(out + i) + f * Load4(v + i));
  for (std::size_t i = vec; i < count; ++i) out[i] += c * v[i];
}

}  // namespace

void SumProfiles(const THistogramData& d, const TProfileSplit& split, std::size_t first, std::size_t end, double* u,
                 std::size_t stride) {
  const auto& profiles = d.Profiles;
  const std::size_t ns = d.ProfileColumns.size();
  // No profile longer than the reach starts before first - reach and meets the points.
  const std::size_t from = first > split.Reach ? first - split.Reach : 0;
  auto p =
      std::partition_point(profiles.begin(), profiles.end(), [from](const auto& P) { return P.First.Value() < from; });
  for (; p != profiles.end() && p->First.Value() < end; ++p) {
    const std::size_t a = std::max(first, p->First.Value()), b = std::min(end, p->First.Value() + p->Count);
    if (a >= b) continue;
    const double* v = d.ProfileValues.data() + p->Offset + (a - p->First.Value());
    const double* c = d.ProfileCoefs.data() + p->Coefs;
    for (std::size_t s = 0; s < ns; ++s) AddMultiple(c[s], v, b - a, u + s * stride + (a - first));
  }
}

// The share of the points of split.Points in sd and ss (as the normal
// equations lay them out): the profile columns summed point by point, a
// stretch of at most Chunk points at a time, then weighted and multiplied
// with the point columns, the residuals and each other (ss's lower
// triangle only). w, r: the weights and residuals; cols: the nd point
// columns; products: the normal equations' own products.
void AddSummedProfiles(const THistogramData& d, const TProfileSplit& split, const double* w, const double* r,
                       const double* const* cols, std::size_t nd, TProducts products, double* sd, double* ss,
                       TRunScratch::TSummedProfiles& scratch) {
  constexpr std::size_t Chunk = 1024;
  const std::size_t ns = d.ProfileColumns.size(), wide = nd + 1;
  std::vector<double>& u = scratch.U;
  std::vector<double>& wu = scratch.Wu;
  std::vector<double>& dense = scratch.Dense;
  std::vector<double>& zero = scratch.Zero;
  std::vector<double>& sdPart = scratch.SdPart;
  std::vector<double>& ssPart = scratch.SsPart;
  std::vector<const double*> rows(ns), columns(std::max(wide, ns));
  zero.assign(Chunk, 0.0);
  sdPart.resize(ns * wide);
  ssPart.resize(ns * ns);
  for (const auto& [first, end] : split.Points)
    for (std::size_t c0 = first; c0 < end; c0 += Chunk) {
      const std::size_t c1 = std::min(end, c0 + Chunk), count = c1 - c0, stride = (count + 3) & ~std::size_t(3);
      u.assign(ns * stride, 0.0);
      wu.resize(ns * stride);
      SumProfiles(d, split, c0, c1, u.data(), stride);
      for (std::size_t s = 0; s < ns; ++s) {
        const double* us = u.data() + s * stride;
        double* ws = wu.data() + s * stride;
        for (std::size_t i = 0; i < count; ++i) ws[i] = w[c0 + i] * us[i];
        std::fill(ws + count, ws + stride, 0.0);
        rows[s] = ws;
      }
      // Points in whole fours are read where they are; the last few are
      // copied out with zeros after them.
      if (count != stride) dense.resize(wide * stride);
      for (std::size_t i = 0; i < wide; ++i) {
        const double* from = (i < nd ? cols[i] : r) + c0;
        if (count == stride) {
          columns[i] = from;
          continue;
        }
        double* to = dense.data() + i * stride;
        std::fill(std::copy_n(from, count, to), to + stride, 0.0);
        columns[i] = to;
      }
      products(rows.data(), ns, columns.data(), wide, stride, zero.data(), sdPart.data(), false);
      for (std::size_t s = 0; s < ns; ++s) columns[s] = u.data() + s * stride;
      products(rows.data(), ns, columns.data(), ns, stride, zero.data(), ssPart.data(), true);
      for (std::size_t k = 0; k < ns * wide; ++k) sd[k] += sdPart[k];
      for (std::size_t s = 0; s < ns; ++s)
        for (std::size_t t = 0; t <= s; ++t) ss[s * ns + t] += ssPart[s * ns + t];
    }
}
