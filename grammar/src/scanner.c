// Indentation scanner of the Jelvi grammar.
//
// The generated lexer never consumes a line end. This scanner does: it folds blank and
// comment-only lines, measures the indentation of the next line and turns it into the hidden
// tokens `_newline`, `_indent` and `_dedent`, or into an `indent_error` token holding the rest of
// a badly indented line. Blocks open in steps of exactly four spaces; a tab in the indentation is
// an error. Tokens the parser cannot accept yet stay pending in the state until it can.

#include "scanner.h"

#include <tree_sitter/tree-sitter-jelvi.h>

#include <stdio.h>
#include <string.h>

// Indexes of the grammar's externals, in the order the grammar declares them.
enum TokenType {
  NEWLINE,
  INDENT,
  DEDENT,
  INDENT_ERROR,
};

static const uint16_t kIndentStep = 4;

// Counted on the thread that scans, which is the thread that runs the parse.
static _Thread_local unsigned long indent_errors_produced = 0;

unsigned long jelvi_scanner_indent_errors_produced(void) { return indent_errors_produced; }

static void reset(IndentScannerState *state) {
  memset(state, 0, sizeof *state);
  state->depth = 1;
}

static void advance(TSLexer *lexer) { lexer->advance(lexer, false); }

static void skip(TSLexer *lexer) { lexer->advance(lexer, true); }

static bool at_line_end(const TSLexer *lexer) {
  return lexer->lookahead == '\n' || lexer->lookahead == '\r';
}

// Clears the widths of the levels above `depth`, so unused entries are always 0.
static void close_levels_above(IndentScannerState *state, uint8_t depth) {
  for (uint8_t i = depth; i < state->depth; i++) state->indents[i] = 0;
  state->depth = depth;
}

// An indentation level was pushed for a line, but no block accepted its `_indent`: the line was
// parsed as a sibling of the line before it. Close the level again and report the line as badly
// indented, or its statements would silently belong to the wrong list.
static void abandon_pending_indent(IndentScannerState *state) {
  state->pending_indent = false;
  close_levels_above(state, (uint8_t)(state->depth - 1));
  state->pending_error = true;
}

static bool produce(TSLexer *lexer, enum TokenType token) {
  if (token == INDENT_ERROR) indent_errors_produced++;
  lexer->result_symbol = (TSSymbol)token;
  return true;
}

// Decides the tokens for a measured line start of `width` spaces.
static bool decide_line_start(IndentScannerState *state, TSLexer *lexer, uint32_t width) {
  if (state->pending_indent) abandon_pending_indent(state);
  if (state->pending_error) return produce(lexer, NEWLINE);
  if (lexer->eof(lexer)) width = 0;

  uint16_t top = state->indents[state->depth - 1];
  if (width < top) {
    for (uint8_t i = 0; i < state->depth; i++) {
      if (state->indents[i] == width) {
        state->pending_dedents = (uint8_t)(state->depth - (i + 1));
        close_levels_above(state, (uint8_t)(i + 1));
        return produce(lexer, NEWLINE);
      }
    }
    state->pending_error = true;
  } else if (width > top) {
    if (width == (uint32_t)top + kIndentStep && state->depth < JELVI_MAX_INDENT_DEPTH) {
      state->indents[state->depth] = (uint16_t)width;
      state->depth++;
      state->pending_indent = true;
    } else {
      state->pending_error = true;
    }
  }
  return produce(lexer, NEWLINE);
}

// Entered at a line feed or carriage return. Everything passed is skipped, so the `_newline`
// produced is zero-width and stands after the blank lines, comment lines and indentation.
static bool scan_line_start(IndentScannerState *state, TSLexer *lexer) {
  for (;;) {
    if (lexer->lookahead == '\n') {
      skip(lexer);
      continue;
    }
    if (lexer->lookahead == '\r') {
      skip(lexer);
      if (lexer->lookahead != '\n') return false;  // a lone carriage return ends no line
      skip(lexer);
      continue;
    }

    // Saturating count: a huge run of spaces must never wrap around to a valid width.
    uint32_t width = 0;
    while (lexer->lookahead == ' ') {
      if (width < UINT32_MAX) width++;
      skip(lexer);
    }

    if (lexer->lookahead == '\t') {
      state->pending_error = true;
      return decide_line_start(state, lexer, width);
    }
    if (lexer->lookahead != '#') return decide_line_start(state, lexer, width);

    // A comment-only line is dropped whatever its indentation. The end of input is tested with
    // eof(): a NUL character inside the comment is just a character.
    while (!lexer->eof(lexer) && lexer->lookahead != '\n') skip(lexer);
    if (lexer->eof(lexer)) return decide_line_start(state, lexer, width);
  }
}

