// The kernel of the normal equations of columns held point by point.
#pragma once

#include <cstddef>

#include "core/runscratch.h"

// Adds sum w_i c_j(i) c_k(i) to a[j n + k] for k <= j (and some k above j,
// which the caller overwrites) and sum w_i r_i c_j(i) to g[j], over the
// points of n columns c_j. Column j is 0 outside the points lo[j] ..
// hi[j] - 1 (a peak's columns are 0 beyond its reach). Each sum takes its
// terms in the same order whatever the processor and its caches. Its
// tables are the scratch's.
void AddNormalEquations(const double* const* cols, int n, std::size_t points, const double* w, const double* r,
                        const std::size_t* lo, const std::size_t* hi, double* a, double* g,
                        TRunScratch::TNormalKernel& scratch);

// The columns a panel of the sums takes (0: as many as fill half the
// second-level cache with a block of points); tests set it.
std::size_t& NormalEquationsPanel();
