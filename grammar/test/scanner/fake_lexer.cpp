/*
 * Builds a TSLexer whose callbacks find their FakeLexer again through Binding, serves the bytes of
 * the input one at a time, and has scan call the external scanner with the valid-symbol array in
 * Ext order. Each advance moves position_; a skipping advance also moves token_start_, so a
 * produced Token covers only what was included, and a failed scan is rewound to where it began.
 * The remaining helpers build Valid sets, own a scanner state through the scanner's create and
 * destroy, and read its open widths or its serialized bytes.
 */
#include "fake_lexer.h"

#include <cstddef>
#include <stdexcept>
#include <type_traits>

namespace jelvi::grammar_test {

Valid only(Ext token) { return any_of({token}); }

// Each listed token sets its flag; repeated tokens change nothing and an empty list gives the same
// set as Valid::none().
Valid any_of(std::initializer_list<Ext> tokens) {
  Valid valid;
  for (Ext token : tokens) {
    switch (token) {
      case Ext::Newline: valid.newline = true; break;
      case Ext::Indent: valid.indent = true; break;
      case Ext::Dedent: valid.dedent = true; break;
      case Ext::IndentError: valid.indent_error = true; break;
    }
  }
  return valid;
}

FakeLexer::FakeLexer(std::string input) : input_(std::move(input)) {
  // self() casts a TSLexer pointer to Binding, which is valid only because `lexer` is the first
  // member of a standard-layout struct.
  static_assert(std::is_standard_layout_v<Binding>);
  // Copying is deleted, so this pointer cannot end up in a copy that points at a different object.
  binding_.owner = this;
  TSLexer &lexer = binding_.lexer;
  lexer.lookahead = 0;
  lexer.result_symbol = 0;
  lexer.advance = advance_fn;
  lexer.mark_end = mark_end_fn;
  lexer.get_column = get_column_fn;
  lexer.is_at_included_range_start = is_at_included_range_start_fn;
  lexer.eof = eof_fn;
  lexer.log = nullptr;
  // The scanner may read lookahead before its first advance, so it must already hold the first
  // byte.
  refresh_lookahead();
}

std::optional<Token> FakeLexer::scan(IndentScannerState *state, Valid valid) {
  // The array index is the Ext value: 0 newline, 1 indent, 2 dedent, 3 indent_error.
  const bool symbols[4] = {valid.newline, valid.indent, valid.dedent, valid.indent_error};
  const std::size_t begin = position_;
  token_start_ = position_;
  TSLexer &lexer = binding_.lexer;
  // 0xFFFF is out of Ext's range, so a successful scan that never sets result_symbol is caught by
  // the check below.
  lexer.result_symbol = 0xFFFF;
  if (!tree_sitter_jelvi_external_scanner_scan(state, &lexer, symbols)) {
    seek(begin);  // the runtime discards what a failed scan read
    return std::nullopt;
  }
  if (lexer.result_symbol > 3) throw std::logic_error("scanner produced no external symbol");
  // The text runs from after the last skipped byte to the current position; for "\n    give"
  // producing a newline at 5, start and end are both 5 and the text is empty.
  return Token{static_cast<Ext>(lexer.result_symbol), token_start_, position_,
               input_.substr(token_start_, position_ - token_start_)};
}

void FakeLexer::seek(std::size_t position) {
  position_ = position;
  refresh_lookahead();
}

void FakeLexer::consume(std::string_view text) {
  // The comparison covers at most the bytes that remain, so text running past the end of input
  // also throws.
  if (input_.compare(position_, text.size(), text) != 0) {
    throw std::logic_error("consume: input does not continue with '" + std::string(text) + "'");
  }
  seek(position_ + text.size());
}

void FakeLexer::refresh_lookahead() {
  // Like the runtime: 0 at the end of input, and also for a NUL byte inside it.
  binding_.lexer.lookahead = position_ < input_.size() ? static_cast<unsigned char>(input_[position_]) : 0;
}

FakeLexer &FakeLexer::self(const TSLexer *lexer) {
  // Valid because of the static_assert in the constructor: the TSLexer handed to the scanner is
  // the first member of a Binding.
  return *reinterpret_cast<const Binding *>(lexer)->owner;
}

void FakeLexer::advance_fn(TSLexer *lexer, bool skip) {
  FakeLexer &me = self(lexer);
  if (me.position_ >= me.input_.size()) return;  // the runtime makes no progress at the end
  me.position_++;
  // Only a skip moves the token start, so included bytes such as an indent_error's line stay
  // inside the token.
  if (skip) me.token_start_ = me.position_;
  me.refresh_lookahead();
}

void FakeLexer::mark_end_fn(TSLexer *) {
  // Throwing makes any call fail the test instead of silently changing where a token ends.
  throw std::logic_error("the indentation scanner never marks a token end");
}

uint32_t FakeLexer::get_column_fn(TSLexer *) {
  throw std::logic_error("the indentation scanner needs no column");
}

bool FakeLexer::is_at_included_range_start_fn(const TSLexer *) { return false; }

bool FakeLexer::eof_fn(const TSLexer *lexer) {
  const FakeLexer &me = self(lexer);
  return me.position_ >= me.input_.size();
}

ScannerState::ScannerState()
    : state(static_cast<IndentScannerState *>(tree_sitter_jelvi_external_scanner_create())) {}

ScannerState::~ScannerState() { tree_sitter_jelvi_external_scanner_destroy(state); }

// Only the first `depth` entries are open levels; the rest of the array is left out.
std::vector<uint16_t> open_widths(const IndentScannerState &state) {
  return {state.indents, state.indents + state.depth};
}

// The runtime's maximum buffer size bounds what serialize may write; only the first `length` bytes
// are returned.
std::vector<unsigned char> serialize(IndentScannerState *state) {
  char buffer[TREE_SITTER_SERIALIZATION_BUFFER_SIZE];
  unsigned length = tree_sitter_jelvi_external_scanner_serialize(state, buffer);
  return {reinterpret_cast<unsigned char *>(buffer), reinterpret_cast<unsigned char *>(buffer) + length};
}

}  // namespace jelvi::grammar_test
