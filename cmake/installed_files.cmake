# The files that name where the program is installed (the manual page, the crontab line and the
# service) are made from their templates for one installation prefix. CMakeLists.txt makes them
# at configure time for the build tree; install_files.cmake.in makes them again at install time
# for the prefix that `cmake --install` or cpack installs into, so that they always agree.
#
# zelkam_make_installed_files(PREFIX OUT) writes OUT/zelkam.1, OUT/zelkam.cron (a line of a
# user's crontab), OUT/cron.d/zelkam (for /etc/cron.d, whose files' names have no dot) and
# OUT/zelkam.service. It needs ZELKAM_SOURCE_DIR, PROJECT_VERSION, ZELKAM_BINDIR and
# ZELKAM_DOCDIR (the install directories as GNUInstallDirs gives them, relative or absolute).
function(zelkam_full_dir out prefix dir)
  if(IS_ABSOLUTE "${dir}")
    set(${out} "${dir}" PARENT_SCOPE)
  else()
    set(${out} "${prefix}/${dir}" PARENT_SCOPE)
  endif()
endfunction()

function(zelkam_make_installed_files prefix out)
  zelkam_full_dir(bindir "${prefix}" "${ZELKAM_BINDIR}")
  zelkam_full_dir(docdir "${prefix}" "${ZELKAM_DOCDIR}")
  set(ZELKAM_BINARY "${bindir}/zelkam")
  set(ZELKAM_EXAMPLES_DIR "${docdir}/examples/")
  configure_file("${ZELKAM_SOURCE_DIR}/man/zelkam.1.in" "${out}/zelkam.1" @ONLY)
  configure_file("${ZELKAM_SOURCE_DIR}/examples/zelkam.cron.in" "${out}/zelkam.cron" @ONLY)
  configure_file("${ZELKAM_SOURCE_DIR}/examples/cron.d/zelkam.in" "${out}/cron.d/zelkam" @ONLY)
  configure_file("${ZELKAM_SOURCE_DIR}/examples/zelkam.service.in" "${out}/zelkam.service"
                 @ONLY)
endfunction()
