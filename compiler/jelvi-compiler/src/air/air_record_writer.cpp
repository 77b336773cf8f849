#include "air/air_record_writer.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "air/air_enums.h"
#include "air/air_record_layout.h"
#include "json/json_copy.h"
#include "json/json_tape.h"

namespace jelvi {

namespace {

class JsonValueBuilder;

// What the writers need of one member type, reached through type-erased member addresses.

struct AirMemberWriter {
  bool (*is_written)(const void* member, AirOmission omission);
  // The value form into a JsonValue (copied) or onto a tape (the member's texts and JSON data
  // moved out).
  void (*value)(const void* member, JsonValueBuilder& out);
  void (*take_tape)(void* member, JsonTape& out);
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

// Builds a JsonValue from the value form's events (the calls JsonTape takes). A value goes into
// the slot the last key opened, at the end of the open array, or at the root.
class JsonValueBuilder {
 public:
  void begin_object() { open(JsonValue::object()); }
  void end_object() { containers_.pop_back(); }
  void begin_array(std::size_t size) {
    JsonValue& array = open(JsonValue::array());
    array.get_ref<JsonArray&>().reserve(size);
  }
  void end_array() { containers_.pop_back(); }

  // The key is made in its node, and the node at the end of the map, without searching: the
  // value form's keys come in the order the object keeps them.
  void lasting_key(std::string_view key) {
    JsonObject& object = containers_.back()->get_ref<JsonObject&>();
    keyed_slot_ = &object.emplace_hint(object.end(), std::piecewise_construct,
                                       std::forward_as_tuple(key), std::forward_as_tuple())
                       ->second;
  }
  void copied_key(std::string_view key) { lasting_key(key); }

  void lasting_text(std::string_view text) { slot() = std::string(text); }
  void text(std::string&& text) { slot() = std::move(text); }
  void unsigned_value(std::uint64_t value) { slot() = value; }
  void bool_value(bool value) { slot() = value; }
  void null_value() { slot() = nullptr; }
  void data(JsonValue value) { slot() = std::move(value); }

  JsonValue take() { return std::move(root_); }

 private:
  JsonValue& slot() {
    if (containers_.empty()) return root_;
    JsonValue& container = *containers_.back();
    if (container.is_array()) return container.get_ref<JsonArray&>().emplace_back();
    return *keyed_slot_;
  }
  // An open container does not move: its parent is a map node, or an array that grows only after
  // the container is closed.
  JsonValue& open(JsonValue container) {
    JsonValue& placed = slot();
    placed = std::move(container);
    containers_.push_back(&placed);
    return placed;
  }

  JsonValue root_;
  std::vector<JsonValue*> containers_;
  JsonValue* keyed_slot_ = nullptr;
};

// The value-form writer of one member type for the target `Out`.
template <bool kTake, class Out>
auto value_writer_of(const AirMemberWriter& ops) {
  if constexpr (std::is_same_v<Out, JsonTape>) {
    static_assert(kTake, "the tape is only written by taking");
    return ops.take_tape;
  } else {
    static_assert(!kTake, "a JsonValue is only written from a record that stays");
    return ops.value;
  }
}

// `entries` in key order, the order the value form's objects keep.
template <bool kTake, class Out>
void write_fields_value(std::span<const AirWriteEntry* const> entries, MemberAddress<kTake> record,
                        Out& out) {
  out.begin_object();
  for (const AirWriteEntry* entry : entries) {
    MemberAddress<kTake> member = entry->member(const_cast<void*>(record));
    if (!entry->ops->is_written(member, entry->omission)) continue;
    out.lasting_key(entry->key);
    value_writer_of<kTake, Out>(*entry->ops)(member, out);
  }
  out.end_object();
}

template <class>
inline constexpr bool unsupported_member_type = false;

// Whether a member with this value is written under its omission rule.
template <class T>
bool member_is_written(const void* member, AirOmission omission) {
  return air_member_is_written(*static_cast<const T*>(member), omission);
}

// The JSON form of one member value (the same in both writers), as events into `out`. With
// `kTake` the member's texts and JSON data are moved out instead of copied.
template <class T, bool kTake, class Out>
void member_value(MemberAddress<kTake> member, Out& out) {
  using namespace air_table_detail;
  auto& value = *static_cast<std::conditional_t<kTake, T, const T>*>(member);
  if constexpr (std::is_same_v<T, std::string>) {
    if constexpr (kTake) {
      out.text(std::move(value));
    } else {
      out.text(std::string(value));
    }
  } else if constexpr (std::is_same_v<T, SourceId>) {
    out.text(std::string(value.text()));
  } else if constexpr (std::is_same_v<T, bool>) {
    out.bool_value(value);
  } else if constexpr (std::is_integral_v<T> && std::is_unsigned_v<T>) {
    out.unsigned_value(static_cast<std::uint64_t>(value));
  } else if constexpr (AirEnum<T>) {
    out.lasting_text(air_enum_name(value));
  } else if constexpr (std::is_same_v<T, JsonValue>) {
    // Moving a tree is constant time; copying it walks it without recursing.
    if constexpr (kTake) {
      out.data(std::move(value));
    } else {
      out.data(copy_json_value(value));
    }
  } else if constexpr (AirRecord<T>) {
    write_fields_value<kTake>(key_ordered_entries<T>(), member, out);
  } else if constexpr (is_optional<T>) {
    using Present = typename T::value_type;
    if (value) {
      member_value<Present, kTake>(&*value, out);
    } else {
      out.null_value();
    }
  } else if constexpr (is_list<T>) {
    using Element = typename T::value_type;
    out.begin_array(value.size());
    for (auto& element : value) member_value<Element, kTake>(&element, out);
    out.end_array();
  } else if constexpr (is_text_map<T>) {
    using Mapped = typename T::mapped_type;
    // The map's keys come in the order the object keeps them.
    out.begin_object();
    for (auto& [key, entry] : value) {
      out.copied_key(key);
      member_value<Mapped, kTake>(&entry, out);
    }
    out.end_object();
  } else {
    static_assert(unsupported_member_type<T>, "no JSON form for this member type");
  }
}

template <class T>
struct AirMemberWriterOf {
  static constexpr AirMemberWriter ops{&member_is_written<T>,
                                       &member_value<T, false, JsonValueBuilder>,
                                       &member_value<T, true, JsonTape>};
};

}  // namespace

template <AirRecord R>
JsonValue write_air_record_value(const R& record) {
  JsonValueBuilder out;
  write_fields_value<false>(key_ordered_entries<R>(), &record, out);
  return out.take();
}

template <AirRecord R>
void take_air_record_tape(R& record, JsonTape& tape) {
  write_fields_value<true>(key_ordered_entries<R>(), &record, tape);
}

#define JELVI_AIR_DEFINE_RECORD_WRITERS(Record)                         \
  template JsonValue write_air_record_value<Record>(const Record&); \
  template void take_air_record_tape<Record>(Record&, JsonTape&);
JELVI_AIR_RECORDS(JELVI_AIR_DEFINE_RECORD_WRITERS)
#undef JELVI_AIR_DEFINE_RECORD_WRITERS

}  // namespace jelvi
