// Local bindings, the `bind` statement and the `give` statement.

#include <utility>

#include "ast_to_air/flow_graph/block_lowering.h"
#include "ast_to_air/flow_graph/expression_typing.h"
#include "ast_to_air/flow_graph/graph_type_ref.h"
#include "ast_to_air/flow_graph/message_text.h"
#include "ast_to_air/flow_graph/statement_lowering.h"

namespace jelvi {

// Adds `name` to the local scope with its type and returns the name. A name the scope already
// reports as visible is reported with the caller's code and label and gives nothing; the earlier
// binding stays in place.
std::optional<std::string> declare_binding(FlowGraphBuilder& builder, const std::string& name,
                                           const SourceRef& source_ref,
                                           std::optional<std::string> type_ref, DiagnosticCode code,
                                           std::string_view label) {
  if (builder.scope.is_visible(name)) {
    report(builder, code, fill_message("{} `{}` is already visible in this scope", {label, name}),
           source_ref);
    return std::nullopt;
  }
  builder.scope.bind(name, std::move(type_ref));
  return name;
}

FlowFragment lower_bind_statement(FlowGraphBuilder& builder, const std::string& name,
                                  std::string type_ref, std::string value_ref,
                                  const SourceRef& source_ref) {
  // The node id is taken before declaring the name, so a duplicate still produces a Bind node with
  // its argument.
  SharedText node_id = take_node_id(builder);
  std::optional<std::string> declared =
      declare_binding(builder, name, source_ref, std::move(type_ref),
                      DiagnosticCode::DuplicateLocalBinding, "local binding");
  SharedText trace = add_trace_point(builder, AirTraceAnchorKind::Binding, node_id, source_ref);
  AirFlowNode node = make_flow_node(node_id, AirFlowNodeKind::Bind, std::move(trace), source_ref);
  node.arguments.push_back(std::move(value_ref));
  // Holds nothing after a duplicate, so the node then binds no name.
  node.result_binding = std::move(declared);
  builder.nodes.push_back(std::move(node));
  return single_node_fragment(node_id);
}

FlowFragment lower_bind(FlowGraphBuilder& builder, const BindStatement& statement) {
  // The declared type is resolved first so that the value can be lowered and checked against it.
  std::string type =
      resolve_graph_type_ref(builder, statement.type.text, statement.type.source_ref);
  // The bound name takes the declared type, never the value's inferred one.
  LoweredValue value =
      lower_expression_expecting(builder, statement.value, type, ValueContext::Bind);
  return lower_bind_statement(builder, statement.name, std::move(type), std::move(value.value_ref),
                              statement.source_ref);
}

namespace {

// The value text of a give whose value is a bare symbol: only a module constant is a value.
std::string lower_given_symbol(FlowGraphBuilder& builder, const Expression& value) {
  // A `define` is the only symbol accepted as a give value. Its output type is checked against the
  // graph's declared output, and its DefinitionKey id becomes the value text.
  const std::string& name = value.as<SymbolIdentifierExpression>().text;
  auto symbol = builder.symbols().find(name);
  if (symbol != builder.symbols().end() && symbol->second.kind == DeclarationKind::Define) {
    check_expected_type(builder, symbol->second.output_type, builder.declared_output_type,
                        ValueContext::Give, value.source_ref);
    return symbol->second.id;
  }
  // A type name gets a hint to construct a record instead. Any other symbol, known or not, gets
  // the general message.
  if (symbol != builder.symbols().end() && symbol->second.kind == DeclarationKind::Type) {
    report(builder, DiagnosticCode::InvalidGiveValue,
           fill_message("`{}` is a type, not a value; construct a `record {}` or return a bound "
                        "value",
                        {name, name}),
           value.source_ref);
  } else {
    report(builder, DiagnosticCode::InvalidGiveValue,
           fill_message("give symbol `{}` must reference a module constant; a type is not a value",
                        {name}),
           value.source_ref);
  }
  // A placeholder reference is still returned, so the give node keeps one argument after the
  // report.
  return "unresolved:symbol:" + name;
}

std::string lower_given_value(FlowGraphBuilder& builder, const Expression& value) {
  // A bare local name is handled here rather than through lower_expression_expecting. It must
  // already be visible in scope, and its scope type is what gets checked against the declared
  // output.
  if (value.is<ValueIdentifierExpression>()) {
    const std::string& name = value.as<ValueIdentifierExpression>().text;
    if (!builder.scope.is_visible(name)) {
      report(builder, DiagnosticCode::InvalidGiveValue,
             fill_message("give value `{}` is not explicit in the local graph scope", {name}),
             value.source_ref);
      return "unresolved:value:" + name;
    }
    check_expected_type(builder, builder.scope.type_of(name), builder.declared_output_type,
                        ValueContext::Give, value.source_ref);
    return "value:" + name;
  }
  // Any other expression is lowered with the declared output as its expected type.
  if (value.is<SymbolIdentifierExpression>()) return lower_given_symbol(builder, value);
  return lower_expression_expecting(builder, value, builder.declared_output_type,
                                    ValueContext::Give)
      .value_ref;
}

}  // namespace

// A `give` ends its path. The fragment has an entry but no exits and carries Terminator::Give, so
// lower_block reports every later statement in the list as unreachable.
FlowFragment lower_give_statement(FlowGraphBuilder& builder, const GiveStatement& statement) {
  SharedText node_id = take_node_id(builder);
  std::optional<std::string> value_ref;
  if (statement.value) {
    value_ref = lower_given_value(builder, *statement.value);
  } else if (builder.declared_output_type) {
    report(builder, DiagnosticCode::MissingGiveValue,
           "`give` requires an explicit value when the graph declares an output",
           statement.source_ref);
  }
  SharedText trace =
      add_trace_point(builder, AirTraceAnchorKind::Completion, node_id, statement.source_ref);
  AirFlowNode node =
      make_flow_node(node_id, AirFlowNodeKind::Give, std::move(trace), statement.source_ref);
  // The argument is absent only for a bare `give`.
  if (value_ref) node.arguments.push_back(std::move(*value_ref));
  builder.nodes.push_back(std::move(node));
  return {{}, std::move(node_id), Terminator::Give};
}

}  // namespace jelvi
