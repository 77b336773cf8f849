// The frame of a module document: header, imports, run limits, the uses check and whether a
// document exists at all.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lowering_fixture.h"

namespace jelvi {
namespace {

using namespace module_testing;

// A second module, "lib", that app imports from. It declares a constant, a type, a tool, a trigger
// and a strategy, so that both supported and unsupported import kinds have a target to resolve.
constexpr std::string_view kLibrary =
    "module lib\n"
    "define Limit as Int = 3\n"
    "type Order\n"
    "    id is Text\n"
    "tool Fetch\n"
    "    gives Text\n"
    "trigger Nightly\n"
    "    on schedule \"0 2 * * *\"\n"
    "    runs strategy Main\n"
    "    limits\n"
    "        max_runs_per_day as 1\n"
    "        timeout_ms as 10\n"
    "strategy Main\n"
    "    do\n"
    "        stop\n";

// expected is default-constructed, so the document must equal the defaults apart from its module;
// this also makes the three profile strings checked below the defaults of AirDocument. The module
// id is "module:" plus the dotted name, and its span covers the header line without its newline.
TEST(ModuleFrame, EmptyModuleHasOnlyTheHeader) {
  constexpr std::string_view kSource = "module billing.core\n";
  const auto run = lower_source(kSource);
  AirDocument expected;
  expected.module = AirModule{.id = "module:billing.core",
                              .name = "billing.core",
                              .source_ref = span_of(kSource, "module billing.core")};
  EXPECT_EQ(document_of(run), expected);
  EXPECT_EQ(document_of(run).air_schema_version, "jelvi-air-v1");
  EXPECT_EQ(document_of(run).air_capability_profile, "jelvi-air-capabilities-v1");
  EXPECT_EQ(document_of(run).air_json_profile, "jelvi-air-json-canonical-v1");
  // The declaration table must also be free of diagnostics after lowering.
  EXPECT_TRUE(run.prepared.table.diagnostics.empty());
}

// kind keeps the keyword as written, while target_ref uses the declaration's key prefix: `import
// define Limit` targets "constant:lib/Limit".
TEST(ModuleFrame, ImportsKeepTheWrittenKindAndTargetTheSourceKey) {
  constexpr std::string_view kSource =
      "module app\n"
      "import define Limit from lib\n"
      "import type Order from lib\n"
      "import tool Fetch from lib\n";
  const auto run = lower_source(kSource, {kLibrary});
  const std::vector<AirImport> expected = {
      {.kind = "define",
       .name = "Limit",
       .from_module = "lib",
       .target_ref = "constant:lib/Limit",
       .source_ref = span_of(kSource, "import define Limit from lib")},
      {.kind = "type",
       .name = "Order",
       .from_module = "lib",
       .target_ref = "type:lib/Order",
       .source_ref = span_of(kSource, "import type Order from lib")},
      {.kind = "tool",
       .name = "Fetch",
       .from_module = "lib",
       .target_ref = "tool:lib/Fetch",
       .source_ref = span_of(kSource, "import tool Fetch from lib")},
  };
  EXPECT_EQ(document_of(run).imports, expected);
}

// This module has four problems: two unsupported kinds, a second import of Order under a different
// kind, and Fetch colliding with a local define. Each is reported at its import line in source
// order, and then no document is produced.
TEST(ModuleFrame, ImportProblemsAreReportedAndTheOtherImportsStillLowered) {
  constexpr std::string_view kSource =
      "module app\n"
      "import constant Limit from lib\n"
      "import trigger Nightly from lib\n"
      "import type Order from lib\n"
      "import define Order from lib\n"
      "import tool Fetch from lib\n"
      "define Fetch as Int = 1\n";
  const auto run = lower_source(kSource, {kLibrary});
  // This is the message tail shared by both unsupported-kind diagnostics; it starts with the
  // backtick that closes the kind name.
  const std::string kinds =
      "` is outside the supported import kinds; expected `type`, `define`, `function`, `tool`, "
      "`skill`, `agent`, `strategy` or `memory`";
  EXPECT_EQ(run.result.diagnostics,
            expected_diagnostics(
                kSource, {
                             {DiagnosticCode::ImportKindUnsupported,
                              "import kind `constant" + kinds, "import constant Limit from lib"},
                             {DiagnosticCode::ImportKindUnsupported, "import kind `trigger" + kinds,
                              "import trigger Nightly from lib"},
                             {DiagnosticCode::DuplicateImport, "duplicate import name `Order`",
                              "import define Order from lib"},
                             {DiagnosticCode::ImportNameCollision,
                              "import `Fetch` collides with a local declaration of the same name",
                              "import tool Fetch from lib"},
                         }));
  EXPECT_FALSE(run.result.document.has_value());
  // After lowering, the table's diagnostics equal the result's diagnostics.
  EXPECT_EQ(run.prepared.table.diagnostics, run.result.diagnostics);
}

TEST(ModuleFrame, CollidingImportDoesNotTakeTheNameFromALaterImport) {
  // The first import of Fetch is dropped for the collision, so the second one is not a repeat: it
  // only collides as well.
  constexpr std::string_view kSource =
      "module app\n"
      "import tool Fetch from lib\n"
      "import tool Fetch from lib\n"
      "memory Fetch\n";
  // Occurrences 0 and 1 pick out the two identical import lines.
  const auto run = lower_source(kSource, {kLibrary});
  const std::string message = "import `Fetch` collides with a local declaration of the same name";
  EXPECT_EQ(run.result.diagnostics,
            expected_diagnostics(
                kSource,
                {
                    {DiagnosticCode::ImportNameCollision, message, "import tool Fetch from lib", 0},
                    {DiagnosticCode::ImportNameCollision, message, "import tool Fetch from lib", 1},
                }));
}

// Each limit is stored under its kind name with its value and the span of its clause.
// 9007199254740991 is 2^53 − 1, the top of the accepted range 1..=9007199254740991.
TEST(ModuleFrame, RunLimitsGoIntoTheBudgetsByKind) {
  constexpr std::string_view kSource =
      "module app\n"
      "limits run\n"
      "    max_tool_calls as 5\n"
      "    max_steps as 10\n"
      "    max_run_ms as 9007199254740991\n"
      "    max_provider_calls as 1\n"
      "    max_agent_invocations as 7\n";
  const auto run = lower_source(kSource);
  const AirDocument &document = document_of(run);
  ASSERT_TRUE(document.budgets.has_value());
  const std::map<std::string, AirRunLimit> expected = {
      {"max_tool_calls", {5, span_of(kSource, "max_tool_calls as 5")}},
      {"max_steps", {10, span_of(kSource, "max_steps as 10")}},
      {"max_run_ms", {9007199254740991, span_of(kSource, "max_run_ms as 9007199254740991")}},
      {"max_provider_calls", {1, span_of(kSource, "max_provider_calls as 1")}},
      {"max_agent_invocations", {7, span_of(kSource, "max_agent_invocations as 7")}},
  };
  EXPECT_EQ(document.budgets->run, expected);
}

// name becomes the test-name suffix; clause is the whole limit line that is expected to be
// rejected.
struct RunLimitCase {
  std::string_view name;
  std::string_view clause;
};

class RejectedRunLimit : public testing::TestWithParam<RunLimitCase> {};

TEST_P(RejectedRunLimit, IsReportedAtItsClause) {
  // A valid max_tool_calls line follows the bad clause, so the case expects exactly one
  // diagnostic, the one for the bad clause.
  const std::string source = "module app\nlimits run\n    " + std::string(GetParam().clause) +
                             "\n    max_tool_calls as 5\n";
  const auto run = lower_source(source);
  // The kind name is the text before the first space, for example "max_steps", or "max_retries"
  // for the UnknownKind case.
  const std::string name(GetParam().clause.substr(0, GetParam().clause.find(' ')));
  EXPECT_EQ(run.result.diagnostics,
            expected_diagnostics(source, {{DiagnosticCode::InvalidRunLimits,
                                           "run limit `" + name +
                                               "` must be a unique supported kind with an Int "
                                               "literal in 1..=9007199254740991",
                                           std::string(GetParam().clause)}}));
  EXPECT_FALSE(run.result.document.has_value());
}

// Zero is below the range and 2^53 is one past it. Twenty and twenty-one digit values are too
// large, the second beyond 64 bits. A float, text, a parenthesized value, an expression, a name
// and an unknown kind are each rejected with the same message.
INSTANTIATE_TEST_SUITE_P(
    Values, RejectedRunLimit,
    testing::Values(RunLimitCase{"Zero", "max_steps as 0"},
                    RunLimitCase{"TwoToThe53", "max_steps as 9007199254740992"},
                    RunLimitCase{"TwentyDigits", "max_steps as 12345678901234567890"},
                    RunLimitCase{"BeyondSixtyFourBits", "max_steps as 123456789012345678901"},
                    RunLimitCase{"Float", "max_steps as 1.0"},
                    RunLimitCase{"Text", "max_steps as \"10\""},
                    RunLimitCase{"Parenthesized", "max_steps as (10)"},
                    RunLimitCase{"Expression", "max_steps as 5 + 5"},
                    RunLimitCase{"Name", "max_steps as Limit"},
                    RunLimitCase{"UnknownKind", "max_retries as 3"}),
    [](const testing::TestParamInfo<RunLimitCase> &info) { return std::string(info.param.name); });

// The grammar writes Int literals without sign or leading zero; a tree made otherwise still meets
// the value rule: an optional "+", then digits only.
TEST(ModuleFrame, RunLimitTextsBeyondTheGrammar) {
  // "10" only makes the source parse; each iteration overwrites the literal's text in the tree.
  constexpr std::string_view kSource = "module app\nlimits run\n    max_steps as 10\n";
  // Each text is paired with the value it should give, or nullopt when it should be rejected. A
  // leading "+" and leading zeros are accepted, even across 23 digits. A lone "+", a minus sign,
  // an empty text, an underscore and "+-1" are rejected.
  const std::vector<std::pair<std::string, std::optional<std::uint64_t>>> texts = {
      {"+007", 7},           {"0001", 1},
      {"+", std::nullopt},   {"-5", std::nullopt},
      {"", std::nullopt},    {"1_0", std::nullopt},
      {"+-1", std::nullopt}, {"00000000000000000000009", 9}};
  for (const auto &[text, value] : texts) {
    SCOPED_TRACE(text);
    // The tree is rebuilt on each iteration because the line below edits it in place.
    auto prepared = module_testing::prepare_module(kSource);
    // The first run limit's value is an IntegerExpression because the source writes "10".
    prepared.syntax_tree.run_limits[0].value.as<IntegerExpression>().text = text;
    const LoweredModule result = lower_module(prepared.syntax_tree, prepared.table);
    if (value) {
      ASSERT_TRUE(result.document.has_value()) << testing::PrintToString(result.diagnostics);
      ASSERT_TRUE(result.document->budgets.has_value());
      EXPECT_EQ(result.document->budgets->run.at("max_steps").value, *value);
    } else {
      // A rejected text gives exactly one diagnostic, the run-limit one.
      ASSERT_EQ(result.diagnostics.size(), 1u);
      EXPECT_EQ(result.diagnostics[0].code, DiagnosticCode::InvalidRunLimits);
    }
  }
}

// The second max_steps line is reported as a repeat even though the first one was already rejected
// for its value. The unknown kind retries is reported on both of its lines. The diagnostics follow
// source order.
TEST(ModuleFrame, RepeatedRunLimitKindIsRejectedEvenAfterABadValue) {
  constexpr std::string_view kSource =
      "module app\n"
      "limits run\n"
      "    max_steps as 0\n"
      "    max_steps as 10\n"
      "    retries as 1\n"
      "    retries as 2\n";
  const auto run = lower_source(kSource);
  const auto message = [](std::string_view name) {
    return "run limit `" + std::string(name) +
           "` must be a unique supported kind with an Int literal in 1..=9007199254740991";
  };
  EXPECT_EQ(
      run.result.diagnostics,
      expected_diagnostics(
          kSource, {
                       {DiagnosticCode::InvalidRunLimits, message("max_steps"), "max_steps as 0"},
                       {DiagnosticCode::InvalidRunLimits, message("max_steps"), "max_steps as 10"},
                       {DiagnosticCode::InvalidRunLimits, message("retries"), "retries as 1"},
                       {DiagnosticCode::InvalidRunLimits, message("retries"), "retries as 2"},
                   }));
}

// A module with no limits block gives no budgets at all, not an empty budget set.
TEST(ModuleFrame, NoRunLimitsMeansNoBudgets) {
  const auto run = lower_source("module app\ndefine A as Int = 1\n");
  EXPECT_FALSE(document_of(run).budgets.has_value());
}

// Shared start of the uses-check tests: a tool, which a caller must list in its uses, and a
// function.
constexpr std::string_view kUsesModule =
    "module app\n"
    "tool Fetch\n"
    "    gives Text\n"
    "    requires network\n"
    "function Double\n"
    "    takes n as Int\n"
    "    gives Int\n"
    "    do\n"
    "        give n * 2\n";

// Only the call to Fetch is reported; the call to the function Double is not. The snippet includes
// the indented `into` so that it matches the call statement and not the tool declaration, and only
// the start of the span is compared.
TEST(ModuleFrame, SkillCallingAnUndeclaredToolIsReported) {
  const std::string source = std::string(kUsesModule) +
                             "skill Look\n"
                             "    gives Text\n"
                             "    do\n"
                             "        Fetch\n"
                             "            into page\n"
                             "        Double\n"
                             "            with n as 2\n"
                             "            into twice\n"
                             "        give page\n";
  const auto run = lower_source(source);
  ASSERT_EQ(run.result.diagnostics.size(), 1u) << testing::PrintToString(run.result.diagnostics);
  const Diagnostic &diagnostic = run.result.diagnostics.front();
  EXPECT_EQ(diagnostic.code, DiagnosticCode::CapabilityNotDeclaredInUses);
  EXPECT_EQ(diagnostic.message, "`tool:app/Fetch` is not declared in `skill:app/Look` uses");
  ASSERT_TRUE(diagnostic.source_ref.has_value());
  EXPECT_EQ(diagnostic.source_ref->start_byte(),
            span_of(source, "Fetch\n            into").start_byte());
  EXPECT_FALSE(run.result.document.has_value());
}

// Calls to a function pass the check without a uses entry, both inside another function and in a
// strategy. The strategy's uses list holds the tool's key.
TEST(ModuleFrame, DeclaredUsesAndFunctionsPassTheUsesCheck) {
  const std::string source = std::string(kUsesModule) +
                             "function Look\n"
                             "    gives Int\n"
                             "    do\n"
                             "        Double\n"
                             "            with n as 2\n"
                             "            into twice\n"
                             "        give twice\n"
                             "strategy Main\n"
                             "    uses Fetch\n"
                             "    do\n"
                             "        Fetch\n"
                             "            into page\n"
                             "        Double\n"
                             "            with n as 2\n"
                             "            into twice\n"
                             "        stop\n";
  const auto run = lower_source(source);
  const AirDocument &document = document_of(run);
  ASSERT_EQ(document.definitions.strategies.size(), 1u);
  EXPECT_EQ(document.definitions.strategies[0].uses, std::vector<std::string>{"tool:app/Fetch"});
}

// The owners are declared as strategy, function, skill, in that order. Graph ids are "graph:"
// followed by the owner's key.
TEST(ModuleFrame, GraphsAndTracePointsFollowTheSourceOrderOfTheirOwners) {
  constexpr std::string_view kSource =
      "module app\n"
      "strategy Second\n"
      "    do\n"
      "        stop\n"
      "function First\n"
      "    gives Int\n"
      "    do\n"
      "        give 1\n"
      "skill Third\n"
      "    gives Int\n"
      "    do\n"
      "        give 3\n";
  const auto run = lower_source(kSource);
  const AirDocument &document = document_of(run);
  std::vector<std::string> graphs;
  for (const AirFlowGraph &graph : document.execution_graphs) graphs.emplace_back(graph.id);
  EXPECT_EQ(graphs,
            (std::vector<std::string>{"graph:strategy:app/Second", "graph:function:app/First",
                                      "graph:skill:app/Third"}));
  std::vector<std::string> owners;
  for (const AirTracePoint &point : document.trace_points) {
    // This keeps one entry per run of equal owner_ref values. The list can equal graphs only if
    // each owner's trace points are contiguous, appear in the graphs' order, and use the graph id
    // as owner_ref.
    if (owners.empty() || owners.back() != point.owner_ref) owners.emplace_back(point.owner_ref);
  }
  EXPECT_EQ(owners, graphs);
}

// A call to an unknown target inside a strategy body is enough to give no document.
TEST(ModuleFrame, AnyFlowGraphDiagnosticLeavesNoDocument) {
  constexpr std::string_view kSource =
      "module app\n"
      "strategy Main\n"
      "    do\n"
      "        Missing\n"
      "        stop\n";
  const auto run = lower_source(kSource);
  EXPECT_FALSE(run.result.diagnostics.empty());
  EXPECT_FALSE(run.result.document.has_value());
  EXPECT_EQ(run.result.diagnostics, run.prepared.table.diagnostics);
}

}  // namespace
}  // namespace jelvi

