#pragma once

#include <functional>
#include <optional>

#include "parser/parse/module_header.h"
#include "source/source_file.h"

namespace jelvi::driver {

// Import discovery's view of a source: its declared module name and imports, or nothing when the
// source does not parse cleanly. Tests replace the real parser with a stand-in.
using ModuleHeaderReader = std::function<std::optional<ParsedModuleHeader>(const SourceFile &)>;

// The reader the compiler uses: the Jelvi parse entry.
std::optional<ParsedModuleHeader> read_module_header(const SourceFile &source);

}  // namespace jelvi::driver
