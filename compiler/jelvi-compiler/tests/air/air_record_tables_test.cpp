// Guards the per-record tables independently of the writers: each table must list exactly the
// struct's members in declaration order, under the keys and omission rules of the format.

#include "air/air_record_tables.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

namespace jelvi {
namespace {

// The format's member lists. Suffixes give the omission rule: "?" left out when absent, "*" left
// out when empty, "~" null when absent; no suffix: always written.
template <class R>
std::string expected_members();

// Defines the explicit specialization of expected_members for one record, so each record's list
// reads as one line of format text.
#define JELVI_EXPECT_MEMBERS(Record, members) \
  template <>                                 \
  std::string expected_members<Record>() {    \
    return members;                           \
  }

JELVI_EXPECT_MEMBERS(SourceSpan,
                     "source_id start_byte end_byte start_line start_column end_line end_column")
JELVI_EXPECT_MEMBERS(AirDocument,
                     "air_schema_version air_capability_profile air_json_profile required_features* "
                     "module imports* budgets? definitions execution_graphs trace_points")
JELVI_EXPECT_MEMBERS(AirModule, "id name source_ref")
JELVI_EXPECT_MEMBERS(AirImport, "kind name from_module target_ref source_ref")
JELVI_EXPECT_MEMBERS(AirBudgets, "run")
JELVI_EXPECT_MEMBERS(AirRunLimit, "value source_ref")
JELVI_EXPECT_MEMBERS(AirDefinitions,
                     "types memories* constants* functions tools skills agents strategies triggers*")
JELVI_EXPECT_MEMBERS(AirType, "id name fields variants* source_ref")
JELVI_EXPECT_MEMBERS(AirTypeField, "name type_ref constraints* default? source_ref")
JELVI_EXPECT_MEMBERS(AirEnumVariant, "name source_ref")
JELVI_EXPECT_MEMBERS(AirMemory, "id name source_ref")
JELVI_EXPECT_MEMBERS(AirConstant,
                     "id name type_ref literal_text? literal_boolean? literal_int? literal_float? "
                     "source_ref")
JELVI_EXPECT_MEMBERS(AirFunction, "id name description? signature body_graph_ref source_ref")
JELVI_EXPECT_MEMBERS(AirSignature, "inputs output_type~")
JELVI_EXPECT_MEMBERS(AirParameter, "name type_ref source_ref")
JELVI_EXPECT_MEMBERS(AirTool,
                     "id name description? signature approval_policy? binding_ref? "
                     "required_capabilities* required_secrets* memory_accesses* failure_path_refs* "
                     "source_ref")
JELVI_EXPECT_MEMBERS(AirApprovalPolicy, "role? timeout_ms? distinct_from? exclude_signers?")
JELVI_EXPECT_MEMBERS(AirMemoryAccess, "memory_ref access source_ref")
JELVI_EXPECT_MEMBERS(AirSkill,
                     "id name description? signature uses use_refs* memory_scopes* flow_graph_ref "
                     "failure_path_refs* source_ref")
JELVI_EXPECT_MEMBERS(AirAgent,
                     "id name description? responsibility signature? uses use_refs* callable_by* "
                     "memory_scopes* source_ref")
JELVI_EXPECT_MEMBERS(AirCallableBy, "caller_ref caller_kind source_ref")
JELVI_EXPECT_MEMBERS(AirMemoryScope, "memory_ref access source_ref")
JELVI_EXPECT_MEMBERS(AirUseRef, "target_ref source_ref")
JELVI_EXPECT_MEMBERS(AirStrategy,
                     "id name description? uses use_refs* memory_scopes* flow_graph_ref signature? "
                     "source_ref")
JELVI_EXPECT_MEMBERS(AirTrigger,
                     "id name event target_ref target_kind arguments* payload? limits source_ref")
JELVI_EXPECT_MEMBERS(AirTriggerEvent, "kind value source_ref")
JELVI_EXPECT_MEMBERS(AirTriggerArgument, "input value_ref source_ref")
JELVI_EXPECT_MEMBERS(AirTriggerPayloadContract, "format content_types max_bytes map source_ref")
JELVI_EXPECT_MEMBERS(AirTriggerLimits, "max_runs_per_day timeout_ms source_ref")
JELVI_EXPECT_MEMBERS(AirFlowGraph,
                     "id owner_ref entry_node_id nodes edges expressions* failure_paths* "
                     "failure_path_refs* source_ref")
JELVI_EXPECT_MEMBERS(AirFlowNode,
                     "id kind approval_ref? approval_mode? approval_policy? context_refs* "
                     "interaction_ref? interaction_mode? target_ref? arguments* result_binding? "
                     "condition_ref? collection_ref? item_binding? max_concurrency? max_items? "
                     "trace_point_refs* source_ref")
JELVI_EXPECT_MEMBERS(AirFlowEdge, "from_node_id to_node_id role source_ref?")
JELVI_EXPECT_MEMBERS(AirExpression,
                     "id kind value_ref? literal_text? literal_boolean? literal_int? literal_float? "
                     "operator? operands* field_name? record_fields* type_ref? source_ref")
JELVI_EXPECT_MEMBERS(AirRecordField, "name value_ref")
JELVI_EXPECT_MEMBERS(AirFailurePath,
                     "id scope_ref trigger_node_id mode failure_family target_node_id source_ref")
JELVI_EXPECT_MEMBERS(AirTracePoint, "id owner_ref anchor_kind node_id? source_ref?")

#undef JELVI_EXPECT_MEMBERS

using AllRecords =
    std::tuple<SourceSpan, AirDocument, AirModule, AirImport, AirBudgets, AirRunLimit, AirDefinitions,
               AirType, AirTypeField, AirEnumVariant, AirMemory, AirConstant, AirFunction,
               AirSignature, AirParameter, AirTool, AirApprovalPolicy, AirMemoryAccess, AirSkill,
               AirAgent, AirCallableBy, AirMemoryScope, AirUseRef, AirStrategy, AirTrigger,
               AirTriggerEvent, AirTriggerArgument, AirTriggerPayloadContract, AirTriggerLimits,
               AirFlowGraph, AirFlowNode, AirFlowEdge, AirExpression, AirRecordField, AirFailurePath,
               AirTracePoint>;

// Keeps the tuple and its count in step: adding a record to the tuple without updating this number
// stops compilation.
static_assert(std::tuple_size_v<AllRecords> == 36, "the 35 AIR records and SourceSpan");

// Calls visit(std::type_identity<R>{}) for every record type R: tags, not record values, so no
// record is built or copied for the walk.
template <class Visit>
void for_each_record(Visit&& visit) {
  // A templated lambda takes the tuple's type list apart, and the comma fold then calls visit once
  // per record, left to right, in tuple order.
  [&]<class... Records>(std::type_identity<std::tuple<Records...>>) {
    (visit(std::type_identity<Records>{}), ...);
  }(std::type_identity<AllRecords>{});
}

template <class R>
std::string table_members() {
  // Builds the same notation as expected_members: keys joined by single spaces, each followed by
  // its omission suffix. For AirFlowEdge this gives "from_node_id to_node_id role source_ref?".
  std::string text;
  for_each_air_field<R>([&](const auto& row) {
    // The space goes before every key but the first, so the text has no leading or trailing blank
    // that would break the comparison.
    if (!text.empty()) text += ' ';
    text += row.key;
    // Always adds no suffix, matching the format lists, where an unmarked key is always written.
    switch (row.omission) {
      case AirOmission::Always: break;
      case AirOmission::LeftOutWhenEmpty: text += '*'; break;
      case AirOmission::LeftOutWhenAbsent: text += '?'; break;
      case AirOmission::NullWhenAbsent: text += '~'; break;
    }
  });
  return text;
}

// Turns members of different types into untyped addresses in argument order, so one vector can
// hold a whole record and be compared.
template <class... Members>
std::vector<const void*> addresses_of(const Members&... members) {
  return {static_cast<const void*>(&members)...};
}

// The members of `record` in declaration order, by structured binding: binding with the table's
// member count fails to compile unless the struct has exactly that many members.
template <class R>
std::vector<const void*> declared_member_addresses(const R& r) {
  // The count comes from the table, so the binding chosen below checks the table's size against
  // the struct's actual member count.
  constexpr std::size_t n = air_field_count<R>;
#define JELVI_BIND(N, ...)                 \
  if constexpr (n == N) {                  \
    const auto& [__VA_ARGS__] = r;         \
    return addresses_of(__VA_ARGS__);      \
  } else
  // The binding names skip n and r, which already name the count and the record here. Each
  // expansion ends in else, chaining the cases into one if constexpr ladder.
  JELVI_BIND(1, a)
  JELVI_BIND(2, a, b)
  JELVI_BIND(3, a, b, c)
  JELVI_BIND(4, a, b, c, d)
  JELVI_BIND(5, a, b, c, d, e)
  JELVI_BIND(6, a, b, c, d, e, f)
  JELVI_BIND(7, a, b, c, d, e, f, g)
  JELVI_BIND(8, a, b, c, d, e, f, g, h)
  JELVI_BIND(9, a, b, c, d, e, f, g, h, i)
  JELVI_BIND(10, a, b, c, d, e, f, g, h, i, j)
  JELVI_BIND(11, a, b, c, d, e, f, g, h, i, j, k)
  JELVI_BIND(12, a, b, c, d, e, f, g, h, i, j, k, l)
  JELVI_BIND(13, a, b, c, d, e, f, g, h, i, j, k, l, m)
  JELVI_BIND(18, a, b, c, d, e, f, g, h, i, j, k, l, m, o, p, q, s, t) {
    // Counts with no JELVI_BIND line, such as 14 to 17 or anything above 18, land here and stop
    // compilation with a message naming this function. The 18 line exists for AirFlowNode, whose
    // list has 18 keys.
    static_assert(n == 0, "extend declared_member_addresses to this member count");
  }
#undef JELVI_BIND
}

TEST(AirRecordTables, KeysAndOmissionRulesMatchTheFormat) {
  for_each_record([](auto tag) {
    using R = typename decltype(tag)::type;
    // Both sides use the suffix notation, so a wrong key, a wrong order or a wrong omission rule
    // each shows as a text difference labelled with the table's name.
    EXPECT_EQ(table_members<R>(), expected_members<R>()) << AirRecordTable<R>::name;
  });
}

TEST(AirRecordTables, EachTableListsEveryMemberInDeclarationOrder) {
  for_each_record([](auto tag) {
    using R = typename decltype(tag)::type;
    // Member values do not matter here, only their addresses, so a value-initialised record serves
    // for every type.
    const R record{};
    std::vector<const void*> from_table;
    for_each_air_field<R>(
        [&](const auto& row) { from_table.push_back(static_cast<const void*>(&row.of(record))); });
    // Equal address lists mean the table reaches every member, none twice, in the order the struct
    // declares them.
    EXPECT_EQ(from_table, declared_member_addresses(record)) << AirRecordTable<R>::name;
  });
}

TEST(AirRecordTables, PositionsCountFromZeroInTableOrder) {
  std::vector<std::size_t> positions;
  std::vector<std::string_view> keys;
  // The callback gets each row with its position and returns whether to go on. The result tells
  // whether the walk reached the end.
  bool completed = for_each_air_field_while<AirFlowEdge>([&](const auto& row, auto position) {
    positions.push_back(position);
    keys.push_back(row.key);
    return true;
  });
  EXPECT_TRUE(completed);
  EXPECT_EQ(positions, (std::vector<std::size_t>{0, 1, 2, 3}));
  EXPECT_EQ(keys, (std::vector<std::string_view>{"from_node_id", "to_node_id", "role", "source_ref"}));

  std::size_t visited = 0;
  // Stops early: position 0 returns true and position 1 returns false. So two rows are visited and
  // the walk reports that it did not complete.
  completed = for_each_air_field_while<AirFlowEdge>([&](const auto&, auto position) {
    ++visited;
    return position < 1;
  });
  EXPECT_FALSE(completed);
  EXPECT_EQ(visited, 2u);
}

TEST(AirRecordTables, RecordNamesAndUnknownKeyPolicy) {
  std::set<std::string_view> names;
  std::set<std::string_view> refusing;
  for_each_record([&](auto tag) {
    using R = typename decltype(tag)::type;
    names.insert(AirRecordTable<R>::name);
    if (AirRecordTable<R>::unknown_keys == AirUnknownKeys::Refuse) {
      refusing.insert(AirRecordTable<R>::name);
    }
  });
  // 36 distinct names for 36 records show that no two tables share a name.
  EXPECT_EQ(names.size(), 36u);
  // SourceSpan's table goes by the name SourceRef, which the number-word check below also expects.
  EXPECT_TRUE(names.count("AirMemory") && names.count("AirModule") && names.count("SourceRef") &&
              names.count("AirMemoryScope") && names.count("AirMemoryAccess"));
  // Only these three tables refuse unknown keys; the policy of every other table differs from
  // Refuse.
  EXPECT_EQ(refusing, (std::set<std::string_view>{"AirBudgets", "AirRunLimit", "AirApprovalPolicy"}));
}

TEST(AirRecordTables, NumberWordsTellSizesFromU64) {
  std::set<std::string> sizes;
  std::set<std::string> u64s;
  for_each_record([&](auto tag) {
    using R = typename decltype(tag)::type;
    for_each_air_field<R>([&](const auto& row) {
      std::string where = std::string(AirRecordTable<R>::name) + "." + std::string(row.key);
      // A field may carry neither word. Only Size and U64 are collected, each keyed as Record.key.
      if (row.number_word == AirNumberWord::Size) sizes.insert(where);
      if (row.number_word == AirNumberWord::U64) u64s.insert(where);
    });
  });
  // Size belongs to exactly the six position fields of SourceRef, and U64 to the seven listed
  // limits and time-outs. Because whole sets are compared, no other field may carry either word.
  EXPECT_EQ(sizes, (std::set<std::string>{"SourceRef.start_byte", "SourceRef.end_byte",
                                          "SourceRef.start_line", "SourceRef.start_column",
                                          "SourceRef.end_line", "SourceRef.end_column"}));
  EXPECT_EQ(u64s, (std::set<std::string>{
                      "AirRunLimit.value", "AirApprovalPolicy.timeout_ms",
                      "AirTriggerPayloadContract.max_bytes", "AirTriggerLimits.max_runs_per_day",
                      "AirTriggerLimits.timeout_ms", "AirFlowNode.max_concurrency",
                      "AirFlowNode.max_items"}));
}

}  // namespace
}  // namespace jelvi
