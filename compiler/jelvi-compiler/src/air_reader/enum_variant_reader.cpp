/*
 * Matches variant names against a name table, and accepts a variant either as a bare string or as
 * a one-entry object with a null value.
 */
#include "air_reader/enum_variant_reader.h"

#include "air_reader/read_messages.h"

namespace jelvi {

AirReadResult<std::size_t> match_enum_variant(std::string_view name,
                                              std::span<const std::string_view> names) {
  for (std::size_t position = 0; position < names.size(); ++position) {
    if (names[position] == name) return position;
  }
  return unknown_variant(name, names);
}

AirReadResult<std::size_t> read_enum_variant(JsonValue&& value,
                                             std::span<const std::string_view> names) {
  if (value.is_string()) return match_enum_variant(value.get_ref<const std::string&>(), names);
  if (!value.is_object()) return invalid_type(value, "string or map");
  const JsonObject& object = value.get_ref<const JsonObject&>();
  // Zero entries or several entries fail before any name is compared, for example {} or {"a":
  // null, "b": null}.
  if (object.size() != 1) return invalid_map_entry_count();
  const auto& [name, unit] = *object.begin();
  auto matched = match_enum_variant(name, names);
  if (!matched) return matched;
  // A known name with a non-null value, such as {"stop": 1}, still fails, and the error is
  // reported against that value.
  if (!unit.is_null()) return invalid_type(unit, "unit");
  return matched;
}

}  // namespace jelvi
