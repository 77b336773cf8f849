#include "project_air/assemble_project.h"

#include <string>

#include "project_air/backticked.h"
#include "project_air/dependency_closure.h"
#include "project_air/graph_reference_checks.h"
#include "project_air/project_assembly.h"
#include "project_air/run_limit_merge.h"
#include "project_air/trigger_checks.h"

namespace jelvi {
namespace {

CompileOutcome failed(const ModuleTable &table) { return CompileOutcome{std::nullopt, table.diagnostics}; }

// `take_records`: the documents of the table are given up, so the project's graphs, definitions
// and trace points are moved out of them at the end instead of copied.
CompileOutcome assemble_from_table(ModuleTable &table, bool take_records);

}  // namespace

CompileOutcome assemble_project(std::string_view entry_module, const std::vector<AirDocument> &documents) {
  ModuleTable table = build_module_table(entry_module, documents);
  return assemble_from_table(table, false);
}

CompileOutcome assemble_project(std::string_view entry_module, std::vector<AirDocument> &&documents) {
  ModuleTable table = build_module_table(entry_module, documents);
  return assemble_from_table(table, true);
}

CompileOutcome assemble_project_air(ModuleTable &table) { return assemble_from_table(table, false); }

namespace {

CompileOutcome assemble_from_table(ModuleTable &table, bool take_records) {
  auto entry_at = table.modules.find(table.entry_module);
  if (entry_at == table.modules.end()) {
    table.diagnostics.push_back(
        Diagnostic{"entry module " + backticked(table.entry_module) + " is not present in explicit project input",
                   std::nullopt, DiagnosticCode::ProjectEntryModuleNotFound});
    return failed(table);
  }
  const AirDocument &entry = *entry_at->second;

  ModuleImportWalk walk;
  resolve_module_imports(table, entry, walk);
  if (!table.diagnostics.empty()) return failed(table);

  AirDocument project = copy_of_entry_header(entry);
  ProjectAssembly state = start_project_assembly(table.modules, *table.index, project, entry);

  for (const AirImport &import : entry.imports) {
    add_project_import(state, import);
    resolve_definition(state, import.target_ref, import.source_ref);
  }
  for (const AirFlowGraph &graph : entry.execution_graphs) resolve_graph_references(state, graph);
  for (const AirTrigger &trigger : entry.definitions.triggers) check_trigger(state, trigger);

  // What every agent reaches is compared with its own memory scopes, once the project holds every
  // graph it can reach.
  // The project's agents all lie in the assembly's list (the header copy holds none); the walks
  // may add to it, and only those present before are walked.
  const std::vector<const AirAgent *> agents = added_definitions<AirAgent>(state);
  for (const AirAgent *agent_at : agents) {
    const AirAgent &agent = *agent_at;
    TextSet visited;
    for (const AirUseRef &use : agent.use_refs) {
      walk_called_graphs(state, agent.id, use.target_ref, use.source_ref, visited);
    }
  }

  table.diagnostics.insert(table.diagnostics.end(), state.diagnostics.begin(), state.diagnostics.end());
  // The run limits read the finished definition lists.
  finish_project_assembly(state, take_records);
  merge_run_limits(project, table.modules, walk.visited, table.entry_module);
  if (!table.diagnostics.empty()) return failed(table);
  return CompileOutcome{std::move(project), {}};
}

}  // namespace

}  // namespace jelvi
