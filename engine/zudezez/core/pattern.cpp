// The calculated pattern of every histogram: its preparation, the sum of
// background and peaks at each point, weights, agreement factors and the
// Rietveld and Le Bail partitioning of the observed intensity.
#include "core/pattern.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <emmintrin.h>
#include <limits>
#include <optional>
#include <type_traits>

#include "core/background.h"
#include "core/derivatives.h"
#include "core/limits.h"
#include "core/peakkernels.h"
#include "core/peaks.h"
#include "core/workload.h"
#include "model/rietclass.h"

namespace {

double Squared(double v) { return v * v; }

// The operations (R, t) and (-R, -t) give complex-conjugate terms: where
// every operation has its partner (a centre of symmetry at the origin),
// the structure factors sum half of them and take twice the real part.
// The first of each pair, or none where an operation has no partner.
std::vector<int> PairedOperations(const std::vector<TSymOp>& ops) {
  std::vector<int> partner(ops.size(), -1);
  for (std::size_t i = 0; i < ops.size(); ++i)
    for (std::size_t j = 0; j < ops.size() && partner[i] < 0; ++j) {
      bool opposite = true;
      for (std::size_t a = 0; a < 3 && opposite; ++a) {
        for (std::size_t b = 0; b < 3; ++b) opposite = opposite && ops[i].R[a][b] == -ops[j].R[a][b];
        const double t = ops[i].T[a] + ops[j].T[a];
        opposite = opposite && std::fabs(t - std::round(t)) < 1e-9;
      }
      if (opposite) partner[i] = static_cast<int>(j);
    }
  std::vector<int> paired;
  std::vector<char> taken(ops.size(), 0);
  for (std::size_t i = 0; i < ops.size() && partner[i] >= 0; ++i) {
    if (taken[i]) continue;
    paired.push_back(static_cast<int>(i));
    taken[i] = taken[static_cast<std::size_t>(partner[i])] = 1;
  }
  if (std::find(partner.begin(), partner.end(), -1) != partner.end() || 2 * paired.size() != ops.size()) paired.clear();
  return paired;
}

}  // namespace

// d in Angstrom to degrees 2theta (Bragg's law), microseconds (DIFC d + DIFA
// d^2) or keV (hc / (2 d sin(theta))).
THistogramXOf<double> PositionOfSpacing(const THistogram& hist, TSpacing spacing, TWavelength wavelength) {
  using namespace zv_pattern;
  const double d = spacing.Angstrom();
  const THistogramXOf<double> none(std::numeric_limits<double>::quiet_NaN());
  if (d <= 0) return none;
  if (IsTof(hist)) return THistogramXOf<double>(hist.Wavelength1 * d + hist.Wavelength2 * d * d);
  if (IsEnergy(hist)) {
    const double s = Sin(TTwoTheta::FromDegrees(hist.Wavelength1).Theta());
    return s > 0 ? THistogramXOf<double>(HcOverTwo / (d * s)) : none;
  }
  const double s = wavelength.Angstrom() / (2.0 * d);
  if (s >= 1.0 || s <= 0) return none;
  return THistogramXOf<double>(TDegrees::FromRadians(2.0 * std::asin(s)).Degrees());
}

double IncidentSpectrum(const THistogram& hist, double t) {
  const auto& s = hist.IncidentSpectrum.Spectrum;
  double a[9];
  bool any = false;
  for (int k = 0; k < 9; ++k) {
    a[k] = s[static_cast<std::size_t>(k + 1)];
    any = any || a[k] != 0;
  }
  if (!any) return 1.0;
  if (t <= 0) return 0.0;
  // A constant, a Maxwellian term exp(-a2 / l^2) / l^5 and four exponentials
  // of powers of l, with l the time in milliseconds (t is in microseconds).
  const double l = t * 0.001;
  const double l2 = l * l;
  const double y = a[0] + a[1] * std::exp(-a[2] / l2) / (l2 * l2 * l) + a[3] * std::exp(-a[4] * l2) +
                   a[5] * std::exp(-a[6] * l2 * l) + a[7] * std::exp(-a[8] * l2 * l2);
  return std::isfinite(y) && y > 0 ? y : 0.0;
}

TPattern::TPattern(TRietveld& model) : FModel(model) {
  FData.resize(static_cast<std::size_t>(model.HistogramCount()));
  FViews.resize(FData.size());
}

TPattern::~TPattern() = default;

TCell TPattern::Cell(TPhaseNo phase) const {
  const TPhase* p = FModel.Phase(phase);
  if (p == nullptr) return TCell();
  return TCell(p->A, p->B, p->C, p->Alpha, p->Beta, p->Gamma);
}

THistogram* TPattern::ModelHistogram(THistogramNo h) const { return FModel.Histogram(h); }

void TPattern::SetData(THistogramNo h, THistogramData data) {
  // A time-of-flight peak takes its reach from its exponentials too: its
  // pseudo-Voigt part may be narrower than a step.
  const THistogram* hist = ModelHistogram(h);
  data.LeastWidth = hist != nullptr && zv_pattern::IsTof(*hist) ? 0.0 : zv_pattern::LeastWidthOf(data.X);
  FData[static_cast<std::size_t>(h.Index())] = std::move(data);
  if (static_cast<std::size_t>(h.Index()) < FBackgroundMade.size())
    FBackgroundMade[static_cast<std::size_t>(h.Index())] = 0;
}

THistogramData::THeldPeaks TPattern::HeldPeaks() const {
  THistogramData::THeldPeaks count;
  for (const THistogramData& d : FData) {
    count.Width += d.Held.Width;
    count.Mixing += d.Held.Mixing;
    count.Gaussian += d.Held.Gaussian;
  }
  return count;
}

int TPattern::CheckSample(THistogramNo h, TPhaseNo p) const {
  const TSample* s = FModel.FindSample(h, p);
  if (s == nullptr) return zeReadInput;
  if (s->PO != 1.0f) {
    if (s->PO <= 0) return zePreferredOrientation;
    if (s->POH == 0 && s->POK == 0 && s->POL == 0) return zePreferredOrientation;
  }
  const THistogram* hist = ModelHistogram(h);
  const TProfileInfo* profile = FindProfile(hist->Profile);
  if (profile && profile->Asymmetry == TAsymmetry::FingerCoxJephcoat && (s->Asym1 < 0 || s->Asym2 < 0))
    return zeAsymmetry;
  return zeNone;
}

