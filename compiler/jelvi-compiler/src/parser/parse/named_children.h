#pragma once

// The named children of a syntax node, listed in one pass over the runtime's tree.
//
// ts_node_named_child(node, index) finds each child by counting from the first one again, looking
// through the hidden nodes (repetitions, inlined rules) on the way, so listing every child that
// way walks the node's children once per child. This walks them once, with the runtime's own
// types, and gives the same nodes in the same order.

#include <stdbool.h>
#include <stdint.h>

#include <tree_sitter/api.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef void (*JelviNamedChildVisit)(void *payload, TSNode child);

// Calls `visit` with each named child of `node` in order, as ts_node_named_child gives them, and
// returns true. Returns false when hidden nodes nest deeper than the walk keeps track of (balanced
// repetitions of millions of items stay far below): the children visited so far are then to be
// set aside, and ts_node_named_child must serve.
bool jelvi_visit_named_children(TSNode node, JelviNamedChildVisit visit, void *payload);

#ifdef __cplusplus
}
#endif
