// The least squares of a run (Rietveld 1969): variables from the codes and
// constraints, normal equations, Marquardt-damped shifts, standard errors.
#include "core/refinement.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>

#include "core/cholesky.h"
#include "core/pattern.h"
#include "core/peaks.h"
#include "core/profilesums.h"
#include "core/vector4.h"
#include "model/rietclass.h"
#include "platform/rtl/brkapart.h"

namespace {

// Relaxation group of an address: 1 positions, displacements and
// occupancies; 2 anisotropic terms; 3 cell, scales, zero, orientation and
// the rest; 4 widths, shape and asymmetry.
int GroupOf(const TMember& m) {
  if (m.P == ScatterPhase) return 3;
  if (m.H == 0 && m.A > 0) return m.T <= apN ? 1 : 2;
  if (m.H > 0 && m.P > 0) {
    switch (m.T) {
      case spU:
      case spV:
      case spW:
      case spAsym1:
      case spGam0:
      case spGam1:
      case spGam2:
      case spUaniso:
      case spAsym2:
      case spTOFAlpha1:
      case spTOFAlpha2:
      case spTOFBeta1:
      case spTOFBeta2:
      case spGausDis1:
      case spLorDis1:
      case spGausDis2:
      case spLorDis2:
      case spGausDis3:
      case spLorDis3: return 4;
      default: return 3;
    }
  }
  return 3;
}

// Numerical derivative step of an address with the current value v, in the
// value's own units (scales are tiny numbers, hence their tiny steps; time of
// flight's zero is in microseconds, hence its larger one).
double StepOf(const TMember& m, double v, bool timeOfFlight) {
  double base = 1e-4;
  if (m.P == ScatterPhase) {
    base = 1e-3;
  } else if (m.H == 0 && m.A > 0) {
    base = m.T <= apZ ? 1e-4 : (m.T <= apN ? 1e-3 : 1e-5);
  } else if (m.H == 0 && m.P > 0) {
    base = (m.T == ppScale) ? 1e-10 : (m.T == ppIsoThermal ? 1e-3 : (m.T <= ppC ? 1e-5 : 1e-3));
  } else if (m.H > 0 && m.P == 0) {
    if (m.T == hpZero) base = timeOfFlight ? 1e-2 : 1e-4;
    else if (m.T <= hpBackground23) base = 1e-3;
    else if (m.T == hpScale) base = 1e-8;
    else if (m.T == hpWavelength1 || m.T == hpWavelength2) base = 1e-6;
    else base = 1e-4;
  } else {
    base = timeOfFlight ? 1e-3 : 1e-5;
  }
  return std::max(1e-4 * std::fabs(v), base);
}

// Adds sum w_i c_j(i) c_k(i) to a[j n + k] for k <= j (and some k above
// j, which the caller overwrites) and sum w_i r_i c_j(i) to g[j], over
// the points of n columns c_j, in blocks of points that stay in the cache
// and three columns against four at a time. Column j is 0 outside the
// points lo[j] .. hi[j] - 1: a peak's columns are 0 beyond its reach, so
// each group of columns is summed only where its rows and its columns
// meet (in whole fours, so every sum takes its terms as before). Also
// built for processors with 32 vector registers, where the twelve sums and
// seven loads of a step all stay in registers.
[[gnu::target_clones("arch=x86-64-v4", "arch=x86-64-v3", "default")]] void AddNormalEquations(
    const double* const* cols, int n, std::size_t points, const double* w, const double* r, const std::size_t* lo,
    const std::size_t* hi, double* a, double* g) {
  constexpr std::size_t Block = 512;
  const std::size_t un = static_cast<std::size_t>(n);
  // Kept between calls: a fresh block this size comes from the system every cycle.
  thread_local std::vector<double> weighted, zero;
  weighted.resize(std::max(weighted.size(), un * Block));
  zero.assign(Block, 0.0);
  for (std::size_t start = 0; start < points; start += Block) {
    const std::size_t count = std::min(Block, points - start), vec = count & ~std::size_t(3);
    for (std::size_t j = 0; j < un; ++j) {
      const double* c = cols[j] + start;
      double* wc = &weighted[j * Block];
      TV4 sum = {};
      for (std::size_t i = 0; i < vec; i += 4) {
        const TV4 v = Load4(w + start + i) * Load4(c + i);
        Store4(wc + i, v);
        sum += v * Load4(r + start + i);
      }
      double total = Sum4(sum);
      for (std::size_t i = vec; i < count; ++i) {
        wc[i] = w[start + i] * c[i];
        total += wc[i] * r[start + i];
      }
      g[j] += total;
    }
    // Three rows against four columns: twelve sums in registers, seven loads
    // for twelve multiply-adds.
    for (std::size_t j = 0; j < un; j += 3) {
      const double* wr[3];
      for (std::size_t l = 0; l < 3; ++l) wr[l] = j + l < un ? &weighted[(j + l) * Block] : zero.data();
      std::size_t rowLo = points, rowHi = 0;
      for (std::size_t l = 0; l < 3 && j + l < un; ++l) {
        rowLo = std::min(rowLo, lo[j + l]);
        rowHi = std::max(rowHi, hi[j + l]);
      }
      for (std::size_t k = 0; k <= j + 2 && k < un; k += 4) {
        const double* c[4];
        std::size_t from = rowLo, to = rowHi, colLo = points, colHi = 0;
        for (std::size_t l = 0; l < 4; ++l) {
          c[l] = k + l < un ? cols[k + l] + start : zero.data();
          if (k + l < un) {
            colLo = std::min(colLo, lo[k + l]);
            colHi = std::max(colHi, hi[k + l]);
          }
        }
        from = std::max(from, colLo);
        to = std::min(to, colHi);
        // The fours of this block where rows and columns meet.
        const std::size_t i0 = from > start ? std::min(vec, (from - start) & ~std::size_t(3)) : 0;
        const std::size_t i1 = to > start ? std::min(vec, (to - start + 3) & ~std::size_t(3)) : 0;
        TV4 s0[4] = {}, s1[4] = {}, s2[4] = {};
        const double *c0 = c[0], *c1 = c[1], *c2 = c[2], *c3 = c[3], *w0 = wr[0], *w1 = wr[1], *w2 = wr[2];
        for (std::size_t i = i0; i < i1; i += 4) {
          const TV4 v0 = Load4(c0 + i), v1 = Load4(c1 + i), v2 = Load4(c2 + i), v3 = Load4(c3 + i);
          const TV4 a = Load4(w0 + i), b = Load4(w1 + i), e = Load4(w2 + i);
          s0[0] += a * v0;
          s0[1] += a * v1;
          s0[2] += a * v2;
          s0[3] += a * v3;
          s1[0] += b * v0;
          s1[1] += b * v1;
          s1[2] += b * v2;
          s1[3] += b * v3;
          s2[0] += e * v0;
          s2[1] += e * v1;
          s2[2] += e * v2;
          s2[3] += e * v3;
        }
        const TV4* sums[3] = {s0, s1, s2};
        for (std::size_t r = 0; r < 3 && j + r < un; ++r)
          for (std::size_t l = 0; l < 4 && k + l < un; ++l) {
            double t = Sum4(sums[r][l]);
            for (std::size_t i = vec; i < count; ++i) t += wr[r][i] * c[l][i];
            a[(j + r) * un + k + l] += t;
          }
      }
    }
  }
}

// out[j] = sum_k v[k] cols[j][k] over `count` points, for n columns, four
// columns at a time (four independent sums keep the adder busy), then two
// and one. A four whose first column is null is 0 there.
[[gnu::target_clones("arch=x86-64-v3", "default")]] void Dots(const double* v, std::size_t count,
                                                              const double* const* cols, std::size_t n, double* out) {
  const std::size_t vec = count & ~std::size_t(3);
  std::size_t j = 0;
  for (; j + 4 <= n; j += 4) {
    if (cols[j] == nullptr) {
      std::fill(out + j, out + j + 4, 0.0);
      continue;
    }
    const double *c0 = cols[j], *c1 = cols[j + 1], *c2 = cols[j + 2], *c3 = cols[j + 3];
    TV4 s0 = {}, s1 = {}, s2 = {}, s3 = {};
    for (std::size_t i = 0; i < vec; i += 4) {
      const TV4 x = Load4(v + i);
      s0 += x * Load4(c0 + i);
      s1 += x * Load4(c1 + i);
      s2 += x * Load4(c2 + i);
      s3 += x * Load4(c3 + i);
    }
    double t0 = Sum4(s0), t1 = Sum4(s1), t2 = Sum4(s2), t3 = Sum4(s3);
    for (std::size_t i = vec; i < count; ++i) {
      t0 += v[i] * c0[i];
      t1 += v[i] * c1[i];
      t2 += v[i] * c2[i];
      t3 += v[i] * c3[i];
    }
    out[j] = t0;
    out[j + 1] = t1;
    out[j + 2] = t2;
    out[j + 3] = t3;
  }
  if (j + 2 <= n) {
    const double *c0 = cols[j], *c1 = cols[j + 1];
    TV4 s0 = {}, s1 = {}, e0 = {}, e1 = {};
    std::size_t i = 0;
    for (; i + 8 <= vec; i += 8) {
      const TV4 x = Load4(v + i), y = Load4(v + i + 4);
      s0 += x * Load4(c0 + i);
      s1 += x * Load4(c1 + i);
      e0 += y * Load4(c0 + i + 4);
      e1 += y * Load4(c1 + i + 4);
    }
    if (i < vec) {
      const TV4 x = Load4(v + i);
      s0 += x * Load4(c0 + i);
      s1 += x * Load4(c1 + i);
    }
    double t0 = Sum4(s0 + e0), t1 = Sum4(s1 + e1);
    for (i = vec; i < count; ++i) {
      t0 += v[i] * c0[i];
      t1 += v[i] * c1[i];
    }
    out[j] = t0;
    out[j + 1] = t1;
    j += 2;
  }
  for (; j < n; ++j) {
    const double* c = cols[j];
    TV4 s0 = {}, s1 = {};
    std::size_t i = 0;
    for (; i + 8 <= vec; i += 8) {
      s0 += Load4(v + i) * Load4(c + i);
      s1 += Load4(v + i + 4) * Load4(c + i + 4);
    }
    for (; i < vec; i += 4) s0 += Load4(v + i) * Load4(c + i);
    double t = Sum4(s0 + s1);
    for (i = vec; i < count; ++i) t += v[i] * c[i];
    out[j] = t;
  }
}

// out[q] = sum of u[k] v_Q[k - First_Q] over the points k that profile Q
// shares with u, for profiles q = 0 .. nq - 1 starting at `first` or later
// (u holds the points first .. end - 1). Four sums in flight: the overlaps
// are short and many, so each one must not wait on its adder.
[[gnu::target_clones("arch=x86-64-v3", "default")]] void OverlapDots(const double* u, std::size_t first,
                                                                     std::size_t end,
                                                                     const THistogramData::TReflectionProfile* q,
                                                                     std::size_t nq, const double* values,
                                                                     double* out) {
  for (std::size_t j = 0; j < nq; ++j) {
    const std::size_t to = std::min(end, q[j].First + q[j].Count);
    if (to <= q[j].First) {
      out[j] = 0;
      continue;
    }
    const double* a = u + (q[j].First - first);
    const double* b = values + q[j].Offset;
    const std::size_t count = to - q[j].First, vec = count & ~std::size_t(3);
    TV4 s0 = {}, s1 = {}, s2 = {}, s3 = {};
    std::size_t i = 0;
    for (; i + 16 <= vec; i += 16) {
      s0 += Load4(a + i) * Load4(b + i);
      s1 += Load4(a + i + 4) * Load4(b + i + 4);
      s2 += Load4(a + i + 8) * Load4(b + i + 8);
      s3 += Load4(a + i + 12) * Load4(b + i + 12);
    }
    for (; i < vec; i += 4) s0 += Load4(a + i) * Load4(b + i);
    double t = Sum4((s0 + s1) + (s2 + s3));
    for (i = vec; i < count; ++i) t += a[i] * b[i];
    out[j] = t;
  }
}

// out[i] += x[i] for `count` values.
[[gnu::target_clones("arch=x86-64-v3", "default")]] void AddTo(double* out, const double* x, std::size_t count) {
  const std::size_t vec = count & ~std::size_t(3);
  for (std::size_t i = 0; i < vec; i += 4) Store4(out + i, Load4(out + i) + Load4(x + i));
  for (std::size_t i = vec; i < count; ++i) out[i] += x[i];
}

// w[i] v[i] for `count` points.
[[gnu::target_clones("arch=x86-64-v3", "default")]] void Weighted(const double* w, const double* v, std::size_t count,
                                                                  double* out) {
  const std::size_t vec = count & ~std::size_t(3);
  for (std::size_t i = 0; i < vec; i += 4) Store4(out + i, Load4(w + i) * Load4(v + i));
  for (std::size_t i = vec; i < count; ++i) out[i] = w[i] * v[i];
}

// out[c * stride + r] = rows[r][c] for nr rows of nc values: four rows by
// four values at a time, turned in registers, so the stores go four in a
// row instead of one a line.
[[gnu::target_clones("arch=x86-64-v3", "default")]] void Transpose(const double* const* rows, std::size_t nr,
                                                                   std::size_t nc, double* out, std::size_t stride) {
  std::size_t r = 0;
  for (; r + 4 <= nr; r += 4) {
    const double *r0 = rows[r], *r1 = rows[r + 1], *r2 = rows[r + 2], *r3 = rows[r + 3];
    std::size_t c = 0;
    for (; c + 4 <= nc; c += 4) {
      const TV4 a = Load4(r0 + c), b = Load4(r1 + c), e = Load4(r2 + c), f = Load4(r3 + c);
      const TV4 ab0 = __builtin_shufflevector(a, b, 0, 4, 2, 6), ab1 = __builtin_shufflevector(a, b, 1, 5, 3, 7);
      const TV4 ef0 = __builtin_shufflevector(e, f, 0, 4, 2, 6), ef1 = __builtin_shufflevector(e, f, 1, 5, 3, 7);
      Store4(out + c * stride + r, __builtin_shufflevector(ab0, ef0, 0, 1, 4, 5));
      Store4(out + (c + 1) * stride + r, __builtin_shufflevector(ab1, ef1, 0, 1, 4, 5));
      Store4(out + (c + 2) * stride + r, __builtin_shufflevector(ab0, ef0, 2, 3, 6, 7));
      Store4(out + (c + 3) * stride + r, __builtin_shufflevector(ab1, ef1, 2, 3, 6, 7));
    }
    for (; c < nc; ++c)
      for (std::size_t q = 0; q < 4; ++q) out[c * stride + r + q] = rows[r + q][c];
  }
  for (; r < nr; ++r)
    for (std::size_t c = 0; c < nc; ++c) out[c * stride + r] = rows[r][c];
}

// a0 .. a3 += m[t] x[t][i .. i + 16) for the terms t in [from, to), in turn.
[[gnu::always_inline]] inline void AddMultiples(const double* m, const double* const* x, std::size_t from,
                                                std::size_t to, std::size_t i, TV4& a0, TV4& a1, TV4& a2, TV4& a3) {
  for (std::size_t t = from; t < to; ++t) {
    const TV4 f = TV4{} + m[t];
    const double* v = x[t] + i;
    a0 += f * Load4(v);
    a1 += f * Load4(v + 4);
    a2 += f * Load4(v + 8);
    a3 += f * Load4(v + 12);
  }
}

[[gnu::always_inline]] inline void Store16(double* out, TV4 a0, TV4 a1, TV4 a2, TV4 a3) {
  Store4(out, a0);
  Store4(out + 4, a1);
  Store4(out + 8, a2);
  Store4(out + 12, a3);
}

// out[i] = sum over t of m[t] x[t][i], the terms in the order given, for
// `count` values: sixteen sums stay in registers while the terms stream by,
// where adding one multiple at a time to out loads and stores it once a term.
// Those before `from` (a multiple of 16) are left as they are.
[[gnu::target_clones("arch=x86-64-v3", "default")]] void SumOfMultiples(const double* m, const double* const* x,
                                                                        std::size_t terms, std::size_t count,
                                                                        double* out, std::size_t from = 0) {
  const std::size_t wide = count & ~std::size_t(15), vec = count & ~std::size_t(3);
  std::size_t i = from;
  for (; i < wide; i += 16) {
    TV4 a0 = {}, a1 = {}, a2 = {}, a3 = {};
    AddMultiples(m, x, 0, terms, i, a0, a1, a2, a3);
    Store16(out + i, a0, a1, a2, a3);
  }
  for (; i < vec; i += 4) {
    TV4 a = {};
    for (std::size_t t = 0; t < terms; ++t) a += (TV4{} + m[t]) * Load4(x[t] + i);
    Store4(out + i, a);
  }
  // The last values term by term, each added as out[i] += m x[i] is (a sum
  // over the terms of one value is made another way by the compiler).
  for (std::size_t j = i; j < count; ++j) out[j] = 0;
  for (std::size_t t = 0; t < terms; ++t)
    for (std::size_t j = i; j < count; ++j) out[j] += m[t] * x[t][j];
}

// The same for two rows a and b whose terms overlap: a's last `common`
// terms are b's first, so those loads of x serve both rows. Each value of
// either row takes its terms in the order given, as SumOfMultiples takes
// them.
[[gnu::target_clones("arch=x86-64-v3", "default")]] void SumOfMultiplesOfTwo(const double* ma, const double* const* xa,
                                                                             std::size_t na, const double* mb,
                                                                             const double* const* xb, std::size_t nb,
                                                                             std::size_t common, std::size_t count,
                                                                             double* outA, double* outB) {
  const std::size_t wide = count & ~std::size_t(15), only = na - common;
  std::size_t i = 0;
  for (; i < wide; i += 16) {
    TV4 a0 = {}, a1 = {}, a2 = {}, a3 = {}, b0 = {}, b1 = {}, b2 = {}, b3 = {};
    AddMultiples(ma, xa, 0, only, i, a0, a1, a2, a3);
    for (std::size_t t = 0; t < common; ++t) {
      const TV4 f = TV4{} + ma[only + t], e = TV4{} + mb[t];
      const double* v = xb[t] + i;
      const TV4 v0 = Load4(v), v1 = Load4(v + 4), v2 = Load4(v + 8), v3 = Load4(v + 12);
      a0 += f * v0;
      a1 += f * v1;
      a2 += f * v2;
      a3 += f * v3;
      b0 += e * v0;
      b1 += e * v1;
      b2 += e * v2;
      b3 += e * v3;
    }
    AddMultiples(mb, xb, common, nb, i, b0, b1, b2, b3);
    Store16(outA + i, a0, a1, a2, a3);
    Store16(outB + i, b0, b1, b2, b3);
  }
  // The rest of both rows one at a time, as SumOfMultiples makes it.
  if (i < count) {
    SumOfMultiples(ma, xa, na, count, outA, i);
    SumOfMultiples(mb, xb, nb, count, outB, i);
  }
}

// out[r nc + c] = rows[r] . cols[c] over `count` values (a multiple of
// 4), three rows against four columns at a time; zero: `count` zeros to pad
// the last three and four with. With `lower`, only c <= r is asked for (a
// symmetric product): the fours of columns past a three of rows are left
// as they were. The twelve sums and seven loads of a step need 19 vector
// registers: with 16 some sums go to memory every step, which made this
// product (n^2/2 times the reflections, the bulk of the normal equations
// past 100 variables) run at half the speed of the processors with 32,
// which take ProductsBySixes.
[[gnu::target_clones("arch=x86-64-v3", "default")]] void ProductsByThrees(const double* const* rows, std::size_t nr,
                                                                          const double* const* cols, std::size_t nc,
                                                                          std::size_t count, const double* zero,
                                                                          double* out, bool lower) {
  for (std::size_t r = 0; r < nr; r += 3) {
    const double *w0 = rows[r], *w1 = r + 1 < nr ? rows[r + 1] : zero, *w2 = r + 2 < nr ? rows[r + 2] : zero;
    for (std::size_t c = 0; c < nc && (!lower || c <= r + 2); c += 4) {
      const double *c0 = cols[c], *c1 = c + 1 < nc ? cols[c + 1] : zero, *c2 = c + 2 < nc ? cols[c + 2] : zero,
                   *c3 = c + 3 < nc ? cols[c + 3] : zero;
      TV4 s[3][4] = {};
      for (std::size_t i = 0; i < count; i += 4) {
        const TV4 v0 = Load4(c0 + i), v1 = Load4(c1 + i), v2 = Load4(c2 + i), v3 = Load4(c3 + i);
        const TV4 a = Load4(w0 + i), b = Load4(w1 + i), e = Load4(w2 + i);
        s[0][0] += a * v0;
        s[0][1] += a * v1;
        s[0][2] += a * v2;
        s[0][3] += a * v3;
        s[1][0] += b * v0;
        s[1][1] += b * v1;
        s[1][2] += b * v2;
        s[1][3] += b * v3;
        s[2][0] += e * v0;
        s[2][1] += e * v1;
        s[2][2] += e * v2;
        s[2][3] += e * v3;
      }
      for (std::size_t k = 0; k < 3 && r + k < nr; ++k)
        for (std::size_t l = 0; l < 4 && c + l < nc; ++l) out[(r + k) * nc + c + l] = Sum4(s[k][l]);
    }
  }
}

// The same with 32 vector registers: six rows against four columns, 24
// sums and five values in registers, so each four of a column loaded
// serves six rows where it served three (the columns stream from the
// second-level cache: loading them half as often makes the product, the
// bulk of the normal equations past 100 variables, a tenth faster). Each
// sum takes its terms in the same order as by threes.
[[gnu::target("arch=x86-64-v4")]] void ProductsBySixes(const double* const* rows, std::size_t nr,
                                                       const double* const* cols, std::size_t nc, std::size_t count,
                                                       const double* zero, double* out, bool lower) {
  for (std::size_t r = 0; r < nr; r += 6) {
    const double* w[6];
    for (std::size_t k = 0; k < 6; ++k) w[k] = r + k < nr ? rows[r + k] : zero;
    const double *w0 = w[0], *w1 = w[1], *w2 = w[2], *w3 = w[3], *w4 = w[4], *w5 = w[5];
    for (std::size_t c = 0; c < nc && (!lower || c < r + 6); c += 4) {
      const double *c0 = cols[c], *c1 = c + 1 < nc ? cols[c + 1] : zero, *c2 = c + 2 < nc ? cols[c + 2] : zero,
                   *c3 = c + 3 < nc ? cols[c + 3] : zero;
      // Written out: kept in arrays, the sums go to memory every step.
      TV4 s00 = {}, s01 = {}, s02 = {}, s03 = {}, s10 = {}, s11 = {}, s12 = {}, s13 = {};
      TV4 s20 = {}, s21 = {}, s22 = {}, s23 = {}, s30 = {}, s31 = {}, s32 = {}, s33 = {};
      TV4 s40 = {}, s41 = {}, s42 = {}, s43 = {}, s50 = {}, s51 = {}, s52 = {}, s53 = {};
      for (std::size_t i = 0; i < count; i += 4) {
        const TV4 v0 = Load4(c0 + i), v1 = Load4(c1 + i), v2 = Load4(c2 + i), v3 = Load4(c3 + i);
        TV4 a = Load4(w0 + i);
        s00 += a * v0;
        s01 += a * v1;
        s02 += a * v2;
        s03 += a * v3;
        a = Load4(w1 + i);
        s10 += a * v0;
        s11 += a * v1;
        s12 += a * v2;
        s13 += a * v3;
        a = Load4(w2 + i);
        s20 += a * v0;
        s21 += a * v1;
        s22 += a * v2;
        s23 += a * v3;
        a = Load4(w3 + i);
        s30 += a * v0;
        s31 += a * v1;
        s32 += a * v2;
        s33 += a * v3;
        a = Load4(w4 + i);
        s40 += a * v0;
        s41 += a * v1;
        s42 += a * v2;
        s43 += a * v3;
        a = Load4(w5 + i);
        s50 += a * v0;
        s51 += a * v1;
        s52 += a * v2;
        s53 += a * v3;
      }
      const TV4 sums[6][4] = {{s00, s01, s02, s03}, {s10, s11, s12, s13}, {s20, s21, s22, s23},
                              {s30, s31, s32, s33}, {s40, s41, s42, s43}, {s50, s51, s52, s53}};
      for (std::size_t k = 0; k < 6 && r + k < nr; ++k)
        for (std::size_t l = 0; l < 4 && c + l < nc; ++l) out[(r + k) * nc + c + l] = Sum4(sums[k][l]);
    }
  }
}

// Six rows at a time where the processor has the registers for them.
void Products(const double* const* rows, std::size_t nr, const double* const* cols, std::size_t nc, std::size_t count,
              const double* zero, double* out, bool lower = false) {
  if (WideKernels()) ProductsBySixes(rows, nr, cols, nc, count, zero, out, lower);
  else ProductsByThrees(rows, nr, cols, nc, count, zero, out, lower);
}

}  // namespace

