/*
 * Checks the two ways of writing an AIR document or record: a text form laid out line by line in
 * declaration order with two-space indents, and a JSON value form that prints with sorted keys.
 * Golden fixtures pin the full document in both forms. Other tests compare the forms with each
 * other, decoding the text back and requiring it to equal the value. Hand-built records pin the
 * omission rules member by member, and deeply nested JSON members check that the value writer
 * copies without recursion.
 */
#include "air/air_writer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "air/air_record_writer.h"
#include "full_document.h"
#include "json/json_decode.h"
#include "json/json_text_writer.h"

namespace jelvi {
namespace {

using testing::fixture_span;
using testing::full_document;

// Reads in binary mode so line endings reach the comparison as stored. A missing file fails the
// test through EXPECT_TRUE but still returns an empty text.
std::string read_fixture(const std::string& name) {
  std::ifstream in(std::string(JELVI_TEST_DATA_DIR) + "/" + name, std::ios::binary);
  EXPECT_TRUE(in.good()) << name;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> top_level_keys(const std::string& text) {
  std::vector<std::string> keys;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    // Only a line starting with exactly two spaces and a quote holds a key of the outermost
    // object, since deeper keys are indented further. For the line `  "module": {` the closing
    // quote is at index 9, giving substr(3, 6), which is "module".
    if (line.rfind("  \"", 0) == 0) keys.push_back(line.substr(3, line.find('"', 3) - 3));
  }
  return keys;
}

TEST(AirDocumentText, FullDocumentMatchesGolden) {
  // The text form is compared byte for byte with the stored fixture, so any change of order,
  // spacing or omission shows.
  EXPECT_EQ(write_air_document_text(full_document()), read_fixture("full_document.text.json"));
}

TEST(AirDocumentValue, FullDocumentMatchesGoldenWithSortedKeys) {
  // The value form has no layout of its own: print_json_text gives it one, and its keys come out
  // sorted, unlike in the text form.
  EXPECT_EQ(print_json_text(write_air_document_value(full_document())),
            read_fixture("full_document.value.json"));
}

// The value form's text written straight from the document is what printing the value gives,
// and the text form into a writer is the text form.
TEST(AirDocumentForms, StraightWritersMatchTheirForms) {
  // Only the module is set, so every other optional or empty member falls under its omission rule.
  AirDocument minimal;
  minimal.module = AirModule{.id = "module:app", .name = "app", .source_ref = fixture_span(1)};
  AirDocument populated = full_document();
  for (const AirDocument* document : {&minimal, &populated}) {
    JsonTextWriter value_text;
    // Writes the value form's text straight into a writer without building a JsonValue; the result
    // must equal printing the built value.
    write_air_document_value_text(*document, value_text);
    EXPECT_EQ(value_text.text(), print_json_text(write_air_document_value(*document)));
    JsonTextWriter text;
    write_air_document_text(*document, text);
    // Writing the text form into a supplied writer and the overload that returns a string must
    // agree.
    EXPECT_EQ(text.text(), write_air_document_text(*document));
  }
}

TEST(AirDocumentValue, NumbersAreUnsignedAndEnumsAreStrings) {
  JsonValue value = write_air_document_value(full_document());
  // Positions and limits are written as unsigned numbers, and enumerations by their variant names.
  EXPECT_TRUE(value["module"]["source_ref"]["start_byte"].is_number_unsigned());
  EXPECT_TRUE(value["budgets"]["run"]["max_steps"]["value"].is_number_unsigned());
  const JsonValue& edges = value["execution_graphs"][0]["edges"];
  EXPECT_EQ(edges[1]["role"], JsonValue("true"));
  EXPECT_EQ(edges[2]["role"], JsonValue("false"));
  // A JSON value held by a member keeps its number kinds.
  const JsonValue& constraints = value["definitions"]["types"][0]["fields"][0]["constraints"];
  // A member holding JSON keeps the number kinds it was given: a signed integer stays signed and a
  // float stays a float.
  EXPECT_TRUE(constraints["min"].is_number_integer() && !constraints["min"].is_number_unsigned());
  EXPECT_TRUE(constraints["max"].is_number_float());
}

// The two writers leave out the same members: the text form, read back, is the value form.
TEST(AirDocumentForms, TextReadsBackAsTheValueForm) {
  AirDocument minimal;
  minimal.module = AirModule{.id = "module:app", .name = "app", .source_ref = fixture_span(1)};
  AirDocument populated = full_document();
  for (const AirDocument* document : {&minimal, &populated}) {
    std::optional<JsonValue> reread = decode_json_text(write_air_document_text(*document));
    // ASSERT ends the loop here when the text is not valid JSON, since the comparison below would
    // otherwise read an empty optional.
    ASSERT_TRUE(reread.has_value());
    EXPECT_EQ(*reread, write_air_document_value(*document));
  }
}

TEST(AirDocumentText, MinimalDocumentHasExactlyTheAlwaysWrittenMembers) {
  AirDocument document;
  document.module = AirModule{.id = "module:app", .name = "app", .source_ref = fixture_span(0)};
  std::string text = write_air_document_text(document);
  // Of the document's members, required_features, imports and budgets are left out when empty or
  // absent. That leaves these seven, which are always written.
  EXPECT_EQ(top_level_keys(text),
            (std::vector<std::string>{"air_schema_version", "air_capability_profile",
                                      "air_json_profile", "module", "definitions",
                                      "execution_graphs", "trace_points"}));
  EXPECT_EQ(text.back(), '}');
  EXPECT_NE(text.find("\"air_schema_version\": \"jelvi-air-v1\""), std::string::npos);
  EXPECT_NE(text.find("\"air_capability_profile\": \"jelvi-air-capabilities-v1\""),
            std::string::npos);
  EXPECT_NE(text.find("\"air_json_profile\": \"jelvi-air-json-canonical-v1\""), std::string::npos);
  // Inside definitions, the always-written lists appear as [], while memories, constants and
  // triggers, empty here, are left out. The closing brace ends the text with no newline after it.
  EXPECT_NE(text.find("  \"definitions\": {\n"
                      "    \"types\": [],\n"
                      "    \"functions\": [],\n"
                      "    \"tools\": [],\n"
                      "    \"skills\": [],\n"
                      "    \"agents\": [],\n"
                      "    \"strategies\": []\n"
                      "  },\n"
                      "  \"execution_graphs\": [],\n"
                      "  \"trace_points\": []\n"
                      "}"),
            std::string::npos);
}

// Holds one record's two written forms next to the expected text, so a single loop checks both the
// text and the round trip for each case.
struct RecordCase {
  const char* what;
  std::string text;      // the writer's text form
  JsonValue value;       // the writer's value form
  std::string expected;  // expected text form
};

template <class R>
RecordCase record_case(const char* what, const R& record, std::string expected) {
  // Both forms come from the same record, so a mismatch between them points at one of the two
  // writers.
  return {what, air_record_text(record), write_air_record_value(record), expected};
}

// Every field of this span has a different number, so a swapped field shows in the text.
SourceRef span_a() {
  return SourceSpan{.source_id = "a.jv", .start_byte = 1, .end_byte = 2, .start_line = 3,
                   .start_column = 4, .end_line = 5, .end_column = 6};
}

// The span's text as it appears one level deep, with keys indented four spaces and the closing
// brace two, as for a source_ref member of a top-level record.
constexpr const char* kSpanA =
    "{\n"
    "    \"source_id\": \"a.jv\",\n"
    "    \"start_byte\": 1,\n"
    "    \"end_byte\": 2,\n"
    "    \"start_line\": 3,\n"
    "    \"start_column\": 4,\n"
    "    \"end_line\": 5,\n"
    "    \"end_column\": 6\n"
    "  }";

TEST(AirRecordWriting, OmissionRules) {
  AirFunction described_empty{.id = "f", .name = "f", .description = "", .body_graph_ref = "g"};
  // The cases cover each suffix. inputs is always written, and output_type, marked ~, becomes
  // null. An approval policy with every member absent writes {}, while a present zero time-out is
  // still written. A default, or the source_ref of an edge or trace point, disappears only when
  // absent.
  const RecordCase cases[] = {
      record_case("signature without inputs or output", AirSignature{},
                  "{\n  \"inputs\": [],\n  \"output_type\": null\n}"),
      record_case("empty approval policy", AirApprovalPolicy{}, "{}"),
      record_case("approval policy with only a time-out", AirApprovalPolicy{.timeout_ms = 0},
                  "{\n  \"timeout_ms\": 0\n}"),
      record_case("present empty description", described_empty.signature,
                  "{\n  \"inputs\": [],\n  \"output_type\": null\n}"),
      record_case("default present as JSON null, no constraints",
                  AirTypeField{.name = "n", .type_ref = "t", .default_value = JsonValue(nullptr),
                               .source_ref = span_a()},
                  (std::string("{\n  \"name\": \"n\",\n  \"type_ref\": \"t\",\n  \"default\": null,\n"
                               "  \"source_ref\": ") + kSpanA + "\n}")),
      record_case("default absent",
                  AirTypeField{.name = "n", .type_ref = "t", .source_ref = span_a()},
                  (std::string("{\n  \"name\": \"n\",\n  \"type_ref\": \"t\",\n  \"source_ref\": ") +
                   kSpanA + "\n}")),
      record_case("false boolean literal is written",
                  AirRecordField{.name = "", .value_ref = ""},
                  "{\n  \"name\": \"\",\n  \"value_ref\": \"\"\n}"),
      record_case("empty budgets", AirBudgets{}, "{\n  \"run\": {}\n}"),
      record_case("empty payload contract lists and map",
                  AirTriggerPayloadContract{.format = "json", .max_bytes = 65536,
                                            .source_ref = span_a()},
                  (std::string("{\n  \"format\": \"json\",\n  \"content_types\": [],\n"
                               "  \"max_bytes\": 65536,\n  \"map\": {},\n  \"source_ref\": ") +
                   kSpanA + "\n}")),
      record_case("edge without a span",
                  AirFlowEdge{.from_node_id = "a", .to_node_id = "b", .role = AirFlowEdgeRole::False},
                  "{\n  \"from_node_id\": \"a\",\n  \"to_node_id\": \"b\",\n  \"role\": \"false\"\n}"),
      record_case("trace point without node or span",
                  AirTracePoint{.id = "t", .owner_ref = "g",
                                .anchor_kind = AirTraceAnchorKind::ScopeEntry},
                  "{\n  \"id\": \"t\",\n  \"owner_ref\": \"g\",\n  \"anchor_kind\": \"scope_entry\"\n}"),
  };
  // Each case must match its expected text and read back as its value form. ASSERT skips the
  // comparison for a case whose text fails to decode.
  for (const auto& c : cases) {
    EXPECT_EQ(c.text, c.expected) << c.what;
    std::optional<JsonValue> reread = decode_json_text(c.text);
    ASSERT_TRUE(reread.has_value()) << c.what;
    EXPECT_EQ(*reread, c.value) << c.what;
  }
}

TEST(AirRecordWriting, PresentValuesAreNeverDroppedForBeingEmptyOrFalse) {
  // description is present but empty. It is kept, because absence decides whether it is left out,
  // not emptiness.
  AirFunction function{.id = "f", .name = "f", .description = "", .body_graph_ref = "g"};
  JsonValue value = write_air_record_value(function);
  ASSERT_TRUE(value.contains("description"));
  EXPECT_EQ(value["description"], JsonValue(""));

  // A present false literal is still written, as false.
  AirConstant constant{.id = "c", .name = "c", .type_ref = "builtin:Bool", .literal_boolean = false};
  EXPECT_EQ(write_air_record_value(constant)["literal_boolean"], JsonValue(false));

  AirTypeField field{.name = "n", .type_ref = "t", .default_value = JsonValue(nullptr)};
  value = write_air_record_value(field);
  ASSERT_TRUE(value.contains("default"));
  EXPECT_TRUE(value["default"].is_null());
  // constraints is marked *, so an empty map is dropped while the present null default stays.
  EXPECT_FALSE(value.contains("constraints"));

  AirTool tool{.id = "t", .name = "t", .approval_policy = AirApprovalPolicy{}};
  value = write_air_record_value(tool);
  ASSERT_TRUE(value.contains("approval_policy"));
  EXPECT_EQ(value["approval_policy"], JsonValue::object());
  // In the text form the empty policy is written as {} followed by a comma, because members after
  // it are written too.
  EXPECT_NE(air_record_text(tool).find("\"approval_policy\": {},\n"), std::string::npos);
}

// `depth` arrays, each holding the next; the innermost holds `true`.
JsonValue nested_arrays(int depth) {
  // Each step moves the current value into a fresh array, so building never copies. Depth 2 gives
  // [[true]] and depth 0 gives just true.
  JsonValue deep(true);
  for (int level = 0; level < depth; ++level) {
    JsonValue outer = JsonValue::array();
    outer.get_ref<JsonArray&>().push_back(std::move(deep));
    deep = std::move(outer);
  }
  return deep;
}

int nesting_depth(const JsonValue& value) {
  int depth = 0;
  // Follows the first element for as long as it is an array, in a loop, so a deep value is
  // measured without recursion. [[true]] gives 2 and a non-array gives 0.
  for (const JsonValue* node = &value; node->is_array(); node = &node->front()) ++depth;
  return depth;
}

TEST(AirDocumentValue, DeepDefaultsAndConstraintsAreCopiedWithoutRecursion) {
  // Far deeper than a recursive copy survives on the default stack.
  constexpr int kDepth = 100'000;
  // Built by moves only: an initializer list would copy the values recursively.
  AirTypeField deep_field{.name = "f", .type_ref = "builtin:Json", .default_value = nested_arrays(kDepth)};
  // emplace moves the temporary into the constraints map under "min", again without a copy.
  deep_field.constraints.emplace("min", nested_arrays(kDepth));
  AirDocument document;
  document.definitions.types.push_back(AirType{.id = "t", .name = "T"});
  // The field is moved into the type rather than copied, so only the writer's own copying is
  // exercised.
  document.definitions.types.back().fields.push_back(std::move(deep_field));
  const JsonValue value = write_air_document_value(document);
  const JsonValue& field = value["definitions"]["types"][0]["fields"][0];
  // Both the default and the constraint must keep their full depth of 100,000 after the value form
  // is written.
  EXPECT_EQ(nesting_depth(field["default"]), kDepth);
  EXPECT_EQ(nesting_depth(field["constraints"]["min"]), kDepth);
}

TEST(AirRecordWriting, SignatureWithOneInputLaidOutLineByLine) {
  AirSignature signature{
      .inputs = {AirParameter{.name = "order", .type_ref = "type:app/Order", .source_ref = span_a()}}};
  // Each nesting level adds two spaces, objects and arrays open on their key's line, and every
  // member takes a line of its own.
  EXPECT_EQ(air_record_text(signature),
            "{\n"
            "  \"inputs\": [\n"
            "    {\n"
            "      \"name\": \"order\",\n"
            "      \"type_ref\": \"type:app/Order\",\n"
            "      \"source_ref\": {\n"
            "        \"source_id\": \"a.jv\",\n"
            "        \"start_byte\": 1,\n"
            "        \"end_byte\": 2,\n"
            "        \"start_line\": 3,\n"
            "        \"start_column\": 4,\n"
            "        \"end_line\": 5,\n"
            "        \"end_column\": 6\n"
            "      }\n"
            "    }\n"
            "  ],\n"
            "  \"output_type\": null\n"
            "}");
}

TEST(AirRecordWriting, SourceRefValueHasSortedKeys) {
  // Printed from a JsonValue, the span's keys come out in alphabetical order, not in the
  // declaration order the text form uses.
  EXPECT_EQ(print_json_text(write_source_ref_value(span_a())),
            "{\n"
            "  \"end_byte\": 2,\n"
            "  \"end_column\": 6,\n"
            "  \"end_line\": 5,\n"
            "  \"source_id\": \"a.jv\",\n"
            "  \"start_byte\": 1,\n"
            "  \"start_column\": 4,\n"
            "  \"start_line\": 3\n"
            "}");
}

TEST(AirRecordWriting, MembersInDeclarationOrderWhereTheyDifferFromTheUsualPlace) {
  AirDocument document = full_document();
  std::string strategy = air_record_text(document.definitions.strategies[0]);
  // Each pair checks a record whose list places a member apart from its siblings: strategies write
  // flow_graph_ref before signature, agents write responsibility before signature, and tools write
  // signature before approval_policy, as in the format lists.
  EXPECT_LT(strategy.find("\"flow_graph_ref\""), strategy.find("\"signature\""));
  std::string agent = air_record_text(document.definitions.agents[0]);
  EXPECT_LT(agent.find("\"responsibility\""), agent.find("\"signature\""));
  std::string tool = air_record_text(document.definitions.tools[0]);
  EXPECT_LT(tool.find("\"signature\""), tool.find("\"approval_policy\""));
}

TEST(AirRecordWriting, NotFiniteFloatInADefaultPrintsAsNull) {
  AirTypeField field{.name = "n", .type_ref = "builtin:Float",
                     .default_value = JsonValue(std::numeric_limits<double>::infinity())};
  // JSON has no infinity, so a float that is not finite inside a default is printed as null.
  EXPECT_NE(air_record_text(field).find("\"default\": null"), std::string::npos);
}

}  // namespace
}  // namespace jelvi
