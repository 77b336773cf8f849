#pragma once

// The two record-reading algorithms, generic over the AIR record tables: the array form takes a
// record's members from an array's elements in declaration order, the object form from an object's
// entries by key. Every record of the document is read by these two, fed by its table (key,
// omission rule, member pointer, number word, record name and unknown-key policy), so both forms
// agree with each other and with the writers by construction.
//
// Which members a form may leave out follows from the omission rule: a member written "always"
// must be there; one "left out when empty" or "left out when absent" takes the empty or absent
// value. The one member written as null when absent (a signature's output type) needs its array
// position but may miss its object key.
//
// The reader takes the JSON value over: texts, lists and nested values are moved into the record.
// It recurses only along the fixed nesting of the AIR records; JSON values held as data (defaults,
// constraints) are moved whole, so input depth never turns into reader recursion.

#include <array>
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "air/air_record_tables.h"
#include "air_reader/air_read_error.h"
#include "air_reader/enum_variant_reader.h"
#include "air_reader/read_messages.h"
#include "air_reader/value_readers.h"

namespace jelvi {

namespace air_reader_detail {

constexpr std::string_view number_word_text(AirNumberWord word) {
  return word == AirNumberWord::Size ? kUsizeNumberWord : kU64NumberWord;
}

// Missing from the end of an array: only members the writer may leave out take their empty value.
constexpr bool array_position_has_default(AirOmission omission) {
  return omission == AirOmission::LeftOutWhenEmpty || omission == AirOmission::LeftOutWhenAbsent;
}

// Missing from an object: only members the writer always writes with a value are required.
constexpr bool object_key_is_required(AirOmission omission) {
  return omission == AirOmission::Always;
}

template <AirRecord R>
constexpr auto record_keys() {
  std::array<std::string_view, air_field_count<R>> keys{};
  std::size_t next = 0;
  for_each_air_field<R>([&](const auto& field) { keys[next++] = field.key; });
  return keys;
}

template <AirRecord R>
inline constexpr auto kRecordKeys = record_keys<R>();

template <AirRecord R>
std::optional<std::size_t> match_record_key(std::string_view key) {
  for (std::size_t position = 0; position < kRecordKeys<R>.size(); ++position) {
    if (kRecordKeys<R>[position] == key) return position;
  }
  return std::nullopt;
}

}  // namespace air_reader_detail

template <AirRecord R>
AirReadResult<R> read_air_record(JsonValue&& value);

// One member's value, by the member's type: text, numbers under the table's number word, enum
// names, nested records through their dispatcher, and optionals, lists and maps of these.
template <class Member>
AirReadResult<Member> read_air_member(JsonValue&& value, AirNumberWord number_word) {
  using namespace air_reader_detail;
  using namespace air_table_detail;
  if constexpr (std::is_same_v<Member, JsonValue>) {
    return std::move(value);
  } else if constexpr (std::is_same_v<Member, std::string>) {
    return read_json_text(std::move(value));
  } else if constexpr (std::is_unsigned_v<Member> && !std::is_same_v<Member, bool>) {
    // std::size_t and std::uint64_t may or may not be one type; the table's word tells them apart.
    static_assert(sizeof(Member) == sizeof(std::uint64_t), "numbers are 64 bits wide");
    auto read = read_json_unsigned(std::move(value), number_word_text(number_word));
    if (!read) return std::move(read).error();
    return static_cast<Member>(read.value());
  } else if constexpr (std::is_same_v<Member, std::optional<bool>>) {
    return read_optional_json_bool(std::move(value));
  } else if constexpr (is_optional<Member>) {
    using Present = typename Member::value_type;
    return read_optional<Present>(std::move(value), [number_word](JsonValue&& present) {
      return read_air_member<Present>(std::move(present), number_word);
    });
  } else if constexpr (is_list<Member>) {
    using Element = typename Member::value_type;
    return read_list<Element>(std::move(value), [number_word](JsonValue&& element) {
      return read_air_member<Element>(std::move(element), number_word);
    });
  } else if constexpr (is_text_map<Member>) {
    using Mapped = typename Member::mapped_type;
    return read_map<Member>(std::move(value), [number_word](JsonValue&& entry) {
      return read_air_member<Mapped>(std::move(entry), number_word);
    });
  } else if constexpr (AirEnum<Member>) {
    return read_air_enum<Member>(std::move(value));
  } else {
    static_assert(AirRecord<Member>, "no reader for this member type");
    return read_air_record<Member>(std::move(value));
  }
}

// The array form: position i holds the member declared at i. A present element is always read,
// null included; past the array's end a member takes its empty value or the read fails with the
// position of the first member that has none; elements beyond the last member are refused, unread,
// once every member has been read.
template <AirRecord R>
AirReadResult<R> read_air_record_elements(JsonArray& elements) {
  using namespace air_reader_detail;
  R record{};
  std::optional<AirReadError> failure;
  for_each_air_field_while<R>([&](const auto& field, auto position) {
    using Member = typename std::remove_cvref_t<decltype(field)>::member_type;
    if (position < elements.size()) {
      auto read = read_air_member<Member>(std::move(elements[position]), field.number_word);
      if (!read) {
        failure = std::move(read).error();
        return false;
      }
      field.of(record) = std::move(read).value();
      return true;
    }
    if (array_position_has_default(field.omission)) return true;
    failure = invalid_length(position, describe_record_length(AirRecordTable<R>::name,
                                                              air_field_count<R>));
    return false;
  });
  if (failure) return std::move(*failure);
  if (elements.size() > air_field_count<R>) return too_many_elements(elements.size());
  return record;
}

// The object form: entries are taken in key order and each matched key's value is read at once,
// so a bad value is reported before any later key and before any missing one; unmatched keys are
// skipped unread or, where the table says so, refused when they are reached. Missing required keys
// are reported last, the first in declaration order.
template <AirRecord R>
AirReadResult<R> read_air_record_fields(JsonObject& entries) {
  using namespace air_reader_detail;
  R record{};
  std::array<bool, air_field_count<R>> met{};
  std::optional<AirReadError> failure = take_object_entries(
      entries, [&](std::string&& key, JsonValue&& value) -> std::optional<AirReadError> {
        const std::optional<std::size_t> matched = match_record_key<R>(key);
        if (!matched) {
          if (AirRecordTable<R>::unknown_keys == AirUnknownKeys::Refuse) {
            return unknown_field(key, kRecordKeys<R>);
          }
          return std::nullopt;
        }
        met[*matched] = true;
        std::optional<AirReadError> value_failure;
        for_each_air_field_while<R>([&](const auto& field, auto position) {
          if (position != *matched) return true;
          using Member = typename std::remove_cvref_t<decltype(field)>::member_type;
          auto read = read_air_member<Member>(std::move(value), field.number_word);
          if (read) {
            field.of(record) = std::move(read).value();
          } else {
            value_failure = std::move(read).error();
          }
          return false;
        });
        return value_failure;
      });
  if (failure) return std::move(*failure);
  for_each_air_field_while<R>([&](const auto& field, auto position) {
    if (met[position] || !object_key_is_required(field.omission)) return true;
    failure = missing_field(field.key);
    return false;
  });
  if (failure) return std::move(*failure);
  return record;
}

// The dispatcher: an array goes to the array form, an object to the object form; any other value
// is refused by its kind alone.
template <AirRecord R>
AirReadResult<R> read_air_record(JsonValue&& value) {
  if (value.is_array()) return read_air_record_elements<R>(value.get_ref<JsonArray&>());
  if (value.is_object()) return read_air_record_fields<R>(value.get_ref<JsonObject&>());
  return invalid_type(value, describe_expected_record(AirRecordTable<R>::name));
}

}  // namespace jelvi