bool SolveSymmetric(std::vector<double> a, std::vector<double>& b, int n) {
  if (!CholeskyFactor(a, n)) return false;
  CholeskySolve(a, b.data(), n);
  return true;
}

bool InvertSymmetric(std::vector<double>& a, int n) {
  std::vector<double> l = a;
  if (!CholeskyFactor(l, n)) return false;
  InverseFromFactor(l, n, a);
  return true;
}

// A fall of the weighted sum by more than this fraction in one cycle is
// progress, whatever the shifts.
constexpr double MaterialDrop = 1e-3;

TRefinement::TRefinement(TPattern& pattern) : FPattern(pattern), FModel(pattern.Model()) {}

int TRefinement::Build() {
  FVariables.clear();
  const TParameterList& list = FModel.Parameters;
  for (const auto& r : list.Refined) {
    if (r->Number <= 0) continue;
    TVariable v;
    v.Number = r->Number;
    auto addMember = [&](const TParameter& q, double multiplier) {
      v.Members.emplace_back(q.Address, multiplier, FModel.ValuePtr(q.Address, TValueAccess::Write));
      return v.Members.back().Value != nullptr;
    };
    if (!addMember(*r, r->Multiplier != 0 ? r->Multiplier : 1.0)) return zeReadInput;
    for (const auto& c : list.Constraints)
      if (c->First.SameAddress(*r))
        if (!addMember(c->Second, c->Second.Multiplier)) return zeReadInput;
    const TMember& first = v.Members.front();
    v.Group = GroupOf(first);
    const THistogram* hist = FModel.Histogram(first.H > 0 ? first.H : 1);
    v.Step = StepOf(first, *first.Value, hist != nullptr && hist->IsTimeOfFlight());
    bool all = false;
    for (const TMember& m : v.Members) {
      if (m.H == 0) all = true;
      else if (std::find(v.Histograms.begin(), v.Histograms.end(), m.H) == v.Histograms.end())
        v.Histograms.push_back(m.H);
    }
    if (all) v.Histograms.clear();
    v.Analytic = std::all_of(v.Members.begin(), v.Members.end(),
                             [this](const TMember& m) { return FPattern.HasAnalyticDerivative(m.H, m.P, m.A, m.T); });
    TParameter named(first.Address, 0);
    v.Name = ParameterDescription(named);
    // "P  1: x" alone is every atom's x: the listing names the atom too.
    if (named.Kind == pkAtom)
      if (const TPhase* phase = FModel.Phase(first.Address.Phase()))
        if (const TAtom* atom = phase->Atom(first.Address.Atom()))
          v.Name += " of atom " + std::to_string(first.Address.Atom()) + " (" + TrimText(atom->Label) + ")";
    FVariables.push_back(std::move(v));
  }
  // The symmetry ties cell values to a refined one (b and c to a in a cubic
  // cell, b to a in a tetragonal or hexagonal one ...) unless they are
  // refined themselves.
  auto memberOf = [this](TParamAddress address) {
    for (TVariable& v : FVariables)
      for (const TMember& m : v.Members)
        if (m.Address == address) return &v;
    return static_cast<TVariable*>(nullptr);
  };
  // Cell value k (1 .. 6) is the phase type k - 1 places after a.
  for (int p = 1; p <= FModel.PhaseCount(); ++p)
    for (const auto& [follower, leader] : FPattern.Group(p).CellTies()) {
      const TParamAddress leaderAt = PhaseParam(p, Offset(ppA, leader - 1));
      const TParamAddress followerAt = PhaseParam(p, Offset(ppA, follower - 1));
      TVariable* v = memberOf(leaderAt);
      if (v == nullptr || memberOf(followerAt) != nullptr) continue;
      TMember m(followerAt, 1, FModel.ValuePtr(followerAt, TValueAccess::Write));
      for (const TMember& l : v->Members)
        if (l.Address == leaderAt) m.Multiplier = l.Multiplier;
      v->Members.push_back(m);
      v->Analytic = v->Analytic && FPattern.HasAnalyticDerivative(m.H, m.P, m.A, m.T);
    }
  // Without an observed point (calculation-only histograms) there is nothing to refine.
  if (FPattern.ObservationCount() == 0) FVariables.clear();
  if (!FVariables.empty() && VariableCount() >= FPattern.ObservationCount()) return zeTooManyParameters;
  return zeNone;
}

