#pragma once

// Expression typing: one syntax-tree expression becomes a LoweredValue. Literals, visible names and
// module constants are referred to directly; every computed value becomes an AirExpression of the
// graph, referred to as "expr:" and its id. Problems are reported and the value is still produced,
// without a type where none can be given.
//
// Recursion follows the expression's nesting, which the syntax tree conversion bounds.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "air/diagnostic.h"
#include "source/source_ref.h"
#include "ast_to_air/flow_graph/flow_graph_builder.h"
#include "ast_to_air/flow_graph/lowered_value.h"
#include "parser/ast/expression.h"

namespace jelvi {

// The use site of a value: selects the label of a type mismatch and how a name that is not visible
// is reported.
enum class ValueContext : std::uint8_t {
  CallArgument,
  Bind,
  Give,
  Condition,
  LoopCollection,
  UserInteraction,
  Expression,
};

// "call argument", "bind", ...: the word a type mismatch names the use site with.
std::string_view value_context_label(ValueContext context);

LoweredValue infer_expression(FlowGraphBuilder& builder, const Expression& expression,
                              ValueContext context);

// The expected type of a value that may be of any type.
const std::optional<std::string>& no_expected_type();

// Lowers `expression` against an expected type and reports a mismatch; the value is unchanged by
// it.
LoweredValue lower_expression_expecting(FlowGraphBuilder& builder, const Expression& expression,
                                        const std::optional<std::string>& expected_type,
                                        ValueContext context);

// Reports IncompatibleExpressionType unless either type is absent, they are equal, or an Int stands
// where a Float is expected.
void check_expected_type(FlowGraphBuilder& builder, const std::optional<std::string>& actual_type,
                         const std::optional<std::string>& expected_type, ValueContext context,
                         const SourceRef& source_ref);

void report_operand_type_error(FlowGraphBuilder& builder, std::string message,
                               const SourceRef& source_ref);

// The value of a visible local name, or the context's report and an unresolved reference.
LoweredValue lower_value_name(FlowGraphBuilder& builder, const std::string& name,
                              const SourceRef& source_ref, ValueContext context);

inline constexpr std::string_view kOptionalPrefix = "optional:";
inline constexpr std::string_view kListPrefix = "list:";

// The text after `prefix` when `type_ref` is present and begins with it.
std::optional<std::string> strip_type_prefix(const std::optional<std::string>& type_ref,
                                             std::string_view prefix);

}  // namespace jelvi
