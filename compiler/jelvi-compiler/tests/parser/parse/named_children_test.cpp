// The one-pass listing of a node's named children gives, for every node of every Jelvi text of the
// repository, exactly the nodes ts_node_named_child gives by index: the same subtree, alias and
// position.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <tree_sitter/api.h>

#include "parser/parse/named_children.h"
#include "parser/parse/tree_sitter_handles.h"
#include "repository_sources.h"

namespace jelvi {
namespace {

using testing_support::NamedSource;
using testing_support::repository_sources;

std::vector<TSNode> listed_in_one_pass(TSNode node) {
  std::vector<TSNode> children;
  const auto keep = [](void *payload, TSNode child) {
    static_cast<std::vector<TSNode> *>(payload)->push_back(child);
  };
  const bool listed = jelvi_visit_named_children(node, keep, &children);
  EXPECT_TRUE(listed) << "hidden nodes nest too deep under " << ts_node_type(node);
  return children;
}

std::string described(TSNode node) {
  const TSPoint start = ts_node_start_point(node);
  return std::string(ts_node_type(node)) + "@" + std::to_string(ts_node_start_byte(node)) + "(" +
         std::to_string(start.row) + ":" + std::to_string(start.column) + ")";
}

// Compares the two listings at every node under `root`; returns the number of nodes compared.
std::size_t expect_listings_agree(TSNode root) {
  std::size_t nodes = 0;
  std::vector<TSNode> pending{root};
  while (!pending.empty()) {
    const TSNode node = pending.back();
    pending.pop_back();
    ++nodes;
    const std::vector<TSNode> listed = listed_in_one_pass(node);
    const uint32_t count = ts_node_named_child_count(node);
    EXPECT_EQ(listed.size(), count) << described(node);
    for (uint32_t index = 0; index < count && index < listed.size(); ++index) {
      const TSNode expected = ts_node_named_child(node, index);
      EXPECT_TRUE(ts_node_eq(listed[index], expected))
          << described(node) << " child " << index << ": " << described(listed[index])
          << " against " << described(expected);
      EXPECT_EQ(described(listed[index]), described(expected));
      EXPECT_EQ(ts_node_end_byte(listed[index]), ts_node_end_byte(expected));
    }
    // Anonymous children too, so that nodes under tokens and hidden rules are all reached.
    const uint32_t all = ts_node_child_count(node);
    for (uint32_t index = 0; index < all; ++index) pending.push_back(ts_node_child(node, index));
  }
  return nodes;
}

TEST(NamedChildren, OnePassListingAgreesWithTheRuntimeOnEveryRepositoryText) {
  std::vector<NamedSource> sources = repository_sources();
  ASSERT_GT(sources.size(), 20u);
  // Recovery leaves error and missing nodes, and error nodes hold hidden ones of their own.
  sources.push_back({"stray bracket", "module m\ndefine X as Int = )\n"});
  sources.push_back({"open bracket", "module m\nfunction F\n    do\n        give (1 + \n"});
  sources.push_back({"stray bytes", "module m\n\x01\x02 memory\ntype T\n    a is Text ]]\n"});
  const ParserHandle parser = new_jelvi_parser();
  std::size_t nodes = 0;
  for (const NamedSource &source : sources) {
    SCOPED_TRACE(source.name);
    const TreeHandle tree = parse_tree(parser.get(), source.text);
    ASSERT_NE(tree, nullptr);
    nodes += expect_listings_agree(ts_tree_root_node(tree.get()));
  }
  // Every text was walked, not only its root.
  EXPECT_GT(nodes, 4000u);
}

TEST(NamedChildren, ALeafHasNone) {
  const ParserHandle parser = new_jelvi_parser();
  const TreeHandle tree = parse_tree(parser.get(), "module m\n");
  TSNode node = ts_tree_root_node(tree.get());
  while (ts_node_child_count(node) > 0) node = ts_node_child(node, 0);
  EXPECT_TRUE(listed_in_one_pass(node).empty()) << described(node);
}

}  // namespace
}  // namespace jelvi
