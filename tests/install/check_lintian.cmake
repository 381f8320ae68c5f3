# Runs lintian on the package that install.package built and fails on any error or warning it
# reports; informational tags may stay. Where lintian is not installed the test is skipped
# (its notice is the skip pattern).
# Set OUT_DIR.
cmake_minimum_required(VERSION 3.25)

find_program(lintian lintian)
if(NOT lintian)
  message(NOTICE "lintian not found: the package is not checked")
  return()
endif()

file(GLOB packages "${OUT_DIR}/*.deb")
list(LENGTH packages count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "expected the one package install.package builds in ${OUT_DIR}, found ${count}")
endif()

execute_process(COMMAND "${lintian}" --fail-on error,warning "${packages}"
    OUTPUT_VARIABLE report ERROR_VARIABLE errors RESULT_VARIABLE status)
string(REGEX MATCHALL "(^|\n)[EW]: [^\n]*" faults "${report}")
if(faults OR NOT status EQUAL 0)
  # NOTICE keeps lintian's lines as they are; an error message would reflow them.
  message(NOTICE "${report}${errors}")
  message(FATAL_ERROR "lintian ${packages} reports errors or warnings (status ${status})")
endif()
message(STATUS "lintian ${packages}: no error or warning\n${report}")
