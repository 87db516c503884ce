# The refinement's pattern plot window replotting a pattern after each cycle
# and after other points, against repainting the pattern it shows.
if(TARGET zv_app)
  zv_add_bench(bench_patternplot ${CMAKE_CURRENT_LIST_DIR}/bench_patternplot.cpp
    DEPS zv_app zv_guitestsupport zv_testsupport)
  target_link_libraries(bench_patternplot PRIVATE zv_testhelpers)
endif()
