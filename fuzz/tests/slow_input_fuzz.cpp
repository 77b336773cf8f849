// A fuzz target for the test of the fuzzers' main only: endless on an input that starts with "S",
// and deep on one that starts with "D" (far deeper than a usual 8 MiB main stack), quick otherwise.

#include <cstddef>
#include <cstdint>

namespace {

volatile std::uint64_t spins = 0;

// 2000 frames of 64 KiB each: 125 MiB of stack.
std::size_t recurse(std::size_t levels) {
  volatile char frame[64 * 1024];
  frame[0] = static_cast<char>(levels);
  if (levels == 0) return frame[0];
  return recurse(levels - 1) + static_cast<std::size_t>(frame[0]);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  if (size == 0) return 0;
  if (data[0] == 'S') {
    while (true) spins = spins + 1;
  }
  if (data[0] == 'D') return recurse(2000) == 0 ? 1 : 0;
  return 0;
}
