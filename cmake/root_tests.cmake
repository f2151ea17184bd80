# Tests that need root (to mount a tmpfs, give files to another user, run as one) say so where
# they skip without it: GTEST_SKIP() << "needs root ...". They are labelled `root` here, so that
# `ctest -LE root` leaves them out where root is no real root (a package build under fakeroot or
# in a user namespace). The skip is found in the sources at configure time, under the TEST or
# TEST_F (or TEST_P, with any instance and parameter) that holds it.
#
# zelkam_label_root_tests(TARGET LABELS SOURCE...): TARGET's tests that need root get LABELS
# (which should repeat the labels the tests have already) and `root`. Call it after
# gtest_discover_tests(TARGET), whose list of the tests it reads.
function(zelkam_label_root_tests target labels)
  set(names "")
  foreach(source IN LISTS ARGN)
    file(STRINGS "${source}" lines REGEX "^TEST(_F|_P)?\\(|needs root")
    set(current "")
    foreach(line IN LISTS lines)
      if(line MATCHES "^TEST(_F|_P)?\\( *([A-Za-z0-9_]+), *([A-Za-z0-9_]+)")
        set(current "${CMAKE_MATCH_2}\\\\.${CMAKE_MATCH_3}")
      elseif(current)
        list(APPEND names "${current}")
      endif()
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES names)
  list(JOIN names "|" pattern)
  list(APPEND labels root)
  set(file "${CMAKE_BINARY_DIR}/${target}_root_labels.cmake")
  file(WRITE "${file}"
       "foreach(test IN LISTS ${target}_TESTS)\n"
       "  if(test MATCHES \"^([^/]+/)?(${pattern})(/[^/]+)?$\")\n"
       "    set_tests_properties(\"\${test}\" PROPERTIES LABELS \"${labels}\")\n"
       "  endif()\n"
       "endforeach()\n")
  if(NOT names)
    file(WRITE "${file}" "")
  endif()
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${file}")
endfunction()