double TRefinement::Relaxation(int group) const {
  const double r = group == 1 ? FModel.Rel1 : group == 2 ? FModel.Rel2 : group == 3 ? FModel.Rel3 : FModel.Rel4;
  return r > 0 ? r : 1.0;
}

std::vector<float> TRefinement::Save() const {
  std::vector<float> saved;
  for (const TVariable& v : FVariables)
    for (const TMember& m : v.Members) saved.push_back(*m.Value);
  return saved;
}

void TRefinement::Restore(const std::vector<float>& saved) {
  std::size_t i = 0;
  for (TVariable& v : FVariables)
    for (TMember& m : v.Members) *m.Value = saved[i++];
}

void TRefinement::Shift(const std::vector<double>& shifts) {
  for (std::size_t j = 0; j < FVariables.size(); ++j)
    for (TMember& m : FVariables[j].Members) *m.Value = static_cast<float>(*m.Value + m.Multiplier * shifts[j]);
}

bool TRefinement::AnalyticColumns(std::vector<TDerivativeColumn>& columns) const {
  const int n = VariableCount();
  columns.assign(static_cast<std::size_t>(n), TDerivativeColumn());
  bool all = true;
  for (int j = 0; j < n; ++j) {
    const TVariable& v = FVariables[static_cast<std::size_t>(j)];
    if (FNumeric || !v.Analytic) {
      all = false;
      continue;
    }
    for (const TMember& mem : v.Members)
      columns[static_cast<std::size_t>(j)].push_back({mem.H, mem.P, mem.A, mem.T, mem.Multiplier});
  }
  return all;
}

