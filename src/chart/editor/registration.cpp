// The chart editor library's ordered start-up registrations of series types, bitmaps and editor units.
#include "chart/editor/registration.h"

#include <iterator>

#include "chart/core/utilities.h"
#include "chart/editor/about_box.h"
#include "chart/editor/attribute_editors/axis_increment_dialog.h"
#include "chart/editor/attribute_editors/brush_dialog.h"
#include "chart/editor/attribute_editors/font_editor.h"
#include "chart/editor/attribute_editors/format_editor.h"
#include "chart/editor/attribute_editors/gradient_editor.h"
#include "chart/editor/attribute_editors/legend_symbol_editor.h"
#include "chart/editor/attribute_editors/pen_dialog.h"
#include "chart/editor/attribute_editors/shadow_editor.h"
#include "chart/editor/attribute_editors/shape_editor.h"
#include "chart/editor/chart_actions.h"
#include "chart/editor/chart_editor.h"
#include "chart/editor/commander_bar.h"
#include "chart/editor/common/chart_file.h"
#include "chart/editor/common/chart_grid.h"
#include "chart/editor/common/gallery_panel.h"
#include "chart/editor/common/navigator.h"
#include "chart/editor/editor_components.h"
#include "chart/editor/export_print/bitmap_format.h"
#include "chart/editor/export_print/chart_image.h"
#include "chart/editor/export_print/export_formats.h"
#include "chart/editor/export_print/metafile_format.h"
#include "chart/editor/export_print/print_preview_dialog.h"
#include "chart/editor/function_editors/period_function_editor.h"
#include "chart/editor/gallery/alternate_gallery.h"
#include "chart/editor/gallery/series_gallery.h"
#include "chart/editor/gallery/series_icons.h"
#include "chart/editor/gallery/tools_gallery.h"
#include "chart/editor/pages/axis_page.h"
#include "chart/editor/pages/base_function_editor.h"
#include "chart/editor/pages/base_source_page.h"
#include "chart/editor/pages/function_source_page.h"
#include "chart/editor/pages/general_page.h"
#include "chart/editor/pages/legend_page.h"
#include "chart/editor/pages/paging_page.h"
#include "chart/editor/pages/panel_page.h"
#include "chart/editor/pages/select_list.h"
#include "chart/editor/pages/series_list_box.h"
#include "chart/editor/pages/series_page.h"
#include "chart/editor/pages/titles_page.h"
#include "chart/editor/pages/tools_page.h"
#include "chart/editor/pages/view_3d_page.h"
#include "chart/editor/pages/walls_page.h"
// The element editors of the series, functions and tools.
#include "chart/editor/draw_3d_panel.h"
#include "chart/editor/export_print/export_dialog.h"
#include "chart/editor/function_editors/adx_function_editor.h"
#include "chart/editor/function_editors/average_function_editor.h"
#include "chart/editor/function_editors/bollinger_function_editor.h"
#include "chart/editor/function_editors/cci_function_editor.h"
#include "chart/editor/function_editors/clv_function_editor.h"
#include "chart/editor/function_editors/compress_function_editor.h"
#include "chart/editor/function_editors/custom_function_editor.h"
#include "chart/editor/function_editors/exp_average_function_editor.h"
#include "chart/editor/function_editors/macd_function_editor.h"
#include "chart/editor/function_editors/moving_average_function_editor.h"
#include "chart/editor/function_editors/obv_function_editor.h"
#include "chart/editor/function_editors/pvo_function_editor.h"
#include "chart/editor/function_editors/rms_function_editor.h"
#include "chart/editor/function_editors/smoothing_function_editor.h"
#include "chart/editor/series_editors/area_series_editor.h"
#include "chart/editor/series_editors/bar_series_editor.h"
#include "chart/editor/series_editors/bar_stack_editor.h"
#include "chart/editor/series_editors/candle_series_editor.h"
#include "chart/editor/series_editors/circled_series_editor.h"
#include "chart/editor/series_editors/color_grid_series_editor.h"
#include "chart/editor/series_editors/contour_series_editor.h"
#include "chart/editor/series_editors/fast_line_series_editor.h"
#include "chart/editor/series_editors/grid_3d_series_editor.h"
#include "chart/editor/series_editors/histogram_series_editor.h"
#include "chart/editor/series_editors/line_series_editor.h"
#include "chart/editor/series_editors/map_series_editor.h"
#include "chart/editor/series_editors/pie_series_editor.h"
#include "chart/editor/series_editors/point_3d_series_editor.h"
#include "chart/editor/series_editors/point_figure_series_editor.h"
#include "chart/editor/series_editors/pointer_editor.h"
#include "chart/editor/series_editors/surface_series_editor.h"
#include "chart/editor/series_editors/tower_series_editor.h"
#include "chart/editor/series_editors/triangle_surface_series_editor.h"
#include "chart/editor/series_editors/vector_series_editor.h"
#include "chart/editor/series_editors/volume_series_editor.h"
#include "chart/editor/series_editors/waterfall_series_editor.h"
#include "chart/editor/tool_editors/data_table_tool_editor.h"
#include "chart/editor/tool_editors/drag_point_tool_editor.h"
#include "chart/editor/tool_editors/series_tool_editor.h"
#include "chart/series/financial.h"
#include "chart/series/functions.h"
#include "chart/series/histogram_series.h"
#include "chart/series/line_series.h"
#include "chart/series/map_series.h"
#include "chart/series/point_3d_series.h"
#include "chart/series/spline.h"
#include "chart/series/statistical_functions.h"
#include "chart/series/surface_nearest_tool.h"
#include "chart/series/surface_series.h"
#include "chart/series/tools.h"
#include "chart/series/triangle_surface_series.h"
#include "platform/gfx/resources.h"

