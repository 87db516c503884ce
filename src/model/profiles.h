// The peak profiles of a histogram as one table, the histogram kinds they fit, and the width and mixing formulas the
// engine and the windows share.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <type_traits>

#include "platform/rtl/enumtable.h"
#include "platform/rtl/positions.h"

// A histogram's peak profile, stored as its number in the input file.
// Numbers no row of ProfileRows has can still be held (a file may carry
// them): FindProfile tells them apart.
enum class TProfile : int {
  profPseudoVoigtRiet = 1,
  profPearsonIVRiet = 2,
  profVoigtRiet = 3,
  profPseudoVoigtHoward = 4,
  profVoigtHoward = 5,
  profPseudoVoigtFCJ = 6,
  profJorgensenTOF = 7
};
using enum TProfile;

// How a profile leans its peaks.
enum class TAsymmetry {
  Rietveld,           // 1 - P s delta^2 / tan(theta)
  Howard,             // Simpson sub-peaks shifted by -P z^2 / tan(2theta)
  FingerCoxJephcoat,  // axial divergence from S/L and H/L
  Exponentials        // time of flight: back-to-back rise and decay
};
// What the width argument t is and how the Gaussian width follows it.
enum class TWidthModel {
  Angle,        // t = tan(theta); G^2 = U t^2 + V t + W
  TimeOfFlight  // t = time of flight / DIFC (d); G^2 = U + V t^2 + W t^4
};
// The peak function and what the Lorentzian term means for it.
enum class TPeakKind {
  PseudoVoigt,  // mixing eta as a polynomial in 2theta
  PearsonVII,   // exponent m as that polynomial, at least 0.6
  Voigt         // Gaussian and Lorentzian widths combined by Thompson-Cox-Hastings
};

// A histogram's kind (THistogram::Job): its radiation, how x is measured
// and whether it has data or is calculated. Stored as its number in the
// input file and the files of other programs; a number no kind has can still
// be held (IsHistogramJob tells them apart).
enum class THistogramJob : int {
  jobXrayData = 0,
  jobNeutronData = 1,
  jobXrayCalc = 2,
  jobNeutronCalc = 3,
  jobTOFData = 4,
  jobTOFCalc = 5,
  jobEDData = 6,
  jobEDCalc = 7
};
using enum THistogramJob;

// The number a kind is stored as.
constexpr int JobNumber(THistogramJob job) { return static_cast<int>(job); }
// A number read from a file. The input file keeps one that no kind has, so
// that writing it back changes nothing: the start of a refinement refuses it
// with its number, and the importers refuse it at once.
constexpr THistogramJob JobFromNumber(int n) { return static_cast<THistogramJob>(n); }
constexpr bool IsHistogramJob(THistogramJob job) { return job >= jobXrayData && job <= jobEDCalc; }

// The kinds of histogram a profile describes, as bits: the radiation and how
// x is measured (the histograms window's kinds, data or calculation alike).
enum THistogramKinds : unsigned {
  hkXrayCW = 1,
  hkNeutronCW = 2,
  hkNeutronTOF = 4,
  hkEnergyDispersive = 8,
  hkAngle = hkXrayCW | hkNeutronCW | hkEnergyDispersive
};

// One row of ProfileRows: what a profile is and how the engine draws it.
struct TProfileInfo {
  // The profile this row is of.
  TProfile Profile;
  const char* Caption;            // the sample window's and the profile's name
  const char* InstrumentCaption;  // the instrument settings' shorter spelling
  // How the engine draws it: the asymmetry correction, the width model, the peak kind.
  TAsymmetry Asymmetry;
  TWidthModel Width;
  TPeakKind Peak;
  unsigned Fits;  // the histogram kinds (THistogramKinds) it describes
};

