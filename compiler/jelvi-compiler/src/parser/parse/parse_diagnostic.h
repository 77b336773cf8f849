#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "source/source_ref.h"

namespace jelvi {

// The code of a problem found while parsing or converting one source.
enum class ParseDiagnosticCode : std::uint8_t {
#define JELVI_PARSE_DIAGNOSTIC_CODE(Name) Name,
#include "parser/parse/parse_diagnostic_codes.def"
};

inline constexpr std::size_t kParseDiagnosticCodeCount = 0
#define JELVI_PARSE_DIAGNOSTIC_CODE(Name) +1
#include "parser/parse/parse_diagnostic_codes.def"
    ;
static_assert(kParseDiagnosticCodeCount == 14);
static_assert(static_cast<int>(ParseDiagnosticCode::SyntaxError) == 0);
static_assert(static_cast<int>(ParseDiagnosticCode::UnsupportedNode) == 13);

std::string_view parse_diagnostic_code_name(ParseDiagnosticCode code);

// One problem found while parsing or converting a source.
struct ParseDiagnostic {
  std::string message;
  std::optional<SourceRef> source_ref;  // absent only when the parser produced no tree
  ParseDiagnosticCode code = ParseDiagnosticCode::SyntaxError;

  friend bool operator==(const ParseDiagnostic &, const ParseDiagnostic &) = default;
};

}  // namespace jelvi
