/*
 * Passes an AIR document through its JSON form with source identities rewritten. Each record has
 * its spans walked by the relativizer, becomes a JsonValue and is read back as a typed record, so
 * the result matches what a reader of that JSON would get. The long lists go one element at a
 * time; the rest goes whole.
 */
#include "document_round_trip.h"

#include <utility>
#include <vector>

#include "air/air_record_writer.h"
#include "air/air_span_walk.h"
#include "air/air_writer.h"
#include "air_reader/record_reader.h"
#include "compile_command.h"

namespace jelvi::driver {
namespace {

// Each record is reset to R{} before its value is read back into it. A read-back failure is a
// compiler fault, reported as InternalFailure.
template <AirRecord R>
void round_trip_each(std::vector<R> &records, SourceIdRelativizer &relativize) {
  for (R &record : records) {
    walk_air_spans(record, relativize);
    JsonValue value = take_air_record_value(record);
    record = R{};
    auto read_back = read_air_record<R>(std::move(value));
    if (!read_back) {
      throw InternalFailure("source identities preserve AIR shape: " + read_back.error().message);
    }
    record = std::move(read_back).value();
  }
}

}  // namespace

AirDocument round_trip_document(AirDocument document, SourceIdRelativizer &relativize) {
  // The long lists go one element at a time; the rest of the document, with those lists set
  // aside, goes whole.
  AirDefinitions definitions = std::exchange(document.definitions, {});
  // Exchanged out first, so the whole-document walk and read-back below skip these lists.
  std::vector<AirFlowGraph> graphs = std::exchange(document.execution_graphs, {});
  std::vector<AirTracePoint> trace_points = std::exchange(document.trace_points, {});
  std::vector<AirImport> imports = std::exchange(document.imports, {});

  walk_air_spans(document, relativize);
  JsonValue rest = take_air_record_value(document);
  document = AirDocument{};
  AirDocument finished = read_back_document(std::move(rest));

  round_trip_each(definitions.types, relativize);
  round_trip_each(definitions.memories, relativize);
  round_trip_each(definitions.constants, relativize);
  round_trip_each(definitions.functions, relativize);
  round_trip_each(definitions.tools, relativize);
  round_trip_each(definitions.skills, relativize);
  round_trip_each(definitions.agents, relativize);
  round_trip_each(definitions.strategies, relativize);
  round_trip_each(definitions.triggers, relativize);
  round_trip_each(graphs, relativize);
  round_trip_each(trace_points, relativize);
  round_trip_each(imports, relativize);
  // The round-tripped lists go back into the document read from the rest.
  finished.definitions = std::move(definitions);
  finished.execution_graphs = std::move(graphs);
  finished.trace_points = std::move(trace_points);
  finished.imports = std::move(imports);
  return finished;
}

}  // namespace jelvi::driver
