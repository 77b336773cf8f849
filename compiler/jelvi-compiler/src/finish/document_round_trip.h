#pragma once

#include <filesystem>
#include <stdexcept>

#include "air/air_document.h"
#include "finish/relativize_source_ids.h"

namespace jelvi {

// The compiled document as it is printed: every source identity under the relativizer's root made
// relative to it (on the records, JSON data included), then written as the events of its JSON value
// and read back by the AIR reader, so that the writer and the reader guard each other (what does
// not read back throws ReadBackFailure). The road is taken one definition, graph or trace point at a
// time, so no value of the whole document is ever held, and each piece is read back over itself.
// A written record that the reader refused, with the reader's message: a broken invariant of the
// writer or the reader.
class ReadBackFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

AirDocument round_trip_document(AirDocument document, SourceIdRelativizer &relativize);

}  // namespace jelvi
