/*
 * Turns statement lists into linked pieces of the flow graph held in FlowGraphBuilder. lower_block
 * dispatches each statement through lower_statement, which returns a FlowFragment: an entry node
 * id, its open exits and an optional terminator. follow_with then adds edges from the list's
 * pending exits to the next entry. lower_child_block wraps a nested list in a scope mark and
 * restore, optionally preceded by a Bind node, and uses node counts taken before lowering to find
 * the first nodes to connect to the parent. Stop and give fragments have no exits, so nothing
 * links after them.
 */
#include "ast_to_air/flow_graph/block_lowering.h"

#include <utility>

#include "ast_to_air/flow_graph/message_text.h"
#include "ast_to_air/flow_graph/statement_lowering.h"

namespace jelvi {

namespace {

// Each handler appends its nodes to the builder and returns the fragment that describes them.
FlowFragment lower_statement(FlowGraphBuilder& builder, const Statement& statement) {
  switch (statement.kind()) {
    case StatementKind::Bind:
      return lower_bind(builder, statement.as<BindStatement>());
    case StatementKind::Call:
      return lower_call_statement(builder, statement.as<CallStatement>());
    case StatementKind::Parallel:
      return lower_parallel_statement(builder, statement.as<ParallelStatement>());
    case StatementKind::HumanApproval:
      return lower_human_approval(builder, statement.as<HumanApprovalStatement>());
    case StatementKind::UserInteraction:
      return lower_user_interaction(builder, statement.as<UserInteractionStatement>());
    case StatementKind::Give:
      return lower_give_statement(builder, statement.as<GiveStatement>());
    case StatementKind::Stop:
      return lower_stop_statement(builder, statement.as<StopStatement>());
    case StatementKind::If:
      return lower_if_statement(builder, statement.as<IfStatement>());
    case StatementKind::Match:
      return lower_match_statement(builder, statement.as<MatchStatement>());
    case StatementKind::For:
      return lower_for_statement(builder, statement.as<ForStatement>());
    case StatementKind::While:
      return lower_while_statement(builder, statement.as<WhileStatement>());
  }
  // Only reached for a kind outside the switch. The empty fragment has no entry, so lower_block
  // links nothing for it.
  return {};
}

}  // namespace

// The keyword named in the unreachable message; for example, Terminator::Give gives "give".
std::string_view terminator_word(Terminator terminator) {
  switch (terminator) {
    case Terminator::Stop:
      return "stop";
    case Terminator::Give:
      return "give";
    case Terminator::If:
      return "if";
    case Terminator::Match:
      return "match";
  }
  return {};
}

namespace {

void report_unreachable(FlowGraphBuilder& builder, Terminator terminator,
                        const Statement& statement) {
  report(builder, DiagnosticCode::UnreachableStatement,
         fill_message("statement is unreachable because a previous `{}` terminates this execution "
                      "path",
                      {terminator_word(terminator)}),
         statement_source_ref(statement));
}

// Links the pending exits to the statement's entry; its exits and terminator take their place.
void follow_with(FlowGraphBuilder& builder, FlowFragment& list, FlowFragment& statement_fragment,
                 const Statement& statement) {
  // For example, pending exits from nodes A and B and a statement entry C add the edges A->C and
  // B->C at the statement's span. The statement's own exits then become the pending ones.
  link_exits(builder, list.exits, *statement_fragment.entry, statement_source_ref(statement));
  list.exits = std::move(statement_fragment.exits);
  list.terminator = statement_fragment.terminator;
}

// The edges into a lowered child list: binding node to the list's first node, parent to the
// child's first node; both carry the span of the list's first statement.
void connect_child(FlowGraphBuilder& builder, const SharedText& parent_id, AirFlowEdgeRole role,
                   const std::vector<Statement>& statements, const SharedText* bind_node_id,
                   std::size_t first_node, std::size_t first_list_node) {
  // There is no span when the list is empty, as with a binding followed by no statements.
  std::optional<SourceRef> first_span;
  if (!statements.empty()) first_span = statement_source_ref(statements.front());
  // The size checks skip an edge when nothing was appended after the recorded index. An empty list
  // after the binding therefore gets no bind-to-list edge.
  if (bind_node_id != nullptr && builder.nodes.size() > first_list_node) {
    builder.edges.push_back(AirFlowEdge{*bind_node_id, builder.nodes[first_list_node].id,
                                        AirFlowEdgeRole::Next, first_span});
  }
  // With a binding, first_node is the Bind node, so the parent connects to the binding and the
  // binding connects to the list.
  if (builder.nodes.size() > first_node) {
    builder.edges.push_back(AirFlowEdge{parent_id, builder.nodes[first_node].id, role, first_span});
  }
}

// A fragment with no entry whose only exit is the parent itself with `role`, so whatever follows
// links straight from the parent.
FlowFragment pass_through(const SharedText& parent_id, AirFlowEdgeRole role) {
  return {{{parent_id, role}}, std::nullopt, std::nullopt};
}

FlowFragment lower_child_binding(FlowGraphBuilder& builder, const ChildBinding& binding) {
  return lower_bind_statement(builder, binding.name, binding.type_ref, binding.value_ref,
                              binding.source_ref);
}

}  // namespace

// This and lower_child_block hold one frame per nesting level of statements; both stay small.
FlowFragment lower_block(FlowGraphBuilder& builder, const std::vector<Statement>& statements) {
  FlowFragment list;
  for (const Statement& statement : statements) {
    // Once a statement terminates the path, every later statement is reported and skipped rather
    // than lowered.
    if (list.terminator) {
      report_unreachable(builder, *list.terminator, statement);
      continue;
    }
    // For the first statement the list has no exits yet, so no edge is added here;
    // lower_child_block connects the first node by its position instead.
    FlowFragment fragment = lower_statement(builder, statement);
    // A statement that made no node leaves no trace in the linking.
    if (fragment.entry) follow_with(builder, list, fragment, statement);
  }
  return list;
}

FlowFragment lower_child_block(FlowGraphBuilder& builder, const SharedText& parent_id,
                               AirFlowEdgeRole role, const std::vector<Statement>& statements,
                               const ChildBinding* binding) {
  // An empty list without a binding makes no node and opens no scope.
  if (statements.empty() && binding == nullptr) return pass_through(parent_id, role);
  // Names bound inside the child, the binding included, are dropped again at the restore below.
  LocalScope::Mark mark = builder.scope.mark();
  // Node counts before and after the binding locate the first appended nodes, because lower_block
  // returns no entry.
  const std::size_t first_node = builder.nodes.size();
  FlowFragment bound;
  if (binding != nullptr) bound = lower_child_binding(builder, *binding);
  const std::size_t first_list_node = builder.nodes.size();
  FlowFragment result = lower_block(builder, statements);
  // `bound.entry` is dereferenced only when a binding exists, and lower_bind_statement always sets
  // it through single_node_fragment.
  connect_child(builder, parent_id, role, statements, binding ? &*bound.entry : nullptr, first_node,
                first_list_node);
  builder.scope.restore(mark);
  // A non-empty list returns the list's exits, because the bind node's exit was already used by
  // the Next edge into the list.
  if (!statements.empty()) return result;
  // With an empty list the bind node's exit is the list's exit.
  bound.entry.reset();
  return bound;
}

// For example, node n3 yields the exits {(n3, Next)}, the entry n3 and no terminator.
FlowFragment single_node_fragment(const SharedText& node_id) {
  return {{{node_id, AirFlowEdgeRole::Next}}, node_id, std::nullopt};
}

std::vector<AirFlowEdge> build_exit_edges(const std::vector<OpenExit>& exits,
                                          const SharedText& target_id,
                                          const std::optional<SourceRef>& source_ref) {
  std::vector<AirFlowEdge> edges;
  edges.reserve(exits.size());
  for (const OpenExit& exit : exits) {
    edges.push_back(AirFlowEdge{exit.node_id, target_id, exit.role, source_ref});
  }
  return edges;
}

void link_exits(FlowGraphBuilder& builder, const std::vector<OpenExit>& exits,
                const SharedText& target_id, const std::optional<SourceRef>& source_ref) {
  // Each edge is moved into the graph in exit order.
  for (AirFlowEdge& edge : build_exit_edges(exits, target_id, source_ref)) {
    builder.edges.push_back(std::move(edge));
  }
}

const SourceRef& statement_source_ref(const Statement& statement) { return statement.source_ref(); }

// Makes one Stop node with a Completion trace point. Its fragment has an entry but no exits, so
// nothing is linked after it and lower_block treats the rest of the list as unreachable.
FlowFragment lower_stop_statement(FlowGraphBuilder& builder, const StopStatement& statement) {
  SharedText node_id = take_node_id(builder);
  SharedText trace =
      add_trace_point(builder, AirTraceAnchorKind::Completion, node_id, statement.source_ref);
  builder.nodes.push_back(
      make_flow_node(node_id, AirFlowNodeKind::Stop, std::move(trace), statement.source_ref));
  return {{}, std::move(node_id), Terminator::Stop};
}

}  // namespace jelvi
