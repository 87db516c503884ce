// The normal equations of a pattern's derivatives: the columns held point
// by point summed in blocks of points, those held as reflection profiles
// from the profiles' sums and overlaps (where many profiles meet, from the
// points summed point by point: core/profilesums.h).
#include "core/normalequations.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <unistd.h>
#include <vector>

#include "core/cholesky.h"
#include "core/pattern.h"
#include "core/profilesums.h"
#include "core/refinement.h"
#include "core/runscratch.h"
#include "core/vector4.h"
#include "model/rietclass.h"

namespace {

// A row's four a times four columns' fours v0 .. v3, added to the row's
// sums s0 .. s3 (kept in registers by the caller).
[[gnu::always_inline]] inline void AddRowProducts(TV4 a, TV4 v0, TV4 v1, TV4 v2, TV4 v3, TV4& s0, TV4& s1, TV4& s2,
                                                  TV4& s3) {
  s0 += a * v0;
  s1 += a * v1;
  s2 += a * v2;
  s3 += a * v3;
}

// The points a block of the sums takes: every sum is made a block at a
// time, its terms within a block in fours and those fours in order, then
// added to the sum of the blocks before. The block never changes with the
// processor or its caches, so neither do the sums' bits.
constexpr std::size_t Block = 512;
// The values of a block a row or a pair of columns takes in the scratch:
// a line more than the block, so that the rows a step reads do not all fall
// on the same sets of the first-level cache (4 KB apart, they would).
constexpr std::size_t Stride = Block + 8;

// The second-level cache in bytes as the system tells it, else a size most
// processors have at least.
std::size_t SecondLevelCache() {
  const long told = ::sysconf(_SC_LEVEL2_CACHE_SIZE);
  return told > 0 ? static_cast<std::size_t>(told) : std::size_t(1) << 20;
}

// Where row j's values of a block lie in the scratch: one after another
// (Stride a row), or in pairs of rows, each four of a row beside the same
// four of the other (2 Stride a pair), as the wide kernel loads them.
struct TRowLayout {
  bool Paired;
  std::size_t Start(std::size_t j) const { return Paired ? j / 2 * 2 * Stride + j % 2 * 4 : j * Stride; }
  std::size_t Four(std::size_t q) const { return Paired ? q * 8 : q * 4; }
  // Value i of a row from its start: a four's values lie together.
  std::size_t At(std::size_t i) const { return Four(i / 4) + i % 4; }
};

// The weighted values c_j w of a block of points (the rows, laid out as
// told), and each column's sum with the residuals added to g[j]. The next
// column's block is asked for a line at a time meanwhile: a block is a page
// or two, too short for the processor to find the stream itself, so each
// column would otherwise wait on memory from its start.
[[gnu::always_inline]] inline void WeighBlock(const double* const* cols, std::size_t n, std::size_t start,
                                              std::size_t count, const double* w, const double* r, TRowLayout layout,
                                              double* weighted, double* g) {
  const std::size_t vec = count & ~std::size_t(3);
  for (std::size_t j = 0; j < n; ++j) {
    const double* c = cols[j] + start;
    double* wc = weighted + layout.Start(j);
    const double* next = j + 1 < n ? cols[j + 1] + start : nullptr;
    TV4 sum = {};
    std::size_t i = 0;
    if (next)
      for (; i + 8 <= vec; i += 8) {
        __builtin_prefetch(next + i);
        TV4 v = Load4(w + start + i) * Load4(c + i);
        Store4(wc + layout.Four(i / 4), v);
        sum += v * Load4(r + start + i);
        v = Load4(w + start + i + 4) * Load4(c + i + 4);
        Store4(wc + layout.Four(i / 4 + 1), v);
        sum += v * Load4(r + start + i + 4);
      }
    for (; i < vec; i += 4) {
      const TV4 v = Load4(w + start + i) * Load4(c + i);
      Store4(wc + layout.Four(i / 4), v);
      sum += v * Load4(r + start + i);
    }
    double total = Sum4(sum);
    for (std::size_t i = vec; i < count; ++i) {
      const double v = w[start + i] * c[i];
      wc[layout.At(i)] = v;
      total += v * r[start + i];
    }
    g[j] += total;
  }
}

// The same for each kind of kernel, each compiled for the processors that
// run it: what the four-wide kernels run is what a processor without
// AVX-512 runs, also on one with it (as tests and benchmarks take them).
[[gnu::target("arch=x86-64-v4")]] void WeighBlockWide(const double* const* cols, std::size_t n, std::size_t start,
                                                      std::size_t count, const double* w, const double* r,
                                                      TRowLayout layout, double* weighted, double* g) {
  WeighBlock(cols, n, start, count, w, r, layout, weighted, g);
}
[[gnu::target_clones("arch=x86-64-v3", "default")]] void WeighBlockByFours(const double* const* cols, std::size_t n,
                                                                           std::size_t start, std::size_t count,
                                                                           const double* w, const double* r,
                                                                           TRowLayout layout, double* weighted,
                                                                           double* g) {
  WeighBlock(cols, n, start, count, w, r, layout, weighted, g);
}

// One block of the sums: the rows (weighted) against the columns, a panel
// of columns at a time that stays in the second-level cache while every row
// passes it. What both kernels share.
struct TBlockSums {
  const double* const* Cols;
  std::size_t N, Points, Start, Count, Vec, Panel;
  const std::size_t *Lo, *Hi;
  const double *Weighted, *Zero;
  double* A;
  TRowLayout Layout;

