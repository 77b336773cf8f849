#pragma once

#include <vector>

#include "air/diagnostic.h"
#include "parser/parse/parse_diagnostic.h"

namespace jelvi {

// The diagnostic code a parse diagnostic is reported under.
DiagnosticCode map_parse_diagnostic_code(ParseDiagnosticCode code);

// Moves every parse diagnostic, in order, into the compile's list, with its message and span
// unchanged and its code mapped.
void convert_parse_diagnostics(std::vector<ParseDiagnostic> parse_diagnostics,
                               std::vector<Diagnostic> &diagnostics);

}  // namespace jelvi
