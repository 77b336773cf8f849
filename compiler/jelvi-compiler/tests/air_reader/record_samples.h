#pragma once

// Valid inputs for the record readers: for any record, an array holding a readable element at every
// position (nested records again in the array form, lists empty, optionals present). The tests cut
// these arrays short or extend them; the expected messages stay written out in the tests.

#include <string>
#include <type_traits>

#include "air/air_record_tables.h"
#include "air_reader/record_reader.h"
#include "read_test_support.h"

namespace jelvi::testing {

template <AirRecord R>
JsonValue sample_elements();

// The record whose table gives R's JSON form: R itself, or SourceSpan for a span.
template <AirRecordForm R>
using JsonRecordOf = std::conditional_t<std::is_same_v<R, SourceRef>, SourceSpan, R>;

template <class Member>
JsonValue sample_member() {
  using namespace air_table_detail;
  if constexpr (std::is_same_v<Member, std::string> || std::is_same_v<Member, SourceId>) {
    return JsonValue("s");
  } else if constexpr (std::is_same_v<Member, std::uint64_t>) {
    return JsonValue(std::uint64_t{1});
  } else if constexpr (std::is_same_v<Member, JsonValue>) {
    return JsonValue(std::uint64_t{0});
  } else if constexpr (is_optional<Member>) {
    return sample_member<typename Member::value_type>();
  } else if constexpr (is_list<Member>) {
    return JsonValue::array();
  } else if constexpr (is_text_map<Member>) {
    return JsonValue::object();
  } else if constexpr (std::is_same_v<Member, bool>) {
    return JsonValue(true);
  } else if constexpr (AirEnum<Member>) {
    return JsonValue(std::string(AirEnumTraits<Member>::names[0]));
  } else if constexpr (std::is_same_v<Member, SourceRef>) {
    return sample_elements<SourceSpan>();
  } else {
    return sample_elements<Member>();
  }
}

template <AirRecord R>
JsonValue sample_elements() {
  JsonValue elements = JsonValue::array();
  for_each_air_field<R>([&](const auto& field) {
    using Member = typename std::remove_cvref_t<decltype(field)>::member_type;
    elements.push_back(sample_member<Member>());
  });
  return elements;
}

// The first `count` sample elements of R, padded with `extra` beyond its last position.
template <AirRecord R>
JsonValue sample_prefix(std::size_t count) {
  JsonValue elements = sample_elements<R>();
  JsonArray& array = elements.get_ref<JsonArray&>();
  while (array.size() < count) array.push_back(JsonValue("extra"));
  array.resize(count);
  return elements;
}

// A valid value for the member under `key` (null when the record has no such key).
template <AirRecord R>
JsonValue sample_field_value(std::string_view key) {
  JsonValue elements = sample_elements<R>();
  std::size_t position = 0;
  std::size_t found = air_field_count<R>;
  for_each_air_field<R>([&](const auto& field) {
    if (field.key == key) found = position;
    ++position;
  });
  return found < air_field_count<R> ? std::move(elements[found]) : JsonValue();
}

// An object holding every key of R with a valid value.
template <AirRecord R>
JsonValue sample_object() {
  JsonValue object = JsonValue::object();
  for_each_air_field<R>([&](const auto& field) {
    object[std::string(field.key)] = sample_field_value<R>(field.key);
  });
  return object;
}

// "ok" for a record that reads, else the error message. Defined once, in record_samples.cpp, for
// every record, so the test files share one copy.
template <AirRecordForm R>
std::string read_outcome(JsonValue value);

#define JELVI_AIR_DECLARE_READ_OUTCOME(Record) \
  extern template std::string read_outcome<Record>(JsonValue);
JELVI_AIR_RECORDS(JELVI_AIR_DECLARE_READ_OUTCOME)
JELVI_AIR_DECLARE_READ_OUTCOME(SourceRef)
#undef JELVI_AIR_DECLARE_READ_OUTCOME

template <AirRecordForm R>
std::string read_outcome_of_text(std::string_view json) {
  return read_outcome<R>(parse_json(json));
}

}  // namespace jelvi::testing
