/*
 * Lowers list literals, `concat` and list comprehensions into typed AIR expressions. Expression
 * ids come from the builder. Each form settles its element type the same way: an expected list
 * type, with its list prefix removed, comes first; otherwise the type comes from the first typed
 * element, from the left operand, or from the right operand when the left is an empty literal. A
 * comprehension makes its item visible through a scope mark while its filter and element are
 * lowered, then restores the mark before the record is made. Forms that cannot be typed return
 * `unresolved:` references with no type.
 */
#include "ast_to_air/flow_graph/list_expressions.h"

#include <utility>

#include "ast_to_air/flow_graph/expression_typing.h"
#include "ast_to_air/flow_graph/statement_lowering.h"
#include "field_contracts/builtin_types.h"

namespace jelvi {

namespace {

// The functions of this file that lower operands are on the stack once per nesting level of list
// expressions, so they keep their frames small; records and reports are made in others.

LoweredValue make_list(FlowGraphBuilder& builder, std::vector<std::string>& operands,
                       const std::optional<std::string>& element_type,
                       const SourceRef& source_ref) {
  // The type is missing only when there was no list expectation and no element had a type, as with
  // a bare `[]`.
  if (!element_type) {
    report_operand_type_error(builder, "an empty list requires an expected List of type",
                              source_ref);
    return {"unresolved:list", std::nullopt, false};
  }
  // The list type is the list prefix followed by the element type; the operand references are
  // moved into the record.
  return make_expression(builder, AirExpressionKind::ConstructList, std::move(operands),
                         std::string(kListPrefix) + *element_type, source_ref);
}

LoweredValue make_concat(FlowGraphBuilder& builder, const LoweredValue& left,
                         const LoweredValue& right, const std::optional<std::string>& expected_type,
                         const SourceRef& source_ref) {
  // Order of choice: the expected type, then the left operand's type, then `unresolved:list`. The
  // right operand's type is never checked here.
  std::string type = expected_type   ? *expected_type
                     : left.type_ref ? *left.type_ref
                                     : std::string("unresolved:list");
  if (!type.starts_with(kListPrefix)) {
    report_operand_type_error(builder, "concat requires two compatible lists", source_ref);
  }
  // The expression is made with the chosen type even when the check above reported an error.
  return make_expression(builder, AirExpressionKind::ListConcat, {left.value_ref, right.value_ref},
                         std::move(type), source_ref);
}

LoweredValue make_comprehension(FlowGraphBuilder& builder, const std::string& item,
                                const LoopCollection& items, const LoweredValue& value,
                                const std::optional<std::string>& filter_ref,
                                const SourceRef& source_ref) {
  // Built by hand rather than through `make_expression`. The value reference is `value:` plus the
  // item name, and the operands are the collection, then the element, then the filter when
  // present.
  AirExpression record;
  record.id = take_expression_id(builder);
  record.kind = AirExpressionKind::ListComprehension;
  record.value_ref = "value:" + item;
  record.operands.push_back(items.value_ref);
  record.operands.push_back(value.value_ref);
  if (filter_ref) record.operands.push_back(*filter_ref);
  // The record has a list type only when the element was typed; otherwise it is left untyped.
  if (value.type_ref) record.type_ref = std::string(kListPrefix) + *value.type_ref;
  record.source_ref = source_ref;
  return push_expression(builder, std::move(record));
}

// The filter and the element of a comprehension, with the item visible for them only; it may
// shadow an outer name for that long.
LoweredValue lower_comprehension_items(FlowGraphBuilder& builder, const Expression& element,
                                       const std::string& item, const LoopCollection& items,
                                       const Expression* filter,
                                       const std::optional<std::string>& expected_type,
                                       const SourceRef& source_ref) {
  // Computed once, on first use, and shared by every later call.
  static const std::optional<std::string> boolean_type = builtin_boolean_type();
  // The mark is taken before the item is bound so that the restore below either removes the item
  // or gives back an outer name's earlier type before the record is made.
  LocalScope::Mark mark = builder.scope.mark();
  builder.scope.bind(item, items.element_type);
  std::optional<std::string> filter_ref;
  if (filter != nullptr) {
    // The filter is lowered before the element, against Boolean, in a condition context.
    filter_ref = lower_expression_expecting(builder, *filter, boolean_type, ValueContext::Condition)
                     .value_ref;
  }
  // The element is lowered against the expected list type with its list prefix removed, or against
  // no expectation when there is none.
  LoweredValue value = lower_expression_expecting(
      builder, element, strip_type_prefix(expected_type, kListPrefix), ValueContext::Expression);
  builder.scope.restore(mark);
  return make_comprehension(builder, item, items, value, filter_ref, source_ref);
}

bool is_empty_list_literal(const Expression& expression) {
  const Expression* current = &expression;
  // Looks through any depth of parentheses, so `(([]))` also counts as an empty literal.
  while (current->is<ParenthesizedExpression>()) {
    current = current->as<ParenthesizedExpression>().value.get();
  }
  return current->is<ListExpression>() && current->as<ListExpression>().elements.empty();
}

}  // namespace

LoweredValue lower_list_literal(FlowGraphBuilder& builder, const std::vector<Expression>& elements,
                                const std::optional<std::string>& expected_type,
                                ValueContext context, const SourceRef& source_ref) {
  // Without a list expectation the first element that has a type gives the element type.
  std::optional<std::string> element_type = strip_type_prefix(expected_type, kListPrefix);
  std::vector<std::string> operands;
  operands.reserve(elements.size());
  for (const Expression& element : elements) {
    // The element type is still open when no type is known yet. For example, in `[x, 1]` with an
    // untyped `x`, the first element leaves the type open, so the second element sets it. Once a
    // type is set, every later element is lowered against it.
    const bool open = !element_type;
    LoweredValue value = lower_expression_expecting(builder, element, element_type, context);
    operands.push_back(std::move(value.value_ref));
    if (open) element_type = std::move(value.type_ref);
  }
  return make_list(builder, operands, element_type, source_ref);
}

LoweredValue lower_list_concat(FlowGraphBuilder& builder, const Expression& left,
                               const Expression& right,
                               const std::optional<std::string>& expected_type,
                               const SourceRef& source_ref) {
  LoweredValue left_value;
  LoweredValue right_value;
  // The other order only applies with no expectation. In that order the left operand is lowered
  // first, and the right operand is lowered against the expectation or, failing that, against the
  // left operand's type.
  if (!expected_type && is_empty_list_literal(left)) {
    // concat([], xs) takes its element type from xs.
    right_value =
        lower_expression_expecting(builder, right, no_expected_type(), ValueContext::Expression);
    left_value =
        lower_expression_expecting(builder, left, right_value.type_ref, ValueContext::Expression);
  } else {
    left_value = lower_expression_expecting(builder, left, expected_type, ValueContext::Expression);
    const std::optional<std::string>& right_expected =
        expected_type ? expected_type : left_value.type_ref;
    right_value =
        lower_expression_expecting(builder, right, right_expected, ValueContext::Expression);
  }
  return make_concat(builder, left_value, right_value, expected_type, source_ref);
}

LoweredValue lower_list_comprehension(FlowGraphBuilder& builder, const Expression& element,
                                      const std::string& item, const Expression& collection,
                                      const Expression* filter,
                                      const std::optional<std::string>& expected_type,
                                      const SourceRef& source_ref) {
  const std::optional<LoopCollection> items = lower_loop_collection(builder, collection);
  // When the collection cannot be lowered, the element and the filter are never lowered, and the
  // item is never bound.
  if (!items) return {"unresolved:list-comprehension", std::nullopt, false};
  return lower_comprehension_items(builder, element, item, *items, filter, expected_type,
                                   source_ref);
}

}  // namespace jelvi
