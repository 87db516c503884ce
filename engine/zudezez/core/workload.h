// What one calculation of the pattern costs, counted before the work starts
// and checked against the limits of core/limits.h.
#pragma once

#include <optional>
#include <string>

#include "model/modelnumbers.h"

class TPattern;

// After the reflections are generated: reflections times atoms in the cell.
int CheckStructureWork(const TPattern& pattern, std::string& problem);
// Before a calculation with the current values: the points under all peaks,
// weighted by their cost (absurd widths make every peak cover every point),
// and the largest FWHM as a fraction of its histogram's range. A peak wider
// than the whole range is refused as well.
// Without `histogram`, of all histograms, otherwise of that one only.
double ProfileWork(const TPattern& pattern, double* widest = nullptr,
                   std::optional<THistogramNo> histogram = std::nullopt);
int CheckProfileWork(const TPattern& pattern, std::string& problem,
                     std::optional<THistogramNo> histogram = std::nullopt);
