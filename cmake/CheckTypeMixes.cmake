# Run as a test (cmake -P): kinds of number that must not pass for one
# another. tests/typemix/mixes.cpp compiled alone must compile (its Fits
# uses each kind where it belongs). Compiled once more with MIXES, each of
# its Mix functions passes one kind for another on one line that ends with
# the two kinds' names ("// TProfile int"): the compiler's errors at that
# line, with their notes, must name both. A mix that compiles, or is refused
# for another reason (a misspelt name), fails the check with its line.
#   -DCXX=<compiler> -DSOURCE=<mixes.cpp> -DINCLUDES=<dir|...>
#   -DSELF_TEST=<folder>: checks the check itself on small sources it writes
#   there (-DCXX as above).
cmake_minimum_required(VERSION 3.25)

# Text as a list of its lines. The characters a list reads as its own
# (; and the brackets) are stood in for: only names are looked for.
function(lines_of text out)
  string(REPLACE ";" "<semicolon>" text "${text}")
  string(REPLACE "[" "<open>" text "${text}")
  string(REPLACE "]" "<close>" text "${text}")
  string(REPLACE "\n" ";" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

function(check_mixes)
  string(REPLACE "|" ";" includes "${INCLUDES}")
  set(flags -std=c++20 -fsyntax-only -fno-diagnostics-color)
  foreach(dir IN LISTS includes)
    list(APPEND flags -I${dir})
  endforeach()
  # Plain quotes in the compiler's messages, whatever the locale.
  set(compile ${CMAKE_COMMAND} -E env LC_ALL=C ${CXX} ${flags})
  execute_process(COMMAND ${compile} ${SOURCE} RESULT_VARIABLE failed ERROR_VARIABLE errors OUTPUT_QUIET)
  if(failed)
    message(FATAL_ERROR "each kind where it belongs does not compile:\n${errors}")
  endif()

  # The Mix lines: number, function, the two names.
  file(READ ${SOURCE} text)
  lines_of("${text}" source)
  set(mixes)
  set(malformed)
  set(number 0)
  foreach(line IN LISTS source)
    math(EXPR number "${number} + 1")
    if(NOT line MATCHES "^void Mix")
      continue()
    endif()
    if(line MATCHES "^void (Mix[A-Za-z0-9_]+)\\(.*// ([A-Za-z_][A-Za-z0-9_]*) ([A-Za-z_][A-Za-z0-9_]*)$")
      list(APPEND mixes ${number})
      set(name_${number} ${CMAKE_MATCH_1})
      set(kinds_${number} ${CMAKE_MATCH_2} ${CMAKE_MATCH_3})
    else()
      list(APPEND malformed "line ${number}: a Mix function on one line ending with // TypeA TypeB")
    endif()
  endforeach()
  if(malformed)
    list(JOIN malformed "\n" malformed)
    message(FATAL_ERROR "${malformed}")
  endif()
  if(NOT mixes)
    message(FATAL_ERROR "no Mix function in ${SOURCE}")
  endif()

  # Each error the compiler places on a line of the source, and the notes
  # that follow it, gathered by that line.
  execute_process(COMMAND ${compile} -DMIXES ${SOURCE} ERROR_VARIABLE errors OUTPUT_QUIET)
  lines_of("${errors}" diagnostics)
  set(at)
  foreach(line IN LISTS diagnostics)
    if(NOT line MATCHES "^([^:]+):([0-9]+):[0-9]+: (fatal error|error|warning|note): (.*)$")
      continue()
    endif()
    if(CMAKE_MATCH_3 STREQUAL "note")
      if(at)
        string(APPEND said_${at} "\n  ${CMAKE_MATCH_4}")
      endif()
    elseif(CMAKE_MATCH_3 STREQUAL "warning")
      set(at)
    elseif(CMAKE_MATCH_1 STREQUAL SOURCE)
      set(at ${CMAKE_MATCH_2})
      string(APPEND said_${at} "\n  ${CMAKE_MATCH_4}")
    else()
      set(at)
    endif()
  endforeach()

  set(wrong)
  foreach(number IN LISTS mixes)
    set(said "${said_${number}}")
    if(said STREQUAL "")
      list(APPEND wrong "line ${number}: ${name_${number}} compiles")
      continue()
    endif()
    set(unnamed)
    foreach(kind IN LISTS kinds_${number})
      if(NOT said MATCHES "(^|[^A-Za-z0-9_])${kind}([^A-Za-z0-9_]|$)")
        list(APPEND unnamed ${kind})
      endif()
    endforeach()
    if(unnamed)
      list(JOIN unnamed " and " unnamed)
      list(APPEND wrong "line ${number}: ${name_${number}} is refused without naming ${unnamed}:${said}")
    else()
      string(REGEX REPLACE "^\n  ([^\n]*).*" "\\1" first "${said}")
      message(STATUS "line ${number}: ${name_${number}} refused: ${first}")
    endif()
  endforeach()
  if(wrong)
    list(JOIN wrong "\n" wrong)
    string(REPLACE "<semicolon>" ";" wrong "${wrong}")
    string(REPLACE "<open>" "[" wrong "${wrong}")
    string(REPLACE "<close>" "]" wrong "${wrong}")
    message(FATAL_ERROR "${wrong}")
  endif()
endfunction()

# Small sources the check must pass or fail, each failure naming its line
# (@ stands for the semicolon).
function(self_test)
  file(MAKE_DIRECTORY ${SELF_TEST})
  set(kinds "enum class TA { a }@\nenum class TB { b }@\nvoid TakeA(TA) {}\nvoid Fits() { TakeA(TA::a)@ }\n")
  # name | Fits line (empty: as above) | mix line | what the output must say (empty: passes)
  set(cases
      "refused naming both|void MixBForA() { TakeA(TB::b)@ }  // TB TA|"
      "plain number|void MixNumberForA() { TakeA(1)@ }  // int TA|"
      "misspelt|void MixBForA() { TakeB(TB::b)@ }  // TB TA|line 7: MixBForA is refused without naming"
      "compiles|void MixAForA() { TakeA(TA::a)@ }  // TA TB|line 7: MixAForA compiles"
      "named kinds not the refused ones|void MixBForA() { TakeA(TB::b)@ }  // TB TC|line 7: MixBForA is refused without naming TC"
      "no names|void MixBForA() { TakeA(TB::b)@ }|line 7: a Mix function"
      "one name|void MixBForA() { TakeA(TB::b)@ }  // TB|line 7: a Mix function"
      "fits refused|void Fits2() { TakeA(TB::b)@ }|each kind where it belongs does not compile")
  set(failed)
  set(index 0)
  foreach(case IN LISTS cases)
    string(REPLACE "|" ";" case "${case}")
    list(GET case 0 name)
    list(GET case 1 mix)
    list(GET case 2 want)
    math(EXPR index "${index} + 1")
    set(source ${SELF_TEST}/mixes${index}.cpp)
    # A good mix first (line 6), the case's on line 7.
    if(name STREQUAL "fits refused")
      set(text "${kinds}${mix}\n#ifdef MIXES\nvoid MixBForA() { TakeA(TB::b)@ }  // TB TA\n#endif\n")
    else()
      set(text "${kinds}#ifdef MIXES\nvoid MixGood() { TakeA(TB::b)@ }  // TB TA\n${mix}\n#endif\n")
    endif()
    string(REPLACE "@" ";" text "${text}")
    file(WRITE ${source} "${text}")
    execute_process(COMMAND ${CMAKE_COMMAND} -DCXX=${CXX} -DSOURCE=${source} -P ${CMAKE_CURRENT_LIST_FILE}
                    RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
    if(want STREQUAL "")
      if(result)
        list(APPEND failed "${name}: refused by the check:\n${out}")
      endif()
    elseif(NOT result)
      list(APPEND failed "${name}: passed the check")
    else()
      string(FIND "${out}" "${want}" found)
      if(found EQUAL -1)
        list(APPEND failed "${name}: the check does not say \"${want}\":\n${out}")
      endif()
    endif()
  endforeach()
  if(failed)
    list(JOIN failed "\n" failed)
    message(FATAL_ERROR "${failed}")
  endif()
  message(STATUS "self-test passed")
endfunction()

if(SELF_TEST)
  self_test()
else()
  check_mixes()
endif()
