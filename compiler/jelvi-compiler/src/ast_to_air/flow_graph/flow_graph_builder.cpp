/*
 * Creates and finishes the per-body builder, and hands out the ids, expression records, nodes,
 * trace points and diagnostics that the lowering functions append to it. begin_flow_graph makes
 * the signature's parameters visible in the local scope and records the owner's memory scopes. It
 * then adds the ScopeEntry and ScopeExit trace points, so those two take trace numbers 1 and 2.
 * Each id has the form "<prefix><graph id>:<counter>" and is formed by numbered_id after its
 * counter is incremented. finish_flow_graph moves the collected lists into an AirFlowGraph and
 * uses the first node as the entry.
 */
#include "ast_to_air/flow_graph/flow_graph_builder.h"

#include <array>
#include <charconv>
#include <limits>
#include <type_traits>
#include <utility>

#include "ast_to_air/flow_graph/message_text.h"

namespace jelvi {

namespace {

// "<prefix><graph id>:<number>", made in one allocation as a `Text`: a std::string or, for the ids
// that other records repeat, a SharedText. A graph holds tens of these ids, and growing each text
// piece by piece allocates it two or three times over.
template <class Text>
Text numbered_id(std::string_view prefix, std::string_view graph_id, std::uint64_t number) {
  // digits10 is 19 for uint64_t, but the largest value has 20 digits, so the +1 sizes the buffer
  // for any number and to_chars cannot run out of room.
  std::array<char, std::numeric_limits<std::uint64_t>::digits10 + 1> digits{};
  // to_chars writes no terminator; ptr marks the end of the digits. For example, 12 writes "12"
  // and ptr is data() + 2.
  const auto written = std::to_chars(digits.data(), digits.data() + digits.size(), number).ptr;
  const std::string_view number_text(digits.data(), static_cast<std::size_t>(written - digits.data()));
  // The choice is made at compile time: SharedText joins the pieces in one call, while std::string
  // is first reserved to the exact length.
  if constexpr (std::is_same_v<Text, SharedText>) {
    // For example, prefix "node:", graph id "graph:x" and number 3 give "node:graph:x:3".
    return SharedText::joined({prefix, graph_id, ":", number_text});
  } else {
    std::string id;
    // The 1 accounts for the ':' separator.
    id.reserve(prefix.size() + graph_id.size() + 1 + number_text.size());
    id += prefix;
    id += graph_id;
    id += ':';
    id += number_text;
    return id;
  }
}

}  // namespace

FlowGraphBuilder begin_flow_graph(const DeclarationTable& table, const FlowGraphContext& context) {
  FlowGraphBuilder builder;
  // Only the body's span is read; without a body the builder keeps a default SourceRef.
  if (context.body != nullptr) builder.source_ref = context.body->source_ref;
  builder.table = &table;
  builder.owner_ref = std::string(context.owner_ref);
  builder.graph_id = std::string(context.graph_id);
  if (context.signature != nullptr) {
    // A later parameter of the same name leaves its type; duplicates are reported elsewhere.
    for (const AirParameter& parameter : context.signature->inputs) {
      // Parameters become visible names before any statement is lowered, so references to them in
      // the body resolve through the scope.
      builder.scope.bind(parameter.name, parameter.type_ref);
    }
    builder.declared_output_type = context.signature->output_type;
  }
  if (context.memory_scopes != nullptr) {
    for (const AirMemoryScope& scope : *context.memory_scopes) {
      // The pairs go into a set, so an owner scope that repeats the same memory_ref and access is
      // stored once.
      builder.owner_memory_scopes.emplace(scope.memory_ref, scope.access);
    }
  }
  // These two trace points carry no node and no span, and are created before any statement's trace
  // points.
  add_trace_point(builder, AirTraceAnchorKind::ScopeEntry, std::nullopt, std::nullopt);
  add_trace_point(builder, AirTraceAnchorKind::ScopeExit, std::nullopt, std::nullopt);
  return builder;
}

FinishedFlowGraph finish_flow_graph(FlowGraphBuilder&& builder) {
  FinishedFlowGraph finished;
  AirFlowGraph& graph = finished.graph;
  // With no node the graph has no entry, and EmptyFlowGraph is reported only when no earlier
  // diagnostic explains the empty body.
  if (builder.nodes.empty()) {
    // A body whose statements all failed shows only their own diagnostics.
    if (builder.diagnostics.empty()) {
      report(builder, DiagnosticCode::EmptyFlowGraph,
             fill_message("AIR graph `{}` has no executable node", {builder.graph_id.text()}),
             builder.source_ref);
    }
    graph.entry_node_id = "missing-entry";
  } else {
    graph.entry_node_id = builder.nodes.front().id;
  }
  // Only the ids are copied here; the full records are moved a few lines below, so this loop must
  // run before that move.
  for (const AirFailurePath& path : builder.failure_paths)
    graph.failure_path_refs.push_back(path.id);
  // From here on the builder's contents are moved out, and the builder must not be used again.
  graph.id = std::move(builder.graph_id);
  graph.owner_ref = std::move(builder.owner_ref);
  graph.nodes = std::move(builder.nodes);
  graph.edges = std::move(builder.edges);
  graph.expressions = std::move(builder.expressions);
  graph.failure_paths = std::move(builder.failure_paths);
  graph.source_ref = std::move(builder.source_ref);
  // The graph is kept until the project is written: its lists give back what growing left over.
  graph.nodes.shrink_to_fit();
  graph.edges.shrink_to_fit();
  graph.expressions.shrink_to_fit();
  // Trace points and diagnostics are returned next to the graph, not inside it.
  finished.trace_points = std::move(builder.trace_points);
  finished.diagnostics = std::move(builder.diagnostics);
  return finished;
}

SharedText add_trace_point(FlowGraphBuilder& builder, AirTraceAnchorKind anchor_kind,
                           std::optional<SharedText> node_id, std::optional<SourceRef> source_ref) {
  // The counter is incremented first, so a graph's first trace point is numbered 1.
  ++builder.trace_counter;
  SharedText id = numbered_id<SharedText>("trace:", builder.graph_id.text(), builder.trace_counter);
  builder.trace_points.push_back(AirTracePoint{
      .id = id,
      .owner_ref = builder.graph_id,
      .anchor_kind = anchor_kind,
      .node_id = std::move(node_id),
      .source_ref = std::move(source_ref),
  });
  // The returned id is the same text that is stored in the record, so a caller can attach it to a
  // node.
  return id;
}

LoweredValue make_expression(FlowGraphBuilder& builder, AirExpressionKind kind,
                             std::vector<std::string> operands, std::optional<std::string> type_ref,
                             const SourceRef& source_ref) {
  AirExpression expression;
  expression.id = take_expression_id(builder);
  expression.kind = kind;
  expression.operands = std::move(operands);
  expression.type_ref = std::move(type_ref);
  expression.source_ref = source_ref;
  return push_expression(builder, std::move(expression));
}

LoweredValue push_expression(FlowGraphBuilder& builder, AirExpression expression) {
  // A value refers to its record as "expr:" plus the record id, for example
  // "expr:expression:graph:x:4"; it is built before the record is moved into the list.
  LoweredValue value{"expr:" + expression.id, expression.type_ref, false};
  builder.expressions.push_back(std::move(expression));
  return value;
}

// The id is handed out before any node exists, so a lowering can use it in edges and trace points
// first.
SharedText take_node_id(FlowGraphBuilder& builder) {
  ++builder.node_counter;
  return numbered_id<SharedText>("node:", builder.graph_id.text(), builder.node_counter);
}

SharedText take_expression_id(FlowGraphBuilder& builder) {
  ++builder.expression_counter;
  return numbered_id<SharedText>("expression:", builder.graph_id.text(), builder.expression_counter);
}

AirFlowNode make_flow_node(SharedText id, AirFlowNodeKind kind, SharedText trace_point_ref,
                           const SourceRef& source_ref) {
  AirFlowNode node;
  node.id = std::move(id);
  node.kind = kind;
  node.trace_point_refs.push_back(std::move(trace_point_ref));
  node.source_ref = source_ref;
  return node;
}

void report(FlowGraphBuilder& builder, DiagnosticCode code, std::string message,
            const SourceRef& source_ref) {
  // Diagnostics keep the order in which they were reported, and none are merged or removed.
  builder.diagnostics.push_back(Diagnostic{std::move(message), source_ref, code});
}

bool owner_is_function(const FlowGraphBuilder& builder) {
  // Only the prefix of the owner key decides this; an owner_ref without "function:" counts as not
  // a function.
  return builder.owner_ref.starts_with("function:");
}

}  // namespace jelvi
