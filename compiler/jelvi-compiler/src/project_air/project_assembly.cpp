#include "project_air/project_assembly.h"

#include <stdexcept>

#include "air/air_record_tables.h"

namespace jelvi {

namespace {

// Sizes the tables for everything the modules hold, the most the project can take in: growing
// them step by step would walk their scattered entries again at each step.
void reserve_for_all_modules(ProjectAssembly &state) {
  const ModuleIndex::Totals &totals = state.index.totals();
  state.project.imports.reserve(state.project.imports.size() + totals.imports);
  state.imported_targets.reserve(state.project.imports.size() + totals.imports);
  state.done.reserve(state.project.definitions.triggers.size() + totals.definitions);
  state.graph_ids.reserve(state.project.execution_graphs.size() + totals.graphs);
  state.graphs.reserve(state.project.execution_graphs.size() + totals.graphs);
  state.graphs_by_owner.reserve(state.project.execution_graphs.size() + totals.graphs);
  state.trace_point_ids.reserve(state.project.trace_points.size() + totals.trace_points);
  state.trace_points.reserve(totals.trace_points);
}

ProjectAssembly start_on(const ModuleDocuments &modules, const ModuleIndex &index, AirDocument &project) {
  ProjectAssembly state{.modules = modules, .index = index, .project = project};
  reserve_for_all_modules(state);
  for (const AirImport &import : project.imports) state.imported_targets.insert(import.target_ref);
  for_each_importable_kind([&]<typename Record>(std::type_identity<Record>) {
    for (const Record &record : DefinitionList<Record>::of(project.definitions)) {
      mark_definition_done(state, record.id);
    }
  });
  for (const AirTrigger &trigger : project.definitions.triggers) mark_definition_done(state, trigger.id);
  for (const AirTracePoint &point : project.trace_points) state.trace_point_ids.insert(point.id.text());
  return state;
}

// Holds the entry's graphs where they lie, each of them, as the entry's own list has them.
void hold_entry_graphs(ProjectAssembly &state, const std::vector<AirFlowGraph> &graphs) {
  for (const AirFlowGraph &graph : graphs) {
    state.graph_ids.insert(graph.id.text());
    state.graphs_by_owner[graph.owner_ref].push_back(state.graphs.size());
    state.graphs.push_back(&graph);
  }
}

// Moves or copies the records at `from` to the end of `to`. Each address lies in `from` once, so
// each record is moved at most once.
template <typename Record>
void take_records(std::vector<const Record *> &from, std::vector<Record> &to, bool move) {
  to.reserve(to.size() + from.size());
  for (const Record *record : from) {
    if (move) {
      to.push_back(std::move(*const_cast<Record *>(record)));
    } else {
      to.push_back(*record);
    }
  }
  from.clear();
}

// Frees the list `list_of` picks in every given-up document. Called once a kind's records have all
// been moved out: what remains are moved-from shells, and freeing them before the next kind is
// taken keeps the old and the new lists of every kind from being alive at once.
template <typename ListOf>
void release_given_up_lists(const ModuleDocuments &modules, ListOf list_of) {
  for (const auto &[name, document] : modules) {
    auto &list = list_of(*const_cast<AirDocument *>(document));
    std::remove_reference_t<decltype(list)>().swap(list);
  }
}

template <typename Table>
void free_table(Table &table) {
  table = Table();
}

void free_lookup_tables(ProjectAssembly &state) {
  free_table(state.imported_targets);
  free_table(state.done);
  free_table(state.graph_ids);
  free_table(state.trace_point_ids);
  free_table(state.in_progress_keys);
  free_table(state.ready_imports);
  free_table(state.graphs_by_owner);
}

}  // namespace

ProjectAssembly start_project_assembly(const ModuleDocuments &modules, const ModuleIndex &index,
                                       AirDocument &project) {
  ProjectAssembly state = start_on(modules, index, project);
  // The document's own graphs are read where they are until the assembly is finished.
  hold_entry_graphs(state, project.execution_graphs);
  return state;
}

ProjectAssembly start_project_assembly(const ModuleDocuments &modules, const ModuleIndex &index,
                                       AirDocument &project, const AirDocument &entry) {
  ProjectAssembly state = start_on(modules, index, project);
  // All of the entry's records are in the project, as if copied into it.
  for_each_importable_kind([&]<typename Record>(std::type_identity<Record>) {
    for (const Record &record : DefinitionList<Record>::of(entry.definitions)) {
      mark_definition_done(state, record.id);
      added_definitions<Record>(state).push_back(&record);
    }
  });
  hold_entry_graphs(state, entry.execution_graphs);
  for (const AirTracePoint &point : entry.trace_points) {
    state.trace_point_ids.insert(point.id.text());
    state.trace_points.push_back(&point);
  }
  return state;
}

bool mark_definition_done(ProjectAssembly &state, std::string_view key) {
  if (!state.done.insert(key)) return false;
  for (const ModuleIndex::ImportSite &site : state.index.imports_of(key)) {
    state.ready_imports[site.module_name].push_back(site.position);
  }
  return true;
}

bool add_project_graph(ProjectAssembly &state, const AirFlowGraph &graph) {
  if (!state.graph_ids.insert(graph.id.text())) return false;
  state.graphs_by_owner[graph.owner_ref].push_back(state.graphs.size());
  state.graphs.push_back(&graph);
  return true;
}

void add_project_import(ProjectAssembly &state, const AirImport &import) {
  if (!state.imported_targets.insert(import.target_ref)) return;
  // The set also views the targets of the imports the project started with, in its own list:
  // that list was sized for every import of every module, and must never move.
  if (state.project.imports.size() == state.project.imports.capacity()) {
    throw std::logic_error("the project's import list was sized for every import");
  }
  state.project.imports.push_back(import);
}

AirDocument copy_of_entry_header(const AirDocument &entry) {
  static_assert(air_field_count<AirDocument> == 10, "copy every member of the document but its graphs");
  AirDocument copy;
  copy.air_schema_version = entry.air_schema_version;
  copy.air_capability_profile = entry.air_capability_profile;
  copy.air_json_profile = entry.air_json_profile;
  copy.required_features = entry.required_features;
  copy.module = entry.module;
  copy.imports = entry.imports;
  copy.budgets = entry.budgets;
  copy.definitions.triggers = entry.definitions.triggers;
  return copy;
}

void finish_project_assembly(ProjectAssembly &state, bool take) {
  // The sets are not read again (the ids they view may lie in the lists freed below), and the
  // project's lists made below are the assembly's largest blocks: freed first, the sets' memory
  // serves them instead of fresh memory.
  free_lookup_tables(state);
  for_each_importable_kind([&]<typename Record>(std::type_identity<Record>) {
    take_records(added_definitions<Record>(state), DefinitionList<Record>::of(state.project.definitions), take);
    if (take) {
      release_given_up_lists(state.modules, [](AirDocument &document) -> std::vector<Record> & {
        return DefinitionList<Record>::of(document.definitions);
      });
    }
  });
  take_records(state.trace_points, state.project.trace_points, take);
  if (take) {
    release_given_up_lists(state.modules, [](AirDocument &document) -> auto & { return document.trace_points; });
  }
  std::vector<AirFlowGraph> graphs;
  take_records(state.graphs, graphs, take);
  if (take) {
    release_given_up_lists(state.modules, [](AirDocument &document) -> auto & { return document.execution_graphs; });
  }
  state.project.execution_graphs = std::move(graphs);
}

}  // namespace jelvi
