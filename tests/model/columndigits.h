// What the input file's columns can show of a refinable value, counted as a
// reader who knows the file's layout counts them: a test's measure of the
// digits a saved value must keep, made without the writer.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <variant>

#include "model/rietclass.h"

// The characters of the column the value at the address is written to: the
// background coefficients' and a phase's scale 12, a histogram's scale 11 of
// its 12 (a blank before it on its free-format line), the displacement 10,
// every other refinable value 8.
inline int ColumnWidthOf(TParamAddress address) {
  const TParamType t = address.Type();
  if (t == TParamType(ppScale)) return 12;
  if (const auto* h = std::get_if<THistogramParam>(&t)) {
    if (*h >= hpBackground0 && *h <= hpBackground23) return 12;
    if (*h == hpScale) return 11;
    if (*h == hpDisplacement) return 10;
  }
  return 8;
}

// Half a unit of the last significant digit that `width` characters can
// show of v, in fixed notation ("0.187723") or in scientific notation
// ("1.045E-4"), whichever shows more of it (at most the nine a single has).
inline double ColumnHalfUnit(double v, int width) {
  if (v == 0) return 0;
  const int sign = v < 0 ? 1 : 0;
  const int e = static_cast<int>(std::floor(std::log10(std::fabs(v))));
  const int fixed = e >= 0 ? width - sign - 1 : width - sign - 2 + e + 1;
  const int scientific = width - sign - 3 - static_cast<int>(std::to_string(std::abs(e)).size());
  const int digits = std::min(std::max(fixed, scientific), 9);
  return 0.5 * std::pow(10.0, e - digits + 1);
}
