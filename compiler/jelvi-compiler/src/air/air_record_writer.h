#pragma once

// The generic record writers: one walk over a record's table for each output form.
// - value form: a JSON object (keys end up in byte order, as the tree keeps them), built as a
//   JsonValue or laid out as the same value's events on a JsonTape;
// - text form: pretty JSON text with the members in declaration order;
// - value-form text: the pretty JSON text of the value form, written straight from the record
//   (members in key order) without building the tree.
// All skip exactly the members that the table's omission rules leave out.
//
// They are defined once for every record with a table: the value form in air_record_writer.cpp, the
// text forms in air_record_text_writer.cpp.

#include <string>

#include "air/air_record_tables.h"
#include "json/json_tape.h"
#include "json/json_text_writer.h"
#include "json/json_value.h"

namespace jelvi {

template <AirRecord R>
JsonValue write_air_record_value(const R& record);

// The same value form as events appended to `tape`, with the record's texts and JSON data moved
// onto it: for a record that is given up afterwards (it is left valid but with unspecified
// contents).
template <AirRecord R>
void take_air_record_tape(R& record, JsonTape& tape);

template <AirRecord R>
void write_air_record_text(const R& record, JsonTextWriter& writer);

template <AirRecord R>
void write_air_record_value_text(const R& record, JsonTextWriter& writer);

// The text form of any record on its own, starting at indent level 0.
template <AirRecord R>
std::string air_record_text(const R& record) {
  JsonTextWriter writer;
  write_air_record_text(record, writer);
  return writer.take_text();
}

#define JELVI_AIR_DECLARE_RECORD_WRITERS(Record)                               \
  extern template JsonValue write_air_record_value<Record>(const Record&); \
  extern template void take_air_record_tape<Record>(Record&, JsonTape&);     \
  extern template void write_air_record_text<Record>(const Record&, JsonTextWriter&); \
  extern template void write_air_record_value_text<Record>(const Record&, JsonTextWriter&);
JELVI_AIR_RECORDS(JELVI_AIR_DECLARE_RECORD_WRITERS)
#undef JELVI_AIR_DECLARE_RECORD_WRITERS

}  // namespace jelvi
