/*
 * Builds a document with every member filled, using a recursive filler that walks each record's
 * field table. It then widens the first execution graph and the trace points so each enumeration
 * variant appears once, and gives the first type one field per JSON kind of default. A counter
 * shared by every fill call makes texts and numbers differ from one member to the next.
 * leave_members_out then empties chosen members of such a document, and for_each_source_ref walks
 * the same field tables to reach every span.
 */
#include "populated_document.h"

#include <string>
#include <type_traits>
#include <vector>

#include "air/air_record_tables.h"
#include "read_test_support.h"

namespace jelvi::testing {

namespace {

// Fills every member: optionals present, lists of two, maps of three, distinct texts and numbers.
class Populator {
 public:
  template <class T>
  void fill(T& value) {
    using namespace air_table_detail;
    // The counter rises on every call, containers and records included, so no two leaves get the
    // same text or number; the tenth call yields "text-10" or 10'000'030.
    ++counter_;
    if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, SourceId>) {
      value = "text-" + std::to_string(counter_);
    } else if constexpr (std::is_same_v<T, bool>) {
      value = counter_ % 2 == 0;
    } else if constexpr (std::is_same_v<T, std::uint64_t>) {
      value = counter_ * 1'000'003u;
    } else if constexpr (AirEnum<T>) {
      // Cycles through the variants by the counter, wrapping at the variant count.
      value = static_cast<T>(counter_ % air_enum_count<T>);
    } else if constexpr (std::is_same_v<T, SourceRef>) {
      SourceSpan span;
      fill(span);
      value = span;
    } else if constexpr (std::is_same_v<T, JsonValue>) {
      value = JsonValue::object();
      value["n"] = counter_;
    } else if constexpr (is_optional<T>) {
      // An optional is made present first and then its value is filled.
      value.emplace();
      fill(*value);
    } else if constexpr (is_list<T>) {
      value.resize(2);
      for (auto& element : value) fill(element);
    } else if constexpr (is_text_map<T>) {
      for (const char* key : {"", "max_steps", "zeta"}) fill(value[key]);
    } else {
      // Any other type is a record: each member is reached through the field table and filled in
      // table order.
      for_each_air_field<T>([&](const auto& field) { fill(field.of(value)); });
    }
  }

 private:
  std::uint64_t counter_ = 0;
};

// Calls visit(span) for every SourceRef in the record, nested ones included.
template <class T, class Visit>
void visit_source_refs(T& value, Visit&& visit) {
  using namespace air_table_detail;
  if constexpr (std::is_same_v<T, SourceRef>) {
    visit(value);
  } else if constexpr (is_optional<T>) {
    // Absent optionals are skipped; strings, numbers and enumerations fall through every branch
    // untouched.
    if (value) visit_source_refs(*value, visit);
  } else if constexpr (is_list<T>) {
    for (auto& element : value) visit_source_refs(element, visit);
  } else if constexpr (is_text_map<T>) {
    for (auto& [key, entry] : value) visit_source_refs(entry, visit);
  } else if constexpr (AirRecord<T>) {
    for_each_air_field<T>([&](const auto& field) { visit_source_refs(field.of(value), visit); });
  }
}

// Resizes the list to one record per variant of E, fills each record anew and lets set assign the
// variant at index i, so record i carries variant i.
template <class E, class Record, class Set>
void cover_every_variant(std::vector<Record>& records, Populator& populator, Set&& set) {
  records.resize(air_enum_count<E>);
  for (std::size_t i = 0; i < records.size(); ++i) {
    populator.fill(records[i]);
    set(records[i], i);
  }
}

}  // namespace

AirDocument fully_populated_document() {
  Populator populator;
  AirDocument document;
  populator.fill(document);
  // The filler made every list two long, so front() exists here and for the tool, function and
  // type taken below.
  AirFlowGraph& graph = document.execution_graphs.front();
  cover_every_variant<AirFlowNodeKind>(graph.nodes, populator, [](AirFlowNode& node, std::size_t i) {
    node.kind = static_cast<AirFlowNodeKind>(i);
    node.approval_mode = static_cast<AirHumanApprovalMode>(i % 2);
    node.interaction_mode = static_cast<AirUserInteractionMode>(i % 2);
    // The first node holds the lowest max_items and the rest hold the largest u64, which tests
    // both ends of the range.
    node.max_items = i == 0 ? 0 : 18446744073709551615u;
  });
  cover_every_variant<AirFlowEdgeRole>(graph.edges, populator, [](AirFlowEdge& edge, std::size_t i) {
    edge.role = static_cast<AirFlowEdgeRole>(i);
  });
  cover_every_variant<AirExpressionKind>(
      graph.expressions, populator, [](AirExpression& expression, std::size_t i) {
        expression.kind = static_cast<AirExpressionKind>(i);
        expression.operator_ = static_cast<AirExpressionOperator>(i % air_enum_count<AirExpressionOperator>);
      });
  cover_every_variant<AirFailureFamily>(
      graph.failure_paths, populator, [](AirFailurePath& path, std::size_t i) {
        path.failure_family = static_cast<AirFailureFamily>(i);
        path.mode = static_cast<AirFailureMode>(i % 2);
      });
  cover_every_variant<AirTraceAnchorKind>(
      document.trace_points, populator, [](AirTracePoint& point, std::size_t i) {
        point.anchor_kind = static_cast<AirTraceAnchorKind>(i);
      });
  // A default of every JSON kind but a top-level null, nested nulls included.
  const char* defaults[] = {"true", "0", "18446744073709551615", "-7", "2.5", "-0.0", "\"\"",
                            "\"text\"", "[]", "[null, 1, [2]]", "{}", "{\"present\": false, \"x\": null}"};
  std::vector<AirTypeField>& fields = document.definitions.types.front().fields;
  // The filled fields are replaced by one field per default text, each parsed by parse_json, which
  // fails the test on text that is not JSON.
  fields.clear();
  for (const char* value : defaults) {
    AirTypeField& field = fields.emplace_back();
    populator.fill(field);
    field.default_value = parse_json(value);
  }
  return document;
}

void leave_members_out(AirDocument& document) {
  document.budgets.reset();
  document.required_features.clear();
  document.definitions.memories.clear();
  AirTool& tool = document.definitions.tools.front();
  tool.approval_policy = AirApprovalPolicy{};  // present with no member: written as {}
  tool.description.reset();
  tool.memory_accesses.clear();
  AirSignature& signature = document.definitions.functions.front().signature;
  signature.inputs.clear();
  signature.output_type.reset();
  document.definitions.types.front().fields.front().constraints.clear();
}

void for_each_source_ref(AirDocument& document, const std::function<void(SourceRef&)>& visit) {
  // Wrapping the template in a std::function keeps its instantiation in this file.
  visit_source_refs(document, visit);
}

}  // namespace jelvi::testing
