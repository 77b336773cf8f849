#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "source/source_id.h"
#include "air_reader/air_read_error.h"
#include "air_reader/read_messages.h"

namespace jelvi {

// The readers of single field values. Each takes the JSON value over: texts, element lists and
// nested values are moved out of it, never copied, so that even a deeply nested default costs
// no recursion.

// The expected texts of the two number readers. `std::size_t` and `std::uint64_t` are one type
// on the 64-bit targets, so the word travels as an explicit tag, never deduced from the type.
inline constexpr std::string_view kU64NumberWord = "u64";
inline constexpr std::string_view kUsizeNumberWord = "usize";
static_assert(sizeof(std::size_t) == sizeof(std::uint64_t), "size numbers are 64 bits wide");

// Lists reserve room for at most this many bytes of elements before reading; longer arrays grow
// as they are read, so a huge claimed length cannot reserve a huge block up front.
inline constexpr std::size_t kListReservationBytes = std::size_t{1} << 20;

constexpr std::size_t list_reservation(std::size_t element_count, std::size_t element_size) {
  return std::min(element_count, kListReservationBytes / element_size);
}

AirReadResult<std::string> read_json_text(JsonValue&& value);
AirReadResult<std::optional<std::string>> read_optional_json_text(JsonValue&& value);
AirReadResult<std::optional<bool>> read_optional_json_bool(JsonValue&& value);
// A source identity, read as a text.
AirReadResult<SourceId> read_source_id(JsonValue&& value);

// An unsigned number under the given number word (a non-negative number held in the signed form
// reads as that value).
AirReadResult<std::uint64_t> read_json_unsigned(JsonValue&& value, std::string_view number_word);
AirReadResult<std::uint64_t> read_json_u64(JsonValue&& value);
AirReadResult<std::size_t> read_json_usize(JsonValue&& value);
AirReadResult<std::optional<std::uint64_t>> read_optional_json_u64(JsonValue&& value);

// Any JSON value but null, moved whole; null gives absent. Never fails.
AirReadResult<std::optional<JsonValue>> read_optional_json_value(JsonValue&& value);

// Null, or the value read by `read_present`.
template <class T, class ReadPresent>
AirReadResult<std::optional<T>> read_optional(JsonValue&& value, ReadPresent&& read_present) {
  if (value.is_null()) return std::optional<T>();
  auto read = read_present(std::move(value));
  if (!read) return std::move(read).error();
  return std::optional<T>(std::move(read).value());
}

// A JSON array read element by element in order; the first failing element ends the read.
template <class Element, class ReadElement>
AirReadResult<std::vector<Element>> read_list(JsonValue&& value, ReadElement&& read_element) {
  if (!value.is_array()) return invalid_type(value, "a sequence");
  auto& elements = value.get_ref<JsonArray&>();
  std::vector<Element> list;
  list.reserve(list_reservation(elements.size(), sizeof(Element)));
  for (JsonValue& element : elements) {
    auto read = read_element(std::move(element));
    if (!read) return std::move(read).error();
    list.push_back(std::move(read).value());
  }
  return list;
}

AirReadResult<std::vector<std::string>> read_string_list(JsonValue&& value);

// Takes the values of a JSON object in key order (byte order), each moved out, and hands each with
// its key to `on_entry`; stops at the first entry for which `on_entry` returns an error and returns
// it. The entries are read where they lie and the emptied object is cleared at once, since taking
// each node out of the tree would rebalance it every time.
template <class OnEntry>
std::optional<AirReadError> take_object_entries(JsonObject& object, OnEntry&& on_entry) {
  for (auto& [key, value] : object) {
    std::optional<AirReadError> failure = on_entry(key, std::move(value));
    if (failure) return failure;
  }
  object.clear();
  return std::nullopt;
}

// The same, for an object value whose kind the caller has checked.
template <class OnEntry>
std::optional<AirReadError> take_object_entries(JsonValue&& object, OnEntry&& on_entry) {
  return take_object_entries(object.get_ref<JsonObject&>(), std::forward<OnEntry>(on_entry));
}

// The elements of an array value whose kind the caller has checked, taken in order. finish()
// drops the emptied elements in one plain pass, rather than through the JSON value's own teardown
// of a container, which moves each element onto a stack first.
class JsonArrayElements {
 public:
  explicit JsonArrayElements(JsonValue&& array) : elements_(array.get_ref<JsonArray&>()) {}

  std::size_t size() const { return elements_.size(); }
  JsonValue&& take() { return std::move(elements_[next_++]); }
  std::optional<AirReadError> finish() {
    elements_.clear();
    return std::nullopt;
  }

 private:
  JsonArray& elements_;
  std::size_t next_ = 0;
};

inline JsonArrayElements array_elements(JsonValue&& array) {
  return JsonArrayElements(std::move(array));
}

// A null needs no stepping over in a JSON value.
inline void take_null(JsonValue&&) {}

// A JSON object read into a map, each entry's value through `read_entry_value`; anything but an
// object fails expecting "a map".
template <class Map, class ReadEntryValue>
AirReadResult<Map> read_map(JsonValue&& value, ReadEntryValue&& read_entry_value) {
  if (!value.is_object()) return invalid_type(value, "a map");
  Map map;
  std::optional<AirReadError> failure = take_object_entries(
      value.get_ref<JsonObject&>(),
      [&](const std::string& key, JsonValue&& entry_value) -> std::optional<AirReadError> {
        auto read = read_entry_value(std::move(entry_value));
        if (!read) return std::move(read).error();
        map.emplace_hint(map.end(), key, std::move(read).value());
        return std::nullopt;
      });
  if (failure) return std::move(*failure);
  return map;
}

AirReadResult<std::map<std::string, std::string>> read_string_map_value(JsonValue&& value);
AirReadResult<std::map<std::string, JsonValue>> read_json_value_map_value(JsonValue&& value);

}  // namespace jelvi
