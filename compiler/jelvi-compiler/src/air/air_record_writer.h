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
#include "source/source_ref.h"
#include "json/json_tape.h"
#include "json/json_text_writer.h"
#include "json/json_value.h"

namespace jelvi {

template <AirRecord R>
JsonValue write_air_record_value(const R& record);

// What a caller may change in a record while it goes onto a tape, each piece just before it is
// written: every span, every JSON value held as data, and every object held as data (its own
// members; the value of each entry then comes as a JSON value of its own). Changing a piece on the
// way spares the caller a walk of its own over the record, which would fetch it all once more.
class AirTapeRewrite {
 public:
  virtual void span(SourceRef& span) = 0;
  virtual void data(JsonValue& value) = 0;
  virtual void data_object(JsonObject& object) = 0;

 protected:
  ~AirTapeRewrite() = default;
};

// The same value form as events appended to `tape`, with the record's JSON data moved onto it and
// its texts and source identities kept by address: for a record that is read back from the tape or
// given up afterwards. Until the tape has been read the record must stay where it is, untouched; the
// reading may move its texts out (it is left valid but with unspecified contents). `rewrite`, when
// given, changes the pieces first.
template <AirRecord R>
void take_air_record_tape(R& record, JsonTape& tape, AirTapeRewrite* rewrite = nullptr);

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
  extern template void take_air_record_tape<Record>(Record&, JsonTape&, AirTapeRewrite*); \
  extern template void write_air_record_text<Record>(const Record&, JsonTextWriter&); \
  extern template void write_air_record_value_text<Record>(const Record&, JsonTextWriter&);
JELVI_AIR_RECORDS(JELVI_AIR_DECLARE_RECORD_WRITERS)
#undef JELVI_AIR_DECLARE_RECORD_WRITERS

}  // namespace jelvi
