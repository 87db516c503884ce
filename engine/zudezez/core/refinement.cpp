// The least squares of a run (Rietveld 1969): variables from the codes and
// constraints, normal equations, Marquardt-damped shifts, standard errors.
#include "core/refinement.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>

#include "core/cholesky.h"
#include "core/pattern.h"
#include "core/peaks.h"
#include "model/rietclass.h"
#include "platform/rtl/brkapart.h"
#include "platform/rtl/enumtable.h"

namespace {

// What each kind and type of value refines with: its relaxation group, its
// numerical derivative step and whether it must stay positive. A row names
// one type, or a run of types (the numbers between included): the
// background coefficients, and the phase's values a sample address reads.
// Steps are in the value's own units (scales are tiny numbers, hence their
// tiny steps; time of flight's zero is in microseconds, hence its larger
// one). Scales, cell lengths, the March-Dollase ratio and the time-of-flight
// exponentials stay positive, and so do U, V and W in time of flight, where
// they are the squares of Gaussian widths.
struct TParamRow {
  int Kind;
  TParamType First, Last;
  TParamConstants Constants;
};

// Groups: 1 positions, displacements and occupancies; 2 anisotropic terms;
// 3 cell, scales, zero, orientation and the rest; 4 widths, shape and
// asymmetry.
// clang-format off
constexpr TParamRow ParamRows[] = {
    {pkHistogram, hpZero, hpZero, {3, 1e-4, 1e-2, TPositive::No}},
    {pkHistogram, hpBackground0, hpBackground23, {3, 1e-3, 1e-3, TPositive::No}},
    {pkHistogram, hpScale, hpScale, {3, 1e-8, 1e-8, TPositive::Always}},
    {pkHistogram, hpWavelength1, hpWavelength1, {3, 1e-6, 1e-6, TPositive::No}},
    {pkHistogram, hpWavelength2, hpWavelength2, {3, 1e-6, 1e-6, TPositive::No}},
    {pkHistogram, hpDisplacement, hpDisplacement, {3, 1e-4, 1e-4, TPositive::No}},
    {pkHistogram, hpAbsorption, hpAbsorption, {3, 1e-4, 1e-4, TPositive::No}},
    {pkPhase, ppScale, ppScale, {3, 1e-10, 1e-10, TPositive::Always}},
    {pkPhase, ppIsoThermal, ppIsoThermal, {3, 1e-3, 1e-3, TPositive::No}},
    {pkPhase, ppA, ppA, {3, 1e-5, 1e-5, TPositive::Always}},
    {pkPhase, ppB, ppB, {3, 1e-5, 1e-5, TPositive::Always}},
    {pkPhase, ppC, ppC, {3, 1e-5, 1e-5, TPositive::Always}},
    {pkPhase, ppAlpha, ppAlpha, {3, 1e-3, 1e-3, TPositive::No}},
    {pkPhase, ppBeta, ppBeta, {3, 1e-3, 1e-3, TPositive::No}},
    {pkPhase, ppGamma, ppGamma, {3, 1e-3, 1e-3, TPositive::No}},
    {pkAtom, apX, apX, {1, 1e-4, 1e-4, TPositive::No}},
    {pkAtom, apY, apY, {1, 1e-4, 1e-4, TPositive::No}},
    {pkAtom, apZ, apZ, {1, 1e-4, 1e-4, TPositive::No}},
    {pkAtom, apB, apB, {1, 1e-3, 1e-3, TPositive::No}},
    {pkAtom, apN, apN, {1, 1e-3, 1e-3, TPositive::No}},
    {pkAtom, apB11, apB11, {2, 1e-5, 1e-5, TPositive::No}},
    {pkAtom, apB22, apB22, {2, 1e-5, 1e-5, TPositive::No}},
    {pkAtom, apB33, apB33, {2, 1e-5, 1e-5, TPositive::No}},
    {pkAtom, apB12, apB12, {2, 1e-5, 1e-5, TPositive::No}},
    {pkAtom, apB13, apB13, {2, 1e-5, 1e-5, TPositive::No}},
    {pkAtom, apB23, apB23, {2, 1e-5, 1e-5, TPositive::No}},
    {pkSample, ppScale, ppGamma, {3, 1e-5, 1e-3, TPositive::No}},
    {pkSample, spU, spU, {4, 1e-5, 1e-3, TPositive::InTimeOfFlight}},
    {pkSample, spV, spV, {4, 1e-5, 1e-3, TPositive::InTimeOfFlight}},
    {pkSample, spW, spW, {4, 1e-5, 1e-3, TPositive::InTimeOfFlight}},
    {pkSample, spPO, spPO, {3, 1e-5, 1e-3, TPositive::Always}},
    {pkSample, spAbsorptionR, spAbsorptionR, {3, 1e-5, 1e-3, TPositive::No}},
    {pkSample, spAsym1, spAsym1, {4, 1e-5, 1e-3, TPositive::No}},
    {pkSample, spGam0, spGam0, {4, 1e-5, 1e-3, TPositive::No}},
    {pkSample, spGam1, spGam1, {4, 1e-5, 1e-3, TPositive::No}},
    {pkSample, spGam2, spGam2, {4, 1e-5, 1e-3, TPositive::No}},
    {pkSample, spExtinction, spExtinction, {3, 1e-5, 1e-3, TPositive::No}},
    {pkSample, spUaniso, spUaniso, {4, 1e-5, 1e-3, TPositive::No}},
    {pkSample, spAsym2, spAsym2, {4, 1e-5, 1e-3, TPositive::No}},
    {pkSample, spTOFAlpha1, spTOFAlpha1, {4, 1e-5, 1e-3, TPositive::Always}},
    {pkSample, spTOFAlpha2, spTOFAlpha2, {4, 1e-5, 1e-3, TPositive::No}},
    {pkSample, spTOFBeta1, spTOFBeta1, {4, 1e-5, 1e-3, TPositive::Always}},
    {pkSample, spTOFBeta2, spTOFBeta2, {4, 1e-5, 1e-3, TPositive::No}},
    {pkSample, spPore, spPore, {3, 1e-5, 1e-3, TPositive::No}},
    {pkSample, spRough, spRough, {3, 1e-5, 1e-3, TPositive::No}},
    {pkSample, spGausDis1, spGausDis1, {4, 1e-5, 1e-3, TPositive::No}},
    {pkSample, spLorDis1, spLorDis1, {4, 1e-5, 1e-3, TPositive::No}},
    {pkSample, spGausDis2, spGausDis2, {4, 1e-5, 1e-3, TPositive::No}},
    {pkSample, spLorDis2, spLorDis2, {4, 1e-5, 1e-3, TPositive::No}},
    {pkSample, spGausDis3, spGausDis3, {4, 1e-5, 1e-3, TPositive::No}},
    {pkSample, spLorDis3, spLorDis3, {4, 1e-5, 1e-3, TPositive::No}},
    {pkScatter, scFPrime, scFPrime, {3, 1e-3, 1e-3, TPositive::No}},
    {pkScatter, scFDoublePrime, scFDoublePrime, {3, 1e-3, 1e-3, TPositive::No}},
};
// clang-format on

// Each row's run is of one kind's type and in order, and the rows are in
// order of kind and type without overlap: a type finds at most one row.
static_assert([] {
  const TParamRow* previous = nullptr;
  for (const TParamRow& row : ParamRows) {
    if (row.First.index() != row.Last.index() || row.Last < row.First) return false;
    if (previous != nullptr &&
        (row.Kind < previous->Kind || (row.Kind == previous->Kind && !(previous->Last < row.First))))
      return false;
    previous = &row;
  }
  return true;
}());

// A histogram's place in the lists kept per histogram.
std::size_t Slot(THistogramNo h) { return static_cast<std::size_t>(h.Index()); }

}  // namespace

const TParamConstants* ParamConstantsOf(TParamAddress address) {
  const int kind = address.Kind();
  const TParamType type = address.Type();
  for (const TParamRow& row : ParamRows)
    if (row.Kind == kind && type.index() == row.First.index() && !(type < row.First) && !(row.Last < type))
      return &row.Constants;
  return nullptr;
}

bool SolveSymmetric(std::vector<double> a, std::vector<double>& b, int n) {
  if (!CholeskyFactor(a, n)) return false;
  CholeskySolve(a, b.data(), n);
  return true;
}

bool InvertSymmetric(std::vector<double>& a, int n) {
  std::vector<double> l = a;
  if (!CholeskyFactor(l, n)) return false;
  InverseFromFactor(l, n, a);
  return true;
}

// A fall of the weighted sum by more than this fraction in one cycle is
// progress, whatever the shifts.
constexpr double MaterialDrop = 1e-3;

TRefinement::TRefinement(TPattern& pattern) : FPattern(pattern), FModel(pattern.Model()) {}

