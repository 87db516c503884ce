#include "core/pattern.h"

#include <algorithm>
#include <cmath>

#include "core/derivatives.h"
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
// phase's overall value.
// Occupancy convention: N is the site fraction times m / M (m the site's
// multiplicity, M the group's general multiplicity), so N x M atoms sit in
// the cell and the sum is never divided by the order of the site's
// stabiliser. A fully occupied general position has N = 1; a full 4-fold
// site of P n m a (M = 8) has N = 0.5.
std::complex<double> TPattern::AtomContribution(const TPhaseView& view, int atom, const TMiller& hkl, double stol2,
                                                const TPhase& phase, std::array<std::complex<double>, 10>* sums) const {
  static constexpr int PairI[6] = {0, 1, 2, 0, 0, 1}, PairJ[6] = {0, 1, 2, 1, 2, 2};
  if (sums != nullptr) sums->fill(0);
  const TAtom& a = *phase.Atom(atom + 1);
  const TVec3 x{a.X, a.Y, a.Z};
  const bool aniso = a.B11 != 0 || a.B22 != 0 || a.B33 != 0 || a.B12 != 0 || a.B13 != 0 || a.B23 != 0;
  std::complex<double> sum = 0;
  const std::vector<TSymOp>& ops = Group(view.Phase).Operations();
  const std::vector<int>* paired = PairedOps(view.Phase);
  const std::size_t count = paired != nullptr ? paired->size() : ops.size();
  for (std::size_t o = 0; o < count; ++o) {
    const TSymOp& op = ops[paired != nullptr ? static_cast<std::size_t>((*paired)[o]) : o];
    const TMiller hr = op.ApplyToHkl(hkl);
    const double angle = 2 * Pi * (hr[0] * x[0] + hr[1] * x[1] + hr[2] * x[2] + hkl[0] * op.T[0] + hkl[1] * op.T[1] + hkl[2] * op.T[2]);
    double t = 1.0;
    if (aniso) {
      // Anisotropic factor exp(-(b11 h^2 + b22 k^2 + b33 l^2 + 2 b12 hk + 2 b13 hl + 2 b23 kl)) of the image.
      t = std::exp(-(a.B11 * hr[0] * hr[0] + a.B22 * hr[1] * hr[1] + a.B33 * hr[2] * hr[2] +
                     2.0 * (a.B12 * hr[0] * hr[1] + a.B13 * hr[0] * hr[2] + a.B23 * hr[1] * hr[2])));
    }
    const std::complex<double> e = t * std::complex<double>(std::cos(angle), std::sin(angle));
    if (paired != nullptr) {
      // With the partner (-R, -t): the conjugate term at -h'.
      const double re = 2 * e.real(), im = 2 * e.imag();
      sum += re;
      if (sums != nullptr) {
        for (int i = 0; i < 3; ++i) (*sums)[i] += std::complex<double>(0, double(hr[i]) * im);
        for (int q = 0; q < 6; ++q) (*sums)[3 + q] += double(hr[PairI[q]] * hr[PairJ[q]]) * re;
        (*sums)[9] += re;
      }
      continue;
    }
    sum += e;
    if (sums != nullptr) {
      for (int i = 0; i < 3; ++i) (*sums)[i] += double(hr[i]) * e;
      for (int q = 0; q < 6; ++q) (*sums)[3 + q] += double(hr[PairI[q]] * hr[PairJ[q]]) * e;
      (*sums)[9] += e;
    }
  }
  const double b = a.B + phase.IsoThermal;
  return sum * (a.N * OccupancyFactor(view, atom) * std::exp(-b * stol2));
}

const std::vector<int>* TPattern::PairedOps(int phase) const {
  const std::size_t p = static_cast<std::size_t>(phase - 1);
  return p < FPairedOps.size() && !FPairedOps[p].empty() ? &FPairedOps[p] : nullptr;
}

void TPattern::UpdateImages(TPhaseView& view) const {
  static constexpr int PairI[6] = {0, 1, 2, 0, 0, 1}, PairJ[6] = {0, 1, 2, 1, 2, 2};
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
        for (int i = 0; i < 3; ++i) out[i * Lanes + lane] = hr[i];
        for (int q = 0; q < 6; ++q) out[(3 + q) * Lanes + lane] = double(hr[PairI[q]] * hr[PairJ[q]]);
        for (int i = 0; i < 3; ++i) out[(9 + i) * Lanes + lane] = r.Hkl[i] * op.T[i];
        out[12 * Lanes + lane] = 1.0;
      }
}

