// Cholesky factor A = L L^T, solves and inverses of the normal matrix
// (the textbook algorithm, laid out for the cache and four-wide sums).
#include "core/cholesky.h"

#include <cmath>
#include <cstddef>

#include "core/vector4.h"

namespace {

// sum x[k] y[k] over n terms: two fours of sums in flight, so the adds of
// one do not wait on the other's.
[[gnu::always_inline]] inline double Dot(const double* x, const double* y, std::size_t n) {
  TV4 s0 = {}, s1 = {};
  std::size_t k = 0;
  for (; k + 8 <= n; k += 8) {
    s0 += Load4(x + k) * Load4(y + k);
    s1 += Load4(x + k + 4) * Load4(y + k + 4);
  }
  if (k + 4 <= n) {
    s0 += Load4(x + k) * Load4(y + k);
    k += 4;
  }
  double t = Sum4(s0 + s1);
  for (; k < n; ++k) t += x[k] * y[k];
  return t;
}

// The four sums x_l . y over n terms, each load of y serving all four.
[[gnu::always_inline]] inline void Dot4(const double* x0, const double* x1, const double* x2, const double* x3,
                                        const double* y, std::size_t n, double out[4]) {
  TV4 s0 = {}, s1 = {}, s2 = {}, s3 = {};
  std::size_t k = 0;
  for (; k + 4 <= n; k += 4) {
    const TV4 v = Load4(y + k);
    s0 += Load4(x0 + k) * v;
    s1 += Load4(x1 + k) * v;
    s2 += Load4(x2 + k) * v;
    s3 += Load4(x3 + k) * v;
  }
  out[0] = Sum4(s0);
  out[1] = Sum4(s1);
  out[2] = Sum4(s2);
  out[3] = Sum4(s3);
  for (; k < n; ++k) {
    out[0] += x0[k] * y[k];
    out[1] += x1[k] * y[k];
    out[2] += x2[k] * y[k];
    out[3] += x3[k] * y[k];
  }
}

// The end of Dot4x2: the sums of the fours it took (the terms before k)
// and the rest term by term.
[[gnu::always_inline]] inline void FinishDot4x2(const double* x0, const double* x1, const double* x2, const double* x3,
                                                const double* y, const double* z, std::size_t k, std::size_t n, TV4 s0,
                                                TV4 s1, TV4 s2, TV4 s3, TV4 t0, TV4 t1, TV4 t2, TV4 t3, double s[4],
                                                double t[4]) {
  s[0] = Sum4(s0);
  s[1] = Sum4(s1);
  s[2] = Sum4(s2);
  s[3] = Sum4(s3);
  t[0] = Sum4(t0);
  t[1] = Sum4(t1);
  t[2] = Sum4(t2);
  t[3] = Sum4(t3);
  const double* x[4] = {x0, x1, x2, x3};
  for (; k < n; ++k)
    for (std::size_t q = 0; q < 4; ++q) {
      s[q] += x[q][k] * y[k];
      t[q] += x[q][k] * z[k];
    }
}

// The eight sums x_l . y and x_l . z over n terms: each load of x_l serves
// two sums.
[[gnu::always_inline]] inline void Dot4x2(const double* x0, const double* x1, const double* x2, const double* x3,
                                          const double* y, const double* z, std::size_t n, double s[4], double t[4]) {
  TV4 s0 = {}, s1 = {}, s2 = {}, s3 = {}, t0 = {}, t1 = {}, t2 = {}, t3 = {};
  std::size_t k = 0;
  for (; k + 4 <= n; k += 4) {
    const TV4 v = Load4(y + k), w = Load4(z + k);
    const TV4 a0 = Load4(x0 + k), a1 = Load4(x1 + k), a2 = Load4(x2 + k), a3 = Load4(x3 + k);
    s0 += a0 * v;
    t0 += a0 * w;
    s1 += a1 * v;
    t1 += a1 * w;
    s2 += a2 * v;
    t2 += a2 * w;
    s3 += a3 * v;
    t3 += a3 * w;
  }
  FinishDot4x2(x0, x1, x2, x3, y, z, k, n, s0, s1, s2, s3, t0, t1, t2, t3, s, t);
}

}  // namespace

