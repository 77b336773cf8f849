#pragma once

// Block lowering: walks a statement list in source order, lowers each statement by its kind and
// links the open exits of one statement to the entry of the next. Nothing after a statement that
// ends every path is lowered; each such statement is reported as unreachable.

#include <optional>
#include <string>
#include <vector>

#include "air/air_document.h"
#include "air/air_enums.h"
#include "source/source_ref.h"
#include "ast_to_air/flow_graph/flow_fragment.h"
#include "ast_to_air/flow_graph/flow_graph_builder.h"
#include "parser/ast/statement.h"

namespace jelvi {

// The result never has an entry: the list's entry is the first node it appended.
FlowFragment lower_block(FlowGraphBuilder& builder, const std::vector<Statement>& statements);

// Lowers a nested list in its own scope, after an optional binding (null: none), and connects its
// first node to `parent_id` with `role`. An empty list without binding passes the parent's exit
// through.
FlowFragment lower_child_block(FlowGraphBuilder& builder, const SharedText& parent_id,
                               AirFlowEdgeRole role, const std::vector<Statement>& statements,
                               const ChildBinding* binding);

// The fragment of a statement that made exactly one node with one `next` exit.
FlowFragment single_node_fragment(const SharedText& node_id);

// One edge per exit, in order, all to `target_id` and carrying `source_ref`.
std::vector<AirFlowEdge> build_exit_edges(const std::vector<OpenExit>& exits,
                                          const SharedText& target_id,
                                          const std::optional<SourceRef>& source_ref);

// Appends the edges of `build_exit_edges` to the graph.
void link_exits(FlowGraphBuilder& builder, const std::vector<OpenExit>& exits,
                const SharedText& target_id, const std::optional<SourceRef>& source_ref);

const SourceRef& statement_source_ref(const Statement& statement);

}  // namespace jelvi
