#pragma once

// The memory of the Tree-sitter runtime. Every block the runtime asks for goes through the
// allocator installed here, which counts the bytes asked for (the work measure of bounded_parse.h)
// and, while a RuntimeMemoryScope is open on the thread, takes the block from the scope's arena.
//
// A parse builds a tree of many small blocks, and a tree is freed by walking it node by node. The
// compile parses each source, converts the tree and has no use for it afterwards: the arena drops
// such a tree whole when the scope closes, without the walk, and the next source's parse reuses the
// same memory instead of blocks scattered among the syntax trees and records.

#include <cstddef>
#include <cstdint>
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
// C library one by one. `reset` forgets every block at once.
class RuntimeArena {
 public:
  RuntimeArena() = default;
  RuntimeArena(const RuntimeArena &) = delete;
  RuntimeArena &operator=(const RuntimeArena &) = delete;
  ~RuntimeArena();

  void *allocate(std::size_t bytes);
  void *allocate_zeroed(std::size_t bytes);
  // `block` must be the arena's (see `owns`) or null.
  void *reallocate(void *block, std::size_t bytes);
  void release(void *block);
  bool owns(const void *block) const;

  // Forgets every block: large blocks go back to the C library, and so do chunks beyond
  // `kKeptChunkBytes`; the rest are kept for the next scope.
  void reset();

  // The chunk bytes a reset keeps.
  static constexpr std::size_t kKeptChunkBytes = std::size_t{1} << 20;

 private:
  struct Chunk {
    char *base;
    std::size_t size;
  };

  void *allocate_small(std::size_t size_class);
  void *allocate_large(std::size_t bytes);
  void add_chunk();
  void free_chunk(const Chunk &chunk);
  bool in_chunk(const void *block) const;

  std::vector<Chunk> chunks_{};
  std::size_t current_ = 0;  // the chunk blocks are carved from; later ones are unused
  char *next_ = nullptr;     // the first free byte of the current chunk
  char *end_ = nullptr;
  std::vector<void *> free_lists_{};  // per size class, linked through the blocks
  std::unordered_set<std::uintptr_t> windows_{};  // the chunk windows, each kWindow bytes
  std::unordered_set<const void *> large_{};
};

// While alive, the runtime's blocks on this thread come from one arena, which is reset when the
// scope closes: a parser, tree or cursor made while it is open must not be used after it closes.
// A scope opened inside another is inert: the outer one's arena serves both.
class RuntimeMemoryScope {
 public:
  RuntimeMemoryScope();
  RuntimeMemoryScope(const RuntimeMemoryScope &) = delete;
  RuntimeMemoryScope &operator=(const RuntimeMemoryScope &) = delete;
  ~RuntimeMemoryScope();

  // Gives up `tree`: when the scope's arena holds it, it goes with the arena; otherwise it is
  // deleted now.
  void drop(TSTree *tree) const;

 private:
  bool opened_ = false;
};

}  // namespace jelvi
