#pragma once

// Expressions for tests, taken from the value of a `define` in a parsed one-line module, so that
// literals and parentheses are exactly what the parser makes of them.

#include <string_view>

#include "parser/ast/expression.h"

namespace jelvi::testing_support {

// The expression written `text` (parsed as `define X as Text = <text>`); fails the calling test
// when the source does not parse.
Expression parse_expression(std::string_view text);

}  // namespace jelvi::testing_support