  const double* Row(std::size_t j) const { return j < N ? Weighted + Layout.Start(j) : Zero; }
  const double* Column(std::size_t k) const { return k < N ? Cols[k] + Start : Zero; }
  // The fours of the block (from, to) where rows j .. j + rows - 1 and
  // columns k .. k + columns - 1 are not all 0. Called, not inlined: a
  // constant of its loops would hold a vector register through the kernels.
  [[gnu::noinline]] void Meet(std::size_t j, std::size_t rows, std::size_t k, std::size_t columns, std::size_t& i0,
                              std::size_t& i1) const {
    std::size_t rowLo = Points, rowHi = 0, colLo = Points, colHi = 0;
    for (std::size_t l = j; l < j + rows && l < N; ++l) {
      rowLo = std::min(rowLo, Lo[l]);
      rowHi = std::max(rowHi, Hi[l]);
    }
    for (std::size_t l = k; l < k + columns && l < N; ++l) {
      colLo = std::min(colLo, Lo[l]);
      colHi = std::max(colHi, Hi[l]);
    }
    const std::size_t from = std::max(rowLo, colLo), to = std::min(rowHi, colHi);
    i0 = from > Start ? std::min(Vec, (from - Start) & ~std::size_t(3)) : 0;
    i1 = to > Start ? std::min(Vec, (to - Start + 3) & ~std::size_t(3)) : 0;
  }
  // The sum of row j and column k over the block from the fours' sums: the
  // points past the last four one by one, then added to a.
  void Add(std::size_t j, std::size_t k, TV4 fours) const {
    if (j >= N || k >= N) return;
    double t = Sum4(fours);
    const double *wr = Row(j), *c = Column(k);
    for (std::size_t i = Vec; i < Count; ++i) t += wr[Layout.At(i)] * c[i];
    A[j * N + k] += t;
  }
};

// A row's sums against three columns (s0 .. s2, their fours) added to its
// places in A: each sum's four lanes added as Sum4 adds them, the three at
// once.
[[gnu::always_inline]] inline void AddRowOfThree(const TBlockSums& b, std::size_t j, std::size_t k, std::size_t columns,
                                                 TV4 s0, TV4 s1, TV4 s2) {
  if (b.Count != b.Vec || columns < 3 || j >= b.N) {
    const TV4 s[3] = {s0, s1, s2};
    for (std::size_t l = 0; l < columns; ++l) b.Add(j, k + l, s[l]);
    return;
  }
  // (s0 lanes 0 + 1, s1's, s0 lanes 2 + 3, s1's), the same of s2 twice;
  // then the halves added: each sum's (x0 + x1) + (x2 + x3).
  const TV4 x = __builtin_shufflevector(s0, s1, 0, 4, 2, 6) + __builtin_shufflevector(s0, s1, 1, 5, 3, 7);
  const TV4 y = __builtin_shufflevector(s2, s2, 0, 4, 2, 6) + __builtin_shufflevector(s2, s2, 1, 5, 3, 7);
  const TV4 t = __builtin_shufflevector(x, y, 0, 1, 4, 5) + __builtin_shufflevector(x, y, 2, 3, 6, 7);
  double* out = b.A + j * b.N + k;
  out[0] += t[0];
  out[1] += t[1];
  out[2] += t[2];
}

// Four rows against three columns: twelve sums, the three columns' fours
// and one row's four at a time fill the 16 vector registers of a processor
// without AVX-512 exactly, so no sum goes to memory (three rows against four
// columns, 19 registers, sent four sums to memory and back every step and
// ran at under half the multiply-adds' speed). Seven loads for twelve
// multiply-adds; the rows stay in the first-level cache while the panel's
// columns pass them.
[[gnu::target_clones("arch=x86-64-v3", "default")]] void BlockSumsByFours(const TBlockSums& b) {
  for (std::size_t k0 = 0; k0 < b.N; k0 += b.Panel) {
    const std::size_t k1 = std::min(b.N, k0 + b.Panel);
    for (std::size_t j = k0 / 4 * 4; j < b.N; j += 4) {
      const double *w0 = b.Row(j), *w1 = b.Row(j + 1), *w2 = b.Row(j + 2), *w3 = b.Row(j + 3);
      for (std::size_t k = k0; k < j + 4 && k < k1; k += 3) {
        const std::size_t columns = std::min<std::size_t>(3, k1 - k);
        std::size_t i0 = 0, i1 = 0;
        b.Meet(j, 4, k, columns, i0, i1);
        const double* c0 = b.Column(k);
        const double* c1 = columns > 1 ? b.Column(k + 1) : b.Zero;
        const double* c2 = columns > 2 ? b.Column(k + 2) : b.Zero;
        // Written out: kept in arrays, the sums go to memory every step.
        TV4 s00 = {}, s01 = {}, s02 = {}, s10 = {}, s11 = {}, s12 = {};
        TV4 s20 = {}, s21 = {}, s22 = {}, s30 = {}, s31 = {}, s32 = {};
        // Unrolled: a count and a branch every four steps, not every step, leave the multiply-adds more room.
#pragma GCC unroll 4
        for (std::size_t i = i0; i < i1; i += 4) {
          const TV4 v0 = Load4(c0 + i), v1 = Load4(c1 + i), v2 = Load4(c2 + i);
          TV4 a = Load4(w0 + i);
          s00 += a * v0, s01 += a * v1, s02 += a * v2;
          a = Load4(w1 + i);
          s10 += a * v0, s11 += a * v1, s12 += a * v2;
          a = Load4(w2 + i);
          s20 += a * v0, s21 += a * v1, s22 += a * v2;
          a = Load4(w3 + i);
          s30 += a * v0, s31 += a * v1, s32 += a * v2;
        }
        AddRowOfThree(b, j, k, columns, s00, s01, s02);
        AddRowOfThree(b, j + 1, k, columns, s10, s11, s12);
        AddRowOfThree(b, j + 2, k, columns, s20, s21, s22);
        AddRowOfThree(b, j + 3, k, columns, s30, s31, s32);
      }
    }
  }
}

// Eight doubles: two fours side by side, each the four of another row.
using TV8 = double __attribute__((vector_size(64)));

// A four loaded into both halves of an eight, as one load (a shuffle of a
// four would take the port of half the multiply-adds).
[[gnu::target("arch=x86-64-v4"), gnu::always_inline]] inline TV8 BothHalves(const double* p) {
  return __builtin_ia32_broadcastf64x4_512(Load4(p), TV8{}, static_cast<unsigned char>(0xff));
}

[[gnu::target("arch=x86-64-v4"), gnu::always_inline]] inline TV8 Load8(const double* p) {
  TV8 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// A row pair's sums against up to six columns (an eight a column, the
// pair's rows in its halves) added to the pair's places in A.
[[gnu::target("arch=x86-64-v4"), gnu::always_inline]] inline void AddPairSums(const TBlockSums& b, std::size_t ra,
                                                                              std::size_t k, std::size_t columns,
                                                                              const TV8* v) {
  const std::size_t rb = ra + 1;
  if (b.Count != b.Vec || columns < 6 || rb >= b.N) {
    for (std::size_t l = 0; l < columns; ++l) {
      b.Add(ra, k + l, __builtin_shufflevector(v[l], v[l], 0, 1, 2, 3));
      b.Add(rb, k + l, __builtin_shufflevector(v[l], v[l], 4, 5, 6, 7));
    }
    return;
  }
  // Each half's (x0 + x1) + (x2 + x3) as Sum4 makes it, in every lane of
  // the half; then the six columns' sums side by side.
  TV8 h[6];
  for (std::size_t l = 0; l < 6; ++l) {
    const TV8 pairs = v[l] + __builtin_shufflevector(v[l], v[l], 1, 0, 3, 2, 5, 4, 7, 6);
    h[l] = pairs + __builtin_shufflevector(pairs, pairs, 2, 3, 0, 1, 6, 7, 4, 5);
  }
  const TV8 x = __builtin_shufflevector(h[0], h[1], 0, 9, 2, 3, 4, 13, 6, 7);
  const TV8 y = __builtin_shufflevector(h[2], h[3], 0, 1, 2, 11, 4, 5, 6, 15);
  const TV8 z = __builtin_shufflevector(x, y, 0, 1, 10, 11, 4, 5, 14, 15);
  const TV8 u = __builtin_shufflevector(h[4], h[5], 0, 9, 2, 3, 4, 13, 6, 7);
  double *outA = b.A + ra * b.N + k, *outB = b.A + rb * b.N + k;
  Store4(outA, Load4(outA) + __builtin_shufflevector(z, z, 0, 1, 2, 3));
  Store4(outB, Load4(outB) + __builtin_shufflevector(z, z, 4, 5, 6, 7));
  outA[4] += u[0], outA[5] += u[1];
  outB[4] += u[4], outB[5] += u[5];
}

// With 32 registers of eight: eight rows against six columns, each register
// a pair of rows' fours (the weighted rows are laid out so), each column's
// four loaded into both halves straight from the caller's columns; 24
// sums, ten loads for 24 multiply-adds of eight, and no copy of the
// columns. Each half takes its terms as a four of the narrow kernel does,
// so the sums are those to the bit.
[[gnu::target("arch=x86-64-v4")]] void BlockSumsByEights(const TBlockSums& b) {
  for (std::size_t k0 = 0; k0 < b.N; k0 += b.Panel) {
    const std::size_t k1 = std::min(b.N, k0 + b.Panel);
    for (std::size_t j = k0 / 8 * 8; j < b.N; j += 8) {
      const double *p0 = b.Row(j), *p1 = b.Row(j + 2), *p2 = b.Row(j + 4), *p3 = b.Row(j + 6);
      for (std::size_t k = k0; k < j + 8 && k < k1; k += 6) {
        const std::size_t columns = std::min<std::size_t>(6, k1 - k);
        std::size_t i0 = 0, i1 = 0;
        b.Meet(j, 8, k, columns, i0, i1);
        auto column = [&](std::size_t l) { return l < columns ? b.Column(k + l) : b.Zero; };
        const double *c0 = column(0), *c1 = column(1), *c2 = column(2), *c3 = column(3), *c4 = column(4),
                     *c5 = column(5);
        // Written out: kept in arrays, the sums go to memory every step.
        TV8 s00 = {}, s01 = {}, s02 = {}, s03 = {}, s04 = {}, s05 = {};
        TV8 s10 = {}, s11 = {}, s12 = {}, s13 = {}, s14 = {}, s15 = {};
        TV8 s20 = {}, s21 = {}, s22 = {}, s23 = {}, s24 = {}, s25 = {};
        TV8 s30 = {}, s31 = {}, s32 = {}, s33 = {}, s34 = {}, s35 = {};
        // Unrolled: a count and a branch every four steps, not every step, leave the multiply-adds more room.
#pragma GCC unroll 4
        for (std::size_t i = i0; i < i1; i += 4) {
          const TV8 a0 = Load8(p0 + 2 * i), a1 = Load8(p1 + 2 * i), a2 = Load8(p2 + 2 * i), a3 = Load8(p3 + 2 * i);
          TV8 e = BothHalves(c0 + i);
          s00 += a0 * e, s10 += a1 * e, s20 += a2 * e, s30 += a3 * e;
          e = BothHalves(c1 + i);
          s01 += a0 * e, s11 += a1 * e, s21 += a2 * e, s31 += a3 * e;
          e = BothHalves(c2 + i);
          s02 += a0 * e, s12 += a1 * e, s22 += a2 * e, s32 += a3 * e;
          e = BothHalves(c3 + i);
          s03 += a0 * e, s13 += a1 * e, s23 += a2 * e, s33 += a3 * e;
          e = BothHalves(c4 + i);
          s04 += a0 * e, s14 += a1 * e, s24 += a2 * e, s34 += a3 * e;
          e = BothHalves(c5 + i);
          s05 += a0 * e, s15 += a1 * e, s25 += a2 * e, s35 += a3 * e;
        }
        const TV8 sums[4][6] = {{s00, s01, s02, s03, s04, s05},
                                {s10, s11, s12, s13, s14, s15},
                                {s20, s21, s22, s23, s24, s25},
                                {s30, s31, s32, s33, s34, s35}};
        for (std::size_t p = 0; p < 4 && j + 2 * p < b.N; ++p) AddPairSums(b, j + 2 * p, k, columns, sums[p]);
      }
    }
  }
}

}  // namespace

std::size_t& NormalEquationsPanel() {
  static std::size_t panel = 0;
  return panel;
}

// Rows against columns a block of points at a time. The columns pass a
// panel at a time: as many as fill half the second-level cache with a
// block's values (a whole number of the wide kernel's six columns and of
// the rows' eights, so that no tile of the kernel is cut), so that the rows
// passing them find them there however many columns there are (a block of
// 512 points of 500 columns, weighted and not, is twice a cache of 2 MB).
void AddNormalEquations(const double* const* cols, int n, std::size_t points, const double* w, const double* r,
                        const std::size_t* lo, const std::size_t* hi, double* a, double* g,
                        TRunScratch::TNormalKernel& scratch) {
  const std::size_t un = static_cast<std::size_t>(n);
  static const std::size_t cachePanel = std::max<std::size_t>(8, SecondLevelCache() / 2 / (Block * 8) / 24 * 24);
  const std::size_t panel = NormalEquationsPanel() > 0 ? NormalEquationsPanel() : cachePanel;
  std::vector<double>& weighted = scratch.Weighted;
  std::vector<double>& zero = scratch.Zero;
  weighted.resize(std::max(weighted.size(), (un + 1) / 2 * 2 * Stride + 8));
  // The wide kernel reads up to two registers' width of padding.
  zero.assign(2 * Stride, 0.0);
  const bool wide = WideKernels();
  const TRowLayout layout{wide};
  // Each row and pair starts on a line of the cache (a load of eight that
  // crosses two lines costs two).
  auto lined = [](std::vector<double>& v) {
    void* p = v.data();
    std::size_t room = v.size() * sizeof(double);
    return static_cast<double*>(std::align(64, sizeof(double), p, room));
  };
  double* rows = lined(weighted);
  for (std::size_t start = 0; start < points; start += Block) {
    const std::size_t count = std::min(Block, points - start);
    const TBlockSums b{cols, un,   points,      start, count, count & ~std::size_t(3), panel, lo,
                       hi,   rows, zero.data(), a,     layout};
    if (wide) {
      WeighBlockWide(cols, un, start, count, w, r, layout, rows, g);
      BlockSumsByEights(b);
    } else {
      WeighBlockByFours(cols, un, start, count, w, r, layout, rows, g);
      BlockSumsByFours(b);
    }
  }
}

namespace {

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
    const std::size_t from = q[j].First.Value();
    const std::size_t to = std::min(end, from + q[j].Count);
    if (to <= from) {
      out[j] = 0;
      continue;
    }
    const double* a = u + (from - first);
    const double* b = values + q[j].Offset;
    const std::size_t count = to - from, vec = count & ~std::size_t(3);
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
// 4), four rows against three columns at a time; zero: `count` zeros to pad
// the last four and three with. With `lower`, only c <= r is asked for (a
// symmetric product): the threes of columns past a four of rows are left
// as they were. Twelve sums, the three columns' fours and one row's four
// fill the 16 vector registers of a processor without AVX-512 exactly
// (three rows against four columns took 19, and sent sums to memory every
// step: this product, n^2/2 times the reflections, the bulk of the normal
// equations past 100 variables, ran at half the speed it runs at now).
[[gnu::target_clones("arch=x86-64-v3", "default")]] void ProductsByFours(const double* const* rows, std::size_t nr,
                                                                         const double* const* cols, std::size_t nc,
                                                                         std::size_t count, const double* zero,
                                                                         double* out, bool lower) {
  for (std::size_t r = 0; r < nr; r += 4) {
    const double *w0 = rows[r], *w1 = r + 1 < nr ? rows[r + 1] : zero, *w2 = r + 2 < nr ? rows[r + 2] : zero,
                 *w3 = r + 3 < nr ? rows[r + 3] : zero;
    for (std::size_t c = 0; c < nc && (!lower || c <= r + 3); c += 3) {
      const double *c0 = cols[c], *c1 = c + 1 < nc ? cols[c + 1] : zero, *c2 = c + 2 < nc ? cols[c + 2] : zero;
      // Written out: kept in arrays, the sums go to memory every step.
      TV4 s00 = {}, s01 = {}, s02 = {}, s10 = {}, s11 = {}, s12 = {};
      TV4 s20 = {}, s21 = {}, s22 = {}, s30 = {}, s31 = {}, s32 = {};
      for (std::size_t i = 0; i < count; i += 4) {
        const TV4 v0 = Load4(c0 + i), v1 = Load4(c1 + i), v2 = Load4(c2 + i);
        TV4 a = Load4(w0 + i);
        s00 += a * v0, s01 += a * v1, s02 += a * v2;
        a = Load4(w1 + i);
        s10 += a * v0, s11 += a * v1, s12 += a * v2;
        a = Load4(w2 + i);
        s20 += a * v0, s21 += a * v1, s22 += a * v2;
        a = Load4(w3 + i);
        s30 += a * v0, s31 += a * v1, s32 += a * v2;
      }
      const TV4 sums[4][3] = {{s00, s01, s02}, {s10, s11, s12}, {s20, s21, s22}, {s30, s31, s32}};
      for (std::size_t k = 0; k < 4 && r + k < nr; ++k)
        for (std::size_t l = 0; l < 3 && c + l < nc; ++l) out[(r + k) * nc + c + l] = Sum4(sums[k][l]);
    }
  }
}

// The same with 32 vector registers: six rows against four columns, 24
// sums and five values in registers, so each four of a column loaded
// serves six rows (the columns stream from the second-level cache: loading
// them less often makes the product, the bulk of the normal equations past
// 100 variables, faster). Each sum takes its terms in the same order as by
// fours.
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
        AddRowProducts(Load4(w0 + i), v0, v1, v2, v3, s00, s01, s02, s03);
        AddRowProducts(Load4(w1 + i), v0, v1, v2, v3, s10, s11, s12, s13);
        AddRowProducts(Load4(w2 + i), v0, v1, v2, v3, s20, s21, s22, s23);
        AddRowProducts(Load4(w3 + i), v0, v1, v2, v3, s30, s31, s32, s33);
        AddRowProducts(Load4(w4 + i), v0, v1, v2, v3, s40, s41, s42, s43);
        AddRowProducts(Load4(w5 + i), v0, v1, v2, v3, s50, s51, s52, s53);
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
  else ProductsByFours(rows, nr, cols, nc, count, zero, out, lower);
}

// The normal equations of one pattern, histogram by histogram: its tables
// (made once a call, kept from histogram to histogram) and its steps. The
// point columns are summed point by point; the reflection profiles take
// their sums against the point columns and residuals and their overlaps.
struct TNormalEquationsWork {
  explicit TNormalEquationsWork(TRunScratch& scratch) : Scratch(scratch) {}
  using TProfile = THistogramData::TReflectionProfile;
  // The histogram's steps.
  bool StartHistogram(const THistogramData& d, double weighting);
  void PointColumns(std::size_t n);
  void AddPointColumns(std::size_t n, std::vector<double>& a, std::vector<double>& g);
  void SplitOffDenseProfiles();
  void ProfileCoefficients();
  void ProfileSums();
  void TermsOf(std::size_t p, std::size_t& low, std::vector<double>& f, std::vector<std::size_t>& q) const;
  void TermsAt(const std::vector<std::size_t>& q, std::vector<const double*>& x) const;
  void OverlapsTimesCoefficients();
  void ProfileProducts();
  void AddProfileColumns(std::size_t n, std::vector<double>& a, std::vector<double>& g);

