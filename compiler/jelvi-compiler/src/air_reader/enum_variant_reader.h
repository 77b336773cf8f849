#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "air_reader/air_read_error.h"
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

}  // namespace jelvi
