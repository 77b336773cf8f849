#include "finish/document_round_trip.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "air/air_writer.h"
#include "air_reader/air_reader.h"
#include "full_document.h"
#include "platform/platform.h"

namespace jelvi {
namespace {

// A document's JSON value read by the AIR reader all at once: the reference for the road that
// reads it back piece by piece.
AirDocument read_back_document(JsonValue value) {
  auto read_back = read_air_document(std::move(value));
  if (!read_back) throw std::runtime_error("does not read back: " + read_back.error().message);
  return std::move(read_back).value();
}

// The fixture document with absolute source identities, half of them under /p and half
// elsewhere, and a field default and a constraint map that hold `source_ref` objects of their own
// (data the rewrite also reaches).
AirDocument document_with_absolute_ids() {
  AirDocument fixture = jelvi::testing::full_document();
  AirTypeField &field = fixture.definitions.types.at(0).fields.at(0);
  field.default_value =
      JsonValue::object({{"source_ref", JsonValue::object({{"source_id", "/p/src/data.jv"}})}});
  field.constraints["source_ref"] = JsonValue::object({{"source_id", "/p/src/limits.jv"}});
  JsonValue value = write_air_document_value(fixture);
  std::size_t seen = 0;
  std::vector<JsonValue *> pending{&value};
  while (!pending.empty()) {
    JsonValue *current = pending.back();
    pending.pop_back();
    if (current->is_object() && current->contains("source_id") && (*current)["source_id"] == "src/app.jv") {
      (*current)["source_id"] = (seen++ % 2 == 0) ? "/p/src/app.jv" : "/elsewhere/app.jv";
    }
    if (current->is_structured()) {
      for (JsonValue &child : *current) pending.push_back(&child);
    }
  }
  return read_back_document(std::move(value));
}

// Taken piece by piece, the round trip gives exactly what the whole document's value gives when
// rewritten and read back at once.
TEST(DocumentRoundTrip, PiecewiseIsTheWholeDocumentsRoundTrip) {
  const AirDocument document = document_with_absolute_ids();
  JsonValue whole = write_air_document_value(document);
  relativize_source_ids(whole, "/p");
  const AirDocument expected = read_back_document(std::move(whole));

  SourceIdRelativizer relativize("/p");
  const AirDocument finished = round_trip_document(document, relativize);
  EXPECT_EQ(finished, expected);
  // Both kinds of identity occur, and the rewrite reached the ones under the root, the field
  // default's included.
  const std::string text = write_air_document_text(finished);
  EXPECT_NE(text.find("\"src/app.jv\""), std::string::npos);
  EXPECT_NE(text.find("\"/elsewhere/app.jv\""), std::string::npos);
  EXPECT_NE(text.find("\"src/data.jv\""), std::string::npos);
  EXPECT_NE(text.find("\"src/limits.jv\""), std::string::npos);
  EXPECT_EQ(text.find("/p/"), std::string::npos);
}

TEST(DocumentRoundTrip, RelativizerRewritesOnlyIdsUnderTheRoot) {
  SourceIdRelativizer relativize("/p/src");
  for (int pass = 0; pass < 2; ++pass) {  // the second pass answers from the memo
    JsonValue value = JsonValue::array(
        {JsonValue::object({{"source_ref", JsonValue::object({{"source_id", "/p/src/a/b.jv"}})}}),
         JsonValue::object({{"source_ref", JsonValue::object({{"source_id", "/p/srcx/c.jv"}})}}),
         JsonValue::object({{"source_ref", JsonValue::object({{"source_id", 7}})}}),
         JsonValue::object({{"other", JsonValue::object({{"source_id", "/p/src/d.jv"}})}})});
    relativize(value);
    EXPECT_EQ(value[0]["source_ref"]["source_id"], "a/b.jv");
    EXPECT_EQ(value[1]["source_ref"]["source_id"], "/p/srcx/c.jv");
    EXPECT_EQ(value[2]["source_ref"]["source_id"], 7);
    EXPECT_EQ(value[3]["other"]["source_id"], "/p/src/d.jv");
  }
}

// Spans mostly share one copy of their identity: the answer for the last span's copy serves the
// next spans that hold it, while another copy, even of the same text, is looked up on its own.
TEST(DocumentRoundTrip, RelativizerRewritesEachSpanWhateverCopyOfItsIdItHolds) {
  SourceIdRelativizer relativize("/p");
  const SourceId app("/p/src/app.jv");
  const SourceId elsewhere("/elsewhere/app.jv");
  std::vector<SourceRef> spans;
  for (const SourceId& id : {app, app, elsewhere, app, SourceId("/p/src/app.jv"), SourceId(), elsewhere,
                             SourceId("/p/lib.jv"), app}) {
    spans.push_back(SourceSpan{id});
  }
  const std::vector<std::string> expected = {"src/app.jv", "src/app.jv",        "/elsewhere/app.jv",
                                             "src/app.jv", "src/app.jv",        "",
                                             "/elsewhere/app.jv", "lib.jv", "src/app.jv"};
  for (std::size_t i = 0; i < spans.size(); ++i) {
    relativize(spans[i]);
    EXPECT_EQ(spans[i].source_id.text(), expected[i]) << "span " << i;
  }
  // The spans of one source end up sharing the rewritten identity.
  EXPECT_TRUE(spans[0].source_id.shares_text_with(spans[4].source_id));
  EXPECT_EQ(app.text(), "/p/src/app.jv");
}

// Relative identities join their names with "/" whatever the platform writes between them; a
// name that is not ASCII is kept whole.
TEST(DocumentRoundTrip, RelativeIdsJoinNamesWithSlashes) {
  const struct {
    const char *id;
    const char *relative;
  } cases[] = {
#ifdef _WIN32
      {"C:\\p\\caf\xC3\xA9\\src\\billing\\rules.jv", "src/billing/rules.jv"},
      {"C:/p/caf\xC3\xA9/src/a.jv", "src/a.jv"},
      {"C:\\p\\caf\xC3\xA9", ""},
      {"D:\\p\\caf\xC3\xA9\\a.jv", "D:\\p\\caf\xC3\xA9\\a.jv"},
#else
      {"/p/caf\xC3\xA9/src/billing/rules.jv", "src/billing/rules.jv"},
      // Outside Windows a backslash is a character of a name, not a separator.
      {"/p/caf\xC3\xA9/src/a\\b.jv", "src/a\\b.jv"},
      {"/p/caf\xC3\xA9", ""},
#endif
  };
#ifdef _WIN32
  SourceIdRelativizer relativize(platform::path_from_utf8("C:\\p\\caf\xC3\xA9"));
#else
  SourceIdRelativizer relativize(platform::path_from_utf8("/p/caf\xC3\xA9"));
#endif
  for (const auto &c : cases) {
    JsonValue value = JsonValue::object({{"source_ref", JsonValue::object({{"source_id", c.id}})}});
    relativize(value);
    EXPECT_EQ(value["source_ref"]["source_id"], c.relative) << c.id;
  }
}

}  // namespace
}  // namespace jelvi
