#pragma once

// Imports between modules: completes one module's table with what the other modules declare.

#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "ast_to_air/declarations/declaration_table.h"
#include "parser/ast/source_file_ast.h"

namespace jelvi {

// Merges the record fields, enum members, `callable_by` rules and tool memory accesses of every
// first table into `table`, then checks each import against the first table of its module and
// copies the imported declaration's signature into the importing entry. `first_tables` holds one
// table per module of the project, in input order, this module's own included. Problems go to
// `table.diagnostics`, at most one per import.
void resolve_declaration_imports(DeclarationTable &table,
                                 const std::vector<ImportDeclaration> &imports,
                                 std::span<const DeclarationTable> first_tables);

// The four maps that every module's table receives from all first tables. Merged once per
// project, they are lent to each module's table in turn instead of being copied into every table,
// which would make a project's compile grow with the square of its module count. The merge takes
// the four maps out of the first tables, which keep only their symbols and diagnostics: the
// project form of `resolve_declaration_imports` below reads nothing else of them.
struct ProjectTableMaps {
  RecordFieldsMap record_fields;
  EnumMembersMap enum_members;
  CallableByRulesMap callable_by_rules;
  ToolMemoryAccessesMap tool_memory_accesses;
  // The first table of each module name (the earliest in input order), so that an import finds
  // its module without scanning every table. It stays here when the maps are lent.
  std::unordered_map<std::string_view, const DeclarationTable *> first_table_by_module;
};

ProjectTableMaps merge_project_table_maps(std::span<DeclarationTable> first_tables);

// Checks the imports as the merging form above does, finding each import's module through the
// index of `maps` (merged from the project's first tables, which must outlive the call). It reads
// only the entries the first tables declare themselves, which completing a table never changes,
// so the tables of a project may be completed in any order.
void resolve_declaration_imports(DeclarationTable &table,
                                 const std::vector<ImportDeclaration> &imports,
                                 const ProjectTableMaps &maps);

// Together with `resolve_declaration_imports` above, gives `table` what the merging form gives
// it when `lent_maps` was merged from the first tables, this module's own among them (its entries
// are then already among the merged ones): the merged maps are moved into `table`, and
// `give_back_project_table_maps` returns them once the module is lowered.
void lend_project_table_maps(DeclarationTable &table, ProjectTableMaps &lent_maps);
void give_back_project_table_maps(DeclarationTable &table, ProjectTableMaps &lent_maps);

}  // namespace jelvi
