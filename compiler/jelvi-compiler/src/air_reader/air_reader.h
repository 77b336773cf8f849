#pragma once

// Reading an AIR document back from its JSON value. Every record is accepted as an object keyed by
// member name (the form the writer produces) or as an array of its members in declaration order,
// and the two forms may be mixed at any depth. The reader is strict about shapes, kinds and
// required members and reports the first offence as one AirReadError; it checks nothing about
// what the values mean.

#include "air/air_document.h"
#include "air_reader/air_read_error.h"
#include "json/json_value.h"

namespace jelvi {

// Takes the document's value over and returns the document or the first error.
AirReadResult<AirDocument> read_air_document(JsonValue value);

}  // namespace jelvi
