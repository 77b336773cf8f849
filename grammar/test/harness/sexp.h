// S-expression of a syntax tree, in the format of tree-sitter's corpus tests:
// `(kind field: (kind) ...)` with named nodes only, plus `(MISSING x)` and `(UNEXPECTED 'c')`.
// Unlike the runtime's ts_node_string, the walk is iterative, so a very deep tree cannot
// overflow the stack.
#ifndef JELVI_GRAMMAR_TEST_SEXP_H_
#define JELVI_GRAMMAR_TEST_SEXP_H_

#include <stdint.h>

#include <tree_sitter/api.h>

#ifdef __cplusplus
extern "C" {
#endif

// Returns the S-expression of `node` and its descendants as a NUL-terminated string allocated
// with malloc (the caller frees it), or NULL when memory runs out. `source` (`length` bytes) is
// the parsed text; it names the character of an UNEXPECTED leaf and may be NULL.
char *jelvi_sexp_string(TSNode node, const char *source, uint32_t length);

#ifdef __cplusplus
}
#endif

#endif  // JELVI_GRAMMAR_TEST_SEXP_H_
