# install_gzipped(SOURCE DESTINATION): installs SOURCE compressed, as Debian wants manual pages
# and changelogs. The .gz is made at build time in the build tree, so the repository keeps the
# plain text; gzip -9n stores neither name nor time, so a rebuild gives the same bytes.
find_program(GZIP gzip REQUIRED)

function(install_gzipped source destination)
  get_filename_component(source "${source}" ABSOLUTE)
  get_filename_component(name "${source}" NAME)
  set(plain "${CMAKE_CURRENT_BINARY_DIR}/gzipped/${name}")
  add_custom_command(OUTPUT "${plain}.gz"
      COMMAND ${CMAKE_COMMAND} -E copy "${source}" "${plain}"
      COMMAND ${GZIP} -9nf "${plain}"
      DEPENDS "${source}"
      COMMENT "Compressing ${name}"
      VERBATIM)
  string(MAKE_C_IDENTIFIER "gzip_${name}" target)
  add_custom_target(${target} ALL DEPENDS "${plain}.gz")
  install(FILES "${plain}.gz" DESTINATION "${destination}")
endfunction()
