#pragma once

// The state of assembling one project document: the document under construction, the sets that
// keep every record in it once, the stack of definitions being resolved and the findings.

#include <cstddef>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_set>
#include <vector>

#include "air/air_document.h"
#include "air/diagnostic.h"
#include "ast_to_air/declarations/declaration_table.h"
#include "project_air/definition_lists.h"
#include "project_air/flat_key_table.h"
#include "project_air/module_index.h"

namespace jelvi {

// Ids viewed where their records lie.
using IdSet = FlatKeySet<std::string_view>;

struct ProjectAssembly {
  // Keys being resolved, innermost last: each views the id of the definition it found, which lies
  // still until the assembly is finished.
  std::vector<std::string_view> in_progress{};
  std::vector<Diagnostic> diagnostics{};
  const ModuleDocuments &modules;  // the lowered documents by module name, read only
  const ModuleIndex &index;        // lookups over `modules`
  AirDocument &project;            // the document under construction

  // Each set holds exactly the keys of the document list it guards; a record is appended only
  // when its key was new to the set.
  // `target_ref` of every import in `project.imports`, viewed where the import lies: in the
  // project's list, which is sized for every import of every module up front and so never moves,
  // or in the module it is copied from.
  IdSet imported_targets{};
  // These three view the ids of the records where they lie, which stay put until the assembly is
  // finished; a project holds tens of thousands of them, and a view with its hash kept beside it
  // spares a copy of each id and a read of its text on every probe.
  IdSet done{};             // id of every definition in `project.definitions`
  IdSet graph_ids{};        // id of every graph in `project.execution_graphs`
  IdSet trace_point_ids{};  // id of every trace point in `project.trace_points`

  // Bookkeeping derived from the above, kept in step by the operations that grow them.
  std::unordered_set<std::string_view> in_progress_keys{};  // the keys on `in_progress`
  // Per module, the positions of its imports whose target has entered `done` and that have not
  // been looked at since. A target enters `done` once, so no position is listed twice; the list
  // is put in order when it is looked at.
  FlatKeyTable<std::string_view, std::vector<std::size_t>> ready_imports{};
  // The project's graphs in list order, where they lie: the document's own, then those added from
  // the modules. They join `project.execution_graphs` when the assembly is finished, so no graph
  // is copied while the closure runs.
  std::vector<const AirFlowGraph *> graphs{};
  // Positions in `graphs` by the graph's `owner_ref`, in list order; the keys view the graphs'
  // own `owner_ref`, where the graphs lie.
  FlatKeyTable<std::string_view, std::vector<std::size_t>> graphs_by_owner{};
  // Likewise the definitions of the importable kinds and the trace points added to the project,
  // where they lie; they follow those already in `project` when the assembly is finished.
  DefinitionPointers definitions{};
  std::vector<const AirTracePoint *> trace_points{};
};

// The definitions of kind Record added to the project, where they lie.
template <typename Record>
std::vector<const Record *> &added_definitions(ProjectAssembly &state) {
  return std::get<std::vector<const Record *>>(state.definitions);
}

// Starts the assembly on `project`, which must already be a copy of `entry`: every definition,
// import, graph and trace point of the entry counts as present.
ProjectAssembly start_project_assembly(const ModuleDocuments &modules, const ModuleIndex &index,
                                       AirDocument &project);
// Starts the assembly on `project`, a `copy_of_entry_header(entry)`: the entry's graphs, importable
// definitions and trace points are read where they lie (`entry` must outlive the assembly).
ProjectAssembly start_project_assembly(const ModuleDocuments &modules, const ModuleIndex &index,
                                       AirDocument &project, const AirDocument &entry);

// Everything of `entry` but its graphs, its importable definitions and its trace points.
AirDocument copy_of_entry_header(const AirDocument &entry);

// Writes the graphs, definitions and trace points the assembly holds into `project`, in list
// order. With `take` set they are moved from where they lie (the caller gives up the documents
// they belong to), otherwise copied. The sets and maps that keep records once are freed: the
// assembly is over.
void finish_project_assembly(ProjectAssembly &state, bool take);

// Inserts a definition key into `done`; returns whether it was new.
bool mark_definition_done(ProjectAssembly &state, std::string_view key);

// Appends a graph to the project document when its id is new; returns whether it was.
bool add_project_graph(ProjectAssembly &state, const AirFlowGraph &graph);

// Appends a copy of `import` to the project document when its target is new. `import` must stay
// where it is until the assembly is finished: the set of targets views it.
void add_project_import(ProjectAssembly &state, const AirImport &import);

}  // namespace jelvi
