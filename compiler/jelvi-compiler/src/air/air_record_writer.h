#pragma once

// The two generic record writers: one walk over a record's table for each output form.
// - value form: a JSON object (keys end up in byte order, as the tree keeps them);
// - text form: pretty JSON text with the members in declaration order.
// Both skip exactly the members that the table's omission rules leave out.

#include <cstdint>
#include <string>
#include <type_traits>

#include "air/air_enums.h"
#include "air/air_record_tables.h"
#include "json/json_text_writer.h"
#include "json/json_value.h"

namespace jelvi {

template <AirRecord R>
JsonValue write_air_record_value(const R& record);

template <AirRecord R>
void write_air_record_text(const R& record, JsonTextWriter& writer);

namespace air_writer_detail {

template <class>
inline constexpr bool unsupported_member_type = false;

// The JSON form of one member value (the same in both writers).
template <class T>
JsonValue member_value(const T& value) {
  using namespace air_table_detail;
  if constexpr (std::is_same_v<T, std::string>) {
    return JsonValue(value);
  } else if constexpr (std::is_same_v<T, bool>) {
    return JsonValue(value);
  } else if constexpr (std::is_integral_v<T> && std::is_unsigned_v<T>) {
    return JsonValue(static_cast<std::uint64_t>(value));
  } else if constexpr (AirEnum<T>) {
    return JsonValue(std::string(air_enum_name(value)));
  } else if constexpr (std::is_same_v<T, JsonValue>) {
    return value;
  } else if constexpr (AirRecord<T>) {
    return write_air_record_value(value);
  } else if constexpr (is_optional<T>) {
    return value ? member_value(*value) : JsonValue(nullptr);
  } else if constexpr (is_list<T>) {
    JsonValue array = JsonValue::array();
    for (const auto& element : value) array.push_back(member_value(element));
    return array;
  } else if constexpr (is_text_map<T>) {
    JsonValue object = JsonValue::object();
    for (const auto& [key, entry] : value) object.emplace(key, member_value(entry));
    return object;
  } else {
    static_assert(unsupported_member_type<T>, "no JSON form for this member type");
  }
}

template <class T>
void write_member_text(const T& value, JsonTextWriter& writer) {
  using namespace air_table_detail;
  if constexpr (std::is_same_v<T, std::string>) {
    writer.string_value(value);
  } else if constexpr (std::is_same_v<T, bool>) {
    writer.bool_value(value);
  } else if constexpr (std::is_integral_v<T> && std::is_unsigned_v<T>) {
    writer.unsigned_value(static_cast<std::uint64_t>(value));
  } else if constexpr (AirEnum<T>) {
    writer.string_value(air_enum_name(value));
  } else if constexpr (std::is_same_v<T, JsonValue>) {
    writer.json_value(value);
  } else if constexpr (AirRecord<T>) {
    write_air_record_text(value, writer);
  } else if constexpr (is_optional<T>) {
    if (value) {
      write_member_text(*value, writer);
    } else {
      writer.null_value();
    }
  } else if constexpr (is_list<T>) {
    writer.begin_array();
    for (const auto& element : value) write_member_text(element, writer);
    writer.end_array();
  } else if constexpr (is_text_map<T>) {
    writer.begin_object();
    for (const auto& [key, entry] : value) {
      writer.key(key);
      write_member_text(entry, writer);
    }
    writer.end_object();
  } else {
    static_assert(unsupported_member_type<T>, "no JSON form for this member type");
  }
}

}  // namespace air_writer_detail

template <AirRecord R>
JsonValue write_air_record_value(const R& record) {
  JsonValue object = JsonValue::object();
  for_each_air_field<R>([&](const auto& row) {
    const auto& member = row.of(record);
    if (!air_member_is_written(member, row.omission)) return;
    object.emplace(std::string(row.key), air_writer_detail::member_value(member));
  });
  return object;
}

template <AirRecord R>
void write_air_record_text(const R& record, JsonTextWriter& writer) {
  writer.begin_object();
  for_each_air_field<R>([&](const auto& row) {
    const auto& member = row.of(record);
    if (!air_member_is_written(member, row.omission)) return;
    writer.key(row.key);
    air_writer_detail::write_member_text(member, writer);
  });
  writer.end_object();
}

// The text form of any record on its own, starting at indent level 0.
template <AirRecord R>
std::string air_record_text(const R& record) {
  JsonTextWriter writer;
  write_air_record_text(record, writer);
  return writer.take_text();
}

}  // namespace jelvi
