#pragma once

// Entry points for writing an AIR document as JSON.
//
// The writers cannot fail: they write into an in-memory tree or text buffer, every key is text, and
// every value has a JSON form (a float that is not finite prints as null). Running out of memory ends
// the process.

#include <string>

#include "air/air_document.h"
#include "source/source_ref.h"
#include "json/json_text_writer.h"
#include "json/json_value.h"

namespace jelvi {

// The document as a JSON value; every object keeps its keys in ascending byte order.
JsonValue write_air_document_value(const AirDocument& document);

// The document as pretty JSON text, members in declaration order, ending with "}" and no newline.
std::string write_air_document_text(const AirDocument& document);
// The same text into `writer`.
void write_air_document_text(const AirDocument& document, JsonTextWriter& writer);

// The text print_json_text makes of write_air_document_value's value (keys in byte order), written
// straight from the document into `writer`.
void write_air_document_value_text(const AirDocument& document, JsonTextWriter& writer);

// A span as a JSON object of its seven members.
JsonValue write_source_ref_value(const SourceRef& source_ref);

}  // namespace jelvi
