#pragma once

// The lowering of one module: its syntax tree and its completed declaration table in, the module's
// own AIR document (or the diagnostics that explain why there is none) out.

#include <optional>
#include <vector>

#include "air/air_document.h"
#include "air/diagnostic.h"
#include "parser/ast/source_file_ast.h"

namespace jelvi {

struct DeclarationTable;

// The result of lowering one module: the document is present exactly when `diagnostics` is empty.
struct LoweredModule {
  std::optional<AirDocument> document;
  std::vector<Diagnostic> diagnostics;  // a copy of the table's list, in the order reported
};

// Lowers the module's imports, run limits and declarations, in source order, into one AIR document.
// Expects a table completed against the project's imports and free of diagnostics; every problem
// found here is appended to the table's diagnostics and returned as a copy. Never fails otherwise.
LoweredModule lower_module(const SourceFileAst &syntax_tree, DeclarationTable &table);
// The same, releasing each declaration's syntax as soon as it is lowered (a large module's syntax
// tree and its document then do not both exist whole).
LoweredModule lower_module(SourceFileAst &&syntax_tree, DeclarationTable &table);

}  // namespace jelvi
