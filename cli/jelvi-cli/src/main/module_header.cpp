#include "module_header.h"

namespace jelvi::driver {

std::optional<ModuleHeader> read_module_header(const SourceFile &) {
  // Until sources can be parsed, no module name or import is known, so nothing is discovered.
  return std::nullopt;
}

}  // namespace jelvi::driver