int TRefinement::FillDerivatives(const std::function<void(double)>& progress) {
  const int n = VariableCount();
  // The last cycle's accepted trial left the pattern and its derivatives here.
  const bool ready = FReady && FPattern.Generation() == FReadyGeneration && Save() == FReadyAt;
  FReady = false;
  if (ready) {
    FSumBefore = FPattern.WeightedSum();
    if (progress) progress(80);
    return zeNone;
  }
  std::vector<TDerivativeColumn> columns;
  AnalyticColumns(columns);
  // The pattern and the closed-form columns in one pass, those of values
  // that enter through |F|^2 as reflection profiles.
  if (int e = FPattern.CalculateDerivatives(columns, true); e != zeNone) return e;
  FSumBefore = FPattern.WeightedSum();

  // Central differences for the rest, one column per variable.
  const int histograms = FPattern.HistogramCount();
  std::vector<std::vector<double>> baseline(static_cast<std::size_t>(histograms)), plus(baseline.size());
  bool numeric = false;
  const std::vector<float> saved = Save();
  for (int j = 0; j < n; ++j) {
    TVariable& v = FVariables[static_cast<std::size_t>(j)];
    if (!FNumeric && v.Analytic) continue;
    if (!numeric) {
      for (int h = 1; h <= histograms; ++h) baseline[h - 1] = FPattern.Data(h).Calculated;
      numeric = true;
    }
    const double step = v.Step;
    for (int sign : {+1, -1}) {
      for (TMember& mem : v.Members) *mem.Value = static_cast<float>(*mem.Value + sign * mem.Multiplier * step);
      int error = zeNone;
      if (v.Histograms.empty()) error = FPattern.Calculate();
      else
        for (int h : v.Histograms) error = std::max(error, FPattern.Calculate(h));
      Restore(saved);
      if (error != zeNone) {
        FProblem = v.Name;
        for (int h = 1; h <= histograms; ++h) FPattern.Data(h).Calculated = baseline[h - 1];
        return error;
      }
      for (int h = 1; h <= histograms; ++h) {
        const bool affected =
            v.Histograms.empty() || std::find(v.Histograms.begin(), v.Histograms.end(), h) != v.Histograms.end();
        if (!affected) continue;
        THistogramData& d = FPattern.Data(h);
        if (sign > 0) {
          plus[h - 1] = d.Calculated;
          continue;
        }
        for (std::size_t i = 0; i < d.X.size(); ++i)
          d.Derivatives[static_cast<std::size_t>(j) * d.X.size() + i] = (plus[h - 1][i] - d.Calculated[i]) / (2 * step);
      }
    }
    if (progress) progress(80.0 * (j + 1) / n);
  }
  // Structure-factor caches and the pattern follow the restored values.
  if (numeric) FPattern.Calculate();
  if (progress) progress(80);
  return zeNone;
}

int TRefinement::Derivatives(std::vector<double>& rows) {
  rows.clear();
  const int n = VariableCount();
  if (int e = FillDerivatives({}); e != zeNone) return e;
  std::vector<double> columns;
  for (int h = 1; h <= FPattern.HistogramCount(); ++h) {
    const THistogramData& d = FPattern.Data(h);
    const std::size_t points = d.X.size();
    // Every column point by point, those held as reflection profiles summed out.
    columns.assign(d.Derivatives.begin(), d.Derivatives.end());
    columns.resize(static_cast<std::size_t>(n) * points, 0.0);
    for (const auto& P : d.Profiles)
      for (std::size_t s = 0; s < d.ProfileColumns.size(); ++s) {
        const double c = d.ProfileCoefs[P.Coefs + s];
        double* column = columns.data() + static_cast<std::size_t>(d.ProfileColumns[s]) * points + P.First;
        for (std::size_t k = 0; k < P.Count && P.First + k < points; ++k)
          column[k] += c * d.ProfileValues[P.Offset + k];
      }
    for (std::size_t i = 0; i < points && i < d.Weight.size(); ++i)
      if (d.Used[i] && d.Weight[i] > 0)
        for (int j = 0; j < n; ++j) rows.push_back(columns[static_cast<std::size_t>(j) * points + i]);
  }
  return zeNone;
}

int TRefinement::NormalEquations(std::vector<double>& a, std::vector<double>& g) {
  if (int e = FillDerivatives({}); e != zeNone) return e;
  NormalEquationsOfPattern(a, g);
  const std::size_t n = FVariables.size();
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = 0; j < i; ++j) a[j * n + i] = a[i * n + j];
  return zeNone;
}

