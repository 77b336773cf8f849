// Skills: a required signature, memory scopes, a body, and what happens when the body's work fails.

#include <cstddef>
#include <string>
#include <utility>
#include <variant>

#include "ast_to_air/declarations/declaration_table.h"
#include "ast_to_air/declarations/module_records.h"
#include "ast_to_air/declarations/signatures.h"
#include "ast_to_air/flow_graph/flow_graph_builder.h"
#include "ast_to_air/module/module_lowering.h"

namespace jelvi {

namespace {

// The failure handlers of a skill all start at the body's first call: the failure of that call is
// what they handle.
class FailureHandlers {
 public:
  // If no node has the trigger's id, `trigger_index_` is left at the node count taken at
  // construction time.
  FailureHandlers(FlowGraphBuilder &builder, const DeclarationTable &table, SharedText trigger,
                  AirFailureFamily family)
      : builder_(builder), table_(table), trigger_(std::move(trigger)), family_(family) {
    // Handler nodes are only appended, so the index of the first node with the trigger's id holds.
    trigger_index_ = builder_.nodes.size();
    for (std::size_t i = 0; i < builder_.nodes.size(); ++i) {
      if (builder_.nodes[i].id == trigger_) {
        trigger_index_ = i;
        break;
      }
    }
  }

  // Unknown targets are reported into the builder's diagnostics and add nothing. Otherwise the
  // handler adds one Fallback node, a Failure edge and a Fallback edge from the trigger call, two
  // trace points, and one failure path.
  void operator()(const FallbackHandler &handler) {
    auto target = table_.symbols.find(handler.target);
    if (target == table_.symbols.end()) {
      builder_.diagnostics.push_back(
          new_diagnostic(DiagnosticCode::UnknownReference,
                         "unknown fallback target `" + handler.target + "`", handler.source_ref));
      return;
    }
    SharedText node_id = take_node_id(builder_);
    // The failure trace is anchored at the trigger call, while the fallback trace is anchored at
    // the new node.
    SharedText failure_trace =
        add_trace_point(builder_, AirTraceAnchorKind::Failure, trigger_, handler.source_ref);
    SharedText fallback_trace =
        add_trace_point(builder_, AirTraceAnchorKind::Fallback, node_id, handler.source_ref);
    // The id is taken before `add_failure_path` grows the list, so the count still names this
    // path. With two paths already present, it ends in `:3`.
    std::string path_id = next_failure_path_id();
    add_edge(node_id, AirFlowEdgeRole::Failure, handler.source_ref);
    add_edge(node_id, AirFlowEdgeRole::Fallback, handler.source_ref);
    builder_.nodes.push_back(AirFlowNode{.id = node_id,
                                         .kind = AirFlowNodeKind::Fallback,
                                         .target_ref = target->second.id,
                                         .trace_point_refs = {std::move(fallback_trace)},
                                         .source_ref = handler.source_ref});
    if (trigger_index_ < builder_.nodes.size()) {
      builder_.nodes[trigger_index_].trace_point_refs.push_back(std::move(failure_trace));
    }
    add_failure_path(std::move(path_id), AirFailureMode::Fallback, node_id.str(),
                     handler.source_ref);
  }

  // Unlike a fallback, a stop adds a single Failure edge and a completion trace on its own node,
  // and nothing is attached to the trigger node.
  void operator()(const StopHandler &handler) {
    SharedText node_id = take_node_id(builder_);
    SharedText completion_trace =
        add_trace_point(builder_, AirTraceAnchorKind::Completion, node_id, handler.source_ref);
    add_edge(node_id, AirFlowEdgeRole::Failure, handler.source_ref);
    builder_.nodes.push_back(AirFlowNode{.id = node_id,
                                         .kind = AirFlowNodeKind::Stop,
                                         .trace_point_refs = {std::move(completion_trace)},
                                         .source_ref = handler.source_ref});
    add_failure_path(next_failure_path_id(), AirFailureMode::Stop, node_id.str(),
                     handler.source_ref);
  }

