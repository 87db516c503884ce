# Run as a test (cmake -P): building the program's target alone, as
# scripts/run does, must build every file the program loads or starts from
# its folder. Asks Ninja for everything that target's build takes in.
#   -DNINJA=<ninja> -DBUILD=<build folder> -DTARGET=zelvora -DFILES=<file|...>
cmake_minimum_required(VERSION 3.25)
execute_process(COMMAND ${NINJA} -C ${BUILD} -t inputs ${TARGET} OUTPUT_VARIABLE inputs RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "ninja cannot list the inputs of ${TARGET}")
endif()
string(REPLACE "\n" ";" inputs "${inputs}")
string(REPLACE "|" ";" FILES "${FILES}")
set(missing)
foreach(file IN LISTS FILES)
  file(RELATIVE_PATH relative ${BUILD} ${file})
  if(NOT relative IN_LIST inputs AND NOT file IN_LIST inputs)
    list(APPEND missing ${relative})
  endif()
endforeach()
if(missing)
  message(FATAL_ERROR "building ${TARGET} leaves out what it loads: ${missing}")
endif()
message(STATUS "building ${TARGET} builds ${FILES}")
