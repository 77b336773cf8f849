#include <memory>
#include <utility>

#include "compile_command.h"
#include "parse_memo.h"
#include "project_air/compile_project.h"

namespace jelvi::driver {

DriverServices default_driver_services() {
  // Discovery and the project compile share the parses, so every source is parsed once a run.
  auto memo = std::make_shared<ParseMemo>();
  DriverServices services;
  services.read_header = [memo](const SourceFile &source) { return memo->header(source); };
  services.compile = [memo](const std::string &entry_path, std::vector<SourceFile> sources,
                            bool module_only) {
    CompileOutcome outcome = compile_project(entry_path, std::move(sources), !module_only,
                                             [&memo](const SourceFile &source) { return memo->take(source); });
    memo->clear();
    return outcome;
  };
  return services;
}

}  // namespace jelvi::driver
