/*
 * Test helpers that parse a module source under the identity "m.jv", map spans back to the source
 * bytes they cover, render diagnostics as one-line strings, make up spans and find declarations by
 * name. Tests chain parse_module, spanned_text and diagnostic_lines so that one expected string
 * states code, covered text and message. Most helpers report a problem through ADD_FAILURE and
 * return a placeholder, so the calling test keeps running and fails on its next comparison;
 * declaration_named throws instead.
 */
#include "module_source.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "parser/parse/parse_source.h"

namespace jelvi::testing_support {

SourceFileAst parse_module(std::string_view source) {
  ParseOutcome outcome = parse_source("m.jv", source);
  if (!outcome.syntax_tree) {
    // Only the first 2000 characters of the source and the first diagnostic's message are shown,
    // which keeps the failure output short for long sources.
    ADD_FAILURE() << "source does not parse:\n"
                  << source.substr(0, 2000) << "\n"
                  << (outcome.diagnostics.empty() ? "" : outcome.diagnostics.front().message);
    // The placeholder has no declarations, so callers can detect the failure by checking for an
    // empty declaration list, as key_of does.
    SourceFileAst empty;
    empty.module.name = "broken";
    return empty;
  }
  return std::move(*outcome.syntax_tree);
}

std::string_view spanned_text(std::string_view source, const SourceRef &source_ref) {
  // Both the span's order and its end are checked before substr, so a bad span gives a readable
  // failure instead of a wrong slice or a std::out_of_range exception.
  if (source_ref.start_byte() > source_ref.end_byte() || source_ref.end_byte() > source.size()) {
    ADD_FAILURE() << "span [" << source_ref.start_byte() << ", " << source_ref.end_byte()
                  << ") lies outside the source";
    // The marker text then shows up in the test's expected-versus-actual output.
    return "<outside>";
  }
  return source.substr(source_ref.start_byte(), source_ref.end_byte() - source_ref.start_byte());
}

std::string diagnostic_line(std::string_view source, const Diagnostic &diagnostic) {
  // For example: "UnknownMemoryReference [memory Ghost read] unknown Jelvi memory `Ghost`", where
  // the bracketed part is the exact source text of the span.
  std::string line(diagnostic_code_name(diagnostic.code));
  if (diagnostic.source_ref) {
    line.append(" [").append(spanned_text(source, *diagnostic.source_ref)).append("] ");
  } else {
    // A diagnostic without a span gets " - " in place of the bracketed text, so every line still
    // has three parts.
    line.append(" - ");
  }
  return line.append(diagnostic.message);
}

std::vector<std::string> diagnostic_lines(std::string_view source,
                                          const std::vector<Diagnostic> &diagnostics) {
  std::vector<std::string> lines;
  for (const Diagnostic &diagnostic : diagnostics) {
    lines.push_back(diagnostic_line(source, diagnostic));
  }
  return lines;
}

SourceRef span_on_line(std::size_t line) {
  return SourceSpan{.source_id = "m.jv",
                   .start_byte = line * 100,
                   .end_byte = line * 100 + 7,
                   .start_line = line,
                   .start_column = 2,
                   .end_line = line,
                   .end_column = 9};
}

// Linear search that returns the first match. A missing name throws std::invalid_argument, which
// ends the test with an exception rather than a failed expectation.
const Declaration &declaration_named(const SourceFileAst &syntax_tree, std::string_view name) {
  for (const Declaration &declaration : syntax_tree.declarations) {
    if (declaration.name() == name) {
      return declaration;
    }
  }
  throw std::invalid_argument("no declaration named " + std::string(name));
}

}  // namespace jelvi::testing_support