int TPattern::Prepare() {
  using namespace zv_pattern;
  FBackgroundMade.clear();  // each histogram's background is made anew below
  FGroups.assign(static_cast<std::size_t>(FModel.PhaseCount()), TSpaceGroup());
  FPairedOps.assign(FGroups.size(), {});
  for (const TPhaseNo p : FModel.PhaseNumbers()) {
    const TCell cell = Cell(p);
    if (!cell.IsValid() || !FGroups[static_cast<std::size_t>(p.Index())].Assign(FModel.Phase(p)->SpaceGroup, cell))
      return zeSpaceGroup;
    FPairedOps[static_cast<std::size_t>(p.Index())] = PairedOperations(Group(p).Operations());
  }
  std::size_t reflectionTotal = 0;
  for (const THistogramNo h : HistogramNumbers()) {
    const THistogram& hist = *ModelHistogram(h);
    THistogramData& data = Data(h);
    if (!IsHistogramJob(hist.Job)) return zeJobType;
    const TProfileInfo* profile = FindProfile(hist.Profile);
    if (profile == nullptr || (profile->Width == TWidthModel::TimeOfFlight) != IsTof(hist)) return zeJobType;
    if (data.X.size() < 2) return zePeakWidth;
    if (IsTof(hist) && hist.Wavelength1 <= 0) return zeJobType;
    if (CheckBackgroundPoints(hist) != beNone) return zeInterpolatedBackground;

    // Points in the refined range and outside every excluded region.
    const std::size_t n = data.X.size();
    data.Used.assign(n, 1);
    // A constant step (up to single-precision rounding) lets the peaks walk the points.
    data.Step = 0;
    data.StepDeviation = 0;
    if (n > 2) {
      const double step = (data.X.back() - data.X.front()) / double(n - 1);
      double deviation = 0;
      for (std::size_t i = 0; i < n && step > 0; ++i)
        deviation = std::max(deviation, std::fabs(data.X[i] - (data.X.front() + double(i) * step)));
      // x read in single precision sits off the step by a few of its units
      // at large x: a fine step must not lose the grid for that.
      const double rounding =
          8 * std::numeric_limits<float>::epsilon() * std::max(std::fabs(data.X.front()), std::fabs(data.X.back()));
      if (step > 0 && deviation <= std::max(1e-3 * step, std::min(rounding, 0.1 * step))) {
        data.Step = step;
        data.StepDeviation = deviation;
      }
    }
    const double lo = std::min(hist.Start, hist.Stop).Value(), hi = std::max(hist.Start, hist.Stop).Value();
    const bool ranged = hi > lo;
    for (std::size_t i = 0; i < n; ++i) {
      const double x = data.X[i];
      data.Used[i] = !data.Calculation && (!ranged || (x >= lo - 1e-6 && x <= hi + 1e-6)) &&
                     !hist.Excluded.Covers(THistogramXOf<double>(x));
    }
    if (data.Observed.size() != n) data.Observed.assign(n, 0.0);
    if (data.Third.size() != n) data.Third.assign(n, 1.0);
    data.Calculated.assign(n, 0.0);
    data.Background.assign(n, 0.0);
    if (hist.Background.Kind == bkAutoSmoothed) {
      data.TabulatedBackground = data.Calculation ? std::vector<double>(n, 0.0)
                                                  : SmoothedBackground(data.Observed, hist.Background.SmoothCycles,
                                                                       hist.Background.SmoothSteps);
    }
    if (hist.Background.Kind == bkDataFile && data.TabulatedBackground.size() != n) return zeNoBackgroundFile;

    // The d-spacings (Angstrom) the x range can show, with a margin for peak
    // tails: 5 degrees 2theta, or 5 % of the time or energy.
    double xMin = *std::min_element(data.X.begin(), data.X.end());
    double xMax = *std::max_element(data.X.begin(), data.X.end());
    double dMin = 0, dMax = 0;
    if (IsTof(hist)) {
      dMin = SpacingAtX(h, THistogramXOf<double>(xMin * 0.95));
      dMax = SpacingAtX(h, THistogramXOf<double>(xMax * 1.05));
    } else if (IsEnergy(hist)) {
      dMin = SpacingAtX(h, THistogramXOf<double>(xMax * 1.05));
      dMax = SpacingAtX(h, THistogramXOf<double>(std::max(xMin * 0.95, 1e-3)));
    } else {
      const double lMin =
          std::min(hist.Wavelength1, hist.Ratio > 0 && hist.Wavelength2 > 0 ? hist.Wavelength2 : hist.Wavelength1);
      const double lMax =
          std::max(hist.Wavelength1, hist.Ratio > 0 && hist.Wavelength2 > 0 ? hist.Wavelength2 : hist.Wavelength1);
      if (lMin <= 0) return zeJobType;
      const THistogramXOf<double> t1(std::clamp(xMin - hist.Zero - 5.0, 0.5, 179.5)),
          t2(std::clamp(xMax - hist.Zero + 5.0, 0.5, 179.5));
      dMin = lMin / (2.0 * Sin(t2.TwoThetaOfConstantWavelength().Theta()));
      dMax = lMax / (2.0 * Sin(t1.TwoThetaOfConstantWavelength().Theta()));
    }
    if (!(dMin > 0) || !(dMax > dMin)) return zePeakWidth;
    dMax = std::min(dMax, 200.0);

    auto& views = Views(h);
    views.clear();
    for (const TPhaseNo p : FModel.PhaseNumbers()) {
      if (int e = CheckSample(h, p); e != zeNone) return e;
      const TPhase& phase = *FModel.Phase(p);
      TPhaseView view;
      view.Phase = p;
      if (!GenerateReflections(Cell(p), Group(p), dMin, dMax, view.Reflections)) return zeTooManyReflections;
      reflectionTotal += view.Reflections.size();
      if (reflectionTotal > MaxReflectionsTotal) return zeTooManyReflections;
      if (phase.CalcMethod == 0) {
        for (const TAtomNo a : phase.AtomNumbers()) {
          const TAtom& atom = *phase.Atom(a);
          TScatterer sc;
          if (!ResolveScatterer(atom.AtomType, hist, sc)) return zeScatterNotFound;
          view.Scatterers.push_back(sc);
        }
      } else {
        for (TReflection& r : view.Reflections) r.F2 = 1.0;
      }
      views.push_back(std::move(view));
    }
  }
  if (reflectionTotal == 0) return zeNoReflections;
  return zeNone;
}

double TPattern::Spacing(TPhaseNo phase, const TReflection& r) const { return Cell(phase).DSpacing(r.Hkl); }

// The inverse of PositionOfSpacing with the zero taken off (a quadratic in d
// for time of flight); d in Angstrom.
double TPattern::SpacingAtX(THistogramNo h, THistogramXOf<double> x) const {
  using namespace zv_pattern;
  const THistogram& hist = *ModelHistogram(h);
  if (IsTof(hist)) {
    const double a = hist.Wavelength2, b = hist.Wavelength1, c = hist.Zero - x.Value();
    if (std::fabs(a) < 1e-12) return b != 0 ? -c / b : 0;
    const double disc = b * b - 4 * a * c;
    if (disc < 0) return 0;
    return (-b + std::sqrt(disc)) / (2 * a);
  }
  if (IsEnergy(hist)) {
    const double s = Sin(TTwoTheta::FromDegrees(hist.Wavelength1).Theta());
    const double e = x.Value() - hist.Zero;
    return s > 0 && e > 0 ? HcOverTwo / (e * s) : 0;
  }
  const double s = Sin(THistogramXOf<double>(x.Value() - hist.Zero).TwoThetaOfConstantWavelength().Theta());
  return s > 0 ? hist.Wavelength1 / (2 * s) : 0;
}

double TPattern::ScatteringVector(THistogramNo h, THistogramXOf<double> x) const {
  const double d = SpacingAtX(h, x);
  return d > 0 ? 2 * Pi / d : 0;
}

int TPattern::Calculate() {
  for (const THistogramNo h : HistogramNumbers())
    if (int e = CalculateHistogram(h, nullptr, nullptr, FKeepProfiles); e != zeNone) return e;
  return zeNone;
}

int TPattern::Calculate(THistogramNo h) { return CalculateHistogram(h, nullptr, nullptr, FKeepProfiles); }

void TPattern::KeepProfiles(bool on) {
  FKeepProfiles = on;
  if (!on)
    for (const THistogramNo h : HistogramNumbers()) Data(h).ProfileMemo = TProfileMemo();
}

