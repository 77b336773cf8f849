// Call statements and their arguments, and parallel calls, which reuse them.

#include <map>
#include <unordered_set>
#include <utility>

#include "ast_to_air/flow_graph/block_lowering.h"
#include "ast_to_air/flow_graph/expression_typing.h"
#include "ast_to_air/flow_graph/message_text.h"
#include "ast_to_air/flow_graph/statement_lowering.h"

namespace jelvi {

namespace {

// Maps the kind of a declaration to the kind of flow node its call becomes. Any kind not listed
// yields nullopt, and lower_call then reports the target as not callable.
std::optional<AirFlowNodeKind> call_node_kind(DeclarationKind kind) {
  switch (kind) {
    case DeclarationKind::Function:
      return AirFlowNodeKind::CallFunction;
    case DeclarationKind::Tool:
      return AirFlowNodeKind::CallTool;
    case DeclarationKind::Skill:
      return AirFlowNodeKind::CallSkill;
    case DeclarationKind::Strategy:
      return AirFlowNodeKind::CallStrategy;
    case DeclarationKind::Agent:
      return AirFlowNodeKind::CallAgent;
    default:
      return std::nullopt;  // constants, memories, types and triggers are not callable
  }
}

// A call passes something to its target or takes something back.
bool is_enriched(const CallView& call) { return !call.arguments.empty() || call.into.has_value(); }

// Looks up the memory accesses recorded for this tool. Each (memory, access) pair missing from the
// owner's memory scopes gets one report. A tool with no recorded accesses passes silently. The
// call is never refused from here.
void check_tool_memory_scopes(FlowGraphBuilder& builder, const DeclarationEntry& tool,
                              const SourceRef& source_ref) {
  auto accesses = builder.tool_memory_accesses().find(tool.id);
  if (accesses == builder.tool_memory_accesses().end()) return;
  for (const AirMemoryAccess& access : accesses->second) {
    // Scopes must match exactly: a write scope does not cover a read access.
    if (builder.owner_memory_scopes.count({access.memory_ref, access.access}) != 0) continue;
    report(builder, DiagnosticCode::OwnerMemoryScopeMissing,
           fill_message("`{}` cannot access `{}` with `{}` without an explicit memory scope",
                        {builder.owner_ref, access.memory_ref, access.access}),
           source_ref);
  }
}

// Reports why `target` cannot be called here, if it cannot; tool scope reports do not refuse.
bool admits_call(FlowGraphBuilder& builder, const CallView& call, const DeclarationEntry& target) {
  // Tools are always admitted after their scope check. A strategy must declare output_type. An
  // agent is refused when the call uses `with` or `into` but the agent has no output_type. It is
  // also refused when its interface is resolved but no callable_by rule names the owner. Every
  // other callable kind is admitted.
  switch (target.kind) {
    case DeclarationKind::Tool:
      check_tool_memory_scopes(builder, target, call.source_ref);
      return true;
    case DeclarationKind::Strategy:
      if (target.output_type) return true;
      report(builder, DiagnosticCode::StrategyInterfaceRequired,
             "a called strategy must declare an explicit takes/gives interface with gives",
             call.source_ref);
      return false;
    case DeclarationKind::Agent:
      // For example, `into` on an agent that has no output_type is refused here, before the
      // callable_by rule is checked, so only one report is made.
      if (is_enriched(call) && !target.output_type) {
        report(builder, DiagnosticCode::EnrichedAgentCallBlocked,
               "calls to an `agent` with `with` or `into` require an explicit, resolved `takes` / "
               "`gives` interface",
               call.source_ref);
        return false;
      }
      if (target.interface_resolved && !has_callable_by_rule(builder, target.id)) {
        report(builder, DiagnosticCode::AgentCallerNotAllowed,
               fill_message("`{}` cannot call agent `{}` without a matching `callable_by` rule",
                            {builder.owner_ref, target.id}),
               call.source_ref);
        return false;
      }
      return true;
    default:
      return true;
  }
}

// A resolved agent or strategy interface lowers its arguments even for a bare call, so that each
// required parameter without a value is reported. For example, a resolved strategy with one
// parameter, called with no `with`, yields MissingExplicitCallArgument. Other targets lower
// arguments only when the call passes or takes something.
bool lowers_arguments(const CallView& call, const DeclarationEntry& target) {
  const bool interface_target =
      target.kind == DeclarationKind::Agent || target.kind == DeclarationKind::Strategy;
  if (interface_target && target.interface_resolved) {
    return is_enriched(call) || !target.parameters.empty();
  }
  return is_enriched(call);
}

void report_duplicate_argument(FlowGraphBuilder& builder, const CallArgument& argument) {
  report(builder, DiagnosticCode::DuplicateCallArgument,
         fill_message("call argument `{}` is provided more than once", {argument.name}),
         argument.source_ref);
}

// Matches the arguments against the target's parameters; the result follows the parameter order.
std::vector<std::string> lower_arguments_by_signature(FlowGraphBuilder& builder,
                                                      const CallView& call,
                                                      const DeclarationEntry& target) {
  std::unordered_set<std::string> parameter_names;
  for (const auto& parameter : target.parameters) parameter_names.insert(parameter.first);
  // Holds each accepted name and its argument. Output order comes from target.parameters, not from
  // the order of this map.
  std::map<std::string, const CallArgument*> seen;
  for (const CallArgument& argument : call.arguments) {
    if (parameter_names.count(argument.name) == 0) {
      report(builder, DiagnosticCode::UnknownCallArgument,
             fill_message("call argument `{}` does not match the signature of `{}`",
                          {argument.name, call.target}),
             argument.source_ref);
      continue;
    }
    // try_emplace keeps the first pointer, so the overwrite below is what makes the last value
    // win. For `a=1, a=2`, one duplicate report is made and only `2` is lowered.
    auto [entry, inserted] = seen.try_emplace(argument.name, &argument);
    if (!inserted) {
      entry->second = &argument;  // the last value wins
      report_duplicate_argument(builder, argument);
    }
  }
  std::vector<std::string> value_refs;
  // Walks the parameters in declaration order. A missing parameter is reported and skipped, so the
  // result is then shorter than the parameter list and later values move up one position.
  for (const auto& [name, type_ref] : target.parameters) {
    auto argument = seen.find(name);
    if (argument == seen.end()) {
      report(builder, DiagnosticCode::MissingExplicitCallArgument,
             fill_message("call to `{}` requires explicit argument `{}`", {call.target, name}),
             call.source_ref);
      continue;
    }
    // Each value is checked against its parameter's type. Arguments with unknown names were
    // skipped above and are never lowered, so their expressions raise no reports of their own.
    value_refs.push_back(lower_expression_expecting(builder, argument->second->value, type_ref,
                                                    ValueContext::CallArgument)
                             .value_ref);
  }
  return value_refs;
}

// Without a known signature the arguments are kept in source order; a repeated name is dropped.
std::vector<std::string> lower_arguments_in_order(FlowGraphBuilder& builder, const CallView& call) {
  // Unlike the signature path, the first occurrence of a name is kept and later ones are dropped.
  // Values are lowered with no expected type.
  std::unordered_set<std::string> names;
  std::vector<std::string> value_refs;
  for (const CallArgument& argument : call.arguments) {
    if (!names.insert(argument.name).second) {
      report_duplicate_argument(builder, argument);
      continue;
    }
    value_refs.push_back(lower_expression_expecting(builder, argument.value, std::nullopt,
                                                    ValueContext::CallArgument)
                             .value_ref);
  }
  return value_refs;
}

}  // namespace

// Scans the agent's rules for one whose caller_ref equals the current owner. An agent with no
// rules at all yields false.
bool has_callable_by_rule(const FlowGraphBuilder& builder, const std::string& agent_id) {
  auto rules = builder.callable_by_rules().find(agent_id);
  if (rules == builder.callable_by_rules().end()) return false;
  for (const AirCallableBy& rule : rules->second) {
    if (rule.caller_ref == builder.owner_ref) return true;
  }
  return false;
}

// Chooses the path on interface_resolved alone, whatever the target's kind.
std::vector<std::string> lower_call_arguments(FlowGraphBuilder& builder, const CallView& call,
                                              const DeclarationEntry& target) {
  if (target.interface_resolved) return lower_arguments_by_signature(builder, call, target);
  return lower_arguments_in_order(builder, call);
}

// A refusal at any step returns an empty fragment and pushes no node. On success, exactly one node
// is appended to builder.nodes, which lower_parallel_statement relies on to find and rewrite it.
FlowFragment lower_call(FlowGraphBuilder& builder, const CallView& call) {
  // The number is spent even when the call is refused.
  SharedText node_id = take_node_id(builder);
  auto symbol = builder.symbols().find(call.target);
  if (symbol == builder.symbols().end()) {
    report(builder, DiagnosticCode::UnknownReference,
           fill_message("unknown call target `{}`", {call.target}), call.source_ref);
    return {};
  }
  const DeclarationEntry& target = symbol->second;
  std::optional<AirFlowNodeKind> kind = call_node_kind(target.kind);
  if (!kind) {
    report(builder, DiagnosticCode::UnknownReference,
           fill_message("`{}` is not callable in Jelvi V1", {call.target}), call.source_ref);
    return {};
  }
  if (!admits_call(builder, call, target)) return {};

  std::vector<std::string> arguments;
  // Arguments are lowered before the `into` name is declared.
  if (lowers_arguments(call, target)) arguments = lower_call_arguments(builder, call, target);
  std::optional<std::string> result_binding;
  if (call.into) {
    // The binding takes the target's output_type, which may be absent for targets that declare
    // none.
    result_binding =
        declare_binding(builder, call.into->text, call.into->source_ref, target.output_type,
                        DiagnosticCode::DuplicateResultBinding, "result binding");
  }
  SharedText trace = add_trace_point(builder, AirTraceAnchorKind::Call, node_id, call.source_ref);
  // Only the first call lowered by this builder is recorded, including a call made inside a
  // parallel statement.
  if (!builder.first_call_node_id) builder.first_call_node_id = node_id;

  AirFlowNode node = make_flow_node(node_id, *kind, std::move(trace), call.source_ref);
  node.target_ref = target.id;
  node.arguments = std::move(arguments);
  node.result_binding = std::move(result_binding);
  builder.nodes.push_back(std::move(node));
  return single_node_fragment(node_id);
}

FlowFragment lower_call_statement(FlowGraphBuilder& builder, const CallStatement& statement) {
  // Adapts a statement to the view that lower_call and its helpers share.
  return lower_call(builder, CallView{statement.target, statement.arguments, statement.into,
                                      statement.source_ref});
}

FlowFragment lower_parallel_statement(FlowGraphBuilder& builder,
                                      const ParallelStatement& statement) {
  // Any callable with an output_type is accepted here. A missing symbol or output type is reported
  // under the strategy-interface code whatever the target's kind.
  auto symbol = builder.symbols().find(statement.target);
  if (symbol == builder.symbols().end() || !symbol->second.output_type) {
    report(builder, DiagnosticCode::StrategyInterfaceRequired,
           "parallel requires a callable with an explicit gives interface", statement.source_ref);
    return {};
  }
  // The collected results are typed as the list prefix plus this element type.
  const std::string result_element_type = *symbol->second.output_type;
  std::optional<LoopCollection> collection = lower_loop_collection(builder, statement.collection);
  if (!collection) return {};

  // The item is visible while the call's arguments are lowered, and only then.
  LocalScope::Mark mark = builder.scope.mark();
  std::optional<std::string> item =
      declare_binding(builder, statement.item, statement.source_ref, collection->element_type,
                      DiagnosticCode::DuplicateResultBinding, "parallel item");
  // The inner call never binds a result. The parallel statement's own `into` binds the list after
  // the call.
  const std::optional<SpannedText> no_into;
  CallView call{statement.target, statement.arguments, no_into, statement.source_ref};
  if (statement.arguments.empty()) {
    lower_call_arguments(builder, call, symbol->second);  // for its reports only
  }
  // A node added beyond this count can only be the one lower_call pushed, which shows the call was
  // admitted.
  const std::size_t node_count = builder.nodes.size();
  FlowFragment fragment = lower_call(builder, call);
  // The item leaves scope here, so the result binding below is declared in the enclosing scope.
  builder.scope.restore(mark);

  // The results are declared even when the call was refused.
  std::optional<std::string> result_binding =
      declare_binding(builder, statement.into.text, statement.into.source_ref,
                      std::string(kListPrefix) + result_element_type,
                      DiagnosticCode::DuplicateResultBinding, "result binding");
  // Turns the plain call node into a ParallelCall. It sets the collection, the item reference and
  // the limits, and replaces the node's empty result binding with the list binding.
  if (builder.nodes.size() > node_count) {
    AirFlowNode& node = builder.nodes.back();
    node.kind = AirFlowNodeKind::ParallelCall;
    node.collection_ref = collection->value_ref;
    // No item binding is set when declaring the item failed.
    if (item) node.item_binding = "value:" + *item;
    node.max_concurrency = statement.max_concurrency;
    node.max_items = statement.max_items;
    node.result_binding = std::move(result_binding);
  }
  return fragment;
}

}  // namespace jelvi
