// End to end on a small grammar: tsgen's parser.c for tests/fixtures/calc, compiled and run with
// the real runtime (a language without external scanner, with hidden extras and keywords).

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <tree_sitter/api.h>

#include "sexp.h"

// Defined in the generated parser.c for the calc grammar; C linkage matches its unmangled symbol
// name.
extern "C" const TSLanguage *tree_sitter_calc(void);

namespace {

struct Parsed {
  std::string sexp;
  bool has_error;
};

// Uses a fresh parser per call and copies the printed text into the result before freeing the C
// buffer, so nothing allocated outlives the call; a null text becomes an empty string.
Parsed parse(const std::string &source) {
  TSParser *parser = ts_parser_new();
  EXPECT_TRUE(ts_parser_set_language(parser, tree_sitter_calc()));
  TSTree *tree = ts_parser_parse_string(parser, nullptr, source.data(), static_cast<uint32_t>(source.size()));
  TSNode root = ts_tree_root_node(tree);
  char *text = jelvi_sexp_string(root, source.data(), static_cast<uint32_t>(source.size()));
  Parsed result{text ? text : "", ts_node_has_error(root)};
  std::free(text);
  ts_tree_delete(tree);
  ts_parser_delete(parser);
  return result;
}

// Collapses whitespace so layout does not matter: a run of spaces or newlines becomes one space
// only between two tokens, never at the start, after "(" or before ")". For example "(a\n  (b) )"
// becomes "(a (b))".
std::string flat(std::string s) {
  std::string out;
  bool space = false;
  for (char c : s) {
    if (c == ' ' || c == '\n') {
      space = true;
      continue;
    }
    // The pending space is written only here, when the next kept character arrives, which is what
    // drops trailing and leading whitespace.
    if (space && !out.empty() && c != ')' && out.back() != '(') out += ' ';
    space = false;
    out += c;
  }
  return out;
}

TEST(TsgenCalcGrammar, ParsesIntoTheExpectedTrees) {
  const struct {
    const char *source;
    const char *expected;
  } cases[] = {
      {"", "(program)"},
      {"let x = 1 + 2 * 3;",
       "(program (let name: (name) value: (sum left: (number) right: (product left: (number) right: (number)))))"},
      {"print a - b - c; # done\n",
       "(program (print value: (sum left: (sum left: (name) right: (name)) right: (name))) (comment))"},
      {"print [1, (2 + x), []] * 2;",
       "(program (print value: (product left: (list (number) (sum left: (number) right: (name)) (list)) right: (number))))"},
      // Keywords are contextual: `let` and `print` are names where a name is expected.
      {"let let = print;", "(program (let name: (name) value: (name)))"},
  };
  for (const auto &c : cases) {
    Parsed p = parse(c.source);
    EXPECT_FALSE(p.has_error) << c.source;
    EXPECT_EQ(flat(p.sexp), c.expected) << c.source;
  }
}

// Each source breaks the grammar in its own way: a missing name, a missing operand, a missing
// semicolon, an unclosed paren, and a character no token matches; each must flag an error and show
// at least one error marker.
TEST(TsgenCalcGrammar, ErrorsBecomeErrorOrMissingNodes) {
  for (const char *source : {"let = 1;", "print 1 +;", "let x = 1", "print (1;", "§"}) {
    Parsed p = parse(source);
    EXPECT_TRUE(p.has_error) << source << " gave " << p.sexp;
    EXPECT_TRUE(p.sexp.find("ERROR") != std::string::npos || p.sexp.find("MISSING") != std::string::npos ||
                p.sexp.find("UNEXPECTED") != std::string::npos)
        << source << " gave " << p.sexp;
  }
}

// Field ids start at 1, so with five fields "left" and "value" are the first and last ids.
TEST(TsgenCalcGrammar, LanguageRecord) {
  const TSLanguage *language = tree_sitter_calc();
  EXPECT_EQ(ts_language_abi_version(language), 15u);
  EXPECT_STREQ(ts_language_name(language), "calc");
  EXPECT_EQ(ts_language_field_count(language), 5u);
  EXPECT_STREQ(ts_language_field_name_for_id(language, 1), "left");
  EXPECT_STREQ(ts_language_field_name_for_id(language, 5), "value");
  TSSymbol sum = ts_language_symbol_for_name(language, "sum", 3, true);
  EXPECT_EQ(ts_language_symbol_type(language, sum), TSSymbolTypeRegular);
  // The lookup asks for a named symbol, and the result must be neither visible nor named, which
  // the runtime reports as auxiliary.
  TSSymbol blank = ts_language_symbol_for_name(language, "_blank", 6, true);
  EXPECT_EQ(ts_language_symbol_type(language, blank), TSSymbolTypeAuxiliary);
}

}  // namespace
