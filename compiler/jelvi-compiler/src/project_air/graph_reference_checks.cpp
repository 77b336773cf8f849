/*
 * Turns a flow graph's references into closure steps and checks the rules between callers and what
 * they call. `append_graph_reference_steps` walks nodes, then expressions, and queues resolve and
 * check steps. `run_closure_steps` then carries those steps out, calling the tool-memory and
 * agent-caller checks defined here. The steps hold views and span pointers into the graph, so the
 * graph must outlive the run; that is why `resolve_graph_references` copies it first.
 * `walk_called_graphs` follows the graphs a caller reaches and checks tool memory access along the
 * way.
 */
#include "project_air/graph_reference_checks.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "project_air/backticked.h"
#include "project_air/closure_steps.h"
#include "project_air/definition_key.h"
#include "project_air/dependency_closure.h"

namespace jelvi {
namespace {

// Arguments, conditions and value texts may be value references or literals, so only texts that
// start with an importable kind word are followed.
void follow_if_key(std::vector<ClosureStep> &steps, std::string_view text, const SourceRef &span) {
  if (is_resolvable_definition_key(text)) follow(steps, text, span);
}

// The queued step keeps `caller` and `target` as views and `span` as a pointer, all pointing into
// the graph rather than copied.
void check(std::vector<ClosureStep> &steps, ClosureStep::Action action, std::string_view caller,
           std::string_view target, const SourceRef &span) {
  steps.push_back(ClosureStep{.action = action, .text = target, .caller = caller, .span = &span});
}

}  // namespace

void append_graph_reference_steps(const AirFlowGraph &graph, std::vector<ClosureStep> &steps) {
  // Every check step names the graph's owner as the caller, so callable_by and memory-scope rules
  // are judged against the definition that owns this flow.
  const std::string_view owner = graph.owner_ref;
  for (const AirFlowNode &node : graph.nodes) {
    const SourceRef &span = node.source_ref;
    if (node.target_ref) {
      const std::string_view target = *node.target_ref;
      // A parallel call is checked according to its target's kind word, while a plain tool or
      // agent call is checked according to its node kind.
      const bool parallel = node.kind == AirFlowNodeKind::ParallelCall;
      if (node.kind == AirFlowNodeKind::CallTool || (parallel && target.starts_with("tool:"))) {
        // Checks are queued ahead of the target's resolve step, so they run before the target is
        // pulled in.
        check(steps, ClosureStep::Action::CheckToolMemory, owner, target, span);
      }
      if (node.kind == AirFlowNodeKind::CallAgent || (parallel && target.starts_with("agent:"))) {
        check(steps, ClosureStep::Action::CheckAgentCaller, owner, target, span);
      }
      follow(steps, target, span);
    }
    if (node.collection_ref) follow_if_key(steps, *node.collection_ref, span);
    for (const std::string &argument : node.arguments) follow_if_key(steps, argument, span);
    if (node.condition_ref) follow_if_key(steps, *node.condition_ref, span);
  }
  for (const AirExpression &expression : graph.expressions) {
    const SourceRef &span = expression.source_ref;
    if (expression.value_ref) follow_if_key(steps, *expression.value_ref, span);
    if (expression.type_ref) {
      // Wrappers are looked through, and a builtin type gives no key, so it adds no step.
      if (auto key = declared_type_key(*expression.type_ref)) follow(steps, *key, span);
    }
    for (const std::string &operand : expression.operands) follow_if_key(steps, operand, span);
    for (const AirRecordField &field : expression.record_fields) follow_if_key(steps, field.value_ref, span);
  }
}

void resolve_graph_references(ProjectAssembly &state, const AirFlowGraph &graph) {
  // The graph may be one of the project document's own, which the closure grows: work on a copy.
  const AirFlowGraph own_graph = graph;
  std::vector<ClosureStep> steps;
  append_graph_reference_steps(own_graph, steps);
  run_closure_steps(state, std::move(steps));
}

void check_agent_caller(ProjectAssembly &state, std::string_view caller, std::string_view agent_key,
                        const SourceRef &span) {
  const auto agent = find_agent_in_modules(state.index, agent_key);
  // An agent that no module holds is reported by the resolution of the call's target.
  if (!agent) return;
  const std::vector<AirCallableBy> &rules = agent->record->callable_by;
  // A rule matches only when its caller text equals the owner's key byte for byte, so an agent
  // with no callable_by rules refuses every caller.
  const bool allowed =
      std::any_of(rules.begin(), rules.end(), [&](const AirCallableBy &rule) { return rule.caller_ref == caller; });
  if (allowed) return;
  state.diagnostics.push_back(new_diagnostic(
      DiagnosticCode::AgentCallerNotAllowed,
      backticked(caller) + " cannot call agent " + backticked(agent_key) + " without a matching `callable_by` rule", span));
}

void check_tool_memory_access(ProjectAssembly &state, std::string_view caller, std::string_view tool_key,
                              const SourceRef &span) {
  const auto tool = find_tool_in_modules(state.index, tool_key);
  if (!tool) return;
  // A caller with no recorded scopes covers nothing, so every access the tool declares is
  // reported.
  const std::vector<AirMemoryScope> *scopes = state.index.memory_scopes_of(caller);
  for (const AirMemoryAccess &access : tool->record->memory_accesses) {
    const bool covered = scopes != nullptr && std::any_of(scopes->begin(), scopes->end(), [&](const AirMemoryScope &scope) {
                           // A scope covers an access only when both the memory and the access
                           // match; a scope on the same memory with a different access does not
                           // cover it.
                           return scope.memory_ref == access.memory_ref && scope.access == access.access;
                         });
    if (covered) continue;
    state.diagnostics.push_back(new_diagnostic(DiagnosticCode::OwnerMemoryScopeMissing,
                                               backticked(caller) + " cannot access " + backticked(access.memory_ref) +
                                                   " with " + backticked(access.access) +
                                                   " without an explicit memory scope",
                                               span));
  }
}

void walk_called_graphs(ProjectAssembly &state, std::string_view caller, std::string_view target,
                        const SourceRef &span, TextSet &visited) {
  // Depth first in node order over an explicit stack: children are pushed in reverse so that the
  // first one is walked, with everything below it, before the second.
  struct Pending {
    std::string_view target;
    const SourceRef *span;
  };
  // Pending entries hold views, so the first target is given its own text for the length of the
  // walk.
  const std::string own_target(target);
  std::vector<Pending> pending{{own_target, &span}};
  std::vector<Pending> children;
  while (!pending.empty()) {
    const Pending next = pending.back();
    pending.pop_back();
    // `visited` belongs to the caller, so a target seen in an earlier walk is skipped too, and a
    // cycle among graphs stops here.
    if (!visited.emplace(next.target).second) continue;
    // An agent's reach is walked from that agent's own uses.
    if (next.target.starts_with("agent:")) continue;
    if (next.target.starts_with("tool:")) {
      check_tool_memory_access(state, caller, next.target, *next.span);
      continue;
    }
    const std::vector<std::size_t> *owned = state.graphs_by_owner.find(next.target);
    // A target that owns no graph ends the path.
    if (owned == nullptr) continue;
    children.clear();
    for (std::size_t position : *owned) {
      for (const AirFlowNode &node : state.graphs[position]->nodes) {
        if (node.target_ref) children.push_back(Pending{*node.target_ref, &node.source_ref});
      }
    }
    // If a graph's nodes call A and then B, B is pushed first, so A is popped and walked fully
    // before B.
    pending.insert(pending.end(), children.rbegin(), children.rend());
  }
}

}  // namespace jelvi
