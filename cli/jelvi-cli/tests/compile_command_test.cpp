/*
 * Tests run_compile_command in-process with a stubbed project compile, checking exit codes, what
 * lands on standard error and standard output, and the exact layout of the JSON report. The
 * helpers build the outcome the stub returns and a SourceSpan with byte offsets fixed at 10 and
 * 20, so each test only chooses lines and columns.
 */
#include "compile_command.h"

#include <gtest/gtest.h>

#include <sstream>

#include "test_support.h"

namespace jelvi::driver {
namespace {

using testing::FailingBuffer;
using testing::line_header_reader;
using testing::returning;
using testing::run_driver;
using testing::RunResult;
using testing::TempDir;

// The stub returns `outcome` for every compile call whatever sources it gets, so each test sets
// the diagnostics and document directly.
RunResult run(const std::vector<std::string> &args, CompileOutcome outcome) {
  return run_driver(args, returning(std::move(outcome)));
}

// A text as a JSON string literal: a Windows path's backslashes come out escaped.
std::string json_string(const std::string &text) { return nlohmann::json(text).dump(); }

// Start and end bytes are always 10 and 20; the JSON test below shows them as start_byte and
// end_byte.
SourceRef span(std::string source_id, size_t line, size_t column, size_t end_line, size_t end_column) {
  return SourceSpan{std::move(source_id), 10, 20, line, column, end_line, end_column};
}

// Both an empty argument list and "--json" alone lack an entry source; the usage error goes to
// standard error with "error: " in front and exit code 2, even when a JSON report was asked for.
TEST(CompileCommand, RequestErrorsEndWithExitCodeTwoWithOrWithoutJson) {
  for (const auto &args : {std::vector<std::string>{}, std::vector<std::string>{"--json"}}) {
    const RunResult result = run(args, {});
    EXPECT_EQ(result.exit_code, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err,
              "error: usage: jelvi-compile [--json] [--stdin] [--source-root <directory>] "
              "[--module-source <file.jv>] <source.jv>\n");
  }
}

// An outcome with neither a document nor diagnostics still fails with exit code 1: text mode
// writes one error line, while JSON mode writes a report with "air" null and "ok" false and leaves
// standard error empty.
TEST(CompileCommand, NoDocumentAndNoDiagnostics) {
  TempDir dir;
  const std::string entry = dir.write("src/main.jv", "module main\n").string();
  const RunResult text = run({entry}, {});
  EXPECT_EQ(text.exit_code, 1);
  EXPECT_EQ(text.out, "");
  EXPECT_EQ(text.err, "error: compilation produced no document\n");

  const RunResult json = run({"--json", entry}, {});
  EXPECT_EQ(json.exit_code, 1);
  EXPECT_EQ(json.err, "");
  EXPECT_EQ(json.out, "{\n"
                      "  \"air\": null,\n"
                      "  \"diagnostics\": [],\n"
                      "  \"ok\": false,\n"
                      "  \"source_root\": " + json_string(dir.path().string()) + ",\n"
                      "  \"warnings\": []\n"
                      "}\n");
}

// Text mode adds one to each zero-based position, so span(entry, 3, 1, 3, 9) prints as 4:2-4:10; a
// diagnostic without a span prints only the path and its code.
TEST(CompileCommand, DiagnosticLinesInTextMode) {
  TempDir dir;
  const std::string entry = dir.write("src/main.jv", "module main\n").string();
  CompileOutcome outcome;
  outcome.diagnostics.push_back(Diagnostic{"duplicate Jelvi declaration `A`", span(entry, 3, 1, 3, 9),
                                           DiagnosticCode::AstError});
  outcome.diagnostics.push_back(Diagnostic{"no span here", std::nullopt, DiagnosticCode::InvalidTriggerArgument});
  const RunResult result = run({entry}, outcome);
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, entry + ":4:2-4:10: AstError: duplicate Jelvi declaration `A`\n" + entry +
                            ": InvalidTriggerArgument: no span here\n");
}

// The report keeps the zero-based positions and the absolute source_id as given, and a spanless
// diagnostic gets "source_ref": null.
TEST(CompileCommand, DiagnosticsInTheJsonReportKeepAbsolutePathsAndZeroBasedPositions) {
  TempDir dir;
  const std::string entry = dir.write("src/main.jv", "module main\n").string();
  CompileOutcome outcome;
  outcome.diagnostics.push_back(Diagnostic{"bad", span(entry, 0, 2, 1, 3), DiagnosticCode::AstError});
  outcome.diagnostics.push_back(Diagnostic{"spanless", std::nullopt, DiagnosticCode::AstError});
  const RunResult result = run({"--json", entry}, outcome);
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.out, "{\n"
                        "  \"air\": null,\n"
                        "  \"diagnostics\": [\n"
                        "    {\n"
                        "      \"code\": \"AstError\",\n"
                        "      \"message\": \"bad\",\n"
                        "      \"source_ref\": {\n"
                        "        \"end_byte\": 20,\n"
                        "        \"end_column\": 3,\n"
                        "        \"end_line\": 1,\n"
                        "        \"source_id\": " + json_string(entry) + ",\n"
                        "        \"start_byte\": 10,\n"
                        "        \"start_column\": 2,\n"
                        "        \"start_line\": 0\n"
                        "      }\n"
                        "    },\n"
                        "    {\n"
                        "      \"code\": \"AstError\",\n"
                        "      \"message\": \"spanless\",\n"
                        "      \"source_ref\": null\n"
                        "    }\n"
                        "  ],\n"
                        "  \"ok\": false,\n"
                        "  \"source_root\": " + json_string(dir.path().string()) + ",\n"
                        "  \"warnings\": []\n"
                        "}\n");
}

// A standard output that refuses writes makes the JSON path throw InternalFailure instead of
// returning an exit code.
TEST(CompileCommand, ReportThatCannotBeWrittenIsAnInternalFailure) {
  TempDir dir;
  const std::string entry = dir.write("src/main.jv", "module main\n").string();
  FailingBuffer failing;
  std::ostream out(&failing);
  EXPECT_THROW(run_driver({"--json", entry}, returning({}), &out), InternalFailure);
}

// The stub records the entry path, then each loaded source in order: the entry itself, then lib
// found through its import; "--module" reaches compile as module_only true.
TEST(CompileCommand, CompileReceivesEntrySourcesAndMode) {
  TempDir dir;
  const std::string entry = dir.write("src/main.jv", "module main\nimport tool T from lib\n").string();
  const std::string lib = dir.write("src/lib.jv", "module lib\n").string();
  std::istringstream in;
  std::ostringstream out, err;
  DriverServices services;
  services.read_header = line_header_reader;
  std::vector<std::string> seen;
  bool seen_module_only = false;
  services.compile = [&](const std::string &entry_path, const std::vector<SourceFile> &sources, bool module_only) {
    seen.push_back(entry_path);
    for (const auto &source : sources) seen.push_back(source.path);
    seen_module_only = module_only;
    return CompileOutcome{};
  };
  run_compile_command({"--module", entry}, DriverStreams{in, out, err}, services);
  EXPECT_EQ(seen, (std::vector<std::string>{entry, entry, lib}));
  EXPECT_TRUE(seen_module_only);
}

}  // namespace
}  // namespace jelvi::driver