// A = J^T W J and g = J^T W (y_obs - y_calc), J the derivatives of the
// calculated points and W the weights times the histogram's weighting.
void TRefinement::NormalEquationsOfPattern(std::vector<double>& a, std::vector<double>& g) const {
  const std::size_t n = FVariables.size();
  a.assign(n * n, 0.0);
  g.assign(n, 0.0);
  std::vector<double> w, r, ad, gd, wv, cross, sd, zero, sums, band, factors;
  // Kept between calls: a fresh block this size comes from the system and
  // is cleared every cycle, while every value below is written before use.
  thread_local std::vector<double> coefs, ys, zs, ss;
  std::vector<const double*> cols, at, rows, columns, terms;
  std::vector<std::size_t> dense, from, to, bandStart, bandCount, runs, qa, qb;
  std::vector<double> factorsNext, restWeights;
  std::vector<const double*> termsNext;
  TProfileSplit parts;
  for (int h = 1; h <= FPattern.HistogramCount(); ++h) {
    const THistogramData& d = FPattern.Data(h);
    const std::size_t points = std::min(d.X.size(), d.Weight.size());
    const double weighting = FModel.Histogram(h)->Weighting > 0 ? FModel.Histogram(h)->Weighting : 1.0;
    w.assign(points, 0.0);
    r.assign(points, 0.0);
    bool any = false;
    for (std::size_t i = 0; i < points; ++i)
      if (d.Used[i] && d.Weight[i] > 0) {
        w[i] = weighting * d.Weight[i];
        r[i] = d.Observed[i] - d.Calculated[i];
        any = true;
      }
    if (!any) continue;
    // The columns held point by point.
    const std::vector<int>& kept = d.ProfileColumns;
    dense.clear();
    cols.clear();
    from.clear();
    to.clear();
    for (std::size_t j = 0; j < n; ++j)
      if (std::find(kept.begin(), kept.end(), static_cast<int>(j)) == kept.end()) {
        dense.push_back(j);
        const double* c = d.Derivatives.data() + j * d.X.size();
        cols.push_back(c);
        // Where the column is not 0.
        std::size_t a = 0, b = points;
        while (a < b && c[a] == 0) ++a;
        while (b > a && c[b - 1] == 0) --b;
        from.push_back(a);
        to.push_back(b);
      }
    const std::size_t nd = dense.size(), ns = kept.size();
    ad.assign(nd * nd, 0.0);
    gd.assign(nd, 0.0);
    if (nd > 0)
      AddNormalEquations(cols.data(), static_cast<int>(nd), points, w.data(), r.data(), from.data(), to.data(),
                         ad.data(), gd.data());
    for (std::size_t i = 0; i < nd; ++i) {
      g[dense[i]] += gd[i];
      for (std::size_t k = 0; k <= i; ++k) a[dense[i] * n + dense[k]] += ad[i * nd + k];
    }
    if (ns == 0 || d.Profiles.empty()) continue;
    // The reflection profiles: J = (point columns) + the sum over profiles P
    // of v_P c_P^T, so J^T W J takes v_P^T W (point columns, residuals) and
    // v_P^T W v_Q of the profiles that overlap. sd: profile columns against
    // point columns and residuals (nd + 1 a row); ss: profile columns
    // against each other. Where many profiles overlap, the points are
    // summed point by point instead (below): the overlaps then take the
    // profiles cut to the other points, weighted by 0 on those.
    const std::size_t wide = nd + 1;  // point columns and residuals
    const bool split = SplitProfiles(d, points, wide, parts);
    const auto& profiles = split ? parts.Rest : d.Profiles;
    const double* weights = w.data();
    if (split) {
      restWeights = w;
      for (const auto& [first, end] : parts.Points)
        std::fill(restWeights.begin() + static_cast<std::ptrdiff_t>(first),
                  restWeights.begin() + static_cast<std::ptrdiff_t>(end), 0.0);
      weights = restWeights.data();
    }
    const std::size_t np = profiles.size(), span = (np + 3) & ~std::size_t(3);
    // By column, a value for each profile (0 for the padding): the
    // coefficients, the sums against the point columns and residuals, and
    // z (below). The profile columns' blocks are then matrix products over
    // the profiles: sd = C^T (sums), ss = C^T Z, Z = M C with M the
    // overlaps v_P^T W v_Q of the profiles; ss is symmetric, so only its
    // lower triangle is made.
    // Every value below np is written; only the padding is cleared.
    coefs.resize(ns * span);
    sums.assign(wide * span, 0.0);
    ys.resize(ns * span);
    zs.resize(np * ns);  // Z by profile, while it is summed
    for (std::size_t s = 0; s < ns; ++s) {
      std::fill(coefs.begin() + static_cast<std::ptrdiff_t>(s * span + np),
                coefs.begin() + static_cast<std::ptrdiff_t>((s + 1) * span), 0.0);
      std::fill(ys.begin() + static_cast<std::ptrdiff_t>(s * span + np),
                ys.begin() + static_cast<std::ptrdiff_t>((s + 1) * span), 0.0);
    }
    terms.resize(np);
    for (std::size_t p = 0; p < np; ++p) terms[p] = d.ProfileCoefs.data() + profiles[p].Coefs;
    Transpose(terms.data(), np, ns, coefs.data(), span);
    band.clear();
    bandStart.assign(np, 0);
    bandCount.assign(np, 0);
    cross.resize(wide);
    zero.assign(span, 0.0);
    at.resize(std::max(wide, ns));
    for (std::size_t p = 0; p < np; ++p) {
      const auto& P = profiles[p];
      if (P.First >= points || P.Count == 0) continue;
      const std::size_t count = std::min(P.Count, points - P.First);
      const double* v = d.ProfileValues.data() + P.Offset;
      wv.resize(count);
      Weighted(weights + P.First, v, count, wv.data());
      for (std::size_t i = 0; i < nd; ++i) at[i] = cols[i] + P.First;
      at[nd] = r.data() + P.First;
      // Fours of point columns that are all 0 under this profile are skipped.
      for (std::size_t i = 0; i + 4 <= nd; i += 4) {
        bool meets = false;
        for (std::size_t l = i; l < i + 4 && !meets; ++l) meets = from[l] < P.First + count && to[l] > P.First;
        if (!meets) at[i] = nullptr;
      }
      Dots(wv.data(), count, at.data(), wide, cross.data());
      for (std::size_t i = 0; i < wide; ++i) sums[i * span + p] = cross[i];
      // Its overlaps with itself and the later profiles (M by profile, a band).
      std::size_t last = p;
      while (last < np && profiles[last].First < P.First + count) ++last;
      bandStart[p] = band.size();
      bandCount[p] = last - p;
      band.resize(band.size() + (last - p));
      OverlapDots(wv.data(), P.First, P.First + count, profiles.data() + p, last - p, d.ProfileValues.data(),
                  band.data() + bandStart[p]);
    }
    // Z = M C, a row of profile p summed over the profiles q it meets in
    // ascending q, each pair's overlap made once (from the earlier one).
    // Pairs that do not meet are left out; a profile's overlap with itself
    // is taken even when 0.
    // Two rows at a time where the later one's terms start inside the
    // earlier one's and run on from its end, as neighbours' overlaps do.
    auto termsOf = [&](std::size_t p, std::size_t& low, std::vector<double>& f, std::vector<std::size_t>& q) {
      f.clear();
      q.clear();
      while (low < p && low + bandCount[low] <= p) ++low;
      for (std::size_t k = low; k < p; ++k)
        if (k + bandCount[k] > p && band[bandStart[k] + (p - k)] != 0) {
          f.push_back(band[bandStart[k] + (p - k)]);
          q.push_back(k);
        }
      for (std::size_t k = p; k < p + bandCount[p]; ++k)
        if (k == p || band[bandStart[p] + (k - p)] != 0) {
          f.push_back(band[bandStart[p] + (k - p)]);
          q.push_back(k);
        }
    };
    auto termsAt = [&](const std::vector<std::size_t>& q, std::vector<const double*>& x) {
      x.resize(q.size());
      for (std::size_t k = 0; k < q.size(); ++k) x[k] = d.ProfileCoefs.data() + profiles[q[k]].Coefs;
    };
    for (std::size_t p = 0, low = 0; p < np; p += 2) {
      termsOf(p, low, factors, qa);
      termsAt(qa, terms);
      if (p + 1 == np) {
        SumOfMultiples(factors.data(), terms.data(), terms.size(), ns, zs.data() + p * ns);
        break;
      }
      std::size_t lowNext = low;
      termsOf(p + 1, lowNext, factorsNext, qb);
      termsAt(qb, termsNext);
      // b's first term in a's list, and a's terms from there on all b's first ones.
      const std::size_t start =
          static_cast<std::size_t>(std::lower_bound(qa.begin(), qa.end(), qb.front()) - qa.begin());
      const std::size_t common = qa.size() - start;
      if (common <= qb.size() && std::equal(qa.begin() + static_cast<std::ptrdiff_t>(start), qa.end(), qb.begin())) {
        SumOfMultiplesOfTwo(factors.data(), terms.data(), terms.size(), factorsNext.data(), termsNext.data(),
                            termsNext.size(), common, ns, zs.data() + p * ns, zs.data() + (p + 1) * ns);
      } else {
        SumOfMultiples(factors.data(), terms.data(), terms.size(), ns, zs.data() + p * ns);
        SumOfMultiples(factorsNext.data(), termsNext.data(), termsNext.size(), ns, zs.data() + (p + 1) * ns);
      }
      low = lowNext;
    }
    terms.resize(np);
    for (std::size_t p = 0; p < np; ++p) terms[p] = zs.data() + p * ns;
    Transpose(terms.data(), np, ns, ys.data(), span);
    sd.resize(ns * wide);
    ss.resize(ns * ns);  // only its lower triangle is made and read
    rows.resize(ns);
    columns.resize(std::max(wide, ns));
    for (std::size_t s = 0; s < ns; ++s) rows[s] = coefs.data() + s * span;
    for (std::size_t i = 0; i < wide; ++i) columns[i] = sums.data() + i * span;
    Products(rows.data(), ns, columns.data(), wide, span, zero.data(), sd.data());
    for (std::size_t s = 0; s < ns; ++s) columns[s] = ys.data() + s * span;
    Products(rows.data(), ns, columns.data(), ns, span, zero.data(), ss.data(), true);
    if (split) AddSummedProfiles(d, parts, w.data(), r.data(), cols.data(), nd, Products, sd.data(), ss.data());
    // The profile columns come in ascending order (else each pair is placed
    // on its own).
    const bool ascending = std::is_sorted(kept.begin(), kept.end());
    // Where they also follow each other, a row of ss adds to a row of A
    // value by value, a vector at a time (runs: where each such stretch
    // starts, and the end).
    runs.clear();
    for (std::size_t t = 0; t < ns; ++t)
      if (t == 0 || kept[t] != kept[t - 1] + 1) runs.push_back(t);
    runs.push_back(ns);
    for (std::size_t s = 0; s < ns; ++s) {
      const std::size_t cs = static_cast<std::size_t>(kept[s]);
      g[cs] += sd[s * wide + nd];
      for (std::size_t i = 0; i < nd; ++i) a[std::max(cs, dense[i]) * n + std::min(cs, dense[i])] += sd[s * wide + i];
      const double* st = ss.data() + s * ns;
      if (ascending) {
        double* row = a.data() + cs * n;
        for (std::size_t k = 0; k + 1 < runs.size() && runs[k] <= s; ++k)
          AddTo(row + kept[runs[k]], st + runs[k], std::min(runs[k + 1], s + 1) - runs[k]);
        continue;
      }
      for (std::size_t t = 0; t <= s; ++t) {
        const std::size_t ct = static_cast<std::size_t>(kept[t]);
        a[std::max(cs, ct) * n + std::min(cs, ct)] += st[t];
      }
    }
  }
}

