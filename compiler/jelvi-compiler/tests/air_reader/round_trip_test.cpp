// A fully populated document survives the writer's JSON value and the reader, before and after its
// source identities are rewritten.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "air/air_writer.h"
#include "air_reader/air_reader.h"
#include "populated_document.h"

namespace jelvi {
namespace {

using testing::for_each_source_ref;
using testing::fully_populated_document;
using testing::leave_members_out;

// Rewrites every source identity in a written value, as the driver does before reading back.
void rewrite_source_ids(JsonValue& root, const std::string& prefix) {
  // An explicit stack walks the whole value without recursion; each popped value is checked for
  // its own source_ref before its children are queued, so spans nested at any depth are reached.
  std::vector<JsonValue*> pending{&root};
  while (!pending.empty()) {
    JsonValue* value = pending.back();
    pending.pop_back();
    if (value->is_object()) {
      auto span = value->find("source_ref");
      if (span != value->end() && span->is_object()) {
        auto id = span->find("source_id");
        // Only a text source_id under an object-valued source_ref is rewritten; with prefix
        // "relative/", "a.jv" becomes "relative/a.jv", and any other shape is left as it was.
        if (id != span->end() && id->is_string()) *id = prefix + id->get<std::string>();
      }
    }
    if (value->is_structured()) {
      for (JsonValue& child : *value) pending.push_back(&child);
    }
  }
}

TEST(RoundTrip, AFullyPopulatedDocumentReadsBackEqual) {
  const AirDocument document = fully_populated_document();
  // These asserts make sure the fixture really fills optional budgets, run limits and trigger
  // payload maps, so an equal read-back covers them.
  ASSERT_TRUE(document.budgets.has_value());
  ASSERT_EQ(document.budgets->run.size(), 3u);
  ASSERT_FALSE(document.definitions.triggers.front().payload->map.empty());

  auto read = read_air_document(write_air_document_value(document));
  ASSERT_TRUE(read.ok()) << read.error().message;
  EXPECT_TRUE(read.value() == document);
}

TEST(RoundTrip, RewrittenSourceIdentitiesAreTheOnlyDifference) {
  const AirDocument document = fully_populated_document();
  JsonValue value = write_air_document_value(document);
  rewrite_source_ids(value, "relative/");

  AirDocument expected = document;
  std::size_t spans = 0;
  // The in-memory rewrite must reach the same spans as the JSON walk, or the comparison fails.
  for_each_source_ref(expected, [&](SourceRef& span) {
    span.source_id = "relative/" + span.source_id;
    ++spans;
  });
  // More than 100 spans shows the rewrite covered a large document, not a handful of spans.
  ASSERT_GT(spans, 100u);

  auto read = read_air_document(std::move(value));
  ASSERT_TRUE(read.ok()) << read.error().message;
  EXPECT_TRUE(read.value() == expected);
  // Also shows the rewrite took effect, so the equality above cannot come from an ignored prefix.
  EXPECT_FALSE(read.value() == document);
}

TEST(RoundTrip, LeftOutMembersReadBackAsAbsentOrEmpty) {
  AirDocument document = fully_populated_document();
  leave_members_out(document);

  auto read = read_air_document(write_air_document_value(document));
  ASSERT_TRUE(read.ok()) << read.error().message;
  EXPECT_TRUE(read.value() == document);
}

TEST(RoundTrip, ATopLevelNullDefaultReadsBackAsAbsent) {
  AirDocument document = fully_populated_document();
  // A default present but holding JSON null is written, then read back as absent.
  document.definitions.types.front().fields.front().default_value = JsonValue();
  auto read = read_air_document(write_air_document_value(document));
  ASSERT_TRUE(read.ok()) << read.error().message;
  EXPECT_FALSE(read.value().definitions.types.front().fields.front().default_value.has_value());
  // The expected document drops the default too, making that the only difference checked.
  document.definitions.types.front().fields.front().default_value.reset();
  EXPECT_TRUE(read.value() == document);
}

}  // namespace
}  // namespace jelvi
