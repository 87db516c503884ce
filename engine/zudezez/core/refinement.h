// Least-squares refinement of the parameters the model's codes select:
// derivatives of the calculated pattern (in closed form where the pattern
// has them, central differences otherwise), Marquardt-damped normal
// equations, relaxation factors by parameter group, standard errors from the
// inverse normal matrix and the termination criterion.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "model/rietclass.h"

class TPattern;
struct TDerivativeTerm;
namespace zv_pattern {
enum THeldTerm : unsigned;
}
using TDerivativeColumn = std::vector<TDerivativeTerm>;

// One address that moves with a refined variable: value += Multiplier x shift.
struct TMember {
  TMember() = default;
  // An address moved by multiplier per unit shift; value points into the model.
  TMember(TParamAddress address, double multiplier, float* value)
      : Address(address), Multiplier(multiplier), Value(value) {}
  // Where the value is, how much it moves per unit shift, and the model's value itself
  // (owned by the model; the value is single precision as the model keeps it).
  TParamAddress Address;
  double Multiplier = 1;
  float* Value = nullptr;
};

// One independent variable of the least squares.
struct TVariable {
  int Number = 0;                        // refinement number from the codes
  std::vector<TMember> Members;          // the values it moves
  int Group = 3;                         // relaxation factor 1 .. 4
  double Step = 1e-4;                    // numerical derivative step
  bool Analytic = false;                 // every member has a closed-form derivative
  std::vector<THistogramNo> Histograms;  // affected histograms (empty: all)
  double Esd = 0;                        // its standard error after the last cycle
  double LastShift = 0;                  // the shift the last cycle gave it
  std::string Name;                      // for listings
};

// A bound of the peaks' shapes that a cycle's trial shifts met (kept inside,
// cut short of or rejected for passing it), as the listing names it: the
// term it holds, whose (a phase's peaks in a histogram, or the least of its
// Gaussian variance over the histogram's range) and where, in the
// histogram's x (the peak's position, the place of the least).
struct TBoundMet {
  // Whose peaks (histogram, phase), the term held, whether it is the least over the range
  // rather than a peak, and where in the histogram's x.
  THistogramNo Histogram = THistogramNo(1);
  TPhaseNo Phase = TPhaseNo(1);
  zv_pattern::THeldTerm Term{};
  bool Range = false;
  double X = 0;
  // Which peak (reflection and wavelength of the phase's view) or point of the range.
  std::uint32_t Reflection = 0;
  int Peak = 0;
  bool operator==(const TBoundMet&) const = default;
};

// What holds a run that cannot go on to its minimum: the terms whose shifts
// every step that lowers the sum has cut at a bound (by their names), and
// the bound they passed whole, where the cut knew it.
struct THeldAtBound {
  std::vector<std::string> Terms;
  std::optional<TBoundMet> At;
};

// Whether a value must stay positive: a shift moves it at most half-way
// to zero in one cycle.
enum class TPositive { No, Always, InTimeOfFlight };

// How the values of one kind and type refine: the relaxation factor's
// group (1 .. 4), the numerical derivative step and whether they must
// stay positive.
struct TParamConstants {
  // The relaxation factor's group, 1 .. 4.
  int Group;
  double Step, TofStep;  // the least step, the second in a time-of-flight histogram
  // Whether it must stay positive, and where.
  TPositive Positive;
  // The step at value v: a fixed part of the value, or the least step.
  double StepAt(double v, bool timeOfFlight) const {
    return std::max(1e-4 * std::fabs(v), timeOfFlight ? TofStep : Step);
  }
  // Whether the value must stay positive in a histogram of this kind.
  bool MustStayPositive(bool timeOfFlight) const {
    return Positive == TPositive::Always || (timeOfFlight && Positive == TPositive::InTimeOfFlight);
  }
};
// The constants of the value at an address; nullptr for an address that
// names no value.
const TParamConstants* ParamConstantsOf(TParamAddress address);

// The least squares of one run over its pattern (and the pattern's model),
// which it shifts in place: Build once, then a Cycle each time.
class TRefinement {
public:
  // Works on pattern and its model, which must outlive it.
  explicit TRefinement(TPattern& pattern);

  // Collects the variables from the model's refined parameters and
  // constraints. Returns an engine error number.
  int Build();
  // The variables Build collected, in their refinement numbers' order.
  const std::vector<TVariable>& Variables() const { return FVariables; }
  int VariableCount() const { return static_cast<int>(FVariables.size()); }

  // One cycle: derivatives, normal equations, shifts. Sets converged when
  // its step lowered the weighted sum by at most 0.1 % and every shift, as
  // taken and as the undamped normal equations ask for it, is below the
  // termination criterion times its standard error. `progress` receives
  // 0 .. 100. Returns an engine error number; on an error the values are
  // those before the cycle.
  int Cycle(bool& converged, const std::function<void(double)>& progress = {});

  // Solves for the refined scales (phase and histogram scales, alone in
  // their variable) directly: the pattern is linear in them, so one linear
  // least-squares step with every other value held puts them at their
  // minimum, however far off they start. Called once before the first
  // cycle; keeps the old values when the step would not lower the weighted
  // sum or would make a scale negative. The pattern must hold the
  // calculation of the current values. Returns an engine error number.
  int SolveScales();

