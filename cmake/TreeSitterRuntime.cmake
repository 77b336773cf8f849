# The tree-sitter runtime is compiled from the C sources of the npm package pinned in
# package-lock.json (installed by scripts/setup.sh); nothing of it is kept in the repository.
set(JELVI_TS_LIB_DIR ${PROJECT_SOURCE_DIR}/node_modules/tree-sitter/vendor/tree-sitter/lib)
if(NOT EXISTS ${JELVI_TS_LIB_DIR}/src/lib.c)
  message(FATAL_ERROR "tree-sitter runtime not found under ${JELVI_TS_LIB_DIR}: run scripts/setup.sh")
endif()

add_library(tree_sitter_runtime STATIC ${JELVI_TS_LIB_DIR}/src/lib.c)
target_include_directories(tree_sitter_runtime
  PUBLIC ${JELVI_TS_LIB_DIR}/include
  PRIVATE ${JELVI_TS_LIB_DIR}/src ${JELVI_TS_LIB_DIR}/src/wasm)
# The runtime is written for GNU C: strict C11 leaves le16toh and fdopen undeclared.
set_target_properties(tree_sitter_runtime PROPERTIES C_STANDARD 11 C_EXTENSIONS ON)
target_compile_definitions(tree_sitter_runtime PRIVATE _DEFAULT_SOURCE _GNU_SOURCE)
target_compile_options(tree_sitter_runtime PRIVATE -w)

# Generated parsers include "tree_sitter/parser.h" (and alloc.h, array.h); those headers ship with
# the runtime and are provided from the build tree.
set(JELVI_TS_PARSER_INCLUDE_DIR ${CMAKE_BINARY_DIR}/ts_parser_include)
foreach(header parser.h alloc.h array.h)
  configure_file(${JELVI_TS_LIB_DIR}/src/${header}
                 ${JELVI_TS_PARSER_INCLUDE_DIR}/tree_sitter/${header} COPYONLY)
endforeach()
add_library(tree_sitter_parser_headers INTERFACE)
target_include_directories(tree_sitter_parser_headers INTERFACE ${JELVI_TS_PARSER_INCLUDE_DIR})
if(JELVI_FUZZ)
  # The fuzzer learns from the coverage of our own code and of the grammar's tables, not of the
  # runtime's internals: their instrumentation would take a large part of every input's time.
  target_compile_options(tree_sitter_runtime PRIVATE -fno-sanitize=fuzzer-no-link)
endif()