int TRefinement::Build() {
  FVariables.clear();
  const TParameterList& list = FModel.Parameters;
  for (const auto& r : list.Refined) {
    if (r->Number <= 0) continue;
    TVariable v;
    v.Number = r->Number;
    auto addMember = [&](const TParameter& q, double multiplier) {
      v.Members.emplace_back(q.Address, multiplier, FModel.ValuePtr(q.Address, TValueAccess::Write));
      return v.Members.back().Value != nullptr;
    };
    if (!addMember(*r, r->Multiplier != 0 ? r->Multiplier : 1.0)) return zeReadInput;
    for (const auto& c : list.Constraints)
      if (c->First.SameAddress(*r))
        if (!addMember(c->Second, c->Second.Multiplier)) return zeReadInput;
    const TMember& first = v.Members.front();
    const TParamConstants* constants = ParamConstantsOf(first.Address);
    if (constants == nullptr) return zeReadInput;
    v.Group = constants->Group;
    const THistogram* hist = FModel.Histogram(first.Address.Histogram().value_or(THistogramNo(1)));
    v.Step = constants->StepAt(*first.Value, hist != nullptr && hist->IsTimeOfFlight());
    bool all = false;
    for (const TMember& m : v.Members) {
      const std::optional<THistogramNo> h = m.Address.Histogram();
      if (!h) all = true;
      else if (std::find(v.Histograms.begin(), v.Histograms.end(), *h) == v.Histograms.end())
        v.Histograms.push_back(*h);
    }
    if (all) v.Histograms.clear();
    v.Analytic = std::all_of(v.Members.begin(), v.Members.end(),
                             [this](const TMember& m) { return FPattern.HasAnalyticDerivative(m.Address); });
    TParameter named(first.Address, 0);
    v.Name = ParameterDescription(named);
    // "P  1: x" alone is every atom's x: the listing names the atom too.
    if (named.Kind == pkAtom)
      if (const TPhase* phase = FModel.Phase(first.Address.Phase()))
        if (const TAtom* atom = phase->Atom(*first.Address.Atom()))
          v.Name += " of atom " + std::to_string(first.Address.Atom()->Value()) + " (" + TrimText(atom->Label) + ")";
    FVariables.push_back(std::move(v));
  }
  // The symmetry ties cell values to a refined one (b and c to a in a cubic
  // cell, b to a in a tetragonal or hexagonal one ...) unless they are
  // refined themselves.
  auto memberOf = [this](TParamAddress address) {
    for (TVariable& v : FVariables)
      for (const TMember& m : v.Members)
        if (m.Address == address) return &v;
    return static_cast<TVariable*>(nullptr);
  };
  // Cell value k (1 .. 6) is the phase type k - 1 places after a.
  for (const TPhaseNo p : FModel.PhaseNumbers())
    for (const auto& [follower, leader] : FPattern.Group(p).CellTies()) {
      const TParamAddress leaderAt = PhaseParam(p, Offset(ppA, leader - 1));
      const TParamAddress followerAt = PhaseParam(p, Offset(ppA, follower - 1));
      TVariable* v = memberOf(leaderAt);
      if (v == nullptr || memberOf(followerAt) != nullptr) continue;
      TMember m(followerAt, 1, FModel.ValuePtr(followerAt, TValueAccess::Write));
      for (const TMember& l : v->Members)
        if (l.Address == leaderAt) m.Multiplier = l.Multiplier;
      v->Members.push_back(m);
      v->Analytic = v->Analytic && FPattern.HasAnalyticDerivative(m.Address);
    }
  // Without an observed point (calculation-only histograms) there is nothing to refine.
  const int observations = FPattern.ObservationCount();
  if (observations == 0) FVariables.clear();
  if (!FVariables.empty() && VariableCount() >= observations) return zeTooManyParameters;
  return zeNone;
}

double TRefinement::Relaxation(int group) const {
  const double r = group == 1 ? FModel.Rel1 : group == 2 ? FModel.Rel2 : group == 3 ? FModel.Rel3 : FModel.Rel4;
  return r > 0 ? r : 1.0;
}

std::vector<float> TRefinement::Save() const {
  std::vector<float> saved;
  for (const TVariable& v : FVariables)
    for (const TMember& m : v.Members) saved.push_back(*m.Value);
  return saved;
}

void TRefinement::Restore(const std::vector<float>& saved) {
  std::size_t i = 0;
  for (TVariable& v : FVariables)
    for (TMember& m : v.Members) *m.Value = saved[i++];
}

void TRefinement::Shift(const std::vector<double>& shifts) {
  for (std::size_t j = 0; j < FVariables.size(); ++j)
    for (TMember& m : FVariables[j].Members) *m.Value = static_cast<float>(*m.Value + m.Multiplier * shifts[j]);
}

bool TRefinement::AnalyticColumns(std::vector<TDerivativeColumn>& columns) const {
  const int n = VariableCount();
  columns.assign(static_cast<std::size_t>(n), TDerivativeColumn());
  bool all = true;
  for (int j = 0; j < n; ++j) {
    const TVariable& v = FVariables[static_cast<std::size_t>(j)];
    if (FNumeric || !v.Analytic) {
      all = false;
      continue;
    }
    for (const TMember& mem : v.Members) columns[static_cast<std::size_t>(j)].push_back({mem.Address, mem.Multiplier});
  }
  return all;
}

int TRefinement::FillDerivatives(const std::function<void(double)>& progress) {
  const int n = VariableCount();
  // The last cycle's accepted trial left the pattern and its derivatives here.
  const bool ready = FReady && FPattern.Generation() == FReadyGeneration && Save() == FReadyAt;
  FReady = false;
  if (ready) {
    FSumBefore = FPattern.WeightedSum();
    if (progress) progress(80);
    return zeNone;
  }
  std::vector<TDerivativeColumn> columns;
  AnalyticColumns(columns);
  // The pattern and the closed-form columns in one pass, those of values
  // that enter through |F|^2 as reflection profiles.
  if (int e = FPattern.CalculateDerivatives(columns, true); e != zeNone) return e;
  FSumBefore = FPattern.WeightedSum();

  // Central differences for the rest, one column per variable.
  const int histograms = FPattern.HistogramCount();
  std::vector<std::vector<double>> baseline(static_cast<std::size_t>(histograms)), plus(baseline.size());
  bool numeric = false;
  const std::vector<float> saved = Save();
  for (int j = 0; j < n; ++j) {
    TVariable& v = FVariables[static_cast<std::size_t>(j)];
    if (!FNumeric && v.Analytic) continue;
    if (!numeric) {
      for (const THistogramNo h : FPattern.HistogramNumbers()) baseline[Slot(h)] = FPattern.Data(h).Calculated;
      numeric = true;
    }
    const double step = v.Step;
    for (int sign : {+1, -1}) {
      for (TMember& mem : v.Members) *mem.Value = static_cast<float>(*mem.Value + sign * mem.Multiplier * step);
      int error = zeNone;
      if (v.Histograms.empty()) error = FPattern.Calculate();
      else
        for (const THistogramNo h : v.Histograms) error = std::max(error, FPattern.Calculate(h));
      Restore(saved);
      if (error != zeNone) {
        FProblem = v.Name + ": the pattern could not be calculated a step off its value";
        for (const THistogramNo h : FPattern.HistogramNumbers()) FPattern.Data(h).Calculated = baseline[Slot(h)];
        return error;
      }
      for (const THistogramNo h : FPattern.HistogramNumbers()) {
        const bool affected =
            v.Histograms.empty() || std::find(v.Histograms.begin(), v.Histograms.end(), h) != v.Histograms.end();
        if (!affected) continue;
        THistogramData& d = FPattern.Data(h);
        if (sign > 0) {
          plus[Slot(h)] = d.Calculated;
          continue;
        }
        for (std::size_t i = 0; i < d.X.size(); ++i)
          d.Derivatives[static_cast<std::size_t>(j) * d.X.size() + i] =
              (plus[Slot(h)][i] - d.Calculated[i]) / (2 * step);
      }
    }
    if (progress) progress(80.0 * (j + 1) / n);
  }
  // Structure-factor caches and the pattern follow the restored values.
  if (numeric) FPattern.Calculate();
  if (progress) progress(80);
  return zeNone;
}

int TRefinement::Derivatives(std::vector<double>& rows) {
  rows.clear();
  const int n = VariableCount();
  if (int e = FillDerivatives({}); e != zeNone) return e;
  std::vector<double> columns;
  for (const THistogramNo h : FPattern.HistogramNumbers()) {
    const THistogramData& d = FPattern.Data(h);
    const std::size_t points = d.X.size();
    // Every column point by point, those held as reflection profiles summed out.
    columns.assign(d.Derivatives.begin(), d.Derivatives.end());
    columns.resize(static_cast<std::size_t>(n) * points, 0.0);
    for (const auto& P : d.Profiles)
      for (std::size_t s = 0; s < d.ProfileColumns.size(); ++s) {
        const double c = d.ProfileCoefs[P.Coefs + s];
        double* column = columns.data() + static_cast<std::size_t>(d.ProfileColumns[s]) * points + P.First.Value();
        for (std::size_t k = 0; k < P.Count && P.First.Value() + k < points; ++k)
          column[k] += c * d.ProfileValues[P.Offset + k];
      }
    for (std::size_t i = 0; i < points && i < d.Weight.size(); ++i)
      if (d.Used[i] && d.Weight[i] > 0)
        for (int j = 0; j < n; ++j) rows.push_back(columns[static_cast<std::size_t>(j) * points + i]);
  }
  return zeNone;
}

int TRefinement::NormalEquations(std::vector<double>& a, std::vector<double>& g) {
  if (int e = FillDerivatives({}); e != zeNone) return e;
  NormalEquationsOfPattern(a, g);
  const std::size_t n = FVariables.size();
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = 0; j < i; ++j) a[j * n + i] = a[i * n + j];
  return zeNone;
}

