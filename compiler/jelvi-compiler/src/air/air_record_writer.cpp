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
};

template <class T>
struct AirMemberWriterOf;

using AirWriteEntry = AirFieldEntry<AirMemberWriter>;

template <AirRecord R>
constexpr const auto& write_entries() {
  return kAirFieldEntries<R, AirMemberWriter, AirMemberWriterOf>;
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

template <class T>
struct AirMemberWriterOf {
  static constexpr AirMemberWriter ops{&member_is_written<T>, &member_value<T, false>,
                                       &member_value<T, true>};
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

#define JELVI_AIR_DEFINE_RECORD_WRITERS(Record)                         \
  template JsonValue write_air_record_value<Record>(const Record&); \
  template JsonValue take_air_record_value<Record>(Record&);
JELVI_AIR_RECORDS(JELVI_AIR_DEFINE_RECORD_WRITERS)
#undef JELVI_AIR_DEFINE_RECORD_WRITERS

}  // namespace jelvi
