#pragma once

// Text listings of concrete syntax trees, every node with its field, kind and span, so that the
// trees of a text's pieces can be compared node for node with the tree of the whole text.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include <tree_sitter/api.h>

namespace jelvi {

// One line per node, named and anonymous, in source order and indented by depth:
// "<field>: <kind> [<start byte>,<end byte>) <row>:<column>-<row>:<column>".
std::string list_syntax_nodes(TSNode node);

// The listing of each named top-level node of the tree of the whole text.
std::vector<std::string> list_top_level_nodes(std::string_view source);
// The same, from the trees of the text's pieces of at least `piece_bytes`.
std::vector<std::string> list_top_level_nodes_in_pieces(std::string_view source,
                                                        std::size_t piece_bytes);

}  // namespace jelvi
