// The background models of a histogram, their derivatives, and the
// automatic smoothed background.
#include "core/background.h"

#include <algorithm>
#include <cmath>

#include "model/rietclass.h"

namespace {

// Chebyshev polynomials of the first (second = false) or second kind at q,
// by the three-term recurrence P_k+1 = 2 q P_k - P_k-1.
double ChebyshevSum(const std::array<float, 24>& b, std::size_t terms, double q, bool second) {
  // The two kinds differ only in their second seed, q for T_1 and 2q for U_1; the recurrence after
  // that is shared. b[0] is read whatever terms says, and the caller's clamp to at least 1 matches
  // that.
  double previous = 1.0, current = second ? 2.0 * q : q;
  double sum = b[0] * previous;
  if (terms > 1) sum += b[1] * current;
  for (std::size_t k = 2; k < terms; ++k) {
    const double next = 2.0 * q * current - previous;
    previous = current;
    current = next;
    sum += b[k] * current;
  }
  return sum;
}

// There is no guard for v = 0, which would give 0/0, so callers test the argument first.
double Sinc(double v) { return std::sin(v) / v; }
// The slope is taken by v itself; callers multiply by q or by the amplitude as the chain rule
// asks.
double SincSlope(double v) { return (std::cos(v) * v - std::sin(v)) / (v * v); }

// T_k (or U_k) at q.
double Chebyshev(int k, double q, bool second) {
  // The loop runs k - 1 times, so k = 1 returns the second seed untouched. For k = 2 and q = 0.5
  // it gives 2 * 0.5 * 0.5 - 1 = -0.5 for T and 2 * 0.5 * 1 - 1 = 0 for U.
  double previous = 1.0, current = second ? 2.0 * q : q;
  if (k == 0) return previous;
  for (int i = 1; i < k; ++i) {
    const double next = 2.0 * q * current - previous;
    previous = current;
    current = next;
  }
  return current;
}

}  // namespace

// error is written only on failure and never cleared here, so the caller has to set it before the
// call. On failure the partial sum is dropped and 0 returned.
double BackgroundValue(const THistogram& histogram, const TBackgroundRange& range, double x, double q, int& error) {
  const zv_model::TBackGround& bg = histogram.Background;
  const auto& b = bg.Coefficients;
  // The upper limit is the size of the coefficient array; a count of 0 or less still evaluates the
  // first coefficient.
  const std::size_t terms = static_cast<std::size_t>(std::clamp(range.Terms, 1, 24));
  const double width = range.XMax - range.XMin;
  // With XMin 10 and XMax 110, x = 35 gives 2 * 25 / 100 - 1 = -0.5. A range without width maps
  // every x to the middle, which avoids dividing by zero.
  const double unit = width > 0 ? 2.0 * (x - range.XMin) / width - 1.0 : 0.0;  // x on [-1, 1]
  switch (bg.Kind) {
    case bkPolynomial: {
      // Powers of x / origin - 1 about the offset; without an offset, of x on [-1, 1].
      const double t = bg.Offset != 0 ? x / bg.Offset - 1.0 : unit;
      double sum = 0, power = 1;
      for (std::size_t k = 0; k < terms; ++k) {
        sum += b[k] * power;
        power *= t;
      }
      return sum;
    }
    case bkChebyI:
    case bkShiftedChebyI:
      // The shifted polynomials T*_k(u) on u in [0, 1] are T_k(2u - 1): the same curves.
      return ChebyshevSum(b, terms, unit, false);
    case bkChebyII:
    case bkShiftedChebyII: return ChebyshevSum(b, terms, unit, true);
    case bkAmorphous: {
      // B0 + sum of amplitude sin(qR)/(qR) over (amplitude, R) pairs: terms
      // of Debye 1915's scattering equation, R a distance in Angstrom and q
      // in 1/Angstrom.
      double sum = b[0];
      // The bound drops an incomplete pair: with 4 terms only b[1] and b[2] are used, as b[3] has
      // no distance after it.
      for (std::size_t k = 1; k + 1 < terms; k += 2) {
        // This test comes before the one on qr, so an unused pair with amplitude and distance both
        // 0 is not reported as an error.
        if (b[k] == 0) continue;
        const double qr = q * b[k + 1];
        if (qr == 0) {
          error = beAmorphousZero;
          return 0;
        }
        sum += b[k] * Sinc(qr);
      }
      return sum;
    }
    case bkDampedAmorphous: {
      // B0 + sum of amplitude sin(qR)/(qR) exp(-damping q^2) over triples
      // (damping in Angstrom^2).
      double sum = b[0];
      // As with the pairs, a triple counts only when all three members are in use: 6 terms give
      // one triple, b[1] to b[3].
      for (std::size_t k = 1; k + 2 < terms; k += 3) {
        if (b[k] == 0) continue;
        const double qr = q * b[k + 1];
        if (qr == 0) {
          error = beAmorphousZero;
          return 0;
        }
        sum += b[k] * Sinc(qr) * std::exp(-b[k + 2] * q * q);
      }
      return sum;
    }
    case bkUserPoints: {
      const auto& p = bg.Points.Items;
      if (p.empty()) return 0;
      // Outside the points the end values are held. These two returns also leave the loop only an
      // x strictly between the ends, so a segment around it exists.
      if (x <= p.front().X) return p.front().Y;
      if (x >= p.back().X) return p.back().Y;
      for (std::size_t i = 1; i < p.size(); ++i)
        if (x <= p[i].X) {
          const double dx = double(p[i].X) - p[i - 1].X;
          if (dx <= 0) {
            error = beInterpolation;
            return 0;
          }
          return p[i - 1].Y + (double(p[i].Y) - p[i - 1].Y) * (x - p[i - 1].X) / dx;
        }
      return p.back().Y;
    }
    default: return 0;
  }
}

