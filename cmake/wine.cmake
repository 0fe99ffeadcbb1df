# Cross build for Windows on Linux (MinGW-w64): every test program runs under
# Wine through the wrapper wine-run, CMake's emulator for the tests. The
# wrapper keeps a Wine prefix of its own in the build tree, so the tests'
# registry values never reach the user's own prefix, and finds the DLLs in
# the folders of Qt, hidapi and the compiler's runtime.

find_program(TAVIX_WINE wine REQUIRED)
find_program(TAVIX_WINEBOOT wineboot REQUIRED)
find_program(TAVIX_WINESERVER wineserver REQUIRED)
find_program(TAVIX_FLOCK flock REQUIRED)

set(TAVIX_WINE_PREFIX ${CMAKE_BINARY_DIR}/wine-prefix)

# The folders of the DLLs the programs load: Qt (whose plugins Qt finds from
# its own DLL), hidapi and the MinGW runtime.
get_target_property(_tavix_qt_core Qt6::Core IMPORTED_LOCATION_RELEASE)
if(NOT _tavix_qt_core)
  get_target_property(_tavix_qt_core Qt6::Core LOCATION)
endif()
get_filename_component(_tavix_qt_bin ${_tavix_qt_core} DIRECTORY)
set(TAVIX_WINDOWS_DLL_DIRS ${_tavix_qt_bin})
if(TARGET hidapi::winapi)
  get_target_property(_tavix_hidapi hidapi::winapi IMPORTED_LOCATION_RELEASE)
  get_filename_component(_tavix_hidapi_bin ${_tavix_hidapi} DIRECTORY)
  list(APPEND TAVIX_WINDOWS_DLL_DIRS ${_tavix_hidapi_bin})
endif()
foreach(dll IN LISTS TAVIX_MINGW_RUNTIME_DLLS)
  get_filename_component(_tavix_dir ${dll} DIRECTORY)
  list(APPEND TAVIX_WINDOWS_DLL_DIRS ${_tavix_dir})
endforeach()
list(REMOVE_DUPLICATES TAVIX_WINDOWS_DLL_DIRS)

# WINEPATH takes Windows paths; Wine's drive Z: is the Linux root.
set(TAVIX_WINEPATH "")
foreach(dir IN LISTS TAVIX_WINDOWS_DLL_DIRS)
  string(REPLACE "/" "\\" _tavix_windir "Z:${dir}")
  string(APPEND TAVIX_WINEPATH "${_tavix_windir};")
endforeach()

configure_file(${CMAKE_CURRENT_LIST_DIR}/wine-run.in ${CMAKE_BINARY_DIR}/wine-run @ONLY
  FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine-run)
