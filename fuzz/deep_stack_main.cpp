// The fuzz targets' own main: libFuzzer's loop runs on the compile's deep stack, as the executable
// runs a compile, so each input needs no thread of its own. The targets' LLVMFuzzerTestOneInput is
// what the loop calls.

#include <cstddef>
#include <cstdint>

#include "platform/deep_stack_thread.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size);
using TestOneInput = int (*)(const std::uint8_t *data, std::size_t size);
extern "C" int LLVMFuzzerRunDriver(int *argc, char ***argv, TestOneInput test_one_input);

int main(int argc, char **argv) {
  return jelvi::run_on_deep_stack(jelvi::kCompileStackBytes, [&] {
    return LLVMFuzzerRunDriver(&argc, &argv, LLVMFuzzerTestOneInput);
  });
}
