// Deep and large bodies: the deepest expressions and statements the syntax tree conversion lets
// through, and matches over large enums, lower on a small stack and in time linear in their size.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "../../parser/small_stack.h"
#include "lowering_fixture.h"
#include "parser/parse/parse_source.h"
#include "parser/parse/syntax_tree_depth.h"

namespace jelvi {
namespace {

using namespace flow_graph_testing;
using testing_support::kOneMebibyte;
using testing_support::run_with_stack;

// Lowering alone runs on the small stack; parsing is measured by its own tests. The driver gives
// the compile a far larger stack; this budget holds lowering to frames that stay well inside it.
// Clang's unoptimised sanitizer build needs up to 2 MiB at the limit (GCC's under 1 MiB), so a
// stage whose frames grow several times over fails here first.
constexpr std::size_t kLoweringStack = 4 * kOneMebibyte;

std::string repeat(std::string_view text, std::size_t count) {
  std::string result;
  result.reserve(text.size() * count);
  for (std::size_t index = 0; index < count; ++index) result += text;
  return result;
}

bool parses(const std::string& source) {
  return parse_source("m.jv", source).syntax_tree.has_value();
}

// The largest count for which `make(count)` still parses: the deepest input lowering can meet.
std::size_t deepest_accepted(const std::function<std::string(std::size_t)>& make) {
  std::size_t low = 1;
  std::size_t high = kMaxSyntaxTreeDepth + 1;
  EXPECT_TRUE(parses(make(low)));
  EXPECT_FALSE(parses(make(high)));
  while (high - low > 1) {
    std::size_t middle = low + (high - low) / 2;
    (parses(make(middle)) ? low : high) = middle;
  }
  return low;
}

constexpr std::string_view kDeepDeclarations =
    "type Chain\n    next is Chain\n    value is Int\n"
    "type Wrap\n    inner is Optional of Wrap\n    value is Int\n";
constexpr std::string_view kHeading = "takes ok as Boolean, chain as Chain, x as Int";

struct DeepCase {
  std::string_view name;
  std::function<std::string(std::size_t)> body;  // the `do` block for a nesting count
};

std::ostream& operator<<(std::ostream& out, const DeepCase& deep_case) {
  return out << deep_case.name;
}

class DeepInput : public testing::TestWithParam<DeepCase> {};

TEST_P(DeepInput, LowersOnASmallStack) {
  auto make = [&](std::size_t count) {
    return strategy_module(kDeepDeclarations, kHeading, GetParam().body(count));
  };
  const std::size_t count = deepest_accepted(make);
  EXPECT_GT(count, 10u);
  const ParsedModules parsed = parse_modules(make(count));
  run_with_stack(kLoweringStack, [&] {
    LoweredBody body = lower_parsed(parsed, "S");
    EXPECT_FALSE(body.finished.graph.nodes.empty());
    EXPECT_EQ(diagnostics_text(body), "");
  });
}

INSTANTIATE_TEST_SUITE_P(
    NearTheNestingLimit, DeepInput,
    testing::Values(
        DeepCase{"Parentheses",
                 [](std::size_t n) {
                   return "bind y as Int = " + repeat("(", n) + "x" + repeat(")", n);
                 }},
        DeepCase{"Sum", [](std::size_t n) { return "bind y as Int = x" + repeat(" + x", n); }},
        DeepCase{"Negations",
                 [](std::size_t n) { return "bind y as Boolean = " + repeat("not ", n) + "ok"; }},
        DeepCase{
            "FieldChain",
            [](std::size_t n) { return "bind y as Int = chain" + repeat(".next", n) + ".value"; }},
        DeepCase{"NestedLists",
                 [](std::size_t n) {
                   return "bind y as Int = 1\ngive " + repeat("[", n) + "y" + repeat("]", n);
                 }},
        DeepCase{"NestedOptionals",
                 [](std::size_t n) { return "give " + repeat("some(", n) + "x" + repeat(")", n); }},
        DeepCase{
            "Interpolation",
            [](std::size_t n) { return "bind y as Text = f\"" + repeat("a{text(x)}", n) + "\""; }},
        DeepCase{"NestedRecords",
                 [](std::size_t n) {
                   std::string value = "none(Wrap)";
                   for (std::size_t level = 0; level < n; ++level) {
                     value = "some(record Wrap {inner as " + value + ", value as x})";
                   }
                   return "give " + value;
                 }},
        DeepCase{"NestedCopies",
                 [](std::size_t n) {
                   return "give " + repeat("copy ", n) + "chain" + repeat(" {value as x}", n);
                 }},
        DeepCase{"NestedConcats",
                 [](std::size_t n) {
                   return "bind l as List of Int = [x]\ngive " + repeat("concat(", n) + "l" +
                          repeat(", l)", n);
                 }},
        DeepCase{"NestedComprehensions",
                 [](std::size_t n) {
                   return "bind l as List of Int = [x]\ngive " + repeat("[y for y in ", n) + "l" +
                          repeat("]", n);
                 }},
        DeepCase{"NestedJoins",
                 [](std::size_t n) {
                   return "give " + repeat("join([", n) + "\"a\"" + repeat("], \",\")", n);
                 }},
        DeepCase{"NestedConversions",
                 [](std::size_t n) {
                   return "give " + repeat("text(date(", n) + "\"2024-01-01\"" + repeat("))", n);
                 }},
        DeepCase{"NestedIfs",
                 [](std::size_t n) {
                   std::string body;
                   for (std::size_t level = 0; level < n; ++level) {
                     body += std::string(level * 4, ' ') + "if ok\n";
                   }
                   return body + std::string(n * 4, ' ') + "stop";
                 }},
        DeepCase{"ElseIfChain",
                 [](std::size_t n) {
                   return "if ok\n    stop\n" + repeat("else if ok\n    stop\n", n) + "stop";
                 }}),
    [](const testing::TestParamInfo<DeepCase>& info) { return std::string(info.param.name); });

// A match has one case per member of its enum; its test chain is lowered without nesting.
TEST(LargeInput, MatchOverAThousandsOfMembers) {
  constexpr std::size_t kMembers = 5000;
  std::string declarations = "enum Big\n";
  std::string body = "match big\n";
  for (std::size_t index = 0; index < kMembers; ++index) {
    declarations += "    m" + std::to_string(index) + "\n";
    body += "    case Big.m" + std::to_string(index) + "\n        stop\n";
  }
  const ParsedModules parsed =
      parse_modules(strategy_module(declarations, "takes big as Big", body));
  run_with_stack(kLoweringStack, [&] {
    LoweredBody lowered = lower_parsed(parsed, "S");
    EXPECT_EQ(diagnostics_text(lowered), "");
    // The bind node, one branch per case but the last, and one stop per case.
    EXPECT_EQ(lowered.finished.graph.nodes.size(), 1 + (kMembers - 1) + kMembers);
    EXPECT_EQ(lowered.finished.graph.expressions.size(), 2 * (kMembers - 1));
  });
}

TEST(LargeInput, LongBodyOfStatements) {
  constexpr std::size_t kStatements = 5000;
  std::string body;
  for (std::size_t index = 0; index < kStatements; ++index) {
    body += "bind v" + std::to_string(index) + " as Int = x + " + std::to_string(index) + "\n";
    body += "if ok\n    bind w as Int = v" + std::to_string(index) + "\n";
  }
  LoweredBody lowered = lower_owner(strategy_module(kDeepDeclarations, kHeading, body), "S");
  EXPECT_EQ(diagnostics_text(lowered), "");
  EXPECT_EQ(lowered.finished.graph.nodes.size(), 3 * kStatements);
}

}  // namespace
}  // namespace jelvi
