// Forward-mode derivatives: a value with its partial derivatives along K
// directions, carried exactly through the arithmetic and the elementary
// functions. The peak calculation is written once for double and for this
// type, so the derivatives are those of the code that makes the pattern.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>

// The partials are kept four at a time in vector values (the compiler's
// vector extension), and every operation is built into its caller: a
// value then lives in registers instead of going through memory, where
// copies of different widths stall the loads that follow them. The four-wide
// values never cross a call.
template <int K>
struct TDual {
  static_assert(K > 0 && K % 4 == 0, "partials go four at a time");
  // Four partials in one vector value; Chunks of them hold the K partials.
  using TV4 = double __attribute__((vector_size(32)));
  static constexpr int Chunks = K / 4;
  // Aligned alike whatever the target (without wide registers a four-wide
  // vector would be aligned to 16 bytes only).
  alignas(32) TV4 P[static_cast<std::size_t>(Chunks)];
  // The value itself.
  double V;

  // A constant: value v (0 by default), every partial 0.
  [[gnu::always_inline]] TDual() : P{}, V(0) {}
  [[gnu::always_inline]] TDual(double v) : P{}, V(v) {}  // NOLINT: constants mix freely with duals
  // An independent variable: value v with partial 1 along direction slot
  // (a slot outside 0..K-1 gives a constant, for a parameter not refined).
  [[gnu::always_inline]] static TDual Seed(double v, int slot) {
    TDual r(v);
    if (slot >= 0 && slot < K) r.P[slot / 4][slot % 4] = 1;
    return r;
  }
  // The partial along direction k.
  [[gnu::always_inline]] double Partial(int k) const { return P[k / 4][k % 4]; }
  // The partials in a row, K of them.
  [[gnu::always_inline]] const double* Partials() const { return reinterpret_cast<const double*>(P); }
  // True when some partial is not 0.
  [[gnu::always_inline]] bool Moving() const {
    auto any = P[0] != 0;
#pragma GCC unroll 8
    for (int c = 1; c < Chunks; ++c) any |= P[c] != 0;
    return any[0] != 0 || any[1] != 0 || any[2] != 0 || any[3] != 0;
  }
  // f(V) with f'(V) = slope.
  [[gnu::always_inline]] TDual Chain(double value, double slope) const {
    TDual r(Uninitialised{});
    r.V = value;
#pragma GCC unroll 8
    for (int c = 0; c < Chunks; ++c) r.P[c] = slope * P[c];
    return r;
  }

private:
  struct Uninitialised {};
  [[gnu::always_inline]] explicit TDual(Uninitialised) {}

public:
  // In-place arithmetic, value and partials together (product and quotient rules).
  [[gnu::always_inline]] TDual& operator+=(const TDual& b) {
    V += b.V;
#pragma GCC unroll 8
    for (int c = 0; c < Chunks; ++c) P[c] += b.P[c];
    return *this;
  }
  // Difference.
  [[gnu::always_inline]] TDual& operator-=(const TDual& b) {
    V -= b.V;
#pragma GCC unroll 8
    for (int c = 0; c < Chunks; ++c) P[c] -= b.P[c];
    return *this;
  }
  // Product rule: (ab)' = a'b + ab'.
  [[gnu::always_inline]] TDual& operator*=(const TDual& b) {
#pragma GCC unroll 8
    for (int c = 0; c < Chunks; ++c) P[c] = P[c] * b.V + V * b.P[c];
    V *= b.V;
    return *this;
  }
  // Quotient rule: (a/b)' = (a' - (a/b) b') / b; b.V must not be 0.
  [[gnu::always_inline]] TDual& operator/=(const TDual& b) {
    const double q = V / b.V;
#pragma GCC unroll 8
    for (int c = 0; c < Chunks; ++c) P[c] = (P[c] - q * b.P[c]) / b.V;
    V = q;
    return *this;
  }
};

#define ZV_DUAL \
  template <int K> \
  [[gnu::always_inline]] inline
// Arithmetic of two duals, by the in-place operators above.
ZV_DUAL TDual<K> operator+(TDual<K> a, const TDual<K>& b) { return a += b; }
ZV_DUAL TDual<K> operator-(TDual<K> a, const TDual<K>& b) { return a -= b; }
ZV_DUAL TDual<K> operator*(TDual<K> a, const TDual<K>& b) { return a *= b; }
ZV_DUAL TDual<K> operator/(TDual<K> a, const TDual<K>& b) { return a /= b; }
// Adding or subtracting a constant moves the value only.
ZV_DUAL TDual<K> operator+(TDual<K> a, double b) {
  a.V += b;
  return a;
}
// Constant plus dual: the same, in the other order.
ZV_DUAL TDual<K> operator+(double b, TDual<K> a) {
  a.V += b;
  return a;
}
// Dual minus constant: the partials stay.
ZV_DUAL TDual<K> operator-(TDual<K> a, double b) {
  a.V -= b;
  return a;
}
// Constant minus dual, negation, and scaling by a constant: the partials
// are scaled by the slope.
ZV_DUAL TDual<K> operator-(double b, const TDual<K>& a) { return a.Chain(b - a.V, -1.0); }
ZV_DUAL TDual<K> operator-(const TDual<K>& a) { return a.Chain(-a.V, -1.0); }
ZV_DUAL TDual<K> operator*(const TDual<K>& a, double b) { return a.Chain(a.V * b, b); }
ZV_DUAL TDual<K> operator*(double b, const TDual<K>& a) { return a.Chain(a.V * b, b); }
ZV_DUAL TDual<K> operator/(const TDual<K>& a, double b) { return a.Chain(a.V / b, 1.0 / b); }
// Constant over dual: slope -b / a^2; a.V must not be 0.
ZV_DUAL TDual<K> operator/(double b, const TDual<K>& a) {
  const double q = b / a.V;
  return a.Chain(q, -q / a.V);
}

