#pragma once

// What import discovery needs of a source: its module name and its imports.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "parser/ast/source_file_ast.h"

namespace jelvi {

struct ParsedModuleHeader {
  std::string module_name;
  std::vector<ImportDeclaration> imports;  // source order
};

// Parses the source; nothing when the parse reports anything (its diagnostics are dropped: the
// project compile parses again and reports them).
std::optional<ParsedModuleHeader> parse_module_header(std::string source_id,
                                                      std::string_view source);

}  // namespace jelvi