namespace {

// The series library's units: every series, function and tool type, so that
// chart files naming them can be read and the galleries can offer them. The
// standard series stay for the whole run.
constexpr TSeriesLibraryUnit kSeriesUnits[] = {
    {"standard series", RegisterStandardSeries, nullptr},
    {"basic functions", RegisterBasicFunctionTypes, UnregisterBasicFunctionTypes},
    {"statistics functions", RegisterStatisticsFunctionTypes, UnregisterStatisticsFunctionTypes},
    {"smoothing function", RegisterSmoothingFunctionType, UnregisterSmoothingFunctionType},
    {"financial", RegisterFinancialTypes, UnregisterFinancialTypes},
    {"histogram series", RegisterHistogramSeriesTypes, UnregisterHistogramSeriesTypes},
    {"3D grid series", RegisterGridSeriesTypes, UnregisterGridSeriesTypes},
    {"3D point series", RegisterPoint3DSeriesTypes, UnregisterPoint3DSeriesTypes},
    {"triangle surface", RegisterTriSurfaceSeriesTypes, UnregisterTriSurfaceSeriesTypes},
    {"map series", RegisterMapSeriesType, UnregisterMapSeriesType},
    {"tools", RegisterChartToolClasses, UnregisterChartToolClasses},
    {"surface nearest tool", RegisterSurfaceToolType, UnregisterSurfaceToolType},
};

// Switches the chart editor library on and off by walking two constant tables of named units. The
// outer table lists the editor's units, and its first row stands for the whole inner table of
// series, function and tool types. Registration goes from top to bottom and removal from bottom to
// top, skipping rows that have nothing to undo. A single flag makes repeated calls harmless and
// ties removal to an earlier registration. The order of the outer table is checked while
// compiling, and both tables can be read from outside without registering anything.
void RegisterSeriesLibrary() {
  for (const TSeriesLibraryUnit& u : kSeriesUnits) u.Register();
}

// At exit each unit takes its types back out, the last registered first.
void UnregisterSeriesLibrary() {
  // Walks backwards so that a unit goes before the ones registered ahead of it: first "surface
  // nearest tool", then "tools", and so on up to "basic functions". The null test skips "standard
  // series", which has no removal step. Register is called without such a test, so every row must
  // supply one.
  for (auto it = std::rbegin(kSeriesUnits); it != std::rend(kSeriesUnits); ++it)
    if (it->Unregister) it->Unregister();
}

// The program's bitmap resources, which the chart library loads by name
// (brush patterns, arrows, navigator glyphs).
void RegisterProgramBitmaps() {
  // Adds a loader that captures nothing, so it depends on no object that could go away before it
  // is called. Its answer tells the caller whether the name was found.
  RegisterBitmapResources([](const std::string& name, TBitmap* bitmap) {
    // The loaded bitmap belongs to this call and is freed when the lambda returns, on either path.
    std::unique_ptr<TBitmap> found = LoadResourceBitmap(name);
    // The caller's bitmap is left untouched, and false lets the next loader try. This is how a
    // series type without a bitmap in the program still gets its painted icon from the "series
    // type icons" unit.
    if (!found) return false;
    // The picture is assigned into the caller's bitmap rather than handed over as a pointer,
    // because the loaded one is gone after the return.
    bitmap->Assign(found.get());
    return true;
  });
}

// Each new unit adds its row. Its place matters only where a row names the
// unit before it in After.
constexpr TEditorUnit kUnits[] = {
    {"series library", RegisterSeriesLibrary, UnregisterSeriesLibrary},
    {"program bitmaps", RegisterProgramBitmaps, nullptr},
    // The loaders are asked in order: a bitmap the program holds wins over a painted icon.
    {"series type icons", RegisterSeriesTypeIcons, nullptr, "program bitmaps"},
    {"GrafPenDlg", RegisterPenDialogClasses, nullptr},
    {"GrafBrushDlg", RegisterBrushDialogClasses, nullptr},
    {"GrafEdiGrad", RegisterGradientEditorClasses, nullptr},
    {"GrafShadowEditor", RegisterShadowEditorClasses, nullptr},
    {"GrafEdiFont", RegisterFontEditorClasses, nullptr},
    {"GrafSymbolEditor", RegisterSymbolEditorClasses, nullptr},
    {"GrafCustomShapeEditor", RegisterShapeEditorClasses, nullptr},
    {"GrafFormatting", RegisterFormatEditorClasses, nullptr},
    {"GrafAxisIncr", RegisterAxisIncrementClasses, nullptr},
    {"GrafSelectList", RegisterSelectListClasses, nullptr},
    {"GrafSourceEdit", RegisterSourceEditorClasses, nullptr},
    {"GrafBaseFuncEdit", RegisterBaseFunctionEditorClasses, nullptr},
    {"GrafEdiPeri", RegisterPeriodFunctionEditorClasses, nullptr},
    {"GrafFuncEdit", RegisterFunctionPageClasses, nullptr},
    {"GrafGalleryPanel", RegisterGalleryPanelClasses, nullptr},
    {"GrafNavigator", RegisterNavigatorClasses, nullptr},
    {"GrafEdiGene", RegisterGeneralPageClasses, nullptr},
    {"GrafGally", RegisterGalleryDialogClasses, UnregisterGalleryDialogClasses},
    {"GrafGalleryAlternate", RegisterAlternateGalleryClasses, nullptr},
    {"GrafStore", RegisterChartFileClasses, UnregisterChartFileClasses},
    {"GrafExport", RegisterGrafExportUnit, UnregisterGrafExportUnit},
    {"GrafEmfOptions", RegisterMetafileExportFormat, UnregisterMetafileExportFormat},
    // The export dialog lists the picture formats in the order they came.
    {"GrafBmpOptions", RegisterBitmapExportFormat, UnregisterBitmapExportFormat, "GrafEmfOptions"},
    {"GrExport", RegisterExportDialogClasses, nullptr},
    {"GrafAbout", RegisterGrafAboutUnit, nullptr},
    // The data grid, the series list box and the pages built on them.
    {"GrafEdiSeri", RegisterSeriesPageClasses, nullptr},
    {"GrafToolsGallery", RegisterToolsGalleryClasses, nullptr},
    {"GrafEditTools", RegisterToolsPageClasses, nullptr},
    {"GrafChartGrid", RegisterChartGridClasses, nullptr},
    {"GrafLisB", RegisterSeriesListBoxClasses, nullptr},
    // The chart-wide pages of the editor window.
    {"GrafEdiAxis", RegisterAxisPageClasses, nullptr},
    {"GrafEdiLege", RegisterLegendPageClasses, nullptr},
    {"GrafEdi3D", Register3DPageClasses, nullptr},
    {"GrafEdiPage", RegisterPagingPageClasses, nullptr},
    {"GrafEdiWall", RegisterWallPageClasses, nullptr},
    {"GrafEdiTitl", RegisterTitlePageClasses, nullptr},
    {"GrafEdiPane", RegisterPanelPageClasses, nullptr},
    // The element editors: series pointer, standard, 3D grid, contour,
    // series-tool, data-table, function, financial and map series editors.
    {"GrafPoEdi", RegisterPointerEditorClasses, nullptr},
    {"GrafFLineEdi", RegisterFastLineEditorClasses, nullptr},
    {"GrafCustEdit", RegisterCustomSeriesEditorClasses, nullptr},
    {"GrafAreaEdit", RegisterAreaSeriesEditorClasses, nullptr},
    {"GrafBarEdit", RegisterBarSeriesEditorClasses, nullptr},
    {"GrafStackBarEdit", RegisterStackBarEditorClasses, nullptr},
    {"GrafPieEdit", RegisterPieSeriesEditorClasses, nullptr},
    {"GrafCircledEdit", RegisterCircledEditorClasses, nullptr},
    {"GrafGriEd", RegisterGrid3DEditorClasses, nullptr},
    {"GrafVectorEdit", RegisterVectorEditorClasses, nullptr},
    {"GrafTowerEdit", RegisterTowerEditorClasses, nullptr},
    {"GrafSurfEdit", RegisterSurfaceEditorClasses, nullptr},
    {"GrafWaterFallEdit", RegisterWaterFallEditorClasses, nullptr},
    {"GrafColorGridEditor", RegisterColorGridEditorClasses, nullptr},
    {"GrafTriSurfEdit", RegisterTriSurfaceEditorClasses, nullptr},
    {"GrafPo3DEdit", RegisterPoint3DEditorClasses, nullptr},
    {"GrafContourEdit", RegisterContourEditorClasses, nullptr},
    {"GrafToolSeriesEdit", RegisterSeriesToolEditorClasses, nullptr},
    {"GrafDragPoint", RegisterDragPointEditorClasses, nullptr},
    {"GrafDataTableEditor", RegisterDataTableEditorClasses, nullptr},
    {"GrafDraw3D", RegisterDraw3DClasses, nullptr},
    {"GrafAvgFuncEditor", RegisterAverageFuncEditorClasses, nullptr},
    {"GrafCustomFuncEditor", RegisterCustomFunctionEditorClasses, nullptr},
    {"GrafExpAveFuncEdit", RegisterExpAveFuncEditorClasses, nullptr},
    {"GrafRMSFuncEdit", RegisterRMSFuncEditorClasses, nullptr},
    {"GrafBollingerEditor", RegisterBollingerFuncEditorClasses, nullptr},
    {"GrafMACDFuncEdit", RegisterMACDFuncEditorClasses, nullptr},
    {"GrafSmoothFuncEdit", RegisterSmoothFuncEditorClasses, nullptr},
    {"GrafMovAveFuncEdit", RegisterMovAveFuncEditorClasses, nullptr},
    {"GrafADXFuncEditor", RegisterADXFuncEditorClasses, nullptr},
    {"GrafPVOFunction", RegisterPVOFuncEditorClasses, nullptr},
    {"GrafCCIFunction", RegisterCCIFuncEditorClasses, nullptr},
    {"GrafOBVFunction", RegisterOBVFuncEditorClasses, nullptr},
    {"GrafCLVFunction", RegisterCLVFuncEditorClasses, nullptr},
    {"GrafCompressOHLC", RegisterCompressFuncEditorClasses, nullptr},
    {"GrafCandlEdi", RegisterCandleEditorClasses, nullptr},
    {"GrafVolEd", RegisterVolumeEditorClasses, nullptr},
    {"GrafHistoEdit", RegisterHistogramEditorClasses, nullptr},
    {"GrafPointFigure", RegisterPointFigureEditorClasses, nullptr},
    {"GrafMapSeriesEdit", RegisterMapSeriesEditorClasses, nullptr},
    // The editor window, its doors, the commander, print preview, the chart picture and the actions.
    {"GrafEditCha", RegisterChartEditorWindowClasses, nullptr},
    {"GrafEdit", RegisterChartEditorComponentClasses, nullptr},
    {"GrafComma", RegisterCommanderClasses, nullptr},
    {"GrafPrevi", RegisterPrintPreviewClasses, nullptr},
    {"GrafEditPro", RegisterChartImageClasses, UnregisterChartImageClasses},
    {"GrafChartActions", RegisterChartActionClasses, nullptr},
};

// Turns a wrong row order into a compile error instead of a fault at start-up. Two rows name a
// predecessor: "series type icons" must follow "program bitmaps", and "GrafBmpOptions" must follow
// "GrafEmfOptions". Moving either above the unit it names stops the build, as does using a name
// twice. An order that matters but is not written in a row's After goes unnoticed, so a new
// dependency has to be entered there. The series table is not covered by this check.
static_assert(FirstUnitOutOfOrder(kUnits) < 0, "a unit's row repeats a name or comes before the unit it names");

// True from the start of registration until removal begins. It is a plain bool without locking, so
// registering and removing are meant to happen on one thread.
bool Registered = false;

}  // namespace

