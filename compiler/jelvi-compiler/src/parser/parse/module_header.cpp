/*
 * Parses a whole source and keeps only the module name and imports from its syntax tree.
 */
#include "parser/parse/module_header.h"

#include "parser/parse/parse_source.h"

namespace jelvi {

std::optional<ParsedModuleHeader> parse_module_header(std::string source_id,
                                                      std::string_view source) {
  ParseOutcome outcome = parse_source(std::move(source_id), source);
  // An outcome without a syntax tree gives nothing, and its diagnostics are dropped with it.
  if (!outcome.syntax_tree) return std::nullopt;
  return ParsedModuleHeader{std::move(outcome.syntax_tree->module.name),
                            std::move(outcome.syntax_tree->imports)};
}

}  // namespace jelvi