  // Standard error of the value at an address: |multiplier| x error of its
  // variable; false when the address is not refined.
  bool AddressEsd(TParamAddress address, double& esd) const;
  // The variable with a refinement number, or nullptr.
  const TVariable* VariableByNumber(int number) const;

  // Central differences for every variable (the reference the closed forms
  // are checked against).
  void SetNumericDerivatives(bool on) { FNumeric = on; }
  // The derivative of every observed point with respect to every variable
  // at the current values: one row per point of each histogram in turn
  // (used points only), VariableCount columns. Returns an engine error number.
  int Derivatives(std::vector<double>& rows);
  // The normal equations A d = g of the current values, A whole (row-major,
  // VariableCount^2), as a cycle builds them. Returns an engine error number.
  int NormalEquations(std::vector<double>& a, std::vector<double>& g);

  // Marquardt factor in use (changes with the automatic strategy).
  double Lambda() const { return FLambda; }
  // Weighted sum of squares before and after the last cycle.
  double SumBefore() const { return FSumBefore; }
  double SumAfter() const { return FSumAfter; }
  // Patterns the last cycle calculated for its trial shifts.
  int Trials() const { return FTrials; }
  // Name of the parameter that made the last cycle fail, if any.
  const std::string& Problem() const { return FProblem; }
  // Correlation matrix of the last cycle (row-major, VariableCount^2).
  const std::vector<double>& Correlation() const;
  // What the last cycle met of the peaks' bounds (see zv_pattern::THeldTerm):
  // the trials it rejected because they held more peaks at a bound than the
  // values it started from (a shift out of range is a worse fit), and the
  // variables it did not shift because every peak they move was held; the
  // trials whose shifts of the width and mixing terms it cut at a bound.
  int BoundRejections() const { return FBoundRejections; }
  int BoundCuts() const { return FBoundCuts; }
  // The bounds those trials met, each once, in the order they were met.
  const std::vector<TBoundMet>& BoundsMet() const { return FBoundsMet; }
  // Whether the last cycle's step brought a Gaussian variance that was
  // below 0 at its start (a peak's, or the least over a histogram's range)
  // back to 0 or above.
  bool BroughtBack() const { return FBroughtBack; }
  // Where the last cycle did not converge because its step, cut at a bound
  // of the peaks' shapes, lowered the sum by hardly anything: what holds the
  // run (no terms otherwise).
  const THeldAtBound& HeldBy() const { return FHeldBy; }
  const std::vector<std::string>& HeldVariables() const { return FHeldVariables; }
  // True when the last cycle's result lies against a bound of the peaks'
  // shapes: a peak held, a trial rejected for holding more, a variable held.
  bool AgainstBound() const;

private:
  // One cycle's normal equations, factors and trials, with its steps.
  struct TCycle;
  double Relaxation(int group) const;
  // Fills the pattern's derivative matrices (some columns as reflection
  // profiles, see THistogramData); returns an engine error number.
  int FillDerivatives(const std::function<void(double)>& progress);
  // The normal equations of the pattern's derivatives as they stand, A's
  // lower triangle only (a cycle reads no more).
  void NormalEquationsOfPattern(std::vector<double>& a, std::vector<double>& g) const;
  // The closed-form columns; false when some variable needs central differences.
  bool AnalyticColumns(std::vector<TDerivativeColumn>& columns) const;
  void Shift(const std::vector<double>& shifts);
  void Restore(const std::vector<float>& saved);
  std::vector<float> Save() const;

  TPattern& FPattern;
  TRietveld& FModel;
  std::vector<TVariable> FVariables;
  double FLambda = 0;
  bool FNumeric = false;
  double FSumBefore = 0, FSumAfter = 0;
  // The accepted trial of the last cycle was computed with its derivatives:
  // they serve the next cycle while the values and the pattern are the same.
  bool FReady = false;
  std::vector<float> FReadyAt;
  unsigned long FReadyGeneration = 0;
  // The trial each of the last two cycles accepted (1 the first), the
  // older first: they choose the trial that takes its derivatives along.
  std::array<int, 2> FAcceptedTrials = {1, 1};
  int FTrials = 0;
  int FLastRejected = 0;  // trials the last cycle rejected
  std::string FProblem;
  int FBoundRejections = 0, FBoundCuts = 0;
  std::vector<TBoundMet> FBoundsMet;
  bool FBroughtBack = false;
  THeldAtBound FHeldBy;
  std::vector<std::string> FHeldVariables;
  // L^-T of the last cycle's scaled normal matrix; the correlations are
  // made from it when first asked for.
  std::vector<double> FInverseFactor;
  // Lazily made from FInverseFactor by the const Correlation(); emptied with each new factor.
  mutable std::vector<double> FCorrelation;
  // A cycle's normal matrix and the factors of its undamped and damped
  // forms, kept from cycle to cycle.
  std::vector<double> FNormal, FFactor, FDamped;
};

// Solves the symmetric positive definite system A x = b (row-major n x n)
// by Cholesky decomposition; false when A is not positive definite.
bool SolveSymmetric(std::vector<double> a, std::vector<double>& b, int n);
// Inverts the symmetric positive definite A in place; false when singular.
bool InvertSymmetric(std::vector<double>& a, int n);
