# The program's start, close and Quick Start against the engine's cycles for
# the same example, in the same run; its peak memory at start against a
# minimal Qt Widgets program's.
if(TARGET zv_zudezez_core AND TARGET zv_app)
  zv_add_bench(bench_program ${CMAKE_CURRENT_LIST_DIR}/bench_program.cpp
    DEPS zv_app zv_guitestsupport zv_testsupport)
  target_link_libraries(bench_program PRIVATE zv_testhelpers)
  target_compile_definitions(bench_program PRIVATE ZELVORA_EXAMPLES="${PROJECT_SOURCE_DIR}/examples/")
  add_dependencies(bench_program zudezez zelvora bench_minimal_widgets)
  # The baseline of the program's peak memory at start.
  find_package(Qt6 REQUIRED COMPONENTS Widgets)
  add_executable(bench_minimal_widgets ${CMAKE_CURRENT_LIST_DIR}/minimal_widgets.cpp)
  target_link_libraries(bench_minimal_widgets PRIVATE Qt6::Widgets)
endif()
