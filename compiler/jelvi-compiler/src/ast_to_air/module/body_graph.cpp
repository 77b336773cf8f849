// The lowering of one executable body into its flow graph, and the `uses` lists of its owners.

#include <utility>

#include "ast_to_air/declarations/declaration_table.h"
#include "ast_to_air/flow_graph/block_lowering.h"
#include "ast_to_air/flow_graph/flow_graph_builder.h"
#include "ast_to_air/module/module_lowering.h"

namespace jelvi {

// Drains the finished graph's diagnostics into the table in their order and keeps only the graph
// and its trace points for the caller.
LoweredBody finish_body_graph(DeclarationTable &table, FlowGraphBuilder &&builder) {
  FinishedFlowGraph finished = finish_flow_graph(std::move(builder));
  for (Diagnostic &diagnostic : finished.diagnostics) {
    table.diagnostics.push_back(std::move(diagnostic));
  }
  return LoweredBody{std::move(finished.graph), std::move(finished.trace_points)};
}

FlowGraphBuilder start_body_graph(DeclarationTable &table, const std::string &owner_key,
                                  const std::string &graph_id, const Block &body,
                                  const std::optional<AirSignature> &signature,
                                  const std::vector<AirMemoryScope> &memory_scopes) {
  // The context gets pointers to the caller's scopes, body and signature rather than copies; an
  // absent signature is passed as null.
  FlowGraphBuilder builder =
      begin_flow_graph(table, FlowGraphContext{.memory_scopes = &memory_scopes,
                                               .owner_ref = owner_key,
                                               .graph_id = graph_id,
                                               .body = &body,
                                               .signature = signature ? &*signature : nullptr});
  // Nothing follows the last statement, so the body's open exits stay unlinked.
  lower_block(builder, body.statements);
  return builder;
}

LoweredBody lower_body_graph(DeclarationTable &table, const std::string &owner_key,
                             const std::string &graph_id, const Block &body,
                             const std::optional<AirSignature> &signature,
                             const std::vector<AirMemoryScope> &memory_scopes) {
  // Starting and finishing run back to back here, so the body's diagnostics reach the table before
  // this returns.
  return finish_body_graph(
      table, start_body_graph(table, owner_key, graph_id, body, signature, memory_scopes));
}

// Each name is looked up among the table's symbols; an unknown one is reported and dropped, so
// keys and refs stay the same length, follow the order of the resolved names, and a repeated name
// appears twice.
ResolvedUses resolve_use_refs(DeclarationTable &table, const std::vector<SpannedText> &uses) {
  ResolvedUses resolved;
  for (const SpannedText &use : uses) {
    auto entry = table.symbols.find(use.text);
    if (entry == table.symbols.end()) {
      table.diagnostics.push_back(new_diagnostic(DiagnosticCode::UnknownReference,
                                                 "unknown Jelvi reference `" + use.text + "`",
                                                 use.source_ref));
      continue;
    }
    // Both lists hold the declaration id, not the written name.
    resolved.keys.push_back(entry->second.id);
    resolved.refs.push_back(
        AirUseRef{.target_ref = entry->second.id, .source_ref = use.source_ref});
  }
  return resolved;
}

}  // namespace jelvi
