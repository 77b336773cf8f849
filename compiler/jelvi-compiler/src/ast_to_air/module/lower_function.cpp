// Functions: a signature with a result, and a body that computes without effects.

#include <string>
#include <utility>

#include "air/air_enums.h"
#include "ast_to_air/declarations/declaration_table.h"
#include "ast_to_air/declarations/signatures.h"
#include "ast_to_air/module/function_purity.h"
#include "ast_to_air/module/module_lowering.h"

namespace jelvi {

void lower_function(ModuleLowering &lowering, const CallableDeclaration &declaration) {
  std::string id = lowering.local_key("function", declaration.name);
  if (!declaration.body) return report_missing_body(lowering, "function", declaration.name);
  std::optional<AirSignature> signature =
      lower_required_signature(lowering.table, "function", declaration.name, declaration.parameters,
                               declaration.output, declaration.source_ref);
  if (!signature) return;

  std::string graph_id = graph_id_of(id);
  LoweredBody body =
      lower_body_graph(lowering.table, id, graph_id, *declaration.body, signature, {});
  for (const AirFlowNode &node : body.graph.nodes) {
    if (is_pure_node_kind(node.kind)) continue;
    lowering.report(DiagnosticCode::FunctionNotPure,
                    "function `" + id + "` must be pure; " +
                        std::string(air_flow_node_kind_display_name(node.kind)) +
                        " is not permitted",
                    node.source_ref);
  }

  lowering.document.definitions.functions.push_back(
      AirFunction{.id = id,
                  .name = declaration.name,
                  .description = declaration.description,
                  .signature = std::move(*signature),
                  .body_graph_ref = graph_id,
                  .source_ref = declaration.source_ref});
  lowering.add_graph(std::move(body.graph), std::move(body.trace_points));
}

}  // namespace jelvi
