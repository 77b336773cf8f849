#include "project_air/run_limit_merge.h"

#include <stdexcept>
#include <vector>

#include "project_air/module_table.h"

namespace jelvi {
namespace {

template <typename Record>
void collect_ids(const std::vector<Record> &records, std::set<std::string, std::less<>> &keys) {
  for (const Record &record : records) keys.insert(record.id);
}

}  // namespace

void merge_run_limits(AirDocument &project, const ModuleDocuments &modules,
                      const std::set<std::string, std::less<>> &reached, std::string_view entry_module) {
  // Only definitions that run (functions, tools, skills, agents, strategies) make their module
  // constrain the project; types, memories and constants do not.
  std::set<std::string, std::less<>> keys;
  collect_ids(project.definitions.functions, keys);
  collect_ids(project.definitions.tools, keys);
  collect_ids(project.definitions.skills, keys);
  collect_ids(project.definitions.agents, keys);
  collect_ids(project.definitions.strategies, keys);

  for (const std::string &name : contributing_modules(reached, entry_module, keys)) {
    auto module = modules.find(name);
    // The import walk enters only modules of the table.
    if (module == modules.end()) throw std::logic_error("no entry found for key");
    const std::optional<AirBudgets> &budgets = module->second->budgets;
    if (!budgets) continue;
    if (!project.budgets) project.budgets.emplace();
    std::map<std::string, AirRunLimit> &run = project.budgets->run;
    for (const auto &[kind, limit] : budgets->run) {
      auto present = run.find(kind);
      if (present == run.end()) {
        run.emplace(kind, limit);
      } else if (limit.value < present->second.value) {
        present->second = limit;
      }
    }
  }
}

}  // namespace jelvi
