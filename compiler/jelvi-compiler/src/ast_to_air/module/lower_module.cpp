/*
 * Lowers one module's syntax tree into one AIR document. A ModuleLowering holding the declaration
 * table and an empty document is shared by every step: imports first, then run limits, then each
 * declaration in source order by kind, then `check_uses` over the finished definitions. Each step
 * reports problems into the table's diagnostics rather than the document, and the document is
 * returned only when that list is still empty at the end. Any diagnostic, from any step or already
 * in the table, therefore discards the whole document. The helpers defined here are shared by the
 * per-kind lowerings.
 */
#include "ast_to_air/module/lower_module.h"

#include <algorithm>
#include <utility>
#include <variant>

#include "ast_to_air/declarations/declaration_table.h"
#include "ast_to_air/module/lower_trigger.h"
#include "ast_to_air/module/module_lowering.h"

namespace jelvi {

namespace {

// Most kinds append to the document themselves. `lower_trigger` sees only the table and returns an
// optional, so the trigger is appended here, and a trigger that fails to lower adds nothing.
void lower_declaration(ModuleLowering &lowering, const Declaration &declaration) {
  switch (declaration.kind()) {
    case DeclarationKind::Define:
      return lower_constant(lowering, declaration.as<DeclarationKind::Define>());
    case DeclarationKind::Memory:
      return lower_memory(lowering, declaration.as<DeclarationKind::Memory>());
    case DeclarationKind::Type:
      return lower_type(lowering, declaration.as<DeclarationKind::Type>());
    case DeclarationKind::Function:
      return lower_function(lowering, declaration.as<DeclarationKind::Function>());
    case DeclarationKind::Tool:
      return lower_tool(lowering, declaration.as<DeclarationKind::Tool>());
    case DeclarationKind::Skill:
      return lower_skill(lowering, declaration.as<DeclarationKind::Skill>());
    case DeclarationKind::Agent:
      return lower_agent(lowering, declaration.as<DeclarationKind::Agent>());
    case DeclarationKind::Strategy:
      return lower_strategy(lowering, declaration.as<DeclarationKind::Strategy>());
    case DeclarationKind::Trigger:
      if (auto trigger =
              lower_trigger(lowering.table, declaration.as<DeclarationKind::Trigger>())) {
        lowering.document.definitions.triggers.push_back(std::move(*trigger));
      }
      return;
  }
}

// A tool whose operation needs human approval makes the document require the approval feature.
std::vector<std::string> required_features_of(const AirDefinitions &definitions) {
  // `lower_tool` sets `approval_policy` whenever a tool declares an approval, even one with no
  // constraints. Any such tool therefore adds the feature.
  bool approval = std::any_of(definitions.tools.begin(), definitions.tools.end(),
                              [](const AirTool &tool) { return tool.approval_policy.has_value(); });
  if (!approval) return {};
  return {"tool_operation_approval"};
}

}  // namespace

// Diagnostics go into the table, not the document, so they are what `lower_module` tests and
// copies out at the end.
void ModuleLowering::report(DiagnosticCode code, std::string_view message, const SourceRef &at) {
  table.diagnostics.push_back(new_diagnostic(code, message, at));
}

// The key is built from the kind word, this module's name from the table, and the local name. Two
// declarations of different kinds with the same name get different keys.
std::string ModuleLowering::local_key(std::string_view kind_word, std::string_view name) const {
  return definition_key(kind_word, table.module_name, name);
}

// Trace points are moved in one by one after those of earlier graphs, so the document's list keeps
// graph order.
void ModuleLowering::add_graph(AirFlowGraph graph, std::vector<AirTracePoint> trace_points) {
  document.execution_graphs.push_back(std::move(graph));
  for (AirTracePoint &point : trace_points) document.trace_points.push_back(std::move(point));
}

// Only one widening is accepted: an Int value where a Float is expected. Expected `builtin:Float`
// with found `builtin:Int` gives true, while the reverse gives false.
bool accepts_value_type(std::string_view expected, std::string_view found) {
  return expected == found || (found == "builtin:Int" && expected == "builtin:Float");
}

// Prefixes the owner's definition key, so owner key K gives `graph:K`. Owners record this same id
// as their graph reference.
std::string graph_id_of(std::string_view owner_key) {
  std::string id = "graph:";
  id += owner_key;
  return id;
}

void report_missing_body(ModuleLowering &lowering, std::string_view kind_word,
                         std::string_view name) {
  std::string message(kind_word);
  message += " `";
  message += name;
  message += "` requires an explicit `do` block for AIR";
  // Unlike `report`, this carries no source position. For kind `skill` and name `s`, the message
  // reads "skill `s` requires an explicit `do` block for AIR".
  lowering.table.diagnostics.push_back(Diagnostic{.message = std::move(message),
                                                  .source_ref = std::nullopt,
                                                  .code = DiagnosticCode::MissingExecutableBody});
}

namespace {

// `release`: the syntax tree's own declaration list, whose entries are emptied once lowered (each
// declaration is lowered from itself and the table alone).
LoweredModule lower_module_releasing(const SourceFileAst &syntax_tree, DeclarationTable &table,
                                     std::vector<Declaration> *release) {
  // The document starts empty. Every step below fills it through `lowering`, and the table is held
  // by reference, so diagnostics land in the caller's table.
  ModuleLowering lowering{.table = table, .document = {}};
  AirModule &module = lowering.document.module;
  // The id comes from the table's module name, while the display name and source ref come from the
  // syntax tree.
  module.id = "module:" + table.module_name;
  module.name = syntax_tree.module.name;
  module.source_ref = syntax_tree.module.source_ref;

  // Imports and run limits are lowered before any declaration, so their diagnostics come first in
  // the list.
  lower_imports(lowering, syntax_tree.imports);
  lower_run_limits(lowering, syntax_tree.run_limits);
  for (std::size_t index = 0; index < syntax_tree.declarations.size(); ++index) {
    lower_declaration(lowering, syntax_tree.declarations[index]);
    // A declaration is released only after its own lowering returns. `release` is the tree's own
    // declaration vector, so the same index names the same entry.
    if (release != nullptr) (*release)[index].release();
  }
  // Uses are checked only once every declaration has been lowered.
  check_uses(lowering);

  // This also fails when the table already held diagnostics before lowering began. The returned
  // list is a copy, and the table keeps its own.
  if (!table.diagnostics.empty()) return LoweredModule{std::nullopt, table.diagnostics};
  // Required features are worked out only for a document that is returned.
  lowering.document.required_features = required_features_of(lowering.document.definitions);
  // The document is kept until the project is assembled: its longest lists give back what growing
  // left over.
  lowering.document.execution_graphs.shrink_to_fit();
  lowering.document.trace_points.shrink_to_fit();
  return LoweredModule{std::move(lowering.document), {}};
}

}  // namespace

LoweredModule lower_module(const SourceFileAst &syntax_tree, DeclarationTable &table) {
  return lower_module_releasing(syntax_tree, table, nullptr);
}

LoweredModule lower_module(SourceFileAst &&syntax_tree, DeclarationTable &table) {
  // The tree is read through the const path inside, while its declaration entries are released
  // through this pointer as the loop passes them.
  return lower_module_releasing(syntax_tree, table, &syntax_tree.declarations);
}

}  // namespace jelvi
