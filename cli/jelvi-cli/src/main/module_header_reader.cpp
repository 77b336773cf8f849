/*
 * The default header reader parses the source's path and text.
 */
#include "module_header_reader.h"

namespace jelvi::driver {

std::optional<ParsedModuleHeader> read_module_header(const SourceFile &source) {
  return parse_module_header(source.path, source.text);
}

}  // namespace jelvi::driver
