// The calculated powder pattern of every histogram of a model: reflections
// of every phase, structure factors, intensity corrections, peak shapes and
// background, and the agreement factors against the observed points.
#pragma once

#include <array>
#include <complex>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/crystal.h"
#include "core/errors.h"
#include "core/indices.h"
#include "core/kept.h"
#include "core/profile.h"
#include "core/runscratch.h"
#include "core/scattering.h"
#include "core/table.h"
#include "model/rietclass.h"

// How the observed points are weighted.
enum TWeightMode {
  wmCounts,    // Poisson counts: variance = calculated intensity
  wmCounters,  // counts summed over `Third` counters: variance = calculated / counters
  wmSigma,     // `Third` is the standard error
  wmWeight,    // `Third` is the weight
};

// The profiles of a histogram's peaks as its plain calculations made them
// (without partials), in the order they were spread, each with all it was
// made of but the peak's intensity. A peak whose shape has not changed since
// takes its profile from here, the same values to the last bit, instead of
// making it anew: a step of a scale, the scales' solution and the
// partitioning at a run's close move only intensities.
struct TProfileMemo {
  // One kept profile.
  struct TEntry {
    // Which peak: its view, its reflection in the view, and which of the reflection's peaks.
    std::uint32_t View = 0, Reflection = 0;
    int Peak = 0;
    std::size_t First = 0, End = 0;  // its points First .. End - 1
    // Its key (what its shape was made of) at Keys[Key ..] (KeyLength numbers)
    // and its End - First values at Values[Values ..].
    std::size_t Key = 0, KeyLength = 0, Values = 0;
  };
  // The kept profiles in the order they were spread; their keys and values end to end.
  std::vector<TEntry> Entries;
  std::vector<double> Keys, Values;
  // Profiles past this many values are made each time.
  static constexpr std::size_t MaxValues = std::size_t(1) << 21;
};

// The points of one histogram.
struct THistogramData {
  // Per point its x (ascending: degrees 2theta, microseconds or keV; the
  // kept values' keys take its stamp), the observed intensity, and the
  // third column, read as Mode says.
  TStampedVector<double> X;
  std::vector<double> Observed, Third;
  TWeightMode Mode = wmCounts;
  bool Calculation = false;    // calculation only: no observed points
  std::vector<char> Used;      // inside the refined range and not excluded
  std::vector<double> Weight;  // 1 / variance, fixed for a cycle
  // Per point, the last calculation's pattern (its background included) and
  // its background alone.
  std::vector<double> Calculated, Background;
  std::vector<double> TabulatedBackground;  // background kinds 1 and -7
  // The points' constant step (0 when they have none) and how far they sit
  // off it (x kept in single precision).
  double Step = 0, StepDeviation = 0;
  // The least FWHM of a peak on these points (zv_pattern::LeastWidthOf).
  double LeastWidth = 0;
  // The peaks inside the points' range whose shape the last calculation
  // held at a bound (zv_pattern::THeldTerm): how many held their width,
  // their mixing and their Gaussian width, and between which x they lie.
  struct THeldPeaks {
    // Peaks that held their width, mixing and Gaussian width.
    int Width = 0, Mixing = 0, Gaussian = 0;
    // The x range (histogram units) the held peaks lie in.
    double From = 0, To = 0;
    // Held terms in all.
    int Count() const { return Width + Mixing + Gaussian; }
  };
  // The last calculation's count.
  THeldPeaks Held;
  // d Calculated / d column of the last CalculateDerivatives, column-major
  // (point i, column j at j x X.size() + i).
  TTable Derivatives;
  int DerivativeColumns = 0;
  // Columns of Derivatives that are 0 since the last calculation (those it
  // kept as reflection profiles, which nothing writes): the next one need
  // not clear them.
  std::vector<char> ClearColumns;
  // Columns of Derivatives that hold the background's terms alone (their
  // values fixed functions of x), as the last calculation with derivatives
  // wrote them, and what it wrote them from: the next one keeps them where
  // that is the same, instead of clearing and writing them again.
  struct TKeptBackground {
    // Derivatives' columns kept, and the background key and points (X's stamp) they were written from.
    std::vector<int> Columns;
    std::vector<double> Key;
    std::uint64_t X = 0;
  } KeptBackground;
  // With reflection profiles asked for, the columns of values that reach the
  // pattern only through |F|^2 (ProfileColumns) are 0 in Derivatives and kept
  // instead as a sum over reflections of the reflection's profile times one
  // coefficient for each such column: far fewer numbers, and normal
  // equations that take the overlaps of the profiles instead of every point
  // of every column.
  struct TReflectionProfile {
    TPatternPointIndex First;  // its points First .. First + Count - 1
    // Its number of points.
    std::size_t Count = 0;
    std::size_t Offset = 0;  // its values at ProfileValues[Offset ..]
    std::size_t Coefs = 0;   // its coefficients at ProfileCoefs[Coefs ..]
  };
  // The columns kept as profiles, the profiles, and their values end to end.
  std::vector<int> ProfileColumns;
  std::vector<TReflectionProfile> Profiles;  // by First
  std::vector<double> ProfileValues;
  // ProfileColumns.size() coefficients for each profile.
  std::vector<double> ProfileCoefs;
  TProfileMemo ProfileMemo;
};

