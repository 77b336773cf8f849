#pragma once

// Reaches, in place, every span (SourceRef) of an AIR record and every JSON value it holds as data
// (field defaults and constraint maps), without going through the record's JSON form. The walk is
// the writers' emission (air_member_form.h) into a sink that takes those values whole and drops
// every other event, so it reaches what the writers write: an absent optional holds nothing. It
// recurses only along the fixed nesting of the records; JSON data is handed over whole.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "air/air_member_form.h"
#include "source/source_ref.h"
#include "json/json_value.h"

namespace jelvi {

template <class Visit>
class AirSpanSink {
 public:
  static constexpr bool kKeyOrder = false;
  static constexpr bool kTakes = true;
  static constexpr bool kKeys = false;

  explicit AirSpanSink(Visit& visit) : visit_(visit) {}

  void whole(SourceRef& span) { visit_(span); }
  void whole(JsonValue& data) { visit_(data); }
  void whole(JsonObject& data) { visit_(data); }

  void begin_object() {}
  void end_object() {}
  void begin_array(std::size_t) {}
  void end_array() {}
  void key(std::string_view) {}
  void text(std::string_view) {}
  void take_text(std::string&) {}
  void name(std::string_view) {}
  void unsigned_value(std::uint64_t) {}
  void bool_value(bool) {}
  void null_value() {}

 private:
  Visit& visit_;
};

// `visit` is called as visit(SourceRef&), visit(JsonValue&) and visit(JsonObject&).
template <class T, class Visit>
void walk_air_spans(T& value, Visit& visit) {
  emit_air_member<AirSpanSink<Visit>, T>(value, AirSpanSink<Visit>(visit));
}

}  // namespace jelvi
