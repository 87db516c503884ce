// The series hold: a link to a chart's series that follows the editor's type changes or empties when it goes.
#include "chart/core/series_link.h"

#include <utility>
#include <vector>

ZV_CLASS_IMPL_NOPROPS(TSeriesHold, TComponent)

namespace {

// The type changes under way, innermost last.
std::vector<std::pair<const TComponent*, TChartSeries*>>& Replacements() {
  static std::vector<std::pair<const TComponent*, TChartSeries*>> list;
  return list;
}

}  // namespace

TSeriesHold::~TSeriesHold() { Hold(nullptr); }

void TSeriesHold::Hold(TChartSeries* Series) {
  if (FSeries == Series) return;
  if (FSeries) FSeries->RemoveFreeNotification(this);
  FSeries = Series;
  if (FSeries) FSeries->FreeNotification(this);
}

bool TSeriesHold::Accepts(TChartSeries*) const { return true; }

void TSeriesHold::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation != opRemove || !AComponent || AComponent != FSeries) return;
  // The series is half destroyed: only its address may be used.
  FSeries = nullptr;
  TChartSeries* next = SeriesReplacing(AComponent);
  if (next && Accepts(next)) Hold(next);
}

TSeriesReplacement::TSeriesReplacement(TChartSeries* Old, TChartSeries* New) { Replacements().emplace_back(Old, New); }

TSeriesReplacement::~TSeriesReplacement() { Replacements().pop_back(); }

TChartSeries* SeriesReplacing(const TComponent* Old) {
  const auto& list = Replacements();
  for (auto it = list.rbegin(); it != list.rend(); ++it)
    if (it->first == Old) return it->second;
  return nullptr;
}