// One cycle's normal equations, their factors and the peaks' bounds, with
// the steps of its search for shifts that lower the weighted sum.
struct TRefinement::TCycle {
  // A bound of one peak: its width (kind bkWidth), its mixing from below
  // (bkMixingLow) or from above (bkMixingHigh), its Gaussian variance
  // (bkGaussian; a least one over a range too).
  enum TBoundKind : int { bkWidth, bkMixingLow, bkMixingHigh, bkGaussian, bkKinds };
  struct TBound {
    std::size_t Peak;
    int Kind;
    // The part of its margin a step may use; past 1, a Gaussian variance
    // negative at the start is brought back to that part of its size.
    double Use = 0.9;
    // A Gaussian variance met again is aimed at as far off as the step
    // missed it by (the terms are not quite linear in the values).
    double Offset = 0;
    int Again = 0;
    // The least Gaussian variance within a range moves with the terms: it
    // is kept inside at the place (AtPlace) where a step met it, one more
    // place each time, where it is linear in the terms.
    bool AtPlace = false;
    double Place = 0;
    double From = 0;  // its margin at the cycle's start
    // A range's least that follows its place (OnePlace), with the last
    // place tried and how far from it the step's least then was.
    bool Moving = false;
    double LastTried = 0, LastOff = std::numeric_limits<double>::quiet_NaN();
  };
  static constexpr double BringBackUse = 1.1;
  using TTerms = std::vector<TPattern::TPeakTerms>;
  using TList = TPattern::TPeakTermsList;
  using TNear = std::vector<std::pair<std::size_t, TPattern::TPeakTerms>>;

  explicit TCycle(TRefinement& refinement);
  int HoldEmptyVariables();
  int ScaleAndFactor();
  void LowerOf(std::vector<double>& out) const;
  bool Solve(double lambda, std::vector<double>& shifts);
  bool FactorDamped(double lambda);
  bool MustStayPositive(const TMember& m) const;
  void Limit(std::vector<double>& shifts);
  void FindPeakTerms();
  static double Margin(const TPattern::TPeakTerms& t, int kind);
  std::optional<TBound> WorstNew(const TTerms& now, bool bringBack) const;
  std::optional<TBound> WorstNew(const TNear& near, bool bringBack) const;
  template <class TEach>
  std::optional<TBound> WorstOf(TEach&& each, bool bringBack) const;
  bool NearNow(const std::vector<TBound>& met);
  TPattern::TPeakTerms TermsNow(bool near, std::size_t k) const;
  std::optional<TBound> NewlyOut(std::size_t k, const TPattern::TPeakTerms& now) const;
  bool LeavesRange();
  void NoteOut(std::size_t k);
  void Met(const std::optional<TBound>& b, int& count);
  TBoundMet MetOf(const TBound& b) const;
  std::vector<double> Slopes(const TBound& b);
  TPattern::TPeakTerms Whose(const TBound& b) const;
  TBound BoundAt(const TBound& worst, const TPattern::TPeakTerms& now);
  bool KeepInRange(std::vector<double>& shifts, double lambda);
  bool ProjectOntoBounds(std::vector<double>& shifts, double lambda);
  // The unbounded step and each bound's row solved with the factor, kept
  // over the rounds of one projection (a row's solve is made anew when its
  // row changes).
  struct TSolved {
    std::vector<double> Y;
    std::vector<std::vector<double>> Z;
  };
  // The bounds a projection holds the step at, with their rows.
  struct TProjection {
    std::vector<TBound> Bounds;
    std::vector<std::vector<double>> Rows;  // per bound: its slope in the scaled unknowns
    TSolved Solved;
  };
  std::vector<double> RowOf(const TBound& b);
  bool TakeBound(TProjection& on, const TBound& met, bool near, const std::vector<double>& shifts);
  bool OnePlace(TProjection& on, const TBound& met);
  bool FollowLeast(TProjection& on, std::size_t p, const TBound& met, bool near);
  bool SolveOnBounds(const std::vector<TBound>& bounds, const std::vector<std::vector<double>>& rows, TSolved& solved,
                     std::vector<double>& shifts, double lambda);
  bool OutAt(const std::vector<char>& terms, double part, const std::vector<double>& shifts);
  void CutPeakShifts(std::vector<double>& shifts, std::optional<TBound> out);
  void PrepareTrials(std::size_t observations);
  double WorstShift(const std::vector<double>& shifts, double sum) const;
  double UndampedWorst();
  double Trial(std::vector<double> shifts, double lambda);
  bool Takes(double after) const;
  bool BringsBack(double after) const;
  int AtMinimum(bool& converged, const std::function<void(double)>& progress);
  int Accept(bool& converged, const std::function<void(double)>& progress, double after, double lambda);

  TRefinement& R;
  TPattern& Pattern;
  const int N;
  std::size_t Count() const { return R.FVariables.size(); }
  const std::vector<float> Saved;
  // Peaks whose shape the starting values hold at a bound: no trial may hold more.
  const THistogramData::THeldPeaks HeldBefore;
  // Normal equations A d = g. A and the factors' matrices are kept between
  // cycles: fresh ones this size come from the system, cleared, every cycle.
  std::vector<double>& A;
  std::vector<double> G;
  std::vector<char> HeldVariable;
  std::vector<double> Scale;
  std::vector<double>& Factor;
  std::vector<double>& Damped;
  // The damping Damped holds the factor of (NaN: none): the step on the
  // bounds solves with the factor the unbounded step made.
  double DampedFor = std::numeric_limits<double>::quiet_NaN();
  std::vector<double> Inverse;  // its diagonal
  // The variables of the peaks' widths and mixing, and all that place or
  // shape a peak; the peaks' terms at the cycle's start and now.
  std::vector<char> WidthTerm, PeakTerm;
  TStartTerms Start;
  TList NowList;
  const TStartTerms& StartTerms() const { return Start; }
  const TTerms& NowTerms() const { return *NowList; }
  bool AnyTerms = false;
  // The terms of the peaks that may be the worst at the values last looked
  // at (see NearBounds): a step's bounds need no others.
  TNear Near;
  std::vector<std::size_t> LastOut;  // the peaks last found out of range
  std::optional<TBound> Out;         // the bound LeavesRange last found passed
  // A Gaussian variance negative at the start, and whether the last trial
  // brought every one back to 0 or above.
  bool BringBack = false, BroughtBack = false;
  // Whether the last trial's shifts were solved onto every bound, those
  // bringing the start's negative variances back among them.
  bool Settled = true;
  // The members that must stay positive, with their variables, in order;
  // found at the first Limit.
  std::vector<std::pair<std::size_t, const TMember*>> Positive;
  bool PositiveFound = false;
  // The trials: the shifts of the last, the sum a trial must not pass, the
  // columns of the trial that takes its derivatives along.
  std::vector<double> Applied;
  double Acceptable = 0;
  std::vector<TDerivativeColumn> Columns;
  bool CanDerive = false;
  int DerivedTrial = 0;
  bool Derived = false;
  int Trials = 0;
  // The observations' count less the variables' (the standard errors' degrees of freedom).
  double Freedom = 1;
  // The last trial's shifts as solved, kept inside the bounds they meet but
  // before any cut (CutPeakShifts).
  std::vector<double> Projected;
  // The terms whose shifts the last trial cut (none: no cut) and the bound
  // they passed whole.
  std::vector<char> CutTerms;
  std::optional<TBound> CutAt;
  // The largest shift against its standard error of the undamped step, as
  // solved (-1: not yet worked out, the first trial being damped), which
  // says how far the minimum is: damping shortens every shift, and a cut
  // those of the peaks' terms, so neither a damped nor a cut trial's shifts
  // say it.
  double FirstWorst = std::numeric_limits<double>::infinity();
};

TRefinement::TCycle::TCycle(TRefinement& refinement)
    : R(refinement),
      Pattern(refinement.FPattern),
      N(refinement.VariableCount()),
      Saved(refinement.Save()),
      HeldBefore(refinement.FPattern.HeldPeaks()),
      A(refinement.FNormal),
      Factor(refinement.FFactor),
      Damped(refinement.FDamped) {}

// A variable all of whose peaks hold the term it moves has no column: it
// keeps its value this cycle instead of making the matrix singular. Any
// other empty or non-finite diagonal is an error.
int TRefinement::TCycle::HoldEmptyVariables() {
  const std::size_t n = Count();
  std::vector<double>& a = A;
  HeldVariable.assign(n, 0);
  for (std::size_t i = 0; i < n; ++i) {
    if (a[i * n + i] == 0 && HeldBefore.Count() > 0) {
      HeldVariable[i] = 1;
      R.FHeldVariables.push_back(R.FVariables[i].Name);
      a[i * n + i] = 1;
      G[i] = 0;
      continue;
    }
    if (!(a[i * n + i] > 0) || !std::isfinite(a[i * n + i])) {
      R.FProblem = R.FVariables[i].Name + (a[i * n + i] == 0 ? ": it changes the calculated pattern nowhere"
                                                             : ": its derivatives are not numbers");
      return zeUnstable;
    }
  }
  return zeNone;
}

