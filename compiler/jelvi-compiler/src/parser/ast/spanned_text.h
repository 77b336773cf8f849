#pragma once

#include <string>

#include "source/source_ref.h"

namespace jelvi {

// A text of the syntax tree together with the span it was taken from.
struct SpannedText {
  std::string text;
  SourceRef source_ref;

  friend bool operator==(const SpannedText &, const SpannedText &) = default;
};

}  // namespace jelvi
