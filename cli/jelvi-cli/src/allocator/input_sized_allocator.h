#pragma once

#include <cstddef>

namespace jelvi::allocator {

// Told the size of each source as it is read, before it is parsed. Once they reach a large
// project's size, later allocations come from mimalloc (see input_sized_allocator.cpp).
void note_source_bytes(std::size_t bytes);

}  // namespace jelvi::allocator
