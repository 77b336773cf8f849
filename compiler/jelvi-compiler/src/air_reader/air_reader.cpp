/*
 * Reads a whole document through the generic record reader, moving the JSON value in.
 */
#include "air_reader/air_reader.h"

#include "air_reader/record_reader.h"

namespace jelvi {

AirReadResult<AirDocument> read_air_document(JsonValue value) {
  return read_air_record<AirDocument>(std::move(value));
}

}  // namespace jelvi
