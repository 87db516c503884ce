// The donut series: the pie series with a hole of DonutPercent of its size.
#pragma once

#include <string>

#include "chart/series/pie_series.h"

// The donut series (see the top of this file): a pie with DonutPercent set.
class TDonutSeries : public TPieSeries {
  ZV_CLASS(TDonutSeries)
public:
  // A hole of half the size.
  explicit TDonutSeries(TComponent* AOwner = nullptr);
  // Copying a plain pie keeps a hole.
  void Assign(TPersistent* Source) override;
  std::string EditorFormClassName() const override { return "TDonutSeriesEditor"; }
};
