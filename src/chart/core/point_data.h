// Whether a series is reading its stored point data (TChartSeries::
// LoadPointData: the "Data" of a stored chart, or the points an older chart
// file carries after the chart). A series whose new points reset a value of
// their own keeps the stored value while it is read.
#pragma once

class TChartSeries;

bool ReadsPointData(const TChartSeries* Series);
