// tsparse: parses Jelvi sources with the generated parser and prints each tree as an
// S-expression. Exit code 0 when every tree is free of errors, 1 when one has an error,
// 2 for a usage or input problem.
//   tsparse [--quiet] FILE...     (FILE "-" reads standard input)

#include <stdbool.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <tree_sitter/api.h>

#include "sexp.h"
#include "tree_sitter/tree-sitter-jelvi.h"

// Reads each named file, or standard input for "-", whole into a heap buffer that starts at 64 KiB
// and doubles until fread returns nothing, then main parses it with one parser reused for every
// file. main prints the tree text from jelvi_sexp_string unless quiet, and frees each tree and
// buffer before the next file. A 2 is never lowered to 1, though a later 2 overrides an earlier 1.
static char *read_all(FILE *file, size_t *length) {
  size_t capacity = 1 << 16;
  size_t size = 0;
  char *data = malloc(capacity);
  if (data == NULL) return NULL;
  for (;;) {
    if (size == capacity) {
      capacity *= 2;
      char *bigger = realloc(data, capacity);
      if (bigger == NULL) {
        free(data);
        return NULL;
      }
      data = bigger;
    }
    size_t n = fread(data + size, 1, capacity - size, file);
    size += n;
    // A zero-length read means end of file or an error, and ferror below tells the two apart.
    if (n == 0) break;
  }
  if (ferror(file)) {
    free(data);
    return NULL;
  }
  *length = size;
  return data;
}

int main(int argc, char **argv) {
  bool quiet = false;
  int first = 1;
  // The flag is only recognised as the first argument; anywhere else it is taken as a file name.
  if (argc > 1 && strcmp(argv[1], "--quiet") == 0) {
    quiet = true;
    first = 2;
  }
  if (first >= argc) {
    fputs("usage: tsparse [--quiet] FILE...\n", stderr);
    return 2;
  }
  TSParser *parser = ts_parser_new();
  if (!ts_parser_set_language(parser, tree_sitter_jelvi())) {
    fputs("error: the runtime refuses the Jelvi language\n", stderr);
    return 2;
  }
  int status = 0;
  for (int i = first; i < argc; i++) {
    bool from_stdin = strcmp(argv[i], "-") == 0;
    FILE *file = from_stdin ? stdin : fopen(argv[i], "rb");
    if (file == NULL) {
      fprintf(stderr, "error: cannot open %s\n", argv[i]);
      status = 2;
      continue;
    }
    size_t length = 0;
    char *source = read_all(file, &length);
    if (!from_stdin) fclose(file);
    // The parser takes a uint32_t length, so larger inputs are rejected before the cast.
    if (source == NULL || length > UINT32_MAX) {
      fprintf(stderr, "error: cannot read %s\n", argv[i]);
      free(source);
      status = 2;
      continue;
    }
    TSTree *tree = ts_parser_parse_string(parser, NULL, source, (uint32_t)length);
    TSNode root = ts_tree_root_node(tree);
    // The status check keeps an earlier 2 from being lowered to 1.
    if (ts_node_has_error(root) && status == 0) status = 1;
    if (!quiet) {
      char *text = jelvi_sexp_string(root, source, (uint32_t)length);
      if (text == NULL) {
        fputs("error: out of memory\n", stderr);
        status = 2;
      } else {
        printf("%s\n", text);
        free(text);
      }
    }
    ts_tree_delete(tree);
    free(source);
  }
  ts_parser_delete(parser);
  return status;
}
