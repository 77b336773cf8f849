/*
 * Reads enumeration values and closes arrays on a JsonTape, moving the shared cursor only past
 * values that were read whole. read_enum_variant accepts a bare name or a one-entry map whose
 * value is null, and it leaves the cursor where it was when the name is not matched.
 * JsonTapeElements::finish must come after every element has been taken, because it expects the
 * array's end event at the cursor.
 */
#include "air_reader/tape_value_readers.h"

namespace jelvi {

AirReadResult<std::size_t> match_enum_variant(std::string_view name,
                                              std::span<const std::string_view> names) {
  for (std::size_t position = 0; position < names.size(); ++position) {
    if (names[position] == name) return position;
  }
  return unknown_variant(name, names);
}

AirReadResult<std::size_t> read_enum_variant(JsonTapeValue&& value,
                                             std::span<const std::string_view> names) {
  JsonTapeCursor& cursor = value.cursor();
  if (cursor.event() == JsonTapeEvent::Text) {
    auto matched = match_enum_variant(cursor.text(), names);
    // The cursor moves only on a match, so an unknown name leaves it on the text.
    if (matched) cursor.advance();
    return matched;
  }
  if (cursor.event() != JsonTapeEvent::BeginObject) return invalid_type(value, "string or map");
  // The map form: exactly one entry, counted before its key is matched.
  cursor.advance();
  if (cursor.event() == JsonTapeEvent::EndObject) return invalid_map_entry_count();
  if (cursor.event() != JsonTapeEvent::Key) return invalid_type(cursor, "a key or end of map");
  const std::string_view name = cursor.text();
  cursor.advance();
  // The copy keeps the entry's value position; skip_value then moves the live cursor past it, and
  // holds_null checks the copy later.
  const JsonTapeCursor unit = cursor;
  if (!cursor.skip_value()) return invalid_type(cursor, "a whole value");
  // A second key reaches this check as an event other than EndObject, so it fails on the entry
  // count before the first key's name is matched.
  if (cursor.event() != JsonTapeEvent::EndObject) return invalid_map_entry_count();
  auto matched = match_enum_variant(name, names);
  if (!matched) return matched;
  if (!holds_null(unit)) return invalid_type(unit, "unit");
  cursor.advance();
  return matched;
}

std::optional<AirReadError> JsonTapeElements::finish() {
  JsonTapeCursor& cursor = array_.cursor();
  // Any element still left untaken sits at the cursor instead of the end, and fails here.
  if (cursor.event() != JsonTapeEvent::EndArray) return invalid_type(cursor, "end of sequence");
  cursor.advance();
  return std::nullopt;
}

}  // namespace jelvi
