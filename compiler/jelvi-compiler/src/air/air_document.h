#pragma once

// The AIR records. Each is a plain aggregate whose members stand in declaration order, which is
// part of the format: the text writer emits members in this order and the array form of the reader
// expects them in it. Keys, omission rules and the other per-member facts live in one table per
// record (air/air_record_tables.h); keep both in step.
//
// Optional texts and records are BoxedOptional: a pointer wide when absent and about as large as
// std::optional when present. Those that nearly every record holds (a signature's output type, an
// expression's type, an edge's span) stay std::optional, which saves an allocation each, and so do
// small values and the members of records that are rare. Both read, write and compare alike.
//
// The ids that other records repeat (a node's, a trace point's, a graph's) are SharedText: an edge,
// a trace point or a node that names one holds the same counted copy rather than a string of its
// own, and writes and reads as a plain text.
//
// Two members are renamed because their JSON keys are C++ keywords:
// AirTypeField::default_value ("default") and AirExpression::operator_ ("operator").

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "air/air_enums.h"
#include "air/boxed_optional.h"
#include "source/shared_text.h"
#include "source/source_ref.h"
#include "json/json_value.h"

namespace jelvi {

inline constexpr std::string_view kAirSchemaVersion = "jelvi-air-v1";
inline constexpr std::string_view kAirCapabilityProfile = "jelvi-air-capabilities-v1";
inline constexpr std::string_view kAirJsonProfile = "jelvi-air-json-canonical-v1";

#define JELVI_AIR_RECORD_EQUALITY(Record) \
  friend bool operator==(const Record&, const Record&) = default;

struct AirModule {
  std::string id{};  // "module:" followed by the module name
  std::string name{};
  SourceRef source_ref{};
  JELVI_AIR_RECORD_EQUALITY(AirModule)
};

struct AirImport {
  std::string kind{};  // the kind word as written
  std::string name{};
  std::string from_module{};
  std::string target_ref{};
  SourceRef source_ref{};
  JELVI_AIR_RECORD_EQUALITY(AirImport)
};

struct AirRunLimit {
  std::uint64_t value = 0;
  SourceRef source_ref{};
  JELVI_AIR_RECORD_EQUALITY(AirRunLimit)
};

struct AirBudgets {
  std::map<std::string, AirRunLimit> run{};  // run-limit kind name → limit
  JELVI_AIR_RECORD_EQUALITY(AirBudgets)
};

struct AirEnumVariant {
  std::string name{};
  SourceRef source_ref{};
  JELVI_AIR_RECORD_EQUALITY(AirEnumVariant)
};

struct AirTypeField {
  std::string name{};
  std::string type_ref{};
  JsonObject constraints{};                  // constraint name → value
  BoxedOptional<JsonValue> default_value{};  // key "default"; a present JSON null is written
  SourceRef source_ref{};
  JELVI_AIR_RECORD_EQUALITY(AirTypeField)
};

struct AirType {
  std::string id{};
  std::string name{};
  std::vector<AirTypeField> fields{};
  std::vector<AirEnumVariant> variants{};
  SourceRef source_ref{};
  JELVI_AIR_RECORD_EQUALITY(AirType)
};

struct AirMemory {
  std::string id{};
  std::string name{};
  SourceRef source_ref{};
  JELVI_AIR_RECORD_EQUALITY(AirMemory)
};

struct AirConstant {
  std::string id{};
  std::string name{};
  std::string type_ref{};
  BoxedOptional<std::string> literal_text{};
  std::optional<bool> literal_boolean{};
  BoxedOptional<std::string> literal_int{};
  BoxedOptional<std::string> literal_float{};
  SourceRef source_ref{};
  JELVI_AIR_RECORD_EQUALITY(AirConstant)
};

struct AirParameter {
  std::string name{};
  std::string type_ref{};
  SourceRef source_ref{};
  JELVI_AIR_RECORD_EQUALITY(AirParameter)
};

struct AirSignature {
  std::vector<AirParameter> inputs{};
  std::optional<std::string> output_type{};  // written as null when absent
  JELVI_AIR_RECORD_EQUALITY(AirSignature)
};

struct AirFunction {
  std::string id{};
  std::string name{};
  BoxedOptional<std::string> description{};
  AirSignature signature{};
  std::string body_graph_ref{};
  SourceRef source_ref{};
  JELVI_AIR_RECORD_EQUALITY(AirFunction)
};

struct AirApprovalPolicy {
  std::optional<std::string> role{};
  std::optional<std::uint64_t> timeout_ms{};
  std::optional<std::string> distinct_from{};
  std::optional<std::string> exclude_signers{};
  JELVI_AIR_RECORD_EQUALITY(AirApprovalPolicy)
};

struct AirMemoryAccess {
  std::string memory_ref{};
  std::string access{};  // "read" or "write"
  SourceRef source_ref{};
  JELVI_AIR_RECORD_EQUALITY(AirMemoryAccess)
};

struct AirMemoryScope {
  std::string memory_ref{};
  std::string access{};  // "read" or "write"
  SourceRef source_ref{};
  JELVI_AIR_RECORD_EQUALITY(AirMemoryScope)
};

struct AirTool {
  std::string id{};
  std::string name{};
  BoxedOptional<std::string> description{};
  AirSignature signature{};
  BoxedOptional<AirApprovalPolicy> approval_policy{};
  BoxedOptional<std::string> binding_ref{};
  std::vector<std::string> required_capabilities{};
  std::vector<std::string> required_secrets{};
  std::vector<AirMemoryAccess> memory_accesses{};
  std::vector<std::string> failure_path_refs{};
  SourceRef source_ref{};
  JELVI_AIR_RECORD_EQUALITY(AirTool)
};

struct AirUseRef {
  std::string target_ref{};
  SourceRef source_ref{};
  JELVI_AIR_RECORD_EQUALITY(AirUseRef)
};

struct AirSkill {
  std::string id{};
  std::string name{};
  BoxedOptional<std::string> description{};
  AirSignature signature{};
  std::vector<std::string> uses{};
  std::vector<AirUseRef> use_refs{};
  std::vector<AirMemoryScope> memory_scopes{};
  std::string flow_graph_ref{};
  std::vector<std::string> failure_path_refs{};
  SourceRef source_ref{};
  JELVI_AIR_RECORD_EQUALITY(AirSkill)
};

struct AirCallableBy {
  std::string caller_ref{};
  std::string caller_kind{};  // "strategy" or "agent"
  SourceRef source_ref{};
  JELVI_AIR_RECORD_EQUALITY(AirCallableBy)
};

struct AirAgent {
  std::string id{};
  std::string name{};
  BoxedOptional<std::string> description{};
  std::string responsibility{};
  BoxedOptional<AirSignature> signature{};
  std::vector<std::string> uses{};
  std::vector<AirUseRef> use_refs{};
  std::vector<AirCallableBy> callable_by{};
  std::vector<AirMemoryScope> memory_scopes{};
  SourceRef source_ref{};
  JELVI_AIR_RECORD_EQUALITY(AirAgent)
};

struct AirStrategy {
  std::string id{};
  std::string name{};
  BoxedOptional<std::string> description{};
  std::vector<std::string> uses{};
  std::vector<AirUseRef> use_refs{};
  std::vector<AirMemoryScope> memory_scopes{};
  std::string flow_graph_ref{};
  BoxedOptional<AirSignature> signature{};  // after flow_graph_ref
  SourceRef source_ref{};
  JELVI_AIR_RECORD_EQUALITY(AirStrategy)
};

struct AirTriggerEvent {
  std::string kind{};  // "schedule" or "request"
  std::string value{};
  SourceRef source_ref{};
  JELVI_AIR_RECORD_EQUALITY(AirTriggerEvent)
};

struct AirTriggerArgument {
  std::string input{};
  std::string value_ref{};
  SourceRef source_ref{};
  JELVI_AIR_RECORD_EQUALITY(AirTriggerArgument)
};

struct AirTriggerPayloadContract {
  std::string format{};                      // "json"
  std::vector<std::string> content_types{};  // "application/json"
  std::uint64_t max_bytes = 0;             // 65536
  std::map<std::string, std::string> map{};  // input name → payload path ("$." …)
  SourceRef source_ref{};
  JELVI_AIR_RECORD_EQUALITY(AirTriggerPayloadContract)
};

struct AirTriggerLimits {
  std::uint64_t max_runs_per_day = 0;
  std::uint64_t timeout_ms = 0;
  SourceRef source_ref{};
  JELVI_AIR_RECORD_EQUALITY(AirTriggerLimits)
};

struct AirTrigger {
  std::string id{};
  std::string name{};
  AirTriggerEvent event{};
  std::string target_ref{};
  std::string target_kind{};  // "strategy"
  std::vector<AirTriggerArgument> arguments{};
  std::optional<AirTriggerPayloadContract> payload{};
  AirTriggerLimits limits{};
  SourceRef source_ref{};
  JELVI_AIR_RECORD_EQUALITY(AirTrigger)
};

struct AirDefinitions {
  std::vector<AirType> types{};
  std::vector<AirMemory> memories{};
  std::vector<AirConstant> constants{};
  std::vector<AirFunction> functions{};
  std::vector<AirTool> tools{};
  std::vector<AirSkill> skills{};
  std::vector<AirAgent> agents{};
  std::vector<AirStrategy> strategies{};
  std::vector<AirTrigger> triggers{};
  JELVI_AIR_RECORD_EQUALITY(AirDefinitions)
};

struct AirFlowNode {
  SharedText id{};
  AirFlowNodeKind kind{};
  BoxedOptional<std::string> approval_ref{};
  std::optional<AirHumanApprovalMode> approval_mode{};
  BoxedOptional<AirApprovalPolicy> approval_policy{};
  std::vector<std::string> context_refs{};
  BoxedOptional<std::string> interaction_ref{};
  std::optional<AirUserInteractionMode> interaction_mode{};
  BoxedOptional<std::string> target_ref{};
  std::vector<std::string> arguments{};
  BoxedOptional<std::string> result_binding{};
  BoxedOptional<std::string> condition_ref{};
  BoxedOptional<std::string> collection_ref{};
  BoxedOptional<std::string> item_binding{};
  BoxedOptional<std::uint64_t> max_concurrency{};
  BoxedOptional<std::uint64_t> max_items{};
  std::vector<SharedText> trace_point_refs{};
  SourceRef source_ref{};
  JELVI_AIR_RECORD_EQUALITY(AirFlowNode)
};

struct AirFlowEdge {
  SharedText from_node_id{};
  SharedText to_node_id{};
  AirFlowEdgeRole role{};
  std::optional<SourceRef> source_ref{};
  JELVI_AIR_RECORD_EQUALITY(AirFlowEdge)
};

struct AirRecordField {
  std::string name{};
  std::string value_ref{};
  JELVI_AIR_RECORD_EQUALITY(AirRecordField)
};

struct AirExpression {
  SharedText id{};
  AirExpressionKind kind{};
  BoxedOptional<std::string> value_ref{};
  BoxedOptional<std::string> literal_text{};
  std::optional<bool> literal_boolean{};
  BoxedOptional<std::string> literal_int{};
  BoxedOptional<std::string> literal_float{};
  std::optional<AirExpressionOperator> operator_{};  // key "operator"
  std::vector<std::string> operands{};
  BoxedOptional<std::string> field_name{};
  std::vector<AirRecordField> record_fields{};
  std::optional<std::string> type_ref{};
  SourceRef source_ref{};
  JELVI_AIR_RECORD_EQUALITY(AirExpression)
};

struct AirFailurePath {
  std::string id{};
  std::string scope_ref{};
  std::string trigger_node_id{};
  AirFailureMode mode{};
  AirFailureFamily failure_family{};
  std::string target_node_id{};
  SourceRef source_ref{};
  JELVI_AIR_RECORD_EQUALITY(AirFailurePath)
};

struct AirFlowGraph {
  SharedText id{};
  std::string owner_ref{};
  SharedText entry_node_id{};  // "missing-entry" when the graph has no node
  std::vector<AirFlowNode> nodes{};
  std::vector<AirFlowEdge> edges{};
  std::vector<AirExpression> expressions{};
  std::vector<AirFailurePath> failure_paths{};
  std::vector<std::string> failure_path_refs{};
  SourceRef source_ref{};
  JELVI_AIR_RECORD_EQUALITY(AirFlowGraph)
};

struct AirTracePoint {
  SharedText id{};
  SharedText owner_ref{};
  AirTraceAnchorKind anchor_kind{};
  std::optional<SharedText> node_id{};
  BoxedOptional<SourceRef> source_ref{};
  JELVI_AIR_RECORD_EQUALITY(AirTracePoint)
};

struct AirDocument {
  std::string air_schema_version{kAirSchemaVersion};
  std::string air_capability_profile{kAirCapabilityProfile};
  std::string air_json_profile{kAirJsonProfile};
  std::vector<std::string> required_features{};
  AirModule module{};
  std::vector<AirImport> imports{};
  std::optional<AirBudgets> budgets{};
  AirDefinitions definitions{};
  std::vector<AirFlowGraph> execution_graphs{};
  std::vector<AirTracePoint> trace_points{};
  JELVI_AIR_RECORD_EQUALITY(AirDocument)
};

#undef JELVI_AIR_RECORD_EQUALITY

}  // namespace jelvi
