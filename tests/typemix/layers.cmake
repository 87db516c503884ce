# The layers: a file sees only the headers of the targets it links
# (zv_public_headers), so a lower layer that includes a higher one's header
# does not compile. Each row: a target, a header of a layer it does not
# link (refused: "No such file"), a header of one it does (found); the
# compiler is run with the include roots of the target's compile command.
set(_zv_layer_rows
  # The run-time layer stands below the drawing and window layers.
  "zv_rtl platform/gfx/graphics.h platform/dialogs.h"
  "zv_gfx platform/ui/controls/controls.h platform/rtl/datetime.h"
  # The model is read by the engine binding and the windows, never the other way.
  "zv_model refinement/refine.h model/filekinds.h"
  "zv_model platform/ui/controls/controls.h spacegroup_api.h"
  # A library binds only the entry points it names.
  "zv_model zudezez_api.h spacegroup_api.h"
  "zv_refinement app/main/mainwindow.h zudezez_api.h"
  "zv_basic model/crystal.h basic/errors.h"
  # The host functions' interface is their target's alone: the program's other units write none.
  "zv_app basic/host_interface.h basic/interpreter.h"
  # The chart library's parts build one on another.
  "zv_chartcore chart/series/bar_series.h platform/ui/controls/controls.h"
  "zv_chartseries chart/editor/chart_editor.h chart/core/canvas.h"
  # Two libraries of one folder tree, or of one folder.
  "zv_gridsupport grid/plusgrid.h grid/support/base_grid.h"
  "zv_wufiles webupdate/net_update.h webupdate/updater.h"
  "zv_toolbar app/main/mainwindow.h platform/ui/controls/controls.h"
  # The engine's core reads the model, not the windows.
  "zv_zudezez_core platform/ui/controls/controls.h model/crystal.h"
  # A test program sees the test libraries it links and the shared helpers.
  "test_model support/gui/guitest.h support/testlocale.h")
set(_zv_layers)
foreach(_row IN LISTS _zv_layer_rows)
  separate_arguments(_row)
  list(GET _row 0 _target)
  if(TARGET ${_target})
    list(JOIN _row "|" _row)
    list(APPEND _zv_layers ${_row})
  endif()
endforeach()
list(JOIN _zv_layers "!" _zv_layers)
add_test(NAME include_layers
         COMMAND ${CMAKE_COMMAND} -DCXX=${CMAKE_CXX_COMPILER} -DCOMMANDS=${CMAKE_BINARY_DIR}/compile_commands.json
                 -DFOLDER=${CMAKE_CURRENT_BINARY_DIR}/include-layers "-DROWS=${_zv_layers}"
                 -P ${PROJECT_SOURCE_DIR}/cmake/CheckIncludeLayers.cmake)
