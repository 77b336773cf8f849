#pragma once

#include <cstddef>
#include <functional>

namespace jelvi {

// The stack the compile runs on. The stages recurse over the syntax tree, whose depth the parser
// bounds; how much stack one level takes depends on the C++ compiler and its options (unoptimised
// sanitizer builds take many times what an optimised build does). A stack of our own, far larger
// than the deepest accepted program needs on any build, makes the result independent of both and
// of the process's stack limit. Only the pages actually used are ever touched.
inline constexpr std::size_t kCompileStackBytes = std::size_t{256} << 20;

// Runs `body` on a new thread with a stack of `stack_bytes` and returns its result once the thread
// has ended. When no such thread can be started (address space limits), runs it on the calling
// thread instead: the compile still works, only without the guarantee.
int run_on_deep_stack(std::size_t stack_bytes, const std::function<int()> &body);

}  // namespace jelvi
