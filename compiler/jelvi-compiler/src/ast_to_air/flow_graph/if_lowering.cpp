// `if` statements, the conditions of `if` and `while`, and loop collections.

#include <utility>

#include "ast_to_air/flow_graph/block_lowering.h"
#include "ast_to_air/flow_graph/expression_typing.h"
#include "ast_to_air/flow_graph/message_text.h"
#include "ast_to_air/flow_graph/statement_lowering.h"
#include "field_contracts/builtin_types.h"

namespace jelvi {

namespace {

// The condition of `if present <value> as <name>`: the presence test, and the binding of the
// unwrapped value that the then block receives.
std::string lower_present_condition(FlowGraphBuilder& builder, const PresentCondition& condition,
                                    const SourceRef& if_source_ref,
                                    std::optional<ChildBinding>& binding) {
  LoweredValue tested = infer_expression(builder, condition.value, ValueContext::Condition);
  std::optional<std::string> inner_type = strip_type_prefix(tested.type_ref, kOptionalPrefix);
  if (!inner_type) {
    report_operand_type_error(builder, "if present requires Optional of T", if_source_ref);
    inner_type = "unresolved:optional";
  }
  LoweredValue present = make_expression(builder, AirExpressionKind::OptionalPresent,
                                         {tested.value_ref}, builtin_boolean_type(), if_source_ref);
  LoweredValue unwrapped =
      make_expression(builder, AirExpressionKind::OptionalValue, {tested.value_ref}, *inner_type,
                      condition.binding.source_ref);
  binding = ChildBinding{condition.binding.text, std::move(*inner_type),
                         std::move(unwrapped.value_ref), condition.binding.source_ref};
  return std::move(present.value_ref);
}

}  // namespace

void append_branch_node(FlowGraphBuilder& builder, const std::string& node_id,
                        std::string condition_ref, const SourceRef& source_ref) {
  std::string trace = add_trace_point(builder, AirTraceAnchorKind::Branch, node_id, source_ref);
  AirFlowNode node = make_flow_node(node_id, AirFlowNodeKind::Branch, std::move(trace), source_ref);
  node.condition_ref = std::move(condition_ref);
  builder.nodes.push_back(std::move(node));
}

FlowFragment lower_if_statement(FlowGraphBuilder& builder, const IfStatement& statement) {
  // Taken first, so every node of the branches is numbered after the branch node.
  std::string node_id = take_node_id(builder);
  std::string condition_ref;
  std::optional<ChildBinding> binding;
  if (const auto* present = std::get_if<PresentCondition>(&statement.condition)) {
    condition_ref = lower_present_condition(builder, *present, statement.source_ref, binding);
  } else {
    condition_ref = lower_condition(builder, std::get<Expression>(statement.condition));
  }
  append_branch_node(builder, node_id, std::move(condition_ref), statement.source_ref);

  FlowFragment then_result = lower_child_block(builder, node_id, AirFlowEdgeRole::True,
                                               statement.then_body, std::move(binding));
  FlowFragment else_result = lower_child_block(builder, node_id, AirFlowEdgeRole::False,
                                               statement.else_body, std::nullopt);
  FlowFragment fragment;
  fragment.exits = std::move(then_result.exits);
  for (OpenExit& exit : else_result.exits) fragment.exits.push_back(std::move(exit));
  fragment.entry = std::move(node_id);
  if (then_result.terminator && else_result.terminator) fragment.terminator = Terminator::If;
  return fragment;
}

std::string lower_condition(FlowGraphBuilder& builder, const Expression& condition) {
  if (condition.is<ValueIdentifierExpression>()) {
    const std::string& name = condition.as<ValueIdentifierExpression>().text;
    if (builder.scope.is_visible(name)) {
      check_expected_type(builder, builder.scope.type_of(name), builtin_boolean_type(),
                          ValueContext::Condition, condition.source_ref);
      return "value:" + name;
    }
    report(builder, DiagnosticCode::InvalidBranchCondition,
           fill_message("condition `{}` is not explicit in the local graph scope", {name}),
           condition.source_ref);
    return "unresolved:" + name;
  }
  if (condition.is<BooleanExpression>()) {
    return condition.as<BooleanExpression>().value ? "literal:bool:true" : "literal:bool:false";
  }
  return lower_expression_expecting(builder, condition, builtin_boolean_type(),
                                    ValueContext::Condition)
      .value_ref;
}

std::optional<LoopCollection> lower_loop_collection(FlowGraphBuilder& builder,
                                                    const Expression& collection) {
  LoweredValue value =
      lower_expression_expecting(builder, collection, std::nullopt, ValueContext::LoopCollection);
  if (std::optional<std::string> element_type = strip_type_prefix(value.type_ref, kListPrefix)) {
    return LoopCollection{std::move(value.value_ref), std::move(*element_type)};
  }
  report(builder, DiagnosticCode::InvalidLoopCollection,
         "for loop collection must be a List value in `EXPR-1`", collection.source_ref);
  return std::nullopt;
}

}  // namespace jelvi
