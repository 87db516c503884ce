# Build settings shared by every target, and small helpers for the subsystem folders.

option(ZELVORA_PCH "Precompile the standard, test and Qt headers most units include" ON)
# Batches of units compiled as one: the headers of a folder are read and their
# templates and inline functions made once per batch instead of once per unit,
# which more than halves a build from scratch. By default a target's units are
# one batch (0): a chart editor in batches of eight costs nearly twice the
# compiler time of one batch. Turn batching off, or make batches small, for
# quick rebuilds of one file.
option(ZELVORA_UNITY "Compile each target's units in batches" ON)
set(ZELVORA_UNITY_BATCH 0 CACHE STRING "Units per batch in a batched build (0: a target's units are one batch)")
if(ZELVORA_UNITY)
  set(CMAKE_UNITY_BUILD ON)
  set(CMAKE_UNITY_BUILD_BATCH_SIZE ${ZELVORA_UNITY_BATCH})
endif()

find_program(ZELVORA_CCACHE ccache)
if(ZELVORA_CCACHE)
  # Paths are made relative to the checkout so a clone in another folder hits
  # the cache. With precompiled headers ccache must be told that the
  # header's macros and time stamps may differ from a plain preprocessing
  # (and gcc must name the header in its preprocessed output).
  set(_zv_launcher ${CMAKE_COMMAND} -E env CCACHE_BASEDIR=${CMAKE_SOURCE_DIR} CCACHE_NOHASHDIR=1
      CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime ${ZELVORA_CCACHE})
  if(ZELVORA_PCH AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-fpch-preprocess>)
  endif()
  set(CMAKE_C_COMPILER_LAUNCHER ${_zv_launcher})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${_zv_launcher})
endif()

# lld links the large test programs about four times as fast as ld.bfd.
find_program(ZELVORA_LLD ld.lld)
if(ZELVORA_LLD)
  add_link_options(-fuse-ld=lld)
endif()

add_compile_options(-Wall -Wextra)
# scripts/test, and so CI, builds with this on: a new warning fails the build.
option(ZELVORA_WERROR "Treat compiler warnings as errors" OFF)
if(ZELVORA_WERROR)
  add_compile_options(-Werror)
endif()
# Conversions the compiler reports in the program's own folders (src/, app/,
# engine/; the tests, benchmarks and fuzzers keep -Wall -Wextra alone), by the
# folder of each target's CMakeLists; the longest folder listed decides.
# -Wconversion includes -Wfloat-conversion: a real value stored as a pixel or
# a count is written as a cast or a rounding that says which. -Wsign-conversion
# adds the mixes of signed and unsigned whole numbers (an index kept as int
# used as a size_t). Every folder builds with both; the table lets a folder
# brought in later start at a lower level.
# Applied by zv_conversion_warnings() once all targets exist.
set(ZV_CONVERSION_WARNINGS
  "src=-Wconversion -Wsign-conversion"
  "app=-Wconversion -Wsign-conversion"
  "engine=-Wconversion -Wsign-conversion")
# Before the precompiled headers are made: a header built without the
# sanitizer flags does not serve units built with them.
if(ZELVORA_ASAN)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  # The instrumentation makes GCC see uninitialised reads in the standard
  # library's own std::regex that the plain build, which keeps the warning,
  # does not see.
  add_compile_options(-Wno-maybe-uninitialized)
  add_link_options(-fsanitize=address,undefined)
endif()
if(ZELVORA_PCH)
  # A header that stops fitting (other flags) is reported, not silently parsed again.
  add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Winvalid-pch>)
endif()

# The standard headers most units include, precompiled once for the static
# libraries (position-independent code) and once, with GoogleTest, for the
# test programs (position-independent executables): a header made with one
# of those settings does not serve the other.
set(ZV_PCH_STD <algorithm> <any> <array> <cmath> <cstdint> <cstdio> <cstdlib> <cstring> <functional> <map> <memory>
    <optional> <set> <span> <string> <string_view> <utility> <vector>)
if(ZELVORA_PCH)
  add_library(zv_pch_lib STATIC ${CMAKE_CURRENT_LIST_DIR}/pch/host.cpp)
  target_precompile_headers(zv_pch_lib PRIVATE ${ZV_PCH_STD})
endif()

# A test program's own units are optimised less (-O1 compiles them about a
# quarter faster); the libraries and the program they test keep -O2. The
# test programs' precompiled header is made with the same level.
function(zv_test_optimisation target)
  if(CMAKE_BUILD_TYPE STREQUAL "Release")
    target_compile_options(${target} PRIVATE -O1)
  endif()