  // The histogram under way.
  const THistogramData* D = nullptr;
  std::size_t Points = 0;
  std::size_t Nd = 0, Ns = 0;  // point columns and profile columns
  std::size_t Wide = 0;        // point columns and residuals
  bool Split = false;
  const std::vector<TProfile>* Profiles = nullptr;
  const double* Weights = nullptr;
  std::size_t Np = 0, Span = 0;  // profiles, and as many padded to a four

  std::size_t BandEnd = 0;  // Band's values in use

  // The run's tables: these outlast the call.
  TRunScratch& Scratch;
  TRunScratch::TProfileProducts& Kept = Scratch.ProfileProducts;
  std::vector<double>& W = Scratch.NormalEquations.W;
  std::vector<double>& R = Scratch.NormalEquations.R;
  std::vector<double>& RestWeights = Scratch.NormalEquations.RestWeights;
  std::vector<double>& Wv = Scratch.NormalEquations.Wv;
  std::vector<double>& Sums = Scratch.NormalEquations.Sums;
  std::vector<double>& Band = Scratch.NormalEquations.Band;
  std::vector<double> Ad, Gd, Cross, Sd, Zero, Factors, FactorsNext;
  std::vector<const double*> Cols, At, Rows, Columns, Terms, TermsNext;
  std::vector<std::size_t> Dense, From, To, BandStart, BandCount, Runs, Qa, Qb;
  TProfileSplit Parts;
};

// The weights (times the histogram's weighting) and residuals of the used
// points; false when there is none.
bool TNormalEquationsWork::StartHistogram(const THistogramData& d, double weighting) {
  D = &d;
  Points = std::min(d.X.size(), d.Weight.size());
  W.resize(Points);
  R.resize(Points);
  bool any = false;
  for (std::size_t i = 0; i < Points; ++i) {
    const bool used = d.Used[i] && d.Weight[i] > 0;
    W[i] = used ? weighting * d.Weight[i] : 0.0;
    R[i] = used ? d.Observed[i] - d.Calculated[i] : 0.0;
    any = any || used;
  }
  return any;
}

// The columns held point by point, with where each is not 0.
void TNormalEquationsWork::PointColumns(std::size_t n) {
  const std::vector<int>& kept = D->ProfileColumns;
  Dense.clear();
  Cols.clear();
  From.clear();
  To.clear();
  for (std::size_t j = 0; j < n; ++j)
    if (std::find(kept.begin(), kept.end(), static_cast<int>(j)) == kept.end()) {
      Dense.push_back(j);
      const double* c = D->Derivatives.data() + j * D->X.size();
      Cols.push_back(c);
      std::size_t a = 0, b = Points;
      while (a < b && c[a] == 0) ++a;
      while (b > a && c[b - 1] == 0) --b;
      From.push_back(a);
      To.push_back(b);
    }
  Nd = Dense.size();
  Ns = kept.size();
}

void TNormalEquationsWork::AddPointColumns(std::size_t n, std::vector<double>& a, std::vector<double>& g) {
  Ad.assign(Nd * Nd, 0.0);
  Gd.assign(Nd, 0.0);
  if (Nd > 0)
    AddNormalEquations(Cols.data(), static_cast<int>(Nd), Points, W.data(), R.data(), From.data(), To.data(), Ad.data(),
                       Gd.data(), Scratch.NormalKernel);
  for (std::size_t i = 0; i < Nd; ++i) {
    g[Dense[i]] += Gd[i];
    for (std::size_t k = 0; k <= i; ++k) a[Dense[i] * n + Dense[k]] += Ad[i * Nd + k];
  }
}

// The reflection profiles: J = (point columns) + the sum over profiles P
// of v_P c_P^T, so J^T W J takes v_P^T W (point columns, residuals) and
// v_P^T W v_Q of the profiles that overlap. Sd: profile columns against
// point columns and residuals (Nd + 1 a row); Ss: profile columns against
// each other. Where many profiles overlap, the points are summed point by
// point instead (AddSummedProfiles): the overlaps then take the profiles
// cut to the other points, weighted by 0 on those.
void TNormalEquationsWork::SplitOffDenseProfiles() {
  Wide = Nd + 1;
  Split = SplitProfiles(*D, Points, Wide, Parts);
  Profiles = Split ? &Parts.Rest : &D->Profiles;
  Weights = W.data();
  if (Split) {
    RestWeights = W;
    for (const auto& [first, end] : Parts.Points)
      std::fill(RestWeights.begin() + static_cast<std::ptrdiff_t>(first),
                RestWeights.begin() + static_cast<std::ptrdiff_t>(end), 0.0);
    Weights = RestWeights.data();
  }
  Np = Profiles->size();
  Span = (Np + 3) & ~std::size_t(3);
}

// By column, a value for each profile (0 for the padding): the
// coefficients, the sums against the point columns and residuals, and z
// (OverlapsTimesCoefficients). The profile columns' blocks are then matrix
// products over the profiles: Sd = C^T (sums), Ss = C^T Z, Z = M C with M
// the overlaps v_P^T W v_Q of the profiles; Ss is symmetric, so only its
// lower triangle is made. Every value below Np is written; only the
// padding is cleared.
void TNormalEquationsWork::ProfileCoefficients() {
  Kept.Coefs.resize(Ns * Span);
  Sums.resize(Wide * Span);
  Kept.Ys.resize(Ns * Span);
  Kept.Zs.resize(Np * Ns);  // Z by profile, while it is summed
  for (std::size_t i = 0; i < Wide; ++i)
    std::fill(Sums.begin() + static_cast<std::ptrdiff_t>(i * Span + Np),
              Sums.begin() + static_cast<std::ptrdiff_t>((i + 1) * Span), 0.0);
  for (std::size_t s = 0; s < Ns; ++s) {
    std::fill(Kept.Coefs.begin() + static_cast<std::ptrdiff_t>(s * Span + Np),
              Kept.Coefs.begin() + static_cast<std::ptrdiff_t>((s + 1) * Span), 0.0);
    std::fill(Kept.Ys.begin() + static_cast<std::ptrdiff_t>(s * Span + Np),
              Kept.Ys.begin() + static_cast<std::ptrdiff_t>((s + 1) * Span), 0.0);
  }
  Terms.resize(Np);
  for (std::size_t p = 0; p < Np; ++p) Terms[p] = D->ProfileCoefs.data() + (*Profiles)[p].Coefs;
  Transpose(Terms.data(), Np, Ns, Kept.Coefs.data(), Span);
}

// Each profile's sums against the point columns and residuals, and its
// overlaps with itself and the later profiles (M by profile, a band).
void TNormalEquationsWork::ProfileSums() {
  const std::vector<TProfile>& profiles = *Profiles;
  BandEnd = 0;
  BandStart.assign(Np, 0);
  BandCount.assign(Np, 0);
  Cross.resize(Wide);
  Zero.assign(Span, 0.0);
  At.resize(std::max(Wide, Ns));
  for (std::size_t p = 0; p < Np; ++p) {
    const TProfile& P = profiles[p];
    const std::size_t first = P.First.Value();
    if (first >= Points || P.Count == 0) {
      for (std::size_t i = 0; i < Wide; ++i) Sums[i * Span + p] = 0;
      continue;
    }
    const std::size_t count = std::min(P.Count, Points - first);
    const double* v = D->ProfileValues.data() + P.Offset;
    if (Wv.size() < count) Wv.resize(count);  // each profile writes its own
    Weighted(Weights + first, v, count, Wv.data());
    for (std::size_t i = 0; i < Nd; ++i) At[i] = Cols[i] + first;
    At[Nd] = R.data() + first;
    // Fours of point columns that are all 0 under this profile are skipped.
    for (std::size_t i = 0; i + 4 <= Nd; i += 4) {
      bool meets = false;
      for (std::size_t l = i; l < i + 4 && !meets; ++l) meets = From[l] < first + count && To[l] > first;
      if (!meets) At[i] = nullptr;
    }
    Dots(Wv.data(), count, At.data(), Wide, Cross.data());
    for (std::size_t i = 0; i < Wide; ++i) Sums[i * Span + p] = Cross[i];
    std::size_t last = p;
    while (last < Np && profiles[last].First < P.First + count) ++last;
    BandStart[p] = BandEnd;
    BandCount[p] = last - p;
    BandEnd += last - p;
    if (Band.size() < BandEnd) Band.resize(std::max(BandEnd, 2 * Band.size()));
    OverlapDots(Wv.data(), first, first + count, profiles.data() + p, last - p, D->ProfileValues.data(),
                Band.data() + BandStart[p]);
  }
}

// The terms of row p of Z = M C: the overlaps f with the profiles q it
// meets, in ascending q (low: the first earlier profile that may reach p).
// Pairs that do not meet are left out; a profile's overlap with itself is
// taken even when 0.
void TNormalEquationsWork::TermsOf(std::size_t p, std::size_t& low, std::vector<double>& f,
                                   std::vector<std::size_t>& q) const {
  f.clear();
  q.clear();
  while (low < p && low + BandCount[low] <= p) ++low;
  for (std::size_t k = low; k < p; ++k)
    if (k + BandCount[k] > p && Band[BandStart[k] + (p - k)] != 0) {
      f.push_back(Band[BandStart[k] + (p - k)]);
      q.push_back(k);
    }
  for (std::size_t k = p; k < p + BandCount[p]; ++k)
    if (k == p || Band[BandStart[p] + (k - p)] != 0) {
      f.push_back(Band[BandStart[p] + (k - p)]);
      q.push_back(k);
    }
}

// The coefficients of profiles q.
void TNormalEquationsWork::TermsAt(const std::vector<std::size_t>& q, std::vector<const double*>& x) const {
  x.resize(q.size());
  for (std::size_t k = 0; k < q.size(); ++k) x[k] = D->ProfileCoefs.data() + (*Profiles)[q[k]].Coefs;
}

// Z = M C, a row of profile p summed over the profiles q it meets in
// ascending q, each pair's overlap made once (from the earlier one). Two
// rows at a time where the later one's terms start inside the earlier
// one's and run on from its end, as neighbours' overlaps do.
void TNormalEquationsWork::OverlapsTimesCoefficients() {
  double* zs = Kept.Zs.data();
  for (std::size_t p = 0, low = 0; p < Np; p += 2) {
    TermsOf(p, low, Factors, Qa);
    TermsAt(Qa, Terms);
    if (p + 1 == Np) {
      SumOfMultiples(Factors.data(), Terms.data(), Terms.size(), Ns, zs + p * Ns);
      break;
    }
    std::size_t lowNext = low;
    TermsOf(p + 1, lowNext, FactorsNext, Qb);
    TermsAt(Qb, TermsNext);
    // b's first term in a's list, and a's terms from there on all b's first ones.
    const std::size_t start = static_cast<std::size_t>(std::lower_bound(Qa.begin(), Qa.end(), Qb.front()) - Qa.begin());
    const std::size_t common = Qa.size() - start;
    if (common <= Qb.size() && std::equal(Qa.begin() + static_cast<std::ptrdiff_t>(start), Qa.end(), Qb.begin())) {
      SumOfMultiplesOfTwo(Factors.data(), Terms.data(), Terms.size(), FactorsNext.data(), TermsNext.data(),
                          TermsNext.size(), common, Ns, zs + p * Ns, zs + (p + 1) * Ns);
    } else {
      SumOfMultiples(Factors.data(), Terms.data(), Terms.size(), Ns, zs + p * Ns);
      SumOfMultiples(FactorsNext.data(), TermsNext.data(), TermsNext.size(), Ns, zs + (p + 1) * Ns);
    }
    low = lowNext;
  }
}

// Sd = C^T (sums) and Ss = C^T Z (its lower triangle only), with the
// profiles' points summed point by point where they were split off.
void TNormalEquationsWork::ProfileProducts() {
  Terms.resize(Np);
  for (std::size_t p = 0; p < Np; ++p) Terms[p] = Kept.Zs.data() + p * Ns;
  Transpose(Terms.data(), Np, Ns, Kept.Ys.data(), Span);
  Sd.resize(Ns * Wide);
  Kept.Ss.resize(Ns * Ns);  // only its lower triangle is made and read
  Rows.resize(Ns);
  Columns.resize(std::max(Wide, Ns));
  for (std::size_t s = 0; s < Ns; ++s) Rows[s] = Kept.Coefs.data() + s * Span;
  for (std::size_t i = 0; i < Wide; ++i) Columns[i] = Sums.data() + i * Span;
  Products(Rows.data(), Ns, Columns.data(), Wide, Span, Zero.data(), Sd.data());
  for (std::size_t s = 0; s < Ns; ++s) Columns[s] = Kept.Ys.data() + s * Span;
  Products(Rows.data(), Ns, Columns.data(), Ns, Span, Zero.data(), Kept.Ss.data(), true);
  if (Split)
    AddSummedProfiles(*D, Parts, W.data(), R.data(), Cols.data(), Nd, Products, Sd.data(), Kept.Ss.data(),
                      Scratch.SummedProfiles);
}

// Sd and Ss into A's lower triangle and g. The profile columns come in
// ascending order (else each pair is placed on its own); where they also
// follow each other, a row of Ss adds to a row of A value by value, a
// vector at a time (Runs: where each such stretch starts, and the end).
void TNormalEquationsWork::AddProfileColumns(std::size_t n, std::vector<double>& a, std::vector<double>& g) {
  const std::vector<int>& kept = D->ProfileColumns;
  const bool ascending = std::is_sorted(kept.begin(), kept.end());
  Runs.clear();
  for (std::size_t t = 0; t < Ns; ++t)
    if (t == 0 || kept[t] != kept[t - 1] + 1) Runs.push_back(t);
  Runs.push_back(Ns);
  for (std::size_t s = 0; s < Ns; ++s) {
    const std::size_t cs = static_cast<std::size_t>(kept[s]);
    g[cs] += Sd[s * Wide + Nd];
    for (std::size_t i = 0; i < Nd; ++i) a[std::max(cs, Dense[i]) * n + std::min(cs, Dense[i])] += Sd[s * Wide + i];
    const double* st = Kept.Ss.data() + s * Ns;
    if (ascending) {
      double* row = a.data() + cs * n;
      for (std::size_t k = 0; k + 1 < Runs.size() && Runs[k] <= s; ++k)
        AddTo(row + kept[Runs[k]], st + Runs[k], std::min(Runs[k + 1], s + 1) - Runs[k]);
      continue;
    }
    for (std::size_t t = 0; t <= s; ++t) {
      const std::size_t ct = static_cast<std::size_t>(kept[t]);
      a[std::max(cs, ct) * n + std::min(cs, ct)] += st[t];
    }
  }
}

}  // namespace

// A = J^T W J and g = J^T W (y_obs - y_calc), J the derivatives of the
// calculated points and W the weights times the histogram's weighting.
void TRefinement::NormalEquationsOfPattern(std::vector<double>& a, std::vector<double>& g) const {
  const std::size_t n = FVariables.size();
  a.assign(n * n, 0.0);
  g.assign(n, 0.0);
  TNormalEquationsWork work(FPattern.Scratch());
  for (const THistogramNo h : FPattern.HistogramNumbers()) {
    const THistogramData& d = FPattern.Data(h);
    const double weighting = FPattern.ModelHistogram(h)->Weighting > 0 ? FPattern.ModelHistogram(h)->Weighting : 1.0;
    if (!work.StartHistogram(d, weighting)) continue;
    work.PointColumns(n);
    work.AddPointColumns(n, a, g);
    if (work.Ns == 0 || d.Profiles.empty()) continue;
    work.SplitOffDenseProfiles();
    work.ProfileCoefficients();
    work.ProfileSums();
    work.OverlapsTimesCoefficients();
    work.ProfileProducts();
    work.AddProfileColumns(n, a, g);
  }
}
