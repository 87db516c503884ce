// Registering the further series types with the series-type and class registries, in the order of their units.
#include "chart/extra/registration.h"

#include "chart/core/chart.h"
#include "chart/core/texts.h"
#include "chart/extra/series/arrow_series.h"
#include "chart/extra/series/bar_3d_series.h"
#include "chart/extra/series/bezier_series.h"
#include "chart/extra/series/box_plot_series.h"
#include "chart/extra/series/bubble_series.h"
#include "chart/extra/series/calendar_series.h"
#include "chart/extra/series/donut_series.h"
#include "chart/extra/series/error_bar_series.h"
#include "chart/extra/series/funnel_series.h"
#include "chart/extra/series/gantt_series.h"
#include "chart/extra/series/gauge_series.h"
#include "chart/extra/series/image_bar_series.h"
#include "chart/extra/series/image_point_series.h"
#include "chart/extra/series/line_point_series.h"
#include "chart/extra/series/polar_series.h"
#include "chart/extra/series/pyramid_series.h"
#include "chart/extra/series/rose_clock_series.h"
#include "chart/extra/series/shape_series.h"
#include "chart/extra/series/smith_series.h"
#include "chart/extra/series/volume_pipe_series.h"
#include "chart/extra/series_editors/arrow_series_editor.h"
#include "chart/extra/series_editors/bar_join_series_editor.h"
#include "chart/extra/series_editors/box_plot_series_editor.h"
#include "chart/extra/series_editors/bubble_series_editor.h"
#include "chart/extra/series_editors/calendar_series_editor.h"
#include "chart/extra/series_editors/clock_series_editor.h"
#include "chart/extra/series_editors/donut_series_editor.h"
#include "chart/extra/series_editors/error_bar_series_editor.h"
#include "chart/extra/series_editors/funnel_series_editor.h"
#include "chart/extra/series_editors/gantt_series_editor.h"
#include "chart/extra/series_editors/gauge_series_editor.h"
#include "chart/extra/series_editors/high_low_series_editor.h"
#include "chart/extra/series_editors/image_bar_series_editor.h"
#include "chart/extra/series_editors/line_point_series_editor.h"
#include "chart/extra/series_editors/polar_series_editor.h"
#include "chart/extra/series_editors/pyramid_series_editor.h"
#include "chart/extra/series_editors/shape_series_editor.h"
#include "chart/extra/series_editors/smith_series_editor.h"
#include "chart/extra/series_editors/volume_pipe_series_editor.h"
#include "chart/extra/series_editors/wind_rose_series_editor.h"
#include "chart/extra/tool_editors/annotation_tool_editor.h"
#include "chart/extra/tool_editors/axis_arrow_tool_editor.h"
#include "chart/extra/tool_editors/axis_tool_editor.h"
#include "chart/extra/tool_editors/color_band_tool_editor.h"
#include "chart/extra/tool_editors/color_line_tool_editor.h"
#include "chart/extra/tool_editors/cursor_tool_editor.h"
#include "chart/extra/tool_editors/drag_marks_tool_editor.h"
#include "chart/extra/tool_editors/draw_line_tool_editor.h"
#include "chart/extra/tool_editors/extra_legend_tool_editor.h"
#include "chart/extra/tool_editors/gantt_tool_editor.h"
#include "chart/extra/tool_editors/grid_band_tool_editor.h"
#include "chart/extra/tool_editors/grid_transpose_tool_editor.h"
#include "chart/extra/tool_editors/image_tool_editor.h"
#include "chart/extra/tool_editors/legend_scroll_bar_tool_editor.h"
#include "chart/extra/tool_editors/lighting_tool_editor.h"
#include "chart/extra/tool_editors/marks_tip_tool_editor.h"
#include "chart/extra/tool_editors/nearest_tool_editor.h"
#include "chart/extra/tool_editors/pie_tool_editor.h"
#include "chart/extra/tool_editors/rotate_tool_editor.h"
#include "chart/extra/tool_editors/selector_tool_editor.h"
#include "chart/extra/tool_editors/series_animation_tool_editor.h"
#include "chart/extra/tool_editors/series_band_tool_editor.h"
#include "chart/extra/tools/extra_legend_tool.h"
#include "chart/extra/tools/gantt_tool.h"
#include "chart/extra/tools/grid_transpose_tool.h"
#include "chart/extra/tools/legend_scroll_bar_tool.h"
#include "chart/extra/tools/lighting_tool.h"
#include "chart/extra/tools/page_number_tool.h"
#include "chart/extra/tools/pie_tool.h"
#include "chart/extra/tools/selector_tool.h"
#include "chart/extra/tools/series_band_tool.h"

