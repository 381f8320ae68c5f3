# Runs velmora-cli with ARGS (a ;-list) and checks its exit status against EXPECTED_STATUS. On
# success, standard output must equal the file EXPECTED_OUT and standard error stay empty; on a
# failure, standard output must stay empty and standard error hold one line.
cmake_minimum_required(VERSION 3.25)

execute_process(COMMAND "${CLI}" ${ARGS}
    OUTPUT_VARIABLE out
    ERROR_VARIABLE err
    RESULT_VARIABLE status)

set(expectedOut "")
if(EXPECTED_STATUS STREQUAL "0")
  file(READ "${EXPECTED_OUT}" expectedOut)
endif()
set(faults "")
if(NOT "${status}" STREQUAL "${EXPECTED_STATUS}")
  string(APPEND faults "exit status ${status}, expected ${EXPECTED_STATUS}\n")
endif()
if(NOT "${out}" STREQUAL "${expectedOut}")
  string(APPEND faults "standard output:\n${out}expected:\n${expectedOut}")
endif()
if(EXPECTED_STATUS STREQUAL "0" AND NOT "${err}" STREQUAL "")
  string(APPEND faults "standard error:\n${err}")
endif()
if(NOT EXPECTED_STATUS STREQUAL "0" AND NOT "${err}" MATCHES "^velmora-cli[^\n]*\n$")
  string(APPEND faults "standard error is not one message:\n${err}")
endif()
if(NOT faults STREQUAL "")
  # NOTICE prints the texts as they are; an error message would reflow their blanks.
  message(NOTICE "${faults}")
  message(FATAL_ERROR "velmora-cli ${ARGS} differs from what is expected")
endif()