namespace {

// A calculation given a limit stops once its sum is above limit x this: the
// parts, added in another order, may round above the whole by up to
// (points x 2^-52) of it.
constexpr double SumMargin = 1 + 1e-6;

// Adds the weighted squared residuals of points [from, to) to sum.
double AddResiduals(const THistogramData& data, double scale, std::size_t from, std::size_t to, double sum) {
  to = std::min({to, data.X.size(), data.Weight.size()});
  for (std::size_t i = from; i < to; ++i) {
    if (!data.Used[i] || data.Weight[i] <= 0) continue;
    sum += scale * data.Weight[i] * Squared(data.Observed[i] - data.Calculated[i]);
  }
  return sum;
}

// The channels of c that are not 0 (NaN counts as not 0), as bits.
unsigned NonZero(const double (&c)[zv_pattern::Channels]) {
  static_assert(zv_pattern::Channels == 7);
  const __m128d zero = _mm_setzero_pd();
  return static_cast<unsigned>(_mm_movemask_pd(_mm_cmpneq_pd(_mm_loadu_pd(c), zero)) |
                               _mm_movemask_pd(_mm_cmpneq_pd(_mm_loadu_pd(c + 2), zero)) << 2 |
                               _mm_movemask_pd(_mm_cmpneq_pd(_mm_loadu_pd(c + 4), zero)) << 4 |
                               _mm_movemask_pd(_mm_cmpneq_sd(_mm_load_sd(c + 6), zero)) << 6) &
         0x7fu;
}

double HistogramWeighting(const THistogram& hist) { return hist.Weighting > 0 ? hist.Weighting : 1.0; }

// Per reflection of the view, the first and the end of the points its peaks
// and the later ones reach (a point wider each way: the peaks spread with
// derivatives come from their own code, and a last bit of difference must
// not make a point final).
void ReflectionReach(const TPhaseView& view, const zv_pattern::TPeakContext& context,
                     const zv_pattern::TViewValues<double>& values, double fwhms, const zv_pattern::TGrid& grid,
                     const double* x, std::size_t n, TIndexed<TReflectionIndex, TPatternPointIndex>& reachFirst,
                     TIndexed<TReflectionIndex, TPatternPointIndex>& reachEnd) {
  using namespace zv_pattern;
  const std::size_t count = view.Reflections.size();
  reachFirst.assign(count + 1, TPatternPointIndex(n));
  reachEnd.assign(count + 1, TPatternPointIndex(0));
  TSpread spread;
  for (std::size_t place = count; place-- > 0;) {
    const TReflectionIndex index(place);
    const TReflection& r = view.Reflection(index);
    TPatternPointIndex first = reachFirst[index + 1], end = reachEnd[index + 1];
    TPeakOf<double> peaks[2];
    const int peakCount = r.D > 0 ? PeaksOf(context, values, r, index, 0.0, -1, peaks) : 0;
    for (int p = 0; p < peakCount; ++p) {
      if (!MakeSpread(peaks[p], fwhms, *context.Sample, spread, false)) continue;
      const std::size_t a = FirstAtOrAbove(x, n, grid, spread.P - spread.Low);
      first = std::min(first, TPatternPointIndex(std::max<std::size_t>(a, 1) - 1));
      end = std::max(end, TPatternPointIndex(std::min(FirstAbove(x, n, grid, spread.P + spread.High, a) + 1, n)));
    }
    reachFirst[index] = first;
    reachEnd[index] = end;
  }
}

// The background terms' derivatives added to the columns that refine them.
// Columns of nothing but these terms are kept from the last calculation
// when the terms are fixed functions of x made from the same settings and
// points; the columns the last calculation kept were not cleared, and are
// cleared here unless they are kept again.
void AddBackgroundColumns(const TPattern& pattern, THistogramNo k, const TBackgroundRange& range,
                          const TPattern::TDerivativePlan& plan, THistogramData& data) {
  const THistogram& hist = *pattern.ModelHistogram(k);
  const std::size_t n = data.X.size();
  THistogramData::TKeptBackground& kept = data.KeptBackground;
  double* derivatives = data.Derivatives.data();
  auto dropKept = [&] {
    for (const int j : kept.Columns) std::fill_n(derivatives + static_cast<std::size_t>(j) * n, n, 0.0);
    kept = {};
  };
  if (hist.Background.Kind == bkDataFile || hist.Background.Kind == bkAutoSmoothed) {
    dropKept();
    return;
  }
  const bool needsQ = hist.Background.Kind == bkAmorphous || hist.Background.Kind == bkDampedAmorphous;
  struct TUse {
    int Column, Term;
    double Multiplier;
  };
  std::vector<TUse> uses;
  std::vector<int> only;  // the columns of nothing but this histogram's background terms
  int count = 0;
  for (int j = 0; j < plan.Count; ++j) {
    bool background = true;
    for (const TDerivativeTerm& m : (*plan.Columns)[static_cast<std::size_t>(j)]) {
      const TParamType type = m.Address.Type();
      const THistogramParam* t = std::get_if<THistogramParam>(&type);
      if (t == nullptr || m.Address.Histogram() != k || *t < hpBackground0 || *t > hpBackground23) {
        background = false;
        continue;
      }
      uses.push_back({j, *t - hpBackground0, m.Multiplier});
      count = std::max(count, *t - hpBackground0 + 1);
    }
    if (background && !(*plan.Columns)[static_cast<std::size_t>(j)].empty()) only.push_back(j);
  }
  // What the terms are made from, and which use writes which column with what.
  std::vector<double> key = {double(hist.Background.Kind),
                             double(hist.Background.Offset),
                             range.XMin,
                             range.XMax,
                             double(range.Terms),
                             double(count)};
  for (const TUse& u : uses) key.insert(key.end(), {double(u.Column), double(u.Term), u.Multiplier});
  const bool same = !only.empty() && kept.Columns == only && kept.Key == key && kept.X == data.X.Stamp();
  if (!same) dropKept();
  auto keptColumn = [&](int j) { return same && std::binary_search(only.begin(), only.end(), j); };
  std::erase_if(uses, [&](const TUse& u) { return keptColumn(u.Column); });
  // Every term at a point from one run of the recurrence, a block of
  // points at a time, then each column written along its points (one
  // point across all columns touches as many cache lines as columns).
  constexpr std::size_t Block = 64;
  double basis[24][Block];  // term by term
  bool fixed = true;
  for (std::size_t i0 = 0; i0 < n && !uses.empty(); i0 += Block) {
    const std::size_t m = std::min(Block, n - i0);
    if (!BackgroundTerms(hist, range, data.X.data() + i0, m, count, basis[0], Block)) {
      fixed = false;
      double point[24];
      for (std::size_t i = 0; i < m; ++i) {
        BackgroundDerivatives(hist, range, data.X[i0 + i],
                              needsQ ? pattern.ScatteringVector(k, THistogramXOf<double>(data.X[i0 + i])) : 0.0, count,
                              point);
        for (int t = 0; t < count; ++t) basis[t][i] = point[t];
      }
    }
    for (const TUse& u : uses) {
      double* d = derivatives + static_cast<std::size_t>(u.Column) * n + i0;
      const double* term = basis[u.Term];
      for (std::size_t i = 0; i < m; ++i) d[i] += u.Multiplier * term[i];
    }
  }
  // Terms that are fixed functions of x are kept for the next calculation.
  if (!same && fixed && !only.empty()) kept = {std::move(only), std::move(key), data.X.Stamp()};
}

}  // namespace

// The background of histogram k into Background and, as the start of the
// pattern, Calculated; with a plan, its terms' derivatives added to the
// columns that refine them.
int TPattern::CalculateBackground(THistogramNo k, const TDerivativePlan* plan) {
  using namespace zv_pattern;
  const THistogram& hist = *ModelHistogram(k);
  THistogramData& data = Data(k);
  const std::size_t n = data.X.size();
  const std::size_t slot = static_cast<std::size_t>(k.Index());
  if (FBackgroundMade.size() <= slot) FBackgroundMade.resize(slot + 1, 0);
  if (FBackgroundHeld && plan == nullptr && FBackgroundMade[slot] && data.Background.size() == n) {
    std::copy(data.Background.begin(), data.Background.end(), data.Calculated.begin());
    return zeNone;
  }
  FBackgroundMade[slot] = 0;
  TBackgroundRange range;
  range.XMin = std::min(hist.Start, hist.Stop).Value();
  range.XMax = std::max(hist.Start, hist.Stop).Value();
  if (!(range.XMax > range.XMin)) {
    range.XMin = data.X.front();
    range.XMax = data.X.back();
  }
  range.Terms = 6 * (FModel.BackTerms + 1);
  const bool tabulated = hist.Background.Kind == bkDataFile || hist.Background.Kind == bkAutoSmoothed;
  const bool needsQ = hist.Background.Kind == bkAmorphous || hist.Background.Kind == bkDampedAmorphous;
  int error = beNone;
  // The sums of fixed terms four points at a time, the rest point by point.
  if (tabulated || !BackgroundValues(hist, range, data.X.data(), n, data.Background.data()))
    for (std::size_t i = 0; i < n; ++i) {
      double b = tabulated ? data.TabulatedBackground[i] : 0.0;
      if (!tabulated)
        b = BackgroundValue(hist, range, data.X[i],
                            needsQ ? ScatteringVector(k, THistogramXOf<double>(data.X[i])) : 0.0, error);
      data.Background[i] = b;
    }
  if (error == beAmorphousZero) return zeAmorphousBackground;
  if (error == beInterpolation) return zeInterpolatedBackground;
  std::copy(data.Background.begin(), data.Background.end(), data.Calculated.begin());
  FBackgroundMade[slot] = 1;
  if (plan != nullptr) AddBackgroundColumns(*this, k, range, *plan, data);
  return zeNone;
}

int TPattern::CalculateWithin(double limit, bool& over) {
  TSumBound bound;
  bound.Limit = limit;
  over = false;
  for (const THistogramNo k : HistogramNumbers()) {
    if (int e = CalculateHistogram(k, nullptr, std::isinf(limit) ? nullptr : &bound); e != zeNone) return e;
    if (bound.Over) {
      over = true;
      return zeNone;
    }
  }
  return zeNone;
}

namespace {

// The view's columns that move its peaks, each with its uses (InputUses
// Begin .. End - 1).
struct TColumnUses {
  int Column;
  std::size_t Begin, End;
};
// A peak's targets: the bucket of each (a part 0 .. 6, or Channels + its
// direction), then in bucket order.
struct TTargetEntry {
  int Bucket;
  zv_pattern::TTarget Target;
  int Use;  // its column use, or -1
};
// Where the last peak's targets lay, per column use.
struct TLaidUse {
  int Slot = -1;        // in targets, -1 for none
  int Channel = 0;      // the part a single target takes
  int Direction = -1;   // or its direction
  bool Leader = false;  // the direction's first column, whose combination it is
};
struct TPeakLayout {
  bool Valid = false;
  bool Summed = false;
  std::vector<unsigned> Masks;
  std::vector<TLaidUse> Uses;
  // The targets in bucket order, Single[q] .. Single[q + 1] those of part q alone.
  std::vector<zv_pattern::TTarget> Targets;
  const zv_pattern::TTarget* Single[zv_pattern::Channels + 1] = {};
  std::vector<zv_pattern::TDirection> Directions;
  std::vector<unsigned> DirectionMasks;  // the parts each direction moves
};

// One calculation of a histogram's peaks, with their derivatives when it
// has a plan: what it reads, its scratch tables (made once a calculation,
// kept from view to view and reflection to reflection) and its steps.
struct THistogramPass {
  using TPlan = TPattern::TDerivativePlan;
  THistogramPass(TPattern& pattern, THistogramNo k, const TPlan* plan, bool keepProfiles = false);

