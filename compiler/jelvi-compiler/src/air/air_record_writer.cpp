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
  // The value form into either target; `take` moves the member's texts and JSON data out.
  void (*value)(const void* member, JsonValueBuilder& out);
  void (*take_value)(void* member, JsonValueBuilder& out);
  void (*take_tape)(void* member, JsonTape& out);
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
  } else if constexpr (kTake) {
    return ops.take_value;
  } else {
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
  static constexpr AirMemberWriter ops{
      &member_is_written<T>,        &member_value<T, false, JsonValueBuilder>,
      &member_value<T, true, JsonValueBuilder>, &member_value<T, true, JsonTape>,
      &member_text<T, false>,       &member_text<T, true>};
};

}  // namespace

template <AirRecord R>
JsonValue write_air_record_value(const R& record) {
  JsonValueBuilder out;
  write_fields_value<false>(key_ordered_entries<R>(), &record, out);
  return out.take();
}

template <AirRecord R>
JsonValue take_air_record_value(R& record) {
  JsonValueBuilder out;
  write_fields_value<true>(key_ordered_entries<R>(), &record, out);
  return out.take();
}

template <AirRecord R>
void take_air_record_tape(R& record, JsonTape& tape) {
  write_fields_value<true>(key_ordered_entries<R>(), &record, tape);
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
  template void take_air_record_tape<Record>(Record&, JsonTape&);     \
  template void write_air_record_text<Record>(const Record&, JsonTextWriter&); \
  template void write_air_record_value_text<Record>(const Record&, JsonTextWriter&);
JELVI_AIR_RECORDS(JELVI_AIR_DEFINE_RECORD_WRITERS)
#undef JELVI_AIR_DEFINE_RECORD_WRITERS

}  // namespace jelvi
