#pragma once

// The contract and the default of one record field, lowered while the declaration table collects
// the fields of a record type. Rejections are reported into the table's diagnostics.

#include <optional>

#include "ast_to_air/declarations/declaration_table.h"
#include "json/json_value.h"
#include "parser/ast/declaration.h"

namespace jelvi {

// The field's constraints object; empty (after an InvalidFieldConstraint at the field) when the
// clauses are rejected.
JsonObject lower_field_constraints(DeclarationTable &table, const FieldDeclaration &field);

// The field's default as a JSON value: an empty array for `[]` on a List, {"present": false} for
// `none(T)` on an Optional of T, or a static literal of the field's type that keeps its contract.
// Nothing without a default, or after an InvalidFieldDefault at the default expression.
std::optional<JsonValue> lower_field_default(DeclarationTable &table,
                                             const FieldDeclaration &field);

}  // namespace jelvi
