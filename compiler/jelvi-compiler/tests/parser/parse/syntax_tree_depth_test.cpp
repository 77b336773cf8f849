// The nesting limit: the depth the conversion would build is measured before anything is
// converted, and a tree past the limit is refused with one diagnostic instead of overflowing the
// stack of a later stage.

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "parser/parse/parse_source.h"
#include "parser/parse/syntax_tree_depth.h"
#include "small_stack.h"
#include "built_sources.h"
#include "syntax_tree_text.h"

namespace jelvi {
namespace {

using testing_support::diagnostics_text;
using testing_support::kTooDeep;
using testing_support::repeat;
using testing_support::kOneMebibyte;
using testing_support::parse_text;
using testing_support::run_with_stack;
using testing_support::span_text;

// `x.f.f…` with `fields` accesses: source_file, define, expression wrapper, then one level per
// access and one for `x`, so the depth is fields + 4, and `x` is the deepest node first met.
std::string field_chain(std::size_t fields) {
  return "module m\ndefine A as T = x" + repeat(".f", fields) + "\n";
}

TEST(SyntaxTreeDepth, LimitIsAtLeast256) { EXPECT_GE(kMaxSyntaxTreeDepth, 256u); }

TEST(SyntaxTreeDepth, AtTheLimitIsAccepted) {
  const ParseOutcome outcome = parse_text(field_chain(kMaxSyntaxTreeDepth - 4));
  EXPECT_TRUE(outcome.syntax_tree.has_value()) << testing::PrintToString(diagnostics_text(outcome));
}

TEST(SyntaxTreeDepth, OnePastTheLimitIsRejectedAtTheFirstNodePastIt) {
  const ParseOutcome outcome = parse_text(field_chain(kMaxSyntaxTreeDepth - 3));
  ASSERT_EQ(outcome.diagnostics.size(), 1u);
  const ParseDiagnostic &diagnostic = outcome.diagnostics[0];
  EXPECT_EQ(diagnostic.code, ParseDiagnosticCode::UnsupportedNode);
  EXPECT_EQ(diagnostic.message, kTooDeep);
  ASSERT_TRUE(diagnostic.source_ref);
  EXPECT_EQ(span_text(*diagnostic.source_ref), "1:16-1:17");  // the `x`
  EXPECT_FALSE(outcome.syntax_tree.has_value());
}

TEST(SyntaxTreeDepth, InterpolatedPartsCountAsLevels) {
  // A flat string of many parts becomes a chain of concatenations as deep as its parts.
  const std::string flat_but_deep =
      "module m\ndefine A as T = f\"" + repeat("a{x}", kMaxSyntaxTreeDepth / 2) + "\"\n";
  const ParseOutcome outcome = parse_text(flat_but_deep);
  ASSERT_EQ(outcome.diagnostics.size(), 1u);
  EXPECT_EQ(outcome.diagnostics[0].message, kTooDeep);

  const std::string shallow = "module m\ndefine A as T = f\"" + repeat("a{x}", 100) + "\"\n";
  EXPECT_TRUE(parse_text(shallow).syntax_tree.has_value());
}

TEST(SyntaxTreeDepth, DeepElseIfChainsAreRefused) {
  std::string source = "module m\nstrategy S\n    do\n        if a\n            stop\n";
  for (std::size_t index = 0; index < kMaxSyntaxTreeDepth; ++index) {
    source += "        else if a\n            stop\n";
  }
  const ParseOutcome outcome = parse_text(source);
  ASSERT_EQ(outcome.diagnostics.size(), 1u);
  EXPECT_EQ(outcome.diagnostics[0].message, kTooDeep);
}

// Huge inputs are refused with the one diagnostic, never a crash, on a 1 MiB stack.
struct HugeCase {
  std::string_view name;
  std::string source;

  // Tests are listed by this text rather than by the bytes of the case.
  friend void PrintTo(const HugeCase &test_case, std::ostream *out) { *out << test_case.name; }
};

class HugeNesting : public testing::TestWithParam<HugeCase> {};

TEST_P(HugeNesting, IsRefusedWithoutOverflowingTheStack) {
  run_with_stack(kOneMebibyte, [&] {
    const ParseOutcome outcome = parse_text(GetParam().source);
    ASSERT_EQ(outcome.diagnostics.size(), 1u) << testing::PrintToString(diagnostics_text(outcome));
    EXPECT_EQ(outcome.diagnostics[0].code, ParseDiagnosticCode::UnsupportedNode);
    EXPECT_EQ(outcome.diagnostics[0].message, kTooDeep);
    EXPECT_FALSE(outcome.syntax_tree.has_value());
  });
}

INSTANTIATE_TEST_SUITE_P(
    HundredThousand, HugeNesting,
    testing::Values(
        HugeCase{"Parentheses",
                 "module m\ndefine A as T = " + repeat("(", 100'000) + "x" + repeat(")", 100'000) + "\n"},
        HugeCase{"Sum", "module m\ndefine A as T = x" + repeat(" + x", 99'999) + "\n"},
        HugeCase{"Negations", "module m\ndefine A as T = " + repeat("not ", 100'000) + "x\n"},
        HugeCase{"FieldChain", field_chain(100'000)}),
    [](const testing::TestParamInfo<HugeCase> &info) { return std::string(info.param.name); });

}  // namespace
}  // namespace jelvi
