#pragma once

// The middle and the end of the project compile: every parsed module gets its declaration table,
// its imports checked against the other modules and, when that reported nothing, its own AIR
// document; then the documents are assembled into the project.

#include <string_view>
#include <vector>

#include "air/air_document.h"
#include "air/compile_outcome.h"
#include "air/diagnostic.h"
#include "parser/ast/source_file_ast.h"

namespace jelvi {

// Builds a first table of every module (the source side of every import), then for each module a
// fresh table completed with its imports; a module whose table holds diagnostics is reported and
// not lowered, the others are lowered. Every diagnostic is appended to `diagnostics`, module by
// module in input order; the documents come back in input order.
std::vector<AirDocument> lower_project_modules(const std::vector<SourceFileAst> &modules,
                                               std::vector<Diagnostic> &diagnostics);
// The same, releasing each syntax tree as soon as its module is lowered (the tables keep what
// the other modules need of it); `modules` is left empty.
std::vector<AirDocument> lower_project_modules(std::vector<SourceFileAst> &&modules,
                                               std::vector<Diagnostic> &diagnostics);

// Assembles the project from the lowered documents. With `return_project` clear, a successful
// assembly yields the entry module's own lowered document instead of the project document.
CompileOutcome assemble_compiled_project(std::string_view entry_module, const std::vector<AirDocument> &lowered,
                                         bool return_project);
// The same, giving up the lowered documents: the project takes its graphs out of them.
CompileOutcome assemble_compiled_project(std::string_view entry_module, std::vector<AirDocument> &&lowered,
                                         bool return_project);

}  // namespace jelvi
