// Statement conversion, through the `do` block of a strategy.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "parser/parse/parse_source.h"
#include "syntax_tree_text.h"

namespace jelvi {
namespace {

using testing_support::diagnostics_text;
using testing_support::expect_rejected;
using testing_support::kInvalidTextMessage;
using testing_support::ExpectedDiagnostic;
using testing_support::parse_text;
using testing_support::span_of;
using testing_support::span_text;
using testing_support::statements_text;

// A module whose strategy's `do` block holds `body`, each line indented by two levels more.
std::string strategy_source(std::string_view body) {
  std::string source = "module m\nstrategy S\n    do\n";
  std::size_t start = 0;
  // `<=` lets a body without a final newline still emit its last line. A body ending in a newline
  // emits one extra empty line, and an empty body emits one empty line.
  while (start <= body.size()) {
    std::size_t end = body.find('\n', start);
    // With no line break left, the rest of body is the last line.
    if (end == std::string_view::npos) end = body.size();
    const std::string_view line = body.substr(start, end - start);
    // An empty line stays empty: a line of blanks would be measured as an indentation.
    source += (line.empty() ? "" : "        ") + std::string(line) + "\n";
    // Moves past the newline; after the last line this passes body.size() and ends the loop.
    start = end + 1;
  }
  return source;
}

// The strategy is the source's only declaration. Its body pointer is dereferenced without a check,
// so callers must assert that a tree exists first.
const Block &strategy_body(const ParseOutcome &outcome) {
  return *outcome.syntax_tree->declarations.at(0).as<DeclarationKind::Strategy>().body;
}

// name is the test name, and body is the `do` block text before indenting. tree is what
// statements_text prints for the block's statements, joined by spaces.
struct StatementCase {
  std::string_view name;
  std::string_view body;
  std::string_view tree;

  // Tests are listed by this text rather than by the bytes of the case.
  friend void PrintTo(const StatementCase &test_case, std::ostream *out) { *out << test_case.name; }
};

class Statements : public testing::TestWithParam<StatementCase> {};

TEST_P(Statements, ConvertToTheTree) {
  const ParseOutcome outcome = parse_text(strategy_source(GetParam().body));
  // Every case here must convert; on failure the diagnostics are printed to show why.
  ASSERT_TRUE(outcome.syntax_tree) << testing::PrintToString(diagnostics_text(outcome));
  EXPECT_EQ(statements_text(strategy_body(outcome).statements), GetParam().tree);
}

// Call clauses print every `with` before `into`, whatever their source order. Parallel prints its
// clauses in the fixed order each, max_concurrency, max_items, with, into. 9007199254740991 is
// accepted as a bound, while the next integer is rejected below. The type after `as` keeps its
// double space, and `else if` nests as an if inside else. A blank line and a comment between a
// then-body and `else` do not break the chain. Match case labels print as written.
INSTANTIATE_TEST_SUITE_P(
    EveryKind, Statements,
    testing::Values(
        StatementCase{"Bind", "bind x as Int = 1", "(bind x Int int:1)"},
        StatementCase{"BindKeepsTypeText", "bind xs as List  of Text = []",
                      "(bind xs List  of Text (list))"},
        StatementCase{"BareCall", "Fetch", "(call Fetch)"},
        StatementCase{"CallWithClauses", "Fetch\n    with a as 1\n    into r\n    with b as x",
                      "(call Fetch (with a int:1) (with b x) (into r))"},
        StatementCase{"CallsInARow", "Fetch\nStore", "(call Fetch) (call Store)"},
        StatementCase{"Parallel",
                      "parallel Fetch\n    each item in items\n    max_concurrency 2\n    "
                      "max_items 10\n    with a as item\n    into results",
                      "(parallel Fetch (each item items) (max_concurrency 2) (max_items 10) "
                      "(with a item) (into results))"},
        StatementCase{"ParallelBoundsAtTheirLargest",
                      "parallel Fetch\n    into r\n    max_items 9007199254740991\n    "
                      "max_concurrency 9007199254740991\n    each i in xs",
                      "(parallel Fetch (each i xs) (max_concurrency 9007199254740991) "
                      "(max_items 9007199254740991) (into r))"},
        StatementCase{"HumanApproval",
                      "human.approve\n    with context as x\n    into decision\n    on expired\n"
                      "        stop\n    on rejected\n        give",
                      "(approve (with context x) (into decision) (expired (stop)) (rejected (give)))"},
        StatementCase{"HumanReviewAlone", "human.review", "(review)"},
        StatementCase{"Show", "show\n    with message as \"hi\"", "(show (with message \"hi\"))"},
        StatementCase{"Ask", "ask\n    with prompt as \"name?\"\n    into name",
                      "(ask (with prompt \"name?\") (into name))"},
        StatementCase{"GiveValue", "give x.y", "(give (field x y))"},
        StatementCase{"GiveAlone", "give", "(give)"},
        StatementCase{"Stop", "stop", "(stop)"},
        StatementCase{"If", "if a\n    stop", "(if a (then (stop)))"},
        StatementCase{"IfElse", "if a\n    stop\nelse\n    give", "(if a (then (stop)) (else (give)))"},
        StatementCase{"ElseIfChain", "if a\n    stop\nelse if b\n    give\nelse\n    stop",
                      "(if a (then (stop)) (else (if b (then (give)) (else (stop)))))"},
        StatementCase{"CommentBeforeElse", "if a\n    stop\n\n# note\nelse\n    give",
                      "(if a (then (stop)) (else (give)))"},
        StatementCase{"IfPresent", "if present x as y\n    give y",
                      "(if (present x y) (then (give y)))"},
        StatementCase{"Match",
                      "match c\n    case Color.red\n        stop\n    case Color.blue\n        give",
                      "(match c (case Color.red (stop)) (case Color.blue (give)))"},
        StatementCase{"For", "for item in items\n    Fetch", "(for item items (call Fetch))"},
        StatementCase{"While", "while a < 3\n    stop", "(while (< a int:3) (stop))"},
        StatementCase{"Nested", "for i in xs\n    if i\n        while i\n            stop",
                      "(for i xs (if i (then (while i (stop)))))"},
        StatementCase{"CommentsAreSkipped", "# first\nstop # trailing\n# last\ngive",
                      "(stop) (give)"}),
    [](const testing::TestParamInfo<StatementCase> &info) { return std::string(info.param.name); });

// body is an owned string because several bodies are built at run time by parallel_with.
struct StatementFailureCase {
  std::string_view name;
  std::string body;
  // Each entry holds a number, a snippet of the source and the message. A trailing 1 appears where
  // the snippet occurs more than once in the source. Entries beginning with `@` take the form of a
  // line:column range instead of text.
  std::vector<ExpectedDiagnostic> diagnostics;

