#pragma once

// The project compile: every explicit input of one compilation in, one AIR document or the
// diagnostics that explain why there is none out.

#include <functional>
#include <string>
#include <vector>

#include "air/compile_outcome.h"
#include "parser/parse/parse_outcome.h"
#include "source/source_file.h"

namespace jelvi {

// `entry_path` is compared byte for byte with each source's path; `return_project` chooses the
// assembled project document (set) or the entry module's own document (clear).
CompileOutcome compile_project(const std::string &entry_path, const std::vector<SourceFile> &sources,
                               bool return_project);

// How the project compile gets each source's parse: the caller may hand over a parse it already
// made (import discovery parses every source too), as long as it is what `parse_project_source`
// gives for that source.
using ProjectSourceParser = std::function<ParseOutcome(const SourceFile &)>;

// Takes the sources over: each text is let go once it is parsed, so that the texts are not held
// while the project's records are made.
CompileOutcome compile_project(const std::string &entry_path, std::vector<SourceFile> sources,
                               bool return_project, const ProjectSourceParser &parse);

CompileOutcome compile_project_air(const std::string &entry_path,
                                   const std::vector<SourceFile> &sources);
CompileOutcome compile_entry_module_air(const std::string &entry_path,
                                        const std::vector<SourceFile> &sources);

}  // namespace jelvi
