/*
 * Lowers `X.member` and `value.field` accesses and `text(...)` conversions into expression records
 * of the flow graph. lower_field_access first asks named_enum whether the target is a bare symbol
 * declared as a type with an enum-member entry. If so, it makes an EnumValue record typed by the
 * enum key. Otherwise the target is inferred as an ordinary expression, and access_field looks its
 * type up in the record-field table, giving the access a type only when both the record and the
 * field are found. Each failure is reported, and a value is still returned.
 */
#include "ast_to_air/flow_graph/field_access.h"

#include <utility>

#include "ast_to_air/flow_graph/expression_typing.h"
#include "ast_to_air/flow_graph/message_text.h"
#include "field_contracts/builtin_types.h"

namespace jelvi {

namespace {

// The enum a bare symbol names, when it names one (its key in the enum-member map).
const std::string* named_enum(const FlowGraphBuilder& builder, const Expression& target) {
  // Only a bare symbol identifier can name an enum; any other target form falls through to
  // ordinary field access.
  if (!target.is<SymbolIdentifierExpression>()) return nullptr;
  auto symbol = builder.symbols().find(target.as<SymbolIdentifierExpression>().text);
  // A symbol that is absent, or is declared as something other than a type, is not an enum, so
  // `x.y` on it is lowered as a field access.
  if (symbol == builder.symbols().end() || symbol->second.kind != DeclarationKind::Type) {
    return nullptr;
  }
  // A type with no enum-member entry, such as a record, returns null, so lower_field_access treats
  // the target as a value.
  if (builder.enum_members().count(symbol->second.id) == 0) return nullptr;
  // The pointer is to a key inside the borrowed table, so it stays valid as long as the table
  // does.
  return &symbol->second.id;
}

LoweredValue make_enum_value(FlowGraphBuilder& builder, const std::string& enum_key,
                             const std::string& member, const SourceRef& source_ref) {
  // The member name travels as literal_text and the enum key as the type, so the value has the
  // enum's type even when the member is unknown.
  AirExpression record;
  record.id = take_expression_id(builder);
  record.kind = AirExpressionKind::EnumValue;
  record.literal_text = member;
  record.type_ref = enum_key;
  record.source_ref = source_ref;
  return push_expression(builder, std::move(record));
}

}  // namespace

namespace {

LoweredValue lower_enum_member(FlowGraphBuilder& builder, const std::string& enum_key,
                               const Expression& target, const std::string& member,
                               const SourceRef& member_source_ref, const SourceRef& source_ref) {
  // find is dereferenced without a check because named_enum already confirmed that enum_key has an
  // entry; this is the precondition for calling here.
  const auto& members = builder.enum_members().find(enum_key)->second;
  // An unknown member is reported on the member's own span, but the EnumValue is still made, so
  // later checks see a value of the enum type.
  if (members.count(member) == 0) {
    report(builder, DiagnosticCode::UnknownEnumVariant,
           fill_message("unknown member `{}` on enum `{}`",
                        {member, target.as<SymbolIdentifierExpression>().text}),
           member_source_ref);
  }
  return make_enum_value(builder, enum_key, member, source_ref);
}

// The field of a lowered target: typed when the target is a record that has the field.
LoweredValue access_field(FlowGraphBuilder& builder, const LoweredValue& target,
                          const std::string& field_name, const SourceRef& field_source_ref,
                          const SourceRef& source_ref) {
  // An untyped target was already reported where its type was lost, so the access is made untyped
  // without a second report.
  if (!target.type_ref) {
    return make_field_access_expression(builder, target, field_name, std::nullopt, source_ref);
  }
  auto record = builder.record_fields().find(*target.type_ref);
  // A typed target whose type has no record-field entry, such as Int or a list type, is an operand
  // error reported on the whole access span.
  if (record == builder.record_fields().end()) {
    report_operand_type_error(
        builder,
        fill_message("field access requires a resolved structured type, got `{}`",
                     {*target.type_ref}),
        source_ref);
    return make_field_access_expression(builder, target, field_name, std::nullopt, source_ref);
  }
  auto field = record->second.find(field_name);
  // An unknown field is reported on the span of the field name rather than on the span of the
  // whole access.
  if (field == record->second.end()) {
    report(builder, DiagnosticCode::UnknownExpressionField,
           fill_message("unknown field `{}` on type `{}`", {field_name, *target.type_ref}),
           field_source_ref);
    return make_field_access_expression(builder, target, field_name, std::nullopt, source_ref);
  }
  // Only this path gives the access a type: the field's declared type from the record-field table.
  return make_field_access_expression(builder, target, field_name, field->second.type_ref,
                                      source_ref);
}

LoweredValue convert_to_text(FlowGraphBuilder& builder, const LoweredValue& value,
                             const SourceRef& source_ref) {
  // An untyped operand skips the check entirely, and the conversion is still typed Text.
  if (value.type_ref) {
    const std::string& type = *value.type_ref;
    // The accepted types are Int, Text, Date, Float, Boolean and any key in the module's
    // enum-member table; for example, a `list:` type is reported, but lowering continues.
    const bool convertible = type == builtin_int_type() || type == builtin_text_type() ||
                             type == kBuiltinDateType || type == builtin_float_type() ||
                             type == builtin_boolean_type() ||
                             builder.enum_members().count(type) != 0;
    if (!convertible) {
      report_operand_type_error(
          builder,
          fill_message("text(...) accepts only Text, Boolean, Int, Float or an enum, got `{}`",
                       {type}),
          source_ref);
    }
  }
  // Even after a rejected operand, the result is typed Text, so code that uses it is checked as if
  // the conversion had succeeded.
  return make_expression(builder, AirExpressionKind::TextConversion, {value.value_ref},
                         builtin_text_type(), source_ref);
}

}  // namespace

LoweredValue lower_field_access(FlowGraphBuilder& builder, const Expression& target,
                                const std::string& field_name, const SourceRef& field_source_ref,
                                const SourceRef& source_ref) {
  // The enum lookup comes first, so a type name that is an enum never reaches infer_expression and
  // is never reported as a missing value.
  if (const std::string* enum_key = named_enum(builder, target)) {
    return lower_enum_member(builder, *enum_key, target, field_name, field_source_ref, source_ref);
  }
  // A symbol naming a record type is reported as no value here and arrives without a type.
  LoweredValue value = infer_expression(builder, target, ValueContext::Expression);
  return access_field(builder, value, field_name, field_source_ref, source_ref);
}

LoweredValue make_field_access_expression(FlowGraphBuilder& builder, const LoweredValue& target,
                                          const std::string& field_name,
                                          std::optional<std::string> field_type,
                                          const SourceRef& source_ref) {
  AirExpression record;
  record.id = take_expression_id(builder);
  record.kind = AirExpressionKind::FieldAccess;
  record.operands.push_back(target.value_ref);
  record.field_name = field_name;
  record.type_ref = std::move(field_type);
  record.source_ref = source_ref;
  return push_expression(builder, std::move(record));
}

LoweredValue lower_text_conversion(FlowGraphBuilder& builder, const Expression& operand,
                                   const SourceRef& source_ref) {
  // The operand is inferred with no expected type; convert_to_text performs the only type check.
  LoweredValue value = infer_expression(builder, operand, ValueContext::Expression);
  return convert_to_text(builder, value, source_ref);
}

}  // namespace jelvi
