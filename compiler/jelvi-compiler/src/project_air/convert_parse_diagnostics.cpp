/*
 * Turns parse diagnostics into compile diagnostics. Each one keeps its message and span, and its
 * code is translated by a switch: three parse codes have their own counterpart, and every other
 * code falls to the general AST error.
 */
#include "project_air/convert_parse_diagnostics.h"

namespace jelvi {

DiagnosticCode map_parse_diagnostic_code(ParseDiagnosticCode code) {
  switch (code) {
    case ParseDiagnosticCode::InvalidTextLiteral:
      return DiagnosticCode::InvalidTextLiteral;
    case ParseDiagnosticCode::InvalidRunLimits:
      return DiagnosticCode::InvalidRunLimits;
    case ParseDiagnosticCode::DuplicateArgument:
      return DiagnosticCode::DuplicateCallArgument;
    default:
      return DiagnosticCode::AstError;
  }
}

void convert_parse_diagnostics(std::vector<ParseDiagnostic> parse_diagnostics,
                               std::vector<Diagnostic> &diagnostics) {
  // The list is taken by value, so each message and span can be moved out of it instead of copied.
  for (ParseDiagnostic &parse_diagnostic : parse_diagnostics) {
    diagnostics.push_back(Diagnostic{std::move(parse_diagnostic.message),
                                     std::move(parse_diagnostic.source_ref),
                                     map_parse_diagnostic_code(parse_diagnostic.code)});
  }
}

}  // namespace jelvi