void *tree_sitter_jelvi_external_scanner_create(void) {
  IndentScannerState *state = malloc(sizeof *state);
  if (state == NULL) jelvi_scanner_out_of_memory();
  reset(state);
  return state;
}

void tree_sitter_jelvi_external_scanner_destroy(void *payload) { free(payload); }

unsigned tree_sitter_jelvi_external_scanner_serialize(void *payload, char *buffer) {
  const IndentScannerState *state = payload;
  buffer[0] = (char)state->depth;
  buffer[1] = (char)state->pending_dedents;
  buffer[2] = (char)(state->pending_indent ? 1 : 0);
  buffer[3] = (char)(state->pending_error ? 1 : 0);
  for (uint8_t i = 0; i < state->depth; i++) {
    buffer[4 + 2 * i] = (char)(state->indents[i] & 0xFF);
    buffer[5 + 2 * i] = (char)(state->indents[i] >> 8);
  }
  return JELVI_SCANNER_HEADER_SIZE + 2u * state->depth;
}

void tree_sitter_jelvi_external_scanner_deserialize(void *payload, const char *buffer,
                                                    unsigned length) {
  IndentScannerState *state = payload;
  reset(state);
  if (length < JELVI_SCANNER_HEADER_SIZE) return;
  const unsigned char *bytes = (const unsigned char *)buffer;
  uint8_t depth = bytes[0];
  if (depth == 0 || depth > JELVI_MAX_INDENT_DEPTH) return;
  if (length < JELVI_SCANNER_HEADER_SIZE + 2u * depth) return;

  state->depth = depth;
  state->pending_dedents = bytes[1];
  state->pending_indent = bytes[2] != 0;
  state->pending_error = bytes[3] != 0;
  for (uint8_t i = 0; i < depth; i++) {
    state->indents[i] = (uint16_t)(bytes[4 + 2 * i] | (bytes[5 + 2 * i] << 8));
  }
  if (state->indents[0] != 0) reset(state);
}

bool tree_sitter_jelvi_external_scanner_scan(void *payload, TSLexer *lexer,
                                             const bool *valid_symbols) {
  IndentScannerState *state = payload;

  if (state->pending_error && valid_symbols[INDENT_ERROR]) {
    state->pending_error = false;
    while (!lexer->eof(lexer) && lexer->lookahead != '\n') advance(lexer);
    return produce(lexer, INDENT_ERROR);
  }
  if (state->pending_indent && valid_symbols[INDENT]) {
    state->pending_indent = false;
    return produce(lexer, INDENT);
  }
  if (state->pending_indent && lexer->eof(lexer)) {
    // The input ended after a line that was indented where no block opens.
    abandon_pending_indent(state);
    if (valid_symbols[INDENT_ERROR]) {
      state->pending_error = false;
      return produce(lexer, INDENT_ERROR);
    }
  }
  if (state->pending_dedents > 0 && valid_symbols[DEDENT]) {
    state->pending_dedents--;
    return produce(lexer, DEDENT);
  }
  if (valid_symbols[NEWLINE] && at_line_end(lexer)) return scan_line_start(state, lexer);
  if (lexer->eof(lexer) && state->depth > 1 && valid_symbols[DEDENT]) {
    close_levels_above(state, (uint8_t)(state->depth - 1));
    return produce(lexer, DEDENT);
  }
  return false;
}

void jelvi_scanner_out_of_memory(void) {
  fputs("internal error: out of memory creating the Jelvi indentation scanner\n", stderr);
  exit(101);
}
