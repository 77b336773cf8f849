// State and entry points of the Jelvi indentation scanner (scanner.c). The generated parser
// declares the five entry points itself; this header serves the scanner and its unit tests.
#ifndef JELVI_GRAMMAR_SCANNER_H_
#define JELVI_GRAMMAR_SCANNER_H_

#include <stdbool.h>
#include <stdint.h>

#include "tree_sitter/parser.h"

#ifdef __cplusplus
extern "C" {
#endif

// Open levels are four spaces apart, so 64 levels reach a width of 252.
#define JELVI_MAX_INDENT_DEPTH 64

// The serialized form: depth, pending dedents, two flags, then a 16-bit little-endian width per
// open level.
#define JELVI_SCANNER_HEADER_SIZE 4
#define JELVI_SCANNER_MAX_SERIALIZED_SIZE (JELVI_SCANNER_HEADER_SIZE + 2 * JELVI_MAX_INDENT_DEPTH)

typedef struct {
  uint16_t indents[JELVI_MAX_INDENT_DEPTH];  // widths of the open levels; entry 0 is always 0
  uint8_t depth;                             // open levels, 1 to 64
  uint8_t pending_dedents;                   // `_dedent` tokens still to produce
  bool pending_indent;                       // an `_indent` token is due
  bool pending_error;                        // an `indent_error` token is due
} IndentScannerState;

void *tree_sitter_jelvi_external_scanner_create(void);
void tree_sitter_jelvi_external_scanner_destroy(void *payload);
bool tree_sitter_jelvi_external_scanner_scan(void *payload, TSLexer *lexer,
                                             const bool *valid_symbols);
unsigned tree_sitter_jelvi_external_scanner_serialize(void *payload, char *buffer);
void tree_sitter_jelvi_external_scanner_deserialize(void *payload, const char *buffer,
                                                    unsigned length);

#if defined(_MSC_VER)
#define JELVI_NORETURN __declspec(noreturn)
#else
#define JELVI_NORETURN __attribute__((noreturn))
#endif

// Ends the process as an internal failure: the runtime cannot work without a scanner state.
JELVI_NORETURN void jelvi_scanner_out_of_memory(void);

#ifdef __cplusplus
}
#endif

#endif  // JELVI_GRAMMAR_SCANNER_H_
