// The structure factors of a phase's reflections, made four atoms and four
// operations at a time, and their derivatives for the least squares.
#include <algorithm>
#include <bit>
#include <cmath>
#include <type_traits>

#include "core/derivatives.h"
#include "core/pattern.h"
#include "core/series.h"
#include "core/vector4.h"
#include "model/rietclass.h"

double TPattern::OccupancyFactor(const TPhaseView& /*view*/, int /*atom*/) const {
  // N x M atoms sit in the cell: the sum over all M operations is weighted
  // by N alone (see AtomContribution).
  return 1.0;
}

// The geometric part of one atom's contribution to F(hkl), without its
// scattering factor: N x exp(-B s^2) x the sum over every operation of the
// group (centring included) of exp(2 pi i h.x'), with B the atom's B plus the
// phase's overall value (International Tables Vol. B, chapter 1.2).
// B = 8 pi^2 U in Angstrom^2, s = sin(theta)/lambda in 1/Angstrom; the
// anisotropic B11 .. B23 are the dimensionless beta_ij of exp(-h beta h)
// (Trueblood et al. 1996), applied to each image h' = h R.
// Occupancy convention: N is the site fraction times m / M (m the site's
// multiplicity, M the group's general multiplicity), so N x M atoms sit in
// the cell and the sum is never divided by the order of the site's
// stabiliser. A fully occupied general position has N = 1; a full 4-fold
// site of P n m a (M = 8) has N = 0.5.
std::complex<double> TPattern::AtomContribution(const TPhaseView& view, int atom, const TMiller& hkl, double stol2,
                                                const TPhase& phase, std::array<std::complex<double>, 10>* sums) const {
  static constexpr std::size_t PairI[6] = {0, 1, 2, 0, 0, 1}, PairJ[6] = {0, 1, 2, 1, 2, 2};
  if (sums != nullptr) sums->fill(0);
  const TAtom& a = *phase.Atom(TAtomNo::OfIndex(atom));
  const TFractional x = a.Position;
  const bool aniso = a.B11 != 0 || a.B22 != 0 || a.B33 != 0 || a.B12 != 0 || a.B13 != 0 || a.B23 != 0;
  std::complex<double> sum = 0;
  const std::vector<TSymOp>& ops = Group(view.Phase).Operations();
  const std::vector<int>* paired = PairedOps(view.Phase);
  const std::size_t count = paired != nullptr ? paired->size() : ops.size();
  for (std::size_t o = 0; o < count; ++o) {
    const TSymOp& op = ops[paired != nullptr ? static_cast<std::size_t>((*paired)[o]) : o];
    const TMiller hr = op.ApplyToHkl(hkl);
    const double angle =
        2 * Pi * (hr[0] * x[0] + hr[1] * x[1] + hr[2] * x[2] + hkl[0] * op.T[0] + hkl[1] * op.T[1] + hkl[2] * op.T[2]);
    double t = 1.0;
    if (aniso) {
      // Anisotropic factor exp(-(b11 h^2 + b22 k^2 + b33 l^2 + 2 b12 hk + 2 b13 hl + 2 b23 kl)) of the image.
      // Summed in single precision, as the coefficients are stored.
      const float h0 = static_cast<float>(hr[0]), h1 = static_cast<float>(hr[1]), h2 = static_cast<float>(hr[2]);
      t = std::exp(-(a.B11 * h0 * h0 + a.B22 * h1 * h1 + a.B33 * h2 * h2 +
                     2.0 * (a.B12 * h0 * h1 + a.B13 * h0 * h2 + a.B23 * h1 * h2)));
    }
    const std::complex<double> e = t * std::complex<double>(std::cos(angle), std::sin(angle));
    if (paired != nullptr) {
      // With the partner (-R, -t): the conjugate term at -h'.
      const double re = 2 * e.real(), im = 2 * e.imag();
      sum += re;
      if (sums != nullptr) {
        for (std::size_t i = 0; i < 3; ++i) (*sums)[i] += std::complex<double>(0, double(hr[i]) * im);
        for (std::size_t q = 0; q < 6; ++q) (*sums)[3 + q] += double(hr[PairI[q]] * hr[PairJ[q]]) * re;
        (*sums)[9] += re;
      }
      continue;
    }
    sum += e;
    if (sums != nullptr) {
      for (std::size_t i = 0; i < 3; ++i) (*sums)[i] += double(hr[i]) * e;
      for (std::size_t q = 0; q < 6; ++q) (*sums)[3 + q] += double(hr[PairI[q]] * hr[PairJ[q]]) * e;
      (*sums)[9] += e;
    }
  }
  const double b = a.B + phase.IsoThermal;
  return sum * (a.N * OccupancyFactor(view, atom) * std::exp(-b * stol2));
}

const std::vector<int>* TPattern::PairedOps(TPhaseNo phase) const {
  const std::size_t p = static_cast<std::size_t>(phase.Index());
  return p < FPairedOps.size() && !FPairedOps[p].empty() ? &FPairedOps[p] : nullptr;
}

