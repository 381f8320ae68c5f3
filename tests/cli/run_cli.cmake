# Runs velmora-cli with ARGS (a ;-list), with standard input from STEPS when it is set, and checks
# what it did:
# - the exit status is EXPECTED_STATUS;
# - standard output equals the file EXPECTED_OUT, or is empty when there is no such file;
# - standard error equals the file EXPECTED_ERR when that is set; otherwise it stays empty on
#   success and holds one message on a failure.
cmake_minimum_required(VERSION 3.25)

set(input "")
if(DEFINED STEPS)
  set(input INPUT_FILE "${STEPS}")
endif()
execute_process(COMMAND "${CLI}" ${ARGS}
    ${input}
    OUTPUT_VARIABLE out
    ERROR_VARIABLE err
    RESULT_VARIABLE status)

set(expectedOut "")
if(DEFINED EXPECTED_OUT AND EXISTS "${EXPECTED_OUT}")
  file(READ "${EXPECTED_OUT}" expectedOut)
endif()

set(faults "")
if(NOT "${status}" STREQUAL "${EXPECTED_STATUS}")
  string(APPEND faults "exit status ${status}, expected ${EXPECTED_STATUS}\n")
endif()
if(NOT "${out}" STREQUAL "${expectedOut}")
  string(APPEND faults "standard output:\n${out}expected:\n${expectedOut}")
endif()
if(DEFINED EXPECTED_ERR)
  file(READ "${EXPECTED_ERR}" expectedErr)
  if(NOT "${err}" STREQUAL "${expectedErr}")
    string(APPEND faults "standard error:\n${err}expected:\n${expectedErr}")
  endif()
elseif(EXPECTED_STATUS STREQUAL "0")
  if(NOT "${err}" STREQUAL "")
    string(APPEND faults "standard error:\n${err}")
  endif()
elseif(NOT "${err}" MATCHES "^velmora-cli[^\n]*\n$")
  string(APPEND faults "standard error is not one message:\n${err}")
endif()
if(NOT faults STREQUAL "")
  # NOTICE prints the texts as they are; an error message would reflow their blanks.
  message(NOTICE "${faults}")
  message(FATAL_ERROR "velmora-cli ${ARGS} ${STEPS} differs from what is expected")
endif()