// One model value a refined variable moves: value += Multiplier x shift.
struct TDerivativeTerm {
  // Where the value sits in the model.
  TParamAddress Address;
  // How far the value moves per unit shift of the variable.
  double Multiplier = 1;
};
using TDerivativeColumn = std::vector<TDerivativeTerm>;

// One peak of a reflection in a histogram (each wavelength gives one).
struct TPeak {
  // x of the centre: degrees 2theta, microseconds (time of flight) or keV
  // (energy dispersive).
  double Position = 0;
  double Intensity = 0;  // integrated intensity
  TPeakShape Shape;
};

// Agreement of one histogram (percentages for the R factors; see
// TPattern::Agreement for their definitions).
struct TAgreement {
  // Profile, weighted profile and expected R factors (%), and the reduced chi squared.
  double Rp = 0, Rwp = 0, Rexp = 0, Chi2 = 0;
  // Points counted (used and weighted).
  int Points = 0;
};

// A phase seen by one histogram: its reflections and structure-factor caches.
struct TPhaseView {
  // The phase, and its reflections in the order the pattern made them.
  TPhaseNo Phase = TPhaseNo(1);
  TReflectionList Reflections;
  // The places of Reflections, for a range-for, and the reflection at one.
  TIndicesUpTo<TReflectionIndex> ReflectionIndices() const { return Reflections.Indices(); }
  const TReflection& Reflection(TReflectionIndex i) const { return Reflections[i]; }
  // Where r lies among Reflections; one past them when it is none of them.
  TReflectionIndex IndexOf(const TReflection& r) const {
    const bool ours = &r >= Reflections.data() && &r < Reflections.data() + Reflections.size();
    return TReflectionIndex(ours ? static_cast<std::size_t>(&r - Reflections.data()) : Reflections.size());
  }
  std::vector<TScatterer> Scatterers;  // per atom
  // Contribution of each atom to every reflection's structure factor, and
  // the values it was computed from.
  std::vector<std::vector<std::complex<double>>> AtomF;
  std::vector<std::array<float, 11>> AtomKey;
  // With derivatives wanted: per atom, the sums of AtomF without its
  // weight, times h'_1 .. h'_3, alone, and times h'_i h'_j (11 22 33 12 13
  // 23), each a row of real parts and a row of imaginary parts along the
  // reflections (sum s, part p at (2 s + p) x reflections): a derivative
  // reads only the rows of its own sum, in a stream. With the operations
  // paired the sums along h' are imaginary and the others real; their other
  // rows are left as they were made, zero.
  static constexpr std::size_t SumRows = 10;
  std::vector<std::vector<double>> AtomSums;
  bool PairedSums = false;  // the sums made with the operations paired
  // Made with the sums: per atom and reflection the displacement's weight
  // that AtomF was made with, so that its derivatives take the same one.
  std::vector<std::vector<double>> AtomWeights;
  // Per atom: its sums were left out when it last moved (kept in place, so
  // that making them again does not clear them first), or made without the
  // products h'_i h'_j.
  std::vector<char> AtomSumsStale;
  // Whether the sums take the products: only columns of anisotropic
  // displacements read them. Set by each derivative pass for the plain
  // calculations after it.
  bool SumProducts = true;
  // The cell and displacement (SharedKey) and the atoms' f' f'' (ScatterKey) the structure factors were made at.
  std::vector<double> SharedKey, ScatterKey;
  // Real part of every atom's scattering factor at every reflection
  // (atom-major), kept while the cell and the scattering entries stay.
  std::vector<double> Form;
  // Their slopes along (sin(theta)/lambda)^2, made with them by a derivative
  // pass (empty when the values were made without).
  std::vector<double> FormSlope;
  // Equivalent indices of every reflection (orientation over all of them).
  std::vector<std::vector<TMiller>> Equivalents;
  // Per reflection and symmetry operation summed (ImageCount of them): the
  // image h' = h R, its six products h'_i h'_j (11 22 33 12 13 23), the
  // three terms h_i t_i of h.t, 1 (0 for a lane that fills a four), and the
  // cosine and sine of 2 pi h.t, ImageSize numbers each. A reflection's operations are kept in fours,
  // each number of the four side by side (ImageLanes x ImageSize a four), so
  // the structure factors sum four operations at once. They do not change
  // while the reflections stay, and the structure factors take them every
  // time an atom moves.
  static constexpr std::size_t ImageSize = 15, ImageLanes = 4;
  std::vector<double> Images;
  std::size_t ImageCount = 0;
};

