// Memories, record types and enums, and module constants (`define`).

#include <optional>
#include <string>
#include <utility>

#include "ast_to_air/declarations/declaration_table.h"
#include "ast_to_air/declarations/module_records.h"
#include "ast_to_air/declarations/numeric_literals.h"
#include "ast_to_air/declarations/type_refs.h"
#include "ast_to_air/module/module_lowering.h"
#include "field_contracts/static_literal.h"

namespace jelvi {

namespace {

// The type and literal text of a constant's value, when the value is one that a `define` accepts.
struct ConstantValue {
  std::string type_ref;
  // Set only for enum members (the member name) and dates (the date text); scalar literals keep
  // their text in the expression itself.
  std::optional<std::string> literal_text;  // an enum member or a date
};

// `Enum.member`: the type of the enum and the member's name, checked against the enum's members.
std::optional<ConstantValue> enum_member_value(ModuleLowering &lowering,
                                               const FieldAccessExpression &access) {
  // Only `Name.member` with a bare name on the left counts; any other field access is not an
  // accepted constant.
  if (!access.target->is<SymbolIdentifierExpression>()) return std::nullopt;
  const std::string &enum_name = access.target->as<SymbolIdentifierExpression>().text;
  const DeclarationTable &table = lowering.table;
  auto entry = table.symbols.find(enum_name);
  if (entry == table.symbols.end() || entry->second.kind != DeclarationKind::Type) {
    return std::nullopt;
  }
  auto members = table.enum_members.find(entry->second.id);
  // A type with no entry in enum_members is not accepted either.
  if (members == table.enum_members.end()) return std::nullopt;
  const std::string &member = access.field.text;
  // An unknown member is reported but the value is still returned, so the caller does not also
  // report an unsupported expression.
  if (members->second.count(member) == 0) {
    lowering.report(DiagnosticCode::UnknownEnumVariant,
                    "unknown member `" + member + "` on enum `" + enum_name + "`",
                    access.field.source_ref);
  }
  return ConstantValue{entry->second.id, member};
}

// Maps the value's expression kind to a type; Text, Int, Float and Boolean literals need no
// further check, and any kind not listed is refused.
std::optional<ConstantValue> constant_value(ModuleLowering &lowering, const Expression &value) {
  switch (value.kind()) {
    case ExpressionKind::Text:
      return ConstantValue{"builtin:Text", std::nullopt};
    case ExpressionKind::Integer:
      return ConstantValue{"builtin:Int", std::nullopt};
    case ExpressionKind::Float:
      return ConstantValue{"builtin:Float", std::nullopt};
    case ExpressionKind::Boolean:
      return ConstantValue{"builtin:Boolean", std::nullopt};
    case ExpressionKind::FieldAccess:
      return enum_member_value(lowering, value.as<FieldAccessExpression>());
    case ExpressionKind::DateConversion:
      // A date is accepted only when it evaluates statically; its literal value is then read as a
      // string.
      if (auto literal = evaluate_static_literal(value)) {
        return ConstantValue{literal->type_ref, literal->value.get<std::string>()};
      }
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

}  // namespace

void lower_memory(ModuleLowering &lowering, const MemoryDeclaration &declaration) {
  lowering.document.definitions.memories.push_back(
      build_air_memory(lowering.table.module_name, declaration));
}

void lower_type(ModuleLowering &lowering, const TypeDeclaration &declaration) {
  std::vector<AirTypeField> fields =
      lower_type_fields(lowering.table, declaration, declaration.fields);
  lowering.document.definitions.types.push_back(
      build_air_type(lowering.table.module_name, declaration, std::move(fields)));
}

void lower_constant(ModuleLowering &lowering, const DefineDeclaration &declaration) {
  // The written type is resolved first and kept as the constant's type even when the value does
  // not fit it.
  std::string declared =
      resolve_type_ref(lowering.table, declaration.type.text, declaration.type.source_ref);
  const Expression &value = declaration.value;
  std::optional<ConstantValue> found = constant_value(lowering, value);
  if (!found) {
    lowering.report(DiagnosticCode::UnsupportedModuleConstantExpression,
                    "`define` accepts scalar literals, date(\"YYYY-MM-DD\") with a valid civil "
                    "date, and qualified enum members",
                    value.source_ref);
    // An unsupported value leaves no constant at all.
    return;
  }
  // A mismatch is only reported; the constant is still emitted with the declared type.
  if (!accepts_value_type(declared, found->type_ref)) {
    lowering.report(DiagnosticCode::IncompatibleExpressionType,
                    "define expects `" + declared + "`, got `" + found->type_ref + "`",
                    value.source_ref);
  }

  AirConstant constant{.id = lowering.local_key("constant", declaration.name),
                       .name = declaration.name,
                       .type_ref = std::move(declared),
                       .source_ref = declaration.source_ref};
  // The literal field is chosen by the expression's kind; dates and enum members fall to the
  // default case and store the text kept from constant_value.
  switch (value.kind()) {
    case ExpressionKind::Text:
      constant.literal_text = value.as<TextExpression>().value;
      break;
    case ExpressionKind::Integer: {
      const std::string &text = value.as<IntegerExpression>().text;
      // The text is stored as written; parse_int_literal is given the table and position, and its
      // result is not kept.
      parse_int_literal(lowering.table, text, value.source_ref);
      constant.literal_int = text;
      break;
    }
    case ExpressionKind::Float: {
      const std::string &text = value.as<FloatExpression>().text;
      // Likewise for floats: the constant holds the written text.
      parse_float_literal(lowering.table, text, value.source_ref);
      constant.literal_float = text;
      break;
    }
    case ExpressionKind::Boolean:
      constant.literal_boolean = value.as<BooleanExpression>().value;
      break;
    default:
      constant.literal_text = std::move(found->literal_text);
      break;
  }
  lowering.document.definitions.constants.push_back(std::move(constant));
}

}  // namespace jelvi
