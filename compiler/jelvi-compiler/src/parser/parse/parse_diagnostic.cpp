/*
 * Names each parse diagnostic code, using the same code list that defines the enum, so the names
 * and codes stay in step.
 */
#include "parser/parse/parse_diagnostic.h"

#include <array>

namespace jelvi {

namespace {

constexpr std::array<std::string_view, kParseDiagnosticCodeCount> kParseDiagnosticCodeNames = {
#define JELVI_PARSE_DIAGNOSTIC_CODE(Name) #Name,
#include "parser/parse/parse_diagnostic_codes.def"
};

}  // namespace

std::string_view parse_diagnostic_code_name(ParseDiagnosticCode code) {
  // The code's enum value is its index into the table.
  return kParseDiagnosticCodeNames[static_cast<std::size_t>(code)];
}

}  // namespace jelvi
