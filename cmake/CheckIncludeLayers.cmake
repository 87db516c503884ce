# Run as a test (cmake -P): an include across the layers does not compile.
# Each row names a target, a header of a layer the target does not link and
# one of a layer it does. A file that includes the first, compiled with the
# include roots the build gives the target's own files (read from their
# compile command), must be refused because the header is not found there,
# while the second is found.
# tests/typemix/layers.cmake holds the rows.
#   -DCXX=<compiler> -DCOMMANDS=<compile_commands.json> -DFOLDER=<scratch folder>
#   -DROWS=<target>|<refused header>|<found header>!...
cmake_minimum_required(VERSION 3.25)

# The -I and -isystem options of the first compile command of each target
# (CMake writes each command on a line of its own).
function(roots_of_targets out_prefix)
  file(STRINGS ${COMMANDS} commands REGEX "^ *\"command\": ")
  foreach(command IN LISTS commands)
    if(NOT command MATCHES " -o ([^ ]*/)?CMakeFiles/([^/ ]+)\\.dir/")
      continue()
    endif()
    set(target ${CMAKE_MATCH_2})
    if(DEFINED ${out_prefix}_${target})
      continue()
    endif()
    string(REGEX REPLACE "^ *\"command\": \"(.*)\",?$" "\\1" command "${command}")
    string(REPLACE "\\\"" "" command "${command}")
    separate_arguments(words UNIX_COMMAND "${command}")
    set(roots)
    set(take)
    foreach(word IN LISTS words)
      if(take)
        list(APPEND roots ${take} ${word})
        set(take)
      elseif(word STREQUAL "-isystem" OR word STREQUAL "-I")
        set(take ${word})
      elseif(word MATCHES "^-I.")
        list(APPEND roots ${word})
      endif()
    endforeach()
    set(${out_prefix}_${target} "${roots}" PARENT_SCOPE)
  endforeach()
endfunction()

# Plain quotes in the compiler's messages, whatever the locale.
set(ENV{LC_ALL} C)
roots_of_targets(roots)
string(REPLACE "!" ";" rows "${ROWS}")
file(MAKE_DIRECTORY ${FOLDER})
set(wrong)
foreach(row IN LISTS rows)
  string(REPLACE "|" ";" row "${row}")
  list(POP_FRONT row target refused found)
  if(NOT DEFINED roots_${target})
    list(APPEND wrong "${target}: no compile command of its files in ${COMMANDS}")
    continue()
  endif()
  set(flags -std=c++20 -E -fno-diagnostics-color ${roots_${target}})
  # One compile a row: the found header is only looked up, the refused one included.
  string(MAKE_C_IDENTIFIER "${target}_${refused}" name)
  set(source ${FOLDER}/${name}.cpp)
  file(WRITE ${source} "#if !__has_include(\"${found}\")\n#error not found: ${found}\n#endif\n#include \"${refused}\"\n")
  execute_process(COMMAND ${CXX} ${flags} ${source} RESULT_VARIABLE failed ERROR_VARIABLE errors OUTPUT_QUIET)
  if(errors MATCHES "not found: ")
    list(APPEND wrong "${target} does not find ${found}, a header of a layer it links:\n${errors}")
  elseif(NOT failed)
    list(APPEND wrong "${target} compiles an include of ${refused}, a header of a layer it does not link")
  elseif(NOT errors MATCHES "${name}.cpp:4:[0-9]+: fatal error: ${refused}: No such file")
    list(APPEND wrong "${target} refuses an include of ${refused} for another reason than the header not being found:\n${errors}")
  else()
    message(STATUS "${target}: \"${refused}\" is no such file")
  endif()
endforeach()
if(wrong)
  list(JOIN wrong "\n" wrong)
  message(FATAL_ERROR "${wrong}")
endif()