  // A view's steps.
  bool StartView(TPhaseView& view);
  void ColumnsOfView(const TPhaseView& view);
  void SeedBatches();
  template <class TBatch>
  void Seed(TBatch& batch, std::size_t b);
  void GroupUsesByColumn();
  void StructureFactorColumns(const TPhaseView& view);
  // A reflection's steps.
  void ReflectionPeaks(const TReflection& r, TReflectionIndex index);
  template <class TDuals>
  void TakePeaks(const TDuals* duals, std::size_t b);
  void SpreadPeaks();
  void CountUnspread(int p);
  void OpenReflectionProfile();
  void AddPeak(int p);
  unsigned PeakCoefficients(int p, double intensity);
  bool LayoutAsBefore(TPeakLayout& layout, std::size_t i0, double intensity, bool summedTarget, double dIdF2);
  void NewLayout(TPeakLayout& layout, std::size_t i0, double intensity, bool summedTarget, double dIdF2);
  void AddReflectionProfile(const TPhaseView& view, TReflectionIndex index);

  TPattern& Pattern;
  const THistogramNo K;
  const THistogram& Hist;
  THistogramData& Data;
  const TPlan* const Plan;
  const int Columns;
  const std::size_t N;
  double* const Derivatives;
  const double Fwhms, Span;
  const double* const X;
  double* const Y;
  zv_pattern::TGrid Grid;
  // The peaks' work as they are spread (as ProfileWork counts it), the
  // widest over the range and the points under the reflections.
  double Work = 0, Widest = 0;
  std::size_t ProfilePoints = 0;

  // The view under way: its peaks' context and values, and what of it the
  // plan's columns move (ViewPlan is null when nothing of it moves).
  zv_pattern::TPeakContext Context;
  zv_pattern::TViewValues<double> Values;
  const TPlan* ViewPlan = nullptr;
  bool Slope = false;
  int F2Slot = -1;
  std::vector<zv_pattern::TInputUse> InputUses;
  std::vector<zv_pattern::TSfUse> SfUses;
  std::vector<int> UsePlaces;  // per use: its column's place among the profile columns, or -1
  std::vector<double> UseMultipliers;
  std::vector<int> SlotInput;  // input of each derivative slot (inF2 for |F|^2)
  std::vector<zv_pattern::TViewValues<zv_pattern::TDualValue>> Batches;
  // A view that varies at most 8 or 12 values takes one batch that wide.
  zv_pattern::TViewValues<zv_pattern::TDual8> Batch8;
  zv_pattern::TViewValues<zv_pattern::TDual12> Batch12;
  std::size_t Width = zv_pattern::DualSlots, ViewBatches = 0;
  std::vector<double> DF2ds;
  // The run's tables (TRunScratch): every entry is written each pass.
  std::vector<double>& DF2;
  std::vector<double>& DirectionSums;
  std::vector<TColumnUses> ColumnUses;  // the view's columns that move its peaks, each with its uses
  // Per column use: the coefficients of the peak's parts and which are not 0.
  std::vector<double> UseCoefs;
  std::vector<unsigned> UseMasks;
  TPeakLayout Layouts[2];  // a reflection's first and second peak
  std::vector<TTargetEntry> Entries;
  std::vector<zv_pattern::TTarget> Merged;
  std::vector<std::size_t> BucketStart;

