/*
 * Builds one AirDocument that fills optional members and uses every value of several enumerations,
 * by looping up to air_enum_count over node kinds, edge roles, expression kinds, failure families
 * and trace anchor kinds. full_graph builds the single execution graph, and full_definitions
 * builds one type, memory, constant, function, tool, skill, agent, strategy and trigger.
 * full_document joins them with a module, an import, budgets and trace points. Graph ids come from
 * graph_id and kGraph, and each record gets its own span from fixture_span with a distinct index,
 * so a wrong value in the output points back to one record. Records refer to each other by these
 * ids, for example the skill's flow graph, the tool that nodes target and the trigger's target
 * strategy.
 */
#include "full_document.h"

#include <string>

namespace jelvi::testing {

namespace {

// The graph's id. It is also the owner of the trace points, the scope of every failure path and
// the skill's flow_graph_ref, and it is embedded in each id that graph_id makes.
const std::string kGraph = "graph:skill:app/notify";

// Joins prefix, graph id and counter with colons: graph_id("node", 1) gives
// "node:graph:skill:app/notify:1". The loops pass i + 1, so counters start at 1.
std::string graph_id(const char* prefix, std::size_t counter) {
  return std::string(prefix) + ":" + kGraph + ":" + std::to_string(counter);
}

// Builds one Text input named input<i> whose span has the same index; passing nullopt gives a
// signature with no output type. signature(31) yields input31, the name that the trigger argument
// and the payload map use for the strategy's input.
AirSignature signature(std::size_t i, std::optional<std::string> output) {
  return AirSignature{
      .inputs = {AirParameter{.name = "input" + std::to_string(i),
                              .type_ref = "builtin:Text",
                              .source_ref = fixture_span(i)}},
      .output_type = std::move(output)};
}

// The role and the time-out carry the index (3600000 + i), so policies built for different indices
// compare unequal.
AirApprovalPolicy approval_policy(std::size_t i) {
  return AirApprovalPolicy{.role = "manager" + std::to_string(i),
                           .timeout_ms = 3600000 + i,
                           .distinct_from = "requester",
                           .exclude_signers = "bots"};
}

AirUseRef use_ref(const char* target, std::size_t i) {
  return AirUseRef{.target_ref = target, .source_ref = fixture_span(i)};
}

AirMemoryScope memory_scope(const char* access, std::size_t i) {
  return AirMemoryScope{
      .memory_ref = "memory:app/notes", .access = access, .source_ref = fixture_span(i)};
}

// The entry node is graph_id("node", 1), the id given to the node built at i = 0. The graph's own
// span uses index 37.
AirFlowGraph full_graph() {
  AirFlowGraph graph{.id = kGraph,
                     .owner_ref = "skill:app/notify",
                     .entry_node_id = graph_id("node", 1),
                     .source_ref = fixture_span(37)};
  // Builds one node per flow node kind, setting every field whatever the kind. i % 2 alternates
  // the approval and interaction modes between their first two values, and node spans start at
  // 100, away from the definitions' indices below 40.
  for (std::size_t i = 0; i < air_enum_count<AirFlowNodeKind>; ++i) {
    graph.nodes.push_back(AirFlowNode{
        .id = graph_id("node", i + 1),
        .kind = static_cast<AirFlowNodeKind>(i),
        .approval_ref = graph_id("approval", i + 1),
        .approval_mode = static_cast<AirHumanApprovalMode>(i % 2),
        .approval_policy = approval_policy(i),
        .context_refs = {"value:context" + std::to_string(i)},
        .interaction_ref = graph_id("interaction", i + 1),
        .interaction_mode = static_cast<AirUserInteractionMode>(i % 2),
        .target_ref = "tool:app/send",
        .arguments = {"value:arg" + std::to_string(i), "literal:int:3"},
        .result_binding = "result" + std::to_string(i),
        .condition_ref = "expr:" + graph_id("expression", i + 1),
        .collection_ref = "value:items",
        .item_binding = "item",
        .max_concurrency = 4,
        .max_items = 100 + i,
        .trace_point_refs = {graph_id("trace", i + 1)},
        .source_ref = fixture_span(100 + i)});
  }
  // Builds one edge per edge role, each linking node i+1 to node i+2, so the roles run along
  // consecutive node ids. Edge spans start at 200.
  for (std::size_t i = 0; i < air_enum_count<AirFlowEdgeRole>; ++i) {
    graph.edges.push_back(AirFlowEdge{.from_node_id = graph_id("node", i + 1),
                                      .to_node_id = graph_id("node", i + 2),
                                      .role = static_cast<AirFlowEdgeRole>(i),
                                      .source_ref = fixture_span(200 + i)});
  }
  // Builds one expression per expression kind. The operator index wraps with modulo, so operators
  // repeat when there are fewer of them than kinds, and literal_boolean is true at even i. The
  // first operand names the expression id with counter i, one below the expression's own counter.
  for (std::size_t i = 0; i < air_enum_count<AirExpressionKind>; ++i) {
    graph.expressions.push_back(AirExpression{
        .id = graph_id("expression", i + 1),
        .kind = static_cast<AirExpressionKind>(i),
        .value_ref = "value:v" + std::to_string(i),
        .literal_text = "text " + std::to_string(i),
        .literal_boolean = i % 2 == 0,
        .literal_int = std::to_string(i),
        .literal_float = std::to_string(i) + ".5",
        .operator_ = static_cast<AirExpressionOperator>(i % air_enum_count<AirExpressionOperator>),
        .operands = {"expr:" + graph_id("expression", i), "symbol:total"},
        .field_name = "field" + std::to_string(i),
        .record_fields = {AirRecordField{.name = "total",
                                         .value_ref = "value:v" + std::to_string(i)}},
        .type_ref = "builtin:Int",
        .source_ref = fixture_span(300 + i)});
  }
  // Builds one failure path per failure family, each triggered at node 2 and leading to node 14,
  // with modes alternating. Each id is also pushed onto failure_path_refs in the same order, and
  // the tool and skill below refer to these ids.
  for (std::size_t i = 0; i < air_enum_count<AirFailureFamily>; ++i) {
    graph.failure_paths.push_back(AirFailurePath{.id = graph_id("failure", i + 1),
                                                 .scope_ref = kGraph,
                                                 .trigger_node_id = graph_id("node", 2),
                                                 .mode = static_cast<AirFailureMode>(i % 2),
                                                 .failure_family = static_cast<AirFailureFamily>(i),
                                                 .target_node_id = graph_id("node", 14),
                                                 .source_ref = fixture_span(400 + i)});
    graph.failure_path_refs.push_back(graph_id("failure", i + 1));
  }
  return graph;
}

AirDefinitions full_definitions() {
  AirDefinitions definitions;
  // Order's fields cover several constraint and default kinds: a large float, a negative signed
  // integer, strings and unsigned integers as constraints, and a float, null, an empty array and
  // an object as defaults. The type also carries two enum variants.
  definitions.types.push_back(AirType{
      .id = "type:app/Order",
      .name = "Order",
      .fields = {AirTypeField{.name = "total",
                              .type_ref = "builtin:Float",
                              .constraints = {{"max", JsonValue(1e16)},
                                              {"min", JsonValue(std::int64_t{-3})}},
                              .default_value = JsonValue(2.5),
                              .source_ref = fixture_span(5)},
                 AirTypeField{.name = "email",
                              .type_ref = "optional:builtin:Text",
                              .constraints = {{"format", JsonValue("email")},
                                              {"max_length", JsonValue(std::uint64_t{200})}},
                              .default_value = JsonValue(nullptr),
                              .source_ref = fixture_span(6)},
                 AirTypeField{.name = "tags",
                              .type_ref = "list:builtin:Text",
                              .constraints = {{"min_length", JsonValue(std::uint64_t{0})}},
                              .default_value = JsonValue::array(),
                              .source_ref = fixture_span(7)},
                 AirTypeField{.name = "due",
                              .type_ref = "optional:builtin:Date",
                              .constraints = {{"format", JsonValue("date")}},
                              .default_value = JsonValue::object({{"present", false}}),
                              .source_ref = fixture_span(8)}},
      .variants = {AirEnumVariant{.name = "Open", .source_ref = fixture_span(9)},
                   AirEnumVariant{.name = "Closed", .source_ref = fixture_span(10)}},
      .source_ref = fixture_span(11)});
  definitions.memories.push_back(
      AirMemory{.id = "memory:app/notes", .name = "notes", .source_ref = fixture_span(12)});
  // The literal text holds quotes, a backslash, a tab, a newline, a control byte and non-ASCII
  // bytes, so a writer has to escape or pass each one through. Every other literal member is set
  // beside it.
  definitions.constants.push_back(
      AirConstant{.id = "constant:app/greeting",
                  .name = "greeting",
                  .type_ref = "builtin:Text",
                  .literal_text = "say \"hi\" \\ then\ttab\nline\x01 caf\xC3\xA9 \xE3\x80\x80/",
                  .literal_boolean = false,
                  .literal_int = "-42",
                  .literal_float = "1.5e-7",
                  .source_ref = fixture_span(13)});
  // The description is set to an empty string, so it is present but empty rather than absent.
  definitions.functions.push_back(AirFunction{.id = "function:app/total",
                                              .name = "total",
                                              .description = "",
                                              .signature = signature(14, "builtin:Float"),
                                              .body_graph_ref = "graph:function:app/total",
                                              .source_ref = fixture_span(15)});
  // signature(16, nullopt) gives the tool no output type. Its single failure path ref is the
  // graph's first failure path.
  definitions.tools.push_back(
      AirTool{.id = "tool:app/send",
              .name = "send",
              .description = "Sends mail",
              .signature = signature(16, std::nullopt),
              .approval_policy = approval_policy(17),
              .binding_ref = "binding:send",
              .required_capabilities = {"network.http", "memory.read"},
              .required_secrets = {"SMTP_PASSWORD"},
              .memory_accesses = {AirMemoryAccess{.memory_ref = "memory:app/notes",
                                                  .access = "read",
                                                  .source_ref = fixture_span(18)}},
              .failure_path_refs = {graph_id("failure", 1)},
              .source_ref = fixture_span(19)});
  // flow_graph_ref is kGraph, matching the graph's owner_ref "skill:app/notify". The skill's
  // use_ref points at the same tool the graph's nodes target.
  definitions.skills.push_back(
      AirSkill{.id = "skill:app/notify",
               .name = "notify",
               .description = "Notifies",
               .signature = signature(20, "builtin:Text"),
               .uses = {"tool:app/send"},
               .use_refs = {use_ref("tool:app/send", 21)},
               .memory_scopes = {memory_scope("write", 22)},
               .flow_graph_ref = kGraph,
               .failure_path_refs = {graph_id("failure", 1), graph_id("failure", 2)},
               .source_ref = fixture_span(23)});
  // The agent uses both the skill and the tool but has a use_ref only for the skill. Its
  // callable_by names the strategy defined next.
  definitions.agents.push_back(
      AirAgent{.id = "agent:app/helper",
               .name = "helper",
               .description = "Helps",
               .responsibility = "answers questions",
               .signature = signature(24, "builtin:Text"),
               .uses = {"skill:app/notify", "tool:app/send"},
               .use_refs = {use_ref("skill:app/notify", 25)},
               .callable_by = {AirCallableBy{.caller_ref = "strategy:app/main",
                                             .caller_kind = "strategy",
                                             .source_ref = fixture_span(26)}},
               .memory_scopes = {memory_scope("read", 27)},
               .source_ref = fixture_span(28)});
  definitions.strategies.push_back(AirStrategy{.id = "strategy:app/main",
                                               .name = "main",
                                               .description = "Main flow",
                                               .uses = {"agent:app/helper"},
                                               .use_refs = {use_ref("agent:app/helper", 29)},
                                               .memory_scopes = {memory_scope("read", 30)},
                                               .flow_graph_ref = "graph:strategy:app/main",
                                               .signature = signature(31, std::nullopt),
                                               .source_ref = fixture_span(32)});
  // The trigger targets the strategy, and its one argument fills input31, the strategy's only
  // input. The payload map routes that input plus an extra key. The payload's source_ref comes
  // from generated_source_ref(), the only source ref here not made by fixture_span.
  definitions.triggers.push_back(AirTrigger{
      .id = "trigger:app/on_order",
      .name = "on_order",
      .event = AirTriggerEvent{.kind = "request",
                               .value = "POST /orders",
                               .source_ref = fixture_span(33)},
      .target_ref = "strategy:app/main",
      .target_kind = "strategy",
      .arguments = {AirTriggerArgument{.input = "input31",
                                       .value_ref = "payload:order.note",
                                       .source_ref = fixture_span(34)}},
      .payload = AirTriggerPayloadContract{.format = "json",
                                           .content_types = {"application/json"},
                                           .max_bytes = 65536,
                                           .map = {{"input31", "$.order.note"}, {"extra", "$.extra"}},
                                           .source_ref = generated_source_ref()},
      .limits = AirTriggerLimits{.max_runs_per_day = 100,
                                 .timeout_ms = 30000,
                                 .source_ref = fixture_span(35)},
      .source_ref = fixture_span(36)});
  return definitions;
}

}  // namespace

SourceRef fixture_span(std::size_t i) {
  return SourceSpan{.source_id = "src/app.jv",
                   .start_byte = 10 * i,
                   .end_byte = 10 * i + 4,
                   .start_line = i,
                   .start_column = 2,
                   .end_line = i + 1,
                   .end_column = 6};
}

AirDocument full_document() {
  AirDocument document;
  document.required_features = {"tool_operation_approval"};
  document.module = AirModule{.id = "module:app", .name = "app", .source_ref = fixture_span(1)};
  document.imports = {AirImport{.kind = "define",
                                .name = "limit",
                                .from_module = "lib.config",
                                .target_ref = "constant:lib.config/limit",
                                .source_ref = fixture_span(2)}};
  // Sets two run limits keyed by name, each with its own span; the indices are listed as 4 then 3.
  document.budgets = AirBudgets{
      .run = {{"max_steps", AirRunLimit{.value = 9007199254740991, .source_ref = fixture_span(4)}},
              {"max_run_ms", AirRunLimit{.value = 60000, .source_ref = fixture_span(3)}}}};
  document.definitions = full_definitions();
  document.execution_graphs = {full_graph()};
  // Builds one trace point per anchor kind, each owned by the graph and attached to node i+1.
  // Their spans start at 500.
  for (std::size_t i = 0; i < air_enum_count<AirTraceAnchorKind>; ++i) {
    document.trace_points.push_back(AirTracePoint{.id = graph_id("trace", i + 1),
                                                  .owner_ref = kGraph,
                                                  .anchor_kind = static_cast<AirTraceAnchorKind>(i),
                                                  .node_id = graph_id("node", i + 1),
                                                  .source_ref = fixture_span(500 + i)});
  }
  return document;
}

}  // namespace jelvi::testing
