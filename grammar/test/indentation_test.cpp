// Indentation at the limits: the 64-level cap and widths that a corpus file would make unreadable.

#include <gtest/gtest.h>

#include <string>

#include "parse.h"

namespace jelvi::grammar_test {
namespace {

// A strategy whose body nests `ifs` if statements; the innermost statement stands at width
// 8 + 4 * ifs, so it is on the level 3 + ifs (levels count from the top, at width 0).
std::string nested_ifs(int ifs, const std::string &innermost) {
  std::string source = "strategy S\n    do\n";
  for (int i = 0; i < ifs; i++) source += std::string(8 + 4 * i, ' ') + "if a\n";
  source += std::string(8 + 4 * ifs, ' ') + innermost + "\n";
  return source;
}

TEST(IndentationCap, SixtyFourLevelsParse) {
  const std::string source = nested_ifs(61, "give 1");  // innermost line on level 64, width 252
  TreePtr tree = parse_jelvi(source);
  ASSERT_FALSE(ts_node_has_error(ts_tree_root_node(tree.get())));
  const std::string sexp = sexp_of(tree.get(), source);
  EXPECT_EQ(count_of(sexp, "(if_statement"), 61u);
  EXPECT_EQ(count_of(sexp, "(indent_error"), 0u);
}

TEST(IndentationCap, ASixtyFifthLevelIsAnError) {
  // One more if: its block would open level 65 at width 256.
  const std::string source = nested_ifs(62, "give 1");
  TreePtr tree = parse_jelvi(source);
  EXPECT_TRUE(ts_node_has_error(ts_tree_root_node(tree.get())));
}

TEST(IndentationCap, DeepLineWhereNoBlockOpensIsAnIndentationError) {
  // At 64 open levels a line four spaces deeper cannot open a level: it becomes an indent_error.
  std::string source = nested_ifs(61, "give 1");
  source += std::string(256, ' ') + "give 2\n" + std::string(252, ' ') + "give 3\n";
  TreePtr tree = parse_jelvi(source);
  ASSERT_FALSE(ts_node_has_error(ts_tree_root_node(tree.get())));
  EXPECT_EQ(count_of(sexp_of(tree.get(), source), "(indent_error"), 1u);
}

TEST(IndentationWidth, HugeIndentationIsAnErrorNotAWrappedWidth) {
  // 65,544 spaces would read as width 8 if the count wrapped at 16 bits.
  const std::string source = "strategy S\n    do\n        give 1\n" + std::string(65544, ' ') +
                             "give 2\n        give 3\n";
  TreePtr tree = parse_jelvi(source);
  ASSERT_FALSE(ts_node_has_error(ts_tree_root_node(tree.get())));
  const std::string sexp = sexp_of(tree.get(), source);
  EXPECT_EQ(count_of(sexp, "(indent_error"), 1u);
  EXPECT_EQ(count_of(sexp, "(give_statement"), 2u);
}

}  // namespace
}  // namespace jelvi::grammar_test
