#pragma once

// The text lines in which diagnostics and warnings are printed on standard error. Lines and columns
// are printed from 1; each line ends with a newline.

#include <string>
#include <string_view>

#include "air/diagnostic.h"

namespace jelvi {

// "{source}:{line}:{column}-{end line}:{end column}: {code}: {message}", or, for a diagnostic
// without a span, "{entry_path}: {code}: {message}".
void append_diagnostic_line(std::string& out, const Diagnostic& diagnostic,
                            std::string_view entry_path);

// "{source}:{line}:{column}: warning {code}: {message}". A warning without a span is not printed:
// nothing is appended and the result is false.
bool append_warning_line(std::string& out, const Diagnostic& warning);

}  // namespace jelvi