 private:
  // Gives `failure:<graph id>:<n>`, where n is one more than the paths already in the builder,
  // including paths of earlier handlers.
  std::string next_failure_path_id() const {
    return "failure:" + builder_.graph_id + ":" + std::to_string(builder_.failure_paths.size() + 1);
  }

  // Every handler edge leaves the same first call node.
  void add_edge(const SharedText &to, AirFlowEdgeRole role, const SourceRef &at) {
    builder_.edges.push_back(
        AirFlowEdge{.from_node_id = trigger_, .to_node_id = to, .role = role, .source_ref = at});
  }

  void add_failure_path(std::string id, AirFailureMode mode, std::string target,
                        const SourceRef &at) {
    // The scope is the whole body graph, and the trigger is always the body's first call.
    builder_.failure_paths.push_back(AirFailurePath{.id = std::move(id),
                                                    .scope_ref = builder_.graph_id.str(),
                                                    .trigger_node_id = trigger_.str(),
                                                    .mode = mode,
                                                    .failure_family = family_,
                                                    .target_node_id = std::move(target),
                                                    .source_ref = at});
  }

  FlowGraphBuilder &builder_;
  const DeclarationTable &table_;
  SharedText trigger_;
  AirFailureFamily family_;
  // The trigger node's position in `builder_.nodes`, found once at construction and used by every
  // fallback handler.
  std::size_t trigger_index_;
};

// A body without any call has nothing that could fail, and its failure clause has no effect.
void attach_failure_handlers(FlowGraphBuilder &builder, const DeclarationTable &table,
                             const OnFailureClause &clause) {
  // The failure clause is dropped without a diagnostic when the body has no call.
  if (!builder.first_call_node_id) return;
  FailureHandlers handlers(builder, table, *builder.first_call_node_id,
                           parse_failure_family(clause.family));
  // One handler object serves the whole clause, so handlers are added in source order and number
  // their paths 1, 2, … after any paths the body already made.
  for (const FailureHandler &handler : clause.handlers) std::visit(handlers, handler);
}

}  // namespace

// Lowers one skill into an AirSkill and its flow graph. The body is required, and a missing body
// or a failed signature adds nothing. The order of steps matters: handlers are attached after the
// body graph is started and before it is finished, because they append nodes, edges and paths to
// the open builder.
void lower_skill(ModuleLowering &lowering, const SkillDeclaration &declaration) {
  DeclarationTable &table = lowering.table;
  std::string id = lowering.local_key("skill", declaration.name);
  if (!declaration.body) return report_missing_body(lowering, "skill", declaration.name);
  std::optional<AirSignature> signature =
      lower_required_signature(table, "skill", declaration.name, declaration.parameters,
                               declaration.output, declaration.source_ref);
  if (!signature) return;
  // The scopes go both into the body graph's start and into the stored skill.
  std::vector<AirMemoryScope> scopes = lower_memory_scopes(table, declaration.memory_scopes);

  std::string graph_id = graph_id_of(id);
  FlowGraphBuilder builder =
      start_body_graph(table, id, graph_id, *declaration.body, signature, scopes);
  if (declaration.on_failure) attach_failure_handlers(builder, table, *declaration.on_failure);
  LoweredBody body = finish_body_graph(table, std::move(builder));
  // Uses are resolved after the graph, separately from the body.
  ResolvedUses uses = resolve_use_refs(table, declaration.uses);

  lowering.document.definitions.skills.push_back(
      AirSkill{.id = id,
               .name = declaration.name,
               .description = declaration.description,
               .signature = std::move(*signature),
               .uses = std::move(uses.keys),
               .use_refs = std::move(uses.refs),
               .memory_scopes = std::move(scopes),
               .flow_graph_ref = graph_id,
               .failure_path_refs = body.graph.failure_path_refs,
               .source_ref = declaration.source_ref});
  lowering.add_graph(std::move(body.graph), std::move(body.trace_points));
}

}  // namespace jelvi