// Every profile in number order, as the profile boxes list them. A new
// profile is a row here, the engine's kernel for its peak kind or asymmetry,
// and its cases in the profile tests. The rest asks the row, never a profile
// by name: the input file, the windows and the engine (the width model says
// what a histogram carries, Fits which histograms take it). Two tests read
// this table: the window against the engine, and the input file against the
// engine.
inline constexpr std::array<TProfileInfo, 7> ProfileRows{{
    {profPseudoVoigtRiet, "Pseudo-Voigt  (Riet asym)", "Pseudo-Voigt(Riet asym)", TAsymmetry::Rietveld,
     TWidthModel::Angle, TPeakKind::PseudoVoigt, hkAngle},
    {profPearsonIVRiet, "Pearson IV      (Riet asym)", "Pearson IV    (Riet asym)", TAsymmetry::Rietveld,
     TWidthModel::Angle, TPeakKind::PearsonVII, hkAngle},
    {profVoigtRiet, "Voigt               (Riet asym)", "Voigt (Riet asym)", TAsymmetry::Rietveld, TWidthModel::Angle,
     TPeakKind::Voigt, hkAngle},
    {profPseudoVoigtHoward, "Pseudo-Voigt  (How. Asym)", "Pseudo-Voigt (How. Asym)", TAsymmetry::Howard,
     TWidthModel::Angle, TPeakKind::PseudoVoigt, hkAngle},
    {profVoigtHoward, "Voigt               (How. Asym)", "Voigt (How. Asym)", TAsymmetry::Howard, TWidthModel::Angle,
     TPeakKind::Voigt, hkAngle},
    {profPseudoVoigtFCJ, "Pseudo-Voigt  (FCJ Asym)", "Pseudo-Voigt (FCJ Asym)", TAsymmetry::FingerCoxJephcoat,
     TWidthModel::Angle, TPeakKind::PseudoVoigt, hkAngle},
    {profJorgensenTOF, "Jorgensen       (TOF)", "Jorgensen (TOF)", TAsymmetry::Exponentials, TWidthModel::TimeOfFlight,
     TPeakKind::Voigt, hkNeutronTOF},
}};

// The number a profile is stored as in the input file.
constexpr int ProfileNumber(TProfile p) { return static_cast<int>(p); }
// The row of each profile is its number less one: the boxes and the
// presets rely on it.
static_assert([] {
  for (std::size_t i = 0; i < ProfileRows.size(); ++i)
    if (ProfileNumber(ProfileRows[i].Profile) != static_cast<int>(i) + 1) return false;
  return true;
}());
static_assert(FollowsEnum<TProfile>(ProfileRows, &TProfileInfo::Profile), "a row for each profile");

// The row of p; nullptr for a number no profile has.
constexpr const TProfileInfo* FindProfile(TProfile p) {
  const int n = ProfileNumber(p);
  return n >= 1 && n <= static_cast<int>(ProfileRows.size()) ? &At(ProfileRows, n - 1) : nullptr;
}
// A number from a file or another program. It is kept even when no profile
// has it, so that writing the file back changes nothing; the engine refuses
// such a histogram when it starts.
constexpr TProfile ProfileFromNumber(int n) { return static_cast<TProfile>(n); }
// The number past the last row, as a table's end: no profile has it (0 and
// below have none either).
constexpr TProfile ProfileEnd = ProfileFromNumber(static_cast<int>(ProfileRows.size()) + 1);
// The profile shown in row `row` of a profile box (row -1, none chosen, gives
// the number 0, which no profile has).
constexpr TProfile ProfileOfRow(int row) { return ProfileFromNumber(row + 1); }
// The row a profile box shows for p; the nearest row for an unknown number.
constexpr int ProfileRow(TProfile p) {
  return std::clamp(ProfileNumber(p) - 1, 0, static_cast<int>(ProfileRows.size()) - 1);
}
// What a histogram of profile p carries, asked of its row (false for a
// number no profile has). Time-of-flight widths: the samples' exponentials
// alpha and beta, which the input file writes on a line of their own, the
// sample window and the parameters table show and the engine reads.
constexpr bool HasTimeOfFlightWidths(TProfile p) {
  const TProfileInfo* row = FindProfile(p);
  return row && row->Width == TWidthModel::TimeOfFlight;
}
// Finger, Cox and Jephcoat's asymmetry: the second term, H/L (Asym2).
constexpr bool HasSecondAsymmetry(TProfile p) {
  const TProfileInfo* row = FindProfile(p);
  return row && row->Asymmetry == TAsymmetry::FingerCoxJephcoat;
}
// The caption of p; empty for a number no profile has.
std::string ProfileName(TProfile p);