class TStartTerms;

namespace zv_pattern {
// Where a constant-wavelength peak lies: theta, 2theta (without the zero
// shift), tan(theta) its widths follow and, with a displacement, cos(theta).
template <class T>
struct TAnglesOf {
  TBraggThetaOf<T> Theta{};
  TTwoThetaOf<T> TwoTheta{};
  T Tan{}, Cos{};
};
// A reflection's peaks' angles, one a wavelength (none where the wavelength
// makes no peak).
using TReflectionAngles = std::array<std::optional<TAnglesOf<double>>, 2>;
}  // namespace zv_pattern

// The calculation of a model's pattern over every histogram, made once for
// a run and kept with it: SetData for each histogram, Prepare, then
// Calculate (or CalculateDerivatives) as the model's values move. It reads
// the model it was made for at each call and keeps what it can reuse.
class TPattern {
public:
  // Reads model at every call; model must outlive the pattern.
  explicit TPattern(TRietveld& model);
  ~TPattern();

  // The model whose values the calculations read (the refinement moves them).
  TRietveld& Model() const { return FModel; }
  // The pattern's histograms are the model's, in its numbers.
  int HistogramCount() const { return static_cast<int>(FData.size()); }
  TNumbersUpTo<THistogramNo> HistogramNumbers() const { return NumbersUpTo<THistogramNo>(HistogramCount()); }
  // The histogram of a number the engine's caller gave, when the pattern has it.
  std::optional<THistogramNo> HistogramOf(int number) const {
    const std::optional<THistogramNo> h = THistogramNo::Of(number);
    return h && number <= HistogramCount() ? h : std::nullopt;
  }
  // Histogram h's points and what the last calculation made of them.
  THistogramData& Data(THistogramNo h) { return FData[static_cast<std::size_t>(h.Index())]; }
  const THistogramData& Data(THistogramNo h) const { return FData[static_cast<std::size_t>(h.Index())]; }
  // The least FWHM a peak of histogram h is given (0 for time of flight).
  double LeastWidth(THistogramNo h) const { return Data(h).LeastWidth; }
  // Peaks of every histogram's last calculation whose shape held a term at
  // its bound (their x range is not kept).
  THistogramData::THeldPeaks HeldPeaks() const;
  // The same of the peaks the current values make, without a calculation.
  THistogramData::THeldPeaks HeldPeaksAtValues() const;
  // The terms of every peak at the current values, without a calculation:
  // how far the terms keep its FWHM above the least width (for the shapes
  // without a Lorentzian width, H_G^2 less the least width's square), the
  // mixing they make and its range (0.5 in 0 .. 1 where the shape has none
  // to hold), its Gaussian variance H_G^2, whether it lies inside its
  // histogram's points and what its shape holds (zv_pattern::THeldTerm);
  // and after each view's peaks, the Gaussian variance of its terms where
  // it may be least over the histogram's range (Reflection RangeTerms: no
  // width or mixing to hold, never held): at the range's low end (Peak 0),
  // its high end (1) and the vertex within (2), at Place (tan(theta), the
  // energy or d^2). In an order that stays while the reflections do. (Peak
  // 3, which no list holds, takes the variance at the given Place.)
  struct TPeakTerms {
    // The Reflection of a range's terms rather than a peak's.
    static constexpr std::uint32_t RangeTerms = ~std::uint32_t(0);
    // The terms as listed above: the width margin, the mixing with its range, the
    // Gaussian variance and the Place.
    double WidthMargin = 0, RawMix = 0, MixLow = 0, MixHigh = 1, Gaussian = 0, Place = 0;
    double TwoTheta = 0;  // a constant-wavelength peak's, without the zero shift
    // Whether its shape has a mixing to hold, and whether it lies inside the histogram's points.
    bool Mixing = false, Inside = false;
    // Bits of the terms held at a bound (zv_pattern::THeldTerm).
    unsigned Held = 0;
    // Whose terms: histogram, view, reflection and peak of the reflection.
    THistogramNo Histogram = THistogramNo(1);
    int Peak = 0;
    std::uint32_t View = 0, Reflection = 0;
    TReflectionIndex ReflectionIndex() const { return TReflectionIndex(Reflection); }
  };
  // Those of the last few sets of values they were made at are kept (and
  // shared, unchanged): a cycle asks again for the values its last trial
  // was made at.
  using TPeakTermsList = std::shared_ptr<const std::vector<TPeakTerms>>;
  TPeakTermsList PeakTermsAtValues() const;
  // Per view of each histogram, the angles of its constant-wavelength peaks
  // (kept with the reflections, cell and wavelengths they were made from:
  // terms made at other widths need no new angles), and the products of the
  // reflections' indices their spacings take.
  struct TKeptAngles {
    // Per reflection its peaks' angles, and each reflection's index products with their places.
    std::vector<zv_pattern::TReflectionAngles> Angles;
    std::vector<double> Products;
    std::vector<std::uint8_t> Places;
  };
  // The terms of the peak (or range) `of` at the current values; false when
  // it has no peak there now.
  bool PeakTermsAtValues(const TPeakTerms& of, TPeakTerms& now) const;
  // Where `of` lies in its histogram's x at the current values: its peak's
  // position, or a range's Place (NaN when it has no peak there now).
  double XOfTerms(const TPeakTerms& of) const;
  // What a list of terms needs to tell, at other values, which of its peaks
  // may be the farthest past a bound there (NearBounds): per peak, sin(theta) and
  // tan(theta) at the values it was made at and how fast tan(theta) and
  // 2theta (degrees) can move with sin(theta) near there; per view, the
  // products of each reflection's indices. Usable only where the margins
  // are polynomials in tan(theta) and 2theta that a bound on the change can
  // weigh, or (a Voigt's width) at least as large as such a one. Per peak
  // too, its mixing at the start to within StartMixErr: enough to tell,
  // without its terms, a peak past the mixing's bound at the start, which
  // no step can newly hold there.
  struct TBoundScreen {
    // False when the list's terms cannot be screened (NearBounds then says it cannot tell).
    bool Usable = false;
    // Per peak of the list: its sine and tangent of theta, how fast tan(theta) and 2theta move with sin(theta),
    // its 2theta, and its mixing at the start with its error bound.
    std::vector<double> Sine, Tan, TanSlope, AngleSlope, TwoTheta, StartMix, StartMixErr;
    // Per peak: its reflection, and whether it is the second wavelength's.
    std::vector<std::uint32_t> Reflection;
    std::vector<std::uint8_t> Second;
    std::vector<std::vector<double>> Indices;
    // Per view, its run of the list: its peaks from From, its ranges from
    // Ranges to End; whether they are Voigts (the width from the Gaussian and
    // Lorentzian widths, no mixing).
    struct TRun {
      // Index into the list where the view's peaks start, its ranges start, and its run ends.
      std::size_t From = 0, Ranges = 0, End = 0;
      // Whether the view's peaks are Voigts.
      bool Voigt = false;
    };
    // One run per view.
    std::vector<TRun> Runs;
  };
  // The screen of a whole list of terms made at the current values.
  void ScreenOf(const std::vector<TPeakTerms>& start, TBoundScreen& screen) const;
  // The terms at the current values (TStartTerms) and their screen.
  void StartTermsAtValues(TStartTerms& start);
  // The terms at the current values of those peaks of `start` that may now
  // be the farthest past a bound they were clear of, those whose Gaussian
  // variance was negative, each range's and those of `also` (indices into
  // start, ascending), in the list's order with their indices. Every other
  // peak is inside every bound, outside the points, or less far past one
  // than a peak given. False when it cannot tell (the terms then take the
  // whole list).
  bool NearBounds(const TStartTerms& start, const std::vector<std::size_t>& also,
                  std::vector<std::pair<std::size_t, TPeakTerms>>& near);
  // The views of histogram h: one per phase, in phase order.
  std::vector<TPhaseView>& Views(THistogramNo h) { return FViews[static_cast<std::size_t>(h.Index())]; }
  const std::vector<TPhaseView>& Views(THistogramNo h) const { return FViews[static_cast<std::size_t>(h.Index())]; }
  // The space group of phase `phase`, as Prepare read it.
  const TSpaceGroup& Group(TPhaseNo phase) const { return FGroups[static_cast<std::size_t>(phase.Index())]; }
  // Its cell at the model's current values.
  TCell Cell(TPhaseNo phase) const;
  // The model's histogram of number h (owned by the model).
  THistogram* ModelHistogram(THistogramNo h) const;

