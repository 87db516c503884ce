// The checks of the model against the limits of one engine run, and the
// point counts of a calculation range.
#include "core/limits.h"

#include <algorithm>
#include <cmath>

#include "core/crystal.h"
#include "core/errors.h"
#include "model/rietclass.h"
#include "platform/rtl/format.h"

namespace {

// A null pointer passes, so a parameter type for which Value gives no field is skipped, not
// refused.
bool Finite(const float* v) { return v == nullptr || std::isfinite(*v); }

}  // namespace

// Rounds to six significant digits, so a value just past a limit can print like the limit itself:
// 100.00001 gives "100".
std::string LimitText(double x) { return FloatToStrF(x, ffGeneral, 6, 0, TFormatSettings()); }

// Gives 0 for a reversed or empty range, a step that is not positive, and a NaN or infinity in any
// of the three. The negated comparisons are what catch NaN, because every ordered comparison with
// it is false.
double RequestedPoints(THistogramXOf<double> start, double step, THistogramXOf<double> stop) {
  const double span = stop.Value() - start.Value();
  if (!std::isfinite(start.Value()) || !std::isfinite(stop.Value()) || !(step > 0) || !(span > 0) ||
      !std::isfinite(step))
    return 0;
  // The added 1 counts the starting point. Rounding to the nearest step means the last point may
  // miss the stop: 10 to 11 by 0.35 is 2.86 steps, rounded to 3, so 4 points ending at 11.05.
  return std::round(span / step) + 1;
}

std::size_t CalculationPoints(THistogramXOf<double> start, double step, THistogramXOf<double> stop) {
  // Compared as a real before it becomes an integer: 1e30 points must not convert.
  const double n = RequestedPoints(start, step, stop);
  // A span shorter than half a step rounds to a single point, which counts as no range here.
  if (!(n >= 2) || n > double(MaxPointsPerHistogram)) return 0;
  return static_cast<std::size_t>(n);
}

