#pragma once

// The working state of lowering one module and the steps that fill it. Each step reads one part of
// the syntax tree, appends its records to the document under construction and its problems to the
// table's diagnostics; nothing here keeps state beyond one lower_module call.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "air/air_document.h"
#include "air/diagnostic.h"
#include "parser/ast/declaration.h"
#include "parser/ast/source_file_ast.h"
#include "parser/ast/statement.h"

namespace jelvi {

struct DeclarationTable;
struct FlowGraphBuilder;

// The document under construction. Every list keeps its records in the order they were appended.
struct ModuleLowering {
  DeclarationTable &table;
  AirDocument document;

  void report(DiagnosticCode code, std::string_view message, const SourceRef &at);
  // The key of a declaration of this module: "<kind word>:<module>/<name>".
  std::string local_key(std::string_view kind_word, std::string_view name) const;
  // Appends a body's graph and, after those of the graphs before it, its trace points.
  void add_graph(AirFlowGraph graph, std::vector<AirTracePoint> trace_points);
};

// A lowered body: the graph and its trace points. Its diagnostics are already in the table.
struct LoweredBody {
  AirFlowGraph graph;
  std::vector<AirTracePoint> trace_points;
};

// Whether a value of type `found` may stand where `expected` is declared: the same type, or an Int
// value for a Float.
bool accepts_value_type(std::string_view expected, std::string_view found);

// "graph:" followed by the owner's key.
std::string graph_id_of(std::string_view owner_key);

// Begins the graph of a body and lowers its statements; the builder is ready to be finished.
FlowGraphBuilder start_body_graph(DeclarationTable &table, const std::string &owner_key,
                                  const std::string &graph_id, const Block &body,
                                  const std::optional<AirSignature> &signature,
                                  const std::vector<AirMemoryScope> &memory_scopes);
// Finishes a graph and moves its diagnostics into the table.
LoweredBody finish_body_graph(DeclarationTable &table, FlowGraphBuilder &&builder);

// Builds, lowers and finishes the graph of a function or strategy body.
LoweredBody lower_body_graph(DeclarationTable &table, const std::string &owner_key,
                             const std::string &graph_id, const Block &body,
                             const std::optional<AirSignature> &signature,
                             const std::vector<AirMemoryScope> &memory_scopes);

// The keys of the names of a `uses` list, and their use references; unknown names are reported.
struct ResolvedUses {
  std::vector<std::string> keys;
  std::vector<AirUseRef> refs;
};
ResolvedUses resolve_use_refs(DeclarationTable &table, const std::vector<SpannedText> &uses);

// The module frame.
void lower_imports(ModuleLowering &lowering, const std::vector<ImportDeclaration> &imports);
void lower_run_limits(ModuleLowering &lowering, const std::vector<RunLimitClause> &clauses);
void check_uses(ModuleLowering &lowering);

// One step per declaration kind.
void lower_memory(ModuleLowering &lowering, const MemoryDeclaration &declaration);
void lower_type(ModuleLowering &lowering, const TypeDeclaration &declaration);
void lower_constant(ModuleLowering &lowering, const DefineDeclaration &declaration);
void lower_function(ModuleLowering &lowering, const CallableDeclaration &declaration);
void lower_tool(ModuleLowering &lowering, const CallableDeclaration &declaration);
void lower_skill(ModuleLowering &lowering, const SkillDeclaration &declaration);
void lower_agent(ModuleLowering &lowering, const AgentDeclaration &declaration);
void lower_strategy(ModuleLowering &lowering, const StrategyDeclaration &declaration);

// The message of a function, skill or strategy written without a `do` block; it has no span.
void report_missing_body(ModuleLowering &lowering, std::string_view kind_word,
                         std::string_view name);

}  // namespace jelvi
