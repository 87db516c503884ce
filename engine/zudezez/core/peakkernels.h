// The peak kernels: a peak's windowed profile and its partials at the
// points under it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/peaks.h"
#include "core/profile.h"

namespace zv_pattern {

// A peak as the point loop spreads it.
struct TSpread {
  // The shape's kind.
  TPeakShape::TKind Kind = TPeakShape::pkPseudoVoigt;
  // Position (x), integrated intensity, FWHM and mixing.
  double P = 0, I = 0, H = 0, Mix = 0;
  // Its TAsymmetryKind.
  int Asymmetry = akNone;
  double R = 0;  // Rietveld: Asym; Howard: S
  int Sub = 0;   // shifted sub-peaks (0: one at the centre)
  // Per sub-peak: its centre offset (x), weight, and z^2 (Howard: offset = -S z^2).
  double Off[TShortList::Capacity] = {}, W[TShortList::Capacity] = {}, Z2[TShortList::Capacity] = {};
  // Where the profile is cut below and above the centre, and how they move with S.
  double Low = 0, High = 0, DLowDS = 0, DHighDS = 0;
  // Finger-Cox-Jephcoat: per sub-peak d offset / d(S/L, H/L, 2theta) and
  // d weight / d(...) over the weight; the reach's on each side.
  double DOff[3][TShortList::Capacity] = {}, RW[3][TShortList::Capacity] = {};
  double DLow[3] = {}, DHigh[3] = {};
  // Pseudo-Voigt: L = CL / (dd^2 + H2Q), G = CG exp(-KG dd^2).
  double CL = 0, H2Q = 0, CG = 0, KG = 0, InvH = 0;
  // Pearson VII: norm (1 + K4 dd^2)^-m, and d ln norm / dm, dk/dm over H^2 x 4.
  double Norm = 0, K4 = 0, DLogNormDm = 0, DK4Dm = 0;
  TPeakShape Shape;  // time of flight: the general shape
};

// A histogram's points as x0 + i step + eps(i), |eps| <= MaxEps; Step 0 when
// they are not that close to a constant step.
struct TGrid {
  // First point, constant step and the largest deviation from it (x units).
  double X0 = 0, Step = 0, MaxEps = 0;
};

// The first point at or above v, and the first above v (from `from` on):
// on a constant step from the grid's guess, else by bisection.
std::size_t FirstAtOrAbove(const double* x, std::size_t n, const TGrid& grid, double v);
std::size_t FirstAbove(const double* x, std::size_t n, const TGrid& grid, double v, std::size_t from);

// The windowed profile of one peak and, with partials, its derivatives
// with respect to P, H, Mix and Asym at the points i0 .. i1 - 1 (index k for
// point i0 + k), as SpreadPeak gives them; the buffers are reused from peak
// to peak.
struct TPeakParts {
  // Points held, from i0.
  std::size_t Count = 0;
  std::vector<double> Part[7];             // 5 and 6: the Finger-Cox-Jephcoat H/L and 2theta
  std::vector<double> Delta, Eps, SL, SG;  // SL, SG: the value's Lorentzian and Gaussian sums
  // Makes room for m points (padded to a four); with partials, for every part too.
  // Keeps the buffers when they are large enough.
  void Size(std::size_t m, bool partials) {
    const std::size_t padded = ((m + 3) / 4) * 4;
    Count = m;
    if (Delta.size() >= padded && (!partials || Part[1].size() >= padded)) return;
    const std::size_t room = std::max(padded, 2 * Delta.size());
    for (auto* v : {&Delta, &Eps, &SL, &SG, &Part[0]}) v->resize(room);
    if (partials)
      for (int q = 1; q < 7; ++q) Part[q].resize(room);
  }
};

// The spread of peak p (false: nothing to spread); with partials, the
// Finger-Cox-Jephcoat sub-peaks' derivatives too.
bool MakeSpread(const TPeakOf<double>& p, double fwhms, const TSample& s, TSpread& out, bool partials);

// Any peak's parts: pseudo-Voigts four points at a time, the other shapes
// point by point. channels: a bit for each part the caller reads (part q:
// bit q); the parts left out may be skipped (the Finger-Cox-Jephcoat ones
// are then 0).
constexpr unsigned AllParts = 0x7f;
template <bool Partials>
void PeakParts(const TSpread& s, const double* x, std::size_t i0, std::size_t i1, const TGrid& grid, double fwhms,
               TPeakParts& out, unsigned channels = AllParts);

// Which peak of a pass a kept profile is: its view, reflection and wavelength.
struct TMemoPeak {
  // Its view, its reflection in the view and which of the reflection's peaks.
  std::uint32_t View = 0, Reflection = 0;
  int Peak = 0;
};
// The profile (PeakParts without partials) of the peak spread as s over the
// points i0 .. i1 - 1: taken from memo's entry at `at` when that is this
// peak with this shape, else made in parts and kept there in the place of
// the rest of memo (the shapes of a calculation change all together). `at`
// moves past the peak's entry.
const double* MemoProfile(TProfileMemo& memo, std::size_t& at, const TMemoPeak& peak, const TSpread& s, const double* x,
                          std::size_t i0, std::size_t i1, const TGrid& grid, double fwhms, TPeakParts& parts);
// The kept profile of that peak with that shape, or null; the peaks asked
// for in the order a pass spreads them, `at` from 0 for the first.
const double* KeptProfile(const TProfileMemo& memo, std::size_t& at, const TMemoPeak& peak, const TSpread& s,
                          std::size_t i0, std::size_t i1, const TGrid& grid, double fwhms);

}  // namespace zv_pattern
