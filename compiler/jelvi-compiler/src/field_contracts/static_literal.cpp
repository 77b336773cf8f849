/*
 * Turns a literal expression, once any parentheses are stripped, into its builtin type and JSON
 * value, or gives nothing when the expression is not a supported literal or its value is out of
 * range. evaluate_static_literal dispatches on the expression kind. Integer, float and date
 * literals go through helpers that read and check their text, while text and boolean literals are
 * taken as they are.
 */
#include "field_contracts/static_literal.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "field_contracts/number_reading.h"

namespace jelvi {

namespace {

const Expression &without_parentheses(const Expression &expression) {
  const Expression *inner = &expression;
  // Strips any depth of nesting, so ((7)) is read as the integer literal 7.
  while (inner->is<ParenthesizedExpression>()) {
    inner = inner->as<ParenthesizedExpression>().value.get();
  }
  return *inner;
}

std::optional<StaticLiteral> integer_literal(std::string_view text) {
  const std::optional<std::int64_t> value = read_signed_integer(text);
  // Text that read_signed_integer cannot read gives nothing, and so does any value beyond
  // kMaxSafeInteger either way.
  if (!value || *value > kMaxSafeInteger || *value < -kMaxSafeInteger) {
    return std::nullopt;
  }
  // Non-negative integers live in the unsigned kind of the JSON tree.
  JsonValue json = *value >= 0 ? JsonValue(static_cast<std::uint64_t>(*value)) : JsonValue(*value);
  return StaticLiteral{builtin_int_type(), std::move(json)};
}

std::optional<StaticLiteral> float_literal(std::string_view text) {
  const std::optional<double> value = read_decimal_double(text);
  // A literal that reads as infinity or NaN, such as one too large for a double, has no static
  // value.
  if (!value || !std::isfinite(*value)) {
    return std::nullopt;
  }
  return StaticLiteral{builtin_float_type(), JsonValue(*value)};
}

std::optional<StaticLiteral> date_literal(const DateConversionExpression &conversion) {
  // Only a Text operand written directly qualifies; a missing operand or any other expression,
  // parenthesized text included, gives nothing.
  if (!conversion.value || !conversion.value->is<TextExpression>()) {
    return std::nullopt;
  }
  const std::string &text = conversion.value->as<TextExpression>().value;
  if (!is_valid_civil_date(text)) {
    return std::nullopt;
  }
  // The date is kept as its checked text, not as parsed parts.
  return StaticLiteral{TypeRef(kBuiltinDateType), JsonValue(text)};
}

}  // namespace

std::optional<StaticLiteral> evaluate_static_literal(const Expression &expression) {
  const Expression &literal = without_parentheses(expression);
  switch (literal.kind()) {
    case ExpressionKind::Text:
      return StaticLiteral{builtin_text_type(), JsonValue(literal.as<TextExpression>().value)};
    case ExpressionKind::Integer:
      return integer_literal(literal.as<IntegerExpression>().text);
    case ExpressionKind::Float:
      return float_literal(literal.as<FloatExpression>().text);
    case ExpressionKind::Boolean:
      return StaticLiteral{builtin_boolean_type(),
                           JsonValue(literal.as<BooleanExpression>().value)};
    case ExpressionKind::DateConversion:
      return date_literal(literal.as<DateConversionExpression>());
    // Every other kind has no static value.
    default:
      return std::nullopt;
  }
}

}  // namespace jelvi
