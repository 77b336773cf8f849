#pragma once

// The two record-reading algorithms, generic over the AIR record tables: the array form takes a
// record's members from an array's elements in declaration order, the object form from an object's
// entries by key. Every record of the document is read by these two, fed by its table (key,
// omission rule, member pointer, number word, record name and unknown-key policy), so both forms
// agree with each other and with the writers by construction.
//
// Which members a form may leave out follows from the omission rule: a member written "always"
// must be there; one "left out when empty" or "left out when absent" takes the empty or absent
// value. The one member written as null when absent (a signature's output type) needs its array
// position but may miss its object key.
//
// The readers are generic over where the value comes from: a JsonValue, or a JsonTape of the same
// value's events (the cheap carrier of the compiler's own write-and-read-back check).
//
// The reader takes the JSON value over: texts, lists and nested values are moved into the record.
// It recurses only along the fixed nesting of the AIR records; JSON values held as data (defaults,
// constraints) are moved whole, so input depth never turns into reader recursion.
//
// read_air_record is defined once, in record_reader.cpp, for every record with a table.

#include "air/air_record_tables.h"
#include "air_reader/air_read_error.h"
#include "air_reader/enum_variant_reader.h"
#include "air_reader/read_messages.h"
#include "air_reader/tape_value_readers.h"
#include "air_reader/value_readers.h"
#include "json/json_tape.h"
#include "json/json_value.h"

namespace jelvi {

// The dispatcher: an array goes to the array form, an object to the object form; any other value
// is refused by its kind alone.
template <AirRecord R>
AirReadResult<R> read_air_record(JsonValue&& value);

// The same reading from the events of a tape, which must hold the one value and nothing after it.
// Its texts and data are moved out; read it once.
template <AirRecord R>
AirReadResult<R> read_air_record(JsonTape& tape);

#define JELVI_AIR_DECLARE_RECORD_READER(Record)                                \
  extern template AirReadResult<Record> read_air_record<Record>(JsonValue&&); \
  extern template AirReadResult<Record> read_air_record<Record>(JsonTape&);
JELVI_AIR_RECORDS(JELVI_AIR_DECLARE_RECORD_READER)
#undef JELVI_AIR_DECLARE_RECORD_READER

}  // namespace jelvi
