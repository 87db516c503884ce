// The cost of one calculation counted before the work: reflections times
// atoms, and the points under every peak.
#include "core/workload.h"

#include <algorithm>
#include <array>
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

namespace {

// The work of histogram h's peaks counted from their shapes now (see
// TPattern::TPeakWork). Every peak counts: the intensities may not be
// known yet.
TPattern::TPeakWork CountPeakWork(const TPattern& pattern, THistogramNo h) {
  TPattern::TPeakWork counted;
  const std::vector<double>& x = pattern.Data(h).X;
  if (x.size() < 2) return counted;
  const double span = x.back() - x.front();
  const THistogram& hist = *pattern.ModelHistogram(h);
  const double fwhms = hist.BaseWidth > 0 ? hist.BaseWidth : 7.0;
  std::vector<TPeak> peaks;
  pattern.PeakShapes(h, peaks);
  for (const TPeak& peak : peaks) {
    if (span > 0) counted.Widest = std::max(counted.Widest, peak.Shape.H / span);
    const double lo = peak.Position - peak.Shape.LowReach(fwhms);
    const double hi = peak.Position + peak.Shape.HighReach(fwhms);
    if (!(lo <= hi)) continue;
    const auto first = std::lower_bound(x.begin(), x.end(), lo);
    const auto last = std::upper_bound(first, x.end(), hi);
    counted.Work += PeakCost(peak.Shape.Kind == TPeakShape::pkTof, peak.Shape.Offsets.size()) * double(last - first);
  }
  return counted;
}

}  // namespace

double ProfileWork(const TPattern& pattern, double* widest, std::optional<THistogramNo> histogram) {
  double work = 0;
  if (widest != nullptr) *widest = 0;
  for (const THistogramNo h : pattern.HistogramNumbers()) {
    if (histogram && h != *histogram) continue;
    if (pattern.Data(h).X.size() < 2) continue;
    // The last calculation counted them when nothing that shapes the peaks moved since.
    const TPattern::TPeakWork counted = pattern.PeakWork(h);
    work += counted.Work;
    if (widest != nullptr) *widest = std::max(*widest, counted.Widest);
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

TKeptKey TPattern::ShapeKey(THistogramNo h) const {
  static_assert(std::is_trivially_copyable_v<TSample>);
  TKeptKey key;
  std::size_t bytes = 64;
  for (const TPhaseView& view : Views(h))
    bytes += sizeof view.Phase + sizeof(std::size_t) + view.Reflections.size() * sizeof(TMiller) +
             sizeof(std::array<double, zv_pattern::inCount>) + sizeof(TSample);
  key.Reserve(bytes);
  const THistogram& hist = *ModelHistogram(h);
  // Besides the peak inputs, what fixes the peaks' kind, count and reach.
  key.Add(hist.BaseWidth);
  key.Add(hist.Profile);
  key.Add(hist.Job);
  key.Add(hist.HasDisplacement);
  key.Add(hist.Ratio);
  key.Add(FModel.AsymLimit);
  // The points the peaks reach over (by their stamp), and the least width
  // they are given there.
  const THistogramData& data = Data(h);
  key.Add(data.X.Stamp());
  key.Add(data.LeastWidth);
  for (const TPhaseView& view : Views(h)) {
    key.Add(view.Phase);
    // The reflections by their indices, in one pass: whoever holds a view may reorder them.
    key.AddEach(view.Reflections, [](const TReflection& r) { return r.Hkl; });
    const TPhase* phase = FModel.Phase(view.Phase);
    const TSample* sample = FModel.FindSample(h, view.Phase);
    if (phase == nullptr || sample == nullptr) continue;
    // Every row of the inputs' table, so that no input of a peak is left out.
    key.Add(zv_pattern::PeakInputValues(hist, *phase, *sample));
    // The sample's fixed facts too: its broadening model and directions.
    key.Add(*sample);
  }
  return key;
}

TPattern::TPeakWork TPattern::PeakWork(THistogramNo h) const {
  return *FKept.Counted.Of(static_cast<std::size_t>(h.Index()), ShapeKey(h), [&](TPeakWork& work) {
    work = CountPeakWork(*this, h);
    return true;
  });
}

bool TPattern::CountedWork(THistogramNo h, double& work, double& widest) const {
  const TPeakWork* kept = FKept.Counted.Find(static_cast<std::size_t>(h.Index()), ShapeKey(h));
  if (kept == nullptr) return false;
  work = kept->Work;
  widest = kept->Widest;
  return true;
}

const std::vector<double>& TPattern::MarkerPositions(THistogramNo h) const {
  return *FKept.Markers.Of(static_cast<std::size_t>(h.Index()), ShapeKey(h), [&](std::vector<double>& positions) {
    positions.clear();
    for (const TPhaseView& view : Views(h))
      for (const TReflection& r : view.Reflections) positions.push_back(MarkerPosition(h, view, r));
    return true;
  });
}
