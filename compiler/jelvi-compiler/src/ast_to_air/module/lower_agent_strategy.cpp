// Agents (no body: what they may use, who may select them, which memories they touch) and
// strategies (an optional interface and a body).

#include <algorithm>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ast_to_air/declarations/declaration_table.h"
#include "ast_to_air/declarations/module_records.h"
#include "ast_to_air/declarations/signatures.h"
#include "ast_to_air/module/module_lowering.h"

namespace jelvi {

namespace {

// An agent that states its callers may be selected only by them. The table holds a list for every
// agent, so an empty one is an agent without `callable_by` rules, which anyone may select.
void check_agent_caller(ModuleLowering &lowering, const AirAgent &agent,
                        const std::string &use_key) {
  const auto &rules = lowering.table.callable_by_rules;
  auto found = rules.find(use_key);
  // No list, or an empty one, means the target has no callable_by rules and this agent may select
  // it.
  if (found == rules.end() || found->second.empty()) return;
  // Allowed when any rule names this agent as caller: with rules only for agent A, agent B
  // selecting the target is reported.
  bool allowed =
      std::any_of(found->second.begin(), found->second.end(),
                  [&](const AirCallableBy &rule) { return rule.caller_ref == agent.id; });
  if (allowed) return;
  lowering.report(DiagnosticCode::AgentCallerNotAllowed,
                  "agent `" + agent.id + "` cannot select `" + use_key +
                      "` without a matching `callable_by` rule",
                  agent.source_ref);
}

using ScopeSet = std::set<std::pair<std::string_view, std::string_view>>;  // (memory_ref, access)

// An agent that selects a tool must hold a scope for every memory access of the tool.
void check_agent_memory_scopes(ModuleLowering &lowering, const AirAgent &agent,
                               const ScopeSet &scopes, const std::string &use_key) {
  const auto &tool_accesses = lowering.table.tool_memory_accesses;
  auto found = tool_accesses.find(use_key);
  if (found == tool_accesses.end()) return;
  for (const AirMemoryAccess &access : found->second) {
    // Each (memory, access) pair of the tool that the agent lacks gives one report; a tool with
    // two accesses of which the agent holds one gives one report.
    if (scopes.count({access.memory_ref, access.access}) != 0) continue;
    lowering.report(DiagnosticCode::OwnerMemoryScopeMissing,
                    "agent `" + agent.id + "` cannot select `" + use_key + "` without scope `" +
                        access.memory_ref + "` `" + access.access + "`",
                    agent.source_ref);
  }
}

}  // namespace

void lower_agent(ModuleLowering &lowering, const AgentDeclaration &declaration) {
  DeclarationTable &table = lowering.table;
  AirAgent agent{.id = lowering.local_key("agent", declaration.name),
                 .name = declaration.name,
                 .description = declaration.description,
                 .responsibility = declaration.responsibility,
                 .source_ref = declaration.source_ref};
  // Unknown uses are reported and dropped here, so the checks below see only resolved ids.
  ResolvedUses uses = resolve_use_refs(table, declaration.uses);
  agent.uses = std::move(uses.keys);
  agent.use_refs = std::move(uses.refs);
  // The rules that target this agent are looked up by its id and copied; with no entry,
  // callable_by keeps its default.
  auto rules = table.callable_by_rules.find(agent.id);
  if (rules != table.callable_by_rules.end()) agent.callable_by = rules->second;
  agent.memory_scopes = lower_memory_scopes(table, declaration.memory_scopes);

  // The set holds string views into agent.memory_scopes, which must stay unchanged until the
  // checks end; the agent is moved only at the end.
  ScopeSet scopes;
  for (const AirMemoryScope &scope : agent.memory_scopes) {
    scopes.emplace(scope.memory_ref, scope.access);
  }
  // Both checks run for every use, so one use can draw both a caller report and scope reports.
  for (const std::string &use_key : agent.uses) {
    check_agent_caller(lowering, agent, use_key);
    check_agent_memory_scopes(lowering, agent, scopes, use_key);
  }

  // A signature needs `gives`; parameters without it are reported and leave no signature, while
  // neither gives no interface and no report.
  if (declaration.output) {
    agent.signature = lower_signature(table, declaration.parameters, declaration.output);
  } else if (!declaration.parameters.empty()) {
    lowering.report(
        DiagnosticCode::MissingAgentInterfaceOutput,
        "agent `" + declaration.name + "` declares an interface with `takes` but no `gives`",
        declaration.source_ref);
  }
  lowering.document.definitions.agents.push_back(std::move(agent));
}

void lower_strategy(ModuleLowering &lowering, const StrategyDeclaration &declaration) {
  DeclarationTable &table = lowering.table;
  std::string id = lowering.local_key("strategy", declaration.name);
  // Without a body the strategy is reported and this function adds no strategy or graph.
  if (!declaration.body) return report_missing_body(lowering, "strategy", declaration.name);
  std::optional<AirSignature> signature =
      lower_signature(table, declaration.parameters, declaration.output);
  std::string graph_id = graph_id_of(id);
  std::vector<AirMemoryScope> scopes = lower_memory_scopes(table, declaration.memory_scopes);
  // The body is lowered before the uses are resolved, so its diagnostics come first in the table.
  LoweredBody body = lower_body_graph(table, id, graph_id, *declaration.body, signature, scopes);
  ResolvedUses uses = resolve_use_refs(table, declaration.uses);

  // The strategy names its graph by graph_id, and the graph itself is added right after.
  lowering.document.definitions.strategies.push_back(
      AirStrategy{.id = id,
                  .name = declaration.name,
                  .description = declaration.description,
                  .uses = std::move(uses.keys),
                  .use_refs = std::move(uses.refs),
                  .memory_scopes = std::move(scopes),
                  .flow_graph_ref = graph_id,
                  .signature = std::move(signature),
                  .source_ref = declaration.source_ref});
  lowering.add_graph(std::move(body.graph), std::move(body.trace_points));
}

}  // namespace jelvi
