// Skills with their failure handlers, agents with their caller and memory checks, strategies.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "lowering_fixture.h"

namespace jelvi {
namespace {

using namespace module_testing;

// A linear search by id that returns nullptr when no trace point has it.
const AirTracePoint *find_trace(const AirDocument &document, std::string_view id) {
  auto found = std::find_if(document.trace_points.begin(), document.trace_points.end(),
                            [&](const AirTracePoint &point) { return point.id == id; });
  return found == document.trace_points.end() ? nullptr : &*found;
}

// Refund binds two values, calls the tool Charge, gives its result, and has a provider failure
// handler made of a fallback and a stop.
constexpr std::string_view kFailingSkill =
    "module billing\n"
    "tool Charge\n"
    "    gives Text\n"
    "skill Retry\n"
    "    gives Text\n"
    "    do\n"
    "        give \"retried\"\n"
    "skill Refund\n"
    "    gives Text\n"
    "    uses Charge\n"
    "    uses Retry\n"
    "    do\n"
    "        bind first as Int = 1\n"
    "        bind second as Int = 2\n"
    "        Charge\n"
    "            into receipt\n"
    "        give receipt\n"
    "    on failure provider\n"
    "        fallback Retry\n"
    "        stop\n";

// Failure handlers attach to the body's first call, and their nodes, trace points, edges and
// failure paths are numbered on from the body's.
TEST(Skills, FailureHandlersStartAtTheFirstCall) {
  const auto run = lower_source(kFailingSkill);
  const AirDocument &document = document_of(run);
  ASSERT_EQ(document.definitions.skills.size(), 2u);
  ASSERT_EQ(document.execution_graphs.size(), 2u);
  // Retry is declared before Refund, so Refund's skill and graph are at index 1.
  const AirSkill &skill = document.definitions.skills[1];
  const AirFlowGraph &graph = document.execution_graphs[1];
  const std::string graph_id = "graph:skill:billing/Refund";
  ASSERT_EQ(graph.id, graph_id);
  EXPECT_EQ(skill.flow_graph_ref, graph_id);

  // Node numbers start at 1 in statement order: the two binds are 1 and 2, the call is 3 and the
  // give is 4; the handler's fallback and stop follow as 5 and 6.
  const std::string call = "node:" + graph_id + ":3";
  const std::string fallback = "node:" + graph_id + ":5";
  const std::string stop = "node:" + graph_id + ":6";
  ASSERT_EQ(graph.nodes.size(), 6u);
  EXPECT_EQ(graph.nodes[2].id, call);
  EXPECT_EQ(graph.nodes[2].kind, AirFlowNodeKind::CallTool);
  EXPECT_EQ(graph.entry_node_id, "node:" + graph_id + ":1");

  const SourceRef fallback_span = span_of(kFailingSkill, "fallback Retry");
  // "stop" appears only in the handler, and "fallback Retry" only once, so occurrence 0 gives the
  // handler statements.
  const SourceRef stop_span = span_of(kFailingSkill, "stop");
  const AirFlowNode &fallback_node = graph.nodes[4];
  ASSERT_EQ(fallback_node.trace_point_refs.size(), 1u);
  // trace_point_refs is copied from the actual node, so beyond the count checked above only the
  // other fields are compared.
  EXPECT_EQ(fallback_node, (AirFlowNode{.id = fallback,
                                        .kind = AirFlowNodeKind::Fallback,
                                        .target_ref = "skill:billing/Retry",
                                        .trace_point_refs = fallback_node.trace_point_refs,
                                        .source_ref = fallback_span}));
  const AirFlowNode &stop_node = graph.nodes[5];
  ASSERT_EQ(stop_node.trace_point_refs.size(), 1u);
  EXPECT_EQ(stop_node, (AirFlowNode{.id = stop,
                                    .kind = AirFlowNodeKind::Stop,
                                    .trace_point_refs = stop_node.trace_point_refs,
                                    .source_ref = stop_span}));

  // The handlers' trace points follow the body's, numbered on from them.
  const AirTracePoint *failure_trace = find_trace(document, graph.nodes[2].trace_point_refs.back().text());
  const AirTracePoint *fallback_trace = find_trace(document, fallback_node.trace_point_refs[0].text());
  const AirTracePoint *completion_trace = find_trace(document, stop_node.trace_point_refs[0].text());
  ASSERT_NE(failure_trace, nullptr);
  ASSERT_NE(fallback_trace, nullptr);
  ASSERT_NE(completion_trace, nullptr);
  EXPECT_EQ(failure_trace->anchor_kind, AirTraceAnchorKind::Failure);
  EXPECT_EQ(failure_trace->node_id, call);
  EXPECT_EQ(failure_trace->source_ref, fallback_span);
  EXPECT_EQ(fallback_trace->anchor_kind, AirTraceAnchorKind::Fallback);
  EXPECT_EQ(fallback_trace->node_id, fallback);
  EXPECT_EQ(completion_trace->anchor_kind, AirTraceAnchorKind::Completion);
  EXPECT_EQ(completion_trace->node_id, stop);
  EXPECT_EQ(completion_trace->source_ref, stop_span);
  // The handler's three trace points are the last ones in the document, in the order failure,
  // fallback, completion.
  const auto &points = document.trace_points;
  ASSERT_GE(points.size(), 3u);
  EXPECT_EQ(points[points.size() - 3].id, failure_trace->id);
  EXPECT_EQ(points[points.size() - 2].id, fallback_trace->id);
  EXPECT_EQ(points[points.size() - 1].id, completion_trace->id);

  ASSERT_GE(graph.edges.size(), 3u);
  // The handler adds three edges at the end, all leaving the call: to the fallback with roles
  // Failure and Fallback, and to the stop with role Failure. Each carries the span of its handler
  // statement.
  const std::vector<AirFlowEdge> handler_edges(graph.edges.end() - 3, graph.edges.end());
  EXPECT_EQ(handler_edges, (std::vector<AirFlowEdge>{
                               {call, fallback, AirFlowEdgeRole::Failure, fallback_span},
                               {call, fallback, AirFlowEdgeRole::Fallback, fallback_span},
                               {call, stop, AirFlowEdgeRole::Failure, stop_span},
                           }));

  // There is one failure path per handler statement, numbered from 1 within the graph. The mode
  // comes from the statement and the family from `on failure provider`.
  const std::vector<AirFailurePath> paths = {
      {"failure:" + graph_id + ":1", graph_id, call, AirFailureMode::Fallback,
       AirFailureFamily::Provider, fallback, fallback_span},
      {"failure:" + graph_id + ":2", graph_id, call, AirFailureMode::Stop,
       AirFailureFamily::Provider, stop, stop_span},
  };
  EXPECT_EQ(graph.failure_paths, paths);
  const std::vector<std::string> refs = {paths[0].id, paths[1].id};
  EXPECT_EQ(graph.failure_path_refs, refs);
  EXPECT_EQ(skill.failure_path_refs, refs);
  // uses holds the keys in written order, and use_refs pairs each key with the span of its uses
  // line.
  EXPECT_EQ(skill.uses, (std::vector<std::string>{"tool:billing/Charge", "skill:billing/Retry"}));
  EXPECT_EQ(skill.use_refs, (std::vector<AirUseRef>{
                                {"tool:billing/Charge", span_of(kFailingSkill, "uses Charge")},
                                {"skill:billing/Retry", span_of(kFailingSkill, "uses Retry")}}));
}

// The body has no call, so the handler adds no nodes, edges or failure paths. Its unknown target
// Nowhere is not reported either, since document_of also expects no diagnostics.
TEST(Skills, FailureClauseWithoutACallHasNoEffect) {
  constexpr std::string_view kSource =
      "module m\n"
      "skill Quiet\n"
      "    gives Int\n"
      "    do\n"
      "        give 1\n"
      "    on failure business\n"
      "        fallback Nowhere\n"
      "        stop\n";
  const auto run = lower_source(kSource);
  const AirDocument &document = document_of(run);
  ASSERT_EQ(document.execution_graphs.size(), 1u);
  EXPECT_EQ(document.execution_graphs[0].nodes.size(), 1u);
  EXPECT_TRUE(document.execution_graphs[0].failure_paths.empty());
  EXPECT_TRUE(document.execution_graphs[0].edges.empty());
  EXPECT_TRUE(document.definitions.skills[0].failure_path_refs.empty());
}

// The unknown fallback target is reported before the unknown uses entry, although the uses line
// comes first in the source. A fallback to a type name is accepted.
TEST(Skills, FallbackToAnyDeclaredNameIsAcceptedAndUnknownOnesReported) {
  constexpr std::string_view kSource =
      "module m\n"
      "type Ticket\n"
      "    id is Text\n"
      "tool Fetch\n"
      "    gives Text\n"
      "skill Look\n"
      "    gives Text\n"
      "    uses Fetch\n"
      "    uses Nothing\n"
      "    do\n"
      "        Fetch\n"
      "            into page\n"
      "        give page\n"
      "    on failure handler\n"
      "        fallback Missing\n"
      "        fallback Ticket\n";
  const auto run = lower_source(kSource);
  EXPECT_EQ(
      run.result.diagnostics,
      expected_diagnostics(kSource, {{DiagnosticCode::UnknownReference,
                                      "unknown fallback target `Missing`", "fallback Missing"},
                                     {DiagnosticCode::UnknownReference,
                                      "unknown Jelvi reference `Nothing`", "uses Nothing"}}));

  // Without the unknown names the same skill lowers; the type's key is the fallback target and the
  // first handler that adds nothing leaves no hole in the failure path numbers.
  std::string clean(kSource);
  // Only the uses line is removed from the text; the handler naming Missing is then dropped from
  // the parsed tree.
  clean.erase(clean.find("    uses Nothing\n"), std::string_view("    uses Nothing\n").size());
  auto prepared = prepare_module(clean);
  // Declarations are indexed in source order: the type, the tool, then the skill at index 2.
  auto &skill = prepared.syntax_tree.declarations[2].as<DeclarationKind::Skill>();
  ASSERT_TRUE(skill.on_failure.has_value());
  skill.on_failure->handlers.erase(skill.on_failure->handlers.begin());
  const LoweredModule result = lower_module(prepared.syntax_tree, prepared.table);
  ASSERT_TRUE(result.document.has_value()) << testing::PrintToString(result.diagnostics);
  const AirFlowGraph &graph = result.document->execution_graphs[0];
  // The three nodes are the call, the give, and the fallback to Ticket. The `on failure handler`
  // clause sets the family to Handler.
  ASSERT_EQ(graph.nodes.size(), 3u);
  EXPECT_EQ(graph.nodes[2].target_ref, "type:m/Ticket");
  ASSERT_EQ(graph.failure_paths.size(), 1u);
  EXPECT_EQ(graph.failure_paths[0].id, "failure:graph:skill:m/Look:1");
  EXPECT_EQ(graph.failure_paths[0].failure_family, AirFailureFamily::Handler);
}

// Without `uses Retry`, the fallback target counts as an undeclared capability, reported at the
// fallback statement.
TEST(Skills, FallbackTargetsAreCheckedAgainstTheUses) {
  std::string source(kFailingSkill);
  source.erase(source.find("    uses Retry\n"), std::string_view("    uses Retry\n").size());
  const auto run = lower_source(source);
  EXPECT_EQ(run.result.diagnostics,
            expected_diagnostics(source, {{DiagnosticCode::CapabilityNotDeclaredInUses,
                                           "`skill:billing/Retry` is not declared in "
                                           "`skill:billing/Refund` uses",
                                           "fallback Retry"}}));
}

// A repeated uses entry is kept twice, each with its own span. A define is keyed as "constant:".
TEST(Skills, UsesListsKeepEveryNameInOrder) {
  constexpr std::string_view kSource =
      "module m\n"
      "define Limit as Int = 3\n"
      "skill Count\n"
      "    gives Int\n"
      "    uses Limit\n"
      "    uses Limit\n"
      "    do\n"
      "        give Limit\n";
  const auto run = lower_source(kSource);
  const AirSkill &skill = document_of(run).definitions.skills.at(0);
  EXPECT_EQ(skill.uses, (std::vector<std::string>{"constant:m/Limit", "constant:m/Limit"}));
  EXPECT_EQ(skill.use_refs,
            (std::vector<AirUseRef>{{"constant:m/Limit", span_of(kSource, "uses Limit", 0)},
                                    {"constant:m/Limit", span_of(kSource, "uses Limit", 1)}}));
}

// The tool Save needs both the write and the read scope of Notes, so an agent selecting Save needs
// both scopes.
const std::string kAgentModule =
    "module m\n"
    "memory Notes\n"
    "tool Save\n"
    "    gives Text\n"
    "    requires memory_write, memory_read\n"
    "    uses memory Notes write\n"
    "    uses memory Notes read\n";

// An agent that only Boss may select.
const std::string kGuarded =
    "agent Guarded\n"
    "    responsibility \"guarded\"\n"
    "    callable_by agent Boss\n";

// Expected when Helper selects Guarded, which only Boss may select.
const std::string kGuardedMessage =
    "agent `agent:m/Helper` cannot select `agent:m/Guarded` without a matching `callable_by` rule";

// Diagnostics about a whole agent or skill span the full declaration, up to the start of the line
// after it. When the write scope is missing only it is reported; with an unsupported scope both
// missing scopes are reported, write before read. A skill without gives reports only that, though
// its type and uses are unknown too. Otherwise types and memory come first, then body calls, then
// uses.
INSTANTIATE_TEST_SUITE_P(
    Cases, RejectedModule,
    testing::Values(
        RejectedCase{"AgentNotAmongTheCallers",
                     kAgentModule + kGuarded +
                         "agent Boss\n    responsibility \"boss\"\n"
                         "agent Helper\n    responsibility \"helps\"\n"
                         "    uses Guarded\n",
                     {{DiagnosticCode::AgentCallerNotAllowed, kGuardedMessage,
                       "agent Helper\n    responsibility \"helps\"\n    uses Guarded\n"}}},
        RejectedCase{
            "AgentWithoutTheWriteScope",
            kAgentModule + "agent Helper\n    responsibility \"helps\"\n    uses Save\n"
                           "    memory Notes read\n",
            {{DiagnosticCode::OwnerMemoryScopeMissing,
              "agent `agent:m/Helper` cannot select `tool:m/Save` without scope `memory:m/Notes` "
              "`write`",
              "agent Helper\n    responsibility \"helps\"\n    uses Save\n    memory Notes "
              "read\n"}}},
        RejectedCase{
            "AgentWithoutAnyScope",
            kAgentModule + "agent Helper\n    responsibility \"helps\"\n    uses Save\n"
                           "    uses Missing\n    memory Notes readonly\n",
            {{DiagnosticCode::UnknownReference, "unknown Jelvi reference `Missing`",
              "uses Missing"},
             {DiagnosticCode::InvalidMemoryAccess,
              "memory scope `readonly` is not supported; expected `read` or `write`",
              "memory Notes readonly"},
             {DiagnosticCode::OwnerMemoryScopeMissing,
              "agent `agent:m/Helper` cannot select `tool:m/Save` without scope `memory:m/Notes` "
              "`write`",
              "agent Helper\n    responsibility \"helps\"\n    uses Save\n    uses Missing\n"
              "    memory Notes readonly\n"},
             {DiagnosticCode::OwnerMemoryScopeMissing,
              "agent `agent:m/Helper` cannot select `tool:m/Save` without scope `memory:m/Notes` "
              "`read`",
              "agent Helper\n    responsibility \"helps\"\n    uses Save\n    uses Missing\n"
              "    memory Notes readonly\n"}}},
        RejectedCase{"AgentTakesWithoutGives",
                     "module m\nagent Helper\n    takes q as Text\n"
                     "    responsibility \"helps\"\n",
                     {{DiagnosticCode::MissingAgentInterfaceOutput,
                       "agent `Helper` declares an interface with `takes` but no `gives`",
                       "agent Helper\n    takes q as Text\n    responsibility \"helps\"\n"}}},
        RejectedCase{"SkillWithoutGives",
                     "module m\nskill S\n    takes q as Missing\n    uses Nothing\n    do\n"
                     "        stop\n",
                     {{DiagnosticCode::MissingSignatureOutput,
                       "skill `S` requires an explicit `gives` type for AIR",
                       "skill S\n    takes q as Missing\n    uses Nothing\n    do\n"
                       "        stop\n"}}},
        RejectedCase{
            "SkillDiagnosticOrder",
            "module m\nskill S\n    gives Money\n    uses Nothing\n"
            "    memory Nowhere read\n    do\n        Missing\n",
            {{DiagnosticCode::UnknownTypeReference, "unknown Jelvi type reference `Money`",
              "Money"},
             {DiagnosticCode::UnknownMemoryReference, "unknown Jelvi memory `Nowhere`",
              "memory Nowhere read"},
             {DiagnosticCode::UnknownReference, "unknown call target `Missing`", "Missing"},
             {DiagnosticCode::UnknownReference, "unknown Jelvi reference `Nothing`",
              "uses Nothing"}}},
        RejectedCase{"StrategyDiagnosticOrder",
                     "module m\nstrategy S\n    takes a as Money\n    uses Nothing\n"
                     "    memory Nowhere read\n    do\n        stop\n",
                     {{DiagnosticCode::UnknownTypeReference, "unknown Jelvi type reference `Money`",
                       "Money"},
                      {DiagnosticCode::UnknownMemoryReference, "unknown Jelvi memory `Nowhere`",
                       "memory Nowhere read"},
                      {DiagnosticCode::UnknownReference, "unknown Jelvi reference `Nothing`",
                       "uses Nothing"}}}),
    rejected_case_name);

// Boss may select Guarded because Guarded's callable_by names it, and Free has no callable_by
// rule. Occurrence 1 skips the matching text inside tool Save's own uses memory lines. An agent
// with only gives gets a signature with no inputs, and Guarded, with neither takes nor gives, gets
// none.
TEST(Agents, AgentRecordWithCallersScopesAndSignature) {
  const std::string source = kAgentModule + kGuarded +
                             "agent Free\n"
                             "    responsibility \"anyone may select me\"\n"
                             "agent Boss\n"
                             "    gives Text\n"
                             "    description \"runs things\"\n"
                             "    responsibility \"decides\"\n"
                             "    uses Guarded\n"
                             "    uses Save\n"
                             "    uses Free\n"
                             "    memory Notes write\n"
                             "    memory Notes read\n"
                             "    callable_by strategy Main\n"
                             "strategy Main\n"
                             "    do\n"
                             "        stop\n";
  const auto run = lower_source(source);
  const AirDocument &document = document_of(run);
  ASSERT_EQ(document.definitions.agents.size(), 3u);
  const AirAgent &boss = document.definitions.agents[2];
  const AirAgent expected{
      .id = "agent:m/Boss",
      .name = "Boss",
      .description = "runs things",
      .responsibility = "decides",
      .signature = AirSignature{.inputs = {}, .output_type = "builtin:Text"},
      .uses = {"agent:m/Guarded", "tool:m/Save", "agent:m/Free"},
      .use_refs = {{"agent:m/Guarded", span_of(source, "uses Guarded")},
                   {"tool:m/Save", span_of(source, "uses Save")},
                   {"agent:m/Free", span_of(source, "uses Free")}},
      .callable_by = {{"strategy:m/Main", "strategy",
                       span_of(source, "callable_by strategy Main")}},
      .memory_scopes = {{"memory:m/Notes", "write", span_of(source, "memory Notes write", 1)},
                        {"memory:m/Notes", "read", span_of(source, "memory Notes read", 1)}},
      .source_ref = boss.source_ref,
  };
  EXPECT_EQ(boss, expected);
  // agents[0] is Guarded, agents[1] is Free and agents[2] is Boss, in source order.
  EXPECT_EQ(document.definitions.agents[0].signature, std::nullopt);
  EXPECT_EQ(document.definitions.agents[0].callable_by,
            (std::vector<AirCallableBy>{
                {"agent:m/Boss", "agent", span_of(source, "callable_by agent Boss")}}));
  EXPECT_TRUE(document.definitions.agents[1].callable_by.empty());
}

// A strategy with neither takes nor gives has no signature, and one with takes but no gives keeps
// its inputs with no output type. The bind to `word` lowers because the body sees the parameter.
TEST(Strategies, SignatureIsOptionalAndTheBodySeesItsParameters) {
  constexpr std::string_view kSource =
      "module m\n"
      "strategy Plain\n"
      "    do\n"
      "        stop\n"
      "strategy Echo\n"
      "    takes word as Text\n"
      "    description \"echoes\"\n"
      "    do\n"
      "        bind copy as Text = word\n"
      "        stop\n";
  const auto run = lower_source(kSource);
  const AirDocument &document = document_of(run);
  ASSERT_EQ(document.definitions.strategies.size(), 2u);
  const AirStrategy &plain = document.definitions.strategies[0];
  EXPECT_EQ(plain.signature, std::nullopt);
  EXPECT_EQ(plain.flow_graph_ref, "graph:strategy:m/Plain");
  const AirStrategy &echo = document.definitions.strategies[1];
  EXPECT_EQ(echo.signature,
            (AirSignature{.inputs = {{"word", "builtin:Text", span_of(kSource, "word as Text")}},
                          .output_type = std::nullopt}));
  EXPECT_EQ(echo.description, "echoes");
  ASSERT_EQ(document.execution_graphs.size(), 2u);
  EXPECT_EQ(document.execution_graphs[1].owner_ref, "strategy:m/Echo");
}

// The bodies are removed from the parsed tree, so these diagnostics carry no span and are compared
// directly as Diagnostic values; both are reported in declaration order.
TEST(Strategies, MissingBodiesAreReportedWithoutSpan) {
  auto prepared = prepare_module(
      "module m\n"
      "skill S\n    gives Int\n    do\n        give 1\n"
      "strategy T\n    do\n        stop\n");
  prepared.syntax_tree.declarations[0].as<DeclarationKind::Skill>().body.reset();
  prepared.syntax_tree.declarations[1].as<DeclarationKind::Strategy>().body.reset();
  const LoweredModule result = lower_module(prepared.syntax_tree, prepared.table);
  EXPECT_EQ(result.diagnostics,
            (std::vector<Diagnostic>{{"skill `S` requires an explicit `do` block for AIR",
                                      std::nullopt, DiagnosticCode::MissingExecutableBody},
                                     {"strategy `T` requires an explicit `do` block for AIR",
                                      std::nullopt, DiagnosticCode::MissingExecutableBody}}));
}

}  // namespace
}  // namespace jelvi
