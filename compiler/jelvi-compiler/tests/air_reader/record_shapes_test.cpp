// The shape rules that every record shares, checked on all 36 records: the dispatcher, the length
// errors of the array form, the extra-element error, the missing-key order of the object form and
// the unknown-key policy.

#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "record_samples.h"

namespace jelvi {
namespace {

using testing::read_outcome;
using testing::sample_field_value;
using testing::sample_object;
using testing::sample_prefix;

// One record, type-erased for the tables below.
struct RecordProbe {
  // Reads a whole JSON value as the record and returns "ok" or the error message.
  std::string (*read)(JsonValue);
  // Reads the first count sample elements, padded with "extra" when count passes the field count.
  std::string (*read_prefix)(std::size_t);
  // Reads an object holding valid values for the listed keys, plus extra_key when it is not empty.
  std::string (*read_object_with)(const std::vector<std::string>&, std::string_view extra_key);
};

// Binds the three readers of R into plain function pointers; the lambdas capture nothing, so they
// convert.
template <AirRecordForm R>
RecordProbe probe() {
  // SourceRef takes its samples and keys from SourceSpan's table through JsonRecordOf.
  return {
      read_outcome<R>,
      [](std::size_t count) { return read_outcome<R>(sample_prefix<testing::JsonRecordOf<R>>(count)); },
      [](const std::vector<std::string>& keys, std::string_view extra_key) {
        JsonValue object = JsonValue::object();
        // A key absent from the record's table gets null from sample_field_value, as the
        // trailing-space keys below do.
        for (const std::string& key : keys) object[key] = sample_field_value<testing::JsonRecordOf<R>>(key);
        // A value that no member would accept: an unknown key's value must never be read.
        if (!extra_key.empty()) object[std::string(extra_key)] = testing::parse_json("[1, {\"x\": null}]");
        return read_outcome<R>(std::move(object));
      },
  };
}

// Splits on whitespace; an empty text gives no words, as for AirApprovalPolicy below.
std::vector<std::string> words(std::string_view text) {
  std::vector<std::string> out;
  std::istringstream stream{std::string(text)};
  for (std::string word; stream >> word;) out.push_back(word);
  return out;
}

struct LengthRow {
  const char* record;
  RecordProbe probe;
  const char* length_text;  // empty for the record that has none
  // For each array length from 0 to the field count: the position of the length error, or "ok".
  const char* outcomes;
};

// Token L of outcomes is what an L-element prefix reads to: the first required position at or
// after L, or ok once no required element is lacking. For AirDocument, "0 1 2 4 4 7 ..." says a
// three-element array reports 4, because position 3 may be left off and position 4 may not.
// AirApprovalPolicy has only optional members, so every length reads and no length text is used.
const LengthRow kLengthRows[] = {
    {"AirDocument", probe<AirDocument>(), "struct AirDocument with 10 elements",
     "0 1 2 4 4 7 7 7 8 9 ok"},
    {"AirModule", probe<AirModule>(), "struct AirModule with 3 elements", "0 1 2 ok"},
    {"AirImport", probe<AirImport>(), "struct AirImport with 5 elements", "0 1 2 3 4 ok"},
    {"AirBudgets", probe<AirBudgets>(), "struct AirBudgets with 1 element", "0 ok"},
    {"AirRunLimit", probe<AirRunLimit>(), "struct AirRunLimit with 2 elements", "0 1 ok"},
    {"AirDefinitions", probe<AirDefinitions>(), "struct AirDefinitions with 9 elements",
     "0 3 3 3 4 5 6 7 ok ok"},
    {"AirType", probe<AirType>(), "struct AirType with 5 elements", "0 1 2 4 4 ok"},
    {"AirTypeField", probe<AirTypeField>(), "struct AirTypeField with 5 elements", "0 1 4 4 4 ok"},
    {"AirEnumVariant", probe<AirEnumVariant>(), "struct AirEnumVariant with 2 elements", "0 1 ok"},
    {"AirMemory", probe<AirMemory>(), "struct AirMemory with 3 elements", "0 1 2 ok"},
    {"AirConstant", probe<AirConstant>(), "struct AirConstant with 8 elements",
     "0 1 2 7 7 7 7 7 ok"},
    {"AirFunction", probe<AirFunction>(), "struct AirFunction with 6 elements", "0 1 3 3 4 5 ok"},
    {"AirSignature", probe<AirSignature>(), "struct AirSignature with 2 elements", "0 1 ok"},
    {"AirParameter", probe<AirParameter>(), "struct AirParameter with 3 elements", "0 1 2 ok"},
    {"AirTool", probe<AirTool>(), "struct AirTool with 11 elements",
     "0 1 3 3 10 10 10 10 10 10 10 ok"},
    {"AirApprovalPolicy", probe<AirApprovalPolicy>(), "", "ok ok ok ok ok"},
    {"AirMemoryAccess", probe<AirMemoryAccess>(), "struct AirMemoryAccess with 3 elements",
     "0 1 2 ok"},
    {"AirMemoryScope", probe<AirMemoryScope>(), "struct AirMemoryScope with 3 elements",
     "0 1 2 ok"},
    {"AirSkill", probe<AirSkill>(), "struct AirSkill with 10 elements", "0 1 3 3 4 7 7 7 9 9 ok"},
    {"AirAgent", probe<AirAgent>(), "struct AirAgent with 10 elements", "0 1 3 3 5 5 9 9 9 9 ok"},
    {"AirCallableBy", probe<AirCallableBy>(), "struct AirCallableBy with 3 elements", "0 1 2 ok"},
    {"AirUseRef", probe<AirUseRef>(), "struct AirUseRef with 2 elements", "0 1 ok"},
    {"AirStrategy", probe<AirStrategy>(), "struct AirStrategy with 9 elements",
     "0 1 3 3 6 6 6 8 8 ok"},
    {"AirTrigger", probe<AirTrigger>(), "struct AirTrigger with 9 elements",
     "0 1 2 3 4 7 7 7 8 ok"},
    {"AirTriggerEvent", probe<AirTriggerEvent>(), "struct AirTriggerEvent with 3 elements",
     "0 1 2 ok"},
    {"AirTriggerArgument", probe<AirTriggerArgument>(),
     "struct AirTriggerArgument with 3 elements", "0 1 2 ok"},
    {"AirTriggerPayloadContract", probe<AirTriggerPayloadContract>(),
     "struct AirTriggerPayloadContract with 5 elements", "0 1 2 3 4 ok"},
    {"AirTriggerLimits", probe<AirTriggerLimits>(), "struct AirTriggerLimits with 3 elements",
     "0 1 2 ok"},
    {"AirFlowGraph", probe<AirFlowGraph>(), "struct AirFlowGraph with 9 elements",
     "0 1 2 3 4 8 8 8 8 ok"},
    {"AirFlowNode", probe<AirFlowNode>(), "struct AirFlowNode with 18 elements",
     "0 1 17 17 17 17 17 17 17 17 17 17 17 17 17 17 17 17 ok"},
    {"AirFlowEdge", probe<AirFlowEdge>(), "struct AirFlowEdge with 4 elements", "0 1 2 ok ok"},
    {"AirExpression", probe<AirExpression>(), "struct AirExpression with 13 elements",
     "0 1 12 12 12 12 12 12 12 12 12 12 12 ok"},
    {"AirRecordField", probe<AirRecordField>(), "struct AirRecordField with 2 elements", "0 1 ok"},
    {"AirFailurePath", probe<AirFailurePath>(), "struct AirFailurePath with 7 elements",
     "0 1 2 3 4 5 6 ok"},
    {"AirTracePoint", probe<AirTracePoint>(), "struct AirTracePoint with 5 elements",
     "0 1 2 ok ok ok"},
    {"SourceRef", probe<SourceRef>(), "struct SourceRef with 7 elements", "0 1 2 3 4 5 6 ok"},
};

// Checks every prefix length of each record against its row, then lengths past the end.
TEST(ArrayForm, LengthErrorsOfEveryRecord) {
  for (const LengthRow& row : kLengthRows) {
    const std::vector<std::string> outcomes = words(row.outcomes);
    // The tokens cover lengths 0 through the field count, hence one less than their number.
    const std::size_t field_count = outcomes.size() - 1;
    for (std::size_t length = 0; length < outcomes.size(); ++length) {
      // The reported length is the required position, not the array's size, so it is spliced in
      // from the token.
      const std::string expected =
          outcomes[length] == "ok"
              ? "ok"
              : "invalid length " + outcomes[length] + ", expected " + row.length_text;
      EXPECT_EQ(row.probe.read_prefix(length), expected) << row.record << " of " << length;
    }
    // One and two elements past the last position must both fail with the actual length.
    for (std::size_t length : {field_count + 1, field_count + 2}) {
      EXPECT_EQ(row.probe.read_prefix(length),
                "invalid length " + std::to_string(length) + ", expected fewer elements in array")
          << row.record << " of " << length;
    }
  }
}

// Each record's dispatcher accepts only an array or an object; strings, null, integers and
// booleans are refused with the record's own struct name.
TEST(Dispatch, EveryRecordRefusesValuesThatAreNeitherArrayNorObject) {
  for (const LengthRow& row : kLengthRows) {
    const std::string expected = std::string("struct ") + row.record;
    EXPECT_EQ(row.probe.read(testing::parse_json("\"x\"")),
              "invalid type: string \"x\", expected " + expected);
    EXPECT_EQ(row.probe.read(testing::parse_json("null")), "invalid type: null, expected " + expected);
    EXPECT_EQ(row.probe.read(testing::parse_json("7")),
              "invalid type: integer `7`, expected " + expected);
    EXPECT_EQ(row.probe.read(testing::parse_json("false")),
              "invalid type: boolean `false`, expected " + expected);
  }
}

// One row per record for the object-form key rules.
struct MissingKeysRow {
  const char* record;
  RecordProbe probe;
  // The keys reported missing, in turn, as the object gains each reported key.
  const char* required_order;
};

// Each list holds only the required keys, in declaration order. Optional keys never appear, and
// AirApprovalPolicy, with none required, reads from an empty object.
const MissingKeysRow kMissingKeyRows[] = {
    {"AirDocument", probe<AirDocument>(),
     "air_schema_version air_capability_profile air_json_profile module definitions "
     "execution_graphs trace_points"},
    {"AirModule", probe<AirModule>(), "id name source_ref"},
    {"AirImport", probe<AirImport>(), "kind name from_module target_ref source_ref"},
    {"AirBudgets", probe<AirBudgets>(), "run"},
    {"AirRunLimit", probe<AirRunLimit>(), "value source_ref"},
    {"AirDefinitions", probe<AirDefinitions>(), "types functions tools skills agents strategies"},
    {"AirType", probe<AirType>(), "id name fields source_ref"},
    {"AirTypeField", probe<AirTypeField>(), "name type_ref source_ref"},
    {"AirEnumVariant", probe<AirEnumVariant>(), "name source_ref"},
    {"AirMemory", probe<AirMemory>(), "id name source_ref"},
    {"AirConstant", probe<AirConstant>(), "id name type_ref source_ref"},
    {"AirFunction", probe<AirFunction>(), "id name signature body_graph_ref source_ref"},
    {"AirSignature", probe<AirSignature>(), "inputs"},
    {"AirParameter", probe<AirParameter>(), "name type_ref source_ref"},
    {"AirTool", probe<AirTool>(), "id name signature source_ref"},
    {"AirApprovalPolicy", probe<AirApprovalPolicy>(), ""},
    {"AirMemoryAccess", probe<AirMemoryAccess>(), "memory_ref access source_ref"},
    {"AirMemoryScope", probe<AirMemoryScope>(), "memory_ref access source_ref"},
    {"AirSkill", probe<AirSkill>(), "id name signature uses flow_graph_ref source_ref"},
    {"AirAgent", probe<AirAgent>(), "id name responsibility uses source_ref"},
    {"AirCallableBy", probe<AirCallableBy>(), "caller_ref caller_kind source_ref"},
    {"AirUseRef", probe<AirUseRef>(), "target_ref source_ref"},
    {"AirStrategy", probe<AirStrategy>(), "id name uses flow_graph_ref source_ref"},
    {"AirTrigger", probe<AirTrigger>(),
     "id name event target_ref target_kind limits source_ref"},
    {"AirTriggerEvent", probe<AirTriggerEvent>(), "kind value source_ref"},
    {"AirTriggerArgument", probe<AirTriggerArgument>(), "input value_ref source_ref"},
    {"AirTriggerPayloadContract", probe<AirTriggerPayloadContract>(),
     "format content_types max_bytes map source_ref"},
    {"AirTriggerLimits", probe<AirTriggerLimits>(), "max_runs_per_day timeout_ms source_ref"},
    {"AirFlowGraph", probe<AirFlowGraph>(), "id owner_ref entry_node_id nodes edges source_ref"},
    {"AirFlowNode", probe<AirFlowNode>(), "id kind source_ref"},
    {"AirFlowEdge", probe<AirFlowEdge>(), "from_node_id to_node_id role"},
    {"AirExpression", probe<AirExpression>(), "id kind source_ref"},
    {"AirRecordField", probe<AirRecordField>(), "name value_ref"},
    {"AirFailurePath", probe<AirFailurePath>(),
     "id scope_ref trigger_node_id mode failure_family target_node_id source_ref"},
    {"AirTracePoint", probe<AirTracePoint>(), "id owner_ref anchor_kind"},
    {"SourceRef", probe<SourceRef>(),
     "source_id start_byte end_byte start_line start_column end_line end_column"},
};

// Starting from an empty object, each round expects the next listed key to be reported missing and
// then adds it, so the final object of required keys alone must read. A report of any optional
// key, or a key out of order, would fail a round.
TEST(ObjectForm, MissingKeysAreReportedInDeclarationOrderAndOnlyForRequiredMembers) {
  for (const MissingKeysRow& row : kMissingKeyRows) {
    // Keys present so far; read_object_with fills each with a valid sample value.
    std::vector<std::string> present;
    for (const std::string& key : words(row.required_order)) {
      EXPECT_EQ(row.probe.read_object_with(present, ""), "missing field `" + key + "`")
          << row.record;
      present.push_back(key);
    }
    EXPECT_EQ(row.probe.read_object_with(present, ""), "ok") << row.record;
  }
}

// Every record but the three in refusing reads its required keys plus an unknown key whose value
// no member accepts, so ok shows the value was skipped unread. The refusing records instead name
// the unknown key and list their own keys.
TEST(ObjectForm, UnknownKeysAreSkippedUnreadExceptWhereRefused) {
  // Only these three records refuse unknown keys; each message lists every key of the record,
  // required or not, as AirApprovalPolicy shows.
  const std::pair<const char*, const char*> refusing[] = {
      {"AirBudgets", "unknown field `zz_extra`, expected `run`"},
      {"AirRunLimit", "unknown field `zz_extra`, expected `value` or `source_ref`"},
      {"AirApprovalPolicy",
       "unknown field `zz_extra`, expected one of `role`, `timeout_ms`, `distinct_from`, "
       "`exclude_signers`"},
  };
  for (const MissingKeysRow& row : kMissingKeyRows) {
    std::string expected = "ok";
    for (const auto& [record, refusal] : refusing) {
      if (std::string_view(record) == row.record) expected = refusal;
    }
    const std::vector<std::string> required = words(row.required_order);
    EXPECT_EQ(row.probe.read_object_with(required, "zz_extra"), expected) << row.record;
    // Near misses of a real key name no member either.
    if (!required.empty()) {
      // A required key with a trailing space is unknown too. A skipping record then reports the
      // real key missing, while a refusing one names the spaced key and reuses the tail of its
      // refusal from ", expected" onward, giving "unknown field `run `, expected `run`" for
      // AirBudgets.
      EXPECT_EQ(row.probe.read_object_with({}, required.front() + " "),
                expected == "ok" ? "missing field `" + required.front() + "`"
                                 : "unknown field `" + required.front() + " `" +
                                       expected.substr(expected.find(", expected")))
          << row.record;
    }
  }
}

}  // namespace
}  // namespace jelvi
