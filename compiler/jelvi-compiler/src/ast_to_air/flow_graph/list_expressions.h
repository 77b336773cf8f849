#pragma once

// List literals, `concat(a, b)` and list comprehensions. The element type comes from the expected
// type where the use site gives one, else from the elements or operands themselves.

#include <optional>
#include <string>
#include <vector>

#include "source/source_ref.h"
#include "ast_to_air/flow_graph/expression_typing.h"
#include "ast_to_air/flow_graph/flow_graph_builder.h"
#include "ast_to_air/flow_graph/lowered_value.h"
#include "parser/ast/expression.h"

namespace jelvi {

LoweredValue lower_list_literal(FlowGraphBuilder& builder, const std::vector<Expression>& elements,
                                const std::optional<std::string>& expected_type,
                                ValueContext context, const SourceRef& source_ref);

LoweredValue lower_list_concat(FlowGraphBuilder& builder, const Expression& left,
                               const Expression& right,
                               const std::optional<std::string>& expected_type,
                               const SourceRef& source_ref);

// `filter` is null when the comprehension has none.
LoweredValue lower_list_comprehension(FlowGraphBuilder& builder, const Expression& element,
                                      const std::string& item, const Expression& collection,
                                      const Expression* filter,
                                      const std::optional<std::string>& expected_type,
                                      const SourceRef& source_ref);

}  // namespace jelvi
