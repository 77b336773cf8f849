#include "air_reader/tape_value_readers.h"

#include "air_reader/enum_variant_reader.h"

namespace jelvi {

AirReadResult<std::size_t> read_enum_variant(JsonTapeValue&& value,
                                             std::span<const std::string_view> names) {
  if (value.event() != JsonTapeEvent::Text) return invalid_type(value, "string");
  auto matched = match_enum_variant(value.cursor().text(), names);
  if (matched) value.cursor().advance();
  return matched;
}

std::optional<AirReadError> JsonTapeElements::finish() {
  JsonTapeCursor& cursor = array_.cursor();
  if (cursor.event() != JsonTapeEvent::EndArray) return invalid_type(cursor, "end of sequence");
  cursor.advance();
  return std::nullopt;
}

}  // namespace jelvi
