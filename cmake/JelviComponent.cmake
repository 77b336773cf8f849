# Headers almost every translation unit includes; precompiled once per target.
set(JELVI_PCH_HEADERS
    "$<$<COMPILE_LANGUAGE:CXX>:<nlohmann/json.hpp$<ANGLE-R>>"
    "$<$<COMPILE_LANGUAGE:CXX>:<string$<ANGLE-R>>"
    "$<$<COMPILE_LANGUAGE:CXX>:<vector$<ANGLE-R>>"
    "$<$<COMPILE_LANGUAGE:CXX>:<map$<ANGLE-R>>"
    "$<$<COMPILE_LANGUAGE:CXX>:<optional$<ANGLE-R>>"
    "$<$<COMPILE_LANGUAGE:CXX>:<variant$<ANGLE-R>>")

# One compiler component = one folder of sources under src/<dir>/ and its tests under tests/<dir>/,
# where <dir> is the component's name unless DIR names a nested folder.
# jelvi_component(<name> [DIR <dir>] [DEPS <targets>...]) defines the library jelvi_<name> and, when
# tests exist, the GoogleTest executable jelvi_<name>_tests registered with CTest.
function(jelvi_component name)
  cmake_parse_arguments(ARG "" "DIR" "DEPS;TEST_DEPS" ${ARGN})
  if(NOT ARG_DIR)
    set(ARG_DIR ${name})
  endif()
  set(src_dir ${CMAKE_CURRENT_SOURCE_DIR}/src/${ARG_DIR})
  set(test_dir ${CMAKE_CURRENT_SOURCE_DIR}/tests/${ARG_DIR})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${src_dir}/*.cpp ${src_dir}/*.c)
  if(sources)
    add_library(jelvi_${name} STATIC ${sources})
    target_include_directories(jelvi_${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/src)
    target_link_libraries(jelvi_${name} PUBLIC ${ARG_DEPS})
    # The precompiled headers include the JSON library, so every component's compile needs it.
    target_link_libraries(jelvi_${name} PRIVATE nlohmann_json::nlohmann_json)
    target_precompile_headers(jelvi_${name} PRIVATE ${JELVI_PCH_HEADERS})
  else()
    add_library(jelvi_${name} INTERFACE)
    target_include_directories(jelvi_${name} INTERFACE ${CMAKE_CURRENT_SOURCE_DIR}/src)
    target_link_libraries(jelvi_${name} INTERFACE ${ARG_DEPS})
  endif()
  if(JELVI_BUILD_TESTS)
    file(GLOB_RECURSE tests CONFIGURE_DEPENDS ${test_dir}/*.cpp)
    if(tests)
      add_executable(jelvi_${name}_tests ${tests})
      target_include_directories(jelvi_${name}_tests PRIVATE ${test_dir})
      target_link_libraries(jelvi_${name}_tests PRIVATE jelvi_${name} ${ARG_TEST_DEPS}
                            nlohmann_json::nlohmann_json GTest::gtest GTest::gtest_main)
      target_precompile_headers(jelvi_${name}_tests PRIVATE ${JELVI_PCH_HEADERS}
                                "$<$<COMPILE_LANGUAGE:CXX>:<gtest/gtest.h$<ANGLE-R>>")
      target_compile_definitions(jelvi_${name}_tests PRIVATE
                                 JELVI_TEST_DATA_DIR="${test_dir}/data")
      jelvi_add_gtest(jelvi_${name}_tests LABELS ${name})
    endif()
  endif()
endfunction()
