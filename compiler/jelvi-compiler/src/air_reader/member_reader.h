#pragma once

// The reading of one member value, by the member's JSON form (air_member_form.h): texts, numbers
// under the table's number word, enumeration names, JSON data, nested records through their
// tables, and optionals, lists and maps of these. Every value a record holds is read here, from the
// events at a tape cursor; a JSON value is read by replaying it as events first (record_reader.h).
//
// A value is read in place into a member that holds its type's empty value, or the value whose
// own events are being read back (then lists, boxes and nested records keep their storage and a
// text borrowed from the very string it goes to stays put); after a failure the whole read is given
// up, so a half-read value never shows. Texts, lists and nested values are moved out of the tape,
// never copied, and JSON data is taken whole or rebuilt without recursion, so input depth never
// turns into reader recursion.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>

#include "air/air_enums.h"
#include "air/air_member_form.h"
#include "air/air_record_layout.h"
#include "air/air_record_tables.h"
#include "air_reader/air_read_error.h"
#include "air_reader/read_messages.h"
#include "air_reader/tape_value_readers.h"

namespace jelvi {

// The expected texts of the two number readers. `std::size_t` and `std::uint64_t` are one type
// on the 64-bit targets, so the word travels as an explicit tag, never deduced from the type.
inline constexpr std::string_view kU64NumberWord = "u64";
inline constexpr std::string_view kUsizeNumberWord = "usize";
static_assert(sizeof(std::size_t) == sizeof(std::uint64_t), "size numbers are 64 bits wide");

constexpr std::string_view number_word_text(AirNumberWord word) {
  return word == AirNumberWord::Size ? kUsizeNumberWord : kU64NumberWord;
}

// Lists reserve room for at most this many bytes of elements before reading; longer arrays grow
// as they are read, so a huge claimed length cannot reserve a huge block up front.
inline constexpr std::size_t kListReservationBytes = std::size_t{1} << 20;

constexpr std::size_t list_reservation(std::size_t element_count, std::size_t element_size) {
  return std::min(element_count, kListReservationBytes / element_size);
}

// Reads the value at `value` into `out`, or gives the first error; `number_word` names the
// numbers in messages.
template <class T>
std::optional<AirReadError> read_air_member(JsonTapeValue&& value, T& out, AirNumberWord number_word);

// A record in either form: an array goes to the array form, an object to the object form; any
// other value is refused by its kind alone. Defined in record_reader.cpp for every record.
template <AirRecord R>
std::optional<AirReadError> read_air_record_into(JsonTapeValue&& value, R& record);

namespace air_reader_detail {

// A span as the record writers lay it out: an object of its seven keys in key order, the identity
// a shared text and the positions unsigned numbers. A document holds tens of thousands of spans,
// so this form is read in one pass here; it reads exactly as the record reader would read it. Any
// other form (a value replayed from JSON text, a key missing or added, a value of another kind)
// is left where it is, untaken, for the record reader and its messages.
inline bool read_laid_out_span(JsonTapeCursor& cursor, SourceRef& out) {
  if (cursor.event() != JsonTapeEvent::BeginObject) return false;
  constexpr std::size_t kCount = air_field_count<SourceSpan>;
  const std::size_t start = cursor.position();
  const SharedText* identity = nullptr;
  SpanPositions positions{};
  cursor.advance();
  for (std::size_t i = 0; i < kCount; ++i) {
    const std::size_t member = kAirKeyOrder<SourceSpan>[i];
    const std::string_view key = kAirRecordKeys<SourceSpan>[member];
    bool laid_out = cursor.event() == JsonTapeEvent::Key;
    if (laid_out) {
      const std::string_view met = cursor.text();
      laid_out = met.size() == key.size() && (met.data() == key.data() || met == key);
    }
    if (laid_out) {
      cursor.advance();
      if (member == 0) {
        identity = cursor.event() == JsonTapeEvent::Text ? cursor.shared_text() : nullptr;
        laid_out = identity != nullptr;
      } else {
        laid_out = cursor.event() == JsonTapeEvent::Unsigned;
        if (laid_out) positions[member] = cursor.word();
      }
    }
    if (!laid_out) {
      cursor.rewind(start);
      return false;
    }
    cursor.advance();
  }
  if (cursor.event() != JsonTapeEvent::EndObject) {
    cursor.rewind(start);
    return false;
  }
  cursor.advance();
  if (identity != &out.source_id) out.source_id = *identity;
  out.set_positions(span_at(positions));
  return true;
}

// The handlers of the JSON forms that read each from the value at a tape cursor.
struct AirReadForm {
  JsonTapeValue value;
  AirNumberWord number_word;

