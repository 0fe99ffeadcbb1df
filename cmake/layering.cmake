# The tests of the layering rule (cmake/check-layering.cmake):
#   layering_check           the plain libraries (tavix_plain_library in
#                            src/CMakeLists.txt) include no QtWidgets or
#                            QtPrintSupport header
#   layering_check_refuses   the check itself finds every kind of such include
#                            in tests/layering/fixture/
# Both read the sources when they run, so an include added since the last
# configure is found. Qt's include folders are passed as found; the check
# fails when those of QtWidgets or QtPrintSupport are missing.

# The include folders of Qt's modules, without the common parent folder.
function(tavix_qt_module_dirs out)
  set(dirs)
  foreach(module IN LISTS ARGN)
    get_target_property(includes Qt6::${module} INTERFACE_INCLUDE_DIRECTORIES)
    foreach(dir IN LISTS includes)
      if(dir MATCHES "/Qt${module}$")
        list(APPEND dirs ${dir})
      endif()
    endforeach()
  endforeach()
  set(${out} ${dirs} PARENT_SCOPE)
endfunction()

# Writes the input of the check for `libraries`, whose sources are in the
# caller's variables <library>_SOURCES (absolute paths); quoted includes are
# looked up from `include_root` too.
function(tavix_layering_input file include_root libraries)
  tavix_qt_module_dirs(widget_dirs Widgets PrintSupport)
  tavix_qt_module_dirs(allowed_dirs Core Gui)
  set(text "# Written by cmake/layering.cmake.\n")
  string(APPEND text "set(LIBRARIES \"${libraries}\")\n")
  foreach(library IN LISTS libraries)
    string(APPEND text "set(${library}_SOURCES \"${${library}_SOURCES}\")\n")
  endforeach()
  string(APPEND text "set(INCLUDE_ROOT \"${include_root}\")\n")
  string(APPEND text "set(NAME_ROOT \"${CMAKE_SOURCE_DIR}\")\n")
  string(APPEND text "set(WIDGET_DIRS \"${widget_dirs}\")\n")
  string(APPEND text "set(ALLOWED_DIRS \"${allowed_dirs}\")\n")
  file(CONFIGURE OUTPUT ${file} CONTENT "${text}" @ONLY)
endfunction()

function(tavix_add_layering_tests)
  set(check ${CMAKE_SOURCE_DIR}/cmake/check-layering.cmake)

  get_property(plain GLOBAL PROPERTY TAVIX_PLAIN_LIBRARIES)
  foreach(library IN LISTS plain)
    get_target_property(sources ${library} SOURCES)
    get_target_property(source_dir ${library} SOURCE_DIR)
    set(${library}_SOURCES)
    foreach(source IN LISTS sources)
      cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${source_dir} NORMALIZE)
      list(APPEND ${library}_SOURCES ${source})
    endforeach()
  endforeach()
  set(input ${CMAKE_BINARY_DIR}/layering/plain-libraries.cmake)
  tavix_layering_input(${input} ${CMAKE_SOURCE_DIR}/src "${plain}")
  add_test(NAME layering_check COMMAND ${CMAKE_COMMAND} -DINPUT=${input} -P ${check})

  set(fixture ${CMAKE_SOURCE_DIR}/tests/layering)
  file(GLOB fixture_SOURCES ${fixture}/fixture/*.cpp)
  set(input ${CMAKE_BINARY_DIR}/layering/fixture.cmake)
  tavix_layering_input(${input} ${fixture} fixture)
  add_test(NAME layering_check_refuses
    COMMAND ${CMAKE_COMMAND} -DINPUT=${input} -DCHECK=${check} -P ${fixture}/refuses.cmake)
endfunction()
