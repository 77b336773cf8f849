#pragma once

// Domain checks of Int and Float literals: Int values are the safe integers
// -9007199254740991 ..= 9007199254740991, Float values every finite double.

#include <cstdint>
#include <optional>
#include <string_view>

#include "source/source_ref.h"
#include "ast_to_air/declarations/declaration_table.h"

namespace jelvi {

// The value, or nothing after reporting InvalidNumericLiteral into the table's diagnostics.
std::optional<std::int64_t> parse_int_literal(DeclarationTable &table, std::string_view text,
                                              const SourceRef &source_ref);

// Reports InvalidNumericLiteral into the table's diagnostics when the text is not a finite number.
void parse_float_literal(DeclarationTable &table, std::string_view text,
                         const SourceRef &source_ref);

}  // namespace jelvi
