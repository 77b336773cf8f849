/*
 * Test helpers that build AirDocuments by hand, one ModuleBuilder per module, and pass copies of
 * them to project assembly. Each builder method appends a definition to its document and returns a
 * reference into the matching vector, so a test can go on editing that definition. fresh_span
 * advances the builder's line counter, so every span a builder hands out is distinct. Graph-owning
 * definitions call add_graph, which numbers nodes and expressions and adds an entry and an exit
 * trace point. assemble and diagnostic_lines turn the builders into a CompileOutcome and its
 * findings into comparable "Code: message" lines.
 */
#include "module_builder.h"

#include <stdexcept>

#include "project_air/assemble_project.h"

namespace jelvi::testing {

// Forms a definition key, for example kind "tool", module "b", name "t" gives "tool:b/t".
std::string key(const std::string &kind, const std::string &module, const std::string &name) {
  return kind + ":" + module + "/" + name;
}

ModuleBuilder::ModuleBuilder(std::string name) {
  document_.module.id = "module:" + name;
  document_.module.name = std::move(name);
  // The module's own span is the first one this builder hands out.
  document_.module.source_ref = fresh_span();
}

std::string ModuleBuilder::key(const std::string &kind, const std::string &name) const {
  return testing::key(kind, document_.module.name, name);
}

SourceRef ModuleBuilder::fresh_span() {
  const std::size_t line = next_line_++;
  return SourceSpan{.source_id = "/src/" + document_.module.name + ".jv",
                   .start_byte = line * 100,
                   .end_byte = line * 100 + 10,
                   .start_line = line,
                   .start_column = 0,
                   .end_line = line,
                   .end_column = 10};
}

AirParameter parameter(ModuleBuilder &module, const std::string &name, const std::string &type_ref) {
  return AirParameter{name, type_ref, module.fresh_span()};
}

namespace {

AirSignature signature_of(ModuleBuilder &module, const std::vector<std::pair<std::string, std::string>> &inputs,
                          std::optional<std::string> output) {
  AirSignature signature;
  for (const auto &[name, type_ref] : inputs) signature.inputs.push_back(parameter(module, name, type_ref));
  signature.output_type = std::move(output);
  return signature;
}

}  // namespace

AirType &ModuleBuilder::type(const std::string &name, const std::vector<std::pair<std::string, std::string>> &fields) {
  AirType type{.id = key("type", name), .name = name};
  // Each field's span is taken before the type's own span, so the type's span comes after all of
  // its fields' spans.
  for (const auto &[field, type_ref] : fields) {
    type.fields.push_back(AirTypeField{.name = field, .type_ref = type_ref, .source_ref = fresh_span()});
  }
  type.source_ref = fresh_span();
  // The returned reference points into the types vector, so it is valid only until another type is
  // added to this builder.
  return document_.definitions.types.emplace_back(std::move(type));
}

AirMemory &ModuleBuilder::memory(const std::string &name) {
  return document_.definitions.memories.emplace_back(AirMemory{key("memory", name), name, fresh_span()});
}

AirConstant &ModuleBuilder::constant(const std::string &name, const std::string &type_ref) {
  return document_.definitions.constants.emplace_back(
      AirConstant{.id = key("constant", name), .name = name, .type_ref = type_ref, .source_ref = fresh_span()});
}

AirTool &ModuleBuilder::tool(const std::string &name, const std::vector<std::pair<std::string, std::string>> &inputs,
                             std::optional<std::string> output) {
  // The signature's input spans are taken before the tool's own span.
  AirTool tool{.id = key("tool", name), .name = name, .signature = signature_of(*this, inputs, std::move(output))};
  tool.source_ref = fresh_span();
  return document_.definitions.tools.emplace_back(std::move(tool));
}

AirFlowGraph &ModuleBuilder::add_graph(const std::string &owner_key, const GraphBody &body) {
  // The graph id is "graph:" plus the owner key, such as "graph:skill:e/s", and the tests rely on
  // it when they look for a graph by owner.
  AirFlowGraph graph{.id = "graph:" + owner_key, .owner_ref = owner_key};
  std::size_t number = 0;
  for (const NodeFields &spec : body.nodes) {
    // Node ids restart at "node:1" in every graph, and nodes keep the order given in the body.
    AirFlowNode node{.id = "node:" + std::to_string(++number), .kind = spec.kind};
    node.target_ref = spec.target_ref;
    node.arguments = spec.arguments;
    node.collection_ref = spec.collection_ref;
    node.condition_ref = spec.condition_ref;
    node.source_ref = fresh_span();
    graph.nodes.push_back(std::move(node));
  }
  // A graph with no nodes gets the entry id "missing-entry", which matches no node.
  graph.entry_node_id = graph.nodes.empty() ? "missing-entry" : graph.nodes.front().id;
  number = 0;
  for (const ExpressionFields &spec : body.expressions) {
    // Every built expression has kind BinaryOp; only its references, operands, record field values
    // and type come from the spec.
    AirExpression expression{.id = "expression:" + std::to_string(++number), .kind = AirExpressionKind::BinaryOp};
    expression.value_ref = spec.value_ref;
    expression.operands = spec.operands;
    for (const std::string &value : spec.record_field_values) {
      // Every record field gets the name "f", with the given value.
      expression.record_fields.push_back(AirRecordField{"f", value});
    }
    expression.type_ref = spec.type_ref;
    expression.source_ref = fresh_span();
    graph.expressions.push_back(std::move(expression));
  }
  graph.source_ref = fresh_span();
  // Two trace points per graph, as a scope's entry and exit.
  document_.trace_points.push_back(AirTracePoint{.id = "trace:" + graph.id + ":1",
                                                 .owner_ref = graph.id,
                                                 .anchor_kind = AirTraceAnchorKind::ScopeEntry});
  document_.trace_points.push_back(AirTracePoint{.id = "trace:" + graph.id + ":2",
                                                 .owner_ref = graph.id,
                                                 .anchor_kind = AirTraceAnchorKind::ScopeExit});
  return document_.execution_graphs.emplace_back(std::move(graph));
}

AirFunction &ModuleBuilder::function(const std::string &name, const GraphBody &body,
                                     const std::vector<std::pair<std::string, std::string>> &inputs,
                                     std::optional<std::string> output) {
  const std::string id = key("function", name);
  AirFunction function{.id = id, .name = name, .signature = signature_of(*this, inputs, std::move(output))};
  // The body graph and its spans are created before the function's own span.
  function.body_graph_ref = add_graph(id, body).id;
  function.source_ref = fresh_span();
  return document_.definitions.functions.emplace_back(std::move(function));
}

AirSkill &ModuleBuilder::skill(const std::string &name, const GraphBody &body) {
  const std::string id = key("skill", name);
  AirSkill skill{.id = id, .name = name};
  skill.flow_graph_ref = add_graph(id, body).id;
  skill.source_ref = fresh_span();
  return document_.definitions.skills.emplace_back(std::move(skill));
}

AirStrategy &ModuleBuilder::strategy(const std::string &name, const GraphBody &body,
                                     std::optional<std::vector<std::pair<std::string, std::string>>> inputs) {
  const std::string id = key("strategy", name);
  AirStrategy strategy{.id = id, .name = name};
  strategy.flow_graph_ref = add_graph(id, body).id;
  // A signature is set only when inputs are given; a strategy built without them has none.
  if (inputs) strategy.signature = signature_of(*this, *inputs, std::nullopt);
  strategy.source_ref = fresh_span();
  return document_.definitions.strategies.emplace_back(std::move(strategy));
}

AirAgent &ModuleBuilder::agent(const std::string &name) {
  // Every agent starts with no callable_by rules, use_refs or scopes, so tests add whatever a case
  // needs.
  AirAgent agent{.id = key("agent", name), .name = name, .responsibility = "helps"};
  agent.source_ref = fresh_span();
  return document_.definitions.agents.emplace_back(std::move(agent));
}

AirTrigger &ModuleBuilder::trigger(const std::string &name, const std::string &target_ref,
                                   const std::string &event_kind) {
  AirTrigger trigger{.id = key("trigger", name), .name = name};
  trigger.event = AirTriggerEvent{event_kind, "/run", fresh_span()};
  trigger.target_ref = target_ref;
  // Every trigger built here targets a strategy, whatever target_ref is passed.
  trigger.target_kind = "strategy";
  trigger.source_ref = fresh_span();
  return document_.definitions.triggers.emplace_back(std::move(trigger));
}

AirImport &ModuleBuilder::import(const std::string &kind, const std::string &name, const std::string &from_module,
                                 const std::string &target_ref) {
  return document_.imports.emplace_back(AirImport{kind, name, from_module, target_ref, fresh_span()});
}

AirImport &ModuleBuilder::import_of(const std::string &import_kind, const std::string &key_kind,
                                    const std::string &name, const std::string &from_module) {
  // The target key is built from the exporting module. For example, ("agent", "agent", "g", "b")
  // imports g with target "agent:b/g".
  return import(import_kind, name, from_module, testing::key(key_kind, from_module, name));
}

void ModuleBuilder::run_limit(const std::string &kind, std::uint64_t value) {
  // Budgets are created on the first limit, and a second limit of the same kind replaces the
  // first.
  if (!document_.budgets) document_.budgets.emplace();
  document_.budgets->run[kind] = AirRunLimit{value, fresh_span()};
}

// Returns the first graph whose owner key matches, and throws logic_error when none does.
AirFlowGraph &ModuleBuilder::graph(const std::string &owner_key) {
  for (AirFlowGraph &graph : document_.execution_graphs) {
    if (graph.owner_ref == owner_key) return graph;
  }
  throw std::logic_error("no graph owned by " + owner_key);
}

std::vector<AirDocument> documents(const std::vector<const ModuleBuilder *> &modules) {
  std::vector<AirDocument> out;
  // Each builder's document is copied, so assembly never changes the builders' own documents.
  for (const ModuleBuilder *module : modules) out.push_back(module->document());
  return out;
}

CompileOutcome assemble(const std::string &entry_module, const std::vector<const ModuleBuilder *> &modules) {
  const std::vector<AirDocument> docs = documents(modules);
  return assemble_project(entry_module, docs);
}

std::vector<std::string> diagnostic_lines(const std::vector<Diagnostic> &diagnostics) {
  std::vector<std::string> lines;
  for (const Diagnostic &diagnostic : diagnostics) {
    // Joins the code's name and the message, as in "OwnerMemoryScopeMissing: ...", so tests can
    // compare whole findings as strings.
    lines.push_back(std::string(diagnostic_code_name(diagnostic.code)) + ": " + diagnostic.message);
  }
  return lines;
}

}  // namespace jelvi::testing
