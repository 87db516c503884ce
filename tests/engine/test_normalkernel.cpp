// The kernel of the normal equations makes every sum the same to the bit
// whatever it runs on: with the four-wide or the wide kernel, and with the
// columns taken a panel at a time of any width (the width follows the
// processor's cache), and whatever its tables held from an earlier call
// of the run. Columns are 0 outside a range of their own, as a peak's are.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "core/cholesky.h"
#include "core/normalequations.h"

namespace {

struct TColumns {
  std::vector<double> Values, W, R;
  std::vector<const double*> Cols;
  std::vector<std::size_t> Lo, Hi;
};

// n columns of the points, each not 0 on a range of its own (some on all
// points), weights and residuals.
TColumns MakeColumns(int n, std::size_t points) {
  std::uint32_t seed = 20240611u + static_cast<std::uint32_t>(n * 7919 + points);
  auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return double(seed >> 8) / double(1u << 24);
  };
  TColumns c;
  const std::size_t un = static_cast<std::size_t>(n);
  c.Values.assign(un * points, 0.0);
  for (std::size_t j = 0; j < un; ++j) {
    std::size_t lo = 0, hi = points;
    if (j % 3 != 0) {
      lo = static_cast<std::size_t>(next() * points);
      hi = lo + 1 + static_cast<std::size_t>(next() * (points - lo));
    }
    for (std::size_t i = lo; i < hi; ++i) c.Values[j * points + i] = next() - 0.5;
    c.Lo.push_back(lo);
    c.Hi.push_back(hi);
  }
  for (std::size_t i = 0; i < points; ++i) {
    c.W.push_back(0.5 + next());
    c.R.push_back(next() - 0.5);
  }
  for (std::size_t j = 0; j < un; ++j) c.Cols.push_back(&c.Values[j * points]);
  return c;
}

// The lower triangle and g, as bits.
std::vector<std::uint64_t> SumsOf(const TColumns& c, int n, std::size_t points, bool wide, std::size_t panel,
                                  TRunScratch::TNormalKernel& scratch) {
  const struct TRestored {
    bool Wide = WideKernels();
    std::size_t Panel = NormalEquationsPanel();
    ~TRestored() {
      WideKernels() = Wide;
      NormalEquationsPanel() = Panel;
    }
  } restored;
  WideKernels() = wide;
  NormalEquationsPanel() = panel;
  const std::size_t un = static_cast<std::size_t>(n);
  std::vector<double> a(un * un, 0.0), g(un, 0.0);
  AddNormalEquations(c.Cols.data(), n, points, c.W.data(), c.R.data(), c.Lo.data(), c.Hi.data(), a.data(), g.data(),
                     scratch);
  std::vector<std::uint64_t> bits;
  auto add = [&bits](double v) {
    std::uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    bits.push_back(b);
  };
  for (std::size_t j = 0; j < un; ++j)
    for (std::size_t k = 0; k <= j; ++k) add(a[j * un + k]);
  for (const double v : g) add(v);
  return bits;
}

TEST(NormalEquationsKernel, EverySumIsTheSameToTheBitWhateverTheKernelAndPanel) {
  const bool wideThere = WideKernels();
  // Tables one run keeps from call to call, larger than any case here and
  // left full of what no sum may take.
  TRunScratch::TNormalKernel used;
  for (std::vector<double>* table : {&used.Weighted, &used.Pairs, &used.Zero})
    table->assign(1u << 17, std::numeric_limits<double>::quiet_NaN());
  for (const int n : {1, 5, 8, 13, 40, 67})
    for (const std::size_t points : {std::size_t(3), std::size_t(511), std::size_t(512), std::size_t(1030)}) {
      const TColumns c = MakeColumns(n, points);
      // The four-wide kernel over all columns at once: the sums as they always were.
      TRunScratch::TNormalKernel fresh;
      const std::vector<std::uint64_t> reference = SumsOf(c, n, points, false, 1u << 20, fresh);
      for (const bool wide : {false, true})
        for (const std::size_t panel : {std::size_t(8), std::size_t(16), std::size_t(24), std::size_t(0)}) {
          if (wide && !wideThere) continue;
          SCOPED_TRACE(std::to_string(n) + " columns, " + std::to_string(points) + " points, " +
                       (wide ? "wide" : "four-wide") + ", panel " + std::to_string(panel));
          EXPECT_EQ(SumsOf(c, n, points, wide, panel, used), reference);
        }
    }
}

}  // namespace
