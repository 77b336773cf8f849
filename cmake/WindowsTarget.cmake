# What a Windows build from a Linux machine needs besides the toolchain file: the header-only
# JSON library and GoogleTest built for the target from Debian's sources, and Wine to run what
# the build makes.

# nlohmann/json is headers only; Debian installs them among the build machine's own C headers,
# which the target's compiler must not see. A folder in the build tree holds just that library.
find_path(JELVI_HOST_NLOHMANN_DIR nlohmann/json.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH REQUIRED)
set(jelvi_json_include_dir ${CMAKE_BINARY_DIR}/host-headers)
file(MAKE_DIRECTORY ${jelvi_json_include_dir})
file(CREATE_LINK ${JELVI_HOST_NLOHMANN_DIR}/nlohmann ${jelvi_json_include_dir}/nlohmann SYMBOLIC)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${jelvi_json_include_dir})

if(JELVI_BUILD_TESTS)
  # GoogleTest from the sources Debian ships (package googletest, a dependency of libgtest-dev);
  # they name their targets GTest::gtest and GTest::gtest_main, as the installed package does.
  set(JELVI_GOOGLETEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest sources")
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(${JELVI_GOOGLETEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
  include(GoogleTest)
  enable_testing()

  # CTest runs every test binary through this script: Wine with its own prefix in the build tree,
  # and without its debugging chatter, which would mix into the programs' standard error.
  find_program(JELVI_WINE NAMES wine64 wine PATHS /usr/lib/wine REQUIRED)
  set(JELVI_WINE_PREFIX ${CMAKE_BINARY_DIR}/wine-prefix)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/wine-run.in ${CMAKE_BINARY_DIR}/wine-run @ONLY
                 FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                  WORLD_READ WORLD_EXECUTE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine-run)
endif()