  // Installs the points of histogram h (observed, or the calculation grid).
  void SetData(THistogramNo h, THistogramData data);
  // Checks the model and builds reflections, scatterers and ranges once the
  // data of every histogram is set; returns an engine error number.
  int Prepare();

  // Recalculates every histogram, or histogram h. Returns an engine error number.
  int Calculate();
  int Calculate(THistogramNo h);
  // Whether these calculations keep their peaks' profiles for the next one
  // (on by default). Off, every peak is made anew and nothing is kept: the
  // plain pattern the benchmarks count a cycle's cost in.
  void KeepProfiles(bool on);
  // Calculate for every histogram, stopped as soon as the weighted sum is
  // sure to be above `limit` (`over` set): a trial the refinement will
  // reject need not be finished. A stopped calculation leaves the points
  // part-made until the next one.
  int CalculateWithin(double limit, bool& over);
  // True when the derivative of the pattern with respect to the value at the
  // refinement address is calculated in closed form.
  bool HasAnalyticDerivative(TParamAddress address) const;
  // Recalculates every histogram as Calculate does and, with it, the
  // derivative of every point with respect to each column (each term of a
  // column must have an analytic derivative; an empty column gives zeros).
  // With `profiles`, the columns whose every term reaches the pattern only
  // through |F|^2 (atoms, overall displacement, scattering entries) are
  // kept as reflection profiles (see THistogramData).
  int CalculateDerivatives(const std::vector<TDerivativeColumn>& columns, bool profiles = false);
  // CalculateDerivatives, stopped as CalculateWithin stops; the derivatives
  // of a stopped calculation are part-made too.
  int CalculateDerivativesWithin(const std::vector<TDerivativeColumn>& columns, bool profiles, double limit,
                                 bool& over);
  // Whether a plain calculation, once derivatives have been asked for,
  // keeps the atoms' sums they need (on by default): a trial that is likely
  // to be rejected need not; the next derivative pass makes what is missing.
  void KeepAtomSums(bool keep) { FKeepAtomSums = keep; }
  // While held, a plain calculation takes each histogram's background from
  // the last calculation that made it whole instead of making it again: for
  // calculations that move only scales, of which the background holds none.
  void HoldBackground(bool hold) { FBackgroundHeld = hold; }
  // Counts the calculations of any histogram: a pattern (and its derivatives)
  // is still the one computed when the count has not moved.
  unsigned long Generation() const { return FGeneration; }
  // The peaks of reflection r of view v in histogram h with the current values.
  std::vector<TPeak> Peaks(THistogramNo h, const TPhaseView& view, const TReflection& r) const;
  // The peaks of every reflection of every view in histogram h, as Peaks
  // gives them but without their intensities (left at 0).
  void PeakShapes(THistogramNo h, std::vector<TPeak>& peaks) const;
  // The d-spacing of reflection r of phase p in the current cell.
  double Spacing(TPhaseNo phase, const TReflection& r) const;

