# Runs the layering check on tests/layering/fixture/ and expects it to fail,
# naming exactly the refused includes of widgets.cpp with file and line: a
# check that let them through would pass every clean tree as well.
#   cmake -DINPUT=<fixture input> -DCHECK=<cmake/check-layering.cmake> -P refuses.cmake

execute_process(COMMAND ${CMAKE_COMMAND} -DINPUT=${INPUT} -P ${CHECK}
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)

set(source "tests/layering/fixture/widgets.cpp")
set(expected
  "${source}:6: error: fixture includes <QMessageBox>, a QtWidgets header"
  "${source}:7: error: fixture includes <QtWidgets/QLabel>, a QtWidgets header"
  "${source}:8: error: fixture includes <QtPrintSupport>, a QtPrintSupport header"
  "${source}:9: error: fixture includes <qprinter.h>, a QtPrintSupport header"
  "${source}:10: error: fixture includes <QDialog>, a QtWidgets header, through \"window/window.h\" -> \"dialog.h\" (tests/layering/window/dialog.h:3)"
  "${source}:11: error: fixture includes \"ui_Form.h\", the generated header of a form, which is widgets")

set(faults)
if(result EQUAL 0)
  list(APPEND faults "the check passed")
endif()
foreach(line IN LISTS expected)
  string(FIND "${output}" "${line}" at)
  if(at EQUAL -1)
    list(APPEND faults "missing: ${line}")
  endif()
endforeach()
string(REGEX MATCHALL ": error: " reported "${output}")
list(LENGTH reported reported)
list(LENGTH expected wanted)
if(NOT reported EQUAL wanted)
  list(APPEND faults "${reported} includes refused, ${wanted} expected")
endif()

if(faults)
  list(JOIN faults "\n" faults)
  message(FATAL_ERROR "${faults}\n--- output of the check:\n${output}")
endif()
message(STATUS "the check refused the ${wanted} includes of widgets.cpp and nothing else")
