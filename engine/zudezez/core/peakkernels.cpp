// The peak kernels: each peak's windowed profile, and its partials, spread
// over the points under it.
#include "core/peakkernels.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <iterator>
#include <type_traits>

#include "core/series.h"
#include "core/vector4.h"
#include "model/rietclass.h"

namespace zv_pattern {

namespace {

// Simpson weights of Howard 1982's five sub-peaks at z = 0, 1/4, .. 1.
constexpr double HowardWeight[5] = {1.0 / 12, 4.0 / 12, 2.0 / 12, 4.0 / 12, 1.0 / 12};

// Digamma function (for the Pearson exponent's derivative): the recurrence
// psi(x) = psi(x + 1) - 1/x up to x >= 6, then the asymptotic series
// (Abramowitz & Stegun 6.3.18).
double Digamma(double x) {
  double r = 0;
  while (x < 6) {
    r -= 1 / x;
    x += 1;
  }
  const double f = 1 / (x * x);
  return r + std::log(x) - 0.5 / x - f * (1.0 / 12 - f * (1.0 / 120 - f * (1.0 / 252 - f * (1.0 / 240 - f / 132))));
}

constexpr int HowardSubPeaks = 5;

// The Finger-Cox-Jephcoat sub-peaks with their derivatives along S/L, H/L
// and 2theta, everything built into one function, twice (wide registers
// where the processor has them).
[[gnu::target_clones("arch=x86-64-v3", "default"), gnu::flatten]] int FcjDualSubPeaks(double sOverL, double hOverL,
                                                                                      TTwoTheta twoTheta, TDual<4>* off,
                                                                                      TDual<4>* w) {
  return FcjSubPeaks(TDual<4>::Seed(sOverL, 0), TDual<4>::Seed(hOverL, 1),
                     TTwoThetaOf<TDual<4>>::FromDegrees(TDual<4>::Seed(twoTheta.Degrees(), 2)), off, w);
}

}  // namespace

// With partials, the Finger-Cox-Jephcoat sub-peaks' derivatives too.
bool MakeSpread(const TPeakOf<double>& p, double fwhms, const TSample& s, TSpread& out, bool partials) {
  out.Kind = p.Kind;
  out.P = p.Position;
  out.I = p.Intensity;
  out.H = p.H();
  out.Mix = p.Mix();
  out.Asymmetry = p.Asymmetry;
  out.R = p.Asym;
  out.Sub = 0;
  out.DLowDS = out.DHighDS = 0;
  for (int q = 0; q < 3; ++q) out.DLow[q] = out.DHigh[q] = 0;
  if (!(p.Intensity != 0) || !std::isfinite(p.Intensity)) return false;
  double reach = fwhms * p.H(), low = 0, high = 0;
  if (p.Kind == TPeakShape::pkTof) {
    out.Shape = TPeakShape();
    out.Shape.Kind = TPeakShape::pkTof;
    out.Shape.H = p.H();
    out.Shape.Eta = p.Mix();
    out.Shape.Alpha = p.Alpha;
    out.Shape.Beta = p.Beta;
    out.Low = out.Shape.LowReach(fwhms);
    out.High = out.Shape.HighReach(fwhms);
    return out.Low > 0 || out.High > 0;
  }
  if (p.Asymmetry == akHoward) {
    out.Sub = HowardSubPeaks;
    for (int j = 0; j < HowardSubPeaks; ++j) {
      const double z = j / double(HowardSubPeaks - 1);
      out.Z2[j] = z * z;
      out.Off[j] = -p.Asym * z * z;
      out.W[j] = HowardWeight[j];
    }
    if (p.Asym > 0) {
      low = p.Asym;
      out.DLowDS = 1;
    } else if (p.Asym < 0) {
      high = -p.Asym;
      out.DHighDS = -1;
    }
  } else if (p.Asymmetry == akFcj) {
    // The sub-peaks, with partials their derivatives along S/L, H/L and
    // 2theta (the same values either way).
    using TFcjDual = TDual<4>;
    if (partials) {
      TFcjDual off[TShortList::Capacity], w[TShortList::Capacity];
      out.Sub = FcjDualSubPeaks(s.Asym1, s.Asym2, TTwoTheta::FromDegrees(p.TwoTheta), off, w);
      for (int j = 0; j < out.Sub; ++j) {
        out.Off[j] = off[j].V;
        out.W[j] = w[j].V;
        for (int q = 0; q < 3; ++q) {
          out.DOff[q][j] = off[j].Partial(q);
          out.RW[q][j] = w[j].Partial(q) / w[j].V;
        }
      }
    } else {
      out.Sub = FcjSubPeaks<double>(s.Asym1, s.Asym2, TTwoTheta::FromDegrees(p.TwoTheta), out.Off, out.W);
      for (int q = 0; q < 3; ++q)
        for (int j = 0; j < out.Sub; ++j) out.DOff[q][j] = out.RW[q][j] = 0;
    }
    int lowAt = -1, highAt = -1;
    for (int j = 0; j < out.Sub; ++j) {
      out.Z2[j] = 0;
      if (-out.Off[j] > low) {
        low = -out.Off[j];
        lowAt = j;
      }
      if (out.Off[j] > high) {
        high = out.Off[j];
        highAt = j;
      }
    }
    for (int q = 0; q < 3; ++q) {
      out.DLow[q] = lowAt >= 0 ? -out.DOff[q][lowAt] : 0.0;
      out.DHigh[q] = highAt >= 0 ? out.DOff[q][highAt] : 0.0;
    }
  }
  out.Low = reach + low;
  out.High = reach + high;
  if (p.H() <= 0) return false;
  if (p.Kind == TPeakShape::pkPearson) {
    // Pearson VII of FWHM H and exponent m, area 1: 2 Gamma(m) sqrt(2^(1/m) -
    // 1) / (sqrt(pi) Gamma(m - 1/2) H) (1 + 4 (2^(1/m) - 1) dd^2 / H^2)^-m.
    // Below m = 1/2 it has no finite area.
    const double m = p.Mix();
    if (m <= 0.5) return false;
    const double k = std::pow(2.0, 1.0 / m) - 1.0;
    out.Norm = 2.0 * std::exp(std::lgamma(m) - std::lgamma(m - 0.5)) * std::sqrt(k) / (std::sqrt(Pi) * p.H());
    out.K4 = 4.0 * k / (p.H() * p.H());
    const double dk = -std::pow(2.0, 1.0 / m) * std::log(2.0) / (m * m);
    out.DLogNormDm = Digamma(m) - Digamma(m - 0.5) + 0.5 * dk / k;
    out.DK4Dm = 4.0 * dk / (p.H() * p.H());
  } else {
    // Pseudo-Voigt of FWHM H, each part of area 1: the Lorentzian (H / 2 pi) /
    // (dd^2 + H^2 / 4) and the Gaussian 2 sqrt(ln 2 / pi) / H exp(-4 ln 2
    // dd^2 / H^2), all in the histogram's x.
    out.CL = 0.159155 * p.H();
    out.H2Q = 0.25 * p.H() * p.H();
    out.CG = 0.9394373 / p.H();
    out.KG = 2.772589 / (p.H() * p.H());
    out.InvH = 1.0 / p.H();
  }
  return true;
}

namespace {

// The base profile at dd; with Partials, also d/d dd, d/dH and d/dMix.
// gauss is exp(-KG dd^2) when the caller has it, negative otherwise.
template <bool Partials>
inline double BaseAt(const TSpread& s, double dd, double gauss, double& ddd, double& dh, double& dm) {
  if (s.Kind == TPeakShape::pkPearson) {
    const double u = 1.0 + s.K4 * dd * dd;
    const double v = s.Norm * std::pow(u, -s.Mix);
    if constexpr (Partials) {
      ddd = v * (-s.Mix) * 2.0 * s.K4 * dd / u;
      dh = v * (-1.0 / s.H + 2.0 * s.Mix * s.K4 * dd * dd / (s.H * u));
      dm = v * (s.DLogNormDm - std::log(u) - s.Mix * s.DK4Dm * dd * dd / u);
    }
    return v;
  }
  const double dd2 = dd * dd;
  const double inv = 1.0 / (dd2 + s.H2Q);
  const double l = s.CL * inv;
  const double g = s.CG * (gauss >= 0 ? gauss : std::exp(-s.KG * dd2));
  const double eta = s.Mix;
  if constexpr (Partials) {
    ddd = eta * (-2.0 * dd * l * inv) + (1 - eta) * g * (-2.0 * s.KG * dd);
    dh = eta * l * (s.InvH - 0.5 * s.H * inv) + (1 - eta) * g * s.InvH * (2.0 * s.KG * dd2 - 1.0);
    dm = l - g;
  }
  return eta * l + (1 - eta) * g;
}

// exp(-a) for |a| <= MaxWalkCorrection by its series to a^6 (the first
// term left out is below 2e-11 of it).
constexpr double MaxWalkCorrection = 0.1;
template <class T>
[[gnu::always_inline]] inline T ExpSmall(T a) {
  return 1.0 -
         a * (1.0 - a * (1.0 / 2) *
                        (1.0 - a * (1.0 / 3) * (1.0 - a * (1.0 / 4) * (1.0 - a * (1.0 / 5) * (1.0 - a * (1.0 / 6))))));
}

// exp(-KG dd^2) of every sub-peak along a grid of constant step, by
// g(i + 1) = g(i) r(i), r(i + 1) = r(i) c: two products a point instead of
// an exponential. Points that sit off the grid by eps (x stored in single
// precision) take the factor exp(-KG eps (2 dd - eps)) by its series, where
// that is tiny. Not used where the factors could leave the double range.
struct TGaussWalk {
  int Count = 0;
  double G[TShortList::Capacity] = {}, R[TShortList::Capacity] = {};
  double C = 1;

