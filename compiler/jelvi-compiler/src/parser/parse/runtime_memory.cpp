#include "parser/parse/runtime_memory.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace jelvi {

namespace {

// Small blocks carry a header of this size in front (it keeps the block 16-byte aligned) that
// holds their size class.
constexpr std::size_t kHeader = 16;
// Up to kFineMax bytes the classes are kGrain apart; above, each class doubles, up to kSmallMax.
constexpr std::size_t kGrain = 16;
constexpr std::size_t kFineMax = 1024;
constexpr std::size_t kSmallMax = std::size_t{8} << 10;
constexpr std::size_t kFineClasses = kFineMax / kGrain;
constexpr std::size_t kClasses = kFineClasses + 3;  // 2, 4 and 8 KiB
// Chunks lie at multiples of kWindow and are whole multiples of it, so the window of an address
// tells whether it lies in a chunk. The first chunk is one window: small enough that the C
// library's allocator, before a compile switches to mimalloc, serves it from its heap rather than
// mapping memory for it.
constexpr unsigned kWindowShift = 14;
constexpr std::size_t kWindow = std::size_t{1} << kWindowShift;
constexpr std::size_t kMaxChunk = std::size_t{1} << 20;

std::size_t size_class(std::size_t bytes) {
  if (bytes <= kFineMax) return bytes == 0 ? 0 : (bytes - 1) / kGrain;
  std::size_t size_class = kFineClasses;
  for (std::size_t capacity = 2 * kFineMax; capacity < bytes; capacity *= 2) ++size_class;
  return size_class;
}

std::size_t class_capacity(std::size_t size_class) {
  if (size_class < kFineClasses) return (size_class + 1) * kGrain;
  return kFineMax << (size_class - kFineClasses + 1);
}

[[noreturn]] void out_of_memory(std::size_t bytes) {
  // The runtime's C code cannot pass an exception on. A program that ends itself on running out of
  // memory says so through its new-handler; otherwise the runtime's own message.
  if (std::new_handler handler = std::get_new_handler()) handler();
  std::fprintf(stderr, "tree-sitter failed to allocate %zu bytes\n", bytes);
  std::abort();
}

std::uint32_t &header_of(void *block) {
  return *reinterpret_cast<std::uint32_t *>(static_cast<char *>(block) - kHeader);
}

}  // namespace

RuntimeArena::RuntimeArena() : free_lists_(kClasses, nullptr) {}

RuntimeArena::~RuntimeArena() {
  for (const void *block : large_) std::free(const_cast<void *>(block));
  for (const Chunk &chunk : chunks_) ::operator delete(chunk.base, std::align_val_t{kWindow});
}

bool RuntimeArena::in_chunk(const void *block) const {
  const auto address = reinterpret_cast<std::uintptr_t>(block);
  if (!chunks_.empty() && address >= reinterpret_cast<std::uintptr_t>(chunks_.back().base) &&
      address < reinterpret_cast<std::uintptr_t>(end_)) {
    return true;
  }
  return windows_.count(address >> kWindowShift) != 0;
}

bool RuntimeArena::owns(const void *block) const {
  return block != nullptr && (in_chunk(block) || large_.count(block) != 0);
}

void RuntimeArena::add_chunk() {
  static_assert(kHeader + kSmallMax <= kWindow, "every chunk holds the largest small block");
  const std::size_t size = chunks_.empty() ? kWindow : std::min(kMaxChunk, 2 * chunks_.back().size);
  void *base = ::operator new(size, std::align_val_t{kWindow}, std::nothrow);
  if (base == nullptr) out_of_memory(size);
  const auto first = reinterpret_cast<std::uintptr_t>(base) >> kWindowShift;
  for (std::size_t window = 0; window < size / kWindow; ++window) windows_.insert(first + window);
  chunks_.push_back(Chunk{static_cast<char *>(base), size});
}

void *RuntimeArena::allocate_small(std::size_t size_class) {
  if (void *block = free_lists_[size_class]) {
    std::memcpy(&free_lists_[size_class], block, sizeof(void *));
    return block;
  }
  const std::size_t needed = kHeader + class_capacity(size_class);
  if (static_cast<std::size_t>(end_ - next_) < needed) {
    // The rest of the last chunk is left; every chunk holds the largest small block.
    add_chunk();
    next_ = chunks_.back().base;
    end_ = next_ + chunks_.back().size;
  }
  void *block = next_ + kHeader;
  next_ += needed;
  header_of(block) = static_cast<std::uint32_t>(size_class);
  return block;
}

