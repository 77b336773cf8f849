#pragma once

// Runs work on a thread with a small stack, as the compiler's main thread has on Windows (1 MiB),
// so that a recursion over a deep tree fails the test by crashing instead of passing by luck.

#include <pthread.h>

#include <cstddef>
#include <functional>
#include <stdexcept>

namespace jelvi::testing_support {

inline constexpr std::size_t kOneMebibyte = 1024 * 1024;

inline void run_with_stack(std::size_t stack_size, const std::function<void()> &work) {
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, stack_size);
  pthread_t thread;
  auto trampoline = [](void *argument) -> void * {
    (*static_cast<const std::function<void()> *>(argument))();
    return nullptr;
  };
  const int created = pthread_create(&thread, &attributes, trampoline,
                                     const_cast<std::function<void()> *>(&work));
  pthread_attr_destroy(&attributes);
  if (created != 0) throw std::runtime_error("cannot start a thread with a small stack");
  pthread_join(thread, nullptr);
}

}  // namespace jelvi::testing_support