namespace zv_pattern {

namespace {

// cos(2 pi u) and sin(2 pi u) for u in turns: the whole turns and a half
// turn taken off exactly, then the series on |2 pi u| <= pi / 2. Cheaper
// than the library's call and no less accurate for an angle given in turns.
inline void CosSinTurns(double u, double& c, double& s) {
  // Rounded to the nearest whole number by the 1.5 x 2^52 sum, without a call.
  if (std::fabs(u) < 0x1p51) u -= (u + 0x1.8p52) - 0x1.8p52;
  else u -= std::nearbyint(u);
  double sign = 1.0;
  if (u > 0.25) {
    u -= 0.5;
    sign = -1.0;
  } else if (u < -0.25) {
    u += 0.5;
    sign = -1.0;
  }
  const double b = 2 * Pi * u, b2 = b * b;
  c = sign * CosSeries(b2);
  s = sign * b * SinSeries(b2);
}

// The anisotropic factor of an image, made as AtomContribution makes it
// (outside the wide-register build, whose fused multiply-adds would round
// its single-precision sum differently).
[[gnu::noinline]] double AnisotropicFactor(const TAtom& a, int i0, int i1, int i2) {
  const float h0 = static_cast<float>(i0), h1 = static_cast<float>(i1), h2 = static_cast<float>(i2);
  return std::exp(-(a.B11 * h0 * h0 + a.B22 * h1 * h1 + a.B33 * h2 * h2 +
                    2.0 * (a.B12 * h0 * h1 + a.B13 * h0 * h2 + a.B23 * h1 * h2)));
}

// Up to four atoms whose contributions are made together, an atom a lane
// (the lanes past Count repeat the last atom), and where their results go.
struct TAtomGroup {
  std::size_t Count = 0;
  double X[3][4] = {};  // a lane's x, y and z (no four-wide values: this crosses into the wide-register build)
  const TAtom* Atom[4] = {};
  bool Aniso[4] = {}, AnyAniso = false;
  double Weight[4] = {};  // N x the occupancy factor
  double B[4] = {};       // the atom's B plus the phase's overall one
  std::complex<double>* F[4] = {};
  double* Sums[4] = {};     // the atom's rows of sums (TPhaseView::AtomSums)
  double* Weights[4] = {};  // with the sums: each reflection's displacement weight
};

// exp(x) of four values at once, |x| <= 700: x = n ln 2 + r, |r| <= ln 2 / 2,
// and exp(r) by its series to r^13 (the first term left out is below 1e-17
// of it), within an ulp or two of the library's exp.
constexpr double MaxExp4 = 700;
[[gnu::always_inline]] inline TV4 Exp4(TV4 x) {
  using TI4 = long long __attribute__((vector_size(32)));
  constexpr double Ln2Hi = 0x1.62e42fefa3800p-1, Ln2Lo = 0x1.ef35793c7673p-45;  // Ln2Hi: n Ln2Hi exact
  const TV4 shifted = x * 0x1.71547652b82fep0 + 0x1.8p52;                       // n in the low bits
  const TV4 n = shifted - 0x1.8p52;
  const TV4 r = (x - n * Ln2Hi) - n * Ln2Lo;
  TV4 e = r * (1.0 / 6227020800.0) + 1.0 / 479001600.0;
  e = e * r + 1.0 / 39916800.0;
  e = e * r + 1.0 / 3628800.0;
  e = e * r + 1.0 / 362880.0;
  e = e * r + 1.0 / 40320.0;
  e = e * r + 1.0 / 5040.0;
  e = e * r + 1.0 / 720.0;
  e = e * r + 1.0 / 120.0;
  e = e * r + 1.0 / 24.0;
  e = e * r + 1.0 / 6.0;
  e = e * r + 0.5;
  e = e * r + 1.0;
  e = e * r + 1.0;
  // 2^n made in the exponent's bits.
  const TI4 bits = ((std::bit_cast<TI4>(shifted) - std::bit_cast<TI4>(TV4{} + 0x1.8p52)) + 1023) << 52;
  return e * std::bit_cast<TV4>(bits);
}

// The group's table of exp(2 pi i n x), exp(2 pi i n y) and exp(2 pi i n z)
// for |n| <= reach, an atom a lane: an image's term is the product of three
// entries and its translation's, exp(2 pi i (h'.x + h.t)), so the atoms need
// cosines and sines for a few whole multiples of their coordinates instead
// of for every image of every reflection. Entry n of axis i: its cosines at
// ((2 reach + 1) i + n + reach) x 8, its sines four after.
[[gnu::always_inline]] inline void TableOf(const TAtomGroup& g, std::size_t reach, double* table) {
  using TI4 = long long __attribute__((vector_size(32)));
  constexpr std::size_t Lanes = TPhaseView::ImageLanes;
  const TV4 limit = TV4{} + 0x1p51;
  const TI4 magnitude = TI4{} + 0x7fffffffffffffffLL;
  const std::size_t width = 2 * reach + 1;
  for (std::size_t i = 0; i < 3; ++i) {
    const TV4 x = Load4(g.X[i]);
    for (std::size_t j = 0; j < width; ++j) {
      double* out = table + (width * i + j) * 2 * Lanes;
      TV4 u = (double(j) - double(reach)) * x;
      const TI4 far = ~(std::bit_cast<TV4>(std::bit_cast<TI4>(u) & magnitude) < limit);
      if ((far[0] | far[1] | far[2] | far[3]) != 0) {
        for (std::size_t l = 0; l < Lanes; ++l) CosSinTurns(u[l], out[l], out[Lanes + l]);
        continue;
      }
      // The whole turns off by the 1.5 x 2^52 sum, then a half turn where
      // more than a quarter is left, so the series sees |2 pi u| <= pi / 2.
      u -= (u + 0x1.8p52) - 0x1.8p52;
      const TV4 zero = {}, half = zero + 0.5, one = zero + 1.0;
      const TV4 shift = u > 0.25 ? half : (u < -0.25 ? -half : zero);
      const TV4 sign = shift != 0 ? -one : one;
      u -= shift;
      const TV4 b = (2 * Pi) * u, b2 = b * b;
      Store4(out, sign * CosSeries(b2));
      Store4(out + Lanes, sign * b * SinSeries(b2));
    }
  }
}

// The cosines and sines of the images' terms of a block of reflections, an
// atom a lane, from the group's table. With the operations paired and no
// sums the sines are not wanted.
template <bool Sines>
[[gnu::always_inline]] inline void ImageTurns(const double* image, std::size_t stride, std::size_t reflections,
                                              std::size_t ops, const double* table, std::size_t reach, double* c,
                                              double* s) {
  constexpr std::size_t Lanes = TPhaseView::ImageLanes, Size = TPhaseView::ImageSize;
  const std::size_t width = 2 * reach + 1;
  const double* tx = table + reach * 2 * Lanes;
  const double* ty = tx + width * 2 * Lanes;
  const double* tz = ty + width * 2 * Lanes;
  std::size_t e = 0;
  for (std::size_t k = 0; k < reflections; ++k, image += stride)
    for (std::size_t o = 0; o < ops; ++o, ++e) {
      const double* p = image + (o / Lanes) * Lanes * Size + o % Lanes;
      const double* x = tx + static_cast<std::ptrdiff_t>(p[0]) * static_cast<std::ptrdiff_t>(2 * Lanes);
      const double* y = ty + static_cast<std::ptrdiff_t>(p[Lanes]) * static_cast<std::ptrdiff_t>(2 * Lanes);
      const double* z = tz + static_cast<std::ptrdiff_t>(p[2 * Lanes]) * static_cast<std::ptrdiff_t>(2 * Lanes);
      const TV4 xc = Load4(x), xs = Load4(x + Lanes), yc = Load4(y), ys = Load4(y + Lanes);
      const TV4 zc = Load4(z), zs = Load4(z + Lanes);
      const TV4 ac = xc * yc - xs * ys, as = xc * ys + xs * yc;
      const TV4 bc = ac * zc - as * zs, bs = ac * zs + as * zc;
      const double tc = p[13 * Lanes], ts = p[14 * Lanes];
      Store4(c + e * Lanes, bc * tc - bs * ts);
      if (Sines) Store4(s + e * Lanes, bc * ts + bs * tc);
    }
}

// The group's contributions to every reflection of the view, and with Sums
// their sums for derivatives (AtomContribution's terms, without the weight):
// per reflection the sums over its images, with the operations paired only
// the real sums and those along h'_i (imaginary). c and s hold four values
// for each of at least 64 and the view's ImageCount images; table holds the
// group's table for the view's reach (TableOf).
template <bool Paired, bool Sums, bool Products>
[[gnu::always_inline]] inline void GroupContributionsOf(const TPhaseView& view, const TAtomGroup& g, double* c,
                                                        double* s, double* table, std::size_t reach) {
  constexpr std::size_t Lanes = TPhaseView::ImageLanes, Size = TPhaseView::ImageSize;
  const std::size_t ops = view.ImageCount, stride = (ops + Lanes - 1) / Lanes * Lanes * Size;
  const std::size_t count = view.Reflections.size(),
                    block = std::max<std::size_t>(1, 64 / std::max<std::size_t>(ops, 1));
  TV4 b;
  for (std::size_t l = 0; l < Lanes; ++l) b[l] = g.B[l];
  TV4 weights[64];
  TableOf(g, reach, table);
  for (std::size_t k0 = 0; k0 < count; k0 += block) {
    const std::size_t k1 = std::min(count, k0 + block);
    const double* first = view.Images.data() + k0 * stride;
    // The block's weights first, in a loop of their own: each exponential is
    // a long chain, and side by side the processor works on several at once.
    for (std::size_t k = k0; k < k1; ++k) {
      const double d = view.Reflections[TReflectionIndex(k)].D, stol2 = 0.25 / (d * d);
      // Each lane's weight its own, whatever the other lanes hold: only a
      // lane out of the fast exponential's range takes the library's.
      const TV4 x = -b * stol2;
      TV4 weight = Exp4(x < -MaxExp4 ? -MaxExp4 : (x > MaxExp4 ? MaxExp4 : x));
      const auto inside = x >= -MaxExp4 && x <= MaxExp4;
      if (!(inside[0] && inside[1] && inside[2] && inside[3]))
        for (std::size_t l = 0; l < Lanes; ++l)
          if (!(std::fabs(x[l]) <= MaxExp4)) weight[l] = std::exp(x[l]);
      weights[k - k0] = weight;
    }
    ImageTurns<Sums || !Paired>(first, stride, k1 - k0, ops, table, reach, c, s);
    std::size_t e = 0;
    for (std::size_t k = k0; k < k1; ++k) {
      const double* image = first + (k - k0) * stride;
      TV4 sumRe = {}, sumIm = {};
      // Cleared one by one: as a block, the compiler clears them by a string
      // instruction whose start-up costs more than the stores.
      TV4 along[3], alongRe[3], prodRe[6], prodIm[6];
      const TV4 none = {};
#pragma GCC unroll 3
      for (std::size_t i = 0; i < 3; ++i) along[i] = alongRe[i] = none;
#pragma GCC unroll 6
      for (std::size_t q = 0; q < 6; ++q) prodRe[q] = prodIm[q] = none;
      for (std::size_t o = 0; o < ops; ++o, ++e) {
        const double* p = image + (o / Lanes) * Lanes * Size + o % Lanes;
        TV4 re = Load4(c + e * Lanes), im = Sums || !Paired ? Load4(s + e * Lanes) : TV4{};
        if (g.AnyAniso) {
          TV4 t = {1, 1, 1, 1};
          for (std::size_t l = 0; l < Lanes; ++l)
            if (g.Aniso[l])
              t[l] = AnisotropicFactor(*g.Atom[l], static_cast<int>(p[0]), static_cast<int>(p[Lanes]),
                                       static_cast<int>(p[2 * Lanes]));
          re = t * re;
          if (Sums || !Paired) im = t * im;
        }
        sumRe += re;
        if (!Paired) sumIm += im;
        if (!Sums) continue;
#pragma GCC unroll 3
        for (int i = 0; i < 3; ++i) {
          along[i] += p[static_cast<std::size_t>(i) * Lanes] * im;
          if (!Paired) alongRe[i] += p[static_cast<std::size_t>(i) * Lanes] * re;
        }
        if (!Products) continue;
#pragma GCC unroll 6
        for (int q = 0; q < 6; ++q) {
          const double hh = p[static_cast<std::size_t>(3 + q) * Lanes];
          prodRe[q] += hh * re;
          if (!Paired) prodIm[q] += hh * im;
        }
      }
      const TV4 weight = weights[k - k0];
      // Sum s's real part at row 2 s, its imaginary part at row 2 s + 1.
      const auto row = [count, k](double* sums, std::size_t s, std::size_t part) -> double& {
        return sums[(2 * s + part) * count + k];
      };
      for (std::size_t l = 0; l < g.Count; ++l) {
        std::complex<double> sum;
        if (Paired) {
          // With the partner (-R, -t): the conjugate term at -h', twice the real part.
          sum = 2 * sumRe[l];
          if (Sums) {
            for (std::size_t i = 0; i < 3; ++i) row(g.Sums[l], i, 1) = 2 * along[i][l];
            row(g.Sums[l], 3, 0) = sum.real();
            if (Products)
              for (std::size_t q = 0; q < 6; ++q) row(g.Sums[l], 4 + q, 0) = 2 * prodRe[q][l];
            g.Weights[l][k] = weight[l];
          }
        } else {
          sum = std::complex<double>(sumRe[l], sumIm[l]);
          if (Sums) {
            for (std::size_t i = 0; i < 3; ++i) {
              row(g.Sums[l], i, 0) = alongRe[i][l];
              row(g.Sums[l], i, 1) = along[i][l];
            }
            row(g.Sums[l], 3, 0) = sum.real();
            row(g.Sums[l], 3, 1) = sum.imag();
            if (Products)
              for (std::size_t q = 0; q < 6; ++q) {
                row(g.Sums[l], 4 + q, 0) = prodRe[q][l];
                row(g.Sums[l], 4 + q, 1) = prodIm[q][l];
              }
            g.Weights[l][k] = weight[l];
          }
        }
        g.F[l][k] = sum * (g.Weight[l] * weight[l]);
      }
    }
  }
}

// Built twice, for the wide registers (and fused multiply-adds) where the
// processor has them; the two agree to rounding.
[[gnu::target_clones("arch=x86-64-v3", "default")]] void GroupContributions(const TPhaseView& view, bool paired,
                                                                            bool sums, bool products,
                                                                            const TAtomGroup& g, double* c, double* s,
                                                                            double* table, std::size_t reach) {
  if (paired) {
    if (!sums) GroupContributionsOf<true, false, false>(view, g, c, s, table, reach);
    else if (products) GroupContributionsOf<true, true, true>(view, g, c, s, table, reach);
    else GroupContributionsOf<true, true, false>(view, g, c, s, table, reach);
  } else {
    if (!sums) GroupContributionsOf<false, false, false>(view, g, c, s, table, reach);
    else if (products) GroupContributionsOf<false, true, true>(view, g, c, s, table, reach);
    else GroupContributionsOf<false, true, false>(view, g, c, s, table, reach);
  }
}

}  // namespace

}  // namespace zv_pattern

