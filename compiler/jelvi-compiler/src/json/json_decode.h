#pragma once

// Strict JSON text decoding (RFC 8259: no comments, no trailing commas, valid UTF-8 only).

#include <optional>
#include <string>
#include <string_view>

#include "json/json_value.h"

namespace jelvi {

// The value of a whole JSON text, or nothing when the text is not exactly one JSON value.
std::optional<JsonValue> decode_json_text(std::string_view text);

// The decoded string of a string token, quotes included; nothing unless `token` is exactly one
// JSON string with no surrounding blanks.
std::optional<std::string> decode_json_string_token(std::string_view token);

}  // namespace jelvi
