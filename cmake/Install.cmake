# Installing under a prefix (cmake --install <build> --prefix <prefix>):
#
#   lib/zelvora/                        the program's folder: the program, what it loads or starts from
#                                       there (ZELVORA_PROGRAM_FILES) and their list, zelvora.files
#   bin/zelvora                         a link to the program in its folder
#   share/zelvora/examples/             the example models with their data files
#   share/applications/zelvora.desktop  the desktop entry
#
# The program finds what it loads beside its own file, the link followed, and
# an update writes only in that folder: never bin/ or share/. The list is
# written once the files are in place, from the files as installed (an
# install may strip them or change their run-time paths).
set(ZELVORA_INSTALL_FOLDER lib/zelvora)

set(_zv_names)
foreach(target IN LISTS ZELVORA_PROGRAM_FILES)
  if(TARGET ${target})
    # The mode the list gives them (WriteInstalledFiles.cmake), libraries
    # included, which CMake would install without execute bits here.
    install(TARGETS ${target}
            RUNTIME DESTINATION ${ZELVORA_INSTALL_FOLDER}
            LIBRARY DESTINATION ${ZELVORA_INSTALL_FOLDER}
                    PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    list(APPEND _zv_names "$<TARGET_FILE_NAME:${target}>")
  endif()
endforeach()
list(JOIN _zv_names "|" _zv_names)

install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/ DESTINATION share/zelvora/examples)

# After the files above (rules run in the order they are given).
install(CODE "
set(ZELVORA_INSTALL_FOLDER \"${ZELVORA_INSTALL_FOLDER}\")
set(ZELVORA_INSTALLED_NAMES \"${_zv_names}\")
include(\"${PROJECT_SOURCE_DIR}/cmake/InstallProgramFolder.cmake\")
")