  bool Start(const TSpread& s, double first, double last, double step, double maxEps) {
    if (!(step > 0) || s.Kind != TPeakShape::pkPseudoVoigt) return false;
    const int count = s.Sub > 0 ? s.Sub : 1;
    for (int j = 0; j < count; ++j) {
      const double o = s.Sub > 0 ? s.Off[j] : 0.0;
      const double d0 = first - o, d1 = last - o;
      const double far = std::max(std::fabs(d0), std::fabs(d1));
      if (s.KG * far * far > 600 || s.KG * (2 * std::fabs(d0) * step + step * step) > 600) return false;
      if (s.KG * maxEps * (2 * far + maxEps) > MaxWalkCorrection) return false;
      G[j] = std::exp(-s.KG * d0 * d0);
      R[j] = std::exp(-s.KG * (2 * d0 * step + step * step));
    }
    C = std::exp(-2 * s.KG * step * step);
    Count = count;
    return true;
  }
  double Next(int j) {
    const double g = G[j];
    G[j] *= R[j];
    R[j] *= C;
    return g;
  }
};

}  // namespace

// The first point at or above v, and the first above v (from `from` on):
// on a constant step from the grid's guess, else by bisection.
std::size_t FirstAtOrAbove(const double* x, std::size_t n, const TGrid& grid, double v) {
  if (grid.Step > 0 && std::isfinite(v)) {
    const double guess = std::ceil((v - grid.X0) / grid.Step);
    std::size_t i = guess <= 0 ? 0 : (guess >= double(n) ? n : static_cast<std::size_t>(guess));
    while (i > 0 && x[i - 1] >= v) --i;
    while (i < n && x[i] < v) ++i;
    return i;
  }
  return static_cast<std::size_t>(std::lower_bound(x, x + n, v) - x);
}
std::size_t FirstAbove(const double* x, std::size_t n, const TGrid& grid, double v, std::size_t from) {
  if (grid.Step > 0 && std::isfinite(v)) {
    const double guess = std::floor((v - grid.X0) / grid.Step) + 1;
    std::size_t i = guess <= double(from) ? from : (guess >= double(n) ? n : static_cast<std::size_t>(guess));
    while (i > from && x[i - 1] > v) --i;
    while (i < n && x[i] <= v) ++i;
    return i;
  }
  return static_cast<std::size_t>(std::upper_bound(x + from, x + n, v) - x);
}

namespace {

// The taper's angle moves by a constant amount a point on a constant step:
// its cosine and sine by rotation, from the last point in the same zone
// (-1 below the peak, 1 above, 0 when the rotation must start again).
struct TTaperAngle {
  int Zone = 0;
  double Tc = 1, Ts = 0, Rc = 1, Rs = 0;
  // c, sn: the cosine and sine of the angle at a point delta from the
  // peak, eps off the grid (the angle on the grid point, moved to the point).
  [[gnu::always_inline]] inline void At(double delta, double eps, double reach, double step, double& c, double& sn) {
    const int z = delta < 0 ? -1 : 1;
    if (z == Zone) {
      const double t = Tc * Rc - Ts * Rs;
      Ts = Ts * Rc + Tc * Rs;
      Tc = t;
    } else {
      const double a = (z * (delta - eps) / reach - 0.75) / 0.25 * Pi / 2;
      Tc = std::cos(a);
      Ts = std::sin(a);
      const double da = z * 2 * Pi * step / reach;
      Rc = std::cos(da);
      Rs = std::sin(da);
      Zone = step > 0 ? z : 0;
    }
    c = Tc;
    sn = Ts;
    if (eps != 0) {
      const double da = z * 2 * Pi * eps / reach;
      // A peak narrower than a few steps turns by more than the series can take.
      const bool small = std::fabs(da) <= 1e-2;
      const double cd = small ? 1 - 0.5 * da * da : std::cos(da), sd = small ? da * (1 - da * da / 6) : std::sin(da);
      c = Tc * cd - Ts * sd;
      sn = Ts * cd + Tc * sd;
    }
  }
};

// Spreads a peak over the points i0 .. i1 - 1 (inside its reach): calls
// sink(i, part) with part[0] the windowed profile and, with Partials,
// part[1 .. 4] its derivatives with respect to P, H, Mix and Asym. step is
// the grid's constant step, 0 when it has none.
template <bool Partials, class TSink>
void SpreadPeak(const TSpread& s, const double* x, std::size_t i0, std::size_t i1, const TGrid& grid, double fwhms,
                TSink&& sink) {
  const double step = grid.Step;
  TGaussWalk walk;
  const bool walking = i1 > i0 && walk.Start(s, grid.X0 + double(i0) * step - s.P,
                                             grid.X0 + double(i1 - 1) * step - s.P, step, grid.MaxEps);
  TTaperAngle angle;
  double part[5] = {};
  for (std::size_t i = i0; i < i1; ++i) {
    const double delta = x[i] - s.P;
    const double eps = step > 0 ? x[i] - (grid.X0 + double(i) * step) : 0.0;
    double gauss[TShortList::Capacity];
    if (walking) {
      for (int j = 0; j < walk.Count; ++j) {
        gauss[j] = walk.Next(j);
        if (eps != 0) {
          const double a = s.KG * eps * (2 * (delta - (s.Sub > 0 ? s.Off[j] : 0.0)) - eps);
          gauss[j] *= ExpSmall(a);
        }
      }
    }
    const double reach = delta < 0 ? s.Low : s.High;
    const double u = std::fabs(delta) / reach;
    if (!(reach > 0) || u >= 1) {
      part[0] = part[1] = part[2] = part[3] = part[4] = 0;
      sink(i, part);
      angle.Zone = 0;
      continue;
    }
    // The window: cos^2 of (u - 3/4) / (1/4) x pi/2 over the last quarter
    // of the reach, 1 inside it. Value and slope meet 1 and 0 at both ends,
    // so the pattern stays smooth as the reaches move with the widths (the
    // cut is this program's own, after no paper).
    double taper = 1, dTaper = 0;
    if (u > 0.75) {
      double c, sn;
      angle.At(delta, eps, reach, step, c, sn);
      taper = c * c;
      if constexpr (Partials) dTaper = -2.0 * c * sn * (Pi / 2 / 0.25);
    } else {
      angle.Zone = 0;
    }
    if (s.Kind == TPeakShape::pkTof) {
      part[0] = taper * s.Shape.Value(delta);
      part[1] = part[2] = part[3] = part[4] = 0;
      sink(i, part);
      continue;
    }
    double v = 0, dDelta = 0, dH = 0, dM = 0, dS = 0;
    if (s.Sub > 0 && s.Kind == TPeakShape::pkPseudoVoigt) {
      // Shifted pseudo-Voigts: sums over the sub-peaks first, then the
      // partials from them (the same terms as BaseAt's, gathered).
      double sl = 0, sg = 0, sli = 0, sld = 0, sgd = 0, sgd2 = 0, sldz = 0, sgdz = 0;
      for (int j = 0; j < s.Sub; ++j) {
        const double dd = delta - s.Off[j];
        const double dd2 = dd * dd;
        const double inv = 1.0 / (dd2 + s.H2Q);
        const double wl = s.W[j] * s.CL * inv;
        const double wg = s.W[j] * s.CG * (walking ? gauss[j] : std::exp(-s.KG * dd2));
        sl += wl;
        sg += wg;
        if constexpr (Partials) {
          const double t = wl * inv, td = t * dd, gd = wg * dd;
          sli += t;
          sld += td;
          sgd += gd;
          sgd2 += gd * dd;
          sldz += td * s.Z2[j];
          sgdz += gd * s.Z2[j];
        }
      }
      const double eta = s.Mix;
      v = eta * sl + (1 - eta) * sg;
      if constexpr (Partials) {
        dDelta = -2.0 * (eta * sld + (1 - eta) * s.KG * sgd);
        dH = eta * (s.InvH * sl - 0.5 * s.H * sli) + (1 - eta) * s.InvH * (2.0 * s.KG * sgd2 - sg);
        dM = sl - sg;
        dS = -2.0 * (eta * sldz + (1 - eta) * s.KG * sgdz);
      }
    } else if (s.Sub > 0) {
      for (int j = 0; j < s.Sub; ++j) {
        double a = 0, b = 0, c = 0;
        const double base = BaseAt<Partials>(s, delta - s.Off[j], walking ? gauss[j] : -1.0, a, b, c);
        v += s.W[j] * base;
        if constexpr (Partials) {
          dDelta += s.W[j] * a;
          dH += s.W[j] * b;
          dM += s.W[j] * c;
          dS += s.W[j] * a * s.Z2[j];  // the offset -S z^2 moves with S
        }
      }
    } else {
      v = BaseAt<Partials>(s, delta, walking ? gauss[0] : -1.0, dDelta, dH, dM);
      if (s.Asymmetry == akRietveld) {
        const double sign = delta > 0 ? 1.0 : (delta < 0 ? -1.0 : 0.0);
        const double f = 1.0 - s.R * sign * delta * delta;
        if (f <= 0) {
          v = dDelta = dH = dM = 0;
        } else {
          if constexpr (Partials) {
            dDelta = dDelta * f + v * (-2.0 * s.R * std::fabs(delta));
            dH *= f;
            dM *= f;
            dS = -v * sign * delta * delta;
          }
          v *= f;
        }
      }
    }
    part[0] = taper * v;
    if constexpr (Partials) {
      // The window's edge moves with the width (and Howard's shift).
      const double sign = delta < 0 ? -1.0 : 1.0;
      const double dTaperDReach = -dTaper * u / reach;
      part[1] = -(taper * dDelta + dTaper * sign / reach * v);
      part[2] = taper * dH + dTaperDReach * fwhms * v;
      part[3] = taper * dM;
      part[4] = taper * dS + dTaperDReach * (delta < 0 ? s.DLowDS : s.DHighDS) * v;
    }
    sink(i, part);
  }
}

// v where u < 1, 0 beyond the reach.
[[gnu::always_inline]] inline double Inside(double u, double v) { return u < 1 ? v : 0.0; }
[[gnu::always_inline]] inline TV4 Inside(TV4 u, TV4 v) { return u < 1.0 ? v : TV4{0, 0, 0, 0}; }

// Beyond exp(-50) of its height a Gaussian sub-peak adds nothing a double
// can show next to the Lorentzian part of the same profile.
constexpr double GaussCut = 50.0;

// Pseudo-Voigt peaks, the sub-peaks summed over the points four at a time.
// A kernel's tables sized for its m points (with the partials' where it
// makes them); returns m padded to whole fours, which the loops run over.
template <bool Partials>
[[gnu::always_inline]] inline std::size_t SizeParts(std::size_t m, TPeakParts& out) {
  out.Size(m, Partials);
  return ((m + 3) / 4) * 4;
}

// Shape: the sub-peaks' kind when the caller knows it (the loops over them
// then unroll), else any.
// FcjQ: how many of the three Finger-Cox-Jephcoat parts (4 .. 6) the
// caller takes, by channels (a bit per part); the others are left 0.
enum TSubPeaks { spAny, spOne, spHoward, spFcj };
// A sub-peak's dd. Howard's first sits at z = 0, offset -S 0 = +-0, and
// d - (+-0) is d: one subtraction fewer a sub-peak. (Its asymmetry sums stay:
// without them the compiler would fuse the other sums otherwise.)
template <TSubPeaks Shape>
[[gnu::always_inline]] inline TV4 Centred(TV4 d, const double* off, int j) {
  return Shape == spHoward && j == 0 ? d : d - off[j];
}
template <bool Partials, TSubPeaks Shape = spAny, int FcjQ = 3>
[[gnu::always_inline]] inline void PseudoVoigtKernel(const TSpread& s, const double* x, std::size_t i0, std::size_t i1,
                                                     const TGrid& grid, double fwhms, TPeakParts& out,
                                                     unsigned channels = AllParts) {
  const std::size_t m = i1 - i0, padded = SizeParts<Partials>(m, out);
  if (m == 0) return;
  const double step = grid.Step;
  double* delta = out.Delta.data();
  double* eps = out.Eps.data();
  const double* xs = x + i0;
  for (std::size_t k = 0; k < m; ++k) delta[k] = xs[k] - s.P;
  for (std::size_t k = m; k < padded; ++k) delta[k] = delta[m - 1];
  const int subs = Shape == spOne ? 1 : (Shape == spHoward ? HowardSubPeaks : (s.Sub > 0 ? s.Sub : 1));
  const bool howard = Shape == spHoward || (Shape == spAny && s.Sub > 0 && s.Asymmetry == akHoward);
  const bool fcj = Partials && (Shape == spFcj || (Shape == spAny && s.Sub > 0 && s.Asymmetry == akFcj));
  // A profile g(dd / H) / H moves with H by -(v + dd dv/ddd) / H: the width's
  // partial follows from the value and the position's, with Howard's
  // sub-peaks (offsets -S z^2, not moved by H) through the asymmetry's.
  constexpr bool scaled = Shape == spOne || Shape == spHoward;
  double off[TShortList::Capacity], wcl[TShortList::Capacity], wcg[TShortList::Capacity], z2[TShortList::Capacity];
  double spread = 0;
  // Finger-Cox-Jephcoat: a sub-peak's value W b(dd) moves along direction q
  // by RW_q W b(dd) + DOff_q 2 W (eta CL dd inv^2 + (1 - eta) CG KG dd g):
  // per sub-peak the factors of its Lorentzian and Gaussian terms.
  // Only the directions taken are summed: direction[q] is the q-th of them.
  double fa[3][TShortList::Capacity], fb[3][TShortList::Capacity], ga[3][TShortList::Capacity],
      gb[3][TShortList::Capacity];
  int direction[3] = {0, 1, 2};
  if (fcj) {
    for (int c = 0, q = 0; c < 3 && FcjQ < 3; ++c)
      if (q < FcjQ && (channels >> (4 + c) & 1)) direction[q++] = c;
    for (int q = 0; q < FcjQ; ++q)
      for (int j = 0; j < subs; ++j) {
        const int c = direction[q];
        fa[q][j] = s.Mix * s.RW[c][j];
        fb[q][j] = 2.0 * s.Mix * s.DOff[c][j];
        ga[q][j] = (1 - s.Mix) * s.RW[c][j];
        gb[q][j] = 2.0 * (1 - s.Mix) * s.KG * s.DOff[c][j];
      }
  }
  for (int j = 0; j < subs; ++j) {
    off[j] = s.Sub > 0 ? s.Off[j] : 0.0;
    const double w = s.Sub > 0 ? s.W[j] : 1.0;
    wcl[j] = w * s.CL;
    wcg[j] = w * s.CG;
    z2[j] = s.Sub > 0 ? s.Z2[j] : 0.0;
    spread = std::max(spread, std::fabs(off[j]));
  }
  // With several sub-peaks, one division serves all their Lorentzian parts
  // (1 / A_j = the product of the other A's / the product of all) where the
  // products stay well inside the double range.
  const double far = std::max(std::fabs(delta[0]), std::fabs(delta[m - 1])) + spread;
  const double aMax = far * far + s.H2Q;
  const bool combined = subs > 1 && subs * std::log10(s.H2Q) > -280 && subs * std::log10(aMax) < 280;
  // Gaussian parts where they show: over the points where any sub-peak is
  // above exp(-GaussCut) of its height.
  const double rc = std::sqrt(GaussCut / s.KG);
  std::size_t ka = m, kb = 0;
  for (int j = 0; j < subs; ++j) {
    const std::size_t a = static_cast<std::size_t>(std::lower_bound(delta, delta + m, off[j] - rc) - delta);
    const std::size_t b = static_cast<std::size_t>(std::upper_bound(delta + a, delta + m, off[j] + rc) - delta);
    if (a >= b) continue;
    ka = std::min(ka, a);
    kb = std::max(kb, b);
  }
  // exp(-KG dd^2) along the grid four points apart, by g(k + 4) = g(k) R(k),
  // R(k + 4) = R(k) c^16; points off the grid by eps take the factor
  // exp(-KG eps (2 dd - eps)) by its series. Used only where nothing can
  // leave the double range and the series is exact enough.
  bool walking = false;
  TV4 G[TShortList::Capacity], R[TShortList::Capacity];
  double c16 = 1;
  if (ka < kb) {
    ka &= ~std::size_t(3);
    // The points' offsets from the grid, needed only under the Gaussian
    // parts (four at a time there, the grid index counted exactly in doubles).
    const std::size_t ke = std::min(padded, (kb + 3) & ~std::size_t(3)), kv = std::min(m, ke);
    if (step > 0) {
      const double x0 = grid.X0;
      TV4 at = double(i0 + ka) + TV4{0, 1, 2, 3};
      std::size_t k = ka;
      for (; k + 4 <= kv; k += 4, at += 4.0) Store4(eps + k, Load4(xs + k) - (x0 + at * step));
      for (; k < kv; ++k) eps[k] = xs[k] - (x0 + double(i0 + k) * step);
    } else {
      std::fill(eps + ka, eps + kv, 0.0);
    }
    std::fill(eps + kv, eps + ke, 0.0);
    const double d0 = grid.X0 + double(i0 + ka) * step - s.P;
    const double reach = std::max(std::fabs(d0), std::fabs(delta[kb - 1]) + 4 * step) + spread;
    walking = step > 0 && s.KG * reach * reach <= 600 && s.KG * (8 * reach * step + 16 * step * step) <= 600 &&
              s.KG * grid.MaxEps * (2 * reach + grid.MaxEps) <= MaxWalkCorrection;
    if (walking) {
      const double c1 = std::exp(-2 * s.KG * step * step);  // the ratio of ratios for one step
      c16 = c1 * c1;
      c16 *= c16;
      c16 *= c16;
      c16 *= c16;
      for (int j = 0; j < subs; ++j) {
        const double dj = d0 - off[j];
        double r[7];
        r[0] = std::exp(-s.KG * (2 * dj * step + step * step));
        for (int q = 1; q < 7; ++q) r[q] = r[q - 1] * c1;
        double gl = std::exp(-s.KG * dj * dj);
        for (int q = 0; q < 4; ++q) {
          G[j][q] = gl;
          gl *= r[q];
          R[j][q] = r[q] * r[q + 1] * r[q + 2] * r[q + 3];
        }
      }
    }
  }
  // The Lorentzian and Gaussian sums over the sub-peaks at four points.
  struct TFcjSums {
    TV4 Q[3] = {};  // the partials along the three directions
  };
  auto lorentzian = [&](TV4 d, TV4 & l, TV4 & li, TV4 & ld, TV4 & ldz, TFcjSums & fl) __attribute__((always_inline)) {
    auto add = [&](int j, TV4 dd, TV4 inv) __attribute__((always_inline)) {
      const TV4 wl = wcl[j] * inv;
      l += wl;
      if constexpr (Partials) {
        const TV4 t = wl * inv, td = t * dd;
        if (!scaled) li += t;
        ld += td;
        if (howard) ldz += td * z2[j];
        if (fcj)
          for (int q = 0; q < FcjQ; ++q) fl.Q[q] += fa[q][j] * wl + fb[q][j] * td;
      }
    };
    if (combined) {
      TV4 A[TShortList::Capacity], before[TShortList::Capacity];
      TV4 product = {1, 1, 1, 1};
#pragma GCC unroll 8
      for (int j = 0; j < subs; ++j) {
        const TV4 dd = Centred<Shape>(d, off, j);
        A[j] = dd * dd + s.H2Q;
        before[j] = product;
        product *= A[j];
      }
      TV4 after = 1.0 / product;
#pragma GCC unroll 8
      for (int j = subs - 1; j >= 0; --j) {
        const TV4 inv = before[j] * after;
        after *= A[j];
        add(j, Centred<Shape>(d, off, j), inv);
      }
    } else {
#pragma GCC unroll 8
      for (int j = 0; j < subs; ++j) {
        const TV4 dd = Centred<Shape>(d, off, j);
        add(j, dd, 1.0 / (dd * dd + s.H2Q));
      }
    }
  };
  auto gaussian = [&](TV4 d, TV4 e, TV4 & gs, TV4 & gd1, TV4 & gd2, TV4 & gdz, TFcjSums & fg)
      __attribute__((always_inline)) {
#pragma GCC unroll 8
    for (int j = 0; j < subs; ++j) {
      const TV4 dd = Centred<Shape>(d, off, j);
      TV4 g;
      if (walking) {
        g = G[j];
        G[j] *= R[j];
        R[j] *= c16;
        const TV4 a = s.KG * e * (2.0 * dd - e);
        g *= ExpSmall(a);
      } else {
        for (int q = 0; q < 4; ++q) g[q] = std::exp(-s.KG * dd[q] * dd[q]);
      }
      const TV4 wg = wcg[j] * g;
      gs += wg;
      if constexpr (Partials) {
        const TV4 gd = wg * dd;
        gd1 += gd;
        if (!scaled) gd2 += gd * dd;
        if (howard) gdz += gd * z2[j];
        if (fcj)
          for (int q = 0; q < FcjQ; ++q) fg.Q[q] += ga[q][j] * wg + gb[q][j] * gd;
      }
    }
  };
  // The profile and its partials, as if no taper applied.
  const double eta = s.Mix;
  double* p0 = out.Part[0].data();
  if constexpr (Partials) {
    // One pass: the eight sums of four points stay in registers. The FCJ
    // sums are cleared only where they are used (clearing them at every
    // four points cost a tenth of the pass).
    TFcjSums f;
    for (std::size_t k = 0; k < padded; k += 4) {
      const TV4 d = Load4(delta + k);
      TV4 l = {}, li = {}, ld = {}, ldz = {}, gs = {}, gd1 = {}, gd2 = {}, gdz = {};
      if (fcj)
        for (int q = 0; q < FcjQ; ++q) f.Q[q] = TV4{0, 0, 0, 0};
      lorentzian(d, l, li, ld, ldz, f);
      if (k >= ka && k < kb) gaussian(d, Load4(eps + k), gs, gd1, gd2, gdz, f);
      const TV4 v = eta * l + (1 - eta) * gs, dp = 2.0 * (eta * ld + (1 - eta) * s.KG * gd1);
      const TV4 ds = howard ? -2.0 * (eta * ldz + (1 - eta) * s.KG * gdz) : TV4{0, 0, 0, 0};
      Store4(p0 + k, v);
      Store4(out.Part[1].data() + k, dp);
      if constexpr (scaled) {
        Store4(out.Part[2].data() + k, s.InvH * (howard ? d * dp - s.R * ds - v : d * dp - v));
      } else {
        Store4(out.Part[2].data() + k,
               eta * (s.InvH * l - 0.5 * s.H * li) + (1 - eta) * s.InvH * (2.0 * s.KG * gd2 - gs));
      }
      Store4(out.Part[3].data() + k, l - gs);
      if (fcj) {
        for (int q = 0; q < FcjQ; ++q) Store4(out.Part[4 + direction[q]].data() + k, f.Q[q]);
      } else {
        Store4(out.Part[4].data() + k, ds);
      }
    }
    if (fcj && FcjQ < 3)
      for (int c = 0; c < 3; ++c)
        if (std::find(direction, direction + FcjQ, c) == direction + FcjQ)
          std::fill(out.Part[4 + c].data(), out.Part[4 + c].data() + padded, 0.0);
  } else {
    // The value alone: each kind of sum in a loop of its own is quicker.
    double* sl = out.SL.data();
    double* sg = out.SG.data();
    TFcjSums none;
    for (std::size_t k = 0; k < padded; k += 4) {
      TV4 l = {}, unused = {};
      lorentzian(Load4(delta + k), l, unused, unused, unused, none);
      Store4(sl + k, l);
    }
    std::fill(sg, sg + padded, 0.0);
    for (std::size_t k = ka; k < kb; k += 4) {
      TV4 gs = {}, unused = {};
      gaussian(Load4(delta + k), Load4(eps + k), gs, unused, unused, unused, none);
      Store4(sg + k, gs);
    }
    for (std::size_t k = 0; k < padded; k += 4) Store4(p0 + k, eta * Load4(sl + k) + (1 - eta) * Load4(sg + k));
  }
  // Rietveld 1969's asymmetry factor 1 - R sign(d) d^2, 0 where it would be negative.
  if (s.Sub == 0 && s.Asymmetry == akRietveld) {
    // Four points at a time where the factor stays positive throughout.
    std::size_t k = 0;
    for (; k + 4 <= m; k += 4) {
      const TV4 d = Load4(delta + k);
      const TV4 zero = {0, 0, 0, 0};
      const TV4 sign = (d > 0 ? TV4{1, 1, 1, 1} : zero) - (d < 0 ? TV4{1, 1, 1, 1} : zero);
      const TV4 f = 1.0 - s.R * sign * d * d;
      if (!(f[0] > 0 && f[1] > 0 && f[2] > 0 && f[3] > 0)) break;
      const TV4 v = Load4(p0 + k);
      if constexpr (Partials) {
        const TV4 ad = sign * d;  // |d|
        Store4(out.Part[1].data() + k, Load4(out.Part[1].data() + k) * f - v * (-2.0 * s.R * ad));
        Store4(out.Part[2].data() + k, Load4(out.Part[2].data() + k) * f);
        Store4(out.Part[3].data() + k, Load4(out.Part[3].data() + k) * f);
        Store4(out.Part[4].data() + k, -v * sign * d * d);
      }
      Store4(p0 + k, v * f);
    }
    for (; k < m; ++k) {
      const double d = delta[k];
      const double sign = d > 0 ? 1.0 : (d < 0 ? -1.0 : 0.0);
      const double f = 1.0 - s.R * sign * d * d;
      if (f <= 0) {
        p0[k] = 0;
        if constexpr (Partials) out.Part[1][k] = out.Part[2][k] = out.Part[3][k] = out.Part[4][k] = 0;
        continue;
      }
      if constexpr (Partials) {
        const double v = p0[k];
        // Part[1] holds -dDelta.
        out.Part[1][k] = out.Part[1][k] * f - v * (-2.0 * s.R * std::fabs(d));
        out.Part[2][k] *= f;
        out.Part[3][k] *= f;
        out.Part[4][k] = -v * sign * d * d;
      }
      p0[k] *= f;
    }
  }
  // The taper over the last quarter of the reach on each side (and 0 beyond).
  const std::size_t ma = static_cast<std::size_t>(std::lower_bound(delta, delta + m, -0.75 * s.Low) - delta);
  const std::size_t mb = static_cast<std::size_t>(std::upper_bound(delta + ma, delta + m, 0.75 * s.High) - delta);
  // The reach moves with Howard's S, or with the FCJ values taken (parts 4 .. 6).
  const int taken = fcj ? 3 + FcjQ : 4;
  double* rows[6] = {out.Part[1].data(), out.Part[2].data(), out.Part[3].data(), out.Part[4].data()};
  if (fcj)
    for (int q = 0; q < FcjQ; ++q) rows[3 + q] = out.Part[4 + direction[q]].data();
  auto zone = [&](std::size_t from, std::size_t to, double reach, double sign, const double* dReach)
      __attribute__((always_inline)) {
    const double perReach = 1.0 / reach;
    auto apply = [&](auto d, auto& p0v, auto* partial) __attribute__((always_inline)) {
      // taper = cos^2 a, a = (u - 0.75) / 0.25 pi / 2, through b = 2a - pi / 2.
      const auto u = sign * d * perReach;
      const auto b = u * (4 * Pi) - 3.5 * Pi;
      const auto b2 = b * b;
      const auto v = p0v;
      auto sinB = b * SinSeries(b2);
      auto taper = 0.5 * (1.0 - sinB);
      p0v = Inside(u, taper) * v;
      if constexpr (Partials) {
        const auto dTaper = Inside(u, -2 * Pi * CosSeries(b2));
        const auto t = Inside(u, taper);
        const auto dTaperDReach = -dTaper * u * perReach;
        partial[0] = t * partial[0] - dTaper * sign * perReach * v;
        partial[1] = t * partial[1] + dTaperDReach * fwhms * v;
        partial[2] = t * partial[2];
        for (int q = 3; q < taken; ++q) partial[q] = t * partial[q] + dTaperDReach * dReach[q - 3] * v;
      }
    };
    std::size_t k = from;
    for (; k + 4 <= to; k += 4) {
      TV4 p0v = Load4(p0 + k), partial[6];
      if constexpr (Partials)
        for (int q = 0; q < taken; ++q) partial[q] = Load4(rows[q] + k);
      apply(Load4(delta + k), p0v, partial);
      Store4(p0 + k, p0v);
      if constexpr (Partials)
        for (int q = 0; q < taken; ++q) Store4(rows[q] + k, partial[q]);
    }
    for (; k < to; ++k) {
      double partial[6] = {};
      if constexpr (Partials)
        for (int q = 0; q < taken; ++q) partial[q] = rows[q][k];
      apply(delta[k], p0[k], partial);
      if constexpr (Partials)
        for (int q = 0; q < taken; ++q) rows[q][k] = partial[q];
    }
  };
  double lowReach[3] = {s.DLowDS}, highReach[3] = {s.DHighDS};
  if (fcj)
    for (int q = 0; q < FcjQ; ++q) {
      lowReach[q] = s.DLow[direction[q]];
      highReach[q] = s.DHigh[direction[q]];
    }
  zone(0, ma, s.Low, -1.0, lowReach);
  zone(mb, m, s.High, 1.0, highReach);
}

// The kernel built twice, for the wide registers (and fused multiply-adds)
// where the processor has them; the two agree to rounding.
[[gnu::target_clones("arch=x86-64-v3", "default")]] void PseudoVoigtParts(const TSpread& s, const double* x,
                                                                          std::size_t i0, std::size_t i1,
                                                                          const TGrid& grid, double fwhms,
                                                                          TPeakParts& out) {
  PseudoVoigtKernel<false>(s, x, i0, i1, grid, fwhms, out);
}
[[gnu::target_clones("arch=x86-64-v4", "arch=x86-64-v3", "default")]] void PseudoVoigtPartials(
    const TSpread& s, const double* x, std::size_t i0, std::size_t i1, const TGrid& grid, double fwhms, TPeakParts& out,
    unsigned channels) {
  if (s.Sub == 0) PseudoVoigtKernel<true, spOne>(s, x, i0, i1, grid, fwhms, out);
  else if (s.Sub == HowardSubPeaks && s.Asymmetry == akHoward)
    PseudoVoigtKernel<true, spHoward>(s, x, i0, i1, grid, fwhms, out);
  else if (s.Asymmetry == akFcj) {
    // The FCJ sums along each direction are a third of the pass: only those taken.
    // (With none, one is made all the same and cleared: without the FCJ sums
    // the compiler would fuse the other sums otherwise, and round otherwise.)
    switch (std::popcount(channels & 0x70u)) {
      case 0:
        PseudoVoigtKernel<true, spFcj, 1>(s, x, i0, i1, grid, fwhms, out, channels | 0x10u);
        std::fill(out.Part[4].begin(), out.Part[4].end(), 0.0);
        break;
      case 1: PseudoVoigtKernel<true, spFcj, 1>(s, x, i0, i1, grid, fwhms, out, channels); break;
      case 2: PseudoVoigtKernel<true, spFcj, 2>(s, x, i0, i1, grid, fwhms, out, channels); break;
      default: PseudoVoigtKernel<true, spFcj>(s, x, i0, i1, grid, fwhms, out); break;
    }
  } else PseudoVoigtKernel<true>(s, x, i0, i1, grid, fwhms, out);
}

// Pearson VII peaks without sub-peaks, made step by step over all the
// points of the peak: the window's taper (point after point, its angle
// turned on as SpreadPeak turns it), then the library's logarithms and
// exponentials in loops of their own, then the rest four points at a time,
// as SpreadPeak makes it (the partials to an ulp). Point by point, the calls in the loop
// kept every other value in memory. No fused multiply-adds in the wide
// build: they would round otherwise than the point-by-point steps.
template <bool Partials>
[[gnu::always_inline]] inline void PearsonKernel(const TSpread& s, const double* x, std::size_t i0, std::size_t i1,
                                                 const TGrid& grid, double fwhms, TPeakParts& out) {
  const std::size_t m = i1 - i0, padded = SizeParts<Partials>(m, out);
  if (m == 0) return;
  const double step = grid.Step;
  double* delta = out.Delta.data();
  double* taper = out.Eps.data();
  double* slope = out.SL.data();  // d taper / du
  double* base = out.SG.data();   // 1 + K4 dd^2
  double* power = out.Part[0].data();
  // The logarithms in the exponent's partial's own place (each read before it is written).
  double* logs = Partials ? out.Part[3].data() : nullptr;
  // With partials: the points inside the taper's quarter (taper 1, slope 0),
  // [innerFirst, innerEnd) when they are all the points counted.
  std::size_t innerFirst = m, innerEnd = 0, innerCount = 0;
  TTaperAngle angle;
  for (std::size_t k = 0; k < m; ++k) {
    const std::size_t i = i0 + k;
    const double d = x[i] - s.P;
    delta[k] = d;
    const double reach = d < 0 ? s.Low : s.High;
    const double u = std::fabs(d) / reach;
    taper[k] = 1;
    slope[k] = 0;
    if (!(reach > 0) || u >= 1) {
      taper[k] = 0;
      angle.Zone = 0;
      continue;
    }
    if (!(u > 0.75)) {
      angle.Zone = 0;
      if constexpr (Partials) {
        innerFirst = std::min(innerFirst, k);
        innerEnd = k + 1;
        ++innerCount;
      }
      continue;
    }
    const double eps = step > 0 ? x[i] - (grid.X0 + double(i) * step) : 0.0;
    double c, sn;
    angle.At(d, eps, reach, step, c, sn);
    taper[k] = c * c;
    if constexpr (Partials) slope[k] = -2.0 * c * sn * (Pi / 2 / 0.25);
  }
  for (std::size_t k = m; k < padded; ++k) {
    delta[k] = delta[m - 1];
    taper[k] = slope[k] = 0;
  }
  for (std::size_t k = 0; k < padded; ++k) base[k] = 1.0 + s.K4 * delta[k] * delta[k];
  // The power through the logarithm the exponent's partial takes anyway:
  // one exponential a point instead of a power (with and without partials
  // alike, so the two give the same profile).
  double* lnBase = Partials ? logs : power;
  for (std::size_t k = 0; k < padded; ++k) lnBase[k] = std::log(base[k]);
  for (std::size_t k = 0; k < padded; ++k) power[k] = std::exp(-s.Mix * lnBase[k]);
  const double perH = -1.0 / s.H, mixK4 = 2.0 * s.Mix * s.K4, mixDK4 = s.Mix * s.DK4Dm, twoR = -2.0 * s.R;
  const bool rietveld = s.Asymmetry == akRietveld;
  const TV4 zero = {0, 0, 0, 0}, one = zero + 1.0;
  if constexpr (!Partials) {
    for (std::size_t k = 0; k < padded; k += 4) {
      const TV4 d = Load4(delta + k), u1 = Load4(base + k);
      const TV4 reach = d < 0 ? zero + s.Low : zero + s.High;
      const TV4 u = (d < 0 ? -d : d) / reach;
      const auto inside = reach > 0 && u < 1.0;
      TV4 v = s.Norm * Load4(power + k);
      TV4 dDelta = zero, dH = zero, dM = zero, dS = zero;
      if constexpr (Partials) {
        dDelta = v * (-s.Mix) * 2.0 * s.K4 * d / u1;
        dH = v * (perH + mixK4 * d * d / (s.H * u1));
        dM = v * (s.DLogNormDm - Load4(logs + k) - mixDK4 * d * d / u1);
      }
      if (rietveld) {
        const TV4 sign = d > 0 ? one : (d < 0 ? -one : zero);
        const TV4 f = 1.0 - s.R * sign * d * d;
        const auto positive = f > 0;
        if constexpr (Partials) {
          dDelta = positive ? dDelta * f + v * (twoR * (d < 0 ? -d : d)) : zero;
          dH = positive ? dH * f : zero;
          dM = positive ? dM * f : zero;
          dS = positive ? -v * sign * d * d : zero;
        }
        v = positive ? v * f : zero;
      }
      const TV4 t = Load4(taper + k);
      Store4(out.Part[0].data() + k, inside ? t * v : zero);
      if constexpr (Partials) {
        const TV4 dTaper = Load4(slope + k);
        const TV4 sign = d < 0 ? -one : one;
        const TV4 dTaperDReach = -dTaper * u / reach;
        Store4(out.Part[1].data() + k, inside ? -(t * dDelta + dTaper * sign / reach * v) : zero);
        Store4(out.Part[2].data() + k, inside ? t * dH + dTaperDReach * fwhms * v : zero);
        Store4(out.Part[3].data() + k, inside ? t * dM : zero);
        Store4(out.Part[4].data() + k,
               inside ? t * dS + dTaperDReach * (d < 0 ? zero + s.DLowDS : zero + s.DHighDS) * v : zero);
        Store4(out.Part[5].data() + k, zero);
        Store4(out.Part[6].data() + k, zero);
      }
    }
  } else {
    // The partials: 5 and 6 (Finger-Cox-Jephcoat) only for such peaks, as
    // nothing else reads them; channel 4 always, since a direction's
    // combination reads it, if only times 0. Inside the taper's quarter the
    // window leaves everything as it is (the same to the bit).
    const bool fcj = s.Asymmetry == akFcj;
    const double mixK4H = mixK4 / s.H;
    auto block = [&](std::size_t k, auto inner) __attribute__((always_inline)) {
      // One division for the three partials (to an ulp of the point-by-point steps').
      const TV4 d = Load4(delta + k), perU1 = 1.0 / Load4(base + k), d2 = d * d * perU1;
      TV4 v = s.Norm * Load4(power + k);
      TV4 dDelta = v * (-s.Mix) * 2.0 * s.K4 * d * perU1;
      TV4 dH = v * (perH + mixK4H * d2);
      TV4 dM = v * (s.DLogNormDm - Load4(logs + k) - mixDK4 * d2);
      TV4 dS = zero;
      if (rietveld) {
        const TV4 sign = d > 0 ? one : (d < 0 ? -one : zero);
        const TV4 f = 1.0 - s.R * sign * d * d;
        const auto positive = f > 0;
        dDelta = positive ? dDelta * f + v * (twoR * (d < 0 ? -d : d)) : zero;
        dH = positive ? dH * f : zero;
        dM = positive ? dM * f : zero;
        dS = positive ? -v * sign * d * d : zero;
        v = positive ? v * f : zero;
      }
      if constexpr (decltype(inner)::value) {
        Store4(out.Part[0].data() + k, v);
        Store4(out.Part[1].data() + k, -dDelta);
        Store4(out.Part[2].data() + k, dH);
        Store4(out.Part[3].data() + k, dM);
        Store4(out.Part[4].data() + k, dS);
      } else {
        const TV4 reach = d < 0 ? zero + s.Low : zero + s.High;
        const TV4 u = (d < 0 ? -d : d) / reach;
        const auto inside = reach > 0 && u < 1.0;
        const TV4 t = Load4(taper + k), dTaper = Load4(slope + k);
        const TV4 sign = d < 0 ? -one : one;
        const TV4 dTaperDReach = -dTaper * u / reach;
        Store4(out.Part[0].data() + k, inside ? t * v : zero);
        Store4(out.Part[1].data() + k, inside ? -(t * dDelta + dTaper * sign / reach * v) : zero);
        Store4(out.Part[2].data() + k, inside ? t * dH + dTaperDReach * fwhms * v : zero);
        Store4(out.Part[3].data() + k, inside ? t * dM : zero);
        Store4(out.Part[4].data() + k,
               inside ? t * dS + dTaperDReach * (d < 0 ? zero + s.DLowDS : zero + s.DHighDS) * v : zero);
      }
      if (fcj) {
        Store4(out.Part[5].data() + k, zero);
        Store4(out.Part[6].data() + k, zero);
      }
    };
    std::size_t fastFirst = 0, fastEnd = 0;
    if (innerCount > 0 && innerCount == innerEnd - innerFirst) {
      fastFirst = (innerFirst + 3) & ~std::size_t(3);
      fastEnd = std::max(fastFirst, innerEnd & ~std::size_t(3));
    }
    for (std::size_t k = 0; k < fastFirst; k += 4) block(k, std::false_type());
    for (std::size_t k = fastFirst; k < fastEnd; k += 4) block(k, std::true_type());
    for (std::size_t k = fastEnd; k < padded; k += 4) block(k, std::false_type());
  }
}

[[gnu::target_clones("avx2", "default")]] void PearsonParts(const TSpread& s, const double* x, std::size_t i0,
                                                            std::size_t i1, const TGrid& grid, double fwhms,
                                                            TPeakParts& out) {
  PearsonKernel<false>(s, x, i0, i1, grid, fwhms, out);
}
[[gnu::target_clones("avx2", "default")]] void PearsonPartials(const TSpread& s, const double* x, std::size_t i0,
                                                               std::size_t i1, const TGrid& grid, double fwhms,
                                                               TPeakParts& out) {
  PearsonKernel<true>(s, x, i0, i1, grid, fwhms, out);
}

}  // namespace

// Any peak's parts: pseudo-Voigts by the kernel above, the other shapes
// point by point.
template <bool Partials>
void PeakParts(const TSpread& s, const double* x, std::size_t i0, std::size_t i1, const TGrid& grid, double fwhms,
               TPeakParts& out, unsigned channels) {
  if (s.Kind == TPeakShape::pkPseudoVoigt) {
    if constexpr (Partials) PseudoVoigtPartials(s, x, i0, i1, grid, fwhms, out, channels);
    else PseudoVoigtParts(s, x, i0, i1, grid, fwhms, out);
    return;
  }
  if (s.Kind == TPeakShape::pkPearson && s.Sub == 0) {
    if constexpr (Partials) PearsonPartials(s, x, i0, i1, grid, fwhms, out);
    else PearsonParts(s, x, i0, i1, grid, fwhms, out);
    return;
  }
  out.Size(i1 - i0, Partials);
  double* to[7];
  for (int q = 0; q < 7; ++q) to[q] = out.Part[q].data();
  SpreadPeak<Partials>(s, x, i0, i1, grid, fwhms, [&](std::size_t i, const double* part) {
    const std::size_t k = i - i0;
    to[0][k] = part[0];
    if constexpr (Partials) {
      to[1][k] = part[1];
      to[2][k] = part[2];
      to[3][k] = part[3];
      to[4][k] = part[4];
      to[5][k] = to[6][k] = 0;
    }
  });
}

template void PeakParts<false>(const TSpread&, const double*, std::size_t, std::size_t, const TGrid&, double,
                               TPeakParts&, unsigned);
template void PeakParts<true>(const TSpread&, const double*, std::size_t, std::size_t, const TGrid&, double,
                              TPeakParts&, unsigned);

namespace {

// The most values a profile's key takes.
constexpr std::size_t KeyRoom = 24 + 3 * TShortList::Capacity;

// Every value a profile without partials reads of its spread (the
// intensity is not one), the points' grid and the reach, into key; their
// count, 0 for a time-of-flight shape, whose profile is not kept.
std::size_t ProfileKey(const TSpread& s, const TGrid& grid, double fwhms, double* key) {
  if (s.Kind == TPeakShape::pkTof || s.Sub < 0 || s.Sub > static_cast<int>(TShortList::Capacity)) return 0;
  const double fixed[] = {double(s.Kind),
                          s.P,
                          s.H,
                          s.Mix,
                          double(s.Asymmetry),
                          s.R,
                          double(s.Sub),
                          s.Low,
                          s.High,
                          s.CL,
                          s.H2Q,
                          s.CG,
                          s.KG,
                          s.InvH,
                          s.Norm,
                          s.K4,
                          s.DLogNormDm,
                          s.DK4Dm,
                          s.DLowDS,
                          s.DHighDS,
                          grid.X0,
                          grid.Step,
                          grid.MaxEps,
                          fwhms};
  static_assert(std::size(fixed) + 3 * TShortList::Capacity == KeyRoom);
  double* at = std::copy(std::begin(fixed), std::end(fixed), key);
  const std::size_t sub = static_cast<std::size_t>(s.Sub);
  at = std::copy(s.Off, s.Off + sub, at);
  at = std::copy(s.W, s.W + sub, at);
  at = std::copy(s.Z2, s.Z2 + sub, at);
  return static_cast<std::size_t>(at - key);
}

// Whether entry e is that peak over those points (its shape aside).
bool SamePeak(const TProfileMemo::TEntry& e, const TMemoPeak& peak, std::size_t i0, std::size_t i1) {
  return e.View == peak.View && e.Reflection == peak.Reflection && e.Peak == peak.Peak && e.First == i0 && e.End == i1;
}

// Whether entry e, that peak, has that shape, bit for bit: its place first,
// which nearly every other change moves.
bool SameShape(const TProfileMemo& memo, const TProfileMemo::TEntry& e, const TSpread& s, const TGrid& grid,
               double fwhms) {
  if (e.KeyLength < 2 || std::memcmp(memo.Keys.data() + e.Key + 1, &s.P, sizeof(double)) != 0) return false;
  double key[KeyRoom];
  const std::size_t length = ProfileKey(s, grid, fwhms, key);
  return length == e.KeyLength && std::memcmp(memo.Keys.data() + e.Key, key, length * sizeof(double)) == 0;
}

}  // namespace

const double* MemoProfile(TProfileMemo& memo, std::size_t& at, const TMemoPeak& peak, const TSpread& s, const double* x,
                          std::size_t i0, std::size_t i1, const TGrid& grid, double fwhms, TPeakParts& parts) {
  if (at < memo.Entries.size()) {
    const TProfileMemo::TEntry& e = memo.Entries[at];
    if (SamePeak(e, peak, i0, i1) && SameShape(memo, e, s, grid, fwhms))
      return memo.Values.data() + memo.Entries[at++].Values;
    // The shapes of a calculation change all together: the rest is made anew.
    memo.Keys.resize(e.Key);
    memo.Values.resize(e.Values);
    memo.Entries.resize(at);
  }
  PeakParts<false>(s, x, i0, i1, grid, fwhms, parts);
  const double* profile = parts.Part[0].data();
  double key[KeyRoom];
  const std::size_t length = ProfileKey(s, grid, fwhms, key);
  if (length > 0 && i1 - i0 <= TProfileMemo::MaxValues - memo.Values.size()) {
    memo.Entries.push_back(
        {peak.View, peak.Reflection, peak.Peak, i0, i1, memo.Keys.size(), length, memo.Values.size()});
    memo.Keys.insert(memo.Keys.end(), key, key + length);
    memo.Values.insert(memo.Values.end(), profile, profile + (i1 - i0));
    ++at;
  }
  return profile;
}

const double* KeptProfile(const TProfileMemo& memo, std::size_t& at, const TMemoPeak& peak, const TSpread& s,
                          std::size_t i0, std::size_t i1, const TGrid& grid, double fwhms) {
  const auto before = [&peak](const TProfileMemo::TEntry& e) {
    return e.View != peak.View
               ? e.View < peak.View
               : (e.Reflection != peak.Reflection ? e.Reflection < peak.Reflection : e.Peak < peak.Peak);
  };
  while (at < memo.Entries.size() && before(memo.Entries[at])) ++at;
  if (at == memo.Entries.size() || !SamePeak(memo.Entries[at], peak, i0, i1) ||
      !SameShape(memo, memo.Entries[at], s, grid, fwhms))
    return nullptr;
  return memo.Values.data() + memo.Entries[at].Values;
}

}  // namespace zv_pattern