endfunction()

# The test programs' header, made on first use (GoogleTest is found after this file).
function(zv_pch_test_host)
  if(NOT ZELVORA_PCH OR TARGET zv_pch_test)
    return()
  endif()
  add_executable(zv_pch_test ${PROJECT_SOURCE_DIR}/cmake/pch/host.cpp)
  zv_test_optimisation(zv_pch_test)
  target_link_libraries(zv_pch_test PRIVATE GTest::gtest GTest::gmock)
  target_compile_definitions(zv_pch_test PRIVATE ZELVORA_TEST_LOCPATH="${ZELVORA_TEST_LOCPATH}")
  target_precompile_headers(zv_pch_test PRIVATE ${ZV_PCH_STD} <gtest/gtest.h> <gmock/gmock.h>)
endfunction()

# zv_own_pch(<target> [headers...])
# A header of the target's own, for targets whose flags differ from the shared
# one's (Qt's headers in the platform libraries, hidden visibility).
# A target compiled as one batch reads those headers once anyway: a header
# of its own would only add the making and loading of it.
function(zv_own_pch target)
  if(NOT ZELVORA_PCH OR (ZELVORA_UNITY AND ZELVORA_UNITY_BATCH EQUAL 0))
    return()
  endif()
  target_precompile_headers(${target} PRIVATE ${ZV_PCH_STD} ${ARGN})
endfunction()

# The include roots of the targets (zv_public_headers), made anew at each
# configure so that a header moved or removed leaves no link behind.
set(ZV_HEADER_VIEWS ${CMAKE_BINARY_DIR}/include)
file(REMOVE_RECURSE ${ZV_HEADER_VIEWS})

# zv_public_headers(<target> <base> <headers...>)
# The headers <target> gives the files that link it: each is linked at its
# path below <base> ("model/crystal.h" below src/) into a folder of the
# target's own, its include root. No target has the source folders on its
# include path, so a file sees only the headers of the targets it links,
# directly or through them: an include across the layers (the model reaching
# up into the engine binding that reads it) fails to compile with "No such
# file" (the include_layers test shows it). Called again, it adds headers.
function(zv_public_headers target base)
  set(_view ${ZV_HEADER_VIEWS}/${target})
  foreach(_header IN LISTS ARGN)
    cmake_path(ABSOLUTE_PATH _header BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} NORMALIZE)
    cmake_path(RELATIVE_PATH _header BASE_DIRECTORY ${base} OUTPUT_VARIABLE _rel)
    cmake_path(GET _rel PARENT_PATH _folder)
    file(MAKE_DIRECTORY ${_view}/${_folder})
    file(CREATE_LINK ${_header} ${_view}/${_rel} SYMBOLIC)
  endforeach()
  file(MAKE_DIRECTORY ${_view})
  get_target_property(_roots ${target} INTERFACE_INCLUDE_DIRECTORIES)
  if(NOT _view IN_LIST _roots)
    get_target_property(_type ${target} TYPE)
    if(_type STREQUAL "INTERFACE_LIBRARY")
      target_include_directories(${target} INTERFACE ${_view})
    else()
      target_include_directories(${target} PUBLIC ${_view})
    endif()
  endif()
endfunction()

# zv_headers_of(<out> <sources...>)
# The headers beside the sources with their names (a.cpp: a.h).
function(zv_headers_of out)
  set(_headers)
  foreach(_source IN LISTS ARGN)
    cmake_path(ABSOLUTE_PATH _source BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} NORMALIZE)
    cmake_path(REPLACE_EXTENSION _source LAST_ONLY .h OUTPUT_VARIABLE _header)
    if(EXISTS ${_header})
      list(APPEND _headers ${_header})
    endif()
  endforeach()
  set(${out} ${_headers} PARENT_SCOPE)
endfunction()