namespace zv_pattern {

namespace {

// cos(2 pi u) and sin(2 pi u) for u in turns: the whole turns and a half
// turn taken off exactly, then the series on |2 pi u| <= pi / 2. Cheaper
// than the library's call and no less accurate for an angle given in turns.
inline void CosSinTurns(double u, double& c, double& s) {
  // Rounded to the nearest whole number by the 1.5 x 2^52 sum, without a call.
  if (std::fabs(u) < 0x1p51)
    u -= (u + 0x1.8p52) - 0x1.8p52;
  else
    u -= std::nearbyint(u);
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

// One atom's sums over the images of a reflection (see AtomContributionOf).
struct TImageSums {
  double Re = 0, Im = 0;
  double Along[3] = {}, AlongRe[3] = {};  // h'_i x the imaginary and the real part
  double ProdRe[7] = {}, ProdIm[7] = {};  // h'_i h'_j (the last: 1) x the real and the imaginary part
};

// The anisotropic factor of an image, made as AtomContribution makes it
// (outside the wide-register build, whose fused multiply-adds would round
// its single-precision sum differently).
[[gnu::noinline]] double AnisotropicFactor(const TAtom& a, int i0, int i1, int i2) {
  return std::exp(-(a.B11 * i0 * i0 + a.B22 * i1 * i1 + a.B33 * i2 * i2 +
                    2.0 * (a.B12 * i0 * i1 + a.B13 * i0 * i2 + a.B23 * i1 * i2)));
}

// The sums four operations at once, kept in registers: with the operations
// paired only the real sums and those along h'_i (imaginary) are wanted, and
// the rest is never formed.
template <bool Paired, bool Sums>
[[gnu::always_inline]] inline void ImageSumsOf(const double* image, std::size_t fours, const TAtom& a, TImageSums& out) {
  constexpr std::size_t Lanes = TPhaseView::ImageLanes, Size = TPhaseView::ImageSize;
  const double x0 = a.X, x1 = a.Y, x2 = a.Z;
  const bool aniso = a.B11 != 0 || a.B22 != 0 || a.B33 != 0 || a.B12 != 0 || a.B13 != 0 || a.B23 != 0;
  TV4 sumRe = {}, sumIm = {};
  TV4 along[3] = {}, alongRe[3] = {}, prodRe[7] = {}, prodIm[7] = {};
  for (std::size_t f = 0; f < fours; ++f, image += Lanes * Size) {
    const TV4 h0 = Load4(image), h1 = Load4(image + Lanes), h2 = Load4(image + 2 * Lanes);
    TV4 u = h0 * x0 + h1 * x1 + h2 * x2 +
            (Load4(image + 9 * Lanes) + Load4(image + 10 * Lanes) + Load4(image + 11 * Lanes));
    TV4 c, s;
    const bool near = std::fabs(u[0]) < 0x1p51 && std::fabs(u[1]) < 0x1p51 && std::fabs(u[2]) < 0x1p51 &&
                      std::fabs(u[3]) < 0x1p51;
    if (near) {
      // The whole turns off by the 1.5 x 2^52 sum, then a half turn where
      // more than a quarter is left, so the series sees |2 pi u| <= pi / 2.
      u -= (u + 0x1.8p52) - 0x1.8p52;
      const TV4 zero = {}, half = zero + 0.5, one = zero + 1.0;
      const TV4 shift = u > 0.25 ? half : (u < -0.25 ? -half : zero);
      const TV4 sign = shift != 0 ? -one : one;
      u -= shift;
      const TV4 b = (2 * Pi) * u, b2 = b * b;
      c = sign * CosSeries(b2);
      s = sign * b * SinSeries(b2);
    } else {
      for (std::size_t l = 0; l < Lanes; ++l) CosSinTurns(u[l], c[l], s[l]);
    }
    const TV4 live = Load4(image + 12 * Lanes);  // 0 in the lanes that fill the four
    TV4 t = live;
    if (aniso)
      for (std::size_t l = 0; l < Lanes; ++l) {
        if (live[l] == 0) continue;
        t[l] = AnisotropicFactor(a, static_cast<int>(h0[l]), static_cast<int>(h1[l]), static_cast<int>(h2[l]));
      }
    const TV4 re = t * c, im = t * s;
    const TV4 hr[3] = {h0, h1, h2};
    sumRe += re;
    if (!Paired) sumIm += im;
    if (!Sums) continue;
#pragma GCC unroll 3
    for (int i = 0; i < 3; ++i) {
      along[i] += hr[i] * im;
      if (!Paired) alongRe[i] += hr[i] * re;
    }
#pragma GCC unroll 6
    for (int q = 0; q < 6; ++q) {
      const TV4 hh = Load4(image + static_cast<std::size_t>(3 + q) * Lanes);
      prodRe[q] += hh * re;
      if (!Paired) prodIm[q] += hh * im;
    }
    prodRe[6] += re;
    if (!Paired) prodIm[6] += im;
  }
  out.Re = Sum4(sumRe);
  out.Im = Sum4(sumIm);
  if (!Sums) return;
#pragma GCC unroll 3
  for (int i = 0; i < 3; ++i) {
    out.Along[i] = Sum4(along[i]);
    out.AlongRe[i] = Sum4(alongRe[i]);
  }
#pragma GCC unroll 7
  for (int q = 0; q < 7; ++q) {
    out.ProdRe[q] = Sum4(prodRe[q]);
    out.ProdIm[q] = Sum4(prodIm[q]);
  }
}

[[gnu::target_clones("arch=x86-64-v3", "default")]] void ImageSums(const double* image, std::size_t fours,
                                                               const TAtom& a, bool paired, bool sums,
                                                               TImageSums& out) {
  if (paired) {
    if (sums)
      ImageSumsOf<true, true>(image, fours, a, out);
    else
      ImageSumsOf<true, false>(image, fours, a, out);
  } else {
    if (sums)
      ImageSumsOf<false, true>(image, fours, a, out);
    else
      ImageSumsOf<false, false>(image, fours, a, out);
  }
}

}  // namespace

}  // namespace zv_pattern

// AtomContribution's sum taken from the view's images of reflection k, four
// operations at once. The sums with derivatives are kept in locals while
// the operations are summed: with the operations paired, those along h'_i
// are imaginary and the rest real, and each is summed as a real.
std::complex<double> TPattern::AtomContributionOf(const TPhaseView& view, int atom, std::size_t k, double stol2,
                                                  const TPhase& phase, std::array<std::complex<double>, 10>* sums) const {
  using namespace zv_pattern;
  constexpr std::size_t Lanes = TPhaseView::ImageLanes, Size = TPhaseView::ImageSize;
  const TAtom& a = *phase.Atom(atom + 1);
  const bool paired = PairedOps(view.Phase) != nullptr;
  const std::size_t fours = (view.ImageCount + Lanes - 1) / Lanes;
  TImageSums t;
  ImageSums(view.Images.data() + k * fours * Lanes * Size, fours, a, paired, sums != nullptr, t);
  std::complex<double> sum;
  if (paired) {
    // With the partner (-R, -t): the conjugate term at -h', twice the real part.
    sum = 2 * t.Re;
    if (sums != nullptr) {
      for (int i = 0; i < 3; ++i) (*sums)[static_cast<std::size_t>(i)] = std::complex<double>(0, 2 * t.Along[i]);
      for (int q = 0; q < 7; ++q) (*sums)[static_cast<std::size_t>(3 + q)] = 2 * t.ProdRe[q];
    }
  } else {
    sum = std::complex<double>(t.Re, t.Im);
    if (sums != nullptr) {
      for (int i = 0; i < 3; ++i) (*sums)[static_cast<std::size_t>(i)] = std::complex<double>(t.AlongRe[i], t.Along[i]);
      for (int q = 0; q < 7; ++q)
        (*sums)[static_cast<std::size_t>(3 + q)] = std::complex<double>(t.ProdRe[q], t.ProdIm[q]);
    }
  }
  const double b = a.B + phase.IsoThermal;
  return sum * (a.N * OccupancyFactor(view, atom) * std::exp(-b * stol2));
}

void TPattern::UpdateStructureFactors(int /*h: the view is that histogram's*/, TPhaseView& view) {
  const TPhase& phase = *FModel.Phase(view.Phase);
  const std::size_t atoms = phase.CalcMethod == 0 ? static_cast<std::size_t>(phase.AtomCount()) : 0;
  const std::size_t count = view.Reflections.size();
  // The cell and the overall displacement change every atom's contribution.
  const double shared[8] = {phase.A, phase.B, phase.C, phase.Alpha, phase.Beta, phase.Gamma, phase.IsoThermal,
                            double(phase.AtomCount())};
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
    geometry = true;
  }
  bool changed = geometry;
  for (std::size_t a = 0; a < atoms; ++a) {
    const TAtom& atom = *phase.Atom(static_cast<int>(a) + 1);
    std::array<float, 11> key{atom.X, atom.Y, atom.Z, atom.B, atom.N, atom.B11, atom.B22, atom.B33, atom.B12, atom.B13, atom.B23};
    auto& list = view.AtomF[a];
    if (!geometry && list.size() == count && key == view.AtomKey[a] && (!sums || view.AtomSums[a].size() == count)) continue;
    view.AtomKey[a] = key;
    changed = true;
    list.resize(count);
    if (sums)
      view.AtomSums[a].resize(count);
    else if (a < view.AtomSums.size())
      view.AtomSums[a].clear();
    UpdateImages(view);
    for (std::size_t k = 0; k < count; ++k) {
      const TReflection& r = view.Reflections[k];
      list[k] = AtomContributionOf(view, static_cast<int>(a), k, 0.25 / (r.D * r.D), phase,
                                   sums ? &view.AtomSums[a][k] : nullptr);
    }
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
    for (std::size_t a = 0; a < atoms; ++a) {
      double* form = view.Form.data() + a * count;
      // Atoms of one kind share their values: a cell that moves makes them
      // again for every reflection, each a sum of exponentials.
      std::size_t same = a;
      for (std::size_t b = 0; b < a && same == a; ++b)
        if (ScattersAlike(view.Scatterers[a], view.Scatterers[b])) same = b;
      if (same != a) {
        std::copy_n(view.Form.data() + same * count, count, form);
        continue;
      }
      for (std::size_t k = 0; k < count; ++k) {
        const double d = view.Reflections[k].D;
        form[k] = view.Scatterers[a].Real(0.25 / (d * d));
      }
    }
    changed = true;
  }
  if (!changed) return;
  // F(h) = sum (f + i f'') G and the Friedel mate's |F(-h)| = |sum (f - i f'') G|;
  // the powder intensity takes their mean.
  for (std::size_t k = 0; k < count; ++k) {
    TReflection& r = view.Reflections[k];
    std::complex<double> plus = 0, minus = 0;
    for (std::size_t a = 0; a < atoms; ++a) {
      const double f1 = view.Form[a * count + k], f2 = view.Scatterers[a].Imaginary();
      plus += std::complex<double>(f1, f2) * view.AtomF[a][k];
      minus += std::complex<double>(f1, -f2) * view.AtomF[a][k];
    }
    r.F = plus;
    r.F2 = 0.5 * (std::norm(plus) + std::norm(minus));
  }
}

