// Human approval (`human.approve`, `human.review`) and user interaction (`show`, `ask`). Neither is
// allowed in a function, which must stay pure.

#include <utility>

#include "ast_to_air/declarations/approval_policy.h"
#include "ast_to_air/flow_graph/block_lowering.h"
#include "ast_to_air/flow_graph/expression_typing.h"
#include "ast_to_air/flow_graph/message_text.h"
#include "ast_to_air/flow_graph/statement_lowering.h"
#include "field_contracts/builtin_types.h"

namespace jelvi {

namespace {

// Names that `append_approval_node` passes over without a diagnostic, because
// `read_approval_policy` reads them from the same argument list.
bool is_policy_argument(const std::string& name) {
  return name == "role" || name == "timeout_ms" || name == "distinct_from" ||
         name == "exclude_signers";
}

// Lowers an approval branch; it must end on every path, and its ends are never linked onward.
void lower_approval_branch(FlowGraphBuilder& builder, const SharedText& node_id,
                           AirFlowEdgeRole role, const std::vector<Statement>& statements,
                           DiagnosticCode code, std::string_view message,
                           const SourceRef& source_ref) {
  // The branch is lowered as a child of the approval node under the given edge role. It passes
  // only if it leaves no open exit and has a terminator. For example, a branch that returns in
  // only one arm of an `if` still has an open exit and is reported. Its fragment is then dropped,
  // so nothing links its ends to what follows the approval.
  FlowFragment result = lower_child_block(builder, node_id, role, statements, nullptr);
  if (!result.exits.empty() || !result.terminator)
    report(builder, code, std::string(message), source_ref);
}

}  // namespace

namespace {

// Everything of an approval but its branches: arguments, policy, decision binding and the node.
void append_approval_node(FlowGraphBuilder& builder, const SharedText& node_id,
                          const HumanApprovalStatement& statement) {
  // Each `context` argument is lowered with no expected type; if there are two, the second one's
  // value reference wins.
  std::optional<std::string> context_ref;
  for (const CallArgument& argument : statement.arguments) {
    if (argument.name == "context") {
      context_ref = lower_expression_expecting(builder, argument.value, std::nullopt,
                                               ValueContext::CallArgument)
                        .value_ref;
    } else if (!is_policy_argument(argument.name)) {
      // An unknown argument is reported and lowering goes on, so one statement can produce several
      // diagnostics and still yield a node.
      report(builder, DiagnosticCode::UnknownHumanApprovalArgument,
             fill_message("human approval argument `{}` is not supported; expected context, role, "
                          "timeout_ms, distinct_from or exclude_signers",
                          {argument.name}),
             argument.source_ref);
    }
  }
  // A missing context is reported, but the node is still built, with no context reference.
  if (!context_ref) {
    report(builder, DiagnosticCode::MissingHumanApprovalContextArgument,
           "human approval requires `with context as <expression>`", statement.source_ref);
  }
  // The policy is read separately from the same arguments and reports into the builder's
  // diagnostics; its result may be absent and is stored as is.
  std::optional<AirApprovalPolicy> policy =
      read_approval_policy(statement.arguments, builder.diagnostics);
  std::optional<std::string> result_binding;
  // Without `into` the node gets no result binding. Otherwise the name is declared with the
  // builtin approval type, and a clash with a visible name is reported as a duplicate result
  // binding.
  if (!statement.into) {
    report(builder, DiagnosticCode::MissingHumanApprovalDecisionBinding,
           "`human.approve` and `human.review` require an explicit `into` decision binding",
           statement.source_ref);
  } else {
    result_binding = declare_binding(builder, statement.into->text, statement.into->source_ref,
                                     std::string(kBuiltinApprovalType),
                                     DiagnosticCode::DuplicateResultBinding, "result binding");
  }
  // The trace point is created before the node because the node keeps the trace text.
  SharedText trace =
      add_trace_point(builder, AirTraceAnchorKind::HumanApproval, node_id, statement.source_ref);
  AirFlowNode node = make_flow_node(node_id, AirFlowNodeKind::HumanApproval, std::move(trace),
                                    statement.source_ref);
  // Built from the graph id and the node id: graph `g` and node `n3` give `approval:g:n3`.
  node.approval_ref = "approval:" + builder.graph_id + ":" + node_id;
  // Only `Review` maps to `AgentReview`; every other mode maps to `RequiredApproval`.
  node.approval_mode = statement.mode == ApprovalMode::Review
                           ? AirHumanApprovalMode::AgentReview
                           : AirHumanApprovalMode::RequiredApproval;
  node.approval_policy = std::move(policy);
  if (context_ref) node.context_refs.push_back(std::move(*context_ref));
  node.result_binding = std::move(result_binding);
  builder.nodes.push_back(std::move(node));
}

}  // namespace

FlowFragment lower_human_approval(FlowGraphBuilder& builder,
                                  const HumanApprovalStatement& statement) {
  // The node id is taken before the function check, so a rejected statement still uses up an id.
  SharedText node_id = take_node_id(builder);
  if (owner_is_function(builder)) {
    report(builder, DiagnosticCode::HumanApprovalInFunction,
           "human approval is not allowed inside `function`; functions must remain pure",
           statement.source_ref);
    // The empty fragment adds no node, and neither branch is lowered.
    return {};
  }
  // The approval node is appended before its branches, so the nodes of its branches come after it
  // in `builder.nodes`.
  append_approval_node(builder, node_id, statement);
  if (statement.on_expired) {
    lower_approval_branch(builder, node_id, AirFlowEdgeRole::Expired, *statement.on_expired,
                          DiagnosticCode::HumanApprovalExpirationMustTerminate,
                          "on expired must terminate explicitly on every path; it cannot "
                          "authorize the protected continuation",
                          statement.source_ref);
  }
  if (statement.on_rejected) {
    lower_approval_branch(builder, node_id, AirFlowEdgeRole::Rejected, *statement.on_rejected,
                          DiagnosticCode::HumanApprovalRejectionMustTerminate,
                          "on rejected must terminate explicitly on every path; it cannot "
                          "authorize the protected continuation",
                          statement.source_ref);
  }
  // The returned fragment is built from the approval node alone. The expired and rejected branches
  // are never merged into it, so they never continue the flow.
  return single_node_fragment(node_id);
}

FlowFragment lower_user_interaction(FlowGraphBuilder& builder,
                                    const UserInteractionStatement& statement) {
  // As in `lower_human_approval`, the id is taken even when the statement is then rejected.
  SharedText node_id = take_node_id(builder);
  if (owner_is_function(builder)) {
    report(builder, DiagnosticCode::UserInteractionInFunction,
           "`show` and `ask` are not allowed inside `function`; functions must remain pure",
           statement.source_ref);
    return {};
  }
  const bool ask = statement.mode == InteractionMode::Ask;
  // `ask` accepts only `prompt` and `show` accepts only `message`; every other name, including the
  // other mode's name, is reported.
  const std::string_view accepted = ask ? "prompt" : "message";
  std::optional<std::string> value_ref;
  for (const CallArgument& argument : statement.arguments) {
    if (argument.name == accepted) {
      // The value is lowered against the builtin Text type. A repeated accepted argument is
      // lowered again and replaces the earlier reference.
      value_ref = lower_expression_expecting(builder, argument.value, builtin_text_type(),
                                             ValueContext::UserInteraction)
                      .value_ref;
    } else {
      report(builder, DiagnosticCode::UnknownUserInteractionArgument,
             fill_message("`{}` argument `{}` is not supported; V1 accepts only `{}`",
                          {statement.target, argument.name, accepted}),
             argument.source_ref);
    }
  }
  if (!value_ref) {
    // The missing-argument code depends on the mode, but the node is still appended without
    // arguments.
    report(
        builder,
        ask ? DiagnosticCode::MissingUserInteractionPromptArgument
            : DiagnosticCode::MissingUserInteractionMessageArgument,
        fill_message("`{}` requires `with {} as <Text expression>`", {statement.target, accepted}),
        statement.source_ref);
  }
  std::optional<std::string> result_binding;
  // `ask` must have `into`, declared as a Text binding; `show` must not have one. A `show` with
  // `into` is reported and gets no binding.
  if (ask && !statement.into) {
    report(builder, DiagnosticCode::MissingUserInteractionResultBinding,
           "`ask` requires an explicit `into` Text binding", statement.source_ref);
  } else if (ask) {
    result_binding = declare_binding(builder, statement.into->text, statement.into->source_ref,
                                     builtin_text_type(), DiagnosticCode::DuplicateResultBinding,
                                     "result binding");
  } else if (statement.into) {
    report(builder, DiagnosticCode::UnexpectedUserInteractionResultBinding,
           "`show` does not produce a value and must not use `into`", statement.into->source_ref);
  }
  SharedText trace =
      add_trace_point(builder, AirTraceAnchorKind::UserInteraction, node_id, statement.source_ref);
  AirFlowNode node = make_flow_node(node_id, AirFlowNodeKind::UserInteraction, std::move(trace),
                                    statement.source_ref);
  // Built like the approval reference: graph `g` and node `n5` give `interaction:g:n5`.
  node.interaction_ref = "interaction:" + builder.graph_id + ":" + node_id;
  node.interaction_mode = ask ? AirUserInteractionMode::Ask : AirUserInteractionMode::Show;
  if (value_ref) node.arguments.push_back(std::move(*value_ref));
  node.result_binding = std::move(result_binding);
  builder.nodes.push_back(std::move(node));
  return single_node_fragment(node_id);
}

}  // namespace jelvi
