/*
 * These tests cover `choose_syntax_error_hint`, which picks an advice text by looking only at the
 * raw source text, with no tree. Each parameterized case checks just the opening words of the
 * chosen hint. The cases show the precedence: `show` before `ask`, and a comma after `uses` before
 * the pure-function hint. They also show that context such as an open `skill` block lasts until an
 * unindented line that is not a comment. Text that matches nothing, including the empty source,
 * gets the default hint. A separate test pins the full wording of every hint.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>

#include "parser/parse/syntax_error_hint.h"

namespace jelvi {
namespace {

// Only the opening sentence of each hint is kept here, which is enough to tell the hints apart
// when matching prefixes.
constexpr std::string_view kShowHint = "`show` is a block interaction, not an inline print call.";
constexpr std::string_view kAskHint = "`ask` is a block interaction, not an inline input call.";
constexpr std::string_view kUsesHint = "`uses` takes one capability per line.";
constexpr std::string_view kCallableByHint = "`callable_by` declares agent invocation authority";
constexpr std::string_view kFunctionHint = "`function` is pure and does not accept a `uses` clause.";
constexpr std::string_view kOnFailureHint = "`on failure` belongs to a `skill`, not a `strategy`.";
// Unlike the other constants, this is the whole default text; `FullTextsAreExact` checks it
// against the library's `kDefaultSyntaxErrorHint`.
constexpr std::string_view kDefaultHint = "Tree-sitter CST contains a syntax error";

// One named source together with the beginning expected of the hint chosen for it.
struct HintCase {
  std::string_view name;
  std::string_view source;
  std::string_view hint_start;  // the chosen hint begins with this text

  // Tests are listed by this text rather than by the bytes of the case.
  friend void PrintTo(const HintCase &test_case, std::ostream *out) { *out << test_case.name; }
};

// This fixture adds nothing of its own and exists so `TEST_P` can run once per `HintCase`.
class SyntaxErrorHintTest : public testing::TestWithParam<HintCase> {};

// Compares only the first `hint_start.size()` characters. The whole hint is streamed on failure so
// the actual choice can be seen.
TEST_P(SyntaxErrorHintTest, ChoosesHint) {
  const HintCase &test_case = GetParam();
  const std::string_view hint = choose_syntax_error_hint(test_case.source);
  EXPECT_EQ(hint.substr(0, test_case.hint_start.size()), test_case.hint_start) << hint;
}

// The cases include negatives: `show` glued to its quote, `uses` inside a skill, `on failure`
// inside a skill, and a skill ended by an unindented line. Each must fall back to the default. The
// last argument names each test after its case.
INSTANTIATE_TEST_SUITE_P(
    Hints, SyntaxErrorHintTest,
    testing::Values(
        HintCase{"ShowWithQuotedTextOnAnyLine",
                 "module a\nstrategy S\n    do\n        show \"hi\"\n", kShowHint},
        HintCase{"ShowLineFarFromTheError", "module a\n\nbroken (\n\n    show \"x\"", kShowHint},
        HintCase{"SourceStartingWithShowAndAName", "  \n show message", kShowHint},
        HintCase{"ShowWithoutSpaceIsNoHint", "show\"x\"", kDefaultHint},
        HintCase{"ShowBeforeAsk", "ask \"name\"\nshow \"hi\"\n", kShowHint},
        HintCase{"AskWithQuotedText", "module a\n  ask \"name?\"\n", kAskHint},
        HintCase{"SourceStartingWithAsk", "ask name", kAskHint},
        HintCase{"UsesWithComma", "module a\nskill S\n    uses A, B\n", kUsesHint},
        HintCase{"UsesCommaBeforeFunctionKeyword", "function F\n    uses A, B\n", kUsesHint},
        HintCase{"UsesCommaAnywhereOnTheLine", "strategy S\n    uses A # x, y\n", kUsesHint},
        HintCase{"CallableByInSkill", "module a\nskill S\n    callable_by agent X\n", kCallableByHint},
        HintCase{"UnindentedCommentKeepsSkill",
                 "skill S\n    takes a as Int\n# note\n    callable_by agent X\n", kCallableByHint},
        HintCase{"UnindentedLineEndsSkill",
                 "skill S\nagent A\n    callable_by agent X\n", kDefaultHint},
        HintCase{"UsesInFunction", "module a\nfunction F\n    uses Web\n", kFunctionHint},
        HintCase{"UsesInSkillIsNoHint", "skill S\n    uses Web\n(", kDefaultHint},
        HintCase{"OnFailureInStrategy", "strategy S\n    on failure provider\n", kOnFailureHint},
        HintCase{"OnFailureInSkillIsNoHint", "skill S\n    on failure provider\n(", kDefaultHint},
        HintCase{"CarriageReturnBeforeLineFeedDropped",
                 "function F\r\n    uses Web\r\n", kFunctionHint},
        HintCase{"TabIndentationCountsAsWhiteSpace", "skill S\n\tcallable_by agent X\n",
                 kCallableByHint},
        HintCase{"NoBreakSpaceIsWhiteSpace", "\xC2\xA0show \"x\"", kShowHint},
        HintCase{"EmptySource", "", kDefaultHint}),
    [](const testing::TestParamInfo<HintCase> &info) { return std::string(info.param.name); });

// Pins the complete text of each hint, since the cases above check only prefixes.
TEST(SyntaxErrorHint, FullTextsAreExact) {
  EXPECT_EQ(choose_syntax_error_hint("show \"x\""),
            "`show` is a block interaction, not an inline print call. Use `show` inside a "
            "`strategy` or `skill` `do` block with `with message as \"...\"`; a `.jv` file also "
            "requires a `module` declaration.");
  EXPECT_EQ(choose_syntax_error_hint("ask \"x\""),
            "`ask` is a block interaction, not an inline input call. Use `ask` inside a "
            "`strategy` or `skill` `do` block with `with prompt as \"...\"` and `into "
            "<binding>`; a `.jv` file also requires a `module` declaration.");
  EXPECT_EQ(choose_syntax_error_hint("uses A, B"),
            "`uses` takes one capability per line. Repeat `uses <Name>` instead of a "
            "comma-separated list.");
  EXPECT_EQ(choose_syntax_error_hint("skill S\n    callable_by agent A"),
            "`callable_by` declares agent invocation authority and belongs to an `agent`, not a "
            "`skill`.");
  EXPECT_EQ(choose_syntax_error_hint("function F\n    uses A"),
            "`function` is pure and does not accept a `uses` clause. Call pure functions "
            "directly in its `do` block; use a `skill` or `strategy` to compose governed "
            "capabilities.");
  EXPECT_EQ(choose_syntax_error_hint("strategy S\n    on failure"),
            "`on failure` belongs to a `skill`, not a `strategy`. Put the recoverable operation "
            "and its explicit failure-family handler in a skill.");
  EXPECT_EQ(choose_syntax_error_hint("module a\n"), kDefaultSyntaxErrorHint);
  EXPECT_EQ(kDefaultSyntaxErrorHint, kDefaultHint);
}

}  // namespace
}  // namespace jelvi
