# Fails when a command, option or argument that velmora-cli's help lists is missing from its
# manual page, so that the two cannot drift apart: each command (and each command under it,
# such as "table altitude") needs a .SS heading of its own; each option and argument must be
# named somewhere in the page. Set CLI and PAGE.
cmake_minimum_required(VERSION 3.25)

# The lines of "velmora-cli ARGS --help", as a list. Brackets and semicolons would bend CMake's
# list splitting, and no name contains them.
function(help_lines out)
  execute_process(COMMAND "${CLI}" ${ARGN} --help
      OUTPUT_VARIABLE text ERROR_VARIABLE error RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "velmora-cli ${ARGN} --help failed (${status}): ${error}")
  endif()
  string(REGEX REPLACE "[][;]" " " text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  set(${out} "${lines}" PARENT_SCOPE)
endfunction()

# The first words of the entries of one section of a help text ("Options", "Subcommands",
# "Positionals"). Entries stand two columns in, their continuation lines deeper.
function(section_entries lines section out)
  set(entries "")
  set(inside FALSE)
  foreach(line IN LISTS lines)
    if(line STREQUAL "${section}:")
      set(inside TRUE)
    elseif(inside AND line MATCHES "^  ([^ ]+)")
      list(APPEND entries "${CMAKE_MATCH_1}")
    elseif(inside AND NOT line MATCHES "^   ")
      set(inside FALSE)
    endif()
  endforeach()
  set(${out} "${entries}" PARENT_SCOPE)
endfunction()

file(READ "${PAGE}" page)
# The page as it reads: roff's minus signs as hyphens, font changes gone.
string(REPLACE "\\-" "-" plain "${page}")
string(REGEX REPLACE "\\\\f[BIRP]" "" plain "${plain}")
set(plain "\n${plain}\n")

set(missing "")
set(pending "<top>")
set(commandCount 0)
while(pending)
  list(POP_FRONT pending path)
  if(path STREQUAL "<top>")
    set(args "")
  else()
    string(REPLACE " " ";" args "${path}")
    math(EXPR commandCount "${commandCount} + 1")
  endif()
  help_lines(lines ${args})

  section_entries("${lines}" Subcommands subcommands)
  foreach(name IN LISTS subcommands)
    if(path STREQUAL "<top>")
      set(child "${name}")
    else()
      set(child "${path} ${name}")
    endif()
    # A command with commands under it is documented through them.
    help_lines(childLines ${args} ${name})
    section_entries("${childLines}" Subcommands grandchildren)
    if(NOT grandchildren AND NOT plain MATCHES "\n\\.SS \"?${child}\"?\n")
      list(APPEND missing "command \"${child}\" (a .SS heading)")
    endif()
    list(APPEND pending "${child}")
  endforeach()

  section_entries("${lines}" Options options)
  foreach(entry IN LISTS options)
    string(REPLACE "," ";" names "${entry}")
    foreach(option IN LISTS names)
      if(NOT plain MATCHES "[^a-z-]${option}[^a-z-]")
        list(APPEND missing "option ${option} of \"${path}\"")
      endif()
    endforeach()
  endforeach()

  section_entries("${lines}" Positionals positionals)
  foreach(argument IN LISTS positionals)
    if(NOT plain MATCHES "[^A-Z]${argument}[^A-Z]")
      list(APPEND missing "argument ${argument} of \"${path}\"")
    endif()
  endforeach()
endwhile()

if(commandCount EQUAL 0)
  message(FATAL_ERROR "velmora-cli --help lists no command")
endif()
list(REMOVE_DUPLICATES missing)
if(missing)
  list(JOIN missing "\n  " text)
  message(FATAL_ERROR "${PAGE} lacks what velmora-cli --help lists:\n  ${text}")
endif()
message(STATUS "the manual page covers all ${commandCount} commands of velmora-cli --help")
