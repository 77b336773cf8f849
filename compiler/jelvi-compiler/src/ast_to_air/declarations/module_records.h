#pragma once

// Small builders of module lowering: the memory scopes of a skill, agent or strategy, and the AIR
// records of a memory and of a record type or enum.

#include <string_view>
#include <vector>

#include "air/air_document.h"
#include "ast_to_air/declarations/declaration_table.h"
#include "parser/ast/declaration.h"

namespace jelvi {

// The accepted scopes in source order; unknown memories, accesses other than read or write, and a
// repeated (memory, access) pair are reported into the table and skipped.
std::vector<AirMemoryScope> lower_memory_scopes(DeclarationTable &table,
                                                const std::vector<MemoryAccessClause> &clauses);

// {id "memory:{module}/{name}", name, span}.
AirMemory build_air_memory(std::string_view module_name, const MemoryDeclaration &memory);

// One AirTypeField per field in order, its type resolved (unknown types reported) and its contract
// and default copied from the table's record fields.
std::vector<AirTypeField> lower_type_fields(DeclarationTable &table,
                                            const TypeDeclaration &type_declaration,
                                            const std::vector<FieldDeclaration> &fields);

std::vector<AirEnumVariant> clone_enum_variants(const std::vector<EnumVariant> &variants);

// {id "type:{module}/{name}", name, fields, variants, span}.
AirType build_air_type(std::string_view module_name, const TypeDeclaration &type_declaration,
                       std::vector<AirTypeField> fields);

}  // namespace jelvi
