#pragma once

#include <cstddef>

namespace jelvi::allocator {

// Told the size of each source as it is read, before it is parsed. Once they reach a large
// project's size, later allocations come from mimalloc (see input_sized_allocator.cpp), and the
// answer is false: the choice is made, and no more sizes are needed.
bool note_source_bytes(std::size_t bytes);

}  // namespace jelvi::allocator
