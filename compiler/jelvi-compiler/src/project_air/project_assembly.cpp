#include "project_air/project_assembly.h"

#include "project_air/definition_lists.h"

namespace jelvi {

ProjectAssembly start_project_assembly(const ModuleDocuments &modules, const ModuleIndex &index,
                                       AirDocument &project) {
  ProjectAssembly state{.modules = modules, .index = index, .project = project};
  for (const AirImport &import : project.imports) state.imported_targets.insert(import.target_ref);
  for_each_importable_kind([&]<typename Record>(std::type_identity<Record>) {
    for (const Record &record : DefinitionList<Record>::of(project.definitions)) {
      mark_definition_done(state, record.id);
    }
  });
  for (const AirTrigger &trigger : project.definitions.triggers) mark_definition_done(state, trigger.id);
  for (std::size_t i = 0; i < project.execution_graphs.size(); ++i) {
    const AirFlowGraph &graph = project.execution_graphs[i];
    state.graph_ids.insert(graph.id);
    state.graphs_by_owner[graph.owner_ref].push_back(i);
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
  state.graphs_by_owner[graph.owner_ref].push_back(state.project.execution_graphs.size());
  state.project.execution_graphs.push_back(graph);
  return true;
}

}  // namespace jelvi
