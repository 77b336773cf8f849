#include "parser/parse/syntax_tree_depth.h"

#include <string_view>
#include <vector>

#include "parser/syntax_tree/cst_converter.h"

namespace jelvi {

namespace {

// The levels that the children of `node` add: one, or the number of parts of an interpolated
// string.
std::size_t child_level_increment(TSNode node) {
  if (syntax_kind(node) != SyntaxKind::InterpolatedString) return 1;
  std::size_t parts = 0;
  TSTreeCursor cursor = ts_tree_cursor_new(node);
  if (ts_tree_cursor_goto_first_child(&cursor) && next_non_comment_child(cursor, true)) {
    do {
      ++parts;
    } while (next_non_comment_child(cursor, false));
  }
  ts_tree_cursor_delete(&cursor);
  return parts > 0 ? parts : 1;
}

}  // namespace

std::optional<TSNode> find_node_past_depth(TSNode root, std::size_t limit) {
  // depths.back() is the depth of the nodes at the cursor's current level.
  std::vector<std::size_t> depths{1};
  std::optional<TSNode> found;
  TSTreeCursor cursor = ts_tree_cursor_new(root);
  while (true) {
    const TSNode node = ts_tree_cursor_current_node(&cursor);
    if (ts_node_is_named(node) && depths.back() > limit) {
      found = node;
      break;
    }
    // No node below can be deeper than the node's depth plus its count of descendants: a level
    // adds at most as many steps as its node has children, and the children of the nodes along
    // one path are distinct descendants. A subtree that cannot pass the limit is skipped whole.
    const std::size_t descendants = ts_node_descendant_count(node) - 1;
    if (depths.back() + descendants > limit && ts_tree_cursor_goto_first_child(&cursor)) {
      depths.push_back(depths.back() + child_level_increment(node));
      continue;
    }
    bool advanced = false;
    while (!(advanced = ts_tree_cursor_goto_next_sibling(&cursor))) {
      if (!ts_tree_cursor_goto_parent(&cursor)) break;
      depths.pop_back();
    }
    if (!advanced) break;
  }
  ts_tree_cursor_delete(&cursor);
  return found;
}

}  // namespace jelvi
