#pragma once

#include <optional>
#include <vector>

#include "air/air_document.h"
#include "air/diagnostic.h"

namespace jelvi {

// The result of a compile: a document exists only when no diagnostic was reported.
struct CompileOutcome {
  std::optional<AirDocument> document;
  std::vector<Diagnostic> diagnostics;
};

}  // namespace jelvi
