// The dense symmetric systems of the least squares: solves and inverses of
// positive definite matrices of every size the wide inner sums split
// differently (below, at and past their fours and eights), against the
// matrix itself, with the narrow kernels and, where the processor has them,
// the wide ones, and matrices that are not positive definite refused.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "core/cholesky.h"
#include "core/refinement.h"

namespace {

// B B^T + n I with B's entries from a seeded generator, and a fair condition.
std::vector<double> PositiveDefinite(int n, std::uint32_t seed) {
  auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return double(seed >> 8) / double(1u << 24) - 0.5;
  };
  const std::size_t un = static_cast<std::size_t>(n);
  std::vector<double> b(un * un), a(un * un, 0.0);
  for (double& v : b) v = next();
  for (std::size_t i = 0; i < un; ++i)
    for (std::size_t j = 0; j < un; ++j) {
      double s = i == j ? double(n) : 0.0;
      for (std::size_t k = 0; k < un; ++k) s += b[i * un + k] * b[j * un + k];
      a[i * un + j] = s;
    }
  return a;
}

TEST(Cholesky, SolvesAndInversesOfEverySize) {
  const struct TRestored {
    bool Wide = WideKernels();
    ~TRestored() { WideKernels() = Wide; }
  } restored;
  for (const bool wide : {false, true})
    for (int n : {1, 2, 3, 4, 5, 7, 8, 9, 12, 13, 31, 64, 101}) {
      if (wide && !restored.Wide) continue;
      WideKernels() = wide;
      SCOPED_TRACE(std::string(wide ? "wide" : "narrow") + " kernels, " + std::to_string(n));
      const std::size_t un = static_cast<std::size_t>(n);
      const std::vector<double> a = PositiveDefinite(n, 7u + static_cast<std::uint32_t>(n));
      std::vector<double> x(un);
      for (std::size_t i = 0; i < un; ++i) x[i] = std::cos(1.0 + double(i));
      std::vector<double> b(un, 0.0);
      for (std::size_t i = 0; i < un; ++i)
        for (std::size_t j = 0; j < un; ++j) b[i] += a[i * un + j] * x[j];
      ASSERT_TRUE(SolveSymmetric(a, b, n));
      for (std::size_t i = 0; i < un; ++i) EXPECT_NEAR(b[i], x[i], 1e-11) << i;

      std::vector<double> inverse = a;
      ASSERT_TRUE(InvertSymmetric(inverse, n));
      for (std::size_t i = 0; i < un; ++i)
        for (std::size_t j = 0; j < un; ++j) {
          EXPECT_EQ(inverse[i * un + j], inverse[j * un + i]) << i << ", " << j;
          double s = 0;
          for (std::size_t k = 0; k < un; ++k) s += a[i * un + k] * inverse[k * un + j];
          EXPECT_NEAR(s, i == j ? 1.0 : 0.0, 1e-12) << i << ", " << j;
        }

      // Only the lower triangle is read.
      std::vector<double> lower = a;
      for (std::size_t i = 0; i < un; ++i)
        for (std::size_t j = i + 1; j < un; ++j) lower[i * un + j] = 1e300;
      std::vector<double> factor = lower, full = a;
      ASSERT_TRUE(CholeskyFactor(factor, n));
      ASSERT_TRUE(CholeskyFactor(full, n));
      for (std::size_t i = 0; i < un; ++i)
        for (std::size_t j = 0; j <= i; ++j) EXPECT_EQ(factor[i * un + j], full[i * un + j]);

      // L^-T into a T kept from another matrix of the size, as a cycle keeps
      // it: the same as into a fresh one.
      std::vector<double> other = PositiveDefinite(n, 99u + static_cast<std::uint32_t>(n)), kept, fresh;
      ASSERT_TRUE(CholeskyFactor(other, n));
      InverseOfFactor(other, n, kept);
      InverseOfFactor(full, n, kept);
      InverseOfFactor(full, n, fresh);
      EXPECT_EQ(kept, fresh);
    }
}

TEST(Cholesky, MatricesThatAreNotPositiveDefiniteAreRefused) {
  const struct {
    const char* What;
    int N;
    std::vector<double> A;
  } cases[] = {
      {"zero", 1, {0}},
      {"negative", 1, {-1}},
      {"singular", 2, {1, 1, 1, 1}},
      {"indefinite", 3, {2, 0, 0, 0, -1, 0, 0, 0, 3}},
      {"not a number", 2, {1, 0, 0, std::nan("")}},
      {"singular past four rows", 6, {1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0,
                                      0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    std::vector<double> a = c.A, b(static_cast<std::size_t>(c.N), 1.0);
    EXPECT_FALSE(SolveSymmetric(a, b, c.N));
    EXPECT_FALSE(InvertSymmetric(a, c.N));
  }
}

}  // namespace
