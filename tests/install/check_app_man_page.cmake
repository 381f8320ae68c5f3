# Renders velmora's manual page and fails on any warning of man, and when the page does not
# quote the two start-up refusals as the program shows them, or the way round the separator
# refusal. Where man is not installed the test is skipped (its notice is the skip pattern).
# Set PAGE.
cmake_minimum_required(VERSION 3.25)

find_program(man man)
if(NOT man)
  message(NOTICE "man not found: the manual page is not rendered")
  return()
endif()

# A fixed locale and width, so that the warnings do not depend on the terminal.
execute_process(COMMAND "${CMAKE_COMMAND}" -E env LC_ALL=C.UTF-8 MANWIDTH=80
    "${man}" -l --warnings "${PAGE}"
    OUTPUT_VARIABLE shown ERROR_VARIABLE warnings RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT warnings STREQUAL "")
  message(FATAL_ERROR "man -l --warnings ${PAGE} (${status}):\n${warnings}")
endif()

# The refusals' texts, misspellings and doubled blanks included, each on a line of its own.
set(missing "")
foreach(text
    "velmora - air data calculator for pitot-static testing"
    "Program velmora already executing"
    "Changing Regional Setting in the Control Pannel"
    "decimal symbol  must be  DOT"
    "and digital grouping symbol  must be  COMMA"
    "LC_NUMERIC=C.UTF-8 velmora")
  string(FIND "${shown}" "${text}\n" at)
  if(at EQUAL -1)
    list(APPEND missing "\"${text}\"")
  endif()
endforeach()
if(missing)
  list(JOIN missing "\n  " text)
  message(FATAL_ERROR "${PAGE} does not show:\n  ${text}")
endif()
message(STATUS "${PAGE} renders without warnings and quotes both refusals")
