#include "project_air/project_assembly.h"

#include "air/air_record_tables.h"
#include "project_air/definition_lists.h"

namespace jelvi {

ProjectAssembly start_project_assembly(const ModuleDocuments &modules, const ModuleIndex &index,
                                       AirDocument &project) {
  // The document's own graphs are read where they are until the assembly is finished.
  return start_project_assembly(modules, index, project, project.execution_graphs);
}

ProjectAssembly start_project_assembly(const ModuleDocuments &modules, const ModuleIndex &index,
                                       AirDocument &project, const std::vector<AirFlowGraph> &entry_graphs) {
  ProjectAssembly state{.modules = modules, .index = index, .project = project};
  for (const AirImport &import : project.imports) state.imported_targets.insert(import.target_ref);
  for_each_importable_kind([&]<typename Record>(std::type_identity<Record>) {
    for (const Record &record : DefinitionList<Record>::of(project.definitions)) {
      mark_definition_done(state, record.id);
    }
  });
  for (const AirTrigger &trigger : project.definitions.triggers) mark_definition_done(state, trigger.id);
  for (const AirFlowGraph &graph : entry_graphs) {
    state.graph_ids.insert(graph.id);
    state.graphs_by_owner[graph.owner_ref].push_back(state.graphs.size());
    state.graphs.push_back(&graph);
  }
  for (const AirTracePoint &point : project.trace_points) state.trace_point_ids.insert(point.id);
  return state;
}

bool mark_definition_done(ProjectAssembly &state, std::string_view key) {
  if (!state.done.emplace(key).second) return false;
  for (const ModuleIndex::ImportSite &site : state.index.imports_of(key)) {
    state.ready_imports[site.module_name].insert(site.position);
  }
  return true;
}

bool add_project_graph(ProjectAssembly &state, const AirFlowGraph &graph) {
  if (!state.graph_ids.insert(graph.id).second) return false;
  state.graphs_by_owner[graph.owner_ref].push_back(state.graphs.size());
  state.graphs.push_back(&graph);
  return true;
}

AirDocument copy_without_graphs(const AirDocument &entry) {
  static_assert(air_field_count<AirDocument> == 10, "copy every member of the document but its graphs");
  AirDocument copy;
  copy.air_schema_version = entry.air_schema_version;
  copy.air_capability_profile = entry.air_capability_profile;
  copy.air_json_profile = entry.air_json_profile;
  copy.required_features = entry.required_features;
  copy.module = entry.module;
  copy.imports = entry.imports;
  copy.budgets = entry.budgets;
  copy.definitions = entry.definitions;
  copy.trace_points = entry.trace_points;
  return copy;
}

void finish_project_assembly(ProjectAssembly &state, bool take_graphs) {
  std::vector<AirFlowGraph> graphs;
  graphs.reserve(state.graphs.size());
  for (const AirFlowGraph *graph : state.graphs) {
    // Each graph lies in `graphs` once (its id is new to `graph_ids`), so each is moved at most once.
    if (take_graphs) {
      graphs.push_back(std::move(*const_cast<AirFlowGraph *>(graph)));
    } else {
      graphs.push_back(*graph);
    }
  }
  state.graphs.clear();
  state.graphs_by_owner.clear();
  state.project.execution_graphs = std::move(graphs);
}

}  // namespace jelvi
