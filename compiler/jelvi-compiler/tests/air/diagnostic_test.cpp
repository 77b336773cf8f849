/*
 * Checks the diagnostic code table and how a diagnostic is rendered. Each code's name must
 * round-trip through diagnostic_code_name and diagnostic_code_from_name, and the text and JSON
 * forms must use the same word. A diagnostic must serialise with sorted keys and an explicit null
 * span. The one-line forms must print one-based positions, and must use a fallback path when there
 * is no span.
 */
#include "air/diagnostic.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "air/diagnostic_lines.h"
#include "json/json_text_writer.h"

namespace jelvi {
namespace {

// Only a sample of the 101 numbers is spelled out, taken from both ends of the table and points
// between. Each is checked in both directions, so a renumbered or renamed entry fails here.
TEST(DiagnosticCodes, TableHas101NamesInNumericOrder) {
  EXPECT_EQ(kDiagnosticCodeCount, 101u);
  struct Case {
    int number;
    const char* name;
  };
  const Case cases[] = {
      {0, "CapabilityNotDeclaredInUses"},  {1, "AgentCapabilityDescriptionRequired"},
      {2, "AstError"},                     {3, "InvalidRunLimits"},
      {6, "InvalidTextLiteral"},           {21, "DuplicateCallArgument"},
      {33, "HumanApprovalInFunction"},     {47, "AgentCallerNotAllowed"},
      {56, "UnsupportedExpression"},       {73, "UnsupportedModuleConstantExpression"},
      {86, "FunctionNotPure"},             {87, "MissingTriggerEvent"},
      {99, "DuplicateTriggerArgument"},    {100, "InvalidTriggerArgument"},
  };
  for (const auto& c : cases) {
    auto code = static_cast<DiagnosticCode>(c.number);
    EXPECT_EQ(diagnostic_code_name(code), c.name) << c.number;
    EXPECT_EQ(diagnostic_code_from_name(c.name), code) << c.name;
  }
}

// Putting every name into a set and comparing its size with the code count proves that no two
// codes share a name. The last three lookups show that matching is exact: a different case, a
// trailing space or an empty name each give nullopt.
TEST(DiagnosticCodes, EveryNameIsUniqueAndMapsBack) {
  std::set<std::string_view> names;
  for (std::size_t i = 0; i < kDiagnosticCodeCount; ++i) {
    auto code = static_cast<DiagnosticCode>(i);
    names.insert(diagnostic_code_name(code));
    EXPECT_EQ(diagnostic_code_from_name(diagnostic_code_name(code)), code);
  }
  EXPECT_EQ(names.size(), kDiagnosticCodeCount);
  EXPECT_EQ(diagnostic_code_from_name("astError"), std::nullopt);
  EXPECT_EQ(diagnostic_code_from_name("AstError "), std::nullopt);
  EXPECT_EQ(diagnostic_code_from_name(""), std::nullopt);
}

TEST(DiagnosticCodes, TextAndJsonFormsAreTheSameWord) {
  std::string text = "code=";
  // The name is appended after the existing "code=" text rather than replacing the buffer.
  fmt_diagnostic_code(DiagnosticCode::InvalidTriggerArgument, text);
  EXPECT_EQ(text, "code=InvalidTriggerArgument");
  EXPECT_EQ(write_diagnostic_code_value(DiagnosticCode::InvalidTriggerArgument),
            JsonValue("InvalidTriggerArgument"));
}

// Positions are stored zero-based; the line forms tested below print each one higher.
SourceRef sample_span() {
  return SourceSpan{.source_id = "/abs/src/app.jv", .start_byte = 5, .end_byte = 9,
                   .start_line = 3, .start_column = 1, .end_line = 4, .end_column = 0};
}

TEST(DiagnosticValue, MembersAndSpanInKeyOrder) {
  Diagnostic diagnostic =
      new_diagnostic(DiagnosticCode::DuplicateDefinition, "duplicate Jelvi declaration `a`",
                     sample_span());
  // Keys come out in sorted order, both at the top level and inside source_ref, with two-space
  // indentation.
  EXPECT_EQ(print_json_text(write_diagnostic_value(diagnostic)),
            "{\n"
            "  \"code\": \"DuplicateDefinition\",\n"
            "  \"message\": \"duplicate Jelvi declaration `a`\",\n"
            "  \"source_ref\": {\n"
            "    \"end_byte\": 9,\n"
            "    \"end_column\": 0,\n"
            "    \"end_line\": 4,\n"
            "    \"source_id\": \"/abs/src/app.jv\",\n"
            "    \"start_byte\": 5,\n"
            "    \"start_column\": 1,\n"
            "    \"start_line\": 3\n"
            "  }\n"
            "}");
}

TEST(DiagnosticValue, SpanlessDiagnosticWritesNullAndEmptyMessageStays) {
  Diagnostic diagnostic{.message = "", .source_ref = std::nullopt,
                        .code = DiagnosticCode::ProjectEntryModuleNotFound};
  JsonValue value = write_diagnostic_value(diagnostic);
  // An absent span is written as an explicit null member rather than left out, and an empty
  // message stays as an empty string.
  ASSERT_TRUE(value.contains("source_ref"));
  EXPECT_TRUE(value["source_ref"].is_null());
  EXPECT_EQ(print_json_text(value),
            "{\n"
            "  \"code\": \"ProjectEntryModuleNotFound\",\n"
            "  \"message\": \"\",\n"
            "  \"source_ref\": null\n"
            "}");
}

TEST(DiagnosticLines, DiagnosticsAndWarnings) {
  Diagnostic spanned = new_diagnostic(DiagnosticCode::UnknownReference, "unknown `x`", sample_span());
  Diagnostic spanless{.message = "entry module not found", .source_ref = std::nullopt,
                      .code = DiagnosticCode::ProjectEntryModuleNotFound};
  std::string out;
  append_diagnostic_line(out, spanned, "/abs/src/entry.jv");
  append_diagnostic_line(out, spanless, "/abs/src/entry.jv");
  EXPECT_EQ(out,
            "/abs/src/app.jv:4:2-5:1: UnknownReference: unknown `x`\n"
            "/abs/src/entry.jv: ProjectEntryModuleNotFound: entry module not found\n");

  Diagnostic warning = new_diagnostic(
      DiagnosticCode::AgentCapabilityDescriptionRequired, "Add a description",
      SourceSpan{.source_id = "src/app.jv", .start_line = 3, .start_column = 1});
  std::string warnings;
  EXPECT_TRUE(append_warning_line(warnings, warning));
  warning.source_ref.reset();
  EXPECT_FALSE(append_warning_line(warnings, warning));
  EXPECT_EQ(warnings, "src/app.jv:4:2: warning AgentCapabilityDescriptionRequired: Add a description\n");
}

}  // namespace
}  // namespace jelvi
