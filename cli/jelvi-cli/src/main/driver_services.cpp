#include "compile_command.h"
#include "project_air/compile_project.h"

namespace jelvi::driver {

DriverServices default_driver_services() {
  DriverServices services;
  services.compile = [](const std::string &entry_path, const std::vector<SourceFile> &sources,
                        bool module_only) {
    return module_only ? compile_entry_module_air(entry_path, sources)
                       : compile_project_air(entry_path, sources);
  };
  return services;
}

}  // namespace jelvi::driver
