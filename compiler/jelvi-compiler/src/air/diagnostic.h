#pragma once

// Diagnostics: one reported problem in the compiled program, with one of 101 named codes.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "source/source_ref.h"
#include "json/json_value.h"

namespace jelvi {

enum class DiagnosticCode : std::uint8_t {
#define JELVI_DIAGNOSTIC_CODE(Name) Name,
#include "air/diagnostic_codes.def"
};

inline constexpr std::array<std::string_view, 101> kDiagnosticCodeNames = {
#define JELVI_DIAGNOSTIC_CODE(Name) #Name,
#include "air/diagnostic_codes.def"
};

inline constexpr std::size_t kDiagnosticCodeCount = kDiagnosticCodeNames.size();

static_assert(static_cast<std::size_t>(DiagnosticCode::InvalidTriggerArgument) + 1 ==
                  kDiagnosticCodeCount,
              "the code table and its name table must have the same length");
static_assert(static_cast<int>(DiagnosticCode::CapabilityNotDeclaredInUses) == 0);
static_assert(static_cast<int>(DiagnosticCode::AgentCapabilityDescriptionRequired) == 1);
static_assert(static_cast<int>(DiagnosticCode::AstError) == 2);
static_assert(static_cast<int>(DiagnosticCode::InvalidRunLimits) == 3);
static_assert(static_cast<int>(DiagnosticCode::InvalidTextLiteral) == 6);
static_assert(static_cast<int>(DiagnosticCode::DuplicateCallArgument) == 21);
static_assert(static_cast<int>(DiagnosticCode::InvalidTriggerArgument) == 100);

// The code's name, the same word in text and in JSON.
constexpr std::string_view diagnostic_code_name(DiagnosticCode code) {
  return kDiagnosticCodeNames[static_cast<std::size_t>(code)];
}

// The code with exactly this name, if any.
std::optional<DiagnosticCode> diagnostic_code_from_name(std::string_view name);

struct Diagnostic {
  std::string message{};                  // the full message, already filled in
  std::optional<SourceRef> source_ref{};  // absent when the problem has no place in a source text
  DiagnosticCode code{};

  friend bool operator==(const Diagnostic&, const Diagnostic&) = default;
};

// A diagnostic at a span. Problems without a span build the record directly.
Diagnostic new_diagnostic(DiagnosticCode code, std::string_view message, SourceRef source_ref);

// Appends the code's name to `sink`: no quotes, no number.
void fmt_diagnostic_code(DiagnosticCode code, std::string& sink);

// The code's name as a JSON string.
JsonValue write_diagnostic_code_value(DiagnosticCode code);

// {"code", "message", "source_ref"}; "source_ref" is null when the span is absent.
JsonValue write_diagnostic_value(const Diagnostic& diagnostic);

}  // namespace jelvi
