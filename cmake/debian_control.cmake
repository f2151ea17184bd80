# cpack's package says what debian/control says of the package that dh builds, read from there
# once: the maintainer, the section, the priority and the description (its first line the
# summary, the rest with the one blank of each line taken off, as cpack puts it back).
file(READ "${CMAKE_SOURCE_DIR}/debian/control" zelkam_control)

function(zelkam_control_field out name)
  if(NOT zelkam_control MATCHES "\n${name}: ([^\n]*)")
    message(FATAL_ERROR "debian/control has no ${name} field")
  endif()
  set(${out} "${CMAKE_MATCH_1}" PARENT_SCOPE)
endfunction()

zelkam_control_field(CPACK_DEBIAN_PACKAGE_MAINTAINER Maintainer)
zelkam_control_field(CPACK_DEBIAN_PACKAGE_SECTION Section)
zelkam_control_field(CPACK_DEBIAN_PACKAGE_PRIORITY Priority)
zelkam_control_field(CPACK_PACKAGE_DESCRIPTION_SUMMARY Description)
set(CPACK_PACKAGE_CONTACT "${CPACK_DEBIAN_PACKAGE_MAINTAINER}")
if(NOT zelkam_control MATCHES "\nDescription: [^\n]*\n(( [^\n]*\n)+)")
  message(FATAL_ERROR "debian/control has no long description")
endif()
string(REGEX REPLACE "(^|\n) " "\\1" CPACK_DEBIAN_PACKAGE_DESCRIPTION "${CMAKE_MATCH_1}")
string(STRIP "${CPACK_DEBIAN_PACKAGE_DESCRIPTION}" CPACK_DEBIAN_PACKAGE_DESCRIPTION)