// Stops at the first value refused, going through histograms, samples and then phases with their
// atoms. The text is left empty when the model passes.
int CheckModelLimits(const TRietveld& model, std::string& problem) {
  problem.clear();
  std::size_t total = 0;
  for (const THistogramNo h : model.HistogramNumbers()) {
    THistogram& hist = *model.Histogram(h);
    for (const auto t : ParamTypes(hpZero, hpAbsorption))
      if (!Finite(hist.Value(t))) {
        problem = "Histogram " + std::to_string(h.Value()) + ": a value is not a number";
        return zeValueRange;
      }
    // Written as a negated comparison so that NaN is refused too; the same form guards the cell
    // and displacement limits below.
    if (!(hist.BaseWidth <= MaxBaseWidth)) {
      problem = "Histogram " + std::to_string(h.Value()) + ": peaks reach " + LimitText(hist.BaseWidth) +
                " widths, more than " + LimitText(MaxBaseWidth);
      return zeValueRange;
    }
    // Must come before the point count, which answers 0 for a range that is not finite and would
    // let it through as an empty one.
    for (float v : {hist.Start.Value(), hist.Stop.Value(), hist.Step})
      if (!std::isfinite(v)) {
        problem = "Histogram " + std::to_string(h.Value()) + ": the range is not a number";
        return zeValueRange;
      }
    if (hist.IsCalculation()) {
      const std::size_t n = CalculationPoints(hist.Start, hist.Step, hist.Stop);
      // CalculationPoints gives 0 both for no range and for too many points; the real count tells
      // them apart. An empty range adds nothing to the total and is not refused here.
      const double asked = RequestedPoints(hist.Start, hist.Step, hist.Stop);
      if (asked > double(MaxPointsPerHistogram)) {
        problem = "Histogram " + std::to_string(h.Value()) + " asks for " + LimitText(asked) + " points, more than " +
                  std::to_string(MaxPointsPerHistogram);
        return zeTooManyPoints;
      }
      // Each histogram adds at most 1000000, so the sum cannot overflow: four full ones reach
      // 4000000 and pass, a fifth is refused.
      total += n;
      if (total > MaxPointsTotal) {
        problem = "The histograms ask for more than " + std::to_string(MaxPointsTotal) + " points together";
        return zeTooManyPoints;
      }
    }
  }
  for (const auto& sample : model.Samples)
    for (const auto t : ParamTypes(spU, spLorDis3))
      if (!Finite(sample->Value(t))) {
        problem = "A sample value is not a number";
        return zeValueRange;
      }
  for (const TPhaseNo p : model.PhaseNumbers()) {
    TPhase& phase = *model.Phase(p);
    const std::string which = "Phase " + std::to_string(p.Value());
    for (double l : {phase.A, phase.B, phase.C})
      if (!(l >= MinCellLength && l <= MaxCellLength)) {
        problem = which + ": cell length " + LimitText(l) + " outside " + LimitText(MinCellLength) + " .. " +
                  LimitText(MaxCellLength) + " Angstrom";
        return zeCellRange;
      }
    for (double g : {phase.Alpha.Degrees(), phase.Beta.Degrees(), phase.Gamma.Degrees()})
      if (!(g >= MinCellAngle && g <= MaxCellAngle)) {
        problem = which + ": cell angle " + LimitText(g) + " outside " + LimitText(MinCellAngle) + " .. " +
                  LimitText(MaxCellAngle) + " degrees";
        return zeCellRange;
      }
    const TCell cell(phase.A, phase.B, phase.C, phase.Alpha, phase.Beta, phase.Gamma);
    // Angles that each pass can still form no cell: 60, 60 and 150 degrees fail because 60 + 60 is
    // less than 150. The volume is judged relative to the edges, so a 10 x 10 x 10 cell needs at
    // least 10 cubic Angstrom.
    if (!cell.IsValid() || cell.Volume() < MinCellShape * double(phase.A) * phase.B * phase.C) {
      problem = which + ": the cell is nearly flat (its angles leave almost no volume)";
      return zeCellRange;
    }
    for (const auto t : ParamTypes(ppScale, ppGamma))
      if (!Finite(phase.Value(t))) {
        problem = which + ": a value is not a number";
        return zeValueRange;
      }
    if (!(std::fabs(phase.IsoThermal) <= MaxDisplacement)) {
      problem = which + ": overall B " + LimitText(phase.IsoThermal) + " outside +-" + LimitText(MaxDisplacement);
      return zeValueRange;
    }
    for (const TAtomNo a : phase.AtomNumbers()) {
      TAtom& atom = *phase.Atom(a);
      // Runs before the range checks, so a NaN coordinate is reported as not a number and not as
      // outside its limits.
      for (const auto t : ParamTypes(apX, apB23))
        if (!Finite(atom.Value(t))) {
          problem = which + ", atom " + std::to_string(a.Value()) + ": a value is not a number";
          return zeValueRange;
        }
      // Fractional coordinates far outside the cell only lose precision; keep them sane.
      for (double x : {atom.Position[0], atom.Position[1], atom.Position[2]})
        if (!(std::fabs(x) <= 1000)) {
          problem = which + ", atom " + std::to_string(a.Value()) + ": coordinate " + LimitText(x) + " outside +-1000";
          return zeValueRange;
        }
      // Only the magnitude is limited, so negative values pass; the anisotropic terms share the
      // limit of the isotropic B.
      for (double b : {atom.B, atom.B11, atom.B22, atom.B33, atom.B12, atom.B13, atom.B23})
        if (!(std::fabs(b) <= MaxDisplacement)) {
          problem = which + ", atom " + std::to_string(a.Value()) + ": displacement " + LimitText(b) + " outside +-" +
                    LimitText(MaxDisplacement);
          return zeValueRange;
        }
    }
  }
  return zeNone;
}
