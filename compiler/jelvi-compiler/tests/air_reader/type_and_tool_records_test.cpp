// Types, fields, variants, constants, functions, signatures and parameters; tools, approval
// policies, memory accesses and scopes, caller rules and use references; in both forms.

#include <gtest/gtest.h>

#include "fixtures.h"

namespace jelvi {
namespace {

using testing::expect_read_cases;
using testing::fixture;
using testing::outcome;
using testing::read_fixture;
using testing::ReadCase;

// Checks how the record reader turns array-form and object-form JSON fixtures into the Air type
// and tool records. Each TEST covers one family of records in one form. The ReadCase tables choose
// the record type through outcome<T> and give either "ok" or the one message expected from
// expect_read_cases. The Values tests read a single fixture with read_fixture and inspect the
// fields it fills. Together they fix which members may be left out, which may be null, which kinds
// each member rejects, and which error wins when a fixture breaks more than one rule.
TEST(TypeRecords, ArrayForm) {
  // A short array is reported with the index of the first missing slot the reader needs, not with
  // its real length. ['f', 'builtin:Int'] gives "invalid length 4", the fifth slot, because the
  // constraints and default slots may be missing. "function of two" reports 3 because the
  // description at index 2 may be missing but the signature may not. Extra elements give "expected
  // fewer elements in array" instead.
  const ReadCase cases[] = {
      {"variant with a name only", outcome<AirEnumVariant>, "['A']",
       "invalid length 1, expected struct AirEnumVariant with 2 elements"},
      {"variant of three", outcome<AirEnumVariant>, "['A', $S, {'anything': null}]",
       "invalid length 3, expected fewer elements in array"},
      {"signature of one", outcome<AirSignature>, "[[]]",
       "invalid length 1, expected struct AirSignature with 2 elements"},
      {"signature with null output", outcome<AirSignature>, "[[], null]", "ok"},
      {"signature with a number output", outcome<AirSignature>, "[[], 3]",
       "invalid type: integer `3`, expected a string"},
      {"signature with null inputs", outcome<AirSignature>, "[null, null]",
       "invalid type: null, expected a sequence"},
      {"type field of two", outcome<AirTypeField>, "['f', 'builtin:Int']",
       "invalid length 4, expected struct AirTypeField with 5 elements"},
      {"type field of four", outcome<AirTypeField>, "['f', 'builtin:Int', {}, null]",
       "invalid length 4, expected struct AirTypeField with 5 elements"},
      {"null constraints", outcome<AirTypeField>, "['f', 'builtin:Int', null, null, $S]",
       "invalid type: null, expected a map"},
      {"type of four", outcome<AirType>, "['t', 'T', [], []]",
       "invalid length 4, expected struct AirType with 5 elements"},
      {"null variants", outcome<AirType>, "['t', 'T', [], null, $S]",
       "invalid type: null, expected a sequence"},
      {"a bad field inside a type", outcome<AirType>, "['t', 'T', [['f', 1]], [], $S]",
       "invalid type: integer `1`, expected a string"},
      {"constant of three", outcome<AirConstant>, "['c', 'C', 'builtin:Int']",
       "invalid length 7, expected struct AirConstant with 8 elements"},
      {"constant of seven", outcome<AirConstant>, "['c', 'C', 'builtin:Int', null, null, null, null]",
       "invalid length 7, expected struct AirConstant with 8 elements"},
      {"integer literal as a number", outcome<AirConstant>,
       "['c', 'C', 'builtin:Int', null, null, 42, null, $S]",
       "invalid type: integer `42`, expected a string"},
      {"boolean literal as text", outcome<AirConstant>,
       "['c', 'C', 'builtin:Bool', null, 'true', null, null, $S]",
       "invalid type: string \"true\", expected a boolean"},
      {"function of two", outcome<AirFunction>, "['f', 'F']",
       "invalid length 3, expected struct AirFunction with 6 elements"},
      {"function with an object signature", outcome<AirFunction>,
       "['f', 'F', null, {'inputs': []}, 'graph:f', $S]", "ok"},
      {"null signature", outcome<AirFunction>, "['f', 'F', null, null, 'graph:f', $S]",
       "invalid type: null, expected struct AirSignature"},
      {"parameter of four", outcome<AirParameter>, "['p', 'builtin:Int', $S, 'x']",
       "invalid length 4, expected fewer elements in array"},
  };
  expect_read_cases(cases);
}

// Reads single fixtures and checks the decoded members, above all that only null leaves an
// optional empty.
TEST(TypeRecords, ArrayFormValues) {
  // An empty constraints object gives an empty map, and a null default gives no value.
  const AirTypeField field = read_fixture<AirTypeField>("['f', 't', {}, null, $S]");
  EXPECT_TRUE(field.constraints.empty());
  EXPECT_FALSE(field.default_value.has_value());
  // Each default is empty, zero, false or negative in some sense, so the loop shows that only a
  // top-level null counts as absent; '[null]' shows that a nested null is kept.
  for (const char* value : {"0", "false", "''", "[]", "{}", "[null]", "-3", "2.5"}) {
    const AirTypeField with_default =
        read_fixture<AirTypeField>(std::string("['f', 't', {'min': null}, ") + value + ", $S]");
    ASSERT_TRUE(with_default.default_value.has_value()) << value;
    EXPECT_EQ(*with_default.default_value, fixture(value)) << value;
    // Comparing type() as well catches a value that still passes == but came back as another kind
    // of JSON number or value.
    EXPECT_EQ(with_default.default_value->type(), fixture(value).type()) << value;
    // A null inside the constraints map stays as an entry with a null value; it is not dropped.
    EXPECT_TRUE(with_default.constraints.at("min").is_null());
  }
  // In array form the output slot must be present, but null there means no output type.
  const AirSignature signature = read_fixture<AirSignature>("[[], null]");
  EXPECT_TRUE(signature.inputs.empty());
  EXPECT_FALSE(signature.output_type.has_value());

  // The reader neither requires nor limits the literals: this fixture with none set reads, and so
  // does the next one with all four set.
  const AirConstant none = read_fixture<AirConstant>("['c', 'C', 't', null, null, null, null, $S]");
  EXPECT_FALSE(none.literal_text || none.literal_boolean || none.literal_int || none.literal_float);
  const AirConstant two =
      read_fixture<AirConstant>("['c', 'C', 't', 'hi', false, '42', '1.50', $SA]");
  EXPECT_EQ(two.literal_text, std::optional<std::string>("hi"));
  EXPECT_EQ(two.literal_boolean, std::optional<bool>(false));
  // literal_int and literal_float are read as strings, so the text keeps its spelling, such as the
  // trailing zero in "1.50".
  EXPECT_EQ(two.literal_int, std::optional<std::string>("42"));
  EXPECT_EQ(two.literal_float, std::optional<std::string>("1.50"));
}

// In object form optional keys such as output_type and variants may be left out, yet an explicit
// null for a list or map member is still rejected. Key names are case-sensitive, and these records
// ignore unknown keys whatever their value. When a present key has a bad value and a required key
// is missing, the bad value is reported. A signature may use either form inside the other, here
// and in the array cases.
TEST(TypeRecords, ObjectForm) {
  const ReadCase cases[] = {
      {"empty signature", outcome<AirSignature>, "{}", "missing field `inputs`"},
      {"signature without output key", outcome<AirSignature>, "{'inputs': []}", "ok"},
      {"signature with null inputs", outcome<AirSignature>, "{'inputs': null}",
       "invalid type: null, expected a sequence"},
      {"type without fields", outcome<AirType>, "{'id': 't', 'name': 'T', 'source_ref': $S}",
       "missing field `fields`"},
      {"type without variants", outcome<AirType>,
       "{'id': 't', 'name': 'T', 'fields': [], 'source_ref': $S}", "ok"},
      {"type with null variants", outcome<AirType>,
       "{'id': 't', 'name': 'T', 'fields': [], 'variants': null, 'source_ref': $S}",
       "invalid type: null, expected a sequence"},
      {"field with null constraints and no type", outcome<AirTypeField>,
       "{'name': 'f', 'constraints': null, 'source_ref': $S}",
       "invalid type: null, expected a map"},
      {"constant with the required keys only", outcome<AirConstant>,
       "{'id': 'c', 'name': 'C', 'type_ref': 't', 'source_ref': $S}", "ok"},
      {"boolean literal as text", outcome<AirConstant>,
       "{'id': 'c', 'name': 'C', 'type_ref': 't', 'source_ref': $S, 'literal_boolean': 'true'}",
       "invalid type: string \"true\", expected a boolean"},
      {"integer literal as a number", outcome<AirConstant>,
       "{'id': 'c', 'name': 'C', 'type_ref': 't', 'source_ref': $S, 'literal_int': 42}",
       "invalid type: integer `42`, expected a string"},
      {"function without signature and body", outcome<AirFunction>,
       "{'id': 'f', 'name': 'F', 'source_ref': $S}", "missing field `signature`"},
      {"function with a bad body and no id", outcome<AirFunction>,
       "{'name': 'F', 'body_graph_ref': 7, 'signature': $SIG, 'source_ref': $S}",
       "invalid type: integer `7`, expected a string"},
      {"function with an array signature", outcome<AirFunction>,
       "{'id': 'f', 'name': 'F', 'signature': [[], 'builtin:Int'], 'body_graph_ref': 'g', "
       "'source_ref': $S}",
       "ok"},
      {"variant key in another case", outcome<AirEnumVariant>, "{'Name': 'A', 'source_ref': $S}",
       "missing field `name`"},
      {"unknown keys of any kind", outcome<AirParameter>,
       "{'name': 'p', 'type_ref': 't', 'source_ref': $S, 'a': 1, 'b': null, 'c': {'d': []}}",
       "ok"},
  };
  expect_read_cases(cases);
}

TEST(TypeRecords, ObjectFormValues) {
  // An explicit null output_type reads the same as a missing key.
  const AirSignature null_output = read_fixture<AirSignature>("{'inputs': [], 'output_type': null}");
  EXPECT_FALSE(null_output.output_type.has_value());
  const AirSignature with_output = read_fixture<AirSignature>(
      "{'inputs': [{'name': 'p', 'type_ref': 't', 'source_ref': $S}], 'output_type': 'o'}");
  ASSERT_EQ(with_output.inputs.size(), 1u);
  EXPECT_EQ(with_output.inputs[0].name, "p");
  EXPECT_EQ(with_output.output_type, std::optional<std::string>("o"));

  // With constraints and default left out, the field gets an empty map and no default. An explicit
  // 'default': null also leaves it empty.
  const AirTypeField bare = read_fixture<AirTypeField>("{'name': 'f', 'type_ref': 't', 'source_ref': $S}");
  EXPECT_TRUE(bare.constraints.empty());
  EXPECT_FALSE(bare.default_value.has_value());
  EXPECT_FALSE(read_fixture<AirTypeField>(
                   "{'name': 'f', 'type_ref': 't', 'source_ref': $S, 'default': null}")
                   .default_value.has_value());
  // The nested signature uses array form inside an object-form function, and the description is
  // empty because its key is missing.
  const AirFunction function = read_fixture<AirFunction>(
      "{'id': 'f', 'name': 'F', 'signature': [[], 'builtin:Int'], 'body_graph_ref': 'g', "
      "'source_ref': $S}");
  EXPECT_FALSE(function.description.has_value());
  EXPECT_EQ(function.signature.output_type, std::optional<std::string>("builtin:Int"));
}

// An AirTool array has eleven slots. As "tool of four" reports 10, the slots from the approval
// policy up to the failure paths may be left out, but a null list in any of them is rejected.
// "twelve elements with a bad id" shows that elements are checked one by one before any surplus is
// counted. Errors in nested records come through unchanged. All four approval policy members take
// null, and timeout_ms is a u64: a negative number is an invalid value and a fraction an invalid
// type.
TEST(ToolRecords, ArrayForm) {
  const ReadCase cases[] = {
      {"tool with nulls and empty lists", outcome<AirTool>,
       "['t', 'T', null, $SIG, null, null, [], [], [], [], $S]", "ok"},
      {"tool of four", outcome<AirTool>, "['t', 'T', null, $SIG]",
       "invalid length 10, expected struct AirTool with 11 elements"},
      {"tool of two", outcome<AirTool>, "['t', 'T']",
       "invalid length 3, expected struct AirTool with 11 elements"},
      {"null capabilities", outcome<AirTool>, "['t', 'T', null, $SIG, null, null, null]",
       "invalid type: null, expected a sequence"},
      {"twelve elements with a bad id", outcome<AirTool>,
       "[1, 'T', null, $SIG, null, null, [], [], [], [], $S, 'x']",
       "invalid type: integer `1`, expected a string"},
      {"policy given as a number", outcome<AirTool>, "['t', 'T', null, $SIG, 5]",
       "invalid type: integer `5`, expected struct AirApprovalPolicy"},
      {"four null policy members", outcome<AirApprovalPolicy>, "[null, null, null, null]", "ok"},
      {"negative timeout", outcome<AirApprovalPolicy>, "['r', -5]",
       "invalid value: integer `-5`, expected u64"},
      {"fractional timeout", outcome<AirApprovalPolicy>, "['r', 0.5]",
       "invalid type: floating point `0.5`, expected u64"},
      {"role as a number", outcome<AirApprovalPolicy>, "[1]",
       "invalid type: integer `1`, expected a string"},
      {"memory scope of four", outcome<AirMemoryScope>, "['m', 'read', $S, 1]",
       "invalid length 4, expected fewer elements in array"},
      {"memory scope of two", outcome<AirMemoryScope>, "['m', 'read']",
       "invalid length 2, expected struct AirMemoryScope with 3 elements"},
      {"memory access of two", outcome<AirMemoryAccess>, "['m', 'read']",
       "invalid length 2, expected struct AirMemoryAccess with 3 elements"},
      {"use reference of one", outcome<AirUseRef>, "['tool:m/t']",
       "invalid length 1, expected struct AirUseRef with 2 elements"},
      {"caller with a bad span", outcome<AirCallableBy>, "['agent:m/a', 'agent', 'x']",
       "invalid type: string \"x\", expected struct SourceRef"},
      {"a bad memory access inside a tool", outcome<AirTool>,
       "['t', 'T', null, $SIG, null, null, [], [], [['m', 'read']], [], $S]",
       "invalid length 2, expected struct AirMemoryAccess with 3 elements"},
  };
  expect_read_cases(cases);
}

TEST(ToolRecords, ArrayFormValues) {
  // Null description, policy and binding slots give empty optionals, and empty lists stay empty.
  const AirTool tool = read_fixture<AirTool>("['t', 'T', null, $SIG, null, null, [], [], [], [], $S]");
  EXPECT_FALSE(tool.description || tool.approval_policy || tool.binding_ref);
  EXPECT_TRUE(tool.required_capabilities.empty() && tool.required_secrets.empty() &&
              tool.memory_accesses.empty() && tool.failure_path_refs.empty());
  // The policy slot holds ['lead'], a one-element array, so only role is set and timeout_ms stays
  // absent.
  const AirTool with_policy =
      read_fixture<AirTool>("['t', 'T', 'd', $SIG, ['lead'], 'b', ['c'], ['s'], [], ['f'], $S]");
  ASSERT_TRUE(with_policy.approval_policy.has_value());
  EXPECT_EQ(with_policy.approval_policy->role, std::optional<std::string>("lead"));
  EXPECT_FALSE(with_policy.approval_policy->timeout_ms.has_value());

  // A policy array may be shorter than four. [] equals a default-constructed policy, and ['r']
  // fills only role.
  EXPECT_EQ(read_fixture<AirApprovalPolicy>("[]"), AirApprovalPolicy{});
  EXPECT_EQ(read_fixture<AirApprovalPolicy>("['r']"), AirApprovalPolicy{.role = "r"});
  // A timeout of 0 is read as a present zero, not as absent; this reader puts no range on it.
  EXPECT_EQ(read_fixture<AirApprovalPolicy>("[null, 0]").timeout_ms,
            std::optional<std::uint64_t>(0));
}

// AirApprovalPolicy rejects unknown keys, including one that differs only in case and a 'context'
// key, and its message lists all four accepted names. AirTool and AirCallableBy ignore unknown
// keys even when the values are malformed. Among missing keys, name is reported before source_ref.
// A bad nested policy value is reported before the missing id.
TEST(ToolRecords, ObjectForm) {
  const ReadCase cases[] = {
      {"approval policy key in another case", outcome<AirApprovalPolicy>, "{'Role': 'r'}",
       "unknown field `Role`, expected one of `role`, `timeout_ms`, `distinct_from`, "
       "`exclude_signers`"},
      {"approval policy with context", outcome<AirApprovalPolicy>, "{'context': []}",
       "unknown field `context`, expected one of `role`, `timeout_ms`, `distinct_from`, "
       "`exclude_signers`"},
      {"negative timeout", outcome<AirApprovalPolicy>, "{'timeout_ms': -1}",
       "invalid value: integer `-1`, expected u64"},
      {"tool without name and span", outcome<AirTool>, "{'id': 't', 'signature': $SIG}",
       "missing field `name`"},
      {"tool without span", outcome<AirTool>, "{'id': 't', 'name': 'T', 'signature': $SIG}",
       "missing field `source_ref`"},
      {"null secrets", outcome<AirTool>,
       "{'id': 't', 'name': 'T', 'signature': $SIG, 'source_ref': $S, 'required_secrets': null}",
       "invalid type: null, expected a sequence"},
      {"unknown key with a malformed value", outcome<AirTool>,
       "{'id': 't', 'name': 'T', 'signature': $SIG, 'source_ref': $S, 'Signature': 5}", "ok"},
      {"a bad policy before a missing id", outcome<AirTool>,
       "{'name': 'T', 'approval_policy': {'role': 1}, 'signature': $SIG, 'source_ref': $S}",
       "invalid type: integer `1`, expected a string"},
      {"memory scope without its reference", outcome<AirMemoryScope>,
       "{'access': 'read', 'source_ref': $S}", "missing field `memory_ref`"},
      {"use reference with a span only", outcome<AirUseRef>, "{'source_ref': $S}",
       "missing field `target_ref`"},
      {"caller with an unknown key", outcome<AirCallableBy>,
       "{'caller_ref': 'a', 'caller_kind': 'agent', 'source_ref': $S, 'Caller_ref': 1}", "ok"},
  };
  expect_read_cases(cases);
}

TEST(ToolRecords, ObjectFormValues) {
  // An empty object and an object with all four members null both equal the default policy.
  EXPECT_EQ(read_fixture<AirApprovalPolicy>("{}"), AirApprovalPolicy{});
  EXPECT_EQ(read_fixture<AirApprovalPolicy>(
                "{'role': null, 'timeout_ms': null, 'distinct_from': null, 'exclude_signers': null}"),
            AirApprovalPolicy{});
  EXPECT_EQ(read_fixture<AirApprovalPolicy>("{'timeout_ms': 0}").timeout_ms,
            std::optional<std::uint64_t>(0));
  // The object is left unclosed so each check can add one key and the closing brace.
  const std::string tool = "{'id': 't', 'name': 'T', 'signature': $SIG, 'source_ref': $S";
  // Both an empty object and an empty array give a present default policy, while null gives no
  // policy, so a present policy is told apart from an empty one.
  for (const char* policy : {"{}", "[]"}) {
    const AirTool present = read_fixture<AirTool>(tool + ", 'approval_policy': " + policy + "}");
    EXPECT_EQ(present.approval_policy, std::optional<AirApprovalPolicy>(AirApprovalPolicy{}))
        << policy;
  }
  EXPECT_FALSE(read_fixture<AirTool>(tool + ", 'approval_policy': null}").approval_policy);
  // With every optional key left out, the optionals are empty and the lists are empty, as in the
  // array form with nulls and [].
  const AirTool bare = read_fixture<AirTool>(tool + "}");
  EXPECT_FALSE(bare.approval_policy || bare.description || bare.binding_ref);
  EXPECT_TRUE(bare.required_capabilities.empty() && bare.required_secrets.empty() &&
              bare.memory_accesses.empty() && bare.failure_path_refs.empty());
  // access is kept as free text: 'anything' is accepted as it stands.
  EXPECT_EQ(read_fixture<AirMemoryScope>("{'memory_ref': 'm', 'access': 'anything', 'source_ref': $S}")
                .access,
            "anything");
}

}  // namespace
}  // namespace jelvi