  // Weights for the next cycle from the current calculation (and data), of
  // every histogram or of h.
  void UpdateWeights();
  void UpdateWeights(THistogramNo h);
  // Weighted sum of squared residuals of every histogram, or of h.
  double WeightedSum() const;
  double WeightedSum(THistogramNo h) const;
  // Points that count in the weighted sum, over every histogram.
  int ObservationCount() const;
  // R factors and chi squared of histogram h, with refinedCount variables refined.
  TAgreement Agreement(THistogramNo h, int refinedCount) const;

  // Observed |F|^2 of every reflection of view v by Rietveld partitioning of
  // the observed intensity (above background) among overlapping peaks. With
  // markers, each reflection's MarkerPosition too, from the peaks the
  // partitioning makes anyway.
  std::vector<double> ObservedF2(THistogramNo h, const TPhaseView& view, std::vector<double>* markers = nullptr) const;
  // Le Bail phases: replaces their |F|^2 by the partitioned values.
  void ExtractLeBail(int iterations = 1);
  // True when some phase is refined by Le Bail extraction.
  bool HasLeBailPhase() const;

  // The x of reflection r's first peak, or NaN when it has none.
  double MarkerPosition(THistogramNo h, const TPhaseView& view, const TReflection& r) const;
  // MarkerPosition of every reflection of histogram h, view after view,
  // kept while nothing that places the peaks moves.
  const std::vector<double>& MarkerPositions(THistogramNo h) const;

