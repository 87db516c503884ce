// The parameters window's rows, read from the model (see parameterswindow.h).
#include <algorithm>
#include <utility>

#include "app/editors/parameterswindow.h"
#include "app/state/programstate.h"
#include "model/rietclass.h"

namespace {

// Flattens the program's model into the rows of the parameters window, reading values and refined
// flags without changing the model. ParameterRows first walks the phases and, within a phase, the
// histograms, taking the types from PhaseAndSampleTypes and letting the two range tests decide
// which sample types appear. The histograms' own values follow in a second walk, and Row builds
// the entry from a typed address in both. Without a model the counts are 0 and the list is empty.
bool IsPeakShapeType(TSampleParam t) {
  return (t >= spU && t <= spW) || (t >= spAsym1 && t <= spGam2) || t == spUaniso || t == spAsym2 ||
         (t >= spGausDis1 && t <= spLorDis3);
}
// Rests on the order of the enumerators: one declared between these two would count as a
// time-of-flight type as well.
bool IsTOFType(TSampleParam t) { return t >= spTOFAlpha1 && t <= spTOFBeta2; }

// shownH and shownP are just what the H and P columns display; value and flag come from address,
// so a histogram's own row can show phase 0.
TParameterRow Row(const TRietveld& m, int shownH, int shownP, const std::string& name, TParamAddress address) {
  TParameterRow r;
  r.Histogram = shownH;
  r.Phase = shownP;
  r.Name = name;
  r.Type = address.Numbers().T;
  r.Value = m.GetParameterValue(address);
  r.Refined = m.IsRefined(address);
  return r;
}

// The phase and the sample types in one list, in the order of their numbers
// (the window's naming spans both kinds), each with its number.
std::vector<std::pair<int, TParamType>> PhaseAndSampleTypes() {
  // A type goes in twice: as a plain number for sorting and naming, and as a typed alternative
  // from which ParameterRows picks the right kind of address.
  std::vector<std::pair<int, TParamType>> types;
  for (const TPhaseParam t : ParamTypes(TParamRange<TPhaseParam>::First, TParamRange<TPhaseParam>::Last))
    if (IsPhaseParamType(t)) types.emplace_back(t, t);
  for (const TSampleParam t : ParamTypes(TParamRange<TSampleParam>::First, TParamRange<TSampleParam>::Last))
    types.emplace_back(t, t);
  std::sort(types.begin(), types.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  return types;
}

}  // namespace

int ModelPhaseCount() { return Model ? Model->PhaseCount() : 0; }
int ModelHistogramCount() { return Model ? Model->HistogramCount() : 0; }

std::vector<TParameterRow> ParameterRows(int Phase, int Histogram, bool PeakShapeOnly) {
  std::vector<TParameterRow> rows;
  if (!Model) return rows;
  const TRietveld& m = *Model;
  auto passesPhase = [&](TPhaseNo p) { return Phase == 0 || Phase == p.Value(); };
  auto passesHistogram = [&](THistogramNo h) { return Histogram == 0 || Histogram == h.Value(); };
  const std::vector<std::pair<int, TParamType>> types = PhaseAndSampleTypes();
  for (const TPhaseNo p : m.PhaseNumbers()) {
    if (!passesPhase(p)) continue;
    for (const THistogramNo h : m.HistogramNumbers()) {
      // A filter on histogram 2 skips histogram 1's block, and with it the phase's own values,
      // which are listed nowhere else.
      if (!passesHistogram(h)) continue;
      const bool tof = HasTimeOfFlightWidths(m.Histogram(h)->Profile);
      for (const auto& [number, type] : types) {
        const std::string name = ParameterTypeName(0, p.Value(), number);
        if (const TPhaseParam* t = std::get_if<TPhaseParam>(&type)) {
          // The phase's own values show once, in histogram 1's block.
          if (h == THistogramNo(1) && !PeakShapeOnly) rows.push_back(Row(m, 1, p.Value(), name, PhaseParam(p, *t)));
        } else if (const TSampleParam* t = std::get_if<TSampleParam>(&type)) {
          if (IsPeakShapeType(*t) || (IsTOFType(*t) && tof))
            rows.push_back(Row(m, h.Value(), p.Value(), name, SampleParam(h, p, *t)));
        }
      }
    }
  }
  if (PeakShapeOnly) return rows;
  // BackTerms 0 gives 6 and lists Background 0 to 5; BackTerms 1 gives 12 and lists 0 to 11.
  const int backgroundTerms = 6 * (m.BackTerms + 1);
  for (const THistogramNo h : m.HistogramNumbers()) {
    if (!passesHistogram(h)) continue;
    const int shown = h.Value();
    rows.push_back(Row(m, shown, 0, "Zero", HistogramParam(h, hpZero)));
    for (int i = 0; i < 12; ++i)
      if (i < 6 || backgroundTerms > 6)
        rows.push_back(
            Row(m, shown, 0, "Background " + std::to_string(i), HistogramParam(h, Offset(hpBackground0, i))));
    if (h != THistogramNo(1)) rows.push_back(Row(m, shown, 0, "Histogram Scale", HistogramParam(h, hpScale)));
    rows.push_back(Row(m, shown, 0, "Wavelength 1 or DIFC", HistogramParam(h, hpWavelength1)));
    rows.push_back(Row(m, shown, 0, "Wavelength 2 or DIFA", HistogramParam(h, hpWavelength2)));
  }
  return rows;
}