// Comparisons look at the values only, so a branch on a dual takes the same
// path as the plain double calculation.
ZV_DUAL bool operator<(const TDual<K>& a, const TDual<K>& b) { return a.V < b.V; }
ZV_DUAL bool operator<(const TDual<K>& a, double b) { return a.V < b; }
ZV_DUAL bool operator>(const TDual<K>& a, const TDual<K>& b) { return a.V > b.V; }
ZV_DUAL bool operator<=(const TDual<K>& a, const TDual<K>& b) { return a.V <= b.V; }
ZV_DUAL bool operator>(const TDual<K>& a, double b) { return a.V > b; }
ZV_DUAL bool operator<=(const TDual<K>& a, double b) { return a.V <= b; }
ZV_DUAL bool operator>=(const TDual<K>& a, double b) { return a.V >= b; }
ZV_DUAL bool operator!=(const TDual<K>& a, double b) { return a.V != b; }

// The value part, for both kinds.
inline double ValueOf(double x) { return x; }
ZV_DUAL double ValueOf(const TDual<K>& x) { return x.V; }

// The elementary functions by the chain rule. At 0, sqrt's slope is taken
// as 0 rather than infinite.
ZV_DUAL TDual<K> sqrt(const TDual<K>& a) {
  const double s = std::sqrt(a.V);
  return a.Chain(s, s > 0 ? 0.5 / s : 0.0);
}
// e^a, its own slope.
ZV_DUAL TDual<K> exp(const TDual<K>& a) {
  const double e = std::exp(a.V);
  return a.Chain(e, e);
}
// Natural log (a.V > 0), sine and cosine (radians).
ZV_DUAL TDual<K> log(const TDual<K>& a) { return a.Chain(std::log(a.V), 1.0 / a.V); }
ZV_DUAL TDual<K> sin(const TDual<K>& a) { return a.Chain(std::sin(a.V), std::cos(a.V)); }
ZV_DUAL TDual<K> cos(const TDual<K>& a) { return a.Chain(std::cos(a.V), -std::sin(a.V)); }
// Tangent (radians), slope 1 + tan^2.
ZV_DUAL TDual<K> tan(const TDual<K>& a) {
  const double t = std::tan(a.V);
  return a.Chain(t, 1.0 + t * t);
}
// Inverse functions, radians; asin and acos want |a.V| < 1 for a finite slope.
ZV_DUAL TDual<K> asin(const TDual<K>& a) { return a.Chain(std::asin(a.V), 1.0 / std::sqrt(1.0 - a.V * a.V)); }
ZV_DUAL TDual<K> acos(const TDual<K>& a) { return a.Chain(std::acos(a.V), -1.0 / std::sqrt(1.0 - a.V * a.V)); }
ZV_DUAL TDual<K> atan(const TDual<K>& a) { return a.Chain(std::atan(a.V), 1.0 / (1.0 + a.V * a.V)); }
// a^p for a constant p; the slope at a.V = 0 is taken as 0.
ZV_DUAL TDual<K> pow(const TDual<K>& a, double p) {
  const double v = std::pow(a.V, p);
  return a.Chain(v, a.V != 0 ? p * v / a.V : 0.0);
}
// Selections: the chosen operand whole (partials included); a constant
// bound gives partials 0.
ZV_DUAL TDual<K> fabs(const TDual<K>& a) { return a.V < 0 ? -a : a; }
ZV_DUAL TDual<K> max(const TDual<K>& a, double b) { return a.V >= b ? a : TDual<K>(b); }
ZV_DUAL TDual<K> max(const TDual<K>& a, const TDual<K>& b) { return a.V >= b.V ? a : b; }
ZV_DUAL TDual<K> min(const TDual<K>& a, const TDual<K>& b) { return a.V <= b.V ? a : b; }
ZV_DUAL TDual<K> clamp(const TDual<K>& a, double lo, double hi) {
  return a.V < lo ? TDual<K>(lo) : (a.V > hi ? TDual<K>(hi) : a);
}
#undef ZV_DUAL
