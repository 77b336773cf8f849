#include "compile_command.h"

namespace jelvi::driver {

DriverServices default_driver_services() {
  DriverServices services;
  // The project compile joins here once modules can be lowered; until then no document comes back.
  services.compile = [](const std::string &, const std::vector<SourceFile> &, bool) { return CompileOutcome{}; };
  return services;
}

}  // namespace jelvi::driver
