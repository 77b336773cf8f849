#include "finish/document_round_trip.h"

#include <utility>
#include <vector>

#include "air/air_record_writer.h"
#include "air/air_writer.h"
#include "air_reader/record_reader.h"
#include "json/json_tape.h"

namespace jelvi {
namespace {

// Each record goes out as the events of its JSON value onto `tape`, its source identities made
// relative on the way, and is read back from them over itself: the same writer and reader as for a
// JSON value, without building one. Reading over the record keeps the storage of its lists, boxes
// and texts, so the read-back allocates nothing; and the tape is used again for every record, so it
// allocates only while it grows.
template <AirRecord R>
void round_trip(R &record, SourceIdRelativizer &relativize, JsonTape &tape) {
  tape.clear();
  take_air_record_tape(record, tape, &relativize);
  if (auto failure = read_air_value_over(tape, record)) throw ReadBackFailure(failure->message);
}

template <AirRecord R>
void round_trip_each(std::vector<R> &records, SourceIdRelativizer &relativize, JsonTape &tape) {
  for (R &record : records) round_trip(record, relativize, tape);
}

}  // namespace

AirDocument round_trip_document(AirDocument document, SourceIdRelativizer &relativize) {
  // The long lists go one element at a time; the rest of the document, with those lists set
  // aside, goes whole.
  AirDefinitions definitions = std::exchange(document.definitions, {});
  std::vector<AirFlowGraph> graphs = std::exchange(document.execution_graphs, {});
  std::vector<AirTracePoint> trace_points = std::exchange(document.trace_points, {});
  std::vector<AirImport> imports = std::exchange(document.imports, {});

  JsonTape tape;
  round_trip(document, relativize, tape);
  AirDocument finished = std::move(document);

  round_trip_each(definitions.types, relativize, tape);
  round_trip_each(definitions.memories, relativize, tape);
  round_trip_each(definitions.constants, relativize, tape);
  round_trip_each(definitions.functions, relativize, tape);
  round_trip_each(definitions.tools, relativize, tape);
  round_trip_each(definitions.skills, relativize, tape);
  round_trip_each(definitions.agents, relativize, tape);
  round_trip_each(definitions.strategies, relativize, tape);
  round_trip_each(definitions.triggers, relativize, tape);
  round_trip_each(graphs, relativize, tape);
  round_trip_each(trace_points, relativize, tape);
  round_trip_each(imports, relativize, tape);
  finished.definitions = std::move(definitions);
  finished.execution_graphs = std::move(graphs);
  finished.trace_points = std::move(trace_points);
  finished.imports = std::move(imports);
  return finished;
}

}  // namespace jelvi
