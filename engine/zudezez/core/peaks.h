// The peaks of a reflection from the model values: one template gives them
// from the values (T = double) and, with T = TDualValue, their exact
// derivatives with respect to those values.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

#include "core/dual.h"
#include "core/pattern.h"

// The pieces of the pattern's calculation its files share.
namespace zv_pattern {

constexpr double HcOverTwo = 6.1992099;  // hc / 2 in keV Angstrom: E = hc / (2 d sin(theta)) in keV

// The histogram's kind of x: time of flight (microseconds), energy
// dispersive (keV), or else 2theta with a neutron or an X-ray wavelength.
bool IsTof(const THistogram& h);
bool IsEnergy(const THistogram& h);
bool IsNeutronCW(const THistogram& h);

// Model values a peak depends on (besides |F|^2).
enum TPeakInput {
  inZero,
  inDisplacement,
  inHistScale,
  inLambda1,
  inLambda2,
  inAbsorption,
  inPhaseScale,
  inA,
  inB,
  inC,
  inAlpha,
  inBeta,
  inGamma,
  inU,
  inV,
  inW,
  inGam0,
  inGam1,
  inGam2,
  inUaniso,
  inAsym1,
  inAsym2,
  inPO,
  inExtinction,
  inPore,
  inRough,
  inGausDis1,
  inLorDis1,
  inGausDis2,
  inLorDis2,
  inGausDis3,
  inLorDis3,
  inCount,
  inF2 = inCount,  // the reflection's |F|^2, a pseudo-input of the derivatives
  inNone = -1
};

// What a value does to the peaks that read it.
enum class TPeakEffect {
  None,      // no peak reads it (background, unused values)
  Places,    // moves a peak; the widths follow its angle
  Spaces,    // a reflection's d, which places its peak and which its |F|^2
             // reads through the form factors (the cell)
  Widens,    // a peak's widths and mixing
  Skews,     // a peak's asymmetry
  Scales,    // only a peak's intensity
  ThroughF2  // only its reflection's |F|^2
};

// The input of a refinement address: inF2 for the values that reach a peak
// only through |F|^2, inNone when the address changes no peak.
int PeakInputOf(TParamAddress address);
TPeakEffect PeakEffectOf(TParamAddress address);
// True for the values that reach the pattern only through |F|^2: atoms,
// the overall displacement and the scattering entries.
bool ReachesOnlyStructureFactors(TParamAddress address);

template <class T>
using TMatOf = std::array<std::array<T, 3>, 3>;

// The model values one view's peaks use, with the cell's reciprocal metric.
template <class T>
struct TViewValues {
  // Every peak input's value (TPeakInput order), the reciprocal metric tensor
  // and the cell volume made from them by SetCell; Valid false when the cell makes none.
  std::array<T, inCount> In{};
  TMatOf<T> Recip{};
  T Volume{};
  bool Valid = false;
};

// The cell's angles among v.In: degrees, as the model keeps them.
template <class T>
std::array<TDegreesOf<T>, 3> CellAnglesOf(const TViewValues<T>& v) {
  return {TDegreesOf<T>::FromDegrees(v.In[inAlpha]), TDegreesOf<T>::FromDegrees(v.In[inBeta]),
          TDegreesOf<T>::FromDegrees(v.In[inGamma])};
}

// Wavelength w (0: the first, 1: the second) among v.In, for a job with a
// constant wavelength (in the others these inputs hold other numbers).
template <class T>
TWavelengthOf<T> WavelengthOf(const TViewValues<T>& v, int w) {
  return TWavelengthOf<T>(v.In[w == 0 ? inLambda1 : inLambda2]);
}

// The reciprocal metric and the volume from the cell values of v.In.
template <class T>
void SetCell(TViewValues<T>& v);

// Fixed facts of one view in one histogram.
struct TPeakContext {
  // The histogram, sample, view and space group the peaks belong to (owned by the model and the pattern).
  const THistogram* Hist = nullptr;
  const TSample* Sample = nullptr;
  const TPhaseView* View = nullptr;
  const TSpaceGroup* Group = nullptr;
  TProfileInfo Profile = ProfileRows[0];  // the histogram's row of the profile table
  // The kind of histogram (time of flight, energy dispersive, constant-wavelength neutrons),
  // whether it has a second wavelength, and whether preferred orientation
  // sums over every equivalent of a reflection.
  bool Tof = false, Energy = false, NeutronCW = false, Second = false, AllEquivalents = false;
  bool Intensities = true;  // false: the places and shapes of the peaks only
  bool Asymmetries = true;  // false: no asymmetry either (the widths' and mixing's terms only)
  // Rietveld asymmetry applies to peaks below this 2theta (degrees) only.
  double AsymLimit = 0;
  // The least FWHM a peak is given (see LeastWidthOf).
  double LeastWidth = 0;
};

// What of a peak's shape its terms put out of range and the shape holds at
// its bound instead: the FWHM below the least width, the pseudo-Voigt mixing
// outside 0 .. 1 or the Pearson VII exponent outside PearsonLeastExponent ..
// PearsonMostExponent, the Gaussian variance H_G^2 below 0 (the Gaussian
// width held at that of 0). A held value is constant: its derivatives are 0.
enum THeldTerm : unsigned { htWidth = 1u, htMixing = 2u, htGaussian = 4u };

// The two terms a peak's width is made of, each a kind of its own so that
// ShapeOf is not given one for the other (nor the peak's place on x): the
// Gaussian variance H_G^2 of the width terms, and their Lorentzian term (a
// width, or the mixing's term for the shapes without Voigt widths).
template <class T>
class TGaussianVarianceOf {
public:
  constexpr TGaussianVarianceOf() = default;
  // H_G^2, in the square of the histogram's x unit; Value reads and sets it.
  constexpr explicit TGaussianVarianceOf(const T& g2) : FValue(g2) {}
  constexpr const T& Value() const { return FValue; }
  constexpr T& Value() { return FValue; }

private:
  T FValue;
};
// The Lorentzian term (see above).
template <class T>
class TLorentzianTermOf {
public:
  constexpr TLorentzianTermOf() = default;
  // The term as the shape takes it; Value reads and sets it.
  constexpr explicit TLorentzianTermOf(const T& term) : FValue(term) {}
  constexpr const T& Value() const { return FValue; }
  constexpr T& Value() { return FValue; }

private:
  T FValue;
};

// One peak: the differentiable values, and the fixed facts of its shape.
enum TAsymmetryKind { akNone, akRietveld, akHoward, akFcj };
// The fixed facts of a peak's shape (no derivatives): copied whole with it.
struct TPeakFacts {
  TPeakShape::TKind Kind = TPeakShape::pkPseudoVoigt;
  int Asymmetry = akNone;
  double TwoTheta = 0;         // without zero shift, for the FCJ shape
  double Alpha = 0, Beta = 0;  // time of flight: the exponentials' rates, 1/microsecond
  unsigned Held = 0;           // THeldTerm bits
  // The FWHM, the Gaussian variance H_G^2 and the mixing as the terms make
  // them, before any hold (the mixing only where it can be held).
  double RawH = 0, RawG2 = 0, RawMix = 0;
};
template <class T>
struct TPeakOf : TPeakFacts {
  // Position and FWHM H in the histogram's x: degrees 2theta, microseconds
  // (time of flight) or keV (energy dispersive).
  T Position{}, Intensity{}, Asym{};  // Asym: see TSpread
  // The FWHM and the mixing (eta or the Pearson exponent), made by ShapeOf
  // alone, which holds them at their bounds (and copied by ValuesOf).
  const T& H() const { return FH; }
  const T& Mix() const { return FMix; }
  // Finger-Cox-Jephcoat: Asym is S/L, Asym2 H/L and Angle the 2theta its sub-peaks follow.
  T Asym2{}, Angle{};
  // Back to a new peak's values, in place (a fresh one copied over costs
  // as much again with derivatives).
  void Clear() {
    static_cast<TPeakFacts&>(*this) = TPeakFacts{};
    EachValue([](T& value) { value = T(0.0); });
  }

private:
  template <class U>
  friend void ShapeOf(const TPeakContext& c, const TGaussianVarianceOf<U>& g2, const TLorentzianTermOf<U>& lorentz,
                      const THistogramXOf<U>& position, TPeakOf<U>& peak);
  template <int K>
  friend TPeakOf<double> ValuesOf(const TPeakOf<TDual<K>>& d);
  template <class U>
  friend struct TPeakOf;
  // f(value, others' value ...) for each differentiable value of this peak,
  // in step with the same one of `others`: the one list of them, which every
  // clear and copy of them goes through.
  template <class F, class... TOthers>
  void EachValue(F&& f, const TOthers&... others) {
    f(Position, others.Position...);
    f(Intensity, others.Intensity...);
    f(Asym, others.Asym...);
    f(Asym2, others.Asym2...);
    f(Angle, others.Angle...);
    f(FH, others.FH...);
    f(FMix, others.FMix...);
  }
  T FH{}, FMix{};
};
// A value added to a peak outside EachValue's list would be left out of
// every clear and copy: the peak is its facts and those seven values alone.
static_assert(sizeof(TPeakOf<double>) == sizeof(TPeakFacts) + 7 * sizeof(double));

// A peak's FWHM and mixing from the Gaussian variance g2 of its width terms
// and their Lorentzian term (the mixing's, for the shapes without Voigt
// widths), each held at its bound (see THeldTerm); position is the peak's.
// The one place they are made.
template <class T>
void ShapeOf(const TPeakContext& c, const TGaussianVarianceOf<T>& g2, const TLorentzianTermOf<T>& lorentz,
             const THistogramXOf<T>& position, TPeakOf<T>& peak);

// The angles of the peak of wavelength lambda for spacing d; false when
// the wavelength reaches no peak there.
template <class T>
bool AnglesOf(const TPeakContext& c, const TSpacingOf<T>& d, const TWavelengthOf<T>& lambda, TAnglesOf<T>& a);

// The constant-wavelength peaks of a reflection as PeaksOf makes their
// places and shapes (without asymmetry or intensity), from the angles kept
// for it (TPattern::TKeptAngles).
int KeptPeaks(const TPeakContext& c, const TViewValues<double>& v, const TReflection& r, const TReflectionAngles& kept,
              TPeakOf<double> out[2]);

// The peaks of reflection `index` of the view: one per wavelength. dF2ds is
// d|F|^2 / d(sin(theta)/lambda)^2, which carries the cell's derivatives into
// the structure factor; f2Slot seeds |F|^2 itself. Returns the number of peaks.
template <class T>
int PeaksOf(const TPeakContext& c, const TViewValues<T>& v, const TReflection& r, TReflectionIndex index, double dF2ds,
            int f2Slot, TPeakOf<T> out[2]);

// The values a derivative pass varies, DualSlots to a batch of duals.
constexpr int DualSlots = 16;
constexpr std::size_t MaxBatches = (inCount + 1 + DualSlots - 1) / DualSlots;
using TDualValue = TDual<DualSlots>;

// Fewer slots where the view varies no more values: each slot's partials
// are made alike whatever the width, by less arithmetic.
using TDual8 = TDual<8>;
using TDual12 = TDual<12>;

// A peak's values without their derivatives.
template <int K>
TPeakOf<double> ValuesOf(const TPeakOf<TDual<K>>& d);
// The peaks with their derivatives.
int DualPeaks(const TPeakContext& c, const TViewValues<TDualValue>& v, const TReflection& r, TReflectionIndex index,
              double dF2ds, int f2Slot, TPeakOf<TDualValue> out[2]);
int DualPeaks(const TPeakContext& c, const TViewValues<TDual12>& v, const TReflection& r, TReflectionIndex index,
              double dF2ds, int f2Slot, TPeakOf<TDual12> out[2]);
int DualPeaks(const TPeakContext& c, const TViewValues<TDual8>& v, const TReflection& r, TReflectionIndex index,
              double dF2ds, int f2Slot, TPeakOf<TDual8> out[2]);
constexpr double LeastWidthInSteps = 1.0;
// The least FWHM of a peak on points of x (LeastWidthInSteps of their
// smallest step): a peak narrower than a step
// falls between points, and the pattern then no longer follows its
// position and width smoothly, nor its derivatives the pattern.
double LeastWidthOf(const std::vector<double>& x);
// The value of every peak input (TPeakInput order), each read by its row of
// the inputs' table.
std::array<double, inCount> PeakInputValues(const THistogram& hist, const TPhase& phase, const TSample& s);
// The fixed facts and the values of the view's peaks in histogram h (whose
// peaks are at least leastWidth wide); false when the model lacks the
// histogram, the sample or the phase.
bool ViewContext(const TRietveld& model, THistogramNo h, double leastWidth, const TPhaseView& view, TPeakContext& c,
                 TViewValues<double>& v);
// Counts a peak into the held peaks of its histogram's points when its
// shape holds a term and it lies within them.
void CountHeld(const TPeakOf<double>& peak, const THistogramData& data, THistogramData::THeldPeaks& held);
// A peak as the rest of the program sees it.
TPeak PublicPeak(const TPeakOf<double>& q, const TSample& s);

}  // namespace zv_pattern

