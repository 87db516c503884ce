# The engine's calculated pattern and one least-squares cycle.
if(TARGET zv_zudezez_core)
  zv_add_bench(bench_engine ${CMAKE_CURRENT_LIST_DIR}/bench_engine.cpp DEPS zv_zudezez_core)
  # The real files lie beside the project's root.
  target_compile_definitions(bench_engine PRIVATE ZELVORA_SOURCE_ROOT="${PROJECT_SOURCE_DIR}")
  # OpenBLAS's dsyrk, where Debian's libopenblas-dev is installed: the
  # baseline of the normal equations' kernel (nothing else links it).
  find_package(PkgConfig QUIET)
  if(PKG_CONFIG_FOUND)
    pkg_check_modules(OPENBLAS QUIET IMPORTED_TARGET openblas)
  endif()
  if(OPENBLAS_FOUND)
    target_link_libraries(bench_engine PRIVATE PkgConfig::OPENBLAS)
    target_compile_definitions(bench_engine PRIVATE ZV_HAVE_OPENBLAS)
  endif()
endif()
