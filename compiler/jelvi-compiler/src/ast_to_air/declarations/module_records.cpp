/*
 * Builds the AIR records of a module's memories and types, and the memory scopes of clause lists.
 * lower_type_fields reads the contracts and defaults stored in the table's record fields under the
 * type's definition key, so it gives full fields only after the table has collected that type. Ids
 * come from definition_key with the kind words "memory" and "type".
 */
#include "ast_to_air/declarations/module_records.h"

#include <string>

#include "ast_to_air/declarations/type_refs.h"

namespace jelvi {

std::vector<AirMemoryScope> lower_memory_scopes(DeclarationTable &table,
                                                const std::vector<MemoryAccessClause> &clauses) {
  std::vector<AirMemoryScope> scopes;
  TextSet seen_pairs;  // memory id, a blank, access word: ids hold no blank
  for (const MemoryAccessClause &clause : clauses) {
    std::optional<std::string> memory_ref =
        resolve_memory_ref(table, clause.memory, clause.source_ref);
    if (!memory_ref) {
      // An unresolved memory is skipped before its access word is checked, so such a clause never
      // adds an InvalidMemoryAccess or enters the duplicate set.
      continue;
    }
    // The access word is checked before the duplicate test, so an unsupported word never takes a
    // slot in `seen_pairs`.
    if (clause.access != "read" && clause.access != "write") {
      table.diagnostics.push_back(new_diagnostic(
          DiagnosticCode::InvalidMemoryAccess,
          "memory scope `" + clause.access + "` is not supported; expected `read` or `write`",
          clause.source_ref));
      continue;
    }
    // Only a repeat of both memory and access is a duplicate: `read` then `write` of one memory
    // gives two scopes.
    if (!seen_pairs.insert(*memory_ref + " " + clause.access).second) {
      table.diagnostics.push_back(new_diagnostic(
          DiagnosticCode::DuplicateMemoryScope,
          "memory `" + clause.memory + "` scope `" + clause.access + "` is declared more than once",
          clause.source_ref));
      continue;
    }
    scopes.push_back(AirMemoryScope{.memory_ref = std::move(*memory_ref),
                                    .access = clause.access,
                                    .source_ref = clause.source_ref});
  }
  return scopes;
}

AirMemory build_air_memory(std::string_view module_name, const MemoryDeclaration &memory) {
  return AirMemory{.id = definition_key("memory", module_name, memory.name),
                   .name = memory.name,
                   .source_ref = memory.source_ref};
}

std::vector<AirTypeField> lower_type_fields(DeclarationTable &table,
                                            const TypeDeclaration &type_declaration,
                                            const std::vector<FieldDeclaration> &fields) {
  const RecordFieldMap *recorded = nullptr;
  // The lookup key is "type:{module}/{name}"; a type with no entry there gets fields with no
  // contract or default.
  const auto record =
      table.record_fields.find(definition_key("type", table.module_name, type_declaration.name));
  if (record != table.record_fields.end()) {
    recorded = &record->second;
  }
  std::vector<AirTypeField> lowered;
  lowered.reserve(fields.size());
  for (const FieldDeclaration &field : fields) {
    AirTypeField air_field;
    air_field.name = field.name;
    // The type is resolved again here with reporting, apart from the type stored in the table's
    // field info.
    air_field.type_ref = resolve_type_ref(table, field.type.text, field.type.source_ref);
    if (recorded != nullptr) {
      const auto info = recorded->find(field.name);
      // Field info is keyed by name, and a later field of the same name replaced an earlier one,
      // so repeated names all receive the last one's contract and default.
      if (info != recorded->end()) {
        air_field.constraints = info->second.constraints;
        air_field.default_value = info->second.default_value;
      }
    }
    air_field.source_ref = field.source_ref;
    lowered.push_back(std::move(air_field));
  }
  return lowered;
}

std::vector<AirEnumVariant> clone_enum_variants(const std::vector<EnumVariant> &variants) {
  std::vector<AirEnumVariant> cloned;
  cloned.reserve(variants.size());
  for (const EnumVariant &variant : variants) {
    // Only the name and span of each variant are kept.
    cloned.push_back(AirEnumVariant{.name = variant.name, .source_ref = variant.source_ref});
  }
  return cloned;
}

AirType build_air_type(std::string_view module_name, const TypeDeclaration &type_declaration,
                       std::vector<AirTypeField> fields) {
  // The fields are taken as given and moved in; only the variants come from the declaration.
  return AirType{.id = definition_key("type", module_name, type_declaration.name),
                 .name = type_declaration.name,
                 .fields = std::move(fields),
                 .variants = clone_enum_variants(type_declaration.variants),
                 .source_ref = type_declaration.source_ref};
}

}  // namespace jelvi
