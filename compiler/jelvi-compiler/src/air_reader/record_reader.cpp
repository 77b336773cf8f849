#include "air_reader/record_reader.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "air/air_record_layout.h"

namespace jelvi {

namespace {

// Reads a value into the member at `member` (already holding its type's empty value), or gives
// the first error; one reader per value source. The number word tells the messages of number
// members apart.
struct AirMemberReader {
  std::optional<AirReadError> (*read)(JsonValue&& value, void* member, AirNumberWord number_word);
  std::optional<AirReadError> (*read_tape)(JsonTapeValue&& value, void* member,
                                           AirNumberWord number_word);
};

template <class T>
struct AirMemberReaderOf;

using AirReadEntry = AirFieldEntry<AirMemberReader>;

// A record's table as the generic readers see it.
struct AirRecordReadLayout {
  std::string_view name;
  AirUnknownKeys unknown_keys;
  std::span<const AirReadEntry> entries;
  std::span<const std::string_view> keys;
  std::span<const std::uint8_t> key_order;  // positions in `keys`, by the keys' byte order
};

// R's member positions sorted by key: an object's keys arrive in that order, so one forward walk
// matches them all.
template <AirRecord R>
inline constexpr auto kAirKeyOrder = [] {
  const auto& keys = kAirRecordKeys<R>;
  std::array<std::uint8_t, air_field_count<R>> order{};
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<std::uint8_t>(i);
  // Insertion sort: it runs at compile time on a few dozen keys.
  for (std::size_t i = 1; i < order.size(); ++i) {
    for (std::size_t j = i; j > 0 && keys[order[j]] < keys[order[j - 1]]; --j) {
      std::swap(order[j], order[j - 1]);
    }
  }
  return order;
}();

template <AirRecord R>
inline constexpr AirRecordReadLayout kReadLayout{
    AirRecordTable<R>::name, AirRecordTable<R>::unknown_keys,
    kAirFieldEntries<R, AirMemberReader, AirMemberReaderOf>, kAirRecordKeys<R>, kAirKeyOrder<R>};

// The most members any record has; the object form marks met keys in a fixed array.
inline constexpr std::size_t kMaxRecordFields = 32;
#define JELVI_AIR_CHECK_FIELD_COUNT(Record) \
  static_assert(air_field_count<Record> <= kMaxRecordFields, "too many members for the reader");
JELVI_AIR_RECORDS(JELVI_AIR_CHECK_FIELD_COUNT)
#undef JELVI_AIR_CHECK_FIELD_COUNT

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

// Matches the keys of one object, met in increasing byte order, against a table's keys.
class RecordKeyMatcher {
 public:
  explicit RecordKeyMatcher(const AirRecordReadLayout& layout) : layout_(layout) {}

  // The member position of `key`, which must follow every key passed before. Only equality is
  // tested: a key of another length is ruled out without comparing bytes, and the table's own key
  // (as the writers put it on a tape) without reading any.
  std::optional<std::size_t> match(std::string_view key) {
    const auto& order = layout_.key_order;
    for (std::size_t i = next_; i < order.size(); ++i) {
      const std::string_view candidate = layout_.keys[order[i]];
      if (candidate.size() != key.size()) continue;
      if (candidate.data() != key.data() && candidate != key) continue;
      next_ = i + 1;
      return order[i];
    }
    return std::nullopt;
  }

