# The Windows installer: NSIS's makensis (Debian's nsis package, or NSIS on
# Windows) packs the installed tree with installer.nsi. The file lists for
# installing and uninstalling are made from that tree, so the uninstaller
# removes exactly what was installed and never a folder the user filled.
#   cmake --build <build> --target windows_installer
# writes <build>/tavix-2xanalog-<version>-win64.exe.

find_program(TAVIX_MAKENSIS makensis)
set(TAVIX_INSTALLER_STAGE ${CMAKE_BINARY_DIR}/installer-stage)
set(TAVIX_INSTALLER_FILE ${CMAKE_BINARY_DIR}/tavix-2xanalog-${PROJECT_VERSION}-win64.exe)
configure_file(${CMAKE_CURRENT_LIST_DIR}/installer.nsi.in ${CMAKE_BINARY_DIR}/installer.nsi @ONLY)

if(TAVIX_MAKENSIS)
  add_custom_target(windows_installer
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${TAVIX_INSTALLER_STAGE}
    COMMAND ${CMAKE_COMMAND} --install ${CMAKE_BINARY_DIR} --prefix ${TAVIX_INSTALLER_STAGE}
            --config $<CONFIG> --strip
    COMMAND ${CMAKE_COMMAND} -DSTAGE=${TAVIX_INSTALLER_STAGE} -DOUT=${CMAKE_BINARY_DIR}
            -P ${CMAKE_CURRENT_LIST_DIR}/filelists.cmake
    COMMAND ${TAVIX_MAKENSIS} -V2 -INPUTCHARSET UTF8 ${CMAKE_BINARY_DIR}/installer.nsi
    DEPENDS Tavix-2xAnalog tavix_runtime_folders
    BYPRODUCTS ${TAVIX_INSTALLER_FILE}
    COMMENT "Windows installer ${TAVIX_INSTALLER_FILE}"
    VERBATIM)
else()
  add_custom_target(windows_installer
    COMMAND ${CMAKE_COMMAND} -E echo "makensis (NSIS) is not installed; no installer is made"
    COMMAND ${CMAKE_COMMAND} -E false)
endif()
