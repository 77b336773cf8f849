/*
 * Looks up and formats diagnostic codes through the name table, and builds a diagnostic's JSON
 * object with its span written by the AIR writer.
 */
#include "air/diagnostic.h"

#include <utility>

#include "air/air_writer.h"

namespace jelvi {

// A linear scan over every name; the index of the first exact match is the enum value, since the
// names are listed in enum order.
std::optional<DiagnosticCode> diagnostic_code_from_name(std::string_view name) {
  for (std::size_t i = 0; i < kDiagnosticCodeCount; ++i) {
    if (kDiagnosticCodeNames[i] == name) return static_cast<DiagnosticCode>(i);
  }
  return std::nullopt;
}

Diagnostic new_diagnostic(DiagnosticCode code, std::string_view message, SourceRef source_ref) {
  return Diagnostic{.message = std::string(message),
                    .source_ref = std::move(source_ref),
                    .code = code};
}

void fmt_diagnostic_code(DiagnosticCode code, std::string& sink) {
  sink += diagnostic_code_name(code);
}

JsonValue write_diagnostic_code_value(DiagnosticCode code) {
  return JsonValue(std::string(diagnostic_code_name(code)));
}

JsonValue write_diagnostic_value(const Diagnostic& diagnostic) {
  JsonValue value = JsonValue::object();
  value["code"] = write_diagnostic_code_value(diagnostic.code);
  value["message"] = diagnostic.message;
  // An absent span is written as JSON null rather than left out, so the object always has all
  // three keys.
  value["source_ref"] =
      diagnostic.source_ref ? write_source_ref_value(*diagnostic.source_ref) : JsonValue(nullptr);
  return value;
}

}  // namespace jelvi
