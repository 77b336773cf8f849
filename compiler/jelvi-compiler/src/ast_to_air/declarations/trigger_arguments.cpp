/*
 * Classifies the `with` arguments of a trigger. lower_trigger_argument first asks
 * collect_payload_path whether the value is `payload` followed by field accesses. A non-empty path
 * on an `on request` trigger becomes a "$."-joined payload path. Every other value goes to
 * static_argument, which accepts literals and module `define` constants and reports anything else.
 * build_payload_contract wraps a non-empty map of fields in a fixed JSON contract capped at
 * kPayloadMaxBytes.
 */
#include "ast_to_air/declarations/trigger_arguments.h"

#include <algorithm>

#include "ast_to_air/declarations/numeric_literals.h"
#include "ast_to_air/declarations/static_value_key.h"

namespace jelvi {

namespace {

constexpr std::uint64_t kPayloadMaxBytes = 65536;

// Peels nested parentheses in a loop. It stops at a parenthesised node whose value is null and
// returns that node itself.
const Expression &without_parentheses(const Expression &expression) {
  const Expression *inner = &expression;
  while (inner->is<ParenthesizedExpression>() && inner->as<ParenthesizedExpression>().value) {
    inner = inner->as<ParenthesizedExpression>().value.get();
  }
  return *inner;
}

// Joins the fields after "$." with dots, so ["order", "id"] gives "$.order.id".
std::string payload_path_text(const std::vector<std::string> &fields) {
  std::string path = "$.";
  for (std::size_t index = 0; index < fields.size(); ++index) {
    if (index > 0) {
      path += '.';
    }
    path += fields[index];
  }
  return path;
}

void report(DeclarationTable &table, std::string message, const SourceRef &source_ref) {
  table.diagnostics.push_back(
      new_diagnostic(DiagnosticCode::InvalidTriggerArgument, message, source_ref));
}

TriggerArgumentValue static_argument(DeclarationTable &table, const CallArgument &argument) {
  const Expression &value = argument.value;
  switch (value.kind()) {
    case ExpressionKind::Text:
      return TriggerStaticArgument{static_value_key(value), builtin_text_type()};
    case ExpressionKind::Integer:
      // An Int outside its domain is reported, and the argument is kept all the same.
      parse_int_literal(table, value.as<IntegerExpression>().text, value.source_ref);
      return TriggerStaticArgument{static_value_key(value), builtin_int_type()};
    case ExpressionKind::Float:
      // As with Int, the parse only reports an out-of-domain value, and the key keeps the number
      // as written.
      parse_float_literal(table, value.as<FloatExpression>().text, value.source_ref);
      return TriggerStaticArgument{static_value_key(value), builtin_float_type()};
    case ExpressionKind::Boolean:
      return TriggerStaticArgument{static_value_key(value), builtin_boolean_type()};
    case ExpressionKind::SymbolIdentifier: {
      const std::string &name = value.as<SymbolIdentifierExpression>().text;
      const auto entry = table.symbols.find(name);
      // Only a `define` yields a static value: its DefinitionKey id replaces the symbol key, and
      // its declared output type goes with it. Any other symbol, including a type, is rejected.
      if (entry != table.symbols.end() && entry->second.kind == DeclarationKind::Define) {
        return TriggerStaticArgument{entry->second.id, entry->second.output_type};
      }
      report(table,
             "trigger argument `" + argument.name +
                 "` must use a literal or module `define`, got `" + name + "`",
             value.source_ref);
      return TriggerRejectedArgument{};
    }
    default:
      report(table,
             "trigger argument `" + argument.name +
                 "` accepts only a literal or module `define`; host or graph values are not "
                 "allowed",
             value.source_ref);
      return TriggerRejectedArgument{};
  }
}

}  // namespace

std::optional<std::vector<std::string>> collect_payload_path(const Expression &expression) {
  std::vector<std::string> fields;  // innermost access last while walking down
  const Expression *current = &without_parentheses(expression);
  while (current->is<FieldAccessExpression>()) {
    const FieldAccessExpression &access = current->as<FieldAccessExpression>();
    // A field access without a target cannot belong to a payload path.
    if (!access.target) {
      return std::nullopt;
    }
    fields.push_back(access.field.text);
    current = &without_parentheses(*access.target);
  }
  // The bare name `payload` with no accesses gives an empty vector, which is distinct from
  // nothing.
  if (!current->is<ValueIdentifierExpression>() ||
      current->as<ValueIdentifierExpression>().text != "payload") {
    return std::nullopt;
  }
  // Fields were gathered from the outermost access inward. For `payload.order.id` they arrive as
  // [id, order] and are reversed to [order, id].
  std::reverse(fields.begin(), fields.end());
  return fields;
}

TriggerArgumentValue lower_trigger_argument(DeclarationTable &table, const CallArgument &argument,
                                            std::string_view event_kind) {
  const std::optional<std::vector<std::string>> path = collect_payload_path(argument.value);
  if (path) {
    // Neither report returns here. The argument falls through to static_argument, which reports
    // the payload expression again under its default case and returns it rejected.
    if (event_kind != "request") {
      report(table,
             "trigger argument `" + argument.name +
                 "` can map `payload.<field>` only on `on request` triggers",
             argument.value.source_ref);
    } else if (path->empty()) {
      report(table,
             "trigger argument `" + argument.name + "` must map a JSON field as `payload.<field>`",
             argument.value.source_ref);
    } else {
      return TriggerPayloadArgument{payload_path_text(*path)};
    }
  }
  return static_argument(table, argument);
}

std::optional<AirTriggerPayloadContract> build_payload_contract(
    const std::map<std::string, std::string> &payload_map,
    const std::optional<SourceRef> &source_ref) {
  // With no mapped field, the trigger carries no contract at all.
  if (payload_map.empty()) {
    return std::nullopt;
  }
  return AirTriggerPayloadContract{.format = "json",
                                   .content_types = {"application/json"},
                                   .max_bytes = kPayloadMaxBytes,
                                   .map = payload_map,
                                   .source_ref = source_ref.value_or(generated_source_ref())};
}

}  // namespace jelvi