// Fills the chart's registries with the further series and tools, and takes them out again. A
// series type goes in with its class, its description, its gallery page and a gallery number,
// while its editor form goes separately into the class registry, to be found by class name. The
// series pair keeps no flag here, but the tool pair shares ToolsRegistered, so its work is done
// once per register and unregister cycle. Some shared variables follow the same cycle: the degree
// sign is set and emptied, and the page number class is set and cleared. Registering and
// unregistering are separate hand-kept lists, so a new type has to be considered in both.
void RegisterExtraSeriesTypes() {
  // The bytes C2 B0 are the degree sign in UTF-8. UnregisterExtraSeriesTypes empties this shared
  // string, so setting it here also brings the sign back when the types are registered again.
  PolarDegreeSymbol = "\xC2\xB0";
  // Polar, radar and polar bar.
  RegisterSeriesType(&TPolarSeries::StaticClass(), &GrafMsgExPolar, &GrafMsgExtended, 2);
  // Description and gallery page are passed as addresses of the text variables, not as strings, so
  // the call itself copies no text. The last argument is the gallery series number, 2 for this
  // type and 1 for the wind rose below.
  RegisterSeriesType(&TRadarSeries::StaticClass(), &GrafMsgExRadar, &GrafMsgExtended, 2);
  RegisterSeriesType(&TPolarBarSeries::StaticClass(), &GrafMsgExPolarBar, &GrafMsgExtended, 2);
  // One form is registered for the three types above. The wind rose and the clock below bring a
  // form each, so the number of forms does not follow from the number of types.
  RegisterClasses({&TPolarSeriesEditor::StaticClass()});
  // Wind rose and clock.
  RegisterSeriesType(&TWindRoseSeries::StaticClass(), &GrafMsgExWindRose, &GrafMsgExOther, 1);
  RegisterSeriesType(&TClockSeries::StaticClass(), &GrafMsgExClock, &GrafMsgExOther, 1);
  RegisterClasses({&TWindRoseEditor::StaticClass()});
  RegisterClasses({&TClockEditor::StaticClass()});
  RegisterSeriesType(&TSmithSeries::StaticClass(), &GrafMsgExSmith, &GrafMsgExtended, 2);
  RegisterClasses({&TSmithSeriesEdit::StaticClass()});
  RegisterSeriesType(&TGaugeSeries::StaticClass(), &GrafMsgExGauge, &GrafMsgExtended, 1);
  RegisterClasses({&TGaugeSeriesEditor::StaticClass()});
  // Bubble, arrow, gantt and shape are registered here like the others but stay in the registry
  // when UnregisterExtraSeriesTypes runs. Their descriptions use the GrafMsg texts without Ex,
  // which helps to tell them apart in this list.
  RegisterSeriesType(&TBubbleSeries::StaticClass(), &GrafMsgBubble, &GrafMsgStandard, 1);
  RegisterClasses({&TBubbleSeriesEditor::StaticClass()});
  RegisterSeriesType(&TArrowSeries::StaticClass(), &GrafMsgArrow, &GrafMsgExtended, 2);
  RegisterClasses({&TArrowSeriesEditor::StaticClass()});
  RegisterSeriesType(&TGanttSeries::StaticClass(), &GrafMsgGantt, &GrafMsgStandard, 1);
  RegisterClasses({&TGanttSeriesEditor::StaticClass()});
  RegisterSeriesType(&TChartShape::StaticClass(), &GrafMsgShape, &GrafMsgStandard, 2);
  RegisterClasses({&TChartShapeEditor::StaticClass()});
  RegisterSeriesType(&TFunnelSeries::StaticClass(), &GrafMsgExFunnel, &GrafMsgExStats, 1);
  RegisterClasses({&TFunnelSeriesEditor::StaticClass()});
  RegisterSeriesType(&TPyramidSeries::StaticClass(), &GrafMsgExPyramid, &GrafMsgExtended, 2);
  RegisterClasses({&TPyramidSeriesEditor::StaticClass()});
  RegisterSeriesType(&TDonutSeries::StaticClass(), &GrafMsgExDonut, &GrafMsgExtended, 1);
  RegisterClasses({&TDonutSeriesEditor::StaticClass()});
  RegisterSeriesType(&TVolumePipeSeries::StaticClass(), &GrafMsgExVolumePipe, &GrafMsgExStats, 1);
  RegisterClasses({&TVolumePipeSeriesEditor::StaticClass()});
  // No form is registered with this type. TBezierSeries does not override EditorFormClassName
  // either, so the form name it reports is the one it inherits.
  RegisterSeriesType(&TBezierSeries::StaticClass(), &GrafMsgExBezier, &GrafMsgExtended, 1);
  // Error bar, error and high-low.
  RegisterSeriesType(&TErrorBarSeries::StaticClass(), &GrafMsgExErrorBar, &GrafMsgExStats, 1);
  RegisterSeriesType(&TErrorSeries::StaticClass(), &GrafMsgExError, &GrafMsgExStats, 1);
  RegisterSeriesType(&THighLowSeries::StaticClass(), &GrafMsgExHighLow, &GrafMsgExStats, 1);
  // Two forms are registered for the three types of this group, after all three types are in.
  RegisterClasses({&TErrorSeriesEditor::StaticClass()});
  RegisterClasses({&THighLowEditor::StaticClass()});
  // Box plots.
  RegisterSeriesType(&TBoxSeries::StaticClass(), &GrafMsgExBoxPlot, &GrafMsgExStats, 2);
  RegisterSeriesType(&THorizBoxSeries::StaticClass(), &GrafMsgExHorizontalBoxPlot, &GrafMsgExStats, 2);
  RegisterClasses({&TBoxSeriesEditor::StaticClass()});
  RegisterSeriesType(&TCalendarSeries::StaticClass(), &GrafMsgExCalendar, &GrafMsgExOther, 1);
  RegisterClasses({&TCalendarSeriesEditor::StaticClass()});
  // Line-point and bar-join.
  RegisterSeriesType(&TMyPointSeries::StaticClass(), &GrafMsgExLinePoint, &GrafMsgExOther, 1);
  RegisterSeriesType(&TBarJoinSeries::StaticClass(), &GrafMsgExBarJoin, &GrafMsgExOther, 1);
  RegisterClasses({&TLinePointEditor::StaticClass()});
  RegisterClasses({&TBarJoinEditor::StaticClass()});
  // Image bar, image point and delta point.
  RegisterSeriesType(&TImageBarSeries::StaticClass(), &GrafMsgExImageBar, &GrafMsgExOther, 1);
  RegisterClasses({&TImageBarSeriesEditor::StaticClass()});
  RegisterSeriesType(&TImagePointSeries::StaticClass(), &GrafMsgExImagePoint, &GrafMsgExOther, 1);
  RegisterSeriesType(&TDeltaPointSeries::StaticClass(), &GrafMsgExDeltaPoint, &GrafMsgExOther, 1);
  // Like the Bezier, image point and delta point types, this one adds no form here. TBar3DSeries
  // leaves EditorFormClassName as inherited from TBarSeries.
  RegisterSeriesType(&TBar3DSeries::StaticClass(), &GrafMsgExBar3D, &GrafMsgExOther, 1);
}

