#pragma once

// Keeps a function out of its callers, so that a recursive caller's stack frame does not grow by
// the callee's locals.
#if defined(_MSC_VER) && !defined(__clang__)
#define JELVI_NOINLINE __declspec(noinline)
#else
#define JELVI_NOINLINE __attribute__((noinline))
#endif