void TPattern::UpdateImages(TPhaseView& view) const {
  static constexpr std::size_t PairI[6] = {0, 1, 2, 0, 0, 1}, PairJ[6] = {0, 1, 2, 1, 2, 2};
  constexpr std::size_t Lanes = TPhaseView::ImageLanes, Size = TPhaseView::ImageSize;
  const std::vector<TSymOp>& ops = Group(view.Phase).Operations();
  const std::vector<int>* paired = PairedOps(view.Phase);
  const std::size_t count = paired != nullptr ? paired->size() : ops.size();
  const std::size_t fours = (count + Lanes - 1) / Lanes;
  const std::size_t size = view.Reflections.size() * fours * Lanes * Size;
  if (view.ImageCount == count && view.Images.size() == size) return;
  view.ImageCount = count;
  view.Images.assign(size, 0.0);
  double* out = view.Images.data();
  for (const TReflection& r : view.Reflections)
    for (std::size_t f = 0; f < fours; ++f, out += Lanes * Size)
      for (std::size_t lane = 0; lane < Lanes && f * Lanes + lane < count; ++lane) {
        const std::size_t o = f * Lanes + lane;
        const TSymOp& op = ops[paired != nullptr ? static_cast<std::size_t>((*paired)[o]) : o];
        const TMiller hr = op.ApplyToHkl(r.Hkl);
        for (std::size_t i = 0; i < 3; ++i) out[i * Lanes + lane] = hr[i];
        for (std::size_t q = 0; q < 6; ++q) out[(3 + q) * Lanes + lane] = double(hr[PairI[q]] * hr[PairJ[q]]);
        for (std::size_t i = 0; i < 3; ++i) out[(9 + i) * Lanes + lane] = r.Hkl[i] * op.T[i];
        out[12 * Lanes + lane] = 1.0;
        // The translation's turn, the same for every atom.
        const double u = (out[9 * Lanes + lane] + out[10 * Lanes + lane]) + out[11 * Lanes + lane];
        zv_pattern::CosSinTurns(u, out[13 * Lanes + lane], out[14 * Lanes + lane]);
      }
}

