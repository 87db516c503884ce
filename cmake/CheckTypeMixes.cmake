# Run as a test (cmake -P): kinds of number that must not pass for one
# another. tests/typemix/mixes.cpp compiled alone must compile (its Fits
# uses each kind where it belongs); compiled with MIXES, the compiler must
# refuse every one of its Mix functions, each passing one kind for another.
#   -DCXX=<compiler> -DSOURCE=<mixes.cpp> -DINCLUDES=<dir|...>
cmake_minimum_required(VERSION 3.25)
string(REPLACE "|" ";" INCLUDES "${INCLUDES}")
set(flags -std=c++20 -fsyntax-only -fno-diagnostics-color)
foreach(dir IN LISTS INCLUDES)
  list(APPEND flags -I${dir})
endforeach()
# Plain quotes in the compiler's messages, whatever the locale.
set(compile ${CMAKE_COMMAND} -E env LC_ALL=C ${CXX} ${flags})
execute_process(COMMAND ${compile} ${SOURCE} RESULT_VARIABLE failed ERROR_VARIABLE errors OUTPUT_QUIET)
if(failed)
  message(FATAL_ERROR "each kind where it belongs does not compile:\n${errors}")
endif()
file(READ ${SOURCE} text)
string(REGEX MATCHALL "void Mix[A-Za-z]+" mixes "${text}")
list(LENGTH mixes count)
if(count EQUAL 0)
  message(FATAL_ERROR "no Mix function in ${SOURCE}")
endif()
execute_process(COMMAND ${compile} -DMIXES ${SOURCE} RESULT_VARIABLE failed ERROR_VARIABLE errors OUTPUT_QUIET)
set(passed)
foreach(mix IN LISTS mixes)
  string(REPLACE "void " "" name "${mix}")
  # GCC names the function before its errors, then the first error.
  if(errors MATCHES "In function '[^']*${name}\\([^']*':\n[^\n]*error: ([^\n]*)")
    message(STATUS "${name} refused: ${CMAKE_MATCH_1}")
  else()
    list(APPEND passed ${name})
  endif()
endforeach()
if(passed)
  message(FATAL_ERROR "compiled without a word: ${passed}\n${errors}")
endif()
