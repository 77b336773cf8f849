#pragma once

// The checks that follow the references of every flow graph in the project document: every key a
// graph names is pulled in, an agent may be called only by a caller its callable_by names, and
// every memory access of a called tool needs a matching memory scope of the caller.

#include <string_view>

#include "air/air_document.h"
#include "project_air/project_assembly.h"

namespace jelvi {

// Follows every key of the graph (nodes, then expressions) through the dependency closure and
// checks each agent call and tool call of its owner.
void resolve_graph_references(ProjectAssembly &state, const AirFlowGraph &graph);

// Reports, at `span`, each memory access of the tool `tool_key` that no memory scope of the caller
// covers with the same memory and access word. A tool that no module holds is left alone.
void check_tool_memory_access(ProjectAssembly &state, std::string_view caller, std::string_view tool_key,
                              const SourceRef &span);

// Checks every tool that the agent `caller` reaches from `target` (through the graphs in the
// project document that `target` and what it calls own) against the agent's own memory scopes.
// `visited` holds the targets already walked for this agent; each target is walked once.
void walk_called_graphs(ProjectAssembly &state, std::string_view caller, std::string_view target,
                        const SourceRef &span, TextSet &visited);

}  // namespace jelvi
