#pragma once

#include <optional>
#include <vector>

#include "parser/ast/source_file_ast.h"
#include "parser/parse/parse_diagnostic.h"

namespace jelvi {

// The result of parsing one source: the syntax tree is present exactly when no diagnostic was
// reported.
struct ParseOutcome {
  std::vector<ParseDiagnostic> diagnostics;  // in the order they were found
  std::optional<SourceFileAst> syntax_tree;
};

}  // namespace jelvi
