# The hardening and reproducibility flags. The caller's flags stand as given: a distribution
# passes its own (dpkg-buildflags fills CPPFLAGS, CXXFLAGS and LDFLAGS), and for each kind of
# flag the project adds its default only where the caller gave no flag of that kind at all, so
# that neither a stronger choice (-D_FORTIFY_SOURCE=3) nor a weaker one (-fno-stack-protector)
# is overridden. The caller's compile flags are CMAKE_CXX_FLAGS (with those of the build type)
# and CXXFLAGS, for fortify CPPFLAGS too; the link flags CMAKE_EXE_LINKER_FLAGS and LDFLAGS.
# The configure step prints one line with what was added and one with what the caller gave.
#
# Included once from CMakeLists.txt, after the sanitizer and fuzzer options are known.

string(TOUPPER "${CMAKE_BUILD_TYPE}" zelkam_build_type)
separate_arguments(zelkam_compile_words UNIX_COMMAND
  "${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${zelkam_build_type}} $ENV{CXXFLAGS}")
separate_arguments(zelkam_cpp_words UNIX_COMMAND "$ENV{CPPFLAGS}")
separate_arguments(zelkam_link_words UNIX_COMMAND
  "${CMAKE_EXE_LINKER_FLAGS} ${CMAKE_EXE_LINKER_FLAGS_${zelkam_build_type}} $ENV{LDFLAGS}")
set(zelkam_flags_added "")
set(zelkam_flags_given "")

# zelkam_flag_kind(OUT WORDS REGEX): the words of the list variable WORDS that match REGEX, the
# pattern of one kind of flag, in order; they are noted as the caller's.
function(zelkam_flag_kind out words regex)
  set(found "")
  foreach(word IN LISTS ${words})
    if(word MATCHES "${regex}")
      list(APPEND found "${word}")
    endif()
  endforeach()
  set(${out} "${found}" PARENT_SCOPE)
  set(zelkam_flags_given ${zelkam_flags_given} ${found} PARENT_SCOPE)
endfunction()

# zelkam_default_flags(compile|link WORDS REGEX FLAG...): adds the FLAGs unless the caller gave a
# flag of the kind that REGEX matches.
function(zelkam_default_flags what words regex)
  zelkam_flag_kind(given ${words} "${regex}")
  if(NOT given)
    cmake_language(CALL add_${what}_options ${ARGN})
    set(zelkam_flags_added ${zelkam_flags_added} ${ARGN} PARENT_SCOPE)
  endif()
  set(zelkam_flags_given ${zelkam_flags_given} PARENT_SCOPE)
endfunction()

if(ZELKAM_HARDENING)
  zelkam_default_flags(compile zelkam_compile_words "^-f(no-)?stack-protector"
                       -fstack-protector-strong)
  zelkam_default_flags(compile zelkam_compile_words "^-W(no-)?(error=)?format"
                       -Wformat -Werror=format-security)
  zelkam_default_flags(link zelkam_link_words "-z,?(no)?relro" -Wl,-z,relro)
  zelkam_default_flags(link zelkam_link_words "-z,?(now|lazy)" -Wl,-z,now)
endif()

# Fortify. CMake reads CXXFLAGS but not CPPFLAGS: where only CPPFLAGS names the level, its
# fortify words are passed on as they stand. The project's own level needs optimisation, and is
# left out where a sanitizer watches the same calls.
set(zelkam_fortify "^-[DU]_FORTIFY_SOURCE(=.*)?$")
zelkam_flag_kind(zelkam_fortify_given zelkam_compile_words "${zelkam_fortify}")
zelkam_flag_kind(zelkam_fortify_cpp zelkam_cpp_words "${zelkam_fortify}")
if(zelkam_fortify_cpp AND NOT zelkam_fortify_given)
  add_compile_options(${zelkam_fortify_cpp})
elseif(NOT zelkam_fortify_given AND ZELKAM_HARDENING AND NOT ZELKAM_SANITIZE AND NOT ZELKAM_FUZZ)
  add_compile_options("$<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
  list(APPEND zelkam_flags_added "-U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=2 (not in Debug)")
endif()

# Reproducible across build paths: the debug information and __FILE__ (assert) name the source
# and the build directory only relative to themselves. Of two maps that match, GCC and clang take
# the later, so a build directory inside the source tree is "build" too, whatever its name.
set(zelkam_maps "-ffile-prefix-map=${CMAKE_SOURCE_DIR}=.")
if(NOT CMAKE_BINARY_DIR STREQUAL CMAKE_SOURCE_DIR)
  list(APPEND zelkam_maps "-ffile-prefix-map=${CMAKE_BINARY_DIR}=build")
endif()
zelkam_flag_kind(zelkam_debug_maps zelkam_compile_words "^-f(file|debug)-prefix-map=")
zelkam_flag_kind(zelkam_macro_maps zelkam_compile_words "^-f(file|macro)-prefix-map=")
if(zelkam_debug_maps AND NOT zelkam_macro_maps)
  list(TRANSFORM zelkam_maps REPLACE "^-ffile-" "-fmacro-")
elseif(zelkam_macro_maps AND NOT zelkam_debug_maps)
  list(TRANSFORM zelkam_maps REPLACE "^-ffile-" "-fdebug-")
endif()
if(NOT (zelkam_debug_maps AND zelkam_macro_maps))
  add_compile_options(${zelkam_maps})
  list(APPEND zelkam_flags_added ${zelkam_maps})
endif()

list(REMOVE_DUPLICATES zelkam_flags_given)
list(JOIN zelkam_flags_added " " zelkam_flags_added)
list(JOIN zelkam_flags_given " " zelkam_flags_given)
message(STATUS "zelkam: flags added: ${zelkam_flags_added}")
if(zelkam_flags_given)
  message(STATUS "zelkam: flags of those kinds that the caller gave: ${zelkam_flags_given}")
endif()