// Has to run before anything looks up the editor's classes, series types or export formats.
// Further calls do nothing until UnregisterChartEditorUnits has run.
void RegisterChartEditorUnits() {
  if (Registered) return;
  // Set before the loop, so that a unit whose own registration leads back here returns at once
  // instead of starting the table a second time.
  Registered = true;
  // Goes strictly in table order. The series types therefore exist before the editors that deal
  // with them, and the metafile format enters the export list ahead of the bitmap format.
  for (const TEditorUnit& u : kUnits) u.Register();
}

// Undoes the registration at exit. A call without an earlier registration, or a second call in a
// row, does nothing.
void UnregisterChartEditorUnits() {
  if (!Registered) return;
  // Cleared before the units are taken out, so a nested call ends at the test above and a later
  // registration can start afresh.
  Registered = false;
  // The reverse order takes out "GrafEditPro" first, then the two picture formats, "GrafExport",
  // "GrafStore" and "GrafGally", and the series library last, so the types outlive the units
  // registered after them. Rows with a null removal step are skipped and what they registered
  // stays. If the units are registered again later, the Register step of those rows runs a second
  // time, which a new row without a removal step has to allow for.
  for (auto it = std::rbegin(kUnits); it != std::rend(kUnits); ++it)
    if (it->Unregister) it->Unregister();
}

// Gives a view of the table itself, without a copy. The table is a constant that lives for the
// whole run, so the view stays valid, and it can be read before registration and after removal
// alike.
std::span<const TEditorUnit> ChartEditorUnits() { return kUnits; }

// The rows behind the single "series library" entry of the editor's table, in the order they
// register. As above, the view needs no freeing and does not tell whether the units are registered
// at the moment.
std::span<const TSeriesLibraryUnit> SeriesLibraryUnits() { return kSeriesUnits; }

// Lists the names in table order, beginning with "series library", "program bitmaps" and "series
// type icons". The names come from the table and not from what is registered, so the result is the
// same at any time. The inner units, such as "map series", are not among them.
std::vector<std::string> ChartEditorUnitNames() {
  std::vector<std::string> names;
  // Each name is turned into a string of its own, so the caller may change or keep the list
  // without touching the table.
  for (const TEditorUnit& u : kUnits) names.emplace_back(u.Name);
  return names;
}