// Two columns at a time: L_ij = (A_ij - L_i[0, j) . L_j[0, j)) / L_jj, both
// rows in memory order, four rows i against rows j and j + 1, so each load
// of row i serves both; column j + 1 then takes its term k = j on its own.
[[gnu::target_clones("arch=x86-64-v3", "default")]] bool CholeskyFactor(std::vector<double>& matrix, int size) {
  const std::size_t n = static_cast<std::size_t>(size);
  double* a = matrix.data();
  std::size_t j = 0;
  for (; j + 2 <= n; j += 2) {
    double* lj = a + j * n;
    double* lk = lj + n;  // row j + 1
    double d = lj[j] - Dot(lj, lj, j);
    if (!(d > 1e-14)) return false;
    d = std::sqrt(d);
    lj[j] = d;
    const double per = 1.0 / d;
    lk[j] = (lk[j] - Dot(lk, lj, j)) * per;
    double e = lk[j + 1] - Dot(lk, lk, j + 1);
    if (!(e > 1e-14)) return false;
    e = std::sqrt(e);
    lk[j + 1] = e;
    const double perNext = 1.0 / e, below = lk[j];
    std::size_t i = j + 2;
    for (; i + 4 <= n; i += 4) {
      double* r[4] = {a + i * n, a + (i + 1) * n, a + (i + 2) * n, a + (i + 3) * n};
      double s[4], t[4];
      Dot4x2(r[0], r[1], r[2], r[3], lj, lk, j, s, t);
      for (std::size_t q = 0; q < 4; ++q) {
        r[q][j] = (r[q][j] - s[q]) * per;
        r[q][j + 1] = (r[q][j + 1] - t[q] - r[q][j] * below) * perNext;
      }
    }
    for (; i < n; ++i) {
      double* r = a + i * n;
      r[j] = (r[j] - Dot(r, lj, j)) * per;
      r[j + 1] = (r[j + 1] - Dot(r, lk, j) - r[j] * below) * perNext;
    }
  }
  if (j < n) {  // the last column of an odd size: its diagonal alone
    double* lj = a + j * n;
    const double d = lj[j] - Dot(lj, lj, j);
    if (!(d > 1e-14)) return false;
    lj[j] = std::sqrt(d);
  }
  return true;
}

void CholeskySolve(const std::vector<double>& matrix, double* b, int size) {
  const std::size_t n = static_cast<std::size_t>(size);
  const double* a = matrix.data();
  // L y = b by rows; L^T x = y by the columns of L^T, which are L's rows.
  for (std::size_t i = 0; i < n; ++i) b[i] = (b[i] - Dot(a + i * n, b, i)) / a[i * n + i];
  for (std::size_t i = n; i-- > 0;) {
    const double* l = a + i * n;
    b[i] /= l[i];
    const double x = b[i];
    for (std::size_t k = 0; k < i; ++k) b[k] -= l[k] * x;
  }
}

