# A GoogleTest binary is one CTest test: gtest runs every case in one process and prints each
# failure, which saves a sanitizer-instrumented process start per case.
function(jelvi_add_gtest target)
  cmake_parse_arguments(ARG "" "" "LABELS" ${ARGN})
  add_test(NAME ${target} COMMAND ${target} --gtest_brief=1)
  # In an optimised build (the Windows one) the tests' own code is built for a quick compile; the
  # libraries under test keep the build's optimisation.
  target_compile_options(${target} PRIVATE $<$<CONFIG:Release>:-O1>)
  if(ARG_LABELS)
    set_tests_properties(${target} PROPERTIES LABELS "${ARG_LABELS}")
  endif()
endfunction()
