// The standard series types: streaming by class name and the gallery's
// "Standard" page, registered once and never removed.
#include "chart/core/chart.h"
#include "chart/core/texts.h"
#include "chart/series/bar_series.h"
#include "chart/series/line_series.h"
#include "chart/series/pie_series.h"

// The registrations run inside the initialiser of a function-local static, so the first call does
// the work and later calls find it done. C++ runs such an initialiser once even when two threads
// arrive together.
void RegisterStandardSeries() {
  static const bool done = [] {
    // A new standard series needs two steps: its class in this list, for streaming by name, and a
    // gallery call of its own below.
    RegisterClasses({&TLineSeries::StaticClass(), &TBarSeries::StaticClass(), &THorizBarSeries::StaticClass(),
                     &TAreaSeries::StaticClass(), &TPointSeries::StaticClass(), &TPieSeries::StaticClass(),
                     &TFastLineSeries::StaticClass(), &THorizLineSeries::StaticClass(),
                     &THorizAreaSeries::StaticClass()});
    RegisterStandardSeriesType(&TLineSeries::StaticClass(), &GrafMsgGalleryLine);
    RegisterStandardSeriesType(&TBarSeries::StaticClass(), &GrafMsgGalleryBar);
    RegisterStandardSeriesType(&THorizBarSeries::StaticClass(), &GrafMsgHorizontalBar);
    RegisterStandardSeriesType(&TAreaSeries::StaticClass(), &GrafMsgArea);
    RegisterStandardSeriesType(&TPointSeries::StaticClass(), &GrafMsgPoint);
    RegisterSeriesType(&TPieSeries::StaticClass(), &GrafMsgGalleryPie, &GrafMsgStandard, 1);
    RegisterStandardSeriesType(&TFastLineSeries::StaticClass(), &GrafMsgFastLine);
    RegisterSeriesType(&THorizLineSeries::StaticClass(), &GrafMsgHorizontalLine, &GrafMsgStandard, 1);
    RegisterSeriesType(&THorizAreaSeries::StaticClass(), &GrafMsgHorizontalArea, &GrafMsgStandard, 1);
    return true;
  }();
  (void)done;
}

// Forwards to the same guarded block, so calling both functions, in either order, still registers
// once.
void RegisterStandardSeriesClasses() { RegisterStandardSeries(); }
