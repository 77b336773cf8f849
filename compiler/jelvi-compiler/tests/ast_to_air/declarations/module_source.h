#pragma once

// Test support: syntax trees parsed from small module sources, and diagnostics shown with the exact
// source text their span covers, so that a test states code, place and message in one string.

#include <string>
#include <string_view>
#include <vector>

#include "air/diagnostic.h"
#include "source/source_ref.h"
#include "parser/ast/source_file_ast.h"

namespace jelvi::testing_support {

// Parses `source` (identity "m.jv"); fails the calling test and returns an empty module named
// "broken" when it does not parse.
SourceFileAst parse_module(std::string_view source);

// The source bytes a span covers.
std::string_view spanned_text(std::string_view source, const SourceRef &source_ref);

// "<CodeName> [<spanned text>] <message>"; "<CodeName> - <message>" without a span.
std::string diagnostic_line(std::string_view source, const Diagnostic &diagnostic);
std::vector<std::string> diagnostic_lines(std::string_view source,
                                          const std::vector<Diagnostic> &diagnostics);

// A made-up span on one line of "m.jv", for checks that a span is passed through unchanged.
SourceRef span_on_line(std::size_t line);

// The first declaration of the module with this name.
const Declaration &declaration_named(const SourceFileAst &syntax_tree, std::string_view name);

}  // namespace jelvi::testing_support
