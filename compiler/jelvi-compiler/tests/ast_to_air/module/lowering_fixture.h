#pragma once

// Small Jelvi modules taken through parse, declaration table, import resolution and module
// lowering, with helpers to name the spans that the expected records and diagnostics carry.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "air/air_document.h"
#include "air/air_record_tables.h"
#include "air/air_record_writer.h"
#include "air/diagnostic.h"
#include "ast_to_air/declarations/declaration_table.h"
#include "ast_to_air/module/lower_module.h"
#include "parser/ast/source_file_ast.h"

namespace jelvi {

// Readable failure output for the records that the tests compare.
template <AirRecord Record>
void PrintTo(const Record &record, std::ostream *out) {
  *out << air_record_text(record);
}
void PrintTo(const Diagnostic &diagnostic, std::ostream *out);

namespace module_testing {

inline constexpr std::string_view kSourceId = "app.jv";

// A parsed module with its completed declaration table, ready to be lowered.
struct PreparedModule {
  std::string source;
  SourceFileAst syntax_tree;
  DeclarationTable table;
};

// Parses `source` (as app.jv) and `other_modules`, builds their tables and resolves the first
// module's imports against all of them. Fails the test when anything was reported so far: lowering
// is only ever given a clean table.
PreparedModule prepare_module(std::string_view source,
                              const std::vector<std::string_view> &other_modules = {});

struct LoweringRun {
  PreparedModule prepared;
  LoweredModule result;
};

// prepare_module, then lower_module.
LoweringRun lower_source(std::string_view source,
                         const std::vector<std::string_view> &other_modules = {});

// The diagnostics of a run, or the document when there is one (fails the test otherwise).
const AirDocument &document_of(const LoweringRun &run);

// The span of the `occurrence`-th appearance of `snippet` in `source`, in app.jv.
SourceRef span_of(std::string_view source, std::string_view snippet, std::size_t occurrence = 0);

// A diagnostic at the span of a snippet of the source; an empty snippet means no span. A construct
// written over several lines spans up to the start of the line after it.
struct ExpectedDiagnostic {
  DiagnosticCode code;
  std::string message;
  std::string snippet;
  std::size_t occurrence = 0;
};
std::vector<Diagnostic> expected_diagnostics(std::string_view source,
                                             const std::vector<ExpectedDiagnostic> &expected);

// A module that lowers to exactly these diagnostics and no document.
struct RejectedCase {
  std::string_view name;
  std::string source;
  std::vector<ExpectedDiagnostic> diagnostics;
};
class RejectedModule : public ::testing::TestWithParam<RejectedCase> {};
std::string rejected_case_name(const ::testing::TestParamInfo<RejectedCase> &info);

}  // namespace module_testing
}  // namespace jelvi
