/*
 * Thin entry points that hand an AIR document, or a span's inner record, to the generic record
 * writers.
 */
#include "air/air_writer.h"

#include "air/air_record_writer.h"

namespace jelvi {

JsonValue write_air_document_value(const AirDocument& document) {
  return write_air_record_value(document);
}

std::string write_air_document_text(const AirDocument& document) { return air_record_text(document); }

void write_air_document_text(const AirDocument& document, JsonTextWriter& writer) {
  write_air_record_text(document, writer);
}

void write_air_document_value_text(const AirDocument& document, JsonTextWriter& writer) {
  write_air_record_value_text(document, writer);
}

// The span's own record from span() goes through the same value writer as any document record.
JsonValue write_source_ref_value(const SourceRef& source_ref) {
  return write_air_record_value(source_ref.span());
}

}  // namespace jelvi
