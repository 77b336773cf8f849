#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "air_reader/air_read_error.h"
#include "json/json_tape.h"
#include "json/json_value.h"

namespace jelvi {

// The message texts of the AIR reader. Every failure of every reader is built here, so that the
// generic record and value readers never spell a message themselves.

// What was found, as the messages name it: "null", "boolean `true`", "integer `7`",
// "floating point `3.0`", "string \"x\"", "sequence", "map".
std::string describe_found_value(const JsonValue& found);
// The same for the event at a tape cursor; the parts of a value that are not values themselves
// read "key \"x\"", "end of map", "end of sequence" and "end of input".
std::string describe_found_value(const JsonTapeCursor& found);

// "struct AirFlowNode".
std::string describe_expected_record(std::string_view record_name);
// "struct AirFlowNode with 18 elements" ("element" for one field).
std::string describe_record_length(std::string_view record_name, std::size_t field_count);

// `run`, `value` or `source_ref`, one of `role`, `timeout_ms`, ...
std::string format_name_list(std::span<const std::string_view> names);

AirReadError invalid_type(const JsonTapeCursor& found, std::string_view expected);
AirReadError invalid_negative_integer(std::int64_t found, std::string_view expected);
AirReadError invalid_map_entry_count();
AirReadError invalid_length(std::size_t index, std::string_view expected);
AirReadError too_many_elements(std::size_t array_length);
AirReadError missing_field(std::string_view key);
AirReadError unknown_field(std::string_view key, std::span<const std::string_view> names);
AirReadError unknown_variant(std::string_view name, std::span<const std::string_view> names);

}  // namespace jelvi