  // The reflection under way: its peaks, with their partials by channel
  // per batch (each a row over the slots).
  zv_pattern::TPeakOf<double> Peaks[2];
  int Count = 0;
  std::size_t BatchCount = 0;
  zv_pattern::TPeakOf<zv_pattern::TDualValue> Dual[zv_pattern::MaxBatches][2];  // each set by DualPeaks
  zv_pattern::TPeakOf<zv_pattern::TDual8> Dual8[2];
  zv_pattern::TPeakOf<zv_pattern::TDual12> Dual12[2];
  const double* Partials[2][zv_pattern::MaxBatches][zv_pattern::Channels];
  zv_pattern::TPeakParts Parts;  // one peak
  // Its peaks as spread (set by MakeSpread for each peak; kept out of the
  // loop, since clearing their tables at every reflection cost as much as a
  // peak's columns), the points they reach, and the reflection's summed
  // profile when its structure-factor columns take one.
  zv_pattern::TSpread Spreads[2];
  bool SpreadOk[2] = {false, false};
  std::size_t First[2] = {}, Last[2] = {}, Ua = 0, Ub = 0;
  bool SfMerged = false, Merging = false;
  std::size_t ProfileAt = 0;
  double* Summed = nullptr;
  // A whole plain calculation: the profiles the last kept (null for the
  // others), the peak under way and the next entry to look at.
  TProfileMemo* Memo = nullptr;
  zv_pattern::TMemoPeak MemoPeak;
  std::size_t MemoAt = 0;
};

THistogramPass::THistogramPass(TPattern& pattern, THistogramNo k, const TPlan* plan, bool keepProfiles)
    : Pattern(pattern),
      K(k),
      Hist(*pattern.ModelHistogram(k)),
      Data(pattern.Data(k)),
      Plan(plan),
      Columns(plan != nullptr ? plan->Count : 0),
      N(Data.X.size()),
      Derivatives(plan != nullptr ? Data.Derivatives.data() : nullptr),
      Fwhms(Hist.BaseWidth > 0 ? Hist.BaseWidth : 7.0),
      Span(Data.X.back() - Data.X.front()),
      X(Data.X.data()),
      Y(Data.Calculated.data()),
      DF2(pattern.Scratch().StructureFactorSlopes),
      DirectionSums(pattern.Scratch().Directions) {
  Data.Held = {};
  if (keepProfiles && plan == nullptr) Memo = &Data.ProfileMemo;
  Grid.X0 = Data.X.front();
  Grid.Step = Data.Step;
  Grid.MaxEps = Data.StepDeviation;
}

// The view's equivalents, structure factors and the context of its peaks;
// false when it has no peaks.
bool THistogramPass::StartView(TPhaseView& view) {
  using namespace zv_pattern;
  const TRietveld& model = Pattern.Model();
  if (model.IPREF != 0 && view.Equivalents.size() != view.Reflections.size()) {
    view.Equivalents.clear();
    for (const TReflection& r : view.Reflections)
      view.Equivalents.push_back(Pattern.Group(view.Phase).EquivalentIndices(r.Hkl));
  }
  if (Plan != nullptr) {
    // The products h'_i h'_j in the atoms' sums, only for anisotropic displacements.
    view.SumProducts = false;
    for (const TDerivativeColumn& column : *Plan->Columns)
      for (const TDerivativeTerm& m : column) {
        const TParamType type = m.Address.Type();
        const TAtomParam* t = std::get_if<TAtomParam>(&type);
        if (t != nullptr && m.Address.Phase() == view.Phase && *t >= apB11 && *t <= apB23) view.SumProducts = true;
      }
  }
  Pattern.UpdateStructureFactors(K, view);
  Context = TPeakContext();
  Values = TViewValues<double>();
  if (!ViewContext(model, K, Data.LeastWidth, view, Context, Values)) return false;
  Context.Group = &Pattern.Group(view.Phase);
  MemoPeak.View = static_cast<std::uint32_t>(&view - Pattern.Views(K).data());
  Slope = false;
  ViewPlan = Plan;
  F2Slot = -1;
  return true;
}

// What the columns change in this view's peaks: the structure-factor uses,
// the peak inputs' uses and the derivative slots. Without any, the view
// takes no plan: its peaks as they are.
void THistogramPass::ColumnsOfView(const TPhaseView& view) {
  using namespace zv_pattern;
  const TPhase& phase = *Pattern.Model().Phase(view.Phase);
  InputUses.clear();
  SfUses.clear();
  SlotInput.clear();
  for (int j = 0; j < Columns; ++j)
    for (const TDerivativeTerm& m : (*Plan->Columns)[static_cast<std::size_t>(j)]) {
      const TParamAddress& at = m.Address;
      const TParamType type = at.Type();
      // Values of another histogram or phase move nothing here.
      const std::optional<THistogramNo> h = at.Histogram();
      const std::optional<TPhaseNo> p = at.Phase();
      if ((h && *h != K) || (p && *p != view.Phase)) continue;
      const TPeakEffect effect = PeakEffectOf(at);
      if (effect == TPeakEffect::ThroughF2) {
        // Which derivative of |F|^2: a scattering entry's, an atom's, else the phase's own.
        if (const TScatterValue* f = std::get_if<TScatterValue>(&type)) {
          const TScatterFactor* e = Hist.ScatterFactors.Entry(*at.ScatterEntry());
          if (e != nullptr) SfUses.push_back({*f == scFPrime ? sfFPrime : sfFDoublePrime, 0, apX, e, j, m.Multiplier});
        } else if (const TAtomParam* t = std::get_if<TAtomParam>(&type)) {
          if (at.Atom()->Index() < phase.AtomCount())
            SfUses.push_back({sfAtom, at.Atom()->Index(), *t, nullptr, j, m.Multiplier});
        } else {
          SfUses.push_back({sfIso, 0, apX, nullptr, j, m.Multiplier});
        }
        continue;
      }
      const int input = PeakInputOf(at);
      if (input == inNone) continue;
      InputUses.push_back({input, j, m.Multiplier, 0});
      if (std::find(SlotInput.begin(), SlotInput.end(), input) == SlotInput.end()) SlotInput.push_back(input);
      // A new d moves |F|^2 too: its slope in d joins the peaks.
      Slope = Slope || effect == TPeakEffect::Spaces;
    }
  if (!SfUses.empty()) SlotInput.push_back(inF2);
  if (SlotInput.empty()) ViewPlan = nullptr;
}

// Batch b's values, each input seeded as the derivative slot it has there.
template <class TBatch>
void THistogramPass::Seed(TBatch& batch, std::size_t b) {
  using TSeeded = std::remove_reference_t<decltype(batch.In[0])>;
  for (int i = 0; i < zv_pattern::inCount; ++i) {
    int slot = -1;
    for (std::size_t s = b * Width; s < std::min(SlotInput.size(), (b + 1) * Width); ++s)
      if (SlotInput[s] == i) slot = static_cast<int>(s - b * Width);
    batch.In[static_cast<std::size_t>(i)] = TSeeded::Seed(Values.In[static_cast<std::size_t>(i)], slot);
  }
  SetCell(batch);
}

// The view's values as duals: one batch of 8 or 12 slots where they do,
// else batches of DualSlots.
void THistogramPass::SeedBatches() {
  using namespace zv_pattern;
  Width = SlotInput.size() <= 8 ? 8 : (SlotInput.size() <= 12 ? 12 : DualSlots);
  ViewBatches = (SlotInput.size() + Width - 1) / Width;
  if (Width == 8) {
    Seed(Batch8, 0);
  } else if (Width == 12) {
    Seed(Batch12, 0);
  } else {
    Batches.assign(ViewBatches, TViewValues<TDualValue>());
    for (std::size_t b = 0; b < ViewBatches; ++b) Seed(Batches[b], b);
  }
  if (!SfUses.empty()) F2Slot = static_cast<int>(SlotInput.size() - 1);
}

// Each use's slot, the uses by column, and room for a peak's targets.
void THistogramPass::GroupUsesByColumn() {
  using namespace zv_pattern;
  for (TInputUse& u : InputUses) {
    u.Slot = static_cast<int>(std::find(SlotInput.begin(), SlotInput.end(), u.Input) - SlotInput.begin());
    u.Batch = static_cast<std::size_t>(u.Slot) / Width;
    u.Local = static_cast<std::size_t>(u.Slot) % Width;
  }
  std::stable_sort(InputUses.begin(), InputUses.end(),
                   [](const TInputUse& a, const TInputUse& b) { return a.Column < b.Column; });
  ColumnUses.clear();
  for (std::size_t i = 0; i < InputUses.size(); ++i)
    if (ColumnUses.empty() || ColumnUses.back().Column != InputUses[i].Column)
      ColumnUses.push_back({InputUses[i].Column, i, i + 1});
    else ColumnUses.back().End = i + 1;
  BucketStart.assign(Channels + ColumnUses.size() + 1, 0);  // a bucket per part and at most one per column
  // A peak's targets: the pattern, its reflection's profile and its columns.
  Entries.resize(ColumnUses.size() + 2);
  for (TPeakLayout& layout : Layouts) {
    layout.Valid = false;
    layout.Targets.resize(ColumnUses.size() + 2);
  }
  UseCoefs.resize(ColumnUses.size() * Channels);
  UseMasks.resize(ColumnUses.size());
}

// d|F|^2 of every reflection for the structure-factor uses, and where each
// use's column is kept.
void THistogramPass::StructureFactorColumns(const TPhaseView& view) {
  const TPhase& phase = *Pattern.Model().Phase(view.Phase);
  StructureFactorDerivatives(Pattern, phase, view, SfUses, Slope, DF2, DF2ds);
  UsePlaces.clear();
  UseMultipliers.clear();
  for (const zv_pattern::TSfUse& use : SfUses) {
    UsePlaces.push_back(Plan->Profiled[static_cast<std::size_t>(use.Column)]);
    UseMultipliers.push_back(use.Multiplier);
  }
}

// The peaks themselves are the duals' values, made by the same code.
template <class TDuals>
void THistogramPass::TakePeaks(const TDuals* duals, std::size_t b) {
  for (int p = 0; p < Count; ++p) {
    const auto& d = duals[p];
    if (b == 0) Peaks[p] = ValuesOf(d);
    const double** rows = Partials[p][b];
    rows[0] = d.Intensity.Partials();
    rows[1] = d.Position.Partials();
    rows[2] = d.H().Partials();
    rows[3] = d.Mix().Partials();
    rows[4] = d.Asym.Partials();
    rows[5] = d.Asym2.Partials();
    rows[6] = d.Angle.Partials();
  }
}

// The reflection's peaks, with their partials where the view has a plan.
void THistogramPass::ReflectionPeaks(const TReflection& r, TReflectionIndex index) {
  using namespace zv_pattern;
  Peaks[0].Clear();
  Peaks[1].Clear();
  Count = 0;
  MemoPeak.Reflection = static_cast<std::uint32_t>(index.Value());
  BatchCount = ViewPlan != nullptr ? std::min<std::size_t>(ViewBatches, MaxBatches) : 0;
  const double dF2dsOf = Slope && !DF2ds.empty() ? DF2ds[index.Value()] : 0.0;
  if (BatchCount > 0 && Width == 8) {
    Count = DualPeaks(Context, Batch8, r, index, dF2dsOf, F2Slot, Dual8);
    TakePeaks(Dual8, 0);
  } else if (BatchCount > 0 && Width == 12) {
    Count = DualPeaks(Context, Batch12, r, index, dF2dsOf, F2Slot, Dual12);
    TakePeaks(Dual12, 0);
  } else if (BatchCount > 0) {
    for (std::size_t b = 0; b < BatchCount; ++b) {
      const int slotBase = static_cast<int>(b) * DualSlots;
      const int localF2 = F2Slot >= slotBase && F2Slot < slotBase + DualSlots ? F2Slot - slotBase : -1;
      Count = DualPeaks(Context, Batches[b], r, index, dF2dsOf, localF2, Dual[b]);
    }
    for (std::size_t b = 0; b < BatchCount; ++b) TakePeaks(Dual[b], b);
  } else {
    Count = PeaksOf(Context, Values, r, index, 0.0, -1, Peaks);
  }
}

// A peak that is not spread (no intensity) is counted all the same.
void THistogramPass::CountUnspread(int p) {
  using namespace zv_pattern;
  const TPeakShape shape = PublicPeak(Peaks[p], *Context.Sample).Shape;
  const double lo = Peaks[p].Position - shape.LowReach(Fwhms), hi = Peaks[p].Position + shape.HighReach(Fwhms);
  if (!(lo <= hi)) return;
  const std::size_t a = FirstAtOrAbove(X, N, Grid, lo), b = FirstAbove(X, N, Grid, hi, a);
  Work += PeakCost(shape.Kind == TPeakShape::pkTof, shape.Offsets.size()) * double(b - a);
}

// Each peak's spread, the points it reaches and its work; the points
// Ua .. Ub - 1 under the reflection.
void THistogramPass::SpreadPeaks() {
  using namespace zv_pattern;
  // The structure-factor columns move every peak of the reflection in
  // proportion to its d intensity / d|F|^2: they take the reflection's
  // profile once, summed over its peaks.
  SfMerged =
      ViewPlan != nullptr && F2Slot >= 0 && static_cast<std::size_t>(F2Slot) / Width < BatchCount && !SfUses.empty();
  SpreadOk[0] = SpreadOk[1] = false;
  First[0] = First[1] = Last[0] = Last[1] = 0;
  Ua = N;
  Ub = 0;
  for (int p = 0; p < Count; ++p) {
    if (Span > 0) Widest = std::max(Widest, Peaks[p].H() / Span);
    CountHeld(Peaks[p], Data, Data.Held);
    SpreadOk[p] = MakeSpread(Peaks[p], Fwhms, *Context.Sample, Spreads[p], ViewPlan != nullptr);
    if (!SpreadOk[p]) {
      CountUnspread(p);
      continue;
    }
    const double lo = Spreads[p].P - Spreads[p].Low, hi = Spreads[p].P + Spreads[p].High;
    First[p] = FirstAtOrAbove(X, N, Grid, lo);
    Last[p] = FirstAbove(X, N, Grid, hi, First[p]);
    if (lo <= hi)
      Work += PeakCost(Spreads[p].Kind == TPeakShape::pkTof, static_cast<std::size_t>(Spreads[p].Sub)) *
              double(Last[p] - First[p]);
    if (First[p] < Last[p]) {
      Ua = std::min(Ua, First[p]);
      Ub = std::max(Ub, Last[p]);
    }
  }
  if (Ua < Ub) ProfilePoints += Ub - Ua;
}

// The reflection's summed profile, made in place at the end of the kept
// values (dropped again when no kept column takes it).
void THistogramPass::OpenReflectionProfile() {
  Merging = SfMerged && Ua < Ub;
  ProfileAt = 0;
  Summed = nullptr;
  if (!Merging) return;
  ProfileAt = Data.ProfileValues.size();
  Data.ProfileValues.resize(ProfileAt + (Ub - Ua), 0.0);
  Summed = Data.ProfileValues.data() + ProfileAt;
}

// d(I p)/dv = dI/dv p + I (dp/dP dP/dv + dp/dH dH/dv + ...): per column
// use, the profile's channel takes dI/dv, each shape channel I times its
// value's partial. Returns the parts some target reads.
unsigned THistogramPass::PeakCoefficients(int p, double intensity) {
  using namespace zv_pattern;
  unsigned taken = 1;
  const std::size_t useCount = ColumnUses.size();
  // Channels two at a time, each as alone: the profile's takes 1 (m q),
  // which is m q to the bit.
  using TV2 = double __attribute__((vector_size(16)));
  const TV2 first = {1.0, intensity}, shape = {intensity, intensity};
  for (std::size_t cu = 0; cu < useCount; ++cu) {
    TV2 c01 = {}, c23 = {}, c45 = {};
    double c6 = 0;
    for (std::size_t i = ColumnUses[cu].Begin; i < ColumnUses[cu].End; ++i) {
      const TInputUse& u = InputUses[i];
      if (u.Batch >= BatchCount) continue;
      const double* const* q = Partials[p][u.Batch];
      const std::size_t local = u.Local;
      const double m = u.Multiplier;
      const TV2 mm = {m, m};
      c01 += first * (mm * TV2{q[0][local], q[1][local]});
      c23 += shape * (mm * TV2{q[2][local], q[3][local]});
      c45 += shape * (mm * TV2{q[4][local], q[5][local]});
      c6 += intensity * (m * q[6][local]);
    }
    const double c[Channels] = {c01[0], c01[1], c23[0], c23[1], c45[0], c45[1], c6};
    std::copy(c, c + Channels, &UseCoefs[cu * Channels]);
    UseMasks[cu] = NonZero(c);
    taken |= UseMasks[cu];
  }
  return taken;
}

// Nearly every peak of a view moves its columns by the same parts: its
// layout.Targets then lie as the last peak's did, and only their measures
// and the layout.Directions' combinations are new. False when they do not.
bool THistogramPass::LayoutAsBefore(TPeakLayout& layout, std::size_t i0, double intensity, bool summedTarget,
                                    double dIdF2) {
  using namespace zv_pattern;
  const std::size_t useCount = ColumnUses.size();
  bool laid =
      layout.Valid && layout.Summed == summedTarget &&
      std::equal(UseMasks.begin(), UseMasks.begin() + static_cast<std::ptrdiff_t>(useCount), layout.Masks.begin());
  if (!laid) return false;
  layout.Targets[0] = {Y + i0, intensity};
  if (summedTarget) layout.Targets[1] = {Summed + (i0 - Ua), dIdF2};
  for (std::size_t cu = 0; cu < useCount && laid; ++cu) {
    const TLaidUse& at = layout.Uses[cu];
    if (at.Slot < 0) continue;
    double* column = Derivatives + static_cast<std::size_t>(ColumnUses[cu].Column) * N + i0;
    const double* c = &UseCoefs[cu * Channels];
    double f = 1;
    if (at.Direction < 0) {
      f = c[at.Channel];
    } else {
      // It takes the first direction of its parts it is along, as
      // NewLayout does, or starts its own.
      const std::size_t j = static_cast<std::size_t>(at.Direction);
      for (std::size_t i = 0; i < j && laid; ++i)
        laid = layout.DirectionMasks[i] != UseMasks[cu] || !Along(layout.Directions[i].C, c, f);
      if (at.Leader) {
        f = 1;
        std::copy(c, c + Channels, layout.Directions[j].C);
      } else if (laid) {
        laid = Along(layout.Directions[j].C, c, f);
      }
    }
    layout.Targets[static_cast<std::size_t>(at.Slot)] = {column, f};
  }
  return laid;
}

// The peak's targets laid out anew: the pattern, the reflection's summed
// profile, then by bucket the columns that take one part alone and the
// columns of each direction.
void THistogramPass::NewLayout(TPeakLayout& layout, std::size_t i0, double intensity, bool summedTarget, double dIdF2) {
  using namespace zv_pattern;
  const std::size_t useCount = ColumnUses.size();
  std::size_t entryCount = 0;
  layout.Directions.clear();
  layout.DirectionMasks.clear();
  std::fill(BucketStart.begin(), BucketStart.end(), 0);  // counted at [bucket + 1]
  auto add = [&](int bucket, TTarget target, int use) {
    Entries[entryCount++] = {bucket, target, use};
    ++BucketStart[static_cast<std::size_t>(bucket) + 1];
  };
  add(0, {Y + i0, intensity}, -1);
  if (summedTarget) add(0, {Summed + (i0 - Ua), dIdF2}, -1);
  layout.Valid = true;
  layout.Summed = summedTarget;
  layout.Masks.assign(UseMasks.begin(), UseMasks.begin() + static_cast<std::ptrdiff_t>(useCount));
  layout.Uses.assign(useCount, TLaidUse());
  for (std::size_t cu = 0; cu < useCount; ++cu) {
    const double* c = &UseCoefs[cu * Channels];
    const unsigned mask = UseMasks[cu];
    if (mask == 0) continue;
    double* column = Derivatives + static_cast<std::size_t>(ColumnUses[cu].Column) * N + i0;
    TLaidUse& at = layout.Uses[cu];
    if ((mask & (mask - 1)) == 0) {
      const int channel = std::countr_zero(mask);
      at.Channel = channel;
      add(channel, {column, c[channel]}, static_cast<int>(cu));
      continue;
    }
    double f = 1;
    std::size_t j = 0;
    while (j < layout.Directions.size() && !(layout.DirectionMasks[j] == mask && Along(layout.Directions[j].C, c, f)))
      ++j;
    if (j == layout.Directions.size()) {
      f = 1;
      layout.Directions.emplace_back();
      std::copy(c, c + Channels, layout.Directions.back().C);
      layout.DirectionMasks.push_back(mask);
      at.Leader = true;
    }
    at.Direction = static_cast<int>(j);
    add(Channels + static_cast<int>(j), {column, f}, static_cast<int>(cu));
  }
  // In bucket order: the layout.Single parts first, then each direction's columns.
  const std::size_t buckets = Channels + layout.Directions.size();
  for (std::size_t q = 1; q <= buckets; ++q) BucketStart[q] += BucketStart[q - 1];
  for (std::size_t e = 0; e < entryCount; ++e) {
    const std::size_t slot = BucketStart[static_cast<std::size_t>(Entries[e].Bucket)]++;
    layout.Targets[slot] = Entries[e].Target;
    if (Entries[e].Use >= 0) layout.Uses[static_cast<std::size_t>(Entries[e].Use)].Slot = static_cast<int>(slot);
  }
  // (each start moved on to its bucket's end)
  layout.Single[0] = layout.Targets.data();
  for (int q = 0; q < Channels; ++q)
    layout.Single[q + 1] = layout.Targets.data() + BucketStart[static_cast<std::size_t>(q)];
  for (std::size_t j = 0; j < layout.Directions.size(); ++j) {
    layout.Directions[j].Begin = layout.Targets.data() + BucketStart[Channels + j - 1];
    layout.Directions[j].End = layout.Targets.data() + BucketStart[Channels + j];
  }
}

// Peak p into the pattern and, with a plan, into the reflection's summed
// profile and every column it moves, by what each takes.
void THistogramPass::AddPeak(int p) {
  using namespace zv_pattern;
  const TSpread& spread = Spreads[p];
  const std::size_t i0 = First[p], i1 = Last[p];
  const double intensity = spread.I;
  if (ViewPlan == nullptr) {
    const double* p0;
    if (Memo != nullptr) {
      MemoPeak.Peak = p;
      p0 = MemoProfile(*Memo, MemoAt, MemoPeak, spread, X, i0, i1, Grid, Fwhms, Parts);
    } else {
      PeakParts<false>(spread, X, i0, i1, Grid, Fwhms, Parts);
      p0 = Parts.Part[0].data();
    }
    for (std::size_t i = i0; i < i1; ++i) Y[i] += intensity * p0[i - i0];
    return;
  }
  const std::size_t f2 = static_cast<std::size_t>(F2Slot);
  const double dIdF2 = SfMerged ? Partials[p][f2 / Width][0][f2 % Width] : 0.0;
  const bool summedTarget = Merging && dIdF2 != 0;
  TPeakLayout& layout = Layouts[p];
  const unsigned taken = PeakCoefficients(p, intensity);
  if (!LayoutAsBefore(layout, i0, intensity, summedTarget, dIdF2))
    NewLayout(layout, i0, intensity, summedTarget, dIdF2);
  PeakParts<true>(spread, X, i0, i1, Grid, Fwhms, Parts, taken);
  AddColumns(i1 - i0, Parts, layout.Single, layout.Directions.data(), static_cast<int>(layout.Directions.size()),
             DirectionSums);
}

// The reflection's summed profile into the structure-factor columns: those
// kept as reflection profiles take its coefficients, the rest its values.
void THistogramPass::AddReflectionProfile(const TPhaseView& view, TReflectionIndex index) {
  using namespace zv_pattern;
  Merged.clear();
  const std::size_t kept = Plan->ProfileColumns.size();
  const std::size_t coefStart = Data.ProfileCoefs.size();
  bool any = false;
  if (kept > 0) Data.ProfileCoefs.resize(coefStart + kept, 0.0);
  double* coefs = Data.ProfileCoefs.data() + coefStart;
  const double* d = DF2.data() + index.Value();
  const std::size_t reflections = view.Reflections.size();
  for (std::size_t u = 0; u < SfUses.size(); ++u) {
    const double c = UseMultipliers[u] * d[u * reflections];
    if (c == 0) continue;
    const int place = UsePlaces[u];
    if (place < 0) {
      Merged.push_back({Derivatives + static_cast<std::size_t>(SfUses[u].Column) * N + Ua, c});
      continue;
    }
    coefs[place] += c;  // several terms of one column add up
    any = true;
  }
  if (any) {
    THistogramData::TReflectionProfile reflection;
    reflection.First = TPatternPointIndex(Ua);
    reflection.Count = Ub - Ua;
    reflection.Offset = ProfileAt;
    reflection.Coefs = coefStart;
    Data.Profiles.push_back(reflection);
  } else {
    Data.ProfileCoefs.resize(coefStart);
  }
  if (!Merged.empty()) {
    const TTarget* single[Channels + 1] = {Merged.data()};
    for (int q = 1; q <= Channels; ++q) single[q] = Merged.data() + Merged.size();
    const double* const from[Channels] = {Summed};
    AddColumns(Ub - Ua, from, single, nullptr, 0, DirectionSums);
  }
  if (!any) Data.ProfileValues.resize(ProfileAt);
}

// The weighted residuals of the points outside every peak still to come
// (from reflection `index` of the last view on) added to sum, once each:
// [0, summedFirst) and [summedEnd, n) are in it.
double AddFinalPoints(const THistogramData& data, double scale, TPatternPointIndex reachFirst,
                      TPatternPointIndex reachEnd, std::size_t& summedFirst, std::size_t& summedEnd, double sum) {
  const std::size_t below = std::min(reachFirst.Value(), summedEnd);
  sum = AddResiduals(data, scale, summedFirst, below, sum);
  summedFirst = std::max(summedFirst, below);
  const std::size_t above = std::max(reachEnd.Value(), summedFirst);
  if (above < summedEnd) {
    sum = AddResiduals(data, scale, above, summedEnd, sum);
    summedEnd = above;
  }
  return sum;
}

}  // namespace

