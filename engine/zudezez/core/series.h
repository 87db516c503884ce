// Series the structure factors and the peak kernels share.
#pragma once

#include <cstddef>

namespace zv_pattern {

// The coefficients of sin(b) / b and cos(b) in b^2, highest power first,
// for |b| <= pi / 2 (the first term left out is below 2e-17).
inline constexpr double SinTerms[] = {1.0 / 51090942171709440000.0,
                                      -1.0 / 121645100408832000.0,
                                      1.0 / 355687428096000.0,
                                      -1.0 / 1307674368000.0,
                                      1.0 / 6227020800.0,
                                      -1.0 / 39916800.0,
                                      1.0 / 362880.0,
                                      -1.0 / 5040.0,
                                      1.0 / 120.0,
                                      -1.0 / 6.0,
                                      1.0};
inline constexpr double CosTerms[] = {1.0 / 2432902008176640000.0,
                                      -1.0 / 6402373705728000.0,
                                      1.0 / 20922789888000.0,
                                      -1.0 / 87178291200.0,
                                      1.0 / 479001600.0,
                                      -1.0 / 3628800.0,
                                      1.0 / 40320.0,
                                      -1.0 / 720.0,
                                      1.0 / 24.0,
                                      -1.0 / 2.0,
                                      1.0};

// The polynomial at x by Horner's rule, for doubles and four at once.
template <class T, std::size_t N>
[[gnu::always_inline]] inline T Horner(const double (&c)[N], T x) {
  T r = x * c[0] + c[1];
#pragma GCC unroll 16
  for (std::size_t i = 2; i < N; ++i) r = r * x + c[i];
  return r;
}

// sin(b) / b from b^2, for |b| <= pi / 2.
template <class T>
[[gnu::always_inline]] inline T SinSeries(T b2) {
  return Horner(SinTerms, b2);
}
// cos(b) from b^2.
template <class T>
[[gnu::always_inline]] inline T CosSeries(T b2) {
  return Horner(CosTerms, b2);
}

}  // namespace zv_pattern
