// Sources whose bytes a corpus file would hide: carriage returns and NUL characters.

#include <gtest/gtest.h>

#include <string>

#include "parse.h"

namespace jelvi::grammar_test {
namespace {

// Inserts a CR before each LF, so "a\nb" becomes "a\r\nb"; CRs already present are left alone.
std::string with_crlf(const std::string &source) {
  std::string out;
  for (char c : source) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// The whole literal, NUL characters included.
template <std::size_t N>
std::string bytes(const char (&literal)[N]) {
  // N counts the terminator, so N - 1 keeps every byte, including embedded NULs, which a
  // constructor from const char * would stop at.
  return std::string(literal, N - 1);
}

// Only error nodes count as failure; an indent_error node still parses.
bool parses(const std::string &source) {
  TreePtr tree = parse_jelvi(source);
  return !ts_node_has_error(ts_tree_root_node(tree.get()));
}

// The programs cover a missing final line end, leading blank lines, comment lines at both
// indentations, a trailing comment, a blank line before else, a dedent to width 2, and an
// over-indented line, the places where indentation and line ends interact.
const char *const kPrograms[] = {
    "module desk\n",
    "module desk",
    "\n\nmodule desk\n# comment\n\n    # indented comment\nmemory M\n",
    "strategy Main\n    do\n        Fetch\n            into page\n        give page  # done\n",
    "strategy Main\n    do\n        if a\n            give 1\n\n        else\n            give 2",
    "type T\n    a is Int\n  b is Int\n",
    "strategy S\n    do\n        give 1\n            give 2\n        give 3\n",
};

TEST(LineEnds, CarriageReturnLineFeedPairsGiveTheSameTree) {
  for (const char *program : kPrograms) {
    const std::string lf = program;
    const std::string crlf = with_crlf(lf);
    TreePtr lf_tree = parse_jelvi(lf);
    TreePtr crlf_tree = parse_jelvi(crlf);
    // The printed trees are compared rather than byte ranges, because each inserted CR shifts the
    // offsets.
    EXPECT_EQ(sexp_of(crlf_tree.get(), crlf), sexp_of(lf_tree.get(), lf)) << lf;
  }
}

TEST(LineEnds, IndentationErrorTextKeepsItsCarriageReturn) {
  // The tab-indented line is the indentation error. Its line ends with CRLF while the lines before
  // it use plain LF.
  const std::string source = "strategy S\n    do\n        give 1\n\tgive 2\r\n        give 3\r\n";
  TreePtr tree = parse_jelvi(source);
  TSNode root = ts_tree_root_node(tree.get());
  ASSERT_FALSE(ts_node_has_error(root));
  EXPECT_NE(sexp_of(tree.get(), source).find("(indent_error)"), std::string::npos);
  // strategy > do_block > indent_error
  TSNode do_block = ts_node_named_child(ts_node_named_child(root, 0), 1);
  TSNode error = ts_node_named_child(do_block, 1);
  ASSERT_STREQ(ts_node_type(error), "indent_error");
  // The error's text ends with the CR but not with the LF after it.
  EXPECT_EQ(source.substr(ts_node_start_byte(error), ts_node_end_byte(error) - ts_node_start_byte(error)),
            "\tgive 2\r");
}

TEST(LineEnds, LoneCarriageReturnIsNoLineEnd) {
  // A CR on its own does not end a line, whether it stands between declarations, at the end of the
  // text or inside a block.
  EXPECT_FALSE(parses("module desk\rmemory M\n"));
  EXPECT_FALSE(parses("module desk\r"));
  EXPECT_FALSE(parses("strategy S\n    do\n        give 1\r        give 2\n"));
}

TEST(LineEnds, CarriageReturnInsideACommentLineIsPartOfTheComment) {
  // Inside a comment line, a lone CR or a CR before CRLF is just comment text.
  EXPECT_TRUE(parses("memory M\n# a\rb\nmemory N\n"));
  EXPECT_TRUE(parses("memory M\n    # a\r\r\nmemory N\n"));
}

// The lexer tests negated classes as `lookahead != 0 && ...`, so a comment after code stops
// at a NUL, which is then a syntax error; a comment-only line is the scanner's and runs over it.
TEST(NulCharacters, ACommentAfterCodeStopsAtANulACommentLineRunsOverIt) {
  EXPECT_FALSE(parses(bytes("memory M # a\0b\nmemory N\n")));
  EXPECT_FALSE(parses(bytes("memory M # a\0")));
  // The same line without the NUL parses, so the failures above come from the NUL alone.
  EXPECT_TRUE(parses(bytes("memory M # ab\nmemory N\n")));
  EXPECT_TRUE(parses(bytes("memory M\n# a\0b\nmemory N\n")));
  // A comment-only line may end at the end of the text right after a NUL.
  EXPECT_TRUE(parses(bytes("memory M\n    # \0")));
}

TEST(NulCharacters, StringsAndNamesDoNotTakeANul) {
  // A NUL inside a plain string, inside an f-string or right after a name each make a syntax
  // error.
  EXPECT_FALSE(parses(bytes("define A as Text = \"a\0b\"\n")));
  EXPECT_FALSE(parses(bytes("define A as Text = f\"a\0b\"\n")));
  EXPECT_FALSE(parses(bytes("memory M\0\n")));
}

}  // namespace
}  // namespace jelvi::grammar_test
