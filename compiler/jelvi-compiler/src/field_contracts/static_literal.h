#pragma once

// The value of an expression known from the source alone: a typed JSON value for a Text, Int,
// Float or Boolean literal, or `date(...)` of a Text literal holding a valid civil date.

#include <optional>

#include "field_contracts/builtin_types.h"
#include "json/json_value.h"
#include "parser/ast/expression.h"

namespace jelvi {

struct StaticLiteral {
  TypeRef type_ref;  // builtin:Text, builtin:Int, builtin:Float, builtin:Boolean or builtin:Date
  JsonValue value;   // string, integer, floating-point number, boolean, or the date text

  friend bool operator==(const StaticLiteral &, const StaticLiteral &) = default;
};

// Looks through parentheses around the expression (not around the operand of `date(...)`). Nothing
// for any other expression, for an Int of magnitude 2^53 or more, and for a Float that is not
// finite.
std::optional<StaticLiteral> evaluate_static_literal(const Expression &expression);

}  // namespace jelvi
