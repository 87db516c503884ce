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

}  // namespace

// Column by column: L_ij = (A_ij - L_i[0, j) . L_j[0, j)) / L_jj, both rows
// in memory order, four rows i against row j at a time.
[[gnu::target_clones("arch=x86-64-v3", "default")]] bool CholeskyFactor(std::vector<double>& matrix, int size) {
  const std::size_t n = static_cast<std::size_t>(size);
  double* a = matrix.data();
  for (std::size_t j = 0; j < n; ++j) {
    double* lj = a + j * n;
    double d = lj[j] - Dot(lj, lj, j);
    if (!(d > 1e-14)) return false;
    d = std::sqrt(d);
    lj[j] = d;
    const double per = 1.0 / d;
    std::size_t i = j + 1;
    for (; i + 4 <= n; i += 4) {
      double* r0 = a + i * n;
      double* r1 = r0 + n;
      double* r2 = r1 + n;
      double* r3 = r2 + n;
      double s[4];
      Dot4(r0, r1, r2, r3, lj, j, s);
      r0[j] = (r0[j] - s[0]) * per;
      r1[j] = (r1[j] - s[1]) * per;
      r2[j] = (r2[j] - s[2]) * per;
      r3[j] = (r3[j] - s[3]) * per;
    }
    for (; i < n; ++i) {
      double* r = a + i * n;
      r[j] = (r[j] - Dot(r, lj, j)) * per;
    }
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

// T = L^-T row by row: row c of T is column c of L^-1, which L x = e_c
// gives by forward substitution from x_c on. Four rows of T at a time: each
// of their values waits on the ones before it, so the four sums of one r
// keep the adder busy while they share the loads of L_r.
[[gnu::target_clones("arch=x86-64-v3", "default")]] void InverseOfFactor(const std::vector<double>& matrix, int size,
                                                                      std::vector<double>& t) {
  const std::size_t n = static_cast<std::size_t>(size);
  const double* a = matrix.data();
  t.assign(n * n, 0.0);
  std::size_t c0 = 0;
  for (; c0 + 4 <= n; c0 += 4) {
    double* tc[4];
    for (std::size_t q = 0; q < 4; ++q) {
      tc[q] = t.data() + (c0 + q) * n;
      tc[q][c0 + q] = 1.0 / a[(c0 + q) * n + c0 + q];
    }
    // Inside the four: row q of T starts at c0 + q (0 before it).
    for (std::size_t r = c0 + 1; r < c0 + 4; ++r) {
      const double* l = a + r * n;
      for (std::size_t q = 0; c0 + q < r; ++q) tc[q][r] = -Dot(l + c0, tc[q] + c0, r - c0) / l[r];
    }
    for (std::size_t r = c0 + 4; r < n; ++r) {
      const double* l = a + r * n;
      double s[4];
      Dot4(tc[0] + c0, tc[1] + c0, tc[2] + c0, tc[3] + c0, l + c0, r - c0, s);
      const double per = -1.0 / l[r];
      for (std::size_t q = 0; q < 4; ++q) tc[q][r] = s[q] * per;
    }
  }
  for (std::size_t c = c0; c < n; ++c) {
    double* tc = t.data() + c * n;
    tc[c] = 1.0 / a[c * n + c];
    for (std::size_t r = c + 1; r < n; ++r) {
      const double* l = a + r * n;
      tc[r] = -Dot(l + c, tc + c, r - c) / l[r];
    }
  }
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
