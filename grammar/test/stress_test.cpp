// Very deep and very long sources must parse, and their trees must be walkable and printable,
// without recursion deep enough to overflow the stack and in time linear in their size.

#include <gtest/gtest.h>

#include <string>

#include "parse.h"

namespace jelvi::grammar_test {
namespace {

TEST(GrammarStress, HundredThousandNestedParentheses) {
  // At this depth a parser, printer or counter that recursed once per level would overflow the
  // stack, so the tree must still have exactly one parenthesized_expression per opened paren and
  // one integer at the core.
  const std::size_t depth = 100000;
  std::string source = "define X as Int = ";
  source.append(depth, '(');
  source += "1";
  source.append(depth, ')');
  source += "\n";
  TreePtr tree = parse_jelvi(source);
  TSNode root = ts_tree_root_node(tree.get());
  EXPECT_FALSE(ts_node_has_error(root));
  std::string sexp = sexp_of(tree.get(), source);
  EXPECT_EQ(count_of(sexp, "(parenthesized_expression"), depth);
  EXPECT_EQ(count_of(sexp, "(integer)"), 1u);
}

// With no closing parens the parse must flag an error, yet the tree must still come back and print
// to something non-empty.
TEST(GrammarStress, UnbalancedNestingIsAnErrorNotACrash) {
  std::string source = "define X as Int = ";
  source.append(100000, '(');
  source += "1\n";
  TreePtr tree = parse_jelvi(source);
  EXPECT_TRUE(ts_node_has_error(ts_tree_root_node(tree.get())));
  EXPECT_FALSE(sexp_of(tree.get(), source).empty());
}

TEST(GrammarStress, HundredThousandTermSumNestsToTheLeft) {
  const std::size_t terms = 100000;
  std::string source = "define X as Int = 1";
  // Odd i appends " + 1" and even i appends "-1", so the text runs "1 + 1-1 + 1-1..." and tests
  // both spaced and unspaced operators; the terms-1 operators each make one additive_expression.
  for (std::size_t i = 1; i < terms; i++) source += i % 2 ? " + 1" : "-1";
  source += "\n";
  TreePtr tree = parse_jelvi(source);
  TSNode root = ts_tree_root_node(tree.get());
  ASSERT_FALSE(ts_node_has_error(root));
  std::string sexp = sexp_of(tree.get(), source);
  EXPECT_EQ(count_of(sexp, "(additive_expression"), terms - 1);
  // Left association: every right operand is a plain integer.
  EXPECT_EQ(count_of(sexp, "right: (integer)"), terms - 1);
}

TEST(GrammarStress, TenMegabyteSource) {
  const std::string chunk =
      "skill Summarize\n"
      "    takes ticket as Ticket, notes as List of Text\n"
      "    gives Text\n"
      "    do\n"
      "        bind total as Int = ticket.count + 2 * 3\n"
      "        if total > 10 and ticket.open\n"
      "            give f\"big {total} items\"\n"
      "        else\n"
      "            give \"small\"  # a comment\n"
      "\n";
  std::string source;
  std::size_t skills = 0;
  // Whole chunks are appended until the size reaches at least 10 MiB, so the source is a whole
  // number of skills and the count of skill_declaration children must equal skills.
  while (source.size() < 10u * 1024 * 1024) {
    source += chunk;
    skills++;
  }
  TreePtr tree = parse_jelvi(source);
  TSNode root = ts_tree_root_node(tree.get());
  ASSERT_FALSE(ts_node_has_error(root));
  std::size_t declarations = 0;
  for (uint32_t i = 0; i < ts_node_named_child_count(root); i++) {
    if (std::string(ts_node_type(ts_node_named_child(root, i))) == "skill_declaration") declarations++;
  }
  EXPECT_EQ(declarations, skills);
  // The root ending at the last byte shows that no trailing input, including the final blank line,
  // was left outside the tree.
  EXPECT_EQ(ts_node_end_byte(root), source.size());
}

}  // namespace
}  // namespace jelvi::grammar_test
