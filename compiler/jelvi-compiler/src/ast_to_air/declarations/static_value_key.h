#pragma once

// The text by which a literal or a symbol is referred to in AIR: "literal:string:{}",
// "literal:int:{}", "literal:float:{}", "literal:bool:{}" or "symbol:{}". The text after the prefix
// is inserted unchanged (decoded text content, or the number as written).

#include <string>

#include "parser/ast/expression.h"

namespace jelvi {

// Takes a Text, Integer, Float, Boolean or SymbolIdentifier expression (not parenthesised); any
// other kind is a caller's mistake and throws std::logic_error.
std::string static_value_key(const Expression &expression);

}  // namespace jelvi