namespace jelvi::module_testing {
namespace {

// Lowering from a moved syntax tree must give the same document and diagnostics as lowering from a
// tree that is kept, here for a module that imports a tool and a type.
TEST(ModuleFrame, LoweringThatReleasesTheSyntaxTreeGivesTheSameDocument) {
  constexpr std::string_view kOrders =
      "module support.orders\n"
      "type Order\n"
      "    id is Text\n"
      "    status is Text\n"
      "tool LookupOrder\n"
      "    takes order_id as Text\n"
      "    gives Order\n"
      "    description \"Finds an order by its id\"\n"
      "    requires network\n";
  constexpr std::string_view kSource =
      "module main\n"
      "import tool LookupOrder from support.orders\n"
      "import type Order from support.orders\n"
      "type Ticket\n"
      "    id is Text\n"
      "    priority is Int min 1 max 5 default 3\n"
      "skill AnswerTicket\n"
      "    takes ticket as Ticket\n"
      "    gives Text\n"
      "    description \"Answers one ticket\"\n"
      "    uses LookupOrder\n"
      "    do\n"
      "        LookupOrder\n"
      "            with order_id as ticket.id\n"
      "            into order\n"
      "        give f\"Your order is {order.status}.\"\n"
      "strategy Main\n"
      "    takes ticket as Ticket\n"
      "    gives Text\n"
      "    uses AnswerTicket\n"
      "    do\n"
      "        AnswerTicket\n"
      "            with ticket as ticket\n"
      "            into answer\n"
      "        give answer\n";
  const LoweringRun kept = lower_source(kSource, {kOrders});
  ASSERT_TRUE(kept.result.document.has_value());
  // A second preparation is needed, because kept's tree stays in kept and this one is moved into
  // lower_module.
  PreparedModule prepared = prepare_module(kSource, {kOrders});
  const LoweredModule released = lower_module(std::move(prepared.syntax_tree), prepared.table);
  ASSERT_TRUE(released.document.has_value());
  EXPECT_EQ(*released.document, *kept.result.document);
  EXPECT_EQ(released.diagnostics, kept.result.diagnostics);
}

}  // namespace
}  // namespace jelvi::module_testing
