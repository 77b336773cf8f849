/*
 * Formats diagnostics and warnings as single text lines, with the position and the
 * code-and-message tail shared between both forms.
 */
#include "air/diagnostic_lines.h"

namespace jelvi {

namespace {

void append_position(std::string& out, std::size_t line, std::size_t column) {
  out += std::to_string(line + 1);
  out += ':';
  out += std::to_string(column + 1);
}

void append_code_and_message(std::string& out, const Diagnostic& diagnostic) {
  fmt_diagnostic_code(diagnostic.code, out);
  out += ": ";
  out += diagnostic.message;
  out += '\n';
}

}  // namespace

void append_diagnostic_line(std::string& out, const Diagnostic& diagnostic,
                            std::string_view entry_path) {
  if (const auto& span = diagnostic.source_ref) {
    out += span->source_id;
    out += ':';
    append_position(out, span->start_line(), span->start_column());
    out += '-';
    append_position(out, span->end_line(), span->end_column());
  } else {
    out += entry_path;
  }
  out += ": ";
  append_code_and_message(out, diagnostic);
}

// Only the start position is printed, not a range; a warning with no span is dropped without
// appending anything.
bool append_warning_line(std::string& out, const Diagnostic& warning) {
  const auto& span = warning.source_ref;
  if (!span) return false;
  out += span->source_id;
  out += ':';
  append_position(out, span->start_line(), span->start_column());
  out += ": warning ";
  append_code_and_message(out, warning);
  return true;
}

}  // namespace jelvi