  // Recomputes the structure factors of view v where its atoms changed.
  void UpdateStructureFactors(THistogramNo h, TPhaseView& view);
  // Structure factor of any indices from the phase's atoms (histogram h's scattering).
  std::complex<double> StructureFactor(THistogramNo h, const TPhaseView& view, const TMiller& hkl) const;
  // The factor that turns an atom's occupancy into the weight of its sum
  // over the symmetry operations.
  double OccupancyFactor(const TPhaseView& view, int atom) const;
  // F(000): the sum of every atom's forward scattering in the cell.
  double ForwardScattering(THistogramNo h, const TPhaseView& view) const;

  // Scattering vector 4 pi sin(theta) / lambda (1/Angstrom) at x of histogram h.
  double ScatteringVector(THistogramNo h, THistogramXOf<double> x) const;
  // d-spacing (Angstrom) seen at x of histogram h (0 when none).
  double SpacingAtX(THistogramNo h, THistogramXOf<double> x) const;

  // The work of histogram h's peaks (the points under them, weighted as
  // ProfileWork weighs them) and the largest FWHM over the range (a
  // fraction of it).
  struct TPeakWork {
    // The work (weighted points) and the widest FWHM (a fraction of the range).
    double Work = 0, Widest = 0;
  };
  // As the last calculation or count found it where nothing that shapes or
  // places the peaks moved since, else counted now (and kept).
  TPeakWork PeakWork(THistogramNo h) const;
  // As the last calculation or count found it; false where something that
  // shapes or places the peaks moved since.
  bool CountedWork(THistogramNo h, double& work, double& widest) const;

  struct TDerivativePlan;

