// Skills, agents and strategies; modules, memories and triggers with their events, arguments,
// payload contracts and limits; in both forms.

#include <gtest/gtest.h>

#include "fixtures.h"

namespace jelvi {
namespace {

using testing::expect_read_cases;
using testing::outcome;
using testing::read_fixture;
using testing::ReadCase;

// In array form, elements are positional, and an error in an element wins over a wrong length, as
// the eleven-element skill shows. A too-short array reports, as its length, the position of the
// first absent element that must be present. A five-element skill stops before two lists that may
// be left out and then flow_graph_ref at position 7, so the message says 7. Null differs from
// absent: a null description passes, but null in a list position fails.
TEST(CallableRecords, ArrayForm) {
  // Agents follow the same rule. Four elements stop before the optional signature and then uses,
  // so 5 is reported. Six elements stop before three lists that may be left out and then the span,
  // so 9 is reported. Only the skill rejects a null signature, and signatures may appear in either
  // array or object form.
  const ReadCase cases[] = {
      {"skill with null description", outcome<AirSkill>,
       "['s', 'S', null, $SIG, [], [], [], 'g', [], $S]", "ok"},
      {"skill with null signature", outcome<AirSkill>,
       "['s', 'S', null, null, [], [], [], 'g', [], $S]",
       "invalid type: null, expected struct AirSignature"},
      {"skill with null use references", outcome<AirSkill>,
       "['s', 'S', null, $SIG, [], null, [], 'g', [], $S]",
       "invalid type: null, expected a sequence"},
      {"skill of five", outcome<AirSkill>, "['s', 'S', null, $SIG, []]",
       "invalid length 7, expected struct AirSkill with 10 elements"},
      {"skill of eleven with a bad first element", outcome<AirSkill>,
       "[1, 'S', null, $SIG, [], [], [], 'g', [], $S, 'x']",
       "invalid type: integer `1`, expected a string"},
      {"agent with null description and signature", outcome<AirAgent>,
       "['a', 'A', null, 'r', null, [], [], [], [], $S]", "ok"},
      {"agent of four", outcome<AirAgent>, "['a', 'A', null, 'r']",
       "invalid length 5, expected struct AirAgent with 10 elements"},
      {"agent of six", outcome<AirAgent>, "['a', 'A', null, 'r', null, []]",
       "invalid length 9, expected struct AirAgent with 10 elements"},
      {"agent with an array signature", outcome<AirAgent>,
       "['a', 'A', null, 'r', [[], null], [], [], [], [], $S]", "ok"},
      {"strategy with null description and signature", outcome<AirStrategy>,
       "['s', 'S', null, [], [], [], 'g', null, $S]", "ok"},
      {"strategy ending after its graph", outcome<AirStrategy>,
       "['s', 'S', null, [], [], [], 'g']",
       "invalid length 8, expected struct AirStrategy with 9 elements"},
      {"strategy with an object signature", outcome<AirStrategy>,
       "['s', 'S', null, [], [], [], 'g', {'inputs': []}, $S]", "ok"},
      {"a number in the failure paths", outcome<AirSkill>,
       "['s', 'S', null, $SIG, [], [], [], 'g', [3], $S]",
       "invalid type: integer `3`, expected a string"},
  };
  expect_read_cases(cases);
}

// In object form, keys are case-sensitive, and unknown keys are ignored even when their values
// have the wrong type. Members that are present are checked before any missing one is named. So
// {'uses': null} reports the null list, not the missing id, and a bad description is reported
// ahead of a bad uses.
TEST(CallableRecords, ObjectForm) {
  const ReadCase cases[] = {
      {"empty skill", outcome<AirSkill>, "{}", "missing field `id`"},
      {"empty agent", outcome<AirAgent>, "{}", "missing field `id`"},
      {"empty strategy", outcome<AirStrategy>, "{}", "missing field `id`"},
      {"skill without signature", outcome<AirSkill>,
       "{'id': 's', 'name': 'S', 'uses': [], 'flow_graph_ref': 'g', 'source_ref': $S}",
       "missing field `signature`"},
      {"skill with null signature", outcome<AirSkill>,
       "{'id': 's', 'name': 'S', 'signature': null, 'uses': [], 'flow_graph_ref': 'g', "
       "'source_ref': $S}",
       "invalid type: null, expected struct AirSignature"},
      {"agent without responsibility and uses", outcome<AirAgent>,
       "{'id': 'a', 'name': 'A', 'source_ref': $S}", "missing field `responsibility`"},
      {"skill with null uses only", outcome<AirSkill>, "{'uses': null}",
       "invalid type: null, expected a sequence"},
      {"strategy description before uses", outcome<AirStrategy>,
       "{'description': 5, 'uses': null}", "invalid type: integer `5`, expected a string"},
      {"required key only in another case", outcome<AirStrategy>,
       "{'Id': 's', 'name': 'S', 'uses': [], 'flow_graph_ref': 'g', 'source_ref': $S}",
       "missing field `id`"},
      {"near-miss keys beside the required ones", outcome<AirAgent>,
       "{'id': 'a', 'name': 'A', 'responsibility': 'r', 'uses': [], 'source_ref': $S, "
       "'Uses': 1, 'use': null, 'callable': 'x'}",
       "ok"},
  };
  expect_read_cases(cases);
}

// Null optional members read as absent, and leaving a list out gives the same record as writing it
// empty.
TEST(CallableRecords, Values) {
  const AirAgent agent =
      read_fixture<AirAgent>("['a', 'A', null, 'r', null, ['x'], [], [], [], $S]");
  EXPECT_FALSE(agent.description || agent.signature);
  EXPECT_EQ(agent.uses, std::vector<std::string>{"x"});
  const AirStrategy strategy = read_fixture<AirStrategy>(
      "{'id': 's', 'name': 'S', 'uses': [], 'flow_graph_ref': 'g', 'source_ref': $S, "
      "'signature': null, 'description': null}");
  EXPECT_FALSE(strategy.description || strategy.signature);
  const AirSkill without = read_fixture<AirSkill>(
      "{'id': 's', 'name': 'S', 'signature': $SIG, 'uses': [], 'flow_graph_ref': 'g', "
      "'source_ref': $S}");
  const AirSkill with_empty = read_fixture<AirSkill>(
      "{'id': 's', 'name': 'S', 'signature': $SIG, 'uses': [], 'flow_graph_ref': 'g', "
      "'source_ref': $S, 'use_refs': [], 'memory_scopes': [], 'failure_path_refs': []}");
  EXPECT_EQ(without, with_empty);
  EXPECT_TRUE(without.use_refs.empty() && without.memory_scopes.empty() &&
              without.failure_path_refs.empty());
}

// As with callables, an element error comes before the length check. A bad id in a four-element
// memory, a text event and a negative byte limit are each reported though their arrays have the
// wrong length. Too-long arrays whose elements are all valid report "expected fewer elements". A
// five- and a seven-element trigger both report 7, the position of limits, because arguments and
// payload may be left out. Null is allowed for the payload but not for the arguments or the
// payload map.
TEST(TriggerRecords, ArrayForm) {
  const ReadCase cases[] = {
      {"empty module", outcome<AirModule>, "[]",
       "invalid length 0, expected struct AirModule with 3 elements"},
      {"empty memory", outcome<AirMemory>, "[]",
       "invalid length 0, expected struct AirMemory with 3 elements"},
      {"memory of four", outcome<AirMemory>, "['m', 'M', $S, {'x': 1}]",
       "invalid length 4, expected fewer elements in array"},
      {"memory of four with a bad id", outcome<AirMemory>, "[1, 'M', $S, 'x']",
       "invalid type: integer `1`, expected a string"},
      {"trigger of seven", outcome<AirTrigger>, "['t', 'T', $EVENT, 's', 'strategy', [], null]",
       "invalid length 7, expected struct AirTrigger with 9 elements"},
      {"trigger of five", outcome<AirTrigger>, "['t', 'T', $EVENT, 's', 'strategy']",
       "invalid length 7, expected struct AirTrigger with 9 elements"},
      {"trigger with empty arguments and null payload", outcome<AirTrigger>,
       "['t', 'T', $EVENT, 's', 'strategy', [], null, $LIMITS, $S]", "ok"},
      {"trigger with null arguments", outcome<AirTrigger>,
       "['t', 'T', $EVENT, 's', 'strategy', null, null, $LIMITS, $S]",
       "invalid type: null, expected a sequence"},
      {"trigger with an array event", outcome<AirTrigger>,
       "['t', 'T', ['request', 'POST /x', $S], 's', 'strategy', [], null, $LIMITS, $S]", "ok"},
      {"trigger with a text event", outcome<AirTrigger>, "['t', 'T', 'daily']",
       "invalid type: string \"daily\", expected struct AirTriggerEvent"},
      {"trigger with a boolean payload", outcome<AirTrigger>,
       "['t', 'T', $EVENT, 's', 'strategy', [], true]",
       "invalid type: boolean `true`, expected struct AirTriggerPayloadContract"},
      {"payload contract with empty collections", outcome<AirTriggerPayloadContract>,
       "['json', [], 0, {}, $S]", "ok"},
      {"payload contract with null map", outcome<AirTriggerPayloadContract>,
       "['json', [], 0, null, $S]", "invalid type: null, expected a map"},
      {"payload contract with a number in its map", outcome<AirTriggerPayloadContract>,
       "['json', [], 0, {'a': 1}, $S]", "invalid type: integer `1`, expected a string"},
      {"payload contract of four", outcome<AirTriggerPayloadContract>, "['json', [], 0, {}]",
       "invalid length 4, expected struct AirTriggerPayloadContract with 5 elements"},
      {"negative byte limit", outcome<AirTriggerPayloadContract>, "['json', [], -1]",
       "invalid value: integer `-1`, expected u64"},
      {"fractional run limit", outcome<AirTriggerLimits>, "[1.5]",
       "invalid type: floating point `1.5`, expected u64"},
      {"limits of two", outcome<AirTriggerLimits>, "[0, 0]",
       "invalid length 2, expected struct AirTriggerLimits with 3 elements"},
  };
  expect_read_cases(cases);
}

// Present keys are checked in sorted order before missing ones are named. With event 1 and
// arguments 2, arguments is reported. Likewise target_kind comes before target_ref, content_types
// before format, and map before max_bytes. The limits cases go max_runs_per_day, then source_ref,
// then timeout_ms. Missing keys are named in array-form order, so a trigger lacking both
// target_ref and limits names target_ref. A nested record in array form reports its own length
// error unchanged.
TEST(TriggerRecords, ObjectForm) {
  const ReadCase cases[] = {
      {"empty module", outcome<AirModule>, "{}", "missing field `id`"},
      {"empty memory", outcome<AirMemory>, "{}", "missing field `id`"},
      {"empty trigger", outcome<AirTrigger>, "{}", "missing field `id`"},
      {"empty event", outcome<AirTriggerEvent>, "{}", "missing field `kind`"},
      {"empty argument", outcome<AirTriggerArgument>, "{}", "missing field `input`"},
      {"empty payload contract", outcome<AirTriggerPayloadContract>, "{}", "missing field `format`"},
      {"empty limits", outcome<AirTriggerLimits>, "{}", "missing field `max_runs_per_day`"},
      {"module with an extra key", outcome<AirModule>,
       "{'id': 'm', 'name': 'M', 'source_ref': $S, 'kind': [1, 2, 3]}", "ok"},
      {"trigger with null payload", outcome<AirTrigger>,
       "{'id': 't', 'name': 'T', 'event': $EVENT, 'target_ref': 's', 'target_kind': 'strategy', "
       "'limits': $LIMITS, 'source_ref': $S, 'payload': null}",
       "ok"},
      {"trigger with null arguments", outcome<AirTrigger>,
       "{'id': 't', 'name': 'T', 'event': $EVENT, 'target_ref': 's', 'target_kind': 'strategy', "
       "'limits': $LIMITS, 'source_ref': $S, 'arguments': null}",
       "invalid type: null, expected a sequence"},
      {"trigger without target and limits", outcome<AirTrigger>,
       "{'id': 't', 'name': 'T', 'event': $EVENT, 'target_kind': 'strategy', 'source_ref': $S}",
       "missing field `target_ref`"},
      {"trigger without limits and span", outcome<AirTrigger>,
       "{'id': 't', 'name': 'T', 'event': $EVENT, 'target_ref': 's', 'target_kind': 'strategy'}",
       "missing field `limits`"},
      {"a text event before a missing id", outcome<AirTrigger>, "{'event': 'daily'}",
       "invalid type: string \"daily\", expected struct AirTriggerEvent"},
      {"arguments before event", outcome<AirTrigger>, "{'event': 1, 'arguments': 2}",
       "invalid type: integer `2`, expected a sequence"},
      {"target kind before target", outcome<AirTrigger>, "{'target_ref': 1, 'target_kind': 2}",
       "invalid type: integer `2`, expected a string"},
      {"contract without map", outcome<AirTriggerPayloadContract>,
       "{'format': 'json', 'content_types': [], 'max_bytes': 1, 'source_ref': $S}",
       "missing field `map`"},
      {"content types before format", outcome<AirTriggerPayloadContract>,
       "{'format': 1, 'content_types': 2}", "invalid type: integer `2`, expected a sequence"},
      {"map before max bytes", outcome<AirTriggerPayloadContract>, "{'max_bytes': -1, 'map': []}",
       "invalid type: sequence, expected a map"},
      {"a map value that is a number", outcome<AirTriggerPayloadContract>,
       "{'format': 'json', 'content_types': [], 'max_bytes': 1, 'map': {'a': 2}, 'source_ref': $S}",
       "invalid type: integer `2`, expected a string"},
      {"limits without time-out", outcome<AirTriggerLimits>,
       "{'max_runs_per_day': 1, 'source_ref': $S}", "missing field `timeout_ms`"},
      {"limits read their runs before their span", outcome<AirTriggerLimits>,
       "{'max_runs_per_day': 'x', 'source_ref': 1, 'timeout_ms': -1}",
       "invalid type: string \"x\", expected u64"},
      {"limits read their span before their time-out", outcome<AirTriggerLimits>,
       "{'max_runs_per_day': 1, 'source_ref': 1, 'timeout_ms': -1}",
       "invalid type: integer `1`, expected struct SourceRef"},
      {"limits of a two-element array", outcome<AirTrigger>,
       "{'id': 't', 'name': 'T', 'event': $EVENT, 'target_ref': 's', 'target_kind': 'strategy', "
       "'limits': [1, 2], 'source_ref': $S}",
       "invalid length 2, expected struct AirTriggerLimits with 3 elements"},
  };
  expect_read_cases(cases);
}

TEST(TriggerRecords, Values) {
  // Module and memory share a shape: the same object reads to equal ids, names and spans, and the
  // extra key is ignored in both.
  const AirModule module = read_fixture<AirModule>("{'id': 'm', 'name': 'M', 'source_ref': $S, 'x': 1}");
  const AirMemory memory = read_fixture<AirMemory>("{'id': 'm', 'name': 'M', 'source_ref': $S, 'x': 1}");
  EXPECT_EQ(module.id, memory.id);
  EXPECT_EQ(module.name, memory.name);
  EXPECT_EQ(module.source_ref, memory.source_ref);

  const AirTrigger as_object = read_fixture<AirTrigger>(
      "{'id': 't', 'name': 'T', 'event': $EVENT, 'target_ref': 's', 'target_kind': 'strategy', "
      "'limits': $LIMITS, 'source_ref': $S}");
  const AirTrigger as_array =
      read_fixture<AirTrigger>("['t', 'T', $EVENT, 's', 'strategy', [], null, $LIMITS, $S]");
  // With arguments and payload left out, the object form equals the array form that writes an
  // empty list and a null payload.
  EXPECT_EQ(as_object, as_array);
  EXPECT_TRUE(as_object.arguments.empty());
  EXPECT_FALSE(as_object.payload.has_value());

  const AirTriggerPayloadContract largest = read_fixture<AirTriggerPayloadContract>(
      "{'format': 'json', 'content_types': [], 'max_bytes': 18446744073709551615, "
      "'map': {'b': '$.b', 'a': '$.a'}, 'source_ref': $S}");
  // max_bytes takes the full u64 range. The map comes back sorted by key, whatever order the
  // object gave.
  EXPECT_EQ(largest.max_bytes, 18446744073709551615u);
  EXPECT_EQ(largest.map, (std::map<std::string, std::string>{{"a", "$.a"}, {"b", "$.b"}}));
  // A zero time-out and zero runs per day are accepted.
  EXPECT_EQ(read_fixture<AirTriggerLimits>("{'max_runs_per_day': 0, 'timeout_ms': 0, 'source_ref': $S}")
                .timeout_ms,
            0u);
}

}  // namespace
}  // namespace jelvi