namespace {

// T = L^-T row by row: row c of T is column c of L^-1, which L x = e_c
// gives by forward substitution from x_c on. Four rows of T at a time: each
// of their values waits on the ones before it, so the four sums of one r
// keep the adder busy while they share the loads of L_r.

// Rows c0 .. c0 + 3 of T up to c0 + 3: the diagonal, and inside the four
// (row q of T starts at c0 + q, 0 before it).
[[gnu::always_inline]] inline void StartFour(const double* a, std::size_t n, double* t, std::size_t c0, double* tc[4]) {
  for (std::size_t q = 0; q < 4; ++q) {
    tc[q] = t + (c0 + q) * n;
    tc[q][c0 + q] = 1.0 / a[(c0 + q) * n + c0 + q];
  }
  for (std::size_t r = c0 + 1; r < c0 + 4; ++r) {
    const double* l = a + r * n;
    for (std::size_t q = 0; c0 + q < r; ++q) tc[q][r] = -Dot(l + c0, tc[q] + c0, r - c0) / l[r];
  }
}

// Values r and r + 1 of a four of rows from their sums over L_r (s) and
// L_r+1 (u): row r + 1 takes its term at r on its own.
[[gnu::always_inline]] inline void FinishPair(const double* l, const double* m, std::size_t r, double* const tc[4],
                                              const double s[4], const double u[4]) {
  const double per = -1.0 / l[r], perNext = -1.0 / m[r + 1];
  for (std::size_t q = 0; q < 4; ++q) {
    tc[q][r] = s[q] * per;
    tc[q][r + 1] = (u[q] + m[r] * tc[q][r]) * perNext;
  }
}

// Values from..(end - 1) of the four of rows at c0: two rows of L at a
// time, each load of T serving both, and the last alone.
[[gnu::always_inline]] inline void FourRows(const double* a, std::size_t n, std::size_t c0, double* const tc[4],
                                            std::size_t from, std::size_t end) {
  std::size_t r = from;
  for (; r + 2 <= end; r += 2) {
    const double* l = a + r * n;
    const double* m = l + n;
    double s[4], u[4];
    Dot4x2(tc[0] + c0, tc[1] + c0, tc[2] + c0, tc[3] + c0, l + c0, m + c0, r - c0, s, u);
    FinishPair(l, m, r, tc, s, u);
  }
  for (; r < end; ++r) {
    const double* l = a + r * n;
    double s[4];
    Dot4(tc[0] + c0, tc[1] + c0, tc[2] + c0, tc[3] + c0, l + c0, r - c0, s);
    const double per = -1.0 / l[r];
    for (std::size_t q = 0; q < 4; ++q) tc[q][r] = s[q] * per;
  }
}

// The rows of T from c0 on one at a time.
[[gnu::always_inline]] inline void SingleRows(const double* a, std::size_t n, double* t, std::size_t c0) {
  for (std::size_t c = c0; c < n; ++c) {
    double* tc = t + c * n;
    tc[c] = 1.0 / a[c * n + c];
    for (std::size_t r = c + 1; r < n; ++r) {
      const double* l = a + r * n;
      tc[r] = -Dot(l + c, tc + c, r - c) / l[r];
    }
  }
}

[[gnu::target_clones("arch=x86-64-v3", "default")]] void InverseOfFactorByFours(const double* a, std::size_t n,
                                                                                double* t) {
  std::size_t c0 = 0;
  for (; c0 + 4 <= n; c0 += 4) {
    double* tc[4];
    StartFour(a, n, t, c0, tc);
    FourRows(a, n, c0, tc, c0 + 4, n);
  }
  SingleRows(a, n, t, c0);
}

// The same with 32 vector registers: two fours of rows of T against two
// rows of L, 16 sums in registers, so each load of L (the rows that stream
// from the second-level cache) serves eight sums where it served four. The
// second four's sums start four terms later; each takes its terms in the
// same order as by fours.
[[gnu::target("arch=x86-64-v4")]] void InverseOfFactorByEights(const double* a, std::size_t n, double* t) {
  std::size_t c0 = 0;
  for (; c0 + 8 <= n; c0 += 8) {
    const std::size_t d0 = c0 + 4;
    double *tc[4], *td[4];
    StartFour(a, n, t, c0, tc);
    FourRows(a, n, c0, tc, d0, c0 + 8);
    StartFour(a, n, t, d0, td);
    std::size_t r = c0 + 8;
    for (; r + 2 <= n; r += 2) {
      const double* l = a + r * n;
      const double* m = l + n;
      TV4 s0 = {}, s1 = {}, s2 = {}, s3 = {}, u0 = {}, u1 = {}, u2 = {}, u3 = {};
      TV4 e0 = {}, e1 = {}, e2 = {}, e3 = {}, f0 = {}, f1 = {}, f2 = {}, f3 = {};
      {
        const TV4 v = Load4(l + c0), w = Load4(m + c0);
        const TV4 x0 = Load4(tc[0] + c0), x1 = Load4(tc[1] + c0), x2 = Load4(tc[2] + c0), x3 = Load4(tc[3] + c0);
        s0 += x0 * v;
        u0 += x0 * w;
        s1 += x1 * v;
        u1 += x1 * w;
        s2 += x2 * v;
        u2 += x2 * w;
        s3 += x3 * v;
        u3 += x3 * w;
      }
      std::size_t k = d0;
      for (; k + 4 <= r; k += 4) {
        const TV4 v = Load4(l + k), w = Load4(m + k);
        const TV4 x0 = Load4(tc[0] + k), x1 = Load4(tc[1] + k), x2 = Load4(tc[2] + k), x3 = Load4(tc[3] + k);
        s0 += x0 * v;
        u0 += x0 * w;
        s1 += x1 * v;
        u1 += x1 * w;
        s2 += x2 * v;
        u2 += x2 * w;
        s3 += x3 * v;
        u3 += x3 * w;
        const TV4 y0 = Load4(td[0] + k), y1 = Load4(td[1] + k), y2 = Load4(td[2] + k), y3 = Load4(td[3] + k);
        e0 += y0 * v;
        f0 += y0 * w;
        e1 += y1 * v;
        f1 += y1 * w;
        e2 += y2 * v;
        f2 += y2 * w;
        e3 += y3 * v;
        f3 += y3 * w;
      }
      double s[4], u[4];
      FinishDot4x2(tc[0] + c0, tc[1] + c0, tc[2] + c0, tc[3] + c0, l + c0, m + c0, k - c0, r - c0, s0, s1, s2, s3, u0,
                   u1, u2, u3, s, u);
      FinishPair(l, m, r, tc, s, u);
      FinishDot4x2(td[0] + d0, td[1] + d0, td[2] + d0, td[3] + d0, l + d0, m + d0, k - d0, r - d0, e0, e1, e2, e3, f0,
                   f1, f2, f3, s, u);
      FinishPair(l, m, r, td, s, u);
    }
    FourRows(a, n, c0, tc, r, n);
    FourRows(a, n, d0, td, r, n);
  }
  for (; c0 + 4 <= n; c0 += 4) {
    double* tc[4];
    StartFour(a, n, t, c0, tc);
    FourRows(a, n, c0, tc, c0 + 4, n);
  }
  SingleRows(a, n, t, c0);
}

}  // namespace