// The derivative is by coefficient k, not by x. For the polynomial and Chebyshev kinds it is the
// basis term itself, independent of the coefficients. A k outside the terms in use gives 0, and so
// do user points, through the default case.
double BackgroundDerivative(const THistogram& histogram, const TBackgroundRange& range, double x, double q, int k) {
  const zv_model::TBackGround& bg = histogram.Background;
  const auto b = [&bg](int i) { return bg.Coefficients[static_cast<std::size_t>(i)]; };
  const int terms = std::clamp(range.Terms, 1, 24);
  if (k < 0 || k >= terms) return 0;
  const double width = range.XMax - range.XMin;
  const double unit = width > 0 ? 2.0 * (x - range.XMin) / width - 1.0 : 0.0;
  switch (bg.Kind) {
    case bkPolynomial: {
      const double t = bg.Offset != 0 ? x / bg.Offset - 1.0 : unit;
      double power = 1;
      for (int i = 0; i < k; ++i) power *= t;
      return power;
    }
    case bkChebyI:
    case bkShiftedChebyI: return Chebyshev(k, unit, false);
    case bkChebyII:
    case bkShiftedChebyII: return Chebyshev(k, unit, true);
    case bkAmorphous: {
      if (k == 0) return 1;
      // Odd k is an amplitude and even k the distance after it, so k = 3 and k = 4 both give first
      // = 3.
      const int first = k % 2 == 1 ? k : k - 1;  // the pair's amplitude
      // An incomplete pair adds nothing in BackgroundValue, so its derivative has to be 0 too.
      if (first + 1 >= terms) return 0;
      const double qr = q * b(first + 1);
      if (qr == 0) return 0;
      // A zero amplitude makes the distance's derivative 0, but the amplitude's own derivative
      // stays Sinc(qr), though BackgroundValue skips that pair.
      return k == first ? Sinc(qr) : b(first) * q * SincSlope(qr);
    }
    case bkDampedAmorphous: {
      if (k == 0) return 1;
      // Triples start at 1, 4, 7 and so on: k = 6 gives 6 - 5 % 3 = 4.
      const int first = k - (k - 1) % 3;  // the triple's amplitude
      if (first + 2 >= terms) return 0;
      const double qr = q * b(first + 1);
      if (qr == 0) return 0;
      const double damping = std::exp(-b(first + 2) * q * q);
      if (k == first) return Sinc(qr) * damping;
      if (k == first + 1) return b(first) * q * SincSlope(qr) * damping;
      return -b(first) * Sinc(qr) * q * q * damping;
    }
    default: return 0;
  }
}

