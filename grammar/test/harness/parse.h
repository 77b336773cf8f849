// Parsing a Jelvi source with the real runtime, for the grammar's tests.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include <tree_sitter/api.h>

namespace jelvi::grammar_test {

struct TreeDeleter {
  void operator()(TSTree *tree) const { ts_tree_delete(tree); }
};
using TreePtr = std::unique_ptr<TSTree, TreeDeleter>;

// Parses `source` with the Jelvi language; never null (a refused language aborts the test run).
TreePtr parse_jelvi(const std::string &source);

// The S-expression of the tree's root, as tree-sitter's corpus tests print it.
std::string sexp_of(const TSTree *tree, const std::string &source);

// Calls `visit` on every node under `root` (itself included), visible ones only, in source order.
void visit_nodes(TSNode root, const std::function<void(TSNode)> &visit);

// How often `what` occurs in `text`.
std::size_t count_of(const std::string &text, const std::string &what);

}  // namespace jelvi::grammar_test
