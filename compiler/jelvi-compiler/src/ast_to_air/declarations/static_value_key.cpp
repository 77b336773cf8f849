/*
 * Builds the AIR reference text of a literal or symbol by switching on the expression's kind and
 * putting a fixed prefix before its text. Strings use their decoded value, numbers their text as
 * written, and booleans the word "true" or "false". Any other kind throws.
 */
#include "ast_to_air/declarations/static_value_key.h"

#include <stdexcept>
#include <string_view>

namespace jelvi {

namespace {

// Reserves the exact combined length, so the two appends never reallocate.
std::string prefixed(std::string_view prefix, std::string_view text) {
  std::string key;
  key.reserve(prefix.size() + text.size());
  key.append(prefix).append(text);
  return key;
}

}  // namespace

std::string static_value_key(const Expression &expression) {
  switch (expression.kind()) {
    case ExpressionKind::Text:
      return prefixed("literal:string:", expression.as<TextExpression>().value);
    case ExpressionKind::Integer:
      return prefixed("literal:int:", expression.as<IntegerExpression>().text);
    case ExpressionKind::Float:
      return prefixed("literal:float:", expression.as<FloatExpression>().text);
    case ExpressionKind::Boolean:
      return prefixed("literal:bool:", expression.as<BooleanExpression>().value ? "true" : "false");
    case ExpressionKind::SymbolIdentifier:
      return prefixed("symbol:", expression.as<SymbolIdentifierExpression>().text);
    default:
      // Only reached when a caller passes an unsupported kind; the message names that kind.
      throw std::logic_error("static value key of a " +
                             std::string(expression_kind_name(expression.kind())) + " expression");
  }
}

}  // namespace jelvi
