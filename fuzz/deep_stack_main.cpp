// The fuzz targets' own main: libFuzzer's loop runs on the main thread, with a main stack as deep
// as the compile's, so each input needs no thread of its own. The loop must stay on the main
// thread: libFuzzer enforces -timeout with a SIGALRM timer, the kernel delivers that signal to the
// main thread, and libFuzzer ignores it on any thread but the one that runs its loop. The main
// thread's stack can grow up to the stack limit the process started with, so a process whose limit
// is too small raises it and starts itself again. The targets' LLVMFuzzerTestOneInput is what the
// loop calls. (libFuzzer and these targets are built on Linux only.)

#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform/deep_stack_thread.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size);
using TestOneInput = int (*)(const std::uint8_t *data, std::size_t size);
extern "C" int LLVMFuzzerRunDriver(int *argc, char ***argv, TestOneInput test_one_input);

namespace {

// The compile's stack and room for libFuzzer's own frames, the arguments and the environment.
constexpr rlim_t kMainStackBytes = jelvi::kCompileStackBytes + (rlim_t{16} << 20);

bool stack_is_deep_enough(const rlimit &limit) {
  return limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur >= kMainStackBytes;
}

}  // namespace

int main(int argc, char **argv) {
  rlimit limit{};
  if (getrlimit(RLIMIT_STACK, &limit) != 0) {
    std::fprintf(stderr, "fuzz: cannot read the stack limit: %s\n", std::strerror(errno));
    return 1;
  }
  if (!stack_is_deep_enough(limit)) {
    if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max < kMainStackBytes) {
      std::fprintf(stderr, "fuzz: the hard stack limit (%llu bytes) is below the %llu the loop needs\n",
                   static_cast<unsigned long long>(limit.rlim_max),
                   static_cast<unsigned long long>(kMainStackBytes));
      return 1;
    }
    limit.rlim_cur = kMainStackBytes;
    if (setrlimit(RLIMIT_STACK, &limit) != 0) {
      std::fprintf(stderr, "fuzz: cannot raise the stack limit: %s\n", std::strerror(errno));
      return 1;
    }
    // The new limit sizes the main stack of the program started now.
    execv("/proc/self/exe", argv);
    std::fprintf(stderr, "fuzz: cannot start again with the deeper stack: %s\n", std::strerror(errno));
    return 1;
  }
  return LLVMFuzzerRunDriver(&argc, &argv, LLVMFuzzerTestOneInput);
}
