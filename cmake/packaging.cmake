# `make package`: a Debian package of everything `cmake --install` puts in place. The libraries it
# needs are read from the binaries by dpkg-shlibdeps, so they follow whatever the build links.
# Only the top-level project packages; configuring needs none of the Debian tools, cpack does.
if(NOT PROJECT_IS_TOP_LEVEL)
  return()
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velmora)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION}) # 1.10, as the window's caption says
set(CPACK_PACKAGE_VENDOR "Velmora project")
# A reserved domain that reaches no one: the package needs an address, and there is no list.
set(CPACK_PACKAGE_CONTACT "Velmora maintainers <maintainers@velmora.invalid>")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "air data calculator for pitot-static testing")
# The summary becomes the first line of the package's description, this text the rest.
set(CPACK_PACKAGE_DESCRIPTION
    "Velmora links six air data values: static, impact and total pressure,
pressure altitude, calibrated airspeed and Mach number. Edit one and the
others follow from the standard atmosphere and the pitot relations, in the
units chosen. A second window gives the pressure change for an altitude or
airspeed step. velmora-cli gives the same figures from the shell, and
velmora-sheet runs altimeter, airspeed and static leak test sheets at the
bench, graded against the published tolerances. velmora-cli drives the
bench's two-module pressure controller, and velmora-controller-sim
simulates one for trying it without an instrument.")
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT) # velmora_1.10_amd64.deb
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt loads its platform plugins at run time, where dpkg-shlibdeps cannot see them; without one
# the window cannot open, and libqt6gui6 only recommends them.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
# The layout is measured for Arial and Courier New; Liberation has their metrics.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-liberation")

# The copyright file Debian asks for, in its machine-readable form: the notice and the terms are
# those of LICENSE, indented as the format wants (a blank line becomes " .").
file(READ "${PROJECT_SOURCE_DIR}/LICENSE" license)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/LICENSE")
string(REGEX MATCH "Copyright \\(c\\) ([^\n]+)" notice "${license}")
set(LICENSE_COPYRIGHT "${CMAKE_MATCH_1}")
string(REGEX MATCH "Permission is hereby granted.*" terms "${license}")
if(NOT LICENSE_COPYRIGHT OR NOT terms)
  message(FATAL_ERROR "LICENSE lacks its copyright line or its terms")
endif()
string(STRIP "${terms}" terms)
string(REPLACE "\n\n" "\n.\n" terms "${terms}")
string(REPLACE "\n" "\n " LICENSE_TERMS " ${terms}")
configure_file(cmake/copyright.in "${PROJECT_BINARY_DIR}/package/copyright" @ONLY)
install(FILES "${PROJECT_BINARY_DIR}/package/copyright" DESTINATION ${CMAKE_INSTALL_DOCDIR})
# A native package (its version has no Debian revision), so the changelog is changelog.gz.
install_gzipped(cmake/changelog ${CMAKE_INSTALL_DOCDIR})

include(CPack)