int TPattern::CalculateHistogram(THistogramNo k, const TDerivativePlan* plan, TSumBound* bound, bool keepProfiles) {
  using namespace zv_pattern;
  ++FGeneration;
  FDerivativePass = plan != nullptr;
  const THistogram& hist = *ModelHistogram(k);
  THistogramData& data = Data(k);
  const std::size_t n = data.X.size();
  if (n == 0) return zeNone;
  // Every time-of-flight shape value is varied by steps inside a cycle, and
  // a step of a small alpha or beta stretches every peak over the pattern.
  if (IsTof(hist)) {
    std::string problem;
    if (int e = CheckProfileWork(*this, problem, k); e != zeNone) return e;
  }

  if (int e = CalculateBackground(k, plan); e != zeNone) return e;

  // Peaks. Their work is counted as they are spread, as ProfileWork counts
  // it, so that the check before the next cycle need not make every peak again.
  THistogramPass pass(*this, k, plan, keepProfiles);
  // Points [0, summedFirst) and [summedEnd, n) are in bound->Sum.
  std::size_t summedFirst = 0, summedEnd = n;
  const double scale = HistogramWeighting(hist);
  for (TPhaseView& view : Views(k)) {
    if (!pass.StartView(view)) continue;
    if (plan != nullptr) pass.ColumnsOfView(view);
    if (pass.ViewPlan != nullptr) {
      pass.SeedBatches();
      pass.GroupUsesByColumn();
      pass.StructureFactorColumns(view);
    }
    // Once the last view's peaks are being spread, the points outside every
    // peak still to come are final: their part of the weighted sum is known,
    // and the sum only grows. Taken in another order than WeightedSum's, a
    // part may round above the whole, by far less than the margin; so a sum
    // only just above the limit goes whole.
    const bool bounded = bound != nullptr && &view == &Views(k).back();
    if (bounded)
      ReflectionReach(view, pass.Context, pass.Values, pass.Fwhms, pass.Grid, pass.X, n, FReachFirst, FReachEnd);
    for (const TReflectionIndex index : view.ReflectionIndices()) {
      if (bounded) {
        bound->Sum =
            AddFinalPoints(data, scale, FReachFirst[index], FReachEnd[index], summedFirst, summedEnd, bound->Sum);
        if (bound->Sum > bound->Limit * SumMargin) {
          bound->Over = true;
          return zeNone;
        }
      }
      const TReflection& r = view.Reflection(index);
      if (r.D <= 0) continue;
      pass.ReflectionPeaks(r, index);
      pass.SpreadPeaks();
      pass.OpenReflectionProfile();
      for (int p = 0; p < pass.Count; ++p)
        if (pass.SpreadOk[p]) pass.AddPeak(p);
      if (pass.Merging) pass.AddReflectionProfile(view, index);
    }
  }
  // The profiles mostly come by their first point already (the peaks by position).
  const auto byFirst = [](const auto& a, const auto& b) { return a.First < b.First; };
  if (plan != nullptr && !std::is_sorted(data.Profiles.begin(), data.Profiles.end(), byFirst))
    std::stable_sort(data.Profiles.begin(), data.Profiles.end(), byFirst);
  // Only a whole calculation counted every peak; a stopped one leaves the
  // count of the last, which its key still names where the shapes did not move.
  FKept.Counted.Keep(static_cast<std::size_t>(k.Index()), ShapeKey(k), {pass.Work, pass.Widest});
  if (FProfilePoints.size() < static_cast<std::size_t>(HistogramCount()))
    FProfilePoints.resize(static_cast<std::size_t>(HistogramCount()));
  FProfilePoints[static_cast<std::size_t>(k.Index())] = pass.ProfilePoints;
  if (bound != nullptr) {
    bound->Sum = AddResiduals(data, HistogramWeighting(hist), summedFirst, summedEnd, bound->Sum);
    bound->Over = bound->Sum > bound->Limit * SumMargin;
  }
  return zeNone;
}

