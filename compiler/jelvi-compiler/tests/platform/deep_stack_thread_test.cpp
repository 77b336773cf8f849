#include "platform/deep_stack_thread.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <thread>

namespace jelvi {
namespace {

// Uses about `levels` KiB of stack; the volatile buffer and the use after the call keep every frame.
int recurse(int levels) {
  volatile char frame[1024];
  frame[0] = static_cast<char>(levels);
  if (levels == 0) return 0;
  return recurse(levels - 1) + (frame[0] == static_cast<char>(levels) ? 1 : 0);
}

TEST(DeepStackThread, RunsTheBodyOnItsOwnThreadAndReturnsItsResult) {
  const std::thread::id caller = std::this_thread::get_id();
  std::thread::id runner;
  const int result = run_on_deep_stack(std::size_t{1} << 20, [&] {
    runner = std::this_thread::get_id();
    return 42;
  });
  EXPECT_EQ(result, 42);
  EXPECT_NE(runner, caller);
}

TEST(DeepStackThread, TheStackHoldsMoreThanTheDefaultThreadStack) {
  // 32 MiB of frames: four times the usual process and thread stack.
  constexpr int kLevels = 32 * 1024;
  EXPECT_EQ(run_on_deep_stack(kCompileStackBytes, [] { return recurse(kLevels); }), kLevels);
}

TEST(DeepStackThread, AStackTooLargeToMapRunsOnTheCallingThread) {
  const std::thread::id caller = std::this_thread::get_id();
  std::thread::id runner;
  const int result = run_on_deep_stack(~std::size_t{0} / 2, [&] {
    runner = std::this_thread::get_id();
    return 7;
  });
  EXPECT_EQ(result, 7);
  EXPECT_EQ(runner, caller);
}

}  // namespace
}  // namespace jelvi