// Takes series types out of the series-type registry only; the editor forms that were added with
// RegisterClasses are not removed here. There is no guard flag, so each call passes the full lists
// to UnregisterSeriesTypes again.
void UnregisterExtraSeriesTypes() {
  UnregisterSeriesTypes({&TPolarSeries::StaticClass(), &TRadarSeries::StaticClass(), &TPolarBarSeries::StaticClass()});
  // The steps go unit by unit: the polar types leave first, then the degree sign they brought is
  // emptied, and only then does the wind rose and clock unit follow.
  PolarDegreeSymbol.clear();
  UnregisterSeriesTypes({&TWindRoseSeries::StaticClass(), &TClockSeries::StaticClass()});
  // This empties the clock's shared numerals in place. Unlike the degree sign, they are not set in
  // RegisterExtraSeriesTypes.
  ClockRomanNumerals().clear();
  // The remaining types need no clean-up beyond leaving the registry, so they go in a single call.
  // A type that is registered above but not named in one of these lists stays registered.
  UnregisterSeriesTypes({&TSmithSeries::StaticClass(), &TGaugeSeries::StaticClass(), &TFunnelSeries::StaticClass(),
                         &TPyramidSeries::StaticClass(), &TDonutSeries::StaticClass(),
                         &TVolumePipeSeries::StaticClass(), &TBezierSeries::StaticClass(),
                         &TErrorBarSeries::StaticClass(), &TErrorSeries::StaticClass(), &THighLowSeries::StaticClass(),
                         &TBoxSeries::StaticClass(), &THorizBoxSeries::StaticClass(), &TCalendarSeries::StaticClass(),
                         &TMyPointSeries::StaticClass(), &TBarJoinSeries::StaticClass(),
                         &TImageBarSeries::StaticClass(), &TImagePointSeries::StaticClass(),
                         &TDeltaPointSeries::StaticClass(), &TBar3DSeries::StaticClass()});
}