// w = 1 / variance: Poisson counting statistics take the calculated value
// (the observed one before any calculation), at least 1 count, so a point of
// few counts does not weigh without bound.
void TPattern::UpdateWeights() {
  for (const THistogramNo h : HistogramNumbers()) UpdateWeights(h);
}

void TPattern::UpdateWeights(THistogramNo h) {
  THistogramData& data = Data(h);
  const std::size_t n = data.X.size();
  data.Weight.assign(n, 0.0);
  if (data.Calculation) return;
  const bool haveCalc = data.Calculated.size() == n;
  for (std::size_t i = 0; i < n; ++i) {
    if (!data.Used[i]) continue;
    const double expected = haveCalc && data.Calculated[i] > 0 ? data.Calculated[i] : data.Observed[i];
    const double third = data.Third[i];
    switch (data.Mode) {
      case wmCounts: data.Weight[i] = 1.0 / std::max(expected, 1.0); break;
      case wmCounters: data.Weight[i] = (third > 0 ? third : 1.0) / std::max(expected, 1.0); break;
      case wmSigma: data.Weight[i] = third > 0 ? 1.0 / (third * third) : 0.0; break;
      case wmWeight: data.Weight[i] = std::max(third, 0.0); break;
    }
  }
}

double TPattern::WeightedSum() const {
  double sum = 0;
  for (const THistogramNo k : HistogramNumbers())
    sum = AddResiduals(Data(k), HistogramWeighting(*ModelHistogram(k)), 0, Data(k).X.size(), sum);
  return sum;
}

