// The executable's allocator, chosen by the size of the input.
//
// A compile of a large project allocates and frees many small records, and mimalloc, with its memory
// committed up front in 2 MiB pages and kept for the run, does that work in about half the time the
// C library's allocator needs. A compile of a one-line module is mostly process start-up, and there
// loading mimalloc and touching its per-size pages costs more than the whole compile's allocations.
// So the process starts on the C library's allocator and loads mimalloc only once the sources read
// reach kLargeInputBytes; from then on every new block comes from mimalloc, and each block goes back
// to the allocator it came from.
//
// The malloc family below replaces the C library's for the whole process (the C++ runtime, linked
// in, and the C library itself allocate through it). mimalloc is loaded with dlopen, so it never
// replaces anything on its own; when it cannot be loaded the C library's allocator stays.

#include "input_sized_allocator.h"

#include <dlfcn.h>
#include <mimalloc.h>
#include <sys/mman.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>

extern "C" {
void *__libc_malloc(std::size_t size);
void *__libc_calloc(std::size_t count, std::size_t size);
void *__libc_realloc(void *block, std::size_t size);
void *__libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void *block);
}

namespace jelvi::allocator {
namespace {

// Up to here the C library's allocator costs less than loading mimalloc saves.
constexpr std::size_t kLargeInputBytes = std::size_t{8} << 10;

struct Mimalloc {
  decltype(&mi_malloc) malloc;
  decltype(&mi_calloc) calloc;
  decltype(&mi_realloc) realloc;
  decltype(&mi_malloc_aligned) malloc_aligned;
  decltype(&mi_free) free;
  decltype(&mi_usable_size) usable_size;
  decltype(&mi_is_in_heap_region) owns;
};

Mimalloc mimalloc;
// Set once, after `mimalloc` is complete; the compile runs on one thread.
std::atomic<bool> mimalloc_on{false};
std::size_t input_bytes = 0;

bool on() { return mimalloc_on.load(std::memory_order_acquire); }

// mimalloc asks the system for its memory at addresses from 2 TiB up to 30 TiB, where the system
// places nothing of its own accord (it maps downward from far higher and grows the C library's heap
// from the executable, far higher too): a block there is mimalloc's without asking it. Anything
// else is asked about; that is the C library's blocks and mimalloc's rare ones placed elsewhere.
constexpr std::uintptr_t kMimallocAreaStart = std::uintptr_t{2} << 40;
constexpr std::uintptr_t kMimallocAreaEnd = std::uintptr_t{30} << 40;

bool from_mimalloc(void *block) {
  if (!on()) return false;
  const auto address = reinterpret_cast<std::uintptr_t>(block);
  if (address >= kMimallocAreaStart && address < kMimallocAreaEnd) return true;
  return block != nullptr && mimalloc.owns(block);
}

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

template <class Function>
bool find(void *library, const char *name, Function &function) {
  function = reinterpret_cast<Function>(dlsym(library, name));
  return function != nullptr;
}

void load_mimalloc() {
  void *library = dlopen(JELVI_MIMALLOC_LIBRARY, RTLD_LAZY | RTLD_LOCAL);
  if (library == nullptr) return;
  decltype(&mi_option_set) option_set = nullptr;
  decltype(&mi_option_enable) option_enable = nullptr;
  decltype(&mi_option_disable) option_disable = nullptr;
  Mimalloc found{};
  if (!find(library, "mi_malloc", found.malloc) || !find(library, "mi_calloc", found.calloc) ||
      !find(library, "mi_realloc", found.realloc) || !find(library, "mi_malloc_aligned", found.malloc_aligned) ||
      !find(library, "mi_free", found.free) || !find(library, "mi_usable_size", found.usable_size) ||
      !find(library, "mi_is_in_heap_region", found.owns) || !find(library, "mi_option_set", option_set) ||
      !find(library, "mi_option_enable", option_enable) || !find(library, "mi_option_disable", option_disable)) {
    return;
  }
  // A large compile's memory (parse trees, syntax trees, records) is written once and read
  // throughout: each thread's memory is committed whole from the start and asks for 2 MiB pages,
  // where the system offers them on request, so a large project takes a few hundred page faults
  // instead of tens of thousands. Freed memory is kept for the next allocations rather than given
  // back to the system: what is freed (one module's syntax tree) is soon taken again (the next
  // one's), and the process ends soon after its peak anyway.
  option_set(mi_option_eager_commit_delay, 0);
  option_enable(mi_option_large_os_pages);
  option_disable(mi_option_allow_decommit);
  mimalloc = found;
  mimalloc_on.store(true, std::memory_order_release);
}

}  // namespace

bool note_source_bytes(std::size_t bytes) {
  if (input_bytes >= kLargeInputBytes) return false;
  input_bytes += bytes;
  if (input_bytes < kLargeInputBytes) return true;
  load_mimalloc();
  return false;
}

}  // namespace jelvi::allocator

using jelvi::allocator::from_mimalloc;
using jelvi::allocator::mimalloc;
using jelvi::allocator::on;
using jelvi::allocator::with_large_pages;

extern "C" {

void *malloc(std::size_t size) {
  return on() ? with_large_pages(mimalloc.malloc(size), size) : __libc_malloc(size);
}

void *calloc(std::size_t count, std::size_t size) {
  // mimalloc refuses a count and size whose product overflows, so the product is exact here.
  return on() ? with_large_pages(mimalloc.calloc(count, size), count * size)
              : __libc_calloc(count, size);
}

void free(void *block) {
  if (from_mimalloc(block)) {
    mimalloc.free(block);
  } else {
    __libc_free(block);
  }
}

void *realloc(void *block, std::size_t size) {
  if (block == nullptr) return malloc(size);
  if (from_mimalloc(block)) return with_large_pages(mimalloc.realloc(block, size), size);
  // A block of the C library's stays with it; it is a rare call on a block made before the switch.
  return __libc_realloc(block, size);
}

void *memalign(std::size_t alignment, std::size_t size) {
  return on() ? with_large_pages(mimalloc.malloc_aligned(size, alignment), size)
              : __libc_memalign(alignment, size);
}

void *aligned_alloc(std::size_t alignment, std::size_t size) { return memalign(alignment, size); }

int posix_memalign(void **result, std::size_t alignment, std::size_t size) {
  if (alignment < sizeof(void *) || (alignment & (alignment - 1)) != 0) return EINVAL;
  void *block = memalign(alignment, size);
  if (block == nullptr) return ENOMEM;
  *result = block;
  return 0;
}

void *valloc(std::size_t size) { return memalign(4096, size); }

void *pvalloc(std::size_t size) { return memalign(4096, (size + 4095) & ~std::size_t{4095}); }

std::size_t malloc_usable_size(void *block) {
  if (block == nullptr) return 0;
  if (from_mimalloc(block)) return mimalloc.usable_size(block);
  // The C library exports its own only under this name, which the definition here hides.
  static const auto library_usable_size =
      reinterpret_cast<std::size_t (*)(void *)>(dlsym(RTLD_NEXT, "malloc_usable_size"));
  return library_usable_size != nullptr ? library_usable_size(block) : 0;
}

}  // extern "C"