  // Tests are listed by this text rather than by the bytes of the case.
  friend void PrintTo(const StatementFailureCase &test_case, std::ostream *out) { *out << test_case.name; }
};

class StatementFailures : public testing::TestWithParam<StatementFailureCase> {};

TEST_P(StatementFailures, ReportExactly) {
  expect_rejected(strategy_source(GetParam().body), GetParam().diagnostics);
}

// Reported against the whole parallel statement when a required clause is missing or was rejected.
constexpr std::string_view kParallelRequires =
    "parallel requires each, max_concurrency, max_items and into";
constexpr std::string_view kBounds = "parallel bounds must be positive safe integers";

// A complete parallel statement with one clause line swapped for `extra` lines.
std::string parallel_with(std::string_view replace, std::string_view extra) {
  // The base body has every required clause once, with max_concurrency 2 not above max_items 4, so
  // each variant built from it breaks exactly one rule.
  std::string body =
      "parallel Fetch\n    each i in xs\n    max_concurrency 2\n    max_items 4\n    into r";
  // replace must occur in the base body; an empty replace instead appends extra as a new last
  // line.
  if (!replace.empty()) body.replace(body.find(replace), replace.size(), extra);
  else body += "\n" + std::string(extra);
  return body;
}

// Zero concurrency is not positive.
const std::string kParallelZero = parallel_with("max_concurrency 2", "max_concurrency 0");
// One past the largest bound accepted in the cases above.
const std::string kParallelTooLarge = parallel_with("max_items 4", "max_items 9007199254740992");
// Too large even for 64 bits, yet expected to give the same bounds message as the case just above.
const std::string kParallelBeyond64Bits =
    parallel_with("max_items 4", "max_items 99999999999999999999999");
// Concurrency 5 exceeds the base body's max_items 4.
const std::string kParallelExceeds =
    parallel_with("max_concurrency 2", "max_concurrency 5");
// Removes the last line together with the newline before it, so the body ends at `max_items 4`.
const std::string kParallelWithoutInto = parallel_with("\n    into r", "");
const std::string kParallelTwoArguments = parallel_with("", "    with a as 1\n    with a as 2");
const std::string kParallelTwoEach = parallel_with("", "    each j in ys");
const std::string kParallelTwoMaxItems = parallel_with("", "    max_items 4");
// Six blanks instead of four leave the clause badly indented.
const std::string kParallelIndentError = parallel_with("", "      with a as 1");
const std::string kParallelTwoInto = parallel_with("", "    into s");

// Each repeat after the first is reported at its own clause, so three `with a` lines give two
// reports. A call argument that failed to convert is left out, so a later `with a as 2` is not a
// repeat. A rejected bound also triggers the missing-clause message, since it does not count as
// given. The `@` ranges run from the statement's start at 3:8 to the start of the line after its
// last clause: 8:0 for the five-line parallel, and 7:0 without `into`.
INSTANTIATE_TEST_SUITE_P(
    EveryMessage, StatementFailures,
    testing::Values(
        StatementFailureCase{"BadlyIndentedStatement",
                             "stop\n  give",
                             {{13, "give", "unsupported statement CST node `indent_error`"}}},
        StatementFailureCase{"RepeatedCallArgument",
                             "Fetch\n    with a as 1\n    with a as 2\n    with a as 3",
                             {{11, "with a as 2", "call argument `a` is provided more than once"},
                              {11, "with a as 3", "call argument `a` is provided more than once"}}},
        StatementFailureCase{"RepeatedCallInto",
                             "Fetch\n    into a\n    into b\n    into c",
                             {{12, "into b", "call statement accepts at most one `into` binding"},
                              {12, "into c", "call statement accepts at most one `into` binding"}}},
        StatementFailureCase{"BadlyIndentedCallClause",
                             "Fetch\n    into a\n      into b",
                             {{13, "into b", "unsupported call CST node `indent_error`"}}},
        StatementFailureCase{"FailedCallArgumentIsLeftOut",
                             "Fetch\n    with a as \"\\x\"\n    with a as 2",
                             {{1, "\"\\x\"", kInvalidTextMessage}}},
        StatementFailureCase{
            "RepeatedInteractionArgument",
            "ask\n    with prompt as 1\n    with prompt as 2\n    into a\n    into b",
            {{11, "with prompt as 2", "user interaction argument `prompt` is provided more than once"},
             {12, "into b", "user interaction accepts at most one `into` binding"}}},
        StatementFailureCase{"BadlyIndentedInteractionClause",
                             "show\n    with message as 1\n      into b",
                             {{13, "into b", "unsupported user interaction CST node `indent_error`"}}},
        StatementFailureCase{
            "RepeatedApprovalArgument",
            "human.approve\n    with context as 1\n    into a\n    with context as 2\n    into b",
            {{11, "with context as 2", "human approval argument `context` is provided more than once"},
             {12, "into b", "human approval accepts at most one `into` binding"}}},
        StatementFailureCase{"BadlyIndentedApprovalClause",
                             "human.approve\n    into a\n      into b",
                             {{13, "into b", "unsupported human approval CST node `indent_error`"}}},
        // Branch diagnostics come after the argument diagnostics, and a second branch is never
        // converted: the broken text inside it is not reported.
        StatementFailureCase{
            "RepeatedBranches",
            "human.approve\n    on rejected\n        give \"\\x\"\n    on expired\n        stop\n"
            "    on expired\n        give \"\\q\"\n    on rejected\n        stop\n    into a\n    into b",
            {{12, "into b", "human approval accepts at most one `into` binding"},
             {13, "@3:8-14:0", "human approval accepts at most one on expired branch"},
             {13, "@3:8-14:0", "human approval accepts at most one on rejected branch"},
             {1, "\"\\x\"", kInvalidTextMessage}}},
        StatementFailureCase{"ZeroBound",
                             kParallelZero,
                             {{13, "max_concurrency 0", std::string(kBounds)},
                              {13, "@3:8-8:0", std::string(kParallelRequires)}}},
        StatementFailureCase{"BoundAboveSafeIntegers",
                             kParallelTooLarge,
                             {{13, "max_items 9007199254740992", std::string(kBounds)},
                              {13, "@3:8-8:0", std::string(kParallelRequires)}}},
        StatementFailureCase{"BoundBeyond64Bits",
                             kParallelBeyond64Bits,
                             {{13, "max_items 99999999999999999999999", std::string(kBounds)},
                              {13, "@3:8-8:0", std::string(kParallelRequires)}}},
        StatementFailureCase{"ConcurrencyAboveItems",
                             kParallelExceeds,
                             {{13, "@3:8-8:0", "max_concurrency cannot exceed max_items"}}},
        StatementFailureCase{"ParallelWithoutInto",
                             kParallelWithoutInto,
                             {{13, "@3:8-7:0", std::string(kParallelRequires)}}},
        StatementFailureCase{"ParallelRepeatedArgument",
                             kParallelTwoArguments,
                             {{11, "with a as 2", "duplicate parallel clause"}}},
        StatementFailureCase{"ParallelRepeatedEach",
                             kParallelTwoEach,
                             {{11, "each j in ys", "duplicate parallel clause"}}},
        StatementFailureCase{"ParallelRepeatedBound",
                             kParallelTwoMaxItems,
                             {{11, "max_items 4", "duplicate parallel clause", 1}}},
        StatementFailureCase{"ParallelRepeatedInto",
                             kParallelTwoInto,
                             {{11, "into s", "duplicate parallel clause"}}},
        StatementFailureCase{"ParallelBadlyIndentedClause",
                             kParallelIndentError,
                             {{13, "with a as 1", "unsupported parallel clause"}}},
        StatementFailureCase{"ParallelFailedArgumentEndsTheStatement",
                             parallel_with("", "    with a as \"\\x\"\n    with b as \"\\q\""),
                             {{1, "\"\\x\"", kInvalidTextMessage}}},
        StatementFailureCase{"BindValueFails",
                             "bind x as Text = \"\\x\"\nstop",
                             {{1, "\"\\x\"", kInvalidTextMessage}}},
        StatementFailureCase{"GiveValueFails",
                             "give \"\\x\"",
                             {{1, "\"\\x\"", kInvalidTextMessage}}},
        StatementFailureCase{"IfConditionFailsAndSkipsTheBody",
                             "if \"\\x\"\n    give \"\\q\"",
                             {{1, "\"\\x\"", kInvalidTextMessage}}},
        StatementFailureCase{"ElseIfFailureFailsTheWholeIf",
                             "if a\n    give \"\\q\"\nelse if \"\\x\"\n    stop",
                             {{1, "\"\\q\"", kInvalidTextMessage},
                              {1, "\"\\x\"", kInvalidTextMessage}}},
        StatementFailureCase{"PresentValueFails",
                             "if present \"\\x\" as y\n    stop",
                             {{1, "\"\\x\"", kInvalidTextMessage}}},
        // The cases are converted before the subject.
        StatementFailureCase{"MatchCasesBeforeSubject",
                             "match \"\\x\"\n    case C.a\n        give \"\\q\"",
                             {{1, "\"\\q\"", kInvalidTextMessage},
                              {1, "\"\\x\"", kInvalidTextMessage}}},
        StatementFailureCase{"ForCollectionFailsAndSkipsTheBody",
                             "for i in \"\\x\"\n    give \"\\q\"",
                             {{1, "\"\\x\"", kInvalidTextMessage}}},
        StatementFailureCase{"WhileConditionFails",
                             "while \"\\x\"\n    give \"\\q\"",
                             {{1, "\"\\x\"", kInvalidTextMessage}}},
        StatementFailureCase{"FailedStatementsAreLeftOutAndTheRestConverted",
                             "give \"\\x\"\nbind y as Int = \"\\q\"\nstop\n  give",
                             {{1, "\"\\x\"", kInvalidTextMessage},
                              {1, "\"\\q\"", kInvalidTextMessage},
                              {13, "give", "unsupported statement CST node `indent_error`", 1}}}),
    [](const testing::TestParamInfo<StatementFailureCase> &info) {
      return std::string(info.param.name);
    });

TEST(StatementSpans, StatementsIntoBindingsAndPresentBindings) {
  const std::string source = strategy_source(
      "Fetch\n    into result\nif present x as found\n    stop\nelse if b\n    give");
  const ParseOutcome outcome = parse_text(source);
  ASSERT_TRUE(outcome.syntax_tree) << testing::PrintToString(diagnostics_text(outcome));
  const Block &body = strategy_body(outcome);
  EXPECT_EQ(span_text(body.source_ref).substr(0, 4), "2:4-");
  const auto &call = body.statements.at(0).as<CallStatement>();
  // A statement with an indented block ends where the next line starts.
  EXPECT_EQ(span_text(call.source_ref), "3:8-5:8");
  // An into binding spans the whole clause, a present binding the name alone.
  EXPECT_EQ(call.into->text, "result");
  EXPECT_EQ(span_text(call.into->source_ref), span_of(source, "into result"));
  const auto &if_statement = body.statements.at(1).as<IfStatement>();
  // The condition is a variant; std::get throws unless this branch holds a present condition
  // rather than an expression.
  const auto &present = std::get<PresentCondition>(if_statement.condition);
  EXPECT_EQ(present.binding.text, "found");
  EXPECT_EQ(span_text(present.binding.source_ref), span_of(source, "found"));
  // A statement without an indented block spans only its own text, here `stop`.
  EXPECT_EQ(span_text(if_statement.then_body.at(0).source_ref()), span_of(source, "stop"));
  // The else-if holds the nested statement with the nested node's own span.
  ASSERT_EQ(if_statement.else_body.size(), 1u);
  // Only the start `7:13-` is compared, since the nested if runs past `if b` to cover its body.
  EXPECT_EQ(span_text(if_statement.else_body[0].source_ref()).substr(0, 5),
            span_of(source, "if b").substr(0, 5));
}

TEST(StatementSpans, ArgumentsSpanTheirClauses) {
  const std::string source = strategy_source("ask\n    with prompt as \"name?\"\n    into name");
  const ParseOutcome outcome = parse_text(source);
  ASSERT_TRUE(outcome.syntax_tree);
  const auto &ask = strategy_body(outcome).statements.at(0).as<UserInteractionStatement>();
  // target keeps the statement's keyword text.
  EXPECT_EQ(ask.target, "ask");
  EXPECT_EQ(span_text(ask.arguments.at(0).source_ref), span_of(source, "with prompt as \"name?\""));
  // The argument spans its whole `with` clause, while its value spans only the literal, quotes
  // included.
  EXPECT_EQ(span_text(ask.arguments.at(0).value.source_ref), span_of(source, "\"name?\""));
}

TEST(StatementRecords, LongElseIfChainNestsInSourceOrder) {
  // Builds 200 branches, c0 to c199, each giving its own index, and ends with a final else.
  std::string body = "if c0\n    give 0";
  for (int index = 1; index < 200; ++index) {
    body += "\nelse if c" + std::to_string(index) + "\n    give " + std::to_string(index);
  }
  body += "\nelse\n    stop";
  const std::string source = strategy_source(body);
  const ParseOutcome outcome = parse_text(source);
  ASSERT_TRUE(outcome.syntax_tree) << testing::PrintToString(diagnostics_text(outcome));
  const std::vector<Statement> *statements = &strategy_body(outcome).statements;
  // Walks down the chain: each else body must hold exactly one if, the next one in source order.
  for (int index = 0; index < 200; ++index) {
    ASSERT_EQ(statements->size(), 1u);
    const auto &if_statement = statements->at(0).as<IfStatement>();
    EXPECT_EQ(testing_support::expression_text(std::get<Expression>(if_statement.condition)),
              "c" + std::to_string(index));
    EXPECT_EQ(statements_text(if_statement.then_body), "(give int:" + std::to_string(index) + ")");
    // Each nested `if` has its own span, starting at its `if` after the `else`.
    EXPECT_EQ(if_statement.source_ref.start_line(), 3u + 2u * index);
    // The first if starts at column 8; later ones start at 13, after the 8 blanks of indentation
    // and the 5 bytes of `else `.
    EXPECT_EQ(if_statement.source_ref.start_column(), index == 0 ? 8u : 13u);
    statements = &if_statement.else_body;
  }
  // After 200 levels, the innermost else holds the final `stop`.
  EXPECT_EQ(statements_text(*statements), "(stop)");
}

TEST(StatementRecords, ApprovalTargetAndModes) {
  const ParseOutcome outcome = parse_text(strategy_source("human.review\nhuman.approve"));
  ASSERT_TRUE(outcome.syntax_tree);
  const Block &body = strategy_body(outcome);
  const auto &review = body.statements.at(0).as<HumanApprovalStatement>();
  // target keeps the full text `human.review`, and mode tells the two forms apart.
  EXPECT_EQ(review.target, "human.review");
  EXPECT_EQ(review.mode, ApprovalMode::Review);
  // Without `on` branches, both optional branches stay empty.
  EXPECT_FALSE(review.on_expired.has_value());
  EXPECT_FALSE(review.on_rejected.has_value());
  EXPECT_EQ(body.statements.at(1).as<HumanApprovalStatement>().mode, ApprovalMode::Approve);
}

}  // namespace
}  // namespace jelvi
