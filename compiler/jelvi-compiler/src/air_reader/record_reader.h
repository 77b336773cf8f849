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
// The reader reads the events of a JsonTape: those the record writers lay out for the compiler's
// own write-and-read-back check, or those of a JSON value replayed onto a tape. The value's texts,
// lists and nested values are moved into the record; JSON values held as data (defaults,
// constraints) are taken whole or rebuilt without recursion, so input depth never turns into reader
// recursion.

#include "air/air_record_tables.h"
#include "air_reader/air_read_error.h"
#include "air_reader/member_reader.h"
#include "json/json_tape.h"
#include "json/json_value.h"

namespace jelvi {

// Reads the one value on `tape`, which nothing may follow, over `value`: either its type's empty
// value, or the very value whose events the tape holds (taken by take_air_record_tape), which then
// keeps the storage of its lists, boxes and texts instead of being built anew. Gives the first
// error; after one, `value` is half read.
template <class T>
std::optional<AirReadError> read_air_value_over(JsonTape& tape, T& value,
                                                AirNumberWord number_word = AirNumberWord::U64) {
  JsonTapeRead read(tape);
  if (auto failure = read_air_member(JsonTapeValue(read), value, number_word)) return failure;
  if (read.cursor.event() != JsonTapeEvent::Finished) {
    return invalid_type(read.cursor, "end of input");
  }
  return std::nullopt;
}

// Reads the one value on `tape`, which nothing may follow, as a T (any member type of the
// records); its texts and data are moved out, so read it once. `number_word` names the numbers
// of a number type in messages.
template <class T>
AirReadResult<T> read_air_value(JsonTape& tape, AirNumberWord number_word = AirNumberWord::U64) {
  T value{};
  if (auto failure = read_air_value_over(tape, value, number_word)) return std::move(*failure);
  return value;
}

// The same from a JSON value, taken over: its events are replayed onto a tape and read from there.
template <class T>
AirReadResult<T> read_air_value(JsonValue&& value, AirNumberWord number_word = AirNumberWord::U64) {
  JsonTape tape;
  append_json_value_events(std::move(value), tape);
  return read_air_value<T>(tape, number_word);
}

// A record in either form: an array goes to the array form, an object to the object form; any
// other value is refused by its kind alone.
template <AirRecordForm R>
AirReadResult<R> read_air_record(JsonTape& tape) {
  return read_air_value<R>(tape);
}

template <AirRecordForm R>
AirReadResult<R> read_air_record(JsonValue&& value) {
  return read_air_value<R>(std::move(value));
}

}  // namespace jelvi
