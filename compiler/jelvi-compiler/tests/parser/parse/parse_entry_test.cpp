// The parse entry: refusing trees with recovery nodes (one diagnostic, with a hint), the all or
// nothing rule, the source identity in spans, and sources the parser cannot take.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "parser/parse/module_header.h"
#include "parser/parse/parse_source.h"
#include "syntax_tree_text.h"

namespace jelvi {
namespace {

using testing_support::diagnostics_text;
using testing_support::parse_text;
using testing_support::span_text;

// Checks both halves of the refusal rule, exactly one diagnostic and no tree, and returns a
// default diagnostic when the list is empty, so the caller's later checks fail instead of indexing
// an empty vector.
ParseDiagnostic only_diagnostic(const ParseOutcome &outcome) {
  EXPECT_EQ(outcome.diagnostics.size(), 1u) << testing::PrintToString(diagnostics_text(outcome));
  EXPECT_FALSE(outcome.syntax_tree.has_value());
  if (outcome.diagnostics.empty()) return {};
  return outcome.diagnostics[0];
}

// In the Tree-sitter API, `ts_parser_set_language` returns false when the generated language's ABI
// version is one the linked runtime cannot load, so this catches a grammar built against the wrong
// runtime.
TEST(ParseEntry, LanguageLoads) {
  TSParser *parser = ts_parser_new();
  EXPECT_TRUE(ts_parser_set_language(parser, jelvi_language()));
  ts_parser_delete(parser);
}

// `parse_text` files its text under the id "m.jv", which is why that id appears in the spans
// checked here and in later tests.
TEST(ParseEntry, CleanSourceGivesATreeAndNoDiagnostic) {
  const ParseOutcome outcome = parse_text("module a\n");
  EXPECT_TRUE(outcome.diagnostics.empty());
  ASSERT_TRUE(outcome.syntax_tree);
  EXPECT_EQ(outcome.syntax_tree->module.name, "a");
  EXPECT_EQ(outcome.syntax_tree->module.source_ref.source_id, "m.jv");
}

// A `)` where a value belongs leaves an `ERROR` node. No hint matches this text, so the message is
// the fixed sentence naming the node kind in backticks.
TEST(ParseEntry, SyntaxErrorWithoutHintNamesTheRecoveryNode) {
  const ParseDiagnostic diagnostic = only_diagnostic(parse_text("module a\ndefine A as Int = )\n"));
  EXPECT_EQ(diagnostic.code, ParseDiagnosticCode::SyntaxError);
  EXPECT_EQ(diagnostic.message,
            "Jelvi compiler rejects recovered Tree-sitter syntax node `ERROR`; source must parse "
            "without ERROR or MISSING nodes");
  ASSERT_TRUE(diagnostic.source_ref);
  EXPECT_EQ(diagnostic.source_ref->source_id, "m.jv");
}

// The unclosed parenthesis is recovered by inserting a `MISSING` node, and the message names that
// kind instead of `ERROR`.
TEST(ParseEntry, MissingTokenIsNamedMissing) {
  const ParseDiagnostic diagnostic =
      only_diagnostic(parse_text("module a\ndefine A as Int = (1\n"));
  EXPECT_EQ(diagnostic.code, ParseDiagnosticCode::SyntaxError);
  EXPECT_EQ(diagnostic.message,
            "Jelvi compiler rejects recovered Tree-sitter syntax node `MISSING`; source must parse "
            "without ERROR or MISSING nodes");
  ASSERT_TRUE(diagnostic.source_ref);
  // A missing node has no width.
  EXPECT_EQ(diagnostic.source_ref->start_byte(), diagnostic.source_ref->end_byte());
}

// When a hint matches, the message is the hint, then "Tree-sitter recovery node: `KIND`." Which
// kind the recovery makes is not pinned down here, so either ending passes.
TEST(ParseEntry, HintLeadsTheMessage) {
  const ParseDiagnostic diagnostic = only_diagnostic(
      parse_text("module a\nstrategy S\n    do\n        show \"hello\"\n"));
  EXPECT_EQ(diagnostic.code, ParseDiagnosticCode::SyntaxError);
  const std::string_view prefix =
      "`show` is a block interaction, not an inline print call. Use `show` inside a `strategy` or "
      "`skill` `do` block with `with message as \"...\"`; a `.jv` file also requires a `module` "
      "declaration. Tree-sitter recovery node: `";
  EXPECT_EQ(diagnostic.message.substr(0, prefix.size()), prefix);
  EXPECT_TRUE(diagnostic.message.ends_with("`ERROR`.") || diagnostic.message.ends_with("`MISSING`."))
      << diagnostic.message;
}

// This line would also fit the pure-function hint. The comma hint is the one chosen, so it is
// checked before the `function` one.
TEST(ParseEntry, UsesCommaHintInsideAFunction) {
  const ParseDiagnostic diagnostic = only_diagnostic(
      parse_text("module a\nfunction F\n    uses A, B\n    do\n        give\n"));
  EXPECT_TRUE(diagnostic.message.starts_with("`uses` takes one capability per line."))
      << diagnostic.message;
}

// Two bad definitions and more broken lines still yield only one syntax diagnostic; the first
// refusal stops the entry.
TEST(ParseEntry, OnlyOneSyntaxDiagnosticPerSource) {
  const ParseOutcome outcome =
      parse_text("module a\ndefine A as Int = )\ndefine B as Int = )\nmemory\n(((\n");
  EXPECT_EQ(outcome.diagnostics.size(), 1u) << testing::PrintToString(diagnostics_text(outcome));
  EXPECT_EQ(outcome.diagnostics.at(0).code, ParseDiagnosticCode::SyntaxError);
}

TEST(ParseEntry, SyntaxErrorHidesConversionProblems) {
  // The broken text literal would be reported by the conversion, which does not run.
  const ParseDiagnostic diagnostic =
      only_diagnostic(parse_text("module a\ndefine A as Text = \"\\x\"\ndefine B as Int = )\n"));
  EXPECT_EQ(diagnostic.code, ParseDiagnosticCode::SyntaxError);
}

// The text parses without recovery nodes, and only the conversion objects to the second `module`
// line. That single diagnostic is enough to drop the tree, even though the definition after it is
// fine.
TEST(ParseEntry, AnyConversionDiagnosticWithholdsTheWholeTree) {
  const ParseOutcome outcome = parse_text("module a\nmodule b\ndefine A as Int = 1\n");
  EXPECT_EQ(outcome.diagnostics.size(), 1u);
  EXPECT_FALSE(outcome.syntax_tree.has_value());
}

TEST(ParseEntry, ColumnsCountBytes) {
  // "é" is two bytes: the error after it starts one column further than its character count.
  const ParseDiagnostic diagnostic =
      only_diagnostic(parse_text("module a\ndefine A as Text = \"\xC3\xA9\" )\n"));
  ASSERT_TRUE(diagnostic.source_ref);
  // Rows count from zero, so the definition on the second line of the text is row 1.
  EXPECT_EQ(diagnostic.source_ref->start_line(), 1u);
  EXPECT_GE(diagnostic.source_ref->start_column(), 23u);
}

// Node texts are copied only when they are valid UTF-8. A source with a bad byte somewhere still
// gives every other node its text, and a valid source gives multi-byte texts whole.
TEST(ParseEntry, NodeTextsAroundInvalidAndMultiByteText) {
  // One source with the type text and the rendered value expected for its single definition.
  struct Case {
    std::string source;
    std::string type_text;
    std::string value_text;
  };
  // The odd bytes sit in comments, or in text literals where they form whole characters. Only the
  // comments hold malformed sequences, so the definitions around them must still come out intact.
  const Case cases[] = {
      {"module a\n# bad \xFF byte\ndefine A as Int = 1\n", "Int", "int:1"},
      {"module a\ndefine A as Int = 1 # bad \xC3\n", "Int", "int:1"},
      {"module a\n# \xE3\x80\x80 wide\ndefine A as Int = 1\n", "Int", "int:1"},
      {"module a\ndefine A as Text = \"\xE3\x80\x80\"\n", "Text", "\"\xE3\x80\x80\""},
      {"module a\ndefine A as Text = \"\xE3\x80\x80\" # \xFF\n", "Text", "\"\xE3\x80\x80\""},
      // Text runs of an interpolated string that begin and end with a wide character.
      {"module a\ndefine A as Text = f\"\xE3\x80\x80{x}\xC3\xA9\"\n", "Text",
       "(++ (++ (++ \"\" \"\xE3\x80\x80\") x) \"\xC3\xA9\")"},
  };
  // Every case must parse with no diagnostic. `ASSERT_TRUE` stops the case before `syntax_tree` is
  // dereferenced when one appears.
  for (const Case &c : cases) {
    const ParseOutcome outcome = parse_text(c.source);
    ASSERT_TRUE(outcome.syntax_tree) << testing::PrintToString(diagnostics_text(outcome));
    EXPECT_EQ(outcome.syntax_tree->module.name, "a");
    const auto &define = outcome.syntax_tree->declarations.at(0).as<DeclarationKind::Define>();
    EXPECT_EQ(define.name, "A");
    EXPECT_EQ(define.type.text, c.type_text);
    EXPECT_EQ(testing_support::expression_text(define.value), c.value_text);
  }
}

TEST(ParseEntry, SourcesBeyondThirtyTwoBitOffsetsAreRefused) {
  // Only the length is looked at: the parser's offsets are 32-bit, so such a text gets the no-tree
  // outcome without being read.
  const char byte = ' ';
  // A length of 2^32 is the smallest whose end offset cannot be held in 32 bits, so it is the
  // first size the entry must refuse.
  const std::string_view four_gibibytes(&byte, std::size_t{1} << 32);
  const ParseOutcome outcome = parse_source("big.jv", four_gibibytes);
  ASSERT_EQ(outcome.diagnostics.size(), 1u);
  EXPECT_EQ(outcome.diagnostics[0].message, "parser did not produce a CST for source `big.jv`");
  EXPECT_EQ(outcome.diagnostics[0].code, ParseDiagnosticCode::SyntaxError);
  EXPECT_FALSE(outcome.diagnostics[0].source_ref.has_value());
  EXPECT_FALSE(outcome.syntax_tree.has_value());
}

// `report_missing_tree` builds the same no-CST outcome that the oversized source gets, naming the
// given source id.
TEST(ParseEntry, MissingTreeReport) {
  const ParseOutcome outcome = report_missing_tree("src/a.jv");
  ASSERT_EQ(outcome.diagnostics.size(), 1u);
  EXPECT_EQ(testing_support::diagnostic_text(outcome.diagnostics[0]),
            "0 - parser did not produce a CST for source `src/a.jv`");
}

// Clean, empty and broken texts must give `parse_project_source` and `parse_source` identical
// diagnostic lists.
TEST(ParseEntry, ProjectEntryBehavesTheSame) {
  for (const std::string_view source :
       {std::string_view("module a\n"), std::string_view(""), std::string_view("module a\n)")}) {
    EXPECT_EQ(diagnostics_text(parse_project_source("m.jv", source)),
              diagnostics_text(parse_source("m.jv", source)));
  }
}

TEST(ConvertSource, RootWithAnErrorIsRefusedWithTheHintAlone) {
  // The parse entry refuses trees with a visible recovery node first; the conversion's own guard
  // covers errors that only the root reports (an inserted token of a hidden kind). Here it is fed
  // a tree with an error directly.
  const std::string source = "module a\nfunction F\n    uses Web\n    do\n        give\n";
  TSParser *parser = ts_parser_new();
  ASSERT_TRUE(ts_parser_set_language(parser, jelvi_language()));
  TSTree *tree = ts_parser_parse_string(parser, nullptr, source.data(),
                                        static_cast<uint32_t>(source.size()));
  const TSNode root = ts_tree_root_node(tree);
  // The test only means something if the root reports an error; otherwise `convert_source` would
  // take its normal path.
  ASSERT_TRUE(ts_node_has_error(root));
  // On an erroring root, the message is the matching hint with no recovery-node suffix, and its
  // span is the whole source, from byte 0 to its size.
  const ParseOutcome outcome = convert_source("m.jv", source, root);
  ts_tree_delete(tree);
  ts_parser_delete(parser);
  ASSERT_EQ(outcome.diagnostics.size(), 1u);
  EXPECT_EQ(outcome.diagnostics[0].code, ParseDiagnosticCode::SyntaxError);
  EXPECT_EQ(outcome.diagnostics[0].message,
            "`function` is pure and does not accept a `uses` clause. Call pure functions directly "
            "in its `do` block; use a `skill` or `strategy` to compose governed capabilities.");
  ASSERT_TRUE(outcome.diagnostics[0].source_ref);
  EXPECT_EQ(outcome.diagnostics[0].source_ref->start_byte(), 0u);
  EXPECT_EQ(outcome.diagnostics[0].source_ref->end_byte(), source.size());
  EXPECT_FALSE(outcome.syntax_tree.has_value());
}

// A clean tree gives nothing from both `find_error_node` and `check_syntax_errors`, so a clean
// parse yields no diagnostic.
TEST(FindErrorNode, CleanTreeHasNone) {
  TSParser *parser = ts_parser_new();
  ASSERT_TRUE(ts_parser_set_language(parser, jelvi_language()));
  const std::string_view source = "module a\ndefine A as Int = (1 + 2) * 3\n";
  TSTree *tree = ts_parser_parse_string(parser, nullptr, source.data(),
                                        static_cast<uint32_t>(source.size()));
  EXPECT_FALSE(find_error_node(ts_tree_root_node(tree)).has_value());
  EXPECT_FALSE(check_syntax_errors("m.jv", source, ts_tree_root_node(tree)).has_value());
  ts_tree_delete(tree);
  ts_parser_delete(parser);
}

TEST(FindErrorNode, ReportsTheInnerRecoveryNodeFirst) {
  // This source recovers with an error node inside another; the walk is in post-order, so the
  // inner one is reported.
  const std::string_view source =
      "module a\nstrategy S\n    do\n        bind x as Int  (1 + 2)\n        give x\n";
  TSParser *parser = ts_parser_new();
  ASSERT_TRUE(ts_parser_set_language(parser, jelvi_language()));
  TSTree *tree = ts_parser_parse_string(parser, nullptr, source.data(),
                                        static_cast<uint32_t>(source.size()));
  const std::optional<TSNode> found = find_error_node(ts_tree_root_node(tree));
  ASSERT_TRUE(found);
  bool inside_another = false;
  // Climbs parent links until the null parent past the root, noting whether any enclosing node is
  // itself an `ERROR`.
  for (TSNode ancestor = ts_node_parent(*found); !ts_node_is_null(ancestor);
       ancestor = ts_node_parent(ancestor)) {
    inside_another = inside_another || ts_node_is_error(ancestor);
  }
  EXPECT_TRUE(inside_another);
  const std::optional<ParseDiagnostic> diagnostic =
      check_syntax_errors("m.jv", source, ts_tree_root_node(tree));
  ASSERT_TRUE(diagnostic && diagnostic->source_ref);
  // The diagnostic spans exactly the node that `find_error_node` returned, so
  // `check_syntax_errors` reports the node the walk found first.
  EXPECT_EQ(diagnostic->source_ref->start_byte(), ts_node_start_byte(*found));
  EXPECT_EQ(diagnostic->source_ref->end_byte(), ts_node_end_byte(*found));
  ts_tree_delete(tree);
  ts_parser_delete(parser);
}

// The imports keep their order, and their spans carry the path passed in as the source id.
TEST(ModuleHeader, ReadsNameAndImports) {
  const std::optional<ParsedModuleHeader> header = parse_module_header(
      "src/app.jv", "module app\nimport type Order from billing.orders\nimport tool Fetch from net\n");
  ASSERT_TRUE(header);
  EXPECT_EQ(header->module_name, "app");
  ASSERT_EQ(header->imports.size(), 2u);
  EXPECT_EQ(header->imports[0].from_module, "billing.orders");
  EXPECT_EQ(header->imports[1].from_module, "net");
  EXPECT_EQ(header->imports[1].source_ref.source_id, "src/app.jv");
}

// There are three ways to get no header: a second `module` line, no `module` line at all, and text
// that does not parse.
TEST(ModuleHeader, NothingForASourceWithProblems) {
  EXPECT_FALSE(parse_module_header("a.jv", "module app\nimport type T from x\nmodule b\n"));
  EXPECT_FALSE(parse_module_header("a.jv", "import type T from x\n"));
  EXPECT_FALSE(parse_module_header("a.jv", "module ("));
}

}  // namespace
}  // namespace jelvi