std::complex<double> TPattern::StructureFactor(int h, const TPhaseView& view, const TMiller& hkl) const {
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

double TPattern::ForwardScattering(int h, const TPhaseView& view) const {
  (void)h;
  const TPhase& phase = *FModel.Phase(view.Phase);
  double sum = 0;
  for (int a = 0; a < phase.AtomCount() && a < static_cast<int>(view.Scatterers.size()); ++a) {
    const TAtom& atom = *phase.Atom(a + 1);
    sum += view.Scatterers[static_cast<std::size_t>(a)].Forward() * atom.N * Group(view.Phase).Order();
  }
  return sum;
}

namespace zv_pattern {

// d|F|^2 of every reflection of the view for each use (reflection-major),
// and, with slope, d|F|^2 / d(sin(theta)/lambda)^2 at the current values.
void StructureFactorDerivatives(const TPattern& pattern, const TPhase& phase, const TPhaseView& view,
                                const std::vector<TSfUse>& uses, bool slope, std::vector<double>& dF2,
                                std::vector<double>& dF2ds) {
  using cplx = std::complex<double>;
  const std::size_t count = view.Reflections.size();
  const std::size_t atoms = view.AtomF.size();
  dF2.assign(count * uses.size(), 0.0);
  dF2ds.assign(count, 0.0);
  if (phase.CalcMethod != 0 || atoms == 0 || view.Form.size() != atoms * count) return;
  if (view.AtomSums.size() != atoms) return;
  // Per atom: its displacement with the phase's, and the first atom that
  // scatters the same (whose slope it shares); per reflection the weights
  // and slopes of every atom, each made once.
  std::vector<double> displacement(atoms), occupancy(atoms), weight(atoms), slopeOf(atoms);
  std::vector<std::size_t> sameAs(atoms);
  std::vector<char> weighted(atoms, 0);
  // Per reflection and weighted atom: conj(F+) (f1 + i f2) + conj(F-) (f1 - i f2),
  // so that a change dG of the atom's sum changes |F+|^2 + |F-|^2 by Re(R dG).
  std::vector<cplx> along(atoms);
  for (std::size_t a = 0; a < atoms; ++a) {
    const TAtom& atom = *phase.Atom(static_cast<int>(a) + 1);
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
  for (const TSfUse& use : uses)
    if (use.Kind == sfAtom && static_cast<std::size_t>(use.Atom) < atoms) weighted[static_cast<std::size_t>(use.Atom)] = 1;
  for (std::size_t k = 0; k < count; ++k) {
    const TReflection& r = view.Reflections[k];
    const double stol2 = 0.25 / (r.D * r.D);
    for (std::size_t a = 0; a < atoms; ++a)
      if (weighted[a]) weight[a] = pattern.OccupancyFactor(view, static_cast<int>(a)) * std::exp(-displacement[a] * stol2);
    cplx plus = 0, minus = 0;
    for (std::size_t a = 0; a < atoms; ++a) {
      const double f1 = view.Form[a * count + k], f2 = view.Scatterers[a].Imaginary();
      plus += cplx(f1, f2) * view.AtomF[a][k];
      minus += cplx(f1, -f2) * view.AtomF[a][k];
    }
    for (std::size_t a = 0; a < atoms; ++a)
      if (weighted[a]) {
        const double f1 = view.Form[a * count + k], f2 = view.Scatterers[a].Imaginary();
        along[a] = std::conj(plus) * cplx(f1, f2) + std::conj(minus) * cplx(f1, -f2);
      }
    for (std::size_t u = 0; u < uses.size(); ++u) {
      const TSfUse& use = uses[u];
      cplx dPlus = 0, dMinus = 0;
      switch (use.Kind) {
        case sfAtom: {
          const std::size_t a = static_cast<std::size_t>(use.Atom);
          if (a >= atoms) break;
          const auto& sums = view.AtomSums[a][k];
          cplx dG = 0;
          if (use.Type <= 3)
            dG = occupancy[a] * weight[a] * cplx(0, 2 * Pi) * sums[static_cast<std::size_t>(use.Type - 1)];
          else if (use.Type == 4)
            dG = -stol2 * view.AtomF[a][k];
          else if (use.Type == 5)
            dG = weight[a] * sums[9];
          else {
            const int q = use.Type - 6;
            dG = occupancy[a] * weight[a] * (q < 3 ? -1.0 : -2.0) * sums[static_cast<std::size_t>(3 + q)];
          }
          dF2[k * uses.size() + u] = (along[a] * dG).real();
          continue;
        }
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
      dF2[k * uses.size() + u] = (std::conj(plus) * dPlus).real() + (std::conj(minus) * dMinus).real();
    }
    if (slope) {
      cplx sPlus = 0, sMinus = 0;
      for (std::size_t a = 0; a < atoms; ++a) {
        const double f1 = view.Form[a * count + k], f2 = view.Scatterers[a].Imaginary();
        slopeOf[a] = sameAs[a] == a ? view.Scatterers[a].RealSlope(stol2) : slopeOf[sameAs[a]];
        const double f1s = slopeOf[a];
        const double b = displacement[a];
        sPlus += (f1s - b * cplx(f1, f2)) * view.AtomF[a][k];
        sMinus += (f1s - b * cplx(f1, -f2)) * view.AtomF[a][k];
      }
      dF2ds[k] = (std::conj(plus) * sPlus).real() + (std::conj(minus) * sMinus).real();
    }
  }
}

}  // namespace zv_pattern