  std::optional<AirReadError> text(std::string& out) { return read_json_text(std::move(value), out); }
  std::optional<AirReadError> shared_text(SharedText& out) {
    return read_shared_text(std::move(value), out);
  }
  std::optional<AirReadError> boolean(bool& out) { return read_json_bool(std::move(value), out); }
  template <class N>
  std::optional<AirReadError> number(N& out) {
    // std::size_t and std::uint64_t may or may not be one type; the table's word tells them apart.
    static_assert(sizeof(N) == sizeof(std::uint64_t), "numbers are 64 bits wide");
    std::uint64_t read = 0;
    if (auto failure = read_json_unsigned(std::move(value), number_word_text(number_word), read)) {
      return failure;
    }
    out = static_cast<N>(read);
    return std::nullopt;
  }
  template <class E>
  std::optional<AirReadError> enumeration(E& out) {
    auto position = read_enum_variant(std::move(value), AirEnumTraits<E>::names);
    if (!position) return std::move(position).error();
    out = static_cast<E>(position.value());
    return std::nullopt;
  }
  std::optional<AirReadError> data(JsonValue& out) {
    if (!value.cursor().take_value(out)) return invalid_type(value, "a whole value");
    return std::nullopt;
  }
  template <class R>
  std::optional<AirReadError> record(R& out) {
    // The member holds its empty value, as a record just made would.
    return read_air_record_into(std::move(value), out);
  }
  std::optional<AirReadError> span(SourceRef& out) {
    if (read_laid_out_span(value.cursor(), out)) return std::nullopt;
    // Read at full width, then narrowed where the positions fit.
    SourceSpan read;
    if (auto failure = read_air_record_into(std::move(value), read)) return failure;
    out = read;
    return std::nullopt;
  }
  template <class O>
  std::optional<AirReadError> optional(O& out) {
    // Null is absent; every other value reads as for a required member, in place.
    if (value.is_null()) {
      take_null(std::move(value));
      out.reset();
      return std::nullopt;
    }
    // A value already held is read over, keeping its storage (a record read back over itself).
    if (!out) out.emplace();
    return read_air_member(std::move(value), *out, number_word);
  }
  template <class L>
  std::optional<AirReadError> list(L& out) {
    if (!value.is_array()) return invalid_type(value, "a sequence");
    using Element = typename L::value_type;
    auto elements = array_elements(std::move(value));
    const std::size_t count = elements.size();
    // The elements already in the list are read over in place, keeping their storage (a record
    // read back over itself); the list grows only once they are all read, so that nothing moves
    // under a text the tape still borrows from them.
    if (out.empty()) out.reserve(list_reservation(count, sizeof(Element)));
    for (std::size_t i = 0; i < count; ++i) {
      Element& element = i < out.size() ? out[i] : out.emplace_back();
      if (auto failure = read_air_member(elements.take(), element, number_word)) return failure;
    }
    if (auto failure = elements.finish()) return failure;
    if (out.size() > count) out.erase(out.begin() + static_cast<std::ptrdiff_t>(count), out.end());
    return std::nullopt;
  }
  template <class M>
  std::optional<AirReadError> map(M& out) {
    // The entries come in key order, the order the map keeps.
    if (!value.is_object()) return invalid_type(value, "a map");
    using Mapped = typename M::mapped_type;
    M map;
    std::optional<AirReadError> failure = take_object_entries(
        std::move(value),
        [&](std::string_view key, JsonTapeValue&& entry_value) -> std::optional<AirReadError> {
          Mapped read{};
          if (auto entry_failure = read_air_member(std::move(entry_value), read, number_word)) {
            return entry_failure;
          }
          map.emplace_hint(map.end(), key, std::move(read));
          return std::nullopt;
        });
    if (failure) return failure;
    out = std::move(map);
    return std::nullopt;
  }
};

}  // namespace air_reader_detail

namespace air_reader_detail {

// JSON data stands for the value it holds: where a member of another type meets it, the datum is
// laid out as events of its own and read from there. A binary value has no events and is read as
// it stands (every reader refuses it).
template <class T>
[[gnu::cold]] std::optional<AirReadError> read_data_as(JsonTapeValue&& value, T& out,
                                                       AirNumberWord number_word) {
  if (value.cursor().data().is_binary() || value.cursor().data().is_discarded()) {
    AirReadForm form{std::move(value), number_word};
    return air_member_form(out, form);
  }
  JsonTape expanded;
  append_json_value_events(value.cursor().take_data(), expanded);
  value.cursor().advance();
  JsonTapeRead read(expanded);
  return read_air_member(JsonTapeValue(read), out, number_word);
}

// A member that holds a whole JSON value, or may: its reader takes data as it stands.
template <class T>
inline constexpr bool takes_json_data = std::is_same_v<T, JsonValue>;
template <>
inline constexpr bool takes_json_data<BoxedOptional<JsonValue>> = true;
template <>
inline constexpr bool takes_json_data<std::optional<JsonValue>> = true;

}  // namespace air_reader_detail

template <class T>
std::optional<AirReadError> read_air_member(JsonTapeValue&& value, T& out, AirNumberWord number_word) {
  // An optional value reads data through its own reader: null data is absent, any other is taken
  // whole, as the expanded events would be read back into it.
  if constexpr (!air_reader_detail::takes_json_data<T>) {
    if (value.event() == JsonTapeEvent::Data) [[unlikely]] {
      return air_reader_detail::read_data_as(std::move(value), out, number_word);
    }
  }
  air_reader_detail::AirReadForm form{std::move(value), number_word};
  return air_member_form(out, form);
}

}  // namespace jelvi
