#pragma once

// The project compile: every explicit input of one compilation in, one AIR document or the
// diagnostics that explain why there is none out.

#include <string>
#include <vector>

#include "air/compile_outcome.h"
#include "source/source_file.h"

namespace jelvi {

// `entry_path` is compared byte for byte with each source's path; `return_project` chooses the
// assembled project document (set) or the entry module's own document (clear).
CompileOutcome compile_project(const std::string &entry_path, const std::vector<SourceFile> &sources,
                               bool return_project);

CompileOutcome compile_project_air(const std::string &entry_path,
                                   const std::vector<SourceFile> &sources);
CompileOutcome compile_entry_module_air(const std::string &entry_path,
                                        const std::vector<SourceFile> &sources);

}  // namespace jelvi
