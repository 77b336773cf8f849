#pragma once

// The value source of the AIR reader: the events of a JsonTape, whether the record writers laid
// them out or a JSON value was replayed onto it. The questions the record readers ask (is it null,
// an array, an object?) and the single-value readers are answered from the event at a cursor.
// Each successful read moves the cursor past the value it read. Nothing on the tape is trusted: a
// sequence of events that is not a well-formed value is reported as an AirReadError.
//
// A Data event stands for the JSON value it holds: the writers put a record's JSON data on the
// tape whole, and it reads as that value would.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "source/shared_text.h"
#include "air_reader/air_read_error.h"
#include "air_reader/read_messages.h"
#include "json/json_tape.h"
#include "json/json_value.h"

namespace jelvi {

// One read of a tape: the cursor, and the shared text read last. The spans of a record mostly
// name one source, so a shared text read as text that equals the last one shares it rather than
// copying its text again, as the spans of one source do before they go on the tape. (A shared text
// the writers put on the tape by address is taken as it is.)
struct JsonTapeRead {
  explicit JsonTapeRead(JsonTape& tape) : cursor(tape) {}

  JsonTapeCursor cursor;
  SharedText last_shared_text;
};

// Whether the value at the cursor is null.
inline bool holds_null(const JsonTapeCursor& cursor) {
  return cursor.event() == JsonTapeEvent::Null ||
         (cursor.event() == JsonTapeEvent::Data && cursor.data().is_null());
}

// The value that starts at the read's cursor. A copy stands for the same read, so the next value
// is handed out as a copy once this one has been read.
class JsonTapeValue {
 public:
  explicit JsonTapeValue(JsonTapeRead& read) : read_(&read) {}

  JsonTapeRead& read() const { return *read_; }
  JsonTapeCursor& cursor() const { return read_->cursor; }
  JsonTapeEvent event() const { return cursor().event(); }

  bool is_null() const { return holds_null(cursor()); }
  bool is_array() const { return event() == JsonTapeEvent::BeginArray; }
  bool is_object() const { return event() == JsonTapeEvent::BeginObject; }

 private:
  JsonTapeRead* read_;
};

inline AirReadError invalid_type(const JsonTapeValue& found, std::string_view expected) {
  return invalid_type(found.cursor(), expected);
}

// The readers of single values run once per member: they are defined here, to be inlined. Each
// stores what it read straight in `out`, or gives the error and leaves `out` alone.
inline std::optional<AirReadError> read_json_text(JsonTapeValue&& value, std::string& out) {
  if (value.event() != JsonTapeEvent::Text) return invalid_type(value, "a string");
  value.cursor().take_text_into(out);
  value.cursor().advance();
  return std::nullopt;
}

inline std::optional<AirReadError> read_json_bool(JsonTapeValue&& value, bool& out) {
  if (value.event() != JsonTapeEvent::Bool) return invalid_type(value, "a boolean");
  out = value.cursor().word() != 0;
  value.cursor().advance();
  return std::nullopt;
}

inline std::optional<AirReadError> read_shared_text(JsonTapeValue&& value, SharedText& out) {
  if (value.event() != JsonTapeEvent::Text) return invalid_type(value, "a string");
  if (const SharedText* shared = value.cursor().shared_text()) {
    if (shared != &out) out = *shared;
  } else {
    SharedText& last = value.read().last_shared_text;
    if (last.empty() || last.text() != value.cursor().text()) {
      last = SharedText(value.cursor().take_text());
    }
    out = last;
  }
  value.cursor().advance();
  return std::nullopt;
}

inline std::optional<AirReadError> read_json_unsigned(JsonTapeValue&& value,
                                                      std::string_view number_word,
                                                      std::uint64_t& out) {
  if (value.event() != JsonTapeEvent::Unsigned) [[unlikely]] {
    if (value.event() == JsonTapeEvent::Integer) {
      return invalid_negative_integer(value.cursor().integer(), number_word);
    }
    return invalid_type(value, number_word);
  }
  out = value.cursor().word();
  value.cursor().advance();
  return std::nullopt;
}

// The position of `name` among an enumeration's variant names, matched byte for byte; an unknown
// name fails with the full name list in table order.
AirReadResult<std::size_t> match_enum_variant(std::string_view name,
                                              std::span<const std::string_view> names);

// An enumeration value written as its variant name, or as a one-entry object whose key is the name
// and whose value is null. The name is matched before the entry's value is looked at.
AirReadResult<std::size_t> read_enum_variant(JsonTapeValue&& value,
                                             std::span<const std::string_view> names);

// Steps over a null (or data holding null) the caller has seen.
inline void take_null(JsonTapeValue&& value) { value.cursor().advance(); }

// The elements of the array at the cursor, taken in order; finish() steps over the array's end.
class JsonTapeElements {
 public:
  explicit JsonTapeElements(JsonTapeValue&& array) : array_(array), size_(array.cursor().word()) {
    array_.cursor().advance();
  }

  std::size_t size() const { return size_; }
  JsonTapeValue take() { return array_; }
  std::optional<AirReadError> finish();

 private:
  JsonTapeValue array_;
  std::size_t size_;
};

inline JsonTapeElements array_elements(JsonTapeValue&& array) {
  return JsonTapeElements(std::move(array));
}

// Hands each key of the object at the cursor with its value to `on_entry`, in tape order, and
// steps over the object's end; a value `on_entry` leaves unread is skipped. Stops at the first
// error, its own or `on_entry`'s.
template <class OnEntry>
std::optional<AirReadError> take_object_entries(JsonTapeValue&& object, OnEntry&& on_entry) {
  JsonTapeCursor& cursor = object.cursor();
  cursor.advance();
  while (cursor.event() != JsonTapeEvent::EndObject) {
    if (cursor.event() != JsonTapeEvent::Key) return invalid_type(cursor, "a key or end of map");
    const std::string_view key = cursor.text();
    cursor.advance();
    const std::size_t start = cursor.position();
    if (std::optional<AirReadError> failure = on_entry(key, JsonTapeValue(object))) return failure;
    if (cursor.position() == start && !cursor.skip_value()) {
      return invalid_type(cursor, "a whole value");
    }
  }
  cursor.advance();
  return std::nullopt;
}

}  // namespace jelvi
