#pragma once

// Lowers the `do` block of one declaration of a small Jelvi module, as module lowering would, and
// renders the resulting graph as short text lines for exact comparison.
//
// In the rendered text the graph id is left out of every id: node ids read n1, n2, ...; expression
// ids and their value references read e1, e2, ...; trace ids read t1, t2, ...

#include <string>
#include <string_view>
#include <vector>

#include "ast_to_air/declarations/declaration_table.h"
#include "ast_to_air/flow_graph/flow_graph_builder.h"
#include "parser/parse/parse_outcome.h"

namespace jelvi::flow_graph_testing {

struct LoweredBody {
  std::string source;  // the lowered module's text (for span texts)
  std::string graph_id;
  FinishedFlowGraph finished;
  std::vector<Diagnostic> setup_diagnostics;  // parse, table and signature problems (expected none)
};

// `source` is the module whose declaration `owner` (a function, skill or strategy) is lowered;
// `other_modules` are further modules of the project, for imports.
LoweredBody lower_owner(const std::string& source, std::string_view owner,
                        const std::vector<std::string>& other_modules = {});

// The two halves of lower_owner, so that a test can run the lowering alone (on a small stack).
struct ParsedModules {
  std::string source;
  std::vector<ParseOutcome> outcomes;  // the lowered module first
};
ParsedModules parse_modules(const std::string& source,
                            const std::vector<std::string>& other_modules = {});
LoweredBody lower_parsed(const ParsedModules& parsed, std::string_view owner);

// A module "m" whose strategy S (no signature) runs `body`, indented under `do`, after
// `declarations`.
std::string strategy_module(std::string_view declarations, std::string_view body);
// The same with a heading of S's own between `strategy S` and `do` (takes, gives, memory scopes).
std::string strategy_module(std::string_view declarations, std::string_view heading,
                            std::string_view body);

// `text` with every line indented by `levels` steps of four blanks (empty lines stay empty).
std::string indent(std::string_view text, int levels);

std::string nodes_text(const LoweredBody& body);
std::string edges_text(const LoweredBody& body);  // "n1 -> n2 next"
std::string expressions_text(const LoweredBody& body);
// "Code: message @ span text" per diagnostic, span text as it stands in the source.
std::string diagnostics_text(const LoweredBody& body);
std::vector<std::string> diagnostic_codes(const LoweredBody& body);
// The source text a span covers.
std::string span_text(const LoweredBody& body, const SourceRef& source_ref);
// The text with this graph's id prefixes shortened as described above.
std::string shorten_ids(const LoweredBody& body, std::string text);

}  // namespace jelvi::flow_graph_testing
