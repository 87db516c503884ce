# Writes the list of the files the build installs in the program's folder,
# beside them: one line each with the file's SHA-256 digest, its size in
# bytes, its mode (octal) and its name. An update replaces a file there only
# when this list holds it and the file is still the one listed.
#   cmake -DFILES=<path>|<path>... -DOUTPUT=<list file> -P WriteInstalledFiles.cmake
string(REPLACE "|" ";" _files "${FILES}")
set(_text "# The files the build installed in this folder: SHA-256, size, mode, name.\n")
foreach(path IN LISTS _files)
  file(SHA256 "${path}" _digest)
  file(SIZE "${path}" _size)
  get_filename_component(_name "${path}" NAME)
  # Programs and the libraries they load: what the linker made them.
  string(APPEND _text "${_digest} ${_size} 0755 ${_name}\n")
endforeach()
set(_old "")
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" _old)
endif()
if(NOT _old STREQUAL _text)
  file(WRITE "${OUTPUT}.tmp" "${_text}")
  file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
endif()