namespace {
// True from the first RegisterExtraToolTypes call until UnregisterExtraToolTypes. It is a plain
// bool without a lock, so the two functions must not run at the same time on different threads.
bool ToolsRegistered = false;
}  // namespace

void RegisterExtraToolTypes() {
  // The flag does not count calls: after registering twice, a single UnregisterExtraToolTypes
  // removes the tools. Callers that register independently therefore share one registration.
  if (ToolsRegistered) return;
  // Set before the work starts, so a nested call made during the registrations returns at once. If
  // a registration throws, the flag stays true, and UnregisterExtraToolTypes must run before
  // another attempt does any work.
  ToolsRegistered = true;
  // Each unit: its tool type, then its editor form by class name.
  RegisterToolTypes({&TLegendScrollBar::StaticClass()});
  RegisterClasses({&TScrollbarEditor::StaticClass()});
  RegisterToolTypes({&TLightTool::StaticClass()});
  RegisterClasses({&TLightToolEditor::StaticClass()});
  RegisterToolTypes({&TSelectorTool::StaticClass()});
  RegisterClasses({&TSelectorToolEditor::StaticClass()});
  RegisterToolTypes({&TExtraLegendTool::StaticClass()});
  RegisterClasses({&TExtraLegendEditor::StaticClass()});
  RegisterToolTypes({&TSeriesBandTool::StaticClass()});
  RegisterClasses({&TSeriesBandToolEdit::StaticClass()});
  RegisterToolTypes({&TPieTool::StaticClass()});
  RegisterClasses({&TPieToolEditor::StaticClass()});
  RegisterToolTypes({&TGanttTool::StaticClass()});
  RegisterClasses({&TGanttToolEditor::StaticClass()});
  RegisterToolTypes({&TGridTransposeTool::StaticClass()});
  RegisterClasses({&TGridTransposeToolEdit::StaticClass()});
  RegisterToolTypes({&TPageNumTool::StaticClass()});
  // The variable receives the address of the static class object and owns nothing. It is null
  // again after UnregisterExtraToolTypes, so code that creates a tool through it has to allow for
  // null. No form is paired with this type; TPageNumTool derives from TAnnotationTool, whose form
  // is in the list below.
  PageNumToolClass = &TPageNumTool::StaticClass();
  // The editor forms of the axis tools, the series tools and the annotation
  // tool of the chart core and series.
  RegisterClasses(
      {&TAxisToolEditor::StaticClass(), &TGridBandToolEdit::StaticClass(), &TAxisArrowToolEditor::StaticClass(),
       &TColorBandToolEditor::StaticClass(), &TColorLineToolEditor::StaticClass(), &TCursorToolEditor::StaticClass(),
       &TNearestToolEdit::StaticClass(), &TDragMarksToolEditor::StaticClass(), &TMarksTipToolEdit::StaticClass(),
       &TChartImageToolEditor::StaticClass(), &TDrawLineEdit::StaticClass(), &TRotateToolEditor::StaticClass(),
       &TSeriesAnimToolEditor::StaticClass(), &TAnnotationToolEdit::StaticClass()});
}

// Undoes the tool registrations in one call instead of unit by unit. The editor forms are left in
// the class registry, because only the tool types are listed here.
void UnregisterExtraToolTypes() {
  // Without a registration in force there is nothing to undo, so a second call neither removes the
  // types nor frees the bitmap again.
  if (!ToolsRegistered) return;
  // Resetting the flag lets a later RegisterExtraToolTypes do its full work again, including
  // setting PageNumToolClass.
  ToolsRegistered = false;
  // Cleared before the types are removed, so the variable does not name a class that has already
  // left the registry.
  PageNumToolClass = nullptr;
  UnregisterToolTypes({&TLegendScrollBar::StaticClass(), &TLightTool::StaticClass(), &TSelectorTool::StaticClass(),
                       &TExtraLegendTool::StaticClass(), &TSeriesBandTool::StaticClass(), &TPieTool::StaticClass(),
                       &TGanttTool::StaticClass(), &TGridTransposeTool::StaticClass(), &TPageNumTool::StaticClass()});
  // The bitmap is shared by the lighting tools and belongs to no single one, so it is freed here,
  // after their type has left the registry.
  FreeLightingBitmap();
}