 private:
  const AirRecordReadLayout& layout_;
  std::size_t next_ = 0;
};

// Every reader below is generic over its value source V: a JsonValue, or a JsonTapeValue (see
// tape_value_readers.h), so the tape and the JSON value are read by the same logic.
template <class V>
std::optional<AirReadError> read_entry(const AirReadEntry& entry, V&& value, void* record) {
  if constexpr (std::is_same_v<V, JsonTapeValue>) {
    return entry.ops->read_tape(std::move(value), entry.member(record), entry.number_word);
  } else {
    return entry.ops->read(std::move(value), entry.member(record), entry.number_word);
  }
}

// The array form: position i holds the member declared at i. A present element is always read,
// null included; past the array's end a member takes its empty value or the read fails with the
// position of the first member that has none; elements beyond the last member are refused, unread,
// once every member has been read.
template <class V>
std::optional<AirReadError> read_record_elements(const AirRecordReadLayout& layout, V&& value,
                                                 void* record) {
  auto elements = array_elements(std::move(value));
  const std::size_t count = layout.entries.size();
  for (std::size_t position = 0; position < count; ++position) {
    const AirReadEntry& entry = layout.entries[position];
    if (position < elements.size()) {
      if (auto failure = read_entry(entry, elements.take(), record)) return failure;
      continue;
    }
    if (array_position_has_default(entry.omission)) continue;
    return invalid_length(position, describe_record_length(layout.name, count));
  }
  if (elements.size() > count) return too_many_elements(elements.size());
  return elements.finish();
}

// The object form: entries are taken in key order and each matched key's value is read at once,
// so a bad value is reported before any later key and before any missing one; unmatched keys are
// skipped unread or, where the table says so, refused when they are reached. Missing required keys
// are reported last, the first in declaration order.
template <class V>
std::optional<AirReadError> read_record_fields(const AirRecordReadLayout& layout, V&& entries,
                                               void* record) {
  std::array<bool, kMaxRecordFields> met{};
  RecordKeyMatcher matcher(layout);
  std::optional<AirReadError> failure = take_object_entries(
      std::move(entries), [&](std::string_view key, V&& value) -> std::optional<AirReadError> {
        const std::optional<std::size_t> matched = matcher.match(key);
        if (!matched) {
          if (layout.unknown_keys == AirUnknownKeys::Refuse) return unknown_field(key, layout.keys);
          return std::nullopt;
        }
        met[*matched] = true;
        return read_entry(layout.entries[*matched], std::move(value), record);
      });
  if (failure) return failure;
  for (std::size_t position = 0; position < layout.entries.size(); ++position) {
    const AirReadEntry& entry = layout.entries[position];
    if (met[position] || !object_key_is_required(entry.omission)) continue;
    return missing_field(entry.key);
  }
  return std::nullopt;
}

template <class V>
std::optional<AirReadError> read_record_into(const AirRecordReadLayout& layout, V&& value,
                                             void* record) {
  if (value.is_array()) return read_record_elements(layout, std::move(value), record);
  if (value.is_object()) return read_record_fields(layout, std::move(value), record);
  return invalid_type(value, describe_expected_record(layout.name));
}

// Stores a read value in the member, or passes the error on.
template <class T, class U>
std::optional<AirReadError> store(AirReadResult<U>&& read, void* member) {
  if (!read) return std::move(read).error();
  if constexpr (std::is_same_v<T, U>) {
    *static_cast<T*>(member) = std::move(read).value();
  } else {
    *static_cast<T*>(member) = static_cast<T>(std::move(read).value());
  }
  return std::nullopt;
}

// One member's value, by the member's type: text, numbers under the table's number word, enum
// names, nested records through their table, and optionals, lists and maps of these.
template <class Member, class V>
std::optional<AirReadError> read_member(V&& value, void* member, AirNumberWord number_word) {
  using namespace air_table_detail;
  if constexpr (std::is_same_v<V, JsonTapeValue>) {
    // JSON data on the tape is a whole JsonValue: it reads exactly as it would from one.
    if (value.holds_data()) return read_member<Member>(value.take_data(), member, number_word);
  }
  if constexpr (std::is_same_v<Member, JsonValue>) {
    if constexpr (std::is_same_v<V, JsonTapeValue>) {
      return invalid_type(value, "JSON data");
    } else {
      *static_cast<JsonValue*>(member) = std::move(value);
      return std::nullopt;
    }
  } else if constexpr (std::is_same_v<Member, std::string>) {
    return store<Member>(read_json_text(std::move(value)), member);
  } else if constexpr (std::is_same_v<Member, SourceId>) {
    return store<Member>(read_source_id(std::move(value)), member);
  } else if constexpr (std::is_unsigned_v<Member> && !std::is_same_v<Member, bool>) {
    // std::size_t and std::uint64_t may or may not be one type; the table's word tells them apart.
    static_assert(sizeof(Member) == sizeof(std::uint64_t), "numbers are 64 bits wide");
    return store<Member>(read_json_unsigned(std::move(value), number_word_text(number_word)),
                         member);
  } else if constexpr (std::is_same_v<Member, std::optional<bool>>) {
    return store<Member>(read_optional_json_bool(std::move(value)), member);
  } else if constexpr (is_optional<Member>) {
    auto& optional = *static_cast<Member*>(member);
    if (value.is_null()) {
      take_null(std::move(value));
      optional.reset();
      return std::nullopt;
    }
    // Read in place: after a failure the whole read is given up, so a half-read value never shows.
    using Present = typename Member::value_type;
    return read_member<Present>(std::move(value), &optional.emplace(), number_word);
  } else if constexpr (is_list<Member>) {
    if (!value.is_array()) return invalid_type(value, "a sequence");
    using Element = typename Member::value_type;
    auto elements = array_elements(std::move(value));
    Member list;
    list.reserve(list_reservation(elements.size(), sizeof(Element)));
    for (std::size_t i = 0; i < elements.size(); ++i) {
      if (auto failure = read_member<Element>(elements.take(), &list.emplace_back(), number_word)) {
        return failure;
      }
    }
    if (auto failure = elements.finish()) return failure;
    *static_cast<Member*>(member) = std::move(list);
    return std::nullopt;
  } else if constexpr (is_text_map<Member>) {
    if (!value.is_object()) return invalid_type(value, "a map");
    using Mapped = typename Member::mapped_type;
    Member map;
    std::optional<AirReadError> failure = take_object_entries(
        std::move(value),
        [&](std::string_view key, V&& entry_value) -> std::optional<AirReadError> {
          Mapped read{};
          if (auto entry_failure =
                  read_member<Mapped>(std::move(entry_value), &read, number_word)) {
            return entry_failure;
          }
          map.emplace_hint(map.end(), key, std::move(read));
          return std::nullopt;
        });
    if (failure) return failure;
    *static_cast<Member*>(member) = std::move(map);
    return std::nullopt;
  } else if constexpr (AirEnum<Member>) {
    auto position = read_enum_variant(std::move(value), AirEnumTraits<Member>::names);
    if (!position) return std::move(position).error();
    *static_cast<Member*>(member) = static_cast<Member>(position.value());
    return std::nullopt;
  } else {
    static_assert(AirRecord<Member>, "no reader for this member type");
    // The member holds its empty value, as a record just made would.
    return read_record_into(kReadLayout<Member>, std::move(value), member);
  }
}

template <class T>
struct AirMemberReaderOf {
  static constexpr AirMemberReader ops{&read_member<T, JsonValue>, &read_member<T, JsonTapeValue>};
};

}  // namespace

template <AirRecord R>
AirReadResult<R> read_air_record(JsonValue&& value) {
  R record{};
  if (auto failure = read_record_into(kReadLayout<R>, std::move(value), &record)) {
    return std::move(*failure);
  }
  return record;
}

template <AirRecord R>
AirReadResult<R> read_air_record(JsonTape& tape) {
  JsonTapeRead read(tape);
  R record{};
  if (auto failure = read_record_into(kReadLayout<R>, JsonTapeValue(read), &record)) {
    return std::move(*failure);
  }
  if (read.cursor.event() != JsonTapeEvent::Finished) {
    return invalid_type(read.cursor, "end of input");
  }
  return record;
}

#define JELVI_AIR_DEFINE_RECORD_READER(Record)                          \
  template AirReadResult<Record> read_air_record<Record>(JsonValue&&); \
  template AirReadResult<Record> read_air_record<Record>(JsonTape&);
JELVI_AIR_RECORDS(JELVI_AIR_DEFINE_RECORD_READER)
#undef JELVI_AIR_DEFINE_RECORD_READER

}  // namespace jelvi
