#pragma once

// Field access (`Enum.member`, `value.field`) and `text(...)`: the expression forms that depend on
// the module's declared types.

#include <optional>
#include <string>

#include "source/source_ref.h"
#include "ast_to_air/flow_graph/flow_graph_builder.h"
#include "ast_to_air/flow_graph/lowered_value.h"
#include "parser/ast/expression.h"

namespace jelvi {

LoweredValue lower_field_access(FlowGraphBuilder& builder, const Expression& target,
                                const std::string& field_name, const SourceRef& field_source_ref,
                                const SourceRef& source_ref);

// Appends a `field_access` record on an already lowered target.
LoweredValue make_field_access_expression(FlowGraphBuilder& builder, const LoweredValue& target,
                                          const std::string& field_name,
                                          std::optional<std::string> field_type,
                                          const SourceRef& source_ref);

LoweredValue lower_text_conversion(FlowGraphBuilder& builder, const Expression& operand,
                                   const SourceRef& source_ref);

}  // namespace jelvi
