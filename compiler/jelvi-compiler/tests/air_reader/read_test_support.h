#pragma once

#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "air_reader/air_read_error.h"
#include "json/json_decode.h"
#include "json/json_value.h"

namespace jelvi::testing {

// The value of a JSON text; a text that does not decode fails the test that gave it.
inline JsonValue parse_json(std::string_view text) {
  std::optional<JsonValue> value = decode_json_text(text);
  EXPECT_TRUE(value.has_value()) << "not JSON: " << text;
  return value ? std::move(*value) : JsonValue();
}

// The message of a failed read, or a marker that names the unexpected success.
template <class T>
std::string error_of(const AirReadResult<T>& result) {
  return result.ok() ? std::string("<read succeeded>") : result.error().message;
}

}  // namespace jelvi::testing
