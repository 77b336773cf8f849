#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <utility>

#include "air/air_enums.h"
#include "air_reader/air_read_error.h"
#include "air_reader/value_readers.h"
#include "json/json_value.h"

namespace jelvi {

// The position of `name` among an enumeration's variant names, matched byte for byte; an unknown
// name fails with the full name list in table order.
AirReadResult<std::size_t> match_enum_variant(std::string_view name,
                                              std::span<const std::string_view> names);

// An enumeration value written as its variant name, or as a one-entry object whose key is the name
// and whose value is null. The name is matched before the entry's value is looked at.
AirReadResult<std::size_t> read_enum_variant(JsonValue&& value,
                                             std::span<const std::string_view> names);

// The readers of one AIR enumeration, over its name table: each enumeration matches against its
// own names only, so "stop" is position 1 of AirFailureMode and position 12 of AirFlowNodeKind.
template <AirEnum E>
AirReadResult<E> match_air_enum_variant(std::string_view name) {
  auto position = match_enum_variant(name, AirEnumTraits<E>::names);
  if (!position) return std::move(position).error();
  return static_cast<E>(position.value());
}

template <AirEnum E>
AirReadResult<E> read_air_enum(JsonValue&& value) {
  auto position = read_enum_variant(std::move(value), AirEnumTraits<E>::names);
  if (!position) return std::move(position).error();
  return static_cast<E>(position.value());
}

// Null is absent; every other value reads as for a required field.
template <AirEnum E>
AirReadResult<std::optional<E>> read_optional_air_enum(JsonValue&& value) {
  return read_optional<E>(std::move(value), read_air_enum<E>);
}

}  // namespace jelvi