bool& WideKernels() {
  static bool wide = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl") &&
                     __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512dq") &&
                     __builtin_cpu_supports("avx512cd");
  return wide;
}

void InverseOfFactor(const std::vector<double>& matrix, int size, std::vector<double>& t) {
  const std::size_t n = static_cast<std::size_t>(size);
  // Every value from the diagonal on is written and those before it stay 0,
  // so a T of this size kept from the last cycle is not cleared again.
  if (t.size() != n * n) t.assign(n * n, 0.0);
  if (WideKernels()) InverseOfFactorByEights(matrix.data(), n, t.data());
  else InverseOfFactorByFours(matrix.data(), n, t.data());
}

// (A^-1)_ij = T_i . T_j over k >= max(i, j), rows in memory order, four j
// against one i.
[[gnu::target_clones("arch=x86-64-v3", "default")]] void ProductOfInverseFactor(const std::vector<double>& t, int size,
                                                                                std::vector<double>& inverse) {
  const std::size_t n = static_cast<std::size_t>(size);
  inverse.assign(n * n, 0.0);
  double* v = inverse.data();
  for (std::size_t i = 0; i < n; ++i) {
    const double* ti = t.data() + i * n;
    // j <= i: the sums start at i.
    std::size_t j = 0;
    for (; j + 4 <= i + 1; j += 4) {
      double s[4];
      Dot4(t.data() + j * n + i, t.data() + (j + 1) * n + i, t.data() + (j + 2) * n + i, t.data() + (j + 3) * n + i,
           ti + i, n - i, s);
      for (std::size_t l = 0; l < 4; ++l) v[i * n + j + l] = v[(j + l) * n + i] = s[l];
    }
    for (; j <= i; ++j) v[i * n + j] = v[j * n + i] = Dot(t.data() + j * n + i, ti + i, n - i);
  }
}

void DiagonalOfInverse(const std::vector<double>& t, int size, std::vector<double>& diagonal) {
  const std::size_t n = static_cast<std::size_t>(size);
  diagonal.resize(n);
  for (std::size_t i = 0; i < n; ++i) diagonal[i] = Dot(t.data() + i * n + i, t.data() + i * n + i, n - i);
}

void InverseFromFactor(const std::vector<double>& l, int n, std::vector<double>& inverse) {
  std::vector<double> t;
  InverseOfFactor(l, n, t);
  ProductOfInverseFactor(t, n, inverse);
}
