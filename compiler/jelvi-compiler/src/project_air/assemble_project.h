#pragma once

// The project assembly: the lowered documents of every module in, one project document out,
// started from the entry module's document and completed with every definition it needs from the
// other modules.

#include <string_view>
#include <vector>

#include "air/air_document.h"
#include "air/compile_outcome.h"
#include "project_air/module_table.h"

namespace jelvi {

// Registers the documents by module name and assembles the project of the entry module.
CompileOutcome assemble_project(std::string_view entry_module, const std::vector<AirDocument> &documents);
// The same, taking the project's graphs out of the documents instead of copying them: the
// documents are given up.
CompileOutcome assemble_project(std::string_view entry_module, std::vector<AirDocument> &&documents);

// Assembles the project from the table: the import check, the dependency closure from the
// entry's imports, graphs and triggers, the trigger checks, the agents' memory walks and the
// merge of run limits. Every finding is appended to the table's diagnostics; the document comes
// back only when there is none.
CompileOutcome assemble_project_air(ModuleTable &table);

}  // namespace jelvi