  // The run's tables the calculations and the least squares reuse (one
  // pattern is made per run).
  TRunScratch& Scratch() { return FScratch; }

private:
  // What histogram h's peak shapes and positions are made of: every peak
  // input, its reflections and points, and what fixes the peaks' kind,
  // count and reach.
  TKeptKey ShapeKey(THistogramNo h) const;
  // What the pattern keeps from one call to the next to spare work, all in
  // one place, each entry read only through the key of what it is made of
  // now (TKept): the same numbers to the last bit. It lives with the run's
  // pattern and goes with it.
  struct TRunKept {
    // Per histogram, the work of its peaks (PeakWork) at its ShapeKey:
    // counted by ProfileWork, or by a whole calculation as it spreads them.
    TKept<TPeakWork> Counted;
    // The peaks' terms of the last sets of values they were made at, keyed
    // by the ShapeKey of every histogram; the oldest is made over for a new
    // set unless a caller still holds it.
    TKept<std::shared_ptr<std::vector<TPeakTerms>>, 3> Terms;
    // Per view of every histogram with points (MakePeakTerms' order), its
    // peaks' angles (AnglesKey).
    TKept<TKeptAngles> Angles;
    // Per view of the bounds' screen, its peaks' sines at the current
    // values (SinesKey): the start list's by its listing, whose products
    // never change.
    TKept<std::vector<double>> Sines;
    // Per histogram, its reflections' markers (MarkerPositions) at its
    // ShapeKey: the plot asks for their count and then for them.
    TKept<std::vector<double>> Markers;
  };
  TRunKept FKept;
  // Numbers every listing of a start's terms (StartTermsAtValues).
  std::uint64_t FListings = 0;
  void MakePeakTerms(std::vector<TPeakTerms>& terms) const;
  // The start's list whose terms are made as asked for: false where the
  // screen cannot weigh every peak without its terms.
  bool ListStartTerms(TStartTerms& start) const;
  // Points under the reflections of each histogram at its last whole
  // calculation (each reflection's peaks together once): what a derivative
  // pass keeps as reflection profiles takes as many values, so its first
  // pass takes that room at once instead of growing into it copy by copy.
  std::vector<std::size_t> FProfilePoints;
  std::complex<double> AtomContribution(const TPhaseView& view, int atom, const TMiller& hkl, double stol2,
                                        const TPhase& phase,
                                        std::array<std::complex<double>, 10>* sums = nullptr) const;
  // The symmetry operations AtomContribution sums over (one of each
  // conjugate pair when they pair up) and whether they pair.
  const std::vector<int>* PairedOps(TPhaseNo phase) const;
  void UpdateImages(TPhaseView& view) const;
  int CheckSample(THistogramNo h, TPhaseNo p) const;
  // The weighted sum in the making, for CalculateWithin.
  struct TSumBound {
    double Limit = 0, Sum = 0;
    bool Over = false;
  };
  // keepProfiles: the peaks' profiles are kept for the next such calculation
  // and taken from the last (TProfileMemo); only the whole plain ones keep
  // them, a refinement's trials change every shape.
  int CalculateHistogram(THistogramNo h, const TDerivativePlan* plan, TSumBound* bound = nullptr,
                         bool keepProfiles = false);
  int CalculateBackground(THistogramNo h, const TDerivativePlan* plan);

  TRietveld& FModel;
  std::vector<THistogramData> FData;
  std::vector<std::vector<TPhaseView>> FViews;
  std::vector<TSpaceGroup> FGroups;
  // Per phase: one operation of each pair (R, t), (-R, -t) when the
  // operations all pair up so (the images of a pair give conjugate terms);
  // empty otherwise.
  std::vector<std::vector<int>> FPairedOps;
  unsigned long FGeneration = 0;
  bool FKeepProfiles = true;
  bool FDerivatives = false;  // a refinement asks for derivatives: keep what they need
  bool FKeepAtomSums = true;
  bool FBackgroundHeld = false;
  // Per histogram: whether Background holds what the last calculation made of it, whole.
  std::vector<char> FBackgroundMade;
  bool FDerivativePass = false;  // the calculation under way takes derivatives
  // A calculation given a limit: per reflection, the first and the end of
  // the points it and the later ones reach.
  TIndexed<TReflectionIndex, TPatternPointIndex> FReachFirst, FReachEnd;
  TRunScratch FScratch;
};

// The x of a d-spacing in histogram h's kind (CW 2theta with the first
// wavelength, TOF time, ED energy), before zero and displacement.
THistogramXOf<double> PositionOfSpacing(const THistogram& hist, TSpacing d, TWavelength wavelength);
// True when x lies in the measured range of histogram h, between the first
// and the last point the refinement uses, and outside its excluded regions
// (a calculation-only histogram: anywhere on its grid). Reflections outside
// it have no observed intensity.
bool InMeasuredRange(const TPattern& pattern, THistogramNo h, THistogramXOf<double> x);
// Incident intensity of a time-of-flight histogram at time t (1 when unset).
double IncidentSpectrum(const THistogram& hist, double t);