// Fills out[0] to out[count - 1] with what BackgroundDerivative gives for each k, but carries the
// power or recurrence along rather than restarting it for every term. Entries past the terms in
// use are set to 0, so out needs room for count values.
void BackgroundDerivatives(const THistogram& histogram, const TBackgroundRange& range, double x, double q, int count,
                           double* out) {
  const zv_model::TBackGround& bg = histogram.Background;
  const int terms = std::clamp(range.Terms, 1, 24);
  const double width = range.XMax - range.XMin;
  const double unit = width > 0 ? 2.0 * (x - range.XMin) / width - 1.0 : 0.0;
  switch (bg.Kind) {
    case bkPolynomial: {
      const double t = bg.Offset != 0 ? x / bg.Offset - 1.0 : unit;
      double power = 1;
      for (int k = 0; k < count; ++k) {
        out[k] = k < terms ? power : 0.0;
        power *= t;
      }
      return;
    }
    case bkChebyI:
    case bkShiftedChebyI:
    case bkChebyII:
    case bkShiftedChebyII: {
      const bool second = bg.Kind == bkChebyII || bg.Kind == bkShiftedChebyII;
      double previous = 1.0, current = second ? 2.0 * unit : unit;
      for (int k = 0; k < count; ++k) {
        out[k] = k >= terms ? 0.0 : (k == 0 ? previous : current);
        // The seeds already hold terms 0 and 1, so the recurrence may advance only once term 1 is
        // stored. With unit = 0.5 the first kind yields 1, 0.5, -0.5.
        if (k >= 1) {
          const double next = 2.0 * unit * current - previous;
          previous = current;
          current = next;
        }
      }
      return;
    }
    default:
      for (int k = 0; k < count; ++k) out[k] = BackgroundDerivative(histogram, range, x, q, k);
  }
}

namespace {

// Accepts the kinds whose terms depend on x alone, since the paired routines below receive no q.
// Each kind accepted here must be handled by FixedTermsAt, which treats anything but a polynomial
// as Chebyshev.
bool FixedTerms(int kind) {
  switch (kind) {
    case bkPolynomial:
    case bkChebyI:
    case bkShiftedChebyI:
    case bkChebyII:
    case bkShiftedChebyII: return true;
    default: return false;
  }
}

// Two doubles at once: the processor's own width on every x86-64, where a
// wider vector would go through memory.
using TV2 = double __attribute__((vector_size(16)));

// Each of two points through the steps BackgroundValue and
// BackgroundDerivatives take for one: the sum with the coefficients, or the
// terms 0 .. count - 1 (0 past the terms in use) into terms[k].
template <bool Sum>
[[gnu::always_inline]] inline TV2 FixedTermsAt(const zv_model::TBackGround& bg, const TBackgroundRange& range, TV2 x,
                                               int count, TV2* terms) {
  const auto& b = bg.Coefficients;
  const int used = std::clamp(range.Terms, 1, 24);
  const double width = range.XMax - range.XMin;
  auto unitOf = [&] { return width > 0 ? 2.0 * (x - range.XMin) / width - 1.0 : TV2{0, 0}; };
  if (bg.Kind == bkPolynomial) {
    const TV2 t = bg.Offset != 0 ? x / double(bg.Offset) - 1.0 : unitOf();
    TV2 sum = {0, 0}, power = {1, 1};
    // Summing stops at the terms in use, while filling runs to count so that the surplus entries
    // get their zeros.
    for (int k = 0; k < (Sum ? used : count); ++k) {
      if constexpr (Sum) sum += double(b[static_cast<std::size_t>(k)]) * power;
      else terms[k] = k < used ? power : TV2{0, 0};
      power *= t;
    }
    return sum;
  }
  const bool second = bg.Kind == bkChebyII || bg.Kind == bkShiftedChebyII;
  const TV2 unit = unitOf();
  TV2 previous = {1, 1}, current = second ? 2.0 * unit : unit;
  if constexpr (Sum) {
    TV2 sum = double(b[0]) * previous;
    if (used > 1) sum += double(b[1]) * current;
    for (int k = 2; k < used; ++k) {
      const TV2 next = 2.0 * unit * current - previous;
      previous = current;
      current = next;
      sum += double(b[static_cast<std::size_t>(k)]) * current;
    }
    return sum;
  }
  for (int k = 0; k < count; ++k) {
    terms[k] = k >= used ? TV2{0, 0} : (k == 0 ? previous : current);
    if (k >= 1) {
      const TV2 next = 2.0 * unit * current - previous;
      previous = current;
      current = next;
    }
  }
  // The result here is in terms; the returned zeros carry no meaning.
  return TV2{0, 0};
}

// Points i and i + 1 of x (the last one twice past n).
TV2 TwoAt(const double* x, std::size_t i, std::size_t n) { return TV2{x[i], x[std::min(i + 1, n - 1)]}; }

}  // namespace

