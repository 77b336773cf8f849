#pragma once

// The door of the syntax tree conversion: one source text in, its syntax tree or the diagnostics
// that explain why there is none out.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include <tree_sitter/api.h>

#include "parser/parse/parse_diagnostic.h"
#include "parser/parse/parse_outcome.h"

namespace jelvi {

// Parses and converts one source. `source_id` names the source in every span. A source the parser
// cannot take (no tree, or 4 GiB and more, beyond the parser's 32-bit offsets) yields one code-0
// diagnostic without span.
ParseOutcome parse_source(std::string source_id, std::string_view source);
// The same, for the project compile.
ParseOutcome parse_project_source(std::string source_id, std::string_view source);

// When a source is parsed in pieces instead of whole (see parse_in_pieces.h). The outcome is the
// same either way; only the memory the parse holds at once differs.
struct PieceSettings {
  std::size_t min_source_bytes = std::size_t{1} << 20;  // smaller sources are parsed whole
  std::size_t piece_bytes = std::size_t{256} << 10;     // the size a piece grows to at least
};
ParseOutcome parse_source(std::string source_id, std::string_view source,
                          const PieceSettings &pieces);

// The language record of the grammar.
const TSLanguage *jelvi_language();

// The first ERROR or MISSING node under and including `node`, in post-order.
std::optional<TSNode> find_error_node(TSNode node);

// One code-0 diagnostic at the first recovery node of the tree, with a hint; nothing for a tree
// without one.
std::optional<ParseDiagnostic> check_syntax_errors(const std::string &source_id,
                                                   std::string_view source, TSNode root);

// The code-0 diagnostic for a recovery node, with a hint; and the same at a span without a node,
// for a recovery node of `kind`.
ParseDiagnostic syntax_error_at(const std::string &source_id, std::string_view source,
                                TSNode node);
ParseDiagnostic syntax_error_at(std::string_view source, std::string_view kind, SourceRef where);

// The diagnostic for a node deeper than the later stages can safely recurse, or at a span where
// the text nests past that depth.
ParseDiagnostic too_deep_at(const std::string &source_id, std::string_view source, TSNode node);
ParseDiagnostic too_deep_at(SourceRef where);

ParseOutcome report_missing_tree(const std::string &source_id);

// Converts a tree that passed the syntax check; all or nothing: any diagnostic withholds the tree.
ParseOutcome convert_source(std::string source_id, std::string_view source, TSNode root);

}  // namespace jelvi