// The peaks' terms at a cycle's start (TPattern::PeakTermsAtValues) and the
// screen made from them. Where the screen weighs every peak without its
// terms, a peak's terms are made only when first asked for, from the
// start's values kept here: a cycle looks at a few peaks of hundreds.
// Elsewhere the whole list is made at once.
class TStartTerms {
public:
  // Peaks and ranges in the list.
  std::size_t size() const { return FCount; }
  // Peak (or range) k's terms.
  const TPattern::TPeakTerms& operator[](std::size_t k) const {
    if (FList == nullptr && FMade[k] == 0) Make(k);
    return Terms(k);
  }
  // Whose terms k are (histogram, view, reflection, peak), without making them.
  const TPattern::TPeakTerms& Whose(std::size_t k) const { return Terms(k); }
  const TPattern::TBoundScreen& Screen() const { return FScreen; }
  // Whether some peak or range inside the points has a negative Gaussian variance.
  bool AnyNegativeGaussian() const { return FNegative; }
  // How many peaks' terms were made so far.
  std::size_t Made() const;

private:
  friend class TPattern;
  const TPattern::TPeakTerms& Terms(std::size_t k) const { return FList != nullptr ? (*FList)[k] : FTerms[k]; }
  void Make(std::size_t k) const;
  // A view's run of the list and the start's values of its peaks.
  struct TView;
  // The screen and whose terms of view `ordinal`'s peaks and its ranges'
  // terms; false where a sine is too near 0 or 1 for the screen.
  bool ListView(std::size_t ordinal);
  // Peak j's of the screen at sine s.
  bool ScreenStart(std::size_t j, double s, const TView& at);
  struct TView {
    // Where the view's run starts in the list, whose view it is, and its context and start values.
    std::size_t From = 0;
    THistogramNo Histogram = THistogramNo(1);
    std::uint32_t View = 0;
    zv_pattern::TPeakContext Context;
    zv_pattern::TViewValues<double> Values;
  };
  const TPattern* FPattern = nullptr;
  TPattern::TPeakTermsList FWhole;  // the whole list, where it was made at once
  const std::vector<TPattern::TPeakTerms>* FList = nullptr;
  // Lazily made: a peak's terms are made (FMade) the first time they are asked for.
  mutable std::vector<TPattern::TPeakTerms> FTerms;
  mutable std::vector<char> FMade;
  std::vector<TView> FViews;
  TPattern::TBoundScreen FScreen;
  // Which listing of the run this is (TPattern's kept sines are of one).
  std::uint64_t FListing = 0;
  std::size_t FCount = 0;
  bool FNegative = false;
};