// Scaled to unit diagonal, so the damping and the pivot test do not depend
// on units (Marquardt 1963: the damping then adds lambda to a unit
// diagonal). Scaled in place (A is not needed again), and only its lower
// triangle: the factors read nothing else. One factor of the undamped
// matrix serves the inverse and the undamped solve; the standard errors
// take the inverse's diagonal only, and the whole inverse (the
// correlations) is made when asked for.
int TRefinement::TCycle::ScaleAndFactor() {
  const std::size_t n = Count();
  std::vector<double>& a = A;
  Scale.resize(n);
  for (std::size_t i = 0; i < n; ++i) Scale[i] = 1.0 / std::sqrt(a[i * n + i]);
  std::vector<double>& c = a;
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = 0; j <= i; ++j) c[i * n + j] *= Scale[i] * Scale[j];
  LowerOf(Factor);
  if (!CholeskyFactor(Factor, N)) {
    R.FProblem = "singular normal matrix";
    return zeUnstable;
  }
  InverseOfFactor(Factor, N, R.FInverseFactor);
  R.FCorrelation.clear();
  DiagonalOfInverse(R.FInverseFactor, N, Inverse);
  return zeNone;
}

// The scaled matrix's lower triangle (the factors read and write only it).
void TRefinement::TCycle::LowerOf(std::vector<double>& out) const {
  const int n = N;
  const std::vector<double>& c = A;
  out.resize(c.size());
  for (int i = 0; i < n; ++i)
    std::copy_n(c.begin() + std::ptrdiff_t(i) * n, i + 1, out.begin() + std::ptrdiff_t(i) * n);
}

// (A + lambda diag A) d = g, in the scaled form: Levenberg 1944 / Marquardt
// 1963. Each shift is then times its group's relaxation factor.
bool TRefinement::TCycle::Solve(double lambda, std::vector<double>& shifts) {
  const std::size_t n = Count();
  std::vector<double> rhs(n);
  for (std::size_t i = 0; i < n; ++i) rhs[i] = G[i] * Scale[i];
  if (lambda == 0) {
    CholeskySolve(Factor, rhs.data(), N);
  } else {
    if (!FactorDamped(lambda)) return false;
    CholeskySolve(Damped, rhs.data(), N);
  }
  shifts.resize(n);
  for (std::size_t i = 0; i < n; ++i) shifts[i] = rhs[i] * Scale[i] * R.Relaxation(R.FVariables[i].Group);
  return std::all_of(shifts.begin(), shifts.end(), [](double s) { return std::isfinite(s); });
}

// Values that must stay positive (see ParamRows) move at most half-way to
// zero in one cycle; the rest of the shifts are kept.
// The factor of the damped scaled matrix into Damped, unless it holds it.
bool TRefinement::TCycle::FactorDamped(double lambda) {
  if (DampedFor == lambda) return true;
  const std::size_t n = Count();
  DampedFor = std::numeric_limits<double>::quiet_NaN();
  LowerOf(Damped);
  for (std::size_t i = 0; i < n; ++i) Damped[i * n + i] *= 1.0 + lambda;
  if (!CholeskyFactor(Damped, N)) return false;
  DampedFor = lambda;
  return true;
}

bool TRefinement::TCycle::MustStayPositive(const TMember& m) const {
  const TParamConstants* constants = ParamConstantsOf(m.Address);
  if (constants == nullptr || constants->Positive == TPositive::No) return false;
  if (constants->Positive == TPositive::Always) return true;
  const std::optional<THistogramNo> h = m.Address.Histogram();
  const THistogram* hist = h ? R.FModel.Histogram(*h) : nullptr;
  return constants->MustStayPositive(hist != nullptr && hist->IsTimeOfFlight());
}

void TRefinement::TCycle::Limit(std::vector<double>& shifts) {
  if (!PositiveFound) {
    for (std::size_t j = 0; j < R.FVariables.size(); ++j)
      for (const TMember& mem : R.FVariables[j].Members)
        if (MustStayPositive(mem)) Positive.emplace_back(j, &mem);
    PositiveFound = true;
  }
  for (const auto& [j, m] : Positive) {
    const TMember& mem = *m;
    if (!(*mem.Value > 0)) continue;
    const double next = *mem.Value + mem.Multiplier * shifts[j];
    if (next < 0.5 * *mem.Value) shifts[j] = -0.5 * *mem.Value / mem.Multiplier;
  }
}

// The variables of the peaks' widths and mixing, and all that place or
// shape a peak. A peak's width and mixing have bounds (see ShapeOf in
// peaks.cpp) that the shapes hold; a step is kept inside them.
void TRefinement::TCycle::FindPeakTerms() {
  const std::size_t n = Count();
  WidthTerm.assign(n, 0);
  PeakTerm.assign(n, 0);
  for (std::size_t j = 0; j < n; ++j)
    for (const TMember& mem : R.FVariables[j].Members) {
      using zv_pattern::TPeakEffect;
      const TPeakEffect effect = zv_pattern::PeakEffectOf(mem.Address);
      if (effect == TPeakEffect::Widens) WidthTerm[j] = 1;
      // What places a peak (the width terms follow its angle) or shapes it.
      if (WidthTerm[j] || effect == TPeakEffect::Places || effect == TPeakEffect::Spaces) PeakTerm[j] = 1;
    }
  AnyTerms = std::find(WidthTerm.begin(), WidthTerm.end(), 1) != WidthTerm.end();
  if (!AnyTerms) return;
  Pattern.StartTermsAtValues(Start);
  BringBack = Start.AnyNegativeGaussian();
}

double TRefinement::TCycle::Margin(const TPattern::TPeakTerms& t, int kind) {
  switch (kind) {
    case bkWidth: return t.WidthMargin;
    case bkMixingLow: return t.RawMix - t.MixLow;
    case bkMixingHigh: return t.MixHigh - t.RawMix;
    default: return t.Gaussian;
  }
}

// The peak that shifts to these terms would hold at a bound the start left
// it clear of, the farthest out (a peak already out of range at the start
// may stay so); with bringBack first a Gaussian variance that is negative
// at the start and still is, the farthest out: none when no such peak.
std::optional<TRefinement::TCycle::TBound> TRefinement::TCycle::WorstNew(const TTerms& now, bool bringBack) const {
  if (now.size() != StartTerms().size()) return std::nullopt;
  return WorstOf(
      [&now](auto&& weigh) {
        for (std::size_t k = 0; k < now.size(); ++k) weigh(k, now[k]);
      },
      bringBack);
}

// The same over the peaks NearBounds gave (no other can be the worst).
std::optional<TRefinement::TCycle::TBound> TRefinement::TCycle::WorstNew(const TNear& near, bool bringBack) const {
  return WorstOf(
      [&near](auto&& weigh) {
        for (const auto& [k, t] : near) weigh(k, t);
      },
      bringBack);
}

// WorstNew over the peaks each(weigh) gives, weigh(k, terms) in the list's order.
template <class TEach>
std::optional<TRefinement::TCycle::TBound> TRefinement::TCycle::WorstOf(TEach&& each, bool bringBack) const {
  std::optional<TBound> worst;
  double most = 0, back = 0;
  each([&](std::size_t k, const TPattern::TPeakTerms& t) {
    // Most peaks are inside every bound: nothing to weigh.
    if (!t.Inside ||
        (t.WidthMargin >= 0 && t.Gaussian >= 0 && (!t.Mixing || (t.RawMix >= t.MixLow && t.MixHigh >= t.RawMix))))
      return;
    for (int kind = 0; kind < bkKinds; ++kind) {
      if (!t.Mixing && (kind == bkMixingLow || kind == bkMixingHigh)) continue;
      const double from = Margin(StartTerms()[k], kind), to = Margin(t, kind);
      if (bringBack && kind == bkGaussian && from < 0 && to < 0) {
        if (back == 0 || -to / -from > back) {
          back = -to / -from;
          worst = TBound{k, kind, BringBackUse};
        }
        continue;
      }
      if (!(from >= 0) || to >= 0 || back > 0) continue;
      // Widths and variances by the part of the way past the bound, the mixing by how far.
      const double by = kind == bkMixingLow || kind == bkMixingHigh ? -to : -to / (from - to);
      if (by > most || !worst) {
        most = by;
        worst = TBound{k, kind, 0.9};
      }
    }
  });
  return worst;
}

// Near: the terms at the current values of the peaks that may be the
// worst, of each range's and of the peaks of the bounds met; false where
// the screen cannot tell (the whole list is then made).
bool TRefinement::TCycle::NearNow(const std::vector<TBound>& met) {
  std::vector<std::size_t> also;
  for (const TBound& b : met) also.push_back(b.Peak);
  std::sort(also.begin(), also.end());
  return Pattern.NearBounds(Start, also, Near);
}

// Peak k's terms at the values last looked at: from Near, or the whole list.
TPattern::TPeakTerms TRefinement::TCycle::TermsNow(bool near, std::size_t k) const {
  if (!near) return NowTerms()[k];
  const auto at =
      std::lower_bound(Near.begin(), Near.end(), k, [](const auto& n, std::size_t i) { return n.first < i; });
  return at != Near.end() && at->first == k ? at->second : TPattern::TPeakTerms{};
}

