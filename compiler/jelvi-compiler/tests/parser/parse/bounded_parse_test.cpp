// Parsing in bounded work: a text whose error recovery would run away, or whose brackets nest far
// too deep, gets one diagnostic at its first fault in time linear in its size; every other text
// gets what an unbounded parse gives.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

#include "parser/parse/bounded_parse.h"
#include "parser/parse/parse_source.h"
#include "parser/parse/syntax_tree_depth.h"
#include "parser/parse/tree_sitter_handles.h"
#include "built_sources.h"
#include "syntax_tree_text.h"

namespace jelvi {
namespace {

using testing_support::diagnostics_text;
using testing_support::kTooDeep;
using testing_support::repeat;
using testing_support::parse_text;
using testing_support::span_text;

std::string replace_line_feeds(std::string text, char with) {
  for (char &c : text) {
    if (c == '\n') c = with;
  }
  return text;
}

// A module with a few declarations of different kinds, whose copies make a large valid text.
const std::string kModule =
    "module desk.main\n"
    "\n"
    "define Greeting as Text = \"Welcome\"\n"
    "\n"
    "type Ticket\n"
    "    id is Text\n"
    "    priority is Int min 1 max 5 default 3\n"
    "\n"
    "function Shout\n"
    "    takes message as Text\n"
    "    gives Text\n"
    "    do\n"
    "        give f\"{message}!\"\n"
    "\n";

const std::string kRecoveryNode =
    "Jelvi compiler rejects recovered Tree-sitter syntax node `ERROR`; source must parse without "
    "ERROR or MISSING nodes";
// The repository's example, which touches every construct of the language.
std::string example_module() {
  std::ifstream file(std::filesystem::path(JELVI_REPOSITORY_DIR) / "grammar/examples/helpdesk.jv",
                     std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

TEST(BoundedParse, RunawayRecoveryReportsTheFirstErrorOfTheShortText) {
  // Old Mac line ends: no line end is one. Recovery on copies of the example grows far faster than
  // the text (doubling it takes about five times as long); one copy stays within the bound, twenty
  // do not, and report the same first error.
  const std::string example = example_module();
  ASSERT_GT(example.size(), 1000u);
  const std::string short_text = replace_line_feeds(example, '\r');
  const std::string long_text = replace_line_feeds(repeat(example, 20), '\r');
  const ParserHandle parser = new_jelvi_parser();
  EXPECT_FALSE(parse_tree_bounded(parser.get(), short_text, parse_work_budget(short_text.size()),
                                  false).over_budget);
  EXPECT_TRUE(parse_tree_bounded(parser.get(), long_text, parse_work_budget(long_text.size()),
                                 false).over_budget);
  const ParseOutcome short_outcome = parse_text(short_text);
  const ParseOutcome long_outcome = parse_text(long_text);
  ASSERT_EQ(long_outcome.diagnostics.size(), 1u)
      << testing::PrintToString(diagnostics_text(long_outcome));
  EXPECT_EQ(long_outcome.diagnostics[0].code, ParseDiagnosticCode::SyntaxError);
  EXPECT_EQ(long_outcome.diagnostics[0].message, kRecoveryNode);
  EXPECT_EQ(long_outcome.diagnostics, short_outcome.diagnostics)
      << testing::PrintToString(diagnostics_text(short_outcome));
  EXPECT_FALSE(long_outcome.syntax_tree.has_value());
}

TEST(BoundedParse, RunawayRecoveryKeepsTheHint) {
  // The hint looks at the whole text, as for any syntax error.
  const std::string text = replace_line_feeds(repeat(example_module(), 20), '\r') +
                           "\nfunction F\n    uses Tool\n";
  const ParseOutcome outcome = parse_text(text);
  ASSERT_EQ(outcome.diagnostics.size(), 1u);
  EXPECT_EQ(outcome.diagnostics[0].code, ParseDiagnosticCode::SyntaxError);
  EXPECT_TRUE(outcome.diagnostics[0].message.starts_with("`function` is pure"))
      << outcome.diagnostics[0].message;
}

TEST(BoundedParse, BracketsNestedFarPastTheLimitAreRefusedAtTheFirstLevelPastIt) {
  const std::string head = "module m\ndefine A as T = ";
  for (const auto &[open, close] : {std::pair{"(", ")"}, {"[", "]"}, {"some(", ")"}}) {
    const std::size_t levels = kMaxBracketNesting + 10;
    const std::string text = head + repeat(open, levels) + "x" + repeat(close, levels) + "\n";
    const ParseOutcome outcome = parse_text(text);
    ASSERT_EQ(outcome.diagnostics.size(), 1u) << open;
    EXPECT_EQ(outcome.diagnostics[0].code, ParseDiagnosticCode::UnsupportedNode);
    EXPECT_EQ(outcome.diagnostics[0].message, kTooDeep);
    // The bracket that opens the level one past the limit.
    const std::size_t at =
        head.size() + std::string_view(open).size() * (kMaxSyntaxTreeDepth + 1) - 1;
    ASSERT_TRUE(outcome.diagnostics[0].source_ref);
    EXPECT_EQ(span_text(*outcome.diagnostics[0].source_ref),
              "1:" + std::to_string(at - 9) + "-1:" + std::to_string(at - 8))
        << open;
    EXPECT_EQ(outcome.diagnostics[0].source_ref->start_byte(), at) << open;
    EXPECT_EQ(outcome.diagnostics[0].source_ref->end_byte(), at + 1) << open;
  }
}

TEST(BoundedParse, BracketNestingIsCountedOutsideLiteralsAndComments) {
  struct Case {
    std::string_view text;
    std::size_t limit;
    std::optional<std::uint32_t> expected;
  };
  const Case cases[] = {
      {"((((", 3, 3},
      {"(x)(y)[z]{w}", 1, std::nullopt},
      {"([{", 2, 2},
      {"((x)((", 2, 5},
      {"\"((((\" (", 1, std::nullopt},
      {"\"a\\\"((((\" (", 1, std::nullopt},
      {"# ((((\n(", 1, std::nullopt},
      {"# ((((\r((", 1, 8},
      {"\"((((\n((", 1, 7},
      {"f\"{a}{b}{c}\"", 2, 8},
      {"(f\"{a}\")(f\"{b}\")", 2, std::nullopt},
      {"(f\"{a}\")(f\"{b}\")", 1, 3},
      {"\"{a}{b}{c}\"", 2, std::nullopt},
      {")))(((", 2, 5},
  };
  for (const Case &test_case : cases) {
    EXPECT_EQ(find_bracket_nesting_past(test_case.text, test_case.limit), test_case.expected)
        << test_case.text;
  }
}

// The scan skips plain text many bytes at a time; each mark must still be seen wherever it stands,
// among bytes one bit away from the marks (which a scan that masks bits could take for them).
TEST(BoundedParse, BracketNestingSeesEveryMarkAtEveryOffsetAmongLookAlikeBytes) {
  const std::string look_alikes = "*, 8h\xA8ZY_SK\x1B\xDB&2b\xA2z\x7Fm\xFD\x02\x08";
  std::string filler;
  while (filler.size() < 48) filler += look_alikes;
  filler.resize(48);
  EXPECT_EQ(find_bracket_nesting_past(filler, 0), std::nullopt);
  for (std::size_t at = 0; at < filler.size(); ++at) {
    for (const char open : {'(', '[', '{'}) {
      std::string text = filler;
      text[at] = open;
      EXPECT_EQ(find_bracket_nesting_past(text, 0), at) << open << " at " << at;
    }
    for (const char close : {')', ']', '}'}) {
      std::string text = "(" + filler + "(";
      text[at + 1] = close;
      EXPECT_EQ(find_bracket_nesting_past(text, 1), std::nullopt) << close << " at " << at;
    }
    // A literal or comment that starts here runs to the end and hides the bracket after it.
    for (const char mark : {'"', '#'}) {
      std::string text = filler + "(";
      text[at] = mark;
      EXPECT_EQ(find_bracket_nesting_past(text, 0), std::nullopt) << mark << " at " << at;
    }
  }
}

TEST(BoundedParse, AParseOverItsBudgetStopsAndLeavesTheParserReady) {
  const ParserHandle parser = new_jelvi_parser();
  const std::string text = repeat(kModule, 50);
  const BoundedParse stopped = parse_tree_bounded(parser.get(), text, 1000, false);
  EXPECT_TRUE(stopped.over_budget);
  EXPECT_FALSE(stopped.tree);

  const BoundedParse whole =
      parse_tree_bounded(parser.get(), kModule, parse_work_budget(kModule.size()), false);
  EXPECT_FALSE(whole.over_budget);
  ASSERT_TRUE(whole.tree);
  const TSNode root = ts_tree_root_node(whole.tree.get());
  EXPECT_FALSE(ts_node_has_error(root));
  EXPECT_EQ(ts_node_start_byte(root), 0u);
  EXPECT_EQ(ts_node_end_byte(root), kModule.size());
}

TEST(BoundedParse, StoppingAtTheFirstErrorTellsWhereItStands) {
  const ParserHandle parser = new_jelvi_parser();
  const std::size_t budget = std::numeric_limits<std::size_t>::max();
  // Recovery that goes on and on: the parse ends in the first copy, where the error stands.
  const std::string example = example_module();
  const std::string broken = replace_line_feeds(repeat(example, 20), '\r');
  const BoundedParse stopped = parse_tree_bounded(parser.get(), broken, budget, true);
  EXPECT_FALSE(stopped.tree);
  EXPECT_FALSE(stopped.over_budget);
  ASSERT_TRUE(stopped.first_error_byte);
  EXPECT_LT(*stopped.first_error_byte, example.size());

  const BoundedParse clean = parse_tree_bounded(parser.get(), repeat(kModule, 40), budget, true);
  ASSERT_TRUE(clean.tree);
  EXPECT_FALSE(clean.first_error_byte);
  EXPECT_FALSE(ts_node_has_error(ts_tree_root_node(clean.tree.get())));
}

}  // namespace
}  // namespace jelvi
