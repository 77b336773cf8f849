#pragma once

// The `with <input> as <value>` arguments of a trigger: a static value (a literal or a module
// `define`) or, on `on request` triggers, a field of the request payload; and the payload contract
// a trigger carries when some argument maps a payload field.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "air/air_document.h"
#include "source/source_ref.h"
#include "ast_to_air/declarations/declaration_table.h"
#include "field_contracts/builtin_types.h"
#include "parser/ast/expression.h"
#include "parser/ast/statement.h"

namespace jelvi {

// The input is filled from the request payload at `path` ("$.order.id").
struct TriggerPayloadArgument {
  std::string path;
  friend bool operator==(const TriggerPayloadArgument &, const TriggerPayloadArgument &) = default;
};
// A static value: a literal's value key or a constant's DefinitionKey, with its type if known.
struct TriggerStaticArgument {
  std::string value_ref;
  std::optional<TypeRef> type_ref;
  friend bool operator==(const TriggerStaticArgument &, const TriggerStaticArgument &) = default;
};
// Every problem is already reported; the caller drops the argument.
struct TriggerRejectedArgument {
  friend bool operator==(const TriggerRejectedArgument &,
                         const TriggerRejectedArgument &) = default;
};
using TriggerArgumentValue =
    std::variant<TriggerPayloadArgument, TriggerStaticArgument, TriggerRejectedArgument>;

// The field names below `payload` (outermost access last), looking through parentheses at every
// level; [] for the bare name payload; nothing for any other expression.
std::optional<std::vector<std::string>> collect_payload_path(const Expression &expression);

// Classifies one trigger argument; `event_kind` is the word of the trigger's `on` clause.
TriggerArgumentValue lower_trigger_argument(DeclarationTable &table, const CallArgument &argument,
                                            std::string_view event_kind);

// Nothing for an empty map; otherwise the JSON payload contract of at most 65536 bytes, at
// `source_ref` or, without one, at the generated span.
std::optional<AirTriggerPayloadContract> build_payload_contract(
    const std::map<std::string, std::string> &payload_map,
    const std::optional<SourceRef> &source_ref);

}  // namespace jelvi