// Which profile fits which histogram: the table's Fits, asked by a
// histogram's kind (THistogram::Job, data and calculation alike).
// The kinds of a job: one bit of THistogramKinds, 0 for a number no kind has.
unsigned HistogramKindOfJob(THistogramJob job);
// The histograms window's name of a job's kind ("X-ray CW", "Neutron CW",
// "Neutron TOF", "Energy Dispersive"); empty for a number no kind has.
std::string HistogramKindName(THistogramJob job);
// Whether p describes histograms of the job; false for an unknown profile or job.
bool ProfileFitsJob(TProfile p, THistogramJob job);
// Why p cannot describe histogram h of the job, naming the profile, the
// histogram's kind and the kinds the profile is for; empty when it fits (or
// when the job is no kind, which is no question of the profile).
std::string ProfileMisfit(TProfile p, THistogramJob job, int h);
// The first profile of the table that fits the job (the first one for a job no kind has).
TProfile FirstProfileFor(THistogramJob job);

// The shared formulas below are templates on the number type so that each
// side keeps its precision: the windows compute in float, the engine in
// double and in its derivative type. ProfileLiteral gives a constant in that
// precision (float for float, else double, which the derivative type takes
// as it stands).
template <class T>
constexpr auto ProfileLiteral(double v) {
  if constexpr (std::is_same_v<T, float>) return static_cast<float>(v);
  else return v;
}

// The squared Gaussian FWHM. Angle: Caglioti, Paoletti and Ricci (1958),
// U, V, W and the square in degrees^2 of 2theta, t = tan(theta). Time of
// flight: U, V, W are Sig0, Sig1, Sig2 and the square is in microseconds^2,
// t = d in Angstrom.
template <class T>
T GaussianSquareOf(TWidthModel model, const T& U, const T& V, const T& W, const T& t) {
  if (model == TWidthModel::TimeOfFlight) return U + V * t * t + W * t * t * t * t;
  return U * t * t + V * t + W;
}

// The Gaussian FWHM of profile p; 0 for an unknown number. A negative square
// gives -sqrt(-G^2), so the windows show where the terms went wrong.
template <class T>
T GaussianWidthOf(TProfile p, const T& U, const T& V, const T& W, const T& t) {
  using std::sqrt;
  const TProfileInfo* row = FindProfile(p);
  const T g2 = row ? GaussianSquareOf(row->Width, U, V, W, t) : T(0.0);
  return g2 >= 0 ? sqrt(g2) : -sqrt(-g2);
}

// The Pearson VII exponent's range: at 0.5 its area diverges, and past 1000
// it is a Gaussian to the last digit.
inline constexpr double PearsonLeastExponent = 0.6, PearsonMostExponent = 1000.0;

// The mixing polynomial gam0 + gam1 2theta + gam2 2theta^2 of the pseudo-Voigt
// and Pearson VII profiles, t = tan(theta), 2theta in degrees.
template <class T>
T MixingPolynomialOf(const T& gam0, const T& gam1, const T& gam2, const T& t) {
  using std::atan;
  constexpr double degreesOfTwoTheta = 114.59156;  // 2 * 180 / pi
  const T twoTheta = atan(t) * ProfileLiteral<T>(degreesOfTwoTheta);
  return gam0 + gam1 * twoTheta + gam2 * twoTheta * twoTheta;
}

