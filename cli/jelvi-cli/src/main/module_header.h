#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "source/source_file.h"

namespace jelvi::driver {

// What import discovery needs of a parsed source: its declared module name and the modules its
// imports name, in source order.
struct ModuleHeader {
  std::string module_name;
  std::vector<std::string> imports;
};

// Parses a source and returns its header, or nothing when the source does not parse cleanly.
using ModuleHeaderReader = std::function<std::optional<ModuleHeader>(const SourceFile &)>;

// The reader the compiler uses: it parses with the Jelvi grammar.
std::optional<ModuleHeader> read_module_header(const SourceFile &source);

}  // namespace jelvi::driver
