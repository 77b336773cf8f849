/*
 * Reads single field values out of a parsed JSON value. Each reader takes the value by rvalue and
 * moves strings and nested values out of it. The optional, list and map readers are thin wrappers
 * over the templates read_optional, read_list and read_map, with read_json_text or read_json_u64
 * as the per-element reader. All number reads go through read_json_unsigned, which takes the
 * number word as a tag so that u64 and usize fields name themselves in errors.
 */
#include "air_reader/value_readers.h"

namespace jelvi {

AirReadResult<std::string> read_json_text(JsonValue&& value) {
  if (!value.is_string()) return invalid_type(value, "a string");
  // The string is moved out, which leaves the caller's value holding an emptied string.
  return std::move(value.get_ref<std::string&>());
}

AirReadResult<std::optional<std::string>> read_optional_json_text(JsonValue&& value) {
  return read_optional<std::string>(std::move(value), read_json_text);
}

AirReadResult<SourceId> read_source_id(JsonValue&& value) {
  auto text = read_json_text(std::move(value));
  if (!text) return std::move(text).error();
  return SourceId(std::move(text).value());
}

AirReadResult<std::optional<bool>> read_optional_json_bool(JsonValue&& value) {
  // A null gives an empty optional rather than an error, and only a JSON boolean fills it.
  if (value.is_null()) return std::optional<bool>();
  if (!value.is_boolean()) return invalid_type(value, "a boolean");
  return std::optional<bool>(value.get<bool>());
}

AirReadResult<std::uint64_t> read_json_unsigned(JsonValue&& value, std::string_view number_word) {
  if (value.is_number_unsigned()) return value.get<std::uint64_t>();
  // A number held in the signed form is accepted when it is not negative: 7 held as signed reads
  // as 7, while -3 fails with invalid_negative_integer naming the number word.
  if (value.is_number_integer()) {
    const auto number = value.get<std::int64_t>();
    if (number < 0) return invalid_negative_integer(number, number_word);
    return static_cast<std::uint64_t>(number);
  }
  // Floats, strings and every other kind fail here, expecting the number word itself.
  return invalid_type(value, number_word);
}

AirReadResult<std::uint64_t> read_json_u64(JsonValue&& value) {
  return read_json_unsigned(std::move(value), kU64NumberWord);
}

AirReadResult<std::size_t> read_json_usize(JsonValue&& value) {
  auto read = read_json_unsigned(std::move(value), kUsizeNumberWord);
  if (!read) return std::move(read).error();
  // The cast loses nothing, because the header asserts that size_t and uint64_t have the same
  // width.
  return static_cast<std::size_t>(read.value());
}

AirReadResult<std::optional<std::uint64_t>> read_optional_json_u64(JsonValue&& value) {
  return read_optional<std::uint64_t>(std::move(value), read_json_u64);
}

AirReadResult<std::optional<JsonValue>> read_optional_json_value(JsonValue&& value) {
  if (value.is_null()) return std::optional<JsonValue>();
  return std::optional<JsonValue>(std::move(value));
}

AirReadResult<std::vector<std::string>> read_string_list(JsonValue&& value) {
  return read_list<std::string>(std::move(value), read_json_text);
}

AirReadResult<std::map<std::string, std::string>> read_string_map_value(JsonValue&& value) {
  return read_map<std::map<std::string, std::string>>(std::move(value), read_json_text);
}

AirReadResult<std::map<std::string, JsonValue>> read_json_value_map_value(JsonValue&& value) {
  return read_map<std::map<std::string, JsonValue>>(
      std::move(value), [](JsonValue&& entry) { return AirReadResult<JsonValue>(std::move(entry)); });
}

}  // namespace jelvi
