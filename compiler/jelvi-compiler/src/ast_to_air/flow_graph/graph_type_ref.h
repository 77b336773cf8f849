#pragma once

#include <string>
#include <string_view>

#include "source/source_ref.h"
#include "ast_to_air/flow_graph/flow_graph_builder.h"

namespace jelvi {

// Resolves a type written inside a body (a `bind` type, the type of `none(T)`) against the module's
// symbols; a name that is no type is reported into the graph's diagnostics and yields its
// `unresolved:` form.
std::string resolve_graph_type_ref(FlowGraphBuilder& builder, std::string_view type_text,
                                   const SourceRef& source_ref);

}  // namespace jelvi
