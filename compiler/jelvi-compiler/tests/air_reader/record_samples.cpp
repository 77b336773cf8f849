/*
 * Instantiates read_outcome once for every record and for SourceRef, matching the extern
 * declarations, so test files share these copies; each returns "ok" or the error message.
 */
#include "record_samples.h"

namespace jelvi::testing {

template <AirRecordForm R>
std::string read_outcome(JsonValue value) {
  auto read = read_air_record<R>(std::move(value));
  return read.ok() ? std::string("ok") : read.error().message;
}

#define JELVI_AIR_DEFINE_READ_OUTCOME(Record) template std::string read_outcome<Record>(JsonValue);
JELVI_AIR_RECORDS(JELVI_AIR_DEFINE_READ_OUTCOME)
JELVI_AIR_DEFINE_READ_OUTCOME(SourceRef)
#undef JELVI_AIR_DEFINE_READ_OUTCOME

}  // namespace jelvi::testing