// The Lorentzian term of an angle profile, t = tan(theta):
// - pseudo-Voigt: the mixing eta = gam0 + gam1 2theta + gam2 2theta^2
//   (2theta in degrees, no unit for eta);
// - Pearson VII: the exponent m, the same polynomial, at least PearsonLeastExponent;
// - Voigt: the Lorentzian FWHM in degrees, gam0 / cos(theta) + gam1 tan(theta)
//   (size as in Scherrer's formula, strain as in Stokes and Wilson's; gam2 unused).
// 0 for time of flight, whose Lorentzian width does not follow tan(theta).
template <class T>
T LorentzianTermOf(const TProfileInfo& p, const T& gam0, const T& gam1, const T& gam2, const T& t) {
  using std::max;
  using std::sqrt;
  if (p.Width != TWidthModel::Angle) return T(0.0);
  switch (p.Peak) {
    case TPeakKind::PseudoVoigt: return MixingPolynomialOf(gam0, gam1, gam2, t);
    case TPeakKind::PearsonVII:
      return max(MixingPolynomialOf(gam0, gam1, gam2, t), ProfileLiteral<T>(PearsonLeastExponent));
    case TPeakKind::Voigt: return gam0 * sqrt(t * t + ProfileLiteral<T>(1.0)) + gam1 * t;
  }
  return T(0.0);
}
// The same for profile p; 0 for an unknown number.
template <class T>
T LorentzianTermOf(TProfile p, const T& gam0, const T& gam1, const T& gam2, const T& t) {
  const TProfileInfo* row = FindProfile(p);
  return row ? LorentzianTermOf(*row, gam0, gam1, gam2, t) : T(0.0);
}

// Thompson, Cox and Hastings (1987): the FWHM of a Voigt from its Gaussian
// FWHM G and Lorentzian FWHM L (same units), as the fifth root of a quintic.
// No real width when the quintic is negative (a negative G): NaN, which the
// windows report; the engine's G and L are never negative.
template <class T>
T TchWidthOf(const T& G, const T& L) {
  using std::pow;
  using L_ = decltype(ProfileLiteral<T>(0));
  const T G2 = G * G, L2 = L * L;
  const T s = G2 * G2 * G + L_(2.69269) * G2 * G2 * L + L_(2.42843) * G2 * G * L2 + L_(4.47163) * G2 * L2 * L +
              L_(0.07842) * G * L2 * L2 + L2 * L2 * L;
  if (s > 0) return pow(s, L_(0.2));
  if (s != L_(0)) return T(std::numeric_limits<L_>::quiet_NaN());  // negative, or NaN already
  return T(0.0);
}
// Thompson, Cox and Hastings (1987): the pseudo-Voigt mixing eta of that
// Voigt from q = L / H (no units).
template <class T>
T TchMixingOf(const T& q) {
  using L_ = decltype(ProfileLiteral<T>(0));
  return L_(1.36603) * q - L_(0.47719) * q * q + L_(0.11116) * q * q * q;
}

// The pseudo-Voigt of unit area and FWHM H at distance delta from its centre
// (1 / units of H): eta parts of a Lorentzian, 1 - eta of a Gaussian. 0 where
// a zero width would divide by zero.
template <class T>
T PseudoVoigtOf(const T& eta, const T& H, const T& delta) {
  using std::exp;
  using L_ = decltype(ProfileLiteral<T>(0));
  const T denominator = delta * delta + L_(0.25) * H * H;
  const T lorentz = denominator != 0 ? L_(0.159155) * H / denominator : T(0.0);  // 1 / 2pi
  T gauss(0);
  if (H != 0) {
    const T r = delta / H;
    gauss = (L_(0.9394373) / H) * exp(L_(-2.772589) * r * r);  // 2 sqrt(ln 2 / pi), 4 ln 2
  }
  return eta * lorentz + (1 - eta) * gauss;
}
