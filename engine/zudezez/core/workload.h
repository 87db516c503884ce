// What one calculation of the pattern costs, counted before the work starts
// and checked against the limits of core/limits.h.
#pragma once

#include <string>

class TPattern;

// After the reflections are generated: reflections times atoms in the cell.
int CheckStructureWork(const TPattern& pattern, std::string& problem);
// Before a calculation with the current values: the points under all peaks,
// weighted by their cost (absurd widths make every peak cover every point),
// and the largest FWHM as a fraction of its histogram's range. A peak wider
// than the whole range is refused as well.
// `histogram` 0 counts all histograms, otherwise that one only.
double ProfileWork(const TPattern& pattern, double* widest = nullptr, int histogram = 0);
int CheckProfileWork(const TPattern& pattern, std::string& problem, int histogram = 0);
