#include "project_air/dependency_closure.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <variant>

#include "air/air_enums.h"
#include "ast_to_air/module/function_purity.h"
#include "project_air/backticked.h"
#include "project_air/closure_steps.h"
#include "project_air/definition_key.h"
#include "project_air/definition_lists.h"
#include "project_air/graph_reference_checks.h"

namespace jelvi {
namespace {

constexpr std::string_view kToolOperationApproval = "tool_operation_approval";

using LocatedRecord = std::variant<const AirType *, const AirMemory *, const AirConstant *, const AirFunction *,
                                   const AirTool *, const AirSkill *, const AirAgent *, const AirStrategy *>;

// One definition being resolved, or the root list of steps that started the run.
struct Resolution {
  bool is_root = false;
  std::string_view module_name{};  // the owning module
  LocatedRecord record{};
  std::vector<ClosureStep> steps{};
  std::size_t next_step = 0;
  bool awaits_graph = false;               // skills, functions and strategies, until the graph is found
  const AirFlowGraph *graph = nullptr;  // the located graph
};

void follow_type(std::vector<ClosureStep> &steps, std::string_view type_ref, const SourceRef &span) {
  if (auto key = declared_type_key(type_ref)) follow(steps, *key, span);
}

void follow_signature(std::vector<ClosureStep> &steps, const AirSignature &signature,
                      const SourceRef &owner_span) {
  if (signature.output_type) follow_type(steps, *signature.output_type, owner_span);
  for (const AirParameter &input : signature.inputs) follow_type(steps, input.type_ref, input.source_ref);
}

void follow_uses_and_scopes(std::vector<ClosureStep> &steps, const std::vector<AirUseRef> &uses,
                            const std::vector<AirMemoryScope> &scopes) {
  for (const AirUseRef &use : uses) follow(steps, use.target_ref, use.source_ref);
  for (const AirMemoryScope &scope : scopes) follow(steps, scope.memory_ref, scope.source_ref);
}

// What each kind depends on, in the order the dependencies are followed.
void dependency_steps(const AirType &type, std::vector<ClosureStep> &steps) {
  for (const AirTypeField &field : type.fields) follow_type(steps, field.type_ref, field.source_ref);
}
void dependency_steps(const AirMemory &, std::vector<ClosureStep> &) {}
void dependency_steps(const AirConstant &constant, std::vector<ClosureStep> &steps) {
  follow_type(steps, constant.type_ref, constant.source_ref);
}
void dependency_steps(const AirFunction &function, std::vector<ClosureStep> &steps) {
  follow_signature(steps, function.signature, function.source_ref);
}
void dependency_steps(const AirTool &tool, std::vector<ClosureStep> &steps) {
  follow_signature(steps, tool.signature, tool.source_ref);
  for (const AirMemoryAccess &access : tool.memory_accesses) follow(steps, access.memory_ref, access.source_ref);
}
void dependency_steps(const AirSkill &skill, std::vector<ClosureStep> &steps) {
  follow_signature(steps, skill.signature, skill.source_ref);
  follow_uses_and_scopes(steps, skill.use_refs, skill.memory_scopes);
}
void dependency_steps(const AirAgent &agent, std::vector<ClosureStep> &steps) {
  follow_uses_and_scopes(steps, agent.use_refs, agent.memory_scopes);
  if (agent.signature) follow_signature(steps, *agent.signature, agent.source_ref);
}
void dependency_steps(const AirStrategy &strategy, std::vector<ClosureStep> &steps) {
  if (strategy.signature) follow_signature(steps, *strategy.signature, strategy.source_ref);
  follow_uses_and_scopes(steps, strategy.use_refs, strategy.memory_scopes);
}

// The graph that comes with a definition: the body of a function, the flow of a skill or strategy.
const std::string *graph_ref_of(const AirFunction &function) { return &function.body_graph_ref; }
const std::string *graph_ref_of(const AirSkill &skill) { return &skill.flow_graph_ref; }
const std::string *graph_ref_of(const AirStrategy &strategy) { return &strategy.flow_graph_ref; }
const std::string *graph_ref_of(const auto &) { return nullptr; }

// A function pulled in from another module may only compute: every node that reaches outside
// (tools, skills, agents, people) is reported.
void check_function_purity(ProjectAssembly &state, const AirFunction &function, const AirFlowGraph &graph) {
  for (const AirFlowNode &node : graph.nodes) {
    if (is_pure_node_kind(node.kind)) continue;
    state.diagnostics.push_back(new_diagnostic(
        DiagnosticCode::ImportFunctionNotPure,
        "imported function " + backticked(function.id) + " is not pure enough for IM-1 because its graph contains " +
            backticked(air_enum_name(node.kind)),
        node.source_ref));
  }
}

// Every caller that an agent's callable_by names must exist somewhere in the project's modules.
void check_callable_by_callers(ProjectAssembly &state, const AirAgent &agent) {
  for (const AirCallableBy &rule : agent.callable_by) {
    const std::optional<std::string_view> kind = definition_key_kind(rule.caller_ref);
    if (kind && state.index.holds_definition(*kind, rule.caller_ref)) continue;
    state.diagnostics.push_back(new_diagnostic(
        DiagnosticCode::ImportDeclarationNotFound,
        "agent " + backticked(agent.id) + " declares callable_by caller " + backticked(rule.caller_ref) +
            " that is not present in the assembled project",
        rule.source_ref));
  }
}

// Opens the resolution of `key`, or settles it at once: already present, a cycle, a kind that is
// never resolved, or a key that no module holds.
std::optional<Resolution> begin_resolution(ProjectAssembly &state, std::string_view key, const SourceRef &span) {
  if (state.done.contains(key)) return std::nullopt;
  if (state.in_progress_keys.contains(key)) {
    state.diagnostics.push_back(new_diagnostic(DiagnosticCode::ImportCycleDetected,
                                               "definition dependency cycle detected at " + backticked(key), span));
    return std::nullopt;
  }
  const std::optional<std::string_view> kind = definition_key_kind(key);
  const std::optional<std::size_t> position = kind ? key_kind_position(*kind) : std::nullopt;
  if (!position) return std::nullopt;

  std::optional<Resolution> resolution;
  std::string_view found_id;  // the key's text where the definition lies
  std::size_t at = 0;
  for_each_importable_kind([&]<typename Record>(std::type_identity<Record>) {
    if (at++ != *position) return;
    const auto located = state.index.find<Record>(key);
    if (!located) return;
    found_id = located->record->id;
    resolution.emplace();
    resolution->module_name = located->module_name;
    resolution->record = located->record;
    dependency_steps(*located->record, resolution->steps);
    resolution->awaits_graph = graph_ref_of(*located->record) != nullptr;
  });
  if (!resolution) {
    report_unresolved_dependency(state, key, span);
    return std::nullopt;
  }
  state.in_progress.push_back(found_id);
  state.in_progress_keys.insert(found_id);
  return resolution;
}

void end_resolution(ProjectAssembly &state) {
  state.in_progress_keys.erase(state.in_progress.back());
  state.in_progress.pop_back();
}

// Finds the graph of a skill, function or strategy in its module and queues the graph's
// references. False when the module has no such graph.
bool attach_graph(ProjectAssembly &state, Resolution &resolution) {
  return std::visit(
      [&](const auto *record) {
        const std::string &graph_ref = *graph_ref_of(*record);
        const AirFlowGraph *graph = state.index.module_graph(resolution.module_name, graph_ref);
        if (graph == nullptr) {
          report_unresolved_dependency(state, graph_ref, record->source_ref);
          return false;
        }
        if constexpr (std::is_same_v<decltype(record), const AirFunction *>) {
          check_function_purity(state, *record, *graph);
        }
        resolution.graph = graph;
        append_graph_reference_steps(*graph, resolution.steps);
        return true;
      },
      resolution.record);
}

// The definition's dependencies are in: the definition joins the project with its graph, and its
// module's imports that now have their target follow.
void finish_resolution(ProjectAssembly &state, const Resolution &resolution) {
  std::visit(
      [&]<typename Record>(const Record *record) {
        if constexpr (std::is_same_v<Record, AirAgent>) check_callable_by_callers(state, *record);
        if (mark_definition_done(state, record->id)) {
          if constexpr (std::is_same_v<Record, AirTool>) {
            std::vector<std::string> &features = state.project.required_features;
            if (record->approval_policy &&
                std::find(features.begin(), features.end(), kToolOperationApproval) == features.end()) {
              features.emplace_back(kToolOperationApproval);
            }
          }
          added_definitions<Record>(state).push_back(record);
        }
      },
      resolution.record);
  if (resolution.graph != nullptr) add_flow_graph(state, *resolution.graph);
  copy_module_imports(state, resolution.module_name);
}

}  // namespace

void run_closure_steps(ProjectAssembly &state, std::vector<ClosureStep> steps) {
  std::vector<Resolution> stack;
  stack.push_back(Resolution{.is_root = true, .steps = std::move(steps)});
  while (!stack.empty()) {
    Resolution &top = stack.back();
    if (top.next_step < top.steps.size()) {
      const ClosureStep step = top.steps[top.next_step++];
      switch (step.action) {
        case ClosureStep::Action::Resolve:
          if (auto opened = begin_resolution(state, step.text, *step.span)) stack.push_back(std::move(*opened));
          break;
        case ClosureStep::Action::CheckToolMemory:
          check_tool_memory_access(state, step.caller, step.text, *step.span);
          break;
        case ClosureStep::Action::CheckAgentCaller:
          check_agent_caller(state, step.caller, step.text, *step.span);
          break;
      }
      continue;
    }
    if (top.is_root) {
      stack.pop_back();
      continue;
    }
    if (top.awaits_graph) {
      top.awaits_graph = false;
      if (attach_graph(state, top)) continue;
      // Without its graph the definition stays out of the project; what it pulled in stays.
      end_resolution(state);
      stack.pop_back();
      continue;
    }
    finish_resolution(state, top);
    end_resolution(state);
    stack.pop_back();
  }
}

void resolve_definition(ProjectAssembly &state, std::string_view key, const SourceRef &span) {
  // The run may grow the project document, so the caller's texts are not relied on.
  const std::string own_key(key);
  const SourceRef own_span = span;
  run_closure_steps(state, {ClosureStep{.action = ClosureStep::Action::Resolve, .text = own_key, .span = &own_span}});
}

void resolve_if_definition_key(ProjectAssembly &state, std::string_view text, const SourceRef &span) {
  if (is_resolvable_definition_key(text)) resolve_definition(state, text, span);
}

void report_unresolved_dependency(ProjectAssembly &state, std::string_view text, const SourceRef &span) {
  state.diagnostics.push_back(new_diagnostic(DiagnosticCode::ImportDeclarationNotFound,
                                             "project AIR assembly cannot resolve dependency " + backticked(text), span));
}

void add_flow_graph(ProjectAssembly &state, const AirFlowGraph &graph) {
  add_project_graph(state, graph);
  for (const AirTracePoint *point : state.index.trace_points_of(graph.id.text())) {
    if (state.trace_point_ids.insert(point->id.text())) state.trace_points.push_back(point);
  }
}

void copy_module_imports(ProjectAssembly &state, std::string_view module_name) {
  // Most definitions finish with none of their module's imports ready; the module is looked up in
  // the ordered map only when one is.
  std::vector<std::size_t> *ready = state.ready_imports.find(module_name);
  if (ready == nullptr || ready->empty()) return;
  auto module = state.modules.find(module_name);
  if (module == state.modules.end()) return;
  // Only imports whose target entered `done` can qualify; each is looked at once, in list order,
  // since `imported_targets` only grows.
  std::sort(ready->begin(), ready->end());
  for (std::size_t position : *ready) {
    const AirImport &import = module->second->imports[position];
    add_project_import(state, import);
  }
  ready->clear();
}

}  // namespace jelvi
