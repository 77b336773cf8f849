#pragma once

// The state of lowering one executable body (the `do` block of a function, skill or strategy) into
// one AIR flow graph. Module lowering makes one builder per body with `begin_flow_graph`, lowers
// the body's statements into it with `lower_block` (block_lowering.h), may attach a skill's failure
// handling, and turns it into the graph with `finish_flow_graph`.
//
// Ids are numbered per graph and per kind: a counter is advanced before the id is formed, so the
// first id of each kind ends in 1; a number taken by a lowering that then gives up is never reused.

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "air/air_document.h"
#include "air/air_enums.h"
#include "air/diagnostic.h"
#include "source/source_ref.h"
#include "ast_to_air/declarations/declaration_table.h"
#include "ast_to_air/flow_graph/local_scope.h"
#include "ast_to_air/flow_graph/lowered_value.h"
#include "parser/ast/statement.h"

namespace jelvi {

// What module lowering hands to `begin_flow_graph` besides the declaration table.
struct FlowGraphContext {
  const std::vector<AirMemoryScope>* memory_scopes = nullptr;  // null: the owner has none
  std::string_view owner_ref;                                  // the owner's DefinitionKey
  std::string_view graph_id;                // "graph:" followed by the owner's DefinitionKey
  const Block* body = nullptr;              // only its span is read here
  const AirSignature* signature = nullptr;  // null: no parameters and no declared output
};

struct FlowGraphBuilder {
  SourceRef source_ref;            // the body block's span
  std::vector<AirFlowNode> nodes;  // creation order; the first one is the graph's entry
  std::vector<AirFlowEdge> edges;
  std::vector<AirExpression> expressions;
  std::vector<AirFailurePath> failure_paths;
  std::vector<AirTracePoint> trace_points;
  std::vector<Diagnostic> diagnostics;
  std::optional<std::string> declared_output_type;  // the owner's `gives`
  std::optional<SharedText> first_call_node_id;     // set once, by the first call node made
  // The module's table: symbols, record fields, enum members, callable_by rules and tool memory
  // accesses. Borrowed; it outlives the builder.
  const DeclarationTable* table = nullptr;
  std::set<std::pair<std::string, std::string>> owner_memory_scopes;  // (memory_ref, access)
  std::string owner_ref;
  SharedText graph_id;  // held by the graph and each of its trace points alike
  LocalScope scope;  // visible names and their types
  std::uint64_t node_counter = 0;
  std::uint64_t expression_counter = 0;
  std::uint64_t trace_counter = 0;

  const auto& symbols() const { return table->symbols; }
  const auto& record_fields() const { return table->record_fields; }
  const auto& enum_members() const { return table->enum_members; }
  const auto& callable_by_rules() const { return table->callable_by_rules; }
  const auto& tool_memory_accesses() const { return table->tool_memory_accesses; }
};

FlowGraphBuilder begin_flow_graph(const DeclarationTable& table, const FlowGraphContext& context);

struct FinishedFlowGraph {
  AirFlowGraph graph;
  std::vector<AirTracePoint> trace_points;
  std::vector<Diagnostic> diagnostics;
};

FinishedFlowGraph finish_flow_graph(FlowGraphBuilder&& builder);

// Appends a trace point of this graph and returns its id.
SharedText add_trace_point(FlowGraphBuilder& builder, AirTraceAnchorKind anchor_kind,
                           std::optional<SharedText> node_id, std::optional<SourceRef> source_ref);

// Makes an expression record of `kind` with only operands, type and span set, and appends it.
LoweredValue make_expression(FlowGraphBuilder& builder, AirExpressionKind kind,
                             std::vector<std::string> operands, std::optional<std::string> type_ref,
                             const SourceRef& source_ref);

// Appends a fully filled expression record (id included) and returns the value that refers to it.
LoweredValue push_expression(FlowGraphBuilder& builder, AirExpression expression);

// Advance the counter of their kind and form the next id.
SharedText take_node_id(FlowGraphBuilder& builder);
SharedText take_expression_id(FlowGraphBuilder& builder);

// A node with only id, kind, trace point and span set.
AirFlowNode make_flow_node(SharedText id, AirFlowNodeKind kind, SharedText trace_point_ref,
                           const SourceRef& source_ref);

// Appends one diagnostic to the graph's list.
void report(FlowGraphBuilder& builder, DiagnosticCode code, std::string message,
            const SourceRef& source_ref);

// Whether the body belongs to a function (which must stay pure).
bool owner_is_function(const FlowGraphBuilder& builder);

}  // namespace jelvi
