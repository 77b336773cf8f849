/*
 * Lowers a record construction or copy into one AIR expression whose fields are listed in
 * ascending name order. The record type comes either from a `Type` symbol named in the
 * construction or from the lowered base's type; when neither resolves, an unresolved reference is
 * returned after a report. Given fields are first filtered for unknown and repeated names. Then
 * each declared field is handled in name order: a given value is lowered against the field's type
 * and checked, a left-out field of a construction gets its stored default, and a left-out field of
 * a copy is kept from the base.
 */
#include "ast_to_air/flow_graph/record_construction.h"

#include <algorithm>
#include <map>
#include <stdexcept>
#include <utility>

#include "ast_to_air/flow_graph/constraints_debug_text.h"
#include "ast_to_air/flow_graph/expression_typing.h"
#include "ast_to_air/flow_graph/message_text.h"
#include "field_contracts/builtin_types.h"
#include "field_contracts/field_constraints.h"
#include "field_contracts/static_literal.h"
#include "json/json_text_writer.h"

namespace jelvi {

namespace {

using DeclaredField = std::pair<const std::string, RecordFieldInfo>;

// Both pointers are null when no record type was found; otherwise they point at the key and value
// of an entry in the builder's record field map.
struct RecordType {
  const std::string* id = nullptr;  // the record type's TypeRef
  const RecordFieldMap* fields = nullptr;
};

RecordType find_record_type(const FlowGraphBuilder& builder, const std::string& type_ref) {
  auto found = builder.record_fields().find(type_ref);
  if (found == builder.record_fields().end()) return {};
  return {&found->first, &found->second};
}

// Only a symbol declared as a type is looked up among record fields, so a name bound to anything
// else resolves as unknown.
RecordType find_constructed_type(const FlowGraphBuilder& builder, const std::string& type_name) {
  auto symbol = builder.symbols().find(type_name);
  if (symbol == builder.symbols().end() || symbol->second.kind != DeclarationKind::Type) return {};
  return find_record_type(builder, symbol->second.id);
}

// Reached when a stored default's JSON kind does not fit its field type, or the type is none of
// those handled below.
[[noreturn]] void unvalidated_default() {
  throw std::logic_error("entered unreachable code: defaults are validated before graph lowering");
}

// The value reference of a left-out field's stored default; records it needs are appended.
std::string default_value_ref(FlowGraphBuilder& builder, const std::string& type_ref,
                              const JsonValue& default_value, const SourceRef& source_ref) {
  // Optional and list fields ignore the stored default value: they always get a fresh none or
  // empty list expression.
  if (type_ref.starts_with(kOptionalPrefix)) {
    return make_expression(builder, AirExpressionKind::OptionalNone, {}, type_ref, source_ref)
        .value_ref;
  }
  if (type_ref.starts_with(kListPrefix)) {
    return make_expression(builder, AirExpressionKind::ConstructList, {}, type_ref, source_ref)
        .value_ref;
  }
  // Int and Float take the default's JSON text without a kind check, so a stored 3 becomes
  // `literal:int:3`.
  if (type_ref == builtin_int_type()) return "literal:int:" + print_json_text(default_value);
  if (type_ref == builtin_float_type()) return "literal:float:" + print_json_text(default_value);
  if (type_ref == builtin_text_type()) {
    if (!default_value.is_string()) unvalidated_default();
    return "literal:string:" + default_value.get<std::string>();
  }
  if (type_ref == builtin_boolean_type()) {
    if (!default_value.is_boolean()) unvalidated_default();
    return default_value.get<bool>() ? "literal:bool:true" : "literal:bool:false";
  }
  // A date default is its string lowered through a date conversion expression.
  if (type_ref == kBuiltinDateType) {
    if (!default_value.is_string()) unvalidated_default();
    return make_expression(builder, AirExpressionKind::DateConversion,
                           {"literal:string:" + default_value.get<std::string>()}, type_ref,
                           source_ref)
        .value_ref;
  }
  unvalidated_default();
}

// Checks a lowered field value against the field's contract (for a literal) and its type.
void check_field_value(FlowGraphBuilder& builder, const std::string& name,
                       const RecordFieldInfo& info, const RecordField& field,
                       const LoweredValue& value) {
  // The contract check runs only for a value that evaluates statically; a computed value is
  // checked by its type alone.
  if (auto literal = evaluate_static_literal(*field.value)) {
    if (!value_satisfies_constraints(literal->value, info.constraints)) {
      report(builder, DiagnosticCode::InvalidFieldConstraint,
             fill_message("record field `{}` violates constraints {}",
                          {name, constraints_debug_text(info.constraints)}),
             field.source_ref);
    }
  }
  // Nothing is reported when either type is unknown, and an Int value is accepted for a Float
  // field, so Int into Float passes while Float into Int is a mismatch.
  if (value.type_ref && info.type_ref && *value.type_ref != *info.type_ref &&
      !(*value.type_ref == builtin_int_type() && *info.type_ref == builtin_float_type())) {
    report(builder, DiagnosticCode::RecordFieldTypeMismatch,
           fill_message("record field `{}` expects `{}` but expression produces `{}`",
                        {name, *info.type_ref, *value.type_ref}),
           field.value->source_ref);
  }
}

// The functions from here to lower_record_construction are on the stack once per nesting level
// of records (a copy's base, a field's value), so they keep their frames small.

void append_given_field(FlowGraphBuilder& builder, const DeclaredField& declared,
                        const RecordField& field, std::vector<AirRecordField>& record_fields) {
  LoweredValue value = lower_expression_expecting(builder, *field.value, declared.second.type_ref,
                                                  ValueContext::Expression);
  check_field_value(builder, declared.first, declared.second, field, value);
  record_fields.push_back({declared.first, std::move(value.value_ref)});
}

void append_default_field(FlowGraphBuilder& builder, const DeclaredField& declared,
                          const std::string& type_name, const SourceRef& source_ref,
                          std::vector<AirRecordField>& record_fields) {
  const auto& [name, info] = declared;
  // A left-out field without both a stored default and a known type is reported and omitted; the
  // record is still built without it.
  if (!info.default_value || !info.type_ref) {
    report(builder, DiagnosticCode::MissingRecordField,
           fill_message("record type `{}` requires field `{}`", {type_name, name}), source_ref);
    return;
  }
  record_fields.push_back(
      {name, default_value_ref(builder, *info.type_ref, *info.default_value, source_ref)});
}

LoweredValue unresolved_record(FlowGraphBuilder& builder, const std::string& type_name,
                               const SourceRef& source_ref) {
  report(builder, DiagnosticCode::UnknownRecordType,
         fill_message("unknown local record type `{}`", {type_name}), source_ref);
  // The start byte keeps two unresolved constructions of one type apart, e.g.
  // `unresolved:record:T:42`; having no type, this value skips the field type check.
  return {"unresolved:record:" + type_name + ":" + std::to_string(source_ref.start_byte()),
          std::nullopt, false};
}

// The given fields by name, after the unknown and repeated ones are reported; the last item of a
// name is the one whose value is lowered.
std::map<std::string, const RecordField*> provided_fields(FlowGraphBuilder& builder,
                                                          const RecordType& record_type,
                                                          const std::string& type_name,
                                                          const std::vector<RecordField>& fields) {
  std::map<std::string, const RecordField*> provided;
  for (const RecordField& field : fields) {
    // An unknown field's value expression is never lowered, so nothing inside it is reported.
    if (record_type.fields->count(field.name) == 0) {
      report(builder, DiagnosticCode::UnknownRecordField,
             fill_message("unknown field `{}` on record type `{}`", {field.name, type_name}),
             field.source_ref);
      continue;
    }
    // A repeat replaces the stored pointer and is reported at its own position: three items named
    // `a` give two reports and only the third is lowered.
    auto [entry, inserted] = provided.try_emplace(field.name, &field);
    if (!inserted) {
      entry->second = &field;
      report(builder, DiagnosticCode::DuplicateRecordField,
             fill_message("record field `{}` is provided more than once", {field.name}),
             field.source_ref);
    }
  }
  return provided;
}

// The declared fields in ascending byte order of their names.
std::vector<const DeclaredField*> sorted_fields(const RecordType& record_type) {
  std::vector<const DeclaredField*> declared;
  declared.reserve(record_type.fields->size());
  for (const DeclaredField& field : *record_type.fields) declared.push_back(&field);
  // Sorting here makes the output order independent of the order in which the field map iterates.
  std::sort(declared.begin(), declared.end(),
            [](const DeclaredField* a, const DeclaredField* b) { return a->first < b->first; });
  return declared;
}

LoweredValue push_record(FlowGraphBuilder& builder, const RecordType& record_type,
                         const std::string* base_ref, std::vector<AirRecordField>& record_fields,
                         const SourceRef& source_ref) {
  AirExpression record;
  // The id is taken after every field value has been lowered, so the expressions made for those
  // values got their ids first.
  record.id = take_expression_id(builder);
  // A non-null base makes this a copy whose only operand is the base's value reference.
  record.kind =
      base_ref != nullptr ? AirExpressionKind::CopyRecord : AirExpressionKind::ConstructRecord;
  if (base_ref != nullptr) record.operands.push_back(*base_ref);
  record.record_fields = std::move(record_fields);
  record.type_ref = *record_type.id;
  record.source_ref = source_ref;
  return push_expression(builder, std::move(record));
}

// The record of a known type: given fields (and, for a construction, defaults) in name order.
LoweredValue build_record(FlowGraphBuilder& builder, const RecordType& record_type,
                          const std::string& type_name, const std::vector<RecordField>& fields,
                          const std::string* base_ref, const SourceRef& source_ref) {
  const std::map<std::string, const RecordField*> provided =
      provided_fields(builder, record_type, type_name, fields);
  std::vector<AirRecordField> record_fields;
  // Values are lowered in field name order, not written order: `record T with b = f(), a = g()`
  // lowers g() before f().
  for (const DeclaredField* declared : sorted_fields(record_type)) {
    auto given = provided.find(declared->first);
    if (given != provided.end()) {
      append_given_field(builder, *declared, *given->second, record_fields);
    } else if (base_ref == nullptr) {
      append_default_field(builder, *declared, type_name, source_ref, record_fields);
    }  // a copy keeps the base's value of a field it does not give
  }
  return push_record(builder, record_type, base_ref, record_fields, source_ref);
}

LoweredValue build_copy(FlowGraphBuilder& builder, const LoweredValue& base,
                        const std::vector<RecordField>& fields, const SourceRef& source_ref) {
  // Built once so build_record, which takes a string reference, can use the copy name in messages
  // and references.
  static const std::string copy_type_name(kCopyTypeName);
  RecordType record_type;
  // A base with no type, or whose type has no record fields, leaves record_type empty and is
  // reported as the unknown record type `copy`.
  if (base.type_ref) record_type = find_record_type(builder, *base.type_ref);
  if (record_type.fields == nullptr) return unresolved_record(builder, copy_type_name, source_ref);
  return build_record(builder, record_type, copy_type_name, fields, &base.value_ref, source_ref);
}

}  // namespace

LoweredValue lower_record_construction(FlowGraphBuilder& builder, const std::string& type_name,
                                       const std::vector<RecordField>& fields,
                                       const Expression* base, const SourceRef& source_ref) {
  if (base != nullptr) {
    // The base's records and diagnostics come first, and stay even when it is no record.
    LoweredValue base_value =
        lower_expression_expecting(builder, *base, no_expected_type(), ValueContext::Expression);
    return build_copy(builder, base_value, fields, source_ref);
  }
  // A name that is not a type symbol, or a type with no record fields, is reported as unknown.
  RecordType record_type = find_constructed_type(builder, type_name);
  if (record_type.fields == nullptr) return unresolved_record(builder, type_name, source_ref);
  return build_record(builder, record_type, type_name, fields, nullptr, source_ref);
}

}  // namespace jelvi
