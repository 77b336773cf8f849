// The first steps of the project compile: parsing every input, mapping parse diagnostics, unique
// module names and the entry among the inputs.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "project_air/compile_project.h"
#include "project_air/convert_parse_diagnostics.h"

namespace jelvi {
namespace {

std::vector<std::string> texts(const CompileOutcome &outcome) {
  std::vector<std::string> result;
  for (const Diagnostic &diagnostic : outcome.diagnostics) {
    std::string text(diagnostic_code_name(diagnostic.code));
    if (diagnostic.source_ref) {
      text += " " + diagnostic.source_ref->source_id + ":" +
              std::to_string(diagnostic.source_ref->start_line()) + ":" +
              std::to_string(diagnostic.source_ref->start_column());
    }
    result.push_back(text + " " + diagnostic.message);
  }
  return result;
}

// Casts every number below kParseDiagnosticCodeCount to a parse code, so each code is exercised.
// Only InvalidTextLiteral, InvalidRunLimits and DuplicateArgument get codes of their own; every
// other parse code becomes AstError.
TEST(ConvertParseDiagnostics, MapsEveryCodeAndKeepsMessageAndSpan) {
  for (std::size_t number = 0; number < kParseDiagnosticCodeCount; ++number) {
    const auto code = static_cast<ParseDiagnosticCode>(number);
    const SourceRef span = SourceSpan{.source_id = "a.jv", .start_byte = 3, .end_byte = 5};
    // The existing entry shows that conversion appends after what the vector already holds, which
    // is why the converted diagnostic is checked at index 1.
    std::vector<Diagnostic> diagnostics{Diagnostic{"earlier", std::nullopt, DiagnosticCode::AstError}};
    convert_parse_diagnostics({ParseDiagnostic{"message", span, code}}, diagnostics);
    ASSERT_EQ(diagnostics.size(), 2u);
    DiagnosticCode expected = DiagnosticCode::AstError;
    if (code == ParseDiagnosticCode::InvalidTextLiteral) expected = DiagnosticCode::InvalidTextLiteral;
    if (code == ParseDiagnosticCode::InvalidRunLimits) expected = DiagnosticCode::InvalidRunLimits;
    if (code == ParseDiagnosticCode::DuplicateArgument) expected = DiagnosticCode::DuplicateCallArgument;
    EXPECT_EQ(diagnostics[1], (Diagnostic{"message", span, expected})) << parse_diagnostic_code_name(code);
  }
  // DuplicateArgument is renamed to DuplicateCallArgument, while DuplicateResultBinding falls to
  // AstError like the other unlisted codes.
  EXPECT_EQ(map_parse_diagnostic_code(ParseDiagnosticCode::DuplicateArgument),
            DiagnosticCode::DuplicateCallArgument);
  EXPECT_EQ(map_parse_diagnostic_code(ParseDiagnosticCode::DuplicateResultBinding),
            DiagnosticCode::AstError);
}

// Two inputs without spans come out in the same order, still without a source ref, and keep their
// mapped codes.
TEST(ConvertParseDiagnostics, KeepsOrderAndAbsentSpans) {
  std::vector<Diagnostic> diagnostics;
  convert_parse_diagnostics({ParseDiagnostic{"first", std::nullopt, ParseDiagnosticCode::SyntaxError},
                             ParseDiagnostic{"second", std::nullopt, ParseDiagnosticCode::InvalidRunLimits}},
                            diagnostics);
  ASSERT_EQ(diagnostics.size(), 2u);
  EXPECT_EQ(diagnostics[0].message, "first");
  EXPECT_FALSE(diagnostics[0].source_ref.has_value());
  EXPECT_EQ(diagnostics[1].code, DiagnosticCode::InvalidRunLimits);
}

// The broken file does not stop the others from being parsed: its literal error and both repeats
// of `app` come out together, and no document is built. The repeats are reported at 0:0 of
// other.jv and third.jv, the files listed after app.jv.
TEST(CompileProject, EveryInputIsParsedAndRepeatsAreReported) {
  const std::vector<SourceFile> sources{
      {"/p/src/app.jv", "module app\n"},
      {"/p/src/broken.jv", "module broken\ndefine A as Text = \"\\x\"\n"},
      {"/p/src/other.jv", "module app\n"},
      {"/p/src/third.jv", "module app\n"},
  };
  const CompileOutcome outcome = compile_project_air("/p/src/app.jv", sources);
  EXPECT_FALSE(outcome.document.has_value());
  EXPECT_EQ(texts(outcome),
            (std::vector<std::string>{
                "InvalidTextLiteral /p/src/broken.jv:1:19 Text requires valid JSON escapes and no raw "
                "control characters; use \\n for a newline and \\\\ for a literal backslash",
                "DuplicateProjectModule /p/src/other.jv:0:0 duplicate source module `app`",
                "DuplicateProjectModule /p/src/third.jv:0:0 duplicate source module `app`"}));
}

// An entry without a module declaration yields just its AstError parse diagnostic, and nothing
// later in the compile adds to it.
TEST(CompileProject, AFailedEntryReportsOnlyItsParseDiagnostics) {
  const CompileOutcome outcome =
      compile_entry_module_air("/p/a.jv", {{"/p/a.jv", "define A as Int = 1\n"}});
  EXPECT_EQ(texts(outcome), (std::vector<std::string>{
                                "AstError /p/a.jv:0:0 Jelvi source requires a module declaration"}));
  EXPECT_FALSE(outcome.document.has_value());
}

// With the entry path missing from the inputs, the whole result is a single diagnostic without a
// source ref.
TEST(CompileProject, EntryAbsentFromTheInputs) {
  const CompileOutcome outcome =
      compile_project_air("/p/a.jv", {{"/p/b.jv", "module b\n"}, {"/p/c.jv", "module c\n"}});
  ASSERT_EQ(outcome.diagnostics.size(), 1u);
  EXPECT_EQ(outcome.diagnostics[0],
            (Diagnostic{"entry source is absent from explicit project inputs", std::nullopt,
                        DiagnosticCode::ProjectEntryModuleNotFound}));
}

TEST(CompileProject, ParseCodesArriveMapped) {
  const CompileOutcome outcome = compile_project_air(
      "/p/a.jv",
      {{"/p/a.jv",
        "module a\nlimits run\n    max_steps as 1\nlimits run\n    max_steps as 2\nstrategy S\n    "
        "do\n        Fetch\n            with x as 1\n            with x as 2\n"}});
  EXPECT_EQ(texts(outcome),
            (std::vector<std::string>{
                "InvalidRunLimits /p/a.jv:3:0 a single limits run block must follow imports and "
                "precede declarations",
                "DuplicateCallArgument /p/a.jv:9:12 call argument `x` is provided more than once"}));
}

TEST(CompileProject, CleanInputsGoOnToLoweringAndAssembly) {
  // Past the parse, the import of a type that b does not declare is reported by the import check.
  const CompileOutcome outcome = compile_project_air(
      "/p/a.jv", {{"/p/a.jv", "module a\nimport type T from b\n"}, {"/p/b.jv", "module b\n"}});
  // On failure, printing the rendered diagnostics shows what else was reported.
  ASSERT_EQ(outcome.diagnostics.size(), 1u) << ::testing::PrintToString(texts(outcome));
  EXPECT_EQ(outcome.diagnostics[0].code, DiagnosticCode::ImportDeclarationNotFound);
  EXPECT_FALSE(outcome.document.has_value());
}

}  // namespace
}  // namespace jelvi
