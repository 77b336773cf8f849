#pragma once

// Reaches, in place, every span (SourceRef) of an AIR record and every JSON value it holds as data
// (field defaults and constraint maps), without going through the record's JSON form. The walk
// follows the record tables, so it reaches what the writers write: an absent optional holds
// nothing. It recurses only along the fixed nesting of the records; JSON data is handed over whole.

#include <type_traits>

#include "air/air_record_tables.h"
#include "source/source_ref.h"
#include "json/json_value.h"

namespace jelvi {

// `visit` is called as visit(SourceRef&), visit(JsonValue&) and visit(JsonObject&).
template <class T, class Visit>
void walk_air_spans(T& value, Visit& visit) {
  using namespace air_table_detail;
  if constexpr (std::is_same_v<T, SourceRef> || std::is_same_v<T, JsonValue> ||
                std::is_same_v<T, JsonObject>) {
    visit(value);
  } else if constexpr (AirRecord<T>) {
    for_each_air_field<T>([&](const auto& row) { walk_air_spans(row.of(value), visit); });
  } else if constexpr (is_optional<T>) {
    if (value) walk_air_spans(*value, visit);
  } else if constexpr (is_list<T>) {
    for (auto& element : value) walk_air_spans(element, visit);
  } else if constexpr (is_text_map<T>) {
    for (auto& entry : value) walk_air_spans(entry.second, visit);
  }
  // Texts, numbers, flags and enums hold no span.
}

}  // namespace jelvi