// The bound at which peak k's terms `now` hold it that the start left it
// clear of (as WorstNew finds it without bringing back), if any.
std::optional<TRefinement::TCycle::TBound> TRefinement::TCycle::NewlyOut(std::size_t k,
                                                                         const TPattern::TPeakTerms& now) const {
  if (!now.Inside) return std::nullopt;
  for (int kind = 0; kind < bkKinds; ++kind)
    if ((now.Mixing || (kind != bkMixingLow && kind != bkMixingHigh)) && Margin(StartTerms()[k], kind) >= 0 &&
        !(Margin(now, kind) >= 0))
      return TBound{k, kind};
  return std::nullopt;
}

// Whether the trial at the values now leaves a peak's terms out of range.
// The peaks found out last are looked at alone first: a trial that leaves
// the range mostly leaves it where the last one did.
bool TRefinement::TCycle::LeavesRange() {
  Out.reset();
  if (!AnyTerms) return false;
  TPattern::TPeakTerms one;
  for (std::size_t k : LastOut)
    if (Pattern.PeakTermsAtValues(StartTerms()[k], one) && (Out = NewlyOut(k, one))) return true;
  if (NearNow({})) {
    Out = WorstNew(Near, false);
    if (Out) NoteOut(Out->Peak);
    return Out.has_value();
  }
  NowList = Pattern.PeakTermsAtValues();
  if (NowTerms().size() != StartTerms().size()) return true;
  Out = WorstNew(NowTerms(), false);
  if (Out) NoteOut(Out->Peak);
  return Out.has_value();
}

// A trial's shifts met bound b (none where the peaks themselves changed):
// counted, and named for the listing once.
void TRefinement::TCycle::Met(const std::optional<TBound>& b, int& count) {
  ++count;
  if (!b) return;
  const TBoundMet met = MetOf(*b);
  if (std::find(R.FBoundsMet.begin(), R.FBoundsMet.end(), met) == R.FBoundsMet.end()) R.FBoundsMet.push_back(met);
}

// Bound b as the listing names it.
TBoundMet TRefinement::TCycle::MetOf(const TBound& b) const {
  static constexpr zv_pattern::THeldTerm terms[] = {zv_pattern::htWidth, zv_pattern::htMixing, zv_pattern::htMixing,
                                                    zv_pattern::htGaussian};
  static_assert(FollowsEnum<TBoundKind>(terms, bkKinds), "a term for each kind of bound, in their order");
  const TPattern::TPeakTerms whose = Whose(b);
  TBoundMet met;
  met.Histogram = whose.Histogram;
  met.Phase = Pattern.Views(whose.Histogram)[whose.View].Phase;
  met.Term = terms[b.Kind];
  met.Range = whose.Reflection == TPattern::TPeakTerms::RangeTerms;
  met.X = Pattern.XOfTerms(whose);
  met.Reflection = whose.Reflection;
  met.Peak = whose.Peak;
  return met;
}

// A peak found out of range, among the few LeavesRange looks at first.
void TRefinement::TCycle::NoteOut(std::size_t k) {
  if (std::find(LastOut.begin(), LastOut.end(), k) != LastOut.end()) return;
  if (LastOut.size() == 4) LastOut.erase(LastOut.begin());
  LastOut.push_back(k);
}

// The terms bound b keeps inside: its peak's or range's, or a range's at
// its place.
TPattern::TPeakTerms TRefinement::TCycle::Whose(const TBound& b) const {
  TPattern::TPeakTerms at = StartTerms()[b.Peak];
  if (b.AtPlace) {
    at.Peak = 3;
    at.Place = b.Place;
  }
  return at;
}

// The bound WorstNew found, as a step keeps inside it: a range's least
// Gaussian variance at the place where the step now has it.
TRefinement::TCycle::TBound TRefinement::TCycle::BoundAt(const TBound& worst, const TPattern::TPeakTerms& now) {
  TBound b = worst;
  const TPattern::TPeakTerms& start = StartTerms()[b.Peak];
  b.AtPlace = start.Reflection == TPattern::TPeakTerms::RangeTerms && start.Peak == 2;
  b.Place = now.Place;
  b.From = Margin(start, b.Kind);
  TPattern::TPeakTerms there;
  if (b.AtPlace && Pattern.PeakTermsAtValues(Whose(b), there)) {
    b.From = there.Gaussian;
    b.Use = b.From < 0 ? BringBackUse : 0.9;
  }
  return b;
}

// The slope of bound b's margin along each variable that moves the peaks.
std::vector<double> TRefinement::TCycle::Slopes(const TBound& b) {
  const std::size_t n = Count();
  std::vector<double> c(n, 0.0);
  const TPattern::TPeakTerms at = Whose(b);
  TPattern::TPeakTerms stepped;
  std::vector<double> one(n, 0.0);
  for (std::size_t j = 0; j < n; ++j) {
    if (!PeakTerm[j]) continue;
    const double step = R.FVariables[j].Step;
    one[j] = step;
    R.Shift(one);
    one[j] = 0;
    const bool found = Pattern.PeakTermsAtValues(at, stepped);
    R.Restore(Saved);
    if (found) c[j] = (Margin(stepped, b.Kind) - b.From) / step;
  }
  return c;
}

// Shifts that would hold a peak at a bound the start did not hold are a
// worse fit. The step is solved again with that peak kept a little inside
// its bound (the quadratic model's minimum on the bound's tangent), one
// more peak at a time; where that does not settle, the shifts of the width
// and mixing terms are cut to the part that holds no more peaks. Returns
// true once it has seen the shifts it leaves inside the bounds; Settled
// says whether they also bring a start's negative Gaussian variances back.
bool TRefinement::TCycle::KeepInRange(std::vector<double>& shifts, double lambda) {
  Settled = !AnyTerms || ProjectOntoBounds(shifts, lambda);
  Projected = shifts;
  if (Settled) return true;
  if (!OutAt(WidthTerm, 1, shifts)) return true;
  CutPeakShifts(shifts, Out);
  return false;
}

// Up to twelve rounds of the step solved on the tangents of the bounds it
// meets; true when the shifts hold no new peak.
bool TRefinement::TCycle::ProjectOntoBounds(std::vector<double>& shifts, double lambda) {
  TProjection on;
  for (int round = 0; round < 12; ++round) {
    R.Shift(shifts);
    const bool near = NearNow(on.Bounds);
    if (!near) NowList = Pattern.PeakTermsAtValues();
    R.Restore(Saved);
    if (!near && NowTerms().size() != StartTerms().size()) break;
    const std::optional<TBound> worst = near ? WorstNew(Near, true) : WorstNew(NowTerms(), true);
    if (!worst) return true;
    NoteOut(worst->Peak);
    const TBound met = BoundAt(*worst, TermsNow(near, worst->Peak));
    if (!TakeBound(on, met, near, shifts)) break;
    if (!SolveOnBounds(on.Bounds, on.Rows, on.Solved, shifts, lambda) &&
        !(OnePlace(on, met) && SolveOnBounds(on.Bounds, on.Rows, on.Solved, shifts, lambda)))
      break;
    Limit(shifts);
    Met(met, R.FBoundCuts);
  }
  return false;
}

// Bound b's row: its slope along each scaled unknown.
std::vector<double> TRefinement::TCycle::RowOf(const TBound& b) {
  std::vector<double> row = Slopes(b);
  for (std::size_t i = 0; i < row.size(); ++i) row[i] = row[i] * Scale[i] * R.Relaxation(R.FVariables[i].Group);
  return row;
}

// The bound met, among those the projection holds: a new one, or one met
// again (the terms are not linear in the values), which may then lose none
// of its margin; a Gaussian variance's is aimed at anew, past its target by
// what the last step missed it by, and a range's least that follows its
// place (OnePlace) is moved to where the step has it. False where the
// projection does not settle.
bool TRefinement::TCycle::TakeBound(TProjection& on, const TBound& met, bool near, const std::vector<double>& shifts) {
  std::vector<TBound>& bounds = on.Bounds;
  const auto again = std::find_if(bounds.begin(), bounds.end(), [&](const TBound& b) {
    return b.Peak == met.Peak && b.Kind == met.Kind && (!b.AtPlace || b.Place == met.Place);
  });
  const auto moving = std::find_if(bounds.begin(), bounds.end(), [&](const TBound& b) {
    return b.Moving && met.AtPlace && b.Peak == met.Peak && b.Kind == met.Kind;
  });
  if (again == bounds.end() && moving != bounds.end())
    return FollowLeast(on, static_cast<std::size_t>(moving - bounds.begin()), met, near);
  if (again != bounds.end() && again->Kind == bkGaussian) {
    if (++again->Again > 4) return false;
    TPattern::TPeakTerms now = TermsNow(near, again->Peak);
    if (again->AtPlace) {
      R.Shift(shifts);
      const bool found = Pattern.PeakTermsAtValues(Whose(*again), now);
      R.Restore(Saved);
      if (!found) return false;
    }
    again->Offset += now.Gaussian - (1 - again->Use) * again->From;
  } else if (again != bounds.end()) {
    if (again->Use == 0) return false;
    again->Use = 0;
  } else {
    bounds.push_back(met);
    on.Rows.push_back(RowOf(met));
  }
  return true;
}

