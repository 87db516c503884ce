// The share of the columns held as reflection profiles in the normal
// equations, made two ways: from the overlaps v_P^T W v_Q of the profiles
// (a band whose cost grows with the square of the profiles over a point),
// or from the profiles summed into point columns first (a cost that grows
// with the profiles over a point, and with the points). Each stretch of
// points goes the cheaper way, so a cycle's cost stays linear in the
// reflections however densely they lie.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include "core/pattern.h"
#include "core/runscratch.h"

// Which way the profiles' share is made: chosen by cost for each stretch of
// points, or (tests) every point one way.
enum class TProfileSums { Automatic, Overlaps, Points };
TProfileSums& ProfileSums();

// A histogram's reflection profiles split between the two ways of summing.
struct TProfileSplit {
  // The stretches of points [first, end) summed point by point, ascending.
  std::vector<std::pair<std::size_t, std::size_t>> Points;
  // The profiles cut to the points outside those stretches, by First
  // (those with no such point left out): the overlaps take these, weighted
  // by 0 on the points summed point by point that they still span.
  std::vector<THistogramData::TReflectionProfile> Rest;
  // The most points of one profile.
  std::size_t Reach = 0;
};

// Splits the first `points` points of d between the two ways; `wide` is
// the number of point columns and residuals each profile meets. False when
// every point goes by the overlaps (split then says nothing).
bool SplitProfiles(const THistogramData& d, std::size_t points, std::size_t wide, TProfileSplit& split);

// u[s stride + i - first] = the sum over the profiles P of coefficient s
// of P times P's value at point i, for first <= i < end (end at most the
// points split), each point's terms in the order of the profiles. u holds
// zeros there on entry.
void SumProfiles(const THistogramData& d, const TProfileSplit& split, std::size_t first, std::size_t end, double* u,
                 std::size_t stride);

// out[r nc + c] = rows[r] . cols[c] over `count` values (a multiple of 4;
// zero: as many zeros to pad with), only c <= r asked for with `lower`.
using TProducts = void (*)(const double* const* rows, std::size_t nr, const double* const* cols, std::size_t nc,
                           std::size_t count, const double* zero, double* out, bool lower);

// Adds to sd (ns rows of nd point columns and the residuals) and ss (ns x
// ns, lower triangle) the share of the points of split.Points: the profile
// columns summed point by point, weighted by w, multiplied with the point
// columns cols, the residuals r and each other; its tables are the scratch's.
void AddSummedProfiles(const THistogramData& d, const TProfileSplit& split, const double* w, const double* r,
                       const double* const* cols, std::size_t nd, TProducts products, double* sd, double* ss,
                       TRunScratch::TSummedProfiles& scratch);
