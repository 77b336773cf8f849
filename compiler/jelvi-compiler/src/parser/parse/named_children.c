#include "parser/parse/named_children.h"

#include <stdbool.h>

// The runtime's own headers: the walk reads its subtrees directly.
#include "language.h"
#include "length.h"
#include "subtree.h"
#include "tree.h"

// Hidden nodes inside hidden nodes: balanced repetitions of millions of items stay far below.
enum { kMaxHiddenDepth = 64 };

// One node whose children are being walked: the node asked about, or a hidden node inside it.
typedef struct {
  Subtree parent;
  const TSSymbol *alias_sequence;
  Length position;  // where the next child starts, before its padding
  uint32_t child_index;
  uint32_t structural_child_index;
} Level;

static Level level_of(const TSLanguage *language, Subtree parent, Length start) {
  Level level = {parent, ts_language_alias_sequence(language, parent.ptr->production_id), start, 0,
                 0};
  return level;
}

// Whether a child, seen under `alias` (0 for none), is a named node of its own. The Jelvi grammar
// renames nothing today; the walk honours renames as the runtime does all the same.
static bool is_named(const TSLanguage *language, Subtree child, TSSymbol alias) {
  if (alias) return ts_language_symbol_metadata(language, alias).named;
  return ts_subtree_visible(child) && ts_subtree_named(child);
}

bool jelvi_visit_named_children(TSNode node, JelviNamedChildVisit visit, void *payload) {
  const Subtree subtree = *(const Subtree *)node.id;
  if (ts_subtree_child_count(subtree) == 0) return true;
  const TSTree *tree = node.tree;
  const TSLanguage *language = tree->language;

  Level levels[kMaxHiddenDepth];
  int depth = 0;
  const Length start = {ts_node_start_byte(node), ts_node_start_point(node)};
  levels[0] = level_of(language, subtree, start);
  while (depth >= 0) {
    Level *level = &levels[depth];
    if (level->child_index == level->parent.ptr->child_count) {
      --depth;
      continue;
    }
    const Subtree *child = &ts_subtree_children(level->parent)[level->child_index];
    TSSymbol alias = 0;
    if (!ts_subtree_extra(*child)) {
      if (level->alias_sequence) alias = level->alias_sequence[level->structural_child_index];
      ++level->structural_child_index;
    }
    if (level->child_index > 0) {
      level->position = length_add(level->position, ts_subtree_padding(*child));
    }
    const Length child_start = level->position;
    level->position = length_add(level->position, ts_subtree_size(*child));
    ++level->child_index;
    if (is_named(language, *child, alias)) {
      visit(payload, ts_node_new(tree, child, child_start, alias));
    } else if (ts_subtree_child_count(*child) > 0 && child->ptr->named_child_count > 0) {
      if (depth + 1 == kMaxHiddenDepth) return false;
      ++depth;
      levels[depth] = level_of(language, *child, child_start);
    }
  }
  return true;
}
