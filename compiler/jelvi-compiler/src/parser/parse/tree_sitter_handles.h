#pragma once

// Owning handles of the runtime's parser and tree, and the parser set up for the Jelvi language.

#include <memory>
#include <string_view>

#include <tree_sitter/api.h>

namespace jelvi {

struct ParserDeleter {
  void operator()(TSParser *parser) const { ts_parser_delete(parser); }
};
struct TreeDeleter {
  void operator()(TSTree *tree) const { ts_tree_delete(tree); }
};
using ParserHandle = std::unique_ptr<TSParser, ParserDeleter>;
using TreeHandle = std::unique_ptr<TSTree, TreeDeleter>;

// A parser of the Jelvi language.
ParserHandle new_jelvi_parser();

// Parses `source` (at most 4 GiB - 1) within the parser's included ranges; null when the parser
// gives up.
TreeHandle parse_tree(TSParser *parser, std::string_view source);
// The same, watched by the options' progress callback, which may stop the parse (null then).
TreeHandle parse_tree(TSParser *parser, std::string_view source, TSParseOptions options);

}  // namespace jelvi