// The rows of one range's least at several places can be dependent (the
// variance is linear in three terms: a fourth place's row always is, and
// rows of places close together nearly are), and the step then cannot be
// solved. Its bound is then kept at the place met last alone, and from then
// on follows the least (FollowLeast), wherever the places lay: the least is
// one place, and a step chasing it across the range (as at a minimum
// against it, approached from a far end) else ends cut short, every cycle
// alike. False where the bound met is no range's least met at a second
// place.
bool TRefinement::TCycle::OnePlace(TProjection& on, const TBound& met) {
  if (!met.AtPlace) return false;
  auto same = [&](const TBound& b) { return b.AtPlace && b.Peak == met.Peak && b.Kind == met.Kind; };
  const auto last = std::find_if(on.Bounds.rbegin(), on.Bounds.rend(),
                                 [&](const TBound& b) { return same(b) && b.Place != met.Place; });
  if (last == on.Bounds.rend()) return false;
  for (std::size_t p = on.Bounds.size(); p-- > 0;)
    if (same(on.Bounds[p]) && on.Bounds[p].Place != met.Place) {
      on.Bounds.erase(on.Bounds.begin() + std::ptrdiff_t(p));
      on.Rows.erase(on.Rows.begin() + std::ptrdiff_t(p));
    }
  for (TBound& b : on.Bounds)
    if (same(b)) b.Moving = true;
  on.Solved.Z.clear();
  return true;
}

// A range's least that the bounds follow (OnePlace), met at another place:
// its bound moves to where the step it makes would have its least, found by
// secants on where the last steps had it (one at the place the step met it
// sends the next step's least to the other side). Where the place has
// settled, what is left is the rounding of the values the model keeps: it
// is aimed past by twice what it missed.
bool TRefinement::TCycle::FollowLeast(TProjection& on, std::size_t p, const TBound& met, bool near) {
  TBound b = on.Bounds[p];
  if (++b.Again > 10) return false;
  const double tried = b.Place, off = met.Place - tried;
  double next = met.Place;
  if (std::isfinite(b.LastOff) && off != b.LastOff) next = tried - off * (tried - b.LastTried) / (off - b.LastOff);
  if (!std::isfinite(next)) next = met.Place;
  const double aimed = (1 - b.Use) * b.From - b.Offset, now = Margin(TermsNow(near, met.Peak), met.Kind);
  b.LastTried = tried;
  b.LastOff = off;
  b.Place = next;
  TPattern::TPeakTerms there;
  if (!Pattern.PeakTermsAtValues(Whose(b), there)) return false;
  b.From = there.Gaussian;
  b.Use = b.From < 0 ? BringBackUse : 0.9;
  b.Offset = std::fabs(off) <= 1e-5 * std::max(1.0, std::fabs(tried)) ? 2 * std::min(0.0, now - aimed) : 0.0;
  on.Bounds[p] = b;
  on.Rows[p] = RowOf(b);
  on.Solved.Z.resize(std::min(on.Solved.Z.size(), p));
  return true;
}

namespace {

// The bounds' terms m of y = y0 - sum_p z_p m_p, where gram m = q over the
// bounds the step is held at and m is 0 for the rest. A bound is an
// inequality: held, it holds the step back (m_p <= 0: its margin would
// otherwise fall further); one whose term would pull the step toward it is
// let go, and one let go that the step would pass (q_p - (gram m)_p < 0)
// is held again, a few bounds at a time (an active-set search: the bounds
// rarely number more than three). False when the held bounds cannot be
// solved or the search does not settle.
bool HeldBoundsSolve(const std::vector<double>& gram, std::vector<double>& q, std::size_t k) {
  std::vector<char> held(k, 1);
  std::vector<double> m(k);
  for (std::size_t pass = 0; pass <= 3 * k; ++pass) {
    std::vector<std::size_t> on;
    for (std::size_t p = 0; p < k; ++p)
      if (held[p]) on.push_back(p);
    std::vector<double> sub(on.size() * on.size()), rhs(on.size());
    for (std::size_t a = 0; a < on.size(); ++a) {
      rhs[a] = q[on[a]];
      for (std::size_t b = 0; b < on.size(); ++b) sub[a * on.size() + b] = gram[on[a] * k + on[b]];
    }
    if (!on.empty() && !SolveSymmetric(sub, rhs, static_cast<int>(on.size()))) return false;
    std::fill(m.begin(), m.end(), 0.0);
    for (std::size_t a = 0; a < on.size(); ++a) m[on[a]] = rhs[a];
    // The held bound that pulls most is let go; else the let-go bound passed farthest is held.
    std::size_t change = k;
    double most = 0;
    for (std::size_t p = 0; p < k; ++p)
      if (held[p] && m[p] > most) most = m[p], change = p;
    double passed = 0;
    for (std::size_t p = 0; p < k && most == 0; ++p) {
      if (held[p]) continue;
      double w = q[p];
      for (std::size_t j = 0; j < k; ++j) w -= gram[p * k + j] * m[j];
      if (w < passed) passed = w, change = p;
    }
    if (change == k) {
      q = m;
      return true;
    }
    held[change] = !held[change];
  }
  return false;
}

}  // namespace

// y = y0 - M^-1 R^T (R M^-1 R^T)^-1 (R y0 + use x margin): M the damped
// scaled matrix, y the scaled unknowns. False when it cannot be solved or
// gives a shift that is not finite.
bool TRefinement::TCycle::SolveOnBounds(const std::vector<TBound>& bounds, const std::vector<std::vector<double>>& rows,
                                        TSolved& solved, std::vector<double>& shifts, double lambda) {
  const std::size_t n = Count();
  // Undamped, the matrix is the one Factor holds the factor of. The same
  // lambda keeps the same factor from round to round.
  if (lambda != 0 && !FactorDamped(lambda)) return false;
  const std::vector<double>& factor = lambda != 0 ? Damped : Factor;
  const std::size_t k = bounds.size();
  if (solved.Y.empty()) {
    solved.Y.resize(n);
    for (std::size_t i = 0; i < n; ++i) solved.Y[i] = G[i] * Scale[i];
    CholeskySolve(factor, solved.Y.data(), N);
  }
  while (solved.Z.size() < rows.size()) {
    std::vector<double>& col = solved.Z.emplace_back(rows[solved.Z.size()]);
    CholeskySolve(factor, col.data(), N);
  }
  std::vector<double> y = solved.Y;
  const std::vector<std::vector<double>>& z = solved.Z;
  std::vector<double> gram(k * k), rhs(k);
  for (std::size_t p = 0; p < k; ++p) {
    double ry = 0;
    for (std::size_t i = 0; i < n; ++i) ry += rows[p][i] * y[i];
    rhs[p] = ry + bounds[p].Use * bounds[p].From;
    if (bounds[p].Offset != 0) rhs[p] += bounds[p].Offset;
    for (std::size_t q = 0; q < k; ++q) {
      double rz = 0;
      for (std::size_t i = 0; i < n; ++i) rz += rows[p][i] * z[q][i];
      gram[p * k + q] = rz;
    }
  }
  if (!HeldBoundsSolve(gram, rhs, k)) return false;
  for (std::size_t p = 0; p < k; ++p)
    for (std::size_t i = 0; i < n; ++i) y[i] -= z[p][i] * rhs[p];
  for (std::size_t i = 0; i < n; ++i) shifts[i] = y[i] * Scale[i] * R.Relaxation(R.FVariables[i].Group);
  return std::all_of(shifts.begin(), shifts.end(), [](double v) { return std::isfinite(v); });
}

// Whether the shifts, those of `terms` times part, leave a peak out of range.
bool TRefinement::TCycle::OutAt(const std::vector<char>& terms, double part, const std::vector<double>& shifts) {
  std::vector<double> trial = shifts;
  for (std::size_t j = 0; j < Count(); ++j)
    if (terms[j]) trial[j] *= part;
  R.Shift(trial);
  const bool out = LeavesRange();
  R.Restore(Saved);
  return out;
}

// The projection did not settle: the width and mixing shifts (all that
// move the peaks where those alone still leave one out) are cut to the
// largest part that leaves no peak out of range (`out` the bound they
// passed whole).
void TRefinement::TCycle::CutPeakShifts(std::vector<double>& shifts, std::optional<TBound> out) {
  const std::vector<char>& terms = OutAt(WidthTerm, 0, shifts) ? PeakTerm : WidthTerm;
  double inside = 0, outside = 1;
  for (int k = 0; k < 10; ++k) {
    const double mid = 0.5 * (inside + outside);
    (OutAt(terms, mid, shifts) ? outside : inside) = mid;
  }
  for (std::size_t j = 0; j < Count(); ++j)
    if (terms[j]) shifts[j] *= inside;
  Met(out, R.FBoundCuts);
  CutTerms = terms;
  CutAt = out;
}

// One trial takes its derivatives along, so that the next cycle starts
// from them instead of computing the pattern again: the one the last cycle
// accepted, or the one after it where the cycle before accepted that one
// (the count of rejections goes down by one now and then and back up; a
// derived trial that is rejected costs a derivative pass, while one that
// is never reached costs nothing). The other trials are plain. Central
// differences and Le Bail extraction (which changes intensities between
// cycles) rule the hand-over out.
void TRefinement::TCycle::PrepareTrials(std::size_t observations) {
  Freedom = double(observations) - double(Count());
  Acceptable = R.FSumBefore * (1 + 1e-7) + 1e-300;
  CanDerive = R.AnalyticColumns(Columns) && !Pattern.HasLeBailPhase();
  DerivedTrial = R.FAcceptedTrials[0] == R.FAcceptedTrials[1] + 1 ? R.FAcceptedTrials[0] : R.FAcceptedTrials[1];
  Derived = false;
  Trials = 0;
}

