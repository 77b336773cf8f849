/*
 * Tests finish_air_document, which takes a compiled document and a root and returns either a
 * finished document with its warnings or a failure. The fixture from undescribed_tool_document
 * gives an agent that uses a tool with no description, so finishing yields one warning unless the
 * tool is described. The first two tests check that identities under the root become relative, in
 * the document and in the warning's span alike. The last test checks the write-then-read round
 * trip that finishing depends on.
 */
#include "finish/finish_air_document.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <variant>

#include "air/air_writer.h"
#include "air_reader/air_reader.h"
#include "undescribed_tool_document.h"

namespace jelvi {
namespace {

using testing::undescribed_tool_document;

// Unwraps the result. A failure is reported without stopping the test, and an empty
// FinishedDocument is returned so the later expectations fail on it instead of crashing.
FinishedDocument finished_or_fail(std::variant<FinishedDocument, FinishFailure> result) {
  if (auto *failure = std::get_if<FinishFailure>(&result)) {
    ADD_FAILURE() << failure->message;
    return {};
  }
  return std::get<FinishedDocument>(std::move(result));
}

TEST(FinishAirDocument, IdsUnderTheRootBecomeRelativeAndTheWarningsCarryThem) {
  AirDocument compiled = undescribed_tool_document("/p/src/main.jv", "/elsewhere/lib.jv");
  const FinishedDocument finished = finished_or_fail(finish_air_document(std::move(compiled), "/p"));
  // Only the identity under /p is rewritten; the tool's identity under /elsewhere stays absolute.
  EXPECT_EQ(finished.document, undescribed_tool_document("src/main.jv", "/elsewhere/lib.jv"));
  ASSERT_EQ(finished.warnings.size(), 1u);
  const Diagnostic &warning = finished.warnings[0];
  EXPECT_EQ(warning.code, DiagnosticCode::AgentCapabilityDescriptionRequired);
  ASSERT_TRUE(warning.source_ref.has_value());
  EXPECT_EQ(warning.source_ref->source_id, "src/main.jv");
  EXPECT_EQ(warning.source_ref->start_line(), 3u);
  EXPECT_EQ(warning.message,
            "Add a description to `tool:main/Lookup` before exposing it to a decision provider through "
            "`agent:main/Helper`");
}

TEST(FinishAirDocument, DescribedCapabilitiesGiveNoWarning) {
  AirDocument document = undescribed_tool_document("/p/src/main.jv", "/p/src/main.jv");
  document.definitions.tools[0].description = "Looks a record up";
  // With the root /p/src, "/p/src/main.jv" becomes "main.jv".
  const FinishedDocument finished = finished_or_fail(finish_air_document(std::move(document), "/p/src"));
  EXPECT_TRUE(finished.warnings.empty());
  EXPECT_EQ(finished.document.module.source_ref.source_id, "main.jv");
  EXPECT_EQ(finished.document.definitions.tools.at(0).description, "Looks a record up");
}

// What finishing relies on: a written document reads back unchanged, and a value that lacks a
// member the reader requires does not.
TEST(FinishAirDocument, TheReadBackCatchesAValueThatLostARequiredMember) {
  const AirDocument document = undescribed_tool_document("src/main.jv", "src/main.jv");
  auto read_back = read_air_document(write_air_document_value(document));
  ASSERT_TRUE(read_back) << read_back.error().message;
  EXPECT_EQ(read_back.value(), document);

  JsonValue broken = write_air_document_value(document);
  // Erasing the module's name makes the value lack a required member, so reading it back must
  // fail.
  broken["module"].erase("name");
  EXPECT_FALSE(read_air_document(std::move(broken)));
}

}  // namespace
}  // namespace jelvi
