// What the corpus S-expressions cannot show: the text of tokens and the anonymous keywords under
// a field, both of which the syntax-tree conversion reads.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "parse.h"

namespace jelvi::grammar_test {
namespace {

// Tree-sitter reports byte offsets, so the node's text is the byte range [start, end) of `source`;
// for "a + b" an operator spanning bytes 19 to 22 gives the three bytes " + ".
std::string text_of(TSNode node, const std::string &source) {
  return source.substr(ts_node_start_byte(node), ts_node_end_byte(node) - ts_node_start_byte(node));
}

// The texts of every node of kind `kind`, in source order.
std::vector<std::string> texts_of_kind(const std::string &source, const std::string &kind) {
  // The test fails on a tree with any error node, and the failure message prints the source, so
  // each expected list below is taken from a clean parse.
  TreePtr tree = parse_jelvi(source);
  EXPECT_FALSE(ts_node_has_error(ts_tree_root_node(tree.get()))) << source;
  std::vector<std::string> texts;
  // Every node of the tree is visited, named or anonymous, and `kind` is compared with its type
  // string, so one source can yield several texts.
  visit_nodes(ts_tree_root_node(tree.get()), [&](TSNode node) {
    if (kind == ts_node_type(node)) texts.push_back(text_of(node, source));
  });
  return texts;
}

// An operator token's text includes the blanks around it, spaces and tabs alike: "a  and\tb" gives
// "  and\t", and " //" has no trailing blank because the source has none before `b`.
TEST(TokenText, OperatorsCarryTheirBlanks) {
  EXPECT_EQ(texts_of_kind("define A as Int = a+b\n", "additive_operator"),
            std::vector<std::string>{"+"});
  EXPECT_EQ(texts_of_kind("define A as Int = a + b\n", "additive_operator"),
            std::vector<std::string>{" + "});
  EXPECT_EQ(texts_of_kind("define A as Int = a\t+  b\n", "additive_operator"),
            std::vector<std::string>{"\t+  "});
  EXPECT_EQ(texts_of_kind("define A as Bool = a  and\tb or c\n", "and_operator"),
            std::vector<std::string>{"  and\t"});
  EXPECT_EQ(texts_of_kind("define A as Bool = a  and\tb or c\n", "or_operator"),
            std::vector<std::string>{" or "});
  EXPECT_EQ(texts_of_kind("define A as Bool = not\t a\n", "not_operator"),
            std::vector<std::string>{"not\t "});
  EXPECT_EQ(texts_of_kind("define A as Bool = a<=b\n", "comparison_operator"),
            std::vector<std::string>{"<="});
  EXPECT_EQ(texts_of_kind("define A as Bool = a  !=\tb\n", "comparison_operator"),
            std::vector<std::string>{"  !=\t"});
  EXPECT_EQ(texts_of_kind("define A as Int = a //b % c\n", "multiplicative_operator"),
            (std::vector<std::string>{" //", " % "}));
  EXPECT_EQ(texts_of_kind("define A as Text = a ++ b\n", "additive_operator"),
            std::vector<std::string>{" ++ "});
}

// A comment's text starts with the blanks before `#` and stops before the line end, a string keeps
// its escapes undecoded, and comma-separated secrets come out as separate nodes.
TEST(TokenText, CommentsStringsAndNames) {
  EXPECT_EQ(texts_of_kind("memory M   # note\n", "comment"), std::vector<std::string>{"   # note"});
  EXPECT_EQ(texts_of_kind("memory M# note\n", "comment"), std::vector<std::string>{"# note"});
  EXPECT_EQ(texts_of_kind("define A as Text = \"a \\\"b\\\"\"\n", "string"),
            std::vector<std::string>{"\"a \\\"b\\\"\""});
  EXPECT_EQ(texts_of_kind("agent A\n    callable_by agent x.y.Z\n", "qualified_symbol_identifier"),
            std::vector<std::string>{"x.y.Z"});
  EXPECT_EQ(texts_of_kind("tool T\n    secrets API_KEY,B2\n", "secret_identifier"),
            (std::vector<std::string>{"API_KEY", "B2"}));
  EXPECT_EQ(texts_of_kind("define A as Float = 10.25\n", "float"), std::vector<std::string>{"10.25"});
}

// Only the literal pieces around `{c}` are nodes of this kind; "{{b}}" stays doubled in the first
// piece and the escaped quote stays escaped in the second.
TEST(TokenText, InterpolatedTextPiecesKeepDoubledBraces) {
  EXPECT_EQ(texts_of_kind("define A as Text = f\"a {{b}} {c}d\\\"\"\n", "interpolated_text"),
            (std::vector<std::string>{"a {{b}} ", "d\\\""}));
}

// A tab-indented line's error text begins at the tab and keeps its trailing comment, while a line
// at width 6 between open widths 4 and 8 loses its leading spaces and starts at "give".
TEST(TokenText, IndentErrorHoldsTheRestOfTheLine) {
  EXPECT_EQ(texts_of_kind("strategy S\n    do\n        give 1\n\tgive 2 # x\n        give 3\n",
                          "indent_error"),
            std::vector<std::string>{"\tgive 2 # x"});
  EXPECT_EQ(texts_of_kind("strategy S\n    do\n        give 1\n      give 2\n", "indent_error"),
            std::vector<std::string>{"give 2"});
}

// The keyword under a field, as the conversion reads it with ts_node_child_by_field_name.
std::vector<std::string> field_keywords(const std::string &source, const std::string &kind,
                                        const char *field) {
  // The parse must be error-free, as in texts_of_kind, so a missing field below means the grammar
  // lacks it and not that recovery dropped it.
  TreePtr tree = parse_jelvi(source);
  EXPECT_FALSE(ts_node_has_error(ts_tree_root_node(tree.get()))) << source;
  std::vector<std::string> words;
  visit_nodes(ts_tree_root_node(tree.get()), [&](TSNode node) {
    if (kind != ts_node_type(node)) return;
    // The field name's length is passed explicitly, counted with strlen from the C string.
    TSNode child =
        ts_node_child_by_field_name(node, field, static_cast<uint32_t>(std::strlen(field)));
    // A node of this kind without the field is reported, and the following return keeps a null
    // node out of the list.
    EXPECT_FALSE(ts_node_is_null(child)) << kind << " has no " << field;
    if (ts_node_is_null(child)) return;
    // The field must hold an anonymous node, whose type string is the keyword itself, so recording
    // the type records the word.
    EXPECT_FALSE(ts_node_is_named(child));
    words.push_back(ts_node_type(child));
  });
  return words;
}

// Each constraint keyword on the line fills the `kind` field of its own `field_constraint`, and
// the list keeps source order.
TEST(KeywordFields, ConstraintKinds) {
  EXPECT_EQ(field_keywords("type T\n    a is Text format \"x\" length 1..2 min 1 max 2.5\n",
                           "field_constraint", "kind"),
            (std::vector<std::string>{"format", "length", "min", "max"}));
}

TEST(KeywordFields, ParallelLimitNames) {
  EXPECT_EQ(field_keywords("strategy S\n    do\n        parallel P\n            max_items 3\n"
                           "            max_concurrency 2\n",
                           "parallel_limit_clause", "name"),
            (std::vector<std::string>{"max_items", "max_concurrency"}));
}

TEST(KeywordFields, BooleanKeyword) {
  // Two definitions give two named children of the root, visited in order below.
  TreePtr tree = parse_jelvi("define A as Bool = true\ndefine B as Bool = false\n");
  TSNode root = ts_tree_root_node(tree.get());
  std::vector<std::string> words;
  for (uint32_t i = 0; i < ts_node_named_child_count(root); i++) {
    // 5 is the length of "value".
    TSNode value = ts_node_child_by_field_name(ts_node_named_child(root, i), "value", 5);
    // ASSERT_STREQ below stops the test before the child lookup if the value is not wrapped in a
    // `boolean` node.
    TSNode boolean = ts_node_named_child(value, 0);
    ASSERT_STREQ(ts_node_type(boolean), "boolean");
    // The keyword is the boolean node's first child, anonymous, so its type is "true" or "false".
    words.push_back(ts_node_type(ts_node_child(boolean, 0)));
  }
  EXPECT_EQ(words, (std::vector<std::string>{"true", "false"}));
}

// In "a - b * c" the product binds tighter, so the sum's right field holds the multiplicative
// expression and its left field the identifier; the fields name these visible nodes and not the
// rule around the operand.
TEST(KeywordFields, FieldOnAHiddenOperandNamesItsVisibleNode) {
  TreePtr tree = parse_jelvi("define A as Int = a - b * c\n");
  TSNode root = ts_tree_root_node(tree.get());
  TSNode expression = ts_node_child_by_field_name(ts_node_named_child(root, 0), "value", 5);
  TSNode sum = ts_node_named_child(expression, 0);
  ASSERT_STREQ(ts_node_type(sum), "additive_expression");
  EXPECT_STREQ(ts_node_type(ts_node_child_by_field_name(sum, "left", 4)), "value_identifier");
  EXPECT_STREQ(ts_node_type(ts_node_child_by_field_name(sum, "operator", 8)), "additive_operator");
  EXPECT_STREQ(ts_node_type(ts_node_child_by_field_name(sum, "right", 5)),
               "multiplicative_expression");
}

}  // namespace
}  // namespace jelvi::grammar_test
