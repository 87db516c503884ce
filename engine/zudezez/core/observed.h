// The points of each histogram: the observed data file of a measured
// histogram, read with the model's data-file readers, or the calculation
// grid of a calculation-only one.
#pragma once

#include <string>

#include "core/pattern.h"

class TRietveld;

// Fills the points of histogram h. Returns an engine error number: 6 no
// data file, 21 or 22 a file that cannot be read, 24 a background file
// missing, 80 a calculation range without points.
int LoadHistogramData(const TRietveld& model, const std::string& dataName, THistogramNo h, THistogramData& data);
