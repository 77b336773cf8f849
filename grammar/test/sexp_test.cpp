// The S-expression printer matches the format of tree-sitter's corpus tests.

#include <gtest/gtest.h>

#include <string>

#include "corpus_file.h"
#include "parse.h"

namespace jelvi::grammar_test {
namespace {

// Parses the source and flattens the printed tree onto one line, so each expectation can be
// written as a single string whatever layout the printer chose.
std::string printed(const std::string &source) {
  TreePtr tree = parse_jelvi(source);
  return normalize_sexp(sexp_of(tree.get(), source));
}

TEST(SexpPrinter, NamedNodesWithFieldLabels) {
  EXPECT_EQ(printed("memory M\n"),
            "(source_file (memory_declaration name: (symbol_identifier)))");
  EXPECT_EQ(printed(""), "(source_file)");
}

TEST(SexpPrinter, FieldOfAHiddenChildLabelsItsVisibleNode) {
  EXPECT_EQ(printed("define A as Int = a.b\n"),
            "(source_file (define_declaration name: (symbol_identifier) type: (type_ref "
            "(symbol_identifier)) value: (expression (field_expression target: "
            "(value_identifier) field: (value_identifier)))))");
}

TEST(SexpPrinter, MissingAnonymousTokenIsQuoted) {
  EXPECT_NE(printed("define A as Int = (1\n").find("(MISSING \")\")"), std::string::npos);
}

TEST(SexpPrinter, UnexpectedCharacterIsShownLikeTheRuntime) {
  // The explicit length of 10 keeps the embedded NUL and the newline after it; building from the
  // literal alone would stop at the NUL.
  const std::string with_nul("memory M\0\n", 10);
  EXPECT_NE(printed(with_nul).find("(UNEXPECTED '\\0')"), std::string::npos) << printed(with_nul);
}

TEST(SexpLayout, OneNodeALineWithLabelsKept) {
  // Each child goes on its own line, indented two spaces per depth, with its field label kept in
  // front and the closing parens kept on the last line.
  EXPECT_EQ(layout_sexp("(a x: (b) (c (d)))"), "(a\n  x: (b)\n  (c\n    (d)))");
  EXPECT_EQ(layout_sexp("(a (MISSING \"(\") (UNEXPECTED '('))"),
            "(a\n  (MISSING \"(\")\n  (UNEXPECTED '('))");
  // normalize_sexp undoes that layout by collapsing whitespace runs and dropping spaces after an
  // opening or before a closing paren.
  EXPECT_EQ(normalize_sexp("( a\n  x:  (b )\n)"), "(a x: (b))");
}

}  // namespace
}  // namespace jelvi::grammar_test
