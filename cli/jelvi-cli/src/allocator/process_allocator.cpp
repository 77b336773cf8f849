// The executable's allocator: mimalloc, linked as the process's allocator.
//
// Debian's mimalloc library defines the malloc family itself, so linking it makes every block of
// the process, the C library's and the C++ runtime's included, a mimalloc block from start to end:
// whichever call frees a block, the allocator that made it takes it back. A compile of a large
// project allocates and frees many small records, and mimalloc does that in about half the time
// the C library's allocator needs.
//
// Added here: mimalloc's options for a compile, and the C++ allocation functions, which go to
// mimalloc directly (as mimalloc's own new/delete header does) and ask for 2 MiB pages for a block
// too large for mimalloc's segments. The advice on pages is the one system call the compiler makes outside the platform unit.

#include "process_allocator.h"

#include <mimalloc.h>
#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
#include <new>

namespace jelvi::allocator {

// A compile's memory (parse trees, syntax trees, records) is written once and read throughout:
// each thread's memory is committed whole from the start and asks for 2 MiB pages, where the
// system offers them on request, so a large project takes a few hundred page faults instead of
// tens of thousands, and a one-line module fewer than with 4 KiB pages. Freed memory is kept for
// the next allocations rather than given back to the system: what is freed (one module's syntax
// tree) is soon taken again (the next one's), and the process ends soon after its peak anyway.
void tune_for_compile() {
  // The options are numbered as the header this was compiled with numbers them; a library of
  // another version may number them otherwise, and then it keeps its defaults.
  if (mi_version() != MI_MALLOC_VERSION) return;
  mi_option_set(mi_option_eager_commit_delay, 0);
  mi_option_enable(mi_option_large_os_pages);
  mi_option_disable(mi_option_allow_decommit);
}

namespace {

// A block larger than half of mimalloc's 32 MiB segments gets a mapping of its own, which mimalloc
// does not ask to back with 2 MiB pages as it does its segments; such a block (the list of every
// lowered module of a project of tens of thousands) then takes one fault per 4 KiB instead of one
// per 2 MiB. The whole 2 MiB pages inside it get the same advice here.
constexpr std::size_t kOwnMappingBytes = std::size_t{16} << 20;
constexpr std::uintptr_t kLargePage = std::uintptr_t{2} << 20;

void *with_large_pages(void *block, std::size_t size) {
  if (block == nullptr || size <= kOwnMappingBytes) return block;
  const auto start = reinterpret_cast<std::uintptr_t>(block);
  const std::uintptr_t first = (start + kLargePage - 1) & ~(kLargePage - 1);
  const std::uintptr_t end = (start + size) & ~(kLargePage - 1);
  // Only advice: a refusal leaves the block as it was.
  if (first < end) madvise(reinterpret_cast<void *>(first), end - first, MADV_HUGEPAGE);
  return block;
}

void *try_allocate(std::size_t size, std::size_t alignment) {
  void *block = alignment <= alignof(std::max_align_t) ? mi_malloc(size) : mi_malloc_aligned(size, alignment);
  return with_large_pages(block, size);
}

// Operator new's contract: on failure the new-handler runs and the allocation is tried again;
// without a handler, std::bad_alloc.
void *allocate(std::size_t size, std::size_t alignment) {
  for (;;) {
    if (void *block = try_allocate(size, alignment)) return block;
    std::new_handler handler = std::get_new_handler();
    if (handler == nullptr) throw std::bad_alloc();
    handler();
  }
}

void *allocate_or_null(std::size_t size, std::size_t alignment) noexcept {
  try {
    return allocate(size, alignment);
  } catch (const std::bad_alloc &) {
    return nullptr;
  }
}

}  // namespace

}  // namespace jelvi::allocator

using jelvi::allocator::allocate;
using jelvi::allocator::allocate_or_null;

// Every form of the replaceable allocation functions, so that none falls back to the C++
// runtime's own; mi_free takes back a block of any of them.
void *operator new(std::size_t size) { return allocate(size, 0); }
void *operator new[](std::size_t size) { return allocate(size, 0); }
void *operator new(std::size_t size, const std::nothrow_t &) noexcept { return allocate_or_null(size, 0); }
void *operator new[](std::size_t size, const std::nothrow_t &) noexcept { return allocate_or_null(size, 0); }
void *operator new(std::size_t size, std::align_val_t alignment) {
  return allocate(size, static_cast<std::size_t>(alignment));
}
void *operator new[](std::size_t size, std::align_val_t alignment) {
  return allocate(size, static_cast<std::size_t>(alignment));
}
void *operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t &) noexcept {
  return allocate_or_null(size, static_cast<std::size_t>(alignment));
}
void *operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t &) noexcept {
  return allocate_or_null(size, static_cast<std::size_t>(alignment));
}

void operator delete(void *block) noexcept { mi_free(block); }
void operator delete[](void *block) noexcept { mi_free(block); }
void operator delete(void *block, std::size_t) noexcept { mi_free(block); }
void operator delete[](void *block, std::size_t) noexcept { mi_free(block); }
void operator delete(void *block, const std::nothrow_t &) noexcept { mi_free(block); }
void operator delete[](void *block, const std::nothrow_t &) noexcept { mi_free(block); }
void operator delete(void *block, std::align_val_t) noexcept { mi_free(block); }
void operator delete[](void *block, std::align_val_t) noexcept { mi_free(block); }
void operator delete(void *block, std::size_t, std::align_val_t) noexcept { mi_free(block); }
void operator delete[](void *block, std::size_t, std::align_val_t) noexcept { mi_free(block); }
void operator delete(void *block, std::align_val_t, const std::nothrow_t &) noexcept { mi_free(block); }
void operator delete[](void *block, std::align_val_t, const std::nothrow_t &) noexcept { mi_free(block); }
