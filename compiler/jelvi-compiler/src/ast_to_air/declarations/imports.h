#pragma once

// Imports between modules: completes one module's table with what the other modules declare.

#include <span>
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

}  // namespace jelvi
