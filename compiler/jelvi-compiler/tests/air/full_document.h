#pragma once

#include "air/air_document.h"

namespace jelvi::testing {

// A document with every optional member present, every list and map non-empty and every
// enumeration variant used. data/make_golden.py spells out the same document independently.
AirDocument full_document();

// The span the fixture uses for position `i`.
SourceRef fixture_span(std::size_t i);

}  // namespace jelvi::testing
