/*
 * Checks Int and Float literal text against the supported domains and reports
 * InvalidNumericLiteral into the table when it falls outside them.
 */
#include "ast_to_air/declarations/numeric_literals.h"

#include <cmath>
#include <string>

#include "field_contracts/number_reading.h"

namespace jelvi {

std::optional<std::int64_t> parse_int_literal(DeclarationTable &table, std::string_view text,
                                              const SourceRef &source_ref) {
  // A digit string beyond 64 bits does not read, and is just as far outside the domain.
  const std::optional<std::int64_t> value = read_signed_integer(text);
  // Both bounds are inclusive: ±kMaxSafeInteger itself is accepted, one past it is rejected.
  if (value && *value >= -kMaxSafeInteger && *value <= kMaxSafeInteger) {
    return value;
  }
  // The message shows the range symmetrically, e.g. "[-9007199254740991, 9007199254740991]".
  const std::string bound = std::to_string(kMaxSafeInteger);
  table.diagnostics.push_back(new_diagnostic(DiagnosticCode::InvalidNumericLiteral,
                                             "Int literal `" + std::string(text) +
                                                 "` is outside the supported V1 domain [-" + bound +
                                                 ", " + bound + "]",
                                             source_ref));
  return std::nullopt;
}

// Only validates; the double is read and then discarded, so callers keep the literal's own text.
void parse_float_literal(DeclarationTable &table, std::string_view text,
                         const SourceRef &source_ref) {
  const std::optional<double> value = read_decimal_double(text);
  // Both unreadable text and a non-finite result end up in the same single diagnostic.
  if (value && std::isfinite(*value)) {
    return;
  }
  table.diagnostics.push_back(new_diagnostic(
      DiagnosticCode::InvalidNumericLiteral,
      "Float literal `" + std::string(text) + "` is not finite or not representable", source_ref));
}

}  // namespace jelvi
