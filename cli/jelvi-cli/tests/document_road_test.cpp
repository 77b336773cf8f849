/*
 * Tests what the driver does with a compiled AIR document: ids under the source root become
 * root-relative in the text output, the JSON report and the warnings, ids elsewhere stay absolute,
 * and a failed write of the AIR text gives exit code 1. The stubbed compile returns a sample
 * document that yields exactly one warning.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "air/air_writer.h"
#include "compile_command.h"
#include "json/json_text_writer.h"
#include "test_support.h"
#include "undescribed_tool_document.h"

namespace jelvi::driver {
namespace {

using testing::FailingBuffer;
using testing::returning;
using testing::run_driver;
using testing::RunResult;
using testing::TempDir;

// A module whose agent uses an undescribed tool, so the description check warns once.
AirDocument sample_document(const std::string &source_id) {
  return jelvi::testing::undescribed_tool_document(source_id);
}

RunResult run_with_document(const std::vector<std::string> &args, const AirDocument &document,
                            std::ostream *out = nullptr) {
  return run_driver(args, returning(CompileOutcome{document, {}}), out);
}

TEST(DocumentRoad, TextOutputCarriesRootRelativeIdsAndWarningLines) {
  TempDir dir;
  const std::string entry = dir.write("src/main.jv", "module main\n").string();
  // The warning prints one-based at 4:2; the JSON test reads the same position as start_line 3.
  const RunResult run = run_with_document({entry}, sample_document(entry));
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.err,
            "src/main.jv:4:2: warning AgentCapabilityDescriptionRequired: Add a description to "
            "`tool:main/Lookup` before exposing it to a decision provider through `agent:main/Helper`\n");
  // The expected text is the document rebuilt with "src/main.jv", so every id it holds must have
  // been rewritten, not only the module's.
  EXPECT_EQ(run.out, write_air_document_text(sample_document("src/main.jv")) + "\n");
}

TEST(DocumentRoad, JsonReportHoldsTheSortedDocumentAndRelativeWarnings) {
  TempDir dir;
  const std::string entry = dir.write("src/main.jv", "module main\n").string();
  const RunResult run = run_with_document({"--json", entry}, sample_document(entry));
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.err, "");
  const JsonValue report = JsonValue::parse(run.out);
  EXPECT_EQ(report["ok"], true);
  EXPECT_EQ(report["diagnostics"], JsonValue::array());
  EXPECT_EQ(report["source_root"], dir.path().string());
  EXPECT_EQ(report["air"], write_air_document_value(sample_document("src/main.jv")));
  ASSERT_EQ(report["warnings"].size(), 1u);
  EXPECT_EQ(report["warnings"][0]["source_ref"]["source_id"], "src/main.jv");
  EXPECT_EQ(report["warnings"][0]["source_ref"]["start_line"], 3u);
  // The report is printed by our own writer: keys sorted, two-space indent, one final newline.
  EXPECT_EQ(run.out, print_json_text(report) + "\n");
}

TEST(DocumentRoad, IdsOutsideTheRootStayAbsolute) {
  TempDir dir;
  const std::string entry = dir.write("src/main.jv", "module main\n").string();
  AirDocument document = sample_document(entry);
  // Only the module's id moves outside the root: it stays absolute while the tool's id, still
  // under it, is rewritten, so ids are handled one by one.
  document.module.source_ref.source_id = "/elsewhere/lib.jv";
  const RunResult run = run_with_document({"--json", entry}, document);
  const JsonValue report = JsonValue::parse(run.out);
  EXPECT_EQ(report["air"]["module"]["source_ref"]["source_id"], "/elsewhere/lib.jv");
  EXPECT_EQ(report["air"]["definitions"]["tools"][0]["source_ref"]["source_id"], "src/main.jv");
}

// A standard output that refuses writes: text mode reports the failed AIR text and exits with 1.
TEST(DocumentRoad, AirTextThatCannotBeWrittenIsReportedNotSuccess) {
  TempDir dir;
  const std::string entry = dir.write("src/main.jv", "module main\n").string();
  FailingBuffer failing;
  std::ostream out(&failing);
  const RunResult run = run_with_document({entry}, sample_document(entry), &out);
  EXPECT_EQ(run.exit_code, 1);
  // The warning line comes first on standard error, so the error is searched for with its leading
  // newline.
  EXPECT_NE(run.err.find("\nerror: AIR serialization failed: "), std::string::npos) << run.err;
}

}  // namespace
}  // namespace jelvi::driver
