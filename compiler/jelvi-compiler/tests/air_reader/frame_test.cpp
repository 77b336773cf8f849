// The reader frame: SourceRef in both forms, the array-form rule and the object-form key loop on
// the smallest records, and errors deep inside a document.

#include <gtest/gtest.h>

#include "air_reader/air_reader.h"
#include "fixtures.h"

namespace jelvi {
namespace {

using testing::expect_read_cases;
using testing::fixture;
using testing::outcome;
using testing::ReadCase;

// A SourceRef array holds the source identity followed by six usize numbers. A short array reports
// its own length. A long one fails with "fewer elements" only after the first seven are read, so a
// negative offset before the surplus is reported first. An integral float such as 3.0 is still a
// float, and null is taken neither for the identity nor for a number.
TEST(Frame, SourceRefInTheArrayForm) {
  const ReadCase cases[] = {
      {"string", outcome<SourceRef>, "'x'", "invalid type: string \"x\", expected struct SourceRef"},
      {"null", outcome<SourceRef>, "null", "invalid type: null, expected struct SourceRef"},
      {"empty", outcome<SourceRef>, "[]",
       "invalid length 0, expected struct SourceRef with 7 elements"},
      {"six elements", outcome<SourceRef>, "['a', 0, 1, 0, 0, 0]",
       "invalid length 6, expected struct SourceRef with 7 elements"},
      {"eight elements", outcome<SourceRef>, "['a', 0, 1, 0, 0, 0, 1, 'eighth']",
       "invalid length 8, expected fewer elements in array"},
      {"negative before the surplus", outcome<SourceRef>, "['a', -1, 1, 0, 0, 0, 1, 'eighth']",
       "invalid value: integer `-1`, expected usize"},
      {"number as identity", outcome<SourceRef>, "[5, 0, 1, 0, 0, 0, 1]",
       "invalid type: integer `5`, expected a string"},
      {"float as offset", outcome<SourceRef>, "['a', 3.0, 1, 0, 0, 0, 1]",
       "invalid type: floating point `3.0`, expected usize"},
      {"null identity", outcome<SourceRef>, "[null, 0, 1, 0, 0, 0, 1]",
       "invalid type: null, expected a string"},
      {"null number", outcome<SourceRef>, "['a', 0, 1, 0, 0, 0, null]",
       "invalid type: null, expected usize"},
      {"complete", outcome<SourceRef>, "$SA", "ok"},
  };
  expect_read_cases(cases);
}

// Keys are read in sorted order, so 'source_id' fails before 'start_line', and a bad present value
// wins over any missing key. Missing keys are reported in declaration order, source_id first. Keys
// match by exact case, so 'Source_id' is an ignored extra key and source_id counts as missing.
TEST(Frame, SourceRefInTheObjectForm) {
  const ReadCase cases[] = {
      {"empty", outcome<SourceRef>, "{}", "missing field `source_id`"},
      {"identity only", outcome<SourceRef>, "{'source_id': 'a'}", "missing field `start_byte`"},
      {"all but end_column", outcome<SourceRef>,
       "{'source_id': 'a', 'start_byte': 0, 'end_byte': 1, 'start_line': 0, 'start_column': 0, "
       "'end_line': 0}",
       "missing field `end_column`"},
      {"extra key", outcome<SourceRef>,
       "{'source_id': 'a', 'start_byte': 0, 'end_byte': 1, 'start_line': 0, 'start_column': 0, "
       "'end_line': 0, 'end_column': 1, 'file': [{'any': null}]}",
       "ok"},
      {"key order picks source_id first", outcome<SourceRef>,
       "{'source_id': 3, 'start_line': 1.5}", "invalid type: integer `3`, expected a string"},
      {"a bad value before a missing key", outcome<SourceRef>, "{'end_byte': 'x'}",
       "invalid type: string \"x\", expected usize"},
      {"negative offset", outcome<SourceRef>, "{'source_id': 'a', 'start_byte': -1}",
       "invalid value: integer `-1`, expected usize"},
      {"float offset", outcome<SourceRef>, "{'source_id': 'a', 'start_byte': 3.0}",
       "invalid type: floating point `3.0`, expected usize"},
      {"null identity", outcome<SourceRef>, "{'source_id': null}",
       "invalid type: null, expected a string"},
      {"misspelt key", outcome<SourceRef>,
       "{'Source_id': 'a', 'start_byte': 0, 'end_byte': 1, 'start_line': 0, 'start_column': 0, "
       "'end_line': 0, 'end_column': 1}",
       "missing field `source_id`"},
  };
  expect_read_cases(cases);
}

// Both forms give the same span, the object form with its keys written in reverse. start_byte is
// the largest 64-bit unsigned value, so the full u64 range reads without overflow.
TEST(Frame, SourceRefReadsItsValuesInBothForms) {
  const SourceRef expected = SourceSpan{.source_id = "dir/a.jv",
                           .start_byte = 18446744073709551615u,
                           .end_byte = 2,
                           .start_line = 3,
                           .start_column = 4,
                           .end_line = 5,
                           .end_column = 6};
  EXPECT_EQ(testing::read_fixture<SourceRef>("['dir/a.jv', 18446744073709551615, 2, 3, 4, 5, 6]"),
            expected);
  EXPECT_EQ(testing::read_fixture<SourceRef>(
                "{'end_column': 6, 'end_line': 5, 'start_column': 4, 'start_line': 3, "
                "'end_byte': 2, 'start_byte': 18446744073709551615, 'source_id': 'dir/a.jv'}"),
            expected);
}

// AirType's three elements report 4 because position 3 may be absent and position 4 may not, and
// AirBudgets shows the singular "1 element". Every AirApprovalPolicy position may be absent, so []
// reads and a fifth element is surplus. A null that is present is read as the field's value, so it
// fails where null is not accepted.
TEST(Frame, SmallRecordsFollowTheArrayRule) {
  const ReadCase cases[] = {
      {"type of three elements takes the variants default", outcome<AirType>,
       "['id', 'name', []]", "invalid length 4, expected struct AirType with 5 elements"},
      {"budgets, singular length text", outcome<AirBudgets>, "[]",
       "invalid length 0, expected struct AirBudgets with 1 element"},
      {"empty approval policy", outcome<AirApprovalPolicy>, "[]", "ok"},
      {"approval policy of five", outcome<AirApprovalPolicy>, "[null, null, null, null, 5]",
       "invalid length 5, expected fewer elements in array"},
      {"a present null is never replaced by a default", outcome<AirType>,
       "['id', 'name', [], null, $S]", "invalid type: null, expected a sequence"},
  };
  expect_read_cases(cases);
}

// An error deep inside a document carries no path: the message must equal the one from reading the
// failing node alone.
TEST(Frame, AnErrorDeepInADocumentReadsAsAtTopLevel) {
  // The tenth node of the third graph has a kind that names no node kind.
  std::string graphs;
  for (int graph = 0; graph < 3; ++graph) {
    std::string nodes;
    for (int node = 0; node < 10; ++node) {
      // Every other node is a valid give, so the read must get through 29 valid nodes before it
      // reaches the bad one.
      const char* kind = graph == 2 && node == 9 ? "jump" : "give";
      nodes += std::string(node ? ", " : "") + "{'id': 'n', 'kind': '" + kind + "', 'source_ref': $S}";
    }
    graphs += std::string(graph ? ", " : "") + "{'id': 'g', 'owner_ref': 'o', 'entry_node_id': 'n', " +
              "'nodes': [" + nodes + "], 'edges': [], 'source_ref': $S}";
  }
  const std::string document =
      "{'air_schema_version': 'v', 'air_capability_profile': 'c', 'air_json_profile': 'j', "
      "'module': $MOD, 'definitions': $DEFS, 'trace_points': [], 'execution_graphs': [" +
      graphs + "]}";
  const std::string top_level = outcome<AirFlowNode>("{'id': 'n', 'kind': 'jump', 'source_ref': $S}");
  // rfind at position 0 checks that the message starts with the expected text.
  EXPECT_EQ(top_level.rfind("unknown variant `jump`, expected one of `call_function`", 0), 0u);
  auto read = read_air_document(fixture(document));
  ASSERT_FALSE(read.ok());
  EXPECT_EQ(read.error().message, top_level);
}

}  // namespace
}  // namespace jelvi
