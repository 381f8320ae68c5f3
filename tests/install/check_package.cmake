# Builds the Debian package from this build tree with cpack and checks its control fields and
# its file list: both programs, the menu entry, the icons, the manual pages, the copyright file,
# a changelog whose latest entry is this version, and dependencies found from the binaries that
# name the Qt 6 Widgets runtime.
# Set CPACK, CPACK_CONFIG, DPKG_DEB, GZIP, OUT_DIR and VERSION.
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE "${OUT_DIR}")
execute_process(COMMAND "${CPACK}" --config "${CPACK_CONFIG}" -B "${OUT_DIR}"
    OUTPUT_VARIABLE log ERROR_VARIABLE log RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cpack failed (${status}):\n${log}")
endif()
file(GLOB packages "${OUT_DIR}/*.deb")
list(LENGTH packages count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "expected one package in ${OUT_DIR}, found ${count}:\n${log}")
endif()
set(package "${packages}")

set(faults "")
macro(fault text)
  list(APPEND faults "${text}")
endmacro()

get_filename_component(fileName "${package}" NAME)
if(NOT fileName MATCHES "^velmora_${VERSION}_[a-z0-9]+\\.deb$")
  fault("package file named ${fileName}")
endif()

function(control_field name out)
  execute_process(COMMAND "${DPKG_DEB}" -f "${package}" ${name}
      OUTPUT_VARIABLE value OUTPUT_STRIP_TRAILING_WHITESPACE)
  set(${out} "${value}" PARENT_SCOPE)
endfunction()
control_field(Package name)
control_field(Version version)
control_field(Depends depends)
control_field(Section section)
if(NOT name STREQUAL "velmora")
  fault("Package: ${name}")
endif()
if(NOT version STREQUAL "${VERSION}")
  fault("Version: ${version}, expected ${VERSION}")
endif()
if(NOT section STREQUAL "science")
  fault("Section: ${section}")
endif()
# libqt6widgets6 comes from dpkg-shlibdeps reading the program; qt6-qpa-plugins is the one
# dependency named by hand, as Qt loads it at run time.
foreach(dependency libqt6widgets6 libc6 qt6-qpa-plugins)
  if(NOT depends MATCHES "(^|[ ,])${dependency}([ ,(]|$)")
    fault("Depends lacks ${dependency}: ${depends}")
  endif()
endforeach()

execute_process(COMMAND "${DPKG_DEB}" -c "${package}" OUTPUT_VARIABLE listing RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  fault("dpkg-deb -c failed (${status})")
endif()
set(expected usr/bin/velmora usr/bin/velmora-cli usr/bin/velmora-controller-sim
    usr/share/applications/velmora.desktop usr/share/man/man1/velmora-cli.1.gz
    usr/share/man/man1/velmora.1.gz usr/share/man/man1/velmora-controller-sim.1.gz
    usr/share/doc/velmora/copyright usr/share/doc/velmora/changelog.gz)
foreach(size 16 24 32 48 64 128 256)
  list(APPEND expected usr/share/icons/hicolor/${size}x${size}/apps/velmora.png)
endforeach()
foreach(file IN LISTS expected)
  if(NOT listing MATCHES " \\./${file}\n")
    fault("not in the package: /${file}")
  endif()
endforeach()

# A new version needs its changelog entry: the latest one must name the package's version.
set(root "${OUT_DIR}/root")
execute_process(COMMAND "${DPKG_DEB}" -x "${package}" "${root}")
execute_process(COMMAND "${GZIP}" -dc "${root}/usr/share/doc/velmora/changelog.gz"
    OUTPUT_VARIABLE changelog ERROR_QUIET)
string(REPLACE "." "\\." versionPattern "${VERSION}")
if(NOT changelog MATCHES "^velmora \\(${versionPattern}\\) ")
  string(REGEX MATCH "^[^\n]*" latest "${changelog}")
  fault("the changelog's latest entry is \"${latest}\", not version ${VERSION}")
endif()

if(faults)
  list(JOIN faults "\n  " text)
  # NOTICE keeps the listing's lines as they are; an error message would reflow them.
  message(NOTICE "${listing}")
  message(FATAL_ERROR "${package} is not as expected:\n  ${text}")
endif()
message(STATUS "${package}: Depends: ${depends}")