// The weighted sum at the cycle's start shifted by `shifts` (kept in the
// peaks' ranges); infinite for a trial that fails, stops above Acceptable
// or holds a new peak.
double TRefinement::TCycle::Trial(std::vector<double> shifts, double lambda) {
  R.Restore(Saved);
  Limit(shifts);
  CutTerms.clear();
  CutAt.reset();
  const bool inRange = KeepInRange(shifts, lambda);
  R.Shift(shifts);
  Applied = shifts;
  ++Trials;
  if (Trials == 1) FirstWorst = lambda == 0 ? WorstShift(Projected, R.FSumBefore) : -1;
  Derived = CanDerive && Trials == DerivedTrial;
  // As many trials as the last cycle rejected are likely rejected again:
  // their plain patterns leave out the atoms' sums.
  Pattern.KeepAtomSums(Trials > R.FLastRejected);
  // A trial likely to be rejected stops as soon as its sum is sure to be
  // (finding where it may stop costs a little: the others go whole); one
  // that brings the Gaussian variances back is taken whatever its sum.
  BroughtBack = BringBack && Settled;
  const double limit = Trials > R.FLastRejected || BroughtBack ? std::numeric_limits<double>::infinity() : Acceptable;
  bool over = false;
  if ((Derived ? Pattern.CalculateDerivativesWithin(Columns, true, limit, over)
               : Pattern.CalculateWithin(limit, over)) != zeNone ||
      over)
    return std::numeric_limits<double>::infinity();
  const double s = Pattern.WeightedSum();
  if (!inRange && LeavesRange()) {
    Met(Out, R.FBoundRejections);
    return std::numeric_limits<double>::infinity();
  }
  return std::isfinite(s) ? s : std::numeric_limits<double>::infinity();
}

// The largest |shift| / standard error, the errors at weighted sum `sum`
// (infinite where a variable the bounds hold moves: it moves only to bring
// a Gaussian variance back).
double TRefinement::TCycle::WorstShift(const std::vector<double>& shifts, double sum) const {
  double worst = 0;
  for (std::size_t i = 0; i < Count(); ++i) {
    if (HeldVariable[i]) {
      if (shifts[i] != 0) return std::numeric_limits<double>::infinity();
      continue;
    }
    const double esd = Scale[i] * std::sqrt(std::max(0.0, Inverse[i]) * sum / Freedom);
    if (esd > 0) worst = std::max(worst, std::fabs(shifts[i]) / esd);
  }
  return worst;
}

// FirstWorst of a cycle whose first trial was damped (Marquardt's factor
// set by hand, or left by the last cycle): the undamped step kept inside
// the bounds as a trial is, at the cycle's start. The values are the
// accepted trial's again afterwards, and the listing's count of the bounds
// met is the trials'.
double TRefinement::TCycle::UndampedWorst() {
  if (FirstWorst >= 0) return FirstWorst;
  std::vector<double> full;
  FirstWorst = std::numeric_limits<double>::infinity();
  if (!Solve(0, full)) return FirstWorst;
  const int cuts = R.FBoundCuts, rejections = R.FBoundRejections;
  const std::size_t met = R.FBoundsMet.size();
  const std::vector<char> cutTerms = CutTerms;
  const std::optional<TBound> cutAt = CutAt;
  R.Restore(Saved);
  Limit(full);
  KeepInRange(full, 0);
  CutTerms = cutTerms;
  CutAt = cutAt;
  FirstWorst = WorstShift(Projected, R.FSumBefore);
  R.FBoundCuts = cuts;
  R.FBoundRejections = rejections;
  R.FBoundsMet.resize(met);
  R.Restore(Saved);
  R.Shift(Applied);
  return FirstWorst;
}

// Whether a trial's sum makes it the cycle's step: it lowers the sum.
bool TRefinement::TCycle::Takes(double after) const { return after <= Acceptable; }

// Whether the last trial brought a start's negative Gaussian variances back
// (whatever its sum).
bool TRefinement::TCycle::BringsBack(double after) const { return BroughtBack && std::isfinite(after); }

// No step lowers the sum: at the minimum when the best shifts are tiny
// against their standard errors, sigma_j = sqrt((A^-1)_jj S / (N - P)).
int TRefinement::TCycle::AtMinimum(bool& converged, const std::function<void(double)>& progress) {
  const std::size_t n = Count();
  std::vector<double> esd(n);
  R.Restore(Saved);
  Pattern.Calculate();
  R.FSumAfter = R.FSumBefore;
  std::vector<double> full;
  if (!Solve(0, full)) return zeUnstable;
  bool tiny = true;
  for (std::size_t i = 0; i < n; ++i) {
    esd[i] = Scale[i] * std::sqrt(std::max(0.0, Inverse[i]) * R.FSumBefore / Freedom);
    tiny = tiny && std::fabs(full[i]) <= std::max(R.FModel.EPS, 0.01f) * esd[i];
  }
  // Against a bound the shifts that lower the sum hold more peaks at it:
  // a minimum within the peaks' ranges, which the listing says.
  if (!tiny && R.FBoundRejections == 0) {
    R.FProblem = "no shift lowers the weighted sum of squares";
    return zeUnstable;
  }
  for (std::size_t i = 0; i < n; ++i) {
    if (HeldVariable[i]) esd[i] = 0;
    R.FVariables[i].Esd = esd[i];
    R.FVariables[i].LastShift = 0;
  }
  converged = true;
  Pattern.UpdateWeights();
  if (progress) progress(100);
  return zeNone;
}

// The accepted trial's shifts, their standard errors (ordinary least
// squares: sigma_j = sqrt((A^-1)_jj S / (N - P)), S the weighted sum, N
// observations and P variables) and whether the cycle converged.
int TRefinement::TCycle::Accept(bool& converged, const std::function<void(double)>& progress, double after,
                                double lambda) {
  const std::size_t n = Count();
  std::vector<double> esd(n);
  const std::vector<double> shifts = Applied;
  R.FSumAfter = after;
  R.FBroughtBack = BroughtBack;
  if (Derived) {
    R.FReady = true;
    R.FReadyAt = R.Save();
    R.FReadyGeneration = Pattern.Generation();
  }
  if (R.FModel.Strategy == 2) R.FLambda = std::max(lambda / 10.0, 1e-6);
  for (std::size_t i = 0; i < n; ++i) {
    esd[i] = HeldVariable[i] ? 0.0 : Scale[i] * std::sqrt(std::max(0.0, Inverse[i]) * after / Freedom);
    if (!std::isfinite(esd[i])) return zeUnstable;
    R.FVariables[i].Esd = esd[i];
    R.FVariables[i].LastShift = shifts[i];
  }
  for (const TVariable& v : R.FVariables)
    for (const TMember& mem : v.Members)
      if (!std::isfinite(*mem.Value)) {
        R.Restore(Saved);
        Pattern.Calculate();
        R.FProblem = v.Name + ": its shift makes it no number";
        return zeUnstable;
      }
  // Converged: a step that lowered the sum (a step that brought the
  // Gaussian variances back may have raised it: the minimum is looked for
  // from inside their range), by no more than a small part of it (far from
  // the minimum the errors are inflated by the misfit itself, so shifts
  // small against them say nothing while the sum still falls), and shifts
  // small against their errors both as the normal equations asked for them
  // and as taken. A bound the shifts meet or a peak it holds does not keep
  // the cycle from it (the listing names them).
  converged = Takes(after) && R.FSumBefore - after <= MaterialDrop * R.FSumBefore &&
              WorstShift(shifts, after) < R.FModel.EPS && UndampedWorst() < R.FModel.EPS;
  // A step the bounds cut that lowered the sum by hardly anything: the run
  // is held there, which the listing says.
  if (!converged && !CutTerms.empty() && R.FSumBefore - after <= MaterialDrop * R.FSumBefore) {
    for (std::size_t i = 0; i < n; ++i)
      if (CutTerms[i]) R.FHeldBy.Terms.push_back(R.FVariables[i].Name);
    if (CutAt) R.FHeldBy.At = MetOf(*CutAt);
  }
  Pattern.UpdateWeights();
  if (progress) progress(100);
  return zeNone;
}