int TRefinement::Cycle(bool& converged, const std::function<void(double)>& progress) {
  converged = false;
  FProblem.clear();
  FTrials = 0;
  const int n = VariableCount();
  if (FPattern.HasLeBailPhase()) FPattern.ExtractLeBail(1);
  if (n == 0) {
    if (int e = FPattern.Calculate(); e != zeNone) return e;
    FSumBefore = FPattern.WeightedSum();
    FSumAfter = FSumBefore;
    converged = true;
    if (progress) progress(100);
    return zeNone;
  }

  // Observations: the points with a weight (only their count is needed).
  std::size_t m = 0;
  for (int h = 1; h <= FPattern.HistogramCount(); ++h) {
    const THistogramData& d = FPattern.Data(h);
    for (std::size_t i = 0; i < d.X.size() && i < d.Weight.size(); ++i) m += d.Used[i] && d.Weight[i] > 0;
  }
  if (static_cast<std::size_t>(n) >= m) return zeTooManyParameters;

  FBoundRejections = FBoundCuts = 0;
  FHeldVariables.clear();
  if (int e = FillDerivatives(progress); e != zeNone) return e;
  const std::vector<float> saved = Save();
  // Peaks whose shape the starting values hold at a bound: no trial may hold more.
  const THistogramData::THeldPeaks heldBefore = FPattern.HeldPeaks();

  // Normal equations A d = g. A and the factors' matrices are kept between
  // cycles: fresh ones this size come from the system, cleared, every cycle.
  std::vector<double>& a = FNormal;
  std::vector<double> g;
  NormalEquationsOfPattern(a, g);
  std::vector<char> heldVariable(n, 0);
  for (int i = 0; i < n; ++i) {
    // A variable all of whose peaks hold the term it moves has no column:
    // it keeps its value this cycle instead of making the matrix singular.
    if (a[i * n + i] == 0 && heldBefore.Count() > 0) {
      heldVariable[i] = 1;
      FHeldVariables.push_back(FVariables[i].Name);
      a[i * n + i] = 1;
      g[i] = 0;
      continue;
    }
    if (!(a[i * n + i] > 0) || !std::isfinite(a[i * n + i])) {
      FProblem = FVariables[i].Name;
      return zeUnstable;
    }
  }

  // Scale to unit diagonal, so the damping and the pivot test do not depend on
  // units (Marquardt 1963: the damping then adds lambda to a unit diagonal).
  std::vector<double> scale(n);
  for (int i = 0; i < n; ++i) scale[i] = 1.0 / std::sqrt(a[i * n + i]);
  // Scaled in place (A is not needed again), and only its lower triangle:
  // the factors below read nothing else.
  std::vector<double>& c = a;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j <= i; ++j) c[i * n + j] *= scale[i] * scale[j];
  // One factor of the undamped matrix serves the inverse and the undamped solve.
  // The factors read and write only the lower triangle: only it is copied.
  auto lowerOf = [n, &c](std::vector<double>& out) {
    out.resize(c.size());
    for (int i = 0; i < n; ++i)
      std::copy_n(c.begin() + std::ptrdiff_t(i) * n, i + 1, out.begin() + std::ptrdiff_t(i) * n);
  };
  std::vector<double>& factor = FFactor;
  std::vector<double>& damped = FDamped;
  std::vector<double> inverse;  // its diagonal
  lowerOf(factor);
  if (!CholeskyFactor(factor, n)) {
    FProblem = "singular normal matrix";
    return zeUnstable;
  }
  // The standard errors take the inverse's diagonal only; the whole inverse
  // (the correlations) is made when asked for.
  InverseOfFactor(factor, n, FInverseFactor);
  FCorrelation.clear();
  DiagonalOfInverse(FInverseFactor, n, inverse);

  // (A + lambda diag A) d = g, in the scaled form: Levenberg 1944 / Marquardt
  // 1963. Each shift is then times its group's relaxation factor.
  auto solve = [&](double lambda, std::vector<double>& shifts) {
    std::vector<double> rhs(n);
    for (int i = 0; i < n; ++i) rhs[i] = g[i] * scale[i];
    if (lambda == 0) {
      CholeskySolve(factor, rhs.data(), n);
    } else {
      lowerOf(damped);
      for (int i = 0; i < n; ++i) damped[i * n + i] *= 1.0 + lambda;
      if (!CholeskyFactor(damped, n)) return false;
      CholeskySolve(damped, rhs.data(), n);
    }
    shifts.resize(n);
    for (int i = 0; i < n; ++i) shifts[i] = rhs[i] * scale[i] * Relaxation(FVariables[i].Group);
    return std::all_of(shifts.begin(), shifts.end(), [](double s) { return std::isfinite(s); });
  };
  // Values that must stay positive (scales, cell lengths, March-Dollase
  // ratio, the time-of-flight exponentials) move at most half-way to zero in
  // one cycle; the rest of the shifts are kept.
  auto mustStayPositive = [this](const TMember& m) {
    if (m.P == ScatterPhase) return false;
    if (m.H == 0 && m.A == 0) return m.T == ppScale || (m.T >= ppA && m.T <= ppC);
    if (m.H > 0 && m.P == 0) return m.T == hpScale;
    if (m.H > 0 && m.P > 0 && m.A == 0) {
      // Time of flight: the width terms are squares of the Gaussian widths.
      const bool tof = FModel.Histogram(m.H) != nullptr && FModel.Histogram(m.H)->IsTimeOfFlight();
      return m.T == spPO || m.T == spTOFAlpha1 || m.T == spTOFBeta1 || (tof && m.T >= spU && m.T <= spW);
    }
    return false;
  };
  auto limit = [&](std::vector<double>& shifts) {
    for (std::size_t j = 0; j < FVariables.size(); ++j)
      for (const TMember& mem : FVariables[j].Members) {
        if (!mustStayPositive(mem) || !(*mem.Value > 0)) continue;
        const double next = *mem.Value + mem.Multiplier * shifts[j];
        if (next < 0.5 * *mem.Value) shifts[j] = -0.5 * *mem.Value / mem.Multiplier;
      }
  };
  // The variables of the peaks' widths and mixing, and all that place or
  // shape a peak. A peak's width and mixing have bounds (see ShapeOf in
  // peaks.cpp) that the shapes hold; a step is kept inside them.
  std::vector<char> widthTerm(n, 0), peakTerm(n, 0);
  for (int j = 0; j < n; ++j)
    for (const TMember& mem : FVariables[j].Members) {
      using namespace zv_pattern;
      const int input = PeakInputOf(mem.H, mem.P, mem.A, mem.T);
      if ((input >= inU && input <= inUaniso) || (input >= inGausDis1 && input <= inLorDis3)) widthTerm[j] = 1;
      // What places a peak (the width terms follow its angle) or shapes it.
      if (widthTerm[j] || input == inZero || input == inDisplacement || input == inLambda1 || input == inLambda2 ||
          (input >= inA && input <= inGamma))
        peakTerm[j] = 1;
    }
  // The peaks' terms at the cycle's start and, made when first needed, at a
  // step of each width or mixing variable: the slopes of the bounds.
  std::vector<TPattern::TPeakTerms> startTerms, nowTerms;
  std::vector<std::vector<TPattern::TPeakTerms>> stepTerms(n);
  const bool anyTerms = std::find(widthTerm.begin(), widthTerm.end(), 1) != widthTerm.end();
  if (anyTerms) FPattern.PeakTermsAtValues(startTerms);
  // A bound of one peak: its width (kind 0), its mixing from 0 (1) or from 1 (2).
  struct TBound {
    std::size_t Peak;
    int Kind;
    double Use = 0.9;  // the part of its margin a step may use
  };
  auto margin = [](const TPattern::TPeakTerms& t, int kind) {
    return kind == 0 ? t.WidthMargin : (kind == 1 ? t.Mix : 1.0 - t.Mix);
  };
  // The peak that shifts to these terms would hold at a bound the start
  // left it clear of, the farthest out (a peak already out of range at the
  // start may stay so): none when no such peak.
  auto worstNew = [&](const std::vector<TPattern::TPeakTerms>& now) {
    std::optional<TBound> worst;
    if (now.size() != startTerms.size()) return worst;
    double most = 0;
    for (std::size_t k = 0; k < now.size(); ++k) {
      if (!now[k].Inside) continue;
      for (int kind = 0; kind < (now[k].Mixing ? 3 : 1); ++kind) {
        const double from = margin(startTerms[k], kind), to = margin(now[k], kind);
        if (!(from >= 0) || to >= 0) continue;
        const double by = kind == 0 ? -to / (from - to) : -to;
        if (by > most || !worst) {
          most = by;
          worst = TBound{k, kind, 0.9};
        }
      }
    }
    return worst;
  };
  // Whether the trial at the values now leaves a peak's terms out of range.
  auto leavesRange = [&] {
    if (!anyTerms) return false;
    FPattern.PeakTermsAtValues(nowTerms);
    return nowTerms.size() != startTerms.size() || worstNew(nowTerms).has_value();
  };
  auto slopes = [&](const TBound& b) {
    std::vector<double> c(n, 0.0);
    for (int j = 0; j < n; ++j) {
      if (!peakTerm[j]) continue;
      const double step = FVariables[j].Step;
      if (stepTerms[j].empty()) {
        std::vector<double> one(n, 0.0);
        one[j] = step;
        Shift(one);
        FPattern.PeakTermsAtValues(stepTerms[j]);
        Restore(saved);
      }
      if (stepTerms[j].size() == startTerms.size())
        c[j] = (margin(stepTerms[j][b.Peak], b.Kind) - margin(startTerms[b.Peak], b.Kind)) / step;
    }
    return c;
  };
  // Shifts that would hold a peak at a bound the start did not hold are a
  // worse fit. The step is solved again with that peak kept a little inside
  // its bound (the quadratic model's minimum on the bound's tangent), one
  // more peak at a time; where that does not settle, the shifts of the width
  // and mixing terms are cut to the part that holds no more peaks.
  // Returns true once it has seen the shifts it leaves inside the bounds.
  auto keepInRange = [&](std::vector<double>& shifts, double lambda) {
    if (!anyTerms) return true;
    std::vector<TBound> bounds;
    std::vector<std::vector<double>> rows;  // per bound: its slope in the scaled unknowns
    for (int round = 0; round < 12; ++round) {
      Shift(shifts);
      FPattern.PeakTermsAtValues(nowTerms);
      Restore(saved);
      if (nowTerms.size() != startTerms.size()) break;
      const std::optional<TBound> worst = worstNew(nowTerms);
      if (!worst) return true;
      // A bound met again (the terms are not linear in the values) may then
      // lose none of its margin.
      const auto again = std::find_if(bounds.begin(), bounds.end(),
                                      [&](const TBound& b) { return b.Peak == worst->Peak && b.Kind == worst->Kind; });
      if (again != bounds.end()) {
        if (again->Use == 0) break;
        again->Use = 0;
      } else {
        bounds.push_back(*worst);
        const std::vector<double> c = slopes(*worst);
        std::vector<double>& row = rows.emplace_back(n);
        for (int i = 0; i < n; ++i) row[i] = c[i] * scale[i] * Relaxation(FVariables[i].Group);
      }
      // y = y0 - M^-1 R^T (R M^-1 R^T)^-1 (R y0 + use x margin): M the damped
      // scaled matrix, y the scaled unknowns.
      lowerOf(damped);
      for (int i = 0; i < n; ++i) damped[i * n + i] *= 1.0 + lambda;
      if (!CholeskyFactor(damped, n)) break;
      const int k = static_cast<int>(bounds.size());
      std::vector<double> y(n);
      for (int i = 0; i < n; ++i) y[i] = g[i] * scale[i];
      CholeskySolve(damped, y.data(), n);
      std::vector<std::vector<double>> z(rows);
      for (std::vector<double>& col : z) CholeskySolve(damped, col.data(), n);
      std::vector<double> gram(static_cast<std::size_t>(k) * k), rhs(k);
      for (int p = 0; p < k; ++p) {
        double ry = 0;
        for (int i = 0; i < n; ++i) ry += rows[p][i] * y[i];
        rhs[p] = ry + bounds[p].Use * margin(startTerms[bounds[p].Peak], bounds[p].Kind);
        for (int q = 0; q < k; ++q) {
          double rz = 0;
          for (int i = 0; i < n; ++i) rz += rows[p][i] * z[q][i];
          gram[p * k + q] = rz;
        }
      }
      if (!SolveSymmetric(gram, rhs, k)) break;
      for (int p = 0; p < k; ++p)
        for (int i = 0; i < n; ++i) y[i] -= z[p][i] * rhs[p];
      for (int i = 0; i < n; ++i) shifts[i] = y[i] * scale[i] * Relaxation(FVariables[i].Group);
      if (!std::all_of(shifts.begin(), shifts.end(), [](double v) { return std::isfinite(v); })) break;
      limit(shifts);
      ++FBoundCuts;
    }
    // The projection did not settle: the width and mixing shifts (all that
    // move the peaks where those alone still leave one out) are cut to the
    // largest part that leaves no peak out of range.
    auto outAt = [&](const std::vector<char>& terms, double part) {
      std::vector<double> trial = shifts;
      for (int j = 0; j < n; ++j)
        if (terms[j]) trial[j] *= part;
      Shift(trial);
      const bool out = leavesRange();
      Restore(saved);
      return out;
    };
    if (!outAt(widthTerm, 1)) return true;
    const std::vector<char>& terms = outAt(widthTerm, 0) ? peakTerm : widthTerm;
    double inside = 0, outside = 1;
    for (int k = 0; k < 10; ++k) {
      const double mid = 0.5 * (inside + outside);
      (outAt(terms, mid) ? outside : inside) = mid;
    }
    for (int j = 0; j < n; ++j)
      if (terms[j]) shifts[j] *= inside;
    ++FBoundCuts;
    return false;
  };
  std::vector<double> applied;
  // One trial takes its derivatives along, so that the next cycle starts
  // from them instead of computing the pattern again: the one the last cycle
  // accepted, or the one after it where the cycle before accepted that one
  // (the count of rejections goes down by one now and then and back up; a
  // derived trial that is rejected costs a derivative pass, while one that
  // is never reached costs nothing). The other trials are plain. Central
  // differences and Le Bail extraction (which changes intensities between
  // cycles) rule the hand-over out.
  const double acceptable = FSumBefore * (1 + 1e-7) + 1e-300;
  std::vector<TDerivativeColumn> columns;
  const bool canDerive = AnalyticColumns(columns) && !FPattern.HasLeBailPhase();
  const int derivedTrial = FAcceptedTrials[0] == FAcceptedTrials[1] + 1 ? FAcceptedTrials[0] : FAcceptedTrials[1];
  bool derived = false;
  int trials = 0;
  auto trial = [&](std::vector<double> shifts, double lambda) {
    Restore(saved);
    limit(shifts);
    const bool inRange = keepInRange(shifts, lambda);
    Shift(shifts);
    applied = shifts;
    ++trials;
    derived = canDerive && trials == derivedTrial;
    // As many trials as the last cycle rejected are likely rejected again:
    // their plain patterns leave out the atoms' sums.
    FPattern.KeepAtomSums(trials > FLastRejected);
    // A trial likely to be rejected stops as soon as its sum is sure to be
    // (finding where it may stop costs a little: the others go whole).
    const double limit = trials > FLastRejected ? std::numeric_limits<double>::infinity() : acceptable;
    bool over = false;
    if ((derived ? FPattern.CalculateDerivativesWithin(columns, true, limit, over)
                 : FPattern.CalculateWithin(limit, over)) != zeNone ||
        over)
      return std::numeric_limits<double>::infinity();
    const double s = FPattern.WeightedSum();
    if (!inRange && leavesRange()) {
      ++FBoundRejections;
      return std::numeric_limits<double>::infinity();
    }
    return std::isfinite(s) ? s : std::numeric_limits<double>::infinity();
  };

  if (FModel.Strategy == 0) FLambda = 0;
  else if (FModel.Strategy == 1) FLambda = std::max(0.0, double(FModel.Marquardt));
  else if (FLambda <= 0) FLambda = FModel.Marquardt > 0 ? FModel.Marquardt : 1e-3;

  std::vector<double> shifts;
  double after = std::numeric_limits<double>::infinity();
  bool accepted = false;
  double lambda = FLambda;
  for (int attempt = 0; attempt < 10 && !accepted; ++attempt) {
    if (attempt > 0) lambda = std::max(lambda * 10.0, 1e-3);
    if (!solve(lambda, shifts)) continue;
    after = trial(shifts, lambda);
    accepted = after <= acceptable;
  }
  if (accepted) {
    FAcceptedTrials[0] = FAcceptedTrials[1];
    FAcceptedTrials[1] = trials;
  }
  FLastRejected = accepted ? trials - 1 : trials;
  FPattern.KeepAtomSums(true);
  FTrials = trials;
  if (progress) progress(95);

  // Standard errors sigma_j = sqrt((A^-1)_jj S / (N - P)), S the weighted sum
  // of squares, N observations and P variables: ordinary least squares.
  const double freedom = double(m) - n;
  std::vector<double> esd(n);
  if (!accepted) {
    // No step lowers the sum: at the minimum when the best shifts are tiny.
    Restore(saved);
    FPattern.Calculate();
    FSumAfter = FSumBefore;
    std::vector<double> full;
    if (!solve(0, full)) return zeUnstable;
    bool tiny = true;
    for (int i = 0; i < n; ++i) {
      esd[i] = scale[i] * std::sqrt(std::max(0.0, inverse[i]) * FSumBefore / freedom);
      tiny = tiny && std::fabs(full[i]) <= std::max(FModel.EPS, 0.01f) * esd[i];
    }
    // Against a bound the shifts that lower the sum hold more peaks at it:
    // a minimum within the peaks' ranges, which the listing says.
    if (!tiny && FBoundRejections == 0) {
      FProblem = "no shift lowers the weighted sum of squares";
      return zeUnstable;
    }
    for (int i = 0; i < n; ++i) {
      if (heldVariable[i]) esd[i] = 0;
      FVariables[i].Esd = esd[i];
      FVariables[i].LastShift = 0;
    }
    converged = true;
    FPattern.UpdateWeights();
    if (progress) progress(100);
    return zeNone;
  }

  shifts = applied;
  FSumAfter = after;
  if (derived) {
    FReady = true;
    FReadyAt = Save();
    FReadyGeneration = FPattern.Generation();
  }
  if (FModel.Strategy == 2) FLambda = std::max(lambda / 10.0, 1e-6);
  double worst = 0;
  for (int i = 0; i < n; ++i) {
    esd[i] = heldVariable[i] ? 0.0 : scale[i] * std::sqrt(std::max(0.0, inverse[i]) * after / freedom);
    if (!std::isfinite(esd[i])) return zeUnstable;
    FVariables[i].Esd = esd[i];
    FVariables[i].LastShift = shifts[i];
    if (esd[i] > 0) worst = std::max(worst, std::fabs(shifts[i]) / esd[i]);
  }
  for (const TVariable& v : FVariables)
    for (const TMember& mem : v.Members)
      if (!std::isfinite(*mem.Value)) {
        Restore(saved);
        FPattern.Calculate();
        FProblem = v.Name;
        return zeUnstable;
      }
  // Shifts small against their standard errors say nothing while the sum
  // still falls: far from the minimum the errors are inflated by the misfit
  // itself. Converged also needs the sum to have stopped falling.
  converged = worst < FModel.EPS && FSumBefore - after <= MaterialDrop * FSumBefore;
  FPattern.UpdateWeights();
  if (progress) progress(100);
  return zeNone;
}

