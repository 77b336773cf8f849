#include "project_air/lower_project_modules.h"

#include <utility>

#include "ast_to_air/declarations/declaration_table.h"
#include "ast_to_air/declarations/imports.h"
#include "ast_to_air/module/lower_module.h"
#include "project_air/assemble_project.h"

namespace jelvi {

namespace {

// `lower(index, table)` lowers one module; `release` is called with each module's index once the
// module is lowered or reported.
template <typename Lower, typename Release>
std::vector<AirDocument> lower_each_module(const std::vector<SourceFileAst> &modules,
                                           std::vector<Diagnostic> &diagnostics, Lower lower, Release release) {
  // Each module's table serves the other modules' import checks and then, completed with its own
  // imports, the module's lowering. The checks read only entries a module declares itself, and
  // completing a table changes only its imported entries, so one table per module serves both.
  std::vector<DeclarationTable> tables;
  tables.reserve(modules.size());
  for (const SourceFileAst &module : modules) tables.push_back(build_declaration_table(module));

  // Every module's table sees the same merged maps; they are lent to one table at a time.
  ProjectTableMaps project_maps = merge_project_table_maps(tables);
  // All imports are checked before any module is lowered: a check reads only what other tables
  // declare, never what completing or lowering a table changes, so each table can be freed as
  // soon as its module is lowered instead of staying until the last module is.
  for (std::size_t index = 0; index < modules.size(); ++index) {
    resolve_declaration_imports(tables[index], modules[index].imports, project_maps);
  }
  project_maps.first_table_by_module.clear();  // its keys view the tables' names
  // Sized once: a document is large, and growing the list step by step would move every document
  // lowered so far into fresh memory at each step.
  std::vector<AirDocument> lowered;
  lowered.reserve(modules.size());
  for (std::size_t index = 0; index < modules.size(); ++index) {
    DeclarationTable &table = tables[index];
    if (!table.diagnostics.empty()) {
      diagnostics.insert(diagnostics.end(), table.diagnostics.begin(), table.diagnostics.end());
      table = DeclarationTable{};
      release(index);
      continue;
    }
    lend_project_table_maps(table, project_maps);
    LoweredModule result = lower(index, table);
    give_back_project_table_maps(table, project_maps);
    table = DeclarationTable{};
    release(index);
    diagnostics.insert(diagnostics.end(), result.diagnostics.begin(), result.diagnostics.end());
    if (result.document) lowered.push_back(std::move(*result.document));
  }
  return lowered;
}

}  // namespace

std::vector<AirDocument> lower_project_modules(const std::vector<SourceFileAst> &modules,
                                               std::vector<Diagnostic> &diagnostics) {
  return lower_each_module(
      modules, diagnostics,
      [&modules](std::size_t index, DeclarationTable &table) { return lower_module(modules[index], table); },
      [](std::size_t) {});
}

std::vector<AirDocument> lower_project_modules(std::vector<SourceFileAst> &&modules,
                                               std::vector<Diagnostic> &diagnostics) {
  std::vector<AirDocument> lowered = lower_each_module(
      modules, diagnostics,
      [&modules](std::size_t index, DeclarationTable &table) { return lower_module(std::move(modules[index]), table); },
      [&modules](std::size_t index) { modules[index] = SourceFileAst{}; });
  std::vector<SourceFileAst>().swap(modules);  // the emptied trees' list, before the assembly
  return lowered;
}

CompileOutcome assemble_compiled_project(std::string_view entry_module, std::vector<AirDocument> &&lowered,
                                         bool return_project) {
  // The entry module's own document is needed whole after the assembly.
  if (!return_project) return assemble_compiled_project(entry_module, std::as_const(lowered), false);
  return assemble_project(entry_module, std::move(lowered));
}

CompileOutcome assemble_compiled_project(std::string_view entry_module, const std::vector<AirDocument> &lowered,
                                         bool return_project) {
  CompileOutcome outcome = assemble_project(entry_module, lowered);
  if (return_project || !outcome.document) return outcome;
  // The entry module's own document, exactly as lowered: none of the definitions pulled in from
  // other modules, and its own budgets.
  outcome.document.reset();
  for (const AirDocument &document : lowered) {
    if (document.module.name == entry_module) {
      outcome.document = document;
      break;
    }
  }
  return outcome;
}

}  // namespace jelvi