void *RuntimeArena::allocate_large(std::size_t bytes) {
  void *block = std::malloc(bytes);
  if (block == nullptr) out_of_memory(bytes);
  large_.insert(block);
  return block;
}

void *RuntimeArena::allocate(std::size_t bytes) {
  if (bytes > kSmallMax) return allocate_large(bytes);
  return allocate_small(size_class(bytes));
}

void *RuntimeArena::allocate_zeroed(std::size_t bytes) {
  void *block = allocate(bytes);
  std::memset(block, 0, bytes);
  return block;
}

void RuntimeArena::release(void *block) {
  if (block == nullptr) return;
  if (in_chunk(block)) {
    const std::uint32_t size_class = header_of(block);
    std::memcpy(block, &free_lists_[size_class], sizeof(void *));
    free_lists_[size_class] = block;
    return;
  }
  large_.erase(block);
  std::free(block);
}

void *RuntimeArena::reallocate(void *block, std::size_t bytes) {
  if (block == nullptr) return allocate(bytes);
  if (in_chunk(block)) {
    const std::size_t capacity = class_capacity(header_of(block));
    if (bytes <= capacity) return block;
    void *moved = allocate(bytes);
    std::memcpy(moved, block, capacity);
    release(block);
    return moved;
  }
  if (bytes <= kSmallMax) {
    // The block was large; `bytes` of it are all that is kept.
    void *moved = allocate(bytes);
    std::memcpy(moved, block, bytes);
    release(block);
    return moved;
  }
  large_.erase(block);
  void *moved = std::realloc(block, bytes);
  if (moved == nullptr) {
    large_.insert(block);
    out_of_memory(bytes);
  }
  large_.insert(moved);
  return moved;
}

namespace {

thread_local std::size_t bytes_requested = 0;
// The arena of the scope open on this thread, if any. The arena is the scope's own: an object with
// a destructor in thread storage is not destroyed safely everywhere (the Windows build's thread
// storage was freed before the destructor ran).
thread_local RuntimeArena *open_arena = nullptr;

void *runtime_malloc(std::size_t bytes) {
  bytes_requested += bytes;
  if (open_arena != nullptr) return open_arena->allocate(bytes);
  void *block = std::malloc(bytes);
  if (bytes > 0 && block == nullptr) out_of_memory(bytes);
  return block;
}

void *runtime_calloc(std::size_t count, std::size_t size) {
  bytes_requested += count * size;
  if (open_arena != nullptr) {
    if (size != 0 && count > SIZE_MAX / size) out_of_memory(SIZE_MAX);
    return open_arena->allocate_zeroed(count * size);
  }
  void *block = std::calloc(count, size);
  if (count > 0 && size > 0 && block == nullptr) out_of_memory(count * size);
  return block;
}

void *runtime_realloc(void *block, std::size_t bytes) {
  bytes_requested += bytes;
  if (open_arena != nullptr && (block == nullptr || open_arena->owns(block))) {
    return open_arena->reallocate(block, bytes);
  }
  void *moved = std::realloc(block, bytes);
  if (bytes > 0 && moved == nullptr) out_of_memory(bytes);
  return moved;
}

void runtime_free(void *block) {
  if (open_arena != nullptr && open_arena->owns(block)) {
    open_arena->release(block);
  } else {
    std::free(block);
  }
}

}  // namespace

void install_runtime_allocator() {
  // Blocks the runtime took before this came from the C library, which runtime_free still hands
  // them back to.
  static const bool installed = [] {
    ts_set_allocator(runtime_malloc, runtime_calloc, runtime_realloc, runtime_free);
    return true;
  }();
  (void)installed;
}

std::size_t runtime_bytes_requested() { return bytes_requested; }

RuntimeMemoryScope::RuntimeMemoryScope(bool wanted) {
  install_runtime_allocator();
  if (!wanted || open_arena != nullptr) return;
  arena_ = std::make_unique<RuntimeArena>();
  open_arena = arena_.get();
}

RuntimeMemoryScope::~RuntimeMemoryScope() {
  if (arena_ != nullptr) open_arena = nullptr;
}

void RuntimeMemoryScope::drop(TSTree *tree) const {
  if (tree == nullptr) return;
  if (open_arena != nullptr && open_arena->owns(tree)) return;
  ts_tree_delete(tree);
}

}  // namespace jelvi
