#pragma once

#include <cstddef>

#include "platform/platform.h"

namespace jelvi {

// The stack the compile runs on. The stages recurse over the syntax tree, whose depth the parser
// bounds; how much stack one level takes depends on the C++ compiler and its options (unoptimised
// sanitizer builds take many times what an optimised build does). A stack of our own, far larger
// than the deepest accepted program needs on any build, makes the result independent of both and
// of the process's stack limit (1 MiB for a Windows program's main thread). Only the pages
// actually used are ever touched.
inline constexpr std::size_t kCompileStackBytes = std::size_t{256} << 20;

using platform::run_on_deep_stack;

}  // namespace jelvi
