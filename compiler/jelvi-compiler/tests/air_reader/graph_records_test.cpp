// Flow graphs, nodes, edges, expressions, record fields, failure paths and trace points, in both
// forms, and records of one form holding records of the other.

#include <gtest/gtest.h>

#include "fixtures.h"

namespace jelvi {
namespace {

using testing::expect_read_cases;
using testing::outcome;
using testing::read_fixture;
using testing::ReadCase;

// An 18-element node array with `value` at `position` and nulls or empty lists elsewhere.
std::string node_array_with(std::size_t position, const std::string& value) {
  // Position 0 holds the id, 1 the kind and 17 the required span marker. Positions 5, 9 and 16
  // hold empty lists because those positions refuse null, and every other position is an optional
  // left null. With these defaults the array reads as a bare give node, so each test changes only
  // the one position it checks.
  const char* defaults[] = {"'n'",  "'give'", "null", "null", "null", "[]",
                            "null", "null",   "null", "[]",   "null", "null",
                            "null", "null",   "null", "null", "[]",   "$S"};
  std::string out = "[";
  for (std::size_t i = 0; i < 18; ++i) {
    // For i == 0 the separator is empty, so the text starts "['n', 'give', null". The separator is
    // a const char*, and the + compiles only because both branches of the inner choice are
    // std::string.
    out += (i ? ", " : "") + (i == position ? value : std::string(defaults[i]));
  }
  return out + "]";
}

// Puts null at every kind of position: the twelve optional positions read it as absent, and the
// list positions refuse it even though an empty list is fine. The span at 17 and the kind at 1
// refuse it too. Position 15 is max_items, and its u64 reader tells a negative number (a bad
// value) apart from a fraction (a bad type).
TEST(GraphRecords, NodePositionsAcceptNullOnlyWhereOptional) {
  for (std::size_t optional : {2, 3, 4, 6, 7, 8, 10, 11, 12, 13, 14, 15}) {
    EXPECT_EQ(outcome<AirFlowNode>(node_array_with(optional, "null")), "ok") << optional;
  }
  for (std::size_t list : {5, 9, 16}) {
    EXPECT_EQ(outcome<AirFlowNode>(node_array_with(list, "null")),
              "invalid type: null, expected a sequence")
        << list;
  }
  EXPECT_EQ(outcome<AirFlowNode>(node_array_with(17, "null")),
            "invalid type: null, expected struct SourceRef");
  EXPECT_EQ(outcome<AirFlowNode>(node_array_with(1, "null")),
            "invalid type: null, expected string or map");
  EXPECT_EQ(outcome<AirFlowNode>(node_array_with(15, "-1")),
            "invalid value: integer `-1`, expected u64");
  EXPECT_EQ(outcome<AirFlowNode>(node_array_with(15, "2.5")),
            "invalid type: floating point `2.5`, expected u64");
  // Zero must read as a present value, not collapse into an absent optional.
  EXPECT_EQ(read_fixture<AirFlowNode>(node_array_with(15, "0")).max_items,
            std::optional<std::uint64_t>(0));
}

// In the array form, trailing optional elements may be left off. A length error reports the first
// required position the array lacks rather than its own size: a two-element node reports 17
// because positions 2 to 16 may be omitted but the span at 17 may not, and a six-element graph
// reports 8 because 5 to 7 are optional lists. Elements are read in order, so a bad value, such as
// the unknown mode at position 3 of a failure path, is reported before the absent later elements.
TEST(GraphRecords, ArrayForm) {
  const ReadCase cases[] = {
      {"edge of three", outcome<AirFlowEdge>, "['a', 'b', 'next']", "ok"},
      {"edge with null span", outcome<AirFlowEdge>, "['a', 'b', 'next', null]", "ok"},
      {"edge of five", outcome<AirFlowEdge>, "['a', 'b', 'next', null, 'x']",
       "invalid length 5, expected fewer elements in array"},
      {"node with id and kind", outcome<AirFlowNode>, "['n', 'give']",
       "invalid length 17, expected struct AirFlowNode with 18 elements"},
      {"graph of four", outcome<AirFlowGraph>, "['g', 'o', 'n', []]",
       "invalid length 4, expected struct AirFlowGraph with 9 elements"},
      {"graph of six", outcome<AirFlowGraph>, "['g', 'o', 'n', [], [], []]",
       "invalid length 8, expected struct AirFlowGraph with 9 elements"},
      {"graph with object nodes", outcome<AirFlowGraph>,
       "['g', 'o', 'n', [{'id': 'n', 'kind': 'give', 'source_ref': $S}], [], [], [], [], $S]",
       "ok"},
      {"graph with null expressions", outcome<AirFlowGraph>,
       "['g', 'o', 'n', [], [], null, [], [], $S]", "invalid type: null, expected a sequence"},
      {"expression with id and kind", outcome<AirExpression>, "['e', 'literal_int']",
       "invalid length 12, expected struct AirExpression with 13 elements"},
      {"expression with nulls and empty lists", outcome<AirExpression>,
       "['e', 'value_ref', null, null, null, null, null, null, [], null, [], null, $S]", "ok"},
      {"expression with null operands", outcome<AirExpression>,
       "['e', 'value_ref', null, null, null, null, null, null, null]",
       "invalid type: null, expected a sequence"},
      {"expression with null record fields", outcome<AirExpression>,
       "['e', 'value_ref', null, null, null, null, null, null, [], null, null]",
       "invalid type: null, expected a sequence"},
      {"expression with a number as boolean", outcome<AirExpression>,
       "['e', 'literal_boolean', null, null, 5]", "invalid type: integer `5`, expected a boolean"},
      {"expression with a number as integer literal", outcome<AirExpression>,
       "['e', 'literal_int', null, null, null, 42]",
       "invalid type: integer `42`, expected a string"},
      {"null id of an expression", outcome<AirExpression>, "[null]",
       "invalid type: null, expected a string"},
      {"null id of a record field", outcome<AirRecordField>, "[null]",
       "invalid type: null, expected a string"},
      {"null id of a failure path", outcome<AirFailurePath>, "[null]",
       "invalid type: null, expected a string"},
      {"null id of a trace point", outcome<AirTracePoint>, "[null]",
       "invalid type: null, expected a string"},
      {"record field of three", outcome<AirRecordField>, "['a', 'v', {'note': 1}]",
       "invalid length 3, expected fewer elements in array"},
      {"failure path of six", outcome<AirFailurePath>,
       "['f', 's', 'n', 'fallback', 'business', 't']",
       "invalid length 6, expected struct AirFailurePath with 7 elements"},
      {"failure path with null span", outcome<AirFailurePath>,
       "['f', 's', 'n', 'fallback', 'business', 't', null]",
       "invalid type: null, expected struct SourceRef"},
      {"failure path with an unknown mode", outcome<AirFailurePath>, "['f', 's', 'n', 'retry']",
       "unknown variant `retry`, expected `fallback` or `stop`"},
      {"trace point of three", outcome<AirTracePoint>, "['t', 'g', 'call']", "ok"},
      {"trace point with nulls", outcome<AirTracePoint>, "['t', 'g', 'call', null, null]", "ok"},
  };
  expect_read_cases(cases);
}

// An empty object reports the first required key in declaration order. A value error wins over
// missing keys, as with the unknown kind that has no id or the null span alone in a failure path,
// and where two values are both wrong the case pins which one is reported. Key matching is exact,
// so other spellings are unknown keys, skipped, which leaves id missing. An unknown key such as
// note is skipped whatever its value, unlike the array form, where an extra element is an error.
TEST(GraphRecords, ObjectForm) {
  const ReadCase cases[] = {
      {"empty edge", outcome<AirFlowEdge>, "{}", "missing field `from_node_id`"},
      {"empty node", outcome<AirFlowNode>, "{}", "missing field `id`"},
      {"empty graph", outcome<AirFlowGraph>, "{}", "missing field `id`"},
      {"edge with null span", outcome<AirFlowEdge>,
       "{'from_node_id': 'a', 'to_node_id': 'b', 'role': 'next', 'source_ref': null}", "ok"},
      {"node with null span", outcome<AirFlowNode>,
       "{'id': 'n', 'kind': 'give', 'source_ref': null}",
       "invalid type: null, expected struct SourceRef"},
      {"node with null context", outcome<AirFlowNode>,
       "{'id': 'n', 'kind': 'give', 'source_ref': $S, 'context_refs': null}",
       "invalid type: null, expected a sequence"},
      {"node with null optionals", outcome<AirFlowNode>,
       "{'id': 'n', 'kind': 'human_approval', 'source_ref': $S, 'approval_policy': null, "
       "'approval_mode': null, 'interaction_mode': null, 'max_concurrency': null, "
       "'max_items': null}",
       "ok"},
      {"node without id with an unknown kind", outcome<AirFlowNode>, "{'kind': 'jump'}",
       "unknown variant `jump`, expected one of `call_function`, `call_tool`, `call_skill`, "
       "`call_strategy`, `call_agent`, `parallel_call`, `bind`, `human_approval`, "
       "`user_interaction`, `branch`, `loop`, `give`, `stop`, `fallback`"},
      {"approval reference before kind", outcome<AirFlowNode>,
       "{'approval_ref': 1, 'kind': 2}", "invalid type: integer `1`, expected a string"},
      {"kind before span", outcome<AirFlowNode>, "{'kind': 2, 'source_ref': 3}",
       "invalid type: integer `2`, expected string or map"},
      {"graph without nodes and edges", outcome<AirFlowGraph>,
       "{'id': 'g', 'owner_ref': 'o', 'entry_node_id': 'n', 'source_ref': $S}",
       "missing field `nodes`"},
      {"graph without span", outcome<AirFlowGraph>,
       "{'id': 'g', 'owner_ref': 'o', 'entry_node_id': 'n', 'nodes': [], 'edges': []}",
       "missing field `source_ref`"},
      {"graph with a node lacking its kind", outcome<AirFlowGraph>,
       "{'id': 'g', 'owner_ref': 'o', 'entry_node_id': 'n', 'edges': [], 'source_ref': $S, "
       "'nodes': [{'id': 'n', 'source_ref': $S}]}",
       "missing field `kind`"},
      {"graph with a short array node", outcome<AirFlowGraph>,
       "{'id': 'g', 'owner_ref': 'o', 'entry_node_id': 'n', 'edges': [], 'source_ref': $S, "
       "'nodes': [['n', 'give']]}",
       "invalid length 17, expected struct AirFlowNode with 18 elements"},
      {"empty expression", outcome<AirExpression>, "{}", "missing field `id`"},
      {"expression with id only", outcome<AirExpression>, "{'id': 'e'}", "missing field `kind`"},
      {"expression without span", outcome<AirExpression>, "{'id': 'e', 'kind': 'value_ref'}",
       "missing field `source_ref`"},
      {"expression with an unknown kind", outcome<AirExpression>,
       "{'id': 'e', 'kind': 'lambda'}",
       "unknown variant `lambda`, expected one of `optional_some`, `optional_none`, "
       "`optional_present`, `optional_value`, `enum_value`, `value_ref`, `literal_text`, "
       "`literal_boolean`, `literal_int`, `literal_float`, `text_conversion`, "
       "`date_conversion`, `field_access`, `construct_record`, `copy_record`, "
       "`construct_list`, `list_comprehension`, `list_concat`, `text_join`, `unary_op`, "
       "`binary_op`"},
      {"null id before a numeric kind", outcome<AirExpression>, "{'kind': 3, 'id': null}",
       "invalid type: null, expected a string"},
      {"expression with null operands", outcome<AirExpression>,
       "{'id': 'e', 'kind': 'binary_op', 'source_ref': $S, 'operands': null}",
       "invalid type: null, expected a sequence"},
      {"expression keys in other spellings", outcome<AirExpression>,
       "{'ID': 'e', 'Kind': 'value_ref', 'source-ref': $S}", "missing field `id`"},
      {"failure path without family", outcome<AirFailurePath>,
       "{'id': 'f', 'scope_ref': 's', 'trigger_node_id': 'n', 'mode': 'stop', "
       "'target_node_id': 't', 'source_ref': $S}",
       "missing field `failure_family`"},
      {"failure path with null span", outcome<AirFailurePath>, "{'source_ref': null}",
       "invalid type: null, expected struct SourceRef"},
      {"record field with its value only", outcome<AirRecordField>, "{'value_ref': 'v'}",
       "missing field `name`"},
      {"record field with a skipped note", outcome<AirRecordField>,
       "{'name': 'a', 'value_ref': 'v', 'note': [1, 2]}", "ok"},
      {"trace point with nulls", outcome<AirTracePoint>,
       "{'id': 't', 'owner_ref': 'g', 'anchor_kind': 'call', 'node_id': null, 'source_ref': null}",
       "ok"},
  };
  expect_read_cases(cases);
}

TEST(GraphRecords, Values) {
  const AirFlowNode bare = read_fixture<AirFlowNode>("{'id': 'n', 'kind': 'give', 'source_ref': $S}");
  // node_array_with(0, "'n'") rewrites position 0 with its own default, so the object with only
  // required keys must equal the array of defaults. Absent lists read empty and absent optionals
  // stay unset.
  EXPECT_EQ(bare, read_fixture<AirFlowNode>(node_array_with(0, "'n'")));
  EXPECT_TRUE(bare.context_refs.empty() && bare.arguments.empty() && bare.trace_point_refs.empty());
  EXPECT_FALSE(bare.approval_policy || bare.approval_mode || bare.max_items);

  // Three elements leave the span off the end, so it reads as absent rather than failing.
  const AirFlowEdge edge = read_fixture<AirFlowEdge>("['a', 'b', 'loop_exit']");
  EXPECT_EQ(edge.role, AirFlowEdgeRole::LoopExit);
  EXPECT_FALSE(edge.source_ref.has_value());

  // For these optionals an explicit null reads the same as an absent key, and operands, left out
  // here, reads as an empty list.
  const AirExpression expression = read_fixture<AirExpression>(
      "{'id': 'e', 'kind': 'binary_op', 'source_ref': $S, 'operator': null, "
      "'literal_boolean': null}");
  EXPECT_FALSE(expression.operator_ || expression.literal_boolean);
  EXPECT_TRUE(expression.operands.empty());
  // The operator may be written as a single-key object that names the variant; its null value is
  // accepted.
  const AirExpression with_operator = read_fixture<AirExpression>(
      "{'id': 'e', 'kind': 'binary_op', 'source_ref': $S, 'operator': {'integer_divide': null}}");
  EXPECT_EQ(with_operator.operator_, std::optional(AirExpressionOperator::IntegerDivide));

  const AirTracePoint point = read_fixture<AirTracePoint>("['t', 'g', 'call']");
  EXPECT_FALSE(point.node_id || point.source_ref);
  // The fourth element of a trace point is its node_id.
  EXPECT_EQ(read_fixture<AirTracePoint>("['t', 'g', 'call', 'n']").node_id,
            std::optional<std::string>("n"));
}

// Each record is read in whichever form its own JSON takes, so array and object forms nest inside
// each other at every level tested here.
TEST(MixedForms, RecordsOfOneFormHoldRecordsOfTheOther) {
  // Position 10 of the expression holds its record fields: one array and one object with an
  // unknown key x that is skipped, both reading to plain name and value pairs.
  const AirExpression mixed_fields = read_fixture<AirExpression>(
      "['e', 'construct_record', null, null, null, null, null, null, [], null, "
      "[['a', 'va'], {'name': 'b', 'value_ref': 'vb', 'x': 1}], null, $S]");
  ASSERT_EQ(mixed_fields.record_fields.size(), 2u);
  EXPECT_EQ(mixed_fields.record_fields[0], (AirRecordField{"a", "va"}));
  EXPECT_EQ(mixed_fields.record_fields[1], (AirRecordField{"b", "vb"}));

  // An object graph whose node, edge and failure path are arrays. The node's position 4 holds an
  // approval policy in array form, role then timeout_ms, and the failure mode is the single-key
  // object form of stop.
  const AirFlowGraph object_graph_with_array_parts = read_fixture<AirFlowGraph>(
      "{'id': 'g', 'owner_ref': 'o', 'entry_node_id': 'n', 'source_ref': $SA, "
      "'nodes': [" + node_array_with(4, "['r', 5]") + "], 'edges': [['n', 'm', 'next', $SA]], "
      "'failure_paths': [['f', 's', 'n', {'stop': null}, 'handler', 't', $SA]]}");
  ASSERT_EQ(object_graph_with_array_parts.nodes.size(), 1u);
  EXPECT_EQ(object_graph_with_array_parts.nodes[0].approval_policy,
            std::optional(AirApprovalPolicy{.role = "r", .timeout_ms = 5}));
  // Spans written with the $SA marker, both inside the array edge and at the graph's top level,
  // read to testing::kFixtureSpan.
  EXPECT_EQ(object_graph_with_array_parts.edges[0].source_ref,
            std::optional(testing::kFixtureSpan));
  EXPECT_EQ(object_graph_with_array_parts.failure_paths[0].mode, AirFailureMode::Stop);
  EXPECT_EQ(object_graph_with_array_parts.source_ref, testing::kFixtureSpan);

  // The reverse case: an array graph whose node and edge are objects, with the three optional
  // lists at positions 5 to 7 written empty.
  const AirFlowGraph array_graph_with_object_parts = read_fixture<AirFlowGraph>(
      "['g', 'o', 'n', [{'id': 'n', 'kind': 'give', 'source_ref': $S}], "
      "[{'from_node_id': 'n', 'to_node_id': 'm', 'role': 'next', 'source_ref': $S}], [], [], [], $S]");
  ASSERT_EQ(array_graph_with_object_parts.nodes.size(), 1u);
  EXPECT_EQ(array_graph_with_object_parts.nodes[0].kind, AirFlowNodeKind::Give);
  EXPECT_EQ(array_graph_with_object_parts.edges[0].source_ref, std::optional(testing::kFixtureSpan));
}

}  // namespace
}  // namespace jelvi
