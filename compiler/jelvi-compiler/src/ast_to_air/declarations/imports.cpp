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

// Moves every entry of `from` into `into`, a later entry replacing an earlier one of the same key,
// and leaves `from` empty. The entries' nodes change maps as they are, so the merge allocates and
// copies nothing; `into` meets the keys in the order `merge_map` would, so it ends the same.
template <typename Map>
void take_map(Map &into, Map &from) {
  while (!from.empty()) {
    auto node = from.extract(from.begin());
    if (auto found = into.find(node.key()); found != into.end()) {
      found->second = std::move(node.mapped());
    } else {
      into.insert(std::move(node));
    }
  }
}

// Sizes `into` for the entries of `map` in every table (keys that several tables share make it a
// little more than needed): growing step by step would relink every entry taken so far at each step.
template <typename Map>
void reserve_for_all(Map &into, std::span<DeclarationTable> tables, Map DeclarationTable::*map) {
  std::size_t entries = 0;
  for (const DeclarationTable &table : tables) entries += (table.*map).size();
  into.reserve(entries);
}

// `merge(into_map, from_map)` is `merge_map` or `take_map`.
template <typename Maps, typename Table, typename Merge>
void merge_table_maps(Maps &into, std::span<Table> first_tables, Merge merge) {
  for (Table &first_table : first_tables) {
    merge(into.record_fields, first_table.record_fields);
    merge(into.enum_members, first_table.enum_members);
    merge(into.callable_by_rules, first_table.callable_by_rules);
    merge(into.tool_memory_accesses, first_table.tool_memory_accesses);
  }
}

// `find_table(module_name)` gives the first table of that module, or null.
template <typename FindTable>
void resolve_imports(DeclarationTable &table, const std::vector<ImportDeclaration> &imports, FindTable find_table) {
  for (const ImportDeclaration &import : imports) {
    resolve_import(table, import, find_table(import.from_module));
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
  merge_table_maps(table, first_tables, [](auto &into, const auto &from) { merge_map(into, from); });
  resolve_imports(table, imports,
                  [first_tables](std::string_view module_name) { return find_module_table(first_tables, module_name); });
}

ProjectTableMaps merge_project_table_maps(std::span<DeclarationTable> first_tables) {
  ProjectTableMaps maps;
  reserve_for_all(maps.record_fields, first_tables, &DeclarationTable::record_fields);
  reserve_for_all(maps.enum_members, first_tables, &DeclarationTable::enum_members);
  reserve_for_all(maps.callable_by_rules, first_tables, &DeclarationTable::callable_by_rules);
  reserve_for_all(maps.tool_memory_accesses, first_tables, &DeclarationTable::tool_memory_accesses);
  maps.first_table_by_module.reserve(first_tables.size());
  merge_table_maps(maps, first_tables, [](auto &into, auto &from) { take_map(into, from); });
  for (const DeclarationTable &first_table : first_tables) {
    maps.first_table_by_module.try_emplace(first_table.module_name, &first_table);
  }
  return maps;
}

void resolve_declaration_imports(DeclarationTable &table,
                                 const std::vector<ImportDeclaration> &imports,
                                 const ProjectTableMaps &maps) {
  resolve_imports(table, imports, [&maps](std::string_view module_name) -> const DeclarationTable * {
    const auto found = maps.first_table_by_module.find(module_name);
    return found == maps.first_table_by_module.end() ? nullptr : found->second;
  });
}

void lend_project_table_maps(DeclarationTable &table, ProjectTableMaps &lent_maps) {
  move_table_maps(lent_maps, table);
}

void give_back_project_table_maps(DeclarationTable &table, ProjectTableMaps &lent_maps) {
  move_table_maps(table, lent_maps);
}

}  // namespace jelvi
