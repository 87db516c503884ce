// The cost of one calculation counted before the work: reflections times
// atoms, and the points under every peak.
#include "core/workload.h"

#include <algorithm>
#include <type_traits>
#include <vector>

#include "core/limits.h"
#include "core/pattern.h"
#include "core/peaks.h"
#include "model/rietclass.h"

int CheckStructureWork(const TPattern& pattern, std::string& problem) {
  const TRietveld& model = pattern.Model();
  double work = 0;
  for (const THistogramNo h : pattern.HistogramNumbers())
    for (const TPhaseView& view : pattern.Views(h)) {
      const TPhase& phase = *model.Phase(view.Phase);
      if (phase.CalcMethod != 0) continue;
      // Every atom counts with the whole group: the structure factor sums over all operations.
      work += double(view.Reflections.size()) * phase.AtomCount() * pattern.Group(view.Phase).Order();
    }
  if (work > MaxStructureWork) {
    problem = "Reflections times atoms in the cell: " + LimitText(work) + ", more than " + LimitText(MaxStructureWork);
    return zeTooManyReflections;
  }
  return zeNone;
}

double ProfileWork(const TPattern& pattern, double* widest, std::optional<THistogramNo> histogram) {
  double work = 0;
  std::vector<TPeak> peaks;
  if (widest != nullptr) *widest = 0;
  for (const THistogramNo h : pattern.HistogramNumbers()) {
    if (histogram && h != *histogram) continue;
    const std::vector<double>& x = pattern.Data(h).X;
    if (x.size() < 2) continue;
    // The last calculation counted them when nothing that shapes the peaks moved since.
    double counted = 0, broadest = 0;
    if (!pattern.CountedWork(h, counted, broadest)) {
      const double span = x.back() - x.front();
      const THistogram& hist = *pattern.ModelHistogram(h);
      const double fwhms = hist.BaseWidth > 0 ? hist.BaseWidth : 7.0;
      // Every peak counts: the intensities may not be known yet.
      pattern.PeakShapes(h, peaks);
      for (const TPeak& peak : peaks) {
        if (span > 0) broadest = std::max(broadest, peak.Shape.H / span);
        const double lo = peak.Position - peak.Shape.LowReach(fwhms);
        const double hi = peak.Position + peak.Shape.HighReach(fwhms);
        if (!(lo <= hi)) continue;
        const auto first = std::lower_bound(x.begin(), x.end(), lo);
        const auto last = std::upper_bound(first, x.end(), hi);
        counted += PeakCost(peak.Shape.Kind == TPeakShape::pkTof, peak.Shape.Offsets.size()) * double(last - first);
      }
      pattern.KeepCountedWork(h, counted, broadest);
    }
    work += counted;
    if (widest != nullptr) *widest = std::max(*widest, broadest);
  }
  return work;
}

int CheckProfileWork(const TPattern& pattern, std::string& problem, std::optional<THistogramNo> histogram) {
  double widest = 0;
  const double work = ProfileWork(pattern, &widest, histogram);
  // A peak wider than the whole pattern fits nothing, and every point pays for it.
  if (!(widest <= 1)) {
    problem = "A peak is wider than the whole range of its histogram";
    return zeExcessiveOverlap;
  }
  if (work > MaxProfileWork) {
    problem = "The peaks cover " + LimitText(work) + " points together, more than " + LimitText(MaxProfileWork);
    return zeExcessiveOverlap;
  }
  return zeNone;
}

std::string TPattern::ShapeKey(THistogramNo h) const {
  static_assert(std::is_trivially_copyable_v<TSample>);
  std::string key;
  auto add = [&key](const auto& v) { key.append(reinterpret_cast<const char*>(&v), sizeof v); };
  const THistogram& hist = *ModelHistogram(h);
  // Besides the peak inputs, what fixes the peaks' kind, count and reach.
  add(hist.BaseWidth);
  add(hist.Profile);
  add(hist.Job);
  add(hist.HasDisplacement);
  add(hist.Ratio);
  add(FModel.AsymLimit);
  const THistogramData& data = Data(h);
  add(data.X.size());
  if (!data.X.empty()) {
    add(data.X.front());
    add(data.X.back());
  }
  for (const TPhaseView& view : Views(h)) {
    add(view.Phase);
    add(view.Reflections.size());
    const TPhase* phase = FModel.Phase(view.Phase);
    const TSample* sample = FModel.FindSample(h, view.Phase);
    if (phase == nullptr || sample == nullptr) continue;
    // Every row of the inputs' table, so that no input of a peak is left out.
    add(zv_pattern::PeakInputValues(hist, *phase, *sample));
    // The sample's fixed facts too: its broadening model and directions.
    add(*sample);
  }
  return key;
}

bool TPattern::CountedWork(THistogramNo h, double& work, double& widest) const {
  const std::size_t k = static_cast<std::size_t>(h.Index());
  if (k >= FKept.Counted.size() || !FKept.Counted[k].Valid || FKept.Counted[k].Key != ShapeKey(h)) return false;
  work = FKept.Counted[k].Work;
  widest = FKept.Counted[k].Widest;
  return true;
}

void TPattern::KeepCountedWork(THistogramNo h, double work, double widest) const {
  const std::size_t k = static_cast<std::size_t>(h.Index());
  if (FKept.Counted.size() < FData.size()) FKept.Counted.resize(FData.size());
  if (k >= FKept.Counted.size()) return;
  FKept.Counted[k].Key = ShapeKey(h);
  FKept.Counted[k].Work = work;
  FKept.Counted[k].Widest = widest;
  FKept.Counted[k].Valid = true;
}
