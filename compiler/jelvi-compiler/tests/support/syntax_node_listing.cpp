/*
 * Turns concrete syntax trees into indented text, one line per node, so that the tree of a whole
 * text can be compared with the trees of its pieces. list_syntax_nodes walks a subtree with a
 * tree-sitter cursor in a loop rather than by recursion. The two top-level listers create a fresh
 * Jelvi parser, parse either the whole text or each chosen piece in order, and append the listing
 * of every named child of each root.
 */
#include "syntax_node_listing.h"

#include <cstddef>

#include "parser/parse/parse_in_pieces.h"
#include "parser/parse/tree_sitter_handles.h"
#include "parser/syntax_tree/cst_converter.h"

namespace jelvi {

std::string list_syntax_nodes(TSNode node) {
  std::string listing;
  TSTreeCursor cursor = ts_tree_cursor_new(node);
  std::size_t depth = 0;
  // Preorder walk: go down to the first child when there is one, otherwise climb until a next
  // sibling exists; depth counts how far below the start node the cursor is.
  while (true) {
    const TSNode current = ts_tree_cursor_current_node(&cursor);
    const char *field = ts_tree_cursor_current_field_name(&cursor);
    const TSPoint start = ts_node_start_point(current);
    const TSPoint end = ts_node_end_point(current);
    listing.append(2 * depth, ' ');
    // The start node's own field is left out, since it names its place in a parent that is not
    // part of the listing.
    if (depth > 0 && field != nullptr) listing.append(field).append(": ");
    listing.append(node_kind(current))
        .append(" [" + std::to_string(ts_node_start_byte(current)) + "," +
                std::to_string(ts_node_end_byte(current)) + ") ")
        .append(std::to_string(start.row) + ":" + std::to_string(start.column) + "-" +
                std::to_string(end.row) + ":" + std::to_string(end.column) + "\n");
    if (ts_tree_cursor_goto_first_child(&cursor)) {
      ++depth;
      continue;
    }
    bool advanced = false;
    // `advanced` records whether a sibling was found; the depth check keeps the cursor from moving
    // to siblings or the parent of the start node, so when the climb reaches depth 0 without a
    // sibling the walk ends.
    while (depth > 0 && !(advanced = ts_tree_cursor_goto_next_sibling(&cursor))) {
      ts_tree_cursor_goto_parent(&cursor);
      --depth;
    }
    if (!advanced) break;
  }
  // The cursor owns memory that must be freed explicitly.
  ts_tree_cursor_delete(&cursor);
  return listing;
}

namespace {

void list_named_children(TSNode root, std::vector<std::string> &listings) {
  for (uint32_t index = 0; index < ts_node_named_child_count(root); ++index) {
    listings.push_back(list_syntax_nodes(ts_node_named_child(root, index)));
  }
}

}  // namespace

std::vector<std::string> list_top_level_nodes(std::string_view source) {
  std::vector<std::string> listings;
  const ParserHandle parser = new_jelvi_parser();
  // A parse that gives no tree leaves the listings empty.
  if (const TreeHandle tree = parse_tree(parser.get(), source)) {
    list_named_children(ts_tree_root_node(tree.get()), listings);
  }
  return listings;
}

std::vector<std::string> list_top_level_nodes_in_pieces(std::string_view source,
                                                        std::size_t piece_bytes) {
  std::vector<std::string> listings;
  // Pieces begin only at chosen declaration line starts, so each piece's top-level nodes are whole
  // declarations.
  const std::vector<LineStart> starts =
      choose_piece_starts(declaration_line_starts(source), piece_bytes);
  const ParserHandle parser = new_jelvi_parser();
  // Pieces are parsed in order with one parser, so the listings come out in source order like
  // those of the whole text; a piece that gives no tree adds nothing.
  for (std::size_t i = 0; i < starts.size(); ++i) {
    if (const TreeHandle tree =
            parse_piece(parser.get(), source, starts[i], piece_end(starts, i))) {
      list_named_children(ts_tree_root_node(tree.get()), listings);
    }
  }
  return listings;
}

}  // namespace jelvi
