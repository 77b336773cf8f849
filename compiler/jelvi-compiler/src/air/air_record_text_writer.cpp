// The two text forms of the record writers (see air_record_writer.h): declaration order, and the
// key order of the value form. Each row of a record's table becomes a text row holding its key's
// text made once and one call that writes the member, when written, with its key.

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <type_traits>
#include <utility>

#include "air/air_enums.h"
#include "air/air_record_layout.h"
#include "air/air_record_writer.h"

namespace jelvi {

namespace {

// The table keys go out as JsonMemberKey texts, unescaped, so none may hold a byte that needs an escape.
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

struct AirTextRow {
  JsonMemberKey key;
  void* (*member)(void* record);
  // Writes the key and the member's text, unless the omission rule leaves the member out.
  void (*write)(const void* member, AirOmission omission, const JsonMemberKey& key,
                JsonTextWriter& writer);
  AirOmission omission;
};

template <class T, bool kKeyOrder>
void write_member_text(const void* member, AirOmission omission, const JsonMemberKey& key,
                       JsonTextWriter& writer);

template <AirRecord R, bool kKeyOrder, std::size_t... I>
constexpr std::array<AirTextRow, sizeof...(I)> make_text_rows(std::index_sequence<I...>) {
  constexpr const auto& fields = AirRecordTable<R>::fields;
  std::array<AirTextRow, sizeof...(I)> rows{
      AirTextRow{JsonMemberKey(std::get<I>(fields).key), &air_member_address<R, I>,
                 &write_member_text<air_member_type_t<R, I>, kKeyOrder>, std::get<I>(fields).omission}...};
  if constexpr (kKeyOrder) {
    // The byte order of the keys: the order the value form's objects keep.
    std::sort(rows.begin(), rows.end(),
              [](const AirTextRow& a, const AirTextRow& b) { return a.key.name() < b.key.name(); });
  }
  return rows;
}

// R's text rows, in declaration order or in key order.
template <AirRecord R, bool kKeyOrder>
inline constexpr auto kAirTextRows =
    make_text_rows<R, kKeyOrder>(std::make_index_sequence<air_field_count<R>>{});

void write_fields_text(std::span<const AirTextRow> rows, const void* record, JsonTextWriter& writer) {
  writer.begin_object();
  for (const AirTextRow& row : rows) {
    row.write(row.member(const_cast<void*>(record)), row.omission, row.key, writer);
  }
  writer.end_object();
}

template <class>
inline constexpr bool unsupported_member_type = false;

// The text of one member value. With `kKeyOrder` records write their members in key order (the
// text print_json_text makes of the value form), otherwise in declaration order.
template <class T, bool kKeyOrder>
void member_text(const T& value, JsonTextWriter& writer) {
  using namespace air_table_detail;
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
    write_fields_text(kAirTextRows<T, kKeyOrder>, &value, writer);
  } else if constexpr (is_optional<T>) {
    if (value) {
      member_text<typename T::value_type, kKeyOrder>(*value, writer);
    } else {
      writer.null_value();
    }
  } else if constexpr (is_list<T>) {
    writer.begin_array();
    for (const auto& element : value) member_text<typename T::value_type, kKeyOrder>(element, writer);
    writer.end_array();
  } else if constexpr (is_text_map<T>) {
    writer.begin_object();
    for (const auto& [key, entry] : value) {
      writer.key(key);
      member_text<typename T::mapped_type, kKeyOrder>(entry, writer);
    }
    writer.end_object();
  } else {
    static_assert(unsupported_member_type<T>, "no JSON form for this member type");
  }
}

template <class T, bool kKeyOrder>
void write_member_text(const void* member, AirOmission omission, const JsonMemberKey& key,
                       JsonTextWriter& writer) {
  const T& value = *static_cast<const T*>(member);
  if (!air_member_is_written(value, omission)) return;
  writer.member_key(key);
  member_text<T, kKeyOrder>(value, writer);
}

}  // namespace

template <AirRecord R>
void write_air_record_text(const R& record, JsonTextWriter& writer) {
  write_fields_text(kAirTextRows<R, false>, &record, writer);
}

template <AirRecord R>
void write_air_record_value_text(const R& record, JsonTextWriter& writer) {
  write_fields_text(kAirTextRows<R, true>, &record, writer);
}

#define JELVI_AIR_DEFINE_RECORD_TEXT_WRITERS(Record)                           \
  template void write_air_record_text<Record>(const Record&, JsonTextWriter&); \
  template void write_air_record_value_text<Record>(const Record&, JsonTextWriter&);
JELVI_AIR_RECORDS(JELVI_AIR_DEFINE_RECORD_TEXT_WRITERS)
#undef JELVI_AIR_DEFINE_RECORD_TEXT_WRITERS

}  // namespace jelvi
