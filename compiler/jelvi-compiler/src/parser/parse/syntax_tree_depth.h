#pragma once

#include <cstddef>
#include <optional>

#include <tree_sitter/api.h>

namespace jelvi {

// The deepest syntax tree the conversion accepts. Every later stage recurses over the tree it
// builds, so the limit bounds the stack the compile needs (the driver runs it on a stack of its own,
// far larger than that on any build). Measured on GCC's optimised build through the whole road
// (parse, conversion, lowering, assembly, output) on a 1 MiB stack:
// a long sum or an interpolated string, the costliest shapes per level in expression lowering,
// passes at 600 levels and overflows near 700; the limit leaves a margin below that. Re-measure
// when a stage that recurses changes.
inline constexpr std::size_t kMaxSyntaxTreeDepth = 512;

// The first node, in source order, whose depth exceeds `limit`: the depth the conversion will
// build, which is the depth of named nodes (the root is 1) except that every part of an
// interpolated string adds one level, since its parts become a chain of concatenations. Walks the
// tree without recursion.
std::optional<TSNode> find_node_past_depth(TSNode root, std::size_t limit);

}  // namespace jelvi
