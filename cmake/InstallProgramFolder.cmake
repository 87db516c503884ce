# Run by cmake --install once the program's files are in place (Install.cmake
# sets ZELVORA_INSTALL_FOLDER and ZELVORA_INSTALLED_NAMES, "|" between names):
# writes the list of those files from the files as installed, the link in
# bin/ and the desktop entry. DESTDIR stages the files; the entry names the
# program where it will be run from, under the prefix.
cmake_path(ABSOLUTE_PATH CMAKE_INSTALL_PREFIX NORMALIZE OUTPUT_VARIABLE _zv_prefix)
string(REGEX REPLACE "(.)/$" "\\1" _zv_prefix "${_zv_prefix}")
string(ASCII 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26 27 28 29 30 31 127 _zv_controls)
if(_zv_prefix MATCHES "[${_zv_controls}]")
  message(FATAL_ERROR "The prefix ${_zv_prefix} holds a control character, which a desktop entry cannot name")
endif()
set(_zv_root "$ENV{DESTDIR}${_zv_prefix}")
set(_zv_folder "${_zv_root}/${ZELVORA_INSTALL_FOLDER}")

function(zv_installed path)
  message(STATUS "Installing: ${path}")
  list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${path}")
  set(CMAKE_INSTALL_MANIFEST_FILES "${CMAKE_INSTALL_MANIFEST_FILES}" PARENT_SCOPE)
endfunction()

# The list: what an update may replace in the program's folder, while it is
# still what was installed.
set(FILES)
string(REPLACE "|" ";" _zv_names "${ZELVORA_INSTALLED_NAMES}")
foreach(_zv_name IN LISTS _zv_names)
  list(APPEND FILES "${_zv_folder}/${_zv_name}")
endforeach()
list(JOIN FILES "|" FILES)
set(OUTPUT "${_zv_folder}/zelvora.files")
include("${CMAKE_CURRENT_LIST_DIR}/WriteInstalledFiles.cmake")
file(CHMOD "${OUTPUT}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
zv_installed("${OUTPUT}")

# bin/zelvora leads to the program in its folder, where it finds the rest.
set(_zv_link "${_zv_root}/bin/zelvora")
file(MAKE_DIRECTORY "${_zv_root}/bin")
file(REMOVE "${_zv_link}")
file(CREATE_LINK "../${ZELVORA_INSTALL_FOLDER}/zelvora" "${_zv_link}" SYMBOLIC)
zv_installed("${_zv_link}")

# The desktop entry starts the program under the prefix on the file it is
# given. The path is quoted as an argument of Exec ('"', '`', '$' and '\'
# escaped), then written as a string value ('\' doubled); '%' is doubled.
set(_zv_exec "${_zv_prefix}/bin/zelvora")
string(REPLACE [[\]] [[\\]] _zv_exec "${_zv_exec}")
string(REPLACE [["]] [[\"]] _zv_exec "${_zv_exec}")
string(REPLACE [[`]] [[\`]] _zv_exec "${_zv_exec}")
string(REPLACE [[$]] [[\$]] _zv_exec "${_zv_exec}")
string(REPLACE [[\]] [[\\]] _zv_exec "${_zv_exec}")
string(REPLACE [[%]] [[%%]] _zv_exec "${_zv_exec}")
set(_zv_entry "${_zv_root}/share/applications/zelvora.desktop")
file(MAKE_DIRECTORY "${_zv_root}/share/applications")
file(WRITE "${_zv_entry}" "[Desktop Entry]
Type=Application
Name=Zelvora
GenericName=Rietveld Refinement
Comment=Rietveld refinement of powder-diffraction data
Exec=\"${_zv_exec}\" %f
Terminal=false
Categories=Science;Physics;
")
file(CHMOD "${_zv_entry}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
zv_installed("${_zv_entry}")
