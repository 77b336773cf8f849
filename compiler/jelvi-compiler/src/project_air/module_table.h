#pragma once

// The lowered documents of a project registered by module name, and the import check across
// modules that walks the imports from the entry module.

#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "air/air_document.h"
#include "air/diagnostic.h"
#include "project_air/module_index.h"

namespace jelvi {

struct ModuleTable {
  std::vector<Diagnostic> diagnostics;  // the table's findings, then the import check's and the assembly's
  std::string entry_module;             // the name the entry module declares
  ModuleDocuments modules;              // one document per distinct module name, borrowed
  std::unique_ptr<const ModuleIndex> index;  // lookups over `modules`
};

// Registers every document under its module name; a repeated name keeps the later document and
// is reported at that document's module span.
ModuleTable build_module_table(std::string_view entry_module, const std::vector<AirDocument> &documents);

// The walk of the import check: the chain of modules from the entry down to the one being walked,
// and every module entered so far.
struct ModuleImportWalk {
  std::vector<std::string> path;
  std::set<std::string, std::less<>> visited;
};

// The names among `candidates` that contribute to the project: the entry module, and every module
// that owns one of the keys (its name is the text between a key's first colon and the first slash
// after it). Sorted by name.
std::vector<std::string> contributing_modules(const std::set<std::string, std::less<>> &candidates,
                                              std::string_view entry_module,
                                              const std::set<std::string, std::less<>> &keys);

// Checks the imports of `document` and, depth first, of every module they lead to: kind, source
// module, cycles back onto the path, and the imported definition. Each module is entered once.
void resolve_module_imports(ModuleTable &table, const AirDocument &document, ModuleImportWalk &walk);

// True when the module is among `contributing_modules` of these keys.
bool module_is_contributing(std::string_view name, std::string_view entry_module,
                            const std::set<std::string, std::less<>> &keys);

}  // namespace jelvi
