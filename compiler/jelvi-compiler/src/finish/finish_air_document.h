#pragma once

#include <filesystem>
#include <string>
#include <variant>
#include <vector>

#include "air/air_document.h"
#include "air/diagnostic.h"

namespace jelvi {

// The compiled document as it is printed, with every source identity under the common root made
// relative to it, and the warnings computed on that document (so they carry the relative paths).
struct FinishedDocument {
  AirDocument document;
  std::vector<Diagnostic> warnings;
};

// A broken invariant of the compiler itself met while finishing: a document that does not read
// back as it was written. The message names the invariant and the reader's error.
struct FinishFailure {
  std::string message;
};

// Finishes a compiled document for output: source identities made relative to `root`, the
// document written and read back (what the writer produces must read back), and the agent
// capability description check run on the document read back.
std::variant<FinishedDocument, FinishFailure> finish_air_document(AirDocument compiled,
                                                                  const std::filesystem::path &root);

}  // namespace jelvi