void TPattern::UpdateStructureFactors(THistogramNo /*h: the view is that histogram's*/, TPhaseView& view) {
  using namespace zv_pattern;
  const TPhase& phase = *FModel.Phase(view.Phase);
  const std::size_t atoms = phase.CalcMethod == 0 ? static_cast<std::size_t>(phase.AtomCount()) : 0;
  const std::size_t count = view.Reflections.size();
  // The cell and the overall displacement change every atom's contribution.
  const double alpha = phase.Alpha.Degrees(), beta = phase.Beta.Degrees(), gamma = phase.Gamma.Degrees();
  const double shared[8] = {phase.A, phase.B, phase.C, alpha, beta, gamma, phase.IsoThermal, double(phase.AtomCount())};
  bool geometry = view.SharedKey.size() != 8 || !std::equal(shared, shared + 8, view.SharedKey.begin());
  if (geometry) {
    view.SharedKey.assign(shared, shared + 8);
    const TCell cell = Cell(view.Phase);
    for (TReflection& r : view.Reflections) r.D = cell.DSpacing(r.Hkl);
  }
  if (phase.CalcMethod != 0) return;
  if (view.AtomF.size() != atoms) {
    view.AtomF.assign(atoms, {});
    view.AtomKey.assign(atoms, {});
    geometry = true;
  }
  // A plain calculation that is told its sums will not be needed leaves
  // them out and marks the atoms it moves.
  const bool sums = FDerivatives && (FDerivativePass || FKeepAtomSums);
  if (sums && view.AtomSums.size() != atoms) {
    view.AtomSums.assign(atoms, {});
    view.AtomWeights.assign(atoms, {});
    view.AtomSumsStale.assign(atoms, 0);
    geometry = true;
  }
  bool changed = geometry;
  std::vector<std::size_t> moved;
  // Sums made without the products serve only while none are asked for.
  const bool products = view.SumProducts;
  const char made = products ? 0 : 2;
  for (std::size_t a = 0; a < atoms; ++a) {
    const TAtom& atom = *phase.Atom(TAtomNo::OfIndex(static_cast<int>(a)));
    std::array<float, 11> key{atom.Position[0], atom.Position[1], atom.Position[2], atom.B,   atom.N,  atom.B11,
                              atom.B22,         atom.B33,         atom.B12,         atom.B13, atom.B23};
    auto& list = view.AtomF[a];
    if (!geometry && list.size() == count && key == view.AtomKey[a] &&
        (!sums || (view.AtomSums[a].size() == 2 * TPhaseView::SumRows * count &&
                   (view.AtomSumsStale[a] == 0 || (view.AtomSumsStale[a] == 2 && !products)))))
      continue;
    view.AtomKey[a] = key;
    changed = true;
    list.resize(count);
    if (sums) {
      // Rows of another length are laid out anew (a row left unmade stays zero).
      if (view.AtomSums[a].size() != 2 * TPhaseView::SumRows * count)
        view.AtomSums[a].assign(2 * TPhaseView::SumRows * count, 0.0);
      view.AtomWeights[a].resize(count);
      view.AtomSumsStale[a] = made;
    } else if (a < view.AtomSums.size()) {
      view.AtomSumsStale[a] = 1;
    }
    moved.push_back(a);
  }
  // The atoms that moved, four at a time.
  if (!moved.empty()) UpdateImages(view);
  const bool paired = PairedOps(view.Phase) != nullptr;
  if (sums) view.PairedSums = paired;
  std::vector<double> turns(moved.empty() ? 0 : 8 * std::max<std::size_t>(64, view.ImageCount));
  // The reach of the tables: the largest |h'_i| of any image.
  std::size_t reach = 0;
  if (!moved.empty()) {
    constexpr std::size_t Lanes = TPhaseView::ImageLanes, Size = TPhaseView::ImageSize;
    for (std::size_t f = 0; f < view.Images.size(); f += Lanes * Size)
      for (std::size_t i = 0; i < 3 * Lanes; ++i)
        reach = std::max(reach, static_cast<std::size_t>(std::fabs(view.Images[f + i])));
  }
  std::vector<double> table(moved.empty() ? 0 : 3 * (2 * reach + 1) * 2 * TPhaseView::ImageLanes);
  for (std::size_t first = 0; first < moved.size(); first += 4) {
    TAtomGroup g;
    g.Count = std::min<std::size_t>(4, moved.size() - first);
    for (std::size_t l = 0; l < 4; ++l) {
      const std::size_t a = moved[first + std::min(l, g.Count - 1)];
      const TAtom& atom = *phase.Atom(TAtomNo::OfIndex(static_cast<int>(a)));
      g.X[0][l] = atom.Position[0];
      g.X[1][l] = atom.Position[1];
      g.X[2][l] = atom.Position[2];
      g.Atom[l] = &atom;
      g.Aniso[l] = atom.B11 != 0 || atom.B22 != 0 || atom.B33 != 0 || atom.B12 != 0 || atom.B13 != 0 || atom.B23 != 0;
      g.AnyAniso = g.AnyAniso || g.Aniso[l];
      g.Weight[l] = atom.N * OccupancyFactor(view, static_cast<int>(a));
      g.B[l] = atom.B + phase.IsoThermal;
      g.F[l] = view.AtomF[a].data();
      g.Sums[l] = sums ? view.AtomSums[a].data() : nullptr;
      g.Weights[l] = sums ? view.AtomWeights[a].data() : nullptr;
    }
    GroupContributions(view, paired, sums, products, g, turns.data(), turns.data() + turns.size() / 2, table.data(),
                       reach);
  }
  // Scattering factors: new with the cell or with refined entries.
  bool scatter = view.ScatterKey.size() != 2 * atoms;
  view.ScatterKey.resize(2 * atoms);
  for (std::size_t a = 0; a < atoms; ++a) {
    const TScatterFactor* e = view.Scatterers[a].Entry;
    const double fp = e != nullptr ? e->FPrime : 0.0, fpp = e != nullptr ? e->FDoublePrime : 0.0;
    scatter = scatter || view.ScatterKey[2 * a] != fp || view.ScatterKey[2 * a + 1] != fpp;
    view.ScatterKey[2 * a] = fp;
    view.ScatterKey[2 * a + 1] = fpp;
  }
  if (geometry || scatter || view.Form.size() != atoms * count) {
    view.Form.resize(atoms * count);
    // A derivative pass takes the slopes too (the cell's columns read them):
    // from the same exponentials.
    const bool slopes = FDerivativePass;
    view.FormSlope.resize(slopes ? atoms * count : 0);
    for (std::size_t a = 0; a < atoms; ++a) {
      double* form = view.Form.data() + a * count;
      double* slope = slopes ? view.FormSlope.data() + a * count : nullptr;
      // Atoms of one kind share their values: a cell that moves makes them
      // again for every reflection, each a sum of exponentials.
      std::size_t same = a;
      for (std::size_t b = 0; b < a && same == a; ++b)
        if (ScattersAlike(view.Scatterers[a], view.Scatterers[b])) same = b;
      if (same != a) {
        std::copy_n(view.Form.data() + same * count, count, form);
        if (slopes) std::copy_n(view.FormSlope.data() + same * count, count, slope);
        continue;
      }
      for (std::size_t k = 0; k < count; ++k) {
        const double d = view.Reflections[TReflectionIndex(k)].D;
        if (slopes) form[k] = view.Scatterers[a].RealWithSlope(0.25 / (d * d), slope[k]);
        else form[k] = view.Scatterers[a].Real(0.25 / (d * d));
      }
    }
    changed = true;
  }
  if (!changed) return;
  // F(h) = sum (f + i f'') G and the Friedel mate's |F(-h)| = |sum (f - i f'') G|;
  // the powder intensity takes their mean (a powder line holds both mates).
  // Summed atom by atom along the reflections, each atom's values in a row.
  // The complex products written out as the library makes them, ac - bd
  // and ad + bc, without its check for a product that is not a number
  // (which cost as much as the products); the parts in rows of their own.
  std::vector<double> parts(4 * count);
  double *plusRe = parts.data(), *plusIm = plusRe + count, *minusRe = plusIm + count, *minusIm = minusRe + count;
  for (std::size_t a = 0; a < atoms; ++a) {
    const double* form = view.Form.data() + a * count;
    const double f2 = view.Scatterers[a].Imaginary(), minusF2 = -f2;
    const std::complex<double>* g = view.AtomF[a].data();
    for (std::size_t k = 0; k < count; ++k) {
      const double f1 = form[k], gr = g[k].real(), gi = g[k].imag();
      plusRe[k] += f1 * gr - f2 * gi;
      plusIm[k] += f1 * gi + f2 * gr;
      minusRe[k] += f1 * gr - minusF2 * gi;
      minusIm[k] += f1 * gi + minusF2 * gr;
    }
  }
  for (std::size_t k = 0; k < count; ++k) {
    TReflection& r = view.Reflections[TReflectionIndex(k)];
    const std::complex<double> plus(plusRe[k], plusIm[k]), minus(minusRe[k], minusIm[k]);
    r.F = plus;
    r.F2 = 0.5 * (std::norm(plus) + std::norm(minus));
  }
}

