# The layering rule: no source of a plain library includes a header of
# QtWidgets or QtPrintSupport, itself or through a header it includes from the
# source tree. The build alone does not refuse every such include: linking
# QtCore puts Qt's include root on the path, so <QtWidgets/QMessageBox>
# compiles in a plain library.
#
#   cmake -DINPUT=<file> -P check-layering.cmake
#
# INPUT (written by cmake/layering.cmake) sets
#   LIBRARIES            the plain libraries
#   <library>_SOURCES    their sources, absolute
#   INCLUDE_ROOT         where "folder/header.h" is looked for
#   NAME_ROOT            paths in messages are given from here
#   WIDGET_DIRS          the include folders of QtWidgets and QtPrintSupport
#   ALLOWED_DIRS         those of QtCore and QtGui: a header name found there
#                        too (QtWidgets keeps a few for compatibility) is fine
# Every include that breaks the rule is reported as "file:line: error: ..."
# and the script ends with an error.

cmake_minimum_required(VERSION 3.22)

if(NOT INPUT)
  message(FATAL_ERROR "usage: cmake -DINPUT=<file> -P check-layering.cmake")
endif()
include(${INPUT})

# The headers of QtWidgets and QtPrintSupport, by name: forbidden_<name> holds
# the module's name.
set(modules)
foreach(dir IN LISTS WIDGET_DIRS)
  get_filename_component(module ${dir} NAME)
  file(GLOB names LIST_DIRECTORIES false RELATIVE ${dir} ${dir}/*)
  if(NOT names)
    message(FATAL_ERROR "no headers in ${dir}: the check would let every include through")
  endif()
  list(APPEND modules ${module})
  foreach(name IN LISTS names)
    set(forbidden_${name} ${module})
  endforeach()
endforeach()
foreach(module QtWidgets QtPrintSupport)
  if(NOT module IN_LIST modules)
    message(FATAL_ERROR "the include folder of ${module} is not among WIDGET_DIRS (${WIDGET_DIRS})")
  endif()
endforeach()
foreach(dir IN LISTS ALLOWED_DIRS)
  file(GLOB names LIST_DIRECTORIES false RELATIVE ${dir} ${dir}/*)
  foreach(name IN LISTS names)
    unset(forbidden_${name})
  endforeach()
endforeach()

function(shown_path path out)
  file(RELATIVE_PATH relative ${NAME_ROOT} ${path})
  set(${out} ${relative} PARENT_SCOPE)
endfunction()

# The include lines of a file as "line|A|header" (angle brackets) or
# "line|Q|header" (quotes), read once per file.
function(read_includes file out)
  get_property(known GLOBAL PROPERTY "includes:${file}" SET)
  if(NOT known)
    file(READ ${file} text)
    # Characters that would split or join list elements become harmless
    # before the text is cut into lines; include lines never hold them.
    string(REPLACE "\\" "/" text "${text}")
    string(REPLACE ";" "," text "${text}")
    string(REPLACE "[" "(" text "${text}")
    string(REPLACE "]" ")" text "${text}")
    string(REPLACE "\r" "" text "${text}")
    string(REPLACE "\n" ";" lines "${text}")
    set(includes)
    set(number 0)
    foreach(line IN LISTS lines)
      math(EXPR number "${number} + 1")
      if(line MATCHES "^[ \t]*#[ \t]*include[ \t]*([<\"])([^>\"]+)[>\"]")
        if(CMAKE_MATCH_1 STREQUAL "<")
          list(APPEND includes "${number}|A|${CMAKE_MATCH_2}")
        else()
          list(APPEND includes "${number}|Q|${CMAKE_MATCH_2}")
        endif()
      endif()
    endforeach()
    set_property(GLOBAL PROPERTY "includes:${file}" "${includes}")
  endif()
  get_property(includes GLOBAL PROPERTY "includes:${file}")
  set(${out} "${includes}" PARENT_SCOPE)
endfunction()

# Why an include breaks the rule, or nothing.
function(forbidden_reason header out)
  set(reason)
  foreach(module IN LISTS modules)
    if(header STREQUAL module OR header MATCHES "^${module}/")
      set(reason "a ${module} header")
    endif()
  endforeach()
  if(NOT reason AND DEFINED forbidden_${header})
    set(reason "a ${forbidden_${header}} header")
  elseif(NOT reason AND header MATCHES "^ui_[^/]*\\.h$")
    set(reason "the generated header of a form, which is widgets")
  endif()
  set(${out} "${reason}" PARENT_SCOPE)
endfunction()

# Checks `file` of `library` and the headers of the source tree it includes.
# `origin` is the line of the library's own source the route starts at,
# `route` the headers it went through; both empty for the source itself.
function(check_file library file origin route)
  read_includes(${file} includes)
  get_filename_component(folder ${file} DIRECTORY)
  shown_path(${file} shown)
  foreach(include IN LISTS includes)
    string(REPLACE "|" ";" parts "${include}")
    list(GET parts 0 line)
    list(GET parts 1 kind)
    list(GET parts 2 header)
    if(kind STREQUAL "A")
      set(written "<${header}>")
    else()
      set(written "\"${header}\"")
    endif()
    forbidden_reason("${header}" reason)
    if(reason)
      if(origin)
        set(message "${origin}: error: ${library} includes ${written}, ${reason}, through ${route} (${shown}:${line})")
      else()
        set(message "${shown}:${line}: error: ${library} includes ${written}, ${reason}")
      endif()
      set_property(GLOBAL APPEND PROPERTY errors "${message}")
    elseif(kind STREQUAL "Q")
      set(found)
      foreach(candidate "${folder}/${header}" "${INCLUDE_ROOT}/${header}")
        if(NOT found AND EXISTS "${candidate}" AND NOT IS_DIRECTORY "${candidate}")
          get_filename_component(found "${candidate}" REALPATH)
        endif()
      endforeach()
      get_property(visited GLOBAL PROPERTY visited)
      if(found AND NOT found IN_LIST visited)
        set_property(GLOBAL APPEND PROPERTY visited "${found}")
        set_property(GLOBAL APPEND PROPERTY headers "${found}")
        if(origin)
          check_file(${library} ${found} "${origin}" "${route} -> \"${header}\"")
        else()
          check_file(${library} ${found} "${shown}:${line}" "\"${header}\"")
        endif()
      endif()
    endif()
  endforeach()
endfunction()

set(source_count 0)
foreach(library IN LISTS LIBRARIES)
  foreach(source IN LISTS ${library}_SOURCES)
    if(NOT source MATCHES "\\.(c|cc|cpp|cxx|h|hh|hpp|hxx)$")
      continue()
    endif()
    if(NOT EXISTS ${source})
      message(FATAL_ERROR "${source} of ${library} does not exist")
    endif()
    math(EXPR source_count "${source_count} + 1")
    get_filename_component(source ${source} REALPATH)
    set_property(GLOBAL PROPERTY visited "${source}")
    check_file(${library} ${source} "" "")
  endforeach()
endforeach()
if(source_count EQUAL 0)
  message(FATAL_ERROR "no sources of plain libraries given")
endif()

get_property(errors GLOBAL PROPERTY errors)
if(errors)
  list(REMOVE_DUPLICATES errors)
  foreach(error IN LISTS errors)
    message(NOTICE "${error}")
  endforeach()
  list(LENGTH errors count)
  message(FATAL_ERROR "${count} include(s) of widgets in plain libraries. A plain library uses QtCore "
    "(QtGui for geometry and painting) and nothing more; the windows belong in tavix_ui or another "
    "*_ui library (docs/architecture.md).")
endif()

get_property(headers GLOBAL PROPERTY headers)
list(REMOVE_DUPLICATES headers)
list(LENGTH LIBRARIES library_count)
list(LENGTH headers header_count)
message(STATUS "${library_count} plain libraries, ${source_count} files of theirs, ${header_count} headers "
  "reached from them: no QtWidgets or QtPrintSupport include")
