/*
 * Lowers a record field's contract and default into JSON while the declaration table collects
 * record fields, reporting rejections into the table's diagnostics. The default path resolves the
 * field type, builds a candidate value from the default's form (empty list, `none(T)` or static
 * literal), then checks the field's constraint clauses again and tests the candidate against them.
 * Any failure on that path leaves no default and exactly one InvalidFieldDefault.
 */
#include "ast_to_air/declarations/field_lowering.h"

#include <string>

#include "ast_to_air/declarations/type_refs.h"
#include "field_contracts/field_constraints.h"
#include "field_contracts/static_literal.h"

namespace jelvi {

namespace {

constexpr std::string_view kInvalidDefaultMessage =
    "default requires a typed scalar literal, date literal, none(Type) or empty list satisfying "
    "the field constraints";

// The field's TypeRef, or the empty text when it does not resolve.
TypeRef field_type(const DeclarationTable &table, const FieldDeclaration &field) {
  return try_resolve_type_ref(table, field.type.text).value_or(TypeRef());
}

// The default's value before its contract is tested, or nothing when its form or type is wrong.
std::optional<JsonValue> candidate_default(const DeclarationTable &table,
                                           const Expression &default_value, const TypeRef &type) {
  // `[]` is accepted only on a list type, e.g. on "list:builtin:Text" it gives an empty array; a
  // non-empty list goes on to static evaluation.
  if (default_value.is<ListExpression>() && default_value.as<ListExpression>().elements.empty() &&
      type.starts_with("list:")) {
    return JsonValue::array();
  }
  if (default_value.is<OptionalNoneExpression>()) {
    const std::optional<TypeRef> inner =
        try_resolve_type_ref(table, default_value.as<OptionalNoneExpression>().type.text);
    // The inner type must match exactly: `none(Text)` fits "optional:builtin:Text" but not
    // "builtin:Text"; a mismatch falls through to the literal path below.
    if (inner && "optional:" + *inner == type) {
      return JsonValue::object({{"present", false}});
    }
  }
  std::optional<StaticLiteral> literal = evaluate_static_literal(default_value);
  if (!literal) {
    return std::nullopt;
  }
  // An Int literal widens to a Float field (default 3 on a Float field is kept), but a Float
  // literal is never narrowed to Int.
  if (literal->type_ref == type ||
      (literal->type_ref == kBuiltinIntType && type == kBuiltinFloatType)) {
    return std::move(literal->value);
  }
  return std::nullopt;
}

}  // namespace

JsonObject lower_field_constraints(DeclarationTable &table, const FieldDeclaration &field) {
  FieldConstraintCheck check = check_field_constraints(field.constraints, field_type(table, field));
  // On a rejected contract the field still lowers, with an empty constraints object.
  if (!check.ok()) {
    table.diagnostics.push_back(
        new_diagnostic(DiagnosticCode::InvalidFieldConstraint, *check.error, field.source_ref));
    return {};
  }
  return std::move(check.constraints);
}

std::optional<JsonValue> lower_field_default(DeclarationTable &table,
                                             const FieldDeclaration &field) {
  if (!field.default_value) {
    return std::nullopt;
  }
  const TypeRef type = field_type(table, field);
  std::optional<JsonValue> value = candidate_default(table, *field.default_value, type);
  if (value) {
    // If the clauses themselves are rejected, the default is rejected too, so a field with bad
    // clauses and a default gets both an InvalidFieldConstraint and an InvalidFieldDefault.
    const FieldConstraintCheck check = check_field_constraints(field.constraints, type);
    if (!check.ok() || !value_satisfies_constraints(*value, check.constraints)) {
      value.reset();
    }
  }
  // One message covers a wrong form, a wrong type and a broken contract, and it points at the
  // default expression rather than the whole field.
  if (!value) {
    table.diagnostics.push_back(new_diagnostic(DiagnosticCode::InvalidFieldDefault,
                                               kInvalidDefaultMessage,
                                               field.default_value->source_ref));
  }
  return value;
}

}  // namespace jelvi