double TPattern::WeightedSum(THistogramNo h) const {
  return AddResiduals(Data(h), HistogramWeighting(*ModelHistogram(h)), 0, Data(h).X.size(), 0.0);
}

int TPattern::ObservationCount() const {
  int count = 0;
  for (const THistogramNo k : HistogramNumbers()) {
    const THistogramData& data = Data(k);
    const std::size_t n = std::min(data.X.size(), data.Weight.size());
    const char* used = data.Used.data();
    const double* weight = data.Weight.data();
    for (std::size_t i = 0; i < n; ++i) count += used[i] && weight[i] > 0;
  }
  return count;
}

// Rp, Rwp and Rexp in percent and chi^2 = (Rwp / Rexp)^2 over N - P degrees
// of freedom, as Young's "The Rietveld Method" (1993, chapter 1) defines them.
TAgreement TPattern::Agreement(THistogramNo h, int refinedCount) const {
  TAgreement a;
  const THistogramData& data = Data(h);
  double absDiff = 0, absObs = 0, wDiff = 0, wObs = 0;
  for (std::size_t i = 0; i < data.X.size() && i < data.Weight.size(); ++i) {
    if (!data.Used[i] || data.Weight[i] <= 0) continue;
    const double diff = data.Observed[i] - data.Calculated[i];
    absDiff += std::fabs(diff);
    absObs += std::fabs(data.Observed[i]);
    wDiff += data.Weight[i] * diff * diff;
    wObs += data.Weight[i] * data.Observed[i] * data.Observed[i];
    ++a.Points;
  }
  if (a.Points == 0) return a;
  const double freedom = std::max(1, a.Points - refinedCount);
  a.Rp = absObs > 0 ? 100.0 * absDiff / absObs : 0;
  a.Rwp = wObs > 0 ? 100.0 * std::sqrt(wDiff / wObs) : 0;
  a.Rexp = wObs > 0 ? 100.0 * std::sqrt(freedom / wObs) : 0;
  a.Chi2 = wDiff / freedom;
  return a;
}

// Rietveld 1969's partitioning: each point's observed net intensity shared
// among the peaks in proportion to their calculated share. The peaks'
// profiles come from the kernels that calculate the pattern, a point the
// same value there and here.
std::vector<double> TPattern::ObservedF2(THistogramNo h, const TPhaseView& view, std::vector<double>* markers) const {
  using namespace zv_pattern;
  const THistogram& hist = *ModelHistogram(h);
  const THistogramData& data = Data(h);
  const double fwhms = hist.BaseWidth > 0 ? hist.BaseWidth : 7.0;
  std::vector<double> result(view.Reflections.size(), 0.0);
  if (markers != nullptr) markers->assign(view.Reflections.size(), std::numeric_limits<double>::quiet_NaN());
  TPeakContext context;
  TViewValues<double> values;
  // Nothing observed to share, or no peaks: each keeps its calculated |F|^2.
  const bool shared =
      !data.Calculation && !data.X.empty() && ViewContext(FModel, h, LeastWidth(h), view, context, values);
  if (shared) context.Group = &Group(view.Phase);
  TGrid grid;
  if (!data.X.empty()) grid = {data.X.front(), data.Step, data.StepDeviation};
  const double* x = data.X.data();
  const std::size_t n = data.X.size();
  TSpread spread;
  TPeakParts parts;
  // The last calculation's profiles where the peaks kept their shapes.
  const std::vector<TPhaseView>& views = Views(h);
  const bool ours = !views.empty() && &view >= views.data() && &view < views.data() + views.size();
  TMemoPeak memoPeak;
  memoPeak.View = ours ? static_cast<std::uint32_t>(&view - views.data()) : 0;
  std::size_t memoAt = 0;
  for (const TReflectionIndex index : view.ReflectionIndices()) {
    const std::size_t k = index.Value();
    const TReflection& r = view.Reflection(index);
    double share = 0, total = 0;
    TPeakOf<double> peaks[2];
    const int count = shared && r.D > 0 ? PeaksOf(context, values, r, index, 0.0, -1, peaks) : 0;
    if (markers != nullptr) {
      if (count > 0) (*markers)[k] = peaks[0].Position;
      else if (!shared) (*markers)[k] = MarkerPosition(h, view, r);
    }
    memoPeak.Reflection = static_cast<std::uint32_t>(k);
    for (int p = 0; p < count; ++p) {
      if (!(peaks[p].Intensity > 0) || !MakeSpread(peaks[p], fwhms, *context.Sample, spread, false)) continue;
      const std::size_t i0 = FirstAtOrAbove(x, n, grid, spread.P - spread.Low);
      const std::size_t i1 = FirstAbove(x, n, grid, spread.P + spread.High, i0);
      if (i0 >= i1) continue;
      memoPeak.Peak = p;
      const double* profile =
          ours ? KeptProfile(data.ProfileMemo, memoAt, memoPeak, spread, i0, i1, grid, fwhms) : nullptr;
      if (profile == nullptr) {
        PeakParts<false>(spread, x, i0, i1, grid, fwhms, parts, 1u);
        profile = parts.Part[0].data();
      }
      for (std::size_t i = i0; i < i1; ++i) {
        if (!data.Used[i]) continue;
        const double c = spread.I * profile[i - i0];
        const double net = data.Calculated[i] - data.Background[i];
        if (c <= 0 || net <= 1e-12 * c) continue;
        share += c * (data.Observed[i] - data.Background[i]) / net;
        total += c;
      }
    }
    result[k] = total > 0 ? std::max(0.0, r.F2 * share / total) : r.F2;
  }
  return result;
}

bool TPattern::HasLeBailPhase() const {
  for (const TPhaseNo p : FModel.PhaseNumbers())
    if (FModel.Phase(p)->CalcMethod != 0) return true;
  return false;
}

// Le Bail, Duroy & Fourquet 1988: the partitioned |F|^2 become the next
// calculation's; 1e-12 keeps a reflection from vanishing for good.
void TPattern::ExtractLeBail(int iterations) {
  for (int it = 0; it < iterations; ++it) {
    Calculate();
    for (const THistogramNo h : HistogramNumbers()) {
      if (Data(h).Calculation) continue;
      for (TPhaseView& view : Views(h)) {
        if (FModel.Phase(view.Phase)->CalcMethod == 0) continue;
        const std::vector<double> f2 = ObservedF2(h, view);
        for (std::size_t k = 0; k < f2.size(); ++k) view.Reflections[TReflectionIndex(k)].F2 = std::max(f2[k], 1e-12);
      }
    }
  }
  Calculate();
}

double TPattern::MarkerPosition(THistogramNo h, const TPhaseView& view, const TReflection& r) const {
  const std::vector<TPeak> peaks = Peaks(h, view, r);
  return peaks.empty() ? std::numeric_limits<double>::quiet_NaN() : peaks.front().Position;
}

bool InMeasuredRange(const TPattern& pattern, THistogramNo h, THistogramXOf<double> place) {
  const double x = place.Value();
  const THistogramData& data = pattern.Data(h);
  if (!std::isfinite(x) || data.X.empty()) return false;
  double lo = data.X.front(), hi = data.X.back();
  if (!data.Calculation) {
    const auto first = std::find(data.Used.begin(), data.Used.end(), char(1));
    if (first == data.Used.end()) return false;
    const auto last = std::find(data.Used.rbegin(), data.Used.rend(), char(1));
    lo = data.X[static_cast<std::size_t>(first - data.Used.begin())];
    hi = data.X[data.Used.size() - 1 - static_cast<std::size_t>(last - data.Used.rbegin())];
  }
  if (x < std::min(lo, hi) || x > std::max(lo, hi)) return false;
  return !pattern.ModelHistogram(h)->Excluded.Covers(THistogramXOf<double>(x));
}