std::complex<double> TPattern::StructureFactor(THistogramNo h, const TPhaseView& view, const TMiller& hkl) const {
  (void)h;
  const TPhase& phase = *FModel.Phase(view.Phase);
  const TCell cell = Cell(view.Phase);
  const double q = cell.InverseDSquared(hkl);
  const double stol2 = 0.25 * q;
  std::complex<double> f = 0;
  for (int a = 0; a < phase.AtomCount() && a < static_cast<int>(view.Scatterers.size()); ++a) {
    const TScatterer& sc = view.Scatterers[static_cast<std::size_t>(a)];
    f += std::complex<double>(sc.Real(stol2), sc.Imaginary()) * AtomContribution(view, a, hkl, stol2, phase);
  }
  return f;
}

// F(000) in electrons (X-rays) or fm (neutrons): N x the group's order atoms
// of each kind, as AtomContribution counts them.
double TPattern::ForwardScattering(THistogramNo h, const TPhaseView& view) const {
  (void)h;
  const TPhase& phase = *FModel.Phase(view.Phase);
  double sum = 0;
  for (int a = 0; a < phase.AtomCount() && a < static_cast<int>(view.Scatterers.size()); ++a) {
    const TAtom& atom = *phase.Atom(TAtomNo::OfIndex(a));
    sum += view.Scatterers[static_cast<std::size_t>(a)].Forward() * atom.N * Group(view.Phase).Order();
  }
  return sum;
}

