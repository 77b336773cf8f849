#include "air_reader/record_reader.h"

#include <bit>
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
#include "air_reader/member_reader.h"

namespace jelvi {

namespace {

// Reads a value into the member at `member` (already holding its type's empty value), or gives
// the first error. The number word tells the messages of number members apart.
struct AirMemberReader {
  std::optional<AirReadError> (*read)(JsonTapeValue&& value, void* member, AirNumberWord number_word);
};

template <class T>
std::optional<AirReadError> read_member_at(JsonTapeValue&& value, void* member,
                                           AirNumberWord number_word) {
  return read_air_member(std::move(value), *static_cast<T*>(member), number_word);
}

template <class T>
struct AirMemberReaderOf {
  static constexpr AirMemberReader ops{&read_member_at<T>};
};

using AirReadEntry = AirFieldEntry<AirMemberReader>;

// The most members any record has; the object form marks met keys in one bit each.
inline constexpr std::size_t kMaxRecordFields = 32;
using AirMemberSet = std::uint32_t;
#define JELVI_AIR_CHECK_FIELD_COUNT(Record) \
  static_assert(air_field_count<Record> <= kMaxRecordFields, "too many members for the reader");
JELVI_AIR_RECORDS(JELVI_AIR_CHECK_FIELD_COUNT)
#undef JELVI_AIR_CHECK_FIELD_COUNT
static_assert(sizeof(AirMemberSet) * 8 >= kMaxRecordFields);

constexpr AirMemberSet member_bit(std::size_t position) { return AirMemberSet{1} << position; }

// Missing from the end of an array: only members the writer may leave out take their empty value.
constexpr bool array_position_has_default(AirOmission omission) {
  return omission == AirOmission::LeftOutWhenEmpty || omission == AirOmission::LeftOutWhenAbsent;
}

// Missing from an object: only members the writer always writes with a value are required.
constexpr bool object_key_is_required(AirOmission omission) {
  return omission == AirOmission::Always;
}

// A record's table as the generic readers see it.
struct AirRecordReadLayout {
  std::string_view name;
  AirUnknownKeys unknown_keys;
  std::span<const AirReadEntry> entries;
  std::span<const std::string_view> keys;
  std::span<const std::uint8_t> key_order;  // positions in `keys`, by the keys' byte order
  AirMemberSet required;                    // the members the object form must find
};

constexpr AirMemberSet required_members(std::span<const AirReadEntry> entries) {
  AirMemberSet required = 0;
  for (std::size_t position = 0; position < entries.size(); ++position) {
    if (object_key_is_required(entries[position].omission)) required |= member_bit(position);
  }
  return required;
}

template <AirRecord R>
inline constexpr AirRecordReadLayout kReadLayout{
    AirRecordTable<R>::name,
    AirRecordTable<R>::unknown_keys,
    kAirFieldEntries<R, AirMemberReader, AirMemberReaderOf>,
    kAirRecordKeys<R>,
    kAirKeyOrder<R>,
    required_members(kAirFieldEntries<R, AirMemberReader, AirMemberReaderOf>)};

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

std::optional<AirReadError> read_entry(const AirReadEntry& entry, JsonTapeValue&& value,
                                       void* record) {
  return entry.ops->read(std::move(value), entry.member(record), entry.number_word);
}

// The array form: position i holds the member declared at i. A present element is always read,
// null included; past the array's end a member takes its empty value or the read fails with the
// position of the first member that has none; elements beyond the last member are refused, unread,
// once every member has been read.
std::optional<AirReadError> read_record_elements(const AirRecordReadLayout& layout,
                                                 JsonTapeValue&& value, void* record) {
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
std::optional<AirReadError> read_record_fields(const AirRecordReadLayout& layout,
                                               JsonTapeValue&& entries, void* record) {
  AirMemberSet met = 0;
  RecordKeyMatcher matcher(layout);
  std::optional<AirReadError> failure = take_object_entries(
      std::move(entries),
      [&](std::string_view key, JsonTapeValue&& value) -> std::optional<AirReadError> {
        const std::optional<std::size_t> matched = matcher.match(key);
        if (!matched) {
          if (layout.unknown_keys == AirUnknownKeys::Refuse) return unknown_field(key, layout.keys);
          return std::nullopt;
        }
        met |= member_bit(*matched);
        return read_entry(layout.entries[*matched], std::move(value), record);
      });
  if (failure) return failure;
  const AirMemberSet missing = layout.required & ~met;
  if (missing == 0) return std::nullopt;
  // The first missing one in declaration order is the lowest bit.
  return missing_field(layout.entries[static_cast<std::size_t>(std::countr_zero(missing))].key);
}

std::optional<AirReadError> read_record_into(const AirRecordReadLayout& layout,
                                             JsonTapeValue&& value, void* record) {
  if (value.is_array()) return read_record_elements(layout, std::move(value), record);
  if (value.is_object()) return read_record_fields(layout, std::move(value), record);
  return invalid_type(value, describe_expected_record(layout.name));
}

}  // namespace

template <AirRecord R>
std::optional<AirReadError> read_air_record_into(JsonTapeValue&& value, R& record) {
  return read_record_into(kReadLayout<R>, std::move(value), &record);
}

#define JELVI_AIR_DEFINE_RECORD_READER(Record) \
  template std::optional<AirReadError> read_air_record_into<Record>(JsonTapeValue&&, Record&);
JELVI_AIR_RECORDS(JELVI_AIR_DEFINE_RECORD_READER)
#undef JELVI_AIR_DEFINE_RECORD_READER

}  // namespace jelvi