bool TRefinement::AgainstBound() const {
  return FPattern.HeldPeaks().Count() > 0 || FBoundRejections > 0 || FBoundCuts > 0 || !FHeldVariables.empty();
}

// Linear least squares in the scales alone (the peaks are linear in each
// scale), their columns from one difference each.
int TRefinement::SolveScales() {
  auto isScale = [this](const TMember& m) {
    if (m.P == ScatterPhase || m.A != 0) return false;
    if (m.H == 0 && m.P > 0 && m.T == ppScale) return FModel.Phase(m.P)->CalcMethod == 0;  // Le Bail scales are free
    return m.H > 0 && m.P == 0 && m.T == hpScale;
  };
  std::vector<int> linear;
  for (std::size_t j = 0; j < FVariables.size(); ++j)
    if (std::all_of(FVariables[j].Members.begin(), FVariables[j].Members.end(), isScale))
      linear.push_back(static_cast<int>(j));
  if (linear.empty()) return zeNone;
  if (int e = FPattern.Calculate(); e != zeNone) return e;
  const double before = FPattern.WeightedSum();
  const std::vector<float> saved = Save();
  const int hc = FPattern.HistogramCount();
  std::vector<std::vector<double>> base(static_cast<std::size_t>(hc));
  for (int h = 1; h <= hc; ++h) base[h - 1] = FPattern.Data(h).Calculated;

  // Each column: the change of the pattern per unit of the variable, exact
  // for a linear parameter whatever the step.
  const int n = static_cast<int>(linear.size());
  std::vector<std::vector<std::vector<double>>> columns(static_cast<std::size_t>(n));
  for (int j = 0; j < n; ++j) {
    TVariable& v = FVariables[static_cast<std::size_t>(linear[j])];
    const TMember& first = v.Members.front();
    const double step = std::max(std::fabs(double(*first.Value)), 1e-6) / std::max(std::fabs(first.Multiplier), 1e-12);
    for (TMember& mem : v.Members) *mem.Value = static_cast<float>(*mem.Value + mem.Multiplier * step);
    const int error = FPattern.Calculate();
    Restore(saved);
    if (error != zeNone) {
      FPattern.Calculate();
      return zeNone;  // the cycles will meet the same problem and name it
    }
    columns[j].resize(static_cast<std::size_t>(hc));
    for (int h = 1; h <= hc; ++h) {
      std::vector<double>& c = columns[j][h - 1];
      c = FPattern.Data(h).Calculated;
      for (std::size_t i = 0; i < c.size(); ++i) c[i] = (c[i] - base[h - 1][i]) / step;
    }
  }
  std::vector<double> a(static_cast<std::size_t>(n) * n, 0.0), g(n, 0.0);
  for (int h = 1; h <= hc; ++h) {
    const THistogramData& d = FPattern.Data(h);
    const double weighting = FModel.Histogram(h)->Weighting > 0 ? FModel.Histogram(h)->Weighting : 1.0;
    for (std::size_t i = 0; i < d.X.size() && i < d.Weight.size(); ++i) {
      if (!d.Used[i] || !(d.Weight[i] > 0)) continue;
      const double w = weighting * d.Weight[i], r = d.Observed[i] - base[h - 1][i];
      for (int j = 0; j < n; ++j) {
        const double cj = columns[j][h - 1][i];
        g[j] += w * cj * r;
        for (int k = 0; k <= j; ++k) a[j * n + k] += w * cj * columns[k][h - 1][i];
      }
    }
  }
  for (int j = 0; j < n; ++j)
    for (int k = 0; k < j; ++k) a[k * n + j] = a[j * n + k];
  FPattern.Calculate();
  if (!SolveSymmetric(a, g, n)) return zeNone;  // scales that cannot be told apart: left to the cycles
  for (int j = 0; j < n; ++j)
    for (TMember& mem : FVariables[static_cast<std::size_t>(linear[j])].Members) {
      const double next = *mem.Value + mem.Multiplier * g[j];
      if (!std::isfinite(next) || !(next > 0)) {
        Restore(saved);
        return zeNone;
      }
      *mem.Value = static_cast<float>(next);
    }
  if (FPattern.Calculate() != zeNone || !(FPattern.WeightedSum() < before)) {
    Restore(saved);
    FPattern.Calculate();
    return zeNone;
  }
  FPattern.UpdateWeights();
  return zeNone;
}

// The correlation r_ij = (A^-1)_ij / sqrt((A^-1)_ii (A^-1)_jj).
const std::vector<double>& TRefinement::Correlation() const {
  const std::size_t n = FVariables.size();
  if (FCorrelation.empty() && n > 0 && FInverseFactor.size() == n * n) {
    std::vector<double> inverse;
    ProductOfInverseFactor(FInverseFactor, static_cast<int>(n), inverse);
    FCorrelation.assign(n * n, 0.0);
    for (std::size_t i = 0; i < n; ++i)
      for (std::size_t j = 0; j < n; ++j)
        FCorrelation[i * n + j] = inverse[i * n + j] / std::sqrt(inverse[i * n + i] * inverse[j * n + j]);
  }
  return FCorrelation;
}

bool TRefinement::AddressEsd(TParamAddress address, double& esd) const {
  for (const TVariable& v : FVariables)
    for (const TMember& m : v.Members)
      if (m.Address == address) {
        esd = std::fabs(m.Multiplier) * v.Esd;
        return true;
      }
  esd = 0;
  return false;
}

const TVariable* TRefinement::VariableByNumber(int number) const {
  for (const TVariable& v : FVariables)
    if (v.Number == number) return &v;
  return nullptr;
}
