# Installs the build into an empty staging folder and checks what a desktop needs of it: the
# programs (the controller simulator among them), the two menu entries, each icon at every size
# a theme looks for, the compressed manual pages, and the copyright file and changelog Debian
# asks for. desktop-file-validate and man check the entry and the pages where they are installed
# (the set-up installs both); without them those two checks are skipped with a notice.
# Set BUILD_DIR, STAGING and WITH_UI.
cmake_minimum_required(VERSION 3.25)

set(faults "")
macro(fault text)
  list(APPEND faults "${text}")
endmacro()

file(REMOVE_RECURSE "${STAGING}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${STAGING}"
    OUTPUT_VARIABLE log ERROR_VARIABLE log RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${status}):\n${log}")
endif()

set(cli "${STAGING}/bin/velmora-cli")
set(manDir "${STAGING}/share/man/man1")
set(entries "${STAGING}/share/applications/velmora.desktop"
    "${STAGING}/share/applications/velmora-sheet.desktop")
set(sim "${STAGING}/bin/velmora-controller-sim")
set(pages "${manDir}/velmora-cli.1.gz" "${manDir}/velmora-controller-sim.1.gz")
set(expected "${cli}" "${sim}" "${STAGING}/share/doc/velmora/copyright"
    "${STAGING}/share/doc/velmora/changelog.gz")
set(iconSizes 16 24 32 48 64 128 256)
set(windowPrograms velmora velmora-sheet)
if(WITH_UI)
  list(APPEND expected ${entries})
  foreach(program IN LISTS windowPrograms)
    list(APPEND expected "${STAGING}/bin/${program}")
    list(APPEND pages "${manDir}/${program}.1.gz")
    foreach(size IN LISTS iconSizes)
      list(APPEND expected "${STAGING}/share/icons/hicolor/${size}x${size}/apps/${program}.png")
    endforeach()
  endforeach()
endif()
list(APPEND expected ${pages})
foreach(file IN LISTS expected)
  if(NOT EXISTS "${file}")
    fault("not installed: ${file}")
  endif()
endforeach()

# The installed companion runs from its new place.
execute_process(COMMAND "${cli}" --help OUTPUT_VARIABLE help RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT help MATCHES "replay")
  fault("installed velmora-cli --help failed (${status})")
endif()
execute_process(COMMAND "${sim}" --version OUTPUT_VARIABLE version RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT version MATCHES "^velmora-controller-sim ")
  fault("installed velmora-controller-sim --version failed (${status})")
endif()

if(WITH_UI)
  # Each icon a PNG of its size: the signature, then width and height in the IHDR chunk.
  foreach(program IN LISTS windowPrograms)
    foreach(size IN LISTS iconSizes)
      set(icon "${STAGING}/share/icons/hicolor/${size}x${size}/apps/${program}.png")
      if(NOT EXISTS "${icon}")
        continue()
      endif()
      file(READ "${icon}" head LIMIT 24 HEX)
      math(EXPR sizeHex "${size}" OUTPUT_FORMAT HEXADECIMAL)
      string(REGEX REPLACE "^0x" "" sizeHex "${sizeHex}")
      string(LENGTH "${sizeHex}" digits)
      math(EXPR padding "8 - ${digits}")
      string(REPEAT "0" ${padding} zeros)
      set(sizeField "${zeros}${sizeHex}")
      if(NOT head STREQUAL "89504e470d0a1a0a0000000d49484452${sizeField}${sizeField}")
        fault("${icon} is not a ${size} x ${size} PNG (header ${head})")
      endif()
    endforeach()
  endforeach()

  # Each entry starts its own program with its own icon.
  set(entryLines_velmora "Exec=velmora" "Icon=velmora" "GenericName=Air data calculator")
  set(entryLines_velmora-sheet "Exec=velmora-sheet %f" "Icon=velmora-sheet"
      "Name=Velmora Test Sheet")
  find_program(validator desktop-file-validate)
  foreach(program IN LISTS windowPrograms)
    set(entry "${STAGING}/share/applications/${program}.desktop")
    if(NOT EXISTS "${entry}")
      continue()
    endif()
    file(STRINGS "${entry}" lines)
    foreach(line ${entryLines_${program}} "Type=Application")
      if(NOT line IN_LIST lines)
        fault("${entry} lacks the line \"${line}\"")
      endif()
    endforeach()
    if(validator)
      execute_process(COMMAND "${validator}" "${entry}"
          OUTPUT_VARIABLE said ERROR_VARIABLE said RESULT_VARIABLE status)
      if(NOT status EQUAL 0 OR NOT said STREQUAL "")
        fault("desktop-file-validate (${status}): ${said}")
      endif()
    endif()
  endforeach()
  if(NOT validator)
    message(NOTICE "desktop-file-validate not found: the menu entries are not validated")
  endif()
endif()

find_program(man man)
foreach(page IN LISTS pages)
  if(NOT man OR NOT EXISTS "${page}")
    continue()
  endif()
  # A fixed locale and width, so that the warnings do not depend on the terminal.
  execute_process(COMMAND "${CMAKE_COMMAND}" -E env LC_ALL=C.UTF-8 MANWIDTH=80
      "${man}" -l --warnings "${page}"
      OUTPUT_VARIABLE shown ERROR_VARIABLE warnings RESULT_VARIABLE status)
  if(NOT status EQUAL 0 OR NOT warnings STREQUAL "")
    fault("man -l --warnings ${page} (${status}): ${warnings}")
  endif()
  get_filename_component(program "${page}" NAME_WE)
  # man justifies the line, so the blanks between the words may be more than one.
  if(NOT shown MATCHES
     "\n +${program} +- +(air +data +calculator|test +sheets|simulated +pressure +controller)")
    fault("${page} renders without its NAME line")
  endif()
endforeach()
if(NOT man)
  message(NOTICE "man not found: the manual pages are not rendered")
endif()

if(faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "the installed tree in ${STAGING} is not as expected:\n  ${text}")
endif()
list(LENGTH expected count)
message(STATUS "${count} files installed and checked in ${STAGING}")
