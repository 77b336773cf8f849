#ifndef TREE_SITTER_JELVI_H_
#define TREE_SITTER_JELVI_H_

typedef struct TSLanguage TSLanguage;

#ifdef __cplusplus
extern "C" {
#endif

// The language record of the Jelvi grammar (tree-sitter language ABI 15, name "jelvi"), with the
// indentation scanner registered in it.
const TSLanguage *tree_sitter_jelvi(void);

// How many `indent_error` tokens the indentation scanner has produced on the calling thread. A
// tree parsed from scratch holds an `indent_error` node only if the count rose during its parse,
// which is far cheaper to learn than by walking the tree.
unsigned long jelvi_scanner_indent_errors_produced(void);

#ifdef __cplusplus
}
#endif

#endif  // TREE_SITTER_JELVI_H_
