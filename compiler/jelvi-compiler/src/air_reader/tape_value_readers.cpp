#include "air_reader/tape_value_readers.h"

#include "air_reader/enum_variant_reader.h"

namespace jelvi {

AirReadResult<std::string> read_json_text(JsonTapeValue&& value) {
  if (value.event() != JsonTapeEvent::Text) return invalid_type(value, "a string");
  std::string text = value.cursor().take_text();
  value.cursor().advance();
  return text;
}

AirReadResult<std::optional<bool>> read_optional_json_bool(JsonTapeValue&& value) {
  std::optional<bool> read;
  if (value.event() == JsonTapeEvent::Bool) {
    read = value.cursor().word() != 0;
  } else if (value.event() != JsonTapeEvent::Null) {
    return invalid_type(value, "a boolean");
  }
  value.cursor().advance();
  return read;
}

AirReadResult<std::uint64_t> read_json_unsigned(JsonTapeValue&& value,
                                                std::string_view number_word) {
  if (value.event() != JsonTapeEvent::Unsigned) return invalid_type(value, number_word);
  const std::uint64_t number = value.cursor().word();
  value.cursor().advance();
  return number;
}

AirReadResult<std::size_t> read_enum_variant(JsonTapeValue&& value,
                                             std::span<const std::string_view> names) {
  if (value.event() != JsonTapeEvent::Text) return invalid_type(value, "string");
  auto matched = match_enum_variant(value.cursor().text(), names);
  if (matched) value.cursor().advance();
  return matched;
}

std::optional<AirReadError> JsonTapeElements::finish() {
  if (cursor_.event() != JsonTapeEvent::EndArray) {
    return invalid_type(cursor_, "end of sequence");
  }
  cursor_.advance();
  return std::nullopt;
}

}  // namespace jelvi