// Returns false with out untouched for a kind that needs q or the user points, leaving the caller
// to evaluate those point by point.
bool BackgroundValues(const THistogram& histogram, const TBackgroundRange& range, const double* x, std::size_t n,
                      double* out) {
  if (!FixedTerms(histogram.Background.Kind)) return false;
  for (std::size_t i = 0; i < n; i += 2) {
    const TV2 v = FixedTermsAt<true>(histogram.Background, range, TwoAt(x, i, n), 0, nullptr);
    out[i] = v[0];
    // With an odd n the last pair holds the same point twice, and this test keeps the copy from
    // being written past the end: for n = 5, i = 4 stores only out[4].
    if (i + 1 < n) out[i + 1] = v[1];
  }
  return true;
}

// Term k of point i goes to out[k * stride + i], one row per term, so stride must be at least n or
// the rows overlap. With stride 100, term 2 of point 6 lands at 206.
bool BackgroundTerms(const THistogram& histogram, const TBackgroundRange& range, const double* x, std::size_t n,
                     int count, double* out, std::size_t stride) {
  if (!FixedTerms(histogram.Background.Kind)) return false;
  // The cap protects the local array of 24; rows asked for beyond it are not written.
  count = std::clamp(count, 0, 24);
  TV2 terms[24];
  for (std::size_t i = 0; i < n; i += 2) {
    FixedTermsAt<false>(histogram.Background, range, TwoAt(x, i, n), count, terms);
    for (int k = 0; k < count; ++k) {
      double* to = out + std::size_t(k) * stride + i;
      to[0] = terms[k][0];
      if (i + 1 < n) to[1] = terms[k][1];
    }
  }
  return true;
}

// X must rise strictly, so two points at the same X are refused; BackgroundValue's search for a
// segment relies on that order. An empty list or a single point passes.
int CheckBackgroundPoints(const THistogram& histogram) {
  if (histogram.Background.Kind != bkUserPoints) return beNone;
  const auto& p = histogram.Background.Points.Items;
  for (std::size_t i = 1; i < p.size(); ++i)
    if (p[i].X <= p[i - 1].X) return beInterpolation;
  return beNone;
}

// Sonneveld & Visser 1975's iterative smoothing: peaks sink, the background stays.
std::vector<double> SmoothedBackground(const std::vector<double>& y, int cycles, int steps) {
  std::vector<double> b = y;
  const std::size_t n = b.size(), reach = static_cast<std::size_t>(std::max(1, steps));
  for (int c = 0; c < std::max(0, cycles); ++c) {
    // Each cycle reads only the previous cycle's values, so the result does not depend on the
    // direction of the pass.
    std::vector<double> next = b;
    for (std::size_t i = 0; i < n; ++i) {
      // Near the ends the window is cut off and becomes one-sided. The comparison comes before the
      // subtraction because the indices are unsigned and would wrap.
      const std::size_t lo = i > reach ? i - reach : 0, hi = std::min(n - 1, i + reach);
      const double mean = 0.5 * (b[lo] + b[hi]);
      // Values can only fall: with a reach of 1, the values 10, 50, 12 become 10, 11, 12 after one
      // cycle.
      if (mean < b[i]) next[i] = mean;
    }
    b.swap(next);
  }
  return b;
}

// xs must be in ascending order and ys at least as long; outside xs the end values are held, and
// an empty xs gives 0.
double Interpolate(const std::vector<double>& xs, const std::vector<double>& ys, double x) {
  if (xs.empty()) return 0;
  if (x <= xs.front()) return ys.front();
  if (x >= xs.back()) return ys.back();
  // This finds the first entry above x, and the end tests above keep i between 1 and the last
  // index. When x equals a repeated entry, the later one's value is used.
  const auto it = std::upper_bound(xs.begin(), xs.end(), x);
  const std::size_t i = static_cast<std::size_t>(it - xs.begin());
  const double dx = xs[i] - xs[i - 1];
  if (dx <= 0) return ys[i];
  return ys[i - 1] + (ys[i] - ys[i - 1]) * (x - xs[i - 1]) / dx;
}
