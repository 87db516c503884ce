// Series the structure factors and the peak kernels share.
#pragma once

namespace zv_pattern {

// sin(b) / b and cos(b) for |b| <= pi / 2 from b^2, by their series (the
// first term left out is below 2e-17), for doubles and four at once.
template <class T>
[[gnu::always_inline]] inline T SinSeries(T b2) {
  T r = b2 * (1.0 / 51090942171709440000.0) - 1.0 / 121645100408832000.0;
  r = r * b2 + 1.0 / 355687428096000.0;
  r = r * b2 - 1.0 / 1307674368000.0;
  r = r * b2 + 1.0 / 6227020800.0;
  r = r * b2 - 1.0 / 39916800.0;
  r = r * b2 + 1.0 / 362880.0;
  r = r * b2 - 1.0 / 5040.0;
  r = r * b2 + 1.0 / 120.0;
  r = r * b2 - 1.0 / 6.0;
  return r * b2 + 1.0;
}
template <class T>
[[gnu::always_inline]] inline T CosSeries(T b2) {
  T r = b2 * (1.0 / 2432902008176640000.0) - 1.0 / 6402373705728000.0;
  r = r * b2 + 1.0 / 20922789888000.0;
  r = r * b2 - 1.0 / 87178291200.0;
  r = r * b2 + 1.0 / 479001600.0;
  r = r * b2 - 1.0 / 3628800.0;
  r = r * b2 + 1.0 / 40320.0;
  r = r * b2 - 1.0 / 720.0;
  r = r * b2 + 1.0 / 24.0;
  r = r * b2 - 1.0 / 2.0;
  return r * b2 + 1.0;
}

// The same for two arguments at once, step by step side by side: each
// result is made exactly as by the one-argument form.
template <class T>
[[gnu::always_inline]] inline void SinSeries2(T b2, T c2, T& r, T& q) {
  r = b2 * (1.0 / 51090942171709440000.0) - 1.0 / 121645100408832000.0;
  q = c2 * (1.0 / 51090942171709440000.0) - 1.0 / 121645100408832000.0;
  r = r * b2 + 1.0 / 355687428096000.0;
  q = q * c2 + 1.0 / 355687428096000.0;
  r = r * b2 - 1.0 / 1307674368000.0;
  q = q * c2 - 1.0 / 1307674368000.0;
  r = r * b2 + 1.0 / 6227020800.0;
  q = q * c2 + 1.0 / 6227020800.0;
  r = r * b2 - 1.0 / 39916800.0;
  q = q * c2 - 1.0 / 39916800.0;
  r = r * b2 + 1.0 / 362880.0;
  q = q * c2 + 1.0 / 362880.0;
  r = r * b2 - 1.0 / 5040.0;
  q = q * c2 - 1.0 / 5040.0;
  r = r * b2 + 1.0 / 120.0;
  q = q * c2 + 1.0 / 120.0;
  r = r * b2 - 1.0 / 6.0;
  q = q * c2 - 1.0 / 6.0;
  r = r * b2 + 1.0;
  q = q * c2 + 1.0;
}
template <class T>
[[gnu::always_inline]] inline void CosSeries2(T b2, T c2, T& r, T& q) {
  r = b2 * (1.0 / 2432902008176640000.0) - 1.0 / 6402373705728000.0;
  q = c2 * (1.0 / 2432902008176640000.0) - 1.0 / 6402373705728000.0;
  r = r * b2 + 1.0 / 20922789888000.0;
  q = q * c2 + 1.0 / 20922789888000.0;
  r = r * b2 - 1.0 / 87178291200.0;
  q = q * c2 - 1.0 / 87178291200.0;
  r = r * b2 + 1.0 / 479001600.0;
  q = q * c2 + 1.0 / 479001600.0;
  r = r * b2 - 1.0 / 3628800.0;
  q = q * c2 - 1.0 / 3628800.0;
  r = r * b2 + 1.0 / 40320.0;
  q = q * c2 + 1.0 / 40320.0;
  r = r * b2 - 1.0 / 720.0;
  q = q * c2 - 1.0 / 720.0;
  r = r * b2 + 1.0 / 24.0;
  q = q * c2 + 1.0 / 24.0;
  r = r * b2 - 1.0 / 2.0;
  q = q * c2 - 1.0 / 2.0;
  r = r * b2 + 1.0;
  q = q * c2 + 1.0;
}

}  // namespace zv_pattern
