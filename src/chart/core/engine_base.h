// What every part of the chart engine shares: the classes it names before
// declaring them, its exceptions, text separators and unit-wide values, and
// its start-up.
#pragma once

#include <algorithm>

#include "platform/gfx/colors.h"
#include "platform/rtl/exceptions.h"

class TChartSeries;
class TCustomAxisPanel;
class TChartAxis;
class TGrafFunction;
class TCustomChartLegend;
class TSeriesMarks;
class TCustomSeriesList;
class TChartSeriesList;
class TStream;

// Raised for a refused series, source or function operation (ChartException)
// and for a refused axis setting (AxisException).
ZV_DECLARE_EXCEPTION(ChartException, Exception)
ZV_DECLARE_EXCEPTION(AxisException, Exception)

// Colour sentinels of series points.
constexpr TColor clDefaultColor = clDefault;

// Text separators: lines, and the two columns of a legend text.
constexpr char LineSeparator = '\r';
constexpr char LegendColumnSeparator = '\x06';

// ---- Unit-wide values ------------------------------------------------------

// Growth of a value list's array when it is full (never doubling). A caller
// about to add many points may set it and restore it afterwards.
extern int ValueListGrowStep;
// ValueListGrowStep set to the number of points a caller is about to add
// (at least 1), and restored when the guard goes, exception or not.
class TValueListGrowStepFor {
public:
  // Points: how many points are about to be added.
  explicit TValueListGrowStepFor(long long Points) : FSaved(ValueListGrowStep) {
    ValueListGrowStep = static_cast<int>(std::clamp<long long>(Points, 1, 0x7fffffff));
  }
  ~TValueListGrowStepFor() { ValueListGrowStep = FSaved; }
  TValueListGrowStepFor(const TValueListGrowStepFor&) = delete;
  TValueListGrowStepFor& operator=(const TValueListGrowStepFor&) = delete;

private:
  int FSaved;
};
// The largest pixel coordinate the linear value-to-pixel conversions return.
extern int AxisPixelLimit;
// A real pixel position limited to +-AxisPixelLimit and rounded half to
// even (adding and taking away 1.5 x 2^52 rounds in the current rounding
// mode, as nearbyint does, without a library call); NaN gives 0.
inline int ClampAxisPixel(double P) {
  if (!(P == P)) return 0;
  const double limit = AxisPixelLimit;
  P = P < -limit ? -limit : (P > limit ? limit : P);
  constexpr double kRound = 6755399441055744.0;
  return static_cast<int>((P + kRound) - kRound);
}
// Random sample data at run time (the series of a chart asking for it).
extern bool RandomSampleDataAtRunTime;
// Arrow colours of callouts contrast with the point and the chart.
extern bool CalloutArrowContrast;

// Start-up of the engine unit: class groups, pixel limit, streaming classes.
// Runs once; charts call it as they are created.
void EngineUnitStartup();
// Undoes the start-up once the last chart that ran it has gone.
void EngineUnitShutdown();
// Describes the axis line pen and the axis grid pen for streaming, with
// their own defaults and extras (once; their constructors call it too).
void RegisterEngineAttributeClasses();
