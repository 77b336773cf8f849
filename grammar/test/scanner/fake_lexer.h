// A stand-in for the runtime's lexer, so the indentation scanner can be driven without parse
// tables: it serves characters from a string, tells skipped characters from included ones, and
// records where the produced token starts and ends.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "scanner.h"

namespace jelvi::grammar_test {

enum class Ext { Newline = 0, Indent = 1, Dedent = 2, IndentError = 3 };

// Which externals the parse state accepts, in the grammar's external order.
struct Valid {
  bool newline = false;
  bool indent = false;
  bool dedent = false;
  bool indent_error = false;

  static Valid all() { return {true, true, true, true}; }
  static Valid none() { return {}; }
};

Valid only(Ext token);
Valid any_of(std::initializer_list<Ext> tokens);

struct Token {
  Ext kind;
  std::size_t start;  // byte offset after the skipped characters
  std::size_t end;
  std::string text;
};

class FakeLexer {
 public:
  explicit FakeLexer(std::string input);
  FakeLexer(const FakeLexer &) = delete;
  FakeLexer &operator=(const FakeLexer &) = delete;

  // Runs one scan at the current position, as the runtime would.
  std::optional<Token> scan(IndentScannerState *state, Valid valid);

  std::size_t position() const { return position_; }
  void seek(std::size_t position);
  // Moves over text that the main lexer would take, such as a statement's tokens.
  void consume(std::string_view text);

 private:
  static void advance_fn(TSLexer *lexer, bool skip);
  static void mark_end_fn(TSLexer *lexer);
  static uint32_t get_column_fn(TSLexer *lexer);
  static bool is_at_included_range_start_fn(const TSLexer *lexer);
  static bool eof_fn(const TSLexer *lexer);
  void refresh_lookahead();

  // The runtime hands the scanner a TSLexer; the callbacks find their FakeLexer through `owner`.
  struct Binding {
    TSLexer lexer;
    FakeLexer *owner;
  };
  static FakeLexer &self(const TSLexer *lexer);

  Binding binding_;
  std::string input_;
  std::size_t position_ = 0;
  std::size_t token_start_ = 0;
};

// A fresh scanner state, released with the scanner's own destroy.
struct ScannerState {
  ScannerState();
  ~ScannerState();
  ScannerState(const ScannerState &) = delete;
  ScannerState &operator=(const ScannerState &) = delete;
  IndentScannerState *get() { return state; }
  IndentScannerState *operator->() { return state; }
  IndentScannerState *state;
};

std::vector<uint16_t> open_widths(const IndentScannerState &state);
std::vector<unsigned char> serialize(IndentScannerState *state);

}  // namespace jelvi::grammar_test
