#pragma once

namespace jelvi::allocator {

// Sets mimalloc's options for a compile (see process_allocator.cpp). Called first thing in main,
// before the compile thread takes any memory.
void tune_for_compile();

}  // namespace jelvi::allocator
