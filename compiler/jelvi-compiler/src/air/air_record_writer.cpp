#include "air/air_record_writer.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

#include "air/air_enums.h"
#include "air/air_record_layout.h"
#include "json/json_copy.h"

namespace jelvi {

namespace {

// What the writers need of one member type, reached through type-erased member addresses.
struct AirMemberWriter {
  bool (*is_written)(const void* member, AirOmission omission);
  JsonValue (*value)(const void* member);
  JsonValue (*take_value)(void* member);  // the value form with texts and JSON data moved out
  void (*text)(const void* member, JsonTextWriter& writer);
  void (*value_text)(const void* member, JsonTextWriter& writer);
};

template <class T>
struct AirMemberWriterOf;

using AirWriteEntry = AirFieldEntry<AirMemberWriter>;

template <AirRecord R>
constexpr const auto& write_entries() {
  return kAirFieldEntries<R, AirMemberWriter, AirMemberWriterOf>;
}

// The table keys go out through plain_key, unescaped, so none may hold a byte that needs an escape.
template <AirRecord R>
consteval bool keys_need_no_escape() {
  for (std::string_view key : kAirRecordKeys<R>) {
    for (char c : key) {
      if (c == '"' || c == '\\' || static_cast<unsigned char>(c) < 0x20) return false;
    }
  }
  return true;
}
#define JELVI_AIR_CHECK_PLAIN_KEYS(Record) \
  static_assert(keys_need_no_escape<Record>(), "a table key needs an escape");
JELVI_AIR_RECORDS(JELVI_AIR_CHECK_PLAIN_KEYS)
#undef JELVI_AIR_CHECK_PLAIN_KEYS

void write_fields_text(std::span<const AirWriteEntry> entries, const void* record,
                       JsonTextWriter& writer) {
  writer.begin_object();
  for (const AirWriteEntry& entry : entries) {
    const void* member = entry.member(const_cast<void*>(record));
    if (!entry.ops->is_written(member, entry.omission)) continue;
    writer.plain_key(entry.key);
    entry.ops->text(member, writer);
  }
  writer.end_object();
}

// R's rows in the byte order of their keys: the order the value form's objects keep.
template <AirRecord R>
const auto& key_ordered_entries() {
  static const auto ordered = [] {
    const auto& entries = write_entries<R>();
    std::array<const AirWriteEntry*, air_field_count<R>> rows{};
    for (std::size_t i = 0; i < rows.size(); ++i) rows[i] = &entries[i];
    std::sort(rows.begin(), rows.end(),
              [](const AirWriteEntry* a, const AirWriteEntry* b) { return a->key < b->key; });
    return rows;
  }();
  return ordered;
}

// The member address a writer works on: one it may take from or one it only reads.
template <bool kTake>
using MemberAddress = std::conditional_t<kTake, void*, const void*>;

// `entries` in key order: each member goes in at the end of the object's map, without searching.
template <bool kTake>
JsonValue write_fields_value(std::span<const AirWriteEntry* const> entries,
                             MemberAddress<kTake> record) {
  JsonValue value = JsonValue::object();
  JsonObject& object = value.get_ref<JsonObject&>();
  for (const AirWriteEntry* entry : entries) {
    MemberAddress<kTake> member = entry->member(const_cast<void*>(record));
    if (!entry->ops->is_written(member, entry->omission)) continue;
    // The key is made in its node, not made and then moved there.
    if constexpr (kTake) {
      object.emplace_hint(object.end(), std::piecewise_construct, std::forward_as_tuple(entry->key),
                          std::forward_as_tuple(entry->ops->take_value(member)));
    } else {
      object.emplace_hint(object.end(), std::piecewise_construct, std::forward_as_tuple(entry->key),
                          std::forward_as_tuple(entry->ops->value(member)));
    }
  }
  return value;
}

void write_fields_value_text(std::span<const AirWriteEntry* const> entries, const void* record,
                             JsonTextWriter& writer) {
  writer.begin_object();
  for (const AirWriteEntry* entry : entries) {
    const void* member = entry->member(const_cast<void*>(record));
    if (!entry->ops->is_written(member, entry->omission)) continue;
    writer.plain_key(entry->key);
    entry->ops->value_text(member, writer);
  }
  writer.end_object();
}

template <class>
inline constexpr bool unsupported_member_type = false;

// Whether a member with this value is written under its omission rule.
template <class T>
bool member_is_written(const void* member, AirOmission omission) {
  return air_member_is_written(*static_cast<const T*>(member), omission);
}

// The JSON form of one member value (the same in both writers). With `kTake` the member's texts
// and JSON data are moved into the value instead of copied.
template <class T, bool kTake>
JsonValue member_value(MemberAddress<kTake> member) {
  using namespace air_table_detail;
  auto& value = *static_cast<std::conditional_t<kTake, T, const T>*>(member);
  if constexpr (std::is_same_v<T, std::string>) {
    if constexpr (kTake) return JsonValue(std::move(value));
    return JsonValue(value);
  } else if constexpr (std::is_same_v<T, SourceId>) {
    return JsonValue(value.text());
  } else if constexpr (std::is_same_v<T, bool>) {
    return JsonValue(value);
  } else if constexpr (std::is_integral_v<T> && std::is_unsigned_v<T>) {
    return JsonValue(static_cast<std::uint64_t>(value));
  } else if constexpr (AirEnum<T>) {
    return JsonValue(std::string(air_enum_name(value)));
  } else if constexpr (std::is_same_v<T, JsonValue>) {
    // Moving a tree is constant time; copying it walks it without recursing.
    if constexpr (kTake) return std::move(value);
    return copy_json_value(value);
  } else if constexpr (AirRecord<T>) {
    return write_fields_value<kTake>(key_ordered_entries<T>(), member);
  } else if constexpr (is_optional<T>) {
    using Present = typename T::value_type;
    return value ? member_value<Present, kTake>(&*value) : JsonValue(nullptr);
  } else if constexpr (is_list<T>) {
    using Element = typename T::value_type;
    JsonValue array = JsonValue::array();
    array.get_ref<JsonArray&>().reserve(value.size());
    for (auto& element : value) array.push_back(member_value<Element, kTake>(&element));
    return array;
  } else if constexpr (is_text_map<T>) {
    using Mapped = typename T::mapped_type;
    // The map's keys come in the order the object keeps them.
    JsonValue object = JsonValue::object();
    JsonObject& members = object.get_ref<JsonObject&>();
    for (auto& [key, entry] : value) {
      members.emplace_hint(members.end(), key, member_value<Mapped, kTake>(&entry));
    }
    return object;
  } else {
    static_assert(unsupported_member_type<T>, "no JSON form for this member type");
  }
}

// The text of one member value. With `kKeyOrder` records write their members in key order (the
// text print_json_text makes of the value form), otherwise in declaration order.
template <class T, bool kKeyOrder>
void member_text(const void* member, JsonTextWriter& writer) {
  using namespace air_table_detail;
  const T& value = *static_cast<const T*>(member);
  if constexpr (std::is_same_v<T, std::string>) {
    writer.string_value(value);
  } else if constexpr (std::is_same_v<T, SourceId>) {
    writer.string_value(value.text());
  } else if constexpr (std::is_same_v<T, bool>) {
    writer.bool_value(value);
  } else if constexpr (std::is_integral_v<T> && std::is_unsigned_v<T>) {
    writer.unsigned_value(static_cast<std::uint64_t>(value));
  } else if constexpr (AirEnum<T>) {
    writer.string_value(air_enum_name(value));
  } else if constexpr (std::is_same_v<T, JsonValue>) {
    writer.json_value(value);
  } else if constexpr (AirRecord<T>) {
    if constexpr (kKeyOrder) {
      write_fields_value_text(key_ordered_entries<T>(), member, writer);
    } else {
      write_fields_text(write_entries<T>(), member, writer);
    }
  } else if constexpr (is_optional<T>) {
    if (value) {
      member_text<typename T::value_type, kKeyOrder>(&*value, writer);
    } else {
      writer.null_value();
    }
  } else if constexpr (is_list<T>) {
    writer.begin_array();
    for (const auto& element : value) member_text<typename T::value_type, kKeyOrder>(&element, writer);
    writer.end_array();
  } else if constexpr (is_text_map<T>) {
    writer.begin_object();
    for (const auto& [key, entry] : value) {
      writer.key(key);
      member_text<typename T::mapped_type, kKeyOrder>(&entry, writer);
    }
    writer.end_object();
  } else {
    static_assert(unsupported_member_type<T>, "no JSON form for this member type");
  }
}

template <class T>
struct AirMemberWriterOf {
  static constexpr AirMemberWriter ops{&member_is_written<T>, &member_value<T, false>,
                                       &member_value<T, true>, &member_text<T, false>,
                                       &member_text<T, true>};
};

}  // namespace

template <AirRecord R>
JsonValue write_air_record_value(const R& record) {
  return write_fields_value<false>(key_ordered_entries<R>(), &record);
}

template <AirRecord R>
JsonValue take_air_record_value(R& record) {
  return write_fields_value<true>(key_ordered_entries<R>(), &record);
}

template <AirRecord R>
void write_air_record_text(const R& record, JsonTextWriter& writer) {
  write_fields_text(write_entries<R>(), &record, writer);
}

template <AirRecord R>
void write_air_record_value_text(const R& record, JsonTextWriter& writer) {
  write_fields_value_text(key_ordered_entries<R>(), &record, writer);
}

#define JELVI_AIR_DEFINE_RECORD_WRITERS(Record)                         \
  template JsonValue write_air_record_value<Record>(const Record&); \
  template JsonValue take_air_record_value<Record>(Record&);          \
  template void write_air_record_text<Record>(const Record&, JsonTextWriter&); \
  template void write_air_record_value_text<Record>(const Record&, JsonTextWriter&);
JELVI_AIR_RECORDS(JELVI_AIR_DEFINE_RECORD_WRITERS)
#undef JELVI_AIR_DEFINE_RECORD_WRITERS

}  // namespace jelvi
