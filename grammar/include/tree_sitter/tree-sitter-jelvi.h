#ifndef TREE_SITTER_JELVI_H_
#define TREE_SITTER_JELVI_H_

typedef struct TSLanguage TSLanguage;

#ifdef __cplusplus
extern "C" {
#endif

// The language record of the Jelvi grammar (tree-sitter language ABI 15, name "jelvi"), with the
// indentation scanner registered in it.
const TSLanguage *tree_sitter_jelvi(void);

#ifdef __cplusplus
}
#endif

#endif  // TREE_SITTER_JELVI_H_
