// The derivative pass: what the derivative columns move in a view's peaks
// and structure factors, and how a peak's partials reach the columns.
#pragma once

#include <cstddef>
#include <vector>

#include "core/pattern.h"
#include "core/peakkernels.h"

namespace zv_pattern {

// How a structure-factor value enters |F|^2.
enum TSfKind { sfAtom, sfIso, sfFPrime, sfFDoublePrime };
// A structure-factor value that a derivative column moves.
struct TSfUse {
  // How it enters |F|^2 (TSfKind).
  int Kind = sfAtom;
  int Atom = 0;           // 0-based
  TAtomParam Type = apX;  // the atom value (an atom's use)
  // The scattering entry (its f' or f'' uses), the column the value belongs to
  // and the multiplier of its term in the column.
  const TScatterFactor* Entry = nullptr;
  int Column = 0;
  double Multiplier = 1;
};

// A peak input that a derivative column moves.
struct TInputUse {
  // The peak input (TPeakInput), the column it reaches and its multiplier.
  int Input = 0;
  int Column = 0;
  double Multiplier = 1;
  int Slot = 0;                      // in the derivative slots of the view
  std::size_t Batch = 0, Local = 0;  // the slot's batch of duals and place in it
};

// A column moves a peak by C . (profile, d/dP, d/dH, d/dMix, d/dAsym,
// d/d(FCJ H/L), d/d(FCJ 2theta)) at every point.
constexpr int Channels = 7;

// One sum a peak adds to (a derivative column, the pattern, a reflection's
// summed profile) from the peak's first point on: D[k] += C * source[k].
struct TTarget {
  // The sum written (a run of the peak's points) and the coefficient it takes.
  double* D = nullptr;
  double C = 0;
};

// Columns that move the peak the same way in different measure (the width
// terms move H and the mixing through the one width; the cell moves it
// through the angle): their combination of parts is formed once a point,
// and each takes it in its own measure.
struct TDirection {
  // Each part's weight in the combination, and the targets that take it.
  double C[Channels] = {};
  const TTarget* Begin = nullptr;
  const TTarget* End = nullptr;
};

// Whether b is a multiple f of a, to rounding (the two move the same parts).
bool Along(const double* a, const double* b, double& f);

// Adds one peak's share to its targets over its m points: single[q] ..
// single[q + 1] take part q alone, each direction its combination of parts.
// Target by target along the points: a pass over the points writing every
// target at once keeps as many streams open as targets and is slower.
// buffer: the run's (TRunScratch::Directions), for a combination several
// columns take.
void AddColumns(std::size_t m, const double* const parts[Channels], const TTarget* const single[Channels + 1],
                const TDirection* directions, int count, std::vector<double>& buffer);
inline void AddColumns(std::size_t m, const TPeakParts& parts, const TTarget* const single[Channels + 1],
                       const TDirection* directions, int count, std::vector<double>& buffer) {
  const double* const from[Channels] = {parts.Part[0].data(), parts.Part[1].data(), parts.Part[2].data(),
                                        parts.Part[3].data(), parts.Part[4].data(), parts.Part[5].data(),
                                        parts.Part[6].data()};
  AddColumns(m, from, single, directions, count, buffer);
}

// d|F|^2 of every reflection of the view for each use (use-major: a use's
// values for the reflections in a row),
// and, with slope, d|F|^2 / d(sin(theta)/lambda)^2 at the current values.
void StructureFactorDerivatives(const TPattern& pattern, const TPhase& phase, const TPhaseView& view,
                                const std::vector<TSfUse>& uses, bool slope, std::vector<double>& dF2,
                                std::vector<double>& dF2ds);

}  // namespace zv_pattern

// What one derivative pass is asked for: its columns and which of them are kept as reflection profiles.
struct TPattern::TDerivativePlan {
  // The columns the pass differentiates (owned by its caller) and how many.
  const std::vector<TDerivativeColumn>* Columns = nullptr;
  int Count = 0;
  std::vector<int> Profiled;  // per column: its place among the profile columns, -1 for none
  std::vector<int> ProfileColumns;
};
