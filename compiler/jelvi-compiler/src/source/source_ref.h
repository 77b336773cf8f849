#pragma once

#include <cstddef>
#include <string>

#include "source/source_id.h"

namespace jelvi {

// A span of one source file. Lines and columns count from 0, columns in bytes; `end_byte` is the
// offset just past the span. Printed to users from 1.
struct SourceRef {
  SourceId source_id{};  // the path the source was loaded under (root-relative after output rewrite)
  std::size_t start_byte = 0;
  std::size_t end_byte = 0;
  std::size_t start_line = 0;
  std::size_t start_column = 0;
  std::size_t end_line = 0;
  std::size_t end_column = 0;

  friend bool operator==(const SourceRef&, const SourceRef&) = default;
};

// The span of a trigger payload contract that has no position of its own.
inline SourceRef generated_source_ref() {
  return SourceRef{.source_id = "<generated>",
                   .start_byte = 0,
                   .end_byte = 0,
                   .start_line = 1,
                   .start_column = 1,
                   .end_line = 1,
                   .end_column = 1};
}

}  // namespace jelvi
