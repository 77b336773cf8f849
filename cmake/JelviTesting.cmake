# A GoogleTest binary is one CTest test: gtest runs every case in one process and prints each
# failure, which saves a sanitizer-instrumented process start per case.
function(jelvi_add_gtest target)
  cmake_parse_arguments(ARG "" "" "LABELS" ${ARGN})
  add_test(NAME ${target} COMMAND ${target} --gtest_brief=1)
  if(ARG_LABELS)
    set_tests_properties(${target} PROPERTIES LABELS "${ARG_LABELS}")
  endif()
endfunction()
