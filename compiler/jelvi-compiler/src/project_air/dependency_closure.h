#pragma once

// The dependency closure: pulls into the project document every definition of another module that
// the entry needs, dependencies before dependants, with the flow graphs, trace points and imports
// that come with them, and reports cycles and keys that no module holds.

#include <string>
#include <string_view>

#include "air/air_document.h"
#include "project_air/project_assembly.h"

namespace jelvi {

// Brings the definition with this key, and everything it depends on, into the project document,
// or reports why it cannot. `span` is the place that refers to the key.
void resolve_definition(ProjectAssembly &state, std::string_view key, const SourceRef &span);

// `resolve_definition` for a text that begins with the kind word and colon of one of the eight
// kinds; any other text (a value reference, a literal, a builtin type) is left alone.
void resolve_if_definition_key(ProjectAssembly &state, std::string_view text, const SourceRef &span);

// "project AIR assembly cannot resolve dependency `{}`".
void report_unresolved_dependency(ProjectAssembly &state, std::string_view text, const SourceRef &span);

// Adds the graph (when new) and its trace points (those new) to the project document.
void add_flow_graph(ProjectAssembly &state, const AirFlowGraph &graph);

// Copies the imports of the module whose target is in the project and not imported yet.
void copy_module_imports(ProjectAssembly &state, std::string_view module_name);

}  // namespace jelvi
