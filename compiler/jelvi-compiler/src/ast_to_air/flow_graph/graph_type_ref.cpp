/*
 * Resolves a type written in a body against the module's symbols and appends any resolution
 * diagnostic straight to the builder's list.
 */
#include "ast_to_air/flow_graph/graph_type_ref.h"

#include "ast_to_air/declarations/type_refs.h"

namespace jelvi {

std::string resolve_graph_type_ref(FlowGraphBuilder& builder, std::string_view type_text,
                                   const SourceRef& source_ref) {
  return resolve_type_ref_in(builder.symbols(), type_text, source_ref, builder.diagnostics);
}

}  // namespace jelvi
