#include "ast_to_air/flow_graph/block_lowering.h"

#include <utility>

#include "ast_to_air/flow_graph/message_text.h"
#include "ast_to_air/flow_graph/statement_lowering.h"

namespace jelvi {

namespace {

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
  return {};
}

}  // namespace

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

FlowFragment lower_block(FlowGraphBuilder& builder, const std::vector<Statement>& statements) {
  std::vector<OpenExit> pending;
  std::optional<Terminator> terminator;
  for (const Statement& statement : statements) {
    if (terminator) {
      report(builder, DiagnosticCode::UnreachableStatement,
             fill_message("statement is unreachable because a previous `{}` terminates this "
                          "execution path",
                          {terminator_word(*terminator)}),
             statement_source_ref(statement));
      continue;
    }
    FlowFragment fragment = lower_statement(builder, statement);
    // A statement that made no node leaves no trace in the linking.
    if (!fragment.entry) continue;
    link_exits(builder, pending, *fragment.entry, statement_source_ref(statement));
    pending = std::move(fragment.exits);
    terminator = fragment.terminator;
  }
  return {std::move(pending), std::nullopt, terminator};
}

FlowFragment lower_child_block(FlowGraphBuilder& builder, const std::string& parent_id,
                               AirFlowEdgeRole role, const std::vector<Statement>& statements,
                               std::optional<ChildBinding> binding) {
  if (statements.empty() && !binding) return {{{parent_id, role}}, std::nullopt, std::nullopt};

  LocalScope::Mark mark = builder.scope.mark();
  const std::size_t first_node = builder.nodes.size();
  std::optional<FlowFragment> bound;
  if (binding) {
    bound = lower_bind_statement(builder, binding->name, std::move(binding->type_ref),
                                 std::move(binding->value_ref), binding->source_ref);
  }
  const std::size_t first_list_node = builder.nodes.size();
  FlowFragment result = lower_block(builder, statements);

  std::optional<SourceRef> first_span;
  if (!statements.empty()) first_span = statement_source_ref(statements.front());
  if (bound && builder.nodes.size() > first_list_node) {
    builder.edges.push_back(AirFlowEdge{*bound->entry, builder.nodes[first_list_node].id,
                                        AirFlowEdgeRole::Next, first_span});
  }
  if (builder.nodes.size() > first_node) {
    builder.edges.push_back(AirFlowEdge{parent_id, builder.nodes[first_node].id, role, first_span});
  }
  builder.scope.restore(mark);

  if (statements.empty()) return {std::move(bound->exits), std::nullopt, std::nullopt};
  return {std::move(result.exits), std::nullopt, result.terminator};
}

FlowFragment single_node_fragment(const std::string& node_id) {
  return {{{node_id, AirFlowEdgeRole::Next}}, node_id, std::nullopt};
}

std::vector<AirFlowEdge> build_exit_edges(const std::vector<OpenExit>& exits,
                                          const std::string& target_id,
                                          const std::optional<SourceRef>& source_ref) {
  std::vector<AirFlowEdge> edges;
  edges.reserve(exits.size());
  for (const OpenExit& exit : exits) {
    edges.push_back(AirFlowEdge{exit.node_id, target_id, exit.role, source_ref});
  }
  return edges;
}

void link_exits(FlowGraphBuilder& builder, const std::vector<OpenExit>& exits,
                const std::string& target_id, const std::optional<SourceRef>& source_ref) {
  for (AirFlowEdge& edge : build_exit_edges(exits, target_id, source_ref)) {
    builder.edges.push_back(std::move(edge));
  }
}

const SourceRef& statement_source_ref(const Statement& statement) { return statement.source_ref(); }

FlowFragment lower_stop_statement(FlowGraphBuilder& builder, const StopStatement& statement) {
  std::string node_id = take_node_id(builder);
  std::string trace =
      add_trace_point(builder, AirTraceAnchorKind::Completion, node_id, statement.source_ref);
  builder.nodes.push_back(
      make_flow_node(node_id, AirFlowNodeKind::Stop, std::move(trace), statement.source_ref));
  return {{}, std::move(node_id), Terminator::Stop};
}

}  // namespace jelvi
