// Peak shapes and widths: pseudo-Voigt and Pearson VII profiles, the
// time-of-flight profile (back-to-back exponentials convoluted with a
// pseudo-Voigt) and the asymmetry corrections. The width and mixing formulas
// and the pseudo-Voigt are the ones the peak-width window plots, kept once in
// model/profiles.h.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <vector>

#include "model/profiles.h"
#include "model/rietclass.h"

// Pseudo-Voigt of unit area, FWHM H, mixing eta, at distance delta from the centre.
double PseudoVoigt(double eta, double H, double delta);
// Pearson VII of unit area, FWHM H, exponent m > 0.5.
double PearsonVII(double m, double H, double delta);

// Time-of-flight profile of unit area: back-to-back exponentials (rise
// alpha, decay beta, 1/microsecond) convoluted with a pseudo-Voigt whose
// Gaussian part has FWHM H and Lorentzian part FWHM H, mixed by eta
// (microseconds). The Gaussian part is Von Dreele, Jorgensen & Windsor 1982
// (J. Appl. Cryst. 15, 581); the Lorentzian part is the same convolution
// written with the exponential integral E1 of complex argument.
double TofProfile(double alpha, double beta, double H, double eta, double delta);

// Scaled complementary error function exp(x^2) erfc(x).
double Erfcx(double x);

// A short list of doubles kept inside its owner, so that building a peak
// shape allocates nothing (the asymmetry corrections use at most 16 terms).
class TShortList {
public:
  // Most values it holds.
  static constexpr std::size_t Capacity = 16;
  // The number of values, at most Capacity.
  std::size_t size() const { return FCount; }
  bool empty() const { return FCount == 0; }
  void clear() { FCount = 0; }
  // Appends v; past Capacity values the rest are dropped.
  void push_back(double v) {
    if (FCount < Capacity) FItems[FCount++] = v;
  }
  // Value i (i below size()).
  double operator[](std::size_t i) const { return FItems[i]; }
  double& operator[](std::size_t i) { return FItems[i]; }
  // Iteration over the values held.
  const double* begin() const { return FItems.data(); }
  const double* end() const { return FItems.data() + FCount; }
  double* begin() { return FItems.data(); }
  double* end() { return FItems.data() + FCount; }

private:
  std::array<double, Capacity> FItems{};
  std::size_t FCount = 0;
};

// The shape of one peak as the pattern needs it.
struct TPeakShape {
  // Pseudo-Voigt, Pearson VII, or the time-of-flight back-to-back exponentials.
  enum TKind { pkPseudoVoigt, pkPearson, pkTof } Kind = pkPseudoVoigt;
  double H = 0;                // FWHM
  double Eta = 0;              // Lorentzian fraction (pseudo-Voigt, TOF)
  double M = 1;                // Pearson exponent
  double Alpha = 0, Beta = 0;  // TOF exponentials; 0 = none
  // Rietveld asymmetry 1 - P s delta^2 / tan(theta), applied when P != 0.
  double RietAsym = 0;
  double TanTheta = 1;
  // Axial-divergence asymmetry as a sum of shifted profiles: centre offsets
  // (x units, added to the peak position) and weights summing to 1.
  TShortList Offsets, Weights;

  // Profile value at x - centre = delta.
  double Value(double delta) const;
  // Distances below and above the centre beyond which the profile is
  // neglected, for a base width of `fwhms` FWHMs.
  double LowReach(double fwhms) const;
  double HighReach(double fwhms) const;
  // The profile cut off at those distances. The last quarter of the way it
  // is tapered smoothly to 0, so the pattern stays a smooth function of the
  // widths (a hard cut would jump as a point leaves the reach).
  double Windowed(double delta, double fwhms) const;
};

// Howard 1982's (J. Appl. Cryst. 15, 615) axial-divergence asymmetry: Simpson sub-peaks shifted by
// -P z^2 / tan(2theta), z = 0 .. 1. Degrees.
void HowardAsymmetry(TPeakShape& shape, double P, TTwoTheta twoTheta);
// Finger, Cox & Jephcoat 1994's (J. Appl. Cryst. 27, 892) axial divergence with S/L and H/L, as weighted
// sub-peaks (degrees 2theta).
void FcjAsymmetry(TPeakShape& shape, double sOverL, double hOverL, TTwoTheta twoTheta);
// The same sub-peaks, for double and for the derivative type (their
// offsets and weights as functions of S/L, H/L and 2theta): returns their
// number (0: no asymmetry), at most TShortList::Capacity.
template <class T>
int FcjSubPeaks(const T& sOverL, const T& hOverL, const TTwoThetaOf<T>& twoTheta, T* offsets, T* weights) {
  using std::acos;
  using std::cos;
  using std::fabs;
  using std::max;
  using std::min;
  using std::sin;
  using std::sqrt;
  const T S = fabs(sOverL), Hh = fabs(hOverL);
  if (S + Hh <= 0) return 0;
  // Work below 90 degrees; above it the profile is the mirror image.
  const bool mirrored = twoTheta.Degrees() > 90.0;
  // The sub-peaks are summed over the angle in radians.
  const T tt = (mirrored ? TTwoThetaOf<T>::FromDegrees(180.0 - twoTheta.Degrees()) : twoTheta).Angle().Radians();
  const T c = cos(tt);
  if (c <= 1e-6 || tt <= 0) return 0;
  const T minArg = c * sqrt((Hh + S) * (Hh + S) + 1.0);
  const T phiMin = minArg >= 1.0 ? T(0.0) : acos(minArg);
  const T span = tt - phiMin;
  if (span <= 1e-9) return 0;
  // Substituting 2phi = 2theta - span u^2 removes the 1/sqrt singularity at 2theta.
  constexpr int nodes = 16;
  static_assert(nodes <= TShortList::Capacity);
  // Node j sits at phi_j = tt - a (j + 1/2)^2, a = span / nodes^2: each
  // node's exp(i phi) is the last one's turned by -2a (j + 1), and that turn
  // is the last turn's by -2a, so two products a node take the place of a
  // cosine.
  const T a = span * (1.0 / (nodes * nodes));
  const T start = tt - 0.25 * a;
  T er = cos(start), ei = sin(start);
  const T rr = cos(2.0 * a), ri = -sin(2.0 * a);
  T tr = rr, ti = ri;
  const T perC2 = 1.0 / (c * c);
  T total(0.0);
  int count = 0;
  for (int j = 0; j < nodes; ++j) {
    const double u = (j + 0.5) / nodes;
    const T delta = span * u * u;
    const T cp = er;
    if (j + 1 < nodes) {
      const T nr = er * tr - ei * ti;
      ei = er * ti + ei * tr;
      er = nr;
      const T sr = tr * rr - ti * ri;
      ti = tr * ri + ti * rr;
      tr = sr;
    }
    const T h2 = cp * cp * perC2 - 1.0;
    const T h = h2 > 0 ? sqrt(h2) : T(0.0);
    if (h <= 0 || cp <= 0) continue;
    const T numerator = h > fabs(Hh - S) ? Hh + S - h : 2.0 * min(Hh, S);
    if (numerator <= 0) continue;
    const T w = numerator / (h * cp) * 2.0 * span * u;
    offsets[count] = TDegreesOf<T>::FromRadians(mirrored ? delta : -delta).Degrees();
    weights[count] = w;
    total += w;
    ++count;
  }
  if (total <= 0) return 0;
  for (int j = 0; j < count; ++j) weights[j] = weights[j] / total;
  return count;
}
