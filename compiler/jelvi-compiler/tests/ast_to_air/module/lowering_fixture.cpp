/*
 * Runs small Jelvi modules through the compiler's front stages for the lowering tests.
 * parse_module turns text into a syntax tree and turns every parse diagnostic into a test failure.
 * prepare_module parses the main module and any other modules, builds a declaration table for
 * each, and resolves the main module's imports against all of those tables. lower_source then
 * hands the prepared tree and table to lower_module. document_of, span_of and expected_diagnostics
 * turn a run, or a snippet of source, into values that tests compare with EXPECT_EQ.
 * RejectedModule cases use these helpers to check an exact diagnostic list.
 */
#include "lowering_fixture.h"

#include <gtest/gtest.h>

#include <span>
#include <utility>

#include "air/diagnostic_lines.h"
#include "ast_to_air/declarations/imports.h"
#include "parser/parse/parse_source.h"

namespace jelvi {

// gtest finds this overload by argument-dependent lookup, so a failing comparison of diagnostics
// prints each one as a single line; "<no span>" is the text append_diagnostic_line is given for
// the location part.
void PrintTo(const Diagnostic &diagnostic, std::ostream *out) {
  std::string line;
  append_diagnostic_line(line, diagnostic, "<no span>");
  *out << line;
}

namespace module_testing {

namespace {

// Parse diagnostics are reported with ADD_FAILURE, which does not stop the test, so the caller
// still gets a tree; when there is no tree it gets an empty SourceFileAst instead.
SourceFileAst parse_module(std::string_view source_id, std::string_view source) {
  ParseOutcome outcome = parse_source(std::string(source_id), source);
  for (const ParseDiagnostic &diagnostic : outcome.diagnostics) {
    ADD_FAILURE() << source_id << ": " << diagnostic.message;
  }
  if (!outcome.syntax_tree) {
    ADD_FAILURE() << source_id << " gave no syntax tree";
    return SourceFileAst{};
  }
  return std::move(*outcome.syntax_tree);
}

}  // namespace

PreparedModule prepare_module(std::string_view source,
                              const std::vector<std::string_view> &other_modules) {
  // The main module always uses kSourceId, the same id span_of puts on the spans it builds, so
  // expected spans compare equal to the lowered ones.
  PreparedModule prepared{std::string(source), parse_module(kSourceId, source), {}};
  // Entry 0 is the main module's own table, then one table per other module in the given order;
  // imports are resolved against this whole list.
  std::vector<DeclarationTable> first_tables;
  first_tables.push_back(build_declaration_table(prepared.syntax_tree));
  for (std::size_t index = 0; index < other_modules.size(); ++index) {
    SourceFileAst other =
        parse_module("other" + std::to_string(index) + ".jv", other_modules[index]);
    first_tables.push_back(build_declaration_table(other));
  }
  // A separate main table is built here because resolve_declaration_imports changes this table
  // while it reads first_tables, and entry 0 of that list is the main module's unresolved table.
  prepared.table = build_declaration_table(prepared.syntax_tree);
  resolve_declaration_imports(prepared.table, prepared.syntax_tree.imports,
                              std::span<const DeclarationTable>(first_tables));
  // Any diagnostic left on the table fails the test, but the prepared module is still returned so
  // the test can go on.
  for (const Diagnostic &diagnostic : prepared.table.diagnostics) {
    ADD_FAILURE() << "declaration table: " << testing::PrintToString(diagnostic);
  }
  return prepared;
}

LoweringRun lower_source(std::string_view source,
                         const std::vector<std::string_view> &other_modules) {
  // The result starts empty and is filled from the syntax tree and table held in run.prepared.
  LoweringRun run{prepare_module(source, other_modules), {}};
  run.result = lower_module(run.prepared.syntax_tree, run.prepared.table);
  return run;
}

const AirDocument &document_of(const LoweringRun &run) {
  // A function-local static, so a valid reference can be returned when lowering gave no document;
  // by then the test has already failed.
  static const AirDocument kEmpty;
  // The run must also have no diagnostics, even when a document was produced.
  EXPECT_TRUE(run.result.diagnostics.empty()) << testing::PrintToString(run.result.diagnostics);
  if (!run.result.document) {
    ADD_FAILURE() << "no document";
    return kEmpty;
  }
  return *run.result.document;
}

// occurrence counts from 0. Each further search starts one byte after the previous match, so
// overlapping matches count: "aa" in "aaa" at occurrence 1 starts at byte 1. A snippet that is not
// found fails the test and gives an empty SourceRef.
SourceRef span_of(std::string_view source, std::string_view snippet, std::size_t occurrence) {
  std::size_t start = source.find(snippet);
  for (std::size_t index = 0; index < occurrence && start != std::string_view::npos; ++index) {
    start = source.find(snippet, start + 1);
  }
  if (start == std::string_view::npos) {
    ADD_FAILURE() << "snippet not in source: " << snippet;
    return SourceRef{};
  }
  SourceSpan span{
      .source_id = std::string(kSourceId), .start_byte = start, .end_byte = start + snippet.size()};
  const auto line_and_column = [&](std::size_t offset, std::size_t &line, std::size_t &column) {
    line = 0;
    std::size_t line_start = 0;
    for (std::size_t index = 0; index < offset; ++index) {
      if (source[index] != '\n') continue;
      ++line;
      line_start = index + 1;
    }
    column = offset - line_start;
  };
  line_and_column(span.start_byte, span.start_line, span.start_column);
  // end_byte is one past the last byte. A snippet ending in "\n" therefore ends at column 0 of the
  // next line.
  line_and_column(span.end_byte, span.end_line, span.end_column);
  return span;
}

std::vector<Diagnostic> expected_diagnostics(std::string_view source,
                                             const std::vector<ExpectedDiagnostic> &expected) {
  std::vector<Diagnostic> diagnostics;
  for (const ExpectedDiagnostic &item : expected) {
    Diagnostic diagnostic{.message = item.message, .source_ref = std::nullopt, .code = item.code};
    // Only a non-empty snippet gives the expected diagnostic a span; otherwise source_ref stays
    // nullopt.
    if (!item.snippet.empty())
      diagnostic.source_ref = span_of(source, item.snippet, item.occurrence);
    diagnostics.push_back(std::move(diagnostic));
  }
  return diagnostics;
}

// gtest appends this string to each instantiated test's name, so every case name must be unique
// and made only of letters, digits and underscores.
std::string rejected_case_name(const ::testing::TestParamInfo<RejectedCase> &info) {
  return std::string(info.param.name);
}

// The whole diagnostic list must match, order included, and the run must produce no document.
TEST_P(RejectedModule, ReportsExactlyAndGivesNoDocument) {
  const RejectedCase &test_case = GetParam();
  const LoweringRun run = lower_source(test_case.source);
  EXPECT_EQ(run.result.diagnostics, expected_diagnostics(test_case.source, test_case.diagnostics));
  EXPECT_FALSE(run.result.document.has_value());
}

}  // namespace module_testing
}  // namespace jelvi
