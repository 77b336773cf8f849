#pragma once

// The run limits of a project: for each kind the smallest limit among the modules that contribute.

#include <set>
#include <string>
#include <string_view>

#include "air/air_document.h"
#include "project_air/module_index.h"

namespace jelvi {

// Merges into `project.budgets` the run limits of every module of `reached` that contributes to
// the project (the entry module, and every module owning one of the project's functions, tools,
// skills, agents or strategies), in name order. A smaller value replaces the present one, with its
// span; an equal or greater value changes nothing.
void merge_run_limits(AirDocument &project, const ModuleDocuments &modules,
                      const std::set<std::string, std::less<>> &reached, std::string_view entry_module);

}  // namespace jelvi
