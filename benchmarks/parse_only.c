// The yardstick of the compile benchmark: parses every .jv file under the given directories (or
// the given files) once with the Jelvi tables, scanner and runtime, and does nothing else.
// Exit code 0 when every tree is free of errors, 1 when one has an error, 2 for a usage or read
// problem.
//   bench_parse_only PATH...

#define _XOPEN_SOURCE 700
#include <ftw.h>
#include <stdbool.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <tree_sitter/api.h>

#include "tree_sitter/tree-sitter-jelvi.h"

static TSParser *parser;
static int status;
static unsigned long long parsed_bytes;
static unsigned long parsed_files;

static int parse_file(const char *path) {
  FILE *file = fopen(path, "rb");
  if (file == NULL) return -1;
  if (fseek(file, 0, SEEK_END) != 0) {
    fclose(file);
    return -1;
  }
  long size = ftell(file);
  rewind(file);
  char *text = malloc(size > 0 ? (size_t)size : 1);
  if (text == NULL || fread(text, 1, (size_t)size, file) != (size_t)size) {
    free(text);
    fclose(file);
    return -1;
  }
  fclose(file);
  TSTree *tree = ts_parser_parse_string(parser, NULL, text, (uint32_t)size);
  if (tree == NULL || ts_node_has_error(ts_tree_root_node(tree))) status = 1;
  if (tree != NULL) ts_tree_delete(tree);
  free(text);
  parsed_bytes += (unsigned long long)size;
  parsed_files += 1;
  return 0;
}

static bool ends_with_jv(const char *path) {
  size_t length = strlen(path);
  return length >= 3 && strcmp(path + length - 3, ".jv") == 0;
}

static int visit(const char *path, const struct stat *info, int type, struct FTW *where) {
  (void)info;
  (void)where;
  if (type != FTW_F || !ends_with_jv(path)) return 0;
  if (parse_file(path) != 0) {
    fprintf(stderr, "error: cannot read %s\n", path);
    return 1;
  }
  return 0;
}

int main(int argc, char **argv) {
  if (argc < 2) {
    fputs("usage: bench_parse_only PATH...\n", stderr);
    return 2;
  }
  parser = ts_parser_new();
  if (!ts_parser_set_language(parser, tree_sitter_jelvi())) {
    fputs("error: the runtime refuses the Jelvi language\n", stderr);
    return 2;
  }
  for (int i = 1; i < argc; i++) {
    if (nftw(argv[i], visit, 32, FTW_PHYS) != 0) {
      fprintf(stderr, "error: cannot walk %s\n", argv[i]);
      return 2;
    }
  }
  ts_parser_delete(parser);
  printf("%lu files, %llu bytes\n", parsed_files, parsed_bytes);
  return status;
}
