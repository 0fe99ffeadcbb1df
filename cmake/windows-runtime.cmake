# What ships beside the program on Windows, in one place: the installation
# (packaging/) and the tests under Wine (cmake/wine.cmake) both take it from
# here. There is no windeployqt in a cross build, and the list is short.
#
# Qt's libraries the program links; the BMP flags and the PNG logo are read
# by QtGui itself, so no image-format plugin ships.
set(TAVIX_WINDOWS_QT_LIBRARIES Qt6::Core Qt6::Gui Qt6::Widgets Qt6::PrintSupport)
# Plugins loaded at run time, as <target>:<folder beside the program>. The
# Windows print engine is part of QtPrintSupport in Qt 6.
set(TAVIX_WINDOWS_QT_PLUGINS
  Qt6::QWindowsIntegrationPlugin:platforms
  Qt6::QWindowsVistaStylePlugin:styles)

# Qt's own catalogues for the languages shipped (languages/); the program
# looks for them in translations/ beside itself. Other languages' files may
# be added there by hand.
set(TAVIX_WINDOWS_QT_TRANSLATIONS qtbase_de.qm qtbase_fr.qm)
get_target_property(_tavix_qt_core_dll Qt6::Core IMPORTED_LOCATION_RELEASE)
if(NOT _tavix_qt_core_dll)
  get_target_property(_tavix_qt_core_dll Qt6::Core LOCATION)
endif()
get_filename_component(TAVIX_WINDOWS_QT_TRANSLATIONS_DIR "${_tavix_qt_core_dll}/../../translations" ABSOLUTE)
set(TAVIX_WINDOWS_QT_TRANSLATION_FILES)
foreach(qm IN LISTS TAVIX_WINDOWS_QT_TRANSLATIONS)
  if(EXISTS ${TAVIX_WINDOWS_QT_TRANSLATIONS_DIR}/${qm})
    list(APPEND TAVIX_WINDOWS_QT_TRANSLATION_FILES ${TAVIX_WINDOWS_QT_TRANSLATIONS_DIR}/${qm})
  else()
    message(WARNING "${qm} not in ${TAVIX_WINDOWS_QT_TRANSLATIONS_DIR}: Qt's own texts stay English in that language")
  endif()
endforeach()

# MinGW's C and C++ runtime, which Qt's DLLs link as well; MSVC's comes from
# InstallRequiredSystemLibraries.
set(TAVIX_MINGW_RUNTIME_DLLS)
if(MINGW)
  foreach(dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
                    OUTPUT_VARIABLE _tavix_dll OUTPUT_STRIP_TRAILING_WHITESPACE)
    get_filename_component(_tavix_dll "${_tavix_dll}" REALPATH)
    if(NOT EXISTS "${_tavix_dll}")
      message(FATAL_ERROR "${dll} of the MinGW runtime not found (${CMAKE_CXX_COMPILER})")
    endif()
    list(APPEND TAVIX_MINGW_RUNTIME_DLLS ${_tavix_dll})
  endforeach()
endif()

# Install rules for all of the above into the program's folder.
function(tavix_install_windows_runtime)
  foreach(library IN LISTS TAVIX_WINDOWS_QT_LIBRARIES)
    install(FILES $<TARGET_FILE:${library}> DESTINATION .)
  endforeach()
  foreach(entry IN LISTS TAVIX_WINDOWS_QT_PLUGINS)
    string(REGEX REPLACE ":[^:]+$" "" plugin "${entry}")
    string(REGEX REPLACE "^.*:" "" folder "${entry}")
    if(NOT TARGET ${plugin})
      message(FATAL_ERROR "Qt has no ${plugin}; the Windows program needs it")
    endif()
    install(FILES $<TARGET_FILE:${plugin}> DESTINATION ${folder})
  endforeach()
  if(TAVIX_WINDOWS_QT_TRANSLATION_FILES)
    install(FILES ${TAVIX_WINDOWS_QT_TRANSLATION_FILES} DESTINATION translations)
  endif()
  # hidapi and anything else the program links that is not Qt's.
  install(FILES $<TARGET_RUNTIME_DLLS:Tavix-2xAnalog> DESTINATION .)
  if(MINGW)
    install(FILES ${TAVIX_MINGW_RUNTIME_DLLS} DESTINATION .)
  else()
    set(CMAKE_INSTALL_SYSTEM_RUNTIME_DESTINATION .)
    include(InstallRequiredSystemLibraries)
  endif()
endfunction()

# The same catalogues beside the program in the build tree.
function(tavix_copy_windows_translations)
  if(TAVIX_WINDOWS_QT_TRANSLATION_FILES)
    add_custom_target(tavix_qt_translations ALL
      COMMAND ${CMAKE_COMMAND} -E make_directory ${TAVIX_RUNTIME_DIR}/translations
      COMMAND ${CMAKE_COMMAND} -E copy ${TAVIX_WINDOWS_QT_TRANSLATION_FILES} ${TAVIX_RUNTIME_DIR}/translations
      COMMENT "Copying Qt's catalogues beside the program")
  endif()
endfunction()
