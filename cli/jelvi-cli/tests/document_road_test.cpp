#include <gtest/gtest.h>

#include <sstream>

#include "air/air_writer.h"
#include "compile_command.h"
#include "json/json_text_writer.h"
#include "test_support.h"

namespace jelvi::driver {
namespace {

using testing::FailingBuffer;
using testing::read_back_document;
using testing::returning;
using testing::run_driver;
using testing::RunResult;
using testing::TempDir;

SourceRef at(std::string source_id, size_t line, size_t column) {
  return SourceRef{std::move(source_id), 5, 9, line, column, line, column + 4};
}

// A module whose agent uses an undescribed tool, so the description check warns once.
AirDocument sample_document(const std::string &source_id) {
  AirDocument document;
  document.module = AirModule{"module:main", "main", at(source_id, 0, 0)};
  AirTool tool;
  tool.id = "tool:main/Lookup";
  tool.name = "Lookup";
  tool.source_ref = at(source_id, 1, 0);
  document.definitions.tools.push_back(tool);
  AirAgent agent;
  agent.id = "agent:main/Helper";
  agent.name = "Helper";
  agent.responsibility = "Helper";
  agent.uses = {"tool:main/Lookup"};
  agent.source_ref = at(source_id, 3, 1);
  document.definitions.agents.push_back(agent);
  return document;
}

RunResult run_with_document(const std::vector<std::string> &args, const AirDocument &document,
                            std::ostream *out = nullptr) {
  return run_driver(args, returning(CompileOutcome{document, {}}), out);
}

TEST(DocumentRoad, TextOutputCarriesRootRelativeIdsAndWarningLines) {
  TempDir dir;
  const std::string entry = dir.write("src/main.jv", "module main\n").string();
  const RunResult run = run_with_document({entry}, sample_document(entry));
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.err,
            "src/main.jv:4:2: warning AgentCapabilityDescriptionRequired: Add a description to "
            "`tool:main/Lookup` before exposing it to a decision provider through `agent:main/Helper`\n");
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
  EXPECT_NE(run.err.find("\nerror: AIR serialization failed: "), std::string::npos) << run.err;
}

TEST(DocumentRoad, ValueThatDoesNotReadBackIsAnInternalFailure) {
  JsonValue broken = write_air_document_value(sample_document("src/main.jv"));
  broken["module"].erase("name");
  try {
    read_back_document(std::move(broken));
    FAIL() << "a document without a module name must not read back";
  } catch (const InternalFailure &failure) {
    EXPECT_EQ(std::string(failure.what()).rfind("source identities preserve AIR shape: ", 0), 0u) << failure.what();
  }
  // The written document itself reads back unchanged.
  EXPECT_EQ(read_back_document(write_air_document_value(sample_document("src/main.jv"))),
            sample_document("src/main.jv"));
}

}  // namespace
}  // namespace jelvi::driver
