# Writes an altimeter report with failures, head correction, warnings and a record full of
# markup characters, then has xmllint parse it. Set CLI, XMLLINT, READINGS and OUT.
cmake_minimum_required(VERSION 3.25)

file(REMOVE "${OUT}")
execute_process(COMMAND "${CLI}" sheet altimeter --max-altitude 41000 --readings "${READINGS}"
        --aircraft "<b>x</b> & 'q' \"r\"" --instrument-part "]]> <!-- -->" --date 2024-05-02
        --head-height 3.5 --set-uncertainty 0.008 --format html -o "${OUT}"
    RESULT_VARIABLE status ERROR_VARIABLE err)
# 3: written, with the verdict FAIL.
if(NOT status EQUAL 3 OR NOT EXISTS "${OUT}")
  message(FATAL_ERROR "velmora-cli gave ${status} and no report: ${err}")
endif()
execute_process(COMMAND "${XMLLINT}" --noout "${OUT}" RESULT_VARIABLE status ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the report is not well-formed XML:\n${err}")
endif()
