// The parameters window's rows, read from the model (see parameterswindow.h).
#include "app/editors/parameterswindow.h"
#include "app/state/programstate.h"
#include "model/rietclass.h"

namespace {

bool IsPeakShapeType(int t) {
  return (t >= spU && t <= spW) || (t >= spAsym1 && t <= spGam2) || t == spUaniso || t == spAsym2 ||
         (t >= spGausDis1 && t <= spLorDis3);
}
bool IsTOFType(int t) { return t >= spTOFAlpha1 && t <= spTOFBeta2; }

TParameterRow Row(const TRietveld& m, int shownH, int shownP, const std::string& name, TParamAddress address) {
  TParameterRow r;
  r.Histogram = shownH;
  r.Phase = shownP;
  r.Name = name;
  r.Type = address.Type();
  r.Value = m.GetParameterValue(address);
  r.Refined = m.IsRefined(address);
  return r;
}

}  // namespace

int ModelPhaseCount() { return Model ? Model->PhaseCount() : 0; }
int ModelHistogramCount() { return Model ? Model->HistogramCount() : 0; }

std::vector<TParameterRow> ParameterRows(int Phase, int Histogram, bool PeakShapeOnly) {
  std::vector<TParameterRow> rows;
  if (!Model) return rows;
  const TRietveld& m = *Model;
  auto passesPhase = [&](int p) { return Phase == 0 || Phase == p; };
  auto passesHistogram = [&](int h) { return Histogram == 0 || Histogram == h; };
  for (int p = 1; p <= m.PhaseCount(); ++p) {
    if (!passesPhase(p)) continue;
    for (int h = 1; h <= m.HistogramCount(); ++h) {
      if (!passesHistogram(h)) continue;
      const bool tof = HasTimeOfFlightWidths(m.Histogram(h)->Profile);
      // Every phase and sample type, in the order of their numbers (the
      // window's naming spans both kinds).
      for (int t = ppScale; t <= spLorDis3; ++t) {
        const std::string name = ParameterTypeName(0, p, t);
        if (IsPhaseParamType(t)) {
          // The phase's own values show once, in histogram 1's block.
          if (h == 1 && !PeakShapeOnly) rows.push_back(Row(m, 1, p, name, *ParamAddressOfNumbers(0, p, 0, t)));
        } else if (IsPeakShapeType(t) || (IsTOFType(t) && tof)) {
          rows.push_back(Row(m, h, p, name, *ParamAddressOfNumbers(h, p, 0, t)));
        }
      }
    }
  }
  if (PeakShapeOnly) return rows;
  const int backgroundTerms = 6 * (m.BackTerms + 1);
  for (int h = 1; h <= m.HistogramCount(); ++h) {
    if (!passesHistogram(h)) continue;
    rows.push_back(Row(m, h, 0, "Zero", HistogramParam(h, hpZero)));
    for (int i = 0; i < 12; ++i)
      if (i < 6 || backgroundTerms > 6)
        rows.push_back(Row(m, h, 0, "Background " + std::to_string(i), HistogramParam(h, Offset(hpBackground0, i))));
    if (h != 1) rows.push_back(Row(m, h, 0, "Histogram Scale", HistogramParam(h, hpScale)));
    rows.push_back(Row(m, h, 0, "Wavelength 1 or DIFC", HistogramParam(h, hpWavelength1)));
    rows.push_back(Row(m, h, 0, "Wavelength 2 or DIFA", HistogramParam(h, hpWavelength2)));
  }
  return rows;
}
