#include "ast_to_air/declarations/imports.h"

#include <string>

namespace jelvi {

namespace {

template <typename Map>
void merge_map(Map &into, const Map &from) {
  for (const auto &[key, value] : from) {
    into.insert_or_assign(key, value);
  }
}

const DeclarationTable *find_module_table(std::span<const DeclarationTable> tables,
                                          std::string_view module_name) {
  for (const DeclarationTable &table : tables) {
    if (table.module_name == module_name) {
      return &table;
    }
  }
  return nullptr;
}

// Checks one import against `source_table`, the first table of its module (null when no module
// has that name).
void resolve_import(DeclarationTable &table, const ImportDeclaration &import,
                    const DeclarationTable *source_table) {
  if (source_table == nullptr) {
    add_table_diagnostic(table, DiagnosticCode::ImportModuleNotFound,
                         "import `" + import.name + "` references missing module `" + import.from_module +
                             "`. If it belongs to a package copied into packages/, validate and register it "
                             "with jelvi package add <organization.name>; copying alone does not activate "
                             "imports.",
                         import.source_ref);
    return;
  }
  const auto source_entry = source_table->symbols.find(import.name);
  if (source_entry == source_table->symbols.end() || source_entry->second.imported) {
    add_table_diagnostic(table, DiagnosticCode::ImportDeclarationNotFound,
                         "module `" + import.from_module + "` does not declare `" + import.name + "`",
                         import.source_ref);
    return;
  }
  const auto entry = table.symbols.find(import.name);
  if (entry == table.symbols.end() || !entry->second.imported) {
    return;  // an unsupported kind word or a name a local declaration takes: lowering reports it
  }
  if (entry->second.kind != source_entry->second.kind) {
    add_table_diagnostic(table, DiagnosticCode::ImportKindMismatch,
                         "import `" + import.name + "` requests a different declaration kind", import.source_ref);
    return;
  }
  entry->second.parameters = source_entry->second.parameters;
  entry->second.output_type = source_entry->second.output_type;
  entry->second.interface_resolved = true;
}

template <typename Maps>
void merge_table_maps(Maps &into, std::span<const DeclarationTable> first_tables) {
  for (const DeclarationTable &first_table : first_tables) {
    merge_map(into.record_fields, first_table.record_fields);
    merge_map(into.enum_members, first_table.enum_members);
    merge_map(into.callable_by_rules, first_table.callable_by_rules);
    merge_map(into.tool_memory_accesses, first_table.tool_memory_accesses);
  }
}

void resolve_imports(DeclarationTable &table, const std::vector<ImportDeclaration> &imports,
                     std::span<const DeclarationTable> first_tables) {
  for (const ImportDeclaration &import : imports) {
    resolve_import(table, import, find_module_table(first_tables, import.from_module));
  }
}

template <typename From, typename To>
void move_table_maps(From &from, To &to) {
  to.record_fields = std::move(from.record_fields);
  to.enum_members = std::move(from.enum_members);
  to.callable_by_rules = std::move(from.callable_by_rules);
  to.tool_memory_accesses = std::move(from.tool_memory_accesses);
}

}  // namespace

void resolve_declaration_imports(DeclarationTable &table,
                                 const std::vector<ImportDeclaration> &imports,
                                 std::span<const DeclarationTable> first_tables) {
  merge_table_maps(table, first_tables);
  resolve_imports(table, imports, first_tables);
}

ProjectTableMaps merge_project_table_maps(std::span<const DeclarationTable> first_tables) {
  ProjectTableMaps maps;
  merge_table_maps(maps, first_tables);
  for (const DeclarationTable &first_table : first_tables) {
    maps.first_table_by_module.try_emplace(first_table.module_name, &first_table);
  }
  return maps;
}

void resolve_declaration_imports(DeclarationTable &table,
                                 const std::vector<ImportDeclaration> &imports,
                                 std::span<const DeclarationTable> /*first_tables: indexed in lent_maps*/,
                                 ProjectTableMaps &lent_maps) {
  move_table_maps(lent_maps, table);
  for (const ImportDeclaration &import : imports) {
    const auto source_table = lent_maps.first_table_by_module.find(import.from_module);
    resolve_import(table, import,
                   source_table == lent_maps.first_table_by_module.end() ? nullptr : source_table->second);
  }
}

void give_back_project_table_maps(DeclarationTable &table, ProjectTableMaps &lent_maps) {
  move_table_maps(table, lent_maps);
}

}  // namespace jelvi