namespace zv_pattern {

// d|F|^2 of every reflection of the view for each use (use-major: use u,
// reflection k at u x count + k), and, with slope, d|F|^2 /
// d(sin(theta)/lambda)^2 at the current values (Angstrom^2). Closed forms:
// dF/dx_i = 2 pi i sum h'_i (...), dF/dB = -s^2 F, dF/dbeta_ij = -(2 -
// delta_ij) sum h'_i h'_j (...), coordinates in fractions of the cell.
void StructureFactorDerivatives(const TPattern& pattern, const TPhase& phase, const TPhaseView& view,
                                const std::vector<TSfUse>& uses, bool slope, std::vector<double>& dF2,
                                std::vector<double>& dF2ds) {
  using cplx = std::complex<double>;
  const std::size_t count = view.Reflections.size();
  const std::size_t atoms = view.AtomF.size();
  dF2ds.assign(count, 0.0);
  if (phase.CalcMethod != 0 || atoms == 0 || view.Form.size() != atoms * count || view.AtomSums.size() != atoms ||
      view.AtomWeights.size() != atoms) {
    dF2.assign(count * uses.size(), 0.0);
    return;
  }
  // Every entry is written below, use by use along the reflections.
  dF2.resize(count * uses.size());
  // Per atom: its displacement with the phase's, and the first atom that
  // scatters the same (whose slopes it shares, made once).
  std::vector<double> displacement(atoms), occupancy(atoms), slopeOf(slope ? atoms * count : 0);
  std::vector<std::size_t> sameAs(atoms);
  for (std::size_t a = 0; a < atoms; ++a) {
    const TAtom& atom = *phase.Atom(TAtomNo::OfIndex(static_cast<int>(a)));
    displacement[a] = atom.B + phase.IsoThermal;
    occupancy[a] = atom.N;
    const TScatterer& sa = view.Scatterers[a];
    sameAs[a] = a;
    for (std::size_t b = 0; b < a; ++b) {
      const TScatterer& sb = view.Scatterers[b];
      if (sb.Neutron == sa.Neutron && sb.Entry == sa.Entry &&
          (sa.Entry != nullptr || std::equal(sa.Coef, sa.Coef + 9, sb.Coef))) {
        sameAs[a] = b;
        break;
      }
    }
  }
  // F+ and F- of every reflection first; then the atoms' columns atom by
  // atom along the reflections, so each atom's sums are read in a row (a
  // reflection at a time across the atoms misses the cache at every atom).
  // The complex products here are written out as the library makes them,
  // ac - bd and ad + bc, without its check for a product that is not a
  // number (every value is finite here), which cost as much as the products.
  std::vector<cplx> plusOf(count), minusOf(count);
  for (std::size_t a = 0; a < atoms; ++a) {
    const double* form = view.Form.data() + a * count;
    const double f2 = view.Scatterers[a].Imaginary(), minusF2 = -f2;
    const cplx* g = view.AtomF[a].data();
    for (std::size_t k = 0; k < count; ++k) {
      const double f1 = form[k], gr = g[k].real(), gi = g[k].imag();
      plusOf[k] += cplx(f1 * gr - f2 * gi, f1 * gi + f2 * gr);
      minusOf[k] += cplx(f1 * gr - minusF2 * gi, f1 * gi + minusF2 * gr);
    }
  }
  std::vector<std::vector<std::size_t>> usesOf(atoms);
  for (std::size_t u = 0; u < uses.size(); ++u)
    if (uses[u].Kind == sfAtom && static_cast<std::size_t>(uses[u].Atom) < atoms)
      usesOf[static_cast<std::size_t>(uses[u].Atom)].push_back(u);
  // Per reflection, made once for all of an atom's uses: the weight that
  // made the atom's F, and how a change of its sum moves |F|^2.
  std::vector<double> stol2Of(count), weightOf(count), alongReOf(count), alongImOf(count);
  for (std::size_t k = 0; k < count; ++k) {
    const TReflection& r = view.Reflections[TReflectionIndex(k)];
    stol2Of[k] = 0.25 / (r.D * r.D);
  }
  const std::size_t row = count;  // a row of sums' parts (TPhaseView::AtomSums)
  for (std::size_t a = 0; a < atoms; ++a) {
    if (usesOf[a].empty()) continue;
    const double f2 = view.Scatterers[a].Imaginary(), minusF2 = -f2;
    const double occupancyFactor = pattern.OccupancyFactor(view, static_cast<int>(a));
    const double* form = view.Form.data() + a * count;
    const double* atomSums = view.AtomSums[a].data();
    const cplx* atomF = view.AtomF[a].data();
    // The weight that made the atom's F: its derivatives are those of F as made.
    const double* weights = view.AtomWeights[a].data();
    for (std::size_t k = 0; k < count; ++k) {
      weightOf[k] = occupancyFactor * weights[k];
      const double f1 = form[k];
      // conj(F+) (f1 + i f2) + conj(F-) (f1 - i f2): a change dG of the
      // atom's sum changes |F+|^2 + |F-|^2 by Re(along dG).
      const double pr = plusOf[k].real(), pi = -plusOf[k].imag(), mr = minusOf[k].real(), mi = -minusOf[k].imag();
      alongReOf[k] = (pr * f1 - pi * f2) + (mr * f1 - mi * minusF2);
      alongImOf[k] = (pr * f2 + pi * f1) + (mr * minusF2 + mi * f1);
    }
    // Each use along the reflections: its sum's two rows read in a stream.
    for (const std::size_t u : usesOf[a]) {
      const TAtomParam type = uses[u].Type;
      double* out = dF2.data() + u * count;
      if (type <= apZ) {
        // (occupancy weight) i 2 pi times the sum along h'
        const double* sr = atomSums + 2 * static_cast<std::size_t>(type - apX) * row;
        const double* si = sr + row;
        // Paired, the sums along h' are imaginary: their row of real parts
        // holds zeros and is not read.
        const auto along = [&](auto paired) {
          for (std::size_t k = 0; k < count; ++k) {
            const double ow = occupancy[a] * weightOf[k], zero = 0.0 * ow, turn = (2 * Pi) * ow;
            const double real = decltype(paired)::value ? 0.0 : sr[k];
            const double re = zero * real - turn * si[k];
            const double im = zero * si[k] + turn * real;
            out[k] = alongReOf[k] * re - alongImOf[k] * im;
          }
        };
        if (view.PairedSums) along(std::true_type());
        else along(std::false_type());
      } else if (type == apB) {
        for (std::size_t k = 0; k < count; ++k) {
          const double re = atomF[k].real() * -stol2Of[k];
          const double im = atomF[k].imag() * -stol2Of[k];
          out[k] = alongReOf[k] * re - alongImOf[k] * im;
        }
      } else if (type == apN) {
        const double* sr = atomSums + 2 * 3 * row;
        const double* si = sr + row;
        for (std::size_t k = 0; k < count; ++k) {
          const double re = sr[k] * weightOf[k];
          const double im = si[k] * weightOf[k];
          out[k] = alongReOf[k] * re - alongImOf[k] * im;
        }
      } else {
        const int q = type - apB11;
        const double* sr = atomSums + 2 * static_cast<std::size_t>(4 + q) * row;
        const double* si = sr + row;
        for (std::size_t k = 0; k < count; ++k) {
          const double factor = occupancy[a] * weightOf[k] * (q < 3 ? -1.0 : -2.0);
          const double re = sr[k] * factor;
          const double im = si[k] * factor;
          out[k] = alongReOf[k] * re - alongImOf[k] * im;
        }
      }
    }
  }
  for (std::size_t u = 0; u < uses.size(); ++u) {
    const TSfUse& use = uses[u];
    if (use.Kind == sfAtom && static_cast<std::size_t>(use.Atom) < atoms) continue;  // made above
    for (std::size_t k = 0; k < count; ++k) {
      const TReflection& r = view.Reflections[TReflectionIndex(k)];
      const double stol2 = 0.25 / (r.D * r.D);
      const cplx plus = plusOf[k], minus = minusOf[k];
      cplx dPlus = 0, dMinus = 0;
      switch (use.Kind) {
        case sfAtom: break;
        case sfIso:
          dPlus = -stol2 * plus;
          dMinus = -stol2 * minus;
          break;
        case sfFPrime:
        case sfFDoublePrime: {
          cplx sum = 0;
          bool neutron = false;
          for (std::size_t a = 0; a < atoms; ++a)
            if (view.Scatterers[a].Entry == use.Entry) {
              sum += view.AtomF[a][k];
              neutron = view.Scatterers[a].Neutron;
            }
          if (use.Kind == sfFPrime) {
            dPlus = dMinus = sum;
          } else if (!neutron) {
            dPlus = cplx(0, 1) * sum;
            dMinus = cplx(0, -1) * sum;
          }
          break;
        }
      }
      dF2[u * count + k] = (std::conj(plus) * dPlus).real() + (std::conj(minus) * dMinus).real();
    }
  }
  if (!slope) return;
  // d|F|^2 / d(s^2), atom by atom along the reflections as well; atoms that
  // scatter alike share their slopes.
  std::vector<cplx> sPlusOf(count), sMinusOf(count);
  for (std::size_t a = 0; a < atoms; ++a) {
    double* slopes = slopeOf.data() + sameAs[a] * count;
    if (sameAs[a] == a && view.FormSlope.size() == view.Form.size())
      std::copy_n(view.FormSlope.data() + a * count, count, slopes);
    else if (sameAs[a] == a)
      for (std::size_t k = 0; k < count; ++k) {
        const TReflection& r = view.Reflections[TReflectionIndex(k)];
        slopes[k] = view.Scatterers[a].RealSlope(0.25 / (r.D * r.D));
      }
    const double* form = view.Form.data() + a * count;
    const double f2 = view.Scatterers[a].Imaginary();
    const double b = displacement[a];
    const cplx* g = view.AtomF[a].data();
    const double minusF2 = -f2;
    for (std::size_t k = 0; k < count; ++k) {
      // (slope - b (f1 +- i f2)) g, the complex products written out as above.
      const double gr = g[k].real(), gi = g[k].imag();
      const double tr = slopes[k] - form[k] * b, plusI = -(f2 * b), minusI = -(minusF2 * b);
      sPlusOf[k] += cplx(tr * gr - plusI * gi, tr * gi + plusI * gr);
      sMinusOf[k] += cplx(tr * gr - minusI * gi, tr * gi + minusI * gr);
    }
  }
  for (std::size_t k = 0; k < count; ++k)
    dF2ds[k] = (std::conj(plusOf[k]) * sPlusOf[k]).real() + (std::conj(minusOf[k]) * sMinusOf[k]).real();
}

}  // namespace zv_pattern
