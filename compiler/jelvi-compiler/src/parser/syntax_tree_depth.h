#pragma once

#include <cstddef>
#include <optional>

#include <tree_sitter/api.h>

namespace jelvi {

// The deepest syntax tree the conversion accepts. Every later stage recurses over the tree it
// builds, so the limit keeps the whole compiler within a 1 MiB stack. Measured on the optimised
// build, parse and conversion alone handle about 1900 levels on 1 MiB (a long sum, the costliest
// shape per level; 60 nested `if` blocks above it cost under 100 KiB); the limit keeps about half of
// the stack for the stages that lower the tree. Re-measure when a stage that recurses lands.
inline constexpr std::size_t kMaxSyntaxTreeDepth = 1000;

// The first node, in source order, whose depth exceeds `limit`: the depth the conversion will
// build, which is the depth of named nodes (the root is 1) except that every part of an
// interpolated string adds one level, since its parts become a chain of concatenations. Walks the
// tree without recursion.
std::optional<TSNode> find_node_past_depth(TSNode root, std::size_t limit);

}  // namespace jelvi
