// The runtime's memory: the arena's blocks keep their contents and never overlap, freed blocks are
// reused, and a scope drops the trees made in it whole while trees from elsewhere are deleted. The
// sanitizers' leak check sees any block an arena fails to free.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <tree_sitter/api.h>

#include "parser/parse/parse_source.h"
#include "parser/parse/runtime_memory.h"
#include "parser/parse/tree_sitter_handles.h"

namespace jelvi {
namespace {

struct Filled {
  unsigned char *block;
  std::size_t size;
  unsigned char value;
};

void fill(Filled &filled) { std::memset(filled.block, filled.value, filled.size); }

bool still_filled(const Filled &filled) {
  for (std::size_t at = 0; at < filled.size; ++at) {
    if (filled.block[at] != filled.value) return false;
  }
  return true;
}

// Sizes on both sides of every class edge that matters: the fine classes, the doubling classes
// and the large blocks past them.
const std::vector<std::size_t> kSizes = {0,    1,    15,   16,   17,   1023,  1024,  1025,
                                         2048, 2049, 4096, 8192, 8193, 32768, 70000, 200000};

TEST(RuntimeArena, BlocksAreAlignedDistinctAndKeepTheirBytes) {
  RuntimeArena arena;
  std::vector<Filled> blocks;
  // Enough blocks to need several chunks.
  for (int round = 0; round < 40; ++round) {
    for (std::size_t size : kSizes) {
      auto *block = static_cast<unsigned char *>(arena.allocate(size));
      ASSERT_NE(block, nullptr);
      EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % 16, 0u) << size;
      EXPECT_TRUE(arena.owns(block)) << size;
      blocks.push_back({block, size, static_cast<unsigned char>(blocks.size() % 251 + 1)});
      fill(blocks.back());
    }
  }
  for (const Filled &filled : blocks) EXPECT_TRUE(still_filled(filled)) << filled.size;
  for (const Filled &filled : blocks) arena.release(filled.block);
}

TEST(RuntimeArena, ForeignBlocksAndNullAreNotItsOwn) {
  RuntimeArena arena;
  (void)arena.allocate(64);
  void *foreign = std::malloc(64);
  EXPECT_FALSE(arena.owns(foreign));
  EXPECT_FALSE(arena.owns(nullptr));
  std::free(foreign);
}

TEST(RuntimeArena, ReleasedBlocksServeTheNextAllocationOfTheirClass) {
  RuntimeArena arena;
  void *first = arena.allocate(40);
  void *second = arena.allocate(48);
  arena.release(first);
  arena.release(second);
  // Both are in the 48-byte class; the last one freed comes back first.
  EXPECT_EQ(arena.allocate(33), second);
  EXPECT_EQ(arena.allocate(48), first);
  // Another class does not take them.
  void *larger = arena.allocate(49);
  EXPECT_NE(larger, first);
  EXPECT_NE(larger, second);
}

TEST(RuntimeArena, ZeroedBlocksAreZeroEvenWhenReused) {
  RuntimeArena arena;
  auto *block = static_cast<unsigned char *>(arena.allocate(100));
  std::memset(block, 0xAB, 100);
  arena.release(block);
  auto *zeroed = static_cast<unsigned char *>(arena.allocate_zeroed(100));
  EXPECT_EQ(zeroed, block);
  for (int at = 0; at < 100; ++at) ASSERT_EQ(zeroed[at], 0) << at;
}

TEST(RuntimeArena, ReallocationKeepsTheBytesAcrossEveryKindOfMove) {
  // From size to size: within a class, to a larger class, from small to large, large to larger
  // and large back to small.
  const std::vector<std::pair<std::size_t, std::size_t>> moves = {
      {10, 16},      {16, 17},       {100, 1500}, {8192, 8193},
      {1000, 40000}, {40000, 90000}, {90000, 300}, {5000, 20}};
  RuntimeArena arena;
  for (const auto &[from, to] : moves) {
    auto *block = static_cast<unsigned char *>(arena.allocate(from));
    for (std::size_t at = 0; at < from; ++at) block[at] = static_cast<unsigned char>(at * 7 + 3);
    auto *moved = static_cast<unsigned char *>(arena.reallocate(block, to));
    ASSERT_NE(moved, nullptr);
    EXPECT_TRUE(arena.owns(moved));
    for (std::size_t at = 0; at < std::min(from, to); ++at) {
      ASSERT_EQ(moved[at], static_cast<unsigned char>(at * 7 + 3)) << from << " -> " << to;
    }
    // The moved block can take all of its new size.
    std::memset(moved, 0x5A, to);
    arena.release(moved);
  }
  // A block that fits its class stays where it is.
  void *block = arena.allocate(20);
  EXPECT_EQ(arena.reallocate(block, 32), block);
  EXPECT_NE(arena.reallocate(nullptr, 8), nullptr);
}

// Parses `text` with a parser of its own; the caller deletes or drops the tree.
TSTree *parse_alone(std::string_view text) {
  const ParserHandle parser = new_jelvi_parser();
  return parse_tree(parser.get(), text).release();
}

constexpr std::string_view kText = "module desk.main\n\ndefine Greeting as Text = \"Welcome\"\n";

TEST(RuntimeMemoryScope, ATreeMadeInTheScopeLastsUntilItCloses) {
  std::string kind;
  {
    const RuntimeMemoryScope scope;
    TSTree *tree = parse_alone(kText);
    ASSERT_NE(tree, nullptr);
    scope.drop(tree);
    // Dropped without a walk, the tree is still whole until the scope closes.
    kind = ts_node_type(ts_tree_root_node(tree));
    EXPECT_FALSE(ts_node_has_error(ts_tree_root_node(tree)));
  }
  EXPECT_EQ(kind, "source_file");
}

TEST(RuntimeMemoryScope, ATreeFromOutsideIsDeletedAndANestedScopeIsInert) {
  TSTree *outside = parse_alone(kText);  // the C library's blocks
  std::size_t before = 0;
  {
    const RuntimeMemoryScope scope;
    before = runtime_bytes_requested();
    TSTree *kept = nullptr;
    {
      const RuntimeMemoryScope nested;
      kept = parse_alone(kText);
      nested.drop(outside);  // deleted now: the sanitizers' leak check would see it otherwise
    }
    // The nested scope left the arena alone: the tree made in it is still readable.
    EXPECT_EQ(std::string(ts_node_type(ts_tree_root_node(kept))), "source_file");
    EXPECT_GT(runtime_bytes_requested(), before);
    scope.drop(kept);
  }
}

TEST(RuntimeMemoryScope, AnUnwantedScopeLeavesTheBlocksToTheCLibrary) {
  TSTree *tree = nullptr;
  {
    const RuntimeMemoryScope scope(false);
    tree = parse_alone(kText);
  }
  // Nothing went with the scope: the tree is whole, and deleting it frees every block.
  EXPECT_EQ(std::string(ts_node_type(ts_tree_root_node(tree))), "source_file");
  {
    const RuntimeMemoryScope scope(false);
    scope.drop(tree);  // deleted now: the sanitizers' leak check would see it otherwise
  }
}

TEST(RuntimeMemoryScope, ParsingSourcesOneAfterAnotherGivesEachItsOwnTree) {
  // Each parse_source has a scope, and an arena, of its own.
  for (int round = 0; round < 3; ++round) {
    const std::string number = std::to_string(round);
    const std::string text =
        "module desk.m" + number + "\n\ndefine Count as Int = " + number + "\n";
    ParseOutcome outcome = parse_source("m.jv", text);
    ASSERT_TRUE(outcome.syntax_tree.has_value()) << round;
    EXPECT_TRUE(outcome.diagnostics.empty()) << round;
  }
}

}  // namespace
}  // namespace jelvi
