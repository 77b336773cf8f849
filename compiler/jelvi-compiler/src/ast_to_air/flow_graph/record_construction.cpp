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

struct RecordType {
  const std::string* id = nullptr;  // the record type's TypeRef
  const RecordFieldMap* fields = nullptr;
};

RecordType find_record_type(const FlowGraphBuilder& builder, const std::string& type_ref) {
  auto found = builder.record_fields().find(type_ref);
  if (found == builder.record_fields().end()) return {};
  return {&found->first, &found->second};
}

RecordType find_constructed_type(const FlowGraphBuilder& builder, const std::string& type_name) {
  auto symbol = builder.symbols().find(type_name);
  if (symbol == builder.symbols().end() || symbol->second.kind != DeclarationKind::Type) return {};
  return find_record_type(builder, symbol->second.id);
}

[[noreturn]] void unvalidated_default() {
  throw std::logic_error("entered unreachable code: defaults are validated before graph lowering");
}

// The value reference of a left-out field's stored default; records it needs are appended.
std::string default_value_ref(FlowGraphBuilder& builder, const std::string& type_ref,
                              const JsonValue& default_value, const SourceRef& source_ref) {
  if (type_ref.starts_with(kOptionalPrefix)) {
    return make_expression(builder, AirExpressionKind::OptionalNone, {}, type_ref, source_ref)
        .value_ref;
  }
  if (type_ref.starts_with(kListPrefix)) {
    return make_expression(builder, AirExpressionKind::ConstructList, {}, type_ref, source_ref)
        .value_ref;
  }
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
  if (type_ref == kBuiltinDateType) {
    if (!default_value.is_string()) unvalidated_default();
    return make_expression(builder, AirExpressionKind::DateConversion,
                           {"literal:string:" + default_value.get<std::string>()}, type_ref,
                           source_ref)
        .value_ref;
  }
  unvalidated_default();
}

// Lowers one provided field value and checks it against the field's contract and type.
std::string lower_field_value(FlowGraphBuilder& builder, const std::string& name,
                              const RecordFieldInfo& info, const RecordField& field) {
  LoweredValue value =
      lower_expression_expecting(builder, *field.value, info.type_ref, ValueContext::Expression);
  if (auto literal = evaluate_static_literal(*field.value)) {
    if (!value_satisfies_constraints(literal->value, info.constraints)) {
      report(builder, DiagnosticCode::InvalidFieldConstraint,
             fill_message("record field `{}` violates constraints {}",
                          {name, constraints_debug_text(info.constraints)}),
             field.source_ref);
    }
  }
  if (value.type_ref && info.type_ref && *value.type_ref != *info.type_ref &&
      !(*value.type_ref == builtin_int_type() && *info.type_ref == builtin_float_type())) {
    report(builder, DiagnosticCode::RecordFieldTypeMismatch,
           fill_message("record field `{}` expects `{}` but expression produces `{}`",
                        {name, *info.type_ref, *value.type_ref}),
           field.value->source_ref);
  }
  return std::move(value.value_ref);
}

}  // namespace

LoweredValue lower_record_construction(FlowGraphBuilder& builder, const std::string& type_name,
                                       const std::vector<RecordField>& fields,
                                       const Expression* base, const SourceRef& source_ref) {
  RecordType record_type;
  std::optional<std::string> base_ref;
  if (base != nullptr) {
    LoweredValue base_value =
        lower_expression_expecting(builder, *base, std::nullopt, ValueContext::Expression);
    if (base_value.type_ref) record_type = find_record_type(builder, *base_value.type_ref);
    base_ref = std::move(base_value.value_ref);
  } else {
    record_type = find_constructed_type(builder, type_name);
  }
  if (record_type.fields == nullptr) {
    report(builder, DiagnosticCode::UnknownRecordType,
           fill_message("unknown local record type `{}`", {type_name}), source_ref);
    return {"unresolved:record:" + type_name + ":" + std::to_string(source_ref.start_byte),
            std::nullopt, false};
  }

  // The last item of a name is the one whose value is lowered.
  std::map<std::string, const RecordField*> provided;
  for (const RecordField& field : fields) {
    if (record_type.fields->count(field.name) == 0) {
      report(builder, DiagnosticCode::UnknownRecordField,
             fill_message("unknown field `{}` on record type `{}`", {field.name, type_name}),
             field.source_ref);
      continue;
    }
    auto [entry, inserted] = provided.try_emplace(field.name, &field);
    if (!inserted) {
      entry->second = &field;
      report(builder, DiagnosticCode::DuplicateRecordField,
             fill_message("record field `{}` is provided more than once", {field.name}),
             field.source_ref);
    }
  }

  std::vector<const DeclaredField*> declared;
  declared.reserve(record_type.fields->size());
  for (const DeclaredField& field : *record_type.fields) declared.push_back(&field);
  std::sort(declared.begin(), declared.end(),
            [](const DeclaredField* a, const DeclaredField* b) { return a->first < b->first; });

  std::vector<AirRecordField> record_fields;
  for (const DeclaredField* declared_field : declared) {
    const auto& [name, info] = *declared_field;
    auto given = provided.find(name);
    if (given != provided.end()) {
      record_fields.push_back({name, lower_field_value(builder, name, info, *given->second)});
    } else if (base == nullptr) {
      if (!info.default_value || !info.type_ref) {
        report(builder, DiagnosticCode::MissingRecordField,
               fill_message("record type `{}` requires field `{}`", {type_name, name}), source_ref);
        continue;
      }
      record_fields.push_back(
          {name, default_value_ref(builder, *info.type_ref, *info.default_value, source_ref)});
    }
  }

  AirExpression record;
  record.id = take_expression_id(builder);
  record.kind =
      base != nullptr ? AirExpressionKind::CopyRecord : AirExpressionKind::ConstructRecord;
  if (base_ref) record.operands.push_back(std::move(*base_ref));
  record.record_fields = std::move(record_fields);
  record.type_ref = *record_type.id;
  record.source_ref = source_ref;
  return push_expression(builder, std::move(record));
}

}  // namespace jelvi
