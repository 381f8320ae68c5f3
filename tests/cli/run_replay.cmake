# Runs "velmora-cli replay" on a step file and compares its standard output, its standard error
# and its exit status with the expected ones. Set CLI, STEPS, EXPECTED_OUT, EXPECTED_STATUS and
# optionally EXPECTED_ERR (without it, standard error must stay empty).
cmake_minimum_required(VERSION 3.25)

execute_process(COMMAND "${CLI}" replay
    INPUT_FILE "${STEPS}"
    OUTPUT_VARIABLE out
    ERROR_VARIABLE err
    RESULT_VARIABLE status)

file(READ "${EXPECTED_OUT}" expectedOut)
set(expectedErr "")
if(DEFINED EXPECTED_ERR)
  file(READ "${EXPECTED_ERR}" expectedErr)
endif()

set(faults "")
if(NOT "${status}" STREQUAL "${EXPECTED_STATUS}")
  string(APPEND faults "exit status ${status}, expected ${EXPECTED_STATUS}\n")
endif()
if(NOT "${out}" STREQUAL "${expectedOut}")
  string(APPEND faults "standard output:\n${out}expected:\n${expectedOut}")
endif()
if(NOT "${err}" STREQUAL "${expectedErr}")
  string(APPEND faults "standard error:\n${err}expected:\n${expectedErr}")
endif()
if(NOT faults STREQUAL "")
  # NOTICE prints the texts as they are; an error message would reflow their blanks.
  message(NOTICE "${faults}")
  message(FATAL_ERROR "replay of ${STEPS} differs from what is expected")
endif()