int TRefinement::Cycle(bool& converged, const std::function<void(double)>& progress) {
  converged = false;
  FProblem.clear();
  FTrials = 0;
  const int n = VariableCount();
  if (FPattern.HasLeBailPhase()) FPattern.ExtractLeBail(1);
  if (n == 0) {
    if (int e = FPattern.Calculate(); e != zeNone) return e;
    FSumBefore = FPattern.WeightedSum();
    FSumAfter = FSumBefore;
    converged = true;
    if (progress) progress(100);
    return zeNone;
  }

  // Observations: the points with a weight (only their count is needed).
  std::size_t m = 0;
  for (const THistogramNo h : FPattern.HistogramNumbers()) {
    const THistogramData& d = FPattern.Data(h);
    for (std::size_t i = 0; i < d.X.size() && i < d.Weight.size(); ++i) m += d.Used[i] && d.Weight[i] > 0;
  }
  if (static_cast<std::size_t>(n) >= m) return zeTooManyParameters;

  FBoundRejections = FBoundCuts = 0;
  FBoundsMet.clear();
  FHeldBy = {};
  FBroughtBack = false;
  FHeldVariables.clear();
  if (int e = FillDerivatives(progress); e != zeNone) return e;
  TCycle cycle(*this);
  NormalEquationsOfPattern(cycle.A, cycle.G);
  if (int e = cycle.HoldEmptyVariables(); e != zeNone) return e;
  if (int e = cycle.ScaleAndFactor(); e != zeNone) return e;
  cycle.FindPeakTerms();
  cycle.PrepareTrials(m);

  if (FModel.Strategy == 0) FLambda = 0;
  else if (FModel.Strategy == 1) FLambda = std::max(0.0, double(FModel.Marquardt));
  else if (FLambda <= 0) FLambda = FModel.Marquardt > 0 ? FModel.Marquardt : 1e-3;

  std::vector<double> shifts;
  double after = std::numeric_limits<double>::infinity();
  bool accepted = false;
  double lambda = FLambda;
  // A start's negative Gaussian variance is brought back whatever that does
  // to the sum, but by the damped step that raises it least where none
  // lowers it: a variance a hair below 0 (a saved model's last digit) is no
  // reason to leave the minimum.
  std::vector<double> back;
  double backLambda = 0, backAfter = std::numeric_limits<double>::infinity();
  for (int attempt = 0; attempt < 10 && !accepted; ++attempt) {
    if (attempt > 0) lambda = std::max(lambda * 10.0, 1e-3);
    if (!cycle.Solve(lambda, shifts)) continue;
    after = cycle.Trial(shifts, lambda);
    accepted = cycle.Takes(after);
    if (!accepted && cycle.BringsBack(after) && after < backAfter)
      back = shifts, backLambda = lambda, backAfter = after;
  }
  if (!accepted && !back.empty()) {
    lambda = backLambda;
    after = cycle.Trial(back, lambda);
    accepted = cycle.BringsBack(after);
  }
  if (accepted) {
    FAcceptedTrials[0] = FAcceptedTrials[1];
    FAcceptedTrials[1] = cycle.Trials;
  }
  FLastRejected = accepted ? cycle.Trials - 1 : cycle.Trials;
  FPattern.KeepAtomSums(true);
  FTrials = cycle.Trials;
  if (progress) progress(95);
  return accepted ? cycle.Accept(converged, progress, after, lambda) : cycle.AtMinimum(converged, progress);
}

bool TRefinement::AgainstBound() const {
  return FPattern.HeldPeaks().Count() > 0 || FBoundRejections > 0 || FBoundCuts > 0 || !FHeldVariables.empty();
}

namespace {

// The variables that are scales alone (phase and histogram scales), by index.
std::vector<int> ScaleVariables(const TRietveld& model, const std::vector<TVariable>& variables) {
  auto isScale = [&model](const TMember& m) {
    const TParamType type = m.Address.Type();
    const int kind = m.Address.Kind();
    if (kind == pkPhase && type == TParamType(ppScale))
      return model.Phase(*m.Address.Phase())->CalcMethod == 0;  // Le Bail scales are free
    return kind == pkHistogram && type == TParamType(hpScale);
  };
  std::vector<int> linear;
  for (std::size_t j = 0; j < variables.size(); ++j)
    if (std::all_of(variables[j].Members.begin(), variables[j].Members.end(), isScale))
      linear.push_back(static_cast<int>(j));
  return linear;
}

// The normal equations a x = g of the scales' columns (per column, per
// histogram, the change of each point) against the residuals of the
// pattern `base`.
void ScaleNormalEquations(const TPattern& pattern, const std::vector<std::vector<double>>& base,
                          const std::vector<std::vector<std::vector<double>>>& columns, std::vector<double>& a,
                          std::vector<double>& g) {
  const std::size_t n = columns.size();
  a.assign(n * n, 0.0);
  g.assign(n, 0.0);
  std::vector<const double*> at(n);  // each column's points in the histogram under way
  for (const THistogramNo h : pattern.HistogramNumbers()) {
    const THistogramData& d = pattern.Data(h);
    const double weighting = pattern.ModelHistogram(h)->Weighting > 0 ? pattern.ModelHistogram(h)->Weighting : 1.0;
    for (std::size_t j = 0; j < n; ++j) at[j] = columns[j][Slot(h)].data();
    const double* baseAt = base[Slot(h)].data();
    const std::size_t points = std::min(d.X.size(), d.Weight.size());
    for (std::size_t i = 0; i < points; ++i) {
      if (!d.Used[i] || !(d.Weight[i] > 0)) continue;
      const double w = weighting * d.Weight[i], r = d.Observed[i] - baseAt[i];
      for (std::size_t j = 0; j < n; ++j) {
        const double cj = at[j][i];
        g[j] += w * cj * r;
        for (std::size_t k = 0; k <= j; ++k) a[j * n + k] += w * cj * at[k][i];
      }
    }
  }
  for (std::size_t j = 0; j < n; ++j)
    for (std::size_t k = 0; k < j; ++k) a[k * n + j] = a[j * n + k];
}

}  // namespace

// Linear least squares in the scales alone (the peaks are linear in each
// scale), their columns from one difference each.
int TRefinement::SolveScales() {
  const std::vector<int> linear = ScaleVariables(FModel, FVariables);
  if (linear.empty()) return zeNone;
  // Only scales move here, and the background holds none: each calculation
  // keeps the one the caller's calculation made.
  struct THeld {
    TPattern& Pattern;
    ~THeld() { Pattern.HoldBackground(false); }
  } held{FPattern};
  FPattern.HoldBackground(true);
  // The pattern holds the calculation of the values as they are (the caller
  // has just made it): each calculation here is a large part of a start.
  const double before = FPattern.WeightedSum();
  const std::vector<float> saved = Save();
  const int hc = FPattern.HistogramCount();
  std::vector<std::vector<double>> base(static_cast<std::size_t>(hc));
  for (const THistogramNo h : FPattern.HistogramNumbers()) base[Slot(h)] = FPattern.Data(h).Calculated;

  // Each column: the change of the pattern per unit of the variable, exact
  // for a linear parameter whatever the step.
  const std::size_t n = linear.size();
  std::vector<std::vector<std::vector<double>>> columns(n);
  for (std::size_t j = 0; j < n; ++j) {
    TVariable& v = FVariables[static_cast<std::size_t>(linear[j])];
    const TMember& first = v.Members.front();
    const double step = std::max(std::fabs(double(*first.Value)), 1e-6) / std::max(std::fabs(first.Multiplier), 1e-12);
    for (TMember& mem : v.Members) *mem.Value = static_cast<float>(*mem.Value + mem.Multiplier * step);
    const int error = FPattern.Calculate();
    Restore(saved);
    if (error != zeNone) {
      FPattern.Calculate();
      return zeNone;  // the cycles will meet the same problem and name it
    }
    columns[j].resize(static_cast<std::size_t>(hc));
    for (const THistogramNo h : FPattern.HistogramNumbers()) {
      std::vector<double>& c = columns[j][Slot(h)];
      c = FPattern.Data(h).Calculated;
      for (std::size_t i = 0; i < c.size(); ++i) c[i] = (c[i] - base[Slot(h)][i]) / step;
    }
  }
  std::vector<double> a, g;
  ScaleNormalEquations(FPattern, base, columns, a, g);
  // Left with the last column's pattern: a step not taken calculates the values as they were again.
  if (!SolveSymmetric(a, g, static_cast<int>(n))) {  // scales that cannot be told apart: left to the cycles
    FPattern.Calculate();
    return zeNone;
  }
  for (std::size_t j = 0; j < n; ++j)
    for (TMember& mem : FVariables[static_cast<std::size_t>(linear[j])].Members) {
      const double next = *mem.Value + mem.Multiplier * g[j];
      if (!std::isfinite(next) || !(next > 0)) {
        Restore(saved);
        FPattern.Calculate();
        return zeNone;
      }
      *mem.Value = static_cast<float>(next);
    }
  if (FPattern.Calculate() != zeNone || !(FPattern.WeightedSum() < before)) {
    Restore(saved);
    FPattern.Calculate();
    return zeNone;
  }
  FPattern.UpdateWeights();
  return zeNone;
}

// The correlation r_ij = (A^-1)_ij / sqrt((A^-1)_ii (A^-1)_jj).
const std::vector<double>& TRefinement::Correlation() const {
  const std::size_t n = FVariables.size();
  if (FCorrelation.empty() && n > 0 && FInverseFactor.size() == n * n) {
    std::vector<double> inverse;
    ProductOfInverseFactor(FInverseFactor, static_cast<int>(n), inverse);
    FCorrelation.assign(n * n, 0.0);
    for (std::size_t i = 0; i < n; ++i)
      for (std::size_t j = 0; j < n; ++j)
        FCorrelation[i * n + j] = inverse[i * n + j] / std::sqrt(inverse[i * n + i] * inverse[j * n + j]);
  }
  return FCorrelation;
}

bool TRefinement::AddressEsd(TParamAddress address, double& esd) const {
  for (const TVariable& v : FVariables)
    for (const TMember& m : v.Members)
      if (m.Address == address) {
        esd = std::fabs(m.Multiplier) * v.Esd;
        return true;
      }
  esd = 0;
  return false;
}

const TVariable* TRefinement::VariableByNumber(int number) const {
  for (const TVariable& v : FVariables)
    if (v.Number == number) return &v;
  return nullptr;
}
