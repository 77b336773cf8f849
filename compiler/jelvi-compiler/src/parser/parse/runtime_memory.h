#pragma once

// The memory of the Tree-sitter runtime. Every block the runtime asks for goes through the
// allocator installed here, which counts the bytes asked for (the work measure of bounded_parse.h)
// and, while a RuntimeMemoryScope is open on the thread, takes the block from the scope's arena.
//
// A parse builds a tree of many small blocks, and a tree is freed by walking it node by node. The
// compile parses each source, converts the tree and has no use for it afterwards: the arena drops
// such a tree whole when the scope closes, without the walk, and its blocks lie together in a few
// chunks instead of scattered among the syntax trees and records.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_set>
#include <vector>

#include <tree_sitter/api.h>

namespace jelvi {

// Installs the allocator into the runtime, once per process; harmless to call again.
void install_runtime_allocator();

// The bytes the runtime has asked for on this thread so far. Only differences are meaningful.
std::size_t runtime_bytes_requested();

// Blocks of one scope's lifetime. Small blocks are carved from chunks and kept on per-size free
// lists when freed, so a parse's short-lived blocks are reused within it; large ones come from the
// C library one by one. Every block goes when the arena does.
class RuntimeArena {
 public:
  RuntimeArena();
  RuntimeArena(const RuntimeArena &) = delete;
  RuntimeArena &operator=(const RuntimeArena &) = delete;
  ~RuntimeArena();

  void *allocate(std::size_t bytes);
  void *allocate_zeroed(std::size_t bytes);
  // `block` must be the arena's (see `owns`) or null.
  void *reallocate(void *block, std::size_t bytes);
  void release(void *block);
  bool owns(const void *block) const;

 private:
  struct Chunk {
    char *base;
    std::size_t size;
  };

  void *allocate_small(std::size_t size_class);
  void *allocate_large(std::size_t bytes);
  void add_chunk();
  bool in_chunk(const void *block) const;

  std::vector<Chunk> chunks_{};
  char *next_ = nullptr;  // the first free byte of the last chunk
  char *end_ = nullptr;
  std::vector<void *> free_lists_{};  // per size class, linked through the blocks
  std::unordered_set<std::uintptr_t> windows_{};  // the chunk windows, each kWindow bytes
  std::unordered_set<const void *> large_{};
};

// While alive, the runtime's blocks on this thread come from an arena of the scope's own, which
// goes when the scope closes: a parser, tree or cursor made while it is open must not be used, nor
// deleted, after it closes. A scope opened inside another, or opened with `wanted` false, is inert:
// the outer one's arena, or the C library, serves.
class RuntimeMemoryScope {
 public:
  explicit RuntimeMemoryScope(bool wanted = true);
  RuntimeMemoryScope(const RuntimeMemoryScope &) = delete;
  RuntimeMemoryScope &operator=(const RuntimeMemoryScope &) = delete;
  ~RuntimeMemoryScope();

  // Gives up `tree`: when the open arena holds it, it goes with the arena; otherwise it is deleted
  // now.
  void drop(TSTree *tree) const;

 private:
  std::unique_ptr<RuntimeArena> arena_;  // null when inert
};

}  // namespace jelvi