# zv_add_library(<target> <folder> [RECURSIVE] [DEPS <targets...>] [PCH <headers...>]
#                [EXCEPT <sources...>] [OWN <headers...>])
# A static library of every .cpp in <folder> (with RECURSIVE, of its subfolders
# too), giving the headers there to the files that link it (zv_public_headers,
# by their paths below src/). It reuses the shared precompiled header, or
# makes its own of the standard headers and the PCH headers. EXCEPT leaves
# sources (below <folder>) to a target of their own; OWN keeps headers from
# the files that link it, for a target that gives them where they belong.
function(zv_add_library target folder)
  cmake_parse_arguments(ARG "RECURSIVE" "" "DEPS;PCH;EXCEPT;OWN" ${ARGN})
  if(ARG_RECURSIVE)
    file(GLOB_RECURSE _sources CONFIGURE_DEPENDS ${folder}/*.cpp)
    file(GLOB_RECURSE _headers CONFIGURE_DEPENDS ${folder}/*.h)
  else()
    file(GLOB _sources CONFIGURE_DEPENDS ${folder}/*.cpp)
    file(GLOB _headers CONFIGURE_DEPENDS ${folder}/*.h)
  endif()
  foreach(_left IN LISTS ARG_EXCEPT)
    list(REMOVE_ITEM _sources ${folder}/${_left})
  endforeach()
  foreach(_kept IN LISTS ARG_OWN)
    list(REMOVE_ITEM _headers ${folder}/${_kept})
  endforeach()
  add_library(${target} STATIC ${_sources})
  zv_public_headers(${target} ${PROJECT_SOURCE_DIR}/src ${_headers})
  if(ARG_PCH)
    zv_own_pch(${target} ${ARG_PCH})
  elseif(ZELVORA_PCH)
    target_precompile_headers(${target} REUSE_FROM zv_pch_lib)
  endif()
  if(ARG_DEPS)
    target_link_libraries(${target} PUBLIC ${ARG_DEPS})
  endif()
endfunction()

# zv_add_gtest(<target> <folder> [DEPS <targets...>] [MAIN <target>] [HELD_KEYS <gtest filter>] [SHARDS <n>])
# One test program of every .cpp in <folder>, registered with CTest as one test.
# SHARDS registers it as n tests instead, <target>_1of<n> to <target>_<n>of<n>,
# each running every n-th of its tests (GoogleTest's sharding), so that a long
# program runs in parts side by side; a new test lands in one of them by
# itself. MAIN replaces the default test main (GUI tests bring their own).
# It sees the headers of the targets it links and the helpers the test
# programs share (zv_testhelpers); its own are found beside its files.
# HELD_KEYS registers <target>_heldkeys too (with SHARDS in as many parts,
# <target>_heldkeys_1of<n> ...): the tests it names run on a virtual display
# under openbox (tests/scripts/with_window_manager.py), their question tables
# holding keys down through the X server. Their close chord rows run again
# under each manager of ZELVORA_CHORD_MANAGERS, as <target>_chord_<manager>
# (in parts likewise), with ZELVORA_HELD_KEYS=chord: the tables hold only the
# chord there.
# Each test program gets its own configuration and temporary folders, and
# each run of it folders of its own below them (zv_runfolders), so parallel
# runs never share settings; it finds the build's decimal-comma
# locale (zv_testlocale) through LOCPATH and sees only the fonts of
# scripts/packages.txt (tests/support/fonts.conf.in) through FONTCONFIG_FILE.
function(zv_add_gtest target folder)
  cmake_parse_arguments(ARG "" "MAIN;HELD_KEYS;SHARDS" "DEPS;LAUNCHER" ${ARGN})
  if(NOT ARG_MAIN)
    set(ARG_MAIN zv_testmain)
  endif()
  file(GLOB _sources CONFIGURE_DEPENDS ${folder}/*.cpp)
  add_executable(${target} ${_sources})
  zv_test_optimisation(${target})
  if(ZELVORA_PCH)
    zv_pch_test_host()
    target_precompile_headers(${target} REUSE_FROM zv_pch_test)
  endif()
  target_link_libraries(${target} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock ${ARG_MAIN} zv_runfolders zv_testhelpers)
  target_compile_definitions(${target} PRIVATE ZELVORA_TEST_LOCPATH="${ZELVORA_TEST_LOCPATH}")
  add_dependencies(${target} zv_testlocale)
  set(_home ${CMAKE_BINARY_DIR}/test-home/${target})
  # Every folder of the user's own a test may write (the program's data
  # files, Qt's dialog settings) is the test's: no test writes into the
  # user's home, and parallel tests never share a database file.
  set(_env "ZELVORA_CONFIG_HOME=${_home}/config;XDG_CONFIG_HOME=${_home}/xdg-config;XDG_DATA_HOME=${_home}/data;XDG_STATE_HOME=${_home}/state;XDG_CACHE_HOME=${_home}/cache;TMPDIR=${_home}/tmp;QT_QPA_PLATFORM=offscreen;ZELVORA_SOURCE_DIR=${PROJECT_SOURCE_DIR};ZELVORA_CHECK_PYTHON=${ZELVORA_CHECK_PYTHON};LOCPATH=${ZELVORA_TEST_LOCPATH};FONTCONFIG_FILE=${ZELVORA_TEST_FONTCONFIG}")
  if(ZELVORA_ASAN)
    # The leak check of this compiler's sanitizer runtime can crash while it
    # walks the dynamic thread-local blocks it tracked through __tls_get_addr
    # (glibc 2.36; whether it does depends on the memory layout). Without that
    # tracking those blocks are not scanned: a pointer kept only there would
    # show as a leak, never hide one. Any one allocation above 1 GB is a fault
    # (no size a file holds may make the program allocate by it; the largest
    # picture the drawing layer makes is 128 MB).
    list(APPEND _env "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/support/lsan.supp"
         "ASAN_OPTIONS=intercept_tls_get_addr=0:max_allocation_size_mb=1024")
  endif()
  if(ARG_SHARDS)
    math(EXPR _last "${ARG_SHARDS} - 1")
    foreach(_shard RANGE ${_last})
      math(EXPR _part "${_shard} + 1")
      set(_name ${target}_${_part}of${ARG_SHARDS})
      add_test(NAME ${_name} COMMAND ${ARG_LAUNCHER} $<TARGET_FILE:${target}> WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
      set_tests_properties(${_name} PROPERTIES ENVIRONMENT
                           "${_env};GTEST_TOTAL_SHARDS=${ARG_SHARDS};GTEST_SHARD_INDEX=${_shard}")
    endforeach()
  else()
    add_test(NAME ${target} COMMAND ${ARG_LAUNCHER} $<TARGET_FILE:${target}> WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
    set_tests_properties(${target} PROPERTIES ENVIRONMENT "${_env}")
  endif()
  # The tests HELD_KEYS names (a gtest filter) again on a display of their own
  # under a window manager, where the keys are held down through the X server;
  # in as many parts as the program, each on a display of its own.
  if(ARG_HELD_KEYS)
      set(_count 1)
    if(ARG_SHARDS)
      set(_count ${ARG_SHARDS})
    endif()
    math(EXPR _last "${_count} - 1")
    foreach(_shard RANGE ${_last})
      set(_name ${target}_heldkeys)
      set(_held_env "${_env}")
      if(ARG_SHARDS)
        math(EXPR _part "${_shard} + 1")
        set(_name ${_name}_${_part}of${ARG_SHARDS})
        set(_held_env "${_env};GTEST_TOTAL_SHARDS=${ARG_SHARDS};GTEST_SHARD_INDEX=${_shard}")
      endif()
      add_test(NAME ${_name}
               COMMAND ${ZELVORA_CHECK_PYTHON} ${PROJECT_SOURCE_DIR}/tests/scripts/with_window_manager.py
                       $<TARGET_FILE:${target}> --gtest_filter=${ARG_HELD_KEYS}
               WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
      set_tests_properties(${_name} PROPERTIES ENVIRONMENT "${_held_env}" SKIP_RETURN_CODE 77)
      foreach(_manager IN LISTS ZELVORA_CHORD_MANAGERS)
        string(REPLACE "_heldkeys" "_chord_${_manager}" _chord ${_name})
        add_test(NAME ${_chord}
                 COMMAND ${ZELVORA_CHECK_PYTHON} ${PROJECT_SOURCE_DIR}/tests/scripts/with_window_manager.py
                         --manager ${_manager} $<TARGET_FILE:${target}> --gtest_filter=${ARG_HELD_KEYS}
                 WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
        set_tests_properties(${_chord} PROPERTIES ENVIRONMENT "${_held_env};ZELVORA_HELD_KEYS=chord"
                             SKIP_RETURN_CODE 77)
      endforeach()
    endforeach()
  endif()
  file(MAKE_DIRECTORY ${_home}/config ${_home}/xdg-config ${_home}/data ${_home}/state ${_home}/cache ${_home}/tmp)
endfunction()

# zv_add_bench(<target> <sources...> DEPS <targets...>)
# A Google Benchmark program; built with the tree, run by hand.
function(zv_add_bench target)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  add_executable(${target} ${ARG_UNPARSED_ARGUMENTS})
  target_link_libraries(${target} PRIVATE ${ARG_DEPS} benchmark::benchmark benchmark::benchmark_main)
endfunction()

# zv_unity_solo()
# Units listed in cmake/unity-solo.txt compile on their own: their file-local
# names clash with another unit's in a batch; a line ending in "/" names a
# folder whose units all do. Called once all targets exist.
function(zv_unity_solo)
  if(NOT ZELVORA_UNITY)
    return()
  endif()
  file(STRINGS ${PROJECT_SOURCE_DIR}/cmake/unity-solo.txt _lines)
  set(_solo)
  set(_solo_dirs)
  foreach(_line IN LISTS _lines)
    string(STRIP "${_line}" _line)
    if(_line MATCHES "/$")
      list(APPEND _solo_dirs ${PROJECT_SOURCE_DIR}/${_line})
    elseif(_line AND NOT _line MATCHES "^#")
      list(APPEND _solo ${PROJECT_SOURCE_DIR}/${_line})
    endif()
  endforeach()
  zv_compiled_targets(_targets)
  foreach(_t IN LISTS _targets)
    get_target_property(_dir ${_t} SOURCE_DIR)
    get_target_property(_srcs ${_t} SOURCES)
    foreach(_s IN LISTS _srcs)
      cmake_path(ABSOLUTE_PATH _s BASE_DIRECTORY ${_dir} NORMALIZE OUTPUT_VARIABLE _abs)
      cmake_path(GET _abs PARENT_PATH _parent)
      if(_abs IN_LIST _solo OR "${_parent}/" IN_LIST _solo_dirs)
        set_source_files_properties(${_abs} TARGET_DIRECTORY ${_t} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
      endif()
    endforeach()
  endforeach()
endfunction()

# zv_conversion_warnings()
# Gives every target of the program's folders the conversion warnings its
# folder has reached (ZV_CONVERSION_WARNINGS). Called once all targets exist.
function(zv_conversion_warnings)
  zv_compiled_targets(_targets)
  foreach(_t IN LISTS _targets)
    get_target_property(_dir ${_t} SOURCE_DIR)
    cmake_path(RELATIVE_PATH _dir BASE_DIRECTORY ${PROJECT_SOURCE_DIR})
    set(_best "")
    set(_flags "")
    foreach(_entry IN LISTS ZV_CONVERSION_WARNINGS)
      string(FIND "${_entry}" "=" _eq)
      string(SUBSTRING "${_entry}" 0 ${_eq} _folder)
      math(EXPR _eq "${_eq} + 1")
      string(SUBSTRING "${_entry}" ${_eq} -1 _level)
      string(LENGTH "${_folder}" _len)
      string(LENGTH "${_best}" _best_len)
      if((_dir STREQUAL _folder OR _dir MATCHES "^${_folder}/") AND _len GREATER_EQUAL _best_len)
        set(_best ${_folder})
        separate_arguments(_flags UNIX_COMMAND "${_level}")
      endif()
    endforeach()
    if(_flags)
      target_compile_options(${_t} PRIVATE ${_flags})
    endif()
  endforeach()
endfunction()

# zv_compiled_targets(<out>)
# Every target of the tree that compiles units of its own: the interface
# libraries and custom targets left out.
function(zv_compiled_targets out)
  zv_all_targets(_all ${PROJECT_SOURCE_DIR})
  set(_compiled)
  foreach(_t IN LISTS _all)
    get_target_property(_type ${_t} TYPE)
    if(NOT _type STREQUAL "INTERFACE_LIBRARY" AND NOT _type STREQUAL "UTILITY")
      list(APPEND _compiled ${_t})
    endif()
  endforeach()
  set(${out} ${_compiled} PARENT_SCOPE)
endfunction()

function(zv_all_targets out dir)
  get_property(_t DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(_subs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(_sub IN LISTS _subs)
    zv_all_targets(_more ${_sub})
    list(APPEND _t ${_more})
  endforeach()
  set(${out} ${_t} PARENT_SCOPE)
endfunction()

# zv_include_roots()
# No target has a source folder of the layers on its include path: each
# sees the headers of the targets it links through their own roots
# (zv_public_headers). Called once all targets exist; a root there fails
# the configuration.
function(zv_include_roots)
  zv_all_targets(_targets ${PROJECT_SOURCE_DIR})
  set(_wrong)
  foreach(_t IN LISTS _targets)
    foreach(_property INCLUDE_DIRECTORIES INTERFACE_INCLUDE_DIRECTORIES)
      get_target_property(_dirs ${_t} ${_property})
      foreach(_dir IN LISTS _dirs)
        foreach(_folder src app engine tests)
          if(_dir STREQUAL "${PROJECT_SOURCE_DIR}/${_folder}" OR _dir MATCHES "^${PROJECT_SOURCE_DIR}/${_folder}/")
            list(APPEND _wrong "${_t}: ${_dir}")
          endif()
        endforeach()
      endforeach()
    endforeach()
  endforeach()
  if(_wrong)
    list(JOIN _wrong "\n  " _wrong)
    message(FATAL_ERROR "source folders on an include path, past the layers (give the headers with "
                        "zv_public_headers and link their target):\n  ${_wrong}")
  endif()
endfunction()
