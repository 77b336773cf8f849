// The flow-graph builder: ids, trace points, the entry, parameters in scope, empty graphs.

#include <gtest/gtest.h>

#include <algorithm>

#include "ast_to_air/flow_graph/block_lowering.h"
#include "ast_to_air/flow_graph/flow_graph_builder.h"
#include "lowering_fixture.h"

namespace jelvi {
namespace {

using namespace flow_graph_testing;

// Checks the flow-graph builder's output for one lowered owner. Graph, node, expression, trace and
// failure-path ids are built from the graph id plus a counter that starts at 1 in each body, and
// records that repeat an id share one copy of its text. Most tests lower Jelvi source through
// lower_owner. Others call begin_flow_graph, make_expression, lower_block and finish_flow_graph
// directly, in that order, on a hand-made table and block. In a body of one `stop`, traces 1 and 2
// are the scope entry and exit, with no node or source, so the stop's completion trace is number
// 3.
TEST(FlowGraphBuilder, OneStopMakesNodeOneAndTraceThree) {
  LoweredBody body = lower_owner(strategy_module("", "stop"), "S");
  const AirFlowGraph& graph = body.finished.graph;
  EXPECT_EQ(graph.id, "graph:strategy:m/S");
  EXPECT_EQ(graph.owner_ref, "strategy:m/S");
  EXPECT_EQ(graph.entry_node_id, "node:graph:strategy:m/S:1");
  ASSERT_EQ(graph.nodes.size(), 1u);
  EXPECT_EQ(graph.nodes[0].trace_point_refs,
            std::vector<SharedText>{"trace:graph:strategy:m/S:3"});
  EXPECT_TRUE(body.finished.diagnostics.empty());

  const auto& traces = body.finished.trace_points;
  ASSERT_EQ(traces.size(), 3u);
  EXPECT_EQ(traces[0], (AirTracePoint{"trace:graph:strategy:m/S:1", "graph:strategy:m/S",
                                      AirTraceAnchorKind::ScopeEntry, std::nullopt, std::nullopt}));
  EXPECT_EQ(traces[1], (AirTracePoint{"trace:graph:strategy:m/S:2", "graph:strategy:m/S",
                                      AirTraceAnchorKind::ScopeExit, std::nullopt, std::nullopt}));
  EXPECT_EQ(traces[2].anchor_kind, AirTraceAnchorKind::Completion);
  EXPECT_EQ(traces[2].owner_ref, "graph:strategy:m/S");
  EXPECT_EQ(traces[2].node_id, graph.nodes[0].id);
  ASSERT_TRUE(traces[2].source_ref);
  EXPECT_EQ(span_text(body, *traces[2].source_ref), "stop");
  EXPECT_EQ(span_text(body, graph.source_ref).find("stop") != std::string::npos, true);
}

// A graph repeats its ids in many records: each repetition holds the one counted copy of the id,
// so a large project keeps each id's text once.
TEST(FlowGraphBuilder, RecordsThatNameAnIdShareItsCopy) {
  // With a Boolean parameter and two ifs, the body lowers to four nodes joined by three edges, so
  // node, edge and trace ids repeat across many records.
  LoweredBody body = lower_owner(
      strategy_module("", "takes ready as Boolean", "if ready\n    stop\nif (ready)\n    stop"), "S");
  const AirFlowGraph& graph = body.finished.graph;
  ASSERT_TRUE(body.finished.diagnostics.empty());
  ASSERT_EQ(graph.nodes.size(), 4u);
  ASSERT_EQ(graph.edges.size(), 3u);
  // Finds a node by shared copy rather than by equal text, so an edge or trace holding its own
  // equal copy of an id still yields nullptr and fails.
  const auto node_named = [&](const SharedText& id) -> const AirFlowNode* {
    for (const AirFlowNode& node : graph.nodes) {
      if (node.id.shares_text_with(id)) return &node;
    }
    return nullptr;
  };
  // The entry id must be the first node's own copy, not just the same text.
  EXPECT_TRUE(graph.entry_node_id.shares_text_with(graph.nodes[0].id));
  for (const AirFlowEdge& edge : graph.edges) {
    EXPECT_NE(node_named(edge.from_node_id), nullptr) << edge.from_node_id;
    EXPECT_NE(node_named(edge.to_node_id), nullptr) << edge.to_node_id;
  }
  const auto& traces = body.finished.trace_points;
  // Each trace, including the scope entry and exit that have no node, must refer to the graph
  // through the graph id's copy.
  for (const AirTracePoint& trace : traces) {
    EXPECT_TRUE(trace.owner_ref.shares_text_with(graph.id)) << trace.id;
    if (trace.node_id) {
      EXPECT_NE(node_named(*trace.node_id), nullptr) << trace.id;
    }
  }
  // Each trace ref on a node must reuse the copy held by some trace point's own id.
  for (const AirFlowNode& node : graph.nodes) {
    for (const SharedText& ref : node.trace_point_refs) {
      const bool shared = std::any_of(traces.begin(), traces.end(),
                                      [&](const AirTracePoint& trace) { return trace.id.shares_text_with(ref); });
      EXPECT_TRUE(shared) << ref;
    }
  }
}

TEST(FlowGraphBuilder, ExpressionIdsAndValueReferences) {
  // `1 + 2` becomes a single expression record, expression 1, and the bind node passes it as
  // `expr:` followed by that expression's id.
  LoweredBody body = lower_owner(strategy_module("", "bind x as Int = 1 + 2\nstop"), "S");
  const AirFlowGraph& graph = body.finished.graph;
  ASSERT_EQ(graph.expressions.size(), 1u);
  EXPECT_EQ(graph.expressions[0].id, "expression:graph:strategy:m/S:1");
  EXPECT_EQ(graph.nodes[0].arguments,
            std::vector<std::string>{"expr:expression:graph:strategy:m/S:1"});
}

TEST(FlowGraphBuilder, MakeExpressionSetsOnlyKindOperandsTypeAndSpan) {
  DeclarationTable table;
  Block block;
  FlowGraphBuilder builder =
      begin_flow_graph(table, FlowGraphContext{.owner_ref = "skill:shop/refund",
                                               .graph_id = "graph:skill:shop/refund",
                                               .body = &block});
  SourceRef span = SourceSpan{.source_id = "x.jv", .start_byte = 3, .end_byte = 9};
  // Each call takes the next expression number even when its value is overwritten: this one is
  // expression 1, and the two below are 2 and 3.
  LoweredValue value = make_expression(builder, AirExpressionKind::TextJoin, {"a", "b"},
                                       std::string("builtin:Text"), span);
  value = make_expression(builder, AirExpressionKind::TextJoin, {}, std::nullopt, span);
  value = make_expression(builder, AirExpressionKind::OptionalNone, {}, std::nullopt, span);
  // The returned value carries `expr:` plus the latest id, and the nullopt type that was passed
  // in.
  EXPECT_EQ(value,
            (LoweredValue{"expr:expression:graph:skill:shop/refund:3", std::nullopt, false}));
  AirExpression expected;
  expected.id = "expression:graph:skill:shop/refund:1";
  expected.kind = AirExpressionKind::TextJoin;
  expected.operands = {"a", "b"};
  expected.type_ref = "builtin:Text";
  expected.source_ref = span;
  // The first record equals a default record with only these five fields set, so make_expression
  // fills in nothing else.
  EXPECT_EQ(builder.expressions.at(0), expected);
}

TEST(FlowGraphBuilder, ParametersAreVisibleAndTheLaterOfTwoNamesKeepsItsType) {
  // Both parameters are named x, and the later one, typed Text, is the one the body sees, so
  // binding x as Text passes and binding it as Int reports a Text value.
  const std::string heading = "takes x as Int, x as Text";
  LoweredBody accepted = lower_owner(strategy_module("", heading, "bind y as Text = x\nstop"), "S");
  EXPECT_EQ(diagnostics_text(accepted), "");
  LoweredBody refused = lower_owner(strategy_module("", heading, "bind y as Int = x\nstop"), "S");
  EXPECT_EQ(diagnostics_text(refused),
            "IncompatibleExpressionType: bind expects `builtin:Int`, got `builtin:Text` @ x\n");
}

TEST(FlowGraphBuilder, BodyWhoseOnlyStatementFailsHasNoEntryAndNoEmptyGraphReport) {
  // The only statement names an unknown target, so no node is made: the entry falls back to
  // `missing-entry`, and the UnknownReference is the only report, with no EmptyFlowGraph added.
  LoweredBody body = lower_owner(strategy_module("", "Missing"), "S");
  EXPECT_EQ(body.finished.graph.entry_node_id, "missing-entry");
  EXPECT_EQ(diagnostics_text(body), "UnknownReference: unknown call target `Missing` @ Missing\n");
}

TEST(FlowGraphBuilder, BodyWithoutNodesAndWithoutReportsIsAnEmptyGraph) {
  DeclarationTable table;
  Block block;
  block.source_ref = SourceSpan{.source_id = "x.jv", .start_byte = 4, .end_byte = 8};
  FlowGraphBuilder builder = begin_flow_graph(
      table, FlowGraphContext{
                 .owner_ref = "strategy:m/S", .graph_id = "graph:strategy:m/S", .body = &block});
  // An empty block lowers to nothing and reports nothing, so finishing adds the EmptyFlowGraph
  // diagnostic at the block's span, which the graph also takes as its own source.
  lower_block(builder, block.statements);
  FinishedFlowGraph finished = finish_flow_graph(std::move(builder));
  EXPECT_EQ(finished.graph.entry_node_id, "missing-entry");
  EXPECT_EQ(finished.graph.source_ref, block.source_ref);
  ASSERT_EQ(finished.diagnostics.size(), 1u);
  EXPECT_EQ(finished.diagnostics[0],
            (Diagnostic{"AIR graph `graph:strategy:m/S` has no executable node", block.source_ref,
                        DiagnosticCode::EmptyFlowGraph}));
}

TEST(FlowGraphBuilder, EveryBodyNumbersFromOne) {
  const std::string source =
      "module m\n"
      "function F\n    gives Int\n    do\n        bind a as Int = 1 + 1\n        give a\n"
      "function G\n    gives Int\n    do\n        bind b as Int = 2 * 2\n        give b\n";
  // Each owner starts again at node 1, expression 1 and trace 3; only the source lines differ, 5
  // and 6 for F, 10 and 11 for G.
  for (std::string_view owner : {"F", "G"}) {
    LoweredBody body = lower_owner(source, owner);
    EXPECT_EQ(nodes_text(body),
              "n1 bind args=[e1] result=" + std::string(owner == "F" ? "a" : "b") +
                  " trace=[t3] @L" + (owner == "F" ? "5" : "10") + "\n" +
                  "n2 give args=[value:" + (owner == "F" ? "a" : "b") + "] trace=[t4] @L" +
                  (owner == "F" ? "6" : "11") + "\n");
    EXPECT_EQ(body.finished.graph.entry_node_id,
              "node:graph:function:m/" + std::string(owner) + ":1");
  }
}

TEST(FlowGraphBuilder, FailurePathsAreListedByIdWhenFinished) {
  DeclarationTable table;
  Block block;
  FlowGraphBuilder builder = begin_flow_graph(
      table,
      FlowGraphContext{.owner_ref = "skill:m/K", .graph_id = "graph:skill:m/K", .body = &block});
  // Failure paths pushed straight onto the builder are listed by id, in push order, when the graph
  // is finished, and the records themselves are kept too.
  builder.failure_paths.push_back(AirFailurePath{.id = "failure:graph:skill:m/K:1"});
  builder.failure_paths.push_back(AirFailurePath{.id = "failure:graph:skill:m/K:2"});
  FinishedFlowGraph finished = finish_flow_graph(std::move(builder));
  EXPECT_EQ(finished.graph.failure_path_refs,
            (std::vector<std::string>{"failure:graph:skill:m/K:1", "failure:graph:skill:m/K:2"}));
  EXPECT_EQ(finished.graph.failure_paths.size(), 2u);
}

}  // namespace
}  // namespace jelvi
